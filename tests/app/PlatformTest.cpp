// Platform services of the program: the window-top rule, the crash reporter's delegate and the
// document opener.

#include "platform/AppDelegate.h"
#include "platform/HXSDocumentOpener.h"
#include "platform/HXSWindowTopFilter.h"

#include "AppTestSupport.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// Checks three independent platform services by their return values, using a temporary folder and
// a substituted opener in place of a real crash or document viewer.
TEST(PlatformTest, ClampWindowTop_Frames_TopAtLeast85HeightKept)
{
    // Frames whose top is above 85 move down without changing size: a top of 40 becomes 85 and the
    // bottom edge moves by the same 45. Tops of 85 and 400 stay.
    const struct {
        QRect frame;
        QRect expected;
    } cases[] = {
        {QRect(100, 40, 300, 200), QRect(100, 85, 300, 200)},
        {QRect(100, -10, 300, 200), QRect(100, 85, 300, 200)},
        {QRect(100, 85, 300, 200), QRect(100, 85, 300, 200)},
        {QRect(0, 400, 50, 60), QRect(0, 400, 50, 60)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clampWindowTop(c.frame), c.expected);
}

TEST(PlatformTest, AppDelegate_Answers_AttachmentAndKeyText)
{
    QTemporaryDir content;
    // The same delegate is asked before and after the log file is written, so it has to look at
    // the folder when asked and not just when constructed.
    AppDelegate delegate(content.path());
    EXPECT_TRUE(delegate.isStarted());
    EXPECT_TRUE(delegate.attachmentsForCrashManager().isEmpty()) << "no file: no attachment";
    hxtest::writeFile(content.path() + QStringLiteral("/hxactivity.log"), "log text");
    const QList<AppDelegate::Attachment> attachments = delegate.attachmentsForCrashManager();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments.first().strFileName, QStringLiteral("hxactivity.log"));
    EXPECT_EQ(attachments.first().oData, QByteArray("log text"));
    EXPECT_EQ(attachments.first().strContentType, QStringLiteral("text/plain"));
    EXPECT_EQ(delegate.applicationKeyForCrashManager(QStringLiteral("SIGSEGV"), QStringLiteral("Name"),
                                                     QStringLiteral("Reason")),
              QStringLiteral("Application key: SIGSEGV, Name, Reason"));
}

TEST(PlatformTest, OpenDocument_InjectedOpener_SeesExistingFilesOnly)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Guide.pdf");
    hxtest::writeFile(file, "%PDF");
    QStringList opened;
    // The lambda refers to the local list, so the opener must be replaced before the test returns.
    // The missing path is refused without calling it, which leaves one entry.
    hxapp::setDocumentOpener([&opened](const QString& path) {
        opened << path;
        return true;
    });
    EXPECT_TRUE(hxapp::openDocument(file));
    EXPECT_FALSE(hxapp::openDocument(dir.path() + QStringLiteral("/missing.pdf")));
    hxapp::setDocumentOpener({});
    EXPECT_EQ(opened, QStringList {file});
}
