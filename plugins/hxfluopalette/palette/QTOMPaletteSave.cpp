// The palette's saved results: the result file of a reconstruction, saving it with the sequence
// and loading it back.

#include "CHXSQTOMPalette.h"

#include "hxtoolkit/results/CHXResultIndex.h"
#include "tomopalette/TomoPaletteActions.h"
#include "tomopalette/TomoProgress.h"
#include "tomopalette/TomoStoredSelection.h"

#include "hxanalysis/results/HexText.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxformats/xml/PLXMLWriter.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxanalysis/optprops/HXSOptPropsSelectionWrapper.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QThread>

#include <algorithm>
#include <future>
#include <utility>

namespace {

const QString kData = QStringLiteral("HX3.0.QTOM.Data");

/// The first child element of \a oParent named \a strTag (any case).
QDomElement child(const QDomElement& oParent, const QString& strTag)
{
    for (QDomElement e = oParent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName().compare(strTag, Qt::CaseInsensitive) == 0)
            return e;
    return QDomElement();
}

/// The values of attribute \a strName of the "Count" children of \a strBlock; false when the
/// block, its count or one of its children is missing or misnamed.
bool readList(const QDomElement& oData, const QString& strBlock, const QString& strChild, const QString& strName,
              QStringList& lstValues)
{
    const QDomElement oBlock = child(oData, strBlock);
    bool bOk = false;
    const int nCount = oBlock.attribute(QStringLiteral("Count")).toInt(&bOk);
    if (oBlock.isNull() || !bOk || nCount < 0)
        return false;
    QStringList lst;
    QDomElement e = oBlock.firstChildElement();
    for (int i = 0; i < nCount; ++i, e = e.nextSiblingElement()) {
        if (e.isNull() || e.tagName().compare(strChild, Qt::CaseInsensitive) != 0 || !e.hasAttribute(strName))
            return false;
        lst << e.attribute(strName);
    }
    lstValues = lst;
    return true;
}

void writeList(CPLResultXMLWrapper& oFile, const QString& strBlock, const QString& strChild, const QString& strName,
               const QStringList& lstValues)
{
    oFile.writeOpenTag(strBlock, QStringLiteral("Count"), int(lstValues.size()));
    for (const QString& s : lstValues)
        oFile.writeAtomTag(strChild, strName, s);
    oFile.closeOpenTag(strBlock);
}

void writeMaps(CPLResultXMLWrapper& oFile, const QString& strBlock, const QString& strChild,
               const std::vector<std::vector<float>>& maps, int nImages, int nVertices)
{
    QStringList lstNames{QStringLiteral("Total.ImageSource"), QStringLiteral("Total.Vertices")};
    std::vector<int> vecValues{nImages, nVertices};
    oFile.writeOpenTag(strBlock, lstNames, vecValues);
    const size_t nValues = size_t(std::max(0, nVertices));
    std::vector<float> buffer;
    for (int i = 0; i < nImages; ++i) {
        // A map of the mesh's size is written from its own values; a shorter or missing one is
        // padded with zeros, a longer one cut, in a buffer.
        const float* pValues = nullptr;
        if (size_t(i) < maps.size() && maps[size_t(i)].size() == nValues) {
            pValues = maps[size_t(i)].data();
        } else {
            buffer.assign(nValues, 0.0f);
            if (size_t(i) < maps.size())
                std::copy_n(maps[size_t(i)].begin(), std::min(maps[size_t(i)].size(), nValues), buffer.begin());
            pValues = buffer.data();
        }
        oFile.writeHexAtomTag(strChild, QStringLiteral("Text.Data"), pValues, nValues);
    }
    oFile.closeOpenTag(strBlock);
}

/// The maps of one block decoded ahead: the values of each child's text in document order, or
/// no entry's flag set when that text holds no whole number of values or another character.
struct DecodedMaps {
    std::vector<std::vector<float>> values;
    std::vector<char> decoded;
};

/// The texts of every child of \a strBlock as the reader holds them (the file's own bytes, not
/// copied), which a worker may decode.
std::vector<CPLAttributeText> mapTexts(CPLXMLReader& oReader, const QDomElement& oData, const QString& strBlock)
{
    std::vector<CPLAttributeText> vecTexts;
    for (QDomElement e = child(oData, strBlock).firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        vecTexts.push_back(oReader.getAttributeText(e, QStringLiteral("Text.Data")));
    return vecTexts;
}

DecodedMaps decodeMapTexts(const std::vector<CPLAttributeText>& vecTexts)
{
    DecodedMaps out;
    out.values.resize(vecTexts.size());
    out.decoded.assign(vecTexts.size(), 0);
    for (size_t i = 0; i < vecTexts.size(); ++i) {
        const CPLAttributeText& oText = vecTexts[i];
        out.decoded[i] = oText.size() % 8 == 0 && HXHexText::decode(oText, oText.size() / 8, out.values[i]);
    }
    return out;
}

/// How a photon-density block was read.
enum class MapsRead { Read, Missing, CountsDiffer, Unreadable };

/// The block's counts: "Total.ImageSource" and "Total.Vertices"; both 0 without the block.
MapsRead mapCounts(const QDomElement& oBlock, int nImages, int nVertices)
{
    if (oBlock.isNull())
        return MapsRead::Missing;
    if (oBlock.attribute(QStringLiteral("Total.ImageSource")).toInt() != nImages
        || oBlock.attribute(QStringLiteral("Total.Vertices")).toInt() != nVertices)
        return MapsRead::CountsDiffer;
    return MapsRead::Read;
}

/// Takes \a nImages maps of \a nVertices values from the block's texts decoded ahead into
/// \a oDecoded: the block missing, its counts differing from these, or a text that does not
/// hold exactly its values.
MapsRead readMaps(const QDomElement& oData, const QString& strBlock, const QString& strChild, int nImages, int nVertices,
                  DecodedMaps& oDecoded, std::vector<std::vector<float>>& maps)
{
    const QDomElement oBlock = child(oData, strBlock);
    const MapsRead eCounts = mapCounts(oBlock, nImages, nVertices);
    if (eCounts != MapsRead::Read)
        return eCounts;
    std::vector<std::vector<float>> out;
    QDomElement e = oBlock.firstChildElement();
    for (int i = 0; i < nImages; ++i, e = e.nextSiblingElement()) {
        if (e.isNull() || e.tagName().compare(strChild, Qt::CaseInsensitive) != 0)
            return MapsRead::Unreadable;
        // The i-th child's text was decoded ahead; it must hold the mesh's count exactly.
        if (size_t(i) >= oDecoded.values.size() || !oDecoded.decoded[size_t(i)]
            || oDecoded.values[size_t(i)].size() != size_t(std::max(0, nVertices)))
            return MapsRead::Unreadable;
        out.push_back(std::move(oDecoded.values[size_t(i)]));
    }
    maps = std::move(out);
    return MapsRead::Read;
}

/// Reads \a nImages maps of \a nVertices values of the older form: one \a strChild element per
/// value ("Photon.Density"), image by image, as readMaps tells how.
MapsRead readMapsPerValue(const QDomElement& oData, const QString& strBlock, const QString& strChild, int nImages,
                          int nVertices, std::vector<std::vector<float>>& maps)
{
    const QDomElement oBlock = child(oData, strBlock);
    if (nImages < 0 || nVertices < 0)
        return MapsRead::Unreadable;
    const MapsRead eCounts = mapCounts(oBlock, nImages, nVertices);
    if (eCounts != MapsRead::Read)
        return eCounts;
    std::vector<std::vector<float>> out;
    out.resize(size_t(nImages));
    QDomElement e = oBlock.firstChildElement();
    for (int i = 0; i < nImages; ++i) {
        // The file's counts size nothing before its elements are there.
        for (int j = 0; j < nVertices; ++j, e = e.nextSiblingElement()) {
            if (e.isNull() || e.tagName().compare(strChild, Qt::CaseInsensitive) != 0)
                return MapsRead::Unreadable;
            bool bOk = false;
            const float f = e.attribute(QStringLiteral("Photon.Density")).toFloat(&bOk);
            if (!bOk)
                return MapsRead::Unreadable;
            out[size_t(i)].push_back(f);
        }
    }
    maps = std::move(out);
    return MapsRead::Read;
}

/// The k-th value of attribute \a strName under the "Count" block \a strBlock; false when the
/// block or that child is missing.
bool readListEntry(const QDomElement& oData, const QString& strBlock, const QString& strChild, const QString& strName,
                   int k, float& fValue)
{
    const QDomElement oBlock = child(oData, strBlock);
    QDomElement e = oBlock.firstChildElement();
    for (int i = 0; i < k && !e.isNull(); ++i)
        e = e.nextSiblingElement();
    if (e.isNull() || e.tagName().compare(strChild, Qt::CaseInsensitive) != 0 || !e.hasAttribute(strName))
        return false;
    fValue = e.attribute(strName).toFloat();
    return true;
}

bool hasCount(const QDomElement& oData, const QString& strBlock)
{
    const QDomElement oBlock = child(oData, strBlock);
    bool bOk = false;
    oBlock.attribute(QStringLiteral("Count")).toInt(&bOk);
    return !oBlock.isNull() && bOk;
}

/// Shows step \a nStep of \a nTotal of the running save or load; false once the user aborted.
constexpr int kSaveSteps = 9;
constexpr int kLoadSteps = 15;
constexpr int kAcquisition = HXS_LONGPROCESS_BATCH;
/// All permits of the result lock.
constexpr int kResultPermits = 5;

} // namespace

// ---- The result file -------------------------------------------------------------------------

bool CHXSQTOMPalette::getQTOMAnalysis(SQTOMAnalysis* pRecord)
{
    // Only the result of a run is stored: a result restored from a file is not written again. A
    // run's result shown again after a later run failed is held as a restored one by the
    // analysis; its record still says whose result it is.
    const QTOMResultRecord* r = m_pShownRecord.get();
    if (!pRecord || !r || !(m_oQTOMAnalysis.m_bResultsComputed || r->m_bRunResult))
        return false;
    pRecord->m_strSequenceId = r->m_strSequenceId;
    pRecord->m_nMeshVertices = r->m_nMeshVertices;
    pRecord->m_oDynamicRanges = r->m_oDynamicRanges;
    pRecord->m_oMinRadiances = r->m_oMinRadiances;
    pRecord->m_oClickNumbers = r->m_oClickNumbers;
    pRecord->m_strTissueName = r->m_strTissueName;
    pRecord->m_strSourceName = r->m_strSourceName;
    pRecord->m_oRegMatrices = r->m_oRegMatrices;
    pRecord->m_oMeasuredMaps = r->m_oMeasuredMaps;
    pRecord->m_oSimulatedMaps = r->m_oSimulatedMaps;
    pRecord->m_oMesh = r->m_oMesh;
    pRecord->m_oVolume = r->m_oVolume;
    pRecord->m_oPreviewParams = r->m_oPreviewParams;
    pRecord->m_oResultNames = r->m_oResultNames;
    pRecord->m_oResultValues = r->m_oResultValues;
    pRecord->m_oWPQuantData = r->m_oWPQuantData;
    // The quantification in force is the sequence's: a choice made after the run goes with the
    // result, in its block and in its "Quantification Selection:" row.
    if (CHXSSequenceDataset* pSequence = currentSequence()) {
        pRecord->m_oWPQuantData = pSequence->m_oWPQuantData;
        const int nRow = pRecord->m_oResultNames.indexOf(QStringLiteral("Quantification Selection:"));
        if (nRow >= 0 && nRow < pRecord->m_oResultValues.size())
            pRecord->m_oResultValues[nRow] = pSequence->m_oWPQuantData.WellPlateName;
    }
    pRecord->m_nImageCount = r->m_nImageCount;
    pRecord->m_oWaveFilterNames = r->m_oWaveFilterNames;
    pRecord->m_oInputParams = r->m_oInputParams;
    if (auto* pFull = dynamic_cast<QTOMResultRecord*>(pRecord)) {
        pFull->m_lstEmission = r->m_lstEmission;
        pFull->m_lstExcitation = r->m_lstExcitation;
        pFull->m_strPlugin = r->m_strPlugin;
    }
    return true;
}

bool CHXSQTOMPalette::writeResultFile(const QString& strPath)
{
    return saveQTOMAnalysisDataToXML(strPath);
}

bool CHXSQTOMPalette::saveQTOMAnalysisDataToXML(QString strPath)
{
    QTOMResultRecord oRecord;
    oRecord.m_oInputParams.m_fIndexOfRefraction = 0.0f;
    oRecord.m_oInputParams.m_bMedianFilter = false;
    oRecord.m_oInputParams.m_nDataType = 1;
    QTOMResultRecord* r = &oRecord;
    if (!tomoProgressStep(QStringLiteral("Saving QTOM Analysis: Saving analysis settings..."), 1, kSaveSteps))
        return false;
    setStatusHint(QStringLiteral("Saving QTOM Analysis..."));
    if (!getQTOMAnalysis(r)) {
        postLogEntry(QStringLiteral("Unable to get analysis data."), 3);
        return false;
    }
    AnalysisResultXMLWrapper oFile;
    if (!oFile.createXMLFile(strPath, QStringLiteral("2.0"), false)) {
        postLogEntry(QStringLiteral("Unable to create xml file to save QTOM analysis data."), 3);
        return false;
    }
    saveVersionInformation(oFile);
    if (!tomoProgressStep(QStringLiteral("Saving QTOM Analysis: Saving mesh data..."), 2, kSaveSteps))
        return false;
    saveMesh(oFile, r);
    saveMask(oFile, r);
    oFile.writeOpenTag(kData);
    if (!tomoProgressStep(QStringLiteral("Saving QTOM Analysis: Saving QTOM settings..."), 3, kSaveSteps))
        return false;
    oFile.writeOpenTag(QStringLiteral("HX3.0.QTOM.Parameters"), QStringLiteral("PluginName"),
                       m_pSolver ? m_pSolver->m_strMethodName : QString());
    // One element holds the run's refraction index, median filter and data type with the
    // solver's own parameters; the solver writes it.
    if (m_pSolver && oFile.m_pWriter)
        m_pSolver->saveAnalysisParamsToXML(oFile.m_pWriter, QStringLiteral("HX3.0.QTOM.Input.Parameters"));
    oFile.closeOpenTag(QStringLiteral("HX3.0.QTOM.Parameters"));
    oFile.writeOpenTag(QStringLiteral("HX3.0.QTOM.SequenceID"));
    oFile.writeAtomTag(QStringLiteral("HX3.0.QTOM.SequenceID.Name"), QStringLiteral("SequenceID"), r->m_strSequenceId);
    oFile.closeOpenTag(QStringLiteral("HX3.0.QTOM.SequenceID"));
    QStringList lstThresholds;
    writeList(oFile, QStringLiteral("HX3.0.QTOM.Imagesource"), QStringLiteral("HX3.0.QTOM.Imagesource.Name"), QStringLiteral("ImgSources"), r->m_oWaveFilterNames);
    writeList(oFile, QStringLiteral("HX3.0.QTOM.EmmissionFilter"), QStringLiteral("HX3.0.QTOM.EmmissionFilter.Name"), QStringLiteral("EMFilter"), r->m_lstEmission);
    writeList(oFile, QStringLiteral("HX3.0.QTOM.ExcitationFilter"), QStringLiteral("HX3.0.QTOM.ExcitationFilter.Name"), QStringLiteral("EXFilter"), r->m_lstExcitation);
    for (float f : r->m_oDynamicRanges)
        lstThresholds << CPLResultXMLWrapper::numberText(f != 0.0f ? 1.0f / f : 0.0f);
    writeList(oFile, QStringLiteral("HX3.0.QTOM.Threshold.Data"), QStringLiteral("HX3.0.QTOM.Threshold"), QStringLiteral("Threshold"), lstThresholds);
    writeList(oFile, QStringLiteral("HX3.0.QTOM.ClickNumber"), QStringLiteral("HX3.0.QTOM.ClickNumber.Name"), QStringLiteral("ClickNumber"), r->m_oClickNumbers);
    oFile.writeOpenTag(QStringLiteral("HX3.0.QTOM.Optical.Properties"));
    QStringList lstOptNames{QStringLiteral("Source.Database"), QStringLiteral("Tissue.Database")};
    QStringList lstOptValues{r->m_strSourceName, r->m_strTissueName};
    oFile.writeAtomTag(QStringLiteral("HX3.0.QTOM.Optical.Properties.Data"), lstOptNames, lstOptValues);
    oFile.closeOpenTag(QStringLiteral("HX3.0.QTOM.Optical.Properties"));
    CHXSSequenceDataset* pSequence = currentSequence();
    if (pSequence && !pSequence->m_oWPQuantData.SequenceName.isEmpty()) {
        if (!tomoProgressStep(QStringLiteral("Saving QTOM Analysis: Saving well plate quantification parameters..."), 4, kSaveSteps))
            return false;
        saveWellPlateQuantification(oFile, r);
    } else if (pSequence && !tomoProgressStep(QStringLiteral("Saving QTOM Analysis: No well plate quantification parameters..."), 4, kSaveSteps)) {
        return false;
    }
    const int n = r->m_nImageCount;
    if (!tomoProgressStep(QStringLiteral("Saving Analysis: Saving photon density maps : Simulated..."), 5, kSaveSteps))
        return false;
    writeMaps(oFile, QStringLiteral("HX3.0.QTOM.Simulated.Photon.Density.Data"), QStringLiteral("HX3.0.QTOM.Simulated.Photon.Density.Values"),
              r->m_oSimulatedMaps, n, r->m_nMeshVertices);
    if (!tomoProgressStep(QStringLiteral("Saving Analysis: Saving photon density maps : Measured..."), 6, kSaveSteps))
        return false;
    writeMaps(oFile, QStringLiteral("HX3.0.QTOM.Measured.Photon.Density.Data"), QStringLiteral("HX3.0.QTOM.Measured.Photon.Density.Values"),
              r->m_oMeasuredMaps, n, r->m_nMeshVertices);
    if (!tomoProgressStep(QStringLiteral("Saving QTOM Analysis: Saving source volume data..."), 7, kSaveSteps))
        return false;
    QString strType = QStringLiteral("QTOM");
    saveVolumeData(oFile, r, strType);
    if (!tomoProgressStep(QStringLiteral("Saving QTOM Analysis: Saving QTOM analysis results..."), 8, kSaveSteps))
        return false;
    oFile.writeOpenTag(QStringLiteral("HX3.0.QTOM.Results"), QStringLiteral("Count"), int(r->m_oResultNames.size()));
    for (int i = 0; i < r->m_oResultNames.size(); ++i) {
        QStringList lstNames{QStringLiteral("Key"), QStringLiteral("Value")};
        QStringList lstValues{r->m_oResultNames.at(i), r->m_oResultValues.value(i)};
        oFile.writeAtomTag(QStringLiteral("HX.3.0.QTOM.Results"), lstNames, lstValues);
    }
    oFile.closeOpenTag(QStringLiteral("HX3.0.QTOM.Results"));
    QStringList lstMatNames{QStringLiteral("Total.Matrices"), QStringLiteral("Total.Mat.Elems")};
    std::vector<int> vecMat{int(r->m_oRegMatrices.size()), 16};
    oFile.writeOpenTag(QStringLiteral("HX3.0.QTOM.Reg.Mats"), lstMatNames, vecMat);
    oFile.setRegistrationMatrices(QStringLiteral("HX3.0.QTOM.Reg.Mats.Mat"), r->m_oRegMatrices);
    oFile.closeOpenTag(QStringLiteral("HX3.0.QTOM.Reg.Mats"));
    oFile.closeOpenTag(kData);
    saveRegisteredSurface(oFile);
    oFile.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
    return oFile.close();
}

bool CHXSQTOMPalette::readResultFile(const QString& strPath, QTOMResultRecord& oRecord, QString& strError)
{
    AnalysisResultXMLWrapper oFile;
    return readResultFile(oFile, strPath, oRecord, strError, false);
}

bool CHXSQTOMPalette::readResultFile(AnalysisResultXMLWrapper& oFile, const QString& strPath, QTOMResultRecord& oRecord,
                                     QString& strError, bool bForShowing)
{
    strError = QStringLiteral("Unable to read analysis data.");
    tomoProgressStep(QStringLiteral("Loading QTOM Analysis: Reading XML file..."), 1, kLoadSteps);
    // The maps' and the mesh's texts are decoded straight from the file's bytes.
    oFile.m_oReader.setLongHexValues(CPLXMLReader::LongHexValues::KeptInText);
    if (!oFile.loadXMLFile(strPath))
        return false;
    // A result is shown against the sequence's images; without any there is nothing to show.
    if (bForShowing && m_pSeqWavelengthsLV->topLevelItemCount() < 1) {
        postLogEntry(QStringLiteral("No images can be selected. Unable to read the result file."), 1);
        strError.clear();
        return false;
    }
    // Files of the first format keep the mesh, the maps and the volume one element per value.
    const QString strVersion = oFile.getVersion();
    const bool bFirstFormat = strVersion.compare(QLatin1String("1.0"), Qt::CaseInsensitive) == 0;
    if (!bFirstFormat && strVersion.compare(QLatin1String("2.0"), Qt::CaseInsensitive) != 0)
        return false;
    // The program version that wrote the file becomes the last result row.
    QString strProgramVersion;
    readVersionInformation(oFile, strProgramVersion);
    strProgramVersion = versionRowText(strProgramVersion);
    // The wrapper has parsed the file; its document serves every lookup (the maps make the file
    // large, so it is parsed once).
    const QDomElement oData = child(oFile.m_oReader.getRootElement(), kData);
    if (oData.isNull())
        return false;
    // The maps' texts are decoded on a worker while the mesh is built here; their checks
    // against the counts come below in the reading order.
    const QString strSimulatedBlock = QStringLiteral("HX3.0.QTOM.Simulated.Photon.Density.Data");
    const QString strMeasuredBlock = QStringLiteral("HX3.0.QTOM.Measured.Photon.Density.Data");
    std::future<std::pair<DecodedMaps, DecodedMaps>> oDecoding;
    if (!bFirstFormat) {
        const std::vector<CPLAttributeText> lstSimulated = mapTexts(oFile.m_oReader, oData, strSimulatedBlock);
        const std::vector<CPLAttributeText> lstMeasured = mapTexts(oFile.m_oReader, oData, strMeasuredBlock);
        oDecoding = std::async(std::launch::async, [lstSimulated, lstMeasured] {
            return std::make_pair(decodeMapTexts(lstSimulated), decodeMapTexts(lstMeasured));
        });
    }
    // An early return waits for the worker in the future's destructor.
    strError = QStringLiteral("Unable to read mesh information.");
    tomoProgressStep(QStringLiteral("Loading QTOM Analysis: reading mesh surface..."), 2, kLoadSteps);
    setStatusHint(QStringLiteral("Reading mesh surface..."));
    if (bFirstFormat) {
        if (!oRecord.m_oMesh.loadFromXML(&oFile))
            return false;
        oRecord.m_nMeshVertices = int(oRecord.m_oMesh.getNumOfVertices());
    } else if (!readMesh(oFile, &oRecord)) {
        return false;
    }
    // The run's parameters; a file without them keeps those of an empty record (refraction index
    // 0, which the palette's check of its refraction index then replaces by the user's default).
    if (!oFile.getAnalysisParamsData(QStringLiteral("QTOM"), &oRecord.m_oInputParams)) {
        oRecord.m_oInputParams.m_fIndexOfRefraction = 0.0f;
        oRecord.m_oInputParams.m_bMedianFilter = false;
        oRecord.m_oInputParams.m_nDataType = 1;
    }
    oRecord.m_strPlugin = (child(oData, QStringLiteral("HX3.0.QTOM.Parameters")).attribute(QStringLiteral("PluginName")));
    const QDomElement oSequenceId =
        child(child(oData, QStringLiteral("HX3.0.QTOM.SequenceID")), QStringLiteral("HX3.0.QTOM.SequenceID.Name"));
    if (!oSequenceId.hasAttribute(QStringLiteral("SequenceID")))
        postLogEntry(QStringLiteral("Unable to read sequence ID."), 1);
    oRecord.m_strSequenceId = oSequenceId.attribute(QStringLiteral("SequenceID"));
    // A list block without its count is logged and read as empty; a count whose entries are not
    // all there ends the reading.
    const auto readCountedList = [&](const QString& strBlock, const QString& strChild, const QString& strName,
                                     const QString& strNoCount, QStringList& lstValues) {
        if (!hasCount(oData, strBlock)) {
            postLogEntry(strNoCount, 1);
            return true;
        }
        return readList(oData, strBlock, strChild, strName, lstValues);
    };
    strError = QStringLiteral("Unable to read Image Source information.");
    QStringList lstSources, lstEm, lstEx, lstThresholds;
    if (!readCountedList(QStringLiteral("HX3.0.QTOM.Imagesource"), QStringLiteral("HX3.0.QTOM.Imagesource.Name"),
                         QStringLiteral("ImgSources"), strError, lstSources))
        return false;
    strError = QStringLiteral("Unable to read image source information.");
    if (!readCountedList(QStringLiteral("HX3.0.QTOM.EmmissionFilter"), QStringLiteral("HX3.0.QTOM.EmmissionFilter.Name"),
                         QStringLiteral("EMFilter"), QStringLiteral("Unable to read image emission filter information."), lstEm)
        || !readCountedList(QStringLiteral("HX3.0.QTOM.ExcitationFilter"), QStringLiteral("HX3.0.QTOM.ExcitationFilter.Name"),
                            QStringLiteral("EXFilter"), QStringLiteral("Unable to read image excitation filter information."), lstEx))
        return false;
    const int n = lstSources.size();
    // Every per-image list holds one entry per image source.
    if ((!lstEm.isEmpty() && lstEm.size() != n) || (!lstEx.isEmpty() && lstEx.size() != n))
        return false;
    strError = QStringLiteral("Unable to read dynamic range information.");
    if (hasCount(oData, QStringLiteral("HX3.0.QTOM.Threshold.Data"))) {
        // One pair per image source; an image without its threshold gets none of either.
        for (int k = 0; k < n; ++k) {
            bool bNumber = false;
            const int nPosition = lstSources.at(k).toInt(&bNumber);
            if (!bNumber) {
                postLogEntry(QStringLiteral("Unable to get minimal radiance information."), 1);
                break;
            }
            const float fPeak = m_oQTOMAnalysis.m_imageDataMap.value(nPosition).m_fPeak;
            float t = 0.0f;
            if (!readListEntry(oData, QStringLiteral("HX3.0.QTOM.Threshold.Data"), QStringLiteral("HX3.0.QTOM.Threshold"),
                               QStringLiteral("Threshold"), k, t)) {
                oRecord.m_oDynamicRanges << 0.0f;
                oRecord.m_oMinRadiances << 0.0f;
                continue;
            }
            oRecord.m_oDynamicRanges << (t != 0.0f ? 1.0f / t : 0.0f);
            oRecord.m_oMinRadiances << fPeak * t;
        }
    } else if (hasCount(oData, QStringLiteral("HX3.0.QTOM.Min.Radiance.Data"))
               || hasCount(oData, QStringLiteral("HX3.0.QTOM.Dynamic.Range.Data"))) {
        // Older files keep the minimal radiance, or failing it the dynamic range, of each image.
        for (int k = 0; k < n; ++k) {
            bool bNumber = false;
            const int nPosition = lstSources.at(k).toInt(&bNumber);
            if (!bNumber) {
                postLogEntry(QStringLiteral("Unable to get minimal radiance information."), 1);
                break;
            }
            const float fPeak = m_oQTOMAnalysis.m_imageDataMap.value(nPosition).m_fPeak;
            float fMin = 0.0f, fRange = 0.0f;
            const bool bMin = readListEntry(oData, QStringLiteral("HX3.0.QTOM.Min.Radiance.Data"), QStringLiteral("HX3.0.QTOM.Min.Radiance"),
                                            QStringLiteral("MinRadiance"), k, fMin);
            const bool bRange = !bMin || fMin == 0.0f
                ? readListEntry(oData, QStringLiteral("HX3.0.QTOM.Dynamic.Range.Data"), QStringLiteral("HX3.0.QTOM.Dynamic.Range"),
                                QStringLiteral("DynRange"), k, fRange)
                : false;
            if (!bMin && !bRange)
                return false;
            if (bMin && fMin != 0.0f) {
                oRecord.m_oMinRadiances << fMin;
                oRecord.m_oDynamicRanges << fPeak / fMin;
            } else {
                oRecord.m_oDynamicRanges << fRange;
                oRecord.m_oMinRadiances << (fRange != 0.0f ? fPeak / fRange : 0.0f);
            }
        }
    } else {
        postLogEntry(QStringLiteral("Unable to read image data threshold information."), 1);
    }
    strError = QStringLiteral("Unable to get image number information.");
    if (!readCountedList(QStringLiteral("HX3.0.QTOM.ClickNumber"), QStringLiteral("HX3.0.QTOM.ClickNumber.Name"),
                         QStringLiteral("ClickNumber"), QStringLiteral("Unable to read image number information"),
                         oRecord.m_oClickNumbers)
        || (!oRecord.m_oClickNumbers.isEmpty() && oRecord.m_oClickNumbers.size() != n))
        return false;
    const QDomElement oOptics = child(child(oData, QStringLiteral("HX3.0.QTOM.Optical.Properties")), QStringLiteral("HX3.0.QTOM.Optical.Properties.Data"));
    if (oOptics.isNull())
        postLogEntry(QStringLiteral("Unable to read optical properties."), 1);
    oRecord.m_strSourceName = oOptics.attribute(QStringLiteral("Source.Database"));
    oRecord.m_strTissueName = oOptics.attribute(QStringLiteral("Tissue.Database"));
    readWellPlateQuantification(oFile, &oRecord);
    tomoProgressStep(QStringLiteral("Loading QTOM Analysis: Loading well plate quantification parameters..."), 3, kLoadSteps);
    // Older files may hold the height map of the surface; nothing shows it any more, it is only
    // kept with the record.
    setStatusHint(QStringLiteral("Reading height map image..."));
    const QDomElement oHeightMap = child(oData, QStringLiteral("HX3.0.QTOM.HeightMap.Data"));
    if (oHeightMap.isNull()) {
        postLogEntry(QStringLiteral("Height map image is not present in the Analysis result XML file"), 1);
    } else {
        const qulonglong nWidth = oHeightMap.attribute(QStringLiteral("Width")).toULongLong();
        const qulonglong nHeight = oHeightMap.attribute(QStringLiteral("Height")).toULongLong();
        std::vector<float> vecPixels;
        strError = QStringLiteral("Unable to read height map image.");
        if (nWidth > 0 && nHeight > 0
            && (nWidth * nHeight > 50000000ULL
                || !HXHexText::decode(oFile.m_oReader.getAttributeText(child(oHeightMap, QStringLiteral("HX3.0.QTOM.HeightMap.Pixel")),
                                                                       QStringLiteral("Text.Data")),
                                      nWidth * nHeight, vecPixels)))
            return false;
        if (!vecPixels.empty()
            && !oRecord.m_oHeightMap.initWithData(HXS_DT_FLOAT, long(nWidth), long(nHeight), vecPixels.data()))
            return false;
    }
    tomoProgressStep(QStringLiteral("Loading Analysis: Reading photon density maps..."), 4, kLoadSteps);
    setStatusHint(QStringLiteral("Reading photon density maps..."));
    const int v = oRecord.m_nMeshVertices;
    // Files of the first format hold one element per value, the current ones one text per image.
    std::pair<DecodedMaps, DecodedMaps> oDecoded;
    if (oDecoding.valid())
        oDecoded = oDecoding.get();
    const auto readOneKind = [&](const char* pszKind, std::vector<std::vector<float>>& maps) {
        const QString strBlock = QStringLiteral("HX3.0.QTOM.%1.Photon.Density.Data").arg(QLatin1String(pszKind));
        const QString strChild = QStringLiteral("HX3.0.QTOM.%1.Photon.Density.Value").arg(QLatin1String(pszKind));
        DecodedMaps& oAhead = strBlock == strSimulatedBlock ? oDecoded.first : oDecoded.second;
        return bFirstFormat ? readMapsPerValue(oData, strBlock, strChild, n, v, maps)
                            : readMaps(oData, strBlock, strChild + QLatin1Char('s'), n, v, oAhead, maps);
    };
    // A block that is missing is logged; counts that differ from the image sources (or, for the
    // measured block, the fitted one's) and maps that cannot be read end the reading.
    const auto readOneKindOrSay = [&](const char* pszKind, std::vector<std::vector<float>>& maps, const QString& strMismatch) {
        const QString strUnreadable = QStringLiteral("Unable to read %1 photon density information.")
                                          .arg(QString::fromLatin1(pszKind).toLower());
        switch (readOneKind(pszKind, maps)) {
        case MapsRead::Read:
            return true;
        case MapsRead::Missing:
            // Without the fitted block no map stands for the images; without the measured one
            // the fitted block's counts stand, and its maps cannot be read.
            postLogEntry(strUnreadable, 1);
            strError = n == 0 ? QString() : QLatin1String(pszKind) == QLatin1String("Simulated") ? strMismatch : strUnreadable;
            return n == 0;
        case MapsRead::CountsDiffer:
            strError = strMismatch;
            return false;
        case MapsRead::Unreadable:
            strError = strUnreadable;
            return false;
        }
        return false;
    };
    if (!readOneKindOrSay("Simulated", oRecord.m_oSimulatedMaps, QStringLiteral("Data mismatch in no. of wavelengths")))
        return false;
    tomoProgressStep(QStringLiteral("Loading Analysis: Reading measured photon densities..."), 5, kLoadSteps);
    if (!readOneKindOrSay("Measured", oRecord.m_oMeasuredMaps,
                          QStringLiteral("Data mismatch in number of wave lengths or number of vertices.")))
        return false;
    tomoProgressStep(QStringLiteral("Loading QTOM Analysis: Reading source volume..."), 6, kLoadSteps);
    setStatusHint(QStringLiteral("Reading source volume..."));
    strError = QStringLiteral("Unable to read source volume data.");
    QString strType = QStringLiteral("QTOM");
    if (bFirstFormat ? !oRecord.m_oVolume.loadFromXML(&oFile, strType) : !readVolumeData(oFile, &oRecord, strType))
        return false;
    tomoProgressStep(QStringLiteral("Loading QTOM Analysis: Reading results..."), 7, kLoadSteps);
    setStatusHint(QStringLiteral("Reading results output..."));
    strError = QStringLiteral("Unable to read QTOM results output.");
    QStringList lstKeys, lstValues;
    if (!hasCount(oData, QStringLiteral("HX3.0.QTOM.Results")))
        postLogEntry(strError, 1);
    else if (!readList(oData, QStringLiteral("HX3.0.QTOM.Results"), QStringLiteral("HX.3.0.QTOM.Results"), QStringLiteral("Key"), lstKeys)
        || !readList(oData, QStringLiteral("HX3.0.QTOM.Results"), QStringLiteral("HX.3.0.QTOM.Results"), QStringLiteral("Value"), lstValues))
        return false;
    for (int i = 0; i < lstKeys.size(); ++i) {
        // A result saved again after a load holds the "Version" row it was shown with; the row
        // appended below takes its place, so the table has one.
        if (lstKeys.at(i).contains(QLatin1String("Total fluorescence yield")) || lstKeys.at(i) == QLatin1String("Version"))
            continue;
        QString strKey = lstKeys.at(i), strValue = lstValues.at(i);
        strKey.replace(QStringLiteral("Dynamic Range"), QStringLiteral("Min Radiance"));
        strValue.replace(QStringLiteral("Dynamic Range"), QStringLiteral("Min Radiance"));
        oRecord.m_oResultNames << strKey;
        oRecord.m_oResultValues << strValue;
    }
    oRecord.m_oResultNames << QStringLiteral("Version");
    oRecord.m_oResultValues << strProgramVersion;
    // Matrices under either group name; the sequence's are replaced only by a non-empty map.
    // The data-preview mask the result was made with, written again when the result is saved.
    readMask(oFile, &oRecord);
    QMap<int, _SFMatrix> mapMatrices;
    if (oFile.getRegistrationMatrices(kData, &mapMatrices) && !mapMatrices.isEmpty())
        oRecord.m_oRegMatrices = mapMatrices;
    else
        postLogEntry(QStringLiteral("Registration matrices are not present in the ") + m_strAnalysisType
                         + QStringLiteral(" result XML file."),
                     1);
    oRecord.m_oWaveFilterNames = lstSources;
    oRecord.m_lstEmission = lstEm;
    oRecord.m_lstExcitation = lstEx;
    oRecord.m_nImageCount = n;
    strError.clear();
    return true;
}

// ---- Save and load ---------------------------------------------------------------------------

bool CHXSQTOMPalette::saveResultsAs(const QString& strName, bool bOnRequest)
{
    CHXSSequenceDataset* pSequence = currentSequence();
    if (CHXProcess::isProcessInProgress(kAcquisition)) {
        postLogEntry(QStringLiteral("Unable to proceed with saving QTOM results as acquisition is in progress, please try again later."), 2);
        return false;
    }
    if (!pSequence || !m_pShownRecord)
        return false;
    if (pSequence->getSequenceInfoPath().isEmpty()) {
        // A sequence never saved is saved first, where its window asks; the results go next to it.
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        if (!pWindow || pWindow->saveDatasetAs() != HXS_NO_PROBLEM || pSequence->getSequenceInfoPath().isEmpty())
            return false;
    }
    // The index makes the folder once the name is accepted.
    const QString strFolder = xmlFolder();
    CHXResultIndex oIndex(strFolder, CHXResultIndex::tomographyKind(QStringLiteral("QTOM")));
    CHXResultIndex::SavePlan oPlan;
    QString strError;
    auto ask = [this](const QString& strExisting) {
        return CHXSMessageBox::warning(this, CHXUtilityFns::getAppName(),
                                       m_strAnalysisType + QStringLiteral(" results are present under \"") + strExisting
                                           + QStringLiteral("\".\n Do you want to overwrite?"),
                                       QMessageBox::Yes, QMessageBox::No | QMessageBox::Default)
            == QMessageBox::Yes;
    };
    if (!oIndex.planSave(strName, bOnRequest, ask, oPlan, strError)) {
        // A refused name or an unreadable index is told, as a refused rename is.
        if (!strError.isEmpty()) {
            setStatusHint(strError);
            CHXSMessageBox::information(nullptr, QString(), strError, QMessageBox::Ok);
        }
        return false;
    }
    QString strFile;
    CTomoResultProgress oProgress(QStringLiteral("Saving QTOM Analysis..."), kSaveSteps, true);
    if (!oIndex.commitSave(oPlan, [this](const QString& strPath) { return writeResultFile(strPath); }, strFile, strError)) {
        // The box names what failed: the index or the results folder ("Unable to save QTOM
        // analysis data"), the index file once the result was written ("Unable to save analysis
        // data"), else the writing of the result. The index logged its own line already.
        const QString strFailed = m_strAnalysisType + QStringLiteral(" Analysis saving failed.");
        const QString strBox = strError.isEmpty() ? strFailed : strError;
        oProgress.finish(strFailed, 2000);
        setStatusHint(strFailed);
        CHXSMessageBox::information(nullptr, QString(), strBox, QMessageBox::Ok);
        return false;
    }
    oProgress.finish(m_strAnalysisType + QStringLiteral(" Analysis saved successfully."), 1500);
    m_strLastSavedName = oPlan.name;
    if (m_pResultsTabControl)
        m_pResultsTabControl->setResultModifiedFlag(false);
    m_nResultState = 1;
    pSequence->setBTOMResultFilesModified(true);
    refillSavedResults();
    m_pSavedResultsCB->setCurrentIndex(m_pSavedResultsCB->findText(oPlan.name));
    setStatusHint(m_strAnalysisType + QStringLiteral(" Analysis saved successfully."));
    return true;
}

void CHXSQTOMPalette::onClickResultsSave()
{
    const QString strBefore = m_pBTOMResultsLbl->text();
    m_pBTOMResultsLbl->setText(m_strAnalysisType + QStringLiteral(" Results: "));
    // A refused or failed save leaves the label as it was ("(Unsaved)" for a run's result).
    if (!saveResultsAs(m_pSavedResultsCB->currentText(), m_bSavingOnRequest))
        m_pBTOMResultsLbl->setText(strBefore);
}

bool CHXSQTOMPalette::loadResultsNamed(const QString& strName)
{
    CHXSSequenceDataset* pSequence = currentSequence();
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    if (CHXProcess::isProcessInProgress(kAcquisition)) {
        postLogEntry(QStringLiteral("Unable to proceed with loading QTOM results as acquisition is in progress, please try again later."), 2);
        return false;
    }
    if (!pSequence || !pWindow || isAnalysisLocked())
        return false;
    QString strError;
    const QString strPath =
        CHXResultIndex(xmlFolder(), CHXResultIndex::tomographyKind(QStringLiteral("QTOM"))).resultPath(strName, strError);
    if (strPath.isEmpty()) {
        setStatusHint(strError.isEmpty() ? QStringLiteral("Unable to load the QTOM analysis results.") : strError);
        return false;
    }
    // An open data preview closes: its Start would run over the loaded result.
    if (getUniversalAnalysisInterface(m_strSequenceId))
        emit _SignalCancelDataViewtab();
    CTomoResultProgress oProgress(QStringLiteral("Loading QTOM Analysis..."), kLoadSteps, false);
    if (!loadQTOMAnalysisDataFromXML(strPath)) {
        oProgress.finish(m_strAnalysisType + QStringLiteral(" Analysis loading failed."), 2000);
        return false;
    }
    m_pBTOMResultsLbl->setText(m_strAnalysisType + QStringLiteral(" Results: ") + strName + QStringLiteral(" (Loaded)"));
    const QString strDone = m_strAnalysisType + QStringLiteral(" Analysis loaded successfully.");
    oProgress.finish(strDone, 1500);
    setStatusHint(strDone);
    validateInputs();
    pWindow->onSignalUpdatePreference();
    pWindow->activateWindow();
    if (m_pResultsTabControl)
        m_pResultsTabControl->setResultModifiedFlag(false);
    refillSavedResults();
    showResultsNow();
    return true;
}

bool CHXSQTOMPalette::loadQTOMAnalysisDataFromXML(QString strPath)
{
    AnalysisResultXMLWrapper oFile;
    auto pRecord = std::make_unique<QTOMResultRecord>();
    QString strError;
    if (!readResultFile(oFile, strPath, *pRecord, strError, true)) {
        if (!strError.isEmpty())
            setStatusHint(strError);
        return false;
    }
    // The solver the result was made with, when it is loaded and offered; else the default one.
    selectStoredMethod(pRecord->m_strPlugin);
    // The solver takes back its own parameters from the file's input parameters.
    ParamsTabData oStored;
    if (!oFile.getAnalysisParamsData(QStringLiteral("QTOM"), &oStored)
        || !m_oQTOMAnalysis.readAnalysisParamsFromXML(&oFile.m_oReader, QStringLiteral("QTOM")))
        postLogEntry(QStringLiteral("Unable to read QTOM parameters."), 1);
    tomoProgressStep(QStringLiteral("Loading Analysis: Displaying read data..."), 8, kLoadSteps);
    emit _Signal3DSceneChanged(QStringLiteral("QTOM"));
    QThread::yieldCurrentThread();
    // The result is shown only while nobody else holds a permit of the result lock (a run
    // holds them all while it hands its result over). The GUI thread may not block on it, as a
    // holder may need the event loop to let go: it serves events other than the user's until
    // the permits are free, and gives them back at once.
    while (!lockAskSavingResults(kResultPermits)) {
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput, 10);
        QThread::msleep(5);
    }
    unlockAskSavingResults(kResultPermits);
    const bool bLoaded = loadQTOMAnalysis(std::move(pRecord));
    // The fitted organ surfaces stored with the result take their places in the scene.
    if (bLoaded)
        ReadRegisteredSurface(oFile);
    return bLoaded;
}

