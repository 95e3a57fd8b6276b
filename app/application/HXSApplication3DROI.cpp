// 3D ROI measurements: every box of every loaded sequence measured against the sequence's
// imported volumes and its current source voxels, the records kept by the measurement manager.

#include "application/HXSApplication.h"

#include "hxcore/scene3d/3DMath.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DROI.h"
#include "hxcore/scene3d/C3DROIMeasurementManager.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "measurements/HXSRoiMeasurementsDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

// Measures the boxes of each sequence in two passes and hands every result to the shared
// measurement manager. The first pass copies an imported volume into a byte buffer, shows
// progress, can be aborted and files records of kind 0. The second reads the voxels of the source
// chosen in the 3D controls, adds a depth below the subject's surface and files kind 1. If that
// source has no voxels, the existing kind 1 records are zeroed in place instead. Box changes
// signalled while a volume is being measured are ignored, so they cannot start a run inside a run.
bool biggerZCoord3d(const Coord3d& a, const Coord3d& b)
{
    return a.z > b.z;
}

namespace {

// The start, the ends and the progress check in signal3DROIChanged must all name this same kind;
// otherwise a box change during a run would pass the check and reach the window.
constexpr tag_eLongProcessTypes kRunKind = HXS_LONGPROCESS_3D_ROI_MEASUREMENT;

/// A CT key that is present and whose value reads back as a number.
bool readNumber(CPLSection* pSection, const QString& strKey, float& fValue)
{
    if (pSection->getValue(strKey, &fValue) != HXS_NO_PROBLEM)
        return false;
    bool bNumber = false;
    QStringLiteral("%1").arg(fValue).toFloat(&bNumber);
    return bNumber;
}

/// The rescale and Hounsfield settings of a sequence, from its CT acquisition section.
_VolMeasurementSetting measurementSetting(CHXSSequenceDataset* pSequence)
{
    _VolMeasurementSetting sSetting;
    CPLSequenceInfo* pInfo = pSequence->getSequenceInfo();
    if (!pInfo || !pInfo->isSectionPresent(PLConstants::CT_ACQUISITION_SECTION_KEY))
        return sSetting;
    CPLSection* pSection = (*pInfo)[PLConstants::CT_ACQUISITION_SECTION_KEY];
    if (!pSection)
        return sSetting;
    const bool bMin = readNumber(pSection, QStringLiteral("Reconstructed Volume Min"), sSetting.fMin);
    const bool bMax = readNumber(pSection, QStringLiteral("Reconstructed Volume Max"), sSetting.fMax);
    // The flags, not the four numbers, say what may be used, since one key of a pair can be read
    // while the other is missing. With a minimum but no maximum, bRescale is false, and
    // bHounsfield then stays false even if air and water are both there.
    sSetting.bRescale = bMin && bMax;
    const bool bAir = readNumber(pSection, QStringLiteral("Hounsfield Calibration Air"), sSetting.fAir);
    const bool bWater = readNumber(pSection, QStringLiteral("Hounsfield Calibration Water"), sSetting.fWater);
    // Water and air at the same value give no scale: the conversion divides by their difference.
    sSetting.bHounsfield = sSetting.bRescale && bAir && bWater && sSetting.fWater != sSetting.fAir;
    return sSetting;
}

void addRecord(const s3DROIMeasurements& sValues, const QString& strSequenceID, int nKind, const QString& strROIName,
               int nAnalysisType, const QString& strUnit)
{
    C3DROIMeasurementManager* pManager = C3DROIMeasurementManager::get3DROIMeasurementManager();
    // Tested before the record is allocated, since without a manager nothing would take it over.
    // After the hand-over below, nothing here frees the record.
    if (!pManager)
        return;
    auto* pRecord = new C3DROIMeasurementRecord;
    pRecord->sMeasurements = sValues;
    pRecord->sInfo.strSequenceID = strSequenceID;
    pRecord->sInfo.nKind = nKind;
    pRecord->sInfo.strROIName = strROIName;
    pRecord->sInfo.nAnalysisType = nAnalysisType;
    pRecord->sInfo.strUnit = strUnit;
    pManager->add3DROIMeasurementRecord(pRecord);
}

/// Depth of the centre of mass below the highest point of the subject surface straight above
/// or below it; 0 without a surface, without a positive total or when the line misses it.
double depthBelowSurface(CHXSSequenceDataset* pSequence, const s3DROIMeasurements& sValues)
{
    C3DMesh* pMesh = pSequence->get3DMesh();
    // The negated comparison also turns a NaN total into a depth of 0, which a test for dSum <=
    // 0.0 would let through.
    if (!pMesh || pMesh->getNumOfVertices() == 0 || pMesh->getNumOfTriangles() == 0 || !(sValues.sValues.dSum > 0.0))
        return 0.0;
    QList<Coord3d> lstPoints = pMesh->getVerticesOnSurfaceAlongZ(sValues.fCenterOfMass[0], sValues.fCenterOfMass[1]);
    if (lstPoints.isEmpty())
        return 0.0;
    // Sorted by falling z, so the first point is the highest hit on the line. Hits at z 12 and 3
    // with the centre at z 8 give a depth of 4; the lower hit is ignored, and a centre above the
    // top hit still gives a positive number.
    std::sort(lstPoints.begin(), lstPoints.end(), biggerZCoord3d);
    return std::fabs(lstPoints.first().z - sValues.fCenterOfMass[2]);
}

} // namespace

