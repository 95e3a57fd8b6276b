// The source selection tool: click and rubber-band picking of source voxels and surfaces in select
// mode, the organ-name tool tip in hover mode, and the dashed rectangle while dragging.

#include <GL/glew.h>

#include "hxcore/view3d/C3DSelectionTool.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/View3DWindowAccess_p.h"
#include "hxtoolkit/gl/GlProjection.h"

#include <QCursor>
#include <QDebug>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

/// The current source key of the active data window; "Original" without one.
QString currentSourceKey(bool* pHasWindow = nullptr)
{
    // Both the window and its tool info must exist for a key to be read; if either is missing, the
    // caller gets "Original" and, through pHasWindow, the news that this is only the default.
    CHXSChildWindow* pWindow = hxview3d::activeWindow();
    CHXSToolInfo* pInfo = pWindow ? hxview3d::toolInfo(pWindow) : nullptr;
    if (pHasWindow)
        *pHasWindow = pInfo != nullptr;
    return pInfo ? pInfo->get3DControls()->m_strCurrentSource : QStringLiteral("Original");
}

bool isOriginal(const QString& strKey)
{
    return strKey.compare(QLatin1String("Original"), Qt::CaseInsensitive) == 0;
}

bool isLeft(QMouseEvent* pEvent, bool bMove)
{
    // During a move event button() is Qt::NoButton, so the held buttons are compared instead. The
    // equality means left alone: left and right held together do not count as a drag.
    return bMove ? pEvent->buttons() == Qt::LeftButton : pEvent->button() == Qt::LeftButton;
}

bool isPlain(QMouseEvent* pEvent)
{
    // The modifiers are compared as a whole set, here and in isShift(). Ctrl+Shift is therefore
    // neither plain nor Shift and starts nothing.
    return (pEvent->modifiers() & Qt::KeyboardModifierMask) == Qt::NoModifier;
}

bool isShift(QMouseEvent* pEvent)
{
    return (pEvent->modifiers() & Qt::KeyboardModifierMask) == Qt::ShiftModifier;
}

/// The selected state of voxel \a nId flips.
void toggleVoxel(C3DVolume* pVolume, long long nId)
{
    // Works on a copy of the selected ids: removeAll() returning 0 means the voxel was not
    // selected, so it is added. The volume is then cleared and refilled from the list. With 4 and
    // 7 selected, toggling 7 leaves 4, and toggling 9 leaves 4, 7 and 9.
    QList<long long> lstSelected = pVolume->getSelectedVoxelIDList();
    if (lstSelected.removeAll(nId) == 0)
        lstSelected.append(nId);
    pVolume->clearAllVoxelSelection();
    for (long long n : qAsConst(lstSelected))
        pVolume->selectVoxel(n);
}

} // namespace

C3DSelectionTool::C3DSelectionTool(C3DScene* pScene)
    : C3DToolBase(pScene)
{
    m_nToolType = SelectionTool;
}

C3DSelectionTool::~C3DSelectionTool() = default;

void C3DSelectionTool::windowPosition(QMouseEvent* pEvent, double& x, double& y) const
{
    // Qt counts y down from the top, OpenGL up from the bottom. In a scene 400 high, a pointer at
    // y = 10.4 rounds to 10 and becomes 390.
    x = std::lround(pEvent->localPos().x());
    y = (m_pScene ? m_pScene->height() : 0) - std::lround(pEvent->localPos().y());
}

bool C3DSelectionTool::mousePressEvent(QMouseEvent* pEvent)
{
    // A second button pressed during a drag is swallowed here, so the start corner stays where the
    // drag began.
    if (m_bPressed)
        return true;
    // Shift with the left button starts a drag in both modes; the plain left button does so only
    // in select mode. Any other press returns false and stays unhandled by this tool.
    const bool bStart = isLeft(pEvent, false) && ((m_eMode == SELECT_MODE && isPlain(pEvent)) || isShift(pEvent));
    if (!bStart)
        return false;
    m_bPressed = true;
    windowPosition(pEvent, m_dStart[0], m_dStart[1]);
    return true;
}

