// The optical properties page of the preferences: its four choices go into the active user's
// section, and nothing is saved without an active user.

#include "dialogs/CHXSUserPrefsTissuePropsWidget.h"
#include "ui_CHXSUserPrefsTissuePropsWidget.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include "hxformats/records/PLSection.h"

#include "hxtest/ProgramData.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

// Gives a marker text when the section is absent, so a failed comparison tells a missing section
// from an empty value.
QString storedValue(CPLPreferenceUser* pUser, const QString& strKey)
{
    CPLSection* pSection = nullptr;
    if (pUser->getCustomSettingsSection(QStringLiteral("Optical Properties"), &pSection) != HXS_NO_PROBLEM || !pSection)
        return QStringLiteral("<no section>");
    QString strValue;
    pSection->getValue(strKey, &strValue);
    return strValue;
}

} // namespace

TEST(TissuePropsPreferences, SavePreferences_NoActiveUser_False)
{
    CHXPreference::loadPreferences();
    // The preference manager is shared by the tests of this program, so an active user left by an
    // earlier one has to be cleared first.
    CHXPreference::getPreferenceManager()->setActiveUserToNone();
    CHXSUserPrefsTissuePropsWidget oPage;
    EXPECT_FALSE(oPage.savePreferences());
}

TEST(TissuePropsPreferences, SavePreferences_ActiveUser_FourChoicesInTheUsersSection)
{
    // Comes before the page is built, because its combo boxes must already have entries for the
    // counts checked below.
    ASSERT_TRUE(hxtest::installProgramData()) << "the page lists the optical data library's tables";
    CHXPreference::loadPreferences();
    CPLPreferenceManager* pUsers = CHXPreference::getPreferenceManager();
    pUsers->addUser(QStringLiteral("TPW"), QString());
    // Users are activated by index, so the name is looked up once addUser has entered it.
    pUsers->setActiveUser(static_cast<unsigned int>(pUsers->getUserIndex(QStringLiteral("TPW"))));
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    ASSERT_NE(pUser, nullptr);
    CHXSUserPrefsTissuePropsWidget oPage;
    Ui::CHXSUserPrefsTissuePropsWidget& u = *oPage.form();
    ASSERT_GT(u.m_pTissuePropsCB->count(), 0);
    ASSERT_GT(oPage.fluorescentCombo()->count(), 0);
    // Twice: the first save adds the section, the second writes into it.
    for (int nSave = 0; nSave < 2; ++nSave) {
        // Chooses another entry each time, from the end: with five entries, index 4 and then 3.
        // The second save thus has to replace the stored value, not merely find it there.
        u.m_pTissuePropsCB->setCurrentIndex(u.m_pTissuePropsCB->count() - 1 - nSave);
        ASSERT_TRUE(oPage.savePreferences()) << nSave;
        // The expected texts are read from the page itself, so the test does not depend on the
        // names in the library. The other three combo boxes keep the choice the page came up with.
        EXPECT_EQ(storedValue(pUser, QStringLiteral("Tissue Properties")), u.m_pTissuePropsCB->currentText()) << nSave;
        EXPECT_EQ(storedValue(pUser, QStringLiteral("Bioluminescent Spectrum")),
                  u.m_pSrcSpectrumCBLuminescent->currentText())
            << nSave;
        EXPECT_EQ(storedValue(pUser, QStringLiteral("Fluorescent Spectrum")), oPage.fluorescentCombo()->currentText())
            << nSave;
        EXPECT_EQ(storedValue(pUser, QStringLiteral("Plot Section")), u.m_pPlotCB->currentText()) << nSave;
    }
    // The manager outlives this test; later ones should not find TPW still active.
    pUsers->setActiveUserToNone();
}
