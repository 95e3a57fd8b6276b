#pragma once
/// \brief The question the program asks before a save or an export replaces a file.

#include "hxtoolkit_export.h"

#include <QString>

class QWidget;

namespace hxdialogs {

/// The user's answer to the overwrite question.
enum class EOverwriteAnswer {
    Overwrite, ///< Yes: replace the file
    Keep,      ///< No (the default): keep the file, the caller may ask for another name
    Cancel     ///< Cancel or Escape: give up the save
};

/// Asks, in an information box titled \a strTitle (the application's name when empty), "File:
/// <shown> exists in the specified path.\nOverwrite existing file?" with Yes, No (default) and
/// Cancel (Escape).
HXTOOLKIT_EXPORT EOverwriteAnswer askOverwrite(QWidget* pParent, const QString& strShown,
                                               const QString& strTitle = QString());

} // namespace hxdialogs
