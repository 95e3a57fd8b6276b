/*
 * Finds the saved tomography results below a folder, loads the volume of one of them, and turns
 * voxel intensities into colours. sequencesWithResults asks resultKindsOf which index texts a
 * folder holds; a folder and kind from its list, with a result name, then go to loadResult. That
 * turns the name into a path through the index, checks the version and reads the volume. For
 * colours, commonRange goes first over the volumes to be compared, and its limits are passed to
 * scaleColor, so that one colour stands for one intensity in them.
 */
#include "LongStudyResults.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxcore/plugin/PLResultXMLWrapper.h"
#include "hxformats/common/PLPlatform.h"
#include "tomopalette/TomoResultIndex.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace HXLongStudy {

namespace {

/// Reads the volume block through the palette base, which refuses counts the text does not hold.
class CVolumeReader : public CHXSBasePalette {
public:
    CVolumeReader()
        : CHXSBasePalette(nullptr, "", false, Qt::WindowFlags())
    {
    }
};

QString withSlash(const QString& strPath)
{
    return strPath.endsWith(QLatin1Char('/')) ? strPath : strPath + QLatin1Char('/');
}

} // namespace

const QStringList& resultKinds()
{
    static const QStringList lstKinds{QStringLiteral("BTOM"), QStringLiteral("QTOM")};
    return lstKinds;
}

QStringList resultKindsOf(const QString& strFolder)
{
    QStringList lstKinds;
    const QString strXml = hxformats::findFixedName(strFolder, QStringLiteral("XML"));
    // A plain file named XML counts as no results, just like a missing folder.
    if (strXml.isEmpty() || !QFileInfo(strXml).isDir())
        return lstKinds;
    for (const QString& strKind : resultKinds())
        if (!hxformats::findFixedName(strXml, strKind + QStringLiteral(".txt")).isEmpty())
            lstKinds.append(strKind);
    return lstKinds;
}

QList<SSequenceEntry> sequencesWithResults(const QString& strFolder)
{
    QList<SSequenceEntry> lstEntries;
    if (strFolder.isEmpty() || !QFileInfo(strFolder).isDir())
        return lstEntries;
    auto consider = [&lstEntries](const QString& strPath) {
        const QStringList lstKinds = resultKindsOf(strPath);
        // The name is taken before the slash is added, because QFileInfo::fileName() is empty for
        // a path that ends in one.
        if (!lstKinds.isEmpty())
            lstEntries.append(SSequenceEntry{QFileInfo(strPath).fileName(), withSlash(strPath), lstKinds});
    };
    // The folder itself comes first, then its direct children by name; deeper levels are not
    // searched.
    consider(QDir(strFolder).absolutePath());
    QStringList lstChildren = QDir(strFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& strChild : lstChildren)
        consider(QDir(strFolder).absoluteFilePath(strChild));
    return lstEntries;
}

bool loadResult(const QString& strSequenceFolder, const QString& strKind, const QString& strName,
                SLoadedResult& oResult, QString& strError)
{
    const QString strFailure = QStringLiteral("Unable to load analysis data");
    if (strSequenceFolder.isEmpty() || !resultKinds().contains(strKind)) {
        strError = strFailure;
        return false;
    }
    const QString strXml = hxformats::fixedNamePath(QDir(strSequenceFolder).absolutePath(), QStringLiteral("XML"));
    CTomoResultIndex oIndex(strXml, strKind);
    const QString strPath = oIndex.resultPath(strName, strError);
    if (strPath.isEmpty() || !QFileInfo(strPath).isFile()) {
        // A reason given by resultPath is kept; the general text only fills an empty one.
        if (strError.isEmpty())
            strError = strFailure;
        return false;
    }
    CPLResultXMLWrapper oWrapper;
    if (!oWrapper.loadXMLFile(strPath)) {
        strError = strFailure;
        return false;
    }
    const QString strVersion = oWrapper.getVersion();
    if (strVersion != QLatin1String("1.0") && strVersion != QLatin1String("2.0")) {
        strError = QStringLiteral("Unsupported result version \"%1\"").arg(strVersion);
        return false;
    }
    CVolumeReader oReader;
    SAnalysisBase oRecord;
    QString strType = strKind;
    if (!oReader.readVolumeData(oWrapper, &oRecord, strType) || oRecord.m_oVolume.voxels().empty()) {
        strError = QStringLiteral("Unable to read volume information.");
        return false;
    }
    // The result is written only from here on, so a failed load leaves the caller's record as it
    // was. A folder "/data/S1/" gives the ID "S1".
    oResult.strSequenceID = QFileInfo(QDir(strSequenceFolder).absolutePath()).fileName();
    oResult.strKind = strKind;
    oResult.strName = strName;
    oResult.oVolume = oRecord.m_oVolume;
    return true;
}

void commonRange(const QList<const C3DVolume*>& lstVolumes, float& fMin, float& fMax)
{
    bool bAny = false;
    fMin = fMax = 0.0f;
    for (const C3DVolume* pVolume : lstVolumes)
        for (const C3DVolume::Voxel& v : pVolume->voxels()) {
            // The first voxel sets both limits. Starting from 0 instead would stretch intensities
            // of 5 to 9 into a range of 0 to 9.
            if (!bAny) {
                fMin = fMax = v.intensity;
                bAny = true;
            }
            fMin = std::min(fMin, v.intensity);
            fMax = std::max(fMax, v.intensity);
        }
}

void scaleColor(float fValue, float fMin, float fMax, float rgb[3])
{
    // Equal limits would divide by zero; they give 1, the red end.
    float t = fMax > fMin ? (fValue - fMin) / (fMax - fMin) : 1.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    // Four equal steps: blue -> cyan -> green -> yellow -> red.
    const float s = t * 4.0f;
    // The top value gives s = 4, which is held in step 3 with f = 1 and so ends in pure red.
    const int i = std::min(3, static_cast<int>(s));
    const float f = s - float(i);
    switch (i) {
    case 0: rgb[0] = 0.0f; rgb[1] = f; rgb[2] = 1.0f; break;
    case 1: rgb[0] = 0.0f; rgb[1] = 1.0f; rgb[2] = 1.0f - f; break;
    case 2: rgb[0] = f; rgb[1] = 1.0f; rgb[2] = 0.0f; break;
    default: rgb[0] = 1.0f; rgb[1] = 1.0f - f; rgb[2] = 0.0f; break;
    }
}

} // namespace HXLongStudy
