// Photon density between the camera images and the surface mesh.

#include "hxrecon3d/mapping/GetReconInputFromData.h"

#include "hximage/CILImage.h"
#include "hxreconmath/interp/Interpolation.h"
#include "hxreconmath/interp/TriangulationInterp.h"

#include <algorithm>
#include <cmath>

namespace {

// The mesh as the view sees it, with the indices of its visible points.
struct ViewProjection {
    IA3D::mesh mesh;
    // Indexed [column][row], the transpose of the row-major image buffers; mapPhotonDensitytoImage
    // relies on this when it reads cell [j][i] for row i, column j.
    std::vector<std::vector<double>> heightMap;
    // Indices into mesh.points. The callers use them unchanged to index the per-vertex value
    // lists, so the working copy has to keep the vertex order of the source mesh.
    std::vector<uint64_t> visible;
};

// A working copy brought into the view's frame (unless the view angle is exactly 0), its height
// map and visible points. The copy is already in the view's frame, so its map is computed for
// the same view without rotation.
ViewProjection project(const IA3D::mesh& source, const IA3D::mesh_utils::viewinfo& view, bool transform)
{
    ViewProjection p;
    p.mesh = source;
    IA3D::mesh_utils::viewinfo frame = view;
    // mapPhotonDensitytoImage passes transform = false and so keeps the mesh in its own
    // coordinates; the other callers pass true.
    if (transform && view.angle != 0.0) {
        IA2D::matrix<double> t = view.getTransformation();
        p.mesh.flip_triangle_orientation();
        p.mesh.transform(t, false);
        frame.angle = 0.0;
    }
    // viewingCosine indexes point_normals by vertex, so there must be one normal per point.
    // Normals that already match in number are kept as they are.
    if (p.mesh.point_normals.size() != p.mesh.points.size())
        p.mesh.calculate_normals();
    // Built only after the copy has its final position and normals, because the height map and the
    // visibility have to describe the same geometry that pixelPosition later projects.
    const IA3D::mesh_utils utils(p.mesh);
    p.heightMap = utils.calculate_height_map(frame);
    p.visible = utils.get_visible_points(p.heightMap, frame);
    return p;
}

// (column, row) of a point of the working copy in an image of width W.
void pixelPosition(const IA3D::mesh::_Point& P, const IA3D::mesh_utils::viewinfo& view, long W, double& col,
                   double& row)
{
    // The magnification is 1 at the reference height and falls as a point rises towards the
    // camera, which pushes the point outwards in the image. With a projection distance of 300, a
    // point 30 above the reference has mag 0.9, so x = 9 lands where x = 10 would at the reference
    // height.
    const double mag =
        view.orthographic ? 1.0 : (view.projection_distance - P.z + view.reference_height) / view.projection_distance;
    // x = 0 falls on the image centre: with a field of view of 100 and W = 200 a pixel is 0.5
    // wide, so x = 0 gives column 100 and x = 10 gives column 120. The result is fractional and
    // may lie outside the image, so callers clamp it.
    const float half = static_cast<float>(view.field_of_view / 2.0);
    const float pixel = static_cast<float>(view.field_of_view / static_cast<double>(W));
    col = (P.x / mag + half) / pixel;
    row = (P.y / mag + half) / pixel;
}

// Cosine between the vertex normal and the direction to a camera on the z axis. The sign is turned
// at the end because the normals point into the body: a vertex at the origin with normal (0, 0,
// -1) under the camera gives +1, and a surface facing away gives a negative value.
double viewingCosine(const IA3D::mesh& m, uint64_t v, const IA3D::mesh_utils::viewinfo& view)
{
    const IA3D::mesh::_Point& P = m.points[v];
    // In an orthographic view the height of the vertex is ignored, so the direction depends on x,
    // y and the camera height alone.
    const double z = view.orthographic ? 0.0 : P.z - view.reference_height;
    double dx = -P.x;
    double dy = -P.y;
    double dz = view.camera_height - z;
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A vertex at the camera position, or one with NaN coordinates, has no direction. The 0
    // returned makes coefficient yield 0 as well.
    if (!(len > 0.0))
        return 0.0;
    dx /= len;
    dy /= len;
    dz /= len;
    const IA3D::mesh::_Vector& N = m.point_normals[v];
    return -(dx * N.x + dy * N.y + dz * N.z);
}

// q is the cosine outside the surface. Snell's law turns its sine into the inner cosine cosI, rs
// and rp are the Fresnel amplitudes for the two polarisations, and T is the transmitted share
// averaged over both. For q = 1 and n = 1.4, rs = rp = 0.4/2.4 = 0.167 and T = 0.972; with R = 0
// the result is about 9.87.
double coefficient(double q, double n, double R)
{
    // The negated test also sends NaN to 0.
    if (!(q > 0.0))
        return 0.0;
    // Rounding can leave a cosine slightly above 1, which would put a negative number under the
    // square root below.
    q = std::min(q, 1.0);
    const double cosI = std::cos(std::asin(std::sqrt(1.0 - q * q) / n));
    const double rs = (n * q - cosI) / (n * q + cosI);
    const double rp = (n * cosI - q) / (n * cosI + q);
    const double T = 1.0 - 0.5 * (rs * rs + rp * rp);
    return T * (1.0 + 1.5 * (1.0 - R) / (1.0 + R) * cosI) * 100.0 / (4.0 * M_PI * n * n);
}

// Limits a position to 0..W-1, so that its floor and its ceiling are both valid pixel indices. NaN
// fails the comparison and becomes 0, which matters because converting NaN to an integer is
// undefined.
double clampPixel(double p, long W)
{
    if (!(p >= 0.0))
        return 0.0;
    return std::min(p, static_cast<double>(W - 1));
}

// Square float images of one width, and enough value lists; W receives the width.
bool usableImages(const std::vector<CILImage*>& images, std::size_t lists, long& W)
{
    // More lists than images are accepted; the surplus lists are not touched by the callers, which
    // loop over the images.
    if (images.empty() || lists < images.size())
        return false;
    W = 0;
    for (const CILImage* image : images) {
        // The type test protects sample, which reads the raw buffer as float. The square shape
        // lets one width W serve for rows and columns alike.
        if (!image || !image->hasData() || image->getDataType() != HXS_DT_FLOAT || image->getWidth() != image->getHeight())
            return false;
        if (W == 0)
            W = image->getWidth();
        else if (image->getWidth() != W)
            return false;
    }
    return W > 0;
}

double sample(const CILImage& image, long W, double col, double row)
{
    const float* px = static_cast<const float*>(image.get_data());
    col = clampPixel(col, W);
    row = clampPixel(row, W);
    // On a whole-number position, such as one clamped to the border, floor and ceiling coincide
    // and the four samples collapse to two or one. The samples are passed with y varying fastest:
    // (x0,y0), (x0,y1), (x1,y0), (x1,y1).
    const long x0 = static_cast<long>(std::floor(col));
    const long x1 = static_cast<long>(std::ceil(col));
    const long y0 = static_cast<long>(std::floor(row));
    const long y1 = static_cast<long>(std::ceil(row));
    auto f = [&](long x, long y) { return static_cast<double>(px[y * W + x]); };
    return Interpolation::bilinear_interpolation(static_cast<double>(x0), static_cast<double>(y0),
                                                 static_cast<double>(x1), static_cast<double>(y1), f(x0, y0),
                                                 f(x0, y1), f(x1, y0), f(x1, y1), col, row);
}

// The cut-off is strict, and a limit of 0 or less switches it off. With a limit of 0.3, a cosine
// of 0.29 becomes 0 while 0.3 passes unchanged.
double limitedCosine(double q, double cosineLimit)
{
    return (cosineLimit > 0.0 && q < cosineLimit) ? 0.0 : q;
}

bool sampleSurface(Recon3DInfo& info, std::vector<std::vector<float>>& values, std::vector<CILImage*>& images,
                   IA3D::mesh_utils::viewinfo& view, double cosineLimit, bool toPhotonDensity)
{
    long W = 0;
    if (!usableImages(images, values.size(), W))
        return false;
    const ViewProjection p = project(info.m_oMesh, view, true);
    for (const uint64_t v : p.visible) {
        // Stays 1 when no conversion is asked for, so the sampled value passes through unscaled;
        // the clamp to 0 below still removes negative samples in that mode.
        double coef = 1.0;
        if (toPhotonDensity) {
            const double q = limitedCosine(viewingCosine(p.mesh, v, view), cosineLimit);
            coef = coefficient(q, info.m_fIndexOfRefraction, info.m_fReflectionCoef);
        }
        double col = 0.0;
        double row = 0.0;
        // The original view is passed although the mesh is already turned into its frame; this
        // works because pixelPosition does not read the angle.
        pixelPosition(p.mesh.points[v], view, W, col, row);
        for (std::size_t j = 0; j < images.size(); ++j) {
            // A list that is too short loses this vertex for its own image only; the other images
            // still receive it.
            if (v >= values[j].size())
                continue;
            const double radiance = sample(*images[j], W, col, row);
            float value = 0.0f;
            // A zero coefficient writes 0 over the old value instead of dividing by it.
            if (coef != 0.0)
                value = std::max(static_cast<float>(radiance / coef), 0.0f);
            values[j][v] = value;
        }
    }
    return true;
}

} // namespace

