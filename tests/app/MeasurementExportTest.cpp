// Export and copy layouts of the measurement tables, byte for byte, through real tables and files.

#include "AppTestSupport.h"

#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementExport.h"
#include "measurements/HXSRoiMeasItems.h"

#include "hxtest/EnforcedFileModes.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

/// The worked example: Image Number, ROI, Total Flux and ROI Label, two rows.
void fillExample(QTableWidget& table)
{
    // These ids index gsRoiMeasurements and are deliberately not in rising order: 19 gives "Total
    // Flux [p/s]" and 7 gives "ROI Label", so a column's place in the table differs from its place
    // in the catalogue.
    const int ids[] = {0, 1, 19, 7};
    table.setColumnCount(4);
    table.setRowCount(2);
    for (int c = 0; c < 4; ++c)
        table.setHorizontalHeaderItem(c, new QTableWidgetItem(gsRoiMeasurements[ids[c]].strColumnName));
    // Of these cells, "left, upper" alone holds a comma, so it is the one the layouts have to
    // quote.
    const char* cells[2][4] = {{"C1", "ROI 1", "1.000e+05", "left, upper"}, {"C1", "ROI 2", "2.000e+05", "right"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            table.setItem(r, c, new CHXSRoiMeasTableItem(cells[r][c]));
}

// The tests share the global catalogue gsRoiMeasurements, and reading a table's headings changes
// it. Resetting on both sides keeps column numbers from one test out of the next and out of other
// suites.
class MeasurementExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRoiMeasurementCatalogue();
        // A global as well, set here so that each test starts from the same value whatever ran
        // before.
        giMaxMeasurementColums = kMeasFixedRows;
    }
    void TearDown() override { resetRoiMeasurementCatalogue(); }
};

} // namespace

TEST_F(MeasurementExport, CatalogueLayout_WorkedExampleInBothFormats)
{
    QTableWidget table;
    fillExample(table);
    const QStringList headers = measCatalogueHeaders(&table);
    QList<QStringList> rows;
    ASSERT_TRUE(measTableRows(&table, &rows));
    // Headings are quoted in any case, cells only when their content needs it. The cell with the
    // comma is quoted in the tab-separated text too, where the comma separates nothing.
    EXPECT_EQ(measCatalogueLayout(headers, rows, ","),
              "\"Image Number\",\"ROI\",\"Total Flux [p/s]\",\"ROI Label\"\n"
              "C1,ROI 1,1.000e+05,\"left, upper\"\n"
              "C1,ROI 2,2.000e+05,right\n");
    EXPECT_EQ(measCatalogueLayout(headers, rows, "\t"),
              "\"Image Number\"\t\"ROI\"\t\"Total Flux [p/s]\"\t\"ROI Label\"\n"
              "C1\tROI 1\t1.000e+05\t\"left, upper\"\n"
              "C1\tROI 2\t2.000e+05\tright\n");
    // The calls above also record where each catalogue entry stands in the table: 19 at column 2
    // and 7 at column 3. Entry 14 has no column here and stays at -1.
    EXPECT_EQ(gsRoiMeasurements[19].nColumnNumber, 2);
    EXPECT_EQ(gsRoiMeasurements[7].nColumnNumber, 3);
    EXPECT_EQ(gsRoiMeasurements[14].nColumnNumber, -1);

    // Dragged columns are written in their new order.
    table.horizontalHeader()->moveSection(3, 0);
    // The rows are plain copies of the texts, so they must be read again after the move, or
    // headings in the new order would stand above cells in the old one.
    ASSERT_TRUE(measTableRows(&table, &rows));
    EXPECT_TRUE(measCatalogueLayout(measCatalogueHeaders(&table), rows, ",")
                    .startsWith("\"ROI Label\",\"Image Number\",\"ROI\",\"Total Flux [p/s]\"\n\"left, upper\",C1,"));
    // The table's own text, built row by row as it is read, is the same layout byte for byte,
    // also for a cell whose text changed after it was made.
    table.item(1, 3)->setText("far \"right\"");
    // moveSection changed the visual order only. Logical column 3 is still "ROI Label", so the
    // cell edited through item(1, 3) now comes first in its row.
    ASSERT_TRUE(measTableRows(&table, &rows));
    QString streamed;
    ASSERT_TRUE(measCatalogueText(&table, ",", &streamed));
    EXPECT_EQ(streamed, measCatalogueLayout(measCatalogueHeaders(&table), rows, ","));
    EXPECT_TRUE(streamed.endsWith("\"far \"\"right\"\"\",C1,ROI 2,2.000e+05\n")) << streamed.toStdString();
    // A cell without an item ends the export.
    delete table.takeItem(1, 2);
    // takeItem hands the cell to the caller, hence the delete. What remains is a null item at row
    // 1, column 2, which both readers must report as a failure.
    EXPECT_FALSE(measTableRows(&table, &rows));
    EXPECT_FALSE(measCatalogueText(&table, ",", &streamed));
    // The string still held the text of the successful call, so this shows that a failure clears
    // it instead of leaving old or partial output.
    EXPECT_TRUE(streamed.isEmpty());
}

