// The rows of the browse list: one entry at a time while a browse runs, and the full rebuild from
// the label-set registry with its column sweeps, filter columns moved forward and repeated
// headers made distinct.

#include "browse/HXSBrowseDlgBase.h"

#include "browse/HXSThumbnailLoader.h"
#include "browse/model/PLBrowseClickInfo.h"
#include "browse/model/PLBrowseLabelSet.h"
#include "browse/model/PLBrowseManager.h"
#include "browse/model/PLBrowseSequenceInfo.h"

#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxformats/records/PLLabelDataSet.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/browse/CHXSBrowseListItemModel.h"
#include "hxtoolkit/widgets/CHXSStyledItemDelegate.h"
#include "hxtoolkit/process/EventServing.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QItemSelectionModel>
#include <QSet>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>

#include <vector>

namespace {

// Two blanks set off a cell's text from the next column. A cell holding only this padding is not
// empty, so code that asks whether a cell shows anything must trim it first.
const QString kPad = QStringLiteral("  ");

// Cuts at the last slash and drops it: "a/b/ClickInfo.txt" gives "a/b". A path without a slash,
// like one whose only slash is its first character, gives an empty string.
QString folderOf(const QString& strPath)
{
    const int nSlash = strPath.lastIndexOf(QLatin1Char('/'));
    return nSlash < 0 ? QString() : strPath.left(nSlash);
}

using IconCache = QHash<QString, QIcon>;

/// The row icon of a picture of the program's resources, made once per dialog: making an icon
/// reads its picture, which would be most of what a row costs.
QIcon rowIcon(IconCache* pIcons, const QString& strPicture)
{
    // The key is the picture's path, so rows of the same kind share one icon. The cache belongs to
    // the dialog and outlives each rebuild.
    auto it = pIcons->find(strPicture);
    if (it == pIcons->end())
        it = pIcons->insert(strPicture, QIcon(strPicture));
    return it.value();
}

QIcon acquisitionIcon(IconCache* pIcons, CPLBrowseClickInfo* pClick)
{
    // What reading the entry found: the list does not open every listed file again on the GUI
    // thread, row by row.
    bool bKnown = false;
    bool bDicom = pClick->isDicomFile(&bKnown);
    // The file itself is asked only when the entry cannot tell. This keeps the cost of opening
    // files away from entries whose kind is already known.
    if (!bKnown)
        bDicom = CDicomImporter::isDicom(pClick->getDatasetPath());
    const bool bSaturated = pClick->isSaturated();
    if (bDicom)
        return rowIcon(pIcons, bSaturated ? QStringLiteral(":/Resource/dicomIconSaturated.xpm")
                                          : QStringLiteral(":/Resource/dicomIcon.xpm"));
    return rowIcon(pIcons, bSaturated ? QStringLiteral(":/Resource/clickIconSaturated.xpm")
                                      : QStringLiteral(":/Resource/clickIcon.xpm"));
}

// The new item has no owner yet. Whoever calls must put it into a row that a model or a parent
// item takes over, or delete it. The entry is held as a bare pointer, by which a row is later led
// back to its entry.
CHXSBrowseTreeItem* cell(CPLBrowseInfo* pInfo, const QString& strText)
{
    auto* pItem = new CHXSBrowseTreeItem(pInfo, strText);
    pItem->setEditable(false);
    return pItem;
}

CHXSBrowseTreeItem* firstCell(CPLBrowseInfo* pInfo, const QIcon& oIcon, const QString& strText)
{
    auto* pItem = new CHXSBrowseTreeItem(pInfo, oIcon, strText);
    pItem->setEditable(false);
    return pItem;
}

bool isVyre(CPLBrowseSequenceInfo* pSequence)
{
    // The section is looked up only after it is known to be present. A missing section, a missing
    // value or a failed read all count as not VYRE, so the caller falls back to the ordinary
    // sequence icon.
    if (!pSequence->isSectionPresent(QStringLiteral("Sequence")))
        return false;
    CPLSection* pSection = (*pSequence)[QStringLiteral("Sequence")];
    QString strType;
    if (!pSection || pSection->getValue(QStringLiteral("Sequence Type"), &strType) != HXS_NO_PROBLEM)
        return false;
    return strType.compare(QLatin1String("VYRE"), Qt::CaseInsensitive) == 0;
}

// Rows can be wider than the header list the marks were sized from, so a column outside the range
// is ignored instead of written. With 20 marks, column 19 is the last that can be set and column
// 20 does nothing.
void markValue(int* pnMarks, int nMarks, int nColumn)
{
    if (nColumn >= 0 && nColumn < nMarks)
        pnMarks[nColumn] = 1;
}

} // namespace

