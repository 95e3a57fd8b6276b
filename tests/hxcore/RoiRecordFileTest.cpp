// ROI records: every shape and kind saved and read back, names, numbering and units of records,
// kinetic ROIs through their frames, user ROI files in the user's folder, and bad records.

#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtest/TestMain.h"

#include "RoiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMap>

using namespace roitest;

namespace {

QMap<QString, QString> fields(const QString& strEntry)
{
    QMap<QString, QString> map;
    for (const QString& f : strEntry.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        map.insert(f.section(QLatin1Char('='), 0, 0), f.section(QLatin1Char('='), 1));
    return map;
}

// The entries of both ROI sections, by key.
QMap<QString, QString> savedEntries(CROIManager* m)
{
    CPLClickInfo record;
    m->saveROIData(&record);
    QMap<QString, QString> entries;
    for (const QString& strSection : {QStringLiteral("ROIs"), QStringLiteral("Kinetic ROIs")}) {
        CPLSection* p = record[strSection];
        if (!p)
            continue;
        QStringList keys;
        p->getKeyList(&keys);
        for (const QString& k : keys)
            entries.insert(k, (*p)[k]);
    }
    return entries;
}

void loadEntries(CROIManager* m, const QMap<QString, QString>& entries)
{
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        m->loadROIData(it.key(), it.value());
    m->createROIFromFile(m->getCreatedROIInfoList(), false, false);
    m->clearROIInfoList();
}

// Numbers within 1e-9, texts equal.
void expectSameEntry(const QString& a, const QString& b)
{
    const QMap<QString, QString> fa = fields(a), fb = fields(b);
    EXPECT_EQ(fa.keys(), fb.keys());
    for (auto it = fa.cbegin(); it != fa.cend(); ++it) {
        bool okA = false, okB = false;
        const double va = it.value().toDouble(&okA), vb = fb.value(it.key()).toDouble(&okB);
        if (okA && okB)
            EXPECT_NEAR(va, vb, 1e-9) << it.key().toStdString();
        else
            EXPECT_EQ(it.value(), fb.value(it.key())) << it.key().toStdString();
    }
}

} // namespace

TEST(RoiRecordFile, EveryShapeAndKind_RoundTripsAcrossBinnings)
{
    GeometryDataset a(362, 1.0f, QStringLiteral("A1"));
    CROIManager* m = a.m();
    const QString common = QStringLiteral("cm per pixel=0.01;LineSize=3;");
    addRecord(m, QStringLiteral("ROI 1"), common + "ROI Type=Measurement;Shape=Circle;Xc=100;Yc=60;Width=40;Height=20;Angle=30;Label=liver;ROIColor=16711680;");
    addRecord(m, QStringLiteral("Subject 2"), common + "ROI Type=Subject;Shape=Square;Xc=200;Yc=180;Width=120;Height=90;Subject ID=M7;ScannedChipID=123456;Locked=1;");
    addRecord(m, QStringLiteral("BKG 1"), common + "ROI Type=Average Bkg;Shape=3 x 2 Grid;Xc=50;Yc=300;Width=60;Height=40;Master Bkg Type=Click Master;PositionLocked=1;");
    addRecord(m, QStringLiteral("Mirror 1"), common + "ROI Type=Mirror;Shape=Circle;Xc=300;Yc=100;Width=30;Height=30;Bkg ROI=A1:BKG 1;");
    addRecord(m, QStringLiteral("ROI 2"), common + "ROI Type=Measurement;Shape=Square;Xc=150;Yc=250;Width=30;Height=30;FracPeak=0.4;");
    addRecord(m, QStringLiteral("ROI 3"), common + "ROI Type=Measurement;Shape=Contour;Xc=120;Yc=120;Width=4;Height=4;X0=118;Y0=118;XDelta=1;YDelta=1;Directions=0000222244446666;");
    ASSERT_EQ(m->roiCount(), 6);
    CROIBase* pAuto = nullptr;
    m->getROI(QStringLiteral("ROI 2"), pAuto);
    ASSERT_NE(pAuto, nullptr);
    EXPECT_EQ(pAuto->getObjectType(), 0x10010002L);
    const QMap<QString, QString> first = savedEntries(m);
    ASSERT_EQ(first.size(), 6);
    EXPECT_TRUE(first.value(QStringLiteral("ROI 2")).contains(QStringLiteral("ROI Type=Measurement;")));
    EXPECT_TRUE(first.value(QStringLiteral("ROI 2")).contains(QStringLiteral("FracPeak=0.400000000000;")));
    EXPECT_TRUE(first.value(QStringLiteral("Subject 2")).endsWith(QStringLiteral("ScannedChipID=123456;")));
    EXPECT_TRUE(first.value(QStringLiteral("BKG 1")).contains(QStringLiteral("Bkg ROI=_none_;Master Bkg Type=Click Master;LineSize")));
    EXPECT_TRUE(first.value(QStringLiteral("ROI 3")).contains(QStringLiteral("Directions=0000222244446666;")));

    // Read back into a dataset of the same image, and into one of the same field of view at
    // binning 2: the same records come back (a contour's start snaps to the pixels of binning 2,
    // so contours are compared at the same binning only).
    GeometryDataset same(362, 1.0f);
    GeometryDataset b(181, 2.0f);
    for (GeometryDataset* pTarget : {&same, &b}) {
        loadEntries(pTarget->m(), first);
        ASSERT_EQ(pTarget->m()->roiCount(), 6);
        const QMap<QString, QString> second = savedEntries(pTarget->m());
        ASSERT_EQ(second.keys(), first.keys());
        for (const QString& key : first.keys()) {
            if (pTarget == &b && key == QStringLiteral("ROI 3"))
                continue;
            SCOPED_TRACE(key.toStdString());
            QString strA = first.value(key), strB = second.value(key);
            // The background of the same click is written as its name alone.
            strA.replace(a.d.getClickNumber() + QLatin1Char(':'), QString());
            expectSameEntry(strA, strB);
        }
    }
    CROIBase* pGrid = nullptr;
    b.m()->getROI(QStringLiteral("BKG 1"), pGrid);
    ASSERT_NE(pGrid, nullptr);
    int c = 0, r = 0;
    static_cast<CROIGrid*>(pGrid)->getGridSize(c, r);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(r, 2);
    EXPECT_TRUE(pGrid->isClickMasterBkg());
}

TEST(RoiRecordFile, ColourPackingAndNamesOfRecords)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    CROIBase* pGreen = addRecord(m, QStringLiteral("ROI 5"), QStringLiteral("ROI Type=Measurement;Shape=Square;Xc=50;Yc=50;Width=10;Height=10;cm per pixel=0.01;"));
    ASSERT_NE(pGreen, nullptr);
    pGreen->setColor(0, 0.5, 0);
    EXPECT_TRUE(savedEntries(m).value(QStringLiteral("ROI 5")).contains(QStringLiteral("ROIColor=32512;")));

