// The trans-illumination overview window: the field of view that wins the vote, and the export of
// its frame with the completed file name, the overwrite question and the error paths.

#include "GlTestSupport.h"

#include "hxcore/views/HXSTransIllumOverview.h"

#include <QFile>
#include <QMessageBox>

using hxgltest::ModalAnswer;

namespace {

QByteArray fileBytes(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(TransIllumOverview, MajorFieldOfView_CountsTiesAndShelf_Table)
{
    QStringList twelve;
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
        EXPECT_EQ(window.exportTo(strChosen + QStringLiteral("."), png), -1);
        ASSERT_EQ(answer.texts().count(), 1);
        EXPECT_TRUE(answer.texts().first().contains(QStringLiteral("Overwrite existing file?")));
    }
    EXPECT_EQ(fileBytes(strFile), before);
    {
        ModalAnswer answer(QMessageBox::Cancel);
        EXPECT_EQ(window.exportTo(strChosen, png), -2);
    }
    {
        ModalAnswer answer(QMessageBox::Yes);
        EXPECT_EQ(window.exportTo(strChosen, png), 0);
        EXPECT_EQ(answer.texts().count(), 1);
    }
    {
        ModalAnswer answer(QMessageBox::Ok);
        const QString strLong = dir.filePath(QString(190, QLatin1Char('a')));
        EXPECT_EQ(window.exportTo(strLong, png), -1);
        ASSERT_EQ(answer.texts().count(), 1);
        EXPECT_TRUE(answer.texts().first().contains(QStringLiteral("is too long")));
        EXPECT_FALSE(QFileInfo::exists(strLong + QStringLiteral(".png")));
    }
    {
        ModalAnswer answer(QMessageBox::Ok);
        EXPECT_EQ(window.exportTo(dir.filePath(QStringLiteral("missing/overview")), png), int(HXS_NO_WRITE_PERMISSION));
        EXPECT_EQ(answer.texts().count(), 1);
    }
}
