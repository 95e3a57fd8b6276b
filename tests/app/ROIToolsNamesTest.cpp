// The proposed name of a new named ROI set: the smallest free number of 1 to 899 after the
// numbers the listed names use.

#include "roitools/HXSROIToolsMain.h"

#include <gtest/gtest.h>

// Worked through for the wrapping row: 901 and 905 count as 1 and 5, and with 2 also used the
// smallest free number is 3. In the negative row -899 must not wrap round to 1, so 1 stays free.
// The last row shows that the prefix counts in the middle of a name too.
TEST(ROIToolsNames, GetNextAvailableRoiSaveName_ListedNames_ProposeTheSmallestFreeNumber)
{
    struct Case {
        const char* pszName;
        QStringList lstNames;
        const char* pszExpected;
    };
    const Case cases[] = {
        {"empty list", {}, "ROI_1_ABC"},
        {"gap after 2", {QStringLiteral("ROI_1_ABC"), QStringLiteral("ROI_2_XYZ"), QStringLiteral("ROI_4_ABC")},
         "ROI_3_ABC"},
        {"numbers wrap at 900", {QStringLiteral("ROI_901"), QStringLiteral("ROI_2_A"), QStringLiteral("ROI_905_B")},
         "ROI_3_ABC"},
        {"suffix-free and foreign names", {QStringLiteral("ROI_1"), QStringLiteral("mySet"), QStringLiteral("ROI_x_2")},
         "ROI_2_ABC"},
        {"negative numbers mark nothing", {QStringLiteral("ROI_-899_A"), QStringLiteral("ROI_-1")}, "ROI_1_ABC"},
        {"prefix inside the name", {QStringLiteral("user ROI_1_A")}, "ROI_2_ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The call gets a copy, so the check below can compare it with the untouched row.
        QStringList lstNames = c.lstNames;
        EXPECT_EQ(CHXSROIToolsMain::getNextAvailableRoiSaveName(QStringLiteral("ABC"), lstNames),
                  QString::fromLatin1(c.pszExpected));
        EXPECT_EQ(lstNames, c.lstNames) << "the list is not changed";
    }
}

TEST(ROIToolsNames, GetNextAvailableRoiSaveName_EveryNumberUsed_FallsBackToOne)
{
    QStringList lstNames;
    // The loop fills 1 to 899, leaving no candidate. The proposal is then a name already in the
    // list, so a result is no proof that the name is free.
    for (int n = 1; n < 900; ++n)
        lstNames.append(QStringLiteral("ROI_%1_A").arg(n));
    EXPECT_EQ(CHXSROIToolsMain::getNextAvailableRoiSaveName(QStringLiteral("A"), lstNames), QStringLiteral("ROI_1_A"));
}
