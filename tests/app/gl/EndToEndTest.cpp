// The real program on an X server of its own, driven as a user drives it: log in, File > Open of
// a generated acquisition's record, the image window and its picture, a second start, Ctrl+S in
// the image window, and File > Exit; a 3D-scene sequence that imports an Inventor surface
// through File > Import, turns it with the mouse and exports it through File > Export; a
// structured-light sequence whose imported surface File > Export > 3D Scene as DICOM writes as slices,
// and whose organ meshes File > Import > Organ Atlas... packs into an atlas in its "organs" folder.

#include "ProgramProcess.h"
#include "EndToEndSteps.h"

#include "AppTestSupport.h"

#include "HXAcquisitionGenerator.h"
#include "HXCTSeriesGenerator.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <tuple>

using apptest::ProgramProcess;
using apptest::changedPixels;
using apptest::waitUntilSettled;

namespace {

using apptest::kStepLimitMs;
using apptest::kRetryLimitMs;

QStringList lastLines(const QByteArray& text, int count)
{
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    while (lines.size() > count)
        lines.removeFirst();
    return lines;
}

/// What an image window's picture shows of an acquisition: the rows of the image area (the left
/// three quarters, below the tool row; the colour bar lies in the right quarter) where the colour
/// map of the luminescent image lies on the grey photograph (photograph pixels just left of the
/// row's first coloured pixel and just right of its last), and the pixels of the photograph's dark
/// background there.
struct OverlayPicture {
    int nOverlayRows = 0;
    int nDark = 0;
};

OverlayPicture overlayPicture(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const auto chroma = [](QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}); };
    const auto photograph = [&chroma](QRgb c) { return chroma(c) <= 4 && qGreen(c) >= 160; };
    OverlayPicture found;
    const int width = rgb.width() * 3 / 4;
    for (int y = rgb.height() / 10; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x) {
            if (chroma(line[x]) >= 96) {
                if (first < 0)
                    first = x;
                last = x;
            } else if (std::max({qRed(line[x]), qGreen(line[x]), qBlue(line[x])}) <= 16) {
                ++found.nDark;
            }
        }
        if (first >= 3 && last + 3 < width && photograph(line[first - 3]) && photograph(line[last + 3]))
            ++found.nOverlayRows;
    }
    return found;
}

/// The account's only user, ABC without a password, and the acquisition \a spec in its home;
/// the acquisition's folder, empty when it could not be written.
QString userWithAcquisition(ProgramProcess& program, const hxacqgen::AcquisitionSpec& spec)
{
    program.addUser(QStringLiteral("ABC"));
    return hxacqgen::writeAcquisition(program.home() + QStringLiteral("/acquisitions"), spec);
}

/// File > Exit from the main window; the program's exit code (-1000 when it did not end). The
/// "x" goes to the File menu only once the menu has come up (a window of its own that grabs the
/// keyboard); a key that came too early is lost, so a try that did not end the program is made
/// again once.
int exitFromTheMenu(ProgramProcess& program, QProcess* process, unsigned long main)
{
    const qint64 pid = process->processId();
    int exitCode = -1000;
    for (int attempt = 0; attempt < 2 && exitCode == -1000; ++attempt) {
        apptest::openMenu(program, main, pid, QStringLiteral("alt+f"));
        EXPECT_TRUE(program.rawKeys(QStringLiteral("x")));
        exitCode = ProgramProcess::waitForExit(process, attempt == 0 ? kStepLimitMs : kStepLimitMs / 2);
        if (exitCode == -1000)
            program.rawKeys(QStringLiteral("Escape"));
    }
    return exitCode;
}

} // namespace

TEST(EndToEndTest, Program_LogInOpenAcquisitionAndExit_WindowShownAndCleanEnd)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("ABC20250303140509");
    const QString folder = userWithAcquisition(program, spec);
    ASSERT_FALSE(folder.isEmpty());

    const apptest::OpenedRecord opened = apptest::startAndOpen(
        program, folder + QStringLiteral("/ClickInfo.txt"), QStringLiteral("^") + spec.strClickNumber + QStringLiteral("$"),
        kStepLimitMs);
    QProcess* first = opened.process;
    const unsigned long main = opened.main;
    const unsigned long window = opened.window;
    ASSERT_NE(main, 0u);

    // The window shows the luminescent overlay's colour map over the grey photograph. The view
    // draws after the window maps: wait until the picture shows it.
    if (window != 0) {
        OverlayPicture shown;
        QElapsedTimer clock;
        clock.start();
        do {
            shown = overlayPicture(program.grab(window));
        } while ((shown.nOverlayRows < 10 || shown.nDark < 1000) && clock.elapsed() < kRetryLimitMs);
        EXPECT_GE(shown.nOverlayRows, 10) << "no colour map over the photograph in the image window";
        EXPECT_GE(shown.nDark, 1000) << "no photograph background in the image window";
    }

    // A second start hands its message to the running program and ends with 0; the message
    // brings the main window back to the front from the image window. The X server refuses a
    // focus change whose time lies before the last one, and the program asks with the time of
    // the last event it saw: the pointer moves over the program after the image window took the
    // focus, as a user's would.
    if (window != 0) {
        ASSERT_TRUE(program.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)}));
        ASSERT_EQ(program.focusedWindow(), window);
        for (const char* position : {"5", "9"})
            program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(main),
                             QLatin1String(position), QLatin1String(position)});
    }
    QProcess* second = program.start();
    EXPECT_EQ(ProgramProcess::waitForExit(second, kStepLimitMs), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    QElapsedTimer activation;
    activation.start();
    while (program.focusedWindow() != main && activation.elapsed() < kRetryLimitMs)
        QThread::msleep(100);
    EXPECT_EQ(program.focusedWindow(), main) << "the message of the second start did not activate the main window";

    // File > Exit.
    const int exitCode = exitFromTheMenu(program, first, main);
    EXPECT_EQ(exitCode, 0);
    // The run's closing lines: the log-out, the error and warning count, the closing rule.
    const QStringList closing = lastLines(hxtest::readFile(program.activityLog()), 3);
    ASSERT_EQ(closing.size(), 3) << program.activityLog().toStdString();
    EXPECT_TRUE(closing.at(0).contains(QLatin1String(">>ABC Logged OUT<< Session Lasted:"))) << closing.join('\n').toStdString();
    EXPECT_TRUE(closing.at(1).startsWith(QLatin1String("Found "))) << closing.join('\n').toStdString();
    EXPECT_EQ(closing.at(2), QString(84, QLatin1Char('=')));
}

