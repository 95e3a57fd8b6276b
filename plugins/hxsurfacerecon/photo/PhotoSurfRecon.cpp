/*
 * Carves a voxel volume from silhouette masks taken at several angles, turns it into a triangle
 * surface and pulls that surface onto height maps measured at 0 and 180 degrees. The inputs are
 * loaded as parameters, photo masks, then components; Reconstruction runs the remaining steps, and
 * a flag per stage refuses a step out of order. The later steps share the vertices array and
 * change it in place. Image rows run across the rotation axis (x) and columns along it (y), and a
 * greater depth is nearer to the camera.
 */
#include "photo/PhotoSurfRecon.h"

#include "photo/IA2DErosion.h"

#include "hxmeshvolume/mesh/mesh_move.h"
#include "hxmeshvolume/voxel/mesh_voxel.h"
#include "hxreconmath/mesh/SmoothSurf.h"

#include "hximage/CILImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>
#include <map>

// Sets the crop window and the voxel grid, once per object. Tests of the form !(v > 0) refuse a
// NaN as well. If the extent test fails, paramsLoaded stays false and another call may follow.
bool PhotoSurfRecon::LoadParams(const int* crop, int nImageSize, float fSensorWidth, float fAxisDistance,
                                float fFieldOfView, float fVoxelSize)
{
    if (paramsLoaded || !crop || nImageSize <= 0 || !(fFieldOfView > 0) || !(fVoxelSize > 0) || !(fAxisDistance > 0))
        return false;
    c0 = crop[0];
    c1 = crop[1];
    // The second crop pair is counted from the opposite edge, which swaps its ends: with 1000
    // pixels, crop[2] = 100 and crop[3] = 699 give c2 = 300 and c3 = 899.
    c2 = nImageSize - 1 - crop[3];
    c3 = nImageSize - 1 - crop[2];
    imageSize = nImageSize;
    sensorWidth = fSensorWidth;
    axisDistance = fAxisDistance;
    fieldOfView = fFieldOfView;
    voxelSize = fVoxelSize;
    const float x0 = world(c0), x1 = world(c1), y0 = world(c2), y1 = world(c3);
    if (!(x1 >= x0) || !(y1 >= y0))
        return false;
    // Both ends of a span hold a grid point, hence the + 1: a span of 10 with voxels of 1 gives 11
    // points.
    nx = int(std::floor((x1 - x0) / voxelSize)) + 1;
    ny = int(std::floor((y1 - y0) / voxelSize)) + 1;
    nz = int(std::floor(50.0f / voxelSize)) + 1;
    paramsLoaded = true;
    return true;
}

// Shifts cyclically in place: what leaves one edge enters at the other. A negative shift gets one
// full turn added, so -3 on 10 rows becomes 7 and row 3 lands on row 0. A shift still out of range
// leaves the pixels unchanged.
void PhotoSurfRecon::shiftvmatrix(double* pixels, int nRows, int nColumns, int dr, int dc)
{
    if (dr < 0)
        dr += nRows;
    if (dc < 0)
        dc += nColumns;
    if (dr < 0 || dr >= nRows || dc < 0 || dc >= nColumns) {
        std::cout << "shiftvmatrix error:  shifting beyond memory access\n";
        return;
    }
    const std::vector<double> in(pixels, pixels + size_t(nRows) * size_t(nColumns));
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nColumns; ++c)
            pixels[size_t((r + dr) % nRows) * size_t(nColumns) + size_t((c + dc) % nColumns)] =
                in[size_t(r) * size_t(nColumns) + size_t(c)];
}

// Counts the pixels in which mask a and the mirrored, shifted mask b differ; pixels of b outside
// the image count as background. With dr = 0, row 1 of a meets row rows - 1 of b, while row 0
// meets none.
int PhotoSurfRecon::CalculateDifference(int a, int b, int dr, int dc) const
{
    int n = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // The opposite view sees the subject mirrored about the axis: b is read upside down.
            const int rb = rows - r + dr, cb = c + dc;
            const unsigned char vb = (rb >= 0 && rb < rows && cb >= 0 && cb < columns) ? masks[at(b, rb, cb)] : 0;
            n += masks[at(a, r, c)] != vb;
        }
    return n;
}

