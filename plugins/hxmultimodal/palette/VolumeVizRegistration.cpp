// Placing the loaded volume in the optical coordinates: the calibrated matrix of the instrument's
// own CT from the camera information, or the carrier's fiducial wedge found in the voxels; the
// registration button applies the result, computed once per load.

#include "palette/CHXVolumeVizPalette.h"

#include "registration/CoRegistration.h"
#include "registration/FiducialSearch.h"
#include "rendering/CGLVolume.h"
#include "widgets/CSliceMultiVolumeView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxformats/util/PLCCDUtility.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QFileInfo>
#include <QSignalBlocker>
#include <QGridLayout>
#include <QToolButton>

#include <vector>

namespace {

// Finds a placement matrix and eight crop corners for the loaded volume and applies them to the
// scene. The button handler picks one of two sources: a calibration lookup keyed by camera
// information, CT mode and field of view, or a search for the carrier's wedge in the raw voxels.
// Both fill the same matrix, corners and report text, which are kept with the sequence's controls,
// failures included, so that a second press reuses them. The two sources give corners in different
// coordinates, and this decides whether the crop box is set before or after the matrix.
constexpr int kMinSlices = 50;

/// The camera information of the sequence's first dataset, or null.
CPLSection* cameraInfoOf(CHXSSequenceDataset* pSequence, bool bFirstHolding)
{
    if (!pSequence)
        return nullptr;
    for (int i = 0; i < pSequence->getDatasetCount(); ++i) {
        CHXSDataset* pDataset = pSequence->getDataset(i);
        CPLSection* pCamera = pDataset ? (*pDataset->getClickInfo())[PLConstants::CAMERAINFO_SECTION_KEY] : nullptr;
        // With bFirstHolding false the first dataset settles the answer, even when that is null.
        // With true, datasets lacking the section are passed over until one has it.
        if (pCamera || !bFirstHolding)
            return pCamera;
    }
    return nullptr;
}

/// The acquisition's field of view: "Field of View" with "Binning Factor" of the luminescent
/// image, else of the photograph.
bool acquisitionFOV(CPLClickInfo* pRecord, double& dFOV)
{
    // The order is the preference. A section that lacks either key, or whose field of view is not
    // a number, falls through to the photograph. dFOV is written on success alone, so the caller's
    // value survives a false return.
    for (const QString& strSection : {PLConstants::LUMINESCENT_IMAGE_SECTION, PLConstants::PHOTOGRAPH_IMAGE_SECTION}) {
        CPLSection* pSection = (*pRecord)[strSection];
        if (!pSection || !pSection->isKeyPresent(QStringLiteral("Field of View")) ||
            !pSection->isKeyPresent(QStringLiteral("Binning Factor")))
            continue;
        bool bOk = false;
        const double d = (*pSection)[QStringLiteral("Field of View")].trimmed().toDouble(&bOk);
        if (!bOk)
            continue;
        dFOV = d;
        return true;
    }
    return false;
}

} // namespace

// The tests are independent, so a string matching more than one name gets the code of the last
// match, and one matching none gets 0. onToggleFiducialRegistration() treats codes 2 and 3 as
// candidates for the calibration lookup.
int CHXVolumeVizPalette::manufacturerCode(const QString& strManufacturer)
{
    int nCode = 0;
    if (strManufacturer.contains(QLatin1String("Rigaku"), Qt::CaseInsensitive))
        nCode = 1;
    if (strManufacturer.contains(QLatin1String("Brennock"), Qt::CaseInsensitive))
        nCode = 2;
    if (strManufacturer.contains(QLatin1String("Morvane"), Qt::CaseInsensitive))
        nCode = 3;
    return nCode;
}

