// Status texts, the two status operations, the message box's closing guard, cursor, reject flag
// and cancel flag, and the overwrite question of the saves and exports.

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/OverwriteQuestion.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/status/HXSStatusMessages.h"

#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

using hxtoolkittest::whenModalShown;

namespace {

// What a message box showed while it was up. canCloseWhileUp starts true and the cursor blank,
// values no test expects, so a box that was never seen cannot pass for a good one.
struct Seen {
    QString text;
    QString title;
    int buttonCount = -1;
    bool canCloseWhileUp = true;
    Qt::CursorShape cursor = Qt::BlankCursor;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool hasDefault = false;
};

// Must be called before the box is opened, because opening it blocks until it is answered. The
// record is filled in through the pointer during that time, so it has to live until the blocking
// call has returned.
void recordAndPress(Seen* seen, QMessageBox::StandardButton press)
{
    whenModalShown([seen, press](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        seen->text = box->text();
        seen->title = box->windowTitle();
        seen->buttonCount = box->buttons().size();
        // The closing guard and the cursor are global state that is put back once the box is gone,
        // so they can only be observed from in here.
        seen->canCloseWhileUp = CHXUtilityFns::canClose();
        seen->icon = box->icon();
        seen->hasDefault = box->defaultButton() != nullptr;
        // Null means that no cursor is set; the blank starting value then stays and the cursor
        // checks fail.
        if (QCursor* c = CHXUtilityFns::getCurrentCursor())
            seen->cursor = c->shape();
        // Comes last because the click ends the box, and everything above has to be read while it
        // is still up.
        box->button(press)->click();
    });
}

} // namespace

