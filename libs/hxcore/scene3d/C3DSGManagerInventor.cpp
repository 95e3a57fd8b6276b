// The scene graph and Open Inventor: an organ of an atlas read from its Inventor tree, and the
// scene written as an Inventor 2.1 file with the source voxels appended.

#include "hxcore/scene3d/C3DSGManager.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSceneNode.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/CPLIVParser.h"
#include "hxcore/scene3d/Scene3DWindowAccess_p.h"
#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QCursor>
#include <QFile>
#include <QScopeGuard>

#include <cstdio>

namespace {

// Set on an organ whose label contains "skin" after the colours of its file have been applied.
const float kSkinColor[3] = {0.908f, 0.690988f, 0.690988f};
// Colour of a face set that no single-colour Material is waiting for.
const float kGrey[3] = {0.6f, 0.6f, 0.6f};
/// Objects one export call writes at most; reaching it fails the export.
constexpr int kObjectLimit = 100;

// Without a log object the message is dropped, so a caller that must know about a failure needs
// the return value as well.
void logError(const QString& strMessage)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strMessage, QString(), 0, QString(), 3, false);
}

// A null node matches no id. Case is ignored, so "separator" and "Separator" are the same node
// kind.
bool isId(C3DSceneNode* pNode, const char* pszId)
{
    return pNode && pNode->getNodeID().compare(QLatin1String(pszId), Qt::CaseInsensitive) == 0;
}

// Without tool info for an active window the switch counts as off, and organs are added hidden.
bool organDisplaySwitch()
{
    CHXSToolInfo* pInfo = hxscene3d::activeWindowToolInfo();
    return pInfo && pInfo->get3DControls()->m_bOrgansVisible;
}

// Frees a parsed or built tree on every way out of the scope, early returns and exceptions
// included. The nodes below the root go first, then the root itself. The guarded pointer must not
// be freed elsewhere as well.
struct TreeGuard {
    C3DSceneNode* pRoot;
    ~TreeGuard()
    {
        if (pRoot) {
            pRoot->deleteNodes();
            delete pRoot;
        }
    }
};

} // namespace

// Frees the nodes below the root before the root. A null root is accepted, and the result is true
// in both cases.
bool C3DSGManager::deleteNodes(C3DSceneNode* pRoot)
{
    if (pRoot) {
        pRoot->deleteNodes();
        delete pRoot;
    }
    return true;
}

// Parses the text into a temporary node tree, lets traverseSceneGraphNodes turn it into a mesh
// below the surface, and then reports the organ's name to the caller. strReference and strSkin
// change only for a ticked organ that really reached the scene; otherwise they keep what an
// earlier organ put there.
void C3DSGManager::loadInventorOrgan(const QString& strText, const QString& strTreeName, const QString& strKey,
                                     const QString& strFitName, QString& strReference, QString& strSkin, bool bTicked)
{
    C3DSeparatorNode* pRoot = CPLIVParser().ivRead(strTreeName, strText);
    if (!pRoot)
        return;
    const TreeGuard guard{pRoot};
    // The mesh is built under this same name, so getNode(strName) tells below whether it was
    // added.
    const QString strName = pRoot->getSeparatorInfo();
    try {
        traverseSceneGraphNodes(pRoot, bTicked);
    } catch (...) {
        // An organ too large for the memory left: the loading goes on without it.
        logError(QStringLiteral("%1: the organ has too many vertices or triangles and is not loaded.").arg(strKey));
        return;
    }
    if (bTicked) {
        const QString strLowerKey = strKey.toLower();
        // The test for an empty fit name is needed because QString::contains is true for an empty
        // string, which would make each ticked organ the reference.
        if (!strFitName.isEmpty() && strLowerKey.contains(strFitName.toLower())) {
            // A refused or invalid organ adds no node, although the traversal returns without an
            // error. Looking the name up keeps such an organ from becoming the reference.
            if (getNode(strName))
                strReference = strName;
        } else if (strLowerKey.contains(QLatin1String("skin"))) {
            if (getNode(strName))
                strSkin = strName;
        }
        emit update3DView();
    }
}

