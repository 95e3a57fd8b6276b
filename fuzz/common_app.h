#pragma once
// Shared by the libFuzzer targets whose readers belong to windows and plug-ins: one application
// object for the whole run, the application-support root in the scratch folder, the C numeric
// locale, and a closer for the modal boxes a refused file raises, so that no input waits for a
// user. Targets that open sequence windows run under an X server (scripts/fuzz starts one).

#include "common_input.h"

#include "hxformats/common/PLPlatform.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <clocale>
#include <cstdlib>

namespace fuzzapp {

/// Makes the application once; later calls return it. Without a display Qt draws offscreen.
inline QApplication& application()
{
    static QApplication* app = [] {
        if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        auto* made = new QApplication(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        hxformats::setApplicationSupportRoot(fuzzinput::folder() + QStringLiteral("/support"));
        // Modal boxes and dialogs run their own event loop, in which this timer closes them;
        // progress windows stay, their readers stop when they go.
        auto* closer = new QTimer(made);
        QObject::connect(closer, &QTimer::timeout, [] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && !modal->inherits("CHXSProgressBar") && !modal->inherits("QProgressDialog"))
                modal->close();
        });
        closer->start(0);
        return made;
    }();
    return *app;
}

/// Lets posted events (deferred deletes, queued signals) run after an input.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace fuzzapp
