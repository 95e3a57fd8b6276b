// The image window over real datasets: the Display and Units lists and the overlay menus of each
// dataset kind, Save / Save As / DICOM exports through the folder dialog (written, then loaded
// back), and what closing a window does with its dataset and acquisition folder.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include "../CorrectionTestSupport.h"
#include "../DatasetFixture.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>
#include <vector>

#include <unistd.h>

using windowtest::ModalScript;
using windowtest::OpenWindow;

namespace {

// The entries come in the order the box shows them, so a comparison with an expected list checks
// order as well as content. The box is dereferenced at once and must not be null.
QStringList comboItems(QComboBox* pBox)
{
    QStringList lst;
    for (int i = 0; i < pBox->count(); ++i)
        lst << pBox->itemText(i);
    return lst;
}

// A null menu gives an empty list, the same as a menu without actions, so a caller that expects {}
// accepts both. Texts are taken in the order of the menu's actions, and a separator would count as
// an entry too.
QStringList menuItems(QMenu* pMenu)
{
    QStringList lst;
    if (pMenu)
        for (QAction* pAction : pMenu->actions())
            lst << pAction->text();
    return lst;
}

// Writes the click below strRoot and returns its folder. Callers append file names straight to the
// result, as in strFolder + "ClickInfo.txt", so they count on a trailing slash: root "/t" and
// click "S4" give "/t/S4/".
QString clickFolder(const QString& strRoot, hxtest::DatasetKind eKind, const QString& strClick)
{
    return hxtest::writeClickFolder(strRoot, hxtest::makeClick(eKind, strClick));
}

} // namespace

// ---- Lists ---------------------------------------------------------------------------------------

TEST(ImageWindowLists, EachKind_DisplayUnitsAndOverlayMenus)
{
    // The lists hold the expected texts in their exact order. The two menu lists also decide, by
    // their length, which buttons must be hidden, and the first background is the expected text of
    // the background button.
    struct Case {
        const char* name;
        hxtest::DatasetKind eKind;
        QStringList lstDisplay;
        QStringList lstUnits;
        QStringList lstBackground;
        QStringList lstForeground;
    } cases[] = {
        {"luminescent with photograph", hxtest::DatasetKind::LuminescentWithPhoto,
         {"Overlay", "Photograph", "Luminescent"}, {"Counts", "Radiance (Photons)"}, {"Photograph"}, {"Luminescent"}},
        {"fluorescent", hxtest::DatasetKind::Fluorescent,
         {"Overlay", "Photograph", "Fluorescent"}, {"Counts", "Radiance (Photons)"}, {"Photograph"}, {"Fluorescent"}},
        {"X-ray", hxtest::DatasetKind::Xray, {"Overlay", "Photograph", "X-Ray"}, {"Counts"}, {"Photograph", "X-Ray"},
         {"X-Ray"}},
        {"photograph only", hxtest::DatasetKind::PhotoOnly, {"Photograph"}, {"Counts"}, {"Photograph"}, {}},
    };
    // The locals of a pass are destroyed in reverse order: the window goes before the
    // QTemporaryDir that holds its dataset's files. Keep dir declared first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        CHXSDataset* pDataset = windowtest::loadDataset(clickFolder(dir.path(), c.eKind, QStringLiteral("L1")));
        // A failed ASSERT returns from the whole test function, not just from this pass, so a
        // dataset that does not load also ends the cases after it.
        ASSERT_NE(pDataset, nullptr);
        OpenWindow window(pDataset);
        EXPECT_EQ(comboItems(window->getDisplayBox()), c.lstDisplay);
        EXPECT_EQ(comboItems(window->getUnitsBox()), c.lstUnits);
        EXPECT_EQ(menuItems(window->getBackgroundMenu()), c.lstBackground);
        EXPECT_EQ(menuItems(window->getForegroundMenu()), c.lstForeground);
        // The button of a menu with one entry is hidden, and so is " on " beside a single background.
        // (The tool bar of a window this small may fold its controls away, so the widgets' own
        // hidden state is what tells.)
        window->populateBackgroundList();
        window->populateForegroundList();
        // A button shows from two entries on. The X-ray case has two backgrounds, so its
        // background button and " on " are shown, but one foreground, so that button is hidden.
        // The photograph alone has no foreground at all, and 0 > 1 hides the button just the same.
        EXPECT_EQ(!window->getBackgroundButton()->isHidden(), c.lstBackground.count() > 1);
        EXPECT_EQ(!window->getOnLabel()->isHidden(), c.lstBackground.count() > 1);
        EXPECT_EQ(!window->getForegroundButton()->isHidden(), c.lstForeground.count() > 1);
        // first() must not be called on an empty list, hence the guard here and on the foreground,
        // which is empty for the photograph-only case.
        if (!c.lstBackground.isEmpty()) {
            EXPECT_EQ(window->getBackgroundButton()->text(), c.lstBackground.first());
        }
        // The first entry of each menu is the checked one.
        if (!c.lstForeground.isEmpty()) {
            EXPECT_TRUE(window->getForegroundMenu()->actions().first()->isChecked());
        }
    }
}

