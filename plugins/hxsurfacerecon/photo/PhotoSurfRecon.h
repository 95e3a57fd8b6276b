#pragma once
/// \brief `PhotoSurfRecon`: a closed surface from photographs of a subject turned about a
/// horizontal axis, corrected above and below by two structured-light views.
///
/// The silhouettes (photo masks) carve a voxel volume; the volume is polygonised and smoothed;
/// then the vertices that the views at 0 and 180 degrees measured are moved onto their height
/// maps (lifted by the mean carved-minus-measured difference along the ridge), and vertices that
/// neither view sees but that stick out above the measured surface are pulled down. Lengths in
/// millimetres, angles held in radians. Images are addressed [row][column] and stored mirrored
/// left to right; projections address the stored arrays. Each stage runs once per object (a
/// flag blocks a second call); calls out of order are refused. All arrays are owned and freed
/// with the object; a refused input frees what it took.

#include "hxmeshvolume/mesh/mesh.h"

#include <cstdint>
#include <utility>
#include <vector>

class CILImage;

class PhotoSurfRecon
{
public:
    PhotoSurfRecon() = default;
    virtual ~PhotoSurfRecon() = default;

    /// Crop (four ints: rows c0..c1, columns crop[2]..crop[3] before mirroring), the camera image
    /// size, sensor width, axis distance and field of view (mm), and the voxel edge. False when
    /// already loaded or the values cannot describe a volume.
    bool LoadParams(const int* crop, int imageSize, float sensorWidth, float axisDistance, float fieldOfView,
                    float voxelSize);
    /// One mask per photograph (non-zero inside), a skip flag each and the angles in degrees.
    /// Opposite photographs (an angle and that angle + 180) are registered and every image is
    /// shifted in place by its half of the shift. False (nothing kept) out of order, for a null
    /// image or for photographs of unequal size.
    bool LoadPhotoMasks(CILImage** images, const int* skip, const float* anglesDegrees, int count);
    /// The region (quality) and height maps of the structured-light views, first the view at 0
    /// degrees, then at 180. False (nothing kept) out of order, without masks, for fewer than two
    /// components, a null image or a size that differs from the photographs'.
    bool LoadSLComp(CILImage** regionImages, CILImage** heightImages, int count);
    bool Photo2Volume();
    bool Vol2Surf(IA3D::mesh* pOut);
    /// 0: parameters or masks missing; 1: surface built and smoothed, no components; 2: complete.
    int Reconstruction(IA3D::mesh* pOut);

    void RegisterImages(int a, int b, int& dr, int& dc);
    int CalculateDifference(int a, int b, int dr, int dc) const;
    /// Circular shift in place; a shift beyond the image prints a message and changes nothing.
    static void shiftvmatrix(double* pixels, int rows, int columns, int dr, int dc);

    // Projection, visibility and labels of the vertices for one view angle.
    void W2Cprojection(std::vector<std::pair<int, int>>& pixels, std::vector<float>& depths, float angle) const;
    void RangeCheck(std::vector<std::pair<int, int>>& pixels) const;
    bool ZbufLabel(std::vector<char>& visible, const std::vector<std::pair<int, int>>& pixels,
                   const std::vector<float>& depths) const;
    void interpolation_VertsToGrid_2D(const std::vector<std::pair<int, int>>& pixels, const std::vector<float>& depths,
                                      std::vector<float>& image) const;
    bool LabelSurf(std::vector<int>& labels, int component, const std::vector<std::pair<int, int>>& pixels,
                   const std::vector<char>& visible) const;
    bool RotateY(double angle);
    bool RotateZ(double angle);

    // State, open to the photo-reconstruction thread and the tests.
    std::vector<float> vertices;   ///< n × (x, y, z)
    std::vector<int64_t> polygons; ///< per triangle: 3, then the three vertex indices
    std::vector<int> volume;       ///< nx × ny × nz, x fastest: 1 inside the carved hull
    int nx = 0, ny = 0, nz = 0;
    int photographs = 0, components = 0;
    std::vector<unsigned char> masks; ///< photographs × rows × columns, mirrored
    std::vector<int> skips;
    std::vector<float> angles;   ///< radians
    std::vector<float> degrees;  ///< as given
    std::vector<int> labelMaps;  ///< components × rows × columns, mirrored
    std::vector<float> heightMaps;
    float voxelSize = 1.0f;
    int rows = 0, columns = 0;
    int c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    int erosionPasses = 10;
    int imageSize = 0;
    float sensorWidth = 0.0f, axisDistance = 0.0f, fieldOfView = 0.0f;
    bool paramsLoaded = false, masksLoaded = false, componentsLoaded = false, volumeDone = false, surfaceDone = false;
    float maximalShift = 10.0f;
    std::vector<std::pair<int, int>> shifts;

    /// World coordinate of crop index m.
    float world(int m) const { return float(m) * fieldOfView / float(imageSize) - fieldOfView / 2.0f; }

private:
    size_t at(int image, int r, int c) const { return (size_t(image) * size_t(rows) + size_t(r)) * size_t(columns) + size_t(c); }
    void rasterise(const std::vector<std::pair<int, int>>& pixels, const std::vector<float>& depths,
                   std::vector<float>& buffer) const;
    void correctView(int component, float angle);
};
