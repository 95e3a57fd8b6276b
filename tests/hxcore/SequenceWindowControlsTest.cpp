// The control strip of a sequence window on generated sequences: the buttons shown at start, the
// units offered and chosen, the thumbnail layout and sort order, and the sequence snapshot.

#include "SequenceFixture.h"

#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/views/HXSTextTag.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace hxtest;

namespace {

// Clicks whose luminescent images were taken at the given acquisition seconds (since 1904).
SequenceSpec timedClicks(const QString& strID, const QStringList& lstSeconds)
{
    // IDs are strID plus "0" and a number counted from one, so "CTRLC" with three entries gives
    // CTRLC01 to CTRLC03. The tests spell these names out again, so a change of the pattern has to
    // be made there too. The number of entries in lstSeconds sets the number of clicks.
    SequenceSpec spec;
    spec.strID = strID;
    for (int i = 0; i < lstSeconds.size(); ++i) {
        ClickSpec click = makeClick(DatasetKind::LuminescentWithPhoto, strID + QStringLiteral("0%1").arg(i + 1));
        // The photograph gets the same acquisition time as the luminescent image of its click, so
        // the time order is the same whichever of the two a sort reads.
        for (ClickImage& image : click.lstImages)
            image.lstKeys.append({QStringLiteral("Acquisition Seconds"), lstSeconds.at(i)});
        // Without the calibration coefficient a member stays in counts, and the unit tests below
        // could not reach radiance.
        spec.lstClicks.append(withCalibrationCoefficient(click));
    }
    return spec;
}

// Finds a menu entry by its exact text, capitals included, and returns the first match or nullptr.
// The tests drive the menus by the texts the user sees, so renaming an entry shows up here as a
// missing action.
QAction* actionNamed(QMenu* pMenu, const QString& strText)
{
    for (QAction* pAction : pMenu->actions())
        if (pAction->text() == strText)
            return pAction;
    return nullptr;
}

} // namespace

TEST(SequenceWindowControls, NewWindow_StripButtonsAndUnitsOffered)
{
    // Locals end in reverse order: opened goes before dir, so the sequence is let go before the
    // temporary folder with its files is deleted. Keep this order of declaration.
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), timedClicks(QStringLiteral("CTRLA"), {QStringLiteral("1"), QStringLiteral("2")}))),
              HXS_NO_PROBLEM);
    CHXSSequenceWindow* window = opened.pWindow;
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false for a
    // button whose window is not on the screen, and the check would then prove nothing.
    EXPECT_TRUE(window->getMovieButton()->isHidden());
    EXPECT_TRUE(window->getTransIllumCheckBox()->isHidden());
    // Controls without a getter are found by object name, so these names must stay as they are for
    // the test to reach them.
    auto* pOverview = window->findChild<QPushButton*>(QStringLiteral("m_pOverviewButton"));
    ASSERT_NE(pOverview, nullptr);
    EXPECT_TRUE(pOverview->isHidden());
    auto* pImport = window->findChild<QToolButton*>(QStringLiteral("m_pImportIDsButton"));
    ASSERT_NE(pImport, nullptr);
    // The import button is shown exactly on an acquisition machine. Comparing the two answers,
    // rather than expecting a fixed one, lets the test hold on either kind of computer.
    EXPECT_EQ(!pImport->isHidden(), CHXUtilityFns::isAcquisitionMachine());
    auto* pUseSaved = window->findChild<QCheckBox*>(QStringLiteral("m_pUsePrevColorChkBox"));
    ASSERT_NE(pUseSaved, nullptr);
    EXPECT_EQ(pUseSaved->text(), QStringLiteral("Use Saved Colors"));
    EXPECT_FALSE(pUseSaved->isChecked());

    // The units box lists the sequence's units once the members are in.
    QComboBox* units = window->getUnitsComboBox();
    QStringList items;
    for (int i = 0; i < units->count(); ++i)
        items.append(units->itemText(i));
    EXPECT_EQ(items, opened.pSequence->getApplicableConvUnits());
    ASSERT_GE(units->count(), 2);
    // The unit's name is matched without regard to capitals: the item's text in upper case is
    // still recognised, a name the box does not hold is not.
    EXPECT_TRUE(window->checkUnitsTypes(units->itemText(1).toUpper()));
    EXPECT_FALSE(window->checkUnitsTypes(QStringLiteral("furlongs")));
}

