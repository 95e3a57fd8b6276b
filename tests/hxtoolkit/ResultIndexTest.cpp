// The index of saved results in a sequence's XML folder: saving, overwriting, loading, renaming
// and deleting through the real index file, the failures that must leave the old file and the old
// index as they were, and stored names that lead out of the folder.

#include "hxtoolkit/results/CHXResultIndex.h"

#include "hxtest/EnforcedFileModes.h"
#include "hxtest/HostileResultEntries.h"
#include "hxtest/RefusedMenuNames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString& strPath)
{
    QFile oFile(strPath);
    return oFile.open(QIODevice::ReadOnly) ? oFile.readAll() : QByteArray();
}

std::function<bool(const QString&)> writing(const QByteArray& baBody)
{
    return [baBody](const QString& strPath) {
        QFile oFile(strPath);
        return oFile.open(QIODevice::WriteOnly) && oFile.write(baBody) == baBody.size();
    };
}

const QDateTime kMoment(QDate(2026, 12, 19), QTime(17, 5, 9));

struct IndexFixture : ::testing::Test {
    QTemporaryDir oDir;
    QString xml() const { return oDir.filePath(QStringLiteral("Seq/XML")); }
    CHXResultIndex index() const { return CHXResultIndex(xml(), CHXResultIndex::tomographyKind(QStringLiteral("QTOM"))); }

    QString save(const QString& strName, const QByteArray& baBody, bool bOnRequest = false, bool bYes = true)
    {
        CHXResultIndex oIndex = index();
        CHXResultIndex::SavePlan oPlan;
        QString strError, strFile;
        if (!oIndex.planSave(strName, bOnRequest, [bYes](const QString&) { return bYes; }, oPlan, strError))
            return QString();
        if (!oIndex.commitSave(oPlan, writing(baBody), strFile, strError, kMoment))
            return QString();
        return strFile;
    }
};

} // namespace

TEST_F(IndexFixture, Save_NewEntryNamesFileAndRereadsByNameIgnoringCase)
{
    const QString strFile = save(QStringLiteral("QTOM_1(new)"), "one");
    EXPECT_EQ(strFile, QStringLiteral("QTOMResults/QTOM-20261219-170509.xml"));
    EXPECT_EQ(index().menuNames(), QStringList{QStringLiteral("QTOM_1")});
    const QByteArray baIndex = readAll(xml() + QStringLiteral("/QTOM.txt"));
    EXPECT_TRUE(baIndex.contains("*** QTOM 1:")) << baIndex.constData();
    EXPECT_TRUE(baIndex.contains("QTOMResults/QTOM-20261219-170509.xml"));
    QString strError;
    const QString strPath = index().resultPath(QStringLiteral("qtom_1"), strError);
    EXPECT_EQ(readAll(strPath), QByteArray("one"));
    EXPECT_TRUE(index().resultPath(QStringLiteral("QTOM_2"), strError).isEmpty());
    EXPECT_EQ(strError, QStringLiteral("Unable to load QTOM analysis data"));
}

// A name the index would read back as another one is refused with the character named before
// anything is made on disk: the first refused save of a sequence leaves no "XML" folder.
TEST_F(IndexFixture, RefusedName_FirstSave_NoFolderMade)
{
    for (const hxtest::RefusedMenuName& c : hxtest::refusedMenuNames()) {
        SCOPED_TRACE(c.what);
        CHXResultIndex::SavePlan oPlan;
        QString strError;
        EXPECT_FALSE(index().planSave(c.name, false, {}, oPlan, strError));
        EXPECT_EQ(strError, c.message);
        EXPECT_FALSE(QFileInfo::exists(xml()));
        EXPECT_FALSE(QFileInfo::exists(oDir.filePath(QStringLiteral("Seq"))));
    }
    EXPECT_FALSE(save(QStringLiteral("Accepted"), "a").isEmpty());
    EXPECT_TRUE(QFileInfo(xml()).isDir());
}

