// Drawing a source volume: the voxels of segment 0 as cubes, spheres, points or textured sprites,
// a depth pre-pass with smaller shapes, then the blended main pass or the layered
// maximum-intensity projection, and the voxels a slice plane meets as squares.

#include <GL/glew.h>
#include <GL/glu.h>

#include "hxcore/scene3d/C3DVolume.h"

#include <QHash>
#include <QImage>

#include <algorithm>
#include <cmath>

// Colour of selected voxels, replacing the palette colour in both the 3D view and the slices.
const float C3DVolume::m_voxelSelColor[3] = {0.0f, 1.0f, 1.0f};

namespace {

// Fragments with less alpha than this are dropped by the alpha test in renderVoxels. voxelColour
// adds the same amount to selected voxels, so that one with opacity 0 still passes.
constexpr float kAlphaReference = 0.02f;
constexpr float kPrePassFactor = 0.6f;

/// A soft round spot, 64 x 64 grey levels: about 240 at the centre, 0 from 35 pixels out.
QImage particleImage()
{
    QImage oImage(64, 64, QImage::Format_Grayscale8);
    static const float kRadius[] = {0, 4, 8, 12, 17, 24, 29, 32, 35};
    static const float kGrey[] = {240, 150, 90, 60, 40, 25, 10, 2, 0};
    for (int y = 0; y < 64; ++y) {
        uchar* pRow = oImage.scanLine(y);
        for (int x = 0; x < 64; ++x) {
            // Distance from the middle of the image, which lies between pixels 31 and 32, hence
            // 31.5.
            const float r = std::hypot(x - 31.5f, y - 31.5f);
            float g = 0.0f;
            // Linear interpolation between table entries: r = 2 lies halfway between 0 and 4 and
            // gives 240 - 45 = 195. The image corners, about 44.5 away, match no interval and stay
            // 0.
            for (int k = 0; k + 1 < 9; ++k)
                if (r >= kRadius[k] && r < kRadius[k + 1]) {
                    const float t = (r - kRadius[k]) / (kRadius[k + 1] - kRadius[k]);
                    g = kGrey[k] + t * (kGrey[k + 1] - kGrey[k]);
                }
            pRow[x] = uchar(g);
        }
    }
    return oImage;
}

} // namespace

// Linear ramp from the lower limit, reaching full opacity at the fraction m_fOpacityRamp of the
// range. With limits 0 and 100 and a ramp of 0.5, intensity 25 gives 0.25 / 0.5 = 0.5, and
// everything from 50 up gives 1. Values under the lower limit come out negative, as nothing is
// clamped here.
float C3DVolume::transferIntensityToOpacity(float fValue) const
{
    const float fLow = m_bThresholdTransfer ? m_fThreshold : m_fAttribMin;
    const float fHigh = m_fAttribMax;
    // Equal limits would divide by zero below, so every voxel is then opaque.
    if (fLow == fHigh)
        return 1.0f;
    const float f = float((double(fValue) - fLow) / (double(fHigh) - fLow));
    return f >= m_fOpacityRamp ? 1.0f : f / m_fOpacityRamp;
}

// Makes every pixel white and moves the grey level into alpha. Under GL_MODULATE such a texture
// leaves the voxel's colour alone and scales only its opacity. For 32-bit sources the red channel
// serves as the grey level, and a target of another size or format is replaced.
bool C3DVolume::convertGrayScaleImageToRGBA(const QImage* pSource, QImage* pTarget)
{
    if (!pSource || !pTarget || pSource->isNull() || (pSource->depth() != 8 && pSource->depth() != 32))
        return false;
    if (pTarget->size() != pSource->size())
        *pTarget = QImage(pSource->size(), QImage::Format_ARGB32);
    else if (pTarget->format() != QImage::Format_ARGB32)
        *pTarget = pTarget->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pSource->height(); ++y) {
        auto* pRow = reinterpret_cast<QRgb*>(pTarget->scanLine(y));
        for (int x = 0; x < pSource->width(); ++x)
            pRow[x] = qRgba(255, 255, 255, qRed(pSource->pixel(x, y)));
    }
    return true;
}

