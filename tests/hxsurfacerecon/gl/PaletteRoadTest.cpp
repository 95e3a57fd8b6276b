// The surface palette on a generated structured-light sequence opened with its window: Generate
// Surface through the wizard (answered on its pages), the surface in the sequence's scene, Save
// into "SURFACE.txt" and "SFMESHResults", Load back, and the rules of overwriting, deleting and
// the save question.

#include "RoiTestSupport.h"
#include "SequenceFixture.h"
#include "gl/GlTestSupport.h"
#include "hxtest/TestMain.h"

#include "HXStructuredLightGenerator.h"
#include "palette/CHXSMeshTPalette.h"
#include "structuredlight/SLWizard.h"

#include "hxanalysis/results/HexText.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLSettingsFileWrapper.h"

#include "hxtest/EnforcedFileModes.h"
#include "hxtest/HostileResultEntries.h"
#include "hxtest/PostedLogEntries.h"
#include "hxtest/RefusedMenuNames.h"
#include "hxtest/ResultFileBytes.h"
#include "hxtest/ShownBoxes.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/process/EventServing.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

using hxacqgen::StructuredLightSpec;

/// Finishes the wizard when it comes up: Next on the crop page, Finish on the threshold page; or
/// cancels it. Message boxes are answered with \a eAnswer.
class WizardAnswer {
public:
    // The timer fires with an interval of zero, so it also runs inside the nested event loop of a
    // modal wizard or box, where the test's own code is blocked. An instance must therefore exist
    // before the call that opens the dialog. Leaving the scope destroys the timer and ends the
    // answering.
    explicit WizardAnswer(bool bFinish, QMessageBox::StandardButton eAnswer = QMessageBox::No)
    {
        // Each tick handles only the modal widget active at that moment. A wizard that is to be
        // finished therefore takes two ticks, one per page, and a box that comes up in between is
        // answered on a tick of its own.
        QObject::connect(&m_oTimer, &QTimer::timeout, [this, bFinish, eAnswer] {
            QWidget* pWidget = QApplication::activeModalWidget();
            if (auto* pWizard = qobject_cast<CSLWizard*>(pWidget)) {
                // This counts the ticks that found a wizard, not the wizards opened. Crop page
                // plus threshold page gives 2 for one finished wizard, while a cancelled one gives
                // 1. Tests hence expect at least 2 after a full run and exactly 1 after a cancel.
                ++m_nWizards;
                if (!bFinish) {
                    pWizard->button(QWizard::CancelButton)->click();
                } else if (pWizard->currentId() == 0) {
                    // The crop's validity is read before next(), while the crop page is still the
                    // current one.
                    m_bCropValid = pWizard->cropValid();
                    pWizard->next();
                } else {
                    // The button's state is stored before the click, because click() does nothing
                    // on a disabled button. A test can then tell a wizard that refused to finish
                    // from one that was never reached.
                    m_bFinishEnabled = pWizard->button(QWizard::FinishButton)->isEnabled();
                    pWizard->button(QWizard::FinishButton)->click();
                }
            } else if (auto* pBox = qobject_cast<QMessageBox*>(pWidget)) {
                // The text is recorded before the box is closed, so tests can compare the whole
                // list, both for the wording and for how many boxes came up.
                m_lstBoxes << pBox->text();
                // QMessageBox::button() returns null when the box has no such button. A box with
                // only Ok, met while the answer is No, is dismissed with reject() and so cannot
                // block the test.
                if (pBox->button(eAnswer))
                    pBox->button(eAnswer)->click();
                else
                    pBox->reject();
            }
        });
        m_oTimer.start(0);
    }
    int m_nWizards = 0;
    bool m_bCropValid = false;
    bool m_bFinishEnabled = false;
    QStringList m_lstBoxes;

private:
    QTimer m_oTimer;
};

// Owns a generated sequence in a temporary folder together with its opened dataset and window.
// Members are destroyed in reverse order, so the temporary folder, declared first, outlives the
// opened sequence that reads from it. Pointers from sequence() and window() are to be used only
// while this object lives.
class OpenedSurfaceSequence {
public:
    explicit OpenedSurfaceSequence(const QString& strName = QStringLiteral("Dome"))
    {
        // The support root is process-wide. It is moved into the temporary folder before the
        // sequence is written and opened, so whatever is stored there during the test goes away
        // with the folder.
        hxformats::setApplicationSupportRoot(m_oRoot.path() + QStringLiteral("/support"));
        m_strFolder = hxacqgen::writeStructuredLightSequence(m_oRoot.path(), strName, m_oSpec);
        if (!m_strFolder.isEmpty())
            m_eStatus = m_oOpened.open(m_strFolder + QLatin1Char('/'));
    }
    ~OpenedSurfaceSequence()
    {
        // The sequence is closed while the support root still points into the temporary folder.
        // Only then does the root go back to the suite's one for the tests that follow.
        m_oOpened.close();
        hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot());
    }
    // The status starts as HXS_FILE_NOT_FOUND and open() is skipped when the generator returns an
    // empty folder name. A failed generation therefore makes this false too, and tests assert it
    // before they use the pointers.
    bool ok() const { return m_eStatus == HXS_NO_PROBLEM && m_oOpened.pSequence; }
    CHXSSequenceDataset* sequence() const { return m_oOpened.pSequence; }
    CHXSSequenceWindow* window() const { return m_oOpened.pWindow; }
    // The folder that receives "SURFACE.txt" and "SFMESHResults". Opening a sequence does not
    // create it: tests that write a file there directly make the folder first.
    QString xml() const { return m_strFolder + QStringLiteral("/XML"); }
    const StructuredLightSpec& spec() const { return m_oSpec; }

private:
    QTemporaryDir m_oRoot;
    StructuredLightSpec m_oSpec;
    QString m_strFolder;
    ESTATUS m_eStatus = HXS_FILE_NOT_FOUND;
    hxtest::OpenedSequence m_oOpened;
};

/// A palette configured for the sequence, surface type "Original".
/// Puts one red triangle into \a pMesh, the surface a save stores.
bool loadOneTriangle(C3DMesh* pMesh)
{
    // The third vertex has height 1, so vertices()[8] is 1.0. Tests read that value to see whether
    // a refused load left this triangle in place.
    const float aTriangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 1};
    const unsigned int aIndices[3] = {0, 1, 2};
    return pMesh->loadData(aTriangle, 3, aIndices, 1, DiffColor{1, 0, 0});
}

/// The sequence's surface becomes one red triangle, kept as its backup mesh as well: the surface
/// a save stores twice.
bool showOneTriangle(CHXSSequenceDataset* pSequence)
{
    if (!loadOneTriangle(pSequence->get3DMesh()))
        return false;
    // The backup is taken from what the scene's mesh holds now, so this has to follow
    // loadOneTriangle(). Called earlier, it would keep the previous surface as the original one.
    pSequence->setBackMesh();
    return true;
}

// Gives a palette that follows pSequence, with the first surface type chosen in place of the
// "Round" it starts with. The sequence is announced as added before it is made current, as both
// notifications would come in a session. The palette must not outlive the sequence.
std::unique_ptr<CHXSMeshTPalette> paletteFor(CHXSSequenceDataset* pSequence)
{
    auto pPalette = std::make_unique<CHXSMeshTPalette>();
    pPalette->onSequenceAdded(pSequence);
    pPalette->onSequenceChanged(pSequence);
    pPalette->m_pSurfaceTypeCB->setCurrentIndex(0);
    return pPalette;
}

QString fileText(const QString& strPath)
{
    // A file that cannot be opened gives a null string, the same as an empty one for most
    // comparisons. Tests that rely on the content assert that it isn't empty.
    QFile oFile(strPath);
    return oFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(oFile.readAll()) : QString();
}

/// The index's result names and file names.
QList<QPair<QString, QString>> indexEntries(const QString& strXml)
{
    // Reads the index afresh from disk at each call, so it shows what was really stored and not
    // what the palette holds in memory. A missing or unreadable index gives an empty list, just as
    // an index without results does.
    CPLSettingsFileWrapper oIndex(QStringLiteral("SURFACE"));
    QList<QPair<QString, QString>> lst;
    if (oIndex.load(strXml + QStringLiteral("/SURFACE.txt")) != 0)
        return lst;
    // The names come in the order of the index. Tests use that order when they address the entries
    // as [0] and [1].
    for (const QString& strName : oIndex.getMenuNames(QStringLiteral("SURFACE")))
        lst << qMakePair(strName, oIndex.getStoredFileNameForMenuName(strName));
    return lst;
}

/// The vertices of the shown mesh of a result file.
std::vector<float> savedVertices(const QString& strPath)
{
    QDomDocument oDocument;
    if (!oDocument.setContent(fileText(strPath)))
        return {};
    // A missing element is no error here: firstChildElement() then gives a null element, whose
    // attributes read as empty, and the vertex count becomes 0.
    const QDomElement oData = oDocument.documentElement().firstChildElement(QStringLiteral("HX3.0.SLA.Data"))
                                  .firstChildElement(QStringLiteral("HX3.0.SLA.Mesh.Data"));
    const qulonglong n = oData.attribute(QStringLiteral("Total.Vertices.Smooth")).toULongLong();
    std::vector<float> vec;
    // Each vertex is three floats, x, y and z, so a count of 3 asks for 9 values. Callers check
    // the size of the result, since the outcome of the decoding is not reported separately.
    HXHexText::decode(oData.firstChildElement(QStringLiteral("HX3.0.SLA.Smooth.Mesh.Vertices"))
                          .attribute(QStringLiteral("Text.Data")),
                      n * 3, vec);
    return vec;
}

/// The sequence's surface stays the scene's subject surface "3DMesh", shown as \a strShown.
void expectSubjectSurfaceShownAs(CHXSSequenceDataset* pSequence, const QString& strShown)
{
    // ASSERT_NE leaves only this helper when it fails, which is why the function returns void. The
    // calling test goes on after such a failure.
    C3DMesh* pMesh = pSequence->get3DMesh();
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->getAlias(), strShown);
    EXPECT_EQ(pMesh->getName(), QStringLiteral("3DMesh"));
    // The alias changes with each result while the name stays "3DMesh". The scene manager has to
    // find this very object under that name, not merely some node of the same name.
    EXPECT_EQ(pSequence->get3DSGManager()->getNode(QStringLiteral("3DMesh")), pMesh);
}

bool insideBand(const StructuredLightSpec& o, double x, double y, double dBand)
{
    // The ellipse is shrunk by dBand on both half axes, which keeps the rim out of height
    // comparisons. With half axes of 12 and 10 and a band of 2, a point at x = 9, y = 0 gives 0.81
    // and counts, while x = 11 gives 1.21 and does not. The band must be smaller than both half
    // axes.
    const double a = o.dDomeX - dBand, b = o.dDomeY - dBand;
    return (x / a) * (x / a) + (y / b) * (y / b) < 1.0;
}

/// Pixels that differ by more than a little between two pictures of one size.
int differingPixels(const QImage& a, const QImage& b)
{
    // Pictures of different sizes give -1. The callers ask for more than some positive count, so a
    // size mismatch fails the test and is never taken for a difference.
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += hxgltest::colourDistance(a.pixelColor(x, y), b.pixelColor(x, y)) > 20 ? 1 : 0;
    return n;
}

/// The share of the box around the pixels that differ between two pictures that those pixels
/// fill: small for an outline, large for a filled shape; -1 when nothing differs.
double filledShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    // The box starts inverted, with its minimum beyond the picture and its maximum at -1, so the
    // first differing pixel sets all four sides. It is used only when n is above 0.
    int n = 0, x0 = a.width(), y0 = a.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (hxgltest::colourDistance(a.pixelColor(x, y), b.pixelColor(x, y)) > 20) {
                ++n;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    // The value -1 also meets an upper bound such as "below 0.3". Callers therefore check
    // differingPixels() on the same two pictures, which fails when nothing was drawn.
    if (n == 0)
        return -1;
    // Both ends of the box are included, hence the + 1. A one-pixel square outline of 100 by 100
    // fills 396 of 10000 pixels, about 0.04, while a filled ellipse fills about 0.79 of its box.
    // The limit of 0.3 lies between the two.
    return double(n) / (double(x1 - x0 + 1) * double(y1 - y0 + 1));
}

/// What each view of the window's 3D scene draws now, and drawn again without the subject
/// surface: the 3D view first, then the coronal, sagittal and transaxial slice views.
struct ScenePictures {
    QList<QImage> lstShown, lstWithout;
};

