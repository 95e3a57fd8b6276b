// The image label dialog's "Saved Labels:" row: presets of label values and ticks kept for every
// user in "PresetImageLabels.txt", saved, loaded and deleted by name.

#include "dialogs/CHXSImageInfoDialog.h"

#include "ui_CHXSImageInfoDialog.h"

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSettingsFileWrapper.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextEdit>

#include <memory>

namespace {

// Start of an automatic preset name; with no preset stored yet, the name box offers this prefix
// plus "1", that is LABELS_1.
const QString kAutoTag = QStringLiteral("LABELS_");
const QString kSectionTag = QStringLiteral("LABELS");

void logPreset(const QString& strText, long nType)
{
    // Without a log object the message is dropped and the caller carries on; logging never decides
    // whether an operation succeeds.
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strText, QString(), 0, QStringLiteral(__DATE__ " " __TIME__), nType, false);
}

// Save, load, delete and the name list all run this on a freshly loaded wrapper before they look
// up names, so a preset stored by one is found under the same name by the others. A change to
// these settings affects all four.
void applyPresetSettings(CPLSettingsFileWrapper& oFile)
{
    oFile.setUseSectionNameForMenuName(true);
    oFile.setSectionNameTag(kSectionTag);
    oFile.setAutoMenuNameTag(kAutoTag);
}

} // namespace

// Rebuilds the list from the file on disk, not from what the box held, so a preset saved elsewhere
// shows up too. An unreadable file counts as one without presets: the list then holds the single
// entry "LABELS_1(new)" and the edit field shows LABELS_1.
int CHXSImageInfoDialog::populateSavedPresetLabelSettings()
{
    CPLSettingsFileWrapper oFile;
    const bool bLoaded = oFile.load(m_strPresetLabelsFile) == HXS_NO_PROBLEM;
    applyPresetSettings(oFile);
    QComboBox* pNames = m_pUi->m_pPresetLabelNamesCombo;
    // Must be read before clear(), which empties the text. It decides below whether the user's
    // current name survives the refill.
    const QString strRemembered = pNames->currentText();
    // The refill changes index and text several times; the blocker keeps the box from signalling
    // these as choices of the user.
    const QSignalBlocker oBlock(pNames);
    pNames->clear();
    const QStringList lstNames = bLoaded ? oFile.getMenuNames() : QStringList();
    QString strNext = kAutoTag + QLatin1Char('1');
    if (!lstNames.isEmpty()) {
        pNames->addItems(lstNames);
        strNext = oFile.getNextAutoMenuName();
    }
    pNames->addItem(strNext + QStringLiteral("(new)"));
    // A name still in the file stays selected, compared with its exact letter case; otherwise the
    // next free name is proposed. The edit field gets it without "(new)", which belongs to the
    // list entry alone, so a save right away stores the preset as LABELS_1, not LABELS_1(new).
    pNames->setEditText(lstNames.contains(strRemembered) ? strRemembered : strNext);
    return HXS_NO_PROBLEM;
}

