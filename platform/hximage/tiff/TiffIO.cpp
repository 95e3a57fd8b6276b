// TIFF files through libtiff: loading pages, saving, and checking whether a file can be loaded.
//
// Files are reached through Qt devices (paths are QString end to end; byte paths are file-system
// names and are decoded as such), libtiff's messages go to a per-handle handler instead of the
// console, and every size read from a file is checked against the file and sane bounds before
// anything is allocated.

#include "hximage/CILImage.h"

#include "core/PixelBuffer_p.h"
#include "core/PixelDispatch_p.h"

#include <QFile>
#include <QTemporaryFile>
#include <QString>

#include <tiffio.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

using namespace hximage_impl;

namespace {

/// Largest dimension and page count accepted from a file.
constexpr uint32_t MaxDimension = 1u << 20;
constexpr int MaxPages = 1 << 16;
/// Largest decoded page (2 GiB) and the largest ratio of decoded to stored bytes for compressed data.
constexpr uint64_t MaxPageBytes = uint64_t(1) << 31;
constexpr uint64_t MaxCompressionRatio = 1100;
/// Largest single allocation libtiff itself may make while decoding.
constexpr tmsize_t MaxLibtiffAlloc = tmsize_t(256) << 20;

/// The file libtiff reads or writes. A regular file is reached through its descriptor at a
/// position kept here: libtiff seeks before nearly every read and write, and a seek then costs no
/// system call (a seek on the Qt device calls the system and drops its buffer every time).
struct Device {
    QIODevice* io = nullptr;
    int fd = -1;     ///< the file's descriptor, or -1 to go through io
    qint64 pos = 0;  ///< position of the next read or write on fd
    qint64 end = 0;  ///< size of the file on fd
    bool failed = false;

    /// Reaches \a file through its descriptor when it has one; \a file stays open and owned by
    /// the caller, and nothing goes through its own buffer from here on.
    explicit Device(QFile& file) : io(&file), fd(file.handle()), end(file.size()) {}

