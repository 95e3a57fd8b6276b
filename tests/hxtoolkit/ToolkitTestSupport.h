#pragma once
// Helpers shared by the toolkit tests: acting on a modal box once it is up, and a temporary
// application-support root for everything the toolkit writes.

#include "hxformats/common/PLPlatform.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QElapsedTimer>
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

/// Runs \a action on the first visible modal widget of type T that comes up (polled every 10 ms).
/// When none comes up within \a timeoutMs the running test fails and the modal widget that is up,
/// if any, is closed: a test never waits for a dialog that nobody answers.
template <typename T>
inline void whenModalOfTypeShown(std::function<void(T*)> action, int timeoutMs = 5000)
{
    auto* timer = new QTimer;
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action, elapsed, timeoutMs]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* wanted = qobject_cast<T*>(modal); wanted && wanted->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(wanted);
            return;
        }
        if (elapsed->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected " << T::staticMetaObject.className() << " did not come up within "
                          << timeoutMs << " ms";
            if (modal)
                modal->close();
        }
    });
    timer->start();
}

/// Runs \a action on the first visible modal widget of any kind (see whenModalOfTypeShown).
inline void whenModalShown(std::function<void(QWidget*)> action, int timeoutMs = 5000)
{
    whenModalOfTypeShown<QWidget>(std::move(action), timeoutMs);
}

/// Presses the standard button \a which of the next message box.
inline void pressWhenShown(QMessageBox::StandardButton which)
{
    whenModalOfTypeShown<QMessageBox>([which](QMessageBox* box) {
        if (QAbstractButton* b = box->button(which))
            b->click();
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

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include "hxformats/constants/PLConstants.h"

#include <QDir>
#include <QFile>

namespace hxtoolkittest {

/// A temporary program-data folder with the user list loaded from it; no user is active.
class PreferenceRoot : public TemporaryRoot {
public:
    PreferenceRoot() { reload(); }
    ~PreferenceRoot() { CHXPreference::getPreferenceManager()->setActiveUserToNone(); }

    void reload() { m_status = CHXPreference::loadPreferences(); }
    ESTATUS status() const { return m_status; }
    QString programData() const { return CHXPreference::getUserProfileDirPath(); }
    QString profiles() const { return programData() + QStringLiteral("/profiles"); }
    QString userFile(const QString& id) const { return profiles() + QLatin1Char('/') + id + QStringLiteral(".txt"); }

    /// Writes a profile file as raw bytes.
    void writeProfile(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(profiles());
        QFile file(profiles() + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }

    /// Adds a user and makes it the active one.
    CPLPreferenceUser* activate(const QString& id) const
    {
        CPLPreferenceManager* users = CHXPreference::getPreferenceManager();
        int position = 0;
        users->addUser(id, &position, QString());
        users->setActiveUser(static_cast<unsigned int>(users->getUserIndex(id)));
        return users->getActiveUser();
    }

private:
    ESTATUS m_status = HXS_NO_PROBLEM;
};

} // namespace hxtoolkittest
