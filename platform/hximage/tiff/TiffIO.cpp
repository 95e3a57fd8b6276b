// TIFF files through libtiff: loading pages, saving, and checking whether a file can be loaded.
//
// Files are reached through Qt devices (paths are QString end to end; byte paths are file-system
// names and are decoded as such), libtiff's messages go to a per-handle handler instead of the
// console, and every size read from a file is checked against the file and sane bounds before
// anything is allocated.

#include "hximage/CILImage.h"

#include "core/PixelBuffer_p.h"
#include "core/PixelDispatch_p.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>
#include <QString>

#include <tiffio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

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

/// Offset of the first strip of a saved image of at least PagedPixelBytes pixel bytes.
constexpr qint64 PixelOffset = 4096;
constexpr uint64_t PagedPixelBytes = uint64_t(64) << 10;

/// The file libtiff reads or writes. A regular file is reached through its descriptor at a
/// position kept here: libtiff seeks before nearly every read and write, and a seek then costs no
/// system call (a seek on the Qt device calls the system and drops its buffer every time).
struct Device {
    QIODevice* io = nullptr;
    int fd = -1;     ///< the file's descriptor, or -1 to go through io
    qint64 pos = 0;  ///< position of the next read or write on fd
    qint64 end = 0;  ///< size of the file on fd, with the gathered bytes
    bool failed = false;

    /// Reaches \a file, of \a size bytes, through its descriptor when it has one; \a file stays
    /// open and owned by the caller, and nothing goes through its own buffer from here on.
    Device(QFile& file, qint64 size) : io(&file), fd(file.handle()), end(size) {}

    /// Gathering of a save (see saveWrite): the writes into the first PixelOffset bytes of the
    /// file are kept in head, and writes of the image's own pixels (pixels, pixelBytes: memory
    /// that stays as it is until the save ends) that continue one another in memory and in the
    /// file are kept as one span, the pending one.
    bool gathering = false;
    bool headWritten = false;
    const unsigned char* pixels = nullptr;
    std::size_t pixelBytes = 0;
    qint64 pendingAt = 0;
    const unsigned char* pending = nullptr;
    std::size_t pendingBytes = 0;
    alignas(64) unsigned char head[PixelOffset] = {};

    /// Small reads of a load (the header, directories, short strips) are served from one block of
    /// the file read at a time: libtiff reads a directory in three or more pieces.
    bool caching = false;
    qint64 cacheAt = 0;
    std::size_t cacheBytes = 0;
    alignas(64) unsigned char cache[4096];
};

