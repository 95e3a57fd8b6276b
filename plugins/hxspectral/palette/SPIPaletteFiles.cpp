// The palette's result files in the sequence folder: saving, deleting and renaming saved results
// listed in "XML/SpIm.txt", loading one back, the question whether to save unsaved results, and
// the refresh after ROIs were deleted.
//
// Every change keeps the folder consistent when a step fails: a save writes its new file
// completely first, then replaces the index, and only then removes an overwritten entry's old
// file; a delete removes the file first and keeps the entry when the file stays, then saves the
// index without the entry. File names read from the index are used only when they stay inside
// the "XML" folder.

#include "palette/CHXSSPIPalette.h"

#include "rules/HXSpectralRules.h"

#include "hxanalysis/optprops/HXSOptPropsSelectionWrapper.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSettingsFileWrapper.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/results/CHXResultIndex.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMutex>
#include <QPair>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// Index and folder names in the spelling used when they are created. Lookups go through indexPath
// and resultsFolder, which prefer whatever spelling findFixedName reports for the folder.
const QString kIndexName = QStringLiteral("SpIm.txt");
const QString kResultsFolder = QStringLiteral("SpImResults");
const QString kSectionTag = QStringLiteral("SPIM");
// Held by askToSaveCurrentResults from before its question until it returns, so the save or the
// discard that follows the answer runs under the lock as well.
QMutex ProcessWindowMutex;

void logEntry(const QString& strText, long nType)
{
    // Without a log object the entry is dropped, so callers can log on their failure paths without
    // a check of their own.
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strText, QString(), 0, QString(), nType, false);
}

// Gives a usable path even when no index exists yet: the fallback is where the first save will
// create it. A caller that needs an existing index finds out from load() or QFileInfo::exists, not
// from this result.
QString indexPath(const QString& strXML)
{
    const QString strFound = hxformats::findFixedName(strXML, kIndexName);
    return strFound.isEmpty() ? strXML + QLatin1Char('/') + kIndexName : strFound;
}

// Same lookup as indexPath, for the folder of the result files. The returned folder may not exist:
// the save creates it, and the delete stops when it is missing.
QString resultsFolder(const QString& strXML)
{
    const QString strFound = hxformats::findFixedName(strXML, kResultsFolder);
    return strFound.isEmpty() ? strXML + QLatin1Char('/') + kResultsFolder : strFound;
}

// Has to run before load() or save(), since it gives the wrapper both its path and its tags. The
// section tag and the "SpIm_" prefix are the ones resultIndex uses, and "MenuName" is the key
// renameSelectedResult writes directly, so a change to one of them must be made in each place.
void prepareIndex(CPLSettingsFileWrapper& oIndex, const QString& strPath)
{
    oIndex.setSectionNameTag(kSectionTag);
    oIndex.setAutoMenuNameTag(QStringLiteral("SpIm_"));
    oIndex.setMenuNameTag(QStringLiteral("MenuName"));
    oIndex.setFileNameTag(QStringLiteral("FileName"));
    oIndex.setSettingsFileName(strPath);
}

/// The "XML" folder of the sequence folder \a strData, in the letter case found on disk ("XML"
/// when there is none yet).
QString xmlFolderIn(const QString& strData)
{
    // Joined without a separator, because strData comes from currentSequenceFolder, which ends a
    // non-empty path with "/". With "/data/seq1/" and no folder yet, the result is
    // "/data/seq1/XML".
    const QString strFound = hxformats::findFixedName(strData, QStringLiteral("XML"));
    return strFound.isEmpty() ? strData + QStringLiteral("XML") : strFound;
}

/// Selects \a strName in \a pBox without its signals; false, after telling the user \a strMissing,
/// when the box has no such entry.
bool selectStored(QComboBox* pBox, const QString& strName, const QString& strMissing)
{
    // MatchFixedString compares the whole text without regard to case, so a stored "firefly" finds
    // "Firefly" but not "Firefly 2".
    const int nIndex = pBox->findText(strName, Qt::MatchFixedString);
    if (nIndex < 0) {
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(), strMissing, QMessageBox::Ok);
        return false;
    }
    // The box's change slots must not run here: the load sets the labels and passes both
    // selections to the options wrapper itself once everything is chosen.
    const QSignalBlocker oBlock(pBox);
    pBox->setCurrentIndex(nIndex);
    return true;
}

/// Tells the user that the results of a file differ in \a strWhat and that the first result's
/// (\a strFirst) is the one loaded.
void tellDiffering(const QString& strWhat, const QString& strFirst)
{
    // Information only. The load goes on with the first result's value in the palette's boxes,
    // while each record keeps the value read for it.
    CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                 QStringLiteral("The selected spectral results file has multiple results.\n The ") + strWhat
                                     + QStringLiteral(" is different for each result.\n So, the ") + strWhat
                                     + QStringLiteral(" for ") + strFirst + QStringLiteral(" is loaded. "),
                                QStringLiteral("&OK"));
}

