// The scene-graph manager's tree: its group nodes, the name and id tables, removal, sorted
// rendering, the display modes per kind of object and the object under the transform tool.

#include <GL/glew.h>

#include "hxcore/scene3d/C3DSGManager.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DROI.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/Scene3DWindowAccess_p.h"
#include "hxformats/constants/PLConstants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

const QString kGLVolume = QStringLiteral("GLVolume");

// The part of a node name before its first colon, or the whole name when there is none: "A:1" and
// "A:1:2" both give "A", and "A" gives "A". removeChild uses it to take a group of nodes at once.
QString namePrefix(const QString& strName)
{
    const int nColon = strName.indexOf(QLatin1Char(':'));
    return nColon < 0 ? strName : strName.left(nColon);
}

} // namespace

C3DSGManager::C3DSGManager()
{
    create3DObjectSceneGraph();
}

C3DSGManager::~C3DSGManager()
{
    destroy3DObjectSceneGraph();
}

// The volume is the root, with the mesh and the pasted-objects group below it and the source group
// below the mesh. Each node is registered as it is linked, so later calls can find these groups by
// name.
void C3DSGManager::create3DObjectSceneGraph()
{
    auto* pMesh = new C3DMesh(PLConstants::_3DMESH);
    auto* pVolume = new C3DVolume(PLConstants::_3DVOLUME);
    auto* pSource = new C3DMesh(PLConstants::_3DSOURCE);
    auto* pPasted = new C3DMesh(PLConstants::_3DCB_OBJECTS);
    // Hides this group node alone; renderSceneGraph still calls render on the nodes below it.
    pSource->show(false);
    setRootNode(pVolume);
    addChild(pVolume, pMesh);
    addChild(pMesh, pSource);
    addChild(pVolume, pPasted);
}

void C3DSGManager::destroy3DObjectSceneGraph()
{
    // Deleting a node deletes none of its children, so every registered node goes exactly once;
    // one deleted elsewhere reads as absent. The id table also holds nodes a second registration
    // under the same name pushed out of the name table.
    QList<QPointer<C3DSGNode>> lstNodes = m_oNodeIdMap.values();
    // Adds nodes that only the name table knows. The contains test keeps a node found in both
    // tables from being deleted twice.
    for (const QPointer<C3DSGNode>& p : qAsConst(m_oNodeNameMap))
        if (!lstNodes.contains(p))
            lstNodes.append(p);
    // The tables are emptied before the nodes go, so a lookup made while they are being deleted
    // finds nothing.
    m_oNodeNameMap.clear();
    m_oNodeIdMap.clear();
    m_o3DROIList.clear();
    for (const QPointer<C3DSGNode>& p : qAsConst(lstNodes))
        delete p.data();
}

// Enters the node under the name and id it has now. A second node of the same name takes over the
// name entry, and the first can then be found by id only.
void C3DSGManager::registerNode(C3DSGNode* pNode)
{
    m_oNodeNameMap.insert(pNode->getName(), pNode);
    m_oNodeIdMap.insert(pNode->getNodeID(), pNode);
    // A box hung into the tree without create3DROI still counts among the window's boxes.
    if (auto* pROI = qobject_cast<C3DROI*>(pNode))
        if (!m_o3DROIList.contains(pROI))
            adopt3DROI(pROI);
}

// Only changes where the tree walks start and registers the new root. An earlier root is neither
// deleted nor taken out of the tables.
void C3DSGManager::setRootNode(C3DSGNode* pNode)
{
    m_pRootNode = pNode;
    if (pNode)
        registerNode(pNode);
}

bool C3DSGManager::addChild(C3DSGNode* pParent, C3DSGNode* pChild)
{
    if (!pParent || !pChild)
        return false;
    pParent->addChild(pChild);
    registerNode(pChild);
    return true;
}

// An unknown parent name gives a null parent and so false; the child is then neither linked nor
// registered, and stays with the caller.
bool C3DSGManager::addChild(const QString& strParent, C3DSGNode* pChild)
{
    return addChild(getNode(strParent), pChild);
}

