/*
 * Sets up the dialog, decides which sequence window it works on and turns presets into key frames.
 * A key frame lives in two places: its data in m_oKeyFrameMap and its name as a row of the list
 * box, whose row order is the playing order. The row text is the map key, so both must change
 * together. Edits end in storeBoundState, which files the dialog's state under the bound window's
 * sequence ID, and updateDialogStatus loads such a state back. While m_bAnimating is set, presets,
 * the delete menu and closing are refused, and m_bStopRequested asks the running loop to end.
 */
#include "dialog/CHX3DAnimationDlg.h"

#include "rules/HXAnimationRules.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMetaType>
#include <QPalette>

CHX3DAnimationDlg::CHX3DAnimationDlg(QWidget* pParent, Qt::WindowFlags flags) : QDialog(pParent, flags)
{
    // Registering the type by name lets key frame attributes travel in queued signals and be found
    // by that name.
    qRegisterMetaType<SSpKeyFrameAttributes>("SSpKeyFrameAttributes");
    setupUi(this);
    // Must follow setupUi, because init works on the widgets that setupUi creates.
    init();
}

CHX3DAnimationDlg::~CHX3DAnimationDlg() = default;

// Runs once from the constructor. Initial values are set here before the signals are connected, so
// no slot runs during the setup above the connections.
void CHX3DAnimationDlg::init()
{
    setObjectName(QStringLiteral("3D Animation"));
    m_bIgnore3DViewChange = false;
    m_bAnimating = false;
    m_bStopRequested = false;
    m_pSequenceWindow = nullptr;

    m_pDeleteMenu = new QMenu(this);
    m_pDeleteCurrentAction = m_pDeleteMenu->addAction(tr("Delete Current"));
    m_pDeleteAllAction = m_pDeleteMenu->addAction(tr("Delete All"));
    // The default action matters beyond its bold text: onSequenceRemoved triggers whatever is the
    // default here to empty the dialog, so it has to stay the one that deletes everything.
    m_pDeleteMenu->setDefaultAction(m_pDeleteAllAction);
    m_pDeleteKeyframesButton->setMenu(m_pDeleteMenu);
    m_pDeleteKeyframesButton->setPopupMode(QToolButton::MenuButtonPopup);

    const QFont oFont = getMACDefaultFont();
    for (QWidget* pWidget : std::initializer_list<QWidget*>{textLabel2_2_5_2, textLabel1_5, textLabel1_2, textLabel1_2_2,
                                                            textLabel1_3_2, m_pAnimationsCB, m_pPlayButton,
                                                            m_pRecordButton, m_pLoadAnimButton, m_pSaveAnimButton})
        pWidget->setFont(oFont);
    // The same highlight is set for all three colour groups, so the selected key frame stays
    // equally visible when the list loses the focus or is disabled.
    QPalette oPalette = m_pKeyFrameListBox->palette();
    for (QPalette::ColorGroup eGroup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        oPalette.setColor(eGroup, QPalette::Highlight, QColor(49, 106, 197));
    m_pKeyFrameListBox->setPalette(oPalette);

    m_pRecordButton->setDefault(true);
    m_pPlayButton->setDefault(true);
    // Replaces the flags given to the constructor. As a plain window the dialog keeps its parent
    // but gets an ordinary window frame.
    setWindowFlags(Qt::Window);

    // activated fires on a user's choice only, even when the same entry is picked again, so one
    // preset can be added twice in a row and setting the box from code adds nothing.
    connect(m_pAnimationsCB, SIGNAL(activated(int)), this, SLOT(onActivateAnimationsCB()));
    connect(m_pFrameFactorSpinBox, SIGNAL(valueChanged(int)), this, SLOT(onFrameFactorSpinBoxValueChanged(int)));
    connect(m_pTimeScaleSlider, SIGNAL(valueChanged(int)), this, SLOT(onTimeScaleSliderValueChanged(int)));
    connect(m_pTimeScaleSpinBox, SIGNAL(valueChanged(int)), this, SLOT(onTimeScaleSpinBoxValueChanged(int)));
    connect(m_pKeyFrameListBox, SIGNAL(itemSelectionChanged()), this, SLOT(onClickKeyFrameListBox()));
    connect(m_pAddKeyframeButton, SIGNAL(clicked()), this, SLOT(onClickAddKeyFrameButton()));
    connect(m_pUpdateKeyframesButton, SIGNAL(clicked()), this, SLOT(onClickUpdateKeyframeButton()));
    connect(m_pDeleteKeyframesButton, SIGNAL(clicked()), this, SLOT(onClickDeleteKeyFramesButton()));
    connect(m_pMoveKeyFramesUpButton, SIGNAL(clicked()), this, SLOT(onClickMoveKeyFramesUp()));
    connect(m_pMoveKeyFramesDownButton, SIGNAL(clicked()), this, SLOT(onClickMoveKeyFramesDown()));
    connect(m_pPlayButton, SIGNAL(clicked()), this, SLOT(onClickPlayButton()));
    connect(m_pRecordButton, SIGNAL(clicked()), this, SLOT(onClickRecordButton()));
    connect(m_pFPSSpinBox, SIGNAL(valueChanged(int)), this, SLOT(onFPSSpinBoxValueChanged(int)));
    connect(m_pDurationSpinBox, SIGNAL(valueChanged(int)), this, SLOT(onDurationSpinBoxValueChanged(int)));
    connect(m_pLoadAnimButton, SIGNAL(clicked()), this, SLOT(onClickLoadAnimationButton()));
    connect(m_pSaveAnimButton, SIGNAL(clicked()), this, SLOT(onClickSaveAnimationButton()));
    connect(m_pDeleteMenu, SIGNAL(triggered(QAction*)), this, SLOT(onSelectDeleteKeyframesPopup(QAction*)));

    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The frame rate is changed by code only; setValue still works on a disabled spin box and
    // still emits valueChanged.
    m_pFPSSpinBox->setReadOnly(true);
    m_pFPSSpinBox->setEnabled(false);
}

void CHX3DAnimationDlg::information(const QString& strText)
{
    // The box opens over the program's window that the dialog was opened from: centred on the
    // dialog, which sits in the screen's top left corner, it would be pushed into that corner.
    QWidget* pOver = parentWidget() ? parentWidget()->window() : this;
    CHXSMessageBox::information(pOver, CHXUtilityFns::getAppName(), strText, QMessageBox::Ok);
}

CHXSSequenceWindow* CHX3DAnimationDlg::activeSequenceWindowWith3DScene()
{
    // The cast gives null both when no window is active and when the active one is of another
    // kind.
    auto* pWindow = qobject_cast<CHXSSequenceWindow*>(CHXSChildWindow::getActiveChildWnd());
    if (!pWindow || !pWindow->get3DScene())
        return nullptr;
    return pWindow;
}

bool CHX3DAnimationDlg::bindActiveWindow()
{
    if (m_bAnimating)
        return false;
    CHXSSequenceWindow* pWindow = activeSequenceWindowWith3DScene();
    if (!pWindow)
        return false;
    m_pSequenceWindow = pWindow;
    return true;
}

// The scene is asked for once per window and then kept. When the scene is deleted the guarded
// pointer turns null and stays so, because the owner still matches and the window is not asked
// again.
C3DScene* CHX3DAnimationDlg::boundScene()
{
    CHXSSequenceWindow* pWindow = m_pSequenceWindow.data();
    if (!pWindow)
        return nullptr;
    // The owner is guarded too: after its window is deleted it reads null, so a new window that
    // happens to get the same address still counts as a different one and has its scene fetched.
    if (m_pSceneOwner.data() != pWindow) {
        m_pSceneOwner = pWindow;
        m_pBoundScene = pWindow->get3DScene();
    }
    return m_pBoundScene.data();
}

QString CHX3DAnimationDlg::boundSequenceID() const
{
    CHXSSequenceWindow* pWindow = m_pSequenceWindow.data();
    CHXSSequenceDataset* pSequence = pWindow ? pWindow->getSequenceDataset() : nullptr;
    return pSequence ? pSequence->getSequenceID() : QString();
}

// Called at the end of nearly every edit. Without a bound sequence it does nothing, which
// onSequenceRemoved relies on.
void CHX3DAnimationDlg::storeBoundState()
{
    const QString strID = boundSequenceID();
    if (!strID.isEmpty())
        updateSeqStatus(strID);
}

// ---- Binding --------------------------------------------------------------------------------------

void CHX3DAnimationDlg::setSequenceWindow(CHXSSequenceWindow* pWindow)
{
    // A running animation ends at its next frame: it checks the request before it touches the
    // bound window again, so the new window can be bound at once.
    if (pWindow != m_pSequenceWindow.data() && m_bAnimating)
        m_bStopRequested = true;
    // The state left behind is stored while m_pSequenceWindow still points to the old window,
    // since boundSequenceID reads the ID through it. A null pWindow also gets this far, so the
    // state is saved even though the binding then stays.
    if (m_pSequenceWindow && m_pSequenceWindow.data() != pWindow) {
        const QString strID = boundSequenceID();
        if (!strID.isEmpty())
            m_oSeqAttributesMap.insert(strID, sSeqKeyFrameAttributes(m_oKeyFrameMap, m_sSaved3DViewState,
                                                                     m_pFPSSpinBox->value(), m_pDurationSpinBox->value(),
                                                                     m_pFrameFactorSpinBox->value(),
                                                                     m_pTimeScaleSlider->value()));
    }
    if (!pWindow)
        return;
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
    // Loading before the pointer changes is harmless because updateDialogStatus blocks the
    // widgets' signals, so no slot stores the new values under the old sequence's ID.
    updateDialogStatus(pSequence ? pSequence->getSequenceID() : QString());
    m_pSequenceWindow = pWindow;
}

// Replaces the key frames, the saved view state and the control values with those stored for
// strID. A sequence seen for the first time gets a default entry. An empty ID leaves the dialog as
// it is.
void CHX3DAnimationDlg::updateDialogStatus(const QString& strID)
{
    if (strID.isEmpty())
        return;
    if (!m_oSeqAttributesMap.contains(strID))
        m_oSeqAttributesMap.insert(strID, sSeqKeyFrameAttributes());
    const sSeqKeyFrameAttributes oEntry = m_oSeqAttributesMap.value(strID);
    m_oKeyFrameMap = oEntry.m_oKeyFrames;
    m_sSaved3DViewState = oEntry.m_sSaved3DViewState;
    const QList<QWidget*> lstBlocked{m_pKeyFrameListBox, m_pFPSSpinBox,      m_pDurationSpinBox,
                                     m_pFrameFactorSpinBox, m_pTimeScaleSlider, m_pTimeScaleSpinBox};
    // Without the block, each setValue below would run a slot that stores the half-loaded dialog
    // over the bound sequence's entry. The former block states are kept and put back, so a caller
    // that had already blocked a widget finds it still blocked.
    QList<bool> lstWas;
    for (QWidget* pWidget : lstBlocked)
        lstWas << pWidget->blockSignals(true);
    m_pKeyFrameListBox->clear();
    // keys() comes in the string order of the names, not in playing order; the sort by time stamp
    // restores the latter, so it needs m_oKeyFrameMap to be filled already.
    m_pKeyFrameListBox->addItems(m_oKeyFrameMap.keys());
    sortKeyframesByTimeStamp();
    m_pFPSSpinBox->setValue(oEntry.m_iFramesPerSecond);
    m_pDurationSpinBox->setValue(oEntry.m_iDuration);
    m_pFrameFactorSpinBox->setValue(oEntry.m_iFrameFactor);
    m_pTimeScaleSlider->setValue(oEntry.m_iTimeScale);
    // Slider and spin box normally follow each other through their signals; with these blocked,
    // both have to be set.
    m_pTimeScaleSpinBox->setValue(oEntry.m_iTimeScale);
    for (int i = 0; i < lstBlocked.size(); ++i)
        lstBlocked.at(i)->blockSignals(lstWas.at(i));
}

// Resets the bound sequence to defaults: once its entry is removed, updateDialogStatus finds none,
// inserts a fresh one and loads that.
void CHX3DAnimationDlg::clearDialogUI()
{
    if (m_bAnimating)
        m_bStopRequested = true;
    const QString strID = boundSequenceID();
    if (strID.isEmpty())
        return;
    m_oSeqAttributesMap.remove(strID);
    updateDialogStatus(strID);
}

// Forgets the stored state of a sequence that goes away, and empties the dialog if that sequence
// is the bound one.
void CHX3DAnimationDlg::onSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    m_oSeqAttributesMap.remove(pSequence->getSequenceID());
    CHXSSequenceWindow* pWindow = m_pSequenceWindow.data();
    if (m_bAnimating && pWindow && pWindow->getSequenceDataset() == pSequence)
        m_bStopRequested = true;
    if (pWindow && pWindow->getSequenceDataset() == pSequence) {
        // The binding is dropped before the list is emptied. Otherwise the storeBoundState at the
        // end of the delete handler would put back the entry just removed above.
        m_pSequenceWindow = nullptr;
        onSelectDeleteKeyframesPopup(m_pDeleteMenu->defaultAction());
    }
}

