/*
 * Answers the static calls from one shared PreferenceState that is built on first use and kept
 * until the process ends. Data flows from disk to memory: loadPreferences fills the user list,
 * doUserSelection asks for a user when none is active, and getPreferences rereads the active
 * user's file. The 3D view record goes one step further, as initialize3DViewPreferences parses
 * that file once and the later getters and setters work on the copy in memory. The 3D view, colour
 * bar, ROI colour and flag setters write no file.
 */
#include "hxtoolkit/preferences/CHXPreference.h"

#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSettingsFileWrapper.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

struct PreferenceState {
    // Declared first, so it is constructed before the other members and destroyed after them.
    CPLPreferenceManager manager;
    CPLSettingsFileWrapper preferences;
    CHXSSettings settings;
    CHXPreferenceSignal signalHandler;
    bool overrideLoadTimeColorSettings = false;
    bool userPrefChanged = false;
    SDefaultColorbar defaultColorbar;
    S3DViewSettings viewSettings;
    bool sequenceLoading = false;
    void* loadingSequence = nullptr;
    // Both ROI colours are invalid QColors until setDefaultROILineColor runs; they are separate
    // from the line colours inside viewSettings.
    QColor defaultLuminROILineColor;
    QColor defaultFluorROILineColor;
    bool launchedForBackgroundAcquisition = false;
    bool toolPaletteVisible = false;
    QString appVersion;
};

PreferenceState& state()
{
    // A function-local static is constructed on the first call, so the state is ready even for a
    // caller that runs during the static initialisation of another source file.
    static PreferenceState s;
    return s;
}

const QString k3DSection = QStringLiteral("3D View Preferences");

// Parses "r g b" text: "50 152 255" gives QColor(50, 152, 255), and alpha is fixed at 255. The
// fallback applies only when getValue fails. Text that is present but short or not numeric counts
// as 0 for the components concerned, so "50 152" gives blue 0 and empty text gives black. A
// component outside 0 to 255 makes the QColor invalid.
QColor readColor(CPLSection* section, const QString& key, const QColor& fallback)
{
    QString text;
    if (section->getValue(key, &text) != HXS_NO_PROBLEM)
        return fallback;
    // Skipping empty parts keeps doubled spaces from shifting the components; a fourth part is
    // ignored by the loop below.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int rgb[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        rgb[i] = parts.at(i).toInt();
    return QColor(rgb[0], rgb[1], rgb[2], 255);
}

// An empty value that is stored under the key is returned as it is; only a failed lookup gives the
// fallback.
QString readText(CPLSection* section, const QString& key, const QString& fallback)
{
    QString text;
    if (section->getValue(key, &text) != HXS_NO_PROBLEM)
        return fallback;
    return text;
}

int readInt(CPLSection* section, const QString& key, int fallback)
{
    int value = 0;
    if (section->getValue(key, &value) != HXS_NO_PROBLEM)
        return fallback;
    return value;
}

/// The flag under \a key: its number is not 0; \a fallback when the key is missing.
bool readFlag(CPLSection* section, const QString& key, bool fallback)
{
    return readInt(section, key, fallback ? 1 : 0) != 0;
}

} // namespace

QString CHXPreference::getProgramDataPath()
{
    return hxformats::programDataFolder();
}

QString CHXPreference::getUserProfileDirPath()
{
    return state().manager.getProgramDataPath();
}

// The path passed on does not choose the folder: initialLoad ignores its argument and works out
// the folders itself.
ESTATUS CHXPreference::loadPreferences()
{
    return state().manager.initialLoad(getProgramDataPath());
}

CPLPreferenceManager* CHXPreference::getPreferenceManager()
{
    return &state().manager;
}

CPLPreferenceUser* CHXPreference::getActiveUser()
{
    return state().manager.getActiveUser();
}

QString CHXPreference::getActiveUserName()
{
    return state().manager.getActiveUserName();
}

// Each call with an active user reads the file again into the one shared wrapper, so changes made
// in the returned wrapper and not saved are lost at the next call. Without an active user the
// wrapper is returned with whatever it last held. The caller must not delete it.
CPLSettingsFileWrapper* CHXPreference::getPreferences()
{
    PreferenceState& s = state();
    if (CPLPreferenceUser* user = s.manager.getActiveUser()) {
        // Cleared before loading so that nothing from the previously read user's file can mix with
        // this one.
        s.preferences.clearData();
        s.preferences.load(user->getUserFilePath());
    }
    return &s.preferences;
}

