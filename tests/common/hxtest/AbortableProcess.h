#pragma once
/// \brief A status progress bar of a test's own, whose Abort the test clicks as a user does.
///
/// Header only: it uses the toolkit's long processes and progress bar, which only the suites that
/// include it link. A test either clicks the Abort itself or lets AbortOnMessage click it once the
/// run it watches shows a given message, while that run serves its events.

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace hxtest {

/// Gives back what a step that failed in a test left held (override cursors, closing held back,
/// the held and the disabled input, the long processes), so that the next row of a table starts
/// as the program does at rest.
inline void releaseHoldsLeftByAFailure()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    while (!CHXUtilityFns::canClose())
        CHXUtilityFns::setCanClose(true);
    while (CHXProcess::isUserInputHeld())
        CHXProcess::releaseUserInput();
    CHXProcess::setDisableUserInteraction(false);
    CHXProcess::setLongProcessIds(0);
}

/// A status progress bar of the test's own, in a window shown as the program shows its bar, in
/// charge of the long processes while the object lives. Its Abort is clicked through the window
/// system, as a user clicks it.
class AbortableProcess {
public:
    AbortableProcess()
    {
        m_oWindow.resize(600, 40);
        m_pBar = new CHXSStatusProgressBar(&m_oWindow);
        m_pBar->hide();
        m_pPrevious = CHXProcess::getStatusProgressBar();
        CHXProcess::setProgressBar(m_pBar);
        CHXProcess::setLongProcessIds(0);
        CHXProcess::setProcessEndingState(-1);
        m_oWindow.show();
        m_bShown = QTest::qWaitForWindowExposed(&m_oWindow, 5000);
    }
    ~AbortableProcess()
    {
        CHXProcess::setLongProcessIds(0);
        CHXProcess::setDisableUserInteraction(false);
        CHXProcess::setProgressBar(m_pPrevious.data());
        CHXProcess::setProcessEndingState(-1);
    }
    AbortableProcess(const AbortableProcess&) = delete;
    AbortableProcess& operator=(const AbortableProcess&) = delete;

    bool shown() const { return m_bShown; }
    CHXSStatusProgressBar* bar() const { return m_pBar; }
    /// A long process that the Abort may end, as the operations' runs start theirs.
    void start() { CHXProcess::startLongProcess(0, HXS_LONGPROCESS_GENERAL, true, QStringLiteral("Aborting...")); }
    void end() { CHXProcess::endLongProcess(HXS_LONGPROCESS_GENERAL); }
    /// The run ended its long process and gave the input back.
    void expectEnded() const
    {
        EXPECT_FALSE(m_pBar->inProgress());
        EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
    }
    /// A press and a release of the window system's pointer on the bar's Abort.
    void clickAbort()
    {
        auto* cancel = m_pBar->findChild<QPushButton*>(QStringLiteral("m_pCancel"));
        ASSERT_NE(cancel, nullptr);
        ASSERT_TRUE(cancel->isVisible() && cancel->isEnabled());
        QTest::mouseClick(m_oWindow.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          cancel->mapTo(&m_oWindow, cancel->rect().center()));
    }

private:
    QWidget m_oWindow;
    CHXSStatusProgressBar* m_pBar = nullptr;
    QPointer<CHXSStatusProgressBar> m_pPrevious;
    bool m_bShown = false;
};

/// Clicks the Abort of a process once, at the \a turn-th turn of the run's event loop in which its
/// bar shows a message while the long process runs: the run serves its events meanwhile, the
/// watch's among them. The watch looks every \a intervalMs milliseconds; with 0 it looks at every
/// pass of the event loop, for a run that shows each message for one pass only.
class AbortOnMessage {
public:
    AbortOnMessage(AbortableProcess& process, const QString& message, int turn = 1, int intervalMs = 1)
    {
        m_oWatch.setInterval(intervalMs);
        QObject::connect(&m_oWatch, &QTimer::timeout, [this, &process, message, turn] {
            if (m_bClicked || !process.bar()->inProgress() || process.bar()->progressMessage() != message ||
                ++m_nTurns < turn)
                return;
            m_bClicked = true;
            process.clickAbort();
            m_strAfterClick = process.bar()->progressMessage();
        });
        m_oWatch.start();
    }
    /// The Abort was clicked, and the bar said so with the process's cancel text.
    void expectClicked(const QString& aborting = QStringLiteral("Aborting...")) const
    {
        EXPECT_TRUE(m_bClicked) << "the bar never showed the run's message";
        EXPECT_EQ(m_strAfterClick, aborting);
    }

private:
    QTimer m_oWatch;
    int m_nTurns = 0;
    bool m_bClicked = false;
    QString m_strAfterClick;
};

} // namespace hxtest
