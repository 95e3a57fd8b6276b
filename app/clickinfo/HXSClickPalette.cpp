/*
 * Shows the sections of a loaded image or sequence in an upper table and the keys and values of
 * the chosen section in a lower one. Control runs downwards: a sequence choice refills the image
 * box, an image choice refills the section table, and selecting a section row refills the value
 * table. The tab bar decides whether the image's or the sequence's record is read. Datasets are
 * looked up again by the text in the boxes and tables at each step, so those texts serve as lookup
 * keys. The last section key chosen for an image is remembered across images.
 */
#include "clickinfo/HXSClickPalette.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxformats/util/PLUtility.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSizeGrip>
#include <QSpacerItem>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

const char* const kIndividualImages = "Individual Images";
constexpr int kImageInfoTab = 0;

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Clears only the editable flag; the item can still be selected and clicked.
QTableWidgetItem* readOnlyItem(const QString& strText)
{
    auto* pItem = new QTableWidgetItem(strText);
    pItem->setFlags(pItem->flags() & ~Qt::ItemIsEditable);
    return pItem;
}

// Sorting must be off in the table while rows are appended: with it on, setting the first cell may
// move the row, and the second text would then land in another row.
void appendRow(CHXSSortingTable* pTable, const QString& strFirst, const QString& strSecond)
{
    const int nRow = pTable->rowCount();
    pTable->insertRow(nRow);
    pTable->setItem(nRow, 0, readOnlyItem(strFirst));
    pTable->setItem(nRow, 1, readOnlyItem(strSecond));
}

// The parent passed in is the splitter, which takes new child widgets as panes in the order of
// their creation. The section table is therefore made before the value table to stand above it.
CHXSSortingTable* makeTable(QWidget* pParent, const char* pszName, const QString& strFirst, const QString& strSecond)
{
    auto* pTable = new CHXSSortingTable(pParent);
    pTable->setObjectName(QLatin1String(pszName));
    pTable->setColumnCount(2);
    pTable->setHorizontalHeaderLabels({strFirst, strSecond});
    pTable->setColumnWidth(0, 300);
    pTable->setMinimumWidth(400);
    pTable->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pTable->horizontalHeader()->setStretchLastSection(true);
    pTable->verticalHeader()->hide();
    pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return pTable;
}

} // namespace

// The order matters: setupForm creates the widgets that init then fills and connects, and the
// caller's name is set after setupForm because that sets a default object name.
CHXSClickPalette::CHXSClickPalette(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
    setupForm();
    setModal(bModal);
    if (pszName)
        setObjectName(QString::fromLatin1(pszName));
    init();
}

CHXSClickPalette::~CHXSClickPalette()
{
    destroy();
}

