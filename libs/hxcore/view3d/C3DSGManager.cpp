/*
 * Owns a view's tree of 3D nodes, finds nodes in it by name and renders its meshes. The
 * constructor hangs fixed branches under the root, and sources, organs and pasted objects are
 * looked up below those branches at each call, so returned pointers are borrowed and end with the
 * node's removal. Drawing and shading modes are stored per kind and pushed to the objects of that
 * kind. Density maps are first copied per vertex and later laid on the subject mesh by name. The
 * clipboard is shared by all managers in the process.
 */
#include "hxcore/view3d/C3DSGManager.h"

#include "hxcore/scene3d/C3DROI.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxformats/constants/PLConstants.h"

#include <memory>

namespace {

// The process-wide 3D clipboard: copies of objects, the content name and its source controls.
struct Clipboard {
    std::vector<std::unique_ptr<C3DObject>> objects;
    QString strContent;
    std::unique_ptr<tag_s3DSourceControls> pControls;
};

// Created on first use and kept until the process ends, so objects copied through one manager can
// be pasted into another even after the first is gone.
Clipboard& clipboard()
{
    static Clipboard s_clipboard;
    return s_clipboard;
}

// Lists a parent before its children. The start node itself is not tested, and nodes that are no
// C3DObject are left out but still searched below.
void collectObjects(C3DSGNode* pNode, QList<C3DObject*>& lstObjects)
{
    for (C3DSGNode* pChild : pNode->getChildren()) {
        if (auto* pObject = qobject_cast<C3DObject*>(pChild))
            lstObjects.append(pObject);
        collectObjects(pChild, lstObjects);
    }
}

// Depth first, beginning with the start node itself. Where names repeat, the first match in tree
// order wins and the others cannot be reached by name.
C3DSGNode* findNode(C3DSGNode* pNode, const QString& strName)
{
    if (pNode->getName() == strName)
        return pNode;
    for (C3DSGNode* pChild : pNode->getChildren())
        if (C3DSGNode* pFound = findNode(pChild, strName))
            return pFound;
    return nullptr;
}

// The part before the first colon: "Lung:Left" gives "Lung", and a name without a colon is its own
// key.
QString organKey(const QString& strName)
{
    return strName.section(QLatin1Char(':'), 0, 0);
}

} // namespace

C3DSGManager::C3DSGManager()
{
    // The root has no parent to be added to, so it goes into the ownership list directly.
    m_pRoot = new C3DSGNode(QStringLiteral("Root"));
    m_lstOwned.append(m_pRoot);
    addNode(m_pRoot, new C3DMesh(PLConstants::_3DMESH));
    addNode(m_pRoot, new C3DVolume(PLConstants::_3DVOLUME));
    addNode(m_pRoot, new C3DSGNode(PLConstants::_3DSOURCE));
    addNode(m_pRoot, new C3DSGNode(PLConstants::_3DORGANS));
    addNode(m_pRoot, new C3DSGNode(PLConstants::_3DCB_OBJECTS));
    // These kinds are the only keys of the two maps. The setters ignore any other kind, and the
    // getters answer it with solid and smooth lit.
    for (const QString& strKind : {PLConstants::_3DMESH, PLConstants::_3DSOURCE, PLConstants::_3DORGANS}) {
        m_mapDrawModes.insert(strKind, DRAW_SOLID);
        m_mapShadeModes.insert(strKind, SHADE_SMOOTH_LIT);
    }
}

C3DSGManager::~C3DSGManager()
{
    // Ownership lies in this flat list and not in the tree, so the nodes are deleted without
    // walking it.
    qDeleteAll(m_lstOwned);
}

C3DSGNode* C3DSGManager::getNode(const QString& strName) const
{
    return findNode(m_pRoot, strName);
}

// Takes ownership of the child; a null parent means the root. The contains test keeps a node that
// is added again from being listed, and later deleted, twice.
void C3DSGManager::addNode(C3DSGNode* pParent, C3DSGNode* pChild)
{
    if (!pChild)
        return;
    (pParent ? pParent : m_pRoot)->addChild(pChild);
    if (!m_lstOwned.contains(pChild))
        m_lstOwned.append(pChild);
}

