// Main of the program's test suite. Unlike the other suites, it makes the program's own
// application object (with the single-instance lock switched off and the application-support
// root in a temporary folder), so that the application, the main menu and the workspace run as in
// the program. Numbers use the C locale, and a textual connection that Qt refuses fails the
// running test.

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
