#pragma once
/// \brief Pixel storage of an image: size, pixel type, pixel buffer, statistics and the image's
/// state flags (binning, lens-distortion state, mirror and colour flags, statistics mask).
///
/// CILImage derives from it and adds the operations, the palette and the display buffer. The base
/// owns its pixels and its statistics mask; copies and assignments are deep. An image is used by
/// one thread at a time; the library keeps no shared mutable state, so different images may be
/// processed on different threads. Const reads of one image (statistics, histograms, copies) may
/// run on several threads at once.
///
/// Statistics: the minimum, maximum, mean and non-zero extremes are cached. Every library
/// operation that changes pixels (or the statistics mask) invalidates the cache, and the next read
/// recomputes it; after writing the pixel buffer directly, or changing the installed statistics
/// mask in place, call RefreshImageStats. Statistics and
/// histograms count only the pixels where the statistics mask is non-zero when one is installed
/// (pixels outside a mask of another size do not count); NaN pixels never count.

#include "hximage/ILTypes.h"
#include "hximage_export.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <type_traits>

class CILROIObject;
class CILHistogram;

namespace hximage_impl {
struct CacheReduction;
}

namespace hximage_detail {

/// Converts \a v to the pixel type T: integers are rounded to nearest (halves up) and clamped to
/// the type's range, NaN becomes 0.
template <typename T>
inline T saturate(double v)
{
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(v);
    } else {
        if (!(v > static_cast<double>(std::numeric_limits<T>::lowest())))
            return std::numeric_limits<T>::lowest();
        if (v >= static_cast<double>(std::numeric_limits<T>::max()))
            return std::numeric_limits<T>::max();
        return static_cast<T>(std::floor(v + 0.5));
    }
}

/// Releases a pixel buffer of the library's allocator.
struct HXIMAGE_EXPORT BufferRelease {
    void operator()(unsigned char* p) const noexcept;
};

} // namespace hximage_detail

class HXIMAGE_EXPORT CILImageBase
{
public:
    /// Status of getValue and setValue.
    enum PixelStatus { PixelOk = 0, PixelNoData = 2, PixelOutside = 4 };

    /// An empty image: 0 x 0, no pixels, type 0, binning 1.
    CILImageBase();
    CILImageBase(const CILImageBase& other);
    /// Selects the copy constructors that copy everything but the pixel values.
    struct UninitialisedPixels {};
    /// A copy of \a other whose pixel buffer (same size and type) is left uninitialised, for a
    /// caller that writes every pixel before anything reads one; the statistics cache starts
    /// empty. An empty image without memory, like the copy constructor.
    CILImageBase(const CILImageBase& other, UninitialisedPixels);
    CILImageBase(CILImageBase&& other) noexcept;
    CILImageBase& operator=(const CILImageBase& other);
    CILImageBase& operator=(CILImageBase&& other) noexcept;
    virtual ~CILImageBase();

    // ---- size, type, pixels ------------------------------------------------------------------
    long getWidth() const { return m_width; }
    long getHeight() const { return m_height; }
    HXSDataTypes getDataType() const { return m_type; }
    bool hasData() const { return m_data != nullptr; }
    /// Row-major pixel buffer, null without pixels. Pixel (column c, row r) is element
    /// r * width + c. Call RefreshImageStats after writing it directly.
    void* get_data() { return m_data.get(); }
    const void* get_data() const { return m_data.get(); }
    /// Bytes of the pixel buffer (width x height x bytes per pixel).
    std::size_t getDataSize() const;

    /// Bytes per pixel of a type: 1, 2, 8, 4, 8 for types 1 to 5, 1 and 2 for 6 and 7, else 0.
    static int get_reqsizefortype(HXSDataTypes type);

    /// (Re)allocates width x height pixels of \a type (1 to 5), all 0. True when allocated; false
    /// (image unchanged) for another type, a size below 1 or too large, or lack of memory. Keeps
    /// binning, palette and flags; drops the statistics mask when the size changes.
    bool InitWithType(HXSDataTypes type, long width, long height);

    /// Makes the image a copy of \a data (width x height pixels of \a type, 1 to 5, rows without
    /// gap); later changes to \a data do not show. False (image unchanged) for a null pointer,
    /// another type, a bad size or lack of memory.
    bool initWithData(HXSDataTypes type, long width, long height, const void* data);

    /// Converts the pixels in place to \a type (1 to 5), keeping the values: into integer types
    /// values are rounded to nearest (halves up) and clamped to the type's range, NaN becomes 0.
    /// True on success, also when the type is already \a type; false for another type or lack of
    /// memory, or without pixels.
    bool ChangeType(HXSDataTypes type);
    /// As above; values are also clamped to [min, max] when the target is an integer type. Float
    /// targets keep every value.
    bool ChangeType(HXSDataTypes type, double min, double max);

