#include "HXFluoTomoGenerator.h"

#include "HXAcquisitionGenerator.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxrecon3d/mapping/GetReconInputFromData.h"
#include "hximage/CILImage.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace hxacqgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kDetectorPixels = 1024; ///< the width of the "ds934r" detector the records name
constexpr double kIndex = 1.4;
constexpr double kExposure = 1.0;
constexpr double kPeakCounts = 20000.0;

/// μa and μs′ (mm⁻¹) of the "Mouse Tissue" table at the samples the reconstruction uses.
struct Optics {
    double mua, musp;
};
constexpr Optics kExcitation{0.02304, 0.3242}; // 740 nm sample, nearest to 745
constexpr Optics kEmission{0.03117, 0.2602};   // 800 nm

/// The effective reflection of light leaving a medium of index n (Groenhuis' fit).
double effectiveReflection(double n)
{
    return -1.440 / (n * n) + 0.710 / n + 0.668 + 0.0636 * n;
}

/// The diffusion quantities of one wavelength that the reconstruction's kernels use: diffusion
/// coefficient, effective attenuation, extrapolation length, the Robin boundary's k = 1/zb + μeff
/// and the depth of the isotropic source that stands for a collimated beam entering the tissue
/// (1.2 transport lengths).
struct Diffusion {
    double D, mueff, zb, k, depth;
};

Diffusion diffusionOf(const Optics& o)
{
    Diffusion d;
    const double R = effectiveReflection(kIndex);
    d.D = 1.0 / (3.0 * (o.mua + o.musp));
    d.mueff = std::sqrt(3.0 * o.mua * (o.mua + o.musp));
    d.zb = 2.0 / (3.0 * (o.mua + o.musp)) * (1.0 + R) / (1.0 - R);
    d.k = 1.0 / d.zb + d.mueff;
    d.depth = 1.2 / o.musp;
    return d;
}

/// The exponential integral E1(x) for x > 0 (std::expint is Ei: E1(x) = −Ei(−x)).
double e1(double x)
{
    return -std::expint(-x);
}

/// Light at the face point \a v (on a horizontal face) of a unit point source at \a p inside,
/// with that one face as the boundary: the Robin solution straight below the point blended into
/// the extrapolated-boundary image source sideways, as the reconstruction's emission and
/// transmission kernels model it.
double faceLight(const Diffusion& o, const double p[3], const double v[3])
{
    const double dx = v[0] - p[0], dy = v[1] - p[1], dz = v[2] - p[2];
    const double r = std::max(std::sqrt(dx * dx + dy * dy + dz * dz), 1e-6);
    const double d = std::fabs(dz);
    const double rho2 = std::max(0.0, r * r - d * d);
    const double r2 = std::sqrt((2.0 * o.zb + d) * (2.0 * o.zb + d) + rho2);
    const double t1 = (std::exp(-o.mueff * r) / r - std::exp(r / o.zb) * e1(o.k * r) / o.zb) / (2.0 * kPi * o.D);
    const double t2 = (std::exp(-o.mueff * r) / r - std::exp(-o.mueff * r2) / r2) / (4.0 * kPi * o.D);
    const double w = d > 0.0 ? std::exp(-4.0 * rho2 / (d * d)) : 0.0;
    return std::max(0.0, t1 * w + (1.0 - w) * t2);
}

/// Excitation light at the interior point \a p of the spot (sx, sy) on the bottom face (z = 0):
/// an isotropic source 1.2 transport lengths above the face and its image across the
/// extrapolated boundary, the Robin form straight above the spot blended into the image-source
/// form sideways, as the reconstruction's transillumination kernel models it (one boundary).
double spotLight(const Diffusion& o, double sx, double sy, const double p[3])
{
    const double P1[3] = {sx, sy, o.depth}, P2[3] = {sx, sy, -(2.0 * o.zb + o.depth)};
    const auto dist = [&](const double q[3]) {
        return std::max(std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2])),
                        1e-6);
    };
    const double r1 = dist(P1), r2 = dist(P2);
    const double gR = (std::exp(-o.mueff * r1) / r1 + std::exp(-o.mueff * r2) / r2
                       - 2.0 * std::exp(r2 / o.zb) * e1(o.k * r2) / o.zb)
                      / (4.0 * kPi * o.D);
    const double gD = (std::exp(-o.mueff * r1) / r1 - std::exp(-o.mueff * r2) / r2) / (4.0 * kPi * o.D);
    const double dz = p[2];
    const double rho2 = (p[0] - sx) * (p[0] - sx) + (p[1] - sy) * (p[1] - sy);
    const double b = dz != 0.0 ? std::exp(-4.0 * rho2 / (dz * dz)) : 0.0;
    return std::max(0.0, gR * b + (1.0 - b) * gD);
}

