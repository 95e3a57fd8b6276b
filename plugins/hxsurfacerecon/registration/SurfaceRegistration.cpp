/*
 * Finds the rigid move that lays the points of a moving height grid on a reference grid by
 * minimising the root mean square of their z distances. A registration typically picks the points
 * that face the view, places them with a start matrix, installs grid and points in file-level
 * state and lets Powell or Brent minimise a cost function that reads this state. The cost
 * functions receive only the trial parameters, which is why the rest is shared. Registrations hold
 * the recursive mutex from installing to releasePoints, so two threads cannot mix their data.
 */
#include "registration/SurfaceRegistration.h"

#include "hxreconmath/nr/Minimize1D.h"
#include "hxreconmath/nr/Powell.h"

#include <QFile>

#include <cfloat>
#include <cmath>
#include <iostream>
#include <utility>

namespace {

/// One installed reference grid and moving point list with the grid's lattice geometry.
struct SharedSet {
    // Borrowed, not owned. releasePoints leaves it set, so a later getInterpolatedZref still reads
    // the grid installed last, which must then still exist.
    const VdGridData<double>* pRefSurface = nullptr;
    std::vector<Point3D<double>>* pPoints = nullptr;
    int nRow = 0;
    int nCol = 0;
    // Signed y distance between neighbouring rows; colStep is the x distance between columns. Zero
    // in either makes lookups fail.
    double rowStep = 0.0;
    double colStep = 0.0;
    double firstX = 0.0;
    double firstY = 0.0;
};

// Lookups and residuals read g_first only; g_second gets its turn by being swapped into that
// place.
SharedSet g_first;
SharedSet g_second;

std::recursive_mutex& sharedMutex()
{
    // Recursive because a registration holds the mutex while its cost functions, and
    // getInterpolatedZref below them, lock it again on the same thread. A plain mutex would
    // deadlock there.
    static std::recursive_mutex mutex;
    return mutex;
}

void install(SharedSet& set, const VdGridData<double>& grid, std::vector<Point3D<double>>& points)
{
    // Only addresses are kept, so points moved in place after installing are seen by the cost
    // functions, and both objects must outlive the search.
    set.pRefSurface = &grid;
    set.pPoints = &points;
    set.nRow = static_cast<int>(grid.rows());
    set.nCol = static_cast<int>(grid.columns());
    if (set.nRow < 2 || set.nCol < 2) {
        // No cell to interpolate in: every lookup fails.
        set.rowStep = set.colStep = 0.0;
        set.firstX = set.firstY = 0.0;
        return;
    }
    const Point3D<double>& p0 = grid.getData(0, 0);
    // getData takes the column first, then the row. The step is averaged from the two end points,
    // which presumes an even lattice aligned with the axes: 5 rows with y from 0 to 2 give 2 / 4 =
    // 0.5.
    set.rowStep = (grid.getData(0, static_cast<size_t>(set.nRow - 1)).y - p0.y) / (set.nRow - 1);
    set.colStep = (grid.getData(static_cast<size_t>(set.nCol - 1), 0).x - p0.x) / (set.nCol - 1);
    set.firstX = p0.x;
    set.firstY = p0.y;
}

/// The installed point lists are meaningful only during the registration that installed them.
void releasePoints()
{
    g_first.pPoints = nullptr;
    g_second.pPoints = nullptr;
}

/// The rotation by t in the plane of axes i and j (i before j): (cos, sin) on row i, (−sin, cos) on
/// row j.
RTmatrix<double> planeRotation(int i, int j, double t)
{
    RTmatrix<double> m = RTmatrix<double>::identity();
    m.a[i][i] = std::cos(t);
    m.a[i][j] = std::sin(t);
    m.a[j][i] = -std::sin(t);
    m.a[j][j] = std::cos(t);
    return m;
}

RTmatrix<double> rotationX(double t)
{
    return planeRotation(1, 2, t);
}

RTmatrix<double> rotationZ(double t)
{
    return planeRotation(0, 1, t);
}

Point3D<double> meanOf(const std::vector<Point3D<double>>& points)
{
    Point3D<double> c(0, 0, 0);
    // An empty list yields the origin instead of dividing zero by zero.
    if (points.empty())
        return c;
    for (const auto& p : points) {
        c.x += p.x;
        c.y += p.y;
        c.z += p.z;
    }
    const double n = static_cast<double>(points.size());
    c.x /= n;
    c.y /= n;
    c.z /= n;
    return c;
}

/// Sums the squared residuals of the first set's points moved by move; n counts the points that
/// landed on the reference surface.
template <class Move>
void sumResiduals(Move&& move, double& sum, size_t& n)
{
    if (!g_first.pPoints)
        return;
    for (const auto& p0 : *g_first.pPoints) {
        // Moves a copy, so the installed list stays as it is and every trial starts from the same
        // positions.
        Point3D<double> p = p0;
        move(p);
        double zref = 0.0;
        // Points off the grid or over a gap add nothing to sum or n. Callers must therefore test
        // n, or a move that pushes most points off the surface would look cheap.
        if (getInterpolatedZref(p.x, p.y, zref)) {
            const double d = p.z - zref;
            sum += d * d;
            ++n;
        }
    }
}

size_t firstCount()
{
    return g_first.pPoints ? g_first.pPoints->size() : 0;
}

template <class Move>
double rmsCost(Move&& move, double fallback)
{
    double sum = 0.0;
    size_t n = 0;
    sumResiduals(move, sum, n);
    // More than half of the points must land: of 101 points, 101 / 2 = 50, so 51 are enough.
    // Otherwise the constant root of fallback steers the search away. An empty list also ends
    // there, since 0 > 0 is false, and nothing is divided by zero.
    return n > firstCount() / 2 ? std::sqrt(sum / static_cast<double>(n)) : std::sqrt(fallback);
}

// Applies one translation to both pairs and pools their residuals, so the pair with more landed
// points weighs more.
double translationCost2pairs(double tx, double ty, double tz)
{
    auto move = [&](Point3D<double>& p) {
        p.x += tx;
        p.y += ty;
        p.z += tz;
    };
    double sum = 0.0;
    size_t n = 0;
    sumResiduals(move, sum, n);
    const size_t n1 = firstCount();
    // The second list is read against its own grid through the first set's lookup.
    std::swap(g_first, g_second);
    // sum and n run on from the first pair; they are not reset.
    sumResiduals(move, sum, n);
    const size_t n2 = firstCount();
    // The swap must be undone before returning, or the next evaluation and any other lookup would
    // find the sets exchanged.
    std::swap(g_first, g_second);
    // The halves are rounded separately and the hits counted together: lists of 101 and 51 points
    // need more than 50 + 25 = 75 hits, however these are divided between the pairs.
    return n > n1 / 2 + n2 / 2 ? std::sqrt(sum / static_cast<double>(n)) : std::sqrt(1e9);
}

/// The abscissa of the lowest of the bracketed Brent minima from the given starts (0 when none
/// is finite and below the largest double).
template <class F>
double bestOfStarts(const std::vector<double>& starts, double width, F&& cost)
{
    double best = DBL_MAX, bestX = 0.0;
    for (double s : starts) {
        // mnbrak needs two distinct abscissas to step downhill from, so width must not be zero; it
        // then moves ax and bx and sets cx to enclose a minimum.
        double ax = s, bx = s + width, cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
        NR::mnbrak(ax, bx, cx, fa, fb, fc, cost);
        double x = 0.0;
        const double f = NR::brent(ax, bx, cx, cost, 0.01, x);
        // The strict comparison keeps the earlier start on a tie and passes over a NaN cost.
        if (f < best) {
            best = f;
            bestX = x;
        }
    }
    return bestX;
}

// Gives Powell its starting directions: one along each parameter axis, with value as the length of
// the first step.
NRMat<double> diagonal(int n, double value)
{
    NRMat<double> xi(0.0, n, n);
    for (int i = 0; i < n; ++i)
        xi[i][i] = value;
    return xi;
}

} // namespace

