/*
 * Gives tables and trees a sort order that follows what a text means and not its characters. A
 * table cell turns its text into a set of keys, and operator< picks the keys to compare by the
 * heading of the column, falling back on the rest of the row when plain texts tie. The cells of a
 * linked row share one link object, and a cell clears its place there when it is destroyed.
 * setData marks the keys stale, and the next use rebuilds them. The date pattern function stands
 * apart and takes no part in sorting.
 */
#include "measurements/HXSRoiMeasItems.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTableWidget>

#include <algorithm>

namespace {

const QString kRoi = QStringLiteral("ROI");
const QString kRoiLabel = QStringLiteral("ROI Label");
const QString kDateAndTime = QStringLiteral("Date and Time");

// Any length other than two gives the one-letter form.
QString twoOrOne(const QString& strPiece, const char* pTwo, const char* pOne)
{
    return QString::fromLatin1(strPiece.size() == 2 ? pTwo : pOne);
}

/// The number of \a strPiece when it is \a nMin to \a nMax digits, else -1.
int digitsValue(const QStringRef& strPiece, int nMin, int nMax)
{
    if (strPiece.size() < nMin || strPiece.size() > nMax)
        return -1;
    int nValue = 0;
    for (const QChar c : strPiece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        // The callers allow four digits at most, so the int cannot overflow: "2019" goes 2, 20,
        // 201, 2019.
        nValue = nValue * 10 + (c.unicode() - '0');
    }
    return nValue;
}

/// Reads a table date "M/d/yyyy h:mm:ss" (one- or two-digit fields, a two- or four-digit year, the
/// time optional) as the date-time patterns of the tables do, into one number of milliseconds
/// ordered by day, then by time of day. Fields are read directly: the time zone, which a
/// QDateTime parse consults on every call, plays no part in the order.
bool measDateKey(const QString& strTrimmed, qint64* pnKey)
{
    // Empty parts are kept, so two blanks in a row make three parts and the text is no date.
    // measDateTimeFormatOfString skips empty parts and is looser.
    const QVector<QStringRef> lstParts = strTrimmed.splitRef(QLatin1Char(' '));
    if (lstParts.isEmpty() || lstParts.size() > 2)
        return false;
    const QVector<QStringRef> d = lstParts.at(0).split(QLatin1Char('/'));
    if (d.size() != 3)
        return false;
    const int nMonth = digitsValue(d.at(0), 1, 2);
    const int nDay = digitsValue(d.at(1), 1, 2);
    int nYear = digitsValue(d.at(2), 2, 4);
    // digitsValue lets two to four digits through, so a three-digit year has to be turned down
    // here.
    if (nMonth < 0 || nDay < 0 || nYear < 0 || d.at(2).size() == 3)
        return false;
    // A two-digit year lands in the 1900s, as with Qt's yy: "19" is 1919.
    if (d.at(2).size() == 2)
        nYear += 1900;
    // QDate checks the day against the month, so 2/30/2019 ends here.
    const QDate oDate(nYear, nMonth, nDay);
    if (!oDate.isValid())
        return false;
    int nSeconds = 0;
    if (lstParts.size() == 2) {
        const QVector<QStringRef> t = lstParts.at(1).split(QLatin1Char(':'));
        if (t.size() != 3)
            return false;
        const int h = digitsValue(t.at(0), 1, 2);
        const int m = digitsValue(t.at(1), 1, 2);
        const int sec = digitsValue(t.at(2), 1, 2);
        if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59)
            return false;
        // 9:05:00 becomes 9 * 3600 + 5 * 60 + 0 = 32700 seconds; a date without a time counts as
        // midnight. The caller's key is written once every field has passed.
        nSeconds = h * 3600 + m * 60 + sec;
    }
    *pnKey = oDate.toJulianDay() * 86400000LL + nSeconds * 1000LL;
    return true;
}

} // namespace

// Looks at the lengths of the pieces, not at their characters or ranges: "12/5/19" gives
// "MM/d/yy". A year of any length but four gives yy.
QString measDateTimeFormatOfString(const QString& strText)
{
    const QStringList lstParts = strText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (lstParts.isEmpty() || lstParts.size() > 2)
        return QString();
    const QString strDate = lstParts.at(0);
    const QString strTime = lstParts.size() == 2 ? lstParts.at(1) : QString();
    QString strPattern;
    if (!strDate.isEmpty()) {
        const QStringList d = strDate.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (d.size() == 3) {
            strPattern = twoOrOne(d.at(0), "MM", "M") + QLatin1Char('/') + twoOrOne(d.at(1), "dd", "d")
                + QLatin1Char('/') + QString::fromLatin1(d.at(2).size() == 4 ? "yyyy" : "yy");
        }
    }
    if (!strTime.isEmpty()) {
        const QStringList t = strTime.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (t.size() == 3) {
            strPattern += QLatin1Char(' ') + twoOrOne(t.at(0), "hh", "h") + QLatin1Char(':')
                + twoOrOne(t.at(1), "mm", "m") + QLatin1Char(':') + twoOrOne(t.at(2), "ss", "s");
        }
    }
    return strPattern;
}

