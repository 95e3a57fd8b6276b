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
    // The plot's mode follows its lines' display settings.
    auto setMode = [](CHXSGLXYPlot& p, int nMode) {
        DISPLAY_SETTINGS d;
        if (!p.getDisplaySettings(QStringLiteral("a"), d))
            return false;
        d.m_nDisplayMode = nMode;
        return p.setDisplaySettings(QStringLiteral("a"), d);
    };
    hxtoolkittest::expectMenuFollowsDisplayMode(plot, QPointF(200, 150), setMode,
                                                [](const CHXSGLXYPlot& p) { return p.getPlotDisplayMode(); });
}
