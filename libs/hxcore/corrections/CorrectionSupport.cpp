// Helpers shared by the correction and calibration sources.

#include "CorrectionSupport_p.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <omp.h>

namespace hxcorr {

QString unitText(EDISPLAYUNIT eUnit)
{
    const int i = static_cast<int>(eUnit);
    return i >= 0 && i < 4 ? PLConstants::strIntensityCalibrationValues[i] : QString();
}

int unitOf(const QString& strUnit)
{
    for (int i = 0; i < 4; ++i) {
        if (strUnit.compare(PLConstants::strIntensityCalibrationValues[i], Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void logMessage(const QString& strMessage, long nType)
{
    if (CHXSLog* log = getLogObject())
        log->log(strMessage, QString(), 0, QString(), nType, false);
}

bool readNumber(CPLSection* pSection, const QString& strKey, double& value)
{
    if (!pSection)
        return false;
    double v = value;
    if (pSection->getValue(strKey, &v) != HXS_NO_PROBLEM)
        return false;
    value = v;
    return true;
}

bool readNumber(CPLClickInfo* pRecord, const QString& strSection, const QString& strKey, double& value)
{
    return pRecord && readNumber((*pRecord)[strSection], strKey, value);
}

bool readInt(CPLSection* pSection, const QString& strKey, int& value)
{
    if (!pSection)
        return false;
    int v = value;
    if (pSection->getValue(strKey, &v) != HXS_NO_PROBLEM)
        return false;
    value = v;
    return true;
}

bool readInt(CPLClickInfo* pRecord, const QString& strSection, const QString& strKey, int& value)
{
    return pRecord && readInt((*pRecord)[strSection], strKey, value);
}

QString readText(CPLClickInfo* pRecord, const QString& strSection, const QString& strKey)
{
    CPLSection* section = pRecord ? (*pRecord)[strSection] : nullptr;
    if (!section || !section->isKeyPresent(strKey))
        return QString();
    return (*section)[strKey];
}

double luminBinning(CPLClickInfo* pRecord, const CILImage& oImage)
{
    double binning = oImage.binningFactor();
    if (binning == 0.0)
        readNumber(pRecord, PLConstants::LUMINESCENT_IMAGE_SECTION, QStringLiteral("Binning Factor"), binning);
    return binning == 0.0 ? 1.0 : binning;
}

QString fieldOfViewKeyText(double dFieldOfView)
{
    const int whole = static_cast<int>(dFieldOfView);
    if (dFieldOfView - whole > 0.01)
        return QString::asprintf(dFieldOfView > 10.0 ? "%4.1f" : "%3.1f", dFieldOfView);
    return QString::number(whole);
}

void pixelsWritten(CILImage& oImage)
{
    double v = 0.0;
    if (oImage.getValue(0L, 0L, v) == CILImageBase::PixelOk)
        oImage.setValue(0L, 0L, v);
}

void putPixels(const CILImage& source, CILImage& target)
{
    if (source.getDataSize() == target.getDataSize() && source.getDataType() == target.getDataType()) {
        std::memcpy(target.get_data(), source.get_data(), target.getDataSize());
        pixelsWritten(target);
    } else {
        target = source;
    }
}

int threadsFor(long nPixels)
{
    if (nPixels < ParallelPixels)
        return 1;
    const int limit = omp_get_max_threads();
    double load = 0.0;
    if (getloadavg(&load, 1) != 1)
        return limit;
    const int idle = omp_get_num_procs() - static_cast<int>(load + 0.5);
    return std::clamp(idle, 1, std::max(1, limit));
}

bool isUsableDivisor(double value)
{
    return std::isfinite(value) && value != 0.0;
}

} // namespace hxcorr
