/*
 * Ties three buttons to the text of a combo box that lists the results held in an archive file.
 * updateDBResultCB reads the names out of the archive, refills the box and picks an entry; the
 * text change, or the closing call to updateStatusOfButtons, then runs onChangeMenuName, which
 * decides the buttons. The refill reads the name tag, the archive name and the modified flag, so
 * these have to be set before it.
 */
#include "window/CHXSDBResultsTabControl.h"

#include "rules/HXWellPlateRules.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/util/PLPaths.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

CHXSDBResultsTabControl::CHXSDBResultsTabControl(QWidget* pParent, QComboBox* pComboBox, QPushButton* pDeleteButton,
                                                 QPushButton* pLoadButton, QPushButton* pSaveButton)
    : m_pComboBox(pComboBox)
    , m_pDeleteButton(pDeleteButton)
    , m_pLoadButton(pLoadButton)
    , m_pSaveButton(pSaveButton)
    , m_pParent(pParent)
{
    setStatusOfButtons(false, false, false);
    if (m_pComboBox) {
        // One choice can emit more than one of these signals. That does no harm, as the slot works
        // out the buttons afresh from the text each time.
        connect(m_pComboBox, SIGNAL(activated(const QString&)), this, SLOT(onChangeMenuName(const QString&)));
        connect(m_pComboBox, SIGNAL(currentIndexChanged(const QString&)), this, SLOT(onChangeMenuName(const QString&)));
        connect(m_pComboBox, SIGNAL(editTextChanged(const QString&)), this, SLOT(onChangeMenuName(const QString&)));
    }
}

CHXSDBResultsTabControl::~CHXSDBResultsTabControl() = default;

void CHXSDBResultsTabControl::setStatusOfButtons(bool bDelete, bool bLoad, bool bSave)
{
    if (m_pDeleteButton)
        m_pDeleteButton->setEnabled(bDelete);
    if (m_pLoadButton)
        m_pLoadButton->setEnabled(bLoad);
    if (m_pSaveButton)
        m_pSaveButton->setEnabled(bSave);
}

void CHXSDBResultsTabControl::setTags(QString strNameTag, QString strSecondTag)
{
    m_strNameTag = strNameTag;
    m_strSecondTag = strSecondTag;
}

void CHXSDBResultsTabControl::onChangeMenuName(const QString& strMenu)
{
    if (!m_pComboBox)
        return;
    if (CHXSResultsTabControl::isTypedName(m_pComboBox)) {
        m_strTypedName = strMenu;
        m_bTypedName = true;
    }
    if (strMenu.isEmpty()) {
        setStatusOfButtons(false, false, false);
        return;
    }
    if (m_pSaveButton)
        m_pSaveButton->setText(tr("Save"));
    const QString lower = strMenu.toLower();
    // The last entry is left out because it is the "(new)" one. A name that matches a saved one in
    // any letter case can be deleted and loaded, and Save becomes Overwrite.
    for (int i = 0; i < m_pComboBox->count() - 1; ++i) {
        if (m_pComboBox->itemText(i).toLower() == lower) {
            if (m_pSaveButton)
                m_pSaveButton->setText(tr("Overwrite"));
            setStatusOfButtons(true, true, m_bResultModified);
            return;
        }
    }
    setStatusOfButtons(false, false, m_bResultModified);
    const int at = strMenu.indexOf(QStringLiteral("(new)"));
    if (at >= 0) {
        // "WPQUANT_3(new)" is cut to "WPQUANT_3", which keeps the marker out of the name in the
        // box. Without the blocker the new text would call this slot again from within.
        const QSignalBlocker blocker(m_pComboBox);
        m_pComboBox->setEditText(strMenu.left(at));
    }
}

bool CHXSDBResultsTabControl::showsTypedName() const
{
    return m_pComboBox && m_bTypedName && m_pComboBox->currentText().compare(m_strTypedName, Qt::CaseInsensitive) == 0;
}

void CHXSDBResultsTabControl::updateStatusOfButtons()
{
    if (m_pComboBox)
        onChangeMenuName(m_pComboBox->currentText().trimmed());
}

