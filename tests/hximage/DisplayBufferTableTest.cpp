// Display buffers of linear palettes map whole rows at once (and fill the table of every 8- or
// 16-bit value the same way): every pixel must come out with the bytes the palette rule gives it
// pixel by pixel. The shader pixels still take the rule pixel by pixel, so they are the reference
// for the colours; the alpha follows the palette's own rule, and the gamma its table.

#include "ImageTestUtil.h"

#include "hximage/CILPalette.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace hximagetest;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct PaletteCase {
    std::string name;
    HXS_COLORTABLE_TYPES kind = HXS_CT_RAINBOW;
    double min = 10.0, max = 265.0;
    bool reversed = false, log = false, below = false, custom = false;
    int alphaMode = 0;
    float low = 0.0f, high = 1.0f;
};

CILPalette paletteOf(const PaletteCase& c)
{
    CILPalette p;
    p.SetColorTable(c.kind, c.min, c.max, c.reversed ? 1 : 0, c.log ? 1 : 0);
    if (c.custom) {
        // Seven entries: positions fall between entries far more often than with 256.
        SColorTable t{};
        t.nColors = 7;
        for (int i = 0; i < 7; ++i) {
            t.rgb[i][0] = static_cast<unsigned char>(30 * i + 5);
            t.rgb[i][1] = static_cast<unsigned char>(250 - 33 * i);
            t.rgb[i][2] = static_cast<unsigned char>((97 * i) % 256);
        }
        p.SetCustomColorTable(t, c.min, c.max);
    }
    p.setColorTableRange(c.low, c.high);
    p.setAlphaMode(c.alphaMode, 0.6);
    if (c.below)
        p.setColorForBelowMin(IL_PALRGB{1, 2, 3, 0});
    return p;
}

// The values that sit on the rule's edges for a palette of \a c's range: NaN, infinities, signed
// zeros, the range ends and their neighbours, values beyond them, the positions half way between
// two entries and their neighbours, and a spread across the range.
std::vector<double> edgeValues(const PaletteCase& c, int nEntries)
{
    std::vector<double> v = {kNaN, -kNaN, kInf, -kInf, 0.0, -0.0, 1e-300, -1e-300, 4.9e-324, 1e308, -1e308,
                             c.min, c.max, std::nextafter(c.min, -kInf), std::nextafter(c.min, kInf),
                             std::nextafter(c.max, -kInf), std::nextafter(c.max, kInf), c.min - 1000.0,
                             c.max + 1000.0, 2 * c.max, -c.max};
    const double span = c.max - c.min;
    for (int k = 0; k < nEntries; ++k) {
        const double t = (k + 0.5) / (nEntries - 1 > 0 ? nEntries - 1 : 1);
        const double x = c.min + t * span;
        v.insert(v.end(), {x, std::nextafter(x, -kInf), std::nextafter(x, kInf)});
    }
    for (int i = 0; i < 700; ++i)
        v.push_back(c.min - 0.1 * span + 1.2 * span * std::fmod(i * 0.61803398875, 1.0));
    return v;
}

// The bytes the gamma table gives channel byte \a b.
unsigned char gammaOf(unsigned char b, float gamma)
{
    const double g = gamma > 0.f ? 1.0 / static_cast<double>(gamma) : 1.0;
    return static_cast<unsigned char>(std::lround(255.0 * std::pow(b / 255.0, g)));
}

