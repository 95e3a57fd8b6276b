// The Preferences dialog's "General" and "Options" pages: the general settings of the user's
// section "General User Setting", the label set and the default units.

#include "hxtoolkit/dialogs/CHXSPreference.h"
#include "hxtoolkit/dialogs/CHXSPreferenceRules.h"

#include "ui_CHXSPreference.h"

#include "hxtoolkit/camera/HXCameraChoices.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLLabelDataSet.h"
#include "hxformats/records/PLSection.h"

#include <QSignalBlocker>

using namespace HXSGlobalConstants;

namespace {

// The shared SCustomizeInfo of the application settings sits between the user's section and the
// widgets. loadGeneralSettings fills it from the section, setCustomizeToolStates shows it, and
// saveCustomizeToolStates takes the widgets' values back into it and then calls
// updateGeneralUserSetting. The combo boxes must be filled by fillGeneralCombos before a state is
// shown, since selecting an entry needs the entry to exist. Changes in the widgets reach the
// shared settings just through the save.
const QString kGeneralSection = QStringLiteral("General User Setting");

} // namespace

// Fills the lists without selecting stored values, which is left to setCustomizeToolStates. It
// adds to whatever the boxes hold and does not clear them, so a second call would double the
// entries.
void CHXSPreference::fillGeneralCombos()
{
    Ui::CHXSPreference& u = *m_pUi;
    u.m_pLabelCB->hide();
    // One loop serves three lists, so each of the three unit arrays needs at least five entries.
    for (int i = 0; i < 5; ++i) {
        u.m_pCountTagBox->addItem(g_strCountsUnit[i]);
        u.m_pPhotonTagBox->addItem(g_strPhotonUnit[i]);
        u.m_pEfficiencyTagBox->addItem(g_strEfficiencyUnit[i]);
    }
    u.m_pCountTagBox->setCurrentIndex(0);
    u.m_pPhotonTagBox->setCurrentIndex(0);
    u.m_pEfficiencyTagBox->setCurrentIndex(0);
    for (CPLLabelDataSet* pSet : CPLPreferenceUser::m_pLabelDataSetList) {
        // Empty slots are skipped, so a row in the box need not equal the position in the list: if
        // slot 1 is null, the set in slot 2 appears in row 1.
        if (!pSet)
            continue;
        QString strName;
        pSet->getLabelName(&strName);
        u.m_pLabelCB->addItem(strName);
    }
    u.m_pUnitsCB->addItem(hxprefs::unitItemText(PLConstants::strIntensityCalibrationValues[0]));
    u.m_pUnitsCB->addItem(hxprefs::unitItemText(PLConstants::strIntensityCalibrationValues[1]));
    // The rows follow the order of activityWindowStates(), which saveCustomizeToolStates uses to
    // turn the row back into a state.
    u.m_pShowActivityWnd->addItems(hxprefs::activityWindowStates());
}

// Reads the user's section straight into the shared settings. Without a user they stay as they
// are.
void CHXSPreference::loadGeneralSettings(CPLPreferenceUser* pUser)
{
    if (!pUser)
        return;
    CPLSection* pSection = nullptr;
    // A failed lookup is turned into a null section, so readGeneralSettings is called in that case
    // as well and sees null instead of a pointer left over from the lookup.
    if (pUser->getCustomSettingsSection(kGeneralSection, &pSection) != HXS_NO_PROBLEM)
        pSection = nullptr;
    hxprefs::readGeneralSettings(pSection, *CHXPreference::getSettings()->getCustomizeInfo());
}