const double kSpots[9][2] = {{-10, -5}, {0, -5}, {10, -5}, {-10, 0}, {0, 0}, {10, 0}, {-10, 5}, {0, 5}, {10, 5}};

bool insideTop(const FluorescenceTomographySpec& s, double x, double y)
{
    return std::fabs(x) <= s.dSlabX / 2.0 && std::fabs(y) <= s.dSlabY / 2.0;
}

/// The mm position that pixel (px, py) of a stored picture shows (rows stored from +y): the
/// point that the surface mapping projects onto that pixel.
void pixelPosition(const FluorescenceTomographySpec& s, int px, int py, double& x, double& y)
{
    const double dPixel = s.dFovCm * 10.0 / s.nSize;
    x = px * dPixel - s.dFovCm * 5.0;
    y = (s.nSize - 1 - py) * dPixel - s.dFovCm * 5.0;
}

/// The coefficient from photon density to radiance at the viewing cosine \a q against the one
/// straight above.
double radianceRatio(double q)
{
    VTNT::Vector<double> vecCosines(2, 1.0);
    vecCosines[1] = q;
    const VTNT::Vector<double> vecCoefficients =
        GetReconInputFromData::getPhotonDensityToRadianceCoefs(vecCosines, kIndex, effectiveReflection(kIndex));
    return vecCoefficients[0] > 0.0 ? vecCoefficients[1] / vecCoefficients[0] : 0.0;
}

/// The fluorescence and transmission of spot \a k that the picture shows at (x, y) mm: the top
/// face seen from above and, with side views, the top face seen in the mirrors. False where the
/// picture shows no light of the slab.
bool pictureLight(const FluorescenceTomographySpec& s, int k, double x, double y, double& fl, double& tr);

bool writeImage(const QString& strPath, int n, const std::vector<double>& values)
{
    CILImage oImage;
    if (!oImage.InitWithType(HXS_DT_UINT16, n, n))
        return false;
    auto* p = static_cast<uint16_t*>(oImage.get_data());
    for (int i = 0; i < n * n; ++i)
        p[i] = static_cast<uint16_t>(std::min(65535.0, std::max(0.0, std::round(values[size_t(i)]))));
    oImage.RefreshImageStats();
    return oImage.saveAsTIFF(QFile::encodeName(strPath).constData());
}

bool writeBytes(const QString& strPath, const QByteArray& oBytes)
{
    QSaveFile oFile(strPath);
    return oFile.open(QIODevice::WriteOnly) && oFile.write(oBytes) == oBytes.size() && oFile.commit();
}

/// Inserts \a oLines after the head line of section \a strSection of a record text.
QByteArray addToSection(QByteArray oText, const QByteArray& strSection, const QByteArray& oLines)
{
    const int nHead = oText.indexOf("*** " + strSection + ":");
    if (nHead < 0)
        return oText;
    const int nEnd = oText.indexOf("\r\n", nHead);
    return oText.insert(nEnd + 2, oLines);
}

} // namespace

FluorescenceTomographySpec withFluorescenceSideViews(FluorescenceTomographySpec oSpec)
{
    oSpec.nViews = 3;
    oSpec.nSize = 128;
    oSpec.nBinning = 8;
    oSpec.dFovCm = 21.0;
    return oSpec;
}

double modelFluorescence(const FluorescenceTomographySpec& s, double sx, double sy, double x, double y)
{
    const double phiX = spotLight(diffusionOf(kExcitation), sx, sy, s.adFluorophore);
    const double top[3] = {x, y, s.dSlabZ};
    return phiX * faceLight(diffusionOf(kEmission), s.adFluorophore, top);
}

double modelTransmission(const FluorescenceTomographySpec& s, double sx, double sy, double x, double y)
{
    const Diffusion o = diffusionOf(kEmission);
    const double src[3] = {sx, sy, o.depth};
    const double top[3] = {x, y, s.dSlabZ};
    return faceLight(o, src, top);
}

namespace {

bool pictureLight(const FluorescenceTomographySpec& s, int k, double x, double y, double& fl, double& tr)
{
    double dFace = 1.0;
    if (!insideTop(s, x, y)) {
        double q = 0.0;
        if (s.nViews != 3 || !sideViewOfTopFace(s.oMirrors, x, y, s.dSlabZ, s.dSlabX / 2.0, s.dSlabY / 2.0, x, q))
            return false;
        dFace = radianceRatio(q);
    }
    fl = dFace * modelFluorescence(s, kSpots[k][0], kSpots[k][1], x, y);
    tr = dFace * modelTransmission(s, kSpots[k][0], kSpots[k][1], x, y);
    return true;
}

} // namespace

