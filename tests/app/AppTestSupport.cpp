/*
 * Drives the program's own application object for the tests: windows are made and cleared,
 * generated data is opened, modal boxes are answered and image positions become mouse points. The
 * openers go through the main menu, so ensureProgramWindows has to run before them. Windows and
 * loaded data outlive a single test, and closeAllDataWindows brings them back to an empty start.
 * An answer to a modal box is armed before the call that opens the box, because that call does not
 * return until the box is closed. The scoped classes change process-wide state, such as the
 * support root, the active user or the log, and undo it when they are destroyed.
 */
#include "AppTestSupport.h"

#include "hxtest/TestMain.h"

#include "HXAcquisitionGenerator.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSUserIDDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <memory>

namespace apptest {

QString suiteSupportRoot()
{
    return hxtest::suiteSupportRoot();
}

void ensureProgramWindows()
{
    CHXSApplication* pApp = getApp();
    ASSERT_NE(pApp, nullptr);
    // The main menu is the mark that the windows exist, so later calls change nothing.
    if (pApp->getMainMenu())
        return;
    ASSERT_EQ(pApp->setMainWidgetClass(), HXS_NO_PROBLEM);
    ASSERT_EQ(pApp->createWidgets(), HXS_NO_PROBLEM);
}

void closeAllDataWindows()
{
    // The user discards whatever a test left unsaved: no save question comes up at the end.
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
        pSequence->setModified(false);
    for (CHXSDataset* pDataset : CHXSDataset::loadedDatasets())
        pDataset->setModified(false);
    // A sequence built but never saved is asked about whatever its flag says: answer No to All.
    CHXUtilityFns::setNoToAllClicked(true);
    // The workspace is missing when the windows were never made; the loaded data is still removed
    // below.
    CHXSApplication* pApp = getApp();
    if (pApp && pApp->getWorkSpace())
        pApp->getWorkSpace()->closeChildWindows();
    // Both answers hold for the whole process. Left set, they would decide questions that a later
    // test wants to see.
    CHXUtilityFns::setNoToAllClicked(false);
    CHXUtilityFns::setCloseAllClicked(false);
    // Data opened without a window had nothing to close above, so whatever is still loaded is
    // removed here.
    for (CHXSDataset* pDataset : CHXSDataset::loadedDatasets())
        CHXSDataset::removeDataset(pDataset);
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
        CHXSSequenceDataset::removeDataset(pSequence);
    QApplication::processEvents();
}

// Returns at once and must be called before the code that opens the box: the timer then fires
// inside the box's own event loop. The timer has no parent because it outlives this call, and it
// deletes itself on both ways out.
void whenModalShown(std::function<void(QWidget*)> action)
{
    auto* pTimer = new QTimer;
    // Shared because the lambda holds its captures as constants; the count itself lives outside
    // it.
    auto pTicks = std::make_shared<int>(0);
    pTimer->setInterval(10);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, action, pTicks]() {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal && pModal->isVisible()) {
            // Stopped before the action runs, since the action may serve events or open another
            // box, and a second tick would then run it again.
            pTimer->stop();
            pTimer->deleteLater();
            action(pModal);
            return;
        }
        // 500 ticks of 10 ms make the 5 s limit. Giving up is silent, so a caller has to check
        // that its action took effect.
        if (++*pTicks > 500) {
            pTimer->stop();
            pTimer->deleteLater();
        }
    });
    pTimer->start();
}

// The result says only that the log-in dialog came up, not that strNext was accepted; a caller
// that needs to know compares the active user afterwards.
bool logOutAndChoose(const QString& strNext)
{
    CHXSUserIDDialog::registerAsUserSelectionPrompt();
    bool bPrompted = false;
    whenModalShown([&bPrompted, strNext](QWidget* pWidget) {
        auto* pDialog = qobject_cast<CHXSUserIDDialog*>(pWidget);
        // Some other modal widget came first: it is closed so that the log-out can return, and the
        // result stays false.
        if (!pDialog) {
            pWidget->close();
            return;
        }
        bPrompted = true;
        pDialog->m_pKnownUserCB->setCurrentIndex(pDialog->m_pKnownUserCB->findText(strNext));
        pDialog->m_pOKBtn->click();
        // Still visible means that OK did not accept the choice. The dialog is then ended through
        // QDialog's own reject, past any override in the dialog class, so that logOut does not
        // wait for ever.
        if (pDialog->isVisible()) {
            pDialog->setSelectionMode(false);
            pDialog->QDialog::reject();
        }
    });
    // Blocks while the prompt is up; the action armed above answers it from the prompt's event
    // loop.
    getApp()->logOut();
    // Takes the prompt away again, so that a log-out in a later test does not open this dialog.
    CPLPreferenceManager::setUserSelectionPromptFactory(nullptr);
    return bPrompted;
}

