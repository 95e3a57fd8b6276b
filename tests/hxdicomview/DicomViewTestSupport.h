#pragma once
/// \brief Volumes for the viewer tests, written by the tests: DICOM files through DCMTK (the
/// system's own export files carry an "HXS3D_" version name, other makers' do not) and grey or
/// colour TIFF files through libtiff. Frame g (from 0, counted across the files of a series) is
/// bright (1000 + g) in its right half and dark (100 + g) in its left half when g is even, and the
/// other way round when g is odd.

#include "DicomFixtures.h"

#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include <tiffio.h>

#include <vector>

namespace viewtest {

constexpr int kRows = 20;
constexpr int kColumns = 24;

inline unsigned short frameValue(int nGlobal, int nColumn)
{
    const bool bBright = (nColumn >= kColumns / 2) != (nGlobal % 2 == 1);
    return static_cast<unsigned short>(bBright ? 1000 + nGlobal : 100 + nGlobal);
}

/// Pixel (0, 0) of frame g as written (16 bits).
inline double firstValue(int nGlobal)
{
    return frameValue(nGlobal, 0);
}

/// Writes one DICOM file per entry of \a frames (that many frames each) named
/// \a stem + "_0001.dcm" ... into \a folder; the paths in order.
inline QStringList writeSeries(const QString& folder, const QString& stem, const std::vector<int>& frames,
                               bool bOwn = false, int nBits = 16)
{
    QStringList paths;
    int nGlobal = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        fixtures::DcmtkImage image;
        image.rows = kRows;
        image.columns = kColumns;
        image.frames = frames[i];
        image.bitsAllocated = nBits;
        image.bitsStored = nBits == 8 ? 8 : 12;
        if (bOwn)
            image.versionName = "HXS3D_1.0";
        for (int f = 0; f < frames[i]; ++f, ++nGlobal)
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kColumns; ++c)
                    image.values.push_back(nBits == 8 ? (frameValue(nGlobal, c) / 8) : frameValue(nGlobal, c));
        const QString path = folder + QStringLiteral("/%1_%2.dcm").arg(stem).arg(int(i) + 1, 4, 10, QLatin1Char('0'));
        fixtures::writeDcmtkImage(path, image);
        paths << path;
    }
    return paths;
}

/// A TIFF of \a pages pages of 16-bit grey (or 8-bit RGB when \a bColour) pixels of the values above.
inline void writeTiff(const QString& path, int pages, int nFirstGlobal = 0, bool bColour = false)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(t, nullptr);
    for (int p = 0; p < pages; ++p) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(kColumns));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(kRows));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(bColour ? 8 : 16));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(bColour ? 3 : 1));
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, uint16_t(SAMPLEFORMAT_UINT));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(bColour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1u);
        if (pages > 1) {
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
            TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(p), uint16_t(pages));
        }
        for (int r = 0; r < kRows; ++r) {
            if (bColour) {
                std::vector<unsigned char> row(size_t(kColumns) * 3);
                for (int c = 0; c < kColumns; ++c) {
                    row[size_t(c) * 3] = 200;
                    row[size_t(c) * 3 + 1] = 10;
                    row[size_t(c) * 3 + 2] = 10;
                }
                ASSERT_GE(TIFFWriteScanline(t, row.data(), uint32_t(r), 0), 0);
            } else {
                std::vector<uint16_t> row(kColumns);
                for (int c = 0; c < kColumns; ++c)
                    row[size_t(c)] = frameValue(nFirstGlobal + p, c);
                ASSERT_GE(TIFFWriteScanline(t, row.data(), uint32_t(r), 0), 0);
            }
        }
        ASSERT_EQ(TIFFWriteDirectory(t), 1);
    }
    TIFFClose(t);
}

/// Pixel (0, 0) of \a image, -1 without one.
inline double firstPixel(const CILImage* image)
{
    double v = -1;
    if (!image || image->getValue(0, 0, v) != 0)
        return -1;
    return v;
}

} // namespace viewtest