bool writeSlabSurface(const QString& strPath, double dX, double dY, double dZ)
{
    // Each face a grid of about 1 mm cells; shared edges are repeated, which the mapping accepts.
    std::vector<float> v;
    std::vector<unsigned int> t;
    auto face = [&](const double o[3], const double a[3], const double b[3], int na, int nb) {
        const unsigned int base = unsigned(v.size() / 3);
        for (int j = 0; j <= nb; ++j)
            for (int i = 0; i <= na; ++i)
                for (int k = 0; k < 3; ++k)
                    v.push_back(float(o[k] + a[k] * i / na + b[k] * j / nb));
        for (int j = 0; j < nb; ++j)
            for (int i = 0; i < na; ++i) {
                const unsigned int p = base + unsigned(j * (na + 1) + i);
                t.insert(t.end(), {p, p + 1, p + unsigned(na) + 2, p, p + unsigned(na) + 2, p + unsigned(na) + 1});
            }
    };
    const double hx = dX / 2, hy = dY / 2;
    const int nx = 30, ny = 20, nz = 10;
    const double top[3] = {-hx, -hy, dZ}, ex[3] = {dX, 0, 0}, ey[3] = {0, dY, 0}, ez[3] = {0, 0, dZ};
    const double bottom[3] = {-hx, hy, 0}, eyn[3] = {0, -dY, 0};
    face(top, ex, ey, nx, ny);
    face(bottom, ex, eyn, nx, ny);
    const double front[3] = {-hx, -hy, 0}, back[3] = {hx, hy, 0}, exn[3] = {-dX, 0, 0};
    face(front, ex, ez, nx, nz);
    face(back, exn, ez, nx, nz);
    const double left[3] = {-hx, hy, 0}, right[3] = {hx, -hy, 0};
    face(left, eyn, ez, ny, nz);
    face(right, ey, ez, ny, nz);
    C3DMesh oMesh(QStringLiteral("surface"));
    return oMesh.loadData(v.data(), v.size() / 3, t.data(), t.size() / 3, DiffColor{0.6f, 0.6f, 0.6f})
           && oMesh.export2ASCII(QFile::encodeName(strPath).constData());
}

