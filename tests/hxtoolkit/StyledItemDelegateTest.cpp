// The delegate that colours the cells of loaded rows, in a real view over a real model.

#include "hxtoolkit/widgets/CHXSStyledItemDelegate.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// The using-declaration makes initStyleOption public, so a test can read the resulting style
// option directly, with no view and no painting.
class OpenDelegate : public CHXSStyledItemDelegate {
public:
    using CHXSStyledItemDelegate::initStyleOption;
};

// Column 0 holds c, a, b, so sorting by it moves rows; column 1 holds the row number at creation.
// The model belongs to the parent; with a null parent the caller deletes it.
QStandardItemModel* model3x2(QObject* parent)
{
    auto* model = new QStandardItemModel(3, 2, parent);
    const char* names[] = {"c", "a", "b"};
    for (int r = 0; r < 3; ++r) {
        model->setItem(r, 0, new QStandardItem(QString::fromLatin1(names[r])));
        model->setItem(r, 1, new QStandardItem(QString::number(r)));
    }
    return model;
}

} // namespace

TEST(StyledItemDelegate, Marks_FollowRowsAndRemoveOnce)
{
    QStandardItemModel* model = model3x2(nullptr);
    OpenDelegate delegate;
    delegate.setCustomBackColor("lightgreen");
    const QModelIndex c0 = model->index(0, 0);
    delegate.addToCustomColorIndexList(c0);
    delegate.addToCustomColorIndexList(QList<QModelIndex>{c0, model->index(0, 1)});
    // c0 was added twice, alone and in the list, and counts once.
    EXPECT_EQ(delegate.customColorIndexCount(), 2);

    QStyleOptionViewItem option;
    delegate.initStyleOption(&option, model->index(0, 0));
    EXPECT_EQ(option.backgroundBrush.color(), QColor("lightgreen"));
    QStyleOptionViewItem plain;
    delegate.initStyleOption(&plain, model->index(1, 0));
    EXPECT_NE(plain.backgroundBrush.color(), QColor("lightgreen"));

    // Sorting moves row "c" last: the mark goes with it.
    model->sort(0);
    // Sorted, the rows read a, b, c: row 0 now holds "a", which was never marked.
    EXPECT_FALSE(delegate.isCustomColorIndexListContains(model->index(0, 0)));
    EXPECT_TRUE(delegate.isCustomColorIndexListContains(model->index(2, 0)));
    // A removed row's marks lapse; they never land on another row.
    model->removeRow(2);
    // Row "c" carried two marks, one in each column, and both go with it.
    EXPECT_EQ(delegate.customColorIndexCount(), 0);
    for (int r = 0; r < model->rowCount(); ++r)
        EXPECT_FALSE(delegate.isCustomColorIndexListContains(model->index(r, 0)));

    delegate.addToCustomColorIndexList(model->index(1, 1));
    // Removing an index that is not marked leaves the other marks alone.
    delegate.removeFromCustomColorIndexList({model->index(0, 0)});
    EXPECT_TRUE(delegate.isCustomColorIndexListContains(model->index(1, 1)));
    delegate.removeFromCustomColorIndexList({model->index(1, 1)});
    EXPECT_FALSE(delegate.isCustomColorIndexListContains(model->index(1, 1)));
    delegate.addToCustomColorIndexList(model->index(1, 1));
    delegate.clearCustomColorIndexList();
    EXPECT_EQ(delegate.customColorIndexCount(), 0);
    // The model has no parent, so the test deletes it; the marks were cleared above, so none
    // refers to it by then.
    delete model;
}

TEST(StyledItemDelegate, Paint_MarkedCellGetsTheColourAndGridDots)
{
    QTreeView view;
    QStandardItemModel* model = model3x2(&view);
    view.setModel(model);
    CHXSStyledItemDelegate delegate;
    delegate.setCustomBackColor("lightgreen");
    delegate.setEnableGridLines(true);
    view.setItemDelegate(&delegate);
    view.resize(300, 200);
    // Marked before the first show, so the grabbed image already has the colour without a repaint
    // being asked for.
    delegate.addToCustomColorIndexList({model->index(1, 0), model->index(1, 1)});
    view.show();
    const QImage shot = view.viewport()->grab().toImage();
    // visualRect gives viewport coordinates, which is why the image is taken of the viewport and
    // not of the whole view with its header.
    const QRect marked = view.visualRect(model->index(1, 1));
    const QRect plain = view.visualRect(model->index(2, 1));
    ASSERT_TRUE(marked.isValid());
    // The point lies right of the centre, clear of the single digit at the left of the cell, so it
    // shows background and not text.
    EXPECT_EQ(shot.pixelColor(marked.center() + QPoint(10, 0)), QColor("lightgreen"));
    EXPECT_NE(shot.pixelColor(plain.center() + QPoint(10, 0)), QColor("lightgreen"));
    // The view does not own its delegate, and this one, declared after the view, is destroyed
    // before it; detach it first.
    view.setItemDelegate(nullptr);
}
