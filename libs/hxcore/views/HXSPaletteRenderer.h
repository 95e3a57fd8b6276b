#pragma once
/// \brief Draws the colour bar of an image's palette into an OpenGL view.
///
/// The colour strip (drawn by the palette), its outline, tick marks and value labels on a linear
/// or logarithmic scale. The renderer keeps the ticks and labels it worked out and rebuilds them
/// only when the palette, its range, the image, the place, the flag or the preferred text size
/// changed, so a repaint with nothing changed does no arithmetic. Each single-image view owns one;
/// the thumbnail view keeps one too. GUI thread only, inside the view's paint.

#include "hxcore_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QVector>

class CHXSSimpleImageView;
class CILImage;
class CILPalette;
class QOpenGLWidget;

/// A label of the colour bar: text, position in the bar's projection, which font.
typedef struct _tagRenderTextData15 {
    QString strText;
    int x = 0;
    int y = 0;
    bool bSmallFont = false;
} RenderTextData15;

/// A label of the second kind (main font only); nothing in the program adds such labels.
typedef struct _tagRenderTextData60 {
    QString strText;
    int x = 0;
    int y = 0;
} RenderTextData60;

class HXCORE_EXPORT CHXSPaletteRenderer {
public:
    explicit CHXSPaletteRenderer(CHXSSimpleImageView* pView);
    virtual ~CHXSPaletteRenderer();

    CHXSPaletteRenderer(const CHXSPaletteRenderer&) = delete;
    CHXSPaletteRenderer& operator=(const CHXSPaletteRenderer&) = delete;

    /// Rebuilds the lists of ticks and labels when anything changed since the last call; 0.
    int prepareForRendering(CILImage* pImage, CILPalette* pPalette, float x, float y, float w, float h,
                            bool bOneDecimal);
    /// Prepares and draws the bar into \a pWidget's current GL state; 16 for a null widget or
    /// palette, else 0.
    int renderPaletteContent(QOpenGLWidget* pWidget, CILImage* pImage, CILPalette* pPalette, float x, float y,
                             float w, float h, bool bOneDecimal);
    /// Draws one label through the widget's text renderer, chosen by its object name
    /// ("CHXSSimpleImageView" or "CHXSMultiImageView"); other widgets draw nothing.
    void renderText2(QOpenGLWidget* pWidget, double x, double y, double z, const QString& strText,
                     const QFont& font, int nListBase);

    int addItem(const RenderTextData15& item);
    int addItem(const RenderTextData60& item);
    int addItem(const tag_hxscord& line);

    const QVector<RenderTextData15>& textItems() const { return m_lstText15; }
    const QVector<RenderTextData60>& textItems60() const { return m_lstText60; }
    const QVector<tag_hxscord>& lineItems() const { return m_lstLines; }
    /// How many times the lists were rebuilt (a repaint with nothing changed keeps it).
    int buildCount() const { return m_nBuildCount; }

private:
    void buildLogarithmic(double dMin, double dMax, float x, float y, float w, float h);
    void buildLinear(double dMin, double dMax, float x, float y, float w, float h, bool bOneDecimal);

    CHXSSimpleImageView* m_pView = nullptr;
    CILImage* m_pImage = nullptr;
    CILPalette* m_pPalette = nullptr;
    double m_dMin = 0.0;
    double m_dMax = 0.0;
    float m_fX = 0.0f, m_fY = 0.0f, m_fW = 0.0f, m_fH = 0.0f;
    bool m_bOneDecimal = false;
    int m_nLogScale = 0;
    QFont m_oMainFont;
    QFont m_oSmallFont;
    QFontMetrics m_oMainMetrics;
    QVector<RenderTextData15> m_lstText15;
    QVector<RenderTextData60> m_lstText60;
    QVector<tag_hxscord> m_lstLines;
    int m_nBuildCount = 0;
};