TEST(SequenceWindowControls, UnitChange_SelectsItemManualBecomesAutomatic_TagFollows)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), timedClicks(QStringLiteral("CTRLB"), {QStringLiteral("1"), QStringLiteral("2")}))),
              HXS_NO_PROBLEM);
    CHXSSequenceWindow* window = opened.pWindow;
    SImageAdjust* adjust = opened.pSequence->getImageAdjust();
    // Manual scale is set first so that its fall back to automatic can be seen; starting from
    // automatic, the checks on both flags below would pass even if the unit change left them
    // alone.
    adjust->bIndividualScale = false;
    adjust->bManualScale = true;
    adjust->bAutoScale = false;
    QComboBox* units = window->getUnitsComboBox();
    ASSERT_GE(units->count(), 2);
    QSignalSpy measurements(window, SIGNAL(signalUpdateMeasurmentsCombobox(QString)));

    // The caller passes the unit, not an index; the window picks the matching item in the box and
    // carries the unit on to the sequence and each member.
    window->changeSeqWindowUnit(HXS_UNIT_RADIANCE);
    EXPECT_EQ(units->currentIndex(), 1);
    EXPECT_EQ(opened.pSequence->getActiveUnit(), HXS_UNIT_RADIANCE);
    for (CHXSDataset* dataset : opened.pSequence->getDatasets())
        EXPECT_EQ(dataset->getUnit(), HXS_UNIT_RADIANCE);
    EXPECT_TRUE(adjust->bAutoScale) << "a unit change leaves manual mode";
    EXPECT_FALSE(adjust->bManualScale);
    EXPECT_TRUE(adjust->bFloatData);
    // The tag carries the short name "Radiance", while the signal checked next carries the text of
    // the box's current item. The two texts need not be equal.
    EXPECT_EQ(window->getUnitsTag()->m_lstLines, QStringList{QStringLiteral("Radiance")});
    ASSERT_EQ(measurements.count(), 1);
    EXPECT_EQ(measurements.first().first().toString(), units->currentText());

    // Efficiency on a sequence that offers fewer units takes the last item; an unknown unit or
    // an empty box changes nothing.
    window->changeSeqWindowUnit(HXS_UNIT_EFFICIENCY);
    EXPECT_EQ(units->currentIndex(), units->count() - 1);
    window->changeSeqWindowUnit(HXS_UNIT_COUNTS);
    EXPECT_EQ(units->currentIndex(), 0);
    EXPECT_EQ(opened.pSequence->getActiveUnit(), HXS_UNIT_COUNTS);
    EXPECT_FALSE(adjust->bFloatData);
}

