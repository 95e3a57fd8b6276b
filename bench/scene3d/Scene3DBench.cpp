// The 3D scene model against same-run baselines:
//  - binary STL load of a 500,000-facet closed ellipsoid (24 MB: parse, normals, zero-normal
//    clean-up, strips) against QFile::readAll of the same bytes (target 40x);
//  - Inventor read (ivRead and loadFromIV) of a ~200,000-vertex, ~400,000-triangle scene written
//    by exportToIVFile against splitting the same text into lines and words (target 6x), and the
//    export against writing the same bytes (target 10x);
//  - plane section (cut, grouping, thinning) of a 400,000-triangle closed surface against joining
//    the same segments' end points through a hash (target 3x).
// The ratios are printed after the run.

#include "HxBench.h"

#include "hxcore/scene3d/C3DLineSet.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSGManager.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <GL/glu.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

/// A closed ellipsoid of radii (20, 50, 15) mm: \a nLon meridians and \a nLat - 1 rings between
/// the poles, 2 nLon (nLat - 1) triangles facing outwards.
void ellipsoid(int nLon, int nLat, std::vector<float>& vertices, std::vector<unsigned int>& triangles)
{
    const double pi = 3.14159265358979323846;
    // Vertex 0 is the north pole, then come the rings from theta = pi / nLat downwards, then the
    // south pole. The triangle indices below rely on this order. The loop leaves out j = 0 and j =
    // nLat, where a whole ring would collapse into one point.
    vertices = {0.0f, 0.0f, 15.0f};
    for (int j = 1; j < nLat; ++j) {
        const double theta = pi * j / nLat;
        for (int i = 0; i < nLon; ++i) {
            const double phi = 2.0 * pi * i / nLon;
            vertices.push_back(float(20.0 * std::sin(theta) * std::cos(phi)));
            vertices.push_back(float(50.0 * std::sin(theta) * std::sin(phi)));
            vertices.push_back(float(15.0 * std::cos(theta)));
        }
    }
    vertices.insert(vertices.end(), {0.0f, 0.0f, -15.0f});
    // The south pole is the last vertex: with 400 meridians and nLat = 500 the rings hold 499 x
    // 400 = 199,600 vertices, so its index is 199,601.
    const unsigned int south = unsigned(vertices.size() / 3 - 1);
    // Gives the index of meridian i on ring j, where j runs from 1 to nLat - 1. The modulo closes
    // the seam: with nLon = 400, ring(1, 400) is 1, the same vertex as ring(1, 0), so no vertex is
    // doubled and the surface stays closed.
    auto ring = [nLon](int j, int i) { return unsigned(1 + (j - 1) * nLon + (i % nLon)); };
    triangles.clear();
    for (int i = 0; i < nLon; ++i)
        triangles.insert(triangles.end(), {0u, ring(1, i), ring(1, i + 1)});
    // Each pair of neighbouring rings gives nLon quads of two triangles. For 400 and 500 that is
    // 498 x 800 = 398,400, and the two polar fans of 400 bring the total to 399,200, the count
    // that BM_IvRead checks.
    for (int j = 1; j + 1 < nLat; ++j)
        for (int i = 0; i < nLon; ++i) {
            triangles.insert(triangles.end(), {ring(j, i), ring(j + 1, i), ring(j + 1, i + 1)});
            triangles.insert(triangles.end(), {ring(j, i), ring(j + 1, i + 1), ring(j, i + 1)});
        }
    // The two ring vertices are swapped against the north fan, because the winding seen from below
    // is reversed. Without the swap these facets would face inwards.
    for (int i = 0; i < nLon; ++i)
        triangles.insert(triangles.end(), {south, ring(nLat - 1, i + 1), ring(nLat - 1, i)});
}

