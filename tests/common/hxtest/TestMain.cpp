/*
 * Supplies the process-wide setup for a test main: sanitizer defaults, shader cache variables, a
 * temporary support root and a Qt message handler that turns certain warnings into test failures.
 * The support root and the previous handler are kept in file-level globals. suiteSupportRoot()
 * therefore returns an empty string until useTemporarySupportRoot() has run, and messages are
 * passed on only to the handler that prepareRun() stored.
 */
#include "hxtest/TestMain.h"

#include <gtest/gtest.h>

#include "hxformats/common/PLPlatform.h"

#include <QDir>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <clocale>
#include <cstring>

// The sanitizer runtime finds this function by its name; nothing here calls it, so the attributes
// keep the symbol from being dropped or hidden.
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

QString g_strSupportRoot;

void failOnBrokenConnections(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("QObject::connect")))
        ADD_FAILURE() << "Qt refused a connection: " << message.toStdString();
    // A widget painted again from inside its own paint.
    if (message.contains(QLatin1String("Recursive repaint detected")))
        ADD_FAILURE() << "A widget was painted inside its own paint: " << message.toStdString();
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

void keepCachesOutOfHome()
{
    qputenv("QT_DISABLE_SHADER_DISK_CACHE", "1");
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
}

void useTemporarySupportRoot()
{
    // A later call makes no new folder; it only sets the same root again.
    if (g_strSupportRoot.isEmpty()) {
        // Lives until the program ends; its folder is removed then.
        static QTemporaryDir oFolder(QDir::tempPath() + QStringLiteral("/hxtest-support-XXXXXX"));
        g_strSupportRoot = oFolder.path() + QStringLiteral("/support");
        QDir().mkpath(g_strSupportRoot);
        // Qt's own per-user settings (a file dialog keeps its last folder and history there) go
        // beside it, not into the user's configuration folder.
        const QString strUserSettings = oFolder.path() + QStringLiteral("/config");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, strUserSettings);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, strUserSettings);
    }
    hxformats::setApplicationSupportRoot(g_strSupportRoot);
}

QString suiteSupportRoot()
{
    return g_strSupportRoot;
}

void prepareRun()
{
    std::setlocale(LC_NUMERIC, "C");
    // Must run once per process: a second call would store failOnBrokenConnections as its own
    // predecessor, and the next message would recurse without end.
    g_previousHandler = qInstallMessageHandler(failOnBrokenConnections);
}

} // namespace hxtest