// Unlinks the child from the parent and, if the id table still holds it, deletes it. When it does
// not hang from pParent, nothing changes and the result is false. Nodes below the child are not
// deleted with it. With bDropName false the name entry stays, and the caller has to clear it.
bool C3DSGManager::detachAndDelete(C3DSGNode* pParent, C3DSGNode* pChild, bool bDropName)
{
    const QString strName = pChild->getName();
    if (!pParent->removeChild(pChild))
        return false;
    // The entry is dropped only if it still points to this node, since another node may have taken
    // over the name.
    if (bDropName && m_oNodeNameMap.value(strName) == pChild)
        m_oNodeNameMap.remove(strName);
    if (m_oNodeIdMap.value(pChild->getNodeID()) == pChild) {
        m_oNodeIdMap.remove(pChild->getNodeID());
        // The node may also hang directly from the root; this second unlinking keeps the root from
        // holding a pointer to a deleted node. Its result does not matter.
        if (C3DSGNode* pRoot = getRootNode())
            pRoot->removeChild(pChild);
        // Has to come before the delete, because qobject_cast needs a living object.
        if (auto* pROI = qobject_cast<C3DROI*>(pChild))
            m_o3DROIList.removeAll(pROI);
        delete pChild;
    }
    return true;
}

bool C3DSGManager::removeChild(C3DSGNode* pParent, C3DSGNode* pChild)
{
    if (!pParent || !pChild)
        return false;
    return detachAndDelete(pParent, pChild, true);
}

// Removes the nodes whose name has the given prefix and which hang directly from the parent. With
// prefix "A" the names "A" and "A:2" match, while "AB:1" does not.
bool C3DSGManager::removeChild(const QString& strParent, const QString& strPrefix)
{
    C3DSGNode* pParent = getNode(strParent);
    if (!pParent)
        return false;
    bool bResult = false;
    QStringList lstRemoved;
    const auto entries = m_oNodeNameMap; // the walk deletes nodes
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // The copied table holds guarded pointers, so a node deleted earlier in the walk reads as
        // null here and is skipped.
        C3DSGNode* pNode = it.value().data();
        if (!pNode || namePrefix(it.key()) != strPrefix)
            continue;
        bResult = detachAndDelete(pParent, pNode, false);
        if (bResult)
            lstRemoved.append(it.key());
    }
    // A deleted node has turned its guarded pointer null, so its entry goes now. A name that still
    // leads to a living node is kept.
    for (const QString& strName : qAsConst(lstRemoved))
        if (!m_oNodeNameMap.value(strName))
            m_oNodeNameMap.remove(strName);
    return bResult;
}

// Gives null for an unknown name and also for a node that was deleted elsewhere, because the table
// holds guarded pointers.
C3DSGNode* C3DSGManager::getNode(const QString& strName) const
{
    return m_oNodeNameMap.value(strName).data();
}

C3DSGNode* C3DSGManager::getNode(long nId) const
{
    return m_oNodeIdMap.value(nId).data();
}

// Reads the name table rather than the tree, so the order is the table's, and a node that lost its
// name to a later one is left out.
QList<C3DObject*> C3DSGManager::getAll3DObjects() const
{
    QList<C3DObject*> lst;
    for (const QPointer<C3DSGNode>& p : m_oNodeNameMap)
        if (auto* pObject = qobject_cast<C3DObject*>(p.data()))
            lst.append(pObject);
    return lst;
}

C3DMesh* C3DSGManager::get3DMesh() const
{
    return qobject_cast<C3DMesh*>(getNode(PLConstants::_3DMESH));
}

C3DVolume* C3DSGManager::get3DVolume() const
{
    return qobject_cast<C3DVolume*>(getNode(PLConstants::_3DVOLUME));
}

// Appends all direct children first, then the nodes below each child in turn; pNode itself is not
// added. In the newly built tree, starting at the volume, this gives mesh, pasted group, source
// group. The tree must have no cycle, or the recursion would not end.
void C3DSGManager::getAllChildrenNodeList(QList<C3DSGNode*>& lstNodes, C3DSGNode* pNode) const
{
    if (!pNode)
        return;
    const QList<C3DSGNode*> lstChildren = pNode->getChildren();
    for (C3DSGNode* pChild : lstChildren)
        if (pChild)
            lstNodes.append(pChild);
    for (C3DSGNode* pChild : lstChildren)
        if (pChild)
            getAllChildrenNodeList(lstNodes, pChild);
}

// ---- Rendering ------------------------------------------------------------------------------------

