/*
 * Turns plain inputs such as texts, numbers and flags into the texts, indices and frame numbers
 * that windows display or store. Text lookups fold both sides to lower case and return indices
 * into the shared name tables g_strImages and g_strDisplayUnit, so the order of those tables is
 * part of the contract here. Several functions mirror one another and have to change together: the
 * two slider mappings, the time-point conversions, and the unit list with its reverse lookup.
 * Input without a match yields a fallback such as -1, 0 or an empty string instead of an error.
 * The name fixers read the suffix with QFileInfo first and then decide what to append.
 */
#include "hxcore/windows/HXSWindowRules.h"

#include "hxformats/constants/HXSGlobalConstants.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace HXSWindowRules {

int mapTextToImageType(const QString& strText)
{
    const QString strLower = strText.toLower();
    // Table names are tried before the two aliases below, so a name present in the table wins over
    // its alias. The bound 17 covers kinds 0 to 16, the range that displayNameOfType accepts.
    for (int i = 0; i < 17; ++i)
        if (HXSGlobalConstants::g_strImages[i].toLower() == strLower)
            return i;
    if (strLower == QLatin1String("transmission"))
        return 9;
    if (strLower == QLatin1String("fluorescent"))
        return 1;
    return -1;
}

int mapTextToUnitType(const QString& strText)
{
    QString strLower = strText.toLower();
    // The alias is folded before the search because unitBoxEntries shows the table's "Efficiency"
    // under this longer name. Without it, a text picked from that box would not map back to its
    // unit.
    if (strLower == QLatin1String("ntf efficiency"))
        strLower = QStringLiteral("efficiency");
    for (int i = 0; i < 4; ++i)
        if (HXSGlobalConstants::g_strDisplayUnit[i].toLower() == strLower)
            return i;
    return -1;
}

int mapTextTo3DVizType(const QString& strText)
{
    return strText.toLower() == HXSGlobalConstants::g_str3DViz[0].toLower() ? 0 : -1;
}

QString displayNameOfType(int nType, bool bFluorescent, bool bTransIllumination)
{
    // Done before the range check, which would otherwise reject 17, and before the fluorescent
    // test, so kind 17 of a fluorescent dataset also reads "Fluorescent".
    if (nType == 17)
        nType = 1;
    if (nType < 0 || nType > 16)
        return QString();
    if (nType == 1 && bFluorescent)
        return QStringLiteral("Fluorescent");
    if (nType == 9 && bTransIllumination)
        return QStringLiteral("Transmission");
    return HXSGlobalConstants::g_strImages[nType];
}

QList<SDisplayEntry> displayBoxEntries(const QList<int>& lstPresent, bool bFluorescent, bool bTransIllumination)
{
    // Background wins over bias; kinds 2, 3, 10 and 11 are never listed and 17 shows as 1.
    static const int kOrder[] = {13, 0, 12, 1, 4, 5, 14, 8, 7, 6, 15, 16, 9};
    QList<SDisplayEntry> lstEntries;
    // Walking kOrder rather than lstPresent fixes the order and lists a kind once even if
    // lstPresent repeats it. For example, {5, 4, 0} gives the entries 0 and 4.
    for (int nType : kOrder) {
        if (!lstPresent.contains(nType))
            continue;
        if (nType == 5 && lstPresent.contains(4))
            continue;
        lstEntries.append({nType, displayNameOfType(nType, bFluorescent, bTransIllumination)});
    }
    return lstEntries;
}

int mapTextToIndex(const QStringList& lstItems, const QString& strText)
{
    const QString strLower = strText.toLower();
    // Name and alias are tested item by item in a single pass, so the earliest item that matches
    // either way wins. In {"Fluorescent", "Luminescent"} the text "Luminescent" gives 0, not 1.
    for (int i = 0; i < lstItems.count(); ++i) {
        const QString strItem = lstItems.at(i).toLower();
        if (strItem == strLower)
            return i;
        if (strItem == QLatin1String("fluorescent") && strLower == QLatin1String("luminescent"))
            return i;
        if (strItem == QLatin1String("transmission") && strLower == QLatin1String("fl reference"))
            return i;
    }
    return -1;
}

