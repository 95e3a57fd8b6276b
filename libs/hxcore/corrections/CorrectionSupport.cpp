// Helpers shared by the correction and calibration sources.

#include "CorrectionSupport_p.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hximage/ILRuntime.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace hxcorr {

// Turns record texts and image properties into values the corrections can compute with, and splits
// pixel work into runs. The readers that take a record find the section and leave the rest to the
// readers that take a section, where a missing section ends as false. unitText and unitOf use the
// same table of four texts in opposite directions. Code that writes a pixel buffer directly must
// call pixelsWritten afterwards, as putPixels does.
QString unitText(EDISPLAYUNIT eUnit)
{
    const int i = static_cast<int>(eUnit);
    return i >= 0 && i < 4 ? PLConstants::strIntensityCalibrationValues[i] : QString();
}

int unitOf(const QString& strUnit)
{
    for (int i = 0; i < 4; ++i) {
        // The table index is also the EDISPLAYUNIT value, which is what lets isUnit compare the
        // two.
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
    // Reading into a copy keeps the caller's default intact even if a failing read writes to its
    // output.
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
    // Catches a record without the key as well as one that holds 0, so the result can be used as a
    // divisor.
    return binning == 0.0 ? 1.0 : binning;
}

QString fieldOfViewKeyText(double dFieldOfView)
{
    const int whole = static_cast<int>(dFieldOfView);
    // 12.5 gives "12.5" and 12.005 gives "12". The test is on the unrounded value, so 3.995 gives
    // "4.0", not "4".
    if (dFieldOfView - whole > 0.01)
        return QString::asprintf(dFieldOfView > 10.0 ? "%4.1f" : "%3.1f", dFieldOfView);
    return QString::number(whole);
}

void pixelsWritten(CILImage& oImage)
{
    double v = 0.0;
    // The pixel gets its own value back; the call matters only for what setValue marks as changed.
    // An image whose first pixel cannot be read is left alone.
    if (oImage.getValue(0L, 0L, v) == CILImageBase::PixelOk)
        oImage.setValue(0L, 0L, v);
}

void putPixels(const CILImage& source, CILImage& target)
{
    // Equal byte counts alone are not enough, since different pixel types can fill the same number
    // of bytes.
    if (source.getDataSize() == target.getDataSize() && source.getDataType() == target.getDataType()) {
        std::memcpy(target.get_data(), source.get_data(), target.getDataSize());
        pixelsWritten(target);
    } else {
        target = source;
    }
}

void forRuns(long count, long perRun, long pixels, const std::function<void(long first, long last)>& fn)
{
    if (count <= 0)
        return;
    perRun = std::max(1L, perRun);
    // Rounds up so that the remainder gets a run: 10 items at 4 per run make 3 runs, [0, 4), [4,
    // 8) and [8, 10), the last one cut short by the min below.
    const long runs = (count + perRun - 1) / perRun;
    const auto run = [&](std::size_t r) {
        const long first = static_cast<long>(r) * perRun;
        fn(first, std::min(count, first + perRun));
    };
    if (pixels < ParallelPixels || runs < 2) {
        for (long r = 0; r < runs; ++r)
            run(static_cast<std::size_t>(r));
        return;
    }
    ILRuntime::runBands(static_cast<std::size_t>(runs), run);
}

bool isUsableDivisor(double value)
{
    return std::isfinite(value) && value != 0.0;
}

float saturationLevel(CPLClickInfo* pRecord, float fMissing)
{
    const QString strText =
        readText(pRecord, PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("CCD Saturation Level")).trimmed();
    bool bNumber = false;
    const float fLevel = strText.toFloat(&bNumber);
    // toFloat also accepts texts such as "inf" and "nan", hence the finite test besides bNumber.
    return bNumber && std::isfinite(fLevel) ? fLevel : fMissing;
}

// For a level of 65535 the threshold passed on is about 65534.996, so a pixel of exactly 65535 is
// marked and one of 65534 is not.
bool thresholdAtOrAbove(const CILImage& oImage, float fLevel, CILImage& oMask)
{
    // No float lies between the level and the next float below it, so "above that" is "at or
    // above the level".
    return oImage.Threshold(std::nextafter(fLevel, -std::numeric_limits<float>::infinity()), oMask);
}

} // namespace hxcorr
