// Colour mapping of an image: table, display range, reversal, log scale, alpha.

#include "hximage/CILPalette.h"

#include "palette/ColorTables_p.h"

#include <algorithm>
#include <cmath>

namespace {

// Maps image values to colours in two stages. The setters that choose a table refill the entries
// through rebuild, while range, reversal, log scale and alpha are only stored and take effect at
// each lookup. colorForValue normalises a value to 0..1, applies those settings and picks the
// nearest entry, and GetRGBForImageValue passes its result on as doubles.
constexpr double LogFloor = 1e-12;

// The negated comparison also sends NaN to 0, which a plain test for f <= 0 would let through.
float clampFraction(float f)
{
    if (!(f > 0.f))
        return 0.f;
    return f > 1.f ? 1.f : f;
}

} // namespace

CILPalette::CILPalette()
{
    rebuild();
}

CILPalette::CILPalette(const CILPalette&) = default;
CILPalette& CILPalette::operator=(const CILPalette&) = default;
CILPalette::~CILPalette() = default;

void CILPalette::rebuild()
{
    // A custom table may hold fewer than 256 entries, so lookups scale by the actual entry count.
    // The lower clamp to 1 keeps the vector from becoming empty.
    if (m_custom) {
        const int n = std::clamp(m_customTable.nColors, 1, 256);
        m_entries.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            m_entries[static_cast<std::size_t>(i)] = IL_PALRGB{m_customTable.rgb[i][0], m_customTable.rgb[i][1],
                                                               m_customTable.rgb[i][2], 255};
    } else {
        hximage_impl::buildColorTable(m_kind, m_entries);
    }
}

void CILPalette::SetColorTable(HXS_COLORTABLE_TYPES kind, double min, double max)
{
    m_kind = kind;
    // Must be cleared before rebuild, which would otherwise copy the custom table again.
    m_custom = false;
    m_min = min;
    m_max = max;
    rebuild();
}

void CILPalette::SetColorTable(HXS_COLORTABLE_TYPES kind, double min, double max, int reversed, int logScale)
{
    SetColorTable(kind, min, max);
    setReversed(reversed);
    setLogScale(logScale);
}

void CILPalette::setColorTableType(HXS_COLORTABLE_TYPES kind, float low, float high)
{
    // Unlike SetColorTable, this leaves the image minimum and maximum alone and changes only which
    // fraction of the table is used.
    m_kind = kind;
    m_custom = false;
    setColorTableRange(low, high);
    rebuild();
}

void CILPalette::setColorTableRange(float low, float high)
{
    m_low = clampFraction(low);
    m_high = clampFraction(high);
}

void CILPalette::setCLUTinfo()
{
    rebuild();
}

void CILPalette::SetImageMin(double min)
{
    m_min = min;
    m_minExplicit = true;
}

void CILPalette::SetImageMax(double max)
{
    m_max = max;
}

void CILPalette::SetImageMinMax(double min, double max)
{
    m_min = min;
    m_max = max;
}

void CILPalette::setAlphaMode(int mode, double alpha)
{
    m_alphaMode = mode == 1 ? 1 : 0;
    // std::clamp would return NaN unchanged, so non-finite alpha is replaced by 0 first.
    m_alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 0.0;
}

void CILPalette::SetCustomColorTable(const SColorTable& table, double min, double max)
{
    // A table with a bad count is ignored entirely, and the previous table and range stay in
    // force.
    if (table.nColors < 1 || table.nColors > 256)
        return;
    m_customTable = table;
    m_custom = true;
    m_min = min;
    m_max = max;
    rebuild();
}

void CILPalette::setColorForBelowMin(const IL_PALRGB& colour)
{
    m_belowMin = colour;
    m_belowMin.alpha = 255;
    m_belowMinSet = true;
}

IL_PALRGB CILPalette::colorForValue(double value) const
{
    if (m_entries.empty())
        return IL_PALRGB{0, 0, 0, 255};
    // The special colour bypasses reversal and alpha mode. NaN compares false here and goes on to
    // the normal lookup.
    const bool below = value < m_min;
    if (below && m_belowMinSet)
        return m_belowMin;
    double t;
    if (m_logScale) {
        // The floor keeps log10 finite for zero or negative input. With a range of 1..1000, the
        // value 10 gives t = 1/3.
        const double lo = std::log10(std::max(m_min, LogFloor));
        const double hi = std::log10(std::max(m_max, LogFloor));
        const double v = std::log10(std::max(value, LogFloor));
        t = hi > lo ? (v - lo) / (hi - lo) : (v > lo ? 1.0 : 0.0);
    } else {
        t = m_max > m_min ? (value - m_min) / (m_max - m_min) : (value > m_min ? 1.0 : 0.0);
    }
    if (!(t > 0.0))
        t = 0.0; // also NaN
    if (t > 1.0)
        t = 1.0;
    // Reversal comes before the low/high window, so it flips the colours inside the window without
    // selecting another part of the table. With 256 entries and a window of 0.5..1, the minimum
    // maps to entry 128, or to 255 when reversed.
    if (m_reversed)
        t = 1.0 - t;
    const double n1 = static_cast<double>(m_entries.size() - 1);
    const double pos = (m_low + t * (static_cast<double>(m_high) - m_low)) * n1;
    const long idx = std::clamp(std::lround(pos), 0L, static_cast<long>(n1));
    IL_PALRGB c = m_entries[static_cast<std::size_t>(idx)];
    // In mode 1 the minimum itself is fully transparent, as are values under it and NaN; other
    // values share one alpha, for example 0.5 gives 128.
    if (m_alphaMode == 1)
        c.alpha = value <= m_min || std::isnan(value) ? 0 : static_cast<unsigned char>(std::lround(m_alpha * 255.0));
    else
        c.alpha = 255;
    return c;
}

void CILPalette::GetRGBForImageValue(double value, double& red, double& green, double& blue, double& alpha) const
{
    // The outputs keep the 0..255 scale, alpha included.
    const IL_PALRGB c = colorForValue(value);
    red = c.red;
    green = c.green;
    blue = c.blue;
    alpha = c.alpha;
}
