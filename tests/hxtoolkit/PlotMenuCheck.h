#pragma once
/// \brief The check both XY plots' pop-up menus pass: after a right click the entry of the display
/// mode in use is checked, the others not.

#include "hxtoolkit/plots/HXSPlotSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

namespace hxtoolkittest {

/// Gives \a plot each display mode in turn through \a setMode (modes 0 to 3; false when the plot
/// has no way to that mode), right-clicks at \a pos and expects the menu shown with only that
/// mode's entry checked; \a modeOf reads the plot's mode.
template <typename Plot, typename SetMode, typename ModeOf>
void expectMenuFollowsDisplayMode(Plot& plot, QPointF pos, SetMode setMode, ModeOf modeOf)
{
    const struct {
        int nMode;
        const char* checked;
    } cases[] = {{0, "Points"}, {2, "Points and Lines"}, {1, "Lines"}, {3, "Lines"}};
    for (const auto& c : cases) {
        if (!setMode(plot, c.nMode))
            continue;
        ASSERT_EQ(modeOf(plot), c.nMode);
        QMouseEvent press(QEvent::MouseButtonPress, pos, plot.mapToGlobal(pos.toPoint()), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(&plot, &press);
        EXPECT_TRUE(plot.popupMenu()->isVisible()) << c.nMode;
        QStringList checked;
        for (QAction* action : plot.popupMenu()->actions()) {
            if (action->isChecked())
                checked << action->text();
        }
        EXPECT_EQ(checked, QStringList{QString::fromLatin1(c.checked)}) << c.nMode;
        plot.popupMenu()->hide();
    }
}

} // namespace hxtoolkittest
