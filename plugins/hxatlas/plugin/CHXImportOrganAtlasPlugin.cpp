#include "plugin/CHXImportOrganAtlasPlugin.h"

#include "CHXSImportOrganAtlas.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QAction>
#include <QMessageBox>

namespace {
const QString kItem = QStringLiteral("Organ Atlas...");
} // namespace

CHXImportOrganAtlasPlugin::CHXImportOrganAtlasPlugin() = default;

CHXImportOrganAtlasPlugin::~CHXImportOrganAtlasPlugin() = default;

int CHXImportOrganAtlasPlugin::pluginMenu()
{
    return 1;
}

QAction* CHXImportOrganAtlasPlugin::pluginAction()
{
    if (!m_pAction) {
        m_pAction = new QAction(kItem, this);
        m_pAction->setObjectName(kItem);
    }
    return m_pAction;
}

QIcon CHXImportOrganAtlasPlugin::pluginIcon()
{
    return QIcon();
}

QString CHXImportOrganAtlasPlugin::PluginMenuItem()
{
    return QStringLiteral("Import:") + kItem;
}

QString CHXImportOrganAtlasPlugin::MenuItemBefore()
{
    return QStringLiteral("Import:DICOM");
}

void CHXImportOrganAtlasPlugin::init()
{
    // The dialog is made and run by createObject; there is no state to reset.
}

void CHXImportOrganAtlasPlugin::show()
{
    // createObject runs the dialog modally, so there is nothing left to show.
}

bool CHXImportOrganAtlasPlugin::isVisible()
{
    return true;
}

bool CHXImportOrganAtlasPlugin::createObject()
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (!pActive || !pActive->getIsSequenceWindow())
        return false;
    if (CHXPreference::isSequenceLoading(pActive->getSequenceDataset())) {
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                    tr("This sequence dataset is being loaded and therefore not ready for 'Import Organ "
                                       "Atlas'. Please try again when the dataset is fully loaded."),
                                    QMessageBox::Ok);
        return false;
    }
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

void CHXImportOrganAtlasPlugin::signalUpdateToolPluginValidity(QAction* pAction, bool bEnabled, bool bSequenceText)
{
    emit updateToolPluginValidity(pAction, bEnabled, bSequenceText);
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
