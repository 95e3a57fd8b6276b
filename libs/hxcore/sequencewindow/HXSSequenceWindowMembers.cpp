// Sequence window: the image windows of its members (opened, shown, hidden, the "Hide" button's
// state), the first show, activation, key presses, the sequence edit request and the list of
// recently used files.
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace {

bool isOpenWindow(CHXSDataset* pDataset)
{
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
    return pWindow && !pWindow->isHidden();
}

} // namespace

// ---- Member windows ----------------------------------------------------------------------------------

ESTATUS CHXSSequenceWindow::displayChildWindow(const QString& strClickNumber, bool bShow3DView)
{
    CHXWaitCursor wait;
    CHXSDataset* pDataset = m_pSequence ? m_pSequence->getDataset(strClickNumber) : nullptr;
    if (!pDataset)
        return HXS_ID_NOT_FOUND;
    const bool bCreated = !CHXSImageWindow::getImageWindow(pDataset);
    if (bCreated)
        emit signalCreateChildWindow(pDataset);
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
    if (!pWindow) {
        postLogEntry(QStringLiteral("Unable to get the window for the image number") + strClickNumber, 1);
    } else {
        const bool bOverlay = pDataset->getActiveImage() == HXS_IMAGE_OVERLAY;
        if (bShow3DView) {
            pWindow->show3DView();
        } else {
            pWindow->checkForegroundBackgroundSelection();
            if (m_pUsePrevColorChkBox && m_pUsePrevColorChkBox->isChecked()) {
                pDataset->setColorTable(tag_ecolortable(m_pSequence->getImageAdjust()->nColorTable));
                updateCurrentSettingsTo(pDataset);
            } else if (m_pSequence->getUseCurrentColor() && bOverlay) {
                updateCurrentSettingsTo(pDataset);
            } else if (bCreated) {
                pWindow->changeView(int(pDataset->getActiveImage()), true);
                pDataset->updateWithPrevSavedColors();
            }
        }
        if (m_pSequence->getUseCurrentColor() && (bOverlay || m_pSequence->isXrayOnlySequence())) {
            pWindow->setParentSeqDataset(m_pSequence);
            pWindow->setParentSeqView(m_pSequenceView);
        }
        emit signalShowImgWindow(pWindow, true);
    }
    set3DViewHideButtonStatus();
    setHideButtonStatus();
    return pWindow ? HXS_NO_PROBLEM : HXS_ID_NOT_FOUND;
}

ESTATUS CHXSSequenceWindow::displayChildWindow(int nIndex, bool bShow3DView)
{
    if (!m_pSequence || !m_pSequenceView || nIndex < 0 || nIndex >= m_pSequence->getDatasetCount())
        return HXS_ID_NOT_FOUND;
    tagSThumbnailImage* pRecord = m_pSequenceView->getThumbnailImage(nIndex);
    if (!pRecord || !pRecord->pDataset)
        return HXS_ID_NOT_FOUND;
    return displayChildWindow(pRecord->pDataset->getClickNumber(), bShow3DView);
}

void CHXSSequenceWindow::displayChildWindow(CHXSImageWindow* pWindow)
{
    if (pWindow)
        emit signalShowImgWindow(pWindow, true);
}

void CHXSSequenceWindow::hideChildWindow(const QString& strClickNumber)
{
    CHXSDataset* pDataset = m_pSequence && !strClickNumber.isEmpty() ? m_pSequence->getDataset(strClickNumber) : nullptr;
    if (!pDataset)
        return;
    emit hideImgWnd(pDataset);
    setHideButtonStatus();
    set3DViewHideButtonStatus();
}

void CHXSSequenceWindow::hideChildWindow(int nIndex)
{
    if (!m_pSequence || !m_pSequenceView || nIndex < 0 || nIndex >= m_pSequence->getDatasetCount())
        return;
    tagSThumbnailImage* pRecord = m_pSequenceView->getThumbnailImage(nIndex);
    if (pRecord && pRecord->pDataset)
        hideChildWindow(pRecord->pDataset->getClickNumber());
}

void CHXSSequenceWindow::doShowWindows(QStringList lstClickNumbers, bool bShow3DView)
{
    std::sort(lstClickNumbers.begin(), lstClickNumbers.end());
    for (const QString& strClick : qAsConst(lstClickNumbers))
        displayChildWindow(strClick, bShow3DView);
}

void CHXSSequenceWindow::onClickDisplayButton()
{
    if (!m_pSequence)
        return;
    CHXWaitCursor wait;
    m_bDisplayAll = true;
    doShowWindows(m_pSequence->getSeqClicksList(), false);
    m_bDisplayAll = false;
}

