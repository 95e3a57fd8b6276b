// The sequence model on generated clicks: the registry of loaded sequences, the member list and
// its folder map, the textual signals, the kinds recomputed from the members and the record
// tests, and the crop applied to every member.

#include "SequenceFixture.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace hxtest;

namespace {

/// Click folders written into a temporary folder and loaded as datasets, and a sequence that
/// holds them (destroyed before the datasets).
class Members {
public:
    // The links back are cleared first, then the sequence is destroyed while the datasets are
    // still alive. The null check is needed because add() stores the result of a failed load as
    // well.
    ~Members()
    {
        // Datasets taken out of the sequence still point back to it.
        for (auto& pDataset : m_lstDatasets)
            if (pDataset)
                pDataset->setBelongsToSequence(nullptr);
        m_pSequence.reset();
    }
    // Writes and loads one click and keeps ownership; the returned pointer is borrowed. The
    // dataset is not yet in the sequence. A failed load is only recorded as a test failure, so
    // callers that use the pointer at once must check it themselves.
    CHXSDataset* add(const ClickSpec& spec)
    {
        const QString folder = writeClickFolder(m_oDir.path(), spec);
        m_lstDatasets.push_back(loadClick(folder));
        CHXSDataset* pDataset = m_lstDatasets.back().get();
        EXPECT_NE(pDataset, nullptr) << spec.strClickNumber.toStdString();
        return pDataset;
    }
    CHXSSequenceDataset& sequence() { return *m_pSequence; }
    // Links each dataset to the sequence before adding it, so whatever addDataset triggers already
    // finds the link in place. Every earlier add() must have succeeded, since the pointers are
    // used unchecked.
    void attachAll()
    {
        for (auto& pDataset : m_lstDatasets) {
            pDataset->setBelongsToSequence(m_pSequence.get());
            m_pSequence->addDataset(pDataset.get());
        }
    }
    QString path() const { return m_oDir.path(); }
    /// Reads a sequence record with the given text into the sequence.
    void loadRecord(const SequenceSpec& spec)
    {
        const QString folder = m_oDir.path() + QStringLiteral("/") + spec.strID + QStringLiteral("/");
        QDir().mkpath(folder);
        writeFile(folder + QStringLiteral("SequenceInfo.txt"), sequenceInfoText(spec));
        m_pSequence->setSequenceInfoLoaded(true);
        // A fatal assertion leaves only this helper, so the calling test goes on after a failed
        // load.
        ASSERT_EQ(m_pSequence->loadSequenceDataset(folder + QStringLiteral("SequenceInfo.txt"), nullptr), HXS_NO_PROBLEM);
    }

private:
    QTemporaryDir m_oDir;
    std::vector<std::unique_ptr<CHXSDataset>> m_lstDatasets;
    // Declared last, so even the default member order would destroy the sequence before the
    // datasets.
    std::unique_ptr<CHXSSequenceDataset> m_pSequence = std::make_unique<CHXSSequenceDataset>();
};

// Takes the click by value and returns the extended copy, so a caller's own specification stays
// unchanged.
ClickSpec withCameraKeys(ClickSpec spec, const KeyList& keys)
{
    spec.lstCameraKeys += keys;
    return spec;
}

// Marks the first image of the click as taken over from the click named strClick. The
// specification must hold at least one image.
ClickSpec reusing(ClickSpec spec, const QString& strClick)
{
    spec.lstImages[0].lstKeys.append({QStringLiteral("Reuse Image from ClickNumber"), strClick});
    return spec;
}

const KeyList kMultiView = {{QStringLiteral("System Configuration"), QStringLiteral("MultiView")}};

} // namespace

