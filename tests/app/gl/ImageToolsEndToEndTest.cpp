// The image tool plug-ins in the real program on an X server of its own, reached as a user
// reaches them: log in, File > Open of a generated sequence, the tool from the Tools menu, the
// tool's own controls by keyboard, and the files the tool leaves, checked against the same
// computation made here on the same clicks. The 3D animation tool goes the same way on a 3D-scene
// sequence, and its movie is read back through libav.

#include "EndToEndSteps.h"
#include "ProgramProcess.h"
#include "hxtest/TestMain.h"

#include "AppTestSupport.h"

#include "HXAcquisitionGenerator.h"
#include "../../hxcore/MovieTestSupport.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hximage/CILPalette.h"
#include "hximage/CILImage.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/datalibrary/SPITextFileReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QThread>

#include <cmath>

#include <signal.h>

using apptest::ProgramProcess;
using apptest::logIn;
using apptest::openFile;
using apptest::chooseToolsItem;
using apptest::waitUntilSettled;
using apptest::waitUntil;
using apptest::lastLines;

namespace {

using apptest::kStartLimitMs;
using apptest::kStepLimitMs;
using apptest::kRetryLimitMs;

/// The luminescent image of a click folder in \a eUnit, as the program calibrates it.
CILImage calibratedOf(const QString& folder, tag_edisplayunit eUnit)
{
    CHXSDataset dataset;
    CILImage image;
    if (dataset.loadDataset(folder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false) == HXS_NO_PROBLEM)
        dataset.getCalibratedLuminImage(eUnit, &image, QStringLiteral("Image Math"));
    image.ChangeType(HXS_DT_FLOAT);
    return image;
}

/// The program held still (SIGSTOP) for as long as this lives, as a busy machine holds it: what
/// the user types meanwhile waits in the X server and reaches the program at once when it goes on.
class HeldProgram {
public:
    explicit HeldProgram(qint64 nPid)
        : m_nPid(nPid)
    {
        if (m_nPid <= 0 || ::kill(pid_t(m_nPid), SIGSTOP) != 0)
            return;
        m_bSent = true;
        // The signal is taken asynchronously: held once the kernel shows the process stopped.
        QElapsedTimer clock;
        clock.start();
        while (!m_bHeld && clock.elapsed() < apptest::kRetryLimitMs) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(m_nPid));
            if (stat.open(QIODevice::ReadOnly)) {
                // "pid (name) state ...": the name may hold spaces, the state follows its ')'.
                const QByteArray line = stat.readAll();
                const int close = line.lastIndexOf(')');
                m_bHeld = close > 0 && line.mid(close + 2, 1) == "T";
            }
            if (!m_bHeld)
                QThread::msleep(5);
        }
    }
    ~HeldProgram()
    {
        if (m_bSent)
            ::kill(pid_t(m_nPid), SIGCONT);
    }
    HeldProgram(const HeldProgram&) = delete;
    HeldProgram& operator=(const HeldProgram&) = delete;
    bool held() const { return m_bHeld; }

private:
    qint64 m_nPid = 0;
    bool m_bSent = false;
    bool m_bHeld = false;
};

} // namespace

