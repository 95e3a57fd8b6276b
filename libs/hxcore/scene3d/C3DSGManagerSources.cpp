// The reconstructed sources of a window's scene graph, the pasted and imported results below
// "Clipboard Pasted Objects", the photon-density maps of the subject surface and the
// process-wide 3D clipboard that carries results between windows.

#include "hxcore/scene3d/C3DSGManager.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSource.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <memory>

namespace {

// Takes the name and not the node, so callers can save it before a removal.
void logRemovalFailure(const QString& strName)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strName + QStringLiteral(" could not be removed!"), QString(), 0, QString(), 3, false);
}

// The process-wide 3D clipboard: copies of objects, the content type and its source controls.
struct Clipboard {
    // The clipboard owns these copies, so they outlive the window and the objects they were made
    // from.
    std::vector<std::unique_ptr<C3DObject>> objects;
    QString strContent;
    tag_s3DSourceControls oControls;
};

// Created on first use and shared by all scene graph managers of the process; it carries no lock.
Clipboard& clipboard()
{
    static Clipboard s_clipboard;
    return s_clipboard;
}

enum class CopyKind { None, Surface, Volume, Source };

/// The kind of copy an object's name asks for; the last matching test decides.
CopyKind copyKind(const QString& strName)
{
    // The tests run on without an else: a name that holds both the surface constant and "SRC" ends
    // as Source. A name with none of the three stays None and is not copied.
    CopyKind eKind = CopyKind::None;
    if (strName.contains(PLConstants::_3DSURFACE))
        eKind = CopyKind::Surface;
    if (strName.contains(PLConstants::_3DVOLUME))
        eKind = CopyKind::Volume;
    if (strName.contains(QLatin1String("SRC")))
        eKind = CopyKind::Source;
    return eKind;
}

/// A copy made with the copy constructor of the class the kind names; null when the object is
/// not of that class.
C3DObject* copyOf(const C3DObject* pObject, CopyKind eKind)
{
    // The name only proposes the class and qobject_cast confirms it, so a misleading name gives
    // null and not a wrong copy. The caller owns the result.
    switch (eKind) {
    case CopyKind::Surface:
        if (auto* pMesh = qobject_cast<const C3DMesh*>(pObject))
            return new C3DMesh(*pMesh);
        break;
    case CopyKind::Volume:
        if (auto* pVolume = qobject_cast<const C3DVolume*>(pObject))
            return new C3DVolume(*pVolume);
        break;
    case CopyKind::Source:
        if (auto* pSource = qobject_cast<const C3DSource*>(pObject))
            return new C3DSource(*pSource);
        break;
    case CopyKind::None:
        break;
    }
    return nullptr;
}

} // namespace

// ---- Sources ---------------------------------------------------------------------------------------------

QList<C3DObject*> C3DSGManager::get3DSource() const
{
    // Each child that is a C3DObject is listed, whether or not it is a C3DSource. The pointers
    // still belong to the scene graph.
    QList<C3DObject*> lst;
    if (C3DSGNode* pNode = getNode(PLConstants::_3DSOURCE))
        for (C3DSGNode* pChild : pNode->getChildren())
            if (auto* pObject = qobject_cast<C3DObject*>(pChild))
                lst.append(pObject);
    return lst;
}

// Makes the children of the source node match the list: old ones not in it are removed, and new
// ones are added. Null entries are skipped.
void C3DSGManager::updateAnalysisResultin3D(QList<C3DSource*>& lstSources)
{
    C3DSGNode* pNode = getNode(PLConstants::_3DSOURCE);
    if (!pNode)
        return;
    // A source handed in again stays; the others go before the new ones are hung in.
    const QList<C3DSGNode*> lstOld = pNode->getChildren();
    for (C3DSGNode* pChild : lstOld) {
        auto* pSource = qobject_cast<C3DSource*>(pChild);
        // removeChild is reached only for a child that is not wanted any more. The name can be
        // read afterwards because the message is needed only when the removal failed.
        if ((!pSource || !lstSources.contains(pSource)) && !removeChild(pNode, pChild))
            logRemovalFailure(pChild->getName());
    }
    // The containsChild test keeps a retained source, or one listed twice, from being added again.
    for (C3DSource* pSource : lstSources)
        if (pSource && !pNode->containsChild(pSource))
            addChild(pNode, pSource);
    emit update3DView();
}

