// The ROI manager of a dataset: numbering and names, name lists, properties of the selected ROI,
// removal with selection and ownership, renumbering from left to right, copies in image pixels
// and the textual connections the windows make.

#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIShapes.h"

#include "RoiTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

using namespace roitest;

namespace {

// Names in list order, unsorted, so that tests can see which object carries which name.
QStringList names(CROIManager* m)
{
    QStringList l;
    for (CROIBase* p : m->getROIObjectList())
        l.append(p->getROIName());
    return l;
}

// A rectangle that counts its destructions.
int g_nDestroyed = 0;
// Lets a test count deletions, including those made through a CROIBase pointer, as the destructor
// is an override. Plain ROIs drawn in the same test do not add to the count.
class CountedROI : public CROIRectangle {
public:
    CountedROI()
    {
        setObjectType(0x10010002);
        setROIName("ROI 1");
        setSize(10, 10);
    }
    ~CountedROI() override { ++g_nDestroyed; }
};

} // namespace

TEST(RoiManager, Numbering_LowestFreeIndexPerKindAndSequenceWide)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    // Records 1 and 3 leave a gap at 2, which the next drawn ROI has to fill.
    addRecord(m, QStringLiteral("ROI 1"), QStringLiteral("ROI Type=Measurement;Shape=Square;Xc=10;Yc=10;Width=4;Height=4;"));
    addRecord(m, QStringLiteral("ROI 3"), QStringLiteral("ROI Type=Measurement;Shape=Square;Xc=10;Yc=10;Width=4;Height=4;"));
    CROIBase* pDrawn = drawROI(m, kMeasRect, 100, 100, 20, 20);
    ASSERT_NE(pDrawn, nullptr);
    EXPECT_EQ(pDrawn->getROIName(), QStringLiteral("ROI 2"));
    // The ID follows the name: 100 plus the index for measurement ROIs, 30000 plus the index for
    // subject ROIs (30001 below).
    EXPECT_EQ(pDrawn->getObjectID(), 102);
    EXPECT_EQ(pDrawn->getObjectType(), kMeasRect | 0x100);
    // An automatic measurement ROI shares the numbering; a subject ROI has its own.
    tagROIInfo info;
    m->initROIInfo(info);
    info.lROIType = kAutoMeasRect;
    info.dXc = info.dYc = 50;
    info.dWidth = info.dHeight = 10;
    info.dFracPeak = 0.5;
    ASSERT_TRUE(m->createAutoROI(&info, nullptr));
    EXPECT_EQ(m->getROIObjectList().last()->getROIName(), QStringLiteral("ROI 4"));
    // The fraction 0.5 set above is kept as the text of a percentage.
    EXPECT_EQ(m->getROIObjectList().last()->getThresholdPercentage(), QStringLiteral("50"));
    CROIBase* pSubject = drawROI(m, kSubjectRect, 200, 200, 100, 100);
    EXPECT_EQ(pSubject->getROIName(), QStringLiteral("Subject 1"));
    EXPECT_EQ(pSubject->getObjectID(), 30001);

    // In a sequence with apply-to-sequence, the index is above every index of the kind, and the
    // new ROI appears in every dataset under one name.
    GeometryDataset a, b;
    // Declared after the datasets it holds, so it is destroyed before them.
    TestSequence seq;
    seq.add(&a.d);
    seq.add(&b.d);
    addRecord(b.m(), QStringLiteral("ROI 3"), QStringLiteral("ROI Type=Measurement;Shape=Square;Xc=10;Yc=10;Width=4;Height=4;"));
    a.m()->setApplyToSequence(true);
    CROIBase* pNew = drawROI(a.m(), kMeasRect, 100, 100, 20, 20);
    // Dataset a is empty and the gap rule would give ROI 1. The highest index in the sequence is
    // 3, in b, so both get ROI 4.
    EXPECT_EQ(pNew->getROIName(), QStringLiteral("ROI 4"));
    EXPECT_EQ(names(b.m()), (QStringList{QStringLiteral("ROI 3"), QStringLiteral("ROI 4")}));
    CROIBase* pCopy = b.m()->getROIObjectList().last();
    // The copy belongs to its own dataset and must carry that click number, not the one of the
    // dataset drawn in.
    EXPECT_EQ(pCopy->getClickNumber(), b.d.getClickNumber());
}

