#pragma once
/// \brief A triangle surface of the 3D scene (`C3DMesh`): vertices with normals, face sets of
/// triangles with a diffuse colour each, optional per-vertex photon densities coloured through a
/// palette, opacity, selection and the organ database it came from.
///
/// The subject surface, organ meshes and reconstructed source surfaces are meshes. The mesh
/// computes its centroid, triangle count, enclosed volume and the surface points above a position.
/// The mesh reads and writes the surface mesh text, binary STL and DXF polyface files, reads ASCII
/// STL, Open Inventor files (C3DMeshInventor.cpp) and writes VRML 2.0 (C3DMeshFiles.cpp); it cuts
/// itself with a plane for the slice views (C3DMeshSections.cpp).
///
/// The scene-graph manager owns the meshes. The mutex serialises every change, which other threads
/// may run (the 3D plot worker builds its mesh off the GUI thread): loadData, loadDataToMesh,
/// setPhotonDensityMapping, updateColorData, updateVertexInfo, laplacian_smoothing, the transformed
/// queries and getMeshRes take it, and drawing only tries it, skipping a mesh that is busy or
/// hidden, so a view that repaints continuously never waits for a build.

#include "hxcore_export.h"
#include "hxcore/scene3d/C3DObject.h"

#include "hximage/CILImage.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <memory>

#include <atomic>
#include <cstdint>
#include <vector>

class C3DLineSet;
class CPLResultXMLWrapper;

/// One face set: its triangles, their diffuse colour and the render primitives built from them
/// (triangle strips and fans, kinds 8193 and 8192, with their lengths and vertex indices one
/// primitive after the other).
struct S3DMeshFaceSet {
    std::vector<triangle> vecTriangles;
    DiffColor oColor;
    unsigned long nPrimitives = 0;
    std::vector<int> vecPrimitiveKinds;
    std::vector<int> vecPrimitiveLengths;
    std::vector<uint32_t> vecPrimitiveIndices;
};

class HXCORE_EXPORT C3DMesh : public C3DObject {
    Q_OBJECT

public:
    explicit C3DMesh(const QString& strName);
    C3DMesh(const C3DMesh& other);
    C3DMesh& operator=(const C3DMesh& other);
    /// As the copy, with the vertex and normal arrays taken over; \a other is left without mesh.
    C3DMesh& operator=(C3DMesh&& other);
    ~C3DMesh() override;

    void getBBox(Coord3d& oMin, Coord3d& oMax) override;
    /// The box of the vertices moved by the transformations of the mesh and its ancestors.
    void getTransformedBBox(Coord3d& oMin, Coord3d& oMax) override;
    /// Vertices and at least one face set.
    bool isValid() override;
    C3DObject* clone() const override { return new C3DMesh(*this); }

    // ---- Data ---------------------------------------------------------------------------------
    /// Replaces the mesh by \a nVertices vertices (x, y, z each) and one face set of
    /// \a nTriangles triangles with \a oColor. False (mesh unchanged) without triangles, with
    /// fewer than 3 vertices, null arrays or an index outside the vertices.
    bool loadData(const float* pVertices, unsigned long nVertices, const unsigned int* pTriangles,
                  unsigned long nTriangles, DiffColor oColor);
    void clearMeshData();
    /// Per-vertex normals: the mean of the normals of the triangles that use the vertex. Counts
    /// the vertices whose summed normal is exactly zero (getZeroNormalCount). False when a
    /// triangle's normal is too short to normalise.
    bool computeNormals();
    unsigned long getZeroNormalCount() const { return m_nZeroNormals; }
    /// Drops the vertices whose normal is zero and the triangles that use them, renumbering the
    /// rest. Throws std::runtime_error when the counts disagree.
    void removeZeroNormals();
    /// Builds the render primitives of the face set: 1 when done, 34 when the memory-load limit
    /// is reached, 46 when a stop was requested (setTerminate).
    int createMesh(S3DMeshFaceSet& faceSet);