// Returns the name as the index spells it, not as the caller typed it; an empty string means no
// match. With "Run A" listed, asking for "run a" gives "Run A", which can then be used for lookups
// in the index.
QString menuNameMatching(const QStringList& names, const QString& strName)
{
    for (const QString& name : names)
        if (name.compare(strName, Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

/// The saved spectral results in the "XML" folder \a strXML.
CHXResultIndex resultIndex(const QString& strXML)
{
    // The one description of how spectral results are laid out on disk. Both new file names and
    // the confinement check come from it, so names made by the save also pass the check made by
    // load and delete.
    return CHXResultIndex(strXML, CHXResultIndex::Kind{kIndexName, kSectionTag, QStringLiteral("SpIm_"), kResultsFolder,
                                                       QStringLiteral("SpIm-"), QStringLiteral("Spectral")});
}

/// The path of an index entry's file inside the results folder; empty (and logged) for a name
/// that would leave it.
QString entryPath(const QString& strXML, const QString& strFile)
{
    // An empty return means the entry must not be touched on disk. The load and the delete stop on
    // it, and the save leaves the overwritten entry's file where it is.
    const QString strPath = resultIndex(strXML).confinedPath(strFile);
    if (strPath.isEmpty())
        logEntry(QStringLiteral("Refused the result file name outside the results folder: ") + strFile, 3);
    return strPath;
}

// Checks that the lists are long enough for the at() calls of the save, which would otherwise read
// past the end. A record with 4 images and only 3 band widths is incomplete; longer lists are
// accepted, since the save reads just the first n or k values.
bool recordComplete(const _tagSpectralInfo& r)
{
    const int n = static_cast<int>(r.m_nImages);
    // A record without images needs no per-image lists, because the writer's loops over n then do
    // not run. The fit lists are checked separately, as their count is independent of the number
    // of images.
    if (n > 0) {
        if (r.m_lstClickNumbers.size() < n || r.m_lstFilterWavelengths.size() < n || r.m_vecCentralWavelengths.size() < n
            || r.m_vecBandWidths.size() < n || r.m_vecAvgTransmissions.size() < n || r.m_lstFilterLabels.size() < n
            || r.m_vecPlotIntensities.size() < n || r.m_vecAverageRadiances.size() < n || r.m_vecPlotWavelengths.size() < n)
            return false;
    }
    const int k = r.m_nFitValues;
    return r.m_vecFitIntensities.size() >= k && r.m_vecAttenuations.size() >= k && r.m_vecFittedValues.size() >= k
           && r.m_vecHorizontalErrors.size() >= k && r.m_vecVerticalErrors.size() >= k;
}

} // namespace

/// Selects the tissue \a strName of a loaded result: every entry of that name in turn (the last
/// stays current); without one, the first tissue of the full list that the name holds, appended
/// to the display names of the alias table. False when neither is there.
bool CHXSSPIPalette::selectStoredTissue(const QString& strName)
{
    bool bFound = false;
    {
        // Selecting here must not set off the tissue slots, which would act on a choice the user
        // did not make. As a result the label has to be updated by hand after the block ends.
        const QSignalBlocker oBlock(m_pTissuePropsCB);
        for (int i = 0; i < m_pTissuePropsCB->count(); ++i)
            if (m_pTissuePropsCB->itemText(i).compare(strName, Qt::CaseInsensitive) == 0) {
                // There is no break, so with equal names at positions 1 and 5 the entry at 5 ends
                // up current.
                m_pTissuePropsCB->setCurrentIndex(i);
                bFound = true;
            }
    }
    if (bFound) {
        m_plblTissueType->setText(QStringLiteral("Tissue: <i>%1</i>").arg(m_pTissuePropsCB->currentText()));
        return true;
    }
    // Second attempt, for a tissue that the box does not offer at present. The test asks whether
    // the saved name holds the list entry, not the reverse: a saved "Mouse Muscle" matches an
    // entry "Muscle", but a saved "Muscle" does not match "Mouse Muscle". The first hit in list
    // order wins.
    for (const QString& strEntry : qAsConst(m_strAllTissueProperties)) {
        if (!strName.contains(strEntry, Qt::CaseInsensitive))
            continue;
        {
            const QSignalBlocker oBlock(m_pTissuePropsCB);
            // The box is rebuilt so that the matched entry is added exactly once and sits last,
            // where count() - 1 selects it. Without an options wrapper the box holds that entry
            // alone.
            m_pTissuePropsCB->clear();
            if (m_pOptHandler)
                m_pTissuePropsCB->addItems(hxspectral::tissueDisplayNames(m_pOptHandler->tissueNameTable()));
            m_pTissuePropsCB->addItem(strEntry);
            m_pTissuePropsCB->setCurrentIndex(m_pTissuePropsCB->count() - 1);
        }
        m_plblTissueType->setText(QStringLiteral("Tissue: <i>%1</i>").arg(m_pTissuePropsCB->currentText()));
        return true;
    }
    // Box and label are unchanged at this point; the caller tells the user and sets the label.
    return false;
}

QString CHXSSPIPalette::currentSequenceFolder() const
{
    // Looked up by identifier on each call, so the result follows m_strSequenceId. That is what
    // lets workOnSequence direct a save into another sequence's folder just by changing the
    // identifier.
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    QString strFolder = pSequence ? pSequence->getSequenceInfoPath() : QString();
    // An empty path stays empty: adding the slash to it would turn "no folder" into the root
    // directory.
    if (!strFolder.isEmpty() && !strFolder.endsWith(QLatin1Char('/')))
        strFolder += QLatin1Char('/');
    return strFolder;
}

// Writes the records of the last run as one new file and lists it in the index under the name in
// the box. HXS_NO_PROBLEM is also returned when the table is empty and when the user declines to
// overwrite, so the status alone does not prove that a file was written.
ESTATUS CHXSSPIPalette::onClickSaveResults()
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    if (!pSequence)
        return HXS_INVALID_POINTER;
    // Both conditions must hold: during a batch, results of a sequence that is not being acquired
    // itself can still be saved. onClickLoadResults is stricter and refuses during any batch.
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH) && pSequence->isDatasetAcquisitionInProgress()) {
        logEntry(QStringLiteral("Unable to proceed with saving planar spectral imaging results as acquisition is in progress, "
                                "please try again later."),
                 2);
        return HXS_INVALID_STATE;
    }
    // Kept so that a refused name can put the label back, for instance one ending in "(Loaded)".
    const QString strShownLabel = m_pSpectralResultsLbl->text();
    m_pSpectralResultsLbl->setText(QStringLiteral("Spectral Results: "));
    if (m_pSpectralResultsLV->topLevelItemCount() == 0) {
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(), QStringLiteral("No data is present in the table. \n"),
                                     QStringLiteral("&OK"), QString(), QString(), 0, -1);
        return HXS_NO_PROBLEM;
    }
    QString strData = currentSequenceFolder();
    if (strData.isEmpty()) {
        // A sequence without a folder has to be saved first, since the results live inside its
        // folder. The folder is asked for again afterwards because saving the sequence is what can
        // provide it.
        if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence))
            if (pWindow->saveDatasetAs() != HXS_NO_PROBLEM)
                return HXS_INVALID_POINTER;
        strData = currentSequenceFolder();
        // Results never go into the working folder of the program.
        if (strData.isEmpty())
            return HXS_INVALID_POINTER;
    }
    const QString strXML = xmlFolderIn(strData);
    const QString strIndex = indexPath(strXML);
    CPLSettingsFileWrapper oIndex;
    prepareIndex(oIndex, strIndex);
    // A missing index is normal for the first save and leaves oIndex empty. An index that exists
    // but cannot be read ends the save here; going on would replace it with one that lists only
    // the new result.
    if (QFileInfo::exists(strIndex)) {
        const ESTATUS eLoad = oIndex.load();
        if (eLoad != HXS_NO_PROBLEM)
            return eLoad;
    }
    // The index reads a name back trimmed, cut at a '#' and line by line: it is stored as it will
    // be read, and a name it would read as another is refused.
    const QString strName =
        hxspectral::savedMenuName(m_bLoadingResults ? oIndex.getNextAutoMenuName() : m_pSPIResultsCB->currentText()).trimmed();
    // An empty name could not be listed, loaded or deleted again: the save is refused and the
    // results stay unsaved, as the label shows again.
    const QString strRefusal = strName.isEmpty() ? QStringLiteral("The results cannot be saved without a name. Please enter a name for the results.")
                                                 : CHXResultIndex::nameRefusal(strName);
    if (!strRefusal.isEmpty()) {
        m_pSpectralResultsLbl->setText(strShownLabel);
        logEntry(strRefusal, 3);
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(), strRefusal, QMessageBox::Ok);
        // The two statuses let a caller tell a missing name from one the index could not store as
        // written.
        return strName.isEmpty() ? HXS_INVALID_ARGUMENT : HXS_INVALID_CHARACTERS;
    }
    // The folder is made only for a name that is taken.
    if (!QDir(strXML).exists() && !QDir().mkpath(strXML))
        return HXS_OUT_OF_MEMORY;

    const QStringList lstMenuNames = oIndex.getMenuNames();
    QStringList lstFileNames;
    // Names already in use are passed to newFileName in lower case along with the current time,
    // because on a file system that ignores case two names differing only in case are the same
    // file.
    for (const QString& menu : lstMenuNames)
        lstFileNames.append(oIndex.getStoredFileNameForMenuName(menu).toLower());
    // The stored name is relative to the "XML" folder and uses "/" on each platform, so the index
    // stays valid when the sequence folder is moved. It never equals an absolute path;
    // confinedPath turns it into one.
    const QString strFile =
        kResultsFolder + QLatin1Char('/') + resultIndex(strXML).newFileName(QDateTime::currentDateTime(), lstFileNames);
    // Names that differ only in case count as one entry. Saving "run a" over "Run A" asks first,
    // then points the existing entry at the new file and leaves its spelling as "Run A".
    const QString strExisting = menuNameMatching(lstMenuNames, strName);
    QString strOld;
    if (!strExisting.isEmpty()) {
        bool bYes = false;
        {
            // The box takes the activation from the sequence window and gives it back, which would
            // otherwise make the palette react in the middle of the save. The scope ends with the
            // question, so later notifications are handled again.
            ProcessWindowActivationGuard oGuard;
            bYes = CHXSMessageBox::question(nullptr, CHXUtilityFns::getAppName(),
                                             QStringLiteral("Spectral results are present under \"") + strName
                                                 + QStringLiteral("\".\n Do you want to overwrite?"), QMessageBox::Yes, QMessageBox::No | QMessageBox::Default | QMessageBox::Escape)
                   == QMessageBox::Yes;
        }
        if (!bYes)
            return HXS_NO_PROBLEM;
        // Read now, because the entry is pointed at the new file further down and the old name
        // could no longer be found then.
        strOld = oIndex.getFileNameForMenuName(strExisting, QStringLiteral("-"));
    }

    QList<CSPIResultsManager::Record> lstRecords;
    // The ROI choice of the last run decides what is written, not the rows selected in the table.
    // If the last run covered ROI 1 and ROI 2 under "All" and the store still holds ROI 3 from
    // before, only ROI 1 and ROI 2 are saved; with the choice "ROI 2", only that one is.
    const bool bAll = m_strSelectedROI.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0;
    for (const CSPIResultsManager::Record& pRecord : m_oSpectralResultsManager.getSpecInfoItemsForSeqId(m_strSequenceId)) {
        const QString& strROI = pRecord->m_sROIProperties.m_strLabel;
        const bool bKeep = bAll ? m_strAnalysedROIs.contains(strROI, Qt::CaseInsensitive)
                                : m_strSelectedROI.compare(strROI, Qt::CaseInsensitive) == 0;
        if (!bKeep)
            continue;
        // Tested before the result file is created, so one incomplete record ends the save with
        // the index and the earlier results untouched.
        if (!recordComplete(*pRecord)) {
            CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(), QStringLiteral(" The results cannot be saved. "),
                                         QStringLiteral("&OK"));
            return HXS_INVALID_POINTER;
        }
        lstRecords.append(pRecord);
    }
    const QString strFolder = resultsFolder(strXML);
    if (!QDir(strFolder).exists() && !QDir().mkpath(strFolder))
        return HXS_OUT_OF_MEMORY;

    // The new file, complete.
    const QString strPath = resultIndex(strXML).confinedPath(strFile);
    {
        // The writer is confined to this block and is gone before the index changes, so the index
        // never names a file that is still being written.
        CPLSpectralWrapper oWriter;
        // When the file cannot be created the loop is skipped and the check after it handles the
        // failure, the same way as a failed close.
        bool bWritten = oWriter.createSpectralXMLFile(strPath);
        for (int r = 0; bWritten && r < lstRecords.size(); ++r) {
            _tagSpectralInfo& rec = *lstRecords.at(r);
            const int n = static_cast<int>(rec.m_nImages);
            // The writer's calls are order-dependent: the attributes come first, then the click
            // section with one open and close pair per image, then the flux and depth results,
            // then the plot section and the fit section. Each opened section is closed before the
            // next one starts.
            oWriter.setSpectralAttributes(rec.m_strSequenceID, n, rec.m_strActiveImage, rec.m_sTissueProperties.m_strName,
                                          rec.m_sSourceSpectrum.m_strName, rec.m_sTissueProperties.m_fIndexOfRefraction);
            oWriter.setOpenClickInfo(n);
            CHXSDataset* pActive = CHXSDataset::getDataset(rec.m_strActiveImage);
            const double c = pActive ? pActive->getCmPerPixel() : 0.0;
            // A copy, because centre and size are converted for the file only; the record in the
            // store must keep its centimetres for the display and for another save.
            _tagsROIProperties props = rec.m_sROIProperties;
            // The file holds centre and size in pixels, while the record holds them in
            // centimetres. With 0.01 cm per pixel a centre at 2.5 cm is written as 250, and the
            // load multiplies 250 by 0.01 to get 2.5 again. The test keeps a zero scale out of the
            // divisions.
            if (c > 0.0) {
                rec.m_sROIProperties.m_dCmPerPixel = c;
                props.m_dCmPerPixel = c;
                props.m_dXc /= c;
                props.m_dYc /= c;
                props.m_dWidth /= c;
                props.m_dHeight /= c;
            }
            for (int i = 0; i < n; ++i) {
                oWriter.setClickNumberInfo(rec.m_lstClickNumbers.at(i), rec.m_lstFilterWavelengths.at(i));
                oWriter.setClickNumberFilterProperties(static_cast<int>(rec.m_vecCentralWavelengths.at(i)),
                                                       static_cast<float>(rec.m_vecBandWidths.at(i)),
                                                       static_cast<float>(rec.m_vecAvgTransmissions.at(i)));
                for (int k = 0; k < props.m_nCount; ++k) {
                    // The last argument marks a contour. The comparison is case-sensitive, and the
                    // load uses the same spelling to decide whether to read the contour fields.
                    oWriter.setClickNumberROIProperties(props.m_strLabel, props, props.m_strShape == QLatin1String("Contour"));
                    oWriter.setROIMeasurementsProperties(rec.m_lstFilterLabels.at(i), rec.m_vecPlotIntensities.at(i),
                                                         rec.m_vecAverageRadiances.at(i));
                }
                oWriter.setCloseClickNumberInfo();
            }
            oWriter.setCloseClickInfo();
            oWriter.setSpectralAnalysisResults(props.m_strLabel, rec.m_dTotalFlux, rec.m_dFluxStdDev, QStringLiteral("phot/s"),
                                               rec.m_dAverageDepth, rec.m_dDepthStdDev, QStringLiteral("mm"));
            // One point per image, so the count equals n. The load relies on this: it takes the
            // number of images of a record from the number of plot points.
            oWriter.setOpenSpectralAnalysisPlotResults(props.m_strLabel, n);
            for (int i = 0; i < n; ++i)
                oWriter.setSpectralAnalysisPlotResults(rec.m_vecPlotIntensities.at(i), rec.m_vecPlotWavelengths.at(i));
            oWriter.setCloseSpectralAnalysisPlotResults();
            // The fit has its own count, which need not equal the number of images.
            oWriter.setOpenSpectralAnalysisFitResults(props.m_strLabel, rec.m_nFitValues);
            for (int k = 0; k < rec.m_nFitValues; ++k)
                oWriter.setSpectralAnalysisFitResults(rec.m_vecFitIntensities.at(k), rec.m_vecAttenuations.at(k),
                                                      rec.m_vecFittedValues.at(k), rec.m_vecHorizontalErrors.at(k),
                                                      rec.m_vecVerticalErrors.at(k));
            oWriter.setCloseSpectralAnalysisFitResults();
        }
        // The file counts as written only once the closing call succeeds. On failure the partial
        // file is removed; the index has not been changed, so an entry that was to be overwritten
        // still leads to its old file.
        if (!bWritten || !oWriter.setCloseSpectralAnalysis()) {
            logEntry(QStringLiteral("Unable to create the XML file: ") + strFile, 3);
            QFile::remove(strPath);
            return HXS_OUT_OF_MEMORY;
        }
    }
    // The index, replaced as a whole.
    const ESTATUS eChange = strExisting.isEmpty() ? oIndex.addSection(kSectionTag, strName, strFile)
                                                  : oIndex.setFileNameForMenuName(strExisting, strFile);
    // The change was made in memory only, so removing the new file restores the state before the
    // save.
    if (eChange != HXS_NO_PROBLEM) {
        QFile::remove(strPath);
        return eChange;
    }
    // The moment the save takes effect. Up to here the index on disk names the old file, from here
    // on the new one, which is already complete.
    const ESTATUS eSave = oIndex.save();
    if (eSave != HXS_NO_PROBLEM) {
        // No entry on disk names the new file, so it would stay behind unlisted.
        QFile::remove(strPath);
        logEntry(QStringLiteral("Unable to save SpIm.txt file"), 1);
        CHXSMessageBox::information(this, QString(), QStringLiteral("Unable to save Spectral Imaging analysis data"), QMessageBox::Ok);
        return eSave;
    }
    // The overwritten entry's old file.
    if (!strOld.isEmpty() && strOld.compare(strFile, Qt::CaseInsensitive) != 0) {
        // The old name comes from the index and passes the confinement check before anything is
        // removed. A failure here is only logged: the new results are saved and listed, and what
        // remains is a file that no entry names.
        const QString strOldPath = entryPath(strXML, strOld);
        if (!strOldPath.isEmpty() && QFileInfo::exists(strOldPath) && !QFile::remove(strOldPath))
            logEntry(QStringLiteral("Unable to remove currently existing XML file: ") + strOld, 3);
    }
    // The unsaved state is held twice, per sequence in the results manager and for the shown
    // result in the tab control. Both are cleared only now that file and index are written.
    m_oSpectralResultsManager.setModifiedStatus(m_strSequenceId, false);
    if (m_pResultsTabControl)
        m_pResultsTabControl->setResultModifiedFlag(false);
    // Runs after the index was saved, so that the refreshed list can include the new name.
    updateSavedResultsForSelSeqId();
    displaySpectralResults(true);
    pSequence->setSpectralResultFilesModified(true);
    return HXS_NO_PROBLEM;
}

