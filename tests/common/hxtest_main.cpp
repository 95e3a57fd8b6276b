// Common main of the test executables.
//
// Widget tests draw on the offscreen platform; suites that render with OpenGL use the X server that
// the test command starts; dialogs are always Qt's own widgets.

#include "hxtest/TestMain.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <memory>

#ifdef HX_TEST_CORE_ONLY
#include <QCoreApplication>
using HxTestApplication = QCoreApplication;
#else
#include <QApplication>
using HxTestApplication = QApplication;
#endif

int main(int argc, char** argv)
{
    // Test discovery only lists the tests and may run without a display.
    const bool listing = hxtest::onlyListing(argc, argv);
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
    hxtest::keepCachesOutOfHome();
    std::unique_ptr<HxTestApplication> app;
    if (!listing) {
        app = std::make_unique<HxTestApplication>(argc, argv);
        hxtest::useTemporarySupportRoot();
    }
    hxtest::prepareRun();
    return RUN_ALL_TESTS();
}
