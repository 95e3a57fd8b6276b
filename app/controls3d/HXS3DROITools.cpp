/*
 * Runs the tool page for 3D ROIs: creating, transforming, deleting and measuring them, saving and
 * loading named sets, and setting the volume measurement threshold. Create, transform and delete
 * loop over windowList(), whose extent follows the synchronisation setting, while load, save and
 * threshold work on the active window. Two flags per sequence hold the page's state: bFlag1 for a
 * shown ROI transform tool and bFlag2 for unsaved ROI changes, the latter mirrored in
 * m_bResultsModified. Actions that alter the ROIs or the saved sets set that flag first and then
 * call updateSaved3DROINamesCB(), which derives the Delete, Load and Save buttons from it.
 */
#include "controls3d/HXS3DROITools.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "measurements/HXSRoiMeasurementsDlg.h"

#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/scene3d/C3DROI.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DTransformTool.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>

#include <vector>

namespace {

// dynamic_cast passes null through and also gives null for a child window of another kind, so a
// non-null result is a sequence window.
CHXSSequenceWindow* activeSequenceWindow()
{
    return dynamic_cast<CHXSSequenceWindow*>(CHXSChildWindow::getActiveChildWnd());
}

// Finds the per-sequence flags of this page. The result is null when the window, its sequence or
// the tool info is absent, so callers test it before writing a flag.
S3DROIToolsControl* stateOf(CHXSSequenceWindow* pWindow)
{
    CHXSSequenceDataset* pSequence = pWindow ? pWindow->getSequenceDataset() : nullptr;
    return pSequence && pSequence->getToolInfo() ? pSequence->getToolInfo()->get3DROIToolsControl() : nullptr;
}

// Finds the window's imported volume node. Its presence decides whether the threshold controls are
// shown and whether they have anything to act on.
C3DVolumeData* volumeNode(CHXSChildWindow* pWindow)
{
    C3DSGManager* pManager = pWindow ? pWindow->get3DSGManager() : nullptr;
    return pManager ? dynamic_cast<C3DVolumeData*>(pManager->getNode(QStringLiteral("GLVolume"))) : nullptr;
}

/// The display text of a raw voxel byte of the window's imported volume ("N/A", a level or HU).
QString thresholdText(CHXSSequenceWindow* pWindow, int nValue)
{
    unsigned short nLevel = 0;
    float fValue = 0.0f;
    int nHU = 0;
    int nStatus = 0;
    QString strText;
    // Without a scene the text stays empty. The value is clamped before the cast because an
    // unsigned char would wrap: 300 becomes 255 here instead of 44. The other outputs are needed
    // for the call but not used.
    if (C3DScene* pScene = pWindow ? pWindow->get3DScene() : nullptr)
        pScene->CTVoxelByteValueConverter(pWindow, static_cast<unsigned char>(qBound(0, nValue, 255)), &nLevel, &fValue,
                                          &nHU, &nStatus, &strText);
    return strText;
}

// The setting is process-wide, not a member of this page, so the properties dialog sees the same
// value when it applies a colour.
bool isSyncOn()
{
    return CHXProcess::is3DROITransformToolSynchronizedInAllDisplayed3DSequences();
}

} // namespace