    /// Builds the mesh from a grid of \a nRows x \a nRowLength points (row by row, three floats
    /// each; a point whose z is the smallest normal float is a hole), keeping the grid index of
    /// every vertex; with \a bReuse only the heights of the existing vertices are replaced from a
    /// grid of the same size. 1 when built, 34 at the memory-load limit, 46 when stopped
    /// (setTerminate). The mesh is not drawn while it loads; after 34 or 46 it stays hidden and the
    /// caller clears it.
    int loadDataToMesh(const float (*pPoints)[3], int nRowLength, int nRows, bool bReuse);
    /// Builds the mesh from a grid of \a nRows x \a nRowLength points as loadDataToMesh does, a
    /// point at height 0 being a hole; with \a bClose the surface is closed into a solid standing
    /// on z = 0 (a base of reversed triangles and walls along the boundary). \a dResolution
    /// becomes the mesh resolution; the other double is not used. Not interrupted by a stop
    /// request; the mesh is hidden while it builds and shown as before.
    void loadOrderedPointCloud(const float (*pPoints)[3], int nRowLength, int nRows, bool bClose, double dUnused,
                               double dResolution);
    /// Replaces the coordinates of all vertices (three floats each); nothing when \a nCount is not
    /// the vertex count. Normals and box follow.
    void updateVertexInfo(const float* pVertices, unsigned long nCount);
    /// computeNormals, then the bounding box; the result of computeNormals.
    bool updateMesh();
    /// Laplacian smoothing: \a nAxisMode selects the moved components (1 x, 3 y, 4 x y, 5 z of
    /// downward-facing upper vertices, 6 x z, 8 y z, 9 x y z, others none); \a nKeepMode 1 keeps the
    /// enclosed volume, 2 the top height; \a fFactor <= 0 takes n / (n + 1) of the first vertex.
    void laplacian_smoothing(int nAxisMode, int nIterations, int nKeepMode, float fFactor);
    /// The mutex that serialises changes of the mesh; callers that change it with operations that
    /// do not lock themselves (clearMeshData, show, showPhotonDensity) from another thread hold it.
    QMutex& meshMutex() { return m_oMutex; }
    /// Asks a running build to stop (any thread).
    void setTerminate(bool bTerminate) { m_bTerminate = bTerminate; }
    bool isTerminate() const { return m_bTerminate; }
    /// The grid index of each vertex of the last grid build.
    const std::vector<uint32_t>& gridIndices() const { return m_vecGridIndices; }
    /// The face sets, for drawing and tests.
    const QList<S3DMeshFaceSet>& faceSets() const { return m_lstFaceSets; }
    /// The corners of every triangle of every face set, three per triangle, in set order (the
    /// index list the result files store).
    std::vector<unsigned int> triangleIndices() const;

    // ---- Drawing (GUI thread, the view's context current) ---------------------------------------
    /// Draws the mesh by its drawing and shading modes from client arrays; skips a mesh that is
    /// hidden or being changed. \a mode is GL_RENDER or a picking mode.
    using C3DObject::render;
    /// With something to draw: the transformation applied, then render(true, mode).
    void render(GLenum mode) override;
    /// Draws the geometry by the drawing and shading modes (without \a bDirty only the lighting
    /// choice and the mark).
    void render(bool bDirty, GLenum mode) override;
    /// Cuts the transformed mesh with the plane and draws the section: lines for the subject
    /// surface ("3DMesh"), a filled polygon through the lent tessellator for the others.
    void renderSlice(GLdouble* pPlane, GLuint nMode) override;
    unsigned long getNumOfVertices() const { return m_nVertexCount; }
    unsigned long getNumOfTriangles() const;
    bool getVertex(unsigned long nIndex, double& dX, double& dY, double& dZ) const;
    /// Triangle \a nIndex counted over all face sets in order.
    bool getTriangle(unsigned long nIndex, unsigned int& a, unsigned int& b, unsigned int& c) const;
    /// The mean of all vertices; the origin for a mesh without vertices.
    Coord3d getCentroid() const;
    /// The signed volume enclosed by the triangles, sum of p0 . (p1 x p2) / 6.
    float cal_volume() const;
    /// The points of the surface straight above or below (x, y): for each triangle of the first
    /// face set whose x-y projection holds the position strictly inside, the point at the height
    /// of the triangle's plane.
    QList<Coord3d> getVerticesOnSurfaceAlongZ(float fX, float fY) const;
    const std::vector<float>& vertices() const { return m_vecVertices; }
    const std::vector<float>& normals() const { return m_vecNormals; }

