// The image label dialog: setting up for a click, the rows of label widgets and the comment menus.
// Writing the labels back lives in CHXSImageInfoDialogWrite.cpp, the preset labels in
// CHXSImageInfoDialogPresets.cpp.

#include "dialogs/CHXSImageInfoDialog.h"

#include "ui_CHXSImageInfoDialog.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLLabelDataSet.h"
#include "hxformats/records/PLPreferenceKey.h"
#include "hxformats/records/PLPreferenceKeyList.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxformats/util/PLUtility.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>

namespace hxapp {

// Shortens a comment to one line for its menu entry. Both kinds of line break are looked for,
// since a value holds '+' as stored but a real newline once onSelLabelSet has shown it. For
// example "liver+day 3" becomes "liver...", a text of 20 characters stays whole, and one of 21
// keeps its first 20 plus the dots.
QString imageLabelMenuText(const QString& strValue)
{
    const int nBreak = strValue.indexOf(QLatin1Char('\n'));
    if (nBreak >= 0)
        return strValue.left(nBreak) + QStringLiteral("...");
    const int nPlus = strValue.indexOf(QLatin1Char('+'));
    if (nPlus >= 0)
        return strValue.left(nPlus) + QStringLiteral("...");
    if (strValue.size() <= 20)
        return strValue;
    return strValue.left(20) + QStringLiteral("...");
}

// Reads the semicolon list that displayedKeyText writes, taking at most nMax names.
// "Group;Animal;" gives two names: after the last semicolon the rest is empty and the loop ends.
// An empty name in the middle is kept, so "A;;B" gives three entries.
QStringList splitDisplayedKeys(QString strText, int nMax)
{
    QStringList lstNames;
    for (int i = 0; i < nMax && !strText.isEmpty(); ++i) {
        const int nSemicolon = strText.indexOf(QLatin1Char(';'));
        if (nSemicolon < 0) {
            lstNames.append(strText);
            strText.clear();
        } else {
            lstNames.append(strText.left(nSemicolon));
            strText = strText.mid(nSemicolon + 1);
        }
    }
    return lstNames;
}

// Writes the ticked names in row order, each followed by a semicolon: A, B, C with ticks true,
// false, true give "A;C;". When the lists differ in length, the surplus of the longer one is
// ignored.
QString displayedKeyText(const QStringList& lstNames, const QList<bool>& lstTicked)
{
    QString strText;
    for (int i = 0; i < lstNames.size() && i < lstTicked.size(); ++i) {
        if (lstTicked.at(i))
            strText += lstNames.at(i) + QLatin1Char(';');
    }
    return strText;
}

// Decides between the two kinds of row: these keys get a multi-line text field with a menu button,
// others an editable combo box. onSelLabelSet, arrangeControls and showCommentsMenu must agree on
// it, because the buttons are counted by these rows.
bool isCommentLabelKey(const QString& strKey)
{
    return strKey.compare(QLatin1String("Comment1"), Qt::CaseInsensitive) == 0 ||
           strKey.compare(QLatin1String("Comment2"), Qt::CaseInsensitive) == 0;
}

} // namespace hxapp

namespace {

/// The label-set name of a record section: the part before any '#', trimmed, with the earlier
/// default name read as today's.
QString labelSetNameOf(CPLSection* pSection)
{
    QString strName;
    pSection->getSectionName(&strName, false);
    return updateLabelSetName(strName.trimmed());
}

/// The section of \a pRecord with \a strKey; when missing it is first copied from the dataset's
/// acquisition record. The copy's status other than 0 and 38 goes to \a pStatus.
CPLSection* sectionOrCopy(CHXSDataset* pDataset, CPLClickInfo* pRecord, const QString& strKey, int* pStatus)
{
    *pStatus = HXS_NO_PROBLEM;
    if (CPLSection* pSection = (*pRecord)[strKey])
        return pSection;
    // Null with status 0 means that there was no dataset to copy from, so callers test the pointer
    // as well as the status.
    if (!pDataset)
        return nullptr;
    const ESTATUS eCopy = pDataset->copyToAnalysedClickInfo(strKey, false);
    if (eCopy != HXS_NO_PROBLEM && eCopy != HXS_ALREADY_PRESENT) {
        *pStatus = eCopy;
        return nullptr;
    }
    // Relies on pRecord being the analysed record of pDataset, which is what both callers pass.
    return (*pRecord)[strKey];
}

CHXSChildWindow* activeDataWindow()
{
    CHXSApplication* pApp = getApp();
    return pApp ? pApp->getActiveChildWindow() : nullptr;
}

} // namespace

CHXSCheckBox::CHXSCheckBox(QWidget* pParent, const char* pszName)
    : QCheckBox(QString::fromLatin1(pszName ? pszName : ""), pParent)
    , m_pParentWidget(pParent)
{
}

