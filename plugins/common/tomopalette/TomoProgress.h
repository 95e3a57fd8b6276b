#pragma once
/// \brief Progress of the tomography palettes' result operations (save, load) on the status bar:
/// a long process of the result kind with its steps, the progress thread beside it, and the
/// closing message.

#include "hxcore/windows/AutoProgressUpdate.h"

#include <QString>

/// Shows step \a nStep of \a nTotal with \a strText on the long-process line; false once the user
/// aborted.
bool tomoProgressStep(const QString& strText, int nStep, int nTotal);

/// A save or load as a long process of the status bar with its progress thread, started at once
/// and ended with the message given to finish(), or plainly when it goes out of scope.
class CTomoResultProgress {
public:
    CTomoResultProgress(const QString& strText, int nSteps, bool bAbortable);
    ~CTomoResultProgress();
    CTomoResultProgress(const CTomoResultProgress&) = delete;
    CTomoResultProgress& operator=(const CTomoResultProgress&) = delete;

    /// Ends the long process, showing \a strMessage for \a nShownMs (nothing shown when empty).
    void finish(const QString& strMessage, int nShownMs);

private:
    CAutoProgressUpdate m_oThread;
    bool m_bEnded = false;
};
