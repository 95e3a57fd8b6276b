// Organs of an atlas and photon-density maps over the subject surface; slice-plane distances,
// distance lines, the cuts that the DICOM exporter paints, and the surface colour.

#include "hxcore/windows/HXSChildWindow.h"

#include "HXSChildWindow3D_p.h"
#include "hxcore/scene3d/C3DLineSet.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxformats/constants/PLConstants.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <QTableWidgetItem>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace Window3D;

// Strict "greater than" on z alone, so a sort that uses it puts the highest z first. Points with
// equal z count as equivalent whatever their x and y, which the strict ordering needed by
// std::sort allows.
bool biggerZCoord3d(const Coord3d& a, const Coord3d& b)
{
    return a.z > b.z;
}

// ---- Organs ---------------------------------------------------------------------------------------

bool CHXSChildWindow::areOrgansTransformed()
{
    C3DSGManager* pManager = get3DSGManager();
    return pManager ? pManager->areOrgansTransformed() : false;
}

bool CHXSChildWindow::isOrganPresent()
{
    C3DSGManager* pManager = get3DSGManager();
    return pManager && !pManager->getLoadedOrgans().isEmpty();
}

// Replaces the loaded organs with those named in mapOrgans. The old organs go first, so a failed
// load leaves them removed. Without a manager or a scene nothing is touched and the result is
// still HXS_NO_PROBLEM, so that status alone does not prove that organs were loaded. The wait
// cursor is restored on both ways out; a new early return must do the same.
ESTATUS CHXSChildWindow::onLoadMeshToScene(QMap<QString, bool> mapOrgans, QString strDatabase)
{
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    C3DSGManager* pManager = get3DSGManager();
    if (!pManager || !m_p3DScene) {
        CHXUtilityFns::restoreCursor();
        return HXS_NO_PROBLEM;
    }
    // Stays null unless a transform or cropping tool is hidden below, so only a tool that this
    // method hid is shown again.
    C3DToolBase* pDisabled = nullptr;
    if (C3DToolBase* pTool = m_p3DScene->getCurrentTool()) {
        // The transform and the cropping tools follow the organs' box: away while it changes.
        const int nKind = pTool->getToolType();
        if (nKind == C3DToolBase::TransformTool || nKind == C3DToolBase::CroppingTool) {
            pTool->setShown(false);
            pDisabled = pTool;
            m_p3DScene->update();
        }
    }
    pManager->removeAllOrgans();
    // The slice views are rebuilt here, while the scene holds no organs, and again after the load,
    // so they do not go on showing cuts of the removed organs if loading fails.
    m_p3DScene->createSliceDisplayLists();
    m_p3DScene->refreshSliceViews();
    const ESTATUS eStatus = pManager->loadToSceneFromIVFile(mapOrgans, strDatabase);
    // Newly loaded organs have not been fitted to the subject, so the fit status is cleared. On
    // failure the status stays as it was.
    if (eStatus == HXS_NO_PROBLEM)
        setOrganFitCompleteStatus(false);
    // Runs whether or not the load succeeded, so the user gets the tool back either way.
    // updateTool comes after the load because the organs' box may have changed.
    if (pDisabled) {
        pDisabled->setShown(true);
        pDisabled->updateTool();
    }
    m_p3DScene->update();
    m_p3DScene->createSliceDisplayLists();
    m_p3DScene->refreshSliceViews();
    set3DToolsStates();
    CHXUtilityFns::restoreCursor();
    return eStatus;
}

// Ticks the rows whose organ is loaded and unticks the others. Only the active child window writes
// to the table, so a background window cannot overwrite the ticks with its own state. The database
// name "None" leaves the table as it is.
void CHXSChildWindow::updateLoadingStatus(CHXSSortingTable* pTable, QString strDatabase)
{
    C3DSGManager* pManager = get3DSGManager();
    if (getActiveChildWnd() != this || !pManager || !pTable || strDatabase == QLatin1String("None"))
        return;
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        QTableWidgetItem* pItem = pTable->item(nRow, 0);
        if (!pItem)
            continue;
        const QString strName = pItem->data(Qt::DisplayRole).toString();
        // Organs are looked up by database and name joined with a slash: database "Atlas" and row
        // "Heart" give "Atlas/Heart". A changed check state makes Qt's table emit itemChanged, so
        // a slot connected to it runs inside this loop.
        pItem->setCheckState(pManager->isOrganLoaded(strDatabase + QLatin1Char('/') + strName) ? Qt::Checked
                                                                                              : Qt::Unchecked);
    }
}