TEST(RoiManager, NameLists_GroupsSortedByIndex)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    // Added out of order on purpose: the expected list puts backgrounds first, then measurement,
    // subject and mirror ROIs, each group by index.
    for (const auto& r : {std::make_pair("ROI 3", "Measurement"), std::make_pair("BKG 1", "Average Bkg"),
                          std::make_pair("ROI 1", "Measurement"), std::make_pair("Subject 1", "Subject"),
                          std::make_pair("Mirror 2", "Mirror")})
        addRecord(m, QString::fromLatin1(r.first),
                  QStringLiteral("ROI Type=%1;Shape=Square;Xc=10;Yc=10;Width=4;Height=4;").arg(QString::fromLatin1(r.second)));
    addRecord(m, QStringLiteral("ROI 2"), QStringLiteral("ROI Type=Measurement;Shape=3 x 2 Grid;Xc=10;Yc=10;Width=4;Height=4;"));
    QStringList l;
    m->getAllROINames(&l);
    EXPECT_EQ(l, (QStringList{"BKG 1", "ROI 1", "ROI 2", "ROI 3", "Subject 1", "Mirror 2"}));
    // The list still holds six names from the call before, so a result of two shows that this call
    // empties it first. The grid ROI 2 is left out.
    m->getAllMeasurementROINamesExceptGridROI(&l);
    EXPECT_EQ(l, (QStringList{"ROI 1", "ROI 3"}));
    // The mirror list appends.
    QStringList mirrors{QStringLiteral("x")};
    m->getAllMirrorROINames(&mirrors);
    EXPECT_EQ(mirrors, (QStringList{"x", "Mirror 2"}));

    tagROINames entries[3] = {{QStringLiteral("a"), 5}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 2}};
    sortROINames(entries, 3);
    // Entries b and c share index 2 and must keep the order they were given in.
    EXPECT_EQ(entries[0].strName + entries[1].strName + entries[2].strName, QStringLiteral("bca"));
}

TEST(RoiManager, Properties_ImagePixelsVersusRecordPixels)
{
    // 181 pixels span the field of 362 units, so one image pixel is 2 units: the 20 x 30 ROI drawn
    // below reads as 10 x 15 pixels.
    GeometryDataset g(181, 2.0f);
    CROIManager* m = g.m();
    CROIBase* p = drawROI(m, kMeasRect, 100, 100, 20, 30);
    m->selectROI(p, false);
    tagROIInfo info;
    m->getSelectedROIProps(&info);
    EXPECT_NEAR(info.dWidth, 10, 1e-9);
    EXPECT_NEAR(info.dHeight, 15, 1e-9);
    CPLClickInfo record;
    m->saveROIData(&record);
    // The saved width is 20, not the 10 reported by getSelectedROIProps, so values from the two
    // must not be mixed.
    EXPECT_TRUE((*record[QStringLiteral("ROIs")])[QStringLiteral("ROI 1")].contains(QStringLiteral("Width=20.000000000000;")));

    // Setters: the width keeps the centre, the angle runs only when it changes.
    QSignalSpy spy(m, SIGNAL(signalUpdateROIPropertiesWnd(CROIBase*, CHXSDataset*)));
    // Setters take image pixels: 5 becomes 10 units here, and the centre at 60 becomes 120 below.
    m->setROIWidth(5);
    double w = 0, h = 0, cx = 0, cy = 0;
    p->getSize(w, h);
    p->getCenterPos(cx, cy);
    EXPECT_NEAR(w, 10, 1e-9);
    EXPECT_NEAR(cx, 100, 1e-9);
    m->setCenterXPosition(60);
    p->getCenterPos(cx, cy);
    EXPECT_NEAR(cx, 120, 1e-9);
    EXPECT_NEAR(cy, 100, 1e-9);
    m->setRotationAngle(30);
    // Counted after the first call, because only the repeat with an unchanged angle has to stay
    // silent.
    const int nAfterFirst = spy.count();
    m->setRotationAngle(30);
    EXPECT_EQ(spy.count(), nAfterFirst);
    // The ROI stores the angle with the opposite sign to the one passed to the manager.
    EXPECT_DOUBLE_EQ(p->getRotationAngle(), -30);
    // Both start as true, so the check below shows that the call writes false when nothing is
    // selected.
    bool bPos = true, bSize = true;
    m->deselectAllObjects();
    m->getROILockStatus(bPos, bSize);
    EXPECT_FALSE(bPos || bSize);
}

