#include "analysis/LongStudyResults.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxanalysis/results/AnalysisResultXMLWrapper.h"
#include "hxanalysis/results/HexText.h"
#include "hxanalysis/results/SAnalysisBase.h"
#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxtoolkit/results/CHXResultIndex.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <memory>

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
        if (!lstKinds.isEmpty())
            lstEntries.append(SSequenceEntry{QFileInfo(strPath).fileName(), withSlash(strPath), lstKinds});
    };
    consider(QDir(strFolder).absolutePath());
    QStringList lstChildren = QDir(strFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& strChild : lstChildren)
        consider(QDir(strFolder).absoluteFilePath(strChild));
    return lstEntries;
}

namespace {

QDomElement childElement(const QDomElement& oParent, const QString& strTag)
{
    for (QDomElement e = oParent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName().compare(strTag, Qt::CaseInsensitive) == 0)
            return e;
    return QDomElement();
}

/// The consecutive children from the first child of \a oParent on while their name is
/// \a strTag, at most \a nMax of them.
QList<QDomElement> consecutiveChildren(const QDomElement& oParent, const QString& strTag, qulonglong nMax)
{
    QList<QDomElement> lst;
    for (QDomElement e = oParent.firstChildElement(); !e.isNull() && qulonglong(lst.size()) < nMax;
         e = e.nextSiblingElement()) {
        if (e.tagName().compare(strTag, Qt::CaseInsensitive) != 0)
            break;
        lst << e;
    }
    return lst;
}

bool readCount(const QDomElement& e, const QString& strName, qulonglong nMax, qulonglong& n)
{
    bool bOk = false;
    n = e.attribute(strName).trimmed().toULongLong(&bOk);
    return bOk && n <= nMax;
}

constexpr qulonglong kMaxMaps = 1024;
constexpr qulonglong kMaxVertices = 50000000ULL;

/// Reads W maps of V values: version 2 one hex text per map, version 1 one value per element.
bool readMaps(const QDomElement& oBlock, const QString& strPrefix, int nVersion, qulonglong nMaps,
              qulonglong nVertices, std::vector<std::vector<float>>& vecMaps)
{
    std::vector<std::vector<float>> vecRead(nMaps);
    if (nVersion == 2) {
        const QList<QDomElement> lst = consecutiveChildren(oBlock, strPrefix + QStringLiteral(".Values"), nMaps);
        if (qulonglong(lst.size()) < nMaps)
            return false;
        for (qulonglong i = 0; i < nMaps; ++i)
            if (!HXHexText::decode(lst[int(i)].attribute(QStringLiteral("Text.Data")), nVertices, vecRead[i]))
                return false;
    } else {
        // One element per value, map-major; the count must be present before anything is sized.
        const qulonglong nTotal = nMaps * nVertices;
        const QList<QDomElement> lst = consecutiveChildren(oBlock, strPrefix + QStringLiteral(".Value"), nTotal);
        if (qulonglong(lst.size()) < nTotal)
            return false;
        for (qulonglong w = 0; w < nMaps; ++w) {
            vecRead[w].resize(nVertices);
            for (qulonglong j = 0; j < nVertices; ++j) {
                bool bOk = false;
                vecRead[w][j] = lst[int(w * nVertices + j)].attribute(QStringLiteral("Photon.Density")).toFloat(&bOk);
                if (!bOk)
                    return false;
            }
        }
    }
    vecMaps.swap(vecRead);
    return true;
}

} // namespace

