#pragma once
/// \brief A tool plug-in for the program's tests. Its menu placement comes from properties of the
/// application object at the time the host asks ("apptest.tool.menu", ".item", ".before",
/// ".icon"); it counts its windows in the property "apptest.tool.shown".

#include "hxcore/plugin/CHXToolPluginBase.h"

#include <QPointer>
#include <QWidget>

class CAppTestToolPlugin : public CHXToolPluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.apptest.tool")
    Q_INTERFACES(CHXToolPluginBase)

public:
    CAppTestToolPlugin();
    ~CAppTestToolPlugin() override;

    int pluginMenu() override;
    QAction* pluginAction() override;
    QIcon pluginIcon() override;
    QString PluginMenuItem() override;
    QString MenuItemBefore() override;
    void init() override {}
    void show() override;
    bool createObject() override;
    bool isVisible() override { return m_pWindow && m_pWindow->isVisible(); }
    void signalAddWidgetToWorkspace(QWidget* pWidget) override { emit addWidgetToWorkspace(pWidget); }
    void signalUpdateToolPluginValidity(QAction* pAction, bool bEnabled, bool bSequenceText) override
    {
        emit updateToolPluginValidity(pAction, bEnabled, bSequenceText);
    }

private:
    QAction* m_pAction = nullptr;
    QPointer<QWidget> m_pWindow;
};
