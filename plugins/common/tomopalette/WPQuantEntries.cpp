/*
 * Turns the text of an archive entry into scaled calibration lines and picks the one for a filter
 * pair. chooseWPQuantCalibration parses the whole entry through parseWPQuantEntry, which hands
 * each possible line to calibrationLine together with the factor in force. wpQuantResultNames
 * works apart from this, preparing the list of names with CSpecialSort. Nothing is kept between
 * calls.
 */
#include "tomopalette/WPQuantEntries.h"

#include "hxcore/sequence/HXSSequenceDataset.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// "Plate_12" gives "Plate" and 12, "12" gives "12" and 12, and "Plate_1_2" gives "Plate" and 0,
// because "1_2" is not a number.
void splitName(const QString& strName, QString& strPrefix, long long& nNumber)
{
    const int nAt = strName.indexOf(QLatin1Char('_'));
    strPrefix = nAt < 0 ? strName : strName.left(nAt);
    bool bOk = false;
    nNumber = (nAt < 0 ? strName : strName.mid(nAt + 1)).toLongLong(&bOk, 10);
    if (!bOk)
        nNumber = 0;
}

} // namespace

bool CSpecialSort::operator()(const QString& a, const QString& b) const
{
    bool bA = false, bB = false;
    const long long nA = a.toLongLong(&bA, 10);
    const long long nB = b.toLongLong(&bB, 10);
    // This puts "2" before "10", which a text comparison would reverse. Zero is also what a failed
    // conversion gives, so it takes the route by prefix.
    if (bA && bB && nA != 0 && nB != 0)
        return nA < nB;
    QString strPrefixA, strPrefixB;
    long long nNumA = 0, nNumB = 0;
    splitName(a, strPrefixA, nNumA);
    splitName(b, strPrefixB, nNumB);
    const int nCompare = QString::compare(strPrefixA, strPrefixB, Qt::CaseSensitive);
    if (nCompare != 0)
        return nCompare < 0;
    return nNumA < nNumB;
}

QStringList wpQuantResultNames(const QStringList& lstEntryNames)
{
    QStringList lstNames;
    const QString strNone = QStringLiteral("None");
    for (const QString& strEntry : lstEntryNames) {
        if (!strEntry.startsWith(QLatin1String("FL-")))
            continue;
        QString strName = strEntry.mid(3);
        // Cutting at the last dot keeps dots inside a name: "FL-Run.2.txt" becomes "Run.2".
        const int nDot = strName.lastIndexOf(QLatin1Char('.'));
        if (nDot >= 0)
            strName.truncate(nDot);
        // The test asks whether "None" holds the name, so "none", "on" and an empty name are
        // dropped, while "None2" stays.
        if (strNone.contains(strName, Qt::CaseInsensitive))
            continue;
        lstNames.append(strName);
    }
    // Names such as "A_x" and "A_y" compare as equal, both counting as number 0; the stable sort
    // leaves them in archive order.
    std::stable_sort(lstNames.begin(), lstNames.end(), CSpecialSort());
    return lstNames;
}

bool wpQuantVersionIsCurrent(const QString& strVersion)
{
    const QStringList lstParts = strVersion.trimmed().split(QLatin1Char('.'));
    QList<int> lstNumbers;
    // Parts after the third are not read, so "4.3.1.x" is current, while "4.3.1b" fails at its
    // third part. An empty version fails at its single empty part.
    for (int i = 0; i < lstParts.size() && i < 3; ++i) {
        bool bOk = false;
        lstNumbers.append(lstParts.at(i).trimmed().toInt(&bOk));
        if (!bOk)
            return false;
    }
    // Three parts or more: 4.3.1 and its like are current, x.y.0 of version 4 is not (4.4.0);
    // two parts: from 4.4 on; one part never.
    if (lstParts.size() >= 3)
        return lstNumbers[0] > 4 || (lstNumbers[0] == 4 && lstNumbers[1] > 2 && lstNumbers[2] > 0);
    if (lstParts.size() == 2)
        return lstNumbers[0] > 4 || (lstNumbers[0] == 4 && lstNumbers[1] > 3);
    return false;
}

