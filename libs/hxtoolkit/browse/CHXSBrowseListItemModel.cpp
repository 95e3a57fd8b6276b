/*
 * Sorts the rows of a browse list by one column or by several. sort() keeps the list of sort
 * columns and starts Qt's sort on the first of them; Qt then compares items through
 * CHXSBrowseTreeItem::operator<. That operator compares the "Date and Time" column as dates and
 * passes other columns to the model's lessThan, which turns to stableLessThan when values tie and
 * several columns are set. Both read the column list, so sort() has to finish updating it before
 * it calls the base class.
 */
#include "hxtoolkit/browse/CHXSBrowseListItemModel.h"

#include <QDateTime>
#include <QFont>
#include <QStringList>

namespace {

// Matched exactly against the header text: a column is treated as dates because of its header, not
// its position.
const QString kDateAndTime = QStringLiteral("Date and Time");

QString headerText(const QAbstractItemModel* model, int column)
{
    if (!model)
        return QString();
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

/// The date and time written in a cell ("1/5/2020 09:05:00"); invalid when the date cannot be
/// read. A missing or unreadable time counts as midnight.
QDateTime cellDateTime(const CHXSBrowseTreeItem& formats, const QString& text)
{
    // "1/5/2020 09:05:00" splits into "1/5/2020", read as M/d/yyyy, and "09:05:00", read as
    // hh:mm:ss.
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QDateTime();
    const QString dateFormat = formats.getDateTimeFormatOfString(parts.at(0), QStringLiteral("date"));
    if (dateFormat.isEmpty())
        return QDateTime();
    QDate date = QDate::fromString(parts.at(0), dateFormat);
    if (!date.isValid())
        return QDateTime();
    // Two-digit years read as 19xx by Qt; the browser's two-digit years are this century's.
    if (dateFormat.endsWith(QLatin1String("yy")) && !dateFormat.endsWith(QLatin1String("yyyy")))
        date = date.addYears(100);
    QTime time(0, 0);
    if (parts.size() > 1) {
        const QString timeFormat = formats.getDateTimeFormatOfString(parts.at(1), QStringLiteral("time"));
        const QTime read = timeFormat.isEmpty() ? QTime() : QTime::fromString(parts.at(1), timeFormat);
        if (read.isValid())
            time = read;
    }
    return QDateTime(date, time);
}

/// Compares two cell values: whether they are equal and whether the left is the smaller.
void compareValues(const QVariant& left, const QVariant& right, bool* equal, bool* less)
{
    bool leftNumber = false;
    bool rightNumber = false;
    // Numeric text is compared by value when both sides parse: "9" comes before "10", which a text
    // comparison would reverse.
    const double l = left.toString().toDouble(&leftNumber);
    const double r = right.toString().toDouble(&rightNumber);
    if (left.isValid() && right.isValid() && leftNumber && rightNumber) {
        *equal = l == r;
        *less = l < r;
        return;
    }
    if (!left.isValid()) {
        *equal = !right.isValid();
        *less = right.isValid();
        return;
    }
    auto byValue = [equal, less](auto l, auto r) {
        *equal = l == r;
        *less = l < r;
    };
    // The left value's type decides, and the right one is converted to it. A number on the left
    // gets here only when the right side did not parse as one.
    switch (left.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        byValue(left.toLongLong(), right.toLongLong());
        return;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        byValue(left.toULongLong(), right.toULongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        byValue(left.toDouble(), right.toDouble());
        return;
    case QMetaType::QChar:
        byValue(left.toChar(), right.toChar());
        return;
    case QMetaType::QDate:
        byValue(left.toDate(), right.toDate());
        return;
    case QMetaType::QTime:
        byValue(left.toTime(), right.toTime());
        return;
    case QMetaType::QDateTime:
        byValue(left.toDateTime(), right.toDateTime());
        return;
    default: {
        // Text that differs only in case counts as equal, so the later sort columns can decide.
        const int c = left.toString().compare(right.toString(), Qt::CaseInsensitive);
        *equal = c == 0;
        *less = c < 0;
        return;
    }
    }
}

} // namespace

CHXSBrowseTreeItem::CHXSBrowseTreeItem(CPLBrowseInfo* browseInfo) : QStandardItem(), m_pBrowseInfo(browseInfo) {}

CHXSBrowseTreeItem::CHXSBrowseTreeItem(CPLBrowseInfo* browseInfo, const QString& text)
    : QStandardItem(text), m_pBrowseInfo(browseInfo)
{
}

CHXSBrowseTreeItem::CHXSBrowseTreeItem(CPLBrowseInfo* browseInfo, const QIcon& icon, const QString& text)
    : QStandardItem(icon, text), m_pBrowseInfo(browseInfo)
{
}

CHXSBrowseTreeItem::CHXSBrowseTreeItem(CPLBrowseInfo* browseInfo, int rows, int columns)
    : QStandardItem(rows, columns), m_pBrowseInfo(browseInfo)
{
}

CHXSBrowseTreeItem::~CHXSBrowseTreeItem() = default;

void CHXSBrowseTreeItem::appendRow(const QList<CHXSBrowseTreeItem*>& items)
{
    // A list of derived pointers does not convert to a list of QStandardItem pointers, so it is
    // rebuilt; the base call takes ownership of the items.
    QList<QStandardItem*> row;
    for (CHXSBrowseTreeItem* item : items)
        row.append(item);
    QStandardItem::appendRow(row);
}

// Derives the format from the length of each part, without looking at the characters: "12/5/20"
// gives "MM/d/yy" and "9:05:07" gives "h:mm:ss". Anything but three parts gives an empty string,
// as does an unknown kind, so "09:05" has no time format and cellDateTime takes midnight.
QString CHXSBrowseTreeItem::getDateTimeFormatOfString(const QString& value, const QString& kind) const
{
    const QString which = kind.toLower();
    if (which == QLatin1String("date")) {
        const QStringList parts = value.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.size() != 3)
            return QString();
        const QString month = parts.at(0).size() == 2 ? QStringLiteral("MM") : QStringLiteral("M");
        const QString day = parts.at(1).size() == 2 ? QStringLiteral("dd") : QStringLiteral("d");
        const QString year = parts.at(2).size() == 4 ? QStringLiteral("yyyy") : QStringLiteral("yy");
        return month + QLatin1Char('/') + day + QLatin1Char('/') + year;
    }
    if (which == QLatin1String("time")) {
        const QStringList parts = value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.size() != 3)
            return QString();
        const QString hour = parts.at(0).size() == 2 ? QStringLiteral("hh") : QStringLiteral("h");
        const QString minute = parts.at(1).size() == 2 ? QStringLiteral("mm") : QStringLiteral("m");
        const QString second = parts.at(2).size() == 2 ? QStringLiteral("ss") : QStringLiteral("s");
        return hour + QLatin1Char(':') + minute + QLatin1Char(':') + second;
    }
    return QString();
}

