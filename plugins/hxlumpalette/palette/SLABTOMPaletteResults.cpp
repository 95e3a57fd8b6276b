// The luminescence palette's saved results: the result file written and read back, the index of
// saved results with the sequence (save, load, rename, delete), and the export and copy of the
// result rows.

#include "CHXSSLABTOMPalette.h"

#include "tomopalette/TomoPaletteActions.h"
#include "tomopalette/TomoPreviewGraphics.h"
#include "tomopalette/TomoProgress.h"
#include "tomopalette/TomoResultExport.h"
#include "hxtoolkit/results/CHXResultIndex.h"

#include "hxanalysis/results/AnalysisResultXMLWrapper.h"
#include "hxanalysis/results/HexText.h"
#include "hxanalysis/results/SAnalysisBase.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxanalysis/optprops/HXSOptPropsSelectionWrapper.h"
#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMutexLocker>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Besides appearing in messages, this text is handed to the parameter and volume readers and to
// the index kind, so changing it changes what is looked up in files and in the index, not just
// wording. The element names built by tag() spell the prefix out separately.
const QString kType = QStringLiteral("BTOM");
/// Steps of a result load and a result save on the long-process line.
constexpr int kLoadSteps = 15;
// The writer reports its steps against this total and saveResultsForSequence() opens the progress
// with the same one. In a load, the file reader reports steps 1 to 8 and the display of the record
// carries on from 8 to 15, so a step added to either part has to fit the shared total.
constexpr int kSaveSteps = 9;

// tag(".Data") gives "HX3.0.BTOM.Data". The result rows are the exception: their element is
// "HX.3.0.BTOM.Results", with a dot after HX, and is spelled out by hand in both the writer and
// the reader, so it must not be built with this function.
QString tag(const char* pszRest)
{
    return QStringLiteral("HX3.0.BTOM") + QLatin1String(pszRest);
}

// Looks at direct children only, ignores case, and returns the first match. A null parent has no
// children and gives a null element back, so lookups can be nested without a test at each level;
// the caller checks the last one.
QDomElement childElement(const QDomElement& oParent, const QString& strTag)
{
    for (QDomElement e = oParent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName().compare(strTag, Qt::CaseInsensitive) == 0)
            return e;
    return QDomElement();
}

// The matches keep their document order, which the reader relies on: entry k of the thresholds,
// minimum radiances or ranges belongs to wavelength name k. A null parent gives an empty list.
QList<QDomElement> childElements(const QDomElement& oParent, const QString& strTag)
{
    QList<QDomElement> lst;
    for (QDomElement e = oParent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName().compare(strTag, Qt::CaseInsensitive) == 0)
            lst << e;
    return lst;
}

/// A count attribute: a whole number from 0 to \a nMax.
bool readCount(const QDomElement& e, const QString& strName, qulonglong nMax, qulonglong& n)
{
    // A missing or malformed attribute leaves n at 0 and returns false. Several callers ignore the
    // return value and rely on that 0, so that an absent block reads as a block holding nothing.
    bool bOk = false;
    n = e.attribute(strName).trimmed().toULongLong(&bOk);
    return bOk && n <= nMax;
}

/// The maps' texts are taken as the reader holds them (straight from the file's bytes).
bool readMaps(const CPLXMLReader& oReader, const QDomElement& oBlock, const QString& strEntry, qulonglong nMaps,
              qulonglong nVertices, std::vector<std::vector<float>>& vecMaps)
{
    // The block may hold more entries than nMaps, and the surplus is ignored; fewer is a failure.
    // This test also comes before the allocation below, so the number of maps allocated is backed
    // by elements that exist in the file.
    const QList<QDomElement> lstEntries = childElements(oBlock, strEntry);
    if (qulonglong(lstEntries.size()) < nMaps)
        return false;
    // Decoding goes into a local set that is swapped in at the end, so a failure at any map leaves
    // vecMaps as the caller passed it. Each text has to decode to nVertices values.
    std::vector<std::vector<float>> vecRead(nMaps);
    for (qulonglong i = 0; i < nMaps; ++i)
        if (!HXHexText::decode(oReader.getAttributeText(lstEntries[int(i)], QStringLiteral("Text.Data")), nVertices,
                               vecRead[i]))
            return false;
    vecMaps.swap(vecRead);
    return true;
}

/// The maps of an older file: \a nMaps x \a nVertices entries \a strEntry with one value
/// "Photon.Density" each, every value of the first map first.
bool readValueMaps(const QDomElement& oBlock, const QString& strEntry, qulonglong nMaps, qulonglong nVertices,
                   std::vector<std::vector<float>>& vecMaps)
{
    std::vector<std::vector<float>> vecRead(nMaps);
    // One running element serves all maps and is not reset between them. With 2 maps of 3
    // vertices, elements 0 to 2 fill the first map and elements 3 to 5 the second, so the file
    // must hold the values without a gap or a foreign element in between.
    QDomElement e = oBlock.firstChildElement();
    for (qulonglong i = 0; i < nMaps; ++i) {
        // The count comes from the file: memory grows with the elements actually read.
        vecRead[i].reserve(size_t(std::min<qulonglong>(nVertices, 1 << 16)));
        for (qulonglong v = 0; v < nVertices; ++v, e = e.nextSiblingElement()) {
            // bOk turns true only through toFloat(). A missing element or one with another tag
            // takes the 0.0f branch, leaves bOk false and ends the read, just like a value that is
            // not a number.
            bool bOk = false;
            const float f = e.isNull() || e.tagName().compare(strEntry, Qt::CaseInsensitive) != 0
                ? 0.0f : e.attribute(QStringLiteral("Photon.Density")).trimmed().toFloat(&bOk);
            if (!bOk)
                return false;
            vecRead[i].push_back(f);
        }
    }
    // Reached only when every value of every map was read; until then the caller's maps are
    // untouched.
    vecMaps.swap(vecRead);
    return true;
}

/// The name of a wavelength as the image table knows it: the part before the first ":".
QString imageKey(const QString& strName)
{
    // "620:2" gives "620", and a name without a colon comes back whole. The reader uses the result
    // to look up the peak radiance in m_mapImages.
    return strName.section(QLatin1Char(':'), 0, 0);
}

// Bounds the vertices of a mesh or map and also the pixels of a height map. At 4 bytes a float,
// one map at the limit takes 200 MB, and a count within the limit fits the int in which the record
// keeps it.
constexpr qulonglong kMaxVertices = 50000000ULL;

} // namespace

// ---- Result record --------------------------------------------------------------------------

bool CHXSSLABTOMPalette::getBTOMAnalysis(SBTOMAnalysis* pRecord)
{
    // Gathers from the analysis and the current sequence what the writer needs. All conditions are
    // tested before the first field is set, so a false return leaves the record as it was. The
    // solver's input parameters are not gathered here; the writer takes them straight from the
    // analysis.
    CBTOMAnalysis& a = m_oBTOMAnalysis;
    if (!pRecord || (!a.m_bResultsComputed && !a.m_bResultsLoaded))
        return false;
    CHXSSequenceDataset* pSequence = currentSequence();
    if (!pSequence || !pSequence->get3DMesh())
        return false;
    pRecord->m_strSequenceId = m_strSequenceId;
    // The vertex count is taken from the assigned mesh, not from the maps. The writer later
    // compares the length of each map with it.
    pRecord->m_oMesh = *pSequence->get3DMesh();
    pRecord->m_nMeshVertices = int(pRecord->m_oMesh.getNumOfVertices());
    a.getSelectedWaveFilterNames(pRecord->m_oWaveFilterNames);
    a.getSelectedClickNumbers(pRecord->m_oClickNumbers);
    // For a loaded result the ranges are the ones showRecordMaps() put into the analysis, and the
    // minimum radiance is worked out from them: a peak of 1e6 with a dynamic range of 20 gives
    // 5e4. A range of 0 gives 0 instead of a division by zero.
    if (a.m_bResultsLoaded) {
        for (const QString& strName : pRecord->m_oWaveFilterNames) {
            const float fDynamic = a.getDynamicRange(strName);
            pRecord->m_oDynamicRanges << fDynamic;
            pRecord->m_oMinRadiances << (fDynamic != 0.0f ? a.m_mapImages.value(strName).peakRadiance / fDynamic : 0.0f);
        }
    } else {
        a.getSelectedDynamicRanges(pRecord->m_oDynamicRanges);
        a.getSelectedMinRadiance(pRecord->m_oMinRadiances);
    }
    // These two names are set by showRecordMaps() from the loaded file. Saving a loaded result
    // therefore keeps its stored database names, even when the library here does not offer them.
    pRecord->m_strTissueName = a.m_strTissueDatabase;
    pRecord->m_strSourceName = a.m_strSourceDatabase;
    pRecord->m_oRegMatrices = pSequence->getRegistrationMatrices();
    // Either set of maps may be absent. The record then keeps its empty list, and the writer
    // refuses it unless no wavelength is selected.
    if (const auto* pMeasured = a.measuredMaps())
        pRecord->m_oMeasuredMaps = *pMeasured;
    if (const auto* pSimulated = a.simulatedMaps())
        pRecord->m_oSimulatedMaps = *pSimulated;
    // The original voxels are taken and not the window's volume, whose intensities setDisplay()
    // divides by the quantification factor while cells are shown. Saving that volume would store
    // values in the display unit.
    if (C3DVolume* pVolume = pSequence->getOriginalVoxels())
        pRecord->m_oVolume = *pVolume;
    pRecord->m_oPreviewParams = a.m_oDataPreviewParams;
    pRecord->m_oResultNames = a.m_strResultNames;
    pRecord->m_oResultValues = a.m_strResultValues;
    pRecord->m_oWPQuantData = pSequence->m_oWPQuantData;
    // One map is expected for each selected filter name, so the names decide how many maps the
    // writer demands and writes.
    pRecord->m_nImageCount = pRecord->m_oWaveFilterNames.size();
    return true;
}

