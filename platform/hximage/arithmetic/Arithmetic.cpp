// Element-wise arithmetic with images and numbers, and the polynomial of the pixel values.

#include "hximage/CILImage.h"

#include "core/PixelDispatch_p.h"
#include "core/WideKernels_p.h"
#include "parallel/Bands_p.h"

#include <algorithm>
#include <limits>
#include <type_traits>

using namespace hximage_impl;

namespace {

enum class Op { Add, Sub, Mul, Div };

template <Op O, typename V>
inline V apply(V a, V b)
{
    if constexpr (O == Op::Add) return a + b;
    else if constexpr (O == Op::Sub) return a - b;
    else if constexpr (O == Op::Mul) return a * b;
    else return b != V(0) ? a / b : V(0);
}

template <Op O, typename A, typename B>
void imageOp(A* a, const B* b, std::size_t n)
{
    if constexpr (std::is_same_v<A, B> && SmallUnsigned<A> && (O == Op::Add || O == Op::Sub)) {
        // Saturating integer sums and differences: exact, and a single vector instruction each.
        constexpr A hi = std::numeric_limits<A>::max();
        for (std::size_t i = 0; i < n; ++i) {
            if constexpr (O == Op::Add) {
                const A s = static_cast<A>(a[i] + b[i]); // wraps; a wrapped sum is below a
                a[i] = s < a[i] ? hi : s;
            } else {
                a[i] = static_cast<A>(a[i] > b[i] ? a[i] - b[i] : 0);
            }
        }
    } else {
        using V = Calc2<A, B>;
        for (std::size_t i = 0; i < n; ++i)
            a[i] = store<A>(apply<O, V>(static_cast<V>(a[i]), static_cast<V>(b[i])));
    }
}

/// Runs \a f(begin, end) over [0, n) in bands on large images (pixels are independent, so the
/// split changes nothing).
template <typename F>
void inBands(std::size_t n, F f)
{
    const std::size_t bands = bandCount(n, BandKind::Streaming);
    runBands(bands, [&](std::size_t b) { f(bandStart(b, bands, n), bandStart(b + 1, bands, n)); }, n, BandKind::Streaming);
}

/// An operation of the form x * mul + add in float, for the wide kernel of 16-bit pixels. Every
/// scalar operation is one: a sum (mul 1), a product (add 0; a product of -0 plus 0 stores the
/// same pixel), a difference from a number (mul -1). Each gives the same float as the single
/// operation, as a sum and a difference are exact with a factor of 1.
struct Affine {
    float mul = 1.0f;
    float add = 0.0f;
};

/// Applies \a op to every pixel and stores the result. For 8- and 16-bit pixels the results of
/// the smallest and largest possible pixel bound all others (every operation here is monotonic in
/// the pixel, and so is rounding): when they lie in the type's range no clamp is needed, when they
/// are not negative only the upper one is. The stored values are the same either way. \a affine,
/// when given, is op as x * mul + add: 16-bit pixels then take the wide kernel when it is in use.
template <typename A, typename Fn>
void mapPixels(A* a, std::size_t n, Fn op, const Affine* affine = nullptr)
{
    using V = Calc<A>;
#if HXIMAGE_WIDE_KERNELS
    if constexpr (std::is_same_v<A, uint16_t>) {
        if (affine && useWide()) {
            constexpr V top = static_cast<V>(std::numeric_limits<A>::max());
            const V r0 = op(V(0)), r1 = op(top);
            const U16Store mode = r0 >= V(0) && r1 >= V(0) && r0 <= top && r1 <= top ? U16Store::InRange
                                  : r0 >= V(0) && r1 >= V(0)                        ? U16Store::NonNegative
                                                                                     : U16Store::Full;
            const Affine f = *affine;
            inBands(n, [a, f, mode](std::size_t b, std::size_t e) { wide::affineU16(a + b, e - b, f.mul, f.add, mode); });
            return;
        }
    }
#endif
    (void)affine;
    if constexpr (SmallUnsigned<A>) {
        constexpr V top = static_cast<V>(std::numeric_limits<A>::max());
        const V r0 = op(V(0)), r1 = op(top);
        if (r0 >= V(0) && r1 >= V(0) && r0 <= top && r1 <= top) {
            inBands(n, [a, op](std::size_t b, std::size_t e) {
                for (std::size_t i = b; i < e; ++i)
                    a[i] = storeInRange<A>(op(static_cast<V>(a[i])));
            });
            return;
        }
        if (r0 >= V(0) && r1 >= V(0)) {
            inBands(n, [a, op](std::size_t b, std::size_t e) {
                for (std::size_t i = b; i < e; ++i)
                    a[i] = storeNonNegative<A>(op(static_cast<V>(a[i])));
            });
            return;
        }
    }
    inBands(n, [a, op](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e; ++i)
            a[i] = store<A>(op(static_cast<V>(a[i])));
    });
}