// Appends one entry straight to the visible model while a browse runs. Unlike the rebuild it marks
// no columns and sweeps none, so blank columns stay until the list is rebuilt. A null entry, or
// one whose type is neither 1 (sequence) nor 2 (single acquisition), adds no row.
void CHXSBrowseDlgBase::addToBrowseList(CPLBrowseInfo* pInfo, bool bAll)
{
    if (!pInfo)
        return;
    QStringList lstFolders;
    bool bValueAdded = false;
    auto addFolder = [&lstFolders](const QString& strPath) {
        if (!strPath.isEmpty())
            lstFolders << folderOf(strPath);
    };
    int nType = -1;
    pInfo->getType(&nType);
    if (nType == 1) {
        auto* pSequence = static_cast<CPLBrowseSequenceInfo*>(pInfo);
        addFolder(pSequence->getDatasetPath());
        int nLabelCount = 0;
        unsigned nSet = 0;
        // The label count decides how many values the sequence is asked for. It comes from the
        // registered label set of that name, else from the label section the sequence carries
        // itself, else it stays 0.
        if (m_pBrowseManager->getLabelDataSetIndex(pSequence->getLabelSetName(), &nSet) == HXS_NO_PROBLEM) {
            nLabelCount = m_pBrowseManager->getLabelCount(nSet);
        } else if (CPLSection* pLabels = (*pSequence)[QStringLiteral("User Label Name Set")]) {
            QStringList lstValues;
            pLabels->getValueList(&lstValues);
            nLabelCount = lstValues.size();
        }
        QStringList lstValues;
        pSequence->getDisplayData(&lstValues, nLabelCount + 2, bAll);
        const bool b3D = pSequence->is3DSceneSequence();
        QList<CHXSBrowseTreeItem*> lstRow;
        lstRow << firstCell(pSequence,
                            rowIcon(&m_oRowIcons, b3D ? QStringLiteral(":/Resource/3dsIconImgs.xpm")
                                                      : QStringLiteral(":/Resource/seqIcon.xpm")),
                            lstValues.value(0) + kPad);
        const QStringList lstClicks = pSequence->getClickNumberList();
        const int nDatasets = pSequence->getNumDatasets();
        // A 3D scene is one flat row without child rows, filled from the sequence's own values.
        // The other sequences take their cells past the first from a member, in the branch below.
        if (b3D) {
            for (int j = 1; j < lstValues.size(); ++j) {
                lstRow << cell(pSequence, lstValues.at(j) + kPad);
                bValueAdded = true;
            }
            m_pBrowseListModel->appendRow(lstRow);
        } else {
            // Stays true until a usable member is met. That member supplies the sequence row's
            // cells and causes the row to be appended; later members add child rows only.
            bool bFirst = true;
            for (int k = 0; k < nDatasets; ++k) {
                // value() gives an empty string past the end of the list, so a click list shorter
                // than the dataset count skips the surplus members instead of reading out of
                // range.
                if (lstClicks.value(k).isEmpty())
                    continue;
                CPLBrowseClickInfo* pMember = (*pSequence)[k];
                if (!pMember)
                    continue;
                addFolder(pMember->getDatasetPath());
                QStringList lstMember;
                pMember->getDisplayData(&lstMember, bAll);
                const int c = lstMember.size();
                QList<CHXSBrowseTreeItem*> lstChild;
                lstChild << firstCell(pMember, acquisitionIcon(&m_oRowIcons, pMember), lstClicks.value(k) + kPad);
                for (int j = 1; j < c; ++j) {
                    lstChild << cell(pMember, lstMember.at(j) + kPad);
                    // The member's last twelve columns stay out of the sequence row and do not
                    // count as values. With c = 20, columns 1 to 7 are copied up and 8 to 19
                    // appear in the child row alone; with c = 13 or less nothing is copied.
                    if (j < c - 12) {
                        if (bFirst)
                            lstRow << cell(pSequence, lstMember.at(j) + kPad);
                        if (!lstMember.at(j).trimmed().isEmpty())
                            bValueAdded = true;
                    }
                }
                if (bFirst) {
                    // From here the model owns the sequence row's cells. The pointers in lstRow
                    // stay good, and the first of them takes the child rows of this and the
                    // following members.
                    m_pBrowseListModel->appendRow(lstRow);
                    bFirst = false;
                }
                static_cast<CHXSBrowseTreeItem*>(lstRow.first())->appendRow(lstChild);
            }
            // No member was usable, so the row never reached the model and its cells still belong
            // to this function.
            if (bFirst)
                qDeleteAll(lstRow);
        }
    } else if (nType == 2) {
        auto* pClick = static_cast<CPLBrowseClickInfo*>(pInfo);
        addFolder(pClick->getDatasetPath());
        QStringList lstValues;
        pClick->getDisplayData(&lstValues, bAll);
        QList<CHXSBrowseTreeItem*> lstRow;
        lstRow << firstCell(pClick, acquisitionIcon(&m_oRowIcons, pClick), pClick->getDatasetName());
        for (int j = 1; j < lstValues.size(); ++j) {
            lstRow << cell(pClick, lstValues.at(j) + kPad);
            if (!lstValues.at(j).trimmed().isEmpty())
                bValueAdded = true;
        }
        m_pBrowseListModel->appendRow(lstRow);
    }
    // Folders go to the thumbnail loader only if the entry put something into a column past the
    // first. An entry that shows just its name requests no thumbnails.
    if (bValueAdded)
        m_pThumbnailLoader->addDatasetFolders(lstFolders);
}

