/*
 * Turns a sequence's camera record into the geometry of its views and draws a mesh's silhouette as
 * seen from them into an image. `readMeshProjectionGeometry` collects distances, heights and
 * mirror settings, `meshProjectionViews` makes one top view and, with a mirror angle, two side
 * views from them, and `drawMeshProjectionMask` projects the mesh once for each view. The geometry
 * keeps field of view and subject height in centimetres; the views take them multiplied by ten.
 */
#include "tomopalette/MeshProjectionMask.h"

#include "hxanalysis/analysis/Analysis3DBase.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/util/PLCCDUtility.h"
#include "hxmeshvolume/mesh/mesh.h"
#include "hxrecon3d/mapping/GetReconInputFromData.h"
#include "hxtoolkit/log/CHXSLog.h"

#include "hximage/CILImage.h"

#include <QHash>

#include <cmath>

namespace {

const QString kPhoto = QStringLiteral("photographic image");
const QString kLumin = QStringLiteral("luminescent image");
const QString kCamera = QStringLiteral("Camera System Info");

// Hands the text to the caller and to the log, and returns false so that a reader can leave with a
// single return statement.
bool fail(const QString& strText, QString& strError)
{
    strError = strText;
    postLogEntry(strText, 3);
    return false;
}

// `getValue` gives 0 on success. On failure \a fValue stays as it was, which lets callers ignore
// the result for optional entries and keep their defaults.
bool readFloat(CPLClickInfo& oRecord, const QString& strSection, const QString& strKey, float& fValue)
{
    float f = 0.0f;
    if (oRecord.getValue(strSection, strKey, &f) != 0)
        return false;
    fValue = f;
    return true;
}

} // namespace

bool readMeshProjectionGeometry(CPLClickInfo& oRecord, bool bCT, const QString& strSequenceFolder,
                                MeshProjectionGeometry& oGeometry, QString& strError)
{
    // Starting from a fresh geometry keeps values of an earlier read from surviving where an
    // optional entry is absent.
    oGeometry = MeshProjectionGeometry();
    oGeometry.ct = bCT;
    strError.clear();
    QString strCCD, strSystem, strCamera;
    if (!oRecord.isSectionPresent(kCamera) || oRecord.getValue(kCamera, QStringLiteral("Camera CCD Type"), &strCCD) != 0)
        return fail(QStringLiteral("Unable to read 'Camera CCD Type' from camera information section."), strError);
    // Neither result is checked: only the CCD type is required for the pixel count.
    oRecord.getValue(kCamera, QStringLiteral("System Configuration"), &strSystem);
    oRecord.getValue(kCamera, QStringLiteral("Camera System Info"), &strCamera);
    oGeometry.ccdPixels = float(getCCDPixels(strCCD, strSystem, strCamera));
    if (!readFloat(oRecord, kPhoto, QStringLiteral("Field of View"), oGeometry.fovCm))
        return fail(QStringLiteral("Unable to read luminescent image 'Field of View'"), strError);
    QByteArray baLetter;
    // Without a name for this field of view the read still succeeds, and source height and lens
    // distance keep their defaults. With the letter "C", CT reads "Shelf Position C Projector
    // Distance" and "Big L C"; otherwise the galvo and structured-light entries are read.
    if (getFOVName(&oRecord, oGeometry.fovCm, baLetter)) {
        const QString strLetter = QString::fromLatin1(baLetter);
        const QString strDistance = (bCT ? QStringLiteral("Shelf Position %1 Projector Distance")
                                         : QStringLiteral("Shelf Position %1 Galvo Distance")).arg(strLetter);
        float fDistance = 0.0f;
        if (!readFloat(oRecord, kCamera, strDistance, fDistance))
            return fail(QStringLiteral("Unable to read '") + strDistance + QStringLiteral("' from camera information section."), strError);
        oGeometry.sourceHeight = fDistance - 40.0f;
        const QString strBigL = (bCT ? QStringLiteral("Big L %1") : QStringLiteral("Structured Light Big L %1")).arg(strLetter);
        if (!readFloat(oRecord, kCamera, strBigL, oGeometry.lensDistance))
            return fail(QStringLiteral("Unable to read '") + strBigL + QStringLiteral("' from camera information section."), strError);
    }
    if (!readFloat(oRecord, kPhoto, QStringLiteral("Subject size"), oGeometry.subjectHeight))
        return fail(QStringLiteral("Unable to read 'Subject size' from camera information section."), strError);
    // The platform height is scaled by a tenth and its sign reversed: 7 lowers a subject height of
    // 2.5 to 1.8. A record without the entry gets the same shift of -0.7.
    if (bCT) {
        double dPlatform = 0.0;
        if (oRecord.getValue(kCamera, QStringLiteral("CT Platform Height"), &dPlatform) == 0)
            oGeometry.subjectHeight += float(dPlatform / -10.0);
        else
            oGeometry.subjectHeight += -0.7f;
    }
    QString strMirror;
    oRecord.getValue(kLumin, QStringLiteral("Side View Mirror Enabled"), &strMirror);
    // Mirror entries are optional: a missing one leaves its default and does not fail the read.
    if (strMirror.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
        readFloat(oRecord, kCamera, QStringLiteral("Mirror x-offset"), oGeometry.mirrorOffset);
        readFloat(oRecord, kCamera, QStringLiteral("Stage offset"), oGeometry.stageOffset);
        readFloat(oRecord, kCamera, QStringLiteral("Mirror angle"), oGeometry.mirrorAngle);
        float fGrid = 0.0f;
        // Converts the grid centre's distance from the middle of the CCD from pixels to
        // millimetres. A 10 cm field over 1000 pixels with the centre at 510 gives 100 * 10 / 1000
        // = 1. The test on the pixel count prevents a division by zero.
        if (readFloat(oRecord, kCamera, QStringLiteral("X grid center CCD pixel FOV C"), fGrid) && oGeometry.ccdPixels > 0.0f)
            oGeometry.xGridOffset = oGeometry.fovCm * 10.0f * (fGrid - 0.5f * oGeometry.ccdPixels) / oGeometry.ccdPixels;
        // A folder with a trailing slash is joined directly, one without gets a slash, and an
        // empty folder leaves the bare file name.
        QString strPath = strSequenceFolder + QStringLiteral("MirrorParams.txt");
        if (!strSequenceFolder.isEmpty() && !strSequenceFolder.endsWith(QLatin1Char('/')))
            strPath = strSequenceFolder + QStringLiteral("/MirrorParams.txt");
        QHash<QString, QString> oValues;
        // Read after the record so that the file's values win. Only keys it contains replace
        // anything, but text that is not a number becomes 0. The grid offset still comes from the
        // record.
        if (CAnalysis3DBase::readParameterFromFile(strPath, oValues)) {
            oGeometry.mirrorFromFile = true;
            const auto take = [&](const char* pszKey, float& fValue) {
                const QString strKey = QString::fromLatin1(pszKey);
                if (oValues.contains(strKey))
                    fValue = oValues.value(strKey).trimmed().toFloat();
            };
            take("Mirror x-offset", oGeometry.mirrorOffset);
            take("Stage offset", oGeometry.stageOffset);
            take("Mirror angle", oGeometry.mirrorAngle);
        }
    }
    return true;
}

