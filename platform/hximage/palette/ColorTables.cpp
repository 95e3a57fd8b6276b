// Built-in colour tables. Each is a list of (position, red, green, blue) control points between
// which the 256 entries are interpolated linearly; the tables look like their names.

#include "palette/ColorTables_p.h"

#include <cmath>
#include <cstddef>

namespace {

// Expands short lists of colour stops into 256-entry opaque tables. tableFor picks the list for a
// kind, and buildColorTable walks its segments once, blending each pair of neighbouring stops
// through channel. The lists are constants, so the only thing written is the caller's vector.
struct Stop {
    double pos;
    int r, g, b;
};

// A view that does not own its stops. It stays valid because the arrays it points to have static
// storage.
struct Table {
    const Stop* stops;
    std::size_t count;
};

// Each list needs at least two stops, with positions rising strictly from 0 to 1. buildColorTable
// always reads a stop and its successor and divides by the distance between them, so a duplicate
// position could cause a division by zero.
constexpr Stop Grays[] = {{0.0, 0, 0, 0}, {1.0, 255, 255, 255}};
constexpr Stop Rainbow[] = {{0.0, 128, 0, 255}, {0.2, 0, 0, 255}, {0.4, 0, 255, 255},
                            {0.6, 0, 255, 0}, {0.8, 255, 255, 0}, {1.0, 255, 0, 0}};
constexpr Stop YellowHot[] = {{0.0, 0, 0, 0}, {0.35, 200, 40, 0}, {0.7, 255, 255, 0}, {1.0, 255, 255, 255}};
constexpr Stop BlueHot[] = {{0.0, 0, 0, 0}, {0.35, 0, 0, 200}, {0.7, 0, 160, 255}, {1.0, 255, 255, 255}};
constexpr Stop BlueRedGreen[] = {{0.0, 0, 0, 255}, {0.5, 255, 0, 0}, {1.0, 0, 255, 0}};
constexpr Stop PlanetEarth[] = {{0.0, 0, 0, 96}, {0.25, 0, 80, 255}, {0.45, 0, 200, 200}, {0.55, 0, 150, 0},
                                {0.75, 150, 100, 40}, {1.0, 255, 255, 255}};
constexpr Stop Terrain[] = {{0.0, 51, 51, 153}, {0.15, 0, 153, 255}, {0.25, 0, 204, 102},
                            {0.5, 255, 255, 153}, {0.75, 128, 92, 84}, {1.0, 255, 255, 255}};
constexpr Stop Rainbow2[] = {{0.0, 0, 0, 0}, {0.15, 0, 0, 255}, {0.32, 0, 255, 255}, {0.5, 0, 255, 0},
                             {0.67, 255, 255, 0}, {0.84, 255, 0, 0}, {1.0, 255, 255, 255}};
constexpr Stop Red[] = {{0.0, 0, 0, 0}, {1.0, 255, 0, 0}};
constexpr Stop Green[] = {{0.0, 0, 0, 0}, {1.0, 0, 255, 0}};
constexpr Stop Blue[] = {{0.0, 0, 0, 0}, {1.0, 0, 0, 255}};
constexpr Stop Cyan[] = {{0.0, 0, 0, 0}, {1.0, 0, 255, 255}};
constexpr Stop Yellow[] = {{0.0, 0, 0, 0}, {1.0, 255, 255, 0}};
constexpr Stop Magenta[] = {{0.0, 0, 0, 0}, {1.0, 255, 0, 255}};
constexpr Stop Orange[] = {{0.0, 0, 0, 0}, {1.0, 255, 165, 0}};
constexpr Stop BlueYellow[] = {{0.0, 0, 0, 255}, {0.5, 128, 128, 128}, {1.0, 255, 255, 0}};
constexpr Stop GreenPink[] = {{0.0, 0, 140, 0}, {0.5, 255, 255, 255}, {1.0, 255, 105, 180}};
constexpr Stop EosB[] = {{0.0, 0, 0, 96}, {0.15, 0, 0, 255}, {0.33, 0, 200, 255}, {0.5, 0, 255, 0},
                         {0.67, 255, 255, 0}, {0.8, 255, 128, 0}, {0.9, 255, 0, 0}, {1.0, 128, 0, 0}};
constexpr Stop Jet[] = {{0.0, 0, 0, 128}, {0.11, 0, 0, 255}, {0.36, 0, 255, 255}, {0.62, 255, 255, 0},
                        {0.87, 255, 0, 0}, {1.0, 128, 0, 0}};

// Taking the array by reference lets the compiler deduce the count, so adding or removing a stop
// needs no second edit.
template <std::size_t N>
constexpr Table table(const Stop (&s)[N])
{
    return Table{s, N};
}

Table tableFor(HXS_COLORTABLE_TYPES kind)
{
    switch (kind) {
    case HXS_CT_RAINBOW: return table(Rainbow);
    case HXS_CT_YELLOWHOT: return table(YellowHot);
    case HXS_CT_BLUEHOT: return table(BlueHot);
    case HXS_CT_BLUEREDGREEN: return table(BlueRedGreen);
    case HXS_CT_PLANETEARTH: return table(PlanetEarth);
    case HXS_CT_TERRAIN: return table(Terrain);
    case HXS_CT_RAINBOW2: return table(Rainbow2);
    case HXS_CT_RED: return table(Red);
    case HXS_CT_GREEN: return table(Green);
    case HXS_CT_BLUE: return table(Blue);
    case HXS_CT_CYAN: return table(Cyan);
    case HXS_CT_YELLOW: return table(Yellow);
    case HXS_CT_MAGENTA: return table(Magenta);
    case HXS_CT_ORANGE: return table(Orange);
    case HXS_CT_BLUEYELLOW: return table(BlueYellow);
    case HXS_CT_GREENPINK: return table(GreenPink);
    case HXS_CT_EOSB: return table(EosB);
    case HXS_CT_JET: return table(Jet);
    // Any kind without its own case falls back to the gray ramp, so the caller always gets a
    // usable table.
    default: return table(Grays);
    }
}

// Rounds to the nearest integer instead of truncating. The cast cannot overflow as long as both
// ends lie in 0..255 and f in 0..1, which the clamp in buildColorTable ensures for f.
unsigned char channel(double a, double b, double f)
{
    return static_cast<unsigned char>(std::lround(a + (b - a) * f));
}

} // namespace