bool GetReconInputFromData::mapPhotonDensitytoSurface(Recon3DInfo& info, std::vector<std::vector<float>>& values,
                                                      std::vector<CILImage*>& images,
                                                      IA3D::mesh_utils::viewinfo& view, double cosineLimit)
{
    return sampleSurface(info, values, images, view, cosineLimit, true);
}

bool GetReconInputFromData::mapNTFPhotonDensitytoSurface(Recon3DInfo& info, std::vector<std::vector<float>>& values,
                                                         std::vector<CILImage*>& images,
                                                         IA3D::mesh_utils::viewinfo& view, double)
{
    // With conversion off the cosine is never computed, so the limit handed on has no effect and
    // the caller's limit is left unnamed.
    return sampleSurface(info, values, images, view, 0.0, false);
}

bool GetReconInputFromData::mapRadiancetoSurface(Recon3DInfo& info, std::vector<std::vector<float>>& values,
                                                 std::vector<CILImage*>& images, IA3D::mesh_utils::viewinfo& view,
                                                 double cosineLimit)
{
    return mapNTFPhotonDensitytoSurface(info, values, images, view, cosineLimit);
}

VTNT::Vector<double> GetReconInputFromData::getPhotonDensityToRadianceCoefs(VTNT::Vector<double>& cosines, double n,
                                                                            double R)
{
    // The cosines are used as given, without the cut-off that the overload below applies.
    VTNT::Vector<double> out(cosines.dim());
    for (int i = 0; i < cosines.dim(); ++i)
        out[i] = coefficient(cosines[i], n, R);
    return out;
}

