#pragma once
/// \brief The sentence shown to the user for each status code.
///
/// One fixed table of 89 texts, indexed by the status (0 to 88), shared by every deliverable.
/// Texts are shown unchanged, leading and trailing blanks included; statuses without a sentence
/// have an empty text. Status 89 (end quietly) is never shown.

#include "hxtoolkit_export.h"

#include <QString>

/// Number of entries of strErrorMessages.
constexpr int HXS_STATUS_MESSAGE_COUNT = 89;

/// The status texts, in plain ASCII, by status.
HXTOOLKIT_EXPORT extern const char* const strErrorMessages[HXS_STATUS_MESSAGE_COUNT];

/// The text of \a status; empty for a status outside the table.
HXTOOLKIT_EXPORT QString getStatusMessage(int status);

/// A failure line for the log that names what failed: \a strText, a blank, the file or folder
/// \a strPath (native separators) and, in brackets, the text of \a status on one line when it
/// has one ("Loading dataset failed..! /data/C1/ClickInfo.txt (Invalid ...)").
HXTOOLKIT_EXPORT QString failureLogText(const QString& strText, const QString& strPath, int status);