std::vector<IA3D::mesh_utils::viewinfo> meshProjectionViews(const MeshProjectionGeometry& oGeometry)
{
    IA3D::mesh_utils::viewinfo oTop;
    oTop.orthographic = !oGeometry.ct;
    oTop.angle = 0.0;
    oTop.projection_distance = oGeometry.lensDistance;
    oTop.field_of_view = double(oGeometry.fovCm) * 10.0;
    // A subject height of 1.8 with a stage offset of 3 gives 18 - 3 = 15.
    oTop.reference_height = double(oGeometry.subjectHeight) * 10.0 - double(oGeometry.stageOffset);
    oTop.camera_height = oGeometry.sourceHeight;
    oTop.resolution = oGeometry.ct ? 1920 : 960;
    oTop.mirror_offset = 0.0;
    std::vector<IA3D::mesh_utils::viewinfo> lstViews{oTop};
    // A mirror angle of 0 leaves the top view alone.
    if (oGeometry.mirrorAngle != 0.0f || std::isnan(oGeometry.mirrorAngle)) {
        // A mirror turns the line of sight by twice its own angle: 45 degrees gives side views at
        // plus and minus pi/2 radians.
        const double dAngle = 2.0 * double(oGeometry.mirrorAngle) / 180.0 * M_PI;
        for (double dSide : {-dAngle, dAngle}) {
            IA3D::mesh_utils::viewinfo oSide = oTop;
            oSide.angle = dSide;
            // The mirror offset takes the side's sign, while the grid offset shifts both sides
            // alike: 50 and 1 give -49 and 51.
            oSide.mirror_offset = (dSide >= 0.0 ? double(oGeometry.mirrorOffset) : -double(oGeometry.mirrorOffset))
                + double(oGeometry.xGridOffset);
            lstViews.push_back(oSide);
        }
    }
    return lstViews;
}

bool drawMeshProjectionMask(CILImage* pImage, IA3D::mesh& oMesh, std::vector<IA3D::mesh_utils::viewinfo>& lstViews)
{
    if (!pImage)
        return false;
    // Drawing goes to a copy, so a failed projection leaves the caller's image unchanged.
    CILImage oCopy(*pImage);
    oCopy.setConstData(0L);
    // All views go into the same copy, which is not cleared in between.
    for (IA3D::mesh_utils::viewinfo& oView : lstViews) {
        if (!GetReconInputFromData::projectMeshToImage(&oCopy, oMesh, oView))
            return false;
    }
    oCopy.Flip();
    *pImage = oCopy;
    // Dilating before eroding by the same size closes small gaps in the silhouette while roughly
    // keeping its outline; the reverse order would remove thin parts instead.
    pImage->Dilate(5, 5);
    pImage->Erode(5, 5);
    return true;
}
