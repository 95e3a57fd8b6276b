// User list and active user: which profile files are users, adding, selecting and deleting users,
// and label sets.

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CHXUserSelectionPrompt.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include "hxformats/records/PLLabelDataSet.h"

#include "ToolkitTestSupport.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes the program holds (not every compiler ships its header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using hxtoolkittest::PreferenceRoot;

namespace {

/// A login prompt that picks the combo box entry given to it (or leaves the current one).
class FakePrompt : public CHXUserSelectionPrompt {
public:
    // A null choice leaves the combo box on its current entry. The seen list may be null and is
    // not owned, so it must outlive the prompt.
    FakePrompt(QString choice, bool accept, QStringList* seen) : m_choice(std::move(choice)), m_accept(accept), m_seen(seen) {}
    QComboBox* knownUserComboBox() override { return &m_combo; }
    void setSelectionMode(bool selecting) override { m_selecting = selecting; }
    // Takes the place of a modal loop: it copies the entries, makes the choice and returns at
    // once, so a test never waits for input.
    bool runPrompt() override
    {
        // Entries are copied before the choice is made and in combo box order, so a test can check
        // exactly what the manager offered. They are appended, so a list used for two runs would
        // hold both.
        if (m_seen) {
            for (int i = 0; i < m_combo.count(); ++i)
                m_seen->append(m_combo.itemText(i));
        }
        // The test is for null, not empty. On a combo box that is not editable, setCurrentText
        // selects the matching entry and changes nothing when there is none.
        if (!m_choice.isNull())
            m_combo.setCurrentText(m_choice);
        // Accepting also needs an earlier setSelectionMode(true); a caller that leaves out that
        // step gets a refusal even when the test asked to accept.
        return m_accept && m_selecting;
    }
    bool isPromptVisible() const override { return false; }
    void closePrompt() override {}

private:
    QComboBox m_combo;
    QString m_choice;
    bool m_accept;
    QStringList* m_seen;
    bool m_selecting = false;
};

// The factory stays installed after the test that set it and holds the raw address of the seen
// list. Tests that pass a local list therefore end by setting the factory to nullptr.
void usePrompt(const QString& choice, bool accept, QStringList* seen = nullptr)
{
    CPLPreferenceManager::setUserSelectionPromptFactory(
        [choice, accept, seen]() { return std::make_unique<FakePrompt>(choice, accept, seen); });
}

// Asks for the manager on each call instead of keeping a pointer, so calls made after a reload
// reach the manager that is current then.
CPLPreferenceManager* users()
{
    return CHXPreference::getPreferenceManager();
}

// Copies the list the manager hands out; a pointer that is still null after the call reads as no
// users.
QStringList userNames()
{
    QStringList* names = nullptr;
    users()->getAllUserNames(&names);
    return names ? *names : QStringList();
}

} // namespace

// Seven files give three users. ABC.txt and AB.txt count by their plain names, and a.txt.b counts
// as "a", so neither a strict suffix test nor the length rule of addUser applies here. ABCD.txt is
// too long, abc.TXT has its extension in capitals, .txt has no name and notes.md is another type.
TEST(UserListTest, InitialLoad_ProfileNames_OnlyShortTxtFilesAreUsers)
{
    PreferenceRoot root;
    for (const char* name : {"ABC.txt", "AB.txt", "ABCD.txt", "abc.TXT", "a.txt.b", ".txt", "notes.md"})
        root.writeProfile(QString::fromLatin1(name), "*** User Input:\r\n");
    // The profiles are written after the root was set up, so the user list has to be read again to
    // see them.
    root.reload();
    ASSERT_EQ(root.status(), HXS_NO_PROBLEM);
    EXPECT_EQ(userNames(), (QStringList {QStringLiteral("AB"), QStringLiteral("ABC"), QStringLiteral("a")}));
    int count = 0;
    EXPECT_EQ(users()->getUserCount(&count), HXS_NO_PROBLEM);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(users()->getActiveUser(), nullptr);
    // With three users, index 3 is one past the end, and the operator answers null instead of
    // reading beyond the list.
    EXPECT_EQ((*users())[3u], nullptr);
    ASSERT_NE((*users())[0u], nullptr);
    EXPECT_EQ(users()->getUserCount(nullptr), HXS_INVALID_POINTER);
}

