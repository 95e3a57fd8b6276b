// The dataset view's ROI menu and view menu against the dataset's real ROI manager: association
// items, locks, the texts of commands that apply to a whole sequence, and the conversions between
// the crop rectangle and a subject ROI.

#include "GlTestSupport.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/views/HXSImageView.h"

#include <QMenu>
#include <QSignalSpy>

using hxgltest::drag;
using hxviewtest::Acquisition;
using hxviewtest::ProbeImageView;

namespace {

constexpr long kMeasRect = 0x10000002L;
constexpr long kSubjectRect = 0x01000002L;
constexpr long kBkgRect = 0x00100002L;

// Compares the whole text and returns the first match, hidden and disabled items included, so
// finding an item does not show that the user would see it. Returns nullptr when no item has the
// text.
QAction* actionByText(QMenu* pMenu, const QString& strText)
{
    for (QAction* a : pMenu->actions())
        if (a->text() == strText)
            return a;
    return nullptr;
}

// Keeps the menu's order and leaves out separators and hidden items; disabled items stay in. The
// visible flag belongs to the action, so the menu need not be open.
QStringList visibleTexts(QMenu* pMenu)
{
    QStringList texts;
    for (QAction* a : pMenu->actions())
        if (a->isVisible() && !a->isSeparator())
            texts << a->text();
    return texts;
}

// A shown dataset view whose dataset's ROI manager knows the view, as the image window sets it.
struct MenuScene {
    // A constructor cannot use the ASSERT macros, so what goes wrong here is only recorded, and
    // each test asserts ready() before it uses the scene.
    MenuScene()
        : acquisition(64, 64, [](int, int) { return 1000; }, [](int, int) { return 500; })
    {
        dataset = acquisition.dataset();
        dataset->setActiveImage(HXS_IMAGE_LUMINESCENT);
        manager = dataset->roiManager();
        view = std::make_unique<ProbeImageView>(dataset);
        view->resize(260, 260);
        view->setImageDetails(dataset->getImage(HXS_IMAGE_LUMINESCENT));
        if (manager)
            manager->setImageView(view.get());
        // Grabbing the framebuffer renders a frame, so the view has drawn once before a test asks
        // for its menus, ratios or rectangles.
        shown = hxgltest::showAndWait(*view);
        if (shown)
            view->grabFramebuffer();
    }
    // The body runs before the members are destroyed, so the manager lets go of the view while
    // both exist. The members then go in reverse order: the view before the acquisition, the
    // preferences last.
    ~MenuScene()
    {
        if (manager)
            manager->setImageView(nullptr);
    }
    bool ready() const { return acquisition.status() == HXS_NO_PROBLEM && manager && shown; }
    // A rectangle of \a lType centred at (cx, cy) in object units, w x h; the new ROI.
    CROIBase* addROI(long lType, double cx, double cy, double w, double h)
    {
        // Turns centre and size into two corners: (180, 180) with 60 x 40 gives (150, 160)-(210,
        // 200). The new ROI is then taken from the end of the manager's list.
        manager->createFreeHandCircleRectROI(lType, cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
        return manager->getROIObjectList().isEmpty() ? nullptr : manager->getROIObjectList().last();
    }
    // Refreshes the menu first, because item texts change with the selection, locks and sequence
    // state, then hands the action straight to the slot without opening the menu. The failing
    // ASSERT leaves only this helper, not the calling test, and a disabled item is not refused
    // here.
    void roiMenuCommand(const QString& strText)
    {
        view->updateROIMenuItems();
        QAction* pAction = actionByText(view->getROIMenu(), strText);
        ASSERT_NE(pAction, nullptr) << strText.toStdString();
        view->onROIPopupMenu(pAction);
    }

    // Declared first, so the preferences are in place before the acquisition and the view are
    // built, and outlast both.
    hxviewtest::ViewPreferences prefs;
    Acquisition acquisition;
    CHXSDataset* dataset = nullptr;
    CROIManager* manager = nullptr;
    std::unique_ptr<ProbeImageView> view;
    bool shown = false;
};

} // namespace

// Checks the split of the background names at its limit: with five, three stand in the menu and
// two in the sub-menu; with exactly three, the sub-menu stays empty.
TEST(ImageViewMenus, Associations_BackgroundCount_FirstThreeInMenuRestInSubMenu)
{
    struct Case {
        int nBackgrounds;
        int nInMenu;
        QStringList inSubMenu;
    } cases[] = {
        {5, 3, {QStringLiteral("BKG 4"), QStringLiteral("BKG 5")}},
        {3, 3, {}},
        {1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nBackgrounds);
        // A fresh scene for each case, so ROIs and associations of the previous case cannot reach
        // this one.
        MenuScene scene;
        ASSERT_TRUE(scene.ready());
        // The product is taken before the remainder, so x runs 30, 90, 150, 210, 270 for i = 0 to
        // 4, and i / 5 keeps y at 40. At 20 wide the ROIs do not overlap.
        for (int i = 0; i < c.nBackgrounds; ++i)
            ASSERT_TRUE(scene.addROI(kBkgRect, 30 + 60 * i % 300, 40 + 60 * (i / 5), 20, 20));
        CROIBase* pMeasured = scene.addROI(kMeasRect, 180, 250, 60, 40);
        ASSERT_TRUE(pMeasured);
        QStringList names;
        scene.manager->getAllBkgROINames(&names);
        ASSERT_EQ(names.count(), c.nBackgrounds);

        scene.manager->selectROI(pMeasured, false);
        scene.view->updateROIMenuItems();
        const QStringList shown = visibleTexts(scene.view->getROIMenu());
        // The "none" item leads the list whatever the number of backgrounds; the names follow in
        // the order the manager gives them.
        QStringList expected{QStringLiteral("Set Bkg ROI to none")};
        for (int i = 0; i < c.nInMenu; ++i)
            expected << QStringLiteral("Set Bkg ROI to ") + names[i];
        // The prefix ends in a space and also matches the "none" item, so the comparison covers
        // the complete section and its order.
        QStringList bkgShown;
        for (const QString& t : shown)
            if (t.startsWith(QLatin1String("Set Bkg ROI to ")))
                bkgShown << t;
        EXPECT_EQ(bkgShown, expected);
        EXPECT_EQ(shown.contains(QStringLiteral("More Bkg ROIs...")), !c.inSubMenu.isEmpty());
        // Searches all actions, not only the visible ones: with one or three backgrounds the entry
        // is hidden, yet its sub-menu must still exist and be empty.
        QMenu* pSub = nullptr;
        for (QAction* a : scene.view->getROIMenu()->actions())
            if (a->menu() && a->text() == QLatin1String("More Bkg ROIs..."))
                pSub = a->menu();
        ASSERT_TRUE(pSub);
        QStringList subTexts;
        for (QAction* a : pSub->actions())
            subTexts << a->text();
        EXPECT_EQ(subTexts, c.inSubMenu);

        // A name of the sub-menu is set as the plain name; a menu item without its prefix.
        if (!pSub->actions().isEmpty()) {
            scene.view->onBkgROISubMenu(pSub->actions().last());
            EXPECT_EQ(pMeasured->getAssociatedBkgLabel(), c.inSubMenu.last());
        }
        // With five backgrounds this replaces the association just made through the sub-menu, so
        // "BKG 5" has to give way to the first name.
        scene.roiMenuCommand(QStringLiteral("Set Bkg ROI to ") + names.first());
        EXPECT_EQ(pMeasured->getAssociatedBkgLabel(), names.first());

        // A selected subject ROI shows no association section, and offers "Convert to crop".
        CROIBase* pSubject = scene.addROI(kSubjectRect, 180, 100, 40, 40);
        ASSERT_TRUE(pSubject);
        scene.manager->selectROI(pSubject, false);
        scene.view->updateROIMenuItems();
        const QStringList subjectShown = visibleTexts(scene.view->getROIMenu());
        for (const QString& t : subjectShown) {
            EXPECT_FALSE(t.startsWith(QLatin1String("Set Bkg ROI to "))) << t.toStdString();
            EXPECT_FALSE(t.startsWith(QLatin1String("Set Subject ROI to "))) << t.toStdString();
        }
        EXPECT_TRUE(subjectShown.contains(QStringLiteral("Convert to crop")));
        // Rotate stays in the menu for a subject ROI but is disabled, hence the look-up that
        // ignores visibility.
        EXPECT_FALSE(actionByText(scene.view->getROIMenu(), QStringLiteral("Rotate"))->isEnabled());
    }
}

// Walks the locks through one full round: both off, position on (which takes the size along),
// position off, size off.
TEST(ImageViewMenus, Locks_PositionLockAlsoLocksSizeAndTextsFollow)
{
    MenuScene scene;
    ASSERT_TRUE(scene.ready());
    CROIBase* pROI = scene.addROI(kMeasRect, 180, 180, 60, 40);
    ASSERT_TRUE(pROI);
    scene.manager->selectROI(pROI, false);
    // Both start as true, so the two checks for false show that getROILockStatus really wrote
    // them.
    bool bPosition = true, bSize = true;
    scene.manager->getROILockStatus(bPosition, bSize);
    ASSERT_FALSE(bPosition);
    ASSERT_FALSE(bSize);

    scene.roiMenuCommand(QStringLiteral("Lock Position"));
    scene.manager->getROILockStatus(bPosition, bSize);
    EXPECT_TRUE(bPosition);
    EXPECT_TRUE(bSize);
    scene.view->updateROIMenuItems();
    QMenu* pMenu = scene.view->getROIMenu();
    // Asserted rather than expected, because the items are looked up again and dereferenced below.
    ASSERT_TRUE(actionByText(pMenu, QStringLiteral("Unlock Position")));
    ASSERT_TRUE(actionByText(pMenu, QStringLiteral("Unlock Size")));
    // A locked position allows neither resizing, rotating nor unlocking the size.
    EXPECT_FALSE(actionByText(pMenu, QStringLiteral("Rotate"))->isEnabled());
    EXPECT_FALSE(actionByText(pMenu, QStringLiteral("Resize"))->isEnabled());
    EXPECT_FALSE(actionByText(pMenu, QStringLiteral("Unlock Size"))->isEnabled());

    // Unlocking the position keeps the size locked.
    scene.roiMenuCommand(QStringLiteral("Unlock Position"));
    scene.manager->getROILockStatus(bPosition, bSize);
    EXPECT_FALSE(bPosition);
    EXPECT_TRUE(bSize);
    // This command is available again only because the position was unlocked first.
    scene.roiMenuCommand(QStringLiteral("Unlock Size"));
    scene.manager->getROILockStatus(bPosition, bSize);
    EXPECT_FALSE(bSize);
}

// The suffixed texts need both conditions, membership in a sequence and the apply setting; the
// first two cases each lack one of them and must show the plain texts.
TEST(ImageViewMenus, SequenceCommands_SuffixesOnlyWhenApplyingToTheSequence)
{
    MenuScene scene;
    ASSERT_TRUE(scene.ready());
    CROIBase* pROI = scene.addROI(kMeasRect, 180, 180, 60, 40);
    ASSERT_TRUE(pROI);
    scene.manager->selectROI(pROI, false);
    // Declared after the scene and so destroyed before it; the dataset must be detached from it
    // before the test ends.
    CHXSSequenceDataset sequence;
    QMenu* pROIMenu = scene.view->getROIMenu();
    QMenu* pViewMenu = scene.view->getViewMenu();

    struct Case {
        bool bInSequence, bApply;
        QStringList roiTexts, viewTexts;
        bool bCopyToSequenceShown;
    } cases[] = {
        {false, true, {"Delete ROI", "Duplicate ROI", "Delete All ROIs"}, {"Paste ROI", "Delete All ROIs", "Sort ROIs"}, false},
        {true, false, {"Delete ROI", "Duplicate ROI", "Delete All ROIs"}, {"Paste ROI", "Delete All ROIs", "Sort ROIs"}, false},
        {true, true,
         {"Delete ROI from Sequence", "Duplicate ROI in Sequence", "Delete All ROIs from Sequence"},
         {"Paste ROI to Sequence", "Delete All ROIs from Sequence", "Sort ROIs In Sequence"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bInSequence) + " " + std::to_string(c.bApply));
        scene.dataset->setBelongsToSequence(c.bInSequence ? &sequence : nullptr);
        scene.manager->setApplyToSequence(c.bApply);
        scene.view->updateROIMenuItems();
        const QStringList roiShown = visibleTexts(pROIMenu);
        // A QStringList compares whole strings here, so "Delete ROI from Sequence" does not count
        // as "Delete ROI".
        for (const QString& t : c.roiTexts)
            EXPECT_TRUE(roiShown.contains(t)) << t.toStdString();
        EXPECT_EQ(roiShown.contains(QStringLiteral("Copy ROI to Sequence")), c.bCopyToSequenceShown);
        EXPECT_EQ(roiShown.contains(QStringLiteral("Copy All ROIs to Sequence")), c.bCopyToSequenceShown);
        // The view menu has its own refresh; updateROIMenuItems above was called for the ROI menu.
        scene.view->updateROIMenuItemsForRightClick();
        const QStringList viewShown = visibleTexts(pViewMenu);
        for (const QString& t : c.viewTexts)
            EXPECT_TRUE(viewShown.contains(t)) << t.toStdString();
        // The plain sort text must vanish exactly when the copy commands appear, since both depend
        // on the same two conditions.
        EXPECT_EQ(viewShown.contains(QStringLiteral("Sort ROIs")), !c.bCopyToSequenceShown);
    }
    // Detaches the dataset while the sequence still exists, as the scene outlives it.
    scene.dataset->setBelongsToSequence(nullptr);
}

// The ROI centred at (150, 200) with 80 x 60 spans x 110 to 190 and y 170 to 230 in object units;
// the numbers expected below come from these edges.
TEST(ImageViewMenus, ConvertToCrop_RelabelledSubjectROI_BecomesTheCropRectangle)
{
    MenuScene scene;
    ASSERT_TRUE(scene.ready());
    CROIBase* pROI = scene.addROI(kSubjectRect, 150, 200, 80, 60);
    ASSERT_TRUE(pROI);
    scene.manager->selectROI(pROI, false);
    scene.manager->setLabelText(QStringLiteral("Mouse 7"));
    ASSERT_EQ(scene.manager->getSelectedROILabelText(), QStringLiteral("Mouse 7"));
    double rx = 0, ry = 0;
    // The ratios lead from object units to view units: multiply to get view units, divide to get
    // back.
    scene.view->getViewRatio(rx, ry);
    QSignalSpy cropTool(scene.view.get(), SIGNAL(updateCropButtonState(bool)));
    // The image window answers the signal by switching its crop tool on.
    QObject::connect(scene.view.get(), &CHXSImageView::updateCropButtonState,
                     [&scene](bool bOn) { scene.dataset->getToolInfo()->getLayout()->bCrop = bOn; });

    // Must exist before the command, since a modal box would block the call. It lives to the end
    // of the test and so covers the second conversion too.
    hxgltest::ModalAnswer answer(QMessageBox::Yes);
    scene.roiMenuCommand(QStringLiteral("Convert to crop"));
    // Has to hold before the next line reads the first recorded signal. The crop tool is asked for
    // once, with true.
    ASSERT_EQ(cropTool.count(), 1);
    EXPECT_TRUE(cropTool.first().first().toBool());
    EXPECT_EQ(scene.manager->roiCount(), 0);
    // The crop rectangle may hold its corners in either order, so the edges are compared through
    // min and max.
    const tag_hxscord crop = scene.view->cropRect();
    EXPECT_NEAR(std::min(crop.x1, crop.x2), 110 * rx, 1e-3);
    EXPECT_NEAR(std::max(crop.x1, crop.x2), 190 * rx, 1e-3);
    EXPECT_NEAR(std::min(crop.y1, crop.y2), 170 * ry, 1e-3);
    EXPECT_NEAR(std::max(crop.y1, crop.y2), 230 * ry, 1e-3);
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    scene.dataset->getCropRect(x1, y1, x2, y2);
    // Stored as fractions of the view, rows from the top.
    EXPECT_NEAR(x1, 110 / 362.0, 1e-4);
    EXPECT_NEAR(x2, 190 / 362.0, 1e-4);
    // Counting rows from the top swaps the edges: the upper edge 230 gives y1 = 1 - 230 / 362,
    // about 0.365, and the lower edge 170 gives y2, about 0.530.
    EXPECT_NEAR(y1, 1 - 230 / 362.0, 1e-4);
    EXPECT_NEAR(y2, 1 - 170 / 362.0, 1e-4);
    EXPECT_TRUE(actionByText(scene.view->getViewMenu(), QStringLiteral("Convert CROP to subject ROI"))->isEnabled());

    // A subject ROI under 5 view units both ways switches the crop tool on and stays.
    CROIBase* pSmall = scene.addROI(kSubjectRect, 100, 100, 3 / rx, 3 / ry);
    ASSERT_TRUE(pSmall);
    // Clears the crop left by the first conversion, so the zeros checked at the end show that the
    // small ROI, 3 view units each way, wrote no rectangle.
    scene.view->setCropShown(false);
    scene.view->cropRect() = tag_hxscord();
    scene.manager->selectROI(pSmall, false);
    scene.roiMenuCommand(QStringLiteral("Convert to crop"));
    // The spy counts over the whole test: one signal from each conversion.
    EXPECT_EQ(cropTool.count(), 2);
    // The first ROI was used up by its conversion, so the one left is the small one.
    EXPECT_EQ(scene.manager->roiCount(), 1);
    const tag_hxscord none = scene.view->cropRect();
    EXPECT_EQ(none.x1, 0.0f);
    EXPECT_EQ(none.x2, 0.0f);
}

// Drags a crop with its corners in reverse order and checks that the subject ROI made from it
// still gets a positive size and the right centre.
TEST(ImageViewMenus, ConvertCropToSubjectROI_TopRightToBottomLeftDrag_SubjectOverTheCrop)
{
    MenuScene scene;
    ASSERT_TRUE(scene.ready());
    // Sets the crop flag in the dataset's layout directly, in place of the tool button, so that
    // the drag below draws a crop.
    scene.dataset->getToolInfo()->getLayout()->bCrop = true;
    const tag_hxscord r = scene.view->getImageRect();
    // Maps fractions of the image, counted from its bottom left, to widget positions, whose y runs
    // from the top. In this rectangle x2 and y2 are used as width and height, not as a second
    // corner.
    auto at = [&](double fx, double fy) {
        return QPointF(r.x1 + fx * r.x2, scene.view->height() - (r.y1 + fy * r.y2));
    };
    drag(*scene.view, at(0.75, 0.8), at(0.25, 0.4));
    const tag_hxscord crop = scene.view->cropRect();
    ASSERT_GT(crop.x1, crop.x2) << "the crop keeps the corners in the order they were made";
    ASSERT_LT(crop.y2, crop.y1);
    double rx = 0, ry = 0;
    scene.view->getViewRatio(rx, ry);

    QAction* pConvert = actionByText(scene.view->getViewMenu(), QStringLiteral("Convert CROP to subject ROI"));
    ASSERT_TRUE(pConvert);
    scene.view->onTagInsert(pConvert);
    ASSERT_EQ(scene.manager->roiCount(), 1);
    CROIBase* pROI = scene.manager->getROIObjectList().first();
    EXPECT_TRUE(scene.manager->isSubjectROI(pROI));
    double cx = 0, cy = 0, w = 0, h = 0;
    pROI->getCenterPos(cx, cy);
    pROI->getSize(w, h);
    // The mean of the two corners is the same in either order; dividing by the ratio brings it
    // back to object units.
    EXPECT_NEAR(cx, (crop.x1 + crop.x2) / 2 / rx, 1e-3);
    EXPECT_NEAR(cy, (crop.y1 + crop.y2) / 2 / ry, 1e-3);
    // The differences are taken as first corner minus second, which the assertions above have
    // shown to be positive.
    EXPECT_NEAR(w, (crop.x1 - crop.x2) / rx, 1e-3);
    EXPECT_NEAR(h, (crop.y1 - crop.y2) / ry, 1e-3);
    // The crop is gone from the view and the dataset, and the item is off until the next crop.
    float x1 = 1, y1 = 1, x2 = 1, y2 = 1;
    // The four values start at 1, so a call that left them untouched would give a sum of 4.
    scene.dataset->getCropRect(x1, y1, x2, y2);
    EXPECT_EQ(x1 + y1 + x2 + y2, 0.0f);
    EXPECT_FALSE(pConvert->isEnabled());
}

TEST(ImageViewMenus, Properties_SelectedROI_PropertiesWindowAskedToShowItAndItsDataset)
{
    MenuScene scene;
    ASSERT_TRUE(scene.ready());
    // A second ROI that is not selected, so that reporting just any ROI of the manager would not
    // be enough to pass.
    scene.addROI(kMeasRect, 80, 80, 40, 40);
    CROIBase* pROI = scene.addROI(kMeasRect, 180, 180, 60, 40);
    ASSERT_TRUE(pROI);
    scene.manager->selectROI(pROI, false);
    QSignalSpy show(scene.manager, SIGNAL(signalShowROIPropertiesDialog()));
    QList<QPair<CROIBase*, CHXSDataset*>> updates;
    // Records both arguments of each signal as pointers, so the checks below compare identity, not
    // equal content.
    QObject::connect(scene.manager, &CROIManager::signalUpdateROIPropertiesWnd,
                     [&updates](CROIBase* p, CHXSDataset* d) { updates.append({p, d}); });
    scene.roiMenuCommand(QStringLiteral("Properties..."));
    EXPECT_EQ(show.count(), 1);
    // Asserted, because first() on an empty list is not allowed.
    ASSERT_EQ(updates.count(), 1) << "the properties window is told which ROI to show";
    EXPECT_EQ(updates.first().first, pROI);
    EXPECT_EQ(updates.first().second, scene.dataset);
}