TEST_F(MeasurementExport, Quoting_CellsSpreadsheetsReadBack)
{
    // Each case is input, separator, expected field. A comma, a quote or a line break brings
    // quotes under the separators tried here, while a tab does so only when it is the separator
    // itself. Inner quotes are doubled and an empty cell stays empty, without quotes.
    const char* cases[][3] = {
        {"plain", ",", "plain"},
        {"a,b", "\t", "\"a,b\""},
        {"say \"hi\"", ",", "\"say \"\"hi\"\"\""},
        {"tab\there", "\t", "\"tab\there\""},
        {"tab\there", ",", "tab\there"},
        {"two\nlines", ",", "\"two\nlines\""},
        {"cr\rx", "\t", "\"cr\rx\""},
        {"", ",", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoteMeasField(c[0], c[1]), QString::fromLatin1(c[2])) << c[0];
}

TEST_F(MeasurementExport, FileNames_ExtensionByFilter)
{
    const QString txt = QStringLiteral("Measurements File (*.txt)");
    const QString csv = QStringLiteral("Csv(*.csv)");
    // The filter counts only when the name does not already end in .txt or .csv, in whatever
    // letter case. "results.TXT" therefore keeps its name under the csv filter, while
    // "results.dat" is extended to "results.dat.txt".
    const char* cases[][3] = {
        {"/d/results", "csv", "/d/results.csv"},
        {"/d/results", "txt", "/d/results.txt"},
        {"/d/results.TXT", "csv", "/d/results.TXT"},
        {"/d/results.dat", "txt", "/d/results.dat.txt"},
        {"/d/results.Csv", "txt", "/d/results.Csv"},
    };
    for (const auto& c : cases) {
        const QString name = measExportFileName(c[0], QLatin1String(c[1]) == QLatin1String("csv") ? csv : txt);
        EXPECT_EQ(name, QString::fromLatin1(c[2])) << c[0];
    }
    // The separator follows the final name, not the chosen filter, and the letter case of the
    // extension does not matter.
    EXPECT_EQ(measExportSeparator("/d/results.TXT"), "\t");
    EXPECT_EQ(measExportSeparator("/d/results.csv"), ",");
}

TEST_F(MeasurementExport, GridAnd3DLayouts_ByteExact)
{
    // The null cell in the second row is left out together with its separator: the row becomes
    // "4", tab, "6", with two fields instead of three.
    EXPECT_EQ(measGridLayout("C1", "Grid 1", "Total Counts", 3,
                             {{"1", "2", "3"}, {"4", QString(), "6"}}, "\t"),
              " Click Number :  C1\n ROI Label :  Grid 1\n Measurement :  Total Counts\n"
              "\tColumn 1\tColumn 2\tColumn 3\n"
              "Row 1\t1\t2\t3\n"
              "Row 2\t4\t6\n");
    // Unlike the catalogue layout, this one leaves plain headings unquoted, turns a line break in
    // a heading into a space, ends each row with a separator and closes with an empty line.
    EXPECT_EQ(meas3DLayout({"ROI", "ROI Width\n[mm]"}, {{"ROI 1", "2.5"}, {"ROI 2", "a,b"}}, ","),
              "ROI,ROI Width [mm],\nROI 1,2.5,\nROI 2,\"a,b\",\n\n");
}

TEST_F(MeasurementExport, WriteFile_WholeOrNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("results.csv");
    // The micro sign is two bytes in UTF-8, C2 B5. Comparing raw bytes also shows that no byte
    // order mark is written.
    ASSERT_EQ(writeMeasurementText(path, QString::fromUtf8("\"ROI\"\nµ,1\n")), HXS_NO_PROBLEM);
    EXPECT_EQ(hxtest::readFile(path), QByteArray("\"ROI\"\n\xC2\xB5,1\n"));

    // Into a folder that is not writable (also when the test runs as root): refused, the old file
    // stays byte for byte and nothing is left beside it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    {
        hxtest::EnforcedFileModes modes;
        // Checks the precondition: if the folder were still writable, the refusal below would
        // prove nothing.
        ASSERT_FALSE(QFileInfo(dir.path()).isWritable());
        EXPECT_EQ(writeMeasurementText(path, "new"), HXS_NO_WRITE_PERMISSION);
    }
    // Write permission must come back, because QTemporaryDir has to remove the file from this
    // folder when it is destroyed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(hxtest::readFile(path), QByteArray("\"ROI\"\n\xC2\xB5,1\n"));
    // Hidden files are listed too, so a temporary file with a leading dot would also be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("results.csv")});
    // A folder that does not exist cannot be written: nothing is created.
    EXPECT_EQ(writeMeasurementText(dir.filePath("no/such/results.csv"), "x"), HXS_BAD_PATH);
    EXPECT_FALSE(QFile::exists(dir.filePath("no/such/results.csv")));
}