TEST(UserListTest, InitialLoad_Folders_MadeWithoutWorldWrite)
{
    PreferenceRoot root;
    ASSERT_EQ(root.status(), HXS_NO_PROBLEM);
    for (const QString& folder : {root.path() + QStringLiteral("/Morvane"), root.programData()}) {
        ASSERT_TRUE(QFileInfo(folder).isDir()) << qPrintable(folder);
        // Qt gives each class of permissions one hex digit: owner 0x7000, user 0x0700, group
        // 0x0070, other 0x0007. The mask drops the owner digit, and the rest reads like the octal
        // mode 0755.
        EXPECT_EQ(QFileInfo(folder).permissions() & 0x0FFF, 0x0755) << qPrintable(folder);
    }
}

TEST(UserListTest, InitialLoad_MissingSupportRoot_Status35)
{
    hxtoolkittest::TemporaryRoot root;
    // Nothing creates this folder, so loading must report a failed start instead of making the
    // support root itself.
    hxformats::setApplicationSupportRoot(root.path() + QStringLiteral("/missing"));
    EXPECT_EQ(CHXPreference::loadPreferences(), HXS_INIT_FAILED);
}

// The two forms of addUser differ in case: the short one stores "abc" as "ABC", while the one with
// a position keeps "xyz" as typed. Both share the same refusals.
TEST(UserListTest, AddUser_Forms_CaseAndLengthRules)
{
    PreferenceRoot root;
    EXPECT_EQ(users()->addUser(QStringLiteral("abc"), QString()), HXS_NO_PROBLEM);
    int position = -1;
    EXPECT_EQ(users()->addUser(QStringLiteral("xyz"), &position, QString()), HXS_NO_PROBLEM);
    // Zero stands for a newly added user, not for index 0: "xyz" is second in the list. For an id
    // that exists already the position is its index plus one, as the next test shows.
    EXPECT_EQ(position, 0);
    EXPECT_EQ(userNames(), (QStringList {QStringLiteral("ABC"), QStringLiteral("xyz")}));
    // Four letters and one letter break the length rule. The other three have an allowed length
    // but hold a slash, a dot or a colon, which would matter once the id becomes part of a file
    // name.
    const struct {
        const char* id;
    } refused[] = {{"ABCD"}, {"A"}, {"../"}, {"a/b"}, {"a:b"}};
    for (const auto& r : refused) {
        EXPECT_EQ(users()->addUser(QString::fromLatin1(r.id), QString()), HXS_INVALID_USER_ID) << r.id;
        EXPECT_EQ(users()->addUser(QString::fromLatin1(r.id), &position, QString()), HXS_INVALID_USER_ID) << r.id;
    }
    EXPECT_EQ(userNames().size(), 2);
}

TEST(UserListTest, AddUser_ExistingId_BecomesActive)
{
    PreferenceRoot root;
    users()->addUser(QStringLiteral("ABC"), QString());
    users()->addUser(QStringLiteral("DEF"), QString());
    int position = -1;
    EXPECT_EQ(users()->addUser(QStringLiteral("DEF"), &position, QString()), HXS_NO_PROBLEM);
    // DEF has index 1, and the position reported for an existing id is one higher, which keeps 0
    // free to mean "new".
    EXPECT_EQ(position, 2);
    EXPECT_EQ(users()->getActiveUserName(), QStringLiteral("DEF"));
    EXPECT_EQ(CHXPreference::getActiveUser(), (*users())[1u]);
    // The short form changes "abc" to capitals first, so it finds the existing ABC and makes it
    // active instead of adding a second user.
    EXPECT_EQ(users()->addUser(QStringLiteral("abc"), QString()), HXS_NO_PROBLEM);
    EXPECT_EQ(users()->getActiveUserName(), QStringLiteral("ABC"));
}

// With one user, index 1 is just out of range, and -1 turned into an unsigned value is the largest
// index there is. Both are refused. That nobody is active at the end also shows that adding a new
// user does not activate it.
TEST(UserListTest, SetActiveUser_OutOfRange_48AndUnchanged)
{
    PreferenceRoot root;
    users()->addUser(QStringLiteral("ABC"), QString());
    EXPECT_EQ(users()->setActiveUser(1u), HXS_INVALID_INPUT);
    EXPECT_EQ(users()->setActiveUser(static_cast<unsigned int>(-1)), HXS_INVALID_INPUT);
    EXPECT_EQ(users()->getActiveUser(), nullptr);
}

// An empty list still gives the prompt one entry, "_none_". Accepting it is no choice of a user:
// the call reports an error and nobody becomes active.
TEST(UserListTest, SelectUser_NoUsers_NoneEntryAndNobodyActive)
{
    PreferenceRoot root;
    QStringList seen;
    usePrompt(QString(), true, &seen);
    EXPECT_EQ(users()->selectUser(QString()), HXS_UNKNOWN_ERROR);
    EXPECT_EQ(seen, QStringList {QStringLiteral("_none_")});
    EXPECT_EQ(users()->getActiveUser(), nullptr);
    // The factory still holds the address of the local list, which ends with this test.
    CPLPreferenceManager::setUserSelectionPromptFactory(nullptr);
}

