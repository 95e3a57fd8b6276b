// The sequence-name helper of the application state: it needs the active user, which the
// preference facade keeps, so it lives beside the facade.

#include "hxtoolkit/app/CHXUtilityFns.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"


QString CHXUtilityFns::generateCurrentSeqName()
{
    QString user = CHXPreference::getActiveUserName();
    if (user.isEmpty()) {
        CHXPreference::doUserSelection();
        user = CHXPreference::getActiveUserName();
    }
    return user + getCurrentDateAndTimeAsString() + QStringLiteral("_SEQ");
}
