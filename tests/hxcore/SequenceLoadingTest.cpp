// Opening generated sequence folders the way the application's loader does: the click numbers
// under which clicks join, stand-alone and shared clicks, empty sequences, missing and unsafe
// click folders, failing clicks, the record's click list, and 3D ROIs written and read back.

#include "SequenceFixture.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/scene3d/C3DROI.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace hxtest;

namespace {

// Each click is built as a luminescent click with a photograph, so the tests using this helper
// differ only in names and folders. lstListed stays at its default here;
// BadClicks_StatusReturnedOthersStillLoad fills it afterwards to make the record's list differ
// from the clicks written to disk.
SequenceSpec sequenceOf(const QString& strID, const QStringList& clicks)
{
    SequenceSpec spec;
    spec.strID = strID;
    for (const QString& click : clicks)
        spec.lstClicks.append(makeClick(DatasetKind::LuminescentWithPhoto, click));
    return spec;
}

} // namespace

// The folder on disk keeps the plain number ABC20240101120000, while the member is expected to
// answer ABC20240101120000_2, with the same ending as the sequence ID. Click number and folder
// name therefore differ for such a member, and one cannot be derived from the other by copying it.
TEST(SequenceLoading, NumberedSequence_ClickJoinsWithSuffixReadFromItsFolder)
{
    QTemporaryDir dir;
    const QString folder =
        writeSequenceFolder(dir.path(), sequenceOf(QStringLiteral("ABC20240101120000_SEQ_2"), {QStringLiteral("ABC20240101120000")}));
    OpenedSequence opened;
    ASSERT_EQ(opened.open(folder), HXS_NO_PROBLEM);
    // open() can succeed while single clicks fail, so the status list is checked on its own before
    // a member is fetched by index.
    ASSERT_EQ(opened.clickStatus(), QList<ESTATUS>{HXS_NO_PROBLEM});
    ASSERT_EQ(opened.pSequence->getDatasetCount(), 1);
    CHXSDataset* member = opened.pSequence->getDataset(0);
    EXPECT_EQ(member->getClickNumber(), QStringLiteral("ABC20240101120000_2"));
    EXPECT_TRUE(member->getFolderPath().endsWith(QStringLiteral("/ABC20240101120000/")));
    EXPECT_EQ(member->getSequenceDataset(), opened.pSequence);
    EXPECT_EQ(opened.pSequence->getClickNumbers(), QStringList{QStringLiteral("ABC20240101120000_2")});
    EXPECT_FALSE(opened.pSequence->isModified()) << "loading marks nothing modified";
    EXPECT_EQ(CHXSSequenceWindow::getSequenceWindow(opened.pSequence), opened.pWindow);
}

TEST(SequenceLoading, StandAloneClickAdopted_OtherSequencesClickGetsNewNumber)
{
    QTemporaryDir dir;
    const QString first = writeSequenceFolder(dir.path(), sequenceOf(QStringLiteral("FIRST"), {QStringLiteral("SHR01"), QStringLiteral("OWN02")}));
    // The stand-alone dataset is opened from the sequence's own click folder.
    auto standAlone = loadClick(first + QStringLiteral("SHR01/"));
    ASSERT_NE(standAlone, nullptr);
    // release() ends the unique_ptr's ownership before the raw pointer is registered. Otherwise
    // standAlone would still delete the dataset at the end of the test, although the sequence had
    // adopted it in between.
    CHXSDataset* pStandAlone = standAlone.release();
    ASSERT_TRUE(CHXSDataset::addDataset(pStandAlone));

    OpenedSequence one;
    ASSERT_EQ(one.open(first), HXS_NO_PROBLEM);
    EXPECT_EQ(one.pSequence->getDataset(0), pStandAlone) << "adopted without reading it again";
    // Adoption moves the dataset: once it is a member it must no longer stand in the list of
    // stand-alone datasets as well.
    EXPECT_FALSE(CHXSDataset::loadedDatasets().contains(pStandAlone));

    // A second sequence lists the same click: it is read again under a number of its own.
    SequenceSpec second = sequenceOf(QStringLiteral("SECOND"), {QStringLiteral("SHR01")});
    const QString secondFolder = writeSequenceFolder(dir.path(), second);
    // The first sequence has to stay open up to here. Its member already holds the number SHR01,
    // and that is why the second reading ends up as SHR01A.
    OpenedSequence two;
    ASSERT_EQ(two.open(secondFolder), HXS_NO_PROBLEM);
    ASSERT_EQ(two.pSequence->getDatasetCount(), 1);
    EXPECT_EQ(two.pSequence->getDataset(0)->getClickNumber(), QStringLiteral("SHR01A"));
    // The joined click is reported under its new number, not under the one listed in the record.
    EXPECT_EQ(two.joinedClicks(), QStringList{QStringLiteral("SHR01A")});
    EXPECT_NE(two.pSequence->getDataset(0), pStandAlone);
}

