#pragma once
/// \brief The multi-volume slice view (`CHXMultiVolumeSliceView`): planar slices, or slabs,
/// through the volume node "GLVolume" of a window's scene graph, either as a grid of labelled
/// thumbnails (one per slice position) or as one large slice at a position set from outside.
///
/// The Volume Slice Viewer window puts it into a scroll area and zooms by its minimum height; the
/// palette embeds one in single-image mode as its slice preview. The slice window follows the
/// node's box along the chosen axis, trimmed by the 3D scene's cropping box. The scene-graph
/// manager is not owned; the 3D scene is guarded. Thumbnail records are owned. GUI thread only;
/// the GL context shares the program's group, so the node's textures and programs serve it.

#include "hxcore/scene3d/3DMath.h"

#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QOpenGLWidget>
#include <QPointer>

class C3DSGManager;
class C3DScene;
class CGLVolume;
class GLUquadric;

/// One thumbnail: its label, slice position and slab thickness, orthographic window (left,
/// right, bottom, top in volume units) and viewport (x, y, width, height from the bottom left).
struct tagSlicerThumbnailImage {
    QString strLabel;
    int nTextColor = 0;
    double dLocation = 0.0;
    double dThickness = 0.0;
    float fOrtho[4] = {0, 0, 0, 0};
    float fViewport[4] = {0, 0, 0, 0};
};

namespace sliceviewlayout {

/// Columns and rows for \a nCount thumbnails of \a nImageWidth × \a nImageHeight in a view of
/// \a nViewWidth × \a nViewHeight: the grid whose shape comes nearest the view's. 0 columns for
/// no thumbnails.
void rowsAndColumns(int nCount, int nImageWidth, int nImageHeight, int nViewWidth, int nViewHeight, int& nRows,
                    int& nColumns);

/// Viewports of the thumbnails of a \a nRows × \a nColumns grid in a view of \a nViewWidth ×
/// \a nViewHeight for slices of aspect \a fAspect (width over height), row by row from the top.
QList<QRectF> gridViewports(int nCount, int nRows, int nColumns, int nViewWidth, int nViewHeight, float fAspect);

/// The single image's viewport: the slice as large as fits, centred.
QRectF singleViewport(int nViewWidth, int nViewHeight, float fAspect);

} // namespace sliceviewlayout

class CHXMultiVolumeSliceView : public QOpenGLWidget {
    Q_OBJECT

public:
    CHXMultiVolumeSliceView(QWidget* pParent, C3DSGManager* pManager, const char* pszName, QOpenGLWidget* p3DScene,
                            Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CHXMultiVolumeSliceView() override;

    /// Slice geometry for axis 1 (x), 2 (y) or 4 (z): the slice window, plane and view transform.
    /// Nothing changes without a volume node.
    void setAxis(axis eAxis);
    axis getAxis() const { return m_eAxis; }
    /// Thumbnails at min, min + spacing, … up to max.
    void reloadThumbnails(float fMin, float fMax, double dSpacing);
    /// One thumbnail at \a fPosition, which single-image mode draws.
    void addThumbnailForSingleImageMode(float fPosition);
    void removeAllImages();
    void updateGridLayout();
    /// The view as drawn now (the whole frame buffer).
    void getImage(QImage& oImage);
    int getImageCount() const { return m_lstThumbnails.size(); }
    tagSlicerThumbnailImage* getThumbnailImage(int nIndex);
    tagSlicerThumbnailImage* addThumbnailImage();
    void setImageLabel(int nIndex, QString strLabel);
    void setImageTextColor(int nIndex, int nColor);
    void swapThumbnails(int nFrom, int nTo);
    GLUquadric* getQuadricObject() { return m_pQuadric; }
    void createGlOrtho(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar);
    void createGlViewport(int x, int y, int nWidth, int nHeight);
    void setUpView(int nIndex);
    void generateViewPorts();
    void paintBackground();

    const double* sliceWindow() const { return m_dSliceWindow; }
    const double* slicePlane() const { return m_dSlicePlane; }
    int thumbnailRows() const { return m_nThumbnailRows; }
    int thumbnailColumns() const { return m_nThumbnailCols; }
    const float* singleViewport() const { return m_fSingleViewport; }
    bool isHovered() const { return m_bHovered; }
    double hoverLocation() const { return m_dHoverLocation; }

    // Set by the slice viewer window and the palette.
    bool m_bSingleImageMode = false;
    float m_fSingleSliceLocation = 0.0f;
    bool m_bThickSlice = false;
    bool m_bMIP = false;
    bool m_bGradientLighting = false;
    bool m_bShowSliceLocation = false;
    bool m_bSelected = false;
    double m_dSelectedLocation = 0.0;

signals:
    void signalDoubleMouseButtonClicked();

public slots:
    virtual void onLayoutChange();
    void onSliderMove(int nValue);
    void onSignalUpdatePreference();
    void onClickZoomIn();
    void onClickZoomOut();
    void onClickZoomReset();
    void onUpdateZoomLevel();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void initializeGL() override;
    void resizeGL(int nWidth, int nHeight) override;
    void paintGL() override;

private:
    CGLVolume* volumeNode() const;
    void calculateImageWidthAndHeight();
    void calculateRowsAndCols();
    float sliceAspect() const;
    /// Draws one slice (or slab) at \a dPosition with the thumbnail's thickness.
    void drawSlice(double dPosition, double dThickness);
    void drawLabel(QPainter& oPainter, const tagSlicerThumbnailImage& oImage, double dPosition);
    void renderText(QPainter& oPainter, double x, double y, const QString& strText);
    /// The thumbnail under the window point, or −1.
    int hitTest(const QPoint& oPos) const;
    float& zoomHeight() { return m_bSingleImageMode ? m_fSingleZoomHeight : m_fGridZoomHeight; }
    void gridPaintGL(QPainter& oPainter);
    void singleSlicePaintGL(QPainter& oPainter);

    QList<tagSlicerThumbnailImage*> m_lstThumbnails;
    C3DSGManager* m_pSGManager = nullptr;
    QPointer<C3DScene> m_p3DScene;
    int m_nViewWidth = 300;
    int m_nViewHeight = 300;
    int m_nThumbnailRows = 1;
    int m_nThumbnailCols = 1;
    int m_nImageWidth = 1;
    int m_nImageHeight = 1;
    axis m_eAxis = axis(0);
    double m_dSliceWindow[4] = {0, 0, 0, 0};
    Coord3d m_oBBoxMin;
    Coord3d m_oBBoxMax;
    double m_dSlicePlane[4] = {0, 0, 0, 0};
    float m_fRotation[3] = {0, 0, 0};
    float m_fTranslation[3] = {0, 0, 0};
    float m_fScale = 1.0f;
    float m_fSingleZoomHeight = -1.0f;
    float m_fGridZoomHeight = -1.0f;
    bool m_bHovered = false;
    double m_dHoverLocation = 0.0;
    float m_fSingleViewport[4] = {0, 0, 0, 0};
    int m_nSliderValue = 0;
    QFont m_oFont;
    QFontMetrics m_oFontMetrics;
    GLUquadric* m_pQuadric = nullptr;
};
