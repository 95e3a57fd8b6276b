// The ROI operations of a sequence window on a shown window: the ROI tools' and the ROI Properties
// window's edits reach only the pressed thumbnail's dataset, removal and creation reach every
// dataset, the two subject-ROI buttons (scanned chip IDs, fiducial marks) and the units box that
// follows the measurement state.

#include "GlTestSupport.h"
#include "WindowTestSupport.h"

#include "../SequenceFixture.h"

#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIInfo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QToolButton>

#include <functional>

using namespace hxtest;
using windowtest::ModalScript;

namespace {

// The two circle values differ only in one bit: 0x10001001 & 0xF000 gives 0x1000, while 0x10000001
// & 0xF000 gives 0. The removal test depends on this difference to take one circle away and leave
// the other.
constexpr long kMeasurementCircle = 0x10000001L;
constexpr long kMirrorCircle = 0x10001001L;
constexpr long kSubjectRect = 0x01000002L;

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // The filter is tied to the counter's lifetime: Qt drops it when the counter is destroyed, so
    // a counter on the stack counts for its own scope and must not be outlived by the need for it.
    explicit PaintCounter(QWidget* pWidget) { pWidget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++count;
        // Returning false passes the event on, so the widget still paints while it is being
        // counted.
        return false;
    }
};

// The scanned identifiers are process-wide: none are left behind.
struct ScannedIDs {
    // Numbers the identifiers from 1001: a count of 3 gives CHIP1001, CHIP1002 and CHIP1003, and a
    // count of 0 sets an empty list.
    explicit ScannedIDs(int nCount)
    {
        QList<QByteArray> lst;
        for (int i = 1; i <= nCount; ++i)
            lst << QByteArray("CHIP") + QByteArray::number(1000 + i);
        CHXUtilityFns::setScannedChipIDs(lst);
    }
    ~ScannedIDs() { CHXUtilityFns::setScannedChipIDs({}); }
};

// Presses the "OK" of the next warning (its own button, not a standard one).
ModalScript::Step pressOk()
{
    return [](QWidget* pWidget) {
        auto* pBox = qobject_cast<QMessageBox*>(pWidget);
        ASSERT_NE(pBox, nullptr);
        // The ampersand that marks a keyboard mnemonic is removed before comparing, so a button
        // labelled "&OK" matches as well as "OK".
        for (QAbstractButton* pButton : pBox->buttons())
            if (pButton->text().remove(QLatin1Char('&')) == QLatin1String("OK")) {
                pButton->click();
                return;
            }
        // With no matching button the box is still closed, because the click that opened it would
        // otherwise stay blocked in the modal loop. The failure is recorded after that.
        pBox->reject();
        FAIL() << "no OK button";
    };
}

// Gives the names in the manager's own order. Callers take the first one with value(0), which
// yields an empty string instead of failing when the dataset has no ROI.
QStringList namesOf(CHXSDataset* pDataset)
{
    QStringList lst;
    pDataset->roiManager()->getAllROINames(&lst);
    return lst;
}

