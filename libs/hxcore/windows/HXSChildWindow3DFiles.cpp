// Mesh and source-volume files of a data window's 3D scene: save and load with their dialogs,
// name rules, messages and the scene afterwards.

#include "hxcore/windows/HXSChildWindow.h"

#include "HXSChildWindow3D_p.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/HXSWindowRules.h"
#include "hxformats/common/FileBeside.h"
#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/dialogs/OverwriteQuestion.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

using namespace Window3D;

namespace {

// Button codes for CHXSMessageBox::information. kOk is also compared with the returned answer, so
// it has to be the value the box reports for that button; kDefault is only or-ed in as a flag.
constexpr int kOk = 0x400;
constexpr int kDefault = 0x100;

QString folderOf(const QString& strPath)
{
    // "/data/scan/mesh.stl" gives "/data/scan", without the closing slash. If there is no slash at
    // all, lastIndexOf returns -1 and left(-1) returns the whole text.
    return strPath.left(strPath.lastIndexOf(QLatin1Char('/')));
}

} // namespace

void CHXSChildWindow::onClickSaveAsButton()
{
    // false saves the window's own mesh, true in the method below the first reconstructed source.
    // Everything else is shared.
    saveMesh(false);
}

void CHXSChildWindow::onClickSaveSourceMeshButton()
{
    saveMesh(true);
}

void CHXSChildWindow::saveMesh(bool bSources)
{
    // The settings can be missing; then the dialog gets no recent folder and the chosen one is not
    // remembered.
    CHXSSettings* pSettings = CHXPreference::getSettings();
    QString strSelectedFilter;
    const QString strAnswer = QFileDialog::getSaveFileName(
        nullptr, bSources ? QStringLiteral("Save Reconstructed Sources") : QStringLiteral("Save Mesh"),
        CHXSFileDialog::existingStartFolder(pSettings ? pSettings->getRecentFilePath() : QString()), HXSWindowRules::meshSaveFilter(),
        &strSelectedFilter);
    if (strAnswer.isEmpty())
        return;
    const QString strFolder = folderOf(strAnswer);
    // The folder is tested, not the file: the file may not exist yet, and writeMeshFile creates a
    // temporary file next to it.
    if (!QFileInfo(strFolder).isWritable()) {
        CHXSErrorHandler::errorMessage(this, HXS_NO_WRITE_PERMISSION, QString());
        return;
    }
    // Remembered before anything is written, so the next dialog starts here even if this save is
    // given up or fails.
    if (pSettings)
        pSettings->setRecentFilePath(strFolder);
    // The name can change here to suit the chosen filter. All later steps have to use strPath and
    // not strAnswer, or they would test one file and write another.
    const QString strPath = HXSWindowRules::fixMeshSaveName(strAnswer, strSelectedFilter);
    const QString strFileName = QFileInfo(strPath).fileName();
    if (HXSWindowRules::isFileNameTooLong(strPath)) {
        // OK asks for a new save through the signal, and this call ends without writing. Any other
        // answer just ends it.
        if (CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                        HXSWindowRules::tooLongFileNameText(strFileName), kOk | kDefault)
            == kOk)
            emit shoot3DVizSaveSignal();
        return;
    }
    // Asked about the corrected name, which the file dialog has not seen: adding an extension can
    // lead to a file that already exists.
    if (QFile::exists(strPath)) {
        const hxdialogs::EOverwriteAnswer eAnswer = hxdialogs::askOverwrite(this, strFileName);
        if (eAnswer == hxdialogs::EOverwriteAnswer::Keep) {
            emit shoot3DVizSaveSignal();
            return;
        }
        // Keep was handled above, so what arrives here besides Overwrite gives up the save without
        // asking for another.
        if (eAnswer != hxdialogs::EOverwriteAnswer::Overwrite)
            return;
    }
    // Set after the questions, so the user does not answer them under a wait cursor.
    CHXWaitCursor cursor;
    C3DSGManager* pManager = get3DSGManager();
    C3DObject* pObject = nullptr;
    if (!bSources) {
        if (!pManager || !get3DMesh())
            return;
        pObject = get3DMesh();
    } else {
        if (!pManager)
            return;
        const QList<C3DObject*> lstSources = pManager->get3DSource();
        // isEmpty has to be tested first, because first() must not be called on an empty list.
        // Only the first source is saved, however many there are.
        if (lstSources.isEmpty() || !lstSources.first()) {
            postLogEntry(QStringLiteral("There are no any sources to be saved."), 1);
            return;
        }
        pObject = lstSources.first();
    }
    // The format is taken from the extension of the corrected name, not from the filter.
    const HXSWindowRules::MeshFormat eFormat = HXSWindowRules::meshFormatOf(strPath, HXSWindowRules::meshSaveExtensions());
    if (eFormat == HXSWindowRules::MeshFormat::None) {
        postLogEntry(QStringLiteral("Unable to save mesh data in the selected format."), 1);
        return;
    }
    if (!writeMeshFile(static_cast<int>(eFormat), pObject, strPath, bSources)) {
        postLogEntry(QStringLiteral("Saving the mesh file failed: ") + strPath, 3);
        CHXSErrorHandler::errorMessage(this, HXS_WRITE_FAILED, QString());
    }
}

