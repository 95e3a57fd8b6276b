// The unmixing result document: writing the current result as XML, and loading a saved document
// (version 2 and the older versions 1.1 to 2) back into the engine, the console and the window.

#include "engine/CHXSSpumVyre.h"

#include "engine/SpumVyreLog_p.h"
#include "files/SpumVyreHexCodec.h"
#include "files/SpumVyreXmlReader.h"
#include "windows/SpumVyreConsoleWnd.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QDateTime>
#include <QFrame>
#include <QIcon>
#include <QLocale>

#include <limits>

namespace {

// Counts read from a document are bounded before anything is sized from them.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;
// Rows and columns are each held to this limit of 2^28 before they are multiplied, so their
// product is at most 2^56 and cannot overflow 64 bits.
constexpr long long kMaxMatrixElements = 256LL * 1024 * 1024;

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Reads count \a nCount of values of type T from the "Text.Data" of \a oBlock into \a pOut,
// refusing a text too short for the count or holding a character that is no hexadecimal digit.
template <class T>
bool readBlock(const QDomElement& oBlock, T* pOut, long long nCount)
{
    // Decoded from the attribute's own text: a mask of 10⁶ pixels is 8·10⁶ characters.
    const QString strText = oBlock.attribute(QStringLiteral("Text.Data"));
    // The local string has to outlive the call, because utf16() points into its storage. Values
    // before a bad digit are already stored when the decoding fails, so callers decode into a
    // buffer of their own and copy it to the engine only on success.
    return hxunmix::textBufToValueBuf<T>(strText.utf16(), strText.size(), pOut, nCount);
}

// Whether the "Text.Data" of \a oBlock is long enough for \a nCount values of type T: checked
// before anything is sized for the count a file declares.
template <class T>
bool blockHolds(const QDomElement& oBlock, long long nCount)
{
    // The text length is divided instead of the count multiplied, so a huge count cannot overflow.
    // For qint32 a value takes 8 characters: 23 characters hold 23 / 8 = 2 values, and a count of
    // 3 is refused. A negative count is refused too, and a missing element has empty text, which
    // holds only a count of 0.
    return nCount >= 0 && oBlock.attribute(QStringLiteral("Text.Data")).size() / (2 * static_cast<long long>(sizeof(T))) >= nCount;
}

// A count attribute that is a non-negative integer not above \a nMax; -1 otherwise.
long long readCount(const QDomElement& oElement, const QString& strName, long long nMax)
{
    bool bOk = false;
    // A missing attribute is an empty string, which fails the conversion and gives -1, so it is
    // not mistaken for a count of 0.
    const long long n = oElement.attribute(strName).toLongLong(&bOk);
    if (!bOk || n < 0 || n > nMax)
        return -1;
    return n;
}

// One ROI record per child of a "ROIData" element.
void readROIData(const QDomElement& oElement, QList<SSpecResultROIData>& lstROIs)
{
    // Records are appended, so the caller empties the list first. Each child becomes a record with
    // one name and one value: a record saved with three names comes back as three records that
    // share their component.
    for (QDomElement oROI = oElement.firstChildElement(); !oROI.isNull(); oROI = oROI.nextSiblingElement()) {
        SSpecResultROIData sRecord;
        sRecord.lstNames << oROI.tagName();
        sRecord.lstRecords << oROI.attribute(QStringLiteral("value"));
        sRecord.strComponent = oROI.attribute(QStringLiteral("ConcentrationMap"));
        lstROIs.append(sRecord);
    }
}

// The colour settings and one display range per child of an "ImageControl" element.
void readImageControl(const QDomElement& oElement, int& nColorTable, bool& bReverse, bool& bLogScale,
                      QList<SImageMinMaxControl>& lstRanges)
{
    // Missing or unreadable attributes convert to 0, which gives colour table 0 and both flags
    // off.
    nColorTable = oElement.attribute(QStringLiteral("ColorMap")).toInt();
    bReverse = oElement.attribute(QStringLiteral("Reverse")).toInt() != 0;
    bLogScale = oElement.attribute(QStringLiteral("Logscale")).toInt() != 0;
    for (QDomElement oRatio = oElement.firstChildElement(); !oRatio.isNull(); oRatio = oRatio.nextSiblingElement()) {
        SImageMinMaxControl sRange;
        sRange.MinRatio = oRatio.attribute(QStringLiteral("MinRatio")).toDouble();
        sRange.MaxRatio = oRatio.attribute(QStringLiteral("MaxRatio")).toDouble();
        // The document has no attribute for this field, so it gets a fixed value.
        sRange.dThird = 1.0;
        lstRanges.append(sRange);
    }
}

} // namespace

