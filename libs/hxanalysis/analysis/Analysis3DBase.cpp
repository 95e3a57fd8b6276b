/*
 * Takes a reconstruction from checked input, or from a saved result, to a scene that can be shown
 * and exported. loadData() records the input of a run, while both loadAnalysisResults() overloads
 * go through restoreCommon() to switch to the restored state before they fill in names and maps.
 * applyAnalysisResults() needs one of these states: a computed result is fetched from the solver,
 * a restored one relies on the volume already in the sequence. Both then share the same
 * refinement, and the subclass puts the maps on the surface. The mesh is held by a guarded pointer
 * and can become null between calls.
 */
#include "hxanalysis/analysis/Analysis3DBase.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxformats/constants/PLConstants.h"
#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/interp/VolumeInterp.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"
#include "hxmeshvolume/volume/VolumeSmoothing.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include "hximage/CILImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>

namespace {

const QString g_strOriginal = QStringLiteral("Original");

void logError(const QString& strText)
{
    postLogEntry(strText, 3);
}

/// The solver's surface becomes the restored scene mesh through the solver widget's own
/// conversion. A restore runs on the GUI thread, where the conversion's thrown text must not
/// escape: a missing or empty mesh is logged and leaves the solver without a surface, so no
/// surface of an earlier sequence is used by mistake.
void giveSolverTheMesh(ReconstructionBase* pRecon, C3DMesh* pMesh)
{
    try {
        pRecon->set3DMesh(pMesh);
    } catch (const QString& strError) {
        pRecon->m_oIAMesh = IA3D::mesh();
        logError(strError);
    }
}

} // namespace

CAnalysis3DBase::CAnalysis3DBase() = default;

CAnalysis3DBase::~CAnalysis3DBase() = default;

void CAnalysis3DBase::reset()
{
    // The result names, result values and maps are not cleared here; both restore paths replace
    // them after this call.
    CAnalysis2DBase::reset();
    m_strWaveFilterNames.clear();
    m_strClickNumbers.clear();
    m_nImageCount = 0;
}

float CAnalysis3DBase::computeDynamicRange(CHXSDataset* pDataset, float& fMaximum)
{
    if (!pDataset || !pDataset->getCoreImage(static_cast<tag_eimagetype>(17)))
        return 0.0f;
    CILImage oImage;
    if (pDataset->getCalibratedLuminImage(static_cast<tag_edisplayunit>(1), &oImage, QStringLiteral("3D Analysis")) != 0)
        return 0.0f;
    double dMin = 1.0, dMax = 1.0;
    const QString strRadiance = PLConstants::strIntensityCalibrationValues[1];
    // The factor leads from the first calibration name to the second, and the search below gets it
    // together with that second name, so the limits and fMaximum are meant in the same unit.
    const double dFactor = HX_CalibrateIntensityWithFilterTrans(static_cast<tag_eimagetype>(1), pDataset,
                                                                PLConstants::strIntensityCalibrationValues[0], strRadiance);
    HX_LuminImageMinMax(&oImage, &dMin, &dMax, strRadiance, dFactor, 65000.0, 25000);
    // Written before the minimum is checked, so a caller can receive a maximum together with a
    // return value of 0. The earlier exits leave fMaximum as it was. The negated comparison below
    // also catches a minimum that is not a number.
    fMaximum = static_cast<float>(dMax);
    // A minimum of 0 or below gives no meaningful ratio.
    if (!(dMin > 0.0))
        return 0.0f;
    return static_cast<float>(dMax / dMin);
}

