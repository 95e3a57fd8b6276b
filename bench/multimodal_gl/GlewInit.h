#pragma once
/// \brief GLEW for the drawing benchmark, kept out of the file that includes Qt's OpenGL headers
/// (the two cannot share a translation unit).

#include <functional>

namespace glewinit {

/// Initialises GLEW in the current context; true when OpenGL 2.0 is there.
bool initInCurrentContext();

/// The fragments that passed the depth test while \a draw ran (0 without occlusion queries).
unsigned samplesPassed(const std::function<void()>& draw);

} // namespace glewinit