QList<C3DObject*> C3DSGManager::sortObjects() const
{
    QList<C3DSGNode*> lstNodes;
    getAllChildrenNodeList(lstNodes, getRootNode());
    QList<C3DObject*> lstObjects;
    QList<double> lstMaxZ;
    for (C3DSGNode* pNode : qAsConst(lstNodes)) {
        if (auto* pObject = qobject_cast<C3DObject*>(pNode)) {
            lstObjects.append(pObject);
            // Read once per object, so the comparison below does not ask for bounding boxes again
            // and again. The value comes from the untransformed box.
            lstMaxZ.append(pObject->getMax().z);
        }
    }
    // Ascending maximum z, equal values in tree order; a box without a number goes last.
    QList<int> lstOrder;
    for (int i = 0; i < lstObjects.size(); ++i)
        lstOrder.append(i);
    // Maxima 5, NaN, 2, 5 give the order 2, 0, 3, 1. Without the NaN branch such a value would
    // compare as equal to every number, which breaks the consistent ordering that stable_sort
    // requires. The comparison in float lets values that differ only beyond float precision keep
    // their tree order.
    std::stable_sort(lstOrder.begin(), lstOrder.end(), [&lstMaxZ](int a, int b) {
        const double za = lstMaxZ.at(a), zb = lstMaxZ.at(b);
        if (std::isnan(za) || std::isnan(zb))
            return !std::isnan(za) && std::isnan(zb);
        return float(za) < float(zb);
    });
    QList<C3DObject*> lstSorted;
    for (int i : qAsConst(lstOrder))
        lstSorted.append(lstObjects.at(i));
    return lstSorted;
}

// Draws the root first, then the sorted objects, each inside its own matrix push and pop. Unlike
// render(C3DSGNode*), it draws from a flat list, so the matrix of a parent between the root and an
// object is not applied here. Needs a current OpenGL context.
void C3DSGManager::renderSceneGraph(unsigned int mode)
{
    C3DSGNode* pRoot = getRootNode();
    if (!pRoot)
        return;
    QList<C3DObject*> lstObjects = sortObjects();
    GLint nAlphaFunc = 0;
    // The caller's alpha function tells which pass this is; GL_LESS marks the translucent one.
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &nAlphaFunc);
    if (nAlphaFunc == GL_LESS) {
        // The translucent pass draws the subject surface last.
        for (int i = 0; i < lstObjects.size(); ++i) {
            if (lstObjects.at(i)->getName().compare(PLConstants::_3DMESH, Qt::CaseInsensitive) == 0) {
                lstObjects.append(lstObjects.takeAt(i));
                break;
            }
        }
    }
    // The test is not switched on again here, so this state lasts beyond the call.
    if (getNode(kGLVolume))
        glDisable(GL_ALPHA_TEST);
    glPushMatrix();
    // Drawn outside the inner push and pop, so what the root leaves on the matrix also holds for
    // the objects below, until the last glPopMatrix. The sorted list does not contain the root, so
    // it is not drawn twice.
    if (auto* pRootObject = qobject_cast<C3DObject*>(pRoot))
        pRootObject->render(mode);
    C3DROI* pTransformedROI = getTransformed3DROI();
    for (C3DObject* pObject : qAsConst(lstObjects)) {
        if (!pObject)
            continue;
        glPushMatrix();
        const Vec3f* pColor = nullptr;
        // Only the box under the transform tool gets the tool's colour. If it has none, pColor
        // stays null and the box is drawn in the normal way.
        if (pTransformedROI && pObject->getName() == m_strTransformObject)
            pColor = hxscene3d::transformToolColor();
        if (pColor)
            pTransformedROI->renderInColor(QColor(int(pColor->x), int(pColor->y), int(pColor->z), 255), mode);
        else
            pObject->render(mode);
        glPopMatrix();
    }
    glPopMatrix();
}

// Draws a node and then its subtree. Each child starts from the matrix its parent left, so
// transformations add up from level to level, and the push and pop keep siblings apart.
void C3DSGManager::render(C3DSGNode* pNode, unsigned int mode)
{
    if (!pNode)
        return;
    if (auto* pObject = qobject_cast<C3DObject*>(pNode))
        pObject->render(mode);
    for (C3DSGNode* pChild : pNode->getChildren()) {
        if (!pChild)
            continue;
        glPushMatrix();
        render(pChild, mode);
        glPopMatrix();
    }
}

void C3DSGManager::renderSlices(double* pPlane, unsigned int mode)
{
    renderSlice(getRootNode(), pPlane, mode);
}

// Goes through the tree as render does, handing the same plane to each node. C3DROI, for one, cuts
// its own transformed corners and leaves the matrix alone.
void C3DSGManager::renderSlice(C3DSGNode* pNode, double* pPlane, unsigned int mode)
{
    if (!pNode)
        return;
    if (auto* pObject = qobject_cast<C3DObject*>(pNode))
        pObject->renderSlice(pPlane, mode);
    for (C3DSGNode* pChild : pNode->getChildren()) {
        if (!pChild)
            continue;
        glPushMatrix();
        renderSlice(pChild, pPlane, mode);
        glPopMatrix();
    }
}

