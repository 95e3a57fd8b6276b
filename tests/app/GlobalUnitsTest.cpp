// The global units tool bar: "Apply to All" over open image windows, unticked with a warning when
// an image-math result cannot take a global unit, and unit notices of the windows.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

namespace {

/// Closes and records any modal box that comes up while the object lives.
class ModalCatcher {
public:
    ModalCatcher()
    {
        // A modal box runs its own event loop, in which this timer still fires. The box is
        // therefore closed from inside the call that opened it, and that call can return to the
        // test.
        QObject::connect(&m_oTimer, &QTimer::timeout, [this] {
            if (QWidget* pModal = QApplication::activeModalWidget()) {
                bSeen = true;
                pModal->close();
            }
        });
        m_oTimer.start(10);
    }
    // Stays true once set, so a test can look at it after the box has long gone.
    bool bSeen = false;

private:
    QTimer m_oTimer;
};

class GlobalUnits : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program windows have to exist before untick, which reaches the check box through
        // getApp(). They outlive a single test, so each test starts by closing data windows and
        // clearing the tick an earlier one may have left.
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        untick();
    }
    void TearDown() override
    {
        // The tick goes first, so that the windows are closed with no global unit in force.
        untick();
        apptest::closeAllDataWindows();
    }

    static QCheckBox* applyToAll() { return getApp()->getApplyToAllCheck(); }
    static void untick()
    {
        // With signals blocked, clearing the tick runs none of the handlers that a user's click
        // would. The former blocking state is put back rather than plain false, so a caller that
        // had already blocked the signals keeps them blocked.
        const bool blocked = applyToAll()->blockSignals(true);
        applyToAll()->setChecked(false);
        applyToAll()->blockSignals(blocked);
    }

    /// Opens a generated acquisition; with \a bImageMath its luminescent image is the result of
    /// an image-math operation.
    void open(const QString& strClick, bool bImageMath)
    {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = strClick;
        spec.nSize = 16;
        const QString folder = hxacqgen::writeAcquisition(m_oDir.path(), spec);
        if (bImageMath) {
            // The line has to be in the record before loadFile reads it. A failed ASSERT here
            // leaves only this helper, not the test that called it.
            ASSERT_TRUE(apptest::addRecordLine(folder + QStringLiteral("/ClickInfo.txt"), "*** luminescent image:\tluminescent.tif",
                                               "Image Math Operation:\tA - B"));
        }
        ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), true, nullptr),
                  HXS_NO_PROBLEM);
        ASSERT_NE(CHXSDataset::getDataset(strClick), nullptr);
        // Checked for both kinds, so that a test cannot pass with a dataset that was taken for the
        // wrong one.
        EXPECT_EQ(CHXSDataset::getDataset(strClick)->isImageMathResultDataset(), bImageMath);
    }

    // Each test gets its own fixture object and so its own directory, which is deleted with it
    // after TearDown has closed the windows.
    QTemporaryDir m_oDir;
};

} // namespace

TEST_F(GlobalUnits, ApplyToAll_ImageMathWindowOpen_UntickedWithWarning)
{
    open(QStringLiteral("UNITA0000000000001"), false);
    open(QStringLiteral("UNITB0000000000001"), false);
    open(QStringLiteral("UNITM0000000000001"), true);
    QString warning;
    // The answer is arranged before the tick, because the warning comes up inside setChecked and
    // would hold the test there.
    apptest::answerNextMessageBox(QMessageBox::Ok, &warning);
    applyToAll()->setChecked(true);
    EXPECT_FALSE(applyToAll()->isChecked());
    EXPECT_EQ(warning, QStringLiteral("One or more images could not be converted to the global unit selected."));
}

