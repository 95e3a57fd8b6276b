#pragma once
/// \brief The diffusion-approximation forward model of the tomography solvers.
///
/// Turns optical properties and geometry into the light that a unit source inside the subject
/// produces at the surface, and assembles the forward matrix G (one row per surface sample of
/// every image, one column per active voxel) of the luminescence and fluorescence solvers; also
/// the excitation light of transillumination and epi-illumination sources, the transmission of
/// the transillumination light to the surface and the forward projection of a source grid.
/// Kernels return single-precision values.
///
/// The boundary term e^(r/zb)·E₁(kr) is formed as e^(−μeff·r)·S(kr), with S(x) = eˣE₁(x) the
/// exponentially scaled E₁, in double: the unscaled product overflows to NaN far from a vertex.
/// The E₁ and S tables are built once per distinct (start, step, count) and never change while
/// kernels read them, so kernels may run on several threads while another builds a table.
///
/// Boolean results report success; a false result leaves the output untouched. An empty vertex
/// index list means all mesh vertices and is filled with them.

#include "hxrecon3d_export.h"

#include "hxrecon3d/model/LookupTable.h"
#include "hxrecon3d/model/Recon3DInfo.h"

#include "hxcore/numeric/vtnt_matrix.h"
#include "vtnt/vtnt_vector.h"
#include "hxmeshvolume/mesh/mesh.h"

#include <QString>

#include <atomic>
#include <vector>

class fVolumeGrid;

class HXRECON3D_EXPORT GreenFunctionCalculation {
public:
    /// Tabulates E₁ (and S) at count + 1 points start + i·step; later calls with the same
    /// arguments do nothing.
    static void InitilizeLookupTable(float start, float step, int count);
    static bool isLookupTableReady() { return m_bLKTableReady.load(); }
    /// E₁(x) through the table when it is ready, else directly.
    static float expIntE1(float x);

    static bool get_emission_G(VTNT::Matrix<float>& G, Recon3DInfo& info, const QString& wavelength,
                               const std::vector<IA3D::mesh::_Point>& points, std::vector<unsigned long>& indices);
    static bool get_emission_values(VTNT::Vector<float>& out, Recon3DInfo& info, const QString& wavelength,
                                    const std::vector<IA3D::mesh::_Point>& points, VTNT::Vector<float>& sources,
                                    std::vector<unsigned long>& indices);
    static bool get_emission_values(VTNT::Vector<float>& out, Recon3DInfo& info, unsigned long n,
                                    const std::vector<IA3D::mesh::_Point>& points, VTNT::Vector<float>& sources,
                                    std::vector<unsigned long>& indices);
    static bool get_excitation_values(VTNT::Vector<float>& out, Recon3DInfoQTOM& info,
                                      const std::vector<IA3D::mesh::_Point>& points, unsigned long image);
    static bool get_transmission_values(VTNT::Vector<float>& out, Recon3DInfoQTOM& info, unsigned long image,
                                        std::vector<unsigned long>& indices);
    static bool get_epi_excitation_values(VTNT::Vector<float>& out, Recon3DInfoEPI& info,
                                          const std::vector<IA3D::mesh::_Point>& points, unsigned long image);
    /// The emission matrix of the sampled vertices and the grid's active voxels. A set \a stop
    /// ends the build between rows: false, \a G untouched.
    static bool BTOM_build_G(VTNT::Matrix<float>& G, Recon3DInfo& info,
                             std::vector<std::vector<unsigned long>>& samples, fVolumeGrid& grid,
                             const std::atomic<bool>* stop = nullptr);
    static bool QTOM_build_G(VTNT::Matrix<float>& G, Recon3DInfoQTOM& info,
                             std::vector<std::vector<unsigned long>>& samples, fVolumeGrid& grid);
    static bool DLget_G_values(VTNT::Matrix<float>& values, Recon3DInfo& info, fVolumeGrid& grid);
    static bool DLget_G_values(std::vector<std::vector<float>>& values, Recon3DInfo& info, fVolumeGrid& grid);

    /// The emission kernel g between vertex v of the input's mesh and point p for one band.
    static float emissionKernel(const Recon3DInfo& info, const WavelengthParams& band, unsigned long v,
                                const IA3D::mesh::_Point& p);

private:
    static std::atomic<bool> m_bLKTableReady;
};
