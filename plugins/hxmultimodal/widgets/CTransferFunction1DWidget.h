#pragma once
/// \brief The one-dimensional transfer-function editor of a volume and the colour bar under it.
///
/// `CTransferFunction1DWidget` shows the volume's histogram as a red area and edits an opacity
/// curve over it through `HoverPoints` (x the intensity, y the opacity, top opaque). Points,
/// their colours and a global opacity give a horizontal gradient; its shade image is sampled into
/// the 256-entry premultiplied RGBA table the volume node renders with. `colorsChanged` ends
/// each edit. `CColorTableWidget` shows the shade over a checkerboard.

#include "widgets/HoverPoints.h"

#include <QImage>
#include <QLinearGradient>
#include <QPair>
#include <QVector>
#include <QWidget>

class CColorTableWidget;

class CTransferFunction1DWidget : public QWidget {
    Q_OBJECT

public:
    enum ShadeType { RedShade = 0, GreenShade = 1, BlueShade = 2, ARGBShade = 3, ColorOpacityShade = 4 };

    CTransferFunction1DWidget(ShadeType eType, QWidget* pParent);

    QSize sizeHint() const override { return QSize(150, 100); }
    HoverPoints* hoverPoints() const { return m_pHoverPoints; }
    void setEnableEditing(bool bEnable) { m_pHoverPoints->setEnabled(bEnable); }
    /// Control points and colours from stops (position 0..1, colour with alpha), the ends held on
    /// the left and right edges.
    void setGradientStops(const QVector<QPair<double, QColor>>& stops);
    /// A new table of 256 × 4 bytes (red, green, blue premultiplied by alpha, then alpha) that the
    /// caller frees with delete[]; null when it cannot be allocated.
    unsigned char* getRGBAColorTable();
    void setHistogram(const unsigned long* pValues, int nCount);
    void setHistogram(const double* pValues, int nCount);
    void setHistogram(const QVector<QPointF>& points) { m_oHistogram = points; }
    QVector<QPointF> getHistogram() const { return m_oHistogram; }
    /// Global opacity 0..255; other values are ignored.
    void setAlpha(float fAlpha);
    float getAlpha() const { return m_fAlpha; }
    int getWidth() const { return std::max(minimumWidth(), width()); }
    int getHeight() const { return std::max(minimumHeight(), height()); }
    void setColorTableWidget(CColorTableWidget* pWidget) { m_pColorTableWidget = pWidget; }
    void setTickRange(float fMin, float fMax)
    {
        m_fTickMin = fMin;
        m_fTickMax = fMax;
    }
    void setShowTickMarks(bool bShow) { m_bShowTickMarks = bShow; }
    double yAxisMax() const { return m_dYAxisMax; }
    /// The shade's pixel under the point curve at column \a x; 0 off the curve.
    QRgb colorAt(int x);
    const QImage& shade() const { return m_oShade; }
    void generateShade();
    void updateGradientStops(const QVector<QPair<double, QColor>>& stops);
    void drawTickMarks(QPainter* pPainter);

signals:
    void colorsChanged();

public slots:
    void pointsUpdated();
    void onYAxisMaxValueChanged(double dValue);

protected:
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent*) override {} // the right button belongs to the points

private:
    ShadeType m_eShadeType;
    QImage m_oShade;
    HoverPoints* m_pHoverPoints = nullptr;
    QLinearGradient m_oGradient;
    QVector<QPointF> m_oHistogram;
    float m_fTickMin = 0.0f;
    float m_fTickMax = 0.0f;
    bool m_bShowTickMarks = false;
    double m_dYAxisMax = 1.0;
    float m_fAlpha = 255.0f;
    bool m_bResized = false;
    CColorTableWidget* m_pColorTableWidget = nullptr;
};

class CColorTableWidget : public QWidget {
    Q_OBJECT

public:
    explicit CColorTableWidget(QWidget* pParent);
    QSize sizeHint() const override { return QSize(150, 20); }
    void setImage(const QImage* pImage) { m_pImage = pImage; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    const QImage* m_pImage = nullptr;
};

/// The ticks of a horizontal axis over [\a a, \a b] as the editor draws them: major tick count,
/// minor step, first major value (never the range start itself), major step and the first tick's
/// fraction of the range. False for an empty range.
struct STickLayout {
    int nTicks = 0;
    double dMinorStep = 0, dFirst = 0, dStep = 0, dFraction = 0;
};
bool tickLayout(double a, double b, int nWished, STickLayout& layout);