// Takes the same pictures twice, hiding only the surface in between, so that any difference
// between the two lists comes from the surface. The mesh is shown again at the end. Without a 3D
// scene both lists are empty, and a slice view that is absent makes them shorter, so callers
// assert four pictures before indexing.
ScenePictures picturesWithAndWithoutSurface(CHXSSequenceWindow* pWindow, C3DMesh* pMesh, hxgltest::GrabKeeper& oKeeper)
{
    ScenePictures o;
    C3DScene* pScene = pWindow->get3DScene();
    if (!pScene)
        return o;
    const auto grabAll = [pScene] {
        QList<QImage> lst{pScene->grabFramebuffer()};
        for (C3DScene::slice_view e : {C3DScene::CORONAL_VIEW, C3DScene::SAGITTAL_VIEW, C3DScene::TRANSAXIAL_VIEW})
            if (C3DSlice* pSlice = pScene->get3DSliceView(e))
                lst << pSlice->getImage();
        return lst;
    };
    // Pending updates are served before the first grab, so the pictures show the surface as the
    // last action left it. This helper sets nothing dirty before that grab: a surface that needs a
    // further push to appear would be missing from lstShown.
    QApplication::processEvents();
    o.lstShown = grabAll();
    pMesh->show(false);
    // Changing the visibility alone is not relied on for the slice views: their cuts of this mesh
    // are marked dirty so that the next getImage() reflects the change. The same is done after
    // show(true), which leaves the views right for later pictures.
    pScene->setSliceDirty(pMesh, C3DScene::ALL_SLICE_VIEWS, true);
    o.lstWithout = grabAll();
    pMesh->show(true);
    pScene->setSliceDirty(pMesh, C3DScene::ALL_SLICE_VIEWS, true);
    for (int i = 0; i < o.lstShown.size(); ++i)
        oKeeper.keep(QStringLiteral("view%1").arg(i), o.lstShown.at(i));
    return o;
}

} // namespace

// Walks the whole way of a surface: generated through the wizard, saved, compared on disk with the
// shape the sequence was generated from, then replaced in the scene and loaded back. The vertex
// count taken after the generation ties the steps together, as the file and the loaded mesh must
// both have it.
TEST(SurfacePaletteRoad, GenerateSaveLoad_DomeHeightsStoredAndLoadedBack)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    EXPECT_TRUE(pPalette->m_bSequenceValid);
    EXPECT_EQ(pPalette->m_pSystemStackedWidget->currentIndex(), 1);
    ASSERT_EQ(pPalette->m_pSLAViewCB->count(), 1);
    EXPECT_EQ(pPalette->m_pObjTypeCombox->currentText(), QStringLiteral("Nude Mouse"));

    {
        // The braces end the automatic answering before the next step. A dialog opened
        // unexpectedly by the save below would then not be silently dismissed.
        WizardAnswer oAnswer(true);
        pPalette->onClickCreateMesh();
        EXPECT_GE(oAnswer.m_nWizards, 2);
        EXPECT_TRUE(oAnswer.m_bCropValid);
        EXPECT_TRUE(oAnswer.m_bFinishEnabled);
    }
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    ASSERT_TRUE(pMesh && pMesh->isValid());
    // Kept as a number, not read again later, since the same mesh object gets other contents
    // further down.
    const unsigned long nVertices = pMesh->getNumOfVertices();
    EXPECT_GT(nVertices, 100u);
    expectSubjectSurfaceShownAs(oData.sequence(), QStringLiteral("Structure Light Surface"));
    EXPECT_TRUE(pPalette->m_bResultModified);
    // Only the start of the text is compared, because a proposed name can carry an addition, such
    // as the "(new)" seen in the palette's name box. The index entry below has to be the bare
    // name.
    EXPECT_TRUE(pPalette->m_pSavedResultsCB->currentText().startsWith(QStringLiteral("SURFACE_1")));

    pPalette->onClickResultsSave();
    EXPECT_FALSE(pPalette->m_bResultModified);
    const auto lstEntries = indexEntries(oData.xml());
    ASSERT_EQ(lstEntries.size(), 1);
    EXPECT_EQ(lstEntries[0].first, QStringLiteral("SURFACE_1"));
    EXPECT_TRUE(lstEntries[0].second.startsWith(QStringLiteral("SFMESHResults/SURFACE-")));
    EXPECT_TRUE(lstEntries[0].second.endsWith(QStringLiteral(".xml")));

    // The stored surface is the dome.
    const std::vector<float> vecSaved = savedVertices(oData.xml() + QLatin1Char('/') + lstEntries[0].second);
    // Asserted before the loop, which reads three values per step and would run past the end if
    // the size were no multiple of three.
    ASSERT_EQ(vecSaved.size(), nVertices * 3);
    std::vector<double> vecErrors;
    for (size_t i = 0; i < vecSaved.size(); i += 3)
        if (insideBand(oData.spec(), vecSaved[i], vecSaved[i + 1], 2.0) && vecSaved[i + 2] > 0)
            vecErrors.push_back(std::fabs(vecSaved[i + 2] - hxacqgen::domeHeight(oData.spec(), vecSaved[i], vecSaved[i + 1])));
    // Without enough points the percentile below would say little, and on an empty list back()
    // would be undefined.
    ASSERT_GT(vecErrors.size(), 20u);
    std::sort(vecErrors.begin(), vecErrors.end());
    // After sorting, the index is 95 percent of the last index, cut down to a whole number: for 21
    // errors it is size_t(0.95 * 20) = 19. So 95 percent of the points must lie within 0.25 of the
    // dome, and the next line allows single points up to 0.6.
    EXPECT_LE(vecErrors[size_t(0.95 * (vecErrors.size() - 1))], 0.25);
    EXPECT_LE(vecErrors.back(), 0.6);

    // Another surface replaces the shown one; Load brings the saved one back.
    const float aTriangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const unsigned int aIndices[3] = {0, 1, 2};
    // The scene now holds 3 vertices where the saved surface has more than 100, so the count
    // checked after the load can only come from the file.
    ASSERT_TRUE(pMesh->loadData(aTriangle, 3, aIndices, 1, DiffColor{1, 0, 0}));
    pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("SURFACE_1"));
    pPalette->onClickResultsLoad();
    EXPECT_EQ(oData.sequence()->get3DMesh()->getNumOfVertices(), nVertices);
    expectSubjectSurfaceShownAs(oData.sequence(), QStringLiteral("SURFACE_1"));
    EXPECT_FALSE(pPalette->m_bResultModified);
}

namespace {

/// The loaded mesh is the one built from the same arrays: vertices, normals, triangles and
/// render primitives.
void expectSameMesh(const C3DMesh& oGot, const C3DMesh& oWant, const char* pszWhich)
{
    SCOPED_TRACE(pszWhich);
    // The values are compared exactly, without a tolerance, as a mesh stored bit by bit must come
    // back unchanged. Float comparison takes 0 and -0 as equal, so a test concerned with that bit
    // has to look at the sign itself.
    EXPECT_EQ(oGot.vertices(), oWant.vertices());
    EXPECT_EQ(oGot.normals(), oWant.normals());
    ASSERT_EQ(oGot.faceSets().size(), 1);
    ASSERT_EQ(oWant.faceSets().size(), 1);
    const S3DMeshFaceSet& a = oGot.faceSets().first();
    const S3DMeshFaceSet& b = oWant.faceSets().first();
    // The sizes are asserted first because the loop indexes both lists with the same t. The loop
    // stops at the first differing triangle, which avoids thousands of messages for a large mesh.
    ASSERT_EQ(a.vecTriangles.size(), b.vecTriangles.size());
    for (size_t t = 0; t < a.vecTriangles.size(); ++t)
        ASSERT_TRUE(a.vecTriangles[t].v0 == b.vecTriangles[t].v0 && a.vecTriangles[t].v1 == b.vecTriangles[t].v1
                    && a.vecTriangles[t].v2 == b.vecTriangles[t].v2)
            << "triangle " << t;
    EXPECT_EQ(a.nPrimitives, b.nPrimitives);
    EXPECT_EQ(a.vecPrimitiveKinds, b.vecPrimitiveKinds);
    EXPECT_EQ(a.vecPrimitiveLengths, b.vecPrimitiveLengths);
    EXPECT_EQ(a.vecPrimitiveIndices, b.vecPrimitiveIndices);
}

} // namespace

// A surface whose shown mesh differs from its original one, large enough for the arrays to cross
// the writer's buffer: saved, replaced and loaded back, the scene holds both meshes as they were
// (vertices, triangles, normals and render primitives of a mesh built from the same arrays), and
// the file's arrays are the hexadecimal texts of the meshes' values.
TEST(SurfacePaletteRoad, SaveLoad_OriginalAndShownMeshesComeBackAsBuilt)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    // The grid has 150 * 120 = 18000 vertices and 149 * 119 = 17731 cells. The original mesh gets
    // two triangles per cell, 35462 in all. The shown mesh gets one triangle per cell in every
    // second row, 60 * 149 = 8940, and half the height, so no array of one mesh can pass for that
    // of the other except by a mix-up the test would notice.
    const int nx = 150, ny = 120;
    std::vector<float> vecOriginal, vecShown;
    std::vector<unsigned int> vecGrid, vecFewer;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const float x = 0.2f * float(i), y = 0.2f * float(j);
            vecOriginal.insert(vecOriginal.end(), {x, y, std::sin(0.1f * x) * std::cos(0.15f * y)});
            vecShown.insert(vecShown.end(), {x, y, 0.5f * std::sin(0.1f * x) * std::cos(0.15f * y)});
        }
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const unsigned a = unsigned(j * nx + i);
            // Vertex a is the lower left corner of its cell and a + nx the one in the next row.
            // Cell 0 with nx = 150 gives the triangles 0, 1, 151 and 0, 151, 150, which share the
            // diagonal.
            vecGrid.insert(vecGrid.end(), {a, a + 1, a + unsigned(nx) + 1, a, a + unsigned(nx) + 1, a + unsigned(nx)});
            if (j % 2 == 0)
                vecFewer.insert(vecFewer.end(), {a, a + 1, a + unsigned(nx) + 1});
        }
    const DiffColor oGrey{0.6f, 0.6f, 0.6f};
    // These two meshes are built directly from the arrays and never pass through a file. They
    // serve as the reference for the normals and render primitives that a load has to build again.
    C3DMesh oWantOriginal{QString()}, oWantShown{QString()};
    ASSERT_TRUE(oWantOriginal.loadData(vecOriginal.data(), vecOriginal.size() / 3, vecGrid.data(), vecGrid.size() / 3, oGrey));
    ASSERT_TRUE(oWantShown.loadData(vecShown.data(), vecShown.size() / 3, vecFewer.data(), vecFewer.size() / 3, oGrey));

    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    ASSERT_TRUE(pMesh);
    *pMesh = oWantOriginal;
    // The order matters: the backup is taken while the scene's mesh holds the original, and only
    // then does the shown mesh replace it. Taken after the second assignment, the file would hold
    // the shown mesh twice.
    oData.sequence()->setBackMesh();
    *pMesh = oWantShown;
    // saveSLADataToXML() is called directly here, without the save road that prepares the result
    // folders, so the test makes the folder itself.
    QDir().mkpath(oData.xml());
    const QString strPath = oData.xml() + QStringLiteral("/both.xml");
    ASSERT_TRUE(pPalette->saveSLADataToXML(strPath));

    // The arrays in the file are the texts of the values.
    QFile oFile(strPath);
    ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
    QDomDocument oDoc;
    ASSERT_TRUE(oDoc.setContent(&oFile));
    const QDomElement oMeshData =
        oDoc.documentElement().firstChildElement(QStringLiteral("HX3.0.SLA.Data")).firstChildElement(QStringLiteral("HX3.0.SLA.Mesh.Data"));
    // Returns the hexadecimal text of one array. A misspelt or absent tag gives an empty string,
    // which then differs from the expected text.
    const auto textOf = [&](const char* pszTag) {
        return oMeshData.firstChildElement(QString::fromLatin1(pszTag)).attribute(QStringLiteral("Text.Data"));
    };
    EXPECT_EQ(textOf("HX3.0.SLA.Original.Mesh.Vertices"), HXHexText::encodeText(vecOriginal.data(), vecOriginal.size()));
    EXPECT_EQ(textOf("HX3.0.SLA.Original.Mesh.Triangles"), HXHexText::encodeText(vecGrid.data(), vecGrid.size()));
    EXPECT_EQ(textOf("HX3.0.SLA.Smooth.Mesh.Vertices"), HXHexText::encodeText(vecShown.data(), vecShown.size()));
    EXPECT_EQ(textOf("HX3.0.SLA.Smooth.Mesh.Triangles"), HXHexText::encodeText(vecFewer.data(), vecFewer.size()));

    const float aTriangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const unsigned int aIndices[3] = {0, 1, 2};
    ASSERT_TRUE(pMesh->loadData(aTriangle, 3, aIndices, 1, DiffColor{1, 0, 0}));
    // Both the shown mesh and its backup are replaced by the triangle before the load. If only the
    // shown one were, a load that forgot the original mesh would still find the old backup and
    // pass.
    oData.sequence()->setBackMesh();
    ASSERT_TRUE(pPalette->loadMeshDataFromXML(strPath));

    expectSameMesh(*oData.sequence()->get3DMesh(), oWantShown, "shown");
    // The backup is asked for again after the load, as a pointer taken earlier might not be the
    // mesh the load has set.
    ASSERT_TRUE(oData.sequence()->getBackMesh());
    expectSameMesh(*oData.sequence()->getBackMesh(), oWantOriginal, "original");
}