CHXS3DROITools::CHXS3DROITools(QWidget* pParent, const char* pszName, Qt::WindowFlags flags)
    : QWidget(pParent, flags)
{
    if (pszName)
        setObjectName(QString::fromLatin1(pszName));
    setupUi(this);
    setFont(getMACDefaultFont());
    for (QPushButton* pButton : {m_pDelete3DROIPB, m_pLoad3DROIPB, m_pSave3DROIPB})
        pButton->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_pTransformMenu = new QMenu(this);
    m_p3DROITransformTB->setMenu(m_pTransformMenu);
    m_pDeleteMenu = new QMenu(this);
    m_p3DROIDeleteTB->setMenu(m_pDeleteMenu);
    // The initial state is set before the connections below are made, so these calls do not run
    // the page's slots through signals.
    setResultsControlStatus(false, false, false);
    setResultModifiedFlag(false);
    updateSaved3DROINamesCB();
    // The range matches the unsigned char in which the volume node takes its threshold.
    m_pVolumeMeasureThresholdSlider->setRange(0, 255);

    connect(m_pVolumeMeasureThresholdSlider, SIGNAL(valueChanged(int)), this, SLOT(onThresholdChanged(int)));
    // clicked() is emitted for user clicks and not for setChecked(), so the threshold code can set
    // this box without re-entering onThresholdCkbClicked().
    connect(m_pApplyVolumeMeasureThresholdCheckbox, SIGNAL(clicked(bool)), this, SLOT(onThresholdCkbClicked(bool)));
    if (CHXSApplication* pApp = getApp()) {
        connect(pApp, SIGNAL(shoot3DViewChanged(bool)), this, SLOT(on3DViewChanged(bool)));
        connect(pApp, SIGNAL(shoot3DSceneChanged(QString)), this, SLOT(on3DSceneChanged(QString)));
        connect(pApp, SIGNAL(toolPaletteROITools3DSyncROIStatusChanged()), this, SLOT(onUpdate3DSyncROIButtonStatus()));
        connect(pApp, SIGNAL(sequenceChanged(CHXSSequenceDataset*)), this, SLOT(onSequenceChanged(CHXSSequenceDataset*)));
    }
    connect(m_p3DROITB, SIGNAL(clicked()), this, SLOT(on3DROITBClicked()));
    // toggled(), unlike clicked(), also fires when code changes the button. Other methods depend
    // on this: their setChecked(false) hides the transform tools by way of
    // on3DROITransformTBToggled().
    connect(m_p3DROITransformTB, SIGNAL(toggled(bool)), this, SLOT(on3DROITransformTBToggled(bool)));
    connect(m_pTransformMenu, SIGNAL(aboutToShow()), this, SLOT(on3DROITransformMenuAboutToShow()));
    connect(m_pTransformMenu, SIGNAL(triggered(QAction*)), this, SLOT(onSelect3DROITransformMenu(QAction*)));
    connect(m_pDeleteMenu, SIGNAL(aboutToShow()), this, SLOT(on3DROIDeleteMenuAboutToShow()));
    connect(m_pDeleteMenu, SIGNAL(triggered(QAction*)), this, SLOT(onSelect3DROIDeleteMenu(QAction*)));
    connect(m_p3DROIMeasureTB, SIGNAL(clicked()), this, SLOT(onMeasure3DROIsTBClicked()));
    if (CHXPreferenceSignal* pSignal = CHXPreference::getSignalHandler())
        connect(pSignal, SIGNAL(activeUserChanged()), this, SLOT(onActiveUserChange()));
    // Two signals feed the same slot: one for picking a saved name, the other for typing one into
    // the edit field.
    connect(m_pSaved3DROINamesCB, SIGNAL(currentIndexChanged(const QString&)), this,
            SLOT(onChangeSaved3DROINamesCB(const QString&)));
    connect(m_pSaved3DROINamesCB, SIGNAL(editTextChanged(const QString&)), this,
            SLOT(onChangeSaved3DROINamesCB(const QString&)));
    connect(m_pDelete3DROIPB, SIGNAL(clicked()), this, SLOT(onDelete3DROIPBClicked()));
    connect(m_pLoad3DROIPB, SIGNAL(clicked()), this, SLOT(onLoad3DROIPBClicked()));
    connect(m_pSave3DROIPB, SIGNAL(clicked()), this, SLOT(onSave3DROIPBClicked()));
    connect(m_pSync3DROICheckbox, SIGNAL(clicked(bool)), this, SLOT(onSync3DROITransformToolToggled()));
    applySyncButtonRule();
}

CHXS3DROITools::~CHXS3DROITools() = default;

// Passes the synchronisation setting on as the scope of the list and drops null entries, so
// callers can use the windows without testing them. A window's manager, scene and sequence may
// still be missing.
QList<CHXSSequenceWindow*> CHXS3DROITools::windowList()
{
    QList<CHXSSequenceWindow*> oWindows;
    for (CHXSSequenceWindow* pWindow : CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(isSyncOn()))
        if (pWindow)
            oWindows << pWindow;
    return oWindows;
}

// Synchronising needs at least two windows with a visible 3D view. The list is requested with true
// whatever the present setting, so the count does not shrink when synchronisation is off.
void CHXS3DROITools::applySyncButtonRule()
{
    m_pSync3DROICheckbox->setEnabled(CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(true).size() >= 2);
}

void CHXS3DROITools::setStatus(S3DROIToolsControl* pControl)
{
    if (pControl)
        m_p3DROITransformTB->setChecked(pControl->bFlag1);
    applySyncButtonRule();
}

void CHXS3DROITools::setResultsControlStatus(bool bDelete, bool bLoad, bool bSave)
{
    m_pDelete3DROIPB->setEnabled(bDelete);
    m_pLoad3DROIPB->setEnabled(bLoad);
    m_pSave3DROIPB->setEnabled(bSave);
}

// Keeps the page's copy and the active sequence's flag equal. The sequence's flag is what
// onSequenceChanged() restores when the user comes back to that sequence.
void CHXS3DROITools::setResultModifiedFlag(bool bModified)
{
    m_bResultsModified = bModified;
    if (S3DROIToolsControl* pState = stateOf(activeSequenceWindow()))
        pState->bFlag2 = bModified;
}

