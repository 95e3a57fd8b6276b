// The application's tool bars, the activity window and the default colour tables.

#include "application/HXSApplication.h"
#include "application/HXSApplicationRules.h"

#include "activity/HXSActivityWindow.h"
#include "application/HXSMainWindow.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/widgets/CHXSTabOnlyFocus.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolBar>
#include <QWhatsThis>

namespace {

/// Opens the list of a combo box whose edit field cannot be typed into by a click on that field,
/// as a click anywhere on a plain combo box does; the field itself would take the click. The list
/// opens when the button is released: opened at the press, it would take the release that
/// follows, outside its rows, for a click that closes it. Space opens it too, as on a plain combo
/// box (an editable one hands Space to its field), and the field, which cannot be typed into,
/// takes none of the program's keys for its own edit keys (Ctrl+C copies the image while the box
/// has the focus). Installed on the field and on the box.
class ReadOnlyFieldOpensList : public QObject {
public:
    // The box is the filter's parent as well as its target, so the filter is deleted along with
    // the box it points at and no caller has to delete it.
    explicit ReadOnlyFieldOpensList(QComboBox* pBox)
        : QObject(pBox)
        , m_pBox(pBox)
    {
    }

    // Events of the box and of its edit field both arrive here and are told apart by pWatched.
    // Returning true ends the event before the widget sees it; returning false lets the widget
    // handle it as usual.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        const QEvent::Type eType = pEvent->type();
        if (pWatched == m_pBox) {
            // Qt sends ShortcutOverride to the widget with the focus before it runs a shortcut,
            // and a widget that accepts it gets the key for itself. An editable box would pass the
            // question to its field, which claims keys such as Ctrl+C. Ignoring the event and
            // stopping it here leaves the key to the program's shortcut.
            if (eType == QEvent::ShortcutOverride) {
                pEvent->ignore();
                return true;
            }
            if (eType != QEvent::KeyPress)
                return false;
            const auto* pKey = static_cast<QKeyEvent*>(pEvent);
            // Just the bare Space opens the list: Shift+Space or Ctrl+Space goes on to the box
            // unchanged.
            if (pKey->key() != Qt::Key_Space || pKey->modifiers() != Qt::NoModifier)
                return false;
            m_pBox->showPopup();
            return true;
        }
        // The order of the tests matters: the cast to QMouseEvent is reached after the type tests
        // have shown that the event is a mouse event. Other buttons and other events of the field
        // pass through.
        if ((eType != QEvent::MouseButtonPress && eType != QEvent::MouseButtonRelease
             && eType != QEvent::MouseButtonDblClick)
            || pWatched != m_pBox->lineEdit() || static_cast<QMouseEvent*>(pEvent)->button() != Qt::LeftButton)
            return false;
        // A left press and a double click are swallowed without effect and the release does the
        // work. Pressing on the field, dragging off it and letting go opens nothing, because the
        // release then lies outside the field's rectangle.
        if (eType == QEvent::MouseButtonRelease && m_pBox->isEnabled()
            && m_pBox->lineEdit()->rect().contains(static_cast<QMouseEvent*>(pEvent)->pos()))
            m_pBox->showPopup();
        return true;
    }

private:
    QComboBox* m_pBox;
};

} // namespace