// Works on a local wrapper: load the file, change or add one section, write everything back.
// Nothing reaches the disk before save(), so each early return after the load leaves the stored
// presets as they were.
void CHXSImageInfoDialog::onClickSave()
{
    QComboBox* pNames = m_pUi->m_pPresetLabelNamesCombo;
    const QString strName = pNames->currentText().trimmed();
    if (strName.isEmpty()) {
        CHXSMessageBox::information(this, tr("Saving Preset Image Label parameters..."),
                                    tr("'Save As' name not specified. Please specify the same"), QMessageBox::Ok);
        pNames->setFocus();
        return;
    }
    CHXWaitCursor oWait;
    // The first preset of an installation needs a file to load, so an empty one is made. A failed
    // open is not reported at this point.
    if (!QFileInfo::exists(m_strPresetLabelsFile)) {
        QFile oNew(m_strPresetLabelsFile);
        if (oNew.open(QIODevice::WriteOnly))
            oNew.close();
    }
    CPLSettingsFileWrapper oFile;
    if (oFile.load(m_strPresetLabelsFile) != HXS_NO_PROBLEM) {
        logPreset(QStringLiteral("Unable to load PresetImageLabels.txt file"), 1);
        CHXSMessageBox::information(this, QString(), tr("Unable to load Preset Image Label data"), QMessageBox::Ok);
        return;
    }
    applyPresetSettings(oFile);
    CPLSection* pSection = oFile.getSectionByMenuName(strName);
    // Owns a new section until the file has accepted it, so that leaving early, by a "No" or a
    // failed add, frees it. A section found by name belongs to oFile and is edited in place.
    std::unique_ptr<CPLSection> pNewSection;
    if (!pSection) {
        pNewSection = std::make_unique<CPLSection>(oFile.getNextAvailableSectionName(), strName);
        pSection = pNewSection.get();
    }
    const QStringList lstNames = labelNames();
    // An existing section is not cleared first, so keys it holds that have no row in the form stay
    // in the preset. Comment line breaks are stored as "+", which onClickLoad turns back: two
    // lines "a" and "b" are kept as "a+b".
    for (int i = 0; i < lstNames.size(); ++i)
        pSection->addKeyValue(lstNames.at(i), labelValue(i));
    pSection->addKeyValue(PLConstants::USERINPUT_MUST_KEY, hxapp::displayedKeyText(lstNames, labelTicks()));

    oFile.setAutoMenuNameTag(kAutoTag);
    oFile.setMenuNameTag(QStringLiteral("MenuName"));
    oFile.setFileNameTag(QStringLiteral("FileName"));
    bool bOverwrite = false;
    for (const QString& strStored : oFile.getMenuNames()) {
        if (strStored != pNames->currentText())
            continue;
        const int nAnswer = CHXSMessageBox::warning(
            nullptr, CHXUtilityFns::getAppName(),
            tr("Preset Image Labels are present under \"%1\".\n Do you want to overwrite?").arg(strStored),
            QMessageBox::Yes, QMessageBox::No | QMessageBox::Default);
        // The section in memory already has the new values here, but they vanish with oFile when
        // the user declines.
        if (nAnswer != QMessageBox::Yes)
            return;
        bOverwrite = true;
    }
    if (!bOverwrite && pNewSection) {
        if (oFile.addSection(pNewSection.get()) != HXS_NO_PROBLEM) {
            logPreset(QStringLiteral("Unable to add to new section to PresetImageLabels.txt file"), 1);
            CHXSMessageBox::information(this, QString(), tr("Unable to save Preset Image Labels data"),
                                        QMessageBox::Ok);
            return;
        }
        // The file now holds the section; without the release it would be deleted twice.
        pNewSection.release();
    }
    if (oFile.save(m_strPresetLabelsFile) != HXS_NO_PROBLEM) {
        logPreset(QStringLiteral("Unable to save PresetImageLabels.txt file"), 1);
        CHXSMessageBox::information(nullptr, QString(), tr("Unable to save Preset Image Labels data"),
                                    QMessageBox::Ok);
        return;
    }
    // Set before the refill, which keeps the current text if the file lists it, so the saved name
    // remains selected.
    pNames->setEditText(strName);
    populateSavedPresetLabelSettings();
    m_pPresetLabelsControl->setResultModifiedFlag(false);
    m_pPresetLabelsControl->updateStatusOfButtons();
}

