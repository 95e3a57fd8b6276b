// Surface topography in the real program on an X server of its own, reached as a user reaches
// it: log in, File > Open of a generated structured-light sequence of a known dome, the tool
// palette's "Surface Topography", Generate Surface, Finish in the wizard, the surface in the
// sequence's "3D View", Save of the result (its heights checked against the dome), then a second
// run that opens the sequence again and loads the result back, and File > Exit. A CT sequence
// takes its surface through the subject scripts that the first start copied into the program
// data.

#include "EndToEndSteps.h"
#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "HXCTSeriesGenerator.h"
#include "HXStructuredLightGenerator.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

using apptest::ProgramProcess;
using apptest::logIn;
using apptest::openFile;
using apptest::clickIn;
using apptest::exitAnsweringNo;

namespace {

using apptest::kStartLimitMs;
using apptest::kStepLimitMs;
using apptest::kRetryLimitMs;
constexpr int kSurfaceLimitMs = 180000;

using apptest::waitUntil;
using apptest::waitUntilChangedAndSettled;
using apptest::waitUntilSettled;

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void shot(ProgramProcess& program, unsigned long window, const char* pszName)
{
    if (qEnvironmentVariableIsSet("HX_SURFACE_SHOTS"))
        program.grab(window).save(QStringLiteral("/tmp/h34/%1.png").arg(QString::fromLatin1(pszName)));
}

/// Pixels of the surface's section lines: light grey on the views' black ground.
int surfacePixels(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 80; y < rgb.height(); ++y)
        for (int x = 0; x < std::min(rgb.width(), 380); ++x) {
            const QRgb c = rgb.pixel(x, y);
            if (qRed(c) > 120 && qRed(c) < 240 && std::abs(qRed(c) - qGreen(c)) < 12 && std::abs(qRed(c) - qBlue(c)) < 12)
                ++n;
        }
    return n;
}

/// Whether the window's second tab, "3D View", is the current one (the current tab is drawn in
/// the highlight colour).
bool showsThreeDView(const QImage& picture)
{
    if (picture.width() < 200 || picture.height() < 30)
        return false;
    const QRgb c = picture.pixel(190, 8);
    return qBlue(c) > 180 && qRed(c) < 120;
}

/// The box of the surface's section in the coronal view (the upper left view, up to its border
/// at x 188): the pixels that are not the black ground, below the view's caption and above its
/// axes.
QRect sectionBox(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 100; y < std::min(rgb.height(), 380); ++y)
        for (int x = 2; x < std::min(rgb.width(), 187); ++x) {
            const QRgb c = rgb.pixel(x, y);
            if (qRed(c) > 60 && qGreen(c) > 60 && qBlue(c) > 60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

/// The pixels of \a area that differ between two grabs of the same window.
int changedPixels(const QImage& a, const QImage& b, const QRect& area)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    const QRect r = area & x.rect() & y.rect();
    int n = 0;
    for (int row = r.top(); row <= r.bottom(); ++row)
        for (int col = r.left(); col <= r.right(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            n += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 30;
        }
    return n;
}

/// The shown mesh's vertices of a result file.
std::vector<float> savedVertices(const QString& path)
{
    QDomDocument document;
    if (!document.setContent(fileText(path)))
        return {};
    const QDomElement data = document.documentElement()
                                 .firstChildElement(QStringLiteral("HX3.0.SLA.Data"))
                                 .firstChildElement(QStringLiteral("HX3.0.SLA.Mesh.Data"));
    const int count = data.attribute(QStringLiteral("Total.Vertices.Smooth")).toInt();
    const QString text =
        data.firstChildElement(QStringLiteral("HX3.0.SLA.Smooth.Mesh.Vertices")).attribute(QStringLiteral("Text.Data"));
    std::vector<float> values;
    if (count <= 0 || text.size() != count * 24)
        return values;
    // Eight hexadecimal digits per float, least significant byte first.
    for (int i = 0; i < count * 3; ++i) {
        quint32 bits = 0;
        for (int b = 0; b < 4; ++b)
            bits |= quint32(text.mid(i * 8 + b * 2, 2).toUInt(nullptr, 16)) << (8 * b);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
    }
    return values;
}

struct HeightCheck {
    int nChecked = 0;
    double dP95 = 0.0;
    double dMax = 0.0;
};

/// The vertices on the dome's top, inside its footprint less a 2 mm band at the rim, against the
/// dome's height at their (x, y).
HeightCheck checkHeights(const hxacqgen::StructuredLightSpec& spec, const std::vector<float>& vertices)
{
    std::vector<double> errors;
    for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
        const double x = vertices[i], y = vertices[i + 1], z = vertices[i + 2];
        const double a = spec.dDomeX - 2.0, b = spec.dDomeY - 2.0;
        if ((x / a) * (x / a) + (y / b) * (y / b) >= 1.0 || z < 0.5 * hxacqgen::domeHeight(spec, x, y))
            continue;
        errors.push_back(std::fabs(z - hxacqgen::domeHeight(spec, x, y)));
    }
    HeightCheck check;
    check.nChecked = int(errors.size());
    if (errors.empty())
        return check;
    std::sort(errors.begin(), errors.end());
    check.dMax = errors.back();
    check.dP95 = errors[size_t(0.95 * (errors.size() - 1))];
    return check;
}

} // namespace

