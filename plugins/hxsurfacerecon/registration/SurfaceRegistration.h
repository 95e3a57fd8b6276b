#pragma once

#include "stitching/GridTypes.h"

#include "hxreconmath/nr/NRTypes.h"

#include <QStringList>

#include <mutex>
#include <vector>

/// \brief Rigid registration of one view's height grid onto a neighbouring view's grid.
///
/// The moving grid's valid points (those facing the reference camera within a normal threshold)
/// are moved by a transform M, and M is refined so that their heights match the reference
/// grid's bilinearly interpolated surface in the root-mean-square sense. The reference grid and
/// the moving point list are installed as process-wide state that the cost functions and
/// `getInterpolatedZref` read; a recursive mutex guards that state, every registration holds it
/// for its whole run, and a caller that reads the state across several calls (the consistent
/// grid of the stitching) holds `lockSharedState()`. Only one registration runs at a time.
/// Traces go to standard output.
class SurfaceRegistration
{
public:
    using Grid = VdGridData<double>;
    using Points = std::vector<Point3D<double>>;
    using Matrix = RTmatrix<double>;

    SurfaceRegistration() = default;
    virtual ~SurfaceRegistration() = default;

    /// One grid per path, read as "x y z" text; every grid's row band becomes 0 to 1.
    bool readTheGrids(const QStringList& paths);

    /// Full registration (translation in x and z, rotation about y): unless keep, M starts as the
    /// rotation by the view angle about y. The y translation is never changed.
    bool registerSurface(const Grid& ref, const Grid& mov, double viewAngle, Matrix& M, double normalThreshold,
                         bool keep);
    /// One-parameter search of a z shift, added to M's z translation.
    bool registerSurfaceXonly(const Grid& ref, const Grid& mov, double viewAngle, Matrix& M,
                              double normalThreshold, bool keep);
    /// The same search, the shift subtracted from M's z translation.
    bool registerSurfaceZonly(const Grid& ref, const Grid& mov, double viewAngle, Matrix& M,
                              double normalThreshold, bool keep);
    /// A rotation about y through the points' centroid, searched from twenty starts.
    bool registerSurfaceRotationY(const Grid& ref, Points& points, Matrix& M);
    /// Three rotations and three translations at once.
    bool registerSurfaceRigidTransformation(const Grid& ref, Points& points, Matrix& M);
    /// One translation t shared by two pairs (moving grid 1 on reference 1, moving grid 2 on
    /// reference 2, each first moved by its own matrix).
    bool register2pairsOfSurfaces(const Grid& ref1, const Grid& mov1, double viewAngle1, const Matrix& M1,
                                  const Grid& ref2, const Grid& mov2, double viewAngle2, const Matrix& M2,
                                  Point3D<double>& t, double normalThreshold, bool useGivenStart);
    /// One x shift shared by two pairs, searched from forty starts between −20 and 19.
    bool register2pairsOfSurfacesTranslateXonly(const Grid& ref1, const Grid& mov1, double viewAngle1,
                                                const Matrix& M1, const Grid& ref2, const Grid& mov2,
                                                double viewAngle2, const Matrix& M2, double& shift,
                                                double normalThreshold);

    static void getValidPointsUsingNormals(const Grid& grid, Points& out, double viewAngle, double normalThreshold,
                                           double background, bool useRowBand, unsigned step);
    /// Marks the points of every grid cell triangle whose slope along x lies within the normal
    /// threshold of the view direction; a grid under two rows or columns marks nothing.
    static void makeMarkersSignifyingNormalThreshold(const Grid& grid, CMatrix<bool>& markers, double viewAngle,
                                                     double normalThreshold, double background, bool useRowBand,
                                                     unsigned step);
    static void getValidPoints(const Grid& grid, Points& out, bool useRowBand);
    static void removePointsBelowCenter(Points& points);
    static void setupGlobalVariables(const Grid& grid, Points& points);
    static void setup2ndGlobalVariables(const Grid& grid, Points& points);
    /// out = the grid's centre minus the points' mean; unchanged for no points.
    static void calculateCenterDifference(const Grid& grid, const Points& points, Point3D<double>& out);
    static void initialPositioning(Points& points, double angle, Matrix& M);
    static void initialPositioningUsingRTM(Points& points, const Matrix& M);

    /// Holds the shared state against every other registration and interpolation.
    static std::unique_lock<std::recursive_mutex> lockSharedState();

    /// The rotation about y by the angle (radians), no translation.
    static Matrix rotationY(double angle);

    std::vector<Grid> grids;
    std::vector<double> values;

private:
    template <class Apply>
    bool registerZshift(const Grid& ref, const Grid& mov, double viewAngle, Matrix& M, double normalThreshold,
                        bool keep, Apply apply);
};

/// The reference grid's height at (x, y) of the installed first set; false outside its cells or
/// next to a background point.
bool getInterpolatedZref(double x, double y, double& z);

double costfuncxyz_dPP(const NRVec<double>& p);
double costfuncxyz_Zonly(double z);
double costfuncRotXYZ(const NRVec<double>& p);
double costfuncRotY(double theta);
double costfuncTransRotY(const NRVec<double>& p);
double costfuncRigidTrans(const NRVec<double>& p);
double costfuncxyz_dPP_2pairs(const NRVec<double>& p);
double costfuncxyz_2pairs(const NRVec<double>& p);
double costfuncxyz_2pairsXonly(double x);

/// M ← (rotation by p[1] about y through the points' centroid) ∘ M.
void RotAroundCenterOfMass(const std::vector<Point3D<double>>& points, const NRVec<double>& p,
                           RTmatrix<double>& M);
/// The same about the centroid's x and z only.
void RotYAroundCenterOfMass(const std::vector<Point3D<double>>& points, double theta, RTmatrix<double>& M);
