#pragma once
/// \brief The process-wide bracket around long operations that run on the GUI thread.
///
/// An operation registers its kind when it starts, reports progress and asks whether the user
/// aborted while it runs, and unregisters its kind when it ends. The bracket drives the status
/// progress bar that the application registers, asks the application to refuse user input while
/// certain kinds run, and keeps a few process-wide switches of the 3D views. All state is static
/// and used on the GUI thread only; worker threads post progress events instead. The one query
/// a worker may make is isProcessAborted, which off the GUI thread only reads the ending state.

#include "hxtoolkit_export.h"

#include <QPointer>
#include <QString>

class QCoreApplication;
class CHXPreferenceSignal;
class CHXSStatusProgressBar;

/// One bit per kind of long process; HXS_LONGPROCESS_ANY asks whether any kind runs.
typedef enum tag_eLongProcessTypes {
    HXS_LONGPROCESS_NONE = 0,
    HXS_LONGPROCESS_GENERAL = 1,
    HXS_LONGPROCESS_SURFACE_MESH = 4,
    HXS_LONGPROCESS_SPECTRAL_ROI = 8,
    HXS_LONGPROCESS_AUTO_ROI = 16,
    HXS_LONGPROCESS_INVENTOR_LOAD = 64,
    HXS_LONGPROCESS_ATLAS_FIT = 128,
    HXS_LONGPROCESS_ATLAS_IMPORT = 256,
    HXS_LONGPROCESS_ANIMATION_PLAYBACK = 512,
    HXS_LONGPROCESS_MOVIE_RECORDING = 1024,
    HXS_LONGPROCESS_SPECTRAL_PCA = 2048,
    HXS_LONGPROCESS_BATCH = 4096,
    HXS_LONGPROCESS_KINETIC_ROI = 8192,
    HXS_LONGPROCESS_KINETIC_PROFILE = 16384,
    HXS_LONGPROCESS_SURFACE_PLOT = 65536,
    HXS_LONGPROCESS_3D_ROI_MEASUREMENT = 131072,
    HXS_LONGPROCESS_VOLUME_PROCESSING = 262144,
    HXS_LONGPROCESS_ANY = 0xFFFFF
} ELONGPROCESSTYPES;

class HXTOOLKIT_EXPORT CHXProcess {
public:
    CHXProcess() = default;
    virtual ~CHXProcess();

    static bool startLongProcess(int totalSteps, tag_eLongProcessTypes kind, bool canBeAborted,
                                 const QString& cancelMessage);
    static bool setProcessMessage(const QString& message, bool* aborted);
    static bool setProcessMessage(const QString& message, int step, bool* aborted);
    static bool setProcessMessage(const QString& message, int step, int totalSteps, bool* aborted);
    static bool isProcessAborted();
    static bool isProcessAbortedCheckFor3DPlotWindow();
    static bool isProcessInProgress(int kindOrMask);
    static void abortProcess();
    static bool endLongProcess(tag_eLongProcessTypes kind);
    static bool endLongProcess(const QString& finalMessage, int step, tag_eLongProcessTypes kind);
    static bool isProcessEnding();

    static void setProgressBar(CHXSStatusProgressBar* bar);
    static QPointer<CHXSStatusProgressBar> getStatusProgressBar();

    static void disableUserInteraction(bool disable);
    static void setDisableUserInteraction(bool disable);
    static bool getDisableUserInteraction();
    /// Input stays refused while a hold is taken, also after an Abort gave it back: a run takes one
    /// while its worker computes a step that does not look for the Abort, so that nothing the user
    /// asks for starts before that step has ended. Holds nest; the application's input filter and
    /// its close requests ask isUserInputHeld beside getDisableUserInteraction.
    static void holdUserInput();
    static void releaseUserInput();
    static bool isUserInputHeld();
    static int getLongProcessIds();
    static void setLongProcessIds(int ids);
    static int getProcessEndingState();
    static void setProcessEndingState(int state);
    static void onAbortProcess();
    static CHXPreferenceSignal* getHXPrefenceSignal();
    static void setApp(QCoreApplication* app);
    static QCoreApplication* getApp();

    static bool isFast3DRenderingMode();
    static void setFast3DRenderingMode(bool on);
    static bool is3DViewSynchronizedInAllDisplayed3DSequences();
    static void set3DViewSynchronizedInAllDisplayed3DSequences(bool on);
    static bool isAggregatedMaxMinColorScaleUsedInAllDisplayed3DSequences();
    static void setAggregatedMaxMinColorScaleUsedInAllDisplayed3DSequences(bool on);
    static bool is3DROITransformToolSynchronizedInAllDisplayed3DSequences();
    static void set3DROITransformToolSynchronizedInAllDisplayed3DSequences(bool on);
    static bool is3DDigitalMouseSynchronizedInAllDisplayed3DSequences();
    static void set3DDigitalMouseSynchronizedInAllDisplayed3DSequences(bool on);
    static bool is3rdPartyDicomSynchronizedInAllDisplayed3DSequences();
    static void set3rdPartyDicomSynchronizedInAllDisplayed3DSequences(bool on);
    static bool isOneclick3DMeshGeneration();
    static void setOneclick3DSurfaceGeneration(bool on);

private:
    static bool testAborted(bool serveEvents);
    static void clearAll();
};