    /// Staging memory of writes (see writeAt), made on the first write that needs it.
    std::unique_ptr<unsigned char[]> staging;
};

/// Writes of at least this many bytes go through the staging memory when their address and their
/// place in the file are not the same multiple of WriteAlignBytes apart.
constexpr std::size_t StagedWriteBytes = std::size_t(64) << 10;
constexpr std::size_t WriteAlignBytes = 16;
/// Bytes staged per system call.
constexpr std::size_t StagingBytes = std::size_t(1) << 20;
constexpr std::size_t PageBytes = 4096;

/// Writes \a size bytes at the descriptor's position in as many system calls as it takes; false
/// on an error.
bool writeAll(Device* d, const unsigned char* p, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(d->fd, p + done, size - done, static_cast<off_t>(d->pos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
        d->pos += n;
        d->end = std::max(d->end, d->pos);
    }
    return true;
}

/// Writes \a size bytes at the descriptor's position. The kernel copies bytes into the file's
/// pages up to three times slower when their address and their place in the file are not a
/// multiple of 16 bytes apart (measured with the pixels of a TIFF file, which start 8 bytes into
/// the file while the library's pixel buffers start on a 16-byte boundary or a page; 16 or 64 bytes
/// apart cost nothing). Such a large write is staged, one piece at a time, in memory placed at the
/// file's offset within a page: the extra copy stays in the processor's cache and costs far less.
/// The bytes written are the same either way.
bool writeAt(Device* d, const unsigned char* p, std::size_t size)
{
    const std::size_t shift = static_cast<std::size_t>(d->pos) % PageBytes;
    if (size < StagedWriteBytes || (reinterpret_cast<std::uintptr_t>(p) - shift) % WriteAlignBytes == 0)
        return writeAll(d, p, size);
    if (!d->staging) {
        d->staging.reset(new (std::nothrow) unsigned char[StagingBytes + 2 * PageBytes]);
        if (!d->staging)
            return writeAll(d, p, size);
    }
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(d->staging.get());
    unsigned char* stage = d->staging.get() + ((PageBytes - base % PageBytes) % PageBytes + shift);
    for (std::size_t done = 0; done < size;) {
        const std::size_t n = std::min(StagingBytes, size - done);
        std::memcpy(stage, p + done, n);
        if (!writeAll(d, stage, n))
            return false;
        done += n;
    }
    return true;
}

tmsize_t readProc(thandle_t h, void* buf, tmsize_t size)
{
    auto* d = static_cast<Device*>(h);
    if (d->fd < 0) {
        const qint64 n = d->io->read(static_cast<char*>(buf), size);
        return n < 0 ? tmsize_t(-1) : static_cast<tmsize_t>(n);
    }
    tmsize_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(d->fd, static_cast<char*>(buf) + done, static_cast<size_t>(size - done),
                                  static_cast<off_t>(d->pos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return tmsize_t(-1);
        if (n == 0)
            break; // end of the file
        done += n;
        d->pos += n;
    }
    return done;
}

tmsize_t writeProc(thandle_t h, void* buf, tmsize_t size)
{
    auto* d = static_cast<Device*>(h);
    if (d->fd < 0) {
        const qint64 n = d->io->write(static_cast<const char*>(buf), size);
        if (n != size)
            d->failed = true;
        return n < 0 ? tmsize_t(-1) : static_cast<tmsize_t>(n);
    }
    if (size < 0 || !writeAt(d, static_cast<const unsigned char*>(buf), static_cast<std::size_t>(size))) {
        d->failed = true;
        return tmsize_t(-1);
    }
    return size;
}

toff_t seekProc(thandle_t h, toff_t off, int whence)
{
    auto* d = static_cast<Device*>(h);
    qint64 pos = static_cast<qint64>(off);
    const qint64 here = d->fd < 0 ? d->io->pos() : d->pos;
    const qint64 size = d->fd < 0 ? d->io->size() : d->end;
    if (whence == SEEK_CUR)
        pos += here;
    else if (whence == SEEK_END)
        pos += size;
    if (pos < 0)
        return static_cast<toff_t>(-1);
    if (d->fd >= 0)
        d->pos = pos;
    else if (!d->io->seek(pos))
        return static_cast<toff_t>(-1);
    return static_cast<toff_t>(pos);
}

int closeProc(thandle_t)
{
    return 0; // the device is closed by its owner
}

toff_t sizeProc(thandle_t h)
{
    const auto* d = static_cast<Device*>(h);
    return static_cast<toff_t>(d->fd < 0 ? d->io->size() : d->end);
}

int mapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void unmapProc(thandle_t, void*, toff_t)
{
}

int quietHandler(TIFF*, void* user, const char*, const char*, va_list)
{
    if (user)
        static_cast<Device*>(user)->failed = true;
    return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

TiffPtr openTiff(Device& dev, const char* mode)
{
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, quietHandler, &dev);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, ignoreWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, MaxLibtiffAlloc);
    TIFF* t = TIFFClientOpenExt("hximage", mode, &dev, readProc, writeProc, seekProc, closeProc, sizeProc,
                                mapProc, unmapProc, opts);
    TIFFOpenOptionsFree(opts);
    return TiffPtr(t);
}

/// What a page holds and how it is turned into pixels.
struct PageInfo {
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 1, format = SAMPLEFORMAT_UINT, photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE;
    bool tiled = false;
    bool colour = false;   // RGB or palette colour: loaded as gray luminance
    HXSDataTypes outType = HXS_DT_NONE;
    uint64_t rawBytes = 0; // decoded bytes of the page
    float xres = 0.f, yres = 0.f;
};

/// Whether the decoded samples differ from the pixels (another layout, colour, inversion or a
/// signed type): they are then decoded into a buffer of their own and converted.
bool needsConversion(const PageInfo& p)
{
    const bool direct = p.samples == 1 && !p.colour && p.photometric != PHOTOMETRIC_MINISWHITE
                        && p.format != SAMPLEFORMAT_INT && CILImageBase::get_reqsizefortype(p.outType) * 8 == p.bits;
    return !direct;
}

/// Reads and checks the current directory's description. False when the page is not one this
/// library loads, or when its sizes do not fit the file or the bounds.
bool inspect(TIFF* t, uint64_t fileSize, PageInfo& p)
{
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &p.width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &p.height))
        return false;
    if (p.width < 1 || p.height < 1 || p.width > MaxDimension || p.height > MaxDimension)
        return false;
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &p.bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &p.format);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &p.planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &p.compression);
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &p.photometric))
        p.photometric = p.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    p.tiled = TIFFIsTiled(t) != 0;
    if (p.bits != 8 && p.bits != 16 && p.bits != 32 && p.bits != 64)
        return false;
    if (p.samples < 1 || p.samples > 4 || (p.samples > 1 && p.planar != PLANARCONFIG_CONTIG))
        return false;
    if (p.format != SAMPLEFORMAT_UINT && p.format != SAMPLEFORMAT_INT && p.format != SAMPLEFORMAT_IEEEFP)
        return false;
    if (p.format == SAMPLEFORMAT_IEEEFP && p.bits != 32 && p.bits != 64)
        return false;
    const bool rgb = p.photometric == PHOTOMETRIC_RGB && p.samples >= 3;
    const bool palette = p.photometric == PHOTOMETRIC_PALETTE && p.samples == 1 && p.format == SAMPLEFORMAT_UINT
                         && p.bits <= 16;
    if (!rgb && p.samples != 1 && !(p.samples == 2 && p.photometric <= PHOTOMETRIC_MINISBLACK))
        return false;
    if (p.photometric > PHOTOMETRIC_PALETTE && !rgb)
        return false;
    p.colour = rgb || palette;
    if (p.format == SAMPLEFORMAT_IEEEFP)
        p.outType = p.bits == 32 ? HXS_DT_FLOAT : HXS_DT_DOUBLE;
    else if (p.bits == 8)
        p.outType = p.format == SAMPLEFORMAT_UINT ? HXS_DT_UINT8 : HXS_DT_FLOAT;
    else if (p.bits == 16)
        p.outType = p.format == SAMPLEFORMAT_UINT ? HXS_DT_UINT16 : HXS_DT_FLOAT;
    else
        p.outType = HXS_DT_INT64;
    if (rgb && p.format == SAMPLEFORMAT_UINT && p.bits > 16)
        p.outType = HXS_DT_FLOAT;
    p.rawBytes = static_cast<uint64_t>(p.width) * p.height * p.samples * (p.bits / 8);
    if (p.rawBytes > MaxPageBytes)
        return false;
    // The pixels go through the library's capped allocator, and a page that is converted needs its
    // decoded samples beside them: both together stay within the cap.
    std::size_t outBytes = 0;
    if (!bufferBytes(p.outType, static_cast<long>(p.width), static_cast<long>(p.height), outBytes))
        return false;
    if (needsConversion(p) && p.rawBytes > MaxBufferBytes - outBytes)
        return false;
    // The stored data (every strip, or every tile of a tiled page) must lie inside the file;
    // uncompressed data must hold every byte.
    const uint32_t strips = p.tiled ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
    if (strips == 0)
        return false;
    uint64_t stored = 0;
    for (uint32_t s = 0; s < strips; ++s) {
        int err = 0;
        const uint64_t off = TIFFGetStrileOffsetWithErr(t, s, &err);
        const uint64_t cnt = TIFFGetStrileByteCountWithErr(t, s, &err);
        if (err || off > fileSize || cnt > fileSize - off)
            return false;
        stored += cnt;
    }
    if (p.compression == COMPRESSION_NONE) {
        if (stored < p.rawBytes)
            return false;
    } else if (p.rawBytes > (stored + 1) * MaxCompressionRatio) {
        return false;
    }
    float xr = 0.f, yr = 0.f;
    if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &xr))
        p.xres = xr;
    if (TIFFGetField(t, TIFFTAG_YRESOLUTION, &yr))
        p.yres = yr;
    return true;
}