// The Display list of this dataset is Overlay 0, Photograph 1, Fluorescent 2. "LUMINESCENT"
// therefore has to give 2 although no entry has that text, and the differing case of the first two
// texts must not matter. "Overlay" is an entry of the Display list but no 3D view type, so the
// second mapping gives -1 for it.
TEST(ImageWindowLists, TextToPosition_LuminescentFindsFluorescentAndUnknownIsMinusOne)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset =
        windowtest::loadDataset(clickFolder(dir.path(), hxtest::DatasetKind::Fluorescent, QStringLiteral("F1")));
    ASSERT_NE(pDataset, nullptr);
    OpenWindow window(pDataset);
    const struct {
        const char* text;
        int nIndex;
    } display[] = {{"LUMINESCENT", 2}, {"fluorescent", 2}, {"Photograph", 1}, {"X-Ray", -1}},
      views3D[] = {{"3d view", 0}, {"Overlay", -1}};
    for (const auto& c : display)
        EXPECT_EQ(window->mapTextToIndex(QLatin1String(c.text)), c.nIndex) << c.text;
    for (const auto& c : views3D)
        EXPECT_EQ(window->mapTextTo3DVizType(QLatin1String(c.text)), c.nIndex) << c.text;
}

// The exposure is set to zero in the click's records before they are written, so the dataset loads
// with it like any other. The key is matched by its exact text: if it were spelled differently in
// the fixture, nothing would change and the box would offer both units, as it does for this kind
// in the list test above.
TEST(ImageWindowLists, ZeroExposure_OffersCountsAloneAndKeepsTheUnit)
{
    QTemporaryDir dir;
    hxtest::ClickSpec spec = hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("Z1"));
    for (hxtest::ClickImage& image : spec.lstImages)
        for (auto& kv : image.lstKeys)
            if (kv.first == QLatin1String("Luminescent Exposure (Seconds)"))
                kv.second = QStringLiteral("0");
    CHXSDataset* pDataset = windowtest::loadDataset(hxtest::writeClickFolder(dir.path(), spec));
    ASSERT_NE(pDataset, nullptr);
    OpenWindow window(pDataset);
    // Radiance is set on the dataset first and the box is filled afterwards. The two checks then
    // tell the list apart from the dataset: the box offers counts alone, yet refilling it must not
    // write counts back into the dataset.
    pDataset->setUnit(HXS_UNIT_RADIANCE);
    window->setUnitBoxContents();
    EXPECT_EQ(comboItems(window->getUnitsBox()), QStringList({"Counts"}));
    EXPECT_EQ(pDataset->getUnit(), HXS_UNIT_RADIANCE);
}

// The calibration coefficient is added to the click because this test really switches the image to
// radiance, where the list tests merely read the names of the units.
TEST(ImageWindowLists, UnitChoice_SetsTheDatasetUnitAndTellsTheMeasurementWindow)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = windowtest::loadDataset(hxtest::writeClickFolder(
        dir.path(), hxtest::withCalibrationCoefficient(hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("U1")))));
    ASSERT_NE(pDataset, nullptr);
    OpenWindow window(pDataset);
    // The spies are set up after the window is open, so what the window announces while opening is
    // not counted. The exact count of one for updateMeasurementWndUnit below depends on this.
    QSignalSpy spyMeasurements(window.window(), &CHXSChildWindow::signalUpdateMeasurmentsCombobox);
    QSignalSpy spyUnit(window.window(), &CHXSImageWindow::updateMeasurementWndUnit);
    QComboBox* pUnits = window->getUnitsBox();
    ASSERT_EQ(pUnits->count(), 2);
    // Changing the index from code does not emit activated(), which Qt keeps for a choice made by
    // the user. The signal is therefore emitted by hand after the index is set, so that a slot
    // reading either the argument or the current index sees 1, the radiance entry.
    pUnits->setCurrentIndex(1);
    emit pUnits->activated(1);
    EXPECT_EQ(pDataset->getUnit(), HXS_UNIT_RADIANCE);
    // The redisplay of the image announces the unit too; the unit choice itself comes last.
    ASSERT_GE(spyMeasurements.count(), 1);
    EXPECT_EQ(spyMeasurements.last().at(0).toString(), QStringLiteral("Radiance (Photons)"));
    // Unlike the combo box signal, which may come several times and is judged by its last value,
    // this one must come exactly once for one choice.
    ASSERT_EQ(spyUnit.count(), 1);
    EXPECT_EQ(spyUnit.at(0).at(0).toString(), QStringLiteral("Radiance (Photons)"));
    // A photograph shows counts only, and showing it sets the dataset back to counts.
    window->changeView(HXS_IMAGE_PHOTOGRAPHIC, true);
    // pUnits is the pointer fetched before the view changed, so this also expects the same box to
    // be refilled and not replaced by a new one.
    EXPECT_EQ(comboItems(pUnits), QStringList({"Counts"}));
    EXPECT_EQ(pDataset->getUnit(), HXS_UNIT_COUNTS);
}

// ---- Save, Save As and DICOM ----------------------------------------------------------------------