void CHXPreference::clearPreferences()
{
    state().preferences.clearData();
}

// Opens the prompt only when nobody is active. Success is judged by asking the manager for the
// active user again, so userChanged is emitted only when there is one.
void CHXPreference::doUserSelection()
{
    PreferenceState& s = state();
    if (s.manager.getActiveUser()) {
        emit s.signalHandler.userChanged();
    } else {
        s.manager.selectUser(QString());
        if (s.manager.getActiveUser())
            emit s.signalHandler.userChanged();
    }
    // Emitted in every case, also after a cancelled prompt, so a receiver has to check whether a
    // user is active.
    emit s.signalHandler.activeUserChanged();
}

CHXSSettings* CHXPreference::getSettings()
{
    return &state().settings;
}

void CHXPreference::readUserTxtFile()
{
    state().settings.readUserTxtFile();
}

void CHXPreference::writeUserTxtFile()
{
    state().settings.writeUserTxtFile();
}

CHXPreferenceSignal* CHXPreference::getSignalHandler()
{
    return &state().signalHandler;
}

// The path is dropped without notice when the saving of disk paths is switched off.
void CHXPreference::setExportPath(const QString& path)
{
    CHXSSettings& settings = state().settings;
    if (settings.getCustomizeInfo()->m_bSaveDiskPaths)
        settings.setExportPath(path);
}

bool CHXPreference::getTransIllumOption()
{
    return state().settings.getCustomizeInfo()->m_bTransIllumLocation;
}

// Changes the customize record in memory only, unlike setUsersPreferredFormat, which also writes
// it out.
void CHXPreference::setTransIllumOption(bool on)
{
    state().settings.getCustomizeInfo()->m_bTransIllumLocation = on;
}

// An empty format is ignored, so the stored one cannot be blanked through this call.
void CHXPreference::setUsersPreferredFormat(QString format)
{
    if (format.isEmpty())
        return;
    CHXSSettings& settings = state().settings;
    settings.getCustomizeInfo()->m_strImageExportFormat = format;
    settings.writeCustomizeInfo();
}

// False means that the section is missing and \a out holds the built-in defaults. True only means
// that the section was found: each missing key still falls back to its own default. Goes through
// getPreferences, so the file is read again and the shared wrapper is refilled.
bool CHXPreference::get3DViewPreferencesFromFile(S3DViewSettings& out)
{
    CPLSettingsFileWrapper* preferences = getPreferences();
    CPLSection* section = (*preferences)[k3DSection];
    const S3DViewSettings defaults;
    if (!section) {
        out = defaults;
        return false;
    }
    // The flag fallbacks here and below are literals that repeat the initialisers of
    // S3DViewSettings; change both together, or a missing key and a missing section will give
    // different results. The key texts are the names stored in users' files, so a renamed key
    // would miss the saved value and quietly yield the default.
    out.m_bBkgColorType = readFlag(section, QStringLiteral("3D View Background Color Type"), false);
    out.m_oBkgSolidColor = readColor(section, QStringLiteral("3D View Background Solid Color"), defaults.m_oBkgSolidColor);
    out.m_oBkgGradientTopColor =
        readColor(section, QStringLiteral("3D View Background Gradient Top Color"), defaults.m_oBkgGradientTopColor);
    out.m_oBkgGradientBottomColor = readColor(section, QStringLiteral("3D View Background Gradient Bottom Color"),
                                              defaults.m_oBkgGradientBottomColor);
    out.m_strPresetBkgColor = readText(section, QStringLiteral("3D View Background preset color"),
                                       defaults.m_strPresetBkgColor);
    out.m_strLuminColorTable = readText(section, QStringLiteral("Lumin Color Table"), defaults.m_strLuminColorTable);
    out.m_strFluorColorTable = readText(section, QStringLiteral("Fluor Color table"), defaults.m_strFluorColorTable);
    out.m_bLuminReverse = readFlag(section, QStringLiteral("Lumin Reverse Checkbox"), true);
    out.m_bFluorReverse = readFlag(section, QStringLiteral("Fluor Reverse Checkbox"), false);
    out.m_bUseLoadTimePalette = readFlag(section, QStringLiteral("Use Palette Settings during Load Time"), true);
    out.m_oLuminROILineColor = readColor(section, QStringLiteral("Lumin ROI Line Color"), defaults.m_oLuminROILineColor);
    out.m_oFluorROILineColor = readColor(section, QStringLiteral("Fluor ROI Line Color"), defaults.m_oFluorROILineColor);
    out.m_str3DVolumeColorTable =
        readText(section, QStringLiteral("3DVolume Color Table"), defaults.m_str3DVolumeColorTable);
    out.m_b3DVolumeReverse = readFlag(section, QStringLiteral("3DVolume Reverse CheckBox"), false);
    out.m_o2DViewBkgColor = readColor(section, QStringLiteral("2D View Background solid color"), defaults.m_o2DViewBkgColor);
    out.m_o3DViewTextColor = readColor(section, QStringLiteral("3D View Text Color"), defaults.m_o3DViewTextColor);
    out.m_o2DViewTextColor = readColor(section, QStringLiteral("2D View Text Color"), defaults.m_o2DViewTextColor);
    out.m_o3DSurfaceColor = readColor(section, QStringLiteral("3D Surface Color"), defaults.m_o3DSurfaceColor);
    out.m_n2DTextSize = readInt(section, QStringLiteral("2D Text Size"), defaults.m_n2DTextSize);
    out.m_n3DTextSize = readInt(section, QStringLiteral("3D Text Size"), defaults.m_n3DTextSize);
    out.m_strCTTargetType = readText(section, QStringLiteral("CT Target Type"), defaults.m_strCTTargetType);
    return true;
}