TEST(ImageToolsEndToEndTest, ImageMath_SequenceKAndDisplay_ResultClickOfTheCombination)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    hxacqgen::AcquisitionSpec first;
    first.strClickNumber = QStringLiteral("ABC20250303140509");
    hxacqgen::AcquisitionSpec second;
    second.strClickNumber = QStringLiteral("ABC20250303141012");
    const apptest::OpenedSequence run =
        apptest::startWithSequence(program, QStringLiteral("ABC20250303_SEQ"), {first, second}, kStepLimitMs);
    ASSERT_FALSE(run.folder.isEmpty());
    ASSERT_NE(run.window, 0u);
    const QString& sequence = run.folder;
    const qint64 pid = run.pid;
    const unsigned long main = run.main;

    // Tools > Image Math (the third item offered for a sequence without trans-illumination, after
    // Well Plate Quantification and Image Overlay; 3D Animation and Colorize are disabled and
    // Transillumination Overview hidden) opens the tool on the sequence of the active data window;
    // the factor field has the keyboard.
    const unsigned long tool = chooseToolsItem(program, main, pid, 2, QStringLiteral("^Image Math Window$"));
    ASSERT_NE(tool, 0u) << "Tools > Image Math did not open the tool";
    // The field shows the last k: select it and type over it.
    ASSERT_TRUE(program.keys(tool, QStringLiteral("ctrl+a")));
    ASSERT_TRUE(program.type(tool, QStringLiteral("0.5")));
    ASSERT_TRUE(program.keys(tool, QStringLiteral("Return")));
    // "Display Result For Measuring" follows the factor in the tab order.
    ASSERT_TRUE(program.keys(tool, QStringLiteral("Tab")));
    ASSERT_TRUE(program.rawKeys(QStringLiteral("space")));
    const unsigned long result = program.waitForWindow(QStringLiteral("^ABC_M20250303140509$"), kStepLimitMs, pid);
    EXPECT_NE(result, 0u) << "the result click's window did not come up";

    // The result click's image is A - 0.5 B of the two clicks in the sequence's unit, which its
    // record names (counts for a generated sequence).
    const QString resultFolder = program.dataHome() + QStringLiteral("/Morvane/ABC_M20250303140509");
    const QString written = resultFolder + QStringLiteral("/luminescent.tif");
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(written) && clock.elapsed() < kRetryLimitMs)
        QThread::msleep(100);
    CILImage image;
    ASSERT_TRUE(image.LoadFromTIFFFile(written)) << written.toStdString();
    image.ChangeType(HXS_DT_FLOAT);
    CPLClickInfo record;
    ASSERT_EQ(record.loadClickInfo(resultFolder + QStringLiteral("/ClickInfo.txt"), false), HXS_NO_PROBLEM);
    QString unitText;
    record.getValue(QStringLiteral("Graph Controls"), QStringLiteral("Intensity Calibration"), &unitText);
    EXPECT_EQ(unitText, QStringLiteral("counts"));
    QString kText;
    record.getValue(QStringLiteral("luminescent image"), QStringLiteral("Image Math k"), &kText);
    EXPECT_EQ(kText, QStringLiteral("5.00e-1"));
    tag_edisplayunit unit = HXS_UNIT_COUNTS;
    for (int i = 0; i < 4; ++i)
        if (unitText == PLConstants::strIntensityCalibrationValues[i])
            unit = static_cast<tag_edisplayunit>(i);
    const CILImage a = calibratedOf(sequence + QLatin1Char('/') + first.strClickNumber, unit);
    const CILImage b = calibratedOf(sequence + QLatin1Char('/') + second.strClickNumber, unit);
    ASSERT_EQ(image.getWidth(), a.getWidth());
    ASSERT_EQ(image.getHeight(), a.getHeight());
    const auto* pResult = static_cast<const float*>(image.get_data());
    const auto* pA = static_cast<const float*>(a.get_data());
    const auto* pB = static_cast<const float*>(b.get_data());
    for (long i = 0; i < image.getWidth() * image.getHeight(); ++i) {
        const float expected = pA[i] - 0.5f * pB[i];
        ASSERT_NEAR(pResult[i], expected, 1e-5f * std::max(1.0f, std::abs(expected))) << "pixel " << i;
    }
}

