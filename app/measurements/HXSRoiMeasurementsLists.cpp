// The ROI Measurements window and the active user's column lists: setting the window up for the
// user, the measurement-type chooser, and the reactions to the column configuration dialog.

#include "measurements/HXSRoiMeasurementsDlg.h"

#include "measconfig/HXSGenConfigurationPalette.h"
#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementListFiles.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include <QCloseEvent>

#include <algorithm>

namespace {

// Drops the message when getLogObject gives null, so callers can warn without first checking that
// a log exists.
void logWarning(const QString& strMessage)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strMessage, QString(), 0, QString(), 2, false);
}

/// Selects \a strText in \a pBox, the whole text ignoring case (no item current when none).
void selectText(QComboBox* pBox, const QString& strText)
{
    pBox->setCurrentIndex(pBox->findText(strText, Qt::MatchFixedString));
}

/// Selects \a strText in \a pBox letter for letter.
void selectExactly(QComboBox* pBox, const QString& strText)
{
    pBox->setCurrentIndex(pBox->findText(strText, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

// The argument is ignored; the user comes from the preferences. The order matters: the list file
// paths are set first, then the files are completed, then the choosers are filled from them, then
// the widths and the remembered type are read back, and the columns are built last from all of
// that.
void CHXSROIMeasurementsDlg::setMeasurementsDlg(const QString&)
{
    loadGridROIDetails(false);
    const QString strUser = CHXPreference::getActiveUserName();
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    // Stays empty when there is no active user, when the ID is refused, or when no folder is
    // returned. The steps below test this string, not the user, to decide whether list files may
    // be created.
    QString strFolder;
    if (!strUser.isEmpty() && pUser) {
        // The user ID becomes a folder name: it must stay one component of the profiles folder.
        if (!hxformats::isSafePathComponent(strUser))
            logWarning(QStringLiteral("The user ID %1 cannot name a folder; its column lists are not used").arg(strUser));
        else
            pUser->getRoiFolderForUser(strUser, &strFolder);
    }

    // The three paths are replaced together or not at all. Without a folder they keep pointing at
    // the files of the user set up before.
    if (!strFolder.isEmpty()) {
        m_strUserListFile = strFolder + QStringLiteral("/ROIMeasurements.txt");
        m_strVolumetricListFile = strFolder + QStringLiteral("/VolumetricDataROIMeasurements.txt");
        m_strSourceVoxelsListFile = strFolder + QStringLiteral("/SourceVoxelsROIMeasurements.txt");
    }

    loadClickAttibsForCurntUser();
    m_pClickAttributesCB->clear();
    m_pClickAttributesCB->addItems(gstrClickAttribsCBList);

    // The smaller of the two limits bounds the loops over gsRoiMeasurements here and is also
    // passed to the list file functions. Rows below kMeasSelectedAtStart are not reset and keep
    // their selection and width.
    const int nCount = std::min(giMaxMeasurementColums, kMeasCatalogueRows);
    for (int id = kMeasSelectedAtStart; id < nCount; ++id) {
        gsRoiMeasurements[id].nSelected = 0;
        gsRoiMeasurements[id].nColumnWidth = kMeasDefaultColumnWidth;
        m_iUserListColumn[id] = 0;
    }

    QString strUnit = globalMeasurementUnit();
    // The remembered type and the chooser selection below both use the shorter name, so the
    // renaming has to come before either of them.
    if (strUnit.compare(QLatin1String("NTF Efficiency"), Qt::CaseInsensitive) == 0)
        strUnit = QStringLiteral("Efficiency");

    if (!strFolder.isEmpty()) {
        // Creates the file, or completes it without losing a list, width or remembered type; a
        // file that cannot be read is left alone.
        measlists::ensureUserListFile(m_strUserListFile, nCount, strUnit);
        measlists::ensure3DListFile(m_strVolumetricListFile, false);
        measlists::ensure3DListFile(m_strSourceVoxelsListFile, true);
        // Must follow the two calls that ensure the 3D list files, since it reads one of those
        // files.
        load3DROIMeasurementTypesFromFile(current3DListFile());
        load3DROIMeasurements(true);
        // The chooser is emptied first because this setup can run again for another user;
        // otherwise the earlier user's lists would remain. The kNone entry is added before the
        // file's lists and so stands at index 0.
        m_pMeasurementsTypesCB->clear();
        m_pMeasurementsTypesCB->addItem(kNone);
        loadMeasurementsTypesComboFromFile(m_strUserListFile);
    } else {
        // Without an active user no list file is created or verified: the file of the user set up
        // last (none before the first) only gains the widths and the remembered type it lacks.
        measlists::completeUserListFile(m_strUserListFile, nCount, strUnit);
    }

    // The unit is the fallback type, used when there is no list file, when it cannot be loaded, or
    // when it has no "Measurement Controls" section.
    QString strType = strUnit;
    CPLClickInfo oRecord;
    if (!m_strUserListFile.isEmpty() && oRecord.loadClickInfo(m_strUserListFile, false) == HXS_NO_PROBLEM) {
        QString strWidths;
        if (oRecord.getValue(QStringLiteral("Column Widths"), QStringLiteral("Widths"), &strWidths) == HXS_NO_PROBLEM) {
            const QList<int> lstWidths = measlists::parseWidths(strWidths);
            // The stored list may be shorter or longer than the table. With three stored widths
            // only rows 0 to 2 change and the others keep the width they had; widths beyond nCount
            // are ignored.
            for (int id = 0; id < lstWidths.size() && id < nCount; ++id)
                gsRoiMeasurements[id].nColumnWidth = lstWidths.at(id);
        }
        if (oRecord.isSectionPresent(QStringLiteral("Measurement Controls"))) {
            // Cleared so that a section without a readable type does not silently select the unit
            // instead.
            strType.clear();
            oRecord.getValue(QStringLiteral("Measurement Controls"), QStringLiteral("Measurement Type"), &strType);
        }
    }
    {
        // Keeps the selection from notifying connected slots. The columns for the type are loaded
        // once, by the explicit call at the end, after the click attribute and dimension choosers
        // have been reset.
        const QSignalBlocker blocker(m_pMeasurementsTypesCB);
        selectText(m_pMeasurementsTypesCB, strType);
    }

    addColumnsAccordingtoClickAttributesSettings(kNone);
    addColumnsAccordingtoROIDimentionsSettings(kNone);
    selectExactly(m_pClickAttributesCB, kNone);
    selectExactly(m_pROIDimensionsCB, kNone);
    onMeasurmentsTypesComboActivate(strType);
}

// Starts from an empty record, so the lists already in the file are not read here. Does nothing
// until setMeasurementsDlg has found a folder for a user.
void CHXSROIMeasurementsDlg::createPredefinedLists()
{
    if (m_strUserListFile.isEmpty())
        return;
    CPLClickInfo oRecord;
    measlists::addPredefinedLists(oRecord);
    if (oRecord.saveClickInfo(m_strUserListFile) != HXS_NO_PROBLEM)
        logWarning(QStringLiteral("The column list file %1 could not be written").arg(m_strUserListFile));
}

// Only appends. The caller has to clear the chooser and add kNone beforehand, or the names would
// be listed twice.
void CHXSROIMeasurementsDlg::loadMeasurementsTypesComboFromFile(QString strPath)
{
    m_pMeasurementsTypesCB->addItems(measlists::listNames(strPath));
}

// Null while no palette is open: onClickConfigBtn creates it and onCloseConfigDlg resets the
// pointer, so callers must check the result.
CHXSGenConfigurationPalette* CHXSROIMeasurementsDlg::configurationDialog() const
{
    return m_pGenConfigPalette;
}

CHXS3DROIConfigurationDialog* CHXSROIMeasurementsDlg::configuration3DDialog() const
{
    return m_p3DConfigDialog;
}

void CHXSROIMeasurementsDlg::open3DConfigDialog()
{
    if (!m_p3DConfigDialog) {
        auto* pDialog = new CHXS3DROIConfigurationDialog(this, "", false, Qt::WindowFlags());
        // Qt deletes the dialog once it closes, so a pointer to it must not be kept beyond that.
        pDialog->setAttribute(Qt::WA_DeleteOnClose);
        m_p3DConfigDialog = pDialog;
        // These connections are matched as text at run time. Renaming a signal or slot, or
        // changing its parameters, still compiles but leaves the connection unmade.
        connect(pDialog, SIGNAL(aboutToClose(QCloseEvent*, QString)), this, SLOT(onClose3DROIConfigDlg(QCloseEvent*, QString)));
        connect(pDialog, SIGNAL(userListSelectionChanged(QString, QString)), this,
                SLOT(onChangeUserList3DROIConfigDlg(QString, QString)));
        connect(pDialog, SIGNAL(addNewUserList(QString)), this, SLOT(onAddNew3DROIUserList(QString)));
        connect(pDialog, SIGNAL(userListNameChanged(QString)), this, SLOT(on3DROIUserListNameChange(QString)));
        connect(pDialog, SIGNAL(removeUserList(QString)), this, SLOT(onRemove3DROIUserList(QString)));
        connect(pDialog, SIGNAL(columnPositionChanged(QString)), this, SLOT(on3DROIColumnPositionChanged(QString)));
        connect(pDialog, SIGNAL(columnSelectionChanged(QString)), this, SLOT(on3DROIColumnSelectionChanged(QString)));
    }
    const int nColumns = m_p3DROIMeasTW->columnCount();
    // Read before kCustomized is added: an empty combo box makes its first added item current, and
    // the dialog would then be given kCustomized instead of an empty name.
    const QString strCurrent = m_p3DROIMeasurementsTypesCB->currentText();
    const int nItems = m_p3DROIMeasurementsTypesCB->count();
    // Looks at the last entry only, so repeated clicks do not pile up kCustomized entries at the
    // end.
    if (nItems == 0 || m_p3DROIMeasurementsTypesCB->itemText(nItems - 1).compare(kCustomized, Qt::CaseInsensitive) != 0)
        m_p3DROIMeasurementsTypesCB->addItem(kCustomized);
    const int nType = get3DROIDataType();
    // Set up at every click, also while shown: the data type, and with it the list file, may have
    // changed since the dialog opened.
    if (nType == VOLUMETRIC_DATA || nType == SOURCE_VOXELS)
        m_p3DConfigDialog->setConfigDilg(current3DListFile(), strCurrent, nColumns, static_cast<DATA_TYPE>(nType));
    m_p3DConfigDialog->show();
}

// Serves both dialogs: the 3D tab has its own, and the other tabs share the palette. The palette
// is created at the first click and reused until it closes.
void CHXSROIMeasurementsDlg::onClickConfigBtn()
{
    if (currentTabPage() == m_p3DROIMeasTab) {
        open3DConfigDialog();
        return;
    }
    if (!m_pGenConfigPalette) {
        auto* pDialog = new CHXSGenConfigurationPalette(this, "", false, Qt::WindowFlags());
        pDialog->setAttribute(Qt::WA_DeleteOnClose);
        m_pGenConfigPalette = pDialog;
        connect(pDialog, SIGNAL(aboutToClose(QCloseEvent*, QString)), this, SLOT(onCloseConfigDlg(QCloseEvent*, QString)));
        connect(pDialog, SIGNAL(userListSelectionChanged(QString, QString)), this,
                SLOT(onUserListSelectionChanged(QString, QString)));
        connect(pDialog, SIGNAL(addNewUserList(QString)), this, SLOT(onAddNewUserList(QString)));
        connect(pDialog, SIGNAL(userListNameChanged(QString)), this, SLOT(onUserListNameChange(QString)));
        connect(pDialog, SIGNAL(removeUserList(QString)), this, SLOT(onRemoveUserList(QString)));
    }
    loadClickAttibsForCurntUser();
    const int nColumns = m_pROIMeasTW->columnCount();
    m_pGenConfigPalette->setConfForMeasurments();
    m_pGenConfigPalette->setSelectionLabelFunction(tr("Available Items"));
    m_pGenConfigPalette->setSelectedLabelFunction(tr("Selected Items"));
    m_pGenConfigPalette->setRetiredLabelFunction(tr("Retired Items"));
    const int nItems = m_pMeasurementsTypesCB->count();
    if (nItems == 0 || m_pMeasurementsTypesCB->itemText(nItems - 1).compare(kCustomized, Qt::CaseInsensitive) != 0)
        m_pMeasurementsTypesCB->addItem(kCustomized);
    // The palette edits one named list. If no type is chosen, or if a click attribute or ROI
    // dimension is, the columns shown are not simply such a list, so editing starts from
    // kCustomized with the other two choosers at kNone. With type "Efficiency" and both others at
    // kNone, "Efficiency" stays selected.
    if (m_pMeasurementsTypesCB->currentText().compare(kNone, Qt::CaseInsensitive) == 0
        || m_pClickAttributesCB->currentText().compare(kNone, Qt::CaseInsensitive) != 0
        || m_pROIDimensionsCB->currentText().compare(kNone, Qt::CaseInsensitive) != 0) {
        selectExactly(m_pMeasurementsTypesCB, kCustomized);
        selectExactly(m_pClickAttributesCB, kNone);
        selectExactly(m_pROIDimensionsCB, kNone);
    }
    // The choosers stay locked while the palette is open, so the list cannot change underneath it.
    // onCloseConfigDlg unlocks them.
    m_pMeasurementsTypesCB->setEnabled(false);
    m_pClickAttributesCB->setEnabled(false);
    m_pROIDimensionsCB->setEnabled(false);
    // A further click while the palette is shown does not load the list again, which would replace
    // what the user is editing.
    if (!m_pGenConfigPalette->isVisible())
        m_pGenConfigPalette->setConfigDilg(m_strUserListFile, m_pMeasurementsTypesCB->currentText(), nColumns);
    m_pGenConfigPalette->show();
}

// The columns of the newly selected list are loaded before the measurement values are filled in,
// and the order given by the dialog is applied last, to the finished table.
void CHXSROIMeasurementsDlg::onUserListSelectionChanged(QString strListName, QString strColumnNames)
{
    selectText(m_pMeasurementsTypesCB, strListName);
    loadMeasurementColumns();
    loadMeasurementInfo(m_pROIMeasTW);
    loadKineticMeasurementInfo();
    loadVexaMeasurementInfo();
    rearrangeColumnsAccordingToConfigDlg(strColumnNames);
}

// The new list goes to the end of the chooser, behind the kCustomized entry that onClickConfigBtn
// put there. onCloseConfigDlg allows for this position.
void CHXSROIMeasurementsDlg::onAddNewUserList(QString strListName)
{
    m_pMeasurementsTypesCB->addItem(strListName);
    selectText(m_pMeasurementsTypesCB, strListName);
    onMeasTypeCBForGridROIChanged(strListName);
}

void CHXSROIMeasurementsDlg::onUserListNameChange(QString strListName)
{
    selectText(m_pMeasurementsTypesCB, strListName);
}

void CHXSROIMeasurementsDlg::onRemoveUserList(QString strListName)
{
    // A name that is not listed gives -1 and is ignored.
    const int nIndex = m_pMeasurementsTypesCB->findText(strListName, Qt::MatchFixedString);
    if (nIndex >= 0)
        m_pMeasurementsTypesCB->removeItem(nIndex);
}

void CHXSROIMeasurementsDlg::onCloseConfigDlg(QCloseEvent* pEvent, QString strListName)
{
    // Removes at most one entry and returns at once, because the indexes behind it have shifted.
    auto removeFirstCustomized = [this](int nEnd) {
        for (int i = 0; i < nEnd; ++i) {
            if (m_pMeasurementsTypesCB->itemText(i).compare(kCustomized, Qt::CaseInsensitive) == 0) {
                m_pMeasurementsTypesCB->removeItem(i);
                return;
            }
        }
    };
    // Leaves out the last entry, so a kCustomized at the very end survives this pass. With None,
    // A, Customized, B the pass checks indexes 0 to 2 and removes index 2; with None, A,
    // Customized it removes nothing.
    removeFirstCustomized(m_pMeasurementsTypesCB->count() - 1);
    m_pGenConfigPalette = nullptr;
    selectText(m_pMeasurementsTypesCB, strListName);
    // When the dialog closes on a named list, a kCustomized entry still at the end goes too. The
    // name is selected again because removing an entry can change the current one. If the dialog
    // closes on kCustomized, that entry stays selectable.
    if (strListName.compare(kCustomized, Qt::CaseInsensitive) != 0) {
        removeFirstCustomized(m_pMeasurementsTypesCB->count());
        selectText(m_pMeasurementsTypesCB, strListName);
    }
    m_pMeasurementsTypesCB->setEnabled(true);
    m_pClickAttributesCB->setEnabled(true);
    m_pROIDimensionsCB->setEnabled(true);
    // Uses the chooser's own text, so the grid follows what is really selected, even if
    // strListName was not found.
    onMeasTypeCBForGridROIChanged(m_pMeasurementsTypesCB->currentText());
    if (pEvent)
        pEvent->accept();
}