bool CHXSSLABTOMPalette::saveBTOMAnalysisDataToXML(const QString& strPath)
{
    // Everything that can be checked in memory is checked before the file is created, so an
    // incomplete result leaves no file behind from here. From then on the elements are written in
    // nesting order, and each open tag needs its matching close.
    SBTOMAnalysis oRecord;
    AnalysisResultXMLWrapper oWrapper;
    // The steps show on the status bar's long-process line; the save runs to its end.
    const auto step = [](const QString& strText, int nStep) { tomoProgressStep(strText, nStep, kSaveSteps); };
    step(QStringLiteral("Saving ") + kType + QStringLiteral(" analysis: Saving analysis settings..."), 1);
    setStatusHint(QStringLiteral("Saving ") + kType + QStringLiteral(" Analysis..."));
    if (!getBTOMAnalysis(&oRecord)) {
        postLogEntry(QStringLiteral("Unable to get BTOM analysis data."), 3);
        return false;
    }
    // The writer below gets a bare pointer and nVertices for each map, so a shorter map would be
    // read past its end. Longer maps pass and are cut to nVertices values.
    const size_t nVertices = size_t(oRecord.m_nMeshVertices);
    const size_t nMaps = size_t(oRecord.m_nImageCount);
    if (oRecord.m_oMeasuredMaps.size() < nMaps || oRecord.m_oSimulatedMaps.size() < nMaps)
        return false;
    for (size_t i = 0; i < nMaps; ++i)
        if (oRecord.m_oMeasuredMaps[i].size() < nVertices || oRecord.m_oSimulatedMaps[i].size() < nVertices)
            return false;
    // The version written here decides how the file is read back: the loader takes "2.0" as arrays
    // held in text, and accepts no version besides this one and "1.0".
    if (!oWrapper.createXMLFile(strPath, QStringLiteral("2.0"))) {
        postLogEntry(QStringLiteral("Unable to create xml file to save ") + kType + QStringLiteral(" analysis data."), 3);
        return false;
    }
    saveVersionInformation(oWrapper);
    step(QStringLiteral("Saving ") + kType + QStringLiteral(" analysis: Saving mesh data..."), 2);
    saveMesh(oWrapper, &oRecord);
    saveMask(oWrapper, &oRecord);
    oWrapper.writeOpenTag(tag(".Data"));
    step(QStringLiteral("Saving analysis: Saving ") + kType + QStringLiteral(" settings..."), 3);
    ReconstructionBase* pSolver = m_oBTOMAnalysis.m_p3DReconGuard ? m_oBTOMAnalysis.m_p3DReconGuard.data()
                                                                   : m_oBTOMAnalysis.m_p3DRecon;
    // The solver's name is written as an attribute even when it is empty. The loader hands it to
    // selectStoredMethod() before it reads the parameters nested in this block.
    oWrapper.writeOpenTag(tag(".Parameters"), QStringLiteral("PluginName"),
                          pSolver ? pSolver->m_strMethodName : QString());
    if (pSolver)
        m_oBTOMAnalysis.saveAnalysisParamsToXML(oWrapper.m_pWriter, tag(".Input.Parameters"));
    oWrapper.closeOpenTag(tag(".Parameters"));
    oWrapper.writeOpenTag(tag(".SequenceID"));
    oWrapper.writeAtomTag(tag(".SequenceID.Name"), QStringLiteral("SequenceID"), oRecord.m_strSequenceId);
    oWrapper.closeOpenTag(tag(".SequenceID"));
    {
        // Both numbers are equal for a file written here, since the map count was taken from the
        // filter names. The loader still treats them apart: Views, when not 0, gives the number of
        // names, and Count the number of maps.
        QStringList lstNames{QStringLiteral("Count"), QStringLiteral("Views")};
        QStringList lstValues{QString::number(nMaps), QString::number(oRecord.m_oWaveFilterNames.size())};
        oWrapper.writeOpenTag(tag(".Wavelengths"), lstNames, lstValues);
        for (const QString& s : oRecord.m_oWaveFilterNames)
            oWrapper.writeAtomTag(tag(".Wavelength.Name"), QStringLiteral("Wavelength"), s);
        oWrapper.closeOpenTag(tag(".Wavelengths"));
    }
    // The file holds the reciprocal of the dynamic range: 20 is written as 0.05. A range of 0 is
    // written as 0, which the loader turns back into 0. With six significant digits a range of 3
    // becomes 0.333333 and reads back as about 3.000003.
    oWrapper.writeOpenTag(tag(".Threshold.Data"), QStringLiteral("Count"), int(oRecord.m_oDynamicRanges.size()));
    for (float f : oRecord.m_oDynamicRanges)
        oWrapper.writeAtomTag(tag(".Threshold"), QStringLiteral("Threshold"),
                              QString::number(double(f != 0.0f ? 1.0f / f : 0.0f), 'g', 6));
    oWrapper.closeOpenTag(tag(".Threshold.Data"));
    // The click numbers carry a count of their own; neither the writer nor the loader compares it
    // with the number of wavelengths.
    oWrapper.writeOpenTag(tag(".ClickNumber"), QStringLiteral("Count"), int(oRecord.m_oClickNumbers.size()));
    for (const QString& s : oRecord.m_oClickNumbers)
        oWrapper.writeAtomTag(tag(".ClickNumber.Name"), QStringLiteral("ClickNumber"), s);
    oWrapper.closeOpenTag(tag(".ClickNumber"));
    oWrapper.writeOpenTag(tag(".Optical.Properties"));
    {
        QStringList lstNames{QStringLiteral("Source.Database"), QStringLiteral("Tissue.Database")};
        QStringList lstValues{oRecord.m_strSourceName, oRecord.m_strTissueName};
        oWrapper.writeAtomTag(tag(".Optical.Properties.Data"), lstNames, lstValues);
    }
    oWrapper.closeOpenTag(tag(".Optical.Properties"));
    if (CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId)) {
        // A sequence without a well plate name writes no quantification block. The step is
        // reported in both cases, so the progress does not skip a number.
        if (!pSequence->m_oWPQuantData.WellPlateName.isEmpty()) {
            step(QStringLiteral("Saving analysis: Saving well plate quantification parameters..."), 4);
            saveWellPlateQuantification(oWrapper, &oRecord);
        } else {
            step(QStringLiteral("Saving analysis: No well plate quantification parameters..."), 4);
        }
    }
    // The first pass writes the simulated maps as step 5, the second the measured ones as step 6.
    // Both blocks state the same vertex and map counts; the loader takes the vertex count from the
    // simulated block and requires the measured one to agree.
    for (int nSet = 0; nSet < 2; ++nSet) {
        step(nSet == 0 ? QStringLiteral("Saving analysis: Saving photon density maps : Simulated...")
                       : QStringLiteral("Saving analysis: Saving photon density maps : Measured..."),
             5 + nSet);
        const char* pszBlock = nSet == 0 ? ".Simulated.Photon.Density" : ".Measured.Photon.Density";
        const auto& vecMaps = nSet == 0 ? oRecord.m_oSimulatedMaps : oRecord.m_oMeasuredMaps;
        QStringList lstNames{QStringLiteral("Total.Vertices"), QStringLiteral("Total.WaveLengths")};
        QStringList lstValues{QString::number(nVertices), QString::number(nMaps)};
        oWrapper.writeOpenTag(tag(pszBlock) + QStringLiteral(".Data"), lstNames, lstValues);
        for (size_t i = 0; i < nMaps; ++i)
            oWrapper.writeHexAtomTag(tag(pszBlock) + QStringLiteral(".Values"), QStringLiteral("Text.Data"),
                                     vecMaps[i].data(), nVertices);
        oWrapper.closeOpenTag(tag(pszBlock) + QStringLiteral(".Data"));
    }
    step(QStringLiteral("Saving analysis: Saving source volume data..."), 7);
    QString strType = kType;
    saveVolumeData(oWrapper, &oRecord, strType);
    step(QStringLiteral("Saving analysis: Saving ") + kType + QStringLiteral(" analysis results..."), 8);
    // Names and values are parallel lists. value(i) gives an empty text when the values are fewer
    // than the names, so each name still gets a row and the stored Count stays true, which the
    // loader insists on.
    oWrapper.writeOpenTag(tag(".Results"), QStringLiteral("Count"), int(oRecord.m_oResultNames.size()));
    for (int i = 0; i < oRecord.m_oResultNames.size(); ++i) {
        QStringList lstNames{QStringLiteral("Key"), QStringLiteral("Value")};
        QStringList lstValues{oRecord.m_oResultNames[i], oRecord.m_oResultValues.value(i)};
        oWrapper.writeAtomTag(QStringLiteral("HX.3.0.BTOM.Results"), lstNames, lstValues);
    }
    oWrapper.closeOpenTag(tag(".Results"));
    {
        // The block is written even when there are no matrices, with a total of 0. On loading, an
        // empty set is logged and the sequence keeps its own matrices.
        QStringList lstNames{QStringLiteral("Total.Mat.Elems"), QStringLiteral("Total.Matrices")};
        QStringList lstValues{QStringLiteral("16"), QString::number(oRecord.m_oRegMatrices.size())};
        oWrapper.writeOpenTag(tag(".Reg.Mats"), lstNames, lstValues);
        oWrapper.setRegistrationMatrices(tag(".Reg.Mats"), oRecord.m_oRegMatrices);
        oWrapper.closeOpenTag(tag(".Reg.Mats"));
    }
    oWrapper.closeOpenTag(tag(".Data"));
    // The registered surface goes after the closed data element, as a sibling of it and not inside
    // it. The loader likewise reads it apart, as its last step.
    saveRegisteredSurface(oWrapper);
    oWrapper.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
    // The results of the single writes are not looked at here; what close() returns is what
    // commitSave() gets to know about the writing.
    return oWrapper.close();
}