namespace hxapp {

namespace {

// A position in the colour table name lists is used directly as a tag_ecolortable value, so the
// order of the names has to agree with that enumeration. Reordering a list would silently select
// other tables.
int colorTableTypeForPosition(int nPosition)
{
    return getCTTypeForCLUT(static_cast<tag_ecolortable>(nPosition));
}

} // namespace

// Turns the table names stored in the 3D view settings into table types. Names are compared
// without regard to case, and a name found in no list leaves the type that a new SDefaultColorbar
// starts with.
SDefaultColorbar defaultColorBarFor(const S3DViewSettings& oSettings)
{
    SDefaultColorbar oBar;
    // Both names are looked up in one pass. If the luminescent name equals entry 3 and the
    // fluorescent name entry 7, the types come from positions 3 and 7. The bound is a literal, so
    // it has to change together with g_strColorTable.
    for (int i = 0; i < 11; ++i) {
        const QString& strName = HXSGlobalConstants::g_strColorTable[i];
        if (oSettings.m_strLuminColorTable.compare(strName, Qt::CaseInsensitive) == 0)
            oBar.m_nLuminTableType = colorTableTypeForPosition(i);
        if (oSettings.m_strFluorColorTable.compare(strName, Qt::CaseInsensitive) == 0)
            oBar.m_nFluorTableType = colorTableTypeForPosition(i);
    }
    // Volume tables have their own, longer name list, but their positions go through the same
    // conversion as those of the image tables.
    for (int j = 0; j < 13; ++j) {
        const QString& strName = HXSGlobalConstants::g_strVolumeColorTable[j];
        if (oSettings.m_str3DVolumeColorTable.compare(strName, Qt::CaseInsensitive) == 0)
            oBar.m_nVolumeTableType = colorTableTypeForPosition(j);
    }
    oBar.m_bLuminTableReverse = oSettings.m_bLuminReverse;
    oBar.m_bFluorTableReverse = oSettings.m_bFluorReverse;
    oBar.m_bVolumeTableReverse = oSettings.m_b3DVolumeReverse;
    return oBar;
}

// Image table differences count when bUpdateImages is set; a volume table difference counts
// regardless. With just m_bLuminTableReverse changed, the answer is true for bUpdateImages true
// and false for false; with a changed volume type it is true in both cases.
bool colorBarNeedsUpdate(const SDefaultColorbar& oOld, const SDefaultColorbar& oNew, bool bUpdateImages)
{
    const bool bImages = oOld.m_nLuminTableType != oNew.m_nLuminTableType
                         || oOld.m_bLuminTableReverse != oNew.m_bLuminTableReverse
                         || oOld.m_nFluorTableType != oNew.m_nFluorTableType
                         || oOld.m_bFluorTableReverse != oNew.m_bFluorTableReverse;
    const bool bVolume = oOld.m_nVolumeTableType != oNew.m_nVolumeTableType
                         || oOld.m_bVolumeTableReverse != oNew.m_bVolumeTableReverse;
    return (bUpdateImages && bImages) || bVolume;
}

} // namespace hxapp

CHXSMainWindow* CHXSApplication::getMacToolBarFrame()
{
    if (!m_pToolBarFrame)
        m_pToolBarFrame = new CHXSMainWindow(nullptr);
    return m_pToolBarFrame;
}

QWidget* CHXSApplication::getToolBar() const
{
    return m_pMainToolBar;
}

QWidget* CHXSApplication::getMeasToolBar() const
{
    return m_pUnitsToolBar;
}

QWidget* CHXSApplication::getLogoutToolBar() const
{
    return m_pLogoutToolBar.data();
}