TEST(EndToEndTest, Program_CtrlSInTheImageWindow_TheModifiedDatasetIsSaved)
{
    // The menu keys work from the window the scientist works in, not only from the main window.
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("ABC20250303150000");
    const QString folder = userWithAcquisition(program, spec);
    ASSERT_FALSE(folder.isEmpty());
    const apptest::OpenedRecord opened = apptest::startAndOpen(
        program, folder + QStringLiteral("/ClickInfo.txt"),
        QStringLiteral("^") + spec.strClickNumber + QStringLiteral("$"), kStepLimitMs);
    ASSERT_NE(opened.window, 0u);
    QProcess* process = opened.process;
    const qint64 pid = opened.pid;

    // A change to save: a tag put on the image through the view's context menu (its first item).
    ASSERT_TRUE(program.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(opened.window)}));
    const QString saved = folder + QLatin1Char('/') + spec.strClickNumber + QStringLiteral(".PNG");
    bool savedFile = false;
    for (int attempt = 0; attempt < 3 && !savedFile; ++attempt) {
        const int shown = program.visibleWindows(pid).size();
        program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(opened.window),
                         QStringLiteral("150"), QStringLiteral("200"), QStringLiteral("click"), QStringLiteral("3")});
        if (program.waitForMoreWindows(pid, shown, kRetryLimitMs)) {
            program.rawKeys(QStringLiteral("Down"));
            program.rawKeys(QStringLiteral("Return"));
            program.waitForWindowGone(QStringLiteral("^$"), 2000, pid);
        }
        // Ctrl+S with the image window active saves the dataset: its record and its thumbnail.
        ASSERT_TRUE(program.keys(opened.window, QStringLiteral("ctrl+s")));
        QElapsedTimer clock;
        clock.start();
        while (!(savedFile = QFileInfo::exists(saved)) && clock.elapsed() < kRetryLimitMs)
            QThread::msleep(100);
    }
    EXPECT_TRUE(savedFile) << "Ctrl+S in the image window did not save the dataset";
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/AnalyzedClickInfo.txt")));

    // Saved: the exit asks nothing and ends cleanly.
    EXPECT_EQ(exitFromTheMenu(program, process, opened.main), 0);
}

namespace {

/// A closed box of 20 mm around the origin in one Material colour, as an Inventor file.
QByteArray inventorBox()
{
    return "#Inventor V2.1 ascii\n\nSeparator {\n"
           "  Material { diffuseColor 0.9 0.1 0.8 }\n"
           "  Coordinate3 { point [ -10 -10 -10, 10 -10 -10, 10 10 -10, -10 10 -10,\n"
           "                        -10 -10 10, 10 -10 10, 10 10 10, -10 10 10 ] }\n"
           "  IndexedFaceSet { coordIndex [ 0, 2, 1, -1, 0, 3, 2, -1, 4, 5, 6, -1, 4, 6, 7, -1,\n"
           "    0, 1, 5, -1, 0, 5, 4, -1, 1, 2, 6, -1, 1, 6, 5, -1, 2, 3, 7, -1, 2, 7, 6, -1,\n"
           "    3, 0, 4, -1, 3, 4, 7, -1 ] }\n}\n";
}

/// The lit surface in a window picture: solid grey areas (the surface takes the preferences'
/// grey), told from the thin grey outlines of the slice views by their grey neighbours three
/// pixels away on every side, and from the light window chrome by their brightness.
struct SurfacePixels {
    int nCount = 0;
    QRect oBounds;
    QPoint centre() const { return oBounds.center(); }
};

bool isSurfaceGrey(QRgb c)
{
    const int hi = std::max({qRed(c), qGreen(c), qBlue(c)}), lo = std::min({qRed(c), qGreen(c), qBlue(c)});
    return hi - lo <= 12 && lo >= 80 && hi <= 228;
}

SurfacePixels surfacePixels(const QImage& picture, const QRect& area = QRect())
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const QRect rect = (area.isNull() ? rgb.rect() : area).intersected(rgb.rect().adjusted(3, 3, -3, -3));
    SurfacePixels found;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (isSurfaceGrey(rgb.pixel(x, y)) && isSurfaceGrey(rgb.pixel(x - 3, y)) && isSurfaceGrey(rgb.pixel(x + 3, y))
                && isSurfaceGrey(rgb.pixel(x, y - 3)) && isSurfaceGrey(rgb.pixel(x, y + 3))) {
                ++found.nCount;
                found.oBounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return found;
}

/// An advanced user whose pictures export as PNG, with the generated 3D-scene sequence
/// "ABC20250505_SEQ" among the acquisitions; the sequence's folder, empty when it was not written.
QString writeSceneForAdvancedUser(ProgramProcess& program)
{
    apptest::advancedUser(program, QStringLiteral("ABC"), "ImageExportFormat:\tpng\r\n");
    return hxacqgen::write3DSceneSequence(program.home() + QStringLiteral("/acquisitions"), QStringLiteral("ABC20250505_SEQ"));
}

/// The program run with the 3D-scene sequence of \a folder opened, and the picture of its window
/// once settled: the "3D View" with the three slice views, still empty. A window that does not come
/// or a picture that cannot be taken fails the running test.
struct OpenedScene {
    apptest::OpenedRecord opened;
    QImage empty;
};

OpenedScene openScene(ProgramProcess& program, const QString& folder)
{
    OpenedScene scene;
    scene.opened = apptest::startAndOpen(program, folder + QStringLiteral("/SequenceInfo.txt"),
                                         QStringLiteral("^ABC20250505_SEQ.*$"), kStepLimitMs);
    EXPECT_NE(scene.opened.window, 0u);
    if (scene.opened.window == 0)
        return scene;
    waitUntilSettled(program, scene.opened.window);
    scene.empty = program.grab(scene.opened.window);
    EXPECT_FALSE(scene.empty.isNull());
    return scene;
}

} // namespace

