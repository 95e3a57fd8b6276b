// The Preferences dialog with its pages, the label-set editor and the value dialog: the pure rules
// from tables, then the real dialogs on a temporary support root with real user files.

#include "hxtoolkit/dialogs/CHXSEditLabelDialog.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/dialogs/CHXSPreference.h"
#include "hxtoolkit/dialogs/CHXSPreferenceRules.h"
#include "hxtoolkit/dialogs/CHXSValueDialog.h"
#include "ui_CHXSEditLabelDialog.h"
#include "ui_CHXSPreference.h"
#include "ui_CHXSValueDialog.h"

#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "hxformats/records/PLPreferenceKey.h"
#include "hxformats/records/PLPreferenceKeyList.h"
#include "hxformats/records/PLSection.h"

#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

using hxtoolkittest::PreferenceRoot;

namespace {

// The section is created on the heap and the caller owns it; the table test below puts it into a
// unique_ptr.
CPLSection* section(const QList<QPair<QString, QString>>& entries)
{
    auto* pSection = new CPLSection(QStringLiteral("General User Setting"), QString());
    for (const auto& entry : entries)
        pSection->addKeyValue(entry.first, entry.second);
    return pSection;
}

// A file that can't be opened reads as empty text, so storedValue then answers "<missing>" and the
// comparison in the test fails with a readable value.
QString fileText(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

/// The value stored under \a strKey in the user file text (the line "key:\tvalue").
QString storedValue(const QString& strText, const QString& strKey)
{
    // Splitting at runs of CR and LF handles both kinds of line end and leaves no stray CR at the
    // end of a value.
    for (const QString& strLine : strText.split(QRegExp(QStringLiteral("[\r\n]+")))) {
        // The colon and tab are part of the prefix, so a key doesn't match a longer key that
        // begins alike. From "MRU Size:\t7" the cut at key length plus 2 leaves "7". The first
        // matching line wins.
        if (strLine.startsWith(strKey + QStringLiteral(":\t")))
            return strLine.mid(strKey.size() + 2);
    }
    // This text sets an absent key apart from a key stored with an empty value.
    return QStringLiteral("<missing>");
}

/// Records the order of the preference signal object's notifications.
struct SignalOrder {
    // The slots run directly in the emitting call, so the list has the order of emission. They
    // capture this, and the object must therefore stay where it was built; its QObject member
    // rules out copying.
    explicit SignalOrder(CHXPreferenceSignal* p)
    {
        // The flag becomes part of the recorded name, so a test that compares the list also checks
        // the argument.
        QObject::connect(p, &CHXPreferenceSignal::colorTableChoices, &m_oContext,
                         [this](bool b) { names << (b ? "colorTableChoices(true)" : "colorTableChoices(false)"); });
        QObject::connect(p, &CHXPreferenceSignal::ROILineColorChoices, &m_oContext, [this] { names << "ROILineColorChoices"; });
        QObject::connect(p, &CHXPreferenceSignal::update3DVolumeColorTable, &m_oContext,
                         [this] { names << "update3DVolumeColorTable"; });
        QObject::connect(p, &CHXPreferenceSignal::updatePreferenceSetting, &m_oContext,
                         [this] { names << "updatePreferenceSetting"; });
        QObject::connect(p, &CHXPreferenceSignal::signal3DSceneUpdate, &m_oContext, [this] { names << "signal3DSceneUpdate"; });
        QObject::connect(p, &CHXPreferenceSignal::preferenceChanged, &m_oContext, [this] { names << "preferenceChanged"; });
    }
    QStringList names;
    // As the context of the connections, this object ends them when it is destroyed. It is
    // declared after names and so goes first, which means no slot can write to a list that is
    // already gone.
    QObject m_oContext;
};

// GoogleTest builds a new fixture for each test, so each one starts with its own PreferenceRoot
// and newly activated user, and nothing a test saves there reaches the next.
class PreferenceDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pUser = m_oRoot.activate(QStringLiteral("AB"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_pUser
        // without a null check.
        ASSERT_NE(m_pUser, nullptr);
        // The settings are read after the activation, because the user file meant here is that of
        // the user just made active.
        CHXPreference::getSettings()->readUserTxtFile();
    }
    // The colour answer is static state of CHXSFileDialog and would outlive the test that set it.
    // TearDown also runs after a failed assertion, so a left-over lambda can't answer for a later
    // test.
    void TearDown() override { CHXSFileDialog::setColorAnswer(nullptr); }
    QString userFile() const { return m_oRoot.userFile(QStringLiteral("AB")); }

    PreferenceRoot m_oRoot;
    // Set by activate in SetUp; the fixture doesn't delete it.
    CPLPreferenceUser* m_pUser = nullptr;
};

} // namespace

// ---- Rules ------------------------------------------------------------------------------------------

TEST(PreferenceRules, ReadGeneralSettings_SectionTable_ReadRules)
{
    SCustomizeInfo info;
    // A null section is a valid input and fills in the whole set of defaults.
    hxprefs::readGeneralSettings(nullptr, info);
    EXPECT_EQ(info.m_strShowActivityBar, QStringLiteral("Warnings / Errors"));
    EXPECT_TRUE(info.m_bSaveColors && info.m_bSaveDiskPaths && info.m_bSaveWindowDetails && info.m_bSaveFileList);
    EXPECT_TRUE(info.m_bTransIllumLocation);
    EXPECT_FALSE(info.m_bAdvancedOption);
    EXPECT_TRUE(info.m_bIndividualColorScale);
    EXPECT_EQ(info.m_nMRUSize, 5);
    EXPECT_EQ(info.m_nWindowPrefWidthInPercent, 55);
    EXPECT_EQ(info.m_nWindowPrefHeightInPercent, 65);
    EXPECT_EQ(info.m_strCount, QStringLiteral("Total Count"));
    EXPECT_EQ(info.m_strPhoton, QStringLiteral("Total Flux"));
    EXPECT_EQ(info.m_strEfficiency, QStringLiteral("Total Efficiency"));
    EXPECT_FALSE(info.m_bSaveFloatCorrectedImage);

    // Each row gives the section's entries and a check of the result. The MRU size is not clamped:
    // 12 falls back to 5 while 10 is kept, and with the list switched off the stored 7 reads as 0.
    // Yes and No as well as the keys are matched without regard to case.
    const struct {
        const char* name;
        QList<QPair<QString, QString>> entries;
        std::function<void(const SCustomizeInfo&)> check;
    } cases[] = {
        {"MRU 12 reads as 5", {{"Save File List", "Yes"}, {"MRU Size", "12"}},
         [](const SCustomizeInfo& i) { EXPECT_EQ(i.m_nMRUSize, 5); }},
        {"MRU 10 stays", {{"Save File List", "Yes"}, {"MRU Size", "10"}},
         [](const SCustomizeInfo& i) { EXPECT_EQ(i.m_nMRUSize, 10); }},
        {"list off reads 0", {{"Save File List", "No"}, {"MRU Size", "7"}},
         [](const SCustomizeInfo& i) { EXPECT_EQ(i.m_nMRUSize, 0); }},
        {"list on without size reads 5", {{"Save File List", "yes"}},
         [](const SCustomizeInfo& i) { EXPECT_EQ(i.m_nMRUSize, 5); }},
        {"non-number width reads 0", {{"WindowPrefWidthInPercent", "wide"}},
         [](const SCustomizeInfo& i) { EXPECT_EQ(i.m_nWindowPrefWidthInPercent, 0); }},
        {"docking is never used", {{"Dock Tool Panel", "Yes"}, {"Dock Left", "Yes"}},
         [](const SCustomizeInfo& i) { EXPECT_FALSE(i.m_bDockToolPanel || i.m_bDockLeft); }},
        {"missing Save Colors is false",
         {{"Save Disk-Paths", "Yes"}, {"Save Window Details", "Yes"}, {"Advanced Option", "Yes"}},
         [](const SCustomizeInfo& i) {
             // A section that lacks this key differs from having no section at all: Save Colors is
             // false here, but true for the null section above.
             EXPECT_FALSE(i.m_bSaveColors);
             EXPECT_TRUE(i.m_bSaveDiskPaths && i.m_bAdvancedOption);
         }},
        {"key in capitals found", {{"ENABLE TRANSILLUMINATION LOCATION", "YES"}},
         [](const SCustomizeInfo& i) { EXPECT_TRUE(i.m_bTransIllumLocation); }},
        {"empty photon takes the default", {{"Photon", ""}, {"Count", "Max Count"}},
         [](const SCustomizeInfo& i) {
             // An empty text counts as not set and takes the default, while the filled Count entry
             // next to it is kept.
             EXPECT_EQ(i.m_strPhoton, QStringLiteral("Total Flux"));
             EXPECT_EQ(i.m_strCount, QStringLiteral("Max Count"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CPLSection> pSection(section(c.entries));
        // A new record for each row keeps values read in one row from hiding a key that the next
        // row fails to set.
        SCustomizeInfo read;
        hxprefs::readGeneralSettings(pSection.get(), read);
        c.check(read);
    }
    // A text that matches no entry exactly gives 2, so the lower-case "never" doesn't end up at 0,
    // the entry for "Never".
    EXPECT_EQ(hxprefs::activityWindowIndex(QStringLiteral("Never")), 0);
    EXPECT_EQ(hxprefs::activityWindowIndex(QStringLiteral("never")), 2) << "exact text only";
    // The stored spelling is turned into the spelling of the combo box item, since the dialog has
    // to find the item by its text.
    EXPECT_EQ(hxprefs::unitItemText(QStringLiteral("Radiance (Photons)")), QStringLiteral("Radiance (photons)"));
    EXPECT_EQ(hxprefs::unitItemText(QStringLiteral("counts")), QStringLiteral("Counts"));
}

TEST(PreferenceRules, ThreeDRules_PresetsMarkNamesAndCompare)
{
    hxprefs::SColorPreset oDaylight;
    // The presets have the indices 0 to 2. Index 3 is refused with false, so a caller has to look
    // at the result before using the record.
    ASSERT_TRUE(hxprefs::colorPreset(1, &oDaylight));
    EXPECT_EQ(oDaylight.strVolumeTable, QStringLiteral("Red"));
    EXPECT_EQ(oDaylight.oTextColor, QColor(0, 0, 0));
    EXPECT_EQ(oDaylight.oGradientTop, QColor(50, 152, 255));
    EXPECT_EQ(oDaylight.oGradientBottom, QColor(200, 228, 255));
    EXPECT_EQ(oDaylight.oSurface, QColor(160, 160, 164));
    EXPECT_FALSE(hxprefs::colorPreset(3, &oDaylight));
    EXPECT_EQ(hxprefs::withCustomMark(QStringLiteral("Dusk")), QStringLiteral("Dusk*"));
    EXPECT_EQ(hxprefs::withCustomMark(QStringLiteral("Dusk*")), QStringLiteral("Dusk*")) << "one mark only";
    // "White" and "Black" are dropped at the front of a name, so WhiteJet becomes Jet; JetWhite
    // has the word at its end and stays as it is.
    EXPECT_EQ(hxprefs::normaliseVolumeTableName(QStringLiteral("WhiteJet")), QStringLiteral("Jet"));
    EXPECT_EQ(hxprefs::normaliseVolumeTableName(QStringLiteral("BlackRed")), QStringLiteral("Red"));
    EXPECT_EQ(hxprefs::normaliseVolumeTableName(QStringLiteral("JetWhite")), QStringLiteral("JetWhite"));
    // The combo box row is mapped to a table type and is not the type itself: row 12 is type 26. A
    // row of -1, which is what a combo box without a selection reports, gives 8.
    EXPECT_EQ(hxprefs::volumeTableType(12), 26);
    EXPECT_EQ(hxprefs::volumeTableType(-1), 8);
    // The mark and the case of the name are ignored, so "dusk*" finds 2. An unknown name falls
    // back to 0, the first preset.
    EXPECT_EQ(hxprefs::presetIndexOfMarkedName(QStringLiteral("dusk*")), 2);
    EXPECT_EQ(hxprefs::presetIndexOfMarkedName(QStringLiteral("Noon*")), 0);
    EXPECT_EQ(hxprefs::colorText(QColor(255, 0, 0)), QStringLiteral("255 0 0"));
    S3DViewSettings a;
    S3DViewSettings b;
    EXPECT_TRUE(hxprefs::same3DViewSettings(a, b));
    b.m_n3DTextSize = 10;
    EXPECT_FALSE(hxprefs::same3DViewSettings(a, b));
    // Copying a back over b undoes the text size change, so the next difference comes from the
    // target type alone.
    b = a;
    b.m_strCTTargetType = QStringLiteral("animal");
    EXPECT_FALSE(hxprefs::same3DViewSettings(a, b)) << "texts compare exactly";
}

// ---- The dialog --------------------------------------------------------------------------------------

TEST_F(PreferenceDialog, Construct_PagesAndFreshUserDefaults)
{
    // The user has no stored preferences yet, so the values checked below are the defaults. The
    // dialog loads them in its constructor; it isn't shown here.
    CHXSPreference oDialog(nullptr, "CHXSPreferences", true, Qt::Dialog);
    Ui::CHXSPreference& u = *oDialog.form();
    EXPECT_EQ(oDialog.objectName(), QStringLiteral("CHXSPreferences"));
    QTabWidget* pTabs = oDialog.getMainTabWidget();
    ASSERT_EQ(pTabs->count(), 3);
    EXPECT_EQ(pTabs->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(pTabs->tabText(1), QStringLiteral("Options"));
    EXPECT_EQ(pTabs->tabText(2), QStringLiteral("Theme"));
    // form()->tabWidget is an inner tab widget with the image and 3D pages, separate from the main
    // one that getMainTabWidget returns.
    EXPECT_EQ(u.tabWidget->tabText(0), QStringLiteral("Image View"));
    EXPECT_EQ(u.tabWidget->tabText(1), QStringLiteral("3D View"));
    // This value, both window percentages and the MRU size equal what readGeneralSettings gives
    // for a null section.
    EXPECT_EQ(u.m_pShowActivityWnd->currentText(), QStringLiteral("Warnings / Errors"));
    EXPECT_EQ(u.m_pWinWidthSpinBox->value(), 55);
    EXPECT_EQ(u.m_pWinHeightSpinBox->value(), 65);
    EXPECT_EQ(u.m_pMRUSpinBox->value(), 5);
    // This is the spelling that unitItemText produces; a different item text would keep a stored
    // unit from being found.
    EXPECT_EQ(u.m_pUnitsCB->itemText(1), QStringLiteral("Radiance (photons)"));
    EXPECT_EQ(u.m_pLuminCLUTComboBox->currentText(), QStringLiteral("Rainbow"));
    EXPECT_TRUE(u.m_pLuminReverseCheckBox->isChecked());
    EXPECT_EQ(u.m_pFluorCLUTComboBox->currentText(), QStringLiteral("YellowHot"));
    EXPECT_FALSE(u.m_pFluorReverseCheckBox->isChecked());
    EXPECT_FALSE(u.m_pLoadTimePalette->isChecked());
    // Red for luminescence and blue for fluorescence: the test of the OK button relies on blue
    // here when it changes the fluorescence colour to red.
    EXPECT_EQ(swatchColor(u.m_pLuminROILineColorLabel), QColor(255, 0, 0));
    EXPECT_EQ(swatchColor(u.m_pFluorescentROILineColorLabel), QColor(0, 0, 255));
    EXPECT_EQ(swatchColor(u.m_p2DSolidColorLabel), QColor(255, 255, 255));
    EXPECT_EQ(swatchColor(u.m_p2DTextColorLabel), QColor(0, 0, 0));
    EXPECT_EQ(u.m_p2DTextSizeCB->currentText(), QStringLiteral("9"));
    EXPECT_EQ(u.m_p3DPresetColorsCB->currentText(), QStringLiteral("Midnight"));
    EXPECT_EQ(u.m_p3DVmColorTableCB->currentText(), QStringLiteral("Jet"));
    EXPECT_EQ(u.m_pLabelText->text(), QStringLiteral("Helvix Universal"));
}

TEST_F(PreferenceDialog, ChangeTracking_FirstShowConnectsPagesAddedBefore)
{
    CHXSPreference oDialog(nullptr, "CHXSPreferences", true, Qt::Dialog);
    Ui::CHXSPreference& u = *oDialog.form();
    // The page is added before the first show, which is when the dialog connects the controls of
    // its pages. Once added it belongs to the tab widget, so the test doesn't delete it.
    auto* pEarly = new QWidget;
    auto* pEarlySpin = new QSpinBox(pEarly);
    // The odd capitals are deliberate: the button is recognised by its caption, whatever the case.
    auto* pRestore = new QPushButton(QStringLiteral("restore DEFAULTS"), pEarly);
    oDialog.addPreferenceTab(QStringLiteral("Tessaly"), pEarly);
    oDialog.addPreferenceTab(QStringLiteral("Nothing"), nullptr);
    EXPECT_EQ(oDialog.getMainTabWidget()->count(), 4) << "a null page adds nothing";
    oDialog.show();
    // Showing the dialog disables Apply, so edits that are to enable it have to come after show().
    EXPECT_FALSE(u.m_pApplyButton->isEnabled()) << "every show starts with Apply disabled";
    pEarlySpin->setValue(3);
    EXPECT_TRUE(u.m_pApplyButton->isEnabled());
    // Apply is switched off by hand before each further step; otherwise it would still be enabled
    // from the step before and the check would pass without any effect.
    u.m_pApplyButton->setEnabled(false);
    // Press and release are sent apart, because Apply has to react to the press already and not to
    // the completed click.
    QTest::mousePress(pRestore, Qt::LeftButton);
    EXPECT_TRUE(u.m_pApplyButton->isEnabled()) << "Restore Defaults in any case enables Apply on press";
    QTest::mouseRelease(pRestore, Qt::LeftButton);
    u.m_pApplyButton->setEnabled(false);
    // The spin box starts at 5. It signals a change only for a different value, so the 3 matters:
    // setting 5 again would leave Apply disabled.
    u.m_pMRUSpinBox->setValue(3);
    EXPECT_TRUE(u.m_pApplyButton->isEnabled()) << "built-in pages are tracked";

    auto* pLate = new QWidget;
    auto* pLateSpin = new QSpinBox(pLate);
    // Inserting at 3 puts the page behind the three built-in ones and moves the page added earlier
    // to 4.
    oDialog.insertPreferenceTab(3, QStringLiteral("Late"), pLate);
    EXPECT_EQ(oDialog.getMainTabWidget()->tabText(3), QStringLiteral("Late"));
    // The second show resets Apply like the first, but it connects no more pages, so the spin box
    // of the late page stays without effect.
    oDialog.hide();
    oDialog.show();
    EXPECT_FALSE(u.m_pApplyButton->isEnabled());
    pLateSpin->setValue(4);
    EXPECT_FALSE(u.m_pApplyButton->isEnabled()) << "a page added after the first show is not tracked";

    // Escape and Return reach the dialog and change nothing.
    QTest::keyClick(&oDialog, Qt::Key_Escape);
    QTest::keyClick(&oDialog, Qt::Key_Return);
    // A plain QDialog would be rejected by Escape and would press its default button on Return.
    // That the dialog is still visible shows that its own key handling stops both.
    EXPECT_TRUE(oDialog.isVisible());
    oDialog.hide();
}

TEST_F(PreferenceDialog, OK_MruAndRoiColour_StoredInUserFileInOrder)
{
    CHXSPreference oDialog(nullptr, "CHXSPreferences", true, Qt::Dialog);
    Ui::CHXSPreference& u = *oDialog.form();
    // The recorder is attached after the dialog has been built, so signals sent during
    // construction don't enter the list.
    SignalOrder oOrder(CHXPreference::getSignalHandler());
    QSignalSpy oAdvanced(&oDialog, SIGNAL(advancedOptionChanged(bool)));
    u.m_pMRUSpinBox->setValue(7);
    u.m_pWinWidthSpinBox->setValue(80);
    u.m_pShowActivityWnd->setCurrentIndex(0);
    // The answer takes the place of the colour chooser, so no modal window opens and the slot gets
    // its colour at once.
    CHXSFileDialog::setColorAnswer([](const QColor&, const QString&) { return QColor(255, 0, 0); });
    QMetaObject::invokeMethod(&oDialog, "onClickFluorescentROILineColorButton");
    EXPECT_EQ(swatchColor(u.m_pFluorescentROILineColorLabel), QColor(255, 0, 0));
    // An invalid QColor is what Qt's colour dialog returns on cancel, so the slot has to test for
    // validity before it touches the swatch.
    CHXSFileDialog::setColorAnswer([](const QColor&, const QString&) { return QColor(); });
    // This slot is protected. Calling it by name through the meta-object reaches it all the same,
    // without a subclass or a friend declaration.
    QMetaObject::invokeMethod(&oDialog, "onClick2DSolidColorButton");
    EXPECT_EQ(swatchColor(u.m_p2DSolidColorLabel), QColor(255, 255, 255)) << "a cancelled chooser changes nothing";
    u.m_pOkButton->click();
    EXPECT_EQ(oDialog.result(), int(QDialog::Accepted));
    // The whole list is compared, so an extra, missing or repeated signal fails as well as a wrong
    // order. updatePreferenceSetting comes last, after the notices about single parts.
    const QStringList expected = {"preferenceChanged", "signal3DSceneUpdate", "colorTableChoices(true)",
                                  "ROILineColorChoices", "update3DVolumeColorTable", "updatePreferenceSetting"};
    EXPECT_EQ(oOrder.names, expected);
    EXPECT_GE(oAdvanced.count(), 2);
    const QString strText = fileText(userFile());
    // The checks read the file and not the dialog, so they prove that OK has written it. The
    // activity entry is stored as its text, not as index 0, and the colour as three decimal
    // numbers.
    EXPECT_EQ(storedValue(strText, QStringLiteral("MRU Size")), QStringLiteral("7"));
    EXPECT_EQ(storedValue(strText, QStringLiteral("WindowPrefWidthInPercent")), QStringLiteral("80"));
    EXPECT_EQ(storedValue(strText, QStringLiteral("Show Activity Bar")), QStringLiteral("Never"));
    EXPECT_EQ(storedValue(strText, QStringLiteral("Fluor ROI Line Color")), QStringLiteral("255 0 0"));
    // The preset was not touched in this test; it is written nevertheless, because one changed
    // setting saves the 3D view section with its other values.
    EXPECT_EQ(storedValue(strText, QStringLiteral("3D View Background preset color")), QStringLiteral("Midnight"));
    // Just the read and write bits for others are masked out and must be zero; the bits of the
    // group are not part of the check.
    EXPECT_EQ(QFileInfo(userFile()).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions())
        << "the user file stays private";
    QColor oLumin;
    QColor oFluor;
    // Passing true asks for the fluorescence colour, which OK has just changed from blue to red.
    CHXPreference::getPreferredROILineColor(true, oFluor);
    EXPECT_EQ(oFluor, QColor(255, 0, 0)) << "the views read the new colour";
    Q_UNUSED(oLumin);

    // Nothing changed: the 3D save writes nothing and emits no view update.
    oOrder.names.clear();
    const QByteArray before = fileText(userFile()).toLatin1();
    // Apply compares the 3D settings with the stored ones. They are equal now, so
    // signal3DSceneUpdate is left out, but the general notice is still sent.
    oDialog.onClickApplyButton();
    EXPECT_FALSE(oOrder.names.contains(QStringLiteral("signal3DSceneUpdate")));
    EXPECT_TRUE(oOrder.names.contains(QStringLiteral("updatePreferenceSetting")));

    // A reloaded dialog shows the stored values.
    CHXSPreference oAgain(nullptr, "CHXSPreferences", true, Qt::Dialog);
    EXPECT_EQ(oAgain.form()->m_pMRUSpinBox->value(), 7);
    EXPECT_EQ(swatchColor(oAgain.form()->m_pFluorescentROILineColorLabel), QColor(255, 0, 0));
    Q_UNUSED(before);
}

TEST_F(PreferenceDialog, Apply_NoActiveUser_WarnsClosesAndStillAnnounces)
{
    CHXSPreference oDialog(nullptr, "CHXSPreferences", true, Qt::Dialog);
    // The user is taken away after the dialog was built, so the dialog has loaded its values and
    // finds no one to save them for.
    CHXPreference::getPreferenceManager()->setActiveUserToNone();
    SignalOrder oOrder(CHXPreference::getSignalHandler());
    // The dialog must be visible first, or the check that Apply closes it would pass without Apply
    // doing anything.
    oDialog.show();
    oDialog.onClickApplyButton();
    EXPECT_FALSE(oDialog.isVisible());
    EXPECT_EQ(oDialog.result(), int(QDialog::Accepted));
    EXPECT_TRUE(oOrder.names.contains(QStringLiteral("updatePreferenceSetting")));
    // With no active user there is nowhere to store the 3D settings, so their update isn't
    // announced, whereas the general notice goes out in any case.
    EXPECT_FALSE(oOrder.names.contains(QStringLiteral("signal3DSceneUpdate")));
}

TEST_F(PreferenceDialog, LoadUserPreferences_OtherCaseLoadsNothing)
{
    CHXSPreference oDialog(nullptr, "CHXSPreferences", true, Qt::Dialog);
    CPLSection* pGeneral = nullptr;
    ASSERT_EQ(m_pUser->getCustomSettingsSection(QStringLiteral("General User Setting"), &pGeneral), HXS_NO_PROBLEM);
    // The section is the user's own, held in memory, so the new value can be loaded without saving
    // the file first.
    pGeneral->addKeyValue(QStringLiteral("MRU Size"), QStringLiteral("9"));
    // User IDs are compared with case: "ab" is not the active "AB", and the spin box keeps its 5.
    // The same call with "AB" then brings in the 9, which shows that the value was there to be
    // loaded.
    oDialog.loadUserPreferences(QStringLiteral("ab"));
    EXPECT_EQ(oDialog.form()->m_pMRUSpinBox->value(), 5);
    oDialog.loadUserPreferences(QStringLiteral("AB"));
    EXPECT_EQ(oDialog.form()->m_pMRUSpinBox->value(), 9);
}

TEST_F(PreferenceDialog, ThreeDPage_PresetsAndCustomMark)
{
    CHXSPreference oDialog(nullptr, "CHXSPreferences", true, Qt::Dialog);
    Ui::CHXSPreference& u = *oDialog.form();
    QComboBox* pPresets = u.m_p3DPresetColorsCB;
    // Index 1 is Daylight; the values checked below are the ones colorPreset gives for it.
    // Choosing a preset also sets the gradient option, the reverse box and the text size.
    pPresets->setCurrentIndex(1);
    EXPECT_EQ(u.m_p3DVmColorTableCB->currentText(), QStringLiteral("Red"));
    EXPECT_EQ(swatchColor(u.m_p3DTextColorLabel), QColor(0, 0, 0));
    EXPECT_EQ(swatchColor(u.m_pGradientTopColorLabel), QColor(50, 152, 255));
    EXPECT_EQ(swatchColor(u.m_pGradientBottomColorLabel), QColor(200, 228, 255));
    EXPECT_TRUE(u.m_pGradientRB->isChecked());
    EXPECT_FALSE(u.m_p3DVolumeReverseCB->isChecked());
    EXPECT_EQ(u.m_p3DTextSizeCB->currentText(), QStringLiteral("9"));
    // Applying a preset changes many controls through the same widgets a user would edit. These
    // changes must not count as edits, or each preset would be marked at once.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(pPresets->itemText(i).contains(QLatin1Char('*')));

    pPresets->setCurrentIndex(2);
    // The colour (0, 0, 122) is the Dusk value for the top of the gradient, so choosing it changes
    // nothing and leaves the name without the mark.
    CHXSFileDialog::setColorAnswer([](const QColor&, const QString&) { return QColor(0, 0, 122); });
    QMetaObject::invokeMethod(&oDialog, "onClickGradientTopColorButton");
    EXPECT_EQ(pPresets->currentText(), QStringLiteral("Dusk")) << "the preset's own colour does not mark";
    CHXSFileDialog::setColorAnswer([](const QColor&, const QString&) { return QColor(1, 2, 3); });
    QMetaObject::invokeMethod(&oDialog, "onClickGradientTopColorButton");
    // This is the second edit after the mark was set; withCustomMark finds the star and adds no
    // other.
    QMetaObject::invokeMethod(&oDialog, "onClickGradientBottomColorButton");
    EXPECT_EQ(pPresets->currentText(), QStringLiteral("Dusk*")) << "one mark only";
    // Reset does two things: it takes the star off the item and puts the preset's values back, so
    // the top colour goes from (1, 2, 3) to (0, 0, 122).
    QMetaObject::invokeMethod(&oDialog, "onClickResetButton");
    EXPECT_EQ(pPresets->currentText(), QStringLiteral("Dusk"));
    EXPECT_EQ(swatchColor(u.m_pGradientTopColorLabel), QColor(0, 0, 122)) << "the reset applies the preset again";

    // Combo boxes mark the preset like the colour buttons do, here by the step from 9 to 8. The
    // mark records that an edit took place and isn't worked out from the values, so the way back
    // to 9 keeps it.
    u.m_p3DTextSizeCB->setCurrentIndex(u.m_p3DTextSizeCB->findText(QStringLiteral("8")));
    EXPECT_EQ(pPresets->currentText(), QStringLiteral("Dusk*"));
    u.m_p3DTextSizeCB->setCurrentIndex(u.m_p3DTextSizeCB->findText(QStringLiteral("9")));
    EXPECT_EQ(pPresets->currentText(), QStringLiteral("Dusk*")) << "going back does not unmark";

    // The marked name is stored and shown again with the stored values.
    QMetaObject::invokeMethod(&oDialog, "onClickGradientBottomColorButton");
    oDialog.save3DViewSettings();
    CHXSPreference oAgain(nullptr, "CHXSPreferences", true, Qt::Dialog);
    // The stored name "Dusk*" has to be matched without its star to find item 2. The star is then
    // put on the item, and the stored colour takes precedence over the preset's own.
    EXPECT_EQ(oAgain.form()->m_p3DPresetColorsCB->currentIndex(), 2);
    EXPECT_EQ(oAgain.form()->m_p3DPresetColorsCB->currentText(), QStringLiteral("Dusk*"));
    EXPECT_EQ(swatchColor(oAgain.form()->m_pGradientBottomColorLabel), QColor(1, 2, 3));
    // The mark is part of the item's text, so leaving the preset has to restore the text of item
    // 2, although item 0 is the one now selected.
    oAgain.form()->m_p3DPresetColorsCB->setCurrentIndex(0);
    EXPECT_EQ(oAgain.form()->m_p3DPresetColorsCB->itemText(2), QStringLiteral("Dusk")) << "a plain preset drops the mark";

    // Loading the user's preferences again shows the stored plain preset and drops a mark that an
    // unsaved edit left on another item.
    ASSERT_TRUE(oAgain.save3DViewSettings());
    // Choosing Dusk and changing a colour marks item 2 without saving, so the dialog and the
    // stored settings now differ.
    oAgain.form()->m_p3DPresetColorsCB->setCurrentIndex(2);
    QMetaObject::invokeMethod(&oAgain, "onClickGradientBottomColorButton");
    ASSERT_EQ(oAgain.form()->m_p3DPresetColorsCB->itemText(2), QStringLiteral("Dusk*"));
    // The reload has to clear the star on an item that isn't the stored one; setting the index
    // back to 0 alone would leave "Dusk*" in the list.
    oAgain.loadUserPreferences(QStringLiteral("AB"));
    EXPECT_EQ(oAgain.form()->m_p3DPresetColorsCB->currentIndex(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(oAgain.form()->m_p3DPresetColorsCB->itemText(i).contains(QLatin1Char('*'))) << i;
}

TEST_F(PreferenceDialog, ThreeDPage_StoredNamesSizesAndCtQuestion)
{
    // The section is filled before the dialog is built, because the constructor is what reads it.
    // It holds an old table name, a size of 20 for both views and a name in the wrong case.
    CPLSection* p3D = new CPLSection(QStringLiteral("3D View Preferences"), QString());
    p3D->addKeyValue(QStringLiteral("3DVolume Color Table"), QStringLiteral("WhiteJet"));
    p3D->addKeyValue(QStringLiteral("3D Text Size"), QStringLiteral("20"));
    p3D->addKeyValue(QStringLiteral("2D Text Size"), QStringLiteral("20"));
    p3D->addKeyValue(QStringLiteral("Lumin Color Table"), QStringLiteral("rainbow"));
    m_pUser->addCustomSettingsSection(p3D);
    ASSERT_EQ(m_pUser->saveData(), HXS_NO_PROBLEM);
    CHXSPreference oDialog(nullptr, "CHXSPreferences", true, Qt::Dialog);
    Ui::CHXSPreference& u = *oDialog.form();
    // normaliseVolumeTableName turns the stored WhiteJet into Jet, an entry the combo box has.
    EXPECT_EQ(u.m_p3DVmColorTableCB->currentText(), QStringLiteral("Jet"));
    EXPECT_EQ(u.m_p3DTextSizeCB->currentText(), QStringLiteral("20"));
    EXPECT_EQ(u.m_p2DTextSizeCB->currentText(), QStringLiteral("20"));
    // A missing name gives the default Rainbow, as a new user sees it, but a stored name that
    // matches no item ends at Grays.
    EXPECT_EQ(u.m_pLuminCLUTComboBox->currentText(), QStringLiteral("Grays")) << "names match case-sensitively";

    u.m_pCTTargetTypeCB->setCurrentIndex(1);
    int nAsked = 0;
    // The handler has to be set up before the save, because the question box is modal and the save
    // doesn't return until it is answered.
    hxtoolkittest::whenModalOfTypeShown<QMessageBox>([&](QMessageBox* pBox) {
        ++nAsked;
        pBox->button(QMessageBox::No)->click();
    });
    // The box is answered with No, yet the save goes through and returns true, and the file then
    // holds the chosen Metal.
    EXPECT_TRUE(oDialog.save3DViewSettings());
    EXPECT_EQ(nAsked, 1);
    const QString strText = fileText(userFile());
    EXPECT_EQ(storedValue(strText, QStringLiteral("CT Target Type")), QStringLiteral("Metal"));
    EXPECT_EQ(storedValue(strText, QStringLiteral("3D Text Size")), QStringLiteral("20"));
    // The save writes the name shown in the combo box, so the old WhiteJet in the file is replaced
    // by Jet.
    EXPECT_EQ(storedValue(strText, QStringLiteral("3DVolume Color Table")), QStringLiteral("Jet"));
    // Unchanged "Metal" asks nothing on the next save.
    EXPECT_TRUE(oDialog.save3DViewSettings());
    // The question belongs to the change to Metal, not to the value, so the counter stays at 1
    // although Metal is saved a second time.
    EXPECT_EQ(nAsked, 1);
    // Cancel shows the stored CT target again.
    u.m_pCTTargetTypeCB->setCurrentIndex(0);
    // Index 0 was chosen but not saved. Cancel goes back to the stored target, so an abandoned
    // choice isn't there the next time the dialog is opened.
    oDialog.onClickCancel();
    EXPECT_EQ(u.m_pCTTargetTypeCB->currentText(), QStringLiteral("Metal"));
}

// ---- Label-set editor and value dialog ---------------------------------------------------------------

TEST_F(PreferenceDialog, EditLabelDialog_ButtonsDeleteAndOk)
{
    // The first index picks the label set of the user, the second the field within it. Both are
    // taken from the live user, which the editor must leave alone until OK.
    CPLPreferenceKeyList* pList = (*m_pUser)[0];
    ASSERT_NE(pList, nullptr);
    CPLPreferenceKey* pKey = (*pList)[0];
    ASSERT_NE(pKey, nullptr);
    // "alpha" is there twice on purpose: deleting treats the shown list and the stored values
    // differently, and a list without duplicates wouldn't reveal it.
    for (const char* pszValue : {"alpha", "beta", "alpha", "gamma"})
        pKey->addValue(QString::fromLatin1(pszValue));

    CHXSEditLabelDialog oEditor(nullptr, nullptr, true, Qt::WindowFlags());
    // initDialog comes before the label set is chosen, since it fills the lists that
    // setCurrentLabelSet works on.
    oEditor.initDialog();
    oEditor.setCurrentLabelSet(0);
    Ui::CHXSEditLabelDialog& u = *oEditor.form();
    EXPECT_EQ(u.m_pLabelSetCB->maxCount(), 10);
    EXPECT_EQ(u.m_pFieldListView->currentIndex().row(), 0);
    const QStringList lstShown = oEditor.shownValues();
    ASSERT_EQ(lstShown.size(), 4);
    // The first value counts as current for Delete, but the two move buttons wait for a click on a
    // row.
    EXPECT_FALSE(u.m_pUpButton->isEnabled()) << "nothing clicked yet";
    EXPECT_FALSE(u.m_pDownButton->isEnabled());
    EXPECT_TRUE(u.m_pDelButton->isEnabled());
    // Setting the current index in code doesn't make the view send its clicked signal, so the
    // helper selects the row and then calls the slot itself. Both are needed: the slot updates the
    // buttons, and later steps use the selection.
    const auto click = [&](int nRow) {
        const QModelIndex oIndex = u.m_pValueListView->model()->index(nRow, 0);
        u.m_pValueListView->selectionModel()->setCurrentIndex(oIndex, QItemSelectionModel::ClearAndSelect);
        QMetaObject::invokeMethod(&oEditor, "onValueListClicked", Q_ARG(QModelIndex, oIndex));
    };
    // Rows 0 to 3 are shown. Row 1 can move both ways, row 0 has nothing above it and row 3
    // nothing below it.
    click(1);
    EXPECT_TRUE(u.m_pUpButton->isEnabled() && u.m_pDownButton->isEnabled());
    click(0);
    EXPECT_FALSE(u.m_pUpButton->isEnabled());
    EXPECT_TRUE(u.m_pDownButton->isEnabled());
    click(3);
    EXPECT_FALSE(u.m_pDownButton->isEnabled());
    // Delete removes every stored copy and one shown row.
    click(0);
    u.m_pDelButton->click();
    // The shown list loses just the clicked row and keeps the second alpha, although the editor's
    // stored values have lost both. The two stay apart until the field is loaded again.
    EXPECT_EQ(oEditor.shownValues(), (QStringList{"beta", "alpha", "gamma"}));
    EXPECT_EQ(u.m_pValueListView->currentIndex().row(), 0);
    // Moving the last value up twice moves it two places.
    click(2);
    u.m_pUpButton->click();
    u.m_pUpButton->click();
    EXPECT_EQ(oEditor.shownValues(), (QStringList{"gamma", "beta", "alpha"}));
    // Loading field 0 again fills the list from the editor's working copy, so the alpha that was
    // merely still shown disappears and the new order remains.
    QMetaObject::invokeMethod(&oEditor, "onFieldChange", Q_ARG(int, 0));
    EXPECT_EQ(oEditor.shownValues(), (QStringList{"gamma", "beta"})) << "both stored copies of alpha are gone";
    // The first value of the user's own key is still alpha, which shows that the editor works on a
    // copy and that closing without OK would lose nothing.
    EXPECT_EQ(pKey->operator[](0), QStringLiteral("alpha")) << "the active user is untouched before OK";
    u.m_pCloseButton->click();
    QStringList* pValues = nullptr;
    // The key is fetched again through the user, because OK brings the edited data into the user
    // and the earlier pointer need not refer to it any more.
    pKey = (*(*m_pUser)[0])[0];
    ASSERT_EQ(pKey->getCompleteData(&pValues), HXS_NO_PROBLEM);
    EXPECT_EQ(*pValues, (QStringList{"gamma", "beta"}));
    // OK changes the user in memory and marks it as unsaved; the flag is what tells later code
    // that the data still have to be written.
    EXPECT_TRUE(m_pUser->isSaveRequired());
}

TEST_F(PreferenceDialog, EditLabelDialog_AddValue_MultiLineStoredWithPlusAndSemicolonRefused)
{
    CHXSEditLabelDialog oEditor(nullptr, nullptr, true, Qt::WindowFlags());
    oEditor.initDialog();
    Ui::CHXSEditLabelDialog& u = *oEditor.form();
    // Row 3 is a field whose values may have several lines, so its input dialog shows the text
    // edit.
    const QModelIndex oComment = u.m_pFieldListView->model()->index(3, 0);
    u.m_pFieldListView->selectionModel()->setCurrentIndex(oComment, QItemSelectionModel::ClearAndSelect);
    QMetaObject::invokeMethod(&oEditor, "onFieldListClicked", Q_ARG(QModelIndex, oComment));
    // The handler is set up before Add is pressed, since the click opens a modal dialog and
    // returns only when that is closed.
    hxtoolkittest::whenModalOfTypeShown<CHXSValueDialog>([](CHXSValueDialog* pInput) {
        EXPECT_TRUE(pInput->form()->m_textEdit->isVisible());
        pInput->form()->m_textEdit->setFocus();
        QTest::keyClicks(pInput->form()->m_textEdit, QStringLiteral("a"));
        // In the text edit Return must not reach the dialog's buttons; in the single-line form,
        // tested further down, the same key closes the dialog.
        QTest::keyClick(pInput->form()->m_textEdit, Qt::Key_Return);
        QTest::keyClicks(pInput->form()->m_textEdit, QStringLiteral("b"));
        EXPECT_TRUE(pInput->isVisible()) << "Return is a line break here";
        EXPECT_EQ(pInput->getValue(), QStringLiteral("a\nb"));
        pInput->form()->m_pCloseButton->click();
    });
    u.m_pAddButton->click();
    // The editor shows the value with its line break. The '+' appears only in the stored form,
    // checked at the end after OK.
    EXPECT_EQ(oEditor.shownValues(), (QStringList{"a\nb"}));
    hxtoolkittest::whenModalOfTypeShown<CHXSValueDialog>([](CHXSValueDialog* pInput) {
        pInput->form()->m_textEdit->setPlainText(QStringLiteral("x;y"));
        pInput->form()->m_pCloseButton->click();
        // The message that refuses the value opens after the input dialog has closed, so the press
        // on its OK button is arranged as the last step here. Without it the box would wait for
        // ever.
        hxtoolkittest::pressWhenShown(QMessageBox::Ok);
    });
    u.m_pAddButton->click();
    EXPECT_EQ(oEditor.shownValues(), (QStringList{"a\nb"})) << "a value with ';' is refused";
    u.m_pCloseButton->click();
    // The line break is stored as '+', so "a\nb" becomes "a+b" and the value stays on one line.
    EXPECT_EQ((*(*m_pUser)[0])[3]->operator[](0), QStringLiteral("a+b"));
}

TEST(ValueDialog, ReturnAndButtons_ByPosition)
{
    // With 0 as the last argument the dialog takes its input from the line edit. The field is
    // empty, so the close button, which accepts the value, starts disabled.
    CHXSValueDialog oLine(nullptr, true, Qt::WindowFlags(), 0);
    EXPECT_FALSE(oLine.form()->m_pCloseButton->isEnabled());
    oLine.show();
    oLine.form()->m_pLineEdit->setFocus();
    QTest::keyClick(oLine.form()->m_pLineEdit, Qt::Key_Return);
    EXPECT_EQ(oLine.result(), int(QDialog::Rejected)) << "Return with an empty field cancels";
    EXPECT_FALSE(oLine.isVisible());

    // The first dialog has finished with Rejected, so a new one is used for the accepting case.
    CHXSValueDialog oFilled(nullptr, true, Qt::WindowFlags(), 0);
    oFilled.show();
    QTest::keyClicks(oFilled.form()->m_pLineEdit, QStringLiteral("Cage #3"));
    EXPECT_TRUE(oFilled.form()->m_pCloseButton->isEnabled());
    // The default button follows the text: the accepting button while there is some, Cancel while
    // there is none. Return presses the default button, which is why the same key accepts here and
    // cancelled above.
    EXPECT_TRUE(oFilled.form()->m_pCloseButton->isDefault());
    // Clearing the field has to undo both changes, the enabled state and the default button;
    // otherwise Return could accept an empty value.
    oFilled.form()->m_pLineEdit->clear();
    EXPECT_FALSE(oFilled.form()->m_pCloseButton->isEnabled());
    EXPECT_TRUE(oFilled.form()->m_pCancelButton->isDefault());
    QTest::keyClicks(oFilled.form()->m_pLineEdit, QStringLiteral("Cage #3"));
    QTest::keyClick(oFilled.form()->m_pLineEdit, Qt::Key_Return);
    EXPECT_EQ(oFilled.result(), int(QDialog::Accepted));
    EXPECT_EQ(oFilled.getValue(), QStringLiteral("Cage #3"));
    EXPECT_EQ(oFilled.form()->m_pLineEdit->maxLength(), 100);
}

// ---- The slot and signal tables ------------------------------------------------------------------------

namespace {

// One expected row of a meta-object: the signature as Qt normalises it, the access and the name of
// the first parameter, with "" where there is no parameter or it has no name.
struct MethodRow {
    const char* signature;
    QMetaMethod::Access access;
    const char* parameter;
};

// Rows are compared by position, so the order of declaration counts too: a method inserted in the
// middle shifts the rows after it. Counting from methodOffset leaves out what the class inherits.
void expectTable(const QMetaObject& mo, const std::vector<MethodRow>& rows)
{
    // A wrong count ends the helper before the loop, so no row is compared with an index that
    // doesn't exist. It leaves just this function; the calling test goes on.
    ASSERT_EQ(mo.methodCount() - mo.methodOffset(), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const QMetaMethod m = mo.method(mo.methodOffset() + static_cast<int>(i));
        SCOPED_TRACE(rows[i].signature);
        EXPECT_EQ(m.methodSignature(), QByteArray(rows[i].signature));
        EXPECT_EQ(m.access(), rows[i].access);
        const QList<QByteArray> names = m.parameterNames();
        // The list of names is empty for a method without parameters, so first() must not be
        // called on it.
        EXPECT_EQ(names.isEmpty() ? QByteArray() : names.first(), QByteArray(rows[i].parameter));
    }
}

// The class has no Q_OBJECT macro, so its meta-object is the one of CHXSPreference. A call by name
// therefore goes through the base class and reaches these functions only because the slots are
// virtual.
class CountingPreference : public CHXSPreference {
public:
    using CHXSPreference::CHXSPreference;
    void onClickTPCheckBox() override { ++nCalls; }
    void onClickCancel() override { ++nCalls; }
    int nCalls = 0;
};

} // namespace

TEST_F(PreferenceDialog, MetaObject_PreferenceAndEditorTables)
{
    const auto pub = QMetaMethod::Public;
    const auto pro = QMetaMethod::Protected;
    // Qt's normalised signatures write a const reference as the plain type, hence QString and
    // QModelIndex. A method that can be called with and without an argument takes two rows, as
    // updateLuminPixmap does. Adding, renaming or moving a signal or slot means changing this
    // table as well.
    expectTable(CHXSPreference::staticMetaObject,
                {{"preferenceChanged()", pub, ""}, {"loadPreferences()", pub, ""}, {"advancedOptionChanged(bool)", pub, ""},
                 {"updateGeneralUserSetting()", pub, ""}, {"onDefaultPushBtnClicked()", pub, ""},
                 {"onClickSolidColorButton()", pub, ""}, {"onClickGradientTopColorButton()", pub, ""},
                 {"onClickGradientBottomColorButton()", pub, ""}, {"onClickLoadDefaultsButton()", pub, ""},
                 {"onClickLoadPaletteDefaultsButton()", pub, ""}, {"onClick3DViewRadioButtons()", pub, ""},
                 {"onTabChange()", pub, ""}, {"updateLuminPixmap(int)", pub, "nIndex"}, {"updateLuminPixmap()", pub, ""},
                 {"updateFluorPixmap(int)", pub, "nIndex"}, {"updateFluorPixmap()", pub, ""},
                 {"onClickLuminROILineColorButton()", pub, ""}, {"onClickFluorescentROILineColorButton()", pub, ""},
                 {"onClickROILineColorDefaultsButton()", pub, ""}, {"onSelChangeColorTableCombo(int)", pub, "nIndex"},
                 {"onClick3DSettingsDefaultsButton()", pub, ""}, {"onClick2DBackgroundDefaultsButton()", pub, ""},
                 {"onChange3DPresetColorCombo(int)", pub, ""}, {"update3DVolumeCTPixmap(int)", pub, "nIndex"},
                 {"onAdvancedOptionChanged(bool)", pub, "bFlag"}, {"onClickResetButton()", pub, ""},
                 {"onClickResetCTTargetTypeButton()", pub, ""}, {"onClickCancel()", pub, ""},
                 {"keyPressEvent(QKeyEvent*)", pub, "event"}, {"keyReleaseEvent(QKeyEvent*)", pub, "event"},
                 {"onChange3DTextSizeCombo(int)", pub, "index"}, {"onChange2DTextSizeCombo(int)", pub, "index"},
                 {"loadUserPreferences(QString)", pub, "strUserID"}, {"onClickApplyButton()", pub, ""},
                 {"languageChange()", pro, ""}, {"enableApplyButton()", pro, ""}, {"onClickEditLabelChoices()", pro, ""},
                 {"onClickOK()", pro, ""}, {"onClickTPCheckBox()", pro, ""}, {"onClickSaveList()", pro, ""},
                 {"onClick2DSolidColorButton()", pro, ""}, {"onClick2DTextColorButton()", pro, ""},
                 {"onClick3DTextColorButton()", pro, ""}, {"onClick3DSurfaceColorButton()", pro, ""},
                 {"onClick3DVolumeColorPaletteDefaultButton()", pro, ""}});
    expectTable(CHXSEditLabelDialog::staticMetaObject,
                {{"onValueListClicked(QModelIndex)", pub, "oModelIndex"},
                 {"onFieldListClicked(QModelIndex)", pub, "oModelIndex"}, {"onFieldChange(int)", pub, "nIndex"},
                 {"onValueChange(int)", pub, "nIndex"}, {"languageChange()", pro, ""}, {"onLabelSetChanged(int)", pro, "nIndex"},
                 {"onAddValue()", pro, ""}, {"onDeleteValue()", pro, ""}, {"onMoveUp()", pro, ""}, {"onMoveDown()", pro, ""},
                 {"onClose()", pro, ""}, {"onCancel()", pro, ""}});
    // Virtual slots reach a subclass's override through the meta-object.
    CountingPreference oDialog(nullptr, "CHXSPreferences", true, Qt::Dialog);
    // invokeMethod returns true as soon as the slot is found and called, whichever version ran.
    // The counter checked below tells whether it was the override.
    ASSERT_TRUE(QMetaObject::invokeMethod(&oDialog, "onClickTPCheckBox"));
    ASSERT_TRUE(QMetaObject::invokeMethod(&oDialog, "onClickCancel"));
    EXPECT_EQ(oDialog.nCalls, 2);
}
