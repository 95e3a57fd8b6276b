/*
 * Opens and tracks the single image math window and forwards its load requests to the host.
 * createObject() has createImageMathWnd() reuse or rebuild the window, then connects its load
 * signal, which onSignalLoadImageMathResult() passes on as signalLoadFile. The dataset and
 * sequence slots switch the menu action on or off, and removing the window's sequence hides it.
 */
#include "plugin/CHXImageMathPlugin.h"

#include "window/CHXSImageMathWnd.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"

#include <QAction>

namespace {
const QString kItem = QStringLiteral("Image Math");
const QString kWindowName = QStringLiteral("Image Math Window");
} // namespace

CHXImageMathPlugin::CHXImageMathPlugin()
    : CHXMenuToolPlugin(0, kItem, QStringLiteral("Image Overlay"))
{
}

CHXImageMathPlugin::~CHXImageMathPlugin() = default;

bool CHXImageMathPlugin::createObject()
{
    // This must run before the window pointer is fetched, because it may delete the held window
    // and put another in its place.
    const bool bCreated = createImageMathWnd();
    // Each window is connected once, so each request of the window loads the result once.
    CHXSImageMathWnd* pWindow = getImageMathWnd();
    // A visible window was merely brought to the front and is connected already.
    // Qt::UniqueConnection covers a hidden window that comes through here again. The signatures
    // are matched as text at run time, so they must follow the declarations exactly.
    if (bCreated && pWindow && !pWindow->isVisible())
        connect(pWindow, SIGNAL(signalLoadImageMathReuslt(QString, bool, ESTATUS*, downloaded_save_data*)), this,
                SLOT(onSignalLoadImageMathResult(QString, bool, ESTATUS*, downloaded_save_data*)), Qt::UniqueConnection);
    return bCreated;
}

// Without a sequence the result is whatever sequenceForTwoImageTool() left in bAnswer. With one, a
// visible window for the same sequence ID is reused; in other cases the held window is deleted and
// a new one built.
bool CHXImageMathPlugin::createImageMathWnd()
{
    bool bAnswer = false;
    CHXSSequenceDataset* pSequence = sequenceForTwoImageTool(kItem, bAnswer);
    if (!pSequence)
        return bAnswer;
    const QString strSequenceID = pSequence->getSequenceID();
    CHXSImageMathWnd* pHeld = getImageMathWnd();
    // A minimized window still counts as visible in Qt, so it is restored by showNormal() below
    // instead of being rebuilt.
    if (pHeld && pHeld->getSequenceID() == strSequenceID && pHeld->isVisible()) {
        pHeld->activateWindow();
        pHeld->raise();
        pHeld->showNormal();
        pHeld->move(0, 70);
        m_bVisible = true;
        pHeld->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (pHeld) {
        pHeld->hide();
        delete pHeld;
    }
    CHXSImageMathWnd* pWindow = initImageMathWnd();
    if (!pWindow) {
        CHXSErrorHandler::errorMessage(nullptr, HXS_OUT_OF_MEMORY, QString());
        return false;
    }
    // After a failure the new window stays held with m_bVisible untouched; a later call finds it
    // through getImageMathWnd().
    if (!pWindow->initWindow(strSequenceID))
        return false;
    pWindow->doSettings();
    pWindow->refreshImages();
    m_bVisible = true;
    return true;
}

CHXSImageMathWnd* CHXImageMathPlugin::initImageMathWnd()
{
    auto* pWindow = new CHXSImageMathWnd(nullptr, "Image Math Window",
                                         Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                             | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    m_pToolWindow = pWindow;
    pWindow->setWindowTitle(kWindowName);
    // onSignalCopyToClipboard() recognises the window by this object name.
    pWindow->setObjectName(kWindowName);
    signalAddWidgetToWorkspace(pWindow);
    return getImageMathWnd();
}

void CHXImageMathPlugin::onSignalDatasetChanged(CHXSDataset* pDataset)
{
    // A null dataset, or one without a sequence, disables the action.
    const bool bValid = pDataset && pDataset->getSequenceDataset();
    emit updateToolPluginValidity(pluginAction(), bValid, bValid);
}

void CHXImageMathPlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    // Only a window that reports a 3D-scene-only sequence disables the action; a null sequence or
    // one without a window leaves it enabled.
    const bool bValid = !(pWindow && pWindow->is3DSceneOnlySequence());
    emit updateToolPluginValidity(pluginAction(), bValid, bValid);
}

void CHXImageMathPlugin::onSignalDatasetRemoved(CHXSDataset*)
{
    // The window works on a sequence and closes with onSignalSequenceRemoved.
}

void CHXImageMathPlugin::onSignalSequenceAdded(CHXSSequenceDataset*)
{
    emit updateToolPluginValidity(pluginAction(), true, true);
}

void CHXImageMathPlugin::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    CHXSImageMathWnd* pWindow = getImageMathWnd();
    if (!pWindow || !pSequence)
        return;
    if (pWindow->getSequenceID() == pSequence->getSequenceID() && (pWindow->isVisible() || pWindow->isMinimized())) {
        // The window is hidden, not deleted, so getImageMathWnd() can still return it; the next
        // createImageMathWnd() that gets a sequence replaces it.
        pWindow->hide();
        m_bVisible = false;
    }
}

void CHXImageMathPlugin::onSignalROIModified(QString)
{
    // Factor k is taken from ROIs when the user asks; a moved ROI changes nothing here.
}

void CHXImageMathPlugin::onSignalROIDeleted()
{
    // Factor k is taken from ROIs when the user asks; a deleted ROI changes nothing here.
}

void CHXImageMathPlugin::onSignalupdateROIList()
{
    // The ROI menu is filled each time it opens, so no list is kept up to date here.
}

void CHXImageMathPlugin::onSignalCopyToClipboard(QString strObjectName)
{
    CHXSImageMathWnd* pWindow = getImageMathWnd();
    if (pWindow && pWindow->objectName().toLower() == strObjectName.toLower())
        pWindow->copyToClipBoard();
}

void CHXImageMathPlugin::onSignalLoadImageMathResult(QString strPath, bool bFlag, ESTATUS* pStatus, downloaded_save_data*)
{
    // The download data is not forwarded: the host gets null in its place, while the path, flag
    // and status pointer pass through unchanged.
    emit signalLoadFile(strPath, bFlag, pStatus, nullptr);
}

// Callers check the result for null, as no window may have been made yet.
CHXSImageMathWnd* CHXImageMathPlugin::getImageMathWnd() const
{
    return toolWindow<CHXSImageMathWnd>();
}