TEST_F(GlobalUnits, ApplyToAll_OnlyPlainWindows_StaysTickedUntilAWindowChangesItsUnit)
{
    open(QStringLiteral("UNITC0000000000001"), false);
    open(QStringLiteral("UNITD0000000000001"), false);
    // Created after the acquisitions are open, so it records only boxes that come from the ticking
    // and the notices.
    ModalCatcher boxes;
    applyToAll()->setChecked(true);
    EXPECT_TRUE(applyToAll()->isChecked());
    // Selecting a unit while the box is ticked applies it and keeps the box.
    QMetaObject::invokeMethod(getApp()->getMainMenu(), "setMeasurmentsGlobally", Q_ARG(int, 0));
    EXPECT_TRUE(applyToAll()->isChecked());

    // A window that keeps the global unit leaves the box ticked; one that changes it unticks it.
    const auto notice = [](bool bKeep) {
        // The slot is called by name, and invokeMethod returns false if no slot has this name and
        // these argument types; the check keeps a renamed slot from passing unnoticed. The direct
        // connection finishes the call before the tick is looked at.
        EXPECT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), "onActiveImageOrUnitChangeOnChild",
                                              Qt::DirectConnection, Q_ARG(EIMAGETYPE, HXS_IMAGE_LUMINESCENT),
                                              Q_ARG(EDISPLAYUNIT, HXS_UNIT_COUNTS), Q_ARG(bool, bKeep)));
    };
    // The keeping notice has to come first: after the other one the box is already unticked, and
    // nothing could be told from it.
    notice(true);
    EXPECT_TRUE(applyToAll()->isChecked());
    notice(false);
    EXPECT_FALSE(applyToAll()->isChecked());
    // The condition is never true, so the wait lasts its full 50 ms, room for several of the
    // catcher's 10 ms ticks to notice a box that comes late.
    apptest::waitFor([] { return false; }, 50);
    EXPECT_FALSE(boxes.bSeen) << "no warning without image-math results";
}

TEST_F(GlobalUnits, ApplyToAll_PlainWindows_EveryWindowShowsTheGlobalUnit)
{
    open(QStringLiteral("UNITE0000000000001"), false);
    open(QStringLiteral("UNITF0000000000001"), false);
    QComboBox* units = getApp()->getGlobalUnitsCombo();
    // MatchFixedString compares the whole text but ignores case, so an entry that differs only in
    // capitals is found too.
    const int photons = units->findText(QStringLiteral("Radiance (Photons)"), Qt::MatchFixedString);
    ASSERT_GE(photons, 0) << "a luminescent acquisition offers radiance";
    // The unit is chosen while the box is still unticked, so it is the tick below that has to
    // carry it to both windows.
    units->setCurrentIndex(photons);
    ModalCatcher boxes;
    applyToAll()->setChecked(true);
    for (const char* click : {"UNITE0000000000001", "UNITF0000000000001"}) {
        CHXSImageWindow* window = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(QString::fromLatin1(click)));
        ASSERT_NE(window, nullptr) << click;
        EXPECT_EQ(window->getUnitsType(), units->currentText()) << click;
    }
    EXPECT_TRUE(applyToAll()->isChecked());
    apptest::waitFor([] { return false; }, 50);
    EXPECT_FALSE(boxes.bSeen);
}

TEST_F(GlobalUnits, HandBack_ActiveWindowUnit_SelectedOrWrittenIntoFirstItem)
{
    open(QStringLiteral("UNITG0000000000001"), false);
    CHXSChildWindow* active = getApp()->getActiveChildWindow();
    ASSERT_NE(active, nullptr);
    const QString unit = active->getUnitsType();
    ASSERT_FALSE(unit.isEmpty());
    QComboBox* units = getApp()->getGlobalUnitsCombo();
    // With the unit "Counts", the first list is A, COUNTS, C: the entry matches despite its
    // capitals, index 1 becomes current and item 0 stays "A". The second list, A, B, has no match,
    // so item 0 is overwritten with "Counts" and becomes the current one.
    const struct {
        QStringList items;
        int nIndex;         // expected current index afterwards
        QString strFirst;   // expected text of item 0 afterwards
    } cases[] = {
        {{QStringLiteral("A"), unit.toUpper(), QStringLiteral("C")}, 1, QStringLiteral("A")},
        {{QStringLiteral("A"), QStringLiteral("B")}, 0, unit},
    };
    for (const auto& c : cases) {
        // Filling an emptied combo box makes item 0 current, so index 1 in the first case can only
        // come from the call under test.
        units->clear();
        units->addItems(c.items);
        getApp()->getMainMenu()->enableImageWindowUnitStatusOnGlobalUnitUncheck();
        // An unchanged count shows that a unit without a match replaces an item and is not added
        // as a new one.
        EXPECT_EQ(units->count(), c.items.size());
        EXPECT_EQ(units->currentIndex(), c.nIndex);
        EXPECT_EQ(units->itemText(0), c.strFirst);
    }
}