bool CHXSSLABTOMPalette::loadBTOMAnalysisDataFromXML(const QString& strPath)
{
    // The file is read into a local record first, and the method, the solver's settings and the
    // scene are changed only after the final checks. An early return therefore costs the user
    // nothing that was shown. Most blocks that are merely absent are logged, while blocks that
    // contradict their own counts end the load.
    const QString strUnreadable = QStringLiteral("Unable to read analysis data.");
    AnalysisResultXMLWrapper oWrapper;
    tomoProgressStep(QStringLiteral("Loading BTOM Analysis: Reading XML file..."), 1, kLoadSteps);
    // The container's document is read once and serves both its own readers and the blocks here;
    // the arrays' texts are decoded straight from the file's bytes.
    oWrapper.m_oReader.setLongHexValues(CPLXMLReader::LongHexValues::KeptInText);
    const QDomElement oRoot = oWrapper.loadXMLFile(strPath) ? oWrapper.m_oReader.getRootElement() : QDomElement();
    if (oRoot.isNull()) {
        setStatusHint(strUnreadable);
        return false;
    }
    // The stored selection is shown in this list, and the radiances are worked out from the images
    // the palette currently knows, so a palette without images cannot take a result.
    if (m_pSeqWavelengthsLV->topLevelItemCount() < 1) {
        postLogEntry(QStringLiteral("No images can be selected. Unable to read the result file."), 1);
        return false;
    }
    // "1.0" files hold the mesh, the maps and the volume element by element; "2.0" as text.
    const QString strFileVersion = oRoot.attribute(QStringLiteral("Version"), QStringLiteral("1.0"));
    // A root without a Version attribute counts as "1.0". The flag picks the reading of the mesh,
    // the maps and the volume below; the other blocks are read the same way for both forms.
    const bool bOldForm = strFileVersion.compare(QLatin1String("1.0"), Qt::CaseInsensitive) == 0;
    if (!bOldForm && strFileVersion.compare(QLatin1String("2.0"), Qt::CaseInsensitive) != 0) {
        setStatusHint(strUnreadable);
        return false;
    }
    QString strVersion;
    readVersionInformation(oWrapper, strVersion);
    // Kept until the result rows are read, where it is added as the last row.
    strVersion = versionRowText(strVersion);

    SBTOMAnalysis oRecord;
    tomoProgressStep(QStringLiteral("Loading BTOM analysis: Reading mesh surface..."), 2, kLoadSteps);
    setStatusHint(QStringLiteral("Reading mesh surface..."));
    if (bOldForm) {
        // The limit is tested before the count is narrowed to int on the line that stores it.
        if (!oRecord.m_oMesh.loadFromXML(&oWrapper) || oRecord.m_oMesh.getNumOfVertices() > kMaxVertices) {
            setStatusHint(QStringLiteral("Unable to read mesh information."));
            return false;
        }
        oRecord.m_nMeshVertices = int(oRecord.m_oMesh.getNumOfVertices());
    } else if (!readMesh(oWrapper, &oRecord)) {
        return false;
    }
    // Without its data element the file names no solver (the default is chosen) and no
    // parameters: the parameter read refuses it. The file's solver and its parameters are taken
    // into the palette only once the whole file has been read and fits the sequence: a load that
    // fails leaves the method and the solver's settings the user had.
    const QDomElement oData = childElement(oRoot, tag(".Data"));
    // These parameters stay in the record and are used when it is displayed, for the parameter
    // controls and the median filter flag. The solver gets its own settings from a second read,
    // near the end of this method.
    if (!oWrapper.getAnalysisParamsData(kType, &oRecord.m_oInputParams)) {
        postLogEntry(QStringLiteral("Unable to read analysis parameters."), 1);
        return false;
    }
    // A missing ID is only logged at this point, but the record then keeps an empty one and is
    // refused by the comparison with the palette's sequence further down.
    const QDomElement oSequenceId = childElement(childElement(oData, tag(".SequenceID")), tag(".SequenceID.Name"));
    if (oSequenceId.hasAttribute(QStringLiteral("SequenceID")))
        oRecord.m_strSequenceId = oSequenceId.attribute(QStringLiteral("SequenceID"));
    else
        postLogEntry(QStringLiteral("Unable to read sequence ID."), 1);
    const QDomElement oWaves = childElement(oData, tag(".Wavelengths"));
    if (oWaves.isNull())
        postLogEntry(QStringLiteral("Unable to read wavelength information."), 1);
    // Both counts start at 0, so a missing wavelength block yields no names and no maps instead of
    // stopping here. The map blocks must then also declare 0 maps.
    qulonglong nCount = 0, nViews = 0;
    readCount(oWaves, QStringLiteral("Count"), 1024, nCount);
    readCount(oWaves, QStringLiteral("Views"), 1024, nViews);
    const QList<QDomElement> lstWaveNames = childElements(oWaves, tag(".Wavelength.Name"));
    // With Views 4 and Count 2, four names are read but two maps are expected. A file without
    // Views uses Count for both.
    const qulonglong nNames = nViews ? nViews : nCount;
    if (qulonglong(lstWaveNames.size()) < nNames) {
        setStatusHint(QStringLiteral("Unable to read wavelength information."));
        return false;
    }
    for (qulonglong i = 0; i < nNames; ++i)
        oRecord.m_oWaveFilterNames << lstWaveNames[int(i)].attribute(QStringLiteral("Wavelength"));
    const QDomElement oThresholds = childElement(oData, tag(".Threshold.Data"));
    const QDomElement oMinRadiances = childElement(oData, tag(".Min.Radiance.Data"));
    const QDomElement oDynamicRanges = childElement(oData, tag(".Dynamic.Range.Data"));
    // Three forms are accepted, the threshold first. Whichever applies, one range and one minimum
    // radiance are added per wavelength name, also for unusable values, because both lists are
    // later read by the index of the name.
    if (!oThresholds.isNull()) {
        const QList<QDomElement> lstThresholds = childElements(oThresholds, tag(".Threshold"));
        for (int k = 0; k < oRecord.m_oWaveFilterNames.size(); ++k) {
            // The peak comes from the image currently loaded in the palette, not from the file.
            // With a peak of 1e6 and a stored threshold of 0.05, the range becomes 20 and the
            // minimum radiance 5e4.
            const float fPeak = m_oBTOMAnalysis.m_mapImages.value(imageKey(oRecord.m_oWaveFilterNames[k])).peakRadiance;
            bool bOk = false;
            const float t = k < lstThresholds.size() ? lstThresholds[k].attribute(QStringLiteral("Threshold")).toFloat(&bOk) : 0.0f;
            // A threshold that is missing, unreadable or 0 gives a range of 0, which marks the
            // range as unknown; the minimum radiance then becomes 0 as well.
            const float fDynamic = bOk && t != 0.0f ? 1.0f / t : 0.0f;
            oRecord.m_oDynamicRanges << fDynamic;
            oRecord.m_oMinRadiances << (fDynamic != 0.0f ? fPeak / fDynamic : 0.0f);
        }
    } else if (!oMinRadiances.isNull() || !oDynamicRanges.isNull()) {
        // Older files: the minimum radiance of each image, or else its dynamic range.
        const QList<QDomElement> lstMin = childElements(oMinRadiances, tag(".Min.Radiance"));
        const QList<QDomElement> lstRange = childElements(oDynamicRanges, tag(".Dynamic.Range"));
        for (int k = 0; k < oRecord.m_oWaveFilterNames.size(); ++k) {
            QString strKey = imageKey(oRecord.m_oWaveFilterNames[k]);
            // Reduces the name to a whole number for the table lookup: "620 nm" and "620.5nm" both
            // become "620", as the conversion drops the fraction. A name without "nm" is looked up
            // as it stands.
            if (strKey.contains(QLatin1String("nm")))
                strKey = QString::number(qlonglong(strKey.remove(QLatin1String("nm")).trimmed().toDouble()));
            const float fPeak = m_oBTOMAnalysis.m_mapImages.value(strKey).peakRadiance;
            bool bMin = false, bRange = false;
            float fMin = k < lstMin.size() ? lstMin[k].attribute(QStringLiteral("MinRadiance")).toFloat(&bMin) : 0.0f;
            float fDynamic = 0.0f;
            // A readable minimum radiance makes the range unnecessary. Without one the range must
            // be readable, and here, unlike with thresholds, a missing value ends the load.
            if (!bMin) {
                fDynamic = k < lstRange.size() ? lstRange[k].attribute(QStringLiteral("DynRange")).toFloat(&bRange) : 0.0f;
                if (!bRange) {
                    setStatusHint(QStringLiteral("Unable to read dynamic range information."));
                    return false;
                }
                fMin = 0.0f;
            }
            // Whichever value was read gives the other: a minimum of 5e4 under a peak of 1e6 gives
            // a range of 20, and a range of 20 gives 5e4. When neither is other than 0, both stay
            // 0 and nothing is divided by 0.
            if (fMin != 0.0f)
                fDynamic = fPeak / fMin;
            else
                fMin = fDynamic != 0.0f ? fPeak / fDynamic : 0.0f;
            oRecord.m_oDynamicRanges << fDynamic;
            oRecord.m_oMinRadiances << fMin;
        }
    } else {
        // The load goes on with both lists empty. Later reads use value(k), which gives 0 past the
        // end, so the filters then show a minimum radiance of 0.
        postLogEntry(QStringLiteral("Unable to read dynamic range information."), 1);
    }
    const QDomElement oClicks = childElement(oData, tag(".ClickNumber"));
    if (oClicks.isNull()) {
        postLogEntry(QStringLiteral("Unable to read image number information"), 1);
    } else {
        // A block without a readable Count keeps 0, so none of its names are taken. Names beyond
        // the count are ignored, while too few end the load.
        qulonglong nClicks = 0;
        readCount(oClicks, QStringLiteral("Count"), 1024, nClicks);
        const QList<QDomElement> lstClicks = childElements(oClicks, tag(".ClickNumber.Name"));
        if (qulonglong(lstClicks.size()) < nClicks) {
            setStatusHint(QStringLiteral("Unable to get image number information."));
            return false;
        }
        for (qulonglong i = 0; i < nClicks; ++i)
            oRecord.m_oClickNumbers << lstClicks[int(i)].attribute(QStringLiteral("ClickNumber"));
    }
    const QDomElement oOptics = childElement(childElement(oData, tag(".Optical.Properties")), tag(".Optical.Properties.Data"));
    if (oOptics.isNull())
        postLogEntry(QStringLiteral("Unable to read optical properties."), 1);
    // Attributes of a null element read as empty texts. The display of the record finds no
    // database for an empty name and says so to the user.
    oRecord.m_strSourceName = oOptics.attribute(QStringLiteral("Source.Database"));
    oRecord.m_strTissueName = oOptics.attribute(QStringLiteral("Tissue.Database"));
    // The outcome is not tested, so a file without well plate data goes on loading.
    readWellPlateQuantification(oWrapper, &oRecord);
    tomoProgressStep(QStringLiteral("Loading well plate quantification parameters..."), 3, kLoadSteps);

    // Older files may hold the height map of the surface; nothing shows it any more, it is only
    // kept with the read result.
    setStatusHint(QStringLiteral("Reading height map image..."));
    const QDomElement oHeightMap = childElement(oData, tag(".HeightMap.Data"));
    if (oHeightMap.isNull()) {
        postLogEntry(QStringLiteral("Height map image is not present in the ") + kType + QStringLiteral(" result XML file"), 1);
    } else {
        qulonglong nWidth = 0, nHeight = 0;
        readCount(oHeightMap, QStringLiteral("Width"), kMaxVertices, nWidth);
        readCount(oHeightMap, QStringLiteral("Height"), kMaxVertices, nHeight);
        // A width or height of 0 or without a readable value means no image, and the load goes on.
        // Once both are given, the pixels must be there: 640 by 480 needs 307200 values, and
        // anything else ends the load.
        if (nWidth > 0 && nHeight > 0) {
            const QDomElement oPixels = childElement(oHeightMap, tag(".HeightMap.Pixel"));
            std::vector<float> vecPixels;
            if (oPixels.isNull() || nWidth * nHeight > kMaxVertices
                || !HXHexText::decode(oWrapper.m_oReader.getAttributeText(oPixels, QStringLiteral("Text.Data")),
                                      nWidth * nHeight, vecPixels)) {
                setStatusHint(QStringLiteral("Unable to read height map image."));
                return false;
            }
            if (!oRecord.m_oHeightMap.initWithData(HXS_DT_FLOAT, long(nWidth), long(nHeight), vecPixels.data())) {
                setStatusHint(QStringLiteral("Unable to read height map image."));
                return false;
            }
        }
    }

    tomoProgressStep(QStringLiteral("Loading BTOM analysis: Reading photon density maps..."), 4, kLoadSteps);
    setStatusHint(QStringLiteral("Reading photon density maps..."));
    for (int nSet = 0; nSet < 2; ++nSet) {
        const QString strBlock = tag(nSet == 0 ? ".Simulated.Photon.Density" : ".Measured.Photon.Density");
        const QString strUnreadableMaps = nSet == 0 ? QStringLiteral("Unable to read simulated photon density information.")
                                                    : QStringLiteral("Unable to read measured photon density information.");
        if (nSet == 1)
            tomoProgressStep(QStringLiteral("Loading BTOM analysis: reading measured photon densities..."), 5, kLoadSteps);
        const QDomElement oBlock = childElement(oData, strBlock + QStringLiteral(".Data"));
        if (oBlock.isNull())
            postLogEntry(strUnreadableMaps, 1);
        // For an absent block both counts stay 0. The log entry above is then followed by a
        // refusal, unless the file declared no wavelengths either.
        qulonglong nMaps = 0, nVertices = 0;
        readCount(oBlock, QStringLiteral("Total.WaveLengths"), 1024, nMaps);
        readCount(oBlock, QStringLiteral("Total.Vertices"), kMaxVertices, nVertices);
        if (nSet == 0) {
            // The simulated maps give the vertex count of both sets of maps; whether it fits the
            // mesh is checked once the whole record is read.
            if (nMaps != nCount) {
                setStatusHint(QStringLiteral("Data mismatch in # of wavelengths"));
                return false;
            }
            // With no maps the count of the mesh is kept, and the measured block, which is
            // compared next, has to state that same number.
            if (nMaps > 0 && nVertices > 0)
                oRecord.m_nMeshVertices = int(nVertices);
        } else if (nMaps != nCount || nVertices != qulonglong(oRecord.m_nMeshVertices)) {
            setStatusHint(QStringLiteral("Data mismatch in number of wave lengths or number of vertices."));
            return false;
        }
        // The old form stores one ".Value" element per vertex, the new one a ".Values" element per
        // map. Both readers fill the target only on success.
        if (!(bOldForm ? readValueMaps(oBlock, strBlock + QStringLiteral(".Value"), nMaps, nVertices,
                                       nSet == 0 ? oRecord.m_oSimulatedMaps : oRecord.m_oMeasuredMaps)
                       : readMaps(oWrapper.m_oReader, oBlock, strBlock + QStringLiteral(".Values"), nMaps, nVertices,
                                  nSet == 0 ? oRecord.m_oSimulatedMaps : oRecord.m_oMeasuredMaps))) {
            setStatusHint(strUnreadableMaps);
            return false;
        }
    }
    tomoProgressStep(QStringLiteral("Loading BTOM analysis: Reading source volume..."), 6, kLoadSteps);
    setStatusHint(QStringLiteral("Reading source volume..."));
    // The old form is read by the volume itself from the wrapper's document, the new one through
    // the wrapper into the record. Either failure ends the load, since a result without its source
    // volume cannot be shown.
    QString strType = kType;
    if (bOldForm ? !oRecord.m_oVolume.loadFromXML(&oWrapper, kType) : !readVolumeData(oWrapper, &oRecord, strType)) {
        setStatusHint(QStringLiteral("Unable to read source volume data."));
        return false;
    }
    tomoProgressStep(QStringLiteral("Loading BTOM analysis: Reading results..."), 7, kLoadSteps);
    setStatusHint(QStringLiteral("Reading results output..."));
    const QDomElement oResults = childElement(oData, tag(".Results"));
    if (oResults.isNull())
        postLogEntry(QStringLiteral("Unable to read ") + kType + QStringLiteral(" results output."), 1);
    // The block names how many rows it holds: each of them must be there (a block that names no
    // count gives the rows it holds).
    const QList<QDomElement> lstRows = childElements(oResults, QStringLiteral("HX.3.0.BTOM.Results"));
    // A Count that is unreadable or above 100000 is treated like a missing one: all rows found are
    // taken. Rows beyond a valid count are left out.
    qulonglong nRows = 0;
    if (!oResults.isNull() && !readCount(oResults, QStringLiteral("Count"), 100000, nRows))
        nRows = qulonglong(lstRows.size());
    if (qulonglong(lstRows.size()) < nRows) {
        setStatusHint(QStringLiteral("Unable to read analysis results output."));
        return false;
    }
    for (const QDomElement& e : lstRows.mid(0, int(nRows))) {
        if (!e.hasAttribute(QStringLiteral("Key"))) {
            setStatusHint(QStringLiteral("Unable to read analysis results output."));
            return false;
        }
        QString strKey = e.attribute(QStringLiteral("Key"));
        QString strValue = e.attribute(QStringLiteral("Value"));
        // Rows with this text are dropped and do not reach the results view.
        if (strKey.contains(QLatin1String("Total source flux")))
            continue;
        // An older row is turned into the present form. With a peak of 1e6, "Dynamic Range (620)"
        // with the value 20 becomes "Min Radiance (620)" with "5.00e+04". The image name is the
        // text between the first "(" and the next ")", cut at a colon. A value of 0 or one that is
        // not a number gives 0.
        if (strKey.contains(QLatin1String("Dynamic Range"))) {
            const QString strName = imageKey(strKey.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0));
            const float fPeak = m_oBTOMAnalysis.m_mapImages.value(strName).peakRadiance;
            const float fValue = strValue.toFloat();
            strKey.replace(QLatin1String("Dynamic Range"), QLatin1String("Min Radiance"));
            strValue = QString::asprintf("%.2e", double(fValue != 0.0f ? fPeak / fValue : 0.0f));
        }
        oRecord.m_oResultNames << strKey;
        oRecord.m_oResultValues << strValue;
    }
    // Appended after the loop, so it is not part of the rows counted from the file.
    oRecord.m_oResultNames << QStringLiteral("Version");
    oRecord.m_oResultValues << strVersion;
    readMask(oWrapper, &oRecord);
    // The matrices stored with the result; an empty read leaves the sequence's own.
    if (!oWrapper.getRegistrationMatrices(tag(".Data"), &oRecord.m_oRegMatrices) || oRecord.m_oRegMatrices.isEmpty())
        postLogEntry(QStringLiteral("Registration matrices are not present in the ") + kType + QStringLiteral(" result XML file."), 1);
    // The number of maps, which may differ from the number of names when Views was given.
    oRecord.m_nImageCount = int(nCount);
    // The last gate before the palette changes. The sequence IDs are compared without regard to
    // case, and the vertex count, by now the one stated by the maps, must match the mesh: maps of
    // 4998 values cannot colour a mesh of 5000 vertices. The caller reports the failure.
    if (oRecord.m_strSequenceId.toLower() != m_strSequenceId.toLower()
        || oRecord.m_nMeshVertices != int(oRecord.m_oMesh.getNumOfVertices()))
        return false;
    // The file's method is selected before the parameters are read, so that they meet the solver
    // they were stored for. The former name is remembered to undo the selection should that read
    // fail.
    const QString strMethodBefore = m_BTOMmethod->currentText();
    selectStoredMethod(childElement(oData, tag(".Parameters")).attribute(QStringLiteral("PluginName")));
    if (!m_oBTOMAnalysis.readAnalysisParamsFromXML(&oWrapper.m_oReader, kType)) {
        postLogEntry(QStringLiteral("Unable to read analysis parameters."), 1);
        // The former method is brought back only if there was one and the selection really changed
        // it; otherwise there is nothing to undo.
        if (!strMethodBefore.isEmpty() && m_BTOMmethod->currentText() != strMethodBefore)
            UpdateReconMethod(strMethodBefore);
        return false;
    }
    tomoProgressStep(QStringLiteral("Loading BTOM analysis: Displaying read data..."), 8, kLoadSteps);
    emit _Signal3DSceneChanged(kType);
    // The height map may be moved out of the record afterwards because nothing below uses it. When
    // the display is refused, the map kept from an earlier load stays.
    const bool bLoaded = loadBTOMAnalysis(&oRecord);
    if (bLoaded)
        m_oLoadedHeightMap = std::move(oRecord.m_oHeightMap);
    // Read after the record was displayed, because that step replaces the sequence's mesh. It runs
    // whether or not the display succeeded, and does not change the returned result.
    ReadRegisteredSurface(oWrapper);
    return bLoaded;
}