// Units are offered as a prefix of the unit table, so a count of N permits unit indices 0 to N -
// 1. The count is first derived from the dataset and then possibly replaced for image-math
// results.
SUnitListResult offeredUnits(const SUnitListInput& input)
{
    SUnitListResult result;
    if (input.bFluorescent && input.bFLReferencePresent) {
        result.nUnits = 4;
        // The value -1.0 is an exact marker for an absent factor, not a measured number, hence the
        // direct comparison.
        if (input.dNDFactor == -1.0) {
            result.nUnits = 2;
            result.bNoNDFactor = !input.bImageMathResult;
            // Depends on bNoNDFactor from the line above, so an image-math result never reports a
            // fallback. Only unit index 3 triggers it.
            result.bEfficiencyFallsBack = result.bNoNDFactor && input.nCurrentUnit == 3;
        }
    } else {
        result.nUnits = 2;
        if (input.bTransFluorescent && !input.bFLReferencePresent && input.dIlluminationPower != 0.0)
            result.nUnits = 3;
    }
    // Runs last so that it overrides the count found above: an image-math result in unit 2 or 3
    // gets exactly the prefix that ends with its own unit. With a reference, no ND factor and
    // current unit 3, the count goes from 2 to 4.
    if (input.bFluorescent && input.bImageMathResult) {
        if (input.nCurrentUnit == 2)
            result.nUnits = 3;
        else if (input.nCurrentUnit == 3)
            result.nUnits = 4;
    }
    return result;
}

QStringList unitBoxEntries(int nUnits, bool bTransFluorescent)
{
    QStringList lst;
    // The cap of 4 keeps the index inside the unit names used here; a zero or negative count gives
    // an empty list.
    for (int i = 0; i < std::min(nUnits, 4); ++i) {
        QString strName = HXSGlobalConstants::g_strDisplayUnit[i];
        if (nUnits >= 3 && bTransFluorescent && strName == QLatin1String("Efficiency"))
            strName = QStringLiteral("NTF Efficiency");
        lst.append(strName);
    }
    return lst;
}

QStringList backgroundMenuEntries(bool bPhotograph, bool bXray)
{
    QStringList lst;
    if (bPhotograph)
        lst.append(HXSGlobalConstants::g_strImages[0]);
    if (bXray)
        lst.append(HXSGlobalConstants::g_strImages[12]);
    return lst;
}

QStringList foregroundMenuEntries(bool bLuminescent, bool bPhotograph, bool bXray, bool bReference, bool bFluorescent,
                                  bool bTransIllumination, const QString& strBackground)
{
    const QString strBack = strBackground.toLower();
    QStringList lst;
    // Not compared with the background, because backgroundMenuEntries offers only kinds 0 and 12.
    if (bLuminescent)
        lst.append(bFluorescent ? QStringLiteral("Fluorescent") : HXSGlobalConstants::g_strImages[1]);
    if (bPhotograph && strBack != QLatin1String("photograph"))
        lst.append(HXSGlobalConstants::g_strImages[0]);
    if (bXray && strBack != QLatin1String("x-ray"))
        lst.append(HXSGlobalConstants::g_strImages[12]);
    if (bReference && bTransIllumination)
        lst.append(QStringLiteral("Transmission"));
    return lst;
}

// Computes the step first and then divides by it, in the chosen precision throughout. On a scale
// of 0 to 200 the step is 2, so 50 gives position 25. Because the result is truncated, a quotient
// just below a whole number drops to the position beneath, and the two precisions can therefore
// differ by one. The result is not clamped: 300 on that scale gives 150.
int sliderFromValue(double dValue, double dMinimum, double dMaximum, Precision ePrecision)
{
    if (ePrecision == Precision::Single) {
        // The bounds are narrowed before subtracting, so two that differ only beyond float
        // precision also count as an empty range.
        const float fStep = (float(dMaximum) - float(dMinimum)) / 100.0f;
        if (fStep == 0.0f || !std::isfinite(fStep))
            return 0;
        const float fPosition = (float(dValue) - float(dMinimum)) / fStep;
        return std::isfinite(fPosition) ? int(fPosition) : 0;
    }
    const double dStep = (dMaximum - dMinimum) / 100.0;
    if (dStep == 0.0 || !std::isfinite(dStep))
        return 0;
    const double dPosition = (dValue - dMinimum) / dStep;
    return std::isfinite(dPosition) ? int(dPosition) : 0;
}