/// Decodes the current page into \a raw (p.rawBytes bytes, rows of width x samples samples).
bool decode(TIFF* t, const PageInfo& p, unsigned char* raw)
{
    const uint64_t rowBytes = static_cast<uint64_t>(p.width) * p.samples * (p.bits / 8);
    if (p.tiled) {
        uint32_t tw = 0, th = 0;
        if (!TIFFGetField(t, TIFFTAG_TILEWIDTH, &tw) || !TIFFGetField(t, TIFFTAG_TILELENGTH, &th) || tw == 0 || th == 0)
            return false;
        const tmsize_t tileSize = TIFFTileSize(t);
        const uint64_t tileRow = static_cast<uint64_t>(tw) * p.samples * (p.bits / 8);
        if (tileSize <= 0 || static_cast<uint64_t>(tileSize) < tileRow * th)
            return false;
        std::vector<unsigned char> tile(static_cast<std::size_t>(tileSize));
        for (uint32_t ty = 0; ty < p.height; ty += th) {
            for (uint32_t tx = 0; tx < p.width; tx += tw) {
                if (TIFFReadTile(t, tile.data(), tx, ty, 0, 0) < 0)
                    return false;
                const uint32_t cw = std::min(tw, p.width - tx), ch = std::min(th, p.height - ty);
                const uint64_t pxBytes = static_cast<uint64_t>(p.samples) * (p.bits / 8);
                for (uint32_t r = 0; r < ch; ++r)
                    std::memcpy(raw + (static_cast<uint64_t>(ty) + r) * rowBytes + tx * pxBytes,
                                tile.data() + r * tileRow, static_cast<std::size_t>(cw * pxBytes));
            }
        }
        return true;
    }
    uint32_t rps = p.height;
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rps);
    rps = std::max<uint32_t>(1, std::min(rps, p.height));
    const uint32_t strips = TIFFNumberOfStrips(t);
    for (uint32_t s = 0; s < strips; ++s) {
        const uint64_t firstRow = static_cast<uint64_t>(s) * rps;
        if (firstRow >= p.height)
            break;
        const uint64_t rows = std::min<uint64_t>(rps, p.height - firstRow);
        const tmsize_t want = static_cast<tmsize_t>(rows * rowBytes);
        const tmsize_t got = TIFFReadEncodedStrip(t, s, raw + firstRow * rowBytes, want);
        if (got < want)
            return false; // truncated or corrupt
    }
    return true;
}