// Builds one C3DMesh from the tree in a single walk over the nodes and hangs it below the subject
// surface. Vertices, face sets and colours are gathered in local lists first, so an early return
// leaves the scene as it was.
void C3DSGManager::traverseSceneGraphNodes(C3DSceneNode* pRoot, bool bTicked)
{
    if (!pRoot)
        return;
    auto* pOrgan = new C3DMesh(pRoot->getSeparatorInfo());
    // The guard holds the pointer by reference: setting pOrgan to null after a successful addChild
    // disarms it, while each other exit deletes the mesh.
    const auto dropUnused = qScopeGuard([&pOrgan] { delete pOrgan; });
    pOrgan->setDrawMode(m_eOrganDrawMode);
    pOrgan->setOpacity(m_fOrganOpacity);
    C3DMesh* pMesh = get3DMesh();
    if (!pMesh)
        return;
    // The root's children, one separator level entered (its first child, the Info, passed over).
    QList<C3DSceneNode*> lstNodes, lstChildren;
    pRoot->getChildrenNodes(lstChildren);
    // Only one level is opened. A separator nested deeper lands in the list as a node, matches
    // none of the kinds tested below and is passed over.
    for (C3DSceneNode* pChild : qAsConst(lstChildren)) {
        QList<C3DSceneNode*> lstInner;
        pChild->getChildrenNodes(lstInner);
        if (isId(pChild, "Separator") && !lstInner.isEmpty())
            lstNodes += lstInner.mid(1);
        else
            lstNodes.append(pChild);
    }
    // Each Coordinate3 appends its vertices; a face set indexes the list before it.
    std::vector<Coord3d> vecVertices;
    // Face indices count from the start of the latest Coordinate3. With lists of 8 and then 6
    // vertices, nBase is 8 for the second, so its index 2 becomes 10 and 13 is the highest index
    // accepted.
    size_t nBase = 0;
    std::vector<DiffColor> vecWaiting, vecPerVertex;
    bool bPerVertex = false;
    struct FaceSet {
        std::vector<triangle> faces;
        float colour[3];
    };
    std::vector<FaceSet> vecFaceSets;
    for (C3DSceneNode* pNode : qAsConst(lstNodes)) {
        if (isId(pNode, "Coordinate3")) {
            std::vector<Coord3d> vecMore;
            pNode->getVertices(vecMore);
            nBase = vecVertices.size();
            vecVertices.insert(vecVertices.end(), vecMore.begin(), vecMore.end());
        } else if (isId(pNode, "Material")) {
            std::vector<DiffColor> vecColors;
            pNode->getDiffuseColor(vecColors);
            // More than one colour is taken as a colour per vertex and holds for the rest of the
            // organ. A single colour waits for the next face set, and a newer single one replaces
            // it.
            if (vecColors.size() > 1) {
                vecPerVertex = vecColors;
                bPerVertex = true;
            } else {
                vecWaiting = vecColors;
            }
        } else if (isId(pNode, "Transform")) {
            // The cast is unchecked and relies on the node id alone to prove the class.
            pOrgan->setTransformation(matrix(static_cast<C3DTransformNode*>(pNode)->getTransformationMatrix()));
        } else if (isId(pNode, "IndexedFaceSet")) {
            FaceSet oSet{{}, {kGrey[0], kGrey[1], kGrey[2]}};
            pNode->getFaces(oSet.faces);
            for (triangle& t : oSet.faces) {
                t.v0 += uint32_t(nBase);
                t.v1 += uint32_t(nBase);
                t.v2 += uint32_t(nBase);
                // An index past the vertices refuses the organ instead of drawing out of range.
                if (t.v0 >= vecVertices.size() || t.v1 >= vecVertices.size() || t.v2 >= vecVertices.size()) {
                    logError(QStringLiteral("%1 refers to a vertex it does not hold.").arg(pRoot->getSeparatorInfo()));
                    return;
                }
            }
            // The waiting colour is used up by one face set. Two face sets after a single Material
            // therefore come out as that colour and grey.
            if (!bPerVertex && !vecWaiting.empty()) {
                oSet.colour[0] = vecWaiting.front().red;
                oSet.colour[1] = vecWaiting.front().green;
                oSet.colour[2] = vecWaiting.front().blue;
                vecWaiting.erase(vecWaiting.begin());
            }
            vecFaceSets.push_back(std::move(oSet));
        }
    }
    // The mesh is filled only after the walk, because a later Coordinate3 can still lengthen the
    // vertex list that is passed on in one call.
    pOrgan->setVertexInfo(vecVertices);
    for (FaceSet& s : vecFaceSets)
        pOrgan->addFaceSet(s.faces, s.colour);
    // Colours that do not match the vertices one to one are left out, and the face sets keep the
    // colours gathered above.
    if (bPerVertex && vecPerVertex.size() == vecVertices.size())
        pOrgan->setMaterialProp(vecPerVertex);
    if (!pOrgan->isValid())
        return;
    const QString strName = pOrgan->getName();
    // The text after the last colon: "mouse/brain:brain" gives "brain". Without a colon
    // lastIndexOf gives -1, so mid(0) takes the whole name.
    const QString strLabel = strName.mid(strName.lastIndexOf(QLatin1Char(':')) + 1);
    if (strLabel.contains(QLatin1String("skin")))
        pOrgan->setFaceSetColor(kSkinColor);
    emit updatePixmap(strLabel, const_cast<GLfloat*>(pOrgan->getFaceSetColor(0)));
    // A ticked organ is still hidden while the display switch is off; the check flag set next
    // records the tick by itself.
    pOrgan->show(organDisplaySwitch() && bTicked);
    pOrgan->setCheckFlag(bTicked);
    // On success the scene graph has the mesh and the guard must let go of it. On failure the
    // pointer stays set and the guard deletes it.
    if (addChild(pMesh, pOrgan))
        pOrgan = nullptr;
}

