#include "hxcore/scene3d/C3DMesh.h"

#include "hxcore/scene3d/C3DLineSet.h"
#include "hxreconmath/linalg/Det4.h"
#include "hxtoolkit/log/CHXSLog.h"

#include "hximage/ILRuntime.h"

#include <QMutexLocker>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// RGBA, as the views read the per-vertex colours.
constexpr unsigned int kGLRgba = 0x1908;

// Smoothing on several threads: blocks of this many consecutive vertices (a pass over one takes
// some tens of microseconds), from this many blocks on, at most this many; a thread that waits
// for a block looks this many times (some hundreds of microseconds) before it sleeps until a
// block finishes a pass: waking a sleeping thread costs about as much as a pass over a block.
constexpr unsigned long kSmoothBlockVertices = 1024;
constexpr unsigned long kSmoothMinBlocks = 8;
constexpr unsigned long kSmoothMaxBlocks = 4096;
constexpr int kSmoothSpins = 100000;

/// Runs \a nIterations smoothing passes over the \a n vertices on the program's threads when the
/// mesh is large enough (\a first and \a neighbours: the neighbour lists; \a smoothRange: one pass
/// over a range of vertices); false, with nothing done, when one thread is to run them.
template <typename F>
bool smoothPipelined(unsigned long n, const std::vector<std::size_t>& first, const std::vector<uint32_t>& neighbours,
                     int nIterations, const F& smoothRange)
{
    // The passes move every vertex in index order, each from its neighbours as they are at that
    // moment: a vertex takes the new places of the neighbours before it and the old ones of those
    // after it. The vertices are cut into blocks of consecutive indices, and a block's pass runs
    // once the block before it has finished that pass (the new places) and the last block its
    // vertices reach has finished the pass before (the old places, not yet overwritten): the
    // passes follow one another through the blocks like a wave, on several threads, and every
    // vertex is moved from exactly the places the plain loop gives it.
    const unsigned long nBlocks = std::min(n / kSmoothBlockVertices, kSmoothMaxBlocks);
    if (nIterations < 2 || nBlocks < kSmoothMinBlocks || ILRuntime::threadCount() < 2 || ILRuntime::insideBand())
        return false;
    std::vector<unsigned long> start(nBlocks + 1);
    for (unsigned long b = 0; b <= nBlocks; ++b)
        start[b] = n / nBlocks * b + std::min(b, n % nBlocks);
    // The last block that a block's vertices have neighbours in; edges go both ways, so a block
    // that reads another is also read by it.
    std::vector<unsigned long> reach(nBlocks);
    for (unsigned long b = 0; b < nBlocks; ++b) {
        uint32_t nLast = 0;
        for (std::size_t i = first[start[b]]; i < first[start[b + 1]]; ++i)
            nLast = std::max(nLast, neighbours[i]);
        const unsigned long nBlock =
            std::upper_bound(start.begin(), start.end(), static_cast<unsigned long>(nLast)) - start.begin() - 1;
        reach[b] = std::max(b, nBlock);
    }
    // A task is one pass over one block. Its inputs are ready once the block has finished the
    // pass before, the block before it this pass, and the last block it reaches the pass before.
    // The calling thread takes the tasks in the order of the plain loop, pass by pass, so that the
    // inputs of its next task are always ready: it never waits for a task nobody has started,
    // and on its own it smooths at the speed of the plain loop. The other threads take, from the
    // first block on, any task whose inputs are ready and that nobody has taken: they run ahead of
    // it through the passes, and it skips what they have done, waiting only for a task one of them
    // is running.
    const int nPasses = nIterations;
    std::unique_ptr<std::atomic<int>[]> done(new std::atomic<int>[nBlocks]);  // passes finished
    std::unique_ptr<std::atomic<int>[]> taken(new std::atomic<int>[nBlocks]); // passes taken
    for (unsigned long b = 0; b < nBlocks; ++b) {
        done[b].store(0, std::memory_order_relaxed);
        taken[b].store(0, std::memory_order_relaxed);
    }
    std::atomic<bool> bAllDone{false};
    std::atomic<unsigned> nFinishedTasks{0};
    std::mutex oMutex;
    std::condition_variable oProgress;
    std::atomic<int> nSleeping{0};
    // Sleeps until \a condition holds, after looking a while (the task waited for is short).
    const auto waitUntil = [&](const auto& condition) {
        for (int nSpins = 0; nSpins < kSmoothSpins; ++nSpins)
            if (condition())
                return;
        std::unique_lock<std::mutex> oLock(oMutex);
        nSleeping.fetch_add(1);
        oProgress.wait(oLock, condition);
        nSleeping.fetch_sub(1);
    };
    // Stored before the sleepers are counted, and counted before a sleeper looks again: either the
    // one who finishes sees the sleeper and wakes it, or the sleeper sees what was finished.
    const auto wakeSleepers = [&] {
        if (nSleeping.load() > 0) {
            std::lock_guard<std::mutex> oLock(oMutex);
            oProgress.notify_all();
        }
    };
    const auto runTask = [&](unsigned long b, int p) {
        smoothRange(start[b], start[b + 1]);
        done[b].store(p + 1);
        nFinishedTasks.fetch_add(1);
        wakeSleepers();
    };
    const auto inputsReady = [&](unsigned long b, int p) {
        return done[b].load() == p && (b == 0 || done[b - 1].load() >= p + 1)
               && (reach[b] == b || done[reach[b]].load() >= p);
    };
    const std::size_t nThreads = std::min<std::size_t>(std::size_t(ILRuntime::threadCount()), nBlocks);
    ILRuntime::runBands(nThreads, [&](std::size_t nBand) {
        if (nBand == 0) {
            for (int p = 0; p < nPasses; ++p)
                for (unsigned long b = 0; b < nBlocks; ++b) {
                    int nFree = p;
                    if (taken[b].compare_exchange_strong(nFree, p + 1))
                        runTask(b, p);
                    else
                        waitUntil([&] { return done[b].load() >= p + 1; });
                }
            bAllDone.store(true);
            wakeSleepers();
            return;
        }
        while (!bAllDone.load()) {
            const unsigned nSeen = nFinishedTasks.load();
            bool bRan = false;
            for (unsigned long b = 0; b < nBlocks && !bAllDone.load(); ++b) {
                int p = taken[b].load();
                if (p < nPasses && inputsReady(b, p) && taken[b].compare_exchange_strong(p, p + 1)) {
                    runTask(b, p);
                    bRan = true;
                }
            }
            if (!bRan)
                waitUntil([&] { return bAllDone.load() || nFinishedTasks.load() != nSeen; });
        }
    });
    return true;
}

} // namespace