template <typename S>
double sampleAt(const unsigned char* raw, std::size_t i)
{
    S v;
    std::memcpy(&v, raw + i * sizeof(S), sizeof(S));
    return static_cast<double>(v);
}

double readSample(const PageInfo& p, const unsigned char* raw, std::size_t i)
{
    if (p.format == SAMPLEFORMAT_IEEEFP)
        return p.bits == 32 ? sampleAt<float>(raw, i) : sampleAt<double>(raw, i);
    if (p.format == SAMPLEFORMAT_INT) {
        switch (p.bits) {
        case 8: return sampleAt<int8_t>(raw, i);
        case 16: return sampleAt<int16_t>(raw, i);
        case 32: return sampleAt<int32_t>(raw, i);
        default: return sampleAt<int64_t>(raw, i);
        }
    }
    switch (p.bits) {
    case 8: return sampleAt<uint8_t>(raw, i);
    case 16: return sampleAt<uint16_t>(raw, i);
    case 32: return sampleAt<uint32_t>(raw, i);
    default: return sampleAt<uint64_t>(raw, i);
    }
}

/// Turns decoded samples into pixels of p.outType.
bool convert(TIFF* t, const PageInfo& p, const unsigned char* raw, unsigned char* out)
{
    const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
    const bool sameLayout = p.samples == 1 && !p.colour && p.format != SAMPLEFORMAT_INT
                            && ((p.outType == HXS_DT_UINT8 && p.bits == 8) || (p.outType == HXS_DT_UINT16 && p.bits == 16)
                                || (p.outType == HXS_DT_FLOAT && p.bits == 32) || (p.outType == HXS_DT_DOUBLE && p.bits == 64));
    const bool invert = p.photometric == PHOTOMETRIC_MINISWHITE && p.format == SAMPLEFORMAT_UINT && p.bits <= 16;
    const double full = p.bits == 8 ? 255.0 : 65535.0;
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    const bool palette = p.photometric == PHOTOMETRIC_PALETTE;
    if (palette && !TIFFGetField(t, TIFFTAG_COLORMAP, &red, &green, &blue))
        return false;
    const std::size_t paletteSize = palette ? std::size_t(1) << p.bits : 0; // palettes have at most 16 bits
    dispatchPixel(p.outType, [&](auto tag) {
        using T = decltype(tag);
        T* o = reinterpret_cast<T*>(out);
        if (sameLayout && !invert) {
            std::memcpy(o, raw, n * sizeof(T));
            return;
        }
        for (std::size_t i = 0; i < n; ++i) {
            double v;
            if (palette) {
                const std::size_t k = std::min(static_cast<std::size_t>(readSample(p, raw, i)), paletteSize - 1);
                // Colour-map entries are 16-bit; the luminance goes back to the sample's scale.
                const double lum = (11.0 * red[k] + 16.0 * green[k] + 5.0 * blue[k]) / 32.0;
                v = p.bits == 8 ? lum / 257.0 : lum;
            } else if (p.colour) {
                const std::size_t b = i * p.samples;
                v = (11.0 * readSample(p, raw, b) + 16.0 * readSample(p, raw, b + 1) + 5.0 * readSample(p, raw, b + 2)) / 32.0;
                if (p.format == SAMPLEFORMAT_UINT && p.bits <= 16)
                    v = std::floor(v);
            } else {
                v = readSample(p, raw, i * p.samples);
                if (invert)
                    v = full - v;
            }
            o[i] = store<T>(v);
        }
    });
    return true;
}

