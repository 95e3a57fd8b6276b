// The longitudinal study browser's result files, written by the palettes' own writers: which
// folders count as sequences with results, one result read back and the broken ones refused, the
// colour scale and the window's layout, unit and export rules.

#include "analysis/LongStudyResults.h"
#include "rules/LongStudyRules.h"

#include "hxtest/HostileResultEntries.h"

#include "LongStudyFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QRect>

#include <iterator>

// Checks reading saved results and the pure rules behind the window by comparing returned values
// with small tables. Tests on StudyFixture first save results through oWriter below a temporary
// root, then call HXLongStudy on those folders, so each save has to succeed before a load means
// anything. The refusal tests damage a file or its index after saving and expect the caller's
// result to stay as it was. The scale and rules tests need no files and feed numbers and strings
// straight in.
TEST_F(StudyFixture, SequencesWithResults_FoldersOfEachKind_ListsOnlyThoseWithAnIndex)
{
    const auto voxels = CResultWriter::layer(2, 1.0f, 1.0f);
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "BTOM_1", voxels, 1.0f));
    ASSERT_TRUE(oWriter.save(sequence("SEQ10"), "QTOM", "QTOM_1", voxels, 1.0f));
    ASSERT_TRUE(oWriter.save(sequence("SEQ2"), "BTOM", "BTOM_1", voxels, 1.0f));
    ASSERT_TRUE(oWriter.save(sequence("SEQ2"), "QTOM", "QTOM_1", voxels, 1.0f));
    // Fixed names in other letter cases count as well.
    ASSERT_TRUE(QDir().mkpath(sequence("SEQ3") + "/xml"));
    // The file stays empty, so its presence alone makes SEQ3 count. The kind is still reported as
    // BTOM, not as btom.
    QFile oLower(sequence("SEQ3") + "/xml/btom.TXT");
    ASSERT_TRUE(oLower.open(QIODevice::WriteOnly));
    oLower.close();
    // An XML folder without an index, and a plain folder, do not.
    ASSERT_TRUE(QDir().mkpath(sequence("SEQ4") + "/XML/BTOMResults"));
    ASSERT_TRUE(QDir().mkpath(sequence("SEQ5")));

    const QList<HXLongStudy::SSequenceEntry> lst = HXLongStudy::sequencesWithResults(root());
    struct Row {
        const char* pszID;
        QStringList lstKinds;
    };
    // Expected in text order, not numeric order: SEQ10 comes before SEQ2. Within SEQ2 the two
    // kinds form one entry, BTOM first.
    const Row rows[] = {{"SEQ1", {"BTOM"}}, {"SEQ10", {"QTOM"}}, {"SEQ2", {"BTOM", "QTOM"}}, {"SEQ3", {"BTOM"}}};
    // A fatal check, since the loop uses the same index for lst and rows and would run past the
    // table if lst were longer.
    ASSERT_EQ(lst.size(), int(std::size(rows)));
    for (int i = 0; i < lst.size(); ++i) {
        EXPECT_EQ(lst.at(i).strSequenceID, QString::fromLatin1(rows[i].pszID));
        EXPECT_EQ(lst.at(i).lstKinds, rows[i].lstKinds) << rows[i].pszID;
        // The reported path ends in a slash, which sequence() itself doesn't add.
        EXPECT_EQ(lst.at(i).strPath, sequence(rows[i].pszID) + "/");
    }
    // A sequence folder chosen itself is listed itself.
    const auto lstSelf = HXLongStudy::sequencesWithResults(sequence("SEQ2"));
    ASSERT_EQ(lstSelf.size(), 1);
    EXPECT_EQ(lstSelf.first().strSequenceID, QStringLiteral("SEQ2"));
    // A folder that doesn't exist gives an empty list, the same answer as a folder without
    // results.
    EXPECT_TRUE(HXLongStudy::sequencesWithResults(oDir.filePath("missing")).isEmpty());
}

