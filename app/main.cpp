// The Helvix program: makes the one application object and runs the program with it.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "platform/HXSDisplayCheck.h"
#include "platform/HXSProcessorCheck.h"

#include "hxtoolkit/app/CHXUtilityFns.h"

#include <clocale>

namespace {

void checkProcessor(int, char**, char**)
{
    hxapp::enforceProcessorLevel();
}

} // namespace

// The processor is checked from the executable's pre-initialisation array, which runs before the
// initialisers of every shared library (the image library's included), so an unfit processor
// meets no instruction it lacks before it is told so.
__attribute__((section(".preinit_array"), used)) static void (*const kCheckProcessor)(int, char**, char**) = &checkProcessor;

int main(int argc, char** argv)
{
    // Without a display Qt would abort with the advice to reinstall: the program says what is
    // missing and ends as the processor check does.
    if (!hxapp::checkDisplay(argc, argv))
        return 1;
    // Every OpenGL view of every window shares one context group.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    auto* pApp = new CHXSApplication(CHXUtilityFns::getAppName(), argc, argv, true);
    std::setlocale(LC_NUMERIC, "C");
    setApp(pApp);
    // The application object lives until the process ends.
    return runProgram(pApp);
}
