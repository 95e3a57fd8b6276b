// Window, path and customisation settings of the active user: defaults of missing sections,
// forced values on read, recently used files, window details and paths.

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "hxformats/records/PLSection.h"

#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

using hxtoolkittest::PreferenceRoot;

namespace {

// Plants key/value sections in a freshly activated user, lets the settings object read them, and
// checks the parsed values or the raw section text left after a write. The helpers hand sections
// to the user and look them up by key, so tests and settings object work on the same stored text.
// Most tests plant first, then read, then change and write. A value set before the read call would
// test something else, because the flags read from the general section decide which paths, colours
// and window corners are handled.
class SettingsTest : public ::testing::Test {
protected:
    // The fatal assertion leaves SetUp early, and googletest then skips the test body, so no test
    // runs with a null m_user.
    void SetUp() override
    {
        m_user = m_root.activate(QStringLiteral("ABC"));
        ASSERT_NE(m_user, nullptr);
        m_settings = CHXPreference::getSettings();
    }
    CPLSection* section(const QString& key) const
    {
        // Starts as null so that a lookup which finds nothing gives null; callers use this to test
        // whether a section exists.
        CPLSection* found = nullptr;
        m_user->getCustomSettingsSection(key, &found);
        return found;
    }
    /// A user section holding the given key/value pairs.
    CPLSection* give(const QString& key, const QList<QPair<QString, QString>>& entries)
    {
        // Allocated here and handed to the user below. Tests keep the returned pointer only to
        // look into the section later and never delete it themselves.
        auto* s = new CPLSection(key, QString());
        for (const auto& entry : entries)
            s->addKeyValue(entry.first, entry.second);
        m_user->addCustomSettingsSection(s);
        return s;
    }
    QString raw(CPLSection* s, const QString& key) const
    {
        // The marker survives when the key is missing, which separates a key that does not exist
        // from one stored with an empty value.
        QString value = QStringLiteral("<absent>");
        s->getRawValue(key, &value);
        return value;
    }
    // The dock and float-corrected entries hold the opposite of what a read must yield, so a value
    // taken from the text instead of being forced shows up in the test.
    CPLSection* giveGeneral(const QString& saveFileList, const QString& mruSize)
    {
        return give(QStringLiteral("General User Setting"),
                    {{QStringLiteral("Dock Tool Panel"), QStringLiteral("Yes")},
                     {QStringLiteral("Save Float-Corrected Image"), QStringLiteral("No")},
                     {QStringLiteral("Save File List"), saveFileList},
                     {QStringLiteral("MRU Size"), mruSize},
                     {QStringLiteral("Save Disk-Paths"), QStringLiteral("Yes")}});
    }

    PreferenceRoot m_root;
    CPLPreferenceUser* m_user = nullptr;
    CHXSSettings* m_settings = nullptr;
};

} // namespace

TEST_F(SettingsTest, ReadUserTxtFile_NoSections_SixSectionsWithDefaults)
{
    // With nothing planted, the read call must both fill the structure and create the sections, so
    // the checks below look at each side.
    m_settings->readUserTxtFile();
    for (const char* key : {"General User Setting", "Profile Window Details", "Histogram Window Details",
                            "Tool Panel Window Details", "Main Window Details", "Application Related Paths"})
        EXPECT_NE(section(QString::fromLatin1(key)), nullptr) << key;
    const SCustomizeInfo* info = m_settings->getCustomizeInfo();
    EXPECT_FALSE(info->m_bDockToolPanel);
    EXPECT_TRUE(info->m_bSaveColors);
    EXPECT_TRUE(info->m_bSaveDiskPaths);
    EXPECT_TRUE(info->m_bTransIllumLocation);
    EXPECT_TRUE(info->m_bIndividualColorScale);
    EXPECT_FALSE(info->m_bAdvancedOption);
    EXPECT_EQ(info->m_nMRUSize, 5);
    EXPECT_EQ(info->m_nWindowPrefWidthInPercent, 55);
    EXPECT_EQ(info->m_nWindowPrefHeightInPercent, 65);
    EXPECT_EQ(info->m_strImageExportFormat, QStringLiteral("png"));
    EXPECT_EQ(info->m_strShowActivityBar, QStringLiteral("Warnings / Errors"));
    CPLSection* profile = section(QStringLiteral("Profile Window Details"));
    // A colour is stored as one key per component. The blue part "205" here and the assembled
    // QColor(0, 0, 205) below must agree.
    EXPECT_EQ(raw(profile, QStringLiteral("LineColor Blue")), QStringLiteral("205"));
    // A corner without a known position is stored as -1, not left out.
    EXPECT_EQ(raw(profile, QStringLiteral("X1")), QStringLiteral("-1"));
    EXPECT_EQ(m_settings->getProfileSettings().m_oLineColor, QColor(0, 0, 205));
    EXPECT_EQ(raw(section(QStringLiteral("Application Related Paths")), QStringLiteral("Export Path")), QStringLiteral("/"));
}

