// The well-plate window's machine-wide results archive "WPQuant.hxz" (save, load, delete,
// rename) and the keys that start a rename.

#include "window/CHXSWellPlateQuantWnd.h"

#include "window/CHXSDBResultsTabControl.h"
#include "rules/HXWellPlateRules.h"
#include "window/WellPlateSupport_p.h"

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/util/PLPaths.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSaveFile>
#include <QTemporaryDir>

using namespace hxwellplate;

namespace {

const QString kArchiveName = QStringLiteral("WPQuant.hxz");
constexpr int kAcquisitionProcess = 4096;

QString archiveFolder()
{
    return getHXPath(HX_DATABASE_PATH, true);
}

bool writeLatin1(const QString& strPath, const QString& strText)
{
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = strText.toLatin1();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The rows of the results table as their display texts, a missing cell left out.
QList<QStringList> tableRows(QTableWidget* t)
{
    QList<QStringList> rows;
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < t->columnCount(); ++c)
            if (QTableWidgetItem* pItem = t->item(r, c))
                row.append(pItem->text());
        rows.append(row);
    }
    return rows;
}

} // namespace

QString CHXSWellPlateQuantWnd::archiveEntryName(const QString& strName) const
{
    const QString strPrefix = m_iQuantMode == 0 ? QStringLiteral("BL-") : m_iQuantMode == 1 ? QStringLiteral("FL-") : QString();
    if (strPrefix.isEmpty())
        return QString();
    return strPrefix + strName + QStringLiteral(".txt");
}

QString CHXSWellPlateQuantWnd::findInFolder(const QString& strFolder, const QString& strName) const
{
    const QStringList files = QDir(strFolder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString& file : files)
        if (file.toLower() == strName.toLower())
            return file;
    return QString();
}

bool CHXSWellPlateQuantWnd::unpackArchive(const QString& strArchive, const QString& strFolder)
{
    if (!QFileInfo::exists(strArchive))
        return true;
    CHXSDatabaseFileReader reader;
    if (!reader.openFile(strArchive)) {
        QMessageBox::warning(this, CHXUtilityFns::getAppName(), tr("Archive file open error"));
        return false;
    }
    QStringList names;
    reader.getFileNameList(names);
    for (const QString& name : names) {
        QString text;
        // Every entry must come back whole: a repack without it would lose it.
        if (!isPlainComponent(name) || !reader.readFileBuffer(name, text)
            || !writeLatin1(strFolder + QStringLiteral("/") + name, text)) {
            reader.closeFile();
            logEntry(tr("Unable to unpack the archive entry ") + name, LogWarning);
            QMessageBox::warning(this, CHXUtilityFns::getAppName(), tr("Archive file open error"));
            return false;
        }
    }
    reader.closeFile();
    return true;
}

bool CHXSWellPlateQuantWnd::packArchive(const QString& strArchive, const QString& strFolder)
{
    CHXSDatabaseFileWriter writer;
    const QStringList files = QDir(strFolder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString& file : files) {
        const QString path = strFolder + QStringLiteral("/") + file;
        if (!QFileInfo(path).isReadable()) {
            QMessageBox::warning(this, CHXUtilityFns::getAppName(), tr("File open error"));
            return false;
        }
        writer.addFile(path);
    }
    if (!writer.openFile(strArchive)) {
        QMessageBox::warning(this, CHXUtilityFns::getAppName(), tr("File open error"));
        return false;
    }
    const bool bWritten = writer.writeCompressedBuffers();
    if (!writer.closeFile() || !bWritten) {
        QMessageBox::warning(this, CHXUtilityFns::getAppName(), tr("File open error"));
        return false;
    }
    emit databaseChanged();
    return true;
}

