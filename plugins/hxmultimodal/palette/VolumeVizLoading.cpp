// Volume loading into the current sequence's 3D scene: the import road (the import dialog, the
// host's CT data, a result that names one file and an image range) and the file-list road (a
// drop, a result's volume files, or the open dialog); the reader chosen by the first file, the
// volume node "GLVolume", its voxel copy "VolumeData.dat" and the volume information of the
// Results tab; and the palette's drop target.

#include "palette/CHXVolumeVizPalette.h"

#include "process/CHXVolumeProcess.h"
#include "readers/CVolumeDicom.h"
#include "readers/CVolumeRaw.h"
#include "readers/CVolumeTiff.h"
#include "rendering/CGLVolume.h"
#include "widgets/CSliceMultiVolumeView.h"
#include "widgets/CTransferFunction1DWidget.h"

#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxdicom/image/CHXDcmImage.h"
#include "hxdicom/reader/CDicomReader.h"
#include "hxmeshvolume/script/ScriptManagerGUI.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>

namespace {

constexpr int kAcquisitionProcess = 0x1000;

void logError(const QString& text)
{
    postLogEntry(text, 3, LogFallback::MessageHandler);
}

/// The entries of a reader's information map that the Results tab lists, with the volume's name.
QMap<QString, QString> volumeInformation(const SGroupElemInfoMap& info, const QStringList& files)
{
    QMap<QString, QString> entries;
    for (const SGroupElemInfo& entry : info)
        if (CHXVolumeVizPalette::resultList().contains(entry.strName))
            entries.insert(entry.strName, entry.strValue);
    if (!files.isEmpty())
        entries.insert(QStringLiteral("NameOfVolume"), files.first().section(QLatin1Char('/'), -1));
    return entries;
}

/// The voxel file of the volume shown, set aside while a load puts its own in that place, so that
/// a load refused afterwards can give it back. A copy set aside goes with the object unless it was
/// kept: one that could not be put back still holds the voxels of the volume shown.
class ShownVoxelFile {
public:
    explicit ShownVoxelFile(const QString& strPath) : m_strPath(strPath) {}
    ShownVoxelFile(const ShownVoxelFile&) = delete;
    ShownVoxelFile& operator=(const ShownVoxelFile&) = delete;

    /// Moves the file to a name of its own beside it; true also when there is none to move.
    bool setAside()
    {
        if (!QFileInfo::exists(m_strPath))
            return true;
        m_oAside.setFileTemplate(m_strPath + QStringLiteral(".XXXXXX"));
        if (!m_oAside.open())
            return false;
        m_oAside.close();
        m_bAside = moveOver(m_strPath, m_oAside.fileName());
        return m_bAside;
    }
    /// The file set aside takes its place again; without one, a file put there since goes. False
    /// when the file set aside could not take its place: it is still where it was set aside.
    bool putBack()
    {
        if (!m_bAside) {
            QFile::remove(m_strPath);
            return true;
        }
        m_bAside = !moveOver(m_oAside.fileName(), m_strPath);
        return !m_bAside;
    }
    /// The copy set aside stays after the object (none when nothing is set aside); its path.
    QString keep()
    {
        if (!m_bAside)
            return QString();
        m_oAside.setAutoRemove(false);
        return m_oAside.fileName();
    }

private:
    /// Renames \a strFrom to \a strTo in one step, replacing \a strTo (both in one folder).
    static bool moveOver(const QString& strFrom, const QString& strTo)
    {
        return std::rename(QFile::encodeName(strFrom).constData(), QFile::encodeName(strTo).constData()) == 0;
    }

    QString m_strPath;
    QTemporaryFile m_oAside;
    bool m_bAside = false;
};

/// The wait cursor of a load, restored on every way out.
struct LoadCursor {
    LoadCursor() { CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor)); }
    ~LoadCursor() { CHXUtilityFns::restoreCursor(); }
    LoadCursor(const LoadCursor&) = delete;
    LoadCursor& operator=(const LoadCursor&) = delete;
};

} // namespace

