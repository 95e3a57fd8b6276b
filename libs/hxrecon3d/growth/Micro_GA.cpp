/*
 * Evolves a fixed-size population of bit strings toward higher fitness. evolve() draws random
 * members, scores them through the callback it is given and breeds each new generation from a copy
 * of the previous one. It leaves the population sorted best first, which is why
 * run_Reconstruction() reads its answer from member 0. The point decoder splits 45 bits into three
 * 15-bit fractions of the mesh's coordinate ranges.
 */
#include "hxrecon3d/growth/Micro_GA.h"

#include <algorithm>
#include <functional>
#include <cstdlib>

namespace {

constexpr int kPopulation = 50;
constexpr int kGenerations = 50;
constexpr int kBits = 45;
constexpr int kTournament = 10;
constexpr double kDiversityThreshold = static_cast<double>(0.05f);

} // namespace

void BitString::resize(uint64_t count, bool value)
{
    const uint64_t old = m_nBits;
    // Rounds up to whole words: 64 bits take one word, 65 take two.
    m_vWords.resize(static_cast<std::size_t>((count + 63) / 64), 0);
    // The count is raised before the loop because setBit() throws for an index at or beyond it.
    m_nBits = count;
    if (count > old) {
        for (uint64_t i = old; i < count; ++i)
            setBit(static_cast<unsigned int>(i), value);
    }
    // Bits beyond the count stay clear, so counting and comparing whole words stays exact.
    if (count % 64 != 0 && !m_vWords.empty())
        m_vWords.back() &= (uint64_t(1) << (count % 64)) - 1;
}

void BitString::setBit(unsigned int index, bool value)
{
    if (index >= m_nBits)
        throw -100;
    const uint64_t mask = uint64_t(1) << (index % 64);
    if (value)
        m_vWords[index / 64] |= mask;
    else
        m_vWords[index / 64] &= ~mask;
}

bool BitString::getBit(unsigned int index) const
{
    if (index >= m_nBits)
        throw -100;
    return (m_vWords[index / 64] >> (index % 64)) & 1u;
}

int BitString::getNumofDiversityBits(const BitString& other) const
{
    if (other.m_nBits != m_nBits)
        throw -100;
    int count = 0;
    // XOR leaves a 1 where the strings differ: 1010 against 0110 gives 1100, which counts 2.
    for (std::size_t w = 0; w < m_vWords.size(); ++w)
        count += __builtin_popcountll(m_vWords[w] ^ other.m_vWords[w]);
    return count;
}

double BitString::getPercentDiversity(const BitString& other) const
{
    return static_cast<double>(getNumofDiversityBits(other)) / static_cast<double>(m_nBits);
}

bool BitString::isBitOn() const
{
    for (const uint64_t w : m_vWords) {
        if (w != 0)
            return true;
    }
    return false;
}

bool DescendingC(const Micro_GA::_Chromosom& a, const Micro_GA::_Chromosom& b)
{
    return a.fitness > b.fitness;
}

void crossover(const Micro_GA::_Chromosom& a, const Micro_GA::_Chromosom& b, Micro_GA::_Chromosom& child)
{
    if (static_cast<int32_t>(a.bits.size()) != static_cast<int32_t>(b.bits.size()))
        throw -100;
    // The copy gives the child its length, and also a's fitness, which stays until the child is
    // evaluated.
    child = a;
    for (uint64_t i = 0; i < a.bits.size(); ++i) {
        if (std::rand() % 2 == 0)
            child.bits.setBit(static_cast<unsigned int>(i), b.bits.getBit(static_cast<unsigned int>(i)));
    }
}

int isXpercentDiversity(const Micro_GA::_Chromosom& a, const Micro_GA::_Chromosom& b, double)
{
    return a.bits.getNumofDiversityBits(b.bits);
}

Micro_GA::Micro_GA(Recon3DInfo& info, IA3D::mesh& mesh, SampleList* samples, int id)
    : m_rMesh(mesh), m_rInfo(info), m_pSamples(samples), m_nId(id)
{
    m_vBounds = {mesh.get_x_range(), mesh.get_y_range(), mesh.get_z_range()};
}

Micro_GA::~Micro_GA() = default;

void Micro_GA::cleanup()
{
    // The engine keeps no per-run allocations beyond its members.
}

void Micro_GA::setGAParam(GAParamsTabData* params)
{
    m_pParams = params;
}

void Micro_GA::genRandomChromosomes()
{
    genRandomChromosomes(m_lstPopulation, kPopulation);
}

void Micro_GA::genRandomChromosomes(QList<_Chromosom>& list, int count)
{
    // Members that remain are reused: only their bits are redrawn, and their old fitness stands
    // until the next evaluation.
    while (list.size() > count)
        list.removeLast();
    while (list.size() < count)
        list.append(_Chromosom());
    for (_Chromosom& c : list) {
        c.bits.resize(kBits, false);
        for (unsigned int b = 0; b < static_cast<unsigned int>(kBits); ++b)
            c.bits.setBit(b, (std::rand() & 1) != 0);
    }
}

IA3D::mesh::_Point Micro_GA::ChromosomToSource(_Chromosom& chromosome)
{
    if (chromosome.bits.size() != static_cast<uint64_t>(kBits))
        throw -100;
    double coordinate[3];
    for (int axis = 0; axis < 3; ++axis) {
        // Bit k of an axis weighs 2^k, so all zeros decode to the lower bound and all ones (32767)
        // to the upper. On a range from 0 to 32.767, bits 0 and 2 give u = 5 and the coordinate
        // 0.005.
        unsigned int u = 0;
        for (int k = 0; k < 15; ++k) {
            if (chromosome.bits.getBit(static_cast<unsigned int>(axis * 15 + k)))
                u |= 1u << k;
        }
        const auto& range = m_vBounds[static_cast<std::size_t>(axis)];
        coordinate[axis] = range.first + (range.second - range.first) * (u / 32767.0);
    }
    return IA3D::mesh::_Point(coordinate[0], coordinate[1], coordinate[2]);
}