    struct Case {
        const char* key;
        const char* name;
        long id;
    } cases[] = {{"Tumor", "ROI 0", 100}, {"roi 7", "roi 7", 107}, {"Tumor 9", "Tumor 9", 109}};
    for (const Case& c : cases) {
        CROIBase* p = addRecord(m, QString::fromLatin1(c.key), QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=10;Yc=10;Width=4;Height=4;"));
        ASSERT_NE(p, nullptr) << c.key;
        EXPECT_EQ(p->getROIName(), QString::fromLatin1(c.name));
        EXPECT_EQ(p->getObjectID(), c.id);
    }
    // A record of a taken index takes the first free one and renames its label with it.
    CROIBase* p3 = addRecord(m, QStringLiteral("ROI 3"), QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=10;Yc=10;Width=4;Height=4;Label=ROI 3;"));
    CROIBase* pAgain = addRecord(m, QStringLiteral("ROI 3"), QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=10;Yc=10;Width=4;Height=4;Label=ROI 3;"));
    ASSERT_NE(p3, nullptr);
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(pAgain->getROIName(), QStringLiteral("ROI 1"));
    EXPECT_EQ(pAgain->getObjectID(), 101);
    EXPECT_EQ(pAgain->getLabel()->getLabelText(), QStringLiteral("ROI 1"));
}

TEST(RoiRecordFile, NamesDifferingInCase_StayUniqueAndAllSaved)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    // A subject record keeps the prefix of a measurement ROI's name: the names would differ in
    // case only, and a record file keys entries ignoring case.
    addRecord(m, QStringLiteral("Liver 4"), QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=10;Yc=10;Width=4;Height=4;"));
    addRecord(m, QStringLiteral("LIVER 4"), QStringLiteral("ROI Type=Subject;Shape=Square;Xc=50;Yc=50;Width=40;Height=40;"));
    ASSERT_EQ(m->roiCount(), 2);
    EXPECT_EQ(m->getROIObjectList().at(1)->getROIName(), QStringLiteral("Subject 4"));
    EXPECT_EQ(savedEntries(m).size(), 2);
}

TEST(RoiRecordFile, RecordUnits_BinningAndContourScale)
{
    // Width 40 pixels of a binning-4 image at 0.04 cm per pixel come back at the same place and
    // size on a binning-8 image of the same field of view.
    GeometryDataset g(181, 2.0f);
    CROIBase* p = addRecord(g.m(), QStringLiteral("ROI 1"), QStringLiteral("ROI Type=Measurement;Shape=Square;Xc=45;Yc=30;Width=40;Height=20;cm per pixel=0.04;"));
    ASSERT_NE(p, nullptr);
    double cx = 0, cy = 0, w = 0, h = 0;
    p->getCenterPos(cx, cy);
    p->getSize(w, h);
    EXPECT_NEAR(cx, 180, 1e-9);
    EXPECT_NEAR(cy, 362 - 120, 1e-9);
    EXPECT_NEAR(w, 160, 1e-9);
    EXPECT_NEAR(h, 80, 1e-9);

    // A contour traced at binning 8 read on an image of binning 4 is scaled by 2 about its start.
    GeometryDataset b4(90, 4.0f);
    CROIBase* pContour = addRecord(b4.m(), QStringLiteral("ROI 2"),
                                   QStringLiteral("ROI Type=Measurement;Shape=Contour;X0=40;Y0=40;cm per pixel=0.01;XDelta=8;YDelta=8;Directions=0000;"));
    ASSERT_NE(pContour, nullptr);
    Coord2d* pPoints = nullptr;
    long n = 0;
    pContour->getEdgeCoords(&pPoints, n);
    std::unique_ptr<Coord2d[]> owned(pPoints);
    ASSERT_EQ(n, 4);
    // One step of a 90-pixel-wide image is 362 / 90 object units; doubled.
    EXPECT_NEAR(pPoints[1].x - pPoints[0].x, 2 * 362.0 / 90, 1e-9);
    EXPECT_NEAR(pPoints[3].x - pPoints[0].x, 6 * 362.0 / 90, 1e-9);
}

TEST(RoiRecordFile, ReadingChangesNoRecordAndCleansTexts)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    m->loadROIData(QStringLiteral("ROI 1"), QStringLiteral("ROI Type=Measurement;Shape=Square;Xc=10;Yc=20;Width=4;Height=4;cm per pixel=0.01;"));
    tagROIInfo* pRecord = m->getCreatedROIInfoList()->first();
    m->createROIFromFile(m->getCreatedROIInfoList(), false, false);
    EXPECT_DOUBLE_EQ(pRecord->dXc, 10);
    EXPECT_DOUBLE_EQ(pRecord->dWidth, 4);
    CROIBase* pCopy = m->createROIFromInfo(pRecord);
    std::unique_ptr<CROIBase> owned(pCopy);
    EXPECT_DOUBLE_EQ(pRecord->dYc, 20);
    m->clearROIInfoList();

    CROIBase* p = m->getROIObjectList().first();
    p->getLabel()->setLabelText("left;lobe");
    p->getSubjectROI()->setID(QStringLiteral("M1\nM2"));
    const QMap<QString, QString> entry = fields(savedEntries(m).value(QStringLiteral("ROI 1")));
    EXPECT_EQ(entry.value(QStringLiteral("Label")), QStringLiteral("left lobe"));
    EXPECT_EQ(entry.value(QStringLiteral("Subject ID")), QStringLiteral("M1 M2"));
}

TEST(RoiRecordFile, BadRecords_SkippedOrNeutralOthersLoad)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    struct Case {
        const char* key;
        const char* value;
        bool bCreated;
    } cases[] = {
        {"ROI 1", "ROI Type=Measurement;Shape=Square;Xc=nan;Yc=abc;Width=inf;Height=4;Foo=bar;tail", true},
        {"ROI 2", "ROI Type=Measurement;Shape=Hexagon;Xc=10;Yc=10;Width=4;Height=4;", false},
        {"ROI 4", "ROI Type=Measurement;Shape=Contour;X0=5;Y0=5;Directions=0129;", false},
        {"ROI 5", "ROI Type=Measurement;Shape=Square;Xc=10;Yc=10;Width=4;Height=4;cm per pixel=-3;", true},
        {"ROI 6", "ROI Type=Measurement;Shape=Square;Xc=1e300;Yc=10;Width=4;Height=4;", false},
    };
    for (const Case& c : cases)
        m->loadROIData(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
    m->createROIFromFile(m->getCreatedROIInfoList(), false, false);
    m->clearROIInfoList();
    QStringList names;
    m->getAllROINames(&names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("ROI 1"), QStringLiteral("ROI 5")}));
    CROIBase* p1 = nullptr;
    m->getROI(QStringLiteral("ROI 1"), p1);
    double x = -1, y = -1, w = -1, h = -1;
    p1->getCenterPos(x, y);
    p1->getSize(w, h);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(w, 0);
    // "cm per pixel" of 0 or below reads as the default 0.0065625 cm.
    CROIBase* p5 = nullptr;
    m->getROI(QStringLiteral("ROI 5"), p5);
    p5->getSize(w, h);
    EXPECT_NEAR(w, 4 * 0.0065625 / 0.01, 1e-9);
}