VTNT::Vector<double> GetReconInputFromData::getPhotonDensityToRadianceCoefs(Recon3DInfo& info,
                                                                            IA3D::mesh_utils::viewinfo& view,
                                                                            double cosineLimit)
{
    const ViewProjection p = project(info.m_oMesh, view, true);
    VTNT::Vector<double> out(static_cast<int>(p.visible.size()));
    for (std::size_t k = 0; k < p.visible.size(); ++k) {
        const double q = limitedCosine(viewingCosine(p.mesh, p.visible[k], view), cosineLimit);
        // Entry k belongs to vertex p.visible[k], not to vertex k.
        out[static_cast<int>(k)] = coefficient(q, info.m_fIndexOfRefraction, info.m_fReflectionCoef);
    }
    return out;
}

// Here the value lists are the input and the images are overwritten.
bool GetReconInputFromData::mapWeightedDetectorstoSurface(Recon3DInfo& info, std::vector<std::vector<float>>& values,
                                                          std::vector<CILImage*>& images,
                                                          IA3D::mesh_utils::viewinfo& view, double)
{
    long W = 0;
    if (!usableImages(images, values.size(), W))
        return false;
    const ViewProjection p = project(info.m_oMesh, view, true);
    for (const uint64_t v : p.visible) {
        double col = 0.0;
        double row = 0.0;
        pixelPosition(p.mesh.points[v], view, W, col, row);
        col = clampPixel(col, W);
        row = clampPixel(row, W);
        // The block reaches one pixel to either side, rounded outwards. Column 10 gives 9 to 11,
        // while column 10.4 gives floor(9.4) = 9 to ceil(11.4) = 12. At the border the clamp
        // shortens it.
        const long r0 = static_cast<long>(std::floor(clampPixel(row - 1.0, W)));
        const long r1 = static_cast<long>(std::ceil(clampPixel(row + 1.0, W)));
        const long c0 = static_cast<long>(std::floor(clampPixel(col - 1.0, W)));
        const long c1 = static_cast<long>(std::ceil(clampPixel(col + 1.0, W)));
        for (std::size_t j = 0; j < images.size(); ++j) {
            if (v >= values[j].size())
                continue;
            float* px = static_cast<float*>(images[j]->get_data());
            // Blocks of neighbouring vertices overlap, and the vertex later in visible order wins.
            for (long r = r0; r <= r1; ++r)
                for (long c = c0; c <= c1; ++c)
                    px[r * W + c] = values[j][v];
            images[j]->RefreshImageStats();
        }
    }
    return true;
}

bool GetReconInputFromData::projectMeshToImage(CILImage* image, IA3D::mesh& mesh, IA3D::mesh_utils::viewinfo& view)
{
    if (!image || !image->hasData() || image->getWidth() != image->getHeight())
        return false;
    // Conversion comes before get_data, since the loop writes the buffer as 8-bit pixels. The
    // image is not cleared, so pixels that no vertex hits keep their values.
    if (image->getDataType() != HXS_DT_UINT8 && !image->ChangeType(HXS_DT_UINT8))
        return false;
    const long W = image->getWidth();
    const ViewProjection p = project(mesh, view, true);
    uint8_t* px = static_cast<uint8_t*>(image->get_data());
    const double limit = std::cos(1.0);
    for (const uint64_t v : p.visible) {
        if (viewingCosine(p.mesh, v, view) < limit)
            continue;
        double col = 0.0;
        double row = 0.0;
        pixelPosition(p.mesh.points[v], view, W, col, row);
        // Truncation picks the pixel that contains the point; points outside the field of view are
        // marked on the border.
        const long c = std::min(std::max(static_cast<long>(col), 0L), W - 1);
        const long r = std::min(std::max(static_cast<long>(row), 0L), W - 1);
        px[r * W + c] = 255;
    }
    image->RefreshImageStats();
    return true;
}