// Deletes the entry named in the box after a confirmation. The checks on the entry, its file name
// and the results folder all come before the first change on disk.
ESTATUS CHXSSPIPalette::onClickDeleteSavedResults()
{
    const QString strName = m_pSPIResultsCB->currentText();
    if (CHXSMessageBox::question(nullptr, CHXUtilityFns::getAppName(),
                                  QStringLiteral("Are you sure you want to delete the results for ") + strName + QLatin1Char('?'), QMessageBox::Yes, QMessageBox::No | QMessageBox::Default | QMessageBox::Escape)
        != QMessageBox::Yes)
        return HXS_NO_PROBLEM;
    // The box is editable, so its text may be a name that was never saved; such a name ends here.
    // Without a tab control the list is empty and nothing is deleted.
    m_strSavedResultsCopy = m_pResultsTabControl ? m_pResultsTabControl->getMenuNames() : QStringList();
    if (menuNameMatching(m_strSavedResultsCopy, strName).isEmpty())
        return HXS_FILE_NOT_FOUND;
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    const QString strData = currentSequenceFolder();
    if (!pSequence || strData.isEmpty())
        return HXS_INVALID_POINTER;
    const QString strXML = xmlFolderIn(strData);
    CPLSettingsFileWrapper oIndex;
    prepareIndex(oIndex, indexPath(strXML));
    // Unlike in the save, an index that cannot be loaded, a missing one included, is an error
    // here, as there is then no entry to delete.
    const ESTATUS eLoad = oIndex.load();
    if (eLoad != HXS_NO_PROBLEM)
        return eLoad;
    CPLSection* pSection = oIndex.getSectionByMenuName(strName);
    if (!pSection)
        return HXS_FILE_NOT_FOUND;
    // A file name that leaves the folder is refused before anything changes.
    const QString strFile = oIndex.getStoredFileNameForMenuName(strName);
    // An entry with no file name passes: there is no file to confine or remove, and the entry
    // itself can still be deleted.
    if (!strFile.isEmpty() && entryPath(strXML, strFile).isEmpty())
        return HXS_FILE_NOT_FOUND;
    const QString strFolder = resultsFolder(strXML);
    if (!QDir(strFolder).exists())
        return HXS_INVALID_ARGUMENT;
    QString strTarget;
    if (!strFile.isEmpty()) {
        // The leaf is looked up among the files really in the folder, and the spelling found there
        // is the one removed. An entry "SpImResults/SpIm-a.xml" thus finds "SPIM-A.XML" on a file
        // system that distinguishes case. A name without "/" is used whole, since lastIndexOf
        // gives -1 and mid starts at 0.
        const QString strLeaf = strFile.mid(strFile.lastIndexOf(QLatin1Char('/')) + 1);
        for (const QString& strEntry : QDir(strFolder).entryList(QDir::Files))
            if (strEntry.compare(strLeaf, Qt::CaseInsensitive) == 0)
                strTarget = strFolder + QLatin1Char('/') + strEntry;
    }
    // The file first: a result whose file stays keeps its entry.
    if (!strTarget.isEmpty() && !QFile::remove(strTarget)) {
        logEntry(QStringLiteral("File could not be removed."), 3);
        return HXS_REMOVE_FAILED;
    }
    QString strKey;
    // Sections are removed by key, not by menu name, so the key is fetched from the section found
    // above.
    pSection->getSectionKey(&strKey);
    if (!strKey.isEmpty())
        oIndex.removeSection(strKey);
    // The file is gone either way: the sequence's result files changed even when the index
    // keeps the entry.
    const bool bIndexSaved = oIndex.save() == HXS_NO_PROBLEM;
    pSequence->setSpectralResultFilesModified(true);
    m_pSpectralResultsLbl->setText(QStringLiteral("Spectral Results: "));
    if (!bIndexSaved) {
        logEntry(QStringLiteral("Unable to save SpIm.txt file"), 1);
        return HXS_REMOVE_FAILED;
    }
    // Reached only when the index was saved, so the refreshed list agrees with the disk.
    updateSavedResultsForSelSeqId();
    return HXS_NO_PROBLEM;
}

