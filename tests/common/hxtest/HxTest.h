#pragma once
/// \brief Small helpers shared by the test suites.
///
/// Everything a test writes goes below a temporary folder that the test owns; helpers here make
/// such files and read them back byte for byte.

#include "hxtest/EnforcedFileModes.h"
#include "hxtest/FileSizeLimit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/resource.h>
#include <sys/stat.h>

namespace hxtest {

/// Folder names that are common on Linux and that break code reading paths as Latin-1: an
/// accented name and a CJK one.
QStringList nonAsciiFolderNames();

/// Writes \a bytes to \a path, creating missing folders; fails the running test on error.
void writeFile(const QString& path, const QByteArray& bytes);

/// Reads the whole file at \a path; an empty array when it cannot be read.
QByteArray readFile(const QString& path);

/// The permission bits of the file at \a path (for example 0644); -1 when there is none.
inline int fileMode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

/// Gives the file at \a path the permission bits \a mode; true when that was done.
inline bool setFileMode(const QString& path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

/// Makes a folder and its files read-only for the life of the object. A process running as root
/// ignores file modes, so the calling thread also meets them meanwhile as a plain user does
/// (EnforcedFileModes): its writes into the folder fail, and QFileInfo says it is not writable.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& strFolder)
        : m_strFolder(strFolder)
    {
        QDir dir(strFolder);
        for (const QString& entry : dir.entryList(QDir::Files))
            ::chmod(QFile::encodeName(dir.filePath(entry)).constData(), 0444);
        ::chmod(QFile::encodeName(strFolder).constData(), 0555);
    }
    ~ReadOnlyFolder()
    {
        ::chmod(QFile::encodeName(m_strFolder).constData(), 0755);
        QDir dir(m_strFolder);
        for (const QString& entry : dir.entryList(QDir::Files))
            ::chmod(QFile::encodeName(dir.filePath(entry)).constData(), 0644);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    /// Whether writes into the folder now fail and the folder is reported as not writable.
    bool isEffective() const
    {
        if (!m_modes.isActive() || QFileInfo(m_strFolder).isWritable())
            return false;
        QFile probe(m_strFolder + QStringLiteral("/.write-probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    QString m_strFolder;
    EnforcedFileModes m_modes;
};

} // namespace hxtest