// A surface never smoothed holds the same mesh twice; both come back as built from the arrays,
// and a later load of a file whose two meshes differ in one vertex gives each its own.
TEST(SurfacePaletteRoad, SaveLoad_UnsmoothedSurfaceComesBackAsBothMeshes)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    const int nx = 90, ny = 70;
    std::vector<float> vecVertices;
    std::vector<unsigned int> vecGrid;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const float x = 0.2f * float(i), y = 0.2f * float(j);
            vecVertices.insert(vecVertices.end(), {x, y, std::sin(0.1f * x) * std::cos(0.15f * y)});
        }
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const unsigned a = unsigned(j * nx + i);
            vecGrid.insert(vecGrid.end(), {a, a + 1, a + unsigned(nx) + 1, a, a + unsigned(nx) + 1, a + unsigned(nx)});
        }
    // The same surface with its first height negated as zero: the same values, other bits.
    std::vector<float> vecOtherBits = vecVertices;
    // Index 2 is the height of the first vertex, sin(0) * cos(0) = 0. The test rests on this being
    // exactly zero, since only then does the sign change the bits and not the value.
    ASSERT_EQ(vecOtherBits[2], 0.0f);
    vecOtherBits[2] = -0.0f;
    const DiffColor oGrey{0.6f, 0.6f, 0.6f};
    C3DMesh oWant{QString()}, oWantOtherBits{QString()};
    ASSERT_TRUE(oWant.loadData(vecVertices.data(), vecVertices.size() / 3, vecGrid.data(), vecGrid.size() / 3, oGrey));
    ASSERT_TRUE(oWantOtherBits.loadData(vecOtherBits.data(), vecOtherBits.size() / 3, vecGrid.data(), vecGrid.size() / 3,
                                        oGrey));
    QDir().mkpath(oData.xml());
    const float aTriangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const unsigned int aIndices[3] = {0, 1, 2};
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    ASSERT_TRUE(pMesh);

    struct Case {
        const char* pszName;
        const C3DMesh* pShown;
    };
    // In the second case shown and original meshes are equal by value but not by bits. A shortcut
    // that decides by float comparison that both are the same mesh would pass the first case and
    // lose the minus sign in the second, which the signbit check at the end of the loop catches.
    for (const Case& c : {Case{"the same mesh twice", &oWant}, Case{"a shown mesh of other bits", &oWantOtherBits}}) {
        SCOPED_TRACE(c.pszName);
        *pMesh = oWant;
        // Again the backup is taken between the two assignments: the first mesh becomes the
        // original one, the second is only shown.
        oData.sequence()->setBackMesh();
        *pMesh = *c.pShown;
        const QString strPath = oData.xml() + QStringLiteral("/unsmoothed.xml");
        ASSERT_TRUE(pPalette->saveSLADataToXML(strPath));
        ASSERT_TRUE(pMesh->loadData(aTriangle, 3, aIndices, 1, DiffColor{1, 0, 0}));
        oData.sequence()->setBackMesh();
        ASSERT_TRUE(pPalette->loadMeshDataFromXML(strPath));
        expectSameMesh(*oData.sequence()->get3DMesh(), *c.pShown, "shown");
        ASSERT_TRUE(oData.sequence()->getBackMesh());
        expectSameMesh(*oData.sequence()->getBackMesh(), oWant, "original");
        // -0 and 0 compare equal: the shown mesh must hold the bits of its own array.
        EXPECT_EQ(std::signbit(oData.sequence()->get3DMesh()->vertices()[2]), std::signbit(c.pShown->vertices()[2]));
    }
}

// Surfaces of every size saved, loaded and saved again: the file's four arrays are the texts of
// the values written byte by byte, the second file has the bytes of the first (but for the
// second it was saved at), and the loaded
// meshes are those built from the arrays. A scene without a surface writes empty texts, the same
// bytes each time, and its file is refused as a mesh.
TEST(SurfacePaletteRoad, SaveLoadSave_SameBytesAndMeshesForEverySize)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    ASSERT_TRUE(pMesh);
    QDir().mkpath(oData.xml());
    const QString strPath = oData.xml() + QStringLiteral("/again.xml");
    const DiffColor oGrey{0.6f, 0.6f, 0.6f};
    struct Arrays {
        std::vector<float> vecVertices;
        std::vector<unsigned int> vecTriangles;
    };
    // Builds nx * ny vertices and two triangles per cell. grid(7, 5, ...) has 35 vertices and 4 *
    // 6 * 2 = 48 triangles. The scale changes only the heights, so grids of equal size share their
    // triangle list whatever their scale.
    const auto grid = [](int nx, int ny, float fScale) {
        Arrays a;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                a.vecVertices.insert(a.vecVertices.end(), {0.2f * float(i), 0.3f * float(j),
                                                           fScale * std::sin(0.1f * float(i)) * std::cos(0.13f * float(j))});
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                const unsigned v = unsigned(j * nx + i), w = unsigned(nx);
                a.vecTriangles.insert(a.vecTriangles.end(), {v, v + 1, v + w + 1, v, v + w + 1, v + w});
            }
        return a;
    };
    const Arrays oTriangle{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}};
    struct Case {
        const char* pszName;
        Arrays oOriginal, oShown;
    };
    // The sizes range from a single triangle to 301 * 223 = 67123 vertices with 133200 triangles.
    // The third case has a shown mesh much smaller than its original one, so counts taken from the
    // wrong mesh would show up.
    const std::vector<Case> vecCases = {
        {"one triangle", oTriangle, oTriangle},
        {"odd grid, never smoothed", grid(7, 5, 1.0f), grid(7, 5, 1.0f)},
        {"odd grid and a triangle", grid(9, 3, 1.0f), oTriangle},
        {"large grids, smoothed", grid(301, 223, 1.0f), grid(301, 223, 0.5f)},
    };
    for (const Case& c : vecCases) {
        SCOPED_TRACE(c.pszName);
        C3DMesh oWantOriginal{QString()}, oWantShown{QString()};
        ASSERT_TRUE(oWantOriginal.loadData(c.oOriginal.vecVertices.data(), c.oOriginal.vecVertices.size() / 3,
                                           c.oOriginal.vecTriangles.data(), c.oOriginal.vecTriangles.size() / 3, oGrey));
        ASSERT_TRUE(oWantShown.loadData(c.oShown.vecVertices.data(), c.oShown.vecVertices.size() / 3,
                                        c.oShown.vecTriangles.data(), c.oShown.vecTriangles.size() / 3, oGrey));
        *pMesh = oWantOriginal;
        oData.sequence()->setBackMesh();
        *pMesh = oWantShown;
        ASSERT_TRUE(pPalette->saveSLADataToXML(strPath));
        // The bytes are taken now because the second save below writes to the same path. The time
        // of saving is left out, as it may differ between the two files.
        const QByteArray oFirst = hxtest::bytesBesideTheSaveTime(strPath);
        QDomDocument oDoc;
        ASSERT_TRUE(oDoc.setContent(oFirst));
        const QDomElement oMeshData = oDoc.documentElement()
                                          .firstChildElement(QStringLiteral("HX3.0.SLA.Data"))
                                          .firstChildElement(QStringLiteral("HX3.0.SLA.Mesh.Data"));
        const auto textOf = [&](const char* pszTag) {
            return oMeshData.firstChildElement(QString::fromLatin1(pszTag)).attribute(QStringLiteral("Text.Data"));
        };
        // The strings are compared inside EXPECT_TRUE and not with EXPECT_EQ, so a failure does
        // not print texts that are more than a million characters long for the largest grids.
        EXPECT_TRUE(textOf("HX3.0.SLA.Original.Mesh.Vertices") == hxtest::hexByteByByte(c.oOriginal.vecVertices));
        EXPECT_TRUE(textOf("HX3.0.SLA.Original.Mesh.Triangles") == hxtest::hexByteByByte(c.oOriginal.vecTriangles));
        EXPECT_TRUE(textOf("HX3.0.SLA.Smooth.Mesh.Vertices") == hxtest::hexByteByByte(c.oShown.vecVertices));
        EXPECT_TRUE(textOf("HX3.0.SLA.Smooth.Mesh.Triangles") == hxtest::hexByteByByte(c.oShown.vecTriangles));

        // A triangle of side 3 and not the one of side 1 used in the cases. With the same
        // triangle, a load that did nothing would still leave the expected mesh in the scene for
        // "one triangle".
        const float aOther[9] = {0, 0, 0, 3, 0, 0, 0, 3, 0};
        const unsigned int aIndices[3] = {0, 1, 2};
        ASSERT_TRUE(pMesh->loadData(aOther, 3, aIndices, 1, DiffColor{1, 0, 0}));
        oData.sequence()->setBackMesh();
        ASSERT_TRUE(pPalette->loadMeshDataFromXML(strPath));
        expectSameMesh(*oData.sequence()->get3DMesh(), oWantShown, "shown");
        ASSERT_TRUE(oData.sequence()->getBackMesh());
        expectSameMesh(*oData.sequence()->getBackMesh(), oWantOriginal, "original");
        // This save starts from the loaded meshes, so equal bytes mean that nothing was lost or
        // altered on the way through the file and the scene.
        ASSERT_TRUE(pPalette->saveSLADataToXML(strPath));
        EXPECT_TRUE(hxtest::bytesBesideTheSaveTime(strPath) == oFirst);
    }

    *pMesh = C3DMesh(QString());
    // The empty mesh is made the backup as well. Otherwise the original part of the file would
    // still hold the arrays of the last case.
    oData.sequence()->setBackMesh();
    ASSERT_TRUE(pPalette->saveSLADataToXML(strPath));
    const QByteArray oEmpty = hxtest::bytesBesideTheSaveTime(strPath);
    EXPECT_TRUE(oEmpty.contains("<HX3.0.SLA.Original.Mesh.Vertices Text.Data=\"\"/>"));
    EXPECT_TRUE(oEmpty.contains("Total.Vertices=\"0\""));
    ASSERT_TRUE(pPalette->saveSLADataToXML(strPath));
    EXPECT_TRUE(hxtest::bytesBesideTheSaveTime(strPath) == oEmpty);
    // An empty scene can be saved, but its file cannot be loaded as a surface: zero vertices do
    // not count as a mesh.
    EXPECT_FALSE(pPalette->loadMeshDataFromXML(strPath));
}

// Checks by pictures that a new surface is visible without any further action of the user, in the
// 3D view and in the three slice views. Each view is compared with itself without the surface, so
// the test needs no stored reference pictures.
TEST(SurfacePaletteRoad, DefaultSurfaceType_NewSurfaceShowsAtOnceInThe3DViewAndItsSectionsAsOutlines)
{
    hxgltest::Black3DViewGround oGround;
    hxgltest::GrabKeeper oKeeper;
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    CHXSSequenceWindow* pWindow = oData.window();
    ASSERT_TRUE(hxgltest::showAndWait(*pWindow));
    // The active child window is process-wide. It is set back to null at the end of the test,
    // before the window goes away with oData, so that no later test finds a dead pointer there.
    CHXSChildWindow::setActiveChildWnd(pWindow);
    // The palette as the user finds it: the surface type it starts with ("Round").
    auto pPalette = std::make_unique<CHXSMeshTPalette>();
    pPalette->onSequenceAdded(oData.sequence());
    pPalette->onSequenceChanged(oData.sequence());
    // paletteFor() is not used in this test because it would change the surface type. This
    // assertion keeps the test honest about running with the type a new palette has.
    ASSERT_EQ(pPalette->m_pSurfaceTypeCB->currentText(), QStringLiteral("Round"));
    {
        WizardAnswer oAnswer(true);
        pPalette->onClickCreateMesh();
        ASSERT_GE(oAnswer.m_nWizards, 2);
    }
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    ASSERT_TRUE(pMesh && pMesh->isValid());
    EXPECT_EQ(pMesh->getOpacity(), 1.0f);
    EXPECT_TRUE(pWindow->is3DViewVisible());
    const ScenePictures o = picturesWithAndWithoutSurface(pWindow, pMesh, oKeeper);
    // The views are addressed by index below, so all four pictures must be there. A missing slice
    // view would otherwise shift the names and read past the end of the list.
    ASSERT_EQ(o.lstShown.size(), 4);
    ASSERT_EQ(o.lstWithout.size(), 4);
    const char* const apszViews[] = {"3D view", "coronal", "sagittal", "transaxial"};
    // The surface fills an area in the 3D view but only leaves a thin line in a slice view, hence
    // 2000 pixels for view 0 and 30 for the others.
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(differingPixels(o.lstShown.at(i), o.lstWithout.at(i)), i == 0 ? 2000 : 30) << apszViews[i];
    // The slice views cut the subject surface as an outline (an organ's section is filled), and
    // so they do once the surface is saved and loaded back under its result name.
    for (int i = 1; i < 4; ++i)
        EXPECT_LT(filledShare(o.lstShown.at(i), o.lstWithout.at(i)), 0.3) << apszViews[i];
    pPalette->onClickResultsSave();
    pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("SURFACE_1"));
    pPalette->onClickResultsLoad();
    ASSERT_EQ(pPalette->statusHint(), QStringLiteral("Surface mesh loaded successfully."));
    // The mesh is asked for again after the load, so that the pictures below hide and show the
    // mesh the sequence has now.
    pMesh = oData.sequence()->get3DMesh();
    ASSERT_TRUE(pMesh && pMesh->isValid());
    EXPECT_EQ(pMesh->getAlias(), QStringLiteral("SURFACE_1"));
    const ScenePictures oLoaded = picturesWithAndWithoutSurface(pWindow, pMesh, oKeeper);
    ASSERT_EQ(oLoaded.lstShown.size(), 4);
    ASSERT_EQ(oLoaded.lstWithout.size(), 4);
    for (int i = 1; i < 4; ++i) {
        EXPECT_GT(differingPixels(oLoaded.lstShown.at(i), oLoaded.lstWithout.at(i)), 30) << apszViews[i];
        EXPECT_LT(filledShare(oLoaded.lstShown.at(i), oLoaded.lstWithout.at(i)), 0.3) << apszViews[i];
    }
    CHXSChildWindow::setActiveChildWnd(nullptr);
}