// ---- Export ----------------------------------------------------------------------------------------------

C3DSceneNode* C3DSGManager::createSceneGraph(C3DSGNode* pNode, C3DSceneNode* pParent, bool bTop)
{
    // Writes each displayed child of pNode as a separator and recurses into that child's own
    // children. With bTop a new root is made, which the caller must free; otherwise the separators
    // go into pParent, which is also the result. Null means failure, or at the top level that
    // nothing was displayed.
    if (!pNode)
        return nullptr;
    C3DSceneNode* pTop = bTop ? new C3DSeparatorNode() : nullptr;
    C3DSceneNode* pInto = bTop ? pTop : pParent;
    int nObjects = 0;
    bool bFailed = false;
    // A child passed over here takes its whole subtree with it, since the recursion starts only
    // from children that are written.
    for (C3DSGNode* pChild : pNode->getChildren()) {
        auto* pObject = qobject_cast<C3DObject*>(pChild);
        if (!pObject || !pObject->isDisplayed())
            continue;
        const QString strName = pObject->getName();
        if (strName.contains(QLatin1String("Volume")) || strName.contains(QLatin1String("ROI")))
            continue;
        // The count starts anew in each call. At the top level 99 objects pass and the 100th
        // fails; in a nested call 100 pass and the 101st fails.
        if (++nObjects >= kObjectLimit + (bTop ? 0 : 1)) {
            logError(pNode->getName() + QStringLiteral(" exceeds the maximum node limit!"));
            bFailed = true;
            break;
        }
        auto* pSeparator = new C3DSeparatorNode();
        // Hung in at once, so that after a failure further down, freeing the top node also reaches
        // this half-filled separator.
        pInto->addChild(pSeparator);
        auto* pInfo = new C3DInfoNode();
        pInfo->setString(strName);
        // The Info must stay the first child: traverseSceneGraphNodes skips the first node of a
        // separator when such a tree is read.
        pSeparator->addChild(pInfo);
        pSeparator->addChild(new C3DShapeHintsNode());
        if (!pObject->getTransformation().isIdentity()) {
            auto* pTransform = new C3DTransformNode();
            pTransform->setTransformationMatrix(pObject->getTransformation().m);
            pSeparator->addChild(pTransform);
        }
        auto* pMesh = qobject_cast<C3DMesh*>(pObject);
        const unsigned long nVertices = pMesh ? pMesh->getNumOfVertices() : 0;
        // Vertex colours are stored as four bytes per vertex, so 10 vertices need at least 40. The
        // first three are scaled to 0..1 (51 becomes 0.2) and the fourth is not written.
        const bool bPerVertex = pMesh && pMesh->isShowPhotonDensity() && nVertices > 0 &&
                                pMesh->vertexColors().size() >= 4 * nVertices;
        if (bPerVertex) {
            auto* pMaterial = new C3DMaterialNode();
            const std::vector<unsigned char>& colours = pMesh->vertexColors();
            for (unsigned long i = 0; i < nVertices; ++i)
                pMaterial->setDiffuseColor(colours[4 * i] / 255.0f, colours[4 * i + 1] / 255.0f,
                                           colours[4 * i + 2] / 255.0f);
            pSeparator->addChild(pMaterial);
        }
        if (nVertices > 0) {
            auto* pCoordinates = new C3DCoordinate3Node();
            for (unsigned long i = 0; i < nVertices; ++i) {
                double x, y, z;
                pMesh->getVertex(i, x, y, z);
                pCoordinates->addVertex(x, y, z);
            }
            pSeparator->addChild(pCoordinates);
        }
        if (pMesh) {
            // Every face set is written: leaving some out would lose part of the surface without
            // a word.
            for (const S3DMeshFaceSet& faceSet : pMesh->faceSets()) {
                // In Inventor a property applies to the shapes after it, so the Material has to
                // precede its face set. With colours per vertex a further Material here would
                // replace them.
                if (!bPerVertex) {
                    auto* pMaterial = new C3DMaterialNode();
                    pMaterial->setDiffuseColor(faceSet.oColor.red, faceSet.oColor.green, faceSet.oColor.blue);
                    pSeparator->addChild(pMaterial);
                }
                auto* pFaces = new C3DIndexedFaceSetNode();
                for (const triangle& t : faceSet.vecTriangles)
                    pFaces->addFace(t.v0, t.v1, t.v2);
                pSeparator->addChild(pFaces);
            }
        }
        // The object's own children go into its separator.
        if (!pChild->getChildren().isEmpty()) {
            // The flag tells a real failure from a plain null result, and the break then stops the
            // siblings as well.
            if (!createSceneGraph(pChild, pSeparator, false) && m_bExportFailed) {
                bFailed = true;
                break;
            }
        }
    }
    // A nested call only raises the flag and returns null. The tree is freed once, by the top
    // call, which owns all separators.
    if (bFailed) {
        m_bExportFailed = true;
        if (pTop)
            deleteNodes(pTop);
        return nullptr;
    }
    if (bTop) {
        QList<C3DSceneNode*> lstChildren;
        pTop->getChildrenNodes(lstChildren);
        if (lstChildren.isEmpty()) {
            deleteNodes(pTop);
            return nullptr;
        }
        return pTop;
    }
    return pParent;
}

