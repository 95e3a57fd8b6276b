#pragma once
/// \brief Answers the modal boxes a test step brings up, so that no step waits for a user.
///
/// Header only: it needs the widgets, which only the widget suites link.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace hxtest {

/// Closes every modal box that comes up while it lives and keeps their texts.
class ModalBoxCloser {
public:
    /// With \a eAnswer a message box is answered with that button when it has it; otherwise it
    /// is closed (its escape answer).
    /// With \a bBoxesOnly other modal widgets (a progress dialog) are left alone.
    explicit ModalBoxCloser(QMessageBox::StandardButton eAnswer = QMessageBox::NoButton, bool bBoxesOnly = false)
        : m_eAnswer(eAnswer)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, bBoxesOnly] {
            if (QWidget* pWidget = QApplication::activeModalWidget()) {
                auto* pBox = qobject_cast<QMessageBox*>(pWidget);
                if (!pBox && bBoxesOnly)
                    return;
                m_lstTexts.append(pBox ? pBox->text() : pWidget->windowTitle());
                if (pBox && m_bDefault && pBox->defaultButton())
                    pBox->defaultButton()->click();
                else if (pBox && m_eAnswer != QMessageBox::NoButton && pBox->button(m_eAnswer))
                    pBox->button(m_eAnswer)->click();
                else
                    pWidget->close();
            }
        });
        m_timer.start(0);
    }
    QStringList texts() const { return m_lstTexts; }
    /// The boxes that come up from now on get their default button, as Return gives it.
    void answerWithDefault() { m_bDefault = true; }
    /// The boxes that come up from now on are answered with \a eAnswer, as at construction.
    void answerWith(QMessageBox::StandardButton eAnswer)
    {
        m_bDefault = false;
        m_eAnswer = eAnswer;
    }

private:
    QTimer m_timer;
    QMessageBox::StandardButton m_eAnswer;
    bool m_bDefault = false;
    QStringList m_lstTexts;
};

} // namespace hxtest
