// The chart plot's pop-up menu on a right click follows the display mode in use.

#include "hxtoolkit/plots/CHXSXYPlot.h"

#include "PlotMenuCheck.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

TEST(XYPlotMenu, RightClick_CurrentDisplayModeChecked)
{
    CHXSXYPlot plot(nullptr, "menu");
    plot.resize(600, 400);
    plot.show();
    QApplication::processEvents();
    const double x[] = {0, 1};
    ASSERT_TRUE(plot.addDataLine(QStringLiteral("a"), x, x, 2));
    // The chart's mode is what its menu chose; another entry checked meanwhile is set right by the
    // next right click.
    auto setMode = [](CHXSXYPlot& p, int nMode) {
        const QList<QAction*> actions = p.popupMenu()->actions();
        QList<QAction*> modes;
        for (QAction* action : actions) {
            if (action->isCheckable())
                modes << action;
        }
        if (nMode > 2 || modes.size() < 3)
            return false;
        modes.at(nMode)->trigger();
        modes.at((nMode + 1) % 3)->setChecked(true);
        return true;
    };
    hxtoolkittest::expectMenuFollowsDisplayMode(plot, QPointF(300, 200), setMode,
                                                [](const CHXSXYPlot& p) { return p.getCurrentDisplayMode(); });
}
