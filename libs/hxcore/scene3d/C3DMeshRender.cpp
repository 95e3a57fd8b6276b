// Drawing a mesh with the fixed-function pipeline from its client-side arrays.

#include <GL/glew.h>

#include "hxcore/scene3d/C3DMesh.h"

#include <vector>

namespace {

/// Cyan: the colour of a selected mesh.
constexpr float kSelectionColour[3] = {0.0f, 1.0f, 1.0f};

/// Whether fixed-function texturing is off on every unit and no program is in use, so that a
/// fragment's alpha is the lit or vertex colour's alone.
bool noTexturingOrProgram()
{
    // glActiveTexture is a function pointer loaded at run time. While it is null the texture units
    // cannot be walked, so the answer is no and the caller goes on to draw.
    if (!glActiveTexture)
        return false;
    GLint nProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &nProgram);
    if (nProgram != 0)
        return false;
    // The active unit is remembered because the loop below switches units, and leaving another one
    // active would redirect the caller's later texture calls. The restore after the loop also runs
    // when the loop stops early at an enabled target.
    GLint nActive = GL_TEXTURE0, nUnits = 1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &nActive);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &nUnits);
    bool bOff = true;
    for (GLint u = 0; u < nUnits && bOff; ++u) {
        glActiveTexture(GLenum(GL_TEXTURE0 + u));
        for (GLenum eTarget : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP})
            bOff = bOff && !glIsEnabled(eTarget);
    }
    glActiveTexture(GLenum(nActive));
    return bOff;
}

} // namespace

// Each test below can only turn the answer to false, and only a mesh that passes them all is
// skipped. A wrong false costs one needless draw, while a wrong true would make a visible mesh
// disappear, so any new way of changing a fragment's alpha in renderSolid needs a test here.
bool C3DMesh::hiddenByAlphaTest(bool bLit) const
{
    // The scene draws its translucent objects in a pass that keeps only alphas below 1: a mesh
    // drawn as filled faces whose every fragment has alpha 1 (opacity 1, opaque vertex colours,
    // the lit colour's alpha taken from them) leaves nothing there.
    if (!glIsEnabled(GL_ALPHA_TEST) || m_fOpacity != 1.0f)
        return false;
    // The starting value GL_ALWAYS leads to false should the query leave it untouched.
    GLint nFunc = GL_ALWAYS;
    GLfloat fReference = 0.0f;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &nFunc);
    glGetFloatv(GL_ALPHA_TEST_REF, &fReference);
    // GL_LESS keeps a fragment when its alpha is below the reference. With a reference of 1.0 an
    // alpha of 1 fails (1 < 1), and so it does with 0.5.
    if (nFunc != GL_LESS || fReference > 1.0f)
        return false;
    // Under lighting the fragment's alpha is that of the diffuse material. It equals the colour's
    // alpha only while colour material tracks the diffuse term on both faces; otherwise a material
    // set elsewhere decides it.
    if (bLit) {
        GLint nFace = 0, nParameter = 0;
        glGetIntegerv(GL_COLOR_MATERIAL_FACE, &nFace);
        glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &nParameter);
        if (!glIsEnabled(GL_COLOR_MATERIAL) || nFace != GL_FRONT_AND_BACK
            || (nParameter != GL_AMBIENT_AND_DIFFUSE && nParameter != GL_DIFFUSE))
            return false;
    }
    // Smoothed lines, points or polygons carry their coverage in the alpha: only filled, unsmoothed
    // faces keep the colour's alpha.
    GLint nPolygonModes[2] = {GL_FILL, GL_FILL};
    // The query yields a front and a back mode, hence two elements. The mode matters because the
    // DRAW_SOLID case of render sets none itself and draws with the one it finds.
    glGetIntegerv(GL_POLYGON_MODE, nPolygonModes);
    if (getDrawMode() != DRAW_SOLID || nPolygonModes[0] != GL_FILL || nPolygonModes[1] != GL_FILL
        || glIsEnabled(GL_POLYGON_SMOOTH))
        return false;
    if (!noTexturingOrProgram())
        return false;
    // The same condition as in renderSolid decides whether the vertex colours are used. The alphas
    // are bytes 3, 7, 11 and so on. The opacity texture bound there cannot alter them, since the
    // opacity is known to be 1 here.
    if (m_bShowPhotonDensity && m_vecColors.size() == 4 * m_nVertexCount)
        for (size_t i = 3; i < m_vecColors.size(); i += 4)
            if (m_vecColors[i] != 255)
                return false;
    return true;
}