    /// New size; the content keeps its pixel position (top-left anchored), pixels without a source
    /// value take \a fill (converted to the pixel type). False for a size below 1, without pixels or
    /// without memory.
    bool resize(long width, long height, double fill = 0.0);

    /// Frees the pixels: the image becomes 0 x 0 without data (flags and palette kept).
    void freeData();

    // ---- pixel access ------------------------------------------------------------------------
    /// Reads pixel (row, col) converted to T. Returns 0, 2 without pixel data, 4 outside the image.
    template <typename T>
    int getValue(long row, long col, T& value) const;
    /// Writes pixel (row, col) converted to the pixel type (rounded and clamped for integer types).
    /// Returns 0, 2 without pixel data, 4 outside the image.
    template <typename T>
    int setValue(long row, long col, T value);

    /// The value at column \a x, row \a y as a double; 0 outside the image or without pixels.
    double getImageValueForXY(long x, long y) const;

    /// Absolute value of every pixel in place (no change for unsigned types).
    void Abs();

    // ---- state flags -------------------------------------------------------------------------
    /// Binning of the pixel grid (1 for an image at full detector resolution). Copies keep it; the
    /// TIFF loader does not set it.
    float binningFactor() const { return m_binning; }
    void setBinningFactor(float binning) { m_binning = binning; }

    /// Lens-distortion state: 0 not corrected, 1 corrected by plain interpolation, 2 by the
    /// Jacobian form.
    int getLensDistortionCorrected() const { return m_lensState; }
    void setLensDistortionCorrected(int state) { m_lensState = state; }

    /// Mirror flag: false unless a caller sets it; no operation of the library sets it.
    bool isMirrored() const { return m_mirrored; }
    void setMirrored(bool on) { m_mirrored = on; }

    /// Colour flag: set by the TIFF loader for RGB and palette-colour files (their pixels are
    /// loaded as gray luminance).
    bool isColorImage() const { return m_colour; }
    void setColorImage(bool on) { m_colour = on; }

    /// Resolution tags of the loaded TIFF (pixels per resolution unit), 0 when absent.
    float getXResolution() const { return m_xResolution; }
    float getYResolution() const { return m_yResolution; }
    void setResolution(float x, float y) { m_xResolution = x; m_yResolution = y; }
    /// The TIFF resolution unit of those tags: 1 none, 2 inch, 3 centimetre; 0 when unknown.
    int getResolutionUnit() const { return m_resolutionUnit; }
    void setResolutionUnit(int unit) { m_resolutionUnit = unit; }
    /// Pixel width and height in mm from the resolution and its unit; 0 when either is unknown.
    float getXPixelSizeMm() const { return pixelSizeMm(m_xResolution); }
    float getYPixelSizeMm() const { return pixelSizeMm(m_yResolution); }

    /// The size as read from the file by the last TIFF load or DICOM frame (0 before).
    long getOriginalWidth() const { return m_originalWidth; }
    long getOriginalHeight() const { return m_originalHeight; }

    // ---- statistics mask ---------------------------------------------------------------------
    /// The installed statistics mask (owned by the image), null when none.
    CILROIObject* getStatsMask() { return m_statsMask.get(); }
    const CILROIObject* getStatsMask() const { return m_statsMask.get(); }
    /// Installs \a mask (the image takes ownership and deletes the previous mask; null removes it).
    void setStatsMask(CILROIObject* mask);
    /// Removes the mask and hands it (and its ownership) to the caller.
    CILROIObject* takeStatsMask();

    // ---- statistics --------------------------------------------------------------------------
    /// Discards the cached minimum, maximum, mean and non-zero extremes: the next read recomputes
    /// them over the pixels and the statistics mask as they are then.
    void RefreshImageStats();

    /// A number for the pixels, size, type and statistics mask as they are now: every change that
    /// discards the cached statistics (any library operation that changes them, RefreshImageStats)
    /// gives the image a number never given before in this process, and a copy or an assignment
    /// takes its source's number with its pixels. Equal numbers therefore mean equal pixels, so
    /// that a caller may keep what it computed from an image until the number changes (like the
    /// statistics cache, it does not see pixels written directly without RefreshImageStats).
    uint64_t changeStamp() const { return m_stats.stamp(); }

    /// Fills fields 1 to 10 of \a info from the pixels where \a mask (an image of the same size,
    /// any type) equals 1, or, without a mask image, from the statistics mask's pixels (all pixels
    /// without one). Returns 0; 1 for a null record, no pixels or a mask of another size; 2 when no
    /// pixel counts (nPixels is then 0 and the other fields stay as they were).
    int getImageStats(tagImageStatsInfo* info, const CILImageBase* mask = nullptr) const;