/// Opens \a path, counts its pages and checks page \a page; optional decode into an image.
struct LoadResult {
    PageInfo info;
    int pages = 0;
    PixelBuffer pixels;
};

bool loadPage(const QString& path, int page, bool decodePixels, LoadResult& result)
{
    if (path.isEmpty() || page < 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const uint64_t fileSize = static_cast<uint64_t>(file.size());
    if (fileSize < 8)
        return false;
    Device dev(file);
    // "c": an uncompressed page stored as one strip is read as that one strip, straight into the
    // pixels (one read), instead of being cut into strips of 8 KiB read one system call each.
    TiffPtr t = openTiff(dev, "rmc");
    if (!t)
        return false;
    int pages = 0;
    do {
        ++pages;
    } while (pages < MaxPages && TIFFReadDirectory(t.get()));
    if (page >= pages || !TIFFSetDirectory(t.get(), static_cast<tdir_t>(page)))
        return false;
    PageInfo info;
    if (!inspect(t.get(), fileSize, info))
        return false;
    result.info = info;
    result.pages = pages;
    if (!decodePixels)
        return true;
    PixelBuffer out = newPixelBuffer(info.outType, static_cast<long>(info.width), static_cast<long>(info.height));
    if (!out)
        return false;
    if (!needsConversion(info)) {
        if (!decode(t.get(), info, out.get()) || dev.failed)
            return false;
    } else {
        PixelBuffer raw = newBuffer(static_cast<std::size_t>(info.rawBytes));
        if (!raw || !decode(t.get(), info, raw.get()) || dev.failed || !convert(t.get(), info, raw.get(), out.get()))
            return false;
    }
    result.pixels = std::move(out);
    return true;
}

/// A byte path as the file system spells it (UTF-8 here); empty for a null pointer.
QString decodedPath(const char* path)
{
    return path ? QFile::decodeName(path) : QString();
}

} // namespace

bool CILImage::LoadFromTIFFFile(const QString& path, int page)
{
    LoadResult r;
    if (!loadPage(path, page, true, r))
        return false;
    adopt(std::move(r.pixels), r.info.outType, static_cast<long>(r.info.width), static_cast<long>(r.info.height));
    setOriginalSize(static_cast<long>(r.info.width), static_cast<long>(r.info.height));
    setColorImage(r.info.colour);
    setResolution(r.info.xres, r.info.yres);
    m_tiffPath = path;
    m_pageCount = r.pages;
    return true;
}

