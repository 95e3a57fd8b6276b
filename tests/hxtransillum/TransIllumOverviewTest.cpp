// The trans-illumination overview: its rules from tables, and the builder over generated
// sequences opened as the program opens them, with the records and images it leaves read back.

#include "CHXTransIllumOverview.h"
#include "HXTransIllumRules.h"

#include "CorrectionTestSupport.h"
#include "SequenceFixture.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

using namespace hxtest;
using namespace hxtransillum;

TEST(TransIllumRulesTest, ModalFieldOfView_Counts_MostFrequentTieToTheLastText)
{
    // With one count each, the later text 6.5 wins. A second 12.5 in the next case decides by
    // frequency instead, and an empty list gives an empty text.
    EXPECT_EQ(modalFieldOfView({QStringLiteral("12.5"), QStringLiteral("6.5")}), QStringLiteral("6.5"));
    EXPECT_EQ(modalFieldOfView({QStringLiteral("12.5"), QStringLiteral("6.5"), QStringLiteral("12.5")}), QStringLiteral("12.5"));
    EXPECT_EQ(modalFieldOfView({QStringLiteral("12.5")}), QStringLiteral("12.5"));
    EXPECT_EQ(modalFieldOfView({}), QString());
    EXPECT_EQ(fieldOfViewText(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(fieldOfViewText(13.0), QStringLiteral("13"));
}

TEST(TransIllumRulesTest, Names_GroupsAndIdentifiers_ClickNumbers)
{
    // The group index counts from 0 and the click number from 1, in three digits. Index 999 would
    // be 1000, of which the last three digits remain, so it ends in 000. An id without an
    // underscore does not appear in the click number at all.
    const struct {
        const char* id;
        int group;
        const char* click;
    } cases[] = {{"ABC20190101_SEQ", 0, "Overview_ABC20190101_001"}, {"ABC20190101_SEQ", 1, "Overview_ABC20190101_002"},
                 {"ABC", 0, "Overview_001"},                          {"ABC", 998, "Overview_999"},
                 {"ABC", 999, "Overview_000"}};
    for (const auto& c : cases)
        EXPECT_EQ(overviewClickNumber(overviewName(QLatin1String(c.id)), c.group), QLatin1String(c.click)) << c.id << c.group;
    EXPECT_EQ(filterPairKey(QStringLiteral("640"), QStringLiteral("700")), QStringLiteral("Ex 640_Em 700"));
}

TEST(TransIllumRulesTest, Sizes_BinningsAndMaxima_TargetSpotsAndOverflow)
{
    // The extent is size * own binning / target binning, so 16 pixels at binning 8 become 32 at
    // binning 4. 33 * 3 / 2 = 49.5 loses its fraction, and a target binning of 0 gives 0 instead
    // of a division.
    EXPECT_EQ(targetExtent(16.0f, 8.0f, 4.0f), 32);
    EXPECT_EQ(targetExtent(32.0f, 4.0f, 4.0f), 32);
    EXPECT_EQ(targetExtent(33.0f, 3.0f, 2.0f), 49) << "truncated";
    EXPECT_EQ(targetExtent(32.0f, 4.0f, 0.0f), 0);
    // A spot is scaled by the same ratio as the image, 10.5 * 8 / 4 = 21, and ends in a semicolon
    // so that the spots of several clicks can be strung together.
    EXPECT_EQ(spotText(10.5, 8.0, 4.0), QStringLiteral("21;"));
    EXPECT_EQ(spotText(10.5, 4.0, 4.0), QStringLiteral("10.5;"));
    // The factor is the maximum over the ceiling of 60000 counts, so 120000 must be divided by 2
    // and a maximum right at the ceiling stays as it is.
    EXPECT_DOUBLE_EQ(overflowFactor(120000.0), 2.0);
    EXPECT_DOUBLE_EQ(overflowFactor(60000.0), 1.0);
}

namespace {

/// A trans-illumination click: a fluorescent luminescent image with its filters and spot.
ClickSpec transClick(const QString& strClick, const QString& strExcitation, const QString& strEmission, int nSize,
                     int nBinning, double dX, double dY, uint16_t nSpot, bool bCalibrated = true)
{
    // The click comes with a photograph, a luminescent image at index 1 and a read-bias image at
    // the end. lumin refers into that list, so it is filled in before the list is changed below.
    ClickSpec spec = makeClick(DatasetKind::LuminescentWithPhoto, strClick, nSize);
    ClickImage& lumin = spec.lstImages[1];
    lumin.nBinning = nBinning;
    lumin.nSpot = nSpot;
    lumin.lstKeys = {{QStringLiteral("Luminescent Exposure (Seconds)"), QStringLiteral("1")},
                     {QStringLiteral("f Number"), QStringLiteral("1")},
                     {QStringLiteral("Image Subtype"), QStringLiteral("Fluorescent")},
                     {QStringLiteral("Excitation filter"), strExcitation},
                     {QStringLiteral("Emission filter"), strEmission},
                     {QStringLiteral("FL x-spot"), QString::number(dX)},
                     {QStringLiteral("FL y-spot"), QString::number(dY)}};
    spec.lstImages.removeLast(); // no read-bias image
    // The camera's coefficient takes counts to radiance and back.
    if (bCalibrated)
        spec.lstCameraKeys += {QStringLiteral("Coef C-ccd at FOV 12.5, f1"), QStringLiteral("3200000")};
    return spec;
}

// Opens a generated sequence, makes it the active window and answers the builder's load signal as
// the host would. What each request points to is read back into the lists below while the signal
// is being handled, because the builder may delete the folder straight afterwards.
class TransIllumOverviewTest : public ::testing::Test {
protected:
    void open(const QList<ClickSpec>& lstClicks)
    {
        SequenceSpec spec;
        spec.strID = QStringLiteral("ABC20190101_SEQ");
        spec.lstClicks = lstClicks;
        m_strFolder = writeSequenceFolder(m_oDir.path(), spec);
        // An ASSERT inside a helper leaves the helper, not the test. If opening fails, the window
        // is not made active and the builder is not connected.
        ASSERT_EQ(m_oSequence.open(m_strFolder), HXS_NO_PROBLEM);
        // The builder is given no sequence by the tests; it works on the one whose window is
        // active.
        CHXSChildWindow::setActiveChildWnd(m_oSequence.pWindow);
        QObject::connect(&m_oBuilder, &CHXTransIllumOverview::signalTransIllumOverviewLoadFile,
                         [this](QString strPath, bool, ESTATUS* pStatus, downloaded_save_data*) {
                             // The slot runs inside the builder's emit, so the path is stored and
                             // its records are read before the builder sees the answer. The answer
                             // is taken from m_eAnswer at that moment, so a test can change it
                             // after open().
                             m_lstRequests << strPath;
                             m_lstSeen << readRequest(strPath);
                             *pStatus = m_eAnswer;
                         });
    }
    // The active window is shared state that outlives the test. It is cleared here because
    // TearDown runs before the members, and with them the opened sequence, are destroyed.
    void TearDown() override { CHXSChildWindow::setActiveChildWnd(nullptr); }

    /// What a request leaves for the host: the sequence record's clicks, or the click's record.
    QStringList readRequest(const QString& strPath)
    {
        QStringList lstSeen;
        // The path tells the two forms apart: several filter pairs arrive as a SequenceInfo.txt
        // with one folder per click beside it, a single pair as the click's own folder. The single
        // form returns an empty list, so m_lstSeen still gets one entry per request.
        if (strPath.endsWith(QLatin1String("SequenceInfo.txt"))) {
            CPLSequenceInfo record;
            if (record.loadFile(strPath) == HXS_NO_PROBLEM)
                lstSeen = record.getClickNumberList();
            // The click folders lie next to the sequence record, so each path is built from the
            // folder of that record and the click number.
            for (int i = 0; i < lstSeen.size(); ++i)
                m_lstClickRecords << readClick(QFileInfo(strPath).path() + QLatin1Char('/') + lstSeen.at(i));
        } else {
            m_lstClickRecords << readClick(strPath);
        }
        return lstSeen;
    }
    QMap<QString, QString> readClick(const QString& strFolder)
    {
        QMap<QString, QString> values;
        CPLClickInfo record;
        // A record that cannot be loaded gives an empty map, which the caller still appends. The
        // number of records therefore counts the clicks listed, and the values show whether they
        // were readable.
        if (record.loadClickInfo(strFolder + QStringLiteral("/ClickInfo.txt"), false) != HXS_NO_PROBLEM)
            return values;
        for (const char* key : {"Binning Factor", "FL x-spot", "FL y-spot", "Intensity Calibration",
                                "Luminescent Exposure (Seconds)"}) {
            // Declared inside the loop, so a value read for one key cannot be carried over to the
            // next.
            QString value;
            record.getValue(QStringLiteral("luminescent image"), QLatin1String(key), &value);
            values.insert(QLatin1String(key), value);
        }
        QString value;
        record.getValue(QStringLiteral("ClickNumber"), QStringLiteral("ClickNumbers in Sequence"), &value);
        values.insert(QStringLiteral("ClickNumbers in Sequence"), value);
        record.getClickNumber(&value);
        values.insert(QStringLiteral("ClickNumber"), value);
        values.insert(QStringLiteral("luminescent.tif"), QFile::exists(strFolder + QStringLiteral("/luminescent.tif"))
                                                             ? QStringLiteral("yes") : QStringLiteral("no"));
        CILImage image;
        // An image is kept only if it loads, so m_lstImages can be shorter than m_lstClickRecords
        // and the same index need not mean the same click. It is converted to float because the
        // tests read its pixels as float.
        if (image.LoadFromTIFFFile(strFolder + QStringLiteral("/luminescent.tif"))) {
            image.ChangeType(HXS_DT_FLOAT);
            values.insert(QStringLiteral("width"), QString::number(image.getWidth()));
            m_lstImages << image;
        }
        return values;
    }

    corrtest::LogCapture m_oLog;
    // Members are destroyed in reverse order, so the builder and the opened sequence go before the
    // temporary folder that holds their files. Keep the folder declared ahead of them.
    QTemporaryDir m_oDir;
    QString m_strFolder;
    OpenedSequence m_oSequence;
    CHXTransIllumOverview m_oBuilder;
    ESTATUS m_eAnswer = HXS_NO_PROBLEM;
    QStringList m_lstRequests;
    QList<QStringList> m_lstSeen;
    QList<QMap<QString, QString>> m_lstClickRecords;
    QList<CILImage> m_lstImages;
};

} // namespace

TEST_F(TransIllumOverviewTest, Build_OnePair_OneClickInTheSequenceFolderOfTheSummedCounts)
{
    open({transClick(QStringLiteral("ABC20190101120000"), QStringLiteral("640"), QStringLiteral("700"), 32, 4, 10, 12, 5000),
          transClick(QStringLiteral("ABC20190101120100"), QStringLiteral("640"), QStringLiteral("700"), 32, 4, 20, 22, 3000)});
    m_oBuilder.createOverViewSequence();
    const QString folder = m_strFolder + QStringLiteral("Overview_ABC20190101_SEQ");
    // One filter pair gives one request, for the click's folder itself. The sequence folder's path
    // already ends in a separator, which is why the name is appended directly.
    ASSERT_EQ(m_lstRequests, QStringList{folder});
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/ClickInfo.txt"))) << "one pair: the click stays";
    ASSERT_EQ(m_lstClickRecords.size(), 1);
    const QMap<QString, QString>& record = m_lstClickRecords.first();
    EXPECT_EQ(record.value(QStringLiteral("ClickNumber")), QStringLiteral("Overview_ABC20190101_001"));
    EXPECT_EQ(record.value(QStringLiteral("ClickNumbers in Sequence")), QStringLiteral("2"));
    EXPECT_EQ(record.value(QStringLiteral("Binning Factor")), QStringLiteral("4"));
    EXPECT_EQ(record.value(QStringLiteral("Intensity Calibration")), QStringLiteral("counts"));
    // Spots: the first click, then the others from the last one back.
    EXPECT_EQ(record.value(QStringLiteral("FL x-spot")), QStringLiteral("10;20;"));
    EXPECT_EQ(record.value(QStringLiteral("FL y-spot")), QStringLiteral("12;22;"));
    // The sum of the two clicks' counts.
    ASSERT_EQ(m_lstImages.size(), 1);
    // The expected image is worked out anew from the opened datasets: each one's counts as float,
    // added pixel by pixel. The first is assigned, since there is nothing to add it to yet. 5000
    // and 3000 stay below the ceiling, so no scaling comes into it.
    CILImage expected;
    for (CHXSDataset* pDataset : m_oSequence.pSequence->getDatasets()) {
        CILImage counts;
        ASSERT_EQ(pDataset->getCalibratedLuminImage(HXS_UNIT_COUNTS, &counts, QStringLiteral("test")), HXS_NO_PROBLEM);
        counts.ChangeType(HXS_DT_FLOAT);
        if (expected.hasData())
            expected += counts;
        else
            expected = counts;
    }
    const CILImage& written = m_lstImages.first();
    // Equal widths are required before the loop, which walks both buffers by one index.
    ASSERT_EQ(written.getWidth(), expected.getWidth());
    const auto* pWritten = static_cast<const float*>(written.get_data());
    const auto* pExpected = static_cast<const float*>(expected.get_data());
    // The tolerance is one part in 10000 of the expected value, but at least 0.0001 for dark
    // pixels: 0.8 counts at 8000.
    for (long i = 0; i < written.getWidth() * written.getHeight(); ++i)
        ASSERT_NEAR(pWritten[i], pExpected[i], 1e-4f * std::max(1.0f, pExpected[i])) << i;
}

TEST_F(TransIllumOverviewTest, Build_TwoPairsAndMixedBinning_OverviewSequenceFolderGone)
{
    // Two clicks for each of two filter pairs. In the first pair the second click has 16 pixels at
    // binning 8, which covers the same field as 32 pixels at binning 4.
    open({transClick(QStringLiteral("ABC20190101120000"), QStringLiteral("640"), QStringLiteral("700"), 32, 4, 10, 12, 5000),
          transClick(QStringLiteral("ABC20190101120100"), QStringLiteral("640"), QStringLiteral("700"), 16, 8, 5, 6, 5000),
          transClick(QStringLiteral("ABC20190101120200"), QStringLiteral("535"), QStringLiteral("600"), 32, 4, 1, 2, 5000),
          transClick(QStringLiteral("ABC20190101120300"), QStringLiteral("535"), QStringLiteral("600"), 32, 4, 3, 4, 5000)});
    m_oBuilder.createOverViewSequence();
    ASSERT_EQ(m_lstRequests.size(), 1);
    EXPECT_EQ(m_lstRequests.first(), m_strFolder + QStringLiteral("Overview_ABC20190101_SEQ/SequenceInfo.txt"))
        << "the overview is made in the sequence folder";
    EXPECT_FALSE(QFile::exists(m_lstRequests.first())) << "the records lived only while the host loaded them";
    EXPECT_FALSE(QDir(m_strFolder + QStringLiteral("Overview_ABC20190101_SEQ")).exists());
    ASSERT_EQ(m_lstSeen.size(), 1);
    // The numbers follow the order in which the pairs appear among the clicks: 640/700 comes first
    // and gets 001, although 535/600 would sort before it.
    EXPECT_EQ(m_lstSeen.first(), (QStringList{QStringLiteral("Overview_ABC20190101_001"), QStringLiteral("Overview_ABC20190101_002")}));
    ASSERT_EQ(m_lstClickRecords.size(), 2);
    // Binnings 4 and 8: the smallest wins, the 8-binned image is brought to the 4-binned size and
    // its spot doubled.
    EXPECT_EQ(m_lstClickRecords.at(0).value(QStringLiteral("Binning Factor")), QStringLiteral("4"));
    EXPECT_EQ(m_lstClickRecords.at(0).value(QStringLiteral("width")), QStringLiteral("32"));
    // The first click's 10 stays, and the second click's 5 becomes 5 * 8 / 4 = 10. In y, 6 becomes
    // 12 in the same way.
    EXPECT_EQ(m_lstClickRecords.at(0).value(QStringLiteral("FL x-spot")), QStringLiteral("10;10;"));
    EXPECT_EQ(m_lstClickRecords.at(0).value(QStringLiteral("FL y-spot")), QStringLiteral("12;12;"));
    // Both clicks of this pair have binning 4, so their spots 1 and 3 are passed on unscaled.
    EXPECT_EQ(m_lstClickRecords.at(1).value(QStringLiteral("FL x-spot")), QStringLiteral("1;3;"));
}

TEST_F(TransIllumOverviewTest, Build_UnansweredOrLoadedFolder_NothingTakenAsLoadedNothingDeleted)
{
    open({transClick(QStringLiteral("ABC20190101120000"), QStringLiteral("640"), QStringLiteral("700"), 32, 4, 10, 12, 5000)});
    // No one loads the overview: the preset failure is logged.
    m_eAnswer = HXS_UNKNOWN_ERROR;
    m_oBuilder.createOverViewSequence();
    EXPECT_TRUE(m_oLog.contains(QStringLiteral("Loading Failed"), 3));
    // A loaded dataset lives in the previous overview folder: the run stops before deleting it.
    const QString folder = m_strFolder + QStringLiteral("Overview_ABC20190101_SEQ");
    // With a single pair the folder stays even though the load was answered with an error, and the
    // second run below depends on finding it there.
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/ClickInfo.txt")));
    CHXSDataset loaded;
    ASSERT_EQ(loaded.loadDataset(folder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
    // Registering the dataset is what makes it count as loaded. The builder must then leave the
    // folder alone, since the dataset's files are in it.
    ASSERT_TRUE(CHXSDataset::addDataset(&loaded));
    // This file is not part of an overview, so a run that cleared or rebuilt the folder would lose
    // it. Finding it afterwards shows that nothing was deleted.
    hxtest::writeFile(folder + QStringLiteral("/notes.txt"), "annotated");
    // The log and the requests of the first run are dropped, so the checks below speak of the
    // second run alone.
    m_oLog.clear();
    m_lstRequests.clear();
    ModalBoxCloser closer;
    m_oBuilder.createOverViewSequence();
    // The dataset is a local object, so it must leave the shared list before the test function
    // ends. This comes ahead of the checks.
    CHXSDataset::removeDataset(&loaded);
    EXPECT_TRUE(m_oLog.contains(QStringLiteral("Cannot create the folder:Overview_ABC20190101_SEQ"), 3));
    EXPECT_TRUE(closer.texts().isEmpty()) << "the refusal is logged, never shown: " << closer.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/notes.txt")));
    EXPECT_TRUE(m_lstRequests.isEmpty());
}

TEST_F(TransIllumOverviewTest, Build_PairWithoutCalibration_GroupSkippedNoImageWritten)
{
    open({transClick(QStringLiteral("ABC20190101120000"), QStringLiteral("640"), QStringLiteral("700"), 32, 4, 10, 12, 5000,
                     false),
          transClick(QStringLiteral("ABC20190101120100"), QStringLiteral("535"), QStringLiteral("600"), 32, 4, 1, 2, 5000)});
    m_oBuilder.createOverViewSequence();
    // The pair without the camera's calibration coefficient cannot be had in radiance: it is left
    // out, and the log says why.
    EXPECT_TRUE(m_oLog.contains(QStringLiteral("Unable to find Coef C-ccd for FOV 12.5 f/1"), 2));
    // The message names the group by its filter pair key, the same text that filterPairKey gives
    // for 640 and 700.
    EXPECT_TRUE(m_oLog.contains(QStringLiteral("Transillumination Overview: no calibrated image for Ex 640_Em 700"), 3));
    // The other pair is built; the sequence lists only it.
    ASSERT_EQ(m_lstSeen.size(), 1);
    // The remaining group keeps the number of its place among the pairs, 002, and is not moved up
    // to 001. It also still arrives as a sequence, although one click is all that was built.
    EXPECT_EQ(m_lstSeen.first(), QStringList{QStringLiteral("Overview_ABC20190101_002")});
    ASSERT_EQ(m_lstImages.size(), 1);
    EXPECT_TRUE(std::isfinite(m_lstImages.first().getMax()));
}

TEST_F(TransIllumOverviewTest, Build_SumAboveTheCeiling_ImageAndExposureScaledDown)
{
    // Two spots of 60000 counts sum to 120000: the image and its exposure are halved.
    open({transClick(QStringLiteral("ABC20190101120000"), QStringLiteral("640"), QStringLiteral("700"), 32, 4, 10, 12, 60000),
          transClick(QStringLiteral("ABC20190101120100"), QStringLiteral("640"), QStringLiteral("700"), 32, 4, 20, 22, 60000)});
    m_oBuilder.createOverViewSequence();
    ASSERT_EQ(m_lstClickRecords.size(), 1);
    ASSERT_EQ(m_lstImages.size(), 1);
    // The factor is 120000 / 60000 = 2. The brightest pixel must come down to 60000 and the
    // exposure from 1 to 0.5 seconds, so that counts per second stay the same.
    const double scale = (60000.0 + 60000.0) / 60000.0;
    EXPECT_NEAR(m_lstImages.first().getMax(), 120000.0 / scale, 1.0);
    EXPECT_EQ(m_lstClickRecords.first().value(QStringLiteral("Luminescent Exposure (Seconds)")), QStringLiteral("0.5"));
}

TEST_F(TransIllumOverviewTest, Build_SumBelowTheCeiling_ExposureTextKept)
{
    open({transClick(QStringLiteral("ABC20190101120000"), QStringLiteral("640"), QStringLiteral("700"), 32, 4, 10, 12, 20000),
          transClick(QStringLiteral("ABC20190101120100"), QStringLiteral("640"), QStringLiteral("700"), 32, 4, 20, 22, 20000)});
    m_oBuilder.createOverViewSequence();
    ASSERT_EQ(m_lstClickRecords.size(), 1);
    EXPECT_EQ(m_lstClickRecords.first().value(QStringLiteral("Luminescent Exposure (Seconds)")), QStringLiteral("1"));
    ASSERT_EQ(m_lstImages.size(), 1);
    // 20000 + 20000 = 40000 lies below 60000, so the sum is written as it is and not stretched up
    // to the ceiling.
    EXPECT_NEAR(m_lstImages.first().getMax(), 40000.0, 1.0);
}

// Clicks that each carry a fluorescent reference image give the overview a summed transmission
// image, and the overview's record names that file: the click opens without a missing image.
TEST_F(TransIllumOverviewTest, Build_ClicksWithReferenceImages_RecordNamesTheTransmissionImage)
{
    QList<ClickSpec> lstClicks;
    // Each entry gives a click number and one coordinate, which is used for both the x and the y
    // spot.
    for (const auto& click : {std::make_pair(QStringLiteral("ABC20190101120000"), 10.0),
                              std::make_pair(QStringLiteral("ABC20190101120100"), 20.0)}) {
        ClickSpec spec = transClick(click.first, QStringLiteral("640"), QStringLiteral("700"), 32, 4, click.second,
                                    click.second, 4000);
        ClickImage reference;
        reference.eType = HXS_IMAGE_FL_REFERENCE;
        reference.strFile = QStringLiteral("flreference.tif");
        reference.nBinning = 4;
        reference.nBase = 2000;
        reference.lstKeys = {{QStringLiteral("Luminescent Exposure (Seconds)"), QStringLiteral("1")},
                             {QStringLiteral("f Number"), QStringLiteral("1")}};
        // transClick has already taken the read-bias image off the end, so the reference becomes
        // the last image of the click.
        spec.lstImages << reference;
        lstClicks << spec;
    }
    open(lstClicks);
    m_oBuilder.createOverViewSequence();
    ASSERT_EQ(m_lstRequests.size(), 1);
    // With one pair the request is the click's folder, and it stays after loading, so the files
    // can be looked at here and not inside the slot.
    const QString folder = m_lstRequests.first();
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/transmission.tif"))) << "no summed transmission image";
    CPLClickInfo record;
    ASSERT_EQ(record.loadClickInfo(folder + QStringLiteral("/ClickInfo.txt"), false), HXS_NO_PROBLEM);
    CPLSection* pReference = record[QStringLiteral("fluorescent reference image")];
    ASSERT_NE(pReference, nullptr);
    QString strName;
    pReference->getSectionName(&strName, false);
    EXPECT_EQ(strName, QStringLiteral("transmission.tif"));
    EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + strName)) << "the record names a file it does not hold";
}

namespace {

/// One click per filter pair given: one pair or two.
QList<ClickSpec> pairClicks(int nPairs)
{
    QList<ClickSpec> lstClicks{
        transClick(QStringLiteral("ABC20190101120000"), QStringLiteral("640"), QStringLiteral("700"), 32, 4, 10, 12, 5000)};
    // The second click has its own filters and so forms a second group. The first click alone
    // gives the single-pair form.
    if (nPairs > 1)
        lstClicks << transClick(QStringLiteral("ABC20190101120100"), QStringLiteral("535"), QStringLiteral("600"), 32, 4, 1, 2, 5000);
    return lstClicks;
}

/// The entries below \a strFolder, relative to it, sorted.
QStringList entriesBelow(const QString& strFolder)
{
    QStringList lstEntries;
    // Hidden entries and folders are listed too, so that no leftover escapes the comparison. The
    // extra 1 in mid() skips the separator, so strFolder must come without one at its end.
    for (QDirIterator it(strFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        lstEntries << it.next().mid(strFolder.size() + 1);
    // QDirIterator promises no order, so the entries are sorted to compare equal to the lists in
    // the test.
    lstEntries.sort();
    return lstEntries;
}

} // namespace

// An overview left in the sequence folder by an earlier run is replaced as a whole: the host
// loads only what this run made, with one pair and with several.
TEST_F(TransIllumOverviewTest, Build_EarlierOverviewInTheSequenceFolder_ReplacedBeforeLoading)
{
    // One pair puts its files straight into the overview folder, which is kept. Two pairs get a
    // folder each plus the sequence record, and the whole overview folder is gone once the host
    // has loaded it.
    const struct {
        int pairs;
        QStringList loaded;
        bool kept;
    } cases[] = {{1, {QStringLiteral("ClickInfo.txt"), QStringLiteral("luminescent.tif"), QStringLiteral("photograph.TIF")}, true},
                 {2,
                  {QStringLiteral("Overview_ABC20190101_001"), QStringLiteral("Overview_ABC20190101_001/ClickInfo.txt"),
                   QStringLiteral("Overview_ABC20190101_001/luminescent.tif"),
                   QStringLiteral("Overview_ABC20190101_001/photograph.TIF"), QStringLiteral("Overview_ABC20190101_002"),
                   QStringLiteral("Overview_ABC20190101_002/ClickInfo.txt"),
                   QStringLiteral("Overview_ABC20190101_002/luminescent.tif"),
                   QStringLiteral("Overview_ABC20190101_002/photograph.TIF"), QStringLiteral("SequenceInfo.txt")},
                  false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pairs);
        // Each case has its own folder and sequence. The folder is declared before the opened
        // sequence, so it is removed after the sequence has closed.
        QTemporaryDir dir;
        SequenceSpec spec;
        spec.strID = QStringLiteral("ABC20190101_SEQ");
        spec.lstClicks = pairClicks(c.pairs);
        const QString sequence = writeSequenceFolder(dir.path(), spec);
        OpenedSequence opened;
        ASSERT_EQ(opened.open(sequence), HXS_NO_PROBLEM);
        CHXSChildWindow::setActiveChildWnd(opened.pWindow);
        const QString overview = sequence + QStringLiteral("Overview_ABC20190101_SEQ");
        hxtest::writeFile(overview + QStringLiteral("/notes.txt"), "earlier");
        // Number 003 is one that neither case makes, so this click can disappear only if the old
        // folder is cleared; overwriting files of the same name would leave it.
        hxtest::writeFile(overview + QStringLiteral("/Overview_ABC20190101_003/ClickInfo.txt"), "earlier");
        CHXTransIllumOverview builder;
        QStringList requests;
        QStringList loaded;
        QObject::connect(&builder, &CHXTransIllumOverview::signalTransIllumOverviewLoadFile,
                         [&](QString strPath, bool, ESTATUS* pStatus, downloaded_save_data*) {
                             requests << strPath;
                             // The listing has to be taken inside the slot: with two pairs the
                             // folder no longer exists when createOverViewSequence returns.
                             loaded = entriesBelow(overview);
                             *pStatus = HXS_NO_PROBLEM;
                         });
        ModalBoxCloser closer;
        builder.createOverViewSequence();
        // The opened sequence is destroyed at the end of each pass, so its window is taken out of
        // the active place first, ahead of the ASSERT that could leave the test.
        CHXSChildWindow::setActiveChildWnd(nullptr);
        ASSERT_EQ(requests.size(), 1);
        EXPECT_TRUE(requests.first().startsWith(overview + QLatin1Char('/')) || requests.first() == overview)
            << requests.first().toStdString();
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(QFileInfo::exists(overview), c.kept);
        EXPECT_TRUE(closer.texts().isEmpty());
    }
}

// A file standing where the overview folder goes: the run ends with the log entry alone, with no
// box and nothing loaded, whatever the number of pairs.
TEST_F(TransIllumOverviewTest, Build_OverviewFolderCannotBeMade_LoggedNothingShownNothingLoaded)
{
    for (int pairs : {1, 2}) {
        SCOPED_TRACE(pairs);
        QTemporaryDir dir;
        SequenceSpec spec;
        spec.strID = QStringLiteral("ABC20190101_SEQ");
        spec.lstClicks = pairClicks(pairs);
        const QString sequence = writeSequenceFolder(dir.path(), spec);
        OpenedSequence opened;
        ASSERT_EQ(opened.open(sequence), HXS_NO_PROBLEM);
        CHXSChildWindow::setActiveChildWnd(opened.pWindow);
        // A plain file takes the very path the builder needs for its folder, so the folder cannot
        // be created.
        const QString blocker = sequence + QStringLiteral("Overview_ABC20190101_SEQ");
        hxtest::writeFile(blocker, "a file, not a folder");
        CHXTransIllumOverview builder;
        QStringList requests;
        QObject::connect(&builder, &CHXTransIllumOverview::signalTransIllumOverviewLoadFile,
                         [&](QString strPath, bool, ESTATUS* pStatus, downloaded_save_data*) {
                             requests << strPath;
                             *pStatus = HXS_NO_PROBLEM;
                         });
        // Without clearing, the entry logged for one pair would satisfy the check for two pairs as
        // well.
        m_oLog.clear();
        ModalBoxCloser closer;
        builder.createOverViewSequence();
        CHXSChildWindow::setActiveChildWnd(nullptr);
        EXPECT_TRUE(m_oLog.contains(QStringLiteral("Cannot create the folder:Overview_ABC20190101_SEQ"), 3));
        EXPECT_TRUE(requests.isEmpty()) << requests.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(closer.texts().isEmpty()) << closer.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(QFileInfo(blocker).isFile()) << "the file is not the builder's to remove";
    }
}

// Two pairs built twice while the first overview sequence is still open and unsaved: its folder
// went after loading, so the second run builds again instead of refusing.
TEST_F(TransIllumOverviewTest, Build_TwoPairsAgainWhileTheFirstOverviewIsOpen_BuiltAgain)
{
    open(pairClicks(2));
    // The host opens the overview's clicks as datasets, as loading the sequence does.
    QList<CHXSDataset*> lstOpened;
    // This is a second slot on the signal. Slots run in the order they were connected, so the one
    // from open() has already read the records and set the status, and this one leaves the status
    // alone. It captures a local list, so the builder must not run once this test has returned.
    QObject::connect(&m_oBuilder, &CHXTransIllumOverview::signalTransIllumOverviewLoadFile,
                     [&](QString strPath, bool, ESTATUS*, downloaded_save_data*) {
                         const QString folder = QFileInfo(strPath).path();
                         for (const QString& click : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                             // A dataset that loads and registers goes into lstOpened, which then
                             // owns it until the clean-up below. One that fails either step is
                             // deleted at once, so nothing is left over.
                             auto* pDataset = new CHXSDataset;
                             if (pDataset->loadDataset(folder + QLatin1Char('/') + click + QStringLiteral("/ClickInfo.txt"),
                                                       nullptr, false, false)
                                     == HXS_NO_PROBLEM
                                 && CHXSDataset::addDataset(pDataset))
                                 lstOpened << pDataset;
                             else
                                 delete pDataset;
                         }
                     });
    m_oBuilder.createOverViewSequence();
    ASSERT_EQ(m_lstRequests.size(), 1);
    ASSERT_EQ(lstOpened.size(), 2);
    // The datasets are still registered, but their folder is gone. That is the difference from the
    // single pair, where a loaded dataset in a folder that still exists stops the next run.
    ASSERT_FALSE(QFileInfo::exists(m_strFolder + QStringLiteral("Overview_ABC20190101_SEQ")));
    m_oLog.clear();
    m_oBuilder.createOverViewSequence();
    // Each dataset leaves the shared list before it is deleted, so the list never points to a
    // deleted object. The loop also covers those opened by the second run, and it comes ahead of
    // the final checks.
    for (CHXSDataset* pDataset : lstOpened) {
        CHXSDataset::removeDataset(pDataset);
        delete pDataset;
    }
    EXPECT_EQ(m_lstRequests.size(), 2) << "the second run was refused";
    EXPECT_FALSE(m_oLog.contains(QStringLiteral("Cannot create the folder:Overview_ABC20190101_SEQ"), 3));
}
