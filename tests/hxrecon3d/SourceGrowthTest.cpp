// The extended-source growth: its caches and forward values, merging and sample merging, and a
// whole run that recovers a known source from the photon densities it gives on a small slab.

#include "hxrecon3d/growth/XsourceGR.h"
#include "hxrecon3d/model/GreenFunctionCalculation.h"
#include "hxrecon3d/model/Recon3DInfo.h"

#include "hxcore/scene3d/C3DSource.h"
#include "hxmeshvolume/isosurface/CIsoSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

namespace {

// A square of (2n + 1)² vertices 1 mm apart at height z, triangulated, with every vertex normal
// (0, 0, nz), appended to the mesh.
void addPlane(IA3D::mesh& m, int n, double z, double nz)
{
    // Indices continue after the vertices already present, so a second plane refers to its own
    // points. With n = 6 each plane has 13² = 169 vertices and the second one starts at 169.
    const uint64_t base = m.points.size();
    const int side = 2 * n + 1;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            // The y index runs fastest: vertex (i, j) is base + i · side + j, which puts the
            // centre of the first n = 6 plane at 84. The triangle loop and the tests' vertex
            // numbers depend on this order.
            m.points.push_back(IA3D::mesh::_Point(i - n, j - n, z));
            // Points and normals must grow together, because both are read with the same index.
            m.point_normals.push_back(IA3D::mesh::_Vector(0, 0, nz));
        }
    for (int i = 0; i + 1 < side; ++i)
        for (int j = 0; j + 1 < side; ++j) {
            // The four corners of one cell: a to b steps in y, a to c steps in x. Two triangles
            // share the edge b–c, which gives 2 · 12² = 288 per plane for n = 6.
            const unsigned long a = base + uint64_t(i * side + j), b = a + 1, c = a + uint64_t(side), d = c + 1;
            m.triangles.push_back(IA3D::mesh::_Triangle(a, c, b));
            m.triangles.push_back(IA3D::mesh::_Triangle(b, c, d));
        }
}

// A slab of tissue between z = −8 and z = 0, sampled on both faces; normals point into it.
Recon3DInfo slab()
{
    Recon3DInfo info;
    addPlane(info.m_oMesh, 6, 0.0, -1.0);
    addPlane(info.m_oMesh, 6, -8.0, 1.0);
    // This adds the triangle normals. The vertex normals were set by hand in addPlane and are not
    // recomputed here.
    info.m_oMesh.calculate_normals();
    info.m_oMesh.calculate_bounding_box();
    // A new record starts with a reflection coefficient of 0, so the kernel needs this set
    // explicitly.
    info.m_fReflectionCoef = 0.493478f;
    info.m_mapWavelengths["620"] = WavelengthParams{0.02f, 1.0f, 1.0f};
    return info;
}

// A one-voxel source of 1 mm voxels whose only voxel (2, 2, 2) is centred at c.
_Xsource seedAt(int id, IA3D::mesh::_Point c, int images)
{
    _Xsource s;
    s.id = id;
    s.grid.xGridsize = s.grid.yGridsize = s.grid.zGridsize = 1.0;
    // The centre of voxel i is origin + i · size, so the origin lies two voxels before c. For c.z
    // = −4 it is −6, and −6 + 2 · 1 = −4.
    s.grid.xOrigin = c.x - 2.0;
    s.grid.yOrigin = c.y - 2.0;
    s.grid.zOrigin = c.z - 2.0;
    // One list per image. With images = 0 the source has no image lists at all, a case that the
    // power test uses.
    s.valueList1.resize(static_cast<std::size_t>(images));
    s.valueList2.resize(static_cast<std::size_t>(images));
    return s;
}

// The growth with a real forward model: a unit source's photons are the diffusion kernel at each
// sampled vertex, and a chromosome's fitness is the reciprocal of the weighted squared misfit
// of the best-scaled prediction.
class KernelGrowth : public XsourceGR {
public:
    using XsourceGR::XsourceGR;
    using XsourceGR::costFunction;

    // This must be set before the run starts, because calculatePhotons dereferences it unchecked.
    Recon3DInfo* input = nullptr;
    // The counter covers the chromosome overload of costFunction and not the one that takes
    // points.
    int chromosomesEvaluated = 0;