TEST(StatusMessagesTest, StatusTable_SelectedRows_ExactTexts)
{
    const struct {
        int status;
        const char* text;
    } rows[] = {
        {0, " No Problems Encountered "},
        {11, " Unable to open file. "},
        {24, " The specified Id is not found"},
        {29, " End of buffer was encountered.\nUnable to continue."},
        {39, " Invalid file type found.\n Unable to continue."},
        {46, " Process Aborted."},
        {58, "User ID must be two or three letters (A-Z)."},
        {59, "'userlabelnames.txt' is corrupted."},
        {60, " Directory creation failed.."},
        {76, "Unable to create a QuickTime media file.\nPlease verify QuickTime 7.0 is installed and try again."},
        {77, ""},
        {78, ""},
        {81, "Motor pssitioning failed"},
        {88, "Sequence does not contain any ClickNumbers."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(getStatusMessage(row.status), QString::fromLatin1(row.text)) << row.status;
    // Numbers just outside the table, 89 after the last row and -1 before the first, give an empty
    // text. QString compares a null and an empty string as equal.
    EXPECT_EQ(getStatusMessage(89), QString());
    EXPECT_EQ(getStatusMessage(-1), QString());
    // Every row of the table up to 76 and from 79 on has a sentence.
    for (int s = 0; s < HXS_STATUS_MESSAGE_COUNT; ++s) {
        if (s == 77 || s == 78)
            continue;
        EXPECT_FALSE(getStatusMessage(s).isEmpty()) << s;
    }
}

TEST(MessageBoxTest, ErrorMessage_AbortedStatus_ExactTextOneOkButton)
{
    Seen seen;
    recordAndPress(&seen, QMessageBox::Ok);
    CHXSErrorHandler::errorMessage(nullptr, HXS_PROCESS_ABORTED, QString());
    EXPECT_EQ(seen.text, QStringLiteral(" Process Aborted."));
    EXPECT_EQ(seen.title, CHXUtilityFns::getAppName());
    EXPECT_EQ(seen.buttonCount, 1);
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_FALSE(seen.hasDefault);
    EXPECT_FALSE(seen.canCloseWhileUp);
    EXPECT_EQ(seen.cursor, Qt::ArrowCursor);
    // The guard is released as soon as the box is answered; otherwise the application would go on
    // refusing to close.
    EXPECT_TRUE(CHXUtilityFns::canClose());
}

TEST(MessageBoxTest, ErrorMessage_ExtraText_AppendedWithoutSeparator)
{
    Seen seen;
    recordAndPress(&seen, QMessageBox::Ok);
    CHXSErrorHandler::errorMessage(nullptr, HXS_OPEN_FAILED, QStringLiteral("/data/file.txt"));
    // The status text itself ends with a blank, and that is the only thing between the sentence
    // and the path.
    EXPECT_EQ(seen.text, QStringLiteral(" Unable to open file. /data/file.txt"));
}

TEST(MessageBoxTest, Question_ReturnAndEscape_YesAndCancel)
{
    // The keys go to the box without a button being named, so this checks which button is the
    // default one and which answers Escape.
    whenModalShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    EXPECT_EQ(CHXSErrorHandler::question(nullptr, HXS_DATASET_EXISTS, QString()), QMessageBox::Yes);
    whenModalShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(CHXSErrorHandler::question(nullptr, HXS_DATASET_EXISTS, QString()), QMessageBox::Cancel);
    Seen seen;
    recordAndPress(&seen, QMessageBox::No);
    EXPECT_EQ(CHXSErrorHandler::question(nullptr, HXS_DATASET_EXISTS, QString()), QMessageBox::No);
    EXPECT_EQ(seen.buttonCount, 3);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
}

TEST(MessageBoxTest, StaticBoxes_WhileUp_GuardHeldThenPreviousCursorBack)
{
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    // Together with the wait cursor above, this sets a state that differs from the idle one. The
    // box has to put back what it found, not simply allow closing and show the arrow.
    CHXUtilityFns::setCanClose(false); // an outer block that must survive the box
    Seen seen;
    recordAndPress(&seen, QMessageBox::Yes);
    // Default and Escape are flags joined to the button values. The result has to be the plain
    // button, so it equals Yes without the Default bit.
    const int result = CHXSMessageBox::question(nullptr, QStringLiteral("T"), QStringLiteral("Q?"),
                                                QMessageBox::Yes | QMessageBox::Default,
                                                QMessageBox::No | QMessageBox::Escape);
    EXPECT_EQ(result, QMessageBox::Yes);
    EXPECT_EQ(seen.cursor, Qt::ArrowCursor);
    EXPECT_FALSE(seen.canCloseWhileUp);
    EXPECT_FALSE(CHXUtilityFns::canClose());
    // One release is enough to undo the one outer block, so the box must have left no block of its
    // own behind.
    CHXUtilityFns::setCanClose(true);
    EXPECT_TRUE(CHXUtilityFns::canClose());
    ASSERT_NE(CHXUtilityFns::getCurrentCursor(), nullptr);
    EXPECT_EQ(CHXUtilityFns::getCurrentCursor()->shape(), Qt::WaitCursor);
    // Takes back the wait cursor set at the start, since the cursor is shared by all tests of the
    // process.
    CHXUtilityFns::restoreCursor();
}

TEST(MessageBoxTest, StaticBoxes_TextButtons_IndexOfPressed)
{
    whenModalShown([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // Buttons made from texts have no standard button value to ask for, so the wanted one is
        // found by its label.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("Later"))
                b->click();
    });
    // With text buttons the result is a position counted from 0: "Later" is the second text and
    // gives 1. The empty third text stands for no button.
    EXPECT_EQ(CHXSMessageBox::warning(nullptr, QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("Now"),
                                      QStringLiteral("Later"), QString(), 0, 1),
              1);
    whenModalShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // The last two numbers are the default and the escape position. Escape therefore answers with
    // 2, the position of "C".
    EXPECT_EQ(CHXSMessageBox::information(nullptr, QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("A"),
                                          QStringLiteral("B"), QStringLiteral("C"), 0, 2),
              2);
    hxtoolkittest::pressWhenShown(QMessageBox::Ok);
    // This form takes a standard button, so the result is the button's value and not a position.
    EXPECT_EQ(CHXSMessageBox::error(nullptr, QStringLiteral("T"), QStringLiteral("x"), QMessageBox::Ok),
              QMessageBox::Ok);
}

TEST(MessageBoxTest, Reject_FlagFalse_CloseAndEscapeIgnored)
{
    // Yes and Save: two buttons, neither of which Qt takes for an escape button.
    CHXSMessageBox box(QMessageBox::Information, QStringLiteral("T"), QStringLiteral("x"),
                       QMessageBox::Yes | QMessageBox::Save, nullptr, Qt::Dialog, false);
    // Noted inside the handler, because after exec has returned the box is hidden in any case.
    bool stayedAfterClose = false;
    bool stayedAfterEscape = false;
    whenModalShown([&](QWidget* w) {
        w->close();
        stayedAfterClose = w->isVisible();
        QTest::keyClick(w, Qt::Key_Escape);
        stayedAfterEscape = w->isVisible();
        // With closing and Escape ignored, a button is the only way out; without this click exec
        // would not return.
        box.button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(box.exec(), QMessageBox::Yes);
    EXPECT_TRUE(stayedAfterClose);
    EXPECT_TRUE(stayedAfterEscape);
}

TEST(MessageBoxTest, Reject_FlagTrue_CloseButtonCloses)
{
    CHXSMessageBox box(QMessageBox::Information, QStringLiteral("T"), QStringLiteral("x"),
                       QMessageBox::Ok | QMessageBox::Cancel, nullptr, Qt::Dialog, true);
    whenModalShown([](QWidget* w) { w->close(); });
    // Closing the window counts as Cancel here, because Qt takes the Cancel button as the escape
    // button of the box. With the flag set to true that path is open, unlike in the test above.
    EXPECT_EQ(box.exec(), QMessageBox::Cancel);
    EXPECT_TRUE(CHXUtilityFns::canClose());
}

TEST(MessageBoxTest, CancelFlag_SetThenRead_OneReaderClears)
{
    // The flag is static and so shared by the whole process; this relies on no earlier test having
    // left it set.
    EXPECT_FALSE(CHXSMessageBox::isCancelClicked());
    CHXSMessageBox::setCancelClicked(true);
    bool stopped = false;
    if (CHXSMessageBox::isCancelClicked()) {
        // Reading does not clear the flag. The reader that acts on it has to do so, or the next
        // check would see the same cancel again.
        CHXSMessageBox::setCancelClicked(false);
        stopped = true;
    }
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(CHXSMessageBox::isCancelClicked());
}

// The overwrite question of the saves and exports: its text and title, No as the default, and the
// answer each button gives.
TEST(OverwriteQuestionTest, AskOverwrite_EachButton_TextTitleDefaultAndAnswer)
{
    // No and Cancel have separate answers, so a caller can tell keeping this one file from giving
    // up.
    const struct {
        QMessageBox::StandardButton press;
        hxdialogs::EOverwriteAnswer answer;
    } cases[] = {
        {QMessageBox::Yes, hxdialogs::EOverwriteAnswer::Overwrite},
        {QMessageBox::No, hxdialogs::EOverwriteAnswer::Keep},
        {QMessageBox::Cancel, hxdialogs::EOverwriteAnswer::Cancel},
    };
    for (const auto& c : cases) {
        // Each button is tried with both titles, six boxes in all: an empty title falls back to
        // the application's name, and a given one is used as it is.
        for (const QString& title : {QString(), QStringLiteral("Export")}) {
            Seen seen;
            recordAndPress(&seen, c.press);
            EXPECT_EQ(hxdialogs::askOverwrite(nullptr, QStringLiteral("/data/a.csv"), title), c.answer);
            EXPECT_EQ(seen.text, QStringLiteral("File: /data/a.csv exists in the specified path.\nOverwrite existing file?"));
            EXPECT_EQ(seen.title, title.isEmpty() ? CHXUtilityFns::getAppName() : title);
            EXPECT_EQ(seen.buttonCount, 3);
            EXPECT_EQ(seen.icon, QMessageBox::Information);
            EXPECT_TRUE(seen.hasDefault);
        }
    }
}
