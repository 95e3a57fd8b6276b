// The 3D tool operations of a data window over a sequence's scene: the slider and value maps of
// the source volume's threshold, colour floor and opacity, the mesh opacity, the palette reset,
// the photon-density map choices, the slice-plane cuts while nothing is cut and the slice-plane
// distances.

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSWindowRules.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A data window over a sequence: the tool state, scene-graph manager, mesh and volume are the
// sequence's, as a sequence window answers them.
class SceneWindow : public CHXSChildWindow {
public:
    // The sequence is held by a plain pointer and must outlive the window. The tests declare it
    // first, so it is destroyed last.
    explicit SceneWindow(CHXSSequenceDataset* pSequence)
        : CHXSChildWindow(nullptr, "SceneWindow", Qt::Window)
        , m_pSequence(pSequence)
    {
        m_p3DScene = new C3DScene(this, pSequence->get3DSGManager(), true, "Scene", nullptr);
        // The 3D controls are initialised here, before a test asks for them through controls() or
        // source().
        pSequence->getToolInfo()->init3DControls();
    }
    // Makes the base class take the window for a sequence window, although it is a bare child
    // window.
    bool getIsSequenceWindow() const override { return true; }
    CHXSSequenceDataset* getSequenceDataset() override { return m_pSequence; }
    CHXSToolInfo* getToolInfo() override { return m_pSequence->getToolInfo(); }
    C3DSGManager* get3DSGManager() override { return m_pSequence->get3DSGManager(); }
    C3DMesh* get3DMesh() override { return m_pSequence->get3DMesh(); }
    C3DVolume* get3DVolume() override { return m_pSequence->get3DVolume(); }
    using CHXSChildWindow::writeMeshFile;
    S3DControls* controls() { return controls3D(); }
    tag_s3DSourceControls* source() { return currentSourceControls(); }

private:
    CHXSSequenceDataset* m_pSequence;
};

// A volume whose intensities run from 0 to \a fMax.
void fillVolume(C3DVolume* pVolume, float fMax)
{
    // Eleven voxels lie in a row along x with evenly spaced intensities: a maximum of 200 gives 0,
    // 20, 40 up to 200. A maximum of 0 makes them all 0, which is how a test gets an empty range.
    std::vector<C3DVolume::Voxel> vecVoxels;
    for (int i = 0; i <= 10; ++i)
        vecVoxels.push_back({float(i), 0.0f, 0.0f, i, fMax * float(i) / 10.0f});
    pVolume->setVoxels(vecVoxels, 1.0f);
}

} // namespace

// Position and value are tied by the volume's range: value = minimum + position / 100 x (maximum -
// minimum). Each edit is checked in the controls, in the volume or in both, since the two hold
// their own copies.
TEST(ChildWindow3D, VolumeSliders_MapBetweenPositionAndValueOverTheVolumeRange)
{
    CHXSSequenceDataset sequence;
    SceneWindow window(&sequence);
    fillVolume(sequence.get3DVolume(), 200.0f);
    // Takes the intensity range from the volume into the source controls, so it has to follow
    // fillVolume.
    window.set3DVolumeStates();
    tag_s3DSourceControls* pSource = window.source();
    ASSERT_NE(pSource, nullptr);
    EXPECT_DOUBLE_EQ(pSource->dValueMin, 0.0);
    EXPECT_DOUBLE_EQ(pSource->dValueMax, 200.0);

    QSignalSpy spy(&window, &CHXSChildWindow::update3DVolumeThresholdGroupBox);
    window.onReleaseIntensitySpinBox(25.0f);
    // 25 of 200 is 12.5 percent, and the slider drops the fraction. The volume keeps the exact 25,
    // not the 24 that position 12 would give.
    EXPECT_EQ(pSource->nThresholdSlider, 12);
    EXPECT_FLOAT_EQ(sequence.get3DVolume()->getThreshold(), 25.0f);

    window.onChangeIntensitySliderValue(50);
    // Position 50 of 0 to 200 is 100.
    EXPECT_DOUBLE_EQ(pSource->dThreshold, 100.0);
    EXPECT_FLOAT_EQ(sequence.get3DVolume()->getThreshold(), 100.0f);

    window.onChangeColorBarMinSliderValue(10);
    // 10 percent of 200 is 20. The colour floor and the lower palette end move together, so both
    // must read 20.
    EXPECT_DOUBLE_EQ(pSource->dColorScaleFloor, 20.0);
    EXPECT_DOUBLE_EQ(pSource->dPaletteMin, 20.0);
    EXPECT_FLOAT_EQ(sequence.get3DVolume()->getColorScaleFloor(), 20.0f);

    window.onChangeOpacitySlidervalue(40);
    // The opacity slider does not use the intensity range: 40 is simply 40 / 100.
    EXPECT_FLOAT_EQ(sequence.get3DVolume()->getOpacityRamp(), 0.4f);
    // Two threshold edits, one colour floor and one opacity change were made, and they sent four
    // notices in all.
    EXPECT_EQ(spy.count(), 4);
}

