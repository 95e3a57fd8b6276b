#pragma once
/// \brief The extended-source growth: compact sources grown into extended ones.
///
/// Starting from a list of sources (each a voxel grid with an identifier and a power per voxel),
/// the run merges sources that lie close together and then, source by source and iteration by
/// iteration, tries to grow each source by one dilation shell and to shrink it by one erosion
/// shell. The genetic algorithm chooses which shell voxels to add (or keep); a change stands only
/// when it lowers the source's error by the relative-error factor of the GA parameters. The
/// iterations stop when the total error stops falling by that factor; then each source is split
/// into its connected islands, the sources are ordered by total power and shown as surfaces in
/// the sequence window's 3D scene.
///
/// Fields of a source record used here: `valueList1` per image is the static prediction (the
/// photon density its own voxels give at each sampled vertex), `valueList2` the rho-non term (the
/// part the other sources give), `extraValue2` the error (0 until computed), `extraFlag1` the
/// converged flag and `extraFlag2` the growing flag.
///
/// The evaluation hooks (the points and chromosome forms of `costFunction`, and
/// `calculate_Source` of the logarithmic form) are empty in this class and its variants; a
/// derived class supplies the evaluation: the chromosome hook sets the chromosome's fitness
/// (whose reciprocal becomes the source's error) and power. `calculatePhotons` adds `m_G` as the
/// forward value of a voxel; a derived class may give a real forward model instead.
///
/// Everything runs on the calling thread. Errors are thrown as plain integers: −101 when an
/// image has no sampled vertices for a source whose photons are wanted, −102 when
/// `calculate_Source` gets lists whose lengths differ from the sample counts.

#include "hxrecon3d_export.h"

#include "hxrecon3d/growth/Micro_GA.h"

#include "hxmeshvolume/grid/bVolumeGrid.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>

#include <cstdint>

class C3DSource;
class CHXSSequenceWindow;

/// A vertex and its photon density, for ranking the vertices of a source.
struct HXRECON3D_EXPORT _sortedPhotonDensity {
    uint64_t index = 0;
    float density = 0.0f;
};

HXRECON3D_EXPORT bool DescendingP(const _sortedPhotonDensity& a, const _sortedPhotonDensity& b);
HXRECON3D_EXPORT bool AscendingP(const _sortedPhotonDensity& a, const _sortedPhotonDensity& b);
/// True when a's power is greater than b's.
HXRECON3D_EXPORT bool DescendingX(const _Xsource& a, const _Xsource& b);

class HXRECON3D_EXPORT XsourceGR : public QObject, public Micro_GA {
    Q_OBJECT

public:
    typedef QHash<int, QHash<uint64_t, bool>> VertexSets;

    /// \a first is kept and not read; \a photonDensity[image][vertex] is read only when merged
    /// samples are resampled; \a samples holds, per image, the sampled vertices of each source
    /// identifier; \a vertexSets the mesh vertices of each source (may be null). None is owned.
    XsourceGR(QList<_Xsource>& sources, Recon3DInfo& info, IA3D::mesh& surface, float** first,
              float** photonDensity, SampleList* samples, VertexSets* vertexSets);
    ~XsourceGR() override;

    using Micro_GA::ChromosomToSource;
    using Micro_GA::run_Reconstruction;
    using Micro_GA::costFunction;
    using Micro_GA::genRandomChromosomes;

    /// The whole run; \a window (may be null) receives the sources in its 3D scene.
    virtual void run_Reconstruction(CHXSSequenceWindow* window);
    void setGAParam(GAParamsTabData* params) override;
    /// The evolution loop over chromosomes of the candidate voxels; the population ends best
    /// first.
    virtual void run_Micro_GA();
    /// The points hook: a fitness whose reciprocal becomes a source's first error.
    virtual double costFunction(QList<IA3D::mesh::_Point>& points);
    /// The chromosome hook: sets the chromosome's fitness and power.
    virtual void costFunction(_Chromosom& chromosome);
    /// Adds the photons of a unit source at \a point to \a out, one value per sampled vertex of
    /// image \a image; true when the point lies behind its nearest sampled vertex.
    virtual bool calculatePhotons(IA3D::mesh::_Point& point, _Xsource& source, QList<double>& out, int image);
    virtual void calculate_static(_Xsource& source);
    virtual void calculate_RhoNon(_Xsource& source);
    /// \a count chromosomes with one random bit per candidate voxel (the list is emptied first).
    void genRandomChromosomes(QList<_Chromosom>& list, int count) override;
    void cleanup() override;
    virtual void AdjustXsourcePoweronUniformSampling();
    virtual void calculateSimulation();
    virtual void postPorcessSources();