// Compares every pixel of \a img's display buffer with the rule pixel by pixel.
void expectBufferAsRule(CILImage& img, float gamma, const std::string& what)
{
    const long w = img.getWidth(), h = img.getHeight();
    img.setGamma(gamma);
    img.setGLBufferDirty();
    const bool rgba = img.getGLFormat() == HX_GL_RGBA;
    const std::size_t channels = rgba ? 4 : 3;
    const unsigned char* buf = img.getPixelsForGL(1);
    ASSERT_NE(buf, nullptr) << what;
    std::vector<unsigned char> shader(std::size_t(w) * std::size_t(h) * 3);
    ASSERT_EQ(img.getPixelsForShader(shader.data(), false), 0) << what;
    const CILPalette& p = *img.getPalette();
    int failures = 0;
    for (long y = 0; y < h && failures < 5; ++y)
        for (long x = 0; x < w && failures < 5; ++x) {
            double v = 0;
            img.getValue<double>(y, x, v);
            // Bottom row first in both buffers.
            const std::size_t at = std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x);
            const unsigned char* d = buf + at * channels;
            const unsigned char* s = shader.data() + at * 3;
            const int want[4] = {gammaOf(s[0], gamma), gammaOf(s[1], gamma), gammaOf(s[2], gamma), p.colorForValue(v).alpha};
            const int got[4] = {d[0], d[1], d[2], rgba ? d[3] : want[3]};
            if (std::vector<int>(got, got + 4) != std::vector<int>(want, want + 4)) {
                ++failures;
                ADD_FAILURE() << what << ": value " << v << " at (" << x << ", " << y << ") gives " << got[0] << ','
                              << got[1] << ',' << got[2] << ',' << got[3] << " instead of " << want[0] << ',' << want[1]
                              << ',' << want[2] << ',' << want[3];
            }
        }
}

// An image of \a type whose pixels take \a values in turn (whole-number types their rounded
// magnitudes, 3 for the values that are not finite).
CILImage edgeImage(HXSDataTypes type, long w, long h, const std::vector<double>& values)
{
    const bool floating = type == HXS_DT_DOUBLE || type == HXS_DT_FLOAT;
    return makeImageFn(type, w, h, [&](long x, long y) {
        double v = values[std::size_t(y * w + x) % values.size()];
        if (!floating)
            v = std::isfinite(v) ? std::fabs(std::round(v)) : 3.0;
        return v;
    });
}

std::vector<PaletteCase> paletteCases()
{
    std::vector<PaletteCase> cases;
    for (HXS_COLORTABLE_TYPES kind : {HXS_CT_GRAYS, HXS_CT_RAINBOW, HXS_CT_YELLOWHOT, HXS_CT_BLUEHOT, HXS_CT_BLUEREDGREEN,
                                      HXS_CT_PLANETEARTH, HXS_CT_TERRAIN, HXS_CT_RAINBOW2, HXS_CT_RED, HXS_CT_GREEN,
                                      HXS_CT_BLUE, HXS_CT_CYAN, HXS_CT_YELLOW, HXS_CT_MAGENTA, HXS_CT_ORANGE,
                                      HXS_CT_BLUEYELLOW, HXS_CT_GREENPINK, HXS_CT_EOSB, HXS_CT_JET}) {
        PaletteCase c;
        c.name = "kind " + std::to_string(static_cast<int>(kind));
        c.kind = kind;
        c.alphaMode = kind % 2;
        cases.push_back(c);
    }
    auto add = [&](std::string name, auto change) {
        PaletteCase c;
        c.name = std::move(name);
        change(c);
        cases.push_back(c);
    };
    add("reversed", [](PaletteCase& c) { c.reversed = true; });
    add("reversed transparent with below colour", [](PaletteCase& c) { c.reversed = c.below = true; c.alphaMode = 1; });
    add("part of the table", [](PaletteCase& c) { c.low = 0.2f; c.high = 0.7f; });
    add("part of the table backwards", [](PaletteCase& c) { c.low = 0.9f; c.high = 0.15f; c.alphaMode = 1; });
    add("one entry of the table", [](PaletteCase& c) { c.low = c.high = 0.5f; });
    add("custom seven entries", [](PaletteCase& c) { c.custom = true; });
    add("custom reversed transparent", [](PaletteCase& c) { c.custom = c.reversed = true; c.alphaMode = 1; });
    add("empty range", [](PaletteCase& c) { c.min = c.max = 40.0; c.alphaMode = 1; });
    add("backward range", [](PaletteCase& c) { c.min = 300.0; c.max = 20.0; });
    add("negative range", [](PaletteCase& c) { c.min = -7.25; c.max = -0.5; c.below = true; });
    add("range of 0 to 255", [](PaletteCase& c) { c.min = 0.0; c.max = 255.0; });
    add("tiny range", [](PaletteCase& c) { c.min = 1e-9; c.max = 3e-9; });
    add("log scale", [](PaletteCase& c) { c.log = true; c.min = 0.01; c.max = 5e4; });
    add("log scale reversed with below colour", [](PaletteCase& c) { c.log = c.reversed = c.below = true; c.alphaMode = 1; });
    return cases;
}

} // namespace

