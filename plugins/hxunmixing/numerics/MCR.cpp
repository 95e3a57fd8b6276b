/*
 * Splits a data matrix of pixels by channels into concentrations times spectra by alternating
 * least squares: each round solves one factor from the other and bends the result to the
 * constraints. Initialize comes first, then SetNumberComponents, which sizes the factors and makes
 * the starting spectra; the constraint setters check their arguments against those sizes, and Run
 * does the fit. SetBandPass also needs the wavelength table. Inside Run, workData is the matrix
 * being fitted, refData is the fixed reference for weighting and residuals, and m_oGram carries
 * products from fitSpectra to snonneg.
 */
#include "numerics/MCR.h"

#include "numerics/PerPixelUnmixing.h"

#include "hxreconmath/stats/VtntStats.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// The squared Frobenius norm, so callers take the root themselves; an empty matrix gives 0, which
// is why Run tests for 0 before it divides by such a sum at its end.
double sumOfSquares(const VTNT::Matrix<double>& M)
{
    double s = 0.0;
    for (VTNT::Subscript i = 0; i < M.num_rows(); ++i) {
        const double* row = M[i];
        for (VTNT::Subscript j = 0; j < M.num_cols(); ++j)
            s += row[j] * row[j];
    }
    return s;
}

// Starts from the first element and not from 0, so a vector of negative values yields a negative
// maximum. An empty vector gives 0, which checkconstraints reads as no active constraint.
int maxOf(const VTNT::Vector<int>& v)
{
    int m = 0;
    for (VTNT::Subscript i = 0; i < v.dim(); ++i)
        m = i == 0 ? v[i] : std::max(m, v[i]);
    return m;
}

// Same rule as for vectors: the first element seeds the maximum, and a matrix without elements
// gives 0.
int maxOf(const VTNT::Matrix<int>& M)
{
    int m = 0;
    bool bFirst = true;
    for (VTNT::Subscript i = 0; i < M.num_rows(); ++i)
        for (VTNT::Subscript j = 0; j < M.num_cols(); ++j) {
            m = bFirst ? M[i][j] : std::max(m, M[i][j]);
            bFirst = false;
        }
    return m;
}

// Number of ones of row b of the table, over columns [c0, c1].
int onesIn(const VTNT::Matrix<int>& T, VTNT::Subscript b, VTNT::Subscript c0, VTNT::Subscript c1)
{
    // Both ends are inclusive, and a range with c1 below c0 counts 0. For a row 0 1 1 0 1, columns
    // [0, 2] give 2.
    int n = 0;
    for (VTNT::Subscript c = c0; c <= c1; ++c)
        n += T[b][c] == 1 ? 1 : 0;
    return n;
}

} // namespace

MCR::~MCR() = default;

// The matrix is taken by assignment, and these templates share storage on assignment, so a caller
// that writes into D afterwards changes data too.
bool MCR::Initialize(VTNT::Matrix<double>& D)
{
    nRows = D.num_rows();
    nCols = D.num_cols();
    data = D;
    return pca.InitializeFromGram(data);
}

// The buffer must hold nRowCount × nColCount doubles, one row after the other. It is copied, so
// the caller may release it once this returns.
bool MCR::Initialize(double* pData, std::int64_t nRowCount, std::int64_t nColCount)
{
    if (!pData || nRowCount <= 0 || nColCount <= 0)
        return false;
    // The templates keep their own storage: the buffer is read into a matrix of the same shape.
    VTNT::Matrix<double> D(nRowCount, nColCount);
    std::copy(pData, pData + nRowCount * nColCount, D.data());
    return Initialize(D);
}

// Returns 1 when k exceeds a side of the data, 2 when it exceeds the rank found by pca, and 3 when
// it is below 2; nothing is resized in those cases. On success the spectral equality and
// unimodality settings start again from zero, so they must be set after this call. Concentration
// constraints are not touched here.
int MCR::SetNumberComponents(std::int64_t k)
{
    if (k > nCols || k > nRows)
        return 1;
    if (k > pca.rank) {
        errorCode = 2;
        return 2;
    }
    if (k < 2)
        return 3;
    nComponents = k;
    conc = VTNT::Matrix<double>(nRows, k);
    spec = VTNT::Matrix<double>(k, nCols);
    // A type of 0 matches none of the cases in applyEquality, so the zeroed table leaves each
    // spectrum element free.
    specEqualityTypes = VTNT::Matrix<int>(k, nCols);
    specEqualityValues = VTNT::Matrix<double>(k, nCols);
    specUnimodTypes = VTNT::Vector<int>(k);
    guessFlags = VTNT::Vector<int>(k);
    GenInitSpecGuess(0);
    return errorCode;
}

// Rows are bands, columns are filters, and each 1 stands for one data column, numbered band after
// band. The rows 1 1 0 and 0 1 1 therefore need nCols = 4: columns 0 and 1 belong to the first
// band, 2 and 3 to the second. SetBandPass and sunimodal walk the spectra by these offsets, so a
// table whose sum differs from nCols is refused.
int MCR::SetWavelengthTable(const VTNT::Matrix<int>& oTable)
{
    long nSum = 0;
    for (VTNT::Subscript i = 0; i < oTable.num_rows(); ++i)
        for (VTNT::Subscript j = 0; j < oTable.num_cols(); ++j)
            nSum += oTable[i][j];
    if (nSum != nCols)
        return 1;
    wavelengthTable = oTable;
    return 0;
}

