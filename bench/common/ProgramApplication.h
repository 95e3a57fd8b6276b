#pragma once
// The program's application object for the benchmarks that run the program's own windows, made
// as the program makes it: single instance off, the application-support root and the content
// folder under the benchmark's own folder, the program's pictures registered and numbers written
// with a point.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QApplication>
#include <QDir>
#include <QString>

#include <clocale>

// Registers the program's pictures (outside any namespace, as the resource functions are global).
inline void registerProgramPictures()
{
    Q_INIT_RESOURCE(IconResource);
}

namespace hxbench {

/// The application object, its support root and content folder in \a strRoot.
inline CHXSApplication* makeProgramApplication(int& argc, char** argv, const QString& strRoot)
{
    const QString support = strRoot + QStringLiteral("/support");
    QDir().mkpath(support);
    hxformats::setApplicationSupportRoot(support);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    SApplicationOptions options;
    options.bSingleInstance = false;
    options.strContentFolder = strRoot + QStringLiteral("/content");
    auto* app = new CHXSApplication(CHXUtilityFns::getAppName(), argc, argv, true, options);
    setApp(app);
    registerProgramPictures();
    std::setlocale(LC_NUMERIC, "C");
    return app;
}

} // namespace hxbench
