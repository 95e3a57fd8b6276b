// The ROI Measurements window's export and clipboard: the current tab's table as a text or CSV
// file, the selected rows as tab-separated text, and Select All.

#include "measurements/HXSRoiMeasurementsDlg.h"

#include "measurements/HXSMeasurementExport.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>

// Maps the current tab to its catalogue table. Tabs other than the kinetic and multi-view ones,
// including the grid, 3D and plot tabs, fall back to the standard table, so a caller that must not
// act on it there has to check the tab itself.
CHXSSortingTable* CHXSROIMeasurementsDlg::currentCatalogueTable() const
{
    QWidget* pPage = currentTabPage();
    if (pPage == m_pKineticROIMeas)
        return m_pKineticROIMeasTW;
    if (pPage == m_pVexaROIMeas)
        return m_pVexaROIMeasTW;
    return m_pROIMeasTW;
}

// Asks for a name, completes it and writes the current tab. An empty answer ends the action
// without a message. The separator is derived from the completed name, so the text matches the
// file that is written.
void CHXSROIMeasurementsDlg::onClickExportBtn()
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    QString strFilter;
    QString strTyped;
    {
        // Closing is held off while the dialog is open and must be allowed again before any
        // return, which is why the result is tested only afterwards.
        CHXUtilityFns::setCanClose(false);
        strTyped = askExportFileName(CHXSFileDialog::existingStartFolder(pSettings ? pSettings->getRecentFilePath() : QString()),
                                     &strFilter);
        CHXUtilityFns::setCanClose(true);
    }
    if (strTyped.isEmpty())
        return;
    // The name is completed first and every check is made on the file actually written.
    const QString strFinal = measExportFileName(strTyped, strFilter);
    if (!writeMeasurmentsToFileFunction(measExportSeparator(strFinal), strFinal))
        return;
    // The folder is remembered only after a successful write, so a failed export does not change
    // where the next dialog starts.
    if (pSettings)
        pSettings->setRecentFilePath(QFileInfo(strFinal).path());
}

// Builds the text for the current tab, then writes it in one call. An empty table leaves the text
// empty and the file is still written. False means that an error has already been reported here,
// so the caller need not show another.
bool CHXSROIMeasurementsDlg::writeMeasurmentsToFileFunction(QString strSeparator, QString strFile)
{
    QWidget* pPage = currentTabPage();
    QString strText;
    QList<QStringList> lstRows;
    if (pPage == m_pGridROIMeas) {
        measTableRows(m_pGridTable, &lstRows, false, true);
        // A grid cell without an item adds nothing to its line.
        for (int r = 0; r < lstRows.size() && r < m_pGridTable->rowCount(); ++r) {
            // Both bounds are checked because the row texts and the table are separate objects,
            // and item() has to be asked about a cell that exists.
            for (int c = 0; c < lstRows[r].size() && c < m_pGridTable->columnCount(); ++c) {
                if (!m_pGridTable->item(r, c))
                    lstRows[r][c] = QString();
            }
        }
        strText = measGridLayout(m_pClickNoCB->currentText(), m_pGridROINameCB->currentText(), m_pColumnCB->currentText(),
                                 m_pGridTable->columnCount(), lstRows, strSeparator);
    } else if (pPage == m_pStandardROIMeas || pPage == m_pKineticROIMeas || pPage == m_pVexaROIMeas) {
        CHXSSortingTable* pTable = currentCatalogueTable();
        if (pTable->rowCount() > 0 && pTable->columnCount() > 0) {
            // A refused table stops the export before the file is touched.
            if (!measCatalogueText(pTable, strSeparator, &strText)) {
                CHXSErrorHandler::errorMessage(this, HXS_INVALID_INPUT, QString());
                return false;
            }
        }
    } else if (pPage == m_p3DROIMeasTab) {
        if (m_p3DROIMeasTW->rowCount() > 0 && m_p3DROIMeasTW->columnCount() > 0) {
            measTableRows(m_p3DROIMeasTW, &lstRows, false, true);
            QStringList lstHeaders;
            QHeaderView* pHeader = m_p3DROIMeasTW->horizontalHeader();
            for (int j = 0; j < m_p3DROIMeasTW->columnCount(); ++j) {
                // Headings are read by visual position, so columns the user has moved appear in
                // the order seen on screen. A missing header item gives an empty heading, which
                // keeps the number of headings equal to the number of columns.
                const QTableWidgetItem* pItem = m_p3DROIMeasTW->horizontalHeaderItem(pHeader->logicalIndex(j));
                lstHeaders << (pItem ? pItem->text() : QString());
            }
            strText = meas3DLayout(lstHeaders, lstRows, strSeparator);
        }
    }
    const ESTATUS eStatus = writeMeasurementText(strFile, strText);
    if (eStatus != HXS_NO_PROBLEM) {
        CHXSErrorHandler::errorMessage(this, eStatus, QString());
        return false;
    }
    return true;
}