bool C3DMesh::BuildVBOs()
{
    // Three floats of 4 bytes make 12 bytes for a position or a normal, and a colour takes 4
    // bytes: 10 vertices need 120, 120 and 40 bytes.
    const GLsizeiptr nVertexBytes = GLsizeiptr(m_nVertexCount) * 12;
    const GLsizeiptr nColourBytes = GLsizeiptr(m_nVertexCount) * 4;
    glGenBuffers(3, m_nBuffers);
    const std::pair<const void*, GLsizeiptr> data[2] = {{m_vecVertices.data(), nVertexBytes},
                                                        {m_vecNormals.data(), nVertexBytes}};
    for (int b = 0; b < 2; ++b) {
        glBindBuffer(GL_ARRAY_BUFFER, m_nBuffers[b]);
        glBufferData(GL_ARRAY_BUFFER, data[b].second, data[b].first, GL_STATIC_DRAW);
        // The size is read back because glBufferData returns nothing. A positive size other than
        // the requested one ends the build with false; a reported 0 is let through.
        GLint nSize = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &nSize);
        if (nSize > 0 && nSize != data[b].second) {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            return false;
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_nBuffers[2]);
    const bool bColours = m_vecColors.size() == 4 * m_nVertexCount;
    // Without a full set of colours the third buffer is given an empty store, which is why the
    // final test accepts size 0 as well as the full size.
    glBufferData(GL_ARRAY_BUFFER, bColours ? nColourBytes : 0, bColours ? m_vecColors.data() : nullptr,
                 GL_STATIC_DRAW);
    GLint nSize = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &nSize);
    // Unbinding is required: with an array buffer bound, the client pointers renderSolid passes to
    // glVertexPointer and its kin would be read as offsets into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return nSize == 0 || nSize == nColourBytes;
}

void C3DMesh::render(GLenum mode)
{
    if (!isValid())
        return;
    // The arrays hold untransformed vertices, so the transformation has to be in place before the
    // drawing starts.
    applyTransform();
    render(true, mode);
}

