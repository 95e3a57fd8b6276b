/*
 * Offers the well-plate window as a menu tool and keeps at most one such window in use.
 * createObject leads to createWellPlateQuantWnd, which derives an identifier from the active data
 * window, then either keeps the held window when it already shows that identifier or builds, fills
 * and stores another. The host's notifications are matched against the held window by the same
 * kind of identifier, or by object name for copying. m_bVisible follows the outcome of opening and
 * of the closings done here.
 */
#include "plugin/CHXWellPlateQuantPlugin.h"

#include "window/CHXSWellPlateQuantWnd.h"
#include "window/WellPlateSupport_p.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"

#include <QAction>
#include <QApplication>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QScreen>

using hxwellplate::clickNumberOf;

namespace {
const QString kItem = QStringLiteral("Well Plate Quantification");
// Serves as both title and object name; the object name is what onSignalCopyToClipboard compares.
const QString kWindowName = QStringLiteral("Well Plate Quantification Window");
} // namespace

CHXWellPlateQuantPlugin::CHXWellPlateQuantPlugin()
    : CHXMenuToolPlugin(0, kItem, QStringLiteral("Image Overlay"))
{
}

CHXWellPlateQuantPlugin::~CHXWellPlateQuantPlugin() = default;

bool CHXWellPlateQuantPlugin::createObject()
{
    return createWellPlateQuantWnd();
}

CHXSWellPlateQuantWnd* CHXWellPlateQuantPlugin::getWellPlateQuantWnd() const
{
    return toolWindow<CHXSWellPlateQuantWnd>();
}

// Null is ignored, so this setter cannot clear the held window.
void CHXWellPlateQuantPlugin::setWellPlateQuantWnd(CHXSWellPlateQuantWnd* pWindow)
{
    if (pWindow)
        m_pToolWindow = pWindow;
}

bool CHXWellPlateQuantPlugin::createWellPlateQuantWnd()
{
    // Cleared first, so that each early return below leaves the tool marked as not visible.
    m_bVisible = false;
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (!pActive)
        return false;
    CHXSSequenceDataset* pSequence = nullptr;
    QString strID;
    if (pActive->getIsSequenceWindow()) {
        pSequence = pActive->getSequenceDataset();
        if (!pSequence)
            return false;
    } else {
        CHXSDataset* pDataset = pActive->getDataset();
        if (!pDataset)
            return false;
        // An image that belongs to a sequence opens the window for the whole sequence; only an
        // image without one is identified by its click number.
        pSequence = pDataset->getSequenceDataset();
        if (!pSequence)
            strID = clickNumberOf(pDataset);
    }
    if (pSequence) {
        // Asked before the held window is touched, so a refusal leaves that window open and
        // unchanged.
        if (refuseWhileLoading(pSequence, kItem))
            return false;
        strID = pSequence->getSequenceID();
    }
    if (CHXSWellPlateQuantWnd* pHeld = getWellPlateQuantWnd()) {
        // Both conditions are needed: a held window with the right identifier that was closed is
        // rebuilt below. Focus and activation are given only for sequences; for a single image the
        // window is just kept.
        if (pHeld->getTitleID() == strID && pHeld->isVisible()) {
            m_bVisible = true;
            if (pSequence) {
                pHeld->setFocus(Qt::OtherFocusReason);
                pHeld->activateWindow();
            }
            return true;
        }
        // A window bound to other data (or closed) is replaced; closing it first lets it offer to
        // save results not saved yet.
        if (pHeld->isVisible())
            pHeld->close();
        pHeld->hide();
        delete pHeld;
    }
    CHXSWellPlateQuantWnd* pWindow = initWellPlateQuantWnd();
    if (!pWindow) {
        CHXSErrorHandler::errorMessage(nullptr, HXS_OUT_OF_MEMORY, QString());
        return false;
    }
    // The identifier is either a sequence ID or a click number, and the window loads its data from
    // it.
    if (!pWindow->initWindow(strID)) {
        // Refused data: the announced window goes at once; the workspace holds it guarded.
        pWindow->deleteLater();
        return false;
    }
    // Stored only after initWindow has succeeded, so the handlers below do not get to work on a
    // window whose data was refused.
    setWellPlateQuantWnd(pWindow);
    m_bVisible = true;
    return true;
}