TEST_F(SettingsTest, ReadCustomizeInfo_ForcedValues_TableOfCases)
{
    // A size of 12 falls back to 5 while 7 is kept, and an empty size also gives 5, but the
    // non-numeric "abc" gives 0. With the file list switched off the result is 0 even though the
    // size says 12.
    const struct {
        const char* saveFileList;
        const char* mruSize;
        int expectedSize;
    } cases[] = {{"Yes", "12", 5}, {"No", "12", 0}, {"Yes", "", 5}, {"Yes", "7", 7}, {"Yes", "abc", 0}};
    for (const auto& c : cases) {
        CPLSection* general = giveGeneral(QString::fromLatin1(c.saveFileList), QString::fromLatin1(c.mruSize));
        m_settings->readCustomizeInfo();
        const SCustomizeInfo* info = m_settings->getCustomizeInfo();
        EXPECT_FALSE(info->m_bDockToolPanel);
        EXPECT_TRUE(info->m_bSaveFloatCorrectedImage);
        EXPECT_EQ(info->m_nMRUSize, c.expectedSize) << c.saveFileList << " " << c.mruSize;
        // The planted section has no width key, so this shows that a single missing key also gets
        // its default.
        EXPECT_EQ(info->m_nWindowPrefWidthInPercent, 55);
        // Without this removal the next round would add a second section under the same key, and
        // the read could still see the previous case.
        m_user->removeCustomSettingsSection(general);
    }
}

TEST_F(SettingsTest, RecentFiles_NoSaveList_KeysNeitherReadNorWritten)
{
    // The "No" turns the stated size of 5 into 0, so the list has no slots to read or write.
    giveGeneral(QStringLiteral("No"), QStringLiteral("5"));
    CPLSection* paths = give(QStringLiteral("Application Related Paths"),
                             {{QStringLiteral("MRU File 1"), QStringLiteral("/a/ClickInfo.txt")}});
    m_settings->readUserTxtFile();
    EXPECT_EQ(m_settings->getMRUCount(), 0);
    // An index beyond the list gives an empty string, even when the list has no entries.
    EXPECT_EQ(m_settings->getMRUString(0), QString());
    m_settings->writePaths();
    // Switching the list off must not erase what an earlier session stored: the old entry stays
    // and no new MRU key appears.
    EXPECT_EQ(raw(paths, QStringLiteral("MRU File 1")), QStringLiteral("/a/ClickInfo.txt"));
    EXPECT_EQ(raw(paths, QStringLiteral("MRU File 2")), QStringLiteral("<absent>"));
}