std::unique_lock<std::recursive_mutex> SurfaceRegistration::lockSharedState()
{
    // The mutex stays held as long as the returned object lives, so the caller must keep it in a
    // variable for the whole install, search and release sequence.
    return std::unique_lock<std::recursive_mutex>(sharedMutex());
}

RTmatrix<double> SurfaceRegistration::rotationY(double t)
{
    // Puts the sine in row 0, column 2 and its negative in row 2, column 0; y is unaffected.
    return planeRotation(0, 2, t);
}

// Interpolates the height of the first set's grid at (x, y) from the four corners of the enclosing
// cell. z is written only when the result is true.
bool getInterpolatedZref(double x, double y, double& z)
{
    std::lock_guard<std::recursive_mutex> lock(sharedMutex());
    const SharedSet& s = g_first;
    if (!s.pRefSurface || s.colStep == 0.0 || s.rowStep == 0.0)
        return false;
    // Position in cell units: with firstX 1, colStep 0.5 and x = 2.2, u is 2.4, that is column 2
    // and fraction 0.4.
    const double u = (x - s.firstX) / s.colStep;
    const double v = (y - s.firstY) / s.rowStep;
    // Written as negated ranges so that a NaN is refused before the cast to int. The last column
    // and row are excluded because the cell needs a neighbour beyond i and j: with 5 columns, u
    // must stay below 4.
    if (!(u >= 0.0 && u < s.nCol - 1) || !(v >= 0.0 && v < s.nRow - 1))
        return false;
    const int i = static_cast<int>(std::floor(u));
    const int j = static_cast<int>(std::floor(v));
    if (i < 0 || i >= s.nCol - 1 || j < 0 || j >= s.nRow - 1)
        return false;
    const VdGridData<double>& g = *s.pRefSurface;
    const size_t ui = static_cast<size_t>(i), uj = static_cast<size_t>(j);
    const double z00 = g.getData(ui, uj).z, z10 = g.getData(ui + 1, uj).z;
    const double z01 = g.getData(ui, uj + 1).z, z11 = g.getData(ui + 1, uj + 1).z;
    // A height of exactly 0 means no data. One such corner rejects the whole cell, since blending
    // it in would pull the surface towards 0.
    if (z00 == 0.0 || z10 == 0.0 || z01 == 0.0 || z11 == 0.0)
        return false;
    const double fx = u - i, fy = v - j;
    // Blends along the columns first, then along the rows. With z00 = 1, z10 = 3, z01 = 5, z11 =
    // 7, fx = 0.5 and fy = 0.25 the rows give 2 and 6, and z = 6 * 0.25 + 2 * 0.75 = 3.
    z = (z11 * fx + z01 * (1.0 - fx)) * fy + (z10 * fx + z00 * (1.0 - fx)) * (1.0 - fy);
    return true;
}

