// The volume node's flat views: single slices coloured by the slice colour table or the transfer
// function, thick slabs composited or projected, and the six crop planes from the cropping tool.
#include <GL/glew.h>

#include "rendering/CGLVolume.h"
#include "rendering/VolumeSliceGeometry.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool hasGL2()
{
    return glewIsSupported("GL_VERSION_2_0") != 0;
}

bool hasBlendMinMax()
{
    return glewIsSupported("GL_EXT_blend_minmax") != 0;
}

} // namespace

// Q_INIT_RESOURCE declares an external function and must expand outside any namespace, so this
// helper is static instead of sitting in the unnamed namespace above.
static void initSliceResources()
{
    Q_INIT_RESOURCE(hxmultimodal);
}

// Loads the shader on first use; a failed open leaves the program untouched, so the next draw
// tries again. No vertex shader is added here, so texture coordinates and clip planes go through
// the fixed-function vertex stage.
bool CGLVolume::initSliceShader()
{
    if (m_oSliceProgram.hasShaders())
        return true;
    if (!hasGL2())
        return false;
    initSliceResources();
    QFile file(QStringLiteral(":/resource/shaders/slice.frag"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray source = file.readAll();
    return m_oSliceProgram.addShader_Source(FRAGMENT_SHADER, QStringLiteral("slice_fp"), source.constData());
}

// Needs the GL context that owns the names to be current. Zero is the value the draw methods test
// for before they generate new names.
void CGLVolume::releaseSliceObjects()
{
    if (m_nThickSliceDisplayList != 0)
        glDeleteLists(m_nThickSliceDisplayList, 1);
    if (m_nSliceColorTableTexture != 0 && glIsTexture(m_nSliceColorTableTexture))
        glDeleteTextures(1, &m_nSliceColorTableTexture);
    m_nThickSliceDisplayList = 0;
    m_nSliceColorTableTexture = 0;
}

// Marks the table as out of date but keeps the custom flag, so that the next
// bindSliceColorTableTexture uploads again.
void CGLVolume::invalidateSliceColorTable()
{
    setSliceColorTable(static_cast<unsigned char*>(nullptr), false, isCustomSliceColorTable());
}

void CGLVolume::setSliceColorTable(HXS_COLORTABLE_TYPES eKind, bool bReversed, bool bLogScale)
{
    invalidateSliceColorTable();
    m_oSlicePalette.setColorTableType(eKind, 0.0f, 1.0f);
    m_oSlicePalette.setCLUTinfo();
    m_oSlicePalette.setReversed(bReversed ? 1 : 0);
    m_oSlicePalette.setLogScale(bLogScale ? 1 : 0);
}

void CGLVolume::updateSliceColorTable()
{
    if (isCustomSliceColorTable())
        return;
    unsigned char table[1024];
    // 1024 bytes are 256 RGBA entries, so getSliceColorTable must point to at least that many. The
    // work is done on a copy, and the stored table is replaced only when sliceTableFromPalette
    // succeeds.
    std::memcpy(table, getSliceColorTable(), sizeof(table));
    if (volumeslice::sliceTableFromPalette(m_oSlicePalette, table))
        setSliceColorTable(table, isSliceColorTableCurrent(), false);
}

void CGLVolume::bindSliceColorTableTexture()
{
    if (m_nSliceColorTableTexture == 0)
        glGenTextures(1, &m_nSliceColorTableTexture);
    const GLboolean bWasEnabled = glIsEnabled(GL_TEXTURE_1D);
    // Unit 2 must agree with the value given to the colorTable sampler in
    // activateSliceColorTableVariables.
    glActiveTexture(GL_TEXTURE2);
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, m_nSliceColorTableTexture);
    if (!isSliceColorTableCurrent()) {
        updateSliceColorTable();
        // Only level 0 is uploaded, so a mipmap filter would leave the texture incomplete.
        // Clamping keeps a lookup at either end from blending the first entry with the last.
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The source is chosen only at upload, so a change of m_bSliceUseTransferFunction shows
        // once the table has been invalidated.
        glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     m_bSliceUseTransferFunction ? getVolumeColorTable() : getSliceColorTable());
        setSliceColorTable(static_cast<unsigned char*>(nullptr), true, isCustomSliceColorTable());
    }
    if (!bWasEnabled)
        glDisable(GL_TEXTURE_1D);
    glActiveTexture(GL_TEXTURE0);
}