TEST(RoiRecordFile, UnknownKind_AnROIOfNoKindThatTheNextSaveKeeps)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    m->loadROIData(QStringLiteral("ROI 1"), QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=20;Yc=20;Width=4;Height=4;cm per pixel=0.01;"));
    m->loadROIData(QStringLiteral("ROI 3"), QStringLiteral("ROI Type=Unknown;Shape=Square;Xc=10;Yc=12;Width=4;Height=6;cm per pixel=0.01;"));
    m->createROIFromFile(m->getCreatedROIInfoList(), false, false);
    m->clearROIInfoList();
    ASSERT_EQ(m->roiCount(), 2);
    CROIBase* pNoKind = nullptr;
    m->getROI(QStringLiteral("ROI 3"), pNoKind);
    ASSERT_NE(pNoKind, nullptr);
    EXPECT_EQ(pNoKind->getObjectType() & 0xFFFFF000L, 0);
    // Of no kind for the name lists.
    QStringList names;
    m->getAllROINames(&names);
    EXPECT_EQ(names, QStringList{QStringLiteral("ROI 1")});

    // Saved, the record is there with its shape and place; read into a new manager it is again an
    // ROI of no kind, and saved once more it is the same record.
    const QMap<QString, QString> saved = savedEntries(m);
    ASSERT_TRUE(saved.contains(QStringLiteral("ROI 3")));
    const QMap<QString, QString> record = fields(saved.value(QStringLiteral("ROI 3")));
    EXPECT_EQ(record.value(QStringLiteral("ROI Type")), QString());
    EXPECT_EQ(record.value(QStringLiteral("Shape")), QStringLiteral("Square"));
    EXPECT_NEAR(record.value(QStringLiteral("Xc")).toDouble(), 10, 1e-9);
    EXPECT_NEAR(record.value(QStringLiteral("Height")).toDouble(), 6, 1e-9);
    GeometryDataset again;
    loadEntries(again.m(), saved);
    EXPECT_EQ(again.m()->roiCount(), 2);
    const QMap<QString, QString> resaved = savedEntries(again.m());
    ASSERT_EQ(resaved.keys(), saved.keys());
    expectSameEntry(resaved.value(QStringLiteral("ROI 3")), saved.value(QStringLiteral("ROI 3")));
}