// Gives the entry at m_iRenameIndex the name typed in the box. True is also returned when the new
// name is already taken and nothing was changed; false stands for a refused name, a missing folder
// or entry, and a failed load or save of the index.
bool CHXSSPIPalette::renameSelectedResult()
{
    // While the user types, the box's edit text holds the new name and the item at the remembered
    // index still holds the old one. An index of -1 gives an empty old name.
    const QString strNew = m_pSPIResultsCB->currentText().trimmed();
    const QString strOld = m_pSPIResultsCB->itemText(m_iRenameIndex);
    const QString strRefusal = CHXResultIndex::nameRefusal(strNew);
    if (!strRefusal.isEmpty()) {
        logEntry(strRefusal, 3);
        CHXSMessageBox::information(this, QString(), strRefusal, QMessageBox::Ok);
        return false;
    }
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    const QString strData = currentSequenceFolder();
    if (!pSequence || strData.isEmpty())
        return false;
    const QString strXML = xmlFolderIn(strData);
    CPLSettingsFileWrapper oIndex;
    prepareIndex(oIndex, indexPath(strXML));
    if (oIndex.load() != HXS_NO_PROBLEM) {
        logEntry(QStringLiteral("Unable to load SpIm.txt file"), 1);
        CHXSMessageBox::information(this, QString(), QStringLiteral("Unable to load spectral imaging data"), QMessageBox::Ok);
        return false;
    }
    const QStringList lstNames = oIndex.getMenuNames(kSectionTag);
    const QString strFound = menuNameMatching(lstNames, strOld);
    // The comparison ignores case and includes the entry being renamed, so changing "run a" to
    // "Run A" is answered as a name that already exists.
    if (!menuNameMatching(lstNames, strNew).isEmpty()) {
        CHXSMessageBox::information(this, QString(),
                                     QStringLiteral("Result \"") + strNew + QStringLiteral("\" already exist. Please choose a different name."), QMessageBox::Ok);
        return true;
    }
    // An entry that is not in the index, or that names no file, is not renamed.
    if (strFound.isEmpty() || oIndex.getFileNameForMenuName(strFound, QStringLiteral("-")).isEmpty())
        return false;
    // Only the menu name changes; the result file keeps its name and the entry keeps pointing to
    // it. The new name reaches the disk with save(), and if that fails the edit ends with the
    // local oIndex.
    if (CPLSection* pSection = oIndex.getSectionByMenuName(strFound))
        pSection->setValue(QStringLiteral("MenuName"), strNew);
    if (oIndex.save() != HXS_NO_PROBLEM)
        return false;
    updateSavedResultsForSelSeqId();
    pSequence->setSpectralResultFilesModified(true);
    setStatusHint(QStringLiteral("Spectral imaging results renamed..."));
    return true;
}

