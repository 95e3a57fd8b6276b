// The plug-in module as the program loads it from the plug-in folder: its interface, palette,
// menu item and action, the relay of validity, and the import dialog it opens.

#include "VolumeFixtures.h"

#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/widgets/HXSScrollView.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QScrollBar>
#include <QPluginLoader>
#include <QPushButton>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTreeView>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

// Runs the plug-in module in the test process and checks it from outside, through the base class,
// Qt signals and widgets found by object name. Both tests take the same path: a loader opens the
// library, its root object is cast to the palette plug-in interface, and the palette is asked from
// that. One test then drives the identity, validity and import dialog, the other lays the palette
// out in a fixed-width dock and measures it. Each test deletes the root object as its last step,
// after the widgets it built around it are done with.
QString modulePath()
{
    return QDir(QStringLiteral(HX_PLUGIN_DIR)).filePath(QStringLiteral("libhxmultimodal.so"));
}

} // namespace

TEST(PluginModule, Load_FromThePluginFolder_OffersThePaletteAndTheMenuItem)
{
    QPluginLoader loader(modulePath());
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    EXPECT_EQ(loader.metaData().value("IID").toString(), "okx.helvix.hxvolumeviz");
    EXPECT_EQ(loader.metaData().value("className").toString(), "CHXVolumeVizPlugin");
    auto* plugin = qobject_cast<CHXToolPalettePluginBase*>(loader.instance());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getPaletteName(), "3D Multi-Modality Tools");
    EXPECT_EQ(plugin->getPaletteLocation(), 8);
    EXPECT_TRUE(plugin->hasMenuBasedAction());
    EXPECT_EQ(plugin->pluginMenu(), 1);
    EXPECT_EQ(plugin->PluginMenuItem(), "Browse 3D Volumetric data...");
    EXPECT_EQ(plugin->MenuItemBefore(), "Save");
    QAction* action = plugin->pluginAction();
    ASSERT_NE(action, nullptr);
    // A second call must hand back the same object, so a caller may ask repeatedly without getting
    // duplicate menu entries; the palette is held to the same rule below.
    EXPECT_EQ(action, plugin->pluginAction());
    EXPECT_EQ(action->text(), "Browse 3D Volumetric data...");
    EXPECT_EQ(action->statusTip(), "Browse 3D Volumetric data");
    EXPECT_FALSE(action->isCheckable());

    QWidget* palette = plugin->getPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette, plugin->getPalette());
    auto* tabs = palette->findChild<QTabWidget*>("VolumeVizTabWidget");
    ASSERT_NE(tabs, nullptr);
    // The limit is 270 pixels unless the tabs' own minimum is larger: a hint of 250 allows 270, a
    // hint of 290 allows 290.
    EXPECT_LE(tabs->maximumWidth(), std::max(270, tabs->minimumSizeHint().width()));
    EXPECT_EQ(tabs->tabText(0), "Volume");

    // Validity by tab name: only the volume tabs, and only with a current sequence.
    QSignalSpy validity(plugin, SIGNAL(updatePluginValidity(QWidget*, bool)));
    plugin->onSignalUpdatePluginPalette("3D View");
    plugin->onSignalUpdatePluginPalette("Image View");
    ASSERT_EQ(validity.count(), 2);
    EXPECT_FALSE(validity.at(0).at(1).toBool()); // no sequence yet
    EXPECT_FALSE(validity.at(1).at(1).toBool());

    // The menu item opens the import dialog once, which browses for a folder and lists the series
    // found there; a second trigger shows the same dialog.
    QTemporaryDir data;
    // Three files, ct0.dcm to ct2.dcm, hold the constant values 0, 100 and 200. They must be
    // grouped into one series, hence one row below with 3 in its column 2.
    for (int i = 0; i < 3; ++i) {
        volumefixtures::CtSlice slice;
        slice.values.assign(20, 100 * i);
        ASSERT_TRUE(volumefixtures::writeCt(data.filePath(QString("ct%1.dcm").arg(i)), slice));
    }
    // Stands in for the user's choice of folder. The lambda holds a reference to the local
    // directory object, so it is reset before that object goes out of scope.
    CHXSFileDialog::setExistingDirectoryAnswer([&](const QString&) { return data.path(); });
    QSignalSpy workspace(plugin, SIGNAL(addWidgetToWorkspace(QWidget*)));
    plugin->executePlugin();
    QWidget* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "Multi Modality Browser")
            dialog = w;
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(workspace.count(), 1);
    auto* list = dialog->findChild<QTreeView*>("m_pCompatibleDataList");
    ASSERT_NE(list, nullptr);
    QElapsedTimer timer;
    timer.start();
    // The list may still be empty, or have no model yet, when the dialog appears. Events are
    // processed until a row arrives, for at most 20 seconds, and the assertion after the loop
    // decides.
    while ((!list->model() || list->model()->rowCount() == 0) && timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 2).data().toInt(), 3);
    auto* load = dialog->findChild<QPushButton*>("m_LoadVolume");
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(load->isEnabled());
    EXPECT_NE(dialog->findChild<QCheckBox*>("m_bLoadInNewWindow"), nullptr);
    plugin->executePlugin();
    EXPECT_EQ(workspace.count(), 1);
    dialog->close();
    CHXSFileDialog::setExistingDirectoryAnswer(nullptr);
    // The loader's destructor does not delete the root object. Deleting it here lets the next
    // test's loader create a fresh one instead of getting this used one.
    delete loader.instance();
}

