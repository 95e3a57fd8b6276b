#pragma once
/// \brief Helpers shared by the correction and calibration sources: unit texts, logging and
/// record look-ups with the callers' defaults.
///
/// Private to the corrections folder of the core library.

#include "hxcore/corrections/HXSCameraImageFns.h"
#include "hxformats/common/HXSTypes.h"

#include <QString>

#include <functional>

class CILImage;
class CPLClickInfo;
class CPLSection;

/// Marks a pixel kernel to be built also for AVX2, chosen when the library loads on a processor that
/// has it. (The 512-bit units lower the clock of the whole core on many processors and measured
/// slower here.) Not used under the address or thread sanitizer, whose start-up runs after the
/// choice is made, so that the instrumented chooser crashes the loading.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) \
    && !defined(__SANITIZE_THREAD__)
#define HXCORR_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define HXCORR_VECTOR_CLONES
#endif

/// Lets the compiler evaluate floating-point comparisons unconditionally, as if they could not
/// trap (the program enables no floating-point traps): loops that leave NaN out by selects are
/// then vectorised.
#if defined(__GNUC__) && !defined(__clang__)
#define HXCORR_NO_TRAPPING_MATH __attribute__((optimize("no-trapping-math")))
#else
#define HXCORR_NO_TRAPPING_MATH
#endif

/// Kernels written for the 256-bit units with their intrinsics, called through hxcorr::hasAvx2()
/// (which also holds under the sanitizers, unlike the clones above).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define HXCORR_HAVE_AVX2_KERNELS 1
#else
#define HXCORR_HAVE_AVX2_KERNELS 0
#endif

namespace hxcorr {

#if HXCORR_HAVE_AVX2_KERNELS
/// Whether the processor (and the system) runs AVX2 instructions.
inline bool hasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
#endif

/// Images of at least this many pixels have their rows processed on several threads; below it the
/// threads would cost more than they save.
constexpr long ParallelPixels = 256 * 1024;

/// Calls \a fn(first, last) for consecutive runs [first, last) of at most \a perRun items that
/// cover [0, count). When the pass covers at least ParallelPixels pixels (\a pixels) the runs go
/// to the image library's worker threads (ILRuntime::runBands, the one thread runtime of the
/// project, sized by the processors and never by the machine's load), else they run one after the
/// other on the calling thread. The runs depend only on \a count and \a perRun, and each must
/// write only its own items, so results never depend on the threads. \a fn must not throw.
void forRuns(long count, long perRun, long pixels, const std::function<void(long first, long last)>& fn);

/// The four unit texts ("counts", "Radiance (Photons)", "Radiant Efficiency", "efficiency").
QString unitText(EDISPLAYUNIT eUnit);

/// The unit a text names, compared without regard to letter case; -1 for any other text.
int unitOf(const QString& strUnit);
inline bool isUnit(const QString& strUnit, EDISPLAYUNIT eUnit) { return unitOf(strUnit) == eUnit; }
/// Whether two unit texts name the same unit: the one comparison of unit names, without regard to
/// letter case, for every unit text (also texts that are none of the four).
inline bool sameUnit(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

/// Posts an entry to the activity log (empty source, line 0, written later on the GUI thread).
/// Types: 1 information, 2 warning, 3 error, 16 information shown in the status bar.
void logMessage(const QString& strMessage, long nType);

/// Reads a number from a section of the record into \a value as the record library reads it (a
/// text that is not a number reads as 0); false (value unchanged) when the section or key is
/// missing.
bool readNumber(CPLClickInfo* pRecord, const QString& strSection, const QString& strKey, double& value);
bool readNumber(CPLSection* pSection, const QString& strKey, double& value);
/// Reads an integer as the record library reads it (decimal digits only, else 0); false (value
/// unchanged) as above.
bool readInt(CPLClickInfo* pRecord, const QString& strSection, const QString& strKey, int& value);
bool readInt(CPLSection* pSection, const QString& strKey, int& value);
/// The comment-free text of a key; a null text when the section or key is missing.
QString readText(CPLClickInfo* pRecord, const QString& strSection, const QString& strKey);

/// The binning of a luminescent image: its own, else the "Binning Factor" of the record's
/// luminescent section, else 1.
double luminBinning(CPLClickInfo* pRecord, const CILImage& oImage);

/// The field of view text of a camera key: one decimal (width 4 above 10, else 3) when the
/// fractional part exceeds 0.01, else the whole number.
QString fieldOfViewKeyText(double dFieldOfView);

/// Tells the image that its pixel buffer was written directly: its statistics are recomputed when
/// next read and its display buffer is rebuilt (writes one pixel back through the library).
void pixelsWritten(CILImage& oImage);

/// Copies the pixels of \a source into \a target, keeping the target's palette and flags when both
/// have the same size and type; otherwise \a target becomes a copy of \a source.
void putPixels(const CILImage& source, CILImage& target);

/// A finite number that is not zero: a divisor that is safe to use.
bool isUsableDivisor(double value);

/// Thresholds \a oImage into the 8-bit mask \a oMask that marks the pixels at or above \a fLevel
/// (CILImage::Threshold marks those strictly above): the pixels a saturation level counts. False
/// without pixels or memory.
bool thresholdAtOrAbove(const CILImage& oImage, float fLevel, CILImage& oMask);

} // namespace hxcorr
