#pragma once
/// \brief The one place through which everything reaches preferences.
///
/// The user list and the active user, the active user's preference file read as a settings file,
/// the general/window/path settings, the preference-change signal object, the 3D view preference
/// record, the default colour bar and ROI line colours, a handful of process-wide flags, the
/// program-data folder and the version text. Static members and operations only, used on the GUI
/// thread; every member lives for the whole process.

#include "hxtoolkit_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QColor>
#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>

class CHXPreferenceSignal;
class CHXSSettings;
class CPLPreferenceManager;
class CPLPreferenceUser;
class CPLSettingsFileWrapper;

/// The default colour bar: colour-table type and reversal for luminescent, fluorescent and
/// volume images.
struct HXTOOLKIT_EXPORT SDefaultColorbar {
    int m_nLuminTableType = 1;
    bool m_bLuminTableReverse = true;
    int m_nFluorTableType = 2;
    bool m_bFluorTableReverse = false;
    int m_nVolumeTableType = 8;
    bool m_bVolumeTableReverse = false;
};

/// The active user's 3D view preferences (section "3D View Preferences" of the user's file).
struct HXTOOLKIT_EXPORT S3DViewSettings {
    bool m_bBkgColorType = false;
    QColor m_oBkgSolidColor = QColor(50, 152, 255);
    QColor m_oBkgGradientTopColor = QColor(0, 0, 0);
    QColor m_oBkgGradientBottomColor = QColor(0, 0, 0);
    QString m_strPresetBkgColor = QStringLiteral("Midnight");
    QString m_strLuminColorTable = QStringLiteral("Rainbow");
    QString m_strFluorColorTable = QStringLiteral("YellowHot");
    bool m_bLuminReverse = true;
    bool m_bFluorReverse = false;
    bool m_bUseLoadTimePalette = true;
    QColor m_oLuminROILineColor = QColor(255, 0, 0);
    QColor m_oFluorROILineColor = QColor(0, 0, 255);
    QString m_str3DVolumeColorTable = QStringLiteral("Jet");
    bool m_b3DVolumeReverse = false;
    QColor m_o2DViewBkgColor = QColor(255, 255, 255);
    QColor m_o3DViewTextColor = QColor(255, 255, 255);
    QColor m_o2DViewTextColor = QColor(0, 0, 0);
    QColor m_o3DSurfaceColor = QColor(160, 160, 164);
    int m_n2DTextSize = 9;
    int m_n3DTextSize = 9;
    QString m_strCTTargetType = QStringLiteral("Animal");
};

class HXTOOLKIT_EXPORT CHXPreference {
public:
    CHXPreference() = delete;

    // Folders, users and files.
    static QString getProgramDataPath();
    static QString getUserProfileDirPath();
    static ESTATUS loadPreferences();
    static CPLPreferenceManager* getPreferenceManager();
    static CPLPreferenceUser* getActiveUser();
    static QString getActiveUserName();
    static CPLSettingsFileWrapper* getPreferences();
    static void clearPreferences();
    static void doUserSelection();

    // Settings objects.
    static CHXSSettings* getSettings();
    static void readUserTxtFile();
    static void writeUserTxtFile();
    static CHXPreferenceSignal* getSignalHandler();
    static void setExportPath(const QString& path);
    static bool getTransIllumOption();
    static void setTransIllumOption(bool on);
    static void setUsersPreferredFormat(QString format);

    // 3D view, colour bar and ROI colours.
    static bool get3DViewPreferencesFromFile(S3DViewSettings& settings);
    static void initialize3DViewPreferences();
    static void get3DViewPreferences(S3DViewSettings& settings);
    static S3DViewSettings getDefault3DViewSettings();
    static void setDefault3DViewSettings(S3DViewSettings settings);
    static SDefaultColorbar getDefaultColorBar();
    static void setDefaultColorBar(SDefaultColorbar colorbar);
    static void setDefaultROILineColor(const QColor& luminescent, const QColor& fluorescent);
    static void getDefaultROILineColor(QColor& luminescent, QColor& fluorescent);
    static void getPreferredROILineColor(bool fluorescent, QColor& color);
    static QPair<QColor, QColor> getPresetColor(const QString& preset);

    // Windows and filters.
    static void getWindowsPreferredSize(int& width, int& height, bool alternative);
    static void modifySaveFilterByPreference(QString& filter);
    static void modifySaveFilterListByPreference(QStringList& filters);

    // Flags and version.
    static bool isSequenceLoading(void* sequenceDataset);
    static void setIsSequenceLoading(bool loading, void* sequenceDataset);
    static bool isOverrideLoadTimeColorSettings();
    static void setOverrideLoadTimeColorSettings(bool on);
    static bool isLaunchedForBackgroundAcquisition();
    static void setLaunchForBackgroundAcquisition(bool on);
    static bool getTPVisibleStatus();
    static void setTPVisibleStatus(bool visible);
    static void setUserPreferenceChanged(bool changed);
    static void setAppVersion(QString version);
    static QString getAppVersion();
    static QString getVerString();
    static QDate getDateTime();
};
