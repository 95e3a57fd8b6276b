// The sequence-name helper of the application state: it needs the active user, which the
// preference facade keeps, so it lives beside the facade.

#include "hxtoolkit/app/CHXUtilityFns.h"

#include "hxtoolkit/preferences/CHXPreference.h"

#include <QDateTime>

QString CHXUtilityFns::generateCurrentSeqName()
{
    QString user = CHXPreference::getActiveUserName();
    if (user.isEmpty()) {
        CHXPreference::doUserSelection();
        user = CHXPreference::getActiveUserName();
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    return user
           + QString::asprintf("%02d%02d%02d%02d%02d%02d", date.year(), date.month(), date.day(), time.hour(),
                               time.minute(), time.second())
           + QStringLiteral("_SEQ");
}
