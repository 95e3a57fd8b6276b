#pragma once
/// \brief A tool plug-in for the tests: a menu item in the Tools menu, a small tool window, and
/// its own slot for the 3D-view notification. The slot records what it received in the dynamic
/// properties "threeDViewCalls" (count) and "threeDViewValue" (last value).

#include "hxcore/plugin/CHXToolPluginBase.h"

#include <QPointer>
#include <QWidget>

class CHXSTestToolPlugin : public CHXToolPluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.test.toolplugin")
    Q_INTERFACES(CHXToolPluginBase)

public:
    CHXSTestToolPlugin();
    ~CHXSTestToolPlugin() override;

    int pluginMenu() override { return 0; }
    QAction* pluginAction() override;
    QIcon pluginIcon() override { return QIcon(); }
    QString PluginMenuItem() override { return QStringLiteral("Test Tool"); }
    QString MenuItemBefore() override { return QString(); }
    void init() override {}
    void show() override;
    bool createObject() override;
    bool isVisible() override { return m_pWindow && m_pWindow->isVisible(); }
    void signalAddWidgetToWorkspace(QWidget* pWidget) override { emit addWidgetToWorkspace(pWidget); }
    void signalUpdateToolPluginValidity(QAction* pAction, bool bEnabled, bool bSequenceText) override
    {
        emit updateToolPluginValidity(pAction, bEnabled, bSequenceText);
    }

public slots:
    void onSignalPlugin3DViewChanged(bool bChanged);

private:
    QAction* m_pAction = nullptr;
    QPointer<QWidget> m_pWindow;
};
