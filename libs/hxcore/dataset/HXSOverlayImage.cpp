/*
 * Combines two borrowed images into one RGB display buffer and answers data queries from those
 * images. setForeground and setBackground store the pointers and mark display buffers dirty;
 * overlay or blend then copies the background in through copyBackground and has the base class
 * draw the foreground on top. Statistics and the histogram go through statsSource, while line
 * profiles are first converted to the foreground's grid. Either source pointer may equal the
 * overlay itself, so the methods compare with this before forwarding; a forwarded virtual call
 * would otherwise re-enter the same method without end.
 */
#include "dataset/HXSOverlayImage.h"

#include "hximage/CILLineProfile.h"

#include <cstring>

CHXSOverlayImage::CHXSOverlayImage() = default;

CHXSOverlayImage::~CHXSOverlayImage() = default;

// ---- Virtual operations ---------------------------------------------------------------------------

const CILImage* CHXSOverlayImage::statsSource() const
{
    // The background is considered only when the foreground is null. A foreground that is the
    // overlay itself gives null here, even if a background is set.
    const CILImage* source = m_pLumin ? m_pLumin : m_pPhoto;
    return source != this ? source : nullptr;
}

bool CHXSOverlayImage::Histogram(CILHistogram& histogram) const
{
    const CILImage* source = statsSource();
    return source ? source->Histogram(histogram) : false;
}

int CHXSOverlayImage::lineProfile(CILLineProfile& profile) const
{
    // Without a usable foreground the profile goes to the background unscaled, because the overlay
    // takes its size from that image.
    if (!m_pLumin || m_pLumin == this)
        return m_pPhoto && m_pPhoto != this ? m_pPhoto->lineProfile(profile) : 0;
    const long width = getWidth();
    const long height = getHeight();
    // Both sizes are divisors below, so an overlay without a size returns 0 first.
    if (width <= 0 || height <= 0)
        return 0;
    // The profile is given in the overlay's (the background's) grid and measured on the
    // foreground, whose grid may be coarser.
    const double rx = double(m_pLumin->getWidth()) / double(width);
    const double ry = double(m_pLumin->getHeight()) / double(height);
    CILLineProfile adjusted(profile);
    switch (profile.lineType()) {
    case CILLineProfile::ColumnLine:
        // A line wider than the whole foreground is cut to the foreground's width and centred.
        // With a foreground 256 wide, a line width of 300 becomes 256 at column 128. Otherwise
        // only the position is scaled: with an overlay 1024 wide, rx is 0.25 and column 400
        // becomes 100.
        if (m_pLumin->getWidth() < profile.lineWidth()) {
            adjusted.setLineWidth(int(m_pLumin->getWidth()));
            adjusted.setLineNumber(int(m_pLumin->getWidth() / 2), CILLineProfile::ColumnLine);
        } else {
            adjusted.setLineNumber(int(rx * profile.lineNumber()), CILLineProfile::ColumnLine);
        }
        break;
    case CILLineProfile::RowLine:
        if (m_pLumin->getHeight() < profile.lineWidth()) {
            adjusted.setLineWidth(int(m_pLumin->getHeight()));
            adjusted.setLineNumber(int(m_pLumin->getHeight() / 2), CILLineProfile::RowLine);
        } else {
            adjusted.setLineNumber(int(ry * profile.lineNumber()), CILLineProfile::RowLine);
        }
        break;
    default:
        // Free lines have both end points scaled per axis, so their angle changes when rx and ry
        // differ.
        adjusted.setLinePoints(float(rx * profile.x1()), float(ry * profile.y1()), float(rx * profile.x2()),
                               float(ry * profile.y2()));
        break;
    }
    const int result = m_pLumin->lineProfile(adjusted);
    // The caller's profile is overwritten with the adjusted one, so its line position is now in
    // the foreground's grid. Start from overlay coordinates again before another call, or the
    // scaling is applied twice.
    profile = adjusted;
    return result;
}

float CHXSOverlayImage::getMax() const
{
    const CILImage* source = statsSource();
    return source ? source->getMax() : 0.f;
}

float CHXSOverlayImage::getMin() const
{
    const CILImage* source = statsSource();
    return source ? source->getMin() : 0.f;
}

double CHXSOverlayImage::Max() const
{
    const CILImage* source = statsSource();
    return source ? source->Max() : 0.0;
}

double CHXSOverlayImage::Min() const
{
    const CILImage* source = statsSource();
    return source ? source->Min() : 0.0;
}

