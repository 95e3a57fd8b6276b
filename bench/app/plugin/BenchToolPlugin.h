#pragma once
/// \brief A small tool plug-in for the start-up benchmark. Each copy of the file names its menu
/// entry after its own file name, so that every copy in a folder makes an entry of its own.

#include "hxcore/plugin/CHXToolPluginBase.h"

class CBenchToolPlugin : public CHXToolPluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.bench.tool")
    Q_INTERFACES(CHXToolPluginBase)

public:
    CBenchToolPlugin();
    ~CBenchToolPlugin() override;

    int pluginMenu() override { return 0; }
    QAction* pluginAction() override;
    QIcon pluginIcon() override { return QIcon(); }
    QString PluginMenuItem() override;
    QString MenuItemBefore() override { return QString(); }
    void init() override {}
    void show() override {}
    bool createObject() override { return true; }
    bool isVisible() override { return false; }
    void signalAddWidgetToWorkspace(QWidget* pWidget) override { emit addWidgetToWorkspace(pWidget); }
    void signalUpdateToolPluginValidity(QAction* pAction, bool bEnabled, bool bSequenceText) override
    {
        emit updateToolPluginValidity(pAction, bEnabled, bSequenceText);
    }

private:
    QAction* m_pAction = nullptr;
};