// Finds the shift with the lowest score: a scan over rows, a scan over columns at the best row,
// both in steps of 2, then a walk in single steps around the best pair. The first of equal scores
// is kept.
void PhotoSurfRecon::RegisterImages(int a, int b, int& dr, int& dc)
{
    // The search range follows this object's geometry.
    const int R = int(std::floor(maximalShift / (fieldOfView / float(imageSize))));
    int best = INT_MAX;
    int bestR = dr, bestC = dc;
    // R is the search range in pixels; R = 40 tries -40, -38 and so on up to 38. When R is 0 both
    // scans are empty and the walk starts from the dr and dc passed in.
    for (int r = -R; r < R; r += 2) {
        const int s = CalculateDifference(a, b, r, 0);
        if (s < best) {
            best = s;
            bestR = r;
            bestC = 0;
        }
    }
    for (int c = -R; c < R; c += 2) {
        const int s = CalculateDifference(a, b, bestR, c);
        if (s < best) {
            best = s;
            bestC = c;
        }
    }
    // Each improvement lowers the score, so the walks end; the guard only bounds a pathological one.
    int guard = 0;
    // The loop ends are compared with the current best, so an improvement moves them on; the walk
    // stops one row and one column past the best found so far.
    for (int r = bestR - 2; guard < 100000; ++r) {
        for (int c = bestC - 2; guard < 100000; ++c, ++guard) {
            const int s = CalculateDifference(a, b, r, c);
            if (s < best) {
                best = s;
                bestR = r;
                bestC = c;
            }
            if (c > bestC)
                break;
        }
        if (r > bestR)
            break;
    }
    dr = bestR;
    dc = bestC;
}

// Builds the masks, registers opposite photographs on them, shifts the images and rebuilds the
// masks. The caller's images are converted to double and shifted in place. All input tests come
// before any member changes, so a refused call leaves this object as it was.
bool PhotoSurfRecon::LoadPhotoMasks(CILImage** images, const int* skip, const float* anglesDegrees, int count)
{
    if (!paramsLoaded || masksLoaded || !images || !skip || !anglesDegrees || count <= 0)
        return false;
    for (int i = 0; i < count; ++i)
        if (!images[i] || !images[i]->ChangeType(HXS_DT_DOUBLE))
            return false;
    const int nRows = int(images[0]->getHeight()), nColumns = int(images[0]->getWidth());
    for (int i = 0; i < count; ++i)
        if (int(images[i]->getHeight()) != nRows || int(images[i]->getWidth()) != nColumns) {
            std::cerr << "photo masks of unequal size\n";
            return false;
        }
    rows = nRows;
    columns = nColumns;
    photographs = count;
    masks.assign(size_t(count) * size_t(rows) * size_t(columns), 0);
    // Mirrors the columns: with 5 columns, column 0 of the image becomes column 4 of the mask. It
    // runs twice, since registration needs masks and its shifts then change the images.
    auto fillMask = [&](int i) {
        const auto* p = static_cast<const double*>(images[i]->get_data());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                masks[at(i, r, columns - 1 - c)] = p[size_t(r) * size_t(columns) + size_t(c)] != 0.0;
    };
    for (int i = 0; i < count; ++i)
        fillMask(i);
    degrees.assign(anglesDegrees, anglesDegrees + count);
    shifts.assign(size_t(count), {INT_MAX, INT_MAX});
    for (int i = 0; i < count / 2; ++i) {
        if (shifts[size_t(i)].first != INT_MAX)
            continue;
        int j = -1;
        for (int k = 0; k < count && j < 0; ++k)
            if (degrees[size_t(k)] == degrees[size_t(i)] + 180.0f)
                j = k;
        if (j < 0) {
            shifts[size_t(i)] = {0, 0};
            continue;
        }
        int dr = 0, dc = 0;
        RegisterImages(i, j, dr, dc);
        // Each of the pair takes half the shift. Rows move the same way in both, since b is
        // compared upside down, and columns move in opposite ways. For dr = 5 and dc = 3, i gets
        // (-2, -1) and j gets (-2, 1).
        shifts[size_t(i)] = {-(dr / 2), -(dc / 2)};
        shifts[size_t(j)] = {-(dr / 2), dc / 2};
    }
    skips.assign(size_t(count), 0);
    angles.assign(size_t(count), 0.0f);
    for (int i = 0; i < count; ++i) {
        auto& s = shifts[size_t(i)];
        if (s.first == INT_MAX)
            s = {0, 0};
        shiftvmatrix(static_cast<double*>(images[i]->get_data()), rows, columns, s.first, s.second);
        fillMask(i);
        skips[size_t(i)] = skip[i];
        angles[size_t(i)] = float(double(degrees[size_t(i)]) * M_PI / 180.0);
        // Photographs at 120 and 240 degrees are left out of the carving whatever the caller's
        // skip says; their masks are still built.
        if (degrees[size_t(i)] == 120.0f || degrees[size_t(i)] == 240.0f)
            skips[size_t(i)] = 1;
    }
    volume.assign(size_t(nx) * size_t(ny) * size_t(nz), 0);
    masksLoaded = true;
    return true;
}

