#pragma once
/// \brief One 2D slice view of a 3D scene (`C3DSlice`): an OpenGL view of the sections that the
/// scene's objects cut from one axis-aligned plane, with a measuring distance line, the lines of
/// the other two slice planes (draggable) and a pointer read-out.
///
/// Axis 4 is the coronal view (plane z = d; x to the right, y up), 1 the sagittal view (x = d; z
/// right, y up), 2 the transaxial view (y = d; x right, z up). Each object's section is compiled
/// once into a display list, kept by the object's node id, and recompiled only when marked dirty;
/// lists of objects that are gone are dropped. Distances are scene millimetres. The scene owns
/// nothing of it: the view belongs to its Qt parent; the manager is not owned. GUI thread only.

#include "hxcore_export.h"
#include "hxcore/scene3d/3DMath.h"
#include "hxcore/views/RenderTextWidget.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QString>

class C3DObject;
class C3DSGManager;
class GLUquadric;
class GLUtesselator;

// The OpenGL names of the signatures (the same typedefs as the GL headers).
typedef double GLdouble;
typedef unsigned int GLuint;

/// The plane-line names of a slice view's pick: 1 and 2 the distance points, 4 the y line, 8 the z
/// line, 16 the x line; two lines add up to their crossing.
namespace SliceRules {
/// Combines the hit names in record order: the first non-zero name is taken; a distance point
/// (1 or 2) first wins at once; later names are OR-ed in except distance points. 0 without a hit.
HXCORE_EXPORT int combineHitNames(const QList<unsigned int>& lstNames);
/// What a drag of pick state \a nPick to the scene point (cx, cy) moves in the view of axis
/// \a eView: the planes (sum of 1 x, 2 y, 4 z) and their new position; false for a state that
/// moves no plane.
HXCORE_EXPORT bool dragTarget(axis eView, int nPick, const Coord3d& oPlanes, double cx, double cy, int& nAxis,
                              Coord3d& oPosition);
} // namespace SliceRules

class HXCORE_EXPORT C3DSlice : public RenderTextWidget {
    Q_OBJECT

public:
    struct SDisplayList {
        QPointer<C3DObject> pObject;
        GLuint nList = 0;
        bool bDirty = true;
    };

