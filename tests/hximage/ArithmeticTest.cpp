/*
 * Checks pixel arithmetic on tiny images whose results can be worked out by hand: image with
 * image, image with scalar, the operators that return a new image, and polynomial evaluation. The
 * two table tests build fresh operands for each row, apply one compound operator in place and
 * compare the whole pixel list exactly. The remaining tests cover mismatched sizes, unchanged
 * operands and rejected arguments.
 */
#include "ImageTestUtil.h"

#include <cmath>

using namespace hximagetest;

TEST(Arithmetic, ImageWithImage_TableOfOperations)
{
    struct Case { char op; HXSDataTypes a, b; std::vector<double> lhs, rhs, out; };
    const Case cases[] = {
        {'+', HXS_DT_FLOAT, HXS_DT_FLOAT, {1, 2.5, -3}, {1, 1, 1}, {2, 3.5, -2}},
        {'-', HXS_DT_UINT16, HXS_DT_UINT16, {5, 3, 65535}, {7, 1, 0}, {0, 2, 65535}},
        {'*', HXS_DT_FLOAT, HXS_DT_UINT8, {2.5, 7, -1}, {0, 1, 1}, {0, 7, -1}},      // float x mask
        {'/', HXS_DT_FLOAT, HXS_DT_FLOAT, {6, 5, 0}, {3, 0, 0}, {2, 0, 0}},          // x / 0 = 0
        {'/', HXS_DT_UINT8, HXS_DT_UINT8, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}},          // mask / mask
        {'+', HXS_DT_UINT8, HXS_DT_UINT8, {200, 100, 0}, {100, 100, 0}, {255, 200, 0}}, // 8-bit saturates
        {'-', HXS_DT_UINT8, HXS_DT_UINT8, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}},          // A -= C on masks
        {'*', HXS_DT_DOUBLE, HXS_DT_INT64, {0.5, 2, 3}, {4, 5, 6}, {2, 10, 18}},
    };
    for (const Case& c : cases) {
        CILImage a = makeImage(c.a, 3, 1);
        CILImage b = makeImage(c.b, 3, 1);
        for (long i = 0; i < 3; ++i) {
            a.setValue(0, i, c.lhs[static_cast<std::size_t>(i)]);
            b.setValue(0, i, c.rhs[static_cast<std::size_t>(i)]);
        }
        switch (c.op) {
        case '+': a += b; break;
        case '-': a -= b; break;
        case '*': a *= b; break;
        default: a /= b; break;
        }
        // The result keeps the left operand's type, so 200 + 100 on 8-bit pixels has to fit back
        // into 8 bits and ends at 255, and a float image times a mask stays float.
        EXPECT_EQ(a.getDataType(), c.a);
        EXPECT_EQ(pixels(a), c.out) << c.op << " " << c.a << "/" << c.b;
    }
}

TEST(Arithmetic, DifferentSizes_LeaveImageUnchanged)
{
    // Both images hold two pixels but differ in shape, so comparing pixel counts alone would let
    // the operation through.
    CILImage a = makeImage(HXS_DT_FLOAT, 2, 1, {1, 2});
    CILImage b = makeImage(HXS_DT_FLOAT, 1, 2, {5, 5});
    a += b;
    a *= b;
    EXPECT_EQ(pixels(a), (std::vector<double>{1, 2}));
    // The binary operator reports the mismatch through an image without data.
    EXPECT_FALSE((a + b).hasData());
}

TEST(Arithmetic, WithScalar_TableOfOperations)
{
    struct Case { HXSDataTypes t; char op; double value; std::vector<double> in, out; };
    // Results are exact in binary, so equality needs no tolerance. In the halving row 5 * 0.5 =
    // 2.5 must give 3; rounding halves to even would give 2.
    const Case cases[] = {
        {HXS_DT_UINT8, '*', 5.0, {10, 60, 0}, {50, 255, 0}}, // saturating 8-bit scaling
        {HXS_DT_UINT16, '+', 20.0, {0, 65530, 1}, {20, 65535, 21}},
        {HXS_DT_FLOAT, '/', 4.0, {1, 2, -8}, {0.25, 0.5, -2}},
        {HXS_DT_FLOAT, '/', 0.0, {1, 2, -8}, {0, 0, 0}},
        {HXS_DT_DOUBLE, '-', 0.5, {1, 0, -1}, {0.5, -0.5, -1.5}},
        {HXS_DT_UINT16, '*', 0.5, {3, 5, 65535}, {2, 3, 32768}}, // halves round up
        {HXS_DT_UINT16, '-', 5.0, {3, 65535, 5}, {0, 65530, 0}}, // clamped at 0
    };
    for (const Case& c : cases) {
        CILImage img = makeImage(c.t, 3, 1);
        for (long i = 0; i < 3; ++i)
            img.setValue(0, i, c.in[static_cast<std::size_t>(i)]);
        switch (c.op) {
        case '+': img += c.value; break;
        case '-': img -= c.value; break;
        case '*': img *= c.value; break;
        default: img /= c.value; break;
        }
        EXPECT_EQ(pixels(img), c.out) << c.t << c.op << c.value;
    }
}

TEST(Arithmetic, BinaryOperators_GiveNewImages)
{
    const CILImage a = makeImage(HXS_DT_DOUBLE, 2, 1, {3, 4});
    const CILImage b = makeImage(HXS_DT_DOUBLE, 2, 1, {1, 2});
    EXPECT_EQ(pixels(a + b), (std::vector<double>{4, 6}));
    EXPECT_EQ(pixels(a - b), (std::vector<double>{2, 2}));
    EXPECT_EQ(pixels(a * b), (std::vector<double>{3, 8}));
    // Read after all three operators to show that none of them wrote into its left operand.
    EXPECT_EQ(pixels(a), (std::vector<double>{3, 4}));
    const CILImage mask = makeImage(HXS_DT_UINT8, 3, 1, {0, 1, 1});
    const CILImage work = 1L - mask;
    EXPECT_EQ(pixels(work), (std::vector<double>{1, 0, 0}));
    EXPECT_DOUBLE_EQ(work.Mean(), 1.0 / 3.0);
}

TEST(Arithmetic, PolynomialAdd_EvaluatesOnEveryPixel)
{
    CILImage r = makeImage(HXS_DT_FLOAT, 3, 1, {0, 1, 2});
    // Coefficients run from the constant term upwards: pixel 2 gives 1 + 0.5*2 + 0.25*4 + 0.125*8
    // = 4.
    const double c[4] = {1.0, 0.5, 0.25, 0.125};
    ASSERT_EQ(r.polynomialAdd(c, 4), 0);
    EXPECT_EQ(pixels(r), (std::vector<double>{1, 1.875, 4}));
    const float c5[5] = {1.f, 0.f, 0.f, 0.f, 1.f};
    ASSERT_EQ(r.polynomialAdd(c5, 5), 0);
    // The second call works on the first call's output: pixel 0 already holds 1, so 1 + 1^4 = 2.
    EXPECT_DOUBLE_EQ(at(r, 0, 0), 2.0);
    EXPECT_NE(r.polynomialAdd(c, 0), 0);
    // The cast settles the coefficient type, which a bare nullptr would leave open between double
    // and float.
    EXPECT_NE(r.polynomialAdd(static_cast<const double*>(nullptr), 4), 0);
}
