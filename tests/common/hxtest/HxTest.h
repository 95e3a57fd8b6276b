#pragma once
/// \brief Small helpers shared by the test suites.
///
/// Everything a test writes goes below a temporary folder that the test owns; helpers here make
/// such files and read them back byte for byte.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

namespace hxtest {

/// Folder names that are common on Linux and that break code reading paths as Latin-1: an
/// accented name and a CJK one.
QStringList nonAsciiFolderNames();

/// A full disk, for this process: while the object lives, any write that would make a file larger
/// than \a bytes fails (EFBIG) instead of growing it. Renames and deletes still work.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

/// Writes \a bytes to \a path, creating missing folders; fails the running test on error.
void writeFile(const QString& path, const QByteArray& bytes);

/// Reads the whole file at \a path; an empty array when it cannot be read.
QByteArray readFile(const QString& path);
} // namespace hxtest