// Uploads the round spot as the sprite texture. An OpenGL context must be current, so the drawing
// methods call this on first need rather than at load time.
void C3DVolume::createVoxelTexture()
{
    const QImage oParticle = particleImage();
    QImage oSprite = QImage(64, 64, QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
    convertGrayScaleImageToRGBA(&oParticle, &oSprite);
    // OpenGL's layout: RGBA bytes, the first row at the bottom.
    const QImage oGL = oSprite.convertToFormat(QImage::Format_RGBA8888).mirrored();
    glGenTextures(1, &m_nTexture);
    glBindTexture(GL_TEXTURE_2D, m_nTexture);
    // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave the
    // texture incomplete, so a filter without them has to be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, oGL.width(), oGL.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, oGL.constBits());
    // render() and renderSlice() build the texture only while it is unbuilt and data is marked as
    // loaded, so these two lines keep them from building it again.
    m_bTextureBuilt = true;
    m_bDataLoaded = false;
}

// Fills c with the RGBA colour of a voxel, or returns false when the voxel has no part in the
// current projection pass. Selected voxels return before the band test and are therefore drawn in
// every pass.
bool C3DVolume::voxelColour(const Voxel& v, bool bSelected, float* c) const
{
    float rgb[3];
    transferIntensityToColor(v.intensity, rgb);
    const float o = transferIntensityToOpacity(v.intensity);
    if (bSelected) {
        c[0] = m_voxelSelColor[0];
        c[1] = m_voxelSelColor[1];
        c[2] = m_voxelSelColor[2];
        c[3] = std::min(o + kAlphaReference, 1.0f);
        return true;
    }
    const bool bMIP = m_bMIP && m_bMIPSupported && !m_bPrePass;
    bool bBlack = false;
    if (bMIP && m_bMIPActive) {
        // Each intensity band has its own passes: band 1 pass 1, band 2 passes 2 and 3, band 3
        // passes 4 and 5. The even passes draw the band black with minimum blending, which wipes
        // what lies beneath, and the next pass adds its colours with maximum blending. For an
        // image maximum of 100 the limits are 60 and 80, so intensity 70 is black in pass 2 and
        // coloured in pass 3.
        const int nBand = v.intensity < m_fMIPLow ? 1 : (v.intensity < m_fMIPHigh ? 2 : 3);
        static const int kBandOfPass[6] = {0, 1, 2, 2, 3, 3};
        if (nBand != kBandOfPass[m_nMIPPass])
            return false;
        bBlack = m_nMIPPass == 2 || m_nMIPPass == 4;
    }
    // Alpha 0 lies under the alpha test's reference, so unselected voxels with negative intensity
    // are not seen.
    if (v.intensity < 0.0f) {
        bBlack = bBlack || bMIP;
        c[3] = 0.0f;
    } else {
        c[3] = o;
    }
    for (int k = 0; k < 3; ++k)
        c[k] = bBlack ? 0.0f : rgb[k];
    return true;
}

void C3DVolume::render(GLenum mode)
{
    // A load on another thread is replacing the voxels: this frame goes without them.
    if (!m_oMutex.tryLock())
        return;
    // The overload with the extra argument does the drawing and expects the mutex to be held.
    // Loaders wait until the frame is finished, so the indices in m_vecSegmented keep matching
    // m_vecVoxels.
    render(true, mode);
    m_oMutex.unlock();
}

// Settles the projection state first, then draws the pre-pass and the main pass. In selection mode
// both the pre-pass and the layered projection are left out, so each voxel is sent once.
void C3DVolume::render(bool, GLenum mode)
{
    if (!isDisplayed() || !isValid())
        return;
    if (!m_bTextureBuilt && m_bDataLoaded)
        createVoxelTexture();
    // Must be reset before the pre-pass: a value left from the former frame would carry over into
    // this one.
    m_bMIPActive = false;
    m_nMIPPass = 0;
    const float fMax = float(m_oPalette.GetImageMax());
    m_fMIPLow = 0.6f * fMax;
    m_fMIPHigh = 0.8f * fMax;
    // Without the extension the flag stays false and the normal blended main pass is drawn
    // instead.
    m_bMIPSupported = m_bMIP && glewIsSupported("GL_EXT_blend_minmax");
    // The style becomes an index into kMainFactor in renderVoxels, so values outside the
    // enumeration must stop here.
    if (m_nVoxelStyle < CUBES || m_nVoxelStyle > SPRITES)
        return;
    const VoxelForm eForm = VoxelForm(m_nVoxelStyle);
    // The main pass neither tests nor writes depth. This pass alone leaves the voxels' depth in
    // the buffer, for whatever is drawn later.
    m_bPrePass = true;
    if (mode == GL_RENDER)
        renderVoxels(eForm, GL_RENDER);
    m_bPrePass = false;
    if (m_bMIP && m_bMIPSupported && mode == GL_RENDER) {
        m_bMIPActive = true;
        for (m_nMIPPass = 1; m_nMIPPass <= 5; ++m_nMIPPass)
            renderVoxels(eForm, mode);
        // The loop ends with 6, one past the last entry of kBandOfPass in voxelColour, so the pass
        // number is put back in range.
        m_nMIPPass = 5;
    } else {
        renderVoxels(eForm, mode);
    }
}

// Draws one pass in the given form. Size, depth handling and blending follow from m_bPrePass and
// m_nMIPPass, which render() sets beforehand.
void C3DVolume::renderVoxels(VoxelForm eForm, GLenum mode)
{
    // Has to come before glPushAttrib, or this return would leave the attribute stack unbalanced.
    if (eForm == SPHERES && !getQuadric())
        return;
    static const float kMainFactor[4] = {1.1f, 1.4f, 1.0f, 1.5f};
    const float fFactor = m_bPrePass ? kPrePassFactor : kMainFactor[eForm];
    // Cubes and spheres use h as half their width, sprites use s, which makes a sprite twice as
    // wide for the same factor. For voxel size 2 the pre-pass gives s = 1.2 and h = 0.6. Points
    // ignore both and have a fixed size in pixels.
    const float s = m_fVoxelSize * fFactor;
    const float h = s / 2.0f;
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT |
                 GL_POINT_BIT);
    if (eForm == SPRITES) {
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_nTexture);
    }
    glPolygonMode(GL_FRONT, GL_FILL);
    glEnable(GL_BLEND);
    if (m_bPrePass) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        // Sets only the value a later glClear would use; no depth is cleared here.
        glClearDepth(1.0);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    glPointSize(m_bPrePass ? 5.0f : 8.0f);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, kAlphaReference);
    // Minimum and maximum blending ignore the blend factors, so glBlendFunc matters only in the
    // other branch. The pre-pass has pass number 0 and thus takes the maximum.
    if (m_bMIP && m_bMIPSupported)
        glBlendEquationEXT(m_nMIPPass == 2 || m_nMIPPass == 4 ? GL_MIN_EXT : GL_MAX_EXT);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (eForm == SPHERES)
        gluQuadricDrawStyle(getQuadric(), GLU_FILL);
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    // OpenGL stores matrices by column, so elements 0, 4, 8 form the first row: the viewer's right
    // direction in object coordinates. The second row gives up. Sprites built on these two vectors
    // always face the viewer.
    const Vec3f right(mv[0], mv[4], mv[8]);
    const Vec3f up(mv[1], mv[5], mv[9]);
    // A hash keeps the test per voxel cheap, where searching the list would cost its full length
    // for each voxel.
    QHash<long long, bool> oSelected;
    for (long long nId : m_lstSelected)
        oSelected.insert(nId, true);
    // All of segment 0, or its share spread evenly over it while the reduced drawing is on.
    const size_t nSegment = m_vecSegmented.size();
    size_t nSend = nSegment;
    // At least one voxel remains, however small the fraction. With 10 voxels and a fraction of
    // 0.3, nSend is 3 and the loop picks positions 0, 3 and 6.
    if (m_bSegmentFractionRendering && nSegment > 0 && m_fSegmentFraction < 1.0f)
        nSend = std::max<size_t>(1, size_t(double(nSegment) * double(std::max(0.0f, m_fSegmentFraction))));
    // Starts again with every call, so after a layered projection it holds the count of the last
    // pass, not the sum.
    m_nDrawnVoxels = 0;
    for (size_t k = 0; k < nSend; ++k) {
        const int nIndex = m_vecSegmented[nSend == nSegment ? k : k * nSegment / nSend];
        const Voxel& v = m_vecVoxels[size_t(nIndex)];
        float c[4];
        if (!voxelColour(v, oSelected.contains(v.id), c))
            continue;
        ++m_nDrawnVoxels;
        // glLoadName replaces the top of the name stack, so the caller must have pushed a name,
        // and it is not allowed between glBegin and glEnd. Only the low 32 bits of the id fit into
        // a name.
        if (mode == GL_SELECT)
            glLoadName(GLuint(v.id & 0xffffffffLL));
        glColor4fv(c);
        const Vec3f p(v.x, v.y, v.z);
        switch (eForm) {
        case SPRITES: {
            const Vec3f corners[4] = {p + (-right - up) * s, p + (right - up) * s, p + (right + up) * s,
                                      p + (-right + up) * s};
            static const float kTex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            glBegin(GL_QUADS);
            for (int k = 0; k < 4; ++k) {
                glTexCoord2fv(kTex[k]);
                glVertex3d(corners[k].x, corners[k].y, corners[k].z);
            }
            glEnd();
            break;
        }
        case POINTS:
            glBegin(GL_POINTS);
            glVertex3f(v.x, v.y, v.z);
            glEnd();
            break;
        case SPHERES:
            glPushMatrix();
            glTranslatef(v.x, v.y, v.z);
            gluSphere(getQuadric(), h, 10, 5);
            glPopMatrix();
            break;
        case CUBES: {
            const float x0 = v.x - h, x1 = v.x + h, y0 = v.y - h, y1 = v.y + h, z0 = v.z - h, z1 = v.z + h;
            glBegin(GL_QUADS);
            // The corners of each face run counter-clockwise seen from outside, in agreement with
            // its normal. Keep that order, since it decides which side OpenGL treats as the front.
            glNormal3f(0, 0, -1);
            glVertex3f(x0, y0, z0), glVertex3f(x0, y1, z0), glVertex3f(x1, y1, z0), glVertex3f(x1, y0, z0);
            glNormal3f(-1, 0, 0);
            glVertex3f(x0, y0, z0), glVertex3f(x0, y0, z1), glVertex3f(x0, y1, z1), glVertex3f(x0, y1, z0);
            glNormal3f(0, 0, 1);
            glVertex3f(x0, y0, z1), glVertex3f(x1, y0, z1), glVertex3f(x1, y1, z1), glVertex3f(x0, y1, z1);
            glNormal3f(1, 0, 0);
            glVertex3f(x1, y0, z0), glVertex3f(x1, y1, z0), glVertex3f(x1, y1, z1), glVertex3f(x1, y0, z1);
            glNormal3f(0, 1, 0);
            glVertex3f(x0, y1, z0), glVertex3f(x0, y1, z1), glVertex3f(x1, y1, z1), glVertex3f(x1, y1, z0);
            glNormal3f(0, -1, 0);
            glVertex3f(x0, y0, z0), glVertex3f(x1, y0, z0), glVertex3f(x1, y0, z1), glVertex3f(x0, y0, z1);
            glEnd();
            break;
        }
        }
    }
    if (m_bMIP && m_bMIPSupported)
        glBlendEquationEXT(GL_FUNC_ADD_EXT);
    glPopAttrib();
}

