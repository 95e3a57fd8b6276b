/*
 * Drives the checkable Colorize tool: it decides for which sequences the tool is offered and adds
 * or removes their colour page. createObject finds or builds the colour window of the active
 * sequence and makes it current; show then follows the check mark. The slots for dataset and
 * sequence changes keep the action in step, while the copy, print and refresh slots work on the
 * current window. Two parallel lists pair colour windows with sequence IDs, and the window
 * pointers are QPointers because a sequence window can take its colour window with it.
 */
#include "plugin/CHXRealColorPlugin.h"

#include "CHXSColorRenderingWindow.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSQImageView.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>

namespace {

// Also the key by which createObject looks up the action to clear its check mark.
const QString kItem = QStringLiteral("Colorize");
// Tabs are looked up and removed by this name, while show() adds the page under the colour
// window's own caption, so the two texts have to agree.
const QString kPage = QStringLiteral("Colorize View");
/// The long-process kind of an acquisition.
constexpr int kAcquisitionProcess = 4096;

bool isPage(const QString& strName)
{
    return strName.compare(kPage, Qt::CaseInsensitive) == 0;
}

} // namespace

CHXRealColorPlugin::CHXRealColorPlugin()
    : CHXMenuToolPlugin(0, kItem, QString(), QString(), Checkable)
{
    // The tool is always there to be asked; the program never hides it.
    m_bVisible = true;
}

// The colour rendering windows belong to their sequence windows.
CHXRealColorPlugin::~CHXRealColorPlugin() = default;

CHXSColorRenderingWindow* CHXRealColorPlugin::currentWindow() const
{
    return m_pCurrentWindow.data();
}

void CHXRealColorPlugin::init()
{
    // Only the current pointer is dropped. The lists stay, so createObject can still find the
    // window of a sequence by its ID.
    m_pCurrentWindow = nullptr;
}

void CHXRealColorPlugin::signalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

bool CHXRealColorPlugin::isEligible(CHXSSequenceDataset* pSequence)
{
    // A null sequence is not eligible, so callers may pass on what a dataset returned, and
    // reportValidity can rely on a sequence whenever bEligible is true.
    return pSequence && pSequence->isMultiWavelengthSequence() && !pSequence->isVyreSequence();
}

CHXSSequenceWindow* CHXRealColorPlugin::activeSequenceWindow()
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (!pActive)
        return nullptr;
    // The test guards the static_cast. A window of another kind is followed through its dataset to
    // the sequence, and a missing link on that way gives null.
    if (pActive->getIsSequenceWindow())
        return static_cast<CHXSSequenceWindow*>(pActive);
    CHXSDataset* pDataset = pActive->getDataset();
    CHXSSequenceDataset* pSequence = pDataset ? pDataset->getSequenceDataset() : nullptr;
    return pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
}

