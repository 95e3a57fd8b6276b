#pragma once
// What a sequence window shows of a tomography result and what a palette's Results tab lists of
// it, read as a user sees it: the scene's drawn objects, the source volume, the photon density maps
// and the one shown on the surface, the pictures of the 3D view and the three slice views, the
// rows, title and Name box, the saved state and the buttons. With it the cases of the tables of
// runs that end without a result of their own, and the checks both palettes' tables make.

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxformats/constants/PLConstants.h"

#include "TomoPaletteChecks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tomotest {

/// The Results tab's widgets of a palette, and its result state.
struct ResultsTab {
    const QTreeWidget* pRows = nullptr;
    const QLabel* pTitle = nullptr;
    const QComboBox* pNameBox = nullptr;
    const CHXSResultsTabControl* pControl = nullptr;
    const QPushButton* pMapsButton = nullptr;
    const QPushButton* pExportButton = nullptr;
    int nState = 0;
};

/// What the window shows of the result and what the palette lists of it.
struct ShownResult {
    /// The scene graph's objects that are drawn, by name.
    QStringList objects;
    size_t voxels = 0;
    double sum = 0.0;
    bool volumeShown = false;
    QStringList measuredMaps;
    /// The surface holds a map of the result, and shows it.
    bool surfaceMapped = false, surfaceShowsMap = false;
    QString map;
    QImage scene;
    QList<QImage> slices;
    QStringList names, values;
    QString label, nameBox;
    bool unsaved = false;
    int state = 0;
    bool mapsButton = false, exportButton = false;
};

inline ShownResult shownResult(CHXSSequenceWindow* pWindow, const ResultsTab& oTab)
{
    ShownResult o;
    QApplication::processEvents();
    C3DSGManager* pManager = pWindow->get3DSGManager();
    for (C3DObject* pObject : pManager->getAll3DObjects())
        if (pObject->isDisplayed())
            o.objects << pObject->getName();
    if (C3DVolume* pVolume = pWindow->get3DVolume()) {
        o.voxels = pVolume->voxels().size();
        for (const C3DVolume::Voxel& v : pVolume->voxels())
            o.sum += double(v.intensity);
        o.volumeShown = pVolume->isValid() && pVolume->isDisplayed();
    }
    o.measuredMaps = pManager->photonDensityMapNames(true);
    if (C3DMesh* pMesh = pWindow->get3DMesh()) {
        o.surfaceMapped = pMesh->isPhotonDensityMappingValid();
        o.surfaceShowsMap = pMesh->isShowPhotonDensity();
    }
    o.map = pWindow->getToolInfo()->get3DControls()->m_sPDMapData.m_strWavelength;
    if (C3DScene* pScene = pWindow->get3DScene()) {
        o.scene = pScene->getImage().convertToFormat(QImage::Format_RGB32);
        for (C3DScene::slice_view eView : {C3DScene::CORONAL_VIEW, C3DScene::SAGITTAL_VIEW, C3DScene::TRANSAXIAL_VIEW})
            if (C3DSlice* pSlice = pScene->get3DSliceView(eView))
                o.slices << pSlice->getImage().convertToFormat(QImage::Format_RGB32);
    }
    for (int i = 0; i < oTab.pRows->topLevelItemCount(); ++i) {
        o.names << oTab.pRows->topLevelItem(i)->text(0);
        o.values << oTab.pRows->topLevelItem(i)->text(1);
    }
    o.label = oTab.pTitle->text();
    o.nameBox = oTab.pNameBox->currentText();
    o.unsaved = oTab.pControl->getResultModifiedFlag();
    o.state = oTab.nState;
    o.mapsButton = oTab.pMapsButton->isEnabled();
    o.exportButton = oTab.pExportButton->isEnabled();
    return o;
}

/// The result shown before the run.
enum class Before { Loaded, Unsaved };
/// How the run ends.
enum class RunEnd { Refused, Failed };
/// The road to the run: Reconstruct, or the data preview's Start of "Manual Recon".
enum class Road { Reconstruct, ManualRecon };

/// One case of a table of runs that end without a result of their own.
struct RunCase {
    const char* name;
    Before before;
    RunEnd end;
    Road road;
    /// The answer to the save question asked over an unsaved result.
    QMessageBox::StandardButton answer;
};

/// The table both palettes' runs go through: a solver setting refused and a run that fails, over
/// a loaded result and over a run's result not saved yet (its save question answered No, or Yes),
/// through Reconstruct and through "Manual Recon".
inline std::vector<RunCase> runCases()
{
    return {RunCase{"LoadedRefused", Before::Loaded, RunEnd::Refused, Road::Reconstruct, QMessageBox::No},
            RunCase{"LoadedFailed", Before::Loaded, RunEnd::Failed, Road::Reconstruct, QMessageBox::No},
            RunCase{"UnsavedRefusedNotSaved", Before::Unsaved, RunEnd::Refused, Road::Reconstruct, QMessageBox::No},
            RunCase{"UnsavedFailedNotSaved", Before::Unsaved, RunEnd::Failed, Road::Reconstruct, QMessageBox::No},
            RunCase{"UnsavedRefusedSavedFirst", Before::Unsaved, RunEnd::Refused, Road::Reconstruct, QMessageBox::Yes},
            RunCase{"UnsavedFailedSavedFirst", Before::Unsaved, RunEnd::Failed, Road::Reconstruct, QMessageBox::Yes},
            RunCase{"LoadedRefusedManualRecon", Before::Loaded, RunEnd::Refused, Road::ManualRecon, QMessageBox::No},
            RunCase{"UnsavedFailedManualRecon", Before::Unsaved, RunEnd::Failed, Road::ManualRecon, QMessageBox::No}};
}