// Proposes the lowest free number from 1 to 899 as "3D_ROI_<number>_<user>". If the names hold
// 3D_ROI_1_u1 and 3D_ROI_3_u1, user u1 is offered 3D_ROI_2_u1. Numbers count as taken whichever
// user suffix follows them.
QString CHXS3DROITools::getNextAvailable3DROISaveName(QString strUserID, QStringList& oNames)
{
    std::vector<bool> oTaken(900, false);
    const QString strPrefix = QStringLiteral("3D_ROI_");
    for (const QString& strName : oNames) {
        const int nAt = strName.indexOf(strPrefix);
        if (nAt < 0)
            continue;
        // Isolates the digits between the prefix and the next underscore: "3D_ROI_12_u1" leaves
        // "12_u1" and then "12". Text that is not a number fails the conversion and marks nothing.
        QString strNumber = strName.mid(nAt + strPrefix.size());
        const int nCut = strNumber.indexOf(QLatin1Char('_'));
        if (nCut >= 0)
            strNumber = strNumber.left(nCut);
        bool bOk = false;
        const qlonglong n = strNumber.toLongLong(&bOk, 10);
        // The remainder keeps the index inside the 900 slots, so a name numbered 901 marks slot 1.
        // Negative numbers are left out because they could not serve as an index.
        if (bOk && n >= 0)
            oTaken[static_cast<size_t>(n % 900)] = true;
    }
    // The search starts at 1, so 0 is not proposed. nFree keeps its initial 1 when no slot is
    // free.
    int nFree = 1;
    for (int n = 1; n < 900; ++n)
        if (!oTaken[static_cast<size_t>(n)]) {
            nFree = n;
            break;
        }
    return strPrefix + QString::number(nFree) + QLatin1Char('_') + strUserID;
}

void CHXS3DROITools::updateSaved3DROINamesCB()
{
    // Clearing and refilling the combo would emit a change signal at several steps. They are
    // blocked, and onChangeSaved3DROINamesCB() is called once by hand when the list is complete.
    const QSignalBlocker oBlock(m_pSaved3DROINamesCB);
    m_pSaved3DROINamesCB->clear();
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    if (!pUser) {
        // Nobody to load for or save as: the emptied combo leaves the three buttons disabled.
        onChangeSaved3DROINamesCB(QString());
        return;
    }
    QStringList oNames = pUser->get3DROIMenuNames();
    m_pSaved3DROINamesCB->addItems(oNames);
    QString strUser;
    pUser->getUserName(&strUser);
    // The proposal must be the last entry, because onChangeSaved3DROINamesCB() leaves the last one
    // out when it looks for saved names. The "(new)" mark is also searched for there, so both
    // literals have to stay equal.
    m_pSaved3DROINamesCB->addItem(getNextAvailable3DROISaveName(strUser, oNames) + QStringLiteral("(new)"));
    m_pSaved3DROINamesCB->setCurrentIndex(m_pSaved3DROINamesCB->count() - 1);
    onChangeSaved3DROINamesCB(m_pSaved3DROINamesCB->currentText());
}

void CHXS3DROITools::roiToolsVisibility(bool bShow)
{
    // The casts give the braced list a single element type; with mixed widget pointer types the
    // loop would not compile.
    for (QWidget* pWidget : {static_cast<QWidget*>(label), static_cast<QWidget*>(m_pVolumeMeasureThresholdSlider),
                             static_cast<QWidget*>(m_pVolumeMeasureThresholdLabel),
                             static_cast<QWidget*>(m_pApplyVolumeMeasureThresholdCheckbox)})
        pWidget->setVisible(bShow);
}

// Derives the buttons from the name in the combo. A saved name allows Delete and Load, and Save
// reads "Overwrite"; an unknown name allows saving alone. In both cases Save also needs unsaved
// changes.
void CHXS3DROITools::onChangeSaved3DROINamesCB(const QString& strText)
{
    if (strText.isEmpty()) {
        setResultsControlStatus(false, false, false);
        return;
    }
    m_pSave3DROIPB->setText(tr("Save"));
    // The last entry is the proposed name, not a saved set, hence count() - 1. Case is ignored, so
    // typing a saved name in other letters still counts as overwriting it.
    for (int i = 0; i < m_pSaved3DROINamesCB->count() - 1; ++i)
        if (m_pSaved3DROINamesCB->itemText(i).compare(strText, Qt::CaseInsensitive) == 0) {
            m_pSave3DROIPB->setText(tr("Overwrite"));
            setResultsControlStatus(true, true, m_bResultsModified);
            return;
        }
    setResultsControlStatus(false, false, m_bResultsModified);
    // Cuts the mark off so that it does not become part of the saved name: "3D_ROI_4_u1(new)"
    // turns into "3D_ROI_4_u1". Signals are blocked because setEditText() would otherwise call
    // this slot again.
    const int nNew = strText.indexOf(QLatin1String("(new)"));
    if (nNew >= 0) {
        const QSignalBlocker oBlock(m_pSaved3DROINamesCB);
        m_pSaved3DROINamesCB->setEditText(strText.left(nNew));
    }
}

