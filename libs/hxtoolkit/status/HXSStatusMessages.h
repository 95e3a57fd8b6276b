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
