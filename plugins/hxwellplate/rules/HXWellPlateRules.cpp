/*
 * Holds the calculations and text formats behind the well-plate window as free functions without
 * changing state. Well texts are built and parsed around an orientation that says whether rows or
 * columns carry the letters. Amounts and measured values go through the line fit, and
 * applyBrightness scales the slope of fluorescent results. The version rules tie the stored
 * results together: they decide whether parseArchiveEntry must still multiply values by 4 when it
 * reads what archiveEntryText wrote.
 */
#include "rules/HXWellPlateRules.h"

#include "hxreconmath/nr/LineFit.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <tuple>

namespace hxwellplate {

// The menu text names columns before rows: "4 x 6" is a table of 6 rows and 4 columns. In all four
// layouts the shorter side carries the letters. The grid name has to be stored, since "Grid96"
// does not follow from its menu text. The list is built on the first call and shared by reference.
const QList<PlateLayout>& plateLayouts()
{
    static const QList<PlateLayout> layouts = {
        {QStringLiteral("4 x 6"), 0x10000083L, QStringLiteral("4 x 6 Grid"), 6, 4, 1},
        {QStringLiteral("6 x 4"), 0x10000033L, QStringLiteral("6 x 4 Grid"), 4, 6, 0},
        {QStringLiteral("8 x 12"), 0x10000093L, QStringLiteral("8 x 12 Grid"), 12, 8, 1},
        {QStringLiteral("12 x 8"), 0x10000053L, QStringLiteral("Grid96"), 8, 12, 0},
    };
    return layouts;
}

QString headerLetter(int nOrientation, int nIndex, int nCount)
{
    if (nOrientation == 0)
        return QString(QChar('A' + nIndex));
    // 64 is the code just before 'A': of 4 columns, index 0 gives 68, 'D', and index 3 gives 65,
    // 'A'.
    if (nOrientation == 1)
        return QString(QChar(64 + nCount - nIndex));
    return QString();
}

QString encodeRowColPos(int nOrientation, int nRow, int nColumn, int nColumnCount)
{
    if (nOrientation == 0)
        return QString(QChar('A' + nRow)) + QString::number(nColumn + 1);
    // The number comes first here and the letter last: row 4, column 1 of 4 gives "5C".
    // decodeRowColPos relies on this order.
    if (nOrientation == 1)
        return QString::number(nRow + 1) + QChar(64 + nColumnCount - nColumn);
    return QString();
}

// The corners are written in the order given, without sorting them.
QString encodeRange(int nOrientation, int nRow1, int nColumn1, int nRow2, int nColumn2, int nColumnCount)
{
    return encodeRowColPos(nOrientation, nRow1, nColumn1, nColumnCount) + QStringLiteral(" : ")
        + encodeRowColPos(nOrientation, nRow2, nColumn2, nColumnCount);
}

namespace {

int latin1Code(QChar c)
{
    return c.unicode() <= 0xFF ? c.unicode() : 0;
}

} // namespace

void decodeRowColPos(const QString& strText, int nOrientation, QChar cFirstLetter, int* pRow1, int* pColumn1,
                     int* pRow2, int* pColumn2)
{
    // These values stay when the text cannot be split or the orientation is unknown. Otherwise "B2
    // : D5" with orientation 0 and first letter 'A' gives 1, 1, 3, 4, and "1D : 5A" with
    // orientation 1 and first letter 'D' gives 0, 0, 4, 3. The corners are neither sorted nor
    // limited to the plate size.
    int values[4] = {-1, -1, -1, -1};
    const QStringList parts = strText.split(QLatin1Char(':'));
    if (!strText.isEmpty() && parts.size() >= 2 && (nOrientation == 0 || nOrientation == 1)) {
        for (int k = 0; k < 2; ++k) {
            QString part = parts[k].trimmed();
            int row = -1, column = -1;
            if (!part.isEmpty()) {
                if (nOrientation == 0) {
                    row = latin1Code(part.at(0)) - latin1Code(cFirstLetter);
                    part.remove(0, 1);
                    // Text that is not a number converts to 0 and so ends as -1.
                    column = part.toInt() - 1;
                } else {
                    // Letters fall as columns rise, so the difference is taken the other way round
                    // than for rows.
                    column = latin1Code(cFirstLetter) - latin1Code(part.at(part.size() - 1));
                    part.chop(1);
                    row = part.toInt() - 1;
                }
            }
            values[2 * k] = row;
            values[2 * k + 1] = column;
        }
    }
    // Each output pointer may be null when the caller does not need that corner value.
    if (pRow1)
        *pRow1 = values[0];
    if (pColumn1)
        *pColumn1 = values[1];
    if (pRow2)
        *pRow2 = values[2];
    if (pColumn2)
        *pColumn2 = values[3];
}

float wellAmount(const QString& strCell, bool bDyeMolecules, const QString& strVolume)
{
    const float fValue = strCell.toFloat();
    if (!bDyeMolecules)
        return fValue;
    float fVolume = strVolume.toFloat();
    // Unreadable text converts to 0 and is raised to 1 here as well. A volume of 2 with a cell
    // value of 0.5 gives 6.022e8.
    if (!(fVolume > 1.0f))
        fVolume = 1.0f;
    return fVolume * fValue * 6.022e8f;
}

namespace {

QList<int> versionParts(const QString& strVersion)
{
    QList<int> parts;
    // A part that is not a number counts as 0.
    for (const QString& part : strVersion.split(QLatin1Char('.')))
        parts.append(part.toInt());
    return parts;
}

} // namespace

bool isCurrentResultForm(const QString& strVersion)
{
    const QList<int> p = versionParts(strVersion);
    // Only the first three parts count, and for major version 4 the third must be above 0: "4.8.4"
    // passes, "4.3.0" does not. With two parts "4.4" passes and "4.3" does not.
    if (p.size() >= 3)
        return p[0] > 4 || (p[0] == 4 && p[1] >= 3 && p[2] > 0);
    if (p.size() == 2)
        return p[0] > 4 || (p[0] == 4 && p[1] >= 4);
    return false;
}

float versionFactor(const QString& strVersion)
{
    return isCurrentResultForm(strVersion) ? 1.0f : 4.0f;
}

bool fitDilutionSeries(const QVector<float>& x, const QVector<float>& y, float* pSlope, float* pIntercept,
                       QVector<float>* pFitted)
{
    // Cleared before the inputs are read, so pFitted must not point to x or y. It stays empty when
    // the fit is refused, while the slope and intercept outputs keep their old values.
    if (pFitted)
        pFitted->clear();
    const int n = y.size();
    // The length of y sets the number of points; surplus entries of x are ignored.
    if (n <= 2 || x.size() < n)
        return false;
    NRVec<double> vx(n), vy(n), sx(n), sy(n);
    // The float constant is widened on purpose of the types used here: its value differs slightly
    // from the double 0.001, which can reach the last digits of the fit.
    const double dError = static_cast<double>(0.001f);
    for (int i = 0; i < n; ++i) {
        vx[i] = static_cast<double>(x[i]);
        vy[i] = static_cast<double>(y[i]);
        sx[i] = dError;
        sy[i] = dError;
    }
    double a = 0.0, b = 0.0, siga = 0.0, sigb = 0.0, chi2 = 0.0, q = 0.0;
    NR::fitexy(vx, vy, sx, sy, a, b, siga, sigb, chi2, q);
    // A series whose points coincide, or whose amounts all agree, has no line: the fit leaves a
    // slope that is not a number or not finite, and the series is refused.
    if (!std::isfinite(b) || !std::isfinite(a))
        return false;
    const float fSlope = static_cast<float>(b);
    const float fIntercept = static_cast<float>(a);
    if (pSlope)
        *pSlope = fSlope;
    if (pIntercept)
        *pIntercept = fIntercept;
    // Computed from the rounded slope and intercept, so the fitted values agree with the numbers
    // returned. A slope of 2 and an intercept of 1 give 7 at x = 3.
    if (pFitted)
        for (int i = 0; i < n; ++i)
            pFitted->append(fSlope * x[i] + fIntercept);
    return true;
}

void applyBrightness(float* pSlope, float* pBrightness)
{
    // Brightness needs the slope before it is multiplied by 4, so the order matters, and a second
    // call would scale again. A slope of 1e-15 gives 261800, then 261.8, and finally a brightness
    // of about 1047.2 with a slope of 4e-15. Both pointers must be valid.
    float e = static_cast<float>(static_cast<double>(*pSlope) * 2.618e20);
    e = static_cast<float>(static_cast<double>(e) * 0.001);
    *pSlope = *pSlope * 4.0f;
    *pBrightness = e * 4.0f;
}

QString tableNumber(float fValue)
{
    return QString::number(fValue, 'e', 3);
}

QString xmlNumber(float fValue)
{
    return QString::asprintf("%.3e", static_cast<double>(fValue));
}

namespace {

// Reads a whole decimal number; 0 for any other text.
long long wholeNumber(const QString& strText)
{
    bool ok = false;
    const long long v = strText.toLongLong(&ok, 10);
    return ok ? v : 0;
}

// The tuple is compared from left to right; its first entry puts whole numbers ahead of all other
// names. "2" comes before "10", and "Plate_2", with head "Plate" and number 2, before "Plate_10".
// The full text at the end separates names of equal value such as "07" and "7".
std::tuple<int, long long, QString, long long, QString> sortKey(const QString& s)
{
    const long long v = wholeNumber(s);
    if (v != 0)
        return {0, v, QString(), 0, s};
    const int at = s.indexOf(QLatin1Char('_'));
    const QString head = at < 0 ? s : s.left(at);
    // Only the first underscore splits, so "Plate_1_2" leaves "1_2", which is not a whole number
    // and counts as 0.
    const long long number = wholeNumber(at < 0 ? s : s.mid(at + 1));
    return {1, 0, head, number, s};
}

} // namespace

bool SCustomLessThan::operator()(const QString& a, const QString& b) const
{
    return sortKey(a) < sortKey(b);
}

QString getNewFileName(const QString& strPrefix, const QDateTime& oMoment)
{
    const QDate d = oMoment.date();
    const QTime t = oMoment.time();
    // Fixed widths with leading zeros make names of one prefix sort by time. The resolution is one
    // second.
    return strPrefix + QStringLiteral("-") + QString::asprintf("%04d%02d%02d", d.year(), d.month(), d.day())
        + QStringLiteral("-") + QString::asprintf("%02d%02d%02d", t.hour(), t.minute(), t.second());
}

QString getNewFileName(const QString& strPrefix)
{
    return getNewFileName(strPrefix, QDateTime::currentDateTime());
}

QString archiveEntryText(const QString& strVersion, const QString& strTitleID, bool bFluorescent,
                         const QString& strMeasurementType, const QList<QStringList>& rows)
{
    QString text = QStringLiteral("@") + strVersion + QLatin1Char('\n');
    text += QStringLiteral("#") + strTitleID + QLatin1Char('\n');
    if (bFluorescent) {
        // An empty measurement type leaves out the "$" line altogether; luminescent entries have a
        // fixed one.
        if (!strMeasurementType.isEmpty())
            text += QStringLiteral("$") + strMeasurementType + QLatin1Char('\n');
        text += QStringLiteral("Ex[nm]\tEm[nm]\tBrightness\tSlope\n");
    } else {
        text += QStringLiteral("$Cells\n");
        text += QStringLiteral("Em[nm]\tTotalFlux/cell\n");
    }
    for (const QStringList& row : rows) {
        for (const QString& cell : row)
            text += cell + QLatin1Char('\t');
        text += QLatin1Char('\n');
    }
    return text;
}

QList<QStringList> parseArchiveEntry(const QString& strText, bool bFluorescent)
{
    QList<QStringList> rows;
    // Text without a version line counts as the earlier form. Once a current version has been
    // seen, the flag stays set for the remaining lines.
    bool bCurrentForm = false;
    const QStringList lines = strText.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        if (raw.isEmpty())
            continue;
        if (raw.startsWith(QLatin1Char('@'))) {
            if (isCurrentResultForm(raw.mid(1)))
                bCurrentForm = true;
            continue;
        }
        const float fFactor = bCurrentForm ? 1.0f : 4.0f;
        // Tabs and repeated blanks collapse to one blank and the trailing tab disappears, so the
        // number of tokens tells a row's kind. A cell must therefore contain no blanks.
        const QStringList tokens = raw.simplified().split(QLatin1Char(' '));
        if (bFluorescent && tokens.size() == 4) {
            const float fThird = tokens[2].toFloat();
            const float fFourth = tokens[3].toFloat();
            // The column line also has four tokens, but its words convert to 0 and it drops out
            // here, as does a row with a zero value. Without a current version, 2 and 0.5 become 8
            // and 2.
            if (fThird != 0.0f && fFourth != 0.0f)
                rows.append({tokens[0], tokens[1], QString::number(fThird * fFactor, 'g', 6),
                             QString::number(fFourth * fFactor, 'g', 6)});
        } else if (!bFluorescent && tokens.size() == 2) {
            // The same test drops the luminescent column line; the value itself is kept as text
            // and gets no factor.
            if (tokens[1].toFloat() != 0.0f)
                rows.append({tokens[0], tokens[1]});
        }
    }
    return rows;
}

} // namespace hxwellplate