// glUniform calls act on the program in use, so m_oSliceProgram must be active before this runs. A
// uniform the shader does not use has location -1 and is skipped.
void CGLVolume::activateSliceColorTableVariables()
{
    bindSliceColorTableTexture();
    if (m_nSliceColorTableTexture == 0)
        return;
    const int nTable = m_oSliceProgram.uniformLocation("colorTable");
    if (nTable >= 0)
        glUniform1i(nTable, 2);
    const int nOpacity = m_oSliceProgram.uniformLocation("sliceOpacity");
    if (nOpacity >= 0)
        glUniform1f(nOpacity, m_fSliceOpacity);
}

// Reads eight offsets and builds the planes from the untransformed box, so they are in the
// volume's own coordinates. The signal goes out once the planes are stored; unlike
// setCropPlaneEquations, this does not switch cropping on.
void CGLVolume::generateCroppinPlaneEquations(Vec3f* pOffsets)
{
    if (!pOffsets)
        return;
    Coord3d oMin, oMax;
    getBBox(oMin, oMax);
    const double minimum[3] = {oMin.x, oMin.y, oMin.z};
    const double maximum[3] = {oMax.x, oMax.y, oMax.z};
    float offsets[8][3];
    for (int k = 0; k < 8; ++k) {
        offsets[k][0] = float(pOffsets[k].x);
        offsets[k][1] = float(pOffsets[k].y);
        offsets[k][2] = float(pOffsets[k].z);
    }
    volumeslice::cropPlaneEquations(minimum, maximum, offsets, m_dCropPlaneEquations);
    emit onSignalVolumeCropParametersChanged();
}

void CGLVolume::setCropPlaneEquations(double (*pEquations)[4])
{
    if (!pEquations)
        return;
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k)
            m_dCropPlaneEquations[i][k] = pEquations[i][k];
    m_bEnableObjectCropping = true;
}