bool CAnalysis3DBase::loadData(C3DMesh* pMesh, QMap<int, _SFMatrix>* pMatrices, QString strTissue, QString strSource)
{
    // The tests run in the order mesh, tissue, source, matrices and stop at the first failure: a
    // call without mesh and without matrices logs just the mesh message.
    const char* pszError = nullptr;
    if (!pMesh)
        pszError = "Invalid mesh data to do Analysis.";
    else if (strTissue.isEmpty())
        pszError = "Invalid tissue property database name.";
    else if (strSource.isEmpty())
        pszError = "Invalid source spectrum database name.";
    else if (!pMatrices)
        pszError = "Invalid registration matrices.";
    if (pszError) {
        logError(QString::fromLatin1(pszError));
        return false;
    }
    m_p3DMesh = pMesh;
    // The address is kept, not the map, so the caller's matrices must outlive their use here. The
    // mesh pointer, in contrast, turns null by itself when the mesh is destroyed.
    m_pRegMatrices = pMatrices;
    m_strTissueDatabase = strTissue;
    m_strSourceDatabase = strSource;
    // A result computed from earlier input does not belong to this one; with the flag down,
    // get3DVolume() and saveSourceVolume() refuse until a run has produced a new result.
    m_bResultsComputed = false;
    return true;
}

void CAnalysis3DBase::restoreCommon(C3DMesh* pMesh)
{
    // Must come first: reset() lowers both flags and empties the name lists, so calling it later
    // would undo the restored state set below and the names its callers fill in.
    reset();
    m_bResultsComputed = false;
    m_bResultsLoaded = true;
    m_p3DMesh = pMesh;
}

void CAnalysis3DBase::loadAnalysisResults(SAnalysisBase* pRecord, C3DMesh* pMesh)
{
    if (!pRecord)
        return;
    restoreCommon(pMesh);
    m_nImageCount = pRecord->m_nImageCount;
    // A record without filter names gives null here, and the list then stays empty as reset() left
    // it.
    if (QStringList* pNames = HXAnalysisRecords::waveFilterNames(pRecord))
        m_strWaveFilterNames = *pNames;
    m_strClickNumbers = pRecord->m_oClickNumbers;
    m_strResultNames = pRecord->m_oResultNames;
    m_strResultValues = pRecord->m_oResultValues;
    if (m_p3DRecon)
        giveSolverTheMesh(m_p3DRecon, m_p3DMesh.data());
    m_oDataPreviewParams = pRecord->m_oPreviewParams;

    // Maps: one per image, sized to the mesh; only maps the record really holds, and only those
    // at least as long as the mesh, are taken.
    m_oMeasuredMaps.clear();
    // Both lists are emptied before the early return below, so a result without mesh or images
    // does not keep the maps of the previous one.
    m_oSimulatedMaps.clear();
    if (!m_p3DMesh || m_nImageCount <= 0)
        return;
    const size_t nVertices = m_p3DMesh->getNumOfVertices();
    // The smallest of the three sizes bounds the loop: an image count of 4 with 3 measured and 4
    // simulated maps loads 3 pairs. m_nImageCount keeps the recorded 4, so code that walks the
    // maps has to go by the size of the vectors.
    const size_t nMaps = std::min({size_t(m_nImageCount), pRecord->m_oMeasuredMaps.size(), pRecord->m_oSimulatedMaps.size()});
    for (size_t i = 0; i < nMaps; ++i) {
        const std::vector<float>& vecMeasured = pRecord->m_oMeasuredMaps[i];
        const std::vector<float>& vecSimulated = pRecord->m_oSimulatedMaps[i];
        // One short map discards the whole set, including pairs already taken. Skipping just that
        // pair would shift the later maps, and index i would no longer mean image i.
        if (vecMeasured.size() < nVertices || vecSimulated.size() < nVertices) {
            logError(QStringLiteral("Photon density map %1 of the result is shorter than the surface mesh.").arg(i + 1));
            m_oMeasuredMaps.clear();
            m_oSimulatedMaps.clear();
            return;
        }
        // Values beyond the vertex count are cut off: a map of 1200 values on a mesh of 1000
        // vertices keeps the first 1000, one for each vertex.
        m_oMeasuredMaps.emplace_back(vecMeasured.begin(), vecMeasured.begin() + std::ptrdiff_t(nVertices));
        m_oSimulatedMaps.emplace_back(vecSimulated.begin(), vecSimulated.begin() + std::ptrdiff_t(nVertices));
    }
}

