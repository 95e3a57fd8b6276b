#pragma once
/// The chip identifiers a reader scanned, checked before they label subject ROIs; shared by the
/// image window and the sequence window.

#include "hxcore_export.h"

#include <list>
#include <string>

class QWidget;

/// The scanned chip identifiers for labelling \a nSubjectROIs subject ROIs. When none were
/// scanned, or fewer than \a nSubjectROIs, the user is told why and the list is empty.
HXCORE_EXPORT std::list<std::string> scannedChipIDsForSubjects(QWidget* pParent, int nSubjectROIs);
