#pragma once
// The parameter form a solver widget is built on, checked by each solver suite on its widget: the
// ART widgets' outer grid holds the parameter grid alone, the NNLS widgets' grid has a spacer
// under it.

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QSpacerItem>
#include <QWidget>

namespace tomotest {

inline void expectParamForm(const QWidget& w, bool bSpacerBelow)
{
    EXPECT_EQ(w.objectName(), QStringLiteral("BTOMARTParams"));
    auto* pOuter = qobject_cast<QGridLayout*>(w.layout());
    ASSERT_NE(pOuter, nullptr);
    EXPECT_EQ(pOuter->objectName(), QStringLiteral("gridLayout"));
    QLayoutItem* pGrid = pOuter->itemAtPosition(0, 0);
    ASSERT_NE(pGrid, nullptr);
    ASSERT_NE(pGrid->layout(), nullptr);
    EXPECT_EQ(pGrid->layout()->objectName(), QStringLiteral("m_paramGrid"));
    ASSERT_EQ(pOuter->count(), bSpacerBelow ? 2 : 1);
    if (!bSpacerBelow)
        return;
    QLayoutItem* pBelow = pOuter->itemAtPosition(1, 0);
    ASSERT_NE(pBelow, nullptr);
    QSpacerItem* pSpacer = pBelow->spacerItem();
    ASSERT_NE(pSpacer, nullptr);
    EXPECT_EQ(pSpacer->sizeHint(), QSize(20, 40));
    EXPECT_EQ(pSpacer->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(pSpacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

} // namespace tomotest
