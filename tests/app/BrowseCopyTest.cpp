// The browse list's Copy text from a real tree view.

#include "AppTestSupport.h"

#include "browse/HXSBrowseCopy.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTreeView>

// Compares browseCopyText's tab-separated output on one view as rows are first selected and a
// parent row is then expanded.
TEST(BrowseCopy, CopyText_VisibleLabelsSelectedRowsExpandedChildrenOnly)
{
    // The view is the model's parent and frees it, since setModel takes no ownership.
    QTreeView view;
    auto* model = new QStandardItemModel(0, 3, &view);
    model->setHorizontalHeaderLabels({"Click Number", "User ID", "Group"});
    auto* seq = new QStandardItem("S1");
    seq->appendRow({new QStandardItem("M1"), new QStandardItem("JD"), new QStandardItem("G1")});
    model->appendRow({seq, new QStandardItem("SQ"), new QStandardItem("")});
    model->appendRow({new QStandardItem("C2"), new QStandardItem("AB"), new QStandardItem("G2")});
    view.setModel(model);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.hideColumn(1);

    // Nothing selected still gives the header line; every cell, even the last, ends in a tab.
    EXPECT_EQ(browseCopyText(&view), "Click Number\tGroup\t\n");

    // C2 is selected before M1, so M1 coming first below shows tree order, not selection order.
    view.selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->select(model->index(0, 0, model->index(0, 0)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The sequence is collapsed: its selected member is left out.
    EXPECT_EQ(browseCopyText(&view), "Click Number\tGroup\t\nC2\tG2\t\n");
    // Expanding leaves the selection alone: M1 now appears, while unselected S1 stays out.
    view.expand(model->index(0, 0));
    EXPECT_EQ(browseCopyText(&view), "Click Number\tGroup\t\nM1\tG1\t\nC2\tG2\t\n");
}