void CHXSWellPlateQuantWnd::onClickSaveResultToDatabase()
{
    if (CHXProcess::isProcessInProgress(kAcquisitionProcess)) {
        logEntry(tr("Unable to proceed with saving quantification results as acquisition is in progress, please try "
                    "again later."),
                 LogWarning);
        return;
    }
    if (m_oQuantResults.isEmpty()) {
        information(tr("No data is present in the table.\n\nPlease try again"));
        return;
    }
    const QString strName = (m_bSaveWithDefaultName ? m_pDBResultsTabControl->getNextAutoMenuName()
                                                    : m_oForm.m_pSavedDBResultsCB->currentText())
                                .trimmed();
    if (strName.isEmpty())
        return;
    const QString strEntry = archiveEntryName(strName);
    if (strEntry.isEmpty() || !isPlainComponent(strEntry)) {
        logEntry(tr("The result name ") + strName + tr(" cannot name an archive entry"), LogWarning);
        information(tr("The result name cannot be used in the database. Please choose a different name."));
        return;
    }
    const QString strFolder = archiveFolder();
    QTemporaryDir work;
    if (strFolder.isEmpty() || !work.isValid()) {
        QMessageBox::warning(this, CHXUtilityFns::getAppName(), tr("Failed to create the WPQUANTTEMP folder"));
        return;
    }
    const QString strArchive = strFolder + kArchiveName;
    if (!unpackArchive(strArchive, work.path()))
        return;
    const QString strFound = findInFolder(work.path(), strEntry);
    if (!strFound.isEmpty()) {
        if (!askYesNo(this, tr("Confirm Result Overwrite"),
                      tr("Well Plate Quantification results are present under ") + QStringLiteral("\"")
                          + m_oForm.m_pSavedDBResultsCB->currentText() + QStringLiteral("\"")
                          + tr(".\n Do you want to overwrite ?")))
            return;
        QFile::remove(work.path() + QStringLiteral("/") + strFound);
    }
    const QString strText = archiveEntryText(QStringLiteral("4.8.4"), m_strTitleID, m_iQuantMode == 1, measurementType(),
                                             tableRows(m_oForm.m_pResultTW));
    if (!writeLatin1(work.path() + QStringLiteral("/") + strEntry, strText)) {
        QMessageBox::warning(this, CHXUtilityFns::getAppName(), tr("File open error"));
        return;
    }
    if (!packArchive(strArchive, work.path()))
        return;
    logEntry(tr("Successfully saved the Quantification result to the database!"), LogStatus);
    m_pDBResultsTabControl->setResultModifiedFlag(false);
    m_pDBResultsTabControl->updateDBResultCB(m_strTitleID);
}

void CHXSWellPlateQuantWnd::onClickLoadResultFromDatabase()
{
    if (CHXProcess::isProcessInProgress(kAcquisitionProcess))
        return;
    const QString strName = m_oForm.m_pSavedDBResultsCB->currentText().trimmed();
    if (strName.isEmpty())
        return;
    if (m_pDBResultsTabControl->getResultModifiedFlag()
        && askYesNo(this, m_strTitle,
                    tr("Do you want to save the contents of the Result Table to the Database? \n(The results will be "
                       "saved with a default name)"))) {
        m_bSaveWithDefaultName = true;
        onClickSaveResultToDatabase();
        m_bSaveWithDefaultName = false;
    }
    // The sequence side's unsaved results are offered as well, before the shown table goes.
    offerToSaveUnsaved(tr(" ? \n(The results will be saved with a default name)"), DeclinedResults::KeepMarked);
    const QString strFolder = archiveFolder();
    const QString strArchive = strFolder.isEmpty() ? QString() : strFolder + kArchiveName;
    if (strArchive.isEmpty() || !QFileInfo::exists(strArchive))
        return;
    CHXSDatabaseFileReader reader;
    if (!reader.openFile(strArchive)) {
        QMessageBox::warning(this, CHXUtilityFns::getAppName(), tr("Archive file open error"));
        return;
    }
    QString strText;
    const QString strEntry = archiveEntryName(strName);
    if (!strEntry.isEmpty())
        reader.readFileBuffer(strEntry, strText);
    reader.closeFile();
    if (strText.isEmpty()) {
        information(tr("Unable to load the Well plate Quantification result under /'") + strName + tr("/'"));
        return;
    }
    m_oQuantResults.clear();
    updateQuantPlotClickCB();
    QTableWidget* t = m_oForm.m_pResultTW;
    t->setSortingEnabled(false);
    t->clearContents();
    t->setRowCount(0);
    for (const QStringList& row : parseArchiveEntry(strText, m_iQuantMode == 1)) {
        const int nRow = t->rowCount();
        t->insertRow(nRow);
        for (int c = 0; c < t->columnCount(); ++c) {
            auto* pItem = new QTableWidgetItem(row.value(c));
            pItem->setFlags(pItem->flags() & ~Qt::ItemIsEditable);
            t->setItem(nRow, c, pItem);
        }
    }
    t->sortItems(0, Qt::AscendingOrder);
    t->resizeRowsToContents();
    t->resizeColumnsToContents();
    m_oForm.m_pResultTableTitleLB->setText(tr("Database : ") + strName);
    logEntry(tr("Successfully load the Quantification result from the database!"), LogStatus);
    m_pResultsTabControl->setResultModifiedFlag(false);
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strTitleID);
    m_pDBResultsTabControl->setResultModifiedFlag(false);
    m_pDBResultsTabControl->updateDBResultCB(m_strTitleID);
}