inline void PrintTo(const RunCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

inline std::string runCaseName(const ::testing::TestParamInfo<RunCase>& info)
{
    return info.param.name;
}

/// A solver setting of \a pSolver typed as a user types it into the settings, then Tab.
inline void typeSolverSetting(QWidget* pSolver, const char* pszName, const char* pszText)
{
    auto* pEdit = pSolver->findChild<QLineEdit*>(QLatin1String(pszName));
    ASSERT_NE(pEdit, nullptr) << pszName;
    pEdit->selectAll();
    pEdit->clear();
    QTest::keyClicks(pEdit, QLatin1String(pszText));
    QTest::keyClick(pEdit, Qt::Key_Tab);
    ASSERT_EQ(pEdit->text(), QLatin1String(pszText));
}

/// \a o shows a result: its source in the 3D view and the slice views, its rows, and the map
/// \a strMap on the surface.
inline void expectResultShownWithMap(const ShownResult& o, const QString& strMap)
{
    ASSERT_TRUE(o.objects.contains(PLConstants::_3DVOLUME)) << o.objects.join(QLatin1Char(' ')).toStdString();
    ASSERT_GT(o.voxels, 0u);
    ASSERT_TRUE(o.volumeShown);
    ASSERT_TRUE(o.surfaceMapped);
    ASSERT_TRUE(o.surfaceShowsMap);
    ASSERT_EQ(o.map, strMap);
    ASSERT_EQ(o.slices.size(), 3);
    ASSERT_FALSE(o.scene.isNull());
    ASSERT_FALSE(o.names.isEmpty());
}

/// The window shows the result of \a oBefore as it did, drawn as it was, and the Results tab
/// lists its rows with its buttons (the title, Name box and saved state are each table's own).
inline void expectShownAsBefore(const ShownResult& oAfter, const ShownResult& oBefore)
{
    EXPECT_EQ(oAfter.objects, oBefore.objects);
    EXPECT_EQ(oAfter.voxels, oBefore.voxels);
    EXPECT_NEAR(oAfter.sum, oBefore.sum, 1e-4 * std::abs(oBefore.sum));
    EXPECT_TRUE(oAfter.volumeShown);
    EXPECT_EQ(oAfter.measuredMaps, oBefore.measuredMaps);
    EXPECT_TRUE(oAfter.surfaceMapped);
    EXPECT_EQ(oAfter.surfaceShowsMap, oBefore.surfaceShowsMap);
    EXPECT_EQ(oAfter.map, oBefore.map);
    // The views draw what they drew before the run.
    EXPECT_EQ(changedPixels(oAfter.scene, oBefore.scene), 0) << "the 3D scene";
    ASSERT_EQ(oAfter.slices.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(changedPixels(oAfter.slices.at(i), oBefore.slices.at(i)), 0) << "slice view " << i;
    EXPECT_EQ(oAfter.names, oBefore.names);
    EXPECT_EQ(oAfter.values, oBefore.values);
    EXPECT_TRUE(oAfter.mapsButton);
    EXPECT_TRUE(oAfter.exportButton);
}

/// The display of \a oBefore emptied as a whole: no source in the views, no rows, the title
/// \a strTitle of no result, nothing marked unsaved, the buttons of a result disabled.
inline void expectDisplayEmptied(const ShownResult& oAfter, const ShownResult& oBefore, const QString& strTitle)
{
    EXPECT_EQ(oAfter.voxels, 0u);
    EXPECT_FALSE(oAfter.volumeShown);
    for (int i = 0; i < oAfter.slices.size() && i < oBefore.slices.size(); ++i)
        EXPECT_GT(changedPixels(oAfter.slices.at(i), oBefore.slices.at(i)), 20) << "slice view " << i << " still shows the source";
    EXPECT_TRUE(oAfter.names.isEmpty());
    EXPECT_EQ(oAfter.label, strTitle);
    EXPECT_FALSE(oAfter.unsaved);
    EXPECT_FALSE(oAfter.mapsButton);
    EXPECT_FALSE(oAfter.exportButton);
}

/// Clicks the Cancel of the program's progress bar \a pBar once \a running tells that the run
/// goes, while it lives.
class CancelWhenRunning {
public:
    CancelWhenRunning(QWidget* pBar, std::function<bool()> running)
    {
        QObject::connect(&m_oTimer, &QTimer::timeout, [this, pBar, running]() {
            if (running())
                if (auto* pButton = pBar->findChild<QPushButton*>(QStringLiteral("m_pCancel"))) {
                    pButton->click();
                    m_oTimer.stop();
                }
        });
        m_oTimer.start(5);
    }

private:
    QTimer m_oTimer;
};

} // namespace tomotest
