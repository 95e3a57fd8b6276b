// Ties between ROIs and their use across datasets: subject containment and association, ties
// dropped with their ROI, master backgrounds and their conflict dialog, the clipboard, copies
// between the datasets of a sequence, chip IDs, label visibility and the thumbnail arrow keys.

#include "hxcore/dialogs/HXSFutureBkgMessageBox.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIShapes.h"

#include "RoiTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>

#include <list>
#include <string>

using namespace roitest;

namespace {

// Restores the dialog hooks at the end of a test.
struct HookScope {
    // The hooks are static in CROIManager and would outlive the test. Lambdas set there capture
    // the test's locals by reference, so a hook left in place would refer to variables that are
    // gone.
    ~HookScope()
    {
        CROIManager::setFutureBkgDialogHook(nullptr);
        CROIManager::setInformationHook(nullptr);
    }
};

// The combo box is found by its object name. If there is none, the list comes back empty, so a
// renamed widget shows up as a failed comparison and not as a crash.
QStringList comboTexts(HXSFutureBkgMessageBox* pBox, const char* pszName)
{
    QStringList l;
    auto* pCombo = pBox->findChild<QComboBox*>(QString::fromLatin1(pszName));
    for (int i = 0; pCombo && i < pCombo->count(); ++i)
        l.append(pCombo->itemText(i));
    return l;
}

} // namespace

TEST(RoiAssociation, Containment_TwoOfFivePointsInTheCornerBox)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    CROIBase* pSubject = drawROI(m, kSubjectRect, 100, 100, 40, 40); // 80..120 in x and y
    // The five points are the four corners and the centre, and two of them must be inside. At 119
    // with size 4 the ROI spans 117 to 121: the corner (117, 117) and the centre lie within 120.
    // At 121 it spans 119 to 123, and just the corner (119, 119) does.
    struct Case {
        double x, y, w, h;
        bool bInside;
    } cases[] = {
        {119, 119, 4, 4, true},   // one corner and the centre inside
        {121, 121, 4, 4, false},  // one corner only
        {100, 100, 10, 10, true}, // wholly inside
        {200, 200, 10, 10, false},
    };
    for (const Case& c : cases) {
        // The inner ROI lives on the stack and is never added to the dataset; the check needs just
        // its geometry.
        CROIRectangle inner;
        inner.setObjectType(kMeasRect);
        inner.setCenterPos(c.x, c.y);
        inner.setSize(c.w, c.h);
        EXPECT_EQ(m->checkObjectPointsContainment(pSubject, &inner), c.bInside) << c.x;
    }
    // A rotated subject tests against the box its corners bound, smaller than the rectangle.
    pSubject->setRotationAngle(45);
    CROIRectangle corner;
    corner.setObjectType(kMeasRect);
    // This ROI spans 81 to 83 in x and 99 to 101 in y, wholly within the 80 to 120 of the
    // unrotated subject. The rotation alone makes the answer false.
    corner.setCenterPos(82, 100);
    corner.setSize(2, 2);
    EXPECT_FALSE(m->checkObjectPointsContainment(pSubject, &corner));
}