double costfuncxyz_dPP(const NRVec<double>& p)
{
    std::lock_guard<std::recursive_mutex> lock(sharedMutex());
    const double tx = p[0], ty = p[1], tz = p[2];
    return rmsCost(
        [&](Point3D<double>& q) {
            q.x += tx;
            q.y += ty;
            q.z += tz;
        },
        1e9);
}

double costfuncxyz_Zonly(double z)
{
    // Wraps the single value in a vector so that Brent's one-dimensional search can use the
    // translation cost, with x and y held at 0.
    NRVec<double> p(0.0, 3);
    p[2] = z;
    return costfuncxyz_dPP(p);
}

double costfuncRotXYZ(const NRVec<double>& p)
{
    std::lock_guard<std::recursive_mutex> lock(sharedMutex());
    // Needed before the list is dereferenced for its centre. The value, 100000, is above the 31623
    // or so that the translation cost returns without enough overlap.
    if (!g_first.pPoints)
        return std::sqrt(1e10);
    RTmatrix<double> M = RTmatrix<double>::identity();
    // The centre is taken from the unmoved installed list, so every trial turns about the same
    // point.
    RotAroundCenterOfMass(*g_first.pPoints, p, M);
    return rmsCost([&](Point3D<double>& q) { M.RotateAndTranslatePoint(q); }, 1e10);
}

double costfuncRotY(double theta)
{
    std::lock_guard<std::recursive_mutex> lock(sharedMutex());
    if (!g_first.pPoints)
        return std::sqrt(1e10);
    RTmatrix<double> M = RTmatrix<double>::identity();
    RotYAroundCenterOfMass(*g_first.pPoints, theta, M);
    return rmsCost([&](Point3D<double>& q) { M.RotateAndTranslatePoint(q); }, 1e10);
}