void CHXSDBResultsTabControl::updateDBResultCB(QString strID)
{
    if (!m_pComboBox)
        return;
    bool bLuminescent = false, bFluorescent = false;
    if (CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strID)) {
        bLuminescent = pSequence->isLuminescentSequence();
        bFluorescent = pSequence->isFluorescentSequence();
    } else if (CHXSDataset* pDataset = CHXSDataset::getDataset(strID)) {
        bLuminescent = pDataset->isLuminescentDataset();
        bFluorescent = pDataset->isFluorescentDataset();
    } else {
        return;
    }
    // Read before clear() empties the box, so that the same name can be chosen again below.
    const QString strRemembered = m_pComboBox->currentText();
    m_pComboBox->clear();
    m_bTypedName = false;
    m_strTypedName.clear();
    m_lstSavedNames.clear();
    const QString strFolder = getHXPath(HX_DATABASE_PATH, true);
    if (strFolder.isEmpty()) {
        m_pComboBox->addItem(tr("Database not found"));
        return;
    }
    const QString strArchive = hxformats::findFixedName(strFolder, m_strDBFileName);
    if (strArchive.isEmpty()) {
        m_pComboBox->addItem(m_strNameTag + QStringLiteral("1") + QStringLiteral("(new)"));
        m_pComboBox->setCurrentIndex(0);
        updateStatusOfButtons();
        return;
    }
    CHXSDatabaseFileReader reader;
    if (!reader.openFile(strArchive))
        return;
    QStringList names;
    reader.getFileNameList(names);
    reader.closeFile();
    const QString strPrefix = bLuminescent ? QStringLiteral("BL-") : bFluorescent ? QStringLiteral("FL-") : QString();
    for (const QString& name : names) {
        if (!name.startsWith(strPrefix))
            continue;
        // Cuts off the three-character prefix and the last extension: "BL-run.v2.txt" gives
        // "run.v2".
        QString stem = name.mid(3);
        const int dot = stem.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            stem = stem.left(dot);
        m_lstSavedNames.append(stem);
    }
    QString strAuto = m_strNameTag + QStringLiteral("1");
    if (!m_lstSavedNames.isEmpty()) {
        // Sorted before the box is filled, so that an index into the list is also the index in the
        // box; nFound relies on this.
        std::stable_sort(m_lstSavedNames.begin(), m_lstSavedNames.end(), hxwellplate::SCustomLessThan());
        m_pComboBox->addItems(m_lstSavedNames);
        strAuto = getNextAutoMenuName();
    }
    int nFound = -1;
    for (int i = 0; i < m_lstSavedNames.size() && nFound < 0; ++i)
        if (m_lstSavedNames[i].toLower() == strRemembered.toLower())
            nFound = i;
    m_pComboBox->addItem(strAuto + QStringLiteral("(new)"));
    const int nCount = m_pComboBox->count();
    // With three saved names the box holds four entries. Unsaved results select index 3, the new
    // name; otherwise the remembered name wins, or else index 2, the last saved one.
    if (m_bResultModified)
        m_pComboBox->setCurrentIndex(nCount - 1);
    else if (nFound >= 0)
        m_pComboBox->setCurrentIndex(nFound);
    else if (nCount >= 2)
        m_pComboBox->setCurrentIndex(nCount - 2);
    else
        m_pComboBox->setCurrentIndex(0);
    // setCurrentIndex emits nothing when the index stays the same, and the first entry becomes
    // current before "(new)" has been added, so the buttons are worked out once more on the full
    // list.
    updateStatusOfButtons();
}

// Gaps are filled first: with 1, 2 and 4 saved, the result ends in 3. If 1 to n are all taken by
// the n saved names, n + 1 must be free.
QString CHXSDBResultsTabControl::getNextAutoMenuName() const
{
    const int n = m_lstSavedNames.size();
    for (int k = 1; k <= n; ++k) {
        const QString name = m_strNameTag + QString::number(k);
        if (!m_lstSavedNames.contains(name))
            return name;
    }
    return m_strNameTag + QString::number(n + 1);
}