// With all intensities 0 the range has no width, and the share 25 / 0 has no value. The positions
// must fall back to 0.
TEST(ChildWindow3D, EmptyVolumeRange_GivesSliderZeroWithoutDividing)
{
    CHXSSequenceDataset sequence;
    SceneWindow window(&sequence);
    fillVolume(sequence.get3DVolume(), 0.0f);
    window.set3DVolumeStates();
    tag_s3DSourceControls* pSource = window.source();
    ASSERT_NE(pSource, nullptr);
    window.onReleaseIntensitySpinBox(25.0f);
    EXPECT_EQ(pSource->nThresholdSlider, 0);
    window.onReleaseColorBarMinSpinBox(5.0);
    EXPECT_EQ(pSource->nColorScaleFloorPercent, 0);
}

// The reset takes the maximum from the volume and the floor as 5 percent of it: 1000 x 0.05 = 50.
TEST(ChildWindow3D, ResetPalette_FloorIsTheDefaultShareOfTheMaximum)
{
    CHXSSequenceDataset sequence;
    SceneWindow window(&sequence);
    fillVolume(sequence.get3DVolume(), 1000.0f);
    window.set3DVolumeStates();
    // Both ends are first moved away from their defaults, so the reset has to restore each of
    // them.
    window.onReleasePaletteMaxSpinBox(300.0);
    window.onReleasePaletteMinSpinBox(200.0);
    window.onResetPaletteBtnClicked();
    tag_s3DSourceControls* pSource = window.source();
    EXPECT_DOUBLE_EQ(pSource->dPaletteMin, 50.0);
    EXPECT_DOUBLE_EQ(pSource->dPaletteMax, 1000.0);
    // The palette that colours the volume must follow the controls, or the display would still use
    // 200 to 300.
    EXPECT_DOUBLE_EQ(sequence.get3DVolume()->getColorPalette()->GetImageMin(), 50.0);
    EXPECT_DOUBLE_EQ(sequence.get3DVolume()->getColorPalette()->GetImageMax(), 1000.0);
}

TEST(ChildWindow3D, MeshOpacity_SliderShareOfItsRange)
{
    CHXSSequenceDataset sequence;
    SceneWindow window(&sequence);
    S3DControls* pControls = window.controls();
    ASSERT_NE(pControls, nullptr);
    // The range is set by hand, so the expected shares do not depend on the defaults.
    pControls->m_nMeshOpacityMin = 0;
    pControls->m_nMeshOpacityMax = 100;
    const struct {
        int nSlider;
        float fOpacity;
    } cases[] = {{0, 0.0f}, {50, 0.5f}, {100, 1.0f}};
    for (const auto& c : cases) {
        window.onValueChange3DOpacity(c.nSlider);
        EXPECT_FLOAT_EQ(sequence.get3DMesh()->getOpacity(), c.fOpacity) << c.nSlider;
        EXPECT_EQ(pControls->m_nMeshOpacity, c.nSlider);
    }
    // An empty range gives 0, never a division by zero.
    pControls->m_nMeshOpacityMax = 0;
    window.onValueChange3DOpacity(50);
    EXPECT_FLOAT_EQ(sequence.get3DMesh()->getOpacity(), 0.0f);
}

