#include "plugin/CHXDicomViewerPlugin.h"

#include "viewer/CDicomViewerWindow.h"

#include <QAction>

namespace {
const QString kItem = QStringLiteral("Volume Data Viewer");
} // namespace

CHXDicomViewerPlugin::CHXDicomViewerPlugin()
    : CHXMenuToolPlugin(3, QStringLiteral("Volume Data Viewer..."), QStringLiteral("Image Layout Window"), kItem, Checkable | EnabledWhenMade | NoSequenceText)
{
}

CHXDicomViewerPlugin::~CHXDicomViewerPlugin()
{
    delete m_pWindow.data();
}

void CHXDicomViewerPlugin::init()
{
    m_pWindow = nullptr;
    m_bVisible = false;
}

void CHXDicomViewerPlugin::show()
{
    if (!m_pWindow)
        return;
    if (m_pWindow->isVisible()) {
        m_pWindow->hide();
        if (m_pAction)
            m_pAction->setChecked(false);
    } else {
        m_pWindow->showNormal();
        m_pWindow->move(0, 70);
        if (m_pAction)
            m_pAction->setChecked(true);
    }
}

CDicomViewerWindow* CHXDicomViewerPlugin::getDicomViewerWnd() const
{
    return m_pWindow.data();
}

CDicomViewerWindow* CHXDicomViewerPlugin::initDicomViewerWnd()
{
    m_pWindow = new CDicomViewerWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                    | Qt::WindowMinimizeButtonHint);
    m_pWindow->setWindowTitle(tr("Volume Data Viewer"));
    m_pWindow->setObjectName(QStringLiteral("Volume Data Viewer"));
    signalAddWidgetToWorkspace(m_pWindow);
    m_pWindow->hide();
    return m_pWindow;
}

bool CHXDicomViewerPlugin::createObject()
{
    if (!m_pWindow)
        initDicomViewerWnd();
    return true;
}

bool CHXDicomViewerPlugin::defaultVisibilityForPluggin()
{
    return true;
}

void CHXDicomViewerPlugin::signalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

void CHXDicomViewerPlugin::onAdvancedOptionChanged(bool)
{
    // The viewer does not depend on the advanced options.
}