double costfuncTransRotY(const NRVec<double>& p)
{
    std::lock_guard<std::recursive_mutex> lock(sharedMutex());
    if (!g_first.pPoints)
        return std::sqrt(1e10);
    RTmatrix<double> M = RTmatrix<double>::identity();
    RotYAroundCenterOfMass(*g_first.pPoints, p[3], M);
    // The shift is added after the turn, so it acts along the fixed axes and is not rotated. p
    // holds the translation in 0 to 2 and the angle in 3.
    M.a[0][3] += p[0];
    M.a[1][3] += p[1];
    M.a[2][3] += p[2];
    return rmsCost([&](Point3D<double>& q) { M.RotateAndTranslatePoint(q); }, 1e10);
}

double costfuncRigidTrans(const NRVec<double>& p)
{
    std::lock_guard<std::recursive_mutex> lock(sharedMutex());
    // Turns about the origin, not the centre of the points, so angle and translation influence
    // each other during the search.
    RTmatrix<double> M = SurfaceRegistration::rotationY(p[1]);
    M.a[0][3] += p[3];
    M.a[1][3] += p[4];
    M.a[2][3] += p[5];
    double sum = 0.0;
    size_t n = 0;
    sumResiduals([&](Point3D<double>& q) { M.RotateAndTranslatePoint(q); }, sum, n);
    // At least 11 points must land, whatever the size of the list. Dividing by n - 10 makes small
    // overlaps dearer: 110 hits divide the sum by 100, 11 hits by 1.
    return n >= 11 ? std::sqrt(sum / static_cast<double>(n - 10)) : std::sqrt(1e9);
}

double costfuncxyz_dPP_2pairs(const NRVec<double>& p)
{
    std::lock_guard<std::recursive_mutex> lock(sharedMutex());
    return translationCost2pairs(p[0], p[1], p[2]);
}

double costfuncxyz_2pairs(const NRVec<double>& p)
{
    return costfuncxyz_dPP_2pairs(p);
}

double costfuncxyz_2pairsXonly(double x)
{
    std::lock_guard<std::recursive_mutex> lock(sharedMutex());
    return translationCost2pairs(x, 0.0, 0.0);
}

void RotAroundCenterOfMass(const std::vector<Point3D<double>>& points, const NRVec<double>& p,
                           RTmatrix<double>& M)
{
    // The mean is that of the points as passed in. If M already holds a placement, they must have
    // been moved by it, as registerSurface does, or the pivot is off. Subtracting the centre,
    // turning and adding it back must keep this order.
    const Point3D<double> c = meanOf(points);
    M.a[0][3] -= c.x;
    M.a[1][3] -= c.y;
    M.a[2][3] -= c.z;
    M.transformThisMatrixWith(SurfaceRegistration::rotationY(p[1]));
    M.a[0][3] += c.x;
    M.a[1][3] += c.y;
    M.a[2][3] += c.z;
}

void RotYAroundCenterOfMass(const std::vector<Point3D<double>>& points, double theta, RTmatrix<double>& M)
{
    const Point3D<double> c = meanOf(points);
    // The y of the centre is left out because a turn in the x-z plane does not change y.
    M.a[0][3] -= c.x;
    M.a[2][3] -= c.z;
    M.transformThisMatrixWith(SurfaceRegistration::rotationY(theta));
    M.a[0][3] += c.x;
    M.a[2][3] += c.z;
}

bool SurfaceRegistration::readTheGrids(const QStringList& paths)
{
    // Replaces all grids read before, so references to the old elements become invalid.
    grids.assign(static_cast<size_t>(paths.size()), Grid());
    for (int i = 0; i < paths.size(); ++i) {
        Grid& g = grids[static_cast<size_t>(i)];
        g.readFromFileCStyle(paths[i]);
        // Set after reading, so each grid starts with its full height as row band until a caller
        // narrows it.
        g.rowFractionStart = 0.0;
        g.rowFractionEnd = 1.0;
    }
    return true;
}

