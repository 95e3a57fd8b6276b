// The fluorescence analysis: the run on the analysis thread, the result in the sequence window,
// restoring a saved result, the result rows and the output files.

#include "CQTOMAnalysis.h"

#include "QTOMAnalysisRules.h"

#include "tomopalette/TomoResultFiles.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hximage/CILPalette.h"
#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

namespace {

void logError(const QString& strText)
{
    postLogEntry(strText, 3);
}

} // namespace

// ---- The run ---------------------------------------------------------------------------------

void CQTOMAnalysis::doReconstruction()
{
    // The override returns nothing, so the outcome is kept in a member that can be read after the
    // run has ended.
    m_bRunSucceeded = runReconstruction();
}

bool CQTOMAnalysis::runReconstruction()
{
    // Checks the inputs, assembles the solver's input and hands over to
    // doReconstruction(C3DMesh*). A missing solver or an empty image selection ends the run
    // without a log entry; of the four checks in between, the first that fails is logged.
    if (!m_p3DRecon)
        return false;
    m_p3DReconGuard = m_p3DRecon;
    const char* pszError = nullptr;
    if (!m_p3DMesh)
        pszError = "Invalid mesh data to do BTOM/QTOM reconstruction.";
    else if (m_strTissueDatabase.isEmpty())
        pszError = "Invalid tissue property database name.";
    else if (m_strSourceDatabase.isEmpty())
        pszError = "Invalid source spectrum database name.";
    else if (!m_pRegMatrices)
        pszError = "Invalid registration matrices.";
    if (pszError) {
        logError(QString::fromLatin1(pszError));
        return false;
    }
    bool bSelected = false;
    for (const ImageData& d : m_imageDataMap)
        bSelected = bSelected || d.m_bSelected;
    if (!bSelected)
        return false;
    // Cleared only after the checks above, so a run refused there leaves the flag of an earlier
    // result as it was. From here on, a failure leaves it false, and resultRows() then has no
    // freshly computed rows to give.
    m_bResultsComputed = false;
    // loadImages() fills the solver's own input object, which therefore has to be a
    // Recon3DInfoQTOM. With another type, or none, the cast gives null and the run ends here.
    auto* pInput = dynamic_cast<Recon3DInfoQTOM*>(m_p3DRecon->m_pReconInfo);
    if (!pInput)
        return false;
    // A local copy: the replacement name goes to loadImages() only, while m_strSourceDatabase
    // keeps its value.
    QString strSpectrum = m_strSourceDatabase;
    if (strSpectrum.compare(QLatin1String("Well PlateEm"), Qt::CaseInsensitive) == 0)
        strSpectrum = QStringLiteral("UnknownEm");
    // A stop request left from an earlier run would end this one at its first isStopRequested()
    // test. It is cleared before loadImages(), not after, so that a stop asked for during the
    // assembly still counts.
    m_p3DRecon->clearStopRequest();
    if (!loadImages(*pInput, m_p3DRecon->m_oSelectedSeqInfo, *m_pRegMatrices, m_strTissueDatabase, strSpectrum))
        return false;
    return doReconstruction(m_p3DMesh.data());
}