C3DMesh::C3DMesh(const QString& strName)
    : C3DObject(strName)
    , m_pLineSet(new C3DLineSet)
{
    initColorImage();
}

C3DMesh::C3DMesh(const C3DMesh& other)
    : C3DObject(other)
    , m_pLineSet(new C3DLineSet)
{
    initColorImage();
    copyFrom(other);
}

C3DMesh& C3DMesh::operator=(const C3DMesh& other)
{
    if (this != &other) {
        clearMeshData();
        m_pLineSet->reset();
        copyFrom(other);
    }
    return *this;
}

C3DMesh& C3DMesh::operator=(C3DMesh&& other)
{
    if (this != &other) {
        clearMeshData();
        m_pLineSet->reset();
        // The vertex and normal arrays change hands; the rest is taken as a copy takes it.
        std::vector<float> vecVertices, vecNormals;
        vecVertices.swap(other.m_vecVertices);
        vecNormals.swap(other.m_vecNormals);
        copyFrom(other);
        m_vecVertices.swap(vecVertices);
        m_vecNormals.swap(vecNormals);
        other.clearMeshData();
    }
    return *this;
}

C3DMesh::~C3DMesh() = default;

void C3DMesh::initColorImage()
{
    m_oColorImage.setGLFormat(kGLRgba);
    CILPalette* pPalette = m_oColorImage.getPalette();
    pPalette->setColorTableType(HXS_CT_RAINBOW, 0.0f, 1.0f);
    pPalette->setReversed(1);
    pPalette->setAlphaMode(1, 1.0);
}