TEST(EndToEndTest, Program_ImportInventorSurfaceTurnItAndExport_FileReadsBackTheSame)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    const QString folder = writeSceneForAdvancedUser(program);
    ASSERT_FALSE(folder.isEmpty());
    const QString surface = program.home() + QStringLiteral("/box.iv");
    hxtest::writeFile(surface, inventorBox());

    // The 3D-scene sequence opens on its "3D View" with the three slice views, still empty.
    const OpenedScene scene = openScene(program, folder);
    ASSERT_NE(scene.opened.window, 0u);
    ASSERT_FALSE(scene.empty.isNull());
    const apptest::OpenedRecord& opened = scene.opened;
    const qint64 pid = opened.pid;
    const unsigned long window = opened.window;
    const QImage& empty = scene.empty;

    // File > Import > 3D Surface... of the Inventor box.
    ASSERT_TRUE(apptest::importSurface(program, opened.main, pid, surface)) << "File > Import > 3D Surface did not take the mesh file";

    // The "3D View" shows the lit box right of the slice views, and each slice view (coronal and
    // sagittal side by side above the transaxial one) shows its section.
    SurfacePixels box;
    QImage shown;
    QElapsedTimer clock;
    clock.start();
    do {
        shown = program.grab(window);
        box = surfacePixels(shown);
    } while (box.nCount < 2000 && clock.elapsed() < kStepLimitMs);
    ASSERT_GE(box.nCount, 2000) << "the imported box does not show in the 3D view";
    const int left = box.oBounds.left() - 20;
    const int top = shown.height() / 8, middle = (top + shown.height()) / 2;
    ASSERT_GT(left, 100) << "no slice views left of the 3D view";
    const QRect coronal(0, top, left / 2, middle - top), sagittal(left / 2, top, left - left / 2, middle - top),
        transaxial(0, middle, left, shown.height() - middle);
    for (const QRect& slice : {coronal, sagittal, transaxial})
        EXPECT_GE(changedPixels(empty, shown, slice), 100) << "no section in the slice view at " << slice.x() << ","
                                                            << slice.y();
    EXPECT_EQ(surfacePixels(shown, QRect(0, top, left, shown.height() - top)).nCount, 0)
        << "the slice views show outlines, not surfaces";

    // A horizontal drag over the box turns the picture and keeps the box under the centre.
    const QPoint from = box.centre();
    ASSERT_TRUE(program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                                 QString::number(from.x()), QString::number(from.y()), QStringLiteral("mousedown"),
                                 QStringLiteral("1")}));
    for (int step = 1; step <= 6; ++step)
        program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                         QString::number(from.x() + 8 * step), QString::number(from.y())});
    program.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QImage turned;
    int nChanged = 0;
    clock.restart();
    do {
        QThread::msleep(200);
        turned = program.grab(window);
        nChanged = changedPixels(shown, turned, box.oBounds);
    } while (nChanged < 500 && clock.elapsed() < kRetryLimitMs);
    EXPECT_GE(nChanged, 500) << "the drag did not turn the scene";
    const SurfacePixels after = surfacePixels(turned, box.oBounds.adjusted(-60, -60, 60, 60));
    EXPECT_GE(after.nCount, 2000);
    EXPECT_LT((after.centre() - box.centre()).manhattanLength(), 30) << "the box left the centre";

    // File > Export > 3D Surface.... as Inventor; the file reads back with the same box.
    const QString exported = program.home() + QStringLiteral("/exported.iv");
    const unsigned long dialog = apptest::chooseSubMenuItem(program, opened.main, pid, QStringLiteral("alt+f"), QStringLiteral("e"),
                                                            {}, QStringLiteral("^Save Mesh$"));
    ASSERT_NE(dialog, 0u) << "File > Export > 3D Surface did not ask for a file";
    ASSERT_TRUE(program.type(dialog, exported));
    ASSERT_TRUE(program.keys(dialog, QStringLiteral("Return")));
    clock.restart();
    while (!QFileInfo::exists(exported) && clock.elapsed() < kStepLimitMs)
        QThread::msleep(100);
    ASSERT_TRUE(QFileInfo::exists(exported)) << "nothing was exported";
    QThread::msleep(500);
    EXPECT_TRUE(hxtest::readFile(exported).startsWith("#Inventor V2.1 ascii"));
    C3DMesh back{QString()};
    ASSERT_TRUE(back.loadFromIV(QFile::encodeName(exported).constData()));
    EXPECT_EQ(back.getNumOfTriangles(), 12u);
    ASSERT_EQ(back.getNumOfVertices(), 8u);
    std::set<std::tuple<long, long, long>> corners;
    for (unsigned long v = 0; v < back.getNumOfVertices(); ++v) {
        double x = 0, y = 0, z = 0;
        back.getVertex(v, x, y, z);
        corners.insert({std::lround(x), std::lround(y), std::lround(z)});
    }
    EXPECT_EQ(corners.size(), 8u);
    for (const auto& c : corners)
        EXPECT_TRUE(std::abs(std::get<0>(c)) == 10 && std::abs(std::get<1>(c)) == 10 && std::abs(std::get<2>(c)) == 10);
}

/// The files of the first "dcm-" followed by 14 digits folder in \a strFolder, empty when none.
static QStringList exportedDicomFiles(const QString& strFolder, QString* pstrName)
{
    const QRegularExpression oName(QStringLiteral("^dcm-\\d{14}$"));
    for (const QString& strName : QDir(strFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!oName.match(strName).hasMatch())
            continue;
        *pstrName = strName;
        return QDir(strFolder + QLatin1Char('/') + strName).entryList({QStringLiteral("*.dcm")}, QDir::Files, QDir::Name);
    }
    return {};
}

