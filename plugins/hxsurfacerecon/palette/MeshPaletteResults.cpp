// Surface results of the palette: saving the current surface as a result file and its line in
// "SURFACE.txt", loading, deleting and renaming results, the save question, and the result file.

#include "palette/CHXSMeshTPalette.h"

#include "hxanalysis/results/AnalysisResultXMLWrapper.h"
#include "hxanalysis/results/HexText.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSettingsFileWrapper.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/results/CHXResultIndex.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

#include <cstring>
#include <future>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// Each waiting user of the palette's save question holds this; all five units taken and given
// back at once wait until no question is pending.
QSemaphore g_oPaletteAskSaveSem(5);

const QString kIndexName = QStringLiteral("SURFACE.txt");
const QString kResultsFolder = QStringLiteral("SFMESHResults");
const QString kMenuKey = QStringLiteral("MenuName");
const QString kFileKey = QStringLiteral("FileName");

// Counts read from a file above these are refused before any buffer is made for them.
const qulonglong kMaxVertices = 50000000ull;
const qulonglong kMaxTriangles = 100000000ull;

void logEntry(const QString& strText, long nType)
{
    postLogEntry(strText, nType);
}

void infoBox(QWidget* pParent, const QString& strText)
{
    CHXSMessageBox::information(pParent, QString(), strText, QString());
}

/// Restores the cursor when it leaves its scope.
struct CursorScope {
    CursorScope() { CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor)); }
    ~CursorScope() { CHXUtilityFns::restoreCursor(); }
};

/// A progress thread and a long process of type 1 for the duration of a scope.
struct LongProcessScope {
    LongProcessScope(const QString& strHint, int nSteps, bool bAbortable)
        : oProgress(strHint)
    {
        CHXProcess::startLongProcess(nSteps, HXS_LONGPROCESS_GENERAL, bAbortable, QStringLiteral("Aborting..."));
        hxtoolkit::processEvents();
        oProgress.start();
    }
    void end(const QString& strMessage = QString(), int nShowMs = 0)
    {
        if (bEnded)
            return;
        bEnded = true;
        oProgress.stop();
        if (strMessage.isEmpty())
            CHXProcess::endLongProcess(HXS_LONGPROCESS_GENERAL);
        else
            CHXProcess::endLongProcess(strMessage, nShowMs, HXS_LONGPROCESS_GENERAL);
    }
    ~LongProcessScope() { end(); }
    CAutoProgressUpdate oProgress;
    bool bEnded = false;
};

bool readCount(const QString& strText, qulonglong nMax, qulonglong& nCount)
{
    bool bOk = false;
    const qulonglong n = strText.trimmed().toULongLong(&bOk);
    if (!bOk || n > nMax)
        return false;
    nCount = n;
    return true;
}

/// One mesh read from a result file: decoded and checked, not yet in any scene.
struct MeshTexts {
    std::vector<float> vecVertices;
    std::vector<unsigned int> vecTriangles;
    qulonglong nVertices = 0, nTriangles = 0;
};

/// Decodes the two texts for the counts: the text lengths must match the counts before anything
/// is allocated, and every triangle must name an existing vertex.
bool decodeMesh(const CPLAttributeText& oVertices, qulonglong nV, const CPLAttributeText& oTriangles, qulonglong nT,
                MeshTexts& oOut)
{
    if (nV == 0 || nT == 0 || qulonglong(oVertices.size()) != nV * 24 || qulonglong(oTriangles.size()) != nT * 24)
        return false;
    // The vertices are decoded on a worker while the triangles are decoded here.
    std::future<bool> oVertexWords;
    try {
        oVertexWords = std::async(std::launch::async,
                                  [&oVertices, nV, &oOut] { return HXHexText::decode(oVertices, nV * 3, oOut.vecVertices); });
    } catch (const std::system_error&) {
        if (!HXHexText::decode(oVertices, nV * 3, oOut.vecVertices))
            return false;
    }
    const bool bTriangles = HXHexText::decode(oTriangles, nT * 3, oOut.vecTriangles);
    if ((oVertexWords.valid() && !oVertexWords.get()) || !bTriangles)
        return false;
    for (unsigned int i : oOut.vecTriangles)
        if (i >= nV)
            return false;
    oOut.nVertices = nV;
    oOut.nTriangles = nT;
    return true;
}

/// True when the two meshes hold the same bits: the same vertex and triangle arrays.
bool sameMesh(const MeshTexts& a, const MeshTexts& b)
{
    return a.vecVertices.size() == b.vecVertices.size() && a.vecTriangles.size() == b.vecTriangles.size()
           && std::memcmp(a.vecVertices.data(), b.vecVertices.data(), a.vecVertices.size() * sizeof(float)) == 0
           && std::memcmp(a.vecTriangles.data(), b.vecTriangles.data(), a.vecTriangles.size() * sizeof(unsigned int)) == 0;
}