TEST(SequenceWindowControls, UnitChange_EveryThumbnailTakesItsCoreImageInTheNewUnit)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), timedClicks(QStringLiteral("CTRLU"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}))),
              HXS_NO_PROBLEM);
    CHXSSequenceWindow* window = opened.pWindow;
    SImageAdjust* adjust = opened.pSequence->getImageAdjust();
    // Common full scale: each palette then ends at its own image's maximum, as checked in the
    // loop, while the record's scale spans the lowest and highest value of the three members.
    adjust->bIndividualScale = false;
    adjust->bFullScale = true;
    adjust->bAutoScale = false;
    adjust->bManualScale = false;
    SCorrections* corrections = opened.pSequence->getToolInfo()->getCorrection();
    // Switched on only so that the refresh at the end of the test can be seen to switch it off
    // again.
    corrections->bFLBkgPairEnabled = true;
    CHXSSequenceView* view = window->getSequenceView();
    ASSERT_EQ(view->getImageCount(), 3);

    // Both directions are tried, so the second pass starts from thumbnails that hold radiance and
    // must bring them back to counts.
    for (tag_edisplayunit unit : {HXS_UNIT_RADIANCE, HXS_UNIT_COUNTS}) {
        SCOPED_TRACE(int(unit));
        window->changeSeqWindowUnit(unit);
        double low = 0.0, high = 0.0;
        for (int i = 0; i < 3; ++i) {
            tagSThumbnailImage* record = view->getThumbnailImage(i);
            ASSERT_NE(record, nullptr);
            // The record holds its image through a general pointer. The cast makes sure it is an
            // overlay, whose foreground is the luminescent image to compare with the member's core
            // image.
            auto* overlay = dynamic_cast<CHXSOverlayImage*>(record->pImage);
            ASSERT_NE(overlay, nullptr);
            CILImage* shown = overlay->getForegroundImage();
            CILImage* core = record->pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
            ASSERT_TRUE(shown && core);
            // The thumbnail holds the core image's values in the new unit, over its full range.
            EXPECT_DOUBLE_EQ(shown->Max(), core->Max()) << i;
            EXPECT_DOUBLE_EQ(shown->Min(), core->Min()) << i;
            EXPECT_DOUBLE_EQ(shown->getPalette()->GetImageMax(), core->Max()) << i;
            // The first member sets both limits instead of being compared with the starting 0.0.
            // With minima of 50 and 80, comparing with the start would give a low of 0 where 50 is
            // meant.
            low = i == 0 ? core->Min() : std::min(low, core->Min());
            high = i == 0 ? core->Max() : std::max(high, core->Max());
        }
        // The tolerance grows with the value, since counts and radiance differ widely in size: a
        // limit of 20000 may be off by 0.2. A limit of exactly 0 leaves no tolerance at all.
        EXPECT_NEAR(adjust->dScaleMin, low, std::abs(low) * 1e-5);
        EXPECT_NEAR(adjust->dScaleMax, high, std::abs(high) * 1e-5);
    }
    window->updateCorrectionsFiltersToolsStates();
    EXPECT_FALSE(corrections->bFLBkgPairEnabled);
}

