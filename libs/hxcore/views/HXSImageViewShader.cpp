// GLEW must come before any other OpenGL header (the view's header pulls in Qt's).
#include <GL/glew.h>

// Dataset image view: the colour-map program that draws an overlay on the graphics card, its
// textures and uniforms, and the fall-back to the overlay's own pixels.

#include "hxcore/views/HXSImageView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <cstring>
#include <vector>

namespace {
const char* const kVertexShader = ":/hxcore/shaders/glsl_colormap.vp";
const char* const kFragmentShader = ":/hxcore/shaders/glsl_colormap.fp";
constexpr int kTableSize = 256;

void logError(const QString& strMessage)
{
    postLogEntry(strMessage, 3, LogFallback::MessageHandler);
}

// The colour-map program draws a linear palette over its whole colour table, transparent at or
// below the display minimum and opaque above it, with 256 entries and no gamma; any other palette
// goes through the image library's own drawing.
bool paletteFitsShader(CILImage* pForeground)
{
    CILPalette* p = pForeground->getPalette();
    return p && p->logScale() == 0 && p->getColorTableLow() == 0.0f && p->getColorTableHigh() == 1.0f
           && p->alphaMode() == 1 && p->alpha() == 1.0 && !p->hasColorForBelowMin()
           && p->getColorCount() == kTableSize && pForeground->getGamma() == 1.0f;
}

bool fitsTexture(const CILImage* pImage)
{
    GLint nMax = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &nMax);
    return pImage && pImage->getWidth() > 0 && pImage->getHeight() > 0 && pImage->getWidth() <= nMax
           && pImage->getHeight() <= nMax;
}

float quotient(double dNumerator, double dDenominator, float fFallback)
{
    return dDenominator != 0.0 ? float(dNumerator) / float(dDenominator) : fFallback;
}
} // namespace

void CHXSImageView::initGlewForContext()
{
    glewExperimental = GL_TRUE;
    m_bGlewReady = glewInit() == GLEW_OK;
}

bool CHXSImageView::initShaders()
{
    if (!m_bGlewReady)
        initGlewForContext();
    if (!m_bGlewReady || !glewIsSupported("GL_VERSION_2_0"))
        return false;
    // A shader already in the program is not added again: an attempt after a failed one adds
    // only what is missing. Nothing is logged beyond what the program reported; this paint
    // draws without the shaders.
    const QString strVertex = QStringLiteral("colormap_vp"), strFragment = QStringLiteral("colormap_fp");
    if (!m_pShaderProgram->hasShader(strVertex)
        && !m_pShaderProgram->addShader_File(VERTEX_SHADER, strVertex, QString::fromLatin1(kVertexShader)))
        return false;
    if (!m_pShaderProgram->hasShader(strFragment)
        && !m_pShaderProgram->addShader_File(FRAGMENT_SHADER, strFragment, QString::fromLatin1(kFragmentShader)))
        return false;
    auto* pOverlay = m_pImage && m_pImage->isOverlay() ? dynamic_cast<CHXSOverlayImage*>(m_pImage) : nullptr;
    if (!pOverlay)
        return false;
    // Without the multitexture entry points this paint draws the overlay's own pixels; the next
    // paint of an overlay tries (and reports) again.
    if (!glActiveTextureARB || !glMultiTexCoord2fARB || !glClientActiveTextureARB) {
        logError(QStringLiteral("One or more GL_ARB_multitexture functions were not found."));
        return false;
    }
    if (!m_pShaderProgram->activate()) {
        m_bShaderFailed = true; // the link failure is in the log
        return false;
    }
    m_pShaderProgram->deactivate();
    m_bTexturesStale = true;
    updateColorTable();
    return true;
}

unsigned int CHXSImageView::createTexture(CILImage* pImage, tag_eimagetype eKind, bool bFlag)
{
    GLuint nTexture = m_mapTextures.take(eKind);
    const QSize oldSize = m_mapTextureSizes.take(eKind);
    auto dropOld = [&]() {
        if (nTexture != 0)
            glDeleteTextures(1, &nTexture);
        nTexture = 0;
    };
    if (!pImage || pImage->getWidth() <= 0 || pImage->getHeight() <= 0) {
        dropOld();
        return 0;
    }
    const int w = int(pImage->getWidth()), h = int(pImage->getHeight());
    // The encoding buffer is kept between uploads: a new image of the same size is encoded into
    // memory already there instead of a freshly zeroed allocation of several megabytes.
    m_vecUploadBuffer.resize(size_t(w) * size_t(h) * 3);
    if (pImage->getPixelsForShader(m_vecUploadBuffer.data(), bFlag) != 0) {
        dropOld();
        return 0;
    }
    // A texture of the same size takes the new pixels in place; another size gets a new one.
    const bool bReuse = nTexture != 0 && glIsTexture(nTexture) == GL_TRUE && oldSize == QSize(w, h);
    if (!bReuse) {
        dropOld();
        glGenTextures(1, &nTexture);
    }
    glBindTexture(GL_TEXTURE_2D, nTexture);
    // Encoded values must not be interpolated: a blend of two encodings is a third, unrelated
    // value. Display colours may be.
    const GLint nFilter = bFlag ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLint nAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &nAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (bReuse)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, m_vecUploadBuffer.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, m_vecUploadBuffer.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, nAlignment);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_mapTextureSizes.insert(eKind, QSize(w, h));
    return nTexture;
}