TEST_F(StudyFixture, LoadResult_SavedVolume_ReadsEveryVoxelBack)
{
    // Nine voxels with x and y in 0, 0.5 and 1, and intensities 2, 2.25 and 2.5 by column. Binary
    // floats hold these values exactly, so a difference after loading comes from the file's text
    // and not from the inputs.
    const auto voxels = CResultWriter::layer(3, 0.5f, 2.0f, 0.25f);
    // Both file versions must give the same volume; the version is part of the name so that the
    // two results stay apart in one index.
    for (const QString& strVersion : {QStringLiteral("1.0"), QStringLiteral("2.0")}) {
        ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "QTOM", "Day " + strVersion, voxels, 0.5f, strVersion));
        HXLongStudy::SLoadedResult oResult;
        QString strError;
        // The name is looked up without regard to case.
        ASSERT_TRUE(HXLongStudy::loadResult(sequence("SEQ1"), "QTOM", "day " + strVersion, oResult, strError))
            << strError.toStdString();
        EXPECT_EQ(oResult.strSequenceID, QStringLiteral("SEQ1"));
        EXPECT_EQ(oResult.strKind, QStringLiteral("QTOM"));
        EXPECT_FLOAT_EQ(oResult.oVolume.getVoxelSize(), 0.5f);
        // Fatal, because the loop below indexes the loaded voxels by the saved count.
        ASSERT_EQ(oResult.oVolume.voxels().size(), voxels.size());
        for (size_t i = 0; i < voxels.size(); ++i) {
            EXPECT_FLOAT_EQ(oResult.oVolume.voxels()[i].x, voxels[i].x);
            EXPECT_FLOAT_EQ(oResult.oVolume.voxels()[i].y, voxels[i].y);
            EXPECT_FLOAT_EQ(oResult.oVolume.voxels()[i].intensity, voxels[i].intensity);
        }
    }
}

TEST_F(StudyFixture, LoadResult_BrokenOrMissing_RefusedAndResultKept)
{
    const auto voxels = CResultWriter::layer(2, 1.0f, 1.0f);
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "good", voxels, 1.0f));
    // Well formed apart from its version: 3.0 is refused where 1.0 and 2.0 load.
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "version", voxels, 1.0f, "3.0"));
    // The text is replaced after a normal save, so the index still lists the name and the refusal
    // has to come from reading the file.
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "garbage", voxels, 1.0f, "1.0", "not xml at all"));
    // A voxel count beyond the text: refused before anything is made of it.
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "count", voxels, 1.0f));
    {
        CHXResultIndex oIndex(sequence("SEQ1") + "/XML", CHXResultIndex::tomographyKind("BTOM"));
        QString strError;
        // The path comes from the index, so the test doesn't depend on how result files are named.
        const QString strPath = oIndex.resultPath("count", strError);
        QFile oFile(strPath);
        ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
        QByteArray oText = oFile.readAll();
        oFile.close();
        // A 2 x 2 layer has 4 voxels. Without this check a changed spelling would make replace()
        // do nothing, and the row "count" would fail without showing why.
        ASSERT_TRUE(oText.contains("Total.Voxels=\"4\""));
        oText.replace("Total.Voxels=\"4\"", "Total.Voxels=\"40000000\"");
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The write is buffered; oFile is destroyed at the end of this block, which puts the new
        // text on disk before the loads below.
        oFile.write(oText);
    }
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "gone", voxels, 1.0f));
    {
        CHXResultIndex oIndex(sequence("SEQ1") + "/XML", CHXResultIndex::tomographyKind("BTOM"));
        QString strError;
        // Only the file goes. The index keeps its entry, which makes this a different case from
        // the name "unknown".
        ASSERT_TRUE(QFile::remove(oIndex.resultPath("gone", strError)));
    }

    struct Row {
        const char* pszFolder;
        const char* pszKind;
        const char* pszName;
    };
    // The last three rows ask for the existing name "good" in the wrong place: a kind SEQ1 has no
    // results of, a kind that isn't known, and no folder at all.
    const Row rows[] = {{"SEQ1", "BTOM", "unknown"}, {"SEQ1", "BTOM", "version"}, {"SEQ1", "BTOM", "garbage"},
                        {"SEQ1", "BTOM", "count"},   {"SEQ1", "BTOM", "gone"},    {"SEQ1", "QTOM", "good"},
                        {"SEQ1", "XTOM", "good"},    {"", "BTOM", "good"}};
    for (const Row& r : rows) {
        HXLongStudy::SLoadedResult oResult;
        // A marker value: if a failing load touched its output before it was sure of the result,
        // the marker would be gone.
        oResult.strName = "kept";
        QString strError;
        // The empty folder must stay an empty string; sequence("") would turn it into the root
        // path plus a slash.
        const QString strFolder = *r.pszFolder ? sequence(r.pszFolder) : QString();
        EXPECT_FALSE(HXLongStudy::loadResult(strFolder, r.pszKind, r.pszName, oResult, strError)) << r.pszName;
        EXPECT_FALSE(strError.isEmpty()) << r.pszName;
        EXPECT_EQ(oResult.strName, QStringLiteral("kept")) << r.pszName;
        EXPECT_TRUE(oResult.oVolume.voxels().empty()) << r.pszName;
    }
    HXLongStudy::SLoadedResult oResult;
    QString strError;
    // Shows that the refusals above come from each row's own defect, and that the sound result
    // still loads beside its broken neighbours.
    EXPECT_TRUE(HXLongStudy::loadResult(sequence("SEQ1"), "BTOM", "good", oResult, strError));
}

