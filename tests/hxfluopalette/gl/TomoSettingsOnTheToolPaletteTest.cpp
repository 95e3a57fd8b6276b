// Both tomography palettes on a page of the tool palette, under a window manager as on a user's
// desktop, driven by clicks and key strokes through the X server: the solver settings that Alt
// shows float as a window of their own; they go when the page collapses, by its caption or by
// "Collapse All", and the first Alt once the page is open again brings them back, beside the palette.

#include "palette/CHXSQTOMPalette.h"
#include "palette/CHXSSLABTOMPalette.h"

#include "hxcore/widgets/HXSPalette.h"
#include "hxcore/widgets/HXSScrollView.h"
#include "hxtest/ProgramData.h"
#include "hxtest/WindowManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

/// A click of the left button at \a oLocal of \a pWidget, through the X server, once the stack has
/// laid out its pages after the last change.
bool click(const QWidget* pWidget, const QPoint& oLocal)
{
    QTest::qWait(200);
    return hxtest::clickAt(pWidget->mapToGlobal(oLocal));
}

bool click(const QWidget* pWidget)
{
    return click(pWidget, pWidget->rect().center());
}

bool altKey()
{
    return hxtest::typeKeys(QStringLiteral("alt"));
}

/// Whether the window manager has \a pWindow's window on the screen, as a window of its own.
bool managed(const QWidget* pWindow)
{
    return pWindow->internalWinId() != 0
           && hxtest::WindowManager::stacking().contains(hxtest::managedWindowOf(pWindow));
}

/// What the checks need of a palette: the palette, its solver settings, its tabs with the
/// "Analyze" tab and the filter list on that tab, which takes the keyboard focus on a click.
struct PaletteParts {
    QWidget* pPalette = nullptr;
    QDockWidget* pSettings = nullptr;
    QTabWidget* pTabs = nullptr;
    /// A control the user clicks into, one that takes the keyboard focus: the filter list of the
    /// fluorescence palette; the luminescence palette's list takes none, so its result name box
    /// on the "Results" tab.
    QWidget* pFilters = nullptr;
    int nTab = 0;
};

struct PaletteRow {
    const char* what;
    std::function<PaletteParts()> make;
};

/// The tool palette as the program builds it: a dock of its own holding the stack of pages, with
/// "Collapse All" and "Expand All" beside the scroll bar.
struct ToolPalette {
    ToolPalette()
        : oDock(QStringLiteral("Tool Palette"))
    {
        pView = new CHXSScrollView(&oDock);
        EXPECT_EQ(pView->initInstance(), HXS_NO_PROBLEM);
        oDock.setWidget(pView);
        EXPECT_EQ(pView->createToggleButtons(), HXS_NO_PROBLEM);
    }
    QToolButton* toggleButton(const QString& strTip) const
    {
        for (QToolButton* pButton : oDock.findChildren<QToolButton*>())
            if (pButton->toolTip() == strTip)
                return pButton;
        return nullptr;
    }
    QDockWidget oDock;
    CHXSScrollView* pView = nullptr;
};

} // namespace

