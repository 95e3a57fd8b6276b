// The named automatic-ROI parameter sets of the active user: custom sections of the user's
// preferences, listed, loaded, saved and deleted from the settings widget's save/load group.

#include "measconfig/MeasAutoRoiSettingsWidget.h"

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/widgets/HXSSliderSpinCombo.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSettingsFileWrapper.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QMessageBox>
#include <QTextCodec>
#include <QTimer>

#include <memory>

namespace {

// The key is kept here, not in PLConstants like the other three, and is shared by onClickSave and
// onClickLoad. Changing its text would make load miss the offset in sets saved earlier.
const QString kUseBkgOffsetKey = QStringLiteral("Use Background Offset");
const QString kNoActiveUser = QStringLiteral("<< No active user >>");
// Appended to the user name to form the tag of automatic names: user "lab" gets
// "lab_AUTO_MEAS_ROI_SET_", and the first proposal is that tag followed by 1.
const QString kAutoNameSuffix = QStringLiteral("_AUTO_MEAS_ROI_SET_");

/// A number as a set stores it: the general format with at most 9 significant digits.
QString setNumber(double dValue)
{
    // Nine significant digits are enough to get a float back exactly. 50.0 becomes "50", while a
    // float 1.2 widened to double becomes "1.20000005".
    return QString::number(dValue, 'g', 9);
}

void tell(QWidget* pParent, const QString& strTitle, const QString& strText)
{
    CHXSMessageBox::information(pParent, strTitle, strText, QMessageBox::Ok);
}

/// Whether a set name survives the preference file: Latin-1 only and no '#' (the file's comment
/// mark, which would cut the name).
bool isStorableName(const QString& strName)
{
    // The whole name is refused, not shortened, so the user never gets a set under a name other
    // than the one typed.
    if (strName.contains(QLatin1Char('#')))
        return false;
    for (const QChar c : strName) {
        // Latin-1 ends at 0xFF: "ö" (0xF6) passes, "€" (0x20AC) does not. An empty name would pass
        // too, so onClickSave runs requireSetName first.
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

} // namespace

CPLPreferenceUser* MeasAutoROISettingsWidget::getActiveUser(QString* pstrError)
{
    // The manager is tested before the active user is asked for, which gives the two failures
    // separate messages. Callers that pass null for pstrError get just the null result.
    if (!CHXPreference::getPreferenceManager()) {
        if (pstrError)
            *pstrError = tr("No preference manager.");
        return nullptr;
    }
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    if (!pUser && pstrError)
        *pstrError = tr("No active user.");
    return pUser;
}

// Builds a new view from the user's sections on each call, so a caller sees the sets as they are
// now. Every path sets m_bSettingsFileLoaded, which onAnyParamChange later reads to decide whether
// a change marks the saved set as modified. The two optional outputs are written only on success.
CPLSettingsFileWrapper* MeasAutoROISettingsWidget::getSettingsFileLoaded(QString* pstrError, QString* pstrAutoNameTag,
                                                                         QString* pstrFileName)
{
    CPLPreferenceUser* pUser = getActiveUser(pstrError);
    if (!pUser) {
        m_bSettingsFileLoaded = false;
        return nullptr;
    }
    QString strUser;
    pUser->getUserName(&strUser);
    const QString strAutoTag = strUser + kAutoNameSuffix;
    const QString strFile = CHXPreference::getUserProfileDirPath() + QLatin1Char('/') + PLConstants::USERPREFERENCES_FOLDERNAME
        + QLatin1Char('/') + strUser + PLConstants::TEXTFILE_EXTENSION;
    // Held by a unique_ptr until the end, so the early return below frees the view. The tag, the
    // file name and the menu-name mode are set before the sections are read in.
    auto pView = std::make_unique<CPLSettingsFileWrapper>(PLConstants::USER_PREFS_MEAS_AUTO_ROI_SECTIONS);
    pView->setUseSectionNameForMenuName(true);
    pView->setAutoMenuNameTag(strAutoTag);
    pView->setSettingsFileName(strFile);
    QList<CPLSection*> lstSections = pUser->getCustomSettingsSections();
    if (pView->initFromSections(lstSections) != HXS_NO_PROBLEM) {
        if (pstrError)
            *pstrError = tr("The user's custom settings could not be read.");
        m_bSettingsFileLoaded = false;
        return nullptr;
    }
    if (pstrAutoNameTag)
        *pstrAutoNameTag = strAutoTag;
    if (pstrFileName)
        *pstrFileName = strFile;
    m_bSettingsFileLoaded = true;
    // Ownership passes to the caller here; the callers in this file put the result straight into a
    // unique_ptr.
    return pView.release();
}

// Connected in init() to activeUserChanged. init() itself does not fill the list, so the chooser
// gets its sets from this slot or from a direct call to populateSavedAutoRoiSettings.
void MeasAutoROISettingsWidget::onActiveUserChange()
{
    populateSavedAutoRoiSettings();
}

// Rebuilds the chooser from a fresh view and leaves a proposed new name in its edit field. Save
// and delete call it last, so what was selected or typed before is lost.
int MeasAutoROISettingsWidget::populateSavedAutoRoiSettings()
{
    m_pSavedMeasROISettingsCB->clear();
    QString strAutoTag, strFile;
    std::unique_ptr<CPLSettingsFileWrapper> pView(getSettingsFileLoaded(nullptr, &strAutoTag, &strFile));
    if (!pView) {
        // The placeholder takes the place of the names, and the modified flag is cleared because
        // there is no set it could refer to.
        m_pSavedMeasROISettingsCB->addItem(kNoActiveUser, QString());
        m_bSettingsFileLoaded = false;
        m_pSavedSetsControl->setResultModifiedFlag(false);
        m_pSavedSetsControl->updateStatusOfButtons();
        return HXS_INVALID_POINTER;
    }
    // The tag and file name depend on the user, so the control gets them again on each refresh,
    // before its buttons are updated.
    m_pSavedSetsControl->setTags(strAutoTag, PLConstants::USER_PREFS_MEAS_AUTO_ROI_SECTIONS);
    m_pSavedSetsControl->setSettingFileName(strFile);
    m_pSavedMeasROISettingsCB->clear();
    const QStringList lstNames = pView->getMenuNames();
    // Used when the user has no sets yet. Otherwise the view works out the next automatic name
    // from the sets there are.
    QString strProposal = strAutoTag + QStringLiteral("1");
    if (!lstNames.isEmpty()) {
        m_pSavedMeasROISettingsCB->addItems(lstNames);
        strProposal = pView->getNextAutoMenuName();
    }
    m_pSavedMeasROISettingsCB->setEditText(strProposal);
    m_pSavedMeasROISettingsCB->addItem(strProposal + QStringLiteral("(new)"));
    // The new entry names the proposal: the edit text stays the proposal itself.
    m_pSavedMeasROISettingsCB->setCurrentIndex(-1);
    // Set a second time because an editable QComboBox clears its text when the current index
    // becomes -1. Without this line the field would end up empty.
    m_pSavedMeasROISettingsCB->setEditText(strProposal);
    m_pSavedSetsControl->updateStatusOfButtons();
    return HXS_NO_PROBLEM;
}

// Reads the chosen set into a record and shows it through setMeasROISettings. That method blocks
// the controls' signals, so the preview has to be requested here explicitly.
void MeasAutoROISettingsWidget::onClickLoad()
{
    const QString strName = m_pSavedMeasROISettingsCB->currentText().trimmed();
    const QString strTitle = tr("Loading Auto ROI parameters...");
    if (!requireSetName(strName, strTitle, tr("'Load' name is empty. Please select the name...")))
        return;
    std::unique_ptr<CPLSettingsFileWrapper> pView(getSettingsFileLoaded(nullptr));
    if (!pView)
        return;
    CPLSection* pSet = findSavedSet(pView.get(), strName, strTitle,
                                    QStringLiteral("Unable to find the specified section [%1] in user preferences ..."));
    if (!pSet)
        return;
    tagAutoROIInfo oInfo;
    // These starting values equal the widget's defaults and stay in force for any key that
    // getValue leaves unwritten.
    double dEdge = 50.0, dLower = 1.0, dMinSize = 20.0;
    pSet->getValue(PLConstants::USER_PREFS_MEAS_AUTO_ROI_ROIEDGE_KEY, &dEdge);
    pSet->getValue(PLConstants::USER_PREFS_MEAS_AUTO_ROI_LOWERLIMIT_KEY, &dLower);
    pSet->getValue(PLConstants::USER_PREFS_MEAS_AUTO_ROI_MINROISIZE_KEY, &dMinSize);
    QString strOffset = QStringLiteral("0");
    pSet->getValue(kUseBkgOffsetKey, &strOffset);
    oInfo.dThresholdPercent = dEdge;
    oInfo.dLowerLimitMultiple = dLower;
    oInfo.dMinSize = dMinSize;
    // Text that is not a decimal number converts to 0 and so switches the offset off; any other
    // number than 0 switches it on.
    oInfo.bUseBkgOffset = strOffset.toInt(nullptr, 10) != 0;
    // A set holds neither "Replace ROIs" nor the modified flag: both stay as they are.
    oInfo.bReplaceROIs = m_pRemoveRoisChkBox->isChecked();
    oInfo.bWidgetFlag = m_bParamsModified;
    setMeasROISettings(&oInfo);
    // The zero delay lets this handler finish, and the view and its section go away, before the
    // request runs from the event loop.
    if (m_pAutoPreviewChkBox->isChecked())
        QTimer::singleShot(0, this, &MeasAutoROISettingsWidget::shootCreateAutoROI);
}

bool MeasAutoROISettingsWidget::requireSetName(const QString& strName, const QString& strTitle,
                                               const QString& strMessage)
{
    if (!strName.isEmpty())
        return true;
    tell(this, strTitle, strMessage);
    m_pSavedMeasROISettingsCB->setFocus();
    return false;
}

// Shared by load and delete. The result comes from pView, and both callers keep the view alive for
// as long as they use the section.
CPLSection* MeasAutoROISettingsWidget::findSavedSet(CPLSettingsFileWrapper* pView, const QString& strName,
                                                    const QString& strTitle, const QString& strMissingLog)
{
    CPLSection* pSet = pView->getSectionByMenuName(strName);
    if (!pSet) {
        postLogEntry(strMissingLog.arg(QString::fromLatin1(strName.toLatin1())), 2);
        tell(this, strTitle, tr("No information found for the selected item. See log for details"));
    }
    return pSet;
}

// Saves the shown settings under the typed name. An existing name is overwritten without a
// question; a new one gets its own section, which is filled first and then handed to the user's
// preferences.
void MeasAutoROISettingsWidget::onClickSave()
{
    const QString strName = m_pSavedMeasROISettingsCB->currentText().trimmed();
    const QString strTitle = tr("Saving Auto ROI parameters...");
    if (!requireSetName(strName, strTitle, tr("'Save As' name not specified. Please specify the same")))
        return;
    if (!isStorableName(strName)) {
        tell(this, strTitle, tr("The name may not hold '#' or characters outside Latin-1. Please specify another name"));
        m_pSavedMeasROISettingsCB->setFocus();
        return;
    }
    std::unique_ptr<CPLSettingsFileWrapper> pView(getSettingsFileLoaded(nullptr));
    // Asked for separately because the view only looks sets up, while changes have to go to the
    // user object.
    CPLPreferenceUser* pUser = getActiveUser(nullptr);
    if (!pView || !pUser)
        return;
    CPLSection* pExisting = pView->getSectionByMenuName(strName);
    // Set only for a new set, so it also serves below as the mark that a section still has to be
    // added.
    std::unique_ptr<CPLSection> pNew;
    CPLSection* pTarget = nullptr;
    if (!pExisting) {
        pNew = std::make_unique<CPLSection>();
        // The key identifies the section in the preferences and must be unused; the name is what
        // the chooser shows and what later lookups go by.
        pNew->setSectionKey(pView->getNextAvailableSectionName());
        pNew->setSectionName(strName);
        pTarget = pNew.get();
    } else {
        QString strKey;
        pExisting->getSectionKey(&strKey);
        // The view's section supplies only the key. The values go into the section the user object
        // returns for it, not into pExisting.
        pUser->getCustomSettingsSection(strKey, &pTarget);
        if (!pTarget)
            return;
    }
    tagAutoROIInfo oInfo;
    // Read from the controls at this moment, with the threshold cut to whole percent. The "Replace
    // ROIs" state is in the record but is not stored.
    getMeasROISettings(&oInfo);
    pTarget->addKeyValue(PLConstants::USER_PREFS_MEAS_AUTO_ROI_ROIEDGE_KEY, setNumber(oInfo.dThresholdPercent));
    pTarget->addKeyValue(PLConstants::USER_PREFS_MEAS_AUTO_ROI_LOWERLIMIT_KEY, setNumber(oInfo.dLowerLimitMultiple));
    pTarget->addKeyValue(PLConstants::USER_PREFS_MEAS_AUTO_ROI_MINROISIZE_KEY, setNumber(oInfo.dMinSize));
    pTarget->addKeyValue(kUseBkgOffsetKey, oInfo.bUseBkgOffset ? QStringLiteral("1") : QStringLiteral("0"));
    // The user's preferences take the set; they are written with the rest at log-out and exit.
    if (pNew) {
        if (pUser->addCustomSettingsSection(pNew.get()) == HXS_NO_PROBLEM) {
            // The user's preferences own the section from here on. When adding fails, pNew keeps
            // it and frees it on return.
            pNew.release();
        } else {
            postLogEntry(QStringLiteral("Error saving the contents to user preferences.."), 3);
            tell(this, strTitle, tr("Error while saving user preferences. See log for details"));
        }
    }
    // The view is dropped before the refresh builds its own from the changed sections.
    pView.reset();
    populateSavedAutoRoiSettings();
    m_pSavedSetsControl->setResultModifiedFlag(false);
    // Needed again although the refresh already updated the buttons, because the modified flag has
    // changed since.
    m_pSavedSetsControl->updateStatusOfButtons();
}

// Finds the set by name in a view, then uses its key to get the user's own section, which is
// removed from the preferences first and freed afterwards.
void MeasAutoROISettingsWidget::onClickDelete()
{
    const QString strName = m_pSavedMeasROISettingsCB->currentText().trimmed();
    const QString strTitle = tr("Save/Load Auto ROI parameters...");
    if (!requireSetName(strName, strTitle, tr("'Delete item' name is empty. Please select the name...")))
        return;
    std::unique_ptr<CPLSettingsFileWrapper> pView(getSettingsFileLoaded(nullptr));
    CPLPreferenceUser* pUser = getActiveUser(nullptr);
    if (!pView || !pUser)
        return;
    CPLSection* pSet = findSavedSet(pView.get(), strName, tr("Deleting saved auto ROI parameters..."),
                                    QStringLiteral("Unable to find the specified section [%1] in user preferences..."));
    if (!pSet)
        return;
    QString strKey;
    // The key is the link between the view and the user's list; pSet itself is not what gets
    // removed.
    pSet->getSectionKey(&strKey);
    CPLSection* pOwn = nullptr;
    if (pUser->getCustomSettingsSection(strKey, &pOwn) != HXS_NO_PROBLEM || !pOwn) {
        postLogEntry(tr("Unexpected error while getting the customized user section for key:%1..").arg(strKey), 3);
        tell(this, strTitle, tr("Error while deleting user preferences. See log for details"));
    } else if (pUser->removeCustomSettingsSection(pOwn) != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("Unexpected error while deleting the customized user section of preferences.."), 3);
        tell(this, strTitle, tr("Error while deleting user preferences. See log for details"));
    } else {
        // The user's list no longer holds the section: it is ours to free.
        delete pOwn;
    }
    pView.reset();
    populateSavedAutoRoiSettings();
    m_pSavedSetsControl->updateStatusOfButtons();
}
