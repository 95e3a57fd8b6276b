// The display buffer for OpenGL: palette mapping, gamma, overlay and blend, and the drawing of
// the buffer and of palette strips.

#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"

#include "core/PixelDispatch_p.h"
#include "core/WideKernels_p.h"
#include "parallel/Bands_p.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

using namespace hximage_impl;

namespace {

/// The palette's mapping prepared once per buffer build, so the per-pixel work is inline
/// arithmetic and a table look-up (the same rule as CILPalette::colorForValue).
class Mapper {
public:
    explicit Mapper(const CILPalette& p)
        : m_entries(p.getColorEntries()), m_n1(p.getColorCount() - 1), m_min(p.getDisplayMin()), m_log(p.logScale() != 0),
          m_reversed(p.reversed() != 0), m_belowSet(p.hasColorForBelowMin()), m_below(p.colorForBelowMin()),
          m_alphaMode(p.alphaMode()), m_alpha(static_cast<unsigned char>(std::lround(p.alpha() * 255.0)))
    {
        const double lo = m_log ? std::log10(std::max(p.getDisplayMin(), 1e-12)) : p.getDisplayMin();
        const double hi = m_log ? std::log10(std::max(p.getDisplayMax(), 1e-12)) : p.getDisplayMax();
        m_lo = lo;
        m_empty = !(hi > lo);
        m_scale = m_empty ? 0.0 : 1.0 / (hi - lo);
        m_fracLow = p.getColorTableLow();
        m_fracSpan = static_cast<double>(p.getColorTableHigh()) - p.getColorTableLow();
    }

    IL_PALRGB operator()(double v) const
    {
        if (m_belowSet && v < m_min)
            return m_below;
        double t;
        const double x = m_log ? std::log10(v > 1e-12 ? v : 1e-12) : v;
        if (m_empty)
            t = x > m_lo ? 1.0 : 0.0;
        else
            t = (x - m_lo) * m_scale;
        t = t > 0.0 ? (t < 1.0 ? t : 1.0) : 0.0; // NaN -> 0
        if (m_reversed)
            t = 1.0 - t;
        const long idx = std::clamp(std::lround((m_fracLow + t * m_fracSpan) * m_n1), 0L, static_cast<long>(m_n1));
        IL_PALRGB c = m_entries[idx];
        if (m_alphaMode == 1)
            c.alpha = (v <= m_min || v != v) ? 0 : m_alpha;
        else
            c.alpha = 255;
        return c;
    }

    bool linear() const { return !m_log; }

    /// The bytes of a whole row of a linear palette, the same as operator() and the gamma table
    /// give pixel by pixel: the palette positions of a run of pixels are worked out branch-free
    /// (a loop the compiler vectorises; double and float pixels take the wide kernel of the same
    /// rule, wide::linearCodes), then each pixel takes its bytes from a table of the
    /// palette's entries with the gamma applied. Pixels below a set colour take that colour, and
    /// with the transparency mode pixels at or below the minimum (or NaN) take an alpha of 0.
    class LinearRows {
    public:
        LinearRows(const Mapper& m, const unsigned char* gamma) : m_map(m)
        {
            const int n = m.m_n1 + 1;
            m_words.resize(2 * std::size_t(n) + 1);
            for (int i = 0; i < n; ++i) {
                const IL_PALRGB c = m.m_entries[i];
                const unsigned char alpha = m.m_alphaMode == 1 ? m.m_alpha : 255;
                m_words[std::size_t(i)] = {gamma[c.red], gamma[c.green], gamma[c.blue], alpha};
                m_words[std::size_t(n + i)] = {gamma[c.red], gamma[c.green], gamma[c.blue], 0};
            }
            m_words.back() = {gamma[m.m_below.red], gamma[m.m_below.green], gamma[m.m_below.blue], m.m_below.alpha};
        }