const QStringList& CHXVolumeVizPalette::resultList()
{
    static const QStringList names{
        QStringLiteral("StudyDate"),        QStringLiteral("NameOfVolume"),    QStringLiteral("PatientsName"),
        QStringLiteral("Modality"),         QStringLiteral("Manufacturer"),    QStringLiteral("BitsAllocated"),
        QStringLiteral("SamplesPerPixel"),  QStringLiteral("Rows"),            QStringLiteral("Columns"),
        QStringLiteral("NumberOfFrames"),   QStringLiteral("PixelSpacing"),    QStringLiteral("SliceThickness"),
        QStringLiteral("ImagePositionPatient"), QStringLiteral("ImageOrientationPatient"),
        QStringLiteral("PatientsBirthDate")};
    return names;
}

bool CHXVolumeVizPalette::onLoadVolumeData(QStringList files, int nMin, int nMax)
{
    return loadVolumeFiles(files, nMin, nMax, VolumeLoadRoad::Import);
}

bool CHXVolumeVizPalette::onClickLoadVolumeButton()
{
    CHXSSequenceDataset* pSequence = m_pSeqDataset.data();
    if (!pSequence)
        return false;
    if (CHXProcess::isProcessInProgress(kAcquisitionProcess)) {
        postLogEntry(tr("Unable to load volumetric data - data acquisition/initialization in progress. Try again later."), 2,
                     LogFallback::MessageHandler);
        return false;
    }
    if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence)) {
        if (pWindow->isMinimized())
            pWindow->showNormal();
        pWindow->move(0, 70);
    }
    QStringList files;
    if (m_bLoadingResults) {
        files = m_oVolumeFileList;
    } else {
        const QString strFolder = m_strLastVolumePath.left(m_strLastVolumePath.lastIndexOf(QLatin1Char('/')));
        files = QFileDialog::getOpenFileNames(this, tr("Open 3D Volumetric Data"), strFolder,
                                              QStringLiteral("DICOM Volume(*.dcm *.dc3);;TIFF Volume(*.tif *tiff);;"
                                                             "RAW Volume(*.raw *.vox);;"));
        if (files.isEmpty())
            return false;
    }
    files.sort(Qt::CaseSensitive);
    m_oVolumeFileList = files;
    return loadVolumeFiles(files, -1, -1, VolumeLoadRoad::FileList);
}

void CHXVolumeVizPalette::addGLVolumeNodeTo3DSceneGraph()
{
    CHXSSequenceDataset* pSequence = m_pSeqDataset.data();
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    C3DSGManager* pManager = pWindow ? pWindow->get3DSGManager() : nullptr;
    if (!pManager || !pManager->getRootNode())
        return;
    pWindow->show3DView();
    C3DScene* pScene = pWindow->get3DScene() ? pWindow->get3DScene() : pWindow->create3DScene();
    if (m_pScriptManager)
        m_pScriptManager->m_p3DScene = pScene;
    if (volumeNode(pSequence))
        return;
    auto* pNode = new CGLVolume(QStringLiteral("GLVolume"));
    if (!pManager->addChild(pManager->getRootNode(), pNode)) {
        delete pNode;
        return;
    }
    if (volumeNode(pSequence) == pNode && pScene)
        pScene->addToScene(pNode);
    connectNodeSignals(pNode);
}

