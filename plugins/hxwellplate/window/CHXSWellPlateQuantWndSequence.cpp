// The well-plate window's results kept with the data: the index "XML/WpQuant.txt", the result
// files in "XML/WpQuantResults", their reader, and save, load, delete and rename.

#include "window/CHXSWellPlateQuantWnd.h"

#include "window/CHXSDBResultsTabControl.h"
#include "results/CHXSWPQuantResultWrapper.h"
#include "rules/HXWellPlateRules.h"
#include "window/WellPlateSupport_p.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSettingsFileWrapper.h"
#include "hxformats/xml/PLXMLReader.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/results/CHXResultIndex.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QDateTime>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

using namespace hxwellplate;

namespace {

// Keeps quantification results as XML files in a folder beside the data, listed by name in one
// index file. Save, load, delete and rename find the data through locateData, read the index and
// compare names without regard to case, and a stored file name goes through confinedPath before
// its file is used. Saving writes m_oQuantResults and loading replaces it, then refreshes the plot
// and the table. The order of file and index changes is chosen so that an entry in the index keeps
// its file: a new file exists before it is listed, and an old one goes only after the index has
// let go of it.
const QString kIndexName = QStringLiteral("WpQuant.txt");
const QString kResultsFolder = QStringLiteral("WpQuantResults");
const QString kSectionTag = QStringLiteral("WPQUANT");
const QString kAutoTag = QStringLiteral("WPQUANT_");
// While a process with this number runs, chosenSequenceResult returns no name, which blocks both
// load and delete.
constexpr int kAcquisitionProcess = 4096;

// "/data/seq" becomes "/data/seq/", ready for "XML" to be appended. An empty folder stays empty:
// callers test for that to recognise data without a folder, and a lone slash would lead them to
// "/XML".
QString folderWithSlash(QString strFolder)
{
    if (!strFolder.isEmpty() && !strFolder.endsWith(QLatin1Char('/')))
        strFolder += QLatin1Char('/');
    return strFolder;
}

// The index of folder X: the existing file of that name in any letter case, else the plain name.
QString indexPath(const QString& strXML)
{
    const QString strFound = hxformats::findFixedName(strXML, kIndexName);
    return strFound.isEmpty() ? strXML + QStringLiteral("/") + kIndexName : strFound;
}

// Must run before the index is loaded or saved, as it sets both the path and the tags. The
// "MenuName" key is also the one renameSelectedResult writes into a section.
void prepareIndex(CPLSettingsFileWrapper& oIndex, const QString& strPath)
{
    oIndex.setSectionNameTag(kSectionTag);
    oIndex.setAutoMenuNameTag(kAutoTag);
    oIndex.setMenuNameTag(QStringLiteral("MenuName"));
    oIndex.setFileNameTag(QStringLiteral("FileName"));
    oIndex.setSettingsFileName(strPath);
}

/// The saved quantification results in the "XML" folder \a strXML.
CHXResultIndex resultIndex(const QString& strXML)
{
    return CHXResultIndex(strXML, CHXResultIndex::Kind{kIndexName, kSectionTag, kAutoTag, kResultsFolder,
                                                       QStringLiteral("WpQuant-"), QStringLiteral("WellPlateQuantification")});
}

// Returns the name in the spelling of the index, not the one asked for, so that the following
// index calls get the exact stored name. The first match counts, and an empty string means there
// is none.
QString menuNameMatching(const QStringList& names, const QString& strName)
{
    for (const QString& name : names)
        if (name.compare(strName, Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

} // namespace

// Looks for a sequence first and for a single image only when there is none, so on true exactly
// one of the two pointers is set. Each output may be null if the caller does not need it, and on
// false none is touched. The folder can be empty even on true, when the data has no path yet.
bool CHXSWellPlateQuantWnd::locateData(QString* pFolder, CHXSSequenceDataset** ppSequence, CHXSDataset** ppDataset)
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strTitleID);
    CHXSDataset* pDataset = pSequence ? nullptr : CHXSDataset::getDataset(m_strTitleID);
    if (!pSequence && !pDataset)
        return false;
    if (ppSequence)
        *ppSequence = pSequence;
    if (ppDataset)
        *ppDataset = pDataset;
    if (pFolder)
        *pFolder = folderWithSlash(pSequence ? pSequence->getSequenceInfoPath() : pDataset->getFolderPath());
    return true;
}

// Checks the name, makes sure the data has a folder, loads the index, writes the new result file,
// and then updates the index and removes a replaced file. Any early return before the index is
// saved leaves the saved index as it was.
void CHXSWellPlateQuantWnd::onClickSaveResultToSequence()
{
    QString strData;
    CHXSSequenceDataset* pSequence = nullptr;
    CHXSDataset* pDataset = nullptr;
    if (!locateData(&strData, &pSequence, &pDataset))
        return;
    if (m_oQuantResults.isEmpty()) {
        information(tr("No data is present in the table.\n\nPlease try again"));
        return;
    }
    QString strName = m_oForm.m_pSavedResultsCB->currentText().trimmed();
    if (strName.isEmpty())
        return;
    // The index reads a name back cut at a '#' and line by line: such a name is refused.
    const QString strRefusal = m_bSaveWithDefaultName ? QString() : CHXResultIndex::nameRefusal(strName);
    if (!strRefusal.isEmpty()) {
        logEntry(strRefusal, LogError);
        information(strRefusal);
        return;
    }
    const QString strType = measurementType();
    const QString strVersion = QStringLiteral("4.8.4");
    // Data without a folder has to be saved by the user first. If no window is open the status
    // stays at no problem, and the second test for an empty folder is what stops the save.
    if (strData.isEmpty()) {
        ESTATUS eStatus = HXS_NO_PROBLEM;
        if (pSequence) {
            if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence))
                eStatus = pWindow->saveDatasetAs();
        } else if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset)) {
            eStatus = pWindow->saveDatasetAs();
        }
        if (eStatus != HXS_NO_PROBLEM)
            return;
        // The folder was read before the data was saved, so it has to be fetched again.
        locateData(&strData, nullptr, nullptr);
        if (strData.isEmpty())
            return;
    }
    const QString strXML = strData + QStringLiteral("XML");
    // mkdir creates one level only, so the data folder itself must already exist.
    if (!QDir(strXML).exists() && !QDir().mkdir(strXML))
        return;
    CPLSettingsFileWrapper oIndex;
    const QString strIndex = indexPath(strXML);
    prepareIndex(oIndex, strIndex);
    // A missing index is normal for the first save and starts out empty. One that exists but
    // cannot be read stops the save, because writing it back would lose the entries it holds.
    if (QFileInfo::exists(strIndex) && oIndex.load() != HXS_NO_PROBLEM)
        return;
    // The automatic name is asked for only after loading, when the index knows which names it
    // already has.
    if (m_bSaveWithDefaultName)
        strName = oIndex.getNextAutoMenuName();

    // Every file name of the index, to keep the new one apart from all of them.
    QStringList lstFileNames;
    const QStringList lstMenuNames = oIndex.getMenuNames(kSectionTag);
    // Lower case lets the new file name be compared without regard to case, which matters on file
    // systems that treat "A.xml" and "a.xml" as the same file.
    for (const QString& menu : lstMenuNames)
        lstFileNames.append(oIndex.getStoredFileNameForMenuName(menu).toLower());
    // The index stores the path relative to the XML folder, with a forward slash, so the entry
    // still holds when the data folder is moved.
    const QString strFile =
        kResultsFolder + QStringLiteral("/") + resultIndex(strXML).newFileName(QDateTime::currentDateTime(), lstFileNames);

    bool bOverwrite = false;
    QString strOld;
    // "Run A" and "run a" count as the same result. On overwriting, the index entry keeps its
    // present spelling and only its file name changes.
    const QString strExisting = menuNameMatching(lstMenuNames, strName);
    if (!strExisting.isEmpty()) {
        if (!askYesNo(this, m_strTitle,
                      tr("Quantification results are present under ") + QStringLiteral("\"") + strName
                          + QStringLiteral("\"") + tr(".\n Do you want to overwrite?")))
            return;
        bOverwrite = true;
        strOld = oIndex.getStoredFileNameForMenuName(strExisting);
    }
    const QString strFolder = strXML + QStringLiteral("/") + kResultsFolder;
    if (!QDir(strFolder).exists() && !QDir().mkdir(strFolder))
        return;

    // The new file first, then the index, then the old file goes: a failure on the way leaves
    // the index and every listed file as they were.
    const QString strPath = resultIndex(strXML).confinedPath(strFile);
    // An empty path means confinedPath turned the name down, and nothing has been written by then.
    if (strPath.isEmpty())
        return;
    {
        CHXSWPQuantResultWrapper oWriter;
        bool bWritten = oWriter.createXMLFile(strPath);
        if (bWritten) {
            oWriter.openWellPlateQuantification();
            oWriter.setWPQuantDescription(strName, m_bBkgCorrected, m_bAppliedToSequence, m_strSampleWells,
                                          m_strBkgWells, m_strTitleID, m_oQuantResults.size(),
                                          m_pDataset ? [this] {
                                              QString s;
                                              m_pDataset->getClickInfo()->getClickNumber(&s);
                                              return s;
                                          }()
                                                     : QString(),
                                          strType, strVersion);
            oWriter.openWPQuantClickInfo(m_oQuantResults.size());
            for (const SQuantifyInfo& r : m_oQuantResults) {
                oWriter.openWPQuantClickInfoClick(r.m_strClickNumber);
                oWriter.setWPQuantClickInfoClickROI(r.m_strROIID, r.m_strROIShape);
                oWriter.setWPQuantClickInfoClickResult(r.m_strExcitation, r.m_strEmission, r.m_fBrightness, r.m_fSlope);
                // The number of amounts sets the number of points. value() gives 0 for an index
                // past the end, so six amounts without fitted values are still written as six
                // points, each with a fit of 0.
                const int n = r.m_vecDilutionValues.size();
                oWriter.openWPQuantClickInfoClickPlot(n);
                for (int i = 0; i < n; ++i)
                    oWriter.setWPQuantClickInfoClickPlotValue(r.m_vecDilutionValues[i], r.m_vecROIValues.value(i),
                                                              r.m_vecFitROIValues.value(i));
                oWriter.closeWPQuantClickInfoClickPlot();
                oWriter.closeWPQuantClickInfoClick();
            }
            oWriter.closeWPQuantClickInfo();
            oWriter.closeWellPlateQuantification();
            // The earlier calls report nothing here, so success of the file as a whole is judged
            // by finish(). The writer goes out of scope before the index is touched.
            bWritten = oWriter.finish();
        }
        if (!bWritten) {
            logEntry(tr("Unable to create the XML file: ") + strFile + tr("at the requested path: ") + strPath, LogError);
            return;
        }
    }
    // Overwriting points the existing entry at the new file instead of adding a second entry under
    // the same name. The old file is still on disk at this stage.
    const ESTATUS eChange = bOverwrite ? oIndex.setFileNameForMenuName(strExisting, strFile)
                                       : oIndex.addSection(kSectionTag, strName, strFile);
    if (eChange != HXS_NO_PROBLEM) {
        // The new file is not listed anywhere yet, so it is removed again; otherwise it would stay
        // behind without an entry.
        QFile::remove(strPath);
        return;
    }
    // The change to the index exists only in memory until this call. When it fails, the index is
    // taken as unchanged, and the new file is removed because no entry would lead to it.
    if (oIndex.save() != HXS_NO_PROBLEM) {
        QFile::remove(strPath);
        logEntry(tr("Unable to save WpQuant.txt file"), LogInformation);
        CHXSMessageBox::information(nullptr, QString(), tr("Unable to save WellPlateQuantification data"), QString());
        return;
    }
    // Only a confined file of another name goes; anything else the old entry named stays.
    const QString strOldPath = bOverwrite ? resultIndex(strXML).confinedPath(strOld) : QString();
    if (!strOldPath.isEmpty()) {
        // Should the old entry name the same file as the new one, ignoring case, removing it would
        // delete the result just written. A file that cannot be removed is only logged, since the
        // index no longer refers to it.
        if (strOld.compare(strFile, Qt::CaseInsensitive) != 0 && QFileInfo::exists(strOldPath)
            && !QFile::remove(strOldPath))
            logEntry(tr("Unable to remove currently existing XML file: ") + strOld, LogError);
    }
    // Only the flag of the results kept with the data is cleared. The database tab keeps its own
    // flag, as nothing was stored there.
    m_pResultsTabControl->setResultModifiedFlag(false);
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strTitleID);
    m_oForm.m_pResultTableTitleLB->setText(tr("Well Plate Quantification Results :"));
    logEntry(tr("Successfully saved the Quantification result to the ") + m_strDataKind, LogStatus);
    if (m_oForm.m_pSaveDBResultsBtn->isEnabled() && m_oForm.m_pSaveResultsBtn->hasFocus())
        m_oForm.m_pSaveDBResultsBtn->setFocus(Qt::OtherFocusReason);
}

