// Reading a mesh from an Open Inventor 2.1 file through the Inventor node tree, and the three
// setters the organ loading also builds meshes with.

#include "hxcore/scene3d/C3DMesh.h"

#include "hxcore/scene3d/C3DSceneNode.h"
#include "hxcore/scene3d/CPLIVParser.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QFile>
#include <QMutexLocker>

#include <memory>
#include <stdexcept>

namespace {

/// The vertex limit of one Inventor mesh.
constexpr size_t kInventorVertexLimit = 200000;

struct TreeDeleter {
    void operator()(C3DSeparatorNode* pRoot) const
    {
        pRoot->deleteNodes();
        delete pRoot;
    }
};

/// One colour component (a fraction) as a byte; a file's value outside 0..1 is taken as its end.
unsigned char colourByte(float fValue)
{
    if (!(fValue > 0.0f))
        return 0;
    return fValue >= 1.0f ? 255 : static_cast<unsigned char>(fValue * 255.0f);
}

bool sameId(C3DSceneNode* pNode, const char* pszId)
{
    return pNode->getNodeID().compare(QLatin1String(pszId), Qt::CaseInsensitive) == 0;
}

} // namespace

void C3DMesh::setVertexInfo(std::vector<Coord3d>& vecVertices)
{
    QMutexLocker lock(&m_oMutex);
    const bool bDisplayed = isDisplayed();
    show(false);
    m_vecVertices.resize(3 * vecVertices.size());
    for (size_t i = 0; i < vecVertices.size(); ++i) {
        m_vecVertices[3 * i] = float(vecVertices[i].x);
        m_vecVertices[3 * i + 1] = float(vecVertices[i].y);
        m_vecVertices[3 * i + 2] = float(vecVertices[i].z);
    }
    m_nVertexCount = vecVertices.size();
    computeNormals();
    computeBBox();
    m_bChanged = true;
    show(bDisplayed);
}

void C3DMesh::setMaterialProp(std::vector<DiffColor>& vecColors)
{
    QMutexLocker lock(&m_oMutex);
    const bool bDisplayed = isDisplayed();
    show(false);
    m_vecColors.resize(4 * vecColors.size());
    for (size_t i = 0; i < vecColors.size(); ++i) {
        m_vecColors[4 * i] = colourByte(vecColors[i].red);
        m_vecColors[4 * i + 1] = colourByte(vecColors[i].green);
        m_vecColors[4 * i + 2] = colourByte(vecColors[i].blue);
        m_vecColors[4 * i + 3] = 255;
    }
    m_bShowPhotonDensity = true;
    m_bChanged = true;
    show(bDisplayed);
}

void C3DMesh::addFaceSet(std::vector<triangle>& vecFaces, const float* pColor)
{
    QMutexLocker lock(&m_oMutex);
    const bool bDisplayed = isDisplayed();
    show(false);
    S3DMeshFaceSet faceSet;
    faceSet.vecTriangles = vecFaces;
    if (pColor)
        faceSet.oColor = DiffColor{pColor[0], pColor[1], pColor[2]};
    m_lstFaceSets.append(faceSet);
    createMesh(m_lstFaceSets.last());
    computeNormals();
    computeBBox();
    m_bChanged = true;
    show(bDisplayed);
}

