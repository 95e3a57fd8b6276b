// The "3D ROI Measurements" tab of the ROI Measurements window in a real event loop: records put
// into the process-wide 3D record store appear in the columns of the chosen column list, sort by
// value, copy in display order and export to CSV; the column lists come from the user's files.

#include "AppTestSupport.h"
#include "MeasurementWindowSupport.h"

#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementListFiles.h"
#include "measurements/HXSRoiMeasurementsDlg.h"

#include "hxcore/scene3d/C3DROIMeasurementManager.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The superscript ones are given as UTF-8 bytes. The text serves both as the unit of a record and
// as the name of a list, so it has to match to the last character.
const QString kPmolM = QString::fromUtf8("pmol M-\xC2\xB9 cm-\xC2\xB9");

// Kind 0 is a volume record, kind 1 a source record. The mean follows from the total over 8
// voxels, so a total of 100 gives 12.5. The three side lengths feed the width, height and depth
// columns. Fields not set here keep their defaults, so the threshold and absorption values show as
// "N/A".
C3DROIMeasurementRecord* makeRecord(const QString& sequence, int kind, const QString& roi, double total)
{
    auto* r = new C3DROIMeasurementRecord;
    r->sInfo.strSequenceID = sequence;
    r->sInfo.nKind = kind;
    r->sInfo.strROIName = roi;
    r->sMeasurements.nCount = 8;
    r->sMeasurements.sValues.dSum = total;
    r->sMeasurements.sValues.dMean = total / 8;
    r->sMeasurements.dSideLength[0] = 1.5;
    r->sMeasurements.dSideLength[1] = 2.0;
    r->sMeasurements.dSideLength[2] = 2.5;
    return r;
}

/// The window, with the application's 3D measuring run answered by the test.
class Window3D : public TestWindow {
public:
    int measureRuns = 0;
    // May be left empty: the override checks it first, because calling an empty std::function
    // throws.
    std::function<void()> onMeasure;

protected:
    // Counting comes before the hook, so a test sees each request even without one. The hook runs
    // inside the call, so records it adds are in the store when the window goes on to read them.
    void request3DMeasurements() override
    {
        ++measureRuns;
        if (onMeasure)
            onMeasure();
    }
};

// Unlike a fixture with a ready window, this one leaves the window to the tests, so each can fill
// the store first. The windows are locals and are gone before TearDown empties the store.
class Measurement3D : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRoiMeasurementCatalogue();
        reset3DColumnCatalogue();
        m_folder = makeActiveMeasurementUser(QStringLiteral("M3U"));
        m_store = C3DROIMeasurementManager::get3DROIMeasurementManager();
    }
    void TearDown() override
    {
        // The store is shared by the whole process. Both sequences are deleted whichever the test
        // used, or their records would appear in the next test's table.
        for (const char* sequence : {"SEQ_A", "SEQ_B"})
            m_store->deleteAll3DROIMeasurementRecords(sequence);
        CHXPreference::getPreferenceManager()->setActiveUserToNone();
        QDir(m_folder).removeRecursively();
        resetRoiMeasurementCatalogue();
        reset3DColumnCatalogue();
    }

    /// Two volume records of SEQ_A (one with absorption values) and a source record of SEQ_B.
    void fillStore()
    {
        // Two flags matter here. sValues.bFlag puts the thresholds in force, and sRescaled.bFlag
        // says that there are absorption values. The sums 100 and 42 differ, so a cell shows which
        // of the two sets it was taken from.
        C3DROIMeasurementRecord* withAbsorption = makeRecord("SEQ_A", 0, "Box 1", 100.0);
        withAbsorption->sMeasurements.sValues.bFlag = true;
        withAbsorption->sMeasurements.sValues.dThreshold = 3.0;
        withAbsorption->sMeasurements.sRescaled.bFlag = true;
        withAbsorption->sMeasurements.sRescaled.dThreshold = 0.5;
        withAbsorption->sMeasurements.sRescaled.dSum = 42.0;
        m_store->add3DROIMeasurementRecord(withAbsorption);
        m_store->add3DROIMeasurementRecord(makeRecord("SEQ_A", 0, "Box 2", 9.0));
        C3DROIMeasurementRecord* source = makeRecord("SEQ_B", 1, "Box 1", 5e6);
        source->sInfo.strUnit = QStringLiteral("photons/sec");
        m_store->add3DROIMeasurementRecord(source);
    }

    // Takes the logical column, which stays the same when the user drags headers about, and
    // returns the texts from the top row down in the current sort order. Each cell needs an item,
    // since text() is called on it unchecked.
    static QStringList column(QTableWidget* table, int logical)
    {
        QStringList cells;
        for (int r = 0; r < table->rowCount(); ++r)
            cells << table->item(r, logical)->text();
        return cells;
    }

    // Setting the text from code does not emit activated(), so the handler of a user's choice is
    // called as well.
    static void activate(Window3D& window, const QString& list)
    {
        window.m_p3DROIMeasurementsTypesCB->setCurrentText(list);
        window.on3DROIMeasurementTypesCBChanged(list);
    }

    QString m_folder;
    C3DROIMeasurementManager* m_store = nullptr;
};

} // namespace

