/*
 * Holds layer curves as 2-D polylines and moves them to and from text files. A Curve caches its
 * length, and addPoint and setPoint drop that cache, so change points through them once a length
 * has been read. AllTheCurves owns one list of curves per layer, and resizing it replaces the
 * whole array. Both importers size the container from the file and then give each layer one curve,
 * while the export writes one file per layer.
 */
#include "stitching/Curves.h"

#include "stitching/TriangleMesh.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <locale>

double Point2D::distance(const Point2D& other) const
{
    return std::sqrt(distanceMeasure(*this, other));
}

double Point2D::angle(const Point2D& other) const
{
    // Both differences are passed so that atan2 can pick the quadrant: a point straight above the
    // other gives pi/2, one straight to the left gives pi.
    return std::atan2(y - other.y, x - other.x);
}

// Skipping the root keeps the order of distances: offsets 3 and 4 give 25 here and 5 from
// Point2D::distance. Do not add these values up as lengths.
double distanceMeasure(const Point2D& a, const Point2D& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

double distanceMeasure(Point2D& a, Point2D& b)
{
    // The casts select the const overload; without them this function would call itself.
    return distanceMeasure(static_cast<const Point2D&>(a), static_cast<const Point2D&>(b));
}

void Curve::addPoint(double dX, double dY)
{
    pts.emplace_back(dX, dY);
    m_bLengthValid = false;
}

void Curve::addPoint(const Point2D& p)
{
    pts.push_back(p);
    m_bLengthValid = false;
}

void Curve::setPoint(size_t ptnum, const Point2D& p)
{
    Q_ASSERT(ptnum < pts.size());
    pts[ptnum].x = p.x;
    pts[ptnum].y = p.y;
    m_bLengthValid = false;
}

void Curve::setPoint(size_t ptnum, double dX, double dY)
{
    setPoint(ptnum, Point2D(dX, dY));
}

const Point2D& Curve::point(size_t num) const
{
    Q_ASSERT(num < pts.size());
    return pts[num];
}

// Sums the segments between neighbours and leaves out the one from the last point back to the
// first. The four corners of a unit square give 3, not 4; one point or none gives 0.
double Curve::summedLength() const
{
    double dSum = 0.0;
    for (size_t i = 1; i < pts.size(); ++i)
        dSum += pts[i].distance(pts[i - 1]);
    return dSum;
}

double Curve::getCurveLength()
{
    if (m_bLengthValid)
        return m_dLength;
    if (pts.empty())
        return 0.0;
    m_dLength = summedLength();
    m_bLengthValid = true;
    return m_dLength;
}

// Being const, this overload cannot store its result, so it sums the points again on each call
// until the non-const one has filled the cache.
double Curve::getCurveLength() const
{
    return m_bLengthValid ? m_dLength : summedLength();
}

// Index 0 has no preceding point and is not allowed.
double Curve::pointDistanceFromPrecedingPoint(size_t index) const
{
    Q_ASSERT(index > 0 && index < pts.size());
    return pts[index].distance(pts[index - 1]);
}

AllTheCurves::AllTheCurves(double dYStart, double dYStep, size_t n) : yStart(dYStart), yStep(dYStep)
{
    setNumOfSlices(n);
}

// Existing curves are discarded even if n is unchanged, and references obtained from layer()
// become invalid. Zero leaves no array, so layer() must not be called then.
void AllTheCurves::setNumOfSlices(size_t n)
{
    m_layers.reset(n > 0 ? new std::list<Curve>[n] : nullptr);
    numOfSlices = n;
}

void AllTheCurves::setParameters(double dYStart, double dYStep, size_t n)
{
    // Setting new heights this way also empties all layers.
    setNumOfSlices(n);
    yStart = dYStart;
    yStep = dYStep;
}

std::list<Curve>& AllTheCurves::layer(size_t i)
{
    Q_ASSERT(i < numOfSlices);
    return m_layers[static_cast<std::ptrdiff_t>(i)];
}

const std::list<Curve>& AllTheCurves::layer(size_t i) const
{
    Q_ASSERT(i < numOfSlices);
    return m_layers[static_cast<std::ptrdiff_t>(i)];
}

bool AllTheCurves::operator+=(const AllTheCurves& rhs)
{
    Q_ASSERT(numOfSlices == rhs.numOfSlices);
    // Checking both counts keeps the loop within the shorter container when the assertion is
    // compiled out.
    for (size_t i = 0; i < numOfSlices && i < rhs.numOfSlices; ++i) {
        const std::list<Curve> copy = rhs.layer(i); // rhs may be this very container
        layer(i).insert(layer(i).end(), copy.begin(), copy.end());
    }
    return true;
}

int csvSeparatorCount(size_t nSourceIndex)
{
    const size_t n = nSourceIndex + 1;
    // One view per spreadsheet column for the first thirty views; every other index (a curve that
    // no view claimed, and the wrap-around of the largest index) lands in column 9.
    if (n == 0 || n >= 31)
        return 9;
    return static_cast<int>(n);
}

bool AllTheCurves::exportCurvesToCSVFiles(const QString& prefix) const
{
    for (size_t i = 0; i < numOfSlices; ++i) {
        QFile file(prefix + QString::number(static_cast<qulonglong>(i)) + QStringLiteral(".csv"));
        // A file that cannot be opened is skipped and the remaining layers are still written.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            continue;
        std::string text;
        for (const Curve& curve : layer(i)) {
            const int k = csvSeparatorCount(curve.sourceIndex());
            for (const Point2D& p : curve.pts) {
                text += stitchtext::general(p.x);
                // The separators shift y to the right: index 2 gives k = 3, so x stays in the
                // first column and y lands in the fourth.
                for (int s = 0; s < k; ++s)
                    text += ", ";
                text += stitchtext::general(p.y) + "\n";
            }
            // The blank line separates curves that share a layer's file.
            text += "\n";
        }
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    return false;
}

namespace {

// Counts read from a file are bounded by what a file of that size can hold (two characters per number).
size_t countLimit(const QString& path)
{
    // Each number needs a digit and a separator, except that the last needs no separator. An
    // 11-byte file holds at most 6 numbers, and 11 / 2 + 1 is 6.
    return static_cast<size_t>(QFileInfo(path).size() / 2 + 1);
}

} // namespace

// Expects the layer count, then for each layer a point count followed by that many x y pairs. If
// the file cannot be opened, the present curves are kept; otherwise they are replaced.
bool AllTheCurves::importSingleCurveEachLayerFromFile(const QString& path)
{
    std::ifstream in(QFile::encodeName(path).constData());
    if (!in.is_open()) {
        std::cerr << "read error: " << QFile::encodeName(path).constData() << "\n";
        return true;
    }
    // Makes the point the decimal separator whatever the global locale is; it must be set before
    // the first number is read.
    in.imbue(std::locale::classic());
    const size_t nLimit = countLimit(path);
    size_t n = 0;
    in >> n;
    if (!in || n > nLimit)
        n = 0;
    setNumOfSlices(n);
    for (size_t i = 0; i < n; ++i) {
        layer(i).emplace_back();
        Curve& curve = layer(i).back();
        size_t m = 0;
        in >> m;
        // A failed stream stays failed, so after one unreadable value the later layers also get a
        // count of zero, each with an empty curve.
        if (!in || m > nLimit)
            m = 0;
        std::cout << "\nslice number " << i << " has " << m << "points";
        for (size_t j = 0; j < m; ++j) {
            double x = 0.0, y = 0.0;
            in >> x >> y;
            if (!in.good())
                std::cout << " problem pt#:" << j << "(" << x << "," << y;
            curve.addPoint(x, y);
        }
    }
    std::cout.flush();
    return false;
}

int AllTheCurves::importSingleCurveEachLayerFromFileUsingC(const QString& path)
{
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "r");
    if (!f) {
        std::cerr << "read error: " << QFile::encodeName(path).constData() << "\n";
        return 1;
    }
    // The C reader does not report malformed text; a count it cannot read, or one beyond what the
    // file can hold, reads as zero so that nothing is allocated from garbage.
    const size_t nLimit = countLimit(path);
    size_t n = 0;
    // fscanf returns the number of values it stored, so anything but 1 means that no count was
    // read.
    if (std::fscanf(f, "%zu", &n) != 1 || n > nLimit)
        n = 0;
    setNumOfSlices(n);
    for (size_t i = 0; i < n; ++i) {
        // Added before the count is read, so a layer without points still holds one curve.
        layer(i).emplace_back();
        Curve& curve = layer(i).back();
        size_t m = 0;
        if (std::fscanf(f, "%zu", &m) != 1 || m > nLimit)
            m = 0;
        for (size_t j = 0; j < m; ++j) {
            double x = 0.0, y = 0.0;
            if (std::fscanf(f, "%lf %lf", &x, &y) != 2)
                break; // a short file ends this layer's curve
            curve.addPoint(x, y);
        }
    }
    std::fclose(f);
    return 0;
}