// Generates a surface twice in one window. The first run has no colour chosen by the user and
// takes the one of the preferences. The second has to keep the user's colour and also bring two
// minimised windows back to the screen.
TEST(SurfacePaletteRoad, NewSurface_KeepsTheUsersColourAndRestoresMinimisedWindows)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    CHXSSequenceWindow* pWindow = oData.window();
    ASSERT_TRUE(hxgltest::showAndWait(*pWindow));
    CHXSChildWindow::setActiveChildWnd(pWindow);
    auto pPalette = paletteFor(oData.sequence());
    // Runs one generation and tells whether the wizard went through both pages. It returns a bool,
    // as an ASSERT cannot be used in a lambda that returns a value.
    const auto generate = [&] {
        WizardAnswer oAnswer(true);
        pPalette->onClickCreateMesh();
        return oAnswer.m_nWizards >= 2;
    };
    const auto colourOf = [&]() {
        const float* p = oData.sequence()->get3DMesh()->getFaceSetColor(0);
        // An invalid colour stands for a mesh without a colour in its first face set. The colours
        // are floats from 0 to 1 and are compared as QColor, so a distance of 1 is allowed for
        // rounding.
        return p ? QColor::fromRgbF(double(p[0]), double(p[1]), double(p[2])) : QColor();
    };
    // A first surface takes the preference colour.
    ASSERT_TRUE(generate());
    S3DViewSettings oSettings;
    CHXPreference::get3DViewPreferences(oSettings);
    EXPECT_LE(hxgltest::colourDistance(colourOf(), oSettings.m_o3DSurfaceColor), 1);

    // The user colours the surface; a new surface keeps that colour.
    const QColor oChosen(20, 200, 40);
    // If the preferences happened to hold the chosen colour, the second run would pass even when
    // it ignored the user's choice.
    ASSERT_NE(oChosen, oSettings.m_o3DSurfaceColor);
    pWindow->onSetSurfaceColorChange(PLConstants::_3DMESH, oChosen);
    ASSERT_TRUE(pWindow->isUserSurfaceColorSet());

    // The view's image window and the sequence window minimised come back for the new surface.
    CHXSDataset* pDataset = oData.sequence()->getDatasets().value(0);
    ASSERT_NE(pDataset, nullptr);
    auto* pImageWindow = new CHXSImageWindow(pDataset, nullptr, "ImageWindow", Qt::Window);
    pImageWindow->initInstance();
    // The test creates the image window itself, so it has to enter it in the map of windows by
    // dataset, through which the window of a dataset is looked up. The entry must be removed again
    // before the window is deleted.
    CHXSImageWindow::m_oDatasetWindowMap.insert(pDataset, pImageWindow);
    ASSERT_TRUE(hxgltest::showAndWait(*pImageWindow));
    pImageWindow->showMinimized();
    pWindow->showMinimized();
    QApplication::processEvents();
    // Asserted because minimising depends on the window platform. Without it, the check that the
    // windows were restored would prove nothing.
    ASSERT_TRUE(pImageWindow->isMinimized());
    ASSERT_TRUE(pWindow->isMinimized());

    ASSERT_TRUE(generate());
    EXPECT_LE(hxgltest::colourDistance(colourOf(), oChosen), 1);
    for (QWidget* pShown : {static_cast<QWidget*>(pImageWindow), static_cast<QWidget*>(pWindow)}) {
        EXPECT_FALSE(pShown->isMinimized()) << pShown->objectName().toStdString();
        EXPECT_EQ(pShown->pos(), QPoint(0, 70)) << pShown->objectName().toStdString();
    }
    // The map entry goes first and the window after it, so that the map never holds a pointer to a
    // deleted window.
    CHXSImageWindow::m_oDatasetWindowMap.remove(pDataset);
    delete pImageWindow;
    CHXSChildWindow::setActiveChildWnd(nullptr);
}

// Cancels the run after the wizard has been finished, while the analysis is at work. The scene
// must stay without a surface and nothing may be marked as unsaved, yet the smoothing and refine
// controls are enabled even so.
TEST(SurfacePaletteRoad, AbortedRun_LeavesTheSceneAndEnablesSmoothingAndRefine)
{
    roitest::ProgressBarScope oBar;
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    // Both controls have to be off at the start. Only then do the checks at the end show that the
    // cancelled run enabled them.
    ASSERT_FALSE(pPalette->m_pMeshsmoothspinBox->isEnabled());
    ASSERT_FALSE(pPalette->m_pMeshRefineBtn->isEnabled());
    // The progress bar's cancel while the view's analysis runs.
    int nAborts = 0;
    // This timer and the one of WizardAnswer run side by side. It leaves modal dialogs alone, so
    // the wizard can be finished first, and it aborts only while the surface mesh process is
    // reported as running and not yet aborted.
    QTimer oAbort;
    QObject::connect(&oAbort, &QTimer::timeout, [&] {
        if (!QApplication::activeModalWidget() && CHXProcess::isProcessInProgress(HXS_LONGPROCESS_SURFACE_MESH)
            && !CHXProcess::isProcessAborted()) {
            CHXProcess::abortProcess();
            ++nAborts;
        }
    });
    oAbort.start(0);
    {
        WizardAnswer oAnswer(true);
        pPalette->onClickCreateMesh();
        ASSERT_GE(oAnswer.m_nWizards, 2);
    }
    oAbort.stop();
    // Makes sure an abort really took place. A run that ended before the timer could act would
    // otherwise be judged as a cancelled one.
    ASSERT_GE(nAborts, 1);
    EXPECT_EQ(pPalette->statusHint(), QStringLiteral("Surface Topography reconstruction canceled."));
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    EXPECT_FALSE(pMesh && pMesh->isValid());
    EXPECT_FALSE(pPalette->m_bResultModified);
    EXPECT_TRUE(pPalette->m_pMeshsmoothspinBox->isEnabled());
    EXPECT_TRUE(pPalette->m_pMeshRefineBtn->isEnabled());
}

// Cancel in the wizard ends the run before any reconstruction. The count of exactly 1 shows that
// no second wizard or page follows, and the hint differs from the one of a run cancelled during
// the analysis.
TEST(SurfacePaletteRoad, CancelledWizard_LeavesSceneAndFlag)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    {
        WizardAnswer oAnswer(false);
        pPalette->onClickCreateMesh();
        EXPECT_EQ(oAnswer.m_nWizards, 1);
    }
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    EXPECT_FALSE(pMesh && pMesh->isValid());
    EXPECT_FALSE(pPalette->m_bResultModified);
    EXPECT_EQ(pPalette->statusHint(), QStringLiteral("Surface Topography cancelled by user."));
}

// Goes through the rules of saving and deleting on one sequence, each part building on the index
// the parts before it left: two entries after the first saves, still two after the overwrite and
// the refused save, three with the entry added by hand.
TEST(SurfacePaletteRoad, SaveRules_OverwriteSameSecondUnsafeNamesAndTheQuestion)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    ASSERT_TRUE(showOneTriangle(oData.sequence()));

    // Two saves within one second get two files.
    pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("First"));
    ASSERT_TRUE(pPalette->saveResultsForSequence(pPalette->m_strSequenceID));
    pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("Second"));
    ASSERT_TRUE(pPalette->saveResultsForSequence(pPalette->m_strSequenceID));
    auto lstEntries = indexEntries(oData.xml());
    ASSERT_EQ(lstEntries.size(), 2);
    // The names of the two files must differ although the saves follow each other at once. A name
    // made only from the time in seconds would let the second save replace the file of the first.
    EXPECT_NE(lstEntries[0].second, lstEntries[1].second);
    EXPECT_EQ(QDir(oData.xml() + QStringLiteral("/SFMESHResults")).entryList(QDir::Files).size(), 2);

    // Overwriting "First" with Yes keeps one entry; its old file is gone.
    const QString strOld = lstEntries[0].second;
    {
        // Yes answers the question whether to overwrite. The single recorded box shows that the
        // question was asked once and that no failure box followed.
        WizardAnswer oAnswer(true, QMessageBox::Yes);
        pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("First"));
        ASSERT_TRUE(pPalette->saveResultsForSequence(pPalette->m_strSequenceID));
        ASSERT_EQ(oAnswer.m_lstBoxes.size(), 1);
        EXPECT_TRUE(oAnswer.m_lstBoxes[0].contains(QStringLiteral("\"First\"")));
    }
    lstEntries = indexEntries(oData.xml());
    ASSERT_EQ(lstEntries.size(), 2);
    // The overwritten result keeps its place in the list and gets a new file. The checks that
    // follow show the new file on disk and the old one gone, so no file is left that the index
    // does not name.
    EXPECT_EQ(lstEntries[0].first, QStringLiteral("First"));
    EXPECT_NE(lstEntries[0].second, strOld);
    EXPECT_FALSE(QFileInfo::exists(oData.xml() + QLatin1Char('/') + strOld));
    EXPECT_TRUE(QFileInfo::exists(oData.xml() + QLatin1Char('/') + lstEntries[0].second));

    // A read-only "XML" folder: nothing is saved and nothing new is listed.
    QFile::setPermissions(oData.xml(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        // The mode holds also when the test runs as root.
        hxtest::EnforcedFileModes oModes;
        ASSERT_FALSE(QFileInfo(oData.xml()).isWritable());
        WizardAnswer oAnswer(true);
        pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("Third"));
        EXPECT_FALSE(pPalette->saveResultsForSequence(pPalette->m_strSequenceID));
        EXPECT_EQ(indexEntries(oData.xml()).size(), 2);
    }
    // The right to write is given back because the following parts change the index, and because
    // the temporary folder could not be removed otherwise.
    QFile::setPermissions(oData.xml(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // An index entry whose file name leaves the folder deletes nothing outside it.
    const QString strOutside = oData.xml() + QStringLiteral("/../x.xml");
    {
        QFile oFile(strOutside);
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
    }
    {
        CPLSettingsFileWrapper oIndex(QStringLiteral("SURFACE"));
        ASSERT_EQ(oIndex.load(oData.xml() + QStringLiteral("/SURFACE.txt")), 0);
        oIndex.addSection(QStringLiteral("SURFACE"), QStringLiteral("Unsafe"), QStringLiteral("../x.xml"));
        ASSERT_EQ(oIndex.save(), 0);
    }
    // The index was changed behind the palette's back, so its list of results is read again before
    // the new name can be chosen.
    pPalette->m_pResultsTabControl->updateSavedResultsForSelSeqId(pPalette->m_strSequenceID);
    pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("Unsafe"));
    pPalette->onClickResultsDelete(false);
    EXPECT_TRUE(QFileInfo::exists(strOutside));
    // The entry names no result of the folder: it stays as it is.
    EXPECT_EQ(indexEntries(oData.xml()).size(), 3);
    EXPECT_EQ(CHXSMeshTPalette::safeResultPath(oData.xml(), QStringLiteral("../x.xml")), QString());
    // This path begins with the results folder and still leaves "XML": the two steps up undo
    // "SFMESHResults" and then "XML" itself. Checking only how the stored name begins would let it
    // through. An empty string is the sign of a refused path.
    EXPECT_EQ(CHXSMeshTPalette::safeResultPath(oData.xml(), QStringLiteral("SFMESHResults/../../x.xml")), QString());

    // Cancel on the save question keeps the surface unsaved.
    {
        WizardAnswer oAnswer(true, QMessageBox::Cancel);
        // The flag is set by hand, since only the question matters here. Cancel returns false,
        // which tells the caller not to go on, and leaves the flag set. No returns true and clears
        // it, because the user has given the surface up.
        pPalette->m_bResultModified = true;
        EXPECT_FALSE(pPalette->askToSaveExistingResults(true));
        EXPECT_TRUE(pPalette->m_bResultModified);
    }
    {
        WizardAnswer oAnswer(true, QMessageBox::No);
        EXPECT_TRUE(pPalette->askToSaveExistingResults(true));
        EXPECT_FALSE(pPalette->m_bResultModified);
    }
}

