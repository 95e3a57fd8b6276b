#pragma once
/// \brief Reading the OpenGL selection buffer of a pick.
///
/// The image views, the ROI manager and the 3D scene views find what lies under the pointer by
/// drawing their handles in selection mode, each with a name on the name stack. This free function
/// turns the records of the selection buffer into the list of names hit.

#include "hxcore_export.h"

#include <QList>

/// Appends the names of the \a hits records of \a buffer (each: name count n, minimum depth,
/// maximum depth, n names) to \a names in buffer order. With \a byDepth the list is instead
/// refilled from the hits sorted by ascending minimum depth, taken from the farthest to the
/// nearest and without names <= 0, so the nearest hit is the last name. True when the list is not
/// empty. Callers take the last name.
HXCORE_EXPORT bool processHits(int hits, unsigned int* buffer, QList<long>* names, bool byDepth);