bool CHXSSLABTOMPalette::loadBTOMAnalysis(SBTOMAnalysis* pRecord)
{
    // Applies a complete record to the window and the palette: scene, filter list, result rows,
    // databases, maps, then parameters. The tests of sequence and mesh are made here again, so the
    // method can be handed a record that did not come through the file reader.
    CHXSSequenceDataset* pSequence = currentSequence();
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    if (!pRecord || !pSequence || !pWindow)
        return false;
    // A result of another sequence, or one whose maps do not fit its mesh, is not applied.
    if (pRecord->m_strSequenceId.toLower() != m_strSequenceId.toLower()
        || pRecord->m_nMeshVertices != int(pRecord->m_oMesh.getNumOfVertices()))
        return false;
    // Comes first because showRecordMaps() takes the mesh back from the sequence, and by then it
    // must be the stored one that the maps belong to.
    showRecordScene(*pRecord, pSequence, pWindow, RecordShown::Loaded);
    CBTOMAnalysis& a = m_oBTOMAnalysis;

    // The filter list shows the stored selection with its minimum radiances.
    if (!pRecord->m_oWaveFilterNames.isEmpty() && m_pSeqWavelengthsLV->topLevelItemCount() > 0) {
        showLoadStep(RecordShown::Loaded, QStringLiteral("Loading BTOM analysis: updating wavelengths..."), 11, QString());
        // Checking and editing the items would otherwise emit the list's change signals for each
        // filter, while only part of the selection is restored.
        const QSignalBlocker oBlock(m_pSeqWavelengthsLV);
        m_pSeqWavelengthsLV->clearSelection();
        // Every filter is unchecked first, so the list ends with the stored selection and no
        // leftover from before. A stored name is applied only if the list shows it and its image
        // is known; other names are passed over without a message.
        for (int i = 0; i < m_pSeqWavelengthsLV->topLevelItemCount(); ++i) {
            QTreeWidgetItem* pItem = m_pSeqWavelengthsLV->topLevelItem(i);
            pItem->setCheckState(0, Qt::Unchecked);
            for (int k = 0; k < pRecord->m_oWaveFilterNames.size(); ++k) {
                const QString& strName = pRecord->m_oWaveFilterNames[k];
                if (strName.toLower() != pItem->text(0).toLower() || !a.m_mapImages.contains(pItem->text(0)))
                    continue;
                pItem->setCheckState(0, Qt::Checked);
                const float fMin = pRecord->m_oMinRadiances.value(k);
                const float fPeak = a.m_mapImages.value(pItem->text(0)).peakRadiance;
                // Column 1 shows the minimum radiance and column 2 its share of the peak in
                // percent: 5e4 of 1e6 shows as 5.0. A peak of 0 shows 0.0 instead of dividing by
                // it.
                pItem->setText(1, QString::number(double(fMin), 'e', 2));
                pItem->setText(2, QStringLiteral("   %1").arg(fPeak != 0.0f ? double(fMin / fPeak * 100.0f) : 0.0, 0, 'f', 1));
                // The restored values are fixed for the checked filters; editing is taken away
                // from the item, its other flags stay.
                pItem->setFlags(pItem->flags() & ~Qt::ItemIsEditable);
                break;
            }
        }
    }

    showLoadStep(RecordShown::Loaded, QStringLiteral("Loading BTOM/GA analysis: Updating other results..."), 12,
                 QStringLiteral("Updating results..."));
    m_pBTOMResultsLV->clear();
    updateResultsView(pRecord->m_oResultNames, pRecord->m_oResultValues);
    // The analysis gets the same rows as the view.
    a.setDisplayedResultData(m_strSequenceId, pRecord->m_oResultNames, pRecord->m_oResultValues);

    // The stored tissue and source selected, as far as the library offers them.
    setStatusHint(QStringLiteral("Updating database selections..."));
    // Both outcomes are kept for the message at the end, so that a missing database does not stop
    // the result from being shown.
    const bool bTissue = selectStoredTissue(pRecord->m_strTissueName);
    const bool bSource = selectStoredSource(pRecord->m_strSourceName);
    // Must be set before showRecordMaps(), whose call of setDisplay() takes the measure type and
    // the quantification factor from the sequence. Set later, the volume would be shown in the
    // unit of the former data.
    pSequence->m_oWPQuantData = pRecord->m_oWPQuantData;
    // The two selections above were made with the signals of the boxes blocked, so nothing
    // connected to those signals has run. The selected properties are therefore read and set again
    // explicitly.
    if (m_pOptHandler) {
        SOpticalPropsTabData oData;
        m_pOptHandler->getSelectedOptProps(&oData);
        m_pOptHandler->setOptPropsData(&oData);
    }

    // The next data preview starts with the mask and the median filter of the result.
    if (!pRecord->m_oWaveFilterNames.isEmpty()) {
        // A mask is kept only if image 0 exists and has a width; otherwise the one remembered for
        // this sequence stays. The median filter flag is replaced in any case.
        if (pRecord->m_oPreviewParams.m_hashImages.contains(0) && pRecord->m_oPreviewParams.m_hashImages.value(0).getWidth() > 0)
            m_oLoadedMasks.insert(m_strSequenceId, pRecord->m_oPreviewParams.m_hashImages.value(0));
        m_oMedianFilterFlags.insert(m_strSequenceId, pRecord->m_oInputParams.m_bMedianFilter);
    }
    // Index 0 shows the first wavelength of the restored result.
    showRecordMaps(*pRecord, pSequence, pWindow, 0, RecordShown::Loaded);
    setStatusHint(QStringLiteral("Updating parameters..."));
    setBTOMParams(pRecord->m_oInputParams);

    // The stored databases that the library here does not offer are named.
    QString strMismatch;
    // Four cases: both found leaves the message empty, both missing gives one common text, and a
    // single miss tells an empty box (no database) from a box that just lacks the stored name. The
    // labels say N/A although a box may still show another entry.
    if (!bTissue && !bSource) {
        strMismatch = QStringLiteral(" Source model and optical property selection not updated - database not available.");
        m_plblSourceType->setText(QStringLiteral("Source: N/A"));
        m_plblTissueType->setText(QStringLiteral("Tissue: N/A"));
    } else if (!bSource) {
        strMismatch = m_pSourceModelCB->count() == 0
            ? QStringLiteral(" Source model selection not updated - database not available.")
            : QStringLiteral(" Source model selection not available in the current database.");
        m_plblSourceType->setText(QStringLiteral("Source: N/A"));
    } else if (!bTissue) {
        strMismatch = m_pTissuePropsCB->count() == 0
            ? QStringLiteral(" Optical property selection not updated - database not available.")
            : QStringLiteral(" Optical property selection not available in the current database.");
        m_plblTissueType->setText(QStringLiteral("Tissue: N/A"));
    }
    // An answer preset in m_eTestSaveAnswer stands for a run without a user, so the box is left
    // out and the load does not wait.
    if (!strMismatch.isEmpty() && m_eTestSaveAnswer == QMessageBox::NoButton)
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(), strMismatch, QMessageBox::Ok);
    SLABTOMTabWidget->setCurrentIndex(2);
    return true;
}

