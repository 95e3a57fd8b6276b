// The transform tool's synchronisation menu and the carrying of the transformed object's matrix
// and of the tool mode to the other displayed sequence windows.

#include "hxcore/view3d/C3DTransformTool.h"

#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/View3DWindowAccess_p.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace {

// The position in this list is the entry's identity: kSlots, m_oMenuActions and the fixed indices
// in the handlers below all rely on it. Inserting or moving an entry means renumbering all of
// them.
const char* const str3DSynchronizationMenuList[11] = {
    "&Keep 3D camera views synchronized",
    "&Apply 3D camera view of the active window to all displayed sequences",
    "&Reset all 3D camera views",
    "&Reset all displayed sequences to aggregate color table",
    "&Reset each displayed sequence to its default color table",
    "&Apply color table to all displayed sequences",
    "&Keep 3D ROI transforms synchronized",
    "&Keep 3rd Party Dicom data transforms synchronized",
    "&Keep 3D Digital Mouse/organs transforms synchronized",
    "&Apply 3D Transform tool to all displayed sequences",
    "&Move selected 3D ROI to the mouse pointer location",
};

// Row i is the slot for menu text i; a nullptr row is left unconnected. These are string-based
// connections, so a misspelt slot name shows up only as a warning at run time.
const char* const kSlots[11] = {
    SLOT(onMenuSynchronize3DViewClicked()),
    SLOT(onMenuApply3DViewtoAllClicked()),
    SLOT(onMenuReset3DViewClicked()),
    SLOT(onMenuResetAllColormapinGlobalMaxMinClicked()),
    SLOT(onResetColorScaleToLocalMaxmin()),
    SLOT(onMenuApplyColormaptoAllClicked()),
    SLOT(onMenuSynchronizeTransformTool()),
    SLOT(onMenuSynchronize3rdPartyDicom()),
    SLOT(onMenuSynchronize3DDigitalMouse()),
    SLOT(onMenuApply3DROIViewtoAllClicked()),
    nullptr,
};

/// The windows a transformation of that kind goes to: all shown ones while the flag is set.
QList<CHXSSequenceWindow*> windowsFor(bool bFlag)
{
    return hxview3d::sequenceWindowsWithVisible3DView(bFlag);
}

} // namespace

// Builds the menu once; later calls return at once, so the actions are neither duplicated nor
// connected twice. The menu has no parent widget to delete it. The actions belong to the menu, and
// m_oMenuActions only borrows them.
void C3DTransformTool::createPopupMenu()
{
    if (m_pMenu)
        return;
    m_pMenu = new QMenu();
    connect(m_pMenu, SIGNAL(aboutToShow()), this, SLOT(onRightMenuAboutToShow()));
    for (int i = 0; i < 11; ++i) {
        const QString strText = QLatin1String(str3DSynchronizationMenuList[i]);
        QAction* pAction = m_pMenu->addAction(strText);
        m_oMenuActions.append(pAction);
        // Separators follow entries 2 and 5, which splits the menu into camera, colour and
        // transform groups. The match is on the wording, so rewording either text loses its
        // separator.
        if (strText.contains(QLatin1String("Reset all 3D camera views")) ||
            strText.contains(QLatin1String("Apply color table to all displayed sequences")))
            m_pMenu->addSeparator();
        if (kSlots[i])
            connect(pAction, SIGNAL(triggered()), this, kSlots[i]);
    }
}

// Reloads the check marks from CHXProcess each time the menu opens, because the flags can change
// without a click on their own entry. For example, onResetColorScaleToLocalMaxmin clears the
// aggregate flag but does not touch the mark on entry 3.
void C3DTransformTool::onRightMenuAboutToShow()
{
    const QList<QAction*>& a = m_oMenuActions;
    // The code below indexes up to entry 10 directly, so a partly filled list must not get past
    // here.
    if (a.size() < 11)
        return;
    const struct {
        int nIndex;
        bool bChecked;
    } checkable[] = {{0, CHXProcess::is3DViewSynchronizedInAllDisplayed3DSequences()},
                     {6, CHXProcess::is3DROITransformToolSynchronizedInAllDisplayed3DSequences()},
                     {7, CHXProcess::is3rdPartyDicomSynchronizedInAllDisplayed3DSequences()},
                     {8, CHXProcess::is3DDigitalMouseSynchronizedInAllDisplayed3DSequences()},
                     {3, CHXProcess::isAggregatedMaxMinColorScaleUsedInAllDisplayed3DSequences()}};
    for (const auto& c : checkable) {
        a[c.nIndex]->setEnabled(true);
        // The action is made checkable before the mark is set, since a mark has no effect on an
        // entry that cannot be checked.
        a[c.nIndex]->setCheckable(true);
        a[c.nIndex]->setChecked(c.bChecked);
    }
    // The one-time copy is offered only while the views are not being kept synchronized.
    // onMenuSynchronize3DViewClicked applies the same rule when the flag is switched.
    a[1]->setEnabled(!CHXProcess::is3DViewSynchronizedInAllDisplayed3DSequences());
    // These entries are hidden rather than removed, so the indices of the others stay valid.
    for (int i : {7, 8, 10})
        a[i]->setVisible(false);
    a[9]->setEnabled(true);
    for (int i : {5, 2}) {
        a[i]->setEnabled(true);
        a[i]->setCheckable(false);
    }
}

