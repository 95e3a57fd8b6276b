/*
 * Shows label names and values as a two-column document table and carries edits back into the
 * dataset records. The caller fills the table through setKeyValuePairs with signals blocked; a
 * later text change runs onChangeText, which sets m_bModified, rereads the table into
 * m_mapLabelValues and hands over to updateClickInfo or updateSequenceInfo. That map is keyed by
 * the name with its trailing colon, while m_lstDisplayedLabels holds names without it and decides
 * which labels are written. Key presses are filtered by cell position to keep the names fixed. Set
 * the window first: loading and write-back both stop early without it.
 */
#include "hxcore/windows/HXImageInfoEdit.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPair>
#include <QTextTable>
#include <QVector>

namespace {

const QString kLabelSection = PLConstants::USERLABELSET_SECTION_KEY;
const QString kInputSection = PLConstants::USERINPUT_SECTION_KEY;
// Entry of the input section that lists the displayed labels, each followed by a semicolon: Alpha
// and Beta give "Alpha;Beta;".
const QString kChoicesKey = PLConstants::USERINPUT_MUST_KEY;

// The document's paragraph and line separators as line feeds.
QString plainLines(QString strText)
{
    // Raw document text holds U+2029 between paragraphs and U+2028 for soft line breaks. Callers
    // split and replace on the line feed alone, so both have to be converted.
    strText.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    strText.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return strText;
}

} // namespace

CHXImageInfoEdit::CHXImageInfoEdit(QWidget* pParent)
    : QTextEdit(pParent)
{
    m_oCursor = textCursor();
    setTextBackgroundColor(Qt::red);
    // Replaces the standard menu of QTextEdit, whose Cut and Paste would change name cells without
    // passing through keyPressEvent.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CHXImageInfoEdit::onCustomContextMenuRequested);
    m_pContextMenu = new QMenu(this);
    connect(m_pContextMenu->addAction(tr("Copy")), &QAction::triggered, this,
            &CHXImageInfoEdit::onCopyOutputTriggered);
    connect(m_pContextMenu->addAction(tr("Select All")), &QAction::triggered, this,
            &CHXImageInfoEdit::onSelectAllOutputTriggered);
    connect(this, &QTextEdit::textChanged, this, &CHXImageInfoEdit::onChangeText);
    // Dropped text would also reach the name cells without passing the key filter.
    setAcceptDrops(false);
}

CHXImageInfoEdit::~CHXImageInfoEdit() = default;

void CHXImageInfoEdit::setChildWnd(CHXSChildWindow* pWindow)
{
    // Held in a QPointer, which turns null when the window is destroyed; the methods that use it
    // test for that.
    m_pChildWnd = pWindow;
}

CHXSChildWindow* CHXImageInfoEdit::getChildWnd() const
{
    return m_pChildWnd;
}

void CHXImageInfoEdit::setKeyValuePairs(QStringList& lstNames, QStringList& lstValues)
{
    // Without the block, each insertText below would run onChangeText and write a half-filled
    // table back into the records.
    const bool bWasBlocked = blockSignals(true);
    // Clearing the document deletes its table object, so the pointer is dropped first.
    m_pTable = nullptr;
    document()->clear();
    m_oCursor = QTextCursor(document());
    m_nRows = lstNames.size();
    m_nColumns = 2;
    createTable();
    for (int r = 0; m_pTable && r < m_nRows; ++r) {
        QString strName = lstNames.at(r);
        // The colon is part of the lookup key in m_mapLabelValues; a name that already contains
        // one is left as it is.
        if (!strName.contains(QLatin1Char(':')))
            strName += QLatin1Char(':');
        // A value list shorter than the name list leaves the remaining value cells empty.
        const QString strValue = r < lstValues.size() ? lstValues.at(r) : QString();
        const QString texts[2] = {strName, strValue};
        for (int c = 0; c < 2; ++c) {
            QTextTableCell oCell = m_pTable->cellAt(r, c);
            oCell.setFormat(m_oCharFormat);
            m_oCursor = oCell.firstCursorPosition();
            m_oCursor.insertText(texts[c], m_oCharFormat);
        }
    }
    // Restores the earlier state instead of plainly unblocking, so a caller that had blocked the
    // signals itself keeps them blocked.
    blockSignals(bWasBlocked);
}

