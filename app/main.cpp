// The Helvix program: makes the one application object and runs the program with it.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "hxtoolkit/app/CHXUtilityFns.h"

#include <clocale>

int main(int argc, char** argv)
{
    // Every OpenGL view of every window shares one context group.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    auto* pApp = new CHXSApplication(CHXUtilityFns::getAppName(), argc, argv, true);
    std::setlocale(LC_NUMERIC, "C");
    setApp(pApp);
    // The application object lives until the process ends.
    return runProgram(pApp);
}
