#pragma once
/// \brief The OpenGL view of the photon density map window: a grid of small surface meshes, each
/// coloured vertex by vertex with one measured, simulated or percent-error map.
///
/// The window (CDLWindow) hands over whole sets of maps at once with setPhotonMaps; the view keeps
/// its own copy of the mesh and one value matrix per kind (row = map, column = vertex) and paints
/// every map of every kind into its own cell, with a colour bar per kind and the map or kind names
/// in a header band. With one map shown side by side it draws two draggable profile lines (the
/// window turns their positions into profile plots) and cross-hairs at the trans-illumination
/// source positions. Views of other windows derive from it and reuse its background, lights, box,
/// transform and text drawing. GUI thread only; the view owns everything it holds.

#include "hxanalysis_export.h"

#include "hxcore/scene3d/3DMath.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/numeric/vtnt_matrix.h"
#include "hxcore/views/RenderTextWidget.h"
#include "hxformats/common/HXSTypes.h"
#include "hximage/CILImage.h"

#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

class QMouseEvent;

class HXANALYSIS_EXPORT CDLView : public RenderTextWidget {
    Q_OBJECT
public:
    /// Kinds of value set shown for every map.
    enum EKind { KIND_MEASURED = 0, KIND_SIMULATED = 1, KIND_ERROR = 2 };
    /// Width of the colour-bar column beside each row or cell, in pixels.
    static constexpr int kColorBarWidth = 90;

    explicit CDLView(QWidget* pParent = nullptr);
    ~CDLView() override;

    /// Loads maps first..last of both sets (one float vector per wavelength or image source, one
    /// float per mesh vertex). A null mesh changes nothing. With \a bCompare the kinds are
    /// measured, simulated and percent error. Unequal or empty sets leave the view not ready.
    void setPhotonMaps(C3DMesh* pMesh, std::vector<std::vector<float> >& measured,
                       std::vector<std::vector<float> >& simulated, QStringList* pNames, int nFirst, int nLast,
                       bool bCompare);

    void setBBox(const Coord3d& oMin, const Coord3d& oMax);
    void getBBox(Coord3d& oMin, Coord3d& oMax) const;
    /// Each angle is reduced to its remainder after dividing by 360 (sign kept); repaints.
    void setRotation(double x, double y, double z);
    void getRotation(double& x, double& y, double& z) const;
    void setScale(double s);
    /// Stores the translation without repainting.
    void setTranslation(double x, double y, double z);

    void rotate();
    void translate();
    void scale();
    /// translate, then scale, then rotate.
    void transform();

    /// Fits the box into the cell (x, y, width, height): viewport and orthographic projection.
    void setupView(int x, int y, int nWidth, int nHeight);
    /// Sets and records a viewport.
    void createGlViewport(int x, int y, int nWidth, int nHeight);
    /// Loads and records an orthographic projection, then an identity modelview.
    void createGlOrtho(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar);

    void paintBackground();
    void setupLights(bool bOn);
    /// Lays out and paints the grid of cells, colour bars and headers.
    void renderWaves();
    /// Colours the view's mesh with row \a nMap of kind \a nKind through the kind's palette.
    void applyPhotonDensityMapping(int nKind, int nMap);
    void drawTransIlluminationCrossHair(unsigned int nUnused);
    /// Draws the two profile lines; in GL_SELECT mode they carry the names 1 and 2.
    void drawLineProfile(unsigned int nRenderMode);
    /// The profile line under the mouse: 1 horizontal, 2 vertical, 0 none.
    int doSelection(QMouseEvent* pEvent);

    /// Text at the window position of (x, y) under the current matrices (z and the last argument
    /// are ignored); the recorded viewport and projection are restored afterwards.
    void renderText(double x, double y, double z, const QString& text, const QFont& font, int nListBase);

    /// The palette of kind \a nKind (measured, simulated, error); null for another kind.
    CILPalette* kindPalette(int nKind);
    /// The value matrix of kind \a nKind; null for another kind.
    const VTNT::Matrix<float>* kindValues(int nKind) const;

public slots:
    /// Logarithmic colour scale on the measured and simulated palettes (not on the error one).
    void onLogScale(bool on);

signals:
    /// Emitted twice after a profile line moved: with true (horizontal), then with false.
    void updateProfileData(bool bHorizontal);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void initializeGL() override;
    void resizeGL(int nWidth, int nHeight) override;
    void paintGL() override;

public:
    /// One cell of the current layout: its origin and the kind and map drawn in it.
    struct SCell {
        int x = 0;
        int y = 0;
        int nKind = 0;
        int nMap = 0;
    };
    /// The map cells of the current layout, in paint order (maps, then kinds).
    QList<SCell> cells() const;

    int m_nGLWidth = 0;
    int m_nGLHeight = 0;
    float m_fRotX = 0.f;
    float m_fRotY = 0.f;
    float m_fRotZ = 0.f;
    float m_fTransX = 0.f;
    float m_fTransY = 0.f;
    float m_fTransZ = 0.f;
    float m_fScale = 1.f;
    Coord3d m_oBBoxMin{-2.0, -2.0, -2.0};
    Coord3d m_oBBoxMax{2.0, 2.0, 2.0};
    Coord3d m_oBBoxCenter{0.0, 0.0, 0.0};
    int m_nCellWidth = 0;
    int m_nCellHeight = 0;
    QFont m_oFont;
    std::unique_ptr<QFontMetrics> m_pFontMetrics;
    int m_nFontHeight = 0;
    CILImage m_aPaletteImages[3];
    C3DMesh m_oMesh;
    VTNT::Matrix<float> m_aValues[3];
    int m_nMaps = 0;
    int m_nKinds = 0;
    int m_nFirstMap = 0;
    int m_nLastMap = 0;
    bool m_bCompare = false;
    bool m_bSideBySide = true;
    bool m_bReady = false;
    QStringList m_lstKindNames;
    QStringList m_lstMapNames;
    bool m_bLineProfileOn = false;
    int m_nLineWidth = 1;
    float m_fHorzLinePos = 0.5f;
    float m_fVertLinePos = 0.5f;
    double m_adPickModelview[16] = {};
    double m_adPickProjection[16] = {};
    int m_anPickViewport[4] = {};
    int m_nSelectedLine = 0;
    EDISPLAYUNIT m_eDisplayUnit = HXS_UNIT_RADIANCE;
    int m_anPickedCell[2] = {};
    QList<float> m_lstCrossHairX;
    QList<float> m_lstCrossHairY;

private:
    /// Picks at \a pEvent over every cell; on a hit, remembers the cell and unprojects the point.
    int pickCells(QMouseEvent* pEvent, double& dWorldX, double& dWorldY);
    /// Unprojects the mouse point with the pick matrices.
    void unprojectPick(QMouseEvent* pEvent, double& dWorldX, double& dWorldY);
    /// Moves both lines to cross at (x, y) when inside the box; false outside.
    bool moveLinesTo(double dWorldX, double dWorldY);
    /// Both lines to the mouse point inside the box (then the profiles are asked for again),
    /// otherwise the arrow cursor.
    void followMouse(double dWorldX, double dWorldY);
};