// Shows or hides the organs under one key. Only when the manager returns true are the views
// redrawn, and then just the slices of these organs are marked dirty, where a full load rebuilds
// the display lists of the whole scene.
void CHXSChildWindow::updateMeshVisibility(QString strKey, bool bShow)
{
    C3DSGManager* pManager = get3DSGManager();
    if (!pManager)
        return;
    if (pManager->updateMeshVisibility(strKey, bShow) && m_p3DScene) {
        m_p3DScene->update();
        QList<C3DObject*> lstOrgans;
        for (C3DMesh* pOrgan : pManager->getOrgans(strKey))
            lstOrgans.append(pOrgan);
        m_p3DScene->setSliceDirty(lstOrgans, C3DScene::ALL_SLICE_VIEWS, true);
        m_p3DScene->refreshSliceViews();
    }
}

// Stores each organ's present visibility in its check flag, which onToggle3DOrgansDisplay reads to
// decide what to show again. Call it while the organs are displayed as the user chose: after a
// global hide it would clear every flag, and switching the display on would then show nothing.
void CHXSChildWindow::updateMeshCheckStatus()
{
    if (C3DSGManager* pManager = get3DSGManager())
        for (C3DMesh* pOrgan : pManager->getLoadedOrgans())
            pOrgan->setCheckFlag(pOrgan->isDisplayed());
}

// Global switch over the separate visibility of each organ. The state is stored in the controls
// even when there is no manager to apply it to.
void CHXSChildWindow::onToggle3DOrgansDisplay(bool bOn)
{
    if (S3DControls* pControls = controls3D())
        pControls->m_bOrgansVisible = bOn;
    C3DSGManager* pManager = get3DSGManager();
    if (!pManager)
        return;
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    // Check flags are read here and not changed, so off followed by on brings back the same
    // selection. An organ with a cleared flag stays hidden even when bOn is true.
    for (C3DMesh* pOrgan : pManager->getLoadedOrgans())
        pOrgan->show(bOn && pOrgan->getCheckFlag());
    if (m_p3DScene) {
        m_p3DScene->update();
        m_p3DScene->createSliceDisplayLists();
        m_p3DScene->refreshSliceViews();
    }
    CHXUtilityFns::restoreCursor();
}

// Puts the organs back as the database has them by loading them again, with their visibility kept.
// onLoadMeshToScene does the work, including the removal of the present organs.
void CHXSChildWindow::resetOrgans()
{
    C3DSGManager* pManager = get3DSGManager();
    if (!pManager || !m_p3DScene)
        return;
    // With no fit completed or loaded and an identity transformation there is nothing to undo, so
    // the reload is skipped. Any one of the three is enough to go on.
    const matrix oTransformation = pManager->getTransformedObjectTransformation();
    if (!isOrganFitComplete() && !isOrganFitLoaded() && oTransformation.isIdentity())
        return;
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    postLogEntry(QStringLiteral("Reloading organs from the organ database..."), 16);
    // Names and visibility must be collected before the reload, because onLoadMeshToScene removes
    // the organs that they are read from.
    QMap<QString, bool> mapOrgans;
    // The key is the part of the name after the last colon: "Atlas:Heart" gives "Heart", and a
    // name without a colon is used whole.
    for (C3DMesh* pOrgan : pManager->getLoadedOrgans())
        mapOrgans.insert(pOrgan->getName().section(QLatin1Char(':'), -1), pOrgan->isDisplayed());
    C3DMesh* pMesh = get3DMesh();
    const QString strDatabase = pMesh ? pMesh->getOrganDBName() : QString();
    const ESTATUS eStatus = onLoadMeshToScene(mapOrgans, strDatabase);
    // Restored before the error message is shown, so the user does not meet the message under the
    // wait cursor set here.
    CHXUtilityFns::restoreCursor();
    if (eStatus != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("Reloading organs failed."), 3);
        CHXSErrorHandler::errorMessage(this, eStatus, QString());
        return;
    }
    postLogEntry(QStringLiteral("Reloading organs succeeded."), 16);
}

