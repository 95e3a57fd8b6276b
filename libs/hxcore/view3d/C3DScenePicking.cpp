// Picking in a 3D scene with OpenGL selection: organ meshes, the voxels of the current source
// volume and the current source surfaces; clearing every source selection; voxel measuring.

#include <GL/glew.h>
#include <GL/glu.h>

#include "hxcore/view3d/C3DScene.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DSelectionTool.h"
#include "hxcore/gl/HXSGLPicking.h"
#include "hxcore/view3d/View3DWindowAccess_p.h"

#include <QScopeGuard>

#include <vector>

namespace {

bool isOriginal(const QString& strName)
{
    return strName.compare(QLatin1String("Original"), Qt::CaseInsensitive) == 0;
}

// Null when there is no active window or it has no tool info; callers must test for it. The
// controls belong to the active window, while the manager used beside them is this scene's own.
S3DControls* activeControls()
{
    CHXSChildWindow* pWindow = hxview3d::activeWindow();
    CHXSToolInfo* pInfo = pWindow ? hxview3d::toolInfo(pWindow) : nullptr;
    return pInfo ? pInfo->get3DControls() : nullptr;
}

/// Hides the object for the scope, restoring its flag afterwards.
struct HiddenFor {
    // The flag is read in the initialiser list, before the body hides the object. A null object is
    // accepted and ignored, so callers can pass a mesh or volume that may not exist.
    explicit HiddenFor(C3DObject* p) : pObject(p), bShown(p && p->isDisplayed())
    {
        if (pObject)
            pObject->show(false);
    }
    ~HiddenFor()
    {
        if (pObject)
            pObject->show(bShown);
    }
    // A copy would restore the flag a second time, and too early if it were a temporary, so
    // copying is disabled.
    HiddenFor(const HiddenFor&) = delete;
    HiddenFor& operator=(const HiddenFor&) = delete;
    C3DObject* pObject;
    bool bShown;
};

} // namespace

// Draws through render() in selection mode and hands the hit records to processHits(). Returns
// false, leaving the list untouched, for a null list, a name count below 1, no hit, or a buffer
// that still overflows at the fourth attempt.
template <typename Render>
bool C3DScene::pick(double x, double y, double w, double h, QList<long>* plstHits, int nNames, Render render)
{
    if (nNames < 1 || !plstHits)
        return false;
    makeCurrent();
    // Every drawn item may load several names; a buffer that overflows (-1) is retried larger.
    std::vector<GLuint> buffer;
    GLint nHits = -1;
    for (int nTry = 0; nTry < 4 && nHits < 0; ++nTry) {
        // A hit record takes three values plus the names on the stack, hence four per name at
        // first. Each retry multiplies this by four: 512 names give 2048, 8192, 32768 and then
        // 131072 entries.
        buffer.assign(size_t(nNames) * (4u << (2 * nTry)), 0u);
        glPushAttrib(GL_COLOR_BUFFER_BIT);
        // OpenGL requires the selection buffer to be set before selection mode is entered. The
        // vector must not be resized until glRenderMode(GL_RENDER) has ended that mode, since GL
        // writes into its memory.
        glSelectBuffer(GLsizei(buffer.size()), buffer.data());
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glRenderMode(GL_SELECT);
        glLoadIdentity();
        // The pick matrix must come first on the identity, with the view's projection multiplied
        // onto it. Loading a fresh matrix after this point would lose the restriction to the pick
        // rectangle.
        gluPickMatrix(x, y, w, h, viewport);
        setViewForPicking();
        glMatrixMode(GL_MODELVIEW);
        glInitNames();
        // glLoadName() replaces the top of the name stack and is an error on an empty one, so a
        // dummy 0 is pushed for the render code to overwrite.
        glPushName(0);
        glPushMatrix();
        render();
        // Leaving selection mode returns the number of hit records, or -1 after an overflow, which
        // is what keeps the loop going.
        nHits = glRenderMode(GL_RENDER);
        glPopMatrix();
        glPopName();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopAttrib();
    }
    if (nHits <= 0)
        return false;
    return processHits(nHits, buffer.data(), plstHits, true);
}

