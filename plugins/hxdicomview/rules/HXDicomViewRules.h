#pragma once
/// \brief The volume data viewer's rules that need no window: tab titles, which dropped URLs are
/// taken, the pixel spacing of a DICOM header, where a frame of a series lies, the drag's data.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;

namespace hxdicomview {

/// The title of a volume's tab from its file paths in the given order: the first file's complete
/// base name; with two or more files, the longest leading part of the second base name (at least
/// half of it plus one) that occurs in the first, trimmed to a multiple of five from ten characters
/// on, at most thirty, followed by "...".
QString tabTitle(const QStringList& paths);

/// \a title, or \a title followed by " (2)", " (3)" ... when \a taken already holds it.
QString uniqueTitle(const QString& title, const QStringList& taken);

/// The local files of dropped URLs, in the given order, that end with ".dcm", ".dc3" or ".tif"
/// (case-sensitive); URLs that are not local files are skipped.
QStringList droppedNames(const QList<QUrl>& urls);

/// Whether an implementation version name marks one of the system's own volume files.
bool isOwnVolumeVersion(const QString& versionName);

/// The (0028,0030) text split at '\': with two numbers or more, \a pdRow and \a pdColumn become the
/// first two divided by ten (millimetres to centimetres) and the answer is true; otherwise nothing
/// is written.
bool pixelSpacingInCm(const QString& text, double* pdRow, double* pdColumn);

/// Where frame \a nFrame (from 1) of a series lies, given the running frame totals of its files:
/// the file index and the frame within that file (from 0). File -1 when no total reaches it.
struct FramePlace {
    int nFile = -1;
    int nFrame = 0;
};
FramePlace locateFrame(const QList<int>& frameEnds, int nFrame);

/// The data a drag out of a volume carries: the files as URLs. Owned by the caller.
QMimeData* dragMimeData(const QStringList& paths);

/// The paths made canonical (or absolute when they do not exist) and sorted: the same volume
/// gives the same list whatever way its files were named.
QStringList volumeKey(const QStringList& paths);

} // namespace hxdicomview
