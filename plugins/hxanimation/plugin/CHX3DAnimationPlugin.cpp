#include "plugin/CHX3DAnimationPlugin.h"

#include "dialog/CHX3DAnimationDlg.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"

#include <QAction>
#include <QApplication>

namespace {
const QString kItem = QStringLiteral("3D Animation");
const QString k3DView = QStringLiteral("3D View");
} // namespace

CHX3DAnimationPlugin::CHX3DAnimationPlugin()
    : CHXMenuToolPlugin(0, kItem, QString())
{
}

CHX3DAnimationPlugin::~CHX3DAnimationPlugin()
{
    delete m_pAnimationDlg.data();
}

void CHX3DAnimationPlugin::init()
{
    m_pAnimationDlg = nullptr;
    m_bVisible = false;
}

void CHX3DAnimationPlugin::show()
{
    if (!m_pAnimationDlg)
        return;
    m_pAnimationDlg->showNormal();
    m_pAnimationDlg->move(0, 70);
    m_pAnimationDlg->activateWindow();
    m_pAnimationDlg->raise();
}

bool CHX3DAnimationPlugin::createObject()
{
    return m_pAnimationDlg ? true : createAnimationDlg();
}

bool CHX3DAnimationPlugin::createAnimationDlg()
{
    if (m_pAnimationDlg)
        return true;
    m_pAnimationDlg = new CHX3DAnimationDlg(QApplication::activeWindow(), Qt::WindowFlags());
    if (m_pAnimationDlg) {
        signalAddWidgetToWorkspace(m_pAnimationDlg);
        m_pAnimationDlg->setWindowFlags((m_pAnimationDlg->windowFlags() | Qt::CustomizeWindowHint)
                                        & ~Qt::WindowMaximizeButtonHint);
        m_pAnimationDlg->setFixedSize(270, 450);
    }
    return true;
}

CHX3DAnimationDlg* CHX3DAnimationPlugin::getAnimationDlg() const
{
    return m_pAnimationDlg.data();
}

void CHX3DAnimationPlugin::signalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

void CHX3DAnimationPlugin::updateValidity(bool bValid)
{
    signalUpdateToolPluginValidity(pluginAction(), bValid, false);
}

bool CHX3DAnimationPlugin::hideOpenDialog()
{
    if (!m_pAnimationDlg)
        return false;
    if (!m_pAnimationDlg->isVisible() && m_pAnimationDlg->windowState() != Qt::WindowMinimized)
        return false;
    m_pAnimationDlg->hide();
    return true;
}

void CHX3DAnimationPlugin::onSignalDatasetChanged(CHXSDataset*)
{
    updateValidity(false);
    if (m_pAnimationDlg)
        m_pAnimationDlg->setSequenceWindow(nullptr);
    hideOpenDialog();
}

void CHX3DAnimationPlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    if (!pWindow)
        return;
    const QString strTab = pWindow->getCurrentTabName();
    if (m_pAnimationDlg)
        m_pAnimationDlg->setSequenceWindow(pWindow);
    if (strTab.compare(k3DView, Qt::CaseInsensitive) == 0) {
        updateValidity(true);
    } else {
        updateValidity(false);
        hideOpenDialog();
    }
}

void CHX3DAnimationPlugin::onSignalDatasetRemoved(CHXSDataset*)
{
    // Animations are kept per sequence; a dataset going away leaves them as they are.
}

void CHX3DAnimationPlugin::onSignalSequenceAdded(CHXSSequenceDataset* pSequence)
{
    if (CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr)
        connect(pWindow, SIGNAL(updatePluginPalette(QString)), this, SLOT(onSignalUpdatePluginPalette(QString)),
                Qt::UniqueConnection);
}

void CHX3DAnimationPlugin::onSignalUpdatePluginPalette(QString strTabName)
{
    if (strTabName.compare(k3DView, Qt::CaseInsensitive) == 0) {
        updateValidity(true);
    } else {
        updateValidity(false);
        hideOpenDialog();
    }
}

void CHX3DAnimationPlugin::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (!m_pAnimationDlg)
        return;
    m_pAnimationDlg->onSequenceRemoved(pSequence);
    if (m_pAnimationDlg->isVisible() || m_pAnimationDlg->windowState() == Qt::WindowMinimized) {
        m_pAnimationDlg->setWindowState(m_pAnimationDlg->windowState()
                                        & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        m_pAnimationDlg->hide();
        m_bVisible = true;
    }
}

void CHX3DAnimationPlugin::onSignalROIModified(QString)
{
    // Key frames hold camera and scene states, not ROIs: a moved ROI changes nothing here.
}

void CHX3DAnimationPlugin::onSignalROIDeleted()
{
    // Key frames hold camera and scene states, not ROIs: a deleted ROI changes nothing here.
}

void CHX3DAnimationPlugin::onSignalupdateROIList()
{
    // Key frames hold camera and scene states, not ROIs: the ROI list is not shown here.
}

void CHX3DAnimationPlugin::onSignalPlugin3DViewChanged(bool)
{
    if (!m_pAnimationDlg)
        return;
    if (!m_pAnimationDlg->isIgnoring3DViewChange())
        m_pAnimationDlg->clearDialogUI();
    m_pAnimationDlg->setIgnore3DViewChange(false);
}
