#include "hxcore/plugin/CHXToolPalettePluginBase.h"

namespace {
// The status and reconstruction aliases travel in textual connections; they are known to the
// meta-type system from the moment hxcore is loaded.
const int g_registered = (qRegisterMetaType<ETOOLPALETTE_PLUGIN_STATUS_MODIFIER>("ETOOLPALETTE_PLUGIN_STATUS_MODIFIER"),
                          qRegisterMetaType<RECONTYPE>("RECONTYPE"), 0);
} // namespace

CHXToolPalettePluginBase::~CHXToolPalettePluginBase() {}

// A palette without a menu action has nothing to run.
void CHXToolPalettePluginBase::executePlugin() {}

bool CHXToolPalettePluginBase::defaultVisibilityForPluggin()
{
    return false;
}

bool CHXToolPalettePluginBase::hasMenuBasedAction()
{
    return false;
}

int CHXToolPalettePluginBase::pluginMenu()
{
    return -1;
}

QAction* CHXToolPalettePluginBase::pluginAction()
{
    return nullptr;
}

QIcon CHXToolPalettePluginBase::pluginIcon()
{
    return QIcon();
}

QString CHXToolPalettePluginBase::PluginMenuItem()
{
    return QString();
}

QString CHXToolPalettePluginBase::MenuItemBefore()
{
    return QString();
}

// The notices the program sends every palette plug-in: a palette ignores those it does not override.
void CHXToolPalettePluginBase::onSignalDatasetChanged(CHXSDataset*) {}
void CHXToolPalettePluginBase::onSignalSequenceChanged(CHXSSequenceDataset*) {}
void CHXToolPalettePluginBase::onSignalDatasetRemoved(CHXSDataset*) {}
void CHXToolPalettePluginBase::onSignalSequenceAdded(CHXSSequenceDataset*) {}
void CHXToolPalettePluginBase::onSignalSequenceRemoved(CHXSSequenceDataset*) {}
void CHXToolPalettePluginBase::onSignalROIModified(QString) {}
void CHXToolPalettePluginBase::onSignalROIDeleted() {}
void CHXToolPalettePluginBase::onSignalupdateROIList() {}
void CHXToolPalettePluginBase::onSignalUpdatePluginPalette(QString) {}
void CHXToolPalettePluginBase::onAdvancedOptionChanged(bool) {}
void CHXToolPalettePluginBase::onSignalUpdateValidity(QWidget*, bool) {}
void CHXToolPalettePluginBase::onSignalSelectOrganDatabase(QString&, QMutex&) {}
void CHXToolPalettePluginBase::onSignalAskToSaveResults() {}
void CHXToolPalettePluginBase::onSignalLoadFile(QString, bool, ESTATUS*, downloaded_save_data*) {}
void CHXToolPalettePluginBase::signalChangeSeqWndUnit(const QString&, EDISPLAYUNIT) {}
void CHXToolPalettePluginBase::signalCreateSequence(QString, bool) {}
void CHXToolPalettePluginBase::onSignalBinningChanged(bool) {}
void CHXToolPalettePluginBase::onSignalUpdateSPUMTools(SSpecUnmixControls*) {}
void CHXToolPalettePluginBase::onSignalAddWidgetToWorkspace(QWidget*) {}
void CHXToolPalettePluginBase::onSignalMakeMeasurement(bool, bool) {}
void CHXToolPalettePluginBase::onSignalCopyToClipboard(QString) {}
void CHXToolPalettePluginBase::onSignal3DViewChanged(bool) {}
void CHXToolPalettePluginBase::onSignalApplyQuantificationResult(RECONTYPE) {}
void CHXToolPalettePluginBase::onSignalDatabaseChanged() {}
void CHXToolPalettePluginBase::onSignalGetPrintPixmap(bool) {}
void CHXToolPalettePluginBase::onHideAllGraphWindows() {}
void CHXToolPalettePluginBase::onSignal3DSceneChanged(QString) {}
void CHXToolPalettePluginBase::onSignalTransformObjectChanged(QString) {}
void CHXToolPalettePluginBase::onRestoreWindows(bool) {}
void CHXToolPalettePluginBase::onLoadUnmixDlg() {}
void CHXToolPalettePluginBase::onDatasetSavedSignal() {}
void CHXToolPalettePluginBase::onLoadResultsSignal(QString, QString) {}
void CHXToolPalettePluginBase::onToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER) {}