    // ---- Colours and display -------------------------------------------------------------------
    /// The colour of face set \a nIndex (three floats), null when there is none.
    const float* getFaceSetColor(int nIndex) const;
    /// Gives every face set the colour (three floats, red, green, blue).
    void setFaceSetColor(const float* pColor);
    float getOpacity() const { return m_fOpacity; }
    void setOpacity(float fOpacity) { m_fOpacity = fOpacity; }
    void showPhotonDensity(bool bShow) { m_bShowPhotonDensity = bShow; }
    bool isShowPhotonDensity() const { return m_bShowPhotonDensity; }
    QString getOrganDBName() const { return m_strOrganDBName; }
    void setOrganDBName(const QString& strName) { m_strOrganDBName = strName; }
    /// The text shown for the mesh (a result's name, "Reconstructed CT Surface"); the node keeps
    /// its own name, by which the scene finds it.
    void setAlias(const QString& strAlias) { m_strAlias = strAlias; }
    QString getAlias() const { return m_strAlias; }
    bool isMeshSelected() const { return m_bMeshSelected; }
    void setMeshSelected(bool bSelected) { m_bMeshSelected = bSelected; }
    /// Whether drawing may keep vertex-buffer objects (only the active window's meshes do).
    void setVBOsNeed(bool bNeed) { m_bVBOsWanted = bNeed; }
    bool isVBOsNeed() const { return m_bVBOsWanted; }

    // ---- Photon densities ---------------------------------------------------------------------
    /// Keeps a copy of one density per vertex (null forgets them) and colours the vertices
    /// through \a pPalette, or, without one, through the mesh's palette set to 0.5 x the smallest
    /// non-zero density up to the largest.
    void setPhotonDensityMapping(const float* pDensities, const CILPalette* pPalette);
    /// Recolours the vertices from the densities through a copy of \a pPalette (or the mesh's own).
    void updateColorData(const CILPalette* pPalette);
    bool isPhotonDensityMappingValid() const { return !m_vecDensities.empty(); }
    /// The smallest and largest density; false without densities.
    bool getPDImageMinMax(double& dMin, double& dMax);
    /// The palette that colours the densities.
    CILPalette* getColorPalette() { return m_oColorImage.getPalette(); }
    CILImage* getColorImage() { return &m_oColorImage; }
    /// One red-green-blue-alpha quadruple per vertex, empty without densities.
    const std::vector<unsigned char>& vertexColors() const { return m_vecColors; }

