// The well-plate window's plate layouts, plate table and well positions.

#include "window/CHXSWellPlateQuantWnd.h"

#include "window/CHXSTableWidget.h"
#include "rules/HXWellPlateRules.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <QHeaderView>
#include <QMessageBox>

using namespace hxwellplate;

void CHXSWellPlateQuantWnd::onClickWPType4X6()
{
    choosePlateType(0);
}

void CHXSWellPlateQuantWnd::onClickWPType6X4()
{
    choosePlateType(1);
}

void CHXSWellPlateQuantWnd::onClickWPType8X12()
{
    choosePlateType(2);
}

void CHXSWellPlateQuantWnd::onClickWPType12X8()
{
    choosePlateType(3);
}

void CHXSWellPlateQuantWnd::choosePlateType(int nLayout)
{
    const PlateLayout& layout = plateLayouts().at(nLayout);
    CHXSDataset* pGridDataset = nullptr;
    if (m_pSequence) {
        CHXSSequenceWindow* pSeqWindow = CHXSSequenceWindow::getSequenceWindow(m_pSequence);
        if (pSeqWindow) {
            const int nIndex = m_oForm.m_pClickNumCB->currentIndex();
            pSeqWindow->displayChildWindow(nIndex, false);
            CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
            // The image opened becomes the active data window. Until the window system has
            // activated it, the chosen image's own window stands in; without either, no grid.
            const QList<CHXSDataset*> datasets = m_pSequence->getDatasets();
            CHXSDataset* pChosen = nIndex >= 0 && nIndex < datasets.size() ? datasets[nIndex] : nullptr;
            if ((!pActive || pActive->getIsSequenceWindow() || pActive->getDataset() != pChosen) && pChosen)
                if (CHXSImageWindow* pImageWindow = CHXSImageWindow::getImageWindow(pChosen))
                    pActive = pImageWindow;
            if (pActive && !pActive->getIsSequenceWindow() && pActive->getDataset()) {
                pActive->createROIObjects(layout.lROIType, 1);
                m_pDataset = pActive->getDataset();
                pGridDataset = m_pDataset;
            }
        }
    } else {
        if (!m_pDataset)
            return;
        if (CHXSImageWindow* pImageWindow = CHXSImageWindow::getImageWindow(m_pDataset)) {
            pImageWindow->displayChildWindow();
            pImageWindow->createROIObjects(layout.lROIType, 1);
            pGridDataset = m_pDataset;
        }
    }
    if (pGridDataset) {
        m_strGridROILabel = pGridDataset->roiManager() ? pGridDataset->roiManager()->getSelectedROILabelText() : QString();
        m_strGridType = layout.strGridType;
        m_iPlateOrientation = layout.nOrientation;
        setupWellPlateTable(layout.nRows, layout.nColumns);
        QString strClick;
        pGridDataset->getClickInfo()->getClickNumber(&strClick);
        m_oForm.m_pClickTitleTL->setText(tr("For Image: ") + strClick);
        m_oForm.m_pWPTabLabel->show();
        m_oForm.m_pWellPlateTabW->setCurrentIndex(0);
    }
    resetMeasurementControls();
    if (pGridDataset) {
        // The image window came to the front for its grid; the amounts are typed here next.
        activateWindow();
        raise();
        m_pPlateTable->setFocus(Qt::OtherFocusReason);
    }
}

void CHXSWellPlateQuantWnd::clearWellChoice()
{
    Ui_CHXSWellPlateQuantWnd& f = m_oForm;
    f.m_pBkgCorrPosLE->clear();
    f.m_pBkgCorrCB->setChecked(false);
    f.m_pBkgCorrCB->setEnabled(false);
    setEnableBkgCorrPosDisplay(false);
    f.m_pWellVolumeLB->setEnabled(false);
    f.m_pWellVolumeTE->setEnabled(false);
    f.m_pApplyToSeqCB->setChecked(false);
    f.m_pApplyToSeqCB->setEnabled(false);
    f.m_pMeaPositionLE->clear();
}

void CHXSWellPlateQuantWnd::resetMeasurementControls()
{
    clearWellChoice();
    setEnableMeaPositionDisplay(true);
}