        template <typename T>
        void row(const T* src, long width, unsigned char* dst, std::size_t channels) const
        {
            constexpr long Run = 256;
            int32_t codes[Run];
            const Mapper& m = m_map;
            LinearCodeRule rule{};
            rule.lo = m.m_lo;
            rule.scale = m.m_scale;
            // 1 - t when reversed, t itself (exactly: t is +0 or positive) otherwise.
            rule.flipBase = m.m_reversed ? 1.0 : 0.0;
            rule.flipSign = m.m_reversed ? -1.0 : 1.0;
            rule.fracLow = m.m_fracLow;
            rule.fracSpan = m.m_fracSpan;
            rule.n1d = static_cast<double>(m.m_n1);
            rule.vMin = m.m_min;
            rule.n1 = m.m_n1;
            rule.transparentAt = m.m_alphaMode == 1 ? m.m_n1 + 1 : 0;
            rule.belowCode = 2 * m.m_n1 + 2;
            rule.belowSet = m.m_belowSet;
            const double lo = rule.lo, scale = rule.scale;
            // Double and float pixels of a palette with a range take the processor's wide units.
            [[maybe_unused]] const bool wideRun = (std::is_same_v<T, double> || std::is_same_v<T, float>) && !m.m_empty && useWide();
            for (long x0 = 0; x0 < width; x0 += Run) {
                const long run = std::min(Run, width - x0);
                const T* s = src + x0;
#if HXIMAGE_WIDE_KERNELS
                if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
                    if (wideRun) {
                        wide::linearCodes(s, static_cast<std::size_t>(run), rule, codes);
                        writeWords(codes, run, dst + static_cast<std::size_t>(x0) * channels, channels);
                        continue;
                    }
                }
#endif
                if (m.m_empty) {
                    for (long i = 0; i < run; ++i) {
                        const double v = static_cast<double>(s[i]);
                        codes[i] = linearCode(v, v > lo ? 1.0 : 0.0, rule);
                    }
                } else {
#pragma omp simd
                    for (long i = 0; i < run; ++i) {
                        const double v = static_cast<double>(s[i]);
                        codes[i] = linearCode(v, (v - lo) * scale, rule);
                    }
                }
                writeWords(codes, run, dst + static_cast<std::size_t>(x0) * channels, channels);
            }
        }

    private:
        /// The bytes of \a run pixels of codes \a codes, \a channels (3 or 4) a pixel.
        void writeWords(const int32_t* codes, long run, unsigned char* d, std::size_t channels) const
        {
            if (channels == 4) {
                for (long i = 0; i < run; ++i)
                    std::memcpy(d + 4 * i, m_words[static_cast<std::size_t>(codes[i])].data(), 4);
            } else {
                for (long i = 0; i < run; ++i)
                    std::memcpy(d + 3 * i, m_words[static_cast<std::size_t>(codes[i])].data(), 3);
            }
        }

        const Mapper& m_map;
        std::vector<std::array<unsigned char, 4>> m_words;
    };

private:
    const IL_PALRGB* m_entries;
    int m_n1;
    double m_min, m_lo = 0.0, m_scale = 0.0, m_fracLow = 0.0, m_fracSpan = 1.0;
    bool m_log, m_reversed, m_empty = false, m_belowSet;
    IL_PALRGB m_below;
    int m_alphaMode;
    unsigned char m_alpha;
};

/// For 8- and 16-bit pixels of a large image: the output bytes of every possible value, worked
/// out once with the same rule as pixel by pixel, so a pixel costs one look-up. Empty for other
/// types and for images smaller than a few times the table.
template <typename T, typename F>
std::vector<std::array<unsigned char, 4>> valueTable(std::size_t pixels, F&& bytesOf)
{
    std::vector<std::array<unsigned char, 4>> table;
    if constexpr (std::is_same_v<T, unsigned char> || std::is_same_v<T, unsigned short>) {
        constexpr std::size_t n = std::size_t(std::numeric_limits<T>::max()) + 1;
        if (pixels >= 4 * n) {
            table.resize(n);
            for (std::size_t v = 0; v < n; ++v)
                table[v] = bytesOf(static_cast<double>(v));
        }
    }
    return table;
}

