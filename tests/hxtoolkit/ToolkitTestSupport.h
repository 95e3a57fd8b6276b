#pragma once
// Helpers shared by the toolkit tests: acting on a modal box once it is up, and a temporary
// application-support root for everything the toolkit writes.

#include "hxformats/common/PLPlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <ostream>

/// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace hxtoolkittest {

/// Runs \a action on the first modal widget that comes up (polled every 10 ms, for up to 5 s).
inline void whenModalShown(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    auto started = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action, started]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
            return;
        }
        if (++*started > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

/// Presses the standard button \a which of the next message box.
inline void pressWhenShown(QMessageBox::StandardButton which)
{
    whenModalShown([which](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            if (QAbstractButton* b = box->button(which))
                b->click();
        }
    });
}

/// Points the application-support root at a fresh temporary folder for the test's lifetime.
class TemporaryRoot {
public:
    TemporaryRoot() { hxformats::setApplicationSupportRoot(m_dir.path()); }
    ~TemporaryRoot() { hxformats::setApplicationSupportRoot(QString()); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace hxtoolkittest
