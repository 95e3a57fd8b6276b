// The longitudinal study browser over tomography results written by the palettes' own writers:
// which folders count as sequences with results, one result read back and the broken ones
// refused, the colour scale, the window listing, loading side by side and drawing under the X
// server, and the real plug-in file as the program loads it.

#include "CLongitudinalStudyBrowserView.h"
#include "CLongitudinalStudyBrowserWnd.h"
#include "LongStudyResults.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxcore/plugin/CHXToolPluginBase.h"
#include "hxcore/plugin/PLResultXMLWrapper.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "tomopalette/TomoResultIndex.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QListWidget>
#include <QPluginLoader>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>

namespace {

/// Writes results as the tomography palettes do: through the palette base's volume block and the
/// result index.
class CResultWriter : public CHXSBasePalette {
public:
    // The palette serves here for its inherited saveVolumeData(), which writes the volume block;
    // no test shows it as a window.
    CResultWriter()
        : CHXSBasePalette(nullptr, "", false, Qt::WindowFlags())
    {
    }

    /// A \a nSide x \a nSide layer of voxels of \a fSize at z = 0, intensity \a fBase + column.
    static std::vector<C3DVolume::Voxel> layer(int nSide, float fSize, float fBase, float fStep = 1.0f)
    {
        // Rows are filled one after another, so the vector's order is fixed and a loaded volume
        // can be compared index by index.
        std::vector<C3DVolume::Voxel> vec;
        for (int y = 0; y < nSide; ++y)
            for (int x = 0; x < nSide; ++x) {
                C3DVolume::Voxel v;
                v.x = float(x) * fSize;
                v.y = float(y) * fSize;
                v.z = 0.0f;
                // Numbers start at 1 and run on through the rows: with nSide = 2 the first row
                // gets 1 and 2, the second 3 and 4.
                v.id = 1 + y * nSide + x;
                // Depends on the column alone. A base of 2 with a step of 0.25 gives 2, 2.25 and
                // 2.5 in each row; a step of 0 gives a uniform layer.
                v.intensity = fBase + fStep * float(x);
                vec.push_back(v);
            }
        return vec;
    }

    /// Saves the result \a strName of \a strKind in the sequence folder \a strSequence; \a oBody,
    /// when set, replaces the file's text after it was written.
    bool save(const QString& strSequence, const QString& strKind, const QString& strName,
              const std::vector<C3DVolume::Voxel>& vecVoxels, float fSize, const QString& strVersion = "1.0",
              const QByteArray& oBody = QByteArray())
    {
        // One index per kind, kept in the XML folder of the sequence. Saving both kinds into one
        // sequence therefore gives two indexes side by side.
        CTomoResultIndex oIndex(strSequence + QStringLiteral("/XML"), strKind);
        CTomoResultIndex::SavePlan oPlan;
        QString strError, strFile;
        // The callback answers true to whatever it is asked, so no save depends on a user. A
        // refused plan ends here, before the writer below has run.
        if (!oIndex.planSave(strName, false, [](const QString&) { return true; }, oPlan, strError))
            return false;
        // Writes the result file at the path handed in by commitSave() and returns false on
        // failure. It captures by reference, so it must not outlive this call of save().
        auto writer = [&](const QString& strPath) {
            SAnalysisBase oRecord;
            // Both limits start from the first voxel, not from 0; otherwise a layer of 10s would
            // be stored with a minimum of 0. This needs at least one voxel in vecVoxels.
            float fMin = vecVoxels.front().intensity, fMax = fMin;
            for (const C3DVolume::Voxel& v : vecVoxels) {
                fMin = std::min(fMin, v.intensity);
                fMax = std::max(fMax, v.intensity);
            }
            oRecord.m_oVolume.loadVoxelData(fSize, vecVoxels.size(), vecVoxels.data(), fMin, fMax);
            CPLResultXMLWrapper oWriter;
            // The version goes into the file as given and unchecked, which lets a test store one
            // that the loader refuses.
            if (!oWriter.createXMLFile(strPath, strVersion))
                return false;
            oWriter.writeOpenTag(QStringLiteral("HX3.0.") + strKind + QStringLiteral(".Data"));
            // A copy of its own, so whatever saveVolumeData() does with it, strKind still gives
            // the matching name for the closing tag.
            QString strType = strKind;
            saveVolumeData(oWriter, &oRecord, strType);
            oWriter.closeOpenTag(QStringLiteral("HX3.0.") + strKind + QStringLiteral(".Data"));
            // The outer element, so it closes after the kind's own tag.
            oWriter.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
            // Closed before the body may be replaced below; otherwise the wrapper could still
            // write into the new text.
            if (!oWriter.close())
                return false;
            // An empty body means "keep the written file", so this function can't be used to store
            // an empty one.
            if (oBody.isEmpty())
                return true;
            QFile oFile(strPath);
            // Truncating drops the rest of the longer XML text. The byte count is compared so that
            // a short write counts as a failed save.
            return oFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && oFile.write(oBody) == oBody.size();
        };
        // Because the body is swapped inside the writer, a broken result is entered in the index
        // like a good one. The error text stays here; callers see only success or failure.
        return oIndex.commitSave(oPlan, writer, strFile, strError);
    }
};

struct StudyFixture : ::testing::Test {
    // Each test gets a fixture of its own and with it an empty folder, which is removed when the
    // fixture goes. Tests can therefore reuse names such as SEQ1.
    QTemporaryDir oDir;
    // Accented and CJK folder names: the paths must survive every step.
    QString root() const { return oDir.filePath(QStringLiteral("Étude 研究")); }
    // Gives the path without creating the folder and without a trailing slash.
    QString sequence(const QString& strID) const { return root() + QLatin1Char('/') + strID; }
    CResultWriter oWriter;