void CHXS3DROITools::on3DROITBClicked()
{
    long nIndex = -1;
    for (CHXSSequenceWindow* pWindow : windowList()) {
        C3DSGManager* pManager = pWindow->get3DSGManager();
        C3DScene* pScene = pWindow->get3DScene();
        if (!pManager || !pScene)
            continue;
        // The index is generated once, from the first usable window, and reused for the others, so
        // the ROIs created by one click share a number.
        if (nIndex < 0)
            nIndex = pManager->generateNext3DROIIndex(isSyncOn());
        C3DROI* pRoi = nullptr;
        // With slice planes shown, the new ROI is placed from the point where the three planes
        // meet; otherwise it is built from the minimum and maximum of the scene's box.
        if (pScene->isSlicePlanesShown())
            pRoi = pManager->create3DROI(Vec3f(pScene->getPlaneCurrPosition(X_AXIS_BIT), pScene->getPlaneCurrPosition(Y_AXIS_BIT),
                                               pScene->getPlaneCurrPosition(Z_AXIS_BIT)),
                                         nIndex);
        else
            pRoi = pManager->create3DROI(pScene->getBoxMin(), pScene->getBoxMax(), nIndex);
        if (!pRoi)
            continue;
        pRoi->show(true);
        pManager->addChild(pManager->getRootNode(), pRoi);
        pScene->refresh();
        pScene->refreshSliceViews();
        pManager->inform3DROIChanged();
        pWindow->getSequenceDataset()->setModified(true);
        // Written directly instead of through setResultModifiedFlag(), which would mark the active
        // window's sequence only; here the flag belongs to the window being handled.
        m_bResultsModified = true;
        if (S3DROIToolsControl* pState = stateOf(pWindow))
            pState->bFlag2 = true;
        updateSaved3DROINamesCB();
    }
}

// Hides the tool for transformed objects whose name contains "ROI" and leaves other objects alone.
// bFlag1 is not touched, so callers clear it themselves.
void CHXS3DROITools::hideRoiTransformTool(CHXSSequenceWindow* pWindow)
{
    C3DScene* pScene = pWindow ? pWindow->get3DScene() : nullptr;
    C3DSGManager* pManager = pWindow ? pWindow->get3DSGManager() : nullptr;
    if (!pScene || !pManager)
        return;
    for (C3DObject* pObject : pManager->getTransformedObjects())
        if (pObject && pObject->getName().contains(QLatin1String("ROI")))
            pScene->showTransformTool(false, pObject->getName());
}

void CHXS3DROITools::on3DROITransformMenuAboutToShow()
{
    CHXSSequenceWindow* pWindow = activeSequenceWindow();
    // The menu is rebuilt each time it opens, but only for a window on its "3D View" tab;
    // otherwise the entries from the last time stay.
    if (!pWindow || pWindow->getCurrentTabName() != QLatin1String("3D View") || !pWindow->get3DSGManager())
        return;
    m_pTransformMenu->clear();
    QStringList oNames;
    pWindow->get3DSGManager()->get3DROINames(&oNames);
    oNames.sort();
    // The placeholder keeps the menu from being empty. Choosing it takes the normal path, where a
    // name without a displayed node leads to hiding the tool.
    if (oNames.isEmpty())
        oNames << QStringLiteral("_none_");
    for (const QString& strName : oNames)
        m_pTransformMenu->addAction(strName);
}

void CHXS3DROITools::onSelect3DROITransformMenu(QAction* pAction)
{
    // Qt uses '&' in action texts to mark a shortcut letter, so it is removed before the text is
    // used as a node name.
    const QString strName = pAction ? pAction->text().remove(QLatin1Char('&')) : QString();
    const QList<CHXSSequenceWindow*> oWindows = windowList();
    for (CHXSSequenceWindow* pWindow : oWindows) {
        C3DSGManager* pManager = pWindow->get3DSGManager();
        C3DScene* pScene = pWindow->get3DScene();
        if (!pManager || !pScene)
            continue;
        auto* pNode = dynamic_cast<C3DObject*>(pManager->getNode(strName));
        S3DROIToolsControl* pState = stateOf(pWindow);
        // Decided separately for each window: one may have a displayed ROI of this name while
        // another lacks it and gets its ROI tool hidden instead.
        if (pNode && pNode->isDisplayed()) {
            pManager->informTransformObjectChanged(strName);
            pScene->showTransformTool(true, strName);
            // An unblocked setChecked(true) would run on3DROITransformTBToggled(true), which
            // unchecks the button at once.
            const QSignalBlocker oBlock(m_p3DROITransformTB);
            m_p3DROITransformTB->setChecked(true);
            if (pState)
                pState->bFlag1 = true;
        } else {
            hideRoiTransformTool(pWindow);
            if (pState)
                pState->bFlag1 = false;
        }
        pManager->update3DROIPropertiesDlg();
    }
    applySyncButtonRule();
    // Runs after the loop, when the tool has been shown in the windows that have the ROI, and
    // passes the first window's transformation on. A single window has nobody to pass it to.
    if (oWindows.size() > 1) {
        C3DScene* pFirst = oWindows.first()->get3DScene();
        if (pFirst && pFirst->getCurrentTool() && pFirst->getCurrentTool()->getToolType() == 2 && pFirst->getTransformTool())
            pFirst->getTransformTool()->apply3DROITransferViewtoAll(isSyncOn());
    }
}