TEST(ImageWindowSave, SaveAs_WritesTheClickFolderThatLoadsBack)
{
    // Source and target lie in separate folders, /in and /out, so a file found below /out can come
    // from the save alone and not from the fixture.
    QTemporaryDir dir;
    CHXSDataset* pDataset =
        windowtest::loadDataset(clickFolder(dir.path() + "/in", hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("S1")));
    ASSERT_NE(pDataset, nullptr);
    OpenWindow window(pDataset);
    const QString strOut = dir.path() + QStringLiteral("/out");
    QDir().mkpath(strOut);
    // The answer is queued before the call because saveDatasetAs() opens its folder dialog inside
    // and returns after it is answered. unused() == 0 afterwards shows that the dialog really came
    // up and took the answer.
    ModalScript script;
    script.choose(strOut);
    ASSERT_EQ(window->saveDatasetAs(), HXS_NO_PROBLEM);
    EXPECT_EQ(script.unused(), 0);
    const QString strSaved = strOut + QStringLiteral("/S1/");
    ASSERT_TRUE(QFile::exists(strSaved + QStringLiteral("ClickInfo.txt")));

    // A second dataset reads the files back from disk, so the checks below see what was written
    // and not what pDataset still holds in memory. The click number is compared by its beginning,
    // which leaves room for a suffix in the saved copy.
    CHXSDataset reloaded;
    ASSERT_EQ(reloaded.loadDataset(strSaved + QStringLiteral("ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
    // The saved copy is the analysed dataset, named after the click.
    EXPECT_TRUE(reloaded.getClickNumber().startsWith(QStringLiteral("S1")));
    EXPECT_TRUE(reloaded.isLuminescentDataset());
    ASSERT_NE(reloaded.getImageList(), nullptr);
    EXPECT_TRUE(reloaded.getImageList()->isPresent(HXS_IMAGE_PHOTOGRAPHIC, false));
    EXPECT_TRUE(reloaded.getImageList()->isPresent(HXS_IMAGE_LUMINESCENT, false));
}

// The three blocks share one window and the same folders, and they run in order: each expects the
// S2 folder in strTaken to be still empty after the ones before it. Each block has its own
// ModalScript, which ends with the block, so no answer is carried over into the next.
TEST(ImageWindowSave, SaveAs_ExistingDatasetFolder_OkAsksAgainCancelStops)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset =
        windowtest::loadDataset(clickFolder(dir.path() + "/in", hxtest::DatasetKind::PhotoOnly, QStringLiteral("S2")));
    ASSERT_NE(pDataset, nullptr);
    OpenWindow window(pDataset);
    const QString strTaken = dir.path() + QStringLiteral("/taken");
    const QString strFree = dir.path() + QStringLiteral("/free");
    // The S2 folder is empty. Its mere existence has to bring up the question, without any
    // ClickInfo.txt in it, and because it is empty a single file written there by mistake shows in
    // isEmpty().
    QDir().mkpath(strTaken + QStringLiteral("/S2"));
    QDir().mkpath(strFree);
    {
        // OK: choose another folder, where the copy goes.
        ModalScript script;
        // The answers are used up in this order: the taken folder, OK to the question about S2,
        // then the free folder. A second question would find no answer, and messages() must hold
        // exactly one text.
        script.choose(strTaken).press(QMessageBox::Ok).choose(strFree);
        EXPECT_EQ(window->saveDatasetAs(), HXS_NO_PROBLEM);
        EXPECT_EQ(script.unused(), 0);
        ASSERT_EQ(script.messages().count(), 1);
        EXPECT_TRUE(script.messages().first().startsWith(QStringLiteral("A dataset named \"S2\" already exists")));
        EXPECT_TRUE(QFile::exists(strFree + QStringLiteral("/S2/ClickInfo.txt")));
        EXPECT_TRUE(QDir(strTaken + QStringLiteral("/S2")).isEmpty());
    }
    {
        // Cancel: status 57, the cancellation logged, nothing written.
        corrtest::LogCapture log;
        ModalScript script;
        script.choose(strTaken).press(QMessageBox::Cancel);
        // The status is the same as for a closed folder dialog in the next block. What tells the
        // two apart is the log line, which is expected here and must be missing there.
        EXPECT_EQ(window->saveDatasetAs(), HXS_ABORTED_BY_USER);
        EXPECT_TRUE(log.contains(QStringLiteral("Saving of S2 cancelled."), 1));
        EXPECT_TRUE(QDir(strTaken + QStringLiteral("/S2")).isEmpty());
    }
    {
        // Closing the folder dialog: status 57 and nothing logged.
        corrtest::LogCapture log;
        ModalScript script;
        script.cancel();
        EXPECT_EQ(window->saveDatasetAs(), HXS_ABORTED_BY_USER);
        EXPECT_TRUE(log.entries().isEmpty());
    }
}

// "../escape" joined to the /in folder would lead to /escape directly below the temporary folder,
// which is the place looked at after the loop. "a/b" stays below the chosen folder but would make
// two levels out of one click number. Both must give HXS_BAD_PATH on all three roads.
TEST(ImageWindowSave, ClickNumberThatIsNoSingleFolderName_IsRefusedBeforeAnyDialog)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset =
        windowtest::loadDataset(clickFolder(dir.path() + "/in", hxtest::DatasetKind::PhotoOnly, QStringLiteral("S3")));
    ASSERT_NE(pDataset, nullptr);
    OpenWindow window(pDataset);
    for (const QString& strClick : {QStringLiteral("../escape"), QStringLiteral("a/b")}) {
        SCOPED_TRACE(strClick.toStdString());
        pDataset->setClickNumber(strClick);
        // Makes sure the dataset takes the odd number unchanged. If the setter altered it, the
        // calls below would be tried with a harmless name and would say nothing about the refusal.
        ASSERT_EQ(pDataset->getClickNumber(), strClick);
        ModalScript script; // any dialog would fail the test
        EXPECT_EQ(window->saveDatasetAs(), HXS_BAD_PATH);
        EXPECT_EQ(window->exportDicom(), HXS_BAD_PATH);
        EXPECT_EQ(window->overlayDicom(), HXS_BAD_PATH);
    }
    EXPECT_FALSE(QDir(dir.path() + QStringLiteral("/escape")).exists());
}

TEST(ImageWindowSave, Save_LoadedDatasetWritesInPlaceWithoutADialog)
{
    // This dataset is loaded and not marked as acquired, which is what lets saveDataset() write in
    // place. The same call on an acquired dataset goes through the folder dialog, as the next test
    // shows.
    QTemporaryDir dir;
    const QString strFolder = clickFolder(dir.path(), hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("S4"));
    CHXSDataset* pDataset = windowtest::loadDataset(strFolder);
    ASSERT_NE(pDataset, nullptr);
    OpenWindow window(pDataset);
    pDataset->onChangeImgBrightness(140);
    pDataset->setModified(true);
    const QDateTime oBefore = QFileInfo(strFolder + QStringLiteral("ClickInfo.txt")).lastModified();
    ModalScript script;
    // The short wait gives the file time a chance to move on between the fixture's write and the
    // save. The comparison below still accepts equal times, so a file system with coarse time
    // stamps does not fail it.
    QTest::qWait(20);
    EXPECT_EQ(window->saveDataset(), HXS_NO_PROBLEM);
    EXPECT_FALSE(pDataset->isModified());
    // S4 has to remain the sole folder in the root: a save that made a copy under another name
    // beside it would add an entry here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"S4"}));
    EXPECT_GE(QFileInfo(strFolder + QStringLiteral("ClickInfo.txt")).lastModified(), oBefore);
}

// The acquisition folder is removed after a successful save unless the copy lies inside it, where
// removing it would take the new copy along. The second case is there for this.
TEST(ImageWindowSave, Save_AcquiredDatasetGoesThroughSaveAsAndRemovesTheAcquisitionFolder)
{
    struct Case {
        const char* name;
        bool bTargetInsideAcquisition;
        bool bAcquisitionKept;
    } cases[] = {
        {"saved elsewhere", false, false},
        {"saved below the acquisition folder", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString strAcquired = clickFolder(dir.path() + "/acq", hxtest::DatasetKind::PhotoOnly, QStringLiteral("S5"));
        CHXSDataset* pDataset = windowtest::loadDataset(strAcquired);
        ASSERT_NE(pDataset, nullptr);
        pDataset->setDatasetAcquired(true);
        OpenWindow window(pDataset);
        // strAcquired ends in a slash, so the target of the second case is /acq/S5/keep and the
        // copy lands in /acq/S5/keep/S5. In the first case it lands in /saved/S5, outside the
        // acquisition.
        const QString strTarget = c.bTargetInsideAcquisition ? strAcquired + QStringLiteral("keep")
                                                             : dir.path() + QStringLiteral("/saved");
        QDir().mkpath(strTarget);
        ModalScript script;
        script.choose(strTarget);
        EXPECT_EQ(window->saveDataset(), HXS_NO_PROBLEM);
        EXPECT_TRUE(QFile::exists(strTarget + QStringLiteral("/S5/ClickInfo.txt")));
        EXPECT_EQ(QDir(strAcquired).exists(), c.bAcquisitionKept);
        // The acquired mark has to go in both cases, also when the acquisition folder stays
        // because the copy is inside it.
        EXPECT_FALSE(pDataset->isDatasetAcquired());
    }
}

// The chosen folder is compared with the click number without regard to case. "/d1" counts as the
// click's own folder, so the file is /d1/D1.dcm, with the file name in the case of the click
// number; "/any" does not match and gets a D1 folder of its own.
TEST(ImageWindowSave, ExportDicom_IntoAFolderNamedLikeTheClickExportsStraightIntoIt)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset =
        windowtest::loadDataset(clickFolder(dir.path() + "/in", hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("D1")));
    ASSERT_NE(pDataset, nullptr);
    OpenWindow window(pDataset);
    struct Case {
        const char* name;
        QString strChosen;
        QString strFile;
    } cases[] = {
        {"own name, other case", dir.path() + QStringLiteral("/d1"), dir.path() + QStringLiteral("/d1/D1.dcm")},
        {"any folder", dir.path() + QStringLiteral("/any"), dir.path() + QStringLiteral("/any/D1/D1.dcm")},
    };
    // Both exports run on the same window, so the second also shows that the first left the
    // dataset with its click number: the file is again called D1.dcm.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(c.strChosen);
        ModalScript script;
        script.choose(c.strChosen);
        ASSERT_EQ(window->exportDicom(), HXS_NO_PROBLEM);
        ASSERT_TRUE(QFile::exists(c.strFile));
        CHXSDataset fromDicom;
        ASSERT_EQ(fromDicom.loadDataset(c.strFile, nullptr, true, false), HXS_NO_PROBLEM);
        // The exported record is the analysed one, named after the click.
        EXPECT_TRUE(fromDicom.getClickNumber().startsWith(QStringLiteral("D1")));
    }
    // For the matching folder no second level may appear. The file check in the loop cannot tell
    // this by itself, since an empty D1 folder beside the file would pass it.
    EXPECT_FALSE(QDir(dir.path() + QStringLiteral("/d1/D1")).exists());
}