bool CHXVolumeVizPalette::loadVolumeFiles(const QStringList& files, int nMin, int nMax, VolumeLoadRoad eRoad)
{
    CHXSSequenceDataset* pSequence = m_pSeqDataset.data();
    C3DSGManager* pManager = pSequence ? pSequence->get3DSGManager() : nullptr;
    if (!pManager)
        return false;
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (!pWindow) {
        logError(QStringLiteral("Invalid sequence window handle to proceed."));
        return false;
    }
    // Unsaved results of the sequence may be saved first; the answer does not stop the load.
    askToSaveExistingResults(false);
    if (files.isEmpty())
        return false;
    if (eRoad == VolumeLoadRoad::Import && CHXProcess::isProcessInProgress(kAcquisitionProcess)) {
        postLogEntry(tr("Unable to load volumetric data - data acquisition/initialization in progress. Try again later."), 2,
                     LogFallback::MessageHandler);
        return false;
    }
    m_strLastVolumePath = files.first();
    m_oVolumeFileList = files;
    // A refused load leaves the palette's file list to the volume shown, as the sequence's record
    // gives it (none when the sequence shows none).
    auto oShownFiles = qScopeGuard([this] {
        const auto it = m_pSeqDataset ? m_mapVolVizControls.constFind(m_strCurrentSeqID) : m_mapVolVizControls.constEnd();
        const bool bShown = it != m_mapVolVizControls.constEnd() && it->m_bVolumeLoaded;
        m_oVolumeFileList = bShown ? it->m_oFileList : QStringList();
    });
    const QString strID = pSequence->getSequenceID();
    const QString folder = tempFolderFor(strID);
    if (folder.isEmpty()) {
        logError(tr("Unable to load volume data - the sequence name cannot name a folder: %1").arg(strID));
        return false;
    }

    // The kind of data from its first file.
    const QString first = files.first();
    if (eRoad == VolumeLoadRoad::FileList && !QFileInfo::exists(first)) {
        postLogEntry(QStringLiteral("Multi-modality result file not found '") + first + QStringLiteral("'."), 2,
                     LogFallback::MessageHandler);
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                    QStringLiteral("Multi-modality result file not found."), QStringLiteral("&OK"));
        return false;
    }
    if (!QFileInfo(first).isReadable()) {
        CHXSErrorHandler::errorMessage(this, HXS_NO_READ_PERMISSION, QString());
        return false;
    }
    enum { Unknown, Dicom, Tiff, Raw } eKind = Unknown;
    if (CILImage::canInitFromFile(first)) {
        eKind = Tiff;
    } else if (first.contains(QLatin1String(".raw"), Qt::CaseInsensitive) ||
               first.contains(QLatin1String(".vox"), Qt::CaseInsensitive)) {
        // Raw voxels by name, wherever ".raw" or ".vox" stands in the path.
        eKind = Raw;
    } else {
        CDicomImporter importer;
        if (importer.initDicomImporter(first) == 0 && importer.isDicom(true)) {
            // An acquisition this program exported: a 2D image, not a volume.
            CHXSErrorHandler::errorMessage(this, HXS_NO_VOLUME_DATA, QString());
            return false;
        }
        if (CHXDcmImage::isDICOM(first) || CDicomReader::isDicom(first))
            eKind = Dicom;
    }
    if (eKind == Unknown) {
        CHXSErrorHandler::errorMessage(this, HXS_OPEN_FAILED, first);
        return false;
    }

    const LoadCursor oCursor;
    // The sequence's file list of the volume shown and the maker code stay as they are until the
    // node took the new volume; they are set with it below.
    const int nLower = eRoad == VolumeLoadRoad::Import ? nMin : -1;
    const int nUpper = eRoad == VolumeLoadRoad::Import ? nMax : -1;
    const unsigned char* pVoxels = nullptr;
    quint64 nWidth = 0, nHeight = 0;
    quint32 nDepth = 0;
    quint64 nMinValue = 0, nMaxValue = 0;
    float fSize[3] = {0, 0, 0};
    QStringList loaded;
    QString strManufacturer;
    SGroupElemInfoMap info;
    // The readers are scope-owned: freed on every way out.
    std::unique_ptr<CVolumeDicom> pDicom;
    std::unique_ptr<CVolumeTiff> pTiff;
    std::unique_ptr<CVolumeRaw> pRaw;
    // What every reader hands over after a successful read.
    const auto takeVolume = [&](const auto& reader) {
        pVoxels = reader.m_pVolumeBuffer;
        nWidth = reader.m_nWidth, nHeight = reader.m_nHeight, nDepth = reader.m_nDepth;
        nMinValue = reader.m_nMinValue, nMaxValue = reader.m_nMaxValue;
        std::copy(reader.m_fVolumeSize, reader.m_fVolumeSize + 3, fSize);
        info = reader.getDataInfo();
    };
    bool bRead = false;
    if (eKind == Raw) {
        pRaw = std::make_unique<CVolumeRaw>(this);
        bRead = pRaw->loadImages(QFile::encodeName(first).constData());
        if (bRead) {
            takeVolume(*pRaw);
            loaded = QStringList{first};
        }
    } else if (eKind == Dicom) {
        pDicom = std::make_unique<CVolumeDicom>(this);
        bRead = pDicom->loadImages(files, nLower, nUpper, false);
        if (bRead) {
            takeVolume(*pDicom);
            loaded = pDicom->m_lstLoadedFiles;
            strManufacturer = pDicom->getManufacturerName();
        }
    } else {
        pTiff = std::make_unique<CVolumeTiff>(this);
        bRead = pTiff->loadImages(files, nLower, nUpper);
        if (bRead) {
            takeVolume(*pTiff);
            loaded = pTiff->m_lstLoadedFiles;
        }
    }
    if (!bRead || !pVoxels) {
        // The readers report their own errors.
        if (eKind == Dicom)
            emit dicomLoadingFailed();
        // The views go back to what the scene holds.
        if (eRoad == VolumeLoadRoad::Import)
            pWindow->onSignal3DViewChanged(false);
        return false;
    }

    // The voxel copy for the processing steps, written completely or not at all. It is put in
    // place before anything of the scene changes, the copy of the volume shown set aside
    // meanwhile: a copy that cannot be put in place refuses the load with the scene as it was, and
    // a volume the node then refuses gives the copy of the volume shown back.
    const qint64 nBytes = qint64(nWidth * nHeight * nDepth);
    const QString strVoxelFile = folder + QStringLiteral("/VolumeData.dat");
    const QString strNotWritten =
        tr("Unable to load volume data - the temporary voxel file %1 cannot be written.").arg(strVoxelFile);
    QSaveFile oFile(strVoxelFile);
    if (!QDir().mkpath(folder) || !oFile.open(QIODevice::WriteOnly) ||
        oFile.write(reinterpret_cast<const char*>(pVoxels), nBytes) != nBytes) {
        logError(strNotWritten);
        return false;
    }
    ShownVoxelFile oShown(strVoxelFile);
    if (!oShown.setAside()) {
        logError(strNotWritten);
        return false;
    }
    // The copy of the volume shown goes back in its place. When it cannot, it stays where it was
    // set aside and the node reads its voxels from there: the file in its place is not the node's.
    const auto giveBackShownVoxels = [&] {
        if (oShown.putBack())
            return;
        const QString strKept = oShown.keep();
        CGLVolume* pShown = volumeNode(pSequence);
        if (pShown && pShown->getRAWVoxelFile() == strVoxelFile)
            pShown->setRAWVoxelFile(strKept);
        logError(QStringLiteral("Unable to put the voxel file %1 back in place; the volume shown keeps its voxels in %2.")
                     .arg(strVoxelFile, strKept));
    };
    if (!commitVoxelFile(oFile)) {
        giveBackShownVoxels();
        logError(strNotWritten);
        return false;
    }

    addGLVolumeNodeTo3DSceneGraph();
    connectByName(pWindow, SIGNAL(update3DToolButtonsStates(S3DControls*)), this,
                  SLOT(onSignalUpdate3DToolButtons(S3DControls*)));
    CGLVolume* pNode = volumeNode(pSequence);
    if (!pNode) {
        giveBackShownVoxels();
        logError(QStringLiteral("Failed to create a volume rendering object instance - unable to continue"));
        return false;
    }
    // The reference dimensions follow the new volume; a refused volume leaves the old ones.
    int nOldWidth = 0, nOldHeight = 0, nOldDepth = 0;
    pNode->getRAWDimensions(nOldWidth, nOldHeight, nOldDepth);
    pNode->setRAWDimensions(0, 0, 0);
    const bool bByUser = !m_bLoadingResults || m_bDropInProgress;
    bool bTaken = false;
    {
        // A new volume starts whole: the node's cleared crop planes stay until its crop box is set.
        const QScopedValueRollback<bool> newVolume(m_bTakingNewVolume, true);
        bTaken = pNode->loadVolume(const_cast<unsigned char*>(pVoxels), unsigned(nWidth), unsigned(nHeight), nDepth,
                                   static_cast<unsigned long>(nMaxValue), static_cast<unsigned long>(nMinValue), fSize);
    }
    if (!bTaken) {
        giveBackShownVoxels();
        pNode->setRAWDimensions(nOldWidth, nOldHeight, nOldDepth);
        CHXSErrorHandler::errorMessage(this, HXS_VOLUME_LOAD_FAILED, QString());
        // The user's own load (or a drop) marks the results modified even when it fails; restoring
        // a saved result does not.
        if (bByUser && m_pResultsTabControl && !m_pResultsTabControl->getResultModifiedFlag()) {
            m_mapVolVizControls[strID].m_bResultsModified = true;
            m_pResultsTabControl->setResultModifiedFlag(true);
            m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strCurrentSeqID);
        }
        return false;
    }
    // The node took the volume: from here on the load changes the sequence and the palette. A step
    // that works on the node across its events (a run whose events delivered this load) sees that
    // its volume changed under it, and shows nothing of its work.
    ScriptManagerKernel::countVolumeLoad(pNode);
    oShownFiles.dismiss();
    m_oVolumeFileList = loaded;
    // A copy of an earlier volume that could not be put back goes with that volume.
    const QString strFormerVoxels = pNode->getRAWVoxelFile();
    if (!strFormerVoxels.isEmpty() && strFormerVoxels != strVoxelFile
        && QFileInfo(strFormerVoxels).absolutePath() == QFileInfo(strVoxelFile).absolutePath())
        QFile::remove(strFormerVoxels);
    pNode->setRAWVoxelFile(strVoxelFile);
    pNode->setRAWDimensions(int(nWidth), int(nHeight), int(nDepth));
    m_nVolumeManufacturer = eKind == Dicom ? manufacturerCode(strManufacturer) : 0;
    // The new volume shows whole: no crop box of an earlier one stays.
    pNode->show(true);
    C3DScene* pScene = pWindow->get3DScene() ? pWindow->get3DScene() : pWindow->create3DScene();
    if (pScene) {
        Vec3f aZero[8];
        pScene->setCroppingBoxOffset(aZero);
    }

    SVolVizControls& c = m_mapVolVizControls[strID];
    c.m_bVolumeLoaded = true;
    c.m_bDisplayVolume = true;
    c.m_oFileList = loaded;
    pSequence->setLoadedVolumetricData(loaded);
    c.m_strManufacturer = strManufacturer;
    c.m_nLowerLimit = files.size() == 1 ? nLower : -1;
    c.m_nUpperLimit = files.size() == 1 ? nUpper : -1;
    // The colour scale of the slices and its bounds span the raw range, as far as an int holds it.
    const int nRawMin = C3DVolumeData::wholeCounts(pNode->getValueMin());
    const int nRawMax = C3DVolumeData::wholeCounts(pNode->getValueMax());
    pNode->m_fSliceMinIntensity = float(nRawMin);
    pNode->m_fSliceMaxIntensity = float(nRawMax);
    c.m_nSliceMinIntensity = nRawMin;
    c.m_nSliceMaxIntensity = nRawMax;
    c.m_oVolumeInfo = volumeInformation(info, loaded);
    // A drop's load counts as the user's own, though it runs with the results flag raised.
    c.m_bLoadedInteractively = bByUser;
    c.m_dDataMin = double(nRawMin);
    c.m_dDataMax = double(nRawMax);
    // A new volume starts fully opaque; its placement is looked for anew.
    c.m_nOpacity = 100;
    if (m_pTransferFunctionWidget)
        m_pTransferFunctionWidget->setAlpha(255.0f);
    c.m_sFiducialResults.m_strMessage = QString();
    applyControlsToNode();
    pNode->setTransformation(matrix());

    // A new volume starts with its colour table's default transfer function and a new histogram.
    refreshControls();
    m_bHistogramDirty = true;
    updateVolumeColorMap(true);
    updateVolumeHistogram();
    if (m_pScriptManager)
        m_pScriptManager->onVolumeLoadReset();
    if (eRoad == VolumeLoadRoad::Import && m_pVolumeProcess)
        m_pVolumeProcess->onResetStates();
    onSliceVolumeLoaded();

    pWindow->onSignal3DViewChanged(false);
    pWindow->init3DMeasurementValues();
    // Every load times the GPU for the quality mode.
    onBestRenderQualityCheckBoxToggled(true);
    pWindow->show3DView();
    pWindow->onSignalUpdatePreference();
    if (pScene) {
        pScene->addToScene(pNode);
        pScene->updateScene();
        pScene->createSliceDisplayLists();
        pScene->refreshSliceViews();
        pWindow->update3DView();
        pScene->updateTransformTool();
        pScene->updateCroppingTool();
        if (pWindow->isVisible()) {
            pWindow->activateWindow();
            pWindow->setFocus(Qt::ActiveWindowFocusReason);
        }
        if (m_pSliceView) {
            onVolumeSliceViewerSliderChange(m_pSliceViewerSlider->value());
            m_pSliceView->update();
        }
    }
    postLogEntry(tr("Volume data loaded: %1 x %2 x %3 voxels from %4 file(s).")
                     .arg(nWidth)
                     .arg(nHeight)
                     .arg(nDepth)
                     .arg(loaded.size()),
                 16, LogFallback::MessageHandler);
    onToggleFiducialRegistration();
    // Datasets without an x-ray image get the placed volume's projection.
    update2DMIPProjectionImage(false);
    onClickAutoFitTB();
    updateResultsView();
    m_pMultiModalityResultLbl->setText(QStringLiteral("Volume Information: (Unsaved)"));
    // The user's own load marks the results modified; restoring a saved result does not.
    if (bByUser) {
        c.m_bResultsModified = true;
        if (m_pResultsTabControl && !m_pResultsTabControl->getResultModifiedFlag()) {
            m_pResultsTabControl->setResultModifiedFlag(true);
            m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strCurrentSeqID);
        }
    }
    return true;
}