void CHXSSPIPalette::askToSaveExistingResults()
{
    // The request of a sequence before its window closes or it is edited. The palette keeps the
    // results of every sequence it has shown, unsaved ones too: a window closed while another one
    // is in front has its own sequence's unsaved result offered and saved into its own folder, and
    // the result of the sequence in front stays as it is.
    auto* pAsking = qobject_cast<CHXSSequenceDataset*>(sender());
    // sender() is null when the slot is called directly rather than by a signal, and the cast
    // gives null for a sender that is not a sequence. Both cases mean the current sequence.
    if (!pAsking || pAsking->getSequenceID().compare(m_strSequenceId, Qt::CaseInsensitive) == 0) {
        askToSaveCurrentResults();
        return;
    }
    // Tested before the switch, so a sequence without unsaved results causes no refill of the
    // table.
    if (m_oSpectralResultsManager.getModifiedStatus(pAsking->getSequenceID()))
        workOnSequence(pAsking->getSequenceID(), [this] { askToSaveCurrentResults(); });
}

void CHXSSPIPalette::workOnSequence(const QString& strID, const std::function<void()>& fWork)
{
    // The question, the save and the discard read the current sequence's identifier, the result
    // table, the name box, the modified flag and the last run's ROIs: for the work they are the
    // given sequence's, so that its table holds the rows of its own last run even when the
    // palette's last run was on another sequence or on other ROIs.
    keepShownResults([&] {
        const QString strCurrent = m_strSequenceId;
        // Copied, because the members are overwritten for the duration of the work and have to be
        // put back from these values.
        const RunROIs oCurrentRun{m_strSelectedROI, m_strAnalysedROIs};
        // The map is keyed by the identifier in lower case. A sequence with no recorded run falls
        // back to the current ROI choice and names.
        const RunROIs oRun = m_mapRunROIs.value(strID.toLower(), oCurrentRun);
        m_strSelectedROI = oRun.strChoice;
        m_strAnalysedROIs = oRun.lstNames;
        m_strSequenceId = strID;
        if (m_pResultsTabControl)
            m_pResultsTabControl->setResultModifiedFlag(m_oSpectralResultsManager.getModifiedStatus(strID));
        // Comes after the identifier, the ROIs and the flag have been switched, since the refresh
        // reads them; called earlier it would show the wrong sequence's rows.
        updateSavedResultsForSelSeqId();
        fWork();
        // Restored by plain assignments after the work, so fWork has to return normally. They must
        // be done inside this lambda: keepShownResults uses m_strSequenceId right after it to
        // refresh the list for the current sequence.
        m_strSelectedROI = oCurrentRun.strChoice;
        m_strAnalysedROIs = oCurrentRun.lstNames;
        m_strSequenceId = strCurrent;
        // Read anew from the manager instead of being remembered, so the tab control shows the
        // current sequence's state as it is after the work.
        if (m_pResultsTabControl)
            m_pResultsTabControl->setResultModifiedFlag(m_oSpectralResultsManager.getModifiedStatus(strCurrent));
    });
}