TEST(ImageWindowSave, OverlayDicom_WritesTheOverlayFileAndTheDatasetKeepsItsFolder)
{
    QTemporaryDir dir;
    const QString strFolder = clickFolder(dir.path() + "/in", hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("O1"));
    CHXSDataset* pDataset = windowtest::loadDataset(strFolder);
    ASSERT_NE(pDataset, nullptr);
    OpenWindow window(pDataset);
    const QString strOut = dir.path() + QStringLiteral("/out");
    QDir().mkpath(strOut);
    ModalScript script;
    script.choose(strOut);
    ASSERT_EQ(window->overlayDicom(), HXS_NO_PROBLEM);
    // QFileInfo gives size 0 for a file that does not exist, so this one check covers both a
    // missing and an empty overlay file.
    EXPECT_GT(QFileInfo(strOut + QStringLiteral("/O1/O1Overlay.dcm")).size(), 0);
    // A later Save writes where the dataset came from, not into the export folder.
    EXPECT_EQ(pDataset->getFolderPath(), strFolder);
    // The script has no answer left at this point, so the save has to find its folder without
    // asking. Had the export changed the dataset's path, ClickInfo.txt would turn up beside the
    // overlay in /out/O1, which the listing below would show.
    pDataset->setModified(true);
    EXPECT_EQ(window->saveDataset(), HXS_NO_PROBLEM);
    EXPECT_EQ(QDir(strOut + QStringLiteral("/O1")).entryList(QDir::Files), QStringList({"O1Overlay.dcm"}));
}