namespace {

using Row = QList<QStandardItem*>;

/// The rows one entry gives in a rebuild, appended to \a pRows (the first cell of a sequence row
/// holds its child rows); marks the columns it puts values in.
void rebuiltRowsOf(IconCache* pIcons, CPLBrowseInfo* pInfo, int nLabelCount, int* pnMarks, int nMarks, bool bAll,
                   QList<Row>* pRows)
{
    // Builds rows without touching the model, so they can be made in slices and swept before they
    // are shown. The cells in pRows belong to the caller, who must hand them to a model or delete
    // them.
    int nType = -1;
    pInfo->getType(&nType);
    if (nType == 1) {
        auto* pSequence = static_cast<CPLBrowseSequenceInfo*>(pInfo);
        QStringList lstValues;
        pSequence->getDisplayData(&lstValues, nLabelCount + 2, bAll);
        const bool b3D = pSequence->is3DSceneSequence();
        const QString strIcon = b3D ? QStringLiteral(":/Resource/3dsIconImgs.xpm")
                                    : (isVyre(pSequence) ? QStringLiteral(":/Resource/vyre_icon.xpm")
                                                         : QStringLiteral(":/Resource/seqIcon.xpm"));
        Row lstRow;
        lstRow << firstCell(pSequence, rowIcon(pIcons, strIcon), lstValues.value(0) + kPad);
        if (!lstValues.value(0).isEmpty())
            markValue(pnMarks, nMarks, 0);
        const QStringList lstClicks = pSequence->getClickNumberList();
        const int nDatasets = pSequence->getNumDatasets();
        if (b3D) {
            for (int j = 1; j < lstValues.size(); ++j)
                lstRow << cell(pSequence, lstValues.at(j) + kPad);
            pRows->append(lstRow);
            return;
        }
        bool bFirst = true;
        for (int k = 0; k < nDatasets; ++k) {
            if (lstClicks.value(k).isEmpty())
                continue;
            CPLBrowseClickInfo* pMember = (*pSequence)[k];
            if (!pMember)
                continue;
            QStringList lstMember;
            pMember->getDisplayData(&lstMember, bAll);
            const int c = lstMember.size();
            QList<CHXSBrowseTreeItem*> lstChild;
            lstChild << firstCell(pMember, acquisitionIcon(pIcons, pMember), lstClicks.value(k) + kPad);
            // The click number in the child row fills the first column, even where the sequence
            // itself has no text for it.
            markValue(pnMarks, nMarks, 0);
            for (int j = 1; j < c; ++j) {
                lstChild << cell(pMember, lstMember.at(j) + kPad);
                // One column more than during a browse is copied up if the first usable member is
                // also the first in the sequence. With c = 20, k = 0 copies columns 1 to 8, while
                // a first usable member at k = 1 copies 1 to 7. The loop further down fills the
                // row up to 20 cells in both cases.
                if (bFirst && (j < c - 12 || (j == c - 12 && k == 0)))
                    lstRow << cell(pSequence, lstMember.at(j) + kPad);
                // Text made of blanks alone also marks the column here; the second sweep in
                // sweepRebuiltRows looks at trimmed text.
                if (!lstMember.at(j).isEmpty())
                    markValue(pnMarks, nMarks, j);
            }
            if (bFirst) {
                // Every column of the first member has a cell in the sequence row, empty where
                // the sequence shows nothing.
                while (lstRow.size() < c)
                    lstRow << cell(pSequence, QString());
                pRows->append(lstRow);
                bFirst = false;
            }
            // The sequence row is not in a model yet, but its first cell already owns the child
            // rows and carries them along when the row is appended later.
            static_cast<CHXSBrowseTreeItem*>(lstRow.first())->appendRow(lstChild);
        }
        if (bFirst)
            qDeleteAll(lstRow);
    } else if (nType == 2) {
        auto* pClick = static_cast<CPLBrowseClickInfo*>(pInfo);
        QStringList lstValues;
        pClick->getDisplayData(&lstValues, bAll);
        Row lstRow;
        lstRow << firstCell(pClick, acquisitionIcon(pIcons, pClick), pClick->getDatasetName());
        markValue(pnMarks, nMarks, 0);
        for (int j = 1; j < lstValues.size(); ++j) {
            // A blank value becomes a truly empty cell without padding and leaves its column
            // unmarked, so a column blank in all entries falls in the first sweep.
            QString strText = lstValues.at(j).trimmed();
            if (!strText.isEmpty()) {
                strText += kPad;
                markValue(pnMarks, nMarks, j);
            }
            lstRow << cell(pClick, strText);
        }
        pRows->append(lstRow);
    }
}

/// Removes column \a nColumn from rows made apart from the model, also from the child rows of
/// every row that has them, as the model's column removal does.
void removeRowsColumn(QList<Row>* pRows, int nColumn)
{
    for (Row& oRow : *pRows) {
        // The child rows are handled before the row's own cell. For column 0 that cell is pFirst
        // itself, and deleting it destroys the children, so the order cannot be turned round.
        QStandardItem* pFirst = oRow.value(0);
        if (pFirst && pFirst->hasChildren() && nColumn < pFirst->columnCount())
            pFirst->removeColumn(nColumn);
        // Rows may differ in length; one too short to have the column is left as it is. takeAt
        // closes the gap, which keeps the later cells in step with the shortened labels.
        if (nColumn < oRow.size())
            delete oRow.takeAt(nColumn);
    }
}

} // namespace