// Builds, names, connects and announces the window, but neither loads data nor stores the pointer;
// createWellPlateQuantWnd does both afterwards.
CHXSWellPlateQuantWnd* CHXWellPlateQuantPlugin::initWellPlateQuantWnd()
{
    auto* pWindow = new CHXSWellPlateQuantWnd(QApplication::activeWindow(), "Well Plate Quantification Window",
                                              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                  | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    pWindow->setWindowTitle(kWindowName);
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    // Centres the window: on a 1920 pixel wide screen starting at 0 the centre is 959, so a window
    // 800 wide starts at 559.
    const int nX = screen.center().x() - pWindow->width() / 2;
    const int nY = screen.center().y() - pWindow->height() / 2;
    pWindow->setObjectName(kWindowName);
    // The connection is by text, so renaming the signal or the slot breaks it at run time and not
    // at compile time.
    connect(pWindow, SIGNAL(databaseChanged()), this, SLOT(signalDatabaseChanged()));
    signalAddWidgetToWorkspace(pWindow);
    pWindow->move(nX, nY);
    return pWindow;
}

void CHXWellPlateQuantPlugin::signalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

void CHXWellPlateQuantPlugin::signalDatabaseChanged()
{
    emit databaseChanged();
}

void CHXWellPlateQuantPlugin::onSignalDatasetChanged(CHXSDataset* pDataset)
{
    // Without a dataset the menu item keeps its state, whereas onSignalSequenceChanged treats a
    // null sequence as not valid.
    if (!pDataset)
        return;
    const bool bValid = !pDataset->IsKineticData() && (pDataset->isLuminescentDataset() || pDataset->isFluorescentDataset());
    signalUpdateToolPluginValidity(pluginAction(), bValid, true);
}

void CHXWellPlateQuantPlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    const bool bValid = pSequence && (pSequence->isLuminescentSequence() || pSequence->isFluorescentSequence());
    signalUpdateToolPluginValidity(pluginAction(), bValid, bValid);
}

void CHXWellPlateQuantPlugin::onSignalSequenceAdded(CHXSSequenceDataset* pSequence)
{
    onSignalSequenceChanged(pSequence);
}

void CHXWellPlateQuantPlugin::onSignalDatasetRemoved(CHXSDataset* pDataset)
{
    CHXSWellPlateQuantWnd* pWindow = getWellPlateQuantWnd();
    if (!pWindow || !pDataset)
        return;
    // Compares the click number of the window's active image, not its title identifier, which may
    // be a sequence ID. A minimized window counts as open too. Nothing is deleted here;
    // createWellPlateQuantWnd replaces a held window that is no longer visible.
    if (pWindow->getActiveDatasetClickNumber() == clickNumberOf(pDataset)
        && (pWindow->isVisible() || pWindow->isMinimized())) {
        pWindow->close();
        m_bVisible = false;
    }
}

void CHXWellPlateQuantPlugin::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    CHXSWellPlateQuantWnd* pWindow = getWellPlateQuantWnd();
    if (!pWindow || !pSequence)
        return;
    // The title identifier equals the sequence ID only when the window was opened for that
    // sequence.
    if (pWindow->getTitleID() == pSequence->getSequenceID() && (pWindow->isVisible() || pWindow->isMinimized())) {
        pWindow->close();
        m_bVisible = false;
    }
}

void CHXWellPlateQuantPlugin::onSignalROIModified(QString)
{
    // The plate is measured in its own wells, not in ROIs: a moved ROI changes nothing here.
}

void CHXWellPlateQuantPlugin::onSignalROIDeleted()
{
    // The plate is measured in its own wells, not in ROIs: a deleted ROI changes nothing here.
}

void CHXWellPlateQuantPlugin::onSignalupdateROIList()
{
    // The plate is measured in its own wells: the window shows no ROI list.
}

void CHXWellPlateQuantPlugin::onSignalCopyToClipboard(QString strObjectName)
{
    CHXSWellPlateQuantWnd* pWindow = getWellPlateQuantWnd();
    // The request names its target window; the comparison ignores case, and a request for another
    // window does nothing.
    if (pWindow && pWindow->objectName().toLower() == strObjectName.toLower())
        pWindow->onClickCopyToClipboard();
}