bool C3DSelectionTool::mouseMoveEvent(QMouseEvent* pEvent)
{
    bool bFollow = false;
    if (m_eMode == SELECT_MODE) {
        // Plain and Shift are both accepted while dragging, so Shift may be pressed or released
        // midway. Which of the two applies is decided by the release event.
        bFollow = m_bPressed && isLeft(pEvent, true) && (isPlain(pEvent) || isShift(pEvent));
    } else {
        bFollow = isLeft(pEvent, true) && isShift(pEvent);
        if (!bFollow) {
            if (m_bPressed)
                return false;
            // An empty text hides the tool tip still showing for the previous position. The new
            // name is looked up by onTimeOut() after this handler has returned, and since the
            // timer is bound to this object it cannot fire after the tool is destroyed.
            QToolTip::showText(QPoint(0, 0), QString());
            QTimer::singleShot(1, this, &C3DSelectionTool::onTimeOut);
            return true;
        }
    }
    if (!bFollow)
        return false;
    // One accepted move is enough to turn a click into a rectangle; there is no minimum distance.
    m_bRectActive = true;
    windowPosition(pEvent, m_dEnd[0], m_dEnd[1]);
    if (m_pScene)
        m_pScene->update();
    return true;
}

bool C3DSelectionTool::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // The flag is saved before the reset because it decides below between click and rectangle. The
    // reset comes before the qualifying test, so a release with another button or modifier also
    // ends the drag.
    const bool bRectangle = m_bRectActive;
    m_bPressed = false;
    m_bRectActive = false;
    const bool bQualified = isLeft(pEvent, false) && ((m_eMode == SELECT_MODE && isPlain(pEvent)) || isShift(pEvent));
    if (!bQualified || !m_pScene)
        return true;
    // Zeroes both corners and repaints, which removes the rectangle from the scene now that
    // m_bRectActive is false.
    auto finish = [this] {
        m_dStart[0] = m_dStart[1] = m_dEnd[0] = m_dEnd[1] = 0.0;
        m_pScene->update();
    };
    // A Shift-drag in hover mode ends here without picking or changing a selection.
    if (m_eMode == HOVER_MODE) {
        finish();
        return true;
    }
    C3DSGManager* pManager = m_pScene->get3DSGManager();
    if (!pManager)
        return true;

    // The scene's pick functions take a centre and a size, not two corners. A drag from (10, 20)
    // to (50, 80) gives centre (30, 50) and size 40 x 60, and the absolute differences make the
    // drag direction irrelevant.
    double x = 0.0, y = 0.0, w = 1.0, h = 1.0;
    C3DVolume* pOwnVolume = pManager->get3DVolume();
    if (bRectangle) {
        x = std::fabs(m_dStart[0] + m_dEnd[0]) / 2.0;
        y = std::fabs(m_dStart[1] + m_dEnd[1]) / 2.0;
        w = std::fabs(m_dEnd[0] - m_dStart[0]);
        h = std::fabs(m_dEnd[1] - m_dStart[1]);
    } else {
        windowPosition(pEvent, x, y);
        // A click on point-style voxels searches 5 x 5 pixels, since a single pixel would easily
        // miss a small point. The style is read from the manager's own volume, whichever source
        // entry is current.
        if (pOwnVolume && pOwnVolume->getVoxelStyle() == 2) // voxels drawn as points
            w = h = 5.0;
    }
    // A purely horizontal or vertical drag has a zero side, which is raised to one pixel so that
    // the pick region is never empty.
    w = std::max(w, 1.0);
    h = std::max(h, 1.0);

    bool bHasWindow = false;
    const QString strKey = currentSourceKey(&bHasWindow);
    bool bSurfaces = false;
    C3DVolume* pPastedVolume = nullptr;
    // Chooses what is picked. For "Original", surfaces are picked only when there is no valid
    // volume but there are source objects; a surface entry needs at least one child. In the
    // remaining cases bSurfaces stays false and voxels are tried.
    if (!bHasWindow || isOriginal(strKey)) {
        bSurfaces = !(pOwnVolume && pOwnVolume->isValid()) && !pManager->get3DSource().isEmpty();
    } else if (strKey.contains(QLatin1String("SourceVoxels"))) {
        pPastedVolume = qobject_cast<C3DVolume*>(pManager->getNode(strKey));
    } else if (strKey.contains(QLatin1String("SourceSurface"))) {
        C3DSGNode* pNode = pManager->getNode(strKey);
        bSurfaces = pNode && !pNode->getChildren().isEmpty();
    }

    QList<long> lstHits;
    if (bSurfaces) {
        // Surfaces that were missed are all deselected, so a click into empty space clears the
        // selection.
        if (m_pScene->doSourceSurfaceSelection(x, y, w, h, &lstHits))
            processSurfaceSelection(pEvent, lstHits, bRectangle);
        else
            m_pScene->clearAllSourceSelections();
    } else if (m_pScene->doVoxelSelection(x, y, w, h, &lstHits)) {
        processVoxelSelection(pEvent, lstHits, bRectangle);
    } else if (pPastedVolume) {
        // Voxels missed while a pasted voxel entry is current clear that entry's volume only, not
        // the manager's own one.
        pPastedVolume->clearAllVoxelSelection();
        update3DPaletteAndSliceView();
    } else {
        return true;
    }
    finish();
    return true;
}

