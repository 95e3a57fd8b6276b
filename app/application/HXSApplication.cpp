// The application object: construction, single instance, custom events and small accessors.

#include "application/HXSApplication.h"
#include "controls3d/HXS3DROIPropertiesDlg.h"
#include "browse/HXSBrowseDlg.h"
#include "browse/HXSSpumBrowseDlg.h"

#include "activity/HXSActivityWindow.h"
#include "application/HXSMainWindow.h"
#include "hxtoolkit/app/HXProgramData.h"
#include "mainmenu/HXSMainMenu.h"
#include "clickinfo/HXSClickPalette.h"
#include "graphs/HXS3DPlotWindow.h"
#include "graphs/HXSHistogramWindow.h"
#include "graphs/HXSKineticPlotWindow.h"
#include "graphs/HXSProfileWindow.h"
#include "toolpalette/HXSToolPalette.h"
#include "measurements/HXSRoiMeasurementsDlg.h"
#include "roiproperties/HXSRoiPropertiesDlg.h"
#include "platform/AppDelegate.h"
#include "platform/HXSSingleInstance.h"
#include "platform/HXSForeignWindowErrors.h"
#include "platform/HXSWindowTopFilter.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/log/CHXSLogEvent.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"

#include "HXSSourceRevision.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QToolBar>