// The main menu has to exist and be initialised first: the buttons reuse actions that are looked
// up by name, and the units controls are connected to m_pMainMenu. createWidgets keeps that order.
ESTATUS CHXSApplication::createToolBar()
{
    CHXSMainWindow* pFrame = getMacToolBarFrame();
    m_pMainToolBar = pFrame->addToolBar(tr("Main ToolBar"));
    m_pUnitsToolBar = pFrame->addToolBar(tr("Global Units"));
    m_pLogoutToolBar = pFrame->addToolBar(tr("Log out"));
    if (!m_pMainToolBar || !m_pUnitsToolBar)
        return HXS_OUT_OF_MEMORY;
    for (QToolBar* pToolBar : {m_pMainToolBar, m_pUnitsToolBar, m_pLogoutToolBar.data()}) {
        pToolBar->setObjectName(pToolBar->windowTitle());
        pToolBar->setMovable(false);
        pToolBar->setFloatable(false);
    }

    // Puts an existing action on a bar instead of making a second one, so the button shares its
    // enabled state and trigger with every other place that shows it. A name that is not found
    // leaves its button out without an error.
    const auto addNamed = [](QToolBar* pToolBar, const char* pszName, const char* pszIcon) {
        QAction* pAction = CHXUtilityFns::getAction(QString::fromLatin1(pszName));
        if (!pAction)
            return;
        if (pszIcon)
            pAction->setIcon(QIcon(QString::fromLatin1(pszIcon)));
        pToolBar->addAction(pAction);
    };
    addNamed(m_pMainToolBar, "Open", ":/Resource/fileopen_enabled.xpm");
    addNamed(m_pMainToolBar, "Browse", ":/Resource/filebrowse_enabled.xpm");
    addNamed(m_pMainToolBar, "Save", ":/Resource/filesave_enabled.xpm");
    m_pMainToolBar->addSeparator();
    addNamed(m_pMainToolBar, "Copy", ":/Resource/filecopy_enabled.xpm");
    addNamed(m_pMainToolBar, "Image Labels", ":/Resource/editImage.xpm");
    m_pMainToolBar->addSeparator();
    addNamed(m_pMainToolBar, "Print Preview", ":/Resource/filepreview_enabled.xpm");
    addNamed(m_pMainToolBar, "Print", ":/Resource/fileprint_enabled.xpm");
    m_pMainToolBar->addSeparator();
    // This button starts Qt's "What's This?" mode, which shows the help texts set on the units
    // controls below.
    m_pMainToolBar->addAction(QWhatsThis::createAction(m_pMainToolBar));

    m_pLogoutToolBar->addSeparator();
    addNamed(m_pLogoutToolBar, "&Multiple Display Support", ":/Resource/extendMonitor.png");
    addNamed(m_pLogoutToolBar, "&User settings", ":/Resource/userSettings.png");
    addNamed(m_pLogoutToolBar, "&Logout", ":/Resource/logout.png");
    m_pLogoutToolBar->addSeparator();
    m_pLogoutToolBar->addWidget(&m_oUserStatusLabel);

    auto* pUnitsLabel = new QLabel(tr("Units:"), m_pUnitsToolBar);
    m_pGlobalUnitsCombo = new QComboBox(m_pUnitsToolBar);
    m_pGlobalUnitsCombo->setObjectName(QStringLiteral("m_pGlobalUnitsCombo"));
    m_pGlobalUnitsCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_pApplyToAllCheck = new QCheckBox(tr("Apply to All"), m_pUnitsToolBar);
    m_pApplyToAllCheck->setObjectName(QStringLiteral("m_pApplyToAllCheck"));
    m_pUnitsToolBar->addSeparator();
    m_pUnitsToolBar->addWidget(pUnitsLabel);
    m_pUnitsToolBar->addWidget(m_pGlobalUnitsCombo);
    m_pUnitsToolBar->addWidget(m_pApplyToAllCheck);
    m_pUnitsToolBar->layout()->setSpacing(6);
    m_pGlobalUnitsCombo->setWhatsThis(tr(
        "<b>Units Calibration (global) : </b>Select the units calibration to be applied to luminescent of active "
        "dataset/sequence.<br>If \"Apply to All\" is checked then the selected calibration will be applied to all the "
        "loaded datasets/sequences<br> <br><b>Note:</b> if any of the loaded datasets/sequences does not support the "
        "selected calibration mode, then \"Apply to All\" would fail"));
    m_pApplyToAllCheck->setWhatsThis(tr(
        "<b>Apply to All : </b>Specifies if the global units selection is applied to all the loaded datasets.<br>If "
        "checked, the calibration from current active dataset will be applied to all the loaded datasets. With this "
        "mode checked on, user can then change the units of all the loaded sequences globally using the global Units "
        "Calibration<br> <br><b>Note:</b> if any of the loaded datasets/sequences does not support the selected "
        "calibration mode, then \"Apply to All\" would fail"));
    // The order of the items is part of the contract with the main menu: activated(int) sends the
    // position, 0 for Counts and 1 for Photons.
    m_pGlobalUnitsCombo->addItems({tr("Counts"), tr("Photons")});
    // The box has to become editable before the next line, because lineEdit() returns null for a
    // box that is not. Read-only then keeps the user from typing a unit that is not in the list.
    m_pGlobalUnitsCombo->setEditable(true);
    m_pGlobalUnitsCombo->lineEdit()->setReadOnly(true);
    // One filter object serves both widgets, since eventFilter tells them apart by the watched
    // object.
    auto* pOpensList = new ReadOnlyFieldOpensList(m_pGlobalUnitsCombo);
    m_pGlobalUnitsCombo->lineEdit()->installEventFilter(pOpensList);
    m_pGlobalUnitsCombo->installEventFilter(pOpensList);
    m_pGlobalUnitsCombo->setFocusPolicy(Qt::NoFocus);
    m_pApplyToAllCheck->setFixedWidth(100);
    // activated is emitted for a choice of the user but not for setCurrentIndex, so
    // updateMeasurmentsCombobox can follow the active window without sending a unit change back to
    // the menu.
    connect(m_pGlobalUnitsCombo, SIGNAL(activated(int)), m_pMainMenu, SLOT(setMeasurmentsGlobally(int)));
    // Unlike activated above, stateChanged is also emitted when code changes the check box. The
    // slot receives a Qt::CheckState, 0 for unchecked and 2 for checked.
    connect(m_pApplyToAllCheck, SIGNAL(stateChanged(int)), m_pMainMenu, SLOT(setMeasurmentsForChildren(int)));
    connect(m_pMainMenu, SIGNAL(disableGlobalUnitsSettings()), this, SLOT(onHideGlobalUnitsSettings()));

    pFrame->placeAtTop();
    pFrame->show();
    return HXS_NO_PROBLEM;
}

