// Table items that create their own editors, the delegate that uses them, the table view's cell
// signals, the combo-box selection helper and the acquisition-mode icon strip.

#include "hxtoolkit/camera/CHXSTableItems.h"
#include "hxtoolkit/camera/CHXSTableView.h"
#include "hxtoolkit/camera/HXCameraChoices.h"
#include "hxtoolkit/widgets/CHXSItemDelegate.h"

#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <memory>

// QStandardItem::UserType is 1000, so the three kinds report 1001, 1002 and 1003, and no two of
// them can be confused by type().
TEST(TableItemsTest, Types_Items_UserTypePlusOneTwoThree)
{
    QWidget parent;
    EXPECT_EQ(CComboItem(&parent, nullptr).type(), 1001);
    EXPECT_EQ(CCheckItem(&parent, nullptr).type(), 1002);
    EXPECT_EQ(CSpinItem(&parent, nullptr, CSpinItem::kNoAutoValue, 2).type(), 1003);
}

// The editor takes over the template's entries except "Inspect", so four entries become three and
// "0.5" moves from index 2 to index 1. The item's text selects the entry; a text that matches none
// falls back to index 0, and without a template the box is empty.
TEST(TableItemsTest, ComboItem_TemplateWithInspect_EntriesCopiedTextSelected)
{
    QWidget parent;
    QComboBox templ;
    templ.addItems({QStringLiteral("Auto"), QStringLiteral("Inspect"), QStringLiteral("0.5"), QStringLiteral("2")});
    CComboItem item(&parent, &templ);
    item.setText(QStringLiteral("2"));
    // The editor is a child of parent and yet held by a unique_ptr. Being declared later, it is
    // deleted first and leaves the parent's list of children, so it is not deleted twice.
    std::unique_ptr<QComboBox> editor(item.createEditor());
    EXPECT_EQ(editor->parentWidget(), &parent);
    ASSERT_EQ(editor->count(), 3);
    EXPECT_EQ(editor->itemText(0), QStringLiteral("Auto"));
    EXPECT_EQ(editor->itemText(1), QStringLiteral("0.5"));
    EXPECT_EQ(editor->currentText(), QStringLiteral("2"));

    item.setText(QStringLiteral("unknown"));
    std::unique_ptr<QComboBox> fallback(item.createEditor());
    EXPECT_EQ(fallback->currentIndex(), 0);

    CComboItem bare(&parent, nullptr);
    std::unique_ptr<QComboBox> empty(bare.createEditor());
    EXPECT_EQ(empty->count(), 0);
}

TEST(TableItemsTest, CheckItem_Texts_CheckedOnlyForYes)
{
    QWidget parent;
    CCheckItem item(&parent, nullptr);
    // The whole text is compared, without regard to case: "Yess" does not count as yes, nor does
    // an empty text.
    const struct {
        const char* text;
        bool checked;
    } cases[] = {{"Yes", true}, {"YES", true}, {"yes", true}, {"No", false}, {"", false}, {"Yess", false}};
    for (const auto& c : cases) {
        item.setText(QString::fromLatin1(c.text));
        std::unique_ptr<QCheckBox> editor(item.createEditor());
        EXPECT_EQ(editor->text(), QStringLiteral("Yes / No"));
        EXPECT_EQ(editor->isChecked(), c.checked) << c.text;
    }
}

