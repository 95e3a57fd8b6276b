#include <GL/glew.h>

#include "rendering/CGLVolume.h"

#include "hxcore/scene3d/3DMath.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <new>

static void initMultimodalResources()
{
    Q_INIT_RESOURCE(hxmultimodal);
}

namespace {

bool hasGL2()
{
    return glewIsSupported("GL_VERSION_2_0") != 0;
}

bool hasBlendMinMax()
{
    return glewIsSupported("GL_EXT_blend_minmax") != 0;
}

/// Free memory reported by the kernel in bytes, or -1 when it cannot be read.
qint64 availableMemory()
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    qint64 value = 0;
    std::string unit;
    while (in >> key >> value >> unit) {
        if (key == "MemAvailable:")
            return value * 1024;
    }
    return -1;
}

} // namespace

CGLVolume::CGLVolume(const QString& strName) : C3DVolumeData(strName), m_eBlendEquation(GL_FUNC_ADD)
{
    connect(this, &C3DVolumeData::boundingBoxChanged, this, &CGLVolume::recalculateGeometry);
    connect(this, &C3DVolumeData::volumeDataChanged, this, &CGLVolume::resetVolumeStates);
    recalculateGeometry();
}

CGLVolume::~CGLVolume()
{
    releaseSliceObjects();
    if (m_nVolumeDisplayList != 0)
        glDeleteLists(m_nVolumeDisplayList, 1);
    if (m_nVolumeTexture != 0 && glIsTexture(m_nVolumeTexture))
        glDeleteTextures(1, &m_nVolumeTexture);
    if (m_nVolumeColorTableTexture != 0 && glIsTexture(m_nVolumeColorTableTexture))
        glDeleteTextures(1, &m_nVolumeColorTableTexture);
}

bool CGLVolume::isValid()
{
    return m_nVolumeTexture != 0 || C3DVolumeData::isValid();
}

void CGLVolume::recalculateGeometry()
{
    Coord3d oMin, oMax;
    getBBox(oMin, oMax);
    int nX = 1, nY = 1, nZ = 1;
    getAxisOrientation(nX, nY, nZ);
    const double minimum[3] = {oMin.x, oMin.y, oMin.z};
    const double maximum[3] = {oMax.x, oMax.y, oMax.z};
    const int signs[3] = {nX, nY, nZ};
    m_oCorners = volumegeometry::boxCorners(minimum, maximum, signs);
    m_bGeometryChanged = true;
    m_bThickSliceGeometryChanged = true;
}

void CGLVolume::resetVolumeStates()
{
    for (auto& plane : m_dCropPlaneEquations)
        plane[0] = plane[1] = plane[2] = plane[3] = 0.0;
    m_bVolumeTextureChanged = true;
    m_fSliceMinIntensity = 0.0f;
    m_fSliceMaxIntensity = 100.0f;
}

void CGLVolume::setLightsIntensity(float fAmbient, float fDiffuse, float fSpecular)
{
    for (int i = 0; i < 3; ++i) {
        m_fAmbientLight[i] = fAmbient;
        m_fDiffuseLight[i] = fDiffuse;
        m_fSpecularLight[i] = fSpecular;
    }
    m_fAmbientLight[3] = m_fDiffuseLight[3] = m_fSpecularLight[3] = 1.0f;
}

void CGLVolume::setMIP(bool bOn)
{
    m_eBlendEquation = bOn ? GL_MAX : GL_FUNC_ADD;
}

bool CGLVolume::getMIP() const
{
    return m_eBlendEquation == GL_MAX;
}

QByteArray CGLVolume::volumeShaderSource(bool bPerformance)
{
    return volumeShaderSource(bPerformance, true, true, true);
}

