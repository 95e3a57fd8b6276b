// Building a sequence from acquisitions: its name from the user and the time, unique among the
// loaded sequences, its window and members, a build where nothing loads, the user sections of
// its record through save and reopen, the tools that come up with it, and the 3D-scene sequence.

#include "mainmenu/HXSMainMenu.h"
#include "mainmenu/HXSSequenceRules.h"
#include "workspace/HXSWorkSpace.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"
#include "hxtest/HxTest.h"
#include "GraphTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "roiproperties/HXSRoiPropertiesDlg.h"
#include "toolpalette/HXSToolPalette.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// 14:05:09 on 3 March 2025 becomes 20250303140509 in a sequence name. Month, day, minute and
// second are single digits, so the expected names also show that each is padded to two places.
const QDateTime kSecond(QDate(2025, 3, 3), QTime(14, 5, 9));

// The tests work on the one running program, so windows, loaded sequences, the clock and the
// active user are shared between them. SetUp and TearDown both close the data windows, so a test
// may count the loaded sequences from zero. No user is logged in here; a test that needs one calls
// logIn first.
class SequenceBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        // With the clock standing still, the names of built sequences can be written out in the
        // tests, and two builds in one test fall in the same second.
        hxapp::setSequenceClock([] { return kSecond; });
        // No log-in prompt comes up when a name is built without a user.
        CPLPreferenceManager::setUserSelectionPromptFactory(nullptr);
        CHXPreference::loadPreferences();
    }
    void TearDown() override
    {
        // The clock and the active user outlive the fixture object. Both are reset here because
        // the next test may rely on it: CreateSequence_NoUser_NameStartsWithTheTime asserts at its
        // start that no user is active.
        hxapp::setSequenceClock(nullptr);
        CHXPreference::getPreferenceManager()->setActiveUserToNone();
        apptest::closeAllDataWindows();
    }

    static CHXSMainMenu* menu() { return getApp()->getMainMenu(); }

    // The user is added with an empty password before the index is looked up by name. The index is
    // cast to unsigned, so the name has to be in the list by then: a negative "not found" value
    // would turn into a huge index.
    static void logIn(const QString& strUser)
    {
        CPLPreferenceManager* users = CHXPreference::getPreferenceManager();
        users->addUser(strUser, QString());
        users->setActiveUser(static_cast<unsigned int>(users->getUserIndex(strUser)));
    }

    // Writes a small acquisition under the test's own folder and returns the path of its
    // ClickInfo.txt, the form in which createSequence takes its members. The click number given
    // here is what the sequence record and the ROI boxes later show.
    QString acquisition(const QString& strClick)
    {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = strClick;
        spec.nSize = 16;
        return hxacqgen::writeAcquisition(m_oDir.path(), spec) + QStringLiteral("/ClickInfo.txt");
    }

    // Destroyed with the fixture object, after TearDown has run, so the data windows are closed
    // before the files behind them are removed.
    QTemporaryDir m_oDir;
};

/// The keys of a record section in their order; empty without the section.
QStringList keysOf(CPLSequenceInfo* pRecord, const QString& strSection)
{
    QStringList lstKeys;
    if (CPLSection* pSection = (*pRecord)[strSection])
        pSection->getKeyList(&lstKeys);
    return lstKeys;
}

// A missing section gives an empty string, just as an empty value does. A test that expects an
// empty value therefore checks the section's keys first.
QString valueOf(CPLSequenceInfo* pRecord, const QString& strSection, const QString& strKey)
{
    QString strValue;
    if (CPLSection* pSection = (*pRecord)[strSection])
        pSection->getRawValue(strKey, &strValue);
    return strValue;
}

// The section is found by its key, but the text returned is the name the section itself carries.
// For the user labels that is the name of the label set. Empty without the section.
QString nameOf(CPLSequenceInfo* pRecord, const QString& strSection)
{
    QString strName;
    if (CPLSection* pSection = (*pRecord)[strSection])
        pSection->getSectionName(&strName, false);
    return strName;
}