TEST(RoiRecordFile, KeysWithFrame_OnlyFrameSuffixIsKinetic)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    m->loadROIData(QStringLiteral("ROI 3 Frame12"), QStringLiteral("ROI Type=Measurement;Shape=Square;"));
    m->loadROIData(QStringLiteral("Frame 2"), QStringLiteral("ROI Type=Measurement;Shape=Square;"));
    m->loadROIData(QStringLiteral("ROI Frames"), QStringLiteral("ROI Type=Measurement;Shape=Square;"));
    QStringList names;
    for (const tagROIInfo* p : *m->getCreatedROIInfoList())
        names.append(p->strName);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Frame 2"), QStringLiteral("ROI Frames")}));
    m->clearROIInfoList();
}

namespace {

struct KineticDataset {
    KineticDataset()
    {
        const QString path = hxtest::writeKineticFile(dir.filePath(QStringLiteral("KR.dcm")), QStringLiteral("KR"), 12, 10, 3);
        status = d.loadDataset(path, nullptr, false, false);
        d.setDatasetType(HXS_DATASET_DICOM);
        d.setKineticDurationSpan(1, 3);
        CHXSDataset::addDataset(&d);
    }
    ~KineticDataset() { CHXSDataset::removeDataset(&d); }
    QTemporaryDir dir;
    CHXSDataset d;
    ESTATUS status = HXS_NO_PROBLEM;
};

CROIBase* frameROI(double x, long lIndex)
{
    auto* p = new CROICircle;
    p->setObjectType(0x10010001);
    p->setROIName("ROI 1");
    p->setIndex(lIndex);
    p->setCenterPos(x, 100);
    p->setSize(20, 20);
    p->createLabel();
    return p;
}

} // namespace

