#include "HXAcquisitionGenerator.h"

#include "hximage/CILImage.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cmath>
#include <cstdint>

namespace hxacqgen {

namespace {

QByteArray section(const QString& strKey, const QString& strName, const QList<QPair<QString, QString>>& lstKeys)
{
    QByteArray oText = "*** " + strKey.toLatin1() + ":\t" + strName.toLatin1() + "\r\n";
    for (const auto& oKey : lstKeys)
        oText += oKey.first.toLatin1() + ":\t" + oKey.second.toLatin1() + "\r\n";
    return oText + "\r\n";
}

bool writeBytes(const QString& strPath, const QByteArray& oBytes)
{
    QSaveFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly) || oFile.write(oBytes) != oBytes.size())
        return false;
    return oFile.commit();
}

/// A 16-bit image: a background level, a round subject and, with \a nSpot, a bright spot.
bool writeImage(const QString& strPath, int nSize, bool bPhotograph, uint16_t nSpot)
{
    CILImage oImage;
    if (!oImage.InitWithType(HXS_DT_UINT16, nSize, nSize))
        return false;
    auto* pPixels = static_cast<uint16_t*>(oImage.get_data());
    const double dCentre = (nSize - 1) / 2.0;
    const double dSubject = nSize * 0.35;
    const double dSpot = nSize * 0.12;
    for (int y = 0; y < nSize; ++y) {
        for (int x = 0; x < nSize; ++x) {
            const double dDistance = std::hypot(x - dCentre, y - dCentre);
            double dValue = 0.0;
            if (bPhotograph)
                dValue = 800.0 + 4.0 * x + (dDistance < dSubject ? 2500.0 : 0.0);
            else
                dValue = 100.0 + (dDistance < dSpot ? nSpot * (1.0 - 0.5 * dDistance / dSpot) : 0.0);
            pPixels[y * nSize + x] = static_cast<uint16_t>(std::min(65535.0, dValue));
        }
    }
    oImage.RefreshImageStats();
    return oImage.saveAsTIFF(QFile::encodeName(strPath).constData());
}

/// The keys of the image tools: filters and spot positions of the luminescent section, replacing
/// the defaults written before them.
void addImageToolKeys(const AcquisitionSpec& oSpec, QList<QPair<QString, QString>>& lstLumin)
{
    const auto put = [&lstLumin](const QString& strKey, const QString& strValue) {
        for (auto& oKey : lstLumin) {
            if (oKey.first == strKey) {
                oKey.second = strValue;
                return;
            }
        }
        lstLumin << qMakePair(strKey, strValue);
    };
    if (!oSpec.strExcitationFilter.isEmpty() || !oSpec.strEmissionFilter.isEmpty()) {
        put(QStringLiteral("Excitation filter"), oSpec.strExcitationFilter);
        put(QStringLiteral("Emission filter"), oSpec.strEmissionFilter);
    }
    if (oSpec.dSpotX >= 0.0)
        put(QStringLiteral("FL x-spot"), QString::number(oSpec.dSpotX));
    if (oSpec.dSpotY >= 0.0)
        put(QStringLiteral("FL y-spot"), QString::number(oSpec.dSpotY));
}

} // namespace