TEST(SequenceDataset, Registry_LookupIgnoresCaseButLoadedRecordTestKeepsIt)
{
    QTemporaryDir dir;
    SequenceSpec spec;
    spec.strID = QStringLiteral("abc_seq");
    writeSequenceFolder(dir.path(), spec);

    CHXSSequenceDataset seq;
    const QString upper = dir.path() + QStringLiteral("/ABC_SEQ/");
    QDir().mkpath(upper);
    SequenceSpec upperSpec;
    upperSpec.strID = QStringLiteral("ABC_SEQ");
    writeFile(upper + QStringLiteral("SequenceInfo.txt"), sequenceInfoText(upperSpec));
    // The load is refused, but only after the record has been read: the ID is already set below.
    // That gives the registry checks a sequence with an ID and no members.
    EXPECT_NE(seq.loadSequenceDataset(upper + QStringLiteral("SequenceInfo.txt"), nullptr), HXS_NO_PROBLEM)
        << "a record without clicks and without the empty mark is refused";
    ASSERT_EQ(seq.getSequenceID(), QStringLiteral("ABC_SEQ"));

    // A marker text that no record contains, so the check below can tell "not written" from
    // "written as empty".
    QString id = QStringLiteral("untouched");
    EXPECT_FALSE(CHXSSequenceDataset::isLoadedSequenceInfo(dir.path() + QStringLiteral("/abc_seq/"), &id));
    EXPECT_EQ(id, QStringLiteral("untouched")) << "with no sequence registered the out text stays";

    EXPECT_TRUE(CHXSSequenceDataset::addDataset(&seq));
    // Registering the same sequence twice succeeds both times but leaves one entry, as the list on
    // the next line shows.
    EXPECT_TRUE(CHXSSequenceDataset::addDataset(&seq));
    EXPECT_EQ(CHXSSequenceDataset::loadedSequenceList(), QStringList{QStringLiteral("ABC_SEQ")});
    // The lookup ignores case, so "abc_seq" finds the sequence registered as ABC_SEQ. An index
    // past the end, 5 with one entry, gives null.
    EXPECT_EQ(CHXSSequenceDataset::getSequenceDataset(QStringLiteral("abc_seq")), &seq);
    EXPECT_EQ(CHXSSequenceDataset::getSequenceDataset(5u), nullptr);
    // The answer is false because the folder's record says "abc_seq" and the registered ID is
    // "ABC_SEQ". The out text is filled all the same, so a caller must go by the return value and
    // not by the text.
    EXPECT_FALSE(CHXSSequenceDataset::isLoadedSequenceInfo(dir.path() + QStringLiteral("/abc_seq/"), &id));
    EXPECT_EQ(id, QStringLiteral("abc_seq"));
    EXPECT_TRUE(CHXSSequenceDataset::isLoadedSequenceInfo(upper, &id));
    // The cast picks the overload for sequences; a bare null pointer would fit the dataset
    // overload equally well.
    EXPECT_FALSE(CHXSSequenceDataset::addDataset(static_cast<CHXSSequenceDataset*>(nullptr)));
    EXPECT_TRUE(CHXSSequenceDataset::removeDataset(&seq));
    EXPECT_FALSE(CHXSSequenceDataset::removeDataset(&seq));
}

TEST(SequenceDataset, Registry_DestroyedSequenceLeavesTheRegistry)
{
    QTemporaryDir dir;
    SequenceSpec spec;
    spec.strID = QStringLiteral("GONE_SEQ");
    const QString folder = writeSequenceFolder(dir.path(), spec);
    {
        CHXSSequenceDataset seq;
        // Reads the record straight into the sequence info, which is enough to give the sequence
        // its ID for the registry without loading clicks.
        seq.getSequenceInfo()->loadFile(folder + QStringLiteral("SequenceInfo.txt"));
        ASSERT_TRUE(CHXSSequenceDataset::addDataset(&seq));
        ASSERT_EQ(CHXSSequenceDataset::getSequenceCount(), 1);
    }
    // The sequence was destroyed at the end of the scope without being unregistered. Its
    // destructor has to remove the entry, or the registry would keep a dangling pointer.
    EXPECT_EQ(CHXSSequenceDataset::getSequenceCount(), 0);
    EXPECT_EQ(CHXSSequenceDataset::getSequenceDataset(QStringLiteral("GONE_SEQ")), nullptr);
}