TEST_F(IndexFixture, TwoSavesInOneSecond_TwoFiles)
{
    const QString strFirst = save(QStringLiteral("A"), "a");
    const QString strSecond = save(QStringLiteral("B"), "b");
    ASSERT_FALSE(strFirst.isEmpty());
    ASSERT_FALSE(strSecond.isEmpty());
    EXPECT_NE(strFirst, strSecond);
    QString strError;
    EXPECT_EQ(readAll(index().resultPath(QStringLiteral("A"), strError)), QByteArray("a"));
    EXPECT_EQ(readAll(index().resultPath(QStringLiteral("B"), strError)), QByteArray("b"));
}

TEST_F(IndexFixture, SaveUnderExistingName_YesOverwritesNoKeepsOnRequestTakesNextAutoName)
{
    const QString strOld = save(QStringLiteral("Liver"), "old");
    ASSERT_FALSE(strOld.isEmpty());
    // Same name with other case: a second entry.
    EXPECT_FALSE(save(QStringLiteral("liver"), "case").isEmpty());
    EXPECT_EQ(index().menuNames().size(), 2);
    // No: nothing changes.
    const QByteArray baIndex = readAll(index().indexPath());
    EXPECT_TRUE(save(QStringLiteral("Liver"), "declined", false, false).isEmpty());
    EXPECT_EQ(readAll(index().indexPath()), baIndex);
    // On request: the next automatic name, never a question.
    EXPECT_FALSE(save(QStringLiteral("Liver"), "asked", true, false).isEmpty());
    EXPECT_TRUE(index().menuNames().contains(QStringLiteral("QTOM_1")));
    // Yes: the entry keeps its place and points at a new file; the old file goes.
    const QString strNew = save(QStringLiteral("Liver"), "new");
    ASSERT_FALSE(strNew.isEmpty());
    EXPECT_NE(strNew, strOld);
    EXPECT_FALSE(QFileInfo::exists(xml() + QLatin1Char('/') + strOld));
    EXPECT_EQ(index().menuNames().first(), QStringLiteral("Liver"));
    QString strError;
    EXPECT_EQ(readAll(index().resultPath(QStringLiteral("Liver"), strError)), QByteArray("new"));
}

TEST_F(IndexFixture, FailedWrite_OldFileAndIndexByteIdentical)
{
    const QString strOld = save(QStringLiteral("Liver"), "old");
    ASSERT_FALSE(strOld.isEmpty());
    const QByteArray baIndex = readAll(index().indexPath());
    CHXResultIndex oIndex = index();
    CHXResultIndex::SavePlan oPlan;
    QString strError, strFile;
    ASSERT_TRUE(oIndex.planSave(QStringLiteral("Liver"), false, [](const QString&) { return true; }, oPlan, strError));
    EXPECT_TRUE(oPlan.overwrite);
    EXPECT_FALSE(oIndex.commitSave(oPlan, [](const QString&) { return false; }, strFile, strError, kMoment));
    EXPECT_EQ(strError, QStringLiteral("QTOM Analysis saving failed."));
    EXPECT_EQ(readAll(index().indexPath()), baIndex);
    EXPECT_EQ(readAll(xml() + QLatin1Char('/') + strOld), QByteArray("old"));
    EXPECT_EQ(QDir(xml() + QStringLiteral("/QTOMResults")).entryList(QDir::Files).size(), 1);
}