void C3DMesh::copyFrom(const C3DMesh& other)
{
    m_vecVertices = other.m_vecVertices;
    m_vecNormals = other.m_vecNormals;
    m_nVertexCount = other.m_nVertexCount;
    m_lstFaceSets = other.m_lstFaceSets;
    m_oBBoxMin = other.m_oBBoxMin;
    m_oBBoxMax = other.m_oBBoxMax;
    // The per-vertex colours (an Inventor file's Material, or the densities' colours) come along;
    // the contexts share their textures, so the density texture is shared too.
    m_vecColors = other.m_vecColors;
    m_nDensityTexture = other.m_nDensityTexture;
    m_fOpacity = other.m_fOpacity;
    m_bShowPhotonDensity = other.m_bShowPhotonDensity;
    m_strAlias = other.m_strAlias;
    m_bChanged = true;
    // A copy shows its densities with the default palette.
    if (!other.m_vecDensities.empty())
        setPhotonDensityMapping(other.m_vecDensities.data(), nullptr);
}

void C3DMesh::getBBox(Coord3d& oMin, Coord3d& oMax)
{
    oMin = m_oBBoxMin;
    oMax = m_oBBoxMax;
}

bool C3DMesh::isValid()
{
    return m_nVertexCount != 0 && !m_lstFaceSets.isEmpty();
}

bool C3DMesh::buildNormalsBesideStrips(C3DMesh& oBuilt, S3DMeshFaceSet& faceSet)
{
    std::future<bool> oNormals;
    try {
        oNormals = std::async(std::launch::async, [&oBuilt] { return oBuilt.computeNormals(); });
    } catch (const std::system_error&) {
        // No thread to spare: the normals first, then the strips, as one thread builds them.
        if (!oBuilt.computeNormals())
            return false;
        oBuilt.createMesh(faceSet);
        return true;
    }
    oBuilt.createMesh(faceSet);
    return oNormals.get();
}