TEST(DisplayBufferTable, LinearRowsAndValueTables_GiveTheBytesOfThePixelRule)
{
    // Widths around the runs a row is mapped in and the vector lanes, in both buffer formats and
    // every floating and whole-number pixel type; gamma 1 and another.
    struct Shape {
        HXSDataTypes type;
        long w, h;
        bool rgba;
        float gamma;
    };
    const Shape shapes[] = {{HXS_DT_DOUBLE, 37, 23, true, 1.0f}, {HXS_DT_DOUBLE, 523, 3, false, 1.6f},
                            {HXS_DT_DOUBLE, 9, 7, true, 1.0f},   {HXS_DT_FLOAT, 257, 5, true, 0.7f},
                            {HXS_DT_FLOAT, 1, 1, false, 1.0f},   {HXS_DT_FLOAT, 15, 9, false, 1.0f},
                            {HXS_DT_INT64, 301, 4, true, 1.0f},  {HXS_DT_UINT16, 33, 17, true, 1.0f},
                            {HXS_DT_UINT8, 255, 3, false, 2.2f}};
    // Double and float rows take the wide kernel when the processor has it: both ways must follow
    // the rule.
    for (const bool wide : {true, false}) {
        WideUnits units(wide);
        for (const PaletteCase& c : paletteCases()) {
            const CILPalette p = paletteOf(c);
            const std::vector<double> values = edgeValues(c, p.getColorCount());
            for (const Shape& s : shapes) {
                CILImage img = edgeImage(s.type, s.w, s.h, values);
                ASSERT_TRUE(img.setGLFormat(s.rgba ? HX_GL_RGBA : HX_GL_RGB));
                img.setPalette(p);
                expectBufferAsRule(img, s.gamma,
                                   c.name + ", type " + std::to_string(static_cast<int>(s.type)) + ", " + std::to_string(s.w)
                                       + " x " + std::to_string(s.h) + (s.rgba ? " rgba" : " rgb")
                                       + (wide ? ", wide units" : ", plain"));
            }
        }
    }
}

TEST(DisplayBufferTable, LargeWholeNumberImages_TableOfEveryValueAsThePixelRule)
{
    // Large enough for the table of every value: each 16-bit value appears, on a 513-wide image
    // (rows not a multiple of anything), and 8-bit values over a palette range inside them.
    std::vector<PaletteCase> cases;
    for (const PaletteCase& c : paletteCases())
        if (c.name == "reversed transparent with below colour" || c.name == "part of the table backwards"
            || c.name == "custom seven entries" || c.name == "empty range" || c.name == "log scale" || c.name == "kind 26")
            cases.push_back(c);
    ASSERT_EQ(cases.size(), 6u);
    for (PaletteCase c : cases) {
        for (HXSDataTypes type : {HXS_DT_UINT16, HXS_DT_UINT8}) {
            if (!c.log && c.name != "empty range") {
                c.min = type == HXS_DT_UINT16 ? 1000.5 : 20.0;
                c.max = type == HXS_DT_UINT16 ? 60000.0 : 230.0;
            }
            const long w = 513, h = type == HXS_DT_UINT16 ? 512 : 600;
            CILImage img = makeImageFn(type, w, h, [&](long x, long y) {
                const long i = y * w + x;
                return type == HXS_DT_UINT16 ? (i * 7) % 65536 : (i * 13) % 256;
            });
            ASSERT_TRUE(img.setGLFormat(HX_GL_RGBA));
            img.setPalette(paletteOf(c));
            expectBufferAsRule(img, type == HXS_DT_UINT16 ? 1.0f : 1.8f, c.name + ", type " + std::to_string(static_cast<int>(type)));
        }
    }
}

