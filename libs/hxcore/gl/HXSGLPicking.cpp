/*
 * Runs OpenGL selection passes and decodes their hit records. pickAround wraps the caller's
 * drawing in a pick matrix and hands it to runSelection, which repeats it until the buffer
 * suffices or the size limit is reached. The resulting records can be read through firstName or,
 * for all names, through processHits.
 */
#include "hxcore/gl/HXSGLPicking.h"
#include "hxcore/gl/GLSelection_p.h"

#include <QOpenGLContext>
#include <QtGui/qopengl.h>

#include <GL/glu.h>

#include <algorithm>

namespace {
struct HitSet {
    long lName;
    float fMinDepth;
    float fMaxDepth;
};
constexpr float kDepthScale = 1.0f / 2147483648.0f; // 2^-31
} // namespace

// Without byDepth the names are appended to the list in record order. With byDepth the list is
// rebuilt from farthest to nearest, without names of 0 or below: name 7 at depth 0.2 and name 9 at
// 0.6 give 9, 7.
bool processHits(int hits, unsigned int* buffer, QList<long>* names, bool byDepth)
{
    if (!names)
        return false;
    QList<HitSet> hitSets;
    const unsigned int* p = buffer;
    for (int i = 0; p && i < hits; ++i) {
        // Each record holds its name count, minimum depth, maximum depth and then the names.
        const unsigned int nNames = *p++;
        const float fMin = float(*p++) * kDepthScale;
        const float fMax = float(*p++) * kDepthScale;
        for (unsigned int j = 0; j < nNames; ++j) {
            const long lName = long(*p++);
            names->append(lName);
            hitSets.append({lName, fMin, fMax});
        }
    }
    if (byDepth) {
        std::stable_sort(hitSets.begin(), hitSets.end(),
                         [](const HitSet& a, const HitSet& b) { return a.fMinDepth < b.fMinDepth; });
        names->clear();
        for (int i = hitSets.count() - 1; i >= 0; --i)
            if (hitSets[i].lName > 0)
                names->append(hitSets[i].lName);
    }
    return !names->isEmpty();
}

namespace hxviews {

// Gives the bottom name of the earliest record, which need not be the nearest.
long SelectionHits::firstName() const
{
    if (nHits <= 0 || buffer.size() < 4 || buffer[0] == 0)
        return 0;
    return long(buffer[3]);
}

SelectionHits runSelection(const std::function<void()>& draw, int nInitialSize)
{
    SelectionHits result;
    int nSize = std::max(nInitialSize, 4);
    constexpr int kLargest = 1 << 20;
    for (;;) {
        result.buffer.assign(std::size_t(nSize), 0u);
        glSelectBuffer(nSize, result.buffer.data());
        glRenderMode(GL_SELECT);
        draw();
        const int nHits = glRenderMode(GL_RENDER);
        // From 100 entries the last attempt has 1638400; if that overflows too, the result reports
        // no hits.
        if (nHits >= 0 || nSize >= kLargest) {
            result.nHits = std::max(nHits, 0);
            return result;
        }
        nSize *= 4; // the buffer overflowed: pick again with room for every hit
    }
}

SelectionHits pickAround(int wx, int wy, double size, double left, double right, double bottom, double top,
                         const std::function<void()>& drawNamed)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    return runSelection([&]() {
        glInitNames();
        // Gives glLoadName an entry to replace, as it fails on an empty stack.
        glPushName(0);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluPickMatrix(wx, wy, size, size, viewport);
        glOrtho(left, right, bottom, top, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // Must leave the model-view matrix current and its stack balanced for the pops below.
        drawNamed();
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    });
}

} // namespace hxviews
