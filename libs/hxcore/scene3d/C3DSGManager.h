#pragma once
/// \brief The scene graph of one data window's 3D scene (`C3DSGManager`).
///
/// The tree: the root "3DVolume" (the window's source volume, a `C3DVolume`); below it
/// "3DMesh" (the subject surface, parent of the organs and of the hidden "3DSource" group of
/// reconstructed source surfaces), "Clipboard Pasted Objects" (pasted and imported sources) and
/// the 3D ROI boxes. Every registered node is found by name and by id through guarded pointers
/// (a node deleted elsewhere reads as absent) and belongs to the manager, which deletes it when
/// it is removed or when the manager goes. Deleting a node never deletes its children, so
/// removals take the children first.
///
/// The manager keeps the drawing and shading modes of three kinds of objects (the subject mesh,
/// the sources, the organs), renders the tree sorted by maximum z, knows the object under the
/// transform tool, loads organ atlases, writes the scene as an Open Inventor file, holds the
/// photon-density maps of the subject surface, the process-wide 3D clipboard, and the window's
/// 3D ROI boxes with their stored record. GUI thread only; rendering with the view's context
/// current.

#include "hxcore_export.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/3DMath.h"
#include "hxcore/scene3d/C3DSGNode.h"
#include "hxformats/common/HXSTypes.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

// The OpenGL names of the signatures, without pulling GL into every user (the same typedefs as
// the GL headers).
typedef float GLfloat;

class C3DMesh;
class C3DObject;
class C3DROI;
class C3DSceneNode;
class C3DSource;
class C3DVolume;
class CPLClickInfo;
class CPLSection;
class CPLSequenceInfo;

/// A 3D ROI read from record text and waiting to become a box.
struct S3DROIInfo {
    QString strName;
    double dMinX = 0.0, dMinY = 0.0, dMinZ = 0.0;
    double dMaxX = 0.0, dMaxY = 0.0, dMaxZ = 0.0;
    double dXAngle = 0.0, dYAngle = 0.0, dZAngle = 0.0;
    matrix oTransformMatrix;
};

/// The ordering of 3D ROI names by the first number in them ("ROI 2" before "ROI 10").
HXCORE_EXPORT bool lessThanForROINames(const QString& a, const QString& b);

class HXCORE_EXPORT C3DSGManager : public QObject {
    Q_OBJECT

public:
    C3DSGManager();
    ~C3DSGManager() override;

    // ---- The tree and its tables ----------------------------------------------------------------
    /// Builds the four group nodes ("3DVolume", "3DMesh", hidden "3DSource",
    /// "Clipboard Pasted Objects").
    void create3DObjectSceneGraph();
    /// Deletes every registered node that still exists, once.
    void destroy3DObjectSceneGraph();
    void setRootNode(C3DSGNode* pNode);
    C3DSGNode* getRootNode() const { return m_pRootNode.data(); }
    /// Appends the child and registers it by name and id; false, doing nothing, for a null node.
    bool addChild(C3DSGNode* pParent, C3DSGNode* pChild);
    /// The same with the parent looked up by name; false when no live node has that name.
    bool addChild(const QString& strParent, C3DSGNode* pChild);
    /// Removes and deletes one child; false when the parent did not hold it.
    bool removeChild(C3DSGNode* pParent, C3DSGNode* pChild);
    /// Removes and deletes every registered node whose name prefix (up to the first ":") is
    /// \a strPrefix from the named parent.
    bool removeChild(const QString& strParent, const QString& strPrefix);
    C3DSGNode* getNode(const QString& strName) const;
    C3DSGNode* getNode(long nId) const;
    /// Every live registered object, in no defined order.
    QList<C3DObject*> getAll3DObjects() const;
    C3DMesh* get3DMesh() const;
    C3DVolume* get3DVolume() const;
    /// Appends the node's descendants: its children in order, then each child's descendants.
    void getAllChildrenNodeList(QList<C3DSGNode*>& lstNodes, C3DSGNode* pNode) const;

    // ---- Rendering --------------------------------------------------------------------------------
    /// Renders the tree sorted by maximum z (GL_RENDER to draw, GL_SELECT to pick).
    void renderSceneGraph(unsigned int mode);
    /// The root's descendants ordered by ascending maximum z (stable; a NaN maximum goes last).
    QList<C3DObject*> sortObjects() const;
    void render(C3DSGNode* pNode, unsigned int mode);
    /// Draws the section of every object with the plane a x + b y + c z = d, in tree order.
    void renderSlices(double* pPlane, unsigned int mode);
    void renderSlice(C3DSGNode* pNode, double* pPlane, unsigned int mode);

