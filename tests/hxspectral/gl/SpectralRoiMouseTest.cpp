// The user's ROI in the image window of the first filter image after Analyze, under an X server:
// it is still picked and dragged by the mouse, and editing it keeps the unsaved result row; and the
// sequence window closed while Analyze works.

#include "palette/CHXSSPIPalette.h"

#include "GlTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "HXSpectralGenerator.h"
#include "SequenceFixture.h"
#include "hxtest/TestMain.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtest/WindowSystemInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <functional>
#include <memory>

using hxgltest::drag;
using hxgltest::sendMouse;

namespace {

constexpr long kMeasurementCircle = 0x10000001L;

// The widget position (y from the top) of the fraction (fx, fy) of the image viewport (fy from
// its bottom).
QPointF inImage(const CHXSImageView& view, double fx, double fy)
{
    const tag_hxscord r = view.getImageRect();
    return QPointF(r.x1 + fx * r.x2, view.height() - (r.y1 + fy * r.y2));
}

void click(QWidget& view, QPointF pos)
{
    sendMouse(view, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
    sendMouse(view, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// Answers every message box that comes up with \a button while the guard lives, and keeps its text.
class BoxAnswer {
public:
    explicit BoxAnswer(QMessageBox::StandardButton button)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_texts << box->text();
                if (QAbstractButton* b = box->button(button))
                    b->click();
                else
                    box->reject();
            }
        });
        m_timer.start();
    }
    QStringList texts() const { return m_texts; }

private:
    QTimer m_timer;
    QStringList m_texts;
};

class SpectralRoiMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid() && m_data.isValid());
        hxformats::setApplicationSupportRoot(m_root.path());
        installLibrary();
        CHXPreference::getSettings()->getCustomizeInfo()->m_bAdvancedOption = true;
        hxacqgen::PlanarSpectralSpec truth;
        truth.strClickPrefix = QStringLiteral("SPI20250303140500");
        truth.nSize = 64;
        QVector<double> fluxes;
        ASSERT_TRUE(hxacqgen::planarSpectralFluxes(truth, fluxes));
        QList<hxacqgen::AcquisitionSpec> members;
        for (int i = 0; i < truth.lstFilters.size(); ++i) {
            hxacqgen::AcquisitionSpec spec;
            spec.strClickNumber = QStringLiteral("%1_%2").arg(truth.strClickPrefix).arg(i + 1);
            spec.nSize = truth.nSize;
            spec.strSpectralFilter = QString::number(truth.lstFilters.at(i));
            spec.vecLuminescentCounts = hxacqgen::planarSpotCounts(truth.nSize, fluxes.at(i));
            members << spec;
        }
        const QString folder = hxacqgen::writeSequence(m_data.path(), QStringLiteral("SPISEQ"), members);
        ASSERT_FALSE(folder.isEmpty());
        ASSERT_EQ(m_opened.open(folder + QLatin1Char('/')), HXS_NO_PROBLEM);
        m_palette = std::make_unique<CHXSSPIPalette>(nullptr, nullptr, false, Qt::WindowFlags());
        // The images open in counts: the run switches the sequence to radiance as the application
        // does, through the sequence window.
        QObject::connect(m_palette.get(), &CHXSSPIPalette::changeSequenceWindowUnit, [this](const QString&, EDISPLAYUNIT eUnit) {
            m_opened.pWindow->changeSeqWindowUnit(eUnit);
        });
        QObject::connect(m_palette.get(), &CHXSSPIPalette::updateROIMeasurements, [this](bool bAll, bool) {
            CRoiMeasurementManager::getRoiMeasurementManager()->startMeasurement();
            for (CHXSDataset* d : m_opened.pSequence->getDatasets())
                d->MeasureROIAndMakeMeasRecords(bAll);
        });
        m_palette->show();
        m_palette->onSequenceAdded(m_opened.pSequence);
        m_palette->onSequenceChanged(m_opened.pSequence);

        // The sequence window shown; a double click on the first thumbnail opens the first filter
        // image in its own window, made as the workspace makes it.
        hxtest::serveMemberWindows(m_opened.pWindow);
        m_opened.pWindow->resize(700, 500);
        ASSERT_TRUE(hxgltest::showAndWait(*m_opened.pWindow));
        const QPoint thumbnail = hxtest::pointOnThumbnail(m_opened.pWindow->getSequenceView(), 0);
        ASSERT_GE(thumbnail.x(), 0);
        QTest::mouseDClick(m_opened.pWindow->getSequenceView(), Qt::LeftButton, Qt::NoModifier, thumbnail);
        m_pWindow = CHXSImageWindow::getImageWindow(member(0));
        ASSERT_NE(m_pWindow, nullptr);
        m_pWindow->resize(600, 600);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow));
        m_pView = m_pWindow->getImageView();
        ASSERT_NE(m_pView, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pView));
        m_pView->grabFramebuffer();
        CHXSChildWindow::setActiveChildWnd(m_pWindow);
        // The application's relays of every ROI change to the palette: a changed ROI list
        // (creation, removal, an edit in ROI Properties) reaches it as a possible deletion and as
        // a new ROI list.
        for (CHXSDataset* d : m_opened.pSequence->getDatasets()) {
            QObject::connect(d->roiManager(), &CROIManager::signalInformROIChanged, m_palette.get(), [this] {
                m_palette->onSignalROIDeleted();
                m_palette->onNewROICreate();
            });
            QObject::connect(d->roiManager(), &CROIManager::signalOnDeleteROI, m_palette.get(), [this](QStringList*, const QString*) {
                m_palette->onSignalROIDeleted();
                m_palette->onNewROICreate();
            });
        }
    }
    void TearDown() override
    {
        CHXSChildWindow::setActiveChildWnd(nullptr);
        m_palette.reset();
        for (CHXSDataset* d : m_opened.pSequence ? m_opened.pSequence->getDatasets() : QList<CHXSDataset*>())
            if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(d)) {
                CHXSImageWindow::m_oDatasetWindowMap.remove(d);
                d->setModified(false);
                pWindow->setIsClosing(true);
                delete pWindow;
            }
        for (CHXSDataset* d : m_opened.pSequence ? m_opened.pSequence->getDatasets() : QList<CHXSDataset*>())
            CRoiMeasurementManager::getRoiMeasurementManager()->onDatasetClose(d->getClickNumber());
        m_opened.close();
        CHXPreference::getSettings()->getCustomizeInfo()->m_bAdvancedOption = false;
        hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot());
    }

    void installLibrary()
    {
        const QString source = QStringLiteral(HX_TEST_SOURCE_DIR "/../../../data/opticaldata/Optical_Spectral/");
        CHXSDatabaseFileWriter writer;
        for (const char* name : {"OptProp-Muscle.txt", "Spectrum-Firefly.txt"})
            ASSERT_TRUE(writer.addFile(source + QLatin1String(name))) << name;
        const QString library = hxformats::companyFolder() + QStringLiteral("/database/");
        ASSERT_TRUE(QDir().mkpath(library));
        ASSERT_TRUE(writer.openFile(library + QStringLiteral("Optical_Spectral.hxz")));
        ASSERT_TRUE(writer.writeCompressedBuffers());
        ASSERT_TRUE(writer.closeFile());
    }

    CHXSDataset* member(int i) { return m_opened.pSequence->getDataset(m_opened.pSequence->getClickNumbers().at(i)); }
    CROIManager* rois() { return member(0)->roiManager(); }

    // A circle drawn by the mouse over the middle of the image, as the ROI tools' circle does.
    CROIBase* drawCircle()
    {
        m_pView->startFreeDraw(int(kMeasurementCircle));
        drag(*m_pView, inImage(*m_pView, 0.3, 0.3), inImage(*m_pView, 0.7, 0.7));
        QList<CROIBase*> lst;
        QStringList names;
        rois()->getAllROINames(&names);
        rois()->getROIs(names, lst);
        return lst.value(0, nullptr);
    }

    void analyse()
    {
        m_palette->m_plblROI->setText(QStringLiteral("ROI 1"));
        m_palette->m_pImageLabel->setText(QStringLiteral("Imageset : ") + member(0)->getClickNumber());
        m_palette->m_pSeqWavelengthsLV->selectAll();
        BoxAnswer answer(QMessageBox::No);
        m_palette->onClickAnalyseROI();
        m_boxTexts = answer.texts();
    }

    QTemporaryDir m_root;
    QTemporaryDir m_data;
    hxtest::OpenedSequence m_opened;
    std::unique_ptr<CHXSSPIPalette> m_palette;
    CHXSImageWindow* m_pWindow = nullptr;
    CHXSImageView* m_pView = nullptr;
    QStringList m_boxTexts;
};

} // namespace