bool CHXSQTOMPalette::loadQTOMAnalysis(std::unique_ptr<QTOMResultRecord> pRecord)
{
    CHXSSequenceDataset* pSequence = currentSequence();
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    // A result of another sequence, or one whose maps do not fit its own surface, is not shown.
    if (!pRecord || !pWindow || pRecord->m_strSequenceId.toLower() != m_strSequenceId.toLower()
        || pRecord->m_nMeshVertices != int(pRecord->m_oMesh.getNumOfVertices()))
        return false;
    // The shown result is a restored one from here on, also when the record holds no images
    // (the analysis then restores nothing): an earlier run's result is no longer the one shown.
    m_oQTOMAnalysis.m_bResultsComputed = false;
    showRecordScene(*pRecord, pSequence, pWindow, RecordShown::Loaded);

    // The result's parameters come back before its images are ticked: a change of the image
    // unit makes the automatic choice of images again, which would undo the ticks.
    setStatusHint(QStringLiteral("Updating Parameters..."));
    setQTOMParams(pRecord->m_oInputParams);
    // The images the result was made of, ticked with their filters and thresholds.
    if (!pRecord->m_oWaveFilterNames.isEmpty() && m_pSeqWavelengthsLV->topLevelItemCount() > 0) {
        tomoProgressStep(QStringLiteral("Loading QTOM Analysis: Updating image source..."), 11, kLoadSteps);
        const QSignalBlocker oBlock(m_pSeqWavelengthsLV);
        m_pSeqWavelengthsLV->clearSelection();
        if (!pSequence->isMultiViewSequence()) {
            for (int nRow = 0; QTreeWidgetItem* pItem = m_pSeqWavelengthsLV->topLevelItem(nRow); ++nRow) {
                pItem->setCheckState(0, Qt::Unchecked);
                const int nKey = pItem->text(0).toInt();
                for (int i = 0; i < pRecord->m_oWaveFilterNames.size(); ++i) {
                    if (pRecord->m_oWaveFilterNames.at(i).toInt() != nKey)
                        continue;
                    pItem->setCheckState(0, Qt::Checked);
                    if (i < pRecord->m_lstExcitation.size())
                        pItem->setText(1, QStringLiteral("%1").arg(pRecord->m_lstExcitation.at(i)));
                    if (i < pRecord->m_lstEmission.size())
                        pItem->setText(2, QStringLiteral("%1").arg(pRecord->m_lstEmission.at(i)));
                    if (i < pRecord->m_oMinRadiances.size())
                        pItem->setText(3, QString::asprintf("%.2e", double(pRecord->m_oMinRadiances.at(i))));
                    if (i < pRecord->m_oDynamicRanges.size() && pRecord->m_oDynamicRanges.at(i) != 0.0f)
                        pItem->setText(4, QString::asprintf("   %.1f", double(1.0f / pRecord->m_oDynamicRanges.at(i)) * 100.0));
                    pItem->setFlags(pItem->flags() & ~Qt::ItemIsEditable);
                    break;
                }
            }
        }
    }

    showLoadStep(RecordShown::Loaded, " Analysis: Updating other results...", 12, "Updating Results...");
    m_pQTOMResultsLV->clear();
    updateResultsView(pRecord->m_oResultNames, pRecord->m_oResultValues);
    m_oQTOMAnalysis.setDisplayedResultData(m_strSequenceId, pRecord->m_oResultNames, pRecord->m_oResultValues);

    // The tissue and source the result was made with, as far as this library offers them.
    setStatusHint(QStringLiteral("Updating Database Selections..."));
    const bool bTissue = selectStoredTissue(m_pOptHandler, m_pTissuePropsCB, m_plblTissueType, m_lstTissueProps,
                                            pRecord->m_strTissueName);
    const bool bSource = selectStoredSource(m_pSourceModelCB, m_plblSourceType, pRecord->m_strSourceName);
    pSequence->m_oWPQuantData = pRecord->m_oWPQuantData;
    if (m_pOptHandler) {
        // The labels were set above from the stored names; the handler's later notice of the
        // change would show the lists' texts over a stored name that was not found.
        const QSignalBlocker oQuiet(m_pOptHandler);
        SOpticalPropsTabData oOptics;
        oOptics.m_strTissueName = m_pTissuePropsCB->currentText();
        oOptics.m_strSourceName = m_pSourceModelCB->currentText() + QStringLiteral("Em");
        oOptics.m_strPlotName = m_pPlotCB->currentText();
        m_pOptHandler->setOptPropsData(&oOptics);
        m_pOptHandler->setIndexOfRefraction(pRecord->m_oInputParams.m_fIndexOfRefraction);
    }

    // The next data preview starts with the mask and the median filter of the result.
    if (!pRecord->m_oWaveFilterNames.isEmpty()) {
        const CILImage oMask = pRecord->m_oPreviewParams.m_hashImages.value(0);
        if (oMask.getHeight() > 0)
            m_oLoadedMasks.insert(m_strSequenceId, oMask);
        m_oMedianFilterFlags.insert(m_strSequenceId, pRecord->m_oInputParams.m_bMedianFilter);
    }
    showRecordMaps(*pRecord, pSequence, pWindow, 0, RecordShown::Loaded);

    m_pShownRecord = std::move(pRecord);
    m_nResultState = 1;

    // The stored selections that this library does not offer are named.
    QString strMissing;
    if (!bTissue && !bSource) {
        strMissing = QStringLiteral(" Source model and optical property selection not be updated - database not found");
        m_plblSourceType->setText(QStringLiteral("Source: N/A"));
        m_plblTissueType->setText(QStringLiteral("Tissue: N/A"));
    } else if (!bTissue) {
        strMissing = m_pTissuePropsCB->count() == 0
            ? QStringLiteral(" Optical property selection not updated - database not available.")
            : QStringLiteral(" The optical property type selected is not available in the current database.");
        m_plblTissueType->setText(QStringLiteral("Tissue: N/A"));
    } else if (!bSource) {
        strMissing = m_pSourceModelCB->count() == 0
            ? QStringLiteral(" Source model selection not updated - database not available.")
            : QStringLiteral("  Source model selected is not available in the current database.");
        m_plblSourceType->setText(QStringLiteral("Source: N/A"));
    }
    if (!strMissing.isEmpty())
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(), strMissing, QMessageBox::Ok);
    return true;
}

