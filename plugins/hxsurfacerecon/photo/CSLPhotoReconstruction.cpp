/*
 * Feeds structured-light modules into a PhotoSurfRecon and, on the worker thread, turns its output
 * mesh into flat arrays for the scene mesh. Inputs must be given before the thread starts, in the
 * order parameters, photo masks, components, because each later load is refused without the
 * earlier ones. setInputData does all three from the modules, while the separate setters pass on a
 * caller's own data. Input and run share one reconstruction object, which accepts each kind of
 * input once.
 */
#include "photo/CSLPhotoReconstruction.h"

#include "structuredlight/SLAnalysis.h"
#include "structuredlight/SLModule.h"

#include "hxcore/dataset/CSLComposite.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxtoolkit/log/CHXSLog.h"

#include "hximage/CILImage.h"

#include <new>

namespace {

std::vector<CILImage*> asVector(const QList<CILImage*>& list)
{
    return std::vector<CILImage*>(list.begin(), list.end());
}

} // namespace

bool CSLPhotoReconstruction::setInputParams(const int* crop, int32_t imageWidth, float sensorWidth,
                                            float axisDistance, float fieldOfView, float voxelSize)
{
    return m_oRecon.LoadParams(crop, imageWidth, sensorWidth, axisDistance, fieldOfView, voxelSize);
}

bool CSLPhotoReconstruction::setPhotoMasks(QList<CILImage*> images, const int32_t* skip, const float* anglesDegrees,
                                           int32_t count)
{
    // The loader relies on count when it walks the array, so a shorter list is refused here;
    // entries beyond count are ignored.
    if (images.size() < count)
        return false;
    std::vector<CILImage*> v = asVector(images);
    return m_oRecon.LoadPhotoMasks(v.data(), skip, anglesDegrees, count);
}

bool CSLPhotoReconstruction::setSLComp(QList<CILImage*> regions, QList<CILImage*> heights, int32_t count)
{
    if (regions.size() < count || heights.size() < count)
        return false;
    std::vector<CILImage*> r = asVector(regions), h = asVector(heights);
    return m_oRecon.LoadSLComp(r.data(), h.data(), count);
}

bool CSLPhotoReconstruction::setInputData(const QList<CSLModule*>& modules, C3DMesh* pMesh)
{
    m_pMesh = pMesh;
    if (modules.isEmpty() || !modules.front())
        return false;
    // Every module must exist with its composite before anything is loaded.
    for (CSLModule* pModule : modules)
        if (!pModule || !pModule->composite())
            return false;
    const CSLModule& first = *modules.front();
    int crop[4] = {0, 0, 0, 0};
    first.getCrop(crop);
    if (!m_oRecon.LoadParams(crop, int(first.savedCentreX()) * 2, float(first.ccdPixels() * 0.0135),
                             float(first.focusLength()), float(first.fieldOfView()), 1.0f))
        return false;
    std::vector<int32_t> discard;
    std::vector<float> angles;
    QList<CILImage*> masks, regions, heights;
    for (CSLModule* pModule : modules) {
        // Masks, discard flags and angles grow together, so index i means the same view in all
        // three; regions and heights have their own, shorter index.
        CSLComposite* pComposite = pModule->composite();
        discard.push_back(pComposite->getDiscard() ? 1 : 0);
        angles.push_back(float(pModule->angleOfView()));
        CILImage* pMask = pComposite->getMaskImage();
        if (pMask)
            pMask->ChangeType(HXS_DT_DOUBLE);
        masks.append(pMask);
        const double angle = pModule->angleOfView();
        // Only views at exactly 0 or 180 degrees with a height map become components. They are
        // appended in module order, and the reconstruction treats component 0 as the 0 degree view
        // and component 1 as the 180 degree view.
        if ((angle == 0.0 || angle == 180.0) && pModule->analysis() && pModule->analysis()->heightMap()) {
            regions.append(&pModule->analysis()->erodedMask());
            heights.append(pModule->analysis()->heightMap());
        }
    }
    std::vector<CILImage*> m = asVector(masks), r = asVector(regions), h = asVector(heights);
    // LoadSLComp reuses the shifts that LoadPhotoMasks finds by registration.
    m_oRecon.LoadPhotoMasks(m.data(), discard.data(), angles.data(), int(m.size()));
    m_oRecon.LoadSLComp(r.data(), h.data(), int(r.size()));
    m_nViews = int32_t(modules.size());
    m_vecAngles = angles;
    return true;
}

void CSLPhotoReconstruction::run()
{
    m_bResult = false;
    IA3D::mesh oMesh;
    // The mesh stays empty unless Reconstruction gets through the height correction, the only path
    // that fills it.
    m_oRecon.Reconstruction(&oMesh);
    std::vector<float> points;
    std::vector<unsigned int> triangles;
    bool bAllocated = true;
    try {
        // All memory is claimed here, so the push_back calls below stay within the reserved
        // capacity: 1000 points reserve 3000 floats.
        points.reserve(oMesh.points.size() * 3);
        triangles.reserve(oMesh.triangles.size() * 3);
    } catch (const std::bad_alloc&) {
        bAllocated = false;
    }
    if (bAllocated && m_pMesh) {
        for (const auto& p : oMesh.points) {
            points.push_back(float(p.x));
            points.push_back(float(p.y));
            points.push_back(float(p.z));
        }
        for (const auto& t : oMesh.triangles) {
            triangles.push_back(static_cast<unsigned int>(t.t1));
            triangles.push_back(static_cast<unsigned int>(t.t2));
            triangles.push_back(static_cast<unsigned int>(t.t3));
        }
        DiffColor colour;
        colour.red = colour.green = colour.blue = 0.6f;
        m_bResult = m_pMesh->loadData(points.data(), oMesh.points.size(), triangles.data(), oMesh.triangles.size(),
                                      colour);
    }
    if (!m_bResult)
        postLogEntry(QStringLiteral("Unable to read or process mesh information obtained from photo reconstruction, the "
                                    "data may be corrupted or invalid."),
                     3);
}