void CHXSClickPalette::setupForm()
{
    setObjectName(QStringLiteral("CHXSClickPalette"));
    resize(604, 396);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFocusPolicy(Qt::StrongFocus);
    auto* pColumn = new QVBoxLayout(this);
    pColumn->setObjectName(QStringLiteral("vboxLayout"));
    pColumn->setSpacing(0);
    pColumn->setContentsMargins(3, 3, 3, 3);
    auto* pGrid = new QGridLayout();
    pGrid->setObjectName(QStringLiteral("gridLayout"));
    pGrid->setSpacing(0);
    pColumn->addLayout(pGrid);
    auto* pMain = new QVBoxLayout();
    pMain->setObjectName(QStringLiteral("m_pVBoxLayout"));
    pMain->setSpacing(0);
    pGrid->addLayout(pMain, 0, 1);
    pGrid->addItem(new QSpacerItem(16, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0);
    pGrid->addItem(new QSpacerItem(16, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2);
    pGrid->addItem(new QSpacerItem(16, 16, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 1);

    auto* pChoices = new QHBoxLayout();
    pChoices->setObjectName(QStringLiteral("hboxLayout"));
    pChoices->setSpacing(0);
    auto* pSequenceRow = new QHBoxLayout();
    pSequenceRow->setObjectName(QStringLiteral("hboxLayout1"));
    pSequenceRow->setSpacing(0);
    auto* pImageRow = new QHBoxLayout();
    pImageRow->setObjectName(QStringLiteral("hboxLayout2"));
    pImageRow->setSpacing(0);
    auto* pSequenceLabel = new QLabel(this);
    // languageChange finds this label by its object name to set the text; under another name the
    // label would stay blank. The same holds for the image label below.
    pSequenceLabel->setObjectName(QStringLiteral("textLabel1"));
    pSequenceLabel->setMinimumWidth(73);
    m_pSequenceCB = new QComboBox(this);
    m_pSequenceCB->setObjectName(QStringLiteral("m_pSequenceCB"));
    m_pSequenceCB->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pSequenceCB->setMinimumWidth(160);
    auto* pImageLabel = new QLabel(this);
    pImageLabel->setObjectName(QStringLiteral("textLabel1_2"));
    m_pClickCB = new QComboBox(this);
    m_pClickCB->setObjectName(QStringLiteral("m_pClickCB"));
    m_pClickCB->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pClickCB->setMinimumWidth(160);
    pSequenceRow->addWidget(pSequenceLabel);
    pSequenceRow->addWidget(m_pSequenceCB);
    pImageRow->addWidget(pImageLabel);
    pImageRow->addWidget(m_pClickCB);
    pChoices->addLayout(pSequenceRow);
    pChoices->addItem(new QSpacerItem(20, 19, QSizePolicy::Fixed, QSizePolicy::Minimum));
    pChoices->addLayout(pImageRow);
    pChoices->addItem(new QSpacerItem(40, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pMain->addLayout(pChoices);

    m_pAllSectionsCheckBox = new QCheckBox(this);
    m_pAllSectionsCheckBox->setObjectName(QStringLiteral("m_pAllSectionsCheckBox"));
    pMain->addWidget(m_pAllSectionsCheckBox);

    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pSplitter->setObjectName(QStringLiteral("splitter7"));
    m_pSplitter->setFrameShape(QFrame::NoFrame);
    m_pSplitter->setLineWidth(1);
    m_pDatasetView = makeTable(m_pSplitter, "m_pDatasetView", tr("Section"), tr("Label"));
    m_pSectionListView = makeTable(m_pSplitter, "m_pSectionListView", tr("Key"), tr("Value"));
    // Sections keep the order in which they are listed, while the value table can be sorted by its
    // headers.
    m_pDatasetView->setSortingEnabled(false);
    m_pSectionListView->setSortingEnabled(true);
    m_pSectionListView->horizontalHeader()->setSortIndicatorShown(true);
    pMain->addWidget(m_pSplitter);

    // activated is emitted for a user's choice, not for setCurrentIndex. Code here that changes a
    // box itself therefore calls the matching slot afterwards, or the tables would keep their old
    // content.
    connect(m_pSequenceCB, QOverload<int>::of(&QComboBox::activated), this, &CHXSClickPalette::onActivatedSequenceCB);
    connect(m_pClickCB, QOverload<int>::of(&QComboBox::activated), this, &CHXSClickPalette::onActivatedClickCB);
    languageChange();
}

// Sets every visible fixed text again. Its first call comes from setupForm, before init has made
// the tab bar, which is why the tabs are checked before they are named.
void CHXSClickPalette::languageChange()
{
    setWindowTitle(tr("Image Information"));
    if (auto* pLabel = findChild<QLabel*>(QStringLiteral("textLabel1")))
        pLabel->setText(tr("Sequences:"));
    if (auto* pLabel = findChild<QLabel*>(QStringLiteral("textLabel1_2")))
        pLabel->setText(tr("Images:"));
    m_pAllSectionsCheckBox->setText(tr("Show All Sections"));
    m_pDatasetView->setWhatsThis(tr("<b>Dataset Collection View :</b> Lists the click information of datasets loaded "
                                    "in the Helvix software."));
    m_pSectionListView->setWhatsThis(
        tr("<b>Dataset Section View :</b> Lists the details of selected section of the selected click.") +
        QStringLiteral("<br>") + tr("Click on <b>Key</b> column header to sort the section\u2019s details."));
    const auto setHeaders = [](QTableWidget* pTable, const QString& strFirst, const QString& strSecond) {
        if (QTableWidgetItem* pItem = pTable->horizontalHeaderItem(0))
            pItem->setText(strFirst);
        if (QTableWidgetItem* pItem = pTable->horizontalHeaderItem(1))
            pItem->setText(strSecond);
    };
    setHeaders(m_pDatasetView, tr("Section"), tr("Label"));
    setHeaders(m_pSectionListView, tr("Key"), tr("Value"));
    if (m_pTabBar && m_pTabBar->count() == 2) {
        m_pTabBar->setTabText(0, tr("Image Info"));
        m_pTabBar->setTabText(1, tr("Sequence Info"));
    }
}

// Completes the form once its widgets exist: size grip, tab bar, the list of fixed sections and
// the remaining connections.
void CHXSClickPalette::init()
{
    m_pDatasetView->setColumnWidth(0, 300);
    m_pSectionListView->setColumnWidth(0, 300);
    setFocusProxy(m_pDatasetView);
    // Turns off the dialog's built-in grip, since the palette makes its own, which resizeEvent
    // places and changeEvent hides.
    setSizeGripEnabled(false);
    createSizeGrip();
    setFont(getMACDefaultFont());
    m_pSequenceCB->clear();
    m_pSequenceCB->insertItem(0, tr(kIndividualImages));
    // A null key means that no section has been chosen yet; selectRememberedRow then takes the
    // first row.
    m_strSectionKey = QString();
    m_pTabBar = new QTabBar(this);
    m_pTabBar->addTab(tr("Image Info"));
    m_pTabBar->addTab(tr("Sequence Info"));
    m_pTabBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pTabBar->setTabTextColor(0, Qt::black);
    m_pTabBar->setTabTextColor(1, Qt::black);
    // Index 0 puts the tab bar above both tables in the splitter.
    m_pSplitter->insertWidget(0, m_pTabBar);
    m_lstFixedSections.clear();
    for (const QString& strKey : PLConstants::strClickPalleteSection)
        m_lstFixedSections.append(strKey);
    // Connected last, after the tabs were added: adding the first tab to an empty bar emits
    // currentChanged, which would run onTabChanged during construction.
    connect(m_pAllSectionsCheckBox, &QCheckBox::stateChanged, this, &CHXSClickPalette::onCheckAllSections);
    connect(m_pDatasetView, &QTableWidget::itemClicked, this, &CHXSClickPalette::onClickDataListView);
    connect(m_pTabBar, &QTabBar::currentChanged, this, &CHXSClickPalette::onTabChanged);
}

// The position given here is provisional; resizeEvent moves the grip to the lower right corner.
bool CHXSClickPalette::createSizeGrip()
{
    m_pSizeGrip = new QSizeGrip(this);
    m_pSizeGrip->setGeometry(0, 0, 12, 12);
    return true;
}

// Without a tab bar the view counts as the image view.
bool CHXSClickPalette::isImageInfoView() const
{
    return !m_pTabBar || m_pTabBar->currentIndex() == kImageInfoTab;
}

void CHXSClickPalette::showListView(bool bShow)
{
    m_pSectionListView->setVisible(bShow);
}

void CHXSClickPalette::clearTables()
{
    m_pDatasetView->setRowCount(0);
    m_pSectionListView->setRowCount(0);
}

// Appends one row with the section's key and name, or nothing and false when either cannot be
// read. The key goes unchanged into the first column because onClickDataListView reads it back
// from there to find the section; only the name of a user label set is adapted for display.
bool CHXSClickPalette::addSectionRow(CPLSection* pSection)
{
    QString strKey;
    QString strName;
    if (pSection->getSectionKey(&strKey) != HXS_NO_PROBLEM || pSection->getSectionName(&strName, false) != HXS_NO_PROBLEM)
        return false;
    if (strKey == PLConstants::USERLABELSET_SECTION_KEY)
        strName = updateLabelSetName(strName);
    appendRow(m_pDatasetView, strKey, strName);
    return true;
}

// Selects the section viewed last, so that stepping through images keeps the same section open. If
// several rows match, the last one wins; if none does, the first row is taken and its key becomes
// the remembered one through onClickDataListView. With rows "info" and "image" and the key
// "Image", row 1 is chosen. An empty table selects nothing.
void CHXSClickPalette::selectRememberedRow()
{
    int nRow = 0;
    for (int i = m_pDatasetView->rowCount() - 1; i >= 0; --i) {
        QTableWidgetItem* pItem = m_pDatasetView->item(i, 0);
        if (pItem && !m_strSectionKey.isNull() && sameText(pItem->text(), m_strSectionKey)) {
            nRow = i;
            break;
        }
    }
    if (nRow < m_pDatasetView->rowCount()) {
        m_pDatasetView->selectRow(nRow);
        // Selecting a row in code does not emit itemClicked, so the value table is filled by a
        // direct call.
        onClickDataListView(m_pDatasetView->item(nRow, 0));
    }
    m_pDatasetView->resizeRowsToContents();
}

// ---- Choosing ----------------------------------------------------------------------------------

void CHXSClickPalette::onTabChanged(int nIndex)
{
    const bool bImageInfo = nIndex == kImageInfoTab;
    // Both controls belong to the image view. They are set before the refill below, because
    // onActivatedSequenceCB may disable the image box again for a sequence that is only a 3D
    // scene.
    m_pClickCB->setEnabled(bImageInfo);
    m_pAllSectionsCheckBox->setEnabled(bImageInfo);
    onActivatedSequenceCB(m_pSequenceCB->currentIndex());
}

// Refills everything below the sequence box for the entry at nIndex. In the sequence view it lists
// the sections of the sequence's own record and leaves the image box alone; in the image view it
// refills the image box and passes its first image on to onActivatedClickCB.
void CHXSClickPalette::onActivatedSequenceCB(int nIndex)
{
    const QString strEntry = m_pSequenceCB->itemText(nIndex);
    if (!isImageInfoView()) {
        clearTables();
        CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strEntry);
        // The tables are already cleared, so an entry that names no loaded sequence shows nothing.
        if (!pSequence)
            return;
        CPLSequenceInfo* pInfo = pSequence->getSequenceInfo();
        const int nSections = pInfo->getFileSectionCount();
        for (int i = 0; i < nSections; ++i) {
            if (CPLSection* pSection = (*pInfo)[i])
                addSectionRow(pSection);
        }
        // The sequence view starts at its first section and neither reads nor changes the key
        // remembered for images.
        if (m_pDatasetView->rowCount() > 0) {
            m_pDatasetView->selectRow(0);
            onClickDataListView(m_pDatasetView->item(0, 0));
        }
        m_pDatasetView->resizeRowsToContents();
        return;
    }
    clearTables();
    m_pClickCB->clear();
    if (sameText(strEntry, QLatin1String(kIndividualImages))) {
        const int nDatasets = CHXSDataset::getDatasetCount();
        for (int i = 0; i < nDatasets; ++i) {
            CHXSDataset* pDataset = CHXSDataset::getDataset(static_cast<unsigned int>(i));
            // Images that belong to a sequence are reached through the sequence's own entry.
            if (pDataset && !pDataset->isPartOfSequence())
                m_pClickCB->addItem(pDataset->getClickNumber());
        }
        // With no single images loaded, the first entry is shown instead. Sequences are inserted
        // at the front, so with more than one entry index 0 is a sequence; the nested call takes
        // the other branch and does not come back here.
        if (m_pClickCB->count() == 0 && m_pSequenceCB->count() > 1) {
            m_pSequenceCB->setCurrentIndex(0);
            onActivatedSequenceCB(0);
            return;
        }
    } else {
        CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strEntry);
        if (!pSequence)
            return;
        // A sequence that is only a 3D scene locks the image choice, yet its list is still filled
        // and its first image shown.
        m_pClickCB->setEnabled(!pSequence->is3DSceneOnlySequence());
        m_pClickCB->addItems(pSequence->getSequenceInfo()->getClickNumberList());
    }
    if (m_pClickCB->count() > 0) {
        m_pClickCB->setCurrentIndex(0);
        onActivatedClickCB(0);
    }
}

// Shows the image at nIndex, either all its sections or the filtered set, as the check box says.
// listFiltered only appends, so the tables are cleared before it; listAll clears them itself.
void CHXSClickPalette::onActivatedClickCB(int nIndex)
{
    if (m_pAllSectionsCheckBox->isChecked()) {
        onCheckAllSections(m_pAllSectionsCheckBox->checkState());
        return;
    }
    clearTables();
    listFiltered(m_pClickCB->itemText(nIndex));
}

// Reads the image from the box rather than from an argument, so the box must already stand on the
// wanted image. A partially checked state changes nothing.
void CHXSClickPalette::onCheckAllSections(int nState)
{
    const QString strClick = m_pClickCB->currentText();
    if (nState == Qt::Checked) {
        listAll(strClick);
    } else if (nState == Qt::Unchecked) {
        if (!strClick.isEmpty())
            clearTables();
        listFiltered(strClick);
    }
}

namespace {

/// The loaded dataset of \a strClickNumber; null for no click number or one not loaded.
CHXSDataset* loadedDataset(const QString& strClickNumber)
{
    return strClickNumber.isEmpty() ? nullptr : CHXSDataset::getDataset(strClickNumber);
}

} // namespace

// Lists the fixed sections first, in the order of the fixed list, then the record's other image
// sections in record order. A fixed section comes from the image's own record if present there,
// else from the analysed record, which may be null. Ends by selecting the remembered section.
void CHXSClickPalette::listFiltered(const QString& strClickNumber)
{
    CHXSDataset* pDataset = loadedDataset(strClickNumber);
    if (!pDataset)
        return;
    CPLClickInfo* pRecord = pDataset->getClickInfo();
    CPLClickInfo* pAnalysed = pDataset->getAnalyzedClickInfo();
    for (const QString& strKey : m_lstFixedSections) {
        CPLSection* pSection = (*pRecord)[strKey];
        if (!pSection && pAnalysed)
            pSection = (*pAnalysed)[strKey];
        if (pSection && !addSectionRow(pSection))
            return;
    }
    int nCount = 0;
    if (pRecord->getSectionCount(&nCount) == HXS_NO_PROBLEM) {
        for (int i = 0; i < nCount; ++i) {
            CPLSection* pSection = (*pRecord)[i];
            QString strKey;
            if (!pSection || pSection->getSectionKey(&strKey) != HXS_NO_PROBLEM)
                continue;
            // The first test keeps a fixed section from being listed twice. The second is
            // case-sensitive: a key "image 2" passes, "Image 2" does not.
            if (m_lstFixedSections.contains(strKey) || !strKey.contains(QLatin1String("image")))
                continue;
            addSectionRow(pSection);
        }
    }
    selectRememberedRow();
}

// Lists every readable section of the image's own record, in record order; the analysed record is
// not consulted. The section count is read before the tables are cleared, so a failure there
// leaves the present rows standing.
void CHXSClickPalette::listAll(const QString& strClickNumber)
{
    CHXSDataset* pDataset = loadedDataset(strClickNumber);
    if (!pDataset)
        return;
    CPLClickInfo* pRecord = pDataset->getClickInfo();
    int nCount = 0;
    if (pRecord->getSectionCount(&nCount) != HXS_NO_PROBLEM)
        return;
    clearTables();
    for (int i = 0; i < nCount; ++i) {
        if (CPLSection* pSection = (*pRecord)[i])
            addSectionRow(pSection);
    }
    selectRememberedRow();
}

// Fills the value table for the section in the clicked row. Any cell of the row will do, as the
// key is read from column 0. Also called directly after a row is selected in code; a null item is
// ignored and leaves the table as it was.
void CHXSClickPalette::onClickDataListView(QTableWidgetItem* pItem)
{
    if (!pItem)
        return;
    m_pSectionListView->setRowCount(0);
    // Off while rows are added, so that a row keeps its index between its two cells; turned on
    // again at the end.
    m_pSectionListView->setSortingEnabled(false);
    QTableWidgetItem* pKeyItem = m_pDatasetView->item(pItem->row(), 0);
    const QString strKey = pKeyItem ? pKeyItem->text() : QString();
    if (isImageInfoView()) {
        // Remembered in the image view only, for selectRememberedRow to use with the next image.
        m_strSectionKey = strKey;
        CHXSDataset* pDataset = CHXSDataset::getDataset(m_pClickCB->currentText());
        if (pDataset) {
            CPLClickInfo* pRecord = pDataset->getClickInfo();
            CPLClickInfo* pAnalysed = pDataset->getAnalyzedClickInfo();
            const bool bLabelSet = strKey == PLConstants::USERLABELSET_SECTION_KEY;
            CPLSection* pSection = nullptr;
            // For the user label set the analysed record comes first and the image's own record
            // second; for every other section it is the other way round.
            if (bLabelSet) {
                pSection = pAnalysed ? (*pAnalysed)[strKey] : nullptr;
                if (!pSection)
                    pSection = (*pRecord)[strKey];
            } else {
                pSection = (*pRecord)[strKey];
                if (!pSection && pAnalysed)
                    pSection = (*pAnalysed)[strKey];
            }
            int nPairs = 0;
            if (pSection && pSection->getKeyValuePairCount(&nPairs) == HXS_NO_PROBLEM) {
                for (int i = 0; i < nPairs; ++i) {
                    QString strEntry;
                    pSection->getKey(i, &strEntry);
                    // This key is left out of the table, whatever its case.
                    if (strEntry.compare(PLConstants::IGORWAVE_KEY, Qt::CaseInsensitive) == 0)
                        continue;
                    QString strValue;
                    if (bLabelSet)
                        pSection->getRawValue(strEntry, &strValue);
                    else
                        pSection->getValue(strEntry, &strValue);
                    // Only the displayed copy is changed, after the value was fetched: the lookup
                    // needs the key as the section stores it.
                    QString strShown = strEntry;
                    strShown.replace(QLatin1String("Vexa"), QLatin1String("QRT-2"));
                    appendRow(m_pSectionListView, strShown, strValue);
                }
            }
        }
    } else if (CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_pSequenceCB->currentText())) {
        // The sequence view shows raw values and lists each key as stored.
        CPLSection* pSection = (*pSequence->getSequenceInfo())[strKey];
        int nPairs = 0;
        if (pSection && pSection->getKeyValuePairCount(&nPairs) == HXS_NO_PROBLEM) {
            for (int i = 0; i < nPairs; ++i) {
                QString strEntry;
                pSection->getKey(i, &strEntry);
                QString strValue;
                pSection->getRawValue(strEntry, &strValue);
                appendRow(m_pSectionListView, strEntry, strValue);
            }
        }
    }
    // A section that is missing or has no rows to show hides the value table rather than leaving
    // an empty one.
    showListView(m_pSectionListView->rowCount() > 0);
    m_pSectionListView->resizeRowsToContents();
    m_pSectionListView->setSortingEnabled(true);
    // Every fill returns to ascending key order, so a sort chosen by the user lasts only until the
    // next section is shown.
    m_pSectionListView->sortItems(0, Qt::AscendingOrder);
}

// ---- Lists ------------------------------------------------------------------------------------------

ESTATUS CHXSClickPalette::appendSequenceClickInfo(CPLSequenceInfo* pInfo)
{
    const QString strName = pInfo ? pInfo->getDatasetName() : QString();
    if (strName.isEmpty())
        return HXS_OUT_OF_MEMORY;
    m_pSequenceCB->insertItem(0, strName);
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSClickPalette::appendClickInfo(CPLClickInfo* pInfo)
{
    return appendClickInfo(pInfo, nullptr);
}

ESTATUS CHXSClickPalette::appendClickInfo(CPLClickInfo* pInfo, CPLClickInfo*)
{
    if (!pInfo)
        return HXS_INVALID_POINTER;
    QString strClick;
    const ESTATUS eStatus = pInfo->getClickNumber(&strClick);
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    // The dataset must already be registered under its click number: its sequence is found through
    // it, and without it the call fails with the boxes unchanged.
    CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
    if (!pDataset)
        return HXS_INVALID_POINTER;
    const QString strCurrent = m_pSequenceCB->currentText();
    CHXSSequenceDataset* pSequence = pDataset->getSequenceDataset();
    if (pSequence && pSequence->getSequenceInfo()->getDatasetName() == strCurrent) {
        CHXSDataset* pFirst = m_pClickCB->count() > 0 ? CHXSDataset::getDataset(m_pClickCB->itemText(0)) : nullptr;
        if (pFirst && pFirst->getSequenceDataset() == pSequence)
            m_pClickCB->addItem(strClick);
        else
            m_pClickCB->clear();
    } else if (sameText(strCurrent, QLatin1String(kIndividualImages))) {
        m_pClickCB->addItem(strClick);
    }
    return HXS_NO_PROBLEM;
}

// Takes an image out of the boxes. Its sequence is found through the registered dataset, so the
// call has to come while the dataset is still registered and still in its sequence; without a
// dataset only the image's own entry can be removed.
ESTATUS CHXSClickPalette::removeClickInfo(CPLClickInfo* pInfo)
{
    if (!pInfo)
        return HXS_INVALID_POINTER;
    QString strClick;
    const ESTATUS eStatus = pInfo->getClickNumber(&strClick);
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
    CHXSSequenceDataset* pSequence = pDataset ? pDataset->getSequenceDataset() : nullptr;
    // Entries are removed from the end so that the walk never skips one.
    if (pSequence && pSequence->getDatasets().size() == 1) {
        const QString strID = pSequence->getSequenceInfo()->getDatasetName();
        for (int i = m_pSequenceCB->count() - 1; i >= 0; --i) {
            if (m_pSequenceCB->itemText(i) == strID)
                m_pSequenceCB->removeItem(i);
        }
    } else {
        for (int i = m_pClickCB->count() - 1; i >= 0; --i) {
            if (m_pClickCB->itemText(i) == strClick)
                m_pClickCB->removeItem(i);
        }
    }
    if (CHXSDataset::getDatasetCount() > 0) {
        m_pSequenceCB->setCurrentIndex(0);
        onActivatedSequenceCB(0);
    } else {
        m_pClickCB->clear();
        clearTables();
    }
    return HXS_NO_PROBLEM;
}

// Brings the sequence box in line with the loaded sequences and restores the user's choice as far
// as it still exists. Both texts are saved first because clearing the image box and removing
// entries change what the boxes show.
void CHXSClickPalette::updateClickInfoEntries()
{
    const QString strSequence = m_pSequenceCB->currentText();
    const QString strImage = m_pClickCB->currentText();
    m_pClickCB->clear();
    bool bCurrentRemoved = false;
    // Walking from the end keeps the indexes still to be visited valid after a removal.
    for (int i = m_pSequenceCB->count() - 1; i >= 0; --i) {
        const QString strEntry = m_pSequenceCB->itemText(i);
        if (strEntry.isEmpty() || sameText(strEntry, QLatin1String(kIndividualImages)))
            continue;
        if (!CHXSSequenceDataset::getSequenceDataset(strEntry)) {
            bCurrentRemoved = bCurrentRemoved || strEntry == strSequence;
            m_pSequenceCB->removeItem(i);
        }
    }
    // Index 0 is the fallback. If the box holds S2, S1 and the individual images, and the current
    // S2 is no longer loaded, S2 is removed and S1 is chosen.
    int nChosen = 0;
    if (!bCurrentRemoved) {
        const int nFound = m_pSequenceCB->findText(strSequence, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        nChosen = nFound >= 0 ? nFound : 0;
    }
    m_pSequenceCB->setCurrentIndex(nChosen);
    // This refills the image box and shows its first image, so the earlier image can only be
    // looked for afterwards.
    onActivatedSequenceCB(nChosen);
    const int nImage = m_pClickCB->findText(strImage, Qt::MatchFixedString);
    if (!strImage.isEmpty() && nImage >= 0) {
        m_pClickCB->setCurrentIndex(nImage);
        onActivatedClickCB(nImage);
    }
}

// ---- Events --------------------------------------------------------------------------------------

bool CHXSClickPalette::event(QEvent* pEvent)
{
    // QDialog closes on Escape in its key handler. Returning here keeps the key from reaching it,
    // so the palette stays open.
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        pEvent->ignore();
        return true;
    }
    return QWidget::event(pEvent);
}

// Each showing starts with the filtered sections and the first sequence entry, filled in before
// the dialog's own handling. The remembered section key is kept, so the section viewed last is
// selected again if it is listed.
void CHXSClickPalette::showEvent(QShowEvent* pEvent)
{
    if (m_pSequenceCB->count() > 0) {
        m_pAllSectionsCheckBox->setChecked(false);
        m_pSequenceCB->setCurrentIndex(0);
        onActivatedSequenceCB(0);
    }
    QDialog::showEvent(pEvent);
}

void CHXSClickPalette::resizeEvent(QResizeEvent* pEvent)
{
    // Keeps the grip in the lower right corner: at 604 by 396 a 12 by 12 grip goes to (592, 384).
    if (m_pSizeGrip)
        m_pSizeGrip->move(width() - m_pSizeGrip->width(), height() - m_pSizeGrip->height());
    // An open list does not follow its box when the layout moves it, so both are closed.
    m_pSequenceCB->hidePopup();
    m_pClickCB->hidePopup();
    QDialog::resizeEvent(pEvent);
}

void CHXSClickPalette::changeEvent(QEvent* pEvent)
{
    // A maximized window cannot be dragged larger, so the grip is hidden until the state changes
    // back.
    if (pEvent->type() == QEvent::WindowStateChange && m_pSizeGrip)
        m_pSizeGrip->setVisible(!(windowState() & Qt::WindowMaximized));
    QDialog::changeEvent(pEvent);
}
