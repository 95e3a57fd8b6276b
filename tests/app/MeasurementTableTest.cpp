// The 2D and multi-view tables filled from hand-made records in the real measurement store, then
// exported as a spreadsheet reads them.

#include "AppTestSupport.h"
#include "MeasurementStoreSupport.h"

#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementAttributes.h"
#include "measurements/HXSMeasurementExport.h"
#include "measurements/HXSMeasurementTable.h"

#include "hxcore/roi/ROIMeasurementManager.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// Fixture for tests that change two things shared by the whole process, the measurement store and
// the catalogue gsRoiMeasurements. Both are put back around each test, so a column selected or a
// record added in one test does not reach the next.
class MeasurementTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRoiMeasurementCatalogue();
        giMaxMeasurementColums = kMeasFixedRows;
        m_store = CRoiMeasurementManager::getRoiMeasurementManager();
    }
    void TearDown() override
    {
        // These are all the acquisitions the tests below add. A test that uses a new click number
        // must add it here, or its records stay in the shared store.
        for (const char* click : {"MT_C2", "MT_C10", "MT_Q1"})
            m_store->onDatasetClose(click);
        resetRoiMeasurementCatalogue();
    }

    void addClick(const QString& click, bool multiView) { addMeasuredClick(m_store, click, QStringLiteral("JD"), multiView); }

    // Without a label the measurement carries the ROI's own name, so the "ROI Label" column
    // repeats the "ROI" column.
    void addRoi(const QString& click, const QString& roi, double total, const QString& shape = QStringLiteral("Circle"),
                const QString& label = QString())
    {
        addMeasuredRoi(m_store, click, roi, total, shape, label);
    }

    CRoiMeasurementManager* m_store = nullptr;
};

} // namespace

TEST_F(MeasurementTable, LoadRows_SelectsRowsSortsAndExports)
{
    addClick("MT_C2", false);
    addClick("MT_C10", false);
    addClick("MT_Q1", true);
    // The comma in the label makes the export quote this cell.
    addRoi("MT_C10", "ROI 2", 200.0, "Circle", "left, upper");
    addRoi("MT_C2", "ROI 10", 100.0);
    // A total of -1 stands for no value and is shown as "N/A".
    addRoi("MT_C2", "ROI 9", -1.0);
    // A row of shape "Grid" is left out of the table, so this one must not be counted below.
    addRoi("MT_C2", "Grid 1 row 1 col 1", 5.0, "Grid");
    addRoi("MT_Q1", "ROI 1", 7.0);
    // Columns: Image Number, ROI, then Total Counts and ROI Label.
    for (int id = 2; id <= 6; ++id)
        gsRoiMeasurements[id].nSelected = 0;
    gsRoiMeasurements[14].nSelected = 1;
    gsRoiMeasurements[7].nSelected = 1;

    QTableWidget table;
    measLoadColumns(&table);
    ASSERT_EQ(table.columnCount(), 4);
    // Columns follow the catalogue ids, not the order of selection: id 7 comes before id 14
    // although 14 was selected first.
    EXPECT_EQ(table.horizontalHeaderItem(2)->text(), "ROI Label");
    EXPECT_EQ(table.horizontalHeaderItem(3)->text(), "Total Counts");
    // Five ROIs were added; the grid cell and the multi-view acquisition drop out, which leaves
    // three.
    ASSERT_EQ(measLoadRows(&table, m_store, false), 3);
    EXPECT_TRUE(table.isSortingEnabled());
    // Sorted by image number as text; rows of one image by the first other column that differs.
    EXPECT_EQ(table.item(0, 0)->text(), "MT_C10");
    // Both rows belong to MT_C2, so the ROI column decides, by number: 9 comes before 10, where
    // plain text would put "ROI 10" first.
    EXPECT_EQ(table.item(1, 1)->text(), "ROI 9");
    EXPECT_EQ(table.item(2, 1)->text(), "ROI 10");
    EXPECT_EQ(table.item(1, 3)->text(), "N/A");
    EXPECT_FALSE(table.item(0, 0)->flags() & Qt::ItemIsEditable);
    // Sorting by ROI uses the number.
    table.sortItems(1, Qt::AscendingOrder);
    EXPECT_EQ(table.item(0, 1)->text(), "ROI 2");
    EXPECT_EQ(table.item(2, 1)->text(), "ROI 10");

    QTemporaryDir dir;
    const QString path = dir.filePath("results.csv");
    QList<QStringList> rows;
    ASSERT_TRUE(measTableRows(&table, &rows));
    ASSERT_EQ(writeMeasurementText(path, measCatalogueLayout(measCatalogueHeaders(&table), rows, ",")), HXS_NO_PROBLEM);
    // Headings are all quoted, while of the cells only the one holding the separator is. Totals
    // carry three decimals and an exponent, so 200 is written as 2.000e+02.
    EXPECT_EQ(hxtest::readFile(path),
              QByteArray("\"Image Number\",\"ROI\",\"ROI Label\",\"Total Counts\"\n"
                         "MT_C10,ROI 2,\"left, upper\",2.000e+02\n"
                         "MT_C2,ROI 9,ROI 9,N/A\n"
                         "MT_C2,ROI 10,ROI 10,1.000e+02\n"));

    // The multi-view table takes the multi-view acquisition only.
    QTableWidget vexa;
    measLoadColumns(&vexa);
    ASSERT_EQ(measLoadRows(&vexa, m_store, true), 1);
    EXPECT_EQ(vexa.item(0, 0)->text(), "MT_Q1");
}