// Succeeds only for a direct child of pParent. An owned child is deleted, so the caller's pointer
// is dead after true; its own children then hang under no node and no search finds them.
bool C3DSGManager::removeChild(C3DSGNode* pParent, C3DSGNode* pChild)
{
    if (!pParent || !pChild || !pParent->removeChild(pChild))
        return false;
    if (m_lstOwned.removeAll(pChild) > 0) {
        // Its own children stay owned and are deleted with the manager.
        delete pChild;
    }
    return true;
}

// Draws meshes only; objects of other classes in the tree are passed over.
void C3DSGManager::renderSceneGraph(unsigned int mode)
{
    const QList<C3DObject*> objects = getAll3DObjects();
    for (C3DObject* pObject : objects) {
        if (auto* pMesh = qobject_cast<C3DMesh*>(pObject))
            pMesh->render(mode);
    }
}

QList<C3DObject*> C3DSGManager::getAll3DObjects() const
{
    QList<C3DObject*> lst;
    collectObjects(m_pRoot, lst);
    return lst;
}

QList<C3DROI*> C3DSGManager::get3DROIList() const
{
    QList<C3DROI*> lst;
    for (C3DObject* pObject : getAll3DObjects())
        if (auto* pROI = qobject_cast<C3DROI*>(pObject))
            lst.append(pROI);
    return lst;
}

// Takes direct children of the source node only, unlike getAll3DObjects, which searches every
// level.
QList<C3DObject*> C3DSGManager::get3DSource() const
{
    QList<C3DObject*> lst;
    if (C3DSGNode* pNode = getNode(PLConstants::_3DSOURCE))
        for (C3DSGNode* pChild : pNode->getChildren())
            if (auto* pObject = qobject_cast<C3DObject*>(pChild))
                lst.append(pObject);
    return lst;
}

C3DMesh* C3DSGManager::getSubjectMesh() const
{
    return qobject_cast<C3DMesh*>(getNode(PLConstants::_3DMESH));
}

C3DVolume* C3DSGManager::getVolume() const
{
    return qobject_cast<C3DVolume*>(getNode(PLConstants::_3DVOLUME));
}

QList<C3DObject*> C3DSGManager::objectsOfKind(const QString& strKind) const
{
    QList<C3DObject*> lst;
    if (strKind == PLConstants::_3DMESH) {
        if (C3DMesh* pMesh = getSubjectMesh())
            lst.append(pMesh);
    } else if (strKind == PLConstants::_3DSOURCE) {
        lst = get3DSource();
    } else if (strKind == PLConstants::_3DORGANS) {
        for (C3DMesh* pOrgan : getLoadedOrgans())
            lst.append(pOrgan);
    }
    return lst;
}

drawmode C3DSGManager::getDrawingMode(const QString& strKind) const
{
    return static_cast<drawmode>(m_mapDrawModes.value(strKind, DRAW_SOLID));
}

shademode C3DSGManager::getShadingMode(const QString& strKind) const
{
    return static_cast<shademode>(m_mapShadeModes.value(strKind, SHADE_SMOOTH_LIT));
}

// Stores the mode for getDrawingMode and pushes it to the objects present now; an unknown kind
// changes nothing.
void C3DSGManager::setDrawingMode(drawmode eMode, const QString& strKind)
{
    if (!m_mapDrawModes.contains(strKind))
        return;
    m_mapDrawModes[strKind] = eMode;
    for (C3DObject* pObject : objectsOfKind(strKind))
        pObject->setDrawMode(eMode);
}

void C3DSGManager::setShadingMode(shademode eMode, const QString& strKind)
{
    if (!m_mapShadeModes.contains(strKind))
        return;
    m_mapShadeModes[strKind] = eMode;
    for (C3DObject* pObject : objectsOfKind(strKind))
        pObject->setShadeMode(eMode);
}

C3DSGNode* C3DSGManager::organsNode() const
{
    return getNode(PLConstants::_3DORGANS);
}

// A new organ takes the stored opacity, so it matches those already loaded after a call of
// setOrganOpacity.
void C3DSGManager::addOrgan(C3DMesh* pOrgan)
{
    addNode(organsNode(), pOrgan);
    if (pOrgan)
        pOrgan->setOpacity(m_fOrganOpacity);
}

