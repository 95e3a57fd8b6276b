// Browse list model: numbers and texts, the "Date and Time" column, multi-column sorting with
// orders per column, stable ties, child rows and bold sort headers.

#include "hxtoolkit/browse/CHXSBrowseListItemModel.h"

#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

namespace {

/// A model with the given headers and rows of cell texts.
void fill(CHXSBrowseListItemModel& model, const QStringList& headers, const QList<QStringList>& rows)
{
    // The header texts go in before the rows because the tests address columns by these labels'
    // positions, and the "Date and Time" label names the column whose cells are dates.
    model.setHorizontalHeaderLabels(headers);
    for (const QStringList& row : rows) {
        QList<CHXSBrowseTreeItem*> items;
        // The items are allocated without a parent and not deleted here: appendRow hands the whole
        // row over to the model.
        for (const QString& text : row)
            items.append(new CHXSBrowseTreeItem(nullptr, text));
        model.appendRow(items);
    }
}

// Reads the display texts of one column from top to bottom, so a test can compare the row order
// after a sort with a plain list. With the default parent it reads the top-level rows; with the
// index of an item it reads that item's child rows.
QStringList column(const CHXSBrowseListItemModel& model, int c, const QModelIndex& parent = QModelIndex())
{
    QStringList out;
    for (int r = 0; r < model.rowCount(parent); ++r)
        out.append(model.index(r, c, parent).data().toString());
    return out;
}

} // namespace

TEST(BrowseListModelTest, Sort_NumbersAndTexts_NumericThenCaseInsensitive)
{
    CHXSBrowseListItemModel model;
    fill(model, {QStringLiteral("Value")}, {{QStringLiteral("10")}, {QStringLiteral("9")}, {QStringLiteral("100")}});
    // Compared as text these cells would come out as 10, 100, 9, so the expected 9, 10, 100 shows
    // that cells holding numbers are compared by value.
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(column(model, 0), (QStringList {QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("100")}));

    CHXSBrowseListItemModel texts;
    fill(texts, {QStringLiteral("Name")}, {{QStringLiteral("beta")}, {QStringLiteral("abc")}, {QStringLiteral("9")}, {QStringLiteral("Alpha")}});
    // A case-sensitive comparison would put "Alpha" before "abc" because capitals have lower
    // codes. Ignoring case, "abc" comes first since b precedes l, and the digit stays ahead of the
    // letters.
    texts.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(column(texts, 0),
              (QStringList {QStringLiteral("9"), QStringLiteral("abc"), QStringLiteral("Alpha"), QStringLiteral("beta")}));
}