// A direct click cannot leave the button checked, since that state is undone immediately.
// Unchecking ends the transformation: the ROI tools are hidden, bFlag1 is cleared and the
// properties dialog updated for the windows in the list.
void CHXS3DROITools::on3DROITransformTBToggled(bool bChecked)
{
    if (bChecked) {
        // Only the transform menu checks the button.
        const QSignalBlocker oBlock(m_p3DROITransformTB);
        m_p3DROITransformTB->setChecked(false);
    } else {
        for (CHXSSequenceWindow* pWindow : windowList()) {
            hideRoiTransformTool(pWindow);
            if (C3DScene* pScene = pWindow->get3DScene()) {
                // The slices are marked dirty before the refresh so that they are redrawn without
                // the hidden tool.
                pScene->setAllObjectSlicesDirty(C3DScene::ALL_SLICE_VIEWS, true);
                pScene->refreshSliceViews();
            }
            if (S3DROIToolsControl* pState = stateOf(pWindow))
                pState->bFlag1 = false;
            if (C3DSGManager* pManager = pWindow->get3DSGManager())
                pManager->update3DROIPropertiesDlg();
        }
    }
    applySyncButtonRule();
}

void CHXS3DROITools::onSync3DROITransformToolToggled()
{
    // Must come first: isSyncOn() below reads this setting back.
    CHXProcess::set3DROITransformToolSynchronizedInAllDisplayed3DSequences(m_pSync3DROICheckbox->isChecked());
    const QList<CHXSSequenceWindow*> oAll = CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(true);
    if (isSyncOn() && oAll.size() > 1 && oAll.first()) {
        C3DScene* pFirst = oAll.first()->get3DScene();
        if (pFirst && pFirst->getCurrentTool() && pFirst->getCurrentTool()->getToolType() == 2) {
            QString strName;
            matrix oMatrix;
            if (!C3DTransformTool::getTransformnameAndMatrix(activeSequenceWindow(), strName, oMatrix))
                return;
            // A transformation is passed on when it belongs to a ROI; one on another object, such
            // as the volume, is not spread to the other windows.
            if (strName.contains(QLatin1String("ROI")) && pFirst->getTransformTool())
                pFirst->getTransformTool()->apply3DROITransferViewtoAll(true);
        }
    }
    for (CHXSSequenceWindow* pWindow : oAll)
        if (pWindow && pWindow->get3DScene())
            pWindow->get3DScene()->refresh();
}

void CHXS3DROITools::on3DROIDeleteMenuAboutToShow()
{
    CHXSSequenceWindow* pWindow = activeSequenceWindow();
    if (!pWindow || pWindow->getCurrentTabName() != QLatin1String("3D View") || !pWindow->get3DSGManager())
        return;
    m_pDeleteMenu->clear();
    QStringList oNames;
    pWindow->get3DSGManager()->get3DROINames(&oNames);
    oNames.sort();
    if (oNames.isEmpty()) {
        m_pDeleteMenu->addAction(QStringLiteral("_none_"));
        return;
    }
    // onSelect3DROIDeleteMenu() recognises this entry by its text, so the literal has to match the
    // one compared there.
    m_pDeleteMenu->addAction(QStringLiteral("All"));
    m_pDeleteMenu->addSeparator();
    for (const QString& strName : oNames)
        m_pDeleteMenu->addAction(strName);
}

