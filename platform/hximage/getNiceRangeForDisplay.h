#pragma once
/// \brief Rounded axis ranges for tick marks and colour bars.

#include "hximage/ILTypes.h"
#include "hximage_export.h"

/// Fills \a range with a rounded range enclosing [a, b] (the values may come in either order):
/// the step is the smallest of 1, 2 or 5 times a power of ten that divides the span into at most
/// \a ticks intervals (20 when \a ticks is below 1); the rounded minimum and maximum are multiples
/// of the step at or outside the span. An empty span (a == b) is widened to |a| (1 when a is 0)
/// around a. Non-finite input gives the range 0 to 1 with step 1. Does nothing for a null record.
HXIMAGE_EXPORT void getNiceRangeForDisplay(double a, double b, int ticks, tagHXSDisplayRange* range);