TEST(SequenceLoading, BadClicks_StatusReturnedOthersStillLoad)
{
    QTemporaryDir dir;
    SequenceSpec spec = sequenceOf(QStringLiteral("BAD_SEQ"), {QStringLiteral("GOOD01"), QStringLiteral("GOOD02")});
    // Five names are listed although only GOOD01 and GOOD02 are in lstClicks. The status list is
    // expected to have one entry for each listed name, in this order, so index 3 is BROKEN and
    // index 4 is the good click after it.
    spec.lstListed = QStringList{QStringLiteral("GOOD01"), QStringLiteral("MISSING"), QStringLiteral("../GOOD01"),
                      QStringLiteral("BROKEN"), QStringLiteral("GOOD02")};
    const QString folder = writeSequenceFolder(dir.path(), spec);
    // A click whose record lists an image that is not there.
    QDir().mkpath(folder + QStringLiteral("BROKEN"));
    ClickSpec broken = makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("BROKEN"));
    writeFile(folder + QStringLiteral("BROKEN/ClickInfo.txt"), clickInfoText(broken));

    // The closer must exist before open(), because a modal message box would otherwise hold up the
    // test. It also collects the texts that are compared further down.
    ModalBoxCloser closer;
    OpenedSequence opened;
    // Three failing clicks do not make the sequence fail: the overall status stays good, and the
    // failures show only in the status of each click.
    ASSERT_EQ(opened.open(folder), HXS_NO_PROBLEM);
    const QList<ESTATUS> status = opened.clickStatus();
    ASSERT_EQ(status.size(), 5);
    EXPECT_EQ(status[0], HXS_NO_PROBLEM);
    EXPECT_EQ(status[1], HXS_NO_CLICKINFO_SECTIONS);
    // The refused name and the missing folder share one status. What tells them apart is the
    // message box, which appears for MISSING but not for ../GOOD01.
    EXPECT_EQ(status[2], HXS_NO_CLICKINFO_SECTIONS);
    EXPECT_NE(status[3], HXS_NO_PROBLEM);
    EXPECT_EQ(status[4], HXS_NO_PROBLEM);
    EXPECT_EQ(opened.pSequence->getDatasetCount(), 2);
    EXPECT_TRUE(closer.texts().contains(QStringLiteral("Folder MISSING not found!"))) << closer.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(closer.texts().join(QLatin1Char('|')).contains(QLatin1String("../GOOD01"))) << "an unsafe name is refused before any look";
    QString empty;
    // An empty click name gets the same status as a click whose folder does not exist.
    EXPECT_EQ(opened.pSequence->loadDatasetsToSequenceWindow(empty), HXS_NO_CLICKINFO_SECTIONS);

    // The record's list follows the members once loading is over.
    EXPECT_EQ(opened.pSequence->getClickNumbers(), (QStringList{QStringLiteral("GOOD01"), QStringLiteral("GOOD02")}));
    // Lower case is used on purpose: the listed number is GOOD02, so the lookup has to ignore
    // case.
    QString click = QStringLiteral("good02");
    bool loaded = false;
    EXPECT_TRUE(opened.pSequence->isAssociatedClick(click, &loaded));
    EXPECT_TRUE(loaded);
    click = QStringLiteral("MISSING");
    EXPECT_FALSE(opened.pSequence->isAssociatedClick(click, &loaded));
    // loaded is still true from the lookup before, so this shows that a failed lookup writes false
    // instead of leaving the variable as it was.
    EXPECT_FALSE(loaded);
}

TEST(SequenceLoading, BadRecords_StatusAndNothingRegistered)
{
    QTemporaryDir dir;
    // With write set to false the folder exists but holds no SequenceInfo.txt. Otherwise text is
    // written as the record, here one that names no click.
    struct Case {
        const char* name;
        QByteArray text;
        bool write;
    };
    const Case cases[] = {
        {"missing", QByteArray(), false},
        {"no clicks", "*** Sequence:\tNOCLICKS\r\n\n", true},
    };
    for (const Case& c : cases) {
        const QString folder = dir.path() + QLatin1Char('/') + QString::fromLatin1(c.name) + QLatin1Char('/');
        QDir().mkpath(folder);
        if (c.write)
            writeFile(folder + QStringLiteral("SequenceInfo.txt"), c.text);
        OpenedSequence opened;
        EXPECT_NE(opened.open(folder), HXS_NO_PROBLEM) << c.name;
        // The count is static and covers the whole program, so it also requires that earlier tests
        // closed their sequences. It is read while opened still exists, which shows that the
        // failed sequence was not registered.
        EXPECT_EQ(CHXSSequenceDataset::getSequenceCount(), 0) << c.name;
    }
    CHXSSequenceDataset seq;
    EXPECT_EQ(seq.loadSequenceDataset(QString(), nullptr), HXS_INVALID_ARGUMENT);
}

