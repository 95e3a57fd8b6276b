// The Preferences dialog: construction, the frame's operations, change tracking, Apply, OK,
// Cancel and loading a user's preferences.

#include "hxtoolkit/dialogs/CHXSPreference.h"

#include "ui_CHXSPreference.h"

#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/dialogs/CHXSEditLabelDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/process/EventServing.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLSection.h"

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>

using namespace HXSGlobalConstants;

namespace {

// Apply uses this name both to look the section up and to create it, so the two cannot drift
// apart.
const QString kApplicationPathsSection = QStringLiteral("Application Related Paths");

/// Clears a running flag on every way out of a scope.
struct FlagGuard {
    // Guards do not nest: an inner one would clear the flag while the outer scope still runs. Test
    // the flag before creating a guard on it.
    explicit FlagGuard(bool& b) : m_b(b) { m_b = true; }
    ~FlagGuard() { m_b = false; }
    bool& m_b;
};

} // namespace

CHXSPreference::CHXSPreference(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
    , m_pUi(std::make_unique<Ui::CHXSPreference>())
{
    setModal(bModal);
    // Set before setupUi, which gives the form's own name only to a dialog whose name is still
    // empty; a name passed by the caller therefore survives.
    setObjectName(pszName ? QString::fromLatin1(pszName) : QString());
    m_pUi->setupUi(this);
    m_pUi->m_pTabWidget->tabBar()->setStyleSheet(g_strTabStyleSheet);
    m_pUi->tabWidget->tabBar()->setStyleSheet(g_strTabStyleSheet);
    // init is virtual, but during construction the version of this class runs, and so do the
    // virtual methods it calls; a derived class's overrides are not reached from here.
    init();
}

// Defined here because the header only forward-declares the form class, and the unique_ptr needs
// the complete type to delete it.
CHXSPreference::~CHXSPreference() = default;

void CHXSPreference::init()
{
    Ui::CHXSPreference& u = *m_pUi;
    // Hidden but still in use: loading selects the user's label set in this box, and Apply stores
    // its current text.
    u.m_pLabelCB->hide();
    setFont(getMACDefaultFont());
    setMinimumWidth(580);
    setMinimumHeight(340);
    // The form's maximum is below the minimum the pages need; let the dialog grow to its content.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    u.m_pTabWidget->setMinimumSize(580, 290);
    u.tabWidget->setMinimumSize(570, 275);
    u.m_pGeneralTabLayout->setContentsMargins(0, 0, 0, 0);
    u.m_pGeneralTabLayout->setSpacing(3);
    // Must come before loadUserPreferences, which only selects among items already in the boxes
    // and adds none.
    fillGeneralCombos();
    const QString strActive = CHXPreference::getActiveUserName();
    if (!strActive.isEmpty()) {
        loadUserPreferences(strActive);
    } else {
        u.m_pLabelCB->setEnabled(false);
        u.m_pUnitsCB->setEnabled(false);
        u.m_pChoiceBtn->setEnabled(false);
    }
    initImageViewPage();
    setCustomizeToolStates();
    // Centres the dialog on the primary screen. On a 1920 pixel wide screen at 0, right() is 1919,
    // so the middle is 959 and a dialog 580 wide starts at x = 669.
    if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
        const QRect oScreen = pScreen->geometry();
        move((oScreen.left() + oScreen.right()) / 2 - width() / 2, (oScreen.top() + oScreen.bottom()) / 2 - height() / 2);
    }
    init3DViewPage();
    finishImageViewPage();
    connect(u.m_pApplyButton, SIGNAL(clicked()), this, SLOT(onClickApplyButton()));
    CHXPreference::getSignalHandler()->loadPreference();
    // Leaves the connecting to the first showEvent, when pages added after construction are in
    // place too.
    m_bTabControlsConnected = false;
}

void CHXSPreference::addPreferenceTab(QString strTitle, QWidget* pPage)
{
    if (pPage)
        m_pUi->m_pTabWidget->addTab(pPage, strTitle);
}

void CHXSPreference::insertPreferenceTab(int nIndex, QString strTitle, QWidget* pPage)
{
    // QTabWidget appends the page when the index is out of range; a null page is ignored.
    if (pPage)
        m_pUi->m_pTabWidget->insertTab(nIndex, pPage, strTitle);
}