TEST_F(GlobalUnits, DefaultColorBar_Changed_SingleLuminescentDatasetAndWindowTakeIt)
{
    const SDefaultColorbar saved = CHXPreference::getDefaultColorBar();
    open(QStringLiteral("UNITH0000000000001"), false);
    CHXSDataset* dataset = CHXSDataset::getDataset(QStringLiteral("UNITH0000000000001"));
    ASSERT_NE(dataset, nullptr);
    SDefaultColorbar changed = saved;
    // The new table must differ from the one in use, or the checks would pass without any update:
    // 5 becomes 6, and anything else becomes 5.
    changed.m_nLuminTableType = dataset->getToolInfo()->getImageAdjust()->nColorTable == 5 ? 6 : 5;
    CHXPreference::setDefaultColorBar(changed);
    // Storing the preference is one step and bringing it to the open windows another; this call is
    // the second.
    getApp()->getMainMenu()->updateApplicationColorBarSettings();
    EXPECT_EQ(dataset->getToolInfo()->getImageAdjust()->nColorTable, changed.m_nLuminTableType);
    EXPECT_EQ(static_cast<int>(dataset->getColorTable()), changed.m_nLuminTableType);
    // The preference is shared by the whole test process. The ASSERT that could leave early stands
    // before the change, and a failed EXPECT goes on, so this line is reached whenever the default
    // was altered.
    CHXPreference::setDefaultColorBar(saved);
}

// A sequence opened as the first data window after start: the main tool bar's Units box trades its
// start items for the sequence's units, a unit chosen there reaches the sequence window, and the
// box follows a unit chosen in the sequence window.
TEST_F(GlobalUnits, SequenceFirstAfterStart_BoxOffersItsUnitsChoosesAndFollows)
{
    QComboBox* units = getApp()->getGlobalUnitsCombo();
    ASSERT_NE(units, nullptr);
    // The items the box has when the program starts.
    units->clear();
    // Earlier tests may have left other units in this shared box, so the start state is rebuilt by
    // hand. "Photons" is not among the sequence's units, which makes the exchange of the items
    // visible.
    units->addItems({QStringLiteral("Counts"), QStringLiteral("Photons")});
    CHXSSequenceWindow* pSequence = apptest::openGeneratedSequenceRecord(
        m_oDir.path(), QStringLiteral("FirstSequence"), {QStringLiteral("UNSQA000000000001"), QStringLiteral("UNSQB000000000001")}, 16);
    ASSERT_NE(pSequence, nullptr);
    CHXSSequenceDataset* pData = pSequence->getSequenceDataset();
    ASSERT_NE(pData, nullptr);
    const QStringList expected = pData->getApplicableConvUnits();
    // The inner parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    ASSERT_EQ(expected, (QStringList{QStringLiteral("Counts"), QStringLiteral("Radiance (Photons)")}));
    QStringList items;
    for (int i = 0; i < units->count(); ++i)
        items << units->itemText(i);
    EXPECT_EQ(items, expected);
    // The active unit's numeric value is used as its position in the box, which ties the order of
    // the items to the order of the enumeration.
    EXPECT_EQ(units->currentIndex(), static_cast<int>(pData->getActiveUnit()));

    // A choice in the main tool bar is meant for the active window, so the sequence has to be that
    // window first.
    getApp()->getWorkSpace()->setActiveChildWindow(pSequence);
    // Picks whichever unit is not shown now, so that the choice is a real change: from "Counts" it
    // goes to "Radiance (Photons)", and strBack below then returns to "Counts".
    const QString strOther = pSequence->getUnitsType() == expected.at(0) ? expected.at(1) : expected.at(0);
    ASSERT_TRUE(apptest::chooseEntry(units, strOther));
    EXPECT_EQ(pSequence->getUnitsType(), strOther) << "the sequence window did not take the unit chosen in the main tool bar";

    const QString strBack = strOther == expected.at(0) ? expected.at(1) : expected.at(0);
    ASSERT_TRUE(apptest::chooseEntry(pSequence->getUnitsComboBox(), strBack));
    EXPECT_EQ(pSequence->getUnitsType(), strBack);
    EXPECT_EQ(units->currentText(), strBack) << "the main tool bar's box did not follow the sequence window";
}