TEST_F(MeasurementExport, CopySelected_HeaderAlwaysRowsWhenSelected)
{
    QTableWidget table;
    fillExample(table);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    QList<QStringList> rows;
    // The third argument limits the reading to selected rows. With no selection the call still
    // succeeds and gives an empty list, which is different from the failure for a missing cell.
    ASSERT_TRUE(measTableRows(&table, &rows, true));
    EXPECT_TRUE(rows.isEmpty());
    table.selectRow(1);
    ASSERT_TRUE(measTableRows(&table, &rows, true));
    EXPECT_EQ(measCatalogueLayout(measCatalogueHeaders(&table), rows, "\t"),
              "\"Image Number\"\t\"ROI\"\t\"Total Flux [p/s]\"\t\"ROI Label\"\nC1\tROI 2\t2.000e+05\tright\n");
}

TEST_F(MeasurementExport, ExportTable_WholeChainToFiles)
{
    QTemporaryDir dir;
    QTableWidget table;
    fillExample(table);
    QString final;
    // The name has no extension, so the Csv filter supplies it, and the last argument receives the
    // name really written.
    ASSERT_EQ(measExportTable(&table, EMeasLayout::Catalogue, dir.filePath("results"), "Csv(*.csv)", &final), HXS_NO_PROBLEM);
    EXPECT_EQ(final, dir.filePath("results.csv"));
    EXPECT_EQ(hxtest::readFile(final), QByteArray("\"Image Number\",\"ROI\",\"Total Flux [p/s]\",\"ROI Label\"\n"
                                                  "C1,ROI 1,1.000e+05,\"left, upper\"\n"
                                                  "C1,ROI 2,2.000e+05,right\n"));
    // The extension in the name beats the filter: the file stays "results.TXT" and its fields are
    // separated by tabs.
    ASSERT_EQ(measExportTable(&table, EMeasLayout::Catalogue, dir.filePath("results.TXT"), "Csv(*.csv)", &final), HXS_NO_PROBLEM);
    EXPECT_EQ(final, dir.filePath("results.TXT"));
    EXPECT_TRUE(hxtest::readFile(final).contains("C1\tROI 1\t"));

    // A cell without an item writes nothing and keeps the earlier file byte for byte.
    const QByteArray before = hxtest::readFile(dir.filePath("results.csv"));
    delete table.takeItem(0, 1);
    // The same name was exported successfully above, so a file exists that a half-done export
    // could damage. The bad cell must be found before that file is touched.
    EXPECT_EQ(measExportTable(&table, EMeasLayout::Catalogue, dir.filePath("results.csv"), "Csv(*.csv)"), HXS_INVALID_INPUT);
    EXPECT_EQ(hxtest::readFile(dir.filePath("results.csv")), before);
    // The 3D layout takes a missing cell as empty.
    ASSERT_EQ(measExportTable(&table, EMeasLayout::ThreeD, dir.filePath("three.dat"), "Measurements File (*.txt)", &final),
              HXS_NO_PROBLEM);
    EXPECT_EQ(final, dir.filePath("three.dat.txt"));
    EXPECT_TRUE(hxtest::readFile(final).endsWith("\n\n"));
    // The removed ROI cell shows as two tabs in a row, so later values keep their columns. The tab
    // after the last field belongs to this layout.
    EXPECT_TRUE(hxtest::readFile(final).contains("C1\t\t1.000e+05\t\"left, upper\"\t\n"));
}
