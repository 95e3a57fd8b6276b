// The palette's tools on a loaded volume in a real sequence window: the spacing and orientation
// dialog reaching the node and the saved result, the manual registration tool dragged with the
// mouse in the GL view (move, rotate, scale) and its reset, and the projected x-ray image of a
// CT sequence placed by the instrument's calibration, read back from its TIFF file.

#include "LoadedPaletteFixture.h"

#include "dialogs/CVolumeInfoDialog.h"
#include "palette/CHXVolumeVizPalette.h"
#include "rendering/CGLVolume.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DCroppingTool.h"
#include "hxcore/view3d/C3DTransformTool.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxformats/util/PLCCDUtility.h"
#include "hximage/CILImage.h"
#include "hxtest/MessageCapture.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

using namespace volumefixtures;

namespace {

/// Runs \a answer on the first modal widget that shows up while armed.
struct ModalAnswer {
    bool shown = false;
    QString text;
    std::function<void(QWidget*)> answer;
    QTimer timer;
    void arm()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* pModal = QApplication::activeModalWidget()) {
                timer.stop();
                shown = true;
                if (auto* pBox = qobject_cast<QMessageBox*>(pModal))
                    text = pBox->text();
                answer(pModal);
            }
        });
        timer.start();
    }
};

/// The loaded palette on its first tab.
struct ToolsFixture : LoadedPaletteFixture {
    ToolsFixture() : LoadedPaletteFixture(QStringLiteral("TLS20250101_SEQ")) {}
};

} // namespace