// A chosen folder that cannot be written: 64 when the folder's permissions say so (also when the
// test runs as root: the modes hold for it meanwhile), 60 when only the click-number folder cannot
// be created in it (here a dangling link of that name stands there, which a user's rights do not
// change); nothing is written either way.
TEST(ImageWindowSave, UnwritableChosenFolder_RefusedAndWritesNothing)
{
    for (const bool bReadOnly : {true, false}) {
        SCOPED_TRACE(bReadOnly ? "read-only folder" : "click folder cannot be made");
        QTemporaryDir dir;
        CHXSDataset* pDataset =
            windowtest::loadDataset(clickFolder(dir.path() + "/in", hxtest::DatasetKind::PhotoOnly, QStringLiteral("W1")));
        ASSERT_NE(pDataset, nullptr);
        OpenWindow window(pDataset);
        const QString strLocked = dir.path() + QStringLiteral("/locked");
        QDir().mkpath(strLocked);
        // Declared outside the branch so that the folder stays read-only through the save and
        // until the explicit reset() below. It remains null in the second case, where reset() does
        // nothing.
        std::unique_ptr<hxtest::ReadOnlyFolder> pReadOnly;
        if (bReadOnly) {
            pReadOnly = std::make_unique<hxtest::ReadOnlyFolder>(strLocked);
            ASSERT_TRUE(pReadOnly->isEffective());
        } else {
            // A dangling link does not exist for QFile::exists(), which follows links, while
            // creating a folder of that name still fails. The save thus gets past the question
            // about an existing dataset, for which no answer is queued, and stops at making the
            // folder.
            ASSERT_EQ(::symlink("nowhere", QFile::encodeName(strLocked + QStringLiteral("/W1")).constData()), 0);
        }
        corrtest::LogCapture log;
        ModalScript script;
        script.choose(strLocked);
        EXPECT_EQ(window->saveDatasetAs(), bReadOnly ? HXS_NO_WRITE_PERMISSION : HXS_MKDIR_FAILED);
        EXPECT_TRUE(log.contains(QStringLiteral("Saving W1 failed."), 1));
        // The read-only state ends before the folder is listed. This order also leaves the
        // temporary folder in a state in which it can be removed at the end of the pass.
        pReadOnly.reset();
        // QDir leaves broken links out of a listing unless QDir::System is given. With it the link
        // W1 appears in the second case, and it must be the only entry: the save may neither
        // replace it nor leave anything beside it.
        EXPECT_EQ(QDir(strLocked).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  bReadOnly ? QStringList() : QStringList{QStringLiteral("W1")});
        EXPECT_FALSE(QFileInfo::exists(strLocked + QStringLiteral("/W1/ClickInfo.txt")));
    }
}

