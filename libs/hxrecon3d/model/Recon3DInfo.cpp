/*
 * Supplies the construction, clean-up and small calculations behind the reconstruction input and
 * sequence records. Each derived input passes its fixed type number, 1 or 2, to the protected
 * constructor and counts its own image list, so a count asked for through a base pointer fits the
 * kind of run. Both angular integrands weight the same reflectance helper.
 */
#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxrecon3d/model/SelectedSeqInfo.h"

#include "hximage/CILImage.h"

#include <cmath>

Recon3DInfo::Recon3DInfo() : Recon3DInfo(0) {}

Recon3DInfo::Recon3DInfo(int32_t inputType) : m_iInputType(inputType) {}

Recon3DInfo::~Recon3DInfo() = default;

int Recon3DInfo::getNumberofImages()
{
    return m_mapWavelengths.size();
}

namespace {

// Fresnel reflectance of unpolarised light leaving a medium of index n at internal angle theta.
float leavingReflectance(float theta, float n)
{
    const float critical = std::asin(1.0f / n);
    // Total internal reflection, from about 0.796 rad for n = 1.4. Returning here also keeps the
    // radicand below from going negative.
    if (theta >= critical)
        return 1.0f;
    const float s = std::sin(theta);
    const float c = std::cos(theta);
    const float t = static_cast<float>(std::sqrt(static_cast<double>(1.0f - n * n * s * s)));
    const float r1 = (n * t - c) / (n * t + c);
    const float r2 = (n * c - t) / (n * c + t);
    // At theta = 0 and n = 1.4 both terms are 0.4 / 2.4, giving about 0.028.
    return (r1 * r1 + r2 * r2) / 2.0f;
}

} // namespace

float Recon3DInfo::rj_integrand(float theta, float n)
{
    const float s = std::sin(theta);
    const float c = std::cos(theta);
    return 3.0f * s * c * c * leavingReflectance(theta, n);
}

float Recon3DInfo::rphi_integrand(float theta, float n)
{
    const float s = std::sin(theta);
    const float c = std::cos(theta);
    return 2.0f * s * c * leavingReflectance(theta, n);
}

Recon3DInfoQTOM::Recon3DInfoQTOM() : Recon3DInfo(1) {}
Recon3DInfoQTOM::~Recon3DInfoQTOM() = default;
int Recon3DInfoQTOM::getNumberofImages()
{
    return m_vecImages.size();
}

Recon3DInfoEPI::Recon3DInfoEPI() : Recon3DInfo(2) {}
Recon3DInfoEPI::~Recon3DInfoEPI() = default;
int Recon3DInfoEPI::getNumberofImages()
{
    return m_vecImages.size();
}

DataClickInfo::DataClickInfo() = default;

DataClickInfo::~DataClickInfo()
{
    delete m_pImage;
}

DataClickInfoQTOM::DataClickInfoQTOM() = default;

DataClickInfoQTOM::~DataClickInfoQTOM()
{
    delete m_pOwnedImage;
}

SelectedSeqInfo::SelectedSeqInfo() = default;

SelectedSeqInfo::~SelectedSeqInfo()
{
    clear();
}

void SelectedSeqInfo::clear()
{
    m_strName.clear();
    m_fFieldOfView = 0.0f;
    // qDeleteAll frees the records but leaves their pointers in the map, so the map must be
    // emptied straight after.
    qDeleteAll(m_mapClicks);
    m_mapClicks.clear();
    m_mapViews.clear();
}