void CAnalysis3DBase::loadAnalysisResults(C3DMesh* pMesh, float** ppMeasured, float** ppSimulated, int nCount,
                                          QStringList& lstWaveFilterNames, QStringList& lstClickNumbers,
                                          const QStringList& lstResultNames, const QStringList& lstResultValues)
{
    if (!pMesh || nCount <= 0)
        return;
    restoreCommon(pMesh);
    m_nImageCount = nCount;
    m_strWaveFilterNames = lstWaveFilterNames;
    m_strClickNumbers = lstClickNumbers;
    m_strResultNames = lstResultNames;
    m_strResultValues = lstResultValues;
    if (m_p3DRecon)
        giveSolverTheMesh(m_p3DRecon, pMesh);
    const size_t nVertices = pMesh->getNumOfVertices();
    // Unlike the restore from a record, this makes an entry for each image up front. With three
    // images and a null second pointer the entries are filled, empty, filled, so the index still
    // matches the image, but readers must expect empty maps.
    m_oMeasuredMaps.assign(size_t(nCount), std::vector<float>());
    m_oSimulatedMaps.assign(size_t(nCount), std::vector<float>());
    // The raw arrays carry no length, so exactly one float per vertex is read from each. The
    // values are copied, and the caller remains the owner of the arrays.
    for (int i = 0; i < nCount; ++i) {
        if (ppMeasured && ppMeasured[i])
            m_oMeasuredMaps[size_t(i)].assign(ppMeasured[i], ppMeasured[i] + nVertices);
        if (ppSimulated && ppSimulated[i])
            m_oSimulatedMaps[size_t(i)].assign(ppSimulated[i], ppSimulated[i] + nVertices);
    }
}

bool CAnalysis3DBase::get3DVolume(C3DVolume& oVolume)
{
    // A restored result is refused too, because the volume is read from the solver, which holds
    // one just for a computed run.
    if (!m_bResultsComputed || !m_p3DRecon)
        return false;
    m_p3DRecon->getSourceVolume(oVolume);
    return true;
}

bool CAnalysis3DBase::get3DMesh(C3DMesh& oMesh)
{
    if (m_p3DMesh) {
        oMesh = *m_p3DMesh;
        return true;
    }
    if (!m_p3DRecon)
        return false;
    VolumeSurfaceConversion::convert(m_p3DRecon->m_oIAMesh, oMesh);
    return true;
}

C3DMesh* CAnalysis3DBase::get3DMesh()
{
    return m_p3DMesh.data();
}

void CAnalysis3DBase::setParamsFromDatapreview(DataPreviewToReconParams* pParams)
{
    if (pParams)
        m_oDataPreviewParams = *pParams;
}

bool CAnalysis3DBase::isMedianFilterOn() const
{
    const auto& params = m_oDataPreviewParams.m_hashParams;
    // The empty test has to come first, since reading through the begin iterator of an empty
    // container is undefined.
    return !params.isEmpty() && params.cbegin().value() > 0;
}

bool CAnalysis3DBase::readParameterFromFile(QString& strPath, QHash<QString, QString>& values)
{
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream oStream(&oFile);
    while (!oStream.atEnd()) {
        const QString strLine = oStream.readLine();
        if (strLine.isEmpty())
            continue;
        // Exactly one equals sign is required: "a=b=c" and a line without a sign are skipped,
        // while "key=" is kept with an empty value. A repeated key takes the last value, and
        // entries already in the hash stay unless the file names them.
        const QStringList lstParts = strLine.split(QLatin1Char('='));
        if (lstParts.size() != 2)
            continue;
        values.insert(lstParts.at(0).trimmed(), lstParts.at(1).trimmed());
    }
    return true;
}

void CAnalysis3DBase::setup3DreconPointer(QObject* pWidget)
{
    // The cast goes across from QObject to the solver interface and yields null for a null or
    // unrelated object. Passing null therefore does not detach the current solver.
    if (auto* pRecon = dynamic_cast<ReconstructionBase*>(pWidget))
        m_p3DRecon = pRecon;
}

