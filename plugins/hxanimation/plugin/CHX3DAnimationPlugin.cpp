/*
 * Creates the animation dialog on demand, binds it to the window of the current sequence and
 * enables the tool only while that window shows its 3D tab. The dialog is kept in m_pToolWindow
 * and read back through getAnimationDlg(); the slots test it for null, since it may not have been
 * opened yet. Sequence and tab changes switch the tool on or off and hide the dialog when the 3D
 * tab is left. A change of the view clears the dialog, unless the dialog's ignore flag says that
 * it caused the change itself.
 */
#include "plugin/CHX3DAnimationPlugin.h"

#include "dialog/CHX3DAnimationDlg.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include <QAction>
#include <QApplication>

namespace {
const QString kItem = QStringLiteral("3D Animation");
// Compared with the tab names of the sequence window regardless of case. It has to match the tab's
// text, or the tool stays disabled.
const QString k3DView = QStringLiteral("3D View");
} // namespace

CHX3DAnimationPlugin::CHX3DAnimationPlugin()
    : CHXMenuToolPlugin(0, kItem, QString())
{
}

CHX3DAnimationPlugin::~CHX3DAnimationPlugin() = default;

void CHX3DAnimationPlugin::show()
{
    CHXMenuToolPlugin::show();
    // Raised as well as activated, so that a dialog that is already open comes out from behind
    // other windows.
    if (CHX3DAnimationDlg* pDialog = getAnimationDlg()) {
        pDialog->activateWindow();
        pDialog->raise();
    }
}

bool CHX3DAnimationPlugin::createObject()
{
    return getAnimationDlg() ? true : createAnimationDlg();
}

bool CHX3DAnimationPlugin::createAnimationDlg()
{
    if (getAnimationDlg())
        return true;
    auto* pDialog = new CHX3DAnimationDlg(QApplication::activeWindow(), Qt::WindowFlags());
    m_pToolWindow = pDialog;
    if (m_pToolWindow) {
        signalAddWidgetToWorkspace(pDialog);
        // Changing the window flags hides a widget that is already shown, so this is done once at
        // creation and not on a later show.
        pDialog->setWindowFlags((pDialog->windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowMaximizeButtonHint);
        pDialog->setFixedSize(270, 450);
    }
    return true;
}

CHX3DAnimationDlg* CHX3DAnimationPlugin::getAnimationDlg() const
{
    return toolWindow<CHX3DAnimationDlg>();
}

void CHX3DAnimationPlugin::signalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

void CHX3DAnimationPlugin::updateValidity(bool bValid)
{
    signalUpdateToolPluginValidity(pluginAction(), bValid, false);
}

bool CHX3DAnimationPlugin::hideOpenDialog()
{
    CHX3DAnimationDlg* pDialog = getAnimationDlg();
    if (!pDialog)
        return false;
    // A minimised dialog counts as open and is hidden too. The result tells whether anything was
    // hidden.
    if (!pDialog->isVisible() && pDialog->windowState() != Qt::WindowMinimized)
        return false;
    pDialog->hide();
    return true;
}

void CHX3DAnimationPlugin::onSignalDatasetChanged(CHXSDataset*)
{
    // The new dataset's sequence is not known at this point, so the tool is disabled and the
    // dialog unbound; onSignalSequenceChanged() binds it again.
    updateValidity(false);
    if (getAnimationDlg())
        getAnimationDlg()->setSequenceWindow(nullptr);
    hideOpenDialog();
}

void CHX3DAnimationPlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    // A sequence without a window changes neither the binding nor the state of the tool.
    if (!pWindow)
        return;
    const QString strTab = pWindow->getCurrentTabName();
    // The dialog follows the sequence whatever tab is shown; the tab decides only whether the tool
    // is enabled and the dialog may stay open.
    if (getAnimationDlg())
        getAnimationDlg()->setSequenceWindow(pWindow);
    if (strTab.compare(k3DView, Qt::CaseInsensitive) == 0) {
        updateValidity(true);
    } else {
        updateValidity(false);
        hideOpenDialog();
    }
}

void CHX3DAnimationPlugin::onSignalDatasetRemoved(CHXSDataset*)
{
    // Animations are kept per sequence; a dataset going away leaves them as they are.
}

void CHX3DAnimationPlugin::onSignalSequenceAdded(CHXSSequenceDataset* pSequence)
{
    // The unique connection keeps a sequence that is announced twice from running the slot twice
    // for each tab change.
    if (CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr)
        connect(pWindow, SIGNAL(updatePluginPalette(QString)), this, SLOT(onSignalUpdatePluginPalette(QString)),
                Qt::UniqueConnection);
}

void CHX3DAnimationPlugin::onSignalUpdatePluginPalette(QString strTabName)
{
    if (strTabName.compare(k3DView, Qt::CaseInsensitive) == 0) {
        updateValidity(true);
    } else {
        updateValidity(false);
        hideOpenDialog();
    }
}

void CHX3DAnimationPlugin::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    CHX3DAnimationDlg* pDialog = getAnimationDlg();
    if (!pDialog)
        return;
    // Told before the visibility is looked at, because a hidden dialog has to learn of the removed
    // sequence as well.
    pDialog->onSequenceRemoved(pSequence);
    if (pDialog->isVisible() || pDialog->windowState() == Qt::WindowMinimized) {
        // The special window states are cleared before hiding, so that the dialog does not come
        // back minimised.
        pDialog->setWindowState(pDialog->windowState()
                                & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        pDialog->hide();
        m_bVisible = true;
    }
}

void CHX3DAnimationPlugin::onSignalROIModified(QString)
{
    // Key frames hold camera and scene states, not ROIs: a moved ROI changes nothing here.
}

void CHX3DAnimationPlugin::onSignalROIDeleted()
{
    // Key frames hold camera and scene states, not ROIs: a deleted ROI changes nothing here.
}

void CHX3DAnimationPlugin::onSignalupdateROIList()
{
    // Key frames hold camera and scene states, not ROIs: the ROI list is not shown here.
}

void CHX3DAnimationPlugin::onSignalPlugin3DViewChanged(bool)
{
    CHX3DAnimationDlg* pDialog = getAnimationDlg();
    if (!pDialog)
        return;
    // Applying a frame changes the view too, and clearing the dialog then would empty it in the
    // middle of a play. The flag is dropped after each signal, so it covers one change and the
    // next one from elsewhere clears the dialog again.
    if (!pDialog->isIgnoring3DViewChange())
        pDialog->clearDialogUI();
    pDialog->setIgnore3DViewChange(false);
}
