#pragma once

#include "photo/PhotoSurfRecon.h"

#include "hxtoolkit/thread/ThreadOrder.h"

#include <QList>
#include <QThread>

#include <cstdint>
#include <vector>

class C3DMesh;
class CILImage;
class CSLModule;

/// \brief Builds the subject's surface from the photographs of several structured-light views
/// on a worker thread and loads it into a scene mesh.
///
/// The photo masks of all views carve the volume; the eroded masks (the measured regions) and the
/// height maps of the views at exactly 0 and 180 degrees correct its top and bottom. The modules, their images and the
/// target mesh are not owned and must outlive the run; the modules' images are shifted in place
/// by the registration of opposite views.
class CSLPhotoReconstruction : public QThread
{
public:
    CSLPhotoReconstruction() : QThread(nullptr) { hxtoolkit::publishWorkerEnd(*this); }

    /// Gathers every input from the modules (the first gives the crop and the camera); false for
    /// an empty list, a missing module or composite, or a reconstruction already loaded.
    bool setInputData(const QList<CSLModule*>& modules, C3DMesh* pMesh);
    bool setInputParams(const int* crop, int32_t imageWidth, float sensorWidth, float axisDistance, float fieldOfView,
                        float voxelSize);
    bool setPhotoMasks(QList<CILImage*> images, const int32_t* skip, const float* anglesDegrees, int32_t count);
    bool setSLComp(QList<CILImage*> regions, QList<CILImage*> heights, int32_t count);
    void setTargetMesh(C3DMesh* pMesh) { m_pMesh = pMesh; }

    bool result() const { return m_bResult; }
    int viewCount() const { return m_nViews; }
    const std::vector<float>& viewAngles() const { return m_vecAngles; }
    PhotoSurfRecon& reconstruction() { return m_oRecon; }

protected:
    void run() override;

private:
    PhotoSurfRecon m_oRecon;
    C3DMesh* m_pMesh = nullptr;
    int32_t m_nViews = 0;
    std::vector<float> m_vecAngles;
    bool m_bResult = false;
};