// Prepares for each component a height map and a label map that tells how deep each pixel lies in
// the measured region. Image size, angles and shifts come from LoadPhotoMasks. Two components are
// the minimum because Reconstruction uses components 0 and 1.
bool PhotoSurfRecon::LoadSLComp(CILImage** regionImages, CILImage** heightImages, int count)
{
    if (!paramsLoaded || componentsLoaded || !masksLoaded || count < 2 || !regionImages || !heightImages)
        return false;
    for (int e = 0; e < count; ++e) {
        if (!regionImages[e] || !heightImages[e] || !regionImages[e]->ChangeType(HXS_DT_DOUBLE)
            || !heightImages[e]->ChangeType(HXS_DT_DOUBLE))
            return false;
        if (int(regionImages[e]->getHeight()) != rows || int(regionImages[e]->getWidth()) != columns
            || int(heightImages[e]->getHeight()) != rows || int(heightImages[e]->getWidth()) != columns)
            return false;
    }
    // The photograph whose shift each component takes: the last at 0 degrees for the first, the
    // last at 180 for every later one (else the previous component's).
    std::vector<int> photo(size_t(count), -1);
    for (int e = 0; e < count; ++e) {
        const float wanted = e == 0 ? 0.0f : 180.0f;
        for (int i = 0; i < photographs; ++i)
            if (degrees[size_t(i)] == wanted)
                photo[size_t(e)] = i;
        if (photo[size_t(e)] < 0 && e > 0)
            photo[size_t(e)] = photo[size_t(e - 1)];
    }
    const size_t plane = size_t(rows) * size_t(columns);
    std::vector<int> maps(size_t(count) * plane, 0);
    std::vector<float> heights(size_t(count) * plane, 0.0f);
    for (int e = 0; e < count; ++e) {
        const std::pair<int, int> s = photo[size_t(e)] >= 0 ? shifts[size_t(photo[size_t(e)])] : std::make_pair(0, 0);
        auto* pRegion = static_cast<double*>(regionImages[e]->get_data());
        auto* pHeight = static_cast<double*>(heightImages[e]->get_data());
        // Region and heights take the same shift as the photograph of their view, or they would no
        // longer line up with its mask.
        shiftvmatrix(pRegion, rows, columns, s.first, s.second);
        shiftvmatrix(pHeight, rows, columns, s.first, s.second);

        IA2D::matrix<int> R{size_t(columns), size_t(rows)};
        for (size_t i = 0; i < plane; ++i)
            R.data[i] = pRegion[i] > 0.998 ? 1 : 0;
        IA2D::binary_close_holes(R);
        IA2D::matrix<int> labels{size_t(columns), size_t(rows)};
        IA2D::label(R, labels, true);
        std::vector<int> histogram;
        IA2D::histogram(labels, histogram);
        // The largest region (the smallest label of equal ones); label 1 without two regions to choose from.
        int kept = 1;
        if (histogram.size() >= 3) {
            int most = -1;
            for (size_t l = 1; l < histogram.size(); ++l)
                if (histogram[l] > most) {
                    most = histogram[l];
                    kept = int(l);
                }
        }
        for (size_t i = 0; i < plane; ++i)
            R.data[i] = labels.data[i] == kept ? 1 : 0;

        // Erosion depth: one more for every pass of a growing box the pixel survives.
        std::vector<int> T(plane, 0);
        IA2D::matrix<int> out{size_t(columns), size_t(rows)};
        // The box sizes are 1, 3, 5 and so on. A pixel on the region's edge survives only the
        // first and gets 1; one with exactly two rings of region around it gets 3, if that many
        // passes are made.
        for (int k = 0; k < erosionPasses; ++k) {
            IA2D::erosion(R, IA2D::matrix<int>(size_t(2 * k + 1), size_t(2 * k + 1), 1), out);
            for (size_t i = 0; i < plane; ++i)
                T[i] += out.data[i];
        }
        int middle = 0;
        for (int r = 0; r < rows; ++r)
            middle += R.at(size_t(r), size_t(columns / 2));
        // About a fifth of the region's extent in the middle column, made odd so that the box has
        // a centre pixel: 207 pixels give 41.4, then 42, then 43.
        const int N = int(std::ceil(0.2 * middle)) | 1;
        IA2D::matrix<int> R2{size_t(columns), size_t(rows)};
        IA2D::erosion(R, IA2D::matrix<int>(size_t(N), size_t(N), 1), R2);
        // In the middle half of the columns, finds the highest point of the region shrunk by that
        // box and raises the rows within 5 of it by 1. Only pixels that survived all passes and
        // lie in this band exceed erosionPasses, which is how correctView recognises the ridge.
        for (int col = columns / 4; col <= 3 * columns / 4 && col < columns; ++col) {
            int bestRow = -1;
            double best = 0.0;
            for (int r = 0; r < rows; ++r) {
                const size_t i = size_t(r) * size_t(columns) + size_t(col);
                const double q = R2.data[i] * pHeight[i];
                if (std::fabs(q) > 0.01 && (bestRow < 0 || q > best)) {
                    best = q;
                    bestRow = r;
                }
            }
            if (bestRow < 0)
                continue;
            for (int r = std::max(0, bestRow - 5); r <= std::min(rows - 1, bestRow + 5); ++r)
                T[size_t(r) * size_t(columns) + size_t(col)] += 1;
        }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const size_t i = size_t(r) * size_t(columns) + size_t(c);
                // Columns are mirrored as in the photo masks, so one projected pixel indexes
                // masks, label maps and height maps alike.
                maps[size_t(e) * plane + size_t(r) * size_t(columns) + size_t(columns - 1 - c)] = T[i];
                heights[size_t(e) * plane + size_t(r) * size_t(columns) + size_t(columns - 1 - c)] = float(pHeight[i]);
            }
    }
    labelMaps.swap(maps);
    heightMaps.swap(heights);
    components = count;
    componentsLoaded = true;
    return true;
}

