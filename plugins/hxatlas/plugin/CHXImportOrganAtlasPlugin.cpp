#include "plugin/CHXImportOrganAtlasPlugin.h"

#include "CHXSImportOrganAtlas.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QAction>

namespace {
const QString kItem = QStringLiteral("Organ Atlas...");
} // namespace

CHXImportOrganAtlasPlugin::CHXImportOrganAtlasPlugin()
    : CHXMenuToolPlugin(1, QStringLiteral("Import:") + kItem, QStringLiteral("Import:DICOM"), kItem)
{
    // The tool is always there to be asked; the program never hides it.
    m_bVisible = true;
}

CHXImportOrganAtlasPlugin::~CHXImportOrganAtlasPlugin() = default;

void CHXImportOrganAtlasPlugin::init()
{
    // The dialog is made and run by createObject; there is no state to reset.
}

void CHXImportOrganAtlasPlugin::show()
{
    // createObject runs the dialog modally, so there is nothing left to show.
}

bool CHXImportOrganAtlasPlugin::createObject()
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (!pActive || !pActive->getIsSequenceWindow())
        return false;
    if (refuseWhileLoading(pActive->getSequenceDataset(), QStringLiteral("Import Organ Atlas")))
        return false;
    if (CHXProcess::getDisableUserInteraction())
        return false;
    CHXSImportOrganAtlas oDialog(nullptr, QStringLiteral("Import Organ Atlas"), true, Qt::Dialog);
    oDialog.exec();
    return true;
}

void CHXImportOrganAtlasPlugin::signalAddWidgetToWorkspace(QWidget*)
{
    // The dialog is modal and never joins the workspace.
}

bool CHXImportOrganAtlasPlugin::qualifies(CHXSSequenceDataset* pSequence)
{
    return pSequence && (pSequence->isSLASequence() || pSequence->isCTSequence(false));
}

void CHXImportOrganAtlasPlugin::setEnabledState(bool bEnabled)
{
    signalUpdateToolPluginValidity(pluginAction(), bEnabled, false);
}

void CHXImportOrganAtlasPlugin::onSignalDatasetChanged(CHXSDataset*)
{
    setEnabledState(false);
}

void CHXImportOrganAtlasPlugin::onSignalSequenceAdded(CHXSSequenceDataset* pSequence)
{
    setEnabledState(qualifies(pSequence));
}

void CHXImportOrganAtlasPlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    setEnabledState(qualifies(pSequence));
}

void CHXImportOrganAtlasPlugin::onSignalSequenceRemoved(CHXSSequenceDataset*)
{
    setEnabledState(false);
}

void CHXImportOrganAtlasPlugin::onSignalUpdatePluginMenu(QString)
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    setEnabledState(pActive && pActive->getIsSequenceWindow() && qualifies(pActive->getSequenceDataset()));
}
