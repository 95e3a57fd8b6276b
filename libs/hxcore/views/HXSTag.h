#pragma once
/// \brief A tag pinned on the image of a view: a box with label lines and a leader line to its anchor.
///
/// A plain record owned by the view's tag list. The anchor is the image point the tag refers to
/// (zoom projection of the view); the box positions are in the view's fixed projection, so the box
/// stays where it was put on the screen while the anchor follows zoom and pan. A comment of the
/// dataset view is a tag with the modify flag set whose pixel text holds the comment.

#include "hxcore_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QString>

class HXCORE_EXPORT CHXSTag {
public:
    CHXSTag() = default;
    virtual ~CHXSTag();

    /// Initial position, current position and anchor all become \a p.
    void setCoordinates(tag_hxspt p);
    /// Initial and current position become \a p; the anchor stays.
    void setInitialPositionForTag(tag_hxspt p);
    tag_hxspt getCoordinates() const { return m_current; }
    tag_hxspt getInitialCoordinates() const { return m_initial; }
    tag_hxspt getStartPt() const { return m_anchor; }
    /// Current position = initial position + offset (while the box is dragged).
    void calculateValues(tag_hxspt offset);
    /// Commits a drag: initial position = current position.
    void updateValues();
    /// Scales the x of all three points by \a rx and the y by \a ry (the view was laid out anew).
    void updateCoordinates(float rx, float ry);

    void setName(int nName) { m_nName = nName; }
    int getName() const { return m_nName; }
    void setXLabel(QString str) { m_strXLabel = str; }
    QString getXLabel() const { return m_strXLabel; }
    void setYLabel(QString str) { m_strYLabel = str; }
    QString getYLabel() const { return m_strYLabel; }
    void setPixel(QString str) { m_strPixel = str; }
    QString getPixel() const { return m_strPixel; }
    void setModifyFlag(bool bModify) { m_bModify = bModify; }
    bool getModifyFlag() const { return m_bModify; }
    void setHeight(int nHeight) { m_nHeight = nHeight; }
    int getHeight() const { return m_nHeight; }
    void setWidth(int nWidth) { m_nWidth = nWidth; }
    int getWidth() const { return m_nWidth; }

private:
    tag_hxspt m_initial;
    tag_hxspt m_current;
    tag_hxspt m_anchor;
    QString m_strXLabel;
    QString m_strYLabel;
    QString m_strPixel;
    int m_nName = 0;
    bool m_bModify = false;
    int m_nHeight = 43;
    int m_nWidth = 46;
};
