// The OpenGL plot's pop-up menu on a right click follows the display mode in use.

#include "hxtoolkit/plots/CHXSGLXYPlot.h"

#include "../PlotMenuCheck.h"

#include <gtest/gtest.h>

#include <QApplication>

TEST(GLXYPlotMenu, RightClick_CurrentDisplayModeChecked)
{
    CHXSGLXYPlot plot(nullptr, "menu");
    plot.resize(400, 300);
    plot.show();
    QApplication::processEvents();
    const double x[] = {0, 1};
    ASSERT_TRUE(plot.addDataLine(QStringLiteral("a"), x, x, 2));
    hxtoolkittest::expectMenuFollowsDisplayMode(plot, QPointF(200, 150),
                                                [](const CHXSGLXYPlot& p) { return p.getPlotDisplayMode(); });
}
