/*
 * Implements the cells, the view and the model of a sortable folder list. Cells take the standard
 * ordering except under a header reading "Date and Time", where both texts are parsed into
 * date-times and compared. The parsing format is derived from each text itself, so one column may
 * mix one- and two-digit parts. Cells only point to their folder's record and leave its lifetime
 * to the dialog.
 */
#include "browser/CVolBrowseTreeItem.h"

#include <QDateTime>
#include <QKeyEvent>

CVolBrowseTreeItem::CVolBrowseTreeItem(CVolBrowserInfo* pInfo) : m_pBrowseInfo(pInfo) {}

CVolBrowseTreeItem::CVolBrowseTreeItem(CVolBrowserInfo* pInfo, const QString& strText)
    : QStandardItem(strText), m_pBrowseInfo(pInfo)
{
}

CVolBrowseTreeItem::CVolBrowseTreeItem(CVolBrowserInfo* pInfo, const QIcon& oIcon, const QString& strText)
    : QStandardItem(oIcon, strText), m_pBrowseInfo(pInfo)
{
}

CVolBrowseTreeItem::CVolBrowseTreeItem(CVolBrowserInfo* pInfo, int nRows, int nColumns)
    : QStandardItem(nRows, nColumns), m_pBrowseInfo(pInfo)
{
}

// The record belongs to the dialog.
CVolBrowseTreeItem::~CVolBrowseTreeItem() = default;

QString CVolBrowseTreeItem::getDateTimeFormatOfString(QString strValue, QString strKind) const
{
    const QString strLower = strKind.toLower();
    const auto part = [](const QString& s, const char* pszTwo, const char* pszOther) {
        return QLatin1String(s.size() == 2 ? pszTwo : pszOther);
    };
    if (strLower == QLatin1String("date")) {
        const QStringList parts = strValue.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.size() != 3)
            return QString();
        // The length of each part picks its format: "3/14/2021" gives "M/dd/yyyy", and "03/14/21"
        // gives "MM/dd/yy". The order is month, day, year throughout.
        return part(parts[0], "MM", "M") + QLatin1Char('/') + part(parts[1], "dd", "d") + QLatin1Char('/') +
               QLatin1String(parts[2].size() == 4 ? "yyyy" : "yy");
    }
    if (strLower == QLatin1String("time")) {
        const QStringList parts = strValue.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.size() != 3)
            return QString();
        // "9:05:30" gives "h:mm:ss".
        return part(parts[0], "hh", "h") + QLatin1Char(':') + part(parts[1], "mm", "m") + QLatin1Char(':') +
               part(parts[2], "ss", "s");
    }
    return QString();
}

QDateTime CVolBrowseTreeItem::dateTimeOf(const QString& strText) const
{
    const QStringList parts = strText.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QDateTime();
    const QDate date = QDate::fromString(parts[0], getDateTimeFormatOfString(parts[0], QStringLiteral("date")));
    // An unusable first word makes the whole result invalid, which operator< tests for.
    if (!date.isValid())
        return QDateTime();
    QTime time;
    if (parts.size() > 1)
        time = QTime::fromString(parts[1], getDateTimeFormatOfString(parts[1], QStringLiteral("time")));
    // A date with a missing or unreadable time counts as that day's midnight.
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::LocalTime);
}

bool CVolBrowseTreeItem::operator<(const QStandardItem& other) const
{
    // An item outside a model, or in a column without a header item, has no heading to go by and
    // takes the standard ordering.
    const QStandardItem* pHeader = model() ? model()->horizontalHeaderItem(column()) : nullptr;
    if (!pHeader || pHeader->text() != QLatin1String("Date and Time"))
        return QStandardItem::operator<(other);
    const QString strMine = text().trimmed();
    if (strMine.isEmpty())
        return false;
    const QDateTime a = dateTimeOf(strMine), b = dateTimeOf(other.text());
    // Unreadable texts count as equal to everything.
    if (!a.isValid() || !b.isValid())
        return false;
    // Negative when this item is earlier: 3 May against 5 May gives -2, so it is less. Seconds
    // decide only within one day, 09:59:00 against 10:00:00 giving -60.
    qint64 d = b.daysTo(a);
    if (d == 0)
        d = b.secsTo(a);
    return d < 0;
}

void CVolBrowseTreeItem::appendRow(QList<CVolBrowseTreeItem*>& items)
{
    // A list of derived pointers does not convert to a list of base pointers, hence the copy. The
    // inserted items then belong to this item.
    QList<QStandardItem*> row;
    for (CVolBrowseTreeItem* pItem : items)
        row << pItem;
    insertRow(rowCount(), row);
}

CVolBrowserTree::CVolBrowserTree(QWidget* pParent) : QTreeView(pParent) {}

CVolBrowserTree::~CVolBrowserTree() = default;

void CVolBrowserTree::keyPressEvent(QKeyEvent* pEvent)
{
    // The base class moves the current row first, so the signal carries the new index.
    QTreeView::keyPressEvent(pEvent);
    emit onCurrentSelectionChanged(currentIndex());
}

void CVolBrowseListItemModel::appendRow(QList<CVolBrowseTreeItem*>& items)
{
    QList<QStandardItem*> row;
    for (CVolBrowseTreeItem* pItem : items)
        row << pItem;
    QStandardItemModel::appendRow(row);
}