TEST(SurfaceEndToEndTest, Program_GenerateSaveRestartLoad_DomeSurfaceStoredAndShownAgain)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    const hxacqgen::StructuredLightSpec spec;
    const QString folder =
        hxacqgen::writeStructuredLightSequence(program.home() + QStringLiteral("/acquisitions"), QStringLiteral("Dome"), spec);
    ASSERT_FALSE(folder.isEmpty());

    const apptest::OpenedRecord run = apptest::startAndOpen(
        program, folder + QStringLiteral("/SequenceInfo.txt"),
        QStringLiteral("^Dome$"), kStepLimitMs);
    ASSERT_NE(run.window, 0u);
    QProcess* process = run.process;
    const qint64 pid = run.pid;
    const unsigned long main = run.main;
    const unsigned long window = run.window;
    const unsigned long palette = program.waitForWindow(QStringLiteral("^Tool Palette$"), kStepLimitMs, pid);
    ASSERT_NE(palette, 0u);
    ASSERT_TRUE(waitUntil([&] { return program.grab(palette).height() >= 129; }, kStepLimitMs))
        << "the surface palette did not come up in the tool palette";
    waitUntilSettled(program, palette);
    shot(program, palette, "palette0");
    ASSERT_TRUE(apptest::openPaletteByCaption(program, palette, 90, 81,
                                              [&] { return program.grab(palette).height() >= 252; }))
        << "the surface palette did not open";
    waitUntilSettled(program, palette);
    shot(program, palette, "palette1");

    // Alt shows the advanced menu, where the surface type "Original" is chosen: the surface laid
    // over the measured heights.
    // The orientation box takes the keyboard focus (its list closed again); the palette sees the
    // key that the box does not use.
    ASSERT_TRUE(clickIn(program, palette, 212, 129));
    QThread::msleep(700);
    program.rawKeys(QStringLiteral("Escape"));
    QThread::msleep(500);
    program.rawKeys(QStringLiteral("Alt_L"));
    const unsigned long advanced = program.waitForWindow(QStringLiteral("^Advanced Menu:$"), kStepLimitMs, pid);
    shot(program, palette, "palette_alt");
    ASSERT_NE(advanced, 0u) << "Alt did not show the advanced menu";
    waitUntilSettled(program, advanced);
    shot(program, advanced, "advanced0");
    const int nWindows = program.visibleWindows(pid).size();
    ASSERT_TRUE(clickIn(program, advanced, 245, 253));
    program.waitForMoreWindows(pid, nWindows, kStepLimitMs);
    program.rawKeys(QStringLiteral("Home"));
    QThread::msleep(300);
    program.rawKeys(QStringLiteral("Return"));
    QThread::msleep(700);
    shot(program, advanced, "advanced1");
    // Alt again hides the menu.
    program.rawKeys(QStringLiteral("Alt_L"));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("^Advanced Menu:$"), kStepLimitMs, pid));

    // Generate Surface opens the wizard on its crop page with the proposed crop; Next shows the
    // mask, Finish runs the analysis.
    ASSERT_TRUE(clickIn(program, palette, 85, 190));
    const unsigned long wizard =
        program.waitForWindow(QStringLiteral("^Single View Surface Topography Analysis$"), kStepLimitMs, pid);
    ASSERT_NE(wizard, 0u) << "Generate Surface did not open the wizard";
    waitUntilSettled(program, wizard);
    shot(program, wizard, "wizard0");
    const QImage firstPage = program.grab(wizard);
    program.keys(wizard, QStringLiteral("alt+n"));
    waitUntilChangedAndSettled(program, wizard, firstPage);
    shot(program, wizard, "wizard1");
    program.keys(wizard, QStringLiteral("alt+f"));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("^Single View Surface Topography Analysis$"), kStepLimitMs, pid))
        << "Finish did not close the wizard";
    // The sequence window shows its "3D View" with the surface's sections over the black ground.
    QImage view;
    ASSERT_TRUE(waitUntil(
        [&] {
            view = program.grab(window);
            return showsThreeDView(view) && surfacePixels(view) > 500;
        },
        kSurfaceLimitMs))
        << "no surface in the 3D view";
    waitUntilSettled(program, window);
    shot(program, window, "window1");
    shot(program, palette, "palette2");

    // Save writes the index entry SURFACE_1 and its result file; the file holds the dome.
    ASSERT_TRUE(clickIn(program, palette, 220, 297));
    const QString index = folder + QStringLiteral("/XML/SURFACE.txt");
    ASSERT_TRUE(waitUntil([&] { return fileText(index).contains(QLatin1String("SFMESHResults/SURFACE-")); }, kStepLimitMs))
        << "Save wrote no index entry";
    const QString indexText = fileText(index);
    EXPECT_TRUE(indexText.contains(QLatin1String("MenuName:\tSURFACE_1"))) << indexText.toStdString();
    const QRegularExpressionMatch fileName =
        QRegularExpression(QStringLiteral("FileName:\t(SFMESHResults/SURFACE-[0-9-]+\\.xml)")).match(indexText);
    ASSERT_TRUE(fileName.hasMatch()) << indexText.toStdString();
    const std::vector<float> vertices = savedVertices(folder + QStringLiteral("/XML/") + fileName.captured(1));
    ASSERT_GT(vertices.size(), 300u);
    const HeightCheck heights = checkHeights(spec, vertices);
    EXPECT_GT(heights.nChecked, 20);
    EXPECT_LE(heights.dP95, 0.25);
    EXPECT_LE(heights.dMax, 0.6);

    EXPECT_EQ(exitAnsweringNo(program, main, pid, process), 0);

    // A second run opens the sequence again; Load of SURFACE_1 shows the saved surface.
    QProcess* second = program.start();
    const qint64 secondPid = second->processId();
    const unsigned long secondMain = logIn(program, secondPid);
    ASSERT_NE(secondMain, 0u);
    ASSERT_TRUE(openFile(program, secondMain, secondPid, folder + QStringLiteral("/SequenceInfo.txt")));
    const unsigned long secondWindow = program.waitForWindow(QStringLiteral("^Dome$"), kStepLimitMs, secondPid);
    ASSERT_NE(secondWindow, 0u);
    const unsigned long secondPalette = program.waitForWindow(QStringLiteral("^Tool Palette$"), kStepLimitMs, secondPid);
    ASSERT_NE(secondPalette, 0u);
    ASSERT_TRUE(waitUntil([&] { return program.grab(secondPalette).height() >= 129; }, kStepLimitMs));
    waitUntilSettled(program, secondPalette);
    ASSERT_TRUE(apptest::openPaletteByCaption(program, secondPalette, 90, 81,
                                              [&] { return program.grab(secondPalette).height() >= 252; }))
        << "the surface palette did not open in the second run";
    waitUntilSettled(program, secondPalette);
    // The name field takes the saved result's name; Load reads it into the 3D view.
    ASSERT_TRUE(clickIn(program, secondPalette, 150, 296));
    program.rawKeys(QStringLiteral("ctrl+a"));
    program.type(secondPalette, QStringLiteral("SURFACE_1"));
    QThread::msleep(700);
    shot(program, secondPalette, "second1");
    ASSERT_TRUE(clickIn(program, secondPalette, 135, 320));
    EXPECT_TRUE(waitUntil([&] { return fileText(program.activityLog()).contains(QLatin1String("Surface mesh loaded successfully.")); },
                          kStepLimitMs))
        << "Load did not report the surface loaded";
    QImage loaded;
    EXPECT_TRUE(waitUntil(
        [&] {
            loaded = program.grab(secondWindow);
            return showsThreeDView(loaded) && surfacePixels(loaded) > 500;
        },
        kStepLimitMs))
        << "the loaded surface does not show";
    shot(program, secondWindow, "second2");
    // The loaded surface's section in the coronal view has the extent of the generated one.
    const QRect shownBox = sectionBox(view), loadedBox = sectionBox(loaded);
    EXPECT_GT(shownBox.width(), 50);
    EXPECT_NEAR(loadedBox.width(), shownBox.width(), 4);
    EXPECT_NEAR(loadedBox.height(), shownBox.height(), 4);
    EXPECT_EQ(exitAnsweringNo(program, secondMain, secondPid, second), 0);
}