TEST_F(SpectralRoiMouse, AfterAnalyze_ROIPickedAndDraggedByTheMouse)
{
    CROIBase* pROI = drawCircle();
    ASSERT_NE(pROI, nullptr);
    ASSERT_EQ(pROI->getROIName(), QStringLiteral("ROI 1"));
    rois()->deselectAllObjects();
    // Before the run a press on the outline picks it.
    click(*m_pView, inImage(*m_pView, 0.3, 0.5));
    ASSERT_EQ(rois()->getSelectedROI(), pROI);
    rois()->deselectAllObjects();

    ASSERT_EQ(member(0)->getUnit(), HXS_UNIT_COUNTS);
    analyse();
    EXPECT_EQ(member(0)->getUnit(), HXS_UNIT_RADIANCE);
    EXPECT_TRUE(m_boxTexts.isEmpty()) << m_boxTexts.join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(m_palette->m_pSpectralResultsLV->topLevelItemCount(), 1);
    ASSERT_EQ(rois()->roiCount(), 1);
    ASSERT_EQ(rois()->getROIObjectList().first(), pROI);
    m_pView->grabFramebuffer();

    rois()->deselectAllObjects();
    // A press on each side of its outline picks it.
    for (QPointF f : {QPointF(0.3, 0.5), QPointF(0.7, 0.5), QPointF(0.5, 0.3), QPointF(0.5, 0.7)}) {
        rois()->deselectAllObjects();
        click(*m_pView, inImage(*m_pView, f.x(), f.y()));
        EXPECT_EQ(rois()->getSelectedROI(), pROI) << f.x() << ", " << f.y();
    }
    rois()->deselectAllObjects();
    click(*m_pView, inImage(*m_pView, 0.3, 0.5));
    EXPECT_EQ(rois()->getSelectedROI(), pROI);
    EXPECT_TRUE(pROI->isSelected());

    double x0 = 0, y0 = 0;
    pROI->getCenterPos(x0, y0);
    drag(*m_pView, inImage(*m_pView, 0.3, 0.5), inImage(*m_pView, 0.4, 0.5));
    double x1 = 0, y1 = 0;
    pROI->getCenterPos(x1, y1);
    EXPECT_GT(x1, x0) << "the ROI was not dragged";
    EXPECT_EQ(rois()->getSelectedROI(), pROI);
}