// Keeps a voxel only if each photograph in use shows it on the subject; the first that does not
// ends the test. If all photographs are skipped, the whole grid stays filled.
bool PhotoSurfRecon::Photo2Volume()
{
    if (!masksLoaded || volumeDone)
        return false;
    // At depth 0, s / a equals imageSize / fieldOfView: 1000 pixels over 500 units give 2 pixels
    // per unit. Points nearer to the camera get a larger scale.
    const float g = sensorWidth * axisDistance / fieldOfView, a = sensorWidth / float(imageSize);
    const int h = imageSize / 2;
    const float x0 = world(c0), y0 = world(c2);
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const float x = x0 + float(i) * voxelSize, y = y0 + float(j) * voxelSize,
                            z = -25.0f + float(k) * voxelSize;
                bool inside = true;
                for (int l = 0; l < photographs && inside; ++l) {
                    if (skips[size_t(l)] != 0)
                        continue;
                    const float t = angles[size_t(l)];
                    const float depth = std::sin(t) * x + std::cos(t) * z;
                    const float lateral = std::cos(t) * x - std::sin(t) * z;
                    const float s = g / (axisDistance - depth);
                    const int row = int(std::floor(lateral * s / a + float(h) - float(c0) - 1.0f));
                    const int col = int(std::floor(y * s / a + float(h) - float(c2) - 1.0f));
                    // A voxel that projects outside the cropped mask is carved away like one on
                    // background.
                    inside = row >= 0 && row < rows && col >= 0 && col < columns && masks[at(l, row, col)] != 0;
                }
                volume[(size_t(k) * size_t(ny) + size_t(j)) * size_t(nx) + size_t(i)] = inside ? 1 : 0;
            }
    volumeDone = true;
    return true;
}

