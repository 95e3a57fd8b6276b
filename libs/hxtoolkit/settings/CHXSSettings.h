#pragma once
/// \brief The active user's general settings, window details, paths and recently used files.
///
/// Everything lives in custom settings sections of the active user's preference file: the read
/// operations take the values from those sections (creating a missing section with defaults),
/// the write operations put the values back; writing the file to disk is the user object's job.
/// One process-wide instance, owned by the preference facade; GUI thread only. It derives from
/// QSettings for the interface's sake but keeps nothing in the inherited store.

#include "hxtoolkit_export.h"

#include <QColor>
#include <QRect>
#include <QSettings>
#include <QString>

/// The record of the section "General User Setting".
typedef struct tag_scustomizeinfo {
    bool m_bDockToolPanel = false;
    bool m_bDockLeft = false;
    QString m_strShowActivityBar;
    bool m_bSaveColors = false;
    bool m_bSaveDiskPaths = false;
    bool m_bSaveWindowDetails = false;
    bool m_bSaveFileList = false;
    bool m_bTransIllumLocation = false;
    bool m_bAdvancedOption = false;
    bool m_bIndividualColorScale = false;
    int m_nMRUSize = 0;
    int m_nWindowPrefWidthInPercent = 0;
    int m_nWindowPrefHeightInPercent = 0;
    QString m_strPhoton;
    QString m_strCount;
    QString m_strEfficiency;
    bool m_bSaveFloatCorrectedImage = false;
    QString m_strImageExportFormat;
} SCustomizeInfo;

/// Remembered colours and geometry of a graph window.
typedef struct tagstruct_WndSettings {
    QColor m_oLineColor;
    QColor m_oBackColor;
    QRect m_oGeometry;
} SWndSettings;

class HXTOOLKIT_EXPORT CHXSSettings : public QSettings {
public:
    static constexpr int kMaxRecentFiles = 10;

    CHXSSettings();
    ~CHXSSettings() override;

    void readUserTxtFile();
    void writeUserTxtFile();
    void readCustomizeInfo();
    void writeCustomizeInfo();
    void readWndDetails();
    void writeWndDetails();
    void readPaths();
    void writePaths();
    void readMRUList() {}
    void writeMRUList() {}

    int getMRUCount() const;
    QString getMRUString(unsigned int index) const;
    bool addMRUString(const QString& path);
    bool removeMRUString(const QString& path);

    SCustomizeInfo* getCustomizeInfo() { return &m_sCustomizeInfo; }
    bool isAdvancedOptionChecked() const { return m_sCustomizeInfo.m_bAdvancedOption; }

    QString getOpenPath() const;
    void setOpenPath(const QString& path);
    QString getBrowsePath() const;
    void setBrowsePath(const QString& path);
    QString getExportPath() const { return m_strExportPath; }
    void setExportPath(const QString& path);
    QString getSetUpFilePath() const;
    void setSetUpFilePath(const QString& path);
    QString getRecentFilePath() const;
    void setRecentFilePath(const QString& path);
    /// The folder data was last exported to in this session; never written to the user's file.
    QString getLastDataFolder() const { return m_strLastDataFolder; }
    void setLastDataFolder(const QString& path) { m_strLastDataFolder = path; }

    SWndSettings getProfileSettings() const { return m_sProfileSettings; }
    void setProfileSettings(const SWndSettings& settings) { m_sProfileSettings = settings; }
    SWndSettings getHistogramSettings() const { return m_sHistogramSettings; }
    void setHistogramSettings(const SWndSettings& settings) { m_sHistogramSettings = settings; }
    int getMainWindowState() const { return m_iMainWindowState; }
    void setMainWindowState(int state) { m_iMainWindowState = state; }
    QRect getMainWindowGeometry() const { return m_oMainWindowGeometry; }
    void setMainWindowGeometry(const QRect& geometry) { m_oMainWindowGeometry = geometry; }
    QRect getToolPanelGeometry() const { return m_oToolPanelGeometry; }
    void setToolPanelGeometry(const QRect& geometry) { m_oToolPanelGeometry = geometry; }

private:
    int listSize() const;
    /// The geometry a window section holds and, for the graph windows, their colour record.
    QRect* windowTarget(const QString& section, SWndSettings** graph);

    SCustomizeInfo m_sCustomizeInfo;
    QString m_strRecentFiles[kMaxRecentFiles];
    int m_iMainWindowState = 0;
    SWndSettings m_sProfileSettings;
    SWndSettings m_sHistogramSettings;
    QRect m_oMainWindowGeometry;
    QRect m_oToolPanelGeometry;
    QString m_strBrowsePath;
    QString m_strOpenPath;
    QString m_strExportPath;
    QString m_strRecentFilePath;
    QString m_strSetUpFilePath;
    QString m_strLastDataFolder;
};