TEST(ImageToolsEndToEndTest, TransIllumination_TwoFilterPairs_OverviewSequenceOfSummedCountsSavedAs)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    QList<hxacqgen::AcquisitionSpec> clicks;
    const char* const filters[4][2] = {{"640", "700"}, {"640", "700"}, {"535", "600"}, {"535", "600"}};
    for (int i = 0; i < 4; ++i) {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = QStringLiteral("ABC2025040412%1").arg(i * 5, 2, 10, QLatin1Char('0')) + QStringLiteral("00");
        spec.bTransFluorescent = true;
        spec.strExcitationFilter = QLatin1String(filters[i][0]);
        spec.strEmissionFilter = QLatin1String(filters[i][1]);
        spec.dSpotX = 10.0 + i;
        spec.dSpotY = 20.0 + i;
        spec.strCalibrationCoefficient = QStringLiteral("3200000");
        clicks << spec;
    }
    const apptest::OpenedSequence run =
        apptest::startWithSequence(program, QStringLiteral("ABC20250404_SEQ"), clicks, kStepLimitMs);
    ASSERT_FALSE(run.folder.isEmpty());
    ASSERT_NE(run.window, 0u);
    const QString& sequence = run.folder;
    const qint64 pid = run.pid;
    const unsigned long main = run.main;

    // Tools > Transillumination Overview, the fourth item offered for a trans-illumination
    // sequence (after Well Plate Quantification, Image Overlay and Colorize; 3D Animation is
    // disabled); the overview sequence of one click per filter pair opens unsaved.
    const unsigned long overview =
        chooseToolsItem(program, main, pid, 3, QStringLiteral("^Overview_ABC20250404_SEQ$"));
    ASSERT_NE(overview, 0u) << "no overview sequence came up";

    // File > Save As of the overview sequence into a folder typed into the folder dialog.
    const QString target = program.home() + QStringLiteral("/saved");
    ASSERT_TRUE(QDir().mkpath(target));
    unsigned long dialog = 0;
    for (int attempt = 0; attempt < 3 && dialog == 0; ++attempt) {
        apptest::openMenu(program, main, pid, QStringLiteral("alt+f"));
        program.rawKeys(QStringLiteral("a"));
        dialog = program.waitForWindow(QStringLiteral("^Save Overview_ABC20250404_SEQ where \\?$"), kRetryLimitMs, pid);
        if (dialog == 0)
            program.rawKeys(QStringLiteral("Escape"));
    }
    ASSERT_NE(dialog, 0u) << "File > Save As did not ask for a folder";
    ASSERT_TRUE(program.type(dialog, target));
    ASSERT_TRUE(program.keys(dialog, QStringLiteral("Return")));
    for (int i = 0; i < 2 && !program.waitForWindowGone(QStringLiteral("where \\?$"), kRetryLimitMs, pid); ++i)
        program.keys(dialog, QStringLiteral("Return"));

    // Each saved click's image is the sum of its pair's clicks in counts.
    for (int pair = 0; pair < 2; ++pair) {
        const QString folder = target + QStringLiteral("/Overview_ABC20250404_SEQ/Overview_ABC20250404_00%1").arg(pair + 1);
        QString written;
        QElapsedTimer clock;
        clock.start();
        while ((written = hxformats::findFixedName(folder, QStringLiteral("luminescent.tif"))).isEmpty()
               && clock.elapsed() < kStepLimitMs)
            QThread::msleep(200);
        CILImage image;
        QStringList saved;
        for (QDirIterator it(target, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();)
            saved << it.next().mid(target.size());
        ASSERT_TRUE(image.LoadFromTIFFFile(written)) << written.toStdString() << "\nsaved: " << saved.join(QLatin1Char(' ')).toStdString()
                                                    << "\nlog: " << lastLines(program.activityLog(), 12).toStdString();
        image.ChangeType(HXS_DT_FLOAT);
        const CILImage first = calibratedOf(sequence + QLatin1Char('/') + clicks.at(2 * pair).strClickNumber, HXS_UNIT_COUNTS);
        const CILImage second = calibratedOf(sequence + QLatin1Char('/') + clicks.at(2 * pair + 1).strClickNumber, HXS_UNIT_COUNTS);
        ASSERT_EQ(image.getWidth(), first.getWidth());
        const auto* pImage = static_cast<const float*>(image.get_data());
        const auto* pFirst = static_cast<const float*>(first.get_data());
        const auto* pSecond = static_cast<const float*>(second.get_data());
        for (long i = 0; i < image.getWidth() * image.getHeight(); ++i) {
            const float expected = pFirst[i] + pSecond[i];
            ASSERT_NEAR(pImage[i], expected, 1e-5f * std::max(1.0f, std::abs(expected))) << "pair " << pair << " pixel " << i;
        }
    }
}