namespace {

// Index look-ups shared by load, delete and rename; false after the message that says why.
struct IndexLookup {
    // The data folder with "XML" appended and no slash at the end; stored file names are resolved
    // from here.
    QString strXML;
    QString strIndex;
    // Stays loaded after the look-up, so that delete and rename can change it and save it without
    // reading the file again.
    CPLSettingsFileWrapper oIndex;
    QStringList lstMenuNames;
};

} // namespace

// Fills the look-up for an index that has to exist already; unlike a save, it does not fall back
// to a new file name. On false the caller must not use the list of names.
static bool openIndex(QWidget* pParent, const QString& strData, IndexLookup& o, bool bSilentLoad)
{
    o.strXML = strData + QStringLiteral("XML");
    // The empty folder is tested on its own because "XML" alone would be searched for in the
    // current directory of the program.
    if (strData.isEmpty() || !QDir(o.strXML).exists()) {
        QMessageBox::information(pParent, CHXUtilityFns::getAppName(), QObject::tr("The XML folder does not exist"));
        return false;
    }
    o.strIndex = hxformats::findFixedName(o.strXML, kIndexName);
    if (o.strIndex.isEmpty()) {
        QMessageBox::information(pParent, CHXUtilityFns::getAppName(),
                                 QObject::tr("The Result file ") + QStringLiteral("\"") + kIndexName
                                     + QStringLiteral("\"") + QObject::tr(" does not exist"));
        return false;
    }
    prepareIndex(o.oIndex, o.strIndex);
    if (o.oIndex.load() != HXS_NO_PROBLEM)
        return false;
    Q_UNUSED(bSilentLoad);
    o.lstMenuNames = o.oIndex.getMenuNames(kSectionTag);
    return true;
}