// Mode 1 clips negative values, mode 2 refits with non-negative least squares, and other modes
// leave the factor alone. The flags are sized from nComponents, so the component count must be set
// before.
int MCR::SetNonnegConstraint(MCR_TYPE eType, int nMode)
{
    if (eType == MCR_CONC) {
        concNonNegMode = nMode;
        concNonNegFlags = VTNT::Vector<int>(nComponents, 1);
    } else if (eType == MCR_SPEC) {
        specNonNegMode = nMode;
        specNonNegFlags = VTNT::Vector<int>(nComponents, 1);
    } else {
        return 1;
    }
    return 0;
}

// One type per component, with the meanings given by unimod: 0 is off, 1 to 4 choose the repair.
int MCR::SetUnimodalityConstraints(MCR_TYPE eType, const VTNT::Vector<int>& vTypes)
{
    if (vTypes.dim() != nComponents || (eType != MCR_CONC && eType != MCR_SPEC))
        return 1;
    (eType == MCR_CONC ? concUnimodTypes : specUnimodTypes) = vTypes;
    return 0;
}

// The shape must be that of the factor: nRows × nComponents for concentrations, nComponents ×
// nCols for spectra. Types are 1 for a fixed value, 2 for an upper limit and 3 for a lower limit,
// as applyEquality reads them. The new tables replace earlier ones, including zeros entered by
// SetBandPass, SetMaskConstraints or SetPureConstraints.
int MCR::SetEqualityConstraints(MCR_TYPE eType, const VTNT::Matrix<int>& oTypes, const VTNT::Matrix<double>& oValues)
{
    const std::int64_t r = eType == MCR_CONC ? nRows : nComponents;
    const std::int64_t c = eType == MCR_CONC ? nComponents : nCols;
    if ((eType != MCR_CONC && eType != MCR_SPEC) || oTypes.num_rows() != r || oTypes.num_cols() != c
        || oValues.num_rows() != r || oValues.num_cols() != c)
        return 1;
    if (eType == MCR_CONC) {
        concEqualityTypes = oTypes;
        concEqualityValues = oValues;
    } else {
        specEqualityTypes = oTypes;
        specEqualityValues = oValues;
    }
    return 0;
}

// The kind tells Run where to begin. Its loop starts from spectra, so kind 1 (concentrations)
// needs one extra solve for them first, while kind 2 is used as it is.
int MCR::SetInitialGuess(MCR_TYPE eType, const VTNT::Matrix<double>& oGuess)
{
    if (eType == MCR_CONC && oGuess.num_rows() == nRows && oGuess.num_cols() == nComponents) {
        conc = oGuess;
        initialGuessKind = 1;
        return 0;
    }
    if (eType == MCR_SPEC && oGuess.num_rows() == nComponents && oGuess.num_cols() == nCols) {
        spec = oGuess;
        initialGuessKind = 2;
        return 0;
    }
    return 1;
}

int MCR::SetWeights(const VTNT::Matrix<double>& oWeights)
{
    if (oWeights.num_rows() != nRows || oWeights.num_cols() != nCols)
        return 1;
    weights = oWeights;
    return 0;
}

// Weights must be in place first, because weightdata indexes them with the row and column numbers
// of the data.
int MCR::SetWeightingMode(int nMode)
{
    if (weights.num_rows() != nRows || weights.num_cols() != nCols || nRows == 0)
        return 1;
    weightingMode = nMode;
    return 0;
}

// Puts a known spectrum into slot nComponent without losing the guess that was there. The row most
// correlated with the new spectrum is the one it replaces: if component 0 is given a spectrum that
// resembles row 2, the old row 0 moves to row 2 and the new spectrum goes to row 0. The slot is
// then flagged -1 so that later calls do not displace it.
bool MCR::SetSpectralInitialGuess(int nComponent, const VTNT::Vector<double>& vSpectrum)
{
    if (nComponent < 0 || nComponent >= nComponents || vSpectrum.dim() != nCols)
        return false;
    // The caller has now tied a spectrum to a component number, which sorting by centre would
    // break.
    autoSorting = false;
    forceAF = false;
    std::vector<double> vCorr(static_cast<std::size_t>(nComponents));
    for (std::int64_t r = 0; r < nComponents; ++r)
        vCorr[static_cast<std::size_t>(r)] = VTNT::corrcoef(vSpectrum, spec.row(r));
    for (std::int64_t attempt = 0; attempt < nComponents; ++attempt) {
        const auto it = std::max_element(vCorr.begin(), vCorr.end());
        const int r = static_cast<int>(it - vCorr.begin());
        if (r == nComponent) {
            std::copy(vSpectrum.data(), vSpectrum.data() + nCols, spec[nComponent]);
        } else if (guessFlags[r] == -1) {
            // This row was supplied by the caller and must stay. A correlation is at least -1, so
            // -2 takes the row out of the search and the next best match is tried.
            vCorr[static_cast<std::size_t>(r)] = -2.0;
            continue;
        } else {
            // The old guess has to be saved into row r before the slot is overwritten by the next
            // copy.
            std::copy(spec[nComponent], spec[nComponent] + nCols, spec[r]);
            std::copy(vSpectrum.data(), vSpectrum.data() + nCols, spec[nComponent]);
        }
        guessFlags[nComponent] = -1;
        return true;
    }
    return false;
}

// Type 0 switches the constraint off for the component, and 1 to 3 select the repair made in
// unimod. It takes effect through checkconstraints when Run starts.
bool MCR::SetSpectralUnimodality(int nComponent, int nType)
{
    if (nComponent < 0 || nComponent >= nComponents || nType > 3 || nType < 0)
        return false;
    if (specUnimodTypes.dim() == 0)
        specUnimodTypes = VTNT::Vector<int>(nComponents);
    specUnimodTypes[nComponent] = nType;
    return true;
}