    // ---- Files -----------------------------------------------------------------------------------
    // Writers answer whether the file was written. Readers answer whether the mesh was read; a
    // refused file leaves the mesh as it was, and a file above a reader's size limit (200000
    // vertices of a text mesh or DXF, 500000 STL triangles) throws the int -1. A loaded mesh
    // holds one grey face set.
    bool export2ASCII(const char* pszPath);
    bool export2VRML(const char* pszPath);
    bool export2DXF(const char* pszPath);
    bool export2STL(const char* pszPath);
    bool loadFromASCII(const char* pszPath);
    bool loadFromDXF(const char* pszPath);
    bool loadFromDXF(const QByteArray& oData);
    /// Binary STL when whole facets follow the header (84 + 50 per facet): the counted facets are
    /// read (a binary file shorter than its count is refused); ASCII STL otherwise, refused when
    /// it holds no complete facet or a coordinate that is not finite.
    bool loadFromSTL(const char* pszPath);
    bool loadFromSTL(const QByteArray& oData, bool bIsFromDbFileReader = false);
    bool loadFromASCIISTL(const char* pszPath);
    bool loadFromASCIISTL(const QByteArray& oData);
    /// Reads an Open Inventor 2.1 file: every Coordinate3 appends its vertices and the face sets
    /// after it index past the vertices before it; a Material of several colours gives
    /// per-vertex colours, of one colour the face sets' colour; a MatrixTransform becomes the
    /// transformation. False (mesh unchanged) when the file does not parse, holds no triangle or
    /// an index beyond its vertices; above 200000 vertices throws -1.
    bool loadFromIV(const char* pszPath);
    /// Replaces the vertex list (face sets stay); normals and box follow.
    void setVertexInfo(std::vector<Coord3d>& vecVertices);
    /// Per-vertex colours, one per vertex, shown instead of the face-set colours.
    void setMaterialProp(std::vector<DiffColor>& vecColors);
    /// Appends one face set of \a vecFaces in the colour \a pColor (three floats), primitives built.
    void addFaceSet(std::vector<triangle>& vecFaces, const float* pColor);
    /// Writes the mesh's vertex and triangle elements into the result file that \a pWrapper is
    /// writing, inside the element its caller has opened. Answers false even when written: the
    /// callers do not use the answer.
    bool export2XML(CPLResultXMLWrapper* pWrapper);
    /// Reads the vertex and triangle elements of a loaded result file (the mesh element inside the
    /// root's first child). A vertex or triangle that cannot be read, a count of 0 and an index
    /// outside the vertices refuse the file and keep the mesh; a coordinate that is no number is
    /// logged and kept. The mesh gets one grey face set.
    bool loadFromXML(CPLResultXMLWrapper* pWrapper);
    /// Cuts the transformed mesh with the plane into the mesh's line set and returns it (as it was
    /// when the plane misses the box); null for a hidden or empty mesh or without a tessellator.
    C3DLineSet* get3DLineSet(double* pPlane);
    /// Whether the plane passes through the transformed box (false when hidden, empty or without
    /// a lent tessellator).
    bool isPlaneSurfaceIntersected(double* pPlane);
    /// Writes the \a nCount vertices of \a pSource (three floats each) moved by the transformations
    /// of the mesh and its ancestors into \a pDestination, and their box.
    void getTransformedVertices(unsigned long nCount, const float* pSource, float* pDestination, Coord3d& oMin,
                                Coord3d& oMax);
    /// The mesh resolution: the largest x or y extent of a randomly chosen triangle (cached);
    /// 0 without triangles.
    float getMeshRes();
    /// Creates and fills the vertex, normal and colour buffer objects (the drawing itself uses
    /// the client-side arrays); false when a buffer did not take its data.
    bool BuildVBOs();
    /// Whether the alpha test in force passes no fragment of the mesh as it would be drawn now
    /// (\a bLit: drawn with lighting); such a draw is passed over.
    bool hiddenByAlphaTest(bool bLit) const;

private:
    void copyFrom(const C3DMesh& other);
    /// Replaces the mesh by read vertices and one grey face set and finishes it: normals (without
    /// zero normals), render primitives, bounding box, buffers out of date. Lock held.
    /// Without \a bRemoveZeroNormals the normals are computed once and zero normals stay.
    void installLoadedMesh(std::vector<float>& vecVertices, std::vector<triangle>& vecTriangles,
                           bool bRemoveZeroNormals = true);
    /// False (mesh kept) when the text holds no complete facet or a coordinate that is not finite.
    bool readAsciiStl(const QByteArray& oData);
    void computeBBox();
    /// The normals of \a oBuilt (on a worker) and the strips of its \a faceSet (here), side by
    /// side; the same normals and strips as one after the other. False when the normals cannot
    /// be computed.
    static bool buildNormalsBesideStrips(C3DMesh& oBuilt, S3DMeshFaceSet& faceSet);
    void initColorImage();
    void updateColorDataUnlocked(const CILPalette* pPalette);
    /// The row length of the density image for \a nCount vertices.
    static long colourRowLength(long nCount);
    /// The triangulation and vertex selection of a grid build; 1, 34 or 46.
    /// Points whose height equals \a fHole are holes; \a pVertexOf receives the vertex number of
    /// every grid point (-1 for none).
    int buildFromGrid(const float (*pPoints)[3], int nRowLength, int nRows, float fHole, bool bCheckStops,
                      std::vector<int64_t>* pVertexOf);
    /// Doubles the vertices onto z = 0, adds the reversed base and the boundary walls.
    void closeGridSurface(const std::vector<int64_t>& vecVertexOf, int nRowLength, int nRows);
    /// Cuts every face set's primitives with the plane; with \a bDraw each face set's section is
    /// drawn after it is cut. Returns false when the plane misses the transformed box.
    bool cutSections(const double* pPlane, bool bDraw);
    void drawSection(const double* pPlane, const S3DMeshFaceSet& faceSet);

protected:
    virtual void renderMesh();
    virtual void renderSolid();

private:

    Coord3d m_oBBoxMin;
    Coord3d m_oBBoxMax;
    std::vector<float> m_vecDensities;
    CILImage m_oColorImage;
    unsigned long m_nVertexCount = 0;
    QList<S3DMeshFaceSet> m_lstFaceSets;
    std::vector<float> m_vecVertices;
    std::vector<float> m_vecNormals;
    std::vector<unsigned char> m_vecColors;
    float m_fOpacity = 1.0f;
    bool m_bShowPhotonDensity = false;
    QString m_strOrganDBName;
    bool m_bVBOsWanted = true;
    QMutex m_oMutex;
    QString m_strAlias;
    bool m_bMeshSelected = false;
    unsigned long m_nZeroNormals = 0;
    std::atomic<bool> m_bTerminate{false};
    std::vector<uint32_t> m_vecGridIndices;
    float m_fResolution = -1.0f;
    bool m_bChanged = true;
    unsigned int m_nDensityTexture = 0;
    std::unique_ptr<C3DLineSet> m_pLineSet;
    GLuint m_nBuffers[3] = {0, 0, 0};
};