// nValue is a percentage: 35 becomes an opacity of 0.35. It is stored in the controls first, so
// the setting is kept even when no organs are loaded. With bUpdateSlices false only the 3D view is
// redrawn and the slices keep their old look until a later refresh.
void CHXSChildWindow::onValueChange3DOrganOpacity(int nValue, bool bUpdateSlices)
{
    if (S3DControls* pControls = controls3D())
        pControls->m_nOrganOpacity = nValue;
    C3DSGManager* pManager = get3DSGManager();
    if (!pManager || pManager->getLoadedOrgans().isEmpty() || !m_p3DScene)
        return;
    pManager->setOrganOpacity(float(nValue / 100.0));
    m_p3DScene->update();
    if (bUpdateSlices) {
        m_p3DScene->setAllObjectSlicesDirty(C3DScene::ALL_SLICE_VIEWS, true);
        m_p3DScene->refreshSlice(C3DScene::ALL_SLICE_VIEWS);
    }
}

// ---- Photon-density maps ------------------------------------------------------------------------

bool CHXSChildWindow::setPhotonDensityMapping(bool bMeasured, const QMap<QString, float*>& mapDensities)
{
    C3DSGManager* pManager = get3DSGManager();
    S3DControls* pControls = controls3D();
    if (!pManager || !pControls)
        return false;
    S3DToolsPDMapData& d = pControls->m_sPDMapData;
    d.m_oMapTypes = QStringList({QStringLiteral("Simulated"), QStringLiteral("Measured")});
    // QMap keeps its keys in string order, so this list and firstKey below agree on the first
    // entry. The order is not numeric: "1000" comes before "690".
    d.m_oWavelengths = mapDensities.keys();
    const bool bOk = bMeasured ? pManager->setMeasuredPhotonDensityMapping(mapDensities)
                               : pManager->setSimulatedPhotonDensityMapping(mapDensities);
    if (!bOk)
        return false;
    d.m_nMapType = 0;
    d.m_strWavelength = mapDensities.isEmpty() ? QString() : mapDensities.firstKey();
    return true;
}

void CHXSChildWindow::onPhotonDensityMapChange(bool bMeasured, QString strName)
{
    C3DSGManager* pManager = get3DSGManager();
    S3DControls* pControls = controls3D();
    if (pManager && pControls) {
        pManager->applyPhotonDensityMapto3DMesh(bMeasured, strName);
        // 1 and 0 are positions in m_oMapTypes, where "Simulated" stands first, so this line and
        // that list must keep the same order.
        pControls->m_sPDMapData.m_nMapType = bMeasured ? 1 : 0;
        pControls->m_sPDMapData.m_strWavelength = strName;
        // Called after the type and wavelength are stored, so that the states are set from the new
        // selection.
        set3DPDMapStates();
    }
    if (m_p3DScene)
        m_p3DScene->update();
}