// Needs a CT section with a CT mode, camera information in the first dataset and a readable field
// of view. oRegistration and pCorners, which must have room for eight corners, are written on
// success alone. A missing field of view is logged here rather than put into strReport, so the
// caller has no text to show for it.
bool CHXVolumeVizPalette::getOrvexCTRegistrationMatrix(CGLVolume* pVolume, matrix& oRegistration, Vec3f* pCorners,
                                                       QString& strReport)
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strCurrentSeqID);
    if (!pSequence || !pVolume)
        return false;
    CPLSection* pCT = (*pSequence->getSequenceInfo())[PLConstants::CT_ACQUISITION_SECTION_KEY];
    if (!pCT) {
        strReport = QStringLiteral("not a CT sequence");
        return false;
    }
    CHXSDataset* pFirst = pSequence->getDatasetCount() > 0 ? pSequence->getDataset(0) : nullptr;
    CPLSection* pCamera = pFirst ? (*pFirst->getClickInfo())[PLConstants::CAMERAINFO_SECTION_KEY] : nullptr;
    if (!pCT->isKeyPresent(QStringLiteral("CT Mode")) || !pCamera) {
        strReport = QStringLiteral("missing camerainfo");
        return false;
    }
    const QString strMode = (*pCT)[QStringLiteral("CT Mode")];
    double dFOV = 0;
    if (!acquisitionFOV(pFirst->getClickInfo(), dFOV)) {
        postLogEntry(QStringLiteral("Coregistration: cannot find the FOV information"), 2, LogFallback::MessageHandler);
        return false;
    }
    QByteArray letter;
    getFOVName(pFirst->getClickInfo(), dFOV, letter);
    // The lookup works on a copy, so a failed one cannot leave a half-written matrix with the
    // caller.
    matrix oFound = oRegistration;
    QStringList warnings;
    const bool bFound =
        coregistration::lookup(*pCamera, strMode, QString::fromLatin1(letter), oFound, strReport, &warnings);
    // Warnings are posted before the result is tested, so they also reach the log when the lookup
    // finds nothing.
    for (const QString& strWarning : qAsConst(warnings))
        postLogEntry(strWarning, 2, LogFallback::MessageHandler);
    if (!bFound)
        return false;
    oRegistration = oFound;
    Coord3d L, U;
    pVolume->getBBox(L, U);
    // These corners come from the volume's box as placed by the matrix, so they are valid only
    // once that matrix is set on the node.
    coregistration::cropCorners(oRegistration, L, U, -1.0, pCorners);
    return true;
}