using DensityMapsRead = QMap<QString, std::vector<float>>;

/// Reads the simulated photon densities kept with the surface, one map of \a nVertices values
/// (one per vertex of the original mesh) per wavelength, into \a mapRead. True when the block is
/// absent or every map was read; false, nothing kept, when a map is unreadable.
bool readOriginalPhotonDensities(AnalysisResultXMLWrapper& oReader, qulonglong nVertices, DensityMapsRead& mapRead)
{
    mapRead.clear();
    QString strCount;
    if (!oReader.Read2ndTagKeyValues(QStringLiteral("HX3.0.SLA.Data"), QStringLiteral("HX3.0.BTOM.Simulated.Photon.Density"),
                                     QStringLiteral("NumWavelength"), strCount))
        return true;
    qulonglong nMaps = 0;
    if (!readCount(strCount, 1000, nMaps))
        return false;
    for (qulonglong i = 0; i < nMaps; ++i) {
        CPLAttributeText oText;
        std::vector<float> vecValues;
        // The step leaves the cursor on the map's element, whose wavelength is read next to it.
        if (!oReader.ReadCurrentKeyText(i == 0 ? 0 : 1, QStringLiteral("HX3.0.BTOM.Simulated.Photon.Density.Values"),
                                        QStringLiteral("Text.Data"), oText)
            || !HXHexText::decode(oText, nVertices, vecValues)) {
            mapRead.clear();
            return false;
        }
        const QString strWavelength =
            oReader.m_oReader.getAttributeValue(oReader.m_oReader.getCurrentElement(), QStringLiteral("Wavelength"));
        mapRead.insert(strWavelength, std::move(vecValues));
    }
    return true;
}

/// Hands the maps read to \a pManager (when there is one) as its original maps. The manager
/// copies one value per vertex of its mesh: it takes them while that mesh has one vertex per value.
bool handOverOriginalPhotonDensities(C3DSGManager* pManager, DensityMapsRead& mapRead)
{
    C3DMesh* pMesh = pManager ? pManager->get3DMesh() : nullptr;
    if (!pMesh || mapRead.isEmpty())
        return true;
    QMap<QString, float*> mapDensities;
    for (auto it = mapRead.begin(); it != mapRead.end(); ++it) {
        if (it.value().size() != pMesh->getNumOfVertices())
            return false;
        mapDensities.insert(it.key(), it.value().data());
    }
    return pManager->setOriginalPhotonDensityMapping(mapDensities);
}

/// Whether the result index "SURFACE.txt" of \a oResults is there and reads.
bool indexReads(const CHXResultIndex& oResults)
{
    const QString strPath = oResults.indexPath();
    CPLSettingsFileWrapper oIndex(QStringLiteral("SURFACE"));
    return QFileInfo(strPath).isFile() && oIndex.load(strPath) == HXS_NO_PROBLEM;
}

QString sequenceFolder(CHXSSequenceDataset* pSequence)
{
    const QString strPath = pSequence->getSequenceInfoPath();
    if (strPath.isEmpty())
        return QString();
    const QFileInfo oInfo(strPath);
    return oInfo.isDir() ? oInfo.absoluteFilePath() : oInfo.absolutePath();
}

} // namespace

QString CHXSMeshTPalette::xmlFolderOf(CHXSSequenceDataset* pSequence) const
{
    const QString strFolder = pSequence ? sequenceFolder(pSequence) : QString();
    return strFolder.isEmpty() ? QString() : strFolder + QStringLiteral("/XML");
}

CHXResultIndex CHXSMeshTPalette::resultIndex(const QString& strXmlFolder)
{
    return CHXResultIndex(strXmlFolder, CHXResultIndex::Kind{kIndexName, QStringLiteral("SURFACE"), QStringLiteral("SURFACE_"),
                                                             kResultsFolder, QStringLiteral("SURFACE"), QStringLiteral("Surface")});
}

QString CHXSMeshTPalette::safeResultPath(const QString& strXmlFolder, const QString& strFileName)
{
    return resultIndex(strXmlFolder).confinedPath(strFileName);
}

void CHXSMeshTPalette::announceSceneChange()
{
    emit _Signal3DSceneChanged(QStringLiteral("SURFACE RECON"));
    QThread::yieldCurrentThread();
    // Taking all five units waits until no save question of the palette is pending; they are
    // given back at once, so no unit is held across a box.
    if (g_oPaletteAskSaveSem.tryAcquire(5, 0) || g_oPaletteAskSaveSem.tryAcquire(5, 5000))
        g_oPaletteAskSaveSem.release(5);
}

