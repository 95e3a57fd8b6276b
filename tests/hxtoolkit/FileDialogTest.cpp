// File dialogs: extension completion, file-name length limit, start folders and remembered
// paths, cancel, and the small helpers. The dialogs are Qt's own (the test main asks for them) and
// are answered by type once they are up; a dialog that never comes up fails the test.

#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/dialogs/PictureExport.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "ToolkitTestSupport.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>

#include <functional>


namespace {

// The two lists run in parallel: the filter at an index belongs to the extension at the same
// index, so kFilters.at(2), the PNG filter, goes with "png". The order matters to the tests as
// well: an empty filter selection is expected to give the first extension, "bmp". A new format has
// to go in at the same place in both lists.
const QStringList kFilters = {QStringLiteral("Bitmap Image (*.bmp)"), QStringLiteral("JPEG Image (*.jpg)"),
                              QStringLiteral("PNG Image (*.png)")};
const QStringList kExtensions = {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png")};

// What a dialog showed before it was answered. It is filled through a pointer while the dialog is
// up, so the object has to outlive the call that opens the dialog. typedName stays empty when the
// dialog has no line edit.
struct SeenDialog {
    QString directory;
    QString typedName;
};

/// Answers the next file dialog with \a answer (empty: cancel) and the name filter \a filter.
void answerWith(const QString& answer, const QString& filter = QString(), SeenDialog* seen = nullptr)
{
    // This only arms the answer, so it must come before the call that opens the dialog and blocks
    // in it. The lambda runs after this function has returned, which is why the strings are
    // captured by value and not by reference.
    hxtoolkittest::whenModalOfTypeShown<QFileDialog>([answer, filter, seen](QFileDialog* dialog) {
        if (seen) {
            // Read first, because selecting a filter or a file below changes what the dialog
            // shows.
            seen->directory = dialog->directory().absolutePath();
            if (auto* edit = dialog->findChild<QLineEdit*>())
                seen->typedName = edit->text();
        }
        if (answer.isEmpty()) {
            dialog->reject();
            return;
        }
        // The filter goes before the name: in a save dialog Qt may rewrite the suffix of the name
        // already typed when the filter changes, and the tests need the name exactly as given.
        if (!filter.isEmpty())
            dialog->selectNameFilter(filter);
        dialog->selectFile(answer);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object
        // system, which works because it is a slot.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// Gives each test a fresh temporary folder as the remembered start folder, with path remembering
// switched on. The settings object is shared beyond the test, so the customize info is put back
// afterwards.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_settings = CHXPreference::getSettings();
        // A copy by value, taken before the flag below is changed. A pointer or a later copy would
        // make TearDown write the test's own value back.
        m_saved = *m_settings->getCustomizeInfo();
        m_settings->getCustomizeInfo()->m_bSaveDiskPaths = true;
        m_settings->setRecentFilePath(m_dir.path());
    }
    void TearDown() override { *m_settings->getCustomizeInfo() = m_saved; }

    QTemporaryDir m_dir;
    // Borrowed from CHXPreference; the fixture never deletes it.
    CHXSSettings* m_settings = nullptr;
    SCustomizeInfo m_saved;
};

} // namespace

TEST_F(FileDialogTest, GetSaveFileName_TypedNames_CompletedWithSelectedFilter)
{
    // With the PNG filter selected, a bare name gets ".png" and a trailing dot is not doubled. A
    // known extension is kept whatever its case, and even when it differs from the filter, as with
    // "photo.jpg". "txt" is not in kExtensions, so it counts as part of the name and gives
    // "report.txt.png".
    const struct {
        const char* typed;
        const char* result;
    } cases[] = {{"report", "report.png"}, {"report.", "report.png"}, {"report.PNG", "report.PNG"},
                 {"report.txt", "report.txt.png"}, {"photo.jpg", "photo.jpg"}};
    for (const auto& c : cases) {
        answerWith(m_dir.path() + QLatin1Char('/') + QString::fromLatin1(c.typed), kFilters.at(2));
        QString name;
        EXPECT_EQ(CHXSFileDialog::getSaveFileName(nullptr, QStringLiteral("Save"), name, kFilters, kExtensions),
                  HXS_NO_PROBLEM)
            << c.typed;
        EXPECT_EQ(name, m_dir.path() + QLatin1Char('/') + QString::fromLatin1(c.result)) << c.typed;
    }
    // An accepted save records the folder, without the file name, both as the recent path and as
    // the export path.
    EXPECT_EQ(m_settings->getRecentFilePath(), m_dir.path());
    EXPECT_EQ(m_settings->getExportPath(), m_dir.path());
}

TEST_F(FileDialogTest, GetSaveFileName_NameLength_185AcceptedLongerRefused)
{
    const QString ok = QString(181, QLatin1Char('a')); // 181 + ".png" = 185 characters
    answerWith(m_dir.path() + QLatin1Char('/') + ok, kFilters.at(2));
    QString name;
    EXPECT_EQ(CHXSFileDialog::getSaveFileName(nullptr, QStringLiteral("Save"), name, kFilters, kExtensions), HXS_NO_PROBLEM);
    // Only the part after the last slash is measured, since the length of the temporary folder's
    // path varies between machines.
    EXPECT_EQ(name.mid(name.lastIndexOf(QLatin1Char('/')) + 1).size(), 185);

    // 182 + ".png" = 186 characters, one over the limit. The typed name alone would still fit, so
    // this shows that the length is checked after the extension has been added.
    const QString tooLong = QString(182, QLatin1Char('b'));
    answerWith(m_dir.path() + QLatin1Char('/') + tooLong, kFilters.at(2));
    QString message;
    // The information box follows the file dialog: it is told apart from it by its type.
    hxtoolkittest::whenModalOfTypeShown<QMessageBox>([&message](QMessageBox* box) {
        message = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    // This one call blocks through the file dialog and the information box after it, so both
    // answers have to be armed beforehand.
    EXPECT_EQ(CHXSFileDialog::getSaveFileName(nullptr, QStringLiteral("Save"), name, kFilters, kExtensions),
              HXS_INVALID_ARGUMENT);
    // The message breaks the completed name after 93 characters. Here the first line holds 93
    // times "b", and the second the other 89 followed by ".png".
    const QString part = tooLong + QStringLiteral(".png");
    EXPECT_EQ(message, QStringLiteral("The path you entered, \n'") + part.left(93) + QLatin1Char('\n') + part.mid(93)
                           + QStringLiteral("',\nis too long. Enter a shorter path"));
}

TEST_F(FileDialogTest, GetSaveFileName_ProposedName_StartPathAndCancel)
{
    SeenDialog seen;
    answerWith(QString(), QString(), &seen);
    // The name is both input and output: it carries the proposal in and is empty after a cancel.
    // Only the file part of the proposal is used; its folder gives way to the remembered one.
    QString name = QStringLiteral("/elsewhere/scan.png");
    EXPECT_EQ(CHXSFileDialog::getSaveFileName(nullptr, QStringLiteral("Save"), name, kFilters, kExtensions),
              HXS_INVALID_ARGUMENT);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(seen.directory, m_dir.path());
    EXPECT_EQ(seen.typedName, QStringLiteral("scan.png"));

    SeenDialog bare;
    answerWith(QString(), QString(), &bare);
    name = QStringLiteral("scan");
    CHXSFileDialog::getSaveFileName(nullptr, QStringLiteral("Save"), name, kFilters, kExtensions);
    EXPECT_EQ(bare.directory, m_dir.path());
    // A proposal without an extension is not shown unchanged. The check leaves open what is shown
    // in its place.
    EXPECT_NE(bare.typedName, QStringLiteral("scan"));
}

TEST_F(FileDialogTest, SaveDialogs_RememberedFolderMissing_StartInItsNearestFolderWithoutItsNameAsFileName)
{
    // On a fresh machine the remembered folder is the desktop, which may not exist: the dialog
    // must not offer the folder's own name as the file to write.
    m_settings->setRecentFilePath(m_dir.path() + QStringLiteral("/Desktop"));
    const struct {
        const char* pszRoad;
        std::function<void()> ask;
    } roads[] = {
        {"picture export", [] { hxdialogs::askPictureExportName(nullptr, hxdialogs::SPictureFilters()); }},
        {"save file",
         [] {
             QString name = QStringLiteral("scan");
             CHXSFileDialog::getSaveFileName(nullptr, QStringLiteral("Save"), name, kFilters, kExtensions);
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.pszRoad);
        // Declared inside the loop so that each road starts with empty values; a folder left from
        // the road before would let the directory check pass without a dialog having been read.
        SeenDialog seen;
        answerWith(QString(), QString(), &seen);
        road.ask();
        EXPECT_EQ(seen.directory, m_dir.path());
        EXPECT_NE(seen.typedName, QStringLiteral("Desktop"));
    }
}

// The last argument chooses which setting remembers the folder: false stores it as the open path,
// true as the setup file path.
TEST_F(FileDialogTest, GetOpenFileName_ChosenFile_PathRemembered)
{
    const QString file = m_dir.path() + QStringLiteral("/sub/ClickInfo.txt");
    hxtest::writeFile(file, "x");
    answerWith(file);
    QString name;
    EXPECT_EQ(CHXSFileDialog::getOpenFileName(nullptr, QStringLiteral("Open"), name,
                                              {QStringLiteral("Helvix Files(Click*.txt)")}, false),
              HXS_NO_PROBLEM);
    EXPECT_EQ(name, file);
    EXPECT_EQ(m_settings->getOpenPath(), m_dir.path() + QStringLiteral("/sub"));

    answerWith(file);
    EXPECT_EQ(CHXSFileDialog::getOpenFileName(nullptr, QStringLiteral("Open"), name, {QStringLiteral("All (*)")}, true),
              HXS_NO_PROBLEM);
    EXPECT_EQ(m_settings->getSetUpFilePath(), m_dir.path() + QStringLiteral("/sub"));

    answerWith(QString());
    EXPECT_EQ(CHXSFileDialog::getOpenFileName(nullptr, QStringLiteral("Open"), name, {QStringLiteral("All (*)")}, false),
              HXS_INVALID_ARGUMENT);
}

// Qt's file dialog keeps its last folder and history in Qt's per-user settings when it goes; in a
// test program they are in its temporary folder, never in the user's configuration folder.
TEST_F(FileDialogTest, DialogClosed_QtsOwnDialogState_InTheTestProgramsTemporaryFolder)
{
    const QString file = m_dir.path() + QStringLiteral("/kept/a.txt");
    hxtest::writeFile(file, "x");
    answerWith(file);
    QString name;
    // An ASSERT, because the checks below mean nothing unless the dialog was accepted and closed.
    ASSERT_EQ(CHXSFileDialog::getOpenFileName(nullptr, QStringLiteral("Open"), name, {QStringLiteral("All (*)")}, false),
              HXS_NO_PROBLEM);
    const QString strStore = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    const QString strTemporary = QFileInfo(hxtest::suiteSupportRoot()).path();
    // The added slash keeps a sibling folder from matching: without it, "/tmp/ab/x" would count as
    // lying under "/tmp/a".
    EXPECT_TRUE(strStore.startsWith(strTemporary + QLatin1Char('/'))) << strStore.toStdString();
    // The "/kept" folder is used by this test alone, so finding it proves that the dialog wrote
    // its state to this very file.
    EXPECT_TRUE(hxtest::readFile(strStore).contains("/kept")) << strStore.toStdString();
}

TEST_F(FileDialogTest, GetOpenFileName_SaveDiskPathsOff_NothingRemembered)
{
    // The choice itself still succeeds with the flag off; only the remembering is skipped.
    // TearDown restores the flag.
    m_settings->getCustomizeInfo()->m_bSaveDiskPaths = false;
    const QString file = m_dir.path() + QStringLiteral("/other/a.txt");
    hxtest::writeFile(file, "x");
    answerWith(file);
    QString name;
    EXPECT_EQ(CHXSFileDialog::getOpenFileName(nullptr, QStringLiteral("Open"), name, {QStringLiteral("All (*)")}, false),
              HXS_NO_PROBLEM);
    EXPECT_TRUE(m_settings->getOpenPath().isEmpty());
}

TEST_F(FileDialogTest, GetOpenFileNames_TwoFiles_ListAndFolder)
{
    hxtest::writeFile(m_dir.path() + QStringLiteral("/many/a.txt"), "a");
    hxtest::writeFile(m_dir.path() + QStringLiteral("/many/b.txt"), "b");
    hxtoolkittest::whenModalOfTypeShown<QFileDialog>([this](QFileDialog* dialog) {
        dialog->setDirectory(m_dir.path() + QStringLiteral("/many"));
        // Qt's dialog reads several quoted names in its line edit as several files. The names are
        // relative, so the directory has to be set first.
        dialog->selectFile(QStringLiteral("\"a.txt\" \"b.txt\""));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QStringList names;
    EXPECT_EQ(CHXSFileDialog::getOpenFileNames(nullptr, QStringLiteral("Open"), names, {QStringLiteral("Text (*.txt)")}),
              HXS_NO_PROBLEM);
    EXPECT_EQ(names.size(), 2);
    EXPECT_EQ(m_settings->getOpenPath(), m_dir.path() + QStringLiteral("/many"));
}

TEST(FileDialogHelpersTest, Helpers_Tables_AsDefined)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/a/b"));
    EXPECT_EQ(CHXSFileDialog::getFolderPath(QStringLiteral("/a/b/file.txt")), QStringLiteral("/a/b"));
    // With a trailing slash the whole path is the folder and only the slash is dropped, whereas
    // "file.txt" above is cut off as a file name.
    EXPECT_EQ(CHXSFileDialog::getFolderPath(dir.path() + QStringLiteral("/a/b/")), dir.path() + QStringLiteral("/a/b"));
    EXPECT_EQ(CHXSFileDialog::getFolderPath(QString()), QString());

    EXPECT_TRUE(CHXSFileDialog::isKnownExtension(kExtensions, QStringLiteral("PNG")));
    EXPECT_FALSE(CHXSFileDialog::isKnownExtension(kExtensions, QStringLiteral("tif")));
    EXPECT_FALSE(CHXSFileDialog::isKnownExtension(QStringList(), QStringLiteral("png")));

    // The filter text is looked up in the filter list and its index picks the extension: the JPEG
    // filter is at 1, which gives "jpg". An empty text takes the first entry, while an unknown
    // text or an empty filter list gives an empty string.
    EXPECT_EQ(CHXSFileDialog::getSelectedFilter(kFilters, kExtensions, QStringLiteral("JPEG Image (*.jpg)")),
              QStringLiteral("jpg"));
    EXPECT_EQ(CHXSFileDialog::getSelectedFilter(kFilters, kExtensions, QString()), QStringLiteral("bmp"));
    EXPECT_EQ(CHXSFileDialog::getSelectedFilter(kFilters, kExtensions, QStringLiteral("TIFF")), QString());
    EXPECT_EQ(CHXSFileDialog::getSelectedFilter(QStringList(), kExtensions, QString()), QString());
}

TEST(FileDialogHelpersTest, CompleteExtension_NamesAndKnownExtensions_ExtensionAddedOnlyWhenUnknown)
{
    // A dot in a folder name is no extension, so "/d.x/scan" still gets ".jpg". "jpeg" is not in
    // the list, although "jpg" is, and gets ".png" appended. With an empty extension nothing is
    // added, not even a dot.
    const struct {
        const char* typed;
        const char* extension;
        const char* result;
    } cases[] = {{"/d/scan", "png", "/d/scan.png"},          {"/d/scan.", "png", "/d/scan.png"},
                 {"/d/scan.PNG", "png", "/d/scan.PNG"},      {"/d/scan.jpeg", "png", "/d/scan.jpeg.png"},
                 {"/d.x/scan", "jpg", "/d.x/scan.jpg"},      {"/d/scan", "", "/d/scan"},
                 {"/d/scan.bmp", "png", "/d/scan.bmp"}};
    for (const auto& c : cases)
        EXPECT_EQ(CHXSFileDialog::completeExtension(QString::fromLatin1(c.typed), kExtensions, QString::fromLatin1(c.extension)),
                  QLatin1String(c.result))
            << c.typed;
}

TEST_F(FileDialogTest, Answers_SetForEachChooser_AnswerInPlaceOfTheDialogsAndFeedTheWrappers)
{
    // The save answer serves the raw dialog and the completing wrapper alike.
    QString offered;
    // Answers are installed through static functions and outlast the call that sets them. This one
    // captures locals by reference, so it has to be cleared with nullptr before the test ends.
    CHXSFileDialog::setSaveFileAnswer([&](const QString&, const QString& filter, QString* selected) {
        offered = filter;
        if (selected)
            *selected = kFilters.at(1);
        return m_dir.path() + QStringLiteral("/answered");
    });
    QString selected;
    EXPECT_EQ(CHXSFileDialog::getSaveFileNameRaw(nullptr, QStringLiteral("Save"), QString(), kFilters.join(";;"), &selected),
              m_dir.path() + QStringLiteral("/answered"));
    EXPECT_EQ(selected, kFilters.at(1));
    QString name;
    EXPECT_EQ(CHXSFileDialog::getSaveFileName(nullptr, QStringLiteral("Save"), name, kFilters, kExtensions), HXS_NO_PROBLEM);
    // The answer selected filter 1, JPEG, so the wrapper completes "/answered" to "/answered.jpg",
    // while the raw call above returned it unchanged.
    EXPECT_EQ(name, m_dir.path() + QStringLiteral("/answered.jpg"));
    EXPECT_EQ(offered, kFilters.join(QStringLiteral(";;")));
    CHXSFileDialog::setSaveFileAnswer(nullptr);

    const QString file = m_dir.path() + QStringLiteral("/open.txt");
    hxtest::writeFile(file, "x");
    CHXSFileDialog::setOpenFileAnswer([&](const QString&, const QString&, QString*) { return file; });
    QString opened;
    EXPECT_EQ(CHXSFileDialog::getOpenFileName(nullptr, QStringLiteral("Open"), opened, kFilters, false), HXS_NO_PROBLEM);
    EXPECT_EQ(opened, file);
    CHXSFileDialog::setOpenFileAnswer(nullptr);
    // The same file is given twice, and the size of 2 below shows that duplicates are kept.
    CHXSFileDialog::setOpenFilesAnswer([&](const QString&, const QString&) { return QStringList{file, file}; });
    QStringList many;
    EXPECT_EQ(CHXSFileDialog::getOpenFileNames(nullptr, QStringLiteral("Open"), many, kFilters), HXS_NO_PROBLEM);
    EXPECT_EQ(many.size(), 2);
    CHXSFileDialog::setOpenFilesAnswer(nullptr);

    // Print, font and item answers see what the caller passes and give back their answer.
    QPrinter* seenPrinter = nullptr;
    QPair<int, int> seenRange;
    CHXSFileDialog::setPrintAnswer([&](QPrintDialog* dialog) {
        seenPrinter = dialog->printer();
        seenRange = qMakePair(dialog->minPage(), dialog->maxPage());
        return true;
    });
    QPrinter printer;
    EXPECT_TRUE(CHXSFileDialog::execPrintDialog(&printer, nullptr));
    EXPECT_EQ(seenPrinter, &printer);
    EXPECT_TRUE(CHXSFileDialog::execPrintDialog(&printer, nullptr, 1, 1));
    EXPECT_EQ(seenRange, qMakePair(1, 1)) << "the page range offered is limited";
    // The installed answer would return true, so the false result shows that a null printer is
    // refused regardless of it.
    EXPECT_FALSE(CHXSFileDialog::execPrintDialog(nullptr, nullptr));
    CHXSFileDialog::setPrintAnswer(nullptr);
    CHXSFileDialog::setFontAnswer([](bool* ok, const QFont& initial, const QString&) {
        *ok = true;
        QFont font = initial;
        font.setPointSize(31);
        return font;
    });
    bool ok = false;
    EXPECT_EQ(CHXSFileDialog::getFont(&ok, QFont(), nullptr, QStringLiteral("Font")).pointSize(), 31);
    EXPECT_TRUE(ok);
    CHXSFileDialog::setFontAnswer(nullptr);
    CHXSFileDialog::setItemAnswer([](const QString&, const QStringList& items, bool* pOk) {
        *pOk = true;
        // The call below offers index 0, "bmp", as the current item, so getting "png" back shows
        // that the result comes from the answer and not from the preselection.
        return items.last();
    });
    EXPECT_EQ(CHXSFileDialog::getItem(nullptr, QStringLiteral("Pick"), QString(), kExtensions, 0, false, &ok),
              QStringLiteral("png"));
    CHXSFileDialog::setItemAnswer(nullptr);
}
