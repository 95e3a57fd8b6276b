// The luminescence solvers on a point source 5 mm below the top of the 60 × 40 × 20 mm slab.
//
// BM_NNLSRun: the NNLS widget's whole run (sampling, four passes of forward matrix, solve,
// threshold and refinement) with the MKLNNLS or TSNNLS solver, on surfaces of 2, 1.5 and 1.25 mm
// node spacing. Its baseline in the same run is one product (m × n)·(n × n) of the final augmented
// pass's shape (samples + voxels rows, voxels columns); "gemm_ratio" is run / product.
// BM_ARTSweeps / BM_BuildG: ten ART sweeps over a forward matrix of 800 × 25,000 and
// 3,000 × 40,000, against building that matrix (BTOM_build_G) for the same samples and grid;
// "sweeps_ratio" is sweeps / build.
// BM_ResultFileRoundTrip / BM_ResultFileSameBytes (the file's bytes written and read with QFile) /
// BM_ResultHexBaseline: a result file of 4 simulated and 4 measured maps
// of 100,000 vertices, its surface (100,000 vertices, 200,000 triangles) and 10,000 voxels written
// through the result container as the palette's writer writes them, then read back as its reader
// does (the container's document, every text decoded straight from the file's bytes); against QByteArray::toHex of
// the same bytes.

#include "SameBytes.h"
#include "SlabFixture.h"

#include "core/BTOM_Core_ART.h"
#include "widget/BTOMNNLS.h"

#include "hxanalysis/results/AnalysisResultXMLWrapper.h"
#include "hxanalysis/results/HexText.h"
#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxrecon3d/model/GreenFunctionCalculation.h"

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <QApplication>
#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

// The steady clock never runs backwards, so a difference of two readings is not upset when the
// system time is set.
double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// Seconds of one product (m × n)·(n × n), the fastest of three.
double gemmSeconds(int m, int n)
{
    // The fill keeps the product's values tame: each element of C is n · 0.5 · (1 / n), about 0.5,
    // for any shape. The sizes are multiplied as size_t, so large shapes do not overflow int.
    std::vector<float> A(size_t(m) * n, 0.5f), B(size_t(n) * n, 1.0f / float(n)), C(size_t(m) * n);
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const double t = now();
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, m, n, n, 1.0f, A.data(), n, B.data(), n, 0.0f, C.data(), n);
        benchmark::DoNotOptimize(C.data());
        best = std::min(best, now() - t);
    }
    return best;
}

/// The slab at node spacing \a step with the noise-free surface data of a source of 1e6 photons/s
/// at (0, 0, 15).
struct PointSource {
    // The constructor makes info from mesh, and members are initialised in the order of their
    // declaration, so mesh must stay in front of info.
    IA3D::mesh mesh;
    Recon3DInfo info;
    std::vector<std::vector<float>> measured;

    explicit PointSource(double step) : mesh(slab::box(60, 40, 20, step)), info(slab::input(mesh))
    {
        const std::vector<unsigned long> top = slab::topVertices(mesh, 20.0);
        // One map for each of the two bands, with an entry for every mesh vertex. Vertices that
        // are not on the top face keep the value 0.
        measured.assign(2, std::vector<float>(mesh.points.size(), 0.0f));
        IA3D::mesh::_Point source;
        source.x = 0.0;
        source.y = 0.0;
        source.z = 15.0;
        for (unsigned long k = 0; k < 2; ++k) {
            VTNT::Vector<float> strength(1, 1e6f);
            std::vector<unsigned long> vertices = top;
            VTNT::Vector<float> values(int(top.size()), 0.0f);
            GreenFunctionCalculation::get_emission_values(values, info, k, {source}, strength, vertices);
            // The values come back in the order of the top list, so entry i belongs to vertex
            // top[i] of the whole mesh.
            for (size_t i = 0; i < top.size(); ++i)
                measured[k][top[i]] = values[int(i)];
        }
    }
};