    // The writer and the tests build below this folder. If it can't be made, the fatal failure
    // keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(root())); }
};

// Takes a position in image pixels. Callers holding widget coordinates must multiply by the
// frame's ratio first, or they read the wrong spot on a scaled display.
QRgb pixelAt(const QImage& oImage, const QPoint& p)
{
    return oImage.pixel(p);
}

// Uses the same scaleColor() as the library, so it checks where the view applies the scale and not
// the scale itself, which has its own table test. Channels are rounded, not cut off: 0.5 becomes
// 128.
QRgb expectedColor(float fValue, float fMin, float fMax)
{
    float rgb[3];
    HXLongStudy::scaleColor(fValue, fMin, fMax, rgb);
    return qRgb(int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255)));
}

// Allows each channel to be off by up to 3, for rounding while drawing: 128 matches 125 but not
// 124. Alpha isn't compared.
bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 && std::abs(qBlue(a) - qBlue(b)) <= 3;
}

} // namespace

// Builds one folder for each case and compares the complete list, so a folder listed by mistake
// fails the test as surely as a missing one.
TEST_F(StudyFixture, SequencesWithResults_FoldersOfEachKind_ListsOnlyThoseWithAnIndex)
{
    const auto voxels = CResultWriter::layer(2, 1.0f, 1.0f);
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "BTOM_1", voxels, 1.0f));
    ASSERT_TRUE(oWriter.save(sequence("SEQ10"), "QTOM", "QTOM_1", voxels, 1.0f));
    ASSERT_TRUE(oWriter.save(sequence("SEQ2"), "BTOM", "BTOM_1", voxels, 1.0f));
    ASSERT_TRUE(oWriter.save(sequence("SEQ2"), "QTOM", "QTOM_1", voxels, 1.0f));
    // Fixed names in other letter cases count as well.
    ASSERT_TRUE(QDir().mkpath(sequence("SEQ3") + "/xml"));
    // Both the folder and the file differ in case from what the writer makes. On a case-sensitive
    // file system they are found only if the names are compared without case.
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
    // The IDs are sorted as text, which puts SEQ10 before SEQ2, although the numbers run the other
    // way.
    const Row rows[] = {{"SEQ1", {"BTOM"}}, {"SEQ10", {"QTOM"}}, {"SEQ2", {"BTOM", "QTOM"}}, {"SEQ3", {"BTOM"}}};
    ASSERT_EQ(lst.size(), int(std::size(rows)));
    for (int i = 0; i < lst.size(); ++i) {
        EXPECT_EQ(lst.at(i).strSequenceID, QString::fromLatin1(rows[i].pszID));
        EXPECT_EQ(lst.at(i).lstKinds, rows[i].lstKinds) << rows[i].pszID;
        EXPECT_EQ(lst.at(i).strPath, sequence(rows[i].pszID) + "/");
    }
    // A sequence folder chosen itself is listed itself.
    const auto lstSelf = HXLongStudy::sequencesWithResults(sequence("SEQ2"));
    ASSERT_EQ(lstSelf.size(), 1);
    EXPECT_EQ(lstSelf.first().strSequenceID, QStringLiteral("SEQ2"));
    EXPECT_TRUE(HXLongStudy::sequencesWithResults(oDir.filePath("missing")).isEmpty());
}

