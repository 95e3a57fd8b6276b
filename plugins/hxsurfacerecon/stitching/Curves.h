#pragma once

#include <QString>

#include <cstddef>
#include <list>
#include <memory>
#include <vector>

/// \brief A 2-D point of a layer curve: x is the mesh x, y is the mesh z.
class Point2D
{
public:
    Point2D() = default;
    Point2D(double dX, double dY) : x(dX), y(dY) {}
    virtual ~Point2D() = default;
    Point2D(const Point2D&) = default;
    Point2D& operator=(const Point2D&) = default;

    double distance(const Point2D& other) const;
    /// Direction from the other point to this one, in radians from -pi to pi.
    double angle(const Point2D& other) const;

    double x = 0.0;
    double y = 0.0;
};

/// Squared Euclidean distance, where only comparisons matter.
double distanceMeasure(const Point2D& a, const Point2D& b);
double distanceMeasure(Point2D& a, Point2D& b);

/// \brief One polyline of a layer, cut from the mesh of one view.
class Curve
{
public:
    static constexpr size_t kNoSource = 100000;

    Curve() = default;
    virtual ~Curve() = default;
    Curve(const Curve&) = default;
    Curve& operator=(const Curve&) = default;

    void addPoint(double dX, double dY);
    void addPoint(const Point2D& p);
    void setPoint(size_t ptnum, const Point2D& p);
    void setPoint(size_t ptnum, double dX, double dY);
    const Point2D& point(size_t num) const;
    size_t size() const { return pts.size(); }

    /// The polyline's length; cached once computed, until the points change.
    double getCurveLength();
    double getCurveLength() const;
    double pointDistanceFromPrecedingPoint(size_t index) const;

    size_t sourceIndex() const { return m_nSource; }
    void setSourceIndex(size_t n) { m_nSource = n; }

    std::vector<Point2D> pts;

private:
    double summedLength() const;

    double m_dLength = 0.0;
    size_t m_nSource = kNoSource;
    bool m_bLengthValid = false;
};

/// \brief The curves of every horizontal layer of a stitching run.
///
/// Layer i lies at height yStart + i × yStep. The layer array is shared between copies of the
/// container.
class AllTheCurves
{
public:
    AllTheCurves() = default;
    AllTheCurves(double dYStart, double dYStep, size_t n);
    virtual ~AllTheCurves() = default;

    void setNumOfSlices(size_t n);
    void setParameters(double dYStart, double dYStep, size_t n);
    size_t getNumOfSlices() const { return numOfSlices; }

    std::list<Curve>& layer(size_t i);
    const std::list<Curve>& layer(size_t i) const;

    /// Appends copies of rhs's curves of every layer after this container's; same layer count needed.
    bool operator+=(const AllTheCurves& rhs);

    /// Writes one "<prefix><layer>.csv" file per layer; returns false in every case.
    bool exportCurvesToCSVFiles(const QString& prefix) const;
    /// Reads one curve per layer from a text file; true on failure (the file cannot be opened).
    bool importSingleCurveEachLayerFromFile(const QString& path);
    /// The same format read C-style; 1 when the file cannot be opened, else 0.
    int importSingleCurveEachLayerFromFileUsingC(const QString& path);

    double yStart = 0.0;
    double yStep = 0.0;
    size_t numOfSlices = 0;

private:
    std::unique_ptr<std::list<Curve>[]> m_layers;
};

/// Number of ", " separators that put a curve of the given view into spreadsheet column s + 1.
int csvSeparatorCount(size_t nSourceIndex);