void BM_NNLSRun(benchmark::State& state)
{
    const int solver = int(state.range(0));
    // The benchmark's arguments are integers, so the spacing is passed in hundredths of a
    // millimetre: 125 becomes 1.25.
    const double step = double(state.range(1)) / 100.0;
    PointSource fixture(step);
    long samples = 0, voxels = 0;
    for (auto _ : state) {
        // A new widget for each iteration keeps results of one run out of the next; making and
        // destroying it is part of the measured time.
        BTOMNNLS widget;
        *widget.m_pReconInfo = fixture.info;
        widget.m_oIAMesh = fixture.mesh;
        widget.m_vMeasuredPhotonDensity = fixture.measured;
        qobject_cast<QComboBox*>(widget.parameters()[QStringLiteral("NNLSSolver")].m_pWidget)->setCurrentIndex(solver);
        // reconstruct is only reached when the parameters were taken over, since the || stops at
        // the first failure.
        if (!widget.setupGUIParamsters() || widget.reconstruct(widget.m_vMeasuredPhotonDensity, nullptr) != HXS_NO_PROBLEM) {
            state.SkipWithError("the run failed");
            return;
        }
        // Counted afresh in each iteration and read while the widget still lives, so the counters
        // describe the last run and not a sum over runs.
        samples = 0;
        for (const auto& image : widget.sampledVertices())
            samples += long(image.size());
        voxels = long(widget.m_oResultGrid.getActiveVoxelList()->size());
    }
    state.counters["samples"] = double(samples);
    state.counters["final_voxels"] = double(voxels);
    // Measured after the loop and therefore outside the run's own time. The lower bound of 1
    // covers a run that ends with no voxels: gemmSeconds would otherwise divide by zero and pass
    // cblas_sgemm a leading dimension of 0.
    const double gemm = gemmSeconds(int(samples + voxels), int(std::max(1L, voxels)));
    state.counters["gemm_ms"] = gemm * 1e3;
}

/// A forward matrix of about \a rows × \a cols: the first rows / 2 surface points of a slab of
/// 1 mm spacing seen in both bands, over a grid filling the slab whose voxel edge gives about
/// \a cols voxels.
struct ARTSystem {
    // The initialisers below run in this order before the constructor's body, so info can be made
    // from the finished mesh.
    IA3D::mesh mesh = slab::box(60, 40, 20, 1.0);
    Recon3DInfo info = slab::input(mesh);
    fVolumeGrid grid;
    std::vector<std::vector<unsigned long>> sampled;
    std::vector<std::vector<SampledVertices>> samples;

    ARTSystem(int rows, int cols)
    {
        // The voxel edge is corrected until the grid holds the wanted count to a per cent or so.
        double edge = std::cbrt(60.0 * 40.0 * 20.0 / double(cols));
        // The voxel count goes with the inverse cube of the edge, so the edge is corrected by the
        // cube root of the count's ratio. For 25,000 columns it starts at the cube root of 48,000
        // / 25,000, about 1.243; if that gave 27,000 voxels, the next edge would be 1.243 · 1.026,
        // about 1.275. The grid is made at most four times, and the last one is kept even if it is
        // further off than one per cent.
        for (int k = 0; k < 4; ++k) {
            grid.generateVolumeGridwithinSurface(mesh, float(edge), 1.0f, 1.0f, 1.0);
            const double count = double(grid.getActiveVoxelList()->size());
            // An empty grid also ends the search, because a count of 0 would turn the edge into 0.
            if (!(count > 0.0) || std::fabs(count / cols - 1.0) < 0.01)
                break;
            edge *= std::cbrt(count / double(cols));
        }
        const std::vector<unsigned long> top = slab::topVertices(mesh, 20.0);
        for (int k = 0; k < 2; ++k) {
            // Half of the rows come from each band: 800 rows mean the first 400 top vertices,
            // twice. A surface with fewer top vertices gives fewer rows, which is why the
            // benchmarks report the matrix's real size.
            std::vector<unsigned long> indices(top.begin(), top.begin() + std::min<size_t>(top.size(), size_t(rows / 2)));
            // sampled feeds the matrix and samples feeds the data vector. Both are filled from the
            // same indices in the same order, so that a row and its measurement belong to the same
            // vertex and band.
            sampled.push_back(indices);
            std::vector<SampledVertices> image;
            for (const unsigned long v : indices) {
                SampledVertices s;
                s.m_nVertexIndex = int32_t(v);
                // A made-up spot that fades with the distance from the centre: a vertex at (3, 4)
                // is 5 away and gets 1000 · e^(−0.25), about 779, and the normalised value 0.779.
                s.m_dPhotonDensity = 1e3 * std::exp(-0.05 * std::hypot(mesh.points[v].x, mesh.points[v].y));
                s.m_dNormalizedDensity = s.m_dPhotonDensity / 1e3;
                image.push_back(s);
            }
            samples.push_back(image);
        }
        // Done in the constructor, so the table is ready before the first BTOM_build_G on this
        // system and its cost stays out of both timings.
        GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.002f, 100000);
    }
};