// Rows made but not yet given to the model are owned here, so a rebuild dropped halfway frees its
// cells. Deleting a first cell also deletes its child rows. fillRebuiltList empties the list once
// the model has taken the rows, which prevents a second deletion.
CHXSBrowseDlgBase::Rebuild::~Rebuild()
{
    for (const Row& oRow : qAsConst(lstRows))
        qDeleteAll(oRow);
}

// Adds the rows of one label set directly to the model, with no sweep. Marks are set and never
// cleared here, so calls for several sets can gather into one array, which the caller must zero
// beforehand.
ESTATUS CHXSBrowseDlgBase::addBrowseData2BrowseList(CPLBrowseLabelSet* pSet, int* pnMarks, int nMarks, bool bAll)
{
    if (!pSet)
        return HXS_INVALID_ARGUMENT;
    CPLLabelDataSet* pLabelSet = pSet->getLabelSet();
    const int nLabelCount = pLabelSet ? pLabelSet->getCount() : 0;
    for (int nEntry = 0; nEntry < pSet->getCount(); ++nEntry) {
        CPLBrowseInfo* pInfo = (*pSet)[nEntry];
        if (!pInfo)
            continue;
        QList<Row> lstRows;
        rebuiltRowsOf(&m_oRowIcons, pInfo, nLabelCount, pnMarks, nMarks, bAll, &lstRows);
        for (const Row& oRow : qAsConst(lstRows))
            static_cast<QStandardItemModel*>(m_pBrowseListModel)->appendRow(oRow);
    }
    return HXS_NO_PROBLEM;
}