/// The pixels near white inside the dark square of the image view in a viewer's \a picture (the
/// box around its pixels near black); -1 while no image is drawn.
static int brightInsideTheImage(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int x1 = rgb.width(), y1 = rgb.height(), x2 = -1, y2 = -1;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (qGray(rgb.pixel(x, y)) <= 10) {
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x);
                y2 = std::max(y2, y);
            }
    if (x2 - x1 < 40 || y2 - y1 < 40)
        return -1;
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += qGray(rgb.pixel(x, y)) >= 200 ? 1 : 0;
    return n;
}

/// View > Volume Data Viewer... (the item before Image Layout Window, the View menu's last), its
/// open button, the folder \a strFolder and then its \a files typed into the chooser: the viewer
/// window shows the volume's first slice. Fails the running test when a step does not come.
static void openExportInTheViewer(ProgramProcess& program, unsigned long nMain, qint64 nPid, const QString& strFolder,
                                  const QStringList& files)
{
    unsigned long viewer = 0;
    for (int attempt = 0; attempt < 3 && viewer == 0; ++attempt) {
        apptest::openMenu(program, nMain, nPid, QStringLiteral("alt+v"));
        program.rawKeys(QStringLiteral("Up"));
        program.rawKeys(QStringLiteral("Up"));
        program.rawKeys(QStringLiteral("Return"));
        viewer = program.waitForWindow(QStringLiteral("^Volume Data Viewer$"), kRetryLimitMs, nPid);
        if (viewer == 0)
            program.rawKeys(QStringLiteral("Escape"));
    }
    ASSERT_NE(viewer, 0u) << "View > Volume Data Viewer... did not show the viewer";
    QThread::msleep(500);

    unsigned long chooser = 0;
    for (int attempt = 0; attempt < 3 && chooser == 0; ++attempt) {
        program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(viewer),
                         QString::number(14 + 6 * attempt), QStringLiteral("14"), QStringLiteral("click"), QStringLiteral("1")});
        chooser = program.waitForWindow(QStringLiteral("^Open compatible Volume data$"), kRetryLimitMs, nPid);
    }
    ASSERT_NE(chooser, 0u) << "the viewer's open button did not ask for files";
    ASSERT_TRUE(program.type(chooser, strFolder));
    ASSERT_TRUE(program.keys(chooser, QStringLiteral("Return")));
    // Every file name in quotes, a few names per typing so that no single typing runs long. Names
    // typed before the dialog has gone into the folder name nothing there and keep it open: then
    // the names are typed again over the first ones.
    bool chosen = false;
    for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
        waitUntilSettled(program, chooser, kRetryLimitMs);
        program.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(chooser)});
        program.rawKeys(QStringLiteral("ctrl+a"));
        for (int i = 0; i < files.size(); i += 4) {
            QStringList quoted;
            for (const QString& strName : files.mid(i, 4))
                quoted << QLatin1Char('"') + strName + QStringLiteral("\" ");
            ASSERT_TRUE(program.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), quoted.join(QString())}));
        }
        ASSERT_TRUE(program.keys(chooser, QStringLiteral("Return")));
        for (int i = 0; i < 2 && !(chosen = program.waitForWindowGone(QStringLiteral("^Open compatible Volume data$"), kRetryLimitMs, nPid)); ++i)
            program.keys(chooser, QStringLiteral("Return"));
    }
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("^Open compatible Volume data$"), kRetryLimitMs, nPid));

    // The first slice is drawn; the slider's keys then step half way through the volume, where the
    // slice cuts the box: its outline shows white inside the image.
    QElapsedTimer clock;
    clock.start();
    QImage picture;
    while (clock.elapsed() < kStepLimitMs && brightInsideTheImage(picture = program.grab(viewer)) < 0)
        QThread::msleep(300);
    ASSERT_GE(brightInsideTheImage(picture), 0) << "the viewer shows no image of the exported volume; visible windows: "
                                                << program.describeWindows(nPid).toStdString();
    program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(viewer), QStringLiteral("25"),
                     QString::number(picture.height() - 24), QStringLiteral("click"), QStringLiteral("1")});
    for (int i = 0; i < 5; ++i)
        program.rawKeys(QStringLiteral("Page_Up"));
    int nBright = 0;
    clock.restart();
    while (clock.elapsed() < kStepLimitMs && (nBright = brightInsideTheImage(program.grab(viewer))) < 50)
        QThread::msleep(300);
    EXPECT_GE(nBright, 50) << "the middle of the exported volume shows no outline in the viewer";
}