// The systems live in one static map, so BM_BuildG and BM_ARTSweeps work on the same samples and
// grid for the same arguments, which makes their times comparable.
std::map<std::pair<int, int>, std::unique_ptr<ARTSystem>>& artSystems()
{
    static std::map<std::pair<int, int>, std::unique_ptr<ARTSystem>> systems;
    return systems;
}

// Makes the system at the first request for this pair. The map holds pointers, so a returned
// reference stays valid when further systems are added.
ARTSystem& artSystem(int rows, int cols)
{
    auto& p = artSystems()[{rows, cols}];
    if (!p)
        p = std::make_unique<ARTSystem>(rows, cols);
    return *p;
}

void BM_BuildG(benchmark::State& state)
{
    ARTSystem& s = artSystem(int(state.range(0)), int(state.range(1)));
    VTNT::Matrix<float> G;
    for (auto _ : state) {
        // Starts from an empty matrix each time, so no iteration finds the storage of the one
        // before.
        VTNT::Matrix<float> built;
        GreenFunctionCalculation::BTOM_build_G(built, s.info, s.sampled, s.grid);
        benchmark::DoNotOptimize(built.num_rows());
        // Kept beyond the iteration for the size counters below.
        G = built;
    }
    state.counters["rows"] = G.num_rows();
    state.counters["cols"] = G.num_cols();
}

void BM_ARTSweeps(benchmark::State& state)
{
    ARTSystem& s = artSystem(int(state.range(0)), int(state.range(1)));
    VTNT::Matrix<float> G;
    // Built ahead of the loop: only the sweeps are timed, and BM_BuildG measures this step by
    // itself.
    GreenFunctionCalculation::BTOM_build_G(G, s.info, s.sampled, s.grid);
    QMap<QString, ReconGUIParameter> table;
    // The core is given its settings as text in a parameter table. TotalIteration sets the ten
    // sweeps this case is about.
    const std::pair<const char*, const char*> values[] = {{"TotalIteration", "10"}, {"RARTIteration", "5"},
                                                          {"EqualityThreshold", "10"}, {"UseInequality", "1"},
                                                          {"CutoffThreshold", "1"}};
    for (const auto& v : values)
        table[QString::fromLatin1(v.first)].m_strValue = QString::fromLatin1(v.second);
    std::vector<std::vector<float>> simulated(2, std::vector<float>(s.mesh.points.size(), 0.0f)), measured = simulated;
    // The core is handed the table's address, so the table is declared first and is destroyed
    // after the core.
    BTOM_Core_ART core(s.info, simulated, measured, &table, s.samples);
    VTNT::Vector<float> y(G.num_rows(), 0.0f), w(G.num_rows(), 0.0f);
    // The row number runs on over both bands. With 800 rows the first band fills rows 0 to 399 and
    // the second 400 to 799; starting again at 0 for each band would overwrite the first one's
    // data.
    int r = 0;
    for (const auto& image : s.samples)
        for (const SampledVertices& v : image) {
            y[r] = float(v.m_dPhotonDensity);
            w[r++] = float(v.m_dNormalizedDensity);
        }
    for (auto _ : state) {
        // The access order is worked out anew for each run and counts towards the time.
        VTNT::Vector<long> order = core.getAccessOrder();
        VTNT::Vector<float> x = core.run_Micro_ART(G, y, w, order);
        benchmark::DoNotOptimize(x.dim());
    }
    state.counters["rows"] = G.num_rows();
    state.counters["cols"] = G.num_cols();
}

constexpr size_t kVertices = 100000, kTriangles = 200000, kVoxels = 10000, kMaps = 4;

struct ResultArrays {
    std::vector<std::vector<float>> maps; ///< simulated then measured
    std::vector<float> vertices, voxels;
    std::vector<unsigned int> triangles;