QStringList comboTexts(QComboBox* pCombo)
{
    QStringList lst;
    for (int i = 0; i < pCombo->count(); ++i)
        lst << pCombo->itemText(i);
    return lst;
}

// Keeps the order of the constant table, because comparing two QStringLists also compares the
// order of their entries.
QStringList defaultLabelKeys()
{
    QStringList lst;
    for (const QString& strKey : PLConstants::strUserLabelSetKeys)
        lst << strKey;
    return lst;
}

} // namespace

// Uses no fixture: both functions take all they need as arguments, the time included, so neither
// program windows nor the fixed clock are involved.
TEST(SequenceRules, SequenceName_UserAndSecond_UniqueSuffixes)
{
    EXPECT_EQ(hxapp::sequenceName(QStringLiteral("ABC"), kSecond), QStringLiteral("ABC20250303140509_SEQ"));
    EXPECT_EQ(hxapp::sequenceName(QString(), kSecond), QStringLiteral("20250303140509_SEQ"));
    const QString name = QStringLiteral("ABC20250303140509_SEQ");
    // An unused name comes back unchanged, and a used one gets the first free number from 2 on. In
    // the third case the lower-case entry takes the plain name, since case is ignored, and _2 is
    // taken as well, which leaves _3. In the last case just _2 is loaded, so the plain name is
    // still free.
    const struct {
        QStringList loaded;
        const char* expected;
    } cases[] = {
        {{}, "ABC20250303140509_SEQ"},
        {{"ABC20250303140509_SEQ"}, "ABC20250303140509_SEQ_2"},
        {{"abc20250303140509_seq", "ABC20250303140509_SEQ_2"}, "ABC20250303140509_SEQ_3"},
        {{"ABC20250303140509_SEQ_2"}, "ABC20250303140509_SEQ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hxapp::uniqueSequenceName(name, c.loaded), QString::fromLatin1(c.expected))
            << c.loaded.join(',').toStdString();
}

TEST_F(SequenceBuild, CreateSequence_SameSecondTwice_NamedByUserAndTimeThenSuffixed)
{
    logIn(QStringLiteral("ABC"));
    const QStringList first = {acquisition(QStringLiteral("BLDA00000000000001")),
                               acquisition(QStringLiteral("BLDA00000000000002"))};
    ASSERT_TRUE(menu()->createSequence(first, false, QString()));
    // The first sequence is still loaded and both user and second are the same, so this build
    // arrives at the same base name and has to move on to _2.
    ASSERT_TRUE(menu()->createSequence({acquisition(QStringLiteral("BLDB00000000000001"))}, false, QString()));

    CHXSSequenceDataset* a = CHXSSequenceDataset::getSequenceDataset(QStringLiteral("ABC20250303140509_SEQ"));
    CHXSSequenceDataset* b = CHXSSequenceDataset::getSequenceDataset(QStringLiteral("ABC20250303140509_SEQ_2"));
    ASSERT_NE(a, nullptr) << CHXSSequenceDataset::loadedSequenceList().join(',').toStdString();
    ASSERT_NE(b, nullptr) << "a second sequence in the same second gets its own name";
    EXPECT_EQ(a->getDatasetCount(), 2);
    EXPECT_EQ(b->getDatasetCount(), 1);
    // Each member must point back to the sequence that holds it, not to the second one built in
    // the same second.
    for (CHXSDataset* member : a->getDatasets()) {
        EXPECT_EQ(member->getSequenceDataset(), a);
        EXPECT_TRUE(member->isModified()) << "a built sequence has not been saved yet";
    }
    CHXSSequenceWindow* window = CHXSSequenceWindow::getSequenceWindow(a);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(getApp()->getWorkSpace()->getSequenceWindowList().size(), 2);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ABC20250303140509_SEQ"));
}

TEST_F(SequenceBuild, CreateSequence_NoUser_NameStartsWithTheTime)
{
    // A user left active by an earlier test would put a prefix before the time, and the lookup
    // below would fail for the wrong reason.
    ASSERT_TRUE(CHXPreference::getActiveUserName().isEmpty());
    ASSERT_TRUE(menu()->createSequence({acquisition(QStringLiteral("BLDC00000000000001"))}, false, QString()));
    EXPECT_NE(CHXSSequenceDataset::getSequenceDataset(QStringLiteral("20250303140509_SEQ")), nullptr)
        << CHXSSequenceDataset::loadedSequenceList().join(',').toStdString();
}

TEST_F(SequenceBuild, CreateSequence_NothingLoads_FalseAndNoSequenceLeft)
{
    logIn(QStringLiteral("ABC"));
    // The folder "nothing" is not created, so this path cannot be opened. Together with the empty
    // string it covers two kinds of unusable entry in one call.
    const QString missing = m_oDir.path() + QStringLiteral("/nothing/ClickInfo.txt");
    EXPECT_FALSE(menu()->createSequence({missing, QString()}, false, QString()));
    // The failed build must not leave an empty sequence or its window behind.
    EXPECT_TRUE(CHXSSequenceDataset::loadedSequences().isEmpty());
    EXPECT_TRUE(getApp()->getWorkSpace()->getSequenceWindowList().isEmpty());
    EXPECT_FALSE(menu()->createSequence({}, false, QString()));

    // A path that fails among good ones is skipped; the others make the sequence.
    EXPECT_TRUE(menu()->createSequence({acquisition(QStringLiteral("BLDD00000000000001")), missing}, false,
                                       QStringLiteral("Given name")));
    // Found under the exact text passed in, without user or time, although a user is logged in.
    // The count of 1 shows that the missing path added no member.
    CHXSSequenceDataset* given = CHXSSequenceDataset::getSequenceDataset(QStringLiteral("Given name"));
    ASSERT_NE(given, nullptr) << "a given name is used as it is";
    EXPECT_EQ(given->getDatasetCount(), 1);
}

TEST_F(SequenceBuild, CreateSequence_UserSectionsKeptThroughSaveAsAndReopen)
{
    logIn(QStringLiteral("ABC"));
    const QString first = acquisition(QStringLiteral("BLDE00000000000001"));
    const QString second = acquisition(QStringLiteral("BLDE00000000000002"));
    // The given name is also the folder name that Save As creates under the target, which is why
    // the saved path below can be written out in advance.
    ASSERT_TRUE(menu()->createSequence({first, second}, false, QStringLiteral("LabelSeq")));
    CHXSSequenceDataset* built = CHXSSequenceDataset::getSequenceDataset(QStringLiteral("LabelSeq"));
    ASSERT_NE(built, nullptr);
    CPLSequenceInfo* record = built->getSequenceInfo();
    // The members are numbered from 1 in the order of the paths passed: the second path becomes
    // "ClickNumber 2".
    EXPECT_EQ(keysOf(record, PLConstants::SEQUENCEINFO_CLICK_NUMBERS_KEY),
              QStringList({QStringLiteral("ClickNumber 1"), QStringLiteral("ClickNumber 2")}));
    EXPECT_EQ(valueOf(record, PLConstants::SEQUENCEINFO_CLICK_NUMBERS_KEY, QStringLiteral("ClickNumber 2")),
              QStringLiteral("BLDE00000000000002"));
    EXPECT_EQ(keysOf(record, PLConstants::SEQUENCEINFO_USERINPUT_KEY),
              QStringList({PLConstants::USERID_KEY, PLConstants::DISPLAYTYPE_KEY}));
    EXPECT_EQ(valueOf(record, PLConstants::SEQUENCEINFO_USERINPUT_KEY, PLConstants::USERID_KEY), QStringLiteral("ABC"));
    EXPECT_EQ(nameOf(record, PLConstants::SEQUENCEINFO_USER_LABEL_NAME_SET_KEY), QStringLiteral("Helvix Universal"));
    ASSERT_EQ(keysOf(record, PLConstants::SEQUENCEINFO_USER_LABEL_NAME_SET_KEY), defaultLabelKeys());
    EXPECT_TRUE(valueOf(record, PLConstants::SEQUENCEINFO_USER_LABEL_NAME_SET_KEY, QStringLiteral("Group")).isEmpty());

    // A label the user gives the sequence is written with it and read back on opening.
    (*record)[PLConstants::SEQUENCEINFO_USER_LABEL_NAME_SET_KEY]->setRawValue(QStringLiteral("Group"),
                                                                             QStringLiteral("Cohort A"));
    // The label was set directly in the record, so the sequence is marked as changed explicitly
    // before it is saved.
    built->setModified(true);
    const QString target = m_oDir.path() + QStringLiteral("/saved");
    ASSERT_TRUE(QDir().mkpath(target));
    getApp()->getWorkSpace()->showWindow(built, false);
    {
        // The script has to be ready before Save As starts. The direct call returns after the slot
        // has finished, so nothing here could answer a dialog while it is open. invokeMethod
        // returning true says that the slot was called, not that anything was saved; done() and
        // the check for the file cover that.
        graphtest::ModalScript script;
        script.saveAs(target, QString());
        ASSERT_TRUE(QMetaObject::invokeMethod(menu(), "saveAs", Qt::DirectConnection));
        EXPECT_TRUE(script.done());
    }
    const QString saved = target + QStringLiteral("/LabelSeq/SequenceInfo.txt");
    ASSERT_TRUE(QFileInfo::exists(saved));
    // Closing everything makes the next load read the record from disk rather than meet the
    // sequence still in memory. The pointers built and record are not used after this.
    apptest::closeAllDataWindows();
    ASSERT_TRUE(CHXSSequenceDataset::loadedSequences().isEmpty());

    ASSERT_EQ(menu()->loadFile(saved, false, nullptr), HXS_NO_PROBLEM) << hxtest::readFile(saved).toStdString();
    ASSERT_EQ(CHXSSequenceDataset::loadedSequences().size(), 1);
    CHXSSequenceDataset* reopened = CHXSSequenceDataset::loadedSequences().first();
    EXPECT_EQ(reopened->getDatasetCount(), 2);
    CPLSequenceInfo* read = reopened->getSequenceInfo();
    EXPECT_EQ(nameOf(read, PLConstants::SEQUENCEINFO_USER_LABEL_NAME_SET_KEY), QStringLiteral("Helvix Universal"));
    EXPECT_EQ(keysOf(read, PLConstants::SEQUENCEINFO_USER_LABEL_NAME_SET_KEY), defaultLabelKeys());
    EXPECT_EQ(valueOf(read, PLConstants::SEQUENCEINFO_USER_LABEL_NAME_SET_KEY, QStringLiteral("Group")),
              QStringLiteral("Cohort A"));
    EXPECT_EQ(valueOf(read, PLConstants::SEQUENCEINFO_USERINPUT_KEY, PLConstants::USERID_KEY), QStringLiteral("ABC"));
}

TEST_F(SequenceBuild, CreateSequence_FirstWindow_ToolPaletteAndRoiPropertiesFollow)
{
    logIn(QStringLiteral("ABC"));
    CHXSToolPalette* palette = getApp()->getToolPalette();
    ASSERT_NE(palette, nullptr);
    // Hidden first, so that finding it visible later can be put down to createSequence.
    palette->hide();
    CHXSROIPropertiesDlg* properties = getApp()->getRoiPropertiesWnd();
    ASSERT_NE(properties, nullptr);
    // Refreshes the dialog's click lists, so that the check below starts from the datasets loaded
    // now. Without this starting point, a click found later would not prove that the build had
    // added it.
    properties->onAddDeleteDataset();
    ASSERT_FALSE(comboTexts(properties->m_pSubROIClickNo).contains(QStringLiteral("BLDF00000000000001")));

    ASSERT_TRUE(menu()->createSequence({acquisition(QStringLiteral("BLDF00000000000001")),
                                        acquisition(QStringLiteral("BLDF00000000000002"))},
                                       false, QString()));
    EXPECT_TRUE(palette->isVisible()) << "the first data window brings the tool palette";
    for (const char* click : {"BLDF00000000000001", "BLDF00000000000002"}) {
        EXPECT_TRUE(comboTexts(properties->m_pSubROIClickNo).contains(QString::fromLatin1(click))) << click;
        EXPECT_TRUE(comboTexts(properties->m_pBkgROIClickNo).contains(QString::fromLatin1(click))) << click;
    }
}

TEST_F(SequenceBuild, Create3DSceneSequence_RecordUserSectionsAnd3DViewOnly)
{
    logIn(QStringLiteral("ABC"));
    // Taken before the build and compared with the listing afterwards, so matching files that
    // already lie in the temporary folder do not fail the test.
    const QStringList before = QDir(QDir::tempPath()).entryList({QStringLiteral("Scene_3DS*")}, QDir::Files);
    ASSERT_TRUE(menu()->create3DSceneSequence(QStringLiteral("Scene_3DS")));
    CHXSSequenceDataset* scene = CHXSSequenceDataset::getSequenceDataset(QStringLiteral("Scene_3DS"));
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->is3DSceneOnlySequence());
    // No acquisition was passed in, yet the sequence has one member, listed as "ClickNumber 1" in
    // its record.
    EXPECT_EQ(scene->getDatasetCount(), 1);
    CPLSequenceInfo* record = scene->getSequenceInfo();
    EXPECT_FALSE(keysOf(record, PLConstants::SEQUENCEINFO_KEY).contains(QStringLiteral("Loaded as group")));
    EXPECT_EQ(keysOf(record, PLConstants::SEQUENCEINFO_CLICK_NUMBERS_KEY), QStringList({QStringLiteral("ClickNumber 1")}));
    EXPECT_EQ(valueOf(record, PLConstants::SEQUENCEINFO_USERINPUT_KEY, PLConstants::USERID_KEY), QStringLiteral("ABC"));
    EXPECT_EQ(nameOf(record, PLConstants::SEQUENCEINFO_USER_LABEL_NAME_SET_KEY), QStringLiteral("Helvix Universal"));
    EXPECT_EQ(keysOf(record, PLConstants::SEQUENCEINFO_USER_LABEL_NAME_SET_KEY), defaultLabelKeys());
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({QStringLiteral("Scene_3DS*")}, QDir::Files), before)
        << "the placeholder picture is gone again";
    CHXSSequenceWindow* window = CHXSSequenceWindow::getSequenceWindow(scene);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // findChildren searches at every depth, so tab widgets nested inside other widgets are checked
    // as well.
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            EXPECT_NE(tabs->tabText(i), QStringLiteral("Sequence View"));
    EXPECT_TRUE(getApp()->getToolPalette()->isVisible());
}

