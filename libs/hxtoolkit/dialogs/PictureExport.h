#pragma once
/// \brief The picture exports of the tool windows ("Export Active View As"): the offered filters,
/// the extension each filter text stands for, and the save question up to the completed name.

#include "hxtoolkit_export.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace hxdialogs {

/// How one tool names and compares its picture filters. The tools agree on every filter but the
/// DICOM one, whose text is the tool's own, and on whether a filter text is compared with case.
struct SPictureFilters {
    QString strDicomFilter;                    ///< the text of the DICOM filter
    Qt::CaseSensitivity eCase = Qt::CaseSensitive; ///< how a chosen filter text is compared
};

/// The offered filters in the dialog's order: bmp, jpg, png, eps, tif and DICOM.
HXTOOLKIT_EXPORT QStringList pictureExportFilters(const SPictureFilters& oFilters);
/// The extension of a filter text, among the offered filters and the two metafile filters that
/// are known but not offered; empty for any other text.
HXTOOLKIT_EXPORT QString pictureFilterExtension(const SPictureFilters& oFilters, const QString& strFilter);
/// The extensions a picture name may end in (compared after the suffix is lower-cased).
HXTOOLKIT_EXPORT const QStringList& knownPictureExtensions();
/// \a strName with a trailing '.' without suffix dropped and ".<extension of the filter>" added
/// when its suffix is none of the known extensions.
HXTOOLKIT_EXPORT QString completePictureName(const SPictureFilters& oFilters, const QString& strName,
                                             const QString& strSelectedFilter);
/// The format remembered for a filter: its text after the first '.', without ')'.
HXTOOLKIT_EXPORT QString preferredFormatOfFilter(const QString& strFilter);

/// Asks for the picture's name: the save dialog (no parent, "Export Active View As", the recent
/// folder, the filters with the user's preferred format first, no overwrite question of its own),
/// then remembers the chosen filter's format and, when the folder is writable, the folder. Returns
/// the name completed with the filter's extension; empty when the user gave no name or the folder
/// is not writable (after the standard message, parented to \a pErrorParent).
HXTOOLKIT_EXPORT QString askPictureExportName(QWidget* pErrorParent, const SPictureFilters& oFilters);

} // namespace hxdialogs