    ResultArrays()
    {
        // Maps 0 to 3 are the simulated set and 4 to 7 the measured one; writeResult relies on
        // this split.
        maps.assign(2 * kMaps, std::vector<float>(kVertices));
        // Each map is the same falling pattern with its own scale, so no two are equal. Vertex
        // 1097 of map 2 gets e^(−100 / 100) · 3, about 1.104.
        for (size_t m = 0; m < maps.size(); ++m)
            for (size_t v = 0; v < kVertices; ++v)
                maps[m][v] = float(std::exp(-double(v % 997) / 100.0) * double(m + 1));
        vertices.resize(3 * kVertices);
        for (size_t i = 0; i < vertices.size(); ++i)
            vertices[i] = float(i % 6000) * 0.01f;
        triangles.resize(3 * kTriangles);
        // The modulo keeps each index below the number of vertices: i = 13 gives 102,947 % 100,000
        // = 2,947. The product reaches about 4.75e9 for the last index, more than 32 bits hold, so
        // it must be computed in a 64-bit size_t before the cast.
        for (size_t i = 0; i < triangles.size(); ++i)
            triangles[i] = unsigned(i * 7919 % kVertices);
        // Four floats for each voxel; readResult asks for the same 4 · kVoxels.
        voxels.resize(4 * kVoxels);
        for (size_t i = 0; i < voxels.size(); ++i)
            voxels[i] = float(i % 400) * 0.25f;
    }
    // The size of the raw numbers, not of the file. All arrays hold 4-byte elements: 800,000 +
    // 300,000 + 40,000 + 600,000 values make 6,960,000 bytes. An array of another element width
    // would need its own term here and in the check of BM_ResultFileRoundTrip.
    size_t bytes() const
    {
        return (2 * kMaps * kVertices + vertices.size() + voxels.size() + triangles.size()) * 4;
    }
};

const ResultArrays& resultArrays()
{
    static const ResultArrays a;
    return a;
}

// Tag names, nesting and value counts have to agree with readResult, which finds the blocks by
// name. Each writeOpenTag needs its closeOpenTag in reverse order to keep the XML well formed.
bool writeResult(const QString& strPath, const ResultArrays& a)
{
    AnalysisResultXMLWrapper w;
    if (!w.createXMLFile(strPath, QStringLiteral("2.0")))
        return false;
    QStringList lstMesh{QStringLiteral("Total.Vertices"), QStringLiteral("Total.Triangles")};
    QStringList lstMeshValues{QString::number(kVertices), QString::number(kTriangles)};
    w.writeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
    w.writeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Data"), lstMesh, lstMeshValues);
    w.writeHexAtomTag(QStringLiteral("HX3.0.SLA.Mesh.Vertices"), QStringLiteral("Text.Data"), a.vertices.data(), a.vertices.size());
    w.writeHexAtomTag(QStringLiteral("HX3.0.SLA.Mesh.Triangles"), QStringLiteral("Text.Data"), a.triangles.data(),
                      a.triangles.size());
    w.closeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Data"));
    w.closeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
    w.writeOpenTag(QStringLiteral("HX3.0.BTOM.Data"));
    for (int nSet = 0; nSet < 2; ++nSet) {
        const QString strBlock = nSet == 0 ? QStringLiteral("HX3.0.BTOM.Simulated.Photon.Density")
                                           : QStringLiteral("HX3.0.BTOM.Measured.Photon.Density");
        QStringList lstNames{QStringLiteral("Total.Vertices"), QStringLiteral("Total.WaveLengths")};
        QStringList lstValues{QString::number(kVertices), QString::number(kMaps)};
        w.writeOpenTag(strBlock + QStringLiteral(".Data"), lstNames, lstValues);
        // Every map becomes an element of its own under the same tag name, so only the order tells
        // them apart. The second set starts at map 4: set 1 with i = 2 writes map 6.
        for (size_t i = 0; i < kMaps; ++i)
            w.writeHexAtomTag(strBlock + QStringLiteral(".Values"), QStringLiteral("Text.Data"),
                              a.maps[nSet * kMaps + i].data(), kVertices);
        w.closeOpenTag(strBlock + QStringLiteral(".Data"));
    }
    QStringList lstVolume{QStringLiteral("Total.Voxels"), QStringLiteral("Voxel.Size")};
    QStringList lstVolumeValues{QString::number(kVoxels), QStringLiteral("1.25")};
    w.writeOpenTag(QStringLiteral("HX3.0.BTOM.Volume.Data"), lstVolume, lstVolumeValues);
    w.writeHexAtomTag(QStringLiteral("HX3.0.BTOM.Volume"), QStringLiteral("Text.Data"), a.voxels.data(), a.voxels.size());
    w.closeOpenTag(QStringLiteral("HX3.0.BTOM.Volume.Data"));
    w.closeOpenTag(QStringLiteral("HX3.0.BTOM.Data"));
    // This closes the root element, under which readResult looks for the two data blocks; it is
    // not opened in this function.
    w.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
    // The answer of close decides the result, so a file that could not be finished counts as not
    // written.
    return w.close();
}

