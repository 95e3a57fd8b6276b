/*
 * Builds fluorescence sequences on disk whose true answer is known. writeSpectralSequence mixes
 * overlapping component patches with Gaussian spectra into one image per spot, excitation and
 * emission, and can write the same abundances and spectra out as truth files; images and truth
 * call the same functions, so a change there moves both. writePlanarSpectralSequence instead
 * derives one flux per filter from tissue and source tables through a diffusion model, turns each
 * into a spot of counts and hands the acquisitions to writeSequence. On failure the spectral
 * writer returns an empty string and leaves what it has already written in place.
 */
#include "HXSpectralGenerator.h"

#include "HXAcquisitionGenerator.h"

#include "hximage/CILImage.h"
#include "hxtoolkit/acquisition/HXDatabase.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace hxacqgen {

namespace {

using KeyList = QList<QPair<QString, QString>>;

// A blank line closes the section. An empty name still leaves the colon and tab in the heading,
// and characters outside Latin-1 do not survive the conversion.
QByteArray sectionOf(const QString& strKey, const QString& strName, const KeyList& lstKeys)
{
    QByteArray oText = "*** " + strKey.toLatin1() + ":\t" + strName.toLatin1() + "\r\n";
    for (const auto& oKey : lstKeys)
        oText += oKey.first.toLatin1() + ":\t" + oKey.second.toLatin1() + "\r\n";
    return oText + "\r\n";
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves an
// earlier file at the path as it was.
bool saveText(const QString& strPath, const QByteArray& oBytes)
{
    QSaveFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly) || oFile.write(oBytes) != oBytes.size())
        return false;
    return oFile.commit();
}

// Peaks and widths (nm) of the component spectra.
const double kPeaks3[3] = {560.0, 680.0, 800.0};
const double kPeaks2[2] = {580.0, 760.0};
// One width for all components: a spectrum falls to half its peak about 65 nm (1.177 · 55) to
// either side, so neighbouring components overlap.
constexpr double kSigma = 55.0;

// Anything up to 2 gives 2 components and anything above gives 3. The peak, name and colour tables
// hold no more, so loops over k must take their bound from here and not from nComponents.
int clampedComponents(const SpectralSpec& oSpec)
{
    return oSpec.nComponents <= 2 ? 2 : 3;
}

// Turns the 0-based index into a 1-based number of at least three digits: index 0 ends in C001,
// index 14 in C015, index 1000 in C1001.
QString clickNumber(const SpectralSpec& oSpec, int nIndex)
{
    return QStringLiteral("%1C%2").arg(oSpec.strName).arg(nIndex + 1, 3, 10, QLatin1Char('0'));
}

bool writePhotograph(const QString& strPath, const SpectralSpec& oSpec, int nBinning)
{
    // nBinning should divide nSize; otherwise the division drops the remaining rows and columns at
    // the far edges.
    const int n = oSpec.nSize / nBinning;
    CILImage oImage;
    if (!oImage.InitWithType(HXS_DT_UINT16, n, n))
        return false;
    auto* p = static_cast<uint16_t*>(oImage.get_data());
    // Each binned pixel samples the subject at its lowest-index full-resolution pixel instead of
    // summing, so the photograph does not get brighter with binning. The 4 counts per column give
    // the background a gentle ramp.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            p[y * n + x] = static_cast<uint16_t>(800 + 4 * x + (spectralSubject(oSpec, x * nBinning, y * nBinning) ? 2500 : 0));
    oImage.setBinningFactor(static_cast<float>(nBinning));
    oImage.RefreshImageStats();
    return oImage.saveAsTIFF(strPath);
}

