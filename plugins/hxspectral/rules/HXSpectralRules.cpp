/*
 * Stateless helper functions that classify filter texts, format numbers and names for the results
 * tree, order its rows and complete export file names. Each works only on its arguments, so there
 * is no call order to keep. The text builders share printed() for number formatting, and the flux
 * text also passes through adjustExpValue().
 */
#include "rules/HXSpectralRules.h"

#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QSet>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hxspectral {

bool countsSpectralFilters(const QStringList& lstFilters)
{
    // Distinctness goes by text, not by number: "600" and "600 " count once, while "600" and
    // "600.0" count as two.
    QSet<QString> distinct;
    for (const QString& strFilter : lstFilters) {
        const float fValue = strFilter.toFloat();
        if (fValue >= 400.0f && fValue < 1000.0f)
            distinct.insert(strFilter.trimmed());
        if (distinct.size() >= 2)
            return true;
    }
    return false;
}

int viewOfAngle(double dAngle)
{
    return static_cast<int>(dAngle);
}

QString adjustExpValue(const QString& strValue)
{
    // The global function edits its argument in place, hence the copy. The leading :: is
    // essential, since an unqualified call would find this function again and recurse.
    QString strText = strValue;
    ::adjustExpValue(strText);
    return strText;
}

static QString printed(const char* pszFormat, double dValue)
{
    // The format must take exactly one double. Longer output is cut to 63 characters by snprintf
    // rather than overrunning the buffer.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pszFormat, dValue);
    return QString::fromLatin1(buffer);
}

QString depthText(double dDepth, double dDeviation)
{
    return printed("%.3f", dDepth) + QStringLiteral(" +/- ") + printed("%.3f", dDeviation);
}

QString fluxText(double dFlux, double dDeviation)
{
    return adjustExpValue(printed("%.2e", dFlux)) + QStringLiteral(" +/- ") + adjustExpValue(printed("%.2e", dDeviation));
}

QString shortOpticalName(const QString& strPath, const QString& strPrefix)
{
    // With the prefix "OptProp-", "/lib/OptProp-Liver.txt" becomes "OptProp-Liver.txt", then
    // "Liver.txt", then "Liver". A path without "/" gives index -1, so mid(0) keeps it whole.
    QString strName = strPath.simplified();
    strName = strName.mid(strName.lastIndexOf(QLatin1Char('/')) + 1);
    if (strName.contains(strPrefix, Qt::CaseInsensitive))
        strName = strName.mid(strName.indexOf(QLatin1Char('-')) + 1);
    const int nTxt = strName.lastIndexOf(QLatin1String(".txt"), -1, Qt::CaseInsensitive);
    if (nTxt >= 0)
        strName = strName.left(nTxt);
    // The round trip through Latin-1 replaces characters outside that set, so the result may
    // differ from the file name.
    return QString::fromLatin1(strName.toLatin1());
}

QStringList tissueDisplayNames(const QHash<QString, QString>& oAliases)
{
    // QHash returns its keys in no defined order; sorting gives a list that is the same on every
    // run.
    QStringList lst = oAliases.keys();
    std::sort(lst.begin(), lst.end(), [](const QString& a, const QString& b) {
        const bool bA = a == QLatin1String("Mouse Tissue"), bB = b == QLatin1String("Mouse Tissue");
        return bA != bB ? bA : a < b;
    });
    return lst;
}

bool roiLessThan(const QString& strFirst, const QString& strSecond)
{
    const QString a = strFirst.mid(4);
    const QString b = strSecond.mid(4);
    // toInt() gives 0 for a text that is no number, which selects the text comparison. "ROI 2"
    // sorts before "ROI 10" because 2 < 10, whereas as text "10" would come first.
    const int na = a.section(QLatin1Char(' '), 0, 0).toInt();
    const int nb = b.section(QLatin1Char(' '), 0, 0).toInt();
    if (na != 0 && nb != 0)
        return na < nb;
    return a < b;
}

void setResultColumnWidths(QTreeWidget* pTree)
{
    const int n = pTree->columnCount();
    pTree->setColumnWidth(0, 40);
    pTree->setColumnWidth(1, 98);
    pTree->setColumnWidth(2, 118);
    if (n > 6)
        for (int c = 3; c < n - 3; ++c)
            pTree->setColumnWidth(c, 65);
    // This runs last and wins over the widths above: with 8 columns, 3 and 4 get 65 and 5 to 7 get
    // 100; with 4 columns, 1 to 3 get 100.
    for (int c = std::max(0, n - 3); c < n; ++c)
        pTree->setColumnWidth(c, 100);
}

QString savedMenuName(const QString& strText)
{
    QString strName = strText;
    if (strName.endsWith(QLatin1String("(new)")))
        strName.remove(QStringLiteral("(new)"));
    return strName;
}

QString exportFileName(const QString& strName, const QString& strFilter, const QString& strKnown)
{
    QString strFile = strName;
    // With a csv filter, "plot.CSV" stays, "plot." becomes "plot.csv", and "plot.v2" becomes
    // "plot.v2.csv" because "v2" is not a known suffix.
    QString strSuffix = QFileInfo(strFile).suffix().toLower();
    if (strSuffix.isEmpty() && strFile.endsWith(QLatin1Char('.')))
        strFile.chop(1);
    if (!strSuffix.isEmpty() && strKnown.split(QLatin1Char(' ')).contains(strSuffix))
        return strFile;
    if (strFilter.contains(QLatin1String("*.txt")))
        return strFile + QStringLiteral(".txt");
    if (strFilter.contains(QLatin1String("*.csv")))
        return strFile + QStringLiteral(".csv");
    return strFile;
}

bool exportNameFits(const QString& strPath)
{
    return QFileInfo(strPath).fileName().size() < 186;
}

QString exportCell(const QString& strText)
{
    return strText.contains(QLatin1Char(',')) ? QLatin1Char('"') + strText + QLatin1Char('"') : strText;
}

} // namespace hxspectral
