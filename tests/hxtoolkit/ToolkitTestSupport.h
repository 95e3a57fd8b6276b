#pragma once
// Helpers shared by the toolkit tests: acting on a modal box once it is up, and a temporary
// application-support root for everything the toolkit writes.

#include "hxformats/common/PLPlatform.h"
#include "hxtest/TestMain.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>
#include <ostream>

/// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace hxtoolkittest {

/// The modal answers a test has asked for, in the order it asked for them. Every 10 ms the oldest
/// waiting answer of each type takes the visible modal widget of its type that no answer has
/// taken while it is up, so an answer never takes a dialog meant for a later one. An answer whose dialog did
/// not come up within its time fails the running test and closes the modal widget that is up; it
/// then waits as long again and rejects its dialog if it still comes: a dialog that comes too late
/// is closed instead of blocking the test for ever.
class ModalAnswers {
public:
    static ModalAnswers& instance()
    {
        static ModalAnswers answers;
        return answers;
    }

    void add(const QMetaObject* type, std::function<void(QWidget*)> action, int timeoutMs)
    {
        Pending pending;
        pending.type = type;
        pending.action = std::move(action);
        pending.timeoutMs = timeoutMs;
        pending.clock.start();
        m_pending.push_back(std::move(pending));
        schedule();
    }

private:
    struct Pending {
        const QMetaObject* type = nullptr;
        std::function<void(QWidget*)> action;
        int timeoutMs = 0;
        QElapsedTimer clock;
        bool late = false;
    };

    ModalAnswers() = default;

    /// The next look in 10 ms. Each look is a timer of its own: an answer that opens a further
    /// dialog waits in that dialog's event loop, where the next look still comes (Qt does not
    /// enter a timer's handler again while it runs).
    void schedule()
    {
        if (m_bScheduled)
            return;
        m_bScheduled = true;
        QTimer::singleShot(10, &m_anchor, [this]() {
            m_bScheduled = false;
            tick();
        });
    }

    static bool isOfType(QWidget* widget, const QMetaObject* type)
    {
        for (const QMetaObject* meta = widget ? widget->metaObject() : nullptr; meta; meta = meta->superClass()) {
            if (meta == type)
                return true;
        }
        return false;
    }

    void tick()
    {
        if (!m_pending.empty())
            schedule();
        QWidget* modal = QApplication::activeModalWidget();
        const bool fresh = modal && modal->isVisible() && !m_taken.contains(modal);
        for (size_t i = 0; i < m_pending.size(); ++i) {
            Pending& pending = m_pending[i];
            if (fresh && isOfType(modal, pending.type)) {
                Pending taken = std::move(pending);
                m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
                m_taken.append(QPointer<QWidget>(modal));
                if (taken.late) {
                    if (auto* dialog = qobject_cast<QDialog*>(modal))
                        dialog->reject();
                    else
                        modal->close();
                } else {
                    taken.action(modal);
                }
                break;
            }
            if (!pending.late && pending.clock.elapsed() > pending.timeoutMs) {
                ADD_FAILURE() << "the expected " << pending.type->className() << " did not come up within "
                              << pending.timeoutMs << " ms";
                pending.late = true;
                pending.clock.restart();
                if (modal)
                    modal->close();
            } else if (pending.late && pending.clock.elapsed() > pending.timeoutMs) {
                m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
                --i;
            }
        }
        // A dialog that was answered and closed may be shown again, for a later answer.
        for (int i = m_taken.size() - 1; i >= 0; --i) {
            if (!m_taken.at(i) || !m_taken.at(i)->isVisible())
                m_taken.removeAt(i);
        }
    }

    QObject m_anchor;
    bool m_bScheduled = false;
    std::vector<Pending> m_pending;
    QList<QPointer<QWidget>> m_taken;
};

/// Runs \a action on the first visible modal widget of type T that comes up and that no earlier
/// answer takes (see ModalAnswers). When none comes up within \a timeoutMs the running test fails:
/// a test never waits for a dialog that nobody answers.
template <typename T>
inline void whenModalOfTypeShown(std::function<void(T*)> action, int timeoutMs = 30000)
{
    ModalAnswers::instance().add(&T::staticMetaObject,
                                 [action](QWidget* widget) { action(static_cast<T*>(widget)); }, timeoutMs);
}

/// Runs \a action on the first visible modal widget of any kind (see whenModalOfTypeShown).
inline void whenModalShown(std::function<void(QWidget*)> action, int timeoutMs = 30000)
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
    ~TemporaryRoot() { hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot()); }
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