// Records the wish only; checkconstraints turns it into equality constraints at the start of Run,
// with the spectrum held in spec at that moment.
bool MCR::SetLockConstraints(int nComponent, bool bLock)
{
    if (nComponent < 0 || nComponent >= nComponents)
        return false;
    if (lockFlags.dim() == 0)
        lockFlags = VTNT::Vector<int>(nComponents);
    lockFlags[nComponent] = bLock ? 1 : 0;
    return true;
}

// Forces a spectrum to zero on one side of a filter in each band. Edge 0 covers the filters up to
// and including nFilter, edge 1 those from nFilter on. With table rows 1 1 0 1 and 0 1 1 1, filter
// 1 and edge 0, the first band fixes columns 0 and 1; the second band starts at column 3 and fixes
// just that one.
bool MCR::SetBandPass(int nEdge, int nComponent, int nFilter, int /*nUnused*/)
{
    if (nComponent < 0 || nComponent >= nComponents || nEdge > 1 || nFilter < 0 || nFilter >= nCols
        || nFilter >= wavelengthTable.num_cols())
        return false;
    if (specEqualityTypes.num_rows() == 0) {
        specEqualityTypes = VTNT::Matrix<int>(nComponents, nCols);
        specEqualityValues = VTNT::Matrix<double>(nComponents, nCols);
    }
    // A negative edge adds no constraint and does not lift the zeros entered by earlier calls.
    if (nEdge < 0)
        return true;
    const VTNT::Subscript nFilters = wavelengthTable.num_cols();
    VTNT::Subscript nOffset = 0;
    for (VTNT::Subscript b = 0; b < wavelengthTable.num_rows(); ++b) {
        const int nBand = onesIn(wavelengthTable, b, 0, nFilters - 1);
        if (nEdge == 0) {
            const int n = onesIn(wavelengthTable, b, 0, nFilter);
            for (int c = 0; c < n; ++c) {
                specEqualityTypes[nComponent][nOffset + c] = 1;
                specEqualityValues[nComponent][nOffset + c] = 0.0;
            }
        } else {
            const int n = onesIn(wavelengthTable, b, nFilter, nFilters - 1);
            // The used filters at or above nFilter are the last n columns of the band, hence the
            // count from its end.
            for (int c = nBand - n; c < nBand; ++c) {
                specEqualityTypes[nComponent][nOffset + c] = 1;
                specEqualityValues[nComponent][nOffset + c] = 0.0;
            }
        }
        // Moves on by the whole band, not by the number of columns fixed, since the next band
        // begins after all columns of this one.
        nOffset += nBand;
    }
    return true;
}

// Checks the component and each pixel before anything is allocated, so a refused call changes
// nothing. The tables are created only when empty, which lets mask and pure constraints of several
// calls add up.
bool MCR::prepareConcentrationConstraints(int nComponent, const VTNT::Vector<int>& vPixels)
{
    if (nComponent < 0 || nComponent >= nComponents)
        return false;
    for (VTNT::Subscript i = 0; i < vPixels.dim(); ++i)
        if (vPixels[i] < 0 || vPixels[i] >= nRows)
            return false;
    if (concEqualityTypes.num_rows() == 0) {
        concEqualityTypes = VTNT::Matrix<int>(nRows, nComponents);
        concEqualityValues = VTNT::Matrix<double>(nRows, nComponents);
    }
    return true;
}

// Fixes the component to 0 in the pixels that are not listed. An empty list therefore removes it
// everywhere, and repeated pixels do no harm.
bool MCR::SetMaskConstraints(int nComponent, const VTNT::Vector<int>& vPixels)
{
    if (!prepareConcentrationConstraints(nComponent, vPixels))
        return false;
    std::vector<char> vListed(static_cast<std::size_t>(nRows), 0);
    for (VTNT::Subscript i = 0; i < vPixels.dim(); ++i)
        vListed[static_cast<std::size_t>(vPixels[i])] = 1;
    for (std::int64_t p = 0; p < nRows; ++p)
        if (!vListed[static_cast<std::size_t>(p)]) {
            // Listed pixels are not written, so a constraint they already carry stays in force.
            concEqualityTypes[p][nComponent] = 1;
            concEqualityValues[p][nComponent] = 0.0;
        }
    return true;
}

// Fixes the other components to 0 in the listed pixels. With three components and pixel 7 pure for
// component 1, entries [7][0] and [7][2] are fixed. Naming one pixel pure for two components fixes
// all of its components to 0.
bool MCR::SetPureConstraints(int nComponent, const VTNT::Vector<int>& vPixels)
{
    if (!prepareConcentrationConstraints(nComponent, vPixels))
        return false;
    for (VTNT::Subscript i = 0; i < vPixels.dim(); ++i)
        for (std::int64_t c = 0; c < nComponents; ++c)
            if (c != nComponent) {
                concEqualityTypes[vPixels[i]][c] = 1;
                concEqualityValues[vPixels[i]][c] = 0.0;
            }
    return true;
}

