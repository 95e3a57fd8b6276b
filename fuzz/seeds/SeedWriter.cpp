// Writes the seed corpus of every fuzz target into <folder>/<target>/: small files of each kind
// as this system (or the other programs whose files it reads) writes them. This part writes the
// image, record and toolkit seeds and runs the others (SeedFiles.h).
//
//   fuzz_seeds <folder>

#include "dcmtk/config/osconfig.h"

#include "SeedFiles.h"

#include "hxdicom/writer/CDicomWriter.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSettingsFileWrapper.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/queue/CHXImageQueue.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcuid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>

#include <clocale>
#include <cstdio>
#include <vector>

using seeds::target;

namespace {

// Pixel (x, y) holds 3x + 7y. The largest image used here, 8 x 6, ends at 3*7 + 7*5 = 56, so
// 8-bit, 16-bit and float images hold their values exactly. A much larger 8-bit image would leave
// the range.
CILImage gradient(HXSDataTypes type, long w, long h)
{
    CILImage image;
    image.InitWithType(type, w, h);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            image.setValue(y, x, double(3 * x + 7 * y));
    return image;
}

// ---- TIFF -----------------------------------------------------------------------------------

void libtiffPage(const QString& path, uint16_t compression, bool tiled, bool palette, uint16_t samples, int pages)
{
    // libtiff takes the path in the file system's encoding. If the file cannot be created, the
    // function returns without a seed.
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t)
        return;
    // 16 x 12 suits both layouts: one 16 x 16 tile covers the page, and strips of 4 rows divide it
    // into exactly 3.
    const uint32_t w = 16, h = 12;
    // TIFFWriteDirectory() ends a page and starts an empty directory, so each round has to set
    // every tag again.
    for (int p = 0; p < pages; ++p) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
        std::vector<uint16_t> map(256);
        // Colour map entries are 16 bits wide. Multiplying by 257 spreads the 8-bit index over
        // that range: 1 gives 257 and 255 gives 65535. The same table serves red, green and blue,
        // so the palette is a grey ramp.
        for (int i = 0; i < 256; ++i)
            map[size_t(i)] = uint16_t(i * 257);
        if (palette) {
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_PALETTE));
            TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
        } else {
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
        }
        // Only files of several pages carry page tags. The page number counts from 0 and goes with
        // the total, so three pages are written as 0/3, 1/3 and 2/3.
        if (pages > 1) {
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(p), uint16_t(pages));
        }
        if (tiled) {
            // TIFF tile sides must be multiples of 16. The buffer holds a full tile although the
            // page has only 12 rows; the last 4 rows are padding. Values wrap at 256: on page 0,
            // byte 52 is 260 - 256 = 4.
            TIFFSetField(t, TIFFTAG_TILEWIDTH, 16u);
            TIFFSetField(t, TIFFTAG_TILELENGTH, 16u);
            std::vector<unsigned char> tile(16 * 16 * samples, 0);
            for (size_t i = 0; i < tile.size(); ++i)
                tile[i] = static_cast<unsigned char>(i * 5 + p);
            TIFFWriteTile(t, tile.data(), 0, 0, 0, 0);
        } else {
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 4u);
            std::vector<unsigned char> row(w * samples);
            // Compressed strips have to be written from the top row down, since libtiff cannot go
            // back to an earlier row. In the RGB seed the row is 48 bytes, and its last byte on
            // row 11 wraps: 141 + 121 = 262 gives 6.
            for (uint32_t y = 0; y < h; ++y) {
                for (size_t i = 0; i < row.size(); ++i)
                    row[i] = static_cast<unsigned char>(i * 3 + y * 11 + p);
                TIFFWriteScanline(t, row.data(), y, 0);
            }
        }
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

