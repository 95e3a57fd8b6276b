#pragma once
/// \brief A block of text lines drawn over a thumbnail view: the colour-scale text beside a colour
/// bar, the units text and captions of the thumbnail views' owners.
///
/// The owner creates the tag, appends it to the view's text-tag list and deletes it; the view only
/// keeps the pointer. A tag measures itself in window pixels and is placed in the view's object
/// coordinates (y growing downwards). Every drawing follows the current 2D text preferences.

#include "hxcore_export.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QStringList>

class CHXSMultiImageView;

class HXCORE_EXPORT CHXSTextTag {
public:
    CHXSTextTag();
    CHXSTextTag(double x, double y, QStringList lstLines, QFont font);
    virtual ~CHXSTextTag();

    /// Width = widest line + 2 margins, height = 2 margins + lines x font height (pixels); returns
    /// the height.
    int calculateSize();
    /// Point size = the preferred 2D text size + 1, then calculateSize.
    void updateFontByPreference();
    void showBorder(bool bShow) { m_bBorder = bShow; }
    bool hasBorder() const { return m_bBorder; }
    /// Draws the lines (and the frame) into the view's current GL state.
    void drawGL(CHXSMultiImageView* pView);
    void setFont(const QFont& font);

    double m_dX = 0.0;
    double m_dY = 0.0;
    QStringList m_lstLines;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nAlignment = 2; ///< 1 right, 2 centred, other values left
    int m_nMargin = 5;
    bool m_bVisible = true;

private:
    QFont m_oFont;
    QFontMetrics m_oMetrics;
    bool m_bBorder = true;
    QColor m_oColor1 = QColor(255, 255, 255);
    QColor m_oColor2 = QColor(0, 0, 0);
};