bool C3DMesh::loadData(const float* pVertices, unsigned long nVertices, const unsigned int* pTriangles,
                       unsigned long nTriangles, DiffColor oColor)
{
    QMutexLocker lock(&m_oMutex);
    const bool bDisplayed = isDisplayed();
    show(false);
    // The displayed flag comes back on every way out, a refusal and a failed allocation included.
    const auto oShowAgain = qScopeGuard([this, bDisplayed] { show(bDisplayed); });
    if (nTriangles == 0 || nVertices < 3 || !pVertices || !pTriangles)
        return false;
    for (unsigned long i = 0; i < 3 * nTriangles; ++i) {
        if (pTriangles[i] >= nVertices)
            return false;
    }
    for (unsigned long i = 0; i < nVertices; ++i) {
        if (std::isnan(pVertices[3 * i]) || std::isnan(pVertices[3 * i + 1]) || std::isnan(pVertices[3 * i + 2]))
            postLogEntry(QStringLiteral("C3DMesh: %1th vertex coordinates are invalid.").arg(i), 2);
    }
    unsigned long nZeroNormals = 0;
    try {
        // Built aside: a mesh whose normals cannot be computed, or that finds no memory, leaves
        // the former one in place.
        C3DMesh oBuilt(getName());
        oBuilt.m_vecVertices.assign(pVertices, pVertices + 3 * nVertices);
        oBuilt.m_nVertexCount = nVertices;
        // The face set is filled where it stays: the list would copy a filled one.
        oBuilt.m_lstFaceSets.append(S3DMeshFaceSet());
        S3DMeshFaceSet& faceSet = oBuilt.m_lstFaceSets.last();
        faceSet.oColor = oColor;
        faceSet.vecTriangles.resize(nTriangles);
        for (unsigned long t = 0; t < nTriangles; ++t)
            faceSet.vecTriangles[t] = triangle{pTriangles[3 * t], pTriangles[3 * t + 1], pTriangles[3 * t + 2]};
        // The normals and the strips read the same vertices and triangles and write apart: the
        // normals are summed on a worker while the strips are built here. A refused mesh (normals
        // that cannot be computed) drops the strips built beside them.
        if (!buildNormalsBesideStrips(oBuilt, faceSet))
            return false;
        clearMeshData();
        m_vecVertices.swap(oBuilt.m_vecVertices);
        m_vecNormals.swap(oBuilt.m_vecNormals);
        m_lstFaceSets.swap(oBuilt.m_lstFaceSets);
        nZeroNormals = oBuilt.m_nZeroNormals;
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_nVertexCount = nVertices;
    m_nZeroNormals = nZeroNormals;
    computeBBox();
    return true;
}

void C3DMesh::clearMeshData()
{
    m_vecVertices.clear();
    m_vecNormals.clear();
    m_vecColors.clear();
    m_vecDensities.clear();
    m_lstFaceSets.clear();
    m_vecGridIndices.clear();
    m_nVertexCount = 0;
    m_nZeroNormals = 0;
    m_bShowPhotonDensity = false;
    m_fResolution = -1.0f;
    m_bChanged = true;
}

bool C3DMesh::computeNormals()
{
    m_vecNormals.assign(3 * m_nVertexCount, 0.0f);
    std::vector<double> sums(3 * m_nVertexCount, 0.0);
    std::vector<int> counts(m_nVertexCount, 0);
    // The arithmetic of the scene's vector type (double components, its cross product and
    // length) in plain doubles: one triangle at a time makes no vector objects, which count
    // themselves.
    const float* p = m_vecVertices.data();
    for (const S3DMeshFaceSet& faceSet : qAsConst(m_lstFaceSets)) {
        for (const triangle& t : faceSet.vecTriangles) {
            const float* a = p + 3 * size_t(t.v0);
            const float* b = p + 3 * size_t(t.v1);
            const float* c = p + 3 * size_t(t.v2);
            const double e1x = double(c[0]) - double(a[0]), e1y = double(c[1]) - double(a[1]),
                         e1z = double(c[2]) - double(a[2]);
            const double e2x = double(b[0]) - double(a[0]), e2y = double(b[1]) - double(a[1]),
                         e2z = double(b[2]) - double(a[2]);
            double nx = 0.0, ny = 0.0, nz = 0.0;
            const bool bZero1 = e1x == 0.0 && e1y == 0.0 && e1z == 0.0;
            const bool bZero2 = e2x == 0.0 && e2y == 0.0 && e2z == 0.0;
            const bool bSame = e1x == e2x && e1y == e2y && e1z == e2z;
            if (!bZero1 && !bZero2 && !bSame) {
                nx = e1y * e2z - e1z * e2y;
                ny = e1z * e2x - e1x * e2z;
                nz = e1x * e2y - e1y * e2x;
                const double dLength = std::sqrt(nx * nx + ny * ny + nz * nz);
                if (dLength != 0.0) {
                    if (dLength <= 1e-12)
                        return false;
                    const double dScale = 1.0 / dLength;
                    nx = nx * dScale;
                    ny = ny * dScale;
                    nz = nz * dScale;
                }
            }
            for (uint32_t v : {t.v0, t.v1, t.v2}) {
                sums[3 * v] += nx;
                sums[3 * v + 1] += ny;
                sums[3 * v + 2] += nz;
                ++counts[v];
            }
        }
    }
    m_nZeroNormals = 0;
    for (unsigned long v = 0; v < m_nVertexCount; ++v) {
        double x = sums[3 * v], y = sums[3 * v + 1], z = sums[3 * v + 2];
        if (counts[v] != 0) {
            x /= counts[v];
            y /= counts[v];
            z /= counts[v];
        }
        const float fLength = std::sqrt(float(x * x + y * y + z * z));
        if (fLength > 0.0f) {
            m_vecNormals[3 * v] = float(x) / fLength;
            m_vecNormals[3 * v + 1] = float(y) / fLength;
            m_vecNormals[3 * v + 2] = float(z) / fLength;
        }
        // Counted by the stored normal, the test removeZeroNormals drops vertices by: a sum too
        // small for single precision is a zero normal too.
        if (m_vecNormals[3 * v] == 0.0f && m_vecNormals[3 * v + 1] == 0.0f && m_vecNormals[3 * v + 2] == 0.0f)
            ++m_nZeroNormals;
    }
    return true;
}

void C3DMesh::computeBBox()
{
    if (m_nVertexCount == 0)
        return;
    m_oBBoxMin = Coord3d{m_vecVertices[0], m_vecVertices[1], m_vecVertices[2]};
    m_oBBoxMax = m_oBBoxMin;
    for (unsigned long i = 1; i < m_nVertexCount; ++i) {
        const double x = m_vecVertices[3 * i], y = m_vecVertices[3 * i + 1], z = m_vecVertices[3 * i + 2];
        m_oBBoxMin.x = std::min(m_oBBoxMin.x, x);
        m_oBBoxMin.y = std::min(m_oBBoxMin.y, y);
        m_oBBoxMin.z = std::min(m_oBBoxMin.z, z);
        m_oBBoxMax.x = std::max(m_oBBoxMax.x, x);
        m_oBBoxMax.y = std::max(m_oBBoxMax.y, y);
        m_oBBoxMax.z = std::max(m_oBBoxMax.z, z);
    }
}

unsigned long C3DMesh::getNumOfTriangles() const
{
    unsigned long n = 0;
    for (const S3DMeshFaceSet& faceSet : m_lstFaceSets)
        n += static_cast<unsigned long>(faceSet.vecTriangles.size());
    return n;
}

bool C3DMesh::getVertex(unsigned long nIndex, double& dX, double& dY, double& dZ) const
{
    if (nIndex >= m_nVertexCount)
        return false;
    dX = m_vecVertices[3 * nIndex];
    dY = m_vecVertices[3 * nIndex + 1];
    dZ = m_vecVertices[3 * nIndex + 2];
    return true;
}

bool C3DMesh::getTriangle(unsigned long nIndex, unsigned int& a, unsigned int& b, unsigned int& c) const
{
    for (const S3DMeshFaceSet& faceSet : m_lstFaceSets) {
        if (nIndex < faceSet.vecTriangles.size()) {
            const triangle& t = faceSet.vecTriangles[nIndex];
            a = t.v0;
            b = t.v1;
            c = t.v2;
            return true;
        }
        nIndex -= static_cast<unsigned long>(faceSet.vecTriangles.size());
    }
    return false;
}

Coord3d C3DMesh::getCentroid() const
{
    Coord3d c;
    if (m_nVertexCount == 0)
        return c;
    for (unsigned long i = 0; i < m_nVertexCount; ++i) {
        c.x += m_vecVertices[3 * i];
        c.y += m_vecVertices[3 * i + 1];
        c.z += m_vecVertices[3 * i + 2];
    }
    c.x /= double(m_nVertexCount);
    c.y /= double(m_nVertexCount);
    c.z /= double(m_nVertexCount);
    return c;
}

float C3DMesh::cal_volume() const
{
    float fVolume = 0.0f;
    for (const S3DMeshFaceSet& faceSet : m_lstFaceSets) {
        for (const triangle& t : faceSet.vecTriangles) {
            const float* p0 = &m_vecVertices[3 * t.v0];
            const float* p1 = &m_vecVertices[3 * t.v1];
            const float* p2 = &m_vecVertices[3 * t.v2];
            const float m[4][4] = {{p0[0], p0[1], p0[2], 1.0f},
                                   {p1[0], p1[1], p1[2], 1.0f},
                                   {p2[0], p2[1], p2[2], 1.0f},
                                   {0.0f, 0.0f, 0.0f, 1.0f}};
            fVolume += det4(m) / 6.0f;
        }
    }
    return fVolume;
}

std::vector<unsigned int> C3DMesh::triangleIndices() const
{
    std::vector<unsigned int> vecIndices;
    size_t nTriangles = 0;
    for (const S3DMeshFaceSet& oSet : m_lstFaceSets)
        nTriangles += oSet.vecTriangles.size();
    vecIndices.reserve(3 * nTriangles);
    for (const S3DMeshFaceSet& oSet : m_lstFaceSets)
        for (const triangle& t : oSet.vecTriangles) {
            vecIndices.push_back(t.v0);
            vecIndices.push_back(t.v1);
            vecIndices.push_back(t.v2);
        }
    return vecIndices;
}

bool C3DMesh::updateMesh()
{
    const bool bNormals = computeNormals();
    computeBBox();
    return bNormals;
}

void C3DMesh::updateVertexInfo(const float* pVertices, unsigned long nCount)
{
    QMutexLocker lock(&m_oMutex);
    if (!pVertices || nCount != m_nVertexCount)
        return;
    const bool bDisplayed = isDisplayed();
    show(false);
    std::copy(pVertices, pVertices + 3 * nCount, m_vecVertices.begin());
    computeNormals();
    computeBBox();
    m_bChanged = true;
    show(bDisplayed);
}

void C3DMesh::laplacian_smoothing(int nAxisMode, int nIterations, int nKeepMode, float fFactor)
{
    QMutexLocker lock(&m_oMutex);
    const bool bDisplayed = isDisplayed();
    show(false);
    const unsigned long n = m_nVertexCount;
    // The neighbours of every vertex in one array (vertex j's from first[j] to first[j + 1]), in
    // the order of the triangles that name them: two per triangle at each of its corners.
    std::vector<std::size_t> first(n + 1, 0);
    for (const S3DMeshFaceSet& faceSet : qAsConst(m_lstFaceSets))
        for (const triangle& t : faceSet.vecTriangles) {
            first[t.v0 + 1] += 2;
            first[t.v1 + 1] += 2;
            first[t.v2 + 1] += 2;
        }
    for (unsigned long j = 0; j < n; ++j)
        first[j + 1] += first[j];
    std::vector<uint32_t> neighbours(first[n]);
    {
        std::vector<std::size_t> next(first.begin(), first.end() - 1);
        auto add = [&](uint32_t v, uint32_t a, uint32_t b) {
            neighbours[next[v]++] = a;
            neighbours[next[v]++] = b;
        };
        for (const S3DMeshFaceSet& faceSet : qAsConst(m_lstFaceSets))
            for (const triangle& t : faceSet.vecTriangles) {
                add(t.v0, t.v1, t.v2);
                add(t.v1, t.v0, t.v2);
                add(t.v2, t.v0, t.v1);
            }
    }
    const Coord3d c = getCentroid();
    const Coord3d oldMax = m_oBBoxMax;
    float fV0 = 0.0f;
    if (nKeepMode == 1) {
        for (unsigned long j = 0; j < n; ++j) {
            m_vecVertices[3 * j] -= float(c.x);
            m_vecVertices[3 * j + 1] -= float(c.y);
            m_vecVertices[3 * j + 2] -= float(c.z);
        }
        fV0 = cal_volume();
    }
    const bool bX = nAxisMode == 1 || nAxisMode == 4 || nAxisMode == 6 || nAxisMode == 9;
    const bool bY = nAxisMode == 3 || nAxisMode == 4 || nAxisMode == 8 || nAxisMode == 9;
    const bool bZ = nAxisMode == 6 || nAxisMode == 8 || nAxisMode == 9;
    // An automatic weight is the one of the first vertex that has neighbours, for the whole call.
    float fLambda = fFactor;
    if (fLambda <= 0.0f && nIterations > 0)
        for (unsigned long j = 0; j < n; ++j)
            if (first[j + 1] != first[j]) {
                const float fCount = float(first[j + 1] - first[j]);
                fLambda = fCount / (fCount + 1.0f);
                break;
            }
    const bool bNormals = m_vecNormals.size() == 3 * n;
    // One pass over the vertices [j0, j1), each moved towards its neighbours as they are now.
    const auto smoothRange = [&](unsigned long j0, unsigned long j1) {
        float* const pV = m_vecVertices.data();
        for (unsigned long j = j0; j < j1; ++j) {
            const uint32_t* nb = neighbours.data() + first[j];
            const std::size_t nCount = first[j + 1] - first[j];
            if (nCount == 0)
                continue;
            float* v = pV + 3 * j;
            const float v0 = v[0], v1 = v[1], v2 = v[2];
            float s[3] = {0.0f, 0.0f, 0.0f};
            for (std::size_t i = 0; i < nCount; ++i) {
                const float* w = pV + 3 * std::size_t(nb[i]);
                s[0] += w[0] - v0;
                s[1] += w[1] - v1;
                s[2] += w[2] - v2;
            }
            const float f = fLambda / float(nCount);
            if (bX)
                v[0] += f * s[0];
            if (bY)
                v[1] += f * s[1];
            if (bZ || (nAxisMode == 5 && v[2] > 0.0f && bNormals && m_vecNormals[3 * j + 2] <= 0.0f))
                v[2] += f * s[2];
        }
    };
    if (!smoothPipelined(n, first, neighbours, nIterations, smoothRange))
        for (int it = 0; it < nIterations; ++it)
            smoothRange(0, n);
    if (nKeepMode == 1) {
        const float fV1 = cal_volume();
        // A vanished or turned-over volume has no scale that restores it: the mesh only moves back.
        const bool bScale = std::fabs(fV1) >= 1e-12f && fV0 / fV1 > 0.0f;
        const float fScale = bScale ? std::pow(fV0 / fV1, 0.33333334f) : 1.0f;
        for (unsigned long j = 0; j < n; ++j) {
            m_vecVertices[3 * j] = fScale * m_vecVertices[3 * j] + float(c.x);
            m_vecVertices[3 * j + 1] = fScale * m_vecVertices[3 * j + 1] + float(c.y);
            m_vecVertices[3 * j + 2] = fScale * m_vecVertices[3 * j + 2] + float(c.z);
        }
    } else if (nKeepMode == 2) {
        computeBBox();
        float d = std::fabs(float(m_oBBoxMax.z) - float(oldMax.z));
        d = std::min(d, 0.01f * std::fabs(float(oldMax.z)));
        for (unsigned long j = 0; j < n; ++j)
            if (m_vecVertices[3 * j + 2] > 0.0f)
                m_vecVertices[3 * j + 2] -= d;
    }
    computeNormals();
    computeBBox();
    m_bChanged = true;
    show(bDisplayed);
}

QList<Coord3d> C3DMesh::getVerticesOnSurfaceAlongZ(float fX, float fY) const
{
    QList<Coord3d> lstPoints;
    if (m_lstFaceSets.isEmpty() || m_nVertexCount == 0)
        return lstPoints;
    for (const triangle& t : m_lstFaceSets.first().vecTriangles) {
        const float* a = &m_vecVertices[3 * t.v0];
        const float* b = &m_vecVertices[3 * t.v1];
        const float* c = &m_vecVertices[3 * t.v2];
        // Barycentric coordinates of (x, y) in the triangle's x-y projection.
        const double e1x = b[0] - a[0], e1y = b[1] - a[1];
        const double e2x = c[0] - a[0], e2y = c[1] - a[1];
        const double px = fX - a[0], py = fY - a[1];
        const double dDet = e1x * e2y - e2x * e1y;
        if (dDet == 0.0)
            continue;
        const double u = (px * e2y - e2x * py) / dDet;
        const double v = (e1x * py - px * e1y) / dDet;
        if (u > 0.0 && v > 0.0 && u + v < 1.0)
            lstPoints.append(Coord3d{fX, fY, a[2] + u * (b[2] - a[2]) + v * (c[2] - a[2])});
    }
    return lstPoints;
}

const float* C3DMesh::getFaceSetColor(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_lstFaceSets.count())
        return nullptr;
    return &m_lstFaceSets.at(nIndex).oColor.red;
}

