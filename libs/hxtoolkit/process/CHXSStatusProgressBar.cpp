/*
 * Shows a running process as a message, a progress bar and a cancel button in one small widget.
 * Calls that carry a message mark a process as running if none is, put up the text and the steps,
 * and show the widget when it is hidden. A cancel reaches the process in two ways: a flag it can
 * poll with isAborted(), and the signal cancelClicked(). Ending a process either hides the widget
 * at once or leaves a last message up for a delay. Texts are set through setProgressMessage(),
 * which also resizes the widget and moves it back to the right edge.
 */
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include "ui_CHXSStatusProgressBar.h"

#include <QStatusBar>
#include <QTimer>

#include <algorithm>

CHXSStatusProgressBar::CHXSStatusProgressBar(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_pUi(new Ui::CHXSStatusProgressBar)
{
    m_pUi->setupUi(this);
    QFont smaller = font();
    // A 9 point font becomes 7 points. A font sized in pixels reports a point size of -1 and, like
    // one of 2 points or less, is left as it is.
    if (smaller.pointSize() > 2)
        smaller.setPointSize(smaller.pointSize() - 2);
    setFont(smaller);
    m_pUi->m_pLblMsg->setFont(smaller);
    m_pUi->m_pCancel->setFont(smaller);
    connect(m_pUi->m_pCancel, &QPushButton::clicked, this, &CHXSStatusProgressBar::onClickCancel);
    init();
}

// Defined here because the unique_ptr needs the complete form class to delete it, and the header
// only declares that class.
CHXSStatusProgressBar::~CHXSStatusProgressBar() = default;

void CHXSStatusProgressBar::init()
{
    m_bInProgress = false;
    m_bCanBeAborted = false;
    m_bAborted = false;
    m_strCancelMessage = QStringLiteral("Aborting...");
}

void CHXSStatusProgressBar::alignRight()
{
    // The width has to follow the new text before the position is worked out from it: in a parent
    // 800 wide, a bar of 220 goes to x = 580, with y unchanged. repaint() draws at once, so the
    // text appears even if the caller does not return to the event loop for a while.
    adjustSize();
    if (QWidget* parent = parentWidget())
        move(parent->width() - width(), y());
    m_pUi->m_pLblMsg->repaint();
    repaint();
}

void CHXSStatusProgressBar::setStatusBar(QStatusBar* statusBar)
{
    m_pStatusBar = statusBar;
}

void CHXSStatusProgressBar::show()
{
    if (m_pStatusBar)
        setMaximumHeight(m_pStatusBar->height());
    alignRight();
    m_pUi->m_pCancel->setEnabled(m_bCanBeAborted);
    QWidget::show();
}

void CHXSStatusProgressBar::hide()
{
    if (m_pStatusBar)
        m_pStatusBar->clearMessage();
    QWidget::hide();
}

void CHXSStatusProgressBar::setCancelCaption(const QString& caption)
{
    m_pUi->m_pCancel->setText(caption);
}

QString CHXSStatusProgressBar::cancelCaption() const
{
    return m_pUi->m_pCancel->text();
}

void CHXSStatusProgressBar::setProgressMessage(const QString& message)
{
    m_pUi->m_pLblMsg->setText(message);
    alignRight();
}

QString CHXSStatusProgressBar::progressMessage() const
{
    return m_pUi->m_pLblMsg->text();
}

void CHXSStatusProgressBar::setTotalSteps(int totalSteps)
{
    m_pUi->m_pProgress->setMaximum(std::min(totalSteps, 65530));
}

int CHXSStatusProgressBar::totalSteps() const
{
    return m_pUi->m_pProgress->maximum();
}

void CHXSStatusProgressBar::setProgress(int step)
{
    m_pUi->m_pProgress->setValue(std::min(step, 65530));
}

void CHXSStatusProgressBar::setProgress(int step, int totalSteps)
{
    // The maximum goes first because QProgressBar ignores a value outside its range: going from 10
    // steps to step 50 of 100, a value set first would be lost.
    m_pUi->m_pProgress->setMaximum(std::min(totalSteps, 65537));
    m_pUi->m_pProgress->setValue(std::min(step, 65535));
}

int CHXSStatusProgressBar::progressStep() const
{
    return m_pUi->m_pProgress->value();
}

void CHXSStatusProgressBar::startProgress(const QString& message, int totalSteps)
{
    m_bInProgress = true;
    m_bAborted = false;
    setProgressMessage(message);
    setTotalSteps(totalSteps);
    if (isHidden())
        show();
}

void CHXSStatusProgressBar::setProgress(const QString& message, int step)
{
    showProgress(message, [this, step]() { setProgress(step); });
}

void CHXSStatusProgressBar::setProgress(const QString& message, int step, int totalSteps)
{
    showProgress(message, [this, step, totalSteps]() { setProgress(step, totalSteps); });
}

void CHXSStatusProgressBar::showProgress(const QString& message, const std::function<void()>& setSteps)
{
    // A message outside a started process starts one.
    if (!m_bInProgress) {
        m_bInProgress = true;
        m_bAborted = false;
    }
    setProgressMessage(message);
    setSteps();
    if (isHidden())
        show();
}

void CHXSStatusProgressBar::endProgress(const QString& message)
{
    endProgress(message, 2000);
}

void CHXSStatusProgressBar::endProgress(const QString& message, int delayMs)
{
    if (isVisible()) {
        setProgressMessage(message);
        m_pUi->m_pProgress->setValue(-1);
        m_pUi->m_pCancel->setEnabled(false);
        QPointer<CHXSStatusProgressBar> self(this);
        // The callback runs from the event loop, after the flags below are cleared, so it finds
        // m_bInProgress false unless another process has begun. With this as the context object, a
        // destroyed widget gets no call.
        QTimer::singleShot(delayMs, this, [self]() {
            // A process started again meanwhile keeps its bar.
            if (self && !self->m_bInProgress)
                self->hide();
        });
    }
    m_bInProgress = false;
    m_bAborted = false;
}

void CHXSStatusProgressBar::endProgress()
{
    m_bInProgress = false;
    m_bCanBeAborted = true;
    m_bAborted = false;
    hide();
}

void CHXSStatusProgressBar::setCancelMessage(const QString& message)
{
    m_strCancelMessage = message;
}

bool CHXSStatusProgressBar::inProgress() const
{
    return m_bInProgress;
}

void CHXSStatusProgressBar::setCanBeAborted(bool canBeAborted)
{
    m_bCanBeAborted = canBeAborted;
    // While the widget is hidden only the flag is kept; show() applies it to the button.
    if (isVisible())
        m_pUi->m_pCancel->setEnabled(canBeAborted);
}

bool CHXSStatusProgressBar::isAborted() const
{
    return m_bAborted;
}

bool CHXSStatusProgressBar::abort()
{
    // Unlike a click on the button, this sets the flag without emitting cancelClicked(), and it
    // tells the caller whether there was a process to abort.
    if (!m_bInProgress)
        return false;
    setProgressMessage(m_strCancelMessage);
    m_bAborted = true;
    return true;
}

void CHXSStatusProgressBar::onClickCancel()
{
    setProgressMessage(m_strCancelMessage);
    if (m_bInProgress) {
        // Set before the signal goes out, so that a directly connected handler already sees
        // isAborted() return true.
        m_bAborted = true;
        emit cancelClicked();
    }
}

void CHXSStatusProgressBar::languageChange()
{
    m_pUi->retranslateUi(this);
}
