// Per-user preference file: layout, round trip of every section, defaults, permissions, failed
// writes, and logins with correct, wrong and legacy passwords.

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/utility/HXPasswordDigest.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include "hxformats/records/PLPreferenceKey.h"
#include "hxformats/records/PLPreferenceKeyList.h"
#include "hxformats/records/PLSection.h"

#include "ToolkitTestSupport.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

using hxtoolkittest::PreferenceRoot;

namespace {

// Keeps the order in which the user holds its sections, so that callers can check the order as
// well as the names.
QStringList sectionKeys(const CPLPreferenceUser& user)
{
    QStringList keys;
    for (CPLSection* section : user.getCustomSettingsSections()) {
        QString key;
        section->getSectionKey(&key);
        keys.append(key);
    }
    return keys;
}

// Gives an empty text when the section is missing, so a test that expects a real value fails
// without a crash.
QString value(CPLPreferenceUser& user, const QString& section, const QString& key)
{
    // Must start as null: a lookup without a match reports success and leaves the pointer as it
    // was.
    CPLSection* found = nullptr;
    user.getCustomSettingsSection(section, &found);
    QString text;
    if (found)
        found->getValue(key, &text);
    return text;
}

} // namespace

TEST(PreferenceFileTest, SaveNewUser_NoSections_HeaderLabelsGeneralAndPassword)
{
    PreferenceRoot root;
    // The name is given with its file suffix, and the user name drops it: "ABC.txt" becomes "ABC".
    CPLPreferenceUser user(QStringLiteral("ABC.txt"), QString());
    QString id;
    user.getUserName(&id);
    EXPECT_EQ(id, QStringLiteral("ABC"));
    // The form with one argument takes a finished digest and asks for no old password. The form
    // with two takes plain passwords and checks the old one.
    user.setNewPass(hxtoolkit::makePasswordDigest(QStringLiteral("pw")));
    ASSERT_EQ(user.saveData(), HXS_NO_PROBLEM);
    // A successful save clears the change flag.
    EXPECT_FALSE(user.isSaveRequired());

    const QByteArray bytes = hxtest::readFile(root.userFile(QStringLiteral("ABC")));
    // Fixes the start of the file byte for byte, including a default for each setting the test
    // left alone. These lines end in CR LF.
    EXPECT_TRUE(bytes.startsWith("*** User Input:\r\nUser ID:\tABC\r\nChosen User Label Name Set:\tHelvix Universal\r\n"
                                 "Preferred calibration:\tcounts\r\nAuto-Save datasets:\tno\r\n\r\n"
                                 "*** User Label Name Set:\tHelvix Universal\r\nUser:\t\r\n"));
    // In a section the title line ends in CR LF but the key lines in LF alone. A reader or writer
    // that treats both alike would change the file.
    EXPECT_TRUE(bytes.contains("*** General User Setting:\t\r\nDock Tool Panel:\tNo\n"));
    EXPECT_TRUE(bytes.contains("ImageExportFormat:\tpng\n"));
    EXPECT_TRUE(bytes.contains("*** User Password:\t\r\nPassword:\tpbkdf2-sha256$"));
    EXPECT_FALSE(bytes.contains("pw\n"));
    // Qt's permission flags are hexadecimal digits, and the mask drops the top one, which is for
    // the file's owner. 0x0600 lets the current user read and write, with nothing for group or
    // others.
    EXPECT_EQ(QFileInfo(root.userFile(QStringLiteral("ABC"))).permissions() & 0x0FFF, 0x0600);
    // The folder is open to more: 0x0755 gives the user full access, and group and others reading
    // and entering.
    EXPECT_EQ(QFileInfo(root.profiles()).permissions() & 0x0FFF, 0x0755);

    CPLPreferenceUser loaded(QStringLiteral("ABC.txt"), QString());
    ASSERT_EQ(loaded.loadData(root.userFile(QStringLiteral("ABC"))), HXS_NO_PROBLEM);
    // A user just loaded already counts as changed, unlike one just saved.
    EXPECT_TRUE(loaded.isSaveRequired());
    // The test added no section, so both of these come from the save itself.
    EXPECT_EQ(sectionKeys(loaded), (QStringList {QStringLiteral("General User Setting"), QStringLiteral("User Password")}));
    EXPECT_TRUE(loaded.checkPassword(QStringLiteral("pw")));
    EXPECT_EQ(value(loaded, QStringLiteral("General User Setting"), QStringLiteral("MRU Size")), QStringLiteral("5"));
}

