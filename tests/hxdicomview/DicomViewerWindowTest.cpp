// The volume data viewer's window and plug-in in a real event loop: tabs named and found by their
// files, drops of file URLs, the open button through the file chooser, the memory limit, closing
// tabs and the window, and the plug-in module loaded as the program loads it.

#include "viewer/CDicomView.h"
#include "viewer/CDicomViewer.h"
#include "viewer/CDicomViewerWindow.h"

#include "CorrectionTestSupport.h"
#include "DicomViewTestSupport.h"

#include "hxcore/plugin/CHXToolPluginBase.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPluginLoader>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace viewtest;

namespace {

// Gives each test its own window, folder and log capture. The window is driven directly and stays
// hidden unless a test shows it.
class DicomViewerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixtures::quietDcmtk();
        ASSERT_TRUE(m_dir.isValid());
        m_pWindow = std::make_unique<CDicomViewerWindow>();
    }
    // The file chooser's answer and the memory limit are static settings that outlive the window,
    // so they are put back even when a test stops at a failed ASSERT. The answer may also hold
    // references to the test's local variables.
    void TearDown() override
    {
        CHXSFileDialog::setOpenFilesAnswer(nullptr);
        CHXUtilityFns::setMemoryLoadLimit(75);
    }

    QStringList tabTitles() const
    {
        QStringList titles;
        for (int i = 0; i < m_pWindow->getTabWidget()->count(); ++i)
            titles << m_pWindow->getTabWidget()->tabText(i);
        return titles;
    }

    /// Drops \a urls on the window from outside the program; whether the drop was accepted.
    bool drop(const QList<QUrl>& urls)
    {
        // Both events only point to this data, which is fine because sendEvent returns after the
        // event has been handled.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_pWindow.get(), &enter);
        // The enter event is expected to be accepted for every list of URLs, even one refused
        // later: the choice falls at the drop. EXPECT is used because ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_pWindow.get(), &event);
        if (event.isAccepted()) {
            EXPECT_EQ(event.dropAction(), Qt::CopyAction);
        }
        return event.isAccepted();
    }

    QTemporaryDir m_dir;
    corrtest::LogCapture m_log;
    // Declared last, so destroyed first: the viewers are gone before the log capture ends and the
    // folder is removed.
    std::unique_ptr<CDicomViewerWindow> m_pWindow;
};

} // namespace

TEST_F(DicomViewerWindow, LoadDICOM2Viewer_SameFilesAgain_TheirTabIsSelectedNotDuplicated)
{
    const QStringList single = writeSeries(m_dir.path(), "IMG", {1});
    // This writes IMG_0001.dcm again with the same content, so the series contains the single
    // file. Sharing one file does not make two volumes the same, and each gets its tab.
    const QStringList series = writeSeries(m_dir.path(), "IMG", {1, 1});
    ASSERT_EQ(m_pWindow->loadDICOM2Viewer(single), 0);
    ASSERT_EQ(m_pWindow->loadDICOM2Viewer(series), 0);
    EXPECT_EQ(tabTitles(), QStringList({"IMG_0001", "IMG_000..."}));
    EXPECT_EQ(m_pWindow->getDisplayedDicomCount(), 2);
    EXPECT_EQ(m_pWindow->viewerOf("IMG_000...")->getDicomImageView()->getDicomUrl(), series);

    // The single file again, named another way: its tab comes forward, nothing is logged.
    m_log.clear();
    m_pWindow->loadDICOM2Viewer({m_dir.path() + "/./IMG_0001.dcm"});
    EXPECT_EQ(m_pWindow->getTabWidget()->count(), 2);
    EXPECT_EQ(m_pWindow->getTabWidget()->currentIndex(), 0);
    EXPECT_TRUE(m_log.entries().isEmpty());
    // The series again, in another order: its tab, with the series message.
    m_pWindow->loadDICOM2Viewer({series.at(1), series.at(0)});
    EXPECT_EQ(m_pWindow->getTabWidget()->count(), 2);
    // The step before left tab 0 in front, so index 1 shows that the repeated load moved the
    // selection.
    EXPECT_EQ(m_pWindow->getTabWidget()->currentIndex(), 1);
    EXPECT_TRUE(m_log.contains("Loading aborted. Multiple DICOMs from this dataset are already loaded.", 3));
}