// Rewrites the kind's index once per table entry, each time with one result whose stored file
// entry comes from the table. Each load has to fail, leave the output alone and change neither the
// index nor the prepared targets.
TEST_F(StudyFixture, LoadResult_HostileIndexEntries_NothingOutsideReadAndTheIndexKept)
{
    const QString strXml = sequence("SEQ1") + "/XML";
    const hxtest::HostileResultEntries oTargets(strXml, "BTOMResults");
    for (const hxtest::HostileResultEntries::Entry& e : oTargets.table()) {
        SCOPED_TRACE(e.what);
        // The name is stored as "Hostile" and asked for as "hostile". Lookup ignores case, so the
        // entry is found and the refusal concerns what is stored in it.
        const QByteArray baIndex = hxtest::HostileResultEntries::indexText("BTOM", "Hostile", e.stored);
        hxtest::HostileResultEntries::write(strXml + "/BTOM.txt", baIndex);
        HXLongStudy::SLoadedResult oResult;
        oResult.strName = "kept";
        QString strError;
        EXPECT_FALSE(HXLongStudy::loadResult(sequence("SEQ1"), "BTOM", "hostile", oResult, strError));
        EXPECT_EQ(oResult.strName, QStringLiteral("kept"));
        // Compared byte for byte with what was written, so a load that tidied or rewrote the index
        // would show up here.
        EXPECT_EQ(hxtest::HostileResultEntries::read(strXml + "/BTOM.txt"), baIndex);
        EXPECT_TRUE(oTargets.targetsIntact());
    }
}

TEST(LongStudyScale, ScaleColor_PointsOnTheScale_GiveTheirColours)
{
    struct Row {
        float fValue, fMin, fMax;
        float r, g, b;
    };
    // On the range 0 to 4 the colours blue, cyan, green, yellow and red sit at 0, 1, 2, 3 and 4,
    // and 0.5 lies halfway from blue to cyan. Values outside take the nearest end: -5 is blue and
    // 9 is red. An empty range such as 7 to 7 gives red.
    const Row rows[] = {
        {0.0f, 0.0f, 4.0f, 0, 0, 1},  {1.0f, 0.0f, 4.0f, 0, 1, 1},   {2.0f, 0.0f, 4.0f, 0, 1, 0},
        {3.0f, 0.0f, 4.0f, 1, 1, 0},  {4.0f, 0.0f, 4.0f, 1, 0, 0},   {-5.0f, 0.0f, 4.0f, 0, 0, 1},
        {9.0f, 0.0f, 4.0f, 1, 0, 0},  {0.5f, 0.0f, 4.0f, 0, 0.5f, 1}, {7.0f, 7.0f, 7.0f, 1, 0, 0},
    };
    for (const Row& r : rows) {
        float rgb[3];
        HXLongStudy::scaleColor(r.fValue, r.fMin, r.fMax, rgb);
        EXPECT_FLOAT_EQ(rgb[0], r.r) << r.fValue;
        EXPECT_FLOAT_EQ(rgb[1], r.g) << r.fValue;
        EXPECT_FLOAT_EQ(rgb[2], r.b) << r.fValue;
    }
}


