// The user-ID dialog: logging on with a listed user and making new users on its add page, driven
// through the user list's login prompt as at start-up.

#include "hxtoolkit/dialogs/CHXSUserIDDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/utility/HXPasswordDigest.h"

#include "ToolkitTestSupport.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <utility>

using hxtoolkittest::PreferenceRoot;

namespace {

CPLPreferenceManager* users()
{
    return CHXPreference::getPreferenceManager();
}

/// Runs the login prompt of the user list with \a steps acting on the dialog once it is shown;
/// \a quitRequest is the program's quit request the prompt is registered with.
void selectUserWith(std::function<void(CHXSUserIDDialog*)> steps, std::function<void()> quitRequest = {})
{
    CHXSUserIDDialog::registerAsUserSelectionPrompt(std::move(quitRequest));
    bool ran = false;
    hxtoolkittest::whenModalShown([&](QWidget* w) {
        ran = true;
        auto* dialog = qobject_cast<CHXSUserIDDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        steps(dialog);
        // Whatever the steps left open must not keep the test waiting.
        if (dialog->isVisible()) {
            dialog->setSelectionMode(false);
            dialog->QDialog::reject();
        }
    });
    users()->selectUser(QString());
    CPLPreferenceManager::setUserSelectionPromptFactory(nullptr);
    EXPECT_TRUE(ran) << "the login prompt did not come up";
}

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
}

QStringList listedIds(CHXSUserIDDialog* dialog)
{
    QStringList ids;
    for (int i = 0; i < dialog->m_pKnownUserCB->count(); ++i)
        ids << dialog->m_pKnownUserCB->itemText(i);
    return ids;
}

} // namespace

TEST(UserIDDialogTest, SelectUser_FreshMachine_AddPageMakesFirstUserAndLogsOn)
{
    PreferenceRoot root;
    selectUserWith([&](CHXSUserIDDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select/Add User ID"));
        ASSERT_EQ(dialog->currentPage(), 1) << "the add page opens at once without users";
        EXPECT_FALSE(dialog->m_pCancelBtn_2->isEnabled()) << "the first user must be made";
        typeInto(dialog->m_pNewUserNameLineEdit, QStringLiteral("abc"));
        EXPECT_EQ(dialog->m_pNewUserNameLineEdit->text(), QStringLiteral("ABC"));
        typeInto(dialog->m_pNewUserPassLineEdit, QStringLiteral("s3cret"));
        typeInto(dialog->m_pNewUserConfirmPassLineEdit, QStringLiteral("s3cret"));
        ASSERT_TRUE(dialog->m_pAddUserBtn->isEnabled());
        dialog->m_pAddUserBtn->click();

        EXPECT_EQ(dialog->currentPage(), 0);
        EXPECT_EQ(listedIds(dialog), (QStringList {QStringLiteral("_none_"), QStringLiteral("ABC")}));
        EXPECT_EQ(dialog->m_pKnownUserCB->currentText(), QStringLiteral("ABC"));
        EXPECT_TRUE(dialog->m_pOKBtn->isEnabled());

        // A wrong password keeps the dialog open after the information box.
        typeInto(dialog->m_pLineEdit, QStringLiteral("wrong"));
        hxtoolkittest::pressWhenShown(QMessageBox::Ok);
        dialog->m_pOKBtn->click();
        EXPECT_TRUE(dialog->isVisible());
        typeInto(dialog->m_pLineEdit, QStringLiteral("s3cret"));
        QTest::keyClick(dialog->m_pLineEdit, Qt::Key_Return);
    });
    ASSERT_NE(users()->getActiveUser(), nullptr);
    EXPECT_EQ(users()->getActiveUserName(), QStringLiteral("ABC"));

    // The new user was saved at once with a salted digest, never the password itself.
    const QByteArray profile = hxtest::readFile(root.userFile(QStringLiteral("ABC")));
    EXPECT_FALSE(profile.contains("s3cret"));
    EXPECT_TRUE(profile.contains("pbkdf2-sha256$")) << profile.constData();
    users()->setActiveUserToNone();
    root.reload();
    const int index = users()->getUserIndex(QStringLiteral("ABC"));
    ASSERT_GE(index, 0) << "the saved user is found again";
    EXPECT_TRUE((*users())[static_cast<unsigned int>(index)]->checkPassword(QStringLiteral("s3cret")));
    EXPECT_FALSE((*users())[static_cast<unsigned int>(index)]->checkPassword(QStringLiteral("s3cre")));
}