void CHXSWellPlateQuantWnd::onClickDeleteResultFromDatabase()
{
    if (CHXProcess::isProcessInProgress(kAcquisitionProcess)) {
        logEntry(tr("Unable to proceed with deleting quantification results as acquisition is in progress, please "
                    "try again later."),
                 LogWarning);
        return;
    }
    const QString strName = m_oForm.m_pSavedDBResultsCB->currentText().trimmed();
    if (strName.isEmpty())
        return;
    const QString strEntry = archiveEntryName(strName);
    const QString strFolder = archiveFolder();
    const QString strArchive = strFolder.isEmpty() ? QString() : strFolder + kArchiveName;
    if (strArchive.isEmpty() || !QFileInfo::exists(strArchive)) {
        information(tr("The database file 'WPQuant.hxz' is not available"));
        return;
    }
    QTemporaryDir work;
    if (!work.isValid()) {
        QMessageBox::warning(this, CHXUtilityFns::getAppName(), tr("Failed to create the WPQUANTTEMP folder"));
        return;
    }
    if (!unpackArchive(strArchive, work.path()))
        return;
    const QString strFound = strEntry.isEmpty() || !isPlainComponent(strEntry) ? QString() : findInFolder(work.path(), strEntry);
    if (strFound.isEmpty()) {
        information(tr("Well Plate Quantification Result file is not available"));
        return;
    }
    if (!askYesNo(this, tr("Confirm Result Delete"),
                  tr("Are you sure you want to delete the results for '") + m_oForm.m_pSavedDBResultsCB->currentText()
                      + tr("' from the database ?")))
        return;
    QFile::remove(work.path() + QStringLiteral("/") + strFound);
    if (!packArchive(strArchive, work.path()))
        return;
    logEntry(tr("Successfully deleted the Quantification result from the database!"), LogStatus);
    m_pDBResultsTabControl->updateDBResultCB(m_strTitleID);
}

bool CHXSWellPlateQuantWnd::renameSelectedDBResult()
{
    const QString strOld = m_oForm.m_pSavedDBResultsCB->itemText(m_iDBIndexBeforeEdit);
    const QString strNew = m_oForm.m_pSavedDBResultsCB->currentText();
    const QString strOldEntry = archiveEntryName(strOld);
    const QString strNewEntry = archiveEntryName(strNew);
    if (strOldEntry.isEmpty() || !isPlainComponent(strOldEntry) || !isPlainComponent(strNewEntry)) {
        logEntry(tr("The result name ") + strNew + tr(" cannot name an archive entry"), LogWarning);
        return false;
    }
    const QString strFolder = archiveFolder();
    const QString strArchive = strFolder.isEmpty() ? QString() : strFolder + kArchiveName;
    if (strArchive.isEmpty() || !QFileInfo::exists(strArchive)) {
        information(tr("The database file 'WPQuant.hxz' is not available"));
        return false;
    }
    QTemporaryDir work;
    if (!work.isValid()) {
        QMessageBox::warning(this, CHXUtilityFns::getAppName(), tr("Failed to create the WPQUANTTEMP folder"));
        return false;
    }
    if (!unpackArchive(strArchive, work.path()))
        return false;
    const QString strFound = findInFolder(work.path(), strOldEntry);
    if (strFound.isEmpty())
        return false;
    const QString strTaken = findInFolder(work.path(), strNewEntry);
    if ((!strTaken.isEmpty() && strTaken != strFound)
        || !QFile::rename(work.path() + QStringLiteral("/") + strFound, work.path() + QStringLiteral("/") + strNewEntry)) {
        QMessageBox::information(this, CHXUtilityFns::getAppName(),
                                 tr("Result ") + QStringLiteral("\"") + strNew + QStringLiteral("\"")
                                     + tr(" already exists. Please choose a different name."));
        return true;
    }
    if (!packArchive(strArchive, work.path()))
        return false;
    m_pDBResultsTabControl->updateDBResultCB(m_strTitleID);
    logEntry(m_strTitle + tr(" result renamed..."), LogStatus);
    return true;
}