// Item 1 copies the selected cells and item 2 selects all of them; other values change nothing.
// Rows and columns are walked in visual order, so the copied text matches the screen even after
// sections have been moved. It does nothing when the window is not active or the table is empty.
void CHXSROIMeasurementsDlg::onMenuActivated(int nItem)
{
    if (!isActiveWindow())
        return;
    CHXSSortingTable* pTable = currentCatalogueTable();
    const int nRows = pTable->rowCount();
    const int nColumns = pTable->columnCount();
    if (nRows == 0 || nColumns == 0)
        return;
    const QStringList lstHeaders = measCatalogueHeaders(pTable);
    QHeaderView* pHeader = pTable->horizontalHeader();
    QHeaderView* pRowHeader = pTable->verticalHeader();
    QList<QStringList> lstRows;
    for (int v = 0; v < nRows; ++v) {
        const int r = pRowHeader->logicalIndex(v);
        QStringList lstRow;
        for (int j = 0; j < nColumns; ++j) {
            QTableWidgetItem* pItem = pTable->item(r, pHeader->logicalIndex(j));
            // A cell without an item ends the whole action: a copy then leaves the clipboard as it
            // was, and a selection keeps the cells already marked.
            if (!pItem)
                return;
            if (nItem == 2)
                pItem->setSelected(true);
            else if (nItem == 1 && pItem->isSelected())
                lstRow << pItem->text();
        }
        // Rows without a selected cell are left out instead of giving blank lines.
        if (!lstRow.isEmpty())
            lstRows.append(lstRow);
    }
    if (nItem == 1)
        QGuiApplication::clipboard()->setText(measCatalogueLayout(lstHeaders, lstRows, QStringLiteral("\t")));
}

void CHXSROIMeasurementsDlg::onStandardROICopySelected()
{
    onMenuActivated(1);
}

// Passes 2, so this selects the cells and leaves the clipboard alone.
void CHXSROIMeasurementsDlg::onStandardClickCopyAll()
{
    onMenuActivated(2);
}

void CHXSROIMeasurementsDlg::onClickCopySelected()
{
    // The 3D and plot tabs copy their own way; the three catalogue tables share this one.
    QWidget* pPage = currentTabPage();
    if (pPage == m_p3DROIMeasTab)
        on3DROICopySelectedClicked();
    else if (pPage == m_pKineticROIPlotData || pPage == m_pPlotMeasurement)
        onCopyROIPlotData();
    else if (pPage == m_pGridROIMeas)
        onGridCopySelectedClicked();
    else if (pPage == m_pStandardROIMeas || pPage == m_pKineticROIMeas || pPage == m_pVexaROIMeas)
        onStandardROICopySelected();
}

// Selects the whole table of the current tab and does not copy it. Tabs without a branch here use
// the standard table.
void CHXSROIMeasurementsDlg::onClickCopyAll()
{
    QWidget* pPage = currentTabPage();
    QTableWidget* pTable = m_pROIMeasTW;
    if (pPage == m_p3DROIMeasTab)
        pTable = m_p3DROIMeasTW;
    else if (pPage == m_pKineticROIMeas)
        pTable = m_pKineticROIMeasTW;
    else if (pPage == m_pGridROIMeas)
        pTable = m_pGridTable;
    else if (pPage == m_pVexaROIMeas)
        pTable = m_pVexaROIMeasTW;
    pTable->selectAll();
    // Gives the table the keyboard, so the next key press goes to it and not to the button.
    pTable->setFocus();
}

void CHXSROIMeasurementsDlg::on3DROICopySelectedClicked()
{
    on3DROIMenuCopySelectedClicked();
}

// Copies the selected cells of the 3D table below a line with all its headings. Columns follow
// their visual order and rows their logical order. Each heading and cell is followed by a tab, so
// a line ends in one as well.
void CHXSROIMeasurementsDlg::on3DROIMenuCopySelectedClicked()
{
    if (!isActiveWindow())
        return;
    QTableWidget* pTable = m_p3DROIMeasTW;
    const int nRows = pTable->rowCount();
    const int nColumns = pTable->columnCount();
    if (nRows == 0 || nColumns == 0)
        return;
    QHeaderView* pHeader = pTable->horizontalHeader();
    QString strText;
    for (int v = 0; v < nColumns; ++v) {
        const QTableWidgetItem* pItem = pTable->horizontalHeaderItem(pHeader->logicalIndex(v));
        strText += (pItem ? pItem->text().simplified() : QString()) + QLatin1Char('\t');
    }
    strText += QLatin1Char('\n');
    for (int r = 0; r < nRows; ++r) {
        for (int v = 0; v < nColumns; ++v) {
            const QTableWidgetItem* pItem = pTable->item(r, pHeader->logicalIndex(v));
            // Unlike in onMenuActivated, a cell without an item is skipped and the copy goes on.
            if (!pItem || !pItem->isSelected())
                continue;
            strText += pItem->text() + QLatin1Char('\t');
            if (v == nColumns - 1)
                strText += QLatin1Char('\n');
        }
    }
    QGuiApplication::clipboard()->setText(strText);
}

// Acts only in the active window, like the copy above.
void CHXSROIMeasurementsDlg::on3DROIMenuSelectAllClicked()
{
    if (isActiveWindow())
        m_p3DROIMeasTW->selectAll();
}