// The window's roads that write a DICOM file where one of that name is already: a read-only file
// (mode 0444, which counts also for root) is refused before anything is written and stays byte
// for byte with its mode, with the writer's failed open (status and log line) and the window's
// own failure line; a writable one is replaced and keeps its mode. Export as DICOM answering No
// to another folder, and into the folder named after the click number; the overlay export
// answering No; the picture exported under a ".dcm" name; Save As of a kinetic dataset into the
// folder named after the click number (its copy fails with 7).
TEST(ImageWindowSave, DicomFileThereBefore_ReadOnlyRefusedWritableKeepsItsMode)
{
    // Each road has its own place for the earlier file, its own dialog answers and its own call,
    // all chosen from this value further down. A new road needs an entry in the table, a branch
    // for strFile if its place differs, and a case in the switch.
    enum class Road { ExportAnsweringNo, ExportIntoTheClickFolder, OverlayAnsweringNo, PictureAsDcm, KineticSaveAs };
    const struct Case {
        const char* name;
        Road eRoad;
        ESTATUS eReadOnly;
        // The beginning of the expected log line, to which the full path of the file is added.
        // Null means that no such line is looked for, as for the kinetic copy.
        const char* pszOpenError;
    } cases[] = {
        {"export, No to another folder", Road::ExportAnsweringNo, HXS_OPEN_FAILED,
         "Unable to access(save clickinfo) DICOM file: "},
        {"export into the click's folder", Road::ExportIntoTheClickFolder, HXS_OPEN_FAILED,
         "Unable to access(save clickinfo) DICOM file: "},
        {"overlay, No to another folder", Road::OverlayAnsweringNo, HXS_OPEN_FAILED,
         "Unable to access(write overlay) DICOM file: "},
        {"picture as .dcm", Road::PictureAsDcm, HXS_OPEN_FAILED, "Unable to access(write data) DICOM file: "},
        {"kinetic save as", Road::KineticSaveAs, HXS_WRITE_FAILED, nullptr},
    };
    const QByteArray earlier = "the earlier file";
    for (const Case& c : cases) {
        // The kinetic copy's progress dialog is modal: only the refusal, which comes before it, runs
        // here (the dataset tests rewrite a kinetic export).
        for (const int nMode : c.eRoad == Road::KineticSaveAs ? std::vector<int>{0444} : std::vector<int>{0444, 0600}) {
            // std::to_string writes the mode in decimal, so a failure in the trace reads 292 for
            // 0444 (4*64 + 4*8 + 4) and 384 for 0600 (6*64).
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(nMode));
            QTemporaryDir dir;
            CHXSDataset* pDataset = nullptr;
            if (c.eRoad == Road::KineticSaveAs) {
                QDir().mkpath(dir.path() + QStringLiteral("/in"));
                pDataset = windowtest::loadKinetic(dir.path() + QStringLiteral("/in"), QStringLiteral("KIN1"), 3);
            } else {
                pDataset = windowtest::loadDataset(
                    clickFolder(dir.path() + "/in", hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("X1")));
            }
            ASSERT_NE(pDataset, nullptr);
            const QString strClick = pDataset->getClickNumber();
            OpenWindow window(pDataset);
            const bool bIntoClickFolder = c.eRoad == Road::ExportIntoTheClickFolder || c.eRoad == Road::KineticSaveAs;
            // For click X1 the two roads into the click's folder choose /X1 and the others /out.
            // The file in the way is then /X1/X1.dcm for the export into the click's folder,
            // /out/X1/X1.dcm for the export answered No, /out/X1/X1Overlay.dcm for the overlay and
            // /out/picture.dcm for the picture. If a path here did not match the one the window
            // writes to, the road would meet no earlier file.
            const QString strChosen = dir.path() + (bIntoClickFolder ? QLatin1Char('/') + strClick : QStringLiteral("/out"));
            QString strFile = strChosen + QLatin1Char('/') + strClick + QStringLiteral(".dcm");
            if (c.eRoad == Road::ExportAnsweringNo)
                strFile = strChosen + QLatin1Char('/') + strClick + QLatin1Char('/') + strClick + QStringLiteral(".dcm");
            else if (c.eRoad == Road::OverlayAnsweringNo)
                strFile = strChosen + QLatin1Char('/') + strClick + QLatin1Char('/') + strClick + QStringLiteral("Overlay.dcm");
            else if (c.eRoad == Road::PictureAsDcm)
                strFile = strChosen + QStringLiteral("/picture.dcm");
            hxtest::writeFile(strFile, earlier);
            // The mode is set after the content is written, as an ordinary user could not write to
            // the file once it is 0444.
            ASSERT_TRUE(hxtest::setFileMode(strFile, nMode));
            corrtest::LogCapture log;
            ModalScript script;
            // Starts with a status that neither expectation below accepts, neither the refusals in
            // the table nor HXS_NO_PROBLEM, so a road that left it unset would fail.
            ESTATUS eStatus = HXS_UNKNOWN_ERROR;
            switch (c.eRoad) {
            case Road::ExportAnsweringNo:
                // The click folder already exists in /out because the earlier file lies in it,
                // which brings up the question. No declines another folder, and the export goes on
                // into the existing one.
                script.choose(strChosen).press(QMessageBox::No);
                eStatus = window->exportDicom();
                break;
            case Road::ExportIntoTheClickFolder:
                script.choose(strChosen);
                eStatus = window->exportDicom();
                break;
            case Road::OverlayAnsweringNo:
                script.choose(strChosen).press(QMessageBox::No);
                eStatus = window->overlayDicom();
                break;
            case Road::PictureAsDcm:
                // This road takes the whole path as an argument and opens no folder dialog, so
                // nothing is queued for it.
                eStatus = window->exportActiveImage(strFile, false);
                break;
            case Road::KineticSaveAs:
                script.choose(strChosen);
                eStatus = window->saveDatasetAs();
                break;
            }
            EXPECT_EQ(script.unused(), 0);
            EXPECT_EQ(hxtest::fileMode(strFile), nMode);
            const QStringList lstBeside = QFileInfo(strFile).dir().entryList(QDir::Files | QDir::Hidden);
            // The listing includes hidden files, so a temporary or half-written file left beside
            // the target by a refusal or a replacement would show as a second entry.
            EXPECT_EQ(lstBeside, QStringList{QFileInfo(strFile).fileName()});
            if (nMode == 0444) {
                EXPECT_EQ(eStatus, c.eReadOnly);
                EXPECT_EQ(hxtest::readFile(strFile), earlier);
                if (c.pszOpenError) {
                    EXPECT_TRUE(log.contains(QLatin1String(c.pszOpenError) + strFile, 3));
                }
                if (c.eRoad != Road::PictureAsDcm) {
                    EXPECT_TRUE(log.contains(QStringLiteral("Exporting as DICOM failed"), 1));
                }
            } else {
                EXPECT_EQ(eStatus, HXS_NO_PROBLEM);
                // A DICOM file starts with a preamble of 128 bytes followed by the four letters
                // "DICM". Finding them at offset 128 shows that the earlier text was replaced by a
                // DICOM file.
                EXPECT_EQ(hxtest::readFile(strFile).mid(128, 4), QByteArray("DICM"));
            }
        }
    }
}