// With fewer than two windows showing a 3D view there is nothing to synchronize, so no menu
// appears. popup returns immediately; the choice arrives later through the actions' triggered
// signals.
void C3DTransformTool::show3DSyncContextMenu()
{
    if (m_pMenu && windowsFor(true).size() > 1)
        m_pMenu->popup(QCursor::pos());
}

void C3DTransformTool::onMenuSynchronize3DViewClicked()
{
    // Qt flips the mark before it emits triggered, so isChecked already gives the new state.
    // value() yields null for a missing entry, which counts as off.
    const bool bOn = m_oMenuActions.value(0) && m_oMenuActions[0]->isChecked();
    CHXProcess::set3DViewSynchronizedInAllDisplayed3DSequences(bOn);
    // Switching on brings the other windows into line at once; switching off leaves every view as
    // it stands.
    if (bOn && m_pScene)
        m_pScene->on3DViewSynchronize(true);
    if (QAction* pAction = m_oMenuActions.value(1))
        pAction->setEnabled(!bOn);
}

void C3DTransformTool::onMenuApply3DViewtoAllClicked()
{
    apply3DViewtoAll(true);
}

void C3DTransformTool::apply3DViewtoAll(bool bForcefullySynchronizeOneTransferToAll)
{
    if (m_pScene)
        m_pScene->on3DViewSynchronize(bForcefullySynchronizeOneTransferToAll);
}

void C3DTransformTool::onMenuReset3DViewClicked()
{
    if (!m_pScene)
        return;
    if (CHXProcess::is3DViewSynchronizedInAllDisplayed3DSequences())
        m_pScene->onResetAllToSameSynchronizedScale();
    else
        m_pScene->onResetAll3DView();
}

// Entry 3 is a toggle, so unchecking it also arrives here and then does the same as
// onResetColorScaleToLocalMaxmin.
void C3DTransformTool::onMenuResetAllColormapinGlobalMaxMinClicked()
{
    const bool bOn = m_oMenuActions.value(3) && m_oMenuActions[3]->isChecked();
    CHXProcess::setAggregatedMaxMinColorScaleUsedInAllDisplayed3DSequences(bOn);
    if (m_pScene)
        m_pScene->onResetColorScaleInAllSynchronizedWindow(bOn);
}

void C3DTransformTool::onResetColorScaleToLocalMaxmin()
{
    CHXProcess::setAggregatedMaxMinColorScaleUsedInAllDisplayed3DSequences(false);
    if (m_pScene)
        m_pScene->onResetColorScaleInAllSynchronizedWindow(false);
}

void C3DTransformTool::onMenuApplyColormaptoAllClicked()
{
    if (m_pScene)
        m_pScene->onApplyColorScaleToAllSynchronizedWindows();
}

// The flag is stored whatever is being transformed, but the matrix is carried over at once only if
// the current object's name contains "ROI", in capitals. The matrix read here serves only the
// test; apply3DROITransferViewtoAll reads it again.
void C3DTransformTool::onMenuSynchronizeTransformTool()
{
    const bool bOn = m_oMenuActions.value(6) && m_oMenuActions[6]->isChecked();
    CHXProcess::set3DROITransformToolSynchronizedInAllDisplayed3DSequences(bOn);
    QString strName;
    matrix oMatrix;
    if (bOn && getTransformnameAndMatrix(nullptr, strName, oMatrix) && strName.contains(QLatin1String("ROI")))
        apply3DROITransferViewtoAll(true);
}

void C3DTransformTool::onMenuSynchronize3rdPartyDicom()
{
    const bool bOn = m_oMenuActions.value(7) && m_oMenuActions[7]->isChecked();
    CHXProcess::set3rdPartyDicomSynchronizedInAllDisplayed3DSequences(bOn);
    QString strName;
    matrix oMatrix;
    // Unlike the ROI test, this compares the whole name and ignores case: "glvolume" matches,
    // "GLVolume 2" does not.
    if (bOn && getTransformnameAndMatrix(nullptr, strName, oMatrix) &&
        strName.compare(QLatin1String("GLVolume"), Qt::CaseInsensitive) == 0)
        apply3DROITransferViewtoAll(true);
}