void tiffSeeds()
{
    // The first three files come from the image library's own writer, the others from libtiff
    // directly. The trailing arguments of libtiffPage() are tiled, palette, samples per pixel and
    // pages.
    gradient(HXS_DT_UINT16, 8, 6).saveAsTIFF(target("tiff", "own-u16.tif"));
    gradient(HXS_DT_FLOAT, 5, 4).saveAsTIFF(target("tiff", "own-float.tif"));
    gradient(HXS_DT_UINT8, 7, 3).saveAsTIFF(target("tiff", "own-u8.tif"));
    libtiffPage(target("tiff", "lzw.tif"), COMPRESSION_LZW, false, false, 1, 1);
    libtiffPage(target("tiff", "deflate.tif"), COMPRESSION_ADOBE_DEFLATE, false, false, 1, 1);
    libtiffPage(target("tiff", "packbits-rgb.tif"), COMPRESSION_PACKBITS, false, false, 3, 1);
    libtiffPage(target("tiff", "tiled.tif"), COMPRESSION_NONE, true, false, 1, 1);
    libtiffPage(target("tiff", "palette.tif"), COMPRESSION_NONE, false, true, 1, 1);
    libtiffPage(target("tiff", "pages.tif"), COMPRESSION_LZW, false, false, 1, 3);
}

// ---- DICOM ----------------------------------------------------------------------------------

/// The dataset layout as the exporter writes it: overlay groups naming the images, 16-bit frames,
/// and the two records after the pixel data.
class DatasetWriter : public CDicomWriter {
public:
    using CDicomWriter::CDicomWriter;
    // Returns 0 on success, otherwise the status of the first step that failed. Once s is non-zero
    // the remaining elements are skipped. Each kind indexes the label table and must lie in 0 to
    // 12.
    int write(const std::vector<int>& kinds, int w, int h, const QByteArray& clickInfo, const QByteArray& analysed)
    {
        int s = initDicomFile(QString(), false, 0, 0, 0, 2);
        m_nRows = quint16(h);
        m_nColumns = quint16(w);
        for (int kind : kinds) {
            static const char* const labels[13] = {
                "photographic image", "luminescent image", "readbias image", "readsigma image", "darkcharge image",
                "readbiasonly image", "reference image", "structure image", "fluorescent bkg image",
                "fluorescent reference image", "luminescent A image", "luminescent B image", "x-ray image"};
            // The decimal digits of 2 * kind are read as hexadecimal, so group numbers skip the
            // letters A to F: kind 4 gives 0x6008, kind 5 gives "10" and thus 0x6010, and kind 12
            // gives 0x6024.
            const quint16 group = quint16(0x6000 + QString::number(2 * kind).toUShort(nullptr, 16));
            const QByteArray label(labels[kind]);
            if (!s) s = writeDataElements(group, 0x1500, "LO", quint32(label.size() + 1), 0, 3, label.constData());
            if (!s) s = writeDataElements(group, 0x0010, "US", 2, h, 2);
            if (!s) s = writeDataElements(group, 0x0011, "US", 2, w, 2);
        }
        const int frames = int(kinds.size());
        // Two bytes per pixel, multiplied in 64 bits. The 6 x 4 dataset has frames of 48 bytes and
        // 144 bytes for its three images.
        m_nFrameSize = qint64(w) * h * 2;
        m_nTotalPixelSize = m_nFrameSize * frames;
        const QByteArray count = QByteArray::number(frames);
        if (!s) s = writeDataElements(0x0028, 0x0002, "US", 2, 1, 2);
        if (!s) s = writeDataElements(0x0028, 0x0004, "CS", 12, 0, 3, "MONOCHROME2");
        if (!s) s = writeDataElements(0x0028, 0x0008, "IS", quint32(count.size()), 0, 3, count.constData());
        if (!s) s = writeDataElements(0x0028, 0x0010, "US", 2, h, 2);
        if (!s) s = writeDataElements(0x0028, 0x0011, "US", 2, w, 2);
        // 16 bits allocated, 16 stored, highest bit 15, unsigned. The highest bit has to stay one
        // below the stored count.
        if (!s) s = writeDataElements(0x0028, 0x0100, "US", 2, 16, 2);
        if (!s) s = writeDataElements(0x0028, 0x0101, "US", 2, 16, 2);
        if (!s) s = writeDataElements(0x0028, 0x0102, "US", 2, 15, 2);
        if (!s) s = writeDataElements(0x0028, 0x0103, "US", 2, 0, 2);
        if (!s) s = writePixelInfo();
        // Adding f makes frames differ by one in each byte, so a reader that mixes them up gives
        // other pixels. A failed store() sets 7 and ends the loop.
        for (int f = 0; f < frames && !s; ++f) {
            std::vector<char> frame(static_cast<size_t>(m_nFrameSize));
            for (size_t i = 0; i < frame.size(); ++i)
                frame[i] = char(i * 13 + f);
            if (!store(frame.data(), qint64(frame.size())))
                s = 7;
        }
        const qint64 length = clickInfo.size() + analysed.size() + 12;
        // The record is stored by hand as an explicit element: group, element, the type UT, two
        // reserved bytes, then a 32-bit length. Each text is followed by the pair FFFE, E0DD. The
        // && chain stops at the first failed store().
        if (!s && !(store(0x0040, 2) && store(0xA160, 2) && store("UT", 2) && store(0, 2) && store(length, 4)
                    && store(clickInfo.constData(), clickInfo.size()) && store(0xFFFE, 2) && store(0xE0DD, 2)
                    && store(analysed.constData(), analysed.size()) && store(0xFFFE, 2) && store(0xE0DD, 2)))
            s = 7;
        if (!s) s = writePadding();
        // The file is closed even after a failure, and an earlier error takes precedence over the
        // result of closing.
        const int closed = closeDicomFile(true);
        return s ? s : closed;
    }
};