void CAnalysis3DBase::saveAnalysisParamsToXML(CPLXMLWriter* pWriter, const QString& strTag)
{
    if (m_p3DReconGuard)
        m_p3DReconGuard->saveAnalysisParamsToXML(pWriter, strTag);
}

bool CAnalysis3DBase::readAnalysisParamsFromXML(CPLXMLReader* pReader, const QString& strTag)
{
    return m_p3DRecon ? m_p3DRecon->readAnalysisParamsFromXML(pReader, strTag) : false;
}

float CAnalysis3DBase::interpolationStep(float fVoxelSize)
{
    // A voxel size of 1 gives step 0.25 and is split by 4 per direction; 0.6 gives 0.5 and is
    // split by 2, down to 0.3; 0.4 gives 0 and is left as it is.
    if (fVoxelSize >= 1.0f)
        return 0.25f;
    if (fVoxelSize >= 0.5f)
        return 0.5f;
    return 0.0f;
}

bool CAnalysis3DBase::applyAnalysisResults(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, bool bFlag,
                                           int nValue)
{
    if (!pSequence)
        return false;
    S3DControls* pControls = pSequence->getToolInfo()->get3DControls();
    pControls->m_strCurrentSource = g_strOriginal;
    // This is a working copy that starts from the settings stored earlier, or from defaults. It is
    // put back at once so that the entry exists even when there is no result to show. Later
    // changes to the copy reach the controls through the insert near the end, so an early return
    // does not store them.
    tag_s3DSourceControls oOriginal = pControls->m_oSourceControls.value(g_strOriginal, tag_s3DSourceControls());
    pControls->m_oSourceControls.insert(g_strOriginal, oOriginal);
    CHXSToolInfo* pWindowTools = pWindow ? pWindow->getToolInfo() : nullptr;

    if (!m_bResultsComputed && !m_bResultsLoaded)
        return false;

    C3DVolume* pVolume = pSequence->get3DVolume();
    if (!pVolume)
        return false;
    pVolume->setAnalysisType(0);
    // Handed over before interpolateSourceVoxels() rewrites the volume in place; afterwards the
    // unrefined voxels could no longer be taken from it.
    pSequence->setOriginalVoxels(*pVolume);
    if (C3DSGManager* pManager = pSequence->get3DSGManager())
        pManager->removeAllSources();

    C3DMesh* pMesh = pSequence->get3DMesh();
    if (!pMesh)
        return false;
    const bool bOwnPalette = prepareSurfacePalette(*pMesh);

    // A restored result skips this step and goes on with the volume the sequence already holds.
    if (m_bResultsComputed && m_p3DRecon) {
        postLogEntry(QStringLiteral("Updating source volume..."), 16);
        m_p3DRecon->getSourceVolume(*pVolume);
        // Repeated because the solver's voxels have just replaced those handed over above.
        pSequence->setOriginalVoxels(*pVolume);
    }

    // The scene mesh as a toolkit mesh and the front view that bounds the refined voxels.
    IA3D::mesh oSurface;
    VolumeSurfaceConversion::convert(*pMesh, oSurface);
    IA3D::mesh_utils::viewinfo oView;
    oView.orthographic = true;
    // This width survives only if the sequence has no dataset to ask; otherwise it is replaced
    // below.
    oView.field_of_view = 136.0;
    oView.resolution = 960;
    // The width is that of the first member's luminescent image; a member without one (a
    // structured-light click) has no field of view to give and is passed over.
    CHXSDataset* pFirst = nullptr;
    for (int i = 0; i < pSequence->getDatasetCount() && !pFirst; ++i) {
        CHXSDataset* pMember = pSequence->getDataset(i);
        if (pMember && pMember->getImage(static_cast<tag_eimagetype>(1)))
            pFirst = pMember;
    }
    // No member has a luminescent image, so the first one is asked anyway; if its width comes back
    // as 0, the check below ends the call.
    if (!pFirst)
        pFirst = pSequence->getDataset(0);
    if (pFirst) {
        // The factor of ten brings the value to the scale of the default above: 13.6 becomes 136.
        oView.field_of_view = 10.0 * pFirst->getFOVForImage(static_cast<tag_eimagetype>(1));
        // A zero width cannot bound the voxels. By now the old sources are removed and the volume
        // may hold the solver's voxels, so a false return does not mean that the scene is
        // unchanged.
        if (oView.field_of_view == 0.0) {
            logError(QStringLiteral("Analysis3DBase: wrong FOV size in the clickinfo."));
            return false;
        }
    }

    // A step of 0 skips smoothing as well as interpolation, so voxels smaller than 0.5 are shown
    // as they were solved.
    const float fStep = interpolationStep(pVolume->getVoxelSize());
    if (fStep > 0.0f)
        interpolateSourceVoxels(pVolume, oSurface, oView, fStep);

    oOriginal.nSmoothing = 2;
    pVolume->show(true);

    const SDefaultColorbar oColorBar = CHXPreference::getDefaultColorBar();
    // The preferred colours go both into the stored controls and onto the volume itself, so that
    // the settings and the picture agree.
    oOriginal.nColorTable = oColorBar.m_nVolumeTableType;
    oOriginal.bReversed = oColorBar.m_bVolumeTableReverse;
    pVolume->setColorTable(oColorBar.m_nVolumeTableType, 0.0f, 1.0f);
    if (CILPalette* pPalette = pVolume->getColorPalette())
        pPalette->setReversed(oColorBar.m_bVolumeTableReverse ? 1 : 0);

    pMesh->setOpacity(0.4f);

    if (!loadPhotonDensityMapDataToSequence(pWindow, bFlag, nValue))
        return false;

    // Brings the window's opacity control in line with the 0.4 given to the mesh: a range from 20
    // to 120 yields 20 + 0.4 × 100 = 60.
    if (pWindow)
        pWindow->onValueChange3DOpacity(static_cast<int>(
            pControls->m_nMeshOpacityMin + 0.4 * (pControls->m_nMeshOpacityMax - pControls->m_nMeshOpacityMin)));

    oOriginal.sVolMeasurement.strPowerUnit = QStringLiteral("photons/sec");
    // Skipped when prepareSurfacePalette() has already chosen the colours, since these settings
    // would overwrite them.
    if (CILPalette* pPalette = bOwnPalette ? nullptr : pMesh->getColorPalette()) {
        pPalette->setColorTableType(static_cast<HXS_COLORTABLE_TYPES>(1), 0.0f, 1.0f);
        pPalette->setCLUTinfo();
        pPalette->setReversed(1);
    }
    if (pWindowTools)
        pWindowTools->get3DControls()->m_sPDMapData.m_strResultText = QStringLiteral("Wavelengths");
    // Stores the working copy with its smoothing, colours and power unit; up to here the controls
    // still held the old entry.
    pControls->m_oSourceControls.insert(pControls->m_strCurrentSource, oOriginal);
    postLogEntry(QStringLiteral("Updating photon density maps..."), 16);
    return true;
}