void CHXS3DROITools::onSelect3DROIDeleteMenu(QAction* pAction)
{
    const QString strText = pAction ? pAction->text().remove(QLatin1Char('&')) : QString();
    if (strText.isEmpty())
        return;
    // The question is put once, at the first usable window, and the answer then serves the
    // remaining windows. It starts as No, so nothing is removed without an explicit Yes.
    bool bAsked = false;
    QMessageBox::StandardButton eAnswer = QMessageBox::No;
    for (CHXSSequenceWindow* pWindow : windowList()) {
        C3DSGManager* pManager = pWindow->get3DSGManager();
        C3DScene* pScene = pWindow->get3DScene();
        CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
        if (!pManager || !pScene || !pSequence)
            continue;
        if (strText.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0) {
            if (!bAsked) {
                bAsked = true;
                const QString strQuestion =
                    isSyncOn() ? tr("All displayed sequences are currently synchronized. To delete all 3D ROIs in only one "
                                    "sequence, please exit synchronization mode first. Are you sure you want to delete all "
                                    "3D ROIs in all displayed sequences?")
                               : tr("Are you sure you want to delete all 3D ROIs in current sequence?");
                // The application's can-close flag is off while the message box runs and is set
                // again right after it; the other message boxes on this page are bracketed the
                // same way.
                CHXUtilityFns::setCanClose(false);
                eAnswer = QMessageBox::warning(nullptr, CHXUtilityFns::getAppName(), strQuestion,
                                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
                CHXUtilityFns::setCanClose(true);
            }
            if (eAnswer == QMessageBox::Yes) {
                // Unchecking comes before the deletion: through toggled(false) it hides the ROI
                // transform tools while the ROIs still exist.
                m_p3DROITransformTB->setChecked(false);
                pManager->deleteAll3DROIs();
                if (getApp())
                    getApp()->deleteAll3DROIMeasurements(pSequence->getSequenceID());
            }
        } else {
            // The button is unchecked only if the ROI to be deleted is among the transformed
            // objects. As with "All", this precedes the deletion.
            for (C3DObject* pObject : pManager->getTransformedObjects())
                if (pObject && pObject->getName() == strText)
                    m_p3DROITransformTB->setChecked(false);
            pManager->delete3DROI(strText);
            if (getApp())
                getApp()->delete3DROIMeasurement(pSequence->getSequenceID(), strText);
        }
        pScene->refresh();
        pScene->createSliceDisplayLists();
        pScene->refreshSliceViews();
        pManager->inform3DROIChanged();
        QStringList oLeft;
        pManager->get3DROINames(&oLeft);
        S3DROIToolsControl* pState = stateOf(pWindow);
        // Once the last ROI is gone there is nothing left to save, so both modified flags are
        // cleared and the list rebuild disables Save. While ROIs remain, the flags keep their
        // value.
        if (oLeft.isEmpty()) {
            m_bResultsModified = false;
            if (pState)
                pState->bFlag2 = false;
            updateSaved3DROINamesCB();
        }
        if (pState && pState->bFlag1) {
            pState->bFlag1 = false;
            hideRoiTransformTool(pWindow);
        }
        pSequence->setModified(true);
    }
    applySyncButtonRule();
}

// Measurements are made first and the window is fetched afterwards, so its refresh works on the
// new results. If there is no measurements window, the measuring still takes place.
void CHXS3DROITools::onMeasure3DROIsTBClicked()
{
    CHXSApplication* pApp = getApp();
    if (!pApp)
        return;
    pApp->make3DROIMeasurements();
    pApp->makeMeasurements(true, true);
    if (CHXSROIMeasurementsDlg* pWindow = pApp->getMeasurementsWnd()) {
        pWindow->refreshKineticMeasurements();
        pWindow->loadGridROIDetails(false);
        pWindow->displayAppropriateTab();
        pWindow->activateWindow();
        pWindow->raise();
        pWindow->move(0, 70);
        pWindow->showNormal();
    }
}

// Removes a saved set from the active user's preferences; ROIs present in the scene are not
// touched. The rebuilt list may then propose the freed number again.
void CHXS3DROITools::onDelete3DROIPBClicked()
{
    CHXUtilityFns::setCanClose(false);
    const QMessageBox::StandardButton eAnswer = QMessageBox::warning(
        nullptr, CHXUtilityFns::getAppName(),
        tr("Are you sure you want to delete 3D ROI '") + m_pSaved3DROINamesCB->currentText() + QStringLiteral("'?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    CHXUtilityFns::setCanClose(true);
    if (eAnswer != QMessageBox::Yes)
        return;
    if (CPLPreferenceUser* pUser = CHXPreference::getActiveUser()) {
        pUser->delete3DROIFileDetails(m_pSaved3DROINamesCB->currentText());
        updateSaved3DROINamesCB();
    }
}

// Loads into the active window alone, whatever the synchronisation setting. Sequence, window and
// user are all required.
void CHXS3DROITools::onLoad3DROIPBClicked()
{
    CHXSSequenceWindow* pWindow = activeSequenceWindow();
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    if (!pWindow || !pUser || !pWindow->getSequenceDataset())
        return;
    QString strPath;
    pUser->get3DROIFileName(m_pSaved3DROINamesCB->currentText(), &strPath);
    pWindow->getSequenceDataset()->load3DROIsFromFile(strPath);
    if (C3DScene* pScene = pWindow->get3DScene()) {
        pScene->refresh();
        pScene->refreshSliceViews();
    }
    if (C3DSGManager* pManager = pWindow->get3DSGManager())
        pManager->inform3DROIChanged();
    pWindow->getSequenceDataset()->setModified(true);
    // The flag is set before the list is rebuilt, because the rebuild enables Save according to
    // it.
    setResultModifiedFlag(true);
    updateSaved3DROINamesCB();
}

// Saves in two stages: the set is first recorded in the user's preferences, which yields the path,
// and then the ROIs are written to that file. A failure in either stage is logged with its cause,
// while the user sees a general message.
void CHXS3DROITools::onSave3DROIPBClicked()
{
    CHXSSequenceWindow* pWindow = activeSequenceWindow();
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    if (!pWindow || !pUser || !pWindow->getSequenceDataset())
        return;
    // Copied now because updateSaved3DROINamesCB() refills the combo and selects the proposed
    // name.
    const QString strName = m_pSaved3DROINamesCB->currentText();
    QString strUser;
    pUser->getUserName(&strUser);
    const auto tell = [](const QString& strText) {
        CHXUtilityFns::setCanClose(false);
        QMessageBox::information(nullptr, CHXUtilityFns::getAppName(), strText);
        CHXUtilityFns::setCanClose(true);
    };
    // A set the preferences do not list yet gets an entry of its own, which must not outlive a
    // file that could not be written.
    bool bNewSet = true;
    // Has to be checked before save3DROIFileDetails() records the name; afterwards a new set could
    // not be told from one that was already there.
    for (const QString& strSaved : pUser->get3DROIMenuNames())
        if (!strSaved.trimmed().isEmpty() && strSaved.compare(strName, Qt::CaseInsensitive) == 0)
            bNewSet = false;
    QString strPath;
    const ESTATUS eRecorded = pUser->save3DROIFileDetails(strName, &strPath);
    // The combo is not rebuilt on this path, so the rejected name stays in the edit field for
    // correction.
    if (eRecorded == HXS_INVALID_CHARACTERS) {
        // A name that cannot be a file name in the user's ROI folder is refused.
        tell(tr("The 3D ROIs cannot be saved under the name '%1'.").arg(strName));
        return;
    }
    // An empty path counts as a failure even when the status reports success, since there would be
    // no file to write to. That case gets the default message below.
    if (eRecorded != HXS_NO_PROBLEM || strPath.isEmpty()) {
        QString strFolder;
        pUser->getRoiFolderForUser(strUser, &strFolder);
        QString strCause;
        switch (eRecorded) {
        case HXS_READ_FAILED:
            strCause = tr("Unable to read the preferences of %1 from %2.")
                           .arg(strUser, QDir::toNativeSeparators(pUser->getUserFilePath()));
            break;
        case HXS_MKDIR_FAILED:
            strCause = tr("Unable to create the ROI folder %1.").arg(QDir::toNativeSeparators(strFolder));
            break;
        case HXS_BAD_PATH:
            strCause = tr("The saved 3D ROI set %1 names a file outside the ROI folder %2.")
                           .arg(strName, QDir::toNativeSeparators(strFolder));
            break;
        default:
            strCause = tr("Unable to save the preferences of %1 to %2.")
                           .arg(strUser, QDir::toNativeSeparators(pUser->getUserFilePath()));
            break;
        }
        postLogEntry(strCause, 3);
        tell(tr("Error while saving 3D ROIs for the user. See log for details"));
        updateSaved3DROINamesCB();
        return;
    }
    // The set stays "modified" unless it really reached its file.
    if (pWindow->getSequenceDataset()->save3DROIsToFile(strPath) == HXS_NO_PROBLEM) {
        setResultModifiedFlag(false);
    } else {
        postLogEntry(tr("Unable to save the 3D ROIs of the set %1 to %2.").arg(strName, QDir::toNativeSeparators(strPath)),
                     3);
        // A set that was already listed keeps its entry after a failed write, because that entry
        // was not made by this call.
        if (bNewSet)
            pUser->forget3DROIFileDetails(strName, strPath);
        tell(tr("Error while saving 3D ROIs for the user. See log for details"));
    }
    updateSaved3DROINamesCB();
}

// Marks the active sequence's ROIs as unsaved after a transformation, then rebuilds the list so
// that Save becomes available.
void CHXS3DROITools::onTransformationChanged(bool bChanged)
{
    CHXSSequenceWindow* pWindow = activeSequenceWindow();
    if (!pWindow || !pWindow->getSequenceDataset())
        return;
    pWindow->getSequenceDataset()->setModified(bChanged);
    setResultModifiedFlag(true);
    updateSaved3DROINamesCB();
}

// When the transform tool moves to an object that is not a ROI, the ROI button no longer applies.
// Unchecking it also hides the ROI tools through the toggled handler.
void CHXS3DROITools::onTransformObjectChanged(QString strObject)
{
    if (m_p3DROITransformTB->isEnabled() && !strObject.contains(QLatin1String("ROI")))
        m_p3DROITransformTB->setChecked(false);
    applySyncButtonRule();
}

void CHXS3DROITools::onThresholdChanged(int nValue)
{
    CHXSSequenceWindow* pWindow = activeSequenceWindow();
    C3DVolumeData* pNode = volumeNode(pWindow);
    if (!pNode)
        return;
    pNode->setVolumeMeasureThreshold(static_cast<unsigned char>(qBound(0, nValue, 255)));
    const QString strText = thresholdText(pWindow, nValue);
    // Only a text in HU is displayed; for other texts the label is emptied.
    m_pVolumeMeasureThresholdLabel->setText(strText.contains(QLatin1String("(HU)")) ? strText : QString());
    // Moving the slider switches the threshold on. setChecked() does not emit clicked(), so the
    // node's flag has to be set separately in the next line.
    m_pApplyVolumeMeasureThresholdCheckbox->setChecked(true);
    pNode->setApplyThresholdToVolumeMeasureFlag(true);
}

// Switches the threshold on or off without changing its value, so the slider position is kept for
// the next time it is switched on.
void CHXS3DROITools::onThresholdCkbClicked(bool bChecked)
{
    CHXSSequenceWindow* pWindow = activeSequenceWindow();
    C3DVolumeData* pNode = volumeNode(pWindow);
    if (!pNode)
        return;
    pNode->setApplyThresholdToVolumeMeasureFlag(bChecked);
    m_pVolumeMeasureThresholdLabel->setText(thresholdText(pWindow, m_pVolumeMeasureThresholdSlider->value()));
}

void CHXS3DROITools::onThresholdSpinBoxChanged(int)
{
    // Nothing to do: the page has no threshold spin box.
}

void CHXS3DROITools::setSpinBoxThresholdValues()
{
    // Nothing to do: the page has no threshold spin box.
}

// Restores the page from the sequence's stored flags and then adapts the threshold controls to the
// active window. A null sequence skips the first part only.
void CHXS3DROITools::onSequenceChanged(CHXSSequenceDataset* pSequence)
{
    if (pSequence && pSequence->getToolInfo()) {
        S3DROIToolsControl* pState = pSequence->getToolInfo()->get3DROIToolsControl();
        {
            // Blocked because this merely displays the stored state. A toggled signal would
            // uncheck a button just checked, or hide tools in the listed windows.
            const QSignalBlocker oBlock(m_p3DROITransformTB);
            m_p3DROITransformTB->setChecked(pState->bFlag1);
        }
        // Must precede the list rebuild, which reads this member to decide whether Save is
        // enabled.
        m_bResultsModified = pState->bFlag2;
        updateSaved3DROINamesCB();
    }
    if (CHXSSequenceWindow* pWindow = activeSequenceWindow()) {
        if (C3DVolumeData* pNode = volumeNode(pWindow)) {
            roiToolsVisibility(true);
            const int nThreshold = pNode->getVolumeMeasureThreshold();
            if (nThreshold != 0) {
                // If the slider moves, its signal runs onThresholdChanged(), which also checks the
                // box and turns the node's flag on.
                m_pVolumeMeasureThresholdSlider->setValue(nThreshold);
            } else {
                // Zero means that no threshold is applied. The order matters: moving the slider to
                // 0 runs onThresholdChanged(), which checks the box and sets the flag, and the two
                // lines after it take that back.
                m_pVolumeMeasureThresholdSlider->setValue(0);
                m_pApplyVolumeMeasureThresholdCheckbox->setChecked(false);
                pNode->setApplyThresholdToVolumeMeasureFlag(false);
            }
        } else {
            // The threshold controls are hidden when the window has a valid volume but no imported
            // volume node. Without a valid volume their visibility stays as it is.
            C3DVolume* pVolume = pWindow->get3DVolume();
            if (pVolume && pVolume->isValid())
                roiToolsVisibility(false);
            const QSignalBlocker oBlock(m_pVolumeMeasureThresholdSlider);
            m_pVolumeMeasureThresholdSlider->setValue(0);
            m_pApplyVolumeMeasureThresholdCheckbox->setChecked(false);
        }
    }
    applySyncButtonRule();
}

// Only ever shows the threshold controls; hiding them is left to the sequence and scene handlers.
void CHXS3DROITools::on3DViewChanged(bool)
{
    if (volumeNode(activeSequenceWindow()))
        roiToolsVisibility(true);
}

void CHXS3DROITools::on3DSceneChanged(QString)
{
    CHXSSequenceWindow* pWindow = activeSequenceWindow();
    if (!pWindow)
        return;
    // A new scene sets the visibility in both directions, depending on whether it has the imported
    // volume node.
    roiToolsVisibility(volumeNode(pWindow) != nullptr);
    if (CHXSToolInfo* pInfo = pWindow->getToolInfo()) {
        S3DControls* R = pInfo->get3DControls();
        // S must be a reference, so that the resets below reach the stored settings of the current
        // source and not a copy.
        tag_s3DSourceControls& S = R->m_oSourceControls[R->m_strCurrentSource];
        S.dThreshold = 0.0;
        S.dColorScaleFloor = 0.0;
        S.nColorScaleFloorPercent = 0;
        S.dPaletteMin = 0.0;
        S.dPaletteMax = 100.0;
    }
}

void CHXS3DROITools::onUpdate3DSyncROIButtonStatus()
{
    applySyncButtonRule();
}

// Saved sets belong to a user, so the names, the proposed name and the button states are all
// derived again for the new one.
void CHXS3DROITools::onActiveUserChange()
{
    updateSaved3DROINamesCB();
}
