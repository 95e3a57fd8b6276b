#include "HXTomographyGenerator.h"

#include "HXAcquisitionGenerator.h"
#include "HXMirrorViews.h"
#include "HXStructuredLightGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxrecon3d/mapping/GetReconInputFromData.h"
#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxrecon3d/model/SelectedSeqInfo.h"
#include "hximage/CILImage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace hxacqgen {

namespace {

constexpr double kWidth = 60.0, kDepth = 40.0, kHeight = 20.0;

struct SlabBuilder {
    std::vector<float> vertices;
    std::vector<unsigned int> triangles;
    std::map<std::tuple<long, long, long>, unsigned int> index;

    unsigned int point(double x, double y, double z)
    {
        const auto key = std::make_tuple(std::lround(x * 1000), std::lround(y * 1000), std::lround(z * 1000));
        const auto it = index.find(key);
        if (it != index.end())
            return it->second;
        const auto i = static_cast<unsigned int>(vertices.size() / 3);
        vertices.insert(vertices.end(), {float(x), float(y), float(z)});
        index[key] = i;
        return i;
    }
    /// A face from o spanned by u (nu cells) and v (nv cells); u x v points out of the slab, and
    /// the triangles are wound the other way round.
    void face(const double o[3], const double u[3], const double v[3], int nu, int nv)
    {
        std::vector<std::vector<unsigned int>> ids(size_t(nu + 1), std::vector<unsigned int>(size_t(nv + 1)));
        for (int a = 0; a <= nu; ++a)
            for (int b = 0; b <= nv; ++b)
                ids[size_t(a)][size_t(b)] = point(o[0] + u[0] * a / nu + v[0] * b / nv, o[1] + u[1] * a / nu + v[1] * b / nv,
                                                  o[2] + u[2] * a / nu + v[2] * b / nv);
        for (int a = 0; a < nu; ++a)
            for (int b = 0; b < nv; ++b) {
                const unsigned p00 = ids[size_t(a)][size_t(b)], p10 = ids[size_t(a + 1)][size_t(b)];
                const unsigned p01 = ids[size_t(a)][size_t(b + 1)], p11 = ids[size_t(a + 1)][size_t(b + 1)];
                triangles.insert(triangles.end(), {p00, p10, p11, p00, p11, p01});
            }
    }
};

/// The band's optical properties and spectrum share from the data library.
bool bandOptics(const TomographySpec& oSpec, int nFilter, WavelengthParams& oBand)
{
    Recon3DInfo oInfo;
    SelectedSeqInfo oSeq;
    auto* pClick = new DataClickInfo;
    pClick->m_strEmissionFilter = QString::number(oSpec.lstFilters.value(nFilter));
    pClick->m_fEmissionCenter = float(oSpec.lstFilters.value(nFilter));
    pClick->m_fEmissionBandwidth = float(oSpec.dBandwidth);
    pClick->m_fEmissionParam3 = 1.0f;
    oSeq.m_mapClicks.insert(QStringLiteral("1"), pClick);
    if (GetReconInputFromData::readOpticalProperties(oSpec.strTissue, oInfo, oSeq) != HXS_NO_PROBLEM
        || GetReconInputFromData::readSpectrumAmplitudes(oSpec.strSpectrum, oInfo, oSeq) != HXS_NO_PROBLEM)
        return false;
    oBand = oInfo.m_mapWavelengths.value(pClick->m_strEmissionFilter);
    return true;
}

/// The calibrated radiance of a luminescent acquisition with \a oSpec's record whose picture
/// holds \a dCounts above the read bias everywhere, as the dataset itself calibrates it; a
/// negative value when it cannot be read.
double calibratedLevel(AcquisitionSpec oSpec, double dCounts)
{
    QTemporaryDir oDir;
    oSpec.vecLuminescentCounts.assign(size_t(oSpec.nSize) * size_t(oSpec.nSize), dCounts);
    const QString strFolder = writeAcquisition(oDir.path(), oSpec);
    if (strFolder.isEmpty())
        return -1.0;
    CHXSDataset oDataset;
    if (oDataset.loadDataset(strFolder + QStringLiteral("/ClickInfo.txt"), nullptr, true, false) != HXS_NO_PROBLEM)
        return -1.0;
    CILImage oImage;
    if (oDataset.getCalibratedLuminImage(HXS_UNIT_RADIANCE, &oImage, QStringLiteral("BTOM")) != 0)
        return -1.0;
    float fValue = 0.0f;
    if (oImage.getValue<float>(oSpec.nSize / 2, oSpec.nSize / 2, fValue) != 0)
        return -1.0;
    return double(fValue);
}

/// The camera's line from counts to radiance: radiance = dOffset + dSlope x counts.
bool calibrationLine(const AcquisitionSpec& oSpec, double& dOffset, double& dSlope)
{
    const double d0 = calibratedLevel(oSpec, 0.0);
    const double d1 = calibratedLevel(oSpec, 1000.0);
    if (d0 < 0.0 || !(d1 > d0))
        return false;
    dOffset = d0;
    dSlope = (d1 - d0) / 1000.0;
    return true;
}

} // namespace