// The results folder swapped for a link to a folder outside while the result is being written
// (after the save checked where the file goes): the file does not go there, the save fails and the
// index is as it was; swapped back, a save and a delete work again. Delete after the same swap
// removes nothing outside.
TEST_F(IndexFixture, ResultsFolderSwappedForALinkDuringTheSave_NothingWrittenOrDeletedOutside)
{
    ASSERT_FALSE(save(QStringLiteral("Kept"), "kept").isEmpty());
    const QString strResults = xml() + QStringLiteral("/QTOMResults");
    const QString strOutside = oDir.filePath(QStringLiteral("outside"));
    const QString strAway = oDir.filePath(QStringLiteral("away"));
    ASSERT_TRUE(QDir().mkpath(strOutside));
    const QByteArray baIndex = readAll(index().indexPath());
    const auto swapIn = [&] {
        return QDir().rename(strResults, strAway) && QFile::link(strOutside, strResults);
    };
    const auto swapBack = [&] { return QFile::remove(strResults) && QDir().rename(strAway, strResults); };

    CHXResultIndex oIndex = index();
    CHXResultIndex::SavePlan oPlan;
    QString strError, strFile;
    ASSERT_TRUE(oIndex.planSave(QStringLiteral("Swapped"), false, {}, oPlan, strError));
    bool bSwapped = false;
    const auto writer = [&](const QString& strPath) {
        bSwapped = swapIn();
        return writing("swapped")(strPath);
    };
    EXPECT_FALSE(oIndex.commitSave(oPlan, writer, strFile, strError, kMoment));
    ASSERT_TRUE(bSwapped);
    EXPECT_EQ(strError, QStringLiteral("QTOM Analysis saving failed."));
    EXPECT_TRUE(QDir(strOutside).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_EQ(readAll(index().indexPath()), baIndex);

    // Delete through the swapped folder: a file of the stored name outside stays.
    const QString strKeptFile = index().storedFileName(QStringLiteral("Kept")).section(QLatin1Char('/'), 1);
    {
        QFile oFile(strOutside + QLatin1Char('/') + strKeptFile);
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(index().remove(QStringLiteral("Kept"), strError));
    EXPECT_TRUE(QFileInfo::exists(strOutside + QLatin1Char('/') + strKeptFile));
    EXPECT_EQ(readAll(index().indexPath()), baIndex);

    ASSERT_TRUE(swapBack());
    EXPECT_FALSE(save(QStringLiteral("Again"), "again").isEmpty());
    EXPECT_TRUE(index().remove(QStringLiteral("Kept"), strError)) << strError.toStdString();
    EXPECT_EQ(index().menuNames(), QStringList{QStringLiteral("Again")});
    EXPECT_EQ(readAll(index().resultPath(QStringLiteral("Again"), strError)), QByteArray("again"));
}

TEST_F(IndexFixture, FirstSaveFails_NoEmptyFolderLeftBehind)
{
    // A sequence without saved results: a save whose writer fails leaves neither the "XML"
    // folder nor its results folder behind, as they were not there before.
    CHXResultIndex oIndex = index();
    CHXResultIndex::SavePlan oPlan;
    QString strError, strFile;
    ASSERT_TRUE(oIndex.planSave(QStringLiteral("QTOM_1"), false, [](const QString&) { return true; }, oPlan, strError));
    EXPECT_FALSE(oIndex.commitSave(oPlan, [](const QString&) { return false; }, strFile, strError, kMoment));
    EXPECT_FALSE(QFileInfo::exists(xml() + QStringLiteral("/QTOMResults")));
    EXPECT_FALSE(QFileInfo::exists(xml()));
    // With a saved result there, the failed save keeps both folders and what they hold.
    ASSERT_FALSE(save(QStringLiteral("Liver"), "old").isEmpty());
    ASSERT_TRUE(oIndex.planSave(QStringLiteral("Kidney"), false, [](const QString&) { return true; }, oPlan, strError));
    EXPECT_FALSE(oIndex.commitSave(oPlan, [](const QString&) { return false; }, strFile, strError, kMoment));
    EXPECT_EQ(QDir(xml() + QStringLiteral("/QTOMResults")).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(index().indexPath()));
}

TEST_F(IndexFixture, ReadOnlyResultsFolder_SaveFailsAndNothingChanges)
{
    ASSERT_FALSE(save(QStringLiteral("A"), "a").isEmpty());
    const QString strResults = xml() + QStringLiteral("/QTOMResults");
    const QByteArray baIndex = readAll(index().indexPath());
    const QStringList lstBefore = QDir(strResults).entryList(QDir::Files | QDir::Hidden);
    QFile::setPermissions(strResults, QFile::ReadOwner | QFile::ExeOwner);
    {
        // The mode holds also when the test runs as root.
        hxtest::EnforcedFileModes oModes;
        ASSERT_FALSE(QFileInfo(strResults).isWritable());
        EXPECT_TRUE(save(QStringLiteral("B"), "b").isEmpty());
    }
    QFile::setPermissions(strResults, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readAll(index().indexPath()), baIndex);
    EXPECT_EQ(QDir(strResults).entryList(QDir::Files | QDir::Hidden), lstBefore);
}

TEST_F(IndexFixture, StoredNamesOutsideTheResultsFolder_Refused)
{
    ASSERT_TRUE(QDir().mkpath(xml() + QStringLiteral("/QTOMResults")));
    QFile oOutside(xml() + QStringLiteral("/x.xml"));
    ASSERT_TRUE(oOutside.open(QIODevice::WriteOnly));
    oOutside.close();
    QFile oIndex(xml() + QStringLiteral("/QTOM.txt"));
    ASSERT_TRUE(oIndex.open(QIODevice::WriteOnly));
    oIndex.write("*** QTOM 1:\t\nMenuName:\tUp\nFileName:\tQTOMResults/../x.xml\n\n"
                 "*** QTOM 2:\t\nMenuName:\tSide\nFileName:\tx.xml\n\n"
                 "*** QTOM 3:\t\nMenuName:\tMissing\nFileName:\tQTOMResults/gone.xml\n\n");
    oIndex.close();
    const QByteArray baIndex = readAll(index().indexPath());
    for (const char* pszName : {"Up", "Side", "Missing"}) {
        QString strError;
        EXPECT_TRUE(index().resultPath(QString::fromLatin1(pszName), strError).isEmpty()) << pszName;
        EXPECT_EQ(strError, QStringLiteral("Unable to load QTOM analysis data"));
    }
    EXPECT_EQ(readAll(index().indexPath()), baIndex);
    // Deleting the entry with a missing file still removes its section.
    QString strError;
    EXPECT_TRUE(index().remove(QStringLiteral("missing"), strError));
    EXPECT_EQ(index().menuNames(), (QStringList{QStringLiteral("Up"), QStringLiteral("Side")}));
    EXPECT_TRUE(QFileInfo::exists(xml() + QStringLiteral("/x.xml")));
}

TEST_F(IndexFixture, RenameAndDelete_ByNameIgnoringCase)
{
    const QString strFile = save(QStringLiteral("Liver"), "l");
    ASSERT_FALSE(save(QStringLiteral("Kidney"), "k").isEmpty());
    QString strError;
    EXPECT_EQ(index().rename(QStringLiteral("LIVER"), QStringLiteral("kidney"), strError), CHXResultIndex::NameTaken);
    EXPECT_EQ(strError, QStringLiteral("Result \"kidney\" already exists. Please choose a different name."));
    EXPECT_EQ(index().rename(QStringLiteral("Spleen"), QStringLiteral("X"), strError), CHXResultIndex::RenameFailed);
    EXPECT_EQ(index().rename(QStringLiteral("liver"), QStringLiteral("Heart"), strError), CHXResultIndex::Renamed);
    EXPECT_EQ(index().menuNames(), (QStringList{QStringLiteral("Heart"), QStringLiteral("Kidney")}));
    EXPECT_EQ(readAll(index().resultPath(QStringLiteral("heart"), strError)), QByteArray("l"));
    EXPECT_FALSE(index().remove(QStringLiteral("Liver"), strError));
    EXPECT_EQ(strError, QStringLiteral("File not found."));
    EXPECT_TRUE(index().remove(QStringLiteral("HEART"), strError));
    EXPECT_FALSE(QFileInfo::exists(xml() + QLatin1Char('/') + strFile));
    EXPECT_EQ(index().menuNames(), QStringList{QStringLiteral("Kidney")});
}

TEST_F(IndexFixture, HostileEntries_NothingOutsideTheFolderReadOrDeletedIndexUnchanged)
{
    hxtest::HostileResultEntries oTargets(xml(), QStringLiteral("QTOMResults"));
    for (const hxtest::HostileResultEntries::Entry& e : oTargets.table()) {
        SCOPED_TRACE(e.what);
        const QByteArray baIndex = hxtest::HostileResultEntries::indexText(QStringLiteral("QTOM"), QStringLiteral("Hostile"), e.stored);
        hxtest::HostileResultEntries::write(index().indexPath(), baIndex);
        QString strError;
        EXPECT_TRUE(index().resultPath(QStringLiteral("hostile"), strError).isEmpty());
        EXPECT_EQ(strError, QStringLiteral("Unable to load QTOM analysis data"));
        EXPECT_EQ(readAll(index().indexPath()), baIndex);
        // Deleting: nothing outside goes; the entry stays unless its confined file is just missing.
        EXPECT_EQ(index().remove(QStringLiteral("Hostile"), strError), e.missingFile);
        EXPECT_TRUE(oTargets.targetsIntact());
        if (e.missingFile) {
            EXPECT_TRUE(index().menuNames().isEmpty());
        } else {
            EXPECT_EQ(readAll(index().indexPath()), baIndex);
        }
        // An overwrite of the entry replaces it, never the file it named.
        hxtest::HostileResultEntries::write(index().indexPath(), baIndex);
        EXPECT_FALSE(save(QStringLiteral("Hostile"), "new").isEmpty());
        EXPECT_TRUE(oTargets.targetsIntact());
    }
}

TEST_F(IndexFixture, EnsureIndex_CreatedOnceAndAFolderThatCannotHoldItRefused)
{
    EXPECT_FALSE(QFileInfo::exists(index().indexPath()));
    ASSERT_TRUE(index().ensureIndex());
    EXPECT_TRUE(QFileInfo(index().indexPath()).isFile());
    ASSERT_FALSE(save(QStringLiteral("A"), "a").isEmpty());
    const QByteArray baIndex = readAll(index().indexPath());
    EXPECT_TRUE(index().ensureIndex());
    EXPECT_EQ(readAll(index().indexPath()), baIndex) << "an existing index is left as it is";
    // A file where the XML folder should be: no index, and the answer says so.
    hxtest::HostileResultEntries::write(oDir.filePath(QStringLiteral("Plain")), "not a folder");
    const CHXResultIndex oBlocked(oDir.filePath(QStringLiteral("Plain")), CHXResultIndex::tomographyKind(QStringLiteral("QTOM")));
    EXPECT_FALSE(oBlocked.ensureIndex());
}

// Menu names a user may type: each is saved, listed, loaded, renamed and deleted by the name it is
// listed under; a name that the index would read back as another one ('#' starts a comment, CR and
// LF end the line, the file is Latin-1) is refused at saving and at renaming with the character
// named.
TEST_F(IndexFixture, HostileMenuNames_SavedListedLoadedRenamedDeletedOrRefused)
{
    const struct {
        const char* what;
        QString name;
        QString listed; // empty: refused
        QString refusedChar;
    } kCases[] = {
        {"hash", QStringLiteral("Scan #2"), QString(), QStringLiteral("\"#\"")},
        {"hash first", QStringLiteral("#1"), QString(), QStringLiteral("\"#\"")},
        {"CR", QStringLiteral("Scan\r2"), QString(), QStringLiteral("carriage return (CR)")},
        {"LF", QStringLiteral("Scan\n*** QTOM 9:\tX"), QString(), QStringLiteral("line feed (LF)")},
        {"semicolon", QStringLiteral("Scan;2"), QStringLiteral("Scan;2"), QString()},
        {"equals", QStringLiteral("a=b"), QStringLiteral("a=b"), QString()},
        {"colon and tab", QStringLiteral("Time:\t2"), QStringLiteral("Time:\t2"), QString()},
        {"trailing spaces", QStringLiteral("Scan 3   "), QStringLiteral("Scan 3"), QString()},
        {"Latin-1", QStringLiteral("Leber \u00e9 \u00fc"), QStringLiteral("Leber \u00e9 \u00fc"), QString()},
        {"outside Latin-1", QStringLiteral("Leber \u4e2d"), QString(), QStringLiteral("\"\u4e2d\"")},
        {"outside the BMP", QStringLiteral("Scan \U0001F600"), QString(), QStringLiteral("\"\U0001F600\"")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        QDir(xml()).removeRecursively();
        ASSERT_FALSE(save(QStringLiteral("Other"), "o").isEmpty());
        CHXResultIndex::SavePlan oPlan;
        QString strError;
        const bool bPlanned = index().planSave(c.name, false, [](const QString&) { return true; }, oPlan, strError);
        if (c.listed.isEmpty()) {
            EXPECT_FALSE(bPlanned);
            EXPECT_TRUE(strError.contains(c.refusedChar)) << strError.toStdString();
            EXPECT_EQ(index().menuNames(), QStringList{QStringLiteral("Other")});
            // A rename to it is refused alike, the entry kept under its name.
            EXPECT_EQ(index().rename(QStringLiteral("Other"), c.name, strError), CHXResultIndex::RenameFailed);
            EXPECT_TRUE(strError.contains(c.refusedChar)) << strError.toStdString();
            EXPECT_EQ(index().menuNames(), QStringList{QStringLiteral("Other")});
            continue;
        }
        ASSERT_TRUE(bPlanned) << strError.toStdString();
        EXPECT_EQ(oPlan.name, c.listed);
        ASSERT_FALSE(save(c.name, "hostile").isEmpty());
        EXPECT_EQ(index().menuNames(), (QStringList{QStringLiteral("Other"), c.listed}));
        EXPECT_EQ(readAll(index().resultPath(c.listed, strError)), QByteArray("hostile"));
        EXPECT_EQ(readAll(index().resultPath(QStringLiteral("Other"), strError)), QByteArray("o"));
        // Renamed to itself with other spacing, then to a name that differs only in case.
        EXPECT_EQ(index().rename(c.listed, c.name, strError), CHXResultIndex::Renamed) << strError.toStdString();
        const QString strUpper = c.listed.toUpper();
        EXPECT_EQ(index().rename(c.listed, strUpper, strError), CHXResultIndex::Renamed) << strError.toStdString();
        EXPECT_EQ(index().menuNames(), (QStringList{QStringLiteral("Other"), strUpper}));
        EXPECT_EQ(readAll(index().resultPath(strUpper, strError)), QByteArray("hostile"));
        EXPECT_EQ(index().rename(strUpper, QStringLiteral("other"), strError), CHXResultIndex::NameTaken);
        EXPECT_TRUE(index().remove(strUpper, strError)) << strError.toStdString();
        EXPECT_EQ(index().menuNames(), QStringList{QStringLiteral("Other")});
        EXPECT_EQ(readAll(index().resultPath(QStringLiteral("Other"), strError)), QByteArray("o"));
    }
}

// Names that differ only in letter case are two results when saved, each loaded by its own
// spelling first.
TEST_F(IndexFixture, NamesDifferingInCaseOnly_TwoEntriesBothDeletable)
{
    ASSERT_FALSE(save(QStringLiteral("Liver"), "lower").isEmpty());
    ASSERT_FALSE(save(QStringLiteral("LIVER"), "upper").isEmpty());
    EXPECT_EQ(index().menuNames(), (QStringList{QStringLiteral("Liver"), QStringLiteral("LIVER")}));
    QString strError;
    EXPECT_EQ(readAll(index().resultPath(QStringLiteral("Liver"), strError)), QByteArray("lower"));
    EXPECT_EQ(readAll(index().resultPath(QStringLiteral("LIVER"), strError)), QByteArray("upper"));
    EXPECT_EQ(readAll(index().resultPath(QStringLiteral("liver"), strError)), QByteArray("lower")) << "the first without regard to case";
    EXPECT_EQ(index().rename(QStringLiteral("Liver"), QStringLiteral("LIVER"), strError), CHXResultIndex::NameTaken);
    EXPECT_TRUE(index().remove(QStringLiteral("Liver"), strError));
    EXPECT_TRUE(index().remove(QStringLiteral("LIVER"), strError));
    EXPECT_TRUE(index().menuNames().isEmpty());
}

// An entry whose whole results folder is gone names a result that can never load: deleting it
// removes the entry and nothing else.
TEST_F(IndexFixture, ResultsFolderGone_EntryDeleted)
{
    ASSERT_FALSE(save(QStringLiteral("Gone"), "g").isEmpty());
    ASSERT_FALSE(save(QStringLiteral("Kept"), "k").isEmpty());
    ASSERT_TRUE(QDir(index().resultsFolderPath()).removeRecursively());
    QString strError;
    EXPECT_TRUE(index().remove(QStringLiteral("gone"), strError)) << strError.toStdString();
    EXPECT_EQ(index().menuNames(), QStringList{QStringLiteral("Kept")});
    EXPECT_TRUE(QFileInfo(index().indexPath()).isFile());
}
