#pragma once
/// \brief What a class adds to the meta-object system, for the tests of plug-in root objects and
/// windows whose slots are reached by textual connections.

#include <QMetaMethod>
#include <QMetaObject>
#include <QStringList>

namespace hxtest {

/// The normalised signatures of the methods of \a eType that the class itself declares (not its
/// bases), in meta-object order.
QStringList ownMethods(const QMetaObject* pMeta, QMetaMethod::MethodType eType);
/// The same for every kind of method (signals, slots and invokable methods together).
QStringList ownMethods(const QMetaObject* pMeta);
/// The class's own slots, in meta-object order.
inline QStringList ownSlots(const QMetaObject* pMeta)
{
    return ownMethods(pMeta, QMetaMethod::Slot);
}

} // namespace hxtest
