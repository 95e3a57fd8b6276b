/*
 * Builds the palette widget and its menu action on first request, and keeps the runs and
 * notifications it receives as dynamic properties, which a test can read through plain QObject
 * calls.
 */
#include "TestPalettePlugin.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

CHXSTestPalettePlugin::CHXSTestPalettePlugin()
{
    // Set up front so that a reader finds 0, not an invalid QVariant, before the first run.
    setProperty("executeCalls", 0);
}

CHXSTestPalettePlugin::~CHXSTestPalettePlugin()
{
    // The tool palette normally deletes the palette with its stack; one never inserted goes here.
    delete m_pPalette;
}

void CHXSTestPalettePlugin::init()
{
    m_pPalette = nullptr;
}

QWidget* CHXSTestPalettePlugin::getPalette()
{
    // The QPointer turns null when the widget is deleted elsewhere, so a later call builds a new
    // one instead of returning a dangling pointer.
    if (!m_pPalette) {
        m_pPalette = new QWidget;
        m_pPalette->setObjectName(getPaletteName());
        auto* pLayout = new QVBoxLayout(m_pPalette);
        pLayout->addWidget(new QLabel(QStringLiteral("Test palette content"), m_pPalette));
        m_pPalette->resize(200, 80);
    }
    return m_pPalette;
}

void CHXSTestPalettePlugin::executePlugin()
{
    setProperty("executeCalls", property("executeCalls").toInt() + 1);
}

QAction* CHXSTestPalettePlugin::pluginAction()
{
    if (!m_pAction) {
        m_pAction = new QAction(PluginMenuItem(), this);
        m_pAction->setObjectName(PluginMenuItem());
    }
    return m_pAction;
}

void CHXSTestPalettePlugin::onSignalUpdatePluginPalette(QString strPaletteName)
{
    setProperty("lastPaletteName", strPaletteName);
}

void CHXSTestPalettePlugin::onSignal3DSceneChanged(QString strPaletteName)
{
    setProperty("last3DScene", strPaletteName);
}

void CHXSTestPalettePlugin::onToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER eStatus)
{
    setProperty("lastStatus", static_cast<int>(eStatus));
}