void C3DMesh::setFaceSetColor(const float* pColor)
{
    if (!pColor)
        return;
    for (S3DMeshFaceSet& faceSet : m_lstFaceSets)
        faceSet.oColor = DiffColor{pColor[0], pColor[1], pColor[2]};
}

void C3DMesh::setPhotonDensityMapping(const float* pDensities, const CILPalette* pPalette)
{
    QMutexLocker lock(&m_oMutex);
    m_bChanged = true;
    if (!pDensities || m_nVertexCount == 0) {
        m_vecDensities.clear();
        m_vecColors.clear();
        return;
    }
    m_vecDensities.assign(pDensities, pDensities + m_nVertexCount);
    // The densities as an image of several rows, so that the palette mapping runs in bands; the
    // rows are put back in vertex order when the colours are taken.
    const long nCount = static_cast<long>(m_nVertexCount);
    const long nRow = colourRowLength(nCount);
    m_oColorImage.initWithData(HXS_DT_FLOAT, nRow, nCount / nRow, m_vecDensities.data());
    m_oColorImage.setGLFormat(kGLRgba);
    if (!pPalette)
        m_oColorImage.getPalette()->SetImageMinMax(0.5 * m_oColorImage.getNonZeroMin(), m_oColorImage.getNonZeroMax());
    updateColorDataUnlocked(pPalette);
}