bool CHXSBrowseTreeItem::operator<(const QStandardItem& other) const
{
    const QStandardItemModel* owner = model();
    if (headerText(owner, column()) != kDateAndTime) {
        // Breaking ties needs the browse model; an item in no model, or in one of another class,
        // falls back to Qt's own comparison.
        if (const auto* browse = qobject_cast<const CHXSBrowseListItemModel*>(owner))
            return browse->lessThan(index(), other.index());
        return QStandardItem::operator<(other);
    }
    const QString mine = text().trimmed();
    if (mine.isEmpty())
        return false;
    const QDateTime left = cellDateTime(*this, mine);
    const QDateTime right = cellDateTime(*this, other.text().trimmed());
    if (!left.isValid() || !right.isValid())
        return false;
    return left < right;
}

CHXSBrowseListItemModel::CHXSBrowseListItemModel(QObject* parent) : QStandardItemModel(parent) {}

CHXSBrowseListItemModel::~CHXSBrowseListItemModel() = default;

void CHXSBrowseListItemModel::setEnableMultiSort(bool enable)
{
    // The column list is left as it is: after switching off, lessThan stops breaking ties at once,
    // and the next sort() cuts the list to one column.
    m_bMultiSort = enable;
}

void CHXSBrowseListItemModel::appendRow(const QList<CHXSBrowseTreeItem*>& items)
{
    QList<QStandardItem*> row;
    for (CHXSBrowseTreeItem* item : items)
        row.append(item);
    QStandardItemModel::appendRow(row);
}