TEST(SequenceLoading, EmptySequence_SceneOnlyWithStoredROIs)
{
    QTemporaryDir dir;
    SequenceSpec spec;
    spec.strID = QStringLiteral("EMPTY_SEQ");
    spec.bGraphControls = true;
    // A record without clicks is refused in BadRecords_StatusAndNothingRegistered. This one has
    // none either, but it carries "Empty Sequence" set to 1 in its graph controls and opens as a
    // sequence with only a 3D scene.
    spec.lstGraphControls = {{QStringLiteral("Empty Sequence"), QStringLiteral("1")}};
    spec.lstROIs = {{QStringLiteral("ROI 1"), QStringLiteral("MinX=1;MinY=2;MinZ=3;MaxX=4;MaxY=5;MaxZ=6;XAngle=0;YAngle=0;"
                                                             "ZAngle=0;TransformMatrix=1,0,0,5,0,1,0,6,0,0,1,7,0,0,0,1;")}};
    const QString folder = writeSequenceFolder(dir.path(), spec);
    OpenedSequence opened;
    ASSERT_EQ(opened.open(folder), HXS_NO_PROBLEM);
    EXPECT_TRUE(opened.pSequence->is3DSceneOnlySequence());
    EXPECT_EQ(opened.pSequence->getDatasetCount(), 0);
    QStringList names;
    opened.pSequence->get3DSGManager()->get3DROINames(&names);
    EXPECT_EQ(names, QStringList{QStringLiteral("ROI 1")});
    EXPECT_TRUE(opened.pSequence->getToolInfo()->get3DROIToolsControl()->bFlag2);
    const QList<C3DROI*> rois = opened.pSequence->get3DSGManager()->get3DROIList();
    ASSERT_EQ(rois.size(), 1);
    // The sixteen numbers of TransformMatrix are stored row by row. Element (0, 3) is the fourth
    // number, 5, and element (2, 3) is number 2 * 4 + 3 + 1 = 12, which is 7; reading by columns
    // would give 0 for both.
    EXPECT_DOUBLE_EQ(rois[0]->getTransformation()(0, 3), 5.0);
    EXPECT_DOUBLE_EQ(rois[0]->getTransformation()(2, 3), 7.0);
}