    bool calculatePhotons(IA3D::mesh::_Point& point, _Xsource& source, QList<double>& out, int image) override
    {
        const QList<SampledVerts>* samples = samplesOf(source.id, image);
        // This is the same code that the plain class throws for a source without samples in the
        // image, so callers see one behaviour.
        if (!samples)
            throw -101;
        // The slab has a single wavelength, so the first band serves for whatever image is asked
        // for.
        const WavelengthParams band = input->m_mapWavelengths.first();
        // Entry j of out belongs to sample j. Values are added, not assigned, so out must arrive
        // sized and zeroed if the photons of one voxel alone are wanted.
        for (int j = 0; j < samples->size() && j < out.size(); ++j)
            out[j] += GreenFunctionCalculation::emissionKernel(*input, band, (*samples)[j].index, point);
        return true;
    }

    // Fitness and power of the current source's static prediction plus the chosen voxels.
    void fit(const QList<IA3D::mesh::_Point>& extra, double& fitness, double& power)
    {
        // There is a current source while the run evaluates trials; outside a run this pointer
        // must not be relied on.
        _Xsource& s = *currentSource();
        double num = 0.0, den = 0.0;
        // A copy is extended, so trial voxels do not leak into the source's stored prediction and
        // each trial starts from the same base.
        std::vector<std::vector<double>> pred = s.valueList1;
        for (std::size_t i = 0; i < pred.size(); ++i) {
            for (const IA3D::mesh::_Point& c : extra) {
                // photonsAt goes through the growth's cache, so a voxel that turns up in many
                // chromosomes costs one kernel evaluation per sample, not one for each trial.
                const QList<double>& p = photonsAt(c, s, static_cast<int>(i));
                for (std::size_t j = 0; j < pred[i].size() && j < static_cast<std::size_t>(p.size()); ++j)
                    pred[i][j] += p[static_cast<int>(j)];
            }
            const QList<SampledVerts>& samples = *samplesOf(s.id, static_cast<int>(i));
            for (std::size_t j = 0; j < pred[i].size(); ++j) {
                // The sums give the power P that minimises Σ (v − P·p)² / v, namely Σ p / Σ (p² /
                // v). For v = 2, 4 and p = 1, 2 that is 3 / (0.5 + 1) = 2. Sample values must not
                // be zero, since they divide.
                num += pred[i][j];
                den += pred[i][j] * pred[i][j] / samples[static_cast<int>(j)].value;
            }
        }
        // An all-zero prediction leaves den at 0. The power is then 0 and the misfit becomes the
        // sum of the sample values.
        power = den > 0.0 ? num / den : 0.0;
        double misfit = 0.0;
        for (std::size_t i = 0; i < pred.size(); ++i) {
            const QList<SampledVerts>& samples = *samplesOf(s.id, static_cast<int>(i));
            for (std::size_t j = 0; j < pred[i].size(); ++j) {
                const double v = samples[static_cast<int>(j)].value;
                // Dividing by v keeps the brightest samples from dominating the misfit.
                misfit += (v - power * pred[i][j]) * (v - power * pred[i][j]) / v;
            }
        }
        // The small term keeps the result finite for an exact fit, where fitness tops out at about
        // 1e9.
        fitness = 1.0 / (misfit + 1e-9);
    }

    // Here the fitted power is dropped; the chromosome overload below keeps it next to the
    // fitness.
    double costFunction(QList<IA3D::mesh::_Point>& points) override
    {
        double fitness = 0.0, power = 0.0;
        fit(points, fitness, power);
        return fitness;
    }

    void costFunction(_Chromosom& chromosome) override
    {
        ++chromosomesEvaluated;
        QList<IA3D::mesh::_Point> points;
        // The bits of the chromosome are turned into the centres of the chosen candidate voxels,
        // which fit() then adds to the static prediction.
        ChromosomToSource(chromosome, points);
        fit(points, chromosome.fitness, chromosome.power);
    }

    VoxelDifferenceList& candidateList() { return m_lstCandidates; }
};

// Grants the tests the candidate list of the plain class.
class OpenGrowth : public XsourceGR {
public:
    using XsourceGR::XsourceGR;
    // A reference is returned, so a test can fill the very list that the chromosome methods read.
    VoxelDifferenceList& candidateList() { return m_lstCandidates; }
};