    /// Minimum, maximum and mean over the pixels whose byte in \a maskBytes (width x height bytes)
    /// is not 0, or over the statistics mask's pixels without mask bytes. \a count and \a total,
    /// when given, receive the number of pixels counted and their sum. Returns 0; 1 without pixels;
    /// 2 when no pixel counts (outputs unchanged).
    int getMinMax(double& min, double& max, double& mean, const unsigned char* maskBytes = nullptr,
                  long* count = nullptr, double* total = nullptr) const;

    /// A histogram of \a bins bins over the image's own minimum to maximum (statistics mask
    /// honoured): sets the histogram's range and bin count and fills it. False without pixels or
    /// with fewer than 1 bin.
    bool getHistogram(CILHistogram& histogram, long bins = 512) const;

    /// The image value of histogram bin \a index of \a bins over [min, max] (note: max first):
    /// min + index * (max - min) / bins. False for bins < 1, an index outside 0..bins - 1 or
    /// max < min.
    static bool getImageValueForHistogramIndex(int bins, long index, double max, double min, double& value);

    // ---- masks and regions -------------------------------------------------------------------
    /// Fills, in the mask rows \a rows (width x height bytes, each row a pointer), the region
    /// enclosed by the marked (non-zero) outline around the seed (column \a seedX, row \a seedY):
    /// the zero pixels four-connected to the seed get \a fill. When that region reaches the image
    /// border (the seed lies outside the outline or the outline is open), every zero pixel that is
    /// not four-connected to the border gets \a fill instead. \a scratchRows (same layout, zeroed)
    /// is the caller's working memory; null makes the library allocate its own. Fill logic 1 is the
    /// only one. Returns 0; 1 for bad arguments, 2 for another logic, 34 without memory.
    static int fillContourMask(long seedX, long seedY, unsigned char** rows, long width, long height,
                               int fill = 1, int logic = 1, unsigned char** scratchRows = nullptr);

    /// Marks every zero pixel that is not four-connected to the image border (a hole of the
    /// non-zero objects) with 1; object pixels keep their values. Returns 0; 1 without pixels.
    int closeAllHolesInImage();

protected:
    /// A pixel buffer of the library's allocator (see hximage_impl::newBuffer).
    using Buffer = std::unique_ptr<unsigned char[], hximage_detail::BufferRelease>;

    struct Stats {
        double min = 0.0;
        double max = 0.0;
        double mean = 0.0;
        double nonZeroMin = 0.0;
        double nonZeroMax = 0.0;
    };

    /// The statistics cache. Const reads fill it, so it is safe for several threads reading one
    /// image at once: the first reader after a change computes under the lock while the others
    /// wait, and a filled cache is read without the lock (its value is published before the
    /// flag). Invalidation belongs to the changes of the image, which are made by one thread.
    class StatsCache {
    public:
        StatsCache() = default;
        StatsCache(const StatsCache& other) noexcept { copyFrom(other); }
        StatsCache& operator=(const StatsCache& other) noexcept
        {
            if (this != &other)
                copyFrom(other);
            return *this;
        }
        void invalidate()
        {
            m_valid.store(false, std::memory_order_relaxed);
            m_stamp = newChangeStamp();
        }
        uint64_t stamp() const { return m_stamp; }
        /// Fills the cache with \a value, computed by the change that made the pixels (the cache
        /// belongs to the changes of the image, made by one thread).
        void fill(const Stats& value)
        {
            m_value = value;
            m_valid.store(true, std::memory_order_release);
        }
        /// The cached value into \a out when the cache is filled; false (out unchanged) otherwise.
        bool peek(Stats& out) const
        {
            if (!m_valid.load(std::memory_order_acquire))
                return false;
            out = m_value;
            return true;
        }
        /// The cached value, computed by \a compute when the cache is not filled.
        template <typename F>
        Stats get(F compute) const
        {
            if (m_valid.load(std::memory_order_acquire))
                return m_value;
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_valid.load(std::memory_order_relaxed)) {
                m_value = compute();
                m_valid.store(true, std::memory_order_release);
            }
            return m_value;
        }

