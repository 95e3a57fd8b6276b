// Crop, embed, rotation, quarter turns, flips and corner clipping.

#include "hximage/CILImage.h"

#include "core/PixelBuffer_p.h"
#include "core/PixelDispatch_p.h"
#include "parallel/Bands_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

using namespace hximage_impl;

int CILImage::crop(CILImage& out, long x1, long y1, long x2, long y2) const
{
    if (!m_data)
        return 1;
    const long left = std::max(0L, std::min(x1, x2));
    const long right = std::min(m_width - 1, std::max(x1, x2));
    const long top = std::max(0L, std::min(y1, y2));
    const long bottom = std::min(m_height - 1, std::max(y1, y2));
    if (left > right || top > bottom)
        return 1;
    const long w = right - left + 1, h = bottom - top + 1;
    auto data = outputBuffer(out, m_type, w, h);
    if (!data)
        return 1;
    const std::size_t bpp = static_cast<std::size_t>(get_reqsizefortype(m_type));
    for (long y = 0; y < h; ++y) {
        std::memcpy(data.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * bpp,
                    m_data.get() + (static_cast<std::size_t>(top + y) * static_cast<std::size_t>(m_width)
                                    + static_cast<std::size_t>(left)) * bpp,
                    static_cast<std::size_t>(w) * bpp);
    }
    CILImage result = withoutPixels();
    result.adopt(std::move(data), m_type, w, h);
    out = std::move(result);
    return 0;
}

int CILImage::embed(const CILImage& source, long col, long row, int type)
{
    if (type != 1)
        return 2;
    if (!m_data || !source.m_data)
        return 1;
    const long x0 = std::max(0L, col), y0 = std::max(0L, row);
    const long x1 = std::min(m_width, col + source.m_width), y1 = std::min(m_height, row + source.m_height);
    if (x0 < x1 && y0 < y1) {
        dispatchPixel(m_type, [&](auto d) {
            using D = decltype(d);
            dispatchPixel(source.m_type, [&](auto s) {
                using S = decltype(s);
                using V = Calc2<S, D>;
                D* dst = reinterpret_cast<D*>(m_data.get());
                const S* src = reinterpret_cast<const S*>(source.m_data.get());
                for (long y = y0; y < y1; ++y) {
                    D* dr = dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
                    const S* sr = src + static_cast<std::size_t>(y - row) * static_cast<std::size_t>(source.m_width);
                    for (long x = x0; x < x1; ++x)
                        dr[x] = store<D>(static_cast<V>(sr[x - col]));
                }
            });
        });
    }
    pixelsChanged();
    return 0;
}

