#pragma once
/// \brief The OpenGL image view of the structured-light wizard (`CSLImageView`): one image
/// fitted into the widget and, with cropping on, a crop rectangle with eight drag handles and
/// named constraint points that a mirrored rectangle must enclose.
///
/// Frames: widget pixels (origin top left), display pixels (the drawn image, origin lower left,
/// y up; the rectangle and handles live here), normalised (display pixels divided by the drawn
/// size; the rectangle is handed in and out so) and image pixels (constraints). With the image
/// flipped (the default) normalised y values cross between the view and its callers as 1 - y.

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxtoolkit/utility/Coord2d.h"

#include <QMap>
#include <QOpenGLWidget>
#include <QString>

class CILImage;

/// The handle under the mouse: 0 none, 1 to 4 the corners (x1, y1), (x2, y1), (x2, y2), (x1, y2),
/// 5 to 8 the midpoints of the edges y1, x2, y2 and x1.
enum tag_ecrop_handle { HANDLE_NONE = 0, HANDLE_1, HANDLE_2, HANDLE_3, HANDLE_4, HANDLE_5, HANDLE_6, HANDLE_7, HANDLE_8 };

class CSLImageView : public QOpenGLWidget {
    Q_OBJECT

public:
    explicit CSLImageView(QWidget* pParent = nullptr, const char* pszName = nullptr);
    ~CSLImageView() override;

    void setImage(CILImage* pImage);
    CILImage* image() const { return m_pImage; }
    void setCropEnable(tag_hxscord& oRect, bool bEnable, bool bEditable);
    void setCropMirror(bool bHorizontal, bool bVertical);
    void setImageFlipped(bool bFlipped);
    bool addConstraint(const QString& strName, const Coord2d& oPoint);
    tag_hxscord normaliseCropRect(tag_hxscord oRect) const;
    tag_hxscord UnNormaliseCropRect(tag_hxscord oRect) const;
    void refresh() { update(); }
    virtual void renderText(double x, double y, double z, const QString& strText, const QFont& oFont, int nListBase);

    /// Lays the image out in a widget of the given size (what resizeGL does).
    void layoutFor(int nWidth, int nHeight);

    tag_hxscord m_cropNormalised{0, 0, 0, 0};
    bool m_bImageFlipped = true;

    float displayWidth() const { return m_fDisplayWidth; }
    float displayHeight() const { return m_fDisplayHeight; }
    float originX() const { return m_fImageOriginX; }
    float originY() const { return m_fImageOriginY; }
    const float* cropPixels() const { return m_cropPixels; }
    bool hasCrop() const { return m_bCropValid; }
    /// Moves the given handle to (x, y) display pixels with the mirror and constraint rules.
    void updateHandle(tag_ecrop_handle eHandle, int x, int y);

signals:
    void cropChanged(bool crop);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    void initRects();
    void drawCropRect(unsigned int nMode);
    void drawCropPoints(unsigned int nMode);
    void drawConstraints(unsigned int nMode);
    tag_ecrop_handle doSelection(QMouseEvent* pEvent);
    void mapToDisplay(QMouseEvent* pEvent, double& dX, double& dY);
    void constraintInDisplay(const Coord2d& oPoint, int& nX, int& nY) const;
    void cursorFor(tag_ecrop_handle eHandle);

    CILImage* m_pImage = nullptr;
    int m_nWidgetWidth = 0, m_nWidgetHeight = 0;
    bool m_bCropEnable = false;
    bool m_bCropEditable = true;
    bool m_bMirrorX = false, m_bMirrorY = false;
    bool m_bCropValid = false;
    bool m_bRubberBand = false;
    tag_ecrop_handle m_eHandle = HANDLE_NONE;
    float m_fDisplayWidth = 0.0f, m_fDisplayHeight = 0.0f;
    float m_fImageOriginX = 0.0f, m_fImageOriginY = 0.0f;
    float m_cropPixels[4] = {0, 0, 0, 0};
    float m_imageRect[4] = {0, 0, 0, 0};
    float m_fMargin = 5.0f;
    QMap<QString, Coord2d> m_mapConstraints;
};