/// The fluorescent reference: the excitation light over the stage, even, as many counts per
/// full-resolution pixel at every binning.
bool writeReference(const QString& strPath, const SpectralSpec& oSpec, int nBinning)
{
    const int n = oSpec.nSize / nBinning;
    CILImage oImage;
    if (!oImage.InitWithType(HXS_DT_UINT16, n, n))
        return false;
    auto* p = static_cast<uint16_t*>(oImage.get_data());
    // Binning 4 gives 900 · 16 = 14400 counts and binning 8 gives 57600. From binning 9 on the
    // 16-bit limit caps the value, and the counts per full-resolution pixel are no longer equal.
    const uint16_t nCounts = static_cast<uint16_t>(std::min(65535, 900 * nBinning * nBinning));
    std::fill(p, p + n * n, nCounts);
    oImage.setBinningFactor(static_cast<float>(nBinning));
    oImage.RefreshImageStats();
    return oImage.saveAsTIFF(strPath);
}

} // namespace

QStringList spectralEmissions(const SpectralSpec& oSpec)
{
    QStringList lst;
    // A single excitation steps by 20 nm (500, 520, 540, ...), several step by 40 nm (500, 540,
    // 580, ...), which covers twice the range with the same number of channels.
    const int nStep = oSpec.nExcitations > 1 ? 40 : 20;
    for (int i = 0; i < oSpec.nChannels; ++i)
        lst << QString::number(500 + nStep * i);
    return lst;
}

// Gives 465, 500, 535 and so on. A count of 0 or less still yields the one band 465, so the
// acquisition loops have something to run over.
QStringList spectralExcitations(const SpectralSpec& oSpec)
{
    QStringList lst;
    for (int b = 0; b < std::max(1, oSpec.nExcitations); ++b)
        lst << QString::number(465 + 35 * b);
    return lst;
}

// The order matches the peak tables: entry k names the component whose peak is entry k there.
QStringList spectralComponentNames(const SpectralSpec& oSpec)
{
    const QStringList lstAll = {QStringLiteral("Dye560"), QStringLiteral("Dye680"), QStringLiteral("Dye800")};
    if (clampedComponents(oSpec) == 2)
        return {QStringLiteral("Dye580"), QStringLiteral("Dye760")};
    return lstAll;
}

// A Gaussian about the component's peak, times a band factor. Of three components, the first at
// 500 nm has d = −60 / 55 ≈ −1.09 and gives about 0.55 in band 0. k is not checked and must be
// below clampedComponents.
double spectralValue(const SpectralSpec& oSpec, int k, double dEmission, int nBand)
{
    const double dPeak = clampedComponents(oSpec) == 2 ? kPeaks2[k] : kPeaks3[k];
    const double d = (dEmission - dPeak) / kSigma;
    // Each excitation band excites the components differently, so a grid carries more than one
    // band's worth of information.
    const double dBand = nBand == 0 ? 1.0 : 0.35 + 0.25 * k;
    // Band 0 leaves every component at 1; all later bands share the factors 0.35, 0.60 and 0.85
    // for k = 0, 1 and 2.
    return dBand * std::exp(-0.5 * d * d);
}

// The union of the patches. The comparison with 0 works because spectralAbundance returns exactly
// 0 from the rim outwards.
bool spectralSubject(const SpectralSpec& oSpec, int x, int y)
{
    for (int k = 0; k < clampedComponents(oSpec); ++k)
        if (spectralAbundance(oSpec, k, x, y) > 0.0)
            return true;
    return false;
}