TEST(RoiManager, RemoveCurrent_SelectsNeighbourAndAnnounces)
{
    // Removal selects the ROI that moves into the freed place (ROI 2 gives ROI 3). At the end of
    // the list it falls back to the one before (ROI 5 gives ROI 4), and after the last remaining
    // ROI nothing is selected.
    struct Case {
        int nCount;
        int nRemoved;
        const char* expected;
    } cases[] = {{5, 1, "ROI 3"}, {5, 4, "ROI 4"}, {1, 0, ""}};
    for (const Case& c : cases) {
        GeometryDataset g;
        CROIManager* m = g.m();
        for (int i = 0; i < c.nCount; ++i)
            drawROI(m, kMeasRect, 50 + 40 * i, 100, 20, 20);
        QSignalSpy deleted(m, SIGNAL(signalOnDeleteROI(QStringList*, const QString*)));
        QSignalSpy save(m, SIGNAL(signalSetEnableROISaveButton(bool)));
        QStringList lstLeft;
        // The signal passes a pointer to the list, so the names are copied while it is being
        // delivered.
        QObject::connect(m, &CROIManager::signalOnDeleteROI, [&lstLeft](QStringList* p, const QString*) { lstLeft = *p; });
        m->selectROI(m->getROIObjectList().at(c.nRemoved), false);
        m->removeROIObject();
        ASSERT_EQ(deleted.count(), 1);
        // A null QString compares equal to an empty one, which covers the case with no selection.
        EXPECT_EQ(m->getSelectedROI() ? m->getSelectedROI()->getROIName() : QString(), QString::fromLatin1(c.expected));
        if (c.nCount == 1) {
            EXPECT_TRUE(lstLeft.isEmpty());
            EXPECT_FALSE(save.last().at(0).toBool());
        }
    }
}

TEST(RoiManager, RemoveBySelectionAndName_LastNameAndNothingForUnknown)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    for (int i = 0; i < 4; ++i)
        drawROI(m, kMeasRect, 50 + 40 * i, 100, 20, 20);
    QSignalSpy deleted(m, SIGNAL(signalOnDeleteROI(QStringList*, const QString*)));
    QString strName = QStringLiteral("ROI 9");
    m->removeROIObject(&strName, false);
    // An unknown name removes nothing and must not announce a deletion either.
    EXPECT_EQ(deleted.count(), 0);
    m->selectROI(m->getROIObjectList().at(0), false);
    m->selectROI(m->getROIObjectList().at(2), true);
    m->selectROI(m->getROIObjectList().at(1), true);
    // With true the selection decides and the name passed in, still ROI 9, is overwritten. ROI 2
    // was selected last but ROI 3 comes back: the last in list order counts, not the last click.
    // Three removals make one announcement.
    m->removeROIObject(&strName, true);
    EXPECT_EQ(strName, QStringLiteral("ROI 3"));
    EXPECT_EQ(names(m), (QStringList{QStringLiteral("ROI 4")}));
    EXPECT_EQ(deleted.count(), 1);
}