TEST(PaletteTools, VolumeInfoDialog_EditedSpacingAndOrientation_ReachTheNodeAndTheSavedResult)
{
    ToolsFixture f;
    ASSERT_TRUE(f.ready);
    CGLVolume* pNode = f.node();
    const Coord3d loaded = pNode->getThickness();
    ASSERT_TRUE(f.palette->m_pVolumeInfoDialogButton->isEnabled());

    // Cancel changes nothing.
    ModalAnswer cancel;
    cancel.answer = [](QWidget* p) { static_cast<QDialog*>(p)->reject(); };
    cancel.arm();
    QTest::mouseClick(f.palette->m_pVolumeInfoDialogButton, Qt::LeftButton);
    ASSERT_TRUE(cancel.shown);
    EXPECT_DOUBLE_EQ(pNode->getThickness().x, loaded.x);
    EXPECT_DOUBLE_EQ(pNode->getThickness().y, loaded.y);
    EXPECT_DOUBLE_EQ(pNode->getThickness().z, loaded.z);

    // The dialog shows the node's spacing (column x, row z, slice y) with only the spacing and
    // orientation groups; OK applies the edited values.
    struct {
        float col = 0, row = 0, slice = 0;
        bool rawShown = true, memoryShown = true, resolutionShown = true, orientationShown = false;
    } seen;
    ModalAnswer edit;
    edit.answer = [&seen](QWidget* p) {
        auto* d = qobject_cast<CVolumeInfoDialog*>(p);
        ASSERT_NE(d, nullptr);
        seen.col = d->colmPixelSpacing(), seen.row = d->rowPixelSpacing(), seen.slice = d->sliceSpacing();
        seen.rawShown = d->m_pRawVolumeDataBox->isVisible();
        seen.memoryShown = d->m_pMemoryStatusGroup->isVisible();
        seen.resolutionShown = d->m_pSliceResolutionGroupBox->isVisible();
        seen.orientationShown = d->m_pSubjectOrientationGroup->isVisible();
        d->setColmPixelSpacing(0.5f);
        d->setRowPixelSpacing(1.5f);
        d->setSliceSpacing(0.25f);
        d->m_pInvertXAxis->setChecked(true);
        d->m_pInvertZAxis->setChecked(true);
        d->m_pButtonBox->button(QDialogButtonBox::Ok)->click();
    };
    edit.arm();
    QTest::mouseClick(f.palette->m_pVolumeInfoDialogButton, Qt::LeftButton);
    ASSERT_TRUE(edit.shown);
    EXPECT_FLOAT_EQ(seen.col, float(loaded.x));
    EXPECT_FLOAT_EQ(seen.row, float(loaded.z));
    EXPECT_FLOAT_EQ(seen.slice, float(loaded.y));
    EXPECT_FALSE(seen.rawShown);
    EXPECT_FALSE(seen.memoryShown);
    EXPECT_FALSE(seen.resolutionShown);
    EXPECT_TRUE(seen.orientationShown);

    const Coord3d edited = pNode->getThickness();
    EXPECT_DOUBLE_EQ(edited.x, 0.5);
    EXPECT_DOUBLE_EQ(edited.y, 0.25);
    EXPECT_DOUBLE_EQ(edited.z, 1.5);
    int nX = 0, nY = 0, nZ = 0;
    pNode->getAxisOrientation(nX, nY, nZ);
    EXPECT_EQ(nX, -1);
    EXPECT_EQ(nY, 1);
    EXPECT_EQ(nZ, -1);
    Coord3d lo, hi;
    pNode->getBBox(lo, hi);
    EXPECT_DOUBLE_EQ(hi.x, pNode->getWidth() * 0.5 / 2);
    EXPECT_DOUBLE_EQ(hi.y, pNode->getHeight() * 0.25 / 2);
    EXPECT_DOUBLE_EQ(hi.z, pNode->getDepth() * 1.5 / 2);
    EXPECT_TRUE(f.palette->controls()->m_bResultsModified);

    // Saved, then read back after the node was put back to its loaded state.
    const QString strResult = f.seqFolder.filePath("tools-result.xml");
    ASSERT_TRUE(f.palette->saveTransferFunctionsDataToXML(strResult));
    pNode->setAxisOrientation(false, false, false);
    pNode->setThickness(loaded);
    ASSERT_TRUE(f.palette->loadTransferPointsDataFromXML(strResult));
    pNode = f.node();
    pNode->getAxisOrientation(nX, nY, nZ);
    EXPECT_EQ(nX, -1);
    EXPECT_EQ(nY, 1);
    EXPECT_EQ(nZ, -1);
    Coord3d lo2, hi2;
    pNode->getBBox(lo2, hi2);
    EXPECT_NEAR(hi2.x, hi.x, 1e-5);
    EXPECT_NEAR(hi2.y, hi.y, 1e-5);
    EXPECT_NEAR(hi2.z, hi.z, 1e-5);
    EXPECT_NEAR(lo2.z, lo.z, 1e-5);
}