// ---- Delete menu -----------------------------------------------------------------------------------

void CHX3DAnimationDlg::onClickDeleteKeyFramesButton()
{
    // Opens the menu at the button's lower left corner; popup returns at once and the choice
    // arrives through the menu's triggered signal.
    m_pDeleteMenu->popup(m_pDeleteKeyframesButton->mapToGlobal(QPoint(0, m_pDeleteKeyframesButton->height())));
}

void CHX3DAnimationDlg::onSelectDeleteKeyframesPopup(QAction* pAction)
{
    if (m_bAnimating || m_pKeyFrameListBox->count() == 0 || !pAction)
        return;
    const QString strText = pAction->text();
    if (strText.compare(QLatin1String("Delete Current"), Qt::CaseInsensitive) == 0) {
        QListWidgetItem* pCurrent = m_pKeyFrameListBox->currentItem();
        if (!pCurrent) {
            information(tr("No key frames selected."));
            return;
        }
        // The map entry goes first, since its key is read from the item deleted on the next line.
        // takeItem hands ownership of the item to the caller, hence the delete.
        m_oKeyFrameMap.remove(pCurrent->text());
        delete m_pKeyFrameListBox->takeItem(m_pKeyFrameListBox->row(pCurrent));
        // The remaining key frames are spread over the time scale again, closing the gap.
        adjustTimeStamps();
    } else if (strText.compare(QLatin1String("Delete All"), Qt::CaseInsensitive) == 0) {
        // These calls run the slider and spin box slots, which store a state that still holds the
        // key frames; the store at the end of this method overwrites it with the emptied one.
        m_pTimeScaleSlider->setValue(0);
        m_pTimeScaleSpinBox->setValue(0);
        const bool bWas = m_pKeyFrameListBox->blockSignals(true);
        m_pKeyFrameListBox->clear();
        m_pKeyFrameListBox->blockSignals(bWas);
        m_oKeyFrameMap.clear();
        // Puts the view back to how it was before the first key frame was added; row -1 stands for
        // no list row.
        setKeyFrameAttributesTo3DView(m_sSaved3DViewState, -1, true);
    }
    storeBoundState();
}