TEST(RoiRecordFile, KineticROI_FramesWrittenAndFilledOnLoad)
{
    KineticDataset k;
    ASSERT_EQ(k.status, HXS_NO_PROBLEM);
    ASSERT_TRUE(k.d.IsKineticData());
    ASSERT_EQ(k.d.getTotalKineticFrames(false), 3);
    CROIManager* m = k.d.roiManager();
    // Frames 0 and 2 hold ROIs; frame 1 has a zero-size placeholder.
    CROIBase* pEmpty = frameROI(100, 1);
    pEmpty->setSize(0, 0);
    m->setKineticROIsFor(QStringLiteral("ROI 1"), {{0, frameROI(100, 1)}, {1, pEmpty}, {2, frameROI(200, 1)}});
    // The list ROI of the kinetic ROI: the manager keeps a copy under the kinetic ROI's name.
    const std::unique_ptr<CROIBase> pFirstFrame(frameROI(100, 1));
    ASSERT_TRUE(m->createROI(pFirstFrame.get()));
    ASSERT_EQ(m->roiCount(), 1);
    EXPECT_EQ(m->getROIObjectList().first()->getROIName(), QStringLiteral("ROI 1"));
    EXPECT_NE(m->getROIObjectList().first(), pFirstFrame.get());
    CROIBase* pShown = frameROI(150, 1);
    m->createROI(pShown);
    delete pShown;
    CROIBase* pList = m->getROIObjectList().last();
    double cxBefore = 0, cyBefore = 0;
    pList->getCenterPos(cxBefore, cyBefore);

    CPLClickInfo record;
    m->saveROIData(&record);
    CPLSection* pKinetic = record[QStringLiteral("Kinetic ROIs")];
    ASSERT_NE(pKinetic, nullptr);
    QStringList keys;
    pKinetic->getKeyList(&keys);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("ROI 1 Frame0"), QStringLiteral("ROI 1 Frame2")}));
    // Saving changes no ROI.
    double cx = 0, cy = 0;
    pList->getCenterPos(cx, cy);
    EXPECT_DOUBLE_EQ(cx, cxBefore);

    // Reading the section back: frame 1 is filled, and the kinetic ROI has one list ROI showing
    // the frame on display.
    KineticDataset k2;
    ASSERT_EQ(k2.status, HXS_NO_PROBLEM);
    auto* pSection = new CPLSection(QStringLiteral("Kinetic ROIs"), QString());
    for (const QString& key : keys)
        pSection->addKeyValue(key, (*pKinetic)[key]);
    pSection->addKeyValue(QStringLiteral("ROI 1 Frame7"), (*pKinetic)[keys.first()]);
    k2.d.getAnalyzedClickInfo()->addSection(pSection);
    SKineticDataInfo info = k2.d.getKineticDataInfo();
    info.iCurrentLuminFrame = 2;
    k2.d.setKineticDataInfo(info);
    k2.d.roiManager()->loadKineticROIData();
    const QMap<QString, QMap<int, CROIBase*>> table = k2.d.roiManager()->getKineticROIObjectList();
    ASSERT_TRUE(table.contains(QStringLiteral("ROI 1")));
    EXPECT_EQ(table.value(QStringLiteral("ROI 1")).keys(), (QList<int>{0, 1, 2}));
    double w = -1, h = -1;
    table.value(QStringLiteral("ROI 1")).value(1)->getSize(w, h);
    EXPECT_DOUBLE_EQ(w, 0);
    ASSERT_EQ(k2.d.roiManager()->roiCount(), 1);
    k2.d.roiManager()->getROIObjectList().first()->getCenterPos(cx, cy);
    double fx = 0, fy = 0;
    table.value(QStringLiteral("ROI 1")).value(2)->getCenterPos(fx, fy);
    EXPECT_NEAR(cx, fx, 1e-9);
    EXPECT_FALSE(k2.d.isModified());
    // A second save writes the same two frames again.
    QStringList keys2;
    CPLClickInfo record2;
    k2.d.roiManager()->saveROIData(&record2);
    record2[QStringLiteral("Kinetic ROIs")]->getKeyList(&keys2);
    EXPECT_EQ(keys2, keys);
}

// A label the user types for a kinetic ROI (the ROI on show, through the ROI properties) is saved
// with every frame of it and is the label again when the dataset is opened once more.
TEST(RoiRecordFile, KineticROI_TypedLabelSavedAndBackAfterReopening)
{
    KineticDataset k;
    ASSERT_EQ(k.status, HXS_NO_PROBLEM);
    CROIManager* m = k.d.roiManager();
    m->setKineticROIsFor(QStringLiteral("ROI 1"), {{0, frameROI(100, 1)}, {1, frameROI(150, 1)}, {2, frameROI(200, 1)}});
    const std::unique_ptr<CROIBase> pFirstFrame(frameROI(100, 1));
    ASSERT_TRUE(m->createROI(pFirstFrame.get()));
    ASSERT_EQ(m->roiCount(), 1);
    CROIBase* pList = m->getROIObjectList().first();
    // The user looks at the last frame while typing the label.
    k.d.displayKineticFrame(3);
    m->selectROI(pList, false);
    m->setLabelText(QStringLiteral("Tumour"));
    ASSERT_NE(pList->getLabel(), nullptr);
    ASSERT_EQ(pList->getLabel()->getLabelText(), QStringLiteral("Tumour"));
    ASSERT_EQ(k.d.saveDataset(), HXS_NO_PROBLEM);

    CHXSDataset reopened;
    ASSERT_EQ(reopened.loadDataset(k.dir.filePath(QStringLiteral("KR.dcm")), nullptr, false, false), HXS_NO_PROBLEM);
    reopened.setDatasetType(HXS_DATASET_DICOM);
    reopened.setKineticDurationSpan(1, 3);
    CHXSDataset::addDataset(&reopened);
    reopened.roiManager()->loadKineticROIData();
    ASSERT_EQ(reopened.roiManager()->roiCount(), 1);
    CROIBase* pShown = reopened.roiManager()->getROIObjectList().first();
    ASSERT_NE(pShown->getLabel(), nullptr);
    EXPECT_EQ(pShown->getLabel()->getLabelText(), QStringLiteral("Tumour"));
    const QMap<int, CROIBase*> frames = reopened.roiManager()->getKineticROIObjectList().value(QStringLiteral("ROI 1"));
    EXPECT_EQ(frames.keys(), (QList<int>{0, 1, 2}));
    for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
        ASSERT_NE(it.value()->getLabel(), nullptr) << "frame " << it.key();
        EXPECT_EQ(it.value()->getLabel()->getLabelText(), QStringLiteral("Tumour")) << "frame " << it.key();
    }
    CHXSDataset::removeDataset(&reopened);
}

