#include "hxtest/WindowManager.h"

#include <QCursor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

namespace hxtest {

namespace {

/// The text xprop gives for \a lstArguments, empty when it failed.
QString xprop(const QStringList& lstArguments)
{
    QProcess oProcess;
    oProcess.start(QStringLiteral("xprop"), lstArguments);
    if (!oProcess.waitForFinished(5000) || oProcess.exitStatus() != QProcess::NormalExit || oProcess.exitCode() != 0)
        return QString();
    return QString::fromLatin1(oProcess.readAllStandardOutput());
}

/// The window ids of an xprop answer "NAME(WINDOW): window id # 0x1, 0x2".
QList<unsigned long> windowIds(const QString& strAnswer)
{
    QList<unsigned long> lstIds;
    const QRegularExpression oId(QStringLiteral("0x[0-9a-fA-F]+"));
    auto it = oId.globalMatch(strAnswer.mid(strAnswer.indexOf(QLatin1Char('#')) + 1));
    while (it.hasNext())
        lstIds << it.next().captured(0).toULong(nullptr, 16);
    return lstIds;
}

} // namespace

WindowManager::WindowManager()
{
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
        m_strReason = QStringLiteral("no window manager (openbox) on this machine");
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
        m_strReason = QStringLiteral("no xprop on this machine");
        return;
    }
    m_pProcess = std::make_unique<QProcess>();
    m_pProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_pProcess->setStandardOutputFile(QProcess::nullDevice());
    QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
    oEnvironment.insert(QStringLiteral("XDG_CACHE_HOME"), m_oCache.path());
    m_pProcess->setProcessEnvironment(oEnvironment);
    m_pProcess->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_pProcess->waitForStarted(10000)) {
        m_strReason = QStringLiteral("openbox did not start");
        return;
    }
    // A window manager that manages the screen names its check window on the root.
    m_bRunning = QTest::qWaitFor(
        [] {
            return xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id"));
        },
        15000);
    if (!m_bRunning)
        m_strReason = QStringLiteral("openbox did not take the screen");
}

WindowManager::~WindowManager()
{
    if (!m_pProcess || m_pProcess->state() == QProcess::NotRunning)
        return;
    m_pProcess->terminate();
    if (!m_pProcess->waitForFinished(5000)) {
        m_pProcess->kill();
        m_pProcess->waitForFinished(5000);
    }
}