void CHXSSLABTOMPalette::showLoadStep(RecordShown eHow, const QString& strText, int nStep, const QString& strHint)
{
    // The scene and map methods below take the way a record is shown as an argument. Any value
    // other than Loaded keeps them silent, as the step numbers make sense only within a load. An
    // empty hint leaves the status hint as it is.
    if (eHow != RecordShown::Loaded)
        return;
    tomoProgressStep(strText, nStep, kLoadSteps);
    if (!strHint.isEmpty())
        setStatusHint(strHint);
}

void CHXSSLABTOMPalette::showRecordScene(SBTOMAnalysis& oRecord, CHXSSequenceDataset* pSequence,
                                         CHXSSequenceWindow* pWindow, RecordShown eHow)
{
    // The sources of an earlier result leave the scene and its slices.
    C3DSGManager* pManager = pSequence->get3DSGManager();
    // The slices are rebuilt after the removal, since their display lists were made with the
    // sources still present.
    if (pManager && !pManager->get3DSource().isEmpty()) {
        pManager->removeAllSources();
        if (C3DScene* pScene = pWindow->get3DScene())
            pScene->createSliceDisplayLists();
    }
    showLoadStep(eHow, QStringLiteral("Loading BTOM Analysis: Updating surface..."), 8, QStringLiteral("Updating surface mesh..."));
    // The stored surface is shown in the colour the window shows its surface in: the one the user
    // chose in this window, else the user's preferred surface colour.
    if (pWindow->isUserSurfaceColorSet()) {
        // The colour has to be read before update3DMesh() replaces the current mesh, and it is
        // copied into an array so that nothing points into that mesh afterwards. Without a current
        // mesh or colour, the stored surface keeps its own.
        const C3DMesh* pCurrent = pSequence->get3DMesh();
        if (const float* pColor = pCurrent ? pCurrent->getFaceSetColor(0) : nullptr) {
            const float afColor[3] = {pColor[0], pColor[1], pColor[2]};
            oRecord.m_oMesh.setFaceSetColor(afColor);
        }
    } else {
        S3DViewSettings oView;
        CHXPreference::get3DViewPreferences(oView);
        const QColor& oSurface = oView.m_o3DSurfaceColor;
        // The preference holds 0 to 255 per channel, the mesh takes 0 to 1: 128 becomes about
        // 0.502.
        const float afColor[3] = {float(oSurface.red()) / 255.0f, float(oSurface.green()) / 255.0f,
                                  float(oSurface.blue()) / 255.0f};
        oRecord.m_oMesh.setFaceSetColor(afColor);
    }
    // The mesh goes into the sequence with its colour already set, so the surface does not first
    // appear in the colour from the file.
    pSequence->update3DMesh(oRecord.m_oMesh);
    showLoadStep(eHow, QStringLiteral("Loading BTOM Analysis: Updating source volume..."), 9,
                 QStringLiteral("Updating source volume..."));
    pSequence->update3DVolume(oRecord.m_oVolume);
    // The views of a multi-view result are registered as they were for it; a file that holds no
    // matrices leaves the sequence's own, which its runs need. A run asks for the matrices as soon
    // as one of its images is a multi-view acquisition, also in a sequence whose other members
    // (its structured-light click) are not: the record's matrices are restored for such a sequence
    // too, or the loaded result could not be reconstructed again.
    const QList<CHXSDataset*> lstMembers = pSequence->getDatasets();
    const bool bMultiView = pSequence->isMultiViewSequence()
        || std::any_of(lstMembers.cbegin(), lstMembers.cend(), [](const CHXSDataset* p) { return p && p->isMultiViewDataset(); });
    // Matrices are set one by one under their keys; those the sequence holds under other keys are
    // not removed, and an empty set changes nothing.
    if (bMultiView)
        for (auto it = oRecord.m_oRegMatrices.cbegin(); it != oRecord.m_oRegMatrices.cend(); ++it)
            pSequence->setRegistrationMatrix(it.key(), it.value());
}