namespace {

// The display bytes of \a img (its buffer as getPixelsForGL gives it).
std::vector<unsigned char> displayed(CILImage& img, int flipped = 1)
{
    const unsigned char* p = img.getPixelsForGL(flipped);
    const std::size_t channels = img.getGLFormat() == HX_GL_RGBA ? 4 : 3;
    const std::size_t n = std::size_t(img.getWidth()) * std::size_t(img.getHeight()) * channels;
    return p ? std::vector<unsigned char>(p, p + n) : std::vector<unsigned char>();
}

// Blends \a fg over a copy of \a bg twice: once as it is (a foreground whose buffer is out of date
// is mapped row by row as it is blended) and once after its buffer was built and stored (the
// stored bytes blended). Both pictures, the foreground's own bytes afterwards and a second blend
// at another fraction must be the same.
void expectMappedBlendAsStored(const CILImage& bg, const CILImage& fg, float fraction, int flipped, const std::string& what)
{
    CILImage mappedBg(bg), storedBg(bg);
    CILImage mappedFg(fg), storedFg(fg);
    ASSERT_NE(storedFg.getPixelsForGL(flipped), nullptr) << what;
    ASSERT_TRUE(mappedBg.blend(&mappedFg, fraction, flipped)) << what;
    ASSERT_TRUE(storedBg.blend(&storedFg, fraction, flipped)) << what;
    EXPECT_FALSE(mappedFg.isGLBufferDirty()) << what << ": the foreground would be mapped again when drawn";
    EXPECT_FALSE(mappedBg.isGLBufferDirty()) << what;
    const std::vector<unsigned char> got = displayed(mappedBg), want = displayed(storedBg);
    ASSERT_EQ(got.size(), want.size()) << what;
    std::size_t firstDiff = got.size();
    for (std::size_t i = 0; i < got.size() && firstDiff == got.size(); ++i)
        if (got[i] != want[i])
            firstDiff = i;
    EXPECT_EQ(firstDiff, got.size()) << what << ": the blended pictures differ first at byte " << firstDiff;
    EXPECT_EQ(displayed(mappedFg), displayed(storedFg)) << what << ": the foreground's own bytes";
    // Blended again at another fraction over fresh backgrounds: the foreground's bytes are those
    // of its pixels whichever way they were last made.
    CILImage againMapped(bg), againStored(bg);
    const float other = fraction > 0.5f ? fraction - 0.4f : fraction + 0.25f;
    ASSERT_TRUE(againMapped.blend(&mappedFg, other, flipped)) << what;
    ASSERT_TRUE(againStored.blend(&storedFg, other, flipped)) << what;
    EXPECT_EQ(displayed(againMapped), displayed(againStored)) << what << ": blended again at " << other;
}

} // namespace

// A blend maps a foreground whose display buffer is out of date row by row as it blends it,
// without storing the buffer: every palette, range, fraction, flip, alpha mode, pixel type and
// size (the foreground sampled coarser, finer or pixel on pixel, the background RGB or RGBA, small
// and large enough for the blend table and the worker bands) gives the bytes of blending the
// stored buffer.
TEST(DisplayBufferTable, BlendOfAForegroundMappedRowByRow_GivesTheBytesOfTheStoredBuffer)
{
    struct Shape {
        HXSDataTypes type;
        long fw, fh;  ///< the foreground
        long w, h;    ///< the background
        bool rgba;    ///< the background's format
        float gamma;
    };
    const Shape small[] = {{HXS_DT_DOUBLE, 37, 23, 37, 23, false, 1.0f}, {HXS_DT_DOUBLE, 37, 23, 64, 48, true, 1.6f},
                           {HXS_DT_FLOAT, 64, 48, 37, 23, false, 0.7f},  {HXS_DT_UINT16, 33, 17, 33, 17, true, 1.0f},
                           {HXS_DT_UINT8, 255, 3, 100, 7, false, 2.2f},  {HXS_DT_INT64, 5, 301, 5, 301, false, 1.0f}};
    const Shape large[] = {{HXS_DT_DOUBLE, 512, 512, 512, 512, false, 1.0f},
                           {HXS_DT_UINT16, 300, 200, 640, 480, true, 1.0f},
                           {HXS_DT_DOUBLE, 700, 600, 512, 520, false, 1.3f}};
    const float fractions[] = {0.0f, 1.0f / 3.0f, 0.5f, 0.85f, 1.0f, 1.5f};
    const std::vector<PaletteCase> cases = paletteCases();
    int nCase = 0;
    for (const PaletteCase& c : cases) {
        for (const bool opaqueAlpha : {false, true}) {
            CILPalette p = paletteOf(c);
            if (opaqueAlpha)  // a transparency mode whose shown pixels are fully opaque
                p.setAlphaMode(1, 1.0);
            const std::vector<double> values = edgeValues(c, p.getColorCount());
            const bool bLarge = nCase % 7 == 0;  // a spread of the cases on the large images
            for (const Shape& s : bLarge ? std::vector<Shape>(std::begin(large), std::end(large))
                                         : std::vector<Shape>(std::begin(small), std::end(small))) {
                CILImage fg = edgeImage(s.type, s.fw, s.fh, values);
                ASSERT_TRUE(fg.setGLFormat(HX_GL_RGBA));
                fg.setPalette(p);
                fg.setGamma(s.gamma);
                CILImage bg = makeImageFn(HXS_DT_UINT16, s.w, s.h, [&](long x, long y) { return (x * 37 + y * 1013) % 4096; });
                bg.setColorTable(HXS_CT_GRAYS, 0.0, 4095.0);
                ASSERT_TRUE(bg.setGLFormat(s.rgba ? HX_GL_RGBA : HX_GL_RGB));
                ASSERT_NE(bg.getPixelsForGL(0), nullptr);
                const float fraction = fractions[std::size_t(nCase) % std::size(fractions)];
                expectMappedBlendAsStored(bg, fg, fraction, nCase % 2,
                                          c.name + (opaqueAlpha ? " (opaque)" : "") + ", type "
                                              + std::to_string(static_cast<int>(s.type)) + ", " + std::to_string(s.fw) + " x "
                                              + std::to_string(s.fh) + " over " + std::to_string(s.w) + " x "
                                              + std::to_string(s.h) + ", fraction " + std::to_string(fraction));
                if (HasFatalFailure())
                    return;
            }
            ++nCase;
        }
    }
}