// Switching on first builds the palette from the stored settings through
// onChange3DToolsPDMapPalette and then shows the map, so it does not appear with outdated colours.
// dMaximum sets the upper colour limit only while thresholding is on. Switching off hides the map
// and leaves the palette settings alone.
void CHXSChildWindow::onToggle3DPDMappingDisplay(bool bOn, double dMaximum)
{
    S3DControls* pControls = controls3D();
    if (!pControls)
        return;
    S3DToolsPDMapData& d = pControls->m_sPDMapData;
    d.m_bShown = bOn;
    if (C3DMesh* pMesh = get3DMesh()) {
        if (bOn) {
            tag_sPDMapPaletteData oData;
            // The palette's minimum is used only when the mesh has a valid mapping; otherwise the
            // range starts at 0.
            oData.fLower = pMesh->isPhotonDensityMappingValid() ? float(pMesh->getColorPalette()->GetImageMin()) : 0.0f;
            oData.fUpper = float(dMaximum);
            oData.nColorTable = d.m_nColorTable;
            oData.bReversed = d.m_bReversed;
            oData.bLogScale = d.m_bLogScale;
            oData.nColorBarLower = d.m_nSpanLower;
            oData.nColorBarUpper = d.m_nSpanUpper;
            onChange3DToolsPDMapPalette(&oData);
        }
        pMesh->showPhotonDensity(bOn);
    }
    if (m_p3DScene)
        m_p3DScene->refresh();
}

// Copies the settings into the controls and applies them to the subject mesh. Nothing is stored if
// the data, the controls or the mesh is missing. It only reads pData, so a caller may pass a local
// variable, as onToggle3DPDMappingDisplay does.
void CHXSChildWindow::onChange3DToolsPDMapPalette(const tag_sPDMapPaletteData* pData)
{
    S3DControls* pControls = controls3D();
    C3DMesh* pMesh = get3DMesh();
    if (!pData || !pControls || !pMesh)
        return;
    S3DToolsPDMapData& d = pControls->m_sPDMapData;
    d.m_nColorTable = pData->nColorTable;
    d.m_bLogScale = pData->bLogScale;
    d.m_bReversed = pData->bReversed;
    d.m_nSpanLower = pData->nColorBarLower;
    d.m_nSpanUpper = pData->nColorBarUpper;
    // 0 to 100 stands in when the mesh cannot supply a density range. Both limits are set again
    // after a failure, since the call may already have written to one of them.
    double dMin = 0.0, dMax = 100.0;
    if (!pMesh->getPDImageMinMax(dMin, dMax)) {
        dMin = 0.0;
        dMax = 100.0;
    }
    // One hundredth of the density range is one slider step. For a range of 0 to 200 the step is
    // 2, so a value of 50 gives position 25. A flat range has a step of 0, and the test below then
    // gives position 0 instead of dividing by zero.
    const double dStep = (dMax - dMin) / 100.0;
    d.m_nSliderValue = dStep == 0.0 ? 0 : int((d.m_fValue - dMin) / dStep);
    // The changes are made on a copy, which reaches the mesh in one piece through updateColorData
    // once all settings are in.
    CILPalette oPalette = *pMesh->getColorPalette();
    const auto eTable = static_cast<HXS_COLORTABLE_TYPES>(pData->nColorTable);
    // The colour bar ends are percentages of the table: 25 and 75 become 0.25 and 0.75.
    oPalette.setColorTableType(eTable, float(pData->nColorBarLower) / 100.0f, float(pData->nColorBarUpper) / 100.0f);
    oPalette.setCLUTinfo();
    // Thresholding on: the colours run to the user's upper limit; off: to the largest density.
    const bool bThresholding = pControls->m_sPDMapData.m_bThresholdOn;
    if (bThresholding) {
        d.m_fValue = pData->fUpper;
        oPalette.SetColorTable(eTable, pData->fLower, pData->fUpper);
    } else {
        oPalette.SetColorTable(eTable, pData->fLower, d.m_fMax);
    }
    oPalette.setReversed(pData->bReversed ? 1 : 0);
    oPalette.setLogScale(pData->bLogScale ? 1 : 0);
    pMesh->updateColorData(&oPalette);
    if (m_p3DScene)
        m_p3DScene->update();
}