void CHXSSLABTOMPalette::showRecordMaps(SBTOMAnalysis& oRecord, CHXSSequenceDataset* pSequence,
                                        CHXSSequenceWindow* pWindow, int nMap, RecordShown eHow)
{
    // Without wavelengths there are no maps to show; the method then leaves the analysis, the
    // volume and the buttons as they are.
    if (oRecord.m_oWaveFilterNames.isEmpty())
        return;
    CBTOMAnalysis& a = m_oBTOMAnalysis;
    showLoadStep(eHow, QStringLiteral("Loading BTOM analysis: Updating photon density maps..."), 13,
                 QStringLiteral("Updating photon density maps..."));
    // Set before the results are loaded into the analysis; getBTOMAnalysis() reads them from there
    // when the result is saved again.
    a.m_strTissueDatabase = oRecord.m_strTissueName;
    a.m_strSourceDatabase = oRecord.m_strSourceName;
    a.loadAnalysisResults(&oRecord, pSequence->get3DMesh());
    // Ranges missing from the record become 0. getBTOMAnalysis() later asks for these ranges by
    // name and works out the minimum radiances from them.
    for (int k = 0; k < oRecord.m_oWaveFilterNames.size(); ++k)
        a.setDynamicRange(oRecord.m_oDynamicRanges.value(k), oRecord.m_oWaveFilterNames[k]);

    showLoadStep(eHow, QStringLiteral("Loading BTOM analysis: Updating results view..."), 14,
                 QStringLiteral("Updating results view..."));
    pWindow->setActiveTab(QStringLiteral("3D View"));
    // The 3D view was made the active tab just before, and the maps are applied to it: measured or
    // simulated as the palette shows them for this sequence, starting with wavelength nMap.
    a.applyAnalysisResults(pSequence, pWindow, showsMeasuredMaps(pSequence), nMap);
    m_pPhotonDensityMapsBtn->setEnabled(true);
    m_pExportResultsBtn->setEnabled(true);

    // The restored volume is drawn: the scene, its slices and the 3D tools follow it.
    showLoadStep(eHow, QStringLiteral("Loading BTOM analysis: Updating 3D view..."), 15, QStringLiteral("Updating 3D view..."));
    if (C3DVolume* pVolume = pSequence->get3DVolume()) {
        // The restored volume becomes the window's reference voxels. This has to precede
        // setDisplay(), which computes the shown intensities from that reference and would
        // otherwise fill the new volume with values of the former result.
        pVolume->setResultLoadedStatus(true);
        pWindow->setInterpolatedVoxels(*pVolume);
    }
    pWindow->show3DView();
    // No refresh is asked for, because the scene is brought up by the call that follows.
    setDisplay(false);
    showTomoResultScene(pWindow);
}

bool CHXSSLABTOMPalette::selectStoredTissue(const QString& strStored)
{
    // An empty name would be found in every text, since contains() is true for an empty argument,
    // so it is ruled out before any comparison.
    if (strStored.isEmpty())
        return false;
    // The stored name as users know it: the display name of an alias whose library name it
    // holds, or whose display name holds it.
    QString strName = strStored;
    if (m_pOptHandler) {
        // The first entry that fits ends the search, and a QHash has no defined order, so the
        // result is clear only while a single alias fits the stored name. Without a handler or a
        // fitting alias the stored name itself is used.
        const QHash<QString, QString>& oTable = m_pOptHandler->tissueNameTable();
        for (auto it = oTable.cbegin(); it != oTable.cend(); ++it) {
            if (strStored.contains(it.value(), Qt::CaseInsensitive) || it.key().contains(strStored, Qt::CaseInsensitive)) {
                strName = it.key();
                break;
            }
        }
    }
    const QSignalBlocker oBlock(m_pTissuePropsCB);
    // The listed text has to be part of the name, not the other way round, and the first one in
    // list order is taken. The signals stay blocked until the method returns, which covers the
    // refill of the box below too.
    for (int i = 0; i < m_pTissuePropsCB->count(); ++i) {
        if (strName.contains(m_pTissuePropsCB->itemText(i), Qt::CaseInsensitive)) {
            m_pTissuePropsCB->setCurrentIndex(i);
            m_plblTissueType->setText(QStringLiteral("Tissue: <i>%1</i>").arg(m_pTissuePropsCB->currentText()));
            return true;
        }
    }
    // The box does not offer the tissue, but the library may know it under a name that is not
    // listed. The box is then refilled with the display names plus this one name at the end, which
    // is why the last index is selected.
    for (const QString& strLibrary : qAsConst(m_lstTissueNames)) {
        if (!strName.contains(strLibrary, Qt::CaseInsensitive))
            continue;
        m_pTissuePropsCB->clear();
        if (m_pOptHandler)
            m_pTissuePropsCB->addItems(m_pOptHandler->tissueNameTable().keys());
        m_pTissuePropsCB->addItem(strLibrary);
        m_pTissuePropsCB->setCurrentIndex(m_pTissuePropsCB->count() - 1);
        m_plblTissueType->setText(QStringLiteral("Tissue: <i>%1</i>").arg(strLibrary));
        return true;
    }
    return false;
}

bool CHXSSLABTOMPalette::selectStoredSource(const QString& strStored)
{
    if (strStored.isEmpty())
        return false;
    const QSignalBlocker oBlock(m_pSourceModelCB);
    // The longest listed name that the stored one holds, so that "Firefly 25C" is not taken for
    // "Firefly".
    int nBest = -1;
    // An entry replaces the best one only if it is longer, so of two equally long matches the
    // earlier stays. The test for nBest below 0 comes first and keeps itemText() from being asked
    // for index -1.
    for (int i = 0; i < m_pSourceModelCB->count(); ++i)
        if (strStored.contains(m_pSourceModelCB->itemText(i), Qt::CaseInsensitive)
            && (nBest < 0 || m_pSourceModelCB->itemText(i).size() > m_pSourceModelCB->itemText(nBest).size()))
            nBest = i;
    // Unlike for the tissue, the box is not extended: a source that is not listed stays unselected
    // and the current choice remains.
    if (nBest < 0)
        return false;
    m_pSourceModelCB->setCurrentIndex(nBest);
    m_plblSourceType->setText(QStringLiteral("Source: <i>%1</i>").arg(m_pSourceModelCB->currentText()));
    return true;
}

// ---- The shown unit ----------------------------------------------------------------------

void CHXSSLABTOMPalette::setDisplay(bool bRefresh)
{
    // Sets the unit in the scene and the tool panel, then recomputes the shown voxels to match it.
    // Without a window there is nothing to set; without a scene the voxels are still updated.
    CHXSSequenceDataset* pSequence = currentSequence();
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    if (!pWindow)
        return;
    C3DScene* pScene = pWindow->get3DScene();
    // A colour scale shared by the shown 3D sequences is left as it is.
    if (pScene && CHXProcess::isAggregatedMaxMinColorScaleUsedInAllDisplayed3DSequences())
        return;
    // The well plate data of the sequence decide the unit. A load must have stored them before
    // this method is called.
    const bool bCells = pSequence->m_oWPQuantData.MeasureType == QLatin1String("Cells");
    if (pScene)
        pScene->setDisplayPhotonUnit(bCells ? QStringLiteral("cells") : QStringLiteral("photons/sec"));
    if (CHXSToolInfo* pInfo = pWindow->getToolInfo()) {
        S3DControls* p3D = pInfo->get3DControls();
        // This is a reference, so assigning to it changes the unit held by the tool panel. While
        // source voxels are selected and cells are not shown, the direction is reversed: the panel
        // keeps its unit and the scene takes it over.
        QString& strUnit = p3D->get3DVolumeMeasurement()->strPowerUnit;
        if (bCells)
            strUnit = QStringLiteral("cells");
        else if (p3D->m_strCurrentSource.contains(QLatin1String("SourceVoxels"))) {
            if (pScene)
                pScene->setDisplayPhotonUnit(strUnit);
        } else
            strUnit = QStringLiteral(" photons/sec");
    }
    // The shown values come from the reconstructed ones kept with the window, so switching the
    // unit back and forth never compounds.
    C3DVolume* pVolume = pWindow->get3DVolume();
    C3DVolume* pReconstructed = pWindow->getInterpolatedVoxels();
    // A divider of 1 gives the reconstructed values themselves. For cells it is the stored factor:
    // an intensity of 4e5 with a factor of 200 shows as 2000. A factor that is not a number, or is
    // 0 or less, leaves the voxels untouched.
    float fDivider = 1.0f;
    bool bFactor = true;
    if (bCells)
        fDivider = pSequence->m_oWPQuantData.QuantificationFactor.toFloat(&bFactor);
    if (pVolume && pReconstructed && pVolume->isValid() && pReconstructed->isValid() && bFactor && fDivider > 0.0f) {
        // The two volumes may differ in length, so only the part present in both is used.
        const size_t nCount = std::min(pVolume->voxels().size(), pReconstructed->voxels().size());
        std::vector<C3DVolume::Voxel> vecShown(nCount);
        float fMin = std::numeric_limits<float>::max(), fMax = std::numeric_limits<float>::lowest();
        for (size_t i = 0; i < nCount; ++i) {
            // Everything but the intensity is taken from the shown voxel; only the intensity comes
            // from the reconstructed one.
            vecShown[i] = pVolume->voxels()[i];
            vecShown[i].intensity = pReconstructed->voxels()[i].intensity / fDivider;
            fMin = std::min(fMin, vecShown[i].intensity);
            fMax = std::max(fMax, vecShown[i].intensity);
        }
        // The new extremes go in together with the voxels, as the former range belongs to the
        // former unit.
        pVolume->loadVoxelData(pVolume->getVoxelSize(), static_cast<unsigned long>(nCount), vecShown.data(), fMin, fMax);
    }
    // Redrawn only on request and while the 3D view is in front; the load passes false and shows
    // the scene itself.
    if (bRefresh && pScene && pWindow->getCurrentTabName() == QLatin1String("3D View"))
        pWindow->update3DView();
}

// ---- Storage with the sequence --------------------------------------------------------------