// A save writes the window's snapshot "<click number>.PNG" into the click folder: a new one gets
// 0644, one written over keeps its mode, and a read-only one (mode 0444, which counts also for
// root) stays byte for byte with its mode while the save itself succeeds and the failed snapshot
// is logged.
TEST(ImageWindowSave, Save_SnapshotThereBefore_ReadOnlyLeftWritableKeepsItsMode)
{
    const QByteArray earlier = "the earlier snapshot";
    // -1 stands for no earlier snapshot. 0600 and 0664 both differ from the 0644 of a new file,
    // one with fewer rights and one with more, so a snapshot that was deleted and made anew would
    // be noticed by its mode.
    for (const int nMode : {-1, 0444, 0600, 0664}) {
        SCOPED_TRACE(nMode);
        QTemporaryDir dir;
        const QString strFolder = clickFolder(dir.path(), hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("P1"));
        CHXSDataset* pDataset = windowtest::loadDataset(strFolder);
        ASSERT_NE(pDataset, nullptr);
        OpenWindow window(pDataset);
        const QString strSnapshot = strFolder + pDataset->getClickNumber() + QStringLiteral(".PNG");
        if (nMode >= 0) {
            hxtest::writeFile(strSnapshot, earlier);
            ASSERT_TRUE(hxtest::setFileMode(strSnapshot, nMode));
        }
        pDataset->setModified(true);
        corrtest::LogCapture log;
        ModalScript script;
        EXPECT_EQ(window->saveDataset(), HXS_NO_PROBLEM);
        EXPECT_EQ(hxtest::fileMode(strSnapshot), nMode < 0 ? 0644 : nMode);
        // Compares two truth values, so the line must be in the log for 0444 and must be missing
        // for the other three modes.
        EXPECT_EQ(log.contains(QStringLiteral("Saving dataset snapshot failed: ") + strSnapshot, 2), nMode == 0444);
        if (nMode == 0444) {
            EXPECT_EQ(hxtest::readFile(strSnapshot), earlier);
        } else {
            // An image that cannot be decoded is null, so the earlier text left in the file would
            // fail here.
            EXPECT_FALSE(QImage(strSnapshot).isNull());
        }
    }
}

// ---- Closing --------------------------------------------------------------------------------------

