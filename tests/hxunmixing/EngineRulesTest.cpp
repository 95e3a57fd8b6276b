// Rules of the engine that need no sequence: filter texts, probe names, time order, the selection
// check, the wavelength table, methods, result keys, error texts, and the ROI records of closed
// component datasets.

#include "engine/CHXSSpumVyre.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

// toDigitalFilter edits the text in place and reports success through its return value, so each
// row checks both. A refused text must come back as it went in.
TEST(EngineRules, ToDigitalFilter_Table)
{
    struct Case {
        const char* in;
        bool ok;
        const char* out;
    };
    // The digits are cut out of the surrounding text and limited to three: "6200" gives "620",
    // while the two digits of "20" are too few and the text is refused.
    for (const Case& c : {Case{"500nm", true, "500"}, Case{"GFP 500 nm", true, "500"}, Case{"Block", false, "Block"},
                          Case{"20", false, "20"}, Case{"nm", false, "nm"}, Case{"6200", true, "620"}}) {
        QString s = QString::fromLatin1(c.in);
        EXPECT_EQ(CHXSSpumVyre::toDigitalFilter(s), c.ok) << c.in;
        EXPECT_EQ(s, QString::fromLatin1(c.out)) << c.in;
    }
}

TEST(EngineRules, ProbeNamesAndTimeOrder)
{
    EXPECT_EQ(CHXSSpumVyre::rewriteProbeName("AF488"), QStringLiteral("AlexaFluor 488"));
    EXPECT_EQ(CHXSSpumVyre::rewriteProbeName(" QD705"), QStringLiteral("QDot 705"));
    EXPECT_EQ(CHXSSpumVyre::rewriteProbeName(" COX 2"), QStringLiteral("Orlastine Pentaquill COX - 2"));
    EXPECT_EQ(CHXSSpumVyre::rewriteProbeName("Quivellin 750"), QStringLiteral("Marvesta 750"));
    // A name already in its long form passes through unchanged, so rewriting a name twice does no
    // harm.
    EXPECT_EQ(CHXSSpumVyre::rewriteProbeName("AlexaFluor 680"), QStringLiteral("AlexaFluor 680"));
    // The order is that of numbers. Compared as text, "60" would come after "100" because '6' is
    // greater than '1'.
    EXPECT_TRUE(timepointlessthan("60", "100"));
    EXPECT_FALSE(timepointlessthan("100", "60"));
    EXPECT_TRUE(timepointlessthan("abc", "1")) << "text that is no number counts as 0";
}

TEST(EngineRules, NewEngineWithoutSequence_Defaults)
{
    // No sequence of this name exists, so the values below are those the constructor sets by
    // itself, and buildDatasetInfo() has to answer false.
    CHXSSpumVyre engine(QStringLiteral("NoSuchSequence"));
    EXPECT_EQ(engine.m_nColorTable, 1);
    EXPECT_TRUE(engine.m_bReverse);
    EXPECT_FALSE(engine.m_bLogScale);
    EXPECT_FALSE(engine.m_bCherenkovData);
    EXPECT_EQ(engine.m_eMethod, SD_METHOD_MANUAL);
    EXPECT_EQ(engine.m_sMCRParams.m_nMaxIterations, 200);
    EXPECT_FALSE(engine.buildDatasetInfo());
    EXPECT_EQ(engine.getUnmixingTypeStr(), QStringLiteral("Spectral Unmixing"));
    // Without a progress thread a status text is neither shown nor logged (nothing to observe but
    // that it does not crash).
    engine.setStatus(QStringLiteral("nothing"), 16);
}

TEST(EngineRules, SelectionCheck_AxisAndCorrections)
{
    // validateSelection takes the list and the axis by reference and may change both. The cases
    // show its answers: 2 when the list is usable as given, 1 when pairs were removed and enough
    // remain, 0 when a single pair is too few.
    CHXSSpumVyre engine(QStringLiteral("x"));
    engine.m_eDataKind = 1;
    ESD_AXIS eAxis = SD_AXIS_EMISSION;
    // The first text of a pair is the excitation, the second the emission. One excitation with
    // three emissions makes a series along the emission axis.
    QList<SSD_KeyPair> lst = {{"500", "560"}, {"500", "580"}, {"500", "600"}};
    EXPECT_EQ(engine.validateSelection(lst, eAxis, false), 2);
    EXPECT_EQ(eAxis, SD_AXIS_EMISSION);
    // Now the emission is fixed and the excitation varies, so the axis left at emission by the
    // call before must be switched.
    lst = {{"465", "500"}, {"535", "500"}, {"600", "500"}};
    EXPECT_EQ(engine.validateSelection(lst, eAxis, false), 2);
    EXPECT_EQ(eAxis, SD_AXIS_EXCITATION);
    // The pair with "Open" is dropped; 465/500 and 465/540 remain, which is still enough for a
    // series.
    lst = {{"465", "500"}, {"465", "Open"}, {"465", "540"}};
    EXPECT_EQ(engine.validateSelection(lst, eAxis, false), 1);
    EXPECT_EQ(lst.size(), 2);
    lst = {{"465", "500"}};
    EXPECT_EQ(engine.validateSelection(lst, eAxis, false), 0);

    engine.m_eDataKind = 3;
    // For kind 3 the repeated "Int1"/"10" is removed, leaving the times 10 and 20, and the axis
    // becomes time.
    lst = {{"Int1", "10"}, {"Int1", "10"}, {"Int1", "20"}};
    EXPECT_EQ(engine.validateSelection(lst, eAxis, false), 1);
    EXPECT_EQ(lst.size(), 2);
    EXPECT_EQ(eAxis, SD_AXIS_TIME);
    lst = {{"Int1", "10"}};
    EXPECT_EQ(engine.validateSelection(lst, eAxis, false), 0);
}