// A user ROI file as the program writes it, with "_none_" for the associations an ROI does not
// have, loaded into an acquisition, saved again and loaded into another: "_none_" is no
// association on every step (an empty name, shown and measured as "_none_", written as "_none_",
// whatever its letter case in the stored file; no background in the label), a name alone is an
// ROI of the dataset's own click, and a click number with a name is kept.
TEST(RoiRecordFile, UserROIFile_NoneAssociationsStayNoneAcrossSaveAndReload)
{
    QTemporaryDir dir;
    const QString strStored = dir.filePath(QStringLiteral("stored.txt"));
    const QString strCommon = QStringLiteral("cm per pixel=0.09765625;LineSize=2.000000;Locked=0;PositionLocked=0;Angle=0.0000;");
    QString strText = QStringLiteral("*** User Input:\t(User Profile)\r\nUser ID:\tEVE\r\n\r\n*** ROIs:\t\r\n");
    const struct {
        const char* name;
        const char* fields;
    } stored[] = {
        {"Subject 1", "ROI Type=Subject;Shape=Square;Xc=40;Yc=40;Width=60;Height=60;Subject ROI=_none_;Bkg ROI=_none_;Label=Mouse A;"},
        {"BKG 1", "ROI Type=Average Bkg;Shape=Square;Xc=110;Yc=110;Width=10;Height=10;Subject ROI=_none_;Bkg ROI=_none_;Label=BKG 1;"},
        {"ROI 1", "ROI Type=Measurement;Shape=Square;Xc=100;Yc=20;Width=10;Height=10;Subject ROI=_none_;Bkg ROI=_none_;Label=ROI 1;"},
        {"ROI 2", "ROI Type=Measurement;Shape=Square;Xc=40;Yc=40;Width=10;Height=10;Subject ROI=Subject 1;Subject Label=Mouse A;Bkg ROI=BKG 1;Label=ROI 2;"},
        {"ROI 3", "ROI Type=Measurement;Shape=Circle;Xc=20;Yc=100;Width=10;Height=10;Subject ROI=C9:Subject 4;Bkg ROI=C9:BKG 2;Label=ROI 3;"},
        // "_none_" in other letter cases, as a hand-edited file may hold it.
        {"ROI 4", "ROI Type=Measurement;Shape=Square;Xc=100;Yc=60;Width=10;Height=10;Subject ROI=_NONE_;Bkg ROI=_None_;Label=ROI 4;"},
        {"ROI 5", "ROI Type=Measurement;Shape=Circle;Xc=60;Yc=100;Width=10;Height=10;Subject ROI=_None_;Bkg ROI=_NONE_;Label=ROI 5;"},
    };
    for (const auto& r : stored)
        strText += QString::fromLatin1(r.name) + QStringLiteral(":\t") + strCommon + QString::fromLatin1(r.fields) + QStringLiteral("\r\n");
    hxtest::writeFile(strStored, strText.toLatin1());

    // The association each ROI holds, with the dataset's own click number written as "own"; the
    // label it shows, with its background's name in brackets; and whether Measure adds "=" and
    // the value to the label (a subject is not measured, and an ROI whose background belongs to
    // a click that is not loaded keeps its label as it was).
    struct Tie {
        const char* roi;
        const char* subjectClick;
        const char* subject;
        const char* bkgClick;
        const char* bkg;
        const char* label;
        bool bValueShown;
    } ties[] = {
        {"Subject 1", "own", "", "own", "", "Mouse A", false},
        {"BKG 1", "own", "", "own", "", "BKG 1", true},
        {"ROI 1", "own", "", "own", "", "ROI 1", true},
        {"ROI 2", "own", "Subject 1", "own", "BKG 1", "ROI 2(BKG 1)", true},
        {"ROI 3", "C9", "Subject 4", "C9", "BKG 2", "ROI 3(BKG 2)", false},
        {"ROI 4", "own", "", "own", "", "ROI 4", true},
        {"ROI 5", "own", "", "own", "", "ROI 5", true},
    };
    auto shownLabel = [](CROIBase* p) { return p->getLabel() ? p->getLabel()->getDisplayedText() : QString(); };
    auto expectTies = [&ties, &shownLabel](LoadedDataset& target) {
        ASSERT_EQ(target.m()->roiCount(), 7);
        const QString strOwn = target.d().getClickNumber();
        auto click = [&strOwn](const char* p) { return qstrcmp(p, "own") == 0 ? strOwn : QString::fromLatin1(p); };
        for (const Tie& t : ties) {
            SCOPED_TRACE(t.roi);
            CROIBase* p = nullptr;
            target.m()->getROI(QString::fromLatin1(t.roi), p);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->getSubjectROI()->getClickNumber(), click(t.subjectClick));
            EXPECT_EQ(p->getSubjectROI()->getROI(), QString::fromLatin1(t.subject));
            EXPECT_EQ(p->getBackgroundROI()->getClickNumber(), click(t.bkgClick));
            EXPECT_EQ(p->getBackgroundROI()->getROI(), QString::fromLatin1(t.bkg));
            EXPECT_EQ(shownLabel(p), QString::fromLatin1(t.label));
            // The properties window is given "_none_" for no association.
            target.m()->selectROI(p, false);
            tagROIInfo info;
            target.m()->getSelectedROIProps(&info);
            EXPECT_EQ(info.strSubjectROI, roiAssociationText(QString::fromLatin1(t.subject)));
            EXPECT_EQ(info.strBkgROI, roiAssociationText(QString::fromLatin1(t.bkg)));
            // The window hands the shown subject back when it opens: nothing changes then.
            target.d().setModified(false);
            QString strShown = info.strSubjectROI;
            target.m()->setSubROI(strShown);
            EXPECT_EQ(p->getSubjectROI()->getROI(), QString::fromLatin1(t.subject));
            EXPECT_FALSE(target.d().isModified());
        }
    };
    auto roiSection = [](const QString& strPath) {
        CPLClickInfo file;
        EXPECT_EQ(file.loadAnalyzedClickInfo(strPath), HXS_NO_PROBLEM);
        QMap<QString, QString> entries;
        if (CPLSection* p = file[QStringLiteral("ROIs")]) {
            QStringList keys;
            p->getKeyList(&keys);
            for (const QString& k : keys)
                entries.insert(k, (*p)[k]);
        }
        return entries;
    };

    LoadedDataset first(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("NONE1"));
    ASSERT_EQ(first.eStatus, HXS_NO_PROBLEM);
    ASSERT_EQ(first.d().loadRoisFromFile(strStored), HXS_NO_PROBLEM);
    {
        SCOPED_TRACE("read from the stored file");
        expectTies(first);
    }

    // Measured, an ROI without associations is listed with "_none_" for both.
    ASSERT_EQ(first.d().MeasureROIAndMakeMeasRecords(true), HXS_NO_PROBLEM);
    CRoiMeasurementManager* pStore = CRoiMeasurementManager::getRoiMeasurementManager();
    for (const Tie& t : ties) {
        if (qstrcmp(t.roi, "Subject 1") == 0)
            continue;
        SCOPED_TRACE(t.roi);
        CMeasurementInfoForDisplay* pRow = pStore->findMeasInfoForId(QStringLiteral("NONE1"), QString::fromLatin1(t.roi));
        ASSERT_NE(pRow, nullptr);
        CRoiMeasurementInfo* pRecord = pStore->getRoiMeasInfoList().value(pRow->m_iRoiMeasurementListIndex, nullptr);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(pRecord->m_strSubjectROI, roiAssociationText(QString::fromLatin1(t.subject)));
        EXPECT_EQ(pRecord->m_strBkgROI, roiAssociationText(QString::fromLatin1(t.bkg)));
    }
    // An ROI without a background shows its value at once, as "_none_" in any letter case gives.
    for (const Tie& t : ties) {
        SCOPED_TRACE(t.roi);
        CROIBase* p = nullptr;
        first.m()->getROI(QString::fromLatin1(t.roi), p);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getMeasuredString().isEmpty(), !t.bValueShown);
        EXPECT_EQ(shownLabel(p), QString::fromLatin1(t.label) + (t.bValueShown ? "=" + p->getMeasuredString() : QString()));
    }

    // Saved, the file holds the associations as the stored file did.
    const QString strSaved = dir.filePath(QStringLiteral("saved.txt"));
    ASSERT_EQ(first.d().saveUserRoiToFile(strSaved), HXS_NO_PROBLEM);
    const QMap<QString, QString> saved = roiSection(strSaved);
    ASSERT_EQ(saved.size(), 7);
    for (const Tie& t : ties) {
        SCOPED_TRACE(t.roi);
        const QMap<QString, QString> entry = fields(saved.value(QString::fromLatin1(t.roi)));
        const QString strSubClick = qstrcmp(t.subjectClick, "own") == 0 ? QString() : QString::fromLatin1(t.subjectClick) + ':';
        const QString strBkgClick = qstrcmp(t.bkgClick, "own") == 0 ? QString() : QString::fromLatin1(t.bkgClick) + ':';
        EXPECT_EQ(entry.value(QStringLiteral("Subject ROI")), *t.subject ? strSubClick + t.subject : QStringLiteral("_none_"));
        EXPECT_EQ(entry.value(QStringLiteral("Bkg ROI")), *t.bkg ? strBkgClick + t.bkg : QStringLiteral("_none_"));
    }

    // Loaded into another acquisition and saved again: the same ties, and the same entries.
    LoadedDataset second(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("NONE2"));
    ASSERT_EQ(second.eStatus, HXS_NO_PROBLEM);
    ASSERT_EQ(second.d().loadRoisFromFile(strSaved), HXS_NO_PROBLEM);
    {
        SCOPED_TRACE("read from the saved file");
        expectTies(second);
    }
    const QString strAgain = dir.filePath(QStringLiteral("again.txt"));
    ASSERT_EQ(second.d().saveUserRoiToFile(strAgain), HXS_NO_PROBLEM);
    const QMap<QString, QString> again = roiSection(strAgain);
    ASSERT_EQ(again.keys(), saved.keys());
    for (const QString& key : saved.keys()) {
        SCOPED_TRACE(key.toStdString());
        expectSameEntry(saved.value(key), again.value(key));
    }
    for (CHXSDataset* p : {&first.d(), &second.d()})
        p->setModified(false);
}