// Turns locks into equality constraints and then works out which constraint steps have anything to
// do. The switches come last because a lock adds equality entries and takes away a unimodality
// type.
void MCR::checkconstraints()
{
    if (lockFlags.dim() > 0 && maxOf(lockFlags) > 0) {
        for (std::int64_t c = 0; c < nComponents; ++c) {
            if (lockFlags[c] <= 0)
                continue;
            if (specEqualityTypes.num_rows() == 0) {
                specEqualityTypes = VTNT::Matrix<int>(nComponents, nCols);
                specEqualityValues = VTNT::Matrix<double>(nComponents, nCols);
            }
            for (std::int64_t j = 0; j < nCols; ++j) {
                // The whole row is fixed, replacing any band-pass zeros or limits set for this
                // component.
                specEqualityTypes[c][j] = 1;
                specEqualityValues[c][j] = spec[c][j];
            }
            // sunimodal runs after sequality and would otherwise reshape the locked spectrum.
            if (specUnimodTypes.dim() > 0)
                specUnimodTypes[c] = 0;
        }
    }
    // A table may exist with nothing but zeros in it, so its largest type decides, not its
    // presence.
    specUnimodOn = (specUnimodTypes.dim() > 0 && maxOf(specUnimodTypes) > 0) ? 1 : 0;
    concUnimodOn = (concUnimodTypes.dim() > 0 && maxOf(concUnimodTypes) > 0) ? 1 : 0;
    specEqualityOn = (specEqualityTypes.num_rows() > 0 && maxOf(specEqualityTypes) > 0) ? 1 : 0;
    concEqualityOn = (concEqualityTypes.num_rows() > 0 && maxOf(concEqualityTypes) > 0) ? 1 : 0;
}

// With flag 0 it clusters the pixels by k-means and takes each cluster's mean spectrum as the
// starting guess. Any other flag is just written to guessFlags and leaves spec as it is.
void MCR::GenInitSpecGuess(int nFlag)
{
    for (VTNT::Subscript i = 0; i < guessFlags.dim(); ++i)
        guessFlags[i] = nFlag;
    if (nFlag != 0)
        return;
    const VTNT::Vector<int> labels = VTNT::kmeans(data, static_cast<int>(nComponents), 10000, 0, 1, pStop);
    spec = VTNT::Matrix<double>(nComponents, nCols);
    std::vector<long> vCount(static_cast<std::size_t>(nComponents), 0);
    for (VTNT::Subscript i = 0; i < labels.dim(); ++i) {
        const int c = labels[i];
        // A label outside the component range belongs to no spectrum row, and using it would index
        // past spec and vCount.
        if (c < 0 || c >= nComponents)
            continue;
        for (std::int64_t j = 0; j < nCols; ++j)
            spec[c][j] += data[i][j];
        ++vCount[static_cast<std::size_t>(c)];
    }
    // A cluster without pixels is skipped to avoid dividing by 0. Its row stays zero, which
    // snormalize then refuses in modes 1 to 3.
    for (std::int64_t c = 0; c < nComponents; ++c)
        if (vCount[static_cast<std::size_t>(c)] > 0)
            for (std::int64_t j = 0; j < nCols; ++j)
                spec[c][j] /= static_cast<double>(vCount[static_cast<std::size_t>(c)]);
    if (snormalize())
        sortcomponents();
}

// Brings each spectrum to a common scale and then sorts the components. In mode 1 the largest
// value becomes 1: 2, 4, 1 turns into 0.5, 1, 0.25. Modes outside 1 to 3 skip the scaling but
// still sort. conc is not rescaled to match.
bool MCR::snormalize()
{
    if (normalization >= 1 && normalization <= 3) {
        for (std::int64_t c = 0; c < spec.num_rows(); ++c) {
            double dScale = 0.0;
            double* row = spec[c];
            if (normalization == 1) {
                dScale = row[0];
                for (std::int64_t j = 1; j < nCols; ++j)
                    dScale = std::max(dScale, row[j]);
            } else if (normalization == 2) {
                for (std::int64_t j = 0; j < nCols; ++j)
                    dScale += std::fabs(row[j]);
                dScale *= static_cast<double>(nCols);
            } else {
                for (std::int64_t j = 0; j < nCols; ++j)
                    dScale += row[j] * row[j];
                dScale = std::sqrt(dScale) * static_cast<double>(nCols);
            }
            // Written as a negated comparison so that NaN is refused together with scales near 0.
            // Rows before this one have already been divided when it returns false.
            if (!(std::fabs(dScale) >= 1e-15)) {
                errorCode = 3;
                return false;
            }
            for (std::int64_t j = 0; j < nCols; ++j)
                row[j] /= dScale;
        }
    }
    sortcomponents();
    return true;
}

// Orders components by the centre of their spectra, lowest channel first. Channels count from 1,
// so the spectrum 0, 1, 3 has its centre at (2 + 9) / 4 = 2.75. With several bands the column
// number no longer follows a single spectral axis, and sorting is left out.
void MCR::sortcomponents()
{
    if (!autoSorting || wavelengthTable.num_rows() > 1 || nComponents < 2)
        return;
    std::vector<double> vCentre(static_cast<std::size_t>(nComponents));
    for (std::int64_t c = 0; c < nComponents; ++c) {
        double dWeighted = 0.0;
        double dSum = 0.0;
        for (std::int64_t j = 0; j < nCols; ++j) {
            dWeighted += static_cast<double>(j + 1) * spec[c][j];
            dSum += spec[c][j];
        }
        vCentre[static_cast<std::size_t>(c)] = dSum != 0.0 ? dWeighted / dSum : 0.0;
    }
    // Selection of the smallest remaining centre into each position, moving spectra rows and
    // concentration columns together.
    for (std::int64_t pos = 0; pos < nComponents; ++pos) {
        std::int64_t best = pos;
        for (std::int64_t c = pos + 1; c < nComponents; ++c)
            if (vCentre[static_cast<std::size_t>(c)] < vCentre[static_cast<std::size_t>(best)])
                best = c;
        if (best == pos)
            continue;
        std::swap(vCentre[static_cast<std::size_t>(pos)], vCentre[static_cast<std::size_t>(best)]);
        std::swap_ranges(spec[pos], spec[pos] + nCols, spec[best]);
        // conc may not have one column per component yet, in which case there is nothing to keep
        // in step with the spectra.
        if (conc.num_cols() == nComponents)
            for (std::int64_t i = 0; i < conc.num_rows(); ++i)
                std::swap(conc[i][pos], conc[i][best]);
    }
}

