/*
 * Lets the user pick sequence folders, list their saved results and load the chosen ones into the
 * result view. Control runs from a folder to rows of the sequence list, from a clicked row to the
 * result names, and from the selected names to tiles in the view. The row lists tie these steps
 * together: a row number in the sequence list is also the index into m_lstRows, whose entry points
 * into m_lstSequences. Button handlers are thin wrappers around methods that can also be called
 * directly, and the methods that change lists or results refresh the buttons at the end.
 */
#include "CLongitudinalStudyBrowserWnd.h"

#include "CLongitudinalStudyBrowserView.h"

#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "tomopalette/TomoResultIndex.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

CLongitudinalStudyBrowserWnd::CLongitudinalStudyBrowserWnd()
    : CHXSBasePalette(nullptr, "", false, Qt::WindowFlags())
{
    setWindowTitle(QStringLiteral("Longitudinal Study Window"));
    setObjectName(QStringLiteral("Longitudinal Study"));
    resize(1011, 719);

    auto* pGrid = new QGridLayout(this);
    pGrid->setSpacing(2);
    pGrid->setContentsMargins(2, 2, 2, 2);
    m_pOpenButton = new QToolButton(this);
    m_pOpenButton->setObjectName(QStringLiteral("m_pOpenButton"));
    m_pOpenButton->setText(QStringLiteral("Open"));
    m_pOpenButton->setToolTip(QStringLiteral("open"));
    m_pOpenButton->setAutoRaise(true);
    pGrid->addWidget(m_pOpenButton, 0, 0, 1, 2, Qt::AlignLeft);

    auto* pLeft = new QVBoxLayout;
    pLeft->setSpacing(2);
    pLeft->addWidget(new QLabel(QStringLiteral("Select a Sequence:"), this));
    m_pSequenceNameLW = new QListWidget(this);
    m_pSequenceNameLW->setObjectName(QStringLiteral("m_pSequenceNameLW"));
    pLeft->addWidget(m_pSequenceNameLW);
    pLeft->addWidget(new QLabel(QStringLiteral("Select Analysis Result:"), this));
    m_pResultWidget = new QListWidget(this);
    m_pResultWidget->setObjectName(QStringLiteral("m_pResultWidget"));
    // Several results can be selected for one load, with the usual Ctrl and Shift clicks.
    m_pResultWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pLeft->addWidget(m_pResultWidget);
    auto* pButtons = new QHBoxLayout;
    m_pClear3DViewButton = new QPushButton(QStringLiteral("Clear"), this);
    m_pClear3DViewButton->setObjectName(QStringLiteral("m_pClear3DViewButton"));
    m_pLoadButton = new QPushButton(QStringLiteral("Load"), this);
    m_pLoadButton->setObjectName(QStringLiteral("m_pLoadButton"));
    pButtons->addWidget(m_pClear3DViewButton);
    pButtons->addStretch();
    pButtons->addWidget(m_pLoadButton);
    pLeft->addLayout(pButtons);
    pGrid->addLayout(pLeft, 1, 0);

    m_p3DBrowserTabWidget = new QTabWidget(this);
    m_p3DBrowserTabWidget->setObjectName(QStringLiteral("m_p3DBrowserTabWidget"));
    auto* pViewTab = new QWidget(m_p3DBrowserTabWidget);
    pViewTab->setObjectName(QStringLiteral("m_p3DViewTab"));
    auto* pViewLayout = new QGridLayout(pViewTab);
    pViewLayout->setContentsMargins(0, 0, 0, 0);
    m_pView = new CLongitudinalStudyBrowserView(pViewTab);
    m_pView->setObjectName(QStringLiteral("m_pView"));
    pViewLayout->addWidget(m_pView, 0, 0);
    m_p3DBrowserTabWidget->addTab(pViewTab, QStringLiteral("3D View"));
    pGrid->addWidget(m_p3DBrowserTabWidget, 1, 1);
    pGrid->setColumnStretch(1, 1);

    m_pStatusLabel = new QLabel(this);
    m_pStatusLabel->setObjectName(QStringLiteral("m_pStatusLabel"));
    pGrid->addWidget(m_pStatusLabel, 2, 0, 1, 2);

    connect(m_pOpenButton, &QToolButton::clicked, this, &CLongitudinalStudyBrowserWnd::onClickOpenButton);
    // itemClicked comes only from the user's mouse, so the setCurrentRow call in selectSequence
    // does not lead back into the handler.
    connect(m_pSequenceNameLW, &QListWidget::itemClicked, this,
            &CLongitudinalStudyBrowserWnd::onClickSequenceNameWidgetItem);
    connect(m_pLoadButton, &QPushButton::clicked, this, &CLongitudinalStudyBrowserWnd::onClickLoadButton);
    connect(m_pClear3DViewButton, &QPushButton::clicked, this, &CLongitudinalStudyBrowserWnd::onClickClear3DView);
    connect(m_pResultWidget, &QListWidget::itemSelectionChanged, this,
            [this]() { updateUIControls(); });
    // This must follow the creation of both buttons, the result list and the view, because it
    // dereferences all of them. At this point both buttons become disabled.
    updateUIControls();
}

