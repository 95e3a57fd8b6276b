/*
 * Turns the texts of click numbers, filters, spots, acquisition times and display settings into
 * values, and some settings back into text. The functions keep no state and work from their
 * arguments and the constant tables. Most stand alone, but adapting a click number builds on the
 * suffix split. Unusable input is answered with an empty text, false, -1 or a default instead of
 * an error, so callers have to test for these.
 */
#include "hxcore/sequence/HXSSequenceTextRules.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"

#include <cmath>

namespace hxsequence {

// Base and suffix joined give the input again. "AB12_SEQ7" splits into "AB12_SEQ" and "7", while
// "AB12x", without a marker, splits into "AB12" and "x".
QString splitClickNumberSuffix(const QString& strClickNumber, QString& strSuffix)
{
    int nMarker = strClickNumber.indexOf(QLatin1String("_SEQ"));
    if (nMarker < 0)
        nMarker = strClickNumber.indexOf(QLatin1String("_VYR"));
    if (nMarker >= 0) {
        // Both markers are four characters long, hence the shared offset of 4.
        strSuffix = strClickNumber.mid(nMarker + 4);
        return strClickNumber.left(nMarker + 4);
    }
    int nLastDigit = strClickNumber.size() - 1;
    // Without any digit the index ends at -1, which makes the base empty and the suffix the whole
    // text.
    while (nLastDigit >= 0 && !strClickNumber.at(nLastDigit).isDigit())
        --nLastDigit;
    strSuffix = strClickNumber.mid(nLastDigit + 1);
    return strClickNumber.left(nLastDigit + 1);
}

// With the identifier "KL20_SEQ_A" the suffix is "_A" and the prefix "KL20", so the click
// "KL20_001" becomes "KL20_001_A". The prefix may stand anywhere in the click number; without it
// the number is returned unchanged.
QString adaptClickNumberToSequence(const QString& strSequenceID, const QString& strClickNumber)
{
    QString strSuffix;
    const QString strBase = splitClickNumberSuffix(strSequenceID, strSuffix);
    int nMarker = strBase.indexOf(QLatin1String("_SEQ"));
    if (nMarker < 0)
        nMarker = strBase.indexOf(QLatin1String("_VYR"));
    const QString strPrefix = nMarker < 0 ? strBase : strBase.left(nMarker);
    // An empty prefix (an identifier without digits or marker) would match every click number.
    if (!strPrefix.isEmpty() && strClickNumber.contains(strPrefix))
        return strClickNumber + strSuffix;
    return strClickNumber;
}

bool isVersion4_3OrLater(const QString& strVersion)
{
    const QStringList parts = strVersion.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return false;
    // Parts are compared as numbers, so "4.10" passes. A part that is not a number counts as 0:
    // "4.x" fails, yet "5.x" passes on its major part.
    const int nMajor = parts.at(0).trimmed().toInt();
    const int nMinor = parts.at(1).trimmed().toInt();
    return nMajor >= 5 || (nMajor == 4 && nMinor >= 3);
}

QString wavelengthText(const QString& strFilter, bool bWithUnit, bool bIncludeOpen)
{
    // When open filters are not wanted, "Open" falls through to the number test below, fails it
    // and gives an empty text.
    if (strFilter.compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0 && bIncludeOpen)
        return QStringLiteral("Open");
    QString strValue = strFilter;
    const int nUnit = strValue.indexOf(QLatin1String("nm"), 0, Qt::CaseInsensitive);
    // Requires at least one character before the unit; what stands there is not checked to be a
    // number. "620nm" gives "620", or "620 nm" with the unit.
    if (nUnit >= 1) {
        strValue = strValue.left(nUnit);
    } else {
        bool bOk = false;
        const double dValue = strValue.trimmed().toDouble(&bOk);
        if (!bOk || dValue == 0.0)
            return QString();
    }
    return bWithUnit ? strValue + QStringLiteral(" nm") : strValue;
}

QStringList splitSpotEntries(const QString& strSpots)
{
    QStringList entries;
    // Text without a separator is a single entry, even when it is empty.
    if (!strSpots.contains(QLatin1Char(';'))) {
        entries.append(strSpots.trimmed());
        return entries;
    }
    QString strRest = strSpots;
    for (;;) {
        strRest = strRest.trimmed();
        if (strRest.isEmpty())
            break;
        const int nSep = strRest.indexOf(QLatin1Char(';'));
        if (nSep < 0) {
            entries.append(strRest);
            break;
        }
        // An empty entry between two separators is kept, so "1;;2" gives three entries and later
        // spots keep their index; "1;2;" gives two.
        entries.append(strRest.left(nSep));
        strRest = strRest.mid(nSep + 1);
    }
    return entries;
}

bool decayCorrectionFactors(const QVector<QString>& vecTimes, double dHalfLife, QVector<double>& vecFactors)
{
    // Sized and zeroed before the half-life is checked, so a false result still leaves one 0.0 per
    // click.
    vecFactors.clear();
    vecFactors.resize(vecTimes.size());
    vecFactors.fill(0.0);
    // The negated comparison also rejects a half-life that is not a number. No times with a valid
    // half-life is a success with an empty result.
    if (!(dHalfLife > 0.0) || vecTimes.isEmpty())
        return dHalfLife > 0.0;
    // t0 is the first time found; a click without time takes the time of the click before
    // (the clicks before the first time take t0).
    double dStart = 0.0;
    for (const QString& strTime : vecTimes) {
        if (!strTime.trimmed().isEmpty()) {
            dStart = strTime.trimmed().toDouble();
            break;
        }
    }
    double dTime = dStart;
    for (int i = 0; i < vecTimes.size(); ++i) {
        if (!vecTimes.at(i).trimmed().isEmpty())
            dTime = vecTimes.at(i).trimmed().toDouble();
        // With times "100", "", "160" and a half-life of 60, the start is 100 and the factors are
        // 1, 1 and 2, the last from 2^(60/60).
        vecFactors[i] = std::pow(2.0, (dTime - dStart) / dHalfLife);
    }
    return true;
}

// Each later test overwrites the earlier one. bIndividual has no effect on the manual mode, and
// with no flag set the result is "autoAll".
QString rangeModeText(bool bAuto, bool bFull, bool bManual, bool bIndividual)
{
    QString strMode = QStringLiteral("autoAll");
    if (bAuto)
        strMode = bIndividual ? QStringLiteral("autoEach") : QStringLiteral("autoAll");
    if (bFull)
        strMode = bIndividual ? QStringLiteral("fullEach") : QStringLiteral("fullAll");
    if (bManual)
        strMode = QStringLiteral("manualAll");
    return strMode;
}

int colorTableIndex(const QString& strName)
{
    // The fixed bound must not exceed the length of g_strColorTable.
    for (int i = 0; i < 11; ++i)
        if (HXSGlobalConstants::g_strColorTable[i].compare(strName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int calibrationUnit(const QString& strValue)
{
    QString strUnit = strValue;
    // The alias is replaced by the table's own entry so that the search below finds it.
    if (strUnit.compare(QLatin1String("Photons"), Qt::CaseInsensitive) == 0)
        strUnit = PLConstants::strIntensityCalibrationValues[1];
    for (int i = 0; i < 4; ++i)
        if (PLConstants::strIntensityCalibrationValues[i].compare(strUnit, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A unit outside 0 to 3 is written as unit 0. The result is lower case, which calibrationUnit
// accepts because it ignores case.
QString calibrationText(int nUnit)
{
    if (nUnit < 0 || nUnit > 3)
        nUnit = 0;
    QString strText = HXSGlobalConstants::g_strDisplayUnit[nUnit];
    if (strText.compare(QLatin1String("Radiance (Photons)"), Qt::CaseInsensitive) == 0)
        strText = QStringLiteral("Photons");
    return strText.toLower();
}

} // namespace hxsequence
