// Main of the program's two test suites. Unlike the other suites, it makes the program's own
// application object (with the single-instance lock switched off and the application-support
// root in a temporary folder), so that the application, the main menu and the workspace run as in
// the program. Numbers use the C locale, and a textual connection that Qt refuses fails the
// running test. The suite of windows that draw with GL, of the window manager and of the program
// started as a process (HX_TEST_ON_DISPLAY) runs on the X server its test command starts; the other
// one needs no display and runs on the offscreen platform.

#include "AppTestSupport.h"
#include "hxtest/TestMain.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>


int main(int argc, char** argv)
{
    const bool listing = hxtest::onlyListing(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
#ifndef HX_TEST_ON_DISPLAY
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    std::unique_ptr<QTemporaryDir> root;
    if (!listing) {
        hxtest::keepCachesOutOfHome();
        root = std::make_unique<QTemporaryDir>();
        hxtest::useTemporarySupportRoot();
        QApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
        SApplicationOptions options;
        options.bSingleInstance = false;
        options.strContentFolder = root->path() + QStringLiteral("/content");
        auto* app = new CHXSApplication(CHXUtilityFns::getAppName(), argc, argv, true, options);
        setApp(app);
        Q_INIT_RESOURCE(IconResource);
    }
    hxtest::prepareRun();
    return RUN_ALL_TESTS();
}
