#include "rules/HXImageMathRules.h"

#include "hximage/CILImage.h"
#include "hxformats/common/PLPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QRegularExpression>

#include <cmath>
#include <cstring>

namespace hximagemath {

namespace {

const QString kDigits = QStringLiteral("0123456789");

bool isDigitOrUnderscore(QChar c)
{
    return c == QLatin1Char('_') || kDigits.contains(c);
}

} // namespace

QString userIDFromClickNumber(const QString& strClickNumber)
{
    for (int i = 0; i < strClickNumber.size(); ++i) {
        if (isDigitOrUnderscore(strClickNumber.at(i)))
            return strClickNumber.left(i);
    }
    return strClickNumber;
}

QString removeClickNumberSuffix(const QString& strClickNumber)
{
    const int nSeq = strClickNumber.indexOf(QLatin1String("_SEQ"));
    if (nSeq >= 0)
        return strClickNumber.left(nSeq + 4);
    for (int i = strClickNumber.size() - 1; i >= 0; --i) {
        if (kDigits.contains(strClickNumber.at(i)))
            return strClickNumber.left(i + 1);
    }
    return QString();
}

int extractClickNumberSuffix(const QString& strClickNumber)
{
    const QString strTail = strClickNumber.mid(removeClickNumberSuffix(strClickNumber).size());
    int nValue = 0;
    for (const QChar c : strTail) {
        const ushort nCode = c.toUpper().unicode();
        if (nCode <= 127)
            nValue += static_cast<int>(nCode) - 64;
    }
    return nValue;
}

QString clickNumberSuffix(int nValue)
{
    if (nValue < 1)
        return QString();
    QString strText = QStringLiteral("ZZZ").left(nValue / 26);
    if (nValue % 26 > 0)
        strText += QChar(64 + nValue % 26);
    return strText;
}

QString generateUniqueClickNumber(const QString& strClickNumber, const std::function<bool(const QString&)>& isLoaded)
{
    const QString strSource = removeClickNumberSuffix(strClickNumber.trimmed());
    const QString strUser = userIDFromClickNumber(strSource);
    QString strRest = strSource.mid(strUser.size());
    int nValue = 0;
    if (strRest.startsWith(QLatin1Char('_'))) {
        const QString strLetters = userIDFromClickNumber(strRest.mid(1));
        nValue = extractClickNumberSuffix(strLetters) + 1;
        strRest = strRest.mid(1 + strLetters.size());
    } else {
        nValue = extractClickNumberSuffix(QStringLiteral("M"));
    }
    while (nValue <= kMaxSuffixValue) {
        const QString strCandidate = strUser + QLatin1Char('_') + clickNumberSuffix(nValue) + strRest;
        if (!isLoaded || !isLoaded(strCandidate))
            return strCandidate;
        ++nValue;
    }
    return QString();
}

QStringList resultFileNames()
{
    return {QStringLiteral("ClickInfo.txt"),    QStringLiteral("AnalyzedClickInfo.txt"), QStringLiteral("luminescent.tif"),
            QStringLiteral("luminescentA.TIF"), QStringLiteral("luminescentB.TIF"),      QStringLiteral("photograph.tif")};
}

ESTATUS prepareResultFolder(const QString& strCompany, const QString& strClickNumber, QString* pstrFolder)
{
    // The click number comes from record text: it must name exactly one folder inside the
    // company folder before anything there is made or removed.
    if (!hxformats::isSafePathComponent(strClickNumber) || strCompany.isEmpty())
        return HXS_UNKNOWN_ERROR;
    const QString strPath = strCompany + QLatin1Char('/') + strClickNumber;
    if (!hxformats::isPathInside(strPath, strCompany) || QFileInfo(strPath).isSymLink())
        return HXS_UNKNOWN_ERROR;
    if (!QDir(strPath).exists() && !QDir().mkpath(strPath))
        return HXS_UNKNOWN_ERROR;
    for (const QString& strName : resultFileNames()) {
        for (;;) {
            const QString strFound = hxformats::findFixedName(strPath, strName);
            if (strFound.isEmpty() || !QFileInfo(strFound).isFile())
                break;
            if (!QFile::remove(strFound))
                return HXS_UNKNOWN_ERROR;
        }
    }
    if (pstrFolder)
        *pstrFolder = strPath + QLatin1Char('/');
    return HXS_NO_PROBLEM;
}

void adjustExpValue(QString& strText)
{
    const int nE = strText.indexOf(QRegularExpression(QStringLiteral("[eE]")));
    if (nE < 0)
        return;
    const QString strMantissa = strText.left(nE);
    QString strExponent = strText.mid(nE + 1);
    bool bNegative = false;
    if (strExponent.startsWith(QLatin1Char('-'))) {
        bNegative = true;
        strExponent.remove(0, 1);
    } else if (strExponent.startsWith(QLatin1Char('+'))) {
        strExponent.remove(0, 1);
    }
    while (strExponent.startsWith(QLatin1Char('0')))
        strExponent.remove(0, 1);
    if (strExponent.isEmpty())
        strText = strMantissa;
    else
        strText = strMantissa + QLatin1Char('e') + (bNegative ? QStringLiteral("-") : QString()) + strExponent;
}

QString formatK(double dValue, double dMin, double dMax)
{
    if (dValue < dMin)
        dValue = dMin;
    if (dValue > dMax)
        dValue = dMax;
    if (dValue < -10.0 || dValue > 10.0 || (dValue > -1.0 && dValue < 1.0)) {
        QString strText = QString::asprintf("%.2e", dValue);
        adjustExpValue(strText);
        return strText;
    }
    return QString::asprintf("%.2f", dValue);
}

void addKeyValPairToIWN(QString* pstrNote, const QString& strKey, const QString& strValue)
{
    if (pstrNote)
        *pstrNote += strKey + QLatin1Char('=') + strValue + QLatin1Char(';');
}

void removeKeyValPairFrmIWN(QString* pstrNote, const QString& strKey)
{
    if (!pstrNote || strKey.isEmpty())
        return;
    const int nKey = pstrNote->indexOf(strKey);
    if (nKey < 0)
        return;
    const int nEnd = pstrNote->indexOf(QLatin1Char(';'), nKey);
    if (nEnd < 0)
        return;
    pstrNote->remove(nKey, nEnd - nKey + 1);
}

void replaceKeyValInIWN(QString* pstrNote, const QString& strKey, const QString& strValue)
{
    if (!pstrNote || strKey.isEmpty())
        return;
    const int nKey = pstrNote->indexOf(strKey);
    if (nKey < 0)
        return;
    const int nEqual = pstrNote->indexOf(QLatin1Char('='), nKey);
    const int nEnd = pstrNote->indexOf(QLatin1Char(';'), nKey);
    if (nEqual < 0 || nEnd < 0 || nEnd < nEqual)
        return;
    pstrNote->replace(nEqual + 1, nEnd - nEqual - 1, strValue);
}

double fluorescenceLevelFactor(const QString& strLevel)
{
    return strLevel.toLower() == QLatin1String("high") ? 100.0 : 10.0;
}

bool canCombineExtents(const CILImage& oA, const CILImage& oB, QStringList* plstReasons)
{
    const float fBinA = oA.binningFactor();
    const float fBinB = oB.binningFactor();
    const float fWA = static_cast<float>(oA.getWidth()) * fBinA;
    const float fWB = static_cast<float>(oB.getWidth()) * fBinB;
    const float fHA = static_cast<float>(oA.getHeight()) * fBinA;
    const float fHB = static_cast<float>(oB.getHeight()) * fBinB;
    bool bCombine = fWA == fWB && fHA == fHB && fBinA > 0.0f && fBinB > 0.0f;
    if (bCombine && fBinA != fBinB) {
        // Only a whole ratio of the binnings brings both operands to one pixel grid.
        const float fRatio = fBinA > fBinB ? fBinA / fBinB : fBinB / fBinA;
        bCombine = std::floor(fRatio) == fRatio;
    }
    if (!bCombine && plstReasons)
        *plstReasons << QStringLiteral("Can't combine images") << QStringLiteral("of different sizes.");
    return bCombine;
}

namespace {

bool reduce(CILImage& oImage, int nFactor, IL_RESAMPLEMODES eMode)
{
    if (nFactor <= 1)
        return true;
    // Block sums of 8- and 16-bit pixels come out as floats, with the values the float pixels give
    // (whole numbers, exact): such an image is summed as it is, without a float copy first. An
    // average, or blocks that do not tile the image, need the floats.
    const HXSDataTypes eType = oImage.getDataType();
    const bool bSumAsItIs = eMode == IL_RESAMPLE_SUM && (eType == HXS_DT_UINT8 || eType == HXS_DT_UINT16)
                            && oImage.getWidth() % nFactor == 0 && oImage.getHeight() % nFactor == 0;
    if (!bSumAsItIs)
        oImage.ChangeType(HXS_DT_FLOAT);
    const float fBinning = oImage.binningFactor();
    if (oImage.downSample(static_cast<int>(oImage.getWidth() / nFactor), static_cast<int>(oImage.getHeight() / nFactor),
                          eMode)
        != 0)
        return false;
    oImage.setBinningFactor(fBinning * static_cast<float>(nFactor));
    return true;
}

/// Whether reduce() on a copy of \a oSource comes down to the whole blocks that the library's
/// rebinning reads straight from the source, with the same sums in the same order: blocks that
/// tile the image, a whole binning, and pixels that reduce() takes as they are (8- and 16-bit or
/// float pixels for sums, float pixels for averages; the average of integer pixels goes through
/// a float copy first).
bool reducesByBlocks(const CILImage& oSource, int nFactor, IL_RESAMPLEMODES eMode)
{
    const HXSDataTypes eType = oSource.getDataType();
    const bool bType = eMode == IL_RESAMPLE_SUM
                           ? eType == HXS_DT_UINT8 || eType == HXS_DT_UINT16 || eType == HXS_DT_FLOAT
                           : eMode == IL_RESAMPLE_AVERAGE && eType == HXS_DT_FLOAT;
    const float fBinning = oSource.binningFactor();
    return bType && nFactor >= 2 && oSource.getWidth() % nFactor == 0 && oSource.getHeight() % nFactor == 0
           && fBinning >= 1.0f && fBinning <= 65536.0f && std::floor(fBinning) == fBinning;
}

/// \a oTarget becomes \a oSource reduced by \a nFactor as reduce() leaves a copy of it. Whole
/// blocks are read from the source itself into the target's memory (kept from its last use when
/// the size is the same), without the copy.
bool reduceFrom(const CILImage& oSource, int nFactor, IL_RESAMPLEMODES eMode, CILImage& oTarget)
{
    if (!reducesByBlocks(oSource, nFactor, eMode)) {
        oTarget = oSource;
        return reduce(oTarget, nFactor, eMode);
    }
    const int nBinning = static_cast<int>(oSource.binningFactor()) * nFactor;
    const int nStatus = eMode == IL_RESAMPLE_SUM ? oSource.changeBinning(nBinning, oTarget)
                                                 : oSource.changeBinningAvg(nBinning, oTarget);
    return nStatus == 0;
}

/// \a oTarget becomes a copy of \a oSource, its statistics included. The window reads the
/// statistics of every operand for the colour range: taken on the source, they stay in its cache,
/// so that a later copy of a source whose pixels did not change (the working image of a click that
/// stayed in the pair) takes them without a pass over the pixels. The same pass on the same pixels
/// as on the copy: the same values.
void copyWithStats(const CILImage& oSource, CILImage& oTarget)
{
    static_cast<void>(oSource.Mean());
    oTarget = oSource;
}

/// The operand matchBinning reduces (0 for A, 1 for B, -1 for none) and by what factor.
struct Reduction {
    int nOperand = -1;
    int nFactor = 1;
};

Reduction reductionFor(float fBinA, float fBinB)
{
    Reduction oReduction;
    if (fBinA == fBinB)
        return oReduction;
    oReduction.nOperand = fBinB > fBinA ? 0 : 1;
    oReduction.nFactor = static_cast<int>(fBinB > fBinA ? fBinB / fBinA : fBinA / fBinB);
    return oReduction;
}

/// Counts keep their total when blocks are summed; calibrated units are levels per area and keep
/// their value only when blocks are averaged.
IL_RESAMPLEMODES reductionMode(tag_edisplayunit eUnit)
{
    return eUnit == HXS_UNIT_COUNTS ? IL_RESAMPLE_SUM : IL_RESAMPLE_AVERAGE;
}

} // namespace

bool matchBinning(CILImage& oA, CILImage& oB, CILImage* pCountsB, tag_edisplayunit eUnit)
{
    const Reduction oReduction = reductionFor(oA.binningFactor(), oB.binningFactor());
    const IL_RESAMPLEMODES eMode = reductionMode(eUnit);
    if (oReduction.nOperand < 0)
        return true;
    if (oReduction.nOperand == 0)
        return reduce(oA, oReduction.nFactor, eMode);
    if (!reduce(oB, oReduction.nFactor, eMode))
        return false;
    return !pCountsB || reduce(*pCountsB, oReduction.nFactor, IL_RESAMPLE_SUM);
}

bool matchBinningFrom(const CILImage& oSourceA, const CILImage& oSourceB, CILImage& oA, CILImage& oB,
                      CILImage* pCountsB, tag_edisplayunit eUnit)
{
    const Reduction oReduction = reductionFor(oSourceA.binningFactor(), oSourceB.binningFactor());
    const IL_RESAMPLEMODES eMode = reductionMode(eUnit);
    if (oReduction.nOperand == 0) {
        if (!reduceFrom(oSourceA, oReduction.nFactor, eMode, oA))
            return false;
    } else {
        copyWithStats(oSourceA, oA);
    }
    if (oReduction.nOperand == 1) {
        if (!reduceFrom(oSourceB, oReduction.nFactor, eMode, oB))
            return false;
        return !pCountsB || reduce(*pCountsB, oReduction.nFactor, IL_RESAMPLE_SUM);
    }
    copyWithStats(oSourceB, oB);
    return true;
}

bool photographMask(const CILImage& oPhotograph, float fOtsuPercent, long nWidth, long nHeight, CILImage& oMask)
{
    if (!oPhotograph.hasData() || nWidth < 1 || nHeight < 1)
        return false;
    const double dMin = oPhotograph.getMin();
    const double dMax = oPhotograph.getMax();
    const double dThreshold = fOtsuPercent * (dMax - dMin) / 100.0 + dMin;
    if (!oPhotograph.Threshold(static_cast<float>(dThreshold), oMask))
        return false;
    oMask.Erode(3, 3);
    oMask.Dilate(3, 3);
    oMask.ChangeType(HXS_DT_FLOAT);
    if (oMask.getWidth() > nWidth)
        return oMask.downSample(static_cast<int>(nWidth), static_cast<int>(nHeight), IL_RESAMPLE_NEAREST) == 0;
    if (oMask.getWidth() != nWidth || oMask.getHeight() != nHeight)
        return oMask.upSample(static_cast<int>(nWidth), static_cast<int>(nHeight), IL_RESAMPLE_BILINEAR) == 0;
    return true;
}

namespace {

/// A float copy of \a oImage. Float pixels are copied with every setting (palette, binning,
/// statistics mask) but without the display bytes: an operand that is shown (the window's A and B)
/// holds a display buffer as large as its pixels, and the result made from the copy rebuilds its
/// own before it is drawn.
CILImage floatCopy(const CILImage& oImage)
{
    if (oImage.getDataType() != HXS_DT_FLOAT) {
        CILImage oCopy(oImage);
        oCopy.ChangeType(HXS_DT_FLOAT);
        return oCopy;
    }
    CILImage oCopy(oImage, CILImage::UninitialisedPixels{});
    if (oCopy.hasData())
        std::memcpy(oCopy.get_data(), oImage.get_data(), oImage.getDataSize());
    return oCopy;
}

} // namespace

bool combine(const CILImage& oA, const CILImage& oB, const CILImage& oCountsB, int nOperation, float fK,
             double dLevelFactor, const CILImage* pPhotoMask, CILImage& oResult)
{
    if (!oA.hasData() || !oB.hasData() || oA.getWidth() != oB.getWidth() || oA.getHeight() != oB.getHeight())
        return false;
    // The result starts as a copy of one of these (its settings and palette come with it), made
    // in the result's own pixel memory when it already has that size.
    const CILImage oFA = floatCopy(oA);
    const CILImage oFB = floatCopy(oB);
    switch (nOperation) {
    case OpAdd:
        oResult = oFB;
        oResult *= static_cast<double>(fK);
        oResult += oFA;
        break;
    case OpSubtract:
        oResult = oFB;
        oResult *= static_cast<double>(fK);
        oResult = oFA - oResult;
        break;
    case OpMultiply:
        oResult = oFB;
        oResult *= static_cast<double>(fK);
        oResult *= oFA;
        break;
    case OpDivide:
        oResult = oFA;
        oResult /= oFB;
        oResult *= static_cast<double>(fK);
        break;
    case OpMaskedDivide: {
        if (!oCountsB.hasData() || oCountsB.getWidth() != oA.getWidth() || oCountsB.getHeight() != oA.getHeight())
            return false;
        // 1 where k is strictly less than the count of B, else 0.
        CILImage oMask = floatCopy(oCountsB);
        auto* pMask = static_cast<float*>(oMask.get_data());
        const long nCount = oMask.getWidth() * oMask.getHeight();
        for (long i = 0; i < nCount; ++i)
            pMask[i] = fK < pMask[i] ? 1.0f : 0.0f;
        oMask.RefreshImageStats();
        oResult = oFA;
        oResult *= oMask;
        oResult /= oFB;
        oResult *= dLevelFactor;
        if (pPhotoMask && pPhotoMask->hasData() && pPhotoMask->getWidth() == oResult.getWidth()
            && pPhotoMask->getHeight() == oResult.getHeight())
            oResult *= *pPhotoMask;
        break;
    }
    default:
        return false;
    }
    oResult.setBinningFactor(oA.binningFactor());
    oResult.RefreshImageStats();
    return oResult.hasData();
}

} // namespace hximagemath
