#pragma once
/// \brief A palette plug-in for the tests: the palette "Test Palette" at position 5 with a menu
/// action in the Tools menu. It records in dynamic properties what reached it: "executeCalls",
/// "lastPaletteName" (visible-palette announcements), "last3DScene" and "lastStatus".

#include "hxcore/plugin/CHXToolPalettePluginBase.h"

#include <QPointer>
#include <QWidget>

class CHXSTestPalettePlugin : public CHXToolPalettePluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.test.paletteplugin")
    Q_INTERFACES(CHXToolPalettePluginBase)

public:
    CHXSTestPalettePlugin();
    ~CHXSTestPalettePlugin() override;

    void init() override;
    QWidget* getPalette() override;
    QString getPaletteName() override { return QStringLiteral("Test Palette"); }
    int getPaletteLocation() override { return 5; }
    void executePlugin() override;
    bool defaultVisibilityForPluggin() override { return true; }
    bool hasMenuBasedAction() override { return true; }
    int pluginMenu() override { return 0; }
    QAction* pluginAction() override;
    QString PluginMenuItem() override { return QStringLiteral("Test Palette Action"); }

public slots:
    void onSignalUpdatePluginPalette(QString strPaletteName) override;
    void onSignal3DSceneChanged(QString strPaletteName) override;
    void onToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER eStatus) override;

private:
    QPointer<QWidget> m_pPalette;
    QAction* m_pAction = nullptr;
};
