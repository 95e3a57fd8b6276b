#pragma once
/// \brief GLEW for the drawing tests, kept out of the files that include Qt's OpenGL headers
/// (the two cannot share a translation unit).

namespace glewsupport {

/// Initialises GLEW in the current context; true when OpenGL 2.0 is there.
bool initInCurrentContext();

/// Points the sampler uniform \a pszName of the linked GL program \a nProgram at texture unit
/// \a nUnit; false when the program has no such uniform.
bool setSamplerUnit(unsigned int nProgram, const char* pszName, int nUnit);

} // namespace glewsupport