// Moves only the limits of the palette; colour table, reversal and log scale stay. The upper limit
// is m_fValue when on and m_fMax when off. With m_fMax 80 and m_fValue 50, switching on draws the
// colours over m_fMin to 50, and switching off takes them back to 80.
void CHXSChildWindow::onToggle3DPDMapThresholding(bool bOn)
{
    S3DControls* pControls = controls3D();
    C3DMesh* pMesh = get3DMesh();
    if (!pControls || !pMesh)
        return;
    S3DToolsPDMapData& d = pControls->m_sPDMapData;
    d.m_bThresholdOn = bOn;
    CILPalette oPalette = *pMesh->getColorPalette();
    oPalette.SetImageMinMax(d.m_fMin, bOn ? d.m_fValue : d.m_fMax);
    pMesh->updateColorData(&oPalette);
    if (m_p3DScene)
        m_p3DScene->update();
}

// ---- Slice-plane distances and lines ------------------------------------------------------------

namespace {

// Records a slice plane's distance in the 3D controls and sends the plane's notice with them.
void noteSliceDistance(CHXSChildWindow* pWindow, S3DControls* pControls, double S3DControls::*pDistance,
                       void (CHXSChildWindow::*pNotice)(S3DControls*), double dDistance, const QString& strUnit)
{
    if (!pControls)
        return;
    pControls->*pDistance = dDistance;
    pControls->m_strDistanceUnit = strUnit;
    emit(pWindow->*pNotice)(pControls);
}

// The points where the mesh surface meets a slice plane (empty when it does not).
struct SPlanePoints {
    std::vector<double> x, y, z;
};

// Both pointers must be non-null; the callers check them.
SPlanePoints meshPointsOnPlane(C3DMesh* pMesh, C3DSlice* pSlice)
{
    SPlanePoints points;
    double plane[4] = {};
    pSlice->getPlane(plane);
    C3DLineSet* pLines = pMesh->get3DLineSet(plane);
    if (!pLines)
        return points;
    double *pX = nullptr, *pY = nullptr, *pZ = nullptr;
    unsigned long n = 0;
    pLines->getPlotData(&pX, &pY, &pZ, nullptr, n, nullptr);
    if (pX && pY && pZ && n > 0) {
        points.x.assign(pX, pX + n);
        points.y.assign(pY, pY + n);
        points.z.assign(pZ, pZ + n);
    }
    // getPlotData leaves its buffers to the caller, who releases them with std::free. The points
    // were copied above, and null pointers may be passed to std::free, so this covers an empty cut
    // too.
    std::free(pX);
    std::free(pY);
    std::free(pZ);
    return points;
}

} // namespace

void CHXSChildWindow::updateCoronalDistance(double dDistance, QString strUnit)
{
    noteSliceDistance(this, controls3D(), &S3DControls::m_dCoronalDistance,
                      &CHXSChildWindow::updateCoronalDistanceSignal, dDistance, strUnit);
}

void CHXSChildWindow::updateSagittalDistance(double dDistance, QString strUnit)
{
    noteSliceDistance(this, controls3D(), &S3DControls::m_dSagittalDistance,
                      &CHXSChildWindow::updateSagittalDistanceSignal, dDistance, strUnit);
}

void CHXSChildWindow::updateTransaxialDistance(double dDistance, QString strUnit)
{
    noteSliceDistance(this, controls3D(), &S3DControls::m_dTransaxialDistance,
                      &CHXSChildWindow::updateTransaxialDistanceSignal, dDistance, strUnit);
}