bool CHXSChildWindow::writeMeshFile(int eFormat, C3DObject* pObject, const QString& strPath, bool bSourceSave)
{
    Q_UNUSED(bSourceSave)
    auto* pMesh = qobject_cast<C3DMesh*>(pObject);
    C3DSGManager* pManager = get3DSGManager();
    // Written beside the target under a unique temporary name and put in its place in one step,
    // with the mode of a file it replaces (0644 for a new one); a read-only target is not
    // replaced, as an open for writing would refuse it.
    hxformats::CFileBeside oFile(strPath);
    if (!oFile.isReady())
        return false;
    // Kept in a variable because the exporters take a bare char pointer, which is valid only as
    // long as this byte array lives.
    const QByteArray oName = QFile::encodeName(oFile.path());
    bool bWritten = false;
    switch (static_cast<HXSWindowRules::MeshFormat>(eFormat)) {
    case HXSWindowRules::MeshFormat::Xmh:
        // In a sequence window the registration matrices go to the same temporary file after the
        // mesh. If either step fails, bWritten is false and the target is not replaced.
        bWritten = pMesh && pMesh->export2ASCII(oName.constData());
        if (bWritten && getIsSequenceWindow() && getSequenceDataset())
            bWritten = getSequenceDataset()->saveRegistrationMatrices(oName.constData());
        break;
    case HXSWindowRules::MeshFormat::Wrl:
        bWritten = pMesh && pMesh->export2VRML(oName.constData());
        break;
    case HXSWindowRules::MeshFormat::Dxf:
        bWritten = pMesh && pMesh->export2DXF(oName.constData());
        break;
    case HXSWindowRules::MeshFormat::Stl:
        bWritten = pMesh && pMesh->export2STL(oName.constData());
        break;
    case HXSWindowRules::MeshFormat::Iv:
        // This format writes out the scene graph as a whole; pObject plays no part in it.
        bWritten = pManager && pManager->exportToIVFile(oName.constData());
        break;
    case HXSWindowRules::MeshFormat::None:
        break;
    }
    // commit is reached only after a complete write, so a half-written file cannot take the place
    // of a good one.
    return bWritten && oFile.commit();
}