// Splits each visited cell along its diagonal into two triangles and marks the corners of those
// whose slope along x faces the view. a is the view angle, theta the largest allowed deviation in
// radians and b the height that means no data.
void SurfaceRegistration::makeMarkersSignifyingNormalThreshold(const Grid& grid, CMatrix<bool>& markers,
                                                               double a, double theta, double b, bool useRowBand,
                                                               unsigned step)
{
    const size_t X = grid.columns(), Y = grid.rows();
    markers.resize(static_cast<uint32_t>(Y), static_cast<uint32_t>(X));
    markers.setall(false);
    // Leaves every marker false for a grid without cells or with fewer points than its size calls
    // for, which could not be indexed fully.
    if (X < 2 || Y < 2 || grid.count() < X * Y)
        return;
    const size_t s = std::max(1u, step);
    // With 100 rows and fractions 0.25 and 0.5 the band is rows 25 to 49. The loop stops at cell
    // row 48, whose lower corners lie on row 49.
    const long r0 = useRowBand ? static_cast<long>(std::floor(grid.rowFractionStart * static_cast<double>(Y))) : 0;
    const long r1 = useRowBand ? static_cast<long>(std::floor(grid.rowFractionEnd * static_cast<double>(Y)))
                               : static_cast<long>(Y);
    const double d = (grid.getData(X - 1, 0).x - grid.getData(0, 0).x) / static_cast<double>(X - 1);
    const double sa = std::sin(a), ca = std::cos(a), ct = std::cos(theta);
    auto mark = [&](size_t c, size_t r) { markers.at(static_cast<uint32_t>(c), static_cast<uint32_t>(r)) = true; };
    for (long r = std::max(0L, r0); r < r1 - 1 && r + 1 < static_cast<long>(Y); r += static_cast<long>(s)) {
        const size_t ur = static_cast<size_t>(r);
        for (size_t c = 0; c + 1 < X; c += s) {
            const double z00 = grid.getData(c, ur).z, z10 = grid.getData(c + 1, ur).z;
            const double z01 = grid.getData(c, ur + 1).z, z11 = grid.getData(c + 1, ur + 1).z;
            // Both triangles share these two corners, so a gap in either discards the cell; a gap
            // in z10 or z01 costs only one triangle.
            if (z00 == b || z11 == b)
                continue;
            if (z10 != b) {
                const double dz = z00 - z10;
                // Compares the cosine between the triangle's normal (dz, d) and the view direction
                // (-sin a, cos a) with cos theta, multiplied out to avoid a division. With a = 0,
                // theta = 60 degrees and d = 1, a height step of 1 passes (1 > 0.71) and a step of
                // 2 fails (1 < 1.12).
                if (-sa * dz + ca * d > std::sqrt(dz * dz + d * d) * ct) {
                    mark(c, ur);
                    mark(c + 1, ur);
                    mark(c + 1, ur + 1);
                }
            }
            if (z01 != b) {
                const double dz = z01 - z11;
                if (-sa * dz + ca * d > std::sqrt(dz * dz + d * d) * ct) {
                    mark(c, ur);
                    mark(c, ur + 1);
                    mark(c + 1, ur + 1);
                }
            }
        }
    }
}

void SurfaceRegistration::getValidPointsUsingNormals(const Grid& grid, Points& out, double a, double theta,
                                                     double b, bool useRowBand, unsigned step)
{
    CMatrix<bool> markers;
    // The same step must serve marking and collecting. With step 2 only even columns and rows are
    // collected, about a quarter of the points, although odd neighbours were marked too.
    makeMarkersSignifyingNormalThreshold(grid, markers, a, theta, b, useRowBand, step);
    out.clear();
    const size_t s = std::max(1u, step);
    for (size_t r = 0; r < grid.rows(); r += s)
        for (size_t c = 0; c < grid.columns(); c += s)
            if (markers.at(static_cast<uint32_t>(c), static_cast<uint32_t>(r)))
                out.push_back(grid.getData(c, r));
}