TEST(UserIDDialogTest, ValidateControls_Fields_StatusAndEnabledStates)
{
    PreferenceRoot root;
    users()->addUser(QStringLiteral("XYZ"), QString());
    CHXSUserIDDialog dialog;
    dialog.show();
    dialog.m_pAddUserB->click();
    ASSERT_EQ(dialog.currentPage(), 1);
    const struct {
        const char* id;
        const char* pass;
        const char* confirm;
        const char* status;
        bool red;
        bool passEnabled;
        bool addEnabled;
    } cases[] = {
        {"xyz", "", "", "User exists", true, false, false},
        {"a", "", "", "", false, false, false},
        {"ab", "", "", "", false, true, true},
        {"abc", "pw", "", "Confirm password", true, true, false},
        {"abc", "pw", "pw", "", false, true, true},
        {"abc", "pw", "px", "Not matching", true, true, false},
        {"abc", "", "pw", "Enter password", true, true, false},
    };
    for (const auto& c : cases) {
        dialog.m_pNewUserPassLineEdit->setText(QString::fromLatin1(c.pass));
        dialog.m_pNewUserConfirmPassLineEdit->setText(QString::fromLatin1(c.confirm));
        dialog.m_pNewUserNameLineEdit->setText(QString::fromLatin1(c.id));
        EXPECT_EQ(dialog.m_pNewUserNameLineEdit->text(), QString::fromLatin1(c.id).toUpper()) << c.id;
        EXPECT_EQ(dialog.m_pStatusLabel->text(), QString::fromLatin1(c.status)) << c.id << " " << c.pass << "/" << c.confirm;
        const QColor colour = dialog.m_pStatusLabel->palette().color(QPalette::Active, QPalette::WindowText);
        EXPECT_EQ(colour, c.red ? QColor(Qt::red) : QColor(Qt::black)) << c.id << " " << c.pass << "/" << c.confirm;
        EXPECT_EQ(dialog.m_pNewUserPassLineEdit->isEnabled(), c.passEnabled) << c.id;
        EXPECT_EQ(dialog.m_pAddUserBtn->isEnabled(), c.addEnabled) << c.id << " " << c.pass << "/" << c.confirm;
    }
}

TEST(UserIDDialogTest, ReturnKey_Pages_LogsOnOrGoesBack)
{
    PreferenceRoot root;
    users()->addUser(QStringLiteral("ABC"), QString());
    users()->getUserIndex(QStringLiteral("ABC"));
    selectUserWith([](CHXSUserIDDialog* dialog) {
        EXPECT_EQ(dialog->currentPage(), 0);
        dialog->m_pAddUserB->click();
        ASSERT_EQ(dialog->currentPage(), 1);
        EXPECT_TRUE(dialog->m_pCancelBtn_2->isEnabled());
        // Add is disabled: Return goes back to the first page with OK as the default button.
        QTest::keyClick(dialog->m_pNewUserNameLineEdit, Qt::Key_Return);
        EXPECT_EQ(dialog->currentPage(), 0);
        EXPECT_TRUE(dialog->m_pOKBtn->isDefault());
        // Escape and the close button do nothing in selection mode.
        dialog->reject();
        dialog->close();
        EXPECT_TRUE(dialog->isVisible());
        // The user was made without a password: Return with the list focused logs on.
        dialog->m_pKnownUserCB->setFocus();
        QTest::keyClick(dialog->m_pKnownUserCB, Qt::Key_Return);
    });
    EXPECT_EQ(users()->getActiveUserName(), QStringLiteral("ABC"));
}

// The program's Quit (Ctrl+Q) reaches the program from the login prompt, which blocks every
// other window; Escape and the close button still leave it up, and the prompt itself stays until
// the program ends it.
TEST(UserIDDialogTest, QuitKey_SelectionMode_SendsTheQuitRequestAndEscapeStillDoesNothing)
{
    PreferenceRoot root;
    users()->addUser(QStringLiteral("ABC"), QString());
    int quits = 0;
    selectUserWith(
        [&quits](CHXSUserIDDialog* dialog) {
            dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            QTest::keyClick(dialog->m_pKnownUserCB, Qt::Key_Escape);
            dialog->close();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(quits, 0);
            QTest::keyClick(dialog->m_pKnownUserCB, Qt::Key_Q, Qt::ControlModifier);
            EXPECT_EQ(quits, 1) << "Ctrl+Q did not send the quit request";
            EXPECT_TRUE(dialog->isVisible());
            // The page for a new user has the keyboard in its name field: Ctrl+Q is not typed there.
            dialog->m_pAddUserB->click();
            ASSERT_EQ(dialog->currentPage(), 1);
            QTest::keyClick(dialog->m_pNewUserNameLineEdit, Qt::Key_Q, Qt::ControlModifier);
            EXPECT_EQ(quits, 2);
            EXPECT_TRUE(dialog->m_pNewUserNameLineEdit->text().isEmpty());
        },
        [&quits]() { ++quits; });
    EXPECT_EQ(users()->getActiveUser(), nullptr);
}

// The login prompt keeps one size on both pages: it cannot be resized, takes no focus of its
// own, and every field and button of either page lies whole inside it.
TEST(UserIDDialogTest, Form_FixedSizeNoFocusBothPagesWhole)
{
    PreferenceRoot root;
    users()->addUser(QStringLiteral("ABC"), QString());
    selectUserWith([](CHXSUserIDDialog* dialog) {
        EXPECT_EQ(dialog->focusPolicy(), Qt::NoFocus);
        const QSize shown = dialog->size();
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "the dialog can be resized";
        dialog->resize(shown.width() + 200, shown.height() + 150);
        QApplication::processEvents();
        EXPECT_EQ(dialog->size(), shown);
        for (int page : {0, 1}) {
            SCOPED_TRACE(page);
            if (page == 1)
                dialog->m_pAddUserB->click();
            ASSERT_EQ(dialog->currentPage(), page);
            QApplication::processEvents();
            EXPECT_EQ(dialog->size(), shown) << "the pages differ in size";
            for (QWidget* w : dialog->findChildren<QWidget*>()) {
                if (!w->isVisible() || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w)
                                         || qobject_cast<QComboBox*>(w)))
                    continue;
                const QRect inDialog(w->mapTo(dialog, QPoint(0, 0)), w->size());
                EXPECT_TRUE(dialog->rect().contains(inDialog)) << w->objectName().toStdString() << " is cut";
                EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString() << " is squeezed";
            }
        }
    });
}