CHXSImageInfoDialog::CHXSImageInfoDialog(QWidget* pParent, const char* pszName, bool, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
    , m_pUi(std::make_unique<Ui::CHXSImageInfoDialog>())
{
    // The caller sets the modality; the dialog only keeps its name.
    setObjectName(pszName ? QString::fromLatin1(pszName) : QStringLiteral("CHXSImageInfoDlg"));
    m_pUi->setupUi(this);
    setFont(getMACDefaultFont());

    m_pUi->m_pOKButton->setText(tr("OK"));
    // Return in a label's box accepts the labels, as OK does.
    m_pUi->m_pOKButton->setDefault(true);
    m_pUi->m_pCancelButton->setText(tr("Cancel"));
    m_pUi->m_pUserIDLabel->setText(tr("UserID:"));
    m_pUi->m_pLabelSetLabel->setText(tr("Label Set:"));
    m_pUi->m_pApplyToSeqCheck->setText(tr("&Apply To Sequence"));
    m_pUi->m_pApplyToSeqCheck->setChecked(false);
    m_pUi->m_pLabelSetCombo->hide();
    m_pUi->m_pLabelSetLabel->hide();

    // activated is emitted only for a choice by the user, so the setCurrentIndex calls in
    // onSelUserID do not start it again. These connects are matched by text at run time: a renamed
    // slot still compiles but is no longer reached.
    connect(m_pUi->m_pUserIDCombo, SIGNAL(activated(int)), this, SLOT(onSelUserID(int)));
    connect(m_pUi->m_pOKButton, SIGNAL(clicked()), this, SLOT(onOK()));
    connect(m_pUi->m_pCancelButton, SIGNAL(clicked()), this, SLOT(onCancel()));
    connect(m_pUi->m_pDeleteLabelName, SIGNAL(clicked()), this, SLOT(onClickDelete()));
    connect(m_pUi->m_pAddLabelName, SIGNAL(clicked()), this, SLOT(onClickLoad()));
    connect(m_pUi->m_pSaveLabelName, SIGNAL(clicked()), this, SLOT(onClickSave()));
    connect(m_pUi->m_pPresetLabelNamesCombo, SIGNAL(editTextChanged(const QString&)), this,
            SLOT(onLabelContentChanged(const QString&)));

    m_pUi->m_pPresetLabelNamesCombo->setEditable(true);
    m_pUi->m_pPresetLabelNamesCombo->setInsertPolicy(QComboBox::NoInsert);
    m_pUi->m_pPresetLabelNamesCombo->setDuplicatesEnabled(false);

    m_pPresetLabelsControl = new CHXSResultsTabControl(this, m_pUi->m_pPresetLabelNamesCombo,
                                                       m_pUi->m_pDeleteLabelName, m_pUi->m_pAddLabelName,
                                                       m_pUi->m_pSaveLabelName);
    m_pPresetLabelsControl->blockButtonTextChange(true);
    m_pPresetLabelsControl->setTags(QStringLiteral("LABELS_"), QStringLiteral("LABELS"));
    m_strPresetLabelsFile = CHXPreference::getUserProfileDirPath() + QStringLiteral("/PresetImageLabels.txt");
    m_pPresetLabelsControl->setSettingFileName(m_strPresetLabelsFile);
    m_pPresetLabelsControl->setResultModifiedFlag(false);
    populateSavedPresetLabelSettings();
    // Filling the preset combo box can change its text, and that signal sets the modified flag
    // through onLabelContentChanged. The flag is therefore cleared again before the buttons are
    // updated.
    m_pPresetLabelsControl->setResultModifiedFlag(false);
    m_pPresetLabelsControl->updateStatusOfButtons();

    m_pComments1Menu = new QMenu(this);
    m_pComments2Menu = new QMenu(this);
}

CHXSImageInfoDialog::~CHXSImageInfoDialog()
{
    // The rows and buttons are deleted while the dialog still exists, which takes them off its
    // list of children, so QObject does not delete them a second time.
    deleteArrays();
    qDeleteAll(m_oCommentButtons);
    m_oCommentButtons.clear();
    qDeleteAll(m_oUserDataList);
    m_oUserDataList.clear();
    delete m_pPresetLabelsControl;
}

bool CHXSImageInfoDialog::verifyCurrentActiveWindow()
{
    return CHXSDataset::getDataset(m_strClickNumber) != nullptr;
}

// Prepares the dialog for one click and builds its rows, so it has to run before the dialog is
// shown. An empty click number is refused before anything changes; after that the pointers of the
// previous click are dropped first, so a later failure does not leave them set.
ESTATUS CHXSImageInfoDialog::initDialog(QString strClickNumber)
{
    if (strClickNumber.isEmpty())
        return HXS_INVALID_POINTER;
    m_pAnalyzedClickInfo = nullptr;
    m_pActiveDataset = nullptr;
    if (strClickNumber.compare(m_strClickNumber, Qt::CaseInsensitive) != 0)
        m_bDialogDisplayed = false;
    m_strClickNumber = strClickNumber;
    // While an acquisition runs no dataset is looked up; both pointers stay null and the label
    // sets come from the users' preferences.
    if (!m_bAcqInProcess) {
        m_pActiveDataset = CHXSDataset::getDataset(strClickNumber);
        if (m_pActiveDataset)
            m_pAnalyzedClickInfo = m_pActiveDataset->getAnalyzedClickInfo();
    }

    CHXSChildWindow* pActive = activeDataWindow();
    // Without a dataset the choice is fixed to on. Without a window the box is only locked.
    // Otherwise it can be changed when the shown dataset belongs to a sequence, and a sequence
    // window turns it on.
    if (!m_pActiveDataset) {
        m_pUi->m_pApplyToSeqCheck->setEnabled(false);
        m_pUi->m_pApplyToSeqCheck->setChecked(true);
    } else if (!pActive) {
        m_pUi->m_pApplyToSeqCheck->setEnabled(false);
    } else {
        CHXSDataset* pShown = pActive->getDataset();
        m_pUi->m_pApplyToSeqCheck->setEnabled(pShown && pShown->isPartOfSequence());
        if (pActive->getIsSequenceWindow())
            m_pUi->m_pApplyToSeqCheck->setChecked(true);
    }

    const int nStatus = loadPreferenceData();
    if (nStatus != HXS_NO_PROBLEM)
        return static_cast<ESTATUS>(nStatus);

    // The corner goes to the screen's centre shifted by half the dialog's size.
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    if (pScreen) {
        const QPoint oCentre = pScreen->geometry().center();
        move(oCentre.x() + width() / 2, oCentre.y() - height() / 2);
    }
    return HXS_NO_PROBLEM;
}

// Rebuilds all users and their label sets, merges in the click's own labels and shows the result.
// m_iUserIndex has to be set before appendActiveUserDetails, which reads it, and the user list
// must be complete before the combo boxes are filled, since their indexes are positions in that
// list. An error returns before the combo boxes are touched, though the lists behind them are
// already replaced.
int CHXSImageInfoDialog::loadPreferenceData()
{
    qDeleteAll(m_oUserDataList);
    m_oUserDataList.clear();
    int nUsers = 0;
    if (CPLPreferenceManager* pManager = CHXPreference::getPreferenceManager())
        pManager->getUserCount(&nUsers);
    for (int u = 0; u < nUsers; ++u) {
        auto* pRecord = new tag_suserdata;
        const int nStatus = loadUserDetails(pRecord, u);
        if (nStatus != HXS_NO_PROBLEM) {
            delete pRecord;
            return nStatus;
        }
        m_oUserDataList.append(pRecord);
    }

    QString strUserID;
    if (m_pAnalyzedClickInfo) {
        int nStatus = HXS_NO_PROBLEM;
        CPLSection* pUserInput =
            sectionOrCopy(m_pActiveDataset, m_pAnalyzedClickInfo, PLConstants::USERINPUT_SECTION_KEY, &nStatus);
        if (nStatus != HXS_NO_PROBLEM)
            return nStatus;
        if (!pUserInput)
            return HXS_SECTION_NOT_FOUND;
        // The ID filed with the click decides which user is shown, even when another user is
        // active.
        pUserInput->getValue(PLConstants::USERID_KEY, &strUserID);
        qDeleteAll(m_sActiveUserData.m_oLabelSets);
        m_sActiveUserData.m_oLabelSets.clear();
        m_sActiveUserData.m_strUserID = strUserID;
        m_sActiveUserData.m_iSelLabelSet = 0;
        nStatus = loadActiveUserDetails(&m_sActiveUserData);
        if (nStatus != HXS_NO_PROBLEM)
            return nStatus;
    } else {
        strUserID = CHXPreference::getActiveUserName();
        qDeleteAll(m_sActiveUserData.m_oLabelSets);
        m_sActiveUserData.m_oLabelSets.clear();
        m_sActiveUserData.m_strUserID = strUserID;
        m_sActiveUserData.m_iSelLabelSet = 0;
    }

    int nFound = -1;
    for (int u = 0; u < m_oUserDataList.size(); ++u) {
        if (m_oUserDataList.at(u)->m_strUserID.compare(strUserID, Qt::CaseInsensitive) == 0) {
            nFound = u;
            break;
        }
    }
    if (nFound >= 0) {
        m_iUserIndex = nFound;
        const int nStatus = appendActiveUserDetails();
        if (nStatus != HXS_NO_PROBLEM)
            return nStatus;
    } else {
        // A click filed under an ID that is no user here: an extra user with the click's own set.
        auto* pRecord = new tag_suserdata;
        pRecord->m_strUserID = strUserID;
        for (const tag_slabelset* pSource : qAsConst(m_sActiveUserData.m_oLabelSets)) {
            auto* pSet = new tag_slabelset;
            pSet->m_strName = pSource->m_strName;
            // New key objects are made, so later changes to the shown values do not reach
            // m_sActiveUserData.
            for (const tag_skeys* pKey : pSource->m_oKeys)
                pSet->m_oKeys.append(new tag_skeys(*pKey));
            pRecord->m_oLabelSets.append(pSet);
        }
        m_oUserDataList.append(pRecord);
        m_iUserIndex = m_oUserDataList.size() - 1;
    }
    if (m_oUserDataList.isEmpty())
        return HXS_INVALID_POINTER;

    m_pUi->m_pUserIDCombo->clear();
    for (const tag_suserdata* pRecord : qAsConst(m_oUserDataList))
        m_pUi->m_pUserIDCombo->addItem(pRecord->m_strUserID);
    // onSelUserID returns before filling the label sets when m_bImageAcquired is set, and
    // otherwise may pick a set by the name shown before. The refill below covers the first case
    // and, in the second, lets the set chosen for this click win.
    onSelUserID(m_iUserIndex);

    tag_suserdata* pShown = m_oUserDataList.value(m_iUserIndex);
    m_pUi->m_pLabelSetCombo->clear();
    for (const tag_slabelset* pSet : qAsConst(pShown->m_oLabelSets))
        m_pUi->m_pLabelSetCombo->addItem(pSet->m_strName);
    onSelLabelSet(pShown->m_iSelLabelSet);
    return HXS_NO_PROBLEM;
}

// Builds one label set for each entry of the static m_pLabelDataSetList. Those definitions are
// common to all users; the values differ, and loadLabelSetDetails takes them from user number
// nUser.
int CHXSImageInfoDialog::loadUserDetails(tag_suserdata* pUserData, int nUser)
{
    CPLPreferenceManager* pManager = CHXPreference::getPreferenceManager();
    CPLPreferenceUser* pUser = pManager ? (*pManager)[static_cast<unsigned int>(nUser)] : nullptr;
    if (!pUserData || !pUser)
        return HXS_INVALID_POINTER;
    pUser->getUserName(&pUserData->m_strUserID);
    for (int s = 0; s < CPLPreferenceUser::m_pLabelDataSetList.size(); ++s) {
        auto* pSet = new tag_slabelset;
        const int nStatus = loadLabelSetDetails(pSet, nUser, s);
        if (nStatus != HXS_NO_PROBLEM) {
            delete pSet;
            return nStatus;
        }
        pUserData->m_oLabelSets.append(pSet);
    }
    return HXS_NO_PROBLEM;
}

// Joins two lists by position: key name k comes from the shared definition, its values from entry
// k of the user's list. That list must have an entry for each key; a missing one fails the whole
// set, which the caller then deletes.
int CHXSImageInfoDialog::loadLabelSetDetails(tag_slabelset* pLabelSet, int nUser, int nSet)
{
    CPLPreferenceManager* pManager = CHXPreference::getPreferenceManager();
    CPLPreferenceUser* pUser = pManager ? (*pManager)[static_cast<unsigned int>(nUser)] : nullptr;
    CPLLabelDataSet* pSource = CPLPreferenceUser::m_pLabelDataSetList.value(nSet);
    if (!pLabelSet || !pUser || !pSource)
        return HXS_INVALID_POINTER;
    pSource->getLabelName(&pLabelSet->m_strName);
    QStringList lstKeys;
    pSource->getLabelData(&lstKeys);
    CPLPreferenceKeyList* pKeyList = (*pUser)[nSet];
    if (!pKeyList)
        return HXS_INVALID_POINTER;
    for (int k = 0; k < lstKeys.size(); ++k) {
        CPLPreferenceKey* pPreference = (*pKeyList)[k];
        if (!pPreference)
            return HXS_INVALID_POINTER;
        auto* pKey = new tag_skeys;
        pKey->m_strKey = lstKeys.at(k);
        QStringList* pValues = nullptr;
        // Values that cannot be read leave an empty list, and the label still gets its row.
        if (pPreference->getCompleteData(&pValues) == HXS_NO_PROBLEM && pValues)
            pKey->m_oValues = *pValues;
        pLabelSet->m_oKeys.append(pKey);
    }
    return HXS_NO_PROBLEM;
}

// Appends to pUserData one set made from the click's own labels, with a single value per key, and
// leaves pUserData untouched on failure. loadPreferenceData fills m_sActiveUserData with it, and
// appendActiveUserDetails uses it for a user who has no matching set.
int CHXSImageInfoDialog::loadActiveUserDetails(tag_suserdata* pUserData)
{
    if (!pUserData)
        return HXS_INVALID_POINTER;
    if (!m_pAnalyzedClickInfo && m_pActiveDataset)
        m_pAnalyzedClickInfo = m_pActiveDataset->getAnalyzedClickInfo();
    if (!m_pAnalyzedClickInfo)
        return HXS_INVALID_POINTER;
    int nStatus = HXS_NO_PROBLEM;
    CPLSection* pLabels =
        sectionOrCopy(m_pActiveDataset, m_pAnalyzedClickInfo, PLConstants::USERLABELSET_SECTION_KEY, &nStatus);
    if (nStatus != HXS_NO_PROBLEM)
        return nStatus;
    CPLSection* pUserInput = (*m_pAnalyzedClickInfo)[PLConstants::USERINPUT_SECTION_KEY];
    if (!pLabels || !pUserInput)
        return HXS_SECTION_NOT_FOUND;

    auto* pSet = new tag_slabelset;
    pSet->m_strName = labelSetNameOf(pLabels);

    QString strDisplayed;
    bool bFromUser = false;
    // The list of ticked labels kept with the user goes before the one in the click's record. An
    // empty stored list counts too, which is why the flag and not the text decides.
    if (CPLSection* pValues = userInputValuesSection(false)) {
        if (pValues->isKeyPresent(PLConstants::USERINPUT_MUST_KEY)) {
            pValues->getRawValue(PLConstants::USERINPUT_MUST_KEY, &strDisplayed);
            bFromUser = true;
        }
    }
    if (!bFromUser)
        pUserInput->getRawValue(PLConstants::USERINPUT_MUST_KEY, &strDisplayed);

    QStringList lstKeys;
    pLabels->getKeyList(&lstKeys);
    const QStringList lstShown = hxapp::splitDisplayedKeys(strDisplayed, lstKeys.size());
    for (const QString& strKey : qAsConst(lstKeys)) {
        auto* pKey = new tag_skeys;
        pKey->m_strKey = strKey;
        // The comparison is exact, so a name that differs in case is shown unticked.
        pKey->m_bDisplayed = lstShown.contains(strKey, Qt::CaseSensitive);
        QString strValue;
        pLabels->getRawValue(strKey, &strValue);
        pKey->m_oValues.append(strValue);
        pSet->m_oKeys.append(pKey);
    }
    pUserData->m_oLabelSets.append(pSet);
    return HXS_NO_PROBLEM;
}

// Finds the section that keeps the active user's label input. With bCreate a missing one is made
// and registered, still without keys, so the caller has to fill it. Null means no active user,
// nothing stored when bCreate is false, or a failed registration.
CPLSection* CHXSImageInfoDialog::userInputValuesSection(bool bCreate)
{
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    if (!pUser)
        return nullptr;
    CPLSection* pSection = nullptr;
    if (pUser->getCustomSettingsSection(QStringLiteral("User Input Values"), &pSection) == HXS_NO_PROBLEM &&
        pSection)
        return pSection;
    if (!bCreate)
        return nullptr;
    pSection = new CPLSection(QStringLiteral("User Input Values"),
                              QStringLiteral("%1 Universal").arg(PLConstants::DEFAULT_TAG_NAME));
    if (pUser->addCustomSettingsSection(pSection) != HXS_NO_PROBLEM) {
        delete pSection;
        return nullptr;
    }
    pUser->setUpdateFlag();
    return pSection;
}

// Chooses where the current labels come from and applies them to the user at m_iUserIndex. With
// m_bImageAcquired set the source is the active user's stored input, otherwise the click's label
// section. If the user has a set of the same name and size, its values and ticks are set; if not,
// a set built from the click is appended and selected.
int CHXSImageInfoDialog::appendActiveUserDetails()
{
    CPLSection* pSource = nullptr;
    bool bFromUser = false;
    if (CHXPreference::getActiveUser() && m_bImageAcquired) {
        pSource = userInputValuesSection(false);
        if (pSource) {
            bFromUser = pSource->isKeyPresent(PLConstants::USERINPUT_MUST_KEY);
        } else if ((pSource = userInputValuesSection(true))) {
            // A new section starts with blank values and the first five labels ticked, listed in
            // the form that splitDisplayedKeys reads.
            for (const QString& strKey : PLConstants::strUserLabelSetKeys)
                pSource->addKeyValue(strKey, QString());
            QString strShown;
            for (int i = 0; i < 5; ++i)
                strShown += PLConstants::strUserLabelSetKeys[i] + QLatin1Char(';');
            pSource->addKeyValue(PLConstants::USERINPUT_MUST_KEY, strShown);
            bFromUser = true;
        }
    }
    CPLSection* pUserInput = nullptr;
    if (m_pAnalyzedClickInfo) {
        if (!pSource)
            pSource = (*m_pAnalyzedClickInfo)[PLConstants::USERLABELSET_SECTION_KEY];
        pUserInput = (*m_pAnalyzedClickInfo)[PLConstants::USERINPUT_SECTION_KEY];
        CHXSChildWindow* pActive = activeDataWindow();
        auto* pSequenceWindow = qobject_cast<CHXSSequenceWindow*>(pActive);
        CHXSSequenceDataset* pSequence = pSequenceWindow ? pSequenceWindow->getSequenceDataset() : nullptr;
        // For such a sequence the labels are taken from the sequence's own record and copied over
        // the click's sections, so that the code below reads them. This changes the click's record
        // itself. The labels are copied only when they are the source, the user input section in
        // either case.
        if (pSequence && pSequence->is3DSceneOnlySequence()) {
            CPLSequenceInfo* pInfo = pSequence->getSequenceInfo();
            CPLSection* pSeqLabels = (*pInfo)[PLConstants::SEQUENCEINFO_USER_LABEL_NAME_SET_KEY];
            CPLSection* pSeqInput = (*pInfo)[PLConstants::SEQUENCEINFO_USERINPUT_KEY];
            CPLSection* pClickLabels = (*m_pAnalyzedClickInfo)[PLConstants::USERLABELSET_SECTION_KEY];
            if (pSeqLabels && pClickLabels && pSource == pClickLabels)
                *pClickLabels = *pSeqLabels;
            if (pSeqInput && pUserInput)
                *pUserInput = *pSeqInput;
        }
    }

    tag_suserdata* pRecord = m_oUserDataList.value(m_iUserIndex);
    if (!pRecord)
        return HXS_INVALID_POINTER;
    if (!pSource) {
        // Neither a record nor the user's last input: the user's own set with its first values.
        return HXS_NO_PROBLEM;
    }
    const QString strSetName = labelSetNameOf(pSource);
    // The ticked list is stored as one more key of the user's section but is no label, so a
    // section of seven keys counts as six labels.
    int nKeys = pSource->count();
    if (bFromUser)
        --nKeys;

    int nFound = -1;
    for (int j = 0; j < pRecord->m_oLabelSets.size(); ++j) {
        const tag_slabelset* pSet = pRecord->m_oLabelSets.at(j);
        // Name and size must both agree. Five recorded labels do not match a set of the same name
        // with six keys, so the click's own labels are added as a separate set.
        if (pSet->m_strName.compare(strSetName, Qt::CaseInsensitive) == 0 && pSet->m_oKeys.size() == nKeys) {
            nFound = j;
            break;
        }
    }
    if (nFound < 0) {
        const int nStatus = loadActiveUserDetails(pRecord);
        if (nStatus != HXS_NO_PROBLEM) {
            // During an acquisition there is no click record to build a set from, so this failure
            // is expected; the user's own sets remain and m_iSelLabelSet is unchanged.
            if (m_bAcqInProcess && !m_pActiveDataset)
                return HXS_NO_PROBLEM;
            return nStatus;
        }
        pRecord->m_iSelLabelSet = pRecord->m_oLabelSets.size() - 1;
        return HXS_NO_PROBLEM;
    }

    pRecord->m_iSelLabelSet = nFound;
    QString strDisplayed;
    if (bFromUser)
        pSource->getRawValue(PLConstants::USERINPUT_MUST_KEY, &strDisplayed);
    else if (pUserInput)
        pUserInput->getRawValue(PLConstants::USERINPUT_MUST_KEY, &strDisplayed);
    const QStringList lstShown = hxapp::splitDisplayedKeys(strDisplayed, nKeys);
    tag_slabelset* pSet = pRecord->m_oLabelSets.at(nFound);
    for (int k = 0; k < nKeys; ++k) {
        tag_skeys* pKey = pSet->m_oKeys.value(k);
        if (!pKey)
            return HXS_INVALID_POINTER;
        pKey->m_bDisplayed = lstShown.contains(pKey->m_strKey, Qt::CaseSensitive);
        // A key absent from the source keeps the value selected before; its tick is already set by
        // now.
        if (!pSource->isKeyPresent(pKey->m_strKey))
            continue;
        QString strValue;
        pSource->getRawValue(pKey->m_strKey, &strValue);
        // A value that the list lacks is added at its end and selected: with liver and lung in the
        // list, a recorded spleen gets index 2. A known value is selected where it stands, so no
        // duplicate arises.
        const int nAt = pKey->m_oValues.indexOf(strValue);
        if (nAt >= 0) {
            pKey->m_iSelValue = nAt;
        } else {
            pKey->m_oValues.append(strValue);
            pKey->m_iSelValue = pKey->m_oValues.size() - 1;
        }
    }
    return HXS_NO_PROBLEM;
}

// Switches the dialog to user nID and rebuilds the rows through onSelLabelSet. With
// m_bImageAcquired set it only shows the name and locks the box.
void CHXSImageInfoDialog::onSelUserID(int nID)
{
    QComboBox* pUsers = m_pUi->m_pUserIDCombo;
    if (m_bImageAcquired) {
        pUsers->setCurrentIndex(nID);
        pUsers->setEnabled(false);
        return;
    }
    pUsers->setEnabled(true);
    pUsers->setCurrentIndex(nID);
    tag_suserdata* pRecord = m_oUserDataList.value(pUsers->currentIndex());
    if (!pRecord)
        return;
    QComboBox* pSets = m_pUi->m_pLabelSetCombo;
    // The set name is read before the list is cleared, so a change of user stays on the set of
    // that name if the new user has one; otherwise that user's own selection is shown.
    QString strRemembered;
    const bool bHadItems = pSets->count() > 0;
    if (bHadItems)
        strRemembered = pSets->currentText();
    pSets->clear();
    for (const tag_slabelset* pSet : qAsConst(pRecord->m_oLabelSets))
        pSets->addItem(pSet->m_strName);
    if (bHadItems) {
        for (int i = 0; i < pRecord->m_oLabelSets.size(); ++i) {
            if (pRecord->m_oLabelSets.at(i)->m_strName.compare(strRemembered, Qt::CaseInsensitive) == 0) {
                onSelLabelSet(i);
                return;
            }
        }
    }
    onSelLabelSet(pRecord->m_iSelLabelSet);
}

// Finds the set by the positions of both combo boxes, so they must list users and sets in the
// order of m_oUserDataList and m_oLabelSets. With nothing selected the position is -1 and
// QList::value gives null.
tag_slabelset* CHXSImageInfoDialog::shownLabelSet() const
{
    tag_suserdata* pRecord = m_oUserDataList.value(m_pUi->m_pUserIDCombo->currentIndex());
    return pRecord ? pRecord->m_oLabelSets.value(m_pUi->m_pLabelSetCombo->currentIndex()) : nullptr;
}

// Empties both row lists together, since they share one index. The comment buttons are separate;
// onSelLabelSet and the destructor delete them themselves.
void CHXSImageInfoDialog::deleteArrays()
{
    qDeleteAll(m_oLabelCheckBoxes);
    m_oLabelCheckBoxes.clear();
    qDeleteAll(m_oLabelWidgets);
    m_oLabelWidgets.clear();
}

// Replaces all rows with those of set nSet: each key gets a check box and a value widget at the
// same index in the two row lists. The combo box is set first because shownLabelSet reads the set
// from it. Text typed into the old rows is not read back.
void CHXSImageInfoDialog::onSelLabelSet(int nSet)
{
    m_pUi->m_pLabelSetCombo->setCurrentIndex(nSet);
    m_pUi->m_pLabelSetText->setText(m_pUi->m_pLabelSetCombo->currentText());

    deleteArrays();
    qDeleteAll(m_oCommentButtons);
    m_oCommentButtons.clear();
    // Actions are parented to their menus, so clearing a menu frees them.
    m_pComments1Menu->clear();
    m_pComments2Menu->clear();

    tag_slabelset* pSet = shownLabelSet();
    if (pSet) {
        for (tag_skeys* pKey : qAsConst(pSet->m_oKeys)) {
            auto* pBox = new CHXSCheckBox(this, "box");
            pBox->setText(pKey->m_strKey);
            pBox->setChecked(pKey->m_bDisplayed);
            if (hxapp::isCommentLabelKey(pKey->m_strKey)) {
                const bool bFirst = pKey->m_strKey.compare(QLatin1String("Comment1"), Qt::CaseInsensitive) == 0;
                auto* pField = new QTextEdit(this);
                pField->setObjectName(QStringLiteral("TextField"));
                // Has no parent yet; arrangeControls gives it one by placing it in the grid.
                auto* pButton = new QToolButton;
                pButton->setAutoRaise(true);
                pButton->setIcon(QIcon(QStringLiteral(":/Resource/invertedArrow.xpm")));
                connect(pButton, SIGNAL(clicked()), this,
                        bFirst ? SLOT(onShowComments1Options()) : SLOT(onShowComments2Options()));
                m_oLabelCheckBoxes.append(pBox);
                m_oLabelWidgets.append(pField);
                m_oCommentButtons.append(pButton);
                connect(pField, SIGNAL(textChanged()), this, SLOT(onLabelContentChanged()));
                connect(pBox, SIGNAL(stateChanged(int)), this, SLOT(onLabelCheckboxToggle(int)));
                if (pKey->m_iSelValue >= 0 && pKey->m_iSelValue < pKey->m_oValues.size()) {
                    // Copied before the replacement below changes the stored value in place, so
                    // the menu entries carry the values as they were.
                    const QStringList lstBefore = pKey->m_oValues;
                    QString& strCurrent = pKey->m_oValues[pKey->m_iSelValue];
                    strCurrent.replace(QLatin1Char('+'), QLatin1Char('\n'));
                    pField->setPlainText(strCurrent);
                    QMenu* pMenu = bFirst ? m_pComments1Menu : m_pComments2Menu;
                    for (const QString& strValue : lstBefore) {
                        if (strValue.isEmpty())
                            continue;
                        QAction* pAction = pMenu->addAction(hxapp::imageLabelMenuText(strValue));
                        // The entry shows a shortened text, so the full value travels in the
                        // action's data for setCommentText.
                        pAction->setData(strValue);
                        connect(pAction, SIGNAL(triggered()), this,
                                bFirst ? SLOT(updateComments1Text()) : SLOT(updateComments2Text()));
                    }
                }
            } else {
                auto* pCombo = new QComboBox(this);
                pCombo->setObjectName(QStringLiteral("combo"));
                pCombo->setEditable(true);
                pCombo->addItems(pKey->m_oValues);
                pCombo->setCurrentIndex(pKey->m_iSelValue);
                if (pKey->m_iSelValue >= 0 && pKey->m_iSelValue < pKey->m_oValues.size())
                    pCombo->setEditText(pKey->m_oValues.at(pKey->m_iSelValue));
                m_oLabelCheckBoxes.append(pBox);
                m_oLabelWidgets.append(pCombo);
                // Connected once the combo box is filled, so the filling itself does not count as
                // an edit.
                connect(pCombo, SIGNAL(editTextChanged(const QString&)), this,
                        SLOT(onLabelContentChanged(const QString&)));
                connect(pBox, SIGNAL(stateChanged(int)), this, SLOT(onLabelCheckboxToggle(int)));
            }
        }
    }
    arrangeControls();
}

// Places the rows in the grid and fixes the dialog's size from heights and widths it adds up
// itself. It runs at the end of onSelLabelSet, since the number and kind of rows decide the size.
void CHXSImageInfoDialog::arrangeControls()
{
    constexpr int g = 5;
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pUi->m_pUserIDCombo), static_cast<QWidget*>(m_pUi->m_pLabelSetCombo),
                             static_cast<QWidget*>(m_pUi->m_pUserIDLabel), static_cast<QWidget*>(m_pUi->m_pLabelSetLabel),
                             static_cast<QWidget*>(m_pUi->m_pOKButton), static_cast<QWidget*>(m_pUi->m_pCancelButton),
                             static_cast<QWidget*>(m_pUi->m_pApplyToSeqCheck)})
        pWidget->adjustSize();

    // This label is never shown and only measures the set name. A name 80 wide and a box 24 high
    // give a minimum width of 1.5 * 24 + 80 = 116.
    QLabel oMeasure(m_pUi->m_pLabelSetCombo->currentText());
    oMeasure.adjustSize();
    QComboBox* pSets = m_pUi->m_pLabelSetCombo;
    pSets->adjustSize();
    pSets->setMinimumWidth(int(1.5 * pSets->height() + oMeasure.width()));
    // The code below takes the first row without a test, so an empty set has to end here; the
    // dialog keeps its size.
    if (m_oLabelCheckBoxes.isEmpty())
        return;

    int nWidest = 0;
    for (int i = 0; i < m_oLabelCheckBoxes.size(); ++i) {
        CHXSCheckBox* pBox = m_oLabelCheckBoxes.at(i);
        pBox->adjustSize();
        nWidest = qMax(nWidest, pBox->width());
        QWidget* pValue = m_oLabelWidgets.at(i);
        // Equal limits fix the width at 225. With the gap of 5, a comment row adds 73 to the
        // dialog's height and any other row 28.
        pValue->setMinimumWidth(225);
        pValue->setMaximumWidth(225);
        pValue->setFixedHeight(hxapp::isCommentLabelKey(pBox->text()) ? 68 : 23);
    }
    for (CHXSCheckBox* pBox : qAsConst(m_oLabelCheckBoxes))
        pBox->resize(nWidest, pBox->height());

    const int x0 = 10 + 2 * g + m_oLabelCheckBoxes.first()->width();
    int R = pSets->x() + pSets->width();
    int H = m_pUi->m_pLabelSetLabel->height() + 4 * g + m_pUi->m_pPresetLabelNamesCombo->height() + 3 * g;
    QGridLayout* pGrid = m_pUi->m_MainUIFrameGridLayout;
    int nButton = 0;
    for (int i = 0; i < m_oLabelCheckBoxes.size(); ++i) {
        CHXSCheckBox* pBox = m_oLabelCheckBoxes.at(i);
        QWidget* pValue = m_oLabelWidgets.at(i);
        pGrid->addWidget(pBox, i, 0);
        // The buttons were created in row order, so the next one belongs to this comment row. Rows
        // without a button let their value span both columns.
        if (hxapp::isCommentLabelKey(pBox->text()) && nButton < m_oCommentButtons.size()) {
            pGrid->addWidget(pValue, i, 1);
            pGrid->addWidget(m_oCommentButtons.at(nButton++), i, 2);
        } else {
            pGrid->addWidget(pValue, i, 1, 1, 2);
        }
        // The first row widens the set box when the column is too narrow for a value. With x0 =
        // 120 and R = 300 there is room for 180, so 45 is added and R becomes 345. All values are
        // equally wide, so later rows need no test.
        if (i == 0 && R - x0 < pValue->width()) {
            const int nMore = pValue->width() - (R - x0);
            pSets->setMinimumWidth(pSets->width() + nMore);
            pSets->resize(pSets->width() + nMore, pSets->height());
            R += nMore;
        }
        pValue->resize(R - x0, pValue->height());
        H += g + pValue->height();
    }
    // Creating a child of a window that is already visible does not show it, and the rows are also
    // rebuilt while the dialog is open.
    for (int i = 0; i < m_oLabelCheckBoxes.size(); ++i) {
        m_oLabelCheckBoxes.at(i)->show();
        m_oLabelWidgets.at(i)->show();
    }
    H += 2 * g + m_pUi->m_pApplyToSeqCheck->height();
    H += g + m_pUi->m_pOKButton->height() + g;
    QWidget* pFirst = m_oLabelWidgets.first();
    const int W = qMax(pSets->x() + pSets->width(), pFirst->x() + pFirst->width()) + g;
    setFixedSize(W, H);

    // setTabOrder puts the second widget right after the first, so the pairs are set from front to
    // back. The check boxes are not part of this chain.
    QWidget* pPrevious = m_pUi->m_pLabelSetCombo;
    setTabOrder(m_pUi->m_pUserIDCombo, m_pUi->m_pLabelSetCombo);
    for (QWidget* pValue : qAsConst(m_oLabelWidgets)) {
        setTabOrder(pPrevious, pValue);
        pPrevious = pValue;
    }
    setTabOrder(pPrevious, m_pUi->m_pOKButton);
    setTabOrder(m_pUi->m_pOKButton, m_pUi->m_pCancelButton);
    setTabOrder(m_pUi->m_pCancelButton, m_pUi->m_pUserIDCombo);
}