// ---- Display modes ----------------------------------------------------------------------------------

namespace {

enum class Kind { Mesh, Source, Organ, All, Other };

// Compares without regard to letter case. A name that fits no kind gives Other, which the getters
// answer with the mesh mode and the setters ignore.
Kind kindOf(const QString& strKind)
{
    const QString s = strKind.toLower();
    if (s == PLConstants::_3DMESH.toLower())
        return Kind::Mesh;
    if (s == PLConstants::_3DSOURCE.toLower())
        return Kind::Source;
    if (s == PLConstants::_3DORGANS.toLower())
        return Kind::Organ;
    if (s == QLatin1String("all surfaces"))
        return Kind::All;
    return Kind::Other;
}

} // namespace

drawmode C3DSGManager::getDrawingMode(const QString& strKind) const
{
    switch (kindOf(strKind)) {
    case Kind::Source:
        return m_eSourceDrawMode;
    case Kind::Organ:
        return m_eOrganDrawMode;
    default:
        return m_eMeshDrawMode;
    }
}

shademode C3DSGManager::getShadingMode(const QString& strKind) const
{
    switch (kindOf(strKind)) {
    case Kind::Source:
        return m_eSourceShadeMode;
    case Kind::Organ:
        return m_eOrganShadeMode;
    default:
        return m_eMeshShadeMode;
    }
}

// Stores the mode for the kind and passes it to the objects that exist now. With no mesh or organ
// present only the stored value changes, and the getter still reports it.
void C3DSGManager::setDrawingMode(drawmode eMode, const QString& strKind)
{
    QList<C3DObject*> lstObjects;
    switch (kindOf(strKind)) {
    case Kind::Mesh:
        m_eMeshDrawMode = eMode;
        if (C3DMesh* pMesh = get3DMesh())
            lstObjects.append(pMesh);
        break;
    case Kind::Source:
        m_eSourceDrawMode = eMode;
        lstObjects = get3DSource();
        break;
    case Kind::Organ:
        m_eOrganDrawMode = eMode;
        for (C3DMesh* pOrgan : getLoadedOrgans())
            lstObjects.append(pOrgan);
        break;
    case Kind::All:
        // Sets the three stored modes together, then reaches every object in the name table,
        // including the volume and the ROI boxes.
        m_eMeshDrawMode = m_eSourceDrawMode = m_eOrganDrawMode = eMode;
        lstObjects = getAll3DObjects();
        break;
    case Kind::Other:
        // Returns before the loop, so an unknown kind changes neither a stored mode nor an object.
        return;
    }
    for (C3DObject* pObject : qAsConst(lstObjects))
        pObject->setDrawMode(eMode);
}

// Follows the same steps as setDrawingMode, with the shading fields; a new kind has to be added to
// both.
void C3DSGManager::setShadingMode(shademode eMode, const QString& strKind)
{
    QList<C3DObject*> lstObjects;
    switch (kindOf(strKind)) {
    case Kind::Mesh:
        m_eMeshShadeMode = eMode;
        if (C3DMesh* pMesh = get3DMesh())
            lstObjects.append(pMesh);
        break;
    case Kind::Source:
        m_eSourceShadeMode = eMode;
        lstObjects = get3DSource();
        break;
    case Kind::Organ:
        m_eOrganShadeMode = eMode;
        for (C3DMesh* pOrgan : getLoadedOrgans())
            lstObjects.append(pOrgan);
        break;
    case Kind::All:
        m_eMeshShadeMode = m_eSourceShadeMode = m_eOrganShadeMode = eMode;
        lstObjects = getAll3DObjects();
        break;
    case Kind::Other:
        return;
    }
    for (C3DObject* pObject : qAsConst(lstObjects))
        pObject->setShadeMode(eMode);
}

// Keeps the value as given and hands it to the organs loaded at this moment.
void C3DSGManager::setOrganOpacity(float fOpacity)
{
    m_fOrganOpacity = fOpacity;
    for (C3DMesh* pOrgan : getLoadedOrgans())
        pOrgan->setOpacity(fOpacity);
}

// ---- Transform object ---------------------------------------------------------------------------------

void C3DSGManager::setTransformObjectName(const QString& strName)
{
    // An empty name falls back to "organs", the word that getTransformedObjects and
    // getTransformedObjectTransformation read as the whole organ group instead of a node name.
    m_strTransformObject = strName.isEmpty() ? QStringLiteral("organs") : strName;
}

