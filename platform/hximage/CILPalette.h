#pragma once
/// \brief The colour mapping of an image: colour table, display range, reversal, log scale, alpha.
///
/// A value type: images own one and hand out copies (CILImage::getPalette / setPalette). The
/// mapping of a value v to a colour is:
///  - t = (v - min) / (max - min) over the display range [min, max] (SetImageMinMax), clamped to
///    0..1; with the log scale t = (log10 v - log10 min) / (log10 max - log10 min) with min, max and
///    v clamped to at least 1e-12; an empty range (max <= min) gives t = 1 above min, else 0;
///  - reversed: t becomes 1 - t;
///  - entry index = round((low + t * (high - low)) * (n - 1)) with the colour-table range fractions
///    low and high (0 and 1 by default) and n the number of entries;
///  - a value below min takes the below-minimum colour when one is set (always opaque);
///  - alpha: mode 0 gives 255 everywhere; mode 1 gives 0 at or below min and alpha * 255 above.
/// Built-in tables have 256 entries (kinds 15 to 22 show Grays); a custom table has its own count.
/// The colour entries are the plain table, not reversed and not cut by the range fractions.

#include "hximage/ILTypes.h"
#include "hximage_export.h"

#include <vector>

class HXIMAGE_EXPORT CILPalette
{
public:
    /// Kind 0 (Grays), display range 0 to 1, fractions 0 and 1, not reversed, linear, alpha mode 0
    /// with alpha 0.0, no below-minimum colour, the look-up table built.
    CILPalette();
    CILPalette(const CILPalette&);
    CILPalette& operator=(const CILPalette&);
    ~CILPalette();

    /// Kind and display range (the values mapped to the first and the last colour); rebuilds the
    /// look-up table. The range fractions and the scale value are left as they are.
    void SetColorTable(HXS_COLORTABLE_TYPES kind, double min, double max);
    /// As above, then the reversed flag and the log-scale flag.
    void SetColorTable(HXS_COLORTABLE_TYPES kind, double min, double max, int reversed, int logScale);

    /// Kind and colour-table range fractions (the part of the table used, each clamped to 0..1);
    /// rebuilds the look-up table.
    void setColorTableType(HXS_COLORTABLE_TYPES kind, float low, float high);
    HXS_COLORTABLE_TYPES colorTableType() const { return m_kind; }
    /// Only the range fractions (clamped to 0..1).
    void setColorTableRange(float low, float high);
    float getColorTableLow() const { return m_low; }
    float getColorTableHigh() const { return m_high; }

    /// The scale value that colour-table changes set (1/128 by convention). It is stored and copied
    /// and has no effect on the mapping.
    void setColorTableScale(float scale) { m_scale = scale; }
    float colorTableScale() const { return m_scale; }

    /// Rebuilds the colour entries from the kind (or the custom table). Every setter above already
    /// keeps them current; callers call it after a change as a matter of course.
    void setCLUTinfo();

    /// Display range: the values mapped to the first and the last colour; colour bars label their
    /// lower and upper limits with the same two values. SetImageMin also marks the minimum as set
    /// explicitly.
    void SetImageMin(double min);
    void SetImageMax(double max);
    void SetImageMinMax(double min, double max);
    double getDisplayMin() const { return m_min; }
    double getDisplayMax() const { return m_max; }
    double GetImageMin() const { return m_min; }
    double GetImageMax() const { return m_max; }

    /// Whether the display minimum was set explicitly (SetImageMin or this setter).
    bool isMinExplicit() const { return m_minExplicit; }
    void setMinExplicit(bool on) { m_minExplicit = on; }

    void setReversed(int reversed) { m_reversed = reversed != 0 ? 1 : 0; }
    int reversed() const { return m_reversed; }
    void setLogScale(int logScale) { m_logScale = logScale != 0 ? 1 : 0; }
    int logScale() const { return m_logScale; }

    /// Alpha mode 0 (opaque: background, photograph) or 1 (foreground: transparent at or below the
    /// display minimum, \a alpha * 255 above). Other modes count as 0; alpha is clamped to 0..1.
    void setAlphaMode(int mode, double alpha);
    int alphaMode() const { return m_alphaMode; }
    double alpha() const { return m_alpha; }

    /// A custom table (1 to 256 entries, alpha 255) spanning min to max; the kind is kept but not
    /// used until the next kind change. A table with a count outside 1..256 is refused.
    void SetCustomColorTable(const SColorTable& table, double min, double max);
    bool isCustomColorTable() const { return m_custom; }

    /// Colour of values below the display minimum (its fourth byte is ignored: it is drawn opaque).
    void setColorForBelowMin(const IL_PALRGB& colour);
    void clearColorForBelowMin() { m_belowMinSet = false; }
    bool hasColorForBelowMin() const { return m_belowMinSet; }
    IL_PALRGB colorForBelowMin() const { return m_belowMin; }

    /// The colour of \a value under the current mapping, each channel 0 to 255.
    void GetRGBForImageValue(double value, double& red, double& green, double& blue, double& alpha) const;
    /// The same as one entry.
    IL_PALRGB colorForValue(double value) const;

    /// Number of colour entries and the entries (4 bytes each: red, green, blue, alpha).
    int getColorCount() const { return static_cast<int>(m_entries.size()); }
    const IL_PALRGB* getColorEntries() const { return m_entries.data(); }

    /// Draws the mapping as a colour strip into the current OpenGL context and projection over the
    /// rectangle (x, y, width, height): the display minimum's colour at the bottom (vertical) or at
    /// the left, the maximum's at the top or the right. Immediate mode; the current colour is
    /// restored. Needs a current compatibility context.
    void display(float x, float y, float width, float height, bool vertical) const;

private:
    void rebuild();

    HXS_COLORTABLE_TYPES m_kind = HXS_CT_GRAYS;
    float m_low = 0.f;
    float m_high = 1.f;
    float m_scale = 0.f;
    double m_min = 0.0;
    double m_max = 1.0;
    bool m_minExplicit = false;
    int m_reversed = 0;
    int m_logScale = 0;
    int m_alphaMode = 0;
    double m_alpha = 0.0;
    bool m_custom = false;
    SColorTable m_customTable{};
    bool m_belowMinSet = false;
    IL_PALRGB m_belowMin{153, 153, 153, 255};
    std::vector<IL_PALRGB> m_entries;
};