TEST(SequenceDataset, Members_FolderMapAndKindSignal)
{
    Members members;
    CHXSDataset* a = members.add(makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("ABC01")));
    CHXSDataset* b = members.add(makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("ABC02")));
    // add() reports a failed load without stopping the test, so the pointers are checked here
    // before they are used.
    ASSERT_TRUE(a && b);
    CHXSSequenceDataset& seq = members.sequence();
    // Connected before the first add, so the counts below include it: the first add of a member
    // emits once, and adding the same one again emits nothing.
    QSignalSpy kinds(&seq, SIGNAL(sequencePropertyChanged(CHXSSequenceDataset*)));

    EXPECT_TRUE(seq.addDataset(a));
    EXPECT_EQ(kinds.count(), 1);
    EXPECT_EQ(seq.getDatasetFolderPath(QStringLiteral("ABC01")), a->getFolderPath());
    EXPECT_FALSE(a->getFolderPath().isEmpty());
    // Adding it again refreshes the folder entry only.
    EXPECT_TRUE(seq.addDataset(a));
    EXPECT_EQ(kinds.count(), 1);
    EXPECT_EQ(seq.getDatasetCount(), 1);
    EXPECT_EQ(seq.getDatasetFolderPath(QStringLiteral("abc01")), QString()) << "the folder map is exact";

    // Removing a non-member still drops its folder entry.
    seq.addDataset(b);
    seq.removeDataset(b);
    seq.addDataset(b);
    // Lookup by click number ignores case, unlike the folder map: "abc02" finds ABC02 here, while
    // "abc01" gave an empty path above.
    EXPECT_EQ(seq.getDataset(QStringLiteral("abc02")), b);
    // The members are now a at 0 and b at 1, so index 2 is one past the end. That and a negative
    // index give null instead of failing.
    EXPECT_EQ(seq[1u], b);
    EXPECT_EQ(seq[2u], nullptr);
    EXPECT_EQ(seq.getDataset(-1), nullptr);
    ASSERT_TRUE(seq.removeDataset(b));
    seq.addDataset(b);
    seq.removeDataset(b);
    // Taken after the successful removal, so the comparison below measures only the second one,
    // which finds no member and must not emit.
    const int before = kinds.count();
    EXPECT_FALSE(seq.removeDataset(b));
    EXPECT_EQ(kinds.count(), before);
    EXPECT_EQ(seq.getDatasetFolderPath(QStringLiteral("ABC02")), QString());
    EXPECT_FALSE(seq.addDataset(static_cast<CHXSDataset*>(nullptr)));
    EXPECT_FALSE(seq.removeDataset(static_cast<CHXSDataset*>(nullptr)));
    seq.removeDataset(a);
}