// Polygonizes the volume into flat arrays: vertices holds x, y, z triples, and polygons holds
// records of four, the corner count 3 and three vertex indices. pOut, if given, receives the
// surface in the converter's own axes.
bool PhotoSurfRecon::Vol2Surf(IA3D::mesh* pOut)
{
    if (!volumeDone || surfaceDone)
        return false;
    IA3D::mesh empty, surface;
    IA3D::mesh_voxel converter(empty);
    // y fastest, then x, then z; the converter's axes are y, the depth and x in that order.
    converter.voxels.resize(size_t(ny), size_t(nx), size_t(nz));
    for (int k = 0; k < nz; ++k)
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                converter.voxels.at(size_t(j), size_t(i), size_t(k)) =
                    volume[(size_t(k) * size_t(ny) + size_t(j)) * size_t(nx) + size_t(i)] != 0;
    converter.x_origin = world(c2);
    converter.x_step = voxelSize;
    converter.y_origin = -25.0;
    converter.y_step = voxelSize;
    converter.z_origin = world(c0);
    converter.z_step = voxelSize;
    converter.polygonize(1.0, surface, IA3D::mesh::_Point(0.0, 0.0, 0.0));
    if (pOut)
        *pOut = surface;
    vertices.clear();
    polygons.clear();
    for (const auto& p : surface.points) {
        // A polygonizer point (X, Y, Z) lies at y = X, z = Y, x = Z.
        vertices.push_back(float(p.z));
        vertices.push_back(float(p.x));
        vertices.push_back(float(p.y));
    }
    for (const auto& t : surface.triangles) {
        polygons.push_back(3);
        polygons.push_back(t.t1);
        polygons.push_back(t.t2);
        polygons.push_back(t.t3);
    }
    surfaceDone = true;
    return true;
}

// Projects the vertices with the perspective of Photo2Volume into (row, column) and depth. Pixels
// may fall outside the image, so RangeCheck has to follow before they index a buffer.
void PhotoSurfRecon::W2Cprojection(std::vector<std::pair<int, int>>& pixels, std::vector<float>& depths,
                                   float angle) const
{
    const size_t n = vertices.size() / 3;
    pixels.assign(n, {0, 0});
    depths.assign(n, 0.0f);
    const double g = double(sensorWidth) * axisDistance / fieldOfView, a = double(sensorWidth) / imageSize;
    const int h = imageSize / 2;
    const double ca = std::cos(double(angle)), sa = std::sin(double(angle));
    for (size_t k = 0; k < n; ++k) {
        const double x = vertices[3 * k], y = vertices[3 * k + 1], z = vertices[3 * k + 2];
        const double depth = z * ca - x * sa;
        const double s = g / (axisDistance - depth);
        pixels[k] = {int(std::floor(h + (x * ca + z * sa) * s / a - c0 - 1)), int(std::floor(h + y * s / a - c2 - 1))};
        depths[k] = float(depth);
    }
}

void PhotoSurfRecon::RangeCheck(std::vector<std::pair<int, int>>& pixels) const
{
    for (auto& p : pixels) {
        p.first = std::min(std::max(p.first, 0), rows - 1);
        p.second = std::min(std::max(p.second, 0), columns - 1);
    }
}

// Draws the triangles into a depth image in which the greatest depth wins. Pixels that no triangle
// reaches keep -100, well below the carved grid's lowest z of -25. The pixels must already be
// clamped.
void PhotoSurfRecon::rasterise(const std::vector<std::pair<int, int>>& pixels, const std::vector<float>& depths,
                               std::vector<float>& buffer) const
{
    buffer.assign(size_t(rows) * size_t(columns), -100.0f);
    auto cell = [&](int r, int c) -> float& { return buffer[size_t(r) * size_t(columns) + size_t(c)]; };
    for (size_t m = 0; m + 3 < polygons.size(); m += 4) {
        if (polygons[m] != 3)
            continue;
        const int64_t v[3] = {polygons[m + 1], polygons[m + 2], polygons[m + 3]};
        bool bValid = true;
        for (int64_t i : v)
            bValid = bValid && i >= 0 && size_t(i) < pixels.size();
        if (!bValid)
            continue;
        const std::pair<int, int> P[3] = {pixels[size_t(v[0])], pixels[size_t(v[1])], pixels[size_t(v[2])]};
        const float D[3] = {depths[size_t(v[0])], depths[size_t(v[1])], depths[size_t(v[2])]};
        bool bWritten = false;
        for (int k = 0; k < 3; ++k) {
            float& b = cell(P[k].first, P[k].second);
            if (!(D[k] < b)) {
                b = D[k];
                bWritten = true;
            }
        }
        if (!bWritten)
            continue;
        const auto edge = [](const std::pair<int, int>& p, const std::pair<int, int>& q, double r, double c) {
            return p.first * (q.second - c) + q.first * (c - p.second) + r * (p.second - q.second);
        };
        // Dividing by the signed area makes the weights positive inside for either winding. For
        // corners (0, 0), (0, 4), (4, 0) twiceA is -16; pixel (1, 1) gives -8, -4 and -4, hence
        // weights 0.5, 0.25 and 0.25. Corners in line give 0, and just their own pixels are
        // written.
        const double twiceA = edge(P[0], P[1], P[2].first, P[2].second);
        if (twiceA == 0.0)
            continue;
        const int rMin = std::min({P[0].first, P[1].first, P[2].first}), rMax = std::max({P[0].first, P[1].first, P[2].first});
        const int cMin = std::min({P[0].second, P[1].second, P[2].second}),
                  cMax = std::max({P[0].second, P[1].second, P[2].second});
        for (int r = rMin; r <= rMax; ++r)
            for (int c = cMin; c <= cMax; ++c) {
                const double w0 = edge(P[1], P[2], r, c) / twiceA, w1 = edge(P[2], P[0], r, c) / twiceA,
                             w2 = edge(P[0], P[1], r, c) / twiceA;
                if (w0 < 0 || w1 < 0 || w2 < 0)
                    continue;
                const float d = float(w0 * D[0] + w1 * D[1] + w2 * D[2]);
                float& b = cell(r, c);
                if (d > b)
                    b = d;
            }
    }
}

