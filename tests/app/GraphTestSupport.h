#pragma once
/// \brief Helpers of the graph-window tests: answering modal dialogs in order, reading files.
///
/// A ModalScript holds the answers to the modal dialogs that a call is going to open, in order.
/// A zero-time timer looks for the active modal widget and hands it to the next answer; after a
/// few seconds without the expected dialog the test fails and the dialog is rejected, so nothing
/// hangs.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QtCharts/QChart>

#include <deque>
#include <functional>

namespace graphtest {

/// Counts the charts that the event loop deletes while it is installed: a chart view gives up its
/// old chart with deleteLater on every rebuild.
class DeletedCharts : public QObject {
public:
    DeletedCharts() { QCoreApplication::instance()->installEventFilter(this); }
    ~DeletedCharts() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::DeferredDelete && qobject_cast<QtCharts::QChart*>(o))
            ++count;
        return false;
    }
};

class ModalScript {
public:
    /// An answer takes the active modal widget and returns true once it has answered it.
    using Answer = std::function<bool(QWidget*)>;

    ModalScript()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { poll(); });
    }
    ~ModalScript()
    {
        m_timer.stop();
        if (!m_answers.empty())
            ADD_FAILURE() << m_answers.size() << " expected dialog(s) never appeared";
    }

    /// Accepts the next file dialog with \a path under the filter \a filter.
    ModalScript& saveAs(const QString& path, const QString& filter)
    {
        m_answers.push_back([path, filter](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return false;
            dialog->selectNameFilter(filter);
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
            return true;
        });
        return start();
    }
    /// Cancels the next file dialog.
    ModalScript& cancelFileDialog()
    {
        m_answers.push_back([](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return false;
            dialog->reject();
            return true;
        });
        return start();
    }
    /// Clicks \a button in the next message box, after recording its text in \a text.
    ModalScript& answerBox(QMessageBox::StandardButton button, QString* text = nullptr)
    {
        m_answers.push_back([button, text](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box)
                return false;
            if (text)
                *text = box->text();
            QAbstractButton* b = box->button(button);
            if (!b)
                return false;
            b->click();
            return true;
        });
        return start();
    }
    /// Clicks the button labelled \a label in the next message box.
    ModalScript& answerBoxText(const QString& label, QString* text = nullptr)
    {
        m_answers.push_back([label, text](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box)
                return false;
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == label) {
                    if (text)
                        *text = box->text();
                    b->click();
                    return true;
                }
            }
            return false;
        });
        return start();
    }
    bool done() const { return m_answers.empty(); }

private:
    ModalScript& start()
    {
        m_clock.start();
        m_timer.start();
        return *this;
    }
    void poll()
    {
        if (m_answers.empty()) {
            m_timer.stop();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && m_answers.front()(modal)) {
            m_answers.pop_front();
            m_clock.restart();
            return;
        }
        if (m_clock.elapsed() > 5000) {
            ADD_FAILURE() << "expected dialog did not appear";
            m_answers.clear();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    }

    std::deque<Answer> m_answers;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace graphtest
