#pragma once
/// \brief The numerical rules of the fluorescence NNLS core: ensembles of sub-problems that leave
/// transillumination images out, row weights, column-norm damping, the regularisation rows
/// (plain diagonal, or a correlation damping that couples poorly correlated neighbour voxels)
/// and the solve of the augmented system.
///
/// Matrices and vectors are the shared-storage numeric arrays: a function that takes one by
/// reference and writes into it writes into the caller's storage.

#include "hxcore/numeric/vtnt_matrix.h"
#include "vtnt/vtnt_vector.h"
#include "vtnt/vtnt_volume.h"
#include "hxmeshvolume/grid/fVolumeGrid.h"

#include <cstdint>
#include <vector>

/// The skip count and ensemble count of N images for "ExcSkip" \a nExcSkip: a skip not below N
/// becomes N − 1; with 20 images or more a non-zero skip becomes 5; E = ⌈N / s⌉ (0 for s = 0).
struct QTOMEnsembleCount {
    uint64_t skip = 0;
    uint64_t ensembles = 0;
};
QTOMEnsembleCount qtomEnsembleCount(uint64_t nImages, int64_t nExcSkip);

/// Fills \a list (E + 1 rows, N columns): ensemble k leaves out the images k, k + E, k + 2E, …
/// (s of them, cyclically); row E keeps all. Adds each ensemble's sample count to \a totals.
void qtomMakeEnsembleList(const std::vector<std::vector<uint64_t>>& sampled, uint64_t nImages, uint64_t nSkip,
                          VTNT::Matrix<uint64_t>& list, uint64_t nEnsembles, VTNT::Vector<uint64_t>& totals);

/// Cuts the rows of ensemble \a k out of G, b (and w when \a bApplyWeight) into the caller-sized
/// Gk, bk, wk. False, with "Alternating source selection error..", when the sample lists do not
/// describe the rows of G.
bool qtomSetupEnsembleProblem(uint64_t nImages, uint64_t k, const VTNT::Matrix<uint64_t>& list,
                              const std::vector<std::vector<uint64_t>>& sampled, VTNT::Vector<float>& b,
                              VTNT::Matrix<float>& G, VTNT::Vector<float>& w, bool bApplyWeight, VTNT::Vector<float>& bk,
                              VTNT::Matrix<float>& Gk, VTNT::Vector<float>& wk);

/// An X × Y × Z volume of zeros whose m-th active voxel of \a grid holds x[m].
VTNT::Volume<float> qtomVolumeOfSolution(fVolumeGrid& grid, int X, int Y, int Z, const VTNT::Vector<float>& x);

/// Row i of G and b[i] times w[i].
void qtomApplyWeight(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, const VTNT::Vector<float>& w);

/// The largest column norm (starting from √G[0][0]) over \a reduce; \a dampVect becomes the
/// smallest norm over each column's norm. 0 (and V zeros) for an empty G.
float qtomCalculateDamp(VTNT::Matrix<float>& G, VTNT::Vector<float>& dampVect, float reduce);

/// Whether every damping weight is positive and finite (a zero column or a zero start norm makes
/// one that is not).
bool qtomDampWeightsUsable(const VTNT::Vector<float>& dampVect);

/// The V × V diagonal dampVect[i] · damp.
VTNT::Matrix<float> qtomDampingMatrix(const VTNT::Vector<float>& dampVect, float damp);

/// n correlation values of the active voxels: the volume's value for a voxel whose centre is at
/// most \a limit high, 1 above it.
VTNT::Vector<float> qtomCorrelationOfVoxels(fVolumeGrid& grid, VTNT::Volume<float>& volume, int n, double limit);

/// Diagonal damping for voxels correlated at or above \a thresh; for the others a Laplacian block
/// of coupling L = \a damp1st · damp over the poorly correlated face and edge neighbours (centres
/// within g·√2·1.1). All zeros, with "Corr vector size != voxel size", for a vector of another
/// length than the active voxels.
VTNT::Matrix<float> qtomCorrDampMatrix(fVolumeGrid& grid, const VTNT::Vector<float>& corr,
                                       const VTNT::Vector<float>& dampVect, float damp, float thresh, float damp1st);

/// Appends RegMat's rows below G (b gets zeros) and divides every row by G's largest element.
/// Leaves an empty or mismatched system unchanged.
void qtomAddRegularization(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, const VTNT::Matrix<float>& RegMat);

/// The dense NNLS solve of G x = b: false for an empty system, a solver failure or the zero
/// solution; \a chi2 is the solver's residual figure whenever it returned a result.
bool qtomSolve(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, VTNT::Vector<float>& x, float& chi2);

/// qtomAddRegularization followed by qtomSolve, with the same result bit for bit, without the
/// stacked float system: its values go straight into the solver's double copy. \a nRows is the
/// row count of the system solved (G's rows and, where the damping is added, RegMat's).
bool qtomSolveDamped(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, const VTNT::Matrix<float>& RegMat,
                     VTNT::Vector<float>& x, float& chi2, int& nRows);

/// The automatic damping reduction: 30 for μeff = √(3 μa (μa + μs′)) ≥ 0.3, else 10000.
float qtomAutomaticDampReduction(float fMua, float fMusp);

/// Reduced chi2: chi2 over the degrees of freedom, at least 1.
float qtomReducedChi2(float chi2, uint64_t nRows, uint64_t nSources);
