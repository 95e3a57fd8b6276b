#include "plugin/CHXTransIllumOverviewPlugin.h"

#include "CHXTransIllumOverview.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QAction>
#include <QMessageBox>

namespace {
const QString kItem = QStringLiteral("Transillumination Overview");
} // namespace

CHXTransIllumOverviewPlugin::CHXTransIllumOverviewPlugin()
    : CHXMenuToolPlugin(0, kItem, QStringLiteral("Image Math"))
{
}

// The builder has no parent and lives until the program ends.
CHXTransIllumOverviewPlugin::~CHXTransIllumOverviewPlugin() = default;

void CHXTransIllumOverviewPlugin::init()
{
    m_pBuilder = nullptr;
    m_bVisible = false;
}

void CHXTransIllumOverviewPlugin::show()
{
    // The overview opens through the host's loading; the tool has no window of its own to show.
}

void CHXTransIllumOverviewPlugin::signalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

CHXTransIllumOverview* CHXTransIllumOverviewPlugin::builder() const
{
    return m_pBuilder;
}

bool CHXTransIllumOverviewPlugin::qualifies(CHXSSequenceDataset* pSequence)
{
    return pSequence && pSequence->isTransIlluminationSequence() && !pSequence->isLoadedAsAGroup()
        && !pSequence->isTransIllumOverviewResultSequence();
}

bool CHXTransIllumOverviewPlugin::createObject()
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (!pActive)
        return false;
    CHXSSequenceDataset* pSequence = pActive->getIsSequenceWindow() ? pActive->getSequenceDataset() : nullptr;
    if (pSequence) {
        if (refuseWhileLoading(pSequence, kItem))
            return false;
        if (pSequence->getSequenceInfoPath().isEmpty()) {
            const int nAnswer = CHXSMessageBox::warning(
                nullptr, CHXUtilityFns::getAppName(),
                tr("This sequence dataset need to be saved to the disk before using 'Transillumination Overview' on "
                   "it.\nDo you want to save and continue?"),
                QMessageBox::Yes, QMessageBox::No);
            if (nAnswer != QMessageBox::Yes || pActive->saveDatasetAs() != HXS_NO_PROBLEM)
                return false;
        }
    }
    if (!m_pBuilder) {
        m_pBuilder = new CHXTransIllumOverview();
        connect(m_pBuilder, SIGNAL(signalTransIllumOverviewLoadFile(QString, bool, ESTATUS*, downloaded_save_data*)), this,
                SLOT(onSignalLoadTransIllumOverviewResult(QString, bool, ESTATUS*, downloaded_save_data*)));
    }
    if (!m_pBuilder)
        return false;
    m_pBuilder->createOverViewSequence();
    return true;
}

void CHXTransIllumOverviewPlugin::updateMenuVisibility(CHXSSequenceDataset* pSequence)
{
    QAction* pAction = CHXUtilityFns::getAction(kItem);
    if (!pAction)
        return;
    pAction->setVisible(false);
    if (qualifies(pSequence))
        pAction->setVisible(true);
}

void CHXTransIllumOverviewPlugin::onSignalDatasetChanged(CHXSDataset* pDataset)
{
    updateMenuVisibility(pDataset ? pDataset->getSequenceDataset() : nullptr);
}

void CHXTransIllumOverviewPlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    updateMenuVisibility(pSequence);
    signalUpdateToolPluginValidity(pluginAction(), true, true);
}

void CHXTransIllumOverviewPlugin::onSignalDatasetRemoved(CHXSDataset*)
{
    // The overview is built from a whole sequence: a dataset going away changes nothing here.
}

void CHXTransIllumOverviewPlugin::onSignalSequenceAdded(CHXSSequenceDataset* pSequence)
{
    onSignalSequenceChanged(pSequence);
}

void CHXTransIllumOverviewPlugin::onSignalSequenceRemoved(CHXSSequenceDataset*)
{
    // The tool keeps no window per sequence: a closed sequence leaves nothing to tidy.
}

void CHXTransIllumOverviewPlugin::onSignalROIModified(QString)
{
    // The overview uses whole images: a moved ROI changes nothing here.
}

void CHXTransIllumOverviewPlugin::onSignalROIDeleted()
{
    // The overview uses whole images: a deleted ROI changes nothing here.
}

void CHXTransIllumOverviewPlugin::onSignalupdateROIList()
{
    // The overview uses whole images: the tool shows no ROI list.
}

void CHXTransIllumOverviewPlugin::onSignalLoadTransIllumOverviewResult(QString strPath, bool bShow, ESTATUS* pStatus,
                                                                       downloaded_save_data*)
{
    emit signalLoadFile(strPath, bShow, pStatus, nullptr);
}