void CHXSQTOMPalette::showLoadStep(RecordShown eHow, const char* pszSuffix, int nStep, const char* pszHint)
{
    if (eHow != RecordShown::Loaded)
        return;
    tomoProgressStep(QStringLiteral("Loading ") + m_strAnalysisType + QLatin1String(pszSuffix), nStep, kLoadSteps);
    setStatusHint(QLatin1String(pszHint));
}

void CHXSQTOMPalette::showRecordScene(QTOMResultRecord& oRecord, CHXSSequenceDataset* pSequence,
                                      CHXSSequenceWindow* pWindow, RecordShown eHow)
{
    // The sources of an earlier result leave the scene.
    if (C3DSGManager* pManager = pSequence->get3DSGManager())
        if (!pManager->get3DSource().isEmpty()) {
            pManager->removeAllSources();
            if (C3DScene* pScene = pWindow->get3DScene() ? pWindow->get3DScene() : pWindow->create3DScene())
                pScene->createSliceDisplayLists();
        }

    showLoadStep(eHow, " Analysis: Updating surface mesh...", 8, "Updating surface mesh...");
    // The surface keeps the colour the user gave this window's surface, else the preference's.
    float afColor[3] = {0.0f, 0.0f, 0.0f};
    const C3DMesh* pShownMesh = pSequence->get3DMesh();
    if (pWindow->isUserSurfaceColorSet() && pShownMesh && !pShownMesh->faceSets().isEmpty()) {
        std::copy_n(pShownMesh->getFaceSetColor(0), 3, afColor);
    } else {
        S3DViewSettings oView;
        CHXPreference::get3DViewPreferences(oView);
        afColor[0] = float(oView.m_o3DSurfaceColor.red()) / 255.0f;
        afColor[1] = float(oView.m_o3DSurfaceColor.green()) / 255.0f;
        afColor[2] = float(oView.m_o3DSurfaceColor.blue()) / 255.0f;
    }
    oRecord.m_oMesh.setFaceSetColor(afColor);
    pSequence->update3DMesh(oRecord.m_oMesh);

    showLoadStep(eHow, " Analysis: Updating source volume...", 9, "Updating source volume...");
    pSequence->update3DVolume(oRecord.m_oVolume);
    // The views of a multi-view sequence are placed as they were for the result.
    if (pSequence->isMultiViewSequence())
        for (auto it = oRecord.m_oRegMatrices.cbegin(); it != oRecord.m_oRegMatrices.cend(); ++it)
            pSequence->setRegistrationMatrix(it.key(), it.value());
}

