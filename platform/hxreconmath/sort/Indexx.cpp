/*
 * Both overloads use one template that sorts a list of positions by the values they refer to, then
 * replaces indx with it.
 */
#include "hxreconmath/sort/Indexx.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

template <class T>
void indexSort(const NRVec<T>& arr, NRVec<int>& indx)
{
    const int n = arr.size();
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // A plain < would treat NaN as equal to every number and break the ordering the sort requires;
    // {3, NaN, 1} gives 2, 0, 1.
    std::stable_sort(order.begin(), order.end(), [&arr](int a, int b) {
        const T va = arr[a];
        const T vb = arr[b];
        if (std::isnan(va))
            return false;
        if (std::isnan(vb))
            return true;
        return va < vb;
    });
    indx = NRVec<int>(n);
    for (int i = 0; i < n; ++i)
        indx[i] = order[static_cast<std::size_t>(i)];
}

} // namespace

void indexx(const NRVec<float>& arr, NRVec<int>& indx)
{
    indexSort(arr, indx);
}

void indexx(const NRVec<double>& arr, NRVec<int>& indx)
{
    indexSort(arr, indx);
}