// Writes the scene graph to the path and then has the volume append its voxels to the same file.
// True means that every part was written; after a failed write the file is removed.
bool C3DSGManager::exportToIVFile(const char* pszPath)
{
    const QString strPath = QFile::decodeName(pszPath ? pszPath : "");
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    const auto restore = qScopeGuard([] { CHXUtilityFns::restoreCursor(); });
    // The tree is built before the file is touched.
    m_bExportFailed = false;
    C3DSceneNode* pTree = createSceneGraph(getRootNode(), nullptr, true);
    // An empty scene ends here too, so a file that already exists at the path is kept.
    if (!pTree) {
        logError(QStringLiteral("IV file creation failed."));
        return false;
    }
    const TreeGuard guard{pTree};
    FILE* pFile = std::fopen(pszPath ? pszPath : "", "w");
    if (!pFile) {
        logError(QStringLiteral("cannot open file for export to IV file, the file name is: %1").arg(strPath));
        return false;
    }
    bool bWritten = CPLIVParser().ivWrite(pFile, pTree, true);
    // The stream's error state has to be asked before fclose, after which pFile is invalid.
    bWritten = std::ferror(pFile) == 0 && bWritten;
    // fclose stands on the left so that it runs even when writing has failed. Its result counts
    // because buffered data may reach the disk only now.
    bWritten = std::fclose(pFile) == 0 && bWritten;
    // The voxels shown (at or above the threshold) follow the scene; a volume that shows none
    // adds nothing, and the scene stays written.
    C3DVolume* pVolume = get3DVolume();
    // The volume gets the path and not the stream, so the scene must be closed and complete by
    // this point.
    if (bWritten && pVolume && pVolume->isValid() && pVolume->getSegmentedVoxelCount() > 0)
        bWritten = pVolume->export2IV(pszPath);
    if (!bWritten) {
        logError(QStringLiteral("cannot write the IV file %1").arg(strPath));
        // Opening with "w" has already emptied any earlier file, so removing it leaves no partial
        // scene behind.
        QFile::remove(strPath);
    }
    return bWritten;
}