// Opens pMenu at the button of row strKey. The button index also advances for comment rows that do
// not match, as buttons are stored by comment row: with Comment1 in row 3 and Comment2 in row 4
// the buttons are 0 and 1.
void CHXSImageInfoDialog::showCommentsMenu(const QString& strKey, QMenu* pMenu)
{
    for (int i = 0, nButton = 0; i < m_oLabelCheckBoxes.size(); ++i) {
        if (!hxapp::isCommentLabelKey(m_oLabelCheckBoxes.at(i)->text()))
            continue;
        QToolButton* pButton = m_oCommentButtons.value(nButton++);
        if (pButton && m_oLabelCheckBoxes.at(i)->text().compare(strKey, Qt::CaseInsensitive) == 0) {
            // showMenu returns only when the menu has closed, so the menu is attached just for
            // that time.
            pButton->setMenu(pMenu);
            pButton->showMenu();
            pButton->setMenu(nullptr);
            return;
        }
    }
}

void CHXSImageInfoDialog::onShowComments1Options()
{
    showCommentsMenu(QStringLiteral("Comment1"), m_pComments1Menu);
}

void CHXSImageInfoDialog::onShowComments2Options()
{
    showCommentsMenu(QStringLiteral("Comment2"), m_pComments2Menu);
}