double spectralAbundance(const SpectralSpec& oSpec, int k, int x, int y)
{
    // Component k is a round patch around a corner of a triangle about the image centre: a
    // plateau that tapers smoothly (fourth power) to exactly 0 at its rim. The patches overlap
    // between the corners and each keeps a pure part on its far side. The smooth rim keeps the
    // images free of single-pixel steps that a cosmic-ray filter would take for hits.
    const int K = clampedComponents(oSpec);
    const double n = oSpec.nSize;
    const double c = (n - 1) / 2.0;
    // The first corner lies at 90 degrees, towards larger y. Two components sit on opposite sides
    // of the centre instead of on a triangle.
    const double dAngle = M_PI / 2.0 + 2.0 * M_PI * k / K;
    const double cx = c + 0.2 * n * std::cos(dAngle);
    const double cy = c + 0.2 * n * std::sin(dAngle);
    // A patch reaches 0.2 n + 0.24 n = 0.44 n from the centre and so stays inside the image.
    // Corners are at most 0.4 n apart, less than two radii, which is what makes the patches
    // overlap.
    const double dRadius = 0.24 * n;
    const double dTaper = 0.15 * n;
    const double d = std::hypot(x - cx, y - cy);
    if (d >= dRadius)
        return 0.0;
    // The plateaus differ, 0.7, 0.8 and 0.9, and end 0.09 n from the patch centre.
    const double dLevel = 0.7 + 0.1 * k;
    if (d <= dRadius - dTaper)
        return dLevel;
    // t runs from 1 at the plateau's edge to 0 at the rim, so the value joins both without a jump.
    // Halfway, t = 0.5 leaves 1/16 of the plateau: 0.7 becomes about 0.044.
    const double t = (dRadius - d) / dTaper;
    return dLevel * t * t * t * t;
}

