/*
 * Turns rows of signature text into live Qt connections, one row at a time. makeConnections
 * resolves both roles of a row, lets declaresMethod sort out ends that do not exist, and only then
 * calls QObject::connect. A row that cannot be made does not stop the rows after it; the caller
 * reads the outcome from the result.
 */
#include "workspace/HXSConnectionTable.h"

#include "hxtoolkit/log/CHXSLog.h"

#include <QMetaObject>

namespace hxapp {

bool declaresMethod(const QObject* pObject, const char* pszSignature, bool bSlot)
{
    if (!pObject)
        return false;
    // Normalizing lets "f( const QString & )" match the meta-object's "f(QString)", so spacing in
    // a table does not matter.
    const QByteArray oNormalized = QMetaObject::normalizedSignature(pszSignature);
    const QMetaObject* pMeta = pObject->metaObject();
    return bSlot ? pMeta->indexOfMethod(oNormalized) >= 0 : pMeta->indexOfSignal(oNormalized) >= 0;
}

SConnectionResult makeConnections(const QList<SConnectionRow>& lstRows, const RoleResolver& resolve)
{
    SConnectionResult oResult;
    for (const SConnectionRow& oRow : lstRows) {
        QObject* pSender = resolve(oRow.nSender);
        QObject* pReceiver = resolve(oRow.nReceiver);
        const QString strRow = QStringLiteral("%1 -> %2").arg(QLatin1String(oRow.pszSignal), QLatin1String(oRow.pszSlot));
        if (!declaresMethod(pSender, oRow.pszSignal, false) || !declaresMethod(pReceiver, oRow.pszSlot, true)) {
            oResult.lstAbsent << strRow;
            continue;
        }
        // A receiver's signal is connected as a signal, its slot as a slot.
        const QByteArray oSlotNormalized = QMetaObject::normalizedSignature(oRow.pszSlot);
        const bool bSlotIsSignal = pReceiver->metaObject()->indexOfSignal(oSlotNormalized) >= 0;
        // QObject::connect expects the code that SIGNAL() and SLOT() put in front: 2 for a signal,
        // 1 for a slot.
        const QByteArray oSignal = QByteArray("2") + oRow.pszSignal;
        const QByteArray oSlot = QByteArray(bSlotIsSignal ? "2" : "1") + oRow.pszSlot;
        if (QObject::connect(pSender, oSignal.constData(), pReceiver, oSlot.constData())) {
            ++oResult.nMade;
        } else {
            oResult.lstFailed << strRow;
            postLogEntry(QStringLiteral("Connection refused: %1").arg(strRow), 3);
        }
    }
    return oResult;
}

} // namespace hxapp
