/*
 * Turns single-wavelength images into one colour picture and supplies the small rules around it.
 * renderComposite picks the images inside the filter range, gets the colour wavelength of each
 * through mappedWavelength, asks the sensor table for its red, green and blue weights there and
 * sums the weighted pixels into three float planes that end as bytes. The filter, binning and
 * palette helpers stand apart from that path, and the export functions hand one shared filter
 * description to the picture dialog helpers. No state changes between calls, so they need no
 * order.
 */
#include "HXColorizeRules.h"

#include "hxformats/common/HXSTypes.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/datalibrary/SPITextFileReader.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <vector>

namespace hxcolorize {

double filterWavelength(const QString& strFilter)
{
    bool bOk = false;
    const double dValue = strFilter.trimmed().toDouble(&bOk);
    // A result of 0 therefore means "no wavelength", and renderComposite leaves such images out.
    return bOk ? dValue : 0.0;
}

void filterRange(const QStringList& lstFilters, double* pdMin, double* pdMax)
{
    QList<double> lstWavelengths;
    for (const QString& strFilter : lstFilters) {
        // Only this exact spelling is left out. Another text without a number enters as 0 and
        // pulls the minimum down: "Open", "n/a" and "620" give 0 to 620.
        if (strFilter != QLatin1String("Open"))
            lstWavelengths << filterWavelength(strFilter);
    }
    // Sorted as numbers, 1000 comes after 620; as texts it would come first.
    std::sort(lstWavelengths.begin(), lstWavelengths.end());
    *pdMin = lstWavelengths.isEmpty() ? 0.0 : lstWavelengths.first();
    *pdMax = lstWavelengths.isEmpty() ? 0.0 : lstWavelengths.last();
}

float referenceBinning(const QList<float>& lstBinnings)
{
    float fBest = 1.0f;
    int nBest = 0;
    for (int i = 0; i < lstBinnings.size(); ++i) {
        const int nCount = static_cast<int>(std::count(lstBinnings.begin(), lstBinnings.end(), lstBinnings.at(i)));
        // Strictly greater keeps the earlier value on a tie: 4, 8, 8 gives 8, while 4, 8 gives 4.
        if (nCount > nBest) {
            nBest = nCount;
            fBest = lstBinnings.at(i);
        }
    }
    return fBest;
}

double mappedWavelength(double dWavelength, double dFirst, double dLast, double dLow, double dHigh, bool bRealColor)
{
    if (bRealColor)
        return dWavelength;
    // With a single wavelength selected the span is 0; dividing by 1 instead yields dLow, as the
    // numerator is 0 too. Otherwise 600 in a selection of 500 to 700, with colours from 450 to
    // 650, becomes 100 * 200 / 200 + 450 = 550.
    const double dSpan = dLast - dFirst != 0.0 ? dLast - dFirst : 1.0;
    return (dWavelength - dFirst) * (dHigh - dLow) / dSpan + dLow;
}

int paletteBytes(const tagSColorSensorRGBspecFileParameters& oTable, unsigned char aPalette[256][3])
{
    const int nCount = std::min(256, static_cast<int>(oTable.m_nCount));
    double dMax = 0.0;
    // The peak is searched over every row, also those past the 256 that fit, so the bytes of a
    // long table stay relative to its true maximum.
    for (int i = 0; i < oTable.m_nCount; ++i)
        dMax = std::max({dMax, oTable.m_pdRed[i], oTable.m_pdGreen[i], oTable.m_pdBlue[i]});
    for (int i = 0; i < nCount; ++i) {
        // With a peak of 0.8 a response of 0.4 gives 127, as the cast cuts 127.5. A table without
        // a positive response gives black entries instead of a division by zero.
        const auto byteOf = [dMax](double dValue) {
            return dMax > 0.0 ? std::clamp(static_cast<int>(dValue / dMax * 255.0), 0, 255) : 0;
        };
        const QColor oColor(byteOf(oTable.m_pdRed[i]), byteOf(oTable.m_pdGreen[i]), byteOf(oTable.m_pdBlue[i]), 255);
        aPalette[i][0] = static_cast<unsigned char>(oColor.red());
        aPalette[i][1] = static_cast<unsigned char>(oColor.green());
        aPalette[i][2] = static_cast<unsigned char>(oColor.blue());
    }
    return nCount;
}

QImage renderComposite(const QList<WavelengthImage>& lstImages, int nWidth, int nHeight,
                       const tagSColorSensorRGBspecFileParameters& oTable, const RenderSettings& oSettings)
{
    const size_t nPixels = static_cast<size_t>(std::max(0, nWidth)) * static_cast<size_t>(std::max(0, nHeight));
    std::vector<float> vRed(nPixels, 0.0f), vGreen(nPixels, 0.0f), vBlue(nPixels, 0.0f);

    QList<WavelengthImage> lstSelected;
    for (const WavelengthImage& oImage : lstImages) {
        const double w = oImage.dWavelength;
        // An image without a wavelength stays out even when the filter range starts at 0. Both
        // ends of the range are inclusive.
        if (oImage.pImage && w != 0.0 && oSettings.nFilterLow <= w && w <= oSettings.nFilterHigh)
            lstSelected << oImage;
    }
    if (!lstSelected.isEmpty()) {
        // The ends come from the images that passed, not from the filter settings, so narrowing
        // the filter range spreads the remaining images over the whole colour range again.
        double dFirst = lstSelected.first().dWavelength;
        double dLast = dFirst;
        for (const WavelengthImage& oImage : lstSelected) {
            dFirst = std::min(dFirst, oImage.dWavelength);
            dLast = std::max(dLast, oImage.dWavelength);
        }
        for (const WavelengthImage& oImage : lstSelected) {
            const double dMapped = mappedWavelength(oImage.dWavelength, dFirst, dLast, oSettings.nColorLow,
                                                    oSettings.nColorHigh, oSettings.bRealColor);
            double r = 0.0, g = 0.0, b = 0.0;
            oTable.getRGBresponse(dMapped, r, g, b);
            if (r == 0.0 && g == 0.0 && b == 0.0)
                continue;
            // Calibrated images are float already; another type is converted on a copy.
            CILImage oConverted;
            const CILImage* pSource = oImage.pImage;
            if (pSource->getDataType() != HXS_DT_FLOAT) {
                oConverted = *pSource;
                oConverted.ChangeType(HXS_DT_FLOAT);
                pSource = &oConverted;
            }
            const CILImage& oFloat = *pSource;
            const auto* pPixels = static_cast<const float*>(oFloat.get_data());
            // Every image has been brought to the reference size; one of another size adds only
            // where it overlaps, never past the sums.
            const int nW = std::min(nWidth, static_cast<int>(oFloat.getWidth()));
            const int nH = std::min(nHeight, static_cast<int>(oFloat.getHeight()));
            for (int y = 0; pPixels && y < nH; ++y) {
                for (int x = 0; x < nW; ++x) {
                    // The source row stride is the image's own width, that of the sums is nWidth;
                    // mixing them would shear an image of another size.
                    const double v = pPixels[static_cast<size_t>(y) * oFloat.getWidth() + x];
                    // A negative pixel would take away light that other images have added.
                    if (v <= 0.0)
                        continue;
                    const size_t p = static_cast<size_t>(y) * nWidth + x;
                    vRed[p] = static_cast<float>(vRed[p] + v * r);
                    vGreen[p] = static_cast<float>(vGreen[p] + v * g);
                    vBlue[p] = static_cast<float>(vBlue[p] + v * b);
                }
            }
        }
    }
    // One maximum for all three channels keeps their ratio and with it the hue. An all-black
    // picture is left alone, as there is nothing to divide by.
    const auto normalise = [&] {
        float fMax = 0.0f;
        for (size_t p = 0; p < nPixels; ++p)
            fMax = std::max({fMax, vRed[p], vGreen[p], vBlue[p]});
        if (fMax == 0.0f)
            return;
        for (size_t p = 0; p < nPixels; ++p) {
            vRed[p] /= fMax;
            vGreen[p] /= fMax;
            vBlue[p] /= fMax;
        }
    };
    normalise();
    // The curve lifts faint signal: 0.1 becomes log10(6) = 0.78 and 1 becomes log10(51) = 1.71.
    // The second normalise is needed because values above 1 would overflow a byte; 0.1 then ends
    // as 116 instead of 25.
    if (oSettings.bLogScale) {
        for (size_t p = 0; p < nPixels; ++p) {
            vRed[p] = static_cast<float>(std::log10(50.0 * vRed[p] + 1.0));
            vGreen[p] = static_cast<float>(std::log10(50.0 * vGreen[p] + 1.0));
            vBlue[p] = static_cast<float>(std::log10(50.0 * vBlue[p] + 1.0));
        }
        normalise();
    }
    QImage oComposite(std::max(0, nWidth), std::max(0, nHeight), QImage::Format_RGB32);
    for (int y = 0; y < nHeight; ++y) {
        auto* pLine = reinterpret_cast<QRgb*>(oComposite.scanLine(y));
        for (int x = 0; x < nWidth; ++x) {
            const size_t p = static_cast<size_t>(y) * nWidth + x;
            pLine[x] = qRgba(static_cast<int>(vRed[p] * 255.0f), static_cast<int>(vGreen[p] * 255.0f),
                             static_cast<int>(vBlue[p] * 255.0f), 255);
        }
    }
    return oComposite;
}

const hxdialogs::SPictureFilters& exportFilterTexts()
{
    // The colour rendering window names its DICOM filter "DICOM Format(*.dcm)" and compares a chosen
    // filter text exactly; the overlay window's is "DICOM (*.dcm)", compared without case.
    static const hxdialogs::SPictureFilters oFilters{QStringLiteral("DICOM Format(*.dcm)"), Qt::CaseSensitive};
    return oFilters;
}

const QStringList& exportFilters()
{
    static const QStringList lstFilters = hxdialogs::pictureExportFilters(exportFilterTexts());
    return lstFilters;
}

QString extensionOfFilter(const QString& strFilter)
{
    return hxdialogs::pictureFilterExtension(exportFilterTexts(), strFilter);
}

QString completeExportName(const QString& strName, const QString& strSelectedFilter)
{
    return hxdialogs::completePictureName(exportFilterTexts(), strName, strSelectedFilter);
}

} // namespace hxcolorize