namespace {

bool calibrationLine(const QString& strLine, double dFactor, WPQuantLine& oLine)
{
    // Tabs and runs of blanks become one blank first, so a filter name containing a blank makes
    // five fields and the line is refused.
    const QStringList lstFields = strLine.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (lstFields.size() != 4)
        return false;
    bool bExt = false, bQuant = false;
    const double dExt = lstFields.at(2).toDouble(&bExt);
    const double dQuant = lstFields.at(3).toDouble(&bQuant);
    // Negative figures pass here; chooseWPQuantCalibration turns away a factor that is not
    // positive.
    if (!bExt || !bQuant || dExt == 0.0 || dQuant == 0.0)
        return false;
    // The output is written after all checks, so a refused line leaves it untouched.
    oLine.excitation = lstFields.at(0);
    oLine.emission = lstFields.at(1);
    oLine.extinction = dExt * dFactor;
    oLine.quantification = dQuant * dFactor;
    return true;
}

} // namespace

WPQuantEntry parseWPQuantEntry(const QString& strText)
{
    WPQuantEntry oEntry;
    // Lines before any "@" count as old. After "@4.3.0" the fields "2.0 0.5" are kept as 8 and 2;
    // after "@4.3.1" they stay 2 and 0.5.
    double dFactor = 4.0;
    for (const QString& strRaw : strText.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts)) {
        const QString strLine = strRaw.trimmed();
        if (strLine.isEmpty())
            continue;
        QString strRest = strLine;
        if (strLine.startsWith(QLatin1Char('@'))) {
            dFactor = wpQuantVersionIsCurrent(strLine.mid(1)) ? 1.0 : 4.0;
            continue;
        }
        if (strLine.startsWith(QLatin1Char('#'))) {
            oEntry.sequenceName = strLine.mid(1).trimmed();
            continue;
        }
        if (strLine.startsWith(QLatin1Char('$'))) {
            // The type is set before the rest is tried as a calibration, so a "$" line with four
            // valid fields carries its own text as measure type.
            oEntry.measureType = strLine.mid(1).trimmed();
            strRest = strLine.mid(1);
        }
        WPQuantLine oLine;
        if (calibrationLine(strRest, dFactor, oLine)) {
            oEntry.lines.append(oLine);
            // Both lists grow together with the lines, so one index reads all three.
            oEntry.sequenceNames.append(oEntry.sequenceName);
            oEntry.measureTypes.append(oEntry.measureType);
        }
    }
    return oEntry;
}

QString wpQuantNumber(double dValue)
{
    // 1234567 becomes "1.23457e+06", and 0.5 stays "0.5".
    return QString::number(dValue, 'g', 6);
}

bool chooseWPQuantCalibration(const QString& strResult, const QString& strEntry, const QString& strExcitation,
                              const QString& strEmission, CWPQuantData& oData)
{
    // The reset comes before the string arguments are read, so none of them may refer to a field
    // of oData.
    oData = CWPQuantData();
    const WPQuantEntry oEntry = parseWPQuantEntry(strEntry);
    for (int i = 0; i < oEntry.lines.size(); ++i) {
        const WPQuantLine& oLine = oEntry.lines.at(i);
        if (oLine.excitation.compare(strExcitation, Qt::CaseInsensitive) != 0
            || oLine.emission.compare(strEmission, Qt::CaseInsensitive) != 0)
            continue;
        const QString strFactor = wpQuantNumber(oLine.quantification);
        // The rounded text is tested because it is what gets stored, and the negated comparison
        // also catches a value that is not a number. The first matching line decides: if its
        // factor is refused, later matches are not tried.
        if (!(strFactor.toDouble() > 0.0)) {
            oData.WellPlateName = QStringLiteral("Invalid");
            return false;
        }
        oData.WellPlateName = strResult;
        oData.SequenceName = oEntry.sequenceNames.at(i);
        oData.MeasureType = oEntry.measureTypes.at(i);
        oData.ExWavelength = oLine.excitation;
        oData.EmWavelength = oLine.emission;
        oData.ExtinctionCoeff = wpQuantNumber(oLine.extinction);
        oData.QuantificationFactor = strFactor;
        return true;
    }
    oData.WellPlateName = QStringLiteral("No matching filter");
    return false;
}
