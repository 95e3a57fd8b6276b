// The calibration of the instrument's CT placement from a target seen in the photograph and in
// the CT volume: the result is applied to the volume and written to the activity log as the two
// camera-information lines the placement lookup reads.

#include "palette/CHXVolumeVizPalette.h"

#include "registration/CTCalibration.h"
#include "rendering/CGLVolume.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DCroppingTool.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <algorithm>

namespace {

/// The field of view (cm) of the photograph in \a pRecord, 0 without one.
double photographFOV(CPLClickInfo* pRecord)
{
    CPLSection* pSection = (*pRecord)[PLConstants::PHOTOGRAPH_IMAGE_SECTION];
    bool bOk = false;
    // A missing section, an empty entry and text that is not a number all end as 0, because the
    // flag turns true only after a successful conversion.
    const double d = pSection ? (*pSection)[QStringLiteral("Field of View")].trimmed().toDouble(&bOk) : 0.0;
    return bOk ? d : 0.0;
}

} // namespace

// Collects the first dataset's photograph and the volume's geometry, and has the calibration find
// the target in both. On success it fills the matrix and eight corners, so the caller's array must
// have room for eight. On failure both stay untouched, and the report is set only if there is a
// reason to give; a missing volume or an empty sequence returns false without one.
bool CHXVolumeVizPalette::computeCTCalibration(CGLVolume* pVolume, matrix& oRegistration, Vec3f* pCorners,
                                               QString& strReport)
{
    CHXSSequenceDataset* pSequence = m_pSeqDataset.data();
    if (!pVolume || !pVolume->isValid() || !pSequence || pSequence->getDatasetCount() == 0)
        return false;
    CHXSDataset* pFirst = pSequence->getDataset(0);
    CILImage* pPhoto = pFirst ? pFirst->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC) : nullptr;
    if (!pPhoto) {
        strReport = QStringLiteral("Unable to find the photograph!");
        return false;
    }
    ctcalibration::SVolume v;
    v.pVoxels = pVolume->getVolumeData();
    v.nx = pVolume->getWidth(), v.ny = pVolume->getHeight(), v.nz = pVolume->getDepth();
    const Coord3d spacing = pVolume->getThickness();
    v.vx = spacing.x, v.vy = spacing.y, v.vz = spacing.z;
    pVolume->getBBox(v.L, v.U);
    const Coord3d oCentre = pVolume->getCenter();
    v.oCentre = Vec3f(oCentre.x, oCentre.y, oCentre.z);
    double aLow[3], aHigh[3];
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    C3DScene* pScene = pWindow ? pWindow->get3DScene() : nullptr;
    // The cropping box limits the part of the volume that is searched, so the user can steer the
    // calibration by cropping around the target. Without a scene there are no offsets to pass.
    if (pScene) {
        const SCroppingBoxOffset offsets = pScene->getCroppingBoxOffset();
        ctcalibration::regionFractions(v, offsets.aOffsets, aLow, aHigh);
    } else {
        ctcalibration::regionFractions(v, nullptr, aLow, aHigh);
    }
    CILImage oPhoto(*pPhoto);
    const ctcalibration::SResult r = ctcalibration::calibrate(oPhoto, photographFOV(pFirst->getClickInfo()), v, aLow, aHigh);
    // Logged before the result is tested, so a failed calibration leaves its trace as well.
    for (const QString& strLine : r.lstLog)
        postLogEntry(strLine, 16, LogFallback::MessageHandler);
    if (!r.bFound) {
        // An empty report must not wipe out text the caller already holds.
        if (!r.strReport.isEmpty())
            strReport = r.strReport;
        return false;
    }
    oRegistration = r.oRegistration;
    std::copy(r.aCorners, r.aCorners + 8, pCorners);
    return true;
}