// Returns before any box is up, so pText must stay valid until the box is answered. A modal widget
// that is no message box uses up the watch and is left open.
void answerNextMessageBox(int nStandard, QString* pText)
{
    whenModalShown([nStandard, pText](QWidget* pWidget) {
        auto* pBox = qobject_cast<QMessageBox*>(pWidget);
        if (!pBox)
            return;
        if (pText)
            *pText = pBox->text();
        QAbstractButton* pButton = pBox->button(static_cast<QMessageBox::StandardButton>(nStandard));
        if (!pButton && !pBox->buttons().isEmpty())
            pButton = pBox->buttons().first();
        if (pButton)
            pButton->click();
    });
}

// Scales the point's share of the zoomed area to the image rectangle, then flips y, since widgets
// count from the top. With a zoom of 0 to 100 both ways, a rectangle at (10, 20) of 200 x 200 and
// a widget 300 high, the point (25, 25) gives wx = 60 and wy = 70, so the widget point is (60,
// 230). The zoomed area must not be empty, as its width and height are divisors.
QPoint viewPointToWidget(CHXSImageView* pView, double dX, double dY)
{
    const tag_hxscord zoom = pView->getZoomCoords();    // left, top, right, bottom
    const tag_hxscord viewport = pView->getImageRect(); // x, y, width, height (GL, bottom up)
    const double wx = viewport.x1 + (dX - zoom.x1) / (zoom.x2 - zoom.x1) * viewport.x2;
    const double wy = viewport.y1 + (dY - zoom.y2) / (zoom.y1 - zoom.y2) * viewport.y2;
    return QPoint(int(std::lround(wx)), pView->height() - int(std::lround(wy)));
}

// Turns pixels into view units and flips y first. In a 16 x 16 image shown in a view of 100 x 100
// units, pixel position (4, 12) becomes (25, 25), which then goes through the mapping above.
QPoint imagePointToWidget(CHXSImageView* pView, double dX, double dY)
{
    return viewPointToWidget(pView, dX / pView->getImageWidth() * pView->getViewWidth(),
                             (1.0 - dY / pView->getImageHeight()) * pView->getViewHeight());
}

// Delivered straight to the widget before the call returns. By Qt's convention buttons is the
// state after the event, so a release of the left button is sent without it.
void sendMouse(QWidget* pWidget, QEvent::Type eType, const QPoint& at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = eType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(eType, at, pWidget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &event);
}