// cell3DText() needs no window: the record, the data type and the column id decide the text. Each
// record below differs from another in one or two fields, so a wrong cell points to the condition
// at fault.
TEST(Measurement3DCells, VolumeAndSourceRecords_FormattedOrNotAvailable)
{
    C3DROIMeasurementRecord volume;
    volume.sInfo = {QStringLiteral("SEQ"), 0, QStringLiteral("Box"), 0, QString()};
    volume.sMeasurements.nCount = 27;
    volume.sMeasurements.sValues.dSum = 123456.0;
    volume.sMeasurements.sValues.dMax = 7.0;
    // Absorption values are present, but no threshold is in force. Id 9 must therefore read "N/A"
    // in spite of the 2.0 set here, while the mean of 0.25 still shows.
    volume.sMeasurements.sRescaled.bFlag = true;
    volume.sMeasurements.sRescaled.dThreshold = 2.0;
    volume.sMeasurements.sRescaled.dMean = 0.25;
    volume.sMeasurements.dSideLength[2] = 12.5;

    C3DROIMeasurementRecord thresholded = volume;
    // Only the flag and threshold of sValues change, yet the absorption threshold appears too, as
    // "2.000e+00". One flag governs both threshold columns.
    thresholded.sMeasurements.sValues.bFlag = true;
    thresholded.sMeasurements.sValues.dThreshold = 10.0;

    C3DROIMeasurementRecord cells;
    cells.sInfo = {QStringLiteral("SEQ"), 1, QStringLiteral("Box"), 1, QStringLiteral("cells")};
    cells.sMeasurements.sValues.dSum = 2000.0;
    cells.sMeasurements.sValues.dStdDev = 0.5;
    cells.sMeasurements.dVolume = 3.25;
    cells.sMeasurements.dDepth = 1.0;
    // The three values reach the three formats of the centre of mass: 12.34 gives "12.3", 0.05
    // gives "5.00e-2" and 20000 gives "2.00e4". Zero is a case of its own, "0.00", and the origin
    // record covers it.
    cells.sMeasurements.fCenterOfMass[0] = 12.34f;
    cells.sMeasurements.fCenterOfMass[1] = 0.05f;
    cells.sMeasurements.fCenterOfMass[2] = 20000.0f;
    C3DROIMeasurementRecord photonsFluorescence = cells;
    photonsFluorescence.sInfo.strUnit = QStringLiteral("photons/sec");
    C3DROIMeasurementRecord photons = photonsFluorescence;
    // Analysis type 0 is luminescence. Together with the unit "photons/sec" it meets both
    // conditions for the flux columns; the record this one is copied from has the unit alone and
    // gets "N/A".
    photons.sInfo.nAnalysisType = 0;
    C3DROIMeasurementRecord pmolM = cells;
    pmolM.sInfo.strUnit = kPmolM;
    C3DROIMeasurementRecord pmolLuminescence = cells;
    // The unit fits the pmol columns but the analysis type is luminescence, so id 18 stays "N/A".
    // The unit alone does not open these columns.
    pmolLuminescence.sInfo = {QStringLiteral("SEQ"), 1, QStringLiteral("Box"), 0, QStringLiteral("pmol")};
    C3DROIMeasurementRecord origin = cells;
    origin.sMeasurements.fCenterOfMass[0] = origin.sMeasurements.fCenterOfMass[1] = origin.sMeasurements.fCenterOfMass[2] = 0.0f;

    struct Case {
        const C3DROIMeasurementRecord* record;
        int type;
        int id;
        const char* text;
    };
    // Values have four significant digits, so 123456 becomes "1.235e+05". In the source table ids
    // 3, 8, 13 and 18 each begin the block of one unit and are filled only for that unit, while 26
    // shows the total whatever the unit. Lengths, volume and depth are plain numbers without an
    // exponent.
    const Case cases[] = {
        {&volume, 0, 0, "SEQ"},
        {&volume, 0, 1, "Box"},
        {&volume, 0, 2, "27"},
        {&volume, 0, 3, "N/A"},       // no threshold in force
        {&volume, 0, 4, "1.235e+05"}, // totals shown all the same
        {&volume, 0, 8, "7.000e+00"},
        {&volume, 0, 9, "N/A"},       // absorption present, threshold not in force
        {&volume, 0, 11, "2.500e-01"},
        {&volume, 0, 15, "N/A"},      // no Hounsfield values: all six columns
        {&volume, 0, 20, "N/A"},
        {&volume, 0, 23, "12.5"},
        {&thresholded, 0, 3, "1.000e+01"},
        {&thresholded, 0, 9, "2.000e+00"},
        {&thresholded, 0, 15, "N/A"},
        {&cells, 1, 2, "0"},
        {&cells, 1, 3, "N/A"},        // flux needs luminescence and photons/sec
        {&cells, 1, 8, "2.000e+03"},
        {&cells, 1, 10, "5.000e-01"},
        {&cells, 1, 13, "N/A"},
        {&cells, 1, 18, "N/A"},
        {&photonsFluorescence, 1, 3, "N/A"},
        {&photonsFluorescence, 1, 8, "N/A"},
        {&photons, 1, 3, "2.000e+03"},
        {&pmolM, 1, 13, "2.000e+03"},
        {&pmolM, 1, 18, "N/A"},
        {&pmolLuminescence, 1, 18, "N/A"},
        {&cells, 1, 26, "2.000e+03"},
        {&cells, 1, 27, "3.25"},
        {&cells, 1, 28, "1"},
        {&cells, 1, 29, "12.3, 5.00e-2, 2.00e4"},
        {&origin, 1, 29, "0.00, 0.00, 0.00"},
    };
    // EXPECT lets the loop run on after a mismatch, and the message names the type and id, so one
    // run reports each wrong cell.
    for (const Case& c : cases) {
        EXPECT_EQ(CHXSROIMeasurementsDlg::cell3DText(*c.record, c.type, c.id), QString::fromUtf8(c.text))
            << "type " << c.type << " id " << c.id;
    }
}

