// The surface palette's form at the width the tool palette gives it: the result name and the
// button texts are shown whole on both pages.

#include "palette/CHXSMeshTPalette.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

namespace {

/// Whether the button's contents rectangle holds its whole text (the style's smallest button
/// width aside, which is no part of the text).
::testing::AssertionResult textFits(QAbstractButton* pButton)
{
    int nRoom = 0;
    if (auto* pPush = qobject_cast<QPushButton*>(pButton)) {
        QStyleOptionButton oOption;
        oOption.initFrom(pPush);
        oOption.text = pPush->text();
        nRoom = pPush->style()->subElementRect(QStyle::SE_PushButtonContents, &oOption, pPush).width()
                - 2 * pPush->style()->pixelMetric(QStyle::PM_ButtonMargin, &oOption, pPush) / 2;
    } else {
        // A tool button without an icon: its size hint is its text and the frame around it.
        nRoom = pButton->width() - (pButton->sizeHint().width() - pButton->fontMetrics().horizontalAdvance(pButton->text()));
    }
    const int nNeeded = pButton->fontMetrics().horizontalAdvance(pButton->text());
    if (nRoom >= nNeeded)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << pButton->objectName().toStdString() << " \"" << pButton->text().toStdString()
                                         << "\" has room for " << nRoom << " pixels, its text needs " << nNeeded;
}

} // namespace

TEST(SurfacePaletteForm, AtThePalettesWidth_ResultNameAndButtonTextsShowWhole)
{
    CHXSMeshTPalette oPalette;
    // The plug-in gives the palette this width in the tool palette.
    oPalette.setMaximumWidth(270);
    oPalette.resize(270, oPalette.sizeHint().height());
    oPalette.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&oPalette));
    for (int nPage : {0, 1}) {
        SCOPED_TRACE(nPage == 0 ? "CT page" : "optical page");
        oPalette.m_pSystemStackedWidget->setCurrentIndex(nPage);
        // The results tab control's proposal for a new result, and the text of Save when the
        // name is taken.
        oPalette.m_pSavedResultsCB->addItem(QStringLiteral("SURFACE_10(new)"));
        oPalette.m_pSavedResultsCB->setCurrentIndex(oPalette.m_pSavedResultsCB->count() - 1);
        oPalette.m_pSaveResultsBtn->setText(QStringLiteral("Overwrite"));
        QApplication::processEvents();
        oPalette.resize(270, oPalette.sizeHint().height());
        QApplication::processEvents();
        QAbstractButton* pGenerate = nPage == 0 ? static_cast<QAbstractButton*>(oPalette.p_VolumedataSurfaceGen)
                                                : static_cast<QAbstractButton*>(oPalette.m_pMeshgenBtn);
        EXPECT_TRUE(textFits(pGenerate));
        EXPECT_TRUE(textFits(oPalette.m_pDeleteResultsBtn));
        EXPECT_TRUE(textFits(oPalette.m_pLoadResultsBtn));
        EXPECT_TRUE(textFits(oPalette.m_pSaveResultsBtn));
        // The name's line edit shows the whole name (its frame and text margins aside).
        QLineEdit* pName = oPalette.m_pSavedResultsCB->lineEdit();
        ASSERT_NE(pName, nullptr);
        const int nFrame = pName->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, pName);
        const int nRoom = pName->width() - 2 * nFrame - pName->textMargins().left() - pName->textMargins().right() - 4;
        EXPECT_GE(nRoom, pName->fontMetrics().horizontalAdvance(pName->text())) << pName->text().toStdString();
        EXPECT_LE(oPalette.width(), 270);
    }
}

TEST(SurfacePaletteForm, ResetThresholdButton_ShowsTheResetArrowOfThePlugIn)
{
    CHXSMeshTPalette oPalette;
    const QIcon oIcon = oPalette.m_pResetSurfaceThresholdButton->icon();
    ASSERT_FALSE(oIcon.isNull());
    EXPECT_FALSE(oIcon.pixmap(QSize(16, 16)).isNull());
}