// Tests open a sequence through open() or openThree(), after which the window and view pointers
// are valid until m_opened is closed. A test that loops over several sequences must close the old
// one first and use a new sequence ID, since all folders go into the same temporary directory.
class SequenceRois : public ::testing::Test {
protected:
    void open(const SequenceSpec& spec)
    {
        m_strFolder = writeSequenceFolder(m_dir.path(), spec);
        // The tray photographs are written after the folder exists and before the sequence is
        // opened, so loading finds them. m_lstTrayClicks must therefore be filled before open() is
        // called. The click name is appended without a separator, so the folder path has to end in
        // one.
        for (const QString& strClick : m_lstTrayClicks)
            ASSERT_TRUE(writeTrayPhotograph(m_strFolder + strClick + QStringLiteral("/photograph.TIF")));
        ASSERT_EQ(m_opened.open(m_strFolder), HXS_NO_PROBLEM);
        m_pWindow = m_opened.pWindow;
        m_pView = m_pWindow->getSequenceView();
        ASSERT_NE(m_pView, nullptr);
        m_pWindow->resize(700, 500);
        ASSERT_TRUE(hxgltest::showAndWait(*m_pWindow));
    }
    /// With \a bCalibrated the camera records carry the calibration coefficient.
    void openThree(const QString& strID, bool bCalibrated = false)
    {
        SequenceSpec spec;
        spec.strID = strID;
        for (int i = 1; i <= 3; ++i) {
            // The click names are the sequence ID plus a two-digit number, for example ROIRELAY01
            // to ROIRELAY03. The zero is fixed text, so the pattern holds for one-digit numbers.
            const ClickSpec click = makeClick(DatasetKind::LuminescentWithPhoto, strID + QStringLiteral("0%1").arg(i));
            spec.lstClicks.append(bCalibrated ? withCalibrationCoefficient(click) : click);
        }
        open(spec);
    }
    // Clears the modified flags so that the sequence is closed with no dataset marked as changed.
    // It also runs when opening failed, hence the null checks, and the fiducial test calls it
    // directly between two sequences.
    void TearDown() override
    {
        if (m_opened.pSequence)
            for (CHXSDataset* pDataset : m_opened.pSequence->getDatasets())
                if (pDataset)
                    pDataset->setModified(false);
    }
    CHXSDataset* dataset(int i) const { return m_opened.pSequence->getDataset(i); }
    // A negative x from pointOnThumbnail means that no point on the thumbnail was found. The index
    // check at the end guarantees to the caller that this thumbnail is now the pressed one, which
    // the window's ROI edits depend on.
    void press(int nIndex)
    {
        const QPoint p = pointOnThumbnail(m_pView, nIndex);
        ASSERT_GE(p.x(), 0);
        QTest::mousePress(m_pView, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(m_pView, Qt::LeftButton, Qt::NoModifier, p);
        ASSERT_EQ(m_pView->getCurrentIndex(), nIndex);
    }
    // Spans 40 units each way with its top at 100: a dX of 60 covers 60 to 100 across and 100 to
    // 140 down. Calls for the same dataset use dX values at least 80 apart, so their ROIs do not
    // overlap.
    static void addROI(CHXSDataset* pDataset, long lType, double dX)
    {
        pDataset->roiManager()->createFreeHandCircleRectROI(lType, dX, 100, dX + 40, 140);
    }

    hxviewtest::ViewPreferences m_prefs;
    QTemporaryDir m_dir;
    QString m_strFolder;
    QStringList m_lstTrayClicks;
    // Declared after m_dir, so it is destroyed first and the sequence is gone before its temporary
    // folder is deleted.
    OpenedSequence m_opened;
    CHXSSequenceWindow* m_pWindow = nullptr;
    CHXSSequenceView* m_pView = nullptr;
};

} // namespace

