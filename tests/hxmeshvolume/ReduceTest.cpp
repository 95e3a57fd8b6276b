// Decimation, refinement and thin-part erosion, each against its literal reading where it is
// searched through an index.
#include "LiteralForms.h"
#include "MeshFixtures.h"

#include "hxmeshvolume/mesh/mesh_decimate.h"
#include "hxmeshvolume/mesh/mesh_erode.h"
#include "hxmeshvolume/mesh/mesh_refine.h"

#include "hximage/ILRuntime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using IA3D::mesh;
using P = mesh::_Point;

/// The calling order up to the pairs with threshold t.
void prepare(IA3D::mesh_decimate& md, double t)
{
    md.find_neighbours();
    md.calculateQ();
    md.select_pairs(t);
}

void decimate(mesh& m, double t, int n, bool noise = false)
{
    IA3D::mesh_decimate md(m, noise);
    prepare(md, t);
    md.decimate(n);
}

void expectSame(const mesh& a, const mesh& b)
{
    ASSERT_EQ(a.points.size(), b.points.size());
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        ASSERT_EQ(a.points[i].x, b.points[i].x) << i;
        ASSERT_EQ(a.points[i].y, b.points[i].y) << i;
        ASSERT_EQ(a.points[i].z, b.points[i].z) << i;
    }
    ASSERT_EQ(a.triangles.size(), b.triangles.size());
    for (std::size_t i = 0; i < a.triangles.size(); ++i) {
        ASSERT_EQ(a.triangles[i].t1, b.triangles[i].t1) << i;
        ASSERT_EQ(a.triangles[i].t2, b.triangles[i].t2) << i;
        ASSERT_EQ(a.triangles[i].t3, b.triangles[i].t3) << i;
    }
}

void expectSameRecords(const IA3D::mesh_decimate& da, const IA3D::mesh_decimate& db)
{
    ASSERT_EQ(da.point_data.size(), db.point_data.size());
    for (std::size_t i = 0; i < da.point_data.size(); ++i) {
        EXPECT_EQ(da.point_data[i].incident, db.point_data[i].incident) << "point " << i;
        EXPECT_EQ(da.point_data[i].Q, db.point_data[i].Q) << "point " << i;
    }
    ASSERT_EQ(da.pairs.size(), db.pairs.size());
    for (std::size_t k = 0; k < da.pairs.size(); ++k) {
        const auto& x = da.pairs[k];
        const auto& y = db.pairs[k];
        ASSERT_EQ(x.removed, y.removed) << "pair " << k;
        if (!x.removed) {
            EXPECT_EQ(x.p1, y.p1) << "pair " << k;
            EXPECT_EQ(x.p2, y.p2) << "pair " << k;
        }
        EXPECT_EQ(x.cost, y.cost) << "pair " << k;
        EXPECT_EQ(x.Q, y.Q) << "pair " << k;
        EXPECT_EQ(x.new_position.x, y.new_position.x) << "pair " << k;
        EXPECT_EQ(x.new_position.y, y.new_position.y) << "pair " << k;
        EXPECT_EQ(x.new_position.z, y.new_position.z) << "pair " << k;
    }
}

TEST(Decimate, IndexedAgainstLiteral_SameMesh)
{
    for (double t : {0.0, 0.8}) {
        mesh a = meshfixtures::mouse(1200), b = a;
        decimate(a, t, 300);
        literal::decimate(b, t, 300);
        expectSame(a, b);
    }
}

// Beyond the mesh, the decimator's own records after the run: every point's triangles and
// quadric, and every pair's data (a pair that left the list keeps the data of its last refresh;
// its ends are not compared, as the indexed form renames only the pairs it still lists).
TEST(Decimate, IndexedAgainstLiteral_SamePointAndPairRecords)
{
    // 3.0 adds pairs of nearby points that share no triangle
    for (double t : {0.0, 3.0}) {
        mesh a = meshfixtures::mouse(1200), b = a;
        IA3D::mesh_decimate da(a, false), db(b, false);
        prepare(da, t);
        da.decimate(450);
        literal::decimate(db, b, t, 450);
        expectSameRecords(da, db);
        std::size_t removed = 0;
        for (const auto& x : da.pairs)
            removed += x.removed ? 1 : 0;
        // more pairs left the list than were contracted: pairs of the same two points collapsed
        EXPECT_GT(removed, 450u) << t;
    }
}

