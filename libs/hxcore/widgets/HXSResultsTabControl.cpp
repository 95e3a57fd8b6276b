/*
 * Keeps a combo box of saved result names in step with the selected sequence or dataset and
 * enables the buttons to suit the chosen text. updateSavedResultsForSelSeqId() rebuilds the list
 * from the settings file in that folder and appends a proposed new name as the last item.
 * Selection and edit signals, as well as the explicit refresh, all end in onChangeMenuName(),
 * which relies on the proposal being last.
 */
#include "hxcore/widgets/HXSResultsTabControl.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxformats/records/PLSettingsFileWrapper.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
// Marks the proposed item. onChangeMenuName() searches for the same text to strip it, so both uses
// must share this constant.
const QString kNew = QStringLiteral("(new)");
} // namespace

CHXSResultsTabControl::CHXSResultsTabControl(QWidget* pOwner, QComboBox* pComboBox, QPushButton* pFirstButton,
                                             QPushButton* pSecondButton, QPushButton* pSaveButton)
    : m_pOwner(pOwner)
    , m_pComboBox(pComboBox)
    , m_pFirstButton(pFirstButton)
    , m_pSecondButton(pSecondButton)
    , m_pSaveButton(pSaveButton)
{
    setStatusOfButtons(false, false, false);
    if (!pComboBox)
        return;
    // The text forms of the combo box's signals come at the same moments as these.
    connect(pComboBox, &QComboBox::textActivated, this, &CHXSResultsTabControl::onChangeMenuName);
    // An index of -1, as after clear(), yields an empty text, which disables all three buttons.
    connect(pComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int nIndex) {
        if (m_pComboBox)
            onChangeMenuName(m_pComboBox->itemText(nIndex));
    });
    connect(pComboBox, &QComboBox::editTextChanged, this, &CHXSResultsTabControl::onChangeMenuName);
}

CHXSResultsTabControl::~CHXSResultsTabControl() = default;

void CHXSResultsTabControl::setTags(QString strAutoNameTag, QString strListTag)
{
    m_strAutoNameTag = strAutoNameTag;
    m_strListTag = strListTag;
}

void CHXSResultsTabControl::setStatusOfButtons(bool bFirst, bool bSecond, bool bThird)
{
    if (m_pFirstButton)
        m_pFirstButton->setEnabled(bFirst);
    if (m_pSecondButton)
        m_pSecondButton->setEnabled(bSecond);
    if (m_pSaveButton)
        m_pSaveButton->setEnabled(bThird);
}

// The ID is tried as a sequence first and then as a dataset; an unknown ID leaves the present list
// untouched.
void CHXSResultsTabControl::updateSavedResultsForSelSeqId(QString strID)
{
    if (!m_pComboBox)
        return;
    QString strFolder;
    if (CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strID))
        strFolder = pSequence->getSequenceInfo()->getSequenceInfoPath();
    else if (CHXSDataset* pDataset = CHXSDataset::getDataset(strID))
        strFolder = pDataset->getFolderPath();
    else
        return;
    // Must be read before clear(), which empties the combo box; it is used below to select the
    // same name again.
    const QString strRemembered = m_pComboBox->currentText();
    if (!strFolder.isEmpty() && !strFolder.endsWith(QLatin1Char('/')))
        strFolder += QLatin1Char('/');

    m_pComboBox->clear();
    // Reset only after clear(), whose signals can run onChangeMenuName() and touch this state.
    m_bTypedName = false;
    m_strTypedName.clear();
    CPLSettingsFileWrapper oIndex;
    oIndex.setAutoMenuNameTag(m_strAutoNameTag);
    oIndex.setMenuNameTag(QStringLiteral("MenuName"));
    oIndex.setFileNameTag(QStringLiteral("FileName"));
    oIndex.setSettingsFileName(strFolder + m_strSettingsFileName);
    m_lstMenuNames.clear();
    if (oIndex.load() == HXS_NO_PROBLEM)
        m_lstMenuNames = oIndex.getMenuNames(m_strListTag);

    // Used when the index fails to load or lists no names; otherwise the wrapper supplies the next
    // automatic name.
    QString strProposed = m_strAutoNameTag + QLatin1Char('1');
    if (!m_lstMenuNames.isEmpty()) {
        m_pComboBox->insertItems(0, m_lstMenuNames);
        strProposed = oIndex.getNextAutoMenuName();
    }
    int nFound = -1;
    for (int i = 0; i < m_lstMenuNames.size(); ++i) {
        if (m_lstMenuNames.at(i).compare(strRemembered, Qt::CaseInsensitive) == 0) {
            nFound = i;
            break;
        }
    }
    m_pComboBox->addItem(strProposed + kNew);
    int nCurrent = 0;
    // An unsaved result selects the proposal, otherwise the remembered name wins, then the last
    // saved one. With three saved names the count is 4, so the proposal is index 3 and the last
    // saved name index 2. With none saved, index 0 is the proposal itself.
    if (m_bResultModified)
        nCurrent = m_pComboBox->count() - 1;
    else if (nFound >= 0)
        nCurrent = nFound;
    else if (!m_lstMenuNames.isEmpty())
        nCurrent = m_pComboBox->count() - 2;
    m_pComboBox->setCurrentIndex(nCurrent);
    // Needed because setCurrentIndex() emits nothing when the index is already current.
    updateStatusOfButtons();
}

