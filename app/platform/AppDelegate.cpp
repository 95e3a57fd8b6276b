/*
 * Answers a crash reporter's questions with fixed or formatted texts and writes notifications to
 * Qt's information output. Construction runs the launch step itself, so an object counts as
 * started as soon as it exists. The attachment list is the one answer that touches the disk: its
 * file is looked up under the content folder and read afresh at each call.
 */
#include "platform/AppDelegate.h"

#include <QDebug>
#include <QFile>

AppDelegate::AppDelegate(const QString& strContentFolder)
    : m_strContentFolder(strContentFolder)
{
    qInfo().noquote() << QStringLiteral("init");
    applicationDidFinishLaunching();
}

void AppDelegate::applicationDidFinishLaunching()
{
    m_bStarted = true;
    qInfo().noquote() << QStringLiteral("applicationDidFinishLaunching");
}

QString AppDelegate::applicationLogForCrashManager() const
{
    return QStringLiteral("applicationLogForCrashManager");
}

void AppDelegate::crashManagerWillShowSubmitCrashReportAlert() const
{
    qInfo().noquote() << QStringLiteral("crashManagerWillShowSubmitCrashReportAlert");
}

void AppDelegate::crashManagerWillCancelSendingCrashReport() const
{
    qInfo().noquote() << QStringLiteral("crashManagerWillCancelSendingCrashReport");
}

void AppDelegate::crashManagerWillSendCrashReport() const
{
    qInfo().noquote() << QStringLiteral("crashManagerWillSendCrashReport");
}

void AppDelegate::crashManagerDidFinishSendingCrashReport() const
{
    qInfo().noquote() << QStringLiteral("crashManagerDidFinishSendingCrashReport");
}

void AppDelegate::crashManagerDidFailWithError(const QString& strError) const
{
    qInfo().noquote() << QStringLiteral("crashManagerDidFailWithError, %1").arg(strError);
}

QString AppDelegate::attachmentPath() const
{
    // The folder is joined as it stands, so an empty one gives "/hxactivity.log" at the root.
    return m_strContentFolder + QStringLiteral("/hxactivity.log");
}

QList<AppDelegate::Attachment> AppDelegate::attachmentsForCrashManager() const
{
    QFile oFile(attachmentPath());
    if (!oFile.exists()) {
        qInfo().noquote() << QStringLiteral("File not found");
        return {};
    }
    qInfo().noquote() << QStringLiteral("File exists");
    // A file that exists but cannot be opened gives the same empty list as a missing one.
    if (!oFile.open(QIODevice::ReadOnly))
        return {};
    return {Attachment {QStringLiteral("hxactivity.log"), oFile.readAll(), QStringLiteral("text/plain")}};
}

QString AppDelegate::applicationKeyForCrashManager(const QString& strSignal, const QString& strExceptionName,
                                                   const QString& strExceptionReason) const
{
    // The three-argument arg() fills all places in one pass, so a "%2" inside the signal text is
    // not replaced.
    return QStringLiteral("Application key: %1, %2, %3").arg(strSignal, strExceptionName, strExceptionReason);
}