TEST_F(DicomViewerWindow, LoadDICOM2Viewer_EqualNamesFromTwoFolders_TwoTabsNeitherReplaced)
{
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("a")));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("b")));
    const QStringList first = writeSeries(m_dir.filePath("a"), "scan", {2});
    // Both files are called scan_0001.dcm and so lead to the same title. The frame counts, 2 and
    // 3, tell afterwards which volume is behind which tab.
    const QStringList second = writeSeries(m_dir.filePath("b"), "scan", {3});
    m_pWindow->loadDICOM2Viewer(first);
    m_pWindow->loadDICOM2Viewer(second);
    EXPECT_EQ(tabTitles(), QStringList({"scan_0001", "scan_0001 (2)"}));
    EXPECT_EQ(m_pWindow->viewerOf("scan_0001")->getFrameCount(), 2);
    EXPECT_EQ(m_pWindow->viewerOf("scan_0001 (2)")->getFrameCount(), 3);

    // The close button closes the current tab and forgets it; with no tab it does nothing.
    m_pWindow->getTabWidget()->setCurrentIndex(0);
    m_pWindow->getCloseButton()->click();
    // The tab that remains keeps its number; titles are not given out anew when one becomes free.
    EXPECT_EQ(tabTitles(), QStringList({"scan_0001 (2)"}));
    EXPECT_EQ(m_pWindow->getDisplayedDicomCount(), 1);
    EXPECT_EQ(m_pWindow->viewerOf("scan_0001"), nullptr);
    // The first of these two clicks closes the last tab, the second meets an empty window.
    m_pWindow->getCloseButton()->click();
    m_pWindow->getCloseButton()->click();
    EXPECT_EQ(m_pWindow->getDisplayedDicomCount(), 0);
    // The freed title is given again.
    m_pWindow->loadDICOM2Viewer(second);
    EXPECT_EQ(tabTitles(), QStringList({"scan_0001"}));
}

TEST_F(DicomViewerWindow, LoadDICOM2Viewer_RefusedVolumeOrLowMemory_NoTab)
{
    m_pWindow->loadDICOM2Viewer({m_dir.filePath("missing.dcm")});
    EXPECT_EQ(m_pWindow->getTabWidget()->count(), 0);

    // The memory-load limit set below any load refuses every volume.
    CHXUtilityFns::setMemoryLoadLimit(-1);
    // Status 6 is the refusal for low memory, as against 0 for a volume that was opened.
    EXPECT_EQ(m_pWindow->loadDICOM2Viewer(writeSeries(m_dir.path(), "m", {1})), 6);
    EXPECT_EQ(m_pWindow->getTabWidget()->count(), 0);
    EXPECT_TRUE(m_log.contains("Very low memory encountered -Please close some dicom images to continue ", 3));
    CHXUtilityFns::setMemoryLoadLimit(75);
    // The same path as in the refused load. That it opens now shows that the limit was the cause
    // and that a refused volume is not remembered as loaded.
    EXPECT_EQ(m_pWindow->loadDICOM2Viewer(writeSeries(m_dir.path(), "m", {1})), 0);
    EXPECT_EQ(m_pWindow->getTabWidget()->count(), 1);
}

