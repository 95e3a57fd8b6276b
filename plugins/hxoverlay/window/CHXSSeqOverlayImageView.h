#pragma once
/// \brief The OpenGL view of the overlay window: one finished composite drawn as a square, one
/// colour bar per overlaid image in columns to its right with a units caption under each column,
/// and each image's label written upwards beside its bar.
///
/// The window composes the picture and hands the view the composite (not owned) and copies of
/// the overlaid images' palettes with one label each ("NoLabel" draws none). Fixed-function GL;
/// text through a QPainter on the same widget, which puts the recorded GL state back. GUI thread.

#include "hxcore/views/HXSSimpleImageView.h"
#include "hximage/CILPalette.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

class CHXSPaletteRenderer;

class CHXSSeqOverlayImageView : public CHXSSimpleImageView {
    Q_OBJECT

public:
    /// \a pszName is not used; \a nColorBarAreaWidth is the width of one column of colour bars.
    CHXSSeqOverlayImageView(QWidget* pParent, const char* pszName, int nColorBarAreaWidth);
    ~CHXSSeqOverlayImageView() override;

    using CHXSSimpleImageView::getImage;
    void setImage(CILImage* pImage) override;
    CILImage* getImage() override;
    void renderText(double x, double y, double z, const QString& str, const QFont& font = QFont(),
                    int listBase = 2000) override;
    void paintBackground() override;
    /// Draws the background, the composite and the colour bars with their captions.
    virtual void renderImageWithPalette();

    void addPalette(const CILPalette& oPalette, const QString& strName);
    void clearPalettes();
    const QList<CILPalette>& palettes() const { return m_lstPalettes; }
    const QList<QString>& names() const { return m_lstNames; }
    /// The label anchors of the last paint, one per drawn bar.
    const QList<QPoint>& labelAnchors() const { return m_lstAnchors; }
    void setColorBarsPerColumn(int nCount);
    int colorBarsPerColumn() const { return m_nBarsPerColumn; }
    void setColorBarUnits(const QString& strUnits) { m_strUnits = strUnits; }
    QString colorBarUnits() const { return m_strUnits; }
    void setTransIlluminationFlag(bool bOn) { m_bTransIllumination = bOn; }
    bool transIlluminationFlag() const { return m_bTransIllumination; }
    /// The caption lines under a column for the units \a strUnits, top line first.
    static QStringList unitCaption(const QString& strUnits, bool bTransIllumination);
    /// What the view shows, at its size in pixels.
    QImage getFrameBuffer();

protected:
    void initializeGL() override;
    void resizeGL(int nWidth, int nHeight) override;
    void paintGL() override;

private:
    CILImage* m_pOverlay = nullptr;
    CHXSPaletteRenderer* m_pPaletteRenderer = nullptr;
    QList<CILPalette> m_lstPalettes;
    QList<QString> m_lstNames;
    QList<QPoint> m_lstAnchors;
    int m_nColorBarAreaWidth = 100;
    int m_nBarsPerColumn = 1;
    QString m_strUnits;
    int m_nViewWidth = 0;
    int m_nViewHeight = 0;
    bool m_bTransIllumination = false;
};