// Puts the chosen menu entry into the text field of strKey. sender() names the action only while
// its signal is being delivered, so this works from the two slots below; a direct call finds no
// action and changes nothing.
void CHXSImageInfoDialog::setCommentText(const QString& strKey)
{
    auto* pAction = qobject_cast<QAction*>(sender());
    if (!pAction)
        return;
    QString strText = pAction->data().toString();
    strText.replace(QLatin1Char('+'), QLatin1Char('\n'));
    for (int i = 0; i < m_oLabelCheckBoxes.size(); ++i) {
        if (m_oLabelCheckBoxes.at(i)->text().compare(strKey, Qt::CaseInsensitive) != 0)
            continue;
        if (auto* pField = qobject_cast<QTextEdit*>(m_oLabelWidgets.value(i)))
            pField->setPlainText(strText);
    }
}

void CHXSImageInfoDialog::updateComments1Text()
{
    setCommentText(QStringLiteral("Comment1"));
}

void CHXSImageInfoDialog::updateComments2Text()
{
    setCommentText(QStringLiteral("Comment2"));
}

// Value edits, ticks and preset names all end here, through overloads that match the signals'
// arguments. Filling a comment field from its menu does so too, because setPlainText emits
// textChanged.
void CHXSImageInfoDialog::onLabelContentChanged()
{
    m_pPresetLabelsControl->setResultModifiedFlag(true);
    m_pPresetLabelsControl->updateStatusOfButtons();
}