void tomographySlab(double dStep, std::vector<float>& vecVertices, std::vector<unsigned int>& vecTriangles)
{
    SlabBuilder b;
    const int nw = std::max(1, int(std::lround(kWidth / dStep))), nd = std::max(1, int(std::lround(kDepth / dStep)));
    const int nh = std::max(1, int(std::lround(kHeight / dStep)));
    const double x0 = -kWidth / 2, y0 = -kDepth / 2;
    const double top[3] = {x0, y0, kHeight}, topU[3] = {kWidth, 0, 0}, topV[3] = {0, kDepth, 0};
    b.face(top, topU, topV, nw, nd);
    const double bottom[3] = {x0, y0, 0}, bottomU[3] = {0, kDepth, 0}, bottomV[3] = {kWidth, 0, 0};
    b.face(bottom, bottomU, bottomV, nd, nw);
    const double front[3] = {x0, y0, 0}, frontU[3] = {kWidth, 0, 0}, frontV[3] = {0, 0, kHeight};
    b.face(front, frontU, frontV, nw, nh);
    const double back[3] = {x0, -y0, 0}, backU[3] = {0, 0, kHeight}, backV[3] = {kWidth, 0, 0};
    b.face(back, backU, backV, nh, nw);
    const double left[3] = {x0, y0, 0}, leftU[3] = {0, 0, kHeight}, leftV[3] = {0, kDepth, 0};
    b.face(left, leftU, leftV, nh, nd);
    const double right[3] = {-x0, y0, 0}, rightU[3] = {0, kDepth, 0}, rightV[3] = {0, 0, kHeight};
    b.face(right, rightU, rightV, nd, nh);
    vecVertices.swap(b.vertices);
    vecTriangles.swap(b.triangles);
}

double effectiveReflection(double dIndex)
{
    // Simpson's rule over [0, pi/2]; the kink at the critical angle needs the fine steps.
    const int n = 20000;
    const double h = M_PI / 2.0 / n;
    double dPhi = 0.0, dJ = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        dPhi += w * double(Recon3DInfo::rphi_integrand(float(i * h), float(dIndex)));
        dJ += w * double(Recon3DInfo::rj_integrand(float(i * h), float(dIndex)));
    }
    dPhi *= h / 3.0;
    dJ *= h / 3.0;
    return (dPhi + dJ) / (2.0 - dPhi + dJ);
}

double robinPhotonDensity(double dMua, double dMusp, double dR, double dDepth, double dRho)
{
    const double mus = dMua + dMusp;
    const double D = 1.0 / (3.0 * mus);
    const double mu = std::sqrt(3.0 * dMua * mus);
    const double zb = 2.0 / (3.0 * mus) * (1.0 + dR) / (1.0 - dR);
    const auto g = [mu](double r) { return std::exp(-mu * r) / r; };
    // The source and its mirror minus the line of images beyond the mirror weighted by e^(-l/zb).
    const int n = 4000;
    const double h = 40.0 * zb / n;
    double integral = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double l = i * h;
        integral += std::exp(-l / zb) * g(std::hypot(dRho, dDepth + l)) * (i == 0 || i == n ? 1.0 : (i % 2 ? 4.0 : 2.0));
    }
    integral *= h / 3.0;
    return (2.0 * g(std::hypot(dRho, dDepth)) - 2.0 / zb * integral) / (4.0 * M_PI * D);
}