namespace {

// The entry the index lists under a chosen name and the stored file it names.
struct ListedResult {
    QString strListed;
    QString strFile;
    QString strPath; ///< the stored file inside the XML folder; empty when it names none there
};

} // namespace

/// Opens the index of \a strData and finds the entry listed under \a strName; false after the
/// message that says why (\a strUnable, followed by the name, when the index lists no such entry).
static bool findListedResult(QWidget* pParent, const QString& strData, const QString& strName,
                             const QString& strUnable, IndexLookup& o, ListedResult& r)
{
    if (!openIndex(pParent, strData, o, false))
        return false;
    r.strListed = menuNameMatching(o.lstMenuNames, strName);
    if (r.strListed.isEmpty()) {
        QMessageBox::information(pParent, CHXUtilityFns::getAppName(), strUnable + strName);
        return false;
    }
    r.strFile = o.oIndex.getStoredFileNameForMenuName(r.strListed);
    // The path may be empty although true is returned. Callers have to test it, and each of them
    // refuses to go on with such an entry.
    r.strPath = resultIndex(o.strXML).confinedPath(r.strFile);
    return true;
}

// Shared start of load and delete. It returns the trimmed text of the result box and passes the
// data folder back through strData. An empty return covers a running acquisition process, data
// that was not found and an empty box alike, and callers simply stop.
QString CHXSWellPlateQuantWnd::chosenSequenceResult(QString& strData)
{
    if (CHXProcess::isProcessInProgress(kAcquisitionProcess))
        return QString();
    if (!locateData(&strData, nullptr, nullptr))
        return QString();
    return m_oForm.m_pSavedResultsCB->currentText().trimmed();
}

