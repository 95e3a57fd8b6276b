/*
 * Offers the overlay tool to the host and holds at most one overlay window for it. createObject
 * leads to createSeqOverlayWnd, which obtains a sequence, then reuses the held window or replaces
 * it with a new one bound through initWindow. The sequence and dataset slots either report through
 * updateValidity whether the tool applies, or close the window when its sequence goes. The window
 * is held in the inherited m_pToolWindow and read back through getSeqOverlayWnd.
 */
#include "plugin/CHXSeqOverlayPlugin.h"

#include "window/CHXSSeqOverlayImageWnd.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"

#include <QAction>
#include <QApplication>

namespace {
const QString kItem = QStringLiteral("Image Overlay");
const QString kWindowName = QStringLiteral("Image Overlay Window");
} // namespace

CHXSeqOverlayPlugin::CHXSeqOverlayPlugin()
    : CHXMenuToolPlugin(0, kItem, QStringLiteral("Colorize"))
{
}

CHXSeqOverlayPlugin::~CHXSeqOverlayPlugin() = default;

bool CHXSeqOverlayPlugin::createObject()
{
    return createSeqOverlayWnd();
}

void CHXSeqOverlayPlugin::signalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

void CHXSeqOverlayPlugin::updateValidity(bool bValid)
{
    signalUpdateToolPluginValidity(pluginAction(), bValid, true);
}

bool CHXSeqOverlayPlugin::createSeqOverlayWnd()
{
    bool bAnswer = false;
    // The one-image warning stands over the top-level window at the screen origin.
    CHXSSequenceDataset* pSequence =
        sequenceForTwoImageTool(kItem, bAnswer, QApplication::topLevelAt(QPoint(0, 0)));
    // Without a sequence the result is whatever the helper left in bAnswer, which starts as false.
    if (!pSequence)
        return bAnswer;
    const QString strSequenceID = pSequence->getSequenceID();
    if (CHXSSeqOverlayImageWnd* pHeld = getSeqOverlayWnd()) {
        // Only a visible window on the same sequence is reused. One that was closed, or is bound
        // to another sequence, is deleted and built anew, so its ticks and settings start from the
        // defaults.
        if (pHeld->getSequenceID() == strSequenceID && pHeld->isVisible()) {
            pHeld->setWindowState(pHeld->windowState() | Qt::WindowActive);
            pHeld->setFocus(Qt::ActiveWindowFocusReason);
            return true;
        }
        pHeld->close();
        delete pHeld;
    }
    CHXSSeqOverlayImageWnd* pWindow = initSeqOverlayWnd();
    if (!pWindow) {
        CHXSErrorHandler::errorMessage(nullptr, HXS_OUT_OF_MEMORY, QString());
        return false;
    }
    // Binding the overlay window asks nothing and cannot fail (unlike the image math window's,
    // which may ask to save the sequence), so the new window is always kept.
    pWindow->initWindow(strSequenceID);
    m_pToolWindow = pWindow;
    m_bVisible = true;
    return true;
}

CHXSSeqOverlayImageWnd* CHXSeqOverlayPlugin::initSeqOverlayWnd()
{
    m_pToolWindow = new CHXSSeqOverlayImageWnd(nullptr, "Image Overlay Window",
                                               Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                   | Qt::WindowMinimizeButtonHint);
    m_pToolWindow->setWindowTitle(kWindowName);
    m_pToolWindow->move(100, 100);
    // Stays hidden while it is handed to the workspace, because initWindow has not bound it to a
    // sequence yet.
    m_pToolWindow->hide();
    signalAddWidgetToWorkspace(m_pToolWindow);
    // The window's constructor ignores its name argument; this object name is what
    // onSignalCopyToClipboard compares with the host's request.
    if (m_pToolWindow)
        m_pToolWindow->setObjectName(kWindowName);
    return getSeqOverlayWnd();
}

CHXSSeqOverlayImageWnd* CHXSeqOverlayPlugin::getSeqOverlayWnd() const
{
    return toolWindow<CHXSSeqOverlayImageWnd>();
}

void CHXSeqOverlayPlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    // A null sequence, or one without a window, counts as valid; only a 3D-scene-only sequence
    // window makes the tool invalid.
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    updateValidity(!(pWindow && pWindow->is3DSceneOnlySequence()));
}

void CHXSeqOverlayPlugin::onSignalSequenceAdded(CHXSSequenceDataset*)
{
    updateValidity(true);
}

void CHXSeqOverlayPlugin::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    CHXSSeqOverlayImageWnd* pWindow = getSeqOverlayWnd();
    if (!pWindow || !pSequence)
        return;
    // Sequences are matched by ID, not by pointer. The window is closed but not deleted here: it
    // stays held until createSeqOverlayWnd replaces it.
    if (pWindow->getSequenceID() == pSequence->getSequenceID() && (pWindow->isVisible() || pWindow->isMinimized())) {
        pWindow->close();
        m_bVisible = false;
    }
}

void CHXSeqOverlayPlugin::onSignalDatasetRemoved(CHXSDataset*)
{
    // The overlay window works on a sequence and closes with onSignalSequenceRemoved.
}

void CHXSeqOverlayPlugin::onSignalDatasetChanged(CHXSDataset* pDataset)
{
    // A null dataset, or one outside any sequence, makes the tool invalid.
    updateValidity(pDataset && pDataset->getSequenceDataset());
}

void CHXSeqOverlayPlugin::onSignalCopyToClipboard(QString strObjectName)
{
    CHXSSeqOverlayImageWnd* pWindow = getSeqOverlayWnd();
    if (pWindow && pWindow->objectName().toLower() == strObjectName.toLower())
        pWindow->onClickCopyToClipboardButton();
}
