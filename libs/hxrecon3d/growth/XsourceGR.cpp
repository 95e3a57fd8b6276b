/*
 * Grows sources as voxel grids inside a surface mesh. Each pass of run_Reconstruction() merges
 * sources, then takes them one by one: it tries to add a shell of voxels and then to thin the
 * outer shell, the inherited evolution loop choosing voxels with one bit per candidate. Cached
 * tables, keyed by source id and image, serve the forward values and must be emptied when a
 * source's samples change. Once the summed error stops falling enough, the sources are split into
 * islands and turned into scene objects. The cost functions here return 0.0 or leave the
 * chromosome unscored.
 */
#include "hxrecon3d/growth/XsourceGR.h"

#include "hxrecon3d/solver/ReconstructionBase.h"

#include "hxcore/scene3d/C3DSource.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxmeshvolume/isosurface/CIsoSurface.h"
#include "hxmeshvolume/mesh/mesh_refine.h"
#include "hxmeshvolume/mesh/mesh_utils.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/thread/ThreadOrder.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

constexpr int kPopulation = 50;
constexpr int kTournament = 5;
constexpr uint64_t kMaxGrownVoxels = 499;
constexpr double kOccupancyThreshold = 0.25;
// Compared with squared distances, so merge partners lie less than about 31.6 units apart.
constexpr double kMergeDistance2 = 1000.0;

void logInfo(const QString& text)
{
    postLogEntry(text, 1);
}

// The static prediction, rho-non term, error and flags of a source record.
std::vector<std::vector<double>>& staticOf(_Xsource& s)
{
    return s.valueList1;
}
std::vector<std::vector<double>>& rhoNonOf(_Xsource& s)
{
    return s.valueList2;
}

// A unit-valued grid of the on voxels of an occupancy grid, with the occupancy's geometry.
void assignOccupancy(fVolumeGrid& grid, const bVolumeGrid& bits)
{
    // The fresh array drops whatever values the grid held, so smoothed values do not survive this
    // call.
    grid.values = fVolumeGrid::makeValues(bits.xsize, bits.ysize, bits.zsize);
    grid.xsize = bits.xsize;
    grid.ysize = bits.ysize;
    grid.zsize = bits.zsize;
    grid.xGridsize = bits.xGridsize;
    grid.yGridsize = bits.yGridsize;
    grid.zGridsize = bits.zGridsize;
    grid.xOrigin = bits.xOrigin;
    grid.yOrigin = bits.yOrigin;
    grid.zOrigin = bits.zOrigin;
    for (uint64_t i = 0; i < bits.xsize; ++i)
        for (uint64_t j = 0; j < bits.ysize; ++j)
            for (uint64_t k = 0; k < bits.zsize; ++k)
                if (bits.occupancy[i][j][k])
                    grid.values[i][j][k] = 1.0;
    grid.maxValue = 1.0;
    grid.update(0.0);
}

// Crops a valued grid to the box of its active voxels and pads it by two empty voxels on every
// side, so a dilation shell always fits; voxels keep their world positions.
void reframe(fVolumeGrid& grid)
{
    grid.update(0.0);
    // Without active voxels there is no box to crop to, and the grid keeps its frame.
    if (grid.activeVoxelList.isEmpty())
        return;
    uint64_t lo[3] = {grid.xsize, grid.ysize, grid.zsize}, hi[3] = {0, 0, 0};
    for (const VoxelIndex& v : grid.activeVoxelList) {
        const uint64_t c[3] = {v.i, v.j, v.k};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
        }
    }
    constexpr uint64_t pad = 2;
    // Active indexes 4 to 6 on an axis need 3 cells plus 4 of padding, 7 in all; the voxel at 4
    // moves to index 2 and the origin advances by 2 cells, so its world position is unchanged.
    const uint64_t n[3] = {hi[0] - lo[0] + 1 + 2 * pad, hi[1] - lo[1] + 1 + 2 * pad, hi[2] - lo[2] + 1 + 2 * pad};
    fVolumeGrid::Values values = fVolumeGrid::makeValues(n[0], n[1], n[2]);
    for (const VoxelIndex& v : grid.activeVoxelList)
        values[v.i - lo[0] + pad][v.j - lo[1] + pad][v.k - lo[2] + pad] = grid.values[v.i][v.j][v.k];
    grid.values.swap(values);
    // Computed in double because lo may be smaller than the padding: for lo = 0 the origin moves
    // back by 2 cells, where an unsigned difference would wrap.
    grid.xOrigin += (double(lo[0]) - double(pad)) * grid.xGridsize;
    grid.yOrigin += (double(lo[1]) - double(pad)) * grid.yGridsize;
    grid.zOrigin += (double(lo[2]) - double(pad)) * grid.zGridsize;
    grid.xsize = n[0];
    grid.ysize = n[1];
    grid.zsize = n[2];
    grid.update(0.0);
}

} // namespace

// The comparison is strict, so a stable sort keeps vertices of equal density in their listed
// order.
bool DescendingP(const _sortedPhotonDensity& a, const _sortedPhotonDensity& b)
{
    return a.density > b.density;
}

bool AscendingP(const _sortedPhotonDensity& a, const _sortedPhotonDensity& b)
{
    return a.density < b.density;
}

bool DescendingX(const _Xsource& a, const _Xsource& b)
{
    return a.strength > b.strength;
}

