#pragma once
/// Whether a control of a palette shows its text whole where it is drawn: a list's edit field, a
/// push button's contents or a tool button with its margins and menu arrow have at least the
/// text's width in the control's font; and the check of a tomography palette's controls in the
/// tool palette's stack.

#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/widgets/HXSScrollView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>

#include <string>
#include <vector>

namespace analysistest {

/// True when \a strText has the room it needs in \a pWidget as it is laid out now; \a strWhy gets
/// the control's name, the text, the width needed and the width it has.
inline bool textFits(QWidget* pWidget, const QString& strText, std::string& strWhy)
{
    const QFontMetrics oMetrics(pWidget->font());
    const int nText = oMetrics.horizontalAdvance(strText);
    int nRoom = 0;
    if (auto* pCombo = qobject_cast<QComboBox*>(pWidget)) {
        QStyleOptionComboBox oOption;
        oOption.initFrom(pCombo);
        oOption.editable = pCombo->isEditable();
        oOption.frame = pCombo->hasFrame();
        oOption.currentText = strText;
        oOption.subControls = QStyle::SC_All;
        // The label is drawn one pixel in from each side of the edit field.
        nRoom = pCombo->style()->subControlRect(QStyle::CC_ComboBox, &oOption, QStyle::SC_ComboBoxEditField, pCombo).width() - 2;
    } else if (auto* pTool = qobject_cast<QToolButton*>(pWidget)) {
        // A tool button asks for its text, its margins and its menu arrow.
        nRoom = pTool->width() - (pTool->sizeHint().width() - oMetrics.horizontalAdvance(pTool->text()));
    } else if (auto* pButton = qobject_cast<QPushButton*>(pWidget)) {
        QStyleOptionButton oOption;
        oOption.initFrom(pButton);
        oOption.text = strText;
        nRoom = pButton->style()->subElementRect(QStyle::SE_PushButtonContents, &oOption, pButton).width();
    }
    strWhy = pWidget->objectName().toStdString() + " \"" + strText.toStdString() + "\" needs " + std::to_string(nText)
             + " px, has " + std::to_string(nRoom);
    return nRoom >= nText;
}

/// The controls of a tomography palette whose texts must show whole: the method list and the
/// buttons of its first tab, the lists of its second.
struct PaletteControls {
    const char* pszTabs;
    const char* pszMethods;
    int nMinMethods;
    std::vector<const char*> vecButtons;
    std::vector<const char*> vecLists;
    /// Each of the lists holds more than one entry.
    bool bListsHaveChoices;
};

/// The palette of \a pRoot in the tool palette's stack, expanded, made under the desktop fonts of
/// 9 and 10 points: the controls \a oControls show their texts whole within the stack's fixed
/// width. The desktop font is restored afterwards and the palette deleted.
inline void expectWholeTextsInToolStack(CHXToolPalettePluginBase* pRoot, const PaletteControls& oControls)
{
    ASSERT_NE(pRoot, nullptr);
    const QFont oDesktopFont = QApplication::font();
    // Each palette is made as the program makes it at a start: the module started, then asked
    // for its palette.
    const auto restoreFont = qScopeGuard([&] {
        delete pRoot->getPalette();
        pRoot->init();
        QApplication::setFont(oDesktopFont);
    });
    for (const int nPoints : {9, 10}) {
        SCOPED_TRACE(std::to_string(nPoints) + " pt");
        delete pRoot->getPalette();
        pRoot->init();
        QFont oFont = oDesktopFont;
        oFont.setPointSize(nPoints);
        QApplication::setFont(oFont);
        QWidget* pPalette = pRoot->getPalette();
        ASSERT_NE(pPalette, nullptr);
        CHXSScrollView oStack(nullptr);
        ASSERT_EQ(oStack.initInstance(), HXS_NO_PROBLEM);
        ASSERT_EQ(oStack.createToggleButtons(), HXS_NO_PROBLEM);
        ASSERT_EQ(oStack.addPalette(pPalette, pRoot->getPaletteName()), HXS_NO_PROBLEM);
        const auto release = qScopeGuard([&] {
            oStack.removePalette(pPalette);
            pPalette->setParent(nullptr);
        });
        oStack.resize(oStack.width(), 900);
        oStack.show();
        oStack.expandPalette(pPalette);
        auto* pTabs = pPalette->findChild<QTabWidget*>(QLatin1String(oControls.pszTabs));
        ASSERT_NE(pTabs, nullptr);
        const auto shown = [&](int nTab) {
            pTabs->setCurrentIndex(nTab);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
        };
        std::string strWhy;
        shown(0);
        auto* pMethods = pPalette->findChild<QComboBox*>(QLatin1String(oControls.pszMethods));
        ASSERT_NE(pMethods, nullptr);
        ASSERT_GE(pMethods->count(), oControls.nMinMethods);
        for (int i = 0; i < pMethods->count(); ++i)
            EXPECT_TRUE(textFits(pMethods, pMethods->itemText(i), strWhy)) << strWhy;
        for (const char* pszButton : oControls.vecButtons) {
            auto* pButton = pPalette->findChild<QAbstractButton*>(QLatin1String(pszButton));
            ASSERT_NE(pButton, nullptr) << pszButton;
            EXPECT_TRUE(pButton->isVisible()) << pszButton;
            EXPECT_TRUE(textFits(pButton, pButton->text(), strWhy)) << strWhy;
        }
        shown(1);
        for (const char* pszList : oControls.vecLists) {
            auto* pList = pPalette->findChild<QComboBox*>(QLatin1String(pszList));
            ASSERT_NE(pList, nullptr) << pszList;
            if (oControls.bListsHaveChoices) {
                EXPECT_GT(pList->count(), 1) << pszList;
            }
            for (int i = 0; i < pList->count(); ++i)
                EXPECT_TRUE(textFits(pList, pList->itemText(i), strWhy)) << strWhy;
        }
    }
}

} // namespace analysistest
