/*
 * Offers the DICOM export of a 3D scene as a menu tool and manages its dialog. createObject makes
 * the dialog on first use and prepares it for the active window's sequence; show then displays it,
 * or does nothing if there is no dialog. Apart from that, the slots for sequence, dataset and 3D
 * view changes test the sequence with qualifies and show or hide the menu item to match.
 */
#include "plugin/CHXDicom3DExporterPlugin.h"

#include "dialog/CHX3DDicomExporterDialog.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QAction>

namespace {
const QString kItem = QStringLiteral("3D Scene as DICOM");
} // namespace

CHXDicom3DExporterPlugin::CHXDicom3DExporterPlugin()
    : CHXMenuToolPlugin(1, QStringLiteral("Export:") + kItem, QStringLiteral("Export:DICOM"), kItem, EnabledWhenMade | NoSequenceText)
{
}

CHXDicom3DExporterPlugin::~CHXDicom3DExporterPlugin() = default;

void CHXDicom3DExporterPlugin::show()
{
    CHX3DDicomExporterDialog* pDialog = get3DDicomExporterWnd();
    if (!pDialog)
        return;
    // Set before show, since Qt does not apply a modality change to a window that is already
    // visible.
    pDialog->setWindowModality(Qt::ApplicationModal);
    pDialog->show();
}

void CHXDicom3DExporterPlugin::signalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

CHX3DDicomExporterDialog* CHXDicom3DExporterPlugin::get3DDicomExporterWnd() const
{
    return toolWindow<CHX3DDicomExporterDialog>();
}

CHX3DDicomExporterDialog* CHXDicom3DExporterPlugin::init3DDicomExporterWnd()
{
    auto* pDialog = new CHX3DDicomExporterDialog(nullptr, "3D DICOM Exporter", Qt::Dialog);
    // The pointer must be stored first, because the return value is read back through the getter.
    m_pToolWindow = pDialog;
    pDialog->setWindowTitle(tr("3D Scene Exporter"));
    pDialog->hide();
    return get3DDicomExporterWnd();
}

bool CHXDicom3DExporterPlugin::createObject()
{
    // The dialog is created once and reused; the result tells whether the active window has
    // something to export.
    if (!get3DDicomExporterWnd())
        init3DDicomExporterWnd()->hide();
    return initializeDICOMExporterWnd();
}

CHXSSequenceDataset* CHXDicom3DExporterPlugin::activeSequence()
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (!pActive)
        return nullptr;
    // A sequence window knows its sequence itself; other windows lead to it through their dataset.
    // A missing window or dataset gives null.
    if (pActive->getIsSequenceWindow())
        return pActive->getSequenceDataset();
    CHXSDataset* pDataset = pActive->getDataset();
    return pDataset ? pDataset->getSequenceDataset() : nullptr;
}

bool CHXDicom3DExporterPlugin::initializeDICOMExporterWnd()
{
    if (!CHXSChildWindow::getActiveChildWnd())
        return false;
    CHXSSequenceDataset* pSequence = activeSequence();
    // Without a sequence behind the window there is nothing to export: a dialog prepared for
    // another sequence is not offered.
    if (!pSequence)
        return false;
    const QString strID = pSequence->getSequenceID();
    C3DMesh* pMesh = pSequence->get3DMesh();
    C3DVolume* pVolume = pSequence->get3DVolume();
    const bool bMesh = pMesh && pMesh->isValid() && pMesh->isDisplayed();
    const bool bVolume = pVolume && pVolume->isValid() && pVolume->isDisplayed();
    if (bMesh || bVolume) {
        // The identifier goes first, because initializeUIParams looks the sequence up by it.
        get3DDicomExporterWnd()->setSequenceID(strID);
        get3DDicomExporterWnd()->initializeUIParams();
        return true;
    }
    // A valid mesh that reaches this point is merely not displayed, hence the two texts.
    const QString strText = pMesh && pMesh->isValid() ? strID + tr(" does not contain any visible surface.\n")
                                                      : strID + tr(" does not contain any valid surface.\n");
    CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(), strText, tr("&OK"), QString(), QString(), 0, -1);
    // A dialog prepared for another sequence must not stay open.
    get3DDicomExporterWnd()->close();
    return false;
}

bool CHXDicom3DExporterPlugin::qualifies(CHXSSequenceDataset* pSequence)
{
    // Unlike initializeDICOMExporterWnd, this does not ask whether the mesh is displayed: a hidden
    // surface keeps the menu item, and the warning comes when the tool is used.
    if (!pSequence || !(pSequence->isSLASequence() || pSequence->isCTSequence(false)))
        return false;
    C3DMesh* pMesh = pSequence->get3DMesh();
    return pMesh && pMesh->isValid();
}

void CHXDicom3DExporterPlugin::setMenuVisible(bool bShow)
{
    QAction* pAction = CHXUtilityFns::getAction(QStringLiteral("3D Scene As DICOM..."));
    if (!pAction)
        return;
    pAction->setVisible(false);
    if (bShow)
        pAction->setVisible(true);
}

void CHXDicom3DExporterPlugin::onSignalDatasetChanged(CHXSDataset* pDataset)
{
    // Stricter than the sequence slots, as the dataset itself must be SLA too. A null dataset
    // hides the item.
    setMenuVisible(pDataset && pDataset->isSLADataset() && qualifies(pDataset->getSequenceDataset()));
    signalUpdateToolPluginValidity(pluginAction(), true, true);
}

void CHXDicom3DExporterPlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    setMenuVisible(qualifies(pSequence));
    signalUpdateToolPluginValidity(pluginAction(), true, true);
}

void CHXDicom3DExporterPlugin::onSignalSequenceAdded(CHXSSequenceDataset* pSequence)
{
    onSignalSequenceChanged(pSequence);
}

void CHXDicom3DExporterPlugin::onAdvancedOptionChanged(bool)
{
    // The export item does not depend on the advanced options.
}

void CHXDicom3DExporterPlugin::onSignalUpdatePluginMenu(QString)
{
    // Without an active window the item is hidden before a sequence is looked up.
    setMenuVisible(CHXSChildWindow::getActiveChildWnd() && qualifies(activeSequence()));
}

void CHXDicom3DExporterPlugin::onSignalPlugin3DViewChanged(bool)
{
    onSignalUpdatePluginMenu(QString());
}