TEST_F(SpectralRoiMouse, AfterAnalyze_ROIEditedInROIProperties_UnsavedResultRowKept)
{
    CROIBase* pROI = drawCircle();
    ASSERT_NE(pROI, nullptr);
    analyse();
    ASSERT_EQ(m_palette->m_pSpectralResultsLV->topLevelItemCount(), 1);
    const QString strRow = m_palette->m_pSpectralResultsLV->topLevelItem(0)->text(1);
    const QString strSequence = m_opened.pSequence->getSequenceID();

    // ROI Properties changes the selected ROI through the active window, then tells the
    // application that the ROIs changed, which reaches the palette as a possible deletion.
    rois()->selectROI(pROI, false);
    double w0 = 0, h0 = 0;
    pROI->getSize(w0, h0);
    m_pWindow->updateWidth(w0 * 1.5);
    m_palette->onSignalROIDeleted();
    m_palette->onNewROICreate();
    double w1 = 0, h1 = 0;
    pROI->getSize(w1, h1);
    EXPECT_NE(w1, w0);

    ASSERT_EQ(m_palette->m_pSpectralResultsLV->topLevelItemCount(), 1) << "the unsaved result row was emptied";
    EXPECT_EQ(m_palette->m_pSpectralResultsLV->topLevelItem(0)->text(0), QStringLiteral("ROI 1"));
    EXPECT_EQ(m_palette->m_pSpectralResultsLV->topLevelItem(0)->text(1), strRow);
    EXPECT_FALSE(m_palette->getSpectralResultsManager()->getSpecInfoItem(strSequence, QStringLiteral("ROI 1"), nullptr, false).isNull());
    EXPECT_TRUE(m_palette->getSpectralResultsManager()->getModifiedStatus(strSequence));
    // The kept result can still be saved.
    EXPECT_TRUE(m_palette->m_pSaveResultsBtn->isEnabled());

    // The ROI deleted: its result goes with it, as before.
    rois()->selectROI(pROI, false);
    rois()->removeROIObject();
    m_palette->onSignalROIDeleted();
    EXPECT_EQ(m_palette->m_pSpectralResultsLV->topLevelItemCount(), 0);
    EXPECT_FALSE(m_palette->m_pSaveResultsBtn->isEnabled());
    EXPECT_TRUE(m_palette->getSpectralResultsManager()->getSpecInfoItem(strSequence, QStringLiteral("ROI 1"), nullptr, false).isNull());
}

// Analyze puts the filter images into radiance with the events served before it reads them, and
// reads the image set and every member until its last ROI. The sequence window closed at that turn
// stays open: the run holds closing until it has ended, so the window system's close given to the
// window at once is refused, and so is the window manager's close, as the user's click gives it,
// which waits through that turn with the user's input and reaches the window at the run's next
// turn. Each way the run makes its result; once it has ended the window closes.
TEST_F(SpectralRoiMouse, Analyze_SequenceWindowClosedAtTheFirstTurn_RunEndsWithItsSequence)
{
    CROIBase* pROI = drawCircle();
    ASSERT_NE(pROI, nullptr);
    /// Counts the close events the sequence window is given.
    struct CloseCount : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            n += pEvent->type() == QEvent::Close ? 1 : 0;
            return false;
        }
    } oCloses;
    m_opened.pWindow->installEventFilter(&oCloses);
    const struct {
        const char* pszRoad;
        std::function<bool(CHXSSequenceWindow*)> fAct;
    } roads[] = {
        {"the window system's close, given at once",
         [](CHXSSequenceWindow* pWindow) {
             pWindow->windowHandle()->close();
             return true;
         }},
        {"the window manager's close, as the user's click gives it",
         [](CHXSSequenceWindow* pWindow) { return hxtest::closeAsTheWindowManager(pWindow); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.pszRoad);
        // The images in counts: the run puts them into radiance first.
        m_opened.pWindow->changeSeqWindowUnit(HXS_UNIT_COUNTS);
        ASSERT_EQ(member(0)->getUnit(), HXS_UNIT_COUNTS);
        m_palette->m_pSpectralResultsLV->clear();
        const int nBefore = oCloses.n;
        bool bActed = false;
        hxtoolkit::setEventTurnHook([&] {
            if (bActed)
                return;
            bActed = true;
            EXPECT_TRUE(road.fAct(m_opened.pWindow)) << "the action did not reach the program";
        });
        analyse();
        hxtoolkit::setEventTurnHook({});
        ASSERT_TRUE(bActed) << "the run served no events";
        ASSERT_NE(m_opened.pWindow->getSequenceDataset(), nullptr) << "the sequence closed under the run";
        EXPECT_EQ(member(0)->getUnit(), HXS_UNIT_RADIANCE);
        EXPECT_EQ(m_palette->m_pSpectralResultsLV->topLevelItemCount(), 1);
        EXPECT_EQ(oCloses.n - nBefore, 1) << "the close did not reach the window while the run worked";
    }
    m_opened.pWindow->removeEventFilter(&oCloses);
    m_pWindow = nullptr;
    m_pView = nullptr;
    // Once the run has ended the window closes; its unsaved changes are dropped at its question.
    BoxAnswer answer(QMessageBox::No);
    EXPECT_TRUE(m_opened.closeWindow()) << "the window did not close once the run had ended";
}