TEST(RoiManager, RemovedROIs_FreedOnceAfterTheAnnouncement)
{
    // The counter is global, so it starts from zero here. The inner block makes the dataset's
    // destruction part of what is counted.
    g_nDestroyed = 0;
    {
        GeometryDataset g;
        CROIManager* m = g.m();
        auto* pShown = new CountedROI;
        auto* pFrame0 = new CountedROI;
        auto* pFrame1 = new CountedROI;
        // From here the manager owns the frames. pShown is kept back for the second table, where
        // it replaces pFrame1.
        m->setKineticROIsFor(QStringLiteral("ROI 1"), {{0, pFrame0}, {1, pFrame1}});
        // Replacing a frame table frees the frames that left it, at the next turn of the loop.
        m->setKineticROIsFor(QStringLiteral("ROI 1"), {{0, pFrame0}, {1, pShown}});
        // Deletion is deferred: pFrame1 is out of the table but still alive until events are
        // processed, when the count becomes 1.
        EXPECT_EQ(g_nDestroyed, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(g_nDestroyed, 1);
        // A list ROI removed and then drawn again is kept while it is held.
        drawROI(m, kMeasRect, 100, 100, 20, 20);
        CROIBase* pListROI = m->getROIObjectList().first();
        m->deleteROIFromKineticDataset(pListROI, true);
        EXPECT_EQ(m->roiCount(), 0);
        EXPECT_TRUE(m->getKineticROIObjectList().isEmpty());
        m->signalROIDeleteEvent();
        // The two frames of the removed table, pFrame0 and pShown, bring the count from 1 to 3.
        // The list ROI is a plain one and is not counted.
        EXPECT_EQ(g_nDestroyed, 3);
        QCoreApplication::processEvents();
        // Processing events once more must not delete anything a second time.
        EXPECT_EQ(g_nDestroyed, 3);
        // Every other removal path: the manager frees what it took out (checked by the sanitizer).
        for (int i = 0; i < 3; ++i)
            drawROI(m, kMeasRect, 50 + 50 * i, 100, 20, 20);
        m->removeROI(m->getROIObjectList().first());
        m->removeAllSpecificROIs(0x10000000);
        drawROI(m, kMeasRect, 50, 100, 20, 20);
        m->clearAllLists();
        // Still in its table when the dataset goes, so its deletion at the end of the block makes
        // the fourth.
        m->setKineticROIsFor(QStringLiteral("ROI 2"), {{0, new CountedROI}});
    }
    EXPECT_EQ(g_nDestroyed, 4);
}

TEST(RoiManager, SortLeftToRight_SwapsIndexesNamesAndLabels)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    // The ROIs 1 to 4 start at x = 120, 130, 110 and 100, so the right order from the left is 4,
    // 3, 1, 2.
    const double xs[4] = {2, 3, 1, 0};
    for (int i = 0; i < 4; ++i)
        drawROI(m, kMeasRect, 100 + 10 * xs[i], 100, 5, 5);
    m->getROIObjectList().at(0)->getLabel()->setLabelText("ROI 1 liver");
    EXPECT_FALSE(m->isSortedROIs());
    QSignalSpy changed(m, SIGNAL(signalInformROIChanged()));
    m->sortROIObjectsFromLeftToRight();
    // The objects keep their places in the list and only exchange names. One call need not finish:
    // the ROI at 120 is now ROI 2 and the one at 110 ROI 3, still the wrong way round, and the
    // second call puts them right.
    EXPECT_EQ(names(m), (QStringList{"ROI 2", "ROI 4", "ROI 3", "ROI 1"}));
    EXPECT_EQ(m->getROIObjectList().at(1)->getObjectID(), 104);
    // Only the leading name in the label changes; the text the user added stays.
    EXPECT_EQ(m->getROIObjectList().at(0)->getLabel()->getLabelText(), QStringLiteral("ROI 2 liver"));
    EXPECT_FALSE(m->isSortedROIs());
    // One signal per call, although going from 1, 2, 3, 4 to 2, 4, 3, 1 takes at least two swaps.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(m->getROIObjectList().at(0)->isROIDirty());
    m->sortROIObjectsFromLeftToRight();
    EXPECT_EQ(names(m), (QStringList{"ROI 3", "ROI 4", "ROI 2", "ROI 1"}));
    EXPECT_TRUE(m->isSortedROIs());
    EXPECT_EQ(m->getROIObjectList().at(0)->getLabel()->getLabelText(), QStringLiteral("ROI 3 liver"));
}

TEST(RoiManager, CopiesInImagePixels_SizeFlipAndFrames)
{
    GeometryDataset g(256);
    CROIManager* m = g.m();
    CROIBase* p = drawROI(m, kMeasRect, 181, 300, 100, 50);
    // A measured value with the dirty flag cleared: rescaling the copy must neither lose the value
    // nor mark the copy as dirty.
    p->setMeasuredString(QStringLiteral("7.000e+00"));
    p->setROIDirty(false);
    QList<CROIBase*> copies;
    m->getROIObjectListCopyInImageCoords(&copies);
    ASSERT_EQ(copies.size(), 1);
    double w = 0, h = 0, x = 0, y = 0;
    copies.first()->getSize(w, h);
    copies.first()->getCenterPos(x, y);
    EXPECT_NEAR(w, 100 * 256 / 362.0, 1e-9);
    EXPECT_NEAR(h, 50 * 256 / 362.0, 1e-9);
    // Image rows count downwards, so y is flipped: 300 of 362 units up becomes row 43.8 of 256.
    EXPECT_NEAR(y, (1 - 300 / 362.0) * 256, 1e-9);
    EXPECT_EQ(copies.first()->getMeasuredString(), QStringLiteral("7.000e+00"));
    EXPECT_FALSE(copies.first()->isROIDirty());
    // The copies belong to the caller. The check after this shows that the original's label still
    // has the original as its parent.
    qDeleteAll(copies);
    EXPECT_EQ(p->getLabel()->getParent(), p);
}

