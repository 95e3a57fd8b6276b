/*
 * Lists method signatures from a class's meta-object; both public overloads share one loop, which
 * either filters by method type or takes every kind.
 */
#include "hxtest/MetaMethods.h"

namespace hxtest {

namespace {

QStringList ownMethodsIf(const QMetaObject* pMeta, bool bAll, QMetaMethod::MethodType eType)
{
    QStringList lst;
    // methodOffset() equals the number of inherited methods, so starting there skips the bases.
    for (int i = pMeta->methodOffset(); i < pMeta->methodCount(); ++i) {
        const QMetaMethod oMethod = pMeta->method(i);
        if (bAll || oMethod.methodType() == eType)
            lst << QString::fromLatin1(oMethod.methodSignature());
    }
    return lst;
}

} // namespace

QStringList ownMethods(const QMetaObject* pMeta, QMetaMethod::MethodType eType)
{
    return ownMethodsIf(pMeta, false, eType);
}

QStringList ownMethods(const QMetaObject* pMeta)
{
    return ownMethodsIf(pMeta, true, QMetaMethod::Method);
}

} // namespace hxtest