TEST_F(Measurement3D, Tab_RecordsInChosenColumns_SortedCopiedAndExportedAsCsv)
{
    fillStore();
    Window3D window;
    window.set3DROIMeasurementManager(m_store);
    window.setMeasurementsDlg(QString());

    ASSERT_TRUE(tabTitles(window.m_pTabWidget).contains("3D ROI Measurements"));
    EXPECT_EQ(items(window.m_p3DROIMeasurementsTypesCB), QStringList({"Counts", "Absorption", "Hounsfield"}));
    EXPECT_EQ(window.m_p3DROIMeasurementsTypesCB->currentText(), "Absorption");
    QTableWidget* table = window.m_p3DROIMeasTW;
    // Sequence number, ROI and voxels lead in each list, followed by the six columns of the chosen
    // one.
    EXPECT_EQ(visualHeaders(table), QStringList({"Sequence Number", "ROI", "Voxels", "Threshold Value", "Total Value",
                                                 "Average Value", "Stdev Value", "Min Value", "Max Value"}));
    ASSERT_EQ(table->rowCount(), 2) << "only the volume records";
    EXPECT_EQ(column(table, 1), QStringList({"Box 1", "Box 2"}));
    // Box 1 shows the rescaled sum of 42, not its plain total of 100. Box 2 has no absorption
    // values, so its total of 9 must not appear here.
    EXPECT_EQ(column(table, 4), QStringList({"4.200e+01", "N/A"}));

    activate(window, QStringLiteral("Counts"));
    ASSERT_EQ(visualHeaders(table).mid(3, 2), QStringList({"Threshold Counts", "Total Counts"}));
    EXPECT_EQ(column(table, 3), QStringList({"3.000e+00", "N/A"}));

    // Sorting by the totals compares the numbers, not the texts ("9.000e+00" before "1.000e+02").
    window.m_pTabWidget->setCurrentWidget(window.m_p3DROIMeasTab);
    window.show();
    QApplication::setActiveWindow(&window);
    // The window system makes a window active in its own time, so the test waits for it before
    // going on.
    ASSERT_TRUE(apptest::waitFor([&] { return window.isActiveWindow(); }));
    table->sortItems(4, Qt::AscendingOrder);
    EXPECT_EQ(column(table, 1), QStringList({"Box 2", "Box 1"}));
    // The descending order is kept for the rest of the test: Box 1 is now row 0 and Box 2 row 1,
    // and the copy and export checks count on that.
    table->sortItems(4, Qt::DescendingOrder);
    EXPECT_EQ(column(table, 1), QStringList({"Box 1", "Box 2"}));

    // Copy: the header line, then the selected row in display order, each cell ending in a tab.
    table->horizontalHeader()->moveSection(table->horizontalHeader()->visualIndex(4), 0);
    table->clearSelection();
    table->selectRow(1);
    // Emptied so that text left from before cannot pass for the result of the copy.
    QGuiApplication::clipboard()->clear();
    window.m_pCopySelBtn->click();
    const QStringList copied = QGuiApplication::clipboard()->text().split('\n');
    // Both lines end in a line break, so splitting gives the header, the row and an empty rest.
    ASSERT_EQ(copied.size(), 3);
    EXPECT_TRUE(copied.at(0).startsWith("Total Counts\tSequence Number\tROI\tVoxels\tThreshold Counts\t"));
    EXPECT_TRUE(copied.at(1).startsWith("9.000e+00\tSEQ_A\tBox 2\t8\tN/A\t"));
    EXPECT_TRUE(copied.at(1).endsWith('\t'));
    EXPECT_TRUE(copied.at(2).isEmpty());

    // Export to CSV and read it back: one line per row in display order.
    QTemporaryDir dir;
    // The name has no extension. The export has to add ".csv" from the chosen filter, which is why
    // the file is read back as "volume.csv".
    window.exportName = dir.filePath("volume");
    window.exportFilter = QStringLiteral("Csv(*.csv)");
    window.onClickExportBtn();
    const QList<QByteArray> lines = readAll(dir.filePath("volume.csv")).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).startsWith("Total Counts,Sequence Number,ROI,Voxels,Threshold Counts,")) << lines.at(0).toStdString();
    // Both rows are written although only Box 2 is selected, in the sorted order and with the
    // moved column in front. Selection limits the copy, not the export.
    EXPECT_TRUE(lines.at(1).startsWith("1.000e+02,SEQ_A,Box 1,8,3.000e+00,")) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).startsWith("9.000e+00,SEQ_A,Box 2,8,N/A,")) << lines.at(2).toStdString();
}

