// Crop, embed, rotation, quarter turns, flips and corner clipping.

#include "hximage/CILImage.h"

#include "core/PixelBuffer_p.h"
#include "core/PixelDispatch_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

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
    auto data = newPixelBuffer(m_type, w, h);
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
        using V = Calc<T>;
        const T* src = reinterpret_cast<const T*>(m_data.get());
        T* dst = reinterpret_cast<T*>(data.get());
        const long w = m_width, h = m_height;
        auto at = [&](long x, long y) -> V {
            if (x < 0 || y < 0 || x >= w || y >= h)
                return V(0);
            return static_cast<V>(src[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]);
        };
        for (long y = 0; y < h; ++y) {
            const double dy = static_cast<double>(y) - cy;
            // Source position of column 0; it moves by (c, s) per column.
            const double sx0 = cx - cx * c - dy * s;
            const double sy0 = cy - cx * s + dy * c;
            T* out = dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (long x = 0; x < w; ++x) {
                const double sx = sx0 + static_cast<double>(x) * c;
                const double sy = sy0 + static_cast<double>(x) * s;
                if (!(sx > -1.0 && sy > -1.0 && sx < static_cast<double>(w) && sy < static_cast<double>(h))) {
                    out[x] = T(0);
                    continue;
                }
                // Floor without a library call: sx, sy > -1 here, so truncation is off by one at most.
                long ix = static_cast<long>(sx), iy = static_cast<long>(sy);
                ix -= sx < static_cast<double>(ix) ? 1 : 0;
                iy -= sy < static_cast<double>(iy) ? 1 : 0;
                const V u = static_cast<V>(sx - static_cast<double>(ix)), v = static_cast<V>(sy - static_cast<double>(iy));
                V p00, p10, p01, p11;
                if (ix >= 0 && iy >= 0 && ix + 1 < w && iy + 1 < h) {
                    const T* r0 = src + static_cast<std::size_t>(iy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(ix);
                    const T* r1 = r0 + w;
                    p00 = static_cast<V>(r0[0]);
                    p10 = static_cast<V>(r0[1]);
                    p01 = static_cast<V>(r1[0]);
                    p11 = static_cast<V>(r1[1]);
                } else {
                    p00 = at(ix, iy);
                    p10 = at(ix + 1, iy);
                    p01 = at(ix, iy + 1);
                    p11 = at(ix + 1, iy + 1);
                }
                const V top = p00 + u * (p10 - p00);
                const V bottom = p01 + u * (p11 - p01);
                out[x] = store<T>(top + v * (bottom - top));
            }
        }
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