TEST(TableItemsTest, SpinItem_TemplateAndText_SetUpAndValue)
{
    QWidget parent;
    QDoubleSpinBox templ;
    templ.setSuffix(QStringLiteral(" sec"));
    templ.setRange(0.5, 600.0);
    templ.setSingleStep(0.5);
    templ.setDecimals(1);

    // An automatic value of 0 lowers the template's minimum from 0.5 to 0, because
    // QAbstractSpinBox shows its special text at the minimum. The last argument, 3, replaces the
    // template's one decimal. The suffix is removed from the text whatever its case, so "12.5 SEC"
    // reads as 12.5.
    CSpinItem withAuto(&parent, &templ, 0.0f, 3);
    withAuto.setText(QStringLiteral("12.5 SEC"));
    std::unique_ptr<QDoubleSpinBox> a(withAuto.createEditor());
    EXPECT_EQ(a->specialValueText(), QStringLiteral("Auto"));
    EXPECT_DOUBLE_EQ(a->minimum(), 0.0);
    EXPECT_DOUBLE_EQ(a->maximum(), 600.0);
    EXPECT_EQ(a->decimals(), 3);
    EXPECT_DOUBLE_EQ(a->value(), 12.5);

    // "auto" in any case selects the automatic value, 0, which is the minimum and so is displayed
    // as "Auto".
    withAuto.setText(QStringLiteral("auto"));
    std::unique_ptr<QDoubleSpinBox> b(withAuto.createEditor());
    EXPECT_DOUBLE_EQ(b->value(), 0.0);
    EXPECT_EQ(b->text(), QStringLiteral("Auto"));

    // Without an automatic value the template's minimum of 0.5 stays and there is no special text;
    // -1 decimals keeps the template's own setting of 1.
    CSpinItem noAuto(&parent, &templ, CSpinItem::kNoAutoValue, -1);
    noAuto.setText(QStringLiteral("3 sec"));
    std::unique_ptr<QDoubleSpinBox> c(noAuto.createEditor());
    EXPECT_TRUE(c->specialValueText().isEmpty());
    EXPECT_DOUBLE_EQ(c->minimum(), 0.5);
    EXPECT_EQ(c->decimals(), 1);
    EXPECT_DOUBLE_EQ(c->value(), 3.0);

    QDoubleSpinBox plain;
    plain.setRange(0, 100);
    CSpinItem bare(&parent, &plain, CSpinItem::kNoAutoValue, 2);
    // A text that is no number ends as 0, here also the bottom of the range.
    bare.setText(QStringLiteral("not a number"));
    std::unique_ptr<QDoubleSpinBox> d(bare.createEditor());
    EXPECT_DOUBLE_EQ(d->value(), 0.0);
}

TEST(TableItemsTest, Delegate_ItemCells_ItemEditorsAndStoredTexts)
{
    // Follows a cell through the delegate: createEditor takes the item's own editor where the item
    // has one, setEditorData fills it and setModelData writes its text back. The editors are
    // called directly, without opening them in the view.
    QStandardItemModel model(1, 4);
    CHXSTableView view;
    view.setModel(&model);
    CHXSItemDelegate delegate;
    view.setItemDelegate(&delegate);
    QComboBox comboTemplate;
    comboTemplate.addItems({QStringLiteral("Low"), QStringLiteral("High")});
    QDoubleSpinBox spinTemplate;
    spinTemplate.setRange(0, 10);
    spinTemplate.setPrefix(QStringLiteral("x"));
    auto* combo = new CComboItem(view.viewport(), &comboTemplate);
    // Differs in case from the template's "High" on purpose; the editor must still select that
    // entry.
    combo->setText(QStringLiteral("high"));
    auto* check = new CCheckItem(view.viewport(), nullptr);
    check->setText(QStringLiteral("YES"));
    auto* spin = new CSpinItem(view.viewport(), &spinTemplate, CSpinItem::kNoAutoValue, 1);
    spin->setText(QStringLiteral("x4.0"));
    // setItem passes ownership of the item to the model, so the raw pointers above need no delete.
    model.setItem(0, 0, combo);
    model.setItem(0, 1, check);
    model.setItem(0, 2, spin);
    model.setItem(0, 3, new QStandardItem(QStringLiteral("plain")));

    QStyleOptionViewItem option;
    std::unique_ptr<QWidget> e0(delegate.createEditor(view.viewport(), option, model.index(0, 0)));
    std::unique_ptr<QWidget> e1(delegate.createEditor(view.viewport(), option, model.index(0, 1)));
    std::unique_ptr<QWidget> e2(delegate.createEditor(view.viewport(), option, model.index(0, 2)));
    // A plain item has no editor of its own and gets Qt's default for text, a line edit.
    std::unique_ptr<QWidget> e3(delegate.createEditor(view.viewport(), option, model.index(0, 3)));
    auto* comboEditor = qobject_cast<QComboBox*>(e0.get());
    auto* checkEditor = qobject_cast<QCheckBox*>(e1.get());
    auto* spinEditor = qobject_cast<QDoubleSpinBox*>(e2.get());
    // Fatal checks, because the three pointers are used without a further test below.
    ASSERT_NE(comboEditor, nullptr);
    ASSERT_NE(checkEditor, nullptr);
    ASSERT_NE(spinEditor, nullptr);
    EXPECT_NE(qobject_cast<QLineEdit*>(e3.get()), nullptr);

    delegate.setEditorData(checkEditor, model.index(0, 1));
    EXPECT_TRUE(checkEditor->isChecked());
    checkEditor->setChecked(false);
    delegate.setModelData(checkEditor, &model, model.index(0, 1));
    EXPECT_EQ(model.index(0, 1).data(Qt::EditRole).toString(), QStringLiteral("No"));
    // A partly checked box is stored as "Yes": in Qt isChecked() is true for any state but
    // unchecked, so "No" is written for the unchecked state alone.
    checkEditor->setTristate(true);
    checkEditor->setCheckState(Qt::PartiallyChecked);
    delegate.setModelData(checkEditor, &model, model.index(0, 1));
    EXPECT_EQ(model.index(0, 1).data(Qt::EditRole).toString(), QStringLiteral("Yes"));

    EXPECT_EQ(comboEditor->currentText(), QStringLiteral("High"));
    comboEditor->setCurrentIndex(0);
    delegate.setModelData(comboEditor, &model, model.index(0, 0));
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Low"));

    EXPECT_DOUBLE_EQ(spinEditor->value(), 4.0);
    spinEditor->setValue(7.5);
    delegate.setModelData(spinEditor, &model, model.index(0, 2));
    // The stored text is what the box displays, prefix and decimals included: 7.5 with prefix "x"
    // gives "x7.5", the form the item can read again.
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("x7.5"));
}

