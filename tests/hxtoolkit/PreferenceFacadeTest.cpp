// Preference facade: 3D view preferences, presets, window size, save filters, flags, version
// text and the sequence name built from the active user.

#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "hxformats/records/PLSection.h"

#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>

using hxtoolkittest::PreferenceRoot;

namespace {

// Writes a profile for user "VUE" and reads it back through the facade. No section at all and a
// section without entries are different cases, so withSection is separate from the entries. The
// caller owns the root, which has to outlive this call.
S3DViewSettings readWith(PreferenceRoot& root, const QList<QPair<QString, QString>>& entries, bool withSection,
                         bool* found)
{
    CPLPreferenceUser* user = root.activate(QStringLiteral("VUE"));
    if (withSection) {
        // Made with new and not deleted here, because the user holds the section from
        // addCustomSettingsSection on.
        auto* section = new CPLSection(QStringLiteral("3D View Preferences"), QString());
        for (const auto& entry : entries)
            section->addKeyValue(entry.first, entry.second);
        user->addCustomSettingsSection(section);
    }
    // Saving has to come before the read, or the entries would exist only in the user object and
    // not in its file.
    user->saveData();
    S3DViewSettings settings;
    // -1 is no valid text size, so the 9 expected without a section can only have been set by the
    // read.
    settings.m_n2DTextSize = -1;
    *found = CHXPreference::get3DViewPreferencesFromFile(settings);
    return settings;
}

} // namespace

TEST(PreferenceFacadeTest, ViewPreferences_NoSection_Defaults)
{
    PreferenceRoot root;
    // Starts as the opposite of the expected result, so the check depends on what the read
    // reports.
    bool found = true;
    const S3DViewSettings s = readWith(root, {}, false, &found);
    // False means that no section was found, yet the settings are still filled in, here with the
    // defaults checked below.
    EXPECT_FALSE(found);
    EXPECT_TRUE(s.m_bLuminReverse);
    EXPECT_FALSE(s.m_bFluorReverse);
    EXPECT_EQ(s.m_oBkgSolidColor, QColor(50, 152, 255));
    EXPECT_EQ(s.m_n2DTextSize, 9);
    EXPECT_EQ(s.m_strCTTargetType, QStringLiteral("Animal"));
    EXPECT_EQ(s.m_o3DSurfaceColor, QColor(160, 160, 164));
}

TEST(PreferenceFacadeTest, ViewPreferences_KeyTable_FlagRulesAndColours)
{
    PreferenceRoot root;
    bool found = false;
    // With one key present, the missing ones keep their own defaults, which are not all alike: the
    // Lumin flag stays true while the volume flag stays false.
    S3DViewSettings s = readWith(root, {{QStringLiteral("Fluor Reverse Checkbox"), QStringLiteral("1")}}, true, &found);
    EXPECT_TRUE(found);
    EXPECT_TRUE(s.m_bFluorReverse);
    EXPECT_TRUE(s.m_bLuminReverse);
    EXPECT_FALSE(s.m_b3DVolumeReverse);
    EXPECT_EQ(s.m_strLuminColorTable, QStringLiteral("Rainbow"));

    // A fresh root gives a new profile, so the Fluor flag written above does not reach the second
    // table.
    PreferenceRoot second;
    s = readWith(second,
                 {{QStringLiteral("Lumin Reverse Checkbox"), QStringLiteral("0")},
                  {QStringLiteral("Lumin ROI Line Color"), QStringLiteral("10 20 30")},
                  {QStringLiteral("3D Surface Color"), QStringLiteral("7 x")},
                  {QStringLiteral("2D Text Size"), QStringLiteral("12")},
                  {QStringLiteral("3D View Background Color Type"), QStringLiteral("1")}},
                 true, &found);
    EXPECT_FALSE(s.m_bLuminReverse);
    // Three numbers are enough for a colour: "10 20 30" gives red 10, green 20, blue 30 and full
    // opacity, 255.
    EXPECT_EQ(s.m_oLuminROILineColor, QColor(10, 20, 30, 255));
    // A part that is no number and a missing part both count as 0, so "7 x" becomes (7, 0, 0) and
    // is not rejected.
    EXPECT_EQ(s.m_o3DSurfaceColor, QColor(7, 0, 0));
    EXPECT_EQ(s.m_n2DTextSize, 12);
    EXPECT_TRUE(s.m_bBkgColorType);

    // readWith filled only a local structure. This call makes the facade take up the second
    // profile, which the colour getter below depends on.
    CHXPreference::initialize3DViewPreferences();
    QColor color;
    CHXPreference::getPreferredROILineColor(false, color);
    EXPECT_EQ(color, QColor(10, 20, 30));
    // The table has no Fluor line colour, so true yields the default blue, while false gave the
    // stored Lumin colour.
    CHXPreference::getPreferredROILineColor(true, color);
    EXPECT_EQ(color, QColor(0, 0, 255));
}