// Both records carry the same ClickNumber. A section opens with three asterisks and ends with an
// empty line.
const QByteArray kClickInfo = "*** ClickNumber:\tSEED20240101120000\r\nClickInfoType:\tSingleClick\n\n"
                              "*** luminescent image:\tluminescent.TIF\r\nBinning Factor:\t4\n\n";
const QByteArray kAnalysed = "*** ClickNumber:\tSEED20240101120000\r\nClickInfoType:\tSingleClickAnalysis\n\n"
                             "*** Tags:\t\r\nTag1:\tstartX=3;startY=4;\n\n";

// Writes a 4-row, 3-column image through DCMTK itself, giving the readers a file that does not
// come from CDicomWriter. The transfer syntax decides whether value types are stored in the file.
void dcmtkFile(const QString& path, E_TransferSyntax syntax, int frames, int bitsStored)
{
    DcmFileFormat file;
    DcmDataset* ds = file.getDataset();
    // Receives the generated identifier; a DICOM UID has at most 64 characters, so it fits with
    // its terminator.
    char uid[100];
    ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    ds->putAndInsertString(DCM_Modality, "OT");
    ds->putAndInsertString(DCM_PatientPosition, "HFS");
    // A backslash separates the values of one DICOM element. The two pixel spacings differ, so
    // rows and columns cannot be swapped unnoticed.
    ds->putAndInsertString(DCM_ImagePositionPatient, "1\\2\\3");
    ds->putAndInsertString(DCM_PixelSpacing, "0.5\\0.25");
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds->putAndInsertUint16(DCM_Rows, 4);
    ds->putAndInsertUint16(DCM_Columns, 3);
    ds->putAndInsertUint16(DCM_BitsAllocated, 16);
    ds->putAndInsertUint16(DCM_BitsStored, quint16(bitsStored));
    // Counted from 0: 12 stored bits give 11.
    ds->putAndInsertUint16(DCM_HighBit, quint16(bitsStored - 1));
    ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
    if (frames > 1)
        ds->putAndInsertString(DCM_NumberOfFrames, QByteArray::number(frames).constData());
    // 12 is rows times columns and has to follow them. With two frames the largest value is 23 *
    // 97 = 2231, which still fits the 12 stored bits; from index 43 on (4171) it would not.
    std::vector<Uint16> pixels(size_t(12 * frames));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Uint16(i * 97);
    ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), unsigned(pixels.size()));
    file.saveFile(QFile::encodeName(path).constData(), syntax);
}

