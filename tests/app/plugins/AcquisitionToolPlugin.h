#pragma once
/// \brief A tool plug-in for the program's tests that also answers the acquisition interface.

#include "hxcore/plugin/CHXToolPluginBase.h"

#include <QtPlugin>

/// The acquisition interface as the host recognises it: by its identifier only.
class CHXAcquisitionPluginBase {
public:
    virtual ~CHXAcquisitionPluginBase() = default;
};
Q_DECLARE_INTERFACE(CHXAcquisitionPluginBase, "com.Brennock.Helvix.CHXAcquisitionPluginBase/1.0")

class CAppTestAcquisitionPlugin : public CHXToolPluginBase, public CHXAcquisitionPluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.apptest.acquisition")
    Q_INTERFACES(CHXToolPluginBase CHXAcquisitionPluginBase)

public:
    int pluginMenu() override { return 0; }
    QAction* pluginAction() override;
    QIcon pluginIcon() override { return QIcon(); }
    QString PluginMenuItem() override { return QStringLiteral("App Test Acquisition"); }
    QString MenuItemBefore() override { return QString(); }
    void init() override {}
    void show() override {}
    bool createObject() override { return false; }
    bool isVisible() override { return false; }
    void signalAddWidgetToWorkspace(QWidget* pWidget) override { emit addWidgetToWorkspace(pWidget); }
    void signalUpdateToolPluginValidity(QAction* pAction, bool bEnabled, bool bSequenceText) override
    {
        emit updateToolPluginValidity(pAction, bEnabled, bSequenceText);
    }

private:
    QAction* m_pAction = nullptr;
};