// Sets the ends of the distance line in each slice view, from the surface or the zero plane to the
// centre of the selected voxels or sources. With nothing selected, or no source controls, the
// lines keep their ends and the scene is only refreshed.
void CHXSChildWindow::setDistanceLineOnCOMChanged()
{
    if (!m_p3DScene)
        return;
    C3DVolume* pVolume = get3DVolume();
    C3DSGManager* pManager = get3DSGManager();
    bool bSourceSelected = false;
    if (pManager)
        for (C3DObject* pObject : pManager->get3DSource())
            if (auto* pMesh = qobject_cast<C3DMesh*>(pObject))
                bSourceSelected = bSourceSelected || pMesh->isMeshSelected();
    const bool bVoxels = pVolume && pVolume->getNumberOfSelectedVoxels() > 0;
    tag_s3DSourceControls* pSource = currentSourceControls();
    if ((bVoxels || bSourceSelected) && pSource) {
        // c points into the source controls, so computing the voxels' centre also updates the
        // stored measurement. When only a source surface is selected, the centre already stored
        // there is used.
        float* c = pSource->sVolMeasurement.fCenter;
        if (bVoxels)
            pVolume->getCenterOfMassForSelectedVoxels(c);
        // This view is drawn with z across and y up, so the line runs level from z = 0 to the
        // centre. A centre of (5, 12, 8) gives a line from (0, 12) to (8, 12).
        if (C3DSlice* pSagittal = m_p3DScene->get3DSliceView(C3DScene::SAGITTAL_VIEW)) {
            pSagittal->setEndPt(c[2], c[1]);
            pSagittal->setStartPt(0.0, c[1]);
        }
        if (C3DMesh* pMesh = get3DMesh()) {
            if (C3DSlice* pTrans = m_p3DScene->get3DSliceView(C3DScene::TRANSAXIAL_VIEW)) {
                const SPlanePoints pts = meshPointsOnPlane(pMesh, pTrans);
                if (!pts.x.empty()) {
                    // The search starts from the point at z = 0 straight below the centre, at
                    // distance |z|, and a surface point must be nearer to replace it. For a centre
                    // with x = 5 and z = 8 the starting distance is 8; a surface point at x = 9, z
                    // = 5 is 5 away and wins.
                    double dBestX = c[0], dBestZ = 0.0;
                    float fBest = std::fabs(c[2]);
                    for (size_t i = 0; i < pts.x.size(); ++i) {
                        // Points below z = 0 are treated as lying on that plane, so the line does
                        // not start below it.
                        const double z = std::max(pts.z[i], 0.0);
                        const float fDistance = std::hypot(float(pts.x[i] - c[0]), float(z - c[2]));
                        if (fDistance < fBest) {
                            fBest = fDistance;
                            dBestX = pts.x[i];
                            dBestZ = z;
                        }
                    }
                    pTrans->setStartPt(dBestX, dBestZ);
                    pTrans->setEndPt(c[0], c[2]);
                }
            }
            if (C3DSlice* pCoronal = m_p3DScene->get3DSliceView(C3DScene::CORONAL_VIEW)) {
                const SPlanePoints pts = meshPointsOnPlane(pMesh, pCoronal);
                if (!pts.x.empty()) {
                    // The starting bound is the view's width when its left edge is not positive:
                    // edges at -30 and 30 give 60.
                    float fBound = float(std::fabs(pCoronal->getLeftEdge()) + pCoronal->getRightEdge());
                    // With no point within the bound the line starts at the centre itself.
                    double dBestX = c[0], dBestY = c[1];
                    for (size_t i = 0; i < pts.x.size(); ++i) {
                        const float fDistance = std::hypot(float(pts.x[i] - c[0]), float(pts.y[i] - c[1]));
                        if (fDistance < fBound) {
                            fBound = fDistance;
                            dBestX = pts.x[i];
                            dBestY = pts.y[i];
                        }
                    }
                    pCoronal->setStartPt(dBestX, dBestY);
                    pCoronal->setEndPt(c[0], c[1]);
                }
            }
        }
        // Applies only to a line that is already switched on; a hidden one stays hidden.
        if (m_p3DScene->isShowDistanceLine())
            m_p3DScene->setShowDistanceLine(true);
    }
    m_p3DScene->refresh();
}