void SurfaceRegistration::getValidPoints(const Grid& grid, Points& out, bool useRowBand)
{
    out.clear();
    const size_t Y = grid.rows();
    // 100 rows with rowFractionEnd 0.5 give rows 0 to 49; the minimum in the loop keeps a fraction
    // above 1 inside the grid.
    const size_t rEnd = useRowBand ? static_cast<size_t>(static_cast<double>(Y) * grid.rowFractionEnd) : Y;
    for (size_t c = 0; c < grid.columns(); ++c)
        for (size_t r = 0; r < std::min(rEnd, Y); ++r)
            if (grid.getData(c, r).z != 0)
                out.push_back(grid.getData(c, r));
}

void SurfaceRegistration::removePointsBelowCenter(Points& points)
{
    const double meanZ = meanOf(points).z;
    Points kept;
    kept.reserve(points.size());
    // Points exactly at the mean height stay. Heights 1, 2 and 6 have the mean 3, so only the 6 is
    // kept.
    for (const auto& p : points)
        if (!(p.z < meanZ))
            kept.push_back(p);
    points.swap(kept);
}

void SurfaceRegistration::setupGlobalVariables(const Grid& grid, Points& points)
{
    // This lock ends on return. A caller that goes on to search must hold lockSharedState around
    // both, or another thread could install its own set in between.
    std::lock_guard<std::recursive_mutex> lock(sharedMutex());
    install(g_first, grid, points);
}

void SurfaceRegistration::setup2ndGlobalVariables(const Grid& grid, Points& points)
{
    std::lock_guard<std::recursive_mutex> lock(sharedMutex());
    // Only the two-pair cost functions read this set.
    install(g_second, grid, points);
}

void SurfaceRegistration::calculateCenterDifference(const Grid& grid, const Points& points, Point3D<double>& out)
{
    // out is left untouched for an empty list, so callers set it to zero beforehand.
    if (points.empty())
        return;
    const Point3D<double> centre = grid.getCenterPoint(0.0);
    const Point3D<double> m = meanOf(points);
    // Reference minus points: adding the result to the points brings their mean onto the grid's
    // centre.
    out = Point3D<double>(centre.x - m.x, centre.y - m.y, centre.z - m.z);
}

void SurfaceRegistration::initialPositioning(Points& points, double angle, Matrix& M)
{
    // Overwrites whatever M held, then moves the points in place.
    M = rotationY(angle);
    initialPositioningUsingRTM(points, M);
}

void SurfaceRegistration::initialPositioningUsingRTM(Points& points, const Matrix& M)
{
    for (auto& p : points)
        M.RotateAndTranslatePoint(p);
}

// Alternates a translation search and a rotation search, three times on every second row and
// column and then three times on all of them, collecting the result in M. With keep set, the
// caller's M is the start; otherwise it is the turn by viewAngle.
bool SurfaceRegistration::registerSurface(const Grid& ref, const Grid& mov, double viewAngle, Matrix& M,
                                          double normalThreshold, bool keep)
{
    auto lock = lockSharedState();
    if (!keep)
        M = rotationY(viewAngle);
    std::cout << "registering surface, start matrix\n" << M;
    for (unsigned step : {2u, 1u}) {
        Points valid;
        getValidPointsUsingNormals(mov, valid, viewAngle, normalThreshold, 0.0, true, step);
        std::cout << "valid points: " << valid.size() << " at step " << step << "\n";
        for (int iteration = 0; iteration < 3; ++iteration) {
            // Starts again from the unplaced points, because M holds the whole placement so far;
            // reusing moved points would apply it twice.
            Points moved = valid;
            setupGlobalVariables(ref, moved);
            initialPositioningUsingRTM(moved, M);
            Point3D<double> d(0, 0, 0);
            calculateCenterDifference(ref, moved, d);
            NRVec<double> t(0.0, 3);
            // Starting at the centre difference puts the surfaces roughly over each other, so that
            // enough points land for a meaningful cost.
            t[0] = d.x;
            t[2] = d.z;
            NRMat<double> xi = diagonal(3, 0.75);
            xi[1][1] = 0.0; // the y translation never moves
            int iter = 0;
            double costT = 0.0;
            NR::powell(t, xi, 0.01, iter, costT, costfuncxyz_dPP);
            // Plain addition is right because the cost shifted points that M had already moved.
            M.a[0][3] += t[0];
            M.a[1][3] += t[1];
            M.a[2][3] += t[2];

            // Placed afresh with the updated M, so that the pivot and the rotation cost include
            // the translation just found.
            Points rotated = valid;
            initialPositioningUsingRTM(rotated, M);
            setupGlobalVariables(ref, rotated);
            NRVec<double> r(0.0, 3);
            // First steps of 0.02 radians, a little over one degree.
            NRMat<double> xr = diagonal(3, 0.02);
            double costR = 0.0;
            NR::powell(r, xr, 0.01, iter, costR, costfuncRotXYZ);
            std::cout << "translation cost " << costT << ", rotation cost " << costR << "\n";
            // The turn is taken only if it fits better than the translation alone. A rotation
            // search that never gets enough overlap returns 100000 and is therefore dropped.
            if (costT > costR)
                RotAroundCenterOfMass(rotated, r, M);
        }
    }
    // The installed lists were locals of the loop, so the pointers must be cleared before the lock
    // is given up.
    releasePoints();
    std::cout << "registered matrix\n" << M;
    return true;
}