void CHXSWellPlateQuantWnd::setupWellPlateTable(int nRows, int nColumns)
{
    CHXSTableWidget* t = m_pPlateTable;
    if (!t)
        return;
    t->clear();
    t->setSelectionRectRed(QPoint(-1, -1), QPoint(-1, -1));
    t->setSelectionRectBlue(QPoint(-1, -1), QPoint(-1, -1));
    t->setRowCount(nRows);
    t->setColumnCount(nColumns);
    if (m_iPlateOrientation == 1) {
        for (int c = 0; c < nColumns; ++c) {
            t->setHorizontalHeaderItem(c, new QTableWidgetItem(headerLetter(1, c, nColumns)));
            t->setColumnWidth(c, 50);
        }
    } else if (m_iPlateOrientation == 0) {
        for (int r = 0; r < nRows; ++r)
            t->setVerticalHeaderItem(r, new QTableWidgetItem(headerLetter(0, r, nRows)));
        for (int c = 0; c < nColumns; ++c)
            t->setColumnWidth(c, 50);
    }
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nColumns; ++c)
            t->setItem(r, c, new QTableWidgetItem(QString()));
    t->resizeRowsToContents();
    t->setSelectionMode(QAbstractItemView::ContiguousSelection);
    if (nRows > 0 && nColumns > 0)
        t->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);

    const int nWidth = nColumns > 0 ? t->columnWidth(0) * nColumns : 0;
    const int nHeight = nRows > 0 ? t->rowHeight(0) * nRows : 0;
    const int nMinWidth = nWidth >= 350 ? nWidth + 50 : 400;
    const int nMinHeight = nHeight >= 180 ? nHeight + 280 : 460;
    setMinimumSize(nMinWidth, nMinHeight);
    resize(nMinWidth + 20, nMinHeight + 40);
}

void CHXSWellPlateQuantWnd::setEnableMeaPositionDisplay(bool bEnable)
{
    m_oForm.m_pMeaPositionTL->setEnabled(bEnable);
    m_oForm.m_pMeaPositionLE->setEnabled(bEnable);
    m_oForm.m_pMeasPosTB->setEnabled(bEnable);
    m_oForm.m_pMeasPosResetTB->setEnabled(bEnable);
}

void CHXSWellPlateQuantWnd::setEnableBkgCorrPosDisplay(bool bEnable)
{
    m_oForm.m_pBkgCorrPosLE->setEnabled(bEnable);
    m_oForm.m_pBkgCorrPosTB->setEnabled(bEnable);
    m_oForm.m_pBkgCorrPosResetTB->setEnabled(bEnable);
}

QString CHXSWellPlateQuantWnd::encodeRowColPos(int nRow, int nColumn)
{
    return hxwellplate::encodeRowColPos(m_iPlateOrientation, nRow, nColumn, m_pPlateTable ? m_pPlateTable->columnCount() : 0);
}

void CHXSWellPlateQuantWnd::decodeRowColPos(const QString& strText, int* pRow1, int* pColumn1, int* pRow2,
                                            int* pColumn2)
{
    QChar cFirst;
    if (m_pPlateTable) {
        QTableWidgetItem* pHeader = nullptr;
        if (m_iPlateOrientation == 0)
            pHeader = m_pPlateTable->verticalHeaderItem(0);
        else if (m_iPlateOrientation == 1)
            pHeader = m_pPlateTable->horizontalHeaderItem(0);
        if (pHeader && !pHeader->text().isEmpty())
            cFirst = pHeader->text().at(0);
    }
    hxwellplate::decodeRowColPos(m_pPlateTable ? strText : QString(), m_iPlateOrientation, cFirst, pRow1, pColumn1,
                                 pRow2, pColumn2);
}

namespace {

// The viewport rectangle of a selected block, from its top-left cell to its bottom-right cell.
QPair<QPoint, QPoint> blockCorners(QTableWidget* t, const QTableWidgetSelectionRange& range)
{
    const QRect first = t->visualRect(t->model()->index(range.topRow(), range.leftColumn()));
    const QRect last = t->visualRect(t->model()->index(range.bottomRow(), range.rightColumn()));
    return {first.topLeft(), last.bottomRight()};
}

} // namespace

