#include "hxformats/common/PLPlatform.h"
#include "hxtest/TestMain.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>

using namespace hxformats;

class PlatformPaths : public ::testing::Test {
protected:
    void SetUp() override { setApplicationSupportRoot(m_root.path()); }
    void TearDown() override { setApplicationSupportRoot(hxtest::suiteSupportRoot()); }
    QTemporaryDir m_root;
};

TEST_F(PlatformPaths, ProgramDataFolder_LiesBelowTheRoot)
{
    EXPECT_EQ(programDataFolder(), QDir::cleanPath(m_root.path()) + "/Morvane/Helvix");
}

TEST_F(PlatformPaths, SettingsStore_IsAnIniFileInTheProgramDataFolder)
{
    {
        auto settings = createSettingsStore();
        settings->setValue("Current_Version/InstalledVersion", "Acquisition");
    }
    const QString file = programDataFolder() + "/com.morvane.Helvix.ini";
    ASSERT_TRUE(QFileInfo::exists(file));
    QSettings reread(file, QSettings::IniFormat);
    EXPECT_EQ(reread.value("Current_Version/InstalledVersion").toString(), "Acquisition");
}

TEST_F(PlatformPaths, FindFixedName_IgnoresCaseButPrefersExactName)
{
    const QString dir = m_root.path();
    hxtest::writeFile(dir + "/x-ray.tif", "a");
    EXPECT_EQ(QFileInfo(findFixedName(dir, "x-ray.TIF")).fileName(), "x-ray.tif");
    EXPECT_EQ(QFileInfo(fixedNamePath(dir, "missing.TIF")).fileName(), "missing.TIF");
    EXPECT_TRUE(findFixedName(dir, "missing.tif").isEmpty());
    hxtest::writeFile(dir + "/x-ray.TIF", "b");
    EXPECT_EQ(QFileInfo(findFixedName(dir, "x-ray.TIF")).fileName(), "x-ray.TIF");
}

TEST(PathComponents, OnlySingleComponentsAreSafe)
{
    struct Case {
        const char* text;
        bool safe;
    } cases[] = {{"123", true},    {"Click 1.A", true}, {"", false},    {".", false},  {"..", false},
                 {"a/b", false},   {"a\\b", false},     {"c:x", false}, {"..a", true}, {"...", true}};
    for (const Case& c : cases)
        EXPECT_EQ(isSafePathComponent(QString::fromUtf8(c.text)), c.safe) << c.text;
    EXPECT_FALSE(isSafePathComponent(QString(QChar(0))));
}

TEST_F(PlatformPaths, IsPathInside_ResolvesDotsAndLinks)
{
    const QString base = m_root.path() + "/base";
    ASSERT_TRUE(makeFolder(base + "/sub"));
    EXPECT_TRUE(isPathInside(base + "/sub/new.txt", base));
    EXPECT_TRUE(isPathInside(base, base));
    EXPECT_FALSE(isPathInside(base + "/../outside.txt", base));
    EXPECT_FALSE(isPathInside(m_root.path() + "/basement", base));
    ASSERT_TRUE(QFile::link(m_root.path(), base + "/escape"));
    EXPECT_FALSE(isPathInside(base + "/escape/file.txt", base));
}

// A link whose target does not exist yet: a file written through it lands at the target, so the
// link is inside only when the target is. A loop of links is inside nothing.
TEST_F(PlatformPaths, IsPathInside_DanglingLinksJudgedByTheirTarget)
{
    const QString base = m_root.path() + "/base";
    ASSERT_TRUE(makeFolder(base + "/sub"));
    const struct {
        const char* link;
        QString target;
        bool inside;
    } kCases[] = {
        {"/out.xml", m_root.path() + "/outside.xml", false},
        {"/out-deep.xml", m_root.path() + "/missing/folder/outside.xml", false},
        {"/in.xml", base + "/sub/later.xml", true},
        {"/relative-out.xml", QStringLiteral("../outside2.xml"), false},
        {"/relative-in.xml", QStringLiteral("sub/later2.xml"), true},
        {"/chain.xml", base + "/out.xml", false},
        {"/loop-a.xml", base + "/loop-b.xml", false},
        {"/loop-b.xml", base + "/loop-a.xml", false},
    };
    for (const auto& c : kCases)
        ASSERT_TRUE(QFile::link(c.target, base + c.link)) << c.link;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(isPathInside(base + c.link, base), c.inside);
    }
    // The link to a missing folder takes its files with it.
    ASSERT_TRUE(QFile::link(m_root.path() + "/gone", base + "/gone"));
    EXPECT_FALSE(isPathInside(base + "/gone/file.xml", base));
    EXPECT_FALSE(QFileInfo::exists(m_root.path() + "/outside.xml"));
}

