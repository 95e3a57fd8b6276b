#pragma once
/// \brief The scene graph of one sequence's 3D scene (`C3DSGManager`): the subject surface
/// ("3DMesh"), the source volume ("3DVolume"), the reconstructed sources ("3DSource"), the organs
/// of an atlas ("Organ Surface") and the pasted and imported objects ("Clipboard Pasted Objects"),
/// with the drawing and shading mode of each object kind, the 3D clipboard shared by all scenes
/// and the photon-density maps of the subject surface.
///
/// The manager owns every node it holds and deletes a node it removes. The clipboard is
/// process-wide and owns its copies. Loading organs from an atlas and writing the scene as an
/// Open Inventor file come with the 3D scene model; until then they answer status 30 and false.
/// GUI thread only.

#include "hxcore_export.h"
#include "hxcore/plugin/HXSToolInfo.h"
#include "hxcore/scene3d/3DMath.h"
#include "hxformats/common/HXSTypes.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class C3DMesh;
class C3DObject;
class C3DROI;
class C3DSGNode;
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

class HXCORE_EXPORT C3DSGManager : public QObject {
    Q_OBJECT

public:
    C3DSGManager();
    ~C3DSGManager() override;

    /// The node of that name anywhere in the graph, null when none.
    C3DSGNode* getNode(const QString& strName) const;
    /// Hangs \a pChild below \a pParent (the root for null); the manager owns it afterwards.
    void addNode(C3DSGNode* pParent, C3DSGNode* pChild);
    /// Takes \a pChild out of \a pParent and deletes it; false when it was not a child there.
    bool removeChild(C3DSGNode* pParent, C3DSGNode* pChild);
    /// The root of the graph; its children are the top-level nodes.
    C3DSGNode* getRootNode() const { return m_pRoot; }
    /// The 3D ROI boxes of the graph in tree order.
    QList<C3DROI*> get3DROIList() const;
    /// Every 3D object of the graph in tree order.
    QList<C3DObject*> getAll3DObjects() const;
    /// Draws every object of the scene graph that can draw itself (the meshes) in \a mode
    /// (GL_RENDER or a picking mode), each skipping itself while hidden or being changed. GUI
    /// thread, with the view's context current.
    void renderSceneGraph(unsigned int mode);
    /// The reconstructed sources: the objects below "3DSource".
    QList<C3DObject*> get3DSource() const;
    C3DMesh* getSubjectMesh() const;
    C3DVolume* getVolume() const;

    // ---- Drawing and shading modes per kind ("3DMesh", "3DSource", "Organ Surface") -----------
    drawmode getDrawingMode(const QString& strKind) const;
    shademode getShadingMode(const QString& strKind) const;
    /// Stores the mode of the kind and applies it to the kind's objects.
    void setDrawingMode(drawmode eMode, const QString& strKind);
    void setShadingMode(shademode eMode, const QString& strKind);

    // ---- Organs -------------------------------------------------------------------------------
    /// Adds an organ mesh, named by its key (atlas name, "/", file name), ":" and the organ name.
    void addOrgan(C3DMesh* pOrgan);
    QList<C3DMesh*> getLoadedOrgans() const;
    /// The organs whose key (the name before the first ":") equals \a strKey.
    QList<C3DMesh*> getOrgans(const QString& strKey) const;
    /// The remembered display flag of the first organ of that key; false when none.
    bool isOrganLoaded(const QString& strKey) const;
    /// Shows or hides the organs of the key; true when there was one.
    bool updateMeshVisibility(const QString& strKey, bool bShow);
    bool areOrgansTransformed() const;
    void removeAllOrgans();
    void setOrganOpacity(float fOpacity);
    float getOrganOpacity() const { return m_fOrganOpacity; }
    /// Loads the organs of an atlas; not available yet (status 30).
    ESTATUS loadToSceneFromIVFile(QMap<QString, bool> mapOrgans, QString strDatabase);

    // ---- Transform tool -----------------------------------------------------------------------
    QString getTransformedObjectName() const { return m_strTransformedObject; }
    matrix getTransformedObjectTransformation() const { return m_oTransformation; }
    void setTransformedObject(const QString& strName, const matrix& oTransformation);