/// The position of the first live pair of least cost, by a scan of the records.
int cheapest(const IA3D::mesh_decimate& md)
{
    int best = -1;
    for (std::size_t k = 0; k < md.pairs.size(); ++k)
        if (!md.pairs[k].removed && (best < 0 || md.pairs[k].cost < md.pairs[static_cast<std::size_t>(best)].cost))
            best = static_cast<int>(k);
    return best;
}

// A caller that picks the pairs itself from the records and contracts them one by one after
// select_pairs reads after every step the records that the literal form has: the records are
// current between steps, not only when decimate ends.
TEST(Decimate, ContractPairStepByStep_RecordsCurrentAfterEveryStep)
{
    for (double t : {0.0, 3.0}) {
        mesh a = meshfixtures::mouse(1200), b = a;
        IA3D::mesh_decimate da(a, false), db(b, false);
        prepare(da, t);
        literal::decimate(db, b, t, 0);
        for (int step = 0; step < 200; ++step) {
            const int k = cheapest(da);
            ASSERT_EQ(k, cheapest(db)) << "step " << step;
            ASSERT_GE(k, 0);
            da.contract_pair(da.pairs[static_cast<std::size_t>(k)]);
            db.contract_pair(db.pairs[static_cast<std::size_t>(k)]);
        }
        expectSameRecords(da, db);
        // decimate then goes on from the same state (db, without the index, by scans)
        da.decimate(150);
        db.decimate(150);
        expectSameRecords(da, db);
        expectSame(a, b);
    }
}

// A record given from outside the list (a copy) is contracted as the rule reads: every pair of
// the list is renamed, so the listed pair of the same two points collapses, and decimate goes on
// with the pairs as they now are.
TEST(Decimate, ContractCopiedRecord_ListRenamedThenDecimateGoesOn)
{
    mesh a = meshfixtures::mouse(1200), b = a;
    IA3D::mesh_decimate da(a, false), db(b, false);
    prepare(da, 0.0);
    literal::decimate(db, b, 0.0, 0);
    const int k = cheapest(da);
    ASSERT_GE(k, 0);
    IA3D::mesh_decimate::_PairData ca = da.pairs[static_cast<std::size_t>(k)], cb = db.pairs[static_cast<std::size_t>(k)];
    da.contract_pair(ca);
    db.contract_pair(cb);
    EXPECT_TRUE(da.pairs[static_cast<std::size_t>(k)].removed);
    da.decimate(100);
    db.decimate(100);
    expectSameRecords(da, db);
    expectSame(a, b);
}

// The set-up and the writing of the records run in parallel on a mesh of this size: one thread
// and the default threads give the same records and the same mesh.
TEST(Decimate, OneThreadAndDefaultThreads_SameRecordsAndMesh)
{
    struct ThreadLimit {
        explicit ThreadLimit(int threads) { ILRuntime::setThreadLimit(threads); }
        ~ThreadLimit() { ILRuntime::setThreadLimit(0); }
    };
    const mesh source = meshfixtures::mouse(12000);
    mesh a = source, b = source;
    IA3D::mesh_decimate da(a, false), db(b, false);
    {
        const ThreadLimit one(1);
        prepare(da, 0.0);
        da.decimate(3000);
    }
    prepare(db, 0.0);
    db.decimate(3000);
    ASSERT_GT(db.pairs.size(), 16384u); // enough pairs for the parallel loops
    expectSameRecords(da, db);
    expectSame(a, b);
}

