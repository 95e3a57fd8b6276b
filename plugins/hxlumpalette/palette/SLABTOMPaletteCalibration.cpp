// The luminescence palette's calibration list: the luminescent entries of "WPQuant.hxz", the
// chosen entry's calibration stored with the sequence, and its table window.

#include "CHXSSLABTOMPalette.h"

#include "rules/LumPaletteRules.h"

#include "tomopalette/CHXSWPQuantResultWindow.h"
#include "tomopalette/WPQuantEntries.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxformats/util/PLPaths.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

// While this process is in progress, both the refill of the list and the handler of a new choice
// return before they change the list or the sequence.
constexpr int kAcquisition = 4096;

// Compares the whole name without regard to case, so "none" counts as a status text while "None 2"
// is looked up in the archive as a calibration. The caller trims the name first.
bool isStatusEntry(const QString& strName)
{
    for (const char* psz : {"Database folder not available", "Database not found", "Result not found", "None"})
        if (strName.compare(QLatin1String(psz), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Refills the list, then chooses again what the window had. It returns false only when the process
// check stops it; a missing folder, an unreadable archive and an empty list all return true.
bool CHXSSLABTOMPalette::initWPQuantResultControls()
{
    // The choice the active sequence window shows comes back after the refill.
    QString strRestore;
    // Read before the list is cleared, because the refill loses the current choice.
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (pActive && pActive->getIsSequenceWindow())
        if (auto* pWindow = qobject_cast<CHXSSequenceWindow*>(pActive))
            strRestore = pWindow->getCurrentQuantification();
    if (CHXProcess::isProcessInProgress(kAcquisition))
        return false;
    {
        // Clearing and filling would otherwise announce passing choices, each of which could
        // overwrite the calibration stored with the sequence. The block ends with this scope, so
        // that the restored choice further down is announced.
        const QSignalBlocker oBlock(m_pWPQuantResultCB);
        m_pWPQuantResultCB->clear();
        m_strWPQuantText.clear();
        // A path set in m_strWPQuantArchive wins, and the database folder is asked for only when
        // it is empty. The file name is appended without a separator, so the folder text has to
        // end in one.
        QString strArchive = m_strWPQuantArchive;
        if (strArchive.isEmpty()) {
            const QString strFolder = getHXPath(HX_DATABASE_PATH, true);
            if (strFolder.isEmpty() || !QDir(strFolder).exists()) {
                m_pWPQuantResultCB->addItems({QStringLiteral("Database folder not available"), QStringLiteral("None")});
                m_pWPQuantResultPB->setEnabled(false);
                return true;
            }
            strArchive = strFolder + QStringLiteral("WPQuant.hxz");
        }
        // An archive that cannot be read leaves the choice empty.
        if (fillQuantChoice(strArchive, &LumPalette::luminescentCalibrationNames) != QuantArchive::Read)
            return true;
        // A single entry is taken to mean that no calibration was found. Inserting above the
        // current row moves the current index along with that row, so row 0 has to be chosen
        // explicitly.
        if (m_pWPQuantResultCB->count() == 1) {
            m_pWPQuantResultCB->insertItem(0, QStringLiteral("Result not found"));
            m_pWPQuantResultCB->setCurrentIndex(0);
            m_pWPQuantResultPB->setEnabled(false);
            return true;
        }
        // Until a calibration is read there is no table to show.
        m_pWPQuantResultPB->setEnabled(false);
    }
    if (!strRestore.isEmpty()) {
        const int nRestore = m_pWPQuantResultCB->findText(strRestore, Qt::MatchContains);
        if (nRestore >= 0) {
            // Chosen as the user chooses it: the calibration is read again for the sequence.
            m_pWPQuantResultCB->setCurrentIndex(nRestore);
            // Qt announces no change when the index set is already the current one, as row 0
            // normally is after a refill, so the handler is called directly.
            if (nRestore == 0)
                onChangeWPQuantResultCB(m_pWPQuantResultCB->currentText());
        } else if (m_bBatchRunning) {
            // A message box would hold up the batch until somebody answered it, so the same text
            // goes to the log.
            postLogEntry(QStringLiteral("Well Plate Quantification not found in database.  Set to 'None' "), 2);
        } else {
            CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                        QStringLiteral("Well Plate Quantification not found in database.  Set to 'None' "),
                                        QMessageBox::Ok);
        }
    }
    // Undoes the disabling that the change handler does for an empty name. The early returns above
    // do not get this far.
    m_pWPQuantResultCB->setEnabled(true);
    return true;
}

// The return value can be ignored: false only means that the list was left as it was.
void CHXSSLABTOMPalette::onDatabaseChanged()
{
    initWPQuantResultControls();
}

// Builds a fresh CWPQuantData for the chosen name and stores it with the current sequence, then
// brings the display, the results list and the window into line with it. Without a sequence window
// nothing is stored.
void CHXSSLABTOMPalette::onChangeWPQuantResultCB(QString strName)
{
    if (CHXProcess::isProcessInProgress(kAcquisition))
        return;
    CHXSSequenceDataset* pSequence = currentSequence();
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    if (!pWindow)
        return;
    // The table window exists only after its button was first clicked, hence the null test.
    const auto hideWindow = [this]() {
        m_pWPQuantResultPB->setEnabled(false);
        if (m_pWPQuantResultWnd)
            m_pWPQuantResultWnd->hide();
    };
    strName = strName.trimmed();
    // An empty name returns before the store below, so the sequence keeps the calibration it had.
    if (strName.isEmpty()) {
        m_pWPQuantResultCB->setEnabled(false);
        hideWindow();
        return;
    }
    CWPQuantData oData;
    // Only the name is filled in for a status text; the other fields stay as constructed, which
    // drops the values of an earlier calibration.
    if (isStatusEntry(strName)) {
        oData.WellPlateName = strName;
        hideWindow();
    } else {
        // Emptied first, so that an archive that does not open leaves the text empty and ends in
        // the same branch as an entry without text.
        m_strWPQuantText.clear();
        QString strArchive = m_strWPQuantArchive;
        if (strArchive.isEmpty())
            strArchive = getHXPath(HX_DATABASE_PATH, true) + QStringLiteral("WPQuant.hxz");
        CHXSDatabaseFileReader oReader;
        if (oReader.openFile(strArchive)) {
            // The list shows the bare name, the archive the full one: "Plate7" is read from
            // "BL-Plate7.txt".
            oReader.readFileBuffer(QStringLiteral("BL-") + strName + QStringLiteral(".txt"), m_strWPQuantText);
            oReader.closeFile();
        }
        if (m_strWPQuantText.isEmpty()) {
            hideWindow();
            oData.WellPlateName = strName;
        } else {
            m_pWPQuantResultPB->setEnabled(true);
            // The fields are taken by position, and value() gives an empty one where the list is
            // too short. They are stored whatever the status is; the status only selects the log
            // message.
            const LumPalette::Calibration oCalibration = LumPalette::parseLuminescentCalibration(strName, m_strWPQuantText);
            oData.WellPlateName = oCalibration.fields.value(0);
            oData.SequenceName = oCalibration.fields.value(1);
            oData.MeasureType = oCalibration.fields.value(2);
            oData.ExWavelength = oCalibration.fields.value(3);
            oData.EmWavelength = oCalibration.fields.value(4);
            oData.ExtinctionCoeff = oCalibration.fields.value(5);
            oData.QuantificationFactor = oCalibration.fields.value(6);
            if (oCalibration.status == LumPalette::Calibration::Valid)
                postLogEntry(QStringLiteral("Valid calibration value is found in Well Plate Quant database for conversion to calibrated units."), 16);
            else if (oCalibration.status == LumPalette::Calibration::Invalid)
                postLogEntry(QStringLiteral("Invalid calibration value for the selected Luminescent Calibration Result."), 2);
            else
                postLogEntry(QStringLiteral("No Open Filter image is available for the selected Luminescent Calibration Result."), 2);
        }
    }
    // Has to be stored before setDisplay, which shows the sources in the unit of this calibration.
    pSequence->m_oWPQuantData = oData;
    // The sources are shown in the unit of the calibration now chosen; choosing none brings
    // them back to photons per second.
    setDisplay(true);
    // The row may be absent, in which case only the list is left alone.
    const QList<QTreeWidgetItem*> lstRows =
        m_pBTOMResultsLV->findItems(QStringLiteral("Quantification Selection:"), Qt::MatchExactly, 0);
    if (!lstRows.isEmpty())
        lstRows.first()->setText(1, oData.WellPlateName);
    // This is the text initWPQuantResultControls reads back to restore the choice after a refill.
    pWindow->setCurrentQuantification(m_pWPQuantResultCB->currentText());
}

// Shows the text the change handler last read, without opening the archive again. The window is
// made at the first click and reused afterwards.
void CHXSSLABTOMPalette::onClickQuantResultPB()
{
    if (m_strWPQuantText.isEmpty())
        return;
    if (!m_pWPQuantResultWnd) {
        m_pWPQuantResultWnd = new CHXSWPQuantResultWindow(nullptr, "Calibration Result", Qt::Window | Qt::WindowCloseButtonHint);
        m_pWPQuantResultWnd->setObjectName(QStringLiteral("Calibration Result Window"));
        m_pWPQuantResultWnd->setWindowTitle(QStringLiteral("Calibration Result"));
        m_pWPQuantResultWnd->m_pWPQuantSequenceNameLB->setText(QStringLiteral("For Sequence :"));
        m_pWPQuantResultWnd->m_pWPQuantFLTypeNameLB->setText(QStringLiteral("Measurement Type :"));
        emit addToWorkspace(m_pWPQuantResultWnd);
        m_pWPQuantResultWnd->setWindowFlags((m_pWPQuantResultWnd->windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
                                            | Qt::CustomizeWindowHint);
    }
    // A luminescent calibration: one row per filter, its emission and the light of one cell.
    QTableWidget* pTable = m_pWPQuantResultWnd->m_pWPQuantResultTW;
    // clear() also removes the header items but keeps the row and column counts, so the rows are
    // reset and the headers made anew at each click.
    pTable->clear();
    pTable->setRowCount(0);
    pTable->setColumnCount(2);
    const QString astrHeaders[2] = {QStringLiteral("Emission\n[nm]"), QStringLiteral("Total Flux/cell\n[p/s/cell]")};
    const QString astrTips[2] = {QStringLiteral("Emission Wavelength"), QStringLiteral("Total Flux per cell")};
    for (int c = 0; c < 2; ++c) {
        auto* pHeader = new QTableWidgetItem(astrHeaders[c]);
        pHeader->setToolTip(astrTips[c]);
        pTable->setHorizontalHeaderItem(c, pHeader);
    }
    const LumPalette::CalibrationTable oTable = LumPalette::luminescentCalibrationTable(m_strWPQuantText);
    if (!oTable.sequenceName.isEmpty())
        m_pWPQuantResultWnd->m_pWPQuantSequenceNameLB->setText(
            (oTable.sequenceName.contains(QLatin1String("SEQ")) ? QStringLiteral("<b>For Sequence : ") : QStringLiteral("<b>For Click : "))
            + oTable.sequenceName + QStringLiteral("</b>"));
    if (!oTable.measureType.isEmpty())
        m_pWPQuantResultWnd->m_pWPQuantFLTypeNameLB->setText(QStringLiteral("Measurement Type : ") + oTable.measureType);
    for (const QStringList& lstRow : oTable.rows) {
        const int nRow = pTable->rowCount();
        pTable->insertRow(nRow);
        for (int c = 0; c < 2; ++c) {
            // A row with fewer than two values gets an empty cell.
            auto* pItem = new QTableWidgetItem(lstRow.value(c));
            pItem->setFlags(pItem->flags() & ~Qt::ItemIsEditable);
            pTable->setItem(nRow, c, pItem);
        }
    }
    // Sorting moves whole rows, so each flux stays beside its emission. The cells compare as text,
    // which puts "580" before "620".
    pTable->sortItems(0, Qt::AscendingOrder);
    pTable->resizeRowsToContents();
    pTable->resizeColumnsToContents();
    // Changing the window flags hides a widget in Qt, so a newly made window needs this call to
    // appear, as does one hidden by a change of choice.
    m_pWPQuantResultWnd->showNormal();
    m_pWPQuantResultWnd->move(0, 70);
    // Set at each click, because the one window serves whichever sequence the palette is on.
    m_pWPQuantResultWnd->setParentID(m_strSequenceId);
}