// ---- saving ---------------------------------------------------------------------------------------

void CHXSMeshTPalette::onClickResultsSave()
{
    if (!saveResultsForSequence(m_strSequenceID))
        return;
    if (CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID))
        pSequence->setBTOMResultFilesModified(true);
    setResultModified(false);
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceID);
}

bool CHXSMeshTPalette::saveResultsForSequence(QString strSequenceId)
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strSequenceId);
    if (!pSequence)
        return false;
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH) && pSequence->isDatasetAcquisitionInProgress()) {
        logEntry(QStringLiteral("Unable to proceed with saving mesh surface as acquisition is in progress, please try "
                                "again later."), 2);
        return false;
    }
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (sequenceFolder(pSequence).isEmpty() && pWindow && pWindow->saveDatasetAs() != 0)
        return false;
    const QString strXml = xmlFolderOf(pSequence);
    if (strXml.isEmpty()) {
        // Without a folder there is nowhere to save to.
        setStatusHint(QStringLiteral("Surface mesh saving failed."));
        return false;
    }
    // The index reads a name back trimmed and cut at a '#': a typed name it would read as another
    // is refused before anything is made on disk; an empty one becomes the next automatic name.
    QString strResultName = CHXResultIndex::typedName(m_pSavedResultsCB->currentText(), m_bAutoResultName);
    const QString strRefusal = CHXResultIndex::nameRefusal(strResultName);
    if (!strRefusal.isEmpty()) {
        logEntry(strRefusal, 3);
        setStatusHint(strRefusal);
        infoBox(this, strRefusal);
        return false;
    }
    CursorScope oCursor;
    if (!QDir().mkpath(strXml)) {
        logEntry(QStringLiteral("Failed to create XML folder."), 3);
        return false;
    }
    const CHXResultIndex oResults = resultIndex(strXml);
    const QString strIndex = oResults.indexPath();
    CPLSettingsFileWrapper oIndex(QStringLiteral("SURFACE"));
    if (!oResults.ensureIndex() || oIndex.load(strIndex) != 0) {
        logEntry(QStringLiteral("SLA.txt file could not be loaded..."), 1);
        infoBox(this, QStringLiteral("Unable to save BTOM analysis data"));
        return false;
    }
    oIndex.setAutoMenuNameTag(QStringLiteral("SURFACE_"));
    oIndex.setMenuNameTag(kMenuKey);
    oIndex.setFileNameTag(kFileKey);

    const QString strResults = oResults.resultsFolderPath();
    QStringList lstTaken;
    const QStringList lstNames = oIndex.getMenuNames();
    for (const QString& strName : lstNames) {
        const QString strStored = oIndex.getStoredFileNameForMenuName(strName);
        lstTaken << (strStored.isEmpty() ? QStringLiteral("-") : strStored);
    }
    QString strNewFile = kResultsFolder + QLatin1Char('/') + oResults.newFileName(QDateTime::currentDateTime(), lstTaken);

    if (strResultName.isEmpty())
        strResultName = oIndex.getNextAutoMenuName();
    bool bOverwrite = false;
    QString strOldFile;
    for (int i = 0; i < lstNames.size(); ++i) {
        if (lstNames[i] == strResultName) {
            if (m_bAutoResultName) {
                strResultName = oIndex.getNextAutoMenuName();
            } else {
                const int nAnswer = CHXSMessageBox::warning(
                    nullptr, CHXUtilityFns::getAppName(),
                    QStringLiteral("Surface topography results are present under \"%1\".\n Do you want to overwrite?")
                        .arg(strResultName),
                    QMessageBox::Yes, QMessageBox::No | QMessageBox::Default);
                if (nAnswer != QMessageBox::Yes)
                    return false;
                strOldFile = lstTaken[i];
                bOverwrite = true;
            }
        }
    }
    if (bOverwrite) {
        if (oIndex.setFileNameForMenuName(strResultName, strNewFile) != 0) {
            logEntry(QStringLiteral("Unable to add to file name for menu name in SURFACE.txt file"), 1);
            infoBox(nullptr, QStringLiteral("Unable to save SLA analysis data"));
            return false;
        }
    } else if (oIndex.addSection(QStringLiteral("SURFACE"), strResultName, strNewFile) != 0) {
        logEntry(QStringLiteral("Unable to add to new section to SURFACE.txt file"), 1);
        infoBox(this, QStringLiteral("Unable to save Mesh analysis data"));
        return false;
    }
    if (!QDir().mkpath(strResults)) {
        logEntry(QStringLiteral("Unable to create seperate folder to save results."), 1);
        infoBox(this, QStringLiteral("Unable to save Mesh analysis data"));
        return false;
    }
    const QString strNewPath = oResults.confinedPath(strNewFile);
    // The long process lasts until the outcome is known, so its closing message (failure or
    // success) is the one the progress bar shows.
    LongProcessScope oProcess(statusHint(), 2, true);
    const bool bWritten = !strNewPath.isEmpty() && saveSLADataToXML(strNewPath);
    if (!bWritten) {
        if (!strNewPath.isEmpty())
            QFile::remove(strNewPath);
        oProcess.end(QStringLiteral("Surface mesh saving failed."), 2000);
        setStatusHint(QStringLiteral("Surface mesh saving failed."));
        infoBox(nullptr, QStringLiteral("Surface mesh saving failed."));
        return false;
    }
    // The index is committed first; only then does an overwritten result lose its old file, so
    // a failure leaves the old result listed and readable (the new file stays, unlisted).
    if (oIndex.save(strIndex) != 0) {
        oProcess.end();
        logEntry(QStringLiteral("Unable to save SURFACE.txt file"), 1);
        infoBox(nullptr, QStringLiteral("Unable to save the surface mesh data"));
        return false;
    }
    if (bOverwrite) {
        const QString strOldPath = safeResultPath(strXml, strOldFile);
        if (!strOldPath.isEmpty() && QFileInfo::exists(strOldPath)
            && QFileInfo(strOldPath).absoluteFilePath() != QFileInfo(strNewPath).absoluteFilePath()
            && !QFile::remove(strOldPath))
            logEntry(QStringLiteral("Unable to remove currently existing XML file: ") + strOldFile, 3);
    }
    setStatusHint(QStringLiteral("Mesh Data saved successfully."));
    oProcess.end(QStringLiteral("Mesh Data saved successfully"), 1500);
    return true;
}