// Builds the name from a single reading of the clock, so date and time agree even across midnight.
// The parts are zero-padded and run from year to second, so names sort by time; 14:07:09 ends the
// name with "140709".
QString CHXSSpumVyre::getNewFileName()
{
    const QDateTime oNow = QDateTime::currentDateTime();
    const QDate d = oNow.date();
    const QTime t = oNow.time();
    return QString::asprintf("SPUM-%02d%02d%02d-%02d%02d%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

// Builds each part of the document as a separate element from the engine and the console, then
// appends them to the root in a fixed order. The pixel list is kept out of the element tree and
// joined to the text in the last step. An empty string is returned when the mask is too large.
// Apart from the ROI records, which are merged in a local copy, it only reads the engine's fields.
QString CHXSSpumVyre::getXMLForUnmixingResults()
{
    QByteArray oHexBlock;
    QDomImplementation oImpl;
    QDomDocument oDoc(oImpl.createDocumentType(QStringLiteral("HXS.SpectralUnmixingResults.Data"), QString(), QString()));
    QDomElement oRoot = oDoc.createElement(QStringLiteral("SpectralUnmixingResults"));
    oDoc.appendChild(oRoot);
    const QDateTime oNow = QDateTime::currentDateTime();
    const QLocale oLocale = QLocale::system();
    // The date is written in the system's locale format, so its text differs between machines.
    // Loading does not depend on it: from the root, loadResults takes only the version and the
    // note.
    oRoot.setAttribute(QStringLiteral("Date.Time"), oLocale.toString(oNow.date(), QLocale::ShortFormat) + QStringLiteral(", ")
                                                        + oLocale.toString(oNow.time(), QLocale::ShortFormat));
    // This number makes loadResults choose loadFromXML. A change of the format that loadFromXML
    // cannot read needs another number and a branch there.
    oRoot.setAttribute(QStringLiteral("Version"), xmlDouble(2.0));
    SpumVyreConsoleWnd* pConsole = getConsoleWnd();
    oRoot.setAttribute(QStringLiteral("Note"), pConsole->getNote());

    QDomElement oSeq = oDoc.createElement(QStringLiteral("SeqDataset"));
    oSeq.setAttribute(QStringLiteral("id"), m_strSequenceID);

    QDomElement oKeys = oDoc.createElement(QStringLiteral("SelectedKeyPairs"));
    const QList<SpectrumPlotParams> lstSaved = pConsole->getSavedSpectrumList();
    if (!lstSaved.isEmpty()) {
        QList<SSD_KeyPair> lstPairs;
        // The engine's selection is written only if it has as many keys as the first saved
        // spectrum has points. Otherwise the selection has changed since the spectra were saved,
        // and the keys stored in the points themselves are used. Either way there is one pair per
        // point.
        if (m_lstSelected.size() == lstSaved.first().Points.size()) {
            lstPairs = m_lstSelected;
        } else {
            for (const auto& oPoint : lstSaved.first().Points)
                lstPairs.append(oPoint.first);
        }
        for (const SSD_KeyPair& oKey : qAsConst(lstPairs)) {
            QDomElement oPair = oDoc.createElement(QStringLiteral("KeyPair"));
            oPair.setAttribute(QStringLiteral("Col"), oKey.first);
            oPair.setAttribute(QStringLiteral("Row"), oKey.second);
            oKeys.appendChild(oPair);
        }
    }
    QDomElement oSpectra = pConsole->toXML(oDoc);

    QDomElement oMask = oDoc.createElement(QStringLiteral("DataMask"));
    oMask.setAttribute(QStringLiteral("Version"), xmlDouble(1.0));
    // Binning and image size are written even without a mask, because loadFromXML sets them from
    // this element in both cases.
    oMask.setAttribute(QStringLiteral("ImageBinning"), m_nBinning);
    oMask.setAttribute(QStringLiteral("ImageWidth"), m_nImageWidth);
    oMask.setAttribute(QStringLiteral("ImageHeight"), m_nImageHeight);
    oMask.setAttribute(QStringLiteral("UseMask"), m_bUseMask);
    if (m_bUseMask) {
        // The loader checks this count against the length of the block: at 8 digits per index, 3
        // pixels need 24 characters.
        oMask.setAttribute(QStringLiteral("Pixels"), static_cast<qlonglong>(m_vMaskPixels.size()));
        QDomElement oIndex = oDoc.createElement(QStringLiteral("Index"));
        static_assert(sizeof(int) == sizeof(qint32), "the pixel list is written as 32-bit integers");
        // The mask's text goes into the written text directly (8 MB for 10^6 pixels).
        oHexBlock = hxunmix::valueBufToTextBuf(m_vMaskPixels.data(), static_cast<long long>(m_vMaskPixels.size()));
        if (oHexBlock.isNull())
            return QString(); // a mask too large for the document's text
        // Only a marker goes into the tree. documentTextWithHexBlock puts the block in its place,
        // so the tree does not have to carry megabytes of digits.
        oIndex.setAttribute(QStringLiteral("Text.Data"), hxunmix::hexBlockMarker());
        oMask.appendChild(oIndex);
    }

    QDomElement oResults = oDoc.createElement(QStringLiteral("Results"));
    // The first half of a key becomes the element name and the second its value, and loadFromXML
    // rebuilds the pair from the same two places. The first half therefore has to be usable as an
    // XML name.
    for (const auto& oKey : qAsConst(m_lstResultKeys)) {
        QDomElement oEntry = oDoc.createElement(oKey.first);
        oEntry.setAttribute(QStringLiteral("value"), oKey.second);
        oResults.appendChild(oEntry);
    }

    // ROI records: a local copy, so that saving has no side effect on the engine's list. The
    // records of open component images of this result replace those of the same component.
    QList<SSpecResultROIData> lstROIs = m_lstROIData;
    // Set as soon as one component image of this result is open, so that a ROIData element is
    // written for it even when no record exists.
    bool bROIElement = false;
    const QString& strLumin = PLConstants::LUMINESCENT_IMAGE_SECTION;
    QList<QPair<CHXSDataset*, QString>> lstComponents;
    for (CHXSDataset* pDataset : CHXSDataset::loadedDatasets()) {
        if (!pDataset)
            continue;
        CPLSection* pSection = (*pDataset->getClickInfo())[strLumin];
        if (!pSection || !pSection->isKeyPresent(PLConstants::SPEC_UNMIX_SEQUENCE_KEY))
            continue;
        QString strSequence;
        pSection->getValue(PLConstants::SPEC_UNMIX_SEQUENCE_KEY, &strSequence);
        // Component images of other sequences can be open at the same time; only those made from
        // this engine's sequence belong in the document.
        if (strSequence.compare(m_strSequenceID, Qt::CaseInsensitive) != 0)
            continue;
        QString strComponent;
        if (pSection->isKeyPresent(PLConstants::SPEC_UNMIX_CONC_NAME))
            pSection->getValue(PLConstants::SPEC_UNMIX_CONC_NAME, &strComponent);
        lstComponents.append({pDataset, strComponent});
        bROIElement = true;
    }
    for (const auto& oEntry : qAsConst(lstComponents)) {
        if (oEntry.second.isNull())
            break;
        if (!oEntry.first->hasROIData())
            continue;
        // The ROI manager saves into a temporary click info, and the names and values are then
        // taken from its ROI section, so the dataset's own click info is not the target.
        CPLClickInfo oRecord;
        oEntry.first->roiManager()->saveROIData(&oRecord);
        CPLSection* pROIs = oRecord[PLConstants::ROI_SECTION_KEY];
        if (!pROIs)
            continue;
        SSpecResultROIData sRecord;
        pROIs->getKeyList(&sRecord.lstNames);
        pROIs->getValueList(&sRecord.lstRecords);
        sRecord.strComponent = oEntry.second;
        // Components are compared as numbers, so "2" and "02" are the same one. The loop runs
        // backwards because removeAt shifts the entries behind the removed one, which have been
        // visited by then. Removal comes before the append, or the new record would delete itself;
        // of two open images of one component, the later replaces the earlier.
        for (int i = lstROIs.size() - 1; i >= 0; --i)
            if (lstROIs.at(i).strComponent.toInt() == sRecord.strComponent.toInt())
                lstROIs.removeAt(i);
        lstROIs.append(sRecord);
    }
    QDomElement oROIData = oDoc.createElement(QStringLiteral("ROIData"));
    for (const SSpecResultROIData& sRecord : qAsConst(lstROIs)) {
        // Names and values come from two separate lists, so the loop stops at the end of the
        // shorter one.
        for (int i = 0; i < sRecord.lstNames.size() && i < sRecord.lstRecords.size(); ++i) {
            // An XML element name cannot contain spaces, so they are taken out of the ROI name.
            QDomElement oROI = oDoc.createElement(QString(sRecord.lstNames.at(i)).remove(QLatin1Char(' ')));
            oROI.setAttribute(QStringLiteral("ConcentrationMap"), sRecord.strComponent);
            oROI.setAttribute(QStringLiteral("value"), sRecord.lstRecords.at(i));
            oROIData.appendChild(oROI);
        }
    }

    QDomElement oControl = oDoc.createElement(QStringLiteral("ImageControl"));
    oControl.setAttribute(QStringLiteral("ColorMap"), m_nColorTable);
    oControl.setAttribute(QStringLiteral("Reverse"), flag(m_bReverse));
    oControl.setAttribute(QStringLiteral("Logscale"), flag(m_bLogScale));
    for (const SImageMinMaxControl& sRange : qAsConst(m_lstImageControls)) {
        QDomElement oRatio = oDoc.createElement(QStringLiteral("MinMaxRatio"));
        oRatio.setAttribute(QStringLiteral("MinRatio"), xmlDouble(sRange.MinRatio));
        oRatio.setAttribute(QStringLiteral("MaxRatio"), xmlDouble(sRange.MaxRatio));
        oControl.appendChild(oRatio);
    }

    // The sequence id goes first. loadFromXML handles children in document order, so it refuses a
    // document of another sequence before it reaches the selection, the mask or the result keys.
    oRoot.appendChild(oSeq);
    oRoot.appendChild(oKeys);
    oRoot.appendChild(oSpectra);
    oRoot.appendChild(oMask);
    oRoot.appendChild(oResults);
    // The element is left out only when no component image of this result is open and no record
    // was kept.
    if (bROIElement || !lstROIs.isEmpty())
        oRoot.appendChild(oROIData);
    oRoot.appendChild(oControl);
    if (m_bCherenkovData) {
        QDomElement oDecay = oDoc.createElement(QStringLiteral("Cherenkov_Decay_Correction"));
        oDecay.setAttribute(QStringLiteral("IsotopeName"), m_strIsotopeName);
        // The engine holds the half-life in seconds and the document in minutes, with six
        // significant digits: 6600 s is written as "110". loadResults multiplies by 60 again.
        oDecay.setAttribute(QStringLiteral("HalfLife"),
                            QString::number(static_cast<double>(static_cast<float>(m_dHalfLife / 60.0)), 'g', 6));
        // Written as a word, unlike the "1" and "0" of the other flags; loadFromXML accepts
        // exactly "true" and takes other text as false.
        oDecay.setAttribute(QStringLiteral("IsDecayCorrectionApplied"),
                            m_bDecayCorrectionApplied ? QStringLiteral("true") : QStringLiteral("false"));
        oRoot.appendChild(oDecay);
    }
    // Without a mask the block is empty and the tree contains no marker.
    return hxunmix::documentTextWithHexBlock(oDoc, 1, oHexBlock,
                                             QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
}

// Works in three stages: read the document into the engine, build the cube and unmix, then show
// the pictures. A refusal in the first stage is undone by restoreShownResult, and a failure in a
// later one by giveBackShownResult, which also gives back the cube, the console and the pictures.
// Every return of false has to go through one of the two. True is returned only once the loaded
// result is shown.
bool CHXSSpumVyre::loadResults(QString strText)
{
    // The readers fill the engine as they go. A document they refuse must leave the result that is
    // still shown whole (its mask, ROI records, ranges, spectra, selection and note): otherwise its
    // component images open empty and the next save writes a document that cannot be loaded.
    SpumVyreConsoleWnd* pShownConsole = getConsoleWnd();
    const QString strShownNote = pShownConsole ? pShownConsole->getNote() : QString();
    // These copies and the assignments in the lambda below form pairs. An engine field that one of
    // the readers starts to set needs both; otherwise a refused document leaves its value mixed
    // into the shown result.
    const auto vMaskPixels = m_vMaskPixels;
    const auto lstROIData = m_lstROIData;
    const auto lstImageControls = m_lstImageControls;
    const auto lstSpectra = m_lstSpectra;
    const auto lstSelected = m_lstSelected;
    const auto lstAxisLabels = m_lstAxisLabels;
    const auto lstSeriesLabels = m_lstSeriesLabels;
    const auto lstResultKeys = m_lstResultKeys;
    const auto sMCRParams = m_sMCRParams;
    const auto sResults = m_sResults;
    const ESD_AXIS eAxis = m_eAxis;
    const int nBinning = m_nBinning, nImageWidth = m_nImageWidth, nImageHeight = m_nImageHeight;
    const int bUseMask = m_bUseMask, nColorTable = m_nColorTable;
    const bool bReverse = m_bReverse, bLogScale = m_bLogScale;
    const QString strRecordedIsotope = m_strRecordedIsotope;
    const double dRecordedHalfLife = m_dRecordedHalfLife;
    const bool bRecordedDecayApplied = m_bRecordedDecayApplied, bCherenkovRecorded = m_bCherenkovRecorded;
    // Captures the copies by reference and can run only while this call lasts. giveBackShownResult
    // uses it too, as its first step.
    const auto restoreShownResult = [&] {
        m_vMaskPixels = vMaskPixels;
        m_lstROIData = lstROIData;
        m_lstImageControls = lstImageControls;
        m_lstSpectra = lstSpectra;
        m_lstSelected = lstSelected;
        m_lstAxisLabels = lstAxisLabels;
        m_lstSeriesLabels = lstSeriesLabels;
        m_lstResultKeys = lstResultKeys;
        m_sMCRParams = sMCRParams;
        m_sResults = sResults;
        m_eAxis = eAxis;
        m_nBinning = nBinning;
        m_nImageWidth = nImageWidth;
        m_nImageHeight = nImageHeight;
        m_bUseMask = bUseMask;
        m_nColorTable = nColorTable;
        m_bReverse = bReverse;
        m_bLogScale = bLogScale;
        m_strRecordedIsotope = strRecordedIsotope;
        m_dRecordedHalfLife = dRecordedHalfLife;
        m_bRecordedDecayApplied = bRecordedDecayApplied;
        m_bCherenkovRecorded = bCherenkovRecorded;
        if (pShownConsole)
            pShownConsole->setNote(strShownNote);
    };
    // A version 2 document without a mask does not assign this list, so the pixels of the earlier
    // result have to be dropped here.
    m_vMaskPixels.clear();
    QDomDocument oDoc;
    // The outcome is judged by the version alone: if the text yields no root element, the
    // attribute is empty, the version becomes 0 and the document is refused below.
    hxunmix::readXmlDocument(strText, oDoc);
    QDomElement oRoot = oDoc.documentElement();
    bool bOk = false;
    double dVersion = oRoot.attribute(QStringLiteral("Version")).toDouble(&bOk);
    if (!bOk)
        dVersion = 0.0;
    bool bRead = false;
    // Three ranges: below 1.1 is refused, from 1.1 up to but not including 2.0 goes to the older
    // reader, and 2.0 or above goes to loadFromXML. A version of 1.5 therefore takes the second
    // branch.
    if (dVersion < 1.1) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: this result file is not supported by current version!"),
                          hxunmix::LogError);
    } else if (dVersion < 2.0) {
        bRead = loadUnmixingResultsFromXML(oRoot);
        if (bRead)
            generateResults(false);
    } else {
        // The note reaches the console before the document is known to be readable, which is why
        // restoreShownResult also puts the old note back.
        if (oRoot.hasAttribute(QStringLiteral("Note")))
            getConsoleWnd()->setNote(oRoot.attribute(QStringLiteral("Note")));
        bRead = loadFromXML(oRoot);
    }
    if (!bRead) {
        // Up to here nothing but engine fields and the note has changed, so the smaller of the two
        // restores is enough.
        restoreShownResult();
        hxunmix::logEntry(QStringLiteral("SpumVyre: failed to load the result!"), hxunmix::LogError);
        return false;
    }

    // A document that reads can still fail to show: its cube, its unmixing or its pictures cannot
    // be made. The result shown before then stays shown as it was, its keys, cube, console and
    // pictures together. Its cube is kept aside for the length of the load (its storage shared,
    // so the new cube is built into storage of its own and the two are held at once), and the
    // console and the pictures are given back from it.
    SpumVyreConsoleWnd* pConsole = getConsoleWnd();
    // Has to be asked before anything is rebuilt: giveBackShownResult compares it with the state
    // after the failure to decide whether pictures must be made again.
    const bool bShown = showsResult();
    const CImageCube oShownCube = m_oImageCube;
    const bool bShownCubeValid = m_bCubeValid;
    const auto vShownClicks = m_vClickList;
    const int nShownUnit = m_eUnit;
    const int nShownError = m_nError;
    const QList<SpectrumPlotParams> lstShownRows = pConsole->getAllSpectra();
    const bool bShownModified = pConsole->isModified();
    const bool bShownWizard = pConsole->isWizardMode();
    const int nShownTab = pConsole->currentTab();
    const QString strShownIsotope = pConsole->getUserSelectedIsotope();
    const double dShownHalfLife = pConsole->getHalfLifeSeconds();
    const bool bShownDecayApplied = pConsole->isDecayCorrectionApplied();
    // Tells giveBackShownResult whether the console already holds the loaded cube and spectra. It
    // is captured by reference, so the lambda sees the value at the time of the failure, not the
    // one at its definition.
    bool bConsoleTaken = false;
    const auto giveBackShownResult = [&] {
        // The engine's fields go back first, because the console calls below take the click list,
        // selection, axis and cube from them.
        restoreShownResult();
        m_oImageCube = oShownCube;
        m_bCubeValid = bShownCubeValid;
        m_vClickList = vShownClicks;
        m_eUnit = nShownUnit;
        m_nError = nShownError;
        if (m_bCherenkovData) {
            pConsole->setClickList(m_vClickList);
            pConsole->setCherenkovCorrectionStatus(strShownIsotope, dShownHalfLife, bShownDecayApplied);
        }
        if (bConsoleTaken) {
            // The console is handed the address of the engine's cube member, so the old cube has
            // to be back in that member before this call.
            pConsole->setImageCube(m_lstSelected, m_eAxis, &m_oImageCube);
            pConsole->setWizardMode(bShownWizard);
            QList<SpectrumPlotParams> lstRows = lstShownRows;
            pConsole->setSpectrumList(lstRows);
            if (pConsole->currentTab() != nShownTab)
                pConsole->focusImageCubeTab(nShownTab == 0);
        }
        // The pictures of the shown result, made again from it when the failed load took them away.
        if (bShown && !showsResult())
            updateUIWithUnmixingResults(false);
        // Comes last, so that whatever the calls above did to the modified flag is overwritten
        // with the remembered state.
        if (pConsole->isModified() != bShownModified)
            pConsole->setModified(bShownModified);
    };

    // The cube is built again for the loaded selection and mask.
    m_bCubeValid = false;
    // The recorded half-life is in minutes as in the document, while the console takes seconds:
    // 110 becomes 6600. Without a recorded correction the console is set to an undefined isotope
    // with no correction applied, which replaces the setting of the earlier result.
    if (m_bCherenkovData) {
        if (m_bCherenkovRecorded)
            pConsole->setCherenkovCorrectionStatus(m_strRecordedIsotope, m_dRecordedHalfLife * 60.0, m_bRecordedDecayApplied);
        else
            pConsole->setCherenkovCorrectionStatus(QStringLiteral("Undefined"), 599999994.0, false);
    }
    if (!createPseudoColorImage()) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: unable to create pseudo color image."), hxunmix::LogError);
        // bConsoleTaken is still false here, so the console keeps its cube, rows and tab, and only
        // the engine and the decay setting are given back.
        giveBackShownResult();
        emit cancelRun();
        // The loaded result is not shown: the load reports failure.
        return false;
    }
    // Set before the first console call, so that a failure from here on also puts the old cube,
    // wizard mode, rows and tab back.
    bConsoleTaken = true;
    pConsole->setImageCube(m_lstSelected, m_eAxis, &m_oImageCube);
    pConsole->setWizardMode(false);
    pConsole->setSpectrumList(m_lstSpectra);
    // The list is read back so that the engine continues with the spectra as the console now holds
    // them; the range count below is compared with this list.
    m_lstSpectra = pConsole->getSpectrumList();
    // A version 2 document carries spectra but no concentration matrix, so the concentrations are
    // computed again here. The older documents bring both matrices with them and skip this step.
    if (dVersion >= 2.0) {
        // The outcome is reported through m_nError, not through a return value.
        unmixingDirect();
        // An unmixing that fails leaves the concentrations of the result shown before: pictures
        // made from them would show that result under the loaded one's keys.
        if (m_nError != 0) {
            hxunmix::logEntry(QStringLiteral("SpumVyre: unable to unmix the loaded result: %1").arg(getErrorMsg()),
                              hxunmix::LogError);
            giveBackShownResult();
            return false;
        }
        if (m_lstImageControls.size() != m_lstSpectra.size())
            for (int i = 0; i < m_lstSpectra.size(); ++i)
                m_lstImageControls.append(SImageMinMaxControl());
    }
    // The composite window and the wizard of the result shown before go once the loaded result
    // has its cube and its unmixing (a load that fails before leaves them with that result).
    CHXSSequenceWindow* pWindow = sequenceWindow();
    // There may be no sequence window, in which case the tabs are left alone and the load goes on.
    if (pWindow) {
        for (const QString& strTab : {QStringLiteral("Composite"), QStringLiteral("Auto Unmix")})
            if (pWindow->isTabPresent(strTab))
                pWindow->removeTabWidget(strTab);
        // An existing tab is only brought to the front; adding the console a second time would
        // duplicate it.
        if (pWindow->isTabPresent(QStringLiteral("Unmixing")))
            pWindow->setActiveTab(QStringLiteral("Unmixing"));
        else
            addTab(pConsole, pConsole->m_pToolbar, QStringLiteral("Unmixing"));
        // Resizing to the current size would have no effect, so the window grows by one pixel and
        // shrinks again. It ends at its old size but has gone through two real size changes.
        pWindow->resize(pWindow->width() + 1, pWindow->height() + 1);
        pWindow->resize(pWindow->width() - 1, pWindow->height() - 1);
    }
    if (!updateUIWithUnmixingResults(true)) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: unable to update the unmixed images"), hxunmix::LogError);
        // By now the composite and wizard tabs are gone and the console holds the loaded data, so
        // the full restore is needed, including new pictures if none are showing.
        giveBackShownResult();
        return false;
    }
    // The decay correction now shown in the console is the one of the loaded result (the one the
    // document gives, or none when it gives none): a later save writes it, not that of an
    // earlier run or of a document loaded before.
    if (m_bCherenkovData)
        recordCherenkovSettingForSucessfulSpum();
    return true;
}