TEST(EndToEndTest, Program_StructuredLightSurfaceExportedAs3DSceneDicom_DcmtkReadsTheCubeOutline)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    apptest::advancedUser(program, QStringLiteral("ABC"), "ImageExportFormat:\tpng\r\n");
    hxacqgen::AcquisitionSpec spec;
    spec.bStructuredLight = true;
    const QString folder =
        hxacqgen::writeSequence(program.home() + QStringLiteral("/acquisitions"), QStringLiteral("ABC_SLA"), {spec});
    ASSERT_FALSE(folder.isEmpty());
    const QString surface = program.home() + QStringLiteral("/box.iv");
    hxtest::writeFile(surface, inventorBox());
    const QString target = program.home() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(target));

    const apptest::OpenedRecord opened = apptest::startAndOpen(
        program, folder + QStringLiteral("/SequenceInfo.txt"),
        QStringLiteral("^ABC_SLA.*$"), kStepLimitMs);
    ASSERT_NE(opened.window, 0u);
    QProcess* process = opened.process;
    const qint64 pid = opened.pid;

    // The surface comes in through File > Import > 3D Surface..., which shows the 3D view.
    ASSERT_TRUE(apptest::importSurface(program, opened.main, pid, surface)) << "File > Import > 3D Surface did not take the mesh file";
    waitUntilSettled(program, opened.window);

    // File > Export > 3D Scene as DICOM, the last item of the sub-menu.
    const unsigned long exporter =
        apptest::chooseSubMenuItem(program, opened.main, pid, QStringLiteral("alt+f"), QStringLiteral("e"),
                                   {QStringLiteral("Up")}, QStringLiteral("^3D Scene Exporter$"));
    ASSERT_NE(exporter, 0u) << "File > Export > 3D Scene as DICOM did not open the exporter";

    // Export: the file form, orientation and resolution boxes, the surface choice, then Export.
    unsigned long where = 0;
    for (int attempt = 0; attempt < 3 && where == 0; ++attempt) {
        program.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(exporter)});
        program.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(exporter)});
        QThread::msleep(300);
        program.rawKeys(QStringLiteral("Tab"));
        program.rawKeys(QStringLiteral("shift+Tab"));
        for (int i = 0; i < 4; ++i)
            program.rawKeys(QStringLiteral("Tab"));
        program.rawKeys(QStringLiteral("space"));
        where = program.waitForWindow(QStringLiteral("^Export DICOM where \\?$"), kRetryLimitMs, pid);
    }
    ASSERT_NE(where, 0u) << "Export did not ask for a folder";
    ASSERT_TRUE(program.type(where, target));
    ASSERT_TRUE(program.keys(where, QStringLiteral("Return")));
    for (int i = 0; i < 2 && !program.waitForWindowGone(QStringLiteral("^Export DICOM where \\?$"), kRetryLimitMs, pid); ++i)
        program.keys(where, QStringLiteral("Return"));

    // The exporter hides when the run is done; every file is DICOM that DCMTK reads.
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("^3D Scene Exporter$"), 120000, pid)) << "the export did not end";
    QString name;
    const QStringList files = exportedDicomFiles(target, &name);
    ASSERT_FALSE(files.isEmpty()) << "no dcm-<stamp> folder with files in " << target.toStdString();
    EXPECT_EQ(files.first(), name + QStringLiteral("-000.dcm"));
    const QString dir = target + QLatin1Char('/') + name + QLatin1Char('/');
    QProcess dump;
    dump.start(QStringLiteral("dcmdump"), {dir + files.first()});
    ASSERT_TRUE(dump.waitForFinished(kStepLimitMs));
    EXPECT_EQ(dump.exitCode(), 0);
    const QByteArray dumped = dump.readAllStandardOutput();
    EXPECT_TRUE(dumped.contains("(0002,0013) SH [HXS3D_")) << dumped.toStdString();
    // The middle slice cuts the box: its outline is at 255.
    const QString pgm = program.home() + QStringLiteral("/middle.pgm");
    QProcess convert;
    convert.start(QStringLiteral("dcm2pnm"), {QStringLiteral("--write-raw-pnm"), QStringLiteral("--no-windowing"),
                                              dir + files.at(files.size() / 2), pgm});
    ASSERT_TRUE(convert.waitForFinished(kStepLimitMs));
    ASSERT_EQ(convert.exitCode(), 0);
    const QByteArray picture = hxtest::readFile(pgm);
    EXPECT_GE(picture.count(char(255)), 100) << "no outline in the middle slice";

    // The round trip: View > Volume Data Viewer..., the open button, the folder and all its files.
    openExportInTheViewer(program, opened.main, pid, dir, files);
    process->kill();
    ProgramProcess::waitForExit(process, kStepLimitMs);
}

/// Clicks the organ-file list of the atlas dialog \a nDialog (a known place to start the keyboard
/// focus from: list, skin box, Generate, name, Add, Save, Close, disabled buttons skipped).
static void focusOrganList(ProgramProcess& program, unsigned long nDialog)
{
    program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(nDialog),
                     QStringLiteral("40"), QStringLiteral("120"), QStringLiteral("click"), QStringLiteral("1")});
    QThread::msleep(300);
}

/// Answers the next message box of the program with Return; false when none came.
static bool answerBox(ProgramProcess& program, qint64 pid, int nShown, int nTimeoutMs)
{
    if (!program.waitForMoreWindows(pid, nShown, nTimeoutMs))
        return false;
    QThread::msleep(300);
    program.rawKeys(QStringLiteral("Return"));
    return true;
}