bool CHXSMeshTPalette::saveSLADataToXML(QString strPath)
{
    setStatusHint(QStringLiteral("Saving mesh data..."));
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    AnalysisResultXMLWrapper oWriter;
    if (!pSequence || !oWriter.createXMLFile(strPath, QStringLiteral("2.0"))) {
        logEntry(QStringLiteral("Unable to create xml file to save the surface analysis data."), 3);
        return false;
    }
    saveVersionInformation(oWriter);
    CHXProcess::setProcessMessage(QStringLiteral("Saving mesh data..."), 2, 9, nullptr);
    oWriter.writeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
    C3DMesh* pShown = pSequence->get3DMesh();
    C3DMesh* pBack = pSequence->getBackMesh();
    C3DMesh oEmpty{QString()};
    const C3DMesh& oShown = pShown ? *pShown : oEmpty;
    const C3DMesh& oBack = pBack ? *pBack : oShown;
    const std::vector<unsigned int> vecBackTriangles = oBack.triangleIndices();
    const std::vector<unsigned int> vecShownTriangles = oShown.triangleIndices();
    QStringList lstNames{QStringLiteral("Total.Vertices"), QStringLiteral("Total.Triangles"),
                         QStringLiteral("Total.Vertices.Smooth"), QStringLiteral("Total.Triangles.Smooth")};
    QStringList lstValues{QString::number(oBack.getNumOfVertices()), QString::number(vecBackTriangles.size() / 3),
                          QString::number(oShown.getNumOfVertices()), QString::number(vecShownTriangles.size() / 3)};
    oWriter.writeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Data"), lstNames, lstValues);
    // A mesh without vertices or triangles is written as two empty texts.
    const auto writeMesh = [&oWriter](const C3DMesh& oMesh, const std::vector<unsigned int>& vecTriangles,
                                      const QString& strVertices, const QString& strTriangles) {
        const bool bEmpty = oMesh.getNumOfVertices() == 0 || vecTriangles.empty();
        oWriter.writeHexAtomTag(strVertices, QStringLiteral("Text.Data"), oMesh.vertices().data(),
                                bEmpty ? 0 : oMesh.getNumOfVertices() * 3);
        oWriter.writeHexAtomTag(strTriangles, QStringLiteral("Text.Data"), vecTriangles.data(),
                                bEmpty ? 0 : vecTriangles.size());
    };
    writeMesh(oBack, vecBackTriangles, QStringLiteral("HX3.0.SLA.Original.Mesh.Vertices"),
              QStringLiteral("HX3.0.SLA.Original.Mesh.Triangles"));
    writeMesh(oShown, vecShownTriangles, QStringLiteral("HX3.0.SLA.Smooth.Mesh.Vertices"),
              QStringLiteral("HX3.0.SLA.Smooth.Mesh.Triangles"));
    oWriter.closeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Data"));
    oWriter.closeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
    oWriter.writeOpenTag(QStringLiteral("HX3.0.BTOM.Data"));
    const QMap<int, _SFMatrix> mapMatrices = pSequence->getRegistrationMatrices();
    QStringList lstMatNames{QStringLiteral("Total.Matrices"), QStringLiteral("Total.Mat.Elems")};
    QStringList lstMatValues{QString::number(mapMatrices.size()), QStringLiteral("16")};
    oWriter.writeOpenTag(QStringLiteral("HX3.0.BTOM.Reg.Mats"), lstMatNames, lstMatValues);
    oWriter.setRegistrationMatrices(QStringLiteral("BTOM"), mapMatrices);
    oWriter.closeOpenTag(QStringLiteral("HX3.0.BTOM.Reg.Mats"));
    oWriter.closeOpenTag(QStringLiteral("HX3.0.BTOM.Data"));
    oWriter.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
    // The file is complete only when the container committed it (a full disk or a read-only
    // folder answers false here).
    return oWriter.close();
}