XsourceGR::XsourceGR(QList<_Xsource>& sources, Recon3DInfo& info, IA3D::mesh& surface, float** first,
                     float** photonDensity, SampleList* samples, VertexSets* vertexSets)
    : QObject(nullptr), Micro_GA(info, surface, nullptr, -1), m_pFirst(first), m_pPhotonDensity(photonDensity),
      m_pVertexSets(vertexSets), m_rSources(sources)
{
    m_pSamples = samples;
}

XsourceGR::~XsourceGR()
{
    cleanLookupTable();
    // Once update3Dview() has handed the results to a window, they are no longer this object's to
    // delete.
    if (!m_bResultsInScene)
        qDeleteAll(m_lstResults);
}

void XsourceGR::setGAParam(GAParamsTabData* params)
{
    Micro_GA::setGAParam(params);
}

void XsourceGR::cleanup()
{
    // The engine keeps no per-run allocations beyond its members.
}

void XsourceGR::calculateSimulation()
{
    // The growth engine keeps no simulated images, so there is nothing to compute after the run.
}

double XsourceGR::costFunction(QList<IA3D::mesh::_Point>&)
{
    return 0.0;
}

void XsourceGR::costFunction(_Chromosom&)
{
    // Scores nothing: no solver in the program runs the growth engine.
}

int XsourceGR::imageCount() const
{
    return m_pSamples ? m_pSamples->size() : 0;
}

const QList<SampledVerts>* XsourceGR::samplesOf(int id, int image) const
{
    // Null means that the image or the source id has no entry, which callers treat differently
    // from an empty list. The returned pointer refers into the hash, so it must not be kept across
    // a change such as mergeSamples().
    if (!m_pSamples || image < 0 || image >= m_pSamples->size())
        return nullptr;
    const auto& table = (*m_pSamples)[image];
    const auto it = table.constFind(id);
    return it == table.constEnd() ? nullptr : &it.value();
}

// ---- space information and caches ----------------------------------------------------------

void XsourceGR::createSapceInfo(_Xsource& source)
{
    const auto x = m_rMesh.get_x_range(), y = m_rMesh.get_y_range(), z = m_rMesh.get_z_range();
    m_dMin[0] = x.first;
    m_dMin[1] = y.first;
    m_dMin[2] = z.first;
    m_dExtent[0] = x.second - x.first;
    m_dExtent[1] = y.second - y.first;
    m_dExtent[2] = z.second - z.first;
    // Cells per axis, with the fraction cut off: an extent of 10 and a voxel size of 3 give
    // int(4.33) = 4, and a flat axis gives 1. voxelCode() relies on these numbers, so this has to
    // run for a source before its voxels are looked up.
    m_nx = static_cast<int32_t>(m_dExtent[0] / source.grid.xGridsize + 1.0);
    m_ny = static_cast<int32_t>(m_dExtent[1] / source.grid.yGridsize + 1.0);
    m_nz = static_cast<int32_t>(m_dExtent[2] / source.grid.zGridsize + 1.0);
}

int64_t XsourceGR::voxelCode(const IA3D::mesh::_Point& c) const
{
    const double fx = std::floor(m_nx * (c.x - m_dMin[0]) / m_dExtent[0]);
    const double fy = std::floor(m_ny * (c.y - m_dMin[1]) / m_dExtent[1]);
    const double fz = std::floor(m_nz * (c.z - m_dMin[2]) / m_dExtent[2]);
    auto term = [](double v) {
        // A flat axis (extent 0) or a point far outside gives no finite coordinate: it counts 0.
        if (!std::isfinite(v) || std::fabs(v) > 2.0e9)
            return int32_t(0);
        return static_cast<int32_t>(v);
    };
    // Packs the three cell indexes into one decimal code: cell (2, 3, 4) becomes 2003004, which
    // leaves three digits each for y and z. Unsigned addition makes an overflow wrap in a defined
    // way.
    const uint32_t sum = uint32_t(term(fx * 1000000.0)) + uint32_t(term(fy * 1000.0)) + uint32_t(term(fz));
    return static_cast<int64_t>(static_cast<int32_t>(sum));
}

void XsourceGR::createLookupTable()
{
    cleanLookupTable();
    // cleanLookupTable() deletes the tables but leaves the ids with empty lists, so the hashes
    // themselves are emptied here.
    m_hashPhotons.clear();
    m_hashNearest.clear();
    for (const _Xsource& s : m_rSources) {
        QList<PhotonTable*> photons;
        QList<NearestTable*> nearest;
        // One table of each kind per image, counted by the source's value lists; those lists must
        // have their final number of images before this runs.
        for (std::size_t i = 0; i < s.valueList1.size(); ++i) {
            photons.append(new PhotonTable());
            nearest.append(new NearestTable());
        }
        m_hashPhotons.insert(s.id, photons);
        m_hashNearest.insert(s.id, nearest);
    }
}

void XsourceGR::cleanLookupTable()
{
    // The ids stay behind with empty lists. A later photonsAt() then finds no table for its image
    // and returns an empty list, and calculatePhotons() searches without a cache.
    for (auto it = m_hashPhotons.begin(); it != m_hashPhotons.end(); ++it) {
        qDeleteAll(it.value());
        it.value().clear();
    }
    for (auto it = m_hashNearest.begin(); it != m_hashNearest.end(); ++it) {
        qDeleteAll(it.value());
        it.value().clear();
    }
}