void CHXSPreference::addChildTab(QTabWidget* pTabs, QString strTitle, QWidget* pPage, bool bConnectPage)
{
    insertChildTab(pTabs, -1, strTitle, pPage, bConnectPage);
}

// A connected page has its onClickOK run on every Apply, not only on OK, and its loadPreferences
// run whenever a user is loaded. An index of -1, as addChildTab passes, appends the page.
void CHXSPreference::insertChildTab(QTabWidget* pTabs, int nIndex, QString strTitle, QWidget* pPage, bool bConnectPage)
{
    if (!pTabs || !pPage)
        return;
    pTabs->insertTab(nIndex, pPage, strTitle);
    if (!bConnectPage)
        return;
    // A page without these slots gets no connection; Qt's warning is the only report.
    connect(this, SIGNAL(preferenceChanged()), pPage, SLOT(onClickOK()));
    connect(this, SIGNAL(loadPreferences()), pPage, SLOT(loadPreferences()));
}

QTabWidget* CHXSPreference::getMainTabWidget() const
{
    return m_pUi->m_pTabWidget;
}

QWidget* CHXSPreference::generalPage() const
{
    return m_pUi->tab;
}

void CHXSPreference::enableApplyButton()
{
    m_pUi->m_pApplyButton->setEnabled(true);
}

void CHXSPreference::enableUI()
{
    m_pUi->m_pLabelCB->setEnabled(false);
    m_pUi->m_pUnitsCB->setEnabled(false);
    m_pUi->m_pChoiceBtn->setEnabled(false);
}

void CHXSPreference::onClickTPCheckBox()
{
    // The form has no tool-palette check box, so nothing reaches this.
}

void CHXSPreference::languageChange()
{
    m_pUi->retranslateUi(this);
}

void CHXSPreference::onAdvancedOptionChanged(bool bFlag)
{
    emit advancedOptionChanged(bFlag);
}

void CHXSPreference::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the dialog and Return does not press the default button.
    event->accept();
}

void CHXSPreference::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

void CHXSPreference::showEvent(QShowEvent* pEvent)
{
    if (!m_bTabControlsConnected) {
        connectTabControls();
        m_bTabControlsConnected = true;
    }
    // Comes after the connecting and on every show, so changes made to the controls while the
    // dialog was hidden do not leave Apply enabled.
    m_pUi->m_pApplyButton->setEnabled(false);
    QDialog::showEvent(pEvent);
}

// ---- Change tracking ------------------------------------------------------------------------------

void CHXSPreference::connectTabControls()
{
    for (int i = 0; i < m_pUi->m_pTabWidget->count(); ++i)
        connectChildren(m_pUi->m_pTabWidget->widget(i));
}

void CHXSPreference::connectChildren(QWidget* pWidget)
{
    if (!pWidget)
        return;
    makeConnection(pWidget);
    // Children also include layouts and other plain objects, hence the type check before the cast.
    // The recursion reaches controls inside group boxes and nested tab widgets.
    for (QObject* pChild : pWidget->children()) {
        if (pChild->isWidgetType())
            connectChildren(static_cast<QWidget*>(pChild));
    }
}

void CHXSPreference::makeConnection(QWidget* pWidget)
{
    // Picks the change signal by widget class. Buttons report toggled, which only checkable ones
    // emit, so a plain push button does not enable Apply this way; the exception is one labelled
    // "Restore Defaults" in any letter case, which reports pressed. Labels and bare containers
    // match nothing and stay unconnected.
    const char* pszSignal = nullptr;
    if (qobject_cast<QLineEdit*>(pWidget))
        pszSignal = SIGNAL(textChanged(QString));
    else if (qobject_cast<QSpinBox*>(pWidget))
        pszSignal = SIGNAL(valueChanged(int));
    else if (qobject_cast<QDoubleSpinBox*>(pWidget))
        pszSignal = SIGNAL(valueChanged(double));
    else if (qobject_cast<QComboBox*>(pWidget))
        pszSignal = SIGNAL(currentIndexChanged(int));
    else if (qobject_cast<QAbstractSlider*>(pWidget))
        pszSignal = SIGNAL(valueChanged(int));
    else if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget))
        pszSignal = pButton->text().compare(QLatin1String("Restore Defaults"), Qt::CaseInsensitive) == 0
                        ? SIGNAL(pressed())
                        : SIGNAL(toggled(bool));
    else if (qobject_cast<QGroupBox*>(pWidget))
        pszSignal = SIGNAL(toggled(bool));
    if (pszSignal)
        connect(pWidget, pszSignal, this, SLOT(enableApplyButton()));
}

