#pragma once
/// \brief Carrier of preference-change notifications and of three application flags.
///
/// Three static instances exist, made when the library loads: the preference facade's (which
/// carries every preference-change signal between dialogs, the application shell, the data
/// windows and the plug-ins), the long-process bracket's (whose closing flag aborts a running
/// process) and the utility functions' (whose plug-in and loaded flags the windows read, and which
/// tells with `canCloseChanged` when closing becomes held back or allowed again).
/// Connections are made by textual signature, so the names and argument lists below are part of
/// the interface.

#include "hxtoolkit_export.h"

#include <QObject>
#include <QPixmap>

#include <atomic>

class HXTOOLKIT_EXPORT CHXPreferenceSignal : public QObject {
    Q_OBJECT
public:
    explicit CHXPreferenceSignal(QObject* parent = nullptr);
    ~CHXPreferenceSignal() override;

    bool isAppClosing() const { return m_bAppClosing.load(); }
    bool isPluginStatus() const { return m_bPluginStatus.load(); }
    bool isAppLoaded() const { return m_bAppLoaded.load(); }

    void signalUserChanged() { emit activeUserChanged(); }
    void signalROILineColorChange() { emit ROILineColorChoices(); }
    void signalPrintImage(QPixmap pixmap, bool flag) { emit printImage(pixmap, flag); }

signals:
    void activeUserChanged();
    void userChanged();
    void signal3DSceneUpdate();
    void signalGLViewUpdate();
    void colorTableChoices(bool bUpdateApplicationColorSettings = false);
    void ROILineColorChoices();
    void preferenceChanged();
    void loadPreference();
    void update3DVolumeColorTable();
    void signalUpdateActiveWindow();
    void updatePreferenceSetting();
    void printImage(QPixmap, bool);
    void updateDefaultAutoSavePath();
    /// Closing became held back (false) or allowed again (true): the count of close blocks of
    /// CHXUtilityFns left 0 or came back to it.
    void canCloseChanged(bool bCanClose);

public slots:
    void onAppClosing(bool bAppClose);
    void setPluginStatus(bool bSLAPlugin);
    void setAppLoadingStatus(bool bAppLoaded);

private:
    std::atomic<bool> m_bAppClosing {false};
    std::atomic<bool> m_bPluginStatus {false};
    std::atomic<bool> m_bAppLoaded {false};
};
