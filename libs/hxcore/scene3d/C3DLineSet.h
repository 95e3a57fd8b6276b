#pragma once
/// \brief The outline that a plane cuts from a mesh (`C3DLineSet`): polylines of 3D points.
///
/// The mesh's plane sections fill it (they come with the 3D scene model); the slice exports of
/// the data windows read it with getPlotData. GUI thread only.

#include "hxcore_export.h"
#include "hxcore/scene3d/3DMath.h"

#include <QList>
#include <QVector>

class HXCORE_EXPORT C3DLineSet {
public:
    C3DLineSet();
    virtual ~C3DLineSet();

    /// Appends one polyline.
    void addPolyline(const QVector<Coord3d>& vecPoints);
    void clear() { m_lstPolylines.clear(); }
    int polylineCount() const { return m_lstPolylines.count(); }

    /// Allocates (malloc) and fills the x, y and z coordinates of all points, polyline after
    /// polyline, into each of \a ppX, \a ppY and \a ppZ that is not null, and the point count of
    /// each polyline into \a ppCounts when not null; \a nPoints receives the number of points. The
    /// fourth array is never filled. The caller frees the arrays with free().
    void getPlotData(double** ppX, double** ppY, double** ppZ, double** ppUnused, unsigned long& nPoints,
                     unsigned long** ppCounts) const;

private:
    QList<QVector<Coord3d>> m_lstPolylines;
};