// A file moved or removed inside a folder: the folder on the way and the last name are judged
// where the file is put or removed, so a link swapped in after an earlier check leads nowhere
// outside.
TEST_F(PlatformPaths, MoveAndRemoveInside_LinksSwappedInLeadNowhereOutside)
{
    const QString base = m_root.path() + "/base";
    const QString outside = m_root.path() + "/outside";
    ASSERT_TRUE(makeFolder(base + "/Results"));
    ASSERT_TRUE(makeFolder(outside));
    const auto staged = [&](const QByteArray& bytes) {
        const QString path = m_root.path() + "/staged.xml";
        hxtest::writeFile(path, bytes);
        return path;
    };

    // Plain case: the file lands with its bytes, 0644, and the source goes.
    QString source = staged("result");
    ASSERT_TRUE(moveFileInside(source, base, "Results/a.xml"));
    EXPECT_EQ(hxtest::readFile(base + "/Results/a.xml"), QByteArray("result"));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_FALSE(QFileInfo(base + "/Results/a.xml").permissions() & (QFile::WriteGroup | QFile::WriteOther));

    // The results folder swapped for a link to a folder outside: nothing goes there.
    ASSERT_TRUE(QDir().rename(base + "/Results", base + "/Moved"));
    ASSERT_TRUE(QFile::link(outside, base + "/Results"));
    hxtest::writeFile(outside + "/a.xml", "outside");
    source = staged("result");
    EXPECT_FALSE(moveFileInside(source, base, "Results/b.xml"));
    EXPECT_FALSE(removeFileInside(base, "Results/a.xml"));
    EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden), QStringList{"a.xml"});
    EXPECT_EQ(hxtest::readFile(outside + "/a.xml"), QByteArray("outside"));
    EXPECT_TRUE(QFileInfo::exists(source));

    // A link on the way is not followed even when it points inside.
    ASSERT_TRUE(QFile::remove(base + "/Results"));
    ASSERT_TRUE(QFile::link("Moved", base + "/Results"));
    EXPECT_FALSE(moveFileInside(source, base, "Results/b.xml"));
    EXPECT_FALSE(QFileInfo::exists(base + "/Moved/b.xml"));
    ASSERT_TRUE(QFile::remove(base + "/Results"));
    ASSERT_TRUE(QDir().rename(base + "/Moved", base + "/Results"));

    // The last name swapped for a link to a file outside: the move replaces the link and the
    // removal removes the link; the file outside keeps its bytes.
    ASSERT_TRUE(QFile::link(outside + "/a.xml", base + "/Results/c.xml"));
    ASSERT_TRUE(moveFileInside(staged("new"), base, "Results/c.xml"));
    EXPECT_FALSE(QFileInfo(base + "/Results/c.xml").isSymLink());
    EXPECT_EQ(hxtest::readFile(base + "/Results/c.xml"), QByteArray("new"));
    ASSERT_TRUE(QFile::link(outside + "/a.xml", base + "/Results/d.xml"));
    EXPECT_TRUE(removeFileInside(base, "Results/d.xml"));
    EXPECT_FALSE(QFileInfo(base + "/Results/d.xml").isSymLink());
    EXPECT_EQ(hxtest::readFile(outside + "/a.xml"), QByteArray("outside"));

    // Names that leave the folder by themselves are refused; a missing entry counts as removed.
    for (const char* name : {"../outside/a.xml", "/etc/passwd", "Results/../../outside/a.xml", "Results/", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(moveFileInside(staged("x"), base, QString::fromUtf8(name)));
        EXPECT_FALSE(removeFileInside(base, QString::fromUtf8(name)));
    }
    EXPECT_TRUE(removeFileInside(base, "Results/missing.xml"));
    EXPECT_EQ(hxtest::readFile(outside + "/a.xml"), QByteArray("outside"));
}

TEST_F(PlatformPaths, MakeFolder_CreatesParentsNotWorldWritable)
{
    const QString deep = m_root.path() + "/a/b/c";
    ASSERT_TRUE(makeFolder(deep));
    for (const QString& p : {m_root.path() + "/a", deep}) {
        const QFile::Permissions perms = QFileInfo(p).permissions();
        EXPECT_FALSE(perms & QFile::WriteOther) << p.toStdString();
        EXPECT_FALSE(perms & QFile::WriteGroup) << p.toStdString();
    }
}

// A save whose last buffered bytes cannot be written (a full disk) leaves the target as it was:
// Qt's commit() alone would put the short file in place. The records library saves this way.
TEST(SaveFiles, CommitOnAFullDisk_TargetKeptAndFailureReported)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("record.txt"));
    hxtest::writeFile(target, "the record as it was\n");
    const QByteArray big(6000, 'x');
    {
        hxtest::FileSizeLimit full(1000);
        QSaveFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(big), big.size()); // buffered: the failure shows when it is written out
        EXPECT_FALSE(hxformats::commitSaveFile(file));
    }
    EXPECT_EQ(hxtest::readFile(target), QByteArray("the record as it was\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("record.txt")});

    QSaveFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(big);
    EXPECT_TRUE(hxformats::commitSaveFile(file));
    EXPECT_EQ(hxtest::readFile(target), big);
}