QString writeSpectralSequence(const QString& strParent, const SpectralSpec& oSpec)
{
    const QString strFolder = strParent + QLatin1Char('/') + oSpec.strName;
    if (oSpec.nSize < 8 || oSpec.nChannels < 1 || !QDir().mkpath(strFolder))
        return QString();
    const QStringList lstEm = spectralEmissions(oSpec);
    const QStringList lstEx = spectralExcitations(oSpec);
    const int K = clampedComponents(oSpec);
    const QStringList lstNames = spectralComponentNames(oSpec);
    // One generator serves all images in turn, so the noise of an image depends on the seed and on
    // every draw before it. Reordering the loops or adding a draw changes all later images.
    std::mt19937 oRandom(oSpec.nSeed);
    KeyList lstClicks;
    // nSpots = 0 still makes one pass. The spot keys further down test the unclamped value, so
    // that pass is written without them.
    const int nSpots = std::max(1, oSpec.nSpots);
    int nIndex = 0;
    for (int s = 0; s < nSpots; ++s) {
        for (int b = 0; b < lstEx.size(); ++b) {
            // nIndex runs on across spots and bands and drives the click number, binning and
            // times. With 2 bands of 4 channels, the third channel of the second band at the
            // second spot has index 8 + 4 + 2 = 14.
            for (int e = 0; e < lstEm.size(); ++e, ++nIndex) {
                const QString strClick = clickNumber(oSpec, nIndex);
                const QString strClickFolder = strFolder + QLatin1Char('/') + strClick;
                if (!QDir().mkpath(strClickFolder))
                    return QString();
                // The binnings are dealt out in turn: with 4 and 8 in the list, the clicks
                // alternate between them. Every entry must be at least 1, as it divides nSize on
                // the next line.
                const int nBinning = oSpec.lstBinnings.isEmpty() ? 1 : oSpec.lstBinnings.value(nIndex % oSpec.lstBinnings.size(), 1);
                const int n = oSpec.nSize / nBinning;
                CILImage oImage;
                if (!oImage.InitWithType(HXS_DT_UINT16, n, n))
                    return QString();
                auto* p = static_cast<uint16_t*>(oImage.get_data());
                const double dEm = lstEm.at(e).toDouble();
                for (int y = 0; y < n; ++y) {
                    for (int x = 0; x < n; ++x) {
                        // A binned pixel sums the full-resolution pixels it covers.
                        double dSum = 0.0;
                        // Because of the sum, a pixel binned by 4 on a plateau holds 16 times the
                        // counts of an unbinned one.
                        for (int yy = 0; yy < nBinning; ++yy)
                            for (int xx = 0; xx < nBinning; ++xx)
                                for (int k = 0; k < K; ++k)
                                    dSum += spectralAbundance(oSpec, k, x * nBinning + xx, y * nBinning + yy)
                                            * spectralValue(oSpec, k, dEm, b);
                        double dCounts = oSpec.dGain * dSum;
                        // A Poisson distribution needs a mean above 0, so dark pixels skip the
                        // draw and stay exactly 0.
                        if (oSpec.bNoise && dCounts > 0.0)
                            dCounts = static_cast<double>(std::poisson_distribution<long>(dCounts)(oRandom));
                        // Counts above 65535 saturate, and such a pixel no longer follows the
                        // truth files. dGain has to suit the largest binning in use, not just the
                        // unbinned images.
                        p[y * n + x] = static_cast<uint16_t>(std::clamp(std::lround(dCounts), 0L, 65535L));
                    }
                }
                oImage.setBinningFactor(static_cast<float>(nBinning));
                oImage.RefreshImageStats();
                if (!oImage.saveAsTIFF(strClickFolder + QStringLiteral("/luminescent.tif"))
                    || !writePhotograph(strClickFolder + QStringLiteral("/photograph.tif"), oSpec, nBinning)
                    || (oSpec.bCameraCalibration
                        && !writeReference(strClickFolder + QStringLiteral("/flreference.tif"), oSpec, nBinning)))
                    return QString();
                KeyList lstClickKeys = {{QStringLiteral("ClickInfoType"), QStringLiteral("SingleClick")},
                                        {QStringLiteral("Helvix Version"), QStringLiteral("4.8.4")}};
                // The time stamps are 0.5, 30.5, 60.5 s and so on; they rise through the whole
                // sequence because nIndex does.
                if (oSpec.bTemporal)
                    lstClickKeys << qMakePair(QStringLiteral("Vyre Time(s)"), QString::number(30.0 * nIndex + 0.5))
                                 << qMakePair(QStringLiteral("Vyre Interval"), QStringLiteral("1"));
                QByteArray oText = sectionOf(QStringLiteral("ClickNumber"), strClick, lstClickKeys);
                oText += sectionOf(QStringLiteral("User Input"), QString(), {{QStringLiteral("User ID"), QStringLiteral("ABC")}});
                // The camera calibrates as a real one: shelf B's field of view with its flat field
                // (flat) and intensity coefficient at f/2, and the ND factor of every excitation
                // filter, which the fluorescent reference image is taken through.
                KeyList lstCamera = {{QStringLiteral("Camera Model"), QStringLiteral("Generated")}};
                // The same flag writes flreference.tif above and adds its section below. The three
                // belong together: the section names the image, and these keys hold what is needed
                // to calibrate with it.
                if (oSpec.bCameraCalibration) {
                    lstCamera << qMakePair(QStringLiteral("Shelf Position B FOV"), QStringLiteral("12.5"))
                              << qMakePair(QStringLiteral("Shelf Position B FF5 f/2 Coefs"), QStringLiteral("1,0,0,0,0,0"))
                              << qMakePair(QStringLiteral("Coef C-ccd at FOV 12.5, f2"),
                                           QString::number(kCalibrationCoefficient, 'g', 10));
                    // Each click lists the factors of all excitation filters of the sequence, not
                    // just of its own.
                    for (const QString& strExcitation : lstEx)
                        lstCamera << qMakePair(QStringLiteral("ND factor for ") + strExcitation, QString::number(kNDFactor));
                }
                oText += sectionOf(QStringLiteral("Camera System Info"), QString(), lstCamera);
                const QString strBinning = QString::number(nBinning);
                oText += sectionOf(QStringLiteral("photographic image"), QStringLiteral("photograph.tif"),
                                   {{QStringLiteral("Binning Factor"), strBinning}, {QStringLiteral("Field of View"), QStringLiteral("12.5")}});
                KeyList lstLumin = {{QStringLiteral("Binning Factor"), strBinning},
                                    {QStringLiteral("Field of View"), QStringLiteral("12.5")},
                                    {QStringLiteral("Luminescent Exposure (Seconds)"), QStringLiteral("1")},
                                    {QStringLiteral("f Number"), QStringLiteral("2")},
                                    {QStringLiteral("Image Subtype"), QStringLiteral("Fluorescent")},
                                    {QStringLiteral("Emission filter"), lstEm.at(e)},
                                    {QStringLiteral("Excitation filter"), lstEx.at(b)},
                                    {QStringLiteral("Probe"), lstNames.join(QLatin1Char(','))},
                                    {QStringLiteral("Subject Type"), QStringLiteral("Mouse")},
                                    {QStringLiteral("Acquisition Seconds"), QString::number(100 + 10 * nIndex)}};
                // The pixel loops do not use s, so the spots show the same scene and differ in
                // noise, binning and record keys. The x positions are 1.5, 2.5, 3.5 and so on at a
                // fixed y.
                if (oSpec.nSpots > 0)
                    lstLumin << qMakePair(QStringLiteral("FL x-spot"), QString::number(1.5 + s))
                             << qMakePair(QStringLiteral("FL y-spot"), QString::number(2.5));
                oText += sectionOf(QStringLiteral("luminescent image"), QStringLiteral("luminescent.tif"), lstLumin);
                if (oSpec.bCameraCalibration)
                    oText += sectionOf(QStringLiteral("fluorescent reference image"), QStringLiteral("flreference.tif"),
                                   {{QStringLiteral("Binning Factor"), strBinning},
                                    {QStringLiteral("Field of View"), QStringLiteral("12.5")},
                                    {QStringLiteral("f Number"), QStringLiteral("2")},
                                    {QStringLiteral("Luminescent Exposure (Seconds)"), QStringLiteral("1")}});
                // The record comes after the images it names, so a failed image leaves its click
                // without a new ClickInfo.txt.
                if (!saveText(strClickFolder + QStringLiteral("/ClickInfo.txt"), oText))
                    return QString();
                lstClicks << qMakePair(QStringLiteral("ClickNumber %1").arg(nIndex + 1), strClick);
            }
        }
    }
    KeyList lstSequenceKeys;
    if (oSpec.bTemporal)
        lstSequenceKeys << qMakePair(QStringLiteral("Sequence Type"), QStringLiteral("VYRE"));
    // Written once every click is complete; a failure in the loops above returns before the
    // sequence file is touched.
    QByteArray oText = sectionOf(QStringLiteral("Sequence"), oSpec.strName, lstSequenceKeys);
    oText += sectionOf(QStringLiteral("ClickNumbers"), QString(), lstClicks);
    oText += sectionOf(QStringLiteral("User Input"), QString(), {{QStringLiteral("User ID"), QStringLiteral("ABC")}});
    if (!saveText(strFolder + QStringLiteral("/SequenceInfo.txt"), oText))
        return QString();

    // The truth is optional, and the copy for strLibraryFolder sits inside this block: without a
    // truth folder no library is written there either.
    if (!oSpec.strTruthFolder.isEmpty()) {
        if (!QDir().mkpath(oSpec.strTruthFolder))
            return QString();
        // The maps hold the bare abundances, 0 to 0.9, at full resolution, without gain, noise or
        // binning. A binned image has to be compared with sums over these pixels.
        for (int k = 0; k < K; ++k) {
            CILImage oMap;
            oMap.InitWithType(HXS_DT_FLOAT, oSpec.nSize, oSpec.nSize);
            auto* p = static_cast<float*>(oMap.get_data());
            for (int y = 0; y < oSpec.nSize; ++y)
                for (int x = 0; x < oSpec.nSize; ++x)
                    p[y * oSpec.nSize + x] = static_cast<float>(spectralAbundance(oSpec, k, x, y));
            oMap.RefreshImageStats();
            if (!oMap.saveAsTIFF(oSpec.strTruthFolder + QStringLiteral("/abundance_%1.tif").arg(lstNames.at(k))))
                return QString();
        }
        QByteArray oCsv = "Excitation,Emission";
        // Two tables grow side by side: spectra.csv gets plain columns, the library the same
        // columns below header lines that start with "$". Each header line needs one entry per
        // component to stay aligned with the columns.
        QByteArray oLibrary = "$,Note,generated truth\n$,NumSpec," + QByteArray::number(K) + "\n$,Color";
        const QStringList lstColors = {QStringLiteral("lime"), QStringLiteral("red"), QStringLiteral("blue")};
        for (int k = 0; k < K; ++k)
            oLibrary += "," + lstColors.at(k).toLatin1();
        oLibrary += "\n$,Origin";
        for (int k = 0; k < K; ++k)
            oLibrary += ",Library";
        oLibrary += "\n$,Select";
        for (int k = 0; k < K; ++k)
            oLibrary += ",1";
        oLibrary += "\nExcitation,Emission";
        for (int k = 0; k < K; ++k) {
            oCsv += "," + lstNames.at(k).toLatin1();
            oLibrary += "," + lstNames.at(k).toLatin1();
        }
        oCsv += "\n";
        oLibrary += "\n";
        // Rows follow the order of the clicks within one spot: excitation outside, emission
        // inside.
        for (int b = 0; b < lstEx.size(); ++b) {
            for (const QString& strEm : lstEm) {
                QByteArray oLine = lstEx.at(b).toLatin1() + "," + strEm.toLatin1();
                // The wavelength goes through the same text-to-number step as in the images, so
                // both evaluate the spectrum at the same point; the table rounds to 6 significant
                // digits.
                for (int k = 0; k < K; ++k)
                    oLine += "," + QByteArray::number(spectralValue(oSpec, k, strEm.toDouble(), b), 'g', 6);
                oCsv += oLine + "\n";
                oLibrary += oLine + "\n";
            }
        }
        // The sequence name in the file name keeps the libraries of differently named sequences
        // apart in a shared library folder.
        const QString strLibraryName = oSpec.strName + QStringLiteral("-truth.csv");
        if (!saveText(oSpec.strTruthFolder + QStringLiteral("/spectra.csv"), oCsv)
            || !saveText(oSpec.strTruthFolder + QLatin1Char('/') + strLibraryName, oLibrary))
            return QString();
        if (!oSpec.strLibraryFolder.isEmpty()
            && (!QDir().mkpath(oSpec.strLibraryFolder) || !saveText(oSpec.strLibraryFolder + QLatin1Char('/') + strLibraryName, oLibrary)))
            return QString();
    }
    return strFolder;
}