void CHXSSequenceWindow::onClickHideButton()
{
    if (!m_pSequence)
        return;
    CHXWaitCursor wait;
    for (int i = 0; i < m_pSequence->getDatasetCount(); ++i) {
        CHXSDataset* pDataset = m_pSequence->getDataset(i);
        if (pDataset && isOpenWindow(pDataset))
            hideChildWindow(pDataset->getClickNumber());
    }
}

void CHXSSequenceWindow::setHideButtonStatus()
{
    bool bAnyOpen = false;
    if (m_pSequence)
        for (CHXSDataset* pDataset : m_pSequence->getDatasets())
            if (pDataset && isOpenWindow(pDataset))
                bAnyOpen = true;
    if (m_pHideButton)
        m_pHideButton->setEnabled(bAnyOpen);
    // With no image window left anywhere, the graph windows go too.
    if (!bAnyOpen && getImageWindowCount(true) < 1)
        emit signalHideAllGraphWindows();
}

bool CHXSSequenceWindow::isImageWindowVisible(const QString& strClickNumber) const
{
    CHXSDataset* pDataset = m_pSequence ? m_pSequence->getDataset(strClickNumber) : nullptr;
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
    return pWindow && (!pWindow->isHidden() || pWindow->isMinimized());
}

bool CHXSSequenceWindow::isImageWindowVisible(int nIndex) const
{
    if (!m_pSequence || nIndex < 0 || nIndex >= m_pSequence->getDatasetCount())
        return false;
    CHXSDataset* pDataset = m_pSequence->getDataset(nIndex);
    return pDataset && isImageWindowVisible(pDataset->getClickNumber());
}

