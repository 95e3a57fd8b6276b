#pragma once
/// \brief Turning 16-bit voxel files into 8-bit volumes: the whole-file read and the quantiser
/// that maps big-endian 16-bit voxels to 8 bits, linearly or by a gradient-weighted histogram
/// equalisation, both exported from the plug-in with C linkage; and the linear quantisation of one
/// value that the volume readers use.

#include <QtGlobal>

#define HX_VOLUME_EXPORT __attribute__((visibility("default")))

extern "C" {

/// The bytes of the file \a pszPath in a block allocated with `malloc`, exactly as long as the
/// file, its length written through \a pnSize; null (and the size left alone) when the file cannot
/// be opened, is empty, is 2 GiB or longer, or memory runs out. The caller frees the block.
HX_VOLUME_EXPORT void* readFileContents(const char* pszPath, int* pnSize);

/// The 8-bit volume (allocated with `malloc`, the caller frees it) of the \a nx × \a ny × \a nz
/// big-endian 16-bit voxels at \a pData, x fastest. With \a bLinear value v becomes
/// v × 255 / maximum; otherwise the levels follow the running sum of a clipped histogram in which
/// each voxel counts by the root of its gradient. Without \a bKeepInput the input, which must then
/// come from `malloc`, is freed once converted. \a bVerbose prints the range and the end to
/// standard output. Null when memory runs out or the size is zero.
HX_VOLUME_EXPORT unsigned char* quantize(unsigned char* pData, unsigned int nx, unsigned int ny, unsigned int nz,
                                         bool bKeepInput, bool bLinear, bool bVerbose);

} // extern "C"

/// The gradient magnitude at voxel (\a x, \a y, \a z) of the \a nx × \a ny × \a nz voxels \a pVolume:
/// central differences halved inside, one-sided at the edges, none along an axis of one voxel.
double getGrad(const unsigned short* pVolume, unsigned int nx, unsigned int ny, unsigned int nz, unsigned int x,
               unsigned int y, unsigned int z);

/// Linear quantisation of \a value in [\a minimum, \a maximum] to 0..255, rounded and clamped; 0
/// when the range is empty.
unsigned char quantizeValue(double value, double minimum, double maximum);