// Hides the window's own source mesh and volume while the scene graph is drawn, so that they yield
// no hits; both get their flags back when the method returns.
bool C3DScene::doOrganMeshSelection(double x, double y, double w, double h, QList<long>* plstHits)
{
    C3DSGManager* pManager = get3DSGManager();
    if (!pManager)
        return false;
    const HiddenFor oMesh(pManager->get3DMesh());
    const HiddenFor oVolume(pManager->get3DVolume());
    // Every drawn object may load a name: the organs and the ROI boxes among them.
    const int nNames = std::max(512, 4 * int(pManager->getAll3DObjects().size()));
    return pick(x, y, w, h, plstHits, nNames, [pManager] { pManager->renderSceneGraph(GL_SELECT); });
}

// The own volume also serves when no controls are available. For another entry the node of that
// name is used, and the cast gives null if it is missing or isn't a volume, as for a surface
// entry.
C3DVolume* C3DScene::currentSourceVolume() const
{
    C3DSGManager* pManager = get3DSGManager();
    if (!pManager)
        return nullptr;
    S3DControls* pControls = activeControls();
    if (!pControls || isOriginal(pControls->m_strCurrentSource))
        return pManager->get3DVolume();
    return qobject_cast<C3DVolume*>(pManager->getNode(pControls->m_strCurrentSource));
}

// Only the volume itself is drawn, so nothing else has to be hidden. The buffer is sized for four
// names per voxel: 1000 voxels ask for 4000 names. A null or empty volume ends in false before any
// GL call.
bool C3DScene::doVoxelSelection(double x, double y, double w, double h, QList<long>* plstHits)
{
    C3DVolume* pVolume = currentSourceVolume();
    const int nNames = pVolume ? 4 * int(pVolume->voxels().size()) : 0;
    if (nNames < 1)
        return false;
    return pick(x, y, w, h, plstHits, nNames, [pVolume] { pVolume->render(false, GL_SELECT); });
}

// Draws the whole scene graph with everything but the current entry's surfaces hidden, then
// restores the visibility in two ways: HiddenFor for single objects, a list of remembered entries
// for the sources.
bool C3DScene::doSourceSurfaceSelection(double x, double y, double w, double h, QList<long>* plstHits)
{
    C3DSGManager* pManager = get3DSGManager();
    S3DControls* pControls = activeControls();
    if (!pManager || !pControls)
        return false;
    const QString strCurrent = pControls->m_strCurrentSource;
    QList<C3DSGNode*> lstCandidates;
    if (isOriginal(strCurrent)) {
        for (C3DObject* pObject : pManager->get3DSource())
            lstCandidates.append(pObject);
    } else if (strCurrent.contains(QLatin1String("SourceSurface"))) {
        if (C3DSGNode* pNode = pManager->getNode(strCurrent))
            lstCandidates = pNode->getChildren();
    } else {
        return false;
    }
    if (lstCandidates.isEmpty())
        return false;

    // Only the current entry's surfaces can be hit: everything else is hidden for the pick.
    QList<HiddenFor*> lstHidden;
    // Covers an early exit. On the normal path the list is deleted and cleared by hand after the
    // pick, which leaves the guard nothing to do.
    const auto restore = qScopeGuard([&lstHidden] { qDeleteAll(lstHidden); });
    lstHidden.append(new HiddenFor(pManager->get3DMesh()));
    lstHidden.append(new HiddenFor(pManager->get3DVolume()));
    for (C3DMesh* pOrgan : pManager->getLoadedOrgans())
        lstHidden.append(new HiddenFor(pOrgan));
    QStringList lstRemembered;
    auto hideAll = [&lstHidden, &lstRemembered](const QString& strEntry, const QList<C3DObject*>& lstObjects) {
        for (C3DObject* pObject : lstObjects) {
            if (!pObject)
                continue;
            // The flag has to be tested before the object is hidden. An entry is remembered as
            // soon as one of its objects was shown; an entry that was completely hidden isn't
            // remembered and so stays hidden.
            if (pObject->isDisplayed() && !lstRemembered.contains(strEntry))
                lstRemembered.append(strEntry);
            pObject->show(false);
        }
    };
    auto entryObjects = [pManager](const QString& strEntry) {
        QList<C3DObject*> lst;
        if (isOriginal(strEntry))
            return pManager->get3DSource();
        C3DSGNode* pNode = pManager->getNode(strEntry);
        if (!pNode)
            return lst;
        // A voxel entry's node is itself the object, while a surface entry's node is a group with
        // the surfaces as children.
        if (strEntry.contains(QLatin1String("SourceVoxels"))) {
            if (auto* pObject = qobject_cast<C3DObject*>(pNode))
                lst.append(pObject);
        } else {
            for (C3DSGNode* pChild : pNode->getChildren())
                if (auto* pObject = qobject_cast<C3DObject*>(pChild))
                    lst.append(pObject);
        }
        return lst;
    };
    // Voxel entries are hidden without exception, surface entries and "Original" only if they
    // aren't the current source. The current surfaces keep their flags, so a surface the user has
    // hidden can't be hit.
    for (auto it = pControls->m_oSourceControls.cbegin(); it != pControls->m_oSourceControls.cend(); ++it) {
        const QString& strEntry = it.key();
        if (strEntry.contains(QLatin1String("SourceVoxels")))
            hideAll(strEntry, entryObjects(strEntry));
        else if (strEntry.compare(strCurrent, Qt::CaseInsensitive) != 0 &&
                 (strEntry.contains(QLatin1String("SourceSurface")) || isOriginal(strEntry)))
            hideAll(strEntry, entryObjects(strEntry));
    }
    const bool bHit = pick(x, y, w, h, plstHits, 4 * int(lstCandidates.size()),
                           [pManager] { pManager->renderSceneGraph(GL_SELECT); });
    qDeleteAll(lstHidden);
    lstHidden.clear();
    // Whatever of a remembered entry was hidden before the pick is shown again.
    for (const QString& strEntry : qAsConst(lstRemembered))
        for (C3DObject* pObject : entryObjects(strEntry))
            if (pObject)
                pObject->show(true);
    return bHit;
}