// One empty table of sampled vertices per image.
XsourceGR::SampleList imageTables(int images)
{
    // The tables must exist before use: a QList does not create elements when indexed, whereas the
    // hash inside it does when a source is inserted.
    XsourceGR::SampleList list;
    for (int i = 0; i < images; ++i)
        list.append(QHash<int, QList<SampledVerts>>());
    return list;
}

SampledVerts sampleOf(const IA3D::mesh& m, uint64_t v, double value)
{
    // Position and normal are copied from the mesh, and the index is kept beside them because
    // forward models look values up by vertex. The vertex must therefore exist in both points and
    // point_normals.
    SampledVerts s;
    s.x = m.points[v].x;
    s.y = m.points[v].y;
    s.z = m.points[v].z;
    s.nx = m.point_normals[v].x;
    s.ny = m.point_normals[v].y;
    s.nz = m.point_normals[v].z;
    s.index = v;
    s.value = value;
    return s;
}

std::set<std::tuple<long, long, long>> worldVoxels(_Xsource& s)
{
    // A set makes the comparison independent of the order in which the growth activated the
    // voxels.
    std::set<std::tuple<long, long, long>> out;
    for (const VoxelIndex& v : s.grid.activeVoxelList) {
        // Growth may move the grid's origin, so indices of two grids cannot be compared. Centres
        // in millimetres can.
        const IA3D::mesh::_Point c = s.map_voxel_cent(v.i, v.j, v.k);
        // Rounding absorbs floating-point error. It keeps voxels apart because they are 1 mm wide
        // and centred on whole millimetres.
        out.insert(std::make_tuple(std::lround(c.x), std::lround(c.y), std::lround(c.z)));
    }
    return out;
}

} // namespace

TEST(XsourceGR, Run_RecoversAKnownSourceOnASlab)
{
    // The table is prepared before the first kernel call, which the synthetic data below already
    // makes.
    GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.002f, 100000);
    Recon3DInfo info = slab();
    const WavelengthParams band = info.m_mapWavelengths.first();
    // The true source: an L of three 1 mm voxels at depth 4 with power 5 each.
    const std::vector<IA3D::mesh::_Point> truth = {IA3D::mesh::_Point(0, 0, -4), IA3D::mesh::_Point(1, 0, -4),
                                                   IA3D::mesh::_Point(0, 1, -4)};
    const double truePower = 5.0;
    XsourceGR::SampleList samples = imageTables(1);
    QList<SampledVerts> list;
    // Every third of the 338 vertices is taken, which gives 113 samples spread over both faces.
    for (uint64_t v = 0; v < info.m_oMesh.points.size(); v += 3) {
        // The data come from the same kernel that the growth fits with. The three true voxels at
        // power 5 therefore explain them without misfit, and the result can be held to tight
        // tolerances.
        double value = 0.0;
        for (const IA3D::mesh::_Point& c : truth)
            value += truePower * GreenFunctionCalculation::emissionKernel(info, band, v, c);
        list.append(sampleOf(info.m_oMesh, v, value));
    }
    // The key 7 must equal the id of the seed, since samples are looked up by source id.
    samples[0].insert(7, list);
    // The seed is already one of the true voxels, so the run has to find the two neighbours and
    // must not keep others.
    QList<_Xsource> sources{seedAt(7, truth[0], 1)};
    XsourceGR::VertexSets sets;
    GAParamsTabData params;
    params.m_dRelativeError = 0.99;

    KernelGrowth growth(sources, info, info.m_oMesh, nullptr, nullptr, &samples, &sets);
    // The input is connected before the run, whose first evaluation reads it.
    growth.input = &info;
    growth.setGAParam(&params);
    EXPECT_EQ(growth.gaParams(), &params);
    // The growth works on the caller's list itself, so the outcome is read from sources
    // afterwards.
    growth.run_Reconstruction(nullptr);

    ASSERT_EQ(sources.size(), 1);
    std::set<std::tuple<long, long, long>> expected;
    for (const IA3D::mesh::_Point& c : truth)
        expected.insert(std::make_tuple(std::lround(c.x), std::lround(c.y), std::lround(c.z)));
    EXPECT_EQ(worldVoxels(sources[0]), expected);
    // The strength is per voxel, hence 5 here, while the shown source further down carries the
    // total 3 · 5 = 15.
    EXPECT_NEAR(sources[0].strength, truePower, 1e-3 * truePower);
    EXPECT_TRUE(sources[0].extraFlag1) << "the source ends converged";
    EXPECT_GT(growth.chromosomesEvaluated, 0);
    // Each voxel's photons are computed once however often it enters a trial.
    EXPECT_GT(growth.forwardCount(), 0);
    EXPECT_LT(growth.forwardCount(), 60);

    // The final scene update made one shown source with its total power.
    ASSERT_EQ(growth.results().size(), 1);
    C3DSource* shown = growth.results().first();
    EXPECT_EQ(shown->getName(), QStringLiteral("SRC1"));
    EXPECT_EQ(shown->getLabelText(), QStringLiteral("Reconstructed Source 1"));
    EXPECT_NEAR(shown->getSourcePower(), 3.0 * truePower, 1e-2 * truePower);
    EXPECT_GT(shown->getNumOfVertices(), 0u);
}

