// The collapsible palette and the position-ordered palette stack of the tool palette.

#include "hxcore/widgets/HXSPalette.h"
#include "hxcore/widgets/HXSScrollView.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A dock stand-in with a scroll view; contents are labels of a known size named by caption.
struct Stack {
    Stack()
    {
        pView = new CHXSScrollView(&oDock);
        EXPECT_EQ(pView->initInstance(), HXS_NO_PROBLEM);
        EXPECT_EQ(pView->createToggleButtons(), HXS_NO_PROBLEM);
    }
    QWidget* content(const QString& strName, int nHeight = 100)
    {
        auto* pLabel = new QLabel(strName, pView->getScrollAreaWidget());
        pLabel->setObjectName(strName);
        pLabel->setMinimumSize(250, nHeight);
        return pLabel;
    }
    QStringList order() const
    {
        QStringList lst;
        for (CHXSPalette* p : pView->getChildList())
            lst << p->getCaptionText();
        return lst;
    }
    QWidget oDock;
    CHXSScrollView* pView = nullptr;
};

} // namespace

TEST(PaletteStack, InsertPalette_PositionsPlaceStackInOrder)
{
    Stack s;
    const QList<QPair<QString, int>> inserts = {{"9", 9}, {"1", 0}, {"2", 0}, {"3", 0}, {"4", 0},
                                                {"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}, {"11", 11}};
    for (const auto& in : inserts)
        ASSERT_EQ(s.pView->insertPalette(s.content(in.first), in.first, in.second), HXS_NO_PROBLEM);
    EXPECT_EQ(s.order(), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));

    // 11 waits until the final placement skips the unused position 10; then everything hides.
    s.pView->updatePalettes();
    EXPECT_EQ(s.order(), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "11"}));
    for (CHXSPalette* p : s.pView->getChildList())
        EXPECT_TRUE(p->isHidden());
    EXPECT_EQ(s.pView->insertPalette(nullptr, "none", 0), HXS_INVALID_POINTER);

    // Asked again and again (plug-ins loaded and unloaded in one run), each walk places nothing
    // twice, and the next position never runs over the largest number.
    for (int i = 0; i < 64; ++i)
        s.pView->updatePalettes();
    EXPECT_EQ(s.order(), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "11"}));
}

// A palette filed far beyond the stack comes in the walk whose positions reach it: each walk covers
// the next position plus the palettes filed, so the positions covered about double from walk to
// walk (10 to 30, 72, 156, 324, 660, 1332). A walk looks up only the positions palettes are filed
// under, however many positions it covers: 100 walks stay as quick as the first, and the stack
// shows the same at each of them.
TEST(PaletteStack, PlaceWaitingPalettes_HundredWalks_FarPaletteInItsWalkAndOnlyFiledPositionsLookedUp)
{
    Stack s;
    const QList<QPair<QString, int>> inserts = {{"9", 9}, {"1", 0}, {"2", 0}, {"3", 0}, {"4", 0}, {"5", 5},
                                                {"6", 6}, {"7", 7}, {"8", 8}, {"11", 11}, {"1000", 1000}};
    for (const auto& in : inserts)
        ASSERT_EQ(s.pView->insertPalette(s.content(in.first), in.first, in.second), HXS_NO_PROBLEM);
    const QStringList lstUpTo11({"1", "2", "3", "4", "5", "6", "7", "8", "9", "11"});
    const qint64 nMostPerWalk = inserts.size() + 1;
    qint64 nLookups = 0;
    for (int nWalk = 1; nWalk <= 100; ++nWalk) {
        SCOPED_TRACE(nWalk);
        const int nWalkLookups = s.pView->placeWaitingPalettes();
        EXPECT_LE(nWalkLookups, nMostPerWalk);
        nLookups += nWalkLookups;
        EXPECT_EQ(s.order(), nWalk < 6 ? lstUpTo11 : lstUpTo11 + QStringList({"1000"}));
    }
    EXPECT_LE(nLookups, 100 * nMostPerWalk);
}

TEST(PaletteStack, InsertPalette_SamePositionTwiceOrOverwrittenByNext_OnlyLaterPlaced)
{
    Stack s;
    QWidget* pFirst = s.content("first");
    QWidget* pSecond = s.content("second");
    s.pView->insertPalette(pFirst, "first", 2);
    s.pView->insertPalette(pSecond, "second", 2);
    QWidget* pWaiting = s.content("waiting");
    s.pView->insertPalette(s.content("one"), "one", 0);
    // A palette without position does not look at the waiting ones.
    EXPECT_EQ(s.order(), QStringList({"one"}));

    // The next palette with a position places the waiting run first.
    s.pView->insertPalette(pWaiting, "waiting", 4);
    EXPECT_EQ(s.order(), QStringList({"one", "second"}));
    EXPECT_EQ(s.pView->getIndex(pFirst), -1);

    // A palette without position takes the next position from one waiting there.
    s.pView->insertPalette(s.content("three"), "three", 0);
    s.pView->insertPalette(s.content("four"), "four", 0);
    s.pView->updatePalettes();
    EXPECT_EQ(s.order(), QStringList({"one", "second", "three", "four"}));
    EXPECT_EQ(s.pView->getIndex(pWaiting), -1);
}