/// Reads the file as the palette's reader does; the number of values decoded.
size_t readResult(const QString& strPath)
{
    AnalysisResultXMLWrapper w;
    // Must be set before the file is loaded, as it governs how the loading treats the long hex
    // texts.
    w.m_oReader.setLongHexValues(CPLXMLReader::LongHexValues::KeptInText);
    if (!w.loadXMLFile(strPath))
        return 0;
    size_t nValues = 0;
    const auto text = [&](const QDomElement& e) { return w.m_oReader.getAttributeText(e, QStringLiteral("Text.Data")); };
    // A text that does not decode to the n expected values adds nothing, so a damaged or missing
    // block shows up as a total that is too small instead of stopping the read.
    const auto decode = [&](const QDomElement& e, size_t n) {
        std::vector<float> v;
        if (HXHexText::decode(text(e), n, v))
            nValues += v.size();
    };
    const QDomElement oRoot = w.m_oReader.getRootElement();
    // A missing element makes firstChildElement return a null element, on which the next call is
    // still allowed, so the chain needs no checks in between.
    const QDomElement oMesh = oRoot.firstChildElement(QStringLiteral("HX3.0.SLA.Data")).firstChildElement(QStringLiteral("HX3.0.SLA.Mesh.Data"));
    decode(oMesh.firstChildElement(QStringLiteral("HX3.0.SLA.Mesh.Vertices")), 3 * kVertices);
    // The triangles are unsigned integers, while the lambda above decodes floats, so they need a
    // vector of their own.
    std::vector<unsigned int> vecTriangles;
    if (HXHexText::decode(text(oMesh.firstChildElement(QStringLiteral("HX3.0.SLA.Mesh.Triangles"))), 3 * kTriangles,
                          vecTriangles))
        nValues += vecTriangles.size();
    const QDomElement oData = oRoot.firstChildElement(QStringLiteral("HX3.0.BTOM.Data"));
    for (const char* pszBlock : {"HX3.0.BTOM.Simulated.Photon.Density", "HX3.0.BTOM.Measured.Photon.Density"}) {
        const QString strBlock = QString::fromLatin1(pszBlock);
        // Goes through all children of the block, whatever their names; four maps add 400,000
        // values for each set.
        for (QDomElement e = oData.firstChildElement(strBlock + QStringLiteral(".Data")).firstChildElement(); !e.isNull();
             e = e.nextSiblingElement())
            decode(e, kVertices);
    }
    decode(oData.firstChildElement(QStringLiteral("HX3.0.BTOM.Volume.Data")).firstChildElement(), 4 * kVoxels);
    return nValues;
}

void BM_ResultFileRoundTrip(benchmark::State& state)
{
    const ResultArrays& a = resultArrays();
    // The folder is removed together with this object, so the pointer has to live until the last
    // use of the path.
    const std::unique_ptr<QTemporaryDir> pDir = hxbench::makeMemoryFolder();
    const QTemporaryDir& oDir = *pDir;
    const QString strPath = oDir.filePath(QStringLiteral("result.xml"));
    size_t nValues = 0;
    for (auto _ : state) {
        if (!writeResult(strPath, a)) {
            state.SkipWithError("the file could not be written");
            return;
        }
        nValues = readResult(strPath);
    }
    // Compares the count of the last iteration only: 1,740,000 values of 4 bytes must equal the
    // arrays' size. It checks how many values were decoded, not their contents.
    if (nValues * 4 != a.bytes())
        state.SkipWithError("the file did not read back");
    // The rate refers to the raw numbers, as in BM_ResultHexBaseline, so the two can be compared
    // directly. The size of the text file is given apart in file_MB.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.bytes()));
    state.counters["file_MB"] = double(QFile(strPath).size()) / 1e6;
}