// Runs the calibration, then looks up the camera entry for the scan's CT mode, logs the lines made
// from it and moves the volume. The checks are nested instead of returning early, because the two
// calls at the end must run on every path: a return in between would leave user interaction
// disabled and the long process open.
void CHXVolumeVizPalette::onClickComputeTransformation()
{
    CHXProcess::startLongProcess(0, HXS_LONGPROCESS_VOLUME_PROCESSING, false, tr("Aborting..."));
    CHXProcess::setDisableUserInteraction(true);
    CHXProcess::setProcessMessage(tr("Volume Process: get OrvexCT registration matrix..."), nullptr);
    CHXSSequenceDataset* pSequence = m_pSeqDataset.data();
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    C3DSGManager* pManager = pWindow ? pWindow->get3DSGManager() : nullptr;
    CGLVolume* pNode = volumeNode(pSequence);
    matrix oRegistration;
    Vec3f corners[8];
    QString strReport;
    // A window exists only for a valid sequence, so this test also covers the sequence pointer
    // used below.
    if (pWindow && pManager && pNode) {
        if (!computeCTCalibration(pNode, oRegistration, corners, strReport)) {
            if (!strReport.isEmpty())
                postLogEntry(strReport, 2, LogFallback::MessageHandler);
        } else if (CPLSection* pCT = (*pSequence->getSequenceInfo())[PLConstants::CT_ACQUISITION_SECTION_KEY]) {
            // The camera information comes from the same first dataset whose photograph was used
            // for the calibration.
            CHXSDataset* pFirst = pSequence->getDataset(0);
            CPLSection* pCamera = pFirst ? (*pFirst->getClickInfo())[PLConstants::CAMERAINFO_SECTION_KEY] : nullptr;
            const QString strMode = pCT->isKeyPresent(QStringLiteral("CT Mode")) ? (*pCT)[QStringLiteral("CT Mode")] : QString();
            QStringList keys;
            // Without a CT mode no entry can be matched, and the volume stays where it is even
            // though the calibration succeeded.
            if (pCamera && !strMode.isEmpty() &&
                pCamera->getKeylistFromKeyAndSubkey(QStringLiteral("CT Mode"), QStringLiteral("label"), &keys) ==
                    HXS_NO_PROBLEM) {
                for (const QString& strKey : qAsConst(keys)) {
                    const QString strEntry = (*pCamera)[strKey];
                    const QStringList parts = strEntry.split(QLatin1Char(','));
                    // An entry counts only with exactly 17 comma-separated fields, the first
                    // naming the mode. Case is ignored: mode "Fast" matches an entry starting with
                    // "fast,", while one with 16 fields is passed over.
                    if (parts.size() != 17 || parts[0].trimmed().toLower() != strMode.toLower())
                        continue;
                    // No lines means the entry could not be used; skipping it here keeps the
                    // volume from moving without matching lines in the log.
                    const QStringList lines = ctcalibration::calibrationLines(strEntry, oRegistration);
                    if (lines.isEmpty())
                        continue;
                    for (const QString& strLine : lines)
                        postLogEntry(strLine, 16, LogFallback::MessageHandler);
                    pNode->setTransformation(oRegistration);
                    pManager->setTransformObjectName(QStringLiteral("GLVolume"));
                    // The volume has its new transformation by now, with or without a scene. The
                    // cropping box and the tools are set before the refresh so that the redraw
                    // shows them in place, and the slices are rebuilt before their views are
                    // refreshed.
                    if (C3DScene* pScene = pWindow->get3DScene()) {
                        pScene->setCroppingBBox(corners);
                        pScene->updateTransformTool();
                        pScene->updateCroppingTool();
                        pScene->refresh();
                        pScene->createSliceDisplayLists();
                        pScene->refreshSliceViews();
                    }
                    // Marked only after a transformation was applied, so a failed or unmatched run
                    // does not flag a change.
                    markModified();
                }
            }
        }
    }
    // Undoes the two calls at the top, whatever the outcome.
    CHXProcess::setDisableUserInteraction(false);
    CHXProcess::endLongProcess(HXS_LONGPROCESS_VOLUME_PROCESSING);
}
