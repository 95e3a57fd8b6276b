// Planar spectral imaging in the real program on an X server of its own, reached as a user
// reaches it: a user with the Advanced Option logs in, hxacqgen writes (as the README has it) a
// sequence of a firefly source 2 mm deep in mouse tissue taken through four emission filters,
// File > Open of it, the tool palette's "Planar Spectral Imaging" with the four filters, an ROI
// over the spot of the first image, Analyze with all filters and Save of the result: the saved
// depth and flux are the generator's.

#include "EndToEndSteps.h"
#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "HXSpectralGenerator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

using apptest::ProgramProcess;
using apptest::logIn;
using apptest::openFile;
using apptest::clickIn;

namespace {

using apptest::kStartLimitMs;
using apptest::kStepLimitMs;
using apptest::kRetryLimitMs;

using apptest::waitUntil;
using apptest::waitUntilChangedAndSettled;
using apptest::waitUntilSettled;

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

/// The value of \a attribute of the first element \a tag of \a document.
double attributeOf(const QDomDocument& document, const QString& tag, const QString& attribute)
{
    return document.elementsByTagName(tag).item(0).toElement().attribute(attribute).toDouble();
}

} // namespace

TEST(SpectralEndToEndTest, AnalyzeAndSave_GeneratedFourFilterSequence_SavedDepthAndFluxAreTheGenerators)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    // The user's general settings with the Advanced Option on.
    QFile profile(program.programData() + QStringLiteral("/profiles/ABC.txt"));
    ASSERT_TRUE(profile.open(QIODevice::Append));
    profile.write("*** General User Setting:\r\nAdvanced Option:\tYes\r\n\r\n");
    profile.close();
    QProcess* process = program.start();
    const qint64 pid = process->processId();
    const unsigned long main = logIn(program, pid);
    ASSERT_NE(main, 0u) << "no main window after the log-in";

    // The program installed its data library when it started; the generator reads the tissue
    // and the spectrum from it.
    const QString record = apptest::runGenerator(program, {program.home() + QStringLiteral("/acquisitions"), QStringLiteral("SPI01"),
                                                  QStringLiteral("--size"), QStringLiteral("128"), QStringLiteral("--sequence"),
                                                  QStringLiteral("SPI4"), QStringLiteral("4"), QStringLiteral("--filters"),
                                                  QStringLiteral("600,620,640,660")});
    ASSERT_TRUE(record.endsWith(QLatin1String("/SPI4/SequenceInfo.txt"))) << record.toStdString();
    const QString folder = program.home() + QStringLiteral("/acquisitions/SPI4");
    // A measurement ROI over the spot of the first image, kept with the acquisition as the program
    // keeps one (centre and size in pixels of the 128-pixel image, 12.5 cm wide): the spot falls to
    // nothing 15.4 pixels from the centre.
    QFile rois(folder + QStringLiteral("/SPI01_1/AnalyzedClickInfo.txt"));
    ASSERT_TRUE(rois.open(QIODevice::WriteOnly));
    rois.write("*** ROIs:\t\nROI 1:\tROI Type=Measurement;Shape=Circle;Xc=64;Yc=64;Width=40;Height=40;"
               "cm per pixel=0.09765625;Label=ROI 1;\n\n");
    rois.close();
    ASSERT_TRUE(openFile(program, main, pid, record));
    const unsigned long window = program.waitForWindow(QStringLiteral("^SPI4$"), kStepLimitMs, pid);
    ASSERT_NE(window, 0u) << "the sequence window did not come up";
    const unsigned long palette = program.waitForWindow(QStringLiteral("^Tool Palette$"), kStepLimitMs, pid);
    ASSERT_NE(palette, 0u);
    // With the Advanced Option the sequence of four filters brings "Planar Spectral Imaging"
    // into the tool palette, third of its captions (below the Sequence View tab's Image Adjust and
    // ROI Tools); a click opens it on its "Analyze" page.
    ASSERT_TRUE(waitUntil([&] { return program.grab(palette).height() >= 129; }, kStepLimitMs));
    waitUntilSettled(program, palette);
    const int closedHeight = program.grab(palette).height();
    ASSERT_TRUE(apptest::openPaletteByCaption(program, palette, 105, 81,
                                              [&] { return program.grab(palette).height() >= closedHeight + 300; }))
        << "the spectral palette did not open";
    // The first image of the sequence becomes the active one.
    const QImage inactive = program.grab(window);
    ASSERT_TRUE(clickIn(program, window, 250, 280));
    waitUntilChangedAndSettled(program, window, inactive);
    // ROI List: one sub-menu per image holding ROIs, the first image's with "All" and ROI 1.
    const int nWindows = program.visibleWindows(pid).size();
    ASSERT_TRUE(clickIn(program, palette, 75, 419));
    program.waitForMoreWindows(pid, nWindows, kStepLimitMs);
    for (const char* key : {"Down", "Right", "Down", "Return"}) {
        program.rawKeys(QLatin1String(key));
        QThread::msleep(300);
    }
    QThread::msleep(700);
    // All four filters (the first clicked, the last shift-clicked), then Analyze.
    ASSERT_TRUE(clickIn(program, palette, 80, 200));
    ASSERT_TRUE(program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(palette),
                                 QStringLiteral("80"), QStringLiteral("245"), QStringLiteral("keydown"), QStringLiteral("shift"),
                                 QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("shift")}));
    QThread::msleep(500);
    const QImage before = program.grab(palette);
    ASSERT_TRUE(clickIn(program, palette, 235, 419));
    // The "Results" page comes forward with the row of ROI 1 (selected: the highlight colour).
    auto resultRowShown = [&] {
        const QImage page = program.grab(palette).convertToFormat(QImage::Format_RGB32);
        if (page.height() < 180)
            return false;
        long highlighted = 0;
        for (int x = 32; x < 270; ++x) {
            const QRgb c = page.pixel(x, 177);
            highlighted += qBlue(c) > 150 && qRed(c) < 120;
        }
        return highlighted > 150;
    };
    ASSERT_TRUE(waitUntil(resultRowShown, kStepLimitMs)) << "no result row after Analyze";
    EXPECT_NE(program.grab(palette), before);

    // Save under the proposed name writes the index and the result file.
    ASSERT_TRUE(clickIn(program, palette, 229, 416));
    const QString index = folder + QStringLiteral("/XML/SpIm.txt");
    ASSERT_TRUE(waitUntil([&] { return fileText(index).contains(QLatin1String("SpImResults/")); }, kStepLimitMs))
        << "Save wrote no index entry";
    EXPECT_TRUE(fileText(index).contains(QLatin1String("MenuName:\tSpIm_1"))) << fileText(index).toStdString();
    const QStringList results = QDir(folder + QStringLiteral("/XML/SpImResults")).entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_EQ(results.size(), 1);
    const QString document = fileText(folder + QStringLiteral("/XML/SpImResults/") + results.first());
    EXPECT_TRUE(document.contains(QLatin1String("ROI 1"))) << document.left(400).toStdString();
    EXPECT_TRUE(document.contains(QLatin1String("phot/s"))) << document.left(400).toStdString();
    // The generator's source: 2 mm deep (the sample follows the analysis's model without noise),
    // 5e12 photons/s (the ROI holds the whole spot).
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(document));
    const hxacqgen::PlanarSpectralSpec truth;
    EXPECT_NEAR(attributeOf(dom, QStringLiteral("HX3.0.SpectralAnalysis.Results.Depth"), QStringLiteral("Average.Depth")),
                truth.dDepth, 0.02);
    EXPECT_NEAR(attributeOf(dom, QStringLiteral("HX3.0.SpectralAnalysis.Results.Flux"), QStringLiteral("Total.Flux")) / truth.dFlux,
                1.0, 0.01);

    // File > Exit, declining to save the sequence, ends the program with 0.
    EXPECT_EQ(apptest::exitAnsweringNo(program, main, pid, process), 0) << program.describeWindows(pid).toStdString();
}