TEST(XsourceGR, Run_EmptyListEndsAtOnceAndBaseHooksEndAfterOneIteration)
{
    Recon3DInfo info = slab();
    XsourceGR::SampleList samples = imageTables(1);
    QList<_Xsource> none;
    // Null is passed for the vertex sets, which neither this run nor the two below supply.
    XsourceGR empty(none, info, info.m_oMesh, nullptr, nullptr, &samples, nullptr);
    empty.run_Reconstruction(nullptr);
    EXPECT_TRUE(empty.results().isEmpty());
    EXPECT_EQ(empty.forwardCount(), 0);

    // With the empty hooks every fitness is 0: the first dilation is taken whatever it holds, and
    // the run ends (an infinite error does not fall) with the source shown.
    QList<SampledVerts> list;
    // The twenty samples all have the value 1 and lie on the upper face. Their level does not
    // matter, because the plain hooks return a fitness of 0 for whatever they get.
    for (uint64_t v = 0; v < 20; ++v)
        list.append(sampleOf(info.m_oMesh, v, 1.0));
    samples[0].insert(3, list);
    QList<_Xsource> one{seedAt(3, IA3D::mesh::_Point(0, 0, -4), 1)};
    GAParamsTabData params;
    params.m_dRelativeError = 0.5;
    XsourceGR plain(one, info, info.m_oMesh, nullptr, nullptr, &samples, nullptr);
    plain.setGAParam(&params);
    plain.run_Reconstruction(nullptr);
    // One scene source is shown for each source that the run left in the list.
    ASSERT_EQ(one.size() + 0, plain.results().size());
    EXPECT_GE(one.size(), 1);
    EXPECT_TRUE(std::isinf(one[0].extraValue2));

    // A source whose image has no sampled vertices for it cannot be evaluated: the run stops.
    QList<_Xsource> orphan{seedAt(9, IA3D::mesh::_Point(0, 0, -4), 1)};
    // The table holds samples for id 3, not for 9, so the first lookup for this source finds
    // nothing.
    XsourceGR lost(orphan, info, info.m_oMesh, nullptr, nullptr, &samples, nullptr);
    lost.setGAParam(&params);
    // The code itself is to be checked, which EXPECT_THROW cannot do as it tests the type alone.
    // Without an exception, ADD_FAILURE reports the run that went through.
    try {
        lost.run_Reconstruction(nullptr);
        ADD_FAILURE() << "no error thrown";
    } catch (int code) {
        EXPECT_EQ(code, -101);
    }
}