void CHXSImageView::updateColorTable()
{
    if (!m_pShaderProgram->hasShaders() || !m_bGlewReady)
        return;
    auto* pOverlay = m_pImage && m_pImage->isOverlay() ? dynamic_cast<CHXSOverlayImage*>(m_pImage) : nullptr;
    CILImage* pForeground = pOverlay ? pOverlay->getForegroundImage() : nullptr;
    CILPalette* pPalette = pForeground ? pForeground->getPalette() : nullptr;
    if (!pPalette || pPalette->getColorCount() <= 0)
        return;
    makeCurrent();
    const int n = pPalette->getColorCount();
    const IL_PALRGB* pEntries = pPalette->getColorEntries();
    std::vector<unsigned char> rgb(size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
        rgb[size_t(i) * 3] = pEntries[i].red;
        rgb[size_t(i) * 3 + 1] = pEntries[i].green;
        rgb[size_t(i) * 3 + 2] = pEntries[i].blue;
    }
    m_oUploadedTable = QByteArray(reinterpret_cast<const char*>(rgb.data()), int(rgb.size()));
    if (m_nColorTableTexture != 0)
        glDeleteTextures(1, &m_nColorTableTexture);
    m_nColorTableTexture = 0;
    GLint nActive = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &nActive);
    glGenTextures(1, &m_nColorTableTexture);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, m_nColorTableTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint nAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &nAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, n, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, nAlignment);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GLenum(nActive));
}

void CHXSImageView::bindShaderParameters(bool bActivate)
{
    if (bActivate && !m_pShaderProgram->activate())
        return;
    auto* pOverlay = m_pImage && m_pImage->isOverlay() ? dynamic_cast<CHXSOverlayImage*>(m_pImage) : nullptr;
    CILImage* pForeground = pOverlay ? pOverlay->getForegroundImage() : nullptr;
    CILPalette* pPalette = pForeground ? pForeground->getPalette() : nullptr;
    const SImageAdjust* pAdjust = m_pDataset ? m_pDataset->getToolInfo()->getImageAdjust() : nullptr;
    // The colour-scale limits as fractions of the range the foreground texture encodes; an empty
    // range puts everything above the minimum.
    const double dRange = m_dEncodedMax - m_dEncodedMin;
    const double dScaleMin = pPalette ? pPalette->GetImageMin() : 0.0;
    const double dScaleMax = pPalette ? pPalette->GetImageMax() : 1.0;
    const float fMin = quotient(dScaleMin - m_dEncodedMin, dRange, 0.0f);
    const float fMax = quotient(dScaleMax - m_dEncodedMin, dRange, 1.0f);
    float fBrightness = 1.0f;
    if (pAdjust)
        fBrightness = quotient(pAdjust->nBrightness - pAdjust->nBrightnessMin, 100.0 - pAdjust->nBrightnessMin, 1.0f);
    // The foreground's weight is the blend fraction with which the overlay's own picture is made,
    // so that both ways of drawing agree.
    const float fOpacity = m_pDataset ? m_pDataset->getBlendFraction() : 1.0f;
    const GLuint nProgram = m_pShaderProgram->getProgram();
    glUniform1i(glGetUniformLocation(nProgram, "textureLumin"), 0);
    glUniform1i(glGetUniformLocation(nProgram, "texturePhoto"), 1);
    glUniform1i(glGetUniformLocation(nProgram, "textureCT"), 2);
    glUniform1f(glGetUniformLocation(nProgram, "colorTableMin"), fMin);
    glUniform1f(glGetUniformLocation(nProgram, "colorTableMax"), fMax);
    glUniform1f(glGetUniformLocation(nProgram, "photoBrightness"), fBrightness);
    glUniform1f(glGetUniformLocation(nProgram, "luminOpacity"), fOpacity);
    glUniform1i(glGetUniformLocation(nProgram, "reversed"), pPalette && pPalette->reversed() ? 1 : 0);
    glUniform1i(glGetUniformLocation(nProgram, "imageType"), 0);
    if (bActivate)
        m_pShaderProgram->deactivate();
}