// Mode 1 clips the present concentrations and spares components whose flag is not 1. Mode 2 solves
// anew from spec and workData for all components, without looking at the flags.
void MCR::cnonneg()
{
    if (concNonNegMode == 1) {
        for (std::int64_t c = 0; c < nComponents; ++c) {
            if (concNonNegFlags.dim() > c && concNonNegFlags[c] != 1)
                continue;
            for (std::int64_t i = 0; i < nRows; ++i)
                if (conc[i][c] < 0.0)
                    conc[i][c] = 0.0;
        }
    } else if (concNonNegMode == 2) {
        // Each pixel's fit from the spectra's Gram matrix; pixel by pixel from the spectra
        // themselves when that matrix is badly conditioned.
        bool bStopped = false;
        // bStopped tells a cancelled solve from one that the Gram route could not do; only the
        // latter is repeated from the spectra.
        if (!hxunmix::nnlsRowsFromGram(spec, workData, conc, pStop, bStopped) && !bStopped)
            hxunmix::nnlsRows(spec, workData, conc, pStop);
    }
}

// Works on the spectra just made by fitSpectra, and in mode 2 reuses the products that call left
// in m_oGram when they are usable.
void MCR::snonneg()
{
    if (specNonNegMode == 1) {
        for (std::int64_t c = 0; c < nComponents; ++c) {
            if (specNonNegFlags.dim() > c && specNonNegFlags[c] != 1)
                continue;
            for (std::int64_t j = 0; j < nCols; ++j)
                if (spec[c][j] < 0.0)
                    spec[c][j] = 0.0;
        }
    } else if (specNonNegMode == 2) {
        if (m_oGram.bUsable)
            hxunmix::nnlsColumnsFromGram(m_oGram, spec);
        else
            hxunmix::nnlsColumns(conc, workData, spec, pStop);
    }
    // The products hold for the present conc and workData only. Dropping them in each mode keeps a
    // later round from using stale ones.
    m_oGram = hxunmix::GramProducts();
}

// Solves the spectra for the present concentrations, through the Gram products where these are
// usable and directly otherwise. If both ways give nothing, spec is left without rows, which Run
// takes as failure.
void MCR::fitSpectra()
{
    m_oGram = hxunmix::gramProducts(conc, workData);
    spec = m_oGram.bUsable ? hxunmix::leastSquaresFromGram(m_oGram) : VTNT::Matrix<double>();
    if (spec.num_rows() == 0) {
        // Clears the products so that snonneg takes the direct route as well.
        m_oGram = hxunmix::GramProducts();
        spec = VTNT::mldivide(conc, workData);
    }
}

namespace {

// Type 1 sets the value, type 2 caps it and type 3 raises it. With a limit of 0.5, an element of
// 0.8 becomes 0.5 under types 1 and 2 and stays 0.8 under type 3. Tables of another shape, such as
// ones never set, change nothing.
void applyEquality(VTNT::Matrix<double>& M, const VTNT::Matrix<int>& T, const VTNT::Matrix<double>& V)
{
    if (T.num_rows() != M.num_rows() || T.num_cols() != M.num_cols())
        return;
    for (VTNT::Subscript i = 0; i < M.num_rows(); ++i)
        for (VTNT::Subscript j = 0; j < M.num_cols(); ++j) {
            const int t = T[i][j];
            if (t == 1 || (t == 2 && M[i][j] > V[i][j]) || (t == 3 && M[i][j] < V[i][j]))
                M[i][j] = V[i][j];
        }
}

} // namespace

// Waits until Run has counted the free rounds down, so that the first rounds can move without the
// constraint.
void MCR::cequality()
{
    if (concEqualityOn && freeIterations < 1)
        applyEquality(conc, concEqualityTypes, concEqualityValues);
}

void MCR::sequality()
{
    if (specEqualityOn && freeIterations < 1)
        applyEquality(spec, specEqualityTypes, specEqualityValues);
}