CLongitudinalStudyBrowserWnd::~CLongitudinalStudyBrowserWnd() = default;

QString CLongitudinalStudyBrowserWnd::statusText() const
{
    return m_pStatusLabel->text();
}

// The grab renders the view afresh, so the picture includes the tile names and the colour bar.
void CLongitudinalStudyBrowserWnd::copyToClipboard()
{
    QApplication::clipboard()->setImage(m_pView->grabFramebuffer());
}

// An empty text clears the line and is not logged; the callers use it to remove an earlier message
// after a success.
void CLongitudinalStudyBrowserWnd::showStatus(const QString& strText)
{
    m_pStatusLabel->setText(strText);
    if (!strText.isEmpty())
        postLogEntry(strText, 2);
}

// Load needs a selected result and Clear needs a loaded one. The selection signal covers the first
// case, but the view sends no signal here, so code that changes its results has to call this
// itself.
void CLongitudinalStudyBrowserWnd::updateUIControls()
{
    m_pLoadButton->setEnabled(!m_pResultWidget->selectedItems().isEmpty());
    m_pClear3DViewButton->setEnabled(!m_pView->results().isEmpty());
}

void CLongitudinalStudyBrowserWnd::onClickOpenButton()
{
    // A cancelled dialog returns an empty path, and then neither the lists nor the remembered
    // start folder change.
    const QString strFolder = CHXSFileDialog::getExistingDirectory(this, QStringLiteral("Choose a folder to open"),
                                                                   m_strStartFolder.isEmpty() ? QDir::homePath()
                                                                                              : m_strStartFolder);
    if (!strFolder.isEmpty())
        openFolder(strFolder);
}

void CLongitudinalStudyBrowserWnd::openFolder(const QString& strFolder)
{
    // The folder is remembered even when nothing is found in it, so the next dialog starts there.
    m_strStartFolder = strFolder;
    const QList<HXLongStudy::SSequenceEntry> lstFound = HXLongStudy::sequencesWithResults(strFolder);
    for (const HXLongStudy::SSequenceEntry& oEntry : lstFound)
        addSequence(oEntry);
    // The message depends on what the folder holds, not on what was added: opening a folder whose
    // sequences are already listed just clears the status.
    showStatus(lstFound.isEmpty() ? QStringLiteral("The folder holds no sequence with analysis results to load")
                                  : QString());
    updateUIControls();
}

bool CLongitudinalStudyBrowserWnd::addSequenceFolder(const QString& strFolder)
{
    const QStringList lstKinds = HXLongStudy::resultKindsOf(strFolder);
    if (lstKinds.isEmpty())
        return false;
    // The absolute path has no trailing slash, which lets fileName() return the folder's own name.
    // "/data/s01/" gives the name "s01", and the slash is then put back for the stored path
    // "/data/s01/".
    QString strPath = QDir(strFolder).absolutePath();
    addSequence(HXLongStudy::SSequenceEntry{QFileInfo(strPath).fileName(), strPath + QLatin1Char('/'), lstKinds});
    updateUIControls();
    return true;
}

