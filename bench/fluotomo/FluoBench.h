#pragma once
// The application object the fluorescence benchmarks need for their widgets and palettes:
// created once, on the offscreen platform unless one is set.

#include <QApplication>

namespace fluobench {

inline void ensureGuiApplication()
{
    static int argc = 1;
    static char name[] = "bench_fluotomo";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

} // namespace fluobench