void CHXSApplication::make3DROIMeasurements()
{
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences()) {
        if (!pSequence || !pSequence->has3DROI())
            continue;
        C3DSGManager* pScene = pSequence->get3DSGManager();
        if (!pScene)
            continue;
        const QString strSequenceID = pSequence->getSequenceID();

        // Imported volumes: one copy of the voxels per node, every box measured on it.
        const QList<C3DSGNode*> lstChildren = pScene->getRootNode() ? pScene->getRootNode()->getChildren()
                                                                    : QList<C3DSGNode*>();
        for (C3DSGNode* pChild : lstChildren) {
            if (!pChild || !pChild->getName().contains(QLatin1String("GLVolume")))
                continue;
            auto* pVolume = qobject_cast<C3DVolumeData*>(pChild);
            if (!pVolume)
                continue;
            // One byte per voxel. The cast on the first factor makes the whole product 64-bit, so
            // the limit check sees the true size: 512 x 512 x 512 is 134217728 and passes, while
            // 2048 x 2048 x 512 is 2147483648, one above the int maximum, and is refused.
            const long long nBytes = static_cast<long long>(pVolume->getWidth()) * pVolume->getHeight()
                                     * pVolume->getDepth();
            // A node that never held voxels has none to copy: its raw file is asked instead.
            std::unique_ptr<unsigned char[]> pBuffer;
            // At least one byte is requested, so an empty volume still gets a buffer and a null
            // pointer means only a refused size or a failed allocation. The nothrow form gives
            // null instead of an exception, and the trailing parentheses zero the bytes.
            if (nBytes >= 0 && nBytes <= std::numeric_limits<int>::max())
                pBuffer.reset(new (std::nothrow) unsigned char[static_cast<size_t>(std::max(nBytes, 1LL))]());
            if (!pBuffer) {
                postLogEntry(tr("Low memory to generate Volume Data..."), 3);
                // Leaves the whole method: the remaining volumes, the source pass and all later
                // sequences are not measured.
                return;
            }
            if (pVolume->getVolumeData()) {
                std::memcpy(pBuffer.get(), pVolume->getVolumeData(), static_cast<size_t>(nBytes));
            } else if (!pVolume->getRAWVoxelData(pBuffer.get(), nBytes)) {
                postLogEntry(tr("Unable to load RAW Volume Data..."), 3);
                return;
            }

            const bool bInputWasDisabled = CHXProcess::getDisableUserInteraction();
            CHXProcess::startLongProcess(100, kRunKind, true, tr("Starting 3D ROI Measurements..."));
            CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
            CHXProcess::disableUserInteraction(true);

            const QList<C3DROI*> lstBoxes = pScene->get3DROIList();
            float fMeasured = 0.0f;
            for (C3DROI* pBox : lstBoxes) {
                Vec3f aCorners[8];
                pBox->getTransformedBBoxCorners(aCorners);
                // Counts the boxes finished before this one: with 4 boxes the steps are 0, 25, 50
                // and 75. The divisor is at least 1, because an empty list never enters the loop.
                const int nStep = static_cast<int>(fMeasured / static_cast<float>(lstBoxes.size()) * 100.0f);
                bool bAborted = false;
                CHXProcess::setProcessMessage(tr("Measuring %1 in %2...").arg(pBox->getName(), strSequenceID), nStep,
                                              100, &bAborted);
                // An abort is noticed only between boxes. Records of the boxes already measured
                // have gone to the manager and are not withdrawn here.
                if (bAborted) {
                    CHXProcess::endLongProcess(tr("3D ROI Measurement aborted by user..."), 2000, kRunKind);
                    CHXUtilityFns::restoreCursor();
                    return;
                }
                _VolMeasurementSetting sSetting = measurementSetting(pSequence);
                const s3DROIMeasurements sValues
                    = pVolume->getVolumeMeasurements(aCorners, pBox->getTransformation(), pBuffer.get(), &sSetting);
                addRecord(sValues, strSequenceID, 0, pBox->getName(), 0, QString());
                fMeasured += 1.0f;
            }
            pBuffer.reset();
            CHXProcess::endLongProcess(kRunKind);
            CHXUtilityFns::restoreCursor();
            CHXProcess::disableUserInteraction(bInputWasDisabled);
        }

        // Source voxels of the volume chosen in the 3D controls.
        S3DControls* pControls = pSequence->getToolInfo()->get3DControls();
        C3DVolume* pSource = nullptr;
        // The word "original", in any letter case, selects the sequence's own volume; any other
        // text is looked up as a scene node name. A node of another type casts to null, and the
        // sequence is then skipped with its kind 1 records left as they were.
        if (pControls->m_strCurrentSource.toLower() == QLatin1String("original"))
            pSource = pSequence->get3DVolume();
        else
            pSource = qobject_cast<C3DVolume*>(pScene->getNode(pControls->m_strCurrentSource));
        if (!pSource)
            continue;
        if (pSource->getVoxelData()) {
            const QString strUnit = pControls->get3DVolumeMeasurement()->strPowerUnit.simplified();
            for (C3DROI* pBox : pScene->get3DROIList()) {
                Vec3f aCorners[8];
                pBox->getTransformedBBoxCorners(aCorners);
                s3DROIMeasurements sValues = pSource->getVoxelMeasurements(aCorners, pBox->getTransformation());
                // Filled in after the measurement, because it needs the sum and the centre of mass
                // just returned.
                sValues.dDepth = depthBelowSurface(pSequence, sValues);
                addRecord(sValues, strSequenceID, 1, pBox->getName(), pSource->getAnalysisType(), strUnit);
            }
        } else if (C3DROIMeasurementManager* pManager = C3DROIMeasurementManager::get3DROIMeasurementManager()) {
            // The source lost its voxels: its records keep their box sizes, volume and centre of
            // mass, and their intensity statistics go to 0.
            for (C3DROIMeasurementRecord* pRecord : pManager->get3DROIMeasurementRecordList()) {
                // Kind 0 records come from the imported volumes and do not depend on this source,
                // so they keep their values, as do the records of other sequences.
                if (pRecord->sInfo.strSequenceID != strSequenceID || pRecord->sInfo.nKind != 1)
                    continue;
                S3DROIStatistics& sStats = pRecord->sMeasurements.sValues;
                sStats.dSum = sStats.dMean = sStats.dVariance = sStats.dStdDev = sStats.dMin = sStats.dMax = 0.0;
                pRecord->sMeasurements.dDepth = 0.0;
                pRecord->sMeasurements.nCount = 0;
            }
        }
    }
}

void CHXSApplication::deleteAll3DROIMeasurements(QString strSequenceID)
{
    if (C3DROIMeasurementManager* pManager = C3DROIMeasurementManager::get3DROIMeasurementManager())
        pManager->deleteAll3DROIMeasurementRecords(strSequenceID);
}

void CHXSApplication::delete3DROIMeasurement(QString strSequenceID, QString strROIID)
{
    if (C3DROIMeasurementManager* pManager = C3DROIMeasurementManager::get3DROIMeasurementManager())
        pManager->delete3DROIMeasurementRecord(strSequenceID, strROIID);
}

void CHXSApplication::signal3DROIChanged()
{
    // A change that arrives while measurements are blocked or a run is in progress is dropped, not
    // queued; nothing here repeats it later.
    if (CHXUtilityFns::isROIMeasurementsBlocked() || CHXProcess::isProcessInProgress(kRunKind))
        return;
    // The ROI measurements window re-measures and reloads its 3D table when it is shown.
    if (CHXSROIMeasurementsDlg* pWindow = getMeasurementsWnd())
        pWindow->on3DROIChanged();
}