TEST(XsourceGR, VoxelCodeAndPhotonsOfAPoint)
{
    Recon3DInfo info;
    info.m_oMesh.points = {IA3D::mesh::_Point(0, 0, 0), IA3D::mesh::_Point(10, 10, 10), IA3D::mesh::_Point(10, 0, 0)};
    info.m_oMesh.point_normals = {IA3D::mesh::_Vector(0, 0, 1), IA3D::mesh::_Vector(0, 0, -1),
                                  IA3D::mesh::_Vector(0, 0, 1)};
    // The box spans 0 to 10 on each axis. It must be ready before createSapceInfo, which divides
    // that extent into cells.
    info.m_oMesh.calculate_bounding_box();
    XsourceGR::SampleList samples = imageTables(2);
    // Only the first of the two images gets samples, which sets up the throwing case further down.
    samples[0].insert(1, {sampleOf(info.m_oMesh, 0, 1.0), sampleOf(info.m_oMesh, 1, 1.0), sampleOf(info.m_oMesh, 2, 1.0)});
    QList<_Xsource> sources{seedAt(1, IA3D::mesh::_Point(0, 0, 0), 2)};
    XsourceGR growth(sources, info, info.m_oMesh, nullptr, nullptr, &samples, nullptr);
    growth.createSapceInfo(sources[0]);
    // Extent 10 at 1 mm voxels: 11 cells per axis. Cell (3, 2, 1) and any point inside it.
    auto inCell = [](double f, double at) { return (f + at) / 11.0 * 10.0; };
    // The three cell numbers are packed as i · 1000000 + j · 1000 + k, so (3, 2, 1) becomes
    // 3002001 and one step along z adds 1.
    EXPECT_EQ(growth.voxelCode(IA3D::mesh::_Point(inCell(3, 0.5), inCell(2, 0.5), inCell(1, 0.5))), 3002001);
    EXPECT_EQ(growth.voxelCode(IA3D::mesh::_Point(inCell(3, 0.1), inCell(2, 0.9), inCell(1, 0.2))), 3002001);
    EXPECT_EQ(growth.voxelCode(IA3D::mesh::_Point(inCell(3, 0.5), inCell(2, 0.5), inCell(2, 0.5))), 3002002);

    // One value per mesh vertex. The plain forward model reads it by the sample's vertex index, so
    // the samples at vertices 0, 1 and 2 yield 1, 2 and 3.
    growth.G() = {1.0, 2.0, 3.0};
    growth.createLookupTable();
    // Nearest vertex 0 (normal +z): a point above it is behind, one below is not.
    QList<double> out{0.0, 0.0, 0.0};
    IA3D::mesh::_Point above(0.5, 0.5, 1.0), below(0.5, 0.5, -1.0);
    EXPECT_TRUE(growth.calculatePhotons(above, sources[0], out, 0));
    EXPECT_EQ(out, (QList<double>{1.0, 2.0, 3.0}));
    // For a rejected point the call returns false and adds nothing, so out keeps the values of the
    // accepted one.
    EXPECT_FALSE(growth.calculatePhotons(below, sources[0], out, 0));
    EXPECT_EQ(out, (QList<double>{1.0, 2.0, 3.0}));
    // The second image has no samples of the source.
    EXPECT_THROW(growth.calculatePhotons(above, sources[0], out, 1), int);

    // The static prediction sums the cached photons of the active voxels, each computed once.
    sources[0].grid.xOrigin = sources[0].grid.yOrigin = -2.0;
    sources[0].grid.zOrigin = -1.0; // the voxel centre (0, 0, 1)
    // The second image has no samples and would throw, so the source is cut back to one image
    // before the static prediction is built.
    sources[0].valueList1.resize(1);
    growth.calculate_static(sources[0]);
    ASSERT_EQ(sources[0].valueList1[0].size(), 3u);
    EXPECT_EQ(sources[0].valueList1[0][2], 3.0);
    // The direct calculatePhotons calls above are not in this count; it covers photons computed
    // for the cache.
    EXPECT_EQ(growth.forwardCount(), 1);
    // Updating reuses the cached photons of the unchanged voxel, so the count stays at 1.
    growth.updateStatic(sources[0]);
    EXPECT_EQ(growth.forwardCount(), 1);
    growth.cleanLookupTable();
}