TEST(SequenceDataset, NewSequence_DefaultsAndEverySignalConnectsByText)
{
    CHXSSequenceDataset seq;
    EXPECT_TRUE(seq.getToolInfo()->getRoiToolsControl()->bApplyToSequence);
    EXPECT_TRUE(seq.getUseCurrentColor());
    EXPECT_FALSE(seq.isDownloaded());
    EXPECT_NE(seq.get3DMesh(), nullptr);
    EXPECT_EQ(seq.getActiveUnit(), HXS_UNIT_COUNTS);
    EXPECT_FALSE(seq.isModified());

    QObject receiver;
    // Text-based connections are matched at run time: a renamed signal or a changed argument type
    // still compiles, and the connection just fails. This table pins each text that such
    // connections rely on.
    const char* const signalTexts[] = {
        SIGNAL(updateOnChangeSequence()),
        SIGNAL(informSequenceChanged(CHXSSequenceDataset*)),
        SIGNAL(notifyRoiProWndOnAddDeletedataset()),
        SIGNAL(informDatasetRemoved(CHXSDataset*)),
        SIGNAL(signalUpdateImgAdjustLayoutTools(SLayoutControl*)),
        SIGNAL(updateSpumProperties(CHXSSequenceDataset*)),
        SIGNAL(sequencePropertyChanged(CHXSSequenceDataset*)),
        SIGNAL(saveExistingAnalysisResult()),
        SIGNAL(sequenceEditFinished()),
        SIGNAL(need3DMeshForReconstruction()),
        SIGNAL(removeInValid3DMesh(const QString&)),
    };
    // The slot takes no arguments, so it can be connected to each signal in the table whatever
    // that signal carries.
    for (const char* text : signalTexts) {
        QSignalSpy spy(&seq, text);
        EXPECT_TRUE(spy.isValid()) << text;
        EXPECT_TRUE(QObject::connect(&seq, text, &receiver, SLOT(deleteLater()))) << text;
    }
    QSignalSpy spum(&seq, SIGNAL(updateSpumProperties(CHXSSequenceDataset*)));
    QSignalSpy change(&seq, SIGNAL(updateOnChangeSequence()));
    // Qt normalises signatures, so QString here and const QString& in the table name the same
    // signal.
    QSignalSpy mesh(&seq, SIGNAL(removeInValid3DMesh(QString)));
    seq.signalUpdateSpumProperties();
    seq.signalUpdateSequenceInPalettes();
    seq.signalRemoveInValid3DMesh(QStringLiteral("bad mesh"));
    ASSERT_EQ(spum.count(), 1);
    EXPECT_EQ(spum.at(0).at(0).value<CHXSSequenceDataset*>(), &seq);
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(mesh.at(0).at(0).toString(), QStringLiteral("bad mesh"));
    QObject::disconnect(&seq, nullptr, &receiver, nullptr);
}

TEST(SequenceDataset, Kinds_EmptySequence)
{
    CHXSSequenceDataset seq;
    // Nothing has been added, so the kinds are recomputed by an explicit call.
    seq.updateSequenceType();
    // With no members, the six kinds checked first hold because nothing contradicts them, and the
    // last three fail because they need a member as evidence. Code that acts on one of the first
    // six must therefore rule out an empty sequence itself.
    EXPECT_TRUE(seq.isMultiViewSequence());
    EXPECT_TRUE(seq.isKaltraOrvexSequence());
    EXPECT_TRUE(seq.isPhotoOnlySequence());
    EXPECT_TRUE(seq.isLuminescentOnlySequence());
    EXPECT_TRUE(seq.isXrayOnlySequence());
    EXPECT_TRUE(seq.isStructureOnlySequence());
    EXPECT_FALSE(seq.isPhotoReusedSequence());
    EXPECT_FALSE(seq.isFluorescentSequence());
    EXPECT_FALSE(seq.isSpecUnmixSequence());
}