TEST_F(DicomViewerWindow, DropEvent_UrlsOfEveryKind_OnlyTheVolumeFilesOpenInOneTab)
{
    const QStringList files = writeSeries(m_dir.path(), "a", {1, 1});
    // A bare "#" in a URL begins the fragment, so this name reaches the window whole only if it is
    // encoded and then decoded.
    const QString hashed = m_dir.filePath("a#b.dcm");
    ASSERT_TRUE(QFile::copy(files.first(), hashed));
    QFile notes(m_dir.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    // Used for its name only and never opened, since QFile::copy refuses a target that exists. The
    // copy is a real volume, so its suffix is the only reason to refuse it.
    QFile upper(m_dir.filePath("A.DCM"));
    ASSERT_TRUE(QFile::copy(files.first(), upper.fileName()));

    // Refused: upper-case suffix, a folder, the four-letter TIFF suffix.
    EXPECT_FALSE(drop({QUrl::fromLocalFile(upper.fileName())}));
    EXPECT_FALSE(drop({QUrl::fromLocalFile(m_dir.path())}));
    EXPECT_FALSE(drop({QUrl::fromLocalFile(m_dir.filePath("scan.tiff"))}));
    EXPECT_EQ(m_pWindow->getTabWidget()->count(), 0);

    // Two volume files and a note: one tab of the two files.
    EXPECT_TRUE(drop({QUrl::fromLocalFile(files.at(0)), QUrl::fromLocalFile(files.at(1)), QUrl::fromLocalFile(notes.fileName())}));
    // ASSERT, because the next line uses the viewer found by its title without checking the
    // pointer.
    ASSERT_EQ(m_pWindow->getTabWidget()->count(), 1);
    EXPECT_EQ(m_pWindow->viewerOf("a_000...")->getFileList(), files);
    // An encoded name is opened as the file it names.
    EXPECT_TRUE(drop({QUrl(QStringLiteral("file://") + m_dir.path() + QStringLiteral("/a%23b.dcm"))}));
    EXPECT_EQ(tabTitles(), QStringList({"a_000...", "a#b"}));
}

TEST_F(DicomViewerWindow, LoadDICOMFile_ChosenFiles_OpenSortedInOneViewerOrTheReadErrorBox)
{
    const QStringList files = writeSeries(m_dir.path(), "Slice", {2, 1});
    QString caption, filter;
    // Chosen in reverse order, and changed further down: the function below captures it by
    // reference, so each trigger of the action gets the list as it is at that moment.
    QStringList answer = {files.at(1), files.at(0)};
    CHXSFileDialog::setOpenFilesAnswer([&](const QString& c, const QString& f) {
        caption = c;
        filter = f;
        return answer;
    });
    m_pWindow->getOpenAction()->trigger();
    EXPECT_EQ(caption, "Open compatible Volume data");
    EXPECT_EQ(filter, "DICOM Volume(*.dcm *.dc3);;TIFF Volume(*.tif *tiff)");
    ASSERT_EQ(m_pWindow->getTabWidget()->count(), 1);
    // Two frames of the first file and one of the second make 3.
    EXPECT_EQ(m_pWindow->viewerOf("Slice_000...")->getFrameCount(), 3);

    // A first file that cannot be read: the status box, no tab.
    answer = QStringList{m_dir.filePath("gone.dcm")};
    QString boxText;
    // The action does not return while the message box is open, so its answer has to be queued
    // beforehand. The timer fires inside the box's own event loop, waits for the box, keeps its
    // text and accepts it, which lets the action return.
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([&] { return QApplication::activeModalWidget() != nullptr; }, 5000);
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxText = box->text();
            box->accept();
        }
    });
    m_pWindow->getOpenAction()->trigger();
    // The text stays empty if no message box came up, and then this check fails.
    EXPECT_TRUE(boxText.contains("Read permissions not enabled")) << boxText.toStdString();
    EXPECT_EQ(m_pWindow->getTabWidget()->count(), 1);

    // Cancelled: nothing.
    answer.clear();
    m_pWindow->getOpenAction()->trigger();
    EXPECT_EQ(m_pWindow->getTabWidget()->count(), 1);
}