// Another sequence made current while a step works (the notification comes in a turn that the
// step serves, and the step holds closing, as a volume run does) with the palette's surface
// unsaved: following it would ask whether to save the surface, a box the step did not ask. No box
// comes up while the step works and the palette keeps its sequence; once the step has ended the
// question comes once and the palette follows the sequence made current. When the palette's own
// sequence is made current again before the step's end, nothing is asked and the surface stays
// unsaved.
TEST(SurfacePaletteRoad, AnotherSequenceMadeCurrentWhileAStepWorks_TheQuestionAndTheFollowWaitForTheStepsEnd)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    // Locals are destroyed in reverse order, so oOther goes before the palette does. The palette
    // is therefore told at the end of the test that this sequence is removed.
    OpenedSurfaceSequence oOther(QStringLiteral("Sphere"));
    ASSERT_TRUE(oOther.ok());
    pPalette->onSequenceAdded(oOther.sequence());
    const QString strOwn = oData.sequence()->getSequenceID();
    ASSERT_EQ(pPalette->m_strSequenceID, strOwn);
    ASSERT_NE(oOther.sequence()->getSequenceID(), strOwn);
    const struct {
        const char* pszWhat;
        std::vector<CHXSSequenceDataset*> lstMadeCurrent; // one a turn of the step
        bool bFollows;
    } rows[] = {{"the other sequence made current", {oOther.sequence()}, true},
                {"the other sequence, then the palette's own again", {oOther.sequence(), oData.sequence()}, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        ASSERT_EQ(pPalette->m_strSequenceID, strOwn);
        // A surface made and not saved.
        pPalette->m_bResultModified = true;
        bool bStepWorks = false;
        // The condition is kept with each box recorded, which lets the check at the end of the
        // loop tell boxes that came during the step from those that came after it.
        const hxtest::ShownBoxes oBoxes([&bStepWorks] { return bStepWorks; });
        WizardAnswer oAnswer(true, QMessageBox::No);
        {
            // Stands for the working step. While it lives, the palette must put off following
            // another sequence, and its end at the closing brace lets the waiting work go on.
            const hxtoolkit::CloseBlock oStep;
            bStepWorks = true;
            for (CHXSSequenceDataset* pCurrent : row.lstMadeCurrent) {
                // The notification is queued and then served by hxtoolkit::processEvents(), so it
                // reaches the palette in the middle of the step and not as a plain call from the
                // test. Each sequence of the row gets a turn of its own.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [&pPalette, pCurrent] { pPalette->onSequenceChanged(pCurrent); },
                    Qt::QueuedConnection);
                hxtoolkit::processEvents();
            }
            EXPECT_TRUE(oBoxes.boxes().empty()) << "a box came up while the step worked";
            EXPECT_EQ(pPalette->m_strSequenceID, strOwn);
            // The flag is cleared while the step still holds. From here on a box counts as one
            // shown after the work.
            bStepWorks = false;
        }
        // The step has ended: what waited for it runs from the event loop.
        if (row.bFollows) {
            // The wait ends as soon as the box has been recorded and gives up after ten seconds.
            // The text names the palette's own sequence, whose surface is at stake, and not the
            // one made current.
            EXPECT_TRUE(QTest::qWaitFor([&oAnswer] { return !oAnswer.m_lstBoxes.isEmpty(); }, 10000)) << "the question never came";
            ASSERT_EQ(oAnswer.m_lstBoxes.size(), 1) << oAnswer.m_lstBoxes.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(oAnswer.m_lstBoxes.first(), QStringLiteral("Save the Surface for sequence [%1]?").arg(strOwn));
            EXPECT_EQ(pPalette->m_strSequenceID, oOther.sequence()->getSequenceID());
            EXPECT_FALSE(pPalette->m_bResultModified);
            // Goes back to the first sequence for the next row. No question arises, since the
            // answer No has cleared the flag.
            pPalette->onSequenceChanged(oData.sequence());
        } else {
            // The event loop is served twice, so that work which only queues a further call on the
            // first turn would still show its box on the second.
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_TRUE(oAnswer.m_lstBoxes.isEmpty()) << oAnswer.m_lstBoxes.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(pPalette->m_strSequenceID, strOwn);
            EXPECT_TRUE(pPalette->m_bResultModified);
            // Cleared so that the removal of the other sequence and the end of the test do not
            // meet an unsaved surface.
            pPalette->m_bResultModified = false;
        }
        for (const hxtest::ShownBoxes::Box& box : oBoxes.boxes())
            EXPECT_FALSE(box.condition) << "a box came up while the step worked: " << box.text.toStdString();
    }
    pPalette->onSequenceRemoved(oOther.sequence());
}

// An overwrite whose index cannot be saved: the old result stays listed and readable, the file
// just written stays beside it (not listed).
TEST(SurfacePaletteRoad, OverwriteWhoseIndexCannotBeSaved_OldResultListedNewFileKept)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    ASSERT_TRUE(showOneTriangle(oData.sequence()));
    pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("First"));
    ASSERT_TRUE(pPalette->saveResultsForSequence(pPalette->m_strSequenceID));
    const auto lstSaved = indexEntries(oData.xml());
    ASSERT_EQ(lstSaved.size(), 1);
    const QString strIndex = oData.xml() + QStringLiteral("/SURFACE.txt");
    // The text is kept because the index file is destroyed during the test and has to be put back
    // before it can be compared.
    const QString strIndexText = fileText(strIndex);
    // While the overwrite question is up the index becomes a folder: it cannot be saved.
    bool bAsked = false;
    QTimer oTimer;
    QObject::connect(&oTimer, &QTimer::timeout, [&] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox)
            return;
        // The file is exchanged for a folder only at the first box, the overwrite question. By
        // then the palette has already found the name taken. Later boxes report the failure and
        // are answered with Ok, as they have no Yes button.
        if (!bAsked) {
            bAsked = true;
            QFile::remove(strIndex);
            QDir().mkpath(strIndex);
        }
        pBox->button(pBox->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok)->click();
    });
    oTimer.start(0);
    pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("First"));
    EXPECT_FALSE(pPalette->saveResultsForSequence(pPalette->m_strSequenceID));
    oTimer.stop();
    ASSERT_TRUE(bAsked);
    // The folder standing in the index's place is removed and the old text written back. This
    // shows that the old entry still leads to an existing file, so a failed overwrite costs the
    // user nothing.
    ASSERT_TRUE(QDir(strIndex).removeRecursively());
    {
        QFile oFile(strIndex);
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
        oFile.write(strIndexText.toUtf8());
    }
    EXPECT_EQ(indexEntries(oData.xml()), lstSaved);
    EXPECT_TRUE(QFileInfo::exists(oData.xml() + QLatin1Char('/') + lstSaved[0].second));
    // Two files: the old result and the one just written. The old file may be deleted only after
    // the index has been saved without it, and that did not happen here.
    EXPECT_EQ(QDir(oData.xml() + QStringLiteral("/SFMESHResults")).entryList(QDir::Files).size(), 2);
}

// The status bar's progress ends with the save's outcome: the failure text when the result file
// cannot be written (nothing listed), the success text once it is.
TEST(SurfacePaletteRoad, SaveOutcome_TheProgressBarEndsWithTheFailureOrTheSuccessText)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    ASSERT_TRUE(showOneTriangle(oData.sequence()));
    QWidget oBarParent;
    oBarParent.resize(600, 40);
    oBarParent.show();
    auto* pBar = new CHXSStatusProgressBar(&oBarParent);
    CHXProcess::setProgressBar(pBar);
    CHXProcess::setLongProcessIds(0);
    // The progress bar is process-wide, while the bar belongs to oBarParent. The guard is declared
    // after the parent and so runs before it: the process lets go of the bar before it is deleted,
    // even when an assertion leaves the test early.
    const auto oUninstall = qScopeGuard([] {
        CHXProcess::setLongProcessIds(0);
        CHXProcess::setDisableUserInteraction(false);
        CHXProcess::setProgressBar(nullptr);
    });
    // The label is a child of the bar and is found by its object name, which is therefore part of
    // what this test depends on.
    auto* pMessage = pBar->findChild<QLabel*>(QStringLiteral("m_pLblMsg"));
    ASSERT_NE(pMessage, nullptr);

    pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("First"));
    ASSERT_TRUE(pPalette->saveResultsForSequence(pPalette->m_strSequenceID));
    EXPECT_EQ(pMessage->text(), QStringLiteral("Mesh Data saved successfully"));
    const auto lstSaved = indexEntries(oData.xml());
    ASSERT_EQ(lstSaved.size(), 1);

    const QString strResults = oData.xml() + QStringLiteral("/SFMESHResults");
    // Only the results folder is closed to writing, while the index could still be changed. An
    // entry added in spite of the missing file would be found by the comparison with lstSaved.
    QFile::setPermissions(strResults, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        hxtest::EnforcedFileModes oModes;
        WizardAnswer oAnswer(true);
        // A new name, so no overwrite question comes up and the only box is the failure text. The
        // same text has to be in the bar, in the palette's hint and in that box.
        pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("Second"));
        EXPECT_FALSE(pPalette->saveResultsForSequence(pPalette->m_strSequenceID));
        EXPECT_EQ(pMessage->text(), QStringLiteral("Surface mesh saving failed."));
        EXPECT_EQ(pPalette->statusHint(), QStringLiteral("Surface mesh saving failed."));
        EXPECT_EQ(oAnswer.m_lstBoxes, QStringList{QStringLiteral("Surface mesh saving failed.")});
    }
    QFile::setPermissions(strResults, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(indexEntries(oData.xml()), lstSaved);
    // The one file of the first save is left. The failed save must not leave a partial file
    // behind.
    EXPECT_EQ(QDir(strResults).entryList(QDir::Files).size(), 1);
}

// A name the index would read back as another one is refused at saving, with the character named;
// a name with spaces around it is stored as the index reads it back.
TEST(SurfacePaletteRoad, SaveUnderARefusedName_NothingSavedAndTheCharacterNamed)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    ASSERT_TRUE(showOneTriangle(oData.sequence()));
    // The first save refused makes no "XML" folder.
    ASSERT_FALSE(QFileInfo::exists(oData.xml()));
    {
        WizardAnswer oAnswer(true, QMessageBox::Ok);
        pPalette->m_pSavedResultsCB->setEditText(hxtest::refusedMenuNames().first().name);
        EXPECT_FALSE(pPalette->saveResultsForSequence(pPalette->m_strSequenceID));
        // Comparing the whole list checks the wording and also that exactly one box was shown.
        EXPECT_EQ(oAnswer.m_lstBoxes, QStringList{hxtest::refusedMenuNames().first().message});
        EXPECT_FALSE(QFileInfo::exists(oData.xml()));
    }
    pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("  Spaced  "));
    ASSERT_TRUE(pPalette->saveResultsForSequence(pPalette->m_strSequenceID));
    const auto lstEntries = indexEntries(oData.xml());
    ASSERT_EQ(lstEntries.size(), 1);
    EXPECT_EQ(lstEntries[0].first, QStringLiteral("Spaced"));
    for (const hxtest::RefusedMenuName& c : hxtest::refusedMenuNames()) {
        SCOPED_TRACE(c.what);
        WizardAnswer oAnswer(true, QMessageBox::Ok);
        pPalette->m_pSavedResultsCB->setEditText(c.name);
        EXPECT_FALSE(pPalette->saveResultsForSequence(pPalette->m_strSequenceID));
        EXPECT_EQ(oAnswer.m_lstBoxes, QStringList{c.message});
        EXPECT_EQ(indexEntries(oData.xml()), lstEntries);
        // Every refused name leaves the folder with the single file of "Spaced", so the name is
        // checked before a result file is written and not only when the index is.
        EXPECT_EQ(QDir(oData.xml() + QStringLiteral("/SFMESHResults")).entryList(QDir::Files).size(), 1);
    }
}