TEST(XsourceGR, PowersFromSamplesAndPredictions)
{
    Recon3DInfo info = slab();
    XsourceGR::SampleList samples = imageTables(1);
    samples[0].insert(1, {sampleOf(info.m_oMesh, 0, 2.0), sampleOf(info.m_oMesh, 1, 4.0)});
    // The second source is built without image lists and serves the case in which both sums stay
    // empty.
    QList<_Xsource> sources{seedAt(1, IA3D::mesh::_Point(0, 0, -4), 1), seedAt(2, IA3D::mesh::_Point(0, 0, -4), 0)};
    XsourceGR growth(sources, info, info.m_oMesh, nullptr, nullptr, &samples, nullptr);
    // The predictions for vertices 0 and 1, against sampled values of 2 and 4.
    growth.G() = {1.0, 2.0};
    growth.AdjustXsourcePoweronUniformSampling();
    // (1 + 2) / (1²/2 + 2²/4) = 2; a source without image lists has no power.
    EXPECT_DOUBLE_EQ(sources[0].strength, 2.0);
    // Both sums are 0 here, and 0 / 0 gives NaN, not a power of 0. Code that uses the strength has
    // to expect that.
    EXPECT_TRUE(std::isnan(sources[1].strength));

    QList<QList<double>> predicted{{1.0, 2.0}}, weights{{1.0, 1.0}};
    // ((2 − 1)/2 · 1 + (4 − 2)/4 · 1) / (1/2 + 1/4) = 4/3.
    EXPECT_DOUBLE_EQ(growth.calculate_Source(1, predicted, weights), 4.0 / 3.0);
    QList<QList<double>> empty;
    // Without predictions for any image the quotient is again 0 / 0.
    EXPECT_TRUE(std::isnan(growth.calculate_Source(1, empty, weights)));
    QList<QList<double>> shortList{{1.0}};
    // The source has two samples. A prediction or weight list holding a single value is refused by
    // an exception instead of being read past its end.
    EXPECT_THROW(growth.calculate_Source(1, shortList, weights), int);
    EXPECT_THROW(growth.calculate_Source(1, predicted, shortList), int);

    XsourceGRLn ln(sources, info, info.m_oMesh, nullptr, nullptr, &samples, nullptr);
    // The base result for the same input was 4/3; this variant returns 0 whatever it would have
    // been.
    EXPECT_EQ(ln.calculate_Source(1, predicted, weights), 0.0);
    XsourceGRRatioRhoLn ratioLn(sources, info, info.m_oMesh, nullptr, nullptr, &samples, nullptr);
    EXPECT_EQ(ratioLn.calculate_Source(1, predicted, weights), 0.0);
    QList<IA3D::mesh::_Point> none;
    XsourceGRRatioRho ratio(sources, info, info.m_oMesh, nullptr, nullptr, &samples, nullptr);
    EXPECT_EQ(ratio.costFunction(none), 0.0);
}

TEST(XsourceGR, ChromosomesOfCandidates)
{
    Recon3DInfo info = slab();
    XsourceGR::SampleList samples = imageTables(1);
    QList<_Xsource> sources{seedAt(1, IA3D::mesh::_Point(0, 0, -4), 1)};
    OpenGrowth growth(sources, info, info.m_oMesh, nullptr, nullptr, &samples, nullptr);
    VoxelDifferenceList& candidates = growth.candidateList();
    // The candidates differ in their i index, so a chosen voxel can be recognised by it
    // afterwards.
    for (uint64_t k = 0; k < 5; ++k)
        candidates.append(qMakePair(QString::number(k), VoxelIndex(k, 0, 0)));
    QList<Micro_GA::_Chromosom> list{Micro_GA::_Chromosom()};
    // The existing entry gets a fitness that the generator must not let through: all seven
    // chromosomes have to come out at 0.
    list[0].fitness = 9.0;
    growth.genRandomChromosomes(list, 7);
    // Seven is the final size, not the number added to the one entry already there.
    ASSERT_EQ(list.size(), 7);
    for (const Micro_GA::_Chromosom& c : list) {
        // Bit k stands for candidate k, so the length has to match the candidate list.
        EXPECT_EQ(c.bits.size(), 5u);
        EXPECT_EQ(c.fitness, 0.0);
    }

    Micro_GA::_Chromosom c;
    c.bits.resize(5, false);
    c.bits.setBit(1, true);
    c.bits.setBit(4, true);
    // Centres in the current source's grid: none without a current source.
    QList<IA3D::mesh::_Point> points{IA3D::mesh::_Point(9, 9, 9)};
    growth.ChromosomToSource(c, points);
    // The stale point was removed too, so the method empties its output before it looks for a
    // current source.
    EXPECT_TRUE(points.isEmpty());
    // The list is narrowed in place from five entries to the two whose bits are set, so a copy is
    // passed and the candidates stay complete.
    VoxelDifferenceList chosen = candidates;
    growth.ChromosomToVolume(c, chosen);
    ASSERT_EQ(chosen.size(), 2);
    // The chosen entries keep the order of the candidate list.
    EXPECT_EQ(chosen[0].second.i, 1u);
    EXPECT_EQ(chosen[1].second.i, 4u);
}

