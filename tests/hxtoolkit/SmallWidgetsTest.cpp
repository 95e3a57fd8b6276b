// Small widgets: the modal progress dialog, the editable tab bar, the error-bar chart item and
// the library's icon resources.

#include "hxtoolkit/resources/HXToolkitResources.h"
#include "hxtoolkit/widgets/CHXSEditableTabBar.h"
#include "hxtoolkit/widgets/CHXSProgressBar.h"
#include "hxtoolkit/widgets/ErrorDisplayGraphicsItem.h"

#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

// Exercises each widget through its public calls and simulated input, then checks visible state,
// emitted signals or computed geometry. Inner controls are reached with findChild, for the dialog
// by object name, so renaming a control in the form breaks these tests. The dialog tests separate
// the ways of closing, since they differ in whether terminate() is emitted. The tab bar tests
// share a fixture with a shown window, while the chart and resource tests build what they need on
// the spot.
TEST(ProgressDialogTest, Construct_Defaults_ApplicationModalFormTexts)
{
    // The false as third argument changes neither the modality nor the permission to cancel, as
    // the checks below show.
    CHXSProgressBar dialog(nullptr, nullptr, false);
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(dialog.objectName().isEmpty());
    EXPECT_TRUE(dialog.canCancel());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("CHXSProgressBar"));
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("m_pActivityLabel"));
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("m_pProgBar"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(bar, nullptr);
    // The label carries the form's placeholder until initDialog() empties it, so a caller that
    // skips that call shows the placeholder to the user.
    EXPECT_EQ(label->text(), QStringLiteral("Activity Info"));
    dialog.initDialog();
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_EQ(bar->value(), 0);
    dialog.setActivityText(QStringLiteral("Loading"));
    dialog.setProgress(42);
    EXPECT_EQ(label->text(), QStringLiteral("Loading"));
    EXPECT_EQ(bar->value(), 42);
    CHXSProgressBar named(nullptr, "busy", true);
    EXPECT_EQ(named.objectName(), QStringLiteral("busy"));
}

TEST(ProgressDialogTest, EscapeAndClose_CancelAllowed_TerminateOnceAndClosed)
{
    CHXSProgressBar dialog;
    QSignalSpy spy(&dialog, SIGNAL(terminate()));
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // Exactly one signal matters: handling both the key and the close that follows it would count
    // 2.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(dialog.isVisible());

    dialog.show();
    dialog.close();
    // The total goes from 1 to 2, so closing the window emits once as well, and a dialog shown
    // again still reports.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ProgressDialogTest, EscapeAndClose_CancelOff_NoTerminateCloseIgnored)
{
    CHXSProgressBar dialog;
    dialog.setCanCancel(false);
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("m_pCancelButton"));
    ASSERT_NE(cancel, nullptr);
    QSignalSpy spy(&dialog, SIGNAL(terminate()));
    dialog.show();
    // Checked after show() because a child of a hidden window reports itself as not visible in any
    // case.
    EXPECT_FALSE(cancel->isVisible());
    dialog.close();
    // The close request is refused, so code that switches cancelling off needs another way to end
    // the dialog.
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(spy.count(), 0);
}

// The button takes a different route from Escape and close(): the dialog ends as rejected without
// terminate(), so a listener on that signal alone does not notice the click.
TEST(ProgressDialogTest, CancelButton_Clicked_RejectsWithoutTerminate)
{
    CHXSProgressBar dialog;
    QSignalSpy spy(&dialog, SIGNAL(terminate()));
    dialog.show();
    dialog.findChild<QPushButton*>(QStringLiteral("m_pCancelButton"))->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(spy.count(), 0);
}