// Copies the shared settings into the widgets. It does not read the user's section, so
// loadGeneralSettings has to run first when the user changes.
void CHXSPreference::setCustomizeToolStates()
{
    Ui::CHXSPreference& u = *m_pUi;
    const SCustomizeInfo& info = *CHXPreference::getSettings()->getCustomizeInfo();
    u.m_pDockAreaButtonGroup->setChecked(info.m_bDockToolPanel);
    // The group is hidden but still carries the docking flag, which the save reads back from it.
    u.m_pDockAreaButtonGroup->hide();
    u.m_pLeftRadio->setChecked(info.m_bDockLeft);
    u.m_pRightRadio->setChecked(!info.m_bDockLeft);
    u.m_pShowActivityWnd->setCurrentIndex(hxprefs::activityWindowIndex(info.m_strShowActivityBar));
    u.m_pColorCheckBox->setChecked(info.m_bSaveColors);
    u.m_pFolderCheckBox->setChecked(info.m_bSaveDiskPaths);
    u.m_pWindowSizeCheckBox->setChecked(info.m_bSaveWindowDetails);
    u.m_pSaveListCheckBox->setChecked(info.m_bSaveFileList);
    u.m_pTransIllumChkBtn->setChecked(info.m_bTransIllumLocation);
    {
        // The box is set silently and the signal is emitted once by hand below, so listeners get
        // the value even when the check state did not change.
        const QSignalBlocker oBlock(u.m_pAdvancedOptionCheckBox);
        u.m_pAdvancedOptionCheckBox->setChecked(info.m_bAdvancedOption);
    }
    emit advancedOptionChanged(info.m_bAdvancedOption);
    u.m_pSaveFloatCorrected->setChecked(info.m_bSaveFloatCorrectedImage);
    // The list size can be edited just while the file list is saved; onClickSaveList keeps to the
    // same rule when the user clicks.
    u.m_pMRUSpinBox->setEnabled(info.m_bSaveFileList);
    u.m_pMRUSpinBox->setValue(info.m_nMRUSize);
    u.m_pWinWidthSpinBox->setValue(info.m_nWindowPrefWidthInPercent);
    u.m_pWinHeightSpinBox->setValue(info.m_nWindowPrefHeightInPercent);
    updateComboWidget(u.m_pPhotonTagBox, info.m_strPhoton);
    updateComboWidget(u.m_pCountTagBox, info.m_strCount);
    updateComboWidget(u.m_pEfficiencyTagBox, info.m_strEfficiency);
    u.m_pIndividualColorScaleChkBox->setChecked(info.m_bIndividualColorScale);
}

// Writes directly into the shared settings, so code reading them sees the new values at once.
void CHXSPreference::saveCustomizeToolStates()
{
    Ui::CHXSPreference& u = *m_pUi;
    SCustomizeInfo& info = *CHXPreference::getSettings()->getCustomizeInfo();
    info.m_bDockToolPanel = u.m_pDockAreaButtonGroup->isChecked();
    // The side is taken over just when docking is on; with docking off, the side chosen earlier is
    // kept.
    if (info.m_bDockToolPanel)
        info.m_bDockLeft = u.m_pLeftRadio->isChecked();
    const int nActivity = u.m_pShowActivityWnd->currentIndex();
    // Without a selection the index is -1, and the stored state is kept instead of reading outside
    // the list.
    if (nActivity >= 0 && nActivity < hxprefs::activityWindowStates().size())
        info.m_strShowActivityBar = hxprefs::activityWindowStates().at(nActivity);
    info.m_bSaveColors = u.m_pColorCheckBox->isChecked();
    info.m_bSaveDiskPaths = u.m_pFolderCheckBox->isChecked();
    info.m_bSaveWindowDetails = u.m_pWindowSizeCheckBox->isChecked();
    info.m_nMRUSize = u.m_pMRUSpinBox->value();
    info.m_bSaveFileList = u.m_pSaveListCheckBox->isChecked();
    info.m_nWindowPrefWidthInPercent = u.m_pWinWidthSpinBox->value();
    info.m_nWindowPrefHeightInPercent = u.m_pWinHeightSpinBox->value();
    info.m_bTransIllumLocation = u.m_pTransIllumChkBtn->isChecked();
    info.m_bAdvancedOption = u.m_pAdvancedOptionCheckBox->isChecked();
    emit advancedOptionChanged(info.m_bAdvancedOption);
    CHXPreference::setTransIllumOption(info.m_bTransIllumLocation);
    info.m_bIndividualColorScale = u.m_pIndividualColorScaleChkBox->isChecked();
    info.m_strCount = u.m_pCountTagBox->currentText();
    info.m_strPhoton = u.m_pPhotonTagBox->currentText();
    info.m_strEfficiency = u.m_pEfficiencyTagBox->currentText();
    info.m_bSaveFloatCorrectedImage = u.m_pSaveFloatCorrected->isChecked();
    // Comes last, when all the fields above hold the values of the page.
    updateGeneralUserSetting();
}

void CHXSPreference::onClickSaveList()
{
    m_pUi->m_pMRUSpinBox->setEnabled(m_pUi->m_pSaveListCheckBox->isChecked());
}

// Puts 55 percent width and 65 percent height in the spin boxes; the settings take them over in
// saveCustomizeToolStates.
void CHXSPreference::onDefaultPushBtnClicked()
{
    m_pUi->m_pWinWidthSpinBox->setValue(55);
    m_pUi->m_pWinHeightSpinBox->setValue(65);
}
