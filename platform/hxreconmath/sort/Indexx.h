#pragma once
/// \brief Index sort: the positions that list an array in ascending order.
///
/// `indexx(arr, indx)` sizes indx to arr's length and fills it with 0-based positions such that
/// arr[indx[0]] ≤ arr[indx[1]] ≤ …; arr is not changed. Equal values may come in any order;
/// NaNs go last.

#include "hxreconmath/nr/NRTypes.h"

#include "hxreconmath_export.h"

HXRECONMATH_EXPORT void indexx(const NRVec<float>& arr, NRVec<int>& indx);
HXRECONMATH_EXPORT void indexx(const NRVec<double>& arr, NRVec<int>& indx);