bool CQTOMAnalysis::doReconstruction(C3DMesh* pMesh)
{
    // The steps build on each other: the solver's settings, the mesh, the measured maps, the
    // reconstruction from them, and last the rescaling of both sets of maps. The result flags
    // change only when all of them have succeeded.
    ReconstructionBase* pSolver = m_p3DRecon;
    if (!pSolver) {
        logError(QStringLiteral("Invalid photon density mapping data during QTOM reconstruction."));
        return false;
    }
    if (!pSolver->setupGUIParamsters())
        return false;
    postLogEntry(QStringLiteral("Computing measured photon density map..."), 16);
    // A mesh that is refused is reported by a thrown QString. It is caught here because an
    // exception must not leave the analysis thread's run.
    try {
        pSolver->set3DMesh(pMesh);
    } catch (const QString& strError) {
        logError(strError);
        return false;
    }
    if (pSolver->isStopRequested() || !pSolver->mapPhotonDensity()) {
        // mapPhotonDensity() may also fail because the user stopped it, so the request is looked
        // at again: a stopped run ends quietly, a real failure is logged.
        if (pSolver->isStopRequested())
            return false;
        logError(QStringLiteral("Invalid photon density map output - please verify input data."));
        return false;
    }
    if (pSolver->isStopRequested())
        return false;
    try {
        pSolver->set3DMesh(pMesh);
    } catch (const QString& strError) {
        logError(strError);
        return false;
    }
    // Returns 0 on success, and anything else ends the run. The measured maps and weights are the
    // solver's own members, so mapPhotonDensity() has to come first.
    if (pSolver->reconstruct(pSolver->m_vMeasuredPhotonDensity, pSolver->m_vMeasurementWeight, m_pSequenceWindow.data()) != 0)
        return false;
    postLogEntry(QStringLiteral("Performing speed of light adjustments..."), 16);
    std::vector<std::vector<float>>& measured = pSolver->m_vMeasuredPhotonDensity;
    std::vector<std::vector<float>>& simulated = pSolver->m_vSimulatedPhotonDensity;
    // The loop below pairs the maps by index. A mismatch ends the run before any value has been
    // divided.
    if (measured.size() != simulated.size())
        return false;
    // For unit 1 and an index of refraction of 1.4 the divisor is 3.08e11 / 1.4 = 2.2e11, so a
    // sample of 4.4e11 becomes 2. In other units, or without input info (index 0), it is 1 and the
    // maps keep their values.
    const float v = QTOMRules::speedOfLightDivisor(pSolver->m_oSelectedSeqInfo.m_iUnit,
                                                   pSolver->m_pReconInfo ? pSolver->m_pReconInfo->m_fIndexOfRefraction : 0.0f);
    for (size_t i = 0; i < measured.size(); ++i) {
        // Two maps of a pair may differ in length; only the part they share is rescaled. The
        // division happens in place, so it must run just once per reconstruction.
        const size_t n = std::min(measured[i].size(), simulated[i].size());
        for (size_t j = 0; j < n; ++j) {
            measured[i][j] /= v;
            simulated[i][j] /= v;
        }
    }
    // Set together as the last step. Clearing m_bResultsLoaded makes measuredMaps(),
    // simulatedMaps() and resultRows() turn from a restored result to the solver's fresh one.
    m_bResultsComputed = true;
    m_bResultsLoaded = false;
    return true;
}

// ---- The result in the window ----------------------------------------------------------------

const std::vector<std::vector<float>>& CQTOMAnalysis::measuredMaps() const
{
    // Static, because the method returns a reference: without a solver it must still refer to
    // something that outlives the call.
    static const std::vector<std::vector<float>> s_empty;
    // A restored result comes before the solver's vectors, which may hold maps of another run or
    // none. The returned reference follows whichever source is current at the call, so it should
    // not be kept across a run or a load.
    if (m_bResultsLoaded)
        return m_oMeasuredMaps;
    return m_p3DRecon ? m_p3DRecon->m_vMeasuredPhotonDensity : s_empty;
}

const std::vector<std::vector<float>>& CQTOMAnalysis::simulatedMaps() const
{
    static const std::vector<std::vector<float>> s_empty;
    if (m_bResultsLoaded)
        return m_oSimulatedMaps;
    return m_p3DRecon ? m_p3DRecon->m_vSimulatedPhotonDensity : s_empty;
}