// Checks the volume's size and its voxel source, copies the voxels into memory and runs the wedge
// search on them. The early exits after the first guard explain themselves in strReport;
// oRegistration and the eight entries of pCorners change only when a wedge is found.
bool CHXVolumeVizPalette::getFiducialRegistrationMatrix(CGLVolume* pVolume, matrix& oRegistration, Vec3f* pCorners,
                                                        QString& strReport)
{
    if (!pVolume || m_pSeqDataset.isNull())
        return false;
    fiducial::SVolume v;
    v.nx = pVolume->getWidth();
    v.ny = pVolume->getHeight();
    v.nz = pVolume->getDepth();
    // Slices are counted along the volume's height: 49 are refused, 50 go on to the search.
    if (v.ny < kMinSlices) {
        strReport = tr("Fiducial Registration: Not enough slices (nslice <50) to register. Please load more slices.");
        return false;
    }
    fiducial::SCarrierDimensions dims;
    // The first dataset that has camera information supplies the sizes, and a missing key is
    // passed on as a null string. If no dataset has it, dims keeps its default-constructed values.
    if (CPLSection* pCamera = cameraInfoOf(m_pSeqDataset.data(), true))
        dims = fiducial::carrierDimensions(pCamera->isKeyPresent(QStringLiteral("Fiducial Dimensions"))
                                               ? (*pCamera)[QStringLiteral("Fiducial Dimensions")]
                                               : QString(),
                                           pCamera->isKeyPresent(QStringLiteral("Carrelo Dimensions"))
                                               ? (*pCamera)[QStringLiteral("Carrelo Dimensions")]
                                               : QString());

    // The voxels as loading wrote them, read through the node: after a load whose copy of the
    // volume shown could not be put back, the node reads them from the copy kept, while the voxel
    // file's own place may hold the refused volume's. A file of another size is not this volume.
    const qint64 nBytes = qint64(v.nx) * v.ny * v.nz;
    int nRawWidth = 0, nRawHeight = 0, nRawDepth = 0;
    pVolume->getRAWDimensions(nRawWidth, nRawHeight, nRawDepth);
    const QString strVoxelFile = pVolume->getRAWVoxelFile();
    // The raw dimensions must match the node's, and the file must hold one byte per voxel: 512 x
    // 512 x 200 needs exactly 52,428,800 bytes. This check comes before the allocation, so a
    // mismatched file costs no memory.
    if (m_strCurrentSeqID.isEmpty() || strVoxelFile.isEmpty() || nRawWidth != v.nx || nRawHeight != v.ny ||
        nRawDepth != v.nz || QFileInfo(strVoxelFile).size() != nBytes) {
        strReport = tr("Fiducial Registration: Unable to locate volume data.");
        return false;
    }
    std::vector<unsigned char> voxels;
    try {
        // The buffer can run to gigabytes, so a failed allocation is turned into an ordinary
        // registration failure instead of leaving the method as an exception.
        voxels.resize(size_t(nBytes));
    } catch (const std::bad_alloc&) {
        strReport = tr("Fiducial Registration: Unable to locate volume data.");
        return false;
    }
    if (!pVolume->getRAWVoxelData(voxels.data(), nBytes)) {
        strReport = tr("Fiducial Registration: Unable to locate volume data.");
        return false;
    }
    // v only borrows the buffer, so voxels must stay alive and keep its size until the search has
    // returned.
    v.pVoxels = voxels.data();
    const Coord3d spacing = pVolume->getThickness();
    v.vx = spacing.x;
    v.vy = spacing.y;
    v.vz = spacing.z;
    pVolume->getBBox(v.L, v.U);

    const QString strMessage = tr("Determining Fiducial registration matrix...");
    // Progress runs over v.nz steps, matching the z and nz that the second callback reports.
    CHXProcess::startLongProcess(v.nz, HXS_LONGPROCESS_GENERAL, true, tr("Aborting..."));
    CHXProcess::disableUserInteraction(true);
    CHXProcess::setProcessMessage(strMessage, nullptr);
    const fiducial::SResult result = fiducial::search(
        v, dims,
        [](int nFirst, int nLast) {
            postLogEntry(tr("Fiducial Registration: Search from transaxial slice No.%1 to No.%2").arg(nFirst).arg(nLast),
                         16, LogFallback::MessageHandler);
        },
        [&](int z, int nz) { CHXProcess::setProcessMessage(strMessage, z, nz, nullptr); });
    // Interaction and the progress display are restored before the result is looked at, so finding
    // no wedge cannot leave the interface locked.
    CHXProcess::disableUserInteraction(false);
    CHXProcess::endLongProcess(HXS_LONGPROCESS_GENERAL);
    if (!result.bFound) {
        strReport = tr("Fiducial Registration: Unable to identify the fiducial layer!");
        return false;
    }
    strReport = tr("Fiducial Registration: Fiducial slice detected at No. %1").arg(result.nPlane);
    oRegistration = result.oMatrix;
    std::copy(result.oCorners, result.oCorners + 8, pCorners);
    return true;
}