TEST(PreferenceFileTest, RoundTrip_EverySection_SameValuesAndIdenticalResave)
{
    PreferenceRoot root;
    CPLPreferenceUser user(QStringLiteral("XYZ"), QString());
    user.setChosenLabelName(QStringLiteral("Helvix Universal"));
    user.setDefaultCalibration(QStringLiteral("Radiance (Photons)"));
    user.setDefaultUserPath(QStringLiteral("/data/study"));
    CPLPreferenceKeyList* keys = user[0];
    ASSERT_NE(keys, nullptr);
    // Index 9 is the tenth key of the first label set. It is given two values to show that a key
    // keeps a list in order.
    CPLPreferenceKey* sex = (*keys)[9];
    ASSERT_NE(sex, nullptr);
    sex->addValue(QStringLiteral("Male"));
    sex->addValue(QStringLiteral("Female"));
    // The three sections are added in an order that is not alphabetical, so that sorting them
    // would show up in the check after loading.
    auto* paths = new CPLSection(QStringLiteral("Application Related Paths"), QString());
    paths->addKeyValue(QStringLiteral("Preferred working Directory"), QStringLiteral("/data/study"));
    paths->addKeyValue(QStringLiteral("MRU File 1"), QString::fromUtf8("/data/caf\u00e9/ClickInfo.txt"));
    auto* view = new CPLSection(QStringLiteral("3D View Preferences"), QString());
    view->addKeyValue(QStringLiteral("Lumin Color Table"), QStringLiteral("Jet"));
    auto* camera = new CPLSection(QStringLiteral("Camera Settings"), QString());
    camera->addKeyValue(QStringLiteral("Binning Choice"), QStringLiteral("1"));
    user.addCustomSettingsSection(paths);
    user.addCustomSettingsSection(view);
    user.addCustomSettingsSection(camera);
    ASSERT_EQ(user.saveData(), HXS_NO_PROBLEM);
    // These bytes are the reference for both later saves.
    const QByteArray first = hxtest::readFile(root.userFile(QStringLiteral("XYZ")));

    CPLPreferenceUser loaded(QStringLiteral("XYZ.txt"), QString());
    ASSERT_EQ(loaded.loadData(root.userFile(QStringLiteral("XYZ"))), HXS_NO_PROBLEM);
    QString text;
    loaded.getDefaultCalibration(&text);
    EXPECT_EQ(text, QStringLiteral("Radiance (Photons)"));
    loaded.getDefaultUserPath(&text);
    EXPECT_EQ(text, QStringLiteral("/data/study"));
    QStringList sexes;
    QStringList* stored = nullptr;
    (*loaded[0])[9]->getCompleteData(&stored);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored, (QStringList {QStringLiteral("Male"), QStringLiteral("Female")}));
    // The user's own sections come first, in the order they were added. The save puts the general
    // and the password section after them.
    EXPECT_EQ(sectionKeys(loaded),
              (QStringList {QStringLiteral("Application Related Paths"), QStringLiteral("3D View Preferences"),
                            QStringLiteral("Camera Settings"), QStringLiteral("General User Setting"),
                            QStringLiteral("User Password")}));
    // Latin-1 text survives the round trip because the file is read as it is written.
    CPLSection* loadedPaths = nullptr;
    // The title is given in lower case on purpose, as sections are found without regard to case.
    loaded.getCustomSettingsSection(QStringLiteral("application related paths"), &loadedPaths);
    ASSERT_NE(loadedPaths, nullptr);
    loadedPaths->getRawValue(QStringLiteral("MRU File 1"), &text);
    EXPECT_EQ(text, QString::fromUtf8("/data/caf\u00e9/ClickInfo.txt"));

    ASSERT_EQ(loaded.saveData(), HXS_NO_PROBLEM);
    EXPECT_EQ(hxtest::readFile(root.userFile(QStringLiteral("XYZ"))), first);
    // A second save of the same object would reveal sections being appended again, since the first
    // one already had to deal with a loaded general and password section.
    ASSERT_EQ(loaded.saveData(), HXS_NO_PROBLEM);
    EXPECT_EQ(hxtest::readFile(root.userFile(QStringLiteral("XYZ"))), first);
}

