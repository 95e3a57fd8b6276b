// A file written beside its target under a unique temporary name and put in the target's place:
// the target's mode kept (0644 for a new one), a read-only target refused and left as it was, the
// temporary file removed on every road that does not commit it, and no other file of the folder
// touched, a user's own file named like a fixed temporary name included.

#include "hxformats/common/FileBeside.h"
#include "hxtest/TestMain.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using hxformats::CFileBeside;

namespace {

/// The user's own files beside the target, whose names a fixed temporary name might take.
const char* const kOwnFiles[] = {"surface.xmh.part", ".surface.xmh", "surface.xmh~"};

void writeOwnFiles(const QDir& dir)
{
    for (const char* name : kOwnFiles)
        hxtest::writeFile(dir.filePath(QString::fromLatin1(name)), QByteArray("own ") + name);
}

void expectOwnFilesKept(const QDir& dir)
{
    for (const char* name : kOwnFiles)
        EXPECT_EQ(hxtest::readFile(dir.filePath(QString::fromLatin1(name))), QByteArray("own ") + name) << name;
}

} // namespace

TEST(FileBeside, Commit_TakesTheTargetsPlaceAndMode)
{
    // Mode 0: no earlier file, the new one gets 0644.
    for (const int nMode : {0, 0600, 0664, 0640}) {
        SCOPED_TRACE(nMode);
        QTemporaryDir root;
        QDir dir(root.path());
        const QString target = dir.filePath(QStringLiteral("surface.xmh"));
        if (nMode != 0) {
            hxtest::writeFile(target, "earlier");
            ASSERT_TRUE(hxtest::setFileMode(target, nMode));
        }
        writeOwnFiles(dir);
        QString strWritten;
        {
            CFileBeside file(target);
            ASSERT_TRUE(file.isReady());
            EXPECT_FALSE(file.isRefused());
            strWritten = file.path();
            // Hidden, in the target's folder, with the target's suffix, and none of the user's names.
            EXPECT_EQ(QFileInfo(strWritten).absolutePath(), QFileInfo(target).absolutePath());
            EXPECT_TRUE(QFileInfo(strWritten).fileName().startsWith(QLatin1Char('.')));
            EXPECT_TRUE(strWritten.endsWith(QLatin1String(".xmh")));
            for (const char* name : kOwnFiles)
                EXPECT_NE(QFileInfo(strWritten).fileName(), QString::fromLatin1(name));
            hxtest::writeFile(strWritten, "new");
            // The target stays as it was until the commit.
            EXPECT_EQ(QFile::exists(target), nMode != 0);
            ASSERT_TRUE(file.commit());
            EXPECT_TRUE(file.path().isEmpty());
        }
        EXPECT_EQ(hxtest::readFile(target), QByteArray("new"));
        EXPECT_EQ(hxtest::fileMode(target), nMode != 0 ? nMode : 0644);
        EXPECT_FALSE(QFile::exists(strWritten));
        expectOwnFilesKept(dir);
        EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden).size(), 4);
    }
}

TEST(FileBeside, ReadOnlyTarget_RefusedNothingMadeTargetKept)
{
    QTemporaryDir root;
    QDir dir(root.path());
    const QString target = dir.filePath(QStringLiteral("surface.xmh"));
    hxtest::writeFile(target, "earlier");
    ASSERT_TRUE(hxtest::setFileMode(target, 0444));
    writeOwnFiles(dir);
    {
        CFileBeside file(target);
        EXPECT_TRUE(file.isRefused());
        EXPECT_FALSE(file.isReady());
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ(hxtest::readFile(target), QByteArray("earlier"));
    EXPECT_EQ(hxtest::fileMode(target), 0444);
    expectOwnFilesKept(dir);
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST(FileBeside, DiscardedOrDropped_TemporaryGoneTargetKept)
{
    for (const bool bDiscard : {true, false}) {
        SCOPED_TRACE(bDiscard);
        QTemporaryDir root;
        QDir dir(root.path());
        const QString target = dir.filePath(QStringLiteral("surface.xmh"));
        hxtest::writeFile(target, "earlier");
        writeOwnFiles(dir);
        QString strWritten;
        {
            CFileBeside file(target);
            ASSERT_TRUE(file.isReady());
            strWritten = file.path();
            hxtest::writeFile(strWritten, "half");
            if (bDiscard) {
                file.discard();
                EXPECT_FALSE(file.isReady());
                EXPECT_FALSE(file.commit());
            }
        }
        EXPECT_FALSE(QFile::exists(strWritten));
        EXPECT_EQ(hxtest::readFile(target), QByteArray("earlier"));
        expectOwnFilesKept(dir);
        EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden).size(), 4);
    }
}

