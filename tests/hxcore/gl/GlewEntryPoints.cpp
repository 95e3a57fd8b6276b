/*
 * Swaps GLEW's process-wide glActiveTextureARB pointer for null on construction and writes the
 * saved pointer back on destruction.
 */
#include <GL/glew.h>

#include "GlewEntryPoints.h"

namespace hxgltest {

MissingMultitexture::MissingMultitexture()
    : m_pSaved(reinterpret_cast<void*>(__glewActiveTextureARB))
{
    __glewActiveTextureARB = nullptr;
}

MissingMultitexture::~MissingMultitexture()
{
    __glewActiveTextureARB = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(m_pSaved);
}

} // namespace hxgltest