namespace {

// The two coordinate lists of a slice view from the x, y and z coordinates of its points.
void fillByView(int nView, const QList<double>& lstX, const QList<double>& lstY, const QList<double>& lstZ,
                QList<double>* pFirst, QList<double>* pSecond)
{
    if (!pFirst || !pSecond)
        return;
    switch (nView) {
    case 0:
        *pFirst = lstX;
        *pSecond = lstY;
        break;
    case 1:
        *pFirst = lstZ;
        *pSecond = lstY;
        break;
    case 2:
        *pFirst = lstX;
        *pSecond = lstZ;
        break;
    default:
        break;
    }
}

// Appends the points of one cut to the coordinate lists and, where pCounts is given, its polyline
// lengths while they stay within the points read so far. n counts the points of every cut read so
// far and nSum the lengths listed so far.
void appendCut(C3DLineSet* pLines, QList<double>& lstX, QList<double>& lstY, QList<double>& lstZ,
               QList<unsigned long>* pCounts, unsigned long& n, unsigned long& nSum)
{
    double *pX = nullptr, *pY = nullptr, *pZ = nullptr;
    unsigned long* pPolyCounts = nullptr;
    unsigned long nPoints = 0;
    pLines->getPlotData(&pX, &pY, &pZ, nullptr, nPoints, &pPolyCounts);
    if (pX && pY && pZ)
        for (unsigned long i = 0; i < nPoints; ++i) {
            lstX.append(pX[i]);
            lstY.append(pY[i]);
            lstZ.append(pZ[i]);
        }
    n += nPoints;
    // The first length of a cut is always listed; after that the loop stops once the listed
    // lengths have reached the number of points.
    if (pPolyCounts && pCounts)
        for (int k = 0; k < pLines->polylineCount() && (k == 0 || nSum < n); ++k) {
            pCounts->append(pPolyCounts[k]);
            nSum += pPolyCounts[k];
        }
    std::free(pX);
    std::free(pY);
    std::free(pZ);
    std::free(pPolyCounts);
}

} // namespace

// Gives the outline of the subject surface on one slice plane. Points of all polylines follow one
// another in the two lists, and pCounts tells where each polyline ends. The lengths are appended
// to pCounts, so pass an empty list, whereas the coordinate lists are overwritten.
void CHXSChildWindow::getSlicePlaneMeshCoordinates(int nView, QList<double>* pFirst, QList<double>* pSecond,
                                                   QList<unsigned long>* pCounts, unsigned long& n)
{
    // Without a scene (or a slice) nothing is cut: the count is 0 and the lists stay empty.
    n = 0;
    if (!m_p3DScene)
        return;
    C3DSlice* pSlice = m_p3DScene->get3DSliceView(static_cast<C3DScene::slice_view>(nView));
    QList<double> lstX, lstY, lstZ;
    C3DMesh* pMesh = get3DMesh();
    if (pMesh && pSlice) {
        double plane[4] = {};
        pSlice->getPlane(plane);
        C3DLineSet* pLines = pMesh->get3DLineSet(plane);
        unsigned long nSum = 0;
        if (pLines && pMesh->isPlaneSurfaceIntersected(plane))
            appendCut(pLines, lstX, lstY, lstZ, pCounts, n, nSum);
    }
    fillByView(nView, lstX, lstY, lstZ, pFirst, pSecond);
}

// Does for the source surfaces what getSlicePlaneMeshCoordinates does for the subject. The cuts of
// all sources are joined into one pair of lists, with n as their total number of points.
void CHXSChildWindow::getSlicePlaneSourceSurfCoordinates(int nView, QList<double>* pFirst, QList<double>* pSecond,
                                                         QList<unsigned long>* pCounts, unsigned long& n)
{
    // Without a scene (or a slice) nothing is cut: the count is 0 and the lists stay empty.
    n = 0;
    if (!m_p3DScene)
        return;
    C3DSlice* pSlice = m_p3DScene->get3DSliceView(static_cast<C3DScene::slice_view>(nView));
    C3DSGManager* pManager = get3DSGManager();
    QList<double> lstX, lstY, lstZ;
    unsigned long nSum = 0;
    if (pSlice && pManager) {
        double plane[4] = {};
        pSlice->getPlane(plane);
        // Sources that are not meshes, or that the plane misses, add neither points nor lengths.
        for (C3DObject* pObject : pManager->get3DSource()) {
            auto* pSurface = qobject_cast<C3DMesh*>(pObject);
            if (!pSurface || !pSurface->isPlaneSurfaceIntersected(plane))
                continue;
            C3DLineSet* pLines = pSurface->get3DLineSet(plane);
            if (pLines)
                appendCut(pLines, lstX, lstY, lstZ, pCounts, n, nSum);
        }
    }
    fillByView(nView, lstX, lstY, lstZ, pFirst, pSecond);
}