// ---- loading --------------------------------------------------------------------------------------

bool CHXSMeshTPalette::loadMeshDataFromXML(QString strPath)
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    if (!pSequence)
        return false;
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    CHXProcess::setProcessMessage(QStringLiteral("Loading Surface Analysis: Reading XML file..."), 1, 2, nullptr);
    AnalysisResultXMLWrapper oReader;
    // The meshes' texts are decoded straight from the file's bytes.
    oReader.m_oReader.setLongHexValues(CPLXMLReader::LongHexValues::KeptInText);
    if (!oReader.loadXMLFile(strPath)) {
        setStatusHint(QStringLiteral("Unable to read analysis data."));
        return false;
    }
    QString strVersion = oReader.getVersion().trimmed();
    if (strVersion.isEmpty())
        strVersion = QStringLiteral("1.0");
    const bool bVersion1 = strVersion.compare(QStringLiteral("1.0"), Qt::CaseInsensitive) == 0;
    if (!bVersion1 && strVersion.compare(QStringLiteral("2.0"), Qt::CaseInsensitive) != 0) {
        setStatusHint(QStringLiteral("Unable to read analysis data."));
        return false;
    }
    QString strProgramVersion;
    readVersionInformation(oReader, strProgramVersion);
    CHXProcess::setProcessMessage(QStringLiteral("Reading mesh surface..."), 2, 2, nullptr);
    setStatusHint(QStringLiteral("Reading mesh surface..."));
    C3DMesh* pMesh = pSequence->get3DMesh();
    if (!pMesh)
        return false;
    if (bVersion1) {
        // The older form is read whole into a mesh of its own, so a refusal leaves the scene.
        C3DMesh oRead{QString()};
        if (!oRead.loadFromXML(&oReader)) {
            setStatusHint(QStringLiteral("Unable to read mesh information."));
            return false;
        }
        *pMesh = oRead;
        pSequence->setBackMesh();
    } else {
        QString aCounts[4];
        const char* aNames[4] = {"Total.Vertices", "Total.Triangles", "Total.Vertices.Smooth", "Total.Triangles.Smooth"};
        bool bBlock = true;
        for (int i = 0; i < 4; ++i)
            bBlock = oReader.Read2ndTagKeyValues(QStringLiteral("HX3.0.SLA.Data"), QStringLiteral("HX3.0.SLA.Mesh.Data"),
                                                 QString::fromLatin1(aNames[i]), aCounts[i])
                     && bBlock;
        if (bBlock) {
            qulonglong nV = 0, nT = 0, nVS = 0, nTS = 0;
            const bool bCounts = readCount(aCounts[0], kMaxVertices, nV) && readCount(aCounts[1], kMaxTriangles, nT);
            readCount(aCounts[2], kMaxVertices, nVS);
            readCount(aCounts[3], kMaxTriangles, nTS);
            if (nVS == 0)
                nVS = nV;
            if (nTS == 0)
                nTS = nT;
            CPLAttributeText oV, oT;
            MeshTexts oOriginal;
            oReader.Read2ndTagKeyValues(QStringLiteral("HX3.0.SLA.Data"), QStringLiteral("HX3.0.SLA.Mesh.Data"),
                                        QString::fromLatin1(aNames[0]), aCounts[0]);
            const bool bOriginal =
                bCounts
                && oReader.ReadCurrentKeyText(0, QStringLiteral("HX3.0.SLA.Original.Mesh.Vertices"),
                                              QStringLiteral("Text.Data"), oV)
                && !oV.isEmpty()
                && oReader.ReadCurrentKeyText(1, QStringLiteral("HX3.0.SLA.Original.Mesh.Triangles"),
                                              QStringLiteral("Text.Data"), oT)
                && !oT.isEmpty() && decodeMesh(oV, nV, oT, nT, oOriginal);
            if (!bOriginal) {
                logEntry(QStringLiteral("Unable to read original mesh information."), 3);
                return false;
            }
            CPLAttributeText oSV, oST;
            const bool bSV = oReader.ReadCurrentKeyText(1, QStringLiteral("HX3.0.SLA.Smooth.Mesh.Vertices"),
                                                        QStringLiteral("Text.Data"), oSV)
                             && !oSV.isEmpty();
            if (!bSV)
                logEntry(QStringLiteral("Unable to read mesh information. Use original surface mesh"), 2);
            const bool bST = bSV
                             && oReader.ReadCurrentKeyText(1, QStringLiteral("HX3.0.SLA.Smooth.Mesh.Triangles"),
                                                           QStringLiteral("Text.Data"), oST)
                             && !oST.isEmpty();
            if (!bST)
                logEntry(QStringLiteral("Unable to read mesh information. Use original surface mesh"), 2);
            MeshTexts oSmooth;
            const bool bSmooth = bSV && bST;
            // A surface that was never smoothed is stored twice, text for text the same: it is
            // decoded once (the same texts decode to the same bits).
            const bool bSameTexts = bSmooth && nVS == nV && nTS == nT && oSV == oV && oST == oT;
            if (bSmooth && !bSameTexts && !decodeMesh(oSV, nVS, oST, nTS, oSmooth)) {
                setStatusHint(QStringLiteral(
                    "Unable to read or process mesh information, the data may be corrupted or invalid."));
                CHXProcess::abortProcess();
                return false;
            }
            const DiffColor oGrey{0.6f, 0.6f, 0.6f};
            C3DMesh oOriginalMesh{QString()};
            C3DMesh oShownMesh{QString()};
            // The two meshes are built one after the other on this thread: the scene's vector and
            // matrix types count their instances in shared counters, so two builds must not run
            // side by side.
            if (!oOriginalMesh.loadData(oOriginal.vecVertices.data(), oOriginal.nVertices,
                                        oOriginal.vecTriangles.data(), oOriginal.nTriangles, oGrey)) {
                logEntry(QStringLiteral("Unable to read original mesh information."), 3);
                return false;
            }
            // A surface that was never smoothed is stored twice, bit for bit the same: the shown
            // mesh is then the original one, built once.
            const bool bSameAsOriginal = bSmooth && (bSameTexts || sameMesh(oOriginal, oSmooth));
            if (bSmooth && !bSameAsOriginal
                && !oShownMesh.loadData(oSmooth.vecVertices.data(), oSmooth.nVertices,
                                        oSmooth.vecTriangles.data(), oSmooth.nTriangles, oGrey)) {
                setStatusHint(QStringLiteral(
                    "Unable to read or process mesh information, the data may be corrupted or invalid."));
                CHXProcess::abortProcess();
                return false;
            }
            // The densities hold one value per vertex of the original mesh ("Total.Vertices").
            DensityMapsRead mapDensities;
            if (!readOriginalPhotonDensities(oReader, nV, mapDensities))
                return false;
            // Everything was read and checked: only now does the scene change. The densities go
            // with the original mesh, before the shown one takes its place.
            *pMesh = std::move(oOriginalMesh);
            pSequence->setBackMesh();
            if (!handOverOriginalPhotonDensities(pWindow ? pWindow->get3DSGManager() : nullptr, mapDensities))
                return false;
            if (bSmooth && !bSameAsOriginal)
                *pMesh = std::move(oShownMesh);
        } else {
            DensityMapsRead mapDensities;
            if (!readOriginalPhotonDensities(oReader, pMesh->getNumOfVertices(), mapDensities)
                || !handOverOriginalPhotonDensities(pWindow ? pWindow->get3DSGManager() : nullptr, mapDensities))
                return false;
        }
    }
    // Registration matrices come back from the file's own block for a sequence of the 3D model.
    QMap<int, _SFMatrix> mapMatrices;
    if (pSequence->isKaltra3DSequence() && oReader.getRegistrationMatrices(QStringLiteral("HX3.0.BTOM.Data"), &mapMatrices))
        for (auto it = mapMatrices.cbegin(); it != mapMatrices.cend(); ++it)
            pSequence->setRegistrationMatrix(it.key(), it.value());
    if (pWindow)
        pWindow->activateWindow();
    return true;
}

