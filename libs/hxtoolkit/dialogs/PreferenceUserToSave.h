#pragma once
/// \brief The user a preferences page saves for: the active user, or a logged reason why there is
/// none to save for.

#include "hxtoolkit_export.h"

class CPLPreferenceUser;
class QString;
class QWidget;

namespace hxprefs {

/// The active user whose preferences a page saves, or null. Without an active user the log says
/// so; when the user's name cannot be read a message titled \a strTitle over \a pParent and the
/// log say so.
HXTOOLKIT_EXPORT CPLPreferenceUser* activeUserToSave(QWidget* pParent, const QString& strTitle);

} // namespace hxprefs