// Loads the result chosen in the box in place of the one shown. The entry is looked up again in
// the index on disk, so a name that is no longer listed ends with a message.
void CHXSWellPlateQuantWnd::onClickLoadResultFromSequence()
{
    QString strData;
    // The name is taken before the offer to save, because saving refreshes the list of results and
    // can change the text in the box.
    const QString strName = chosenSequenceResult(strData);
    if (strName.isEmpty())
        return;
    // The results stay marked after a no, since the load may still fail and the unsaved ones would
    // then remain on screen.
    offerToSaveUnsaved(tr(" ? \n(The results will be saved with a default name)"), DeclinedResults::KeepMarked);
    // Saving on the way may have given the data its folder for the first time, so the folder is
    // read once more.
    locateData(&strData, nullptr, nullptr);
    IndexLookup o;
    ListedResult r;
    if (!findListedResult(this, strData, strName, tr("Unable to load the Well Plate Quantification result for: "), o, r))
        return;
    // isFile() also turns away an entry that names a folder, which a plain test for existence
    // would let through.
    if (r.strPath.isEmpty() || !QFileInfo(r.strPath).isFile()) {
        logEntry(tr("The index entry of ") + r.strListed + tr(" names no file inside the XML folder"), LogWarning);
        QMessageBox::information(this, CHXUtilityFns::getAppName(),
                                 tr("The XML Result file :") + r.strFile + tr(", is not valid"));
        return;
    }
    loadWPQuantResultDataFromXML(r.strPath);
    m_pResultsTabControl->setResultModifiedFlag(false);
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strTitleID);
    // A result loaded from the data folder counts as not yet stored in the database, so that tab
    // is marked while the other is cleared.
    m_pDBResultsTabControl->setResultModifiedFlag(true);
    m_pDBResultsTabControl->updateDBResultCB(m_strTitleID);
    m_oForm.m_pResultTableTitleLB->setText(m_oForm.m_pWPQSaveResultGB->title() + QStringLiteral(" : ") + strName);
    logEntry(tr("Successfully load the Quantification result from the ") + m_strDataKind, LogStatus);
}

