// Common main of the test executables.
//
// Numbers in files are written and read in the C locale, whatever the environment says, and a
// textual signal/slot connection that Qt refuses fails the running test instead of printing a
// warning nobody reads. Widget tests draw on the offscreen platform; suites that render with
// OpenGL use the X server that the test command starts; dialogs are always Qt's own widgets. The
// sanitizer settings live here too, so a test binary run by hand behaves as under ctest.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <clocale>
#include <cstring>
#include <memory>

#ifdef HX_TEST_CORE_ONLY
#include <QCoreApplication>
using HxTestApplication = QCoreApplication;
#else
#include <QApplication>
using HxTestApplication = QApplication;
#endif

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
    // Test discovery only lists the tests and may run without a display.
    const bool listing = onlyListing(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
#if !defined(HX_TEST_CORE_ONLY) && !defined(HX_TEST_ON_DISPLAY)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
#if !defined(HX_TEST_CORE_ONLY)
    // Dialogs are Qt's own widgets whatever platform theme or native dialog the machine offers:
    // the tests find and answer them as widgets, so a native dialog would wait for nobody.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
#endif
    std::unique_ptr<HxTestApplication> app;
    if (!listing)
        app = std::make_unique<HxTestApplication>(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    g_previousHandler = qInstallMessageHandler(failOnBrokenConnections);
    return RUN_ALL_TESTS();
}