// A vertex is visible when nothing in the depth image lies in front of it at its pixel. Equality
// counts, because a vertex on the front surface has written its own depth there.
bool PhotoSurfRecon::ZbufLabel(std::vector<char>& visible, const std::vector<std::pair<int, int>>& pixels,
                               const std::vector<float>& depths) const
{
    if (!surfaceDone)
        return false;
    std::vector<float> buffer;
    rasterise(pixels, depths, buffer);
    visible.assign(pixels.size(), 0);
    for (size_t k = 0; k < pixels.size(); ++k)
        visible[k] = depths[k] >= buffer[size_t(pixels[k].first) * size_t(columns) + size_t(pixels[k].second)];
    return true;
}

void PhotoSurfRecon::interpolation_VertsToGrid_2D(const std::vector<std::pair<int, int>>& pixels,
                                                  const std::vector<float>& depths, std::vector<float>& image) const
{
    rasterise(pixels, depths, image);
}

// A hidden vertex keeps label 0 and so counts as not measured in correctView.
bool PhotoSurfRecon::LabelSurf(std::vector<int>& labels, int component, const std::vector<std::pair<int, int>>& pixels,
                               const std::vector<char>& visible) const
{
    if (!componentsLoaded || component < 0 || component >= components)
        return false;
    labels.assign(pixels.size(), 0);
    for (size_t k = 0; k < pixels.size(); ++k)
        if (visible[k] == 1)
            labels[k] = labelMaps[at(component, pixels[k].first, pixels[k].second)];
    return true;
}

bool PhotoSurfRecon::RotateY(double a)
{
    for (size_t k = 0; k + 2 < vertices.size(); k += 3) {
        // Both old coordinates are read before either is written. A half turn takes (1, 0, 2) to
        // (-1, 0, -2), apart from rounding.
        const double x = vertices[k], z = vertices[k + 2];
        vertices[k] = float(x * std::cos(a) + z * std::sin(a));
        vertices[k + 2] = float(z * std::cos(a) - x * std::sin(a));
    }
    return true;
}

bool PhotoSurfRecon::RotateZ(double a)
{
    for (size_t k = 0; k + 2 < vertices.size(); k += 3) {
        const double x = vertices[k], y = vertices[k + 1];
        vertices[k] = float(x * std::cos(a) + y * std::sin(a));
        vertices[k + 1] = float(y * std::cos(a) - x * std::sin(a));
    }
    return true;
}