void CHXSChildWindow::onClickLoadButton()
{
    const QString strPath = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Choose a mesh file to open"),
                                                         getDatasetPath(), HXSWindowRules::meshLoadFilter());
    if (strPath.isEmpty())
        return;
    if (!QFileInfo(strPath).isReadable()) {
        CHXSErrorHandler::errorMessage(this, HXS_NO_READ_PERMISSION, QString());
        return;
    }
    // Loading has its own list of extensions. Wrl can be saved but has no reader below, so it
    // would end in the default case as a failed read.
    const HXSWindowRules::MeshFormat eFormat = HXSWindowRules::meshFormatOf(strPath, HXSWindowRules::meshLoadExtensions());
    if (eFormat == HXSWindowRules::MeshFormat::None) {
        postLogEntry(QStringLiteral("Unable to load the selected mesh file format."), 3);
        return;
    }
    CHXWaitCursor cursor;
    // The file is read into a local mesh. Up to the point where the organs are removed, an error
    // or a cancel leaves the window's data as it was.
    C3DMesh oMesh{QString()};
    const QByteArray oName = QFile::encodeName(strPath);
    bool bRead = false;
    try {
        switch (eFormat) {
        case HXSWindowRules::MeshFormat::Xmh:
            bRead = oMesh.loadFromASCII(oName.constData());
            break;
        case HXSWindowRules::MeshFormat::Dxf:
            bRead = oMesh.loadFromDXF(oName.constData());
            break;
        case HXSWindowRules::MeshFormat::Stl:
            bRead = oMesh.loadFromSTL(oName.constData());
            break;
        case HXSWindowRules::MeshFormat::Iv:
            bRead = oMesh.loadFromIV(oName.constData());
            break;
        default:
            break;
        }
    } catch (int nThrown) {
        // Loaders can throw an int. -1 means too many vertices or triangles and gets its own
        // message; other numbers are treated like an ordinary failed read.
        if (nThrown == -1) {
            postLogEntry(QStringLiteral("The saved file has too many vertices or trangles. Please decimate saved mesh "
                                        "and try again.."),
                         3);
            return;
        }
        bRead = false;
    }
    if (!bRead) {
        CHXSErrorHandler::errorMessage(this, HXS_MESH_LOAD_FAILED, QString());
        return;
    }
    // The answer comes back through the message box's static cancel flag. This works only if the
    // receivers run before emit returns, as they do with a direct connection.
    emit askToSaveAnalysisResult();
    if (CHXSMessageBox::isCancelClicked()) {
        // The flag is shared by the whole program. Left set, it would make the next such test look
        // cancelled.
        CHXSMessageBox::setCancelClicked(false);
        return;
    }
    if (C3DSGManager* pManager = get3DSGManager()) {
        // The fitted organs belong to the mesh that is about to be replaced, so they go and the
        // fit no longer counts as complete.
        pManager->removeAllOrgans();
        setOrganFitCompleteStatus(false);
    }
    if (getIsSequenceWindow() && getSequenceDataset()) {
        CHXSSequenceDataset* pSequence = getSequenceDataset();
        if (C3DVolume* pVolume = pSequence->get3DVolume()) {
            // The old volume does not belong to the loaded mesh. It is emptied first and then
            // stored as the original voxels, so that the old voxels cannot be restored from there.
            pVolume->clear();
            pSequence->setOriginalVoxels(*pVolume);
        }
        // The analysis results were computed on the old mesh and are cleared before the new one is
        // set.
        pSequence->clearSLA_BTOM_AnalysisResults();
        pSequence->update3DMesh(oMesh);
        // Has to follow update3DMesh, since it works on the mesh the sequence holds by then.
        pSequence->setBackMesh();
        // Only the system's own text mesh file carries registration matrices after the mesh.
        if (eFormat == HXSWindowRules::MeshFormat::Xmh)
            pSequence->loadRegistrationMatrices(oName.constData());
    } else if (getDataset() && getDataset()->getSequenceDataset()) {
        // A window on a single dataset changes the mesh of the sequence behind it. The volume is
        // left alone and no matrices are read.
        CHXSSequenceDataset* pSequence = getDataset()->getSequenceDataset();
        pSequence->clearSLA_BTOM_AnalysisResults();
        pSequence->update3DMesh(oMesh);
    }
    init3DMeasurementValues();
    show3DView();
    emit signal3DViewChanged(true);
    onSignalUpdatePreference();
    // The scene is rebuilt only if there are both a mesh and a volume object; the tool states are
    // set in any case.
    if (m_p3DScene && get3DMesh() && get3DVolume()) {
        m_p3DScene->updateScene();
        m_p3DScene->refresh();
        m_p3DScene->createSliceDisplayLists();
        m_p3DScene->refreshSliceViews();
    }
    set3DToolsStates();
}

