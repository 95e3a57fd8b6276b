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
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QTabBar>
#include <QTemporaryDir>

// Loads a generated acquisition through the main menu, drives a click palette built on the stack
// as a user would, and checks its section and key tables. The section count read from the
// dataset's own record is the measure for the ticked state, and the row count taken before ticking
// is the measure for the cleared one. Both tests keep one order: program windows, data windows
// closed, files written and loaded, palette entries updated, click chosen. The loaded datasets are
// shared by the whole program, so each test closes the data windows at its start and end and uses
// its own click number.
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
    // QComboBox emits activated for a user's choice but not for an index set from code, so the
    // handler is called by hand with the same index.
    palette.onActivatedClickCB(nIndex);
    const int nChosen = palette.sectionTable()->rowCount();
    ASSERT_GT(nChosen, 0);
    // Strictly fewer rows are needed here; with equal counts the ticked and the cleared state
    // could not be told apart below.
    ASSERT_LT(nChosen, nSections) << "the record holds sections the chosen list leaves out";

    QCheckBox* pAll = palette.allSectionsCheckBox();
    // setChecked emits toggled when the state changes, so the table is refilled without the test
    // calling a handler.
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
    // The box is already clear at this point. Clearing it again would emit no toggled signal, and
    // the table could still hold the rows of the click before, so it is ticked first.
    pAll->setChecked(true);
    pAll->setChecked(false);
    EXPECT_EQ(palette.sectionTable()->rowCount(), 0);

    apptest::closeAllDataWindows();
}

// The key table leaves out the Igor wave note in any letter case; the form's rows and texts are
// those of the palette's form, and re-applying the texts restores headers and tabs.
namespace {
// The using declaration gives languageChange public access in this struct, so the test can call it
// directly.
struct TextsPalette : CHXSClickPalette {
    using CHXSClickPalette::languageChange;
};
} // namespace

TEST(ClickPaletteSections, KeysFormRowsAndTexts)
{
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    QTemporaryDir dir;
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("CLKSEC000000000002");
    spec.nSize = 16;
    const QString folder = hxacqgen::writeAcquisition(dir.path(), spec);
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), false, nullptr),
              HXS_NO_PROBLEM);
    CHXSDataset* pDataset = CHXSDataset::getDataset(spec.strClickNumber);
    ASSERT_NE(pDataset, nullptr);
    CPLSection* pLumin = (*pDataset->getClickInfo())[QStringLiteral("luminescent image")];
    ASSERT_NE(pLumin, nullptr);
    pLumin->addKeyValue(QStringLiteral("IGOR WAVE NOTE"), QStringLiteral("note"));
    // This is the control case. It is added in the same way, so finding it later proves that the
    // wave note was filtered out and not lost in an empty or stale table.
    pLumin->addKeyValue(QStringLiteral("Kept Key"), QStringLiteral("kept"));

    TextsPalette palette;
    palette.updateClickInfoEntries();
    const int nIndex = palette.clickCombo()->findText(spec.strClickNumber);
    ASSERT_GE(nIndex, 0);
    palette.clickCombo()->setCurrentIndex(nIndex);
    palette.onActivatedClickCB(nIndex);
    QTableWidgetItem* pRow = nullptr;
    // The row is looked up by its text, so no row order is assumed. pRow stays null when the
    // section is not listed, and the assertion stops the test before the handler gets a null item.
    for (int r = 0; r < palette.sectionTable()->rowCount(); ++r)
        if (palette.sectionTable()->item(r, 0)->text() == QStringLiteral("luminescent image"))
            pRow = palette.sectionTable()->item(r, 0);
    ASSERT_NE(pRow, nullptr);
    palette.onClickDataListView(pRow);
    QStringList lstKeys;
    for (int r = 0; r < palette.keyTable()->rowCount(); ++r)
        lstKeys << palette.keyTable()->item(r, 0)->text();
    EXPECT_TRUE(lstKeys.contains(QStringLiteral("Kept Key")));
    EXPECT_FALSE(lstKeys.contains(QStringLiteral("IGOR WAVE NOTE")));

    // The two choices each stand in a row of their own inside the top row.
    auto* pSequenceRow = palette.findChild<QHBoxLayout*>(QStringLiteral("hboxLayout1"));
    auto* pImageRow = palette.findChild<QHBoxLayout*>(QStringLiteral("hboxLayout2"));
    auto* pTop = palette.findChild<QHBoxLayout*>(QStringLiteral("hboxLayout"));
    ASSERT_TRUE(pSequenceRow && pImageRow && pTop);
    // indexOf returns -1 for a widget the layout does not hold itself, so zero or more proves that
    // the combo box stands directly in this row.
    EXPECT_GE(pSequenceRow->indexOf(palette.sequenceCombo()), 0);
    EXPECT_GE(pImageRow->indexOf(palette.clickCombo()), 0);
    EXPECT_EQ(pTop->indexOf(pSequenceRow), 0);

    // One text in each of the three widgets is spoiled first; otherwise the checks would pass even
    // if languageChange did nothing.
    palette.sectionTable()->horizontalHeaderItem(0)->setText(QStringLiteral("x"));
    palette.keyTable()->horizontalHeaderItem(1)->setText(QStringLiteral("y"));
    palette.tabBar()->setTabText(1, QStringLiteral("z"));
    palette.languageChange();
    EXPECT_EQ(palette.sectionTable()->horizontalHeaderItem(0)->text(), QStringLiteral("Section"));
    EXPECT_EQ(palette.keyTable()->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    EXPECT_EQ(palette.tabBar()->tabText(1), QStringLiteral("Sequence Info"));
    apptest::closeAllDataWindows();
}