// ---- Presets ---------------------------------------------------------------------------------------

void CHX3DAnimationDlg::onActivateAnimationsCB()
{
    // The preset works on the active window, taken without storing or loading sequence states,
    // also while an animation runs (which then adds nothing).
    m_pSequenceWindow = qobject_cast<CHXSSequenceWindow*>(CHXSChildWindow::getActiveChildWnd());
    if (m_bAnimating)
        return;
    CHXSSequenceWindow* pWindow = m_pSequenceWindow.data();
    C3DScene* pScene = boundScene();
    if (!pScene)
        return;
    const QString strText = m_pAnimationsCB->currentText();
    const int nMax = m_pTimeScaleSlider->maximum();
    if (strText.startsWith(QLatin1String("Spin"))) {
        const QList<HXAnimationRules::SPresetPose> lstPoses = HXAnimationRules::spinPreset(
            strText, m_pFrameFactorSpinBox->value(), pScene->getCurrentQuaternion(), nMax);
        for (const HXAnimationRules::SPresetPose& pose : lstPoses) {
            // Each pose starts from the current view and replaces only the rotation and the time
            // stamp, so translation and display controls stay the same through the spin.
            SSpKeyFrameAttributes oFrame = getKeyFrameAttributesFromCurrent3DView();
            oFrame.m_oRotation = pose.oRotation;
            oFrame.m_dTimeStamp = pose.dTimeStamp;
            oFrame.m_bKeyFrame = true;
            // Stops at the first refusal; otherwise the message about the limit would appear again
            // for each remaining pose.
            if (!addNewKeyFrame(oFrame))
                break;
        }
    } else if (strText.startsWith(QLatin1String("Zoomin from"))) {
        // The view is reset before both frames are taken, so the zoom ends at the reset position
        // whatever the user had on screen. The first frame differs only in its shift and depth:
        // with a reset z of 100 it lies at -250 and the second at 100.
        pWindow->onReset3DView();
        SSpKeyFrameAttributes A = getKeyFrameAttributesFromCurrent3DView();
        const SSpKeyFrameAttributes B = getKeyFrameAttributesFromCurrent3DView();
        double x = 0.0, y = 0.0;
        if (HXAnimationRules::zoomOffset(strText, pScene->width(), pScene->height(), &x, &y))
            A.m_oTranslation = Vec3f(x, y, A.m_oTranslation.z - 350.0);
        if (addNewKeyFrame(A))
            addNewKeyFrame(B);
    } else if (strText.startsWith(QLatin1String("Fade"))) {
        HXAnimationRules::SFadePlan plan;
        if (HXAnimationRules::fadePlan(strText, &plan)) {
            SSpKeyFrameAttributes first = getKeyFrameAttributesFromCurrent3DView();
            SSpKeyFrameAttributes second = getKeyFrameAttributesFromCurrent3DView();
            // A negative first value means that the plan leaves this opacity alone, so both frames
            // keep the view's own value; mesh and organs are decided separately.
            if (plan.nMeshFirst >= 0) {
                first.m_s3DControls.m_nMeshOpacity = plan.nMeshFirst;
                second.m_s3DControls.m_nMeshOpacity = plan.nMeshSecond;
            }
            if (plan.nOrganFirst >= 0) {
                first.m_s3DControls.m_nOrganOpacity = plan.nOrganFirst;
                second.m_s3DControls.m_nOrganOpacity = plan.nOrganSecond;
            }
            if (addNewKeyFrame(first))
                addNewKeyFrame(second);
        }
    }
    // Re-times the whole list, including key frames that were there before the preset, and
    // replaces the stamps given to the spin poses above.
    adjustTimeStamps();
    const int n = m_pKeyFrameListBox->count();
    const int nDuration = m_pDurationSpinBox->value();
    if (n > nDuration * m_pFPSSpinBox->value())
        m_pFPSSpinBox->setValue((n + 1) / nDuration);
}

// ---- Closing and keys ------------------------------------------------------------------------------

void CHX3DAnimationDlg::closeEvent(QCloseEvent* pEvent)
{
    // The dialog is hidden rather than closed, so its key frames and stored states survive until
    // it is shown again. During an animation it stays visible.
    pEvent->ignore();
    if (!m_bAnimating)
        hide();
}

bool CHX3DAnimationDlg::event(QEvent* pEvent)
{
    // QDialog answers Escape by rejecting the dialog. Catching the key here keeps it open, also
    // while an animation runs.
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        pEvent->ignore();
        return true;
    }
    return QDialog::event(pEvent);
}