void C3DMesh::updateColorData(const CILPalette* pPalette)
{
    QMutexLocker lock(&m_oMutex);
    updateColorDataUnlocked(pPalette);
}

void C3DMesh::updateColorDataUnlocked(const CILPalette* pPalette)
{
    if (m_vecDensities.empty())
        return;
    const CILPalette oPalette = pPalette ? *pPalette : *m_oColorImage.getPalette();
    m_oColorImage.setPalette(oPalette);
    if (!m_oColorImage.getPalette()->hasColorForBelowMin()) {
        IL_PALRGB oGrey;
        oGrey.red = 153;
        oGrey.green = 153;
        oGrey.blue = 153;
        oGrey.alpha = 255;
        m_oColorImage.getPalette()->setColorForBelowMin(oGrey);
    }
    m_oColorImage.setGLBufferDirty();
    const unsigned char* pPixels = m_oColorImage.getPixelsForGL(0);
    const long nWidth = m_oColorImage.getWidth(), nHeight = m_oColorImage.getHeight();
    if (!pPixels || size_t(nWidth) * size_t(nHeight) != m_nVertexCount)
        return;
    // The display buffer holds the bottom row first.
    m_vecColors.resize(4 * m_nVertexCount);
    const size_t nRowBytes = 4 * size_t(nWidth);
    for (long r = 0; r < nHeight; ++r)
        std::memcpy(m_vecColors.data() + size_t(r) * nRowBytes, pPixels + size_t(nHeight - 1 - r) * nRowBytes,
                    nRowBytes);
}

long C3DMesh::colourRowLength(long nCount)
{
    // A divisor of the count near 512 pixels gives rows enough for the bands; a count without
    // one stays a single row.
    for (long n = 512; n >= 16; --n)
        if (nCount % n == 0 && nCount / n >= 8)
            return n;
    return std::max(nCount, 1L);
}

bool C3DMesh::getPDImageMinMax(double& dMin, double& dMax)
{
    if (m_vecDensities.empty())
        return false;
    dMin = m_oColorImage.getMin();
    dMax = m_oColorImage.getMax();
    return true;
}