namespace hximage_impl {

void buildColorTable(HXS_COLORTABLE_TYPES kind, std::vector<IL_PALRGB>& entries)
{
    const Table t = tableFor(kind);
    entries.resize(256);
    // Kept across iterations: positions only grow, so the search never has to restart from the
    // first segment.
    std::size_t seg = 0;
    for (int i = 0; i < 256; ++i) {
        // Dividing by 255 rather than 256 makes the last entry land exactly on 1.0 and so take the
        // colour of the final stop.
        const double pos = i / 255.0;
        // The count test stops at the last segment, so seg + 1 remains a valid index. A position
        // exactly on an inner stop stays in the segment that ends there, which gives the same
        // colour.
        while (seg + 2 < t.count && pos > t.stops[seg + 1].pos)
            ++seg;
        const Stop& a = t.stops[seg];
        const Stop& b = t.stops[seg + 1];
        // For Jet, entry 51 has position 0.2, between the stops at 0.11 and 0.36. That makes f
        // 0.36 and the green channel 91.8, so the entry becomes 0, 92, 255.
        double f = (pos - a.pos) / (b.pos - a.pos);
        f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
        entries[static_cast<std::size_t>(i)] = IL_PALRGB{channel(a.r, b.r, f), channel(a.g, b.g, f),
                                                         channel(a.b, b.b, f), 255};
    }
}

} // namespace hximage_impl
