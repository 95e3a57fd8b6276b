#include "plugin/CHXSeqOverlayPlugin.h"

#include "window/CHXSSeqOverlayImageWnd.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"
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

CHXSeqOverlayPlugin::~CHXSeqOverlayPlugin()
{
    delete m_pOverlayWnd.data();
}

void CHXSeqOverlayPlugin::init()
{
    m_pOverlayWnd = nullptr;
    m_bVisible = false;
}

void CHXSeqOverlayPlugin::show()
{
    if (!m_pOverlayWnd)
        return;
    m_pOverlayWnd->showNormal();
    m_pOverlayWnd->move(0, 70);
}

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
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (!pActive)
        return false;
    CHXSSequenceDataset* pSequence = sequenceOf(pActive);
    if (!pSequence)
        return true;
    if (refuseWhileLoading(pSequence, kItem) || refuseSingleImage(pSequence, kItem))
        return false;
    const QString strSequenceID = pSequence->getSequenceID();
    if (m_pOverlayWnd) {
        if (m_pOverlayWnd->getSequenceID() == strSequenceID && m_pOverlayWnd->isVisible()) {
            m_pOverlayWnd->setWindowState(m_pOverlayWnd->windowState() | Qt::WindowActive);
            m_pOverlayWnd->setFocus(Qt::ActiveWindowFocusReason);
            return true;
        }
        m_pOverlayWnd->close();
        delete m_pOverlayWnd.data();
    }
    CHXSSeqOverlayImageWnd* pWindow = initSeqOverlayWnd();
    if (!pWindow) {
        CHXSErrorHandler::errorMessage(nullptr, HXS_OUT_OF_MEMORY, QString());
        return false;
    }
    pWindow->initWindow(strSequenceID);
    m_pOverlayWnd = pWindow;
    m_bVisible = true;
    return true;
}

CHXSSeqOverlayImageWnd* CHXSeqOverlayPlugin::initSeqOverlayWnd()
{
    m_pOverlayWnd = new CHXSSeqOverlayImageWnd(nullptr, "Image Overlay Window",
                                               Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                   | Qt::WindowMinimizeButtonHint);
    m_pOverlayWnd->setWindowTitle(kWindowName);
    m_pOverlayWnd->move(100, 100);
    m_pOverlayWnd->hide();
    signalAddWidgetToWorkspace(m_pOverlayWnd);
    if (m_pOverlayWnd)
        m_pOverlayWnd->setObjectName(kWindowName);
    return m_pOverlayWnd;
}

CHXSSeqOverlayImageWnd* CHXSeqOverlayPlugin::getSeqOverlayWnd() const
{
    return m_pOverlayWnd;
}

void CHXSeqOverlayPlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    updateValidity(!(pWindow && pWindow->is3DSceneOnlySequence()));
}

void CHXSeqOverlayPlugin::onSignalSequenceAdded(CHXSSequenceDataset*)
{
    updateValidity(true);
}

void CHXSeqOverlayPlugin::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (!m_pOverlayWnd || !pSequence)
        return;
    if (m_pOverlayWnd->getSequenceID() == pSequence->getSequenceID()
        && (m_pOverlayWnd->isVisible() || m_pOverlayWnd->isMinimized())) {
        m_pOverlayWnd->close();
        m_bVisible = false;
    }
}

void CHXSeqOverlayPlugin::onSignalDatasetRemoved(CHXSDataset*)
{
    // The overlay window works on a sequence and closes with onSignalSequenceRemoved.
}

void CHXSeqOverlayPlugin::onSignalDatasetChanged(CHXSDataset* pDataset)
{
    updateValidity(pDataset && pDataset->getSequenceDataset());
}

void CHXSeqOverlayPlugin::onSignalCopyToClipboard(QString strObjectName)
{
    if (m_pOverlayWnd && m_pOverlayWnd->objectName().toLower() == strObjectName.toLower())
        m_pOverlayWnd->onClickCopyToClipboardButton();
}
