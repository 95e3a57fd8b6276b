#pragma once
/// \brief Process-wide application state reached without the application object.
///
/// The closing guard, the override cursor and the application's own cursor images, the window
/// title and icon, the registry of named menu actions, flags and values shared between windows
/// and palettes during batch work, and the signal object that carries the plug-in and loaded
/// flags. Every member is static and lives from library load to process end; all of it is used on
/// the GUI thread (the memory-load limit is also read from long computations).

#include "hxtoolkit_export.h"

#include <QByteArray>
#include <QCursor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QVector>

class QAction;
class CHXPreferenceSignal;

/// Cursor kinds of CHXUtilityFns::getHXSCursor.
typedef enum tagECURSOR_TYPE {
    HXS_CURSOR_FIST_OPEN = 0,
    HXS_CURSOR_FIST_CLOSED = 1,
    HXS_CURSOR_ZOOM_IN = 2,
    HXS_CURSOR_ZOOM_OUT = 3,
    HXS_CURSOR_ROI_ROTATE = 4,
    HXS_CURSOR_ROI_ROTATE_LOCKED = 5,
    HXS_CURSOR_ROI_MOVE = 6,
    HXS_CURSOR_ROI_MOVE_LOCKED = 7,
    HXS_CURSOR_ROI_RESIZE_LEFT = 8,
    HXS_CURSOR_ROI_RESIZE_LEFT_LOCKED = 9,
    HXS_CURSOR_ROI_RESIZE_RIGHT = 10,
    HXS_CURSOR_ROI_RESIZE_RIGHT_LOCKED = 11
} ECURSOR_TYPE;

/// Background mode of batch spectral unmixing: 0 aborted in the photo-mask dialog, 1 mask set by
/// hand for each dataset, 2 one threshold applied to all datasets.
typedef enum tag_adaptflbgmode {
    HXS_ADAPTFLBG_ABORTED = 0,
    HXS_ADAPTFLBG_MANUAL = 1,
    HXS_ADAPTFLBG_APPLY_ALL = 2
} EADAPTFLBGMODE;

class HXTOOLKIT_EXPORT CHXUtilityFns {
public:
    CHXUtilityFns();
    virtual ~CHXUtilityFns();

    // Closing guard: false blocks closing (counted), true releases one block; never below 0. The
    // signal object (getHXPrefenceSignal) tells canCloseChanged when the count leaves 0 or comes
    // back to it, by any of the calls below.
    static void setCanClose(bool canClose);
    static bool canClose();
    // A command's hold on closing (a load, the browser's Load): counted among the holds above, so
    // every close that others make is held back by it, and let go only for the close the command
    // makes itself of a window it replaces (hxtoolkit::CommandHoldsReleased). True releases the
    // last such hold.
    static void setCommandCanClose(bool canClose);
    // Lets go the holds of the commands that called the caller directly, not from a turn of event
    // serving (hxtoolkit::eventTurnDepth), and returns them for retakeCommandCloseHolds; a
    // command whose turn the caller runs in keeps its hold, and so does every step.
    static QVector<int> releaseCommandCloseHolds();
    static void retakeCommandCloseHolds(const QVector<int>& holds);
    // The program's end: held back by every hold on closing and by the holds of setCanQuit
    // (counted as setCanClose counts), which keep only the program from ending.
    static void setCanQuit(bool canQuit);
    static bool canQuit();

    // Override cursors: setCursor pushes, restoreCursor pops; they nest.
    static void setCursor(const QCursor& cursor);
    static void restoreCursor();
    static QCursor* getCurrentCursor();
    static QCursor getHXSCursor(tagECURSOR_TYPE type);

    static QString getAppName();
    static QIcon appIcon();

    // Named menu actions, keyed by their trimmed text without '&' and '.', in lower case.
    static bool addAction(const QString& group, QAction* action);
    static QAction* getAction(const QString& name);
    static QString normalizeActionName(const QString& name);

    static bool isAcquisitionMachine();
    static QString generateCurrentSeqName();

    static void blockROIMeasurements(bool block);
    static bool isROIMeasurementsBlocked();
    static void setCloseAllClicked(bool clicked);
    static bool getCloseAllClicked();
    static void setNoToAllClicked(bool clicked);
    static bool getNoToAllClicked();

    static void setMemoryLoadLimit(int percent);
    static int getMemoryLoadLimit();
    static bool isMemoryLoadLimit();
    static int initSystemMemoryLoadLimit();
    static int getSystemMemoryLoad();
    static qulonglong getSystemAvailableMemory();
    static int getMultiCoreSupported();

    static void setAdaptFLBgModeForSpumBatch(tag_adaptflbgmode mode);
    static tag_adaptflbgmode getAdaptFLBgModeForSpumBatch();
    static void setSpumBatchStatus(bool running);
    static bool getSpumBatchStatus();
    static void setSpumBatchNewFolderStatus(bool newFolder);
    static bool getSpumBatchNewFolderStatus();
    static void setSpumBatchProcessingCount(int count);
    static int getSpumBatchProcessingCount();
    static void setThresholdValue(int value);
    static int getThresholdValue();
    static void setkValue(const QString& value);
    static QString getkValue();
    static void setApplicationActive(bool active);
    static bool isApplicationActive();
    static void setScannedChipIDs(const QList<QByteArray>& ids);
    static QList<QByteArray> getScannedChipIDs();

    static bool isTestWidgetVisible() { return false; }
    static void setTestWidgetVisible(bool) {}
    static bool isBatchModeEnabled() { return false; }
    static void setBatchModeEnabled(bool) {}

    static CHXPreferenceSignal* getHXPrefenceSignal();
    static bool isPlugin();
    static bool isAppLoaded();
};

/// The wait cursor from construction to destruction, on every way out. Constructed with false it
/// does nothing, for work that shows the cursor only in some cases.
class CHXWaitCursor {
public:
    explicit CHXWaitCursor(bool bOn = true)
        : m_bOn(bOn)
    {
        if (m_bOn)
            CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    }
    ~CHXWaitCursor()
    {
        if (m_bOn)
            CHXUtilityFns::restoreCursor();
    }
    CHXWaitCursor(const CHXWaitCursor&) = delete;
    CHXWaitCursor& operator=(const CHXWaitCursor&) = delete;

private:
    bool m_bOn;
};