CHXSRoiMeasTableItem::CHXSRoiMeasTableItem(const QString& strText)
    : QTableWidgetItem(strText, kType)
{
    keys();
}

// The keys are taken over instead of parsed again; they fit because the assignment below brings
// the same text. The column and row link keep their defaults, so destroying the copy leaves the
// original's row alone.
CHXSRoiMeasTableItem::CHXSRoiMeasTableItem(const CHXSRoiMeasTableItem& other)
    : QTableWidgetItem(kType)
    , m_oKeys(other.m_oKeys)
    , m_bKeysValid(other.m_bKeysValid)
{
    // The base copy would make a plain item's type; its assignment takes the roles and flags.
    QTableWidgetItem::operator=(other);
}

QTableWidgetItem* CHXSRoiMeasTableItem::clone() const
{
    return new CHXSRoiMeasTableItem(*this);
}

CHXSRoiMeasTableItem::~CHXSRoiMeasTableItem()
{
    // The remaining cells of the row still reach this place through the shared link, so it must
    // not keep a dangling pointer. The checks keep the cell from clearing a place that is not its
    // own.
    if (m_pRow && m_nColumn >= 0 && m_nColumn < m_pRow->cells.size() && m_pRow->cells.at(m_nColumn) == this)
        m_pRow->cells[m_nColumn] = nullptr;
}

// Each call makes a new link, which lives as long as a cell refers to it. The stored column is the
// index in the list and does not follow columns inserted or moved later; link the row again after
// such a change.
void CHXSRoiMeasTableItem::linkRow(const QVector<CHXSRoiMeasTableItem*>& lstCells)
{
    auto pRow = std::make_shared<RowLink>();
    pRow->cells = lstCells;
    for (int c = 0; c < lstCells.size(); ++c) {
        CHXSRoiMeasTableItem* pCell = lstCells.at(c);
        if (!pCell)
            continue;
        pCell->m_nColumn = c;
        pCell->m_pRow = pRow;
    }
}

QString CHXSRoiMeasTableItem::getDateTimeFormatOfString(QString strText) const
{
    return measDateTimeFormatOfString(strText);
}

void CHXSRoiMeasTableItem::setData(int nRole, const QVariant& value)
{
    QTableWidgetItem::setData(nRole, value);
    // Qt keeps the display and edit roles as one value, so either changes text(). Other roles
    // leave the keys valid.
    if (nRole == Qt::DisplayRole || nRole == Qt::EditRole)
        m_bKeysValid = false;
}

const CHXSRoiMeasTableItem::Keys& CHXSRoiMeasTableItem::keys() const
{
    if (m_bKeysValid)
        return m_oKeys;
    const QString strText = text();
    Keys k;
    k.text = strText;
    k.firstBlank = strText.indexOf(QLatin1Char(' '));
    if (k.firstBlank >= 0) {
        // "ROI 10" has one blank, at 3, so all after it is read: 10. "ROI 2 x" has blanks at 3 and
        // 5, which leaves 5 - 3 - 1 = 1 character: 2. A part that is no integer gives 0.
        const int nNext = strText.indexOf(QLatin1Char(' '), k.firstBlank + 1);
        k.roiNumber = strText.midRef(k.firstBlank + 1, nNext < 0 ? -1 : nNext - k.firstBlank - 1).toInt();
    }
    const QString strTrimmed = strText.trimmed();
    k.blank = strTrimmed.isEmpty();
    if (!k.blank && strTrimmed.contains(QLatin1Char('/')))
        k.hasDate = measDateKey(strTrimmed, &k.dateKey);
    k.number = strText.toDouble(&k.hasNumber);
    m_oKeys = k;
    m_bKeysValid = true;
    return m_oKeys;
}

// Sets *pbDecided to tell whether the result is final. ROI names, dates and pairs of numbers are
// final even when equal, which keeps operator< from going on to the rest of the row.
int CHXSRoiMeasTableItem::compareByHeading(const QString& strHeading, const Keys& a, const Keys& b, bool* pbDecided)
{
    *pbDecided = true;
    if (strHeading == kRoi || strHeading == kRoiLabel) {
        if (a.firstBlank < 0 || b.firstBlank < 0)
            return a.text < b.text ? -1 : (b.text < a.text ? 1 : 0);
        if (a.roiNumber == b.roiNumber) {
            const QStringRef fa = a.text.leftRef(a.firstBlank);
            const QStringRef fb = b.text.leftRef(b.firstBlank);
            return fa < fb ? -1 : (fb < fa ? 1 : 0);
        }
        return a.roiNumber < b.roiNumber ? -1 : 1;
    }
    // A later date gives 0, not 1, which is enough because operator< asks just for less. Dates
    // compare in whole seconds. An empty left cell skips this rule and comes before any non-empty
    // text by the text rule below.
    if (strHeading == kDateAndTime && !a.blank) {
        // An unparsed date on either side orders as equal: neither cell is less.
        if (a.hasDate && b.hasDate && a.dateKey / 1000 < b.dateKey / 1000)
            return -1;
        return 0;
    }
    // Puts "9.5" before "10". When one side is no number, such as "N/A", both compare as text.
    if (a.hasNumber && b.hasNumber)
        return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    *pbDecided = false;
    return a.text < b.text ? -1 : (b.text < a.text ? 1 : 0);
}