// The Units boxes of an image window and of a sequence window show every unit whole, the longest
// ("Radiance (Photons)") too, when the units come after the window was first shown.
TEST(UnitsBoxes, ImageAndSequenceWindows_EveryUnitWhole)
{
    // This test has no fixture, so it prepares the windows itself and closes them at its end.
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    QTemporaryDir oDir;
    CHXSImageWindow* pImage = apptest::openGeneratedAcquisition(oDir.path(), QStringLiteral("UNW0000000000001"), 32, true);
    ASSERT_NE(pImage, nullptr);
    {
        SCOPED_TRACE("image window");
        apptest::expectEveryTextWhole(pImage->getUnitsBox());
    }
    CHXSSequenceWindow* pSequence = apptest::openGeneratedSequenceRecord(
        oDir.path(), QStringLiteral("UnitsSequence"), {QStringLiteral("UNWA000000000001"), QStringLiteral("UNWB000000000001")}, 32);
    ASSERT_NE(pSequence, nullptr);
    {
        SCOPED_TRACE("sequence window");
        apptest::expectEveryTextWhole(pSequence->getUnitsComboBox());
    }
    // Closes the windows while oDir still exists; the directory is removed when the test returns.
    apptest::closeAllDataWindows();
}

// A sequence of image-math results takes no global unit: with its window active the box and
// "Apply to All" are off; a plain image window turns them on again.
TEST_F(GlobalUnits, ImageMathSequenceActive_BoxAndApplyToAllOff)
{
    QComboBox* units = getApp()->getGlobalUnitsCombo();
    ASSERT_NE(units, nullptr);
    CHXSSequenceWindow* pSequence = apptest::openGeneratedSequenceRecord(
        m_oDir.path(), QStringLiteral("MathSequence"), {QStringLiteral("UNMTA000000000001"), QStringLiteral("UNMTB000000000001")}, 16);
    ASSERT_NE(pSequence, nullptr);
    CHXSSequenceDataset* pData = pSequence->getSequenceDataset();
    // Only the first of the two members is made an image-math result, and that is enough for the
    // sequence to count as one below.
    CHXSDataset* pMember = pData->getDatasets().first();
    CPLSection* pLumin = (*pMember->getClickInfo())[HXSGlobalConstants::g_strImageSections[HXS_IMAGE_LUMINESCENT]];
    ASSERT_NE(pLumin, nullptr);
    // The key goes into the record already held in memory, since the sequence is open by now.
    // Neither the dataset nor the sequence notices this by itself here: the member's type is
    // worked out again first, then the sequence's, which depends on its members.
    pLumin->addKeyValue(PLConstants::IMAGEMATH_RESULT_KEY, QStringLiteral("A - B"));
    pMember->checkAndUpdateDatasetType();
    pData->updateSequenceType();
    // Without this guard, a failure to mark the sequence would look like a fault of the tool bar.
    ASSERT_TRUE(pData->isImageMathResultSequence());

    getApp()->getWorkSpace()->setActiveChildWindow(pSequence);
    // The tool bar is brought up to date explicitly after the activation, so the checks do not
    // depend on a notice from the window.
    getApp()->updateMeasurmentsCombobox(pSequence->getUnitsType());
    EXPECT_FALSE(units->isEnabled());
    EXPECT_FALSE(applyToAll()->isEnabled());

    open(QStringLiteral("UNMTPLAIN000000001"), false);
    CHXSImageWindow* pPlain = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(QStringLiteral("UNMTPLAIN000000001")));
    ASSERT_NE(pPlain, nullptr);
    getApp()->getWorkSpace()->setActiveChildWindow(pPlain);
    getApp()->updateMeasurmentsCombobox(pPlain->getUnitsType());
    // Both controls were found disabled above, so being enabled here shows that the plain window
    // turned them on again.
    EXPECT_TRUE(units->isEnabled());
    EXPECT_TRUE(applyToAll()->isEnabled());
}