/// The result file written once into \a oDir: its path, or empty (the case skipped) when it could
/// not be written.
QString writtenResult(benchmark::State& state, const QTemporaryDir& oDir)
{
    // The folder belongs to the caller, which must keep it alive as long as it uses the returned
    // path.
    const QString strPath = oDir.filePath(QStringLiteral("result.xml"));
    if (!writeResult(strPath, resultArrays())) {
        state.SkipWithError("the file could not be written");
        return QString();
    }
    return strPath;
}

/// The round trip's baseline: the bytes of the same result file written and read with QFile.
void BM_ResultFileSameBytes(benchmark::State& state)
{
    const std::unique_ptr<QTemporaryDir> pDir = hxbench::makeMemoryFolder();
    const QTemporaryDir& oDir = *pDir;
    const QString strPath = writtenResult(state, oDir);
    // The file is only needed for its length here; the plain bytes go to a second file beside it.
    if (!strPath.isEmpty())
        hxbench::sameBytesWithQFile(state, QFile(strPath).size(), oDir.filePath(QStringLiteral("plain.bin")));
}

/// The two halves of the round trip apart.
void BM_ResultFileWrite(benchmark::State& state)
{
    const ResultArrays& a = resultArrays();
    const std::unique_ptr<QTemporaryDir> pDir = hxbench::makeMemoryFolder();
    const QTemporaryDir& oDir = *pDir;
    const QString strPath = oDir.filePath(QStringLiteral("result.xml"));
    // Each iteration writes to the same path, so from the second one on an existing file is
    // replaced.
    for (auto _ : state)
        if (!writeResult(strPath, a))
            state.SkipWithError("the file could not be written");
}

void BM_ResultFileRead(benchmark::State& state)
{
    const std::unique_ptr<QTemporaryDir> pDir = hxbench::makeMemoryFolder();
    const QTemporaryDir& oDir = *pDir;
    // Written once before the loop, which leaves only loading and decoding in the time.
    const QString strPath = writtenResult(state, oDir);
    if (strPath.isEmpty())
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(readResult(strPath));
}

void BM_ResultHexBaseline(benchmark::State& state)
{
    const ResultArrays& a = resultArrays();
    QByteArray oBytes;
    // Joining the arrays happens before the timing, and the reserve avoids regrowing the buffer
    // while they are appended.
    oBytes.reserve(int(a.bytes()));
    for (const auto& m : a.maps)
        oBytes.append(reinterpret_cast<const char*>(m.data()), int(m.size() * 4));
    oBytes.append(reinterpret_cast<const char*>(a.vertices.data()), int(a.vertices.size() * 4));
    oBytes.append(reinterpret_cast<const char*>(a.triangles.data()), int(a.triangles.size() * 4));
    oBytes.append(reinterpret_cast<const char*>(a.voxels.data()), int(a.voxels.size() * 4));
    for (auto _ : state) {
        // Two characters for each byte: 6,960,000 bytes become 13,920,000 characters, in a new
        // array each time.
        QByteArray oHex = oBytes.toHex();
        benchmark::DoNotOptimize(oHex.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.bytes()));
}

} // namespace

// Real time is used here and below because waiting for files and work on other threads do not
// appear in the main thread's CPU time.
BENCHMARK(BM_ResultHexBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResultFileSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResultFileRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResultFileWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResultFileRead)->Unit(benchmark::kMillisecond)->UseRealTime();
// Two solvers by three spacings make six cases, each run once, so the counters come from that
// single run.
BENCHMARK(BM_NNLSRun)
    ->ArgsProduct({{0, 2}, {200, 150, 125}})
    ->ArgNames({"solver", "step_cm"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
// The argument pairs must stay the same as those of BM_ARTSweeps for its comparison with the build
// to hold.
BENCHMARK(BM_BuildG)->Args({800, 25000})->Args({3000, 40000})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ARTSweeps)->Args({800, 25000})->Args({3000, 40000})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A main of its own is needed because BM_NNLSRun creates widgets, and Qt requires a QApplication
// before the first of them.
int main(int argc, char** argv)
{
    // Fills in the platform only when the variable is unset or empty, and does so before
    // QApplication reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