TEST(PaletteStack, RemovePalette_StatusesAndLookups)
{
    Stack s;
    QWidget* pA = s.content("a");
    QWidget* pB = s.content("b");
    s.pView->addPalette(pA, "a");
    s.pView->addPalette(pB, "b");
    EXPECT_EQ(s.pView->removePalette(0), HXS_INVALID_ARGUMENT);
    EXPECT_EQ(s.pView->removePalette(3), HXS_WRONG_INFORMATION);
    EXPECT_EQ(s.pView->removePalette(static_cast<QWidget*>(nullptr)), HXS_MATCH_NOT_FOUND);
    EXPECT_EQ(s.pView->getPaletteAtIndex(1), pB);
    EXPECT_EQ(s.pView->getPaletteAtIndex(2), nullptr);

    QSignalSpy spy(s.pView, &CHXSScrollView::adjustToolPaletteSize);
    EXPECT_EQ(s.pView->removePalette(1), HXS_NO_PROBLEM);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(s.order(), QStringList({"b"}));
    EXPECT_EQ(s.pView->getIndex(pA), -1);
    EXPECT_EQ(s.pView->getIndex(pB), 0);
    EXPECT_NE(pA->parentWidget(), nullptr); // removed, not deleted
}

TEST(PaletteStack, CaptionClick_TogglesAndAsksTwiceForResize)
{
    Stack s;
    QWidget* pContent = s.content("c", 120);
    s.pView->addPalette(pContent, "c");
    s.oDock.resize(320, 400);
    s.oDock.show();
    CHXSPalette* pPalette = s.pView->paletteOf(pContent);
    ASSERT_NE(pPalette, nullptr);
    EXPECT_FALSE(pPalette->isExpanded());
    const int nCaption = pPalette->getCaptionButton()->height();
    EXPECT_EQ(pPalette->height(), nCaption);

    QSignalSpy spyPalette(pPalette, &CHXSPalette::adjustToolPalette);
    QSignalSpy spyView(s.pView, &CHXSScrollView::adjustToolPaletteSize);
    pPalette->getCaptionButton()->click();
    EXPECT_TRUE(pPalette->isExpanded());
    EXPECT_EQ(spyPalette.count(), 2);
    EXPECT_EQ(spyView.count(), 2);
    EXPECT_EQ(pPalette->height(), nCaption + 120);
    EXPECT_EQ(pPalette->width(), 305);
    EXPECT_EQ(pContent->geometry(), QRect(0, nCaption, 305, 120));

    // A width below the content's natural width changes nothing.
    pPalette->adjustWidth(100);
    EXPECT_EQ(pPalette->width(), 305);
}

TEST(PaletteStack, CollapseAndExpandAll_SignalOnlyWhenSomethingChanged)
{
    Stack s;
    for (const char* name : {"a", "b", "c"})
        s.pView->addPalette(s.content(name), name);
    QWidget* pHidden = s.pView->getPaletteAtIndex(2);
    s.pView->hidePalette(pHidden);
    QSignalSpy spy(s.pView, &CHXSScrollView::adjustToolPaletteSize);

    s.pView->collapseAll();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(s.pView->allCollapsed());

    s.pView->expandAllButton()->click();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(s.pView->allCollapsed());
    EXPECT_TRUE(s.pView->getChildList().at(0)->isExpanded());
    EXPECT_FALSE(s.pView->getChildList().at(2)->isExpanded()); // hidden palettes stay as they are
    EXPECT_TRUE(s.pView->isUpdateAllowed());

    s.pView->collapseAllButton()->click();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(s.pView->allCollapsed());
}

TEST(PaletteStack, Escape_NeverClosesPalette)
{
    QWidget oTop;
    auto* pLayout = new QVBoxLayout(&oTop);
    auto* pContent = new QLabel("content");
    auto* pPalette = new CHXSPalette(&oTop, pContent, nullptr, "Caption");
    pPalette->initPalette();
    pLayout->addWidget(pPalette);
    oTop.show();
    QTest::keyClick(pPalette, Qt::Key_Escape);
    EXPECT_TRUE(pPalette->isVisible());
    EXPECT_EQ(pPalette->result(), 0);
    EXPECT_EQ(pContent->parentWidget(), pPalette);
}

TEST(PaletteStack, UpdateHeight_FollowsContentHeight)
{
    Stack s;
    auto* pContent = new QWidget(s.pView->getScrollAreaWidget());
    pContent->setMinimumSize(250, 60);
    s.pView->addPalette(pContent, "grow");
    CHXSPalette* pPalette = s.pView->paletteOf(pContent);
    s.pView->expandPalette(pContent);
    const int nCaption = pPalette->getCaptionButton()->height();
    EXPECT_EQ(pPalette->height(), nCaption + 60);

    QSignalSpy spy(pPalette, &CHXSPalette::adjustToolPalette);
    pContent->setMinimumSize(250, 90);
    pPalette->updateHeight();
    EXPECT_EQ(pPalette->height(), nCaption + 90);
    EXPECT_EQ(spy.count(), 1);
}