// Inverse of sliderFromValue up to truncation and rounding; use the same precision for both
// directions. Position 25 on a scale of 0 to 200 gives 50.
double valueFromSlider(int nPosition, double dMinimum, double dMaximum, Precision ePrecision)
{
    if (ePrecision == Precision::Single) {
        const float fStep = (float(dMaximum) - float(dMinimum)) / 100.0f;
        return double(float(nPosition) * fStep + float(dMinimum));
    }
    return nPosition * ((dMaximum - dMinimum) / 100.0) + dMinimum;
}

float sliderFraction(int nValue, int nMinimum, int nMaximum, bool bBelowOneIsZero)
{
    // Tested before the range, so with the flag set a value of 0 gives 0 even when the minimum is
    // negative.
    if (bBelowOneIsZero && nValue < 1)
        return 0.0f;
    const int nRange = nMaximum - nMinimum;
    if (nRange == 0)
        return 0.0f;
    return float(nValue - nMinimum) / float(nRange);
}

int percentOfMaximum(double dValue, double dMaximum)
{
    if (dMaximum == 0.0 || !std::isfinite(dMaximum))
        return 0;
    const double dPercent = dValue / dMaximum * 100.0;
    // The maximum is already known to be finite and nonzero here; this check catches a dValue that
    // is infinite or not a number, and a quotient that overflows.
    return std::isfinite(dPercent) ? int(dPercent) : 0;
}

QPair<int, int> kineticSpan(int nLower, int nUpper, bool bOverlay, int nStreamFrames)
{
    if (!bOverlay)
        return qMakePair(nLower, nUpper);
    // An overlay time point t covers stream frames 2t - 1 and 2t. With an odd frame count the last
    // time point has just one frame: for 5 stream frames, time points 1 to 3 give 2 * 3 = 6 > 5,
    // so c is 1 and the span is (1, 5).
    const int c = 2 * nUpper > nStreamFrames ? 1 : 0;
    return qMakePair(2 * nLower - 1, 2 * nUpper - c);
}

int streamFrameOfTimePoint(int nPosition, bool bOverlay)
{
    return bOverlay ? 2 * nPosition - 1 : nPosition;
}

float kineticFrameTime(int nIndex, int nSavedStart, int nPeriodMs)
{
    return float(nIndex + nSavedStart) * float(nPeriodMs) / 1000.0f;
}

float kineticTimePointTime(int nTimePoint, bool bOverlay, int nSavedStart, int nPeriodMs)
{
    const int nFactor = bOverlay ? 2 : 1;
    // Agrees with kineticFrameTime for the time point's first frame. Overlay time point 3 with
    // saved start 0 and a period of 500 ms gives (2 * 2 + 0) * 500 / 1000 = 2 s, the time of
    // 0-based index 4.
    return float(nPeriodMs) * float((nTimePoint - 1) * nFactor + nSavedStart) / 1000.0f;
}

bool filterKineticPeaks(QVector<float>& vecPeaks)
{
    const int n = vecPeaks.count();
    if (n == 0)
        return false;
    // A single peak has no neighbour to compare with, and the code below reads L[1] and L[n - 2].
    if (n == 1)
        return true;
    // Keeps the unfiltered values: writing to vecPeaks detaches it from this copy, so one smoothed
    // value does not influence the next.
    const QVector<float> L = vecPeaks;
    if (L[0] > L[1])
        vecPeaks[0] = L[1];
    for (int i = 1; i <= n - 2; ++i) {
        float a = L[i - 1], b = L[i], c = L[i + 1];
        // Median of three without sorting. For the peaks {5, 1, 9, 2} the inner values become 5
        // and 2, and the whole list becomes {1, 5, 2, 2}.
        vecPeaks[i] = std::max(std::min(a, b), std::min(std::max(a, b), c));
    }
    if (L[n - 1] > L[n - 2])
        vecPeaks[n - 1] = L[n - 2];
    return true;
}

