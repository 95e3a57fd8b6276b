#pragma once
/// \brief The drawing around the volume node that the slice viewer and the off-screen x-ray
/// exporter share: the black ground of the orthographic window, blending, the one light, and the
/// view's shift, scale and turn.

namespace volumeslice {

/// Draws the black ground over \a adWindow (left, right, bottom, top), turns depth tests off and
/// blending on, places the light at the view's distance \a afTranslation[2], then pushes the
/// enable attributes and the model-view matrix with the view's shift \a afTranslation, scale
/// \a fScale and turn \a afRotation (degrees about z, then y, then x). The node draws next;
/// `endVolumeDrawing` takes the matrix and the attributes back.
void beginVolumeDrawing(const double adWindow[4], const float afTranslation[3], float fScale,
                        const float afRotation[3]);
void endVolumeDrawing();

} // namespace volumeslice