// Without its results folder a result is not deleted: "Folder not found." and the index as it was.
// An index that is there but does not read stops Load and a rename with the index's own texts.
TEST(SurfacePaletteRoad, MissingResultsFolderAndUnreadableIndex_IndexKeptAndTheirTextsSaid)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    ASSERT_TRUE(showOneTriangle(oData.sequence()));
    pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("First"));
    pPalette->onClickResultsSave();
    const auto lstSaved = indexEntries(oData.xml());
    ASSERT_EQ(lstSaved.size(), 1);

    hxtest::PostedLogEntries oLog;
    // The folder is removed while the index still lists its result. Delete then has no file to
    // work on and must not take that as a reason to drop the entry.
    ASSERT_TRUE(QDir(oData.xml() + QStringLiteral("/SFMESHResults")).removeRecursively());
    pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("First"));
    pPalette->onClickResultsDelete(false);
    EXPECT_TRUE(oLog.contains(QStringLiteral("Folder not found."), 3));
    EXPECT_EQ(indexEntries(oData.xml()), lstSaved);

    // A name typed over "First", then the index is spoilt before Return.
    pPalette->m_pResultsTabControl->updateSavedResultsForSelSeqId(pPalette->m_strSequenceID);
    // Choosing "First" from the list makes it the result to be renamed. The text typed over it
    // afterwards is the new name, and nothing is carried out until Return.
    pPalette->m_pSavedResultsCB->setCurrentIndex(pPalette->m_pSavedResultsCB->findText(QStringLiteral("First")));
    QLineEdit* pNameEdit = pPalette->m_pSavedResultsCB->lineEdit();
    ASSERT_NE(pNameEdit, nullptr);
    pNameEdit->selectAll();
    QTest::keyClicks(pNameEdit, QStringLiteral("Renamed"));
    const QString strIndex = oData.xml() + QStringLiteral("/SURFACE.txt");
    {
        QFile oFile(strIndex);
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        oFile.write("*** a head line without its colon\nMenuName=First\n");
    }
    // Keeps the spoilt text to compare with at the end. An index that could not be read must not
    // be written back either, as that would replace what is left of it with an empty one.
    const QString strSpoilt = fileText(strIndex);
    oLog.clear();
    {
        WizardAnswer oAnswer(true, QMessageBox::Ok);
        QTest::keyClick(pNameEdit, Qt::Key_Return);
        EXPECT_EQ(oAnswer.m_lstBoxes, QStringList{QStringLiteral("Unable to load Mesh data")});
    }
    EXPECT_TRUE(oLog.contains(QStringLiteral("Unable to load SURFACE.txt file"), 1));
    EXPECT_EQ(pPalette->statusHint(), QStringLiteral("Unable to rename Surface Meshes results..."));
    // The log is emptied so that the message looked for below must come from the load and not from
    // the rename before it.
    oLog.clear();
    {
        WizardAnswer oAnswer(true, QMessageBox::Ok);
        pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("First"));
        pPalette->onClickResultsLoad();
        EXPECT_EQ(oAnswer.m_lstBoxes, QStringList{QStringLiteral("Unable to load Mesh data")});
    }
    EXPECT_TRUE(oLog.contains(QStringLiteral("Unable to load SURFACE.txt file"), 1));
    // The name cannot be judged when the index did not read, so the user must not be told that the
    // result doesn't exist.
    EXPECT_FALSE(oLog.contains(QStringLiteral("No results exist with this name."), 3));
    EXPECT_EQ(fileText(strIndex), strSpoilt);
}

// Feeds the palette index entries whose stored file names are unfit and tries both Load and Delete
// on each. A load has to fail with the scene's triangle still there, a delete has to leave every
// target file intact.
TEST(SurfacePaletteRoad, HostileIndexEntries_LoadAndDeleteTouchNothingOutsideAndKeepTheIndex)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    ASSERT_TRUE(loadOneTriangle(pMesh));
    const hxtest::HostileResultEntries oTargets(oData.xml(), QStringLiteral("SFMESHResults"));
    const QString strIndex = oData.xml() + QStringLiteral("/SURFACE.txt");
    // One instance answers Yes throughout the loop. Nothing is thus spared by a declined question:
    // what protects the files must be the check of the entry itself.
    WizardAnswer oAnswer(true, QMessageBox::Yes);
    for (const hxtest::HostileResultEntries::Entry& e : oTargets.table()) {
        SCOPED_TRACE(e.what);
        const QByteArray baIndex =
            hxtest::HostileResultEntries::indexText(QStringLiteral("SURFACE"), QStringLiteral("Hostile"), e.stored);
        hxtest::HostileResultEntries::write(strIndex, baIndex);
        // The index is written anew for each entry, so the palette's list has to be read again
        // before the name is entered.
        pPalette->m_pResultsTabControl->updateSavedResultsForSelSeqId(pPalette->m_strSequenceID);
        pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("Hostile"));
        pPalette->onClickResultsLoad();
        EXPECT_EQ(pPalette->statusHint(), QStringLiteral("Surface mesh loading failed."));
        EXPECT_EQ(pMesh->getNumOfVertices(), 3u);
        EXPECT_EQ(hxtest::HostileResultEntries::read(strIndex), baIndex);
        // The name is entered a second time because the failed load may have changed the text of
        // the box, and Delete works on the name shown there.
        pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("Hostile"));
        pPalette->onClickResultsDelete(false);
        EXPECT_TRUE(oTargets.targetsIntact());
        // An entry that merely names a file that isn't there is excepted from this check, so the
        // index may change for it. For all other entries the index has to keep its bytes.
        if (!e.missingFile) {
            EXPECT_EQ(hxtest::HostileResultEntries::read(strIndex), baIndex);
        }
    }
}

// Writes files that are wrong in one respect each and expects the load to refuse them before it
// touches the scene. The triangle with height 1 in its last vertex serves as the mark: three
// vertices and vertices()[8] equal to 1 mean that nothing was replaced.
TEST(SurfacePaletteRoad, CorruptResultFiles_LeaveSceneUnchanged)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    const float aTriangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 1};
    const unsigned int aIndices[3] = {0, 1, 2};
    ASSERT_TRUE(pMesh->loadData(aTriangle, 3, aIndices, 1, DiffColor{1, 0, 0}));
    QDir().mkpath(oData.xml());
    const QString strPath = oData.xml() + QStringLiteral("/t.xml");
    // Wraps a body in a valid file head and overwrites the same file each time. The root's
    // attributes are a parameter, so that the version can be varied.
    const auto write = [&](const QString& strRoot, const QString& strBody) {
        QFile oFile(strPath);
        oFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
        oFile.write(("<?xml version=\"1.0\"?>\n<!DOCTYPE HX3.0.Analysis.Data>\n<HX3.0.Analysis.Data " + strRoot + ">"
                     + strBody + "</HX3.0.Analysis.Data>\n").toUtf8());
    };
    const QString strV = QString::fromLatin1(HXHexText::encode(aTriangle, 9));
    // Three vertices allow the indices 0 to 2, so 3 is the smallest value out of range.
    const unsigned int aOut[3] = {0, 1, 3};
    const QString strT = QString::fromLatin1(HXHexText::encode(aIndices, 3));
    const QString strBad = QString::fromLatin1(HXHexText::encode(aOut, 3));
    // The element names come in as parameters, which allows the same block to be written with
    // vertices and triangles swapped. The smoothed counts are given but the smoothed arrays are
    // left out, which alone is no fault, as the last check of this test shows.
    const auto block = [](const QString& strFirst, const QString& strSecond, const QString& strV, const QString& strT) {
        return QStringLiteral("<HX3.0.SLA.Data><HX3.0.SLA.Mesh.Data Total.Vertices=\"3\" Total.Triangles=\"1\" "
                              "Total.Vertices.Smooth=\"3\" Total.Triangles.Smooth=\"1\"><%1 Text.Data=\"%3\"/>"
                              "<%2 Text.Data=\"%4\"/></HX3.0.SLA.Mesh.Data></HX3.0.SLA.Data>")
            .arg(strFirst, strSecond, strV, strT);
    };
    const QString strVertices = QStringLiteral("HX3.0.SLA.Original.Mesh.Vertices");
    const QString strTriangles = QStringLiteral("HX3.0.SLA.Original.Mesh.Triangles");
    struct Case {
        const char* pszName;
        QString strRoot, strBody;
    };
    // Each case changes one thing about a file that would load. The short text keeps 20 of the 72
    // digits that nine floats take, and the fourth case replaces only the first digit, so its
    // length is still right.
    const QList<Case> lstCases = {
        {"version 3.0", QStringLiteral("Version=\"3.0\""), block(strVertices, strTriangles, strV, strT)},
        {"elements out of order", QStringLiteral("Version=\"2.0\""), block(strTriangles, strVertices, strT, strV)},
        {"short text", QStringLiteral("Version=\"2.0\""), block(strVertices, strTriangles, strV.left(20), strT)},
        {"not hexadecimal", QStringLiteral("Version=\"2.0\""),
         block(strVertices, strTriangles, QStringLiteral("G") + strV.mid(1), strT)},
        {"index out of range", QStringLiteral("Version=\"2.0\""), block(strVertices, strTriangles, strV, strBad)},
    };
    for (const Case& c : lstCases) {
        write(c.strRoot, c.strBody);
        EXPECT_FALSE(pPalette->loadMeshDataFromXML(strPath)) << c.pszName;
        EXPECT_EQ(pMesh->getNumOfVertices(), 3u) << c.pszName;
        EXPECT_EQ(pMesh->vertices()[8], 1.0f) << c.pszName;
    }
    // A saved file of a larger surface cut off inside its triangles, and the same file with one
    // wrong digit deep inside its vertex text.
    {
        std::vector<float> vecGrid;
        std::vector<unsigned int> vecCells;
        const int nx = 60, ny = 40;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                vecGrid.insert(vecGrid.end(), {float(i), float(j), std::sin(0.2f * float(i))});
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                const unsigned v = unsigned(j * nx + i);
                vecCells.insert(vecCells.end(), {v, v + 1, v + unsigned(nx)});
            }
        C3DMesh oSaved{QString()};
        ASSERT_TRUE(oSaved.loadData(vecGrid.data(), vecGrid.size() / 3, vecCells.data(), vecCells.size() / 3,
                                    DiffColor{0.6f, 0.6f, 0.6f}));
        // The triangle is copied aside, since the scene is needed for a moment to save the larger
        // surface. It is put back before the broken files are read, so the checks of the mark
        // still apply.
        const C3DMesh oScene(*pMesh);
        *pMesh = oSaved;
        oData.sequence()->setBackMesh();
        ASSERT_TRUE(pPalette->saveSLADataToXML(strPath));
        *pMesh = oScene;
        oData.sequence()->setBackMesh();
        QFile oFile(strPath);
        ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
        const QByteArray oWhole = oFile.readAll();
        oFile.close();
        // indexOf() gives -1 when the text is absent. Both positions are asserted to be above 0
        // before they are used as offsets.
        const int nTriangles = oWhole.indexOf("HX3.0.SLA.Original.Mesh.Triangles Text.Data=\"");
        const char* pszVertices = "HX3.0.SLA.Original.Mesh.Vertices Text.Data=\"";
        const int nVertices = oWhole.indexOf(pszVertices);
        ASSERT_GT(nTriangles, 0);
        ASSERT_GT(nVertices, 0);
        QByteArray oWrongDigit = oWhole;
        // Eight digits make one value, so this is the sixth digit of value number 1001, counted
        // from zero, among the 7200 of the vertex text. The length stays right, and the error lies
        // too deep to be found by looking at the beginning alone.
        oWrongDigit[nVertices + int(std::strlen(pszVertices)) + 8 * 1001 + 5] = 'g';
        // The triangle text has 2301 * 3 values of eight digits, 55224 in all, so a cut about 5000
        // characters in ends the file in the middle of the text. By then the vertices have been
        // read in full, and still they must not reach the scene.
        for (const auto& oBroken : {std::make_pair("cut off inside the triangles", oWhole.left(nTriangles + 5000)),
                                    std::make_pair("a wrong digit inside the vertices", oWrongDigit)}) {
            ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
            oFile.write(oBroken.second);
            oFile.close();
            EXPECT_FALSE(pPalette->loadMeshDataFromXML(strPath)) << oBroken.first;
            EXPECT_EQ(pMesh->getNumOfVertices(), 3u) << oBroken.first;
            EXPECT_EQ(pMesh->vertices()[8], 1.0f) << oBroken.first;
        }
    }
    // A sound file reads, without the smoothed texts the shown mesh is the original one.
    const float aOther[9] = {0, 0, 0, 2, 0, 0, 0, 2, 2};
    // Height 2 in place of 1 tells the loaded triangle from the one in the scene. The success also
    // shows that the files refused above were not refused because of the head and frame that
    // write() puts around them.
    write(QStringLiteral("Version=\"2.0\""), block(strVertices, strTriangles, QString::fromLatin1(HXHexText::encode(aOther, 9)), strT));
    EXPECT_TRUE(pPalette->loadMeshDataFromXML(strPath));
    EXPECT_EQ(pMesh->vertices()[8], 2.0f);
}

