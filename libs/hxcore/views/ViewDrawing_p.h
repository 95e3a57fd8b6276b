#pragma once
// Drawing steps shared by the image and sequence views: the 3D-view preferences that give the
// views' colours, a colour made current in GL, and the outline of an axis-aligned box.

#include "hxtoolkit/preferences/CHXPreference.h"

#include <QColor>
#include <qopengl.h>

namespace hxviews {

inline S3DViewSettings viewPreferences()
{
    S3DViewSettings settings;
    CHXPreference::get3DViewPreferences(settings);
    return settings;
}

inline void setGLColor(const QColor& color)
{
    glColor3f(color.redF(), color.greenF(), color.blueF());
}

/// The box's outline under the current GL matrices, drawn as a line-mode quad; the polygon mode
/// is filled again afterwards.
inline void outlinedQuad(float x1, float y1, float x2, float y2)
{
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_QUADS);
    glVertex2f(x1, y1);
    glVertex2f(x2, y1);
    glVertex2f(x2, y2);
    glVertex2f(x1, y2);
    glEnd();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

} // namespace hxviews