TEST(RoiAssociation, NewROIsTakeSubjectAndMasterBackground)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    CROIBase* pSubject = drawROI(m, kSubjectRect, 100, 100, 60, 60);
    pSubject->setSubjectID(QStringLiteral("M7"));
    CROIBase* pMaster = drawROI(m, kBkgRect, 300, 300, 20, 20);
    // Type 1 makes the ROI the click master, the default background of ROIs drawn later in this
    // dataset.
    CROIManager::setMasterBackground(pMaster, 1);
    double r = 0, gg = 0, b = 0;
    pMaster->getColor(r, gg, b);
    EXPECT_DOUBLE_EQ(r, 0.78);
    EXPECT_DOUBLE_EQ(b, 0.3);

    // Outside every subject: the click master is its background.
    CROIBase* pOut = drawROI(m, kMeasRect, 250, 250, 10, 10);
    EXPECT_EQ(pOut->getBackgroundROI()->getROI(), pMaster->getROIName());
    EXPECT_EQ(pOut->getSubjectROI()->getROI(), QStringLiteral("_none_"));
    // Inside the subject: the subject's ties, and the subject's background ("_none_").
    CROIBase* pIn = drawROI(m, kMeasRect, 100, 100, 10, 10);
    // The subject spans 70 to 130 in both axes, so an ROI drawn at 100, 100 takes over its name
    // and its ID.
    EXPECT_EQ(pIn->getSubjectROI()->getROI(), QStringLiteral("Subject 1"));
    EXPECT_EQ(pIn->getSubjectROI()->getID(), QStringLiteral("M7"));
    // The subject's own background wins over the click master, even when it is "_none_".
    EXPECT_EQ(pIn->getBackgroundROI()->getROI(), QStringLiteral("_none_"));

    // Background names: "none" is stored as "_none_" and shown so; a reset shows nothing.
    m->selectROI(pOut, false);
    QString strNone = QStringLiteral("none");
    // The call acts on the selected ROI and writes the stored form back into its argument, so it
    // needs a named string.
    m->setBkgROI(strNone);
    EXPECT_EQ(strNone, QStringLiteral("_none_"));
    EXPECT_EQ(pOut->getAssociatedBkgLabel(), QStringLiteral("_none_"));
    // Working out the ties again for an ROI outside the subject brings the click master back in
    // place of the "_none_" set by hand.
    m->updateSubROIAssociation(pSubject, pOut, false);
    EXPECT_EQ(pOut->getBackgroundROI()->getROI(), pMaster->getROIName());
    m->resetBkgAssociation(pOut);
    // An empty label after a reset is a different state from "_none_", which is a background
    // chosen to be none.
    EXPECT_TRUE(pOut->getAssociatedBkgLabel().isEmpty());
    // The same subject name in other letter case changes nothing.
    g.d.setModified(false);
    // The modified flag was cleared just before, so a needless write of the same name would show
    // up in it.
    QString strSame = QStringLiteral("_NONE_");
    m->setSubROI(strSame);
    EXPECT_FALSE(g.d.isModified());
}

TEST(RoiAssociation, RemovedSubject_TiesClearedInEveryDataset)
{
    // No sequence is set up here: the tie in the second dataset must be cleared although nothing
    // but the click number links the two.
    GeometryDataset a, b;
    CROIBase* pSubject = drawROI(a.m(), kSubjectRect, 100, 100, 60, 60);
    CROIBase* pInA = drawROI(a.m(), kMeasRect, 100, 100, 10, 10);
    CROIBase* pInB = drawROI(b.m(), kMeasRect, 50, 50, 10, 10);
    // A tie names its subject by click number and ROI name as text. Both are given here in another
    // letter case than the real ones, so the clearing must compare without regard to case.
    b.m()->setSubAssociation(pInB, a.d.getClickNumber().toLower(), QStringLiteral("SUBJECT 1"), QStringLiteral("x"),
                             QStringLiteral("y"));
    CROIBase* pOther = drawROI(b.m(), kMeasRect, 150, 50, 10, 10);
    // This tie has the right ROI name but a foreign click number, so it must survive the removal.
    b.m()->setSubAssociation(pOther, QStringLiteral("elsewhere"), QStringLiteral("Subject 1"), QString(), QString());
    ASSERT_EQ(pInA->getSubjectROI()->getROI(), pSubject->getROIName());
    // Removing a measurement ROI touches no tie.
    QString strName = drawROI(a.m(), kMeasRect, 300, 300, 10, 10)->getROIName();
    a.m()->removeROIObject(&strName, false);
    EXPECT_EQ(pInB->getSubjectROI()->getROI(), QStringLiteral("SUBJECT 1"));
    strName = QStringLiteral("Subject 1");
    a.m()->removeROIObject(&strName, false);
    EXPECT_EQ(pInA->getSubjectROI()->getROI(), QStringLiteral("_none_"));
    EXPECT_EQ(pInB->getSubjectROI()->getROI(), QStringLiteral("_none_"));
    EXPECT_TRUE(pInB->getSubjectROI()->getID().isEmpty());
    // A cleared tie does not keep the click number of the removed subject; it goes back to that of
    // the ROI's own dataset.
    EXPECT_EQ(pInB->getSubjectROI()->getClickNumber(), b.d.getClickNumber());
    EXPECT_EQ(pOther->getSubjectROI()->getROI(), QStringLiteral("Subject 1"));
}