// First step of a rebuild: collects the entries and headers, then makeRebuiltRows,
// sweepRebuiltRows and fillRebuiltList follow in that order. Assigning the new object destroys an
// unfinished earlier rebuild with its rows. On false there is no rebuild object, and the later
// steps, which dereference it, must not be called.
bool CHXSBrowseDlgBase::beginRebuild()
{
    m_pRebuild = std::make_unique<Rebuild>();
    Rebuild& oRebuild = *m_pRebuild;
    oRebuild.strName = m_pLabelCombo->currentText();
    auto takeEntries = [&](unsigned nSet) {
        CPLBrowseLabelSet* pSet = (*m_pBrowseManager)[nSet];
        if (!pSet)
            return;
        CPLLabelDataSet* pLabelSet = pSet->getLabelSet();
        const int nLabelCount = pLabelSet ? pLabelSet->getCount() : 0;
        for (int nEntry = 0; nEntry < pSet->getCount(); ++nEntry) {
            // Each entry keeps the label count of its own set, because "All" mixes sets whose
            // counts can differ.
            if (CPLBrowseInfo* pInfo = (*pSet)[nEntry])
                oRebuild.lstEntries << qMakePair(pInfo, nLabelCount);
        }
    };
    if (oRebuild.strName == QLatin1String("All")) {
        oRebuild.bAll = true;
        m_pBrowseManager->getDisplayData(&oRebuild.lstHeaders);
        for (unsigned n = 0; n < m_pBrowseManager->getDataSetCount(); ++n)
            takeEntries(n);
    } else {
        unsigned nIndex = 0;
        if (m_pBrowseManager->getLabelDataSetIndex(oRebuild.strName, &nIndex) != HXS_NO_PROBLEM) {
            m_pRebuild.reset();
            return false;
        }
        // Choosing a single set also makes it the manager's active one; "All" leaves the active
        // set as it was.
        m_pBrowseManager->setActiveDataSet(nIndex);
        m_pBrowseManager->getDisplayData(nIndex, &oRebuild.lstHeaders);
        takeEntries(nIndex);
    }
    // One mark per header, 0 meaning that no row has put a value there yet.
    oRebuild.oMarks.assign(size_t(oRebuild.lstHeaders.size()), 0);
    return true;
}

// Makes rows from where the last call stopped and returns true once the entries are used up, at
// once if there are none. AtOnce runs through to the end; ScanEnd may return false and must then
// be called again before the sweeps, which need the complete marks.
bool CHXSBrowseDlgBase::makeRebuiltRows(RebuildKind eKind)
{
    Rebuild& oRebuild = *m_pRebuild;
    QElapsedTimer oClock;
    oClock.start();
    // What is left of the slice after the work already charged to it. This can be zero or
    // negative, but the clock is read after an entry is made, so each call advances by at least
    // one entry and repeated calls do finish.
    const qint64 nLeftNs = kScanSliceNs - m_nSliceSpentNs;
    while (oRebuild.nNext < oRebuild.lstEntries.size()) {
        const QPair<CPLBrowseInfo*, int> oEntry = oRebuild.lstEntries.at(oRebuild.nNext++);
        rebuiltRowsOf(&m_oRowIcons, oEntry.first, oEntry.second, oRebuild.oMarks.data(), int(oRebuild.oMarks.size()),
                      oRebuild.bAll, &oRebuild.lstRows);
        if (eKind == RebuildKind::ScanEnd && oClock.nsecsElapsed() >= nLeftNs)
            break;
    }
    return oRebuild.nNext >= oRebuild.lstEntries.size();
}