// Treats each column of M as a profile that may only fall away from its highest value, and repairs
// rises while walking outwards on both sides. Type 1 zeroes the offending value, 2 lowers it to
// its inner neighbour, 3 averages the two, and 4 averages it with the value one step further in.
// With type 2 and tolerance 1, the column 1 3 2 5 4 becomes 1 2 2 5 4. On ties the first maximum
// is the peak.
void MCR::unimod(VTNT::Matrix<double>& M, double dTol, const VTNT::Vector<int>& vTypes)
{
    const VTNT::Subscript m = M.num_rows();
    for (VTNT::Subscript j = 0; j < M.num_cols() && j < vTypes.dim(); ++j) {
        const int t = vTypes[j];
        if (t < 1 || t > 4 || m < 2)
            continue;
        VTNT::Subscript p = 0;
        for (VTNT::Subscript i = 1; i < m; ++i)
            if (M[i][j] > M[p][j])
                p = i;
        // Down from the peak.
        VTNT::Subscript q = p;
        while (q > 0) {
            const double g = M[q][j];
            const double b = M[q - 1][j];
            // A rise within the tolerance is accepted: at dTol = 1.1 and an inner value of 10,
            // 10.5 stays and 12 is repaired. The plain comparison is still needed because g * dTol
            // drops below g when g is negative.
            if (b > g && b > g * dTol) {
                int tt = t;
                if ((t == 3 || t == 4) && g < 0.0)
                    tt = 1;
                // Type 4 needs the value beyond the neighbour; at the last position there is
                // none, and the repair falls back to type 3.
                if (tt == 4 && q + 1 >= m)
                    tt = 3;
                if (tt == 1) {
                    M[q - 1][j] = 0.0;
                } else if (tt == 2) {
                    M[q - 1][j] = g;
                } else {
                    const double avg = tt == 3 ? (b + g) / 2.0 : (b + M[q + 1][j]) / 2.0;
                    M[q - 1][j] = avg;
                    M[q][j] = avg;
                    // Averaging raised M[q], which may now exceed its own inner neighbour. The
                    // walk therefore goes back one step towards the peak to test that pair again.
                    q = std::min<VTNT::Subscript>(q + 1, m - 1);
                    continue;
                }
            }
            --q;
        }
        // Up from the peak.
        q = p + 1;
        // Mirror image of the walk above: q is now the outer element and q - 1 the inner one.
        while (q < m) {
            const double h = M[q][j];
            const double d = M[q - 1][j];
            if (h > d && h > d * dTol) {
                int tt = t;
                if ((t == 3 || t == 4) && d < 0.0)
                    tt = 1;
                // Type 4 reads M[q - 2], which exists from q = 2 on.
                if (tt == 4 && q < 2)
                    tt = 3;
                if (tt == 1) {
                    M[q][j] = 0.0;
                } else if (tt == 2) {
                    M[q][j] = d;
                } else {
                    const double avg = tt == 3 ? (h + d) / 2.0 : (h + M[q - 2][j]) / 2.0;
                    M[q][j] = avg;
                    M[q - 1][j] = avg;
                    // Steps back as on the other side, but not below 1, since the loop reads M[q -
                    // 1].
                    q = std::max<VTNT::Subscript>(q - 1, 1);
                    continue;
                }
            }
            ++q;
        }
    }
}

void MCR::cunimodal()
{
    if (concUnimodOn && freeIterations == 0)
        unimod(conc, unimodTol, concUnimodTypes);
}

void MCR::sunimodal()
{
    if (!specUnimodOn || freeIterations != 0)
        return;
    // Each band by itself; without a table there are no bands and nothing changes.
    VTNT::Subscript nOffset = 0;
    for (VTNT::Subscript b = 0; b < wavelengthTable.num_rows(); ++b) {
        const int nBand = onesIn(wavelengthTable, b, 0, wavelengthTable.num_cols() - 1);
        if (nBand == 0)
            continue;
        // unimod works down columns while spectra lie in rows, so the band is copied out turned
        // round, repaired and written back. Each band thus gets a peak of its own.
        VTNT::Matrix<double> T(nBand, nComponents);
        for (int c = 0; c < nBand; ++c)
            for (std::int64_t k = 0; k < nComponents; ++k)
                T[c][k] = spec[k][nOffset + c];
        unimod(T, unimodTol, specUnimodTypes);
        for (int c = 0; c < nBand; ++c)
            for (std::int64_t k = 0; k < nComponents; ++k)
                spec[k][nOffset + c] = T[c][k];
        nOffset += nBand;
    }
}

// Fills in component 0 where the fit gave it exactly 0 although the pixel has signal, that is, a
// norm above a thousandth of the largest. The mean it uses includes the zeros: 0, 2, 4 give 2.
// pixelNorms is made by Run when forceAF is set.
void MCR::forceautofluor()
{
    if (!forceAF || wavelengthTable.num_rows() > 1 || pixelNorms.dim() != nRows || nRows == 0)
        return;
    double dMean = 0.0;
    for (std::int64_t i = 0; i < nRows; ++i)
        dMean += conc[i][0];
    dMean /= static_cast<double>(nRows);
    double dMaxNorm = 0.0;
    for (std::int64_t i = 0; i < nRows; ++i)
        dMaxNorm = std::max(dMaxNorm, pixelNorms[i]);
    for (std::int64_t i = 0; i < nRows; ++i)
        if (conc[i][0] == 0.0 && pixelNorms[i] > dMaxNorm / 1000.0)
            conc[i][0] = dMean;
}