TEST(Decimate, EmptyCountsAndExhaustion_NothingOrStops)
{
    mesh empty;
    decimate(empty, 0.0, 5);
    EXPECT_TRUE(empty.points.empty());
    mesh m = meshfixtures::unitCube(), before = m;
    decimate(m, 0.0, 0);
    expectSame(m, before);
    decimate(m, 0.0, -3);
    expectSame(m, before);
    mesh all = meshfixtures::unitCube();
    IA3D::mesh_decimate md(all, false);
    md.find_neighbours();
    md.calculateQ();
    md.select_pairs(0.0);
    md.decimate(1000);
    for (const auto& p : md.pairs)
        EXPECT_TRUE(p.removed);
    EXPECT_EQ(all.points.size(), 8u); // the decimator never removes entries
    all.remove_degenerate_triangles();
    EXPECT_TRUE(all.triangles.empty());
}

TEST(Decimate, CoincidentUnconnectedPoints_PairedOnlyByDistance)
{
    auto twoTriangles = [] {
        mesh m;
        for (P p : {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 0), P(-1, 0, 0), P(0, -1, 0)})
            m.add_point(p);
        m.add_triangle(mesh::_Triangle(0, 1, 2));
        m.add_triangle(mesh::_Triangle(3, 4, 5));
        return m;
    };
    mesh m = twoTriangles();
    IA3D::mesh_decimate md(m, false);
    md.find_neighbours();
    md.calculateQ();
    md.select_pairs(0.0);
    for (const auto& p : md.pairs)
        EXPECT_FALSE(p.p1 == 0 && p.p2 == 3);
    mesh n = twoTriangles();
    IA3D::mesh_decimate mt(n, false);
    mt.find_neighbours();
    mt.calculateQ();
    mt.select_pairs(0.1);
    bool found = false;
    for (const auto& p : mt.pairs)
        found = found || (p.p1 == 0 && p.p2 == 3);
    EXPECT_TRUE(found);
}

TEST(Decimate, CoincidentPointsFarFromTheOrigin_StillPairedByDistance)
{
    // Two triangles touching at one point ten thousand kilometres along x (in mesh units of a
    // millimetre): with t = 0.1 that is 1e11 cells from the origin.
    mesh m;
    for (P p : {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 0), P(-1, 0, 0), P(0, -1, 0)})
        m.add_point(P(p.x + 1e10, p.y, p.z));
    m.add_triangle(mesh::_Triangle(0, 1, 2));
    m.add_triangle(mesh::_Triangle(3, 4, 5));
    IA3D::mesh_decimate md(m, false);
    prepare(md, 0.1);
    int nPaired = 0;
    for (const auto& p : md.pairs)
        nPaired += p.p1 == 0 && p.p2 == 3;
    EXPECT_EQ(nPaired, 1);
}

TEST(Decimate, TiesAndCollinear_EarliestPairMidpointNothingAdded)
{
    mesh flat = meshfixtures::sheet(0, 0, 2, 2, 0.0);
    IA3D::mesh_decimate md(flat, false);
    md.find_neighbours();
    md.calculateQ();
    md.select_pairs(0.0);
    // every pair of a flat sheet has cost 0 for all three candidates: the midpoint wins
    const auto first = md.pairs.front();
    EXPECT_EQ(first.new_position.x, (flat.points[static_cast<std::size_t>(first.p1)].x + flat.points[static_cast<std::size_t>(first.p2)].x) / 2);
    md.decimate(1);
    EXPECT_TRUE(md.pairs.front().removed); // the earliest of the equal pairs
    mesh line;
    for (P p : {P(0, 0, 0), P(1, 0, 0), P(2, 0, 0)})
        line.add_point(p);
    line.add_triangle(mesh::_Triangle(0, 1, 2));
    IA3D::mesh_decimate ml(line, false);
    ml.find_neighbours();
    ml.calculateQ();
    for (const auto& pd : ml.point_data)
        for (double q : pd.Q)
            EXPECT_EQ(q, 0.0);
}

