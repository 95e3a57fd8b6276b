#pragma once
/// \brief The volume data viewer tool plug-in: the View item "Volume Data Viewer..." that shows
/// and hides the viewer's window.

#include "hxcore/plugin/CHXToolPluginBase.h"

#include <QPointer>

class CDicomViewerWindow;

class CHXDicomViewerPlugin : public CHXToolPluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxdcmviewer")
    Q_INTERFACES(CHXToolPluginBase)

public:
    CHXDicomViewerPlugin();
    ~CHXDicomViewerPlugin() override;

    int pluginMenu() override;
    QAction* pluginAction() override;
    QIcon pluginIcon() override;
    QString PluginMenuItem() override;
    QString MenuItemBefore() override;
    void init() override;
    void show() override;
    bool createObject() override;
    bool isVisible() override;
    bool defaultVisibilityForPluggin() override;
    void signalUpdateToolPluginValidity(QAction* pAction, bool bEnabled, bool bSequenceText) override;

    CDicomViewerWindow* getDicomViewerWnd() const;
    CDicomViewerWindow* initDicomViewerWnd();

public slots:
    void signalAddWidgetToWorkspace(QWidget* pWidget) override;
    void onAdvancedOptionChanged(bool bEnable) override;

private:
    QAction* m_pAction = nullptr;
    QPointer<CDicomViewerWindow> m_pWindow;
    bool m_bVisible = false;
};