// The hits are node ids. A rectangle applies to every mesh whose id is in the list, a click only
// to the mesh matching the last id.
void C3DSelectionTool::processSurfaceSelection(QMouseEvent* pEvent, const QList<long>& lstHits, bool bRectangle)
{
    C3DSGManager* pManager = m_pScene ? m_pScene->get3DSGManager() : nullptr;
    if (!pManager || lstHits.isEmpty())
        return;
    const long nLast = lstHits.last();
    auto hit = [&](C3DObject* pObject) {
        return bRectangle ? lstHits.contains(pObject->getNodeID()) : pObject->getNodeID() == nLast;
    };
    if (isShift(pEvent)) {
        for (C3DObject* pObject : pManager->get3DSource()) {
            auto* pMesh = qobject_cast<C3DMesh*>(pObject);
            if (!pMesh || !hit(pMesh))
                continue;
            pMesh->setMeshSelected(!pMesh->isMeshSelected());
            // A click matches a single id, so the search ends with the first mesh found; a
            // rectangle must go through all of them.
            if (!bRectangle)
                break;
        }
    } else {
        // Clearing first is what makes a plain pick replace the selection instead of adding to it.
        m_pScene->clearAllSourceSelections();
        const QString strKey = currentSourceKey();
        QList<C3DSGNode*> lstCandidates;
        if (!isOriginal(strKey) && strKey.contains(QLatin1String("SourceSurface"))) {
            if (C3DSGNode* pNode = pManager->getNode(strKey))
                lstCandidates = pNode->getChildren();
        } else {
            for (C3DObject* pObject : pManager->get3DSource())
                lstCandidates.append(pObject);
        }
        for (C3DSGNode* pNode : qAsConst(lstCandidates)) {
            auto* pMesh = qobject_cast<C3DMesh*>(pNode);
            if (!pMesh || !hit(pMesh))
                continue;
            pMesh->setMeshSelected(true);
            if (!bRectangle)
                break;
        }
    }
    update3DPaletteAndSliceView();
}

void C3DSelectionTool::processVoxelSelection(QMouseEvent* pEvent, const QList<long>& lstHits, bool bRectangle)
{
    C3DSGManager* pManager = m_pScene ? m_pScene->get3DSGManager() : nullptr;
    if (!pManager || lstHits.isEmpty())
        return;
    bool bHasWindow = false;
    const QString strKey = currentSourceKey(&bHasWindow);
    C3DVolume* pVolume = nullptr;
    // A current entry that is not a volume makes the cast return null, and the manager's own
    // volume is used instead.
    if (bHasWindow && !isOriginal(strKey))
        pVolume = qobject_cast<C3DVolume*>(pManager->getNode(strKey));
    if (!pVolume)
        pVolume = pManager->get3DVolume();
    if (!pVolume)
        return;
    const QList<long> lstIds = bRectangle ? lstHits : QList<long>{lstHits.last()};
    if (isShift(pEvent)) {
        for (long nId : lstIds)
            toggleVoxel(pVolume, nId);
    } else {
        pVolume->clearAllVoxelSelection();
        for (long nId : lstIds)
            pVolume->selectVoxel(nId);
    }
    update3DPaletteAndSliceView();
}

