// Key-frame files of the animation dialog: the list saved as an ".xkf" document and read back.

#include "dialog/CHX3DAnimationDlg.h"

#include "rules/HXAnimationRules.h"

#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Shared by the save and load dialogs, so both offer the same file type.
QStringList keyFrameFilters()
{
    return {QStringLiteral("%1 Key Frame File (*.xkf)").arg(PLConstants::DEFAULT_TAG_NAME)};
}

} // namespace

void CHX3DAnimationDlg::onClickSaveAnimationButton()
{
    if (m_bAnimating)
        return;
    // One key frame gives nothing to move between, so at least two are required. Both checks come
    // before the file dialog, sparing the user a pointless choice of name.
    const int n = getKeyFrameCount();
    if (n == 0) {
        information(tr("Cannot Save Empty Key Frame List."));
        return;
    }
    if (n == 1) {
        information(tr("A Valid Key frame list should have two or more Key frames."));
        return;
    }
    QString strPath;
    if (CHXSFileDialog::getSaveFileName(nullptr, tr("Save Key Frames"), strPath, keyFrameFilters(),
                                        {QStringLiteral("xkf")})
        != 0)
        return;
    // The sources written are those of the bound window; without one, those the key frames hold.
    QStringList lstSources;
    const QList<SSpKeyFrameAttributes> lstKeys = orderedKeyFrames();
    CHXSSequenceWindow* pWindow = m_pSequenceWindow.data();
    if (pWindow && pWindow->getToolInfo()) {
        lstSources = pWindow->getToolInfo()->get3DControls()->m_oSourceControls.keys();
    } else {
        for (const SSpKeyFrameAttributes& oKey : lstKeys)
            for (const QString& strName : oKey.m_s3DControls.m_oSourceControls.keys())
                if (!lstSources.contains(strName))
                    lstSources << strName;
    }
    const QByteArray text = HXAnimationRules::writeKeyFrameFile(lstKeys, lstSources);
    // QSaveFile writes to a temporary file and replaces the target only in commit. The conditions
    // run from left to right, so a failed open or a short write never reaches commit and an
    // existing file keeps its old content.
    QSaveFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly) || oFile.write(text) != text.size() || !oFile.commit()) {
        postLogEntry(tr("Cannot write the key frame file ") + strPath + QStringLiteral(": ") + oFile.errorString(), 3);
        information(tr("Error. Failed to save the file."));
        return;
    }
    information(tr("Key frame animation saved."));
}

void CHX3DAnimationDlg::onClickLoadAnimationButton()
{
    // Loading binds the active window first, because the key frames are stored under its sequence.
    // It is refused while an animation runs.
    if (!bindActiveWindow())
        return;
    CHXSSequenceWindow* pWindow = m_pSequenceWindow.data();
    QString strPath;
    if (CHXSFileDialog::getOpenFileName(nullptr, tr("Load Key Frames"), strPath, keyFrameFilters(), true) != 0)
        return;
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly)) {
        information(tr("Error. Couldn't load file."));
        return;
    }
    const QByteArray text = oFile.readAll();
    oFile.close();

    // The whole file is read before anything in the dialog changes.
    SSpKeyFrameAttributes oStart;
    // The reader starts from the view's current 3D controls, or from default ones when the window
    // has no tool info.
    if (pWindow->getToolInfo())
        oStart.m_s3DControls = *pWindow->getToolInfo()->get3DControls();
    QList<SSpKeyFrameAttributes> lstRead;
    QString strWhy;
    if (!HXAnimationRules::readKeyFrameFile(text, oStart, &lstRead, &strWhy)) {
        // The reader's reason goes to the log only; the user gets the same short message as for a
        // file that can't be opened.
        postLogEntry(tr("Cannot load the key frame file ") + strPath + QStringLiteral(": ") + strWhy, 3);
        information(tr("Error. Couldn't load file."));
        return;
    }
    // Deleting the old key frames also puts the view back to its former saved state. It must
    // happen before save3DViewStates, which would otherwise record the view as the last shown key
    // frame left it.
    if (getKeyFrameCount() > 0)
        onSelectDeleteKeyframesPopup(m_pDeleteAllAction);
    save3DViewStates();
    for (const SSpKeyFrameAttributes& oKey : lstRead) {
        // The list is empty at the start, so counting rows gives names without gaps: three key
        // frames read become numbers 1, 2 and 3.
        const QString strName = HXAnimationRules::keyFrameName(getKeyFrameCount() + 1);
        // The rows keep the file's order and the frames keep the time stamps read;
        // adjustTimeStamps is not called here, as it would overwrite them.
        m_oKeyFrameMap.insert(strName, oKey);
        m_pKeyFrameListBox->addItem(strName);
    }
    storeBoundState();
}