// Shared by load and delete. The returned section lives inside the caller's oFile, so that wrapper
// must outlive each use of the pointer. The name is checked before the file is read, and each null
// return has already shown its message, so callers simply return.
CPLSection* CHXSImageInfoDialog::findPreset(CPLSettingsFileWrapper& oFile, const QString& strEmptyTitle,
                                             const QString& strEmptyText, const QString& strMissingTitle)
{
    QComboBox* pNames = m_pUi->m_pPresetLabelNamesCombo;
    const QString strName = pNames->currentText().trimmed();
    if (strName.isEmpty()) {
        CHXSMessageBox::information(this, strEmptyTitle, strEmptyText, QMessageBox::Ok);
        pNames->setFocus();
        return nullptr;
    }
    if (oFile.load(m_strPresetLabelsFile) != HXS_NO_PROBLEM) {
        logPreset(QStringLiteral("Unable to load PresetImageLabels.txt file"), 1);
        CHXSMessageBox::information(this, QString(), tr("Unable to load Preset Image Label data"), QMessageBox::Ok);
        return nullptr;
    }
    applyPresetSettings(oFile);
    CPLSection* pSection = oFile.getSectionByMenuName(strName);
    if (!pSection) {
        logPreset(QStringLiteral("Unable to find the specified section [%1] in Preset label file...").arg(strName), 2);
        CHXSMessageBox::information(this, strMissingTitle,
                                    tr("No information found for the selected item. See log for details"),
                                    QMessageBox::Ok);
    }
    return pSection;
}

// Fills the rows by key, not by position, so a preset saved under another label set fills the keys
// both have in common. A row whose key the preset lacks is emptied rather than left with its old
// value.
void CHXSImageInfoDialog::onClickLoad()
{
    CPLSettingsFileWrapper oFile;
    CPLSection* pSection = findPreset(oFile, tr("Loading Preset label parameters..."),
                                      tr("'Load' name is empty. Please select the name..."),
                                      tr("Loading Preset Image label parameters..."));
    if (!pSection)
        return;
    QString strShown;
    pSection->getValue(PLConstants::USERINPUT_MUST_KEY, &strShown);
    // "User;Group;" splits into "User", "Group" and an empty last part; the empty part matches no
    // box that shows a key name.
    const QStringList lstShown = strShown.split(QLatin1Char(';'));
    for (int i = 0; i < m_oLabelCheckBoxes.size(); ++i) {
        CHXSCheckBox* pBox = m_oLabelCheckBoxes.at(i);
        const QString strKey = pBox->text();
        // Values are read whole, so that a '#' typed into a label comes back.
        QString strValue;
        if (pSection->isKeyPresent(strKey))
            pSection->getRawValue(strKey, &strValue);
        strValue = strValue.trimmed();
        if (auto* pField = qobject_cast<QTextEdit*>(m_oLabelWidgets.value(i)))
            pField->setPlainText(strValue.replace(QLatin1Char('+'), QLatin1Char('\n')));
        else if (auto* pCombo = qobject_cast<QComboBox*>(m_oLabelWidgets.value(i)))
            pCombo->setEditText(strValue);
        pBox->setChecked(lstShown.contains(strKey, Qt::CaseInsensitive));
    }
}

// Removes the section from the loaded copy and writes the rest back. Unlike an overwrite in
// onClickSave, it asks no question here.
void CHXSImageInfoDialog::onClickDelete()
{
    QComboBox* pNames = m_pUi->m_pPresetLabelNamesCombo;
    CPLSettingsFileWrapper oFile;
    CPLSection* pSection = findPreset(oFile, tr("Save/Load Preset Image Labels..."),
                                      tr("'Delete item' name is empty. Please select the name..."),
                                      tr("Deleting saved Preset Image label parameters..."));
    if (!pSection)
        return;
    // Removal goes by section key, while the user picked by menu name, so the key is fetched from
    // the section first; pSection is not used once it is removed.
    QString strKey;
    pSection->getSectionKey(&strKey);
    oFile.removeSection(strKey);
    if (oFile.save(m_strPresetLabelsFile) != HXS_NO_PROBLEM) {
        // A failed write is reported as Save reports it; the list stays as it was.
        logPreset(QStringLiteral("Unable to save PresetImageLabels.txt file"), 1);
        CHXSMessageBox::information(nullptr, QString(), tr("Unable to save Preset Image Labels data"),
                                    QMessageBox::Ok);
        return;
    }
    // Clearing the text first stops the refill from seeing the deleted name; it then proposes the
    // next automatic one.
    pNames->setEditText(QString());
    populateSavedPresetLabelSettings();
    m_pPresetLabelsControl->updateStatusOfButtons();
}