void CHXSMeshTPalette::onClickResultsLoad()
{
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH)) {
        logEntry(QStringLiteral("Unable to proceed with loading mesh surface as acquisition is in progress, please try "
                                "again later."), 2);
        return;
    }
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    if (!pSequence)
        return;
    // An unsaved surface is offered for saving before a loaded one replaces it.
    if (!askToSaveExistingResults(true))
        return;
    setStatusHint(QStringLiteral("Loading Surface Meshes..."));
    setResultModified(false);
    if (!pSequence->getSequenceLoadSuccess()) {
        logEntry(QStringLiteral("Unable to load the mesh results into a partially loaded sequence."), 3);
        return;
    }
    CursorScope oCursor;
    const QString strXml = xmlFolderOf(pSequence);
    const CHXResultIndex oResults = resultIndex(strXml);
    if (strXml.isEmpty() || !indexReads(oResults)) {
        logEntry(QStringLiteral("Unable to load SURFACE.txt file"), 1);
        infoBox(this, QStringLiteral("Unable to load Mesh data"));
        return;
    }
    const QString strName = oResults.menuName(m_pSavedResultsCB->currentText(), Qt::CaseInsensitive);
    if (strName.isEmpty()) {
        logEntry(QStringLiteral("No results exist with this name."), 3);
        infoBox(this, QStringLiteral("Unable to load Mesh data"));
        return;
    }
    const QString strStored = oResults.storedFileName(strName);
    if (strStored.isEmpty()) {
        logEntry(QString::asprintf("No file exists for this result: %s", strName.toLatin1().constData()), 3);
        infoBox(this, QStringLiteral("Unable to load BTOM analysis data"));
        return;
    }
    announceSceneChange();
    bool bRead = false;
    {
        LongProcessScope oProcess(statusHint(), 15, false);
        const QString strPath = oResults.confinedPath(strStored);
        const SurfaceColour oBefore = surfaceColourOf(pSequence->get3DMesh());
        bRead = !strPath.isEmpty() && QFileInfo(strPath).isFile() && loadMeshDataFromXML(strPath);
        if (bRead) {
            CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
            if (pWindow) {
                onShowVolumeThresholdCheckboxClicked(false);
                m_pShowVolumeThresholdCheckbox->setChecked(false);
                C3DMesh* pMesh = pSequence->get3DMesh();
                if (pMesh) {
                    colourNewSurface(pWindow, pMesh, oBefore);
                    pMesh->setOpacity(1.0f);
                    pMesh->setAlias(strName);
                }
                if (CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd())
                    pActive->onSignalUpdatePreference();
                if (C3DVolume* pVolume = pSequence->get3DVolume()) {
                    pVolume->clear();
                    pSequence->setOriginalVoxels(*pVolume);
                    // The emptied volume holds no loaded reconstruction result any more.
                    pVolume->setResultLoadedStatus(false);
                }
                if (C3DSGManager* pManager = pWindow->get3DSGManager())
                    pManager->removeAllSources();
                pWindow->update3DView();
                pWindow->onSignal3DViewChanged(false);
            }
            if (pSequence->isCTSequence(false))
                emit signalDisplay3DSource();
            m_pMeshResotreBtn->setEnabled(true);
            m_pMeshRefineBtn->setEnabled(true);
            m_pMeshsmoothspinBox->setEnabled(true);
            const bool bBlocked = m_pMeshsmoothspinBox->blockSignals(true);
            m_pMeshsmoothspinBox->setValue(0);
            m_pMeshsmoothspinBox->blockSignals(bBlocked);
            setStatusHint(QStringLiteral("Surface mesh loaded successfully."));
            setResultModified(false);
            m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceID);
            oProcess.end();
        } else {
            setStatusHint(QStringLiteral("Surface mesh loading failed."));
            oProcess.end(QStringLiteral("Surface mesh loading failed"), 2000);
        }
    }
    if (!bRead)
        infoBox(nullptr, QStringLiteral("Surface mesh loading failed."));
}