void CHXSBrowseDlgBase::sweepRebuiltRows()
{
    // The sweeps, on the rows before they go into the list: removing a column of a filled list
    // moves every cell after it, row by row.
    Rebuild& oRebuild = *m_pRebuild;
    QList<Row>& lstRows = oRebuild.lstRows;
    const QStringList& lstHeaders = oRebuild.lstHeaders;
    QStringList& lstLabels = oRebuild.lstLabels;
    lstLabels.clear();
    for (const QString& strHeader : lstHeaders)
        lstLabels << strHeader.trimmed();
    // Rows can have more cells than there are headers. With 20 headers and a row of 22 cells
    // nColumns is 22: the first sweep judges columns 0 to 19, and the second also reaches the two
    // without a header.
    int nColumns = lstHeaders.size();
    for (const Row& oRow : qAsConst(lstRows))
        nColumns = qMax(nColumns, oRow.size());
    // Rows, labels and the column count shrink together, so an index means the same column in all
    // three. A column past the labels has none to remove.
    auto removeColumn = [&](int nColumn) {
        removeRowsColumn(&lstRows, nColumn);
        if (nColumn < lstLabels.size())
            lstLabels.removeAt(nColumn);
        --nColumns;
    };
    // First sweep: columns no row filled, and the sequence ID, which is never shown.
    for (int nColumn = lstHeaders.size() - 1; nColumn >= 0; --nColumn) {
        // Going from the last column down keeps the lower indexes valid, and neither lstHeaders
        // nor oMarks shrinks. With marks 1, 0, 1, 0 column 3 goes first, then column 1, and the
        // old columns 0 and 2 remain. If there are no rows, no mark is set and all headers go.
        if (oRebuild.oMarks[size_t(nColumn)] == 0
            || lstHeaders.at(nColumn).trimmed().toLower() == QLatin1String("sequence id"))
            removeColumn(nColumn);
    }
    // Second sweep: columns whose cells are all blank. One flag per column, however many.
    std::vector<bool> oBlank(size_t(nColumns), true);
    for (int nColumn = 0; nColumn < nColumns; ++nColumn) {
        // Stops at the first row that proves the column is not blank, so a well-filled column
        // costs little.
        for (int nRow = 0; nRow < lstRows.size() && oBlank[size_t(nColumn)]; ++nRow) {
            const Row& oRow = lstRows.at(nRow);
            QStandardItem* pFirst = oRow.value(0);
            if (pFirst && pFirst->hasChildren()) {
                for (int nChild = 0; nChild < pFirst->rowCount(); ++nChild) {
                    QStandardItem* pCell = pFirst->child(nChild, nColumn);
                    if (pCell && !pCell->text().isEmpty()) {
                        oBlank[size_t(nColumn)] = pCell->text().trimmed().isEmpty();
                        break;
                    }
                }
            } else if (QStandardItem* pCell = oRow.value(nColumn)) {
                if (!pCell->text().trimmed().isEmpty())
                    oBlank[size_t(nColumn)] = false;
            }
        }
    }
    // The flags keep the numbering from before this sweep, so here too removal runs from the last
    // column to the first.
    for (int nColumn = int(oBlank.size()) - 1; nColumn >= 0; --nColumn) {
        if (oBlank[size_t(nColumn)])
            removeColumn(nColumn);
    }
}