QList<C3DMesh*> C3DSGManager::getLoadedOrgans() const
{
    QList<C3DMesh*> lst;
    if (C3DSGNode* pNode = organsNode())
        for (C3DSGNode* pChild : pNode->getChildren())
            if (auto* pMesh = qobject_cast<C3DMesh*>(pChild))
                lst.append(pMesh);
    return lst;
}

// Several meshes can share one key, as "Lung:Left" and "Lung:Right" do for "Lung". Asking for
// "Lung:Left" finds nothing, since a key never holds a colon.
QList<C3DMesh*> C3DSGManager::getOrgans(const QString& strKey) const
{
    QList<C3DMesh*> lst;
    for (C3DMesh* pOrgan : getLoadedOrgans())
        if (organKey(pOrgan->getName()) == strKey)
            lst.append(pOrgan);
    return lst;
}

// The first mesh with the key speaks for the whole organ.
bool C3DSGManager::isOrganLoaded(const QString& strKey) const
{
    const QList<C3DMesh*> lst = getOrgans(strKey);
    return !lst.isEmpty() && lst.first()->getCheckFlag();
}

// The result tells whether a mesh had this key, not whether its visibility changed.
bool C3DSGManager::updateMeshVisibility(const QString& strKey, bool bShow)
{
    const QList<C3DMesh*> lst = getOrgans(strKey);
    for (C3DMesh* pOrgan : lst)
        pOrgan->show(bShow);
    return !lst.isEmpty();
}

bool C3DSGManager::areOrgansTransformed() const
{
    for (C3DMesh* pOrgan : getLoadedOrgans())
        if (!pOrgan->getTransformation().isIdentity())
            return true;
    return false;
}

void C3DSGManager::removeAllOrgans()
{
    C3DSGNode* pNode = organsNode();
    if (!pNode)
        return;
    // The loop runs over its own copy of the list, because removeChild takes entries out of the
    // node's children meanwhile.
    const QList<C3DSGNode*> lstChildren = pNode->getChildren();
    for (C3DSGNode* pChild : lstChildren)
        removeChild(pNode, pChild);
}

void C3DSGManager::setOrganOpacity(float fOpacity)
{
    m_fOrganOpacity = fOpacity;
    for (C3DMesh* pOrgan : getLoadedOrgans())
        pOrgan->setOpacity(fOpacity);
}

ESTATUS C3DSGManager::loadToSceneFromIVFile(QMap<QString, bool> mapOrgans, QString strDatabase)
{
    Q_UNUSED(mapOrgans)
    Q_UNUSED(strDatabase)
    return HXS_NOT_SUPPORTED;
}

void C3DSGManager::setTransformedObject(const QString& strName, const matrix& oTransformation)
{
    m_strTransformedObject = strName;
    m_oTransformation = oTransformation;
}

// Counts direct children, so a group is one source whatever it holds. For a content name without
// the import mark, three objects pasted as voxels add 3, while three pasted as a group add 1.
int C3DSGManager::getNumberOfPastedSources() const
{
    int n = 0;
    if (C3DSGNode* pNode = getNode(PLConstants::_3DCB_OBJECTS))
        for (C3DSGNode* pChild : pNode->getChildren())
            if (!pChild->getName().contains(QStringLiteral("-Import:")))
                ++n;
    return n;
}

int C3DSGManager::getNumberOfImportedSources() const
{
    int n = 0;
    if (C3DSGNode* pNode = getNode(PLConstants::_3DCB_OBJECTS))
        for (C3DSGNode* pChild : pNode->getChildren())
            if (pChild->getName().contains(QStringLiteral("-Import:")))
                ++n;
    return n;
}

// Replaces the former content with clones, so the originals may be deleted afterwards and the
// caller keeps pControls. The old copies are destroyed before the cloning starts, so lstObjects
// must not come from getObjectsFromClipboard.
void C3DSGManager::copyObjectsToClipboard(QList<C3DObject*> lstObjects, QString strContent,
                                          tag_s3DSourceControls* pControls)
{
    Clipboard& cb = clipboard();
    cb.objects.clear();
    cb.strContent = strContent;
    cb.pControls.reset(pControls ? new tag_s3DSourceControls(*pControls) : nullptr);
    for (C3DObject* pObject : lstObjects)
        if (pObject)
            cb.objects.emplace_back(pObject->clone());
}