void dicomSeeds()
{
    // Kinds 0, 1 and 2 take groups 0x6000, 0x6002 and 0x6004. The import seed adds kind 12, the
    // x-ray image.
    DatasetWriter(target("dicom", "dataset.dcm"), false, 0, 0).write({0, 1, 2}, 6, 4, kClickInfo, kAnalysed);
    DatasetWriter(target("dicomimport", "dataset.dcm"), false, 0, 0).write({0, 1, 2, 12}, 5, 3, kClickInfo, kAnalysed);
    {
        CDicomWriter kinetic;
        kinetic.initDicomFile(target("dicomimport", "kinetic.dcm"), true, 4, 3, 0, 2);
        std::vector<unsigned short> pixels(12);
        // Frame 0 holds 100 to 111, frame 1 200 to 211 and frame 2 300 to 311, so a value tells
        // its frame and position.
        for (int f = 0; f < 3; ++f) {
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = static_cast<unsigned short>(100 * (f + 1) + i);
            kinetic.addFrameToDICOM(pixels.data(), 4, 3);
        }
        kinetic.finalizeKineticData();
        const qint64 length = kClickInfo.size() + 8;
        // The chain serves as control flow: the first failed store() skips the rest, while padding
        // and closing still run.
        kinetic.store(0x0040, 2) && kinetic.store(0xA160, 2) && kinetic.store("UT", 2) && kinetic.store(0, 2)
            && kinetic.store(length, 4) && kinetic.store(kClickInfo.constData(), kClickInfo.size())
            && kinetic.store(0xFFFE, 2) && kinetic.store(0xE0DD, 2);
        kinetic.writePadding();
        kinetic.closeDicomFile(true);
        // Copied only after closing, when the file is complete. QFile::copy() does not replace an
        // existing file.
        QFile::copy(target("dicomimport", "kinetic.dcm"), target("dicom", "kinetic.dcm"));
    }
    dcmtkFile(target("dicom", "dcmtk-explicit.dcm"), EXS_LittleEndianExplicit, 2, 12);
    dcmtkFile(target("dicom", "dcmtk-implicit.dcm"), EXS_LittleEndianImplicit, 1, 16);
}

// ---- Toolkit files --------------------------------------------------------------------------

void dataLibrarySeed(const QString& scratch)
{
    // main() only passes the path, so the folder is made here.
    QDir().mkpath(scratch);
    const char* const files[][2] = {{"TAVO-0205.txt", "Angle\t0\tAngle\t2\n600\t10\t5\n610\t90\t45\n"},
                                    {"Probe.csv", "MyProbe\n600, 1\n610, 0.5\n"}};
    CHXSDatabaseFileWriter writer;
    for (const auto& f : files) {
        const QString path = scratch + QLatin1Char('/') + QLatin1String(f[0]);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(f[1]);
        // Closing flushes the text to disk before the writer is given the path.
        file.close();
        writer.addFile(path);
    }
    if (writer.openFile(target("datalibrary", "library.hxz"))) {
        writer.writeCompressedBuffers();
        writer.closeFile();
    }
}