// Walks the root's children once in document order and handles each by its tag; unknown tags are
// passed over. The first element that does not fit ends the walk with false and leaves the engine
// partly filled, so a caller has to keep copies as loadResults does. The lists are emptied first
// because the ROI records and display ranges are appended.
bool CHXSSpumVyre::loadFromXML(QDomElement& oRoot)
{
    m_lstROIData.clear();
    m_lstImageControls.clear();
    m_lstSpectra.clear();
    m_bCherenkovRecorded = false;
    for (QDomElement oChild = oRoot.firstChildElement(); !oChild.isNull(); oChild = oChild.nextSiblingElement()) {
        // Tags are compared in lower case, so "SeqDataset" as written by getXMLForUnmixingResults
        // matches "seqdataset" here.
        const QString strName = oChild.tagName().toLower();
        if (strName == QLatin1String("seqdataset")) {
            if (oChild.attribute(QStringLiteral("id")).compare(m_strSequenceID, Qt::CaseInsensitive) != 0) {
                hxunmix::logEntry(QStringLiteral("SpumVyre: sequence id mismatch in the result file!"), hxunmix::LogError);
                return false;
            }
        } else if (strName == QLatin1String("selectedkeypairs")) {
            QList<SSD_KeyPair> lstKeys;
            // Col is the first and Row the second half of a key, the same way round as they are
            // written; swapped, the keys would not match the sequence's images.
            for (QDomElement oPair = oChild.firstChildElement(); !oPair.isNull(); oPair = oPair.nextSiblingElement())
                lstKeys.append(SSD_KeyPair(oPair.attribute(QStringLiteral("Col")), oPair.attribute(QStringLiteral("Row"))));
            if (!setSelectedList(lstKeys)) {
                hxunmix::logEntry(QStringLiteral("SpumVyre: Cannot match the image selections in the result to current sequence."),
                                  hxunmix::LogError);
                return false;
            }
        } else if (strName == QLatin1String("spectrumlist")) {
            m_lstSpectra.clear();
            for (QDomElement oSpec = oChild.firstChildElement(); !oSpec.isNull(); oSpec = oSpec.nextSiblingElement()) {
                SpectrumPlotParams oSpectrum;
                if (!oSpectrum.fromXML(oSpec)) {
                    hxunmix::logEntry(QStringLiteral("SpumVyre: Cannot load the spectrum list!"), hxunmix::LogError);
                    return false;
                }
                m_lstSpectra.append(oSpectrum);
            }
        } else if (strName == QLatin1String("datamask")) {
            // A missing version converts to 0 and is accepted as an old mask; only a version above
            // 1.0 is refused.
            if (oChild.attribute(QStringLiteral("Version")).toDouble() > 1.0) {
                hxunmix::logEntry(QStringLiteral("SpumVyre: cannot load newer version of data mask."), hxunmix::LogError);
                return false;
            }
            m_nBinning = oChild.attribute(QStringLiteral("ImageBinning")).toInt();
            m_nImageWidth = oChild.attribute(QStringLiteral("ImageWidth")).toInt();
            m_nImageHeight = oChild.attribute(QStringLiteral("ImageHeight")).toInt();
            m_bUseMask = oChild.attribute(QStringLiteral("UseMask")).toInt() != 0 ? 1 : 0;
            if (m_bUseMask) {
                const long long nPixels = readCount(oChild, QStringLiteral("Pixels"), kMaxPixels);
                // One factor is widened before the multiplication, because a product such as 65536
                // x 65536 does not fit in 32 bits.
                const long long nImage = static_cast<long long>(m_nImageWidth) * m_nImageHeight;
                // The count is checked against the image and against the text before the vector is
                // sized, so a false count in a short file cannot cause a large allocation.
                if (nPixels < 0 || nPixels > nImage || !blockHolds<qint32>(oChild.firstChildElement(), nPixels)) {
                    hxunmix::logEntry(QStringLiteral("SpumVyre: the data mask of the result file is damaged."), hxunmix::LogError);
                    return false;
                }
                // Decoded into a local vector; the engine's mask is assigned only after every
                // index has passed the check below.
                std::vector<qint32> vPixels(static_cast<std::size_t>(nPixels));
                if (!readBlock(oChild.firstChildElement(), vPixels.data(), nPixels)) {
                    hxunmix::logEntry(QStringLiteral("SpumVyre: the data mask of the result file is damaged."), hxunmix::LogError);
                    return false;
                }
                // The entries are pixel positions in the whole image: for a 4 x 3 image 0 to 11
                // are valid, and 12 refuses the document. Without this check a damaged entry would
                // point outside the image.
                for (qint32 p : vPixels)
                    if (p < 0 || p >= nImage) {
                        hxunmix::logEntry(QStringLiteral("SpumVyre: the data mask of the result file is damaged."),
                                          hxunmix::LogError);
                        return false;
                    }
                m_vMaskPixels.assign(vPixels.begin(), vPixels.end());
            }
        } else if (strName == QLatin1String("results")) {
            m_lstResultKeys.clear();
            for (QDomElement oKey = oChild.firstChildElement(); !oKey.isNull(); oKey = oKey.nextSiblingElement())
                m_lstResultKeys.append({oKey.tagName(), oKey.attribute(QStringLiteral("value"))});
        } else if (strName == QLatin1String("roidata")) {
            readROIData(oChild, m_lstROIData);
        } else if (strName == QLatin1String("imagecontrol")) {
            readImageControl(oChild, m_nColorTable, m_bReverse, m_bLogScale, m_lstImageControls);
        } else if (strName == QLatin1String("cherenkov_decay_correction") && m_bCherenkovData) {
            // The values are only recorded here, with the half-life still in minutes. loadResults
            // hands them to the console after the whole document has been read.
            m_strRecordedIsotope = oChild.attribute(QStringLiteral("IsotopeName"));
            m_dRecordedHalfLife = oChild.attribute(QStringLiteral("HalfLife")).toDouble();
            m_bRecordedDecayApplied = oChild.attribute(QStringLiteral("IsDecayCorrectionApplied")) == QLatin1String("true");
            m_bCherenkovRecorded = true;
        }
    }
    return true;
}