QByteArray CGLVolume::volumeShaderSource(bool bPerformance, bool bLighting, bool bMedian, bool bSmoothedGradient)
{
    initMultimodalResources();
    QFile file(QStringLiteral(":/resource/shaders/volume.frag"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray source = file.readAll();
    QByteArray defines;
    if (bPerformance)
        defines += "#define HX_PERFORMANCE 1\n";
    if (bLighting)
        defines += "#define HX_LIGHTING 1\n";
    if (bMedian)
        defines += "#define HX_MEDIAN 1\n";
    if (bSmoothedGradient)
        defines += "#define HX_SMOOTHED_GRADIENT 1\n";
    source.replace("//HX_VARIANT", defines);
    return source;
}

int CGLVolume::shaderVariant() const
{
    // The fast mode leaves out the median and the smoothed gradient whatever their switches say.
    const bool bFast = CHXProcess::isFast3DRenderingMode();
    return (m_bRenderInBestPerformance ? 1 : 0) | (m_bLighting ? 2 : 0) | (m_bMedianFilterDenoise && !bFast ? 4 : 0) |
           (m_bFilterDenoiseGradient && !bFast ? 8 : 0);
}

void CGLVolume::initShaders()
{
    if (!hasGL2())
        return;
    const int nVariant = shaderVariant();
    const QByteArray source = volumeShaderSource(nVariant & 1, nVariant & 2, nVariant & 4, nVariant & 8);
    if (source.isEmpty() || !getProgram().updateShader_Source(FRAGMENT_SHADER, QStringLiteral("volume_fp"), source.constData()))
        return;
    m_nShaderVariant = nVariant;
    m_bShadersReady = true;
    initSliceShader();
}

GLenum CGLVolume::bindVolumeTexture()
{
    if (!m_bVolumeTextureChanged) {
        glEnable(GL_TEXTURE_3D);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_3D, m_nVolumeTexture);
        return 0;
    }
    if (!getVolumeData())
        return GL_INVALID_OPERATION;
    if (m_nVolumeTexture == 0)
        glGenTextures(1, &m_nVolumeTexture);
    glEnable(GL_TEXTURE_3D);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_3D, m_nVolumeTexture);
    // Clamped to the edge texels: the outermost voxels and the top of the transfer function are
    // never blended with the (transparent black) border.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint nAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &nAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    while (glGetError() != GL_NO_ERROR) {
    }
    glTexImage3D(GL_TEXTURE_3D, 0, GL_INTENSITY, getWidth(), getHeight(), getDepth(), 0, GL_LUMINANCE,
                 GL_UNSIGNED_BYTE, getVolumeData());
    glPixelStorei(GL_UNPACK_ALIGNMENT, nAlignment);
    const GLenum nError = glGetError();
    m_bVolumeTextureChanged = false;
    if (nError == GL_OUT_OF_MEMORY) {
        const QString strText = QStringLiteral("Very low memory encountered - unable to generate volume texture.");
        postLogEntry(strText, 3, LogFallback::MessageHandler);
        // Shown after the paint that found the failure, never from inside it.
        QTimer::singleShot(0, [strText] {
            CHXSMessageBox::error(nullptr, CHXUtilityFns::getAppName(), strText, QMessageBox::Ok, 0);
        });
        return GL_OUT_OF_MEMORY;
    }
    return 0;
}

void CGLVolume::bindVolumeColorTableTexture()
{
    if (m_nVolumeColorTableTexture == 0)
        glGenTextures(1, &m_nVolumeColorTableTexture);
    const GLboolean bWasEnabled = glIsEnabled(GL_TEXTURE_1D);
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, m_nVolumeColorTableTexture);
    if (!isVolumeColorTableCurrent()) {
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, getVolumeColorTable());
        setVolumeColorTableCurrent(true);
    }
    if (!bWasEnabled)
        glDisable(GL_TEXTURE_1D);
    glActiveTexture(GL_TEXTURE0);
}

void CGLVolume::activateVolumeColorTableVariables()
{
    bindVolumeColorTableTexture();
    if (m_nVolumeColorTableTexture != 0) {
        const int nLocation = getProgram().uniformLocation("colorTable");
        if (nLocation >= 0)
            glUniform1i(nLocation, 1);
    }
}

void CGLVolume::render(GLenum mode)
{
    if (!hasGL2() || !isValid())
        return;
    if (!m_bShadersReady || m_nShaderVariant != shaderVariant())
        initShaders();
    if (mode != GL_RENDER)
        return;
    applyTransform();
    render(true, GL_RENDER);
}

void CGLVolume::render(bool, GLenum)
{
    if (hasGL2() && isDisplayed())
        renderVolume();
}

