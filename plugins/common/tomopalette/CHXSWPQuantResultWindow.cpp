/*
 * Shows one archive entry's calibration as a table that can be refilled any number of times.
 * Construction leaves the table empty; a showEntry call wipes it, parses the text into an entry,
 * and writes headers, labels and rows from that. A close request hides the widget and keeps its
 * content.
 */
#include "tomopalette/CHXSWPQuantResultWindow.h"

#include "tomopalette/WPQuantEntries.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QTableWidgetItem>

CHXSWPQuantResultWindow::CHXSWPQuantResultWindow(QWidget* pParent, const char* /*pszName*/, Qt::WindowFlags oFlags)
    : QWidget(pParent, oFlags)
{
    // setupUi creates the child widgets, so m_pWPQuantResultTW cannot be used before it.
    setupUi(this);
    m_pWPQuantResultTW->clear();
    m_pWPQuantResultTW->setRowCount(0);
}

CHXSWPQuantResultWindow::~CHXSWPQuantResultWindow() = default;

void CHXSWPQuantResultWindow::closeEvent(QCloseEvent* pEvent)
{
    hide();
    // Ignoring the event stops Qt from carrying on with the close, so even a delete-on-close
    // attribute would not destroy the window here.
    pEvent->ignore();
}

void CHXSWPQuantResultWindow::showEntry(const QString& strEntryText)
{
    QTableWidget* pTable = m_pWPQuantResultTW;
    // clear() drops the header items along with the cells but keeps the row and column counts, so
    // the rows are removed separately and the headers built again on each call.
    pTable->clear();
    pTable->setRowCount(0);
    pTable->setColumnCount(4);
    const QString astrHeaders[4] = {
        QStringLiteral("Excitation\n[nm]"), QStringLiteral("Emission\n[nm]"),
        QStringLiteral("Extinction Coeff.\nQ ") + QChar(0x03B5) + QStringLiteral(" [M-\u00B9cm-\u00B9] / 1000"),
        QStringLiteral("Cross Section\nQ ") + QChar(0x03C3) + QStringLiteral(" [mm\u00B2]")};
    const QString astrTips[4] = {QStringLiteral("Excitation Wavelength"), QStringLiteral("Emission Wavelength"),
                                 QStringLiteral("Extinction Coefficient"),
                                 QStringLiteral("Slope of the Linear Fit Plot")};
    for (int c = 0; c < 4; ++c) {
        auto* pHeader = new QTableWidgetItem(astrHeaders[c]);
        pHeader->setToolTip(astrTips[c]);
        pTable->setHorizontalHeaderItem(c, pHeader);
    }
    const WPQuantEntry oEntry = parseWPQuantEntry(strEntryText);
    if (!oEntry.sequenceName.isEmpty()) {
        const bool bSequence = oEntry.sequenceName.contains(QLatin1String("SEQ"));
        m_pWPQuantSequenceNameLB->setText((bSequence ? QStringLiteral("<b>For Sequence : ") : QStringLiteral("<b>For Click : "))
                                          + oEntry.sequenceName + QStringLiteral("</b>"));
    }
    if (!oEntry.measureType.isEmpty())
        m_pWPQuantFLTypeNameLB->setText(QStringLiteral("Fluorophore Type : ") + oEntry.measureType);
    for (const WPQuantLine& oLine : oEntry.lines) {
        const int nRow = pTable->rowCount();
        pTable->insertRow(nRow);
        const QString astrCells[4] = {oLine.excitation, oLine.emission, wpQuantNumber(oLine.extinction),
                                      wpQuantNumber(oLine.quantification)};
        for (int c = 0; c < 4; ++c) {
            auto* pItem = new QTableWidgetItem(astrCells[c]);
            pItem->setFlags(pItem->flags() & ~Qt::ItemIsEditable);
            pTable->setItem(nRow, c, pItem);
        }
    }
    // Sorting waits until the last row is filled; inside the loop it could move earlier rows
    // between insertions.
    pTable->sortItems(0, Qt::AscendingOrder);
    pTable->resizeRowsToContents();
    pTable->resizeColumnsToContents();
}