bool readResultFile(const QString& strPath, const QString& strKind, SLoadedResult& oResult, QString& strError)
{
    const QString strUnreadable = QStringLiteral("Unable to read analysis data.");
    if (!resultKinds().contains(strKind)) {
        strError = strUnreadable;
        return false;
    }
    const bool bBTOM = strKind == QLatin1String("BTOM");
    const QString strPrefix = QStringLiteral("HX3.0.") + strKind;
    auto tag = [&strPrefix](const char* pszRest) { return strPrefix + QLatin1String(pszRest); };

    AnalysisResultXMLWrapper oWrapper;
    QDomDocument oDocument;
    QFile oFile(strPath);
    if (!oWrapper.loadXMLFile(strPath) || !oFile.open(QIODevice::ReadOnly) || !oDocument.setContent(&oFile)) {
        strError = strUnreadable;
        return false;
    }
    const QDomElement oRoot = oDocument.documentElement();
    const QString strFileVersion = oRoot.attribute(QStringLiteral("Version"), QStringLiteral("1.0"));
    int nVersion = 0;
    if (strFileVersion.compare(QLatin1String("1.0"), Qt::CaseInsensitive) == 0)
        nVersion = 1;
    else if (strFileVersion.compare(QLatin1String("2.0"), Qt::CaseInsensitive) == 0)
        nVersion = 2;
    if (nVersion == 0) {
        strError = QStringLiteral("Unsupported result version \"%1\"").arg(strFileVersion);
        return false;
    }
    CVolumeReader oReader;
    std::unique_ptr<SAnalysisBase> pRecord;
    if (bBTOM)
        pRecord.reset(new SBTOMAnalysis);
    else
        pRecord.reset(new SQTOMAnalysis);
    SLoadedResult oRead;
    oRead.strKind = strKind;
    oReader.readWellPlateQuantification(oWrapper, pRecord.get());
    oRead.oQuant = pRecord->m_oWPQuantData;
    oReader.readVersionInformation(oWrapper, oRead.strVersion);
    oRead.strVersion = CHXSBasePalette::versionRowText(oRead.strVersion);

    // The surface.
    if (nVersion == 1) {
        if (!oRead.oMesh.loadFromXML(&oWrapper)) {
            strError = QStringLiteral("Unable to read mesh information.");
            return false;
        }
    } else if (!oReader.readMesh(oWrapper, pRecord.get())) {
        strError = QStringLiteral("Unable to read mesh information.");
        return false;
    } else {
        oRead.oMesh = pRecord->m_oMesh;
    }

    const QDomElement oData = childElement(oRoot, tag(".Data"));
    oRead.strSequenceID = childElement(childElement(oData, tag(".SequenceID")), tag(".SequenceID.Name"))
                              .attribute(QStringLiteral("SequenceID"));

    // Wavelengths or image sources: Count names, or Views when it is given (BTOM).
    const QDomElement oNames = childElement(oData, bBTOM ? tag(".Wavelengths") : tag(".Imagesource"));
    qulonglong nCount = 0;
    if (!oNames.isNull()) {
        qulonglong nViews = 0;
        if (!readCount(oNames, QStringLiteral("Count"), kMaxMaps, nCount)) {
            strError = QStringLiteral("Unable to read wavelength information.");
            return false;
        }
        if (bBTOM && oNames.hasAttribute(QStringLiteral("Views"))
            && !readCount(oNames, QStringLiteral("Views"), kMaxMaps, nViews)) {
            strError = QStringLiteral("Unable to read wavelength information.");
            return false;
        }
        const qulonglong nNames = nViews ? nViews : nCount;
        const QString strChild = bBTOM ? tag(".Wavelength.Name") : tag(".Imagesource.Name");
        const QString strAttribute = bBTOM ? QStringLiteral("Wavelength") : QStringLiteral("ImgSources");
        const QList<QDomElement> lst = consecutiveChildren(oNames, strChild, nNames);
        if (qulonglong(lst.size()) < nNames) {
            strError = bBTOM ? QStringLiteral("Unable to read wavelength information.")
                             : QStringLiteral("Unable to read Image Source information.");
            return false;
        }
        for (const QDomElement& e : lst)
            oRead.lstMapNames << e.attribute(strAttribute);
    }

    // Photon densities: the simulated counts must agree with the names, the measured ones with
    // the simulated vertex count.
    const QString strCountName = bBTOM ? QStringLiteral("Total.WaveLengths") : QStringLiteral("Total.ImageSource");
    {
        const QDomElement oBlock = childElement(oData, tag(".Simulated.Photon.Density.Data"));
        if (!oBlock.isNull()) {
            qulonglong nW = 0, nV = 0;
            if (!readCount(oBlock, strCountName, kMaxMaps, nW) || !readCount(oBlock, QStringLiteral("Total.Vertices"), kMaxVertices, nV)
                || nW != nCount) {
                strError = bBTOM ? QStringLiteral("Data mismatch in # of wavelengths")
                                 : QStringLiteral("Data mismatch in no. of wavelengths");
                return false;
            }
            if (nW > 0 && nV > 0)
                oRead.nMapVertices = int(nV);
        }
    }
    {
        const QDomElement oBlock = childElement(oData, tag(".Measured.Photon.Density.Data"));
        if (!oBlock.isNull()) {
            qulonglong nW = 0, nV = 0;
            if (!readCount(oBlock, strCountName, kMaxMaps, nW) || !readCount(oBlock, QStringLiteral("Total.Vertices"), kMaxVertices, nV)
                || nW != nCount || nV != qulonglong(oRead.nMapVertices)) {
                strError = QStringLiteral("Data mismatch in number of wave lengths or number of vertices.");
                return false;
            }
            if (nW >= 1 && nV >= 1
                && !readMaps(oBlock, tag(".Measured.Photon.Density"), nVersion, nW, nV, oRead.vecMeasuredMaps)) {
                strError = QStringLiteral("Unable to read measured photon density information.");
                return false;
            }
        }
    }

    // The source volume.
    QString strType = strKind;
    bool bVolume = false;
    if (nVersion == 1)
        bVolume = oRead.oVolume.loadFromXML(&oWrapper, strKind);
    else if ((bVolume = oReader.readVolumeData(oWrapper, pRecord.get(), strType)))
        oRead.oVolume = pRecord->m_oVolume;
    if (!bVolume || oRead.oVolume.voxels().empty()) {
        strError = QStringLiteral("Unable to read volume information.");
        return false;
    }

    // The results output, without the totals the browser does not compare.
    const QDomElement oResults = childElement(oData, tag(".Results"));
    if (!oResults.isNull()) {
        qulonglong nEntries = 0;
        readCount(oResults, QStringLiteral("Count"), 100000, nEntries);
        const QString strEntry = QStringLiteral("HX.3.0.") + strKind + QStringLiteral(".Results");
        const QList<QDomElement> lst = consecutiveChildren(oResults, strEntry, nEntries);
        if (qulonglong(lst.size()) < nEntries) {
            strError = QStringLiteral("Unable to read analysis results output.");
            return false;
        }
        const QString strSkip = bBTOM ? QStringLiteral("Total source flux") : QStringLiteral("Total fluorescence yield");
        for (const QDomElement& e : lst) {
            const QString strKey = e.attribute(QStringLiteral("Key"));
            if (strKey.contains(strSkip))
                continue;
            oRead.lstResultNames << strKey;
            oRead.lstResultValues << e.attribute(QStringLiteral("Value"));
        }
    } else if (bBTOM) {
        strError = QStringLiteral("Unable to read results output.");
        return false;
    }
    if (!bBTOM) {
        oRead.lstResultNames << QStringLiteral("Version");
        oRead.lstResultValues << oRead.strVersion;
    }
    oRead.strName = oResult.strName;
    oResult = oRead;
    return true;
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
    CHXResultIndex oIndex(strXml, CHXResultIndex::tomographyKind(strKind));
    const QString strPath = oIndex.resultPath(strName, strError);
    if (strPath.isEmpty() || !QFileInfo(strPath).isFile()) {
        if (strError.isEmpty())
            strError = strFailure;
        return false;
    }
    SLoadedResult oRead;
    if (!readResultFile(strPath, strKind, oRead, strError))
        return false;
    oRead.strName = strName;
    oResult = oRead;
    return true;
}