TEST(Decimate, Noise_UntouchedPointsKeepTheirPlace)
{
    mesh m = meshfixtures::mouse(2000), before = m;
    decimate(m, 0.0, 100, true);
    std::size_t same = 0, moved = 0;
    for (std::size_t i = 0; i < m.points.size(); ++i) {
        if (m.points[i].x == before.points[i].x && m.points[i].y == before.points[i].y && m.points[i].z == before.points[i].z)
            ++same;
        else {
            ++moved;
            EXPECT_LT(std::fabs(m.points[i].z - before.points[i].z), 10.0);
        }
    }
    EXPECT_GT(moved, 100u);
    EXPECT_GT(same, m.points.size() / 2);
}

TEST(Decimate, SixtyPercent_CleansToAClosedSurface)
{
    mesh m = meshfixtures::mouse(4000);
    const int remove = static_cast<int>(m.points.size() * 0.4);
    decimate(m, 0.0, remove);
    m.remove_invalid_triangles();
    m.remove_unused_points();
    m.remove_same_points();
    m.remove_degenerate_triangles();
    m.remove_not_connected_triangles();
    EXPECT_LT(m.triangles.size(), 2600u);
    EXPECT_GT(m.triangles.size(), 2000u);
}

TEST(Refine, Midpoints_ClosedMeshAndZeroPasses)
{
    mesh m = meshfixtures::ellipsoid(3, 4, 5, 6, 8);
    const std::size_t V = m.points.size(), F = m.triangles.size(), E = meshfixtures::edgeUse(m).size();
    IA3D::mesh_refine_iteration(m).refine(1L);
    EXPECT_EQ(m.points.size(), V + E);
    EXPECT_EQ(m.triangles.size(), 4 * F);
    EXPECT_TRUE(meshfixtures::isClosed(m));
    EXPECT_EQ(m.normals.size(), m.triangles.size());
    mesh n = meshfixtures::unitCube(), before = n;
    IA3D::mesh_refine_iteration(n).refine(0L);
    IA3D::mesh_refine_iteration(n).refine(-2L);
    EXPECT_EQ(n.points.size(), before.points.size());
    EXPECT_EQ(n.triangles.size(), before.triangles.size());
}

mesh triangleOfArea(double area, bool vertical)
{
    mesh m;
    const double s = std::sqrt(2.0 * area);
    m.add_point(P(0, 0, 0));
    if (vertical) {
        m.add_point(P(s, 0, 0));
        m.add_point(P(0, 0, s));
    } else {
        // right-handed (P2 - P1) x (P3 - P2) along +z
        m.add_point(P(s, 0, 0));
        m.add_point(P(0, s, 0));
    }
    m.add_triangle(mesh::_Triangle(0, 1, 2));
    return m;
}

TEST(Refine, Area_ThreeLevelsVerticalAndBadLimits)
{
    mesh m = triangleOfArea(10.0, false);
    IA3D::mesh_refine_Area r(m);
    r.refine(1.0, 1.2217304763960306);
    EXPECT_EQ(m.triangles.size(), 27u);
    EXPECT_EQ(m.points.size(), 3u + 13u);
    mesh big = triangleOfArea(10.0, false);
    IA3D::mesh_refine_Area(big).refine(10.5, 1.2217304763960306);
    EXPECT_EQ(big.triangles.size(), 1u);
    mesh wall = triangleOfArea(10.0, true);
    IA3D::mesh_refine_Area(wall).refine(1.0, 1.2217304763960306);
    EXPECT_EQ(wall.triangles.size(), 1u);
    for (double limit : {0.0, -1.0, std::nan("")}) {
        mesh t = triangleOfArea(10.0, false);
        IA3D::mesh_refine_Area(t).refine(limit, 1.2217304763960306);
        EXPECT_EQ(t.triangles.size(), 1u);
        EXPECT_EQ(t.normals.size(), 1u);
    }
}

mesh facingTriangles(double gap)
{
    mesh m;
    for (P p : {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, gap), P(1, 0, gap), P(0, 1, gap)})
        m.add_point(p);
    m.add_triangle(mesh::_Triangle(0, 1, 2));
    m.add_triangle(mesh::_Triangle(3, 5, 4));
    m.calculate_normals();
    return m;
}