TEST(PreferenceFacadeTest, PresetColor_Names_CaseSensitivePairs)
{
    EXPECT_EQ(CHXPreference::getPresetColor(QStringLiteral("Daylight")),
              qMakePair(QColor(50, 152, 255), QColor(200, 228, 255)));
    EXPECT_EQ(CHXPreference::getPresetColor(QStringLiteral("Dusk")), qMakePair(QColor(0, 0, 122), QColor(108, 124, 167)));
    // An unknown name, here one that differs only in case, yields a pair of black colours and no
    // error.
    EXPECT_EQ(CHXPreference::getPresetColor(QStringLiteral("daylight")), qMakePair(QColor(0, 0, 0), QColor(0, 0, 0)));
}

TEST(PreferenceFacadeTest, WindowsPreferredSize_Percentages_IntegerShares)
{
    // The pointer leads to settings shared by the whole process, so the test changes them in place
    // and puts the saved copy back at the end.
    SCustomizeInfo* info = CHXPreference::getSettings()->getCustomizeInfo();
    const SCustomizeInfo saved = *info;
    info->m_nWindowPrefWidthInPercent = 55;
    info->m_nWindowPrefHeightInPercent = 65;
    // Expected sizes are worked out from the actual screen, so the test holds at any resolution.
    // It needs a running QGuiApplication with a screen.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    int w = 0;
    int h = 0;
    CHXPreference::getWindowsPreferredSize(w, h, false);
    // Multiplying before dividing keeps the share exact up to the final truncation: a width of
    // 1366 gives 75130 / 100 = 751.
    EXPECT_EQ(w, 55 * screen.width() / 100);
    EXPECT_EQ(h, 65 * screen.height() / 100);
    // With true the customized 55 and 65 are ignored, and both sides get 60 percent of the screen.
    CHXPreference::getWindowsPreferredSize(w, h, true);
    EXPECT_EQ(w, 60 * screen.width() / 100);
    EXPECT_EQ(h, 60 * screen.height() / 100);
    *info = saved;
}

TEST(PreferenceFacadeTest, SaveFilters_PreferredFormat_MovedFirst)
{
    SCustomizeInfo* info = CHXPreference::getSettings()->getCustomizeInfo();
    const QString saved = info->m_strImageExportFormat;
    info->m_strImageExportFormat = QStringLiteral("png");
    QStringList filters = {QStringLiteral("TIFF (*.tif)"), QStringLiteral("PNG Image (*.png)"), QStringLiteral("BMP (*.bmp)")};
    CHXPreference::modifySaveFilterListByPreference(filters);
    // Only the matching filter moves. The others keep their relative order, so TIFF still precedes
    // BMP.
    EXPECT_EQ(filters, (QStringList {QStringLiteral("PNG Image (*.png)"), QStringLiteral("TIFF (*.tif)"),
                                     QStringLiteral("BMP (*.bmp)")}));
    // The same rule applies to a single string in Qt's file dialog form, with the filters
    // separated by ";;".
    QString joined = QStringLiteral("TIFF (*.tif);;PNG Image (*.png);;BMP (*.bmp)");
    CHXPreference::modifySaveFilterByPreference(joined);
    EXPECT_EQ(joined, QStringLiteral("PNG Image (*.png);;TIFF (*.tif);;BMP (*.bmp)"));
    // No filter offers jp2, so the list must come back unchanged.
    info->m_strImageExportFormat = QStringLiteral("jp2");
    QStringList unchanged = {QStringLiteral("TIFF (*.tif)"), QStringLiteral("PNG Image (*.png)")};
    const QStringList before = unchanged;
    CHXPreference::modifySaveFilterListByPreference(unchanged);
    EXPECT_EQ(unchanged, before);
    info->m_strImageExportFormat = saved;
}