TEST(UserListTest, SelectUser_AcceptedChoice_Active)
{
    PreferenceRoot root;
    users()->addUser(QStringLiteral("ABC"), QString());
    users()->addUser(QStringLiteral("DEF"), QString());
    QStringList seen;
    usePrompt(QStringLiteral("DEF"), true, &seen);
    // The name passed in is ABC but the prompt picks DEF, so the active user must come from the
    // prompt's answer.
    users()->selectUser(QStringLiteral("ABC"));
    EXPECT_EQ(seen, (QStringList {QStringLiteral("ABC"), QStringLiteral("DEF")}));
    EXPECT_EQ(users()->getActiveUserName(), QStringLiteral("DEF"));

    // The first half left DEF active. Clearing it lets the check below show that a refused prompt
    // activates nobody.
    users()->setActiveUserToNone();
    usePrompt(QStringLiteral("ABC"), false);
    users()->selectUser(QString());
    EXPECT_EQ(users()->getActiveUser(), nullptr);
    CPLPreferenceManager::setUserSelectionPromptFactory(nullptr);
}

TEST(UserListTest, DeleteUsers_Variants_StatusesFilesAndPointers)
{
    PreferenceRoot root;
    CPLPreferenceUser* abc = root.activate(QStringLiteral("ABC"));
    ASSERT_EQ(abc->saveData(), HXS_NO_PROBLEM);
    const QString roiFolder = root.profiles() + QStringLiteral("/ROIs for ABC");
    hxtest::writeFile(roiFolder + QStringLiteral("/ROI_1_ABC.txt"), "roi");
    const QString outside = root.path() + QStringLiteral("/keep");
    hxtest::writeFile(outside + QStringLiteral("/precious.txt"), "x");
    // The link points out of the ROI folder. Removing the folder must take away the link itself
    // and not follow it, or precious.txt would be lost.
    ASSERT_TRUE(QFile::link(outside, roiFolder + QStringLiteral("/link")));

    EXPECT_EQ(users()->deleteUser(QStringLiteral("XYZ")), HXS_ID_NOT_FOUND);
    EXPECT_EQ(users()->deleteActiveUser(), HXS_NO_PROBLEM);
    EXPECT_EQ(users()->getActiveUser(), nullptr);
    // Deleting the active user clears the pointer but not the remembered name; the name goes with
    // setActiveUserToNone, after which deleteActiveUser has nothing to delete and fails.
    EXPECT_EQ(users()->getActiveUserName(), QStringLiteral("ABC"));
    EXPECT_FALSE(QFileInfo::exists(root.userFile(QStringLiteral("ABC"))));
    EXPECT_FALSE(QFileInfo::exists(roiFolder));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious.txt")));
    QString name;
    EXPECT_EQ(abc->getUserName(&name), HXS_NO_PROBLEM); // the removed user stays usable
    EXPECT_EQ(name, QStringLiteral("ABC"));

    users()->setActiveUserToNone();
    EXPECT_EQ(users()->deleteActiveUser(), HXS_UNKNOWN_ERROR);

    users()->addUser(QStringLiteral("DEF"), QString());
    EXPECT_EQ(users()->deleteUser(QStringLiteral("DEF")), HXS_NO_PROBLEM);
    users()->addUser(QStringLiteral("GHI"), QString());
    EXPECT_EQ(users()->deleteAllUsers(), HXS_NO_PROBLEM);
    EXPECT_TRUE(userNames().isEmpty());
}

TEST(UserListTest, LabelSets_TwoBlocksThenNone_ListsAndDefault)
{
    PreferenceRoot root;
    // Text before the first marker is skipped. The first block holds the labels A and B, the
    // second C.
    QString text = QStringLiteral("junk\r\n*** User Label Name Set:\tFirst\r\nA:\t\r\nB:\t\r\n\r\n"
                                  "*** User Label Name Set:\tSecond\r\nC:\t\r\n\r\n");
    EXPECT_EQ(CPLPreferenceManager::loadLabelData(&text), HXS_NO_PROBLEM);
    ASSERT_EQ(CPLPreferenceUser::m_nDataSetCount, 2);
    QString name;
    CPLPreferenceUser::m_pLabelDataSetList.at(1)->getLabelName(&name);
    EXPECT_EQ(name, QStringLiteral("Second"));
    EXPECT_EQ(CPLPreferenceUser::m_pLabelDataSetList.at(0)->getCount(), 2);

    // The label sets are static members, so the two from above are still there. Text without a
    // block replaces them with the one default set instead of adding to them.
    QString none = QStringLiteral("no blocks here");
    EXPECT_EQ(CPLPreferenceManager::loadLabelData(&none), HXS_NO_PROBLEM);
    ASSERT_EQ(CPLPreferenceUser::m_nDataSetCount, 1);
    CPLPreferenceUser::m_pLabelDataSetList.at(0)->getLabelName(&name);
    EXPECT_EQ(name, QStringLiteral("Helvix Universal"));
    EXPECT_EQ(CPLPreferenceUser::m_pLabelDataSetList.at(0)->getCount(), 16);
    EXPECT_EQ(CPLPreferenceManager::loadLabelData(nullptr), HXS_INVALID_POINTER);
}