// A commit whose rename cannot happen (the target's name is a folder): false, the temporary file
// removed, the folder as it was. A folder that cannot take a new file gives no temporary file.
TEST(FileBeside, RenameFailsOrFolderMissing_FalseAndNothingLeft)
{
    QTemporaryDir root;
    QDir dir(root.path());
    const QString target = dir.filePath(QStringLiteral("taken"));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("taken")));
    hxtest::writeFile(target + QStringLiteral("/inside"), "kept");
    {
        CFileBeside file(target);
        ASSERT_TRUE(file.isReady());
        hxtest::writeFile(file.path(), "new");
        EXPECT_FALSE(file.commit());
        EXPECT_TRUE(file.path().isEmpty());
    }
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(hxtest::readFile(target + QStringLiteral("/inside")), QByteArray("kept"));
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden), QStringList());

    CFileBeside missing(dir.filePath(QStringLiteral("no folder/surface.xmh")));
    EXPECT_FALSE(missing.isReady());
    EXPECT_FALSE(missing.isRefused());
    EXPECT_FALSE(missing.commit());
}

// Any target name the file system takes (255 bytes in UTF-8) gives a temporary name it takes too:
// the base name is cut for a long suffix, between whole characters of any script, and the suffix
// is kept whole wherever it fits beside the fixed parts of the name.
TEST(FileBeside, LongTargetNames_TemporaryNameWithinTheLimitSuffixKeptWhereItFits)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct {
        const char* pszName;
        QString strTarget;
        bool bSuffixKept;
    } rows[] = {
        {"a suffix too long to keep", QStringLiteral("a.") + QString(250, QLatin1Char('x')), false},
        {"a long suffix beside a long base", QString(50, QLatin1Char('b')) + QLatin1Char('.') + QString(200, QLatin1Char('x')), true},
        {"a long non-ASCII name", QString::fromUtf8("\xE5\xAE\x9E").repeated(60) + QLatin1Char('.') + QString::fromUtf8("\xE6\x95\xB0\xE6\x8D\xAE").repeated(12), true},
        {"a long non-ASCII suffix", QStringLiteral("a.") + QString::fromUtf8("\xC3\xA9").repeated(120), true},
        {"a suffix beyond the basic plane too long to keep", QStringLiteral("a.") + emoji.repeated(63), false},
        {"characters beyond the basic plane", QLatin1Char('a') + emoji.repeated(63) + QStringLiteral(".t"), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszName);
        ASSERT_LE(row.strTarget.toUtf8().size(), 255);
        QTemporaryDir root;
        QDir dir(root.path());
        const QString target = dir.filePath(row.strTarget);
        {
            CFileBeside file(target);
            ASSERT_TRUE(file.isReady());
            const QString name = QFileInfo(file.path()).fileName();
            EXPECT_LE(name.toUtf8().size(), 255) << name.toStdString();
            EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name) << "a character was cut in two";
            EXPECT_TRUE(name.startsWith(QLatin1Char('.')));
            EXPECT_EQ(QFileInfo(file.path()).absolutePath(), QFileInfo(target).absolutePath());
            EXPECT_EQ(name.endsWith(QLatin1Char('.') + QFileInfo(target).suffix()), row.bSuffixKept) << name.toStdString();
            hxtest::writeFile(file.path(), "new");
            ASSERT_TRUE(file.commit());
        }
        EXPECT_EQ(hxtest::readFile(target), QByteArray("new"));
        EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden), QStringList{row.strTarget});
    }
}