TEST(EndToEndTest, Program_OrganAtlasImportOfASavedStructuredLightSequence_AtlasInTheOrgansFolder)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    apptest::advancedUser(program, QStringLiteral("ABC"), "ImageExportFormat:\tpng\r\n");
    hxacqgen::AcquisitionSpec spec;
    spec.bStructuredLight = true;
    const QString folder =
        hxacqgen::writeSequence(program.home() + QStringLiteral("/acquisitions"), QStringLiteral("ABC_ATL"), {spec});
    ASSERT_FALSE(folder.isEmpty());
    // A skin (an ellipsoid, as the fit needs a body) and a liver as ASCII STL.
    const auto stl = [](double a, double b, double c) {
        const double pi = 3.14159265358979323846;
        QByteArray text = "solid organ\n";
        const int rings = 16, segments = 24;
        const auto point = [&](int r, int s) {
            const double th = pi * r / rings, ph = 2.0 * pi * s / segments;
            // The side of negative y squeezed: a mirror-symmetric mesh puts vertices exactly on
            // the fit's voxel slice planes.
            const double y = b * std::sin(th) * std::sin(ph);
            return std::array<double, 3>{a * std::sin(th) * std::cos(ph), y < 0.0 ? 0.87 * y : y, c * std::cos(th)};
        };
        const auto facet = [&text](const std::array<double, 3>& p, const std::array<double, 3>& q, const std::array<double, 3>& r) {
            text += "facet normal 0 0 0\nouter loop\n";
            for (const auto& v : {p, q, r})
                text += QStringLiteral("vertex %1 %2 %3\n").arg(v[0], 0, 'f', 4).arg(v[1], 0, 'f', 4).arg(v[2], 0, 'f', 4).toLatin1();
            text += "endloop\nendfacet\n";
        };
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                if (r > 0)
                    facet(point(r, s), point(r + 1, s), point(r, s + 1));
                if (r + 1 < rings)
                    facet(point(r, s + 1), point(r + 1, s), point(r + 1, s + 1));
            }
        return text + "endsolid organ\n";
    };
    const QString meshes = program.home() + QStringLiteral("/meshes");
    ASSERT_TRUE(QDir().mkpath(meshes));
    hxtest::writeFile(meshes + QStringLiteral("/skin.stl"), stl(50, 30, 20));
    hxtest::writeFile(meshes + QStringLiteral("/liver.stl"), stl(8, 6, 5));

    const apptest::OpenedRecord opened = apptest::startAndOpen(
        program, folder + QStringLiteral("/SequenceInfo.txt"),
        QStringLiteral("^ABC_ATL.*$"), kStepLimitMs);
    ASSERT_NE(opened.window, 0u);
    QProcess* process = opened.process;
    const qint64 pid = opened.pid;

    // File > Import > Organ Atlas..., the last item of the sub-menu.
    const unsigned long dialog =
        apptest::chooseSubMenuItem(program, opened.main, pid, QStringLiteral("alt+f"), QStringLiteral("i"),
                                   {QStringLiteral("Up")}, QStringLiteral("^Import Organ Atlas$"));
    ASSERT_NE(dialog, 0u) << "File > Import > Organ Atlas... did not open the dialog";

    // Add Organ Files: both files typed into the file dialog.
    unsigned long chooser = 0;
    for (int attempt = 0; attempt < 3 && chooser == 0; ++attempt) {
        focusOrganList(program, dialog);
        for (int i = 0; i < 3; ++i)
            program.rawKeys(QStringLiteral("Tab"));
        program.rawKeys(QStringLiteral("space"));
        chooser = program.waitForWindow(QStringLiteral("^Select Organ Files$"), kRetryLimitMs, pid);
    }
    ASSERT_NE(chooser, 0u) << "Add Organ Files did not ask for files";
    // The folder first (Return opens it), then both names in quotes.
    ASSERT_TRUE(program.type(chooser, meshes + QLatin1Char('/')));
    ASSERT_TRUE(program.keys(chooser, QStringLiteral("Return")));
    QThread::msleep(500);
    ASSERT_TRUE(program.type(chooser, QStringLiteral("\"liver.stl\" \"skin.stl\"")));
    ASSERT_TRUE(program.keys(chooser, QStringLiteral("Return")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("^Select Organ Files$"), kStepLimitMs, pid));

    // Generate Mesh Co-efficients, then the success box.
    const int shown = program.visibleWindows(pid).size();
    focusOrganList(program, dialog);
    program.rawKeys(QStringLiteral("Tab"));
    program.rawKeys(QStringLiteral("Tab"));
    program.rawKeys(QStringLiteral("space"));
    ASSERT_TRUE(answerBox(program, pid, shown, 180000)) << "the generation gave no answer";
    const QString implicit = meshes + QStringLiteral("/implicit_mesh.xml");
    EXPECT_TRUE(QFileInfo::exists(implicit)) << "no implicit mesh beside the skin";
    QThread::msleep(500);

    // The name, then Save Organ Atlas and its information box.
    focusOrganList(program, dialog);
    program.rawKeys(QStringLiteral("Tab"));
    program.rawKeys(QStringLiteral("Tab"));
    ASSERT_TRUE(program.type(dialog, QStringLiteral("Mouse Atlas")));
    const int before = program.visibleWindows(pid).size();
    program.rawKeys(QStringLiteral("Tab"));
    program.rawKeys(QStringLiteral("space"));
    answerBox(program, pid, before, kStepLimitMs);
    const QString atlas = folder + QStringLiteral("/organs/mouse atlas.atlas");
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(atlas) && clock.elapsed() < kStepLimitMs)
        QThread::msleep(100);
    ASSERT_TRUE(QFileInfo::exists(atlas)) << "no atlas in the organs folder";
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("^Import Organ Atlas$"), kStepLimitMs, pid))
        << "a saved atlas closes the dialog";
    CHXSDatabaseFileReader reader;
    ASSERT_TRUE(reader.openFile(atlas));
    QStringList names;
    reader.getFileNameList(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("liver.stl"), QStringLiteral("skin.stl"), QStringLiteral("implicit_mesh.xml")}));
    QString xml;
    ASSERT_TRUE(reader.readFileBuffer(QStringLiteral("implicit_mesh.xml"), xml));
    EXPECT_EQ(xml.count(QStringLiteral("<coefficient ")), 84);
    process->kill();
    ProgramProcess::waitForExit(process, kStepLimitMs);
}