// A user's ROI folder with hidden entries (files and folders whose names start with a dot) is
// removed completely; a folder that cannot be removed does not undo the deletion: the user is out
// of the list, and the folder stays.
TEST(UserListTest, DeleteUser_HiddenEntriesRemovedAndAFolderThatStaysDoesNotUndoIt)
{
    PreferenceRoot root;
    for (const QString& id : {QStringLiteral("HID"), QStringLiteral("RO")}) {
        CPLPreferenceUser* user = root.activate(id);
        ASSERT_EQ(user->saveData(), HXS_NO_PROBLEM);
        // Leaves nobody active, so both deletions below concern users who are not logged in.
        users()->setActiveUserToNone();
    }
    const QString hidden = root.profiles() + QStringLiteral("/ROIs for HID");
    hxtest::writeFile(hidden + QStringLiteral("/.DS_Store"), "x");
    hxtest::writeFile(hidden + QStringLiteral("/.cache/ROI_1_HID.txt"), "roi");
    hxtest::writeFile(hidden + QStringLiteral("/ROI_2_HID.txt"), "roi");
    EXPECT_EQ(users()->deleteUser(QStringLiteral("HID")), HXS_NO_PROBLEM);
    EXPECT_FALSE(QFileInfo::exists(hidden));

    const QString locked = root.profiles() + QStringLiteral("/ROIs for RO");
    hxtest::writeFile(locked + QStringLiteral("/inner/ROI_1_RO.txt"), "roi");
    ESTATUS status = HXS_UNKNOWN_ERROR;
    {
        hxtest::ReadOnlyFolder readOnly(locked + QStringLiteral("/inner"));
        // If the process could write in spite of the folder's mode, the deletion would succeed and
        // the test would prove nothing.
        ASSERT_TRUE(readOnly.isEffective());
        status = users()->deleteUser(QStringLiteral("RO"));
    }
    EXPECT_EQ(status, HXS_NO_PROBLEM);
    EXPECT_EQ(users()->getUserIndex(QStringLiteral("RO")), -1);
    EXPECT_FALSE(QFileInfo::exists(root.userFile(QStringLiteral("RO"))));
    // Removing a file needs write permission on the folder that holds it, so the read-only inner
    // folder keeps its file while the user is gone from the list.
    EXPECT_TRUE(QFileInfo::exists(locked + QStringLiteral("/inner/ROI_1_RO.txt")));
}

// Loading the preferences again replaces the users it held instead of keeping every earlier copy.
TEST(UserListTest, LoadPreferencesAgain_ReplacesTheUsersItHeld)
{
#if defined(__SANITIZE_ADDRESS__)
    PreferenceRoot root;
    for (const QString& id : {QStringLiteral("AAA"), QStringLiteral("BBB"), QStringLiteral("CCC")}) {
        CPLPreferenceUser* user = root.activate(id);
        ASSERT_EQ(user->saveData(), HXS_NO_PROBLEM);
    }
    root.reload();
    ASSERT_EQ(userNames().size(), 3);
    // A second reload before measuring lets memory that is set up once settle, so the baseline
    // already includes one replacement of the three users.
    root.reload();
    const size_t before = __sanitizer_get_current_allocated_bytes();
    // The limit below is 65536 bytes for 20 rounds, about 3276 bytes a round, so even a small
    // leftover from each reload adds up to a failure.
    for (int i = 0; i < 20; ++i)
        root.reload();
    const size_t after = __sanitizer_get_current_allocated_bytes();
    EXPECT_EQ(userNames().size(), 3);
    // Three profiles of a few kilobytes each: twenty reloads that kept them would hold far more.
    EXPECT_LT(after, before + 64 * 1024) << "grew by " << (after - before) << " bytes";
#else
    GTEST_SKIP() << "needs the allocator statistics of the sanitizer build";
#endif
}