// Asks for confirmation before it opens the index, then removes the entry and its file. The
// results on screen are not touched, even if they came from the deleted file.
void CHXSWellPlateQuantWnd::onClickDeleteResultFromSequence()
{
    QString strData;
    const QString strName = chosenSequenceResult(strData);
    if (strName.isEmpty())
        return;
    if (!askYesNo(this, tr("Confirm Result Delete"),
                  tr("Are you sure you want to delete the results for '") + strName + tr("' from the ") + m_strDataKind
                      + tr(" ?")))
        return;
    IndexLookup o;
    ListedResult r;
    if (!findListedResult(this, strData, strName, tr("Unable to delete the Well Plate Quantification result for: "), o,
                          r))
        return;
    // An entry whose file name is turned down is left alone entirely; neither the index nor any
    // file changes.
    if (r.strPath.isEmpty()) {
        QMessageBox::information(this, CHXUtilityFns::getAppName(),
                                 tr("The XML Result file :") + r.strFile + tr(", is not valid"));
        return;
    }
    // The index drops the entry first; its file goes only once the index no longer lists it.
    CPLSection* pSection = o.oIndex.getSectionByMenuName(r.strListed);
    QString strKey;
    if (pSection)
        pSection->getSectionKey(&strKey);
    // The conditions run left to right and stop at the first failure, so the key is used only when
    // the section exists and the index is saved only after the removal worked. If saving fails,
    // the file stays for the entry that is still on disk.
    if (!pSection || o.oIndex.removeSection(strKey) != HXS_NO_PROBLEM || o.oIndex.save() != HXS_NO_PROBLEM) {
        logEntry(tr("File could not be removed."), LogError);
        return;
    }
    QFile::remove(r.strPath);
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strTitleID);
    logEntry(tr("Successfully delete the Quantification result from the ") + m_strDataKind, LogStatus);
}

// Renames an entry in the index only; the result file and its name stay the same. The return value
// is true after a rename and also when the new name is already taken and this was reported.
bool CHXSWellPlateQuantWnd::renameSelectedResult()
{
    QString strData;
    if (!locateData(&strData, nullptr, nullptr))
        return false;
    // The box is editable: its current text is already the new name, while the item at the
    // remembered index still holds the old one.
    const QString strOld = m_oForm.m_pSavedResultsCB->itemText(m_iSeqIndexBeforeEdit);
    const QString strNew = m_oForm.m_pSavedResultsCB->currentText().trimmed();
    const QString strRefusal = CHXResultIndex::nameRefusal(strNew);
    if (!strRefusal.isEmpty()) {
        logEntry(strRefusal, LogError);
        information(strRefusal);
        return false;
    }
    IndexLookup o;
    if (!openIndex(this, strData, o, true))
        return false;
    // Names are compared without regard to case, so changing "run a" to "Run A" also counts as
    // taken, by the entry itself.
    if (!menuNameMatching(o.lstMenuNames, strNew).isEmpty()) {
        QMessageBox::information(this, CHXUtilityFns::getAppName(),
                                 tr("Result ") + QStringLiteral("\"") + strNew + QStringLiteral("\"")
                                     + tr(" already exists. Please choose a different name."));
        return true;
    }
    const QString strListed = menuNameMatching(o.lstMenuNames, strOld);
    if (strListed.isEmpty())
        return false;
    const QString strFile = o.oIndex.getStoredFileNameForMenuName(strListed);
    if (resultIndex(o.strXML).confinedPath(strFile).isEmpty()) {
        QMessageBox::information(this, CHXUtilityFns::getAppName(),
                                 tr("The XML Result file :") + strFile + tr(", is not valid"));
        return false;
    }
    CPLSection* pSection = o.oIndex.getSectionByMenuName(strListed);
    // The new name is set in memory and takes effect only with the save. The name inside the
    // result file does not change, which does no harm to loading, as the reader takes only the
    // version from the description.
    if (!pSection || pSection->setValue(QStringLiteral("MenuName"), strNew) != HXS_NO_PROBLEM
        || o.oIndex.save() != HXS_NO_PROBLEM)
        return false;
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strTitleID);
    logEntry(m_strTitle + tr(" result renamed..."), LogStatus);
    return true;
}

