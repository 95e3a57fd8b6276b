// The luminescence solver modules as the palettes' solver table finds them in the build's
// plugins/Analysismethods: both taken for "btom", NNLS first chosen, none for another word.

#ifdef HX_HAVE_TOMO_TABLE

#include "tomopalette/TomoSolverTable.h"

#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"
#include "hxrecon3d/solver/ReconstructionBase.h"

#include <gtest/gtest.h>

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

#endif
