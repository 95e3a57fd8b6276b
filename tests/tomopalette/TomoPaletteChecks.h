#pragma once
// What both tomography palettes' suites use: the checks of the connections of the form's
// controls, made once however often the palette's init runs, of the solver settings window that
// hides with the palette and with its tool palette page, and of the solver widgets that go with
// the palette while the application lives; the program's progress bar for a run; the pixels in
// which two pictures of a view differ.

#include "tomopalette/CTomoPaletteBase.h"

#include "hxcore/widgets/HXSPalette.h"

#include "hxtoolkit/process/CHXProcess.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

namespace tomotest {

/// Pixels in which two pictures of the same size differ; -1 for pictures of different sizes.
inline long changedPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

/// A signal of a control of the palette, in the SIGNAL() form.
struct SignalRow {
    const QObject* pSender;
    const char* pszSignal;
    const char* pszName;
};

/// How many slots \a pSender's signal \a pszSignal reaches.
inline int receiversOf(const QObject* pSender, const char* pszSignal)
{
    struct Peek : QObject {
        static int count(const QObject* p, const char* s) { return (p->*(&Peek::receivers))(s); }
    };
    return Peek::count(pSender, pszSignal);
}

/// Runs \a init twice more and expects every signal of \a lstRows to reach as many slots as it
/// did after the palette was made: a repeated init connects nothing twice.
inline void expectInitConnectsOnce(const std::vector<SignalRow>& lstRows, const std::function<void()>& init)
{
    std::vector<int> lstBefore;
    for (const SignalRow& r : lstRows) {
        lstBefore.push_back(receiversOf(r.pSender, r.pszSignal));
        EXPECT_GE(lstBefore.back(), 1) << r.pszName << " reaches no slot";
    }
    init();
    init();
    for (size_t i = 0; i < lstRows.size(); ++i)
        EXPECT_EQ(receiversOf(lstRows[i].pSender, lstRows[i].pszSignal), lstBefore[i])
            << lstRows[i].pszName << " is connected again by another init";
}

/// The program's road to the solver settings: Alt on the palette shows them floating, a window of
/// their own. When the palette is no longer shown (its tool palette page closed or collapsed, or
/// the palette itself hidden) they go with it instead of staying over the other windows, and the
/// first Alt once the palette is back shows them again.
inline void expectSolverSettingsGoWithThePalette(QWidget* pPalette, QDockWidget* pDock)
{
    const auto alt = [pPalette] {
        QKeyEvent oAlt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(pPalette, &oAlt);
    };
    const Qt::WindowFlags oFlags = pPalette->windowFlags();
    // The tool palette's page, which takes the palette as its content.
    CHXSPalette oPage(nullptr, pPalette, "", QStringLiteral("Tomography"));
    oPage.initPalette();
    // The palette is the caller's: it leaves the page again however the checks end.
    const auto oRestore = qScopeGuard([pPalette, oFlags] {
        pPalette->hide();
        pPalette->setParent(nullptr, oFlags);
    });
    oPage.getCaptionButton()->click();
    ASSERT_TRUE(oPage.isExpanded());
    oPage.show();
    pPalette->show();
    const struct {
        const char* what;
        std::function<void()> close;
        std::function<void()> open;
    } cases[] = {
        {"the palette's page closed", [&oPage] { oPage.hide(); }, [&oPage] { oPage.show(); }},
        {"the palette hidden", [pPalette] { pPalette->hide(); }, [pPalette] { pPalette->show(); }},
        // Only the page's room goes: the palette itself stays shown.
        {"the palette's page collapsed by its caption", [&oPage] { oPage.getCaptionButton()->click(); },
         [&oPage] { oPage.getCaptionButton()->click(); }},
    };
    for (const auto& c : cases) {
        pDock->hide();
        alt();
        ASSERT_TRUE(pDock->isVisible()) << c.what;
        EXPECT_TRUE(pDock->isFloating()) << c.what;
        c.close();
        QApplication::processEvents();
        EXPECT_FALSE(pDock->isVisible()) << c.what << ": the settings stay shown without their palette";
        c.open();
        QApplication::processEvents();
        ASSERT_TRUE(oPage.isExpanded() && pPalette->isVisible()) << c.what;
        EXPECT_FALSE(pDock->isVisible()) << c.what;
        alt();
        EXPECT_TRUE(pDock->isVisible()) << c.what << ": the first Alt on the palette shown again";
        alt();
    }
}

/// The program's road: each method's parameter panel with its lists opened and closed, then the
/// palette deleted as File > Exit deletes it. The solver widgets go with the palette while the
/// application lives; none is left for the plug-in libraries to delete after it (a list's popup
/// window cannot be destroyed then). Returns the number of pages; \a nMinLists lists at least
/// were opened.
template <class Palette>
int expectSolverWidgetsGoWithThePalette(std::unique_ptr<Palette> pPalette, QStackedWidget* pStack,
                                        QDockWidget* pDock, int nMinLists)
{
    pDock->setFloating(true);
    pDock->show();
    QList<QPointer<QWidget>> lstWidgets;
    int nLists = 0;
    for (int i = 0; i < pStack->count(); ++i) {
        pStack->setCurrentIndex(i);
        lstWidgets << pStack->widget(i);
        for (QComboBox* pList : pStack->widget(i)->findChildren<QComboBox*>()) {
            pList->showPopup();
            QApplication::processEvents();
            pList->hidePopup();
            ++nLists;
        }
    }
    EXPECT_GE(nLists, nMinLists);
    pPalette.reset();
    for (const QPointer<QWidget>& pWidget : lstWidgets)
        EXPECT_TRUE(pWidget.isNull()) << "a solver widget outlived its palette";
    return int(lstWidgets.size());
}

/// A progress bar of type \a Bar is the program's for the scope: the long processes start from
/// none, and after it the bar goes, with the long processes and the user input put back.
template <class Bar>
class InstalledProgressBar {
public:
    InstalledProgressBar()
        : m_pBar(new Bar(&m_oParent))
    {
        CHXProcess::setProgressBar(m_pBar);
        CHXProcess::setLongProcessIds(0);
    }
    ~InstalledProgressBar()
    {
        CHXProcess::setLongProcessIds(0);
        CHXProcess::setDisableUserInteraction(false);
        CHXProcess::setProgressBar(nullptr);
    }
    InstalledProgressBar(const InstalledProgressBar&) = delete;
    InstalledProgressBar& operator=(const InstalledProgressBar&) = delete;

    Bar* get() const { return m_pBar; }

private:
    QWidget m_oParent;
    Bar* m_pBar;
};

} // namespace tomotest
