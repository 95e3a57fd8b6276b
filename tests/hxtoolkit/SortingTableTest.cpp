// The sorting table: sorting follows the table's visibility, and the first show sorts once.

#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <gtest/gtest.h>

#include <QHeaderView>

namespace {

// Appends one row per text, so column 0 keeps the insertion number ("0", "1", "2") whatever order
// the rows take later. Relies on sorting being off in the table: with it on, QTableWidget may move
// the row once an item is set, and the next setItem would hit another row.
void fill(CHXSSortingTable& table, const QStringList& column1)
{
    table.setColumnCount(2);
    for (const QString& text : column1) {
        const int row = table.rowCount();
        table.insertRow(row);
        table.setItem(row, 0, new QTableWidgetItem(QString::number(row)));
        table.setItem(row, 1, new QTableWidgetItem(text));
    }
}

QStringList column(const CHXSSortingTable& table, int c)
{
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row)
        texts << table.item(row, c)->text();
    return texts;
}

} // namespace

TEST(SortingTableTest, Show_SortingRequestedWhileHidden_SortsByColumnOneOnce)
{
    CHXSSortingTable table;
    table.setSortingEnabled(true);
    fill(table, {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_FALSE(table.isSortingEnabled()) << "hidden: the request waits";
    EXPECT_EQ(column(table, 1), (QStringList {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    table.show();
    EXPECT_TRUE(table.isSortingEnabled());
    // The first show sorts by column 1, ascending: c, a, b becomes a, b, c.
    EXPECT_EQ(column(table, 1), (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    // A later show only switches sorting on again, by the current column and order.
    table.hide();
    EXPECT_FALSE(table.isSortingEnabled());
    // Moves the current column away from 1 while hidden. Were the next show to sort by column 1
    // again, column 0 would read 1, 2, 0 and not 2, 1, 0.
    table.sortByColumn(0, Qt::DescendingOrder);
    table.show();
    EXPECT_EQ(table.horizontalHeader()->sortIndicatorSection(), 0);
    EXPECT_EQ(column(table, 0), (QStringList {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0")}));
}

TEST(SortingTableTest, Show_NoRequest_KeepsInsertionOrder)
{
    CHXSSortingTable unsorted;
    fill(unsorted, {QStringLiteral("b"), QStringLiteral("a")});
    unsorted.show();
    EXPECT_FALSE(unsorted.isSortingEnabled());
    EXPECT_EQ(column(unsorted, 1), (QStringList {QStringLiteral("b"), QStringLiteral("a")}));
}