/// valueTable for a linear palette: every value mapped as one row.
template <typename T>
std::vector<std::array<unsigned char, 4>> linearValueTable(std::size_t pixels, const Mapper::LinearRows& rows)
{
    std::vector<std::array<unsigned char, 4>> table;
    if constexpr (std::is_same_v<T, unsigned char> || std::is_same_v<T, unsigned short>) {
        constexpr std::size_t n = std::size_t(std::numeric_limits<T>::max()) + 1;
        if (pixels >= 4 * n) {
            std::vector<T> values(n);
            for (std::size_t v = 0; v < n; ++v)
                values[v] = static_cast<T>(v);
            table.resize(n);
            rows.row(values.data(), static_cast<long>(n), table.front().data(), 4);
        }
    }
    return table;
}

/// What the palette rule costs per pixel (a logarithm or a division, a rounding, clamps) in
/// pixels of a light pass: images mapped pixel by pixel are split from this many times fewer pixels.
constexpr std::size_t MappingCost = 8;
/// The same for a row of a linear palette mapped at once (Mapper::LinearRows).
constexpr std::size_t LinearRowCost = 2;
/// The same for blending a foreground pixel over the buffer.
constexpr std::size_t BlendCost = 4;

/// Calls \a rowFn(y) for every row y in [0, rows) of an image, in bands of rows on the library's
/// workers when the work (\a work pixels of a light pass) is large. Every row is written by
/// exactly one call, so the result does not depend on the split.
template <typename F>
void forEachRow(long rows, std::size_t work, F&& rowFn)
{
    if (rows < 1)
        return;
    const std::size_t units = static_cast<std::size_t>(rows);
    const std::size_t bands = std::min(bandCount(work, BandKind::Compute), units);
    runBands(bands, [&](std::size_t b) {
        for (std::size_t y = bandStart(b, bands, units), e = bandStart(b + 1, bands, units); y < e; ++y)
            rowFn(static_cast<long>(y));
    }, work, BandKind::Compute);
}

/// The blend of an opaque foreground byte s over a background byte d at opacity \a opaque, for
/// every pair (entry 256 s + d): kept per thread for the last few opacities, since a composite
/// blends many layers at a handful of opacities.
const std::vector<unsigned char>& opaqueBlendTable(double opaque)
{
    struct Entry {
        double opaque = 0.0;
        std::vector<unsigned char> table;
    };
    constexpr std::size_t Kept = 8;
    thread_local std::array<Entry, Kept> kept;
    thread_local std::size_t next = 0;
    for (const Entry& e : kept)
        if (!e.table.empty() && e.opaque == opaque)
            return e.table;
    Entry& e = kept[next];
    next = (next + 1) % Kept;
    e.opaque = opaque;
    e.table.resize(std::size_t(256) * 256);
    for (int sv = 0; sv < 256; ++sv)
        for (int dv = 0; dv < 256; ++dv)
            e.table[std::size_t(sv) * 256 + std::size_t(dv)] =
                static_cast<unsigned char>(std::lround(opaque * sv + (1.0 - opaque) * dv));
    return e.table;
}

/// What the display bytes of an image are made from.
struct DisplaySource {
    HXSDataTypes type;
    const void* data;
    long width, height;
    const CILPalette* palette;
    float gamma;
    std::size_t channels; ///< 3 (RGB) or 4 (RGBA) bytes per pixel
};

