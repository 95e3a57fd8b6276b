#pragma once
/// \brief A tabulated function of one float variable with linear interpolation.
///
/// The table holds n + 1 samples at start + i·step; `lookup` interpolates inside it and
/// evaluates the function exactly (`myfun`) outside. Subclasses give the function; since a base
/// constructor cannot reach the subclass's `myfun`, each subclass constructor fills the table
/// with `buildLookupTable()`.

#include "hxrecon3d_export.h"

#include "vtnt/vtnt_vector.h"

class HXRECON3D_EXPORT CLookupTable {
public:
    CLookupTable(float start, float step, int n);
    virtual ~CLookupTable();

    /// The tabulated function.
    virtual float myfun(float x) = 0;

    /// Sets the range and resizes the table to n + 1 zeros, then fills it.
    void ResetTable(float start, float step, int n);
    /// Fills entry i with myfun(start + i·step); false (nothing changed) when the table does not
    /// hold n + 1 values or n < 0.
    bool buildLookupTable();

    float lookup(float x);
    VTNT::Vector<float> lookup(VTNT::Vector<float>& x);

    float start() const { return m_fStart; }
    float step() const { return m_fStep; }
    int count() const { return m_nCount; }

protected:
    float m_fStart = 0.0f;
    float m_fStep = 0.0f;
    int32_t m_nCount = 0;
    VTNT::Vector<float> m_vTable;
};

/// The exponential integral E₁ tabulated.
class HXRECON3D_EXPORT CLookupTableExpInt : public CLookupTable {
public:
    CLookupTableExpInt(float start = 0.0f, float step = 0.0f, int n = 0);
    float myfun(float x) override;
};