void CHXSQTOMPalette::showRecordMaps(QTOMResultRecord& oRecord, CHXSSequenceDataset* pSequence,
                                     CHXSSequenceWindow* pWindow, int nMap, RecordShown eHow)
{
    // The solver holds the result's refraction index, median filter and data type, which it
    // writes when the result is saved again; a run sets them anew.
    const int nDataType = oRecord.m_oInputParams.m_nDataType;
    if (m_pSolver) {
        if (m_pSolver->m_pReconInfo)
            m_pSolver->m_pReconInfo->m_fIndexOfRefraction = oRecord.m_oInputParams.m_fIndexOfRefraction;
        m_pSolver->m_oSelectedSeqInfo.m_bMedianFilter = oRecord.m_oInputParams.m_bMedianFilter;
    }
    if (!oRecord.m_oWaveFilterNames.isEmpty()) {
        showLoadStep(eHow, " Analysis: Updating photon density maps...", 13, "Updating photon density maps...");
        m_oQTOMAnalysis.loadAnalysisResults(&oRecord, pSequence->get3DMesh());
        showLoadStep(eHow, " Analysis: Updating results view...", 14, "Updating results view...");
        if (m_pSolver && (nDataType == 1 || nDataType == 3))
            m_pSolver->setMappingImageType(static_cast<EDISPLAYUNIT>(nDataType));
        m_oQTOMAnalysis.applyAnalysisResults(pSequence, pWindow, showsMeasuredMaps(pSequence), nMap);
        m_pPhotonDensityMapsBtn->setEnabled(true);
        m_pExportResultsBtn->setEnabled(true);
    }

    showLoadStep(eHow, " Analysis: Updating 3D view...", 15, "Updating 3D view...");
    pWindow->setWindowState(pWindow->windowState() | Qt::WindowActive);
    if (C3DVolume* pVolume = pWindow->get3DVolume()) {
        pVolume->setResultLoadedStatus(true);
        pWindow->setInterpolatedVoxels(*pVolume);
    }
    pWindow->show3DView();
    setDisplay(false);
    if (C3DScene* pScene = pWindow->get3DScene())
        if (nDataType == 1 || nDataType == 3)
            pScene->setPhotonDensityUnit(nDataType);
    if (eHow == RecordShown::Loaded)
        emit _Signal3DSceneChanged(QStringLiteral("QTOM"));
    update3DScene();
    showTomoResultScene(pWindow);
}

