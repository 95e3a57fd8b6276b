#include "hxcore/plugin/CHXToolPalettePluginBase.h"

namespace {
// The status and reconstruction aliases travel in textual connections; they are known to the
// meta-type system from the moment hxcore is loaded.
const int g_registered = (qRegisterMetaType<ETOOLPALETTE_PLUGIN_STATUS_MODIFIER>("ETOOLPALETTE_PLUGIN_STATUS_MODIFIER"),
                          qRegisterMetaType<RECONTYPE>("RECONTYPE"), 0);
} // namespace

CHXToolPalettePluginBase::~CHXToolPalettePluginBase() {}

void CHXToolPalettePluginBase::executePlugin()
{
    // A palette without a menu action has nothing to run.
}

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

void CHXToolPalettePluginBase::onSignalDatasetChanged(CHXSDataset*)
{
    // A palette that follows the active dataset overrides this; others ignore it.
}

void CHXToolPalettePluginBase::onSignalSequenceChanged(CHXSSequenceDataset*)
{
    // A palette that follows the active sequence overrides this; others ignore it.
}

void CHXToolPalettePluginBase::onSignalDatasetRemoved(CHXSDataset*)
{
    // Only a palette that keeps a dataset pointer has one to forget.
}

void CHXToolPalettePluginBase::onSignalSequenceAdded(CHXSSequenceDataset*)
{
    // Only a palette that lists sequences needs to hear of a new one.
}

void CHXToolPalettePluginBase::onSignalSequenceRemoved(CHXSSequenceDataset*)
{
    // Only a palette that keeps a sequence pointer has one to forget.
}

void CHXToolPalettePluginBase::onSignalROIModified(QString)
{
    // Only a palette that measures ROIs recomputes for a changed one.
}

void CHXToolPalettePluginBase::onSignalROIDeleted()
{
    // Only a palette that measures ROIs recomputes for a deleted one.
}

void CHXToolPalettePluginBase::onSignalupdateROIList()
{
    // Only a palette that lists ROIs refills its list.
}

void CHXToolPalettePluginBase::onSignalUpdatePluginPalette(QString)
{
    // Only a palette that redraws on request overrides this.
}

void CHXToolPalettePluginBase::onAdvancedOptionChanged(bool)
{
    // Only a palette with advanced controls shows or hides them.
}

void CHXToolPalettePluginBase::onSignalUpdateValidity(QWidget*, bool)
{
    // Only a palette whose use depends on another's validity listens here.
}

void CHXToolPalettePluginBase::onSignalSelectOrganDatabase(QString&, QMutex&)
{
    // Only a palette with organ sets loads one; the caller's mutex stays with it.
}

void CHXToolPalettePluginBase::onSignalAskToSaveResults()
{
    // Only a palette that holds results has any to offer for saving.
}

void CHXToolPalettePluginBase::onSignalLoadFile(QString, bool, ESTATUS*, downloaded_save_data*)
{
    // Only a palette that opens its own files overrides this; the status is left as the caller set it.
}

void CHXToolPalettePluginBase::signalChangeSeqWndUnit(const QString&, EDISPLAYUNIT)
{
    // Only a palette that shows values in a display unit follows a change of unit.
}

void CHXToolPalettePluginBase::signalCreateSequence(QString, bool)
{
    // Only a palette that builds sequences overrides this.
}

void CHXToolPalettePluginBase::onSignalBinningChanged(bool)
{
    // Only a palette whose work depends on binning follows the change.
}

void CHXToolPalettePluginBase::onSignalUpdateSPUMTools(SSpecUnmixControls*)
{
    // Only the spectral-unmixing palette shows these controls.
}

void CHXToolPalettePluginBase::onSignalAddWidgetToWorkspace(QWidget*)
{
    // Only a palette that places windows in the workspace overrides this.
}

void CHXToolPalettePluginBase::onSignalMakeMeasurement(bool, bool)
{
    // Only a palette that measures overrides this.
}

void CHXToolPalettePluginBase::onSignalCopyToClipboard(QString)
{
    // Only a palette with a view of its own has something to copy.
}

void CHXToolPalettePluginBase::onSignal3DViewChanged(bool)
{
    // Only a palette that works on the 3D view follows its switch.
}

void CHXToolPalettePluginBase::onSignalApplyQuantificationResult(RECONTYPE)
{
    // Only a palette that holds a quantification result applies it.
}

void CHXToolPalettePluginBase::onSignalDatabaseChanged()
{
    // Only a palette that reads the optical database reloads it.
}

void CHXToolPalettePluginBase::onSignalGetPrintPixmap(bool)
{
    // Only a palette with a view of its own has something to print.
}

void CHXToolPalettePluginBase::onHideAllGraphWindows()
{
    // Only a palette with graph windows of its own hides them.
}

void CHXToolPalettePluginBase::onSignal3DSceneChanged(QString)
{
    // Only a palette that shows the 3D scene redraws for another palette's change.
}

void CHXToolPalettePluginBase::onSignalTransformObjectChanged(QString)
{
    // Only a palette that moves 3D objects follows the transform tool.
}

void CHXToolPalettePluginBase::onRestoreWindows(bool)
{
    // Only a palette with windows of its own brings them back to the main display.
}

void CHXToolPalettePluginBase::onLoadUnmixDlg()
{
    // Only the spectral-unmixing palette opens this dialog.
}

void CHXToolPalettePluginBase::onDatasetSavedSignal()
{
    // Only a palette that keeps results next to a dataset follows its save.
}

void CHXToolPalettePluginBase::onLoadResultsSignal(QString, QString)
{
    // Only a palette that holds results loads them.
}

void CHXToolPalettePluginBase::onToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER)
{
    // Only a palette that depends on another palette's state follows its change.
}