TEST(ChildWindow3D, SlicePlanes_NothingCutGivesZeroAndEmptyLists)
{
    CHXSSequenceDataset sequence;
    SceneWindow window(&sequence);
    for (int nView = 0; nView < 3; ++nView) {
        // Starts at 6 so that a count left untouched would show up; the functions have to write
        // the 0 themselves.
        unsigned long n = 6;
        QList<double> lstFirst, lstSecond, lstValues;
        QList<unsigned long> lstCounts;
        window.getSlicePlaneMeshCoordinates(nView, &lstFirst, &lstSecond, &lstCounts, n);
        EXPECT_EQ(n, 0u) << nView;
        EXPECT_TRUE(lstFirst.isEmpty() && lstSecond.isEmpty() && lstCounts.isEmpty());
        // The call before has set the count to 0, so it is raised again for the next check.
        n = 6;
        window.getSlicePlaneSourceSurfCoordinates(nView, &lstFirst, &lstSecond, &lstCounts, n);
        EXPECT_EQ(n, 0u) << nView;
        n = 6;
        window.getSlicePlaneVoxelData(nView, &lstFirst, &lstSecond, &lstValues, n, 0.0f);
        EXPECT_EQ(n, 0u) << nView;
        EXPECT_TRUE(lstValues.isEmpty());
    }
}

// The three planes share one unit text but have separate distances and separate notices, so a
// mix-up between planes is what this test looks for.
TEST(ChildWindow3D, SliceDistance_EachPlaneStoresItsDistanceAndUnitAndSendsItsOwnNotice)
{
    CHXSSequenceDataset sequence;
    SceneWindow window(&sequence);
    S3DControls* pControls = window.controls();
    ASSERT_NE(pControls, nullptr);
    using Slot = void (CHXSChildWindow::*)(double, QString);
    using Notice = void (CHXSChildWindow::*)(S3DControls*);
    // Member pointers name the slot, the notice and the field of each plane, so one loop can run
    // the same checks for all three.
    const struct {
        const char* name;
        Slot pSlot;
        Notice pNotice;
        double S3DControls::*pDistance;
    } cases[] = {
        {"coronal", &CHXSChildWindow::updateCoronalDistance, &CHXSChildWindow::updateCoronalDistanceSignal,
         &S3DControls::m_dCoronalDistance},
        {"sagittal", &CHXSChildWindow::updateSagittalDistance, &CHXSChildWindow::updateSagittalDistanceSignal,
         &S3DControls::m_dSagittalDistance},
        {"transaxial", &CHXSChildWindow::updateTransaxialDistance, &CHXSChildWindow::updateTransaxialDistanceSignal,
         &S3DControls::m_dTransaxialDistance},
    };
    // Raised by 1 before each call: 2.5 for coronal, 3.5 for sagittal and 4.5 for transaxial. No
    // two planes are given the same number.
    double dDistance = 1.5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The spies are new in each round, so a count of 1 belongs to this round's call alone.
        QSignalSpy spyCoronal(&window, &CHXSChildWindow::updateCoronalDistanceSignal);
        QSignalSpy spySagittal(&window, &CHXSChildWindow::updateSagittalDistanceSignal);
        QSignalSpy spyTransaxial(&window, &CHXSChildWindow::updateTransaxialDistanceSignal);
        // The values before the call; comparing them afterwards shows whether another plane moved
        // too.
        const double dOthers[] = {pControls->m_dCoronalDistance, pControls->m_dSagittalDistance,
                                  pControls->m_dTransaxialDistance};
        dDistance += 1.0;
        // The plane's name in the unit makes the text differ from the one stored in the round
        // before.
        const QString strUnit = QStringLiteral("mm ") + QLatin1String(c.name);
        (window.*c.pSlot)(dDistance, strUnit);
        EXPECT_DOUBLE_EQ(pControls->*c.pDistance, dDistance);
        EXPECT_EQ(pControls->m_strDistanceUnit, strUnit);
        // Only this plane's distance changes, and only its own notice goes out, with the controls.
        const double dNow[] = {pControls->m_dCoronalDistance, pControls->m_dSagittalDistance,
                               pControls->m_dTransaxialDistance};
        int nChanged = 0;
        for (int i = 0; i < 3; ++i)
            nChanged += dNow[i] != dOthers[i] ? 1 : 0;
        EXPECT_EQ(nChanged, 1);
        // The spies and the notices are listed in the same plane order, since the loop below pairs
        // them by index.
        QSignalSpy* pSpies[] = {&spyCoronal, &spySagittal, &spyTransaxial};
        const Notice pNotices[] = {&CHXSChildWindow::updateCoronalDistanceSignal,
                                   &CHXSChildWindow::updateSagittalDistanceSignal,
                                   &CHXSChildWindow::updateTransaxialDistanceSignal};
        for (int i = 0; i < 3; ++i) {
            const bool bOwn = pNotices[i] == c.pNotice;
            // An assertion, because first() on a spy without a recorded signal would read from an
            // empty list.
            ASSERT_EQ(pSpies[i]->count(), bOwn ? 1 : 0) << i;
            if (bOwn) {
                EXPECT_EQ(pSpies[i]->first().first().value<S3DControls*>(), pControls);
            }
        }
    }
}