void CHXImageInfoEdit::createTable()
{
    // Stops only when both counts are zero. An empty name list still arrives with two columns and
    // sets m_bTableCreated, by which keyPressEvent tells an empty table from an editor that has
    // not been filled yet.
    if (m_nRows == 0 && m_nColumns == 0)
        return;
    m_bTableCreated = true;
    QTextTableFormat oFormat;
    oFormat.setAlignment(Qt::AlignJustify);
    oFormat.setBorder(0);
    // No table is made without rows; the editor then ignores every key.
    m_pTable = (m_nRows > 0 && m_nColumns > 0) ? m_oCursor.insertTable(m_nRows, m_nColumns, oFormat) : nullptr;
}

QString CHXImageInfoEdit::cellText(const QString& strRaw, int nRow, int nColumn) const
{
    if (!m_pTable)
        return QString();
    // The document's characters from the cell's first to its last position, as a selection of
    // the cell gives them; positions need no cursor, whose column would ask for a layout.
    const QTextTableCell oCell = m_pTable->cellAt(nRow, nColumn);
    // Document positions index the raw text directly. With the table at the document's start, a
    // first name "ab:" begins at 1 and its cell ends at 4, so mid(1, 3) returns the three
    // characters without the cell marker.
    const int nFirst = oCell.firstPosition();
    return plainLines(strRaw.mid(nFirst, oCell.lastPosition() - nFirst));
}

void CHXImageInfoEdit::getKeyValuePairs(QStringList& lstNames, QStringList& lstValues)
{
    lstNames.clear();
    lstValues.clear();
    if (!m_pTable)
        return;
    // Built once for the whole table, since each call assembles the complete document text.
    const QString strRaw = document()->toRawText();
    for (int r = 0; r < m_pTable->rows(); ++r) {
        const QString strName = cellText(strRaw, r, 0).section(QLatin1Char('\n'), 0, 0);
        const QString strValue = cellText(strRaw, r, 1);
        lstNames << strName;
        lstValues << strValue;
        // Entries of labels that are not in the table stay in the map, so their values survive an
        // edit. If two rows share a name, the lower row wins.
        m_mapLabelValues.insert(strName, strValue);
    }
}

void CHXImageInfoEdit::setFontColor(QColor oColor)
{
    // Kept in m_oCharFormat as well, because setKeyValuePairs formats the cells of the next table
    // with it.
    m_oCharFormat.setForeground(QBrush(oColor));
    mergeCurrentCharFormat(m_oCharFormat);
}

void CHXImageInfoEdit::setFontSize(int nSize)
{
    m_nFontSize = nSize;
    m_oCharFormat.setFontPointSize(nSize);
    mergeCurrentCharFormat(m_oCharFormat);
}

void CHXImageInfoEdit::updateStyleSheet(QColor oColor)
{
    setStyleSheet(QStringLiteral("QTextEdit{border-bottom: 1px solid black;border-top: 0px;border-right: 0px;"
                                 "border-left: 0px;\nbackground-color: rgb(%1, %2, %3);}")
                      .arg(oColor.red())
                      .arg(oColor.green())
                      .arg(oColor.blue()));
}

void CHXImageInfoEdit::setImageEditLabels(QStringList lstLabels, bool bExplicit)
{
    m_lstDisplayedLabels = lstLabels;
    // The list is stored in either case, but while the editor is hidden both flags keep their
    // earlier state. Nothing is written here; a set m_bModified makes the next updateTextEdit do
    // it.
    if (isVisible()) {
        m_bModified = true;
        m_bExplicitLabels = bExplicit;
    }
}

void CHXImageInfoEdit::loadActiveClickInfo()
{
    // Emptied before the checks, so that an early return leaves no values of the previous data
    // behind.
    m_mapLabelValues.clear();
    if (!m_pChildWnd)
        return;
    CHXSDataset* pDataset = nullptr;
    if (m_pChildWnd->getIsSequenceWindow()) {
        CHXSSequenceDataset* pSequence = m_pChildWnd->getSequenceDataset();
        if (pSequence && pSequence->getDatasetCount() > 0)
            pDataset = pSequence->getDataset(0);
    } else {
        pDataset = m_pChildWnd->getDataset();
    }
    if (!pDataset)
        return;
    // The analysed record holds the edited labels and takes precedence; the acquisition record
    // serves only when the section is missing there.
    CPLSection* pSection = (*pDataset->getAnalyzedClickInfo())[kLabelSection];
    if (!pSection)
        pSection = (*pDataset->getClickInfo())[kLabelSection];
    if (!pSection)
        return;
    QStringList lstKeys;
    pSection->getKeyList(&lstKeys);
    for (const QString& strKey : qAsConst(lstKeys)) {
        QString strValue;
        // Values enter the map in stored form, with "+" for line breaks, whereas getKeyValuePairs
        // enters line feeds. storedValue gives the same result for both: "a+b" and "a\nb" become
        // "a+b".
        if (pSection->getRawValue(strKey, &strValue) == HXS_NO_PROBLEM)
            m_mapLabelValues.insert(strKey + QLatin1Char(':'), strValue);
    }
}