TEST_F(SettingsTest, RecentFiles_AddAndRemove_OrderAndLimits)
{
    m_settings->readUserTxtFile(); // list size 5
    // An empty path is refused and takes no slot.
    EXPECT_FALSE(m_settings->addMRUString(QString()));
    // Each new path goes to the front, so the list ends as 5, 4, 3, 2, 1.
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(m_settings->addMRUString(QStringLiteral("/data/%1").arg(i)));
    EXPECT_EQ(m_settings->getMRUCount(), 5);
    EXPECT_EQ(m_settings->getMRUString(0), QStringLiteral("/data/5"));
    EXPECT_TRUE(m_settings->addMRUString(QStringLiteral("/data/6")));
    EXPECT_EQ(m_settings->getMRUString(4), QStringLiteral("/data/2")); // /data/1 fell off
    // Matching ignores case. The list 6, 5, 4, 3, 2 becomes /DATA/3, 6, 5, 4, 2: the old entry is
    // replaced by the new spelling at the front.
    EXPECT_TRUE(m_settings->addMRUString(QStringLiteral("/DATA/3")));
    EXPECT_EQ(m_settings->getMRUString(0), QStringLiteral("/DATA/3"));
    EXPECT_EQ(m_settings->getMRUCount(), 5); // the older spelling went, nothing fell off
    EXPECT_EQ(m_settings->getMRUString(5), QString());

    EXPECT_FALSE(m_settings->removeMRUString(QStringLiteral("/nowhere")));
    // The entries behind the removed one move up, leaving /DATA/3, 5, 4, 2.
    EXPECT_TRUE(m_settings->removeMRUString(QStringLiteral("/data/6")));
    EXPECT_EQ(m_settings->getMRUString(0), QStringLiteral("/DATA/3"));
    EXPECT_EQ(m_settings->getMRUString(1), QStringLiteral("/data/5"));
    EXPECT_EQ(m_settings->getMRUCount(), 4);

    m_settings->writePaths();
    CPLSection* paths = section(QStringLiteral("Application Related Paths"));
    EXPECT_EQ(raw(paths, QStringLiteral("MRU File 1")), QStringLiteral("/DATA/3"));
    // Only four entries remain, yet the fifth key is written with an empty value; a skipped key
    // would return the marker from raw(). This clears stale entries from a longer list.
    EXPECT_EQ(raw(paths, QStringLiteral("MRU File 5")), QString());
}

TEST_F(SettingsTest, WindowDetails_Flags_ReadAndWrittenAsDefined)
{
    give(QStringLiteral("General User Setting"), {{QStringLiteral("Save Colors"), QStringLiteral("No")},
                                                  {QStringLiteral("Save Window Details"), QStringLiteral("No")}});
    CPLSection* histogram = give(QStringLiteral("Histogram Window Details"),
                                 {{QStringLiteral("X1"), QStringLiteral("10")},
                                  {QStringLiteral("LineColor Red"), QStringLiteral("1")}});
    CPLSection* main = give(QStringLiteral("Main Window Details"), {{QStringLiteral("Main Window State"), QStringLiteral("2")},
                                                                    {QStringLiteral("X1"), QStringLiteral("3")}});
    m_settings->readUserTxtFile();
    // The window state is read even though window details are switched off; only the corners
    // depend on that flag.
    EXPECT_EQ(m_settings->getMainWindowState(), 2);
    EXPECT_NE(m_settings->getMainWindowGeometry().left(), 3); // corners not read
    EXPECT_NE(m_settings->getHistogramSettings().m_oLineColor.red(), 1); // colours not read

    // QRect built from two points includes both corners, so right is 6 and bottom is 7, and Y2
    // below must be 7.
    m_settings->setMainWindowGeometry(QRect(QPoint(4, 5), QPoint(6, 7)));
    m_settings->writeWndDetails();
    // The 2 read earlier is not carried through: after only the geometry was set, the state goes
    // out as 0. The main window corners are written despite the "No" flag.
    EXPECT_EQ(raw(main, QStringLiteral("Main Window State")), QStringLiteral("0"));
    EXPECT_EQ(raw(main, QStringLiteral("X1")), QStringLiteral("4"));
    EXPECT_EQ(raw(main, QStringLiteral("Y2")), QStringLiteral("7"));
    // With colours off, the stored component keeps its value and the missing background key is not
    // added.
    EXPECT_EQ(raw(histogram, QStringLiteral("LineColor Red")), QStringLiteral("1"));
    EXPECT_EQ(raw(histogram, QStringLiteral("BackColor Red")), QStringLiteral("<absent>"));

    m_settings->setMainWindowState(1);
    m_settings->writeWndDetails();
    EXPECT_EQ(raw(main, QStringLiteral("Main Window State")), QStringLiteral("1"));
}

