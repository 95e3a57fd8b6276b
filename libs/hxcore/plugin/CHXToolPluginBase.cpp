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

// The notices the program sends every tool plug-in: a tool ignores those it does not override.
void CHXToolPluginBase::onSignalDatasetChanged(CHXSDataset*) {}
void CHXToolPluginBase::onSignalSequenceChanged(CHXSSequenceDataset*) {}
void CHXToolPluginBase::onSignalDatasetRemoved(CHXSDataset*) {}
void CHXToolPluginBase::onSignalSequenceAdded(CHXSSequenceDataset*) {}
void CHXToolPluginBase::onSignalSequenceRemoved(CHXSSequenceDataset*) {}
void CHXToolPluginBase::onSignalROIModified(QString) {}
void CHXToolPluginBase::onSignalROIDeleted() {}
void CHXToolPluginBase::onSignalupdateROIList() {}
void CHXToolPluginBase::onAdvancedOptionChanged(bool) {}
void CHXToolPluginBase::onSignalCopyToClipboard(QString) {}
void CHXToolPluginBase::onSignalGetPrintPixmap(bool) {}
void CHXToolPluginBase::onSignalSaveToTessaly() {}
void CHXToolPluginBase::onSignalUpdatePluginMenu(QString) {}