TEST(PreferenceFileTest, Load_FileVariants_PasswordAndSections)
{
    PreferenceRoot root;
    // Each row is a file's name and content with the digest and number of sections expected after
    // loading. AA has neither label set nor section and gets an empty digest. BB lacks the
    // password section and CC the "Password" key inside it, and both get the digest of the empty
    // text.
    const struct {
        const char* name;
        const char* content;
        const char* expectedDigest; // "md5-empty" for the digest of the empty text
        int sections;
    } cases[] = {
        {"AA.txt", "*** User Input:\r\nChosen User Label Name Set:\tMine\r\n", "", 0},
        {"BB.txt", "*** User Label Name Set:\tHelvix Universal\r\nUser:\t\r\n\r\n*** Other:\t\r\nk:\tv\n\n", "md5-empty", 1},
        {"CC.txt",
         "*** User Label Name Set:\tHelvix Universal\r\n\r\n*** User Password:\t\r\nSomething:\tx\n\n", "md5-empty", 1},
        {"DD.txt",
         "*** User Label Name Set:\tHelvix Universal\r\n\r\n*** User Password:\t\r\nPassword:\t5f4dcc3b5aa765d61d8327deb882cf99\n\n",
         "5f4dcc3b5aa765d61d8327deb882cf99", 1},
        // A user without any label set keeps its own sections, the password among them.
        {"EE.txt",
         "*** User Input:\r\nUser ID:\tEE\r\n\r\n*** Other:\t\r\nk:\tv\n\n*** User Password:\t\r\nPassword:\t"
         "5f4dcc3b5aa765d61d8327deb882cf99\n\n",
         "5f4dcc3b5aa765d61d8327deb882cf99", 2},
    };
    for (const auto& c : cases) {
        root.writeProfile(QString::fromLatin1(c.name), QByteArray(c.content));
        CPLPreferenceUser user(QString::fromLatin1(c.name), QString());
        ASSERT_EQ(user.loadData(root.profiles() + QLatin1Char('/') + QString::fromLatin1(c.name)), HXS_NO_PROBLEM);
        QString digest;
        user.getUserPass(&digest);
        // The marker is replaced by a computed digest, so the table need not spell that digest
        // out.
        const QString expected = QString::fromLatin1(c.expectedDigest) == QLatin1String("md5-empty")
                                     ? getMD5String(QString())
                                     : QString::fromLatin1(c.expectedDigest);
        EXPECT_EQ(digest, expected) << c.name;
        EXPECT_EQ(user.getCustomSettingsSections().size(), c.sections) << c.name;
    }
    // Loading a file that does not exist is reported as a failed open and does not yield a user
    // with defaults.
    CPLPreferenceUser missing(QStringLiteral("ZZ"), QString());
    EXPECT_EQ(missing.loadData(root.userFile(QStringLiteral("ZZ"))), HXS_OPEN_FAILED);
}

TEST(PreferenceFileTest, CheckPassword_CorrectWrongLegacy_VerifiedAndUpgraded)
{
    PreferenceRoot root;
    root.writeProfile(QStringLiteral("OLD.txt"),
                      "*** User Label Name Set:\tHelvix Universal\r\n\r\n*** User Password:\t\r\n"
                      "Password:\t5f4dcc3b5aa765d61d8327deb882cf99\n\n");
    // The profile was written straight to disk, so the manager knows it only after a reload. As
    // the only profile in this root it has index 0.
    root.reload();
    CPLPreferenceUser* user = (*CHXPreference::getPreferenceManager())[0u];
    ASSERT_NE(user, nullptr);
    EXPECT_FALSE(user->checkPassword(QStringLiteral("wrong")));
    QString digest;
    user->getUserPass(&digest);
    // A failed attempt must leave the stored digest alone. Upgrading here would replace the real
    // password with the wrong one.
    EXPECT_EQ(digest, QStringLiteral("5f4dcc3b5aa765d61d8327deb882cf99"));

    // A correct password is the one moment when the plain text is at hand, so the old digest is
    // replaced during this check.
    EXPECT_TRUE(user->checkPassword(QStringLiteral("password")));
    user->getUserPass(&digest);
    EXPECT_TRUE(digest.startsWith(QStringLiteral("pbkdf2-sha256$100000$")));
    // The test calls no save, so finding the new digest in the file shows that the check itself
    // wrote it.
    const QByteArray saved = hxtest::readFile(root.userFile(QStringLiteral("OLD")));
    EXPECT_FALSE(saved.contains("5f4dcc3b5aa765d61d8327deb882cf99"));
    EXPECT_TRUE(saved.contains(digest.toLatin1()));

    root.reload();
    // The user is fetched again after the reload, so the password is checked against what was read
    // from disk.
    CPLPreferenceUser* again = (*CHXPreference::getPreferenceManager())[0u];
    EXPECT_TRUE(again->checkPassword(QStringLiteral("password")));
    // Differs only in its first letter: passwords are compared with regard to case, unlike section
    // titles.
    EXPECT_FALSE(again->checkPassword(QStringLiteral("Password")));
}

