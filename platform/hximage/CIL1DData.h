#pragma once
/// \brief A one-dimensional series of values (base of CILHistogram and CILLineProfile).
///
/// Values are held as doubles; the typed readers convert on the way out. The series carries an
/// opaque "related data" pointer that its producer attaches and its reader interprets: copies keep
/// the pointer (shallow) and the series never frees it. A value type otherwise.

#include "hximage/ILTypes.h"
#include "hximage_export.h"

#include <vector>

class HXIMAGE_EXPORT CIL1DData
{
public:
    CIL1DData();
    CIL1DData(const CIL1DData&);
    CIL1DData& operator=(const CIL1DData&);
    virtual ~CIL1DData();

    /// Copies \a n values of \a type (codes 1 to 7; 3 reads int64_t). False, leaving the series
    /// unchanged, for a negative count, a null array with n > 0 or an unknown type; n = 0 empties
    /// the series.
    bool initWithArray(const void* data, long n, HXSDataTypes type);

    long numPoints() const { return static_cast<long>(m_values.size()); }

    /// Smallest and largest value; 0 for an empty series.
    double Min() const;
    double Max() const;

    /// Copies every value into \a buffer (numPoints() elements of \a type, codes 1 to 5) converted
    /// to the type: integers are rounded to nearest and clamped to the type's range. False for a
    /// null buffer or another type.
    bool getData(HXSDataTypes type, void* buffer) const;

    /// Reads value \a index into \a value as \a type (codes 1 to 5, converted as getData does).
    /// False for an index outside the series, a null pointer or another type.
    bool valueAtIndex(long index, void* value, HXSDataTypes type) const;

    /// First index whose value reaches \a level (value >= level); -1 when none does. With
    /// \a fractionOfMax set, the level is a fraction of Max() (0.9999 finds where a cumulative
    /// series reaches 99.99 % of its total).
    long findLevel(double level, bool fractionOfMax = false) const;

    void* getRelatedData() const { return m_related; }
    void setRelatedData(void* data) { m_related = data; }

    /// Direct access to the values (the library's producers write them).
    const std::vector<double>& values() const { return m_values; }
    std::vector<double>& values() { return m_values; }

protected:
    std::vector<double> m_values;
    void* m_related = nullptr;
};