bool C3DMesh::loadFromIV(const char* pszPath)
{
    QByteArray oData;
    {
        QFile file(QFile::decodeName(pszPath ? pszPath : ""));
        if (file.open(QIODevice::ReadOnly))
            oData = file.readAll();
    }
    const QString strName = QFile::decodeName(pszPath ? pszPath : "");
    bool bOverLimit = false;
    std::unique_ptr<C3DSeparatorNode, TreeDeleter> pRoot(
        CPLIVParser().ivRead(strName, QString::fromLatin1(oData), &bOverLimit));
    // A file refused for its size holds more vertices than a mesh may take: the load commands
    // tell the user to decimate it, as for a Coordinate3 above the vertex limit.
    if (bOverLimit)
        throw -1;
    if (!pRoot) {
        postLogEntry(QStringLiteral("Cannot parse the Open Inventor file..."), 3);
        return false;
    }
    // The nodes in file order: the root's children, one separator level entered.
    QList<C3DSceneNode*> lstNodes;
    QList<C3DSceneNode*> lstChildren;
    pRoot->getChildrenNodes(lstChildren);
    for (C3DSceneNode* pChild : qAsConst(lstChildren)) {
        QList<C3DSceneNode*> lstInner;
        pChild->getChildrenNodes(lstInner);
        if (sameId(pChild, "Separator") && !lstInner.isEmpty())
            lstNodes += lstInner;
        else
            lstNodes.append(pChild);
    }
    // Every Coordinate3 appends its vertices; a face set indexes the list of the Coordinate3
    // before it, so its indices move on by the vertices read before that list.
    std::vector<Coord3d> vecVertices;
    size_t nBase = 0;
    std::vector<DiffColor> vecColors;
    bool bPerVertex = false;
    bool bTransform = false;
    matrix oTransform;
    struct FaceSet {
        std::vector<triangle> faces;
        DiffColor colour;
    };
    std::vector<FaceSet> vecFaceSets;
    for (C3DSceneNode* pNode : qAsConst(lstNodes)) {
        if (sameId(pNode, "Coordinate3")) {
            std::vector<Coord3d> vecMore;
            pNode->getVertices(vecMore);
            if (vecVertices.size() + vecMore.size() > kInventorVertexLimit)
                throw -1;
            nBase = vecVertices.size();
            vecVertices.insert(vecVertices.end(), vecMore.begin(), vecMore.end());
        } else if (sameId(pNode, "Material")) {
            pNode->getDiffuseColor(vecColors);
            if (vecColors.size() > 1)
                bPerVertex = true;
        } else if (sameId(pNode, "Transform")) {
            oTransform = matrix(static_cast<C3DTransformNode*>(pNode)->getTransformationMatrix());
            bTransform = true;
        } else if (sameId(pNode, "IndexedFaceSet")) {
            FaceSet oSet;
            pNode->getFaces(oSet.faces);
            for (triangle& t : oSet.faces) {
                t.v0 += uint32_t(nBase);
                t.v1 += uint32_t(nBase);
                t.v2 += uint32_t(nBase);
                if (t.v0 >= vecVertices.size() || t.v1 >= vecVertices.size() || t.v2 >= vecVertices.size() ||
                    t.v0 < nBase || t.v1 < nBase || t.v2 < nBase) {
                    postLogEntry(QStringLiteral("The Open Inventor file %1 refers to a vertex it does not hold.")
                                     .arg(strName),
                                 3);
                    return false;
                }
            }
            oSet.colour = (!bPerVertex && !vecColors.empty()) ? vecColors.front() : DiffColor{0.6f, 0.6f, 0.6f};
            vecFaceSets.push_back(std::move(oSet));
        }
    }
    size_t nTriangles = 0;
    for (const FaceSet& s : vecFaceSets)
        nTriangles += s.faces.size();
    if (vecVertices.empty() || nTriangles == 0) {
        postLogEntry(QStringLiteral("The Open Inventor file %1 holds no surface.").arg(strName), 3);
        return false;
    }
    // The mesh is built aside and taken over whole, so a refused file changes nothing.
    C3DMesh oBuilt(getName());
    oBuilt.setVertexInfo(vecVertices);
    for (FaceSet& s : vecFaceSets)
        oBuilt.addFaceSet(s.faces, &s.colour.red);
    if (bPerVertex)
        oBuilt.setMaterialProp(vecColors);
    oBuilt.computeNormals();
    while (oBuilt.m_nZeroNormals != 0) {
        try {
            oBuilt.removeZeroNormals();
        } catch (const std::runtime_error&) {
            break;
        }
        oBuilt.computeNormals();
        // Per-vertex colours no longer match the renumbered vertices.
        oBuilt.m_vecColors.clear();
        oBuilt.m_bShowPhotonDensity = false;
    }
    for (S3DMeshFaceSet& faceSet : oBuilt.m_lstFaceSets)
        oBuilt.createMesh(faceSet);
    oBuilt.computeBBox();

    QMutexLocker lock(&m_oMutex);
    const bool bDisplayed = isDisplayed();
    show(false);
    clearMeshData();
    m_vecVertices.swap(oBuilt.m_vecVertices);
    m_vecNormals.swap(oBuilt.m_vecNormals);
    m_vecColors.swap(oBuilt.m_vecColors);
    m_lstFaceSets.swap(oBuilt.m_lstFaceSets);
    m_nVertexCount = oBuilt.m_nVertexCount;
    m_nZeroNormals = oBuilt.m_nZeroNormals;
    m_bShowPhotonDensity = oBuilt.m_bShowPhotonDensity;
    m_oBBoxMin = oBuilt.m_oBBoxMin;
    m_oBBoxMax = oBuilt.m_oBBoxMax;
    if (bTransform)
        setTransformation(oTransform);
    m_bChanged = true;
    show(bDisplayed);
    return true;
}
