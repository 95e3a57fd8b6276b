#pragma once
// Scopes that release what playback and recording take on every path: the animating flag and
// the stop request, the button's stop look, the wait cursor, a long process, closing the
// application, and the view's key-frame flags (on the view captured at the start, when it still
// exists).

#include "hxcore/view3d/C3DView.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QCursor>
#include <QIcon>
#include <QPointer>
#include <QPushButton>

namespace hxanimation {

class AnimatingScope {
public:
    AnimatingScope(bool* pAnimating, bool* pStop) : m_pAnimating(pAnimating), m_pStop(pStop) { *m_pAnimating = true; }
    ~AnimatingScope()
    {
        *m_pAnimating = false;
        *m_pStop = false;
    }
    AnimatingScope(const AnimatingScope&) = delete;
    AnimatingScope& operator=(const AnimatingScope&) = delete;

private:
    bool* m_pAnimating;
    bool* m_pStop;
};

class ButtonStateScope {
public:
    ButtonStateScope(QPushButton* pButton, const QString& strText, const QString& strIcon, const QString& strTip,
                     const QString& strBackText, const QString& strBackIcon, const QString& strBackTip)
        : m_pButton(pButton), m_strText(strBackText), m_strIcon(strBackIcon), m_strTip(strBackTip)
    {
        set(strText, strIcon, strTip);
    }
    ~ButtonStateScope() { set(m_strText, m_strIcon, m_strTip); }
    ButtonStateScope(const ButtonStateScope&) = delete;
    ButtonStateScope& operator=(const ButtonStateScope&) = delete;

private:
    void set(const QString& strText, const QString& strIcon, const QString& strTip)
    {
        if (!m_pButton)
            return;
        m_pButton->setText(strText);
        m_pButton->setIcon(QIcon(strIcon));
        m_pButton->setToolTip(strTip);
    }
    QPointer<QPushButton> m_pButton;
    QString m_strText, m_strIcon, m_strTip;
};

class WaitCursorScope {
public:
    WaitCursorScope() { CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursorScope() { CHXUtilityFns::restoreCursor(); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};

class LongProcessScope {
public:
    LongProcessScope(int nSteps, tag_eLongProcessTypes eKind, bool bAbort) : m_eKind(eKind)
    {
        CHXProcess::startLongProcess(nSteps, eKind, bAbort, QStringLiteral("Aborting..."));
    }
    ~LongProcessScope() { CHXProcess::endLongProcess(m_eKind); }
    LongProcessScope(const LongProcessScope&) = delete;
    LongProcessScope& operator=(const LongProcessScope&) = delete;

private:
    tag_eLongProcessTypes m_eKind;
};

class NoCloseScope {
public:
    NoCloseScope() { CHXUtilityFns::setCanClose(false); }
    ~NoCloseScope() { CHXUtilityFns::setCanClose(true); }
    NoCloseScope(const NoCloseScope&) = delete;
    NoCloseScope& operator=(const NoCloseScope&) = delete;
};

/// The view's key-frame animating flag, and with \a bRecording its recording flag, for the
/// scope's life.
class ViewFlagsScope {
public:
    ViewFlagsScope(C3DView* pView, bool bRecording) : m_pView(pView), m_bRecording(bRecording)
    {
        if (m_pView) {
            m_pView->setKFAnimating(true);
            if (m_bRecording)
                m_pView->setKFRecording(true);
        }
    }
    ~ViewFlagsScope()
    {
        if (m_pView) {
            m_pView->setKFAnimating(false);
            if (m_bRecording)
                m_pView->setKFRecording(false);
        }
    }
    ViewFlagsScope(const ViewFlagsScope&) = delete;
    ViewFlagsScope& operator=(const ViewFlagsScope&) = delete;

private:
    QPointer<C3DView> m_pView;
    bool m_bRecording;
};

} // namespace hxanimation