// Lists the voxels that the volume returns for the slice plane and threshold. Values are appended
// to pValues in the same order as the points, so an empty list must be passed for their indices to
// match.
void CHXSChildWindow::getSlicePlaneVoxelData(int nView, QList<double>* pFirst, QList<double>* pSecond,
                                             QList<double>* pValues, unsigned long& n, float fThreshold)
{
    // Without a scene (or a slice) nothing is cut: the count is 0 and the lists stay empty.
    n = 0;
    if (!m_p3DScene)
        return;
    C3DVolume* pVolume = get3DVolume();
    C3DSlice* pSlice = m_p3DScene->get3DSliceView(static_cast<C3DScene::slice_view>(nView));
    if (!pVolume || !pSlice)
        return;
    double plane[4] = {};
    pSlice->getPlane(plane);
    double *pX = nullptr, *pY = nullptr, *pZ = nullptr, *pV = nullptr;
    pVolume->getSliceVoxelData(plane, &pX, &pY, &pZ, &pV, n, fThreshold);
    QList<double> lstX, lstY, lstZ;
    for (unsigned long i = 0; i < n; ++i) {
        if (pX && pY && pZ) {
            lstX.append(pX[i]);
            lstY.append(pY[i]);
            lstZ.append(pZ[i]);
        }
        if (pV && pValues)
            pValues->append(pV[i]);
    }
    // Runs for n = 0 as well, so that lists left over from an earlier plane are emptied.
    fillByView(nView, lstX, lstY, lstZ, pFirst, pSecond);
    std::free(pX);
    std::free(pY);
    std::free(pZ);
    std::free(pV);
}

void CHXSChildWindow::applyQuantificationResult(RECONTYPE eType)
{
    emit signalApplyQuantificationResult(eType);
}

// Colours the subject mesh or the current source surfaces, chosen by strType without regard to
// case; other types change nothing. Only the subject's colour is remembered as the user's choice,
// and only if the mesh is valid.
void CHXSChildWindow::onSetSurfaceColorChange(QString strType, QColor oColor)
{
    // Channels are scaled from 0..255 to 0..1, so 51 becomes 0.2. The alpha of the colour is not
    // used.
    const float rgb[3] = {oColor.red() / 255.0f, oColor.green() / 255.0f, oColor.blue() / 255.0f};
    QList<C3DObject*> lstDirty;
    const bool bMesh = strType.compare(PLConstants::_3DMESH, Qt::CaseInsensitive) == 0;
    const bool bSource = !bMesh && strType.compare(PLConstants::_3DSOURCE, Qt::CaseInsensitive) == 0;
    if (bMesh) {
        C3DMesh* pMesh = get3DMesh();
        if (pMesh && pMesh->isValid()) {
            pMesh->setFaceSetColor(rgb);
            for (int i = 0; i < 3; ++i)
                m_fUserSurfaceColor[i] = rgb[i];
            m_bUserSurfaceColorSet = true;
            lstDirty.append(pMesh);
        }
    } else if (bSource) {
        lstDirty = currentSourceSurfaces();
        for (C3DObject* pObject : lstDirty)
            if (auto* pSurface = qobject_cast<C3DMesh*>(pObject))
                pSurface->setFaceSetColor(rgb);
    }
    // The redraw is requested here only for a sequence window whose "3D View" tab is current.
    // Elsewhere the new colour is set on the surfaces without a redraw from this method.
    if ((bMesh || bSource) && getIsSequenceWindow()
        && getCurrentTabName().compare(QLatin1String("3D View"), Qt::CaseInsensitive) == 0) {
        if (C3DScene* pScene = get3DScene()) {
            pScene->update();
            pScene->setSliceDirty(lstDirty, C3DScene::ALL_SLICE_VIEWS, true);
            pScene->refreshSliceViews();
        }
    }
}