// The result can be ignored because a missing section still fills the record with defaults.
// Changes to the file, or to the active user, reach the record in memory only when this runs
// again.
void CHXPreference::initialize3DViewPreferences()
{
    get3DViewPreferencesFromFile(state().viewSettings);
}

void CHXPreference::get3DViewPreferences(S3DViewSettings& settings)
{
    settings = state().viewSettings;
}

// Returns the current record, the same one get3DViewPreferences copies out, and not the built-in
// defaults once the record has been loaded or set.
S3DViewSettings CHXPreference::getDefault3DViewSettings()
{
    return state().viewSettings;
}

void CHXPreference::setDefault3DViewSettings(S3DViewSettings settings)
{
    state().viewSettings = settings;
}

SDefaultColorbar CHXPreference::getDefaultColorBar()
{
    return state().defaultColorbar;
}

void CHXPreference::setDefaultColorBar(SDefaultColorbar colorbar)
{
    state().defaultColorbar = colorbar;
}

void CHXPreference::setDefaultROILineColor(const QColor& luminescent, const QColor& fluorescent)
{
    state().defaultLuminROILineColor = luminescent;
    state().defaultFluorROILineColor = fluorescent;
}

void CHXPreference::getDefaultROILineColor(QColor& luminescent, QColor& fluorescent)
{
    luminescent = state().defaultLuminROILineColor;
    fluorescent = state().defaultFluorROILineColor;
}

// Reads the 3D view record, so the colour can differ from the pair that getDefaultROILineColor
// returns.
void CHXPreference::getPreferredROILineColor(bool fluorescent, QColor& color)
{
    const S3DViewSettings& view = state().viewSettings;
    color = fluorescent ? view.m_oFluorROILineColor : view.m_oLuminROILineColor;
}

// The comparison is case-sensitive. A name other than the two below, "Midnight" included, gives
// black for both colours.
QPair<QColor, QColor> CHXPreference::getPresetColor(const QString& preset)
{
    QPair<QColor, QColor> colors(QColor(0, 0, 0), QColor(0, 0, 0));
    if (preset == QLatin1String("Daylight"))
        colors = qMakePair(QColor(50, 152, 255), QColor(200, 228, 255));
    else if (preset == QLatin1String("Dusk"))
        colors = qMakePair(QColor(0, 0, 122), QColor(108, 124, 167));
    return colors;
}

// Takes percentages of the whole primary screen; the alternative is 5 points wider and 5 points
// lower. With 80 and 80 on a 1920 by 1080 screen the normal size is 1536 by 864 and the
// alternative 1632 by 810. Multiplying before dividing by 100 keeps the integer arithmetic from
// losing the fraction too early.
void CHXPreference::getWindowsPreferredSize(int& width, int& height, bool alternative)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the size is the invalid QSize, -1 by -1, and 80 percent of that
    // truncates to 0.
    const QSize size = screen ? screen->size() : QSize();
    const auto* info = state().settings.getCustomizeInfo();
    const int p = info->m_nWindowPrefWidthInPercent;
    const int q = info->m_nWindowPrefHeightInPercent;
    if (alternative) {
        width = (p + 5) * size.width() / 100;
        height = (q - 5) * size.height() / 100;
    } else {
        width = p * size.width() / 100;
        height = q * size.height() / 100;
    }
}