TEST(PreferenceFacadeTest, VersionText_EmptyAndSet_TwoBlanksBeforeDate)
{
    // The version is shared state too, so it is kept here and restored once both texts have been
    // checked.
    const QString saved = CHXPreference::getAppVersion();
    CHXPreference::setAppVersion(QString());
    const QString bare = CHXPreference::getVerString();
    // Without a version its leading blank goes as well: the two blanks before the bracket follow
    // the trademark sign directly.
    EXPECT_TRUE(bare.startsWith(QString::fromUtf8("Helvix\u2122  ("))) << qPrintable(bare);
    CHXPreference::setAppVersion(QStringLiteral("4.8.4"));
    const QString versioned = CHXPreference::getVerString();
    // The day takes two places and may be padded with a blank, so both " 7" and "17" match. The
    // anchors rule out any extra text.
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8("^Helvix\u2122 4\\.8\\.4  \\([A-Z][a-z]{2} [ 0-9]\\d \\d{4}, \\d\\d:\\d\\d:\\d\\d\\)$"))
                    .match(versioned)
                    .hasMatch())
        << qPrintable(versioned);
    CHXPreference::setAppVersion(saved);
    EXPECT_TRUE(CHXPreference::getDateTime().isValid());
    EXPECT_LE(CHXPreference::getDateTime(), QDate::currentDate());
}

TEST(PreferenceFacadeTest, SequenceLoading_OtherDataset_False)
{
    // The two integers serve only as distinct addresses. A dataset is recognized by its pointer,
    // and the values are not used.
    int a = 0;
    int b = 0;
    CHXPreference::setIsSequenceLoading(true, &a);
    // A null pointer asks whether any sequence is loading, while another pointer asks about that
    // dataset alone.
    EXPECT_TRUE(CHXPreference::isSequenceLoading(nullptr));
    EXPECT_TRUE(CHXPreference::isSequenceLoading(&a));
    EXPECT_FALSE(CHXPreference::isSequenceLoading(&b));
    CHXPreference::setIsSequenceLoading(false, nullptr);
    EXPECT_FALSE(CHXPreference::isSequenceLoading(nullptr));
}

TEST(PreferenceFacadeTest, Folders_TemporaryRoot_ProgramDataBelowIt)
{
    PreferenceRoot root;
    EXPECT_EQ(CHXPreference::getProgramDataPath(), root.path() + QStringLiteral("/Morvane/Helvix"));
    EXPECT_EQ(CHXPreference::getUserProfileDirPath(), CHXPreference::getProgramDataPath());
}

TEST(PreferenceFacadeTest, GenerateCurrentSeqName_ActiveUser_NameDateSuffix)
{
    PreferenceRoot root;
    root.activate(QStringLiteral("ABC"));
    const QString name = CHXUtilityFns::generateCurrentSeqName();
    // Checks the shape alone, the user name, fourteen digits and "_SEQ", so the result does not
    // depend on the clock.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ABC\\d{14}_SEQ$")).match(name).hasMatch()) << qPrintable(name);
}

TEST(PreferenceFacadeTest, DoUserSelection_ActiveUser_SignalsEmitted)
{
    PreferenceRoot root;
    root.activate(QStringLiteral("ABC"));
    // Both spies must exist before the selection, since a spy counts only signals emitted after it
    // was connected.
    QSignalSpy user(CHXPreference::getSignalHandler(), SIGNAL(userChanged()));
    QSignalSpy active(CHXPreference::getSignalHandler(), SIGNAL(activeUserChanged()));
    CHXPreference::doUserSelection();
    EXPECT_EQ(user.count(), 1);
    EXPECT_EQ(active.count(), 1);
}