    // ---- Drawing and shading modes per kind ("3DMesh", "3DSource", "Organ Surface",
    //      "All Surfaces"; any letter case) --------------------------------------------------------
    drawmode getDrawingMode(const QString& strKind) const;
    shademode getShadingMode(const QString& strKind) const;
    void setDrawingMode(drawmode eMode, const QString& strKind);
    void setShadingMode(shademode eMode, const QString& strKind);
    void setOrganOpacity(float fOpacity);
    float getOrganOpacity() const { return m_fOrganOpacity; }

    // ---- The object under the transform tool --------------------------------------------------------
    /// An empty name stands for "organs"; "None" for no object.
    void setTransformObjectName(const QString& strName);
    QString getTransformedObjectName() const { return m_strTransformObject; }
    /// The loaded organs for "organs" (any case), else the live object of that name; may be empty.
    QList<C3DObject*> getTransformedObjects() const;
    /// The last transformed object whose name contains "ROI", or null.
    C3DROI* getTransformed3DROI() const;
    matrix getTransformedObjectTransformation() const;
    /// The eight corners of the union of the transformed objects' own boxes; with \a bTransformed
    /// each corner is moved by the first object's transformation.
    void getTransformedObjectBoundingBox(Vec3f* pCorners, bool bTransformed) const;
    /// Corners in the order (x0,y0,z0), (x1,y0,z0), (x1,y1,z0), (x0,y1,z0), then z1 alike.
    static void getBoundingBoxCorners(Vec3f oMin, Vec3f oMax, Vec3f* pCorners);
    void informTransformObjectChanged(QString strObject);

    // ---- Organs (C3DSGManagerOrgans.cpp) --------------------------------------------------------------
    /// Loads the organs of the map (key to ticked) from an ".atlas" container: 0, 2 without
    /// "implicit_mesh.xml", 16 when the container cannot be opened.
    ESTATUS loadToSceneFromIVFile(QMap<QString, bool> mapOrgans, QString strDatabase);
    /// Turns one Inventor tree into an organ mesh below "3DMesh".
    void traverseSceneGraphNodes(C3DSceneNode* pRoot, bool bTicked);
    /// Frees an Inventor node tree; always true.
    bool deleteNodes(C3DSceneNode* pRoot);
    /// The children of "3DMesh" named "prefix:label", in child order.
    QList<C3DMesh*> getLoadedOrgans() const;
    /// Every live registered object whose name prefix equals \a strPrefix.
    QList<C3DMesh*> getOrgans(const QString& strPrefix) const;
    bool isOrganLoaded(const QString& strPrefix) const;
    /// Sets the visibility of the first object of that prefix; true only when it changed.
    bool updateMeshVisibility(const QString& strPrefix, bool bShow);
    void removeAllOrgans();
    void setOrganTransformation(const matrix& oMatrix);
    matrix getOrganTransformation() const;
    void resetOrganTransformation();
    bool areOrgansTransformed() const;
    /// Writes the shown scene as an Open Inventor 2.1 file, the source voxels appended; true only
    /// when everything was written (a failed export leaves no file).
    bool exportToIVFile(const char* pszPath);
    /// The Inventor node tree of the export below \a pNode; null on failure or when empty.
    C3DSceneNode* createSceneGraph(C3DSGNode* pNode, C3DSceneNode* pParent, bool bTop);

    // ---- Sources, photon densities, clipboard (C3DSGManagerSources.cpp) -------------------------------
    QList<C3DObject*> get3DSource() const;
    /// The sources of the list become the children of "3DSource" (owned from then on); the former
    /// sources are deleted.
    void updateAnalysisResultin3D(QList<C3DSource*>& lstSources);
    void removeAllSources();
    int getNumberOfPastedSources() const;
    int getNumberOfImportedSources() const;
    void removeAllPastedObjects();
    void removeAllImportedObjects();

    /// Replace the map of that kind with copies of the arrays (one value per "3DMesh" vertex).
    bool setSimulatedPhotonDensityMapping(const QMap<QString, float*>& mapDensities);
    bool setMeasuredPhotonDensityMapping(const QMap<QString, float*>& mapDensities);
    bool setOriginalPhotonDensityMapping(const QMap<QString, float*>& mapDensities);
    void clearSimulatedPhotonDensities() { m_oSimulatedPDMap.clear(); }
    void clearMeasuredPhotonDensities() { m_oMeasuredPDMap.clear(); }
    void clearOriginalPhotonDensities() { m_oOriginalPDMap.clear(); }
    /// The original map of \a strName, null when there is none.
    const std::vector<float>* originalPhotonDensity(const QString& strName) const
    {
        auto it = m_oOriginalPDMap.constFind(strName);
        return it == m_oOriginalPDMap.constEnd() ? nullptr : &it.value();
    }
    /// Colours "3DMesh" with the named map; false when the mesh or the map is absent or the map
    /// was made for another vertex count.
    bool applyPhotonDensityMapto3DMesh(bool bMeasured, QString strName);
    QStringList photonDensityMapNames(bool bMeasured) const;

