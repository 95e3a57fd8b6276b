// Volumes loaded the way the user loads them: the plug-in module from the plug-in folder, its
// menu item's import dialog browsing a folder, a row chosen and Load clicked, the volume then in
// the GPU volume node of the active sequence window.

#include "VolumeFixtures.h"

#include "readers/VolumeQuantize.h"

#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPluginLoader>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <algorithm>

using namespace volumefixtures;

namespace {

QString modulePath()
{
    return QDir(QStringLiteral(HX_PLUGIN_DIR)).filePath(QStringLiteral("libhxmultimodal.so"));
}

/// The row of \a list whose name column reads \a strName, or -1.
int rowNamed(QTreeView* list, const QString& strName)
{
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (list->model()->index(r, 0).data().toString() == strName)
            return r;
    return -1;
}

} // namespace

TEST(ImportDialogLoad, ThirtyTwoBitSeriesAndMultiFrameFile_LoadIntoTheActiveSequencesView)
{
    // A series of three files and a multi-frame file of 20 frames, both of 32-bit samples far
    // above the 16-bit range.
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath("series32"));
    ASSERT_TRUE(QDir(data.path()).mkpath("frames32"));
    ASSERT_EQ(writeDeepSeries(data.filePath("series32")).size(), 3);
    const CtSlice frames = tissueFrames(1000, 32);
    ASSERT_TRUE(writeCt(data.filePath("frames32/volume.dcm"), frames));

    QPluginLoader loader(modulePath());
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    auto* plugin = qobject_cast<CHXToolPalettePluginBase*>(loader.instance());
    ASSERT_NE(plugin, nullptr);
    // The plug-in goes before the application does, whatever the outcome.
    struct Unload {
        QPluginLoader& loader;
        ~Unload() { delete loader.instance(); }
    } unload{loader};
    // As the program does when it loads the plug-in: the palette first.
    ASSERT_NE(plugin->getPalette(), nullptr);
    QTemporaryDir folder;
    PaletteSequence sequence(QStringLiteral("CT20250303_SEQ"), folder.path() + QLatin1Char('/'));
    ASSERT_NE(sequence.window, nullptr);
    CHXSChildWindow::setActiveChildWnd(sequence.window);
    BoxAnswerer answers;

    CHXSFileDialog::setExistingDirectoryAnswer([&](const QString&) { return data.path(); });
    plugin->executePlugin();
    CHXSFileDialog::setExistingDirectoryAnswer(nullptr);
    QWidget* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "Multi Modality Browser")
            dialog = w;
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QTreeView*>("m_pCompatibleDataList");
    auto* load = dialog->findChild<QPushButton*>("m_LoadVolume");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(load, nullptr);
    QElapsedTimer timer;
    timer.start();
    while ((!list->model() || list->model()->rowCount() < 2) && timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(list->model()->rowCount(), 2);

    const struct {
        const char* row;
        int width, height, depth; ///< of the node
        double minimum;           ///< the data value of voxel 0
        double maximumFrom, maximumTo;
        double largest; ///< the largest sample
    } cases[] = {
        // Axial slices: columns, slices, rows; the range measured over every sample.
        {"series32", 40, 3, 20, 100000, 1100799, 1100799, 1100799},
        // The frames' upper limit from their histogram: above the tissue's 1,099,000.
        {"frames32", 20, 20, 20, 1000000, 1099000, 1400000, 1099000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const int nRow = rowNamed(list, QLatin1String(c.row));
        ASSERT_GE(nRow, 0);
        const QRect rect = list->visualRect(list->model()->index(nRow, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        ASSERT_TRUE(load->isEnabled());
        MessageCapture messages;
        load->click();
        auto* node = qobject_cast<C3DVolumeData*>(sequence.get()->get3DSGManager()->getNode(QStringLiteral("GLVolume")));
        ASSERT_NE(node, nullptr) << messages.all().toStdString();
        EXPECT_EQ(node->getWidth(), c.width);
        EXPECT_EQ(node->getHeight(), c.height);
        EXPECT_EQ(node->getDepth(), c.depth);
        EXPECT_FLOAT_EQ(node->getValueMin(), float(c.minimum));
        EXPECT_GE(node->getValueMax(), float(c.maximumFrom));
        EXPECT_LE(node->getValueMax(), float(c.maximumTo));
        // The voxels span the range: the smallest sample is 0, the largest where the range puts it.
        const unsigned char* voxels = node->getVolumeData();
        ASSERT_NE(voxels, nullptr);
        const size_t n = size_t(c.width) * size_t(c.height) * size_t(c.depth);
        EXPECT_EQ(*std::min_element(voxels, voxels + n), 0);
        EXPECT_EQ(*std::max_element(voxels, voxels + n),
                  quantizeValue(c.largest, double(node->getValueMin()), double(node->getValueMax())));
    }
    CHXSChildWindow::setActiveChildWnd(nullptr);
    dialog->close();
}