TEST(SequenceDataset, Kinds_MemberTable)
{
    struct Case {
        const char* name;
        QList<ClickSpec> clicks;
        // The expected values are positional and in the same order as the checks in the loop. The
        // first row's true, false, true means reused, not fluorescent, luminescent. A new kind
        // needs its value at the same place in every row.
        bool reused, fluorescent, luminescent, xray, specUnmix, photoOnly, multiView;
    };
    const ClickSpec lumin = makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("K01"));
    // Neighbouring rows differ in one point to isolate a rule. Two reusing clicks out of three
    // make the sequence reused, one out of three does not. Two spectral clicks count as spectral
    // unmixing, but the same pair marked as multi-view counts as multi-view instead.
    const QList<Case> cases = {
        {"reuse by two of three",
         {makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("R01")),
          reusing(makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("R02")), QStringLiteral("R01")),
          reusing(makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("R03")), QStringLiteral("R01"))},
         true, false, true, false, false, false, false},
        {"reuse by one of three",
         {makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("S01")),
          makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("S02")),
          reusing(makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("S03")), QStringLiteral("S01"))},
         false, false, true, false, false, false, false},
        {"luminescent and fluorescent clear four kinds",
         {makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("M01")),
          makeClick(DatasetKind::Fluorescent, QStringLiteral("M02")), makeClick(DatasetKind::Xray, QStringLiteral("M03"))},
         false, false, false, false, false, false, false},
        {"two numbered filters",
         {makeClick(DatasetKind::Spectral, QStringLiteral("F01")), makeClick(DatasetKind::Spectral, QStringLiteral("F02"))},
         false, false, true, false, true, false, false},
        {"two numbered filters, all multi-view",
         {withCameraKeys(makeClick(DatasetKind::Spectral, QStringLiteral("G01")), kMultiView),
          withCameraKeys(makeClick(DatasetKind::Spectral, QStringLiteral("G02")), kMultiView)},
         false, false, true, false, false, false, true},
        {"photographs only",
         {makeClick(DatasetKind::PhotoOnly, QStringLiteral("P01")), makeClick(DatasetKind::PhotoOnly, QStringLiteral("P02"))},
         false, false, false, false, false, true, false},
        {"x-ray", {makeClick(DatasetKind::Xray, QStringLiteral("X01"))}, false, false, false, true, false, false, false},
    };
    // Each row gets its own folder, datasets and sequence, so no kind can carry over from the row
    // before.
    for (const Case& c : cases) {
        Members members;
        for (const ClickSpec& click : c.clicks)
            members.add(click);
        members.attachAll();
        CHXSSequenceDataset& seq = members.sequence();
        EXPECT_EQ(seq.isPhotoReusedSequence(), c.reused) << c.name;
        EXPECT_EQ(seq.isFluorescentSequence(), c.fluorescent) << c.name;
        EXPECT_EQ(seq.isLuminescentSequence(), c.luminescent) << c.name;
        EXPECT_EQ(seq.isXraySequence(), c.xray) << c.name;
        EXPECT_EQ(seq.isSpecUnmixSequence(), c.specUnmix) << c.name;
        EXPECT_EQ(seq.isPhotoOnlySequence(), c.photoOnly) << c.name;
        EXPECT_EQ(seq.isMultiViewSequence(), c.multiView) << c.name;
        for (CHXSDataset* pDataset : seq.getDatasets())
            seq.removeDataset(pDataset);
    }
    Q_UNUSED(lumin)
}

TEST(SequenceDataset, Kinds_RecordTests)
{
    // Dynamic-contrast group: "Sequence ID" values equal but for case.
    for (int nMembers : {1, 2}) {
        Members members;
        for (int i = 0; i < nMembers; ++i) {
            CHXSDataset* pDataset =
                members.add(makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("V0%1").arg(i + 1)));
            // The keys go into the loaded click record in memory, before attachAll, so they are
            // already present when the members are added.
            CPLSection* pSection = (*pDataset->getClickInfo())[QStringLiteral("ClickNumber")];
            ASSERT_NE(pSection, nullptr);
            pSection->addKeyValue(QStringLiteral("Vyre Interval"), QStringLiteral("10"));
            // The first member gets "dyn_a" and the second "DYN_A", so the pair forms a group only
            // if the comparison ignores case.
            pSection->addKeyValue(QStringLiteral("Sequence ID"), i == 0 ? QStringLiteral("dyn_a") : QStringLiteral("DYN_A"));
        }
        members.attachAll();
        members.sequence().setLoadedAsAGroup(true);
        // One member is not enough for a dynamic group; two are. The spectral unmixing kind
        // follows the same result, although these clicks are plain luminescent ones.
        EXPECT_EQ(members.sequence().isVyreSequence(), nMembers == 2) << nMembers;
        EXPECT_EQ(members.sequence().isSpecUnmixSequence(), nMembers == 2) << nMembers;
        for (CHXSDataset* pDataset : members.sequence().getDatasets())
            members.sequence().removeDataset(pDataset);
    }

    // Record keys: version, CT, Carrelo from the record's camera section.
    Members members;
    SequenceSpec spec;
    spec.strID = QStringLiteral("REC_SEQ");
    // The version has to be compared part by part: 10 is above 3, so 4.10 passes the 4.3 test.
    // Read as a decimal number it would be below 4.3 and fail.
    spec.lstSequenceKeys = {{QStringLiteral("Helvix Version"), QStringLiteral("4.10")}};
    spec.strCTName = QStringLiteral("scan.dcm");
    // REC01 is listed but no such click is written. A record without clicks and without the empty
    // mark would be refused, so the entry lets the load succeed while the sequence still has no
    // member.
    spec.lstListed = QStringList{QStringLiteral("REC01")};
    members.loadRecord(spec);
    CHXSSequenceDataset& seq = members.sequence();
    EXPECT_TRUE(seq.isHX4_3ForwardData());
    // With false, the CT name in the record is enough; with true, the volume must be loaded as
    // well, which is not yet the case.
    EXPECT_TRUE(seq.isCTSequence(false));
    EXPECT_FALSE(seq.isCTSequence(true));
    // The loaded file differs from the record's "scan.dcm" in case only and must still count as
    // the same volume.
    seq.setLoadedVolumetricData({seq.getSequenceInfoPath() + QStringLiteral("ct data/SCAN.DCM")});
    EXPECT_TRUE(seq.isCTSequence(true));
    // The kinds are recomputed after the volume is set, so the CT kind read next reflects it.
    seq.updateSequenceType();
    EXPECT_TRUE(seq.isKaltraOrvexCTSequence());
    EXPECT_FALSE(seq.isCarreloSequence()) << "no member, no camera section";
    // For a group the record no longer counts: the CT and version tests turn false although the
    // same record is still loaded.
    seq.setLoadedAsAGroup(true);
    EXPECT_FALSE(seq.isCTSequence(false));
    EXPECT_FALSE(seq.isHX4_3ForwardData());
}

