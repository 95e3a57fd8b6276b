// The image information browser's "all sections" choice: every section of the record listed, and
// the chosen sections again once it is cleared.

#include "clickinfo/HXSClickPalette.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>

TEST(ClickPaletteSections, AllSectionsCheckedThenCleared_EveryRecordSectionThenTheChosenOnes)
{
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    QTemporaryDir dir;
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("CLKSEC000000000001");
    spec.nSize = 16;
    const QString folder = hxacqgen::writeAcquisition(dir.path(), spec);
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), false, nullptr),
              HXS_NO_PROBLEM);
    CHXSDataset* pDataset = CHXSDataset::getDataset(spec.strClickNumber);
    ASSERT_NE(pDataset, nullptr);
    int nSections = 0;
    ASSERT_EQ(pDataset->getClickInfo()->getSectionCount(&nSections), HXS_NO_PROBLEM);

    CHXSClickPalette palette;
    palette.updateClickInfoEntries();
    const int nIndex = palette.clickCombo()->findText(spec.strClickNumber);
    ASSERT_GE(nIndex, 0);
    palette.clickCombo()->setCurrentIndex(nIndex);
    palette.onActivatedClickCB(nIndex);
    const int nChosen = palette.sectionTable()->rowCount();
    ASSERT_GT(nChosen, 0);
    ASSERT_LT(nChosen, nSections) << "the record holds sections the chosen list leaves out";

    QCheckBox* pAll = palette.allSectionsCheckBox();
    pAll->setChecked(true);
    EXPECT_EQ(palette.sectionTable()->rowCount(), nSections);
    // Choosing the click again keeps every section listed while the box is ticked.
    palette.onActivatedClickCB(nIndex);
    EXPECT_EQ(palette.sectionTable()->rowCount(), nSections);
    pAll->setChecked(false);
    EXPECT_EQ(palette.sectionTable()->rowCount(), nChosen);

    // A click number that is not loaded lists nothing.
    palette.clickCombo()->addItem(QStringLiteral("CLKSEC000000000099"));
    palette.clickCombo()->setCurrentIndex(palette.clickCombo()->count() - 1);
    pAll->setChecked(true);
    pAll->setChecked(false);
    EXPECT_EQ(palette.sectionTable()->rowCount(), 0);

    apptest::closeAllDataWindows();
}