TEST(RoiAssociation, MasterBackgrounds_SearchOrderAndConflictDialog)
{
    HookScope hooks;
    GeometryDataset a, b;
    TestSequence seq;
    // The order in which the datasets join the sequence is the order in which their conflicts are
    // listed below.
    seq.add(&a.d);
    seq.add(&b.d);
    // The click master search goes by names as text: BKG 10 before BKG 2.
    CROIBase* p10 = addRecord(a.m(), QStringLiteral("BKG 10"), QStringLiteral("ROI Type=Average Bkg;Shape=Square;Xc=10;Yc=10;Width=4;Height=4;Master Bkg Type=Click Master;"));
    addRecord(a.m(), QStringLiteral("BKG 2"), QStringLiteral("ROI Type=Average Bkg;Shape=Square;Xc=20;Yc=20;Width=4;Height=4;Master Bkg Type=Click Master;"));
    QString strClick, strName;
    ASSERT_TRUE(a.m()->getClickMasterBackground(strClick, strName));
    EXPECT_EQ(strName, QStringLiteral("BKG 10"));
    ASSERT_NE(p10, nullptr);
    CROIBase* pOtherMaster = addRecord(b.m(), QStringLiteral("BKG 1"), QStringLiteral("ROI Type=Average Bkg;Shape=Square;Xc=10;Yc=10;Width=4;Height=4;Master Bkg Type=Click Master;"));
    CROIBase* pChosen = addRecord(b.m(), QStringLiteral("BKG 3"), QStringLiteral("ROI Type=Average Bkg;Shape=Square;Xc=50;Yc=50;Width=4;Height=4;"));
    // The choice for future ROIs applies to the selected ROI, so this selection has to come first.
    b.m()->selectROI(pChosen, false);

    // Whole sequence: the other click masters conflict; Cancel flips the choice and changes nothing.
    QStringList lstConflicting;
    // The hook answers in place of the user and sees the dialog with its combo boxes already
    // filled. Returning 0 acts as Cancel, returning 1 as Continue.
    CROIManager::setFutureBkgDialogHook([&](HXSFutureBkgMessageBox* pBox) {
        lstConflicting = comboTexts(pBox, "m_pCboConflictingBkg");
        return 0;
    });
    bool bUse = true, bThisWindow = false;
    b.m()->onUseThisBkgForFutureROIs(bUse, bThisWindow);
    EXPECT_FALSE(bUse);
    // Each dataset adds one entry, its first click master by name. "BKG 2" is a click master too,
    // but it is not listed beside "BKG 10".
    EXPECT_EQ(lstConflicting, (QStringList{QStringLiteral("BKG 10 in %1").arg(a.d.getClickNumber()),
                                           QStringLiteral("BKG 1 in %1").arg(b.d.getClickNumber())}));
    EXPECT_EQ(pChosen->getMasterBackgroundType(), CROIBase::MASTER_BKG_NONE);

    // Continue with the second solution: the click masters go, the chosen ROI serves the sequence.
    CROIManager::setFutureBkgDialogHook([](HXSFutureBkgMessageBox* pBox) {
        // The fourth index belongs to the solution combo box and counts from 0, so 1 picks the
        // second solution.
        pBox->setDefaultComboIndices(0, 0, 0, 1);
        return 1;
    });
    // The cancelled call has turned the variable to false, so it must be set again before the next
    // try.
    bUse = true;
    b.m()->onUseThisBkgForFutureROIs(bUse, bThisWindow);
    EXPECT_TRUE(bUse);
    EXPECT_TRUE(pChosen->isSequenceMasterBkg());
    EXPECT_FALSE(pOtherMaster->isClickMasterBkg());
    EXPECT_FALSE(p10->isClickMasterBkg());
    // The search starts from the first dataset but finds the master in the second. That is why the
    // click number is handed back along with the name.
    ASSERT_TRUE(a.m()->getSequenceMasterBackground(strClick, strName));
    EXPECT_EQ(strName, QStringLiteral("BKG 3"));
    EXPECT_EQ(strClick, b.d.getClickNumber());

    // This window only, with a sequence master present: the dialog opens even for the master itself.
    int nOpened = 0;
    CROIManager::setFutureBkgDialogHook([&](HXSFutureBkgMessageBox*) {
        ++nOpened;
        return 1;
    });
    bThisWindow = true;
    bUse = true;
    b.m()->onUseThisBkgForFutureROIs(bUse, bThisWindow);
    EXPECT_EQ(nOpened, 1);
    // The ROI was the sequence master until now; accepting the dialog makes it the click master of
    // its own dataset.
    EXPECT_TRUE(pChosen->isClickMasterBkg());
}

