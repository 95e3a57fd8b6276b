#pragma once
/// \brief The multitexture entry points of GLEW taken away for a while, as a driver without the
/// ARB multitexture extension leaves them (GLEW then holds no address for them).
///
/// GLEW lives in its own translation unit (GlewEntryPoints.cpp): its header cannot share one with
/// Qt's OpenGL headers.

namespace hxgltest {

class MissingMultitexture {
public:
    /// Clears GLEW's address of glActiveTextureARB in the current process; GLEW must have been
    /// initialised already (a view's initializeGL does it).
    MissingMultitexture();
    /// Gives the address back.
    ~MissingMultitexture();
    MissingMultitexture(const MissingMultitexture&) = delete;
    MissingMultitexture& operator=(const MissingMultitexture&) = delete;

private:
    void* m_pSaved;
};

} // namespace hxgltest