void XsourceGR::removeFromCaches(int id, bool removeKey)
{
    auto photons = m_hashPhotons.find(id);
    if (photons != m_hashPhotons.end()) {
        // Cached values depend on the source's samples and must go when these change. A source
        // that lives on keeps its emptied tables for refilling; removeKey is for one that has been
        // absorbed.
        for (PhotonTable* t : photons.value()) {
            if (t)
                t->clear();
        }
        if (removeKey) {
            qDeleteAll(photons.value());
            m_hashPhotons.erase(photons);
        }
    }
    auto nearest = m_hashNearest.find(id);
    if (nearest != m_hashNearest.end()) {
        for (NearestTable* t : nearest.value()) {
            if (t)
                t->clear();
        }
        if (removeKey) {
            qDeleteAll(nearest.value());
            m_hashNearest.erase(nearest);
        }
    }
}

// ---- forward values --------------------------------------------------------------------------

bool XsourceGR::calculatePhotons(IA3D::mesh::_Point& point, _Xsource& source, QList<double>& out, int image)
{
    const QList<SampledVerts>* samples = samplesOf(source.id, image);
    // A missing list is an error, while an empty one simply contributes nothing.
    if (!samples)
        throw -101;
    if (samples->isEmpty())
        return false;
    NearestTable* table = nullptr;
    const auto cache = m_hashNearest.constFind(source.id);
    if (cache != m_hashNearest.constEnd() && image < cache.value().size())
        table = cache.value()[image];
    // The key is the raw bytes of the coordinates, read from x onward, so x, y and z must be
    // adjacent doubles. Only bitwise equal points match: 0.0 and -0.0 make different keys.
    const QByteArray key(reinterpret_cast<const char*>(&point.x), 3 * sizeof(double));
    int best = -1;
    if (table) {
        const auto hit = table->constFind(key);
        if (hit != table->constEnd())
            best = hit.value();
    }
    if (best < 0) {
        double bestD = std::numeric_limits<double>::infinity();
        for (int j = 0; j < samples->size(); ++j) {
            const SampledVerts& v = (*samples)[j];
            const double d = (point.x - v.x) * (point.x - v.x) + (point.y - v.y) * (point.y - v.y) +
                             (point.z - v.z) * (point.z - v.z);
            // The first of several equally near vertices wins. The test for best < 0 accepts the
            // first vertex even if its distance is not finite, so an index is found for each
            // non-empty list.
            if (best < 0 || d < bestD) {
                best = j;
                bestD = d;
            }
        }
        if (table)
            table->insert(key, best);
    }
    const SampledVerts& v = (*samples)[best];
    const IA3D::mesh::_Vector d(point.x - v.x, point.y - v.y, point.z - v.z);
    // True when the point lies on the side the vertex normal points to, or in the tangent plane.
    // For a vertex at the origin with normal (0, 0, 1), the point (0, 0, 2) gives 2 and
    // contributes; (0, 0, -2) gives -2 and does not.
    const bool behind = IA3D::dot_product(d, IA3D::mesh::_Vector(v.nx, v.ny, v.nz)) >= 0.0;
    if (behind) {
        // Values are added to what out already holds, so a caller wanting this point alone passes
        // zeros, as photonsAt() does.
        const int n = std::min(out.size(), m_G.size());
        for (int j = 0; j < n; ++j)
            out[j] += m_G[j];
    }
    return behind;
}

const QList<double>& XsourceGR::photonsAt(const IA3D::mesh::_Point& c, _Xsource& source, int image)
{
    // Stands in when there is no table. calculate_static() takes the shorter of the two lengths,
    // so an empty list adds nothing.
    static const QList<double> none;
    auto cache = m_hashPhotons.find(source.id);
    if (cache == m_hashPhotons.end() || image < 0 || image >= cache.value().size() || !cache.value()[image])
        return none;
    PhotonTable& table = *cache.value()[image];
    const int64_t k = voxelCode(c);
    auto hit = table.find(k);
    // Points in the same cell share one entry, computed for the first of them. A miss is counted
    // and stored even if calculatePhotons() added nothing, so an all-zero entry is not computed
    // again.
    if (hit == table.end()) {
        ++m_nForwardCount;
        const std::size_t count =
            static_cast<std::size_t>(image) < source.valueList1.size() ? source.valueList1[image].size() : 0;
        QList<double> entry;
        entry.reserve(static_cast<int>(count));
        for (std::size_t j = 0; j < count; ++j)
            entry.append(0.0);
        IA3D::mesh::_Point p = c;
        calculatePhotons(p, source, entry, image);
        hit = table.insert(k, entry);
    }
    return hit.value();
}

void XsourceGR::calculate_static(_Xsource& source)
{
    auto& stat = staticOf(source);
    for (std::size_t i = 0; i < stat.size(); ++i) {
        // Each image's list holds one value per sampled vertex of the source.
        const QList<SampledVerts>* samples = samplesOf(source.id, static_cast<int>(i));
        // Resized before the fill because merging may have lengthened the sample list; the fill is
        // needed because the loop below only adds.
        if (samples)
            stat[i].resize(static_cast<std::size_t>(samples->size()));
        std::fill(stat[i].begin(), stat[i].end(), 0.0);
    }
    if (stat.empty())
        return;
    for (const VoxelIndex& v : source.grid.activeVoxelList) {
        const IA3D::mesh::_Point c = source.map_voxel_cent(v.i, v.j, v.k);
        for (std::size_t i = 0; i < stat.size(); ++i) {
            // The static value of a sample is the plain sum over the active voxels: three voxels
            // that give 0.5 each make 1.5. The grid must therefore hold just the voxels meant as
            // fixed when this runs.
            const QList<double>& entry = photonsAt(c, source, static_cast<int>(i));
            const std::size_t n = std::min(stat[i].size(), static_cast<std::size_t>(entry.size()));
            for (std::size_t j = 0; j < n; ++j)
                stat[i][j] += entry[static_cast<int>(j)];
        }
    }
}