bool CHXSChildWindow::onClickLoadVolumeButton()
{
    const QString strFilter = HXSWindowRules::volumeFilter();
    QString strSelectedFilter;
    const QString strPath = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Choose a source volume file"),
                                                         getDatasetPath(), strFilter, &strSelectedFilter);
    // false means that nothing was loaded, be it through a cancel or an error; true is returned
    // only at the very end.
    if (strPath.isEmpty())
        return false;
    if (!QFileInfo(strPath).isReadable()) {
        CHXSErrorHandler::errorMessage(this, HXS_NO_READ_PERMISSION, QString());
        return false;
    }
    if (!HXSWindowRules::isVolumeFileName(strPath)) {
        CHXSErrorHandler::errorMessage(this, HXS_OPEN_FAILED, QString());
        return false;
    }
    // A fitting file name is not enough: the filter chosen in the dialog must name the extension
    // too. It is put in lower case first, so the case of the filter text does not matter.
    if (!strSelectedFilter.toLower().contains(QStringLiteral("*.") + HXSWindowRules::volumeExtension())) {
        postLogEntry(QStringLiteral("Unable to load the selected file format."), 3);
        return false;
    }
    CHXWaitCursor cursor;
    // Read into a local volume, so a broken file or a cancel leaves the present data untouched. It
    // lives until the method returns, and lstObjects points to it until then.
    C3DVolume oVolume{QString()};
    if (!oVolume.loadData(QFile::encodeName(strPath).constData())) {
        CHXSErrorHandler::errorMessage(this, HXS_VOLUME_LOAD_FAILED, QString());
        return false;
    }
    emit askToSaveAnalysisResult();
    if (CHXSMessageBox::isCancelClicked()) {
        CHXSMessageBox::setCancelClicked(false);
        return false;
    }
    emit signal3DViewChanged(true);
    C3DSGManager* pManager = get3DSGManager();
    if (pManager) {
        pManager->removeAllOrgans();
        setOrganFitCompleteStatus(false);
    }
    S3DControls* pControls = controls3D();
    QList<C3DObject*> lstObjects;
    if (getIsSequenceWindow() && getSequenceDataset() && pControls && pManager) {
        pControls->m_strCurrentSource = QStringLiteral("Original");
        // The index operator creates the record if "Original" has none yet, so no test is needed
        // before writing to it.
        tag_s3DSourceControls& original = pControls->m_oSourceControls[pControls->m_strCurrentSource];
        const SDefaultColorbar oColorBar = CHXPreference::getDefaultColorBar();
        // The preferred colours go into both the record and the volume before the copy below, so
        // that the pasted source starts with matching settings.
        original.nColorTable = oColorBar.m_nVolumeTableType;
        oVolume.setColorTable(original.nColorTable, 0.0f, 1.0f);
        original.bReversed = oColorBar.m_bVolumeTableReverse;
        oVolume.getColorPalette()->setReversed(original.bReversed ? 1 : 0);
        original.bVoxelSizeEnabled = original.bSmoothingEnabled = false;
        pControls->m_bSourceAvailable = true;
        oVolume.setName(PLConstants::_3DVOLUME);
        lstObjects.append(&oVolume);
        // completeBaseName cuts only the last extension: a file "heart.v2.ext" becomes
        // "heart.v2-Import:SourceVoxels". The folder is not part of the name, so files of the same
        // name from different folders share one entry.
        const QString strImport = QFileInfo(strPath).completeBaseName() + QStringLiteral("-Import:SourceVoxels");
        // An import under a name already in use replaces the earlier one: its node is emptied and
        // then removed, so that the paste does not meet an old node of that name.
        if (pControls->m_oSourceControls.contains(strImport)) {
            C3DSGNode* pPasted = pManager->getNode(PLConstants::_3DCB_OBJECTS);
            C3DSGNode* pOld = pManager->getNode(strImport);
            if (pPasted && pOld) {
                // The loop runs over its own copy of the list, since removeChild changes the
                // children of pOld meanwhile.
                const QList<C3DSGNode*> lstChildren = pOld->getChildren();
                for (C3DSGNode* pChild : lstChildren)
                    pManager->removeChild(pOld, pChild);
                pManager->removeChild(pPasted, pOld);
            }
        }
        // The clipboard carries the volume into the scene graph. Copying takes the objects, the
        // source name and the record together, and pasting adds them under the node for pasted
        // objects.
        C3DSGManager::copyObjectsToClipboard(lstObjects, strImport, &original);
        pManager->pasteObjectsFromClipboard();
        // The record is stored under the name the clipboard reports, and the same name becomes the
        // current source, so that a later lookup finds this record.
        if (tag_s3DSourceControls* pStored = C3DSGManager::getClipboardSourceControls())
            pControls->m_oSourceControls[C3DSGManager::getClipboardContentType()] = *pStored;
        pControls->m_strCurrentSource = C3DSGManager::getClipboardContentType();
        emit update3DVolumeTools(pControls);
        // Empties the clipboard, or a later paste would bring in this import again. It must come
        // after the last reading of the content type and record.
        C3DSGManager::copyObjectsToClipboard(QList<C3DObject*>(), QString(), nullptr);
    } else if (getDataset() && getDataset()->getSequenceDataset()) {
        CHXSSequenceDataset* pSequence = getDataset()->getSequenceDataset();
        // Here the volume replaces that of the sequence directly, without clipboard or source
        // record. lstObjects stays empty, so the scene block below is skipped.
        pSequence->clearSLA_BTOM_AnalysisResults();
        pSequence->update3DVolume(oVolume);
        currentSourceControls();
    }
    show3DView();
    if (m_p3DScene && !lstObjects.isEmpty() && pManager) {
        C3DVolume* pOwn = get3DVolume();
        C3DMesh* pMesh = get3DMesh();
        // The camera is moved only if the window has neither a valid volume nor a valid mesh of
        // its own. Otherwise the user's present view is kept.
        if (!(pOwn && pOwn->isValid()) && !(pMesh && pMesh->isValid())) {
            // Frame the camera on the pasted objects.
            Coord3d oMin, oMax;
            QList<C3DObject*> lstPasted;
            if (C3DSGNode* pPasted = pManager->getNode(PLConstants::_3DCB_OBJECTS))
                for (C3DSGNode* pChild : pPasted->getChildren())
                    if (auto* pObject = qobject_cast<C3DObject*>(pChild))
                        lstPasted.append(pObject);
            C3DView::unionOfBoxes(lstPasted, oMin, oMax);
            // The vector from the largest corner to the centre of the box; its length is half the
            // diagonal. For a box from (0, 0, 0) to (2, 4, 4) it is (-1, -2, -2) with length 3,
            // which puts the translation at -9 along z. Larger objects are thus seen from farther
            // away.
            const Vec3f v = Vec3f((oMin.x + oMax.x) * 0.5 - oMax.x, (oMin.y + oMax.y) * 0.5 - oMax.y,
                                  (oMin.z + oMax.z) * 0.5 - oMax.z);
            m_p3DScene->setTranslationVector(Vec3f(0.0, 0.0, -3.0 * v.length()));
        }
        m_p3DScene->refresh();
        m_p3DScene->createSliceDisplayLists();
        m_p3DScene->refreshSliceViews();
        m_p3DScene->setSliceDirty(lstObjects, C3DScene::ALL_SLICE_VIEWS, true);
    }
    init3DMeasurementValues();
    emit expand3DControlsPalette();
    set3DToolsStates();
    return true;
}