// Saves and loads the same layer once per accepted file version and compares size, position and
// intensity with the voxels kept in memory.
TEST_F(StudyFixture, LoadResult_SavedVolume_ReadsEveryVoxelBack)
{
    // Size, base and step are sums of powers of two, so the inputs have no rounding error of their
    // own.
    const auto voxels = CResultWriter::layer(3, 0.5f, 2.0f, 0.25f);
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
        // Has to stop the test on a mismatch, as the loop reads the loaded voxels up to the saved
        // count.
        ASSERT_EQ(oResult.oVolume.voxels().size(), voxels.size());
        for (size_t i = 0; i < voxels.size(); ++i) {
            EXPECT_FLOAT_EQ(oResult.oVolume.voxels()[i].x, voxels[i].x);
            EXPECT_FLOAT_EQ(oResult.oVolume.voxels()[i].y, voxels[i].y);
            EXPECT_FLOAT_EQ(oResult.oVolume.voxels()[i].intensity, voxels[i].intensity);
        }
    }
}

// Prepares one sound result and four damaged ones in the same index, then asks for these and for
// names, kinds and folders that don't exist. Each refusal must give an error text and leave the
// output untouched.
TEST_F(StudyFixture, LoadResult_BrokenOrMissing_RefusedAndResultKept)
{
    const auto voxels = CResultWriter::layer(2, 1.0f, 1.0f);
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "good", voxels, 1.0f));
    // The file is complete and readable; its version alone is the reason to refuse it.
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "version", voxels, 1.0f, "3.0"));
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "garbage", voxels, 1.0f, "1.0", "not xml at all"));
    // A voxel count beyond the text: refused before anything is made of it.
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "count", voxels, 1.0f));
    {
        CTomoResultIndex oIndex(sequence("SEQ1") + "/XML", "BTOM");
        QString strError;
        const QString strPath = oIndex.resultPath("count", strError);
        QFile oFile(strPath);
        ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
        QByteArray oText = oFile.readAll();
        oFile.close();
        // Makes sure the text to replace is there: 2 x 2 voxels are stored as 4. If it weren't,
        // the file would stay sound and load.
        ASSERT_TRUE(oText.contains("Total.Voxels=\"4\""));
        oText.replace("Total.Voxels=\"4\"", "Total.Voxels=\"40000000\"");
        // Opened a second time for writing, which works only because the file was closed after
        // reading.
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        oFile.write(oText);
    }
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "gone", voxels, 1.0f));
    {
        CTomoResultIndex oIndex(sequence("SEQ1") + "/XML", "BTOM");
        QString strError;
        // The index still names the result, so the load gets as far as looking for the file.
        ASSERT_TRUE(QFile::remove(oIndex.resultPath("gone", strError)));
    }

    struct Row {
        const char* pszFolder;
        const char* pszKind;
        const char* pszName;
    };
    const Row rows[] = {{"SEQ1", "BTOM", "unknown"}, {"SEQ1", "BTOM", "version"}, {"SEQ1", "BTOM", "garbage"},
                        {"SEQ1", "BTOM", "count"},   {"SEQ1", "BTOM", "gone"},    {"SEQ1", "QTOM", "good"},
                        {"SEQ1", "XTOM", "good"},    {"", "BTOM", "good"}};
    for (const Row& r : rows) {
        HXLongStudy::SLoadedResult oResult;
        oResult.strName = "kept";
        QString strError;
        // An empty entry is passed on as an empty path, as sequence() would put the root in front
        // of it.
        const QString strFolder = *r.pszFolder ? sequence(r.pszFolder) : QString();
        EXPECT_FALSE(HXLongStudy::loadResult(strFolder, r.pszKind, r.pszName, oResult, strError)) << r.pszName;
        EXPECT_FALSE(strError.isEmpty()) << r.pszName;
        EXPECT_EQ(oResult.strName, QStringLiteral("kept")) << r.pszName;
        // The volume must stay empty too, so no half-read voxels reach the caller.
        EXPECT_TRUE(oResult.oVolume.voxels().empty()) << r.pszName;
    }
    HXLongStudy::SLoadedResult oResult;
    QString strError;
    // Run last, so it also shows that the refused loads left the shared index usable.
    EXPECT_TRUE(HXLongStudy::loadResult(sequence("SEQ1"), "BTOM", "good", oResult, strError));
}

