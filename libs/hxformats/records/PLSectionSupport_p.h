#pragma once
/// \brief Helpers shared by the record readers of this library: line and section scanning over
/// byte buffers of known length, line-end normalisation, comment-free values and file I/O.
///
/// The public readLine()/getNextSection() take NUL-terminated buffers and must measure them on
/// every call; the readers here know the length once and scan in linear time, so a record of many
/// lines or one very long line costs no more than reading it.

#include "hxformats/common/HXSTypes.h"

#include <QByteArray>
#include <QString>

class CPLSection;

namespace hxformats {
namespace detail {

/// Finds the line that starts at \a pos: [\a begin, \a end) where \a end lies just after its LF, or
/// at \a len for a last line without LF. False when \a pos is not below \a len.
bool nextLine(const char* data, qsizetype len, qsizetype pos, qsizetype& end);

/// True when the line [begin, end) is a section head line: its first word (after blanks and tabs)
/// begins with "***".
bool isHeadLine(const char* data, qsizetype begin, qsizetype end);

/// The next section from \a pos on: [\a begin, \a end). \a pos moves to \a end. False (with \a pos
/// at \a len) when no head line follows.
bool nextSection(const char* data, qsizetype len, qsizetype& pos, qsizetype& begin, qsizetype& end);

/// Turns every "\r\n" and then every lone "\r" into "\n".
QString normaliseLineEnds(QString text);

/// Takes the section key from a record head line: the text between "*** " (or "***") and the
/// first colon, trimmed. False for a head line without marker or colon, with the colon inside the
/// marker, or with a '#' before the colon.
bool sectionKeyOfHeadLine(const QString& head, QString& key);

/// A stored value without its comment: cut before the first '#', trimmed.
QString commentFree(const QString& value);

/// A value read as a real number: 0 for a text that is no number or lies outside the range of the
/// type (Qt gives an infinity there). An infinity written as such reads as one.
float floatOrZero(const QString& text);
double doubleOrZero(const QString& text);

/// Reads a whole file as bytes. Status 11 when it cannot be opened, 34 when memory runs out, 10
/// when fewer bytes arrive than the file holds.
ESTATUS readWholeFile(const QString& path, QByteArray& bytes);

/// Writes \a bytes to \a path atomically: the old file stays untouched until every byte of the
/// new one is on disk. Status 11 when the file cannot be created, 31 when a write or the final
/// rename fails. A new file gets permissions 0644.
ESTATUS writeFileAtomically(const QString& path, const QByteArray& bytes);

/// Appends \a bytes to \a path (created when missing). On a short write the file is cut back to
/// its old length, so it never keeps half a record. Status 11 or 31 as above.
ESTATUS appendToFile(const QString& path, const QByteArray& bytes);

/// A new section with key \a key, name \a name and the given keys, each with a null value.
CPLSection* newSectionWithKeys(const QString& key, const QString& name, const QString* keys, int count);

/// The build date of the library as the compiler stamps it ("Aug 13 2025").
QString libraryBuildDate();

} // namespace detail
} // namespace hxformats