void CGLVolume::renderSlice(GLdouble* pPlane, GLuint nMode)
{
    if (!pPlane || !hasGL2() || !isDisplayed() || !isValid())
        return;
    if (!initSliceShader())
        return;
    // An nMode of all ones means that the plane is given in the volume's own coordinates, and then
    // box, corners and crop planes stay untransformed. For other values all three go through the
    // volume's transformation, and the plane must be given in the transformed coordinates.
    const bool bOwnCoordinates = nMode == GLuint(-1);
    Coord3d oMin, oMax;
    if (bOwnCoordinates)
        getBBox(oMin, oMax);
    else
        getTransformedBBox(oMin, oMax);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const bool bCrop = m_bEnableObjectCropping;
    if (bCrop) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        if (!bOwnCoordinates)
            applyTransform();
        for (int i = 0; i < 6; ++i) {
            // glClipPlane converts the equation to eye coordinates with the model-view matrix of
            // this moment. The transform must therefore be applied before the loop, and the matrix
            // can be popped before the polygon is drawn.
            glClipPlane(GL_CLIP_PLANE0 + i, m_dCropPlaneEquations[i]);
            glEnable(GL_CLIP_PLANE0 + i);
        }
        glPopMatrix();
    }
    m_oSliceProgram.activate();
    const float fMin = volumeslice::colorBarFraction(m_fSliceMinIntensity, getValueMin(), getValueMax());
    const float fMax = volumeslice::colorBarFraction(m_fSliceMaxIntensity, getValueMin(), getValueMax());
    auto uniform = [&](const char* pszName) { return m_oSliceProgram.uniformLocation(pszName); };
    glUniform1i(uniform("volumeData"), 0);
    glUniform1i(uniform("bSliceUseTransferFunction"), m_bSliceUseTransferFunction ? 1 : 0);
    glUniform1f(uniform("sliceMinColorBar"), fMin);
    glUniform1f(uniform("sliceMaxColorBar"), fMax);
    // Half a level below the mark, so that a voxel of exactly that level is marked.
    const int nMark = getSliceMarkLevel();
    glUniform1i(uniform("bSliceMark"), nMark >= 0 ? 1 : 0);
    // A mark of 128 gives 127.5 / 255 = 0.5, just under the 128 / 255 ≈ 0.502 of a voxel at that
    // level. A negative mark turns marking off.
    glUniform1f(uniform("sliceMarkLevel"), (float(nMark) - 0.5f) / 255.0f);
    activateSliceColorTableVariables();
    if (bindVolumeTexture() == 0) {
        // A copy, since the corners are transformed in place and m_oCorners has to stay in the
        // volume's own coordinates.
        std::array<CVector, 8> corners = m_oCorners;
        if (!bOwnCoordinates) {
            const matrix oTransform = getTransformation();
            const double* m = oTransform.m;
            for (CVector& c : corners) {
                const double x = c.x, y = c.y, z = c.z;
                // Elements 12 to 14 hold the translation: a pure shift of 10 in x takes a corner
                // from -5 to 5. Texture coordinates are left alone, so the image moves with the
                // box.
                c.x = m[0] * x + m[4] * y + m[8] * z + m[12];
                c.y = m[1] * x + m[5] * y + m[9] * z + m[13];
                c.z = m[2] * x + m[6] * y + m[10] * z + m[14];
            }
        }
        const double minimum[3] = {oMin.x, oMin.y, oMin.z};
        const double maximum[3] = {oMax.x, oMax.y, oMax.z};
        std::array<CVector, 6> polygon;
        if (volumeslice::slicePolygon(corners, minimum, maximum, pPlane, polygon)) {
            glColor3f(1.0f, 1.0f, 1.0f);
            glBegin(GL_POLYGON);
            for (const CVector& v : polygon) {
                glTexCoord3d(v.s, v.t, v.r);
                glVertex4d(v.x, v.y, v.z, v.w);
            }
            glEnd();
        }
    }
    if (bCrop) {
        for (int i = 0; i < 6; ++i)
            glDisable(GL_CLIP_PLANE0 + i);
    }
    m_oSliceProgram.deactivate();
    glDisable(GL_TEXTURE_3D);
    glPopAttrib();
}

