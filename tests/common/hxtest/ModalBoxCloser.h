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
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, eAnswer, bBoxesOnly] {
            if (QWidget* pWidget = QApplication::activeModalWidget()) {
                auto* pBox = qobject_cast<QMessageBox*>(pWidget);
                if (!pBox && bBoxesOnly)
                    return;
                m_lstTexts.append(pBox ? pBox->text() : pWidget->windowTitle());
                if (pBox && eAnswer != QMessageBox::NoButton && pBox->button(eAnswer))
                    pBox->button(eAnswer)->click();
                else
                    pWidget->close();
            }
        });
        m_timer.start(0);
    }
    QStringList texts() const { return m_lstTexts; }

private:
    QTimer m_timer;
    QStringList m_lstTexts;
};

} // namespace hxtest