// Replaces workData by the weighted projection of refData onto the factor held fixed: pixel by
// pixel onto the spectra for side 1, otherwise channel by channel onto the concentrations. The
// ordinary least squares that follows then returns the weighted solution. Reading from refData
// keeps one projection from building on the last.
void MCR::weightdata(int nSide)
{
    if (weightingMode == 0)
        return;
    const std::int64_t k = nComponents;
    if (nSide == 1) {
        for (std::int64_t i = 0; i < nRows; ++i) {
            VTNT::Matrix<double> N(k, k);
            VTNT::Vector<double> rhs(k);
            for (std::int64_t a = 0; a < k; ++a) {
                for (std::int64_t j = 0; j < nCols; ++j)
                    rhs[a] += refData[i][j] * weights[i][j] * spec[a][j];
                for (std::int64_t b = 0; b < k; ++b)
                    for (std::int64_t j = 0; j < nCols; ++j)
                        N[a][b] += spec[a][j] * weights[i][j] * spec[b][j];
            }
            // N is symmetric: x = N⁻¹·rhs gives the row (d∘w)·Sᵀ·N⁻¹ of the projection.
            const VTNT::Vector<double> x = VTNT::solve(N, rhs);
            if (x.dim() != k)
                continue; // a singular weighted normal matrix leaves the row unprojected
            for (std::int64_t j = 0; j < nCols; ++j) {
                double v = 0.0;
                for (std::int64_t a = 0; a < k; ++a)
                    v += x[a] * spec[a][j];
                workData[i][j] = v;
            }
        }
    } else {
        for (std::int64_t j = 0; j < nCols; ++j) {
            VTNT::Matrix<double> N(k, k);
            VTNT::Vector<double> rhs(k);
            for (std::int64_t i = 0; i < nRows; ++i) {
                const double w = weights[i][j];
                for (std::int64_t a = 0; a < k; ++a) {
                    rhs[a] += conc[i][a] * refData[i][j] * w;
                    for (std::int64_t b = 0; b < k; ++b)
                        N[a][b] += conc[i][a] * w * conc[i][b];
                }
            }
            const VTNT::Vector<double> x = VTNT::solve(N, rhs);
            // Without a solution the column keeps what workData held before.
            if (x.dim() != k)
                continue;
            for (std::int64_t i = 0; i < nRows; ++i) {
                double v = 0.0;
                for (std::int64_t a = 0; a < k; ++a)
                    v += conc[i][a] * x[a];
                workData[i][j] = v;
            }
        }
    }
}

// Equality and unimodality steps change single spectrum values, after which the other components
// no longer fit those channels. This holds the changed values and refits the unchanged components
// there. oBefore must be the spectra from just before these steps, in the same component order.
void MCR::recal(const VTNT::Matrix<double>& oBefore)
{
    const std::int64_t k = nComponents;
    // Channels in which any component changed, with the pattern of changed components.
    std::vector<std::int64_t> vListed;
    std::vector<std::vector<char>> vPattern(static_cast<std::size_t>(nCols));
    for (std::int64_t j = 0; j < nCols; ++j) {
        std::vector<char>& pat = vPattern[static_cast<std::size_t>(j)];
        pat.assign(static_cast<std::size_t>(k), 0);
        bool bAny = false;
        for (std::int64_t c = 0; c < k; ++c)
            if (std::fabs(oBefore[c][j] - spec[c][j]) > 1e-7) {
                pat[static_cast<std::size_t>(c)] = 1;
                bAny = true;
            }
        if (bAny)
            vListed.push_back(j);
    }
    // Channels with the same set of changed components share one left-hand matrix and are solved
    // together. If only component 1 of three changed in channels 4 and 9, both are refitted in one
    // go with components 0 and 2.
    while (!vListed.empty()) {
        const std::vector<char> pattern = vPattern[static_cast<std::size_t>(vListed.front())];
        std::vector<std::int64_t> vGroup;
        std::vector<std::int64_t> vRest;
        for (std::int64_t j : vListed)
            (vPattern[static_cast<std::size_t>(j)] == pattern ? vGroup : vRest).push_back(j);
        vListed = vRest;
        std::vector<std::int64_t> vFixed;
        std::vector<std::int64_t> vFree;
        for (std::int64_t c = 0; c < k; ++c)
            (pattern[static_cast<std::size_t>(c)] ? vFixed : vFree).push_back(c);
        // Each component was changed here, so none is left to adjust.
        if (vFree.empty())
            continue;
        const std::int64_t g = static_cast<std::int64_t>(vGroup.size());
        VTNT::Matrix<double> R(nRows, g);
        VTNT::Matrix<double> Cfree(nRows, static_cast<std::int64_t>(vFree.size()));
        for (std::int64_t i = 0; i < nRows; ++i) {
            for (std::int64_t q = 0; q < g; ++q) {
                // Takes the share of the held components out of the data; the free ones have to
                // explain the remainder.
                double v = workData[i][vGroup[static_cast<std::size_t>(q)]];
                for (std::int64_t c : vFixed)
                    v -= conc[i][c] * spec[c][vGroup[static_cast<std::size_t>(q)]];
                R[i][q] = v;
            }
            for (std::size_t f = 0; f < vFree.size(); ++f)
                Cfree[i][static_cast<VTNT::Subscript>(f)] = conc[i][vFree[f]];
        }
        VTNT::Matrix<double> X = VTNT::mldivide(Cfree, R);
        if (X.num_rows() != static_cast<VTNT::Subscript>(vFree.size()))
            continue;
        // The refit goes through the non-negative solver whatever specNonNegMode says.
        hxunmix::nnlsColumns(Cfree, R, X, pStop);
        for (std::size_t f = 0; f < vFree.size(); ++f)
            for (std::int64_t q = 0; q < g; ++q)
                spec[vFree[f]][vGroup[static_cast<std::size_t>(q)]] = X[static_cast<VTNT::Subscript>(f)][q];
    }
}