// ---- deleting and renaming ------------------------------------------------------------------------

void CHXSMeshTPalette::onClickResultsDelete(bool bConfirm)
{
    const QString strName = m_pSavedResultsCB->currentText();
    if (bConfirm
        && CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                                   QStringLiteral("Are you sure you want to delete the results for %1?").arg(strName),
                                   QMessageBox::Yes, QMessageBox::No | QMessageBox::Default)
               != QMessageBox::Yes)
        return;
    m_oResultNamesList = m_pResultsTabControl->getMenuNames();
    QString strFound;
    for (const QString& s : m_oResultNamesList)
        if (s.compare(strName, Qt::CaseInsensitive) == 0)
            strFound = s;
    if (strFound.isEmpty()) {
        logEntry(QStringLiteral("File not found."), 3);
        return;
    }
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    const QString strXml = xmlFolderOf(pSequence);
    if (!pSequence || strXml.isEmpty())
        return;
    const CHXResultIndex oResults = resultIndex(strXml);
    if (!indexReads(oResults))
        return;
    // Without the results folder nothing is removed and the index stays as it is.
    if (!QFileInfo(oResults.resultsFolderPath()).isDir()) {
        logEntry(QStringLiteral("Folder not found."), 3);
        return;
    }
    // A file already gone lets the entry go; an entry whose name is no plain file of the result
    // folder removes nothing and stays.
    QString strError;
    if (!oResults.remove(strFound, strError)) {
        // The index logs why it kept the entry. Only an index that could not be saved after the
        // file went gives no reason: the result files changed all the same.
        if (strError.isEmpty())
            pSequence->setBTOMResultFilesModified(true);
        return;
    }
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceID);
    pSequence->setBTOMResultFilesModified(true);
}