// An image with pixels blended over after a blend left its own buffer unstored is drawn from its
// pixels first, and an overlay target drawn without a new blend shows the foreground's bytes.
TEST(DisplayBufferTable, ImageLeftWithoutStoredBytes_IsBuiltFromItsPixelsWhenUsed)
{
    CILPalette p = paletteOf(paletteCases().front());
    CILImage fg = makeImageFn(HXS_DT_DOUBLE, 40, 30, [](long x, long y) { return 10.0 + 3.0 * x + 0.5 * y; });
    ASSERT_TRUE(fg.setGLFormat(HX_GL_RGBA));
    fg.setPalette(p);
    CILImage reference(fg);
    const std::vector<unsigned char> want = displayed(reference);
    CILImage bg = makeImageFn(HXS_DT_UINT8, 40, 30, [](long x, long y) { return (x + y) % 200; });
    bg.setColorTable(HXS_CT_GRAYS, 0.0, 255.0);
    ASSERT_TRUE(bg.blend(&fg, 0.5f, 1));
    // The mapped foreground, used as a background in turn: its own colours, then the blend.
    CILImage other = makeImageFn(HXS_DT_DOUBLE, 40, 30, [](long x, long) { return 20.0 + x; });
    ASSERT_TRUE(other.setGLFormat(HX_GL_RGBA));
    other.setPalette(p);
    CILImage otherStored(other);
    ASSERT_NE(otherStored.getPixelsForGL(1), nullptr);
    ASSERT_TRUE(fg.blend(&other, 0.4f, 1));
    ASSERT_TRUE(reference.blend(&otherStored, 0.4f, 1));
    EXPECT_EQ(displayed(fg), displayed(reference));
    EXPECT_NE(displayed(fg), want) << "the blend did not show";
}