/// Writes the \a count pieces of \a iov one after the other at \a at, in as many system calls
/// as it takes; false on an error. \a iov is used up.
bool writeVec(Device* d, iovec* iov, int count, qint64 at)
{
    while (count > 0) {
        if (iov->iov_len == 0) {
            ++iov, --count;
            continue;
        }
        const ssize_t n = ::pwritev(d->fd, iov, count, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        d->end = std::max(d->end, at);
        std::size_t left = static_cast<std::size_t>(n);
        for (; count > 0 && left >= iov->iov_len; ++iov, --count)
            left -= iov->iov_len;
        if (count > 0) {
            iov->iov_base = static_cast<char*>(iov->iov_base) + left;
            iov->iov_len -= left;
        }
    }
    return true;
}

/// Writes what a save gathered: the first page (the header and zeros up to the pixels) and the
/// pending pixels, in one call when they follow one another. False on an error.
bool flushGathered(Device* d)
{
    iovec iov[2];
    int count = 0;
    qint64 at = d->pendingAt;
    if (d->headWritten) {
        iov[count++] = {d->head, static_cast<std::size_t>(PixelOffset)};
        d->headWritten = false;
        if (d->pendingBytes > 0 && d->pendingAt != PixelOffset) {
            if (!writeVec(d, iov, 1, 0))
                return false;
            count = 0;
        } else {
            at = 0;
        }
    }
    if (d->pendingBytes > 0)
        iov[count++] = {const_cast<unsigned char*>(d->pending), d->pendingBytes};
    d->pendingBytes = 0;
    return writeVec(d, iov, count, at);
}

/// A write of libtiff during a save: gathered when it falls into the first page or continues the
/// pending pixels, otherwise written at once after what was gathered. False on an error.
bool saveWrite(Device* d, const unsigned char* p, std::size_t size)
{
    if (d->gathering) {
        if (d->pos + static_cast<qint64>(size) <= PixelOffset) {
            std::memcpy(d->head + d->pos, p, size);
            d->headWritten = true;
            d->pos += static_cast<qint64>(size);
            d->end = std::max(d->end, d->pos);
            return true;
        }
        const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(d->pixels);
        if (from <= d->pixelBytes && size <= d->pixelBytes - from) {
            const bool continues = d->pendingBytes > 0 && p == d->pending + d->pendingBytes
                                   && d->pos == d->pendingAt + static_cast<qint64>(d->pendingBytes);
            if (!continues) {
                if (d->pendingBytes > 0 && !flushGathered(d))
                    return false;
                d->pending = p;
                d->pendingAt = d->pos;
            }
            d->pendingBytes += size;
            d->pos += static_cast<qint64>(size);
            d->end = std::max(d->end, d->pos);
            return true;
        }
        // A write that reaches into the first page also goes into head, which is written again
        // whole if anything lands there later.
        if (d->pos < PixelOffset) {
            std::memcpy(d->head + d->pos, p, static_cast<std::size_t>(PixelOffset - d->pos));
            d->headWritten = true;
        }
        if (!flushGathered(d))
            return false;
    }
    iovec one{const_cast<unsigned char*>(p), size};
    if (!writeVec(d, &one, 1, d->pos))
        return false;
    d->pos += static_cast<qint64>(size);
    return true;
}

tmsize_t readProc(thandle_t h, void* buf, tmsize_t size)
{
    auto* d = static_cast<Device*>(h);
    if (d->fd < 0) {
        const qint64 n = d->io->read(static_cast<char*>(buf), size);
        return n < 0 ? tmsize_t(-1) : static_cast<tmsize_t>(n);
    }
    if (d->gathering && !flushGathered(d))
        return tmsize_t(-1);
    if (d->caching && size >= 0 && static_cast<std::size_t>(size) < sizeof d->cache) {
        qint64 off = d->pos - d->cacheAt;
        if (off < 0 || static_cast<std::size_t>(off) + static_cast<std::size_t>(size) > d->cacheBytes) {
            ssize_t n;
            do
                n = ::pread(d->fd, d->cache, sizeof d->cache, static_cast<off_t>(d->pos));
            while (n < 0 && errno == EINTR);
            if (n < 0)
                return tmsize_t(-1);
            d->cacheAt = d->pos;
            d->cacheBytes = static_cast<std::size_t>(n);
            off = 0;
        }
        // Short only at the end of the file.
        const std::size_t n = std::min(static_cast<std::size_t>(size), d->cacheBytes - static_cast<std::size_t>(off));
        std::memcpy(buf, d->cache + off, n);
        d->pos += static_cast<qint64>(n);
        return static_cast<tmsize_t>(n);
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
    if (size < 0 || !saveWrite(d, static_cast<const unsigned char*>(buf), static_cast<std::size_t>(size))) {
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
    // mapProc never maps the file, so there is nothing to unmap.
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
    uint32_t tileWidth = 0, tileLength = 0; // of a tiled page
    uint32_t tileRows = 0;  // rows of a tile that are decoded: those the page reaches
    bool colour = false;   // RGB or palette colour: loaded as gray luminance
    HXSDataTypes outType = HXS_DT_NONE;
    uint64_t rawBytes = 0; // decoded bytes of the page
    float xres = 0.f, yres = 0.f;
    uint16_t resunit = 0; // 0 without resolution tags
};

/// Whether the decoded samples differ from the pixels (another layout, colour, inversion or a
/// signed type): they are then decoded into a buffer of their own and converted.
bool needsConversion(const PageInfo& p)
{
    const bool direct = p.samples == 1 && !p.colour && p.photometric != PHOTOMETRIC_MINISWHITE
                        && p.format != SAMPLEFORMAT_INT && CILImageBase::get_reqsizefortype(p.outType) * 8 == p.bits;
    return !direct;
}

/// Whether \a stored bytes of a strip or tile can give \a decoded bytes: uncompressed data holds
/// every byte, compressed data at most MaxCompressionRatio times its size.
bool storedCanHold(const PageInfo& p, uint64_t stored, uint64_t decoded)
{
    return p.compression == COMPRESSION_NONE ? decoded <= stored : decoded <= (stored + 1) * MaxCompressionRatio;
}

/// Reads and checks the tile layout of a tiled page (see inspect). A tile is decoded only down to
/// the page's last row, as a strip holds no rows past the page; a tile's rows still span its whole
/// width. The part of every tile that is decoded must stay within the page bound and come from
/// that tile's own stored bytes: a small file cannot declare tiles of gigabytes.
bool inspectTiles(TIFF* t, PageInfo& p)
{
    uint32_t tw = 0, th = 0;
    if (!TIFFGetField(t, TIFFTAG_TILEWIDTH, &tw) || !TIFFGetField(t, TIFFTAG_TILELENGTH, &th) || tw == 0 || th == 0)
        return false;
    const uint64_t tileRow = static_cast<uint64_t>(tw) * p.samples * (p.bits / 8);
    const tmsize_t tileSize = TIFFTileSize(t);
    if (tileSize <= 0 || static_cast<uint64_t>(tileSize) / th < tileRow)
        return false;
    p.tileWidth = tw;
    p.tileLength = th;
    p.tileRows = std::min(th, p.height);
    if (tileRow * p.tileRows > MaxPageBytes)
        return false;
    // Tiles are numbered along each row of tiles, the rows from the top (a page of separate
    // planes has a single sample here).
    const uint64_t across = (static_cast<uint64_t>(p.width) + tw - 1) / tw;
    const uint64_t down = (static_cast<uint64_t>(p.height) + th - 1) / th;
    const uint32_t tiles = TIFFNumberOfTiles(t);
    for (uint32_t s = 0; s < tiles; ++s) {
        const uint64_t top = s / across % down * th;
        const uint64_t rows = std::min<uint64_t>(th, p.height - top);
        int err = 0;
        const uint64_t count = TIFFGetStrileByteCountWithErr(t, s, &err);
        if (err || !storedCanHold(p, count, tileRow * rows))
            return false;
    }
    return true;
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
    if (!storedCanHold(p, stored, p.rawBytes))
        return false;
    if (p.tiled && !inspectTiles(t, p))
        return false;
    float xr = 0.f, yr = 0.f;
    if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &xr))
        p.xres = xr;
    if (TIFFGetField(t, TIFFTAG_YRESOLUTION, &yr))
        p.yres = yr;
    uint16_t unit = 0;
    if ((p.xres > 0.f || p.yres > 0.f) && TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit))
        p.resunit = unit;
    return true;
}

