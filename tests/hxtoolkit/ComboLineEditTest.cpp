// The combo box line edit that opens its combo box's list on a click.

#include "hxtoolkit/widgets/CHXSComboLineEdit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

namespace {

class CountingCombo : public QComboBox {
public:
    int popups = 0;
    void showPopup() override { ++popups; }
};

} // namespace

TEST(ComboLineEdit, MousePress_OpensTheListEveryOtherClick)
{
    CountingCombo combo;
    combo.setEditable(true);
    auto* edit = new CHXSComboLineEdit(&combo, "edit");
    combo.setLineEdit(edit);
    combo.addItems({"a", "b"});
    combo.show();
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(combo.popups, 1);
    EXPECT_FALSE(edit->isShowPopupNext());
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(combo.popups, 1);
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(combo.popups, 2);

    // Without a parent nothing opens, but the flag still alternates.
    CHXSComboLineEdit lone;
    lone.show();
    QTest::mouseClick(&lone, Qt::LeftButton);
    EXPECT_FALSE(lone.isShowPopupNext());
    QTest::mouseClick(&lone, Qt::LeftButton);
    EXPECT_TRUE(lone.isShowPopupNext());
}