TEST(SequenceDataset, Crop_SwappedCornersReachEveryMember)
{
    Members members;
    members.add(makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("C01")));
    members.add(makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("C02")));
    members.attachAll();
    CHXSSequenceDataset& seq = members.sequence();
    // The first corner (0.8, 0.9) lies beyond the second (0.2, 0.1). Each axis is put in order on
    // its own, so every member ends up with x from 0.2 to 0.8 and y from 0.1 to 0.9, and with its
    // crop flag set.
    seq.applyCropToSequence({0.8f, 0.9f, 0.2f, 0.1f});
    for (CHXSDataset* pDataset : seq.getDatasets()) {
        float x0, y0, x1, y1;
        pDataset->getCropRect(x0, y0, x1, y1);
        EXPECT_FLOAT_EQ(x0, 0.2f);
        EXPECT_FLOAT_EQ(y0, 0.1f);
        EXPECT_FLOAT_EQ(x1, 0.8f);
        EXPECT_FLOAT_EQ(y1, 0.9f);
        EXPECT_TRUE(pDataset->getToolInfo()->getLayout()->bCrop);
    }
    // Runs on the members just cropped, so the flag really has to go from true to false.
    seq.applyCropToSequence({0.0f, 0.0f, 0.0f, 0.0f});
    for (CHXSDataset* pDataset : seq.getDatasets())
        EXPECT_FALSE(pDataset->getToolInfo()->getLayout()->bCrop) << "no window: the flag goes";
    EXPECT_TRUE(seq.hasSortedROIsInSequence());
    EXPECT_EQ(seq.getAllSLAClicks(), QStringList());
    // A missing source dataset is answered with an error code.
    EXPECT_EQ(seq.copyROIsAcrossDatasets(nullptr, {}, {}), HXS_WRONG_INFORMATION);
    // The equivalent image of a member is found in itself when nothing earlier matches.
    CHXSDataset* pFirst = seq.getDataset(0);
    // This is the first member, so no earlier one can supply the image. The comparison is by
    // pointer: the result must be the member's own image object, not an equal copy.
    EXPECT_EQ(seq.getEquivalentImageFromSequence(pFirst, HXS_IMAGE_LUMINESCENT),
              pFirst->getImage(HXS_IMAGE_LUMINESCENT)->getImage());
    EXPECT_EQ(seq.getEquivalentImageFromSequence(nullptr, HXS_IMAGE_LUMINESCENT), nullptr);
    for (CHXSDataset* pDataset : seq.getDatasets())
        seq.removeDataset(pDataset);
}
