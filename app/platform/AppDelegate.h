#pragma once
/// \brief The crash reporter's application delegate: a local stub with the delegate's answers.
///
/// Started first in the start-up. It answers what a crash reporter asks of the program: the file
/// to attach (the bundle's "hxactivity.log" as "text/plain", when present), the application key
/// text made from the signal, the exception name and the reason, and the log text. Its
/// notifications go to the program's information output. Nothing is sent anywhere.

#include <QByteArray>
#include <QList>
#include <QString>

class AppDelegate {
public:
    struct Attachment {
        QString strFileName;
        QByteArray oData;
        QString strContentType;
    };

    /// \a strContentFolder: the bundle content folder that may hold "hxactivity.log".
    explicit AppDelegate(const QString& strContentFolder);

    void applicationWillFinishLaunching() {}
    void applicationDidFinishLaunching();
    QString applicationLogForCrashManager() const;
    void crashManagerWillShowSubmitCrashReportAlert() const;
    void crashManagerWillCancelSendingCrashReport() const;
    void crashManagerWillSendCrashReport() const;
    void crashManagerDidFinishSendingCrashReport() const;
    void crashManagerDidFailWithError(const QString& strError) const;
    QList<Attachment> attachmentsForCrashManager() const;
    QString applicationKeyForCrashManager(const QString& strSignal, const QString& strExceptionName,
                                          const QString& strExceptionReason) const;

    bool isStarted() const { return m_bStarted; }
    QString attachmentPath() const;

private:
    QString m_strContentFolder;
    bool m_bStarted = false;
};