QByteArray clickInfoText(const AcquisitionSpec& oSpec)
{
    QByteArray oText = section(QStringLiteral("ClickNumber"), oSpec.strClickNumber,
                               {{QStringLiteral("ClickInfoType"), QStringLiteral("SingleClick")},
                                {QStringLiteral("Helvix Version"), QStringLiteral("4.8.4")}});
    oText += section(QStringLiteral("User Input"), QString(), {{QStringLiteral("User ID"), oSpec.strUserID}});
    QList<QPair<QString, QString>> lstCamera = {{QStringLiteral("Camera Model"), QStringLiteral("Generated")}};
    if (oSpec.bSaturated)
        lstCamera << qMakePair(QStringLiteral("CCD Saturation Level"), QStringLiteral("20000"));
    if (!oSpec.strCalibrationCoefficient.isEmpty())
        lstCamera << qMakePair(QStringLiteral("Coef C-ccd at FOV 12.5, f1"), oSpec.strCalibrationCoefficient);
    oText += section(QStringLiteral("Camera System Info"), QString(), lstCamera);
    oText += section(QStringLiteral("photographic image"), QStringLiteral("photograph.tif"),
                     {{QStringLiteral("Binning Factor"), QStringLiteral("1")},
                      {QStringLiteral("Field of View"), QStringLiteral("12.5")}});
    if (oSpec.bLuminescent) {
        QList<QPair<QString, QString>> lstLumin = {{QStringLiteral("Binning Factor"), QStringLiteral("1")},
                                                    {QStringLiteral("Field of View"), QStringLiteral("12.5")},
                                                    {QStringLiteral("Luminescent Exposure (Seconds)"), QStringLiteral("1")},
                                                    {QStringLiteral("f Number"), QStringLiteral("1")}};
        if (oSpec.bFluorescent || oSpec.bTransFluorescent) {
            lstLumin << qMakePair(QStringLiteral("Image Subtype"), QStringLiteral("Fluorescent"))
                     << qMakePair(QStringLiteral("Emission filter"), QStringLiteral("GFP"))
                     << qMakePair(QStringLiteral("Excitation filter"), QStringLiteral("DsRed"));
        } else {
            lstLumin << qMakePair(QStringLiteral("Filter"), QStringLiteral("Open"));
        }
        if (oSpec.bTransFluorescent)
            lstLumin << qMakePair(QStringLiteral("FL x-spot"), QStringLiteral("1.5"))
                     << qMakePair(QStringLiteral("FL y-spot"), QStringLiteral("2.5"));
        addImageToolKeys(oSpec, lstLumin);
        oText += section(QStringLiteral("luminescent image"), QStringLiteral("luminescent.tif"), lstLumin);
    }
    return oText;
}

QString writeAcquisition(const QString& strParent, const AcquisitionSpec& oSpec)
{
    const QString strFolder = strParent + QLatin1Char('/') + oSpec.strClickNumber;
    if (!QDir().mkpath(strFolder))
        return QString();
    if (!writeBytes(strFolder + QStringLiteral("/ClickInfo.txt"), clickInfoText(oSpec)))
        return QString();
    if (!writeImage(strFolder + QStringLiteral("/photograph.tif"), oSpec.nSize, true, 0))
        return QString();
    if (oSpec.bLuminescent) {
        const uint16_t nSpot = oSpec.bSaturated ? 60000 : 9000;
        if (!writeImage(strFolder + QStringLiteral("/luminescent.tif"), oSpec.nSize, false, nSpot))
            return QString();
    }
    return strFolder;
}

QString writeSequence(const QString& strParent, const QString& strName, const QList<AcquisitionSpec>& lstSpecs)
{
    const QString strFolder = strParent + QLatin1Char('/') + strName;
    if (!QDir().mkpath(strFolder))
        return QString();
    QList<QPair<QString, QString>> lstClicks;
    int nIndex = 1;
    for (const AcquisitionSpec& oSpec : lstSpecs) {
        if (writeAcquisition(strFolder, oSpec).isEmpty())
            return QString();
        lstClicks << qMakePair(QStringLiteral("ClickNumber %1").arg(nIndex++), oSpec.strClickNumber);
    }
    QByteArray oText = section(QStringLiteral("Sequence"), strName, {});
    oText += section(QStringLiteral("ClickNumbers"), QString(), lstClicks);
    oText += section(QStringLiteral("User Input"), QString(), {{QStringLiteral("User ID"), QStringLiteral("ABC")}});
    if (!writeBytes(strFolder + QStringLiteral("/SequenceInfo.txt"), oText))
        return QString();
    return strFolder;
}

} // namespace hxacqgen