void CHXSWellPlateQuantWnd::onClickMeasSetPosition()
{
    if (!m_pPlateTable)
        return;
    const QList<QTableWidgetSelectionRange> ranges = m_pPlateTable->selectedRanges();
    const QList<QTableWidgetItem*> items = m_pPlateTable->selectedItems();
    Ui_CHXSWellPlateQuantWnd& f = m_oForm;
    if (ranges.size() == 1 && !items.isEmpty()) {
        const QTableWidgetSelectionRange& r = ranges.first();
        setEnableMeaPositionDisplay(true);
        f.m_pMeaPositionLE->setText(encodeRowColPos(r.topRow(), r.leftColumn()) + QStringLiteral(" : ")
                                    + encodeRowColPos(r.bottomRow(), r.rightColumn()));
        const auto corners = blockCorners(m_pPlateTable, r);
        m_pPlateTable->setSelectionRectRed(corners.first, corners.second);
        f.m_pBkgCorrCB->setEnabled(true);
        setEnableBkgCorrPosDisplay(false);
        f.m_pWellVolumeLB->setEnabled(true);
        f.m_pWellVolumeTE->setEnabled(true);
        f.m_pApplyToSeqCB->setEnabled(true);
        return;
    }
    if (ranges.size() != 1) {
        clearWellChoice();
        m_pPlateTable->setSelectionRectRed(QPoint(-1, -1), QPoint(-1, -1));
        m_pPlateTable->setSelectionRectBlue(QPoint(-1, -1), QPoint(-1, -1));
    }
    information(tr("Please select the required Well Plate cells"));
}

void CHXSWellPlateQuantWnd::onClickBkgCorrSetPosition()
{
    if (!m_pPlateTable)
        return;
    const QList<QTableWidgetSelectionRange> ranges = m_pPlateTable->selectedRanges();
    if (ranges.size() != 1 || m_pPlateTable->selectedItems().isEmpty() || !m_oForm.m_pBkgCorrCB->isChecked())
        return;
    const QTableWidgetSelectionRange& r = ranges.first();
    setEnableBkgCorrPosDisplay(true);
    m_oForm.m_pBkgCorrPosLE->setText(encodeRowColPos(r.topRow(), r.leftColumn()) + QStringLiteral(" : ")
                                     + encodeRowColPos(r.bottomRow(), r.rightColumn()));
    setEnableMeaPositionDisplay(false);
    for (int row = 0; row < m_pPlateTable->rowCount(); ++row) {
        for (int column = 0; column < m_pPlateTable->columnCount(); ++column) {
            QTableWidgetItem* pItem = m_pPlateTable->item(row, column);
            if (!pItem)
                continue;
            if (pItem->isSelected()) {
                if (pItem->text().isEmpty())
                    pItem->setText(QStringLiteral("Bkg"));
            } else if (pItem->text() == QLatin1String("Bkg")) {
                pItem->setText(QString());
            }
        }
    }
    const auto corners = blockCorners(m_pPlateTable, r);
    m_pPlateTable->setSelectionRectBlue(corners.first, corners.second);
}

void CHXSWellPlateQuantWnd::onClickMeasPosReset()
{
    m_oForm.m_pMeaPositionLE->clear();
    if (m_pPlateTable)
        m_pPlateTable->setSelectionRectRed(QPoint(-1, -1), QPoint(-1, -1));
}

void CHXSWellPlateQuantWnd::onClickBkgCorrPosReset()
{
    m_oForm.m_pBkgCorrPosLE->clear();
    if (m_pPlateTable)
        m_pPlateTable->setSelectionRectBlue(QPoint(-1, -1), QPoint(-1, -1));
}

void CHXSWellPlateQuantWnd::onStateChangeBkgCorrectionCB(int nState)
{
    if (nState == Qt::Checked) {
        setEnableBkgCorrPosDisplay(true);
        setEnableMeaPositionDisplay(false);
    } else if (nState == Qt::Unchecked) {
        m_oForm.m_pBkgCorrPosLE->clear();
        setEnableBkgCorrPosDisplay(false);
        setEnableMeaPositionDisplay(true);
    }
}

void CHXSWellPlateQuantWnd::clearContents()
{
    if (!m_pPlateTable)
        return;
    for (QTableWidgetItem* pItem : m_pPlateTable->selectedItems())
        pItem->setText(QString());
}

void CHXSWellPlateQuantWnd::selectBackgroundColor()
{
    if (!m_pPlateTable)
        return;
    QColor initial;
    if (QTableWidgetItem* pCurrent = m_pPlateTable->currentItem())
        initial = pCurrent->data(Qt::BackgroundRole).value<QColor>();
    if (!initial.isValid())
        initial = m_pPlateTable->palette().color(QPalette::Current, QPalette::Base);
    const QColor chosen = CHXSFileDialog::getColor(initial, this, QString());
    const QList<QTableWidgetItem*> items = m_pPlateTable->selectedItems();
    if (!chosen.isValid() || items.isEmpty())
        return;
    for (QTableWidgetItem* pItem : items)
        pItem->setBackground(chosen);
    updateColorIcon(m_pPlateTable->currentItem());
}
