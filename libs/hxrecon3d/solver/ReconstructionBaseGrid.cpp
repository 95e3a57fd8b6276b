// The solver widget base's operations on the surface, the photon densities and the result grid.

#include "hxrecon3d/solver/ReconstructionBase.h"

#include "hxrecon3d/mapping/GetReconInputFromData.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxmeshvolume/isosurface/CIsoSurface.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"

#include <cmath>
#include <mutex>

bool ReconstructionBase::set3DMesh(C3DMesh* mesh)
{
    IA3D::mesh converted;
    if (mesh)
        VolumeSurfaceConversion::convert(*mesh, converted);
    // The surface is taken as converted, also when it came out empty: no run goes on with the
    // surface of an earlier one.
    m_oIAMesh = converted;
    if (m_pReconInfo)
        m_pReconInfo->m_oMesh = m_oIAMesh;
    // Thrown only after both meshes are replaced, so a caller that catches it finds them empty. A
    // null scene mesh ends here too.
    if (m_oIAMesh.points.empty())
        throw QString("3D Mesh doesn't have vertices or mesh converting errors...");
    return true;
}

// Works through the views angle by angle and stops at the first one that leaves a density list
// without a positive value. The input's mesh must be set beforehand, since it fixes the length of
// the lists; without points the lists are empty and fail that test.
bool ReconstructionBase::mapPhotonDensity()
{
    const QMap<QString, DataClickInfo*>& clicks = m_oSelectedSeqInfo.m_mapClicks;
    const QMultiMap<int, QString>& views = m_oSelectedSeqInfo.m_mapViews;
    const QList<int> angles = views.uniqueKeys();
    int common = -1;
    for (const int angle : angles) {
        int count = 0;
        for (const QString& click : views.values(angle))
            count += clicks.contains(click) ? 1 : 0;
        // Each angle must have the same number of known clicks, because the lists are shared by
        // all angles. Three clicks at 0° and two at 90° give false before the densities are
        // touched.
        if (common >= 0 && count != common)
            return false;
        common = count;
    }
    // With no views or no input there is nothing to map; this counts as success and leaves the
    // densities as they were.
    if (angles.isEmpty() || !m_pReconInfo)
        return true;

    const std::size_t points = m_pReconInfo->m_oMesh.points.size();
    // One list per click of a view, with one zero per mesh point. This happens once, before the
    // loop, so the lists are not cleared between angles.
    m_vMeasuredPhotonDensity.assign(static_cast<std::size_t>(common), std::vector<float>(points, 0.0f));
    for (const int angle : angles) {
        std::vector<CILImage*> images;
        for (auto w = m_pReconInfo->m_mapWavelengths.cbegin(); w != m_pReconInfo->m_mapWavelengths.cend(); ++w) {
            for (auto c = clicks.cbegin(); c != clicks.cend(); ++c) {
                if (c.value() && c.value()->m_strEmissionFilter.contains(w.key())) {
                    images.push_back(c.value()->m_pImage);
                    // Each wavelength takes at most one image, from the first click in key order
                    // whose emission filter contains the wavelength's key; a wavelength without a
                    // match adds none.
                    break;
                }
            }
        }
        IA3D::mesh_utils::viewinfo view;
        view.orthographic = !m_oSelectedSeqInfo.m_bCTDataset;
        // The record keeps whole degrees, the view wants radians: 90 becomes about 1.571.
        view.angle = angle * M_PI / 180.0;
        view.projection_distance = m_oSelectedSeqInfo.m_fBigL;
        view.field_of_view = m_oSelectedSeqInfo.m_fFieldOfView;
        view.reference_height = m_oSelectedSeqInfo.m_fSubjectSize;
        view.camera_height = m_oSelectedSeqInfo.m_fShelfDistance;
        view.resolution = 960;
        // The images are paired with the lists, so the counts must agree. Otherwise this angle is
        // not mapped, and on the first angle the lists are still zero and the check below returns
        // false.
        if (images.size() == m_vMeasuredPhotonDensity.size()) {
            GetReconInputFromData::mapPhotonDensitytoSurface(*m_pReconInfo, m_vMeasuredPhotonDensity, images, view,
                                                             0.0);
        }
        for (const std::vector<float>& list : m_vMeasuredPhotonDensity) {
            bool positive = false;
            for (const float v : list)
                positive = positive || v > 0.0f;
            if (!positive)
                return false;
        }
    }
    return true;
}

void ReconstructionBase::getSourceVolume(C3DVolume& volume)
{
    // One size of zero is enough to leave the volume alone.
    if (m_oResultGrid.getXsize() > 0 && m_oResultGrid.getYsize() > 0 && m_oResultGrid.getZsize() > 0)
        VolumeSurfaceConversion::convert(m_oResultGrid, volume, false);
}

void ReconstructionBase::initKernalVoxel()
{
    // The kernels are process-wide and read by every solver thread: built once, and every caller
    // returns only after they are complete.
    static std::once_flag built;
    // Callers that arrive during the first run wait for it to finish, so none sees a half-filled
    // kernel.
    std::call_once(built, [] {
        // exp(−d²) of the number d² of non-zero offsets from the centre, in single precision.
        const float weights[4] = {1.0f, 0.367879f, 0.135335f, 0.049787f};
        fVolumeGrid& smoothing = CIsoSurface::kernal1;
        smoothing.resize(3, 3, 3);
        bVolumeGrid& element = CIsoSurface::kernal2;
        element.resize(3, 3, 3);
        for (uint64_t i = 0; i < 3; ++i) {
            for (uint64_t j = 0; j < 3; ++j) {
                for (uint64_t k = 0; k < 3; ++k) {
                    // Counts the axes on which the voxel is off centre: (1, 1, 1) gives 0 and
                    // weight 1, (0, 1, 1) gives 1 and 0.367879, the corner (0, 0, 0) gives 3 and
                    // 0.049787.
                    const int offsets = (i != 1) + (j != 1) + (k != 1);
                    smoothing.values[i][j][k] = weights[offsets];
                    // Switches on the centre and its six face neighbours; edge and corner voxels
                    // stay off.
                    element.setOn(i, j, k, offsets <= 1);
                }
            }
        }
    });
}