bool GetReconInputFromData::mapPhotonDensitytoImage(Recon3DInfo& info, std::vector<std::vector<float>>& values,
                                                    std::vector<CILImage*>& images, IA3D::mesh_utils::viewinfo& view,
                                                    double cosineLimit)
{
    const long N = static_cast<long>(view.resolution);
    if (N <= 0)
        return false;
    const ViewProjection p = project(info.m_oMesh, view, false);
    const std::vector<std::vector<double>>& heightMap = p.heightMap;
    if (static_cast<long>(heightMap.size()) != N)
        return false;

    // The surface's footprint: height-map cells the mesh covers (pixel (row i, column j) is
    // cell [j][i]); grid points outside it stay 0.
    std::vector<char> footprint(static_cast<std::size_t>(N * N), 0);
    for (long i = 0; i < N; ++i)
        for (long j = 0; j < N; ++j) {
            const double h = heightMap[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
            // A cell at or below -1e300 counts as not covered by the mesh. The flat index i * N +
            // j matches the order of the grid points below, so footprint[k] and grid[k] describe
            // the same pixel.
            footprint[static_cast<std::size_t>(i * N + j)] = h > -1e300 ? 1 : 0;
        }

    const std::size_t imageCount = values.size();
    std::vector<double> xs, ys;
    std::vector<std::vector<double>> vertexValues; // one row per visible vertex
    for (const uint64_t v : p.visible) {
        const IA3D::mesh::_Point& P = p.mesh.points[v];
        // The cosine is taken for a fixed orthographic camera, whatever projection and camera
        // height the view carries. Only this copy is changed; the height map and visibility above
        // used the view itself.
        IA3D::mesh_utils::viewinfo fixed = view;
        fixed.orthographic = true;
        fixed.camera_height = 600.0;
        const double q = limitedCosine(viewingCosine(p.mesh, v, fixed), cosineLimit);
        const double coef = coefficient(q, info.m_fIndexOfRefraction, info.m_fReflectionCoef);
        xs.push_back(P.x);
        ys.push_back(P.y);
        // Multiplying by coef is the reverse of the division in sampleSurface. A vertex beyond the
        // end of a list contributes 0, so the rows keep equal length.
        std::vector<double> row(imageCount);
        for (std::size_t k = 0; k < imageCount; ++k)
            row[k] = v < values[k].size() ? values[k][v] * coef : 0.0;
        vertexValues.push_back(row);
    }
    // With m_dFieldOfView = 12 and N = 240, F is 120 and the step 0.5. Then x runs from -60 to
    // 59.5 over the columns, while y runs from -59.5 to 60 over the rows because of the i + 1.
    const double F = 10.0 * info.m_dFieldOfView;
    const double step = F / static_cast<double>(N);
    const double start = -F / 2.0;
    std::vector<double> gx(static_cast<std::size_t>(N * N)), gy(gx.size());
    for (long i = 0; i < N; ++i)
        for (long j = 0; j < N; ++j) {
            gx[static_cast<std::size_t>(i * N + j)] = start + static_cast<double>(j) * step;
            gy[static_cast<std::size_t>(i * N + j)] = start + static_cast<double>(i + 1) * step;
        }
    std::vector<std::vector<double>> grid = VTNT::triangulationInterp(xs, ys, vertexValues, gx, gy);
    if (static_cast<long>(grid.size()) != N * N)
        return false;
    // Interpolating between scattered vertices can also fill gaps in the outline, so points
    // outside the footprint are cleared afterwards.
    for (std::size_t k = 0; k < grid.size(); ++k)
        if (!footprint[k])
            std::fill(grid[k].begin(), grid[k].end(), 0.0);
    // The caller has to supply a non-null image for each value list: entries added here are null
    // and end the call with false, after the images before them were already filled. Surplus
    // pointers are dropped from the list without being deleted.
    images.resize(imageCount);
    for (std::size_t k = 0; k < imageCount; ++k) {
        if (!images[k])
            return false;
        images[k]->InitWithType(HXS_DT_FLOAT, N, N);
        float* px = static_cast<float*>(images[k]->get_data());
        for (std::size_t g = 0; g < grid.size(); ++g)
            px[g] = static_cast<float>(grid[g][k] * 100.0);
        images[k]->RefreshImageStats();
    }
    return true;
}