// The plane is given as a normal and, in pPlane[3], its distance from the origin along that
// normal.
void C3DVolume::renderSlice(GLdouble* pPlane, GLuint)
{
    if (!pPlane || !isDisplayed() || !isValid() || m_vecSegmented.empty())
        return;
    if (!m_bTextureBuilt && m_bDataLoaded)
        createVoxelTexture();
    renderSliceAsCubes(pPlane);
}

// Calls draw for each voxel of segment 0 that the plane meets, passing centre, distance to the
// plane, half the voxel size, colour and two axes within the plane. The normal must have unit
// length for the distance to be true, and u and w are set for the three positive axis directions.
// Some callers run this between glBegin and glEnd, so nothing here may change OpenGL state.
template <class Draw>
void C3DVolume::forEachCutVoxel(const double* pPlane, Draw draw) const
{
    const Vec3f n(pPlane[0], pPlane[1], pPlane[2]);
    Vec3f u, w;
    if (n == Vec3f(0, 0, 1)) {
        u = Vec3f(1, 0, 0);
        w = Vec3f(0, 1, 0);
    } else if (n == Vec3f(1, 0, 0)) {
        u = Vec3f(0, 0, 1);
        w = Vec3f(0, 1, 0);
    } else if (n == Vec3f(0, 1, 0)) {
        u = Vec3f(-1, 0, 0);
        w = Vec3f(0, 0, 1);
    }
    const float h = m_fVoxelSize / 2.0f;
    QHash<long long, bool> oSelected;
    for (long long nId : m_lstSelected)
        oSelected.insert(nId, true);
    for (int nIndex : m_vecSegmented) {
        const Voxel& v = m_vecVoxels[size_t(nIndex)];
        const Vec3f p(v.x, v.y, v.z);
        const float e = std::fabs(float(n * p - pPlane[3]));
        // For voxel size 2 and the plane z = 5, a centre at z = 5.8 is drawn and one at 6.5 is
        // not. Written as a negation, the test also skips a distance that is NaN.
        if (!(e <= h))
            continue;
        float c[4];
        transferIntensityToColor(v.intensity, c);
        const float o = transferIntensityToOpacity(v.intensity);
        if (oSelected.contains(v.id)) {
            c[0] = m_voxelSelColor[0];
            c[1] = m_voxelSelColor[1];
            c[2] = m_voxelSelColor[2];
            // Unlike in voxelColour, nothing is added to the opacity here, as the slice drawing
            // sets up no alpha test.
            c[3] = o;
        } else {
            c[3] = v.intensity < 0.0f ? 0.0f : o;
        }
        draw(p, e, h, c, u, w);
    }
}