void CHXSSPIPalette::keepShownResults(const std::function<void()>& fWork)
{
    // The rows are taken out of the table while the work runs and put back afterwards: a loaded
    // result's rows are not those that a refill through the last run's ROIs would show.
    const QString strLabel = m_pSpectralResultsLbl->text();
    const QString strName = m_pSPIResultsCB->currentText();
    QList<QPair<QWidget*, bool>> lstButtons;
    for (QWidget* pButton : {static_cast<QWidget*>(m_pExportBtn), static_cast<QWidget*>(m_pPlotLinearFitBtn),
                             static_cast<QWidget*>(m_pPlotIntensityBtn)})
        lstButtons.append(qMakePair(pButton, pButton->isEnabled()));
    // Collected before the rows are taken out, because a row that leaves the tree also leaves its
    // selection.
    const QList<QTreeWidgetItem*> lstSelected = m_pSpectralResultsLV->selectedItems();
    // takeChildren hands the rows over without deleting them, so a clear() during the work cannot
    // destroy them. They belong to this function until they are added again, and the pointers in
    // lstSelected stay valid for the same reason.
    const QList<QTreeWidgetItem*> lstRows = m_pSpectralResultsLV->invisibleRootItem()->takeChildren();
    fWork();
    {
        // The refill keeps the entry that the box names.
        const QSignalBlocker oQuiet(m_pSPIResultsCB);
        // Set without signals and before the list refresh below, which depends on the box's text.
        m_pSPIResultsCB->setEditText(strName);
    }
    if (m_pResultsTabControl)
        m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceId);
    // Deletes the rows the work left behind; the kept rows must be added only afterwards or they
    // would be deleted with them.
    m_pSpectralResultsLV->clear();
    m_pSpectralResultsLV->addTopLevelItems(lstRows);
    // Selection is possible only once the rows are back in the tree.
    for (QTreeWidgetItem* pRow : lstSelected)
        pRow->setSelected(true);
    // Put back after the refill and the selection, either of which could have changed the buttons.
    for (const auto& button : qAsConst(lstButtons))
        button.first->setEnabled(button.second);
    m_pSpectralResultsLbl->setText(strLabel);
}

void CHXSSPIPalette::askToSaveCurrentResults()
{
    // Nothing is asked when no rows are shown, when there is no tab control, or when the shown
    // result is not marked as modified. workOnSequence therefore sets the flag and fills the table
    // before it calls this.
    if (m_pSpectralResultsLV->topLevelItemCount() == 0 || !m_pResultsTabControl
        || !m_pResultsTabControl->getResultModifiedFlag())
        return;
    const QString strQuestion = QStringLiteral("Save ") + m_strAnalysisType
                                + QStringLiteral(" Spectral results  for sequence [%1]?").arg(m_strSequenceId);
    QMutexLocker oLock(&ProcessWindowMutex);
    ProcessWindowActivationGuard oGuard;
    const bool bCloseAll = CHXUtilityFns::getCloseAllClicked();
    const bool bNoToAll = CHXUtilityFns::getNoToAllClicked();
    // After "No to all" the remaining sequences are neither asked about nor changed here.
    if (bNoToAll)
        return;
    QMessageBox::StandardButton eAnswer;
    // In the box with No to all, closing it is no answer: it neither discards nor saves.
    if (bCloseAll)
        eAnswer = static_cast<QMessageBox::StandardButton>(
            CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(), strQuestion, QMessageBox::Yes,
                                    QMessageBox::No | QMessageBox::Default, QMessageBox::NoToAll));
    else
        eAnswer = static_cast<QMessageBox::StandardButton>(
            CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(), strQuestion, QMessageBox::Yes,
                                    QMessageBox::No | QMessageBox::Default | QMessageBox::Escape));
    m_pResultsTabControl->setResultModifiedFlag(false);
    if (eAnswer == QMessageBox::Yes) {
        // Results the save did not write stay marked unsaved.
        if (onClickSaveResults() != HXS_NO_PROBLEM && m_oSpectralResultsManager.getModifiedStatus(m_strSequenceId))
            m_pResultsTabControl->setResultModifiedFlag(true);
        return;
    }
    // Outside a close-all, Escape is tied to No and so takes the discard below; only the box with
    // "No to all" can end without one of its answers.
    if (bCloseAll && eAnswer != QMessageBox::No && eAnswer != QMessageBox::NoToAll)
        return;
    // Remembered for the whole close-all: the next call returns at the test above. The current
    // sequence's results are still discarded below.
    if (eAnswer == QMessageBox::NoToAll)
        CHXUtilityFns::setNoToAllClicked(true);
    // Discarding covers the table, the stored records and the flag, and the list is refreshed last
    // so that it is rebuilt from the emptied store.
    m_pSpectralResultsLV->clear();
    m_oSpectralResultsManager.removeSpecInfoItemsForSeqId(m_strSequenceId);
    m_pResultsTabControl->setResultModifiedFlag(false);
    updateSavedResultsForSelSeqId();
}

void CHXSSPIPalette::onUpdateSpectralResultsInfo()
{
    // The active window can be a sequence window or the window of a single image; for an image,
    // its own sequence is used. An image without a sequence leaves pSequence null, and only the
    // general refresh at the end runs.
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    CHXSSequenceDataset* pSequence = nullptr;
    if (pWindow) {
        if (pWindow->getIsSequenceWindow())
            pSequence = pWindow->getSequenceDataset();
        else if (CHXSDataset* pDataset = pWindow->getDataset())
            pSequence = pDataset->getSequenceDataset();
    }
    if (pSequence) {
        const QString strKey = pSequence->getSequenceName();
        if (m_oSpectralResultsManager.getModifiedStatus(strKey)) {
            // Save stays offered while any image of the sequence holds ROIs: the image set's
            // result is kept, so a later filter image without ROIs must not grey it out.
            bool bAnyROIs = false;
            for (const QString& strClick : pSequence->getClickNumbers()) {
                // An image that is not available or has no ROI manager yields an empty list, which
                // is still passed on below as "no ROIs on this image".
                QStringList lstNames;
                if (CHXSDataset* pDataset = pSequence->getDataset(strClick))
                    if (pDataset->roiManager())
                        pDataset->roiManager()->getAllROINames(&lstNames);
                // Collects over the images seen so far: with ROIs on the first of three images
                // only, the value stays true for all three and Save remains offered.
                bAnyROIs = bAnyROIs || !lstNames.isEmpty();
                setStatusOfButtons(false, false, bAnyROIs);
                // Rows loaded from a file are already saved, so Save is switched off again and
                // Delete and Load are offered instead.
                if (m_bResultsFromFile)
                    setStatusOfButtons(true, true, false);
                m_oSpectralResultsManager.updateSpectralInfoOnRoiDelete(strKey, &lstNames, &strClick);
            }
        }
    }
    updateROIs(nullptr);
    displaySpectralResults(true);
}