/// Calls \a use(rowOf, work) with rowOf(y, dst) writing the display bytes of display row y (the
/// bottom row first) of \a s to dst, the same bytes whether a whole buffer is built or single rows
/// are mapped as they are blended, and work the light passes' worth of mapping every row. False
/// (use not called) for a palette without colours or pixels of no known type.
template <typename F>
bool withDisplayRows(const DisplaySource& s, F&& use)
{
    if (!s.data || s.width < 1 || s.height < 1 || s.palette->getColorCount() < 1)
        return false;
    const bool rgba = s.channels == 4;
    const std::size_t channels = s.channels;
    // Gamma table for the colour channels.
    unsigned char gammaTable[256];
    const double g = s.gamma > 0.f ? 1.0 / static_cast<double>(s.gamma) : 1.0;
    for (int i = 0; i < 256; ++i)
        gammaTable[i] = static_cast<unsigned char>(std::lround(255.0 * std::pow(i / 255.0, g)));
    const Mapper map(*s.palette);
    auto bytesOf = [&](double v) {
        const IL_PALRGB c = map(v);
        return std::array<unsigned char, 4>{gammaTable[c.red], gammaTable[c.green], gammaTable[c.blue], c.alpha};
    };
    const long width = s.width, height = s.height;
    return dispatchPixel(s.type, [&](auto tag) {
        using T = decltype(tag);
        const T* p = static_cast<const T*>(s.data);
        const std::size_t pixels = pixelCount(width, height);
        // A linear palette maps whole rows at once, and fills the table of every value the same way.
        std::optional<Mapper::LinearRows> rows;
        if (map.linear())
            rows.emplace(map, gammaTable);
        const std::vector<std::array<unsigned char, 4>> table =
            rows ? linearValueTable<T>(pixels, *rows) : valueTable<T>(pixels, bytesOf);
        if (!table.empty())
            rows.reset();
        const std::size_t work = !table.empty() ? pixels : rows ? pixels * LinearRowCost : pixels * MappingCost;
        auto rowOf = [&](long y, unsigned char* dst) {
            const T* src = p + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width);
            if (rows) {
                rows->row(src, width, dst, channels);
                return;
            }
            if (!table.empty()) {
                for (long x = 0; x < width; ++x) {
                    unsigned char* d = dst + static_cast<std::size_t>(x) * channels;
                    const std::array<unsigned char, 4>& b = table[static_cast<std::size_t>(src[x])];
                    d[0] = b[0];
                    d[1] = b[1];
                    d[2] = b[2];
                    if (rgba)
                        d[3] = b[3];
                }
                return;
            }
            for (long x = 0; x < width; ++x) {
                unsigned char* d = dst + static_cast<std::size_t>(x) * channels;
                const std::array<unsigned char, 4> b = bytesOf(static_cast<double>(src[x]));
                d[0] = b[0];
                d[1] = b[1];
                d[2] = b[2];
                if (rgba)
                    d[3] = b[3];
            }
        };
        use(rowOf, work);
    });
}

} // namespace

bool CILImage::setGLFormat(unsigned int format)
{
    if (format != HX_GL_RGB && format != HX_GL_RGBA)
        return false;
    m_glFormat = format;
    ensureDisplayBufferSize();
    m_glDirty = true;
    return true;
}

std::size_t CILImage::displayBufferBytes() const
{
    const std::size_t channels = m_glFormat == HX_GL_RGBA ? 4 : 3;
    return pixelCount(m_width, m_height) * channels;
}

bool CILImage::ensureDisplayBufferSize()
{
    const std::size_t bytes = displayBufferBytes();
    if (m_glBufferBytes != bytes) {
        // A new size starts as zeros; the storage is allocated when the buffer is first used.
        std::vector<unsigned char>().swap(m_glBuffer);
        m_glBufferBytes = bytes;
    }
    return bytes > 0;
}

unsigned char* CILImage::displayBytes()
{
    // Every use follows the image's present size and format: after a resampling, a rotation or a
    // new composite size the buffer of the old size is dropped (a new one starts as zeros) rather
    // than written or drawn past its end.
    if (m_glBufferBytes == 0 || !ensureDisplayBufferSize())
        return nullptr;
    if (m_glBuffer.size() != m_glBufferBytes) {
        try {
            std::vector<unsigned char>(m_glBufferBytes).swap(m_glBuffer);
        } catch (const std::bad_alloc&) {
            std::vector<unsigned char>().swap(m_glBuffer);
            m_glBufferBytes = 0;
            return nullptr;
        }
    }
    return m_glBuffer.data();
}

void CILImage::buildDisplayBuffer()
{
    if (!m_data || !ensureDisplayBufferSize())
        return;
    if (m_palette.getColorCount() < 1)
        return;
    unsigned char* const buffer = displayBytes();
    if (!buffer)
        return;
    const std::size_t channels = m_glFormat == HX_GL_RGBA ? 4 : 3;
    withDisplayRows(DisplaySource{m_type, m_data.get(), m_width, m_height, &m_palette, m_gamma, channels},
                    [&](const auto& rowOf, std::size_t work) {
                        forEachRow(m_height, work, [&](long y) {
                            rowOf(y, buffer + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) * channels);
                        });
                    });
    m_glDirty = false;
}