// Ends the process when the mesh refuses the data, so no benchmark goes on to time an empty mesh.
// The counts passed to loadData are vertices and triangles, hence the divisions of the array sizes
// by 3.
void loadEllipsoid(C3DMesh& mesh, int nLon, int nLat)
{
    std::vector<float> v;
    std::vector<unsigned int> t;
    ellipsoid(nLon, nLat, v, t);
    if (!mesh.loadData(v.data(), v.size() / 3, t.data(), t.size() / 3, DiffColor{0.6f, 0.6f, 0.6f})) {
        std::fprintf(stderr, "the ellipsoid did not load\n");
        std::exit(1);
    }
}

// The directory is made on the first call and removed with its contents when the static is
// destroyed at exit, so the generated files last for the whole run.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Returns the encoded bytes by value. A caller must keep the array alive for as long as it uses
// constData().
QByteArray path(const char* pszName)
{
    return QFile::encodeName(folder().filePath(QString::fromLatin1(pszName)));
}

/// The STL file of 500,000 facets, written once.
const QByteArray& stlFile()
{
    // The lambda runs only on the first call. The benchmarks call this function ahead of their
    // timing loop, so making and exporting the mesh is not measured.
    static const QByteArray name = [] {
        C3DMesh mesh(QStringLiteral("3DMesh"));
        loadEllipsoid(mesh, 500, 501); // 2 x 500 x 500 facets
        const QByteArray p = path("ellipsoid.stl");
        if (!mesh.export2STL(p.constData()))
            std::exit(1);
        return p;
    }();
    return name;
}

/// The scene holding the ~400,000-triangle ellipsoid as "3DMesh".
C3DSGManager& ivScene()
{
    // Built on first use, when main already has its QApplication, and kept to the end of the
    // process. Its destructor therefore does not run among the static destructors, after the
    // application object has gone.
    static C3DSGManager* pManager = [] {
        auto* p = new C3DSGManager;
        loadEllipsoid(*p->get3DMesh(), 400, 500); // 199,602 vertices, 399,200 triangles
        return p;
    }();
    return *pManager;
}

// Exports the shared scene once. The splitting baseline, the reader and the writing baseline all
// take this one file, so their times refer to the same text.
const QByteArray& ivFile()
{
    static const QByteArray name = [] {
        const QByteArray p = path("ellipsoid.iv");
        if (!ivScene().exportToIVFile(p.constData()))
            std::exit(1);
        return p;
    }();
    return name;
}