TEST(LongStudyScale, ScaleColor_PointsOnTheScale_GiveTheirColours)
{
    struct Row {
        float fValue, fMin, fMax;
        float r, g, b;
    };
    // Each quarter of the range leads from one colour to the next, which is why 0.5 of 4 gives
    // half green on full blue. The last row has no range to divide by and takes the top colour.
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

// Walks through one session in a fixed order: open, select, load, compare pixels, fail, reload,
// copy, clear. Later steps rely on the three results loaded before, so a new step must keep that
// count or adjust the checks after it.
TEST_F(StudyFixture, Window_OpenSelectLoad_ShowsResultsSideBySideOnOneScale)
{
    // Day 1 is uniformly 10, day 2 uniformly 30; a third result of another sequence 20.
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 1", CResultWriter::layer(4, 1.0f, 10.0f, 0.0f), 1.0f));
    // A step of 0 makes the tile one flat colour, so a single pixel near its centre is enough to
    // judge it.
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 2", CResultWriter::layer(4, 1.0f, 30.0f, 0.0f), 1.0f));
    // Saved last so that it becomes the third entry of MOUSE1, which is where item(2) picks it up
    // below.
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Broken", CResultWriter::layer(4, 1.0f, 1.0f), 1.0f, "1.0",
                             "<broken"));
    ASSERT_TRUE(oWriter.save(sequence("MOUSE2"), "QTOM", "Day 3", CResultWriter::layer(4, 1.0f, 20.0f, 0.0f), 1.0f));

    CLongitudinalStudyBrowserWnd oWindow;
    EXPECT_EQ(oWindow.objectName(), QStringLiteral("Longitudinal Study"));
    EXPECT_EQ(oWindow.windowTitle(), QStringLiteral("Longitudinal Study Window"));
    oWindow.resize(900, 500);
    oWindow.show();
    EXPECT_FALSE(oWindow.loadButton()->isEnabled());

    // Stands in for the user's choice in the folder dialog, so the click below goes through the
    // button's real path.
    CHXSFileDialog::setExistingDirectoryAnswer([this](const QString&) { return root(); });
    oWindow.openButton()->click();
    // Taken back at once: the answer captures this fixture and must not be left behind for a later
    // test.
    CHXSFileDialog::setExistingDirectoryAnswer(nullptr);
    // Fatal, as item() returns null for a row that doesn't exist and the next lines use its
    // result.
    ASSERT_EQ(oWindow.sequenceList()->count(), 2);
    EXPECT_EQ(oWindow.sequenceList()->item(0)->text(), QStringLiteral("MOUSE1 [BTOM]"));
    EXPECT_EQ(oWindow.sequenceList()->item(1)->text(), QStringLiteral("MOUSE2 [QTOM]"));
    // Opening the same folder again lists nothing twice.
    oWindow.openFolder(root());
    EXPECT_EQ(oWindow.sequenceList()->count(), 2);

    oWindow.selectSequence(0);
    // The broken result is counted as well; the list shows what the index names, whether or not a
    // file can be read.
    ASSERT_EQ(oWindow.resultList()->count(), 3);
    // The entries keep the order of saving. Sorted by name, "Broken" would come first.
    EXPECT_EQ(oWindow.resultList()->item(0)->text(), QStringLiteral("Day 1"));
    oWindow.resultList()->item(0)->setSelected(true);
    oWindow.resultList()->item(1)->setSelected(true);
    EXPECT_TRUE(oWindow.loadButton()->isEnabled());
    oWindow.loadButton()->click();
    // Changing the sequence refills the result list but keeps the loaded tiles, so results of
    // different sequences can stand side by side.
    oWindow.selectSequence(1);
    oWindow.resultList()->item(0)->setSelected(true);
    ASSERT_TRUE(oWindow.loadSelectedResults());

    CLongitudinalStudyBrowserView* pView = oWindow.view();
    // Two results from the first load and one from the second: loading adds to the view instead of
    // starting again.
    ASSERT_EQ(pView->results().size(), 3);
    EXPECT_EQ(pView->results().at(0).strName, QStringLiteral("Day 1"));
    EXPECT_EQ(pView->results().at(1).strName, QStringLiteral("Day 2"));
    EXPECT_EQ(pView->results().at(2).strSequenceID, QStringLiteral("MOUSE2"));
    // The range spans all loaded results. With a range of its own, each uniform tile would run
    // from 10 to 10 or 30 to 30 and come out in the top colour.
    EXPECT_FLOAT_EQ(pView->scaleMin(), 10.0f);
    EXPECT_FLOAT_EQ(pView->scaleMax(), 30.0f);

    // Each tile is coloured on the common scale: day 1 at its bottom, day 3 half way, day 2 at
    // its top.
    const QImage oFrame = pView->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    // Image pixels per widget unit: 1 on a plain display, 2 where the display scales by two. Each
    // widget position below is multiplied by it before a pixel is read.
    const qreal dRatio = double(oFrame.width()) / pView->width();
    // In order of loading, not of size. On 10 to 30 they fall at 0, 1 and one half, so blue, red
    // and green are expected.
    const float fValues[3] = {10.0f, 30.0f, 20.0f};
    for (int i = 0; i < 3; ++i) {
        const QRect r = pView->tileRect(i);
        const QPoint c(int((r.center().x()) * dRatio), int((r.center().y() + 9) * dRatio));
        EXPECT_TRUE(near(pixelAt(oFrame, c), expectedColor(fValues[i], 10.0f, 30.0f)))
            << i << " " << std::hex << pixelAt(oFrame, c);
    }
    // The colour bar runs from the bottom colour at the left to the top colour at the right.
    const QRect oBar = pView->colorBarRect();
    const int yBar = int((oBar.bottom() - 3) * dRatio);
    // Sampled slightly inside the bar's ends, so the expected values lie slightly inside the scale
    // too: 0.5 and 63.5 out of 64 instead of 0 and 64.
    EXPECT_TRUE(near(pixelAt(oFrame, QPoint(int((oBar.left() + 2) * dRatio), yBar)), expectedColor(0.5f, 0.0f, 64.0f)));
    EXPECT_TRUE(near(pixelAt(oFrame, QPoint(int((oBar.right() - 2) * dRatio), yBar)), expectedColor(63.5f, 0.0f, 64.0f)));

    // A broken result is named, and what is shown stays.
    oWindow.selectSequence(0);
    oWindow.resultList()->item(2)->setSelected(true);
    // The failure shows in three places: the return value, the status text with the result's name,
    // and the unchanged number of tiles.
    EXPECT_FALSE(oWindow.loadSelectedResults());
    EXPECT_TRUE(oWindow.statusText().contains(QStringLiteral("Broken"))) << oWindow.statusText().toStdString();
    EXPECT_EQ(pView->results().size(), 3);

    // Loading a result again replaces its tile instead of adding one.
    oWindow.resultList()->item(2)->setSelected(false);
    oWindow.resultList()->item(0)->setSelected(true);
    EXPECT_TRUE(oWindow.loadSelectedResults());
    EXPECT_EQ(pView->results().size(), 3);

    // Copy puts the view's picture on the clipboard.
    QApplication::clipboard()->clear();
    oWindow.copyToClipboard();
    // The size is that of the grabbed frame in image pixels, which differs from the widget's size
    // on a scaled display.
    EXPECT_EQ(QApplication::clipboard()->image().size(), oFrame.size());

    oWindow.clearButton()->click();
    EXPECT_TRUE(pView->results().isEmpty());
    // With no tiles left there is nothing to clear, so the button switches itself off.
    EXPECT_FALSE(oWindow.clearButton()->isEnabled());
}