    C3DSlice(QWidget* pParent, C3DSGManager* pManager, axis eAxis, const char* pszName = nullptr,
             QWidget* pShare = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~C3DSlice() override;

    axis getAxis() const { return m_eAxis; }
    /// The plane a x + b y + c z = d at the view's position (four doubles).
    void getPlane(double* pPlane) const;
    double getPlanePosition() const { return m_dPlane[3]; }
    void setDrawPlanes(bool bDraw);
    bool isDrawPlanes() const { return m_bDrawPlanes; }
    void setDrawAxis(bool bDraw) { m_bDrawAxis = bDraw; update(); }
    bool isDrawAxis() const { return m_bDrawAxis; }
    Coord3d getAxialSlicePosition() const { return m_oAxialPosition; }

    // ---- Display lists ------------------------------------------------------------------------
    void createDisplayLists();
    void deleteDisplayLists();
    void rebuildDisplayLists();
    void renderDisplayLists();
    void setSliceDirty(C3DObject* pObject, bool bDirty);
    void setSliceDirty(const QList<C3DObject*>& lstObjects, bool bDirty);
    void setAllOrganSlicesDirty(bool bDirty);
    void setAllObjectSlicesDirty(bool bDirty);
    bool isSliceDirty(C3DObject* pObject) const;
    /// Compilations of object sections since construction.
    int listCompileCount() const { return m_nCompiles; }
    int displayListCount() const { return m_mapLists.size(); }
    /// Some object of the slice is valid.
    bool isSliceValid() const;
    QList<C3DObject*> sliceObjects() const;
    void getImage(QImage& oImage);
    QImage getImage();

    // ---- Geometry -----------------------------------------------------------------------------
    /// The horizontal and vertical scene extents of the box (left, right, bottom, top).
    void getExtents(double& dLeft, double& dRight, double& dBottom, double& dTop) const;
    /// The horizontal extent of the box in the view.
    double getLeftEdge() const;
    double getRightEdge() const;
    const int* dataViewport() const { return m_iViewport; }
    /// Window (y up from the bottom) to scene plane coordinates, and scene to window with y down.
    void projectPoint(int x, int y, double* pX, double* pY);
    void unprojectPoint(double x, double y, double* pX, double* pY) const;

    // ---- Distance line (C3DSliceInteraction.cpp) ------------------------------------------------
    /// Start and end at 1/5 and 4/5 of the horizontal extent on the vertical middle.
    void initializeDistanceLine();
    /// Measures the line (0 while hidden) and emits the view's distance signal with "mm".
    double updateDistance();
    double getDistance() const { return m_fDistance; }
    bool isDistanceLineShown() const { return m_bShowDistanceLine; }
    QPointF getStartPt() const { return QPointF(m_dStart[0], m_dStart[1]); }
    QPointF getEndPt() const { return QPointF(m_dEnd[0], m_dEnd[1]); }
    /// The label of the line: "%.1f mm".
    QString distanceText() const;
    int getPickState() const { return m_nPickState; }
    int getHoverState() const { return m_nHoverState; }
    /// The selection names under the window point (x to the right, y down from the top).
    int doSelection(const QPoint& oPos);

signals:
    void renderSlice(GLdouble* pPlane, const GLuint nMode);
    void updateCoronalDistance(double dCoronalDistance, QString strUnits);
    void updateSagittalDistance(double dSagittalDistance, QString strUnits);
    void updateTransaxialDistance(double dTransaxialDistance, QString strUnits);
    void updateAxialSliceView(axis curAxis, Coord3d position);
    void mouseClicked(QString strView);
    void mouseDblClicked();

public slots:
    void setPlaneDistance(axis curAxis, const double& distance);
    void setTranslation(double x, double y, double z);
    void setScale(double dScale);
    void setBBox(const Coord3d& oMin, const Coord3d& oMax);
    void setTranslationImpulse(double x, double y, double z);
    void addToSlice(C3DObject* p3DObject);
    void updateAxialSlicePosition(Coord3d sAxialSlicePosition);
    void showDistanceLine(bool bShow);
    void setStartPt(GLdouble X, GLdouble Y);
    void setEndPt(GLdouble X, GLdouble Y);

protected:
    void initializeGL() override;
    void resizeGL(int nWidth, int nHeight) override;
    void paintGL() override;
    void showEvent(QShowEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    void paintBackground();
    /// Fits the data viewport to the box; draws the texts and the axis indicator.
    void setupView();
    /// The extents of the box and the data viewport that fits them inside the label margins.
    void fitDataViewport();
    void drawAllText();
    void drawAxis();
    void setupLights();
    void transform();
    void createGlViewport(int x, int y, int nWidth, int nHeight);
    void createGlOrtho(double dLeft, double dRight, double dBottom, double dTop, double dNear, double dFar);
    void drawText(double x, double y, const QString& strText, const QColor& oColor);
    void renderDistanceLine();
    void drawDistancePoints(unsigned int nMode);
    void drawAxialSlicePosition(unsigned int nMode);
    void renderPointerReadout();
    /// The window point (y up) clamped to the data viewport; whether it lay outside.
    bool clampToViewport(const QPoint& oPos, int& x, int& y) const;
    QString viewText() const;

    QPointer<C3DSGManager> m_pManager;
    axis m_eAxis;
    double m_dPlane[4] = {0.0, 0.0, 0.0, 0.0};
    float m_fRotation[3] = {0.0f, 0.0f, 0.0f};
    float m_fTranslation[3] = {0.0f, 0.0f, -1.0f};
    float m_fScale = 1.0f;
    Coord3d m_oBBoxMin;
    Coord3d m_oBBoxMax;
    Coord3d m_oAxialPosition;
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iViewport[4] = {0, 0, 0, 0};
    double m_dExtents[4] = {0.0, 0.0, 0.0, 0.0};
    QList<QPointer<C3DObject>> m_lstObjects;
    QMap<long, SDisplayList> m_mapLists; ///< by node id
    GLUquadric* m_pQuadric = nullptr;
    GLUtesselator* m_pTesselator = nullptr;
    QFont m_oFont;
    bool m_bDrawAxis = false;
    bool m_bDrawPlanes = false;
    int m_nCompiles = 0;

    bool m_bShowDistanceLine = false;
    double m_dStart[2] = {0.0, 0.0};
    double m_dEnd[2] = {0.0, 0.0};
    float m_fDistance = 0.0f;
    int m_nPickState = 0;
    int m_nHoverState = 0;
    bool m_bPressed = false;
    bool m_bOutside = false;
    int m_iPointer[2] = {0, 0};
    double m_dPointer[2] = {0.0, 0.0};
    bool m_bReadout = false;
    Qt::CursorShape m_eCursor = Qt::ArrowCursor;
};