void C3DTransformTool::onMenuSynchronize3DDigitalMouse()
{
    const bool bOn = m_oMenuActions.value(8) && m_oMenuActions[8]->isChecked();
    CHXProcess::set3DDigitalMouseSynchronizedInAllDisplayed3DSequences(bOn);
    QString strName;
    matrix oMatrix;
    if (bOn && getTransformnameAndMatrix(nullptr, strName, oMatrix) &&
        strName.compare(QLatin1String("organs"), Qt::CaseInsensitive) == 0)
        apply3DROITransferViewtoAll(true);
}

void C3DTransformTool::onMenuApply3DROIViewtoAllClicked()
{
    apply3DROITransferViewtoAll(true);
}

// The source is the first window of windowsFor(false), whatever the caller passes. On failure it
// returns false and leaves both outputs untouched.
bool C3DTransformTool::getTransformnameAndMatrix(CHXSSequenceWindow* pWindow, QString& strName, matrix& oMatrix)
{
    Q_UNUSED(pWindow)
    const QList<CHXSSequenceWindow*> lstActive = windowsFor(false);
    if (lstActive.isEmpty())
        return false;
    C3DSGManager* pManager = hxview3d::sceneGraph(lstActive.first());
    const QList<C3DObject*> lstObjects = pManager ? pManager->getTransformedObjects() : QList<C3DObject*>();
    if (lstObjects.isEmpty() || !lstObjects.first())
        return false;
    // pManager cannot be null here, because a null manager would have produced an empty object
    // list and returned above.
    strName = pManager->getTransformedObjectName();
    // The first object stands for all the transformed ones; only its matrix is carried to other
    // windows.
    oMatrix = lstObjects.first()->getTransformation();
    return true;
}

// Copies the source window's matrix and tool mode to other windows. When forced, the targets are
// all windows showing a 3D view; otherwise the flag for the object's kind decides. A name of none
// of the three kinds leaves the list empty and ends at the size check.
void C3DTransformTool::apply3DROITransferViewtoAll(bool bForcefullySynchronizeOneTransferToAll)
{
    QString strName;
    matrix oMatrix;
    if (!getTransformnameAndMatrix(nullptr, strName, oMatrix))
        return;
    QList<CHXSSequenceWindow*> lstWindows;
    if (bForcefullySynchronizeOneTransferToAll) {
        lstWindows = windowsFor(true);
    } else {
        if (strName.contains(QLatin1String("ROI")))
            lstWindows = windowsFor(CHXProcess::is3DROITransformToolSynchronizedInAllDisplayed3DSequences());
        if (strName.compare(QLatin1String("GLVolume"), Qt::CaseInsensitive) == 0)
            lstWindows = windowsFor(CHXProcess::is3rdPartyDicomSynchronizedInAllDisplayed3DSequences());
        if (strName.compare(QLatin1String("organs"), Qt::CaseInsensitive) == 0)
            lstWindows = windowsFor(CHXProcess::is3DDigitalMouseSynchronizedInAllDisplayed3DSequences());
    }
    // A single window could only be the source itself.
    if (lstWindows.size() <= 1)
        return;
    for (CHXSSequenceWindow* pWindow : qAsConst(lstWindows)) {
        C3DScene* pScene = hxview3d::scene(pWindow);
        C3DSGManager* pManager = pScene ? pScene->get3DSGManager() : nullptr;
        C3DToolBase* pTool = pScene ? pScene->getCurrentTool() : nullptr;
        // A window takes part only if its transform tool is active on an object of exactly the
        // same name, so an ROI's matrix cannot land on another kind of object.
        if (!pManager || !pTool || pTool->getToolType() != TransformTool || pManager->getTransformedObjectName() != strName)
            continue;
        pTool->setMode(m_eMode);
        for (C3DObject* pObject : pManager->getTransformedObjects())
            if (pObject)
                pObject->setTransformation(oMatrix);
        // The tool and the slice display lists are refreshed only after all matrices are set, so
        // nothing is rebuilt from a half-updated set.
        pTool->updateTool();
        pScene->createSliceDisplayLists();
        pScene->refreshSliceViews();
        pScene->update();
    }
}

// Passes on the mode alone, without touching any matrix. Windows using a different tool keep it
// and are not repainted.
void C3DTransformTool::updateTransferModeInSequences(transfmode eTransfMode)
{
    for (CHXSSequenceWindow* pWindow : windowsFor(CHXProcess::is3DROITransformToolSynchronizedInAllDisplayed3DSequences())) {
        C3DScene* pScene = hxview3d::scene(pWindow);
        C3DToolBase* pTool = pScene ? pScene->getCurrentTool() : nullptr;
        if (pTool && pTool->getToolType() == TransformTool) {
            pTool->setMode(eTransfMode);
            pScene->update();
        }
    }
}