// The placeholder picture of a 3D-scene sequence is written into a temporary folder of its own: a
// file named after the sequence that the user keeps in the temporary folder is neither replaced
// nor removed, whether the sequence is built for a 3D scene or opened from its folder, and the
// temporary folder holds nothing else afterwards.
TEST_F(SequenceBuild, PlaceholderPicture_AFileNamedAfterTheSequenceInTheTemporaryFolderStays)
{
    logIn(QStringLiteral("ABC"));
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QByteArray oPrevious = qgetenv("TMPDIR");
    // qgetenv returns an empty array both for an unset variable and for one set to nothing. This
    // flag tells them apart, so the variable can be put back exactly as it was.
    const bool bHadPrevious = qEnvironmentVariableIsSet("TMPDIR");
    // On Unix QDir::tempPath() reads TMPDIR, so from here on the program's temporary files go into
    // a folder whose whole content the test knows.
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const QString strBuilt = QStringLiteral("Scene_3DS");
    const QString strOpened = QStringLiteral("SCN20250505_3DS");
    hxtest::writeFile(temporary.path() + QLatin1Char('/') + strBuilt + QStringLiteral(".tif"), "the user's picture");
    hxtest::writeFile(temporary.path() + QLatin1Char('/') + strOpened + QStringLiteral(".tif"), "another picture");
    // The results are kept and asserted after TMPDIR is restored. A failing ASSERT returns from
    // the test at once, and here it would leave the redirected folder in force for the tests that
    // follow.
    const bool bBuilt = menu()->create3DSceneSequence(strBuilt);
    // Written under m_oDir, not the redirected folder, so the sequence's own files do not show up
    // in the final listing.
    const QString strFolder = hxacqgen::write3DSceneSequence(m_oDir.path(), strOpened);
    const ESTATUS eOpened = menu()->loadFile(strFolder + QStringLiteral("/SequenceInfo.txt"), false, nullptr);
    if (bHadPrevious)
        qputenv("TMPDIR", oPrevious);
    else
        qunsetenv("TMPDIR");
    ASSERT_TRUE(bBuilt);
    ASSERT_EQ(eOpened, HXS_NO_PROBLEM);
    CHXSSequenceDataset* pOpened = CHXSSequenceDataset::getSequenceDataset(strOpened);
    ASSERT_NE(pOpened, nullptr);
    EXPECT_TRUE(pOpened->is3DSceneOnlySequence());
    EXPECT_EQ(pOpened->getDatasetCount(), 1);
    EXPECT_EQ(hxtest::readFile(temporary.path() + QLatin1Char('/') + strBuilt + QStringLiteral(".tif")),
              QByteArray("the user's picture"));
    EXPECT_EQ(hxtest::readFile(temporary.path() + QLatin1Char('/') + strOpened + QStringLiteral(".tif")),
              QByteArray("another picture"));
    // Hidden entries and folders are listed too, so a leftover temporary folder is noticed even if
    // its name starts with a dot.
    QStringList lstLeft = QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // entryList ignores case by default and would put Scene_3DS.tif before SCN20250505_3DS.tif,
    // while sort() goes by character code and puts SCN first. Sorting both lists the same way
    // leaves just their content to compare.
    lstLeft.sort();
    QStringList lstExpected = {strOpened + QStringLiteral(".tif"), strBuilt + QStringLiteral(".tif")};
    lstExpected.sort();
    EXPECT_EQ(lstLeft, lstExpected);
}