// Empties the source node but leaves the node itself in place. No update3DView is emitted here,
// unlike in updateAnalysisResultin3D.
void C3DSGManager::removeAllSources()
{
    C3DSGNode* pNode = getNode(PLConstants::_3DSOURCE);
    if (!pNode)
        return;
    // Iterates over a separate list, because removeChild changes the node's own one.
    const QList<C3DSGNode*> lstChildren = pNode->getChildren();
    for (C3DSGNode* pChild : lstChildren) {
        const QString strName = pChild->getName();
        if (!removeChild(pNode, pChild))
            logRemovalFailure(strName);
    }
}

// Counts direct children, so a pasted group with three sources below it counts as one. What has
// "Import" in its name belongs to getNumberOfImportedSources; the two results add up to all
// children.
int C3DSGManager::getNumberOfPastedSources() const
{
    int n = 0;
    if (C3DSGNode* pNode = getNode(PLConstants::_3DCB_OBJECTS))
        for (C3DSGNode* pChild : pNode->getChildren())
            if (!pChild->getName().contains(QLatin1String("Import")))
                ++n;
    return n;
}

int C3DSGManager::getNumberOfImportedSources() const
{
    int n = 0;
    if (C3DSGNode* pNode = getNode(PLConstants::_3DCB_OBJECTS))
        for (C3DSGNode* pChild : pNode->getChildren())
            if (pChild->getName().contains(QLatin1String("Import")))
                ++n;
    return n;
}

// Works from the bottom up over two levels, first the sources of each pasted group and then the
// group. Imported results under the same node are left alone.
void C3DSGManager::removeAllPastedObjects()
{
    C3DSGNode* pNode = getNode(PLConstants::_3DCB_OBJECTS);
    if (!pNode)
        return;
    const QList<C3DSGNode*> lstChildren = pNode->getChildren();
    for (C3DSGNode* pChild : lstChildren) {
        if (pChild->getName().contains(QLatin1String("Import")))
            continue;
        // A pasted group's sources go first: deleting a node deletes none of its children.
        const QList<C3DSGNode*> lstGrand = pChild->getChildren();
        for (C3DSGNode* pGrand : lstGrand) {
            const QString strName = pGrand->getName();
            if (!removeChild(pChild, pGrand))
                logRemovalFailure(strName);
        }
        // Saved before the removal, as the node may be gone when the message is written.
        const QString strName = pChild->getName();
        if (!removeChild(pNode, pChild))
            logRemovalFailure(strName);
    }
}

// Counterpart of removeAllPastedObjects, choosing by the same "Import" test so that the two never
// touch the same child.
void C3DSGManager::removeAllImportedObjects()
{
    C3DSGNode* pNode = getNode(PLConstants::_3DCB_OBJECTS);
    if (!pNode)
        return;
    const QList<C3DSGNode*> lstChildren = pNode->getChildren();
    for (C3DSGNode* pChild : lstChildren) {
        if (!pChild->getName().contains(QLatin1String("Import")))
            continue;
        const QString strName = pChild->getName();
        if (!removeChild(pNode, pChild))
            logRemovalFailure(strName);
    }
}

// ---- Photon densities -------------------------------------------------------------------------------

bool C3DSGManager::keepDensities(DensityMaps& target, const QMap<QString, float*>& mapDensities)
{
    // Cleared before any check, so the previous maps are lost even when false is returned.
    target.clear();
    C3DMesh* pMesh = get3DMesh();
    const unsigned long n = pMesh ? pMesh->getNumOfVertices() : 0;
    // Without a surface, or with one that has no vertices, there is no length to copy by.
    if (n == 0)
        return false;
    for (auto it = mapDensities.cbegin(); it != mapDensities.cend(); ++it) {
        if (!it.value())
            return false;
        // The arrays carry no length: each must hold at least one float per surface vertex. They
        // are copied, so the caller may free its own afterwards.
        target.insert(it.key(), std::vector<float>(it.value(), it.value() + n));
    }
    return true;
}

// The three setters differ only in the map they fill. The surface must be loaded first, since its
// vertex count decides how much is copied.
bool C3DSGManager::setSimulatedPhotonDensityMapping(const QMap<QString, float*>& mapDensities)
{
    return keepDensities(m_oSimulatedPDMap, mapDensities);
}

bool C3DSGManager::setMeasuredPhotonDensityMapping(const QMap<QString, float*>& mapDensities)
{
    return keepDensities(m_oMeasuredPDMap, mapDensities);
}

bool C3DSGManager::setOriginalPhotonDensityMapping(const QMap<QString, float*>& mapDensities)
{
    return keepDensities(m_oOriginalPDMap, mapDensities);
}