TEST(Erode, FacingTriangles_TwoRegionsImploded)
{
    mesh m = facingTriangles(0.5);
    IA3D::mesh_erode e(m);
    e.find_centroids();
    e.find_opposed_triangles(2.0, -0.4);
    EXPECT_EQ(e.opposed, (std::vector<std::size_t>{0, 1}));
    e.find_neighbours();
    EXPECT_EQ(e.find_connected_regions(), 2);
    e.implode_connected_regions();
    EXPECT_EQ(m.triangles[0].t1, m.triangles[0].t2);
    EXPECT_EQ(m.triangles[0].t2, m.triangles[0].t3);
    EXPECT_EQ(m.triangles[1].t1, m.triangles[1].t3);
}

TEST(Erode, FacingTrianglesFarFromTheOrigin_StillFound)
{
    // The same facing pair ten thousand kilometres along x: every centroid pair closer than the
    // distance is tested, wherever it lies.
    mesh m = facingTriangles(0.5);
    for (P& p : m.points)
        p.x += 1e10;
    IA3D::mesh_erode e(m);
    e.find_centroids();
    e.find_opposed_triangles(2.0, -0.4);
    EXPECT_EQ(e.opposed, (std::vector<std::size_t>{0, 1}));
}

TEST(Erode, StrictLimits_DistanceAndCosine)
{
    mesh m = facingTriangles(0.5);
    IA3D::mesh_erode at(m);
    at.find_centroids();
    at.find_opposed_triangles(0.5, -0.4); // centroid distance exactly 0.5
    EXPECT_TRUE(at.opposed.empty());
    at.find_opposed_triangles(2.0, -1.0); // dot product exactly -1
    EXPECT_TRUE(at.opposed.empty());
    at.find_neighbours();
    EXPECT_EQ(at.find_connected_regions(), 0);
    mesh again = facingTriangles(0.5);
    IA3D::mesh_erode twice(again);
    twice.find_centroids();
    twice.find_opposed_triangles(2.0, -0.4);
    twice.find_neighbours();
    EXPECT_EQ(twice.find_connected_regions(), 2);
    EXPECT_EQ(twice.find_connected_regions(), 0); // states are not reset
}

TEST(Erode, PartnerTwice_ListedTwiceKeptOnce)
{
    mesh m = facingTriangles(0.5);
    m.add_point(P(0, 0, -0.5));
    m.add_point(P(1, 0, -0.5));
    m.add_point(P(0, 1, -0.5));
    m.add_triangle(mesh::_Triangle(6, 8, 7));
    m.calculate_normals();
    IA3D::mesh_erode e(m);
    e.find_centroids();
    e.find_opposed_triangles(2.0, -0.4);
    EXPECT_EQ(std::count(e.opposed.begin(), e.opposed.end(), 0u), 2);
    mesh copy = m;
    IA3D::mesh_erode keepOpp(copy);
    keepOpp.opposed = e.opposed;
    keepOpp.make_mesh_from_opposed_triangles();
    EXPECT_EQ(copy.triangles.size(), e.opposed.size());
    IA3D::mesh_erode keepRest(m);
    keepRest.opposed = e.opposed;
    keepRest.make_mesh_from_not_opposed_triangles();
    EXPECT_TRUE(m.triangles.empty());
    EXPECT_EQ(keepRest.opposed, (std::vector<std::size_t>{0, 1, 2}));
}

TEST(Erode, Torus_IndexedAgainstLiteral)
{
    mesh t = meshfixtures::torus(3, 0.4, 60, 24);
    IA3D::mesh_erode e(t);
    e.find_centroids();
    e.find_opposed_triangles(1.0, -0.4);
    EXPECT_FALSE(e.opposed.empty());
    EXPECT_EQ(e.opposed, literal::opposed(t, 1.0, -0.4));
}

} // namespace