TEST(TableItemsTest, TableView_Slots_EmitRowsAndColumns)
{
    QStandardItemModel model(3, 3);
    CHXSTableView view;
    view.setModel(&model);
    QSignalSpy current(&view, SIGNAL(currentCellChanged(int, int, int, int)));
    QSignalSpy changed(&view, SIGNAL(cellChanged(int, int)));
    // Connected by name, as strings, so a misspelt or changed slot signature shows up at run time
    // as a false result and not at compile time.
    EXPECT_TRUE(QObject::connect(view.selectionModel(), SIGNAL(currentChanged(QModelIndex, QModelIndex)), &view,
                                 SLOT(emitCurrentItemChanged(QModelIndex, QModelIndex))));
    view.setCurrentIndex(model.index(1, 2));
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 1);
    EXPECT_EQ(current.at(0).at(1).toInt(), 2);
    // Arguments are row, column, previous row, previous column. Nothing was current before, and an
    // invalid index has row -1.
    EXPECT_EQ(current.at(0).at(2).toInt(), -1);
    view.emitItemChanged(model.index(2, 0));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
}

TEST(TableItemsTest, UpdateComboWidget_Texts_FirstCaseInsensitiveMatch)
{
    QComboBox combo;
    // An empty box and a null box both answer false, which here means that no entry matched.
    EXPECT_FALSE(updateComboWidget(&combo, QStringLiteral("a")));
    EXPECT_FALSE(updateComboWidget(nullptr, QStringLiteral("a")));
    combo.addItems({QStringLiteral("Open"), QStringLiteral("GFP"), QStringLiteral("gfp")});
    // Created after addItems, since filling an empty box makes entry 0 current and would already
    // be counted.
    QSignalSpy spy(&combo, SIGNAL(currentIndexChanged(int)));
    EXPECT_TRUE(updateComboWidget(&combo, QStringLiteral("GfP")));
    // "GfP" fits entries 1 and 2 when case is ignored; the first one wins.
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(updateComboWidget(&combo, QStringLiteral("DsRed")));
    // A text without a match leaves the selection where it was.
    EXPECT_EQ(combo.currentIndex(), 1);
}

TEST(TableItemsTest, GetAcqModePixmap_Modes_WidthAndIcons)
{
    EXPECT_TRUE(getAcqModePixmap(QString()).isNull());
    // Each part between plus signs gets a slot 16 pixels wide, so three parts give 3 * 16 = 48.
    // The height stays 16.
    const QImage three = getAcqModePixmap(QStringLiteral("P+L+F")).toImage();
    EXPECT_EQ(three.size(), QSize(48, 16));
    // Each of the three slots carries an icon.
    for (int slot = 0; slot < 3; ++slot) {
        // One pixel that is not fully transparent is enough; both loops end as soon as it is
        // found. The slot's columns run from slot * 16, so slot 2 covers 32 to 47.
        bool painted = false;
        for (int y = 0; y < 16 && !painted; ++y)
            for (int x = slot * 16; x < slot * 16 + 16 && !painted; ++x)
                painted = qAlpha(three.pixel(x, y)) > 0;
        EXPECT_TRUE(painted) << slot;
    }
    // Without a plus sign "PL" is one part and gets one slot, while "x+s" gets two: the width
    // follows the parts, not the letters.
    EXPECT_EQ(getAcqModePixmap(QStringLiteral("PL")).size(), QSize(16, 16));
    EXPECT_EQ(getAcqModePixmap(QStringLiteral("x+s")).size(), QSize(32, 16));
}