namespace {

/// Bilinear rotation by inverse mapping: output pixel (x, y) samples the source at
/// (sx0 + x c, sy0 + x s) with sx0, sy0 fixed per row; samples that need pixels outside the image
/// take 0 for them, samples further out are 0. Each row is split into the run whose 2 x 2
/// neighbourhoods lie wholly inside the image (no bounds tests) and the edges around it. The
/// output is produced in tiles: a tile's source pixels lie in a compact patch, so they stay in
/// the cache and the TLB, where a whole output row would walk across hundreds of source rows.
template <typename T>
void rotatePixels(const T* src, T* dst, long w, long h, double c, double s, double cx, double cy)
{
    using V = Calc<T>;
    const std::size_t cw = static_cast<std::size_t>(w);
    const double fw = static_cast<double>(w), fh = static_cast<double>(h);
    auto at = [&](long x, long y) -> V {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return V(0);
        return static_cast<V>(src[static_cast<std::size_t>(y) * cw + static_cast<std::size_t>(x)]);
    };
    auto lerp = [](V p00, V p10, V p01, V p11, V u, V v) {
        const V top = p00 + u * (p10 - p00);
        const V bottom = p01 + u * (p11 - p01);
        return store<T>(top + v * (bottom - top));
    };
    // Per row: the source position of column 0 (it moves by (c, s) per column) and the run
    // [xa, xb) of columns whose neighbourhood lies wholly inside: 0 <= sx < w - 1 and
    // 0 <= sy < h - 1. Both positions are monotonic in x, so these columns form one run; its ends
    // are estimated, then settled by the exact test.
    struct Row {
        double sx0, sy0;
        long xa, xb;
    };
    std::vector<Row> rows(static_cast<std::size_t>(h));
    for (long y = 0; y < h; ++y) {
        const double dy = static_cast<double>(y) - cy;
        Row& r = rows[static_cast<std::size_t>(y)];
        r.sx0 = cx - cx * c - dy * s;
        r.sy0 = cy - cx * s + dy * c;
        auto inside = [&](long x) {
            const double sx = r.sx0 + static_cast<double>(x) * c;
            const double sy = r.sy0 + static_cast<double>(x) * s;
            return sx >= 0.0 && sy >= 0.0 && sx < fw - 1.0 && sy < fh - 1.0;
        };
        double lo = 0.0, hi = fw;
        auto limit = [&](double p0, double step, double bound) {
            // Columns with 0 <= p0 + x step < bound.
            if (step > 0.0) {
                lo = std::max(lo, -p0 / step);
                hi = std::min(hi, (bound - p0) / step);
            } else if (step < 0.0) {
                lo = std::max(lo, (bound - p0) / step);
                hi = std::min(hi, -p0 / step);
            } else if (!(p0 >= 0.0 && p0 < bound)) {
                hi = lo;
            }
        };
        limit(r.sx0, c, fw - 1.0);
        limit(r.sy0, s, fh - 1.0);
        long xa = 0, xb = 0;
        if (hi > lo) {
            xa = static_cast<long>(std::clamp(std::ceil(lo), 0.0, fw));
            xb = static_cast<long>(std::clamp(std::ceil(hi), 0.0, fw));
        }
        while (xa < xb && !inside(xa))
            ++xa;
        while (xb > xa && !inside(xb - 1))
            --xb;
        while (xa > 0 && xa < xb && inside(xa - 1))
            --xa;
        while (xb < w && xb > xa && inside(xb))
            ++xb;
        r.xa = xa;
        r.xb = std::max(xa, xb);
    }
    constexpr long TileW = 64, TileH = 32, Block = 64;
    // Rows of tiles in bands: output pixels are independent, so the split changes nothing.
    const std::size_t tileRows = static_cast<std::size_t>((h + TileH - 1) / TileH);
    const std::size_t bands = std::min(tileRows, bandCount(cw * static_cast<std::size_t>(h), BandKind::Compute));
    runBands(bands, [&](std::size_t band) {
        V fu[Block], fv[Block];
        int32_t col[Block], row[Block];
        T upper[2 * Block], lower[2 * Block]; // (left, right) neighbour pairs of the rows above and below
        const long tyEnd = std::min(h, static_cast<long>(bandStart(band + 1, bands, tileRows)) * TileH);
        for (long ty = static_cast<long>(bandStart(band, bands, tileRows)) * TileH; ty < tyEnd; ty += TileH) {
            const long ty1 = std::min(h, ty + TileH);
            for (long tx = 0; tx < w; tx += TileW) {
                const long tx1 = std::min(w, tx + TileW);
                for (long y = ty; y < ty1; ++y) {
                    const Row& r = rows[static_cast<std::size_t>(y)];
                    T* out = dst + static_cast<std::size_t>(y) * cw;
                    auto edge = [&](long x) {
                        const double sx = r.sx0 + static_cast<double>(x) * c;
                        const double sy = r.sy0 + static_cast<double>(x) * s;
                        if (!(sx > -1.0 && sy > -1.0 && sx < fw && sy < fh)) {
                            out[x] = T(0);
                            return;
                        }
                        // Floor without a library call: sx, sy > -1 here, so truncation is off by one at most.
                        long ix = static_cast<long>(sx), iy = static_cast<long>(sy);
                        ix -= sx < static_cast<double>(ix) ? 1 : 0;
                        iy -= sy < static_cast<double>(iy) ? 1 : 0;
                        const V u = static_cast<V>(sx - static_cast<double>(ix));
                        const V v = static_cast<V>(sy - static_cast<double>(iy));
                        out[x] = lerp(at(ix, iy), at(ix + 1, iy), at(ix, iy + 1), at(ix + 1, iy + 1), u, v);
                    };
                    const long a = std::clamp(r.xa, tx, tx1), b = std::clamp(r.xb, tx, tx1);
                    for (long x = tx; x < a; ++x)
                        edge(x);
                    // The run in blocks: positions and fractions in a vectorised pass, the four
                    // neighbours gathered, then the interpolation in a vectorised pass.
                    for (long x0 = a; x0 < b; x0 += Block) {
                        const int32_t m = static_cast<int32_t>(std::min(Block, b - x0));
                        // A run needs w, h >= 2, and the buffer limit then keeps both below 2^31:
                        // columns and source positions fit 32-bit integers, which vectorise.
                        const int32_t first = static_cast<int32_t>(x0);
                        for (int32_t i = 0; i < m; ++i) {
                            const double sx = r.sx0 + static_cast<double>(first + i) * c;
                            const double sy = r.sy0 + static_cast<double>(first + i) * s;
                            // Both are >= 0: truncation is the floor.
                            const int32_t ix = static_cast<int32_t>(sx), iy = static_cast<int32_t>(sy);
                            fu[i] = static_cast<V>(sx - static_cast<double>(ix));
                            fv[i] = static_cast<V>(sy - static_cast<double>(iy));
                            col[i] = ix;
                            row[i] = iy;
                        }
                        // Each neighbour pair of a row is one load and one store.
                        for (int32_t i = 0; i < m; ++i) {
                            const T* r0 = src + static_cast<std::size_t>(row[i]) * cw + static_cast<std::size_t>(col[i]);
                            std::memcpy(upper + 2 * i, r0, 2 * sizeof(T));
                            std::memcpy(lower + 2 * i, r0 + cw, 2 * sizeof(T));
                        }
                        T* o = out + x0;
                        for (int32_t i = 0; i < m; ++i) {
                            const V p00 = static_cast<V>(upper[2 * i]), p10 = static_cast<V>(upper[2 * i + 1]);
                            const V p01 = static_cast<V>(lower[2 * i]), p11 = static_cast<V>(lower[2 * i + 1]);
                            const V top = p00 + fu[i] * (p10 - p00);
                            const V bottom = p01 + fu[i] * (p11 - p01);
                            // Between the smallest and largest neighbour: never negative or NaN for
                            // unsigned pixels.
                            o[i] = storeNonNegative<T>(top + fv[i] * (bottom - top));
                        }
                    }
                    for (long x = b; x < tx1; ++x)
                        edge(x);
                }
            }
        }
    });
}

} // namespace

