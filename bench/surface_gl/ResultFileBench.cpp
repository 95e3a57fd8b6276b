// The surface result file: saving and loading back a shown mesh and its original of 200k
// vertices and 400k triangles each through the palette, against writing and reading the same
// number of bytes with QFile. The palette works on an opened structured-light sequence whose
// window draws with OpenGL, so this runs under an X server. StripsInOneGo400k times the strips
// the loading builds for the mesh alone.

#include "HxBench.h"
#include "SameBytes.h"
#include "SequenceWindowBench.h"
#include "StripsBench.h"

#include "HXStructuredLightGenerator.h"
#include "palette/CHXSMeshTPalette.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

namespace {

/// A generated structured-light sequence opened with its window, its 3D mesh a grid surface of
/// 200k vertices (400 × 500) and 400k triangles, the original mesh a copy.
struct OpenedMeshSequence : hxbench::SequenceWindow {
    QTemporaryDir root;
    std::unique_ptr<QTemporaryDir> pFiles = hxbench::makeMemoryFolder(); ///< the result file and its baseline
    QString folder;
    std::unique_ptr<CHXSMeshTPalette> pPalette;
    QString path;
    qint64 nBytes = 0;

    OpenedMeshSequence()
    {
        hxformats::setApplicationSupportRoot(root.path() + QStringLiteral("/support"));
        folder = hxacqgen::writeStructuredLightSequence(root.path(), QStringLiteral("Dome"), hxacqgen::StructuredLightSpec());
        if (folder.isEmpty())
            return;
        if (!open(folder))
            return;
        pPalette = std::make_unique<CHXSMeshTPalette>();
        pPalette->onSequenceAdded(pSequence);
        pPalette->onSequenceChanged(pSequence);

        const int nx = 400, ny = 500;
        std::vector<float> v;
        std::vector<unsigned int> t;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                v.push_back(0.1f * i);
                v.push_back(0.1f * j);
                v.push_back(std::sin(0.05f * i) * std::cos(0.04f * j));
            }
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                const unsigned a = unsigned(j * nx + i);
                t.insert(t.end(), {a, a + 1, a + unsigned(nx) + 1, a, a + unsigned(nx) + 1, a + unsigned(nx)});
            }
        C3DMesh* pMesh = pSequence->get3DMesh();
        if (!pMesh || !pMesh->loadData(v.data(), v.size() / 3, t.data(), t.size() / 3, DiffColor{0.6f, 0.6f, 0.6f}))
            return;
        pSequence->setBackMesh();
        path = pFiles->filePath(QStringLiteral("surface.xml"));
        if (pPalette->saveSLADataToXML(path))
            nBytes = QFileInfo(path).size();
    }
    ~OpenedMeshSequence()
    {
        pPalette.reset();
        close();
        hxformats::setApplicationSupportRoot(QString());
    }
};

// Made and destroyed inside main, while the application lives.
std::unique_ptr<OpenedMeshSequence> g_pOpened;

OpenedMeshSequence& opened()
{
    if (!g_pOpened)
        g_pOpened = std::make_unique<OpenedMeshSequence>();
    return *g_pOpened;
}

void BM_ResultFileSaveLoad(benchmark::State& state)
{
    OpenedMeshSequence& o = opened();
    if (o.nBytes == 0) {
        state.SkipWithError("no sequence with its mesh");
        return;
    }
    for (auto _ : state) {
        if (!o.pPalette->saveSLADataToXML(o.path) || !o.pPalette->loadMeshDataFromXML(o.path)) {
            state.SkipWithError("the result file failed");
            return;
        }
        benchmark::DoNotOptimize(o.pSequence->get3DMesh()->getNumOfVertices());
    }
    state.counters["bytes"] = double(o.nBytes);
}

/// The two halves of the round trip apart.
void BM_ResultFileSave(benchmark::State& state)
{
    OpenedMeshSequence& o = opened();
    if (o.nBytes == 0) {
        state.SkipWithError("no sequence with its mesh");
        return;
    }
    for (auto _ : state)
        if (!o.pPalette->saveSLADataToXML(o.path)) {
            state.SkipWithError("the result file failed");
            return;
        }
}

void BM_ResultFileLoad(benchmark::State& state)
{
    OpenedMeshSequence& o = opened();
    if (o.nBytes == 0 || !o.pPalette->saveSLADataToXML(o.path)) {
        state.SkipWithError("no sequence with its mesh");
        return;
    }
    for (auto _ : state) {
        if (!o.pPalette->loadMeshDataFromXML(o.path)) {
            state.SkipWithError("the result file failed");
            return;
        }
        benchmark::DoNotOptimize(o.pSequence->get3DMesh()->getNumOfVertices());
    }
}

void BM_SameBytesWithQFile(benchmark::State& state)
{
    OpenedMeshSequence& o = opened();
    if (o.nBytes == 0) {
        state.SkipWithError("no sequence with its mesh");
        return;
    }
    hxbench::sameBytesWithQFile(state, qint64(o.nBytes), o.pFiles->filePath(QStringLiteral("plain.bin")));
}

/// The triangles of the benchmark's mesh: a 400 × 500 grid, two triangles per cell.
const std::vector<triangle>& gridTriangles()
{
    static const std::vector<triangle> tris = [] {
        std::vector<triangle> t;
        const unsigned nx = 400, ny = 500;
        for (unsigned j = 0; j + 1 < ny; ++j)
            for (unsigned i = 0; i + 1 < nx; ++i) {
                const unsigned a = j * nx + i;
                t.push_back(triangle{a, a + 1, a + nx + 1});
                t.push_back(triangle{a, a + nx + 1, a + nx});
            }
        return t;
    }();
    return tris;
}

/// The strips of the loaded mesh alone, as loading builds them, and through the builder's
/// phases that give the same strips for any vertex numbers.
void BM_StripsInOneGo(benchmark::State& state)
{
    hxbench::stripsInOneGo(state, gridTriangles());
}

void BM_StripsThroughThePhases(benchmark::State& state)
{
    hxbench::stripsThroughThePhases(state, gridTriangles());
}

} // namespace

int main(int argc, char** argv)
{
    auto busy = hxbench::takeBusyOption(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    const hxbench::RatioEntry entries[] = {
        {"SameBytesWithQFile", BM_SameBytesWithQFile, nullptr, 0},
        {"ResultFileSaveLoad200k", BM_ResultFileSaveLoad, "SameBytesWithQFile", 4},
        {"ResultFileSave200k", BM_ResultFileSave, nullptr, 0},
        {"ResultFileLoad200k", BM_ResultFileLoad, nullptr, 0},
        {"StripsInOneGo400k", BM_StripsInOneGo, nullptr, 0},
        {"StripsThroughThePhases400k", BM_StripsThroughThePhases, nullptr, 0},
    };
    const int rc = hxbench::runRatioBenchmarks(entries, argc, argv);
    g_pOpened.reset();
    return rc;
}