TEST(SurfaceEndToEndTest, Program_CTSequenceGenerateAndSave_SurfaceOfThePhantomStored)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    // Sides of multiples of 20, which load at full resolution.
    hxacqgen::CTSeriesSpec spec;
    spec.nSize = 40;
    spec.nSlices = 40;
    const QString folder =
        hxacqgen::writeCTSequence(program.home() + QStringLiteral("/acquisitions"), QStringLiteral("CTPhantom"), spec);
    ASSERT_FALSE(folder.isEmpty());
    QProcess* process = program.start();
    const qint64 pid = process->processId();
    const unsigned long main = logIn(program, pid);
    ASSERT_NE(main, 0u) << "no main window after the log-in";
    // The first start filled the fresh program-data folder with the subjects' scripts, which the
    // CT page lists.
    const QString scripts = program.programData() + QStringLiteral("/script");
    EXPECT_EQ(QDir(scripts).entryList({QStringLiteral("SurfaceGeneration_*.srt")}, QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("SurfaceGeneration_Fur Mouse.srt"), QStringLiteral("SurfaceGeneration_Nude Mouse.srt"),
                           QStringLiteral("SurfaceGeneration_Phantom.srt")}));
    EXPECT_FALSE(fileText(program.activityLog()).contains(QLatin1String("Cannot find script files")));
    ASSERT_TRUE(openFile(program, main, pid, folder + QStringLiteral("/SequenceInfo.txt")));
    const unsigned long window = program.waitForWindow(QStringLiteral("^CTPhantom$"), kStepLimitMs, pid);
    ASSERT_NE(window, 0u) << "the sequence window did not come up";
    // Opening the sequence loads its CT data as the volume.
    ASSERT_TRUE(apptest::waitForLoadEntry(program, pid, QStringLiteral("Volume data loaded: 40 x 40 x 40"), kStepLimitMs))
        << "the sequence's CT data was not loaded";
    const unsigned long palette = program.waitForWindow(QStringLiteral("^Tool Palette$"), kStepLimitMs, pid);
    ASSERT_NE(palette, 0u);
    // The sequence opens on its 3D View; the plug-ins' captions join ROI Tools and 3D Optical
    // Tools once the volume is in: the clicks wait until the palette draws four captions (a light
    // band with dark text at the fourth caption's row).
    const auto fourCaptions = [&] {
        const QImage page = program.grab(palette).convertToFormat(QImage::Format_RGB32);
        if (page.height() < 129)
            return false;
        int nLight = 0, nText = 0;
        for (int y = 96; y < 114; ++y)
            for (int x = 15; x < 200; ++x) {
                const int g = qGray(page.pixel(x, y));
                nLight += g > 200;
                nText += g < 80;
            }
        return nLight > 1000 && nText > 40;
    };
    ASSERT_TRUE(waitUntil(fourCaptions, kStepLimitMs)) << "the plug-ins' palettes did not come up";
    waitUntilSettled(program, palette);
    shot(program, palette, "ct_palette0");
    shot(program, window, "ct_window0");
    // "Surface Topography" opens on its CT page.
    // A click that came while the palette still laid its captions out is lost: it is made again.
    ASSERT_TRUE(apptest::openPaletteByCaption(program, palette, 90, 57,
                                              [&] { return program.grab(palette).height() >= 250; }))
        << "the surface palette did not open";
    waitUntilSettled(program, palette);
    shot(program, palette, "ct_palette1");

    // The slider takes the keyboard: six pages up set the threshold 60, between air and water.
    ASSERT_TRUE(clickIn(program, palette, 110, 158));
    QThread::msleep(500);
    program.rawKeys(QStringLiteral("Home"));
    for (int i = 0; i < 6; ++i) {
        program.rawKeys(QStringLiteral("Prior"));
        QThread::msleep(150);
    }
    QThread::msleep(700);
    shot(program, palette, "ct_palette2");

    // Generate Surface: the subject script, the iso-surface and the clean-ups.
    const QImage before = program.grab(window);
    ASSERT_TRUE(clickIn(program, palette, 211, 118));
    ASSERT_TRUE(waitUntil([&] { return fileText(program.activityLog()).contains(QLatin1String("Marching cube processing time")); },
                          kSurfaceLimitMs))
        << "Generate Surface made no iso-surface";
    // The first subject's script ran to its last step.
    EXPECT_TRUE(fileText(program.activityLog()).contains(QLatin1String("Execution time close hole")));
    // The surface shows: the perspective view's picture changes over the subject (the shaded
    // surface in front of the volume rendering); the coronal view, which shows the phantom's water
    // from the volume's own threshold on, holds the section.
    QImage view;
    QRect section;
    EXPECT_TRUE(waitUntil(
        [&] {
            view = program.grab(window);
            section = sectionBox(view);
            return changedPixels(before, view, QRect(400, 100, 360, 480)) > 5000;
        },
        kStepLimitMs))
        << "no surface in the 3D view";
    // The section is the phantom's water ellipsoid cut across: 19.2 mm in x by 14.4 mm in y.
    ASSERT_FALSE(section.isEmpty());
    EXPECT_NEAR(double(section.width()) / section.height(), 19.2 / 14.4, 0.2);
    waitUntilSettled(program, window);
    shot(program, window, "ct_window1");
    shot(program, palette, "ct_palette3");
    if (qEnvironmentVariableIsSet("HX_SURFACE_SHOTS"))
        QFile::copy(program.activityLog(), QStringLiteral("/tmp/h34/ct_activity.log"));
    // The palette stays for the CT sequence, whose own volume is shown.
    EXPECT_GE(program.grab(palette).height(), 250);

    // Save writes the surface; its extent is the phantom's water ellipsoid (16, 12 and 18 mm).
    ASSERT_TRUE(clickIn(program, palette, 220, 297));
    const QString index = folder + QStringLiteral("/XML/SURFACE.txt");
    ASSERT_TRUE(waitUntil([&] { return fileText(index).contains(QLatin1String("SFMESHResults/SURFACE-")); }, kStepLimitMs))
        << "Save wrote no index entry";
    const QRegularExpressionMatch fileName =
        QRegularExpression(QStringLiteral("FileName:\t(SFMESHResults/SURFACE-[0-9-]+\\.xml)")).match(fileText(index));
    ASSERT_TRUE(fileName.hasMatch());
    const std::vector<float> vertices = savedVertices(folder + QStringLiteral("/XML/") + fileName.captured(1));
    ASSERT_GT(vertices.size(), 300u);
    std::vector<double> extents;
    for (int axis = 0; axis < 3; ++axis) {
        float low = 1e9f, high = -1e9f;
        for (size_t i = size_t(axis); i < vertices.size(); i += 3) {
            low = std::min(low, vertices[i]);
            high = std::max(high, vertices[i]);
        }
        extents.push_back(double(high - low));
    }
    std::sort(extents.begin(), extents.end());
    EXPECT_NEAR(extents[0], 12.0, 1.5);
    EXPECT_NEAR(extents[1], 16.0, 1.5);
    EXPECT_NEAR(extents[2], 18.0, 1.5);
    EXPECT_EQ(exitAnsweringNo(program, main, pid, process), 0);
}