TEST(ImageToolsEndToEndTest, ImageOverlay_BothImagesTickedAndExported_FileShowsTheComposite)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    hxacqgen::AcquisitionSpec first;
    first.strClickNumber = QStringLiteral("ABC20250505100000");
    hxacqgen::AcquisitionSpec second;
    second.strClickNumber = QStringLiteral("ABC20250505100500");
    second.bSaturated = true;
    const apptest::OpenedSequence run =
        apptest::startWithSequence(program, QStringLiteral("ABC20250505_SEQ"), {first, second}, kStepLimitMs);
    ASSERT_FALSE(run.folder.isEmpty());
    ASSERT_NE(run.window, 0u);
    const QString& sequence = run.folder;
    const qint64 pid = run.pid;
    const unsigned long main = run.main;
    // The saturated member brings the "Saturated Image" box, which holds the keyboard until it
    // is answered.
    const unsigned long saturated = program.waitForWindow(QStringLiteral("^Saturated Image$"), kStepLimitMs, pid);
    ASSERT_NE(saturated, 0u) << "no box about the saturated member";
    ASSERT_TRUE(program.keys(saturated, QStringLiteral("Return")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("^Saturated Image$"), kStepLimitMs, pid));

    // Tools > Image Overlay, the second item offered (after Well Plate Quantification, which
    // names it as the item to stand before); its image list has the keyboard. Select All
    // follows the list in the tab order and Export follows Select All.
    const unsigned long tool = chooseToolsItem(program, main, pid, 1, QStringLiteral("^Image Overlay Window$"));
    ASSERT_NE(tool, 0u) << "Tools > Image Overlay did not open the tool";
    {
        // Typed faster than the program takes them, as on a busy machine: the four keys wait in
        // the X server while the program is held, and reach it together. Export's Tab and space
        // are then pending while Select All ticks the images, and are taken once it has composed
        // the picture of both.
        const HeldProgram held(pid);
        ASSERT_TRUE(held.held()) << "the program could not be held";
        ASSERT_TRUE(program.keys(tool, QStringLiteral("Tab")));
        ASSERT_TRUE(program.rawKeys(QStringLiteral("space")));
        ASSERT_TRUE(program.rawKeys(QStringLiteral("Tab")));
        ASSERT_TRUE(program.rawKeys(QStringLiteral("space")));
    }
    const unsigned long dialog = program.waitForWindow(QStringLiteral("^Export Active View As$"), kStepLimitMs, pid);
    ASSERT_NE(dialog, 0u) << "Export did not ask for a file name";
    const QString target = program.home() + QStringLiteral("/overlay.png");
    ASSERT_TRUE(program.type(dialog, target));
    ASSERT_TRUE(program.keys(dialog, QStringLiteral("Return")));
    QElapsedTimer clock;
    clock.start();
    QImage written;
    while (written.isNull() && clock.elapsed() < kStepLimitMs) {
        QThread::msleep(200);
        if (QFile::exists(target))
            written = QImageReader(target).read();
    }
    ASSERT_FALSE(written.isNull()) << "log: " << lastLines(program.activityLog(), 12).toStdString();
    written = written.convertToFormat(QImage::Format_RGB32);

    // The same composite made here: the first click's photograph, then each click's image in
    // counts in its colour table (Red, Green) over it at the default opacity 70 %.
    CHXSDataset datasets[2];
    CILImage lumins[2];
    const HXS_COLORTABLE_TYPES tables[2] = {HXS_CT_RED, HXS_CT_GREEN};
    for (int i = 0; i < 2; ++i) {
        const QString folder = sequence + QLatin1Char('/') + (i == 0 ? first : second).strClickNumber;
        ASSERT_EQ(datasets[i].loadDataset(folder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
        ASSERT_EQ(datasets[i].getCalibratedLuminImage(HXS_UNIT_COUNTS, &lumins[i], QStringLiteral("SeqOverlay")), 0);
        CILImage rangeImage;
        datasets[i].getCalibratedLuminImage(HXS_UNIT_COUNTS, &rangeImage, QStringLiteral("SeqOverlay"));
        double dMin = 0.0, dMax = 0.0;
        ASSERT_EQ(HX_LuminImageMinMax(&rangeImage, &dMin, &dMax, QStringLiteral("counts"), 1.0, 65000.0, 25000), HXS_NO_PROBLEM);
        CILPalette* pPalette = lumins[i].getPalette();
        pPalette->setColorTableType(tables[i], 0.2f, 1.0f);
        pPalette->setCLUTinfo();
        pPalette->setReversed(0);
        pPalette->setLogScale(0);
        pPalette->SetImageMinMax(float(dMin), float(dMax));
        pPalette->setAlphaMode(1, 1.0);
        lumins[i].setGLFormat(HX_GL_RGBA);
        lumins[i].setGLBufferDirty();
    }
    CILImage* pPhoto = datasets[0].getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
    ASSERT_NE(pPhoto, nullptr);
    if (pPhoto->getGLFormat() != HX_GL_RGB)
        pPhoto->setGLFormat(HX_GL_RGB);
    CHXSOverlayImage firstBlend;
    firstBlend.setBackground(pPhoto);
    ASSERT_TRUE(firstBlend.setForeground(&lumins[0]));
    ASSERT_TRUE(firstBlend.blend(0.7f, 1));
    CHXSOverlayImage composite;
    composite.setBackground(&firstBlend);
    ASSERT_TRUE(composite.setForeground(&lumins[1]));
    ASSERT_TRUE(composite.blend(0.7f, 1));
    const int width = composite.getWidth();
    const int height = composite.getHeight();
    const unsigned char* pixels = composite.getPixelsForGL(1);
    ASSERT_NE(pixels, nullptr);

    // The file is the view: the composite stretched over the lower-left square, colour bars beside.
    const int side = std::min(written.width(), written.height());
    ASSERT_GT(side, 0);
    for (int y = 0; y < height; y += 3) {
        for (int x = 0; x < width; x += 3) {
            const int fx = int((x + 0.5) * side / width);
            const int fy = written.height() - 1 - int((height - 1 - y + 0.5) * side / height);
            const QRgb got = written.pixel(fx, fy);
            const unsigned char* e = pixels + (static_cast<long>(height - 1 - y) * width + x) * 3;
            ASSERT_NEAR(qRed(got), e[0], 1) << x << "," << y;
            ASSERT_NEAR(qGreen(got), e[1], 1) << x << "," << y;
            ASSERT_NEAR(qBlue(got), e[2], 1) << x << "," << y;
        }
    }
}

TEST(ImageToolsEndToEndTest, Colorize_ThreeFilterSequence_PageShowsTheRealColourComposite)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    QList<hxacqgen::AcquisitionSpec> clicks;
    const char* const filters[3] = {"520", "600", "680"};
    for (int i = 0; i < 3; ++i) {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = QStringLiteral("ABC2025070711%1").arg(i * 5, 2, 10, QLatin1Char('0')) + QStringLiteral("00");
        spec.bFluorescent = true;
        spec.strExcitationFilter = QStringLiteral("465");
        spec.strEmissionFilter = QLatin1String(filters[i]);
        spec.nSize = 32;
        clicks << spec;
    }
    const apptest::OpenedSequence run =
        apptest::startWithSequence(program, QStringLiteral("ABC20250707_SEQ"), clicks, kStepLimitMs);
    ASSERT_FALSE(run.folder.isEmpty());
    ASSERT_NE(run.window, 0u);
    const QString& sequence = run.folder;
    const qint64 pid = run.pid;
    const unsigned long main = run.main;
    const unsigned long window = run.window;

    // The composite made here: the clicks' radiance images through the first colour sensor of
    // the library the program installed, over the sensor's full colour range.
    hxformats::setApplicationSupportRoot(program.dataHome());
    CSPITextFileReader library; // a reader of its own: the program's library, not one read before
    const QStringList sensors = library.getColorSensorList();
    sColorSensorRGBspecFileParameters table;
    const ESTATUS read = sensors.isEmpty() ? HXS_FILE_NOT_FOUND
                                           : library.readColorSensorFile(QStringLiteral("ColorSensor-") + sensors.first()
                                                                             + QStringLiteral(".txt"),
                                                                         &table);
    hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot());
    ASSERT_FALSE(sensors.isEmpty()) << "the program installed no colour-sensor tables";
    ASSERT_EQ(read, HXS_NO_PROBLEM);
    ASSERT_GT(table.m_nCount, 1);
    const int low = int(table.m_pdWavelength[0]);
    const int high = int(table.m_pdWavelength[table.m_nCount - 1]);
    double sums[3] = {0, 0, 0};
    double maximum = 0.0;
    {
        std::vector<double> red, green, blue;
        for (int i = 0; i < 3; ++i) {
            CHXSDataset dataset;
            ASSERT_EQ(dataset.loadDataset(sequence + QLatin1Char('/') + clicks[i].strClickNumber + QStringLiteral("/ClickInfo.txt"),
                                          nullptr, false, false),
                      HXS_NO_PROBLEM);
            CILImage image;
            ASSERT_EQ(dataset.getCalibratedLuminImage(HXS_UNIT_RADIANCE, &image, QStringLiteral("Color Rendering")), 0);
            image.ChangeType(HXS_DT_FLOAT);
            const double w = (QString::fromLatin1(filters[i]).toDouble() - 520.0) * (high - low) / 160.0 + low;
            double r = 0, g = 0, b = 0;
            table.getRGBresponse(w, r, g, b);
            const auto* pixels = static_cast<const float*>(image.get_data());
            const long count = image.getWidth() * image.getHeight();
            red.resize(size_t(count));
            green.resize(size_t(count));
            blue.resize(size_t(count));
            for (long p = 0; p < count; ++p)
                if (pixels[p] > 0) {
                    red[size_t(p)] += pixels[p] * r;
                    green[size_t(p)] += pixels[p] * g;
                    blue[size_t(p)] += pixels[p] * b;
                }
        }
        // The brightest pixel of the picture and its colour after the common normalisation.
        size_t brightest = 0;
        for (size_t p = 0; p < red.size(); ++p) {
            maximum = std::max({maximum, red[p], green[p], blue[p]});
            if (red[p] + green[p] + blue[p] > red[brightest] + green[brightest] + blue[brightest])
                brightest = p;
        }
        sums[0] = red[brightest];
        sums[1] = green[brightest];
        sums[2] = blue[brightest];
    }
    ASSERT_GT(maximum, 0.0);
    const QColor expected(int(sums[0] / maximum * 255), int(sums[1] / maximum * 255), int(sums[2] / maximum * 255));
    const auto showsColour = [&expected](const QImage& picture) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (std::abs(c.red() - expected.red()) <= 3 && std::abs(c.green() - expected.green()) <= 3
                    && std::abs(c.blue() - expected.blue()) <= 3)
                    return true;
            }
        return false;
    };
    EXPECT_FALSE(showsColour(program.grab(window))) << "the colour shows before the page";

    // Tools > Colorize, the third item for a multi-filter sequence (after Well Plate
    // Quantification and Image Overlay, which stands before it): the sequence window gets the
    // "Colorize View" page, which shows the composite.
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        apptest::openMenu(program, main, pid, QStringLiteral("alt+t"));
        for (int i = 0; i < 2; ++i)
            program.rawKeys(QStringLiteral("Down"));
        program.rawKeys(QStringLiteral("Return"));
        QElapsedTimer clock;
        clock.start();
        while (!(shown = showsColour(program.grab(window))) && clock.elapsed() < kRetryLimitMs)
            QThread::msleep(300);
    }
    EXPECT_TRUE(shown) << "the sequence window does not show the real-colour picture (" << expected.name().toStdString()
                       << ")";
}