namespace {

double radianceOf(const TomographySpec& oSpec, const WavelengthParams& oBand, double dR, double dX, double dY)
{
    if (std::fabs(dX) > kWidth / 2 || std::fabs(dY) > kDepth / 2)
        return 0.0;
    const double dPhi = oSpec.dStrength * double(oBand.m_fAmplitude)
                        * robinPhotonDensity(double(oBand.m_fMua), double(oBand.m_fMusp), dR, kHeight - oSpec.adSource[2],
                                             std::hypot(dX - oSpec.adSource[0], dY - oSpec.adSource[1]));
    VTNT::Vector<double> vecCosines(1, 1.0);
    return dPhi * GetReconInputFromData::getPhotonDensityToRadianceCoefs(vecCosines, oSpec.dIndex, dR)[0];
}

/// The band's surface photon density per photon/s against the distance from the point above
/// the source, tabulated every 0.01 mm and read linearly in between.
struct RadialDensity {
    static constexpr double kStep = 0.01;
    std::vector<double> values;

    RadialDensity(const WavelengthParams& oBand, double dR, double dDepth, double dMaxRho)
    {
        const size_t n = size_t(std::ceil(dMaxRho / kStep)) + 2;
        values.resize(n);
        for (size_t i = 0; i < n; ++i)
            values[i] = robinPhotonDensity(double(oBand.m_fMua), double(oBand.m_fMusp), dR, dDepth, double(i) * kStep);
    }
    double at(double dRho) const
    {
        const double q = dRho / kStep;
        const size_t i = std::min(values.size() - 2, size_t(q));
        const double f = q - double(i);
        return values[i] * (1.0 - f) + values[i + 1] * f;
    }
};

/// The coefficient from photon density to radiance at the viewing cosine \a dCosine.
double radianceCoefficient(const TomographySpec& oSpec, double dR, double dCosine)
{
    VTNT::Vector<double> vecCosines(1, dCosine);
    return GetReconInputFromData::getPhotonDensityToRadianceCoefs(vecCosines, oSpec.dIndex, dR)[0];
}

/// The mirrors of the side views: the camera's height above the reference plane in the mapping's
/// view frame is the galvo distance written into the records less 40 mm.
MirrorViews mirrorsOf(const TomographySpec& oSpec)
{
    MirrorViews oViews;
    oViews.dAngle = oSpec.dMirrorAngle;
    oViews.dOffset = oSpec.dMirrorOffset;
    oViews.dCameraHeight = 300.0;
    return oViews;
}

/// The radiance that a side view sees at the view-frame point (x', y'): the top face's point
/// that lands there, its photon density times the coefficient of the mapping's viewing cosine. 0
/// where the top face does not land.
double sideRadiance(const TomographySpec& oSpec, const RadialDensity& oDensity, double dScale, double dR, double dX, double dY)
{
    double x = 0.0, q = 0.0;
    if (!sideViewOfTopFace(mirrorsOf(oSpec), dX, dY, kHeight, kWidth / 2, kDepth / 2, x, q))
        return 0.0;
    const double dPhi = dScale * oDensity.at(std::hypot(x - oSpec.adSource[0], dY - oSpec.adSource[1]));
    return dPhi * radianceCoefficient(oSpec, dR, q);
}

} // namespace

TomographySpec withSideViews(TomographySpec oSpec)
{
    oSpec.nViews = 3;
    oSpec.nSize = 480;
    // The side views of the top face reach x' = 78 + 23 mm with the mirrors 37 mm out.
    oSpec.dFovCm = 21.0;
    return oSpec;
}