bool CHXSRoiMeasTableItem::operator<(const QTableWidgetItem& other) const
{
    const CHXSRoiMeasTableItem* pOther = cast(&other);
    const bool bLinked = pOther && m_pRow && pOther->m_pRow && pOther->m_nColumn >= 0;
    const int nColumn = bLinked ? pOther->m_nColumn : other.column();
    QTableWidget* pTable = tableWidget();
    if (nColumn < 0 || !pTable)
        return false;
    const QTableWidgetItem* pHeader = pTable->horizontalHeaderItem(nColumn);
    const QString strHeading = pHeader ? pHeader->text() : QString();

    Keys oOtherKeys;
    if (!pOther) {
        // A plain cell of the same column: its keys are made here.
        CHXSRoiMeasTableItem oTemp(other.text());
        // Copied, because oTemp and the keys it holds are gone at the end of this block.
        oOtherKeys = oTemp.keys();
    }
    const Keys& a = keys();
    const Keys& b = pOther ? pOther->keys() : oOtherKeys;

    bool bDecided = false;
    const int nOrder = compareByHeading(strHeading, a, b, &bDecided);
    if (bDecided || nOrder != 0)
        return nOrder < 0;

    // Equal texts: the first other column of the two rows whose texts differ decides.
    if (bLinked) {
        const int nCount = std::min<int>(pTable->columnCount(), std::max(m_pRow->cells.size(), pOther->m_pRow->cells.size()));
        for (int i = 0; i < nCount; ++i) {
            if (i == m_nColumn)
                continue;
            const CHXSRoiMeasTableItem* pMine = i < m_pRow->cells.size() ? m_pRow->cells.at(i) : nullptr;
            const CHXSRoiMeasTableItem* pTheirs = i < pOther->m_pRow->cells.size() ? pOther->m_pRow->cells.at(i) : nullptr;
            if (!pMine || !pTheirs || pMine->cellText() == pTheirs->cellText())
                continue;
            // This goes one level deep at most: the two texts differ, so the nested call is
            // settled by its heading or by text order and never reaches its own tie-break.
            return *pMine < *pTheirs;
        }
        return false;
    }
    // At least one of the two cells is unlinked here, so rows and columns have to come from the
    // table.
    if (pTable->columnCount() > 1) {
        const int nOwnColumn = column();
        for (int i = 0; i < pTable->columnCount(); ++i) {
            if (i == nOwnColumn)
                continue;
            const QTableWidgetItem* pMine = pTable->item(row(), i);
            const QTableWidgetItem* pTheirs = pTable->item(other.row(), i);
            if (!pMine || !pTheirs || pMine->text() == pTheirs->text())
                continue;
            return *pMine < *pTheirs;
        }
    }
    return false;
}

CHXSRoiMeasTreeItem::CHXSRoiMeasTreeItem(QTreeWidget* pTree, const QStringList& lstTexts)
    : QTreeWidgetItem(pTree, lstTexts, 0)
{
}

CHXSRoiMeasTreeItem::CHXSRoiMeasTreeItem(QTreeWidgetItem* pParent, const QStringList& lstTexts)
    : QTreeWidgetItem(pParent, lstTexts, 0)
{
}

CHXSRoiMeasTreeItem::~CHXSRoiMeasTreeItem() = default;

// Compares column 0 whichever column the tree is sorted by.
bool CHXSRoiMeasTreeItem::operator<(const QTreeWidgetItem& other) const
{
    static const QRegularExpression oDigits(QStringLiteral("(\\d+)"));
    const QRegularExpressionMatch mA = oDigits.match(text(0));
    const QRegularExpressionMatch mB = oDigits.match(other.text(0));
    const QString strA = mA.hasMatch() ? mA.captured(1) : QString();
    const QString strB = mB.hasMatch() ? mB.captured(1) : QString();
    bool bOkA = false;
    bool bOkB = false;
    const qlonglong nA = strA.toLongLong(&bOkA);
    const qlonglong nB = strB.toLongLong(&bOkB);
    // "ROI 2" and "ROI 10" compare as 2 < 10. Missing digits, a zero or a run too long for 64 bits
    // go to the text comparison below, where a text without digits counts as empty and comes
    // first.
    if (bOkA && bOkB && nA != 0 && nB != 0)
        return nA < nB;
    return strA < strB;
}