TEST_F(Measurement3D, DataType_SourceVoxelsListsAndRows_TabFollowsTheRecords)
{
    m_store->add3DROIMeasurementRecord(makeRecord("SEQ_A", 0, "Box 1", 100.0));
    Window3D window;
    window.set3DROIMeasurementManager(m_store);
    window.setMeasurementsDlg(QString());
    // Index 1 is source voxels. The change alone reloads the lists and the rows, with no handler
    // called by hand.
    window.m_p3DROIDataTypesCB->setCurrentIndex(1);

    EXPECT_EQ(items(window.m_p3DROIMeasurementsTypesCB), QStringList({"photons/sec", "cells", kPmolM, "pmol"}));
    EXPECT_EQ(window.m_p3DROIMeasurementsTypesCB->currentText(), "photons/sec");
    QTableWidget* table = window.m_p3DROIMeasTW;
    EXPECT_EQ(table->rowCount(), 0) << "volume records only: an empty source table";
    // The three leading columns and the five flux columns stay even without rows, so the headers
    // depend on the list and not on the records.
    EXPECT_EQ(visualHeaders(table),
              QStringList({"Sequence Number", "ROI", "Voxels", "Total Flux [ph/s]", "Average Flux [ph/s]",
                           "Stdev Flux [ph/s]", "Min Flux", "Max Flux"}));

    // A refresh runs the measuring, which here brings a source record.
    window.onMeasure = [&] {
        C3DROIMeasurementRecord* source = makeRecord("SEQ_B", 1, "Box 9", 5e6);
        source->sInfo.strUnit = QStringLiteral("photons/sec");
        m_store->add3DROIMeasurementRecord(source);
    };
    window.m_pRefresh3DROI->click();
    EXPECT_EQ(window.measureRuns, 1);
    ASSERT_EQ(table->rowCount(), 1);
    // Logical column 3 is the total flux. The value shows because the record has the unit
    // "photons/sec"; with another unit the cell would read "N/A".
    EXPECT_EQ(table->item(0, 3)->text(), "5.000e+06");

    // No records: the tab goes; the next record brings it back at the end.
    m_store->deleteAll3DROIMeasurementRecords("SEQ_A");
    m_store->deleteAll3DROIMeasurementRecords("SEQ_B");
    // Both sequences have to be gone first, since a single record of either kind keeps the tab.
    window.load3DROIMeasurements(false);
    EXPECT_FALSE(tabTitles(window.m_pTabWidget).contains("3D ROI Measurements"));
    m_store->add3DROIMeasurementRecord(makeRecord("SEQ_B", 0, "Box 1", 1.0));
    window.load3DROIMeasurements(false);
    EXPECT_EQ(tabTitles(window.m_pTabWidget).last(), "3D ROI Measurements");

    // Hidden, a change of the 3D ROIs measures nothing.
    window.hide();
    // The count is still 1 from the refresh above. Measuring waits until somebody can see the
    // result.
    window.on3DROIChanged();
    EXPECT_EQ(window.measureRuns, 1);
}