bool CILImage::LoadFromTIFFFile(const char* path, int page)
{
    return LoadFromTIFFFile(decodedPath(path), page);
}

void* CILImage::getFrameData(int page)
{
    if (m_tiffPath.isEmpty())
        return nullptr;
    const QString path = m_tiffPath; // the load below replaces the member
    if (!LoadFromTIFFFile(path, page))
        return nullptr;
    RefreshImageStats();
    return get_data();
}

bool CILImage::isImage(const QString& path)
{
    LoadResult r;
    return loadPage(path, 0, false, r);
}

bool CILImage::isImage(const char* path)
{
    return isImage(decodedPath(path));
}

bool CILImage::canInitFromFile(const QString& path)
{
    return isImage(path);
}

bool CILImage::canInitFromFile(const char* path)
{
    return isImage(decodedPath(path));
}

bool CILImage::saveAsTIFF(const char* path) const
{
    return saveAsTIFF(decodedPath(path));
}

bool CILImage::saveAsTIFF(const QString& target) const
{
    if (target.isEmpty() || !m_data)
        return false;
    uint16_t bits = 8, format = SAMPLEFORMAT_UINT;
    switch (m_type) {
    case HXS_DT_UINT8: bits = 8; break;
    case HXS_DT_UINT16: bits = 16; break;
    case HXS_DT_INT64: bits = 64; format = SAMPLEFORMAT_INT; break;
    case HXS_DT_FLOAT: bits = 32; format = SAMPLEFORMAT_IEEEFP; break;
    case HXS_DT_DOUBLE: bits = 64; format = SAMPLEFORMAT_IEEEFP; break;
    default: return false;
    }
    // A temporary file beside the target, renamed over it only when every byte was written: a
    // failed save never leaves a truncated file, and an existing file is replaced in one step.
    QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return false;
    Device dev(file);
    {
        TiffPtr t = openTiff(dev, "w");
        if (!t)
            return false;
        const uint64_t rowBytes = static_cast<uint64_t>(m_width) * (bits / 8);
        const uint32_t rps = static_cast<uint32_t>(std::max<uint64_t>(1, (uint64_t(1) << 20) / rowBytes));
        TIFFSetField(t.get(), TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(m_width));
        TIFFSetField(t.get(), TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(m_height));
        TIFFSetField(t.get(), TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(t.get(), TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(t.get(), TIFFTAG_SAMPLEFORMAT, format);
        TIFFSetField(t.get(), TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
        TIFFSetField(t.get(), TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(t.get(), TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE));
        TIFFSetField(t.get(), TIFFTAG_ROWSPERSTRIP, rps);
        if (getXResolution() > 0.f && getYResolution() > 0.f) {
            TIFFSetField(t.get(), TIFFTAG_XRESOLUTION, getXResolution());
            TIFFSetField(t.get(), TIFFTAG_YRESOLUTION, getYResolution());
        }
        const unsigned char* p = m_data.get();
        uint32_t strip = 0;
        for (uint64_t row = 0; row < static_cast<uint64_t>(m_height); row += rps, ++strip) {
            const uint64_t rows = std::min<uint64_t>(rps, static_cast<uint64_t>(m_height) - row);
            // Uncompressed strips in the file's (native) byte order are the pixel bytes themselves:
            // written as they are, without a pass through libtiff's encoding buffer. libtiff takes
            // a non-const buffer but does not change it.
            if (TIFFWriteRawStrip(t.get(), strip, const_cast<unsigned char*>(p + row * rowBytes),
                                  static_cast<tmsize_t>(rows * rowBytes)) < 0)
                return false;
        }
        if (!TIFFWriteDirectory(t.get()) || dev.failed)
            return false;
    }
    if (dev.failed || !file.flush())
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QByteArray from = QFile::encodeName(file.fileName());
    const QByteArray to = QFile::encodeName(target);
    if (std::rename(from.constData(), to.constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}
