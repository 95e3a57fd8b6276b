/*
 * Reads saved BTOM and QTOM results from a sequence folder into SLoadedResult records, and also
 * works out which kind a sequence record is suited to. loadResult goes from folder, kind and name
 * to a file path through the index text in the XML folder, then hands the path to readResultFile,
 * which walks the XML block by block. Messages go to a CResultReadReport, or to a silent one when
 * the caller gives none, and the final reason goes into strError. The order of blocks matters: the
 * names fix the number of maps, and the simulated densities fix the vertex count for the measured
 * ones. Both loaders fill a local record first and hand it over only when the whole read
 * succeeded.
 */
#include "analysis/LongStudyResults.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxanalysis/results/AnalysisResultXMLWrapper.h"
#include "hxanalysis/results/SAnalysisBase.h"
#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxformats/records/PLSettingsFileWrapper.h"
#include "hxtoolkit/results/CHXResultIndex.h"
#include "rules/LongStudyRules.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <new>
#include <tuple>

namespace HXLongStudy {

namespace {

/// Reads the volume block through the palette base, which refuses counts the text does not hold.
class CVolumeReader : public CHXSBasePalette {
public:
    // Passes null as the first base argument and default window flags. The object lives as a local
    // in readResultFile and ends with that call.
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
    // The order here is also the order in which resultKindsOf lists the kinds of a folder.
    static const QStringList lstKinds{QStringLiteral("BTOM"), QStringLiteral("QTOM")};
    return lstKinds;
}

QStringList resultKindsOf(const QString& strFolder)
{
    QStringList lstKinds;
    const QString strXml = hxformats::findFixedName(strFolder, QStringLiteral("XML"));
    if (strXml.isEmpty() || !QFileInfo(strXml).isDir())
        return lstKinds;
    // A kind counts as present when its index text exists, "BTOM.txt" for example. The text is not
    // opened, so the index may still list no results.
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
    // QFileInfo::fileName() is empty for a path that ends in a slash, so the entry's name comes
    // from the bare path and only its folder gets the slash.
    auto consider = [&lstEntries](const QString& strPath) {
        const QStringList lstKinds = resultKindsOf(strPath);
        if (!lstKinds.isEmpty())
            lstEntries.append(SSequenceEntry{QFileInfo(strPath).fileName(), withSlash(strPath), lstKinds});
    };
    // absolutePath() drops a trailing slash, which lets the folder itself get a proper name. It is
    // listed before its direct children, and nothing below those is looked at.
    consider(QDir(strFolder).absolutePath());
    QStringList lstChildren = QDir(strFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& strChild : lstChildren)
        consider(QDir(strFolder).absoluteFilePath(strChild));
    return lstEntries;
}

namespace {

QDomElement childElement(const QDomElement& oParent, const QString& strTag)
{
    // Looks at direct children only and returns the first match. With no match the element is
    // null, and looking in a null element gives null again, so callers can nest these calls
    // without testing each level.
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
        // Stops at the first other name and does not skip over it: for children A, A, B, A the tag
        // A gives two elements. Callers compare the size of the list with the count they expect.
        if (e.tagName().compare(strTag, Qt::CaseInsensitive) != 0)
            break;
        lst << e;
    }
    return lst;
}

bool readCount(const QDomElement& e, const QString& strName, qulonglong nMax, qulonglong& n)
{
    bool bOk = false;
    // A missing or unreadable attribute leaves n at 0 and returns false. A number above nMax also
    // returns false, but n then keeps that number.
    n = e.attribute(strName).trimmed().toULongLong(&bOk);
    return bOk && n <= nMax;
}

// Upper limit for the declared number of map names and of density maps.
constexpr qulonglong kMaxMaps = 1024;
// Upper limit passed for the counts of filters, click numbers and result rows.
constexpr qulonglong kMaxEntries = 100000;

/// The texts of one kind and the reporting of one read: fatal failures of a QTOM read are hints,
/// those of a BTOM read log entries; gaps that the read goes on over are log entries of both.
class CReadSteps {
public:
    // Keeps references to the report and to the caller's error text, so the object must not
    // outlive either of them.
    CReadSteps(CResultReadReport& oReport, bool bBTOM, QString& strError)
        : m_oReport(oReport), m_bBTOM(bBTOM), m_strError(strError)
    {
    }
    void progress(const QString& strText, int nStep) { m_oReport.progress(strText, nStep); }
    /// A step's own notice: a log entry (BTOM) or a hint (QTOM).
    void notice(const QString& strText)
    {
        // Level 1 is used for the log entries of notices and gaps alike; hints carry no level.
        if (m_bBTOM)
            m_oReport.log(strText, 1);
        else
            m_oReport.hint(strText);
    }
    // Leaves the error text alone, because the read continues after a gap and may still succeed.
    void gap(const QString& strText) { m_oReport.log(strText, 1); }
    bool fail(const QString& strText)
    {
        // Tells the report, stores the text for the caller and returns false, so that a reading
        // step can end with a single return statement.
        notice(strText);
        m_strError = strText;
        return false;
    }
    /// A failure told only in the status line (the reader of the block told the rest).
    bool failQuietly(const QString& strText)
    {
        m_strError = strText;
        return false;
    }
    CResultReadReport& report() { return m_oReport; }

private:
    CResultReadReport& m_oReport;
    bool m_bBTOM;
    QString& m_strError;
};

/// The photon density maps of one block of \a oData: the simulated ones set the vertex count,
/// the measured ones must agree with it. False after the failure was reported.
bool readDensityBlock(CReadSteps& oSteps, const QDomElement& oData, const QString& strPrefix, bool bBTOM,
                      bool bSimulated, int nVersion, qulonglong nNames, qulonglong nFileSize, SLoadedResult& oRead)
{
    // With the prefix "HX3.0.BTOM" the simulated set is "HX3.0.BTOM.Simulated.Photon.Density". Its
    // block adds ".Data" to that, and its values add ".Values" or ".Value" depending on the
    // version.
    const QString strSet = strPrefix + (bSimulated ? QStringLiteral(".Simulated") : QStringLiteral(".Measured"))
                           + QStringLiteral(".Photon.Density");
    const QString strWhich = bSimulated ? QStringLiteral("simulated") : QStringLiteral("measured");
    const QString strUnreadable = QStringLiteral("Unable to read %1 photon density information.").arg(strWhich);
    const QDomElement oBlock = childElement(oData, strSet + QStringLiteral(".Data"));
    // A block that is absent is only a gap and the read goes on; a block that is present but does
    // not fit fails the whole read.
    if (oBlock.isNull()) {
        oSteps.gap(strUnreadable);
        return true;
    }
    const QString strCountName = bBTOM ? QStringLiteral("Total.WaveLengths") : QStringLiteral("Total.ImageSource");
    // A missing or unreadable count becomes 0 here. It is then caught by the comparison with
    // nNames, unless no names were read either.
    const qulonglong nW = oBlock.attribute(strCountName).trimmed().toULongLong();
    const qulonglong nV = oBlock.attribute(QStringLiteral("Total.Vertices")).trimmed().toULongLong();
    if (bSimulated) {
        if (nW != nNames)
            return oSteps.fail(bBTOM ? QStringLiteral("Data mismatch in # of wavelengths")
                                     : QStringLiteral("Data mismatch in no. of wavelengths"));
        // Zero maps or zero vertices is a valid empty block. It returns before the vertex count is
        // stored.
        if (nW == 0 || nV == 0)
            return true;
    } else {
        // Relies on the simulated block having been read before, since that call is the one that
        // stores nMapVertices.
        if (nW != nNames || nV != qulonglong(oRead.nMapVertices))
            return oSteps.fail(QStringLiteral("Data mismatch in number of wave lengths or number of vertices."));
        if (nW < 1 || nV < 1)
            return true;
    }
    // Every value takes more than one byte of the file: counts beyond its size are no maps.
    std::vector<std::vector<float>> vecMaps;
    const QString strNoMemory = QStringLiteral("Unable to allocate memory for %1 photon density maps.").arg(strWhich);
    // The first two tests bound both factors before they are multiplied, so keep this order. For
    // example, 4 maps of 1000 vertices need a file of at least 4000 bytes; with a smaller file
    // nothing is allocated.
    if (nW > kMaxMaps || nV > nFileSize || nW * nV > nFileSize)
        return oSteps.fail(strNoMemory);
    try {
        // All values start at 0 and each map already has its full length, so the loops below can
        // write by index.
        vecMaps.assign(nW, std::vector<float>(nV, 0.0f));
    } catch (const std::bad_alloc&) {
        return oSteps.fail(strNoMemory);
    }
    if (nVersion == 2) {
        // One hex text of V values per map.
        const QList<QDomElement> lst = consecutiveChildren(oBlock, strSet + QStringLiteral(".Values"), nW);
        // Checked before the loop, which indexes the list up to nW - 1.
        if (qulonglong(lst.size()) < nW)
            return oSteps.fail(strUnreadable);
        for (qulonglong w = 0; w < nW; ++w)
            textBufToValueBuf(lst[int(w)].attribute(QStringLiteral("Text.Data")), vecMaps[w].data(), qint64(nV));
    } else {
        // One element per value, map-major.
        const QList<QDomElement> lst = consecutiveChildren(oBlock, strSet + QStringLiteral(".Value"), nW * nV);
        if (qulonglong(lst.size()) < nW * nV)
            return oSteps.fail(strUnreadable);
        // The value of map w at vertex j is element w * nV + j: with 100 vertices, vertex 5 of map
        // 2 is element 205. The size check above covers the last index, nW * nV - 1.
        for (qulonglong w = 0; w < nW; ++w)
            for (qulonglong j = 0; j < nV; ++j)
                vecMaps[w][j] = lst[int(w * nV + j)].attribute(QStringLiteral("Photon.Density")).toFloat();
    }
    // The simulated values are read to check that they are there, but only their vertex count is
    // kept. The measured maps are handed over by swap, which avoids copying them.
    if (bSimulated)
        oRead.nMapVertices = int(nV);
    else
        oRead.vecMeasuredMaps.swap(vecMaps);
    return true;
}

/// Count names of a list block (\a strChild elements with \a strAttribute) into \a plstNames;
/// false when one is missing.
bool readNames(const QDomElement& oBlock, const QString& strChild, const QString& strAttribute, qulonglong nCount,
               QStringList* plstNames)
{
    // A count of 0 succeeds with no names. With a null list the call only checks that enough
    // elements exist; with a list, an element that lacks the attribute adds an empty name, so
    // positions still match the file.
    const QList<QDomElement> lst = consecutiveChildren(oBlock, strChild, nCount);
    if (qulonglong(lst.size()) < nCount)
        return false;
    for (const QDomElement& e : lst)
        if (plstNames)
            plstNames->append(e.attribute(strAttribute));
    return true;
}

} // namespace

// These defaults do nothing, so a plain CResultReadReport serves as the silent report for callers
// that pass none, and a derived report overrides only what it wants to show.
CResultReadReport::~CResultReadReport() = default;
void CResultReadReport::progress(const QString&, int) {}
void CResultReadReport::log(const QString&, long) {}
void CResultReadReport::hint(const QString&) {}
void CResultReadReport::mapNamesRead(const QStringList&) {}
QString CResultReadReport::analysisName() const
{
    return QString();
}

// Reads one result file of the given kind. A null pReport silences the messages, and a null
// pSelectedUnit skips the unit check. On failure strError holds the reason and oResult is
// unchanged; on success everything in oResult is replaced except its strName.
bool readResultFile(const QString& strPath, const QString& strKind, SLoadedResult& oResult, QString& strError,
                    CResultReadReport* pReport, const QString* pSelectedUnit)
{
    CResultReadReport oSilent;
    CResultReadReport& oReport = pReport ? *pReport : oSilent;
    const QString strUnreadable = QStringLiteral("Unable to read analysis data.");
    // After this test a kind that is not BTOM can only be QTOM, which the many choices on bBTOM
    // below depend on.
    if (!resultKinds().contains(strKind)) {
        strError = strUnreadable;
        return false;
    }
    const bool bBTOM = strKind == QLatin1String("BTOM");
    CReadSteps oSteps(oReport, bBTOM, strError);
    const QString strPrefix = QStringLiteral("HX3.0.") + strKind;
    // Builds full tag names of this kind: ".Data" becomes "HX3.0.BTOM.Data" for a BTOM result.
    auto tag = [&strPrefix](const char* pszRest) { return strPrefix + QLatin1String(pszRest); };
    const QString strLoading = QStringLiteral("Loading ") + strKind;
    const QString strNamed = QStringLiteral("Loading ") + oReport.analysisName();

    oSteps.progress(strLoading + QStringLiteral(" Analysis: Reading XML file..."), 1);
    AnalysisResultXMLWrapper oWrapper;
    QDomDocument oDocument;
    QFile oFile(strPath);
    // The file is loaded twice on purpose of use: the wrapper feeds the palette and record
    // readers, while the document is walked directly for blocks whose counts are checked here.
    if (!oWrapper.loadXMLFile(strPath) || !oFile.open(QIODevice::ReadOnly) || !oDocument.setContent(&oFile))
        return oSteps.fail(strUnreadable);
    // The size later serves as the upper limit for the number of density values the file may
    // claim.
    const qulonglong nFileSize = qulonglong(oFile.size());

    oSteps.progress(strLoading + QStringLiteral(" Analysis: Loading well plate quantification parameters..."), 2);
    CVolumeReader oReader;
    std::unique_ptr<SAnalysisBase> pRecord;
    // The palette readers fill this record; the parts that are wanted are then copied from it into
    // oRead.
    if (bBTOM)
        pRecord.reset(new SBTOMAnalysis);
    else
        pRecord.reset(new SQTOMAnalysis);
    SLoadedResult oRead;
    oRead.strKind = strKind;
    oReader.readWellPlateQuantification(oWrapper, pRecord.get());
    oRead.oQuant = pRecord->m_oWPQuantData;
    // Compared before the mesh, maps and volume are read, so an unsuitable result ends early. It
    // is logged at level 2 for both kinds and does not go through fail(), which would give a hint
    // for QTOM.
    if (pSelectedUnit) {
        const QString strResultUnit = resultUnitOf(bBTOM ? 0 : 1, oRead.oQuant.MeasureType);
        if (strResultUnit != *pSelectedUnit) {
            strError = QStringLiteral("The %1 result Measurement Type '%2' is not compatible with the Selected Unit '%3'.")
                           .arg(strKind, strResultUnit, *pSelectedUnit);
            oReport.log(strError, 2);
            return false;
        }
    }

    const QDomElement oRoot = oDocument.documentElement();
    // A root without a Version attribute is read as 1.0. An attribute with any text other than 1.0
    // or 2.0 leaves nVersion at 0 and fails.
    const QString strFileVersion = oRoot.attribute(QStringLiteral("Version"), QStringLiteral("1.0"));
    int nVersion = 0;
    if (strFileVersion.compare(QLatin1String("1.0"), Qt::CaseInsensitive) == 0)
        nVersion = 1;
    else if (strFileVersion.compare(QLatin1String("2.0"), Qt::CaseInsensitive) == 0)
        nVersion = 2;
    if (nVersion == 0)
        return oSteps.fail(strUnreadable);
    if (!bBTOM) {
        oReader.readVersionInformation(oWrapper, oRead.strVersion);
        // The text is converted once here and used again at the end as the "Version" row of a QTOM
        // result.
        oRead.strVersion = CHXSBasePalette::versionRowText(oRead.strVersion);
    }

    // The surface.
    oSteps.progress(bBTOM ? QStringLiteral("Loading BTOM analysis: Reading mesh surface...")
                          : QStringLiteral("Loading QTOM Analysis: reading mesh surface..."),
                    3);
    oSteps.notice(QStringLiteral("Reading mesh surface..."));
    // Version 1 meshes are loaded straight into oRead. Version 2 meshes pass through the palette
    // reader into pRecord and are copied from there.
    if (nVersion == 1) {
        if (!oRead.oMesh.loadFromXML(&oWrapper))
            return oSteps.fail(QStringLiteral("Unable to read mesh information."));
    } else if (!oReader.readMesh(oWrapper, pRecord.get())) {
        return oSteps.failQuietly(QStringLiteral("Unable to read mesh information."));
    } else {
        oRead.oMesh = pRecord->m_oMesh;
    }

    const QDomElement oData = childElement(oRoot, tag(".Data"));
    // If any level is missing the element is null and has no attributes, so the test below ends in
    // the gap message.
    const QDomElement oSequence = childElement(childElement(oData, tag(".SequenceID")), tag(".SequenceID.Name"));
    if (oSequence.hasAttribute(QStringLiteral("SequenceID")))
        oRead.strSequenceID = oSequence.attribute(QStringLiteral("SequenceID"));
    else
        oSteps.gap(QStringLiteral("Unable to read sequence ID."));

    // Wavelengths or image sources: Count names, or Views when it is given (BTOM).
    const QString strNamesUnreadable = bBTOM ? QStringLiteral("Unable to read wavelength information.")
                                             : QStringLiteral("Unable to read Image Source information.");
    const QDomElement oNames = childElement(oData, bBTOM ? tag(".Wavelengths") : tag(".Imagesource"));
    qulonglong nCount = 0;
    // Without this block nCount stays 0, so a density block that is present must then declare zero
    // maps too, or the read fails on the mismatch.
    if (oNames.isNull()) {
        oSteps.gap(strNamesUnreadable);
    } else {
        qulonglong nViews = 0;
        if (!readCount(oNames, QStringLiteral("Count"), kMaxMaps, nCount)
            || (bBTOM && oNames.hasAttribute(QStringLiteral("Views"))
                && !readCount(oNames, QStringLiteral("Views"), kMaxMaps, nViews)))
            return oSteps.fail(strNamesUnreadable);
        // Views replaces Count only for the number of names: with Count 4 and Views 8, eight names
        // are read, while the density blocks are still compared with 4. Views of 0 falls back to
        // Count.
        if (!readNames(oNames, bBTOM ? tag(".Wavelength.Name") : tag(".Imagesource.Name"),
                       bBTOM ? QStringLiteral("Wavelength") : QStringLiteral("ImgSources"), nViews ? nViews : nCount,
                       &oRead.lstMapNames))
            return oSteps.fail(strNamesUnreadable);
        oReport.mapNamesRead(oRead.lstMapNames);
    }

    // The filters of a fluorescence result; they are checked, not kept.
    if (!bBTOM)
        for (const auto& f : {std::make_tuple(".EmmissionFilter", ".EmmissionFilter.Name", "EMFilter", "emission"),
                              std::make_tuple(".ExcitationFilter", ".ExcitationFilter.Name", "EXFilter", "excitation")}) {
            // The spelling "Emmission" is part of the tag being looked up, so it has to match the
            // files and must not be changed here alone.
            const QDomElement oFilters = childElement(oData, tag(std::get<0>(f)));
            if (oFilters.isNull()) {
                oSteps.gap(QStringLiteral("Unable to read image %1 filter information.").arg(QLatin1String(std::get<3>(f))));
                continue;
            }
            qulonglong nFilters = 0;
            if (!readCount(oFilters, QStringLiteral("Count"), kMaxEntries, nFilters)
                || !readNames(oFilters, tag(std::get<1>(f)), QLatin1String(std::get<2>(f)), nFilters, nullptr))
                return oSteps.fail(QStringLiteral("Unable to read image source information."));
        }

    // Click numbers: the first half of the count (rounded up) is read.
    const QDomElement oClicks = childElement(oData, tag(".ClickNumber"));
    if (oClicks.isNull()) {
        oSteps.gap(QStringLiteral("Unable to read image number information"));
    } else {
        qulonglong nClicks = 0;
        // Rounding up means a count of 5 needs three elements, 4 needs two, and 0 needs none. Only
        // their presence is checked.
        if (!readCount(oClicks, QStringLiteral("Count"), kMaxEntries, nClicks)
            || !readNames(oClicks, tag(".ClickNumber.Name"), QStringLiteral("ClickNumber"), (nClicks + 1) / 2, nullptr))
            return oSteps.fail(QStringLiteral("Unable to get image number information."));
    }

    // Only the presence of the optical properties is looked at, and their absence does not stop
    // the read.
    if (!bBTOM && childElement(childElement(oData, tag(".Optical.Properties")), tag(".Optical.Properties.Data")).isNull())
        oSteps.gap(QStringLiteral("Unable to read optical properties."));

    // The height map: its pixels are checked, not kept.
    oSteps.notice(QStringLiteral("Reading height map image..."));
    const QDomElement oHeightMap = childElement(oData, tag(".HeightMap.Data"));
    if (oHeightMap.isNull()) {
        oSteps.gap(bBTOM ? QStringLiteral("Height map image is not present in the BTOM result XML file")
                         : QStringLiteral("Height map image is not present in the Analysis result XML file"));
    } else {
        const qulonglong nWidth = oHeightMap.attribute(QStringLiteral("Width")).trimmed().toULongLong();
        const qulonglong nHeight = oHeightMap.attribute(QStringLiteral("Height")).trimmed().toULongLong();
        // Asking for one pixel is enough to tell an empty block from a filled one without
        // collecting a whole image. A width or height of 0, also from a missing attribute, skips
        // the check.
        if (nWidth * nHeight > 0 && consecutiveChildren(oHeightMap, tag(".HeightMap.Pixel"), 1).isEmpty())
            return oSteps.fail(QStringLiteral("Unable to read height map image."));
    }

    // Photon densities: the simulated counts must agree with the names, the measured ones with
    // the simulated vertex count.
    oSteps.progress(bBTOM ? QStringLiteral("Loading BTOM analysis: Reading photon density maps...")
                          : QStringLiteral("Loading Analysis: Reading photon density maps..."),
                    4);
    oSteps.notice(QStringLiteral("Reading photon density maps..."));
    // The simulated block has to be read first, because its vertex count is what the measured
    // block is compared with. The failure text is already set when either call returns false.
    if (!readDensityBlock(oSteps, oData, strPrefix, bBTOM, true, nVersion, nCount, nFileSize, oRead))
        return false;
    oSteps.progress(bBTOM ? strNamed + QStringLiteral(" analysis: reading measured photon densities...")
                          : QStringLiteral("Loading Analysis: Reading measured photon densities..."),
                    5);
    if (!readDensityBlock(oSteps, oData, strPrefix, bBTOM, false, nVersion, nCount, nFileSize, oRead))
        return false;

    // The source volume.
    oSteps.progress(strLoading + (bBTOM ? QStringLiteral(" analysis: Reading source volume...")
                                        : QStringLiteral(" Analysis: Reading source volume...")),
                    6);
    oSteps.notice(QStringLiteral("Reading source volume..."));
    QString strType = strKind;
    bool bVolume = false;
    // As with the mesh, version 1 loads directly into oRead and version 2 goes through pRecord.
    if (nVersion == 1)
        bVolume = oRead.oVolume.loadFromXML(&oWrapper, strKind);
    else if ((bVolume = oReader.readVolumeData(oWrapper, pRecord.get(), strType)))
        oRead.oVolume = pRecord->m_oVolume;
    // A volume that was read but has no voxels counts as a failure as well.
    if (!bVolume || oRead.oVolume.voxels().empty())
        return oSteps.fail(QStringLiteral("Unable to read source volume data."));

    if (bBTOM) {
        // The mask goes into pRecord and the matrices into a local map, and neither is copied into
        // oRead. Missing matrices are logged as a gap and do not stop the read.
        oReader.readMask(oWrapper, pRecord.get());
        QMap<int, _SFMatrix> oMatrices;
        if (!oWrapper.getRegistrationMatrices(tag(".Data"), &oMatrices))
            oSteps.gap(QStringLiteral("Registration matrices are not present in the ") + oReport.analysisName()
                       + QStringLiteral(" result XML file."));
        oSteps.progress(strNamed + QStringLiteral(" analysis: Displaying read data..."), 8);
        oSteps.progress(strNamed + QStringLiteral(" analysis: Reading results..."), 7);
    } else {
        oSteps.progress(QStringLiteral("Loading QTOM Analysis: Reading results..."), 7);
    }
    oReport.hint(QStringLiteral("Reading results output..."));

    // The results output, without the totals the browser does not compare.
    const QDomElement oResults = childElement(oData, tag(".Results"));
    // Results output is required for BTOM. A QTOM result without it still loads, with the version
    // as its only row.
    if (oResults.isNull()) {
        if (bBTOM)
            return oSteps.fail(QStringLiteral("Unable to read results output."));
        oSteps.gap(QStringLiteral("Unable to read QTOM results output."));
    } else {
        qulonglong nEntries = 0;
        // The return value is not used: a missing or unreadable Count gives 0, so no rows are read
        // and the read goes on.
        readCount(oResults, QStringLiteral("Count"), kMaxEntries, nEntries);
        // These elements start with "HX.3.0.", with a dot after HX that strPrefix does not have,
        // so tag() cannot build their name.
        const QString strEntry = QStringLiteral("HX.3.0.") + strKind + QStringLiteral(".Results");
        const QList<QDomElement> lst = consecutiveChildren(oResults, strEntry, nEntries);
        if (qulonglong(lst.size()) < nEntries) {
            const QString strMissing = bBTOM ? QStringLiteral("Unable to read analysis results output.")
                                             : QStringLiteral("Unable to read QTOM results output.");
            // Given as a hint for both kinds. failQuietly then only stores the text, which keeps
            // it from being reported twice.
            oReport.hint(strMissing);
            return oSteps.failQuietly(strMissing);
        }
        const QString strSkip = bBTOM ? QStringLiteral("Total source flux") : QStringLiteral("Total fluorescence yield");
        for (const QDomElement& e : lst) {
            const QString strKey = e.attribute(QStringLiteral("Key"));
            // Matches the text anywhere in the key, so a total with further words around it is
            // left out as well.
            if (strKey.contains(strSkip))
                continue;
            // Name and value are added as a pair, because resultValue uses the position of the
            // name to find the value.
            oRead.lstResultNames << strKey;
            oRead.lstResultValues << e.attribute(QStringLiteral("Value"));
        }
    }
    if (!bBTOM) {
        oRead.lstResultNames << QStringLiteral("Version");
        oRead.lstResultValues << oRead.strVersion;
    }
    // Carries the caller's name over, since the assignment below replaces the whole record.
    oRead.strName = oResult.strName;
    oResult = oRead;
    return true;
}

namespace {

void configureIndex(CPLSettingsFileWrapper& oSettings, const QString& strKind, const QString& strIndex)
{
    // The tags must be set before load() and getMenuNames() are called. Both users of the index go
    // through this function so that they read it in the same way; for BTOM the tag is "BTOM_".
    oSettings.setAutoMenuNameTag(strKind + QLatin1Char('_'));
    oSettings.setMenuNameTag(QStringLiteral("MenuName"));
    oSettings.setFileNameTag(QStringLiteral("FileName"));
    oSettings.setSettingsFileName(strIndex);
}

} // namespace

// Takes the XML folder itself, not the sequence folder. A missing folder name, a missing index and
// an index that does not load all give an empty list, the same as an index without results.
QStringList savedResultNames(const QString& strXml, const QString& strKind)
{
    if (strXml.isEmpty())
        return QStringList();
    const QString strIndex = CHXResultIndex(strXml, CHXResultIndex::tomographyKind(strKind)).indexPath();
    CPLSettingsFileWrapper oSettings;
    configureIndex(oSettings, strKind, strIndex);
    if (!QFileInfo(strIndex).isFile() || oSettings.load() != HXS_NO_PROBLEM)
        return QStringList();
    return oSettings.getMenuNames(strKind);
}

namespace {

/// The index of the sequence folder and the menu name under which it lists the result, or an
/// empty name with the reason logged.
QString findSavedResult(const QString& strSequenceFolder, const QString& strKind, const QString& strName,
                        CResultReadReport& oReport, QString* pXml)
{
    // An unknown kind returns without a log entry, before any path is built from it.
    if (!resultKinds().contains(strKind))
        return QString();
    // Without a known folder the index is looked for in a bare "XML" folder: nothing is read
    // from the working folder.
    const QString strXml = strSequenceFolder.isEmpty()
                               ? QString()
                               : hxformats::fixedNamePath(QDir(strSequenceFolder).absolutePath(), QStringLiteral("XML"));
    const CHXResultIndex oIndex(strXml, CHXResultIndex::tomographyKind(strKind));
    // With no XML folder this path serves only the log message; the test below stops before the
    // file is looked at.
    const QString strIndex = strXml.isEmpty() ? QStringLiteral("XML/") + strKind + QStringLiteral(".txt") : oIndex.indexPath();
    CPLSettingsFileWrapper oSettings;
    configureIndex(oSettings, strKind, strIndex);
    if (strXml.isEmpty() || !QFileInfo(strIndex).isFile() || oSettings.load() != HXS_NO_PROBLEM) {
        oReport.log(QStringLiteral("Unable to load ") + strIndex + QStringLiteral("file"), 1);
        return QString();
    }
    // Only the sections of the kind name its results.
    for (const QString& strListed : oSettings.getMenuNames(strKind))
        if (strListed.compare(strName, Qt::CaseInsensitive) == 0) {
            // The folder is handed out only together with a match, so the caller's string stays
            // untouched on every failure.
            if (pXml)
                *pXml = strXml;
            // Returns the name as the index spells it, because the caller uses it to look up the
            // stored file name. A request for "scan1" can thus find "Scan1".
            return strListed;
        }
    oReport.log(QStringLiteral("No results exist with this name."), 3);
    return QString();
}

} // namespace

bool isSavedResult(const QString& strSequenceFolder, const QString& strKind, const QString& strName,
                   CResultReadReport* pReport)
{
    CResultReadReport oSilent;
    // Tells whether the index lists the name, regardless of case. It does not tell whether the
    // result file itself exists.
    return !findSavedResult(strSequenceFolder, strKind, strName, pReport ? *pReport : oSilent, nullptr).isEmpty();
}

QString resultFilePath(const QString& strSequenceFolder, const QString& strKind, const QString& strName,
                       QString& strError, CResultReadReport* pReport)
{
    CResultReadReport oSilent;
    CResultReadReport& oReport = pReport ? *pReport : oSilent;
    // Set in advance so that each early return below leaves a reason; it is cleared once a path
    // has been found.
    strError = QStringLiteral("Unable to load analysis data");
    QString strXml;
    const QString strMenu = findSavedResult(strSequenceFolder, strKind, strName, oReport, &strXml);
    if (strMenu.isEmpty())
        return QString();
    // A stored name that leads out of the results folder names no file of this result. A file
    // that is named but gone is left to the reader, which says it cannot read it.
    const CHXResultIndex oIndex(strXml, CHXResultIndex::tomographyKind(strKind));
    // An empty path here means that no usable file name was stored or that it was refused, and
    // both are logged in the same way.
    const QString strPath = oIndex.confinedPath(oIndex.storedFileName(strMenu));
    if (strPath.isEmpty()) {
        oReport.log(QStringLiteral("No result file exist for this result: %1").arg(QString::fromLatin1(strName.toLatin1())), 3);
        return QString();
    }
    strError.clear();
    return strPath;
}

bool loadResult(const QString& strSequenceFolder, const QString& strKind, const QString& strName,
                SLoadedResult& oResult, QString& strError, CResultReadReport* pReport, const QString* pSelectedUnit)
{
    // An empty folder is refused at once, before the index search gets to log anything.
    if (strSequenceFolder.isEmpty() || !resultKinds().contains(strKind)) {
        strError = QStringLiteral("Unable to load analysis data");
        return false;
    }
    // On failure resultFilePath has already filled strError, and readResultFile does the same
    // further down, so neither return needs a text of its own.
    const QString strPath = resultFilePath(strSequenceFolder, strKind, strName, strError, pReport);
    if (strPath.isEmpty())
        return false;
    SLoadedResult oRead;
    if (!readResultFile(strPath, strKind, oRead, strError, pReport, pSelectedUnit))
        return false;
    // Stores the name as the caller asked for it, which may differ in case from the one in the
    // index.
    oRead.strName = strName;
    oResult = oRead;
    return true;
}

double resultValue(const SLoadedResult& oResult, const QString& strName)
{
    // The name must match exactly, including case, and the first of several equal names counts. A
    // missing name gives 0.0, and so does a value that is not a number, so callers cannot tell
    // either from a real zero.
    const int i = oResult.lstResultNames.indexOf(strName);
    return i < 0 ? 0.0 : oResult.lstResultValues.value(i).toDouble();
}

// Returns "BTOM", "QTOM" or an empty string. It gathers flags over all clicks of the record and
// decides only at the end, so one click can rule out a kind that the others would allow.
QString sequenceKindOfRecord(const QString& strRecordPath)
{
    CPLSequenceInfo oSequence;
    if (oSequence.loadFile(strRecordPath) != 0)
        return QString();
    const QStringList lstClicks = oSequence.getClickNumberList();
    // A record with a single click is never assigned a kind.
    if (lstClicks.size() < 2)
        return QString();
    bool bCT = false;
    if (oSequence.isSectionPresent(PLConstants::CT_ACQUISITION_SECTION_KEY))
        if (CPLSection* pSection = oSequence[PLConstants::CT_ACQUISITION_SECTION_KEY]) {
            QString strName;
            // The section has to carry a name as well; its mere presence is not enough.
            bCT = pSection->getSectionName(&strName, false) == 0 && !strName.isNull();
        }
    bool bSurface = false, bLuminescent = false, bFluorescent = false, bMultiSpot = false, bSpot = false;
    const QString strFolder = QFileInfo(strRecordPath).absolutePath();
    const QString* s = HXSGlobalConstants::g_strImageSections;
    for (const QString& strClick : lstClicks) {
        CPLClickInfo oClick;
        oClick.loadClickInfo(strFolder + QLatin1Char('/') + strClick + QStringLiteral("/ClickInfo.txt"), false);
        // All three sections must be in the same click; spread over several clicks they do not
        // count.
        if (oClick.isSectionPresent(s[7]) && oClick.isSectionPresent(s[6]) && oClick.isSectionPresent(s[0]))
            bSurface = true;
        // Clicks without this section say nothing about the light or spot flags, but may still
        // have set bSurface above.
        if (!oClick.isSectionPresent(s[1]))
            continue;
        QString strSubtype;
        // A click without a subtype counts as luminescent; only the exact tag, in upper or lower
        // case, makes it fluorescent.
        if (oClick.getValue(s[1], QStringLiteral("Image Subtype"), &strSubtype) != 0
            || strSubtype.toLower() != PLConstants::FLUORESCENT_LUMINESCENT_TAG.toLower())
            bLuminescent = true;
        else
            bFluorescent = true;
        QString strX, strY;
        if (oClick.getValue(s[1], QStringLiteral("FL x-spot"), &strX) == 0
            && oClick.getValue(s[1], QStringLiteral("FL y-spot"), &strY) == 0) {
            // A semicolon in x marks several spots. The first of each list is kept for the test
            // below: "12;30" and "8;9" become 12 and 8.
            if (strX.contains(QLatin1Char(';'))) {
                bMultiSpot = true;
                strX = strX.section(QLatin1Char(';'), 0, 0);
                strY = strY.section(QLatin1Char(';'), 0, 0);
            }
            // Both coordinates must be above 0; text that is not a number reads as 0 and so gives
            // no spot.
            if (strX.toFloat() > 0.0f && strY.toFloat() > 0.0f)
                bSpot = true;
        }
    }
    const bool b3D = bSurface || bCT;
    // Both kinds need a surface or CT and refuse mixed light and several spots. They differ on the
    // single spot: BTOM must have none, QTOM must have one. Any other mix gives an empty string.
    if (b3D && bLuminescent && !bFluorescent && !bMultiSpot && !bSpot)
        return QStringLiteral("BTOM");
    if (b3D && bFluorescent && !bLuminescent && !bMultiSpot && bSpot)
        return QStringLiteral("QTOM");
    return QString();
}

void commonRange(const QList<const C3DVolume*>& lstVolumes, float& fMin, float& fMax)
{
    bool bAny = false;
    // These limits remain when the list is empty or no volume has voxels. The pointers in the list
    // are used untested, so each must point to a volume.
    fMin = fMax = 0.0f;
    for (const C3DVolume* pVolume : lstVolumes)
        for (const C3DVolume::Voxel& v : pVolume->voxels()) {
            // Taking the first voxel as the start keeps 0 out of the range when all intensities
            // lie above or below it.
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
    // When the limits are equal there is no span to divide by, and the value is shown at the red
    // end. Values outside the limits are clamped to the nearest end.
    float t = fMax > fMin ? (fValue - fMin) / (fMax - fMin) : 1.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    // Four equal steps: blue -> cyan -> green -> yellow -> red.
    const float s = t * 4.0f;
    // For value 5 in the range 0 to 8, t is 0.625 and s is 2.5, so step 2 with f = 0.5 gives (0.5,
    // 1, 0), between green and yellow. The cap at 3 is for t = 1, where s is 4; f is then 1 and
    // the colour is red.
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