bool CHXSChildWindow::onClickSaveVolumeAsButton()
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    const QString strFilter = HXSWindowRules::volumeFilter();
    QString strSelectedFilter;
    // The dialog's own overwrite question is switched off because askOverwrite puts it further
    // down, for the corrected name.
    const QString strAnswer =
        QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save Volume"),
                                     CHXSFileDialog::existingStartFolder(pSettings ? pSettings->getRecentFilePath() : QString()),
                                     strFilter, &strSelectedFilter, QFileDialog::DontConfirmOverwrite);
    // A cancel counts as true. So do a name of another format and a missing volume below: true
    // means that no error needs attention, not that a file was written.
    if (strAnswer.isEmpty())
        return true;
    const QString strFolder = folderOf(strAnswer);
    if (!QFileInfo(strFolder).isWritable()) {
        CHXSErrorHandler::errorMessage(this, HXS_NO_WRITE_PERMISSION, QString());
        return false;
    }
    if (pSettings)
        pSettings->setRecentFilePath(strFolder);
    const QString strPath = HXSWindowRules::fixVolumeSaveName(strAnswer, strSelectedFilter);
    const QString strFileName = QFileInfo(strPath).fileName();
    if (HXSWindowRules::isFileNameTooLong(strPath)) {
        if (CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                        HXSWindowRules::tooLongFileNameText(strFileName), kOk | kDefault)
            == kOk)
            return onClickSaveVolumeAsButton();
        return false;
    }
    if (QFile::exists(strPath)) {
        const hxdialogs::EOverwriteAnswer eAnswer = hxdialogs::askOverwrite(this, strFileName);
        // Keep leads back to the dialog for another name, while a cancel ends the save with false.
        if (eAnswer == hxdialogs::EOverwriteAnswer::Keep)
            return onClickSaveVolumeAsButton();
        if (eAnswer != hxdialogs::EOverwriteAnswer::Overwrite)
            return false;
    }
    CHXWaitCursor cursor;
    if (!HXSWindowRules::isVolumeFileName(strPath)) {
        postLogEntry(QStringLiteral("Unable to save volume data in the selected format."), 1);
        return true;
    }
    C3DVolume* pVolume = get3DVolume();
    if (!pVolume)
        return true;
    hxformats::CFileBeside oFile(strPath);
    // The order counts: each step runs only if the one before succeeded, so the target is replaced
    // only by a completely saved volume.
    const bool bSaved =
        oFile.isReady() && pVolume->saveData(QFile::encodeName(oFile.path()).constData()) && oFile.commit();
    if (!bSaved) {
        // The temporary file is dropped before the message is shown, so it does not lie beside the
        // target while the user reads it.
        oFile.discard();
        postLogEntry(QStringLiteral("Saving the volume file failed: ") + strPath, 3);
        CHXSErrorHandler::errorMessage(this, HXS_WRITE_FAILED, QString());
        return false;
    }
    return true;
}
