#include "hxcore/plugin/CHXToolPluginBase.h"

CHXToolPluginBase::~CHXToolPluginBase() {}

bool CHXToolPluginBase::defaultVisibilityForPluggin()
{
    return false;
}

bool CHXToolPluginBase::hasPreferenceWidget()
{
    return false;
}

QWidget* CHXToolPluginBase::getPreferenceWidget()
{
    return nullptr;
}

void CHXToolPluginBase::onSignalDatasetChanged(CHXSDataset*)
{
    // A tool that follows the active dataset overrides this; others ignore it.
}

void CHXToolPluginBase::onSignalSequenceChanged(CHXSSequenceDataset*)
{
    // A tool that follows the active sequence overrides this; others ignore it.
}

void CHXToolPluginBase::onSignalDatasetRemoved(CHXSDataset*)
{
    // Only a tool that keeps a dataset pointer has one to forget.
}

void CHXToolPluginBase::onSignalSequenceAdded(CHXSSequenceDataset*)
{
    // Only a tool that lists sequences needs to hear of a new one.
}

void CHXToolPluginBase::onSignalSequenceRemoved(CHXSSequenceDataset*)
{
    // Only a tool that keeps a sequence pointer has one to forget.
}

void CHXToolPluginBase::onSignalROIModified(QString)
{
    // Only a tool that shows ROIs redraws for a changed one.
}

void CHXToolPluginBase::onSignalROIDeleted()
{
    // Only a tool that shows ROIs redraws for a deleted one.
}

void CHXToolPluginBase::onSignalupdateROIList()
{
    // Only a tool that lists ROIs refills its list.
}

void CHXToolPluginBase::onAdvancedOptionChanged(bool)
{
    // Only a tool with advanced controls shows or hides them.
}

void CHXToolPluginBase::onSignalCopyToClipboard(QString)
{
    // Only a tool with a window of its own has something to copy.
}

void CHXToolPluginBase::onSignalGetPrintPixmap(bool)
{
    // Only a tool with a window of its own has something to print.
}

void CHXToolPluginBase::onSignalSaveToTessaly()
{
    // Only a tool that talks to the data server saves the dataset there.
}

void CHXToolPluginBase::onSignalUpdatePluginMenu(QString)
{
    // Only a tool whose menu item changes with the user updates it.
}