void CHXImageInfoEdit::onChangeText()
{
    // Has to be set before updateTextEdit runs, which writes back only when it finds the flag set.
    m_bModified = true;
    if (m_pChildWnd) {
        if (m_pChildWnd->getIsSequenceWindow()) {
            if (CHXSSequenceDataset* pSequence = m_pChildWnd->getSequenceDataset())
                pSequence->setModified(true);
            if (QAction* pSave = CHXUtilityFns::getAction(QStringLiteral("Save")))
                pSave->setEnabled(true);
        } else if (CHXSDataset* pDataset = m_pChildWnd->getDataset()) {
            pDataset->setModified(true);
        }
    }
    updateTextEdit();
}

void CHXImageInfoEdit::onCursorPositionChanged()
{
    // The text is read whole when it changes; where the cursor stands needs nothing.
}

void CHXImageInfoEdit::updateTextEdit()
{
    // Must come first: the write-back takes its values from the map that this call refreshes.
    getKeyValuePairs(m_lstKeys, m_lstValues);
    if (m_bModified)
        updateClickInfo();
}

bool CHXImageInfoEdit::labelSections(CHXSDataset* pDataset, CPLSection** ppLabels, CPLSection** ppInput)
{
    // The dataset must not be null; both callers check it. The sections are looked up again after
    // the copy, because the copy may have created them.
    CPLClickInfo* pAnalysed = pDataset->getAnalyzedClickInfo();
    for (const QString& strSection : {kLabelSection, kInputSection})
        if (!(*pAnalysed)[strSection])
            pDataset->copyToAnalysedClickInfo(strSection, false);
    *ppLabels = (*pAnalysed)[kLabelSection];
    *ppInput = (*pAnalysed)[kInputSection];
    return *ppLabels && *ppInput;
}

QString CHXImageInfoEdit::storedValue(const QString& strLabel) const
{
    QString strValue = m_mapLabelValues.value(strLabel + QLatin1Char(':'));
    strValue.replace(QLatin1Char('\n'), QLatin1Char('+'));
    return strValue;
}

void CHXImageInfoEdit::fillDisplayedLabelsFromKeys()
{
    m_lstDisplayedLabels.clear();
    // Works on a copy of each key, since remove() changes the string and m_lstKeys keeps its
    // colons for updateKeyListBasedonSelection.
    for (QString strKey : qAsConst(m_lstKeys))
        m_lstDisplayedLabels << strKey.remove(QLatin1Char(':'));
}

void CHXImageInfoEdit::updateClickInfo()
{
    if (!m_pChildWnd)
        return;
    if (m_pChildWnd->getIsSequenceWindow() && m_bModified) {
        updateSequenceInfo(m_pChildWnd->getSequenceDataset());
        m_bModified = false;
        return;
    }
    CHXSDataset* pDataset = m_pChildWnd->getDataset();
    CPLSection* pLabels = nullptr;
    CPLSection* pInput = nullptr;
    // A dataset whose records hold neither section even after the copy is left alone.
    if (!pDataset || !labelSections(pDataset, &pLabels, &pInput))
        return;
    QString strChoices;
    if (m_lstDisplayedLabels.isEmpty() && !m_bExplicitLabels) {
        fillDisplayedLabelsFromKeys();
    } else {
        for (const QString& strLabel : qAsConst(m_lstDisplayedLabels)) {
            pLabels->addKeyValue(strLabel, storedValue(strLabel));
            strChoices += strLabel + QLatin1Char(';');
        }
    }
    pInput->addKeyValue(kChoicesKey, strChoices);
    pDataset->setModified(true);
    // The dataset of an image window may belong to a sequence; the labels then go to the
    // sequence's other datasets too.
    if (CHXSSequenceDataset* pSequence = pDataset->getSequenceDataset())
        updateSequenceInfo(pSequence);
    // The early returns above for a missing window, dataset or section leave the flag set, so the
    // next updateTextEdit tries again.
    m_bModified = false;
}