// ---- OK, Apply, Cancel ---------------------------------------------------------------------------

void CHXSPreference::onClickOK()
{
    // The dialog closes even when saving failed: Apply reports a failure in a message and returns
    // nothing to test here.
    onClickApplyButton();
    accept();
}

// Works in a fixed order: pages hand over their choices, the dialog adds its own, the users' files
// are saved, and only then are the new settings announced. Announcing earlier would let listeners
// act before the choices are stored.
void CHXSPreference::onClickApplyButton()
{
    // Pending events run below; a second Apply they might start is ignored.
    if (m_bApplying)
        return;
    FlagGuard oRunning(m_bApplying);
    Ui::CHXSPreference& u = *m_pUi;
    CHXPreferenceSignal* pSignals = CHXPreference::getSignalHandler();
    pSignals->preferenceChanged();
    emit preferenceChanged();
    // Lets work that the two signals queued finish before the records are filled and saved below.
    hxtoolkit::processEvents();
    if (CPLPreferenceUser* pUser = CHXPreference::getActiveUser()) {
        pUser->setChosenLabelName(u.m_pLabelCB->currentText());
        pUser->setDefaultCalibration(u.m_pUnitsCB->currentText());
        // Makes sure the paths section exists, adding an empty one when the lookup fails or yields
        // no section.
        CPLSection* pPaths = nullptr;
        if (pUser->getCustomSettingsSection(kApplicationPathsSection, &pPaths) != HXS_NO_PROBLEM || !pPaths)
            pUser->addCustomSettingsSection(new CPLSection(kApplicationPathsSection, QString()));
    }
    // Both run ahead of the loop below, so that any change they make to a user's record is there
    // when isSaveRequired is asked.
    saveCustomizeToolStates();
    save3DViewSettings();
    bool bSaved = false;
    ESTATUS eFailed = HXS_NO_PROBLEM;
    if (CPLPreferenceManager* pManager = CHXPreference::getPreferenceManager()) {
        // Stays 0 if the count cannot be read, and the loop is then skipped.
        int nCount = 0;
        pManager->getUserCount(&nCount);
        for (int i = nCount - 1; i >= 0; --i) {
            CPLPreferenceUser* pUser = (*pManager)[static_cast<unsigned int>(i)];
            if (!pUser || !pUser->isSaveRequired())
                continue;
            // One user's failure does not stop the others. If users 2 and 0 fail and user 1
            // succeeds, bSaved is true and eFailed holds user 0's status, the last one met, so a
            // single message appears.
            const ESTATUS eStatus = pUser->saveData();
            if (eStatus == HXS_NO_PROBLEM)
                bSaved = true;
            else
                eFailed = eStatus;
        }
    }
    emit advancedOptionChanged(u.m_pAdvancedOptionCheckBox->isChecked());
    CHXPreference::setUserPreferenceChanged(bSaved);
    if (eFailed != HXS_NO_PROBLEM)
        CHXSErrorHandler::errorMessage(this, eFailed, tr("Unable to save profile Data"));
    pSignals->colorTableChoices(true);
    pSignals->ROILineColorChoices();
    pSignals->update3DVolumeColorTable();
    pSignals->updatePreferenceSetting();
    // Done last, because a listener to the signals above may change a connected control and so
    // enable the button again.
    u.m_pApplyButton->setEnabled(false);
}

