#pragma once
/// \brief Progress of the tomography palettes' result operations (save, load) on the status bar:
/// a long process of the result kind with its steps, the progress thread beside it, and the
/// closing message.

#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxtoolkit/app/CloseBlock.h"

#include <QString>

/// Shows step \a nStep of \a nTotal with \a strText on the long-process line; false once the user
/// aborted.
bool tomoProgressStep(const QString& strText, int nStep, int nTotal);

/// A save or load as a long process of the status bar with its progress thread, started at once
/// and ended with the message given to finish(), or plainly when it goes out of scope. Closing is
/// held back for as long: the save or load reads and fills its sequence with events served between
/// its steps, and a window closed meanwhile stays open (a close of the sequence would otherwise
/// stop the long process and close it again at the next of those turns, under the save or load).
class CTomoResultProgress {
public:
    CTomoResultProgress(const QString& strText, int nSteps, bool bAbortable);
    ~CTomoResultProgress();
    CTomoResultProgress(const CTomoResultProgress&) = delete;
    CTomoResultProgress& operator=(const CTomoResultProgress&) = delete;

    /// Ends the long process, showing \a strMessage for \a nShownMs (nothing shown when empty).
    void finish(const QString& strMessage, int nShownMs);

private:
    hxtoolkit::CloseBlock m_oCloseBlock;
    CAutoProgressUpdate m_oThread;
    bool m_bEnded = false;
};
