// Closing a sequence window: the question before unsaved work is lost, then the member windows,
// the members and the sequence go, and an acquisition folder that nobody saved is removed.

#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

bool CHXSSequenceWindow::askToSaveBeforeClose()
{
    bool bNeedsSaving = m_pSequence->isModified() || m_pSequence->isDatasetAcquired();
    for (CHXSDataset* pDataset : m_pSequence->getDatasets())
        if (pDataset && pDataset->isModified())
            bNeedsSaving = true;
    if (!bNeedsSaving)
        return true;
    const bool bCloseAll = CHXUtilityFns::getCloseAllClicked();
    if (bCloseAll && CHXUtilityFns::getNoToAllClicked())
        return true;
    const QString strQuestion =
        QStringLiteral("Save sequence dataset \"") + m_pSequence->getSequenceName() + QStringLiteral("\" ?");
    const bool bWasClosing = isClosing();
    if (bWasClosing) {
        setIsClosing(false);
        setWindowState(windowState() | Qt::WindowActive);
    }
    int nAnswer = 0;
    if (bCloseAll)
        nAnswer = CHXSMessageBox::question(nullptr, CHXUtilityFns::getAppName(), strQuestion,
                                           QMessageBox::Yes | QMessageBox::Default, QMessageBox::No,
                                           QMessageBox::NoToAll);
    else
        nAnswer = CHXSMessageBox::question(nullptr, CHXUtilityFns::getAppName(), strQuestion,
                                           QMessageBox::Yes | QMessageBox::Default, QMessageBox::No,
                                           QMessageBox::Cancel | QMessageBox::Escape);
    setIsClosing(bWasClosing);
    if (nAnswer == QMessageBox::NoToAll) {
        setIsClosing(true);
        CHXUtilityFns::setNoToAllClicked(true);
        return true;
    }
    if (nAnswer == QMessageBox::No)
        return true;
    if (nAnswer == QMessageBox::Yes) {
        const ESTATUS eStatus = saveDataset();
        if (eStatus == HXS_NO_PROBLEM)
            return true;
        CHXSErrorHandler::errorMessage(this, eStatus, QStringLiteral("\n Dataset saving failed!"));
    }
    setIsClosing(false);
    return false;
}

bool CHXSSequenceWindow::isUsedByStep()
{
    // A playing key-frame animation holds the window open (a window without scene plays none).
    return m_bUIControlsDisabled || CHXPreference::isSequenceLoading(m_pSequence)
        || (m_p3DScene && m_p3DScene->isKFAnimating());
}

void CHXSSequenceWindow::closeEvent(QCloseEvent* pEvent)
{
    if (CHXSChildWindow::getActiveChildWnd() != this)
        activateWindow();
    // The gate where the sequence, its members and their windows are freed: the program is in the
    // middle of work that serves events while it uses data (an analysis palette whose run reads
    // the members, a message box of an operation), or the window's own work runs: the window stays
    // open, whoever asked for the close, until that work let go.
    if (!isFreeGateOpen()) {
        pEvent->ignore();
        return;
    }
    if (!m_pSequence) {
        pEvent->accept();
        CHXSChildWindow::closeEvent(pEvent);
        return;
    }
    if (!m_bDisplayAll && CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY)) {
        if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_GENERAL)) {
            // An analysis is stopped and the close tried again once it has let go.
            CHXProcess::abortProcess();
            QTimer::singleShot(0, this, &QWidget::close);
            pEvent->ignore();
            return;
        }
        if (!(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH) && !m_pSequence->isDatasetAcquisitionInProgress())) {
            pEvent->ignore();
            return;
        }
    }
    if (isMinimized()) {
        setUpdatesEnabled(false);
        showNormal();
        move(0, 70);
        setUpdatesEnabled(true);
    }
    setIsClosing(true);
    // A just-acquired sequence lives in its acquisition folder until it is saved elsewhere.
    const QString strFolderToDelete = m_pSequence->isDatasetAcquired() ? m_pSequence->getSequenceInfoPath() : QString();
    if (!askToSaveBeforeClose()) {
        pEvent->ignore();
        return;
    }
    // A good save as already moved the sequence and removed its acquisition folder.
    const bool bStillAcquired = m_pSequence->isDatasetAcquired();
    // Once No to All is in force, answered at this sequence's question or at an earlier one, the
    // analysis results are not offered for saving either, whether or not this sequence had unsaved
    // work: the analysis palettes would otherwise write their results against the user's answer.
    if (!CHXUtilityFns::getNoToAllClicked())
        m_pSequence->signalSaveExistingAnalysisReult();

    const QList<CHXSDataset*> lstMembers = m_pSequence->getDatasets();
    for (CHXSDataset* pDataset : lstMembers)
        if (pDataset)
            pDataset->setSequenceClosing(true);
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    setUpdatesEnabled(false);
    // The members' OpenGL resources are freed in the shown 3D view's context.
    if (m_p3DScene && m_p3DScene->isVisible())
        m_p3DScene->makeCurrent();
    for (CHXSDataset* pDataset : lstMembers) {
        if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset)) {
            pWindow->setIsClosing(true);
            pWindow->hide();
            pWindow->setAttribute(Qt::WA_DeleteOnClose, true);
            pWindow->close();
            delete pWindow;
        }
    }
    // The thumbnails refer to the members: they go before the members do, so that no paint
    // while the window closes reaches a freed dataset.
    if (m_pSequenceView)
        m_pSequenceView->removeAllImages();
    // The members' measurement records go with them: no row of a closed sequence is shown,
    // exported or taken as a background afterwards.
    CRoiMeasurementManager* pRecords = CRoiMeasurementManager::getRoiMeasurementManager();
    for (CHXSDataset* pDataset : lstMembers) {
        if (!pDataset)
            continue;
        if (pRecords)
            pRecords->onDatasetClose(pDataset->getClickNumber());
        m_pSequence->removeDataset(pDataset);
        delete pDataset;
    }
    if (!m_pSequence->isDownloaded()
        && m_pSequence->getSequenceInfoPath().compare(strFolderToDelete, Qt::CaseInsensitive) != 0)
        updateMRUList();
    CHXSSequenceDataset* pSequence = m_pSequence;
    emit signalSeqWndDatasetRemoved(pSequence);
    emit removeWindow(this);
    emit signalOnCloseSeqWndDataset(pSequence);
    CHXSSequenceDataset::removeDataset(pSequence);
    m_pSequence = nullptr;
    // The scene draws the sequence's scene graph: it goes first.
    release3DView();
    delete pSequence;
    if (bStillAcquired && !strFolderToDelete.isEmpty() && QFileInfo::exists(strFolderToDelete))
        deleteFolderTree(QDir(strFolderToDelete));
    CHXUtilityFns::restoreCursor();
    pEvent->accept();
    CHXSChildWindow::closeEvent(pEvent);
    emit updateActiveChildWnd();
}
