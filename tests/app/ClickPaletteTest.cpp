// The image information browser over loaded acquisitions: the individual images listed and their
// records shown, a record without a loaded dataset refused, and the list emptied after the data
// windows closed.

#include "clickinfo/HXSClickPalette.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTemporaryDir>

TEST(ClickPalette, UpdateClickInfoEntries_LoadedAcquisitions_ListedAsIndividualImagesWithTheirRecords)
{
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    QTemporaryDir dir;
    const QString clicks[] = {QStringLiteral("CLKPAL000000000001"), QStringLiteral("CLKPAL000000000002")};
    for (const QString& strClick : clicks) {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = strClick;
        spec.nSize = 16;
        const QString folder = hxacqgen::writeAcquisition(dir.path(), spec);
        ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), false, nullptr),
                  HXS_NO_PROBLEM);
    }

    CHXSClickPalette palette;
    EXPECT_EQ(palette.appendClickInfo(nullptr), HXS_INVALID_POINTER);
    palette.updateClickInfoEntries();
    QComboBox* pSequences = palette.sequenceCombo();
    ASSERT_GT(pSequences->count(), 0);
    EXPECT_EQ(pSequences->itemText(pSequences->count() - 1), QStringLiteral("Individual Images"));
    QStringList listed;
    for (int i = 0; i < palette.clickCombo()->count(); ++i)
        listed.append(palette.clickCombo()->itemText(i));
    for (const QString& strClick : clicks)
        EXPECT_TRUE(listed.contains(strClick)) << strClick.toStdString();

    // Appending a loaded click adds it to the individual images once more; its records fill the
    // section table when chosen.
    CHXSDataset* pDataset = CHXSDataset::getDataset(clicks[0]);
    ASSERT_NE(pDataset, nullptr);
    const int nBefore = palette.clickCombo()->count();
    EXPECT_EQ(palette.appendClickInfo(pDataset->getClickInfo()), HXS_NO_PROBLEM);
    EXPECT_EQ(palette.clickCombo()->count(), nBefore + 1);
    palette.clickCombo()->setCurrentIndex(0);
    palette.onActivatedClickCB(0);
    EXPECT_GT(palette.sectionTable()->rowCount(), 0);

    apptest::closeAllDataWindows();
    palette.updateClickInfoEntries();
    EXPECT_EQ(palette.clickCombo()->count(), 0);
}