TEST_F(Measurement3D, UserLists_SelectAndOrderColumns)
{
    m_store->add3DROIMeasurementRecord(makeRecord("SEQ_A", 0, "Box 1", 100.0));
    Window3D window;
    window.set3DROIMeasurementManager(m_store);
    window.setMeasurementsDlg(QString());
    const QString file = window.volumetricListFile();
    // The lists are written straight to the file in three forms: ids against their numeric order,
    // a 0 in the middle, and a standard list cut down to two ids. The window learns of them from
    // the load below.
    ASSERT_EQ(measlists::addUserList(file, QStringLiteral("Edges first"), {21, 3}).status, HXS_NO_PROBLEM);
    ASSERT_EQ(measlists::addUserList(file, QStringLiteral("Gaps"), {3, 0, 5}).status, HXS_NO_PROBLEM);
    // A standard list's edited order decides the order only: its members stay the fixed range.
    ASSERT_EQ(measlists::updateUserList(file, QStringLiteral("Counts"), {8, 4}).status, HXS_NO_PROBLEM);
    window.load3DROIMeasurementTypesFromFile(file);
    EXPECT_EQ(items(window.m_p3DROIMeasurementsTypesCB),
              QStringList({"Counts", "Absorption", "Hounsfield", "Edges first", "Gaps"}));

    QTableWidget* table = window.m_p3DROIMeasTW;
    activate(window, QStringLiteral("Edges first"));
    EXPECT_EQ(visualHeaders(table), QStringList({"Sequence Number", "ROI", "Voxels", "ROI Width [mm]", "Threshold Counts"}));
    // ROI is shown although its flag is off. The first three columns are displayed in any case, so
    // bSelected tells only what the list itself names.
    EXPECT_FALSE(oVolumetricDataColumnInfo[1].bSelected);
    EXPECT_EQ(table->item(0, 3)->text(), "N/A") << "logical order is id order: Threshold Counts";
    // The width has the higher id of the two and so the logical column 4, although the list places
    // it first on screen. item() counts logical columns, visualHeaders() those on screen.
    EXPECT_EQ(table->item(0, 4)->text(), "1.5");

    activate(window, QStringLiteral("Gaps"));
    EXPECT_EQ(visualHeaders(table), QStringList({"Sequence Number", "ROI", "Voxels", "Threshold Counts", "Average Counts"}));
    EXPECT_TRUE(oVolumetricDataColumnInfo[0].bSelected);
    // Positions for listed ids start at 3, after the leading columns: id 3 gets 3, id 0 gets 4 and
    // id 5 gets 5. If the 0 were dropped, id 5 would get 4.
    EXPECT_EQ(oVolumetricDataColumnInfo[5].nColumnNumber, 5) << "the 0 takes a position of its own";

    activate(window, QStringLiteral("Counts"));
    const QStringList counts = visualHeaders(table);
    // Three leading columns and the full six of the range 3 to 8 make nine, although the stored
    // list names only 8 and 4. Those two come first, "Max Counts" before "Total Counts".
    ASSERT_EQ(counts.size(), 9);
    EXPECT_EQ(counts.mid(3, 2), QStringList({"Max Counts", "Total Counts"}));

    // The configuration dialog orders the columns by name.
    window.on3DROIColumnPositionChanged(QStringLiteral("Min Counts,Stdev Counts,"));
    EXPECT_EQ(visualHeaders(table).mid(3, 2), QStringList({"Min Counts", "Stdev Counts"}));
}

