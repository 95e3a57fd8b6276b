#pragma once
/// \brief The volume data viewer tool plug-in: the View item "Volume Data Viewer..." that shows
/// and hides the viewer's window.

#include "hxcore/plugin/CHXMenuToolPlugin.h"

#include <QPointer>

class CDicomViewerWindow;

class CHXDicomViewerPlugin : public CHXMenuToolPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxdcmviewer")
    Q_INTERFACES(CHXToolPluginBase)

public:
    CHXDicomViewerPlugin();
    ~CHXDicomViewerPlugin() override;

    void show() override;
    bool createObject() override;
    bool defaultVisibilityForPluggin() override;

    CDicomViewerWindow* getDicomViewerWnd() const;
    CDicomViewerWindow* initDicomViewerWnd();

public slots:
    void signalAddWidgetToWorkspace(QWidget* pWidget) override;
    void onAdvancedOptionChanged(bool bEnable) override;

private:
};