// Moves the first filter that contains the preferred extension to the front and keeps the others
// in order. With "tif", the list "PNG (*.png)", "TIFF (*.tif)" becomes "TIFF (*.tif)", "PNG
// (*.png)". This is a substring test, so ".tif" also matches a filter for ".tiff".
void CHXPreference::modifySaveFilterListByPreference(QStringList& filters)
{
    const QString extension = QLatin1Char('.') + state().settings.getCustomizeInfo()->m_strImageExportFormat;
    for (int i = 0; i < filters.size(); ++i) {
        if (filters.at(i).contains(extension)) {
            filters.move(i, 0);
            return;
        }
    }
}

void CHXPreference::modifySaveFilterByPreference(QString& filter)
{
    const QString format = state().settings.getCustomizeInfo()->m_strImageExportFormat;
    // A quick test without the dot. If the format occurs only in a description, the list step
    // finds no match and the order stays as it was.
    if (!filter.contains(format))
        return;
    QStringList parts = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    modifySaveFilterListByPreference(parts);
    filter = parts.join(QStringLiteral(";;"));
}

// A null pointer asks whether any sequence is loading; otherwise the answer is true only for the
// very dataset that was registered.
bool CHXPreference::isSequenceLoading(void* sequenceDataset)
{
    const PreferenceState& s = state();
    if (!sequenceDataset)
        return s.sequenceLoading;
    return s.sequenceLoading && s.loadingSequence == sequenceDataset;
}

// One dataset is remembered at a time, so a second call replaces the first. The pointer is only
// compared, never dereferenced or owned.
void CHXPreference::setIsSequenceLoading(bool loading, void* sequenceDataset)
{
    state().sequenceLoading = loading;
    state().loadingSequence = sequenceDataset;
}

bool CHXPreference::isOverrideLoadTimeColorSettings() { return state().overrideLoadTimeColorSettings; }
void CHXPreference::setOverrideLoadTimeColorSettings(bool on) { state().overrideLoadTimeColorSettings = on; }
bool CHXPreference::isLaunchedForBackgroundAcquisition() { return state().launchedForBackgroundAcquisition; }
void CHXPreference::setLaunchForBackgroundAcquisition(bool on) { state().launchedForBackgroundAcquisition = on; }
bool CHXPreference::getTPVisibleStatus() { return state().toolPaletteVisible; }
void CHXPreference::setTPVisibleStatus(bool visible) { state().toolPaletteVisible = visible; }
void CHXPreference::setUserPreferenceChanged(bool changed) { state().userPrefChanged = changed; }
void CHXPreference::setAppVersion(QString version) { state().appVersion = version; }
QString CHXPreference::getAppVersion() { return state().appVersion; }

// The date and time are those at which this source file was compiled, so they stay the same when
// only other files are rebuilt. An empty version leaves out its separating space as well.
QString CHXPreference::getVerString()
{
    QString text = QStringLiteral("Helvix") + QChar(0x2122);
    const QString version = state().appVersion;
    if (!version.isEmpty())
        text += QLatin1Char(' ') + version;
    text += QStringLiteral("  (") + QString::fromLatin1(__DATE__) + QStringLiteral(", ") + QString::fromLatin1(__TIME__)
            + QLatin1Char(')');
    return text;
}

// Gives the compile date of this file, not the current date.
QDate CHXPreference::getDateTime()
{
    // The compiler writes English month names whatever the user's locale: "Mar  5 2024".
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A one-digit day is padded with a second space; without SkipEmptyParts that would make four
    // parts and the size test would reject the date.
    const QStringList parts = QString::fromLatin1(__DATE__).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return QDate();
    // "Mar" matches index 2 and becomes month 3. An unmatched name leaves 0, which makes the
    // returned QDate invalid.
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (parts.at(0) == QLatin1String(months[i]))
            month = i + 1;
    }
    return QDate(parts.at(2).toInt(), month, parts.at(1).toInt());
}
