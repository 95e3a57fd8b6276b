// The palette's processing tabs ("Process": smoothing, hole closing and surface scripts;
// "Operations": the volume-script manager) and the render-effects dialog behind "Advanced".

#include "palette/CHXVolumeVizPalette.h"

#include "dialogs/CRenderEffectsDlg.h"
#include "process/CHXVolumeProcess.h"
#include "rendering/CGLVolume.h"
#include "widgets/CSliceMultiVolumeView.h"

#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxmeshvolume/script/ScriptManagerGUI.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QGuiApplication>
#include <QScrollArea>
#include <QScreen>

// Builds the palette's processing controls, keeps them pointed at the current sequence and opens
// the render-effects dialog. The refresh first hands the sequence, its window and its scene to the
// volume process and the script manager, then enables both according to whether a volume is loaded
// and displayed. When a sequence goes away, both helpers are told to let go of it. Setup has to
// run before a refresh, since the other methods test the pointers it fills in.
void CHXVolumeVizPalette::initProcessing()
{
    m_pVolumeProcess = new CHXVolumeProcess(this, nullptr, Qt::WindowFlags());
    m_pVolumeProcess->setObjectName(QStringLiteral("m_pVolumeProcess"));
    VolumeVizTabWidget->insertTab(1, m_pVolumeProcess, tr("Process"));
    m_pScriptManager = new ScriptManagerGUI(this);
    if (m_pScriptManager->m_pProcessTab) {
        // The operation rows are wider than the tool palette's dock: they scroll sideways
        // rather than widen the palette.
        auto* pScroll = new QScrollArea(VolumeVizTabWidget);
        pScroll->setObjectName(QStringLiteral("m_pOperationsScrollArea"));
        pScroll->setFrameShape(QFrame::NoFrame);
        pScroll->setWidgetResizable(true);
        pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The scroll area takes over ownership of the tab here, while the script manager keeps its
        // pointer, through which refreshProcessingControls() still reaches the tab.
        pScroll->setWidget(m_pScriptManager->m_pProcessTab);
        VolumeVizTabWidget->addTab(pScroll, tr("Operations"));
    }
    m_pVolumeProcess->setScriptManager(m_pScriptManager);
    m_pVolumeProcess->m_pComputeDeviceGrpBox->hide();
    // Null marks the dialog as not built yet; onClickRenderEffectsDlgButton() tests for it.
    m_pRenderEffectsDlg = nullptr;
}

void CHXVolumeVizPalette::handOverCurrentSequence()
{
    // An empty or unknown ID leaves the dataset, window and scene null, so the script manager
    // below drops its old pointers instead of keeping stale ones.
    CHXSSequenceDataset* pSequence = m_strCurrentSeqID.isEmpty()
                                         ? nullptr
                                         : CHXSSequenceDataset::getSequenceDataset(m_strCurrentSeqID);
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    // The volume process gets the ID when it differs from the one it holds, whereas the script
    // manager's fields are rewritten on each call.
    if (m_pVolumeProcess && m_pVolumeProcess->currentSequenceId() != m_strCurrentSeqID)
        m_pVolumeProcess->setCurrentSequenceId(m_strCurrentSeqID);
    if (m_pScriptManager) {
        m_pScriptManager->m_pSequenceDataset = pSequence;
        m_pScriptManager->m_pSequenceWnd = pWindow;
        m_pScriptManager->m_p3DScene = pWindow ? pWindow->get3DScene() : nullptr;
        m_pScriptManager->m_strSequenceID = m_strCurrentSeqID;
    }
}

void CHXVolumeVizPalette::refreshProcessingControls()
{
    handOverCurrentSequence();
    // Processing works on a shown volume.
    const SVolVizControls* pControls = controls();
    const bool bVolume = pControls && pControls->m_bVolumeLoaded && pControls->m_bDisplayVolume;
    if (m_pVolumeProcess)
        m_pVolumeProcess->setEnabled(bVolume);
    // Disables the tab inside the scroll area, not the scroll area itself, so a disabled tab can
    // still be scrolled.
    if (m_pScriptManager && m_pScriptManager->m_pProcessTab)
        m_pScriptManager->m_pProcessTab->setEnabled(bVolume);
    m_pRenderEffectsDlgButton->setEnabled(pControls && pControls->m_bLighting);
}

void CHXVolumeVizPalette::removeProcessingSequence(CHXSSequenceDataset* pSequence)
{
    QString strID = pSequence->getSequenceID();
    if (m_pVolumeProcess)
        m_pVolumeProcess->removeSequenceId(strID);
    // A run still working on it shows nothing and answers false.
    if (m_pScriptManager)
        m_pScriptManager->dropSequence(pSequence);
}

void CHXVolumeVizPalette::onVolumeDataChanged()
{
    if (m_pSeqDataset.isNull())
        return;
    // Without a window the failure is logged. The slice view is refreshed after an actual draw;
    // another outcome ends quietly.
    const CHXVolumeProcess::Redrawn eRedrawn = CHXVolumeProcess::redrawVolumeOf(m_pSeqDataset.data());
    if (eRedrawn == CHXVolumeProcess::Redrawn::NoWindow) {
        postLogEntry(tr("Invalid sequence window handle to proceed."), 3, LogFallback::MessageHandler);
        return;
    }
    if (eRedrawn == CHXVolumeProcess::Redrawn::Drawn && m_pSliceView)
        m_pSliceView->update();
}

void CHXVolumeVizPalette::onClickRenderEffectsDlgButton()
{
    // Built on the first click and then reused, so centring happens once and a later click leaves
    // the dialog where the user moved it. On a 1920x1080 screen at the origin the centre is (959,
    // 539), which puts a 600x400 dialog at (659, 339).
    if (!m_pRenderEffectsDlg) {
        m_pRenderEffectsDlg =
            new CRenderEffectsDlg(this, "Render Effects", Qt::Dialog | Qt::WindowMaximizeButtonHint);
        m_pRenderEffectsDlg->setObjectName(QStringLiteral("Render Effects"));
        if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
            const QPoint centre = pScreen->geometry().center();
            m_pRenderEffectsDlg->move(centre.x() - m_pRenderEffectsDlg->width() / 2,
                                      centre.y() - m_pRenderEffectsDlg->height() / 2);
        }
    }
    m_pRenderEffectsDlg->show();
    m_pRenderEffectsDlg->initializeUISettings();
}