TEST(PreferenceFileTest, CheckPassword_NoPasswordSection_EmptyPasswordThenUpgraded)
{
    PreferenceRoot root;
    root.writeProfile(QStringLiteral("NEW.txt"), "*** User Label Name Set:\tHelvix Universal\r\n\r\n");
    root.reload();
    CPLPreferenceUser* user = (*CHXPreference::getPreferenceManager())[0u];
    // A profile without a password section has the empty password, which is not the same as
    // accepting anything.
    EXPECT_FALSE(user->checkPassword(QStringLiteral("guess")));
    EXPECT_TRUE(user->checkPassword(QString()));
    QString digest;
    user->getUserPass(&digest);
    // Even the empty password gets a digest in the new form once it has been checked.
    EXPECT_FALSE(hxtoolkit::isLegacyPasswordDigest(digest));
}

TEST(PreferenceFileTest, SetNewPass_OldPasswordChecked_NewDigestStored)
{
    CPLPreferenceUser user(QStringLiteral("PQR"), hxtoolkit::makePasswordDigest(QStringLiteral("one")));
    // With a wrong old password the call is refused and the digest stays, as the next check with
    // "one" shows.
    EXPECT_EQ(user.setNewPass(QStringLiteral("bad"), QStringLiteral("two")), HXS_INVALID_INPUT);
    EXPECT_TRUE(user.checkPassword(QStringLiteral("one")));
    EXPECT_EQ(user.setNewPass(QStringLiteral("one"), QStringLiteral("two")), HXS_NO_PROBLEM);
    EXPECT_TRUE(user.checkPassword(QStringLiteral("two")));
    EXPECT_FALSE(user.checkPassword(QStringLiteral("one")));
}

TEST(PreferenceFileTest, SaveData_UnwritableTarget_FailureAndOldFileKept)
{
    PreferenceRoot root;
    CPLPreferenceUser user(QStringLiteral("ABC"), hxtoolkit::makePasswordDigest(QStringLiteral("pw")));
    ASSERT_EQ(user.saveData(), HXS_NO_PROBLEM);
    const QByteArray before = hxtest::readFile(root.userFile(QStringLiteral("ABC")));

    // A folder where the save file's temporary file must go cannot take it: the write fails.
    user.setDefaultCalibration(QStringLiteral("efficiency"));
    // The file has to go first, because mkpath cannot make a folder where a file of that name
    // stands.
    QFile::remove(root.userFile(QStringLiteral("ABC")));
    ASSERT_TRUE(QDir().mkpath(root.userFile(QStringLiteral("ABC"))));
    // Only failure is required, not a particular status.
    EXPECT_NE(user.saveData(), HXS_NO_PROBLEM);
    // The flag must survive a failed save, or the changed calibration would be taken as stored and
    // never be written.
    EXPECT_TRUE(user.isSaveRequired());
    // rmdir removes only an empty folder, which makes room for the earlier content to be put back.
    QDir().rmdir(root.userFile(QStringLiteral("ABC")));
    hxtest::writeFile(root.userFile(QStringLiteral("ABC")), before);

    // In the "profiles" folder this name would lead one level up, to x.txt in the program-data
    // folder. The save is refused, and the last check looks in exactly that place.
    CPLPreferenceUser unsafe(QStringLiteral("../x"), QString());
    EXPECT_EQ(unsafe.saveData(), HXS_OPEN_FAILED);
    EXPECT_FALSE(QFileInfo::exists(root.programData() + QStringLiteral("/x.txt")));
}