    // ---- Pasted and imported sources, clipboard -------------------------------------------------
    int getNumberOfPastedSources() const;
    int getNumberOfImportedSources() const;
    /// Keeps copies of the objects, the content name and the controls; an empty list without
    /// controls empties the clipboard.
    static void copyObjectsToClipboard(QList<C3DObject*> lstObjects, QString strContent,
                                       tag_s3DSourceControls* pControls);
    /// Adds copies of the clipboard under "Clipboard Pasted Objects": a volume copy carries the
    /// content name, other copies hang below a node of that name.
    void pasteObjectsFromClipboard();
    static QList<C3DObject*> getObjectsFromClipboard();
    static QString getClipboardContentType();
    /// The controls stored with the clipboard, null when none.
    static tag_s3DSourceControls* getClipboardSourceControls();

    // ---- Photon densities of the subject surface ----------------------------------------------
    /// Keep copies of one density per subject-surface vertex for each named map (the earlier
    /// maps are dropped); false without a subject surface.
    bool setSimulatedPhotonDensityMapping(const QMap<QString, float*>& mapDensities);
    bool setMeasuredPhotonDensityMapping(const QMap<QString, float*>& mapDensities);
    /// Colours the subject surface with the named map.
    bool applyPhotonDensityMapto3DMesh(bool bMeasured, QString strName);
    QStringList photonDensityMapNames(bool bMeasured) const;

    /// Writes the scene as an Open Inventor file; not available yet.
    bool exportToIVFile(const char* pszPath);

    // ---- 3D ROI records (C3DSGManager3DROIRecords.cpp) ----------------------------------------
    /// The record text of a box: its corners, angles and row-by-row transformation.
    static QString get3DROIRecordText(C3DROI* pROI);
    /// Replaces the list's contents with the boxes' names in numeric order ("ROI 2" before "ROI 10").
    void get3DROINames(QStringList* plstNames) const;
    /// Parses one stored key ("MinX=..;...;TransformMatrix=..;") into a pending record.
    void update3DROIInfoList(QString strName, QString strValue);
    /// Creates a box below the root for every pending record.
    void create3DROIFromInfoList();
    void clear3DROIInfoList() { m_o3DROIInfoList.clear(); }
    int get3DROIInfoCount() const { return m_o3DROIInfoList.count(); }
    /// Writes the "ROIs" section (created when missing, emptied, then filled) into a record.
    void save3DROIData(CPLSequenceInfo* pRecord);
    void get3DROIInfoSection(CPLClickInfo* pRecord);

    // ---- Sources and tool notices (C3DSGManagerSources.cpp) -----------------------------------
    /// Makes the given sources the children of "3DSource" (the graph owns them afterwards); the
    /// former sources not in the list are deleted.
    void updateAnalysisResultin3D(QList<C3DSource*>& lstSources);
    /// Tells the 3D tools that the object under the transform tool is now \a strObject.
    void informTransformObjectChanged(QString strObject);
    /// Asks the 3D ROI properties window to show the manager's boxes again.
    void update3DROIPropertiesDlg();

signals:
    /// Asks the 3D views to redraw.
    void update3DView();
    void transformObjectChanged(QString strObject);
    void signalUpdate3DROIPropertiesDlg();

private:
    using DensityMaps = QMap<QString, std::vector<float>>;
    bool keepDensities(DensityMaps& target, const QMap<QString, float*>& mapDensities);
    QList<C3DObject*> objectsOfKind(const QString& strKind) const;
    C3DSGNode* organsNode() const;

    C3DSGNode* m_pRoot = nullptr;
    QList<C3DSGNode*> m_lstOwned;
    QMap<QString, int> m_mapDrawModes;
    QMap<QString, int> m_mapShadeModes;
    float m_fOrganOpacity = 1.0f;
    QString m_strTransformedObject;
    matrix m_oTransformation;
    DensityMaps m_mapSimulated;
    DensityMaps m_mapMeasured;
    QList<S3DROIInfo> m_o3DROIInfoList;
};
