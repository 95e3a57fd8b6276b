#pragma once
/// \brief The node tree of an Open Inventor 2.1 file (`C3DSceneNode` and its seven kinds):
/// separators with their children and info text, vertex lists, triangle face sets, diffuse
/// colours, a transformation matrix, the shape hints' vertex ordering and info texts.
///
/// The Inventor reader builds a tree from a file, the mesh loader and the organ loading walk it,
/// the scene export builds one and the writer turns it into text. Code that walks a tree
/// dispatches on getNodeID(), never on the class. A separator does not own its children by its
/// destructor: a tree is freed by deleteNodes() on the root, then deleting the root. Plain
/// objects, one tree per thread.

#include "hxcore_export.h"
#include "hxcore/scene3d/3DMath.h"

#include <QList>
#include <QString>

#include <vector>

class HXCORE_EXPORT C3DSceneNode {
public:
    C3DSceneNode() = default;
    virtual ~C3DSceneNode() = default;
    C3DSceneNode(const C3DSceneNode&) = delete;
    C3DSceneNode& operator=(const C3DSceneNode&) = delete;

    /// Deletes the nodes below this one.
    virtual void deleteNodes() {}
    virtual QString getNodeID() { return QString(); }
    /// Each getter overwrites the caller's container with a copy of the node's data (empty for
    /// kinds without such data).
    virtual void getVertices(std::vector<Coord3d>& vecVertices) { vecVertices.clear(); }
    virtual void getFaces(std::vector<triangle>& vecFaces) { vecFaces.clear(); }
    virtual void getChildrenNodes(QList<C3DSceneNode*>& lstChildren) { lstChildren.clear(); }
    virtual void getDiffuseColor(std::vector<DiffColor>& vecColors) { vecColors.clear(); }
    virtual QString getVertexOrdering() { return QString(); }
    virtual QString getSeparatorInfo() { return QString(); }
    virtual void setSeparatorInfo(const QString&) {}
    /// Only a separator keeps children; the other kinds ignore the node.
    virtual void addChild(C3DSceneNode*) {}
    /// Nothing, in every kind.
    virtual void update() {}
};

class HXCORE_EXPORT C3DSeparatorNode : public C3DSceneNode {
public:
    void deleteNodes() override;
    QString getNodeID() override { return QStringLiteral("Separator"); }
    void getChildrenNodes(QList<C3DSceneNode*>& lstChildren) override { lstChildren = m_lstChildren; }
    QString getSeparatorInfo() override { return m_strInfo; }
    /// Stores the text, cut before a final ".iv" (case-sensitive).
    void setSeparatorInfo(const QString& strInfo) override;
    void addChild(C3DSceneNode* pNode) override { m_lstChildren.append(pNode); }

private:
    QList<C3DSceneNode*> m_lstChildren;
    QString m_strInfo;
};

class HXCORE_EXPORT C3DCoordinate3Node : public C3DSceneNode {
public:
    QString getNodeID() override { return QStringLiteral("Coordinate3"); }
    void addVertex(double x, double y, double z) { m_vecVertices.push_back(Coord3d{x, y, z}); }
    void getVertices(std::vector<Coord3d>& vecVertices) override { vecVertices = m_vecVertices; }

private:
    std::vector<Coord3d> m_vecVertices;
};

class HXCORE_EXPORT C3DIndexedFaceSetNode : public C3DSceneNode {
public:
    QString getNodeID() override { return QStringLiteral("IndexedFaceSet"); }
    void addFace(unsigned int a, unsigned int b, unsigned int c) { m_vecFaces.push_back(triangle{a, b, c}); }
    void getFaces(std::vector<triangle>& vecFaces) override { vecFaces = m_vecFaces; }

private:
    std::vector<triangle> m_vecFaces;
};

class HXCORE_EXPORT C3DMaterialNode : public C3DSceneNode {
public:
    QString getNodeID() override { return QStringLiteral("Material"); }
    /// Appends one colour.
    void setDiffuseColor(float r, float g, float b) { m_vecColors.push_back(DiffColor{r, g, b}); }
    void getDiffuseColor(std::vector<DiffColor>& vecColors) override { vecColors = m_vecColors; }

private:
    std::vector<DiffColor> m_vecColors;
};

class HXCORE_EXPORT C3DTransformNode : public C3DSceneNode {
public:
    QString getNodeID() override { return QStringLiteral("Transform"); }
    /// Copies sixteen values in the order given.
    void setTransformationMatrix(const double* pValues) { m_oMatrix = matrix(pValues); }
    const double* getTransformationMatrix() const { return m_oMatrix.m; }
    bool isIdentity() const { return m_oMatrix.isIdentity(); }

private:
    matrix m_oMatrix;
};

class HXCORE_EXPORT C3DShapeHintsNode : public C3DSceneNode {
public:
    QString getNodeID() override { return QStringLiteral("ShapeHints"); }
    QString getVertexOrdering() override { return m_strVertexOrdering; }

    /// The word the file gave, as spelled (the reader fills it).
    QString m_strVertexOrdering;
};

class HXCORE_EXPORT C3DInfoNode : public C3DSceneNode {
public:
    QString getNodeID() override { return QStringLiteral("Info"); }
    void setString(const QString& strText) { m_strText = strText; }

    /// The text (the writer reads it).
    QString m_strText;
};