// Hands the swept rows to the model and sets up headers, column order and the configuration
// dialog's defaults. The marks of loaded datasets are cleared and not put back here;
// highlightLoadedDatasets must run afterwards.
void CHXSBrowseDlgBase::fillRebuiltList(RebuildKind eKind)
{
    Rebuild& oRebuild = *m_pRebuild;
    // What the user selected stands for entries, which the rebuild lists again elsewhere.
    QSet<CPLBrowseInfo*> oSelected;
    CPLBrowseInfo* pCurrent = nullptr;
    int nCurrentColumn = 0;
    const bool bScanEnd = eKind == RebuildKind::ScanEnd;
    // Read before the model is cleared, since clearing deletes the items and ends their indexes.
    // Entries are remembered by pointer because the same entry can land on another row. A rebuild
    // made at once has already emptied the list by now, so it has no selection to keep.
    if (bScanEnd) {
        for (const QModelIndex& index : m_pLBrowseList->selectionModel()->selectedRows(0)) {
            auto* pItem = static_cast<CHXSBrowseTreeItem*>(m_pBrowseListModel->itemFromIndex(index));
            if (pItem && pItem->getBrowseInfo())
                oSelected.insert(pItem->getBrowseInfo());
        }
        const QModelIndex oCurrent = m_pLBrowseList->currentIndex();
        if (CHXSBrowseTreeItem* pFirst = getFirstColumnItem(m_pBrowseListModel->itemFromIndex(oCurrent))) {
            pCurrent = pFirst->getBrowseInfo();
            nCurrentColumn = oCurrent.column();
        }
    }
    // The delegate's marks are model indexes, which the clearing below makes meaningless.
    m_pItemDelegate->clearCustomColorIndexList();
    m_pBrowseListModel->clear();
    if (m_pBrowseListModel->columnCount() > 0)
        m_pBrowseListModel->removeColumns(0, m_pBrowseListModel->columnCount());

    QList<Row>& lstRows = oRebuild.lstRows;
    const QStringList& lstLabels = oRebuild.lstLabels;
    m_pBrowseListModel->setHorizontalHeaderLabels(lstLabels);
    for (const Row& oRow : qAsConst(lstRows))
        static_cast<QStandardItemModel*>(m_pBrowseListModel)->appendRow(oRow);
    // The model took ownership of the cells with appendRow. This drops the pointers alone, so that
    // the destructor of the rebuild does not delete cells now on show.
    lstRows.clear();

    if (!oSelected.isEmpty() || pCurrent) {
        QItemSelection oSelection;
        QModelIndex oCurrent;
        auto keep = [&](QStandardItem* pFirst) {
            auto* pItem = static_cast<CHXSBrowseTreeItem*>(pFirst);
            if (!pItem || !pItem->getBrowseInfo())
                return;
            if (oSelected.contains(pItem->getBrowseInfo()))
                oSelection.select(pItem->index(), pItem->index());
            // The first row of the entry becomes current. The old column number is clamped because
            // the sweeps may have left fewer columns: column 9 in a list of 6 becomes column 5.
            if (pItem->getBrowseInfo() == pCurrent && !oCurrent.isValid())
                oCurrent = pItem->index().sibling(pItem->row(),
                                                  qBound(0, nCurrentColumn, m_pBrowseListModel->columnCount() - 1));
        };
        QStandardItem* pRoot = m_pBrowseListModel->invisibleRootItem();
        for (int nRow = 0; nRow < pRoot->rowCount(); ++nRow) {
            QStandardItem* pFirst = pRoot->child(nRow, 0);
            keep(pFirst);
            for (int nChild = 0; pFirst && nChild < pFirst->rowCount(); ++nChild)
                keep(pFirst->child(nChild, 0));
        }
        QItemSelectionModel* pSelection = m_pLBrowseList->selectionModel();
        // NoUpdate moves the current cell without changing the selection, which is then set as a
        // whole in the next step.
        if (oCurrent.isValid())
            pSelection->setCurrentIndex(oCurrent, QItemSelectionModel::NoUpdate);
        if (!oSelection.isEmpty())
            pSelection->select(oSelection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The rebuild of a scan's end is over once its columns are sized.
    if (!bScanEnd)
        m_pRebuild.reset();

    // Filter and illumination columns right after the first; repeated headers starred.
    QHeaderView* pHeader = m_pLBrowseList->header();
    // Once the rebuild object is released above, oRebuild, lstRows and lstLabels refer to nothing;
    // the code from here on reads the model instead.
    QStringList lstSeen;
    for (int l = 1; l < m_pBrowseListModel->columnCount(); ++l) {
        QStandardItem* pHeaderItem = m_pBrowseListModel->horizontalHeaderItem(l);
        if (!pHeaderItem)
            continue;
        const QString strLower = pHeaderItem->text().trimmed().toLower();
        // moveSection changes the visual order alone, so l and the model's columns stay as they
        // are. The visual position is asked anew for each column because earlier moves shift the
        // others.
        const int nVisual = pHeader->visualIndex(l);
        if (strLower == QLatin1String("ex filter"))
            pHeader->moveSection(nVisual, 1);
        else if (strLower == QLatin1String("em filter"))
            pHeader->moveSection(nVisual, 2);
        else if (strLower == QLatin1String("illumination mode") && l != 3)
            pHeader->moveSection(nVisual, 3);
        QString strText = pHeaderItem->text();
        if (lstSeen.contains(strText)) {
            // The texts already given out, stars included, are compared: a second "Gain" becomes
            // "Gain*" and a third, finding "Gain*" taken, becomes "Gain**".
            strText += lstSeen.contains(strText + QLatin1Char('*')) ? QStringLiteral("**") : QStringLiteral("*");
            pHeaderItem->setText(strText);
        }
        lstSeen << strText;
    }

    // The default lists of the configuration dialog.
    m_oDefaultSelectedList.clear();
    for (int nColumn = 0; nColumn < m_pBrowseListModel->columnCount(); ++nColumn) {
        QStandardItem* pHeaderItem = m_pBrowseListModel->horizontalHeaderItem(nColumn);
        const QString strText = pHeaderItem ? pHeaderItem->text().trimmed() : QString();
        // A hidden column has section size 0 and is left out. The list follows the model's column
        // order, not the order moved into view above, and holds the starred names.
        if (pHeader->sectionSize(nColumn) != 0 && strText.compare(QLatin1String("Click Number"), Qt::CaseInsensitive) != 0)
            m_oDefaultSelectedList << strText;
    }
    m_oDefaultAvailableList.clear();
    // Asked of the manager for all sets, so it can also offer columns that the sweeps took out of
    // the present list.
    m_pBrowseManager->getDisplayData(&m_oDefaultAvailableList);
    for (int n = 0; n < m_oDefaultAvailableList.size(); ++n) {
        if (m_oDefaultAvailableList.at(n).trimmed().compare(QLatin1String("Click Number"), Qt::CaseInsensitive) == 0) {
            m_oDefaultAvailableList.removeAt(n);
            break;
        }
    }
    // At a scan's end both stay off until the end gives the controls back, and the columns are
    // sized in the end's next step.
    if (bScanEnd)
        return;
    if (m_pBrowseListModel->rowCount() > 0) {
        m_pUserSavedListCB->setEnabled(true);
        m_pConfigureButton->setEnabled(true);
    }
    repaintColumns();
}

// Rebuilds the whole list in one go for the label set chosen in the combo box. It does nothing
// during a scan, and a call that arrives while a row loop runs is noted for later instead of
// nested.
void CHXSBrowseDlgBase::updateBrowseListBox()
{
    // A scan fills the label sets meanwhile; its end rebuilds the list.
    if (isBrowsing() || rebuildWaitsForTheWalk(kRebuildAsked))
        return;
    m_pItemDelegate->clearCustomColorIndexList();
    m_pBrowseListModel->clear();
    if (m_pBrowseListModel->columnCount() > 0)
        m_pBrowseListModel->removeColumns(0, m_pBrowseListModel->columnCount());
    // Model-changing commands refuse while events are processed here.
    const bool bOuterLoop = m_bRowLoopRunning;
    const QString strOuterLoop = m_strRowLoop;
    // Must be set before events are served: rebuildWaitsForTheWalk tests it, so a handler asking
    // for a rebuild from inside that call records its request and returns.
    m_bRowLoopRunning = true;
    if (!bOuterLoop)
        m_strRowLoop = tr("the rebuild of the browser's list");
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    m_bRowLoopRunning = bOuterLoop;
    m_strRowLoop = strOuterLoop;
    // The combo box is read only now, after the events, so a label set changed meanwhile is the
    // one built. If its name is unknown, the list stays empty.
    if (beginRebuild()) {
        makeRebuiltRows(RebuildKind::AtOnce);
        sweepRebuiltRows();
        fillRebuiltList(RebuildKind::AtOnce);
    }
    // What was asked during that turn is made on the rows now shown.
    if (!m_bRowLoopRunning)
        rebuildAskedDuringTheWalk();
}

// True means the request was noted and the caller must return without rebuilding. Requests are
// bits, so asking twice for the same thing leaves one.
bool CHXSBrowseDlgBase::rebuildWaitsForTheWalk(RebuildAsked eAsked)
{
    if (!m_bRowLoopRunning)
        return false;
    m_nRebuildsAsked |= eAsked;
    return true;
}

void CHXSBrowseDlgBase::rebuildAskedDuringTheWalk()
{
    const unsigned nAsked = m_nRebuildsAsked;
    // Cleared before the rebuild, because updateBrowseListBox ends by calling this method again.
    // With the bits still set the two would call each other without end; cleared, the inner call
    // sees just what was asked during the new rebuild.
    m_nRebuildsAsked = 0;
    // A scan begun meanwhile rebuilds the list at its end, with the saved list and the marks.
    if (nAsked == 0 || isBrowsing())
        return;
    // One rebuild for every ask; then what each asker does after its own.
    updateBrowseListBox();
    if (nAsked & kActiveUserChanged)
        updateUserSavedListFromPrefernce();
    if (nAsked & kLabelSetChosen) {
        // The name is taken from the combo box as it stands after the rebuild, not as it was when
        // the request was noted. "Default" in any case needs no further step.
        const QString strList = m_pUserSavedListCB->currentText();
        if (strList.toLower() != QLatin1String("default"))
            onUserSavedListComboActivate(strList);
    }
    if (nAsked & kDefaultColumnsChosen)
        refillConfigDialog(true, true);
    // The rebuild dropped the marks, so they are set again last, on the rows that finally remain.
    highlightLoadedDatasets();
    m_pLBrowseList->viewport()->update();
}

void CHXSBrowseDlgBase::repaintColumns()
{
    // Columns are addressed by their model number, so sections moved in the header make no
    // difference.
    for (int nColumn = 0; nColumn < m_pBrowseListModel->columnCount(); ++nColumn)
        m_pLBrowseList->resizeColumnToContents(nColumn);
}
