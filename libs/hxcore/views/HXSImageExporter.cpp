/*
 * Saves a QImage in the format given by the caller or by the file's suffix. BMP, JPEG and PNG go
 * through Qt's writer, TIFF through libtiff, EPS is built as text in memory, and DICOM is handed
 * to CDicomExporter. The writers implemented here fill a temporary file and put it in place only
 * when it is complete, so a failed save leaves an existing file as it was. setImageTransparency
 * stands apart and changes pictures in memory only.
 */
#include "hxcore/views/HXSImageExporter.h"

#include "hxcore/dataset/HXSDicomExporter.h"
#include "hxformats/common/FileBeside.h"
#include "hxformats/common/PLPlatform.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <tiffio.h>

#include <cstdio>
#include <new>
#include <vector>

// Sixteen digits and the terminating zero. ascii_hex indexes it with half a byte, so the index
// stays within 0 to 15.
const char CHXSImageExporter::digits[17] = "0123456789ABCDEF";

namespace {

const char* const ps_header_trk1 = "%%!PS-Adobe-2.0 EPSF-1.2\n";
const char* const ps_boundingbox_trk = "%%%%BoundingBox: %d %d %d %d\n";
const char* const ps_header_trk2 = "%%%%Creator: HXS v3.0\n%%%%Title: EPS Output\n%%%%CreationDate: %s\n%%%%EndComments\n";
const char* const ps_img_dims_def = "/width %d def\n/height %d def\n/pixwidth %d def\n/pixheight %d def\n";
const char* const ps_picstr_def = "/picstr width string def\n";
// The procedure reads its pixels as hex digits from the file itself, so the data must follow
// directly after the line that calls it. The matrix with the negated height makes the first row
// the top one, matching the scan line order of QImage.
const char* const ps_clrimage_def =
    "/hxspic {\ngsave width height 8\n[width 0 0 height neg 0 height]\n{currentfile picstr readhexstring pop}\nfalse 3 "
    "colorimage grestore } def\n";
// Stretches the unit square of the picture to its width and height in pixels, the same size as the
// bounding box.
const char* const ps_img_xform = "0 0 translate pixwidth pixheight scale\n";
const char* const ps_img_start = "hxspic\n";
const char* const ps_trailer_trk = "%%%%Trailer\n";

// The formats above are printf formats: doubled per-cent signs come out single.
QByteArray printed(const char* pszFormat)
{
    // No arguments are passed, so this is only for formats without a conversion such as %d or %s.
    return QString::asprintf(pszFormat).toLatin1();
}

// An 8-bit grey picture is left out on purpose: it has no colour table, and tableColour would turn
// each of its pixels black.
bool isUsableDepth(const QImage& image)
{
    return image.depth() == 32 || (image.depth() == 8 && image.format() == QImage::Format_Indexed8);
}

// The writers read 32-bit pixels or 8-bit indices; every other depth is converted first.
QImage writableImage(const QImage& image)
{
    if (isUsableDepth(image))
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

// An index beyond the table gives black instead of a read outside it; a picture may hold indices
// its table does not cover.
QRgb tableColour(const QImage& image, int nIndex)
{
    const QVector<QRgb> table = image.colorTable();
    return nIndex >= 0 && nIndex < table.size() ? table[nIndex] : qRgb(0, 0, 0);
}

bool folderWritable(const QString& strFileName)
{
    // A relative file name is resolved against the current directory. A folder that does not exist
    // is refused, not created.
    const QFileInfo folder(QFileInfo(strFileName).absolutePath());
    return folder.isDir() && folder.isWritable();
}

} // namespace

CHXSImageExporter::~CHXSImageExporter() = default;

// Takes what follows the last dot, in either case: "scan.old.Tif" is a TIFF. A name without a
// suffix gives HXS_EXPORT_UNKNOWN.
HXSImageExportFormats CHXSImageExporter::formatFromFileName(const QString& strFileName)
{
    const QString s = QFileInfo(strFileName).suffix().toUpper();
    if (s == QLatin1String("BMP"))
        return HXS_EXPORT_BMP;
    if (s == QLatin1String("JPG") || s == QLatin1String("JPEG"))
        return HXS_EXPORT_JPEG;
    if (s == QLatin1String("TIF") || s == QLatin1String("TIFF"))
        return HXS_EXPORT_TIFF;
    if (s == QLatin1String("PNG"))
        return HXS_EXPORT_PNG;
    if (s == QLatin1String("WMF"))
        return HXS_EXPORT_WMF;
    if (s == QLatin1String("EMF"))
        return HXS_EXPORT_EMF;
    if (s == QLatin1String("EPS"))
        return HXS_EXPORT_EPS;
    if (s == QLatin1String("DCM"))
        return HXS_EXPORT_DCM;
    return HXS_EXPORT_UNKNOWN;
}

ESTATUS CHXSImageExporter::saveImage(QImage& image, QString& strFileName)
{
    return saveImage(image, formatFromFileName(strFileName), strFileName);
}

ESTATUS CHXSImageExporter::saveImage(QImage& image, HXSImageExportFormats eFormat, QString& strFileName)
{
    if (image.isNull())
        return HXS_INVALID_POINTER;
    const char* pszQtFormat = nullptr;
    switch (eFormat) {
    case HXS_EXPORT_BMP:
        pszQtFormat = "BMP";
        break;
    case HXS_EXPORT_JPEG:
        pszQtFormat = "JPEG";
        break;
    case HXS_EXPORT_PNG:
        pszQtFormat = "PNG";
        break;
    case HXS_EXPORT_TIFF: {
        // Needs a name of its own, as the writer takes a non-const reference and a temporary
        // cannot bind to one.
        QImage writable = writableImage(image);
        return saveImageAsTIFF(writable, strFileName);
    }
    case HXS_EXPORT_EPS: {
        // 1-, 16- and 24-bit pictures are refused by the EPS writer as they are. Any other depth
        // it cannot read (8-bit grey, 64-bit) is converted, so the file carries the picture.
        const int nDepth = image.depth();
        if (nDepth == 1 || nDepth == 16 || nDepth == 24)
            return saveImageAsEPS(image, strFileName, HXS_EPS_COLOR, HXS_EPS_PAGE_DEFAULT);
        QImage writable = writableImage(image);
        return saveImageAsEPS(writable, strFileName, HXS_EPS_COLOR, HXS_EPS_PAGE_DEFAULT);
    }
    case HXS_EXPORT_DCM:
        return saveImageAsDCM(image, strFileName);
    // WMF and EMF are recognised by formatFromFileName but end here with the unknown ones, before
    // any file is touched.
    default:
        return HXS_INVALID_ARGUMENT;
    }
    // A save through Qt's writers either succeeds or fails, whatever kept the file from being
    // written: a read-only file, a folder that cannot be written or a failed write all give 7.
    if (hxformats::isReadOnlyFile(strFileName) || !folderWritable(strFileName))
        return HXS_WRITE_FAILED;
    QSaveFile file(strFileName);
    if (!file.open(QIODevice::WriteOnly))
        return HXS_WRITE_FAILED;
    // The format is passed explicitly, so the one chosen by the caller holds whatever the suffix
    // says.
    QImageWriter writer(&file, pszQtFormat);
    if (!writer.write(image)) {
        file.cancelWriting();
        return HXS_WRITE_FAILED;
    }
    return hxformats::commitSaveFile(file) ? HXS_NO_PROBLEM : HXS_WRITE_FAILED;
}

ESTATUS CHXSImageExporter::saveImageAsTIFF(QImage& image, QString& strFileName)
{
    if (image.isNull())
        return HXS_INVALID_POINTER;
    const QImage pixels = writableImage(image);
    // A read-only file is not replaced: it cannot be opened for writing.
    if (hxformats::isReadOnlyFile(strFileName) || !folderWritable(strFileName))
        return HXS_OPEN_FAILED;
    // Written beside the target under a unique temporary name and renamed over it when complete;
    // the temporary file goes on every road that does not put it in place.
    hxformats::CFileBeside temporary(strFileName);
    if (!temporary.isReady())
        return HXS_OPEN_FAILED;
    const QString strTemporary = temporary.path();
    // The handle is a plain pointer, so each return from here on has to close it first.
    TIFF* pTiff = TIFFOpen(QFile::encodeName(strTemporary).constData(), "w");
    if (!pTiff)
        return HXS_OPEN_FAILED;
    const uint32_t w = uint32_t(pixels.width()), h = uint32_t(pixels.height());
    TIFFSetField(pTiff, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(pTiff, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(pTiff, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(pTiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(pTiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(pTiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // With -1 libtiff picks the strip height itself. It works from the size of a scan line, so
    // width, samples and bits have to be set before this call.
    TIFFSetField(pTiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(pTiff, uint32_t(-1)));
    TIFFSetField(pTiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
    // QImage counts dots per metre, the tag dots per centimetre: 3780 becomes 37.8.
    TIFFSetField(pTiff, TIFFTAG_XRESOLUTION, float(pixels.dotsPerMeterX() / 100.0));
    TIFFSetField(pTiff, TIFFTAG_YRESOLUTION, float(pixels.dotsPerMeterY() / 100.0));
    std::vector<unsigned char> row;
    try {
        row.resize(size_t(w) * 3);
    } catch (const std::bad_alloc&) {
        TIFFClose(pTiff);
        return HXS_OUT_OF_MEMORY;
    }
    // After writableImage a depth of 8 can only mean indexed pixels, so the colour table applies.
    const bool bIndexed = pixels.depth() == 8;
    for (uint32_t y = 0; y < h; ++y) {
        const uchar* pLine = pixels.constScanLine(int(y));
        for (uint32_t x = 0; x < w; ++x) {
            const QRgb c = bIndexed ? tableColour(pixels, pLine[x]) : reinterpret_cast<const QRgb*>(pLine)[x];
            row[x * 3] = uchar(qRed(c));
            row[x * 3 + 1] = uchar(qGreen(c));
            row[x * 3 + 2] = uchar(qBlue(c));
        }
        if (TIFFWriteScanline(pTiff, row.data(), y, 0) == -1) {
            TIFFClose(pTiff);
            return HXS_WRITE_FAILED;
        }
    }
    // Strips are written when flushed: a failure there is a failed write too.
    const bool bFlushed = TIFFFlush(pTiff) == 1;
    // TIFFClose reports no error, which is why the flush result was taken before it. The file must
    // also be closed before the commit, so that a finished file is renamed.
    TIFFClose(pTiff);
    if (!bFlushed)
        return HXS_WRITE_FAILED;
    // The rename replaces an existing file in one step; the new file has the mode of the one it
    // replaces (0644 when there was none).
    return temporary.commit() ? HXS_NO_PROBLEM : HXS_WRITE_FAILED;
}

void CHXSImageExporter::ascii_hex(char* pOut, unsigned char byte)
{
    // The high half comes first: 0xA7 becomes "A7". Two characters are written and no terminating
    // zero.
    pOut[0] = digits[byte >> 4];
    pOut[1] = digits[byte & 0x0F];
}

// Returns an empty text for a depth it cannot read; saveImageAsEPS tests the depth beforehand, so
// that no empty file is written.
QByteArray CHXSImageExporter::epsText(const QImage& image, HXS_EPSSaveColorModes eColor, const QString& strDate)
{
    if (!isUsableDepth(image))
        return QByteArray();
    const int W = image.width(), H = image.height();
    QByteArray out;
    out.reserve(600 + (W * 6 + 1) * H);
    out += printed(ps_header_trk1);
    out += QString::asprintf(ps_boundingbox_trk, 0, 0, W, H).toLatin1();
    out += QString::asprintf(ps_header_trk2, strDate.toLatin1().constData()).toLatin1();
    out += QString::asprintf(ps_img_dims_def, W, H, W, H).toLatin1();
    out += printed(ps_picstr_def);
    out += printed(ps_clrimage_def);
    out += printed(ps_img_xform);
    out += printed(ps_img_start);
    char hex[2];
    // Used for indexed pictures only. The grey weights add up to 100, so white stays 255; red 200,
    // green 100 and blue 50 give 12450 / 100 = 124, written as "7C".
    auto putColour = [&](QByteArray& line, QRgb c) {
        if (eColor == HXS_EPS_GRAY) {
            ascii_hex(hex, uchar((30 * qRed(c) + 59 * qGreen(c) + 11 * qBlue(c)) / 100));
            line.append(hex, 2);
            return;
        }
        for (int v : {qRed(c), qGreen(c), qBlue(c)}) {
            ascii_hex(hex, uchar(v));
            line.append(hex, 2);
        }
    };
    if (image.depth() == 32) {
        // Whole lines written in place through a table of the 256 digit pairs: the same text as
        // putColour gives, without an append per digit pair.
        char pairs[256][2];
        for (int v = 0; v < 256; ++v)
            ascii_hex(pairs[v], uchar(v));
        const bool bGray = eColor == HXS_EPS_GRAY;
        // Has to equal exactly what the loop below writes through the raw pointer, the line break
        // included: 10 pixels in colour take 61 bytes. Change the digits per pixel in both places.
        const int nLine = W * (bGray ? 2 : 6) + 1;
        for (int y = 0; y < H; ++y) {
            const QRgb* pLine = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            const int nAt = out.size();
            out.resize(nAt + nLine);
            // Fetched after the resize, which may move the buffer; a pointer kept from the
            // previous row would be stale.
            char* d = out.data() + nAt;
            for (int x = 0; x < W; ++x) {
                const QRgb c = pLine[x];
                if (bGray) {
                    const char* h = pairs[uchar((30 * qRed(c) + 59 * qGreen(c) + 11 * qBlue(c)) / 100)];
                    *d++ = h[0];
                    *d++ = h[1];
                    continue;
                }
                for (int v : {qRed(c), qGreen(c), qBlue(c)}) {
                    *d++ = pairs[v][0];
                    *d++ = pairs[v][1];
                }
            }
            *d = '\n';
        }
    } else {
        QByteArray line;
        for (int y = 0; y < H; ++y) {
            const uchar* pLine = image.constScanLine(y);
            for (int x = 0; x < W; ++x) {
                putColour(line, tableColour(image, pLine[x]));
                // Lines are filled across row ends, as the line is not cleared with a new row. In
                // colour the limit is reached at 66 digits, after 11 pixels; in grey at 64 digits,
                // after 32.
                if (line.size() >= 63) {
                    out += line + '\n';
                    line.clear();
                }
            }
        }
        if (!line.isEmpty()) {
            // The last, shorter line is filled up with zeros: 10 colour pixels leave 60 digits and
            // get four more.
            while (line.size() < 64)
                line += '0';
            out += line + '\n';
        }
    }
    out += printed(ps_trailer_trk);
    return out;
}

ESTATUS CHXSImageExporter::saveImageAsEPS(QImage& image, QString& strFileName, HXS_EPSSaveColorModes eColor,
                                          HXS_EPSSavePageModes)
{
    if (image.isNull())
        return HXS_INVALID_POINTER;
    // Called directly, this refuses depths that saveImage would have converted beforehand.
    if (!isUsableDepth(image))
        return HXS_INVALID_ARGUMENT;
    const QDate today = QDate::currentDate();
    QByteArray text;
    try {
        // The whole text is built before the file is opened, so running out of memory touches no
        // file. The date is written month first.
        text = epsText(image, eColor, QString::asprintf("%02d/%02d/%04d", today.month(), today.day(), today.year()));
    } catch (const std::bad_alloc&) {
        return HXS_OUT_OF_MEMORY;
    }
    if (hxformats::isReadOnlyFile(strFileName) || !folderWritable(strFileName))
        return HXS_OPEN_FAILED;
    QSaveFile file(strFileName);
    if (!file.open(QIODevice::WriteOnly))
        return HXS_OPEN_FAILED;
    // A short write counts as failed too, and cancelling drops the temporary file so that the
    // target keeps its old contents.
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return HXS_WRITE_FAILED;
    }
    return hxformats::commitSaveFile(file) ? HXS_NO_PROBLEM : HXS_WRITE_FAILED;
}

ESTATUS CHXSImageExporter::saveImageAsDCM(QImage& image, QString& strFileName)
{
    if (image.isNull())
        return HXS_INVALID_POINTER;
    // The DICOM exporter tells its own open failure (status and log line).
    CDicomExporter exporter(strFileName, false, 0, 0);
    return exporter.writeDicomGraphics(image);
}

// Makes one colour channel of the source, chosen by its letter in either case, the alpha of the
// target. Without a destination the source itself is changed. A depth that is neither refused nor
// 8 or 32, such as 64, reports success and changes nothing.
ESTATUS CHXSImageExporter::setImageTransparency(QImage* pSource, QImage* pDestination, char cChannel)
{
    if (!pSource)
        return HXS_INVALID_POINTER;
    const int nDepth = pSource->depth();
    if (nDepth == 1 || nDepth == 16 || nDepth == 24)
        return HXS_INVALID_ARGUMENT;
    // The cast matters: std::toupper is undefined for negative values, which a plain char can
    // hold.
    const char c = char(std::toupper(static_cast<unsigned char>(cChannel)));
    if (c != 'R' && c != 'G' && c != 'B')
        return HXS_INVALID_ARGUMENT;
    if (nDepth != 8 && nDepth != 32)
        return HXS_NO_PROBLEM;
    const QImage source = *pSource; // read from the picture as it was on entry
    // When the source is also the target, scanLine gives the target its own pixels, as the copy
    // above shares them; the loop therefore never reads what it has just written.
    QImage* pTarget = pDestination ? pDestination : pSource;
    // Comes before the size test, so a destination that is too small is refused but has been
    // converted by then. A null destination picture stays null and fails that test.
    if (!pTarget->hasAlphaChannel() || pTarget->depth() != 32)
        *pTarget = pTarget->convertToFormat(QImage::Format_ARGB32);
    // A larger destination is accepted; only its top left area, the size of the source, is
    // written.
    if (pTarget->width() < source.width() || pTarget->height() < source.height())
        return HXS_INVALID_ARGUMENT;
    for (int y = 0; y < source.height(); ++y) {
        const uchar* pIn = source.constScanLine(y);
        QRgb* pOut = reinterpret_cast<QRgb*>(pTarget->scanLine(y));
        if (!pIn || !pOut)
            break;
        for (int x = 0; x < source.width(); ++x) {
            const QRgb px = nDepth == 8 ? tableColour(source, pIn[x]) : reinterpret_cast<const QRgb*>(pIn)[x];
            const int r = qRed(px), g = qGreen(px), b = qBlue(px);
            // Red differs from the other two: each colour component becomes fully on or off. The
            // pixel (40, 0, 90) gives (255, 0, 255) with alpha 40 for 'R', but keeps its colour
            // with alpha 0 for 'G' and alpha 90 for 'B'.
            if (c == 'R')
                pOut[x] = qRgba(r > 0 ? 255 : 0, g > 0 ? 255 : 0, b > 0 ? 255 : 0, r);
            else
                pOut[x] = qRgba(r, g, b, c == 'G' ? g : b);
        }
    }
    return HXS_NO_PROBLEM;
}
