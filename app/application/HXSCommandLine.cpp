/*
 * Turns the program's argument list into a SCommandLine and works out how much longer the splash
 * is due. parseCommandLine tries the switch forms first and, when none applies, reads argument 1
 * as a plain path. Arguments are fetched through commandLineArgument, which keeps the range check
 * and the slash and quote clean-up in one place.
 */
#include "application/HXSCommandLine.h"

#include <QFileInfo>

namespace hxapp {

QString commandLineArgument(const QStringList& lstArguments, int nPosition)
{
    if (nPosition < 0 || nPosition >= lstArguments.size())
        return QString();
    QString strArgument = lstArguments.at(nPosition);
    strArgument.replace(QLatin1Char('\\'), QLatin1Char('/'));
    strArgument.remove(QLatin1Char('"'));
    return strArgument;
}

bool isExistingPath(const QString& strPath)
{
    const QFileInfo oInfo(strPath);
    return !strPath.isEmpty() && (oInfo.isFile() || oInfo.isDir());
}

int parseSwitches(const QStringList& lstArguments, SCommandLine& oResult)
{
    const int nCount = lstArguments.size();
    // A missing argument comes back as a null text, so a list that holds only the program matches
    // neither switch and gives 0.
    const QString strFirst = commandLineArgument(lstArguments, 1).toLower();
    if (strFirst == QLatin1String("-plugin")) {
        if (nCount < 3 || commandLineArgument(lstArguments, 2).toLower() != QLatin1String("-sla") || nCount < 4)
            return 0;
        const QString strPath = commandLineArgument(lstArguments, 3);
        // The path is tested before oResult is written, so a return of 0 or HXS_BAD_PATH leaves
        // the record as it came in.
        if (!isExistingPath(strPath))
            return HXS_BAD_PATH;
        oResult.bPluginMode = true;
        oResult.strPath = strPath;
        return 1;
    }
    if (strFirst == QLatin1String("-sla")) {
        if (nCount < 3)
            return 0;
        const QString strPath = commandLineArgument(lstArguments, 2);
        if (!isExistingPath(strPath))
            return HXS_BAD_PATH;
        oResult.strPath = strPath;
        return 1;
    }
    return 0;
}

SCommandLine parseCommandLine(const QStringList& lstArguments)
{
    SCommandLine oResult;
    if (lstArguments.size() <= 1)
        return oResult;
    const int nSwitch = parseSwitches(lstArguments, oResult);
    if (nSwitch == 1)
        return oResult;
    if (nSwitch == HXS_BAD_PATH) {
        oResult.eStatus = HXS_BAD_PATH;
        return oResult;
    }
    const QString strPath = commandLineArgument(lstArguments, 1);
    if (isExistingPath(strPath))
        oResult.strPath = strPath;
    return oResult;
}

int splashRemainingMs(qint64 nElapsedMs)
{
    // After 300 ms 700 remain, after 1000 or more none. Large values are caught before the cast,
    // so a very long start-up cannot overflow the int.
    return nElapsedMs >= 1000 ? 0 : static_cast<int>(1000 - nElapsedMs);
}

} // namespace hxapp