// Goes through every entry of the source controls, not just the current one. Own surfaces are
// cleared through the selection tool, surfaces of other entries by resetting the flag on each
// mesh. Does nothing without a selection tool.
void C3DScene::clearAllSourceSelections()
{
    if (!m_pSelectionTool)
        return;
    C3DSGManager* pManager = get3DSGManager();
    S3DControls* pControls = activeControls();
    if (pManager && pControls) {
        QList<C3DObject*> lstCleared;
        for (auto it = pControls->m_oSourceControls.cbegin(); it != pControls->m_oSourceControls.cend(); ++it) {
            const QString& strEntry = it.key();
            C3DVolume* pVolume = nullptr;
            if (isOriginal(strEntry)) {
                if (!pManager->get3DSource().isEmpty())
                    m_pSelectionTool->clearSurfaceSelection();
                pVolume = pManager->get3DVolume();
            } else if (strEntry.contains(QLatin1String("SourceVoxels"))) {
                pVolume = qobject_cast<C3DVolume*>(pManager->getNode(strEntry));
            } else if (strEntry.contains(QLatin1String("SourceSurface"))) {
                if (C3DSGNode* pNode = pManager->getNode(strEntry))
                    for (C3DSGNode* pChild : pNode->getChildren())
                        if (auto* pMesh = qobject_cast<C3DMesh*>(pChild))
                            pMesh->setMeshSelected(false);
            }
            if (pVolume) {
                pVolume->clearAllVoxelSelection();
                lstCleared.append(pVolume);
            }
        }
        // Only volumes are collected here; their slices are marked in one call before the views
        // are updated.
        setSliceDirty(lstCleared, ALL_SLICE_VIEWS, true);
    }
    update();
    m_pSelectionTool->update3DPaletteAndSliceView();
}

// Switching off releases the current tool first and then removes the selections made in any source
// entry.
void C3DScene::doMeasureVoxels(bool bMeasure)
{
    if (bMeasure) {
        setCurrentTool(m_pSelectionTool);
        return;
    }
    setCurrentTool(nullptr);
    clearAllSourceSelections();
}

bool C3DScene::isMeasuringVoxels() const
{
    return m_pSelectionTool && getCurrentTool() == m_pSelectionTool.data();
}