void CHXImageInfoEdit::updateSequenceInfo(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    CPLSection* pSequenceLabels = nullptr;
    if (pSequence->is3DSceneOnlySequence()) {
        CPLSequenceInfo* pRecord = pSequence->getSequenceInfo();
        pSequenceLabels = (*pRecord)[kLabelSection];
        if (!pSequenceLabels) {
            // A 3D-scene sequence record without the section gets one under the default set name.
            auto* pNew = new CPLSection(kLabelSection, PLConstants::DEFAULT_TAG_NAME);
            // The record keeps the section when the call succeeds; after a failure it is deleted
            // here, the lookup below yields null and the loop skips the sequence record.
            if (pRecord->addSection(pNew) != HXS_NO_PROBLEM)
                delete pNew;
            pSequenceLabels = (*pRecord)[kLabelSection];
        }
    }
    // The labels with their values and the choices text are the same for every dataset: they are
    // put together at the first dataset that holds the sections.
    QVector<QPair<QString, QString>> vecLabels;
    QString strChoices;
    bool bGathered = false;
    const QList<CHXSDataset*> lstDatasets = pSequence->getDatasets();
    for (CHXSDataset* pDataset : lstDatasets) {
        CPLSection* pLabels = nullptr;
        CPLSection* pInput = nullptr;
        if (!pDataset || !labelSections(pDataset, &pLabels, &pInput))
            continue;
        if (!bGathered) {
            if (m_lstDisplayedLabels.isEmpty() && !m_bExplicitLabels)
                fillDisplayedLabelsFromKeys();
            vecLabels.reserve(m_lstDisplayedLabels.size());
            for (const QString& strLabel : qAsConst(m_lstDisplayedLabels)) {
                vecLabels.append(qMakePair(strLabel, storedValue(strLabel)));
                strChoices += strLabel + QLatin1Char(';');
            }
            bGathered = true;
        }
        // The sequence's own section is filled inside this loop, so it receives values only if at
        // least one dataset has both sections.
        for (const auto& label : qAsConst(vecLabels)) {
            if (pSequenceLabels)
                pSequenceLabels->addKeyValue(label.first, label.second);
            pLabels->addKeyValue(label.first, label.second);
        }
        pInput->addKeyValue(kChoicesKey, strChoices);
        pDataset->setModified(true);
    }
}

void CHXImageInfoEdit::updateKeyListBasedonSelection(QStringList& lstNames, QStringList& lstValues)
{
    if (m_lstDisplayedLabels.isEmpty() && !m_bExplicitLabels) {
        lstNames = m_lstKeys;
        lstValues = m_lstValues;
        return;
    }
    for (int i = 0; i < m_lstDisplayedLabels.size(); ++i) {
        const QString strName = m_lstDisplayedLabels.at(i) + QLatin1Char(':');
        QString strValue = m_mapLabelValues.value(strName);
        strValue.replace(QLatin1Char('+'), QLatin1Char('\n'));
        // New entries go in front of what the lists already hold: labels A and B put into a list
        // with "X:" give "A:", "B:", "X:". An explicitly empty selection leaves the lists as they
        // came.
        lstNames.insert(qMin(i, lstNames.size()), strName);
        lstValues.insert(qMin(i, lstValues.size()), strValue);
    }
}

bool CHXImageInfoEdit::inNameCell(int nPosition, int nRow) const
{
    const QTextTableCell oCell = m_pTable->cellAt(nRow, 0);
    // Both ends count, so a caret right behind the last character of a name is still in the name.
    // The value cell begins one position further on.
    return nPosition >= oCell.firstPosition() && nPosition <= oCell.lastPosition();
}

