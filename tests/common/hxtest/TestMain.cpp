#include "hxtest/TestMain.h"

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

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

} // namespace

namespace hxtest {

bool onlyListing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    }
    return false;
}

void prepareRun()
{
    std::setlocale(LC_NUMERIC, "C");
    g_previousHandler = qInstallMessageHandler(failOnBrokenConnections);
}

} // namespace hxtest
