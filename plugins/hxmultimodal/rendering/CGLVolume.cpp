/*
 * Draws a voxel volume with OpenGL by blending textured slices that follow the view direction,
 * using a fragment program built from switches. render() rebuilds that program when the switches
 * call for another variant, applies the transform and hands over to renderVolume(), which binds
 * voxels and colour table, cuts the slices and records them in a display list. Changes travel
 * through flags: new voxels mark the texture, its upload marks the brick ranges, and these or a
 * new colour table mark the occupancy used to leave out empty space. Nearly everything here needs
 * a current context with GLEW initialised. The GLEW header has to come before any other OpenGL
 * header.
 */
#include <GL/glew.h>

#include "rendering/CGLVolume.h"

#include "hxcore/scene3d/3DMath.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/process/AfterSteps.h"

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <new>

// Q_INIT_RESOURCE must not be used inside a namespace, so this function stands outside the
// anonymous one. It registers the resources even when the linker would drop their initialiser from
// a static library.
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

/// True when a fragment of opacity 0, which composited blending leaves out of the colour and which
/// writes depth 1, changes nothing: the depth test refuses 1 or only writes it over 1 (or depth is
/// not written), and no stencil test or logic operation sees the fragment.
bool zeroOpacityLeavesNoTrace()
{
    GLboolean bDepthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &bDepthWrites);
    GLint nDepthFunction = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &nDepthFunction);
    // With GL_ALWAYS or GL_GREATER a fragment of depth 1 could replace a nearer depth, so leaving
    // it out would alter the picture.
    const bool bDepthKept = !bDepthWrites || nDepthFunction == GL_LESS || nDepthFunction == GL_LEQUAL ||
                            nDepthFunction == GL_EQUAL || nDepthFunction == GL_NEVER;
    return bDepthKept && !glIsEnabled(GL_STENCIL_TEST) && !glIsEnabled(GL_COLOR_LOGIC_OP);
}

/// Free memory reported by the kernel in bytes, or -1 when it cannot be read.
qint64 availableMemory()
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    qint64 value = 0;
    std::string unit;
    // Each pass takes a name, a number and a unit, such as "MemAvailable: 8000000 kB"; the factor
    // 1024 makes bytes of it. Without the file, as on other systems, the loop does not run and the
    // result is -1, which callers must read as unknown and not as no memory.
    while (in >> key >> value >> unit) {
        if (key == "MemAvailable:")
            return value * 1024;
    }
    return -1;
}

} // namespace

CGLVolume::CGLVolume(const QString& strName) : C3DVolumeData(strName), m_eBlendEquation(GL_FUNC_ADD)
{
    // Slices start in grey over the voxel values 0 to 255.
    m_oSlicePalette.SetImageMinMax(0.0, 255.0);
    setSliceColorTable(HXS_COLORTABLE_TYPES(0), false, false);
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(identity, identity + 16, m_oLastModelView);
    std::copy(identity, identity + 16, m_oLastThickSliceModelView);
    // Either change only sets flags and corners; OpenGL work waits for the next paint, when a
    // context is current. The direct call below provides corners before any signal has come.
    connect(this, &C3DVolumeData::boundingBoxChanged, this, &CGLVolume::recalculateGeometry);
    connect(this, &C3DVolumeData::volumeDataChanged, this, &CGLVolume::resetVolumeStates);
    recalculateGeometry();
}

// The OpenGL context that holds these objects has to be current here, because the delete calls act
// on the current context.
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
    // A volume whose texture exists stays valid even if the base class no longer finds its data
    // valid.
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
    // Volume slices and thick slices each have their own flag, so that drawing one kind does not
    // hide the change from the other.
    m_bGeometryChanged = true;
    m_bThickSliceGeometryChanged = true;
}

