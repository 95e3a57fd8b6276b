#pragma once
/// \brief GLEW for the drawing benchmark, kept out of the file that includes Qt's OpenGL headers
/// (the two cannot share a translation unit).

namespace glewinit {

/// Initialises GLEW in the current context; true when OpenGL 2.0 is there.
bool initInCurrentContext();

} // namespace glewinit