namespace {

/// Window position (widget pixels, y down) of the point \a p in the scene's picking transform.
QPoint screenOf(C3DScene* pScene, const Vec3f& p)
{
    // A hover sets up the scene's picking transform and leaves its context current.
    QMouseEvent hover(QEvent::MouseMove, QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pScene, &hover);
    pScene->makeCurrent();
    GLdouble mv[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    double wx = 0, wy = 0, wz = 0;
    gluProject(p.x, p.y, p.z, mv, pr, vp, &wx, &wy, &wz);
    return QPoint(int(std::lround(wx)), pScene->height() - int(std::lround(wy)));
}

/// The pick name under the widget point \a pos.
long pickAt(C3DScene* pScene, C3DTransformTool* pTool, const QPoint& pos)
{
    QMouseEvent hover(QEvent::MouseMove, QPointF(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pScene, &hover);
    return pTool->doSelection(pos.x(), pScene->height() - pos.y());
}

/// The first of \a candidates whose pick name satisfies \a wanted; (−1, −1) when none does.
QPoint findHandle(C3DScene* pScene, C3DTransformTool* pTool, const QList<Vec3f>& candidates,
                  const std::function<bool(long)>& wanted)
{
    for (const Vec3f& v : candidates) {
        const QPoint pos = screenOf(pScene, v);
        if (pScene->rect().contains(pos) && wanted(pickAt(pScene, pTool, pos)))
            return pos;
    }
    return QPoint(-1, -1);
}

void drag(QWidget* pWidget, const QPoint& from, const QPoint& to)
{
    QTest::mousePress(pWidget, Qt::LeftButton, Qt::NoModifier, from);
    for (int k = 1; k <= 5; ++k) {
        const QPoint p = from + (to - from) * k / 5;
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(pWidget->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(pWidget, &move);
    }
    QTest::mouseRelease(pWidget, Qt::LeftButton, Qt::NoModifier, to);
    QApplication::processEvents();
}

Vec3f column(const matrix& m, int c)
{
    return Vec3f(m(0, c), m(1, c), m(2, c));
}

void switchMode(C3DScene* pScene, C3DTransformTool* pTool, int nMode)
{
    for (int i = 0; i < 3 && pTool->getMode() != nMode; ++i)
        QTest::keyClick(pScene, Qt::Key_Tab);
}

} // namespace

// Either tool switched on while the window measures voxels: measuring ends in the scene and in
// the window's record of its 3D controls, and the button stays on with its tool the current one.
TEST(PaletteTools, TransformAndCropTool_SwitchedOnWhileMeasuring_MeasuringEndsAndTheToolStays)
{
    ToolsFixture f;
    ASSERT_TRUE(f.ready);
    f.window->resize(700, 600);
    f.window->show3DView();
    f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window, 5000));
    C3DScene* pScene = f.window->get3DScene();
    ASSERT_NE(pScene, nullptr);
    S3DControls* pControls = f.window->getToolInfo()->get3DControls();
    const struct {
        const char* name;
        QAbstractButton* button;
        std::function<bool()> recordOn;
        std::function<C3DToolBase*()> tool;
    } cases[] = {
        {"transform", f.palette->m_pTransformToolBtn, [&] { return f.palette->controls()->m_bTransformTool; },
         [&]() -> C3DToolBase* { return pScene->getTransformTool(); }},
        {"crop", f.palette->m_pCroptoolButton, [&] { return f.palette->controls()->m_bCropTool; },
         [&]() -> C3DToolBase* { return pScene->getCroppingTool(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.palette->m_pTransformToolBtn->setChecked(false);
        f.palette->m_pCroptoolButton->setChecked(false);
        pScene->doMeasureVoxels(true);
        pControls->m_bMeasureEnabled = true;
        ASSERT_TRUE(pScene->isMeasuringVoxels());
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_FALSE(pScene->isMeasuringVoxels());
        EXPECT_FALSE(pControls->m_bMeasureEnabled);
        EXPECT_TRUE(c.button->isChecked());
        EXPECT_TRUE(c.recordOn());
        ASSERT_NE(c.tool(), nullptr);
        EXPECT_EQ(pScene->getCurrentTool(), c.tool());
    }
}

TEST(PaletteTools, TransformTool_MouseDragsInThe3DView_MoveRotateAndScaleTheVolume)
{
    ToolsFixture f;
    ASSERT_TRUE(f.ready);
    f.window->resize(700, 600);
    f.window->show3DView();
    f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window, 5000));
    C3DScene* pScene = f.window->get3DScene();
    ASSERT_NE(pScene, nullptr);
    QApplication::processEvents();
    CGLVolume* pNode = f.node();
    pNode->setTransformation(matrix());

    // The crop tool gives way to the transform tool.
    f.palette->m_pCroptoolButton->setChecked(true);
    ASSERT_TRUE(f.palette->m_pTransformToolBtn->isEnabled());
    QTest::mouseClick(f.palette->m_pTransformToolBtn, Qt::LeftButton);
    ASSERT_TRUE(f.palette->m_pTransformToolBtn->isChecked());
    EXPECT_TRUE(f.palette->controls()->m_bTransformTool);
    EXPECT_FALSE(f.palette->controls()->m_bCropTool);
    EXPECT_FALSE(f.palette->m_pCroptoolButton->isChecked());
    C3DTransformTool* pTool = pScene->getTransformTool();
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(pScene->getCurrentTool(), pTool);
    EXPECT_EQ(f.sequence->get3DSGManager()->getTransformedObjectName(), "GLVolume");
    EXPECT_TRUE(f.palette->m_pTransformResetBtn->isEnabled());
    pTool->updateTool();

    // Move: a face of the box dragged sideways moves the volume without turning it.
    const Vec3f* corners = pTool->getCorners();
    const Vec3f centre = pTool->getCenter();
    QList<Vec3f> faces;
    for (int a = 0; a < 3; ++a)
        for (double s : {-1.0, 1.0}) {
            Vec3f p = centre;
            p[a] = s < 0 ? corners[0][a] : corners[6][a];
            faces << Vec3f::LERP(centre, p, 0.98f);
        }
    faces << centre;
    const QPoint face = findHandle(pScene, pTool, faces, [](long n) {
        return n >= C3DTransformTool::FACE_PZ && n <= C3DTransformTool::FACE_PY;
    });
    ASSERT_NE(face, QPoint(-1, -1));
    drag(pScene, face, face + QPoint(40, 0));
    const matrix moved = pNode->getTransformation();
    const double dShift = std::hypot(moved(0, 3), moved(1, 3), moved(2, 3));
    EXPECT_GT(dShift, 1.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(moved(r, c), r == c ? 1.0 : 0.0, 1e-9) << r << c;
    EXPECT_TRUE(f.palette->controls()->m_bResultsModified);

    // Rotate: a circle dragged along itself turns the volume, keeping its size.
    switchMode(pScene, pTool, C3DTransformTool::ROTATE);
    ASSERT_EQ(pTool->getMode(), int(C3DTransformTool::ROTATE));
    pTool->updateTool();
    const Vec3f c2 = pTool->getCenter();
    const double r = pTool->getRadius();
    QList<Vec3f> circlePoints;
    for (int a = 0; a < 3; ++a)
        for (int deg = 20; deg < 360; deg += 40) {
            const double t = deg * 3.14159265358979 / 180.0;
            Vec3f p = c2;
            p[(a + 1) % 3] += r * std::cos(t);
            p[(a + 2) % 3] += r * std::sin(t);
            circlePoints << p;
        }
    const QPoint circle = findHandle(pScene, pTool, circlePoints, [](long n) {
        return n >= C3DTransformTool::CIRCLE_X && n <= C3DTransformTool::CIRCLE_Z;
    });
    ASSERT_NE(circle, QPoint(-1, -1));
    const QPoint away = circle - screenOf(pScene, c2);
    drag(pScene, circle, circle + QPoint(-away.y(), away.x()) / 3);
    const matrix turned = pNode->getTransformation();
    double dOffDiagonal = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(column(turned, i).length(), 1.0, 1e-6) << i;
        for (int j = 0; j < 3; ++j)
            if (i != j)
                dOffDiagonal = std::max(dOffDiagonal, std::fabs(turned(i, j)));
    }
    EXPECT_GT(dOffDiagonal, 0.05);

    // Scale: a corner handle dragged away from the centre scales the volume evenly.
    switchMode(pScene, pTool, C3DTransformTool::SCALE);
    ASSERT_EQ(pTool->getMode(), int(C3DTransformTool::SCALE));
    pTool->updateTool();
    QList<Vec3f> cornerPoints;
    for (int i = 0; i < 8; ++i)
        cornerPoints << pTool->getCorners()[i];
    const QPoint corner = findHandle(pScene, pTool, cornerPoints, [](long n) {
        return n >= C3DTransformTool::CORNER_0 && n <= C3DTransformTool::CORNER_7;
    });
    ASSERT_NE(corner, QPoint(-1, -1));
    const QPoint outward = corner - screenOf(pScene, pTool->getCenter());
    drag(pScene, corner, corner + outward / 2);
    const matrix scaled = pNode->getTransformation();
    const double s0 = column(scaled, 0).length(), s1 = column(scaled, 1).length(), s2 = column(scaled, 2).length();
    EXPECT_GT(s0, 1.05);
    EXPECT_NEAR(s1, s0, 1e-6);
    EXPECT_NEAR(s2, s0, 1e-6);

    // Another object taking the transform tool unchecks the button.
    f.palette->onTransformObjectChanged(QStringLiteral("Organs"));
    EXPECT_FALSE(f.palette->m_pTransformToolBtn->isChecked());
    EXPECT_FALSE(f.palette->controls()->m_bTransformTool);

    // Reset: the volume back where it was loaded; the stored registration is kept.
    const SFiducialResults before = f.palette->controls()->m_sFiducialResults;
    QTest::mouseClick(f.palette->m_pTransformResetBtn, Qt::LeftButton);
    EXPECT_TRUE(pNode->getTransformation().isIdentity());
    EXPECT_EQ(f.palette->controls()->m_sFiducialResults.m_bRegistered, before.m_bRegistered);
    EXPECT_TRUE(f.palette->m_pTransformResetBtn->isEnabled());
}

namespace {

QByteArray section(const QString& key, const QString& name, const QList<QPair<QString, QString>>& entries)
{
    QByteArray text = "*** " + key.toLatin1() + ":\t" + name.toLatin1() + "\r\n";
    for (const auto& e : entries)
        text += e.first.toLatin1() + ":\t" + e.second.toLatin1() + "\n";
    return text + "\n";
}

const QString kMode = QStringLiteral(" fine ,1,2,3,4,5,6,0.5,1.25,2,3,4.5,7,8,9,0,0");
const QString kSignature = QStringLiteral("0.5,1.25,2,3,4.5,7,8,9");
// The calibrated placement: 10 mm along x, 20 mm along y, 30 mm up.
const QString kValues = QStringLiteral("1,0,0,10,0,1,0,20,0,0,1,30,0,0,0,1");

/// A CT sequence of the instrument: its CT volume (Manufacturer "Morvane") in "CT Data", three
/// acquisitions at FOV 12.5, 12.5 and 20 cm (the third with an x-ray image of 40 × 30) and the
/// calibrated matrix in the first acquisition's camera information.
struct CTSequenceFixture {
    QTemporaryDir root;
    QString seqPath;
    QStringList volume;
    CHXSSequenceDataset* sequence = nullptr;
    std::vector<std::unique_ptr<CHXSDataset>> datasets;
    std::unique_ptr<PaletteSequence> owned;
    CHXSSequenceWindow* window = nullptr;
    std::unique_ptr<CHXVolumeVizPalette> palette;
    bool ready = false;

    bool writeClick(const QString& click, double fov, bool bCamera, bool bXray)
    {
        const QString folder = seqPath + click + QLatin1Char('/');
        QDir().mkpath(folder);
        QByteArray text = section("ClickNumber", click, {{"ClickInfoType", "SingleClick"}, {"Helvix Version", "4.3.0"}});
        text += section("User Input", QString(), {{"User ID", "ABC"}});
        QList<QPair<QString, QString>> camera = {{"Camera Model", "Test"}};
        if (bCamera)
            camera += {{"CT Mode 1 label", kMode},
                       {"Orvex CT co-registration CT mode Fine", kSignature},
                       {"Orvex CT co-registration matrix Fine", kValues}};
        text += section("Camera System Info", QString(), camera);
        text += section("photographic image", "photograph.TIF",
                        {{"Binning Factor", "1"}, {"Field of View", QString::number(fov)}});
        std::vector<quint16> photo(32 * 32, 500);
        CILImage photoImage;
        if (!photoImage.initWithData(HXS_DT_UINT16, 32, 32, photo.data()) ||
            !photoImage.saveAsTIFF(folder + "photograph.TIF"))
            return false;
        if (bXray) {
            text += section("x-ray image", "xray.TIF", {{"Binning Factor", "2"}, {"Field of View", QString::number(fov)}});
            std::vector<quint16> xray(40 * 30, 7);
            CILImage xrayImage;
            if (!xrayImage.initWithData(HXS_DT_UINT16, 40, 30, xray.data()) || !xrayImage.saveAsTIFF(folder + "xray.TIF"))
                return false;
        }
        QFile file(folder + "ClickInfo.txt");
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return false;
        file.close();
        auto pDataset = std::make_unique<CHXSDataset>();
        if (pDataset->loadDataset(folder + "ClickInfo.txt", nullptr, false, false) != HXS_NO_PROBLEM)
            return false;
        pDataset->setBelongsToSequence(sequence);
        sequence->addDataset(pDataset.get());
        sequence->getSequenceInfo()->addClickNumber(click);
        datasets.push_back(std::move(pDataset));
        return true;
    }

    CTSequenceFixture()
    {
        seqPath = root.path() + QStringLiteral("/CT20250101_SEQ/");
        QDir().mkpath(seqPath + "CT Data");
        // A 16 mm cube of coronal slices, 20 × 20 pixels of 0.8 mm, whose value rises upwards:
        // file k lies at z = 7 − k.
        for (int z = 0; z < 8; ++z) {
            CtSlice s;
            s.rows = s.columns = 20;
            s.spacing = "0.8\\0.8";
            s.orientation = "1\\0\\0\\0\\0\\-1";
            s.manufacturer = "Morvane";
            const QByteArray position = "0\\" + QByteArray::number(2 * z) + "\\0";
            s.position = position.constData();
            s.values.assign(size_t(s.rows * s.columns), 100 * (7 - z));
            volume << seqPath + QStringLiteral("CT Data/ct%1.dcm").arg(z);
            if (!writeCt(volume.last(), s))
                return;
        }
        bool bClicks = false;
        owned = std::make_unique<PaletteSequence>(
            QStringLiteral("CT20250101_SEQ"), seqPath, [&](CHXSSequenceDataset& oSequence) {
                sequence = &oSequence;
                auto* pCT = new CPLSection(QStringLiteral("CT Acquisition Parameters"), QStringLiteral("ct0.dcm"));
                pCT->addKeyValue(QStringLiteral("CT Mode"), QStringLiteral("Fine"));
                oSequence.getSequenceInfo()->addSection(pCT);
                bClicks = writeClick("CT1", 12.5, true, false) && writeClick("CT2", 12.5, false, false)
                          && writeClick("CT3", 20, false, true);
            });
        if (!bClicks)
            return;
        window = owned->window;
        palette = std::make_unique<CHXVolumeVizPalette>(nullptr, "palette", false, Qt::WindowFlags());
        palette->resize(315, 700);
        palette->onSequenceAdded(sequence);
        palette->onSequenceChanged(sequence);
        ready = true;
    }
    ~CTSequenceFixture()
    {
        palette.reset();
        owned.reset();
        datasets.clear();
    }
    CGLVolume* node() const { return CHXVolumeVizPalette::volumeNode(sequence); }
};

/// Centroid of the pixels above \a threshold; (−1, −1) when there are none.
QPointF brightCentroid(const CILImage& image, int threshold, int* pCount = nullptr)
{
    const auto* p = static_cast<const quint16*>(const_cast<CILImage&>(image).get_data());
    double sx = 0, sy = 0;
    int n = 0;
    for (long y = 0; y < image.getHeight(); ++y)
        for (long x = 0; x < image.getWidth(); ++x)
            if (p[y * image.getWidth() + x] > threshold) {
                sx += double(x), sy += double(y);
                ++n;
            }
    if (pCount)
        *pCount = n;
    return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

} // namespace

TEST(PaletteXRay, CalibratedCTVolume_ProjectedIntoEveryDatasetAndReadBack)
{
    CTSequenceFixture f;
    ASSERT_TRUE(f.ready);
    ASSERT_EQ(f.sequence->getClickNumbers(), (QStringList{"CT1", "CT2", "CT3"}));

    // The load places the volume by the calibration and projects it into the datasets that have
    // no x-ray image yet.
    QStringList lstLoadLog;
    bool loaded = false;
    {
        hxtest::MessageCapture log;
        loaded = f.palette->onLoadVolumeData(f.volume, -1, -1);
        lstLoadLog = log.messages();
    }
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(f.sequence->isCTSequence(true));
    ASSERT_TRUE(f.palette->controls()->m_sFiducialResults.m_bRegistered) << lstLoadLog.join('\n').toStdString();
    const matrix placed = f.node()->getTransformation();
    EXPECT_FALSE(placed.isIdentity());
    EXPECT_TRUE(lstLoadLog.contains("Extracting 2D projected image from volume...")) << lstLoadLog.join('\n').toStdString();

    // The picture: half the camera's pixels across, over 12.5 cm centred on the optical axis;
    // the volume's footprint sits where the placement put its centre.
    QString strType;
    const int nSize = int(getCCDPixels(strType, QString(), QString())) / 2;
    ASSERT_GT(nSize, 0);
    const QString strFirst = f.seqPath + "CT1/x-ray.TIF";
    CILImage xray;
    ASSERT_TRUE(xray.LoadFromTIFFFile(strFirst, 0));
    EXPECT_EQ(xray.getWidth(), nSize);
    EXPECT_EQ(xray.getHeight(), nSize);
    EXPECT_EQ(xray.getDataType(), HXS_DT_UINT16);
    int nBright = 0;
    const QPointF c = brightCentroid(xray, 1000, &nBright);
    const double mmPerPixel = 125.0 / nSize;
    EXPECT_NEAR(c.x(), nSize / 2 + placed(0, 3) / mmPerPixel, 3.0);
    EXPECT_NEAR(c.y(), nSize / 2 - placed(1, 3) / mmPerPixel, 3.0);
    // The 16 mm square covers 16 mm worth of pixels each way.
    EXPECT_NEAR(std::sqrt(double(nBright)), 16.0 / mmPerPixel, 8.0);

    CHXSDataset* pFirst = f.sequence->getDataset(QStringLiteral("CT1"));
    CHXSDataset* pSecond = f.sequence->getDataset(QStringLiteral("CT2"));
    CHXSDataset* pThird = f.sequence->getDataset(QStringLiteral("CT3"));
    ASSERT_TRUE(pFirst && pSecond && pThird);
    EXPECT_NE(pFirst->getCoreImage(HXS_IMAGE_XRAY), nullptr);
    EXPECT_TRUE(pFirst->isModified());
    QString strValue;
    ASSERT_EQ(pFirst->getClickInfo()->getValue("x-ray image", "2D XRay Projected Image", &strValue), HXS_NO_PROBLEM);
    EXPECT_EQ(strValue, "Yes");
    EXPECT_FALSE(pFirst->getClickInfo()->getValue("x-ray image", "Reuse Image from ClickNumber", &strValue) == HXS_NO_PROBLEM);
    // The second acquisition at the same FOV reuses the first one's picture.
    ASSERT_EQ(pSecond->getClickInfo()->getValue("x-ray image", "Reuse Image from ClickNumber", &strValue), HXS_NO_PROBLEM);
    EXPECT_EQ(strValue, "CT1");
    EXPECT_TRUE(QFile::exists(f.seqPath + "CT2/x-ray.TIF"));
    // The third had its own x-ray image: an automatic run leaves it alone.
    CILImage* pOwn = pThird->getCoreImage(HXS_IMAGE_XRAY);
    ASSERT_NE(pOwn, nullptr);
    EXPECT_EQ(brightCentroid(*pOwn, 7), QPointF(-1, -1));
    EXPECT_FALSE(QFile::exists(f.seqPath + "CT3/x-ray.TIF"));

    // The button forces a new run: the third image is replaced at its own size, and a box says so.
    ASSERT_TRUE(f.palette->m_pExtract2DImageFromVolume->isEnabled());
    ModalAnswer box;
    box.answer = [](QWidget* p) { static_cast<QDialog*>(p)->accept(); };
    box.arm();
    f.palette->show();
    QTest::mouseClick(f.palette->m_pExtract2DImageFromVolume, Qt::LeftButton);
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.text, "2D XRay Projected Image has been generated for CT20250101_SEQ sequence");
    pOwn = pThird->getCoreImage(HXS_IMAGE_XRAY);
    ASSERT_NE(pOwn, nullptr);
    EXPECT_EQ(pOwn->getWidth(), 40);
    EXPECT_EQ(pOwn->getHeight(), 30);
    int nOwnBright = 0;
    const QPointF own = brightCentroid(*pOwn, 1000, &nOwnBright);
    EXPECT_GT(nOwnBright, 0);
    // At 20 cm over 40 pixels: 5 mm per column, 200/30 mm per row.
    EXPECT_NEAR(own.x(), 20 + placed(0, 3) / 5.0, 1.5);
    EXPECT_NEAR(own.y(), 15 - placed(1, 3) / (200.0 / 30.0), 1.5);
    EXPECT_TRUE(pThird->isModified());

    // Save, as the user does on the sequence window, then open each acquisition again: the new
    // pictures are named in the records with their keys, the replaced one holds the projection.
    ASSERT_EQ(f.window->saveDataset(), HXS_NO_PROBLEM);
    const auto reopened = [&](const QString& click) {
        auto pDataset = std::make_unique<CHXSDataset>();
        EXPECT_EQ(pDataset->loadDataset(f.seqPath + click + "/ClickInfo.txt", nullptr, false, false), HXS_NO_PROBLEM);
        return pDataset;
    };
    for (const QString& click : {QStringLiteral("CT1"), QStringLiteral("CT2")}) {
        SCOPED_TRACE(click.toStdString());
        const auto pAgain = reopened(click);
        CPLSection* pSection = (*pAgain->getClickInfo())[QStringLiteral("x-ray image")];
        ASSERT_NE(pSection, nullptr);
        QString strName;
        pSection->getSectionName(&strName, false);
        EXPECT_EQ(strName, "x-ray.TIF");
        EXPECT_EQ((*pSection)[QStringLiteral("2D XRay Projected Image")], "Yes");
        CILImage* pImage = pAgain->getCoreImage(HXS_IMAGE_XRAY);
        ASSERT_NE(pImage, nullptr);
        EXPECT_EQ(pImage->getWidth(), nSize);
        EXPECT_GT(brightCentroid(*pImage, 1000).x(), 0.0);
    }
    ASSERT_EQ(reopened("CT2")->getClickInfo()->getValue("x-ray image", "Reuse Image from ClickNumber", &strValue),
              HXS_NO_PROBLEM);
    EXPECT_EQ(strValue, "CT1");
    {
        // The replaced picture went into the file the record names.
        CILImage file;
        ASSERT_TRUE(file.LoadFromTIFFFile(f.seqPath + "CT3/xray.TIF", 0));
        EXPECT_EQ(file.getWidth(), 40);
        EXPECT_EQ(brightCentroid(file, 1000), own);
        const auto pAgain = reopened("CT3");
        CILImage* pImage = pAgain->getCoreImage(HXS_IMAGE_XRAY);
        ASSERT_NE(pImage, nullptr);
        EXPECT_EQ(pImage->getWidth(), 40);
    }

    // Without a placement the forced run logs the failure and shows no box.
    f.palette->controls()->m_sFiducialResults.m_bRegistered = false;
    ModalAnswer none;
    none.answer = [](QWidget* p) { static_cast<QDialog*>(p)->accept(); };
    none.arm();
    QStringList lstRunLog;
    {
        hxtest::MessageCapture log;
        QTest::mouseClick(f.palette->m_pExtract2DImageFromVolume, Qt::LeftButton);
        QTest::qWait(50);
        lstRunLog = log.messages();
    }
    EXPECT_FALSE(none.shown);
    EXPECT_TRUE(lstRunLog.contains(
        "Unable to determine co-registration information. Failed to extract 2D projected image from volume."))
        << lstRunLog.join('\n').toStdString();
}