// A surface file may carry photon densities, one map per wavelength. The test covers which maps
// are refused, under which key the good ones arrive at the scene manager, and that their length
// follows the original mesh and not the shown one.
TEST(SurfacePaletteRoad, SimulatedDensitiesWithTheSurface_BecomeTheSceneOriginalMaps)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(oData.sequence());
    ASSERT_NE(pWindow, nullptr);
    C3DSGManager* pManager = pWindow->get3DSGManager();
    ASSERT_NE(pManager, nullptr);
    QDir().mkpath(oData.xml());
    const QString strPath = oData.xml() + QStringLiteral("/d.xml");
    const float aTriangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 1};
    const unsigned int aIndices[3] = {0, 1, 2};
    const float a600[3] = {1.5f, 0.0f, -2.0f}, a620[3] = {3.0f, 4.0f, 5.0f};
    QString strMesh =
        QStringLiteral("<HX3.0.SLA.Mesh.Data Total.Vertices=\"3\" Total.Triangles=\"1\" Total.Vertices.Smooth=\"3\" "
                       "Total.Triangles.Smooth=\"1\"><HX3.0.SLA.Original.Mesh.Vertices Text.Data=\"%1\"/>"
                       "<HX3.0.SLA.Original.Mesh.Triangles Text.Data=\"%2\"/></HX3.0.SLA.Mesh.Data>")
            .arg(HXHexText::encodeText(aTriangle, 9), HXHexText::encodeText(aIndices, 3));
    // The announced count is passed as text and apart from the list, so a test can announce more
    // maps than there are or a word in place of a number. Wavelengths are given by position: the
    // first text gets 600, the second 620.
    const auto densities = [](const QString& strCount, const QStringList& lstTexts) {
        QString strBlock = QStringLiteral("<HX3.0.BTOM.Simulated.Photon.Density NumWavelength=\"%1\">").arg(strCount);
        for (int i = 0; i < lstTexts.size(); ++i)
            strBlock += QStringLiteral("<HX3.0.BTOM.Simulated.Photon.Density.Values Wavelength=\"%1\" Text.Data=\"%2\"/>")
                            .arg(600 + 20 * i)
                            .arg(lstTexts.at(i));
        return strBlock + QStringLiteral("</HX3.0.BTOM.Simulated.Photon.Density>");
    };
    // strMesh is captured by reference. When it is given another mesh further down, the following
    // calls write that mesh without any change here.
    const auto load = [&](const QString& strDensities) {
        QFile oFile(strPath);
        oFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
        oFile.write(("<?xml version=\"1.0\"?>\n<!DOCTYPE HX3.0.Analysis.Data>\n<HX3.0.Analysis.Data Version=\"2.0\">"
                     "<HX3.0.SLA.Data>" + strMesh + strDensities + "</HX3.0.SLA.Data></HX3.0.Analysis.Data>\n").toUtf8());
        oFile.close();
        return pPalette->loadMeshDataFromXML(strPath);
    };
    const QString str600 = HXHexText::encodeText(a600, 3), str620 = HXHexText::encodeText(a620, 3);

    // A map that cannot be read hands nothing over.
    const struct {
        const char* pszName;
        QString strBlock;
    } aRefused[] = {
        {"a short map", densities(QStringLiteral("2"), {str600, str620.left(16)})},
        {"a character that is no digit", densities(QStringLiteral("2"), {str600, QStringLiteral("G") + str620.mid(1)})},
        {"fewer maps than announced", densities(QStringLiteral("3"), {str600, str620})},
        {"an unreadable count", densities(QStringLiteral("two"), {str600, str620})},
    };
    for (const auto& c : aRefused) {
        // The maps are cleared before each case. Without this, a map left from an earlier load
        // could be mistaken for one handed over now.
        pManager->clearOriginalPhotonDensities();
        EXPECT_FALSE(load(c.strBlock)) << c.pszName;
        EXPECT_EQ(pManager->originalPhotonDensity(QStringLiteral("600")), nullptr) << c.pszName;
    }

    // Every map comes back under its wavelength, one value per vertex.
    ASSERT_TRUE(load(densities(QStringLiteral("2"), {str600, str620})));
    const std::vector<float>* p600 = pManager->originalPhotonDensity(QStringLiteral("600"));
    const std::vector<float>* p620 = pManager->originalPhotonDensity(QStringLiteral("620"));
    ASSERT_TRUE(p600 && p620);
    EXPECT_EQ(*p600, (std::vector<float>{1.5f, 0.0f, -2.0f}));
    EXPECT_EQ(*p620, (std::vector<float>{3.0f, 4.0f, 5.0f}));
    // A surface file without densities leaves the maps as they are.
    ASSERT_TRUE(load(QString()));
    // The map is looked up again, not read through p620, because the pointer taken earlier may no
    // longer hold after another load.
    ASSERT_NE(pManager->originalPhotonDensity(QStringLiteral("620")), nullptr);
    EXPECT_EQ(*pManager->originalPhotonDensity(QStringLiteral("620")), (std::vector<float>{3.0f, 4.0f, 5.0f}));

    // A shown surface refined after the simulation (four vertices, two triangles): the maps hold
    // one value per vertex of the original mesh and come back with it; the refined surface shows.
    const float aSquare[12] = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1};
    const unsigned int aTwo[6] = {0, 1, 2, 1, 3, 2};
    strMesh = QStringLiteral("<HX3.0.SLA.Mesh.Data Total.Vertices=\"3\" Total.Triangles=\"1\" Total.Vertices.Smooth=\"4\" "
                             "Total.Triangles.Smooth=\"2\"><HX3.0.SLA.Original.Mesh.Vertices Text.Data=\"%1\"/>"
                             "<HX3.0.SLA.Original.Mesh.Triangles Text.Data=\"%2\"/>"
                             "<HX3.0.SLA.Smooth.Mesh.Vertices Text.Data=\"%3\"/>"
                             "<HX3.0.SLA.Smooth.Mesh.Triangles Text.Data=\"%4\"/></HX3.0.SLA.Mesh.Data>")
                  .arg(HXHexText::encodeText(aTriangle, 9), HXHexText::encodeText(aIndices, 3),
                       HXHexText::encodeText(aSquare, 12), HXHexText::encodeText(aTwo, 6));
    pManager->clearOriginalPhotonDensities();
    const float a640[3] = {7.0f, 8.0f, 9.0f};
    // As the only text of the block, this map is stored under "600", which is the key looked up
    // below whatever the array is called. It has three values, matching the original mesh, while
    // the shown mesh has four vertices.
    ASSERT_TRUE(load(densities(QStringLiteral("1"), {HXHexText::encodeText(a640, 3)})));
    EXPECT_EQ(oData.sequence()->get3DMesh()->getNumOfVertices(), 4u);
    ASSERT_NE(pManager->originalPhotonDensity(QStringLiteral("600")), nullptr);
    EXPECT_EQ(*pManager->originalPhotonDensity(QStringLiteral("600")), (std::vector<float>{7.0f, 8.0f, 9.0f}));
    // A map of the shown mesh's count is no map of the original one: refused, nothing handed over.
    const float a4[4] = {1, 2, 3, 4};
    pManager->clearOriginalPhotonDensities();
    // Four values match the shown mesh and not the original one with its three vertices, so the
    // whole file is refused.
    EXPECT_FALSE(load(densities(QStringLiteral("1"), {HXHexText::encodeText(a4, 4)})));
    EXPECT_EQ(pManager->originalPhotonDensity(QStringLiteral("600")), nullptr);
}

// Covers the request for a surface that comes from a tomography run, in which no dialog may
// appear. It is served by making and saving a surface, by loading the selected result, or not at
// all. In each of the three cases the one-click mode must be off afterwards.
TEST(SurfacePaletteRoad, OneClickRequest_MakesAndSavesASurfaceOrLoadsTheSavedOneAndEndsWithItsRun)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    // A tomography run without a surface asks the sequence for one in the one-click mode.
    CHXProcess::setOneclick3DSurfaceGeneration(true);
    {
        WizardAnswer oAnswer(true);
        // The result is checked right after the emit, so the palette has to serve the request
        // before the signal returns. The answering object is there to count dialogs and to keep an
        // unexpected one from blocking the test.
        emit oData.sequence()->need3DMeshForReconstruction();
        EXPECT_EQ(oAnswer.m_nWizards, 0);
        EXPECT_TRUE(oAnswer.m_lstBoxes.isEmpty()) << oAnswer.m_lstBoxes.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_FALSE(CHXProcess::isOneclick3DMeshGeneration());
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    ASSERT_TRUE(pMesh && pMesh->isValid());
    const unsigned long nVertices = pMesh->getNumOfVertices();
    // The surface made is kept as a result.
    auto lstEntries = indexEntries(oData.xml());
    ASSERT_EQ(lstEntries.size(), 1);
    EXPECT_EQ(lstEntries[0].first, QStringLiteral("SURFACE_1"));
    EXPECT_EQ(savedVertices(oData.xml() + QLatin1Char('/') + lstEntries[0].second).size(), nVertices * 3);
    EXPECT_FALSE(pPalette->m_bResultModified);

    // With a saved result selected the next request loads it in place of a new surface.
    ASSERT_TRUE(loadOneTriangle(pMesh));
    pPalette->m_pResultsTabControl->updateSavedResultsForSelSeqId(oData.sequence()->getSequenceID());
    ASSERT_EQ(pPalette->m_pSavedResultsCB->currentText(), QStringLiteral("SURFACE_1"));
    ASSERT_TRUE(pPalette->m_pLoadResultsBtn->isEnabled());
    CHXProcess::setOneclick3DSurfaceGeneration(true);
    {
        WizardAnswer oAnswer(true);
        emit oData.sequence()->need3DMeshForReconstruction();
        EXPECT_EQ(oAnswer.m_nWizards, 0);
    }
    EXPECT_FALSE(CHXProcess::isOneclick3DMeshGeneration());
    EXPECT_EQ(oData.sequence()->get3DMesh()->getNumOfVertices(), nVertices);
    expectSubjectSurfaceShownAs(oData.sequence(), QStringLiteral("SURFACE_1"));
    // Still one entry: a loaded surface is not saved again as a second result.
    EXPECT_EQ(indexEntries(oData.xml()).size(), 1);

    // Generate Surface afterwards goes through the crop-and-threshold wizard again.
    {
        // The wizard is cancelled on its first page. It is enough to see that it comes up, which
        // shows that the one-click mode did not stay behind and skip it.
        WizardAnswer oAnswer(false);
        pPalette->onClickCreateMesh();
        EXPECT_EQ(oAnswer.m_nWizards, 1);
    }

    // A request the palette cannot serve (its sequence is gone) makes nothing and still ends the mode.
    pPalette->m_strSequenceID = QStringLiteral("no such sequence");
    pPalette->m_pResultsTabControl->setStatusOfButtons(false, false, false);
    CHXProcess::setOneclick3DSurfaceGeneration(true);
    pPalette->onNeed3DMeshForReconstruction();
    EXPECT_FALSE(CHXProcess::isOneclick3DMeshGeneration());
    EXPECT_EQ(indexEntries(oData.xml()).size(), 1);
}

// The crop chosen in the wizard has to appear as a box in the image window of the view, whether
// that window is already open or is opened later. Both orders are run on the same dataset, with
// its state set back in between.
TEST(SurfacePaletteRoad, WizardCrop_ShownInTheImageWindowOpenedBeforeOrAfterTheRun)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    CHXSSequenceWindow* pWindow = oData.window();
    hxtest::serveMemberWindows(pWindow);
    auto pPalette = paletteFor(oData.sequence());
    CHXSDataset* pDataset = oData.sequence()->getDatasets().value(0);
    ASSERT_NE(pDataset, nullptr);
    SLayoutControl* pLayout = pDataset->getToolInfo()->getLayout();
    const auto generate = [&] {
        WizardAnswer oAnswer(true);
        pPalette->onClickCreateMesh();
        return oAnswer.m_nWizards >= 2 && oAnswer.m_bCropValid;
    };
    // Takes the window out of the map before deleting it, so the next pass starts without a window
    // and the lookup finds no dead pointer.
    const auto closeImageWindow = [pDataset] {
        CHXSImageWindow* p = CHXSImageWindow::getImageWindow(pDataset);
        CHXSImageWindow::m_oDatasetWindowMap.remove(pDataset);
        delete p;
    };
    // The box is drawn: the view's picture changes where the box is taken away.
    const auto boxDrawn = [](CHXSImageView* pView) {
        const QImage oWith = pView->grabFramebuffer();
        // The box is switched off only for the second picture and on again afterwards, so the view
        // is left as the run made it. The pixels that differ between the two pictures belong to
        // the box.
        pView->redrawCropRect(false);
        const QImage oWithout = pView->grabFramebuffer();
        pView->redrawCropRect(true);
        return differingPixels(oWith, oWithout);
    };
    for (const bool bOpenBefore : {false, true}) {
        SCOPED_TRACE(bOpenBefore ? "window open during the run" : "window opened after the run");
        // The run is expected to turn the crop on and the distance display off, so both start the
        // other way round. The empty crop rectangle removes the one the previous pass has left.
        pLayout->bCrop = false;
        pLayout->bDistance = true;
        pDataset->setCropRect(0, 0, 0, 0);
        if (bOpenBefore) {
            ASSERT_EQ(pWindow->displayChildWindow(pDataset->getClickNumber(), false), HXS_NO_PROBLEM);
            // The window is open and shows no box yet. A box found later must have been brought by
            // the run and not by the opening.
            ASSERT_FALSE(CHXSImageWindow::getImageWindow(pDataset)->getImageView()->isCropShown());
        }
        ASSERT_TRUE(generate());
        EXPECT_TRUE(pLayout->bCrop);
        EXPECT_FALSE(pLayout->bDistance);
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        pDataset->getCropRect(x1, y1, x2, y2);
        // An empty or inverted rectangle would fail here. The reset to zeros above makes sure that
        // the values come from this run.
        EXPECT_TRUE(x1 < x2 && y1 < y2) << x1 << " " << y1 << " " << x2 << " " << y2;
        if (!bOpenBefore) {
            ASSERT_EQ(pWindow->displayChildWindow(pDataset->getClickNumber(), false), HXS_NO_PROBLEM);
        }
        CHXSImageWindow* pImageWindow = CHXSImageWindow::getImageWindow(pDataset);
        ASSERT_NE(pImageWindow, nullptr);
        ASSERT_TRUE(hxgltest::showAndWait(*pImageWindow));
        CHXSImageView* pView = pImageWindow->getImageView();
        ASSERT_NE(pView, nullptr);
        EXPECT_TRUE(pView->isCropShown());
        EXPECT_GT(boxDrawn(pView), 20);
        closeImageWindow();
    }
}

