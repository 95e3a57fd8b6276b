// The delete tab of the user settings dialog while the accounts are locked: the master password
// field tells what it holds, and only the master password enables deleting.

#include "hxtoolkit/dialogs/CHXSUsersettingsDialog.h"
#include "ui_CHXSUsersettingsDialog.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/utility/HXPasswordDigest.h"

#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

using hxtoolkittest::PreferenceRoot;

TEST(UserSettingsDeleteTab, Locked_MasterPasswordFieldStatesAndTheDeleteButton)
{
    PreferenceRoot oRoot;
    oRoot.activate(QStringLiteral("XY"));
    oRoot.activate(QStringLiteral("ABC"));
    hxtoolkit::writeMasterPasswordFile(oRoot.programData() + QStringLiteral("/Password.dat"),
                                       hxtoolkit::makePasswordDigest(QStringLiteral("lockit")));
    CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
    Ui::CHXSUsersettingsDialog& u = *oDialog.form();
    ASSERT_TRUE(oDialog.isLocked());
    u.m_pTabWidget->setCurrentIndex(2);
    ASSERT_FALSE(u.m_pMasterPassLineEdit_2->isHidden());

    const struct {
        const char* typed;
        const char* status; ///< the status once the typing pause has passed
        bool deletable;
    } cases[] = {
        {"", "Enter master password", false},
        {"lockitnow", "Incorrect master password", false},
        {"lockit", "", true},
        {"", "Enter master password", false},
    };
    for (const auto& c : cases) {
        u.m_pMasterPassLineEdit_2->setFocus();
        u.m_pMasterPassLineEdit_2->clear();
        QTest::keyClicks(u.m_pMasterPassLineEdit_2, QString::fromLatin1(c.typed));
        if (*c.typed) {
            // Until the typing pauses the check has not run: no verdict and no delete yet.
            EXPECT_EQ(u.m_pStatusLabel_2->text(), QString()) << c.typed;
            EXPECT_FALSE(u.m_pDeleteUserBtn_2->isEnabled()) << c.typed;
        }
        QTest::qWait(CHXSUsersettingsDialog::kVerifyDelayMs + 100);
        EXPECT_EQ(u.m_pStatusLabel_2->text(), QString::fromLatin1(c.status)) << c.typed;
        EXPECT_EQ(u.m_pDeleteUserBtn_2->isEnabled(), c.deletable) << c.typed;
    }
}