bool CQTOMAnalysis::loadPhotonDensityMapDataToSequence(CHXSSequenceWindow* pWindow, bool bFlag, int nValue)
{
    if (!pWindow)
        return false;
    // The maps carry no names of their own; they are matched by position with the names of the
    // selected images. The selection must therefore still be the one the result was made from.
    QStringList lstNames;
    getSelectedImgSourceNames(lstNames);
    if (!m_bResultsLoaded && !m_p3DRecon)
        return false;
    // One map per image source name that has a vector; nothing is read past either list.
    const std::vector<std::vector<float>>& simulated = simulatedMaps();
    const std::vector<std::vector<float>>& measured = measuredMaps();
    const int nMaps = int(std::min({size_t(lstNames.size()), simulated.size(), measured.size()}));
    if (nMaps == 0)
        return false;
    QMap<QString, float*> mapSimulated, mapMeasured;
    for (int i = 0; i < nMaps; ++i) {
        // The entries are bare pointers into the restored or the solver's vectors; nothing is
        // copied here. The const_cast is needed because the window takes float*. The names are
        // trimmed as in the last call below, so that the displayed name matches a key.
        mapSimulated.insert(lstNames.at(i).trimmed(), const_cast<float*>(simulated[size_t(i)].data()));
        mapMeasured.insert(lstNames.at(i).trimmed(), const_cast<float*>(measured[size_t(i)].data()));
    }
    // The flag tells the sets apart: false for the simulated maps, true for the measured ones.
    // Both must be in the window before it is told to change the displayed map.
    if (!pWindow->setPhotonDensityMapping(false, mapSimulated))
        return false;
    if (!pWindow->setPhotonDensityMapping(true, mapMeasured))
        return false;
    // The index is held within the maps handed over: with 3 maps, -1 shows the first and 7 the
    // third. nMaps is at least 1 here, so the upper bound is never negative.
    pWindow->onPhotonDensityMapChange(bFlag, lstNames.value(std::min(std::max(0, nValue), nMaps - 1)).trimmed());
    return true;
}

bool CQTOMAnalysis::applyAnalysisResults(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, bool bFlag,
                                         int nValue)
{
    // The base does the common part first; the volume's status and the window's map texts are
    // touched only if it succeeded.
    if (!CAnalysis3DBase::applyAnalysisResults(pSequence, pWindow, bFlag, nValue))
        return false;
    if (C3DVolume* pVolume = pSequence->get3DVolume())
        pVolume->setResultLoadedStatus(true);
    if (pWindow) {
        S3DToolsPDMapData& oMaps = pWindow->getToolInfo()->get3DControls()->m_sPDMapData;
        oMaps.m_strResultText = QStringLiteral("Images");
        // The unit is taken from the solver's selected sequence info; with no solver set, the maps
        // are labelled as unit 1.
        oMaps.m_nUnitKind = m_p3DRecon ? m_p3DRecon->m_oSelectedSeqInfo.m_iUnit : 1;
    }
    return true;
}

bool CQTOMAnalysis::prepareSurfacePalette(C3DMesh& oMesh)
{
    // The surface shows the fluorescence maps in the fluorescence colours (the longitudinal
    // browser shows them alike), not in the luminescence ones the base gives it.
    CILPalette* pPalette = oMesh.getColorPalette();
    if (!pPalette)
        return false;
    pPalette->setColorTableType(HXS_CT_YELLOWHOT, 0.0f, 1.0f);
    pPalette->setColorTableScale(1.0f / 128.0f);
    pPalette->setCLUTinfo();
    pPalette->setReversed(0);
    return true;
}

void CQTOMAnalysis::loadAnalysisResults(SAnalysisBase* pRecord, C3DMesh* pMesh)
{
    CAnalysis3DBase::loadAnalysisResults(pRecord, pMesh);
}

// ---- Result rows -----------------------------------------------------------------------------