// The wide kernel of the row mapping against the plain loop, byte for byte: every palette case, on
// double and float pixels of widths around its groups of eight and the runs of 256 a row is mapped
// in, each pixel's value shifted along the rows so that every edge value meets every lane; the
// display buffer built with either flip, and blends over RGB and RGBA backgrounds.
TEST(DisplayBufferTable, WideRowMapping_GivesThePlainBytes)
{
    {
        WideUnits units(true);
        if (!ILRuntime::wideVectors())
            GTEST_SKIP() << "the processor has no 256-bit vector units";
    }
    const long widths[] = {1, 7, 8, 9, 17, 255, 256, 257, 263};
    auto bytesOf = [](CILImage img, bool wide, int flipped) {
        WideUnits units(wide);
        img.setGLBufferDirty();
        return displayed(img, flipped);
    };
    for (const PaletteCase& c : paletteCases()) {
        const CILPalette p = paletteOf(c);
        std::vector<double> values = edgeValues(c, p.getColorCount());
        for (HXSDataTypes type : {HXS_DT_DOUBLE, HXS_DT_FLOAT}) {
            for (long w : widths) {
                const long h = 11;
                CILImage img = makeImageFn(type, w, h, [&](long x, long y) { return values[std::size_t(y * 13 + x * 5 + y) % values.size()]; });
                img.setPalette(p);
                for (const bool rgba : {true, false}) {
                    ASSERT_TRUE(img.setGLFormat(rgba ? HX_GL_RGBA : HX_GL_RGB));
                    for (int flipped : {0, 1}) {
                        const std::string what = c.name + ", type " + std::to_string(static_cast<int>(type)) + ", width "
                                                 + std::to_string(w) + (rgba ? " rgba" : " rgb") + ", flip " + std::to_string(flipped);
                        ASSERT_EQ(bytesOf(img, true, flipped), bytesOf(img, false, flipped)) << what;
                    }
                }
            }
        }
    }
    // Blends of a foreground mapped row by row (wide or plain) and of its stored bytes (built wide
    // or plain): partly transparent, fully transparent and opaque pixels at several opacities, on
    // widths with a remainder past the groups of eight, the foreground pixel on pixel or coarser,
    // the last case large enough for the worker bands and the blend table.
    struct BlendShape {
        long fw, fh, w, h;
    };
    const BlendShape shapes[] = {{37, 23, 37, 23}, {6, 5, 6, 5}, {37, 23, 64, 48}, {512, 512, 512, 512}};
    const float fractions[] = {0.0f, 1.0f / 3.0f, 0.6f, 1.0f, 1.5f};
    int nCase = 0;
    for (const PaletteCase& c : paletteCases()) {
        for (const bool opaqueAlpha : {false, true}) {
            CILPalette p = paletteOf(c);
            if (opaqueAlpha)  // a transparency mode whose shown pixels are fully opaque
                p.setAlphaMode(1, 1.0);
            const std::vector<double> values = edgeValues(c, p.getColorCount());
            for (const BlendShape& s : shapes) {
                if (s.w > 100 && nCase % 5 != 0)
                    continue;  // the large blend on a spread of the cases
                const float fraction = fractions[std::size_t(nCase) % std::size(fractions)];
                for (HXSDataTypes type : {HXS_DT_DOUBLE, HXS_DT_FLOAT}) {
                    CILImage fg = makeImageFn(type, s.fw, s.fh,
                                              [&](long x, long y) { return values[std::size_t(y * 3 + x) % values.size()]; });
                    ASSERT_TRUE(fg.setGLFormat(HX_GL_RGBA));
                    fg.setPalette(p);
                    for (const bool rgba : {false, true}) {
                        CILImage bg = makeImageFn(HXS_DT_UINT16, s.w, s.h, [&](long x, long y) { return (x * 37 + y * 1013) % 4096; });
                        bg.setColorTable(HXS_CT_GRAYS, 0.0, 4095.0);
                        ASSERT_TRUE(bg.setGLFormat(rgba ? HX_GL_RGBA : HX_GL_RGB));
                        ASSERT_NE(bg.getPixelsForGL(0), nullptr);
                        auto blended = [&](bool wide, bool stored) {
                            WideUnits units(wide);
                            CILImage b(bg), f(fg);
                            if (stored) {  // the foreground's stored bytes blended
                                EXPECT_NE(f.getPixelsForGL(0), nullptr);
                            }
                            EXPECT_TRUE(b.blend(&f, fraction, 0));
                            return displayed(b, 0);
                        };
                        const std::vector<unsigned char> want = blended(false, false);
                        const std::string what = c.name + (opaqueAlpha ? " (opaque)" : "") + ", type "
                                                 + std::to_string(static_cast<int>(type)) + ", " + std::to_string(s.fw) + " x "
                                                 + std::to_string(s.fh) + " over " + std::to_string(s.w) + " x "
                                                 + std::to_string(s.h) + (rgba ? " rgba" : " rgb") + ", fraction "
                                                 + std::to_string(fraction);
                        ASSERT_EQ(blended(true, false), want) << what;
                        ASSERT_EQ(blended(true, true), want) << what << ", stored foreground";
                    }
                }
            }
            ++nCase;
        }
    }
}
