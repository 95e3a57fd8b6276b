#pragma once
// Small helpers shared by the image tests: building images from value lists and reading them back.

#include "hximage/CILImage.h"
#include "hximage/ILRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace hximagetest {

/// The bits of a double, so that a zero's sign and every last bit count.
inline uint64_t bits(double v)
{
    uint64_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

/// An image of \a type, \a w x \a h, filled row by row from \a values (missing values stay 0).
inline CILImage makeImage(HXSDataTypes type, long w, long h, std::initializer_list<double> values = {})
{
    CILImage img;
    EXPECT_TRUE(img.InitWithType(type, w, h));
    long i = 0;
    for (double v : values) {
        EXPECT_EQ(img.setValue(i / w, i % w, v), 0);
        ++i;
    }
    return img;
}

/// An image whose pixel (x, y) is f(x, y).
template <typename F>
CILImage makeImageFn(HXSDataTypes type, long w, long h, F f)
{
    CILImage img;
    EXPECT_TRUE(img.InitWithType(type, w, h));
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            img.setValue(y, x, static_cast<double>(f(x, y)));
    return img;
}

/// Every pixel as double, row by row.
inline std::vector<double> pixels(const CILImage& img)
{
    std::vector<double> out;
    for (long y = 0; y < img.getHeight(); ++y)
        for (long x = 0; x < img.getWidth(); ++x) {
            double v = 0;
            img.getValue(y, x, v);
            out.push_back(v);
        }
    return out;
}

inline double at(const CILImage& img, long x, long y)
{
    double v = -12345;
    img.getValue(y, x, v);
    return v;
}

inline double total(const CILImage& img)
{
    double s = 0;
    for (double v : pixels(img))
        s += v;
    return s;
}

/// The bytes of an image's pixels with its type and size in front.
inline std::string bytesOf(const CILImage& img)
{
    std::string out = std::to_string(img.getDataType()) + ":" + std::to_string(img.getWidth()) + "x"
                      + std::to_string(img.getHeight()) + ":";
    if (img.hasData())
        out.append(static_cast<const char*>(img.get_data()), img.getDataSize());
    return out;
}

/// Allows or forbids the wide vector units for its lifetime; allowed again afterwards.
struct WideUnits {
    explicit WideUnits(bool allowed) { ILRuntime::setWideVectorsAllowed(allowed); }
    ~WideUnits() { ILRuntime::setWideVectorsAllowed(true); }
    WideUnits(const WideUnits&) = delete;
    WideUnits& operator=(const WideUnits&) = delete;
};

constexpr HXSDataTypes AllTypes[] = {HXS_DT_UINT8, HXS_DT_UINT16, HXS_DT_INT64, HXS_DT_FLOAT, HXS_DT_DOUBLE};

} // namespace hximagetest