TEST(RoiRecordFile, UserROIFile_RoundTripInUsersFolderAndReadOnlyFolderKeepsFile)
{
    ActiveUser eve(QStringLiteral("EVE"));
    CPLPreferenceUser& user = eve.user();
    LoadedDataset src;
    ASSERT_EQ(src.eStatus, HXS_NO_PROBLEM);
    drawROI(src.m(), kMeasRect, 100, 100, 40, 20);
    drawROI(src.m(), kMeasCircle, 200, 150, 30, 30);
    QString strPath;
    ASSERT_EQ(user.saveRoiMenuAndFileNames(-1, QStringLiteral("Two ROIs"), &strPath), HXS_NO_PROBLEM);
    ASSERT_EQ(src.d().saveUserRoiToFile(strPath), HXS_NO_PROBLEM);

    LoadedDataset dst(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("R2"));
    ASSERT_EQ(dst.d().loadRoisFromFile(strPath), HXS_NO_PROBLEM);
    ASSERT_EQ(dst.m()->roiCount(), 2);
    for (int i = 0; i < 2; ++i) {
        double a[4], b[4];
        src.m()->getROIObjectList().at(i)->getCenterPos(a[0], a[1]);
        dst.m()->getROIObjectList().at(i)->getCenterPos(b[0], b[1]);
        src.m()->getROIObjectList().at(i)->getSize(a[2], a[3]);
        dst.m()->getROIObjectList().at(i)->getSize(b[2], b[3]);
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a[j], b[j], 1e-9);
    }

    // A missing file gives its status, and a file without ROIs adds none; either way the last
    // ROI the dataset holds is selected again.
    const QString strJunk = eve.root(QStringLiteral("junk.txt"));
    hxtest::writeFile(strJunk, QByteArray("\x01\x02 not a record"));
    const struct {
        const char* name;
        QString path;
        bool read;
    } files[] = {
        {"missing", eve.root(QStringLiteral("missing.txt")), false},
        {"not a record", strJunk, true},
    };
    for (const auto& f : files) {
        dst.m()->deselectAllObjects();
        ASSERT_EQ(dst.m()->getSelectedROI(), nullptr);
        const ESTATUS eLoaded = dst.d().loadRoisFromFile(f.path);
        EXPECT_EQ(eLoaded == HXS_NO_PROBLEM, f.read) << f.name;
        EXPECT_EQ(dst.m()->roiCount(), 2) << f.name;
        EXPECT_EQ(dst.m()->getSelectedROI(), dst.m()->getROIObjectList().last()) << f.name;
    }

    // Saving into a folder that cannot be written fails and keeps the old file.
    const QByteArray before = hxtest::readFile(strPath);
    drawROI(src.m(), kMeasRect, 50, 50, 10, 10);
    {
        hxtest::ReadOnlyFolder readOnly(QFileInfo(strPath).absolutePath());
        ASSERT_TRUE(readOnly.isEffective());
        EXPECT_NE(src.d().saveUserRoiToFile(strPath), HXS_NO_PROBLEM);
    }
    EXPECT_EQ(hxtest::readFile(strPath), before);
}