    void update3Dview(CHXSSequenceWindow* window, bool final);
    void createLookupTable();
    void cleanLookupTable();
    void createSapceInfo(_Xsource& source);
    void mergeSources();
    void updateXsources();
    void mergeSamples(int into, int from, bool resample);
    void updateStatic(_Xsource& source);
    void updateStaticRhoNon(_Xsource& source);
    /// Keeps the candidates whose bit is set (bit k belongs to candidate k).
    void ChromosomToVolume(_Chromosom& chromosome, VoxelDifferenceList& candidates);
    /// The centres, in the current source's grid, of the candidates whose bit is set.
    void ChromosomToSource(_Chromosom& chromosome, QList<IA3D::mesh::_Point>& points);
    /// Power from predictions and weights per image and sampled vertex; NaN without images.
    double calculate_Source(int id, QList<QList<double>>& predicted, QList<QList<double>>& weights);

    /// The cache key of a point: its floored grid coordinates in the space information.
    int64_t voxelCode(const IA3D::mesh::_Point& c) const;

    // Read access for callers and derived evaluations.
    const VoxelDifferenceList& candidates() const { return m_lstCandidates; }
    _Xsource* currentSource() const { return m_pCurrent; }
    int64_t forwardCount() const { return m_nForwardCount; }
    const QList<C3DSource*>& results() const { return m_lstResults; }
    QList<double>& G() { return m_G; }
    /// The sampled vertices of image \a image for \a id (null when none).
    const QList<SampledVerts>* samplesOf(int id, int image) const;
    /// The cached photon list of a unit source at \a c in image \a image, computed on first use.
    const QList<double>& photonsAt(const IA3D::mesh::_Point& c, _Xsource& source, int image);

signals:
    void _update3Dview();

protected:
    typedef QHash<int64_t, QList<double>> PhotonTable;
    typedef QHash<QByteArray, int> NearestTable;

    void removeFromCaches(int id, bool removeKey);
    int imageCount() const;

    QHash<int, QList<PhotonTable*>> m_hashPhotons;
    QHash<int, QList<NearestTable*>> m_hashNearest;
    VoxelDifferenceList m_lstCandidates;
    _Xsource* m_pCurrent = nullptr;
    int64_t m_nForwardCount = 0;
    float** m_pFirst;
    float** m_pPhotonDensity;
    VertexSets* m_pVertexSets;
    QList<_Xsource>& m_rSources;
    QList<C3DSource*> m_lstResults;
    bool m_bResultsInScene = false;
    double m_dMin[3] = {0.0, 0.0, 0.0};
    double m_dExtent[3] = {0.0, 0.0, 0.0};
    int32_t m_nx = 0, m_ny = 0, m_nz = 0;
};

class HXRECON3D_EXPORT XsourceGRLn : public XsourceGR {
    Q_OBJECT

public:
    using XsourceGR::XsourceGR;
    using XsourceGR::costFunction;
    double costFunction(QList<IA3D::mesh::_Point>& points) override;
    void costFunction(_Chromosom& chromosome) override;
    virtual double calculate_Source(int id, QList<QList<double>> predicted, QList<QList<double>> weights);
};

class HXRECON3D_EXPORT XsourceGRRatioRho : public XsourceGR {
    Q_OBJECT

public:
    using XsourceGR::XsourceGR;
    using XsourceGR::costFunction;
    double costFunction(QList<IA3D::mesh::_Point>& points) override;
    void costFunction(_Chromosom& chromosome) override;
};

class HXRECON3D_EXPORT XsourceGRRatioRhoLn : public XsourceGRLn {
    Q_OBJECT

public:
    using XsourceGRLn::XsourceGRLn;
    using XsourceGRLn::costFunction;
    double costFunction(QList<IA3D::mesh::_Point>& points) override;
    void costFunction(_Chromosom& chromosome) override;
};