TEST(TomoSettingsOnTheToolPalette, PageCollapsed_SettingsGoFirstAltOnceOpenShowsThem)
{
    hxtest::WindowManager oManager;
    if (!oManager.isRunning())
        GTEST_SKIP() << oManager.reason().toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    // The palettes read their tissue tables from the program's data library.
    ASSERT_TRUE(hxtest::installProgramData());

    const PaletteRow palettes[] = {
        {"luminescence",
         [] {
             auto* p = new CHXSSLABTOMPalette(nullptr, "", false, Qt::WindowFlags());
             p->loadPluginsFrom(QStringLiteral(HX_LUM_SOLVER_DIR));
             return PaletteParts{p, p->m_pAdvanceParamsdockWidget, p->SLABTOMTabWidget, p->m_pSavedResultsCB, 2};
         }},
        {"fluorescence",
         [] {
             auto* p = new CHXSQTOMPalette(nullptr, nullptr, false, Qt::WindowFlags());
             return PaletteParts{p, p->m_pAdvanceParamsdockWidget, p->QTOMTabWidget, p->m_pSeqWavelengthsLV, 0};
         }},
    };
    for (const PaletteRow& row : palettes) {
        SCOPED_TRACE(row.what);
        ToolPalette oTool;
        // The page takes the palette and deletes it with the tool palette.
        const PaletteParts parts = row.make();
        ASSERT_EQ(oTool.pView->insertPalette(parts.pPalette, QStringLiteral("Tomography"), 0), HXS_NO_PROBLEM);
        CHXSPalette* pPage = oTool.pView->getChildList().value(0);
        ASSERT_NE(pPage, nullptr);
        QToolButton* pCollapseAll = oTool.toggleButton(QStringLiteral("Collapse All"));
        QToolButton* pExpandAll = oTool.toggleButton(QStringLiteral("Expand All"));
        ASSERT_TRUE(pCollapseAll && pExpandAll);
        oTool.oDock.setGeometry(100, 100, 315, 800);
        oTool.oDock.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&oTool.oDock, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return managed(&oTool.oDock); }, 5000));
        ASSERT_FALSE(pPage->isExpanded());

        // The user opens the page, picks the tab and clicks into the control: the keyboard focus
        // is in the palette, and Alt shows the settings.
        ASSERT_TRUE(click(pPage->getCaptionButton()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pPage->isExpanded(); }, 5000));
        QTabBar* pTabBar = parts.pTabs->tabBar();
        ASSERT_TRUE(click(pTabBar, pTabBar->tabRect(parts.nTab).center()));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return parts.pTabs->currentIndex() == parts.nTab && parts.pFilters->isVisible(); }, 5000));
        const auto altInThePalette = [&] {
            EXPECT_TRUE(click(parts.pFilters));
            EXPECT_TRUE(QTest::qWaitFor([&] { return parts.pPalette->isAncestorOf(QApplication::focusWidget()); }, 5000));
            EXPECT_TRUE(altKey());
        };

        const struct {
            const char* what;
            QWidget* pClose;
            QWidget* pOpen;
        } roads[] = {{"the page's caption", pPage->getCaptionButton(), pPage->getCaptionButton()},
                     {"Collapse All, then Expand All", pCollapseAll, pExpandAll}};
        for (const auto& road : roads) {
            SCOPED_TRACE(road.what);
            altInThePalette();
            ASSERT_TRUE(QTest::qWaitFor([&] { return parts.pSettings->isVisible() && managed(parts.pSettings); }, 5000))
                << "Alt did not show the settings";
            EXPECT_TRUE(parts.pSettings->isFloating());
            // Beside the palette, level with its top (or as high as the screen leaves room for),
            // not where the window manager puts new windows (the screen's corner, over the data
            // windows).
            const QRect palette(parts.pPalette->mapToGlobal(QPoint(0, 0)), parts.pPalette->size());
            const QRect screen = parts.pPalette->screen()->availableGeometry();
            EXPECT_TRUE(QTest::qWaitFor([&] {
                const QRect frame = parts.pSettings->frameGeometry();
                return frame.left() == palette.right() + 1
                       && (std::abs(frame.top() - palette.top()) <= 1
                           || (frame.top() < palette.top() && std::abs(frame.bottom() - screen.bottom()) <= 1));
            }, 5000)) << "settings at " << parts.pSettings->frameGeometry().x() << ", "
                      << parts.pSettings->frameGeometry().y() << "; palette at " << palette.x() << ", "
                      << palette.y() << " to " << palette.right();

            ASSERT_TRUE(click(road.pClose));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !pPage->isExpanded(); }, 5000));
            // The palette itself is still "shown": only its page has no room left.
            EXPECT_TRUE(parts.pPalette->isVisible());
            EXPECT_TRUE(QTest::qWaitFor([&] { return !parts.pSettings->isVisible() && !managed(parts.pSettings); }, 5000))
                << "the settings stay on the screen with their page collapsed";
            // Alt typed now, on the tool palette the click made active, brings nothing up.
            ASSERT_TRUE(QTest::qWaitFor([&] { return oTool.oDock.isActiveWindow(); }, 5000));
            ASSERT_TRUE(altKey());
            QTest::qWait(500);
            EXPECT_FALSE(parts.pSettings->isVisible()) << "Alt with the page collapsed showed the settings";

            ASSERT_TRUE(click(road.pOpen));
            ASSERT_TRUE(QTest::qWaitFor([&] { return pPage->isExpanded() && parts.pFilters->isVisible(); }, 5000));
            QTest::qWait(300);
            EXPECT_FALSE(parts.pSettings->isVisible()) << "the settings came back without Alt";
            altInThePalette();
            EXPECT_TRUE(QTest::qWaitFor([&] { return parts.pSettings->isVisible() && managed(parts.pSettings); }, 5000))
                << "the first Alt once the page is open did not show the settings";
            // Alt again puts them away for the next road.
            altInThePalette();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !parts.pSettings->isVisible(); }, 5000));
        }
    }
}