TEST(XsourceGR, MergeSources_NegativePowerJoinsItsNearestAndSamplesFollow)
{
    Recon3DInfo info = slab();
    XsourceGR::SampleList samples = imageTables(1);
    samples[0].insert(1, {sampleOf(info.m_oMesh, 0, 1.0)});
    samples[0].insert(2, {sampleOf(info.m_oMesh, 1, 1.0), sampleOf(info.m_oMesh, 2, 1.0)});
    samples[0].insert(3, {sampleOf(info.m_oMesh, 3, 1.0)});
    // Source 2 is 3 mm from source 1 and 97 mm from source 3, so source 1 is the partner it must
    // join.
    QList<_Xsource> sources{seedAt(1, IA3D::mesh::_Point(0, 0, -4), 1), seedAt(2, IA3D::mesh::_Point(3, 0, -4), 1),
                            seedAt(3, IA3D::mesh::_Point(100, 0, -4), 1)};
    sources[0].strength = 2.0;
    sources[1].strength = -1.0;
    sources[2].strength = 1.0;
    for (_Xsource& s : sources)
        s.extraValue2 = 5.0;
    XsourceGR::VertexSets sets;
    // The sets list the same vertices as the samples: 0 for source 1, then 1 and 2 for source 2.
    // Merging has to move both together.
    sets[1].insert(0, true);
    sets[2].insert(1, true);
    sets[2].insert(2, true);
    XsourceGR growth(sources, info, info.m_oMesh, nullptr, nullptr, &samples, &sets);
    // The caches are created before the merge, as the direct call skips whatever a full run would
    // have prepared.
    growth.createLookupTable();
    growth.mergeSources();

    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0].id, 1);
    EXPECT_EQ(sources[1].id, 3);
    EXPECT_EQ(sources[0].strength, 2.0) << "a non-positive partner leaves the power";
    // One sample of source 1 and two of source 2, now under the id of the surviving source.
    EXPECT_EQ(samples[0].value(1).size(), 3);
    EXPECT_FALSE(samples[0].contains(2));
    EXPECT_EQ(sets.value(1).size(), 3);
    EXPECT_FALSE(sets.contains(2));
    EXPECT_GE(growth.G().size(), 3);
    // Every source but the last starts the next evaluation afresh.
    EXPECT_EQ(sources[0].extraValue2, 0.0);
    // The last source keeps its stored value of 5.
    EXPECT_EQ(sources[1].extraValue2, 5.0);

    // A single source is left alone.
    QList<_Xsource> single{seedAt(4, IA3D::mesh::_Point(0, 0, -4), 1)};
    single[0].extraValue2 = 5.0;
    XsourceGR alone(single, info, info.m_oMesh, nullptr, nullptr, &samples, &sets);
    alone.mergeSources();
    // With nothing to merge the method changes nothing, not even the stored error.
    EXPECT_EQ(single[0].extraValue2, 5.0);
}

TEST(XsourceGR, PostProcessing_SplitsIslandsAndOrdersByTotalPower)
{
    Recon3DInfo info = slab();
    XsourceGR::SampleList samples = imageTables(1);
    QList<_Xsource> sources{seedAt(1, IA3D::mesh::_Point(0, 0, -4), 1)};
    // Two islands in one grid: voxel (2, 2, 2) and the pair (5, 2, 2), (6, 2, 2).
    fVolumeGrid& g = sources[0].grid;
    g.values = fVolumeGrid::makeValues(9, 5, 5);
    // The array is now nine voxels long in x, and the stored size must agree with it. Fields and
    // values are all set before update(), which works from them.
    g.xsize = 9;
    // Voxels 3 and 4 in between stay 0, and this gap is what separates the islands.
    g.values[2][2][2] = g.values[5][2][2] = g.values[6][2][2] = 1.0;
    g.maxValue = 1.0;
    g.update(0.0);
    sources[0].strength = 2.0;
    sources.append(seedAt(2, IA3D::mesh::_Point(50, 0, -4), 1));
    sources[1].strength = 5.0;
    XsourceGR growth(sources, info, info.m_oMesh, nullptr, nullptr, &samples, nullptr);
    growth.postPorcessSources();
    // The first source splits into two and the second stays whole, which makes three.
    ASSERT_EQ(sources.size(), 3);
    // Totals: 5 (one voxel at 5), 4 (the pair at 2), 2 (the single voxel at 2).
    EXPECT_EQ(sources[0].id, 2);
    // The order follows strength times voxel count, not strength alone: each island inherits
    // strength 2, so the pair totals 4 and comes before the single voxel.
    EXPECT_EQ(sources[1].grid.numberSource, 2u);
    EXPECT_EQ(sources[2].grid.numberSource, 1u);
    // Both islands keep the id of the source they came from, so ids are no longer unique after
    // this step.
    EXPECT_EQ(sources[1].id, 1);
    EXPECT_EQ(sources[2].id, 1);
}