// Load As Group reads the first click's record into the sequence record on purpose: that read
// is no failure, and the log says nothing of a sequence record that could not be read.
TEST_F(SequenceBuild, CreateSequenceAsGroup_FirstClickRecordReadWithoutAnError)
{
    logIn(QStringLiteral("ABC"));
    const QString first = acquisition(QStringLiteral("BLDG00000000000001"));
    const QString second = acquisition(QStringLiteral("BLDG00000000000002"));
    // Starts after the acquisitions are written and before the build, so that the captured
    // messages are those of createSequence.
    apptest::LogCapture log;
    ASSERT_TRUE(menu()->createSequence({first, second}, true, QStringLiteral("GroupSeq")));
    CHXSSequenceDataset* built = CHXSSequenceDataset::getSequenceDataset(QStringLiteral("GroupSeq"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getDatasetCount(), 2);
    // The group build leaves this key in the record, whereas the 3D-scene test expects it to be
    // absent.
    EXPECT_EQ(valueOf(built->getSequenceInfo(), PLConstants::SEQUENCEINFO_KEY, QStringLiteral("Loaded as group")),
              QStringLiteral("YES"));
    const QStringList lines = log.messages();
    // The first check looks for the wording in messages of every kind, the second for anything
    // logged as an error. A read failure reported as a mere warning would still be caught by the
    // first.
    EXPECT_TRUE(lines.filter(QStringLiteral("could not be read")).isEmpty()) << lines.join('\n').toStdString();
    EXPECT_TRUE(log.messages(QStringLiteral("Error")).isEmpty()) << lines.join('\n').toStdString();
}
