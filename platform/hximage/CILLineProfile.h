#pragma once
/// \brief A line profile: where to measure (row, column or free line, band width) and the values.
///
/// CILImage::lineProfile fills the values. A row profile holds one value per column, a column
/// profile one per row; a free line one per pixel of the digital (Bresenham) line from (x1, y1) to
/// (x2, y2), end points rounded to whole pixels. With a band width w > 1 each value is the mean of
/// the w pixels across the line that lie inside the image. Copies keep the related-data pointer.

#include "hximage/CIL1DData.h"

#include <QPointF>

class HXIMAGE_EXPORT CILLineProfile : public CIL1DData
{
public:
    /// Line types as the library sees them: 1 a row, 2 a column, anything else a free line.
    enum LineType { FreeLine = 0, RowLine = 1, ColumnLine = 2 };

    CILLineProfile();
    CILLineProfile(const CILLineProfile&);
    CILLineProfile& operator=(const CILLineProfile&);
    ~CILLineProfile() override;

    /// Band width in pixels across the line (values below 1 become 1).
    void setLineWidth(int width);
    int lineWidth() const { return m_width; }

    /// A row (type 1) or column (type 2) profile at index \a number.
    void setLineNumber(int number, int type);
    int lineNumber() const { return m_number; }
    int lineType() const { return m_type; }

    /// A free line between two image points (x column, y row); sets the line type to 0.
    void setLinePoints(float x1, float y1, float x2, float y2);
    void setLinePoints(const QPointF& a, const QPointF& b);
    float x1() const { return m_x1; }
    float y1() const { return m_y1; }
    float x2() const { return m_x2; }
    float y2() const { return m_y2; }

private:
    int m_width = 1;
    int m_number = 0;
    int m_type = RowLine;
    float m_x1 = 0.f, m_y1 = 0.f, m_x2 = 0.f, m_y2 = 0.f;
};