void BM_StlReadAllBaseline(benchmark::State& state)
{
    // Fetching the name here may create the file, which must happen before the loop. decodeName
    // undoes the encodeName of path().
    const QString name = QFile::decodeName(stlFile());
    for (auto _ : state) {
        QFile file(name);
        file.open(QIODevice::ReadOnly);
        QByteArray bytes = file.readAll();
        // Hands the buffer to the benchmark library so that the compiler can't drop the read as
        // unused.
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_StlLoad(benchmark::State& state)
{
    const QByteArray name = stlFile();
    for (auto _ : state) {
        // A new mesh for each iteration, so the load starts from an empty object; its construction
        // and destruction are part of the time.
        C3DMesh mesh(QStringLiteral("3DMesh"));
        // The expected count is 2 x 500 x (501 - 1) and must follow the arguments in stlFile() if
        // they change.
        if (!mesh.loadFromSTL(name.constData()) || mesh.getNumOfTriangles() != 500000u)
            state.SkipWithError("the STL file did not load whole");
    }
}

void BM_IvSplitBaseline(benchmark::State& state)
{
    const QString name = QFile::decodeName(ivFile());
    for (auto _ : state) {
        QFile file(name);
        file.open(QIODevice::ReadOnly);
        const QByteArray text = file.readAll();
        size_t words = 0;
        // simplified() folds runs of white space and trims the ends, so indentation adds no empty
        // words. An empty line still counts as one, since splitting an empty array gives one empty
        // element; the sum only keeps the work alive.
        for (const QByteArray& line : text.split('\n'))
            words += size_t(line.simplified().split(' ').size());
        benchmark::DoNotOptimize(words);
    }
}

void BM_IvRead(benchmark::State& state)
{
    const QByteArray name = ivFile();
    for (auto _ : state) {
        C3DMesh mesh(QStringLiteral("3DMesh"));
        // 399,200 is 2 x 400 x (500 - 1), from the mesh sizes in ivScene().
        if (!mesh.loadFromIV(name.constData()) || mesh.getNumOfTriangles() != 399200u)
            state.SkipWithError("the Inventor file did not read whole");
    }
}

void BM_IvWriteBaseline(benchmark::State& state)
{
    // The text is read once outside the loop, so only writing is timed.
    QFile source(QFile::decodeName(ivFile()));
    source.open(QIODevice::ReadOnly);
    const QByteArray text = source.readAll();
    const QString name = QFile::decodeName(path("plain.iv"));
    for (auto _ : state) {
        QFile file(name);
        // Truncate makes each iteration write the full text into an emptied file instead of adding
        // to it.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        file.close();
    }
}

void BM_IvExport(benchmark::State& state)
{
    C3DSGManager& scene = ivScene();
    // A name of its own, so that the repeated export does not overwrite the file that ivFile()
    // gives to the other benchmarks.
    const QByteArray name = path("export.iv");
    for (auto _ : state)
        if (!scene.exportToIVFile(name.constData()))
            state.SkipWithError("the export failed");
}

/// The ~400,000-triangle ellipsoid cut by the plane y = 0.3 (through the long axis).
struct SectionCase {
    C3DMesh mesh{QStringLiteral("organ")};
    // The tesselator is made before the constructor body hands it to the mesh, and the destructor
    // here is what deletes it.
    GLUtesselator* pTess = gluNewTess();
    // A normal followed by an offset. The baseline reads only the offset and takes it as a height
    // in y, so another normal would also need a change there. At 0.3 the plane misses the meridian
    // phi = 0, whose vertices lie at y = 0.
    double plane[4] = {0.0, 1.0, 0.0, 0.3};
    SectionCase()
    {
        loadEllipsoid(mesh, 400, 500);
        mesh.setTesselator(pTess);
    }
    ~SectionCase() { gluDeleteTess(pTess); }
};

SectionCase& sectionCase()
{
    // Both section benchmarks cut this one mesh, which is loaded on the first call and kept until
    // the process ends.
    static SectionCase* p = new SectionCase;
    return *p;
}

/// The crossing segments of the triangles, joined end to end through a hash of the end points.
void BM_SectionHashJoinBaseline(benchmark::State& state)
{
    SectionCase& c = sectionCase();
    const std::vector<float>& v = c.mesh.vertices();
    const unsigned long nTriangles = c.mesh.getNumOfTriangles();
    for (auto _ : state) {
        struct Point {
            double x, y, z;
        };
        std::vector<std::pair<Point, Point>> segments;
        for (unsigned long t = 0; t < nTriangles; ++t) {
            unsigned int a[3];
            c.mesh.getTriangle(t, a[0], a[1], a[2]);
            Point cut[2];
            int n = 0;
            // The signs around a triangle change either never or exactly twice, so the search can
            // stop at the second crossing.
            for (int e = 0; e < 3 && n < 2; ++e) {
                const float* p = &v[3 * a[e]];
                const float* q = &v[3 * a[(e + 1) % 3]];
                const double dp = p[1] - c.plane[3], dq = q[1] - c.plane[3];
                // A vertex lying on the plane counts as the positive side. Both triangles at an
                // edge thus agree on whether it is cut, and dp - dq can't be zero below.
                if ((dp < 0) == (dq < 0))
                    continue;
                // For end points at y = 0.1 and y = 0.9, dp is -0.2 and dq is 0.6, so s = 0.25 and
                // the point lands at 0.1 + 0.25 x 0.8 = 0.3.
                const double s = dp / (dp - dq);
                cut[n++] = Point{p[0] + s * (q[0] - p[0]), p[1] + s * (q[1] - p[1]), p[2] + s * (q[2] - p[2])};
            }
            if (n == 2)
                segments.push_back({cut[0], cut[1]});
        }
        // Rounds x and z to 1/10,000 mm, so 1.23456 becomes 12346. Neighbouring triangles may
        // compute a shared point from opposite ends of the edge, and the rounding absorbs the
        // small difference. y is left out because it is the same for every cut point.
        auto key = [](const Point& p) {
            return (long long)std::llround(p.x * 1e4) * 73856093LL ^ (long long)std::llround(p.z * 1e4) * 19349663LL;
        };
        // A multimap, since two segments meet at each point of a closed curve; each segment is
        // entered under both of its ends.
        std::unordered_multimap<long long, size_t> ends;
        for (size_t i = 0; i < segments.size(); ++i) {
            ends.emplace(key(segments[i].first), i);
            ends.emplace(key(segments[i].second), i);
        }
        std::vector<char> used(segments.size(), 0);
        size_t polylines = 0;
        // Every segment not yet used starts a new polyline and is followed from its second end
        // only, which suffices on closed curves because the walk comes back to the start.
        for (size_t i = 0; i < segments.size(); ++i) {
            if (used[i])
                continue;
            ++polylines;
            used[i] = 1;
            Point end = segments[i].second;
            for (;;) {
                bool next = false;
                auto range = ends.equal_range(key(end));
                for (auto it = range.first; it != range.second; ++it) {
                    // The segment just walked is also stored under this key; its mark stops the
                    // walk from turning back.
                    if (used[it->second])
                        continue;
                    used[it->second] = 1;
                    const auto& s = segments[it->second];
                    // The segments have no common direction, so the walk goes on from whichever
                    // end does not match the current one.
                    end = key(s.first) == key(end) ? s.second : s.first;
                    next = true;
                    break;
                }
                if (!next)
                    break;
            }
        }
        benchmark::DoNotOptimize(polylines);
    }
}

void BM_Section(benchmark::State& state)
{
    SectionCase& c = sectionCase();
    for (auto _ : state) {
        C3DLineSet* pSet = c.mesh.get3DLineSet(c.plane);
        if (pSet)
            pSet->groupSegments(); // joined into polylines and thinned, as the plot data asks
        // A plane cuts an ellipsoid in one closed curve, so more than one polyline after grouping
        // means the joining left gaps. The null test comes first, and -1 in the message stands for
        // no line set at all.
        if (!pSet || pSet->getNumSegments() != 1) {
            const std::string why = "the section is not one closed polyline: " +
                                    std::to_string(pSet ? pSet->getNumSegments() : -1);
            state.SkipWithError(why.c_str());
        }
    }
}

// The third field repeats the name of the baseline entry and the fourth is the target ratio;
// baselines carry nullptr and 0.
const hxbench::RatioEntry kEntries[] = {
    {"StlReadAllBaseline", BM_StlReadAllBaseline, nullptr, 0},
    {"StlLoad", BM_StlLoad, "StlReadAllBaseline", 40.0},
    {"IvSplitBaseline", BM_IvSplitBaseline, nullptr, 0},
    {"IvRead", BM_IvRead, "IvSplitBaseline", 6.0},
    {"IvWriteBaseline", BM_IvWriteBaseline, nullptr, 0},
    {"IvExport", BM_IvExport, "IvWriteBaseline", 10.0},
    {"SectionHashJoinBaseline", BM_SectionHashJoinBaseline, nullptr, 0},
    {"Section", BM_Section, "SectionHashJoinBaseline", 3.0},
};

} // namespace

int main(int argc, char** argv)
{
    auto busy = hxbench::takeBusyOption(argc, argv);
    // The scene export shows a wait cursor: a GUI application, on no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt chooses its platform plugin in this constructor, so the variable above has to be set
    // before it.
    QApplication app(argc, argv);
    // On Unix the QApplication constructor adopts the user's locale. Setting the numeric part back
    // afterwards keeps the decimal point in text that goes through the C library.
    std::setlocale(LC_NUMERIC, "C");
    return hxbench::runRatioBenchmarks(kEntries, argc, argv);
}