/// In a child process that has not loaded the preferences, so that no program-data folder is
/// known: a user's save, a new ROI set and a new 3D ROI set. Tells their statuses on the standard
/// error, and whether anything came to be at the file system's root, where an empty program-data
/// folder would put the user's "profiles" folder; then ends the process.
[[noreturn]] void saveBeforeThePreferencesAreLoaded()
{
    // Checks the precondition first. Exit code 3 differs from the 0 the parent expects, so a
    // process with loaded preferences fails the test and does not pass by accident.
    if (!CHXPreference::getUserProfileDirPath().isEmpty()) {
        std::fprintf(stderr, "the preferences were loaded already\n");
        std::_Exit(3);
    }
    const QStringList lstAtRoot = {QStringLiteral("/profiles/ZQ.txt"), QStringLiteral("/profiles/ROIs for ZQ")};
    // Records what was there beforehand, so that a file left from elsewhere is not taken for one
    // written here.
    QList<bool> lstThere;
    for (const QString& strPath : lstAtRoot)
        lstThere << QFileInfo::exists(strPath);
    CPLPreferenceUser user(QStringLiteral("ZQ"), QString());
    const ESTATUS eSave = user.saveData();
    QString strPath;
    // The index -1 asks for a new ROI set, not for a change to an existing one.
    const ESTATUS eRoi = user.saveRoiMenuAndFileNames(-1, QStringLiteral("Left lung"), &strPath);
    const ESTATUS e3D = user.save3DROIFileDetails(QStringLiteral("Lung"), &strPath);
    bool bWritten = false;
    // Counts a path only if it was absent before and exists now.
    for (int n = 0; n < lstAtRoot.size(); ++n)
        bWritten = bWritten || (!lstThere.at(n) && QFileInfo::exists(lstAtRoot.at(n)));
    // The parent matches this text, so its wording and the pattern in the test below must change
    // together.
    std::fprintf(stderr, "save %d, ROI set %d, 3D ROI set %s; at the root: %s\n", int(eSave), int(eRoi),
                 e3D == HXS_NO_PROBLEM ? "recorded" : "refused", bWritten ? "written" : "nothing");
    // _Exit need not flush open streams, so the text is pushed out before the process ends.
    std::fflush(stderr);
    std::_Exit(0);
}

// Before the preferences are loaded the program-data folder is not known: a user's save fails as
// when the "profiles" folder cannot be made, so do new ROI and 3D ROI sets, and nothing is written
// at the root of the file system. The state is that of a fresh process, so it runs in a child process
// that runs this test alone.
TEST(PreferenceFileTest, SaveData_BeforeThePreferencesAreLoaded_RefusedAndNothingAtTheRoot)
{
    // In this style the child starts the test program anew and does not continue from a fork of
    // the parent, which would inherit preferences loaded by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Needs both exit code 0 and the text on standard error. The status numbers are filled in from
    // the constants, so renumbering them does not break the pattern.
    EXPECT_EXIT(saveBeforeThePreferencesAreLoaded(), testing::ExitedWithCode(0),
                QStringLiteral("save %1, ROI set %2, 3D ROI set refused; at the root: nothing")
                    .arg(int(HXS_WRITE_FAILED))
                    .arg(int(HXS_MKDIR_FAILED))
                    .toStdString());
}

TEST(PreferenceFileTest, CustomSections_Operations_StatusesAndChangeFlag)
{
    CPLPreferenceUser user(QStringLiteral("ABC"), QString());
    CPLSection* out = nullptr;
    // A user without any section answers with an invalid pointer status, even though the output
    // pointer is valid. Once a section exists, a title not found is no error.
    EXPECT_EQ(user.getCustomSettingsSection(QStringLiteral("x"), &out), HXS_INVALID_POINTER);
    EXPECT_EQ(user.addCustomSettingsSection(nullptr), HXS_INVALID_POINTER);
    auto* section = new CPLSection(QStringLiteral("Alpha"), QString());
    ASSERT_EQ(user.addCustomSettingsSection(section), HXS_NO_PROBLEM);
    EXPECT_TRUE(user.isSaveRequired());
    EXPECT_EQ(user.getCustomSettingsSection(QStringLiteral("x"), nullptr), HXS_INVALID_POINTER);
    // A recognizable non-null value that is compared but never dereferenced. It shows that a
    // lookup without a match leaves the output untouched, so callers have to set it to null
    // themselves.
    auto* marker = reinterpret_cast<CPLSection*>(0x1);
    out = marker;
    EXPECT_EQ(user.getCustomSettingsSection(QStringLiteral("beta"), &out), HXS_NO_PROBLEM);
    EXPECT_EQ(out, marker);
    EXPECT_EQ(user.getCustomSettingsSection(QStringLiteral("ALPHA"), &out), HXS_NO_PROBLEM);
    EXPECT_EQ(out, section);

    CPLPreferenceUser other(QStringLiteral("DEF"), QString());
    other.addCustomSettingsSection(new CPLSection(QStringLiteral("Gamma"), QString()));
    const bool changedBefore = other.isSaveRequired();
    // Never added to the user. Removing it succeeds without effect and must not change the flag,
    // whatever the flag was before.
    CPLSection stranger(QStringLiteral("Stranger"), QString());
    EXPECT_EQ(other.removeCustomSettingsSection(&stranger), HXS_NO_PROBLEM);
    EXPECT_EQ(other.isSaveRequired(), changedBefore);
    EXPECT_EQ(user.removeCustomSettingsSection(section), HXS_NO_PROBLEM);
    EXPECT_TRUE(user.getCustomSettingsSections().isEmpty());
}