void CHXImageInfoEdit::keyPressEvent(QKeyEvent* pEvent)
{
    if (!m_bTableCreated) {
        QTextEdit::keyPressEvent(pEvent);
        return;
    }
    if (!m_pTable)
        return;
    const int nKey = pEvent->key();
    // Taken before the loop may move the caret, so the later checks judge the key by where the
    // caret stood when it was pressed.
    const int nPosition = textCursor().position();
    const int nTableStart = m_pTable->cellAt(0, 0).firstPosition();
    const int nTableEnd = m_pTable->lastPosition();
    const bool bDeleting = nKey == Qt::Key_Backspace || nKey == Qt::Key_Delete;
    for (int r = 0; r < m_pTable->rows(); ++r) {
        // A selection that starts in a name is moved away from it first.
        if (inNameCell(textCursor().selectionStart(), r)) {
            QTextCursor oCursor = textCursor();
            // Setting the position without keeping the anchor also drops the selection. With
            // nothing selected, selectionStart() is the caret itself, so a bare caret in a name is
            // moved as well.
            oCursor.setPosition(nTableEnd);
            setTextCursor(oCursor);
        }
        if (bDeleting) {
            // A single row whose name ends before position 2 or behind the table blocks deleting
            // everywhere. The shortest first name, a lone colon at position 1, ends at 2 and
            // passes.
            const int nNameEnd = m_pTable->cellAt(r, 0).lastPosition();
            if (inNameCell(nPosition, r) || nNameEnd < 2 || nNameEnd > nTableEnd
                || inNameCell(textCursor().selectionStart(), r))
                return;
        }
    }
    // Outside the table only the arrow key that leads back towards it works, so no text can be
    // typed before or after it.
    if (nPosition < nTableStart) {
        if (nKey == Qt::Key_Right)
            QTextEdit::keyPressEvent(pEvent);
        return;
    }
    if (nPosition > nTableEnd) {
        if (nKey == Qt::Key_Left)
            QTextEdit::keyPressEvent(pEvent);
        return;
    }
    if (nKey == Qt::Key_Left || nKey == Qt::Key_Right || nKey == Qt::Key_Up || nKey == Qt::Key_Down) {
        QTextEdit::keyPressEvent(pEvent);
        return;
    }
    for (int r = 0; r < m_pTable->rows(); ++r) {
        if (!inNameCell(nPosition, r))
            continue;
        // Names cannot be typed over; at the very end of a name the caret steps on instead.
        if (nPosition == m_pTable->cellAt(r, 0).lastPosition()) {
            QKeyEvent oRight(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QTextEdit::keyPressEvent(&oRight);
        }
        return;
    }
    QTextEdit::keyPressEvent(pEvent);
}

void CHXImageInfoEdit::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Refuses the drag before QTextEdit can offer to insert its text.
    pEvent->ignore();
}

void CHXImageInfoEdit::onCustomContextMenuRequested(const QPoint& oPoint)
{
    m_pContextMenu->popup(mapToGlobal(oPoint));
}

void CHXImageInfoEdit::onCopyOutputTriggered()
{
    QString strText;
    int nFirstRow = -1, nRows = 0, nFirstColumn = -1, nColumns = 0;
    if (m_pTable)
        textCursor().selectedTableCells(&nFirstRow, &nRows, &nFirstColumn, &nColumns);
    const QString strRaw = document()->toRawText();
    // The first row stays -1 when there is no table or the selection does not span cells; the loop
    // is then skipped.
    for (int r = nFirstRow; nFirstRow >= 0 && r < nFirstRow + nRows; ++r) {
        // Selected rows are copied whole, whichever columns are selected. A row "Sample:" with the
        // lines a and b gives "Sample:a\nb\n".
        strText += cellText(strRaw, r, 0).section(QLatin1Char('\n'), 0, 0);
        const QStringList lstLines = cellText(strRaw, r, 1).split(QLatin1Char('\n'));
        for (const QString& strLine : lstLines)
            strText += strLine + QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(strText);
}

void CHXImageInfoEdit::onSelectAllOutputTriggered()
{
    // Position 1 is the start of the first cell. An empty document has a character count of 1,
    // which limits the position to 0.
    m_oCursor.setPosition(qMin(1, document()->characterCount() - 1));
    setTextCursor(m_oCursor);
    QTextCursor oCursor = textCursor();
    // Makes one move more than needed: with 2 rows and 2 columns the third move reaches the last
    // cell, and the fourth finds no further cell and changes nothing.
    for (int i = 0; i < m_nRows * m_nColumns; ++i)
        oCursor.movePosition(QTextCursor::NextCell, QTextCursor::KeepAnchor);
    setTextCursor(oCursor);
}