bool CAnalysis3DBase::prepareSurfacePalette(C3DMesh& /*oMesh*/)
{
    return false;
}

void CAnalysis3DBase::save3DSurfaceMesh(QWidget* /*pParent*/, QString /*strPath*/)
{
    postLogEntry(QStringLiteral("Invalid 3D mesh data, unable to save mesh data."), 1);
}

void CAnalysis3DBase::savePhotonDensityMaps(QWidget* /*pParent*/, QString /*strPath*/)
{
    // Only the luminescence driver saves its maps; the fluorescence driver keeps this version.
}

void CAnalysis3DBase::saveSourceVolume(QWidget* pParent, QString strFolder)
{
    if (!m_bResultsComputed)
        return;
    if (strFolder.isEmpty()) {
        postLogEntry(QStringLiteral("Unable to save source volume data in the selected folder."), 1);
        return;
    }
    const QString strFile = strFolder + QStringLiteral("/sourcevolume.xsc");
    if (QFileInfo::exists(strFile)) {
        // The result files of an analysis ask with Yes and No only, never Cancel: the other files
        // of the same result are still saved (hxdialogs::askOverwrite offers Cancel).
        const int nAnswer = CHXSMessageBox::information(
            pParent, CHXUtilityFns::getAppName(),
            QStringLiteral("Souce volume file: ") + strFile
                + QStringLiteral(" already exists in the specified path.\nOverwrite existing file?"),
            QMessageBox::Yes, QMessageBox::No | QMessageBox::Default);
        // Closing the box counts as a refusal too, so the existing file is replaced only on an
        // explicit Yes.
        if (nAnswer != QMessageBox::Yes)
            return;
    }
    // There must be no return between this call and restoreCursor(), or the wait cursor would
    // stay.
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    bool bSaved = false;
    // Braces are needed: with round brackets around QString() the line would declare a function
    // instead of a volume.
    C3DVolume oVolume{QString()};
    if (get3DVolume(oVolume) && oVolume.isValid()) {
        // The volume writes its text file beside the target; the target is replaced only when
        // the whole file was written.
        QTemporaryDir oTemp(strFolder + QStringLiteral("/.sourcevolume-XXXXXX"));
        const QString strTemp = oTemp.path() + QStringLiteral("/sourcevolume.xsc");
        QFile oWritten(strTemp);
        QSaveFile oTarget(strFile);
        // The order of the conditions matters: the volume has to be written completely before it
        // is opened for reading, and the target is opened last, so an earlier failure does not
        // touch it. The temporary folder and its contents are removed when oTemp goes out of
        // scope.
        if (oTemp.isValid() && oVolume.saveData(QFile::encodeName(strTemp).constData())
            && oWritten.open(QIODevice::ReadOnly) && oTarget.open(QIODevice::WriteOnly)) {
            const QByteArray oBytes = oWritten.readAll();
            // A short write skips the commit, and an uncommitted QSaveFile is discarded, which
            // leaves the old file in place.
            bSaved = oTarget.write(oBytes) == oBytes.size() && oTarget.commit();
        }
    }
    CHXUtilityFns::restoreCursor();
    if (!bSaved)
        postLogEntry(QStringLiteral("Unable to save source volume data: ") + strFile, 3);
}