namespace {

// The constant of the extrapolated boundary and the surface transmission of the diffusion model
// the planar spectral analysis fits.
constexpr double kBoundaryConstant = 5.8895469;
constexpr double kSurfaceTransmission = 0.96;

/// The source spectrum on the analysis's 1 nm grid: from the rounded first wavelength up to,
/// not including, the rounded last one, linearly interpolated.
void spectrumGrid(const sSourceSpecFileParameters& oSpectrum, QVector<double>& vecWavelengths, QVector<double>& vecValues)
{
    vecWavelengths.clear();
    vecValues.clear();
    // Fewer than two points leave both vectors empty; planarSpectralFluxes then finds an integral
    // of 0 and fails.
    const int n = oSpectrum.m_nCount;
    if (n < 2)
        return;
    const double* W = oSpectrum.m_pdWavelength;
    const double* V = oSpectrum.m_pdIntensity;
    const double dLow = *std::min_element(W, W + n), dHigh = *std::max_element(W, W + n);
    // A table from 500 to 700 nm gives 200 grid points, 500 to 699.
    const long nFirst = std::lround(dLow), nCount = std::lround(dHigh) - nFirst;
    for (long k = 0; k < nCount; ++k) {
        const double x = static_cast<double>(nFirst + k);
        // Rounding can put the first grid point below the table: one that starts at 500.4 nm gets
        // a point at 500, which takes the first value.
        double dValue = x < W[0] ? V[0] : V[n - 1];
        for (int j = 0; j + 1 < n; ++j)
            if (W[j] <= x && x < W[j + 1]) {
                // The search expects ascending wavelengths. Its half-open interval cannot match
                // two equal neighbours, so the divisor is not 0. Between 500 nm (value 1) and 510
                // nm (value 2), 503 nm gives t = 0.3 and 1.3.
                const double t = (x - W[j]) / (W[j + 1] - W[j]);
                dValue = V[j] * (1.0 - t) + V[j + 1] * t;
                break;
            }
        vecWavelengths.append(x);
        vecValues.append(dValue);
    }
}

} // namespace

