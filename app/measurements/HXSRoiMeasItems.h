#pragma once
/// \brief The sortable cells of the ROI measurement tables and items of the plot trees.
///
/// Plain text order would put "ROI 10" before "ROI 2", dates in the order of their digits and
/// numbers by their first character. A table cell orders by its column's heading: ROI names by
/// their number, "Date and Time" chronologically, numbers numerically, other texts as text, with
/// equal texts decided by the first other column of the two rows that differs. The keys a cell
/// sorts by are computed once from its text and kept until the text changes, so a sort parses
/// nothing per comparison. A tree item orders by the first run of digits of its first column.
///
/// A filled row links its cells (linkRow): each cell then knows its column and the other cells of
/// its row without asking the table, whose own lookup searches every cell once a sort has moved
/// them. Unlinked cells (a plain fill) ask the table as before. A change of the text through
/// setData (setText included) renews the keys.

#include <QDateTime>
#include <QString>
#include <QTableWidgetItem>
#include <QTreeWidgetItem>
#include <QVector>

#include <memory>

class CHXSRoiMeasTableItem : public QTableWidgetItem {
public:
    /// The item type of these cells (QTableWidgetItem::type()).
    static constexpr int kType = QTableWidgetItem::UserType + 1;

    explicit CHXSRoiMeasTableItem(const QString& strText);
    /// A copy of the cell's text, roles and keys, linked to no row.
    CHXSRoiMeasTableItem(const CHXSRoiMeasTableItem& other);
    CHXSRoiMeasTableItem& operator=(const CHXSRoiMeasTableItem&) = delete;
    ~CHXSRoiMeasTableItem() override;

    QTableWidgetItem* clone() const override;

    /// \a pItem as a measurement cell, or null when it is another kind of item.
    static CHXSRoiMeasTableItem* cast(QTableWidgetItem* pItem)
    {
        return pItem && pItem->type() == kType ? static_cast<CHXSRoiMeasTableItem*>(pItem) : nullptr;
    }
    static const CHXSRoiMeasTableItem* cast(const QTableWidgetItem* pItem)
    {
        return pItem && pItem->type() == kType ? static_cast<const CHXSRoiMeasTableItem*>(pItem) : nullptr;
    }

    bool operator<(const QTableWidgetItem& other) const override;
    /// Keeps the sort keys in step with the text.
    void setData(int nRole, const QVariant& value) override;
    /// The cell's text as its sort keys hold it (the same as text(), without a copy through the
    /// item's value store).
    const QString& cellText() const { return keys().text; }
    /// Links the cells of one table row, placed at the columns of their positions in \a lstCells
    /// (null entries for empty cells). Call after the cells are set in the row.
    static void linkRow(const QVector<CHXSRoiMeasTableItem*>& lstCells);
    /// The QDateTime::fromString pattern matching the shape of \a strText ("3/7/2019 9:05:00" gives
    /// "M/d/yyyy h:mm:ss"); empty when the text has no date shape.
    QString getDateTimeFormatOfString(QString strText) const;

private:
    struct Keys {
        QString text;
        int firstBlank = -1;    ///< the first blank: the text has two parts or more at blanks
        int roiNumber = 0;      ///< the number of the second part
        bool blank = true;      ///< the trimmed text is empty
        bool hasDate = false;   ///< the trimmed text is a date
        qint64 dateKey = 0;     ///< the date's day and time as one number of milliseconds
        bool hasNumber = false;
        double number = 0.0;
    };
    const Keys& keys() const;
    /// The rules of the heading's kind for two cells of one column, without the row tie-break.
    static int compareByHeading(const QString& strHeading, const Keys& a, const Keys& b, bool* pbDecided);

    /// The cells of a linked row by column; a cell that goes clears its own place.
    struct RowLink {
        QVector<CHXSRoiMeasTableItem*> cells;
    };

    mutable Keys m_oKeys;
    mutable bool m_bKeysValid = false;
    int m_nColumn = -1;
    std::shared_ptr<RowLink> m_pRow;
};

class CHXSRoiMeasTreeItem : public QTreeWidgetItem {
public:
    CHXSRoiMeasTreeItem(QTreeWidget* pTree, const QStringList& lstTexts);
    CHXSRoiMeasTreeItem(QTreeWidgetItem* pParent, const QStringList& lstTexts);
    ~CHXSRoiMeasTreeItem() override;

    bool operator<(const QTreeWidgetItem& other) const override;
};

/// The date-time pattern rule of the measurement tables, free for reuse.
QString measDateTimeFormatOfString(const QString& strText);