void CHXSQTOMPalette::onClickResultsLoad()
{
    if (CHXProcess::isProcessInProgress(kAcquisition)) {
        postLogEntry(QStringLiteral("Unable to proceed with loading QTOM results as acquisition is in progress, please try again later."), 2);
        return;
    }
    const QString strName = m_pSavedResultsCB->currentText();
    setStatusHint(QStringLiteral("Loading ") + m_strAnalysisType + QStringLiteral(" Analysis..."));
    // An unsaved result may be saved first, under the next automatic name.
    if (m_pResultsTabControl && m_pResultsTabControl->getResultModifiedFlag()
        && CHXSMessageBox::warning(this, CHXUtilityFns::getAppName(), QStringLiteral("Save existing analysis results?"),
                                   QMessageBox::Yes | QMessageBox::Default, QMessageBox::No)
               == QMessageBox::Yes) {
        m_bSavingOnRequest = true;
        onClickResultsSave();
        m_bSavingOnRequest = false;
    }
    CHXSSequenceDataset* pSequence = currentSequence();
    if (!pSequence)
        return;
    if (!pSequence->getSequenceLoadSuccess()) {
        postLogEntry(QStringLiteral("Unable to load the reconstruction results into a partially loaded sequence."), 3);
        return;
    }
    const QString strUnable = QStringLiteral("Unable to load ") + m_strAnalysisType + QStringLiteral(" analysis data");
    const CHXResultIndex oIndex(xmlFolder(), CHXResultIndex::tomographyKind(m_strAnalysisType));
    if (!oIndex.indexReadable()) {
        postLogEntry(QStringLiteral("Unable to load ") + m_strAnalysisType + QStringLiteral(".txt file"), 1);
        CHXSMessageBox::information(nullptr, QString(), strUnable, QMessageBox::Ok);
        return;
    }
    bool bListed = false;
    for (const QString& strListed : oIndex.menuNames())
        bListed = bListed || strListed.compare(strName, Qt::CaseInsensitive) == 0;
    if (!bListed) {
        postLogEntry(QStringLiteral("No results exists with this name."), 3);
        CHXSMessageBox::information(nullptr, QString(), strUnable, QMessageBox::Ok);
        return;
    }
    if (oIndex.storedFileName(strName).isEmpty()) {
        postLogEntry(QStringLiteral("No file exist for this result: %1").arg(QString::fromLatin1(strName.toLatin1())), 3);
        CHXSMessageBox::information(nullptr, QString(), strUnable, QMessageBox::Ok);
        return;
    }
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    const bool bLoaded = loadResultsNamed(strName);
    CHXUtilityFns::restoreCursor();
    if (bLoaded)
        return;
    // The reading named what it could not read in the activity log; the load failed.
    const QString strFailed = m_strAnalysisType + QStringLiteral(" Analysis loading failed.");
    setStatusHint(strFailed);
    CHXSMessageBox::information(nullptr, QString(), strFailed, QMessageBox::Ok);
}