TEST(PreferenceFileTest, LabelDataAndCopies_Operations_AsDefined)
{
    PreferenceRoot root;
    CPLPreferenceUser user(QStringLiteral("ABC"), QStringLiteral("digest"));
    // Valid indexes run from 0 to m_nDataSetCount - 1, so the count itself is the first one
    // refused above the range.
    EXPECT_EQ(user.setActiveLabelData(CPLPreferenceUser::m_nDataSetCount), HXS_INVALID_INPUT);
    EXPECT_EQ(user.setActiveLabelData(-1), HXS_INVALID_INPUT);
    EXPECT_EQ(user.setActiveLabelData(0), HXS_NO_PROBLEM);
    // A set that does not exist gives null, so the result of this operator needs a check before
    // use.
    EXPECT_EQ(user[1], nullptr);
    CPLLabelDataSet* set = nullptr;
    EXPECT_EQ(user.getLabelData(QStringLiteral("helvix universal"), &set), HXS_NO_PROBLEM);
    EXPECT_NE(set, nullptr);
    // Here a miss sets the output to null, unlike the section lookup, which leaves it alone. Both
    // report success.
    EXPECT_EQ(user.getLabelData(QStringLiteral("none"), &set), HXS_NO_PROBLEM);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(user.setChosenLabelName(QString()), HXS_INVALID_INPUT);
    EXPECT_EQ(user.setUserName(QString()), HXS_INVALID_INPUT);
    EXPECT_EQ(user.getUserName(nullptr), HXS_INVALID_POINTER);

    (*user[0])[0]->addValue(QStringLiteral("Alice"));
    // Added before the copy is made, so that its absence there shows that copying leaves sections
    // out.
    user.addCustomSettingsSection(new CPLSection(QStringLiteral("Kept"), QString()));
    // Copying goes through a pointer. The copy takes over the digest and the label values, here
    // the single "Alice".
    CPLPreferenceUser copy(&user);
    QString text;
    copy.getUserPass(&text);
    EXPECT_EQ(text, QStringLiteral("digest"));
    EXPECT_TRUE(copy.getCustomSettingsSections().isEmpty());
    int count = 0;
    (*copy[0])[0]->getCount(&count);
    EXPECT_EQ(count, 1);

    (*copy[0])[0]->addValue(QStringLiteral("Bob"));
    copy.setDefaultCalibration(QStringLiteral("efficiency"));
    // Assignment from a pointer takes over the copy's calibration and label data, so the first key
    // now holds "Alice" and "Bob", two values.
    user = &copy;
    user.getDefaultCalibration(&text);
    EXPECT_EQ(text, QStringLiteral("efficiency"));
    (*user[0])[0]->getCount(&count);
    EXPECT_EQ(count, 2);
    // The user's own "Kept" section outlasts the assignment, although the copy has no sections to
    // offer.
    EXPECT_EQ(user.getCustomSettingsSections().size(), 1);
}

TEST(PreferenceFileTest, SessionClock_Fresh_ZeroThenRunning)
{
    CPLPreferenceUser user(QStringLiteral("ABC"), QString());
    // Until the first restart the clock stands at zero, so the text form is "00:00:00" and not
    // empty.
    EXPECT_EQ(user.getCurrentSessionTime(), QTime(0, 0));
    EXPECT_EQ(user.getCurrentSession(), QStringLiteral("00:00:00"));
    user.restartSessionTime();
    EXPECT_GE(user.getCurrentSessionMSecs(), 0);
    // The upper bound is a full minute, wide enough for a slow machine but still low enough to
    // catch a clock that counts from the wrong start.
    EXPECT_LT(user.getCurrentSessionMSecs(), 60000);
}