TEST(LongStudyRules, LayoutUnitsFactorsAndExportNames_FollowTheirTables)
{
    // Five results at 800 x 600 with a 14-pixel font: 4 x 2 tiles of 167 x 281.
    const HXLongStudy::STileLayout o = HXLongStudy::tileLayout(5, 800, 600, 14);
    EXPECT_EQ(o.nColumns, 4);
    EXPECT_EQ(o.nRows, 2);
    EXPECT_EQ(o.nTileWidth, 167);
    EXPECT_EQ(o.nTileHeight, 281);
    // Rows fill from the bottom up. With four columns, tile 0 starts the lower row at y = 303 and
    // tile 4 the upper one at y = 8, which is 295 apart: the tile height of 281 plus the font's
    // 14.
    EXPECT_EQ(HXLongStudy::tileRect(o, 0, 600, 14), QRect(0, 303, 167, 281));
    EXPECT_EQ(HXLongStudy::tileRect(o, 4, 600, 14).topLeft(), QPoint(0, 8));
    const HXLongStudy::STileLayout one = HXLongStudy::tileLayout(1, 800, 600, 14);
    // A single tile gets the full width less 115 and the full height less the font and 5 more: 685
    // x 581.
    EXPECT_EQ(one.nTileWidth, 800 - 115);
    EXPECT_EQ(one.nTileHeight, 600 - 14 - 5);

    struct UnitRow {
        int nKind;
        const char* pszType;
        const char* pszFactor;
        const char* pszUnit;
        double dDivisor;
    };
    // The type is matched with its letter case: "Cells" divides by the factor, "cells" falls back
    // to photons/sec and 1. A dye factor is multiplied, 1.5 x 6.022e11 = 9.033e11. A factor that
    // isn't a number gives 0 but keeps the unit.
    const UnitRow units[] = {{0, "Cells", "2000", "cells", 2000.0},
                             {0, "", "2000", "photons/sec", 1.0},
                             {0, "cells", "2000", "photons/sec", 1.0},
                             {1, "Dye molecules", "1.5", "pmol", 1.5 * 6.022e11},
                             {1, "Cells", "abc", "cells", 0.0},
                             {1, "", "", "pmol M-\u00b9 cm-\u00b9", 1e-7}};
    for (const UnitRow& r : units) {
        const HXLongStudy::SQuantUnit u = HXLongStudy::quantificationUnit(r.nKind, r.pszType, r.pszFactor);
        // Read as UTF-8 because the last unit holds superscript characters.
        EXPECT_EQ(u.strUnit, QString::fromUtf8(r.pszUnit)) << r.pszType;
        // The tolerance is relative, as the divisors run from 1e-7 to about 9e11. For the expected
        // 0 it is 0 as well, so that row must match exactly.
        EXPECT_NEAR(u.dDivisor, r.dDivisor, r.dDivisor * 1e-6) << r.pszType;
    }
    EXPECT_EQ(HXLongStudy::resultUnitOf(0, "Other"), QString());
    EXPECT_EQ(HXLongStudy::resultUnitOf(1, "Dye molecules"), QStringLiteral("pmol"));

    EXPECT_EQ(HXLongStudy::refinementFactor(1.0f), 4);
    EXPECT_EQ(HXLongStudy::refinementFactor(0.5f), 2);
    // 0.5 is the lower edge and still gives 2; just below it the factor drops to 0.
    EXPECT_EQ(HXLongStudy::refinementFactor(0.49f), 0);
    EXPECT_EQ(HXLongStudy::colorTableType(11), 1);
    EXPECT_EQ(HXLongStudy::colorTableType(9), 25);
    EXPECT_EQ(HXLongStudy::colorTableType(13), 8);
    // The reverse of colorTableType(11) above: index 11 and type 1 lead to each other.
    EXPECT_EQ(HXLongStudy::colorTableIndexOfType(1), 11);

    struct ExportRow {
        const char* pszPath;
        const char* pszFilter;
        const char* pszOut;
    };
    // A known picture suffix is kept in any letter case, even against the filter, as with .TIFF.
    // Other endings count as part of the name, so view.txt becomes view.txt.jpg. A trailing dot
    // isn't doubled, and the added suffix is in lower case.
    const ExportRow exports[] = {{"/d/view", "PNG Image (*.png)", "/d/view.png"},
                                 {"/d/view.txt", "JPEG Image (*.jpg)", "/d/view.txt.jpg"},
                                 {"/d/view.", "Bitmap Image (*.bmp)", "/d/view.bmp"},
                                 {"/d/view.TIFF", "PNG Image (*.png)", "/d/view.TIFF"},
                                 {"/d/view.emf", "png image (*.PNG)", "/d/view.emf.png"}};
    for (const ExportRow& r : exports)
        EXPECT_EQ(HXLongStudy::exportPath(r.pszPath, r.pszFilter), QString::fromLatin1(r.pszOut)) << r.pszPath;
    EXPECT_EQ(HXLongStudy::getSelectedFilter("Windows Metafile Format (*.wmf)"), QStringLiteral("wmf"));
    EXPECT_TRUE(HXLongStudy::getSelectedFilter("Text (*.txt)").isEmpty());

    // Removing SEQ1 spares SEQ10.
    sAnalysisBase oSeq10;
    oSeq10.m_strSequenceID = QStringLiteral("SEQ10");
    // SEQ10 begins with SEQ1, so a comparison by prefix would wrongly match here; the whole ID has
    // to be equal.
    EXPECT_FALSE(HXLongStudy::belongsToSequence(oSeq10, QStringLiteral("SEQ1")));
    EXPECT_TRUE(HXLongStudy::belongsToSequence(oSeq10, QStringLiteral("SEQ10")));
}
