#pragma once
/// \brief Tables of textual signal-slot connections and the one routine that makes them.
///
/// The workspace, the application and the plug-in loader tie windows, palettes and plug-ins
/// together by textual signature. Each such table is constant data: a row names its sender and
/// receiver by a role, and the caller resolves the roles to objects. A row whose sender or
/// receiver does not exist (the object is absent, or it does not declare that signal or slot) is
/// not made and is reported back; a row that Qt refuses although both ends declare it is a fault,
/// logged as an error.

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

namespace hxapp {

struct SConnectionRow {
    int nSender;
    const char* pszSignal;
    int nReceiver;
    const char* pszSlot;
};

struct SConnectionResult {
    int nMade = 0;
    QStringList lstAbsent; ///< rows not made because an end is missing
    QStringList lstFailed; ///< rows Qt refused
};

/// Resolves a role of a table to an object (null when absent).
using RoleResolver = std::function<QObject*(int nRole)>;

/// Makes the connections of \a lstRows in order, with the default connection type.
SConnectionResult makeConnections(const QList<SConnectionRow>& lstRows, const RoleResolver& resolve);

/// Whether \a pObject declares the signal (or, with \a bSlot, the slot or signal) \a pszSignature.
bool declaresMethod(const QObject* pObject, const char* pszSignature, bool bSlot);

} // namespace hxapp
