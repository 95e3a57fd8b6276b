#pragma once
/// \brief GLEW for the drawing tests, kept out of the files that include Qt's OpenGL headers
/// (the two cannot share a translation unit).

namespace glewsupport {

/// Initialises GLEW in the current context; true when OpenGL 2.0 is there.
bool initInCurrentContext();

} // namespace glewsupport
