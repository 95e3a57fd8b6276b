// Which rows stand for a dataset or sequence loaded in the program. A row is loaded when its
// record path, cleaned, names the record of a loaded dataset or sequence: the record's file name
// ("ClickInfo.txt", "SequenceInfo.txt", "<click>.dcm") in any case, as the walk finds it, in the
// very same folder (folders that differ in case are different datasets here). Every change
// recomputes the marks and the browse manager's loaded paths from the loaded datasets, so no mark
// lands on a row whose path merely contains or starts like another.

#include "browse/HXSBrowseDlgBase.h"

#include "browse/model/PLBrowseManager.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDatasetRecords.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/records/PLBrowseInfo.h"
#include "hxtoolkit/browse/CHXSBrowseListItemModel.h"
#include "hxtoolkit/widgets/CHXSStyledItemDelegate.h"

#include <QDebug>
#include <QDir>
#include <QTreeView>

#include <mutex>

namespace {

QString datasetRecordPath(CHXSDataset* pDataset)
{
    const QString strFolder = pDataset->getFolderPath();
    const QString strBase = strFolder.endsWith(QLatin1Char('/')) ? strFolder : strFolder + QLatin1Char('/');
    if (pDataset->getDatasetType() == HXS_DATASET_DICOM)
        return QDir::cleanPath(strBase + pDataset->getClickNumber() + QStringLiteral(".dcm"));
    return QDir::cleanPath(strBase + QStringLiteral("ClickInfo.txt"));
}

QString sequenceRecordPath(CHXSSequenceDataset* pSequence)
{
    const QString strFolder = pSequence->getSequenceInfoPath();
    const QString strBase = strFolder.endsWith(QLatin1Char('/')) ? strFolder : strFolder + QLatin1Char('/');
    return QDir::cleanPath(strBase + QStringLiteral("SequenceInfo.txt"));
}

/// Whether the row's record path \a strRow names the record \a strRecord: same folder, file
/// names equal ignoring case.
bool sameRecord(const QString& strRow, const QString& strRecord)
{
    const int nRowSlash = strRow.lastIndexOf(QLatin1Char('/'));
    const int nRecordSlash = strRecord.lastIndexOf(QLatin1Char('/'));
    return nRowSlash == nRecordSlash && strRow.leftRef(nRowSlash) == strRecord.leftRef(nRecordSlash)
           && strRow.midRef(nRowSlash + 1).compare(strRecord.midRef(nRecordSlash + 1), Qt::CaseInsensitive) == 0;
}

} // namespace

QList<QModelIndex> CHXSBrowseDlgBase::getIndexListForRow(QStandardItem* pItem)
{
    QList<QModelIndex> lstIndexes;
    if (!pItem)
        return lstIndexes;
    QStandardItem* pParent = pItem->parent() ? pItem->parent() : m_pBrowseListModel->invisibleRootItem();
    // The row's cells by position: an item finds its own index by a search among its parent's
    // cells, which a whole list's marking pays for every cell of every row.
    const QModelIndex oParent = pItem->parent() ? pItem->parent()->index() : QModelIndex();
    const int nRow = pItem->row();
    for (int nColumn = 0; nColumn < pParent->columnCount(); ++nColumn) {
        if (pParent->child(nRow, nColumn))
            lstIndexes << m_pBrowseListModel->index(nRow, nColumn, oParent);
    }
    return lstIndexes;
}

bool CHXSBrowseDlgBase::isPathLoaded(CPLBrowseInfo* pInfo, const CHXSDataset* pClosing,
                                     const CHXSSequenceDataset* pClosingSequence)
{
    int nType = -1;
    if (!pInfo || pInfo->getType(&nType) != HXS_NO_PROBLEM || (nType != 1 && nType != 2)) {
        qDebug() << "isBrowseListItemAlreadyLoaded Failed";
        return false;
    }
    const QString strPath = QDir::cleanPath(pInfo->getDatasetPath());
    if (nType == 1) {
        for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences()) {
            if (pSequence && pSequence != pClosingSequence && sameRecord(strPath, sequenceRecordPath(pSequence)))
                return true;
        }
        return false;
    }
    QList<CHXSDataset*> lstDatasets;
    CHXSDataset::getAllLoadedDatasets(lstDatasets);
    for (CHXSDataset* pDataset : qAsConst(lstDatasets)) {
        if (!pDataset || pDataset == pClosing)
            continue;
        if (pClosingSequence && pDataset->getSequenceDataset() == pClosingSequence)
            continue;
        if (sameRecord(strPath, datasetRecordPath(pDataset)))
            return true;
    }
    return false;
}