bool tomographyRadiance(const TomographySpec& oSpec, int nFilter, double dX, double dY, double& dRadiance)
{
    WavelengthParams oBand;
    if (!bandOptics(oSpec, nFilter, oBand))
        return false;
    dRadiance = radianceOf(oSpec, oBand, effectiveReflection(oSpec.dIndex), dX, dY);
    return true;
}

QString sequenceClickPrefix(const QString& strTag, const QString& strName)
{
    // FNV-1a over the name's UTF-8 bytes: the same name always gives the same prefix.
    quint32 h = 2166136261u;
    for (const char c : strName.toUtf8()) {
        h ^= static_cast<quint8>(c);
        h *= 16777619u;
    }
    return strTag + QStringLiteral("%1").arg(h, 10, 10, QLatin1Char('0'));
}

QString writeTomographySequence(const QString& strParent, const QString& strName, const TomographySpec& oSpec)
{
    const int w = oSpec.nSize;
    const double dFovMm = oSpec.dFovCm * 10.0;
    const bool bSides = oSpec.nViews == 3;
    if (oSpec.nViews != 1 && !bSides)
        return QString();
    const QString strFov = QString::number(oSpec.dFovCm, 'g', 10);
    QList<AcquisitionSpec> lstSpecs;
    // The structured-light click comes after the filter clicks, so that the first click is a
    // luminescent one with the camera's geometry (the alignment check projects with it), unless
    // the spec asks for it first.
    AcquisitionSpec oSurface;
    oSurface.strClickNumber = oSpec.strClickPrefix
        + QString::asprintf("%02d", oSpec.bStructuredLightFirst ? 0 : int(oSpec.lstFilters.size()) + 1);
    oSurface.nSize = w;
    oSurface.strFieldOfView = strFov;
    oSurface.bLuminescent = false;
    oSurface.bStructuredLight = true;
    for (int k = 0; k < oSpec.lstFilters.size(); ++k) {
        const QString strFilter = QString::number(oSpec.lstFilters[k]);
        AcquisitionSpec oClick;
        oClick.strClickNumber = oSpec.strClickPrefix + QString::asprintf("%02d", k + 1);
        oClick.nSize = w;
        oClick.strFieldOfView = strFov;
        oClick.lstExtraCameraKeys = {{QStringLiteral("Camera CCD Type"), QStringLiteral("Generated 2048")},
                                     {QStringLiteral("Shelf Position B FOV"), strFov},
                                     {QStringLiteral("Shelf Position B Galvo Distance"), QStringLiteral("340")},
                                     {QStringLiteral("Structured Light Big L B"), QStringLiteral("400")},
                                     {QStringLiteral("Side View Mirror Enabled"), bSides ? QStringLiteral("yes") : QStringLiteral("no")},
                                     {QStringLiteral("Spectral Imaging Filter ") + strFilter + QStringLiteral("nm"),
                                      QStringLiteral("%1, %2, 1").arg(strFilter).arg(oSpec.dBandwidth)}};
        oClick.lstExtraPhotographKeys = {{QStringLiteral("Subject size"), QString::number(kHeight / 10.0)}};
        oClick.lstExtraLuminescentKeys = {{QStringLiteral("Filter"), strFilter + QStringLiteral("nm")},
                                          {QStringLiteral("Subject size"), QString::number(kHeight / 10.0)},
                                          {QStringLiteral("Side View Mirror Enabled"), bSides ? QStringLiteral("yes") : QStringLiteral("no")}};
        if (bSides)
            oClick.lstExtraCameraKeys << mirrorCameraKeys(mirrorsOf(oSpec));
        WavelengthParams oBand;
        if (!bandOptics(oSpec, k, oBand))
            return QString();
        const double dR = effectiveReflection(oSpec.dIndex);
        std::vector<double> vecRadiance(size_t(w) * size_t(w), 0.0);
        double dPeak = 0.0;
        const double dMaxRho = std::hypot(kWidth / 2 + std::fabs(oSpec.adSource[0]), kDepth / 2 + std::fabs(oSpec.adSource[1]));
        const RadialDensity oDensity(oBand, dR, kHeight - oSpec.adSource[2], dMaxRho);
        const double dScale = oSpec.dStrength * double(oBand.m_fAmplitude);
        for (int r = 0; r < w; ++r)
            for (int c = 0; c < w; ++c) {
                const double x = c * dFovMm / w - dFovMm / 2;
                const double y = (w - 1 - r) * dFovMm / w - dFovMm / 2;
                double& v = vecRadiance[size_t(r) * size_t(w) + size_t(c)];
                if (!bSides) {
                    v = radianceOf(oSpec, oBand, dR, x, y);
                } else {
                    // The three views land on separate parts of the picture.
                    v = std::fabs(x) <= kWidth / 2 && std::fabs(y) <= kDepth / 2
                        ? dScale * oDensity.at(std::hypot(x - oSpec.adSource[0], y - oSpec.adSource[1]))
                              * radianceCoefficient(oSpec, dR, 1.0)
                        : sideRadiance(oSpec, oDensity, dScale, dR, x, y);
                }
                dPeak = std::max(dPeak, v);
            }
        // The camera's coefficient puts the brightest pixel near 20000 counts; its own line from
        // counts to radiance then gives each pixel's counts.
        double dOffset = 0.0, dSlope = 0.0, dSlope2 = 0.0;
        // The camera's coefficient sits under the key of the pictures' field of view.
        const QString strCoefficientKey = QStringLiteral("Coef C-ccd at FOV %1, f1")
                                              .arg(oSpec.dFovCm - int(oSpec.dFovCm) > 0.01
                                                       ? QString::asprintf(oSpec.dFovCm > 10.0 ? "%4.1f" : "%3.1f", oSpec.dFovCm)
                                                       : QString::number(int(oSpec.dFovCm)));
        const auto setCoefficient = [&](const QString& strValue) {
            oClick.strCalibrationCoefficient = strValue;
            oClick.lstExtraCameraKeys << qMakePair(strCoefficientKey, strValue);
        };
        setCoefficient(QStringLiteral("1"));
        if (!calibrationLine(oClick, dOffset, dSlope) || !(dPeak > 0.0))
            return QString();
        setCoefficient(QStringLiteral("2"));
        if (!calibrationLine(oClick, dOffset, dSlope2))
            return QString();
        // The slope grows or shrinks with the coefficient.
        const double dTarget = dPeak / 20000.0;
        const double dCoefficient = dSlope2 > dSlope ? dTarget / dSlope : dSlope / dTarget;
        setCoefficient(QString::number(dCoefficient, 'g', 12));
        if (!calibrationLine(oClick, dOffset, dSlope))
            return QString();
        oClick.vecLuminescentCounts.resize(vecRadiance.size());
        for (size_t i = 0; i < vecRadiance.size(); ++i)
            oClick.vecLuminescentCounts[i] = std::max(0.0, (vecRadiance[i] - dOffset) / dSlope);
        lstSpecs << oClick;
    }
    if (oSpec.bStructuredLightFirst)
        lstSpecs.prepend(oSurface);
    else
        lstSpecs << oSurface;
    const QString strFolder = writeSequence(strParent, strName, lstSpecs);
    if (strFolder.isEmpty())
        return QString();
    std::vector<float> vecVertices;
    std::vector<unsigned int> vecTriangles;
    tomographySlab(oSpec.dMeshStep, vecVertices, vecTriangles);
    C3DMesh oMesh(QStringLiteral("surface"));
    if (!oMesh.loadData(vecVertices.data(), vecVertices.size() / 3, vecTriangles.data(), vecTriangles.size() / 3,
                        DiffColor{0.6f, 0.6f, 0.6f})
        || !oMesh.export2ASCII(QFile::encodeName(strFolder + QStringLiteral("/surface.xmh")).constData()))
        return QString();
    if (bSides && !appendViewRegistrationMatrices(strFolder + QStringLiteral("/surface.xmh"), mirrorsOf(oSpec)))
        return QString();
    return strFolder;
}

} // namespace hxacqgen
