// The order of measurement table cells and plot tree items, sorted by a real table and tree.

#include "AppTestSupport.h"

#include "measurements/HXSRoiMeasItems.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

/// A one-column table with the heading and two cells; whether the first sorts before the second.
bool less(const QString& heading, const QString& a, const QString& b)
{
    // The cells must sit in a table with a heading, because the heading text selects the rule they
    // are compared by. The table owns the items and deletes them on return.
    QTableWidget table(2, 1);
    table.setHorizontalHeaderItem(0, new QTableWidgetItem(heading));
    table.setItem(0, 0, new CHXSRoiMeasTableItem(a));
    table.setItem(1, 0, new CHXSRoiMeasTableItem(b));
    return *table.item(0, 0) < *table.item(1, 0);
}

} // namespace

TEST(MeasurementItems, TableCellOrder_ByHeadingRules)
{
    // Each pair is compared both ways, and false in both directions means a tie. Numbers in names
    // count as numbers, so "ROI 9" precedes "ROI 10". With equal numbers the text decides, so "Bkg
    // 3" precedes "ROI 3". "N/A" ties with a date but comes after a number.
    struct Case {
        const char* heading;
        const char* a;
        const char* b;
        bool aFirst;
        bool bFirst;
    } cases[] = {
        {"ROI", "ROI 9", "ROI 10", true, false},
        {"ROI", "ROI", "ROI 1", true, false},
        {"ROI", "ROI 3", "Bkg 3", false, true},
        {"ROI Label", "left 2", "left 12", true, false},
        {"ROI Label", "left", "Left", false, true},
        {"Date and Time", "12/31/2018 23:59:59", "1/1/2019 0:00:00", true, false},
        {"Date and Time", "01/01/2019 10:00:00", "01/01/2019 09:59:59", false, true},
        {"Date and Time", "N/A", "01/01/2019 09:59:59", false, false},
        {"Total Counts", "9.5", "10", true, false},
        {"Total Counts", "N/A", "3.2", false, true},
        {"Total Counts", "1.000e+02", "9.000e+01", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(less(c.heading, c.a, c.b), c.aFirst) << c.heading << ": " << c.a << " < " << c.b;
        // The swapped comparison guards the ordering itself: if both directions were true, sorting
        // by it would be undefined.
        EXPECT_EQ(less(c.heading, c.b, c.a), c.bFirst) << c.heading << ": " << c.b << " < " << c.a;
    }
}

TEST(MeasurementItems, TableSort_EqualTextsTieBreakAndRealSort)
{
    QTableWidget table(3, 2);
    table.setHorizontalHeaderItem(0, new QTableWidgetItem("Total Counts"));
    table.setHorizontalHeaderItem(1, new QTableWidgetItem("ROI"));
    // Two rows share "N/A" in the first column and differ in the second, which makes them a tie
    // there that only another column can settle.
    const char* rows[3][2] = {{"N/A", "ROI 10"}, {"N/A", "ROI 2"}, {"5", "ROI 1"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            table.setItem(r, c, new CHXSRoiMeasTableItem(rows[r][c]));
    // Equal "N/A" cells: the ROI column decides by its own rule.
    EXPECT_FALSE(*table.item(0, 0) < *table.item(1, 0));
    // "ROI 2" precedes "ROI 10" by number. Compared as text, the result would be the other way
    // round.
    EXPECT_TRUE(*table.item(1, 0) < *table.item(0, 0));
    table.sortItems(1, Qt::AscendingOrder);
    EXPECT_EQ(table.item(0, 1)->text(), "ROI 1");
    EXPECT_EQ(table.item(2, 1)->text(), "ROI 10");
    // The keys follow a changed text.
    table.item(0, 1)->setText("ROI 30");
    // After the first sort the column reads 1, 2, 10. With the first cell now "ROI 30", a sort key
    // kept from the old text would leave it on top instead of moving it to the end.
    table.sortItems(1, Qt::AscendingOrder);
    EXPECT_EQ(table.item(2, 1)->text(), "ROI 30");
    // A cell that is in no table is never less.
    CHXSRoiMeasTableItem loose("1");
    // Without a table there is no heading to choose a rule by, so the answer is false whichever
    // side the loose cell is on.
    EXPECT_FALSE(loose < *table.item(0, 0));
    EXPECT_FALSE(*table.item(0, 0) < loose);
}

TEST(MeasurementItems, LinkedRows_TieBreakFollowsTheRowsThroughSorts)
{
    // The same data runs with and without linkRow, and the expected orders are identical: linking
    // may change how the other cells of a row are reached, but not the result.
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked rows" : "plain cells");
        QTableWidget table(4, 3);
        table.setHorizontalHeaderItem(0, new QTableWidgetItem("Total Counts"));
        table.setHorizontalHeaderItem(1, new QTableWidgetItem("ROI"));
        table.setHorizontalHeaderItem(2, new QTableWidgetItem("Date and Time"));
        const char* rows[4][3] = {{"N/A", "ROI 10", "1/2/2019 0:00:00"},
                                  {"N/A", "ROI 2", "12/31/2018 23:59:59"},
                                  {"5", "ROI 1", "1/1/2019 0:00:00"},
                                  {"N/A", "ROI 7", "1/1/2019 0:00:01"}};
        for (int r = 0; r < 4; ++r) {
            // Collected in column order, one list per row, as linkRow takes the cells of a whole
            // row at once.
            QVector<CHXSRoiMeasTableItem*> cells;
            for (int c = 0; c < 3; ++c) {
                cells << new CHXSRoiMeasTableItem(rows[r][c]);
                table.setItem(r, c, cells.last());
            }
            if (linked)
                CHXSRoiMeasTableItem::linkRow(cells);
        }
        auto column = [&table](int c) {
            QStringList texts;
            for (int r = 0; r < table.rowCount(); ++r)
                texts << table.item(r, c)->text();
            return texts;
        };
        // Sorts that move the rows, then one whose equal texts the other columns decide.
        table.sortItems(2, Qt::AscendingOrder);
        // By date, "ROI 2" from the last day of 2018 leads. "ROI 1" and "ROI 7" follow one second
        // apart, and "ROI 10" is a day later.
        EXPECT_EQ(column(1), QStringList({"ROI 2", "ROI 1", "ROI 7", "ROI 10"}));
        // Leaves the rows as 10, 7, 2, 1, the reverse of what comes next. A sort that merely kept
        // equal rows in place would then fail the check.
        table.sortItems(1, Qt::DescendingOrder);
        table.sortItems(0, Qt::AscendingOrder);
        // "5" sorts before the "N/A" cells, which brings "ROI 1" to the top. The three equal cells
        // are then ordered by their ROI numbers 2, 7 and 10.
        EXPECT_EQ(column(1), QStringList({"ROI 1", "ROI 2", "ROI 7", "ROI 10"}));
        // The date moved along with its row, so the tie-break used cells that really belong
        // together after the sorts.
        EXPECT_EQ(column(2).first(), QStringLiteral("1/1/2019 0:00:00"));
        // Fewer columns: the cells that went are no longer consulted.
        table.setColumnCount(1);
        // Reducing the column count deleted the other cells, so following a link to one of them
        // would reach freed memory. The "N/A" cells are now plain ties, and descending order puts
        // "5" last.
        table.sortItems(0, Qt::DescendingOrder);
        EXPECT_EQ(table.item(3, 0)->text(), QStringLiteral("5"));
    }
}

TEST(MeasurementItems, Clone_AMeasurementCellOrderedByItsOwnRulesAndInNoRow)
{
    // A table that makes cells from a prototype clones it: the copies are cells of the same kind.
    QTableWidget table(2, 2);
    table.setHorizontalHeaderItem(0, new QTableWidgetItem("ROI"));
    table.setHorizontalHeaderItem(1, new QTableWidgetItem("Total Counts"));
    QVector<CHXSRoiMeasTableItem*> cells {new CHXSRoiMeasTableItem("ROI 10"), new CHXSRoiMeasTableItem("5")};
    table.setItem(0, 0, cells.at(0));
    table.setItem(0, 1, cells.at(1));
    CHXSRoiMeasTableItem::linkRow(cells);
    // The source cell is linked to the "5" beside it. The copy must not take that link over,
    // because it goes into a different row.
    QTableWidgetItem* copy = cells.at(0)->clone();
    ASSERT_NE(CHXSRoiMeasTableItem::cast(copy), nullptr);
    EXPECT_EQ(CHXSRoiMeasTableItem::cast(copy)->cellText(), "ROI 10");
    // Changed after cloning, so the copy has to be ordered by its own text and not by anything
    // kept from "ROI 10".
    copy->setText("ROI 9");
    table.setItem(1, 0, copy);
    table.setItem(1, 1, new CHXSRoiMeasTableItem("7"));
    table.sortItems(0, Qt::AscendingOrder);
    EXPECT_EQ(table.item(0, 0)->text(), "ROI 9") << "ROI numbers, not text order";
    // "5" has moved down together with "ROI 10", so whole rows were exchanged.
    EXPECT_EQ(table.item(1, 1)->text(), "5");
    // A plain item is no measurement cell.
    QTableWidgetItem plain("ROI 1");
    // A null result is how callers tell a plain table item from a measurement cell.
    EXPECT_EQ(CHXSRoiMeasTableItem::cast(&plain), nullptr);
}

TEST(MeasurementItems, DateTimePattern_Table)
{
    // The number of digits picks the pattern letters: "9:05:00" gives "h:mm:ss" and "03" gives
    // "MM". The text before the space is taken as the date, so a lone time gives an empty pattern,
    // while "a 12:30:45" keeps the space and the time pattern. Three parts give nothing.
    const char* cases[][2] = {
        {"3/7/2019 9:05:00", "M/d/yyyy h:mm:ss"},
        {"03/17/19", "MM/dd/yy"},
        {"12:30:45", ""},
        {"1/2/2019 x 10:00:00", ""},
        {"", ""},
        {"a 12:30:45", " hh:mm:ss"},
    };
    // The item's own text plays no part, as the method works on the string passed to it.
    CHXSRoiMeasTableItem item("x");
    for (const auto& c : cases)
        EXPECT_EQ(item.getDateTimeFormatOfString(c[0]), QString::fromLatin1(c[1])) << c[0];
}

TEST(MeasurementItems, DateOrder_AgreesWithParsingByThePattern)
{
    // The cells read their dates field by field; the order must be the one a date-time parse by
    // the cell's own pattern gives (days first, then seconds; unreadable dates order as equal).
    const QStringList texts = {"1/2/2019 0:00:00", "01/02/2019 00:00:01", "12/31/18 23:59:59", "2/29/2020 12:00:00",
                               "2/30/2020 12:00:00", "13/1/2019 1:00:00", "1/1/219 1:00:00", "1/1/2019 24:00:00",
                               "1/1/2019", "1/1/2019  1:00:00", "1//1/2019 1:00:00", "N/A", "1/1/2019 1:00"};
    // The reference result: a full Qt parse by the pattern derived from the text itself. Text that
    // does not fit, such as February 30 or month 13, gives an invalid date.
    auto parsed = [](const QString& text) {
        const QString trimmed = text.trimmed();
        return QDateTime::fromString(trimmed, measDateTimeFormatOfString(trimmed));
    };
    // Compares each of the 13 texts with all of them, itself included, which makes 169 ordered
    // pairs covering both directions and equality.
    for (const QString& a : texts) {
        for (const QString& b : texts) {
            const QDateTime da = parsed(a);
            const QDateTime db = parsed(b);
            // Stays 0 when either date is invalid, and so stands for a tie.
            qint64 d = 0;
            if (da.isValid() && db.isValid()) {
                // Negative when a is the earlier day. The seconds matter only on the same day:
                // "1/2/2019 0:00:00" against "01/02/2019 00:00:01" gives 0 days and then -1
                // second, so a comes first.
                d = db.daysTo(da);
                if (d == 0)
                    d = db.secsTo(da);
            }
            EXPECT_EQ(less("Date and Time", a, b), d < 0) << a.toStdString() << " < " << b.toStdString();
        }
    }
}

TEST(MeasurementItems, TreeOrder_FirstDigitRun)
{
    QTreeWidget tree;
    // Each item is created with its parent, which then owns it, so nothing is deleted here.
    auto* click2 = new CHXSRoiMeasTreeItem(&tree, {"Click 2"});
    auto* click10 = new CHXSRoiMeasTreeItem(&tree, {"Click 10"});
    auto* sequence = new CHXSRoiMeasTreeItem(&tree, {"Sequence"});
    auto* roi1 = new CHXSRoiMeasTreeItem(click2, {"ROI 1"});
    auto* bkg1 = new CHXSRoiMeasTreeItem(click2, {"Bkg 1"});
    EXPECT_TRUE(*click2 < *click10);
    EXPECT_FALSE(*click10 < *click2);
    // A text without digits comes before the numbered ones.
    EXPECT_TRUE(*sequence < *click10);
    EXPECT_FALSE(*click10 < *sequence);
    // Both contain the number 1 and the words are not compared, so they tie. Table cells under
    // "ROI" differ here, since their text settles equal numbers.
    EXPECT_FALSE(*roi1 < *bkg1);
    EXPECT_FALSE(*bkg1 < *roi1);
    tree.sortItems(0, Qt::AscendingOrder);
    // The items were added as 2, 10, Sequence, so this order can only come from the sort.
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "Sequence");
    EXPECT_EQ(tree.topLevelItem(1)->text(0), "Click 2");
    EXPECT_EQ(tree.topLevelItem(2)->text(0), "Click 10");
}