TEST(ImageToolsEndToEndTest, Animation_PresetSpinRecordedAsMP4_MovieOfTheSetDuration)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    const QString folder =
        hxacqgen::write3DSceneSequence(program.home() + QStringLiteral("/acquisitions"), QStringLiteral("ABC20250606_SEQ"));
    ASSERT_FALSE(folder.isEmpty());
    QProcess* process = program.start();
    const qint64 pid = process->processId();
    const unsigned long main = logIn(program, pid);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(openFile(program, main, pid, folder + QStringLiteral("/SequenceInfo.txt")));
    // The 3D-scene sequence opens on its "3D View".
    const unsigned long sequenceWindow = program.waitForWindow(QStringLiteral("^ABC20250606_SEQ"), kStepLimitMs, pid);
    ASSERT_NE(sequenceWindow, 0u);
    waitUntilSettled(program, sequenceWindow);

    // Tools > 3D Animation, the first item (its module loads first and names no item to stand
    // before): the menu opens with it active.
    unsigned long dialog = 0;
    for (int attempt = 0; attempt < 3 && dialog == 0; ++attempt) {
        apptest::openMenu(program, main, pid, QStringLiteral("alt+t"));
        program.rawKeys(QStringLiteral("Return"));
        dialog = program.waitForWindow(QStringLiteral("^3DAnimation$"), kRetryLimitMs, pid);
        if (dialog == 0)
            program.rawKeys(QStringLiteral("Escape"));
    }
    ASSERT_NE(dialog, 0u) << "Tools > 3D Animation did not open the dialog";
    QThread::msleep(500);

    // The preset list has the keyboard: "Spin CCW on Y-Axis" is its fourth item. The pick adds
    // five key frames; Record, ten Tab stops on (frame factor, time scale, the key-frame list, its
    // five buttons, Play), then asks for the movie's name.
    unsigned long save = 0;
    for (int attempt = 0; attempt < 3 && save == 0; ++attempt) {
        program.keys(dialog, QStringLiteral("alt+Down"));
        QThread::msleep(300);
        for (int i = 0; i < 3; ++i)
            program.rawKeys(QStringLiteral("Down"));
        program.rawKeys(QStringLiteral("Return"));
        QThread::msleep(500);
        for (int i = 0; i < 10; ++i)
            program.rawKeys(QStringLiteral("Tab"));
        program.rawKeys(QStringLiteral("space"));
        save = program.waitForWindow(QStringLiteral("^Record Animation$"), kRetryLimitMs, pid);
        if (save == 0)
            program.grab(dialog).save(program.home() + QStringLiteral("/dialog.png"));
    }
    ASSERT_NE(save, 0u) << "Record did not ask for a movie file";
    const QString movie = program.home() + QStringLiteral("/spin.mp4");
    ASSERT_TRUE(program.type(save, movie));
    ASSERT_TRUE(program.keys(save, QStringLiteral("Return")));

    // The movie takes the target's name once it is finished.
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(movie) && clock.elapsed() < 4 * kStepLimitMs)
        QThread::msleep(200);
    ASSERT_TRUE(QFileInfo::exists(movie)) << "no movie was recorded\nlog: "
                                          << lastLines(program.activityLog(), 12).toStdString();
    const movietest::DecodedMovie decoded = movietest::decodeMovie(movie);
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(decoded.frames, 125);
    EXPECT_NEAR(decoded.durationSeconds, 5.0, 0.05);
    EXPECT_GT(decoded.width, 100);
    EXPECT_EQ(decoded.width % 2, 0);
    EXPECT_EQ(decoded.height % 2, 0);
}