void CHXSPreference::onClickCancel()
{
    // Rereading the stored record drops the edits held in the working copy; the CT target box is
    // then set from it.
    CHXPreference::get3DViewPreferencesFromFile(m_s3DViewSettings);
    QComboBox* pCT = m_pUi->m_pCTTargetTypeCB;
    // Matches the exact text including case. A stored type that is not in the list replaces the
    // text of the current item instead of being added.
    const int nIndex = pCT->findText(m_s3DViewSettings.m_strCTTargetType, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (nIndex >= 0)
        pCT->setCurrentIndex(nIndex);
    else
        pCT->setItemText(pCT->currentIndex(), m_s3DViewSettings.m_strCTTargetType);
    reject();
}

void CHXSPreference::updateGeneralUserSetting()
{
    // With an active user the settings are written and the dialog stays open; without one the
    // attempt is logged, if there is a log, and the dialog closes.
    if (CHXPreference::getActiveUser()) {
        CHXPreference::getSettings()->writeCustomizeInfo();
        return;
    }
    if (CHXSLog* pLog = getLogObject())
        pLog->log(tr("No active user to save the settings."), QString(), 0, QString(), 2, false);
    accept();
}

// ---- Loading ---------------------------------------------------------------------------------------

void CHXSPreference::loadUserPreferences(QString strUserID)
{
    Ui::CHXSPreference& u = *m_pUi;
    CPLPreferenceManager* pManager = CHXPreference::getPreferenceManager();
    if (strUserID.isEmpty() || !pManager)
        return;
    int nCount = 0;
    // Only a successful count of zero ends the loading here; when the count cannot be read, the
    // name list below decides.
    if (pManager->getUserCount(&nCount) == HXS_NO_PROBLEM && nCount == 0) {
        u.m_pChoiceBtn->setEnabled(false);
        u.m_pUnitsCB->setEnabled(false);
        return;
    }
    u.m_pLabelCB->setEnabled(true);
    u.m_pUnitsCB->setEnabled(true);
    u.m_pChoiceBtn->setEnabled(true);
    QStringList* pNames = nullptr;
    if (pManager->getAllUserNames(&pNames) != HXS_NO_PROBLEM || !pNames)
        return;
    // The position in the name list serves as the index into the manager, so both must keep the
    // users in the same order.
    const int nIndex = pNames->indexOf(strUserID);
    if (nIndex < 0)
        return;
    CPLPreferenceUser* pUser = (*pManager)[static_cast<unsigned int>(nIndex)];
    if (!pUser)
        return;
    QString strLabel;
    pUser->getChosenLabelName(&strLabel);
    for (int i = 0; i < u.m_pLabelCB->count(); ++i) {
        // Compared without case, so a stored "MY SET" selects "My Set". Without a match the box
        // keeps its previous selection.
        if (u.m_pLabelCB->itemText(i).toLower() == strLabel.toLower()) {
            u.m_pLabelCB->setCurrentIndex(i);
            u.m_pLabelText->setText(u.m_pLabelCB->itemText(i));
            break;
        }
    }
    QString strUnits;
    pUser->getDefaultCalibration(&strUnits);
    for (int i = 0; i < u.m_pUnitsCB->count(); ++i) {
        if (u.m_pUnitsCB->itemText(i).toLower() == strUnits.toLower()) {
            u.m_pUnitsCB->setCurrentIndex(i);
            break;
        }
    }
    // Reads the user's section into the settings' record first; the next call shows that record on
    // the page, so swapping the two would show the previous values.
    loadGeneralSettings(pUser);
    setCustomizeToolStates();
    loadThemeSettings();
    CHXPreferenceSignal* pSignals = CHXPreference::getSignalHandler();
    // Two audiences: the shared signal object reaches its listeners anywhere in the program, the
    // dialog's own signal the pages connected through insertChildTab.
    pSignals->loadPreference();
    emit loadPreferences();
    pSignals->updateDefaultAutoSavePath();
    CHXPreference::getSettings()->readUserTxtFile();
}

void CHXSPreference::onClickEditLabelChoices()
{
    CHXSEditLabelDialog oEditor(this, nullptr, true, Qt::WindowFlags());
    oEditor.initDialog();
    oEditor.setCurrentLabelSet(m_pUi->m_pLabelCB->currentIndex());
    // Accepting the editor only enables Apply; the user's files are written when Apply or OK
    // follows.
    if (oEditor.exec() == QDialog::Accepted)
        enableApplyButton();
}