// Makes the window on the first call and returns the same one afterwards. When initInstance fails,
// the pointer is set back to null, so a later call tries again.
CHXSActivityWindow* CHXSApplication::getActivityWindow()
{
    if (m_pActivityWindow)
        return m_pActivityWindow;
    m_pActivityWindow = new CHXSActivityWindow(nullptr, Qt::WindowFlags());
    m_pActivityWindow->setObjectName(QStringLiteral("Activity Window"));
    if (m_pActivityWindow->initInstance() != HXS_NO_PROBLEM) {
        delete m_pActivityWindow;
        m_pActivityWindow = nullptr;
        return nullptr;
    }
    // The early return above keeps these connections from being made twice, which would show each
    // log message twice.
    if (CHXSLog* pLog = getLogObject()) {
        connect(pLog, SIGNAL(activityMessage(QString, QString, QString, QString, QString, QString)), m_pActivityWindow,
                SLOT(addMessage(QString, QString, QString, QString, QString, QString)));
        connect(pLog, SIGNAL(outputMessage(QString , bool , bool )), m_pActivityWindow,
                SLOT(showOutputMessage(QString , bool , bool )));
    }
    return m_pActivityWindow;
}

void CHXSApplication::updateColorTableChoices(bool bUpdateApplicationColorSettings)
{
    S3DViewSettings oSettings;
    CHXPreference::get3DViewPreferences(oSettings);
    const SDefaultColorbar oNew = hxapp::defaultColorBarFor(oSettings);
    CHXPreference::setOverrideLoadTimeColorSettings(oSettings.m_bUseLoadTimePalette);
    // The comparison needs the old default colour bar, so it has to run before setDefaultColorBar
    // replaces it. The new default is stored even when no refresh follows;
    // loadCustomizedUserSettings passes false, so there a changed image table alone refreshes
    // nothing.
    const bool bUpdate = hxapp::colorBarNeedsUpdate(CHXPreference::getDefaultColorBar(), oNew,
                                                    bUpdateApplicationColorSettings);
    CHXPreference::setDefaultColorBar(oNew);
    if (bUpdate && m_pMainMenu)
        m_pMainMenu->updateApplicationColorBarSettings();
}
