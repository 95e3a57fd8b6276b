// Common main of the test executables.
//
// Numbers in files are written and read in the C locale, whatever the environment says, and a
// textual signal/slot connection that Qt refuses fails the running test instead of printing a
// warning nobody reads.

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
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<HxTestApplication> app;
    if (!onlyListing(argc, argv))
        app = std::make_unique<HxTestApplication>(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    g_previousHandler = qInstallMessageHandler(failOnBrokenConnections);
    return RUN_ALL_TESTS();
}