TEST(RoiManager, Signals_TextualConnectionsHold)
{
    GeometryDataset g;
    QObject receiver;
    // Textual signatures are matched at run time, so a changed parameter still compiles and only
    // makes connect fail. Each entry must stay exactly as the windows write it.
    const char* signalsText[] = {
        SIGNAL(signalShowROIPropertiesDialog()),
        SIGNAL(signalUpdateROIPropertiesWnd(CROIBase*, CHXSDataset*)),
        SIGNAL(signalUpdateSubjectROIList(QStringList*)),
        SIGNAL(signalUpdateBkgROIList(QStringList*)),
        SIGNAL(signalInformROIMoved(QString)),
        SIGNAL(signalInformROIResized(QString)),
        SIGNAL(signalInformROIChanged()),
        SIGNAL(signalOnDeleteROI(QStringList*, const QString*)),
        SIGNAL(signalUpdateUserROISaveButton()),
        SIGNAL(signalSetEnableROISaveButton(bool)),
        SIGNAL(signalScannedIdUsed(QString)),
    };
    // A target without parameters accepts a signal with any arguments, so one target serves the
    // whole table.
    for (const char* s : signalsText)
        EXPECT_TRUE(QObject::connect(g.m(), s, g.m(), SIGNAL(signalInformROIChanged()))) << s;
    const QMetaObject::Connection c = QObject::connect(&receiver, SIGNAL(destroyed()), g.m(), SLOT(loadKineticROIData()));
    EXPECT_TRUE(c);
    // receiver is destroyed before g and emits destroyed() then; without this the slot would run
    // at that point.
    QObject::disconnect(c);
}

TEST(RoiManager, Changes_ApplyToSequence_ReachOnlyTheSameNameAndShape)
{
    GeometryDataset a, b, c;
    TestSequence seq;
    seq.add(&a.d);
    seq.add(&b.d);
    a.m()->setApplyToSequence(true);
    CROIBase* pDrawn = drawROI(a.m(), kMeasRect, 100, 100, 20, 20);
    ASSERT_NE(pDrawn, nullptr);
    // A click added later holds an ROI of the same name but another shape.
    seq.add(&c.d);
    CROIBase* pCircle = addRecord(c.m(), QStringLiteral("ROI 1"),
                                  QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=100;Yc=100;Width=20;Height=20;"));
    ASSERT_NE(pCircle, nullptr);
    CROIBase* pCounterpart = b.m()->getROIObjectList().last();
    ASSERT_EQ(pCounterpart->getROIName(), pDrawn->getROIName());
    // Receiving the copy may already have marked b as modified, so both flags are cleared to show
    // the effect of the changes below alone.
    b.d.setModified(false);
    c.d.setModified(false);
    double cx0 = 0, cy0 = 0, circleX0 = 0, circleY0 = 0;
    pCounterpart->getCenterPos(cx0, cy0);
    pCircle->getCenterPos(circleX0, circleY0);

    a.m()->selectROI(pDrawn, false);
    a.m()->setRotationAngle(30.0);
    // Compared with the drawn ROI rather than with 30, since the stored angle has its sign
    // reversed.
    EXPECT_DOUBLE_EQ(pCounterpart->getRotationAngle(), pDrawn->getRotationAngle());
    EXPECT_TRUE(b.d.isModified());

    a.m()->moveROIObject(5.0, 0.0);
    double cx = 0, cy = 0;
    pCounterpart->getCenterPos(cx, cy);
    EXPECT_DOUBLE_EQ(cx, cx0 + 5.0);
    EXPECT_DOUBLE_EQ(cy, cy0);

    double circleX = 0, circleY = 0;
    pCircle->getCenterPos(circleX, circleY);
    EXPECT_DOUBLE_EQ(circleX, circleX0);
    EXPECT_DOUBLE_EQ(circleY, circleY0);
    EXPECT_DOUBLE_EQ(pCircle->getRotationAngle(), 0.0);
    // A skipped click must not be marked as modified either, even though its ROI has the matching
    // name.
    EXPECT_FALSE(c.d.isModified());

    // Without apply-to-sequence, a change stays in its own click.
    a.m()->setApplyToSequence(false);
    a.m()->moveROIObject(5.0, 0.0);
    pCounterpart->getCenterPos(cx, cy);
    // Still the position after the first move; only the drawn ROI took the second step of 5.
    EXPECT_DOUBLE_EQ(cx, cx0 + 5.0);
}