// Reads a result file into a fresh list and then shows it. Slope, brightness and fitted values are
// taken as stored and not calculated again. A file with the wrong root element or without clicks
// leaves the results on screen untouched.
void CHXSWellPlateQuantWnd::loadWPQuantResultDataFromXML(QString strPath)
{
    CPLXMLReader oReader;
    if (!oReader.createXMLDocumentFormFile(strPath))
        return;
    oReader.setRootElement();
    QDomElement root = oReader.getRootElement();
    if (root.tagName().compare(QStringLiteral("HX4.0.WellPlateQuantification"), Qt::CaseInsensitive) != 0) {
        QMessageBox::information(this, CHXUtilityFns::getAppName(),
                                 tr("The XML file is not holding the Well Plate Quantification data."), QMessageBox::Ok);
        return;
    }
    // Positions decide: the description is the root's first child, the click list the node after it.
    const QDomNode descNode = root.firstChild();
    const QDomElement description = descNode.toElement();
    const QDomElement clickInfo = descNode.nextSibling().toElement();
    // A node that is missing or is no element turns into a null element in Qt, which has no
    // children, so a file without a click list gives 0 here and ends with the message below.
    const int nCount = clickInfo.childNodes().count();
    if (nCount < 1) {
        QMessageBox::information(this, m_strTitle, tr("The XML file is not holding any Well Plate Quantification data."),
                                 QMessageBox::Ok);
        return;
    }
    const QString strVersion = description.attribute(QStringLiteral("HX.Version"));
    QList<SQuantifyInfo> results;
    QDomNode clickNode;
    for (int m = 0; m < nCount; ++m) {
        clickNode = m == 0 ? clickInfo.firstChild() : clickNode.nextSibling();
        const QDomElement click = clickNode.toElement();
        // Inside a click the order is fixed as well: ROI, result, plot. The tag names are not
        // compared, so the writer must keep to this order.
        const QDomNode roiNode = click.firstChild();
        const QDomNode resultNode = roiNode.nextSibling();
        const QDomNode plotNode = resultNode.nextSibling();
        const QDomElement roi = roiNode.toElement();
        const QDomElement result = resultNode.toElement();
        const QDomElement plot = plotNode.toElement();
        SQuantifyInfo r;
        r.m_strVersion = strVersion;
        r.m_strClickNumber = click.attribute(QStringLiteral("Click.Number"));
        r.m_strROIID = roi.attribute(QStringLiteral("ROI.ID"));
        r.m_strROIShape = roi.attribute(QStringLiteral("ROI.Shape"));
        r.m_strExcitation = result.attribute(QStringLiteral("Click.Excitation"));
        r.m_strEmission = result.attribute(QStringLiteral("Click.Emission"));
        // toFloat() returns 0 when the attribute is missing or is no number, so an incomplete
        // entry loads with zeros and does not stop the reading.
        r.m_fSlope = result.attribute(QStringLiteral("Slope")).toFloat();
        r.m_fBrightness = result.attribute(QStringLiteral("Brightness")).toFloat();
        const int k = plot.childNodes().count();
        QDomNode pointNode;
        for (int i = 0; i < k; ++i) {
            pointNode = i == 0 ? plot.firstChild() : pointNode.nextSibling();
            const QDomElement point = pointNode.toElement();
            // Each point adds one value to all three lists, which keeps them equally long, as the
            // plot needs when it pairs them by index.
            r.m_vecROIValues.append(point.attribute(QStringLiteral("y.ROIValue")).toFloat());
            r.m_vecDilutionValues.append(point.attribute(QStringLiteral("x.DilutionValue")).toFloat());
            r.m_vecFitROIValues.append(point.attribute(QStringLiteral("y.FitROIValue")).toFloat());
        }
        results.append(r);
    }
    // The list is replaced in one step after the last click has been read. The click box is
    // rebuilt from it first, then the table.
    m_oQuantResults = results;
    updateQuantPlotClickCB();
    showQuantificationResult();
}