double resultValue(const SLoadedResult& oResult, const QString& strName)
{
    const int i = oResult.lstResultNames.indexOf(strName);
    return i < 0 ? 0.0 : oResult.lstResultValues.value(i).toDouble();
}

QString sequenceKindOfRecord(const QString& strRecordPath)
{
    CPLSequenceInfo oSequence;
    if (oSequence.loadFile(strRecordPath) != 0)
        return QString();
    const QStringList lstClicks = oSequence.getClickNumberList();
    if (lstClicks.size() < 2)
        return QString();
    bool bCT = false;
    if (oSequence.isSectionPresent(PLConstants::CT_ACQUISITION_SECTION_KEY))
        if (CPLSection* pSection = oSequence[PLConstants::CT_ACQUISITION_SECTION_KEY]) {
            QString strName;
            bCT = pSection->getSectionName(&strName, false) == 0 && !strName.isNull();
        }
    bool bSurface = false, bLuminescent = false, bFluorescent = false, bMultiSpot = false, bSpot = false;
    const QString strFolder = QFileInfo(strRecordPath).absolutePath();
    const QString* s = HXSGlobalConstants::g_strImageSections;
    for (const QString& strClick : lstClicks) {
        CPLClickInfo oClick;
        oClick.loadClickInfo(strFolder + QLatin1Char('/') + strClick + QStringLiteral("/ClickInfo.txt"), false);
        if (oClick.isSectionPresent(s[7]) && oClick.isSectionPresent(s[6]) && oClick.isSectionPresent(s[0]))
            bSurface = true;
        if (!oClick.isSectionPresent(s[1]))
            continue;
        QString strSubtype;
        if (oClick.getValue(s[1], QStringLiteral("Image Subtype"), &strSubtype) != 0
            || strSubtype.toLower() != PLConstants::FLUORESCENT_LUMINESCENT_TAG.toLower())
            bLuminescent = true;
        else
            bFluorescent = true;
        QString strX, strY;
        if (oClick.getValue(s[1], QStringLiteral("FL x-spot"), &strX) == 0
            && oClick.getValue(s[1], QStringLiteral("FL y-spot"), &strY) == 0) {
            if (strX.contains(QLatin1Char(';'))) {
                bMultiSpot = true;
                strX = strX.section(QLatin1Char(';'), 0, 0);
                strY = strY.section(QLatin1Char(';'), 0, 0);
            }
            if (strX.toFloat() > 0.0f && strY.toFloat() > 0.0f)
                bSpot = true;
        }
    }
    const bool b3D = bSurface || bCT;
    if (b3D && bLuminescent && !bFluorescent && !bMultiSpot && !bSpot)
        return QStringLiteral("BTOM");
    if (b3D && bFluorescent && !bLuminescent && !bMultiSpot && bSpot)
        return QStringLiteral("QTOM");
    return QString();
}

void commonRange(const QList<const C3DVolume*>& lstVolumes, float& fMin, float& fMax)
{
    bool bAny = false;
    fMin = fMax = 0.0f;
    for (const C3DVolume* pVolume : lstVolumes)
        for (const C3DVolume::Voxel& v : pVolume->voxels()) {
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
    float t = fMax > fMin ? (fValue - fMin) / (fMax - fMin) : 1.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    // Four equal steps: blue -> cyan -> green -> yellow -> red.
    const float s = t * 4.0f;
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