unsigned char* CILImage::getPixelsForGL(int)
{
    // A buffer left without storage by a blend that mapped the image row by row (see blend) is
    // built again when asked for.
    if (m_data && (m_glDirty || m_glBufferBytes != displayBufferBytes() || m_glBuffer.size() != m_glBufferBytes))
        buildDisplayBuffer();
    return displayBytes();
}

int CILImage::getPixelsForShader(unsigned char* buffer, bool encodeValue)
{
    if (!buffer || !m_data)
        return 1;
    const Stats s = stats();
    const double min = s.min, max = s.max;
    const double span = max - min;
    if (!encodeValue && m_palette.getColorCount() < 1)
        return 1;
    const Mapper map(m_palette);
    auto coloursOf = [&](double v) {
        const IL_PALRGB c = map(v);
        return std::array<unsigned char, 4>{c.red, c.green, c.blue, 255};
    };
    dispatchPixel(m_type, [&](auto tag) {
        using T = decltype(tag);
        const T* p = reinterpret_cast<const T*>(m_data.get());
        const std::vector<std::array<unsigned char, 4>> table =
            encodeValue ? std::vector<std::array<unsigned char, 4>>() : valueTable<T>(pixelCount(m_width, m_height), coloursOf);
        forEachRow(m_height, pixelCount(m_width, m_height), [&](long y) {
            const T* src = p + static_cast<std::size_t>(m_height - 1 - y) * static_cast<std::size_t>(m_width);
            unsigned char* dst = buffer + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) * 3;
            for (long x = 0; x < m_width; ++x) {
                const double v = static_cast<double>(src[x]);
                unsigned char* d = dst + static_cast<std::size_t>(x) * 3;
                if (!table.empty()) {
                    const std::array<unsigned char, 4>& b = table[static_cast<std::size_t>(src[x])];
                    d[0] = b[0];
                    d[1] = b[1];
                    d[2] = b[2];
                } else if (encodeValue) {
                    double t = span > 0 ? (v - min) / span : 0.0;
                    t = t > 0.0 ? (t < 1.0 ? t : 1.0) : 0.0;
                    const uint32_t q = static_cast<uint32_t>(std::lround(t * 16777215.0));
                    d[0] = static_cast<unsigned char>(q >> 16);
                    d[1] = static_cast<unsigned char>(q >> 8);
                    d[2] = static_cast<unsigned char>(q);
                } else {
                    const IL_PALRGB c = map(v);
                    d[0] = c.red;
                    d[1] = c.green;
                    d[2] = c.blue;
                }
            }
        });
    });
    return 0;
}

