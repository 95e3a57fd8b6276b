#pragma once
/// \brief `CFileBeside`: a file written beside its target under a unique temporary name and put
/// in the target's place in one step when it is complete.
///
/// Writers whose library writes to a path of its own (TIFF, DICOM, movies, meshes, volumes) use it
/// for the steps every rewritten file goes through: an existing target the user may not write is
/// refused before anything is written, as an open for writing would refuse it; the bytes go into
/// a fresh file of a unique name in the target's folder (never a fixed name a user's own file may
/// carry); the finished file takes the target's mode (0644 for a new one) and is renamed over the
/// target, which is thus either the old file or the whole new one. The object owns the temporary
/// file and removes it unless it was committed.

#include "hxformats_export.h"

#include <QString>

namespace hxformats {

class HXFORMATS_EXPORT CFileBeside {
public:
    /// Makes the empty temporary file for \a target: "." + the target's complete base name (its
    /// first 64 characters) + "." + six random characters, then the target's suffix when it has
    /// one (writers that choose their format by the suffix see the target's). The name never
    /// takes more than 255 bytes in UTF-8, so that any target name the file system takes gives
    /// one it takes too: the base name is cut further where the suffix needs the room, and only
    /// a suffix too long to fit beside the fixed parts is cut itself. Nothing is made for a
    /// read-only target (isRefused()) or when the folder cannot take a new file.
    explicit CFileBeside(const QString& target);
    /// Removes the temporary file unless it was committed.
    ~CFileBeside();
    CFileBeside(const CFileBeside&) = delete;
    CFileBeside& operator=(const CFileBeside&) = delete;

    /// Whether the target exists and may not be written (isReadOnlyFile): nothing was made.
    bool isRefused() const { return m_bRefused; }
    /// Whether the temporary file exists to be written.
    bool isReady() const { return !m_strPath.isEmpty(); }
    /// The temporary file's path; empty when none was made or after commit() and discard().
    const QString& path() const { return m_strPath; }
    const QString& target() const { return m_strTarget; }

    /// Puts the written temporary file in the target's place (replaceTarget). False, with the
    /// target as it was and the temporary file removed, when that fails or there is none.
    bool commit();
    /// Removes the temporary file; the target stays as it was.
    void discard();

private:
    QString m_strTarget;
    QString m_strPath;
    bool m_bRefused = false;
};

/// Gives the finished file \a written the mode of \a target (0644 when there is none) and renames
/// it over \a target in one step. False, with \a target as it was and \a written left where it
/// is, when either fails.
HXFORMATS_EXPORT bool replaceTarget(const QString& written, const QString& target);

} // namespace hxformats