void CHXSImageView::renderImage()
{
    m_bLastPaintShader = false;
    auto* pOverlay = m_pImage->isOverlay() ? dynamic_cast<CHXSOverlayImage*>(m_pImage) : nullptr;
    CILImage* pForeground = pOverlay ? pOverlay->getForegroundImage() : nullptr;
    CILImage* pBackground = pOverlay ? pOverlay->getBackgroundImage() : nullptr;
    bool bShader = pOverlay && pForeground && pBackground && !m_bShaderFailed && paletteFitsShader(pForeground)
                   && fitsTexture(pForeground) && fitsTexture(pBackground);
    if (bShader && !m_bShadersReady)
        m_bShadersReady = initShaders();
    bShader = bShader && m_bShadersReady;
    if (bShader) {
        const QSize foregroundSize(int(pForeground->getWidth()), int(pForeground->getHeight()));
        const QSize backgroundSize(int(pBackground->getWidth()), int(pBackground->getHeight()));
        if (m_bTexturesStale || pForeground != m_pTexturedForeground || pBackground != m_pTexturedBackground
            || foregroundSize != m_oTexturedForegroundSize || backgroundSize != m_oTexturedBackgroundSize) {
            const tag_eimagetype eFore = pOverlay->getForegroundImageType();
            const tag_eimagetype eBack = pOverlay->getBackgroundImageType();
            m_dEncodedMin = pForeground->Min();
            m_dEncodedMax = pForeground->Max();
            m_mapTextures.insert(eFore, createTexture(pForeground, eFore, true));
            m_mapTextures.insert(eBack, createTexture(pBackground, eBack, false));
            m_pTexturedForeground = pForeground;
            m_pTexturedBackground = pBackground;
            m_oTexturedForegroundSize = foregroundSize;
            m_oTexturedBackgroundSize = backgroundSize;
            m_bTexturesStale = false;
        }
        // A new colour table (kind, reversal of the entries) is a new table texture only.
        CILPalette* pPalette = pForeground->getPalette();
        const QByteArray table = [&]() {
            QByteArray bytes;
            bytes.reserve(pPalette->getColorCount() * 3);
            for (int i = 0; i < pPalette->getColorCount(); ++i) {
                const IL_PALRGB& c = pPalette->getColorEntries()[i];
                bytes.append(char(c.red)).append(char(c.green)).append(char(c.blue));
            }
            return bytes;
        }();
        if (m_nColorTableTexture == 0 || table != m_oUploadedTable)
            updateColorTable();
        // A flat foreground encodes no range: its colours cannot be told apart in the texture.
        if (m_dEncodedMax > m_dEncodedMin)
            drawImageWithShader();
        if (m_bLastPaintShader)
            return;
    }
    // The image library's own drawing: an overlay is blended first (nothing happens when its
    // sources and fraction are unchanged).
    if (pOverlay && m_pImageDetails)
        m_pImageDetails->init4Display(0.0f);
    m_pImage->display(1);
}

void CHXSImageView::drawImageWithShader()
{
    auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(m_pImage);
    if (!pOverlay || !m_pShaderProgram->activate())
        return;
    bindShaderParameters(false);
    const GLuint nFore = m_mapTextures.value(pOverlay->getForegroundImageType(), 0);
    const GLuint nBack = m_mapTextures.value(pOverlay->getBackgroundImageType(), 0);
    const GLuint nProgram = m_pShaderProgram->getProgram();
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, nFore);
    glUniform1i(glGetUniformLocation(nProgram, "textureLumin"), 0);
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, nBack);
    glUniform1i(glGetUniformLocation(nProgram, "texturePhoto"), 1);
    glActiveTexture(GL_TEXTURE2);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_nColorTableTexture);
    glUniform1i(glGetUniformLocation(nProgram, "textureCT"), 2);
    const float vw = m_fViewWidth, vh = m_fViewHeight;
    glBegin(GL_QUADS);
    glMultiTexCoord2f(GL_TEXTURE0, 0.0f, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE1, 0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE0, 1.0f, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE1, 1.0f, 0.0f);
    glVertex2f(vw, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE0, 1.0f, 1.0f);
    glMultiTexCoord2f(GL_TEXTURE1, 1.0f, 1.0f);
    glVertex2f(vw, vh);
    glMultiTexCoord2f(GL_TEXTURE0, 0.0f, 1.0f);
    glMultiTexCoord2f(GL_TEXTURE1, 0.0f, 1.0f);
    glVertex2f(0.0f, vh);
    glEnd();
    for (GLenum eUnit : {GL_TEXTURE2, GL_TEXTURE1, GL_TEXTURE0}) {
        glActiveTexture(eUnit);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    m_pShaderProgram->deactivate();
    m_bLastPaintShader = true;
}