void CHXSSLABTOMPalette::askToSaveExistingResults()
{
    // The request of a sequence before its window closes or it is edited. The palette holds an
    // unsaved result of its current sequence only (it asks before another one becomes current):
    // the request of another sequence, whose window closed while this one is in front, leaves
    // that result as it is, neither asked about nor saved into a folder that is not closing.
    if (auto* pAsking = qobject_cast<CHXSSequenceDataset*>(sender()))
        if (pAsking->getSequenceID().compare(m_strSequenceId, Qt::CaseInsensitive) != 0)
            return;
    // Also reached when no sequence is the sender, since the cast then gives null and the test
    // above is skipped. The question offers no Cancel here, because this slot has no way to hand a
    // refusal back.
    askToSaveExistingResults(false);
}

// A result counts as open only while rows are shown and the tab control marks them as modified.
// Both a save and a load clear that mark, so neither a stored nor a freshly loaded result leads to
// a question.
bool CHXSSLABTOMPalette::holdsUnansweredResult() const
{
    // After No to All to another window's question nothing more is asked and the result stays.
    return m_pBTOMResultsLV->topLevelItemCount() != 0 && m_pResultsTabControl
        && m_pResultsTabControl->getResultModifiedFlag() && !CHXUtilityFns::getNoToAllClicked();
}

// True means that the caller may go on: nothing was open, or the result was saved or given up.
// False means that the result is still there and the caller should stay with the present sequence.
bool CHXSSLABTOMPalette::askToSaveExistingResults(bool bWithCancel)
{
    if (!holdsUnansweredResult())
        return true;
    const bool bCloseAll = CHXUtilityFns::getCloseAllClicked();
    // The third button is Cancel if the caller can be held back, else No to All while all windows
    // are being closed, else none.
    const int nThird = bWithCancel ? int(QMessageBox::Cancel) : bCloseAll ? int(QMessageBox::NoToAll) : 0;
    // The flag is false while the question is open and is set back on every way out below. It is
    // changed under the mutex, so a new return added after the first call must set it back as
    // well.
    const auto setAskFinished = [](CHXSSLABTOMPalette* pPalette, bool bFinished) {
        QMutexLocker oLock(&processWindowMutex());
        pPalette->m_bAcceptSequenceChange = bFinished;
    };
    setAskFinished(this, false);
    // A preset answer takes the place of the box; NoButton means that none is preset and the user
    // is asked.
    int nAnswer = m_eTestSaveAnswer;
    if (nAnswer == QMessageBox::NoButton)
        nAnswer = CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                                          QStringLiteral("Save the %1 results  for sequence [%2]?").arg(kType, m_strSequenceId),
                                          QMessageBox::Yes, QMessageBox::No | QMessageBox::Default, nThird);
    // The result goes only after a good save, No or No to All: Cancel, a closed box and a failed
    // save keep it, still unsaved.
    bool bDone = nAnswer == QMessageBox::No || (nAnswer == QMessageBox::NoToAll && nThird == QMessageBox::NoToAll);
    if (nAnswer == QMessageBox::Yes) {
        // The flag makes the save plan use an automatic name instead of the text in the box. It is
        // cleared right after the call, whatever its outcome, so that the next save by hand uses
        // the typed name.
        m_bAutoResultName = true;
        bDone = saveResultsForSequence(m_strSequenceId);
        m_bAutoResultName = false;
        if (!bDone) {
            setAskFinished(this, true);
            return false;
        }
    }
    // Reached for Cancel or a closed box. Unlike a failed save, which returned above, this is
    // recorded as a cancel for others to see.
    if (!bDone) {
        setAskFinished(this, true);
        CHXSMessageBox::setCancelClicked(true);
        return false;
    }
    // Remembered for the whole application: holdsUnansweredResult() reads it, so no further window
    // asks.
    if (nAnswer == QMessageBox::NoToAll)
        CHXUtilityFns::setNoToAllClicked(true);
    clear_BTOM_AnalysisResults();
    setAskFinished(this, true);
    return true;
}

bool CHXSSLABTOMPalette::saveResultsForSequence(QString strSequenceId, QString /*strPath*/)
{
    // The path is not used; the results folder follows from the sequence itself.
    return saveResultsForSequence(strSequenceId);
}

bool CHXSSLABTOMPalette::saveResultsForSequence(const QString& strSequenceId)
{
    // Stores the present result in three stages: plan (name and overwriting), commit (file and
    // index), then the marks that the result is saved. Each failure returns before those marks are
    // touched, so the result stays modified.
    if (CHXProcess::isProcessInProgress(4096)) {
        postLogEntry(QStringLiteral("Unable to proceed with saving BTOM results - acquisition is in progress. Try again later."), 2);
        return false;
    }
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strSequenceId);
    if (!pSequence)
        return false;
    if (pSequence->getSequenceInfoPath().isEmpty()) {
        // A sequence never saved is saved first, where its window asks.
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        // The path is asked for again after the save, as the results folder below is built from it
        // and an empty one would point elsewhere.
        if (!pWindow || pWindow->saveDatasetAs() != HXS_NO_PROBLEM || pSequence->getSequenceInfoPath().isEmpty())
            return false;
    }
    // No separator is added: the info path serves as a prefix, and "XML" is appended to it
    // directly.
    const QString strFolder = pSequence->getSequenceInfoPath() + QStringLiteral("XML");
    CHXResultIndex oIndex(strFolder, CHXResultIndex::tomographyKind(kType));
    CHXResultIndex::SavePlan oPlan;
    QString strError;
    const auto askOverwrite = [this](const QString& strName) {
        // Three sources of an answer, in this order: a batch refuses, a preset answer counts as
        // consent only if it is Yes, and otherwise the user is asked, with No as the default
        // button.
        if (m_bBatchRunning) {
            // Nobody is there to answer: the saved result of that name stays.
            postLogEntry(kType + QStringLiteral(" results are present under \"") + strName
                             + QStringLiteral("\"; the batch does not overwrite them."),
                         2);
            return false;
        }
        if (m_eTestSaveAnswer != QMessageBox::NoButton)
            return m_eTestSaveAnswer == QMessageBox::Yes;
        return CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                                       kType + QStringLiteral(" results are present under \"") + strName
                                           + QStringLiteral("\".\n Overwrite?"),
                                       QMessageBox::Yes, QMessageBox::No | QMessageBox::Default)
            == QMessageBox::Yes;
    };
    // A refusal without an error text, such as a declined overwrite, returns quietly because the
    // user already knows. The plan is made before the data are locked, so its question does not
    // appear over a locked palette.
    if (!oIndex.planSave(m_pSavedResultsCB->currentText(), m_bAutoResultName, askOverwrite, oPlan, strError)) {
        // A refused name or an unreadable index is told, as a refused rename is; a batch logs it.
        if (!strError.isEmpty()) {
            setStatusHint(strError);
            if (m_bBatchRunning)
                postLogEntry(strError, 2);
            else if (m_eTestSaveAnswer == QMessageBox::NoButton)
                CHXSMessageBox::information(nullptr, QString(), strError, QMessageBox::Ok);
        }
        return false;
    }
    lockAnalysisData(true);
    QString strFile;
    bool bSaved = false;
    {
        // The braces end the progress before the data are unlocked and before a message box can
        // open. The index calls back with the path to write, and the file name and any error text
        // come out through the last two arguments.
        CTomoResultProgress oProgress(statusHint(), kSaveSteps, true);
        bSaved = oIndex.commitSave(oPlan, [this](const QString& strPath) { return saveBTOMAnalysisDataToXML(strPath); },
                                   strFile, strError);
    }
    lockAnalysisData(false);
    if (!bSaved) {
        // The box names what failed: the index or the results folder ("Unable to save BTOM
        // analysis data"), the index file once the result was written ("Unable to save analysis
        // data"), else the writing of the result.
        const QString strFailed = kType + QStringLiteral(" Analysis saving failed.");
        // An empty error text means that the index had nothing to say, so the general text is
        // used. The status hint shows the general text in either case.
        const QString strBox = strError.isEmpty() ? strFailed : strError;
        setStatusHint(strFailed);
        if (m_bBatchRunning)
            postLogEntry(strBox, 2);
        else if (m_eTestSaveAnswer == QMessageBox::NoButton)
            CHXSMessageBox::information(nullptr, QString(), strBox, QMessageBox::Ok);
        return false;
    }
    // From here the result counts as saved: clearing the modified mark keeps the palette from
    // asking about it again. The name is remembered as the plan settled it, which with automatic
    // naming differs from the text in the box.
    pSequence->setBTOMResultFilesModified(true);
    m_strLastSavedName = oPlan.name;
    if (m_pResultsTabControl) {
        m_pResultsTabControl->setResultModifiedFlag(false);
        m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceId);
    }
    // Searched after the saved results were updated, so that a new name can be found. If it is not
    // listed, the selection stays.
    const int nIndex = m_pSavedResultsCB->findText(oPlan.name);
    if (nIndex >= 0)
        m_pSavedResultsCB->setCurrentIndex(nIndex);
    m_pBTOMResultsLbl->setText(QStringLiteral("BTOM Results: ") + oPlan.name);
    setStatusHint(kType + QStringLiteral(" Analysis saved successfully."));
    return true;
}

void CHXSSLABTOMPalette::onClickResultsSave()
{
    if (m_bAnalysisLocked || m_strSequenceId.isEmpty())
        return;
    // A refused or failed save leaves the result as it was, and the label saying so.
    const QString strShown = m_pBTOMResultsLbl->text();
    // The label names no result while the save runs. On success saveResultsForSequence() fills in
    // the final name, and on failure the former text is put back.
    m_pBTOMResultsLbl->setText(QStringLiteral("BTOM Results: "));
    if (!saveResultsForSequence(m_strSequenceId)) {
        m_pBTOMResultsLbl->setText(strShown);
        return;
    }
    if (CHXSSequenceDataset* pSequence = currentSequence())
        pSequence->setBTOMResultFilesModified(true);
    if (m_pResultsTabControl) {
        m_pResultsTabControl->setResultModifiedFlag(false);
        m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceId);
    }
}

