#include "plugin/CHXImageMathPlugin.h"

#include "CHXSImageMathWnd.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QAction>
#include <QMessageBox>

namespace {
const QString kItem = QStringLiteral("Image Math");
const QString kWindowName = QStringLiteral("Image Math Window");
} // namespace

CHXImageMathPlugin::CHXImageMathPlugin() = default;

CHXImageMathPlugin::~CHXImageMathPlugin()
{
    delete m_pImageMathWnd.data();
}

int CHXImageMathPlugin::pluginMenu()
{
    return 0;
}

QAction* CHXImageMathPlugin::pluginAction()
{
    if (!m_pAction) {
        m_pAction = new QAction(kItem, this);
        m_pAction->setObjectName(kItem);
    }
    return m_pAction;
}

QIcon CHXImageMathPlugin::pluginIcon()
{
    return QIcon();
}

QString CHXImageMathPlugin::PluginMenuItem()
{
    return kItem;
}

QString CHXImageMathPlugin::MenuItemBefore()
{
    return QStringLiteral("Image Overlay");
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

bool CHXImageMathPlugin::isVisible()
{
    return m_bVisible;
}

void CHXImageMathPlugin::signalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

void CHXImageMathPlugin::signalUpdateToolPluginValidity(QAction* pAction, bool bEnabled, bool bSequenceText)
{
    emit updateToolPluginValidity(pAction, bEnabled, bSequenceText);
}

bool CHXImageMathPlugin::createImageMathWnd()
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (!pActive)
        return false;
    CHXSSequenceDataset* pSequence = nullptr;
    if (pActive->getIsSequenceWindow())
        pSequence = pActive->getSequenceDataset();
    else if (CHXSDataset* pDataset = pActive->getDataset())
        pSequence = pDataset->getSequenceDataset();
    if (!pSequence)
        return true;
    if (CHXPreference::isSequenceLoading(pSequence)) {
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                    tr("This sequence dataset is being loaded and therefore not ready for 'Image Math'. "
                                       "Please try again when the dataset is fully loaded."),
                                    QMessageBox::Ok | QMessageBox::Default);
        return false;
    }
    const QString strSequenceID = pSequence->getSequenceID();
    const QStringList lstClickNumbers = pSequence->getClickNumbers();
    int nLoaded = 0;
    for (int i = 0; i < lstClickNumbers.size(); ++i) {
        if ((*pSequence)[static_cast<unsigned int>(i)])
            ++nLoaded;
    }
    if (nLoaded <= 1) {
        CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                                strSequenceID + tr(" contains only one image.\n")
                                    + tr("Need at least two image sets to use Image Math.\n"),
                                tr("&OK"));
        return false;
    }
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