namespace {

// Version text "<product version>.<build date yyyyMMdd>.<revision, eight hex digits>"; the
// revision is the checkout's, written by the build.
QString buildVersionText()
{
    // The compiler pads a one-digit day with a second space, which simplified() removes so that
    // the pattern matches. The C locale fits the English month names on any system. The date is
    // that of compiling this file, so rebuilding only other files leaves it as it was.
    const QDate oBuild = QLocale(QLocale::C).toDate(QStringLiteral(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
    return QStringLiteral("%1.%2.%3")
        .arg(QStringLiteral("4.8.4"), oBuild.toString(QStringLiteral("yyyyMMdd")), QStringLiteral(HX_SOURCE_REVISION));
}

} // namespace

// The order of steps matters: the content folder is settled before copyAppPathFolders and
// loadStyleSheet use it, and the version text is built before CHXPreference receives it.
// applicationDirPath() can be used because the QApplication base is already constructed.
CHXSApplication::CHXSApplication(const QString& strIdentifier, int& argc, char** argv, bool /*bGUIEnabled*/,
                                 const SApplicationOptions& oOptions)
    : QApplication(argc, argv)
{
    // Without this option the pointer stays null: isRunning and sendMessage then answer false, and
    // initialize and releaseInstance do nothing.
    if (oOptions.bSingleInstance) {
        m_pSingleInstance = std::make_unique<CHXSSingleInstance>(strIdentifier, oOptions.strRuntimeFolder);
        // Signal to signal: a received message is emitted again by this object and reaches
        // activateAppMainWindow through the connection made below.
        connect(m_pSingleInstance.get(), &CHXSSingleInstance::messageReceived, this, &CHXSApplication::messageReceived);
    }
    m_strContentFolder = oOptions.strContentFolder.isEmpty() ? hxtoolkit::contentFolderFor(applicationDirPath())
                                                             : oOptions.strContentFolder;

    // A queued connection looks up its argument types by name in order to copy them, so these
    // pointer types are registered under the names used in the signatures.
    qRegisterMetaType<CHXSDataset*>("CHXSDataset*");
    qRegisterMetaType<CHXSSequenceDataset*>("CHXSSequenceDataset*");
    qRegisterMetaType<CHXSChildWindow*>("CHXSChildWindow*");
    CHXProcess::setDisableUserInteraction(false);
    CHXProcess::setProcessEndingState(-1);

    // Qt's own plug-in folders stay on the path; the program's plug-in folder is added to them,
    // or, without one, the folder above the executable's.
    const QString strPlugins = hxtoolkit::pluginFolderFor(applicationDirPath());
    if (QFileInfo(strPlugins).isDir())
        addLibraryPath(strPlugins);
    else
        addLibraryPath(QDir::cleanPath(applicationDirPath() + QStringLiteral("/..")));

    hxtoolkit::copyBrennockFolders();
    hxtoolkit::copyAppPathFolders(m_strContentFolder);
    CROIManager::clearROIClipboardList();
    CHXPreference::setOverrideLoadTimeColorSettings(true);

    connect(this, SIGNAL(messageReceived(const QString&)), this, SLOT(activateAppMainWindow(const QString&)));
    connect(this, SIGNAL(closeApplication()), this, SLOT(closeApp()));

    // The application is the filter's Qt parent and deletes it, so the destructor has no line for
    // it. Installed on the application object, it sees the events of other objects in the GUI
    // thread too.
    m_pWindowTopFilter = new CHXSWindowTopFilter(this);
    installEventFilter(m_pWindowTopFilter);
    m_pForeignWindowErrors = std::make_unique<CHXSForeignWindowErrors>();

    m_strVersion = buildVersionText();
    CHXPreference::setAppVersion(m_strVersion);
    connectOwnSignals();
    CHXProcess::setApp(this);
    loadStyleSheet(QStringLiteral("vardel"));
    // Otherwise Qt would end the event loop as soon as the last visible window closes.
    setQuitOnLastWindowClosed(false);
}

// Windows held by QPointer may have been deleted elsewhere; their pointers are then null and
// delete does nothing. The activity window has no Qt parent, so it has to be deleted here. The
// unique_ptr members go after this body, when the windows are already gone.
CHXSApplication::~CHXSApplication()
{
    CROIManager::clearROIClipboardList();
    delete m_pKineticPlotWnd;
    delete m_p3DPlotWnd;
    delete m_pHistogramWnd;
    delete m_pProfileWnd;
    delete m_pPrinter;
    delete m_pToolPalette.data();
    delete m_pClickPalette.data();
    delete m_pActivityWindow;
    // The main window and the workspace are children of the tool-bar frame and go with it.
    delete m_pToolBarFrame;
    delete m_pMeasurementsWnd;
    delete m_pRoiPropertiesWnd;
    delete m_p3DROIPropertiesDlg;
    delete m_pBrowseDlg;
    delete m_pSpumBrowseDlg;
    delete m_pTPDialog.data();
    delete m_pMainTBDialog.data();
}

// Called once, by the constructor; a second call would connect again and make each slot run twice
// per signal. The signatures are text checked at run time, so a change to a signal or slot must be
// repeated here.
void CHXSApplication::connectOwnSignals()
{
    connect(this, SIGNAL(roiMeasurementRefresh()), this, SLOT(refreshROIMeasurementTable()));
    connect(this, SIGNAL(updateSLAPluginStatus(bool)), CHXUtilityFns::getHXPrefenceSignal(), SLOT(setPluginStatus(bool)));
    connect(this, SIGNAL(signalAppLoaded(bool)), CHXUtilityFns::getHXPrefenceSignal(), SLOT(setAppLoadingStatus(bool)));
}

// Only the name is lowercased, not the folder: "Vardel" opens qss/vardel.qss in the content
// folder. If the file cannot be opened, the present style stays and nothing is reported.
void CHXSApplication::loadStyleSheet(const QString& strName)
{
    QFile oFile(m_strContentFolder + QStringLiteral("/qss/") + strName.toLower() + QStringLiteral(".qss"));
    if (!oFile.open(QIODevice::ReadOnly))
        return;
    // Each byte is read as one Latin-1 character, so a sheet with characters outside ASCII has to
    // be saved in that encoding.
    setStyleSheet(QString::fromLatin1(oFile.readAll()));
}

// The trademark sign is given by its code point, so the result does not depend on the encoding of
// this source file.
QString CHXSApplication::getAppBaseName()
{
    return QStringLiteral("Helvix") + QChar(0x2122);
}

// ---- Single instance ----------------------------------------------------------------------------

bool CHXSApplication::isRunning()
{
    return m_pSingleInstance && m_pSingleInstance->isRunning();
}

// False stands for two cases: there is no single-instance object, or the object reports that the
// message was not delivered.
bool CHXSApplication::sendMessage(const QString& strMessage, int nTimeoutMs)
{
    return m_pSingleInstance && m_pSingleInstance->sendMessage(strMessage, nTimeoutMs);
}

void CHXSApplication::initialize(bool /*bActivate*/)
{
    // Every message activates the main window (activateAppMainWindow), so the flag has no other use.
    if (m_pSingleInstance)
        m_pSingleInstance->listen();
}

void CHXSApplication::releaseInstance()
{
    // The object itself is kept after the release, so later calls still reach it.
    if (m_pSingleInstance)
        m_pSingleInstance->release();
}

// Converting to QWidget needs the full class of the main menu, which this source includes and the
// header only declares. The result is null until the menu has been made.
QWidget* CHXSApplication::mainWidget() const
{
    return m_pMainMenu;
}

// ---- Custom events --------------------------------------------------------------------------------

void CHXSApplication::customEvent(QEvent* pEvent)
{
    // Once m_bAppClosing is set, progress and log events that are still queued are dropped here.
    if (!pEvent || m_bAppClosing)
        return;
    // The type number is the only proof of the event's class, so the casts here depend on no other
    // event class using the same number. Events of other types are ignored.
    if (static_cast<int>(pEvent->type()) == CAutoProgressEvent::kEventType) {
        const auto* pProgress = static_cast<const CAutoProgressEvent*>(pEvent);
        CHXProcess::setProcessMessage(pProgress->getProgressMessage(), pProgress->getCurrentStep(),
                                      pProgress->getTotalSteps(), nullptr);
    } else if (pEvent->type() == CHXSLogEvent::EventType) {
        // Qt deletes a posted event after delivery, so its values are passed on here and the
        // pointer is not kept. Without a log object the entry is lost.
        const auto* pEntry = static_cast<const CHXSLogEvent*>(pEvent);
        if (CHXSLog* pLog = getLogObject())
            pLog->log(pEntry->logMessage(), pEntry->logFileName(), pEntry->logLineNum(), pEntry->logTime(),
                      pEntry->logType(), true);
    }
}

// ---- Small state ------------------------------------------------------------------------------------

void CHXSApplication::setExcitationAndEmissionFilters(QList<QString> lstExcitation, QList<QString> lstEmission)
{
    // Both lists are replaced, not extended; passing an empty list clears the earlier one.
    m_lstExcitationFilters = lstExcitation;
    m_lstEmissionFilters = lstEmission;
}

bool CHXSApplication::getMeasurmentsState() const
{
    // Counts as off as long as the check box has not been made.
    return m_pApplyToAllCheck && m_pApplyToAllCheck->isChecked();
}

QString CHXSApplication::getGlobalMesUnits() const
{
    // The text is empty before the combo box exists and also while it has no current entry, so
    // callers cannot tell the two apart.
    return m_pGlobalUnitsCombo ? m_pGlobalUnitsCombo->currentText() : QString();
}

// Made on the first call and then shared, so settings changed by one caller are still there for
// the next. The application deletes it; callers must not.
QPrinter* CHXSApplication::getPrinter()
{
    if (!m_pPrinter)
        m_pPrinter = new QPrinter(QPrinter::HighResolution);
    return m_pPrinter;
}

CHXSChildWindow* CHXSApplication::getActiveChildWindow() const
{
    // The workspace pointer is tested first because it is null until start-up has made the
    // workspace; the count is read only after that.
    if (!m_pWorkSpace || m_pWorkSpace->count(false) <= 0)
        return nullptr;
    return m_pWorkSpace->getActiveChildWindow();
}