TEST(SequenceLoading, ThreeDROIFile_WrittenAndReadBack)
{
    QTemporaryDir dir;
    CHXSSequenceDataset seq;
    auto* roi = new C3DROI(QStringLiteral("ROI 1"));
    roi->setObjectIndex(1);
    Coord3d lo, hi;
    lo.x = 1;
    lo.y = 2;
    lo.z = 3;
    // 11.26 has no exact binary form, so it shows whether the written text is short and still
    // reads back as the same number. 13.5 is exact and would pass even with careless formatting.
    hi.x = 11.26;
    hi.y = 12;
    hi.z = 13.5;
    roi->setBBox(lo, hi);
    seq.get3DSGManager()->addChild(seq.get3DSGManager()->getRootNode(), roi);
    // A box that was never rotated is written with zero angles and the unit matrix. Each item, the
    // last one included, ends in ";", which the reader needs: the end of this test shows an
    // unclosed item being lost.
    EXPECT_EQ(C3DSGManager::get3DROIRecordText(roi),
              QStringLiteral("MinX=1;MinY=2;MinZ=3;MaxX=11.26;MaxY=12;MaxZ=13.5;XAngle=0;YAngle=0;ZAngle=0;"
                             "TransformMatrix=1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;"));
    auto* second = new C3DROI(QStringLiteral("ROI 10"));
    second->setObjectIndex(10);
    // Both corners are the same point, so a box without any size also has to survive saving and
    // loading.
    second->setBBox(lo, lo);
    second->set3DROIRotationAngles(10, 20, 30.5);
    seq.get3DSGManager()->addChild(seq.get3DSGManager()->getRootNode(), second);

    QString path = dir.path() + QStringLiteral("/rois.txt");
    ASSERT_EQ(seq.save3DROIsToFile(path), HXS_NO_PROBLEM);
    // The box file is opened with the ordinary record reader, which ties it to the same text form
    // of sections and keys as a click record.
    CPLClickInfo record;
    ASSERT_EQ(record.loadAnalyzedClickInfo(path), HXS_NO_PROBLEM);
    ASSERT_NE(record[QStringLiteral("User Input")], nullptr);
    EXPECT_TRUE((*record[QStringLiteral("User Input")])[QStringLiteral("Helvix Version")].contains(QLatin1Char('(')));

    // A fresh dataset is used so that names and indices can come only from the file. The second
    // box was saved as "ROI 10" but returns as "ROI 2", because index 2 is the first one free
    // after "ROI 1".
    CHXSSequenceDataset again;
    again.load3DROIsFromFile(path);
    QStringList names;
    again.get3DSGManager()->get3DROINames(&names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("ROI 1"), QStringLiteral("ROI 2")})) << "boxes take the first free index";
    const QList<C3DROI*> rois = again.get3DSGManager()->get3DROIList();
    ASSERT_EQ(rois.size(), 2);
    Coord3d a, b;
    rois[0]->getBBox(a, b);
    EXPECT_DOUBLE_EQ(b.x, 11.26); // shortest round-trip numbers keep the corner
    EXPECT_DOUBLE_EQ(b.z, 13.5);
    double x, y, z;
    rois[1]->get3DROIRotationAngles(x, y, z);
    EXPECT_DOUBLE_EQ(z, 30.5);

    // The record form: a section "ROIs" in the sequence record.
    seq.save3DROIData();
    ASSERT_NE((*seq.getSequenceInfo())[QStringLiteral("ROIs")], nullptr);
    // Each box is one entry of the section, so two boxes give a count of 2.
    EXPECT_EQ((*seq.getSequenceInfo())[QStringLiteral("ROIs")]->count(), 2);

    // Items that are no number read as 0; an item without its closing ";" is dropped.
    C3DSGManager manager;
    // Key names are matched without regard to case. "minx=one;" gives 0 for the lower x, "MAXX=2;"
    // gives 2 for the upper x, and "MaxY=3" has no closing ";" so the upper y stays 0.
    manager.update3DROIInfoList(QStringLiteral("ROI 5"), QStringLiteral("minx=one;MAXX=2;MaxY=3"));
    manager.create3DROIFromInfoList();
    // The info list is only a waiting place between reading and creating. Emptying it must leave
    // the box made from it in the scene, which is why the box is checked afterwards.
    manager.clear3DROIInfoList();
    ASSERT_EQ(manager.get3DROIList().size(), 1);
    manager.get3DROIList()[0]->getBBox(a, b);
    EXPECT_EQ(a.x, 0.0);
    EXPECT_EQ(b.x, 2.0);
    EXPECT_EQ(b.y, 0.0);
}

TEST(SequenceLoading, ChangedOrder_OnlyAPermutationReorders)
{
    QTemporaryDir dir;
    const QString folder = writeSequenceFolder(
        dir.path(), sequenceOf(QStringLiteral("ORDER_SEQ"), {QStringLiteral("O01"), QStringLiteral("O02"), QStringLiteral("O03")}));
    OpenedSequence opened;
    ASSERT_EQ(opened.open(folder), HXS_NO_PROBLEM);
    CHXSSequenceDataset* seq = opened.pSequence;
    // The spy has to be connected before the first reorder, since it counts only signals sent
    // after it was made.
    QSignalSpy changed(seq, SIGNAL(updateOnChangeSequence()));
    // "o03" in lower case matches the member O03, and the resulting list keeps the member's own
    // spelling.
    seq->updateChangedSequence({QStringLiteral("o03"), QStringLiteral("O01"), QStringLiteral("O02")});
    EXPECT_EQ(seq->getClickNumbers(), (QStringList{QStringLiteral("O03"), QStringLiteral("O01"), QStringLiteral("O02")}));
    EXPECT_EQ(changed.count(), 1);

    // In turn: the right length but O01 twice and O03 absent, an unknown click, too few clicks,
    // and every click present but one repeated. Checking only the length, or only that each name
    // is known, would let some of these through.
    const QList<QStringList> refused = {
        {QStringLiteral("O01"), QStringLiteral("O01"), QStringLiteral("O02")},
        {QStringLiteral("O01"), QStringLiteral("X99"), QStringLiteral("O02")},
        {QStringLiteral("O01")},
        {QStringLiteral("O01"), QStringLiteral("O02"), QStringLiteral("O03"), QStringLiteral("O03")},
    };
    for (const QStringList& order : refused) {
        seq->updateChangedSequence(order);
        EXPECT_EQ(seq->getClickNumbers(), (QStringList{QStringLiteral("O03"), QStringLiteral("O01"), QStringLiteral("O02")}))
            << order.join(QLatin1Char(',')).toStdString();
        // A name that finds no member must not leave a null entry among the datasets.
        EXPECT_FALSE(seq->getDatasets().contains(nullptr));
    }
    // The count is still 1 from the accepted order, so none of the refused ones announced a
    // change.
    EXPECT_EQ(changed.count(), 1);
}