/// Decodes the current page into \a raw (p.rawBytes bytes, rows of width x samples samples).
bool decode(TIFF* t, const PageInfo& p, unsigned char* raw)
{
    const uint64_t rowBytes = static_cast<uint64_t>(p.width) * p.samples * (p.bits / 8);
    if (p.tiled) {
        const uint32_t tw = p.tileWidth, th = p.tileLength;
        const uint64_t pxBytes = static_cast<uint64_t>(p.samples) * (p.bits / 8);
        const uint64_t tileRow = tw * pxBytes;
        PixelBuffer tile = newBuffer(static_cast<std::size_t>(tileRow * p.tileRows));
        if (!tile)
            return false;
        for (uint32_t ty = 0; ty < p.height; ty += th) {
            const uint32_t ch = std::min(th, p.height - ty);
            const tmsize_t want = static_cast<tmsize_t>(tileRow * ch);
            for (uint32_t tx = 0; tx < p.width; tx += tw) {
                if (TIFFReadEncodedTile(t, TIFFComputeTile(t, tx, ty, 0, 0), tile.get(), want) < want)
                    return false; // truncated or corrupt
                const uint32_t cw = std::min(tw, p.width - tx);
                for (uint32_t r = 0; r < ch; ++r)
                    std::memcpy(raw + (static_cast<uint64_t>(ty) + r) * rowBytes + tx * pxBytes,
                                tile.get() + r * tileRow, static_cast<std::size_t>(cw * pxBytes));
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
    Device dev(file, static_cast<qint64>(fileSize));
    dev.caching = true;
    // "c": an uncompressed page stored as one strip is read as that one strip, straight into the
    // pixels (one read), instead of being cut into strips of 8 KiB read one system call each.
    TiffPtr t = openTiff(dev, "rmc");
    if (!t)
        return false;
    int pages = 0;
    bool onLast = false; // the pages were counted up to the last one, which is the current page
    for (;;) {
        ++pages;
        if (TIFFLastDirectory(t.get())) {
            onLast = true;
            break;
        }
        if (pages >= MaxPages || !TIFFReadDirectory(t.get()))
            break;
    }
    if (page >= pages)
        return false;
    // The last page (the only one of most files) was read while counting and is not read again.
    const bool current = onLast && page == pages - 1 && TIFFCurrentDirectory(t.get()) == static_cast<tdir_t>(page);
    if (!current && !TIFFSetDirectory(t.get(), static_cast<tdir_t>(page)))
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

/// Puts the written temporary \a file in the place of \a target. Where no file has the target's
/// name, the file is linked there in one step (the temporary file has no name of its own, or keeps
/// it until it is removed); otherwise, or where that fails, the file takes a name beside the
/// target and is renamed over it. Either way the target is the old file or the whole new one.
bool publish(QTemporaryFile& file, const QString& target)
{
    const QByteArray to = QFile::encodeName(target);
#if defined(__linux__)
    const QByteArray self = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(file.handle());
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
#endif
    const QByteArray from = QFile::encodeName(file.fileName());
    if (std::rename(from.constData(), to.constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

/// Whether a save may put a new file at \a target, and the permission bits that file takes: those
/// of the file it replaces (a rewritten file keeps its mode), else 0644. An existing file whose
/// owner has no write permission, or that this process may not write, is read-only: a save over it
/// is refused before anything is written, as an open for writing would refuse it, and the mode
/// counts also for a process that file modes do not stop (root).
bool targetMode(const QString& target, mode_t& mode)
{
    const QByteArray name = QFile::encodeName(target);
    struct stat info {};
    mode = 0644;
    if (::stat(name.constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return true;
    if ((info.st_mode & S_IWUSR) == 0 || ::access(name.constData(), W_OK) != 0)
        return false;
    mode = info.st_mode & 07777;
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
    setResolutionUnit(r.info.resunit);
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
    // A temporary file beside the target, put in its place only when every byte was written: a
    // failed save never leaves a truncated file, and an existing file is replaced in one step.
    mode_t mode = 0644;
    if (!targetMode(target, mode))
        return false;
    QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return false;
    const uint64_t rowBytes = static_cast<uint64_t>(m_width) * (bits / 8);
    const uint64_t pixelBytes = rowBytes * static_cast<uint64_t>(m_height);
    Device dev(file, 0);
    // The strips follow one another from the end of the file, and the first one starts on a page
    // when there are enough pixels to matter: the pixels then have the same place within a page in
    // the file as in memory, which lets the system copy them at full speed (see PixelBuffer.cpp;
    // 8 bytes after the header, 2048 x 2048 pixels of 16 bits are written about 3x slower). The
    // first page (the header, then zeros) and the pixels are gathered and written in one call
    // from the start of the file: the system then caches them in a few large pieces instead of
    // many small ones from every strip's start (a fixed cost of about 20 us per file, and 5 % at
    // 2048 x 2048 with strips of 1 MiB). The directory follows as libtiff writes it.
    if (dev.fd >= 0 && pixelBytes >= PagedPixelBytes) {
        dev.gathering = true;
        dev.pixels = m_data.get();
        dev.pixelBytes = static_cast<std::size_t>(pixelBytes);
        dev.end = PixelOffset;
    }
    {
        TiffPtr t = openTiff(dev, "w");
        if (!t)
            return false;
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
            if (getResolutionUnit() >= RESUNIT_NONE && getResolutionUnit() <= RESUNIT_CENTIMETER)
                TIFFSetField(t.get(), TIFFTAG_RESOLUTIONUNIT, uint16_t(getResolutionUnit()));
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
    if (dev.failed || !flushGathered(&dev) || !file.flush())
        return false;
    if (::fchmod(file.handle(), mode) != 0)
        return false;
    return publish(file, target);
}