// A sequence is stored once, recognised by the exact text of its path, and gets one row for each
// kind. If it has index 2 and the kinds BTOM and QTOM, the rows (2, BTOM) and (2, QTOM) are added.
// A later call with a further kind adds only that row. Entries are only appended, so the indices
// held in the rows and in m_nCurrentRow stay valid.
void CLongitudinalStudyBrowserWnd::addSequence(const HXLongStudy::SSequenceEntry& oEntry)
{
    int nIndex = -1;
    for (int i = 0; i < m_lstSequences.size(); ++i)
        if (m_lstSequences.at(i).strPath == oEntry.strPath)
            nIndex = i;
    if (nIndex < 0) {
        nIndex = m_lstSequences.size();
        m_lstSequences.append(oEntry);
    }
    for (const QString& strKind : oEntry.lstKinds) {
        const QPair<int, QString> oRow = qMakePair(nIndex, strKind);
        if (m_lstRows.contains(oRow))
            continue;
        // The pair and the list line must be appended together, since row numbers are used for
        // both.
        m_lstRows.append(oRow);
        m_pSequenceNameLW->addItem(oEntry.strSequenceID + QStringLiteral(" [") + strKind + QLatin1Char(']'));
    }
}

void CLongitudinalStudyBrowserWnd::onClickSequenceNameWidgetItem(QListWidgetItem* pItem)
{
    if (pItem)
        selectSequence(m_pSequenceNameLW->row(pItem));
}

// The old names and the current row are dropped before the check, so a row out of range leaves an
// empty result list and nothing that could be loaded under the wrong sequence.
void CLongitudinalStudyBrowserWnd::selectSequence(int nRow)
{
    m_pResultWidget->clear();
    m_nCurrentRow = -1;
    if (nRow < 0 || nRow >= m_lstRows.size()) {
        updateUIControls();
        return;
    }
    m_nCurrentRow = nRow;
    m_pSequenceNameLW->setCurrentRow(nRow);
    const HXLongStudy::SSequenceEntry& oEntry = m_lstSequences.at(m_lstRows.at(nRow).first);
    const QString strXml = hxformats::fixedNamePath(QDir(oEntry.strPath).absolutePath(), QStringLiteral("XML"));
    // The index file lies in the sequence's XML folder and is read on each selection, for the kind
    // of this row only. Another row of the same sequence therefore shows other names.
    const QStringList lstNames = CTomoResultIndex(strXml, m_lstRows.at(nRow).second).menuNames();
    m_pResultWidget->addItems(lstNames);
    showStatus(lstNames.isEmpty() ? QStringLiteral("The sequence does not contain any analysis results to load")
                                  : QString());
    updateUIControls();
}

void CLongitudinalStudyBrowserWnd::onClickLoadButton()
{
    loadSelectedResults();
}

// The names in the result list belong to m_nCurrentRow, which supplies the path and the kind.
// Without a current row nothing is read and the status stays as it is.
bool CLongitudinalStudyBrowserWnd::loadSelectedResults()
{
    if (m_nCurrentRow < 0 || m_nCurrentRow >= m_lstRows.size())
        return false;
    const HXLongStudy::SSequenceEntry& oEntry = m_lstSequences.at(m_lstRows.at(m_nCurrentRow).first);
    const QString strKind = m_lstRows.at(m_nCurrentRow).second;
    QStringList lstFailed;
    bool bAny = false;
    // In list order, so the tiles follow the order the results are listed in.
    for (int i = 0; i < m_pResultWidget->count(); ++i) {
        QListWidgetItem* pItem = m_pResultWidget->item(i);
        if (!pItem->isSelected())
            continue;
        // This separates "nothing selected" from "all loaded", as the failure list is empty in
        // both cases.
        bAny = true;
        HXLongStudy::SLoadedResult oResult;
        QString strError;
        // The item's text is the name handed to the loader, so the list has to show names
        // unaltered. One failure does not stop the loop: with three selected and one unreadable,
        // two tiles are added or replaced, the status names the third with its error, and the
        // method returns false.
        if (HXLongStudy::loadResult(oEntry.strPath, strKind, pItem->text(), oResult, strError))
            m_pView->addResult(oResult);
        else
            lstFailed.append(pItem->text() + QStringLiteral(": ") + strError);
    }
    showStatus(lstFailed.isEmpty() ? QString() : lstFailed.join(QStringLiteral("; ")));
    updateUIControls();
    return bAny && lstFailed.isEmpty();
}

// Only the view is emptied. The sequence rows, the result names and their selection remain, so the
// same results can be loaded again at once.
void CLongitudinalStudyBrowserWnd::onClickClear3DView()
{
    m_pView->clearResults();
    updateUIControls();
}