TEST_F(Measurement3D, ConfigurationDialogHandlers_KeepTheChooserInStep)
{
    m_store->add3DROIMeasurementRecord(makeRecord("SEQ_A", 0, "Box 1", 100.0));
    Window3D window;
    window.set3DROIMeasurementManager(m_store);
    window.setMeasurementsDlg(QString());
    QComboBox* chooser = window.m_p3DROIMeasurementsTypesCB;

    // The dialog's unsaved selection is kept as it is; activating any item drops it.
    chooser->addItem(CHXSROIMeasurementsDlg::kCustomized);
    chooser->setCurrentIndex(chooser->count() - 1);
    // Id 22 is "ROI Height [mm]". With the unsaved entry current, a load has to use the flags as
    // they are; setting them from a stored list would lose this column.
    oVolumetricDataColumnInfo[22].bSelected = true;
    window.load3DROIMeasurements(true);
    EXPECT_TRUE(visualHeaders(window.m_p3DROIMeasTW).contains("ROI Height [mm]"));
    chooser->setCurrentText(QStringLiteral("Hounsfield"));
    window.on3DROIMeasurementTypesCBChanged(QStringLiteral("Hounsfield"));
    EXPECT_FALSE(items(chooser).contains(CHXSROIMeasurementsDlg::kCustomized));
    EXPECT_EQ(visualHeaders(window.m_p3DROIMeasTW).at(3), "Threshold Hounsfield");

    // The new list is added to the chooser and made current in one step, so the window shows what
    // the dialog has just saved.
    window.onAddNew3DROIUserList(QStringLiteral("Mine"));
    EXPECT_EQ(chooser->currentText(), "Mine");
    // Names are matched without regard to case, and the chooser keeps its own spelling: "COUNTS"
    // selects "Counts".
    window.on3DROIUserListNameChange(QStringLiteral("COUNTS"));
    EXPECT_EQ(chooser->currentText(), "Counts");
    window.onRemove3DROIUserList(QStringLiteral("mine"));
    // A name that is not in the chooser is ignored and leaves the other entries alone.
    window.onRemove3DROIUserList(QStringLiteral("No such list"));
    EXPECT_EQ(items(chooser), QStringList({"Counts", "Absorption", "Hounsfield"}));

    chooser->addItem(CHXSROIMeasurementsDlg::kCustomized);
    QCloseEvent event;
    // A QCloseEvent starts out accepted. Ignoring it first makes the check below mean that the
    // handler accepted it.
    event.ignore();
    window.onClose3DROIConfigDlg(&event, QStringLiteral("absorption"));
    EXPECT_TRUE(event.isAccepted());
    EXPECT_FALSE(items(chooser).contains(CHXSROIMeasurementsDlg::kCustomized));
    EXPECT_EQ(chooser->currentText(), "Absorption");

    // The chooser stands at "Absorption" from the step before, so the Hounsfield columns can only
    // come from the name passed in this call.
    window.onChangeUserList3DROIConfigDlg(QStringLiteral("Hounsfield"), QString());
    EXPECT_EQ(visualHeaders(window.m_p3DROIMeasTW).at(3), "Threshold Hounsfield");
}