TEST(ImageWindowClose, ModifiedDataset_AnswerDecidesWindowDatasetAndAcquisitionFolder)
{
    // The dataset of each case is acquired and modified, so Yes leads on to the folder dialog, and
    // the four Yes answers differ in where the save goes and whether it works. The window closes
    // for No and for the two successful saves; Cancel and the two failed saves keep it open.
    enum class Answer { Cancel, No, YesSaved, YesSavedInside, YesFolderNotMade, YesSaveFails };
    struct Case {
        const char* name;
        Answer eAnswer;
        bool bClosed;
        bool bAcquisitionKept;
    } cases[] = {
        {"cancel keeps everything", Answer::Cancel, false, true},
        {"no closes and drops the acquisition", Answer::No, true, false},
        {"yes saves, closes and drops the acquisition", Answer::YesSaved, true, false},
        {"yes saves into the acquisition folder, closes and keeps it with the copy", Answer::YesSavedInside, true, true},
        // A file in the place of the new click folder: the folder cannot be made (not a
        // write-protected folder), and the window and its changes stay all the same.
        {"yes whose click folder cannot be made keeps window and acquisition", Answer::YesFolderNotMade, false, true},
        // Last: a user for whom file modes count nothing skips it.
        {"yes with a failed save keeps window and acquisition", Answer::YesSaveFails, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString strAcquired = clickFolder(dir.path() + "/acq", hxtest::DatasetKind::PhotoOnly, QStringLiteral("C1"));
        CHXSDataset* pDataset = windowtest::loadDataset(strAcquired);
        ASSERT_NE(pDataset, nullptr);
        pDataset->setDatasetAcquired(true);
        pDataset->setModified(true);
        OpenWindow window(pDataset);
        QSignalSpy spyRemoved(window.window(), &CHXSImageWindow::signalImgWndDatasetRemoved);
        // The workspace drops the window from its lists on this signal.
        QSignalSpy spyRemoveWindow(window.window(), &CHXSChildWindow::removeWindow);
        // Taken before the close, since the window may be deleted afterwards. The type is the base
        // class because that is the pointer type read from the signal's argument.
        CHXSChildWindow* pClosing = window.window();
        const QString strSaved = dir.path() + QStringLiteral("/saved");
        QDir().mkpath(strSaved);
        const QString strLocked = dir.path() + QStringLiteral("/locked");
        QDir().mkpath(strLocked);
        // Lives outside the switch because the folder has to be read-only while window->close()
        // runs, long after the case that sets it has ended. Being declared after dir and window,
        // it is released before both.
        std::unique_ptr<hxtest::ReadOnlyFolder> pReadOnly;
        ModalScript script;
        switch (c.eAnswer) {
        case Answer::Cancel:
            script.press(QMessageBox::Cancel);
            break;
        case Answer::No:
            script.press(QMessageBox::No);
            break;
        case Answer::YesSaved:
            script.press(QMessageBox::Yes).choose(strSaved);
            break;
        case Answer::YesSavedInside:
            // The folder is /acq/C1/keep, inside the acquisition, and the copy goes to
            // /acq/C1/keep/C1. The acquisition must survive the close here, or the copy would be
            // lost with it.
            QDir().mkpath(strAcquired + QStringLiteral("keep"));
            script.press(QMessageBox::Yes).choose(strAcquired + QStringLiteral("keep"));
            break;
        case Answer::YesFolderNotMade: {
            // An empty file named C1 takes the name the save needs for its folder. It is closed at
            // once, as its existence is all that matters. The third step of the script accepts the
            // box that follows, and the check of unused() at the end makes sure that such a box
            // appeared.
            QFile file(strSaved + QStringLiteral("/C1"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            script.press(QMessageBox::Yes).choose(strSaved).then([](QWidget* pWidget) {
                if (auto* pDialog = qobject_cast<QDialog*>(pWidget))
                    pDialog->accept();
            });
            break;
        }
        case Answer::YesSaveFails:
            pReadOnly = std::make_unique<hxtest::ReadOnlyFolder>(strLocked);
            ASSERT_TRUE(pReadOnly->isEffective());
            script.press(QMessageBox::Yes).choose(strLocked).then([](QWidget* pWidget) {
                // The failure is reported in a message box.
                if (auto* pDialog = qobject_cast<QDialog*>(pWidget))
                    pDialog->accept();
            });
            break;
        }
        window->close();
        EXPECT_EQ(window.isGone(), c.bClosed);
        EXPECT_EQ(spyRemoved.count(), c.bClosed ? 1 : 0);
        // An ASSERT and not an EXPECT, because first() is called on the spy next and must not meet
        // an empty list.
        ASSERT_EQ(spyRemoveWindow.count(), c.bClosed ? 1 : 0);
        if (c.bClosed) {
            // The window is deleted by now: compare the pointer without casting through it.
            EXPECT_EQ(*static_cast<CHXSChildWindow* const*>(spyRemoveWindow.first().first().constData()), pClosing);
        }
        EXPECT_EQ(QDir(strAcquired).exists(), c.bAcquisitionKept);
        // After a close the lookup is made with null and has to find no window. When the window
        // stayed, its dataset must still lead to it, and the dataset can be asked about its
        // changes just below.
        EXPECT_EQ(CHXSImageWindow::getImageWindow(c.bClosed ? nullptr : pDataset) != nullptr, !c.bClosed);
        if (!c.bClosed) {
            EXPECT_TRUE(pDataset->isModified());
        }
        if (c.eAnswer == Answer::YesSaved) {
            EXPECT_TRUE(QFile::exists(strSaved + QStringLiteral("/C1/ClickInfo.txt")));
        }
        if (c.eAnswer == Answer::YesSavedInside) {
            EXPECT_TRUE(QFile::exists(strAcquired + QStringLiteral("keep/C1/ClickInfo.txt")));
        }
        if (c.eAnswer == Answer::YesFolderNotMade) {
            EXPECT_EQ(script.unused(), 0);
            // The file that stood in the way must still be there as a file: the failed save may
            // not have removed it to make its folder.
            EXPECT_TRUE(QFileInfo(strSaved + QStringLiteral("/C1")).isFile());
        }
    }
}

TEST(ImageWindowClose, UnmodifiedDataset_ClosesWithoutAQuestionAndKeepsTheFolder)
{
    QTemporaryDir dir;
    const QString strFolder = clickFolder(dir.path(), hxtest::DatasetKind::PhotoOnly, QStringLiteral("C2"));
    CHXSDataset* pDataset = windowtest::loadDataset(strFolder);
    ASSERT_NE(pDataset, nullptr);
    // Marked as acquired but not as modified. The mark gives the folder check its point: a
    // modified acquisition closed with No loses its folder, while closing without any changes has
    // to leave it in place.
    pDataset->setDatasetAcquired(true);
    OpenWindow window(pDataset);
    QSignalSpy spyRemoveWindow(window.window(), &CHXSChildWindow::removeWindow);
    ModalScript script;
    window->close();
    EXPECT_TRUE(window.isGone());
    EXPECT_EQ(spyRemoveWindow.count(), 1);
    EXPECT_TRUE(QDir(strFolder).exists());
    EXPECT_EQ(CHXSImageWindow::getImageWindow(pDataset), nullptr);
}

TEST(ImageWindowClose, CloseAll_NoToAllClosesEveryModifiedWindowWithOneQuestion)
{
    QTemporaryDir dir;
    // Both clicks lie below the same /acq folder but each has a folder of its own, N1 and N2, and
    // the removal of each is checked separately at the end.
    const QString strFirst = clickFolder(dir.path() + "/acq", hxtest::DatasetKind::PhotoOnly, QStringLiteral("N1"));
    const QString strSecond = clickFolder(dir.path() + "/acq", hxtest::DatasetKind::PhotoOnly, QStringLiteral("N2"));
    CHXSDataset* pFirst = windowtest::loadDataset(strFirst);
    CHXSDataset* pSecond = windowtest::loadDataset(strSecond);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    for (CHXSDataset* pDataset : {pFirst, pSecond}) {
        pDataset->setDatasetAcquired(true);
        pDataset->setModified(true);
    }
    OpenWindow first(pFirst);
    OpenWindow second(pSecond);
    // Close All asks with No to All in place of Cancel; the flags belong to the one Close All.
    struct Flags {
        // The flags are set through static functions and so outlast this test's objects. The
        // destructor clears both on every way out, including an ASSERT that returns early;
        // otherwise later closes in the same process would still count as part of a Close All.
        Flags() { CHXUtilityFns::setCloseAllClicked(true); }
        ~Flags()
        {
            CHXUtilityFns::setCloseAllClicked(false);
            CHXUtilityFns::setNoToAllClicked(false);
        }
    } flags;
    ModalScript script;
    script.then([](QWidget* pWidget) {
        auto* pBox = qobject_cast<QMessageBox*>(pWidget);
        // An ASSERT inside the lambda leaves just the lambda. The test itself goes on, and the box
        // is then left without a click from here.
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->button(QMessageBox::Cancel), nullptr);
        ASSERT_NE(pBox->button(QMessageBox::NoToAll), nullptr);
        // The button is clicked as a user would, so the message box closes with NoToAll as its
        // result.
        pBox->button(QMessageBox::NoToAll)->click();
    });
    // The first close asks and gets No to All; the second finds no answer in the script and has to
    // close without asking. The order of the two calls decides that the one recorded question
    // names N1.
    first->close();
    second->close();
    EXPECT_EQ(script.unused(), 0);
    EXPECT_EQ(script.messages(), QStringList({QStringLiteral("Save Dataset N1 ?")}));
    EXPECT_TRUE(first.isGone());
    EXPECT_TRUE(second.isGone());
    // No to All is a No for each: the unsaved acquisitions go.
    EXPECT_FALSE(QDir(strFirst).exists());
    EXPECT_FALSE(QDir(strSecond).exists());
}