void CGLVolume::renderVolume()
{
    GLint nAlphaFunction = GL_ALWAYS;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &nAlphaFunction);
    if (!hasGL2() || nAlphaFunction == GL_EQUAL || !m_bShadersReady)
        return;
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glDisable(GL_LIGHTING);

    const CVector t = volumegeometry::viewVector(m);
    const int nLevel = CHXProcess::isFast3DRenderingMode() ? 50 : std::max(1, m_nLevelOfDetail);
    m_nCurrentLevelOfDetail = nLevel;
    m_bGeometryChanged = true;
    const Coord3d oSpacing = getThickness();
    const double dDelta = std::min({oSpacing.x, oSpacing.y, oSpacing.z}) * 100.0 / nLevel;

    const bool bCrop = m_bEnableObjectCropping;
    if (bCrop) {
        for (int i = 0; i < 6; ++i) {
            glClipPlane(GL_CLIP_PLANE0 + i, m_dCropPlaneEquations[i]);
            glEnable(GL_CLIP_PLANE0 + i);
        }
    }
    const bool bMinMax = (m_eBlendEquation == GL_MIN || m_eBlendEquation == GL_MAX) && hasBlendMinMax();
    CGLProgram& oProgram = getProgram();
    oProgram.activate();
    if (bindVolumeTexture() == 0) {
        auto uniform = [&](const char* pszName) { return oProgram.uniformLocation(pszName); };
        const float fInterval = 100.0f / float(nLevel);
        glUniform1i(uniform("volumeData"), 0);
        glUniform3f(uniform("viewVec"), float(t.x), float(t.y), float(t.z));
        glUniform3f(uniform("voxelTextureSize_Normalized"),
                    fInterval / float(volumegeometry::nextPow2(unsigned(getWidth()), true)),
                    fInterval / float(volumegeometry::nextPow2(unsigned(getHeight()), true)),
                    fInterval / float(volumegeometry::nextPow2(unsigned(getDepth()), true)));
        glUniform1f(uniform("sliceVoxelInterval"), fInterval);
        glUniform1i(uniform("bLighting"), m_bLighting ? 1 : 0);
        glUniform1f(uniform("bFastRenderingMode"), CHXProcess::isFast3DRenderingMode() ? 1.0f : 0.0f);
        glUniform1f(uniform("shininess"), m_fShininess);
        glUniform1f(uniform("emissionlightCompensation"), m_fEmissionLightCompensation);
        glUniform1f(uniform("gradientsmooththreshold"), m_fGradientSmoothThreshold);
        glUniform1i(uniform("bMedianFilterDenoise"), m_bMedianFilterDenoise ? 1 : 0);
        glUniform1i(uniform("bFilterDenoiseGradient"), m_bFilterDenoiseGradient ? 1 : 0);
        glLightfv(GL_LIGHT0, GL_AMBIENT, m_fAmbientLight);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, m_fDiffuseLight);
        glLightfv(GL_LIGHT0, GL_SPECULAR, m_fSpecularLight);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
        activateVolumeColorTableVariables();

        glEnable(GL_BLEND);
        if (m_eBlendEquation == GL_FUNC_ADD || !bMinMax) {
            glBlendEquation(GL_FUNC_ADD);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glBlendEquation(m_eBlendEquation);
            glBlendFunc(GL_SRC_COLOR, GL_DST_COLOR);
        }
        if (m_nVolumeDisplayList == 0)
            m_nVolumeDisplayList = glGenLists(1);
        if (m_nVolumeDisplayList != 0) {
            if (m_bGeometryChanged) {
                const auto polygons = volumegeometry::slicePolygons(m_oCorners, t, dDelta);
                glNewList(m_nVolumeDisplayList, GL_COMPILE);
                glColor3f(1.0f, 1.0f, 1.0f);
                for (const auto& polygon : polygons) {
                    glBegin(GL_POLYGON);
                    for (const CVector& v : polygon) {
                        glTexCoord3d(v.s, v.t, v.r);
                        glVertex4d(v.x, v.y, v.z, v.w);
                    }
                    glEnd();
                }
                glEndList();
                m_bGeometryChanged = false;
            }
            glCallList(m_nVolumeDisplayList);
        }
    }
    glDisable(GL_TEXTURE_3D);
    if (bCrop) {
        for (int i = 0; i < 6; ++i)
            glDisable(GL_CLIP_PLANE0 + i);
    }
    if (bMinMax) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
    }
    oProgram.deactivate();
    glPopAttrib();
}

bool CGLVolume::checkSystemResourceForData(int nWidth, int nHeight, int nDepth, unsigned int nTarget,
                                           float fBytesPerVoxel)
{
    // A context made just for the probe has had no view initialise GLEW in it yet.
    if (!glTexImage3D && glewInit() != GLEW_OK)
        return false;
    if (CHXUtilityFns::isMemoryLoadLimit() || !hasGL2() || nWidth <= 0 || nHeight <= 0 || nDepth <= 0)
        return false;
    const qint64 nBytes = qint64(double(qint64(nWidth) * nHeight * nDepth) * double(fBytesPerVoxel));
    const qint64 nAvailable = availableMemory();
    if (nAvailable >= 0 && nBytes > nAvailable)
        return false;
    GLint nMax3D = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &nMax3D);
    const int nProbeDepth = int(std::floor(nDepth * 1.8));
    if (nTarget == GL_TEXTURE_3D && (nWidth > nMax3D || nHeight > nMax3D || nProbeDepth > nMax3D))
        return false;
    // The probe texture is nProbeDepth planes deep (RGBA for a 2D one): its source holds them all.
    const qint64 nSource = nTarget == GL_TEXTURE_3D ? qint64(nWidth) * nHeight * nProbeDepth : qint64(nWidth) * nHeight * 4;
    std::unique_ptr<unsigned char[]> pBuffer(
        new (std::nothrow) unsigned char[size_t(std::max<qint64>(std::max(nBytes, nSource), 1))]);
    if (!pBuffer)
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint nTexture = 0;
    glGenTextures(1, &nTexture);
    GLint nAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &nAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (nTarget == GL_TEXTURE_3D) {
        glBindTexture(GL_TEXTURE_3D, nTexture);
        glTexImage3D(GL_TEXTURE_3D, 0, GL_INTENSITY, nWidth, nHeight, nProbeDepth, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                     pBuffer.get());
    } else if (nTarget == GL_TEXTURE_2D) {
        glBindTexture(GL_TEXTURE_2D, nTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, nWidth, nHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, pBuffer.get());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, nAlignment);
    const GLenum nError = glGetError();
    if (glIsTexture(nTexture))
        glDeleteTextures(1, &nTexture);
    return nError == GL_NO_ERROR;
}