bool CAnalysis3DBase::exportVoxels2CSV(QWidget* pWindow, QString strPath, QString strLabel)
{
    auto* pChild = qobject_cast<CHXSChildWindow*>(pWindow);
    C3DVolume* pSource = pChild ? pChild->get3DVolume() : nullptr;
    if (!pSource)
        return false;
    // Works on a copy, because selecting all voxels for the totals would otherwise alter the
    // selection in the window.
    C3DVolume oVolume(*pSource);
    oVolume.clearAllVoxelSelection();
    for (const C3DVolume::Voxel& v : oVolume.voxels())
        oVolume.addToVoxelSelection(v.id);
    const float fTotal = oVolume.getTotalFluxForSelectedVoxels(true);
    const int nSelected = oVolume.getNumberOfSelectedVoxels();
    float afCentre[3] = {0.0f, 0.0f, 0.0f};
    if (nSelected > 0) {
        if (fTotal != 0.0f) {
            for (const C3DVolume::Voxel& v : oVolume.voxels()) {
                // The centre is weighted by intensity: with a total of 4, a voxel of intensity 1
                // at x = 0 and one of intensity 3 at x = 4 give 0.25 × 0 + 0.75 × 4 = 3. The plain
                // mean used without flux would be 2.
                const float w = v.intensity / fTotal;
                afCentre[0] += w * v.x;
                afCentre[1] += w * v.y;
                afCentre[2] += w * v.z;
            }
        } else {
            // Without flux every voxel weighs the same.
            for (const C3DVolume::Voxel& v : oVolume.voxels()) {
                afCentre[0] += v.x / float(nSelected);
                afCentre[1] += v.y / float(nSelected);
                afCentre[2] += v.z / float(nSelected);
            }
        }
    }
    QString strOrgan = QStringLiteral("Unknown");
    if (C3DSGManager* pManager = pChild->get3DSGManager()) {
        // Start value for a squared distance, larger than any expected one. If no loaded organ has
        // a vertex, the name stays "Unknown".
        float fBest = 1e12f;
        for (C3DMesh* pOrgan : pManager->getLoadedOrgans()) {
            if (!pOrgan)
                continue;
            // Takes what follows the first colon, so "Organ:Liver" is reported as "Liver".
            const QString strShort = pOrgan->getName().section(QLatin1Char(':'), 1);
            const std::vector<float>& vecV = pOrgan->vertices();
            for (unsigned long i = 0; i < pOrgan->getNumOfVertices(); ++i) {
                double x = 0.0, y = 0.0, z = 0.0;
                if (i * 3 + 2 < vecV.size()) {
                    x = vecV[i * 3];
                    y = vecV[i * 3 + 1];
                    z = vecV[i * 3 + 2];
                }
                const double dx = x - afCentre[0], dy = y - afCentre[1], dz = z - afCentre[2];
                // The square is enough to compare distances and saves the root: offsets of 3, 4
                // and 0 give 25. The strict comparison below keeps the organ found first when two
                // are equally near.
                const float fDistance = static_cast<float>(dx * dx + dy * dy + dz * dz);
                if (fDistance < fBest) {
                    fBest = fDistance;
                    strOrgan = strShort;
                }
            }
        }
    }
    QSaveFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Text)) {
        logError(QStringLiteral("Unable to open a file for saving photon density mapping."));
        return false;
    }
    // The text is built in memory first, so a single size check on one write covers the whole
    // file.
    QByteArray oText;
    oText += "Voxels measurements:\n";
    oText += strLabel.toLatin1() + QString::asprintf(",%g\n", double(fTotal)).toLatin1();
    oText += QString::asprintf("# of voxels measured,%i\n", nSelected).toLatin1();
    oText += "Center of Mass Coordinates\n";
    oText += "x,y,z\n";
    // asprintf writes a decimal point whatever the locale of the user, which keeps the comma free
    // as column separator.
    oText += QString::asprintf("%g,%g,%g\n", double(afCentre[0]), double(afCentre[1]), double(afCentre[2])).toLatin1();
    oText += "Organ," + strOrgan.toLatin1();
    // The commit runs only after a complete write; otherwise a file already at this path keeps its
    // content.
    if (oFile.write(oText) != oText.size() || !oFile.commit()) {
        logError(QStringLiteral("Unable to open a file for saving photon density mapping."));
        return false;
    }
    return true;
}