void CHXSWellPlateQuantWnd::onChangeResultsName(const QString&)
{
    // Only the user's typing edits a name: the refills of the two boxes leave Return without a
    // rename.
    if (!CHXSResultsTabControl::isTypedName(m_oForm.m_pSavedResultsCB))
        return;
    m_iSeqIndexBeforeEdit = m_oForm.m_pSavedResultsCB->currentIndex();
    m_bSeqNameEdited = true;
    m_bDBNameEdited = false;
}

void CHXSWellPlateQuantWnd::onChangeDBResultsName(const QString&)
{
    if (!CHXSResultsTabControl::isTypedName(m_oForm.m_pSavedDBResultsCB))
        return;
    m_iDBIndexBeforeEdit = m_oForm.m_pSavedDBResultsCB->currentIndex();
    m_bDBNameEdited = true;
    m_bSeqNameEdited = false;
}

void CHXSWellPlateQuantWnd::keyPressEvent(QKeyEvent* pEvent)
{
    Ui_CHXSWellPlateQuantWnd& f = m_oForm;
    // A name edit lives only while its box shows the text the user typed: a refill of the box (a
    // save, a load, a delete) or a name chosen from the list ends it.
    if (m_bSeqNameEdited && !(m_pResultsTabControl && m_pResultsTabControl->showsTypedName()))
        m_bSeqNameEdited = false;
    if (m_bDBNameEdited && !(m_pDBResultsTabControl && m_pDBResultsTabControl->showsTypedName()))
        m_bDBNameEdited = false;
    if (pEvent->key() == Qt::Key_Escape) {
        if (m_bSeqNameEdited) {
            f.m_pSavedResultsCB->setCurrentIndex(m_iSeqIndexBeforeEdit);
            m_bSeqNameEdited = false;
        } else if (m_bDBNameEdited) {
            f.m_pSavedDBResultsCB->setCurrentIndex(m_iDBIndexBeforeEdit);
            m_bDBNameEdited = false;
        }
        return;
    }
    if (pEvent->key() != Qt::Key_Return)
        return;
    if (m_bSeqNameEdited) {
        const int nBefore = m_iSeqIndexBeforeEdit;
        if (f.m_pSavedResultsCB->currentText().trimmed().isEmpty()) {
            m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strTitleID);
        } else if (f.m_pSavedResultsCB->currentText().toLower() != f.m_pSavedResultsCB->itemText(nBefore).toLower()) {
            if (!renameSelectedResult()) {
                logEntry(tr("Unable to rename ") + m_strTitle + tr(" result"), LogStatus);
                f.m_pSavedResultsCB->setCurrentIndex(nBefore);
            }
        }
        m_bSeqNameEdited = false;
    } else if (m_bDBNameEdited) {
        const int nBefore = m_iDBIndexBeforeEdit;
        if (f.m_pSavedDBResultsCB->currentText().trimmed().isEmpty()) {
            m_pDBResultsTabControl->updateDBResultCB(m_strTitleID);
        } else if (f.m_pSavedDBResultsCB->currentText().toLower() != f.m_pSavedDBResultsCB->itemText(nBefore).toLower()) {
            if (!renameSelectedDBResult()) {
                logEntry(tr("Unable to rename ") + m_strTitle + tr(" result"), LogStatus);
                f.m_pSavedDBResultsCB->setCurrentIndex(nBefore);
            }
        }
        m_bDBNameEdited = false;
    }
}