// Searches a shift along z alone for the placed points; apply decides how it enters M's z
// translation, the only element the search changes.
template <class Apply>
bool SurfaceRegistration::registerZshift(const Grid& ref, const Grid& mov, double viewAngle, Matrix& M,
                                         double normalThreshold, bool keep, Apply apply)
{
    auto lock = lockSharedState();
    Points valid;
    getValidPointsUsingNormals(mov, valid, viewAngle, normalThreshold, 0.0, true, 1);
    if (!keep)
        M = rotationY(viewAngle);
    setupGlobalVariables(ref, valid);
    initialPositioningUsingRTM(valid, M);
    // Two starts, -1 and 0, lower the risk of stopping in a poor local minimum; the better one
    // wins.
    const double shift = bestOfStarts({-1.0, 0.0}, 0.05, costfuncxyz_Zonly);
    std::cout << "z shift " << shift << " from " << valid.size() << " points\n";
    apply(M.a[2][3], shift);
    releasePoints();
    return true;
}

bool SurfaceRegistration::registerSurfaceXonly(const Grid& ref, const Grid& mov, double viewAngle, Matrix& M,
                                               double normalThreshold, bool keep)
{
    // Adds the shift found along z to M's z translation; x and y stay as they were.
    return registerZshift(ref, mov, viewAngle, M, normalThreshold, keep, [](double& tz, double s) { tz += s; });
}

bool SurfaceRegistration::registerSurfaceZonly(const Grid& ref, const Grid& mov, double viewAngle, Matrix& M,
                                               double normalThreshold, bool keep)
{
    // Same search with the opposite sign: a shift of 0.3 lowers M's z translation by 0.3.
    return registerZshift(ref, mov, viewAngle, M, normalThreshold, keep, [](double& tz, double s) { tz -= s; });
}

// Changes only M. The points are searched where they stand, so they must already be placed by the
// M passed in.
bool SurfaceRegistration::registerSurfaceRotationY(const Grid& ref, Points& points, Matrix& M)
{
    auto lock = lockSharedState();
    setupGlobalVariables(ref, points);
    std::vector<double> starts;
    // Twenty starts, from -10 to 9 degrees in steps of one degree, converted to radians.
    for (int k = -10; k < 10; ++k)
        starts.push_back(k * 0.017453292519943295);
    const double angle = bestOfStarts(starts, 0.5 * 0.017453292519943295, costfuncRotY);
    RotYAroundCenterOfMass(points, angle, M);
    releasePoints();
    return true;
}

bool SurfaceRegistration::registerSurfaceRigidTransformation(const Grid& ref, Points& points, Matrix& M)
{
    auto lock = lockSharedState();
    // The search does not apply M, so the points must already stand where M puts them for the
    // combined matrix to fit.
    setupGlobalVariables(ref, points);
    NRVec<double> p(0.0, 6);
    // Unit first steps for all six parameters, so one radian for an angle and one length unit for
    // a translation.
    NRMat<double> xi = diagonal(6, 1.0);
    int iter = 0;
    double cost = 0.0;
    NR::powell(p, xi, 0.01, iter, cost, costfuncRigidTrans);
    Matrix A = rotationZ(p[2]) * rotationY(p[1]) * rotationX(p[0]);
    // Entered after the product is formed, so the translation is not turned, matching
    // costfuncRigidTrans.
    A.a[0][3] = p[3];
    A.a[1][3] = p[4];
    A.a[2][3] = p[5];
    M.transformThisMatrixWith(A);
    releasePoints();
    return true;
}