// Computes the placement on the first press, then resets the volume, the tools and the measuring
// state, and applies matrix and crop box. Pressing again after a success reapplies the stored
// result; after a failure it repeats the stored message, if there is one, and changes nothing in
// the scene.
void CHXVolumeVizPalette::onToggleFiducialRegistration()
{
    CHXSSequenceDataset* pSequence = m_pSeqDataset.data();
    if (!pSequence || pSequence->is3DSceneOnlySequence())
        return;
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    C3DSGManager* pManager = pSequence->get3DSGManager();
    CGLVolume* pNode = volumeNode(pSequence);
    if (!pWindow || !pManager || !pNode)
        return;
    const bool bMakerCT = m_nVolumeManufacturer == 2 || m_nVolumeManufacturer == 3;
    const bool bCT = pSequence->isCTSequence(false);
    // The lookup describes the sequence's own CT, so a CT from one of these makers that fails the
    // stricter test is turned away before anything is computed or stored.
    if (bCT && bMakerCT && !pSequence->isCTSequence(true)) {
        postLogEntry(tr("Unable to perform Fiducial registration. Loaded volume data does not correspond to current "
                        "sequence dataset."),
                     3, LogFallback::MessageHandler);
        return;
    }
    // A reference into the map, so the results and button states written below persist for this
    // sequence.
    SVolVizControls& c = m_mapVolVizControls[m_strCurrentSeqID];
    SFiducialResults& r = c.m_sFiducialResults;
    // A null message means "not tried yet". Null and empty differ here: an empty, non-null message
    // is a stored attempt that had nothing to report.
    if (r.m_strMessage.isNull()) {
        CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
        matrix oMatrix;
        Vec3f corners[8];
        // A literal is non-null, so a failure that sets no report still counts as tried and is not
        // computed again.
        QString strReport = QStringLiteral("");
        // The lookup needs both a CT sequence and a matching maker code; other combinations go to
        // the wedge search.
        const bool bFound = bCT && bMakerCT ? getOrvexCTRegistrationMatrix(pNode, oMatrix, corners, strReport)
                                            : getFiducialRegistrationMatrix(pNode, oMatrix, corners, strReport);
        r.m_bRegistered = bFound;
        r.m_strMessage = strReport;
        if (bFound) {
            r.m_oMatrix = oMatrix;
            std::copy(corners, corners + 8, r.m_oCropCorners);
        }
        // Restored before the failure return below, which would otherwise leave the wait cursor
        // showing; applying the result sets it anew.
        CHXUtilityFns::restoreCursor();
    }
    if (!r.m_bRegistered) {
        if (!r.m_strMessage.isEmpty())
            postLogEntry(r.m_strMessage, 2, LogFallback::MessageHandler);
        return;
    }
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    c.m_bResultsModified = true;
    // Clears an earlier placement first. On a second press the wedge's corners would otherwise be
    // measured against the already moved volume.
    pNode->setTransformation(matrix());
    // The placement replaces any manual registration or crop in progress.
    m_pTransformToolBtn->setChecked(false);
    m_pCroptoolButton->setChecked(false);
    postLogEntry(r.m_strMessage, 16, LogFallback::MessageHandler);
    C3DScene* pScene = pWindow->get3DScene();
    // Voxel measuring is switched off in the scene and in the window's tool state, and the tool
    // buttons are refreshed afterwards so that they show the new state.
    if (pScene)
        pScene->doMeasureVoxels(false);
    if (CHXSToolInfo* pToolInfo = pWindow->getToolInfo())
        pToolInfo->get3DControls()->m_bMeasureEnabled = false;
    pWindow->set3DToolButtonsStates();
    pManager->setTransformObjectName(QStringLiteral("GLVolume"));
    // The view measures the crop box's corners against the volume's box as it places the volume
    // at that moment. The instrument's corners are placed ones (its matrix applied to the
    // volume's box) and follow the matrix; the wedge's lie in the volume's own coordinates and
    // are given while the volume is still unplaced, or the box would be shifted by the placement
    // (the phantom's top cut off and the carrier kept).
    if (pScene && !(bCT && bMakerCT))
        pScene->setCroppingBBox(r.m_oCropCorners);
    pNode->setTransformation(r.m_oMatrix);
    if (pScene) {
        if (bCT && bMakerCT) {
            pScene->setCroppingBBox(r.m_oCropCorners);
            // The instrument's calibration is applied once; the transform reset offers it again.
            c.m_bTransformResetEnabled = true;
            // The flag and the button are changed together, because the stored flags describe this
            // sequence's controls while the button is shared by the palette. The wedge path leaves
            // both alone, so it can be pressed again.
            c.m_bFiducialRegistrationEnabled = false;
            {
                const QSignalBlocker block(m_pTransformResetBtn);
                m_pTransformResetBtn->setEnabled(true);
            }
            {
                const QSignalBlocker block(m_pFiducialRegistrationButton);
                m_pFiducialRegistrationButton->setEnabled(false);
            }
            pScene->updateTransformTool();
            pScene->updateCroppingTool();
        } else {
            pScene->updateCroppingTool();
            pScene->updateTransformTool();
        }
        pScene->updateScene();
    }
    if (m_pSliceView)
        m_pSliceView->update();
    markResultsTabModified();
    repaintScene();
    CHXUtilityFns::restoreCursor();
}