double Micro_GA::calculateSourcePower(IA3D::mesh::_Point&)
{
    return 0.0;
}

double Micro_GA::costFunction(IA3D::mesh::_Point&)
{
    return 0.0;
}

void Micro_GA::evaluate(_Chromosom& c)
{
    IA3D::mesh::_Point p = ChromosomToSource(c);
    c.fitness = costFunction(p);
}

void Micro_GA::run_Micro_GA()
{
    evolve(kTournament, [this](_Chromosom& c) { evaluate(c); }, false);
}

void Micro_GA::evolve(int tournamentSize, const std::function<void(_Chromosom&)>& evaluateOne,
                      bool diversityFromBits, const std::function<void()>& perGeneration)
{
    // Goes through the virtual overloads, so a derived class decides how many bits a chromosome
    // has.
    genRandomChromosomes();
    // The indexes below run up to kPopulation - 1 without further checks.
    if (m_lstPopulation.size() < kPopulation)
        return;
    for (int g = 0; g < kGenerations; ++g) {
        if (perGeneration)
            perGeneration();
        if (g == 0) {
            for (_Chromosom& c : m_lstPopulation)
                evaluateOne(c);
        }
        // Tournaments draw from this copy while the children overwrite the population slot by
        // slot.
        QList<_Chromosom> parents = m_lstPopulation;
        // Later generations arrive already scored and sorted from the end of the previous round,
        // so parents[0] is the best in each of them.
        if (g == 0)
            std::stable_sort(parents.begin(), parents.end(), DescendingC);
        bool bestReproduced = false;
        auto tournament = [&parents, tournamentSize]() {
            // Members are drawn with replacement and the fittest draw wins; a larger tournament
            // therefore favours the best more strongly.
            QList<_Chromosom> pool;
            for (int t = 0; t < tournamentSize; ++t)
                pool.append(parents[std::rand() % kPopulation]);
            std::stable_sort(pool.begin(), pool.end(), DescendingC);
            return pool.first();
        };
        for (int j = 0; j < kPopulation; ++j) {
            const _Chromosom first = tournament();
            const _Chromosom second = tournament();
            _Chromosom child;
            crossover(first, second, child);
            evaluateOne(child);
            if (child.fitness == parents[0].fitness)
                bestReproduced = true;
            m_lstPopulation[j] = child;
        }
        // Elitism: if no child matched the best parent's fitness, that parent takes a random slot,
        // so the top fitness does not fall.
        if (!bestReproduced)
            m_lstPopulation[std::rand() % kPopulation] = parents[0];
        std::stable_sort(m_lstPopulation.begin(), m_lstPopulation.end(), DescendingC);
        double differing = 0.0;
        for (int k = 1; k < kPopulation; ++k)
            differing += m_lstPopulation[0].bits.getNumofDiversityBits(m_lstPopulation[k].bits);
        // The sum covers the 49 members other than the best. With 2250, a restart follows when
        // fewer than about 112.5 bits differ in total: 112 / 2250 is 0.0498 and restarts, 113 /
        // 2250 is 0.0502 and does not.
        const double denominator =
            diversityFromBits ? static_cast<double>(m_lstPopulation[0].bits.size()) * kPopulation : 2250.0;
        // A population without bits has nothing left to diversify.
        if (denominator > 0.0 && differing / denominator < kDiversityThreshold) {
            // Copied out before the redraw overwrites it; it keeps its fitness, so the evaluation
            // below starts at 1.
            const _Chromosom best = m_lstPopulation[0];
            genRandomChromosomes();
            m_lstPopulation[0] = best;
            for (int k = 1; k < kPopulation; ++k)
                evaluateOne(m_lstPopulation[k]);
            std::stable_sort(m_lstPopulation.begin(), m_lstPopulation.end(), DescendingC);
        }
    }
}

void Micro_GA::run_Reconstruction()
{
    run_Micro_GA();
    m_oResult.id = m_nId;
    IA3D::mesh::_Point point = ChromosomToSource(m_lstPopulation[0]);
    // The negated test also catches NaN. An invalid result has its id set, but its strength and
    // origin stay untouched.
    if (!(m_lstPopulation[0].fitness > 0.0)) {
        m_bValid = false;
        return;
    }
    m_oResult.strength = calculateSourcePower(point);
    // Puts the origin two voxel sizes below the point on each axis: a point at 10 with voxels of
    // size 1 gives 8.
    m_oResult.grid.xOrigin = point.x - 2.0 * m_oResult.grid.xGridsize;
    m_oResult.grid.yOrigin = point.y - 2.0 * m_oResult.grid.yGridsize;
    m_oResult.grid.zOrigin = point.z - 2.0 * m_oResult.grid.zGridsize;
}

double Micro_GALn::calculateSourcePower(IA3D::mesh::_Point&)
{
    return 0.0;
}

double Micro_GALn::costFunction(IA3D::mesh::_Point&)
{
    return 0.0;
}

double Micro_GARatioRho::calculateSourcePower(IA3D::mesh::_Point&)
{
    return 0.0;
}

double Micro_GARatioRho::costFunction(IA3D::mesh::_Point&)
{
    return 0.0;
}