TEST_F(MeasurementTable, LoadRows_WithoutStoreKeepsTheTable)
{
    QTableWidget table(2, 1);
    // With no store the call returns the row count the table already has, and does not switch
    // sorting on.
    EXPECT_EQ(measLoadRows(&table, nullptr, false), 2);
    EXPECT_FALSE(table.isSortingEnabled());
}

TEST_F(MeasurementTable, GridCells_ExactCellNamesOnly)
{
    addClick("MT_C2", false);
    // Grid 1 of 2 rows and 3 columns, measured for four cells; "Grid 12" would match a prefix test.
    addRoi("MT_C2", "Grid 12 row 1 col 1", 99.0, "Grid");
    addRoi("MT_C2", "Grid 1 row 1 col 1", 1.0, "Grid");
    addRoi("MT_C2", "Grid 1 row 1 col 2", 2.0, "Grid");
    addRoi("MT_C2", "Grid 1 row 1 col 3", 3.0, "Grid");
    addRoi("MT_C2", "grid 1 ROW 2 col 1", 4.0, "Grid");
    // The click number is passed in lower case and one cell was stored as "grid 1 ROW 2 col 1";
    // both still match, since names are compared whole but without regard to case.
    const QList<QStringList> cells = measGridCells(m_store, "mt_c2", "Grid 1", 2, 3, 14);
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells.at(0), QStringList({"1.000e+00", "2.000e+00", "3.000e+00"}));
    // Row 2 has a record for column 1 only; the other cells of the requested size are filled with
    // "N/A".
    EXPECT_EQ(cells.at(1), QStringList({"4.000e+00", "N/A", "N/A"}));
    EXPECT_TRUE(measGridCells(m_store, "MT_C2", "Grid 1", 0, 0, 14).isEmpty());
    // Without a store the result keeps the requested size, here one cell, instead of being empty.
    EXPECT_EQ(measGridCells(nullptr, "MT_C2", "Grid 1", 1, 1, 14), QList<QStringList>({{"N/A"}}));
}

TEST_F(MeasurementTable, Refill_AfterSortAndChangesEqualsAFreshFill)
{
    addClick("MT_C2", false);
    addClick("MT_C10", false);
    addRoi("MT_C10", "ROI 2", 200.0);
    addRoi("MT_C2", "ROI 10", 100.0);
    addRoi("MT_C2", "ROI 9", 9.0);
    gsRoiMeasurements[14].nSelected = 1;
    auto texts = [](QTableWidget& t) {
        QStringList lst;
        for (int r = 0; r < t.rowCount(); ++r)
            for (int c = 0; c < t.columnCount(); ++c)
                lst << (t.item(r, c) ? t.item(r, c)->text() : QStringLiteral("<none>"));
        return lst;
    };
    // Fills a new table from the store and the catalogue as they are at the moment of the call, so
    // it must be called again after each change.
    auto fresh = [&]() {
        QTableWidget t;
        measLoadColumns(&t);
        measLoadRows(&t, m_store, false);
        return texts(t);
    };

    // A table refilled after a sort by another column, after rows went and came, and with fewer
    // columns shows what a new table filled once shows, and still sorts by its cells' new texts.
    QTableWidget table;
    measLoadColumns(&table);
    measLoadRows(&table, m_store, false);
    // Leaves the table sorted by its last column, so the refill starts from rows that are out of
    // the default order.
    table.sortItems(3, Qt::DescendingOrder);
    m_store->onDatasetClose("MT_C10");
    addClick("MT_Q1", false);
    addRoi("MT_Q1", "ROI 1", 7.0);
    addRoi("MT_Q1", "ROI 3", 3.0);
    // One row went and two came, so the table grows from three rows to four; the columns are not
    // loaded again here.
    measLoadRows(&table, m_store, false);
    EXPECT_EQ(texts(table), fresh());
    gsRoiMeasurements[14].nSelected = 0;
    measLoadColumns(&table);
    measLoadRows(&table, m_store, false);
    EXPECT_EQ(texts(table), fresh());
    table.sortItems(1, Qt::AscendingOrder);
    EXPECT_EQ(table.item(0, 1)->text(), "ROI 1");
    // The ROIs are now 1, 3, 9 and 10, so sorting by number puts 10 in the last row; as text it
    // would come second.
    EXPECT_EQ(table.item(3, 1)->text(), "ROI 10");
}
