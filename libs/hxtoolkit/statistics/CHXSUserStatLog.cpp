#include "hxtoolkit/statistics/CHXSUserStatLog.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/statistics/CHXSCSVParser.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/util/PLPaths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

namespace {

CHXSUserStatLog* g_usage = nullptr;

const QStringList& userStatColumns()
{
    static const QStringList columns = {QStringLiteral("User name"), QStringLiteral("Hours"),
                                        QStringLiteral("Minutes"), QStringLiteral("Seconds"),
                                        QStringLiteral("Last updated")};
    return columns;
}

QString timeStamp()
{
    return QLocale().toString(QDateTime::currentDateTime(), QStringLiteral("MMM-dd-yyyy hh:mm:ss"));
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

CHXSUserStatLog::CHXSUserStatLog() = default;

CHXSUserStatLog::~CHXSUserStatLog() = default;

QString CHXSUserStatLog::getcurrentUserStatFilename() const
{
    const QDate today = QDate::currentDate();
    return QStringLiteral("HX_USAGE_") + QLocale().toString(today, QStringLiteral("MMM")).toUpper()
           + QLatin1Char('_') + QLocale().toString(today, QStringLiteral("yyyy")) + QStringLiteral(".csv");
}

void CHXSUserStatLog::init()
{
    if (m_pParser)
        return;
    QString folder = getHXPath(HX_USAGE_PATH, true, nullptr);
    if (!QFileInfo(folder).isDir()) {
        folder = getHXPath(HX_PROGRAMDATA_PATH, true, nullptr) + QStringLiteral("Usage/");
        hxformats::makeFolder(folder);
    }
    m_pParser = std::make_unique<CHXSCSVParser>(folder + getcurrentUserStatFilename(), userStatColumns());
}

CPLPreferenceUser* CHXSUserStatLog::getUserDetails(const QString& userName) const
{
    CPLPreferenceManager* users = CHXPreference::getPreferenceManager();
    int count = 0;
    if (!users || users->getUserCount(&count) != HXS_NO_PROBLEM)
        return nullptr;
    CPLPreferenceUser* found = nullptr;
    for (int i = 0; i < count; ++i) {
        CPLPreferenceUser* user = (*users)[static_cast<unsigned int>(i)];
        QString name;
        if (user && user->getUserName(&name) == HXS_NO_PROBLEM && name == userName)
            found = user;
    }
    return found;
}

ESTATUS CHXSUserStatLog::updateUserStats(const QString& userName)
{
    CPLPreferenceUser* user = getUserDetails(userName);
    if (!user)
        return HXS_ID_NOT_FOUND;
    if (!m_pParser || !m_pParser->isOpen())
        return HXS_INVALID_POINTER;

    const int row = m_pParser->getCSVRowNumber(userName);
    // getUserDetails found the user by this very name.
    CPLPreferenceUser* active = CHXPreference::getActiveUser();
    QString activeName;
    const bool isActive = active && active->getUserName(&activeName) == HXS_NO_PROBLEM && !userName.isEmpty()
                          && activeName == userName;
    const qint64 sessionMSecs = isActive ? user->getCurrentSessionMSecs() : 0;

    ESTATUS status = HXS_NO_PROBLEM;
    if (row < 0) {
        const qint64 seconds = sessionMSecs / 1000;
        const QString times = twoDigits(seconds / 3600) + QStringLiteral(", ") + twoDigits((seconds / 60) % 60)
                              + QStringLiteral(", ") + twoDigits(seconds % 60);
        status = m_pParser->addRow({userName, times, timeStamp()});
    } else {
        // Hours add up without wrapping at a day; minutes and seconds carry over.
        const qint64 hours = m_pParser->getCSVColumnValue(row, 1).trimmed().toLongLong();
        const qint64 minutes = m_pParser->getCSVColumnValue(row, 2).trimmed().toLongLong();
        const qint64 seconds = m_pParser->getCSVColumnValue(row, 3).trimmed().toLongLong();
        const qint64 total = hours * 3600 + minutes * 60 + seconds + sessionMSecs / 1000;
        status = m_pParser->setCSVColumnValue(row, 1, QString::number(total / 3600));
        if (status == HXS_NO_PROBLEM)
            status = m_pParser->setCSVColumnValue(row, 2, twoDigits((total / 60) % 60));
        if (status == HXS_NO_PROBLEM)
            status = m_pParser->setCSVColumnValue(row, 3, twoDigits(total % 60));
        if (status == HXS_NO_PROBLEM)
            status = m_pParser->setCSVColumnValue(row, 4, timeStamp());
    }
    if (!m_pParser->flush() && status == HXS_NO_PROBLEM)
        status = HXS_WRITE_FAILED;
    return status;
}

ESTATUS CHXSUserStatLog::removeUserStats(const QString& userName)
{
    if (!m_pParser || !m_pParser->isOpen())
        return HXS_INVALID_POINTER;
    return m_pParser->removeRow(userName);
}

ESTATUS CHXSUserStatLog::updateUserStatFile()
{
    CPLPreferenceManager* users = CHXPreference::getPreferenceManager();
    int count = 0;
    if (!m_pParser || !users || users->getUserCount(&count) != HXS_NO_PROBLEM)
        return HXS_INVALID_POINTER;
    ESTATUS status = HXS_NO_PROBLEM;
    for (int i = 0; i < count; ++i) {
        CPLPreferenceUser* user = (*users)[static_cast<unsigned int>(i)];
        QString name;
        if (user && user->getUserName(&name) == HXS_NO_PROBLEM)
            status = updateUserStats(name);
    }
    return status;
}

CHXSUserStatLog* getUserStatLogObject()
{
    return g_usage;
}

bool beginUserStatLogging()
{
    if (!g_usage) {
        g_usage = new CHXSUserStatLog();
        g_usage->init();
    }
    return true;
}

void closeUserStatLogging()
{
    if (!g_usage)
        return;
    if (CPLPreferenceUser* active = CHXPreference::getActiveUser()) {
        QString name;
        if (active->getUserName(&name) == HXS_NO_PROBLEM)
            g_usage->updateUserStats(name);
    }
    delete g_usage;
    g_usage = nullptr;
}
