#pragma once
/// \brief The transfer function of a loaded volume: control points over the editor area (x the
/// voxel value, y the transparency, from the top; the palette's editor is that size), one colour
/// and one lock set per point, and a plain 256-entry RGBA table of them interpolated linearly (the
/// node itself draws the editor's premultiplied table).

#include <QPolygonF>
#include <QRgb>
#include <QString>
#include <QVector>

#include <array>

namespace volumetf {

/// The editor area the points are measured in, in pixels.
constexpr int kEditorWidth = 276;
constexpr int kEditorHeight = 185;

/// Lock flags of a control point.
enum LockType { LockToLeft = 0x01, LockToRight = 0x02, LockToTop = 0x04, LockToBottom = 0x08 };

struct TransferPoints {
    QPolygonF points;     ///< strictly increasing x, in editor pixels
    QVector<QRgb> colors; ///< one per point
    QVector<int> locks;   ///< one per point
    bool operator==(const TransferPoints& o) const
    {
        return points == o.points && colors == o.colors && locks == o.locks;
    }
};

/// 256 RGBA entries: grey level i, alpha i × opacity / 100 (opacity in percent, 1..100), colours
/// premultiplied by nothing.
std::array<unsigned char, 1024> greyRamp(int nOpacityPercent);

/// The grey ramp as two points: black and fully transparent at the left edge, white at the given
/// opacity at the right edge, locked to their edges.
TransferPoints rampPoints(int nOpacityPercent);

/// The table of \a tf over an editor of \a nWidth × \a nHeight: colours interpolated linearly
/// between neighbouring points, alpha 255 × (1 − y / height); left of the first point and right of
/// the last the end point holds. An empty set gives a transparent table.
std::array<unsigned char, 1024> colorTable(const TransferPoints& tf, int nWidth = kEditorWidth,
                                           int nHeight = kEditorHeight);

/// The slice colour-table index stored by a program of version \a strVersionInfo ("name build
/// number ..."; the third word is the number): files written below 4.2 numbered the tables 11..17
/// and 18 where they are now 1..7 and 11.
int sliceColorTableForVersion(int nIndex, const QString& strVersionInfo);

} // namespace volumetf
