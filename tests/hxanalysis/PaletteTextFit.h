#pragma once
/// Whether a control of a palette shows its text whole where it is drawn: a list's edit field, a
/// push button's contents or a tool button with its margins and menu arrow have at least the
/// text's width in the control's font.

#include <QComboBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <string>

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

} // namespace analysistest