void C3DSGManager::pasteObjectsFromClipboard()
{
    Clipboard& cb = clipboard();
    C3DSGNode* pPasted = getNode(PLConstants::_3DCB_OBJECTS);
    if (!pPasted || cb.objects.empty())
        return;
    // Voxel copies hang directly under the paste node and each take the content name; other
    // objects keep their names inside one new group that carries it.
    const bool bVoxels = cb.strContent.contains(QStringLiteral("SourceVoxels"));
    C3DSGNode* pGroup = nullptr;
    if (!bVoxels) {
        pGroup = new C3DSGNode(cb.strContent);
        addNode(pPasted, pGroup);
    }
    for (const std::unique_ptr<C3DObject>& pObject : cb.objects) {
        // Cloned again, so the clipboard keeps its own copies and the same content can be pasted
        // repeatedly.
        C3DObject* pCopy = pObject->clone();
        if (bVoxels) {
            pCopy->setName(cb.strContent);
            addNode(pPasted, pCopy);
        } else {
            addNode(pGroup, pCopy);
        }
    }
}

// The clipboard still owns these objects; the pointers end with the next copyObjectsToClipboard.
QList<C3DObject*> C3DSGManager::getObjectsFromClipboard()
{
    QList<C3DObject*> lst;
    for (const std::unique_ptr<C3DObject>& pObject : clipboard().objects)
        lst.append(pObject.get());
    return lst;
}

QString C3DSGManager::getClipboardContentType()
{
    return clipboard().strContent;
}

// Null when the last copy came without source controls; otherwise owned by the clipboard and valid
// until the next copy.
tag_s3DSourceControls* C3DSGManager::getClipboardSourceControls()
{
    return clipboard().pControls.get();
}

// Replaces the whole set of maps, but only once a mesh is found; without one the old maps stay.
// Each non-null array must hold at least one value per mesh vertex, as its length cannot be
// checked here. Null arrays are skipped and still give true.
bool C3DSGManager::keepDensities(DensityMaps& target, const QMap<QString, float*>& mapDensities)
{
    C3DMesh* pMesh = getSubjectMesh();
    if (!pMesh)
        return false;
    target.clear();
    const unsigned long n = pMesh->getNumOfVertices();
    for (auto it = mapDensities.cbegin(); it != mapDensities.cend(); ++it) {
        if (!it.value())
            continue;
        target.insert(it.key(), std::vector<float>(it.value(), it.value() + n));
    }
    return true;
}

bool C3DSGManager::setSimulatedPhotonDensityMapping(const QMap<QString, float*>& mapDensities)
{
    return keepDensities(m_mapSimulated, mapDensities);
}

bool C3DSGManager::setMeasuredPhotonDensityMapping(const QMap<QString, float*>& mapDensities)
{
    return keepDensities(m_mapMeasured, mapDensities);
}

bool C3DSGManager::applyPhotonDensityMapto3DMesh(bool bMeasured, QString strName)
{
    C3DMesh* pMesh = getSubjectMesh();
    const DensityMaps& maps = bMeasured ? m_mapMeasured : m_mapSimulated;
    // The maps were sized for the mesh at the time they were kept. If it had 1000 vertices then
    // and has 1200 now, the map is refused rather than read past its end.
    if (!pMesh || !maps.contains(strName) || maps.value(strName).size() != pMesh->getNumOfVertices())
        return false;
    // The first map takes its range from its densities; later maps keep the surface's palette.
    const bool bKeepPalette = pMesh->isPhotonDensityMappingValid();
    // Copied by value, so the palette handed back is a separate object from the one the mesh holds
    // while it takes the new densities.
    const CILPalette oPalette = *pMesh->getColorPalette();
    // On a const map the index operator returns a copy, so data() points to values that last only
    // until this statement ends.
    pMesh->setPhotonDensityMapping(maps[strName].data(), bKeepPalette ? &oPalette : nullptr);
    return true;
}

QStringList C3DSGManager::photonDensityMapNames(bool bMeasured) const
{
    return (bMeasured ? m_mapMeasured : m_mapSimulated).keys();
}

bool C3DSGManager::exportToIVFile(const char*)
{
    return false;
}