void CHXSMeshTPalette::onChangeResultsName(const QString&)
{
    // Only what the user types is a name edit: the palette's own refills of the box (after a
    // save, a load or a smoothing step) and a name picked from the list rename nothing.
    if (!CHXSResultsTabControl::isTypedName(m_pSavedResultsCB))
        return;
    m_iEditedResultIndex = m_pSavedResultsCB->currentIndex();
    m_bResultNameEdited = true;
}

bool CHXSMeshTPalette::renameSelectedResult()
{
    const QString strNew = m_pSavedResultsCB->currentText().trimmed();
    const QString strOld = m_pSavedResultsCB->itemText(m_iEditedResultIndex);
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    if (!pSequence)
        return false;
    const QString strXml = xmlFolderOf(pSequence);
    const CHXResultIndex oResults = resultIndex(strXml);
    if (strXml.isEmpty() || !indexReads(oResults)) {
        logEntry(QStringLiteral("Unable to load SURFACE.txt file"), 1);
        infoBox(this, QStringLiteral("Unable to load Mesh data"));
        return false;
    }
    QString strError;
    const CHXResultIndex::RenameResult eRenamed = oResults.rename(strOld, strNew, strError);
    if (eRenamed == CHXResultIndex::NameTaken) {
        infoBox(this, QStringLiteral("Result \"%1\" already exist. Please choose a different name.").arg(strNew));
        return true;
    }
    if (eRenamed != CHXResultIndex::Renamed) {
        if (!strError.isEmpty())
            infoBox(this, strError);
        return false;
    }
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceID);
    pSequence->setBTOMResultFilesModified(true);
    setStatusHint(QStringLiteral("Surface Meshes results renamed..."));
    return true;
}

// ---- the save question ----------------------------------------------------------------------------

bool CHXSMeshTPalette::askToSaveExistingResults(bool bOfferCancel)
{
    if (!m_bResultModified)
        return true;
    const bool bDisabled = CHXProcess::getDisableUserInteraction();
    CHXProcess::disableUserInteraction(false);
    struct Restore {
        bool b;
        ~Restore() { CHXProcess::disableUserInteraction(b); }
    } oRestore{bDisabled};
    const QString strText = QStringLiteral("Save the Surface for sequence [%1]?").arg(m_strSequenceID);
    const bool bClosing = CHXUtilityFns::getCloseAllClicked();
    if (bClosing && CHXUtilityFns::getNoToAllClicked())
        return true;
    int nThird = QMessageBox::NoButton;
    if (bOfferCancel)
        nThird = QMessageBox::Cancel;
    else if (bClosing)
        nThird = QMessageBox::NoToAll;
    const int nAnswer = CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(), strText, QMessageBox::Yes,
                                                QMessageBox::No | QMessageBox::Default, nThird);
    // The surface counts as saved only after No, No to All or a save that succeeded; Cancel and a
    // failed save keep it unsaved.
    if (nAnswer == QMessageBox::Yes) {
        m_bAutoResultName = true;
        const bool bSaved = saveResultsForSequence(m_strSequenceID);
        m_bAutoResultName = false;
        if (!bSaved)
            return false;
        if (CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID))
            pSequence->setBTOMResultFilesModified(true);
        setResultModified(false);
        m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceID);
        return true;
    }
    if (nAnswer == QMessageBox::NoToAll) {
        clear_MeshResults();
        CHXUtilityFns::setNoToAllClicked(true);
        return true;
    }
    if (nAnswer == QMessageBox::No || nThird == QMessageBox::NoButton) {
        clear_MeshResults();
        return true;
    }
    return false;
}

bool CHXSMeshTPalette::askToSaveExistingResults()
{
    // The request of a sequence before its window closes or it is edited. The palette holds an
    // unsaved surface of its own sequence only (it asks before it leaves one): the request of
    // another sequence, whose window closed while this one is in front, leaves that surface as it
    // is, neither asked about nor saved into a folder that is not closing.
    if (auto* pAsking = qobject_cast<CHXSSequenceDataset*>(sender()))
        if (pAsking->getSequenceID().compare(m_strSequenceID, Qt::CaseInsensitive) != 0)
            return true;
    return askToSaveExistingResults(false);
}

void CHXSMeshTPalette::clear_MeshResults()
{
    setResultModified(false);
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceID);
}