    private:
        void copyFrom(const StatsCache& other)
        {
            const bool valid = other.m_valid.load(std::memory_order_acquire);
            if (valid)
                m_value = other.m_value;
            m_valid.store(valid, std::memory_order_relaxed);
            m_stamp = other.m_stamp;
        }
        mutable std::mutex m_lock;
        uint64_t m_stamp = newChangeStamp();
        mutable std::atomic<bool> m_valid{false};
        mutable Stats m_value;
    };

    /// A change stamp never given before (see changeStamp).
    static uint64_t newChangeStamp();
    /// Cached statistics, recomputed when invalid.
    Stats stats() const;
    /// Fills the statistics cache from the cache pass \a r over the pixels as they are now (\a
    /// counted: whether a pixel counted), as stats() would compute it; for operations that reduce
    /// the pixels they write while they write them. Only for an image without a statistics mask.
    void setCachedStats(const hximage_impl::CacheReduction& r, bool counted);
    /// stats().max: from the cache when it is filled, else (8- and 16-bit pixels) from a pass that
    /// finds only the maximum and leaves the cache as it is.
    double statsMax() const;
    /// Marks pixels (and their statistics) as changed.
    void pixelsChanged();
    /// Hook for the derived image: called whenever pixels change.
    virtual void onPixelsChanged() {}

    /// Replaces the pixel buffer by a new uninitialised one; false without memory or for a bad
    /// size. Drops the statistics mask when the size changes.
    bool allocate(HXSDataTypes type, long width, long height, bool zero);
    /// Takes over a buffer built elsewhere (for operations that produce a new buffer).
    void adopt(Buffer data, HXSDataTypes type, long width, long height);
    /// Sets the size without pixels (composite images whose picture is built by overlay/blend).
    void setSizeWithoutData(long width, long height);
    void setOriginalSize(long width, long height) { m_originalWidth = width; m_originalHeight = height; }

    /// Statistics over the pixels whose \a mask byte equals 1 or, for a null mask, over the
    /// statistics mask's pixels. Results as getImageStats.
    int computeStats(tagImageStatsInfo* info, const unsigned char* mask) const;

    /// Mask bytes of the statistics mask when it matches the image size, else null; \a excludeAll
    /// is set when a mask is installed but has another size (no pixel counts then).
    const unsigned char* statsMaskBytes(bool& excludeAll) const;

    Buffer m_data;
    HXSDataTypes m_type = HXS_DT_NONE;
    long m_width = 0;
    long m_height = 0;

private:
    /// Converts the pixels to \a type, clamping to [range[0], range[1]] first when \a range is given.
    bool convertType(HXSDataTypes type, const double* range);
    /// Element index of pixel (row, col).
    std::size_t index(long row, long col) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(col);
    }

    float m_binning = 1.f;
    float pixelSizeMm(float resolution) const
    {
        if (!(resolution > 0.f))
            return 0.f;
        return m_resolutionUnit == 2 ? 25.4f / resolution : m_resolutionUnit == 3 ? 10.f / resolution : 0.f;
    }

    int m_lensState = 0;
    bool m_mirrored = false;
    bool m_colour = false;
    float m_xResolution = 0.f;
    float m_yResolution = 0.f;
    int m_resolutionUnit = 0;
    long m_originalWidth = 0;
    long m_originalHeight = 0;
    std::unique_ptr<CILROIObject> m_statsMask;
    StatsCache m_stats;
};

template <typename T>
int CILImageBase::getValue(long row, long col, T& value) const
{
    if (!m_data)
        return PixelNoData;
    if (row < 0 || col < 0 || row >= m_height || col >= m_width)
        return PixelOutside;
    const std::size_t i = index(row, col);
    const unsigned char* p = m_data.get();
    double v = 0.0;
    switch (m_type) {
    case HXS_DT_UINT8: v = reinterpret_cast<const uint8_t*>(p)[i]; break;
    case HXS_DT_UINT16: v = reinterpret_cast<const uint16_t*>(p)[i]; break;
    case HXS_DT_INT64: v = static_cast<double>(reinterpret_cast<const int64_t*>(p)[i]); break;
    case HXS_DT_FLOAT: v = reinterpret_cast<const float*>(p)[i]; break;
    case HXS_DT_DOUBLE: v = reinterpret_cast<const double*>(p)[i]; break;
    default: return PixelNoData;
    }
    value = hximage_detail::saturate<T>(v);
    return PixelOk;
}

template <typename T>
int CILImageBase::setValue(long row, long col, T value)
{
    if (!m_data)
        return PixelNoData;
    if (row < 0 || col < 0 || row >= m_height || col >= m_width)
        return PixelOutside;
    const std::size_t i = index(row, col);
    unsigned char* p = m_data.get();
    const double v = static_cast<double>(value);
    switch (m_type) {
    case HXS_DT_UINT8: reinterpret_cast<uint8_t*>(p)[i] = hximage_detail::saturate<uint8_t>(v); break;
    case HXS_DT_UINT16: reinterpret_cast<uint16_t*>(p)[i] = hximage_detail::saturate<uint16_t>(v); break;
    case HXS_DT_INT64: reinterpret_cast<int64_t*>(p)[i] = hximage_detail::saturate<int64_t>(v); break;
    case HXS_DT_FLOAT: reinterpret_cast<float*>(p)[i] = static_cast<float>(v); break;
    case HXS_DT_DOUBLE: reinterpret_cast<double*>(p)[i] = v; break;
    default: return PixelNoData;
    }
    pixelsChanged();
    return PixelOk;
}
