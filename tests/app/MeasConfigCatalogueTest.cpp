// The process-wide column catalogues of the measurement tables at program start.

#include "AppTestSupport.h"

#include "measconfig/HXSMeasConfigCatalogue.h"

#include <gtest/gtest.h>

// Checks the global column tables behind the measurement windows: the ROI table with its label-set
// map, and the two 3D tables. The reset functions bring the tables to their start state, and
// measLoadClickAttributes then extends the ROI table and the selector list. All of this is shared
// by the whole process, so each test resets the tables it reads before checking them. In the last
// test every load replaces or builds on what the load before it left, so its steps depend on their
// order.
TEST(MeasConfigCatalogue, RoiMeasurements_ProgramStartState)
{
    resetRoiMeasurementCatalogue();
    // Zero although the fixed rows are already filled: the count is raised by loading click
    // attributes for a user, not by the reset.
    EXPECT_EQ(giMaxMeasurementColums, 0);
    for (int i = 0; i < kMeasCatalogueRows; ++i) {
        const _tagMeasConfigInfo& row = gsRoiMeasurements[i];
        if (i < kMeasFixedRows) {
            EXPECT_EQ(row.nColumnNumber, i);
            // Columns 0 to 6 start selected; the remaining fixed rows have a heading and a width
            // but start unselected.
            EXPECT_EQ(row.nSelected, i < 7 ? 1 : 0) << i;
            EXPECT_EQ(row.nColumnWidth, 65);
            EXPECT_FALSE(row.strColumnName.isEmpty()) << i;
        } else {
            EXPECT_EQ(row.nColumnNumber, 0);
            EXPECT_EQ(row.nSelected, 0);
            EXPECT_TRUE(row.strColumnName.isEmpty());
            EXPECT_EQ(row.nColumnWidth, 0);
        }
    }
    EXPECT_EQ(gsRoiMeasurements[0].strColumnName, "Image Number");
    // The stored heading carries a line break for the table header; simplified() turns it into a
    // space, which gives the one-line form compared next.
    EXPECT_EQ(gsRoiMeasurements[20].strColumnName, QString::fromUtf8("Avg Radiance\n[p/s/cm\xC2\xB2/sr]"));
    EXPECT_EQ(gsRoiMeasurements[20].strColumnName.simplified(), QString::fromUtf8("Avg Radiance [p/s/cm\xC2\xB2/sr]"));
    EXPECT_EQ(gsRoiMeasurements[24].strColumnName.simplified(),
              QString::fromUtf8("Total Radiant Efficiency [p/s] / [\xC2\xB5W/cm\xC2\xB2]"));
    EXPECT_EQ(gsRoiMeasurements[55].strColumnName, "Threshold %");
    EXPECT_EQ(gstrMeasurementClickInfo_NameKeyPairs[0][0], "User ID");
    EXPECT_EQ(gstrMeasurementClickInfo_NameKeyPairs[3][1], "Acquisition Seconds");
    EXPECT_EQ(gstrMeasurementClickInfo_NameKeyPairs[24][0], "QRT-2 Time");
    EXPECT_EQ(gcLabelSetToMeasColumnMap[199][199], 0);
}

