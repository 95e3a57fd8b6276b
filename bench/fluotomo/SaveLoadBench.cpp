// Saving and loading a fluorescence tomography result with the palette's own writer and reader:
// 9 measured and 9 fitted maps over a surface of about 100,000 vertices (a 60 × 40 × 20 mm box
// of 0.3 mm cells), a small source volume and the result rows, written to a temporary file and
// read back (BM_ResultSaveLoad), against BM_HexOfTheMaps, `QByteArray::toHex` of the same map
// bytes. BM_ResultSave and BM_ResultLoad time the writing and the reading alone;
// BM_StripsInOneGo the strips the reading builds for the surface.

#include "SameBytes.h"
#include "SlabFixture.h"
#include "StripsBench.h"

#include "palette/CHXSQTOMPalette.h"

#include <benchmark/benchmark.h>

#include "FluoBench.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <random>

namespace {

struct SavedResult {
    std::unique_ptr<CHXSQTOMPalette> palette;
    std::unique_ptr<QTemporaryDir> pDir = hxbench::makeMemoryFolder(); ///< the result files and the baseline's
    int vertices = 0;
};

SavedResult& savedResult()
{
    static SavedResult* p = [] {
        fluobench::ensureGuiApplication();
        auto* s = new SavedResult;
        s->palette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
        auto r = std::make_unique<QTOMResultRecord>();
        const IA3D::mesh m = slab::box(-30, 30, -20, 20, 0, 20, 0.3);
        std::vector<float> xyz;
        for (const auto& q : m.points) {
            xyz.push_back(float(q.x));
            xyz.push_back(float(q.y));
            xyz.push_back(float(q.z));
        }
        std::vector<unsigned int> tri;
        for (const auto& t : m.triangles) {
            tri.push_back(unsigned(t.t1));
            tri.push_back(unsigned(t.t2));
            tri.push_back(unsigned(t.t3));
        }
        r->m_oMesh.loadData(xyz.data(), m.points.size(), tri.data(), m.triangles.size(), DiffColor());
        s->vertices = int(m.points.size());
        r->m_nMeshVertices = s->vertices;
        r->m_nImageCount = 9;
        std::mt19937 engine(5);
        std::uniform_real_distribution<float> u(0.0f, 1e6f);
        for (int i = 0; i < 9; ++i) {
            const QString strKey = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            r->m_oWaveFilterNames << QString::number(i + 1);
            r->m_oClickNumbers << strKey;
            r->m_lstEmission << QStringLiteral("800");
            r->m_lstExcitation << QStringLiteral("745");
            r->m_oDynamicRanges << 1000.0f;
            std::vector<float> measured(size_t(s->vertices)), fitted(size_t(s->vertices));
            for (int v = 0; v < s->vertices; ++v) {
                measured[size_t(v)] = u(engine);
                fitted[size_t(v)] = u(engine);
            }
            r->m_oMeasuredMaps.push_back(std::move(measured));
            r->m_oSimulatedMaps.push_back(std::move(fitted));
        }
        std::vector<C3DVolume::Voxel> voxels;
        for (int k = 0; k < 27; ++k) {
            C3DVolume::Voxel v;
            v.x = float(k % 3);
            v.y = float(k / 3 % 3);
            v.z = float(9 + k / 9);
            v.id = k;
            v.intensity = float(1 + k);
            voxels.push_back(v);
        }
        r->m_oVolume.setVoxels(voxels, 1.25f);
        r->m_oResultNames << QStringLiteral("Final voxel size (mm)") << QStringLiteral("Number of voxels");
        r->m_oResultValues << QStringLiteral("1.25") << QStringLiteral("27");
        s->palette->m_pShownRecord = std::move(r);
        return s;
    }();
    return *p;
}

/// Reads the result file at \a strPath as the palette does; false (the case skipped) when it
/// does not read back whole.
bool readBack(benchmark::State& state, SavedResult& s, const QString& strPath)
{
    QTOMResultRecord oRecord;
    QString strError;
    if (!s.palette->readResultFile(strPath, oRecord, strError) || oRecord.m_oMeasuredMaps.size() != 9) {
        state.SkipWithError(("the result file was not read back: " + strError.toStdString()).c_str());
        return false;
    }
    benchmark::DoNotOptimize(oRecord.m_oSimulatedMaps.data());
    return true;
}

void BM_ResultSaveLoad(benchmark::State& state)
{
    SavedResult& s = savedResult();
    const QString strPath = s.pDir->filePath(QStringLiteral("QTOM_1.xml"));
    for (auto _ : state) {
        if (!s.palette->writeResultFile(strPath)) {
            state.SkipWithError("the result file was not written");
            break;
        }
        if (!readBack(state, s, strPath))
            break;
    }
    state.counters["vertices"] = s.vertices;
    state.counters["MB"] = double(QFileInfo(strPath).size()) / 1e6;
}

/// The round trip's baseline: the bytes of the same result file written and read with QFile.
void BM_ResultSameBytes(benchmark::State& state)
{
    SavedResult& s = savedResult();
    const QString strPath = s.pDir->filePath(QStringLiteral("QTOM_3.xml"));
    if (!s.palette->writeResultFile(strPath)) {
        state.SkipWithError("the result file was not written");
        return;
    }
    hxbench::sameBytesWithQFile(state, QFileInfo(strPath).size(), s.pDir->filePath(QStringLiteral("plain.bin")));
}

void BM_ResultSave(benchmark::State& state)
{
    SavedResult& s = savedResult();
    const QString strPath = s.pDir->filePath(QStringLiteral("QTOM_2.xml"));
    for (auto _ : state)
        if (!s.palette->writeResultFile(strPath)) {
            state.SkipWithError("the result file was not written");
            break;
        }
    state.counters["vertices"] = s.vertices;
}

/// The reading alone, of a file written once.
void BM_ResultLoad(benchmark::State& state)
{
    SavedResult& s = savedResult();
    const QString strPath = s.pDir->filePath(QStringLiteral("QTOM_4.xml"));
    if (!s.palette->writeResultFile(strPath)) {
        state.SkipWithError("the result file was not written");
        return;
    }
    for (auto _ : state)
        if (!readBack(state, s, strPath))
            break;
}

void BM_HexOfTheMaps(benchmark::State& state)
{
    SavedResult& s = savedResult();
    const QTOMResultRecord& r = *s.palette->m_pShownRecord;
    for (auto _ : state) {
        for (const auto* pMaps : {&r.m_oMeasuredMaps, &r.m_oSimulatedMaps})
            for (const std::vector<float>& map : *pMaps) {
                const QByteArray oBytes = QByteArray::fromRawData(reinterpret_cast<const char*>(map.data()),
                                                                  int(map.size() * sizeof(float)));
                const QByteArray oHex = oBytes.toHex();
                benchmark::DoNotOptimize(oHex.constData());
            }
    }
    state.counters["vertices"] = s.vertices;
}

/// The strips of the result's surface alone, as loading builds them, and through the builder's
/// phases that give the same strips for any vertex numbers.
void BM_StripsInOneGo(benchmark::State& state)
{
    hxbench::stripsInOneGo(state, savedResult().palette->m_pShownRecord->m_oMesh.faceSets().first().vecTriangles);
}

void BM_StripsThroughThePhases(benchmark::State& state)
{
    hxbench::stripsThroughThePhases(state, savedResult().palette->m_pShownRecord->m_oMesh.faceSets().first().vecTriangles);
}

} // namespace

BENCHMARK(BM_StripsInOneGo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StripsThroughThePhases)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HexOfTheMaps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResultSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ResultSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResultSaveLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ResultLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