bool CQTOMAnalysis::resultRows(QStringList& lstNames, QStringList& lstValues)
{
    // The rows of a restored result are given back as they were saved, not worked out again, since
    // the solver and the image selection may have changed since then.
    if (m_bResultsLoaded) {
        lstNames = m_strResultNames;
        lstValues = m_strResultValues;
        return true;
    }
    if (!m_bResultsComputed || !m_p3DRecon)
        return false;
    std::vector<int> counts;
    tomoSolverResultRows(m_p3DRecon, isMedianFilterOn(), lstNames, lstValues, counts);
    // QMap iterates by ascending key, so the rows follow the order of the images in the sequence.
    // A dynamic range of 20 is shown as 100 / 20 = "5.0%".
    for (auto it = m_imageDataMap.cbegin(); it != m_imageDataMap.cend(); ++it)
        if (it->m_bSelected) {
            lstNames << QString::asprintf("Image Threshold (%i)", it.key());
            lstValues << QTOMRules::thresholdText(it->m_fDynamicRange);
        }
    // Counts the selected images only, whereas it.key() is the position in the sequence. With
    // images 2 and 5 selected, counts[0] belongs to "Samples of Image (2)" and counts[1] to
    // "Samples of Image (5)". An image beyond the end of counts gets no row.
    size_t i = 0;
    for (auto it = m_imageDataMap.cbegin(); it != m_imageDataMap.cend(); ++it)
        if (it->m_bSelected) {
            if (i < counts.size()) {
                lstNames << QString::asprintf("Samples of Image (%i)", it.key());
                lstValues << QString::number(counts[i]);
            }
            ++i;
        }
    lstNames << QStringLiteral("Tissue Properties");
    lstValues << QTOMRules::tissueRowText(m_strTissueDatabase);
    return true;
}

void CQTOMAnalysis::setDisplayedResultData(const QString& strKey, QStringList& lstNames, QStringList& lstValues)
{
    // The two hashes share their keys and are written together; storing under a known key replaces
    // its former rows.
    m_hashDisplayedResultNames.insert(strKey, lstNames);
    m_hashDisplayedResultValues.insert(strKey, lstValues);
}

void CQTOMAnalysis::getDisplayedResultData(const QString& strKey, QStringList& lstNames, QStringList& lstValues)
{
    // For an unknown key the caller's lists stay as they are, so they should be passed in empty or
    // with the wanted defaults.
    if (m_hashDisplayedResultNames.contains(strKey))
        lstNames = m_hashDisplayedResultNames.value(strKey);
    if (m_hashDisplayedResultValues.contains(strKey))
        lstValues = m_hashDisplayedResultValues.value(strKey);
}

// ---- Output files ----------------------------------------------------------------------------

void CQTOMAnalysis::saveAnalysisResults(QWidget* pParent, QString strPath)
{
    if (!m_bResultsComputed)
        return;
    // The writers run one after the other on the folder handed to the callback. None returns a
    // result, so one that fails or is declined by the user does not hold back the next.
    saveTomoResultFolder(pParent, QStringLiteral("QTOM"), strPath, [this, pParent](const QString& strFolder) {
        saveOptimizedFitparameters(pParent, strFolder);
        saveSourceVolume(pParent, strFolder);
        save3DSurfaceMesh(pParent, strFolder);
        savePhotonDensityMaps(pParent, strFolder);
    });
}

void CQTOMAnalysis::saveOptimizedFitparameters(QWidget* pParent, QString strPath)
{
    if (strPath.isEmpty()) {
        postLogEntry(QStringLiteral("Unable to save QTOM fit parameters in the selected folder."), 1);
        return;
    }
    const QString strFile = strPath + QStringLiteral("/qtom-results.txt");
    // The question names the file; the folder is the one the user has just chosen.
    if (!mayOverwriteTomoFile(pParent, QStringLiteral("QTOM fit parameters file: "), QFileInfo(strFile).fileName(),
                              strFile))
        return;
    // The wait cursor is set only after the overwrite question, which needs a normal pointer, and
    // no return lies between here and restoreCursor(), so the two calls stay paired.
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    QStringList lstNames, lstValues;
    resultRows(lstNames, lstValues);
    const bool bSaved = writeTomoLatin1File(strFile, tomoFitParametersText(QStringLiteral("QTOM"), lstNames, lstValues));
    CHXUtilityFns::restoreCursor();
    if (!bSaved)
        postLogEntry(QStringLiteral("Unable to save QTOM fit parameters in the file \"qtomfitparametrs.txt\""), 1);
}