QString writeFluorescenceTomography(const QString& strParent, const QString& strName, const FluorescenceTomographySpec& s)
{
    const int n = s.nSize;
    const bool bSides = s.nViews == 3;
    if (s.nViews != 1 && !bSides)
        return QString();
    const double dFov = s.dFovCm;
    const QString strFov = QString::number(dFov, 'g', 10);
    QString strCoefficientKey;
    HX_getIntensityCalibrationKeyFromFNumAndFOV(QStringLiteral("1"), dFov, strCoefficientKey);
    const int nBinning = s.nBinning > 0 ? s.nBinning : std::max(1, kDetectorPixels / std::max(1, n));
    QList<AcquisitionSpec> lstSpecs;
    for (int k = 0; k < 9; ++k) {
        AcquisitionSpec a;
        a.strClickNumber = s.strClickPrefix + QStringLiteral("%1").arg(140500 + k, 6, 10, QLatin1Char('0'));
        a.nSize = n;
        a.bTransFluorescent = true;
        a.bStructuredLight = true;
        a.strExcitationFilter = QStringLiteral("745");
        a.strEmissionFilter = QStringLiteral("800");
        // x = (xs·f·b/n − f/2)·10 solved for the spot pixel xs; the camera's n detector pixels
        // are the picture's pixels times the binning b.
        a.dSpotX = (kSpots[k][0] / 10.0 + dFov / 2.0) * n / dFov;
        a.dSpotY = (kSpots[k][1] / -10.0 + dFov / 2.0) * n / dFov;
        a.nBinning = nBinning;
        a.strFieldOfView = strFov;
        a.lstExtraCameraKeys = {{QStringLiteral("Shelf Position B FOV"), strFov},
                                {strCoefficientKey, QString::number(kCalibrationCoefficient, 'g', 10)}};
        a.dExposure = kExposure;
        a.strFluorescenceLevel = QStringLiteral("High");
        // The light and transmission pictures keep the read bias alike, as the reconstruction of
        // these samples has always taken them.
        a.bBackground = false;
        lstSpecs << a;
    }
    const QString strFolder = writeSequence(strParent, strName, lstSpecs);
    if (strFolder.isEmpty())
        return QString();

    // One scale for all images of a kind, so that the brightest reaches kPeakCounts.
    double dMaxF = 0.0, dMaxT = 0.0;
    for (int k = 0; k < 9; ++k)
        for (int py = 0; py < n; ++py)
            for (int px = 0; px < n; ++px) {
                double x, y, fl, tr;
                pixelPosition(s, px, py, x, y);
                if (!pictureLight(s, k, x, y, fl, tr))
                    continue;
                dMaxF = std::max(dMaxF, fl);
                dMaxT = std::max(dMaxT, tr);
            }
    if (!(dMaxF > 0.0) || !(dMaxT > 0.0))
        return QString();
    const double dBias = 100.0;
    for (int k = 0; k < 9; ++k) {
        const QString strClick = strFolder + QLatin1Char('/') + lstSpecs[k].strClickNumber;
        std::vector<double> fl(size_t(n * n), dBias), tr(size_t(n * n), dBias), photo(size_t(n * n), 800.0);
        for (int py = 0; py < n; ++py)
            for (int px = 0; px < n; ++px) {
                double x, y, dFl, dTr;
                pixelPosition(s, px, py, x, y);
                if (!pictureLight(s, k, x, y, dFl, dTr))
                    continue;
                const size_t i = size_t(py * n + px);
                fl[i] += kPeakCounts * dFl / dMaxF;
                tr[i] += kPeakCounts * dTr / dMaxT;
                photo[i] = 3500.0;
            }
        if (!writeImage(strClick + QStringLiteral("/luminescent.tif"), n, fl)
            || !writeImage(strClick + QStringLiteral("/flreference.tif"), n, tr)
            || !writeImage(strClick + QStringLiteral("/photograph.tif"), n, photo))
            return QString();
        QFile oRecord(strClick + QStringLiteral("/ClickInfo.txt"));
        if (!oRecord.open(QIODevice::ReadOnly))
            return QString();
        QByteArray oText = oRecord.readAll();
        oRecord.close();
        // With side views the mirrors' keys; the galvo distance less 40 mm is the camera's height.
        QByteArray oMirrorLines = "Mirror angle:\t45\r\nMirror x-offset:\t37\r\nStage offset:\t0\r\n"
                                  "Shelf Position B Galvo Distance:\t240\r\n";
        if (bSides) {
            oMirrorLines.clear();
            for (const auto& oKey : mirrorCameraKeys(s.oMirrors))
                oMirrorLines += oKey.first.toLatin1() + ":\t" + oKey.second.toLatin1() + "\r\n";
            oMirrorLines += "Shelf Position B Galvo Distance:\t" + QByteArray::number(s.oMirrors.dCameraHeight + 40.0) + "\r\n";
        }
        oText = addToSection(oText, "Camera System Info",
                             "Camera CCD Type:\tds934r\r\n"
                             "Spectral Imaging Excitation 745:\t745.000000, 20.000000, 5000.000000, 2500.000000\r\n"
                             "Spectral Imaging Excitation 640:\t640.000000, 20.000000, 1520.000000, 760.000000\r\n"
                             "Spectral Imaging Filter 800nm:\t800.000000, 20.000000, 0.900000\r\n"
                             "Spectral Imaging Filter 640:\t640.000000, 20.000000, 0.900000\r\n"
                             + oMirrorLines + "Structured Light Big L B:\t300\r\n");
        QByteArray oLuminLines = "Subject size:\t2.0\r\nSide View Mirror Enabled:\tno\r\n";
        if (bSides) {
            oLuminLines = "Subject size:\t2.0\r\n";
            for (const auto& oKey : mirrorLuminescentKeys())
                oLuminLines += oKey.first.toLatin1() + ":\t" + oKey.second.toLatin1() + "\r\n";
        }
        oText = addToSection(oText, "luminescent image", oLuminLines);
        // The photograph's record carries the subject height too (the alignment check reads it there).
        oText = addToSection(oText, "photographic image", "Subject size:\t2.0\r\n");
        if (!writeBytes(strClick + QStringLiteral("/ClickInfo.txt"), oText))
            return QString();
    }
    if (!writeSlabSurface(strFolder + QStringLiteral("/surface.xmh"), s.dSlabX, s.dSlabY, s.dSlabZ))
        return QString();
    if (bSides && !appendViewRegistrationMatrices(strFolder + QStringLiteral("/surface.xmh"), s.oMirrors))
        return QString();
    return strFolder;
}

} // namespace hxacqgen