void CAnalysis3DBase::interpolateSourceVoxels(C3DVolume* pVolume, IA3D::mesh& oSurface,
                                              IA3D::mesh_utils::viewinfo& oView, float fStep)
{
    // Guards the division by fStep below; written as a negation, it rejects a step that is not a
    // number as well.
    if (!pVolume || !(fStep > 0.0f))
        return;
    fVolumeGrid oGrid;
    if (!VolumeSurfaceConversion::convert(*pVolume, oGrid))
        return;
    // Padding comes before interpolation and smoothing, so that both have neighbours to work with
    // at the border of the source.
    oGrid.paddingVoxels(2);
    // Steps of 0.25 and 0.5 give factors 4 and 2. Fractions are cut off, so a step of 0.75 gives
    // 1, which skips the interpolation and leaves just the smoothing.
    const unsigned long nFactor = static_cast<unsigned long>(1.0f / fStep);
    if (nFactor > 1) {
        VolumeInterp oInterp(oGrid, nullptr, 0.0);
        oInterp.triLinearInterp(nFactor);
    }
    oGrid.update(0.0);
    VolumeSmoothingAverage(oGrid).process(5);
    // Either branch writes the refined grid back into the volume passed in. The surface and the
    // view take part only if the surface has points; an empty one would have nothing to bound the
    // voxels with.
    if (!oSurface.points.empty())
        VolumeSurfaceConversion::convert(oGrid, *pVolume, oSurface, oView, false);
    else
        VolumeSurfaceConversion::convert(oGrid, *pVolume, false);
}
