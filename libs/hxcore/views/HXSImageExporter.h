#pragma once
/// \brief Writes a picture (a grab of a view, a plot, a layout) to a file whose format follows from
/// the file name's extension: BMP, JPEG and PNG through Qt's writers, TIFF through libtiff,
/// Encapsulated PostScript through a writer of its own and DICOM through the dataset library.
///
/// Callers build an exporter on the stack, call saveImage with the picture and the full file name
/// and tell the user when the status is not 0. Every file is written completely or not at all: a
/// failed write leaves an existing file as it was and no partial file behind. Pictures of depths
/// the writers do not read (1, 16, 24 or 64 bits) are converted to 32-bit RGB first. The
/// exporter keeps no state; GUI thread.

#include "hxcore_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QImage>
#include <QString>

/// Format codes of the exporter; -1 is a name that is not recognised.
typedef enum tag_HXSImageExportFormats {
    HXS_EXPORT_UNKNOWN = -1,
    HXS_EXPORT_BMP = 0,
    HXS_EXPORT_JPEG = 1,
    HXS_EXPORT_PNG = 2,
    HXS_EXPORT_WMF = 3,
    HXS_EXPORT_EMF = 4,
    HXS_EXPORT_TIFF = 5,
    HXS_EXPORT_EPS = 6,
    HXS_EXPORT_DCM = 7
} HXSImageExportFormats;

/// Colour modes of the EPS writer: 0 grey, 1 colour (the program writes colour).
typedef enum tag_HXS_EPSSaveColorModes { HXS_EPS_GRAY = 0, HXS_EPS_COLOR = 1 } HXS_EPSSaveColorModes;
/// Page modes of the EPS writer; the output is the same for every value.
typedef enum tag_HXS_EPSSavePageModes { HXS_EPS_PAGE_DEFAULT = 0 } HXS_EPSSavePageModes;

class HXCORE_EXPORT CHXSImageExporter {
public:
    CHXSImageExporter() = default;
    virtual ~CHXSImageExporter();

    /// The format of the file name's suffix (compared upper-cased): BMP; JPG, JPEG; TIF, TIFF;
    /// PNG; WMF; EMF; EPS; DCM; anything else -1.
    static HXSImageExportFormats formatFromFileName(const QString& strFileName);

    /// Writes \a image in the format of the file name. 0 on success; 16 for a null image; 19 for
    /// an unknown or unwritable format (WMF, EMF); 11 when the file cannot be opened; 7 when
    /// writing failed; 34 without memory.
    ESTATUS saveImage(QImage& image, QString& strFileName);
    ESTATUS saveImage(QImage& image, HXSImageExportFormats eFormat, QString& strFileName);
    /// 8-bit RGB TIFF, LZW, resolution in pixels per centimetre from the picture's dots per metre.
    ESTATUS saveImageAsTIFF(QImage& image, QString& strFileName);
    /// Encapsulated PostScript, one point per pixel, colour (mode 1) or grey (mode 0) samples as
    /// hexadecimal text. 32-bit and 8-bit indexed pictures only; other depths give 19 and no file.
    ESTATUS saveImageAsEPS(QImage& image, QString& strFileName, HXS_EPSSaveColorModes eColor,
                           HXS_EPSSavePageModes ePage);
    /// One DICOM file of 8-bit RGB pixels.
    ESTATUS saveImageAsDCM(QImage& image, QString& strFileName);

    /// The two upper-case hexadecimal digits of \a byte written to \a pOut.
    static void ascii_hex(char* pOut, unsigned char byte);
    static const char digits[17];

    /// Copies the source's pixels into a 32-bit ARGB destination (the source itself when
    /// \a pDestination is null), their opacity taken from the channel 'R', 'G' or 'B'. 16 for a
    /// null source; 19 for a 1-, 16- or 24-bit source, a channel letter other than R, G or B, or a
    /// destination smaller than the source; 0 otherwise (other depths are left unchanged).
    static ESTATUS setImageTransparency(QImage* pSource, QImage* pDestination, char cChannel);

    /// The EPS text of a picture (header, pixel data, trailer), built in memory; empty for a depth
    /// the writer does not read. \a strDate is the "%02d/%02d/%04d" date of the header.
    static QByteArray epsText(const QImage& image, HXS_EPSSaveColorModes eColor, const QString& strDate);
};
