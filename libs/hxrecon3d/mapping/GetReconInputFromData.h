#pragma once
/// \brief Carries values between the measured images and the surface mesh, and reads the
/// optical properties and source spectra of a reconstruction.
///
/// The mapping operations find the mesh vertices a camera view sees, project them into the
/// images, sample the images there (bilinear, positions clamped to the image) and convert
/// radiance into photon density just inside the surface; or they paint per-vertex values into
/// images and mark the projected surface in a mask. Only the visible vertices are written.
/// Images are square float images of one width. Every operation works on a copy of the mesh.

#include "hxrecon3d_export.h"

#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxrecon3d/model/SelectedSeqInfo.h"

#include "vtnt/vtnt_vector.h"
#include "hxformats/common/HXSTypes.h"
#include "hxmeshvolume/mesh/mesh_utils.h"

#include <vector>

class CILImage;

class HXRECON3D_EXPORT GetReconInputFromData {
public:
    /// Radiance images to surface photon density: values[j][v] = max(radiance / coef(q), 0) for
    /// every vertex v visible in the view (0 where coef is 0); a viewing cosine below a positive
    /// \a cosineLimit counts as 0. False for an empty image list, images of different widths or
    /// not square or not float, or fewer value lists than images.
    static bool mapPhotonDensitytoSurface(Recon3DInfo& info, std::vector<std::vector<float>>& values,
                                          std::vector<CILImage*>& images, IA3D::mesh_utils::viewinfo& view,
                                          double cosineLimit);
    /// The images sampled at the visible vertices without conversion.
    static bool mapNTFPhotonDensitytoSurface(Recon3DInfo& info, std::vector<std::vector<float>>& values,
                                             std::vector<CILImage*>& images, IA3D::mesh_utils::viewinfo& view,
                                             double cosineLimit);
    static bool mapRadiancetoSurface(Recon3DInfo& info, std::vector<std::vector<float>>& values,
                                     std::vector<CILImage*>& images, IA3D::mesh_utils::viewinfo& view,
                                     double cosineLimit);
    /// coef(q) = T·(1 + 1.5·(1 − R)/(1 + R)·cos θi)·100/(4π n²) of each viewing cosine; 0 for a
    /// vertex seen edge-on or from behind (q ≤ 0).
    static VTNT::Vector<double> getPhotonDensityToRadianceCoefs(VTNT::Vector<double>& cosines, double n, double R);
    /// The coefficients of the view's visible vertices, in visible order.
    static VTNT::Vector<double> getPhotonDensityToRadianceCoefs(Recon3DInfo& info, IA3D::mesh_utils::viewinfo& view,
                                                                double cosineLimit);
    /// Paints each image's per-vertex values into 3 × 3-pixel blocks around the visible vertices.
    static bool mapWeightedDetectorstoSurface(Recon3DInfo& info, std::vector<std::vector<float>>& values,
                                              std::vector<CILImage*>& images, IA3D::mesh_utils::viewinfo& view,
                                              double unused);
    /// Marks with 255, in an 8-bit mask, the pixels of the surface points that the view sees
    /// within one radian of face-on.
    static bool projectMeshToImage(CILImage* image, IA3D::mesh& mesh, IA3D::mesh_utils::viewinfo& view);
    /// Surface photon density back to radiance images on a regular grid over the top view.
    static bool mapPhotonDensitytoImage(Recon3DInfo& info, std::vector<std::vector<float>>& values,
                                        std::vector<CILImage*>& images, IA3D::mesh_utils::viewinfo& view,
                                        double cosineLimit);

    /// Averages the tissue's μa and μs′ over each click's filter bands into the input's maps.
    static ESTATUS readOpticalProperties(QString tissue, Recon3DInfo& info, SelectedSeqInfo& seq);
    /// The fraction of the source spectrum in each click's band, as the entries' amplitudes.
    static ESTATUS readSpectrumAmplitudes(QString source, Recon3DInfo& info, SelectedSeqInfo& seq);
};