// A mesh saved where a file of that name is already: a read-only one (mode 0444, which counts also
// for root) is not replaced and stays byte for byte with its mode, and the save fails; a writable
// one is replaced by the mesh file, which keeps its mode.
TEST(ChildWindow3D, MeshSavedOverAnEarlierFile_ReadOnlyKeptWritableKeepsItsMode)
{
    // Four corners with three coordinates each and four triangles form a closed tetrahedron, the
    // smallest solid a mesh can describe. The values are exact in binary.
    const float afVertices[] = {0.5f, -1.25f, 2.0f, 3.75f, -1.25f, 2.0f, 0.5f, 2.5f, 2.0f, 0.5f, -1.25f, 6.5f};
    const unsigned int anTriangles[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    C3DMesh mesh(QStringLiteral("Surface"));
    ASSERT_TRUE(mesh.loadData(afVertices, 4, anTriangles, 4, DiffColor{1.0f, 0.0f, 0.0f}));
    CHXSSequenceDataset sequence;
    SceneWindow window(&sequence);
    QTemporaryDir dir;
    // The modes are octal. 0600 and 0664 both differ from the 0644 that a new file gets under the
    // common umask 022, so a mode that was not carried over would be noticed.
    for (const int nMode : {0444, 0600, 0664}) {
        // The trace prints the mode in decimal: 292 for 0444, 384 for 0600 and 436 for 0664.
        SCOPED_TRACE(nMode);
        // The mode is formatted in base 8, which gives each round a file of its own, such as
        // mesh444.xmh.
        const QString strFile = dir.filePath(QStringLiteral("mesh%1.xmh").arg(nMode, 0, 8));
        hxtest::writeFile(strFile, "earlier mesh");
        ASSERT_TRUE(hxtest::setFileMode(strFile, nMode));
        EXPECT_EQ(window.writeMeshFile(int(HXSWindowRules::MeshFormat::Xmh), &mesh, strFile, false), nMode != 0444);
        EXPECT_EQ(hxtest::fileMode(strFile), nMode);
        if (nMode == 0444) {
            EXPECT_EQ(hxtest::readFile(strFile), QByteArray("earlier mesh"));
        } else {
            C3DMesh back(QStringLiteral("Back"));
            // Reading the file back shows that the old text was replaced by a complete mesh and
            // not merely added to.
            EXPECT_TRUE(back.loadFromASCII(QFile::encodeName(strFile).constData()));
            EXPECT_EQ(back.getNumOfTriangles(), 4u);
        }
    }
    // A save that writes to a hidden file beside the target must not leave it there, neither after
    // success nor after the refused one. Qt lists names that begin with a dot only when Hidden is
    // given.
    for (const QString& strEntry : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
        EXPECT_FALSE(strEntry.startsWith(QLatin1Char('.'))) << "left behind: " << strEntry.toStdString();
    }
}
