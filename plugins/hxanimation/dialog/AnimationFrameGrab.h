#pragma once
// The picture of one recorded frame, taken from the 3D scene it was drawn on.

#include <QImage>

class C3DScene;

namespace hxanimation {

/// The frame of \a pScene, drawn once: painted now (so the view on screen shows it too) and read
/// back from the scene's frame buffer, as RGB32 of the scene's size in device pixels. Where the
/// paint does not reach the scene, or its frame buffer is multisampled, the frame is grabbed the
/// usual way (drawn for the grab).
QImage drawnFrame(C3DScene* pScene);

} // namespace hxanimation
