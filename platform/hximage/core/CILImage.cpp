// The image object: construction, copies, cached statistics, constant fill and palette access.

#include "hximage/CILImage.h"

#include "core/PixelBuffer_p.h"
#include "core/PixelDispatch_p.h"

#include <algorithm>

using namespace hximage_impl;

CILImage::CILImage() = default;

CILImage::CILImage(const CILImage& other) = default;

// The pixel buffer is allocated by the base but not filled, so the caller has to write every pixel
// before reading one. m_glDirty starts true instead of being copied, because whatever was prepared
// for display belongs to the source's pixels.
CILImage::CILImage(const CILImage& other, UninitialisedPixels tag)
    : CILImageBase(other, tag), m_palette(other.m_palette), m_glFormat(other.m_glFormat),
      m_glBufferBytes(other.m_glBufferBytes), m_glDirty(true), m_gamma(other.m_gamma), m_tiffPath(other.m_tiffPath),
      m_pageCount(other.m_pageCount)
{
}

CILImage::CILImage(CILImage&& other) noexcept = default;

CILImage& CILImage::operator=(const CILImage& other) = default;

CILImage& CILImage::operator=(CILImage&& other) noexcept = default;

CILImage::~CILImage() = default;

// CILImageBase::pixelsChanged calls this after dropping the cached statistics, so every path that
// ends in adopt also marks the display buffer as out of date.
void CILImage::onPixelsChanged()
{
    m_glDirty = true;
}

// Narrowing to float loses digits above 2^24: a maximum of 16777217 reads as 16777216 here, while
// Max() returns it exactly.
float CILImage::getMax() const { return static_cast<float>(stats().max); }
float CILImage::getMin() const { return static_cast<float>(stats().min); }
double CILImage::Max() const { return stats().max; }
// Goes through statsMax, which can find the maximum alone; Max() makes the full cache pass when
// nothing is cached yet.
double CILImage::Maximum() const { return statsMax(); }
double CILImage::Min() const { return stats().min; }
double CILImage::getNonZeroMax() const { return stats().nonZeroMax; }
double CILImage::getNonZeroMin() const { return stats().nonZeroMin; }
double CILImage::nonZeroMax() const { return stats().nonZeroMax; }
double CILImage::nonZeroMin() const { return stats().nonZeroMin; }
double CILImage::Mean() const { return stats().mean; }

// The unnamed parameters are ignored. In maskBytes only bytes equal to 1 count, and it needs one
// byte per pixel; null falls back to the image's own statistics mask. Returns 0 on success, 1
// without info or pixels, 2 when no pixel counts.
int CILImage::imageStats(tagImageStatsInfo* info, bool, const char* maskBytes, int, int) const
{
    if (!info || !m_data)
        return 1;
    return computeStats(info, reinterpret_cast<const unsigned char*>(maskBytes));
}

void CILImage::setConstData(long value)
{
    setConstData(static_cast<double>(value));
}

void CILImage::setConstData(double value)
{
    if (!m_data)
        return;
    const std::size_t n = pixelCount(m_width, m_height);
    // The value is converted to the pixel type once, with clamping, so 300 fills an 8-bit image
    // with 255.
    dispatchPixel(m_type, [&](auto tag) {
        using T = decltype(tag);
        T* p = reinterpret_cast<T*>(m_data.get());
        std::fill(p, p + n, store<T>(value));
    });
    pixelsChanged();
}

bool CILImage::isOverlay() const { return false; }

bool CILImage::isGLBufferDirty() const { return m_glDirty; }

void CILImage::setGLBufferDirty() { m_glDirty = true; }

bool CILImage::isGLRgbBuf() const { return m_glBufferBytes > 0; }

void CILImage::setColorTable(HXS_COLORTABLE_TYPES kind, double min, double max)
{
    m_palette.SetColorTable(kind, min, max);
    m_glDirty = true;
}

void CILImage::setColorTable(HXS_COLORTABLE_TYPES kind)
{
    // Only the table changes; the display range in use is passed back in, so the brightness
    // mapping stays as it was.
    m_palette.SetColorTable(kind, m_palette.getDisplayMin(), m_palette.getDisplayMax());
    m_glDirty = true;
}

void CILImage::setCustomColorTable(SColorTable& table)
{
    m_palette.SetCustomColorTable(table, m_palette.getDisplayMin(), m_palette.getDisplayMax());
    m_glDirty = true;
}

void CILImage::setPalette(CILPalette palette)
{
    m_palette = std::move(palette);
    m_glDirty = true;
}

// The pointer refers to this image's own palette. Changes made through it do not set m_glDirty, so
// call setGLBufferDirty afterwards.
CILPalette* CILImage::getPalette() { return &m_palette; }

// Takes rows before cols, the reverse of the width, height order used by the calls inside.
bool CILImage::InitFromDICOMFile(const void* buffer, long rows, long cols, int bits)
{
    HXSDataTypes type = HXS_DT_NONE;
    if (bits == 16)
        type = HXS_DT_UINT16;
    else if (bits == 8)
        type = HXS_DT_UINT8;
    else if (bits == 32)
        type = HXS_DT_INT64;
    else
        return false;
    if (type == HXS_DT_INT64) {
        if (!buffer || !InitWithType(type, cols, rows))
            return false;
        const uint32_t* in = static_cast<const uint32_t*>(buffer);
        int64_t* out = static_cast<int64_t*>(get_data());
        const std::size_t n = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
        // Samples are read as unsigned 32-bit and widened, so 4294967295 stays positive.
        for (std::size_t i = 0; i < n; ++i)
            out[i] = in[i];
        // InitWithType reported its zeroed pixels; the samples were written after that, so the
        // change has to be reported again.
        pixelsChanged();
    } else if (!initWithData(type, cols, rows, buffer)) {
        return false;
    }
    setOriginalSize(cols, rows);
    return true;
}

// Type, size, pixels and statistics mask are left out; the result takes them from whatever is
// adopted into it later.
CILImage CILImage::withoutPixels() const
{
    CILImage copy;
    copy.setBinningFactor(binningFactor());
    copy.setLensDistortionCorrected(getLensDistortionCorrected());
    copy.setMirrored(isMirrored());
    copy.setColorImage(isColorImage());
    copy.setResolution(getXResolution(), getYResolution());
    copy.setResolutionUnit(getResolutionUnit());
    copy.setOriginalSize(getOriginalWidth(), getOriginalHeight());
    copy.m_palette = m_palette;
    copy.m_glFormat = m_glFormat;
    copy.m_gamma = m_gamma;
    copy.m_tiffPath = m_tiffPath;
    copy.m_pageCount = m_pageCount;
    return copy;
}

CILImage::Buffer CILImage::outputBuffer(CILImage& out, HXSDataTypes type, long w, long h) const
{
    // Out's buffer is reused only when out is another image, since this one is still being read as
    // the source. Until adopt or restoreBuffer runs, out has a size but no pixels, and the reused
    // buffer still holds old values.
    if (&out != this && out.m_data && out.m_type == type && out.m_width == w && out.m_height == h)
        return std::move(out.m_data);
    return newPixelBuffer(type, w, h);
}

void CILImage::restoreBuffer(CILImage& out, Buffer buffer)
{
    // Does nothing once out has received new pixels, so it can be called on every exit path.
    if (buffer && !out.m_data)
        out.m_data = std::move(buffer);
}

void CILImage::setCompositeSize(long width, long height)
{
    setSizeWithoutData(width, height);
}
