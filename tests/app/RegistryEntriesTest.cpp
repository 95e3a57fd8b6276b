// The settings entries file: which entries reach the settings store, and when the file goes.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "application/HXSRegistryEntries.h"

#include "AppTestSupport.h"

#include "hxformats/common/PLPlatform.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Builds one entry block with CRLF line ends and a tab after each key. A null group leaves the
// Group line out, so the value is expected under its bare name: entry(1, nullptr, "A", "1") should
// give the key "A", while a group "G" would give "G/A".
QByteArray entry(int n, const char* group, const char* value, const char* data)
{
    // The number is free to choose, so a caller can leave a hole in the numbering, as the "gap"
    // case does with 1, 2 and 4.
    QByteArray text = "*** Registry Entry " + QByteArray::number(n) + ":\r\n";
    text += "Domain:\tMorvane\r\nProduct:\tHelvix\r\n";
    if (group)
        text += QByteArray("Group:\t") + group + "\r\n";
    // The empty line at the end closes the block, which lets callers join several entries with a
    // plain +.
    text += QByteArray("Value:\t") + value + "\r\n" + "Data:\t" + data + "\r\n\r\n";
    return text;
}

// allKeys() also lists the keys inside groups, written as "group/key", so an empty result means
// that nothing was stored at any level.
QStringList keysOf(QSettings& store)
{
    QStringList keys = store.allKeys();
    keys.sort();
    return keys;
}

} // namespace

// Runs each file text against a settings store of its own. The .dat and .ini files carry the case
// name, so a key left by one case cannot make another pass.
TEST(RegistryEntriesTest, ApplyRegistryEntries_Files_AppliedEntriesAndReports)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray text;
        QStringList applied;
        // Counts the skip reports that say "numbered above". In the "gap" case entry 3 is missing:
        // 1 and 2 are applied, and 4 is expected to be reported once.
        int skippedAboveCount;
    } cases[] = {
        {"gap", entry(1, nullptr, "A", "1") + entry(2, nullptr, "B", "2") + entry(4, nullptr, "D", "4"),
         {QStringLiteral("A"), QStringLiteral("B")}, 1},
        {"other section", "*** Notes:\r\nText:\tx\r\n\r\n" + entry(1, nullptr, "A", "1") + entry(2, nullptr, "B", "2"),
         {QStringLiteral("A"), QStringLiteral("B")}, 0},
        {"case", QByteArray("*** REGISTRY ENTRY 1:\r\nvalue:\tA\r\ndata:\t1\r\n\r\n"), {QStringLiteral("A")}, 0},
        {"group", entry(1, "Current_Version", "InstalledVersion", "Acquisition"),
         {QStringLiteral("Current_Version/InstalledVersion")}, 0},
    };
    for (const auto& c : cases) {
        const QString path = dir.path() + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".dat");
        hxtest::writeFile(path, c.text);
        QSettings store(dir.path() + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".ini"), QSettings::IniFormat);
        const hxapp::SRegistryEntriesResult result = hxapp::applyRegistryEntries(path, store);
        EXPECT_TRUE(result.bLoaded) << c.name;
        // The list comparison is sensitive to order, so entries must be reported in the order of
        // their numbers.
        EXPECT_EQ(result.lstApplied, c.applied) << c.name;
        // Other skip reports are not counted, so they do not affect the outcome of a case.
        int above = 0;
        for (const QString& skipped : result.lstSkipped)
            above += skipped.contains(QLatin1String("numbered above")) ? 1 : 0;
        EXPECT_EQ(above, c.skippedAboveCount) << c.name;
    }
    // The loop's store on this path has been destroyed by now, and QSettings writes pending
    // changes when destroyed. A new object on the same file therefore checks the stored value and
    // not only the report.
    QSettings grouped(dir.path() + QStringLiteral("/group.ini"), QSettings::IniFormat);
    EXPECT_EQ(grouped.value(QStringLiteral("Current_Version/InstalledVersion")).toString(), QStringLiteral("Acquisition"));
}

