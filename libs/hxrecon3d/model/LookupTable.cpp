/*
 * Fills the sample table through the virtual myfun and answers lookups by linear interpolation
 * between two neighbouring samples, calling myfun directly wherever no such pair exists.
 */
#include "hxrecon3d/model/LookupTable.h"

#include "hxreconmath/special/ExpInt.h"

#include <cmath>

CLookupTable::CLookupTable(float start, float step, int n)
    : m_fStart(start), m_fStep(step), m_nCount(n), m_vTable(n >= 0 ? n + 1 : 0, 0.0f)
{
}

CLookupTable::~CLookupTable() = default;

void CLookupTable::ResetTable(float start, float step, int n)
{
    m_fStart = start;
    m_fStep = step;
    m_nCount = n;
    m_vTable = VTNT::Vector<float>(n >= 0 ? n + 1 : 0, 0.0f);
    buildLookupTable();
}

bool CLookupTable::buildLookupTable()
{
    if (m_nCount < 0 || m_vTable.dim() != m_nCount + 1)
        return false;
    for (int i = 0; i <= m_nCount; ++i)
        m_vTable[i] = myfun(static_cast<float>(i) * m_fStep + m_fStart);
    return true;
}

float CLookupTable::lookup(float x)
{
    const float d = x - m_fStart;
    // The last sample counts as outside, because interpolation also reads entry k + 1; a table
    // with n = 0 therefore sends each lookup to myfun.
    const float q = d / m_fStep;
    // A quotient beyond the int range (or not a number) lies outside the table.
    if (!(q >= 0.0f) || q >= static_cast<float>(m_nCount))
        return myfun(x);
    const int k = static_cast<int>(std::floor(q));
    if (k < 0 || k >= m_nCount)
        return myfun(x);
    // With start 0, step 0.5 and x = 1.2, q is 2.4 and k is 2, so the result lies 0.2 / 0.5 = 40%
    // of the way from entry 2 to entry 3.
    return m_vTable[k] + (m_vTable[k + 1] - m_vTable[k]) * (d - static_cast<float>(k) * m_fStep) / m_fStep;
}

VTNT::Vector<float> CLookupTable::lookup(VTNT::Vector<float>& x)
{
    VTNT::Vector<float> out(x.dim());
    for (int i = 0; i < x.dim(); ++i)
        out[i] = lookup(x[i]);
    return out;
}

CLookupTableExpInt::CLookupTableExpInt(float start, float step, int n) : CLookupTable(start, step, n)
{
    buildLookupTable();
}

float CLookupTableExpInt::myfun(float x)
{
    return static_cast<float>(expint(1, x));
}