namespace {

using Grid = SurfaceRegistration::Grid;
using Points = SurfaceRegistration::Points;
using Matrix = SurfaceRegistration::Matrix;

/// Installs two pairs for one joint search: the facing points of each moving grid (row band, every
/// point) in v1 and v2, against its reference grid, each placed by its start matrix.
void installTwoPairs(const Grid& ref1, const Grid& mov1, double a1, const Matrix& M1, const Grid& ref2,
                     const Grid& mov2, double a2, const Matrix& M2, double normalThreshold, Points& v1, Points& v2)
{
    SurfaceRegistration::getValidPointsUsingNormals(mov1, v1, a1, normalThreshold, 0.0, true, 1);
    SurfaceRegistration::getValidPointsUsingNormals(mov2, v2, a2, normalThreshold, 0.0, true, 1);
    SurfaceRegistration::setupGlobalVariables(ref1, v1);
    SurfaceRegistration::setup2ndGlobalVariables(ref2, v2);
    // Placing after installing works because install keeps the addresses of v1 and v2, which the
    // caller must keep alive until releasePoints.
    SurfaceRegistration::initialPositioningUsingRTM(v1, M1);
    SurfaceRegistration::initialPositioningUsingRTM(v2, M2);
}

} // namespace

// Finds the one translation that best fits both pairs together and returns it in t. M1 and M2 only
// place the points and are not changed.
bool SurfaceRegistration::register2pairsOfSurfaces(const Grid& ref1, const Grid& mov1, double a1, const Matrix& M1,
                                                   const Grid& ref2, const Grid& mov2, double a2, const Matrix& M2,
                                                   Point3D<double>& t, double normalThreshold, bool useGivenStart)
{
    auto lock = lockSharedState();
    Points v1, v2;
    installTwoPairs(ref1, mov1, a1, M1, ref2, mov2, a2, M2, normalThreshold, v1, v2);
    NRVec<double> p(0.0, 3);
    // t is an input only with useGivenStart. Otherwise the search starts at the first pair's
    // centre difference in x and z, with y at 0.
    if (useGivenStart) {
        p[0] = t.x;
        p[1] = t.y;
        p[2] = t.z;
    } else {
        Point3D<double> d(0, 0, 0);
        calculateCenterDifference(ref1, v1, d);
        p[0] = d.x;
        p[2] = d.z;
    }
    // All three axes are free here, while registerSurface holds y fixed.
    NRMat<double> xi = diagonal(3, 0.75);
    int iter = 0;
    double cost = 0.0;
    NR::powell(p, xi, 0.01, iter, cost, costfuncxyz_2pairs);
    t = Point3D<double>(p[0], p[1], p[2]);
    std::cout << "two-pair translation " << t << "cost " << cost << "\n";
    releasePoints();
    return true;
}

bool SurfaceRegistration::register2pairsOfSurfacesTranslateXonly(const Grid& ref1, const Grid& mov1, double a1,
                                                                 const Matrix& M1, const Grid& ref2,
                                                                 const Grid& mov2, double a2, const Matrix& M2,
                                                                 double& shift, double normalThreshold)
{
    auto lock = lockSharedState();
    Points v1, v2;
    installTwoPairs(ref1, mov1, a1, M1, ref2, mov2, a2, M2, normalThreshold, v1, v2);
    Point3D<double> d(0, 0, 0);
    // Goes to the log only; the search below has its own starts.
    calculateCenterDifference(ref1, v1, d);
    std::cout << "centre difference " << d;
    std::vector<double> starts;
    // Forty starts from -20 to 19, one unit apart, so the sweep does not depend on how well the
    // pairs are placed along x at first.
    for (int k = -20; k < 20; ++k)
        starts.push_back(k);
    shift = bestOfStarts(starts, 0.5, costfuncxyz_2pairsXonly);
    std::cout << "two-pair x shift " << shift << "\n";
    releasePoints();
    return true;
}
