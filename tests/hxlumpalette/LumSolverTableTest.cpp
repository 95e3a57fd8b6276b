// The luminescence solver modules as the palettes' solver table finds them in the build's
// plugins/Analysismethods: both taken for "btom", NNLS first chosen, none for another word.

#ifdef HX_HAVE_TOMO_TABLE

#include "tomopalette/TomoSolverTable.h"

#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"
#include "hxrecon3d/solver/ReconstructionBase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTimer>

TEST(LumSolverTable, Load_BothMethodsNNLSFirstChosen)
{
    CTomoSolverTable table(QStringLiteral("btom"), QStringLiteral("BTOM_Palette"));
    QList<ReconstructionBase*> widgets;
    const int accepted = table.load(QStringLiteral(HX_LUM_SOLVER_DIR), [&widgets](AnalysisAlgorithmPluginBase* p, int n) {
        widgets << p->getAnalysisPointer();
        return n;
    });
    EXPECT_EQ(accepted, 2);
    ASSERT_TRUE(table.contains(QStringLiteral("NNLS")));
    ASSERT_TRUE(table.contains(QStringLiteral("ART")));
    EXPECT_EQ(table.defaultMethod(QStringLiteral("BTOM")), QStringLiteral("NNLS"));
    for (ReconstructionBase* w : widgets)
        ASSERT_TRUE(w);
    EXPECT_EQ(table.info(QStringLiteral("NNLS")).plugin->getAnalysisPointer()->m_strMethodName, QStringLiteral("NNLS"));
    EXPECT_EQ(table.info(QStringLiteral("ART")).plugin->getAnalysisPointer()->m_strMethodName, QStringLiteral("ART"));
    // The files the luminescence palette tries all carry its word.
    for (const QString& file : tomoSolverFiles(QStringLiteral(HX_LUM_SOLVER_DIR), QStringLiteral("btom")))
        EXPECT_TRUE(file.toLower().contains(QLatin1String("btom"))) << file.toStdString();
}

TEST(LumSolverTable, ListsOpenedWithoutAPalette_WidgetsGoWhenTheEventLoopEnds)
{
    // Widgets that no palette took are deleted while the application lives: when its event loop
    // ends (File > Exit), before the plug-in libraries go. Their lists' popup windows were shown.
    CTomoSolverTable table(QStringLiteral("btom"), QStringLiteral("BTOM_Palette"));
    QList<QPointer<QWidget>> widgets;
    table.load(QStringLiteral(HX_LUM_SOLVER_DIR), [&widgets](AnalysisAlgorithmPluginBase* p, int n) {
        widgets << p->getAnalysisPointer();
        return n;
    });
    ASSERT_EQ(widgets.size(), 2);
    int nLists = 0;
    for (const QPointer<QWidget>& pWidget : widgets) {
        ASSERT_TRUE(pWidget);
        EXPECT_EQ(pWidget->parent(), nullptr);
        pWidget->show();
        for (QComboBox* pList : pWidget->findChildren<QComboBox*>()) {
            pList->showPopup();
            QApplication::processEvents();
            pList->hidePopup();
            ++nLists;
        }
        pWidget->hide();
    }
    EXPECT_GT(nLists, 2);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    for (const QPointer<QWidget>& pWidget : widgets)
        EXPECT_TRUE(pWidget.isNull()) << "a solver widget outlived the application's event loop";
    // Loaded again, the plug-ins make their widgets again.
    CTomoSolverTable again(QStringLiteral("btom"), QStringLiteral("BTOM_Palette"));
    int nWidgets = 0;
    again.load(QStringLiteral(HX_LUM_SOLVER_DIR), [&nWidgets](AnalysisAlgorithmPluginBase* p, int n) {
        nWidgets += p->getAnalysisPointer() ? 1 : 0;
        return n;
    });
    EXPECT_EQ(nWidgets, 2);
}

#endif
