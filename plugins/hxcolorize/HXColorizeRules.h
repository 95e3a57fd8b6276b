#pragma once
/// \brief The real-colour rendering's pure rules: filter wavelengths, the reference binning, the
/// colour-bar palette of a sensor table, the wavelength mapping and the composite itself.

#include "hxtoolkit/dialogs/PictureExport.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class CILImage;
struct tagSColorSensorRGBspecFileParameters;

namespace hxcolorize {

/// The wavelength of a filter text: the number it holds (white space ignored), 0 for a text that
/// is no number ("Open", empty).
double filterWavelength(const QString& strFilter);

/// The lowest and highest wavelength among the filter texts other than "Open", compared as
/// numbers; an empty text or one that is no number counts as 0. Both 0 when none is left.
void filterRange(const QStringList& lstFilters, double* pdMin, double* pdMax);

/// The most frequent binning of the list; on a tie the one met first. 1 for an empty list.
float referenceBinning(const QList<float>& lstBinnings);

/// The wavelength whose response colours an image of filter wavelength \a dWavelength: itself with
/// real colour, else its place between \a dFirst and \a dLast of the selection spread over the
/// colour range \a dLow to \a dHigh.
double mappedWavelength(double dWavelength, double dFirst, double dLast, double dLow, double dHigh, bool bRealColor);

/// The colour-bar entries of a sensor table: one per row (at most 256) of the three responses
/// divided by the table's largest response, as bytes. Returns the number filled.
int paletteBytes(const tagSColorSensorRGBspecFileParameters& oTable, unsigned char aPalette[256][3]);

/// One image of the composite with its filter wavelength.
struct WavelengthImage {
    const CILImage* pImage = nullptr;
    double dWavelength = 0.0;
};

/// The composite controls.
struct RenderSettings {
    int nColorLow = 0;    ///< colour range in nm
    int nColorHigh = 0;
    int nFilterLow = 0;   ///< filter range in nm
    int nFilterHigh = 0;
    bool bRealColor = false;
    bool bLogScale = false;
};

/// The real-colour picture of the images (all \a nWidth x \a nHeight): each image whose wavelength
/// lies in the filter range weighted by the sensor's response at its (mapped) wavelength, summed
/// per channel, normalised by the common maximum, optionally log-compressed, as 32-bit RGB. Black
/// when nothing takes part or the table cannot answer.
QImage renderComposite(const QList<WavelengthImage>& lstImages, int nWidth, int nHeight,
                       const tagSColorSensorRGBspecFileParameters& oTable, const RenderSettings& oSettings);

/// The export filters, in the dialog's order, and the extension of each filter text (also the two
/// metafile filters); empty for any other text.
/// How this tool names and compares its picture filters.
const hxdialogs::SPictureFilters& exportFilterTexts();
const QStringList& exportFilters();
QString extensionOfFilter(const QString& strFilter);
/// The name completed with the extension of the selected filter.
QString completeExportName(const QString& strName, const QString& strSelectedFilter);

} // namespace hxcolorize