TEST(BrowseListModelTest, DateColumn_Formats_ChronologicalOrder)
{
    CHXSBrowseListItemModel model;
    // The formats are mixed on purpose. As text "01/01/2020" would precede "12/31/2019", and the
    // two-digit year in "01/05/20" has to count as 2020, since as 1920 it would sort first.
    // "1/5/2020" has no time and must come before 10:00:00 of the same day.
    fill(model, {QStringLiteral("Date and Time")},
         {{QStringLiteral("01/01/2020 00:00:01")}, {QStringLiteral("12/31/2019 23:59:59")}, {QStringLiteral("1/5/2020")},
          {QStringLiteral("01/05/20 10:00:00")}, {QString()}});
    model.sort(0, Qt::AscendingOrder);
    const QStringList sorted = column(model, 0);
    EXPECT_LT(sorted.indexOf(QStringLiteral("12/31/2019 23:59:59")), sorted.indexOf(QStringLiteral("01/01/2020 00:00:01")));
    EXPECT_LT(sorted.indexOf(QStringLiteral("01/01/2020 00:00:01")), sorted.indexOf(QStringLiteral("1/5/2020")));
    EXPECT_LT(sorted.indexOf(QStringLiteral("1/5/2020")), sorted.indexOf(QStringLiteral("01/05/20 10:00:00")));

    CHXSBrowseTreeItem item(nullptr);
    // The format follows the number of digits in the text: one digit gives M, d or h, two give MM
    // or dd, and a two-digit year gives yy. The kind is matched without regard to case. A text
    // with dashes or an unknown kind gives an empty string.
    EXPECT_EQ(item.getDateTimeFormatOfString(QStringLiteral("1/5/2020"), QStringLiteral("date")), QStringLiteral("M/d/yyyy"));
    EXPECT_EQ(item.getDateTimeFormatOfString(QStringLiteral("01/05/20"), QStringLiteral("DATE")), QStringLiteral("MM/dd/yy"));
    EXPECT_EQ(item.getDateTimeFormatOfString(QStringLiteral("9:05:00"), QStringLiteral("time")), QStringLiteral("h:mm:ss"));
    EXPECT_EQ(item.getDateTimeFormatOfString(QStringLiteral("2020-01-05"), QStringLiteral("date")), QString());
    EXPECT_EQ(item.getDateTimeFormatOfString(QStringLiteral("1/5/2020"), QStringLiteral("other")), QString());

    // Positions in sorted serve as model rows here, which holds because the model is not sorted
    // again after the list was read.
    QStandardItem* empty = model.itemFromIndex(model.index(sorted.indexOf(QString()), 0));
    QStandardItem* dated = model.itemFromIndex(model.index(sorted.indexOf(QStringLiteral("1/5/2020")), 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(*empty < *dated); // an empty cell is never less than another
}

TEST(BrowseListModelTest, MultiSort_ShiftClicks_SecondColumnInItsOwnOrder)
{
    CHXSBrowseListItemModel model;
    fill(model, {QStringLiteral("Id"), QStringLiteral("Group"), QStringLiteral("Tag"), QStringLiteral("Score")},
         {{QStringLiteral("r1"), QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("1")},
          {QStringLiteral("r2"), QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("5")},
          {QStringLiteral("r3"), QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("7")},
          {QStringLiteral("r4"), QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("3")}});
    model.sort(1, Qt::AscendingOrder);
    // Switched on after the first sort, so that Group stays the primary column and the next sort
    // adds Score behind it instead of replacing it.
    model.setEnableMultiSort(true);
    model.sort(3, Qt::DescendingOrder);
    // Group ascending puts the a rows first, and Score descending orders them within the group: r3
    // (7) before r2 (5), then r4 (3) before r1 (1).
    EXPECT_EQ(column(model, 0),
              (QStringList {QStringLiteral("r3"), QStringLiteral("r2"), QStringLiteral("r4"), QStringLiteral("r1")}));
    for (int c = 0; c < 4; ++c) {
        const bool bold = c == 1 || c == 3;
        EXPECT_EQ(model.horizontalHeaderItem(c)->font().weight(), bold ? QFont::Bold : QFont::Normal) << c;
    }

    // Shift-click on the primary column: it moves to the end, the other becomes primary.
    model.sort(1, Qt::DescendingOrder);
    // The list goes from columns 1, 3 to 3, 1. A repeated column is moved, not added twice, so the
    // size stays 2.
    ASSERT_EQ(model.sortColumns().size(), 2);
    EXPECT_EQ(model.sortColumns().at(0).column, 3);
    EXPECT_EQ(model.sortColumns().at(1).column, 1);

    // With multi-sort off, the next sort discards the collected columns and keeps just its own,
    // and the headers that were bold before go back to normal weight.
    model.setEnableMultiSort(false);
    model.sort(0, Qt::DescendingOrder);
    ASSERT_EQ(model.sortColumns().size(), 1);
    EXPECT_EQ(column(model, 0),
              (QStringList {QStringLiteral("r4"), QStringLiteral("r3"), QStringLiteral("r2"), QStringLiteral("r1")}));
    EXPECT_EQ(model.horizontalHeaderItem(3)->font().weight(), QFont::Normal);
}

TEST(BrowseListModelTest, Sort_EqualRows_KeepTheirOrder)
{
    CHXSBrowseListItemModel model;
    fill(model, {QStringLiteral("Id"), QStringLiteral("Group")},
         {{QStringLiteral("r1"), QStringLiteral("a")}, {QStringLiteral("r2"), QStringLiteral("a")},
          {QStringLiteral("r3"), QStringLiteral("a")}});
    model.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(column(model, 0), (QStringList {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")}));
    // Descending order must not be made by reversing the ascending result: with equal groups that
    // would give r3, r2, r1.
    model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(column(model, 0), (QStringList {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")}));
}

TEST(BrowseListModelTest, Sort_SequenceRow_ChildRowsSortedToo)
{
    CHXSBrowseListItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("Name")});
    int info = 0;
    // The address of a local int serves as the browse info. The test compares the pointer and does
    // not read through it.
    auto* sequence = new CHXSBrowseTreeItem(reinterpret_cast<CPLBrowseInfo*>(&info), QStringLiteral("Sequence"));
    model.appendRow(QList<CHXSBrowseTreeItem*> {sequence});
    for (const char* name : {"c", "a", "b"})
        sequence->appendRow(QList<CHXSBrowseTreeItem*> {new CHXSBrowseTreeItem(nullptr, QString::fromLatin1(name))});
    model.sort(0, Qt::AscendingOrder);
    // The parent index is taken after the sort; the single top-level row is still row 0.
    EXPECT_EQ(column(model, 0, model.index(0, 0)), (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // The item pointer is used again after the sort, so sorting has to move the existing items and
    // not rebuild them, or the browse info they carry would be lost.
    EXPECT_EQ(sequence->getBrowseInfo(), reinterpret_cast<CPLBrowseInfo*>(&info));
}
