#include "plugin/CHXImageMathPlugin.h"

#include "window/CHXSImageMathWnd.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"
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

CHXImageMathPlugin::~CHXImageMathPlugin()
{
    delete m_pImageMathWnd.data();
}

void CHXImageMathPlugin::init()
{
    m_pImageMathWnd = nullptr;
    m_bVisible = false;
}

void CHXImageMathPlugin::show()
{
    if (!m_pImageMathWnd)
        return;
    m_pImageMathWnd->showNormal();
    m_pImageMathWnd->move(0, 70);
}

bool CHXImageMathPlugin::createObject()
{
    const bool bCreated = createImageMathWnd();
    // Each window is connected once, so each request of the window loads the result once.
    if (bCreated && m_pImageMathWnd && !m_pImageMathWnd->isVisible())
        connect(m_pImageMathWnd, SIGNAL(signalLoadImageMathReuslt(QString, bool, ESTATUS*, downloaded_save_data*)), this,
                SLOT(onSignalLoadImageMathResult(QString, bool, ESTATUS*, downloaded_save_data*)), Qt::UniqueConnection);
    return bCreated;
}

bool CHXImageMathPlugin::createImageMathWnd()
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
    if (m_pImageMathWnd && m_pImageMathWnd->getSequenceID() == strSequenceID && m_pImageMathWnd->isVisible()) {
        m_pImageMathWnd->activateWindow();
        m_pImageMathWnd->raise();
        m_pImageMathWnd->showNormal();
        m_pImageMathWnd->move(0, 70);
        m_bVisible = true;
        m_pImageMathWnd->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (m_pImageMathWnd) {
        m_pImageMathWnd->hide();
        delete m_pImageMathWnd.data();
    }
    CHXSImageMathWnd* pWindow = initImageMathWnd();
    if (!pWindow) {
        CHXSErrorHandler::errorMessage(nullptr, HXS_OUT_OF_MEMORY, QString());
        return false;
    }
    if (!pWindow->initWindow(strSequenceID))
        return false;
    pWindow->doSettings();
    pWindow->refreshImages();
    m_bVisible = true;
    return true;
}

CHXSImageMathWnd* CHXImageMathPlugin::initImageMathWnd()
{
    m_pImageMathWnd = new CHXSImageMathWnd(nullptr, "Image Math Window",
                                           Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                               | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    m_pImageMathWnd->setWindowTitle(kWindowName);
    m_pImageMathWnd->setObjectName(kWindowName);
    signalAddWidgetToWorkspace(m_pImageMathWnd);
    return m_pImageMathWnd;
}

void CHXImageMathPlugin::onSignalDatasetChanged(CHXSDataset* pDataset)
{
    const bool bValid = pDataset && pDataset->getSequenceDataset();
    emit updateToolPluginValidity(pluginAction(), bValid, bValid);
}

void CHXImageMathPlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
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
    if (!m_pImageMathWnd || !pSequence)
        return;
    if (m_pImageMathWnd->getSequenceID() == pSequence->getSequenceID()
        && (m_pImageMathWnd->isVisible() || m_pImageMathWnd->isMinimized())) {
        m_pImageMathWnd->hide();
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
    if (m_pImageMathWnd && m_pImageMathWnd->objectName().toLower() == strObjectName.toLower())
        m_pImageMathWnd->copyToClipBoard();
}

void CHXImageMathPlugin::onSignalLoadImageMathResult(QString strPath, bool bFlag, ESTATUS* pStatus, downloaded_save_data*)
{
    emit signalLoadFile(strPath, bFlag, pStatus, nullptr);
}

CHXSImageMathWnd* CHXImageMathPlugin::getImageMathWnd() const
{
    return m_pImageMathWnd;
}