// View > Image Layout Window (the View menu's last item) on an opened acquisition: the image
// window's picture copied with Ctrl+C is pasted into the layout with Ctrl+V and printed with the
// layout window's own Ctrl+P through Qt's own print dialog to its PDF file; ghostscript's rendering of the page shows
// the pasted picture, not the canvas's white ground, inside the printed frame.
TEST(ImageToolsEndToEndTest, ImageLayout_PastedPictureCopiedAndPrinted_PdfShowsThePicture)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("ABC20250606100000");
    const QString folder = hxacqgen::writeAcquisition(program.home() + QStringLiteral("/acquisitions"), spec);
    ASSERT_FALSE(folder.isEmpty());

    const apptest::OpenedRecord run = apptest::startAndOpen(
        program, folder + QStringLiteral("/ClickInfo.txt"),
        QStringLiteral("^ABC20250606100000$"), kStepLimitMs);
    ASSERT_NE(run.window, 0u);
    QProcess* process = run.process;
    const qint64 pid = run.pid;
    const unsigned long main = run.main;
    const unsigned long image = run.window;
    ASSERT_TRUE(program.keys(image, QStringLiteral("ctrl+c")));

    unsigned long layout = 0;
    for (int attempt = 0; attempt < 3 && layout == 0; ++attempt) {
        apptest::openMenu(program, main, pid, QStringLiteral("alt+v"));
        program.rawKeys(QStringLiteral("Up"));
        program.rawKeys(QStringLiteral("Return"));
        layout = program.waitForWindow(QStringLiteral("^Image Layout Window$"), kRetryLimitMs, pid);
        if (layout == 0)
            program.rawKeys(QStringLiteral("Escape"));
    }
    ASSERT_NE(layout, 0u) << "View > Image Layout Window did not open the window";
    ASSERT_TRUE(program.keys(layout, QStringLiteral("ctrl+v")));
    QThread::msleep(500);

    // Ctrl+P in the layout window prints the layout: the window keeps the key that the File menu's
    // Print has everywhere else.
    unsigned long print = 0;
    for (int attempt = 0; attempt < 3 && print == 0; ++attempt) {
        ASSERT_TRUE(program.keys(layout, QStringLiteral("ctrl+p")));
        print = program.waitForWindow(QStringLiteral("^Print"), kRetryLimitMs, pid);
    }
    ASSERT_NE(print, 0u) << "Print did not open the print dialog";
    // Without a printer the dialog prints to a PDF file named in its own field.
    ASSERT_TRUE(program.keys(print, QStringLiteral("Return")));
    QString pdf;
    QElapsedTimer clock;
    clock.start();
    while (pdf.isEmpty() && clock.elapsed() < kStepLimitMs) {
        QDirIterator it(program.home(), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
        if (it.hasNext())
            pdf = it.next();
        else
            QThread::msleep(200);
    }
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF was printed";
    // The printer has written the whole file once its size stays the same between two looks.
    qint64 nPdfSize = -1;
    waitUntil(
        [&] {
            const qint64 nNow = QFileInfo(pdf).size();
            const bool bSame = nNow > 0 && nNow == nPdfSize;
            nPdfSize = nNow;
            return bSame;
        },
        kStepLimitMs);
    const QString png = program.home() + QStringLiteral("/page.png");
    QProcess gs;
    gs.start(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                    QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r36"),
                                    QStringLiteral("-sOutputFile=") + png, pdf});
    ASSERT_TRUE(gs.waitForFinished(kStepLimitMs));
    const QImage page(png);
    ASSERT_FALSE(page.isNull()) << "ghostscript rendered nothing";
    // The printed frame's inside: the pasted picture (the free-style area's middle) is not the
    // canvas's white ground.
    int nColoured = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.saturation() > 60 && c.value() > 40)
                ++nColoured;
        }
    EXPECT_GT(nColoured, 20) << "the printed page shows no coloured picture";
    process->kill();
    ProgramProcess::waitForExit(process, kStepLimitMs);
}