void CHXSBrowseListItemModel::sort(int column, Qt::SortOrder order)
{
    if (m_bMultiSort) {
        for (const _tagSortColumn& entry : m_lstSortColumns) {
            if (entry.column == column) {
                // The entry is copied and the loop left right after the removal, because removing
                // changes the list being walked and "entry" refers into it.
                const _tagSortColumn found = entry;
                m_lstSortColumns.removeAll(found);
                break;
            }
        }
    } else {
        m_lstSortColumns.clear();
    }
    _tagSortColumn clicked;
    clicked.column = column;
    clicked.order = order;
    // With multi-sort on, the newest column goes last and the earliest stays primary: sorting by 2
    // and then 5 gives [2, 5] and sorts on 2; sorting by 2 again gives [5, 2] and sorts on 5.
    m_lstSortColumns.append(clicked);

    for (int c = 0; c < columnCount(); ++c) {
        QStandardItem* header = horizontalHeaderItem(c);
        if (!header)
            continue;
        QFont font = header->font();
        // Set back to normal first, so that a column dropped from the sort loses its bold header.
        font.setWeight(QFont::Normal);
        for (const _tagSortColumn& entry : m_lstSortColumns) {
            if (entry.column == c)
                font.setWeight(QFont::Bold);
        }
        header->setFont(font);
    }
    const _tagSortColumn primary = m_lstSortColumns.first();
    QStandardItemModel::sort(primary.column, primary.order);
}

bool CHXSBrowseListItemModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int role = sortRole();
    const QVariant l = left.model() ? left.data(role) : QVariant();
    const QVariant r = right.model() ? right.data(role) : QVariant();
    const bool tieBreak = m_bMultiSort && m_lstSortColumns.size() >= 2;
    if (!l.isValid() && !r.isValid())
        return false;
    bool equal = false;
    bool less = false;
    compareValues(l, r, &equal, &less);
    if (equal && tieBreak)
        return stableLessThan(left, right);
    return less;
}

bool CHXSBrowseListItemModel::stableLessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (m_lstSortColumns.isEmpty())
        return false;
    const Qt::SortOrder primaryOrder = m_lstSortColumns.first().order;
    const int role = sortRole();
    for (const _tagSortColumn& entry : m_lstSortColumns) {
        const QModelIndex l = left.sibling(left.row(), entry.column);
        const QModelIndex r = right.sibling(right.row(), entry.column);
        bool equal = false;
        bool less = false;
        if (headerText(this, entry.column) == kDateAndTime && l.isValid() && r.isValid()) {
            // getDateTimeFormatOfString uses no state of its item, so a temporary one without
            // browse info will do.
            const CHXSBrowseTreeItem formats(nullptr);
            const QDateTime ld = cellDateTime(formats, l.data(role).toString());
            const QDateTime rd = cellDateTime(formats, r.data(role).toString());
            const bool earlier = ld.isValid() && rd.isValid() && ld < rd;
            const bool later = ld.isValid() && rd.isValid() && rd < ld;
            // A date that cannot be read counts as equal here, which leaves the decision to the
            // next column.
            equal = !earlier && !later;
            less = earlier;
        } else {
            compareValues(l.isValid() ? l.data(role) : QVariant(), r.isValid() ? r.data(role) : QVariant(),
                          &equal, &less);
        }
        if (equal)
            continue;
        // Qt sorts in descending order by swapping the two operands, which would also reverse the
        // later columns; a column whose order differs from the primary one is therefore inverted.
        // With a descending primary and this column ascending, rows holding 3 and 7 arrive as left
        // 7, right 3: less is false, the result is true, and 3 goes first. Equal values have
        // already moved on, so !less means greater.
        return entry.order == primaryOrder ? less : !less;
    }
    return false;
}