void CQTOMAnalysis::save3DSurfaceMesh(QWidget* pParent, QString strPath)
{
    // The mesh is looked up before the path is checked or any question is asked, so the user is
    // not asked to overwrite a file for which there is nothing to write.
    C3DMesh* pMesh = get3DMesh();
    if (!pMesh) {
        postLogEntry(QStringLiteral("Invalid 3D mesh data, unable to save mesh data."), 1);
        return;
    }
    if (strPath.isEmpty()) {
        postLogEntry(QStringLiteral("Unable to save 3D surface mesh in the selected folder."), 1);
        return;
    }
    const QString strFile = strPath + QStringLiteral("/qtom-surfacemesh.xmh");
    if (!mayOverwriteTomoFile(pParent, QStringLiteral("3D Surface mesh file: "), QFileInfo(strFile).fileName(),
                              strFile))
        return;
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    const bool bSaved = exportTomoSurfaceMesh(pMesh, strFile);
    CHXUtilityFns::restoreCursor();
    if (!bSaved)
        postLogEntry(QStringLiteral("Unable to save 3D surface mesh in the selected folder."), 1);
}

void CQTOMAnalysis::exportPhotonDensityMaps2CSV(QWidget* /*pParent*/, QString strPath)
{
    writePhotonDensityCSV(strPath);
}

bool CQTOMAnalysis::writePhotonDensityCSV(const QString& strPath)
{
    C3DMesh* pMesh = get3DMesh();
    if (!pMesh)
        return false;
    QStringList lstNames;
    getSelectedImgSourceNames(lstNames);
    const size_t V = pMesh->getNumOfVertices();
    // With no result source, no selected image or no vertices there is nothing to export. That
    // counts as success: true is returned and no file is written.
    if ((!m_bResultsLoaded && !m_p3DRecon) || lstNames.isEmpty() || V == 0)
        return true;
    const std::vector<std::vector<float>>& simulated = simulatedMaps();
    const std::vector<std::vector<float>>& measured = measuredMaps();
    const int k = lstNames.size();
    QByteArray oText("Photon Density Maps\n");
    QStringList lstHeader;
    // All simulated columns come before all measured ones, and the rows below keep that order. For
    // images 01 and 02 the header is Simulated:01, Simulated:02, Measured:01, Measured:02.
    for (const QString& n : lstNames)
        lstHeader << QStringLiteral("Simulated:") + n;
    for (const QString& n : lstNames)
        lstHeader << QStringLiteral("Measured:") + n;
    oText += lstHeader.join(QLatin1Char(',')).toLatin1() + "\n";
    // A map that is missing or shorter than the mesh gives 0 for its cells, so each row has 2·k
    // cells, one row per vertex.
    auto value = [](const std::vector<std::vector<float>>& maps, int i, size_t v) {
        return size_t(i) < maps.size() && v < maps[size_t(i)].size() ? double(maps[size_t(i)][v]) : 0.0;
    };
    for (size_t v = 0; v < V; ++v) {
        QStringList lstCells;
        for (int i = 0; i < k; ++i)
            lstCells << QString::asprintf("%g", value(simulated, i, v));
        for (int i = 0; i < k; ++i)
            lstCells << QString::asprintf("%g", value(measured, i, v));
        oText += lstCells.join(QLatin1Char(',')).toLatin1() + "\n";
    }
    // QSaveFile writes to a temporary file and replaces the target in commit(). If opening,
    // writing or committing fails, a file already at that path keeps its old content.
    QSaveFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly) || oFile.write(oText) != oText.size() || !oFile.commit()) {
        logError(QStringLiteral("Unable to open a file for saving photon density mapping."));
        return false;
    }
    return true;
}