int kineticProfileResumeFrame(float fFirstTime, float fLastTime, int nPeriodMs, int nSpanStart, int nSpanEnd)
{
    if (nPeriodMs <= 0)
        return 0;
    const int f = int(fFirstTime * 1000.0f / float(nPeriodMs));
    const int l = int(fLastTime * 1000.0f / float(nPeriodMs));
    // Resumes only if the profile began at or before the span and stops inside it. With times 0 s
    // and 0.5 s, a period of 100 ms and a span of 2 to 10, f is 0 and l is 5, so the result is 3,
    // counted from the span start.
    if (f <= nSpanStart && nSpanStart < l && l < nSpanEnd)
        return l - nSpanStart;
    return 0;
}

CreateDataMode createDataMode(const QString& strAction, int nTimePointsInSpan)
{
    const QString strLower = strAction.toLower();
    CreateDataMode eMode = CreateDataMode::None;
    if (strLower == QLatin1String("extract current image"))
        eMode = CreateDataMode::CurrentImage;
    else if (strLower == QLatin1String("extract accumulated image"))
        eMode = CreateDataMode::AccumulatedImage;
    else if (strLower == QLatin1String("extract kinetic data"))
        eMode = CreateDataMode::KineticData;
    else if (strLower == QLatin1String("save as a movie"))
        eMode = CreateDataMode::Movie;
    // A movie keeps its mode even with a single time point, and an unknown action stays None.
    if (nTimePointsInSpan < 2 && (eMode == CreateDataMode::AccumulatedImage || eMode == CreateDataMode::KineticData))
        eMode = CreateDataMode::CurrentImage;
    return eMode;
}

QList<QPair<QString, QString>> kineticInfoValues(const SKineticInfoInput& input)
{
    QList<QPair<QString, QString>> lst;
    auto add = [&lst](const char* pszKey, long long nValue) {
        lst.append(qMakePair(QString::fromLatin1(pszKey), QString::number(nValue)));
    };
    add("Total Frames Saved", input.nFramesWritten);
    // When the section exists, the source was itself cut from a longer recording, so the new span
    // is shifted by the old start and only keys already present are updated. An old start of 10
    // with span start 5 and count 20 gives 15 and 35. The acquisition totals are not emitted
    // again.
    if (input.bSectionExists) {
        const int nOldStart = input.bHasSavedStart ? input.nSavedStart : 0;
        if (input.bHasSavedStart)
            add("Saved Start Frame", nOldStart + input.nSpanStart);
        if (input.bHasSavedEnd)
            add("Saved End Frame", nOldStart + input.nSpanStart + input.nSpanCount);
        return lst;
    }
    add("Saved Start Frame", input.nSpanStart);
    add("Saved End Frame", input.nSpanStart + input.nSpanCount);
    // The cast drops the fraction of a second: 10 frames at 250 ms are 2.5 s and are written as 2.
    add("Total Acquired Time", static_cast<long long>(float(input.nPeriodMs) / 1000.0f * float(input.nSourceFrames)));
    add("Total Frames Acquired", input.nSourceFrames);
    add("Trigger Frequency", input.nPeriodMs);
    add("Frame Frequency", input.nPeriodMs);
    return lst;
}