void CHXSImageInfoDialog::onLabelContentChanged(const QString&)
{
    onLabelContentChanged();
}

void CHXSImageInfoDialog::onLabelCheckboxToggle(int)
{
    onLabelContentChanged();
}

// Returns the value of row i in its stored form: a comment with the lines liver and day 3 comes
// back as "liver+day 3". In comments '+' therefore stands for a line break. An index outside the
// list gives an empty string.
QString CHXSImageInfoDialog::labelValue(int i) const
{
    QWidget* pWidget = m_oLabelWidgets.value(i);
    if (auto* pField = qobject_cast<QTextEdit*>(pWidget))
        return pField->toPlainText().replace(QLatin1Char('\n'), QLatin1Char('+'));
    if (auto* pCombo = qobject_cast<QComboBox*>(pWidget))
        return pCombo->currentText();
    return QString();
}

// The names come in row order and match labelTicks index by index, so both lists have the form
// displayedKeyText takes.
QStringList CHXSImageInfoDialog::labelNames() const
{
    QStringList lstNames;
    for (const CHXSCheckBox* pBox : m_oLabelCheckBoxes)
        lstNames.append(pBox->text());
    return lstNames;
}

// Walks the same rows as labelNames; rebuilding the rows between the two calls would put the lists
// out of step.
QList<bool> CHXSImageInfoDialog::labelTicks() const
{
    QList<bool> lstTicks;
    for (const CHXSCheckBox* pBox : m_oLabelCheckBoxes)
        lstTicks.append(pBox->isChecked());
    return lstTicks;
}