namespace {

/// A band's own row of foreground bytes mapped from the pixels, and which row it holds (-1: none).
struct RowScratch {
    std::vector<unsigned char> bytes;
    long row = -1;
};

/// Blends the rows of a foreground of \a fw x \a fh pixels over \a buffer (\a w x \a h pixels of
/// \a channels bytes): \a rowOf(sy, scratch) gives the RGBA bytes of foreground row sy, either a
/// row of its stored display buffer or one mapped into \a scratch (one per band). \a work is the
/// light passes' worth of the whole blend.
template <typename RowOf>
void composeRows(unsigned char* buffer, long w, long h, std::size_t channels, long fw, long fh, double fraction,
                 std::size_t work, RowOf&& rowOf)
{
    const double f = std::clamp(fraction, 0.0, 1.0);
    // Palettes with a transparency mode give only fully transparent and fully opaque pixels: a
    // transparent one leaves the background as it is (the rule gives d back exactly), and an
    // opaque one takes its result from a table of every (foreground, background) byte pair worked
    // out once with the same rule. Other alphas are computed pixel by pixel.
    const double opaque = f * 255 / 255.0;
    static const std::vector<unsigned char> none;
    const std::vector<unsigned char>& table = pixelCount(w, h) >= std::size_t(1) << 18 ? opaqueBlendTable(opaque) : none;
    // The foreground column under each background column, worked out once per blend.
    std::vector<long> columns(static_cast<std::size_t>(w));
    for (long x = 0; x < w; ++x)
        columns[static_cast<std::size_t>(x)] = std::min(fw - 1, x * fw / w);
    // At full opacity the rule gives an opaque pixel's own bytes exactly (1 * s + 0 * d): they are
    // copied.
    const bool copyOpaque = opaque == 1.0;
    // A blended pixel reads two buffers and three table entries or rounds three products: a few
    // light passes' worth.
    auto blendPixel = [&](const unsigned char* s, unsigned char* d) {
        if (s[3] == 0)
            return;
        if (s[3] == 255 && copyOpaque) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            return;
        }
        if (s[3] == 255 && !table.empty()) {
            for (int c = 0; c < 3; ++c)
                d[c] = table[std::size_t(s[c]) * 256 + d[c]];
            return;
        }
        const double a = f * s[3] / 255.0;
        for (int c = 0; c < 3; ++c)
            d[c] = static_cast<unsigned char>(std::lround(a * s[c] + (1.0 - a) * d[c]));
    };
    const std::size_t units = static_cast<std::size_t>(h);
    const std::size_t bands = std::min(bandCount(work, BandKind::Compute), units);
    // Every row is written by exactly one band, so the result does not depend on the split.
    runBands(bands, [&](std::size_t b) {
        RowScratch scratch;
        for (std::size_t yy = bandStart(b, bands, units), e = bandStart(b + 1, bands, units); yy < e; ++yy) {
            const long y = static_cast<long>(yy);
            const long sy = std::min(fh - 1, y * fh / h);
            const unsigned char* srcRow = rowOf(sy, scratch);
            unsigned char* dstRow = buffer + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * channels;
            // A foreground of the background's width lies pixel on pixel.
            if (fw == w) {
                if (channels == 4) {
                    for (long x = 0; x < w; ++x)
                        blendPixel(srcRow + 4 * x, dstRow + 4 * x);
                } else {
                    for (long x = 0; x < w; ++x)
                        blendPixel(srcRow + 4 * x, dstRow + 3 * x);
                }
                continue;
            }
            for (long x = 0; x < w; ++x)
                blendPixel(srcRow + static_cast<std::size_t>(columns[static_cast<std::size_t>(x)]) * 4,
                           dstRow + static_cast<std::size_t>(x) * channels);
        }
    }, work, BandKind::Compute);
}

bool compose(unsigned char* buffer, long w, long h, unsigned int format, CILImage* fg, double fraction, int flipped)
{
    if (!fg || !buffer || w < 1 || h < 1 || fg->getGLFormat() != HX_GL_RGBA)
        return false;
    const unsigned char* src = fg->getPixelsForGL(flipped);
    const long fw = fg->getWidth(), fh = fg->getHeight();
    if (!src || fw < 1 || fh < 1)
        return false;
    const std::size_t channels = format == HX_GL_RGBA ? 4 : 3;
    composeRows(buffer, w, h, channels, fw, fh, fraction, pixelCount(w, h) * BlendCost,
                [&](long sy, RowScratch&) {
                    return src + static_cast<std::size_t>(sy) * static_cast<std::size_t>(fw) * 4;
                });
    return true;
}

} // namespace

bool CILImage::overlay(CILImage* foreground, int flipped)
{
    return blend(foreground, 1.f, flipped);
}