TEST(RegistryEntriesTest, ApplyRegistryEntries_CommentAfterValue_StoredWithoutCommentAndBlanks)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/entries.dat");
    // The data has two blanks after the tab and three before the remark; only "Text" may remain.
    hxtest::writeFile(path, "*** Registry Entry 1:\r\nGroup:\tG\r\nValue:\tKey\r\nData:\t  Text   # a remark\r\n\r\n");
    QSettings store(dir.path() + QStringLiteral("/store.ini"), QSettings::IniFormat);
    hxapp::applyRegistryEntries(path, store);
    EXPECT_EQ(store.value(QStringLiteral("G/Key")).toString(), QStringLiteral("Text"));
}

TEST(RegistryEntriesTest, ApplyRegistryEntries_WritableByOthers_NothingApplied)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/entries.dat");
    hxtest::writeFile(path, entry(1, nullptr, "A", "1"));
    // setPermissions replaces the whole set. The owner keeps read and write access, so a refusal
    // cannot come from the file being unreadable.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                    | QFileDevice::WriteOther);
    QSettings store(dir.path() + QStringLiteral("/store.ini"), QSettings::IniFormat);
    const hxapp::SRegistryEntriesResult result = hxapp::applyRegistryEntries(path, store);
    EXPECT_FALSE(result.bTrusted);
    // The report and the store are checked separately, since the result alone would not show a key
    // written without being listed.
    EXPECT_TRUE(result.lstApplied.isEmpty());
    EXPECT_TRUE(keysOf(store).isEmpty());
}

TEST(RegistryEntriesTest, LoadMacRegistryEntries_StartUp_AppliesThenDeletesFile)
{
    apptest::ScopedSupportRoot root;
    const QString entries = hxapp::registryEntriesFilePath();
    hxtest::writeFile(entries, entry(1, "Current_Version", "InstalledVersion", "Acquisition"));
    getApp()->loadMacRegistryEntries();
    EXPECT_FALSE(QFileInfo::exists(entries)) << "the file is applied once";
    // Opened after the run, so it reads what the run left behind.
    std::unique_ptr<QSettings> store = hxformats::createSettingsStore();
    EXPECT_EQ(store->value(QStringLiteral("Current_Version/InstalledVersion")).toString(), QStringLiteral("Acquisition"));

    // A file that no entry could be written from is kept when the store cannot be written.
    hxtest::writeFile(entries, entry(1, nullptr, "B", "2"));
    const QString storePath = hxformats::programDataFolder() + QLatin1Char('/') + hxformats::settingsStoreFileName();
    // mkpath cannot create a folder where a file of that name exists, so the store file goes
    // first.
    QFile::remove(storePath);
    QDir().mkpath(storePath); // a folder where the store file belongs: the store cannot be written
    getApp()->loadMacRegistryEntries();
    EXPECT_TRUE(QFileInfo::exists(entries)) << "the entries are kept when the store was not written";
}

// At start-up an entries file that others than its owner could have written is not trusted: no
// entry reaches the store, the file stays where it is for its owner to look at, and the log says
// why.
TEST(RegistryEntriesTest, LoadMacRegistryEntries_FileWritableByOthers_NeitherAppliedNorDeleted)
{
    apptest::ScopedSupportRoot root;
    const QString entries = hxapp::registryEntriesFilePath();
    hxtest::writeFile(entries, entry(1, "Current_Version", "InstalledVersion", "Planted"));
    // Each write permission is tried alone on top of read access for everybody. The file is
    // written once before the loop, so the second turn needs the first to have kept it.
    for (const QFileDevice::Permissions extra : {QFileDevice::WriteOther, QFileDevice::WriteGroup}) {
        SCOPED_TRACE(extra == QFileDevice::WriteOther ? "others" : "group");
        ASSERT_TRUE(QFile::setPermissions(entries, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                       | QFileDevice::ReadOther | extra));
        // Comparing the bytes also catches a file that is still there but was changed.
        const QByteArray before = hxtest::readFile(entries);
        // A new capture for each turn, so the expected single warning belongs to one run.
        apptest::LogCapture log;
        getApp()->loadMacRegistryEntries();
        EXPECT_EQ(hxtest::readFile(entries), before) << "the file was not kept";
        std::unique_ptr<QSettings> store = hxformats::createSettingsStore();
        EXPECT_FALSE(store->contains(QStringLiteral("Current_Version/InstalledVersion")));
        EXPECT_EQ(log.messages(QStringLiteral("Warning"))
                      .filter(QStringLiteral("the file can be written by others than its owner"))
                      .size(),
                  1)
            << log.messages().join('\n').toStdString();
    }
}
