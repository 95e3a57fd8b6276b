#pragma once
/// \brief The unmixing console's view of the unmixed component pictures.
///
/// A multi-image view with the labels shown and its own colour bar switched off (the console adds
/// one colour bar and two text tags of its own: the colour scale first, the units second). It
/// draws the unit text below the colour bar itself (`renderImageUnits`, the title and, for
/// radiance and radiant efficiency, the unit lines) and reports a double click with the number of
/// the picture under the pointer (`imageDoubleClickedSignal`), once at a time.
///
/// Like the sequence window's thumbnail view, it gives its colour bar's band the width the texts
/// drawn in it need (the unit text and the colour-scale box are wider than the base view's 120
/// pixels in radiant efficiency), and after every layout it tells its owner, which places the bar
/// and the tags in the band the layout gave (`layoutComputed`).

#include "hxcore/views/HXSMultiImageView.h"

#include <QMutex>
#include <QStringList>
#include <QVector>

class CHXSDistributionView : public CHXSMultiImageView
{
    Q_OBJECT
public:
    explicit CHXSDistributionView(QWidget* pParent = nullptr, const char* pszName = nullptr);
    ~CHXSDistributionView() override;

    void updateImageUnits(tag_edisplayunit eUnit) override;
    void renderImageUnits() override;
    /// The texts `renderImageUnits` draws for \a eUnit (NTF forms with \a bNTF), in drawing order.
    static QStringList unitTexts(int eUnit, bool bNTF);
    /// Where `renderImageUnits` puts the baseline of each of those texts, in drawing order: lines
    /// of the view's font below the lower edge of the unit tag.
    static QVector<double> unitTextBaselines(int eUnit, bool bNTF);
    /// The pixels the unit text takes below the top of the unit tag, down to its lowest glyph (the
    /// tag's own height included); 0 without a unit tag.
    int unitTextHeight() const;

    void onLayoutChange() override;

    tag_edisplayunit m_eDisplayUnit = HXS_UNIT_COUNTS;
    bool m_bNTF = false;

signals:
    void imageDoubleClickedSignal(int nImgIndex);
    /// The view laid its pictures and its colour bar's band out anew (a resize, a new picture,
    /// the colour bar switched on or off): what is placed in the band is placed again.
    void layoutComputed();

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void resizeGL(int w, int h) override;

private:
    /// The width in pixels the colour bar's band needs for what is drawn in it, at least the base
    /// view's 120.
    int colourBarBandWidth() const;

    QMutex m_mutex;
};