// The display list holds quads over the whole extent of the box along the axis, and two clip
// planes cut the slab out of them. Moving the slab or changing its thickness therefore needs new
// clip planes but no new list.
void CGLVolume::renderThickSlice(axis eAxis, double dPosition, double dThickness, GLenum eBlendEquation,
                                 bool bLighting)
{
    GLint nAlphaFunction = GL_ALWAYS;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &nAlphaFunction);
    const int nIndex = volumeslice::axisIndex(int(eAxis));
    if (!hasGL2() || nAlphaFunction == GL_EQUAL || nIndex < 0 || !isValid())
        return;
    if (!m_bShadersReady)
        initShaders();
    if (!m_bShadersReady)
        return;
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // The comparison is exact, so any change of the view, however small, has the quads built
    // again.
    if (!m_bThickSliceGeometryChanged && !std::equal(m, m + 16, m_oLastThickSliceModelView))
        m_bThickSliceGeometryChanged = true;
    const CVector t = volumegeometry::viewVector(m);
    glDisable(GL_LIGHTING);

    Coord3d oMin, oMax;
    getBBox(oMin, oMax);
    const double minimum[3] = {oMin.x, oMin.y, oMin.z};
    const double maximum[3] = {oMax.x, oMax.y, oMax.z};
    const Coord3d oSpacing = getThickness();
    // Spacing shrinks as detail grows: a smallest voxel spacing of 0.5 gives 0.5 at level 100 and
    // 1.0 at level 50. The lower bound of 1 prevents a division by zero.
    const double dDelta =
        std::min({oSpacing.x, oSpacing.y, oSpacing.z}) * 100.0 / std::max(1, m_nCurrentLevelOfDetail);
    const int nCount = volumeslice::slabQuadCount(minimum[nIndex], maximum[nIndex], dDelta);
    double planes[2][4];
    // Position 10 with thickness 4 keeps what lies between 8 and 12. The planes are fixed with the
    // current model-view matrix, which must be the one the quads are drawn with.
    volumeslice::slabClipPlanes(nIndex, dPosition - dThickness / 2.0, dPosition + dThickness / 2.0, planes);
    glClipPlane(GL_CLIP_PLANE0, planes[0]);
    glClipPlane(GL_CLIP_PLANE1, planes[1]);
    glEnable(GL_CLIP_PLANE0);
    glEnable(GL_CLIP_PLANE1);

    // Without the extension, a request for minimum or maximum falls back to alpha compositing.
    const bool bMinMax = (eBlendEquation == GL_MIN || eBlendEquation == GL_MAX) && hasBlendMinMax();
    // A lit slab needs the lighting compiled in: while the node's own lighting is off its program
    // leaves it out, and the slab is drawn with the variant that has it. Either program gets the
    // sampling and shading values a volume draw gives it, so that a slab drawn before the 3D view
    // has drawn the volume is not left blank.
    CGLProgram* pProgram = bLighting ? litProgram() : nullptr;
    if (!pProgram)
        pProgram = &getProgram();
    CGLProgram& oProgram = *pProgram;
    oProgram.activate();
    if (bindVolumeTexture() == 0) {
        auto uniform = [&](const char* pszName) { return oProgram.uniformLocation(pszName); };
        setShadingUniforms(oProgram, m_nCurrentLevelOfDetail);
        glUniform1i(uniform("bLighting"), bLighting ? 1 : 0);
        glUniform1i(uniform("volumeData"), 0);
        glUniform3f(uniform("viewVec"), float(t.x), float(t.y), float(t.z));
        activateVolumeColorTableVariables(oProgram);
        glEnable(GL_BLEND);
        if (bMinMax) {
            glBlendEquation(eBlendEquation);
            glBlendFunc(GL_SRC_COLOR, GL_DST_COLOR);
        } else {
            // This blend depends on the order in which slabQuads returns the quads; minimum and
            // maximum give the same result in any order.
            glBlendEquation(GL_FUNC_ADD);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        if (m_nThickSliceDisplayList == 0)
            m_nThickSliceDisplayList = glGenLists(1);
        if (m_nThickSliceDisplayList != 0) {
            // Axis, box, signs and quad count are fixed when the list is compiled, so a change to
            // them shows only after a rebuild. Program, uniforms and blending stay outside the
            // list and take effect without one.
            if (m_bThickSliceGeometryChanged) {
                std::copy(m, m + 16, m_oLastThickSliceModelView);
                int nX = 1, nY = 1, nZ = 1;
                getAxisOrientation(nX, nY, nZ);
                const int signs[3] = {nX, nY, nZ};
                const auto quads = volumeslice::slabQuads(nIndex, minimum, maximum, signs, nCount);
                glNewList(m_nThickSliceDisplayList, GL_COMPILE);
                glColor3f(1.0f, 1.0f, 1.0f);
                glBegin(GL_QUADS);
                for (const auto& q : quads) {
                    for (int k = 0; k < 4; ++k) {
                        glTexCoord3dv(q.texture[k]);
                        glVertex3dv(q.position[k]);
                    }
                }
                glEnd();
                glEndList();
                m_nThickSliceQuads = int(quads.size());
                ++m_nThickSliceBuilds;
                m_bThickSliceGeometryChanged = false;
            }
            glCallList(m_nThickSliceDisplayList);
        }
    }
    glDisable(GL_TEXTURE_3D);
    glDisable(GL_CLIP_PLANE0);
    glDisable(GL_CLIP_PLANE1);
    if (bMinMax) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
    }
    oProgram.deactivate();
    glPopAttrib();
}