bool CHXSSequenceWindow::isTabPresent(const QString& strName) const
{
    if (!m_pTabWidget)
        return false;
    for (int i = 0; i < m_pTabWidget->count(); ++i)
        if (m_pTabWidget->tabText(i).compare(strName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---- Editing ------------------------------------------------------------------------------------------

void CHXSSequenceWindow::onClickEditButton()
{
    if (!m_pSequence)
        return;
    if (!m_pSequence->isSequenceInfoLoaded() && !m_pSequence->isLoadedAsAGroup()) {
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                    QStringLiteral("Editing a partially loaded or acquired sequence is not allowed.\n "
                                                   "Try again once the sequence is fully loaded or acquired & saved."),
                                    QStringLiteral("&OK"));
        return;
    }
    if (m_pSequence->isMultiViewSequence()) {
        const int nAnswer = CHXSMessageBox::question(
            this, CHXUtilityFns::getAppName(),
            QStringLiteral("Editing of this multi-view sequence will compromise the integrity of the data \nfor use in "
                           "surface reconstruction.\n\n Do you still want to continue?"),
            QMessageBox::Yes, QMessageBox::No | QMessageBox::Default);
        if (nAnswer != QMessageBox::Yes)
            return;
    }
    emit signalCreateSeqEditDlg(this, m_pSequence);
}

// ---- First show and activation -------------------------------------------------------------------------

void CHXSSequenceWindow::showEvent(QShowEvent* pEvent)
{
    if (m_bLoading) {
        if (m_pSequence)
            setWindowTitle(getWindowCaption());
        onInitialUpdate();
        if (m_pSequence && !CHXPreference::isSequenceLoading(m_pSequence))
            emit signalSeqWndDatasetChanged(m_pSequence);
        m_bLoading = false;
        // The workspace makes a new window the active one before it shows it, and an activation
        // while loading leaves the tool states and palettes alone; the window manager's activation
        // that follows finds the window active already. Without this the first window of the
        // program would keep whatever pages the palette showed.
        if (CHXSChildWindow::getActiveChildWnd() == this)
            onActivate();
    }
    CHXSChildWindow::showEvent(pEvent);
}

void CHXSSequenceWindow::onInitialUpdate()
{
    initSignals();
    set3DToolsStates();
    setLayoutToolsStates();
    if (m_oPreferredSize.width() > 0 && m_oPreferredSize.height() > 0)
        resize(m_oPreferredSize);
    fitToolStrip();
}

void CHXSSequenceWindow::fitToolStrip()
{
    // The tool bar squeezes its tab widget below the width the pages' controls need, and the
    // strip's layout then cuts its widest controls first (the Units box's "Radiance (Photons)").
    // At the first show and when the sequence's own controls come in (a trans-illumination
    // sequence's location box and Overview button) the window widens to the strip, within the
    // screen's width; other changes leave a window the user made narrower as it is.
    if (!isVisible() || !m_pTabWidget)
        return;
    widenForToolStrip(m_pTabWidget->minimumSizeHint().width() - m_pTabWidget->width());
}

void CHXSSequenceWindow::setLayoutToolsStates()
{
    if (!m_pSequence)
        return;
    SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
    pAdjust->bSmoothingEnabled = true;
    pAdjust->bSmoothingShown = true;
    SLayoutControl* pLayout = m_pSequence->getToolInfo()->getLayout();
    pLayout->bImageMinMaxEnabled = false;
    pLayout->bZoomRectEnabled = false;
    pLayout->bZoomOutEnabled = false;
    pLayout->bZoomInEnabled = false;
    pLayout->bPanEnabled = false;
    const bool bScale = !pAdjust->bIndividualScale && !m_pSequence->isPhotoOnlySequence();
    pLayout->bColorBarEnabled = bScale;
    pLayout->bScaleMinMaxEnabled = bScale;
    emit updateLayoutTools(pLayout);
}

void CHXSSequenceWindow::onActivate()
{
    CHXSChildWindow::onActivate();
    if (CHXUtilityFns::isPlugin())
        return;
    if (!m_bLoading && CHXUtilityFns::isAppLoaded() && m_pSequence && m_p3DScene && m_p3DScene->isVisible())
        m_p3DScene->makeCurrent();
    // The tool palettes follow the window also when it has no thumbnail view (a 3D-scene
    // sequence shows only its "3D View"): they would otherwise show the window active before.
    if (!m_bLoading && CHXUtilityFns::isAppLoaded() && m_pSequence) {
        if (!CHXPreference::isSequenceLoading(m_pSequence)) {
            if (m_pSequenceView) {
                // Only the active sequence's surfaces keep their vertex buffers.
                for (CHXSSequenceDataset* pOther : m_oSeqDatasetWindowMap.keys())
                    if (pOther != m_pSequence)
                        disableAllSurfaceVBOs(pOther, true);
                for (CHXSDataset* pDataset : CHXSImageWindow::getDatasetWndMap()->keys())
                    disableAllSurfaceVBOs(pDataset, true);
                disableAllSurfaceVBOs(m_pSequence, false);
            }
            // The palettes take this sequence also when the window has no thumbnails (a CT or
            // 3D-scene sequence without acquisitions shows only its "3D View"): otherwise they
            // stay on the window active before, and their edits land there.
            emit signalSeqWndDatasetChanged(m_pSequence);
        }
        set3DToolsStates();
        setLayoutToolsStates();
        updateCorrectionsFiltersToolsStates();
        emit updateROITools(m_pSequence->getToolInfo()->getRoiToolsControl());
        showToolPalettes();
        emit signalUpdateDatabase();
        if (m_p3DScene && getCurrentTabName() == QLatin1String("3D View"))
            m_pSequence->get3DSGManager()->update3DROIPropertiesDlg();
    }
    if (QAction* pSave = CHXUtilityFns::getAction(QStringLiteral("Save"))) {
        bool bModified = m_pSequence && m_pSequence->isModified();
        if (m_pSequence)
            for (CHXSDataset* pDataset : m_pSequence->getDatasets())
                if (pDataset && pDataset->isModified())
                    bModified = true;
        pSave->setEnabled(bModified);
    }
    if (m_pUnitsCombo)
        emit signalUpdateMeasurmentsCombobox(m_pUnitsCombo->currentText());
}

// ---- Units of image-math results and recent files ---------------------------------------------------------

void CHXSSequenceWindow::updateSequenceUnit()
{
    if (!m_pSequence)
        return;
    for (CHXSDataset* pDataset : m_pSequence->getDatasets()) {
        if (!pDataset || !pDataset->isImageMathResultDataset())
            continue;
        int nUnit = 0;
        if (pDataset->getUnitFromGraphCtrlSec(&nUnit) == QLatin1String("Radiant Efficiency"))
            changeSeqWindowUnit(HXS_UNIT_RADIANT_EFFICIENCY);
        return;
    }
}

void CHXSSequenceWindow::updateMRUList()
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    if (!pSettings || !pSettings->getCustomizeInfo()->m_bSaveFileList || !m_pSequence)
        return;
    const QString strPath = m_pSequence->getSequenceInfoPath();
    if (!strPath.isEmpty())
        pSettings->addMRUString(strPath + QStringLiteral("SequenceInfo.txt"));
}