TEST(SequenceWindowControls, LayoutAndSortMenus_ViewFollows)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    // Acquired in the order 2, 3, 1.
    const QStringList seconds = {QStringLiteral("3800000300"), QStringLiteral("3800000100"),
                                 QStringLiteral("3800000200")};
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), timedClicks(QStringLiteral("CTRLC"), seconds))),
              HXS_NO_PROBLEM);
    CHXSSequenceWindow* window = opened.pWindow;
    CHXSSequenceView* view = window->getSequenceView();

    struct LayoutCase {
        const char* text;
        CHXSMultiImageView::EIMAGELAYOUT layout;
    };
    const LayoutCase layouts[] = {{"Film Strip", CHXSMultiImageView::LAYOUT_FILMSTRIP},
                                  {"Dynamic", CHXSMultiImageView::LAYOUT_GRID},
                                  {"Default", CHXSMultiImageView::LAYOUT_DEFAULT}};
    // "Default" comes last, so the sorting part below runs in the default layout. The inner loop
    // checks that the ticks exclude each other: the triggered entry has one and the others have
    // none.
    for (const LayoutCase& c : layouts) {
        QAction* action = actionNamed(window->getLayoutMenu(), QString::fromLatin1(c.text));
        ASSERT_NE(action, nullptr) << c.text;
        action->trigger();
        EXPECT_EQ(view->getLayout(), c.layout) << c.text;
        for (QAction* other : window->getLayoutMenu()->actions())
            EXPECT_EQ(other->isChecked(), other == action) << c.text;
    }

    // One user's clicks are in user order already; the times are not in time order.
    window->updateSequenceView();
    EXPECT_TRUE(window->getSortMenu()->isEnabled());
    EXPECT_TRUE(actionNamed(window->getSortMenu(), QStringLiteral("Time Stamp"))->isEnabled());
    EXPECT_FALSE(actionNamed(window->getSortMenu(), QStringLiteral("User ID"))->isEnabled());

    const QStringList clicks = {QStringLiteral("CTRLC01"), QStringLiteral("CTRLC02"), QStringLiteral("CTRLC03")};
    actionNamed(window->getSortMenu(), QStringLiteral("Time Stamp"))->trigger();
    EXPECT_EQ(window->getThumbnailSortType(), QStringLiteral("Time Stamp"));
    // The times end in 300, 100 and 200, so the second click comes first, then the third, then the
    // first. For the view this means that drawn position 0 stands for insertion index 1.
    const QStringList timeOrder = {clicks[1], clicks[2], clicks[0]};
    EXPECT_EQ(opened.pSequence->getSortedClickNumbersList(), timeOrder);
    EXPECT_EQ(view->getSortType(), QStringLiteral("Time Stamp"));
    EXPECT_EQ(view->getImageIndexFromSortedList(0), 1) << "the first drawn thumbnail is the earliest";

    // A member that comes (back) in, as an edit brings it: no entry of the menu stays ticked,
    // the view draws the insertion order, and the window keeps the sort type it had.
    CHXSDataset* pReadded = opened.pSequence->getDataset(clicks[2]);
    ASSERT_NE(pReadded, nullptr);
    ASSERT_EQ(window->removeThumbnailImage(pReadded), HXS_NO_PROBLEM);
    ASSERT_EQ(window->addThumbnailImage(pReadded), HXS_NO_PROBLEM);
    for (QAction* pAction : window->getSortMenu()->actions())
        EXPECT_FALSE(pAction->isChecked()) << pAction->text().toStdString();
    // The window and the view each keep a sort type, and here they part: the view's is cleared
    // while the window's stays. Code that wants to know how the thumbnails are drawn has to ask
    // the view.
    EXPECT_EQ(view->getSortType(), QString());
    EXPECT_EQ(window->getThumbnailSortType(), QStringLiteral("Time Stamp"));
    // The window still holds this sort type, yet choosing the entry again must give the time
    // order.
    actionNamed(window->getSortMenu(), QStringLiteral("Time Stamp"))->trigger();
    EXPECT_EQ(opened.pSequence->getSortedClickNumbersList(), timeOrder);

    // Back to the default order: the sequence keeps the last handed list, the view draws in
    // insertion order.
    actionNamed(window->getSortMenu(), QStringLiteral("Default"))->trigger();
    EXPECT_EQ(view->getSortType(), QStringLiteral("Default"));
    EXPECT_EQ(opened.pSequence->getSortedClickNumbersList(), timeOrder);
}