// Each square is as wide as a voxel and centred on the voxel's own centre, so it can lie up to
// half a voxel off the plane.
void C3DVolume::renderSliceAsCubes(const double* pPlane)
{
    if (!pPlane)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT, GL_FILL);
    glBegin(GL_QUADS);
    forEachCutVoxel(pPlane, [](const Vec3f& p, float, float h, const float* c, const Vec3f& u, const Vec3f& w) {
        glColor4fv(c);
        const Vec3f corners[4] = {p + (-u - w) * h, p + (u - w) * h, p + (u + w) * h, p + (-u + w) * h};
        for (const Vec3f& q : corners)
            glVertex3d(q.x, q.y, q.z);
    });
    glEnd();
    glPopAttrib();
}

void C3DVolume::renderSliceAsTexture(const double* pPlane)
{
    if (!pPlane)
        return;
    // Checks the built flag alone, without asking for loaded data as render() does, because the
    // texture is bound in any case.
    if (!m_bTextureBuilt)
        createVoxelTexture();
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT, GL_FILL);
    glDisable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, m_nTexture);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    // Depth is tested but not written: nearer objects hide the sprites, while the sprites do not
    // hide one another.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    static const float kTex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_QUADS);
    forEachCutVoxel(pPlane, [](const Vec3f& p, float e, float h, const float* c, const Vec3f& u, const Vec3f& w) {
        // The section of the sprite's ball at distance e from its centre, fading towards its rim.
        const float r = std::sqrt(std::max(h * h - e * e, 0.0f));
        // With h = 1 and e = 0.6 the section has r = 0.8 and keeps 0.4 of its opacity. The check
        // on h avoids dividing by zero.
        glColor4f(c[0], c[1], c[2], h > 0.0f ? c[3] * (1.0f - e / h) : c[3]);
        const Vec3f corners[4] = {p + (-u - w) * r, p + (u - w) * r, p + (u + w) * r, p + (-u + w) * r};
        for (int k = 0; k < 4; ++k) {
            glTexCoord2fv(kTex[k]);
            glVertex3d(corners[k].x, corners[k].y, corners[k].z);
        }
    });
    glEnd();
    glPopAttrib();
}