bool waitFor(const std::function<bool()>& condition, int nTimeoutMs)
{
    QElapsedTimer oClock;
    oClock.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0. A round of events may run past the limit by a little.
    while (!condition()) {
        if (oClock.elapsed() > nTimeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TallerMainWindow::TallerMainWindow(QWidget* pMain, int nMore)
    : m_pMain(pMain), m_nMinimum(pMain->minimumHeight()), m_nMaximum(pMain->maximumHeight()), m_nHeight(pMain->height())
{
    if (nMore == 0) {
        m_bReady = true;
        return;
    }
    // The target is worked out before the resize: a frame bottom at 149 with nMore = 30 must
    // arrive at 179. The window system may apply the new size later, hence the wait; m_bReady
    // stays false if the frame does not get there in 30 s.
    const int nBottom = pMain->frameGeometry().bottom() + nMore;
    pMain->setFixedHeight(m_nHeight + nMore);
    m_bReady = waitFor([&] { return pMain->frameGeometry().bottom() == nBottom; }, 30000);
}

TallerMainWindow::~TallerMainWindow()
{
    // Measures how much taller the window is now instead of relying on the amount first asked for.
    const int nMore = m_pMain->height() - m_nHeight;
    if (nMore == 0)
        return;
    const int nBottom = m_pMain->frameGeometry().bottom() - nMore;
    // The fixed height set both limits, so they have to be put back before the resize, which they
    // would otherwise clamp.
    m_pMain->setMinimumHeight(m_nMinimum);
    m_pMain->setMaximumHeight(m_nMaximum);
    m_pMain->resize(m_pMain->width(), m_nHeight);
    (void)waitFor([&] { return m_pMain->frameGeometry().bottom() == nBottom; }, 30000);
}

ScopedSupportRoot::ScopedSupportRoot()
{
    static int nCounter = 0;
    // The counter gives each object in the process a folder of its own beside the suite's root:
    // with a root ending in /support, the first is /scoped1 in the same parent.
    m_strPath = QDir::cleanPath(suiteSupportRoot() + QStringLiteral("/../scoped%1").arg(++nCounter));
    QDir().mkpath(m_strPath);
    hxformats::setApplicationSupportRoot(m_strPath);
}

ScopedSupportRoot::~ScopedSupportRoot()
{
    // Goes back to the suite's root, whatever root was set before this object, and leaves the
    // folder on disk.
    hxformats::setApplicationSupportRoot(suiteSupportRoot());
}

// The member m_oRoot is built before this body runs, so the preferences are loaded and the user is
// added under the fresh root.
ScopedActiveUser::ScopedActiveUser(const QString& strID)
{
    CHXPreference::loadPreferences();
    CPLPreferenceManager* pUsers = CHXPreference::getPreferenceManager();
    pUsers->addUser(strID, QString());
    pUsers->setActiveUser(static_cast<unsigned int>(pUsers->getUserIndex(strID)));
    if (CPLPreferenceUser* pUser = CHXPreference::getActiveUser()) {
        QString strFolder;
        pUser->getRoiFolderForUser(strID, &strFolder);
        QDir().mkpath(strFolder);
    }
}

ScopedActiveUser::~ScopedActiveUser()
{
    // Runs before m_oRoot is destroyed, so the user is logged off while the scoped root still
    // applies.
    CHXPreference::getPreferenceManager()->setActiveUserToNone();
}

LogCapture::LogCapture()
{
    beginLog(QStringLiteral("test"));
    if (CHXSLog* pLog = getLogObject()) {
        pLog->setLogMode(CHXSLog::FileAndWindow);
        // Of the six texts of an entry, only the level and the message are kept, in the order they
        // are written.
        QObject::connect(pLog, &CHXSLog::activityMessage,
                         [this](QString, QString strLevel, QString, QString, QString, QString strMessage) {
                             m_lstEntries.append(qMakePair(strLevel, strMessage));
                         });
    }
}

LogCapture::~LogCapture()
{
    // Entries still posted are delivered while the list they are added to exists and the log is
    // open.
    QApplication::processEvents();
    closeLog();
}

QStringList LogCapture::messages()
{
    QApplication::processEvents();
    QStringList lstMessages;
    for (const auto& oEntry : qAsConst(m_lstEntries))
        lstMessages << oEntry.second;
    return lstMessages;
}

QStringList LogCapture::messages(const QString& strLevel)
{
    QApplication::processEvents();
    QStringList lstMessages;
    for (const auto& oEntry : qAsConst(m_lstEntries)) {
        // The level has to match exactly, case included.
        if (oEntry.first == strLevel)
            lstMessages << oEntry.second;
    }
    return lstMessages;
}

// The new line goes in after every place where the given text ends a line, so a caller should pass
// a whole line that occurs once. With after = A and line = B, a record line A is followed by a new
// line B. The file is opened without text translation, which keeps its CR LF line ends.
bool addRecordLine(const QString& strRecord, const QByteArray& after, const QByteArray& line)
{
    QFile record(strRecord);
    if (!record.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = record.readAll();
    record.close();
    const QByteArray found = after + "\r\n";
    // Checked before the file is opened for writing, so a record without that line stays
    // untouched.
    if (!text.contains(found))
        return false;
    text.replace(found, found + line + "\r\n");
    return record.open(QIODevice::WriteOnly | QIODevice::Truncate) && record.write(text) == text.size();
}

CHXSSequenceWindow* openGeneratedSequence(const QString& strParent, const QString& strClick)
{
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = strClick;
    spec.nSize = 16;
    const QString strRecord = hxacqgen::writeAcquisition(strParent, spec) + QStringLiteral("/ClickInfo.txt");
    if (!getApp()->getMainMenu()->createSequence({strRecord}, false, QString()))
        return nullptr;
    const QList<CHXSSequenceDataset*> lstSequences = CHXSSequenceDataset::loadedSequences();
    // Takes the first loaded sequence, so no other one should be loaded when this is called;
    // closeAllDataWindows sees to that.
    CHXSSequenceWindow* pWindow =
        lstSequences.isEmpty() ? nullptr : CHXSSequenceWindow::getSequenceWindow(lstSequences.first());
    if (pWindow)
        CHXSChildWindow::setActiveChildWnd(pWindow);
    return pWindow;
}

CHXSSequenceWindow* openGeneratedSequenceRecord(const QString& strParent, const QString& strName,
                                                const QStringList& lstClicks, int nSize)
{
    QList<hxacqgen::AcquisitionSpec> lstSpecs;
    for (const QString& strClick : lstClicks) {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = strClick;
        spec.nSize = nSize;
        lstSpecs << spec;
    }
    const QString strFolder = hxacqgen::writeSequence(strParent, strName, lstSpecs);
    // An empty folder name means that nothing was written, and the load is then not tried.
    if (strFolder.isEmpty()
        || getApp()->getMainMenu()->loadFile(strFolder + QStringLiteral("/SequenceInfo.txt"), true, nullptr) != HXS_NO_PROBLEM)
        return nullptr;
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
        if (pSequence && pSequence->getSequenceName() == strName)
            return CHXSSequenceWindow::getSequenceWindow(pSequence);
    // No sequence bears the name: a single loaded one must be the one just opened, but among
    // several there is no telling, so the result is null.
    const QList<CHXSSequenceDataset*> lstSequences = CHXSSequenceDataset::loadedSequences();
    return lstSequences.size() == 1 ? CHXSSequenceWindow::getSequenceWindow(lstSequences.first()) : nullptr;
}

// Asks the style for the edit field alone, without the arrow and the frame: a text 80 pixels wide
// needs a field of at least 80, however wide the box is. The last entry stays chosen afterwards.
void expectEveryTextWhole(QComboBox* pBox)
{
    ASSERT_GT(pBox->count(), 1);
    for (int i = 0; i < pBox->count(); ++i) {
        pBox->setCurrentIndex(i);
        QApplication::processEvents();
        QStyleOptionComboBox oOption;
        oOption.initFrom(pBox);
        oOption.editable = pBox->isEditable();
        oOption.currentText = pBox->currentText();
        const QRect oField = pBox->style()->subControlRect(QStyle::CC_ComboBox, &oOption, QStyle::SC_ComboBoxEditField, pBox);
        EXPECT_GE(oField.width(), pBox->fontMetrics().horizontalAdvance(pBox->currentText()))
            << pBox->currentText().toStdString() << " in a box " << pBox->width() << " pixels wide";
    }
}

bool chooseEntry(QComboBox* pBox, const QString& strText)
{
    const int nIndex = pBox ? pBox->findText(strText) : -1;
    if (nIndex < 0)
        return false;
    pBox->setCurrentIndex(nIndex);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so it is
    // emitted by hand. It also goes out when the entry was already current, as with a real click.
    emit pBox->activated(nIndex);
    QApplication::processEvents();
    return true;
}

CHXSImageWindow* openGeneratedAcquisition(const QString& strParent, const QString& strClick, int nSize, bool bShow)
{
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = strClick;
    spec.nSize = nSize;
    const QString folder = hxacqgen::writeAcquisition(strParent, spec);
    const ESTATUS eStatus = getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), bShow, nullptr);
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void;
    // the failure is recorded and null is returned.
    EXPECT_EQ(eStatus, HXS_NO_PROBLEM) << strClick.toStdString();
    return eStatus == HXS_NO_PROBLEM ? CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick)) : nullptr;
}

} // namespace apptest