TEST_F(SettingsTest, Paths_SaveDiskPathsOff_NullGettersIgnoredSettersStillWritten)
{
    give(QStringLiteral("General User Setting"), {{QStringLiteral("Save Disk-Paths"), QStringLiteral("No")}});
    CPLSection* paths = give(QStringLiteral("Application Related Paths"),
                             {{QStringLiteral("Open Path"), QStringLiteral("/stored/open")},
                              {QStringLiteral("Preferred working Directory"), QStringLiteral("/work")}});
    m_settings->readUserTxtFile();
    // Checks for a null string, which is stricter than empty.
    EXPECT_TRUE(m_settings->getOpenPath().isNull());
    m_settings->setOpenPath(QStringLiteral("/new"));
    // Unlike the open path, the recent file path can still be set and read back with disk paths
    // off.
    m_settings->setRecentFilePath(QStringLiteral("/recent"));
    EXPECT_EQ(m_settings->getRecentFilePath(), QStringLiteral("/recent"));
    QString folder;
    m_user->getDefaultUserPath(&folder);
    // The preferred working directory reaches the user object during the read, regardless of the
    // disk path flag.
    EXPECT_EQ(folder, QStringLiteral("/work"));
    m_settings->writePaths();
    EXPECT_NE(raw(paths, QStringLiteral("Open Path")), QStringLiteral("/new"));
    EXPECT_EQ(raw(paths, QStringLiteral("Preferred working Directory")), QStringLiteral("/work"));
}

TEST_F(SettingsTest, RecentFilePath_NoneStored_Desktop)
{
    // A separate object that has read nothing, so no stored path can hide the fallback.
    CHXSSettings fresh;
    EXPECT_EQ(fresh.getRecentFilePath(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

TEST_F(SettingsTest, WriteCustomizeInfo_ExistingKeys_KeepPlaceAndCase)
{
    // Both keys differ in case from the spelling used on write, and the section lacks the other
    // keys, so the test covers matching as well as adding.
    CPLSection* general = give(QStringLiteral("General User Setting"),
                               {{QStringLiteral("imageexportformat"), QStringLiteral("png")},
                                {QStringLiteral("Enable TransIllumination Location"), QStringLiteral("yes")}});
    m_settings->readCustomizeInfo();
    // This call alone must bring the new format into the section; the test makes no write call
    // before checking the text.
    CHXPreference::setUsersPreferredFormat(QStringLiteral("tif"));
    QStringList keys;
    general->getKeyList(&keys);
    EXPECT_EQ(keys.at(0), QStringLiteral("imageexportformat"));
    EXPECT_EQ(keys.at(1), QStringLiteral("Enable TransIllumination Location"));
    // The lookup uses different case from the stored key and still finds it, so the update changed
    // the existing entry.
    EXPECT_EQ(raw(general, QStringLiteral("ImageExportFormat")), QStringLiteral("tif"));
    // The key was missing from an existing section and is added as "No", whereas a missing section
    // gives true for the same setting in the first test.
    EXPECT_EQ(raw(general, QStringLiteral("Save Colors")), QStringLiteral("No"));

    // With the section gone, the write has to create it anew, now with its own spelling of the
    // keys.
    m_user->removeCustomSettingsSection(general);
    m_settings->writeCustomizeInfo();
    CPLSection* created = section(QStringLiteral("General User Setting"));
    ASSERT_NE(created, nullptr);
    created->getKeyList(&keys);
    // QStringList::contains is case-sensitive by default, so this pins the exact spelling with a
    // small i in "Transillumination".
    EXPECT_TRUE(keys.contains(QStringLiteral("Enable Transillumination Location")));
    EXPECT_EQ(keys.size(), 18);
}
