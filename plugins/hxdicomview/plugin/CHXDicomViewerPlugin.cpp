/*
 * Ties a checkable menu item to one viewer window, created on demand and then shown or hidden in
 * turn. createObject() has to run before show(), which does nothing while no window exists.
 */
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

CHXDicomViewerPlugin::~CHXDicomViewerPlugin() = default;

void CHXDicomViewerPlugin::show()
{
    CDicomViewerWindow* pWindow = getDicomViewerWnd();
    if (!pWindow)
        return;
    // Both branches set the check mark explicitly, so it follows the window's visibility rather
    // than the click.
    if (pWindow->isVisible()) {
        pWindow->hide();
        if (m_pAction)
            m_pAction->setChecked(false);
    } else {
        CHXMenuToolPlugin::show();
        if (m_pAction)
            m_pAction->setChecked(true);
    }
}

CDicomViewerWindow* CHXDicomViewerPlugin::getDicomViewerWnd() const
{
    return toolWindow<CDicomViewerWindow>();
}

CDicomViewerWindow* CHXDicomViewerPlugin::initDicomViewerWnd()
{
    // With these flags the window asks for a title bar, system menu and minimise button, but no
    // close or maximise button.
    auto* pWindow = new CDicomViewerWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                        | Qt::WindowMinimizeButtonHint);
    m_pToolWindow = pWindow;
    pWindow->setWindowTitle(tr("Volume Data Viewer"));
    pWindow->setObjectName(QStringLiteral("Volume Data Viewer"));
    signalAddWidgetToWorkspace(pWindow);
    // Hidden after the signal, so the first show() takes the opening branch.
    pWindow->hide();
    return getDicomViewerWnd();
}

bool CHXDicomViewerPlugin::createObject()
{
    // Repeated calls keep the existing window.
    if (!getDicomViewerWnd())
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