void C3DMesh::render(bool bDirty, GLenum mode)
{
    // A mesh being built or recoloured on another thread is skipped, never waited for.
    if (!m_oMutex.tryLock())
        return;
    // The lock was taken with tryLock, so this guard releases it at every return below.
    struct Unlock {
        QMutex& mutex;
        ~Unlock() { mutex.unlock(); }
    } unlock{m_oMutex};
    if (!isDisplayed())
        return;
    const int draw = getDrawMode();
    const int shade = getShadeMode();
    bool lit = false;
    if (mode == GL_RENDER) {
        lit = (shade == SHADE_FLAT_LIT || shade == SHADE_SMOOTH_LIT) && draw >= DRAW_SOLID;
        if (lit)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        glShadeModel(shade == SHADE_SMOOTH || shade == SHADE_SMOOTH_LIT ? GL_SMOOTH : GL_FLAT);
    } else {
        // In the other modes the node ID replaces the top of the name stack, so that a selection
        // hit can be traced to this mesh. The variable lit stays false and the lighting is left as
        // it was.
        glLoadName(GLuint(getNodeID()));
        m_bVBOsWanted = false;
    }
    m_bChanged = bDirty;
    if (!bDirty)
        return;
    // Only real rendering may skip the mesh: selection records hits from the primitives
    // themselves, whatever the alpha test would do to their fragments.
    if (mode == GL_RENDER && hiddenByAlphaTest(lit)) {
        if (lit)
            glDisable(GL_LIGHTING);
        m_bChanged = false;
        return;
    }
    // The saved groups cover the depth test, blending, culling, line smoothing, polygon mode and
    // offset changed below. Lighting was switched before this point, so the pop brings back the
    // value chosen above, and the lit case has to turn it off afterwards.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    switch (draw) {
    case DRAW_VERTICES:
        glPointSize(1.0f);
        glColor3f(0.0f, 0.0f, 0.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        renderMesh();
        break;
    case DRAW_WIREFRAME: {
        glEnable(GL_BLEND);
        const bool material = glIsEnabled(GL_COLOR_MATERIAL);
        if (material)
            glDisable(GL_COLOR_MATERIAL);
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        renderMesh();
        if (material)
            glEnable(GL_COLOR_MATERIAL);
        break;
    }
    case DRAW_SOLID:
        glEnable(GL_BLEND);
        renderMesh();
        break;
    case DRAW_SOLID_WIREFRAME: {
        glEnable(GL_BLEND);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // The offset pushes the filled faces slightly away from the viewer, so that the lines
        // drawn next over the same triangles pass the depth test instead of flickering through.
        glPolygonOffset(1.0f, 0.5f);
        glEnable(GL_POLYGON_OFFSET_FILL);
        renderMesh();
        glDisable(GL_POLYGON_OFFSET_FILL);
        const bool lighting = glIsEnabled(GL_LIGHTING);
        const bool material = glIsEnabled(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        renderMesh();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        if (lighting)
            glEnable(GL_LIGHTING);
        if (material)
            glEnable(GL_COLOR_MATERIAL);
        break;
    }
    default:
        break;
    }
    glDisable(GL_BLEND);
    glPopAttrib();
    if (mode == GL_RENDER && lit)
        glDisable(GL_LIGHTING);
    m_bChanged = false;
}

// Draws all face sets twice, back faces and then front faces, in the polygon mode set by render.
// An opacity outside (0, 1] draws nothing, and the negated form of the test refuses a NaN too.
void C3DMesh::renderMesh()
{
    if (m_nVertexCount == 0 || m_lstFaceSets.isEmpty() || !(m_fOpacity > 0.0f && m_fOpacity <= 1.0f))
        return;
    // The far side first, so transparent surfaces blend in the right order.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    renderSolid();
    glCullFace(GL_BACK);
    renderSolid();
    glDisable(GL_CULL_FACE);
}

void C3DMesh::renderSolid()
{
    if (getNumOfTriangles() == 0)
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // OpenGL keeps these addresses and reads through them at each draw call, so the vectors must
    // not be resized until the last one. The mutex held by render ensures that.
    glVertexPointer(3, GL_FLOAT, 0, m_vecVertices.data());
    glNormalPointer(GL_FLOAT, 0, m_vecNormals.data());
    const bool colours = m_bShowPhotonDensity && m_vecColors.size() == 4 * m_nVertexCount;
    if (colours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_vecColors.data());
        glColor4f(0.6f, 0.6f, 0.6f, 1.0f);
        // A one-texel texture of luminance 1 and alpha = opacity multiplies the vertex alphas.
        if (m_nDensityTexture == 0)
            glGenTextures(1, &m_nDensityTexture);
        glBindTexture(GL_TEXTURE_1D, m_nDensityTexture);
        // An opacity of 0.5 turns a vertex alpha of 255 into 0.5. The texel is uploaded on each
        // call, so a changed opacity takes effect at the next draw.
        const GLfloat texel[2] = {1.0f, m_fOpacity};
        glTexImage1D(GL_TEXTURE_1D, 0, GL_LUMINANCE_ALPHA, 1, 0, GL_LUMINANCE_ALPHA, GL_FLOAT, texel);
        // The default minifying filter expects mipmaps, which this texture lacks; without this
        // line it would be incomplete and have no effect.
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_1D);
        glTexCoord1f(0.0f);
    }
    for (const S3DMeshFaceSet& faceSet : qAsConst(m_lstFaceSets)) {
        if (!colours) {
            // The colour is read as three consecutive floats starting at red, so DiffColor must
            // keep red, green and blue adjacent and in that order.
            const float* c = isMeshSelected() ? kSelectionColour : &faceSet.oColor.red;
            glColor4f(c[0], c[1], c[2], m_fOpacity);
        }
        // Runs of primitives of one kind go to the driver in one call: the same primitives in the
        // same order, without the per-call cost of client arrays (bounds scan, vertex upload).
        std::vector<GLsizei> vecCounts;
        std::vector<const void*> vecStarts;
        GLenum eRunKind = GL_TRIANGLE_STRIP;
        // Sends the collected run and empties it. Where glMultiDrawElements is unavailable, the
        // primitives go out one by one in the same order.
        const auto flush = [&]() {
            if (vecCounts.empty())
                return;
            if (glMultiDrawElements)
                glMultiDrawElements(eRunKind, vecCounts.data(), GL_UNSIGNED_INT, vecStarts.data(),
                                    GLsizei(vecCounts.size()));
            else
                for (size_t k = 0; k < vecCounts.size(); ++k)
                    glDrawElements(eRunKind, vecCounts[k], GL_UNSIGNED_INT, vecStarts[k]);
            vecCounts.clear();
            vecStarts.clear();
        };
        size_t offset = 0;
        for (unsigned long p = 0; p < faceSet.nPrimitives; ++p) {
            const int length = faceSet.vecPrimitiveLengths[p];
            // A negative length or one reaching past the index list ends this face set; the
            // primitives collected before it are still drawn by the flush after the loop.
            if (length < 0 || offset + size_t(length) > faceSet.vecPrimitiveIndices.size())
                break;
            const GLenum eKind = faceSet.vecPrimitiveKinds[p] == 8193 ? GL_TRIANGLE_STRIP : GL_TRIANGLE_FAN;
            // Kinds strip, strip, fan, strip give three calls with 2, 1 and 1 primitives. A
            // leading fan flushes an empty run, which does nothing.
            if (eKind != eRunKind)
                flush();
            eRunKind = eKind;
            vecCounts.push_back(length);
            vecStarts.push_back(faceSet.vecPrimitiveIndices.data() + offset);
            offset += size_t(length);
        }
        flush();
    }
    if (colours) {
        // Client array states are not covered by glPushAttrib and must be undone by hand. A
        // texture left on would also make noTexturingOrProgram answer no.
        glDisableClientState(GL_COLOR_ARRAY);
        glDisable(GL_TEXTURE_1D);
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