// Replaces the current sequence's records by those of the saved result named in the box, then sets
// tissue, source and refractive index to the first result's values. The results in the store are
// dropped only after the whole file was read, so a file that cannot be read leaves them in place.
ESTATUS CHXSSPIPalette::onClickLoadResults()
{
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH)) {
        logEntry(QStringLiteral("Unable to proceed with loading planar spectral imaging results as acquisition is in progress, "
                                "please try again later."),
                 2);
        return HXS_INVALID_STATE;
    }
    m_bResultsFromFile = true;
    // Taken before the save question, because saving refreshes the list of names and the box could
    // then show another one.
    const QString strMenu = m_pSPIResultsCB->currentText();
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    if (!pSequence)
        return HXS_INVALID_POINTER;
    const QString strKey = pSequence->getSequenceID();
    const bool bModified = m_oSpectralResultsManager.getModifiedStatus(strKey);
    if (m_pResultsTabControl)
        m_pResultsTabControl->setResultModifiedFlag(bModified);
    // Answering No does not stop the load; the unsaved records are then dropped when the new ones
    // replace them.
    if (bModified) {
        bool bYes = false;
        {
            ProcessWindowActivationGuard oGuard;
            bYes = CHXSMessageBox::question(nullptr, CHXUtilityFns::getAppName(), QStringLiteral("Save spectral imaging results?"), QMessageBox::Yes | QMessageBox::Default, QMessageBox::No | QMessageBox::Escape)
                   == QMessageBox::Yes;
        }
        if (bYes) {
            // While this is set, onClickSaveResults takes the next automatic name. The box names
            // the result about to be loaded, and saving under that name would overwrite it. The
            // flag is cleared right after the emit, so only a slot that runs during the emit sees
            // it.
            m_bLoadingResults = true;
            emit saveOnSequenceClose();
            m_bLoadingResults = false;
        }
    }
    // Shows the one message shared by the failures below and passes the status through, so each of
    // them can be a single return.
    auto fail = [](ESTATUS eStatus) {
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(), QStringLiteral("Error. Couldn't load file."), QMessageBox::Ok);
        return eStatus;
    };
    const QString strData = currentSequenceFolder();
    if (strData.isEmpty())
        return fail(HXS_INVALID_POINTER);
    const QString strXML = xmlFolderIn(strData);
    CPLSettingsFileWrapper oIndex;
    prepareIndex(oIndex, indexPath(strXML));
    const ESTATUS eLoad = oIndex.load();
    if (eLoad != HXS_NO_PROBLEM)
        return fail(eLoad);
    // The index's own spelling is used for the lookup that follows; strMenu stays as the text for
    // the labels.
    const QString strFound = menuNameMatching(oIndex.getMenuNames(kSectionTag), strMenu);
    if (strFound.isEmpty()) {
        logEntry(QStringLiteral("No menu exists with this name."), 3);
        return fail(HXS_FILE_NOT_FOUND);
    }
    const QString strFile = oIndex.getStoredFileNameForMenuName(strFound);
    if (strFile.isEmpty()) {
        logEntry(QStringLiteral("No file name specified for this menu option: %1").arg(QString::fromLatin1(strMenu.toLatin1())), 3);
        return fail(HXS_FILE_NOT_FOUND);
    }
    // The name comes from a text file on disk and is turned into a path only if it stays inside
    // the results folder.
    const QString strPath = entryPath(strXML, strFile);
    if (strPath.isEmpty())
        return fail(HXS_FILE_NOT_FOUND);
    CPLSpectralWrapper oReader;
    if (!oReader.loadXMLFile(strPath))
        return fail(HXS_OPEN_FAILED);

    // Everything is read into new records first; the store changes only when all was read.
    const QList<_tagSROISpectralResults> lstResults = oReader.getROISpectralResults();
    // The number of ROI results in the file. It can be 0, which is why each later use of a first
    // element is guarded by n > 0.
    const int n = lstResults.size();
    QStringList T, S, R;
    QString strActive;
    // T, S and R run parallel to lstResults: index j holds the tissue, source and refractive index
    // of result j. Values absent from the file get defaults, so the lists have no empty entries.
    // strActive keeps the image of the last result and is used for all records.
    for (int j = 0; j < n; ++j) {
        QString strSeq, strImage, strTissue, strSource, strIndex;
        int nClicks = 0;
        oReader.getSpectralAttributes(&strSeq, &nClicks, &strImage, &strTissue, &strSource, j, &strIndex);
        T.append(strTissue.isEmpty() ? QStringLiteral("Mouse Tissue") : strTissue);
        S.append(strSource.isEmpty() ? QStringLiteral("Firefly") : strSource);
        R.append(strIndex.isEmpty() ? QStringLiteral("1.4") : strIndex);
        strActive = strImage;
    }
    int nClicks = 0;
    oReader.getNumberOfClicksForROIIndex(&nClicks);
    QList<CSPIResultsManager::Record> lstRecords;
    for (int i = 0; i < n; ++i) {
        const _tagSROISpectralResults& res = lstResults.at(i);
        auto pRecord = CSPIResultsManager::Record::create();
        // The key is that of the sequence being loaded into, not the identifier read from the
        // file, so the records are found under the current sequence even when the file carries a
        // different one.
        pRecord->m_strSequenceID = strKey;
        pRecord->m_strROIName = res.m_strROI;
        pRecord->m_bValid = true;
        pRecord->m_sROIProperties.m_nCount = n;
        // Text that is not a number becomes 0, as toFloat returns 0 on failure.
        pRecord->m_sTissueProperties.m_fIndexOfRefraction = R.value(i).toFloat();
        pRecord->m_sTissueProperties.m_strName = T.value(i);
        pRecord->m_sSourceSpectrum.m_strName = S.value(i);
        pRecord->m_strActiveImage = strActive;
        pRecord->m_dTotalFlux = res.m_dTotalFlux;
        pRecord->m_dFluxStdDev = res.m_dFluxStdDev;
        pRecord->m_dAverageDepth = res.m_dAverageDepth;
        pRecord->m_dDepthStdDev = res.m_dDepthStdDev;
        _tagSClickROIInformation info;
        bool bFound = false;
        // Looks for the click whose number is the active image, since the ROI's geometry can be
        // stored for each click. The loop ends at the first match.
        for (int k = 0; k < nClicks && !bFound; ++k) {
            _tagSClickROIInformation candidate;
            if (oReader.getClickAndROIInformationForIndex(&candidate, k, i)
                && candidate.m_strClickNumber.compare(strActive, Qt::CaseInsensitive) == 0) {
                info = candidate;
                bFound = true;
            }
        }
        // When no click matches the active image, the geometry of the first click is used.
        if (!bFound)
            oReader.getClickAndROIInformationForIndex(&info, 0, i);
        _tagsROIProperties& p = pRecord->m_sROIProperties;
        // Converts the stored pixels back to centimetres, the reverse of what the save does: a
        // width of 120 pixels at 0.01 cm per pixel becomes 1.2 cm. Area and angle are taken over
        // as they are.
        const double c = info.m_dCmPerPixel;
        p.m_nPixels = info.m_nPixels;
        p.m_dArea = info.m_dArea;
        p.m_dCmPerPixel = c;
        p.m_dAngle = info.m_dAngle;
        p.m_dXc = info.m_dXc * c;
        p.m_dYc = info.m_dYc * c;
        p.m_dWidth = info.m_dWidth * c;
        p.m_dHeight = info.m_dHeight * c;
        p.m_strShape = info.m_strShape;
        p.m_strLabel = res.m_strROI;
        p.m_strType = info.m_strType;
        p.m_strPositionLocked = info.m_strPositionLocked;
        p.m_strSizeLocked = info.m_strSizeLocked;
        p.m_dFractionalPeak = info.m_dFractionalPeak;
        p.m_strSubAssociation = info.m_strSubAssociation;
        // With "_none_" as the association the background is just the ROI name; otherwise the two
        // are joined, so an association "A1" and a ROI "Bkg 1" give "A1:Bkg 1".
        p.m_strBkgROI = info.m_strBkgAssociation == QLatin1String("_none_")
                            ? info.m_strBkgROI
                            : info.m_strBkgAssociation + QLatin1Char(':') + info.m_strBkgROI;
        if (p.m_strShape == QLatin1String("Contour")) {
            p.m_strContourDirections = info.m_strContourDirections;
            p.m_dContourStartX = info.m_dContourStartX;
            p.m_dContourStartY = info.m_dContourStartY;
            p.m_dContourPeakX = info.m_dContourPeakX;
            p.m_dContourPeakY = info.m_dContourPeakY;
        }
        p.m_nPixels = info.m_nPixels;
        pRecord->m_nROIPixels = info.m_nPixels;
        const QList<SPlotResults> lstPlot = oReader.getROIPlotResultsForROI(res.m_strROI);
        // Derived from the plot points, of which the save writes one per image. This keeps the
        // count equal to the length of the two plot lists filled below.
        pRecord->m_nImages = static_cast<std::uint64_t>(lstPlot.size());
        for (const SPlotResults& v : lstPlot) {
            pRecord->m_vecPlotIntensities.append(v.m_dIntensity);
            pRecord->m_vecPlotWavelengths.append(v.m_dWavelength);
        }
        const QList<SFitResults> lstFit = oReader.getROIFitResultsForROI(res.m_strROI);
        // Set from the list itself, so the five fit lists filled below have exactly this length.
        pRecord->m_nFitValues = lstFit.size();
        for (const SFitResults& v : lstFit) {
            pRecord->m_vecFitIntensities.append(static_cast<float>(v.m_dIntensity));
            pRecord->m_vecAttenuations.append(v.m_dAttenuation);
            pRecord->m_vecFittedValues.append(v.m_dFitValue);
            pRecord->m_vecHorizontalErrors.append(v.m_dHorizontalError);
            pRecord->m_vecVerticalErrors.append(static_cast<float>(v.m_dVerticalError));
        }
        lstRecords.append(pRecord);
    }

    // From here on the store changes. The old records go first, since otherwise ROIs that the file
    // does not contain would remain beside the loaded ones.
    m_oSpectralResultsManager.removeSpecInfoItemsForSeqId(strKey);
    m_oSpectralResultsManager.setModifiedStatus(m_strSequenceId, false);
    if (m_pResultsTabControl)
        m_pResultsTabControl->setResultModifiedFlag(false);
    for (const CSPIResultsManager::Record& pRecord : lstRecords)
        m_oSpectralResultsManager.addSpecInfoItem(pRecord, nullptr);
    m_lstROISpectralResults = lstResults;
    const QString strFirst = n > 0 ? lstResults.first().m_strROI : QString();
    // Compares each entry with the first, ignoring case. first() is reached only inside the loop,
    // so an empty list gives false instead of an invalid access.
    auto differs = [&](const QStringList& lst) {
        for (const QString& s : lst)
            if (s.compare(lst.first(), Qt::CaseInsensitive) != 0)
                return true;
        return false;
    };
    if (n > 1 && differs(T))
        tellDiffering(QStringLiteral("tissue property file"), strFirst);
    if (n > 0) {
        // Reduces the saved tissue to a name the box may list: whitespace is tidied and any folder
        // part is cut, so "Set/Muscle" becomes "Muscle"; without "/" the text stays whole.
        QString strTissue = T.first().simplified();
        strTissue = strTissue.mid(strTissue.lastIndexOf(QLatin1Char('/')) + 1);
        if (strTissue.contains(QLatin1String("OptProp-"), Qt::CaseInsensitive))
            strTissue = hxspectral::shortOpticalName(strTissue, QStringLiteral("OptProp-"));
        // Maps the name to a display name of the alias table. An entry fits when the saved name
        // holds its alias or its display name holds the saved name; the first fit in table order
        // is taken.
        if (m_pOptHandler)
            for (auto it = m_pOptHandler->tissueNameTable().constBegin(); it != m_pOptHandler->tissueNameTable().constEnd(); ++it)
                if (strTissue.contains(it.value(), Qt::CaseInsensitive) || it.key().contains(strTissue, Qt::CaseInsensitive)) {
                    strTissue = it.key();
                    break;
                }
        // selectStoredTissue reports a miss only by its return value, so the message is shown
        // here. The box keeps its earlier choice and the label alone shows that the saved tissue
        // is unavailable.
        if (!selectStoredTissue(strTissue)) {
            CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                         QStringLiteral("The saved tissue property selection is not present in the optical "
                                                        "property database or database not found.\n"), QMessageBox::Ok);
            m_plblTissueType->setText(QStringLiteral("Tissue: N/A"));
        }
    }
    if (n > 1 && differs(S))
        tellDiffering(QStringLiteral("source model file"), strFirst);
    if (n > 0) {
        const QString strSource = hxspectral::shortOpticalName(S.first(), QStringLiteral("Spectrum-"));
        // selectStored shows its own message on a miss, so only the label is left to set.
        if (selectStored(m_pSourceModelCB, strSource,
                         QStringLiteral("The saved source spectrum selection is not present in the source spectrum "
                                        "database or database not found.\n")))
            m_plblSourceType->setText(QStringLiteral("Source: <i>%1</i>").arg(strSource));
        else
            m_plblSourceType->setText(QStringLiteral("Source: N/A"));
    }
    if (n > 1 && differs(R))
        tellDiffering(QStringLiteral("refractive index"), strFirst);
    if (n > 0)
        m_pIndexOfRefTxt->setText(R.first());
    // Hands the wrapper the boxes' current texts. When a saved name was not found, this is the
    // box's earlier choice, not the saved name.
    if (m_pOptHandler) {
        SOpticalPropsTabData oData;
        oData.m_strTissueName = m_pTissuePropsCB->currentText();
        oData.m_strSourceName = m_pSourceModelCB->currentText();
        // The labels were set above (a saved name the databases lack shows "N/A" there); the
        // wrapper's change notice would overwrite them with the boxes' texts.
        const QSignalBlocker oQuiet(m_pOptHandler);
        m_pOptHandler->setOptPropsData(&oData);
    }
    displaySpectralResults(false);
    // Set after the display call so that the loaded name is what remains in the label, using the
    // text taken at the start.
    m_pSpectralResultsLbl->setText(QStringLiteral("Spectral Results: ") + strMenu + QStringLiteral(" (Loaded)"));
    m_oSpectralResultsManager.setModifiedStatus(strKey, false);
    if (m_pResultsTabControl)
        m_pResultsTabControl->setResultModifiedFlag(false);
    // Puts the loaded name back on the current entry, which the save during this call may have
    // changed.
    m_pSPIResultsCB->setItemText(m_pSPIResultsCB->currentIndex(), strMenu);
    // Delete and Load are on, Save is off: the shown rows come from a file that is already listed.
    setStatusOfButtons(true, true, false);
    m_pPlotLinearFitBtn->setEnabled(true);
    m_pPlotIntensityBtn->setEnabled(true);
    m_pExportBtn->setEnabled(true);
    return HXS_NO_PROBLEM;
}