void XsourceGR::calculate_RhoNon(_Xsource& source)
{
    auto& rho = rhoNonOf(source);
    // The sizes are taken from the static lists, so calculate_static() has to run first.
    const std::size_t images = staticOf(source).size();
    rho.resize(images);
    for (std::size_t i = 0; i < images; ++i) {
        rho[i].assign(staticOf(source)[i].size(), 0.0);
        for (_Xsource& other : m_rSources) {
            if (other.id == source.id)
                continue;
            // Each active voxel of another source adds the same m_G values, so a source with 3
            // active voxels contributes 3 * m_G[j] to sample j. Its position does not enter.
            for (int n = 0; n < other.grid.activeVoxelList.size(); ++n) {
                const std::size_t count = std::min(rho[i].size(), static_cast<std::size_t>(m_G.size()));
                for (std::size_t j = 0; j < count; ++j)
                    rho[i][j] += m_G[static_cast<int>(j)];
            }
        }
    }
}

void XsourceGR::updateStatic(_Xsource& source)
{
    calculate_static(source);
}

void XsourceGR::updateStaticRhoNon(_Xsource& source)
{
    calculate_static(source);
    calculate_RhoNon(source);
}

void XsourceGR::AdjustXsourcePoweronUniformSampling()
{
    for (_Xsource& s : m_rSources) {
        if (s.valueList1.empty()) {
            // NaN marks a source without value lists. It fails the strength < 0.0 test in
            // mergeSources(), so it is not absorbed as a negative source.
            s.strength = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        double num = 0.0, den = 0.0;
        for (int i = 0; i < imageCount(); ++i) {
            const QList<SampledVerts>* samples = samplesOf(s.id, i);
            if (!samples)
                continue;
            for (int j = 0; j < samples->size() && j < m_G.size(); ++j) {
                // Accumulates the least-squares fit of strength * m_G[j] to the sample values,
                // with each squared error divided by its value. For m_G[j] = 2 and a value of 10,
                // num is 2 and den is 0.4, giving a strength of 5, and 5 * 2 restores 10. If
                // nothing but zeros was summed, 0 / 0 gives NaN.
                num += m_G[j];
                den += m_G[j] * m_G[j] / (*samples)[j].value;
            }
        }
        s.strength = num / den;
    }
}

double XsourceGR::calculate_Source(int id, QList<QList<double>>& predicted, QList<QList<double>>& weights)
{
    if (predicted.isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    double num = 0.0, den = 0.0;
    for (int i = 0; i < predicted.size(); ++i) {
        const QList<SampledVerts>* samples = samplesOf(id, i);
        const int n = samples ? samples->size() : 0;
        // The lists must match the samples image by image. A source without samples counts as
        // length 0, so only empty lists pass for it.
        if (predicted[i].size() != n || i >= weights.size() || weights[i].size() != n)
            throw -102;
        for (int j = 0; j < n; ++j) {
            const double v = (*samples)[j].value;
            // The same weighted fit, applied to what the prediction leaves over: with v = 10,
            // predicted 4 and weight 2, num is 0.6 * 2 = 1.2 and den is 4 / 10 = 0.4, so the power
            // is 3, and 4 + 3 * 2 restores 10.
            num += (v - predicted[i][j]) / v * weights[i][j];
            den += weights[i][j] * weights[i][j] / v;
        }
    }
    return num / den;
}

// ---- chromosomes ---------------------------------------------------------------------------

void XsourceGR::genRandomChromosomes(QList<_Chromosom>& list, int count)
{
    // One bit per candidate voxel, so m_lstCandidates must be complete before the evolution
    // starts. The members are built anew, which also resets their fitness to 0.0.
    list.clear();
    for (int n = 0; n < count; ++n) {
        _Chromosom c;
        c.bits.resize(static_cast<uint64_t>(m_lstCandidates.size()), false);
        for (unsigned int b = 0; b < static_cast<unsigned int>(m_lstCandidates.size()); ++b)
            c.bits.setBit(b, (std::rand() & 1) != 0);
        list.append(c);
    }
}

void XsourceGR::run_Micro_GA()
{
    // The chromosome length changes with the shell, so the diversity measure uses the actual bit
    // count: 20 candidates give a denominator of 20 * 50 = 1000 and a restart below about 50
    // differing bits.
    evolve(
        kTournament, [this](_Chromosom& c) { costFunction(c); }, true, [] { (void)std::clock(); });
}

void XsourceGR::ChromosomToVolume(_Chromosom& chromosome, VoxelDifferenceList& candidates)
{
    VoxelDifferenceList kept;
    for (int k = 0; k < candidates.size(); ++k) {
        // Bit k decides on candidate k; candidates beyond the end of the bits count as off. Bits
        // 1, 0, 1 over voxels a, b, c keep a and c.
        if (static_cast<uint64_t>(k) < chromosome.bits.size() && chromosome.bits.getBit(static_cast<unsigned int>(k)))
            kept.append(candidates[k]);
    }
    // Replaces the caller's list. When that is m_lstCandidates, its positions no longer line up
    // with the population's bits, so this comes after the evolution has finished.
    candidates.swap(kept);
}

void XsourceGR::ChromosomToSource(_Chromosom& chromosome, QList<IA3D::mesh::_Point>& points)
{
    points.clear();
    // Voxel indexes can only be turned into positions through the grid of the source being worked
    // on; between sources there is none and the result is empty.
    if (!m_pCurrent)
        return;
    for (int k = 0; k < m_lstCandidates.size(); ++k) {
        if (static_cast<uint64_t>(k) < chromosome.bits.size() && chromosome.bits.getBit(static_cast<unsigned int>(k))) {
            const VoxelIndex& v = m_lstCandidates[k].second;
            points.append(m_pCurrent->map_voxel_cent(v.i, v.j, v.k));
        }
    }
}

// ---- merging -------------------------------------------------------------------------------

void XsourceGR::updateXsources()
{
    for (int a = 0; a < m_rSources.size(); ++a) {
        _Xsource& s = m_rSources[a];
        s.mergePartner = nullptr;
        const IA3D::mesh::_Point pa = s.map_voxel_cent(0, 0, 0);
        // Starting from the limit rather than infinity leaves a source without a near neighbour
        // with a null partner. Distances are measured between the centres of voxel (0, 0, 0), not
        // between the shapes.
        double best = kMergeDistance2;
        for (int b = 0; b < m_rSources.size(); ++b) {
            if (b == a)
                continue;
            const IA3D::mesh::_Point pb = m_rSources[b].map_voxel_cent(0, 0, 0);
            const double d = (pa.x - pb.x) * (pa.x - pb.x) + (pa.y - pb.y) * (pa.y - pb.y) + (pa.z - pb.z) * (pa.z - pb.z);
            if (d < best) {
                best = d;
                s.mergePartner = &m_rSources[b];
            }
        }
    }
}

void XsourceGR::mergeSources()
{
    // One round removes at most one negative source and one source of a mergeable pair, then
    // starts over with fresh partners. It ends when a round removes nothing or fewer than two
    // sources remain.
    while (m_rSources.size() >= 2) {
        const int before = m_rSources.size();
        updateXsources();
        for (int a = 0; a < m_rSources.size(); ++a) {
            _Xsource& s = m_rSources[a];
            if (!(s.strength < 0.0) || !s.mergePartner)
                continue;
            _Xsource& target = *s.mergePartner;
            // The ids are copied because s is gone after removeAt().
            const int from = s.id, into = target.id;
            removeFromCaches(from, true);
            // The surviving source's samples are about to grow, so its cached lists would have the
            // wrong length.
            removeFromCaches(into, false);
            target.doMerge(s);
            mergeSamples(into, from, false);
            m_rSources.removeAt(a);
            // Removing a source shifts the indexes and can leave partner pointers dangling, so the
            // scan stops after one merge.
            break;
        }
        bool merged = false;
        for (int a = 0; a + 1 < m_rSources.size() && !merged; ++a) {
            for (int b = a + 1; b < m_rSources.size(); ++b) {
                if (!m_rSources[a].mergeXsource(m_rSources[b]))
                    continue;
                const int into = m_rSources[a].id, from = m_rSources[b].id;
                removeFromCaches(from, true);
                removeFromCaches(into, false);
                mergeSamples(into, from, false);
                logInfo(QStringLiteral("merged...%1<--%2").arg(into).arg(from));
                m_rSources.removeAt(b);
                merged = true;
                break;
            }
        }
        // Partners point into m_rSources and hold only for the round that set them.
        for (_Xsource& s : m_rSources)
            s.mergePartner = nullptr;
        if (m_rSources.size() == before)
            break;
    }
}

void XsourceGR::mergeSamples(int into, int from, bool resample)
{
    if (!m_pVertexSets)
        return;
    QHash<uint64_t, bool>& target = (*m_pVertexSets)[into];
    // The absorbed source's vertex set is taken out of the table and joined to the target's; a
    // vertex found in both remains once, with the absorbed flag.
    const QHash<uint64_t, bool> absorbed = m_pVertexSets->take(from);
    for (auto it = absorbed.constBegin(); it != absorbed.constEnd(); ++it)
        target.insert(it.key(), it.value());
    int largest = 0;
    const int images = imageCount();
    for (int i = 0; i < images; ++i) {
        QHash<int, QList<SampledVerts>>& table = (*m_pSamples)[i];
        // Without resampling, or without densities to sample from, the two sample lists are simply
        // joined, so 10 and 15 samples become 25.
        if (!resample || !m_pPhotonDensity) {
            QList<SampledVerts> joined = table.value(into);
            joined.append(table.value(from));
            table.remove(from);
            table.insert(into, joined);
            largest = std::max(largest, joined.size());
            continue;
        }
        QList<SampledVerts>& samples = table[into];
        const int m = samples.size();
        table.remove(from);
        // Resampling keeps the target's number of samples m and overwrites them in place with
        // vertices chosen from the joined set.
        QList<SampledVerts>& kept = table[into];
        std::vector<_sortedPhotonDensity> listed;
        for (auto it = target.constBegin(); it != target.constEnd(); ++it) {
            if (it.key() >= m_rMesh.points.size())
                continue;
            const float density = m_pPhotonDensity[i][it.key()];
            if (density > 0.0f)
                listed.push_back(_sortedPhotonDensity{it.key(), density});
        }
        std::stable_sort(listed.begin(), listed.end(), DescendingP);
        const int n = static_cast<int>(listed.size());
        // One sample (or none) per image has no stride between samples: the first listed vertex
        // (or nothing) is taken.
        if (m > 0 && n > 0) {
            // Spreads the m samples evenly over the list sorted by falling density: 100 vertices
            // and 10 samples give a stride of 99 / 9 = 11, hence positions 0, 11, up to 99. With
            // fewer vertices than samples the stride is 0 and the densest one is repeated.
            const int stride = m > 1 ? (n - 1) / (m - 1) : 0;
            auto take = [&](int k, int position) {
                // Positions past the end settle on the last listed vertex.
                const _sortedPhotonDensity& p = listed[static_cast<std::size_t>(std::min(position, n - 1))];
                SampledVerts& s = kept[k];
                s.value = p.density;
                s.index = p.index;
                const IA3D::mesh::_Point& P = m_rMesh.points[p.index];
                s.x = P.x;
                s.y = P.y;
                s.z = P.z;
                if (p.index < m_rMesh.point_normals.size()) {
                    const IA3D::mesh::_Vector& N = m_rMesh.point_normals[p.index];
                    s.nx = N.x;
                    s.ny = N.y;
                    s.nz = N.z;
                }
            };
            for (int k = 0; k < m; ++k)
                take(k, k * stride);
            if (!(m_pParams && m_pParams->m_bUniformSamples) && m > 1) {
                float S = 0.0f;
                for (int k = 1; k < m; ++k)
                    S += static_cast<float>(1.0 / kept[k].value);
                const double scale = static_cast<double>(n - m) / static_cast<double>(S);
                std::vector<int> gaps(static_cast<std::size_t>(m - 1));
                // The gaps are computed in full before take() overwrites the values they come
                // from. A lower density gives a wider gap: with a scale of 12, a value of 4 gives
                // int(3 + 1) = 4 and a value of 12 gives 2. The added 1 keeps neighbouring samples
                // apart when n is at least m.
                for (int k = 0; k + 1 < m; ++k)
                    gaps[static_cast<std::size_t>(k)] = static_cast<int>(scale / kept[k].value + 1.0);
                take(0, 0);
                int position = 0;
                for (int k = 0; k + 1 < m; ++k) {
                    position += gaps[static_cast<std::size_t>(k)];
                    take(k + 1, position);
                }
            }
        }
        // Mirrors the new samples in the source's own point and normal lists, which are resized
        // first if they do not reach this image yet.
        for (_Xsource& s : m_rSources) {
            if (s.id != into)
                continue;
            if (s.samplePoints.size() <= static_cast<std::size_t>(i))
                s.samplePoints.resize(static_cast<std::size_t>(i) + 1);
            if (s.sampleNormals.size() <= static_cast<std::size_t>(i))
                s.sampleNormals.resize(static_cast<std::size_t>(i) + 1);
            s.samplePoints[i].clear();
            s.sampleNormals[i].clear();
            for (const SampledVerts& v : kept) {
                s.samplePoints[i].push_back(IA3D::mesh::_Point(v.x, v.y, v.z));
                s.sampleNormals[i].push_back(IA3D::mesh::_Vector(v.nx, v.ny, v.nz));
            }
        }
        largest = std::max(largest, kept.size());
    }
    // m_G has to reach the longest sample list; it is only ever lengthened here, with zeros.
    while (m_G.size() < largest)
        m_G.append(0.0);
}

// ---- the run -------------------------------------------------------------------------------

void XsourceGR::run_Reconstruction(CHXSSequenceWindow* window)
{
    m_nForwardCount = 0;
    C3DScene* scene = window ? window->get3DScene() : nullptr;
    if (scene)
        connect(this, &XsourceGR::_update3Dview, scene, &C3DScene::refresh);
    ReconstructionBase::initKernalVoxel();
    // The forward values cover every sampled vertex of an image.
    int largest = 0;
    for (int i = 0; i < imageCount(); ++i)
        for (const QList<SampledVerts>& list : (*m_pSamples)[i])
            largest = std::max(largest, list.size());
    while (m_G.size() < largest)
        m_G.append(0.0);
    // The tables must exist before the first merge, which empties and removes them by source id.
    createLookupTable();
    AdjustXsourcePoweronUniformSampling();
    const double relative = m_pParams ? m_pParams->m_dRelativeError : 0.0;
    int n = 0;
    double R = 0.0;
    for (;;) {
        // The factor gives seconds for a clock of 1,000,000 ticks per second, as POSIX defines it.
        // This is processor time, not elapsed time.
        const double start = static_cast<double>(std::clock()) * 1e-6;
        if (m_rSources.isEmpty())
            return;
        // Merging comes before m_pCurrent or any reference into the source list is taken, since it
        // removes list entries.
        mergeSources();
        const bool first = n == 0;
        ++n;
        logInfo(QString::number(n));
        double T = 0.0;
        for (int index = 0; index < m_rSources.size(); ++index) {
            _Xsource& s = m_rSources[index];
            m_pCurrent = &s;
            createSapceInfo(s);
            // The source's error carried over from the previous pass; 0.0 means it has not been
            // computed yet.
            double e = s.extraValue2;
            if (!s.extraFlag1) {
                calculate_static(s);
                calculate_RhoNon(s);
                if (e == 0.0) {
                    QList<IA3D::mesh::_Point> none;
                    // Error is the reciprocal of the cost function's value, so a higher fitness
                    // means a lower error and a fitness of 0.0 an infinite one.
                    e = 1.0 / costFunction(none);
                    s.extraValue2 = e;
                }
                // The working frame holds the source with room for one shell on every side.
                reframe(s.grid);
                // The shape to fall back on, taken before smoothing changes the grid's values.
                bVolumeGrid kept(s.grid, kOccupancyThreshold);
                double keptPower = s.strength;
                // On the first pass R collects the starting errors; later passes add zero, because
                // R then already holds the previous total.
                const double c = first ? e : -0.0;
                if (s.grid.numberSource > 1)
                    s.grid.convolve(CIsoSurface::kernal1);

                // Dilation: the GA picks the voxels of one shell to add.
                bVolumeGrid g(s.grid, kOccupancyThreshold);
                s.extraFlag2 = !first;
                g.dilation(CIsoSurface::kernal2);
                g.substract(kept, m_lstCandidates);
                // The grid goes back to the unsmoothed shape, so the static values below cover
                // only the fixed voxels while the chromosomes vary the shell.
                assignOccupancy(s.grid, kept);
                if (!m_lstCandidates.isEmpty()) {
                    updateStatic(s);
                    run_Micro_GA();
                    _Chromosom& best = m_lstPopulation[0];
                    ChromosomToVolume(best, m_lstCandidates);
                    const double eNew = 1.0 / best.fitness;
                    // The first pass takes the best chromosome unconditionally. Later ones need at
                    // least one voxel, a total of at most 499 and a clear gain: with relative 0.95
                    // and e = 2 the new error must be below 1.9, and 490 voxels plus 10 are
                    // refused.
                    const bool accepted =
                        first || (!m_lstCandidates.isEmpty() &&
                                  s.grid.numberSource + static_cast<uint64_t>(m_lstCandidates.size()) <= kMaxGrownVoxels &&
                                  relative * e > eNew);
                    if (accepted) {
                        e = eNew;
                        kept.updatevoxel(m_lstCandidates);
                        // Remembered together with the grown shape, so a refused erosion returns
                        // to the state after the dilation.
                        keptPower = best.power;
                        s.strength = best.power;
                    } else {
                        s.strength = keptPower;
                        logInfo(QStringLiteral("dilation was not accepted -- key:%1, %2")
                                    .arg(s.id)
                                    .arg(static_cast<qulonglong>(best.bits.size())));
                    }
                    assignOccupancy(s.grid, kept);
                }

                // Erosion: the GA picks which voxels of the outer shell stay.
                if (s.grid.numberSource > 1) {
                    s.extraFlag2 = false;
                    s.grid.convolve(CIsoSurface::kernal1);
                    bVolumeGrid outer(s.grid, kOccupancyThreshold);
                    bVolumeGrid core(outer);
                    core.erosion(CIsoSurface::kernal2);
                    outer.substract(core, m_lstCandidates);
                    // Now the core is the fixed part and the voxels between outer and core are the
                    // candidates, so the static values have to be computed again.
                    assignOccupancy(s.grid, core);
                    bool accepted = false;
                    if (!m_lstCandidates.isEmpty()) {
                        updateStatic(s);
                        run_Micro_GA();
                        _Chromosom& best = m_lstPopulation[0];
                        ChromosomToVolume(best, m_lstCandidates);
                        // There is no exception for the first pass: the thinned shape must beat e,
                        // which already includes what the dilation gained, and must keep at least
                        // one shell voxel.
                        if (!m_lstCandidates.isEmpty() && relative * e > 1.0 / best.fitness) {
                            accepted = true;
                            e = 1.0 / best.fitness;
                            core.updatevoxel(m_lstCandidates);
                            assignOccupancy(s.grid, core);
                            s.strength = best.power;
                        }
                    }
                    if (!accepted) {
                        assignOccupancy(s.grid, kept);
                        s.strength = keptPower;
                        logInfo(QStringLiteral("erosion was not accepted"));
                    }
                }
                logInfo(QStringLiteral("iteration %1, number of voxels of seg%2 is %3 : power %4 , error: %5, "
                                       "fterror:%6, tfwd:%7")
                            .arg(n)
                            .arg(s.id)
                            .arg(static_cast<qulonglong>(s.grid.numberSource))
                            .arg(double(s.grid.numberSource) * s.strength)
                            .arg(e)
                            .arg(s.extraValue2)
                            .arg(static_cast<qlonglong>(m_nForwardCount)));
                // e changes only when a step is accepted or first computed, so equality means the
                // pass brought nothing. The source is then left alone in later passes, but its
                // error still counts in T.
                if (s.extraValue2 == e)
                    s.extraFlag1 = true;
                else
                    s.extraValue2 = e;
                R += c;
            }
            T += e;
        }
        // The pointer refers to a list entry that the next merge may remove.
        m_pCurrent = nullptr;
        const double seconds = static_cast<double>(std::clock()) * 1e-6 - start;
        logInfo(QStringLiteral("iteration %1").arg(n) + QStringLiteral(" time: %1").arg(seconds) +
                QStringLiteral(" error: %1").arg(T));
        // Another pass follows only if the total fell enough: with relative 0.9 and R = 10, T must
        // be below 9. Because the comparison is negated, a NaN on either side also ends the run,
        // as does a relative error of 0.0.
        if (!(relative * R > T)) {
            cleanLookupTable();
            calculateSimulation();
            postPorcessSources();
            update3Dview(window, true);
            if (scene)
                disconnect(this, &XsourceGR::_update3Dview, scene, &C3DScene::refresh);
            return;
        }
        update3Dview(window, false);
        R = T;
    }
}

void XsourceGR::postPorcessSources()
{
    // Collected apart, because appending to m_rSources inside the loop would disturb its
    // iteration.
    QList<_Xsource> islands;
    for (_Xsource& s : m_rSources) {
        bVolumeGrid b(s.grid, kOccupancyThreshold);
        while (!b.activeVoxelList.isEmpty()) {
            bVolumeGrid island;
            // True while voxels remain besides the island taken: it then becomes a source of its
            // own, and the source keeps its last island.
            if (!b.removeIslandVolume(island))
                break;
            // Built from the grid as it stands now, since the assignment below shrinks it with
            // each island taken.
            bVolumeGrid rest(s.grid, kOccupancyThreshold);
            rest.Filter(island, true);
            assignOccupancy(s.grid, rest);
            _Xsource w;
            w.id = s.id;
            // Strength counts per voxel, so pieces that inherit it keep the total power: 30 and 10
            // voxels at 0.5 give 15 and 5, as 40 gave 20.
            w.strength = s.strength;
            // The copy supplies the grid's remaining fields; assignOccupancy() then replaces its
            // voxels with the island's.
            w.grid = s.grid;
            assignOccupancy(w.grid, island);
            islands.append(w);
        }
    }
    m_rSources.append(islands);
    // The final order also decides the numbers that update3Dview() gives to the sources.
    std::stable_sort(m_rSources.begin(), m_rSources.end(), DescendingXs);
}

// ---- the scene -----------------------------------------------------------------------------

namespace {

void showInScene(CHXSSequenceWindow* window, QList<C3DSource*> sources)
{
    // Either part may be absent and is then skipped; an existing volume is cleared before the new
    // sources are shown.
    if (C3DVolume* volume = window->get3DVolume())
        volume->clear();
    if (C3DSGManager* manager = window->get3DSGManager())
        manager->updateAnalysisResultin3D(sources);
}

} // namespace

void XsourceGR::update3Dview(CHXSSequenceWindow* window, bool final)
{
    // Results that never reached a scene are still ours.
    if (!m_bResultsInScene)
        qDeleteAll(m_lstResults);
    m_lstResults.clear();
    m_bResultsInScene = false;
    int k = 0;
    for (_Xsource& s : m_rSources) {
        ++k;
        s.surface.set_color(double(139.0f / 255.0f), double(69.0f / 255.0f), double(19.0f / 255.0f), 1.0);
        // Smoothing works on a copy, so the source's grid and its voxel count stay as the growth
        // left them.
        fVolumeGrid smooth = s.grid;
        smooth.convolve(CIsoSurface::kernal1);
        {
            bVolumeGrid shape(smooth, 0.0);
            CIsoSurface iso(s.surface);
            iso.GenerateSurface(shape);
        }
        s.surface.remove_same_points();
        s.surface.remove_unused_points();
        s.surface.remove_invalid_triangles();
        if (final) {
            IA3D::mesh_utils::contraintSourceIntoSurface(s.surface, m_rMesh);
            // Fitting the surface into the mesh can move points onto each other, so duplicates and
            // collapsed triangles are removed a second time.
            s.surface.remove_same_points();
            s.surface.remove_invalid_triangles();
        }
        auto* source = new C3DSource(QStringLiteral("SRC%1").arg(k));
        source->setLabelText(QStringLiteral("Reconstructed Source %1").arg(k));
        VolumeSurfaceConversion::convert(s.surface, *source);
        source->laplacian_smoothing(9, 30, 0, 0.05f);
        // A coarse final surface is refined once and smoothed again; intermediate views skip this
        // work.
        if (final && source->getNumOfVertices() < 500) {
            VolumeSurfaceConversion::convert(*source, s.surface);
            IA3D::mesh_refine_iteration(s.surface).refine(1L);
            VolumeSurfaceConversion::convert(s.surface, *source);
            source->laplacian_smoothing(9, 20, 0, 0.05f);
        }
        source->setSourcePower(static_cast<float>(double(s.grid.numberSource) * s.strength));
        m_lstResults.append(source);
    }
    if (window) {
        // Set before the hand-over, so neither the destructor nor the next update deletes sources
        // the scene may hold. Without a window they remain owned here.
        m_bResultsInScene = true;
        if (QThread::currentThread() == window->thread()) {
            showInScene(window, m_lstResults);
        } else {
            // The scene belongs to the window's thread: the sources move there and are shown by it.
            for (C3DSource* s : m_lstResults)
                s->moveToThread(window->thread());
            // The window may be destroyed before the posted call runs; the guarded pointer is then
            // null and the call deletes the sources itself. It works on its own copy of the list
            // because m_lstResults may have been refilled by then.
            QPointer<CHXSSequenceWindow> target(window);
            const QList<C3DSource*> copy = m_lstResults;
            hxtoolkit::postToThreadOf(*window, [target, copy] {
                if (target)
                    showInScene(target.data(), copy);
                else
                    qDeleteAll(copy);
            });
        }
    }
    emit _update3Dview();
}

// ---- variants ------------------------------------------------------------------------------

double XsourceGRLn::costFunction(QList<IA3D::mesh::_Point>&)
{
    return 0.0;
}

void XsourceGRLn::costFunction(_Chromosom&)
{
    // Scores nothing: no solver in the program runs the growth engine.
}

double XsourceGRLn::calculate_Source(int, QList<QList<double>>, QList<QList<double>>)
{
    return 0.0;
}

double XsourceGRRatioRho::costFunction(QList<IA3D::mesh::_Point>&)
{
    return 0.0;
}

void XsourceGRRatioRho::costFunction(_Chromosom&)
{
    // Scores nothing: no solver in the program runs the growth engine.
}

double XsourceGRRatioRhoLn::costFunction(QList<IA3D::mesh::_Point>&)
{
    return 0.0;
}

void XsourceGRRatioRhoLn::costFunction(_Chromosom&)
{
    // Scores nothing: no solver in the program runs the growth engine.
}