TEST(RoiAssociation, FutureBkgDialog_CombosButtonsAndIndices)
{
    HXSFutureBkgMessageBox box(nullptr, "HelperWindow", true);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Conflict future Bkg"));
    // Starting from empty message lists makes the item counts below exact.
    box.clearAllMessages();
    box.addSituationMessage(QStringLiteral("s"));
    box.addProblemMessage(QStringLiteral("p"));
    box.addConflictingBkgMessage(QStringLiteral("BKG 1 in C1"));
    box.addSolutionMessage(QStringLiteral("keep"));
    box.addSolutionMessage(QStringLiteral("drop"));
    // Added messages are just collected; they reach the combo boxes with this call.
    box.updateComboBoxes();
    box.setDefaultComboIndices(0, 0, 0, 0);
    EXPECT_EQ(comboTexts(&box, "m_pCboSolution"), (QStringList{"keep", "drop"}));
    // -2 is neither an item index nor the -1 of a combo box without a selection, so a value that
    // was not written would be noticed.
    int a = -2, b = -2, c = -2, d = -2;
    box.getComboBoxIndices(a, b, c, d);
    EXPECT_EQ(d, 0);
    // A second update appends the messages again and does not replace the items: 2 + 2 = 4. Call
    // it once for each filling, or clear first.
    box.updateComboBoxes();
    EXPECT_EQ(comboTexts(&box, "m_pCboSolution").size(), 4);
    QSignalSpy accepted(&box, SIGNAL(accepted()));
    QSignalSpy rejected(&box, SIGNAL(rejected()));
    box.show();
    box.findChild<QPushButton*>(QStringLiteral("m_pBtnContinue"))->click();
    EXPECT_EQ(accepted.count(), 1);
    // Continue has closed the dialog, so it is shown again before Cancel is tried.
    box.show();
    box.findChild<QPushButton*>(QStringLiteral("m_pBtnCancel"))->click();
    EXPECT_EQ(rejected.count(), 1);
    // With no messages the combo boxes stay empty, and the index of an empty combo box is -1.
    HXSFutureBkgMessageBox empty;
    empty.getComboBoxIndices(a, b, c, d);
    EXPECT_EQ(a, -1);
}

TEST(RoiAssociation, Clipboard_PasteTwiceApartKeepsLabelContourInPlace)
{
    GeometryDataset a, b;
    CROIBase* pSource = drawROI(a.m(), kMeasRect, 100, 100, 30, 20);
    pSource->getLabel()->setLabelText("Liver");
    a.m()->selectROI(pSource, false);
    // The clipboard is static and shared by all managers, so entries left by another test would
    // spoil the count.
    CROIManager::clearROIClipboardList();
    ASSERT_NE(a.m()->copyROIObject(), nullptr);
    EXPECT_EQ(CROIManager::getCopiedROIListCount(), 1);
    QSignalSpy created(b.m(), SIGNAL(signalInformROIChanged()));
    b.m()->pasteROIObject(true);
    b.m()->pasteROIObject(true);
    // The signal comes once for each paste, from the manager that receives the ROI.
    EXPECT_EQ(created.count(), 2);
    ASSERT_EQ(b.m()->roiCount(), 2);
    CROIBase* p1 = b.m()->getROIObjectList().at(0);
    CROIBase* p2 = b.m()->getROIObjectList().at(1);
    // The target dataset is empty at first, so the copies are numbered 1 and 2 there.
    EXPECT_EQ(p1->getROIName(), QStringLiteral("ROI 1"));
    EXPECT_EQ(p2->getROIName(), QStringLiteral("ROI 2"));
    EXPECT_EQ(p2->getLabel()->getLabelText(), QStringLiteral("Liver"));
    // The copy takes the click number of the dataset it is pasted into, not that of its source.
    EXPECT_EQ(p2->getClickNumber(), b.d.getClickNumber());
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    p1->getCenterPos(x1, y1);
    p2->getCenterPos(x2, y2);
    // The offset grows with each paste: the second copy lies to the right of the first and at a
    // smaller y, so the two do not cover each other.
    EXPECT_GT(x2, x1);
    EXPECT_LT(y2, y1);

    // A contour is pasted where its source is, even with the offset.
    CROIContour contour;
    contour.setObjectType(kMeasContour);
    contour.setROIName("ROI 5");
    contour.setIndex(5);
    const Coord2d points[3] = {{10, 10}, {20, 10}, {15, 20}};
    contour.setEdgeCoords(points, 3);
    contour.setCenterPos(15, 13);
    contour.createLabel();
    CROIBase* pPasted = b.m()->pasteObject(&contour, true);
    ASSERT_NE(pPasted, nullptr);
    // Index 5 is free in this dataset, which holds ROI 1 and ROI 2, so the copy keeps its name.
    EXPECT_EQ(pPasted->getROIName(), QStringLiteral("ROI 5"));
    pPasted->getCenterPos(x1, y1);
    EXPECT_DOUBLE_EQ(x1, 15);
    EXPECT_EQ(pPasted->getLabel()->getLabelText(), QStringLiteral("ROI 5"));
    // Copying without a selection keeps the clipboard.
    b.m()->deselectAllObjects();
    // A copy without a selection returns null but does not empty the clipboard, as the next check
    // shows.
    EXPECT_EQ(b.m()->copyROIObject(), nullptr);
    EXPECT_TRUE(CROIManager::getROIClipboardStatus());
    CROIManager::clearROIClipboardList();
    QSignalSpy none(b.m(), SIGNAL(signalInformROIChanged()));
    b.m()->pasteROIObject(true);
    // Pasting from an empty clipboard must stay silent, since a signal would announce an ROI that
    // does not exist.
    EXPECT_EQ(none.count(), 0);
}

