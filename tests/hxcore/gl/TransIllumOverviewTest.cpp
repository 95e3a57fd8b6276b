// The trans-illumination overview window: the field of view that wins the vote, and the export of
// its frame with the completed file name, the overwrite question and the error paths.

#include "GlTestSupport.h"

#include "../SequenceFixture.h"

#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/views/HXSTransIllumOverview.h"

#include <QComboBox>

#include <QFile>
#include <QMessageBox>

using hxgltest::ModalAnswer;

namespace {

// A file that can't be opened gives an empty array, the same as an empty file, so comparing two
// results proves something only when the first is known to have content.
QByteArray fileBytes(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(TransIllumOverview, MajorFieldOfView_CountsTiesAndShelf_Table)
{
    QStringList twelve;
    // Gives 1.5, 3, 4.5 and so on up to 18, each once. All twelve tie with one vote, so the last
    // one seen, 18, has to win; the later row appends a second 4.5, which then leads by two votes
    // to one.
    for (int i = 1; i <= 12; ++i)
        twelve << QString::number(i * 1.5);
    const struct {
        QStringList fovs;
        const char* shelf;
        const char* major;
    } kCases[] = {
        {{"12.5", "12.5", "15"}, "", "12.5"},
        {{"15", "12.5", "12.5", "15"}, "", "12.5"},   // tie: the one first seen later wins
        {{"15", "12.5", "12.5", "15"}, "15", "15"},   // unless the shelf's field of view is tied
        {{"15", "12.5", "12.5", "15", "12.5"}, "15", "12.5"}, // the shelf only breaks ties
        {twelve, "", "18"},                           // twelve different fields of view, all counted
        {twelve + QStringList{"4.5"}, "", "4.5"},
        {{}, "", ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CHXSTransIllumOverviewWindow::majorFieldOfView(c.fovs, QString::fromLatin1(c.shelf)),
                  QString::fromLatin1(c.major))
            << c.fovs.join(QLatin1Char(',')).toStdString();
}

TEST(TransIllumOverview, CompletedFileName_FilterExtension_Table)
{
    // The extension comes from the pattern in the filter's brackets. The rows fix when it is
    // added: a lone trailing dot is not doubled, a known image extension is kept in its own case
    // even if it differs from the filter, an ending like .data counts as part of the name, and an
    // unknown filter adds nothing.
    const QString png = QStringLiteral("PNG Image (*.png)");
    const struct {
        const char* chosen;
        QString filter;
        const char* result;
    } kCases[] = {
        {"/tmp/shot", png, "/tmp/shot.png"},
        {"/tmp/shot.", png, "/tmp/shot.png"},
        {"/tmp/shot.PNG", png, "/tmp/shot.PNG"},
        {"/tmp/shot.tif", png, "/tmp/shot.tif"},
        {"/tmp/shot.data", png, "/tmp/shot.data.png"},
        {"/tmp/shot", QStringLiteral("DICOM Format (*.dcm)"), "/tmp/shot.dcm"},
        {"/tmp/shot", QStringLiteral("Unknown (*.xyz)"), "/tmp/shot"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CHXSTransIllumOverviewWindow::completedFileName(QString::fromLatin1(c.chosen), c.filter),
                  QString::fromLatin1(c.result))
            << c.chosen;
}

TEST(TransIllumOverview, ExportTo_WritesQuestionsAndErrors)
{
    hxviewtest::ViewPreferences prefs;
    QTemporaryDir dir;
    CHXSTransIllumOverviewWindow window;
    // The exported picture is expected to have exactly this size, 120 x 100, which is checked
    // below.
    window.view()->resize(120, 100);
    const QString png = QStringLiteral("PNG Image (*.png)");
    const QString strChosen = dir.filePath(QStringLiteral("overview"));
    const QString strFile = strChosen + QStringLiteral(".png");

    QString strWritten;
    EXPECT_EQ(window.exportTo(strChosen, png, &strWritten), 0);
    EXPECT_EQ(strWritten, strFile);
    const QImage written(strFile);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), QSize(120, 100));
    const QByteArray before = fileBytes(strFile);

    {
        ModalAnswer answer(QMessageBox::No); // keep the file and choose again
        // The trailing dot completes to the same overview.png, so the question appears only if the
        // existence check uses the completed name and not the chosen one.
        EXPECT_EQ(window.exportTo(strChosen + QStringLiteral("."), png), -1);
        ASSERT_EQ(answer.texts().count(), 1);
        EXPECT_TRUE(answer.texts().first().contains(QStringLiteral("Overwrite existing file?")));
    }
    EXPECT_EQ(fileBytes(strFile), before);
    {
        ModalAnswer answer(QMessageBox::Cancel);
        // Cancel gives -2 where No gave -1, so a caller can tell giving up from choosing another
        // name.
        EXPECT_EQ(window.exportTo(strChosen, png), -2);
    }
    {
        ModalAnswer answer(QMessageBox::Yes);
        EXPECT_EQ(window.exportTo(strChosen, png), 0);
        // One box in all: the overwrite question, with no error message after it.
        EXPECT_EQ(answer.texts().count(), 1);
    }
    {
        ModalAnswer answer(QMessageBox::Ok);
        // With its extension the name has 194 characters, which is below the 255 that common file
        // systems allow, so the refusal is expected from the window's own length check before
        // anything is written.
        const QString strLong = dir.filePath(QString(190, QLatin1Char('a')));
        EXPECT_EQ(window.exportTo(strLong, png), -1);
        ASSERT_EQ(answer.texts().count(), 1);
        EXPECT_TRUE(answer.texts().first().contains(QStringLiteral("is too long")));
        EXPECT_FALSE(QFileInfo::exists(strLong + QStringLiteral(".png")));
    }
    {
        ModalAnswer answer(QMessageBox::Ok);
        // The folder "missing" is never created, so the write itself fails. The result is then the
        // library's error code, not one of the -1 and -2 answers, and the user sees one message.
        EXPECT_EQ(window.exportTo(dir.filePath(QStringLiteral("missing/overview")), png), int(HXS_NO_WRITE_PERMISSION));
        EXPECT_EQ(answer.texts().count(), 1);
    }
}

namespace {

// A trans-illumination sequence of three fluorescent acquisitions with their source spots; the
// third was taken at another field of view. Luminescent levels 600, 1000 and 3000.
struct OverviewSequence {
    // A constructor can't use the fatal test assertions, so failures here are not reported at
    // once; tests must check ready() before they touch the datasets.
    OverviewSequence()
    {
        hxtest::SequenceSpec spec;
        spec.strID = QStringLiteral("TI_SEQ");
        // The levels are far apart so that a wrong selection shows: the first two average 800,
        // while all three would average about 1533.
        const int kBases[3] = {600, 1000, 3000};
        for (int i = 0; i < 3; ++i) {
            hxtest::ClickSpec click = hxtest::makeClick(hxtest::DatasetKind::Fluorescent, QStringLiteral("TI%1").arg(i + 1));
            for (hxtest::ClickImage& image : click.lstImages)
                if (image.eType == HXS_IMAGE_LUMINESCENT) {
                    image.nBase = uint16_t(kBases[i]);
                    image.nSpot = 0;
                    image.lstKeys += {{QStringLiteral("FL x-spot"), QString::number(8 + 8 * i)},
                                      {QStringLiteral("FL y-spot"), QStringLiteral("12")}};
                }
            spec.lstClicks << click;
        }
        strFolder = hxtest::writeSequenceFolder(dir.path(), spec);
        // No separator is added, so this relies on the returned folder path ending in a slash.
        const QString strThird = strFolder + QStringLiteral("TI3/ClickInfo.txt");
        QFile file(strThird);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray text = file.readAll();
            file.close();
            // The text must match exactly, tab included. If it isn't found, nothing is replaced
            // and all three acquisitions keep the same field of view.
            text.replace("Field of View:\t12.5", "Field of View:\t15");
            hxtest::writeFile(strThird, text);
        }
        // Must come after the edit, so that the changed field of view is already on disk when the
        // sequence is read.
        eStatus = opened.open(strFolder);
    }
    bool ready() const
    {
        return eStatus == HXS_NO_PROBLEM && opened.pSequence && opened.pSequence->getDatasets().count() == 3;
    }
    // The index counts from 0 but the names from 1: dataset(0) is TI1. The sequence pointer is not
    // checked here, so call this only once ready() holds.
    CHXSDataset* dataset(int i) const { return opened.pSequence->getDataset(QStringLiteral("TI%1").arg(i + 1)); }

    // Declared first and so destroyed last: the opened sequence goes before its folder is deleted.
    QTemporaryDir dir;
    QString strFolder;
    hxtest::OpenedSequence opened;
    // Starts as an error so that ready() stays false until open() has stored its result.
    ESTATUS eStatus = HXS_INVALID_INPUT;
};

} // namespace

TEST(TransIllumOverview, CreateOverview_RealSequence_AverageOfTheMajorFieldOfView)
{
    hxviewtest::ViewPreferences prefs;
    hxtest::ModalBoxCloser closer;
    OverviewSequence sequence;
    ASSERT_TRUE(sequence.ready());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sequence.dataset(i)->hasTransIlluminationSource()) << i;