int CILImage::Rotate(double angle, bool)
{
    if (!m_data)
        return 1;
    auto data = newPixelBuffer(m_type, m_width, m_height);
    if (!data)
        return 1;
    // Inverse mapping: for each output pixel, the source position rotated back. With y pointing
    // down, an on-screen counter-clockwise turn by a maps source (x, y) to
    // (cx + dx cos a + dy sin a, cy - dx sin a + dy cos a).
    const double a = angle * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = (static_cast<double>(m_width) - 1.0) * 0.5;
    const double cy = (static_cast<double>(m_height) - 1.0) * 0.5;
    dispatchPixel(m_type, [&](auto tag) {
        using T = decltype(tag);
        rotatePixels(reinterpret_cast<const T*>(m_data.get()), reinterpret_cast<T*>(data.get()), m_width, m_height,
                     c, s, cx, cy);
    });
    m_data = std::move(data);
    pixelsChanged();
    return 0;
}

namespace {

/// Quarter turn: new (x', y') takes old (y', H - 1 - x') when clockwise, (W - 1 - y', x') otherwise.
template <typename T>
void quarter(const T* src, long w, long h, T* dst, bool clockwise)
{
    // Output is h wide and w tall.
    for (long y = 0; y < w; ++y) {
        T* d = dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(h);
        for (long x = 0; x < h; ++x) {
            const long sx = clockwise ? y : w - 1 - y;
            const long sy = clockwise ? h - 1 - x : x;
            d[x] = src[static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx)];
        }
    }
}

} // namespace

void CILImage::quarterTurn(bool clockwise)
{
    if (!m_data)
        return;
    auto data = newPixelBuffer(m_type, m_height, m_width);
    if (!data)
        return;
    dispatchPixel(m_type, [&](auto tag) {
        using T = decltype(tag);
        quarter(reinterpret_cast<const T*>(m_data.get()), m_width, m_height, reinterpret_cast<T*>(data.get()), clockwise);
    });
    adopt(std::move(data), m_type, m_height, m_width);
}

void CILImage::RotateLeft()
{
    quarterTurn(false);
}

void CILImage::RotateRight()
{
    quarterTurn(true);
}

void CILImage::Flip()
{
    if (!m_data)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(get_reqsizefortype(m_type));
    std::vector<unsigned char> tmp(rowBytes);
    for (long y = 0; y < m_height / 2; ++y) {
        unsigned char* a = m_data.get() + static_cast<std::size_t>(y) * rowBytes;
        unsigned char* b = m_data.get() + static_cast<std::size_t>(m_height - 1 - y) * rowBytes;
        std::memcpy(tmp.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, tmp.data(), rowBytes);
    }
    pixelsChanged();
}

int CILImage::Flip(CILImage& out) const
{
    if (!m_data)
        return 1;
    CILImage copy(*this);
    copy.Flip();
    out = std::move(copy);
    return 0;
}

void CILImage::Mirror()
{
    if (!m_data)
        return;
    dispatchPixel(m_type, [&](auto tag) {
        using T = decltype(tag);
        T* p = reinterpret_cast<T*>(m_data.get());
        for (long y = 0; y < m_height; ++y) {
            T* r = p + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
            std::reverse(r, r + m_width);
        }
    });
    pixelsChanged();
}

int CILImage::clipCorners(double value, int n)
{
    if (!m_data || n < 0)
        return 1;
    dispatchPixel(m_type, [&](auto tag) {
        using T = decltype(tag);
        T* p = reinterpret_cast<T*>(m_data.get());
        const T v = store<T>(value);
        for (long y = 0; y < m_height; ++y) {
            T* r = p + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
            const long top = n - y;                 // x + y < n
            const long bottom = n - (m_height - 1 - y);
            const long k = std::min(m_width, std::max({0L, top, bottom}));
            std::fill(r, r + k, v);
            std::fill(r + (m_width - k), r + m_width, v);
        }
    });
    pixelsChanged();
    return 0;
}
