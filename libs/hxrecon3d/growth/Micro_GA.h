#pragma once
/// \brief A micro genetic algorithm over bit-string chromosomes.
///
/// A population of 50 chromosomes evolves for 50 generations by two tournaments per child,
/// uniform crossover without mutation and elitism, and restarts (keeping its best) when it has
/// lost its diversity. The base decodes a chromosome of 45 bits into a point of the surface
/// mesh's bounding box and asks the virtual `costFunction` for its fitness and
/// `calculateSourcePower` for its power; in the base and its two variants both return 0.0, so a
/// derived class supplies the evaluation. Random numbers come from the C library's `rand`, never
/// reseeded here. Errors are thrown as the int −100.

#include "hxrecon3d_export.h"

#include "hxrecon3d/growth/GAParamsTabData.h"
#include "hxrecon3d/model/Recon3DInfo.h"

#include "hxmeshvolume/grid/Xsource.h"
#include "hxmeshvolume/mesh/mesh.h"

#include <QHash>
#include <QList>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>


/// A packed, resizable sequence of bits.
class HXRECON3D_EXPORT BitString {
public:
    BitString() = default;
    void resize(uint64_t count, bool value = false);
    uint64_t size() const { return m_nBits; }
    void setBit(unsigned int index, bool value);
    bool getBit(unsigned int index) const;
    /// Positions at which the two strings differ; −100 for different lengths.
    int getNumofDiversityBits(const BitString& other) const;
    double getPercentDiversity(const BitString& other) const;
    bool isBitOn() const;

private:
    std::vector<uint64_t> m_vWords;
    uint64_t m_nBits = 0;
};

/// One sampled surface vertex of one image, as the extended-source growth keeps them.
struct HXRECON3D_EXPORT SampledVerts {
    double x = 0.0, y = 0.0, z = 0.0;
    double nx = 0.0, ny = 0.0, nz = 0.0;
    double value = 0.0;
    uint64_t index = 0;
    double extra = 0.0;
};

class HXRECON3D_EXPORT Micro_GA {
public:
    struct _Chromosom {
        BitString bits;
        double fitness = 0.0;
        double power = 0.0;
        double extra = 0.0;
    };
    typedef QList<QHash<int, QList<SampledVerts>>> SampleList;

    Micro_GA(Recon3DInfo& info, IA3D::mesh& mesh, SampleList* samples, int id);
    virtual ~Micro_GA();

    virtual void run_Reconstruction();
    virtual void cleanup();
    virtual void setGAParam(GAParamsTabData* params);
    virtual void genRandomChromosomes();
    virtual void genRandomChromosomes(QList<_Chromosom>& list, int count);
    virtual IA3D::mesh::_Point ChromosomToSource(_Chromosom& chromosome);
    virtual double calculateSourcePower(IA3D::mesh::_Point& point);
    virtual double costFunction(IA3D::mesh::_Point& point);

    /// The evolution loop; leaves the population sorted best first.
    void run_Micro_GA();

    const QList<_Chromosom>& population() const { return m_lstPopulation; }
    QList<_Chromosom>& population() { return m_lstPopulation; }
    const _Xsource& result() const { return m_oResult; }
    bool isValid() const { return m_bValid; }
    GAParamsTabData* gaParams() const { return m_pParams; }

protected:
    void evaluate(_Chromosom& c);
    /// The evolution loop with its evaluation, tournament size and diversity denominator (45 bits
    /// times 50, or the bit count of the best member times 50); \a perGeneration runs at the start
    /// of each generation.
    void evolve(int tournamentSize, const std::function<void(_Chromosom&)>& evaluateOne, bool diversityFromBits,
                const std::function<void()>& perGeneration = std::function<void()>());

    IA3D::mesh& m_rMesh;
    Recon3DInfo& m_rInfo;
    QList<_Chromosom> m_lstPopulation;
    QList<double> m_G;
    SampleList* m_pSamples;
    std::vector<std::pair<double, double>> m_vBounds;
    GAParamsTabData* m_pParams = nullptr;
    int32_t m_nId;
    _Xsource m_oResult;
    bool m_bValid = true;
};

class HXRECON3D_EXPORT Micro_GALn : public Micro_GA {
public:
    using Micro_GA::Micro_GA;
    double calculateSourcePower(IA3D::mesh::_Point& point) override;
    double costFunction(IA3D::mesh::_Point& point) override;
};

class HXRECON3D_EXPORT Micro_GARatioRho : public Micro_GA {
public:
    using Micro_GA::Micro_GA;
    double calculateSourcePower(IA3D::mesh::_Point& point) override;
    double costFunction(IA3D::mesh::_Point& point) override;
};

/// True when a's fitness is greater than b's.
HXRECON3D_EXPORT bool DescendingC(const Micro_GA::_Chromosom& a, const Micro_GA::_Chromosom& b);
/// Uniform crossover: child = a, then each bit from b where rand() is even.
HXRECON3D_EXPORT void crossover(const Micro_GA::_Chromosom& a, const Micro_GA::_Chromosom& b,
                                Micro_GA::_Chromosom& child);
/// The number of differing bits of a and b; the third argument is not used.
HXRECON3D_EXPORT int isXpercentDiversity(const Micro_GA::_Chromosom& a, const Micro_GA::_Chromosom& b, double);