void CGLVolume::resetVolumeStates()
{
    // An all-zero plane clips nothing: its equation gives 0 for each point, and OpenGL keeps
    // points with a value of 0 or more. Cropping can thus stay enabled after new data arrives.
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

// The options become #define lines put in place of the marker in the shader text, so a
// switched-off option costs nothing while drawing. An unreadable resource gives an empty array,
// which the callers take as a failed build.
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

namespace {

// The options a volume program is built with, one bit each of its variant number.
constexpr int kVariantPerformance = 1;
constexpr int kVariantLighting = 2;
constexpr int kVariantMedian = 4;
constexpr int kVariantSmoothedGradient = 8;

QByteArray variantSource(int nVariant)
{
    return CGLVolume::volumeShaderSource(nVariant & kVariantPerformance, nVariant & kVariantLighting,
                                         nVariant & kVariantMedian, nVariant & kVariantSmoothedGradient);
}

} // namespace

int CGLVolume::shaderVariant() const
{
    // The fast mode leaves out the median and the smoothed gradient whatever their switches say.
    const bool bFast = CHXProcess::isFast3DRenderingMode();
    // Performance, lighting and median together give 1 + 2 + 4 = 7; in the fast mode the same
    // switches give 3. Since the number decides about a rebuild, any switch that changes the
    // shader text needs a bit here.
    return (m_bRenderInBestPerformance ? kVariantPerformance : 0) | (m_bLighting ? kVariantLighting : 0) |
           (m_bMedianFilterDenoise && !bFast ? kVariantMedian : 0) |
           (m_bFilterDenoiseGradient && !bFast ? kVariantSmoothedGradient : 0);
}

namespace {

/// Points the samplers of \a oProgram at their texture units once it is built: the voxels on unit
/// 0, the colour table on \a nTableUnit. The draws set them again; a program validates as built.
void assignSamplerUnits(CGLProgram& oProgram, int nTableUnit)
{
    if (!oProgram.activate())
        return;
    // The location is -1 when the built program does not use the sampler, as the compiler may
    // remove it.
    const int nVoxels = oProgram.uniformLocation("volumeData");
    const int nTable = oProgram.uniformLocation("colorTable");
    if (nVoxels >= 0)
        glUniform1i(nVoxels, 0);
    if (nTable >= 0)
        glUniform1i(nTable, nTableUnit);
    oProgram.deactivate();
}

} // namespace

void CGLVolume::initShaders()
{
    if (!hasGL2())
        return;
    const int nVariant = shaderVariant();
    const QByteArray source = variantSource(nVariant);
    // On failure the variant number stays as it was, so render() finds the mismatch again and
    // makes another attempt at its next call.
    if (source.isEmpty() || !getProgram().updateShader_Source(FRAGMENT_SHADER, QStringLiteral("volume_fp"), source.constData()))
        return;
    m_nShaderVariant = nVariant;
    m_bShadersReady = true;
    // Samplers start at unit 0, and OpenGL does not validate a program whose samplers of different
    // types share a unit. The 3D voxels and the 1D table are therefore separated before
    // validateGLPrograms() can run.
    assignSamplerUnits(getProgram(), 1);
    // Asked before initSliceShader(), which may add the shaders and so change the answer.
    const bool bSliceNew = !m_oSliceProgram.hasShaders();
    if (initSliceShader() && bSliceNew)
        assignSamplerUnits(m_oSliceProgram, 2);
}

bool CGLVolume::validateGLPrograms()
{
    if (!m_bShadersReady)
        return true;
    return getProgram().validateProgram() && m_oSliceProgram.validateProgram();
}

// Gives the current variant without lighting and without the smoothed gradient: 15 becomes 5. The
// program is kept and rebuilt only when that number changes. On a null result renderVolume() stays
// with the lit program.
CGLProgram* CGLVolume::unlitProgram()
{
    const int nVariant = m_nShaderVariant & ~(kVariantLighting | kVariantSmoothedGradient);
    if (nVariant != m_nUnlitVariant) {
        const QByteArray source = variantSource(nVariant);
        // Reset before the build, so a failed one is not mistaken for a finished program at the
        // next call.
        m_nUnlitVariant = -1;
        if (source.isEmpty() ||
            !m_oUnlitProgram.updateShader_Source(FRAGMENT_SHADER, QStringLiteral("volume_fp"), source.constData()))
            return nullptr;
        m_nUnlitVariant = nVariant;
    }
    return &m_oUnlitProgram;
}

CGLProgram* CGLVolume::litProgram()
{
    // The sign is tested first because a negative number such as -1 has the lighting bit set as
    // well.
    if (m_nShaderVariant >= 0 && (m_nShaderVariant & kVariantLighting))
        return &getProgram();
    const int nVariant = m_nShaderVariant | kVariantLighting;
    if (nVariant != m_nLitVariant) {
        const QByteArray source = variantSource(nVariant);
        m_nLitVariant = -1;
        if (source.isEmpty() ||
            !m_oLitProgram.updateShader_Source(FRAGMENT_SHADER, QStringLiteral("volume_fp"), source.constData()))
            return nullptr;
        m_nLitVariant = nVariant;
    }
    return &m_oLitProgram;
}

// The program must be active, since glUniform sets values of the active program. Options that a
// variant lacks have location -1, which glUniform ignores, so one list serves all variants.
void CGLVolume::setShadingUniforms(CGLProgram& oProgram, int nLevel)
{
    auto uniform = [&](const char* pszName) { return oProgram.uniformLocation(pszName); };
    // The sampling interval in per cent terms: level 100 gives 1, level 50 gives 2. The lower
    // limit of 1 prevents a division by zero.
    const float fInterval = 100.0f / float(std::max(1, nLevel));
    glUniform3f(uniform("voxelTextureSize_Normalized"),
                fInterval / float(volumegeometry::nextPow2(unsigned(getWidth()), true)),
                fInterval / float(volumegeometry::nextPow2(unsigned(getHeight()), true)),
                fInterval / float(volumegeometry::nextPow2(unsigned(getDepth()), true)));
    glUniform1f(uniform("sliceVoxelInterval"), fInterval);
    glUniform1f(uniform("bFastRenderingMode"), CHXProcess::isFast3DRenderingMode() ? 1.0f : 0.0f);
    glUniform1f(uniform("shininess"), m_fShininess);
    glUniform1f(uniform("emissionlightCompensation"), m_fEmissionLightCompensation);
    glUniform1f(uniform("gradientsmooththreshold"), m_fGradientSmoothThreshold);
    glUniform1i(uniform("bMedianFilterDenoise"), m_bMedianFilterDenoise ? 1 : 0);
    glUniform1i(uniform("bFilterDenoiseGradient"), m_bFilterDenoiseGradient ? 1 : 0);
}

// Returns 0 when the texture can be used and an OpenGL error code otherwise, upon which
// renderVolume() draws nothing. Voxels are uploaded only after a change; other calls just bind the
// texture.
GLenum CGLVolume::bindVolumeTexture()
{
    if (!m_bVolumeTextureChanged) {
        glEnable(GL_TEXTURE_3D);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_3D, m_nVolumeTexture);
        return 0;
    }
    // The change flag stays set here, so the upload takes place once voxels are present.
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
    // The voxel rows follow each other without padding. With the usual alignment of 4, a row of
    // 510 bytes would be read as 512 and each further row would be shifted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Older errors are cleared so that the one read after the upload belongs to it.
    while (glGetError() != GL_NO_ERROR) {
    }
    glTexImage3D(GL_TEXTURE_3D, 0, GL_INTENSITY, getWidth(), getHeight(), getDepth(), 0, GL_LUMINANCE,
                 GL_UNSIGNED_BYTE, getVolumeData());
    glPixelStorei(GL_UNPACK_ALIGNMENT, nAlignment);
    const GLenum nError = glGetError();
    // Cleared even after a failed upload; otherwise each paint would repeat it together with its
    // message. resetVolumeStates() sets the flag again for new data.
    m_bVolumeTextureChanged = false;
    m_bBrickRangesChanged = true;
    if (nError == GL_OUT_OF_MEMORY) {
        const QString strText = QStringLiteral("Very low memory encountered - unable to generate volume texture.");
        postLogEntry(strText, 3, LogFallback::MessageHandler);
        // Shown after the paint that found the failure, never from inside it, and not while a
        // step works: the paint may come in a turn that a volume run or a load serves, and the box
        // would stop that step, which did not ask it. Once for failures that come meanwhile.
        QTimer::singleShot(0, [strText] {
            hxtoolkit::runAfterSteps(nullptr, QStringLiteral("volume texture: out of memory"), [strText] {
                CHXSMessageBox::error(nullptr, CHXUtilityFns::getAppName(), strText, QMessageBox::Ok, 0);
            });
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
    // The table goes to the texture only after a change. Its opacities decide which bricks can be
    // seen, hence the occupancy flag below.
    if (!isVolumeColorTableCurrent()) {
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, getVolumeColorTable());
        setVolumeColorTableCurrent(true);
        m_bOccupancyChanged = true;
    }
    if (!bWasEnabled)
        glDisable(GL_TEXTURE_1D);
    // Unit 0 must be active again, because the glDisable(GL_TEXTURE_3D) at the end of
    // renderVolume() acts on the active unit.
    glActiveTexture(GL_TEXTURE0);
}

// Fills the table of window columns that each slice needs in each row of pixels. False means that
// nothing can be left out and the slices are drawn whole.
bool CGLVolume::emptySpaceRows(const CVector& t, const std::vector<double>& planes, volumeoccupancy::WindowRows& rows)
{
    // The voxel ranges come before the occupancy because a new set makes the old occupancy
    // useless. A colour table change alone skips this costlier pass over the voxels.
    if (m_bBrickRangesChanged) {
        const int size[3] = {getWidth(), getHeight(), getDepth()};
        m_oBrickRanges = volumeoccupancy::brickRanges(getVolumeData(), size);
        m_bBrickRangesChanged = false;
        m_bOccupancyChanged = true;
    }
    if (m_oBrickRanges.low.empty())
        return false;
    if (m_bOccupancyChanged) {
        m_oOccupancy = volumeoccupancy::occupancy(m_oBrickRanges, getVolumeColorTable());
        m_bOccupancyChanged = false;
        // The share of bricks that show nothing: 6 empty ones out of 8 give 0.75.
        m_fEmptyBrickShare = float(std::count(m_oOccupancy.begin(), m_oOccupancy.end(), false)) /
                             float(m_oOccupancy.size());
    }
    volumeoccupancy::WindowProjection oProjection;
    // Read from the current state, so the matrices and viewport must already be the ones the
    // slices will be drawn with.
    glGetDoublev(GL_MODELVIEW_MATRIX, oProjection.modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, oProjection.projection);
    glGetIntegerv(GL_VIEWPORT, oProjection.viewport);
    // Texture coordinate (0, 0, 0) is corner 0; (1, 0, 0), (0, 1, 0) and (0, 0, 1) corners 1, 3 and 4.
    volumeoccupancy::TextureFrame oFrame;
    const CVector& o = m_oCorners[0];
    oFrame.origin[0] = o.x, oFrame.origin[1] = o.y, oFrame.origin[2] = o.z;
    const size_t axisCorners[3] = {1, 3, 4};
    for (int a = 0; a < 3; ++a) {
        const CVector& c = m_oCorners[axisCorners[a]];
        oFrame.axes[a][0] = c.x - o.x, oFrame.axes[a][1] = c.y - o.y, oFrame.axes[a][2] = c.z - o.z;
    }
    const double view[3] = {t.x, t.y, t.z};
    return volumeoccupancy::sliceRows(m_oBrickRanges, m_oOccupancy, oFrame, view, planes, oProjection, rows);
}

void CGLVolume::activateVolumeColorTableVariables(const CGLProgram& oProgram)
{
    bindVolumeColorTableTexture();
    if (m_nVolumeColorTableTexture != 0) {
        const int nLocation = oProgram.uniformLocation("colorTable");
        if (nLocation >= 0)
            glUniform1i(nLocation, 1);
    }
}

void CGLVolume::render(GLenum mode)
{
    if (!hasGL2() || !isValid())
        return;
    // Done before the mode is looked at, so a call in another mode also brings the programs up to
    // date.
    if (!m_bShadersReady || m_nShaderVariant != shaderVariant())
        initShaders();
    if (mode != GL_RENDER)
        return;
    // The transform has to be in place first, as renderVolume() reads the view direction from the
    // modelview matrix.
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
    m_bSkippedEmptySpace = false;
    // Saves blending, enables, depth and scissor state for the glPopAttrib() at the end. There
    // must be no return in between, or the attribute stack would grow with each frame.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT);
    glEnable(GL_DEPTH_TEST);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glDisable(GL_LIGHTING);

    const CVector t = volumegeometry::viewVector(m);
    const int nLevel = CHXProcess::isFast3DRenderingMode() ? 50 : std::max(1, m_nLevelOfDetail);
    m_nCurrentLevelOfDetail = nLevel;
    // Set at each call, because the slices depend on the view: the display list is recorded anew
    // for each frame.
    m_bGeometryChanged = true;
    const Coord3d oSpacing = getThickness();
    // Distance between slices: with a smallest voxel spacing of 0.2, level 100 gives 0.2, level 50
    // gives 0.4 and level 200 gives 0.1.
    const double dDelta = std::min({oSpacing.x, oSpacing.y, oSpacing.z}) * 100.0 / nLevel;

    const bool bCrop = m_bEnableObjectCropping;
    if (bCrop) {
        for (int i = 0; i < 6; ++i) {
            // OpenGL transforms the plane with the modelview matrix current at this call, so the
            // equations are taken in the volume's coordinates.
            glClipPlane(GL_CLIP_PLANE0 + i, m_dCropPlaneEquations[i]);
            glEnable(GL_CLIP_PLANE0 + i);
        }
    }
    // Without the blending extension this is false, and a projection is then drawn composited like
    // an ordinary volume.
    const bool bMinMax = (m_eBlendEquation == GL_MIN || m_eBlendEquation == GL_MAX) && hasBlendMinMax();
    // The lit program, unless no table entry passes the lighting's opacity threshold: then no
    // fragment is lit and the program without lighting gives each the same colour, opacity and
    // depth, whatever the blending and depth state.
    CGLProgram* pProgram = &getProgram();
    m_bLeftOutLighting = false;
    const double dLightingOpacity = CHXProcess::isFast3DRenderingMode() ? volumeoccupancy::kFastLightingOpacity
                                                                        : volumeoccupancy::kLightingOpacity;
    if (m_bLeaveOutUntakenLighting && (m_nShaderVariant & kVariantLighting) &&
        !volumeoccupancy::tableCanLight(getVolumeColorTable(), dLightingOpacity)) {
        if (CGLProgram* pUnlit = unlitProgram()) {
            pProgram = pUnlit;
            m_bLeftOutLighting = true;
        }
    }
    CGLProgram& oProgram = *pProgram;
    oProgram.activate();
    // A failed bind skips only the drawing; the clean-up below still has to run.
    if (bindVolumeTexture() == 0) {
        auto uniform = [&](const char* pszName) { return oProgram.uniformLocation(pszName); };
        glUniform1i(uniform("volumeData"), 0);
        glUniform3f(uniform("viewVec"), float(t.x), float(t.y), float(t.z));
        setShadingUniforms(oProgram, nLevel);
        glUniform1i(uniform("bLighting"), m_bLighting ? 1 : 0);
        glLightfv(GL_LIGHT0, GL_AMBIENT, m_fAmbientLight);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, m_fDiffuseLight);
        glLightfv(GL_LIGHT0, GL_SPECULAR, m_fSpecularLight);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
        activateVolumeColorTableVariables(oProgram);

        glEnable(GL_BLEND);
        const bool bComposited = m_eBlendEquation == GL_FUNC_ADD || !bMinMax;
        if (bComposited) {
            glBlendEquation(GL_FUNC_ADD);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glBlendEquation(m_eBlendEquation);
            // The equations for minimum and maximum ignore these factors.
            glBlendFunc(GL_SRC_COLOR, GL_DST_COLOR);
        }
        // One list name is created and used again for each recording. If none can be had it stays
        // 0 and nothing is drawn.
        if (m_nVolumeDisplayList == 0)
            m_nVolumeDisplayList = glGenLists(1);
        if (m_nVolumeDisplayList != 0) {
            if (m_bGeometryChanged) {
                std::copy(m, m + 16, m_oLastModelView);
                const auto polygons = volumegeometry::slicePolygons(m_oCorners, t, dDelta);
                // Projections blend the colour whatever the opacity: nothing is left out there.
                volumeoccupancy::WindowRows rows;
                bool bSkip = m_bSkipEmptySpace && bComposited && zeroOpacityLeavesNoTrace();
                if (bSkip) {
                    // One distance along the view vector for each slice, in the order of the
                    // polygons, so that index i means the same slice in both. Any vertex would do,
                    // since all of a slice lie at one distance: for t = (0, 0, 1) it is simply
                    // their z.
                    std::vector<double> planes;
                    planes.reserve(polygons.size());
                    for (const auto& polygon : polygons)
                        planes.push_back(t.x * polygon[0].x + t.y * polygon[0].y + t.z * polygon[0].z);
                    bSkip = emptySpaceRows(t, planes, rows);
                }
                m_bSkippedEmptySpace = bSkip;
                GLint box[4] = {0, 0, 0, 0};
                // Asked before the scissor test is switched on for skipping. A scissor box of the
                // caller must go on limiting the drawing, so each box below is cut to it.
                const bool bOwnScissor = glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
                if (bOwnScissor)
                    glGetIntegerv(GL_SCISSOR_BOX, box);
                if (bSkip)
                    glEnable(GL_SCISSOR_TEST);
                auto drawPolygon = [&](size_t i) {
                    glBegin(GL_POLYGON);
                    for (const CVector& v : polygons[i]) {
                        glTexCoord3d(v.s, v.t, v.r);
                        glVertex4d(v.x, v.y, v.z, v.w);
                    }
                    glEnd();
                };
                // The calls are only recorded here and take effect at glCallList(). Their scissor
                // boxes are in window pixels, so the list holds for this view and viewport alone.
                glNewList(m_nVolumeDisplayList, GL_COMPILE);
                glColor3f(1.0f, 1.0f, 1.0f);
                if (!bSkip) {
                    for (size_t i = 0; i < polygons.size(); ++i)
                        drawPolygon(i);
                } else {
                    // Row by row, each slice farthest first within the columns it can show anything
                    // in: a pixel meets the same fragments in the same order as with whole slices,
                    // only those of opacity 0 left out. The scissor box changes only when the
                    // columns do, so runs of slices stay one draw.
                    const int* vp = rows.viewport;
                    for (int r = 0; r < rows.rows; ++r) {
                        int y0 = vp[1] + r * volumeoccupancy::kRowPixels;
                        // The top row may be lower than the others and is cut to the viewport. If
                        // the caller's scissor box leaves nothing of a row, the loop condition
                        // below skips all its slices.
                        int y1 = std::min(y0 + volumeoccupancy::kRowPixels, vp[1] + vp[3]);
                        if (bOwnScissor)
                            y0 = std::max(y0, box[1]), y1 = std::min(y1, box[1] + box[3]);
                        // An empty range that no drawn slice can equal, so the first slice of each
                        // row always sets the scissor box; the height has changed even if the
                        // columns have not.
                        int nFirst = 0, nLast = -1;
                        for (size_t i = 0; i < polygons.size() && y0 < y1; ++i) {
                            // The table is stored row by row: with 300 slices, slice 5 of row 2 is
                            // element 605. The last column is inclusive, so 100 to 149 becomes x0
                            // = 100 and x1 = 150, a width of 50.
                            const size_t n = size_t(r) * rows.slices + i;
                            int x0 = rows.first[n], x1 = rows.last[n] + 1;
                            if (bOwnScissor && x0 < x1)
                                x0 = std::max(x0, box[0]), x1 = std::min(x1, box[0] + box[2]);
                            if (x0 >= x1)
                                continue;
                            if (x0 != nFirst || x1 - 1 != nLast) {
                                glScissor(x0, y0, x1 - x0, y1 - y0);
                                nFirst = x0, nLast = x1 - 1;
                            }
                            drawPolygon(i);
                        }
                    }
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
    // Puts back the ordinary blending after a projection.
    if (bMinMax) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
    }
    oProgram.deactivate();
    glPopAttrib();
}

// nRow selects one of eight orders in which the twelve edges are drawn; other values draw nothing.
// The corners come from recalculateGeometry(), and the current transform applies.
void CGLVolume::drawBBox(int nRow)
{
    if (nRow < 0 || nRow > 7)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_HINT_BIT);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glLineWidth(2.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    for (int j = 0; j < 12; ++j) {
        const int e = volumegeometry::kEdgeList[nRow][j];
        const CVector& a = m_oCorners[size_t(volumegeometry::kEdges[e][0])];
        const CVector& b = m_oCorners[size_t(volumegeometry::kEdges[e][1])];
        glVertex4d(a.x, a.y, a.z, a.w);
        glVertex4d(b.x, b.y, b.z, b.w);
    }
    glEnd();
    glPopAttrib();
}

// Tells whether a volume of this size can be held, with the cheap tests first and a real texture
// last. A context must be current. False can mean too little memory, a size beyond the texture
// limit or a failed trial upload.
bool CGLVolume::checkSystemResourceForData(int nWidth, int nHeight, int nDepth, unsigned int nTarget,
                                           float fBytesPerVoxel)
{
    // A context made just for the probe has had no view initialise GLEW in it yet.
    if (!glTexImage3D && glewInit() != GLEW_OK)
        return false;
    if (CHXUtilityFns::isMemoryLoadLimit() || !hasGL2() || nWidth <= 0 || nHeight <= 0 || nDepth <= 0)
        return false;
    // Counted in 64 bits, as 2048 voxels along each axis are already more than an int holds. An
    // unknown amount of free memory, -1, does not refuse the volume.
    const qint64 nBytes = qint64(double(qint64(nWidth) * nHeight * nDepth) * double(fBytesPerVoxel));
    const qint64 nAvailable = availableMemory();
    if (nAvailable >= 0 && nBytes > nAvailable)
        return false;
    GLint nMax3D = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &nMax3D);
    // The trial is 1.8 times as deep as the volume to leave a reserve: 512 planes are tried as
    // 921. With a limit of 2048 the deepest volume accepted has 1138 planes.
    const int nProbeDepth = int(std::floor(nDepth * 1.8));
    if (nTarget == GL_TEXTURE_3D && (nWidth > nMax3D || nHeight > nMax3D || nProbeDepth > nMax3D))
        return false;
    // The probe texture is nProbeDepth planes deep (RGBA for a 2D one): its source holds them all.
    const qint64 nSource = nTarget == GL_TEXTURE_3D ? qint64(nWidth) * nHeight * nProbeDepth : qint64(nWidth) * nHeight * 4;
    // The nothrow form returns null when memory runs out, which becomes a plain false instead of
    // an exception. The buffer is left unfilled because only the upload's success counts.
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
    } else if (nTarget == GL_TEXTURE_1D) {
        glBindTexture(GL_TEXTURE_1D, nTexture);
        glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, nWidth, 0, GL_RGBA, GL_UNSIGNED_BYTE, pBuffer.get());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, nAlignment);
    // Read before the texture is deleted, so the answer concerns the upload and the calls around
    // it.
    const GLenum nError = glGetError();
    if (glIsTexture(nTexture))
        glDeleteTextures(1, &nTexture);
    return nError == GL_NO_ERROR;
}