TEST_F(DicomViewerWindow, TabChangeOrClose_ViewersPlaying_EveryPreviewStops)
{
    // Fifty frames keep playback from reaching its end, where it would stop by itself, before the
    // checks are made.
    m_pWindow->loadDICOM2Viewer(writeSeries(m_dir.path(), "p", {50}));
    m_pWindow->loadDICOM2Viewer(writeSeries(m_dir.path(), "q", {50}));
    CDicomViewer* p = m_pWindow->viewerOf("p_0001");
    CDicomViewer* q = m_pWindow->viewerOf("q_0001");
    ASSERT_TRUE(p && q);
    for (CDicomViewer* v : {p, q})
        v->m_pPreviewButton->click();
    ASSERT_TRUE(p->isPlaying() && q->isPlaying());
    // QTabWidget reports a change only if the index differs, so this step relies on the tab of the
    // second volume being in front.
    m_pWindow->getTabWidget()->setCurrentIndex(0);
    EXPECT_FALSE(p->isPlaying());
    // The change stops the viewer that comes forward as well as the one that is left.
    EXPECT_FALSE(q->isPlaying());

    for (CDicomViewer* v : {p, q})
        v->m_pPreviewButton->click();
    m_pWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get()));
    m_pWindow->close();
    // The viewers can still be asked after the window is closed, because closing does not delete
    // the tabs.
    EXPECT_FALSE(p->isPlaying());
    EXPECT_FALSE(q->isPlaying());
    EXPECT_EQ(m_pWindow->getDisplayedDicomCount(), 2) << "closing the window keeps its tabs";
}

TEST_F(DicomViewerWindow, Plugin_LoadedModule_ViewItemTogglesTheWindowAndItsCheckMark)
{
    // The macro is a string literal that the compiler joins to the file name.
    QPluginLoader loader(QStringLiteral(HX_PLUGIN_DIR "/libhxdicomview.so"));
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    EXPECT_EQ(loader.metaData().value("IID").toString(), "okx.helvix.hxdcmviewer");
    auto* plugin = qobject_cast<CHXToolPluginBase*>(loader.instance());
    ASSERT_NE(plugin, nullptr);
    // The class is known only by its meta-object here; the test works through the base class, as
    // it does not include the plug-in's header.
    EXPECT_STREQ(plugin->metaObject()->className(), "CHXDicomViewerPlugin");
    EXPECT_EQ(plugin->pluginMenu(), 3);
    EXPECT_EQ(plugin->PluginMenuItem(), "Volume Data Viewer...");
    EXPECT_EQ(plugin->MenuItemBefore(), "Image Layout Window");
    EXPECT_TRUE(plugin->defaultVisibilityForPluggin());
    QAction* action = plugin->pluginAction();
    ASSERT_NE(action, nullptr);
    // A second call must return the same action, since the check mark followed below belongs to
    // that one object.
    EXPECT_EQ(plugin->pluginAction(), action);
    EXPECT_EQ(action->text(), "Volume Data Viewer");
    EXPECT_TRUE(action->isCheckable());
    EXPECT_FALSE(action->isChecked());
    CHXUtilityFns::addAction(QStringLiteral("View"), action);

    QWidget* added = nullptr;
    // The window is handed over only through this signal, so the connection has to be there before
    // createObject is called.
    QObject::connect(plugin, &CHXToolPluginBase::addWidgetToWorkspace, [&](QWidget* w) { added = w; });
    ASSERT_TRUE(plugin->createObject());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->windowTitle(), "Volume Data Viewer");
    EXPECT_FALSE(added->isVisible());
    EXPECT_FALSE(added->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The second createObject still succeeds but sends no signal, so this pointer stays null.
    QWidget* again = nullptr;
    QObject::connect(plugin, &CHXToolPluginBase::addWidgetToWorkspace, [&](QWidget* w) { again = w; });
    ASSERT_TRUE(plugin->createObject());
    EXPECT_EQ(again, nullptr) << "the window is made once";

    plugin->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(added));
    EXPECT_TRUE(action->isChecked());
    EXPECT_EQ(added->pos(), QPoint(0, 70));
    // show() works as a switch: called while the window is visible, it hides it and clears the
    // check mark.
    plugin->show();
    EXPECT_FALSE(added->isVisible());
    EXPECT_FALSE(action->isChecked());
    plugin->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(added));
    // Closing by the title bar hides the window and takes the check mark away.
    added->close();
    // Closing only hides the window, so the pointer stays valid and the action must follow
    // although it was not triggered.
    EXPECT_FALSE(added->isVisible());
    EXPECT_FALSE(action->isChecked());
}