    CHXSTransIllumOverviewWindow window;
    window.createOverview(sequence.opened.pSequence);
    EXPECT_EQ(window.windowName(), QStringLiteral("Overview"));
    // 12.5 wins by two votes to one.
    EXPECT_EQ(window.view()->toolTip(), QStringLiteral("Field of View Selected is 12.5"));
    QStringList pairs;
    for (int i = 0; i < window.filterPairs()->count(); ++i)
        pairs << window.filterPairs()->itemText(i);
    // Three acquisitions but a single pair entry: equal pairs are listed once, followed by "All".
    EXPECT_EQ(pairs, (QStringList{CHXSTransIllumOverviewView::pairText(sequence.dataset(0)), QStringLiteral("All")}));

    // The foreground is the mean of the first two acquisitions at binning 8; the third, at
    // another field of view, is left out.
    auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(window.view()->getImage());
    ASSERT_TRUE(pOverlay);
    CILImage* pAverage = pOverlay->getForegroundImage();
    ASSERT_TRUE(pAverage);
    // The expected mean is worked out independently from the two source images, binned by 8 like
    // the overview.
    CILImage first, second;
    ASSERT_EQ(sequence.dataset(0)->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT)->changeBinning(8, first), 0);
    ASSERT_EQ(sequence.dataset(1)->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT)->changeBinning(8, second), 0);
    ASSERT_EQ(pAverage->getWidth(), first.getWidth());
    ASSERT_EQ(pAverage->getHeight(), first.getHeight());
    for (long y = 0; y < first.getHeight(); y += 3)
        for (long x = 0; x < first.getWidth(); x += 3) {
            double a = 0, b = 0, m = 0;
            // The row comes first, then the column.
            ASSERT_EQ(first.getValue<double>(y, x, a), 0);
            ASSERT_EQ(second.getValue<double>(y, x, b), 0);
            ASSERT_EQ(pAverage->getValue<double>(y, x, m), 0);
            // The tolerance grows with the values, to 0.2 % of the mean: for 600 and 1000 it is
            // 1.6 around 800.
            EXPECT_NEAR(m, (a + b) / 2, 1e-3 * (a + b)) << x << ", " << y;
        }
    // Compares pointers: the background has to be the first dataset's own photographic image, not
    // an equal copy.
    EXPECT_EQ(pOverlay->getBackgroundImage(), sequence.dataset(0)->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC));
}

