#pragma once
/// \brief A palette plug-in for the program's tests. Its name, menu action and icon come from
/// properties of the application object ("apptest.palette.name", ".menuaction", ".menu", ".item",
/// ".before", ".icon"); it counts the calls of its action in "apptest.palette.executed".

#include "hxcore/plugin/CHXToolPalettePluginBase.h"

#include <QPointer>
#include <QWidget>

class CAppTestPalettePlugin : public CHXToolPalettePluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.apptest.palette")
    Q_INTERFACES(CHXToolPalettePluginBase)

public:
    CAppTestPalettePlugin();
    ~CAppTestPalettePlugin() override;

    void init() override {}
    QWidget* getPalette() override;
    QString getPaletteName() override;
    int getPaletteLocation() override { return 3; }
    void executePlugin() override;
    bool hasMenuBasedAction() override;
    int pluginMenu() override;
    QAction* pluginAction() override;
    QIcon pluginIcon() override;
    QString PluginMenuItem() override;
    QString MenuItemBefore() override;

private:
    QPointer<QWidget> m_pPalette;
    QAction* m_pAction = nullptr;
};