void CHXSSLABTOMPalette::onClickResultsLoad()
{
    if (m_bAnalysisLocked || m_strSequenceId.isEmpty())
        return;
    if (CHXProcess::isProcessInProgress(4096)) {
        postLogEntry(QStringLiteral("Unable to proceed with loading BTOM results - acquisition in progress. Try again later."), 2);
        return;
    }
    // Read before the question about the unsaved result: saving that one selects its new name in
    // this same box, and the load would otherwise fetch the result just saved.
    const QString strName = m_pSavedResultsCB->currentText();
    setStatusHint(QStringLiteral("Loading ") + kType + QStringLiteral(" Analysis..."));
    // An unsaved result may be saved first, under the next automatic name.
    if (m_pResultsTabControl && m_pResultsTabControl->getResultModifiedFlag()) {
        // Asked only while the shown rows are marked as modified. After No the load goes on and
        // replaces them.
        int nAnswer = m_eTestSaveAnswer;
        if (nAnswer == QMessageBox::NoButton)
            nAnswer = CHXSMessageBox::warning(QApplication::activeWindow(), CHXUtilityFns::getAppName(),
                                              QStringLiteral("Save Analysis results?"),
                                              QMessageBox::Yes | QMessageBox::Default, QMessageBox::No);
        if (nAnswer == QMessageBox::Yes) {
            m_bAutoResultName = true;
            onClickResultsSave();
            m_bAutoResultName = false;
        }
    }
    // Fetched only now, after the question and a possible save, and not held across them.
    CHXSSequenceDataset* pSequence = currentSequence();
    if (!pSequence)
        return;
    if (!pSequence->getSequenceLoadSuccess()) {
        postLogEntry(QStringLiteral("Unable to load the reconstruction results into a partially loaded sequence."), 3);
        return;
    }
    const QString strFailed = QStringLiteral("Unable to load ") + kType + QStringLiteral(" analysis data");
    // Every failure is named in the status hint, on the long-process line and in a box.
    const auto report = [this](const QString& strText, QWidget* pParent) {
        // Takes back the wait cursor that is set just before the checks below. Each failing check
        // calls it once and then returns, while the success path restores the cursor itself at the
        // end.
        setStatusHint(strText);
        CHXProcess::endLongProcess(strText, 2000, static_cast<tag_eLongProcessTypes>(1));
        CHXUtilityFns::restoreCursor();
        if (m_bBatchRunning)
            postLogEntry(strText, 2);
        else if (m_eTestSaveAnswer == QMessageBox::NoButton)
            CHXSMessageBox::information(pParent, QString(), strText, QMessageBox::Ok);
    };
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    const CHXResultIndex oIndex(xmlFolder(), CHXResultIndex::tomographyKind(kType));
    // The checks narrow down step by step: readable index, listed name, stored file name, path
    // inside the folder, file on disk. Nothing in the palette has changed up to there, so a
    // failure keeps the shown result.
    if (!oIndex.indexReadable()) {
        postLogEntry(QStringLiteral("Unable to load ") + kType + QStringLiteral(".txt file"), 1);
        report(strFailed, this);
        return;
    }
    bool bListed = false;
    // Names are compared without regard to case, so the typed text need not match the listed
    // spelling.
    for (const QString& strListed : oIndex.menuNames())
        bListed = bListed || strListed.compare(strName, Qt::CaseInsensitive) == 0;
    if (!bListed) {
        postLogEntry(QStringLiteral("No results exist with this name."), 3);
        report(strFailed, this);
        return;
    }
    const QString strStored = oIndex.storedFileName(strName);
    if (strStored.isEmpty()) {
        postLogEntry(QStringLiteral("No result file exist for this result: %1").arg(QString::fromLatin1(strName.toLatin1())), 3);
        report(strFailed, this);
        return;
    }
    // A stored name that names no file inside the results folder names none on disk.
    const QString strPath = oIndex.confinedPath(strStored);
    if (strPath.isEmpty() || !QFileInfo(strPath).isFile()) {
        report(kType + QStringLiteral(" Analysis loading failed. Result file is not available on disk"), nullptr);
        return;
    }
    if (getUniversalAnalysisInterface(m_strSequenceId))
        emit _SignalCancelDataViewtab();
    lockAnalysisData(true);
    bool bLoaded = false;
    {
        // The braces end the progress before the palette is unlocked and before a failure is
        // reported. The step total is the one the reader and the display methods report against.
        CTomoResultProgress oProgress(statusHint(), kLoadSteps, false);
        bLoaded = loadBTOMAnalysisDataFromXML(strPath);
    }
    lockAnalysisData(false);
    // Set for both outcomes, so a failed load does not leave the state of an earlier one.
    m_nResultState = bLoaded ? 1 : 0;
    if (!bLoaded) {
        // The reader named what it could not read in the activity log; the load failed.
        report(kType + QStringLiteral(" Analysis loading failed."), nullptr);
        return;
    }
    // Runs after the unlocking, on the inputs the load has just restored.
    validateInputs();
    if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence)) {
        pWindow->onSignalUpdatePreference();
        pWindow->activateWindow();
    }
    // renameSelectedResult() compares the label with exactly this wording and the " (Loaded)"
    // ending, so the two places must change together.
    m_pBTOMResultsLbl->setText(kType + QStringLiteral(" Results: ") + strName + QStringLiteral(" (Loaded)"));
    const QString strDone = kType + QStringLiteral(" Analysis loaded successfully.");
    setStatusHint(strDone);
    CHXProcess::endLongProcess(strDone, 1500, static_cast<tag_eLongProcessTypes>(1));
    if (m_pResultsTabControl) {
        // The shown result is the one on disk, so there is nothing to ask about when it is closed
        // or replaced.
        m_pResultsTabControl->setResultModifiedFlag(false);
        m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceId);
    }
    // The active window may be of another kind or absent; the cast then gives null and the
    // quantification box is left alone. Otherwise the first entry containing the window's current
    // quantification is selected.
    if (auto* pActive = qobject_cast<CHXSSequenceWindow*>(CHXSChildWindow::getActiveChildWnd())) {
        const QString strQuantification = pActive->getCurrentQuantification();
        if (!strQuantification.isEmpty())
            for (int i = 0; i < m_pWPQuantResultCB->count(); ++i)
                if (m_pWPQuantResultCB->itemText(i).contains(strQuantification, Qt::CaseInsensitive)) {
                    m_pWPQuantResultCB->setCurrentIndex(i);
                    break;
                }
    }
    CHXUtilityFns::restoreCursor();
}

void CHXSSLABTOMPalette::refillSavedResults()
{
    refillTomoSavedResults(*this);
}

bool CHXSSLABTOMPalette::renameSelectedResult()
{
    // The box is edited in place: the item at the edited index still holds the old name while the
    // current text is the new one. Both are read before the rename, which may change the list.
    const QString strOld = m_pSavedResultsCB->itemText(m_iEditedResultIndex);
    const QString strNew = m_pSavedResultsCB->currentText();
    if (!renameTomoResult(*this, kType, strOld, strNew))
        return false;
    // Renamed (and not refused for a name in use): the label of the shown result, when it names
    // it, follows its new name.
    bool bOldListed = false, bNewListed = false;
    // The list is examined after the call because true alone does not say that the name changed.
    // The rename is taken as done when the new name is listed and the old one is gone.
    for (int i = 0; i < m_pSavedResultsCB->count(); ++i) {
        bOldListed = bOldListed || m_pSavedResultsCB->itemText(i).compare(strOld, Qt::CaseInsensitive) == 0;
        bNewListed = bNewListed || m_pSavedResultsCB->itemText(i).compare(strNew, Qt::CaseInsensitive) == 0;
    }
    // Only a label that names the renamed result is changed, and its ending is carried over: "BTOM
    // Results: A1 (Loaded)" renamed to B2 becomes "BTOM Results: B2 (Loaded)". A label naming
    // another result stays.
    const QString strNamed = QStringLiteral("BTOM Results: ") + strOld;
    const QString strLabel = m_pBTOMResultsLbl->text();
    if (bNewListed && !bOldListed && !strOld.isEmpty()
        && (strLabel == strNamed || strLabel == strNamed + QStringLiteral(" (Loaded)")))
        m_pBTOMResultsLbl->setText(QStringLiteral("BTOM Results: ") + strNew + strLabel.mid(strNamed.size()));
    return true;
}

void CHXSSLABTOMPalette::onClickResultsDelete()
{
    // The last argument is true only while no answer is preset.
    deleteTomoResult(*this, kType, m_pSavedResultsCB->currentText(), m_eTestSaveAnswer == QMessageBox::NoButton);
}

// ---- Export and copy ------------------------------------------------------------------------

void CHXSSLABTOMPalette::onClickExportResultsButton()
{
    // The button asks for the CSV form only; the entry in the context menu calls the same export
    // with false.
    exportBTOMResults(true);
}

void CHXSSLABTOMPalette::exportBTOMResults(bool bCsvOnly)
{
    const QString strTitle = QStringLiteral("Save ") + kType + QStringLiteral(" results");
    // The shared export hands the separator and the path to the callback, which writes the rows of
    // the results list as they are shown.
    exportTomoResults(this, kType, strTitle, bCsvOnly, [this](const QString& strSeparator, const QString& strPath) {
        writeTomoResultsFile(this, m_pBTOMResultsLV, strSeparator, strPath);
    });
}

void CHXSSLABTOMPalette::CopyToClipboard()
{
    CopyToClipboard(QStringLiteral("Data Preview"));
}

void CHXSSLABTOMPalette::CopyToClipboard(QString strTab)
{
    copyTomoPreviewImage(RECON_LUMINESCENCE, strTab);
}

QPixmap CHXSSLABTOMPalette::getPrintPreviewPixmap()
{
    return tomoPrintPreviewPixmap(RECON_LUMINESCENCE);
}

void CHXSSLABTOMPalette::onClickExportGraphics()
{
    exportTomoPreviewGraphics(getUniversalAnalysisInterface(m_strSequenceId));
}

void CHXSSLABTOMPalette::onMouseClicked(const QPoint& /*oPoint*/)
{
    // popup() returns at once and does not wait for a choice; the chosen entry arrives through
    // onMenuActivated().
    if (m_pContextMenu)
        m_pContextMenu->popup(QCursor::pos());
}

void CHXSSLABTOMPalette::onMenuActivated()
{
    // The entry is told apart by its text, so a changed menu text has to be matched where the
    // action is handled. A call without an action as sender does nothing.
    if (auto* pAction = qobject_cast<QAction*>(sender()))
        tomoResultsMenuAction(m_pBTOMResultsLV, pAction->text(), [this]() { exportBTOMResults(false); });
}
