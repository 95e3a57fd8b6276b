// The chart plot's pop-up menu on a right click follows the display mode in use.

#include "hxtoolkit/plots/CHXSXYPlot.h"

#include "PlotMenuCheck.h"

#include <gtest/gtest.h>

#include <QApplication>

TEST(XYPlotMenu, RightClick_CurrentDisplayModeChecked)
{
    CHXSXYPlot plot(nullptr, "menu");
    plot.resize(600, 400);
    plot.show();
    QApplication::processEvents();
    const double x[] = {0, 1};
    ASSERT_TRUE(plot.addDataLine(QStringLiteral("a"), x, x, 2));
    hxtoolkittest::expectMenuFollowsDisplayMode(plot, QPointF(300, 200),
                                                [](const CHXSXYPlot& p) { return p.getCurrentDisplayMode(); });
}