TEST(RoiAssociation, CopiesAcrossDatasets_IndexRulesAndReplacement)
{
    GeometryDataset src, dst;
    // Both datasets have an "ROI 3", a circle here and a square in the target. The name clash
    // tests the numbering, and the shape later tells which of the two is left.
    addRecord(src.m(), QStringLiteral("ROI 3"), QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=10;Yc=10;Width=4;Height=4;"));
    addRecord(dst.m(), QStringLiteral("ROI 3"), QStringLiteral("ROI Type=Measurement;Shape=Square;Xc=10;Yc=10;Width=4;Height=4;"));
    EXPECT_EQ(dst.m()->copyROIsToDataset(&src.d, {QStringLiteral("ROI 9")}), HXS_INVALID_INPUT);
    EXPECT_EQ(dst.m()->copyROIsToDataset(&src.d, {QStringLiteral("ROI 3")}), HXS_NO_PROBLEM);
    // Index 3 is taken in the target, so the copy gets the lowest free index, 1, and not 4.
    EXPECT_EQ(dst.m()->getROIObjectList().last()->getROIName(), QStringLiteral("ROI 1"));
    GeometryDataset empty;
    empty.m()->copyROIsToDataset(&src.d, {QStringLiteral("ROI 3")});
    // In an empty dataset nothing clashes, so the copy keeps index 3, which shows in its object ID
    // 103.
    EXPECT_EQ(empty.m()->getROIObjectList().last()->getObjectID(), 103);

    // Copying the selected ROI to the sequence replaces the same-named ROI of the other datasets.
    TestSequence seq;
    seq.add(&src.d);
    seq.add(&dst.d);
    CROIBase* pSelected = src.m()->getROIObjectList().first();
    src.m()->selectROI(pSelected, false);
    src.m()->copyROIToSequence();
    CROIBase* pReplaced = nullptr;
    // The ROI is looked up again by name because the copy replaces the old object; a pointer taken
    // earlier could not be relied on.
    dst.m()->getROI(QStringLiteral("ROI 3"), pReplaced);
    ASSERT_NE(pReplaced, nullptr);
    // The low four bits of the type hold the shape, and 1 is the circle of the source, so the
    // square has been replaced.
    EXPECT_EQ(pReplaced->getObjectType() & 0xF, 1);
    EXPECT_TRUE(dst.m()->getApplyToSequence());

    // Removing every ROI of one kind; the session list of automatic ROIs.
    drawROI(dst.m(), kSubjectRect, 100, 100, 40, 40);
    // This is a subject as well, with shape 1 in the low bits. It makes sure that the removal
    // below goes by kind and ignores the shape.
    drawROI(dst.m(), 0x01000001L, 200, 100, 40, 40);
    dst.m()->removeAllSpecificROIs(0x1000000);
    EXPECT_EQ(dst.m()->getSubjectROICount(), 0);
    dst.m()->addLabelToCurrentSessionList(QStringLiteral("ROI 1"));
    EXPECT_TRUE(dst.m()->isOnlyCurrentsessionRoiCreated(QStringLiteral("ROI 1")));
    // Entering the same name a second time changes the answer from true to false, so callers must
    // add a label just once per ROI created.
    dst.m()->addLabelToCurrentSessionList(QStringLiteral("ROI 1"));
    EXPECT_FALSE(dst.m()->isOnlyCurrentsessionRoiCreated(QStringLiteral("ROI 1")));
    // This deletes the listed ROIs themselves from the dataset, not just their names from the
    // list.
    dst.m()->removeCurrentSessionROIs();
    CROIBase* pGone = nullptr;
    dst.m()->getROI(QStringLiteral("ROI 1"), pGone);
    EXPECT_EQ(pGone, nullptr);
}

TEST(RoiAssociation, ChipIDsTagsAndSequenceKeys)
{
    GeometryDataset a, b;
    TestSequence seq;
    seq.add(&a.d);
    seq.add(&b.d);
    CROIBase* pS1 = drawROI(a.m(), kSubjectRect, 60, 100, 40, 40);
    CROIBase* pS2 = drawROI(a.m(), kSubjectRect, 160, 100, 40, 40);
    CROIBase* pS3 = drawROI(a.m(), kSubjectRect, 260, 100, 40, 40);
    // The middle subject already has an ID. It must keep it and use up none of the imported ones,
    // so the two new IDs go to the first and third subjects.
    pS2->getSubjectROI()->setScannedChipSubjectID(QStringLiteral("A123"));
    QSignalSpy used(a.m(), SIGNAL(signalScannedIdUsed(QString)));
    std::list<std::string> ids{"900111", "900222"};
    a.m()->labelSubjectROIsWithImportedScannedChipIDs(ids);
    EXPECT_EQ(pS1->getSubjectROI()->getScannedChipSubjectID(), QStringLiteral("900111"));
    EXPECT_EQ(pS2->getSubjectROI()->getScannedChipSubjectID(), QStringLiteral("A123"));
    EXPECT_EQ(pS3->getSubjectROI()->getScannedChipSubjectID(), QStringLiteral("900222"));
    // The signal reports each ID that was given out: two here, although there are three subjects.
    EXPECT_EQ(used.count(), 2);

    for (CROIBase* p : a.m()->getROIObjectList())
        p->getLabel()->setIsVisible(false);
    EXPECT_FALSE(a.m()->getROITagsVisible());
    // One visible label among the four ROIs' hidden ones is enough for the tags to count as
    // visible.
    pS1->getLabel()->setIsVisible(true);
    EXPECT_TRUE(a.m()->getROITagsVisible());

    // Arrow keys of the thumbnails move the selected ROI and its namesakes, within the bounds.
    CROIBase* pA = drawROI(a.m(), kMeasRect, 100, 300, 10, 10);
    // Both are the first measurement ROI of their dataset, so they share a name and move together.
    CROIBase* pB = drawROI(b.m(), kMeasRect, 100, 300, 10, 10);
    a.m()->selectROI(pA, false);
    HXSCORD bounds;
    bounds.x1 = 0;
    // The first y is the upper bound and the larger one, because y grows upwards here.
    bounds.y1 = 362;
    bounds.x2 = 362;
    bounds.y2 = 0;
    // One key press moves the ROI by 2, from 300 to 298. The key name is accepted in any letter
    // case, "down" here and "Up" below.
    EXPECT_TRUE(a.m()->roiKeyPressOnSeqView(QStringLiteral("down"), HXSCORD(), bounds));
    double x = 0, y = 0;
    pA->getCenterPos(x, y);
    EXPECT_DOUBLE_EQ(y, 298);
    pB->getCenterPos(x, y);
    EXPECT_DOUBLE_EQ(y, 298);
    // The ROI is 10 high, so its top edge is at 298 + 5 = 303. A full step up would take it to
    // 305, past the bound of 304.5, so the centre stops at 304.5 - 5 = 299.5.
    bounds.y1 = 304.5;
    a.m()->roiKeyPressOnSeqView(QStringLiteral("Up"), HXSCORD(), bounds);
    pA->getCenterPos(x, y);
    EXPECT_DOUBLE_EQ(y, 299.5);
    pA->setIsLockedPosition(true);
    // A locked position makes the call return false, which tells the caller that the key moved
    // nothing.
    EXPECT_FALSE(a.m()->roiKeyPressOnSeqView(QStringLiteral("Left"), HXSCORD(), bounds));
}

// The thumbnails' "related tags" choice shows or hides the label of the ROI of the same label and
// shape in every dataset of the sequence; Duplicate pastes the selected ROI once, moved off it.
TEST(RoiAssociation, RelatedTagsAcrossTheSequenceAndDuplicate)
{
    GeometryDataset a, b, c;
    TestSequence seq;
    seq.add(&a.d);
    seq.add(&b.d);
    seq.add(&c.d);
    // The four ROIs cover the combinations: the selected one, the same label with another shape,
    // the same label and shape at another place, and the same shape with another label.
    CROIBase* pA = drawROI(a.m(), kMeasCircle, 100, 100, 30, 30);
    CROIBase* pB = drawROI(b.m(), kMeasRect, 100, 100, 30, 30);
    CROIBase* pC = drawROI(c.m(), kMeasCircle, 200, 200, 30, 30);
    CROIBase* pOther = drawROI(c.m(), kMeasCircle, 300, 300, 20, 20);
    for (CROIBase* p : {pA, pB, pC, pOther})
        ASSERT_TRUE(p && p->getLabel());
    // This is the premise of the test: if the labels differed, the rectangle would stay visible
    // for the wrong reason.
    ASSERT_EQ(pB->getLabel()->getLabelText(), pA->getLabel()->getLabelText());
    a.m()->selectROI(pA, false);
    a.m()->setRelatedROITagsVisible(false);
    EXPECT_FALSE(pA->getLabel()->getIsVisible());
    EXPECT_FALSE(pC->getLabel()->getIsVisible()) << "same label and shape in another dataset";
    EXPECT_TRUE(pB->getLabel()->getIsVisible()) << "same label, other shape";
    EXPECT_TRUE(pOther->getLabel()->getIsVisible()) << "other label";
    // Hidden labels must still be found as related, or they could never be shown again this way.
    a.m()->setRelatedROITagsVisible(true);
    EXPECT_TRUE(pA->getLabel()->getIsVisible());
    EXPECT_TRUE(pC->getLabel()->getIsVisible());

    // Outside a sequence nothing changes, not even the selected ROI.
    GeometryDataset alone;
    CROIBase* pAlone = drawROI(alone.m(), kMeasCircle, 100, 100, 30, 30);
    alone.m()->selectROI(pAlone, false);
    alone.m()->setRelatedROITagsVisible(false);
    EXPECT_TRUE(pAlone->getLabel()->getIsVisible());

    // Duplicate: nothing without a selection; with one, one new ROI of the next index, moved off
    // the source, announced once and selected.
    alone.m()->deselectAllObjects();
    // The spy is attached after the first ROI was drawn, so it counts just what the duplicate
    // calls announce.
    QSignalSpy created(alone.m(), SIGNAL(signalInformROIChanged()));
    alone.m()->duplicateROIObject();
    EXPECT_EQ(alone.m()->roiCount(), 1);
    EXPECT_EQ(created.count(), 0);
    alone.m()->selectROI(pAlone, false);
    alone.m()->duplicateROIObject();
    ASSERT_EQ(alone.m()->roiCount(), 2);
    EXPECT_EQ(created.count(), 1);
    CROIBase* pDuplicate = alone.m()->getROIObjectList().last();
    EXPECT_EQ(pDuplicate->getROIName(), QStringLiteral("ROI 2"));
    EXPECT_EQ(pDuplicate->getObjectType(), pAlone->getObjectType());
    // The selection moves on to the copy, so duplicating again would start from the copy and not
    // from the first ROI.
    EXPECT_EQ(alone.m()->getSelectedROI(), pDuplicate);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    pAlone->getCenterPos(x1, y1);
    pDuplicate->getCenterPos(x2, y2);
    pAlone->getSize(w1, h1);
    pDuplicate->getSize(w2, h2);
    // A shift along either axis will do; neither its direction nor its distance is fixed here.
    EXPECT_TRUE(x1 != x2 || y1 != y2);
    EXPECT_DOUBLE_EQ(w2, w1);
    EXPECT_DOUBLE_EQ(h2, h1);
}