namespace {

// The bar is a child of the window member, which deletes it on destruction; the raw pointer needs
// no cleanup.
struct TabBarFixture {
    QWidget window;
    CHXSEditableTabBar* bar;
    TabBarFixture()
    {
        bar = new CHXSEditableTabBar(&window);
        bar->addTab(QStringLiteral("First"));
        bar->addTab(QStringLiteral("Second"));
        bar->addTab(QStringLiteral("Third"));
        // Index 2 is the disabled tab that the last tab bar test double-clicks.
        bar->setTabEnabled(2, false);
        window.resize(400, 60);
        window.show();
        window.activateWindow();
        // The window has to be on screen before the tests click on tab positions or ask whether
        // the editor is visible.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Tests use the result without a null check, even where no editing began, so the bar must own
    // its line edit from the start and merely hide it.
    QLineEdit* editor() const { return bar->findChild<QLineEdit*>(); }
};

} // namespace

TEST(EditableTabBarTest, DoubleClickEditReturn_NewTitle_TextChangedEmitted)
{
    TabBarFixture f;
    QSignalSpy spy(f.bar, SIGNAL(textChanged(int, QString)));
    // Makes tab 1 current before the double click, so editing starts on a tab other than the
    // initial one.
    QTest::mouseClick(f.bar, Qt::LeftButton, Qt::NoModifier, f.bar->tabRect(1).center());
    QTest::mouseDClick(f.bar, Qt::LeftButton, Qt::NoModifier, f.bar->tabRect(1).center());
    ASSERT_TRUE(f.editor()->isVisible());
    EXPECT_EQ(f.editor()->text(), QStringLiteral("Second"));
    f.editor()->setText(QStringLiteral("Renamed"));
    QTest::keyClick(f.editor(), Qt::Key_Return);
    EXPECT_EQ(f.bar->tabText(1), QStringLiteral("Renamed"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("Renamed"));
    EXPECT_FALSE(f.editor()->isVisible());

    // A later focus change must not rename the (now current) tab with the old editor text.
    f.bar->setCurrentIndex(0);
    // Moves focus away from the editor's surroundings. If the finished edit were applied again,
    // tab 0 would turn into "Renamed" and the count would reach 2.
    f.bar->setFocus();
    f.window.setFocus();
    EXPECT_EQ(f.bar->tabText(0), QStringLiteral("First"));
    EXPECT_EQ(spy.count(), 1);
}

TEST(EditableTabBarTest, ClearedEditor_Return_TitleKeptNothingEmitted)
{
    TabBarFixture f;
    QSignalSpy spy(f.bar, SIGNAL(textChanged(int, QString)));
    QTest::mouseDClick(f.bar, Qt::LeftButton, Qt::NoModifier, f.bar->tabRect(0).center());
    // An empty title counts as no change: Return closes the editor but keeps "First" and emits
    // nothing.
    f.editor()->clear();
    QTest::keyClick(f.editor(), Qt::Key_Return);
    EXPECT_EQ(f.bar->tabText(0), QStringLiteral("First"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(f.editor()->isVisible());
}

TEST(EditableTabBarTest, DoubleClickDisabledTab_NoEditor)
{
    TabBarFixture f;
    QTest::mouseDClick(f.bar, Qt::LeftButton, Qt::NoModifier, f.bar->tabRect(2).center());
    EXPECT_FALSE(f.editor()->isVisible());
}

TEST(ErrorItemTest, ErrorBarPath_TenPixelsPerUnit_BarsOfExpectedLength)
{
    QtCharts::QChart chart;
    auto* series = new QtCharts::QLineSeries;
    series->append(0, 0);
    series->append(10, 10);
    chart.addSeries(series);
    auto* axisX = new QtCharts::QValueAxis;
    auto* axisY = new QtCharts::QValueAxis;
    axisX->setRange(0, 10);
    axisY->setRange(0, 10);
    chart.addAxis(axisX, Qt::AlignBottom);
    chart.addAxis(axisY, Qt::AlignLeft);
    // Attaching works only once the chart holds both the series and the axis, so these calls must
    // follow addSeries() and addAxis().
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    chart.legend()->hide();
    chart.setMargins(QMargins(0, 0, 0, 0));
    chart.resize(400, 400);
    // Plot area of 100 x 100 pixels for 10 units: 10 pixels per unit on both axes.
    chart.setPlotArea(QRectF(50, 50, 100, 100));

    // The chart becomes the parent item and deletes this one with it, so the test does not.
    auto* item = new ErrorDisplayGraphicsItem(&chart);
    // The anchor is in axis values. With the plot area set above, (5, 5) lies 50 pixels from its
    // left edge, at x = 100 in chart coordinates.
    item->setAnchor(QPointF(5, 5));
    item->setXError(2);
    item->setYError(1);
    // Places the item at the mapped anchor; the position check below relies on it.
    item->updateGeometry();
    EXPECT_EQ(item->parentItem(), &chart);
    EXPECT_NEAR(item->pos().x(), chart.mapToPosition(QPointF(5, 5)).x(), 1e-9);

    const QRectF bounds = item->errorBarPath().boundingRect();
    // An error of 2 gives 2 * 2 * 10 = 40 pixels. The path is drawn around the item's own origin,
    // hence the centre at 0.
    EXPECT_NEAR(bounds.width(), 40.0, 1e-6);  // 2 units either side
    EXPECT_NEAR(bounds.height(), 20.0, 1e-6); // 1 unit either side
    EXPECT_NEAR(bounds.center().x(), 0.0, 1e-6);
    // The bounding rectangle is a fixed 1 x 1 and does not follow the path, so it cannot be used
    // to find the bars' extent.
    EXPECT_EQ(item->boundingRect(), QRectF(0, 0, 1, 1));

    item->setXError(0);
    item->setYError(0);
    const QRectF zero = item->errorBarPath().boundingRect();
    // The 10 pixel caps do not scale with the error; in the case above they fit inside the 40 x 20
    // bounds and so did not show.
    EXPECT_NEAR(zero.width(), 10.0, 1e-6); // only the caps at the anchor
}

TEST(ToolkitResourcesTest, Icons_Registered_Loadable)
{
    for (const char* name : {"lock_open.png", "EditUser.png", "DeleteUser.png", "addUserSettings.xpm", "lock.png",
                             "AddUser.png", "MasterPass.png"}) {
        const QString path = QStringLiteral(":/images/") + QString::fromLatin1(name);
        EXPECT_FALSE(QPixmap(path).isNull()) << name;
    }
    // Unregisters the icons to prove that they come from this resource set.
    EXPECT_EQ(qCleanupResources_ResourceFiles(), 1);
    EXPECT_TRUE(QPixmap(QStringLiteral(":/images/lock.png")).isNull());
    // Registers them again, as the change affects the whole process and later code would find no
    // icons.
    EXPECT_EQ(qInitResources_ResourceFiles(), 1);
    EXPECT_FALSE(QPixmap(QStringLiteral(":/images/lock.png")).isNull());
}