TEST_F(SequenceRois, Relays_ReachThePressedThumbnailOnly_RepaintAsTheEditNeeds)
{
    openThree(QStringLiteral("ROIRELAY"));
    for (int i = 0; i < 3; ++i)
        addROI(dataset(i), kSubjectRect, 60);
    // The name is read from the first dataset but used in all three. They were given the same
    // single ROI, and the test needs these namesakes: an edit that leaked into another dataset
    // would find a matching ROI there.
    const QString strName = namesOf(dataset(0)).value(0);
    ASSERT_FALSE(strName.isEmpty());
    for (int i = 0; i < 3; ++i)
        dataset(i)->roiManager()->deselectAllObjects();

    // Nothing pressed yet: no active dataset, nothing happens.
    m_pWindow->selectROIObject(strName);
    EXPECT_FALSE(m_pWindow->getROISelectionStatus());
    EXPECT_FALSE(m_pWindow->getROISelStatusInSequence());
    m_pWindow->updateLabelText(QStringLiteral("Nobody"));

    press(1);
    // Clears whatever selection the mouse press left behind, so the status checked next can come
    // only from selectROIObject.
    dataset(1)->roiManager()->deselectAllObjects();
    m_pWindow->selectROIObject(strName);
    EXPECT_TRUE(m_pWindow->getROISelectionStatus());
    EXPECT_TRUE(m_pWindow->getROISelStatusInSequence());
    EXPECT_EQ(dataset(0)->roiManager()->getSelectedROI(), nullptr);
    EXPECT_EQ(dataset(2)->roiManager()->getSelectedROI(), nullptr);

    QString strSubjectID = QStringLiteral("M7");
    // The predicate is evaluated on all three datasets and must hold for dataset 1 alone. A new
    // row therefore needs a value that a freshly created ROI does not already have, otherwise
    // datasets 0 and 2 fail.
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::function<bool(const tagROIInfo&)> changed;
        bool bRepaint;
    } cases[] = {
        {"label", [&] { m_pWindow->updateLabelText(QStringLiteral("Tumour")); },
         [](const tagROIInfo& r) { return r.strLabel == QLatin1String("Tumour"); }, true},
        {"line width", [&] { m_pWindow->updateLineWidth(4.0); }, [](const tagROIInfo& r) { return r.dLineSize == 4.0; }, true},
        {"line colour", [&] { m_pWindow->updateLineColor(QColor(Qt::green)); },
         [](const tagROIInfo& r) { return r.oColor == QColor(Qt::green); }, true},
        {"width", [&] { m_pWindow->updateWidth(6.0); }, [](const tagROIInfo& r) { return std::abs(r.dWidth - 6.0) < 0.01; }, true},
        {"size lock", [&] { m_pWindow->updateLockSize(true); }, [](const tagROIInfo& r) { return r.bSizeLocked; }, true},
        {"subject ID", [&] { m_pWindow->updateSubROIID(strSubjectID); },
         [](const tagROIInfo& r) { return r.strSubjectID == QLatin1String("M7"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Paints still pending from the previous case are delivered before the counter exists, so
        // they are not charged to this edit.
        QApplication::processEvents();
        PaintCounter paints(m_pView);
        c.edit();
        // A requested repaint is only queued, so the events have to run before the count means
        // anything. Qt may merge several requests into one paint, which is why the check asks for
        // more than zero and not for a number.
        QApplication::processEvents();
        EXPECT_EQ(paints.count > 0, c.bRepaint);
        for (int i = 0; i < 3; ++i) {
            CROIManager* pManager = dataset(i)->roiManager();
            // The properties can be read only from a selected ROI, so the ROI is selected in each
            // dataset for the check. Dataset 1 stays selected afterwards because the next edit
            // acts on its selection, while the other two are cleared again.
            pManager->deselectAllObjects();
            pManager->selectObject(strName);
            tagROIInfo info;
            pManager->getSelectedROIProps(&info);
            EXPECT_EQ(c.changed(info), i == 1) << "dataset " << i;
            if (i != 1)
                pManager->deselectAllObjects();
        }
    }
    // The label was set by the first case, so this also shows that the five later edits left it
    // alone.
    EXPECT_EQ(m_pWindow->getSelectedROILabelText(), QStringLiteral("Tumour"));
}

// A drag of an ROI in a thumbnail moves that thumbnail's ROI only, even when changes apply to the
// whole sequence; with Control held its namesakes in the other datasets follow.
TEST_F(SequenceRois, ThumbnailDrag_ControlMovesTheNamesakesToo)
{
    struct Case {
        const char* name;
        bool bControl;
    } cases[] = {{"plain drag", false}, {"Control held", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Does nothing useful in the first pass, where no sequence is open yet. In the second it
        // releases the dragged sequence, so both passes start with untouched ROIs.
        m_opened.close();
        openThree(QStringLiteral("TD%1").arg(n++));
        // One large ROI of the same name in every dataset, over the thumbnails' centres.
        for (int i = 0; i < 3; ++i)
            dataset(i)->roiManager()->createFreeHandCircleRectROI(kMeasurementCircle, 60, 60, 300, 300);
        // The ROI tools apply changes to the whole sequence.
        dataset(0)->roiManager()->setApplyToSequence(true);
        // Reads the position anew at each call and returns a copy, so the same lambda serves for
        // the values before and after the drag. It looks at the first ROI, the only one these
        // datasets have.
        auto centre = [this](int i) {
            double x = 0, y = 0;
            dataset(i)->roiManager()->getROIObjectList().first()->getCenterPos(x, y);
            return QPointF(x, y);
        };
        const QPointF before0 = centre(0), before1 = centre(1), before2 = centre(2);
        // The other datasets' ROIs are expected to follow by name, so equal names are a
        // precondition of the Control case.
        ASSERT_EQ(dataset(0)->roiManager()->getROIObjectList().first()->getROIName(),
                  dataset(1)->roiManager()->getROIObjectList().first()->getROIName());

        // The press goes on the circle's left edge: the thumbnail's 362 object units span its width.
        const QPoint mid = pointOnThumbnail(m_pView, 0);
        ASSERT_GE(mid.x(), 0);
        // Walks outwards from the middle until the view reports another index, which leaves nLeft
        // and nRight on the outermost pixels of thumbnail 0. Both belong to the thumbnail, so its
        // width is nRight - nLeft + 1.
        int nLeft = mid.x(), nRight = mid.x();
        while (m_pView->imageIndexAtPosition(nLeft - 1, mid.y()) == 0)
            --nLeft;
        while (m_pView->imageIndexAtPosition(nRight + 1, mid.y()) == 0)
            ++nRight;
        // The circle from 60 to 300 has a radius of 120 units, which is scaled to pixels here. If
        // the thumbnail runs from pixel 10 to 190 with its middle at 100, it is 181 pixels wide,
        // so 120 * 181 / 362 gives 60 and the press lands at x = 40.
        const QPoint p(qRound(mid.x() - 120.0 * (nRight - nLeft + 1) / 362.0), mid.y());
        const Qt::KeyboardModifiers mods = c.bControl ? Qt::ControlModifier : Qt::NoModifier;
        // The view keeps its own Control state from key events, so the key is really pressed in
        // addition to the modifier sent with the mouse events.
        if (c.bControl)
            QTest::keyPress(m_pView, Qt::Key_Control);
        QTest::mousePress(m_pView, Qt::LeftButton, mods, p);
        // Moves 2, 4, 6 and 8 pixels to the right at constant height. The left button is given as
        // held, not as the cause of the event, which is how a drag differs from a hover. The
        // release follows at the same 8 pixels and adds no further movement.
        for (int step = 1; step <= 4; ++step) {
            QMouseEvent move(QEvent::MouseMove, QPointF(p + QPoint(2 * step, 0)), Qt::NoButton, Qt::LeftButton, mods);
            QApplication::sendEvent(m_pView, &move);
        }
        QTest::mouseRelease(m_pView, Qt::LeftButton, mods, p + QPoint(8, 0));
        if (c.bControl)
            QTest::keyRelease(m_pView, Qt::Key_Control);

        EXPECT_GT(centre(0).x(), before0.x()) << "the dragged ROI moved";
        EXPECT_EQ(centre(0).y(), before0.y());
        const double dMoved = centre(0).x() - before0.x();
        // With Control the other ROIs must shift by the same distance as the dragged one, with a
        // small tolerance for rounding. Without it they must stay where they were, although
        // changes are set to apply to the sequence.
        for (int i : {1, 2}) {
            const QPointF before = i == 1 ? before1 : before2;
            if (c.bControl)
                EXPECT_NEAR(centre(i).x() - before.x(), dMoved, 1e-6) << "dataset " << i;
            else
                EXPECT_EQ(centre(i), before) << "dataset " << i;
        }
        for (int i = 0; i < 3; ++i)
            dataset(i)->setModified(false);
    }
}

TEST_F(SequenceRois, Removal_EveryDataset_LastNoticeWithMeasurementsUnblocked)
{
    openThree(QStringLiteral("ROIREMOVE"));
    for (int i = 0; i < 3; ++i) {
        addROI(dataset(i), kMeasurementCircle, 40);
        addROI(dataset(i), kMirrorCircle, 200);
    }
    // Each manager announces its own removal while measurements wait; the sequence's closing
    // notice comes from the last dataset once they may run again.
    QList<QPair<int, bool>> lstNotices;
    for (int i = 0; i < 3; ++i)
        QObject::connect(dataset(i)->roiManager(), &CROIManager::signalOnDeleteROI, m_pWindow,
                         [&lstNotices, i](QStringList*, const QString*) {
                             // The blocked state is read inside the slot, while the removal is
                             // still in progress. Reading it after the call would show just the
                             // final state and lose the order being tested.
                             lstNotices.append({i, CHXUtilityFns::isROIMeasurementsBlocked()});
                         });

    // Passes 0x1000, the masked type bits, not the full type. The measurement circle has none of
    // these bits and must survive, which the count of 1 and the type check below confirm.
    m_pWindow->removeAllSpecificROIs(kMirrorCircle & 0xF000);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(dataset(i)->roiManager()->roiCount(), 1) << i;
        EXPECT_FALSE(dataset(i)->roiManager()->getROIObjectList().first()->getObjectType() & 0x1000) << i;
    }
    ASSERT_FALSE(lstNotices.isEmpty());
    EXPECT_EQ(lstNotices.last(), qMakePair(2, false));
    // The bound leaves out the last notice, which was checked above and is the one that must come
    // unblocked. With four notices, numbers 0 to 2 are examined.
    for (int i = 0; i + 1 < lstNotices.size(); ++i)
        EXPECT_TRUE(lstNotices[i].second) << "notice " << i << " came while measurements ran";
    EXPECT_FALSE(CHXUtilityFns::isROIMeasurementsBlocked());

    // A named ROI goes from every dataset; then everything goes.
    QString strName = namesOf(dataset(0)).value(0);
    // Gives the second dataset a further ROI under another name. After the named removal it must
    // still hold exactly one, which shows that the others were not swept away with it.
    addROI(dataset(1), kMeasurementCircle, 120);
    m_pWindow->removeROIObjects(&strName, false);
    EXPECT_FALSE(namesOf(dataset(0)).contains(strName));
    EXPECT_FALSE(namesOf(dataset(2)).contains(strName));
    EXPECT_EQ(dataset(1)->roiManager()->roiCount(), 1);
    m_pWindow->removeAllROIObjects();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dataset(i)->roiManager()->roiCount(), 0) << i;
}

TEST_F(SequenceRois, CreateROIObjects_InEveryDataset_ApplyChoiceComesBack)
{
    openThree(QStringLiteral("ROICREATE"));
    for (bool bApply : {false, true}) {
        SCOPED_TRACE(bApply ? "applied to the sequence" : "this click only");
        // Each pass starts empty, so the count of exactly 2 per dataset comes from this pass
        // alone.
        m_pWindow->removeAllROIObjects();
        dataset(0)->roiManager()->setApplyToSequence(bApply);
        m_pWindow->createROIObjects(kMeasurementCircle, 2);
        // The ROIs are created in all datasets for either setting, so the setting must not decide
        // the outcome and must read the same afterwards as before the call.
        EXPECT_EQ(dataset(0)->roiManager()->getApplyToSequence(), bApply);
        for (int i = 0; i < 3; ++i) {
            CROIManager* pManager = dataset(i)->roiManager();
            ASSERT_EQ(pManager->roiCount(), 2) << i;
            // Inside the thumbnail square of 362 units.
            for (CROIBase* pROI : pManager->getROIObjectList()) {
                double dX = 0, dY = 0;
                pROI->getCenterPos(dX, dY);
                EXPECT_GT(dX, 0.0);
                EXPECT_LT(dX, 362.0);
                EXPECT_GT(dY, 0.0);
                EXPECT_LT(dY, 362.0);
            }
        }
        // The lists are compared in order, so the first and last dataset must hold namesakes
        // created in the same sequence.
        EXPECT_EQ(namesOf(dataset(0)), namesOf(dataset(2)));
    }
}

TEST_F(SequenceRois, ImportScannedIDs_EnoughForEveryDatasetOrNoneLabelled)
{
    // The two refused cases come first because they expect the ROIs to carry no chip ID. The
    // successful case labels them and so has to stay last.
    struct Case {
        const char* name;
        int nIDs;
        const char* pWarning;
    } cases[] = {
        {"none scanned", 0, "There is no scanned ID available. Please scan IDs using reader."},
        {"fewer than the second dataset's subjects", 2,
         "The number of scanned IDs available is fewer than the number of subject ROIs. No IDs will be imported."},
        {"enough for every dataset", 3, nullptr},
    };
    openThree(QStringLiteral("ROICHIPS"));
    // The first dataset has two subject ROIs, the second three.
    for (int i = 0; i < 2; ++i)
        addROI(dataset(0), kSubjectRect, 20 + 100 * i);
    for (int i = 0; i < 3; ++i)
        addROI(dataset(1), kSubjectRect, 20 + 100 * i);
    m_pWindow->updateSequenceView();
    QToolButton* pImport = m_pWindow->getImportIDsButton();
    ASSERT_NE(pImport, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Creating the ROIs may already have marked the datasets as modified. Clearing the flags
        // lets the check after the click see the effect of the import alone.
        for (int i = 0; i < 3; ++i)
            dataset(i)->setModified(false);
        // A successful import leaves the button disabled and a disabled button ignores click(), so
        // every case starts from an enabled one.
        pImport->setEnabled(true);
        // Lives until the end of the pass and then empties the list, so each case sees just its
        // own identifiers and the list is empty again after the loop.
        ScannedIDs ids(c.nIDs);
        ModalScript script;
        // The answer has to be queued before the click, since the click does not return while the
        // warning is open. The two checks after it catch both a warning that never came and one
        // that was not expected.
        if (c.pWarning)
            script.then(pressOk());
        pImport->click();
        EXPECT_EQ(script.unused(), 0);
        EXPECT_EQ(script.messages(), c.pWarning ? QStringList{QString::fromLatin1(c.pWarning)} : QStringList());
        for (int i = 0; i < 2; ++i) {
            // The counter restarts for each dataset because the same identifiers are handed out
            // again: dataset 0 expects CHIP1001 and CHIP1002, dataset 1 expects CHIP1001 to
            // CHIP1003.
            int k = 0;
            for (CROIBase* pROI : dataset(i)->roiManager()->getROIObjectList()) {
                const QString strChip = pROI->getSubjectROI()->getScannedChipSubjectID();
                EXPECT_EQ(strChip, c.pWarning ? QString() : QStringLiteral("CHIP%1").arg(1001 + k)) << i << " " << k;
                ++k;
            }
            EXPECT_EQ(dataset(i)->isModified(), !c.pWarning) << i;
        }
        EXPECT_EQ(pImport->isEnabled(), c.pWarning != nullptr);
    }
    // The identifiers are not used up.
    EXPECT_TRUE(CHXUtilityFns::getScannedChipIDs().isEmpty());
}

TEST_F(SequenceRois, AutoSubjectROIs_FiducialsWhereFound_AutoAllWhenNowhere)
{
    struct Case {
        const char* name;
        QStringList trays; ///< the clicks whose photograph shows the tray
        int nFromFiducials;
        int nAutoAll;
        const char* pWarning;
    } cases[] = {
        {"in some photographs", {"FID02"}, 1, 0,
         "The Kestrune fiducials could not be found in one or more photographs. Those images will not have subject ROIs."},
        {"in every photograph", {"FID01", "FID02"}, 2, 0, nullptr},
        {"in none", {}, 0, 1,
         "The Kestrune fiducials could not be found in the photographs. Subject ROIs have been created using the "
         "\"Auto All\" option for the sequence."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SequenceSpec spec;
        // The position of the case in the array makes the ID unique, FIDSEQ0 to FIDSEQ2. This
        // works because c is a reference into the array and not a copy.
        spec.strID = QStringLiteral("FIDSEQ") + QString::number(&c - cases);
        // These names must match the entries in trays: they form the photograph's path in open()
        // and are compared with the click number of each reported dataset.
        for (const char* pszClick : {"FID01", "FID02"})
            spec.lstClicks.append(trayClick(QLatin1String(pszClick)));
        m_lstTrayClicks = c.trays;
        // Called by hand because the previous pass added a subject ROI to its first dataset, and
        // the flags must be cleared before that sequence closes. In the first pass there is no
        // sequence and it does nothing.
        TearDown();
        m_opened.close();
        open(spec);
        QToolButton* pAuto = m_pWindow->getAutoSubjectROIsButton();
        ASSERT_NE(pAuto, nullptr);
        EXPECT_TRUE(pAuto->isEnabled()) << "photographs and no subject ROI";

        QList<CHXSDataset*> lstFromFiducials;
        // Connected again in each pass because the sequence was reopened. The slot collects the
        // datasets whose tray was found, and each report must carry six centres.
        QObject::connect(m_pWindow, &CHXSSequenceWindow::signalSeqWndCreateSubjectROIsFromFiducials, m_pWindow,
                         [&](std::vector<Coord2d> vecCentres, CHXSDataset* pDataset) {
                             EXPECT_EQ(vecCentres.size(), 6u);
                             lstFromFiducials << pDataset;
                         });
        QSignalSpy autoAll(m_pWindow, SIGNAL(signalSeqWndAutoSubjectROIClicked()));
        ModalScript script;
        if (c.pWarning)
            script.then(pressOk());
        pAuto->click();
        EXPECT_EQ(script.unused(), 0);
        EXPECT_EQ(script.messages(), c.pWarning ? QStringList{QString::fromLatin1(c.pWarning)} : QStringList());
        EXPECT_EQ(lstFromFiducials.size(), c.nFromFiducials);
        for (CHXSDataset* pDataset : lstFromFiducials)
            EXPECT_TRUE(c.trays.contains(pDataset->getClickNumber()));
        EXPECT_EQ(autoAll.count(), c.nAutoAll);

        // A subject ROI in any dataset turns the button off.
        addROI(dataset(0), kSubjectRect, 20);
        // The ROI went straight into the manager, so the window is asked explicitly to work out
        // the button's state again.
        m_pWindow->updateAutoSubjectROIButton();
        EXPECT_FALSE(pAuto->isEnabled());
    }
}

TEST_F(SequenceRois, SetMeasurments_UnitsBoxFollowsTheState)
{
    openThree(QStringLiteral("ROIUNITS"), true);
    QComboBox* pUnits = m_pWindow->getUnitsComboBox();
    ASSERT_NE(pUnits, nullptr);
    ASSERT_GE(pUnits->count(), 2);
    // Item 1 is the unit to switch to and item 0 the starting point, which is why the box must
    // offer at least two units.
    const QString strOther = pUnits->itemText(1);
    pUnits->setCurrentIndex(0);
    const QString strFirst = pUnits->currentText();

    // State 1 (and any other) changes nothing.
    pUnits->setEnabled(false);
    m_pWindow->setMeasurments(strOther, QString(), 1, true);
    EXPECT_FALSE(pUnits->isEnabled());
    EXPECT_EQ(pUnits->currentText(), strFirst);

    // State 2: enabled on request, the unit chosen and applied to every thumbnail's dataset.
    m_pWindow->setMeasurments(strOther, QString(), 2, true);
    EXPECT_TRUE(pUnits->isEnabled());
    EXPECT_EQ(pUnits->currentText(), strOther);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(int(dataset(i)->getUnit()), m_pWindow->mapTextToUnitType(strOther)) << i;
    // A unit the box does not offer selects nothing; disabling is honoured.
    m_pWindow->setMeasurments(QStringLiteral("Furlongs"), QString(), 2, false);
    EXPECT_FALSE(pUnits->isEnabled());
    EXPECT_EQ(pUnits->currentText(), strOther);

    // State 0: enabled for a sequence with units of its own.
    m_pWindow->setMeasurments(QString(), QString(), 0, false);
    EXPECT_TRUE(pUnits->isEnabled());
}