// Expects 0 or M_PI as the angle, since the code only tells zero from non-zero. LoadSLComp and
// Vol2Surf must have run, as the results of the helper calls are not tested here.
void PhotoSurfRecon::correctView(int e, float angle)
{
    // The view at angle sees component e: its measured heights replace the carved ones where
    // it measured well, lifted by the mean carved-minus-measured difference along its ridge.
    const float other = angle == 0.0f ? float(M_PI) : 0.0f;
    const size_t n = vertices.size() / 3;
    std::vector<std::pair<int, int>> P, Q;
    std::vector<float> D, DQ;
    std::vector<char> V, VQ;
    std::vector<int> L;
    W2Cprojection(P, D, angle);
    RangeCheck(P);
    ZbufLabel(V, P, D);
    LabelSurf(L, e, P, V);
    const auto H = [&](size_t k) { return heightMaps[at(e, P[k].first, P[k].second)]; };
    double sum = 0.0;
    size_t count = 0;
    for (size_t k = 0; k < n; ++k)
        if (L[k] > erosionPasses) {
            // Ridge vertices at carved depths 12 and 13 over a measured height of 10 give
            // differences 2 and 3, so off becomes 2.5.
            sum += D[k] - H(k);
            ++count;
        }
    // Without a ridge vertex the measured heights are taken as they are.
    const float off = count ? float(sum / double(count)) : 0.0f;
    std::vector<float> G;
    // G has to be drawn before D changes: it records how far the carved surface stands above the
    // lifted measurement, and 0 where the label map is 0.
    interpolation_VertsToGrid_2D(P, D, G);
    const size_t plane = size_t(rows) * size_t(columns);
    for (size_t i = 0; i < plane; ++i)
        G[i] = labelMaps[size_t(e) * plane + i] != 0 ? G[i] - heightMaps[size_t(e) * plane + i] - off : 0.0f;
    // Only vertices well inside the measured region take its height; nearer to the region's edge
    // the carved depth is kept.
    for (size_t k = 0; k < n; ++k)
        if (L[k] >= 5)
            D[k] = H(k) + off;
    // Heights are written along the view's depth axis: z at 0, −z at 180 degrees.
    const auto writeDepths = [&] {
        // The half turn brings the view's depth axis onto z, so D can be stored as z directly; the
        // turn back restores the frame.
        if (angle != 0.0f)
            RotateY(M_PI);
        for (size_t k = 0; k < n; ++k)
            vertices[3 * k + 2] = D[k];
        if (angle != 0.0f)
            RotateY(-M_PI);
    };
    writeDepths();
    W2Cprojection(Q, DQ, other);
    RangeCheck(Q);
    ZbufLabel(VQ, Q, DQ);
    // Vertices hidden from both sides follow the surface in front of them. With the carved surface
    // at 15, the lifted measurement at 12 and the vertex at 14, G is 3 and the vertex goes to 11.
    for (size_t k = 0; k < n; ++k)
        if (V[k] == 0 && VQ[k] == 0 && D[k] > H(k) + off)
            D[k] -= G[size_t(P[k].first) * size_t(columns) + size_t(P[k].second)];
    writeDepths();
}

// Returns 0 when parameters or masks are missing, 1 when the surface is smoothed but no components
// are loaded, and 2 when the heights were applied; pOut is filled only in the last case. Smoothing
// and correction change the stored vertices, so a further call applies them again.
int PhotoSurfRecon::Reconstruction(IA3D::mesh* pOut)
{
    if (!paramsLoaded || !masksLoaded)
        return 0;
    if (!volumeDone)
        Photo2Volume();
    if (!surfaceDone)
        Vol2Surf(nullptr);
    // This has to stay ahead of correctView, or the measured heights would be smoothed too.
    SmoothSurf(vertices.data(), long(vertices.size() / 3), polygons.data(), long(polygons.size()), 25, 0.05f);
    if (!componentsLoaded)
        return 1;
    correctView(0, 0.0f);
    correctView(1, float(M_PI));
    RotateZ(M_PI);
    if (pOut) {
        IA3D::mesh& m = *pOut;
        m = IA3D::mesh();
        for (size_t k = 0; k + 2 < vertices.size(); k += 3)
            m.add_point(IA3D::mesh::_Point(vertices[k], vertices[k + 1], vertices[k + 2]));
        for (size_t t = 0; t + 3 < polygons.size(); t += 4)
            m.add_triangle(IA3D::mesh::_Triangle(int32_t(polygons[t + 1]), int32_t(polygons[t + 2]),
                                                 int32_t(polygons[t + 3])));
        m.calculate_normals();
        m.calculate_bounding_box();
        m.remove_invalid_triangles();
        m.remove_unused_points();
        m.remove_same_points();
        m.remove_degenerate_triangles();
        m.remove_not_connected_triangles();
        IA3D::mesh_move(m).rotate_z(M_PI, true);
        // Normals and box are computed again because the removals and the half turn change the
        // points they were derived from.
        m.calculate_normals();
        m.calculate_bounding_box();
    }
    return 2;
}