template <Op O, typename A>
void scalarOp(A* a, double value, std::size_t n)
{
    using V = Calc<A>;
    if constexpr (O == Op::Div) {
        if (value == 0.0) {
            std::fill(a, a + n, A(0));
            return;
        }
    }
    if constexpr (O == Op::Mul || O == Op::Div) {
        if constexpr (std::is_same_v<V, float>) {
            // Multiply in float; a reciprocal keeps the loop a plain product.
            const V f = static_cast<V>(O == Op::Mul ? value : 1.0 / value);
            const Affine affine{static_cast<float>(f), 0.0f};
            mapPixels(a, n, [f](V x) { return x * f; }, &affine);
            return;
        }
    }
    const V v = static_cast<V>(value);
    if constexpr (std::is_same_v<V, float> && (O == Op::Add || O == Op::Sub)) {
        const Affine affine{1.0f, O == Op::Add ? static_cast<float>(v) : -static_cast<float>(v)};
        mapPixels(a, n, [v](V x) { return apply<O, V>(x, v); }, &affine);
        return;
    }
    mapPixels(a, n, [v](V x) { return apply<O, V>(x, v); });
}

template <Op O>
bool runImageOp(HXSDataTypes ta, void* a, HXSDataTypes tb, const void* b, std::size_t n)
{
    return dispatchPixel(ta, [&](auto x) {
        using A = decltype(x);
        dispatchPixel(tb, [&](auto y) {
            using B = decltype(y);
            A* pa = static_cast<A*>(a);
            const B* pb = static_cast<const B*>(b);
            inBands(n, [pa, pb](std::size_t begin, std::size_t end) { imageOp<O>(pa + begin, pb + begin, end - begin); });
        });
    });
}

template <Op O>
bool runScalarOp(HXSDataTypes ta, void* a, double value, std::size_t n)
{
    return dispatchPixel(ta, [&](auto x) {
        using A = decltype(x);
        scalarOp<O>(static_cast<A*>(a), value, n);
    });
}

} // namespace

#define HX_IMAGE_OP(OPERATOR, OPCODE)                                                              \
    CILImage& CILImage::OPERATOR(const CILImage& other)                                            \
    {                                                                                              \
        if (m_data && other.m_data && other.m_width == m_width && other.m_height == m_height) {   \
            runImageOp<OPCODE>(m_type, m_data.get(), other.m_type, other.m_data.get(),             \
                               pixelCount(m_width, m_height));                                     \
            pixelsChanged();                                                                       \
        }                                                                                          \
        return *this;                                                                              \
    }                                                                                              \
    CILImage& CILImage::OPERATOR(double value)                                                     \
    {                                                                                              \
        if (m_data) {                                                                              \
            runScalarOp<OPCODE>(m_type, m_data.get(), value, pixelCount(m_width, m_height));       \
            pixelsChanged();                                                                       \
        }                                                                                          \
        return *this;                                                                              \
    }

HX_IMAGE_OP(operator+=, Op::Add)
HX_IMAGE_OP(operator-=, Op::Sub)
HX_IMAGE_OP(operator*=, Op::Mul)
HX_IMAGE_OP(operator/=, Op::Div)

#undef HX_IMAGE_OP

namespace {

CILImage binary(const CILImage& a, const CILImage& b, CILImage& (CILImage::*op)(const CILImage&))
{
    if (!a.hasData() || !b.hasData() || a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return CILImage();
    CILImage result(a);
    (result.*op)(b);
    return result;
}

} // namespace

CILImage operator+(const CILImage& a, const CILImage& b)
{
    return binary(a, b, &CILImage::operator+=);
}

CILImage operator-(const CILImage& a, const CILImage& b)
{
    return binary(a, b, &CILImage::operator-=);
}

CILImage operator*(const CILImage& a, const CILImage& b)
{
    return binary(a, b, &CILImage::operator*=);
}

CILImage operator-(long value, const CILImage& image)
{
    CILImage result(image);
    if (!result.hasData())
        return result;
    dispatchPixel(result.getDataType(), [&](auto tag) {
        using T = decltype(tag);
        using V = Calc<T>;
        const V v = static_cast<V>(value);
        const Affine affine{-1.0f, static_cast<float>(v)};
        mapPixels(static_cast<T*>(result.get_data()), pixelCount(result.getWidth(), result.getHeight()),
                  [v](V x) { return v - x; }, std::is_same_v<V, float> ? &affine : nullptr);
    });
    result.RefreshImageStats();
    result.setGLBufferDirty();
    return result;
}

int CILImage::polynomialAdd(const double* coefficients, int terms)
{
    if (!m_data || !coefficients || terms < 1 || terms > 16)
        return 1;
    const std::size_t n = pixelCount(m_width, m_height);
    dispatchPixel(m_type, [&](auto tag) {
        using T = decltype(tag);
        T* p = reinterpret_cast<T*>(m_data.get());
        for (std::size_t i = 0; i < n; ++i) {
            const double r = static_cast<double>(p[i]);
            double acc = coefficients[terms - 1];
            for (int k = terms - 2; k >= 0; --k)
                acc = acc * r + coefficients[k];
            p[i] = store<T>(acc);
        }
    });
    pixelsChanged();
    return 0;
}

int CILImage::polynomialAdd(const float* coefficients, int terms)
{
    if (!coefficients || terms < 1 || terms > 16)
        return 1;
    double c[16];
    for (int k = 0; k < terms; ++k)
        c[k] = coefficients[k];
    return polynomialAdd(c, terms);
}
