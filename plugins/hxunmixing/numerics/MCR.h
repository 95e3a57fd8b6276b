#pragma once
/// \brief Multivariate curve resolution by alternating least squares: D ≈ C·S under constraints.
///
/// D has one row per pixel of the image cube and one column per channel; C (pixels × components)
/// holds the concentration profiles and S (components × channels) the component spectra. One MCR
/// object serves one run: construct, `Initialize`, `SetNumberComponents`, setters, `Run`, read
/// `conc` and `spec`. The initial spectra come from k-means clustering of the rows of D or from
/// the caller; the constraints are non-negativity (clipping or non-negative least squares),
/// equality, unimodality, band limits, spectrum locks and the forcing of an autofluorescence
/// component. Progress goes as text lines to the stream given to `Run`. Nothing here touches the
/// GUI or files; the optional stop flag `pStop` is read once per iteration and inside the
/// non-negative least-squares loops, and a stopped run returns 3.

#include "numerics/GramSolve.h"
#include "numerics/PCA.h"
#include "numerics/VtntTypes.h"

#include <atomic>
#include <cstdint>
#include <ostream>

enum MCR_TYPE { MCR_CONC = 0, MCR_SPEC = 1 };

class MCR
{
public:
    MCR() = default;
    virtual ~MCR();

    /// Shares \a D and decomposes it (no scaling); false for an empty matrix.
    bool Initialize(VTNT::Matrix<double>& D);
    /// Wraps a row-major buffer without copying or owning it.
    bool Initialize(double* pData, std::int64_t nRows, std::int64_t nCols);
    /// 1 when k exceeds the columns or rows, 2 (errorCode 2) when it exceeds the rank, 3 for k < 2;
    /// otherwise sizes the results, clusters the initial spectra and returns errorCode.
    int SetNumberComponents(std::int64_t k);
    int SetWavelengthTable(const VTNT::Matrix<int>& oTable);
    int SetNonnegConstraint(MCR_TYPE eType, int nMode);
    void SetUnimodalityTolerance(double dTol) { unimodTol = dTol; }
    int SetUnimodalityConstraints(MCR_TYPE eType, const VTNT::Vector<int>& vTypes);
    int SetEqualityConstraints(MCR_TYPE eType, const VTNT::Matrix<int>& oTypes, const VTNT::Matrix<double>& oValues);
    int SetInitialGuess(MCR_TYPE eType, const VTNT::Matrix<double>& oGuess);
    int SetWeights(const VTNT::Matrix<double>& oWeights);
    int SetWeightingMode(int nMode);
    bool SetSpectralInitialGuess(int nComponent, const VTNT::Vector<double>& vSpectrum);
    bool SetSpectralUnimodality(int nComponent, int nType);
    bool SetLockConstraints(int nComponent, bool bLock);
    bool SetBandPass(int nEdge, int nComponent, int nFilter, int nUnused);
    bool SetMaskConstraints(int nComponent, const VTNT::Vector<int>& vPixels);
    bool SetPureConstraints(int nComponent, const VTNT::Vector<int>& vPixels);
    /// 0 converged or fit good enough, 1 diverged, 2 iteration limit, 3 failure.
    int Run(std::ostream& os);

    std::int64_t nComponents = 0;
    std::int64_t nRows = 0;
    std::int64_t nCols = 0;
    int iteration = 0;
    int maxIterations = 20;
    int nonImproving = 0;
    VTNT::Matrix<double> data;
    VTNT::Matrix<double> workData;
    VTNT::Matrix<double> residual;
    VTNT::Matrix<double> residualRaw;
    VTNT::Matrix<double> conc;
    VTNT::Matrix<double> spec;
    VTNT::Matrix<int> wavelengthTable;
    VTNT::Matrix<double> weights;
    int weightingMode = 0;
    int concNonNegMode = 0;
    int specNonNegMode = 0;
    PCA pca;
    int initialGuessKind = 0;
    double convergenceLimit = 0.1;
    VTNT::Matrix<double> concEqualityValues;
    VTNT::Matrix<double> specEqualityValues;
    VTNT::Matrix<int> concEqualityTypes;
    VTNT::Matrix<int> specEqualityTypes;
    double unimodTol = 1.0;
    int normalization = 1;
    bool forceAF = true;
    int freeIterations = 5;
    bool autoSorting = true;
    double lackOfFitPCA = 0.0;
    double lackOfFitExp = 0.0;
    int denoisePCA = 1;
    int errorCode = 0;
    VTNT::Vector<int> concNonNegFlags;
    VTNT::Vector<int> specNonNegFlags;
    int concUnimodOn = 0;
    int specUnimodOn = 0;
    VTNT::Vector<int> concUnimodTypes;
    VTNT::Vector<int> specUnimodTypes;
    int concEqualityOn = 0;
    int specEqualityOn = 0;
    VTNT::Vector<int> guessFlags;
    VTNT::Vector<int> lockFlags;
    VTNT::Vector<double> pixelNorms;
    VTNT::Matrix<double> refData;
    /// Read between iterations and inside the per-pixel loops; set from another thread to stop.
    const std::atomic<bool>* pStop = nullptr;

    /// Makes every profile (column) of \a M with a non-zero type unimodal (types 1 to 4).
    static void unimod(VTNT::Matrix<double>& M, double dTol, const VTNT::Vector<int>& vTypes);

private:
    /// Checks \a nComponent and the pixel indices of \a vPixels, and sizes the concentration
    /// constraint tables on first use; false when an index is out of range.
    bool prepareConcentrationConstraints(int nComponent, const VTNT::Vector<int>& vPixels);
    void checkconstraints();
    void GenInitSpecGuess(int nFlag);
    bool snormalize();
    void sortcomponents();
    void cnonneg();
    void snonneg();
    void cequality();
    void sequality();
    void cunimodal();
    void sunimodal();
    void forceautofluor();
    void weightdata(int nSide);
    void recal(const VTNT::Matrix<double>& oBefore);
    /// spec = conc \\ workData, from their Gram products when they allow it (kept for snonneg).
    void fitSpectra();
    bool stopped() const { return pStop && pStop->load(std::memory_order_relaxed); }

    /// The Gram products of conc and workData of the last fitSpectra, while both are unchanged.
    hxunmix::GramProducts m_oGram;
};