TEST_F(Measurement3D, ListFiles_DefaultsWrittenAndGappedNumbersRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("SourceVoxelsROIMeasurements.txt");
    Window3D window;
    window.writeDefaultSourceVoxelsMeasTypes(path);
    const QByteArray bytes = readAll(path);
    // The source table has ids 0 to 29, hence 30 columns. The list checked next is the one for
    // pmol, the last block of five.
    EXPECT_TRUE(bytes.contains("Max Columns:\t30\n")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("List:\t18,19,20,21,22\n"));

    // Lists 1 and 4 only, with "Column Info": three sections, and list 4 is still read.
    window.writeDefaultVolumetricDataMeasTypes(path);
    {
        CPLClickInfo record;
        ASSERT_EQ(record.loadClickInfo(path, false), HXS_NO_PROBLEM);
        record.removeSection(QStringLiteral("User List 2"));
        record.removeSection(QStringLiteral("User List 3"));
        // The section is made on the heap and handed to the record; the test does not delete it
        // after that.
        auto* section = new CPLSection;
        section->setSectionKey(QStringLiteral("User List 4"));
        section->addKeyValue(QStringLiteral("User List Name"), QStringLiteral("pmol M whatever"));
        section->addKeyValue(QStringLiteral("List"), QStringLiteral("3"));
        ASSERT_EQ(record.addSection(section), HXS_NO_PROBLEM);
        ASSERT_EQ(record.saveClickInfo(path), HXS_NO_PROBLEM);
    }
    const auto lists = measlists::read3DLists(path);
    // Numbers 2 and 3 are missing and "Column Info" is counted among the three sections. Reading
    // must therefore neither stop at the first gap nor take the number of sections as the highest
    // list number.
    ASSERT_EQ(lists.size(), 2);
    // With signals blocked, the change to source voxels does not load the user's own file. The
    // chooser is then filled from the test's file only.
    window.m_p3DROIDataTypesCB->blockSignals(true);
    window.m_p3DROIDataTypesCB->setCurrentIndex(1);
    window.load3DROIMeasurementTypesFromFile(path);
    // The stored "pmol M whatever" is shown under the full molar name, since the stem "pmol M" is
    // enough to recognise it.
    EXPECT_EQ(items(window.m_p3DROIMeasurementsTypesCB), QStringList({"Counts", kPmolM}));
    // An empty or unreadable part becomes 0 and is not dropped, so the parts after it keep their
    // places: 5 stays fourth.
    EXPECT_EQ(measlists::parse3DIds(QStringLiteral("3,,x,5")), QList<int>({3, 0, 0, 5}));
}