// Gives all loaded organs for "organs" in any letter case, otherwise the one object with exactly
// the stored name. The list is empty when no such object exists.
QList<C3DObject*> C3DSGManager::getTransformedObjects() const
{
    QList<C3DObject*> lst;
    if (m_strTransformObject.compare(QLatin1String("organs"), Qt::CaseInsensitive) == 0) {
        for (C3DMesh* pOrgan : getLoadedOrgans())
            lst.append(pOrgan);
    } else if (auto* pObject = qobject_cast<C3DObject*>(getNode(m_strTransformObject))) {
        lst.append(pObject);
    }
    return lst;
}

// The object must have "ROI" in its name, in capitals, and also be a C3DROI; a box named otherwise
// gives null, and renderSceneGraph then draws it without highlight.
C3DROI* C3DSGManager::getTransformed3DROI() const
{
    C3DROI* pFound = nullptr;
    for (C3DObject* pObject : getTransformedObjects())
        if (pObject && pObject->getName().contains(QLatin1String("ROI")))
            if (auto* pROI = qobject_cast<C3DROI*>(pObject))
                pFound = pROI;
    return pFound;
}

matrix C3DSGManager::getTransformedObjectTransformation() const
{
    if (m_strTransformObject.compare(QLatin1String("organs"), Qt::CaseInsensitive) == 0)
        return getOrganTransformation();
    if (auto* pObject = qobject_cast<C3DObject*>(getNode(m_strTransformObject)))
        return pObject->getTransformation();
    // Without a matching object the caller gets a default matrix, so it needs no check for a
    // missing one.
    return matrix();
}

// Uses the same corner order as C3DROI::getTransformedBBoxCorners: corners 1, 3 and 4 are the
// neighbours of corner 0 along x, y and z. For (0, 0, 0) to (2, 3, 4), corner 3 is (0, 3, 0) and
// corner 6 is (2, 3, 4). pCorners needs room for eight.
void C3DSGManager::getBoundingBoxCorners(Vec3f oMin, Vec3f oMax, Vec3f* pCorners)
{
    if (!pCorners)
        return;
    pCorners[0] = Vec3f(oMin.x, oMin.y, oMin.z);
    pCorners[1] = Vec3f(oMax.x, oMin.y, oMin.z);
    pCorners[2] = Vec3f(oMax.x, oMax.y, oMin.z);
    pCorners[3] = Vec3f(oMin.x, oMax.y, oMin.z);
    pCorners[4] = Vec3f(oMin.x, oMin.y, oMax.z);
    pCorners[5] = Vec3f(oMax.x, oMin.y, oMax.z);
    pCorners[6] = Vec3f(oMax.x, oMax.y, oMax.z);
    pCorners[7] = Vec3f(oMin.x, oMax.y, oMax.z);
}

void C3DSGManager::getTransformedObjectBoundingBox(Vec3f* pCorners, bool bTransformed) const
{
    if (!pCorners)
        return;
    Vec3f oMin, oMax;
    matrix oFirst;
    bool bFirst = true;
    for (C3DObject* pObject : getTransformedObjects()) {
        if (!pObject)
            continue;
        Coord3d a, b;
        pObject->getBBox(a, b);
        // The first box sets the start values. Starting from zero instead would pull the origin
        // in: x ranges 5 to 8 and 6 to 12 join to 5 to 12, not 0 to 12.
        if (bFirst) {
            oMin = Vec3f(a.x, a.y, a.z);
            oMax = Vec3f(b.x, b.y, b.z);
            // This one matrix later moves the joined box, which fits objects that share the same
            // transformation.
            oFirst = pObject->getTransformation();
            bFirst = false;
            continue;
        }
        oMin = Vec3f(std::min(oMin.x, a.x), std::min(oMin.y, a.y), std::min(oMin.z, a.z));
        oMax = Vec3f(std::max(oMax.x, b.x), std::max(oMax.y, b.y), std::max(oMax.z, b.z));
    }
    getBoundingBoxCorners(oMin, oMax, pCorners);
    // If bFirst is still true, no object was found and oFirst was never filled, so the corners
    // stay as they are.
    if (bTransformed && !bFirst)
        for (int i = 0; i < 8; ++i)
            pCorners[i] = pCorners[i] * oFirst;
}

// Only passes the name on to listeners; m_strTransformObject changes through
// setTransformObjectName, which does not emit this signal.
void C3DSGManager::informTransformObjectChanged(QString strObject)
{
    emit signalInformTransformObjectChanged(strObject);
}
