#pragma once
/// \brief The monthly table of how long each user has worked with the program.
///
/// One CSV file per calendar month in the "Usage" folder of the program-data folder
/// ("HX_USAGE_" + month abbreviation in upper case + "_" + year + ".csv"), a row per user with
/// the accumulated hours (not wrapped at 24), minutes and seconds of logged-in time and the time
/// the row was last touched. Updated at login, logout, deletion of the active user and program
/// end. One process-wide object exists between beginUserStatLogging and closeUserStatLogging,
/// which the activity log's beginLog and closeLog call. GUI thread only.

#include "hxtoolkit_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QString>

#include <memory>

class CHXSCSVParser;
class CPLPreferenceUser;

class HXTOOLKIT_EXPORT CHXSUserStatLog {
public:
    CHXSUserStatLog();
    virtual ~CHXSUserStatLog();

    CHXSUserStatLog(const CHXSUserStatLog&) = delete;
    CHXSUserStatLog& operator=(const CHXSUserStatLog&) = delete;

    /// Makes the usage folder when needed and opens the file of the current month.
    void init();
    /// The file name for the current date.
    QString getcurrentUserStatFilename() const;
    /// Adds the user's logged-in time to the user's row: 24 for an unknown user, 16 without an
    /// open file, else the status of the last file operation.
    ESTATUS updateUserStats(const QString& userName);
    ESTATUS removeUserStats(const QString& userName);
    ESTATUS updateUserStatFile();
    CPLPreferenceUser* getUserDetails(const QString& userName) const;

    CHXSCSVParser* parser() const { return m_pParser.get(); }

private:
    std::unique_ptr<CHXSCSVParser> m_pParser;
};

extern "C" HXTOOLKIT_EXPORT CHXSUserStatLog* getUserStatLogObject();
HXTOOLKIT_EXPORT bool beginUserStatLogging();
HXTOOLKIT_EXPORT void closeUserStatLogging();