double CHXSOverlayImage::Mean() const
{
    const CILImage* source = statsSource();
    return source ? source->Mean() : 0.0;
}

bool CHXSOverlayImage::isOverlay() const
{
    return true;
}

bool CHXSOverlayImage::isGLBufferDirty() const
{
    // Reporting dirty here also keeps the next line from calling this method on itself.
    if (m_pPhoto == this || m_pLumin == this)
        return true;
    return (m_pPhoto && m_pPhoto->isGLBufferDirty()) || (m_pLumin && m_pLumin->isGLBufferDirty());
}

void CHXSOverlayImage::setPalette(CILPalette palette)
{
    if (m_pLumin && m_pLumin != this)
        m_pLumin->setPalette(palette);
    else
        CILImage::setPalette(palette);
}

CILPalette* CHXSOverlayImage::getPalette()
{
    // The pointer comes from the current foreground, so fetch it again after setForeground.
    if (m_pLumin && m_pLumin != this)
        return m_pLumin->getPalette();
    return CILImage::getPalette();
}

// ---- Sources --------------------------------------------------------------------------------------

bool CHXSOverlayImage::setForeground(CILImage* pForeground, tag_eimagetype eType)
{
    // The format is tested before anything is stored, so a refused image leaves the previous
    // foreground and type in place. Null passes the test and clears the foreground.
    if (pForeground && pForeground->getGLFormat() != HX_GL_RGBA)
        return false;
    m_pLumin = pForeground;
    if (m_pLumin)
        m_pLumin->setGLBufferDirty();
    m_eForegroundType = eType;
    return true;
}

void CHXSOverlayImage::setBackground(CILImage* pBackground, tag_eimagetype eType)
{
    m_pPhoto = pBackground;
    // Null or the overlay itself is stored without touching the size, which then stays that of the
    // previous background. The RGB format is not checked here but in copyBackground, at drawing
    // time.
    if (m_pPhoto && m_pPhoto != this) {
        m_pPhoto->setGLBufferDirty();
        setCompositeSize(m_pPhoto->getWidth(), m_pPhoto->getHeight());
    }
    m_eBackgroundType = eType;
}

// ---- Drawing --------------------------------------------------------------------------------------

bool CHXSOverlayImage::copyBackground(int nFlipped)
{
    if (!m_pPhoto || m_pPhoto == this || m_pPhoto->getGLFormat() != HX_GL_RGB)
        return false;
    const unsigned char* source = m_pPhoto->getPixelsForGL(nFlipped);
    const long width = m_pPhoto->getWidth();
    const long height = m_pPhoto->getHeight();
    // The background may have changed size since setBackground, so the overlay follows it before
    // its buffer is sized.
    if (getWidth() != width || getHeight() != height)
        setCompositeSize(width, height);
    if (!source || width <= 0 || height <= 0)
        return false;
    // Sizes the buffer to width x height x 3 bytes; kept when the size is unchanged.
    if (!setGLFormat(HX_GL_RGB))
        return false;
    unsigned char* buffer = CILImage::getPixelsForGL(nFlipped);
    if (!buffer)
        return false;
    // The factors are widened before multiplying because long has 32 bits on some platforms. A 480
    // x 480 background copies 691200 bytes.
    std::memcpy(buffer, source, size_t(width) * size_t(height) * 3);
    return true;
}

bool CHXSOverlayImage::overlay(int nFlipped)
{
    if (!isGLBufferDirty() || !m_pPhoto || !m_pLumin || m_pPhoto == this || m_pLumin == this)
        return false;
    // Starting from a fresh background copy keeps the foreground from being laid over the previous
    // result.
    if (!copyBackground(nFlipped))
        return false;
    return CILImage::overlay(m_pLumin, 1);
}

bool CHXSOverlayImage::blend(float fFraction, int nFlipped)
{
    // The comparison is exact: with clean buffers, a second call with 0.5 returns false and leaves
    // the picture as it is. False therefore also means that nothing needed drawing.
    if (!isGLBufferDirty() && fFraction == m_fBlendFraction)
        return false;
    // The fraction is stored before the sources are checked, so getBlendFraction reports it even
    // when the drawing below fails.
    m_fBlendFraction = fFraction;
    if (!m_pPhoto || !m_pLumin || m_pPhoto == this || m_pLumin == this)
        return false;
    if (!copyBackground(nFlipped))
        return false;
    return CILImage::blend(m_pLumin, fFraction, nFlipped);
}