TEST(XsourceGR, MergeSamples_ResampledUniformlyOrByDensity)
{
    Recon3DInfo info = slab();
    // Ten vertices with densities 10, 9, …, 1; the source holds three samples.
    std::vector<float> density(info.m_oMesh.points.size(), 0.0f);
    for (int v = 0; v < 10; ++v)
        density[static_cast<std::size_t>(v)] = float(10 - v);
    // One row per image, each indexed by vertex number.
    float* rows[1] = {density.data()};
    for (const bool uniform : {true, false}) {
        // The merge rewrites samples and sets, so both modes start from newly built ones.
        XsourceGR::SampleList samples = imageTables(1);
        // These vertices lie outside the sets filled below, so the old samples cannot be mistaken
        // for the result: the merged ones have to be drawn anew from the joined vertex set.
        samples[0].insert(1, {sampleOf(info.m_oMesh, 20, 1.0), sampleOf(info.m_oMesh, 21, 1.0),
                              sampleOf(info.m_oMesh, 22, 1.0)});
        samples[0].insert(2, {sampleOf(info.m_oMesh, 23, 1.0)});
        XsourceGR::VertexSets sets;
        // Source 1 owns vertices 0 to 5 and source 2 owns 6 to 9. Together they are the ten
        // vertices with a density above 0.
        for (uint64_t v = 0; v < 6; ++v)
            sets[1].insert(v, true);
        for (uint64_t v = 6; v < 10; ++v)
            sets[2].insert(v, true);
        QList<_Xsource> sources{seedAt(1, IA3D::mesh::_Point(0, 0, -4), 1)};
        GAParamsTabData params;
        params.m_bUniformSamples = uniform;
        XsourceGR growth(sources, info, info.m_oMesh, nullptr, rows, &samples, &sets);
        growth.setGAParam(&params);
        growth.mergeSamples(1, 2, true);
        const QList<SampledVerts> merged = samples[0].value(1);
        // The number of samples stays that of source 1; the sample of source 2 does not raise it
        // to 4.
        ASSERT_EQ(merged.size(), 3) << uniform;
        EXPECT_FALSE(samples[0].contains(2));
        // Uniform: stride (10 − 1) / (3 − 1) = 4 → vertices 0, 4, 8. By density: gaps
        // (int)(7 / (1/6 + 1/2) / value + 1) = 2, 2 → vertices 0, 2, 4.
        const std::vector<uint64_t> expected = uniform ? std::vector<uint64_t>{0, 4, 8} : std::vector<uint64_t>{0, 2, 4};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(merged[k].index, expected[static_cast<std::size_t>(k)]) << uniform << " " << k;
            // Values are read afresh from the density row: 10, 6, 2 for the uniform choice and 10,
            // 8, 6 for the other.
            EXPECT_EQ(merged[k].value, double(density[expected[static_cast<std::size_t>(k)]]));
        }
        // The source's own sample points are rebuilt with the table, one list per image, so the
        // two stay in step.
        ASSERT_EQ(sources[0].samplePoints.size(), 1u);
        ASSERT_EQ(sources[0].samplePoints[0].size(), 3u);
        EXPECT_EQ(sources[0].samplePoints[0][1].x, info.m_oMesh.points[expected[1]].x);
        // Sampling thins out the samples, not the ownership: the joined set still has all 6 + 4
        // vertices.
        EXPECT_EQ(sets.value(1).size(), 10);
    }
}