TEST(EngineRules, WavelengthTable_SingleRowAndGrid)
{
    CHXSSpumVyre engine(QStringLiteral("x"));
    engine.m_eDataKind = 1;
    QList<SSD_KeyPair> lst = {{"500", "560"}, {"500", "580"}, {"500", "600"}};
    ASSERT_TRUE(engine.setSelectedList(lst));
    VTNT::Matrix<int> t = engine.generateWavelengthMatrix();
    EXPECT_EQ(t.num_rows(), 1);
    EXPECT_EQ(t.num_cols(), 3);
    EXPECT_EQ(t[0][2], 1);
    // The selection is put straight into the field, so check, axis and labels are brought up to
    // date one by one before the table is built again.
    engine.m_lstSelected = {{"465", "560"}, {"465", "580"}, {"465", "600"}, {"535", "560"}, {"535", "580"}, {"535", "600"}};
    ESD_AXIS eAxis = SD_AXIS_EMISSION;
    EXPECT_EQ(engine.validateSelection(engine.m_lstSelected, eAxis, false), 2);
    EXPECT_EQ(eAxis, SD_AXIS_EMISSION) << "three emissions against two excitations";
    engine.m_eAxis = eAxis;
    engine.updateAxisSeriesLabels();
    t = engine.generateWavelengthMatrix();
    EXPECT_EQ(t.num_rows(), 2);
    EXPECT_EQ(t.num_cols(), 3);
    int nOnes = 0;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            nOnes += t[r][c];
    // The list pairs both excitations with all three emissions, so the 2 x 3 table has no gap: six
    // cells of 1.
    EXPECT_EQ(nOnes, 6);
}

TEST(EngineRules, MethodsResultKeysAndErrorTexts)
{
    CHXSSpumVyre engine(QStringLiteral("x"));
    struct Case {
        int kind;
        int spots;
        int methods;
    };
    // For kind 2 the number of spots decides: two spots leave one method, a single spot offers
    // four. Kind 4 offers none.
    for (const Case& c : {Case{0, 0, 4}, Case{1, 0, 4}, Case{2, 2, 1}, Case{2, 1, 4}, Case{3, 0, 2}, Case{4, 0, 0}}) {
        engine.m_eDataKind = c.kind;
        engine.m_lstTransSpots.clear();
        for (int s = 0; s < c.spots; ++s)
            engine.m_lstTransSpots << QStringLiteral("%1,1").arg(s);
        EXPECT_EQ(engine.getSupportedMethods().size(), c.methods) << "kind " << c.kind << " spots " << c.spots;
    }
    engine.m_eDataKind = 2;
    engine.m_eUnit = 3;
    engine.m_eMethod = SD_METHOD_AUTOMATIC;
    engine.generateResults(true);
    ASSERT_EQ(engine.getResultKeys().size(), 10);
    EXPECT_EQ(engine.getResultKeys().at(7).second, QStringLiteral("NTF Efficiency"));
    EXPECT_EQ(engine.getResultKeys().at(3).second, QStringLiteral("Automatic"));
    // Unit and m_eMethod stay as they were, yet entry 3 turns from "Automatic" to "MCR" and entry
    // 7 loses "NTF". Neither text depends on those two fields alone.
    engine.m_eDataKind = 1;
    engine.generateResults(false);
    EXPECT_EQ(engine.getResultKeys().at(7).second, QStringLiteral("Efficiency"));
    EXPECT_EQ(engine.getResultKeys().at(3).second, QStringLiteral("MCR"));
    EXPECT_EQ(engine.getResultKeys().at(8).second, QStringLiteral("1.0"));
    EXPECT_EQ(engine.getResultKeys().at(9).second, QStringLiteral("Unknown"));
    for (int n = 1; n <= 7; ++n)
        EXPECT_FALSE(CHXSSpumVyre::errorText(n).isEmpty()) << n;
    EXPECT_TRUE(CHXSSpumVyre::errorText(0).isEmpty());
    EXPECT_TRUE(CHXSSpumVyre::errorText(8).isEmpty());
    EXPECT_EQ(CHXSSpumVyre::errorText(2), QStringLiteral("Too many components to resolve!"));
    // 9 lies above the codes 1 to 7 that have texts and still counts as an error.
    engine.m_nError = 9;
    EXPECT_TRUE(engine.hasError());
}

TEST(EngineRules, RoisOfClosedDatasets_OneRecordPerComponent)
{
    CHXSSpumVyre engine(QStringLiteral("x"));
    engine.m_lstROIData.append({{"ROI1"}, {"a"}, QStringLiteral("1")});
    engine.m_lstROIData.append({{"ROI2"}, {"b"}, QStringLiteral("1")});
    engine.m_lstROIData.append({{"ROI1"}, {"c"}, QStringLiteral("0")});
    // Both records stored under "1" give way to the single new one, added at the end: 3 - 2 + 1 =
    // 2 records.
    engine.setROIsFromClosedDataset(QStringLiteral("1"), {"ROI 1"}, {"new"});
    ASSERT_EQ(engine.m_lstROIData.size(), 2);
    EXPECT_EQ(engine.m_lstROIData.last().lstRecords, QStringList{"new"});
    // The same component closed again replaces its record instead of adding another.
    engine.setROIsFromClosedDataset(QStringLiteral("1"), {"ROI 1"}, {"newer"});
    ASSERT_EQ(engine.m_lstROIData.size(), 2);
    EXPECT_EQ(engine.m_lstROIData.last().lstRecords, QStringList{"newer"});
    EXPECT_TRUE(CHXSSpumVyre::getNewFileName().contains(QRegularExpression("^SPUM-\\d{8}-\\d{6}$")));
}
