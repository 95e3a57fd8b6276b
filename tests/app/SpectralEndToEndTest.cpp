// Planar spectral imaging in the real program on an X server of its own, reached as a user
// reaches it: a user with the Advanced Option logs in, File > Open of a generated sequence taken
// through four emission filters, the tool palette's "Planar Spectral Imaging" with the four
// filters, an ROI drawn on the first image, Analyze with all filters and Save of the result.

#include "EndToEndSteps.h"
#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "HXAcquisitionGenerator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

using apptest::ProgramProcess;
using apptest::logIn;
using apptest::openFile;
using apptest::clickIn;

namespace {

constexpr int kStartLimitMs = 90000;
constexpr int kStepLimitMs = 30000;
constexpr int kRetryLimitMs = 10000;

using apptest::waitUntil;
using apptest::waitUntilChangedAndSettled;
using apptest::waitUntilSettled;

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(SpectralEndToEndTest, AnalyzeAndSave_FourFilterSequence_IndexNamesTheResult)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    // The user's general settings with the Advanced Option on.
    QFile profile(program.programData() + QStringLiteral("/profiles/ABC.txt"));
    ASSERT_TRUE(profile.open(QIODevice::Append));
    profile.write("*** General User Setting:\r\nAdvanced Option:\tYes\r\n\r\n");
    profile.close();
    QList<hxacqgen::AcquisitionSpec> members;
    for (const char* filter : {"560", "580", "600", "620"}) {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = QStringLiteral("ABC20250707120%1").arg(QLatin1String(filter));
        spec.nSize = 128;
        spec.strSpectralFilter = QLatin1String(filter);
        members << spec;
    }
    const QString folder = hxacqgen::writeSequence(program.home() + QStringLiteral("/acquisitions"),
                                                   QStringLiteral("SPI4"), members);
    ASSERT_FALSE(folder.isEmpty());
    // A measurement ROI over the spot of the first image, kept with the acquisition as the program
    // keeps one (centre and size in pixels of the 128-pixel image, 12.5 cm wide).
    QFile rois(folder + QLatin1Char('/') + members.first().strClickNumber + QStringLiteral("/AnalyzedClickInfo.txt"));
    ASSERT_TRUE(rois.open(QIODevice::WriteOnly));
    rois.write("*** ROIs:\t\nROI 1:\tROI Type=Measurement;Shape=Circle;Xc=64;Yc=64;Width=32;Height=32;"
               "cm per pixel=0.09765625;Label=ROI 1;\n\n");
    rois.close();

    QProcess* process = program.start();
    const qint64 pid = process->processId();
    const unsigned long main = logIn(program, pid);
    ASSERT_NE(main, 0u) << "no main window after the log-in";
    ASSERT_TRUE(openFile(program, main, pid, folder + QStringLiteral("/SequenceInfo.txt")));
    const unsigned long window = program.waitForWindow(QStringLiteral("^SPI4$"), kStepLimitMs, pid);
    ASSERT_NE(window, 0u) << "the sequence window did not come up";
    const unsigned long palette = program.waitForWindow(QStringLiteral("^Tool Palette$"), kStepLimitMs, pid);
    ASSERT_NE(palette, 0u);
    // With the Advanced Option the sequence of four filters brings "Planar Spectral Imaging"
    // into the tool palette, fifth of its captions; a click opens it on its "Analyze" page.
    ASSERT_TRUE(waitUntil([&] { return program.grab(palette).height() >= 200; }, kStepLimitMs));
    waitUntilSettled(program, palette);
    const int closedHeight = program.grab(palette).height();
    ASSERT_TRUE(clickIn(program, palette, 105, 129));
    ASSERT_TRUE(waitUntil([&] { return program.grab(palette).height() >= closedHeight + 300; }, kStepLimitMs))
        << "the spectral palette did not open";
    // The first image of the sequence becomes the active one.
    const QImage inactive = program.grab(window);
    ASSERT_TRUE(clickIn(program, window, 250, 280));
    waitUntilChangedAndSettled(program, window, inactive);
    // ROI List: one sub-menu per image holding ROIs, the first image's with "All" and ROI 1.
    const int nWindows = program.visibleWindows(pid).size();
    ASSERT_TRUE(clickIn(program, palette, 75, 467));
    program.waitForMoreWindows(pid, nWindows, kStepLimitMs);
    for (const char* key : {"Down", "Right", "Down", "Return"}) {
        program.rawKeys(QLatin1String(key));
        QThread::msleep(300);
    }
    QThread::msleep(700);
    // All four filters (the first clicked, the last shift-clicked), then Analyze.
    ASSERT_TRUE(clickIn(program, palette, 80, 248));
    ASSERT_TRUE(program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(palette),
                                 QStringLiteral("80"), QStringLiteral("293"), QStringLiteral("keydown"), QStringLiteral("shift"),
                                 QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("shift")}));
    QThread::msleep(500);
    const QImage before = program.grab(palette);
    ASSERT_TRUE(clickIn(program, palette, 235, 467));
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
}