namespace {

/// The transfer-function editor in a grab of the palette: the first row holding a run of at least
/// 100 pixels of its light grey background, from the run's start, down to the last such row (the
/// automatic fit's step and the histogram cut the rows into shorter runs).
QRect transferEditorArea(const QImage& image)
{
    const QRgb grey = QColor(Qt::lightGray).rgb();
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = (image.pixel(x, y) & 0xffffff) == (grey & 0xffffff) ? run + 1 : 0;
            if (run == 100) {
                if (top < 0) {
                    top = y;
                    left = x - 99;
                    int end = x;
                    while (end + 1 < image.width() && (image.pixel(end + 1, y) & 0xffffff) == (grey & 0xffffff))
                        ++end;
                    right = end;
                }
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

/// Chooses File > "Browse 3D Volumetric data..." (placed before "Save", after "Open..." and
/// "Browse...") with the arrow keys; true once the folder chooser of the volume browser came up.
bool chooseBrowseVolumes(ProgramProcess& program, unsigned long main, qint64 pid, unsigned long* pnChooser)
{
    for (int downs = 2; downs <= 4; ++downs) {
        apptest::openMenu(program, main, pid, QStringLiteral("alt+f"));
        for (int i = 0; i < downs; ++i)
            program.rawKeys(QStringLiteral("Down"));
        program.rawKeys(QStringLiteral("Return"));
        if ((*pnChooser = program.waitForWindow(QStringLiteral(" Multi-Modality Folder:$"), kRetryLimitMs, pid)) != 0)
            return true;
        program.rawKeys(QStringLiteral("Escape"));
        program.rawKeys(QStringLiteral("Escape"));
    }
    return false;
}

} // namespace

TEST(EndToEndTest, Program_BrowseVolumeDataAndLoadACTSeries_TheVolumeShowsInThe3DView)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    const QString folder = writeSceneForAdvancedUser(program);
    ASSERT_FALSE(folder.isEmpty());
    // 60 axial pictures of 60 × 40: sides of multiples of 20, which load at full resolution.
    hxacqgen::CTSeriesSpec ct;
    ct.nSize = 60;
    ct.nSlices = 40;
    const QString series = program.home() + QStringLiteral("/ct/series");
    ASSERT_EQ(hxacqgen::writeCTSeries(series, ct), 60);

    const OpenedScene scene = openScene(program, folder);
    ASSERT_NE(scene.opened.window, 0u);
    ASSERT_FALSE(scene.empty.isNull());
    const apptest::OpenedRecord& opened = scene.opened;
    const qint64 pid = opened.pid;
    const QImage& empty = scene.empty;

    // File > Browse 3D Volumetric data... asks for a folder; the browser scans it.
    unsigned long chooser = 0;
    ASSERT_TRUE(chooseBrowseVolumes(program, opened.main, pid, &chooser))
        << "File > Browse 3D Volumetric data... did not ask for a folder";
    ASSERT_TRUE(program.type(chooser, series));
    ASSERT_TRUE(program.keys(chooser, QStringLiteral("Return")));
    for (int i = 0; i < 2 && !program.waitForWindowGone(QStringLiteral(" Multi-Modality Folder:$"), kRetryLimitMs, pid); ++i)
        program.keys(chooser, QStringLiteral("Return"));
    const unsigned long browser = program.waitForWindow(QStringLiteral("^Browse 3D Volumetric Data"), kStepLimitMs, pid);
    ASSERT_NE(browser, 0u) << "the volume browser did not come up";
    // The browser comes up over the top of the sequence window and stays open, its preview
    // playing; the user moves it below the window, so that the sequence window shows whole.
    ASSERT_TRUE(program.xdotool({QStringLiteral("windowmove"), QString::number(browser), QStringLiteral("0"),
                                 QStringLiteral("700")}));

    // Return (the browser's Load) loads the series into the sequence's 3D view once the scan has
    // taken it over; before that the Load button is off and Return does nothing. Return goes again
    // only while nothing of a load shows (its progress, its question or its entry): one given while
    // a slow load works would load the series a second time after it, and that load would ask
    // whether the result of the first is to be saved.
    const QString loadedEntry = QStringLiteral("Volume data loaded: 60 x 60 x 40 voxels");
    const auto loadBegun = [&] {
        return !program.visibleWindows(pid, QStringLiteral("^(Scanning through|Loading DICOM|Choose 3D Rendering Mode)"))
                    .isEmpty()
               || QString::fromUtf8(hxtest::readFile(program.activityLog())).contains(loadedEntry);
    };
    bool begun = false;
    for (int i = 0; i < 3 && !begun; ++i) {
        program.keys(browser, QStringLiteral("Return"));
        begun = apptest::waitUntil(loadBegun, kRetryLimitMs);
    }
    ASSERT_TRUE(begun) << "Return in the browser began no load; the program's windows: "
                       << program.describeWindows(pid).toStdString();
    // Each load times the GPU and, on a slow display, asks whether to keep the quality mode; every
    // load here keeps it, so that every picture below is drawn in the one mode, whatever the
    // timing tests measure.
    ASSERT_TRUE(apptest::waitForLoadEntry(program, pid, loadedEntry, 2 * kStepLimitMs, 0, 0,
                                          apptest::RenderModeAnswer::Quality))
        << "the CT series was not loaded";

    // The volume is drawn: the 3D view's picture differs from the empty one where the volume's box
    // lies.
    EXPECT_TRUE(apptest::waitUntil([&] { return changedPixels(empty, program.grab(opened.window), empty.rect()) >= 500; },
                                   kStepLimitMs))
        << "the volume does not show in the 3D view";
    waitUntilSettled(program, opened.window);

    // The palette "3D Multi-Modality Tools" in the tool palette, its Results tab, Save: the index
    // lists the result and the result file names the series' 50 files.
    QElapsedTimer clock;
    const unsigned long palette = program.waitForWindow(QStringLiteral("^Tool Palette$"), kStepLimitMs, pid);
    ASSERT_NE(palette, 0u);
    const auto click = [&](int x, int y) {
        return program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(palette),
                                QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    };
    // Its caption is the tool palette's first; the click goes once the tool palette can take it.
    ASSERT_TRUE(apptest::openPaletteByCaption(program, palette, 100, 57,
                                              [&] { return program.grab(palette).height() >= 250; }))
        << "the multimodality palette did not open; the tool palette is " << program.grab(palette).height()
        << " pixels high";
    waitUntilSettled(program, palette);

    // The Volume tab's transfer-function editor (its light grey area): a point added to the curve
    // changes the volume in the 3D view.
    QRect editor;
    clock.restart();
    while ((editor = transferEditorArea(program.grab(palette))).isEmpty() && clock.elapsed() < kStepLimitMs)
        QThread::msleep(300);
    ASSERT_FALSE(editor.isEmpty()) << "no transfer-function editor in the palette";
    const QImage unedited = program.grab(opened.window);
    // A click high above the ramp's middle adds an opaque point there: the mid-range voxels show.
    ASSERT_TRUE(click(editor.left() + 120, editor.top() + 15));
    QImage edited;
    clock.restart();
    do {
        QThread::msleep(300);
        edited = program.grab(opened.window);
    } while (changedPixels(unedited, edited, edited.rect()) < 200 && clock.elapsed() < kStepLimitMs);
    EXPECT_GE(changedPixels(unedited, edited, edited.rect()), 200) << "editing the transfer function left the 3D view";
    // The Results tab, after "Volume", "Process" and "Slice".
    ASSERT_TRUE(apptest::clickUntilChanged(program, palette, 215, 93)) << "the Results tab did not come up";
    // Save, the last button of the "Save Results" group at the tab's foot, above the collapsed
    // "3D Optical Tools" header: a fixed distance from the palette's lower edge.
    ASSERT_TRUE(click(246, program.grab(palette).height() - 72));
    const QString index = folder + QStringLiteral("/XML/MULTIMODALITY.txt");
    QString indexText;
    clock.restart();
    while (!(indexText = QString::fromUtf8(hxtest::readFile(index))).contains(QLatin1String("MultiModalityResults/"))
           && clock.elapsed() < kStepLimitMs)
        QThread::msleep(200);
    ASSERT_TRUE(indexText.contains(QLatin1String("MultiModalityResults/"))) << "Save wrote no index entry";
    EXPECT_TRUE(indexText.contains(QLatin1String("MULTIMODALITY_1"))) << indexText.toStdString();
    const QStringList results =
        QDir(folder + QStringLiteral("/XML/MultiModalityResults")).entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_EQ(results.size(), 1);
    const QString resultText =
        QString::fromUtf8(hxtest::readFile(folder + QStringLiteral("/XML/MultiModalityResults/") + results.first()));
    EXPECT_TRUE(resultText.contains(QLatin1String("Counts=\"60\""))) << resultText.left(600).toStdString();
    EXPECT_TRUE(resultText.contains(QLatin1String("HX.MultiModality.TransferPoints.count")));

    // Load brings the saved result back: MIP switched on after the save is off again, and the 3D
    // view shows the saved picture.
    waitUntilSettled(program, opened.window);
    const QImage saved = program.grab(opened.window);
    ASSERT_TRUE(apptest::clickUntilChanged(program, palette, 47, 93)) << "the Volume tab did not come up";
    ASSERT_TRUE(click(41, 544)); // "Maximum Intensity Projection (MIP)", under the transfer-function editor
    apptest::waitUntil([&] { return changedPixels(saved, program.grab(opened.window), saved.rect()) >= 200; },
                       kStepLimitMs);
    waitUntilSettled(program, opened.window);
    const QImage mip = program.grab(opened.window);
    ASSERT_GE(changedPixels(saved, mip, mip.rect()), 200) << "MIP did not change the 3D view";
    // The change proposes a new name, the list's second row; the saved one, its first row, is
    // picked with a click once the list shows.
    ASSERT_TRUE(apptest::clickUntilChanged(program, palette, 215, 93)) << "the Results tab did not come up";
    const QStringList before = program.visibleWindows(pid);
    // The arrow of the results list: the right end of the "Name:" row of the "Save Results" group.
    const int nFoot = program.grab(palette).height();
    ASSERT_TRUE(click(282, nFoot - 98));
    ASSERT_TRUE(program.waitForMoreWindows(pid, before.size(), kStepLimitMs)) << "the list of saved results did not open";
    QStringList popups = program.visibleWindows(pid);
    for (const QString& strWindow : before)
        popups.removeAll(strWindow);
    ASSERT_EQ(popups.size(), 1) << program.describeWindows(pid).toStdString();
    // The pointer over the first row once the X server has the list under it; the click closes the
    // list.
    const unsigned long nList = popups.first().toULong();
    ASSERT_TRUE(program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                                 popups.first(), QStringLiteral("20"), QStringLiteral("6")}));
    ASSERT_EQ(program.windowUnderPointer(), nList) << "the pointer is not over the list";
    ASSERT_TRUE(program.xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(apptest::waitUntil([&] { return !program.visibleWindows(pid).contains(popups.first()); }, kStepLimitMs))
        << "the list of saved results did not close";
    // Load, between Delete and Save, first asks whether the change is to be saved: Yes, the
    // default, saves it under the next name.
    ASSERT_TRUE(click(152, nFoot - 72));
    const QString strAppBox = QString::fromUtf8("^Helvix\u2122 4\\.8\\.4$");
    unsigned long nSaveQuestion = 0;
    EXPECT_TRUE(apptest::waitUntil(
        [&] {
            for (const QString& strBox : program.visibleWindows(pid, strAppBox))
                if (strBox.toULong() != opened.main)
                    nSaveQuestion = strBox.toULong();
            return nSaveQuestion != 0;
        },
        kStepLimitMs))
        << "Load did not offer the change for saving";
    ASSERT_NE(nSaveQuestion, 0u);
    program.keys(nSaveQuestion, QStringLiteral("Return"));
    EXPECT_TRUE(apptest::waitUntil([&] { return hxtest::readFile(index).contains("MULTIMODALITY_2"); }, kStepLimitMs))
        << "the change offered on Load was not saved";
    // The result's volume is loaded anew, with its timing test and, on a slow display, its question.
    ASSERT_TRUE(apptest::waitForLoadEntry(program, pid, loadedEntry, 2 * kStepLimitMs, 1, 0,
                                          apptest::RenderModeAnswer::Quality))
        << "Load did not load the result's volume";
    // The 3D view returns to the saved picture, pixel for pixel: every picture here is drawn in
    // the quality mode.
    QImage loadedBack;
    apptest::waitUntil(
        [&] {
            loadedBack = program.grab(opened.window);
            return changedPixels(saved, loadedBack, loadedBack.rect()) == 0;
        },
        kStepLimitMs);
    EXPECT_EQ(changedPixels(saved, loadedBack, loadedBack.rect()), 0)
        << "Load did not restore the saved display; " << changedPixels(mip, loadedBack, loadedBack.rect())
        << " pixels differ from the picture with MIP";
}