bool CILImage::blend(CILImage* foreground, float fraction, int flipped)
{
    // An image with pixels is its own background: drawn first when it has no buffer of its
    // present size (or none stored since a blend mapped it row by row).
    if (m_data && (m_glBufferBytes != displayBufferBytes() || (!m_glDirty && m_glBuffer.empty())))
        getPixelsForGL(flipped);
    // A foreground with pixels whose display buffer is out of date is mapped row by row as it is
    // blended, with the bytes its buffer would hold, instead of building and storing that buffer
    // first: the rows are read while still in cache, and the mapping runs in the blend's bands.
    // The foreground is left clean without stored bytes (getPixelsForGL builds them when asked
    // for). A foreground already mapped keeps (or builds once) its stored buffer, which every later
    // blend then reads. False (nothing done) for any other foreground, a palette without colours or
    // pixels of no known type.
    auto composeMapped = [&](CILImage* fg) {
        if (!fg || fg == this || !fg->m_data || fg->m_glFormat != HX_GL_RGBA
            || !(fg->m_glDirty || fg->m_glBufferBytes != fg->displayBufferBytes()))
            return false;
        unsigned char* buffer = displayBytes();
        if (!buffer || m_width < 1 || m_height < 1)
            return false;
        const std::size_t channels = m_glFormat == HX_GL_RGBA ? 4 : 3;
        const long fw = fg->m_width, fh = fg->m_height;
        const bool done = withDisplayRows(
            DisplaySource{fg->m_type, fg->m_data.get(), fw, fh, &fg->m_palette, fg->m_gamma, 4},
            [&](const auto& mapRow, std::size_t mapWork) {
                // Mapping a row for every foreground row that is read, at most all of them.
                const std::size_t rowsRead = std::min(static_cast<std::size_t>(m_height), static_cast<std::size_t>(fh));
                const std::size_t work = pixelCount(m_width, m_height) * BlendCost + mapWork / static_cast<std::size_t>(fh) * rowsRead;
                composeRows(buffer, m_width, m_height, channels, fw, fh, static_cast<double>(fraction), work,
                            [&](long sy, RowScratch& scratch) {
                                // Rows of a coarser foreground are read for several rows in turn.
                                if (scratch.row != sy) {
                                    scratch.bytes.resize(static_cast<std::size_t>(fw) * 4);
                                    mapRow(sy, scratch.bytes.data());
                                    scratch.row = sy;
                                }
                                return static_cast<const unsigned char*>(scratch.bytes.data());
                            });
            });
        if (!done)
            return false;
        // The foreground's stored bytes are out of date: they are dropped, and built from the pixels
        // the next time they are asked for.
        std::vector<unsigned char>().swap(fg->m_glBuffer);
        fg->ensureDisplayBufferSize();
        fg->m_glDirty = false;
        return true;
    };
    if (!composeMapped(foreground)
        && !compose(displayBytes(), m_width, m_height, m_glFormat, foreground, static_cast<double>(fraction), flipped))
        return false;
    m_glDirty = false;
    return true;
}

void CILImage::display(int flipped)
{
    const unsigned char* pixels = getPixelsForGL(flipped);
    if (!pixels || m_width < 1 || m_height < 1)
        return;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height),
                 m_glFormat == HX_GL_RGBA ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void CILPalette::display(float x, float y, float width, float height, bool vertical) const
{
    if (m_entries.empty())
        return;
    GLfloat saved[4];
    glGetFloatv(GL_CURRENT_COLOR, saved);
    constexpr int Steps = 256;
    const double lo = m_min, hi = m_max;
    glBegin(GL_QUADS);
    for (int i = 0; i < Steps; ++i) {
        // The colour of the middle of each step, in the palette's own (linear or log) scale.
        const double t = (i + 0.5) / Steps;
        double v;
        if (m_logScale) {
            const double a = std::log10(std::max(lo, 1e-12)), b = std::log10(std::max(hi, 1e-12));
            v = std::pow(10.0, a + t * (b - a));
        } else {
            v = lo + t * (hi - lo);
        }
        IL_PALRGB c = colorForValue(v);
        if (hi <= lo)
            c = m_entries[static_cast<std::size_t>(std::lround(t * (m_entries.size() - 1)))];
        glColor3ub(c.red, c.green, c.blue);
        const float a0 = static_cast<float>(i) / Steps, a1 = static_cast<float>(i + 1) / Steps;
        if (vertical) {
            glVertex2f(x, y + a0 * height);
            glVertex2f(x + width, y + a0 * height);
            glVertex2f(x + width, y + a1 * height);
            glVertex2f(x, y + a1 * height);
        } else {
            glVertex2f(x + a0 * width, y);
            glVertex2f(x + a1 * width, y);
            glVertex2f(x + a1 * width, y + height);
            glVertex2f(x + a0 * width, y + height);
        }
    }
    glEnd();
    glColor4fv(saved);
}