bool CHXRealColorPlugin::createObject()
{
    if (CHXProcess::getDisableUserInteraction())
        return false;
    // Without a sensor table there is no response to colour with, so the user is told and no
    // window is looked up or built.
    if (CHXDatabase::getColorSensorList().isEmpty()) {
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                    QStringLiteral("The color sensor property database is not available in the "
                                                   "application folder"),
                                    QString(), QString(), QString(), 0, -1);
        return false;
    }
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (pActive) {
        if (pActive->isMinimized())
            pActive->showNormal();
        pActive->move(0, 70);
        CHXSSequenceWindow* pWindow = activeSequenceWindow();
        CHXSSequenceDataset* pSequence = pWindow ? pWindow->getSequenceDataset() : nullptr;
        if (pSequence) {
            if (CHXPreference::isSequenceLoading(pSequence)) {
                CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                            QStringLiteral("This sequence dataset is being loaded and therefore not "
                                                           "ready for 'Colorize'. Please try again when the dataset is "
                                                           "fully loaded."),
                                            QString(), QString(), QString(), 0, -1);
                // The click has already set the check mark; it is taken back so that it does not
                // announce a page that was never added.
                if (QAction* pAction = CHXUtilityFns::getAction(kItem))
                    pAction->setChecked(false);
            } else if (pluginAction()->isChecked()) {
                // Reached only with the action checked. When it is unchecked, the current window
                // stays as it is and show() takes the page away.
                const QString strID = pSequence->getSequenceID();
                const int nIndex = m_lstSequenceIDs.indexOf(strID);
                CHXSColorRenderingWindow* pColor = nIndex >= 0 ? m_lstWindows.at(nIndex).data() : nullptr;
                // A listed window may have been destroyed together with its sequence window, which
                // leaves a null QPointer. The stale pair has to leave both lists before the new
                // one is appended, else indexOf would go on finding the dead entry.
                if (!pColor) {
                    if (nIndex >= 0) {
                        m_lstWindows.removeAt(nIndex);
                        m_lstSequenceIDs.removeAt(nIndex);
                    }
                    pColor = new CHXSColorRenderingWindow(pWindow);
                    m_lstWindows << pColor;
                    m_lstSequenceIDs << strID;
                    connect(pColor, SIGNAL(signalPrintImage(QPixmap)), this, SLOT(print(QPixmap)));
                    connect(pSequence, SIGNAL(updateOnChangeSequence()), pColor, SLOT(updateQuickRenderSettings()));
                    connect(pWindow, SIGNAL(signalBinningChanged(bool)), this, SLOT(recreateOverlayWithWL()));
                }
                m_pCurrentWindow = pColor;
            }
        }
    }
    // Also true for a window kept from an earlier call, not just for one built now.
    return !m_pCurrentWindow.isNull();
}

void CHXRealColorPlugin::show()
{
    CHXSSequenceWindow* pWindow = activeSequenceWindow();
    if (!pWindow || !m_pCurrentWindow)
        return;
    // The check mark alone selects the direction: cleared removes the page and returns the focus
    // to the sequence window, set adds the page and activates it.
    if (!pluginAction()->isChecked()) {
        pWindow->removeTabWidget(kPage);
        pWindow->activateWindow();
        return;
    }
    pWindow->addTabWidget(m_pCurrentWindow, m_pCurrentWindow->getToolBar(), nullptr, m_pCurrentWindow->getIcon(),
                          m_pCurrentWindow->getCaption(), -1, true);
    m_pCurrentWindow->activateWindow();
}

void CHXRealColorPlugin::reportValidity(CHXSSequenceDataset* pSequence, bool bEligible)
{
    // One action serves all sequences, so its mark is read back from the window in question. For
    // an ineligible sequence the mark is left alone and only the validity is reported.
    if (bEligible) {
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        pluginAction()->setChecked(pWindow && pWindow->isTabPresent(kPage));
    }
    signalUpdateToolPluginValidity(pluginAction(), bEligible, true);
}

void CHXRealColorPlugin::onSignalDatasetChanged(CHXSDataset* pDataset)
{
    CHXSSequenceDataset* pSequence = pDataset ? pDataset->getSequenceDataset() : nullptr;
    // A running acquisition holds the tool back even for an eligible sequence.
    reportValidity(pSequence, isEligible(pSequence) && !CHXProcess::isProcessInProgress(kAcquisitionProcess));
}

void CHXRealColorPlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    reportValidity(pSequence, isEligible(pSequence));
}

void CHXRealColorPlugin::onSignalDatasetRemoved(CHXSDataset*)
{
    // Colour windows belong to sequences and go with onSignalSequenceRemoved.
}

void CHXRealColorPlugin::onSignalSequenceAdded(CHXSSequenceDataset* pSequence)
{
    if (pSequence) {
        // The unique connection keeps a sequence that is announced twice from triggering the slot
        // twice per change.
        connect(pSequence, SIGNAL(sequencePropertyChanged(CHXSSequenceDataset*)), this,
                SLOT(onSequencePropertyChanged(CHXSSequenceDataset*)), Qt::UniqueConnection);
        if (isEligible(pSequence))
            if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence))
                connect(pWindow, SIGNAL(updatePluginPalette(QString)), this, SLOT(signalUpdateTabChanged(QString)),
                        Qt::UniqueConnection);
    }
    onSignalSequenceChanged(pSequence);
}