// The refresh of the window's controls: the palettes are asked for only by the active window, the
// "Auto Subject ROIs" button is there exactly for a subject-tray sequence, and while the sequence
// loads the "Layout" menu and the "Info" button are off.
TEST(SequenceWindowControls, UpdateSequenceView_PalettesTrayButtonAndLoadingState)
{
    for (bool bTray : {false, true}) {
        SCOPED_TRACE(bTray ? "tray sequence" : "no tray");
        QTemporaryDir dir;
        SequenceSpec spec = timedClicks(QStringLiteral("CTRLT"), {QStringLiteral("1"), QStringLiteral("2")});
        // The tray key goes on the luminescent images only, with "Yes" or "No" written out in both
        // passes. The assertion after opening makes sure the sequence read it before the button is
        // judged.
        for (ClickSpec& click : spec.lstClicks)
            for (ClickImage& image : click.lstImages)
                if (image.eType == HXS_IMAGE_LUMINESCENT)
                    image.lstKeys.append({QStringLiteral("Mouse Tray Enabled"), bTray ? QStringLiteral("Yes") : QStringLiteral("No")});
        OpenedSequence opened;
        ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), spec)), HXS_NO_PROBLEM);
        CHXSSequenceWindow* window = opened.pWindow;
        ASSERT_EQ(opened.pSequence->isMouseTraySequence(), bTray);
        QToolButton* pAuto = window->getAutoSubjectROIsButton();
        ASSERT_NE(pAuto, nullptr);
        EXPECT_EQ(pAuto->isHidden(), !bTray);

        // The spy lives through the whole pass, so its counts add up: 0 after the inactive
        // refresh, 1 after the first active one, 2 after the refresh while loading.
        QSignalSpy palettes(window, SIGNAL(showPalettes(bool, bool)));
        window->updateSequenceView();
        EXPECT_EQ(palettes.count(), 0) << "an inactive window asked for the palettes";
        CHXSChildWindow::setActiveChildWnd(window);
        window->updateSequenceView();
        // The active window is shared by the whole program. It is reset before the next assertion,
        // because a failing ASSERT leaves the test at once and would leave a pointer to a
        // destroyed window behind for later tests.
        CHXSChildWindow::setActiveChildWnd(nullptr);
        ASSERT_EQ(palettes.count(), 1);
        EXPECT_TRUE(palettes.at(0).at(0).toBool()) << "the thumbnails' tab is not the 3D view";
        EXPECT_TRUE(palettes.at(0).at(1).toBool());

        auto* pInfo = window->findChild<QPushButton*>(QStringLiteral("m_pInfoButton"));
        ASSERT_NE(pInfo, nullptr);
        // The loading state is shared too. Up to the line that clears it there are only EXPECT
        // checks, which do not leave the test, so a failure cannot carry the state into the next
        // one.
        CHXPreference::setIsSequenceLoading(true, opened.pSequence);
        // While loading the rest of the refresh still runs: the active window asks for its palettes.
        CHXSChildWindow::setActiveChildWnd(window);
        window->updateSequenceView();
        CHXSChildWindow::setActiveChildWnd(nullptr);
        EXPECT_EQ(palettes.count(), 2);
        EXPECT_FALSE(window->getLayoutMenu()->isEnabled());
        EXPECT_FALSE(pInfo->isEnabled());
        CHXPreference::setIsSequenceLoading(false, nullptr);
        // The refresh is what turns the menu and the button on again, so it has to follow the end
        // of loading.
        window->updateSequenceView();
        EXPECT_TRUE(window->getLayoutMenu()->isEnabled());
        EXPECT_TRUE(pInfo->isEnabled());
    }
}

TEST(SequenceWindowControls, Snapshot_WritesIdPngIntoFolder_UnwritableFolderFails)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), timedClicks(QStringLiteral("CTRLD"), {QStringLiteral("1"), QStringLiteral("2")}))),
              HXS_NO_PROBLEM);
    CHXSSequenceWindow* window = opened.pWindow;
    // The window gets a size and is exposed before the snapshot, so there is a laid-out window to
    // take the picture from.
    window->resize(400, 300);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTemporaryDir out;
    ASSERT_TRUE(window->updateThumbnail(out.path()));
    // The file is named after the sequence's ID with the ending in capitals, which matters on file
    // systems that tell capitals apart. The format is asked before read(), while the reader still
    // stands at the start of the file.
    QImageReader reader(out.path() + QStringLiteral("/CTRLD.PNG"));
    EXPECT_EQ(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 0);

    // Missing folders are not created: the call reports failure and leaves no file behind.
    EXPECT_FALSE(window->updateThumbnail(out.path() + QStringLiteral("/missing/folder")));
    EXPECT_FALSE(QFile::exists(out.path() + QStringLiteral("/missing/folder/CTRLD.PNG")));
    window->hide();
}