void C3DSelectionTool::update3DPaletteAndSliceView()
{
    if (!m_pScene)
        return;
    m_pScene->update3DVolumeMeasureToolpalette();
    // The volume is marked dirty before the refresh because slice views recompile only sections
    // marked dirty; in the other order they would repaint the old selection.
    if (C3DSGManager* pManager = m_pScene->get3DSGManager())
        if (C3DVolume* pVolume = pManager->get3DVolume())
            m_pScene->setSliceDirty(QList<C3DObject*>{pVolume}, C3DScene::ALL_SLICE_VIEWS, true);
    m_pScene->refreshSliceViews();
}

// Changes only the selection flags; palette and slice views are not refreshed here, so a caller
// that needs them current calls update3DPaletteAndSliceView() as well.
void C3DSelectionTool::clearSurfaceSelection()
{
    C3DSGManager* pManager = m_pScene ? m_pScene->get3DSGManager() : nullptr;
    if (!pManager)
        return;
    for (C3DObject* pObject : pManager->get3DSource())
        if (auto* pMesh = qobject_cast<C3DMesh*>(pObject))
            pMesh->setMeshSelected(false);
}

void C3DSelectionTool::onTimeOut()
{
    if (!m_pScene || m_pScene->getCurrentCameraTool() != C3DView::NoCameraTool)
        return;
    C3DSGManager* pManager = m_pScene->get3DSGManager();
    if (!pManager)
        return;
    // This runs from a timer, outside painting, so the scene's OpenGL context must be made current
    // before picking.
    m_pScene->makeCurrent();
    qDebug() << "C3DSelectionTool::onTimeOut() - called...";
    // The cursor is read when the timer fires, not taken from the move event, so the name belongs
    // to where the pointer is now.
    const QPoint oPos = m_pScene->mapFromGlobal(QCursor::pos());
    QList<long> lstHits;
    if (!m_pScene->doOrganMeshSelection(oPos.x(), m_pScene->height() - oPos.y(), 1.0, 1.0, &lstHits))
        return;
    // Relies on a successful pick having filled the list, because last() must not be called on an
    // empty one.
    if (C3DSGNode* pNode = pManager->getNode(lstHits.last())) {
        const QString strName = pNode->getName();
        // Keeps what follows the last colon: "a:b:Liver" shows "Liver". Without a colon
        // lastIndexOf() gives -1, and mid(0) is the whole name.
        QToolTip::showText(QCursor::pos(), strName.mid(strName.lastIndexOf(QLatin1Char(':')) + 1));
    }
}

void C3DSelectionTool::drawSelectionRect()
{
    if (!m_bRectActive || !m_pScene)
        return;
    const int nWidth = m_pScene->width(), nHeight = m_pScene->height();
    // The pushed bits cover the viewport, enables, line state and colour changed below. Matrices
    // and matrix mode are not among them, hence the separate pushes and the explicit mode at the
    // end.
    glPushAttrib(GL_VIEWPORT_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    hxgl::setRecordedViewport(0, 0, nWidth, nHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // One unit is one pixel with y upwards, the same system windowPosition() produces, so the
    // stored corners are drawn unconverted.
    hxgl::setRecordedOrtho(0.0, nWidth, 0.0, nHeight, -1.0, 1.0);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glLineWidth(1.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glEnable(GL_LINE_STIPPLE);
    // The pattern alternates single bits and the factor doubles each, giving dashes and gaps of
    // two pixels.
    glLineStipple(2, 0xAAAA);
    glBegin(GL_LINE_LOOP);
    glVertex2d(m_dStart[0], m_dStart[1]);
    glVertex2d(m_dStart[0], m_dEnd[1]);
    glVertex2d(m_dEnd[0], m_dEnd[1]);
    glVertex2d(m_dEnd[0], m_dStart[1]);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}