void frameQueueSeeds()
{
    for (HXSDataTypes type : {HXS_DT_UINT16, HXS_DT_FLOAT}) {
        const QString path = target("framequeue", type == HXS_DT_UINT16 ? "queue-u16.dat" : "queue-float.dat");
        CHXImageQueue queue(path, 3, 4, 2, type);
        // The queue states its frame size in bytes, so the same loop fills both data types with a
        // byte pattern. Each frame starts 17 higher than the one before; the fifth starts at 68.
        std::vector<char> frame(size_t(queue.frameSize()));
        for (int f = 0; f < 5; ++f) {
            for (size_t i = 0; i < frame.size(); ++i)
                frame[i] = char(i + f * 17);
            queue.addFrame(frame.data());
        }
        queue.finalizeImageQueue(1, 0);
        // The queue deletes its scratch file: the seed is a copy.
        QFile::copy(path, path + QStringLiteral(".seed"));
    }
    // Runs after the loop, when both queues have been destroyed, and removes scratch files still
    // there. The pattern does not match the seeds, whose names end in ".dat.seed".
    for (const QString& name : QDir(seeds::outputFolder() + QStringLiteral("/framequeue")).entryList({QStringLiteral("*.dat")}))
        QFile::remove(seeds::outputFolder() + QStringLiteral("/framequeue/") + name);
}

void preferenceSeeds()
{
    CPLPreferenceUser user(QStringLiteral("SEED"), QString());
    user.setNewPass(QString(), QStringLiteral("secret"));
    user.setDefaultCalibration(QStringLiteral("Radiance (Photons)"));
    user.setDefaultUserPath(QStringLiteral("/data/clicks"));
    user.saveRoiMenuAndFileNames(0, QStringLiteral("Mice"), nullptr);
    QString path3d;
    user.save3DROIFileDetails(QStringLiteral("Organs"), &path3d);
    // The user file is copied only if saving succeeded; otherwise there is no user.txt seed.
    if (user.saveData() == HXS_NO_PROBLEM)
        QFile::copy(user.getUserFilePath(), target("preferences", "user.txt"));
    CPLSettingsFileWrapper index(QStringLiteral("BTOM"));
    // The tag is set before the next automatic name is requested. The index then holds one section
    // with a generated menu name and one with a given name.
    index.setAutoMenuNameTag(QStringLiteral("BTOM_"));
    index.addSection(QStringLiteral("BTOM"), index.getNextAutoMenuName(), QStringLiteral("BTOMResults/one.xml"));
    index.addSection(QStringLiteral("BTOM"), QStringLiteral("Second"), QStringLiteral("BTOMResults/two.xml"));
    index.save(target("preferences", "BTOM.txt"));
}

} // namespace

// Returns 2 without a folder argument and 0 once all groups have run. The platform variable has to
// be set before QApplication is constructed, which picks its platform plugin then; a value already
// set is kept.
int main(int argc, char** argv)
{
    // The result blocks are written by the analysis palettes' base, a widget: drawn offscreen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // On Unix, QApplication adopts the user's locale, so this has to follow it. Otherwise C
    // functions could write 0.5 with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    // Checked after QApplication has taken its own options out of argc and argv, so argv[1] is the
    // folder even when Qt options come first.
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    // Must precede the first target() call: with an empty folder, paths would start at the root,
    // as in "/tiff".
    seeds::outputFolder() = QString::fromLocal8Bit(argv[1]);
    // Removed with its contents when main() returns, so whatever is to be kept must be copied to
    // the output folder.
    QTemporaryDir scratch;
    // Set before any group runs, so files placed under the support root go to the temporary
    // folder.
    hxformats::setApplicationSupportRoot(scratch.path());
    tiffSeeds();
    dicomSeeds();
    dataLibrarySeed(scratch.path() + QStringLiteral("/library"));
    frameQueueSeeds();
    preferenceSeeds();
    seeds::meshSeeds(scratch.path() + QStringLiteral("/meshes"));
    seeds::resultSeeds(scratch.path() + QStringLiteral("/results"));
    seeds::pluginSeeds(scratch.path() + QStringLiteral("/plugins"));
    seeds::paletteSeeds(scratch.path() + QStringLiteral("/palettes"));
    return 0;
}