QString newClickNumber(const QString& strUserName, const QDateTime& oNow)
{
    const QDate d = oNow.date();
    const QTime t = oNow.time();
    // The width 02 is only a minimum, so a four-digit year prints in full: 3 March 2020, 12:34:56
    // gives 20200303123456.
    return strUserName
           + QString::asprintf("%02d%02d%02d%02d%02d%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                               t.second());
}

bool isFileNameTooLong(const QString& strPath)
{
    // Folders do not count towards the limit, and a name of exactly kMaxSaveFileNameLength
    // characters is still accepted.
    return QFileInfo(strPath).fileName().length() > kMaxSaveFileNameLength;
}

QString tooLongFileNameText(const QString& strFileName)
{
    // Breaks the long name over two lines; with an odd length the second line gets the extra
    // character.
    const int nHalf = strFileName.length() / 2;
    return QStringLiteral("The path you entered, \n'") + strFileName.left(nHalf) + QStringLiteral("\n")
           + strFileName.mid(nHalf) + QStringLiteral("',\nis too long. Enter a shorter path");
}

QStringList meshSaveExtensions()
{
    return QStringLiteral("xmh,dxf,wrl,iv,stl").split(QLatin1Char(','));
}

// Has no "wrl", so meshFormatOf given this list returns None for such a file although it can be
// saved.
QStringList meshLoadExtensions()
{
    return QStringLiteral("xmh,dxf,stl,iv").split(QLatin1Char(','));
}

QString meshSaveFilter()
{
    return QStringLiteral("Surface Mesh (*.xmh);;AutoCAD DXF (*.dxf);;VRML 1.0 (*.wrl);;Open Inventor (*.iv);;STL (*.stl)");
}

QString meshLoadFilter()
{
    return QStringLiteral("Surface Mesh (*.xmh);;AutoCAD DXF (*.dxf);;STL (*.stl);;Open Inventor (*.iv)");
}

namespace {

// The suffix is passed in because the caller has already taken it from the same answer. A name
// ending in "." has an empty suffix, and chopping that dot prevents a double one when the caller
// appends its own.
QString dropFinalDotOfEmptySuffix(QString strAnswer, const QString& strSuffix)
{
    if (strSuffix.isEmpty() && strAnswer.endsWith(QLatin1Char('.')))
        strAnswer.chop(1);
    return strAnswer;
}

} // namespace

QString fixMeshSaveName(const QString& strAnswer, const QString& strSelectedFilter)
{
    const QString strSuffix = QFileInfo(strAnswer).suffix().toLower();
    QString strName = dropFinalDotOfEmptySuffix(strAnswer, strSuffix);
    const QStringList lstExtensions = meshSaveExtensions();
    // Compares the lower-case suffix but returns the name as typed, so "Scan.STL" keeps its case.
    // A foreign suffix is kept and extended: "scan.v2" with the STL filter becomes "scan.v2.stl".
    if (lstExtensions.contains(strSuffix))
        return strName;
    const QString strFilter = strSelectedFilter.toLower();
    QString strChosen;
    for (const QString& strExtension : lstExtensions)
        if (strFilter.contains(QStringLiteral("*.") + strExtension)) {
            strChosen = strExtension;
            break;
        }
    return strName + QLatin1Char('.') + strChosen;
}

MeshFormat meshFormatOf(const QString& strPath, const QStringList& lstExtensions)
{
    const QString strSuffix = QFileInfo(strPath).suffix().toLower();
    if (!lstExtensions.contains(strSuffix))
        return MeshFormat::None;
    if (strSuffix == QLatin1String("xmh"))
        return MeshFormat::Xmh;
    if (strSuffix == QLatin1String("wrl"))
        return MeshFormat::Wrl;
    if (strSuffix == QLatin1String("dxf"))
        return MeshFormat::Dxf;
    if (strSuffix == QLatin1String("stl"))
        return MeshFormat::Stl;
    if (strSuffix == QLatin1String("iv"))
        return MeshFormat::Iv;
    return MeshFormat::None;
}

QString volumeExtension()
{
    return QStringLiteral("xsc");
}

QString volumeFilter()
{
    return QStringLiteral("Source Volume (*.") + volumeExtension() + QLatin1Char(')');
}

QString fixVolumeSaveName(const QString& strAnswer, const QString& strSelectedFilter)
{
    const QString strSuffix = QFileInfo(strAnswer).suffix().toLower();
    QString strName = dropFinalDotOfEmptySuffix(strAnswer, strSuffix);
    if (strSuffix == volumeExtension())
        return strName;
    const bool bVolumeFilter = strSelectedFilter.toLower().contains(QStringLiteral("*.") + volumeExtension());
    return strName + QLatin1Char('.') + (bVolumeFilter ? volumeExtension() : QString());
}

bool isVolumeFileName(const QString& strPath)
{
    return QFileInfo(strPath).suffix().toLower() == volumeExtension();
}

QString movieExtensionOfFilter(const QString& strFilter)
{
    // The whole filter text has to match apart from case, unlike the mesh and volume fixers, which
    // look for the pattern inside it.
    const QString strLower = strFilter.toLower();
    if (strLower == QLatin1String("quicktime movie (*.mov)"))
        return QStringLiteral("mov");
    if (strLower == QLatin1String("mpeg-4 movie (*.mp4)"))
        return QStringLiteral("mp4");
    if (strLower == QLatin1String("mpg movie (*.mpg)"))
        return QStringLiteral("mpg");
    return QString();
}

QString fixMovieName(const QString& strFileName, const QString& strExtension)
{
    // Any suffix is left alone, even one that is no movie extension, so "run.v2" stays as it is,
    // while "clip." with "mov" becomes "clip.mov".
    if (!QFileInfo(strFileName).suffix().isEmpty())
        return strFileName;
    QString strName = strFileName;
    if (strName.endsWith(QLatin1Char('.')))
        strName.chop(1);
    return strName + QLatin1Char('.') + strExtension;
}

int roundUpToEven(int n)
{
    // Testing for 0 rather than for 1 also handles negative odd numbers, whose remainder is -1: -3
    // gives -2.
    return n % 2 == 0 ? n : n + 1;
}

QString recentFileEntry(int nDatasetKind, const QString& strFolder, const QString& strClickNumber)
{
    switch (nDatasetKind) {
    case 0:
        // Joined without a separator, here and in case 2, so strFolder has to end with "/".
        return strFolder + QStringLiteral("ClickInfo.txt");
    case 1: {
        QString strParent = strFolder;
        // Removes the closing slash so that the search below finds the one before the folder's own
        // name: "/data/seq/click1/" leads to "/data/seq/SequenceInfo.txt". A folder without any
        // other slash gives the bare file name.
        if (strParent.endsWith(QLatin1Char('/')))
            strParent.chop(1);
        const int nSlash = strParent.lastIndexOf(QLatin1Char('/'));
        strParent = nSlash >= 0 ? strParent.left(nSlash + 1) : QString();
        return strParent + QStringLiteral("SequenceInfo.txt");
    }
    case 2:
        return strFolder + strClickNumber + QStringLiteral(".dcm");
    case 3:
        return QString();
    default:
        return strFolder;
    }
}

QString formatAcquisitionSeconds(const QString& strValue)
{
    if (strValue.trimmed().isEmpty())
        return QStringLiteral("N/A");
    double dSeconds = strValue.trimmed().toDouble() - double(kSecondsFrom1904To1970);
    // Values up to the start of 1970 are shown as that moment. Text that does not parse counts as
    // 0 and ends up there too.
    time_t nTime = dSeconds > 0.0 ? static_cast<time_t>(dSeconds) : 0;
    struct tm sLocal {};
    localtime_r(&nTime, &sLocal);
    char szBuffer[32] = {};
    asctime_r(&sLocal, szBuffer);
    // The first 11 characters of the asctime layout are weekday, month and day with a trailing
    // space, such as "Tue Mar  3 ". The year and time that follow in that layout are cut off and
    // appended in the other order.
    QString strText = QString::fromLatin1(szBuffer).left(11);
    strText += QString::number(sLocal.tm_year + 1900);
    strText += QString::asprintf("%02d:%02d:%02d", sLocal.tm_hour, sLocal.tm_min, sLocal.tm_sec);
    // Each insertion shifts the text after it, so these three positions hold only in this order: 4
    // is before the month, 11 is after the day and 17 is between year and time. They also assume a
    // four-digit year.
    strText.insert(4, QLatin1Char(','));
    strText.insert(11, QLatin1Char(','));
    strText.insert(17, QLatin1Char(' '));
    return strText;
}

QStringList splitLabelKeys(const QString& strChoices, bool bKeepEmpty)
{
    // For "a;b;" the result is "a", "b" when empty parts are skipped, and "a", "b" and an empty
    // string when they are kept.
    return strChoices.split(QLatin1Char(';'), bKeepEmpty ? Qt::KeepEmptyParts : Qt::SkipEmptyParts);
}

} // namespace HXSWindowRules