// Looks the name up in the measured or the simulated maps and hands the values to the surface.
// After the surface has been exchanged for one with another vertex count, false is returned until
// the maps are set again.
bool C3DSGManager::applyPhotonDensityMapto3DMesh(bool bMeasured, QString strName)
{
    C3DMesh* pMesh = get3DMesh();
    const DensityMaps& maps = bMeasured ? m_oMeasuredPDMap : m_oSimulatedPDMap;
    // A map kept for another vertex count would be read past its end.
    if (!pMesh || !maps.contains(strName) || maps.value(strName).size() != pMesh->getNumOfVertices())
        return false;
    pMesh->setPhotonDensityMapping(maps[strName].data(), nullptr);
    return true;
}

// The names returned are the ones applyPhotonDensityMapto3DMesh accepts for the same bMeasured.
QStringList C3DSGManager::photonDensityMapNames(bool bMeasured) const
{
    return (bMeasured ? m_oMeasuredPDMap : m_oSimulatedPDMap).keys();
}

// ---- The 3D clipboard --------------------------------------------------------------------------------

void C3DSGManager::copyObjectsToClipboard(QList<C3DObject*> lstObjects, QString strContent,
                                          tag_s3DSourceControls* pControls)
{
    Clipboard& cb = clipboard();
    // Destroys the previous copies, so pointers from getObjectsFromClipboard are invalid from here
    // on. An empty list thus empties the clipboard but still sets the content type.
    cb.objects.clear();
    cb.strContent = strContent;
    if (lstObjects.isEmpty())
        return;
    // Without controls, or with an empty list, those of an earlier copy stay in place.
    if (pControls)
        cb.oControls = *pControls;
    for (C3DObject* pObject : qAsConst(lstObjects)) {
        if (!pObject)
            continue;
        // An object whose name gives no kind, or whose class does not fit it, is left out without
        // a message.
        if (C3DObject* pCopy = copyOf(pObject, copyKind(pObject->getName()))) {
            // The kind is taken from the original name. The prefix does not disturb the later
            // search, because the paste looks for the marker anywhere in the name.
            pCopy->setName(QStringLiteral("Trans") + pObject->getName());
            cb.objects.emplace_back(pCopy);
        }
    }
}

// Copies each clipboard object once more, so the clipboard stays filled and can be pasted again or
// into another window. Sources are hung below the surface or volume pasted before them, or below a
// new group.
void C3DSGManager::pasteObjectsFromClipboard()
{
    C3DSGNode* pPasted = getNode(PLConstants::_3DCB_OBJECTS);
    if (!pPasted)
        return;
    Clipboard& cb = clipboard();
    C3DSGNode* pGroup = nullptr;
    C3DSource* pSourceGroup = nullptr;
    // The order of the objects decides the nesting. A surface followed by two sources gives one
    // node with two children; a source placed before the surface goes into a group of its own.
    for (const std::unique_ptr<C3DObject>& pObject : cb.objects) {
        const QString strName = pObject->getName();
        if (strName.contains(PLConstants::_3DSURFACE))
            if (C3DObject* pCopy = copyOf(pObject.get(), CopyKind::Surface)) {
                pCopy->setName(cb.strContent);
                addChild(pPasted, pCopy);
                pGroup = pCopy;
            }
        if (strName.contains(PLConstants::_3DVOLUME))
            if (C3DObject* pCopy = copyOf(pObject.get(), CopyKind::Volume)) {
                pCopy->setName(cb.strContent);
                addChild(pPasted, pCopy);
                pGroup = pCopy;
            }
        if (strName.contains(QLatin1String("SRC")))
            if (C3DObject* pCopy = copyOf(pObject.get(), CopyKind::Source)) {
                // Runs at most once, since pGroup is never set back to null. The new group takes
                // the content type as its name.
                if (!pGroup) {
                    pSourceGroup = new C3DSource(cb.strContent);
                    pGroup = pSourceGroup;
                }
                // With the content type "Result" a source stored as "TransSRC1" becomes
                // "Result:TransSRC1".
                pCopy->setName(cb.strContent + QLatin1Char(':') + strName);
                addChild(pGroup, pCopy);
            }
    }
    // Added last, when its sources are already below it; it is null when a surface or volume came
    // first.
    if (pSourceGroup)
        addChild(pPasted, pSourceGroup);
}

// The pointers are lent: the clipboard keeps ownership, and the next copyObjectsToClipboard
// destroys the objects.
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

// Never null. It points into the shared clipboard, so writing through it changes what all windows
// see, and the next copy with controls overwrites it.
tag_s3DSourceControls* C3DSGManager::getClipboardSourceControls()
{
    return &clipboard().oControls;
}