bool CHXSBrowseDlgBase::isBrowseListItemAlreadyLoaded(CHXSBrowseTreeItem* pItem)
{
    return pItem && isPathLoaded(pItem->getBrowseInfo(), nullptr, nullptr);
}

bool CHXSBrowseDlgBase::anyChildLoaded(CHXSBrowseTreeItem* pItem)
{
    if (!pItem)
        return false;
    for (int nChild = 0; nChild < pItem->rowCount(); ++nChild) {
        auto* pChild = static_cast<CHXSBrowseTreeItem*>(pItem->child(nChild, 0));
        if (pChild && isBrowseListItemAlreadyLoaded(pChild))
            return true;
    }
    return false;
}

bool CHXSBrowseDlgBase::isRowMarked(QStandardItem* pItem) const
{
    return pItem && m_pItemDelegate->isCustomColorIndexListContains(pItem->index());
}

void CHXSBrowseDlgBase::setRowMarked(QStandardItem* pFirst, bool bMarked)
{
    const QList<QModelIndex> lstIndexes = getIndexListForRow(pFirst);
    if (bMarked)
        m_pItemDelegate->addToCustomColorIndexList(lstIndexes);
    else
        m_pItemDelegate->removeFromCustomColorIndexList(lstIndexes);
}

void CHXSBrowseDlgBase::remark(const CHXSDataset* pClosing, const CHXSSequenceDataset* pClosingSequence)
{
    if (!m_pBrowseListModel)
        return;
    QStringList lstLoaded;
    QStringList lstNotLoaded;
    auto visit = [&](QStandardItem* pCell) {
        auto* pFirst = static_cast<CHXSBrowseTreeItem*>(pCell);
        if (!pFirst || !pFirst->getBrowseInfo())
            return;
        const bool bLoaded = isPathLoaded(pFirst->getBrowseInfo(), pClosing, pClosingSequence);
        setRowMarked(pFirst, bLoaded);
        (bLoaded ? lstLoaded : lstNotLoaded) << pFirst->getBrowseInfo()->getDatasetPath();
    };
    QStandardItem* pRoot = m_pBrowseListModel->invisibleRootItem();
    for (int nRow = 0; nRow < pRoot->rowCount(); ++nRow) {
        QStandardItem* pFirst = pRoot->child(nRow, 0);
        visit(pFirst);
        if (pFirst) {
            for (int nChild = 0; nChild < pFirst->rowCount(); ++nChild)
                visit(pFirst->child(nChild, 0));
        }
    }
    if (m_pBrowseManager) {
        std::lock_guard<std::recursive_mutex> oLock(m_pBrowseManager->mutex());
        QStringList* pList = m_pBrowseManager->getLoadedDatasetsInBrowselist();
        for (const QString& strPath : qAsConst(lstNotLoaded))
            pList->removeAll(strPath);
        for (const QString& strPath : qAsConst(lstLoaded)) {
            if (!pList->contains(strPath))
                pList->append(strPath);
        }
    }
    m_pLBrowseList->viewport()->update();
}

void CHXSBrowseDlgBase::onDatasetAdded(CHXSDataset*)
{
    remark(nullptr, nullptr);
}

void CHXSBrowseDlgBase::onDatasetRemoved(CHXSDataset* pDataset)
{
    remark(pDataset, nullptr);
}

void CHXSBrowseDlgBase::onSequenceDatasetAdded(CHXSSequenceDataset*)
{
    remark(nullptr, nullptr);
}

void CHXSBrowseDlgBase::onSequenceDatasetRemoved(CHXSSequenceDataset* pSequence)
{
    remark(nullptr, pSequence);
}

void CHXSBrowseDlgBase::highlightLoadedDatasets()
{
    remark(nullptr, nullptr);
}