TEST(TransIllumOverview, Snapshot_SavedInTheSequenceFolder_FailureShown)
{
    hxviewtest::ViewPreferences prefs;
    OverviewSequence sequence;
    ASSERT_TRUE(sequence.ready());
    CHXSTransIllumOverviewWindow window;
    window.createOverview(sequence.opened.pSequence);
    window.view()->resize(160, 140);
    const QString strSnapshot = sequence.opened.pSequence->getSequenceInfoPath() + QStringLiteral("/Transillumination_Overview.PNG");
    {
        // No box is expected; this is here so that an unexpected one is recorded and fails the
        // check below.
        ModalAnswer answer(QMessageBox::Ok);
        window.onSnapShotButtonClicked();
        EXPECT_TRUE(answer.texts().isEmpty());
    }
    const QImage saved(strSnapshot, "PNG");
    ASSERT_FALSE(saved.isNull()) << strSnapshot.toStdString();
    EXPECT_EQ(saved.size(), QSize(160, 140));

    // A folder in the way of the file: the save fails, the user is told, nothing is replaced.
    ASSERT_TRUE(QFile::remove(strSnapshot));
    // The saved file has to be removed first, because mkdir fails while a file of that name
    // exists.
    ASSERT_TRUE(QDir().mkdir(strSnapshot));
    {
        ModalAnswer answer(QMessageBox::Ok);
        EXPECT_NE(window.saveSnapshot(), HXS_NO_PROBLEM);
        window.onSnapShotButtonClicked();
        // Two failed saves but one box: the direct call is expected to report through its status
        // alone, the button handler through a message.
        EXPECT_EQ(answer.texts().count(), 1);
    }
    EXPECT_TRUE(QFileInfo(strSnapshot).isDir());
}