// Reads the older layout, which stores the finished matrices. The spectra get their labels and
// colours during the walk but their points only after it, when both the selection and the
// pure-spectra matrix are available, whatever the order of the elements. As in loadFromXML, a
// return of false leaves the engine partly filled.
bool CHXSSpumVyre::loadUnmixingResultsFromXML(QDomElement& oRoot)
{
    m_lstROIData.clear();
    m_lstImageControls.clear();
    // Documents of these versions carry no decay correction: the console then shows none, not
    // the settings of a document loaded before.
    m_bCherenkovRecorded = false;
    const QDomNodeList lstChildren = oRoot.childNodes();
    // Used only for the progress display. It counts all child nodes, while nIndex counts elements,
    // so the display can end short of the total if the document contains comments.
    const int nChildren = lstChildren.size();
    int nIndex = 0;
    for (QDomElement oChild = oRoot.firstChildElement(); !oChild.isNull(); oChild = oChild.nextSiblingElement(), ++nIndex) {
        const QString strName = oChild.tagName().toLower();
        if (strName == QLatin1String("seqdataset")) {
            if (oChild.attribute(QStringLiteral("id")).compare(m_strSequenceID, Qt::CaseInsensitive) != 0) {
                hxunmix::logEntry(QStringLiteral("SpumVyre: sequence id mismatch in the result file!"), hxunmix::LogError);
                return false;
            }
        } else if (strName == QLatin1String("selectedwavelengths")) {
            QList<SSD_KeyPair> lstKeys;
            for (QDomElement oPair = oChild.firstChildElement(); !oPair.isNull(); oPair = oPair.nextSiblingElement())
                lstKeys.append(SSD_KeyPair(oPair.attribute(QStringLiteral("ex")), oPair.attribute(QStringLiteral("em"))));
            if (!setSelectedList(lstKeys)) {
                hxunmix::logEntry(QStringLiteral("SpumVyre: Cannot match the image selections in the result to current sequence."),
                                  hxunmix::LogError);
                return false;
            }
        } else if (strName == QLatin1String("mcrparams")) {
            CHXProcess::setProcessMessage(QStringLiteral("Loading Spectral Unmixing Results: Loading MCR params..."),
                                          nIndex + 1, nChildren + 1, nullptr);
            SMCRParams& s = m_sMCRParams;
            // A missing attribute converts to 0, so a parameter absent from the document ends up
            // as 0 or false and does not keep its earlier value.
            auto i = [&oChild](const char* pszName) { return oChild.attribute(QString::fromLatin1(pszName)).toInt(); };
            s.m_nUnits = i("Units");
            s.m_bTransMode = i("TransMode") != 0;
            s.m_bAutoSorting = i("AutoSorting") != 0;
            s.m_bForceAF = i("ForceAF") != 0;
            s.m_nComponents = i("Components");
            s.m_nDownSplRate = i("DownSplRate");
            s.m_nMaxIterations = i("MaxIterations");
            s.m_nPCAMode = i("PCAMode");
            s.m_nWeightingMode = i("WeightingMode");
            s.m_nNormalization = i("Normalization");
            s.m_nNonNegMode = i("NonNegMode");
            s.m_nDenoisePCA = i("DenoisePCA");
            s.m_dUnimodTol = oChild.attribute(QStringLiteral("UnimodTol")).toDouble();
        } else if (strName == QLatin1String("constraints")) {
            // The constraints have an element of their own, so the old ones are dropped here and
            // not where the other parameters are read.
            m_sMCRParams.m_lstConstraints.clear();
            for (QDomElement c = oChild.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                SEditConstraintsParams p;
                p.SpectrumType = c.attribute(QStringLiteral("SpectrumType")).toInt();
                p.InitGuess = c.attribute(QStringLiteral("InitGuess"));
                p.Unimodality = c.attribute(QStringLiteral("Unimodality"));
                p.HighPass = c.attribute(QStringLiteral("HighPass"));
                p.LowPass = c.attribute(QStringLiteral("LowPass"));
                p.SolutionMask = c.attribute(QStringLiteral("SolutionMask"));
                p.PureMask = c.attribute(QStringLiteral("PureMask"));
                p.Locked = c.attribute(QStringLiteral("Locked")).toInt() != 0;
                m_sMCRParams.m_lstConstraints.append(p);
            }
        } else if (strName == QLatin1String("spectrumplots")) {
            m_lstSpectra.clear();
            int nChild = 0;
            for (QDomElement c = oChild.firstChildElement(); !c.isNull(); c = c.nextSiblingElement(), ++nChild) {
                // Only plots of type 2 become spectra. The skipped ones still advance nChild, so
                // with types 1, 2, 2 the last plot has child position 2 but becomes spectrum 1.
                if (c.attribute(QStringLiteral("SpectrumType")).toInt() != 2)
                    continue;
                SpectrumPlotParams oSpectrum;
                oSpectrum.Ctrl.strName = c.attribute(QStringLiteral("SpectrumLabel"));
                // The colour is stored as an unsigned decimal number with alpha in the top byte:
                // opaque red is 4294901760, which is too large for a signed int.
                const QRgb nArgb = c.attribute(QStringLiteral("LineColor")).toUInt();
                // The fallback is chosen by child position and wraps around at the end of the
                // colour table. It is replaced when a table colour, made opaque, equals the stored
                // one; a missing colour reads as 0 with alpha 0 and so matches none.
                QString strColor = CSD_strColors.at(nChild % CSD_strColors.size());
                for (const QString& strCandidate : CSD_strColors) {
                    QColor oColor(strCandidate);
                    oColor.setAlpha(255);
                    if (oColor.rgba() == nArgb) {
                        strColor = strCandidate;
                        break;
                    }
                }
                oSpectrum.Ctrl.strColor = strColor;
                oSpectrum.Ctrl.bSelected = true;
                // Taken before the append, so the indices run from 0 without gaps even when plots
                // were skipped.
                oSpectrum.Ctrl.nIndex = m_lstSpectra.size();
                oSpectrum.Axis = m_eAxis;
                m_lstSpectra.append(oSpectrum);
            }
        } else if (strName == QLatin1String("dataindices")) {
            if (oChild.hasAttribute(QStringLiteral("BinningFactor")))
                m_nBinning = oChild.attribute(QStringLiteral("BinningFactor")).toInt();
            // A bad count comes back as -1 and needs no test of its own, because blockHolds
            // refuses negative counts.
            const long long nPixels = readCount(oChild, QStringLiteral("Total.Pixels"), kMaxPixels);
            if (!blockHolds<qint32>(oChild.firstChildElement(), nPixels)) {
                hxunmix::logEntry(QStringLiteral("SpumVyre: the data mask of the result file is damaged."), hxunmix::LogError);
                return false;
            }
            std::vector<qint32> vPixels(static_cast<std::size_t>(nPixels));
            if (!readBlock(oChild.firstChildElement(), vPixels.data(), nPixels)) {
                hxunmix::logEntry(QStringLiteral("SpumVyre: the data mask of the result file is damaged."), hxunmix::LogError);
                return false;
            }
            m_vMaskPixels.assign(vPixels.begin(), vPixels.end());
            // No flag is read for the mask in this layout: the presence of the element switches it
            // on.
            m_bUseMask = 1;
        } else if (strName == QLatin1String("concprofiles") || strName == QLatin1String("purespectra")) {
            if (strName == QLatin1String("purespectra"))
                CHXProcess::setProcessMessage(QStringLiteral("Loading Spectral Unmixing Results: Loading Spectral Profile..."),
                                              6, 6, nullptr);
            const long long nRows = readCount(oChild, QStringLiteral("Total.Rows"), kMaxMatrixElements);
            const long long nCols = readCount(oChild, QStringLiteral("Total.Cols"), kMaxMatrixElements);
            // The size is checked before the matrix is created. A 3 x 5 matrix of doubles needs 15
            // x 16 = 240 characters.
            if (nRows < 0 || nCols < 0 || nRows * nCols > kMaxMatrixElements
                || !blockHolds<double>(oChild.firstChildElement(), nRows * nCols)) {
                hxunmix::logEntry(QStringLiteral("SpumVyre: a matrix of the result file is damaged."), hxunmix::LogError);
                return false;
            }
            VTNT::Matrix<double> oMatrix(nRows, nCols);
            // An empty matrix is left as created, without decoding. A failed decode returns before
            // the assignment below, so the engine does not receive a half-filled matrix.
            if (nRows * nCols > 0 && !readBlock(oChild.firstChildElement(), oMatrix.data(), nRows * nCols)) {
                hxunmix::logEntry(QStringLiteral("SpumVyre: a matrix of the result file is damaged."), hxunmix::LogError);
                return false;
            }
            (strName == QLatin1String("concprofiles") ? m_sResults.oConcentrations : m_sResults.oSpectra) = oMatrix;
        } else if (strName == QLatin1String("roidata")) {
            readROIData(oChild, m_lstROIData);
        } else if (strName == QLatin1String("imagecontrol")) {
            readImageControl(oChild, m_nColorTable, m_bReverse, m_bLogScale, m_lstImageControls);
        }
    }
    const int nComponents = getComponentCount();
    // A document without display ranges gets one default range per component; ranges that were
    // read are left as they are.
    if (m_lstImageControls.isEmpty())
        for (int i = 0; i < nComponents; ++i)
            m_lstImageControls.append(SImageMinMaxControl());
    // The spectra take the selected keys and the rows of the pure-spectra matrix; a matrix with
    // fewer rows than spectra or another column count than keys cannot be a result of this
    // selection.
    if (m_sResults.oSpectra.num_rows() < m_lstSpectra.size()
        || (m_lstSpectra.size() > 0 && m_sResults.oSpectra.num_cols() != m_lstSelected.size())) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: the spectra of the result file do not match its selection."),
                          hxunmix::LogError);
        return false;
    }
    // The check above ensures that row i exists and has one value per selected key: 3 spectra over
    // 12 keys need at least 3 rows and exactly 12 columns. Rows beyond the number of spectra are
    // not used. Row i goes to the i-th plot of type 2, not to the i-th plot of the document.
    for (int i = 0; i < m_lstSpectra.size(); ++i) {
        // The keys go in before the values, so that each value of the row meets the key at the
        // same position.
        m_lstSpectra[i].setSpectrumKeyPair(m_lstSelected);
        m_lstSpectra[i].setSpectrumData(m_sResults.oSpectra.row(i));
    }
    return true;
}