// Gives one flux per entry of lstFilters, in that order. After a false return the vector may hold
// the fluxes of the filters before the one that failed, so callers must check the result first.
bool planarSpectralFluxes(const PlanarSpectralSpec& oSpec, QVector<double>& vecFluxes)
{
    vecFluxes.clear();
    sTissuePropFileParameters oTissue;
    sSourceSpecFileParameters oSpectrum;
    if (CHXDatabase::readOpticalProperty(oSpec.strTissue, &oTissue) != HXS_NO_PROBLEM
        || CHXDatabase::readSource(oSpec.strSource, &oSpectrum) != HXS_NO_PROBLEM)
        return false;
    // The palette shows the table's index of refraction with two decimals and reads it back.
    const double dIndex = QString::asprintf("%.2f", double(oTissue.m_fIndexOfRefraction)).toDouble();
    // From here on all lengths are in mm: a coefficient of 0.2 per cm becomes 0.02 per mm. dDepth
    // must be in mm as well.
    const double dPerMm = oTissue.m_bUnitsCm ? 0.1 : 1.0;
    QVector<double> vecGrid, vecValues;
    spectrumGrid(oSpectrum, vecGrid, vecValues);
    // The integral leaves out the grid's first interval, as the analysis's does.
    double dIntegral = 0.0;
    for (int m = 1; m + 1 < vecGrid.size(); ++m)
        dIntegral += (vecValues[m] + vecValues[m + 1]) * (vecGrid[m + 1] - vecGrid[m]) * 0.5;
    // Written as a negation so that a NaN integral is rejected too.
    if (!(dIntegral > 0.0))
        return false;
    for (int nFilter : oSpec.lstFilters) {
        int j = 0;
        // The filter must match a table wavelength after rounding to whole nm; there is no
        // interpolation, and one filter without a match fails the whole call.
        while (j < oTissue.m_nCount && std::lround(oTissue.m_pfWavelength[j]) != nFilter)
            ++j;
        if (j == oTissue.m_nCount)
            return false;
        // The filter's passband [centre - width / 2, centre + width / 2) of the grid.
        const double dLow = std::lround(nFilter - kSpectralFilterWidth / 2.0);
        const double dHigh = std::lround(nFilter + kSpectralFilterWidth / 2.0);
        // A plain sum serves as the integral because the grid step is 1 nm. The half-open band
        // keeps a point on a shared edge from counting in two adjoining filters.
        double dShare = 0.0;
        for (int m = 0; m < vecGrid.size(); ++m)
            if (vecGrid[m] >= dLow && vecGrid[m] < dHigh)
                dShare += vecValues[m];
        const double dMua = oTissue.m_pdMua[j] * dPerMm, dMusp = oTissue.m_pdMusPrime[j] * dPerMm;
        const double dMueff = oTissue.m_pdMueff[j] * dPerMm;
        // With μa = 0.02 and μs' = 1 per mm, D = 1 / 3.06 ≈ 0.327 mm, and the extrapolated
        // boundary lies dZb ≈ 1.92 mm outside the surface.
        const double D = 1.0 / (3.0 * (dMua + dMusp));
        const double dZb = kBoundaryConstant * D;
        // The weight of the image source, whose path to the surface is 2 dZb longer. With μeff =
        // 0.247 per mm and the dZb of 1.92 mm, e ≈ 0.39.
        const double e = std::exp(-2.0 * dMueff * dZb);
        const double c = kSurfaceTransmission / (dIndex * dIndex);
        // Joins two surface terms of a planar source: the fluence (1 − e) / (2 D μeff) and three
        // times the outward flux (1 + e) / 2. The loss over the depth is left to the next line.
        // μeff must not be 0, since it is a divisor.
        const double K = c * ((1.0 + e) * 3.0 + (1.0 - e) / (D * dMueff)) * 0.5;
        // The source's flux, cut to the filter's share of the spectrum, then taken to the surface.
        // At μeff = 0.247 per mm a depth of 5 mm leaves a factor of about 0.29.
        vecFluxes.append(oSpec.dFlux * dShare / dIntegral * K * std::exp(-dMueff * oSpec.dDepth));
    }
    return true;
}