    static void copyObjectsToClipboard(QList<C3DObject*> lstObjects, QString strContent,
                                       tag_s3DSourceControls* pControls);
    void pasteObjectsFromClipboard();
    static QList<C3DObject*> getObjectsFromClipboard();
    static QString getClipboardContentType();
    static tag_s3DSourceControls* getClipboardSourceControls();

    // ---- 3D ROIs (C3DSGManager3DROIs.cpp) -------------------------------------------------------------
    /// A box of 10 on each side around the centre (moved off equal boxes), not yet in the tree.
    C3DROI* create3DROI(const Vec3f& oCenter, long nIndex);
    C3DROI* create3DROI(const Coord3d& oFirst, const Coord3d& oSecond, long nIndex);
    /// A box as the record says, with the first free index, not yet in the tree.
    C3DROI* create3DROI(const S3DROIInfo* pInfo);
    void offsetROIFromExisting3DROIs(Vec3f& oMin, Vec3f& oMax) const;
    QList<C3DROI*> get3DROIList() const { return m_o3DROIList; }
    void get3DROINames(QStringList* plstNames) const;
    void chooseNextAvailableIndex(long& nIndex) const;
    long generateNext3DROIIndex(bool bSynchronized) const;
    bool delete3DROI(const QString& strName);
    void deleteAll3DROIs();
    /// The record text of a box: corners, angles and the row-by-row transformation.
    static QString get3DROIRecordText(C3DROI* pROI);
    void update3DROIInfoList(QString strName, QString strValue);
    void create3DROIFromInfoList();
    void clear3DROIInfoList() { m_o3DROIInfoList.clear(); }
    int get3DROIInfoCount() const { return m_o3DROIInfoList.count(); }
    void save3DROIData(CPLSequenceInfo* pRecord);
    void get3DROIInfoSection(CPLClickInfo* pRecord);
    void inform3DROIChanged();
    void on3DROILeftDoubleClick(double x, double y);
    void show3DROIPropertiesDialog();
    void update3DROIPropertiesDlg();
    void update3DROIColor(const QColor& oColor);

signals:
    void update3DView();
    void updatePixmap(QString strOrgan, GLfloat* pColor);
    void signalInformTransformObjectChanged(QString strTransformObject);
    void signalInform3DROIChanged();
    void signalShow3DROIPropertiesDlg();
    void signalUpdate3DROIPropertiesDlg();
    void signal3DROITransformationChanged(bool bChanged);

public slots:
    void onSignal3DROITransformationChanged(bool bChanged, bool b3DROIPropertiesDlg);

private:
    using DensityMaps = QMap<QString, std::vector<float>>;
    bool keepDensities(DensityMaps& target, const QMap<QString, float*>& mapDensities);
    void registerNode(C3DSGNode* pNode);
    /// Takes \a pChild from \a pParent and, when the node table holds it, from the table and the
    /// root and deletes it; the name table loses its entry only with \a bDropName.
    bool detachAndDelete(C3DSGNode* pParent, C3DSGNode* pChild, bool bDropName);
    C3DROI* adopt3DROI(C3DROI* pROI);
    void loadOrganFile(const QString& strFile, const QString& strText, const QString& strAtlas,
                       const QString& strKey, const QString& strFitName, QString& strReference, QString& strSkin,
                       bool bTicked);
    void loadInventorOrgan(const QString& strText, const QString& strTreeName, const QString& strKey,
                           const QString& strFitName, QString& strReference, QString& strSkin, bool bTicked);
    void placeOrgans(const QString& strReference, const QString& strSkin);

    QPointer<C3DSGNode> m_pRootNode;
    QHash<QString, QPointer<C3DSGNode>> m_oNodeNameMap;
    QHash<long, QPointer<C3DSGNode>> m_oNodeIdMap;
    drawmode m_eMeshDrawMode = DRAW_SOLID;
    drawmode m_eSourceDrawMode = DRAW_SOLID;
    drawmode m_eOrganDrawMode = DRAW_SOLID;
    shademode m_eMeshShadeMode = SHADE_SMOOTH_LIT;
    shademode m_eSourceShadeMode = SHADE_SMOOTH_LIT;
    shademode m_eOrganShadeMode = SHADE_SMOOTH_LIT;
    float m_fOrganOpacity = 1.0f;
    DensityMaps m_oSimulatedPDMap;
    DensityMaps m_oMeasuredPDMap;
    DensityMaps m_oOriginalPDMap;
    QString m_strTransformObject;
    QList<C3DROI*> m_o3DROIList;
    QList<S3DROIInfo> m_o3DROIInfoList;
    bool m_bExportFailed = false; ///< an export walk reached its object limit
};