TEST(MeasConfigCatalogue, ThreeD_TablesAndTypes)
{
    reset3DColumnCatalogue();
    for (DATA_TYPE type : {VOLUMETRIC_DATA, SOURCE_VOXELS}) {
        int count = 0;
        sColumnInfo* table = columnInfoTable(type, &count);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(count, type == VOLUMETRIC_DATA ? 24 : 30);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(table[i].bSelected, i < 3) << i;
            EXPECT_EQ(table[i].nColumnWidth, 65);
            EXPECT_EQ(table[i].nColumnNumber, i);
        }
    }
    // Starting at -1 shows that an unknown type still writes the count, so a loop over the result
    // runs zero times beside the null table.
    int count = -1;
    EXPECT_EQ(columnInfoTable(DATA_TYPE_NONE, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(oSourceVoxelsColumnInfo[27].strColumnName.simplified(), QString::fromUtf8("Source Volume [mm\xC2\xB3]"));
    EXPECT_EQ(oSourceVoxelsColumnInfo[11].strColumnName, "Min Cell");
    EXPECT_EQ(oSourceVoxelsColumnInfo[8].strColumnName, "Total Cells");
    EXPECT_EQ(measurementTypes(SOURCE_VOXELS),
              QStringList({"photons/sec", "cells", QString::fromUtf8("pmol M-\xC2\xB9 cm-\xC2\xB9"), "pmol"}));
    EXPECT_EQ(measurementTypes(VOLUMETRIC_DATA), QStringList({"Counts", "Absorption", "Hounsfield"}));
}

#include "measurements/HXSMeasurementAttributes.h"

TEST(MeasConfigCatalogue, ClickAttributes_StandardColumnsLabelSetsAndBounds)
{
    resetRoiMeasurementCatalogue();
    // Without a user only the selector list is reset.
    measLoadClickAttributes({}, false);
    EXPECT_EQ(gstrClickAttribsCBList, QStringList({"_none_", "All Possible Values", "All Populated Values"}));
    EXPECT_EQ(giMaxMeasurementColums, 0);

    measLoadClickAttributes({}, true);
    // The 56 fixed columns (0 to 55) are followed by the 25 click-info names, so pair 0 lands at
    // 56, pair 24 at 80, and the count is 81.
    EXPECT_EQ(giMaxMeasurementColums, 81);
    EXPECT_EQ(gsRoiMeasurements[56].strColumnName, "User ID");
    EXPECT_EQ(gsRoiMeasurements[80].strColumnName, "QRT-2 Time");

    // "Experiment" is a standard column already: no new column, marked for the set.
    measLoadClickAttributes({{"Mice", {"Experiment", "Cage"}}, {"Rats", {"Cage", "Diet"}}}, true);
    // 81 plus the two new labels "Cage" and "Diet". "Cage" is in both sets but gets one column,
    // 81, which both map rows mark.
    EXPECT_EQ(giMaxMeasurementColums, 83);
    EXPECT_EQ(gsRoiMeasurements[81].strColumnName, "Cage");
    EXPECT_EQ(gsRoiMeasurements[82].strColumnName, "Diet");
    EXPECT_EQ(gstrClickAttribsCBList.mid(3), QStringList({"Mice", "Rats"}));
    // Column 74 is the existing "Experiment" column, 56 + 18, so the set marks it instead of
    // adding a duplicate.
    EXPECT_EQ(gcLabelSetToMeasColumnMap[0][74], 1);
    EXPECT_EQ(gcLabelSetToMeasColumnMap[0][81], 1);
    EXPECT_EQ(gcLabelSetToMeasColumnMap[0][82], 0);
    EXPECT_EQ(gcLabelSetToMeasColumnMap[1][81], 1);
    EXPECT_EQ(gcLabelSetToMeasColumnMap[1][82], 1);

    // More label names than ids and more sets than map rows stay inside the tables.
    QList<QPair<QString, QStringList>> many;
    // 210 sets of two distinct labels are 420 names, more than the 200 columns can take. The
    // column count stops at 200, while the selector list still takes every set: 3 + 210 = 213
    // entries.
    for (int k = 0; k < 210; ++k) {
        QStringList labels;
        for (int j = 0; j < 2; ++j)
            labels << QStringLiteral("L%1_%2").arg(k).arg(j);
        many.append({QStringLiteral("Set %1").arg(k), labels});
    }
    measLoadClickAttributes(many, true);
    EXPECT_EQ(giMaxMeasurementColums, 200);
    EXPECT_EQ(gstrClickAttribsCBList.size(), 213);

    // A user whose set names cannot be read: the earlier reading's label columns and marks go,
    // the fixed columns stay.
    measLoadClickAttributes({}, true, false);
    // The count falls below 81, back to the fixed columns, yet the 25 click-info names stay
    // available for selection.
    EXPECT_EQ(giMaxMeasurementColums, 56);
    EXPECT_EQ(gstrClickAttribsCBList, QStringList({"_none_", "All Possible Values", "All Populated Values"}));
    EXPECT_EQ(gstrClickAttribsForSelection.size(), 25);
    EXPECT_EQ(gcLabelSetToMeasColumnMap[0][81], 0);
    EXPECT_EQ(gcLabelSetToMeasColumnMap[0][56], 0);
    resetRoiMeasurementCatalogue();
}