// Works in two passes: the first draws the shape and sums it, the second scales it so that the
// counts add up to the wanted total whatever the spot's size in pixels. The counts stay unrounded.
std::vector<double> planarSpotCounts(int nSize, double dFlux)
{
    std::vector<double> vecCounts(size_t(nSize) * size_t(nSize), 0.0);
    // For 64 pixels the centre is 31.5 and the radius 7.68 pixels. Very small images miss the
    // spot: at 4 pixels the radius is 0.48 but the nearest pixel lies 0.71 away, and the sum would
    // be 0. The caller's minimum of 8 rules this out.
    const double dCentre = (nSize - 1) / 2.0, dRadius = 0.12 * nSize;
    double dSum = 0.0;
    for (int y = 0; y < nSize; ++y)
        for (int x = 0; x < nSize; ++x) {
            const double r = std::hypot(x - dCentre, y - dCentre) / dRadius;
            // Smooth to its rim, so that no pixel steps look like a cosmic-ray hit.
            const double v = r < 1.0 ? (1.0 - r * r) * (1.0 - r * r) : 0.0;
            vecCounts[size_t(y) * size_t(nSize) + size_t(x)] = v;
            dSum += v;
        }
    // The camera's radiance per count (exposure 1 s, binning 1, through the passband's
    // transmission) and the pixel's area (cm²) over 4π give the counts of the spot.
    const double dPixel = 12.5 / nSize;
    const double dRadiancePerCount = kCalibrationCoefficient / kSpectralFilterTransmission;
    // Inverts flux = 4π · pixel area · radiance per count · total counts. At 64 pixels a pixel is
    // 12.5 / 64 ≈ 0.195 cm wide.
    const double dCounts = dFlux / (4.0 * M_PI * dPixel * dPixel * dRadiancePerCount);
    for (double& v : vecCounts)
        v *= dCounts / dSum;
    return vecCounts;
}

QString writePlanarSpectralSequence(const QString& strParent, const QString& strName, const PlanarSpectralSpec& oSpec)
{
    QVector<double> vecFluxes;
    // The fluxes are computed before anything is written, so an unknown tissue, source or filter
    // leaves no folder behind.
    if (oSpec.nSize < 8 || !planarSpectralFluxes(oSpec, vecFluxes))
        return QString();
    QList<AcquisitionSpec> lstMembers;
    for (int i = 0; i < oSpec.lstFilters.size(); ++i) {
        AcquisitionSpec oMember;
        oMember.strClickNumber = QStringLiteral("%1_%2").arg(oSpec.strClickPrefix).arg(i + 1);
        oMember.nSize = oSpec.nSize;
        oMember.strSpectralFilter = QString::number(oSpec.lstFilters.at(i));
        // The index is valid for both lists because a successful planarSpectralFluxes returns
        // exactly one flux per filter.
        oMember.vecLuminescentCounts = planarSpotCounts(oSpec.nSize, vecFluxes.at(i));
        lstMembers << oMember;
    }
    return writeSequence(strParent, strName, lstMembers);
}

} // namespace hxacqgen