bool CHXVolumeVizPalette::commitVoxelFile(QSaveFile& oFile)
{
    return oFile.commit();
}

void CHXVolumeVizPalette::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // The single "Warning" tab of a system without the needed graphics takes no volumes.
    if (pEvent->mimeData()->hasUrls() && VolumeVizTabWidget->count() > 1)
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}

void CHXVolumeVizPalette::dropEvent(QDropEvent* pEvent)
{
    if (!pEvent->mimeData()->hasUrls() || VolumeVizTabWidget->count() <= 1) {
        pEvent->ignore();
        return;
    }
    const QList<QUrl> urls = pEvent->mimeData()->urls();
    if (!urls.isEmpty()) {
        askToSaveExistingResults(false);
        QStringList files;
        for (const QUrl& url : urls) {
            QString strPath = url.toString();
            // A local file's URL becomes its path; other texts are taken as they are.
            if (strPath.contains(QLatin1String("file:///")))
                strPath.remove(QStringLiteral("file:/"));
            files << strPath;
        }
        m_oVolumeFileList = files;
        m_bLoadingResults = true;
        m_bDropInProgress = true;
        onClickLoadVolumeButton();
        m_bLoadingResults = false;
        m_bDropInProgress = false;
    }
    pEvent->setDropAction(Qt::CopyAction);
    pEvent->accept();
}