bool CHXSResultsTabControl::isTypedName(const QComboBox* pComboBox)
{
    // A line edit counts its text as modified from the first key the user types until the
    // program sets its text again (a refill, a chosen item, a written placeholder).
    const QLineEdit* pEdit = pComboBox ? pComboBox->lineEdit() : nullptr;
    return pEdit && pEdit->isModified();
}

bool CHXSResultsTabControl::showsTypedName() const
{
    // m_bTypedName stays set when another item is chosen, so the text is compared as well; the
    // flag alone would report an old typed name.
    return m_pComboBox && m_bTypedName && m_pComboBox->currentText().compare(m_strTypedName, Qt::CaseInsensitive) == 0;
}

void CHXSResultsTabControl::updateStatusOfButtons()
{
    if (m_pComboBox)
        onChangeMenuName(m_pComboBox->currentText());
}

void CHXSResultsTabControl::onChangeMenuName(const QString& strText)
{
    if (!m_pComboBox)
        return;
    // Recorded before the early returns below, so a name the user has blanked out counts as typed
    // too.
    if (isTypedName(m_pComboBox)) {
        m_strTypedName = strText;
        m_bTypedName = true;
    }
    if (strText.trimmed().isEmpty()) {
        setStatusOfButtons(false, false, false);
        return;
    }
    if (!m_bButtonTextLocked && m_pSaveButton)
        m_pSaveButton->setText(tr("Save"));

    // Walk the saved names backwards (the last item, the proposed name, never counts), dropping
    // blank items on the way.
    bool bMatch = false;
    {
        // Removing an item can change the current index and emit signals, which would re-enter
        // this method in the middle of the walk.
        const QSignalBlocker blocker(m_pComboBox.data());
        for (int i = m_pComboBox->count() - 2; i >= 0; --i) {
            const QString strItem = m_pComboBox->itemText(i);
            if (strItem.trimmed().isEmpty()) {
                m_pComboBox->removeItem(i);
                continue;
            }
            if (strItem.compare(strText, Qt::CaseInsensitive) == 0)
                bMatch = true;
        }
    }
    // A name not saved yet has nothing for the first two buttons to act on, so only saving is
    // offered, and only for a modified result.
    if (m_pComboBox->count() < 2 || !bMatch) {
        setStatusOfButtons(false, false, m_bResultModified);
        if (!m_bButtonTextLocked && m_pSaveButton)
            m_pSaveButton->setText(tr("Save"));
        const int nNew = strText.indexOf(kNew);
        if (nNew >= 0) {
            const QSignalBlocker blocker(m_pComboBox.data());
            // A tag "T" with the proposal "T3(new)" finds the marker at 2 and leaves "T3" in the
            // edit field. The list item keeps its marker, and the blocker stops editTextChanged
            // from calling back here.
            m_pComboBox->setEditText(strText.left(nNew));
        }
        return;
    }
    // The text equals a saved name, ignoring case, so saving would replace that entry. A locked
    // button text is left as it is.
    if (!m_bButtonTextLocked && m_pSaveButton)
        m_pSaveButton->setText(tr("Overwrite"));
    setStatusOfButtons(true, true, m_bResultModified);
}
