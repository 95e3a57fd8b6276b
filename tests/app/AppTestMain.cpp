// Main of the program's test suite. Unlike the other suites, it makes the program's own
// application object (with the single-instance lock switched off and the application-support
// root in a temporary folder), so that the application, the main menu and the workspace run as in
// the program. Numbers use the C locale, and a textual connection that Qt refuses fails the
// running test.

#include "AppTestSupport.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <clocale>
#include <cstring>

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "detect_leaks=0:abort_on_error=1";
}

extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

namespace {

QtMessageHandler g_previousHandler = nullptr;

void failOnBrokenConnections(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("QObject::connect")))
        ADD_FAILURE() << "Qt refused a connection: " << message.toStdString();
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

bool onlyListing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const bool listing = onlyListing(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QTemporaryDir> root;
    if (!listing) {
        root = std::make_unique<QTemporaryDir>();
        const QString support = root->path() + QStringLiteral("/support");
        QDir().mkpath(support);
        hxformats::setApplicationSupportRoot(support);
        apptest::setSuiteSupportRoot(support);
        QApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
        SApplicationOptions options;
        options.bSingleInstance = false;
        options.strContentFolder = root->path() + QStringLiteral("/content");
        auto* app = new CHXSApplication(CHXUtilityFns::getAppName(), argc, argv, true, options);
        setApp(app);
        Q_INIT_RESOURCE(IconResource);
    }
    std::setlocale(LC_NUMERIC, "C");
    g_previousHandler = qInstallMessageHandler(failOnBrokenConnections);
    return RUN_ALL_TESTS();
}