unsigned long WindowManager::activeWindow()
{
    const QList<unsigned long> lstIds = windowIds(xprop({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
    return lstIds.isEmpty() ? 0 : lstIds.first();
}

QList<unsigned long> WindowManager::stacking()
{
    return windowIds(xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
}

bool WindowManager::isShownNormally(unsigned long nWindow)
{
    const QString strState = xprop({QStringLiteral("-id"), QString::number(nWindow), QStringLiteral("WM_STATE")});
    return strState.contains(QLatin1String("Normal"));
}

SlowedWindowManager::SlowedWindowManager(const WindowManager& oManager)
{
    CPU_ZERO(&m_oAllowed);
    const pid_t nManager = static_cast<pid_t>(oManager.processId());
    if (!oManager.isRunning() || nManager <= 0 || sched_getaffinity(nManager, sizeof m_oAllowed, &m_oAllowed) != 0)
        return;
    m_nManager = nManager;
    int nProcessor = 0;
    while (nProcessor < CPU_SETSIZE && !CPU_ISSET(nProcessor, &m_oAllowed))
        ++nProcessor;
    if (nProcessor == CPU_SETSIZE)
        return;
    cpu_set_t oOne;
    CPU_ZERO(&oOne);
    CPU_SET(nProcessor, &oOne);
    m_oBusy = std::thread([this, oOne] {
        (void)pthread_setaffinity_np(pthread_self(), sizeof oOne, &oOne);
        while (m_bBusy.load(std::memory_order_relaxed)) {
        }
    });
    m_bSlowed = sched_setaffinity(nManager, sizeof oOne, &oOne) == 0
                && setpriority(PRIO_PROCESS, static_cast<id_t>(nManager), 19) == 0;
}

SlowedWindowManager::~SlowedWindowManager()
{
    m_bBusy = false;
    if (m_oBusy.joinable())
        m_oBusy.join();
    if (m_bSlowed)
        (void)sched_setaffinity(m_nManager, sizeof m_oAllowed, &m_oAllowed);
}

ScreenPanels::ScreenPanels(int nTop, int nBottom)
{
    QScreen* pScreen = QGuiApplication::primaryScreen();
    if (!pScreen)
        return;
    const QRect oExpected = pScreen->geometry().adjusted(0, nTop, 0, -nBottom);
    // One small window holds the reservation of both bands (its strut: left, right, top, bottom);
    // it takes no focus, so the windows under test keep theirs.
    m_pPanel = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    m_pPanel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_pPanel->setGeometry(0, 0, 4, 4);
    m_pPanel->show();
    const QString strId = QString::number(m_pPanel->winId());
    xprop({QStringLiteral("-id"), strId, QStringLiteral("-f"), QStringLiteral("_NET_WM_STRUT"), QStringLiteral("32c"),
           QStringLiteral("-set"), QStringLiteral("_NET_WM_STRUT"), QStringLiteral("0, 0, %1, %2").arg(nTop).arg(nBottom)});
    m_bReserved = QTest::qWaitFor([&] { return pScreen->availableGeometry() == oExpected; }, 10000);
}

ScreenPanels::~ScreenPanels()
{
    if (!m_pPanel)
        return;
    QScreen* pScreen = QGuiApplication::primaryScreen();
    const QRect oWhole = pScreen ? pScreen->geometry() : QRect();
    m_pPanel.reset();
    if (pScreen)
        (void)QTest::qWaitFor([&] { return pScreen->availableGeometry() == oWhole; }, 10000);
}

unsigned long managedWindowOf(const QWidget* pWidget)
{
    return pWidget ? static_cast<unsigned long>(pWidget->window()->winId()) : 0;
}

namespace {

/// Runs xdotool with \a lstArguments; whether it succeeded. With \a bServing this program goes on
/// handling its events while xdotool runs, as a program does while the user clicks.
bool xdotool(const QStringList& lstArguments, bool bServing = false)
{
    QProcess oTool;
    oTool.start(QStringLiteral("xdotool"), lstArguments);
    bool bEnded = false;
    if (bServing) {
        QElapsedTimer oClock;
        oClock.start();
        while (oTool.state() != QProcess::NotRunning && oClock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        bEnded = oTool.state() == QProcess::NotRunning;
    } else {
        bEnded = oTool.waitForFinished(5000);
    }
    return bEnded && oTool.exitStatus() == QProcess::NormalExit && oTool.exitCode() == 0;
}

} // namespace

QRect insideOnServer(const QWidget* pWidget)
{
    if (!pWidget)
        return QRect();
    // From xwininfo's "Absolute upper-left X:  20" lines (xprop, which ships with it, is already
    // required).
    QProcess oTool;
    oTool.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(pWidget->window()->winId())});
    if (!oTool.waitForFinished(10000) || oTool.exitStatus() != QProcess::NormalExit || oTool.exitCode() != 0)
        return QRect();
    QHash<QString, int> oValues;
    for (const QString& strLine : QString::fromLatin1(oTool.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const int nColon = strLine.indexOf(QLatin1Char(':'));
        if (nColon > 0)
            oValues.insert(strLine.left(nColon).trimmed(), strLine.mid(nColon + 1).trimmed().toInt());
    }
    return QRect(oValues.value(QStringLiteral("Absolute upper-left X")),
                 oValues.value(QStringLiteral("Absolute upper-left Y")), oValues.value(QStringLiteral("Width")),
                 oValues.value(QStringLiteral("Height")));
}

bool waitUntilPlacedOnServer(const QWidget* pWidget, int nTimeoutMs)
{
    return pWidget
           && QTest::qWaitFor([&] { return insideOnServer(pWidget) == pWidget->window()->geometry(); }, nTimeoutMs);
}

bool clickAt(const QPoint& oAt)
{
    // The move waits until the pointer is there; xdotool would wait for ever for a move to where
    // the pointer already is.
    QStringList lstArguments{QStringLiteral("mousemove")};
    if (QCursor::pos() != oAt)
        lstArguments << QStringLiteral("--sync");
    lstArguments << QString::number(oAt.x()) << QString::number(oAt.y()) << QStringLiteral("click")
                 << QStringLiteral("1");
    return xdotool(lstArguments);
}

bool doubleClickAt(const QPoint& oAt, bool bServing)
{
    // The pointer comes to the place from beside it, as a user's does, also when it is there
    // already; the two clicks follow each other as a user's do, well within a double click's time.
    const QPoint oBeside = oAt + QPoint(1, 0);
    QStringList lstArguments;
    if (QCursor::pos() != oBeside)
        lstArguments << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(oBeside.x())
                     << QString::number(oBeside.y());
    lstArguments << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(oAt.x())
                 << QString::number(oAt.y()) << QStringLiteral("click")
                 << QStringLiteral("--repeat") << QStringLiteral("2") << QStringLiteral("--delay") << QStringLiteral("60")
                 << QStringLiteral("1");
    return xdotool(lstArguments, bServing);
}

bool dragFromTo(const QPoint& oFrom, const QPoint& oTo)
{
    QStringList lstArguments{QStringLiteral("mousemove")};
    if (QCursor::pos() != oFrom)
        lstArguments << QStringLiteral("--sync");
    lstArguments << QString::number(oFrom.x()) << QString::number(oFrom.y()) << QStringLiteral("mousedown")
                 << QStringLiteral("1");
    // The window manager starts a move once the pressed pointer has moved a little; each step
    // waits until the pointer is there.
    const int nSteps = 4;
    for (int i = 1; i <= nSteps; ++i) {
        const QPoint oAt = oFrom + (oTo - oFrom) * i / nSteps;
        lstArguments << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(oAt.x())
                     << QString::number(oAt.y());
    }
    lstArguments << QStringLiteral("mouseup") << QStringLiteral("1");
    return xdotool(lstArguments);
}

bool typeKeys(const QString& strKeys)
{
    return xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), strKeys});
}

namespace {

/// Counts the releases of one key that reach the program. A key event goes first to the window
/// that has the focus and from there to its widgets; only the first delivery is counted.
class KeyReleaseCounter : public QObject {
public:
    explicit KeyReleaseCounter(int eKey)
        : m_eKey(eKey)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~KeyReleaseCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count() const { return m_nCount; }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::KeyRelease && pObject->isWindowType()) {
            auto* pKey = static_cast<QKeyEvent*>(pEvent);
            if (pKey->key() == m_eKey && !pKey->isAutoRepeat())
                ++m_nCount;
        }
        return false;
    }

private:
    int m_eKey;
    int m_nCount = 0;
};

} // namespace

bool typeKeyAndWait(const QString& strKey, int eKey, int nTimeoutMs)
{
    KeyReleaseCounter oCounter(eKey);
    if (!typeKeys(strKey))
        return false;
    return QTest::qWaitFor([&] { return oCounter.count() > 0; }, nTimeoutMs);
}

} // namespace hxtest