void C3DVolume::renderSliceAsPoints(const double* pPlane)
{
    if (!pPlane)
        return;
    glPointSize(2.0f);
    glBegin(GL_POINTS);
    forEachCutVoxel(pPlane, [](const Vec3f& p, float, float, const float* c, const Vec3f&, const Vec3f&) {
        glColor4fv(c);
        glVertex3d(p.x, p.y, p.z);
    });
    glEnd();
}

// Draws the circle in which the plane cuts a ball of one voxel's diameter. Unlike the other slice
// forms it opens no glBegin, since matrix calls are not allowed inside one and gluDisk issues its
// own.
void C3DVolume::renderSliceAsSpheres(const double* pPlane)
{
    GLUquadric* pQuadric = getQuadric();
    if (!pPlane || !pQuadric)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    gluQuadricDrawStyle(pQuadric, GLU_FILL);
    const Vec3f n(pPlane[0], pPlane[1], pPlane[2]);
    forEachCutVoxel(pPlane, [&](const Vec3f& p, float e, float h, const float* c, const Vec3f&, const Vec3f&) {
        glColor4fv(c);
        glPushMatrix();
        // The disc lies in the plane: gluDisk draws in z = 0, so the x and y planes turn it.
        if (n == Vec3f(0, 0, 1)) {
            glTranslated(p.x, p.y, 0.0);
        } else if (n == Vec3f(1, 0, 0)) {
            glTranslated(0.0, p.y, p.z);
            glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
        } else if (n == Vec3f(0, 1, 0)) {
            glTranslated(p.x, 0.0, p.z);
            glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        }
        // Pythagoras gives the radius of the cut: h = 5 and e = 3 make a disc of radius 4, and a
        // plane that just touches the ball makes one of radius 0.
        gluDisk(pQuadric, 0.0, std::sqrt(std::max(double(h * h - e * e), 0.0)), 30, 1);
        glPopMatrix();
    });
    glPopAttrib();
}
