#pragma once
/// \brief Small helpers shared by the test suites.
///
/// Everything a test writes goes below a temporary folder that the test owns; helpers here make
/// such files and read them back byte for byte.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "hxtest/FileSizeLimit.h"

namespace hxtest {

/// Folder names that are common on Linux and that break code reading paths as Latin-1: an
/// accented name and a CJK one.
QStringList nonAsciiFolderNames();

/// Writes \a bytes to \a path, creating missing folders; fails the running test on error.
void writeFile(const QString& path, const QByteArray& bytes);

/// Reads the whole file at \a path; an empty array when it cannot be read.
QByteArray readFile(const QString& path);
} // namespace hxtest
