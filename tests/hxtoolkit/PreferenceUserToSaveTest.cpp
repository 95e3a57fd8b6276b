// The user a preferences page saves for: none without an active user, else the active one.

#include "hxtoolkit/dialogs/PreferenceUserToSave.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"

#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

using hxtoolkittest::PreferenceRoot;

TEST(PreferenceUserToSave, ActiveUserOrNone)
{
    PreferenceRoot oRoot;
    QWidget oPage;
    CHXPreference::getPreferenceManager()->setActiveUserToNone();
    EXPECT_EQ(hxprefs::activeUserToSave(&oPage, QStringLiteral("Saving")), nullptr);
    CPLPreferenceUser* pUser = oRoot.activate(QStringLiteral("ABC"));
    ASSERT_NE(pUser, nullptr);
    EXPECT_EQ(hxprefs::activeUserToSave(&oPage, QStringLiteral("Saving")), pUser);
}