TEST(PluginModule, Palette_InTheToolPaletteDock_TheWholeEditorIsVisible)
{
    QPluginLoader loader(modulePath());
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    auto* plugin = qobject_cast<CHXToolPalettePluginBase*>(loader.instance());
    ASSERT_NE(plugin, nullptr);
    QWidget* palette = plugin->getPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_LE(palette->minimumSizeHint().width(), 305);
    EXPECT_LE(palette->sizeHint().width(), 305);

    // The program's tool palette: a dock of 315 pixels holding the scroll view of palettes.
    QMainWindow window;
    window.resize(1000, 900);
    auto* dock = new QDockWidget(QStringLiteral("Tool Palette"), &window);
    auto* view = new CHXSScrollView(dock);
    ASSERT_EQ(view->initInstance(), HXS_NO_PROBLEM);
    ASSERT_EQ(view->addPalette(palette, plugin->getPaletteName()), HXS_NO_PROBLEM);
    dock->setWidget(view);
    view->createToggleButtons();
    // Equal minimum and maximum pin the dock at 315 pixels, so the window's layout cannot widen it
    // and hide a palette that is too wide.
    dock->setMinimumWidth(315);
    dock->setMaximumWidth(315);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    window.show();
    view->expandPalette(palette);
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    auto* editor = palette->findChild<QWidget*>("m_pTransferFunctionWidget");
    ASSERT_NE(editor, nullptr);
    while (!editor->isVisible() && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->width(), 276);
    // Nothing on the Volume tab is squeezed below its smallest size or reaches past its parent.
    auto* volumeTab = palette->findChild<QWidget*>("m_pVolumeTab");
    ASSERT_NE(volumeTab, nullptr);
    for (QWidget* w : volumeTab->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->parentWidget())
            continue;
        const QString name = QString("%1 %2").arg(w->metaObject()->className(), w->objectName());
        // QRect::right() is the last pixel inside, x + width - 1: in a parent 276 wide, a child
        // may reach 275 at most.
        EXPECT_LE(w->geometry().right(), w->parentWidget()->width() - 1) << name.toStdString();
        if (w->minimumSizeHint().isValid()) {
            // A widget capped below its hint is held only to its cap: with a hint of 80 and a
            // maximum of 40, a width of 40 passes.
            EXPECT_GE(w->width(), std::min(w->minimumSizeHint().width(), w->maximumWidth())) << name.toStdString();
        }
    }

    // Both ends of the editor lie inside the scroll view's visible area, and inside the tab.
    QWidget* viewport = view->viewport();
    const QPoint left = editor->mapTo(viewport, QPoint(0, 0));
    // Maps the last pixel column, not the one past it, so the strict comparisons below are exact:
    // an editor 276 wide starting at 5 ends at 280 and needs a viewport of at least 281.
    const QPoint right = editor->mapTo(viewport, QPoint(editor->width() - 1, 0));
    EXPECT_GE(left.x(), 0);
    EXPECT_LT(right.x(), viewport->width()) << "viewport " << viewport->width();
    auto* tabs = palette->findChild<QTabWidget*>("VolumeVizTabWidget");
    ASSERT_NE(tabs, nullptr);
    EXPECT_LT(editor->mapTo(tabs, QPoint(editor->width() - 1, 0)).x(), tabs->width());
    EXPECT_LT(editor->mapTo(palette, QPoint(editor->width() - 1, 0)).x(), palette->width());
    // The colour bar under the editor ends where the editor ends.
    auto* frame = palette->findChild<QWidget*>("m_pTransferFunctionWidgetFrame");
    ASSERT_NE(frame, nullptr);
    EXPECT_LT(frame->mapTo(viewport, QPoint(frame->width() - 1, 0)).x(), viewport->width());

    window.hide();
    // The view leaves the dock and is deleted while the plug-in object still exists. Deleting it
    // also removes it from its parent's children, so the window's destructor does not delete it
    // again.
    dock->setWidget(nullptr);
    delete view;
    delete loader.instance();
}