void CHXRealColorPlugin::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    const int nIndex = m_lstSequenceIDs.indexOf(pSequence->getSequenceID());
    if (nIndex < 0)
        return;
    // Both entries go before the window is deleted, so the lists keep matching indices while its
    // destructor runs. Deleting is harmless if the window has already gone, and m_pCurrentWindow
    // clears itself if it pointed there.
    QPointer<CHXSColorRenderingWindow> pWindow = m_lstWindows.takeAt(nIndex);
    m_lstSequenceIDs.removeAt(nIndex);
    delete pWindow.data();
}

void CHXRealColorPlugin::onSignalROIModified(QString)
{
    // The colour rendering uses whole images: a moved ROI changes nothing here.
}

void CHXRealColorPlugin::onSignalROIDeleted()
{
    // The colour rendering uses whole images: a deleted ROI changes nothing here.
}

void CHXRealColorPlugin::onSignalupdateROIList()
{
    // The colour rendering uses whole images: it shows no ROI list.
}

void CHXRealColorPlugin::onAdvancedOptionChanged(bool)
{
    // The Colorize page shows the same controls with and without the advanced options.
}

void CHXRealColorPlugin::print(QPixmap oPixmap)
{
    emit printPixmap(oPixmap, true);
}

void CHXRealColorPlugin::onSequencePropertyChanged(CHXSSequenceDataset* pSequence)
{
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    // A closing window is left alone, so no tab is pulled out of it during its teardown.
    if (pWindow && pWindow->isClosing())
        return;
    if (isEligible(pSequence) && !CHXProcess::isProcessInProgress(kAcquisitionProcess)) {
        reportValidity(pSequence, true);
        return;
    }
    // Reached when the sequence has lost its eligibility or an acquisition is running. The mark is
    // cleared here because reporting the tool as invalid does not touch it.
    if (pWindow && pWindow->isTabPresent(kPage)) {
        pWindow->removeTabWidget(kPage);
        pluginAction()->setChecked(false);
    }
    signalUpdateToolPluginValidity(pluginAction(), false, true);
}

void CHXRealColorPlugin::onSignalCopyToClipboard(QString strText)
{
    // The text names the page the request is for; requests for other pages end here.
    if (!isPage(strText) || !m_pCurrentWindow)
        return;
    CHXSQImageView* pView = m_pCurrentWindow->getView();
    QApplication::clipboard()->setImage(pView->grabFramebuffer(), QClipboard::Clipboard);
}

void CHXRealColorPlugin::onSignalGetPrintPixmap(bool bPrintPreview)
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    // The order of the conditions matters: the cast is valid only once getIsSequenceWindow has
    // confirmed the kind of window.
    if (!pActive || !pActive->getIsSequenceWindow() || !m_pCurrentWindow
        || !isPage(static_cast<CHXSSequenceWindow*>(pActive)->getCurrentTabName()))
        return;
    QPixmap oPixmap = QPixmap::fromImage(m_pCurrentWindow->getView()->grabFramebuffer());
    // An empty grab is dropped here rather than sent to the printer or the preview.
    if (oPixmap.isNull())
        return;
    if (bPrintPreview)
        emit printPreview(oPixmap, true);
    else
        emit printPixmap(oPixmap, true);
}

void CHXRealColorPlugin::recreateOverlayWithWL()
{
    // Binning changes can arrive when no colour window is current, or after it has been destroyed.
    if (!m_pCurrentWindow)
        return;
    m_pCurrentWindow->updateQuickRenderSettings();
    m_pCurrentWindow->createOverlayWithWL();
}

void CHXRealColorPlugin::signalUpdateTabChanged(QString strTabName)
{
    // Only a switch to the colour page refreshes the picture; switching to other tabs costs
    // nothing.
    if (!isPage(strTabName) || !m_pCurrentWindow)
        return;
    m_pCurrentWindow->updateQuickRenderSettings();
    m_pCurrentWindow->createOverlayWithWL();
}