// Loading a surface must have two side effects beyond the mesh: its smoothing and refine controls
// become usable, and the volume of a tomography result is no longer marked as loaded.
TEST(SurfacePaletteRoad, LoadedSurface_EnablesItsSmoothingAndLeavesNoReconstructionMarkedLoaded)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    ASSERT_TRUE(showOneTriangle(oData.sequence()));
    pPalette->onClickResultsSave();
    ASSERT_EQ(indexEntries(oData.xml()).size(), 1);
    // A tomography result shown with the sequence: its volume is marked as a loaded result.
    C3DVolume* pVolume = oData.sequence()->get3DVolume();
    ASSERT_NE(pVolume, nullptr);
    // The mark is set by hand, which saves a real reconstruction. Together with the two controls
    // disabled below, every state checked at the end is first put into its opposite.
    pVolume->setResultLoadedStatus(true);
    pPalette->m_pMeshsmoothspinBox->setEnabled(false);
    pPalette->m_pMeshRefineBtn->setEnabled(false);
    pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("SURFACE_1"));
    pPalette->onClickResultsLoad();
    ASSERT_EQ(pPalette->statusHint(), QStringLiteral("Surface mesh loaded successfully."));
    EXPECT_TRUE(pPalette->m_pMeshsmoothspinBox->isEnabled());
    EXPECT_TRUE(pPalette->m_pMeshRefineBtn->isEnabled());
    EXPECT_TRUE(pPalette->m_pMeshResotreBtn->isEnabled());
    EXPECT_EQ(pPalette->m_pMeshsmoothspinBox->value(), 0);
    EXPECT_FALSE(pVolume->getResultLoadedStatus());
}

// A smoothing step refills the name box with the next proposed name: Return typed into the
// smoothing box afterwards is no rename and leaves the saved results as they were, while a name
// typed into the name box and Return renames the chosen result.
TEST(SurfacePaletteRoad, ReturnAfterSmoothing_RenamesNothingAndATypedNameStillRenames)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    ASSERT_TRUE(showOneTriangle(oData.sequence()));
    pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("First"));
    pPalette->onClickResultsSave();
    const auto lstSaved = indexEntries(oData.xml());
    ASSERT_EQ(lstSaved.size(), 1);
    ASSERT_EQ(lstSaved[0].first, QStringLiteral("First"));
    const QString strSavedFile = oData.xml() + QLatin1Char('/') + lstSaved[0].second;
    const QString strSavedText = fileText(strSavedFile);
    ASSERT_FALSE(strSavedText.isEmpty());
    ASSERT_FALSE(pPalette->m_bResultModified);

    hxtest::PostedLogEntries oLog;
    const QString strFailed = QStringLiteral("Unable to rename Surface Meshes results...");
    pPalette->m_pSmoothingCB->setCurrentText(QStringLiteral("High"));
    ASSERT_EQ(pPalette->m_pSmoothingCB->currentText(), QStringLiteral("High"));
    QSpinBox* pCount = pPalette->m_pMeshsmoothspinBox;
    // The surface was put into the scene directly and not generated or loaded, so nothing has
    // enabled the box. A disabled one would take no keys.
    pCount->setEnabled(true);
    // With the old number selected, the typed digit replaces it. Otherwise it would be added to
    // the digits already there.
    pCount->selectAll();
    QTest::keyClicks(pCount, QStringLiteral("2"));
    ASSERT_EQ(pCount->value(), 2);
    // The smoothing step ran: the surface is unsaved and the name box proposes a new name.
    ASSERT_TRUE(pPalette->m_bResultModified);
    ASSERT_NE(pPalette->m_pSavedResultsCB->currentText(), QStringLiteral("First"));
    // The key goes to the smoothing box. The name box now shows a proposed name that differs from
    // "First", and the key must not be taken as the confirmation of a rename to it.
    QTest::keyClick(pCount, Qt::Key_Return);
    EXPECT_FALSE(oLog.contains(strFailed, 16));
    EXPECT_NE(pPalette->statusHint().toStdString(), strFailed.toStdString());
    EXPECT_EQ(indexEntries(oData.xml()), lstSaved);
    EXPECT_EQ(fileText(strSavedFile), strSavedText);

    // A name typed over the saved one, then Return: the result is renamed, its file kept.
    QLineEdit* pNameEdit = pPalette->m_pSavedResultsCB->lineEdit();
    ASSERT_NE(pNameEdit, nullptr);
    pPalette->m_pSavedResultsCB->setCurrentIndex(pPalette->m_pSavedResultsCB->findText(QStringLiteral("First")));
    pNameEdit->selectAll();
    QTest::keyClicks(pNameEdit, QStringLiteral("Renamed"));
    QTest::keyClick(pNameEdit, Qt::Key_Return);
    EXPECT_EQ(pPalette->statusHint(), QStringLiteral("Surface Meshes results renamed..."));
    // Only the name has changed: the entry still points to the same file, whose text is compared
    // in the next check.
    EXPECT_EQ(indexEntries(oData.xml()), (QList<QPair<QString, QString>>{qMakePair(QStringLiteral("Renamed"), lstSaved[0].second)}));
    EXPECT_EQ(fileText(strSavedFile), strSavedText);
    EXPECT_FALSE(oLog.contains(strFailed, 16));

    // A name typed over a saved one without Return, then something else before the Return:
    // another saved result chosen from the list, or a smoothing step whose refill proposes a new
    // name. The typed name is no longer in the box: Return renames nothing and shows no box.
    ASSERT_TRUE(showOneTriangle(oData.sequence()));
    pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("Second"));
    pPalette->onClickResultsSave();
    const auto lstTwo = indexEntries(oData.xml());
    ASSERT_EQ(lstTwo.size(), 2);
    const struct {
        const char* what;
        std::function<void()> between;
    } betweens[] = {
        {"another saved result chosen",
         [&] {
             pPalette->m_pSavedResultsCB->setCurrentIndex(pPalette->m_pSavedResultsCB->findText(QStringLiteral("Second")));
         }},
        {"a smoothing step",
         [&] {
             pCount->selectAll();
             // The count was 2 before, so 3 is a change and starts a new smoothing step. Typing
             // the same number again would change nothing.
             QTest::keyClicks(pCount, QStringLiteral("3"));
             ASSERT_TRUE(pPalette->m_bResultModified);
         }},
    };
    for (const auto& b : betweens) {
        SCOPED_TRACE(b.what);
        // Both rows start from the chosen result "Renamed" with a name typed over it, whatever the
        // row before left in the box.
        pPalette->m_pSavedResultsCB->setCurrentIndex(pPalette->m_pSavedResultsCB->findText(QStringLiteral("Renamed")));
        pNameEdit->selectAll();
        QTest::keyClicks(pNameEdit, QStringLiteral("Typed1"));
        // An ASSERT inside the callable leaves only the callable, so a failed smoothing step is
        // reported and the row still runs on.
        b.between();
        ASSERT_NE(pPalette->m_pSavedResultsCB->currentText(), QStringLiteral("Typed1"));
        oLog.clear();
        {
            WizardAnswer oAnswer(true, QMessageBox::Ok);
            QTest::keyClick(pNameEdit, Qt::Key_Return);
            EXPECT_TRUE(oAnswer.m_lstBoxes.isEmpty()) << oAnswer.m_lstBoxes.join('|').toStdString();
        }
        EXPECT_FALSE(oLog.contains(strFailed, 16));
        // Both entries keep their names and files. Neither the result typed over nor the one
        // chosen afterwards may take the name "Typed1".
        EXPECT_EQ(indexEntries(oData.xml()), lstTwo);
    }
}

// Tests the hand-over from a finished view to the stitching: a full grid of points, the band of
// rows to use and the view's angle. The reconstruction is run here directly on a CSLModule, so the
// grid can be compared with the dome before any views are joined.
TEST(SurfacePaletteRoad, StitchingInput_AFinishedViewGivesItsDomeGridWithItsRowBandAndAngle)
{
    OpenedSurfaceSequence oData;
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    CHXSDataset* pDataset = oData.sequence()->getDatasets().value(0);
    ASSERT_NE(pDataset, nullptr);
    // One view run as Generate Surface runs it, with the automatic crop and mask.
    CSLModule oView;
    SSLAParamsTabData oParams;
    ASSERT_TRUE(pPalette->getSLMeshParams(oParams));
    oView.setSLAParams(oParams);
    ASSERT_TRUE(oView.loadData(pDataset, true));
    QList<CSLModule*> lstViews{&oView};
    {
        // The wizard is used without being shown, only for its automatic crop and mask. It works
        // on the modules of the list through their pointers, and the braces end it before the
        // view's run starts.
        CSLWizard oWizard(&lstViews, false, nullptr, nullptr);
        oWizard.autoCropAndMask();
    }
    // The crop, mask and parameters have to be set before this, as the analysis runs on a thread
    // of its own from here on. Nothing of oView is read until the wait has succeeded.
    oView.start();
    ASSERT_TRUE(oView.wait(120000));
    // What the run wrote is read here as the palette reads it after its own wait.
    ASSERT_TRUE(hxtoolkit::acceptIfEnded(oView));
    ASSERT_TRUE(oView.analysisSucceeded());

    QList<VdGridData<double>> lstGrids;
    QList<int32_t> lstAngles;
    pPalette->addGridAndViewAngleToLists(&lstGrids, &lstAngles, &oView, 0.2, 0.8);
    ASSERT_EQ(lstGrids.size(), 1);
    EXPECT_EQ(lstAngles, QList<int32_t>{0});
    const VdGridData<double>& oGrid = lstGrids.first();
    ASSERT_GT(oGrid.columns(), 10u);
    ASSERT_GT(oGrid.rows(), 10u);
    // The grid is complete, with a point for every column and row, so a point can be found from
    // its position in the list.
    EXPECT_EQ(oGrid.count(), oGrid.columns() * oGrid.rows());
    EXPECT_EQ(oGrid.rowFractionStart, 0.2);
    EXPECT_EQ(oGrid.rowFractionEnd, 0.8);
    // The grid lies on the dome.
    std::vector<double> vecErrors;
    for (const Point3D<double>& p : oGrid.points)
        if (insideBand(oData.spec(), p.x, p.y, 2.0) && p.z > 0)
            vecErrors.push_back(std::fabs(p.z - hxacqgen::domeHeight(oData.spec(), p.x, p.y)));
    ASSERT_GT(vecErrors.size(), 20u);
    std::sort(vecErrors.begin(), vecErrors.end());
    // Uses the same measure as the saved surface, the error that 95 percent of the points do not
    // exceed, here with a limit of 0.3.
    EXPECT_LE(vecErrors[size_t(0.95 * (vecErrors.size() - 1))], 0.3);

    // The same view handed over again gives the same grid.
    pPalette->addGridAndViewAngleToLists(&lstGrids, nullptr, &oView, 0.0, 1.0);
    ASSERT_EQ(lstGrids.size(), 2);
    ASSERT_EQ(lstGrids.at(1).points.size(), oGrid.points.size());
    for (size_t i = 0; i < oGrid.points.size(); ++i) {
        ASSERT_EQ(lstGrids.at(1).points[i].x, oGrid.points[i].x) << i;
        ASSERT_EQ(lstGrids.at(1).points[i].y, oGrid.points[i].y) << i;
    }

    // A view without a reconstruction adds its angle only; without a grid list nothing happens.
    CSLModule oUnrun;
    ASSERT_TRUE(oUnrun.loadData(pDataset, true));
    pPalette->addGridAndViewAngleToLists(&lstGrids, &lstAngles, &oUnrun, 0.0, 1.0);
    EXPECT_EQ(lstGrids.size(), 2);
    // The two entries come from the first call and from the view that was never run. Grids and
    // angles can therefore differ in number, and an index into one list does not always fit the
    // other.
    EXPECT_EQ(lstAngles, (QList<int32_t>{0, 0}));
    pPalette->addGridAndViewAngleToLists(nullptr, &lstAngles, &oView, 0.0, 1.0);
    pPalette->addGridAndViewAngleToLists(&lstGrids, &lstAngles, nullptr, 0.0, 1.0);
    // Neither a missing grid list nor a missing view adds an angle, although the angle list was
    // passed in both calls.
    EXPECT_EQ(lstAngles.size(), 2);

    // A grid takes points only when there are some.
    VdGridData<double> oEmpty;
    const double aPoint[1][3] = {{1, 2, 3}};
    // A count of zero and a null array are each refused with -1, and the grid stays empty after
    // both.
    EXPECT_EQ(oEmpty.loadData(aPoint, 0), -1);
    EXPECT_EQ(oEmpty.loadData(nullptr, 1), -1);
    EXPECT_EQ(oEmpty.count(), 0u);
}