// An XML folder without an index doesn't make a sequence. The window must then explain itself in
// the status text, and a load with nothing selected returns false.
TEST_F(StudyFixture, Window_FolderWithoutResults_SaysSoAndListsNothing)
{
    ASSERT_TRUE(QDir().mkpath(sequence("EMPTY") + "/XML"));
    CLongitudinalStudyBrowserWnd oWindow;
    oWindow.openFolder(root());
    EXPECT_EQ(oWindow.sequenceList()->count(), 0);
    EXPECT_FALSE(oWindow.statusText().isEmpty());
    EXPECT_FALSE(oWindow.loadSelectedResults());
}

TEST(LongStudyPlugin, PluginFile_LoadedAsTheProgramDoes_OpensOneWindow)
{
    // The folder is a string fixed when the test is built, so the plug-in must already exist there
    // when the test runs.
    QPluginLoader oLoader(QStringLiteral(HX_PROGRAM_PLUGIN_DIR) + QStringLiteral("/libhxlongstudy.so"));
    // Qt reads this data from the file without loading the library, so the identifiers are checked
    // before any plug-in code runs.
    const QJsonObject oMeta = oLoader.metaData();
    EXPECT_EQ(oMeta.value("IID").toString(), QStringLiteral("okx.helvix.hxlongitudinalstudybrowser"));
    EXPECT_EQ(oMeta.value("className").toString(), QStringLiteral("CHXLongitudinalStudyBrowserPlugin"));
    EXPECT_TRUE(oMeta.value("MetaData").toObject().isEmpty());
    // Loads the library and creates its root object, which the loader owns; the test must not
    // delete it.
    QObject* pRoot = oLoader.instance();
    ASSERT_NE(pRoot, nullptr) << oLoader.errorString().toStdString();
    // Gives null if the object doesn't derive from the base class, so the check below covers the
    // interface and not just a successful load.
    auto* pPlugin = qobject_cast<CHXToolPluginBase*>(pRoot);
    ASSERT_NE(pPlugin, nullptr);
    EXPECT_EQ(pPlugin->PluginMenuItem(), QStringLiteral("Longitudinal Study"));
    EXPECT_EQ(pPlugin->MenuItemBefore(), QStringLiteral("Image Overlay"));
    EXPECT_EQ(pPlugin->pluginAction()->text(), QStringLiteral("Longitudinal Study"));
    // Two calls must return the same action; a new one each time would leave the menu holding an
    // action the plug-in no longer knows.
    EXPECT_EQ(pPlugin->pluginAction(), pPlugin->pluginAction());
    EXPECT_TRUE(pPlugin->defaultVisibilityForPluggin());

    QList<QWidget*> lstAdded;
    // Connected before init() and createObject(), as a widget announced earlier would be missed
    // and the count below would be wrong.
    QObject::connect(pPlugin, &CHXToolPluginBase::addWidgetToWorkspace, [&](QWidget* p) { lstAdded.append(p); });
    pPlugin->init();
    ASSERT_TRUE(pPlugin->createObject());
    ASSERT_EQ(lstAdded.size(), 1);
    EXPECT_EQ(lstAdded.first()->objectName(), QStringLiteral("Longitudinal Study"));
    // A second call shows the same window.
    ASSERT_TRUE(pPlugin->createObject());
    // Still one widget announced, so the second call made no other window.
    EXPECT_EQ(lstAdded.size(), 1);

    // The host's copy request reaches the window by its name in any letter case, nothing else.
    QApplication::clipboard()->clear();
    // pRoot is known here only as a QObject, so the slot is called by its name. Renaming it or
    // changing its argument type still compiles and shows up only when the test runs.
    QMetaObject::invokeMethod(pRoot, "onSignalCopyToClipboard", Q_ARG(QString, QStringLiteral("LONGITUDINAL STUDY")));
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    // Cleared once more, or the picture from the matching request would hide whether the next one
    // was ignored.
    QApplication::clipboard()->clear();
    QMetaObject::invokeMethod(pRoot, "onSignalCopyToClipboard", Q_ARG(QString, QStringLiteral("Image Overlay")));
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());
    // Unknown sequences are not collected.
    QMetaObject::invokeMethod(pRoot, "onSignalSequenceAdded", Q_ARG(CHXSSequenceDataset*, nullptr));
    // Comes last because it destroys the root object: pRoot and pPlugin must not be used after it.
    EXPECT_TRUE(oLoader.unload());
}