// Returns 0 for a finished fit, 1 for divergence, 2 when the iteration limit is reached and 3 on
// failure or a stop request. The iteration counter is a member and is not reset here, so a further
// call goes on counting.
int MCR::Run(std::ostream& os)
{
    if (nComponents < 2 || data.num_rows() == 0) {
        errorCode = 3;
        return 3;
    }
    checkconstraints();
    if (forceAF) {
        pixelNorms = VTNT::Vector<double>(nRows);
        for (std::int64_t i = 0; i < nRows; ++i) {
            double s = 0.0;
            for (std::int64_t j = 0; j < nCols; ++j)
                s += data[i][j] * data[i][j];
            pixelNorms[i] = std::sqrt(s);
        }
    }
    workData = pca.GetPrincipalData(static_cast<int>(nComponents) + denoisePCA);
    const double ssPCA = sumOfSquares(workData);
    const double ssRaw = sumOfSquares(data);
    // Unweighted, workData is not written during the loop and can be shared. With weights,
    // weightdata overwrites it, so the reference needs storage of its own.
    refData = weightingMode <= 0 ? workData : workData.copy();
    if (initialGuessKind == 1)
        spec = VTNT::mldivide(conc, workData);
    if (!snormalize())
        return errorCode;
    // The first round is compared with the norm of the data, the residual of a model that explains
    // nothing.
    double dPrevious = std::sqrt(ssPCA);
    const int nSavedFree = freeIterations;
    int nResult = 0;
    auto fail = [this]() {
        errorCode = 3;
        return 3;
    };
    for (;;) {
        if (iteration++ >= maxIterations) {
            nResult = 0;
            break;
        }
        if (stopped())
            return fail();
        // Counts down before the constraints are applied: with a start value of 2, round 1 runs
        // free and round 2 already has them.
        if (freeIterations != 0)
            --freeIterations;
        weightdata(1);
        conc = hxunmix::rightDivide(workData, spec);
        if (conc.num_rows() == 0)
            return fail();
        cnonneg();
        cequality();
        cunimodal();
        forceautofluor();
        // Has to follow the concentration constraints, because it projects onto conc as fitSpectra
        // will use it.
        weightdata(0);
        fitSpectra();
        if (spec.num_rows() == 0)
            return fail();
        snonneg();
        if (!snormalize())
            return errorCode;
        // A deep copy is needed: the next two steps edit spec in place, and shared storage would
        // show recal no difference.
        const VTNT::Matrix<double> oBefore = spec.copy();
        sequality();
        sunimodal();
        recal(oBefore);
        if (!snormalize())
            return errorCode;
        if (stopped())
            return fail();
        // Measured against refData, since workData may by now be a weighted projection.
        const double dSigma = std::sqrt(hxunmix::residualSumOfSquares(refData, conc, spec));

        os << "Iteration: " << iteration << std::endl;
        os << "Residue (PCA) Norm, OLD=" << dPrevious << ", NEW=" << dSigma << std::endl;
        // Positive means improvement, relative to the new residual: from 10 to 8 gives 25 %.
        const double dChange = (dPrevious - dSigma) / dSigma * 100.0;
        if (dChange < 0.0) {
            os << "......Fitting is not improving!!!" << std::endl;
            ++nonImproving;
        } else {
            os << "......Fitting is improving!!!" << std::endl;
            nonImproving = 0;
        }
        os << "Change in sigma(%)" << dChange << std::endl;
        const double dLof = dSigma / std::sqrt(ssPCA) * 100.0;
        os << "Fitting error (lack of fit) in % (PCA) =" << dLof << std::endl;
        const double dR2 = 100.0 - dLof;
        os << "Percent of variance explained (r2) =" << dR2 << std::endl;
        os << spec << std::flush;
        bool bFinished = false;
        // Convergence during the free rounds does not end the run; it ends the free phase, and the
        // loop continues with the constraints on.
        if (std::fabs(dChange) < convergenceLimit) {
            if (freeIterations <= 0) {
                os << "Convergence is achieved!!!" << std::endl;
                weightdata(1);
                // The spectra were constrained and normalised after conc was last solved, so conc
                // is made once more to match them. Equality comes after unimodality here and has
                // the later word.
                conc = hxunmix::rightDivide(workData, spec);
                if (conc.num_rows() == 0)
                    return fail();
                cnonneg();
                cunimodal();
                cequality();
                forceautofluor();
                nResult = 0;
                bFinished = true;
            } else {
                freeIterations = 0;
            }
        }
        // Ends the run once the lack of fit is below 0.1 %: a residual norm of 0.5 against a data
        // norm of 1000 is 0.05 %, which gives 99.95.
        if (!bFinished && dR2 > 99.9) {
            if (freeIterations <= 0) {
                os << "Fit is good enough" << std::endl;
                nResult = 0;
                bFinished = true;
            } else {
                freeIterations = 0;
            }
        }
        if (bFinished)
            break;
        dPrevious = dSigma;
        // Counts worsening rounds in a row; one round that is not worse sets the count back to 0.
        if (nonImproving >= 11) {
            os << "Divergence, stop!!!" << std::endl;
            nResult = 1;
            break;
        }
    }
    // The loop used up the counter, so the caller's setting is put back for the next run.
    freeIterations = nSavedFree;
    if (iteration >= maxIterations) {
        os << "Maximum iteration number is reached!!!" << std::endl;
        nResult = 2;
    }
    // Gives the residuals against both the reduced reference and the measured data, from which the
    // two lack-of-fit figures are taken.
    hxunmix::residuals(refData, conc, spec, data, residual, residualRaw);
    lackOfFitPCA = ssPCA > 0.0 ? std::sqrt(sumOfSquares(residual)) / std::sqrt(ssPCA) * 100.0 : 0.0;
    lackOfFitExp = ssRaw > 0.0 ? std::sqrt(sumOfSquares(residualRaw)) / std::sqrt(ssRaw) * 100.0 : 0.0;
    return nResult;
}
