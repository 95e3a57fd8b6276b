#include "hxcore/view3d/C3DScene.h"

#include <GL/gl.h>

#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/view3d/C3DSGManager.h"
#include "hxcore/view3d/C3DSlice.h"

#include <algorithm>

C3DScene::C3DScene(QWidget* pParent, C3DSGManager* pManager, bool bMain, const char* pszName, QOpenGLWidget* pShare)
    : C3DView(pParent, pManager, true)
{
    Q_UNUSED(bMain)
    Q_UNUSED(pShare)
    setObjectName(pszName ? QString::fromLatin1(pszName) : QString());
    for (int i = 0; i < 3; ++i) {
        m_pSlices[i] = new C3DSlice(this, i);
        m_pSlices[i]->hide();
    }
}

C3DScene::~C3DScene() = default;

void C3DScene::paintGL()
{
    beginPaintGL();
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    if (C3DSGManager* pManager = get3DSGManager())
        pManager->renderSceneGraph(GL_RENDER);
    glDisable(GL_COLOR_MATERIAL);
    endPaintGL();
}

void C3DScene::addToScene(C3DObject* pObject)
{
    if (!pObject)
        return;
    for (const QPointer<C3DObject>& p : qAsConst(m_lstObjects))
        if (p == pObject)
            return;
    m_lstObjects.append(pObject);
    updateScene();
}

QList<C3DObject*> C3DScene::sceneObjects() const
{
    QList<C3DObject*> lst;
    for (const QPointer<C3DObject>& p : m_lstObjects)
        if (p)
            lst.append(p.data());
    return lst;
}

C3DSlice* C3DScene::get3DSliceView(slice_view eView) const
{
    return eView >= CORONAL_VIEW && eView <= TRANSAXIAL_VIEW ? m_pSlices[eView] : nullptr;
}

void C3DScene::updateScene()
{
    Coord3d oMin, oMax;
    unionOfBoxes(sceneObjects(), oMin, oMax);
    setBox(oMin, oMax);
    setPlaneRange(X_AXIS_BIT, float(oMin.x), float(oMax.x));
    setPlaneRange(Y_AXIS_BIT, float(oMin.y), float(oMax.y));
    setPlaneRange(Z_AXIS_BIT, float(oMin.z), float(oMax.z));
    setPlaneCurrPosition(X_AXIS_BIT, float((oMin.x + oMax.x) / 2.0));
    setPlaneCurrPosition(Y_AXIS_BIT, float((oMin.y + oMax.y) / 2.0));
    setPlaneCurrPosition(Z_AXIS_BIT, float((oMin.z + oMax.z) / 2.0));
    m_pSlices[CORONAL_VIEW]->setViewRange(oMin.x, oMax.x);
    m_pSlices[SAGITTAL_VIEW]->setViewRange(oMin.z, oMax.z);
    m_pSlices[TRANSAXIAL_VIEW]->setViewRange(oMin.x, oMax.x);
    for (C3DSlice* pSlice : m_pSlices)
        pSlice->resetDistanceLine();
    updateAxialSlicePosition();
    refresh();
}

void C3DScene::refresh()
{
    ++m_nRefreshes;
    update();
}

void C3DScene::createSliceDisplayLists()
{
    ++m_nSliceListBuilds;
}

void C3DScene::refreshSliceViews()
{
    for (int i = 0; i < 3; ++i)
        refreshSlice(static_cast<slice_view>(i));
}

void C3DScene::refreshSlice(slice_view eView)
{
    if (eView == ALL_SLICE_VIEWS) {
        refreshSliceViews();
        return;
    }
    if (C3DSlice* pSlice = get3DSliceView(eView)) {
        ++m_nSliceRefreshes;
        m_setDirty[eView].clear();
        pSlice->update();
    }
}

void C3DScene::setSliceDirty(C3DObject* pObject, slice_view eView, bool bDirty)
{
    if (!pObject)
        return;
    for (int i = 0; i < 3; ++i) {
        if (eView != ALL_SLICE_VIEWS && eView != i)
            continue;
        if (bDirty)
            m_setDirty[i].insert(pObject);
        else
            m_setDirty[i].remove(pObject);
    }
}

void C3DScene::setSliceDirty(QList<C3DObject*> lstObjects, slice_view eView, bool bDirty)
{
    for (C3DObject* pObject : lstObjects)
        setSliceDirty(pObject, eView, bDirty);
}

void C3DScene::setAllObjectSlicesDirty(slice_view eView, bool bDirty)
{
    setSliceDirty(sceneObjects(), eView, bDirty);
}

bool C3DScene::isSliceDirty(C3DObject* pObject, slice_view eView) const
{
    return eView >= CORONAL_VIEW && eView <= TRANSAXIAL_VIEW && m_setDirty[eView].contains(pObject);
}

void C3DScene::setShowDistanceLine(bool bShow)
{
    C3DView::setShowDistanceLine(bShow);
    if (bShow)
        for (C3DSlice* pSlice : m_pSlices)
            pSlice->measureDistanceLine();
}

void C3DScene::updateAxialSliceView(axis eAxis, Coord3d oPoint)
{
    const int nBits = static_cast<int>(eAxis);
    if (nBits & X_AXIS_BIT)
        setPlaneCurrPosition(X_AXIS_BIT, float(oPoint.x));
    if (nBits & Y_AXIS_BIT)
        setPlaneCurrPosition(Y_AXIS_BIT, float(oPoint.y));
    if (nBits & Z_AXIS_BIT)
        setPlaneCurrPosition(Z_AXIS_BIT, float(oPoint.z));
    emit update3DPlaneSliders();
}

void C3DScene::updateAxialSlicePosition()
{
    m_pSlices[CORONAL_VIEW]->setPlanePosition(getPlaneCurrPosition(Z_AXIS_BIT));
    m_pSlices[SAGITTAL_VIEW]->setPlanePosition(getPlaneCurrPosition(X_AXIS_BIT));
    m_pSlices[TRANSAXIAL_VIEW]->setPlanePosition(getPlaneCurrPosition(Y_AXIS_BIT));
}
