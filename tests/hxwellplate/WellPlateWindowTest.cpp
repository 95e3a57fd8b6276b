// The well-plate window on a generated luminescent acquisition: a 6 x 4 grid measured through
// the real ROI measurement, sample and background wells, the fit, the result table; then the
// result saved with the data and loaded back, and saved in the archive and loaded back.

#include "window/CHXSDBResultsTabControl.h"
#include "window/CHXSTableWidget.h"
#include "window/CHXSWellPlateQuantWnd.h"
#include "hxtest/TestMain.h"
#include "WellPlateWindowAccess.h"

#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/util/PLPaths.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"
#include "hximage/CILImage.h"

#include "hxtest/FileSizeLimit.h"
#include "hxtest/HostileResultEntries.h"
#include "hxtest/RefusedMenuNames.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdint>
#include <vector>
#include <csignal>
#include <memory>

#include <sys/resource.h>

namespace {

const QString kClick = QStringLiteral("WPQ20250303140509");

// Answers every message box that comes up with \a button while the guard lives.
class BoxAnswer {
public:
    explicit BoxAnswer(QMessageBox::StandardButton button)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++m_count;
                m_texts << box->text();
                const QCursor* pCursor = QApplication::overrideCursor();
                m_cursors << (pCursor ? int(pCursor->shape()) : -1);
                if (QAbstractButton* b = box->button(button))
                    b->click();
                else
                    box->reject();
            }
        });
        m_timer.start();
    }
    int count() const { return m_count; }
    QStringList texts() const { return m_texts; }
    /// The application's override cursor shape while each box was up; -1 for none.
    QList<int> cursors() const { return m_cursors; }

private:
    QTimer m_timer;
    int m_count = 0;
    QStringList m_texts;
    QList<int> m_cursors;
};

using hxtest::FileSizeLimit;

QString firstFileOf(const QString& folder)
{
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.isEmpty() ? QString() : folder + QLatin1Char('/') + files.first();
}

class WellPlateWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        hxformats::setApplicationSupportRoot(m_root.path());
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = kClick;
        spec.nSize = 64;
        spec.nPlateColumns = 6;
        m_folder = hxacqgen::writeAcquisition(m_data.filePath(QStringLiteral("Données 实验")), spec);
        ASSERT_FALSE(m_folder.isEmpty());
        m_dataset = std::make_unique<CHXSDataset>();
        ASSERT_EQ(m_dataset->loadDataset(m_folder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
        CHXSDataset::addDataset(m_dataset.get());
        // Radiance, as the quantification switches an image window to it: the working image
        // corrected and calibrated.
        m_dataset->setUnit(HXS_UNIT_RADIANCE);
        m_dataset->updateCorrectionStatusForActiveImage();
        m_dataset->reCalibrateLuminImage(false);
        CROIManager* rois = m_dataset->roiManager();
        // A 6 x 4 grid as the image window makes one: centred, 80 % of the visible width.
        HXSCORD visible;
        visible.x1 = 0;
        visible.y1 = 362;
        visible.x2 = 362;
        visible.y2 = 0;
        rois->createMultipleROI(0x10000033L, 1, {1, 1}, visible, 1.0, visible);
        ASSERT_EQ(rois->roiCount(), 1);

        m_window = std::make_unique<CHXSWellPlateQuantWnd>(nullptr, "Well Plate Quantification Window", Qt::Window);
        ASSERT_TRUE(m_window->initWindow(kClick));
        m_window->show();
        WellPlateWindowAccess::setPlate(*m_window, QStringLiteral("ROI 1"), QStringLiteral("6 x 4 Grid"), 0, 4, 6);
    }
    void TearDown() override
    {
        m_window.reset();
        CRoiMeasurementManager::getRoiMeasurementManager()->onDatasetClose(kClick);
        if (m_dataset)
            CHXSDataset::removeDataset(m_dataset.get());
        hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot());
    }

    // Marks A1 : A3 as samples with the amounts, B1 : B3 as background, and quantifies (in
    // \a pWindow, else in the fixture's window).
    void quantify(const QStringList& amounts, CHXSWellPlateQuantWnd* pWindow = nullptr)
    {
        CHXSWellPlateQuantWnd* window = pWindow ? pWindow : m_window.get();
        Ui_CHXSWellPlateQuantWnd& f = window->form();
        CHXSTableWidget* t = window->plateTable();
        for (int c = 0; c < amounts.size(); ++c)
            t->item(0, c)->setText(amounts[c]);
        t->clearSelection();
        t->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, amounts.size() - 1), true);
        window->onClickMeasSetPosition();
        EXPECT_EQ(f.m_pMeaPositionLE->text(), QStringLiteral("A1 : A%1").arg(amounts.size()));
        f.m_pBkgCorrCB->setChecked(true);
        t->clearSelection();
        t->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 2), true);
        window->onClickBkgCorrSetPosition();
        EXPECT_EQ(f.m_pBkgCorrPosLE->text(), QStringLiteral("B1 : B3"));
        EXPECT_EQ(t->item(1, 1)->text(), QStringLiteral("Bkg"));
        window->onClickQuantify();
    }

    /// The total flux (photons/s) of a well of the plate's first column, from the written
    /// picture: the light of the grid's first cell above the read bias level, in the camera's
    /// radiance (exposure 1 s, binning 1, an open filter) over the pixel's area and 4π.
    double wellFlux() const
    {
        CILImage light;
        EXPECT_TRUE(light.LoadFromTIFFFile(m_folder + QStringLiteral("/luminescent.tif")));
        const auto* l = static_cast<const uint16_t*>(light.get_data());
        if (!l)
            return 0.0;
        // The first cell of the grid over the middle 80 % of the 64-pixel image: 6 columns, 4 rows.
        double counts = 0.0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (x + 0.5 >= 6.4 && x + 0.5 < 6.4 + 51.2 / 6 && y + 0.5 >= 6.4 && y + 0.5 < 6.4 + 51.2 / 4)
                    counts += double(l[y * 64 + x]) - 100.0;
        const double pixel = 12.5 / 64.0;
        return counts * hxacqgen::kCalibrationCoefficient * 4.0 * M_PI * pixel * pixel;
    }

    QTemporaryDir m_root;
    QTemporaryDir m_data;
    QString m_folder;
    std::unique_ptr<CHXSDataset> m_dataset;
    std::unique_ptr<CHXSWellPlateQuantWnd> m_window;
};

} // namespace

TEST_F(WellPlateWindowTest, InitWindow_LuminescentImage_ModeAndControls)
{
    Ui_CHXSWellPlateQuantWnd& f = m_window->form();
    EXPECT_EQ(m_window->quantMode(), 0);
    EXPECT_EQ(m_window->getTitleID(), kClick);
    EXPECT_FALSE(f.m_pFluorophoreTypeGB->isVisible());
    EXPECT_FALSE(f.m_pApplyToSeqCB->isVisible());
    EXPECT_EQ(f.m_pWPQSaveResultGB->title(), QStringLiteral("Image"));
    EXPECT_EQ(f.m_pClickNumCB->count(), 1);
    EXPECT_EQ(f.m_pClickNumCB->itemText(0), kClick);
    EXPECT_EQ(f.m_pResultTW->columnCount(), 2);
    EXPECT_EQ(f.m_pResultTW->horizontalHeaderItem(0)->text(), QStringLiteral("Emission\n[nm]"));
    EXPECT_EQ(f.m_pSavedDBResultsCB->itemText(0), QStringLiteral("WPQUANT_1(new)"));
    // Rows lettered A to D, columns numbered.
    EXPECT_EQ(m_window->plateTable()->verticalHeaderItem(3)->text(), QStringLiteral("D"));
    EXPECT_EQ(m_window->encodeRowColPos(3, 5), QStringLiteral("D6"));
    EXPECT_FALSE(m_window->initWindow(QStringLiteral("NOSUCHCLICK")));

    // Background wells over A1 to A3 with A2 holding 5; then over B1 to B3.
    CHXSTableWidget* t = m_window->plateTable();
    t->item(0, 1)->setText(QStringLiteral("5"));
    t->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 5), true);
    m_window->onClickMeasSetPosition();
    f.m_pBkgCorrCB->setChecked(true);
    t->clearSelection();
    t->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 2), true);
    m_window->onClickBkgCorrSetPosition();
    EXPECT_EQ(t->item(0, 0)->text(), QStringLiteral("Bkg"));
    EXPECT_EQ(t->item(0, 1)->text(), QStringLiteral("5"));
    t->clearSelection();
    t->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 2), true);
    m_window->onClickBkgCorrSetPosition();
    EXPECT_EQ(t->item(0, 0)->text(), QString());
    EXPECT_EQ(t->item(0, 2)->text(), QString());
    EXPECT_EQ(t->item(1, 0)->text(), QStringLiteral("Bkg"));
    EXPECT_EQ(t->item(0, 1)->text(), QStringLiteral("5"));
    f.m_pBkgCorrCB->setChecked(false);
    EXPECT_TRUE(f.m_pBkgCorrPosLE->text().isEmpty());
    EXPECT_EQ(t->item(1, 0)->text(), QStringLiteral("Bkg"));
}

TEST_F(WellPlateWindowTest, Quantify_SaveWithDataThenLoad_SameRecords)
{
    BoxAnswer answer(QMessageBox::Yes);
    quantify({QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")});
    ASSERT_EQ(m_window->quantResults().size(), 1) << answer.texts().join(QStringLiteral(" | ")).toStdString();
    const SQuantifyInfo first = m_window->quantResults().first();
    EXPECT_EQ(first.m_strClickNumber, kClick);
    EXPECT_EQ(first.m_strROIID, QStringLiteral("ROI 1"));
    EXPECT_EQ(first.m_vecDilutionValues, QVector<float>({1000.0f, 2000.0f, 4000.0f}));
    // The wells of columns 1 to 3 hold w, 2 w and 3 w; the background wells B1 to B3 the same, so
    // their mean 2 w leaves -w, 0 and w.
    const double w = wellFlux();
    ASSERT_EQ(first.m_vecROIValues.size(), 3);
    EXPECT_NEAR(first.m_vecROIValues[0], -w, w * 2e-3);
    EXPECT_NEAR(first.m_vecROIValues[1], 0.0, w * 2e-3);
    EXPECT_NEAR(first.m_vecROIValues[2], w, w * 2e-3);
    // The fit with equal errors in both coordinates is the orthogonal (total least squares) line
    // through the points, computed here on its own; the published routine finds the line's angle
    // to 1e-3 of it.
    const std::vector<double> x{1000.0, 2000.0, 4000.0};
    const std::vector<double> y(first.m_vecROIValues.cbegin(), first.m_vecROIValues.cend());
    const double mx = (x[0] + x[1] + x[2]) / 3.0, my = (y[0] + y[1] + y[2]) / 3.0;
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (size_t i = 0; i < 3; ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    const double slope = (syy - sxx + std::sqrt((syy - sxx) * (syy - sxx) + 4.0 * sxy * sxy)) / (2.0 * sxy);
    const double intercept = my - slope * mx;
    EXPECT_NEAR(first.m_fSlope, slope, std::fabs(slope) * 2e-3);
    ASSERT_EQ(first.m_vecFitROIValues.size(), 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(first.m_vecFitROIValues[int(i)], slope * x[i] + intercept,
                    2e-3 * (std::fabs(slope) * x[i] + std::fabs(intercept)))
            << i;
    Ui_CHXSWellPlateQuantWnd& f = m_window->form();
    EXPECT_EQ(f.m_pResultTW->rowCount(), 1);
    EXPECT_EQ(f.m_pResultTableTitleLB->text(), QStringLiteral("Well Plate Quantification Results : (Unsaved)"));
    EXPECT_TRUE(m_window->resultsTabControl()->getResultModifiedFlag());
    EXPECT_EQ(m_window->quantPlot()->getNumberOfPlots(), 2);

    // Save under a typed name: the index and the result file appear in the click's XML folder.
    f.m_pSavedResultsCB->setEditText(QStringLiteral("Run A"));
    m_window->onClickSaveResultToSequence();
    const QString xml = m_folder + QStringLiteral("/XML");
    const QByteArray index = hxtest::readFile(xml + QStringLiteral("/WpQuant.txt"));
    ASSERT_FALSE(index.isEmpty());
    EXPECT_TRUE(index.contains("*** WPQUANT 1:")) << index.toStdString();
    EXPECT_TRUE(index.contains("MenuName:\tRun A\nFileName:\tWpQuantResults/WpQuant--")) << index.toStdString();
    const QStringList files = QDir(xml + QStringLiteral("/WpQuantResults")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("WpQuant--")));
    EXPECT_FALSE(m_window->resultsTabControl()->getResultModifiedFlag());

    // A second save under the same name in the same second overwrites into a new file name and
    // removes the old file.
    f.m_pSavedResultsCB->setEditText(QStringLiteral("run a"));
    m_window->onClickSaveResultToSequence();
    const QStringList after = QDir(xml + QStringLiteral("/WpQuantResults")).entryList(QDir::Files);
    ASSERT_EQ(after.size(), 1);
    EXPECT_NE(after.first(), files.first());

    // Load it back into a fresh window: the same records, four significant digits.
    m_window->onMenuSelectAllClicked();
    auto second = std::make_unique<CHXSWellPlateQuantWnd>(nullptr, "second", Qt::Window);
    ASSERT_TRUE(second->initWindow(kClick));
    second->form().m_pSavedResultsCB->setEditText(QStringLiteral("Run A"));
    second->onClickLoadResultFromSequence();
    ASSERT_EQ(second->quantResults().size(), 1) << answer.texts().join(QStringLiteral(" | ")).toStdString()
                                                << hxtest::readFile(xml + QStringLiteral("/WpQuant.txt")).toStdString();
    const SQuantifyInfo back = second->quantResults().first();
    EXPECT_EQ(back.m_strVersion, QStringLiteral("4.8.4"));
    EXPECT_EQ(back.m_vecDilutionValues, first.m_vecDilutionValues);
    ASSERT_EQ(back.m_vecROIValues.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(back.m_vecROIValues[i], first.m_vecROIValues[i], std::fabs(first.m_vecROIValues[i]) * 1e-3 + 1e-6);
    EXPECT_EQ(second->form().m_pResultTW->item(0, 0)->text(), f.m_pResultTW->item(0, 0)->text());

    // Delete: the index entry goes first, then the file.
    second->onClickDeleteResultFromSequence();
    EXPECT_TRUE(QDir(xml + QStringLiteral("/WpQuantResults")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(hxtest::readFile(xml + QStringLiteral("/WpQuant.txt")).contains("Run A"));
}

TEST_F(WellPlateWindowTest, HostileIndexEntries_LoadAndDeleteTouchNothingOutsideAndKeepTheIndex)
{
    BoxAnswer answer(QMessageBox::Yes);
    const QString xml = m_folder + QStringLiteral("/XML");
    const hxtest::HostileResultEntries targets(xml, QStringLiteral("WpQuantResults"));
    const QString index = xml + QStringLiteral("/WpQuant.txt");
    Ui_CHXSWellPlateQuantWnd& f = m_window->form();
    for (const hxtest::HostileResultEntries::Entry& e : targets.table()) {
        SCOPED_TRACE(e.what);
        const QByteArray text = hxtest::HostileResultEntries::indexText(QStringLiteral("WPQUANT"), QStringLiteral("Hostile"), e.stored);
        hxtest::HostileResultEntries::write(index, text);
        f.m_pSavedResultsCB->setEditText(QStringLiteral("Hostile"));
        m_window->onClickLoadResultFromSequence();
        EXPECT_TRUE(answer.texts().last().endsWith(QStringLiteral(", is not valid"))) << answer.texts().last().toStdString();
        EXPECT_TRUE(m_window->quantResults().isEmpty());
        EXPECT_EQ(hxtest::HostileResultEntries::read(index), text);
        f.m_pSavedResultsCB->setEditText(QStringLiteral("Hostile"));
        m_window->onClickDeleteResultFromSequence();
        EXPECT_TRUE(targets.targetsIntact());
        if (!e.missingFile) {
            EXPECT_EQ(hxtest::HostileResultEntries::read(index), text);
        }
    }
}

TEST_F(WellPlateWindowTest, Quantify_RefusedSeries_ShownResultsKept)
{
    BoxAnswer answer(QMessageBox::Yes);
    quantify({QStringLiteral("1000"), QStringLiteral("2000")});
    EXPECT_TRUE(m_window->quantResults().isEmpty());
    EXPECT_TRUE(answer.texts().join(QStringLiteral("|")).contains(QStringLiteral("atleast 3 values")));

    // After a good run, a refused one leaves the shown result and its list as they were.
    m_window->plateTable()->item(0, 1)->setText(QString());
    quantify({QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")});
    ASSERT_EQ(m_window->quantResults().size(), 1);
    const QVector<float> shown = m_window->quantResults().first().m_vecROIValues;
    quantify({QStringLiteral("1000"), QStringLiteral("2000")});
    ASSERT_EQ(m_window->quantResults().size(), 1);
    EXPECT_EQ(m_window->quantResults().first().m_vecROIValues, shown);
    EXPECT_EQ(m_window->form().m_pResultTW->rowCount(), 1);
    EXPECT_TRUE(answer.texts().join(QStringLiteral("|")).contains(QStringLiteral("atleast 3 values")));
    // A sample cell holding "Bkg" or nothing reads as no amount.
    quantify({QStringLiteral("1000"), QString(), QStringLiteral("4000")});
    EXPECT_EQ(m_window->quantResults().size(), 1);
    EXPECT_TRUE(answer.texts().join(QStringLiteral("|")).contains(QStringLiteral("well concentration value")));
}

// A refused quantification shows its reason under the normal cursor: the wait cursor of the run
// is gone before the box comes up, and nothing of it is left once the run has ended.
TEST_F(WellPlateWindowTest, Quantify_Refused_BoxShownWithoutTheWaitCursor)
{
    struct Case {
        const char* what;
        QString gridLabel;
        QStringList amounts;
        QString reason;
    };
    const QList<Case> cases{
        {"two sample wells", QStringLiteral("ROI 1"), {QStringLiteral("1000"), QStringLiteral("2000")},
         QStringLiteral("atleast 3 values")},
        {"an empty sample cell", QStringLiteral("ROI 1"), {QStringLiteral("1000"), QString(), QStringLiteral("4000")},
         QStringLiteral("well concentration value")},
        {"no such grid", QStringLiteral("ROI 9"), {QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")},
         QStringLiteral("Unable to find the required Grid ROI: ROI 9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WellPlateWindowAccess::setPlate(*m_window, c.gridLabel, QStringLiteral("6 x 4 Grid"), 0, 4, 6);
        BoxAnswer answer(QMessageBox::Ok);
        quantify(c.amounts);
        ASSERT_EQ(answer.texts().size(), 1) << answer.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(answer.texts().first().contains(c.reason)) << answer.texts().first().toStdString();
        EXPECT_EQ(answer.cursors(), QList<int>{-1});
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(m_window->quantResults().isEmpty());
    }
    // A run that goes through leaves no cursor behind either.
    WellPlateWindowAccess::setPlate(*m_window, QStringLiteral("ROI 1"), QStringLiteral("6 x 4 Grid"), 0, 4, 6);
    BoxAnswer answer(QMessageBox::Ok);
    quantify({QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")});
    EXPECT_EQ(m_window->quantResults().size(), 1);
    EXPECT_TRUE(answer.texts().isEmpty()) << answer.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A plate acquisition whose camera record lacks the calibration coefficient cannot be shown in
// radiance: its image window stays in counts, and the quantification, which needs photons, is
// refused with the box saying so rather than run on counts.
TEST_F(WellPlateWindowTest, Quantify_ImageWithoutCalibrationCoefficient_RefusedNotRunOnCounts)
{
    const QString click = QStringLiteral("WPQ20250303140510");
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = click;
    spec.nSize = 64;
    spec.nPlateColumns = 6;
    const QString folder = hxacqgen::writeAcquisition(m_data.filePath(QStringLiteral("uncalibrated")), spec);
    ASSERT_FALSE(folder.isEmpty());
    {
        QFile record(folder + QStringLiteral("/ClickInfo.txt"));
        ASSERT_TRUE(record.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = record.readAll().split('\n');
        record.close();
        const int before = lines.size();
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QByteArray& line) { return line.startsWith("Coef C-ccd at FOV"); }),
                    lines.end());
        ASSERT_EQ(lines.size(), before - 1);
        ASSERT_TRUE(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
        record.write(lines.join('\n'));
    }
    auto dataset = std::make_unique<CHXSDataset>();
    ASSERT_EQ(dataset->loadDataset(folder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
    CHXSDataset::addDataset(dataset.get());
    HXSCORD visible;
    visible.x1 = 0;
    visible.y1 = 362;
    visible.x2 = 362;
    visible.y2 = 0;
    dataset->roiManager()->createMultipleROI(0x10000033L, 1, {1, 1}, visible, 1.0, visible);
    // The image window the quantification switches to radiance.
    auto* image = new CHXSImageWindow(dataset.get(), nullptr, "ImageWindow", Qt::Window);
    ASSERT_EQ(image->initInstance(), HXS_NO_PROBLEM);
    CHXSImageWindow::m_oDatasetWindowMap.insert(dataset.get(), image);
    image->show();
    ASSERT_TRUE(image->checkUnitsTypes(QStringLiteral("Radiance (Photons)")));
    {
        auto window = std::make_unique<CHXSWellPlateQuantWnd>(nullptr, "Well Plate Quantification Window", Qt::Window);
        ASSERT_TRUE(window->initWindow(click));
        window->show();
        WellPlateWindowAccess::setPlate(*window, QStringLiteral("ROI 1"), QStringLiteral("6 x 4 Grid"), 0, 4, 6);
        BoxAnswer answer(QMessageBox::Ok);
        quantify({QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")}, window.get());
        EXPECT_TRUE(window->quantResults().isEmpty());
        EXPECT_EQ(answer.texts(), QStringList{QStringLiteral("Photons unit is not available for this dataset.")});
        EXPECT_EQ(image->getUnitsType(), QStringLiteral("Counts"));
        EXPECT_EQ(dataset->getUnit(), HXS_UNIT_COUNTS);
    }
    CHXSImageWindow::m_oDatasetWindowMap.remove(dataset.get());
    delete image;
    CRoiMeasurementManager::getRoiMeasurementManager()->onDatasetClose(click);
    CHXSDataset::removeDataset(dataset.get());
}

TEST_F(WellPlateWindowTest, Archive_SaveLoadDelete_EntriesOfTheKind)
{
    BoxAnswer answer(QMessageBox::Yes);
    quantify({QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")});
    ASSERT_EQ(m_window->quantResults().size(), 1);
    int changes = 0;
    QObject::connect(m_window.get(), &CHXSWellPlateQuantWnd::databaseChanged, [&changes] { ++changes; });
    Ui_CHXSWellPlateQuantWnd& f = m_window->form();
    f.m_pSavedDBResultsCB->setEditText(QStringLiteral("Run1"));
    m_window->onClickSaveResultToDatabase();
    EXPECT_EQ(changes, 1);
    const QString archive = getHXPath(HX_DATABASE_PATH, true) + QStringLiteral("WPQuant.hxz");
    CHXSDatabaseFileReader reader;
    ASSERT_TRUE(reader.openFile(archive));
    QStringList names;
    reader.getFileNameList(names);
    EXPECT_EQ(names, QStringList({QStringLiteral("BL-Run1.txt")}));
    QString text;
    reader.readFileBuffer(QStringLiteral("BL-Run1.txt"), text);
    reader.closeFile();
    EXPECT_TRUE(text.startsWith(QStringLiteral("@4.8.4\n#") + kClick + QStringLiteral("\n$Cells\nEm[nm]\tTotalFlux/cell\n")))
        << text.toStdString();
    EXPECT_EQ(m_window->dbResultsTabControl()->getSavedMenuNames(), QStringList({QStringLiteral("Run1")}));

    // The exact-case lookup of Load misses "run1"; "Run1" loads the row back.
    const QByteArray before = hxtest::readFile(archive);
    f.m_pSavedDBResultsCB->setEditText(QStringLiteral("run1"));
    m_window->onClickLoadResultFromDatabase();
    EXPECT_TRUE(answer.texts().last().startsWith(QStringLiteral("Unable to load")));
    const QString shown = f.m_pResultTW->item(0, 1)->text();
    f.m_pSavedDBResultsCB->setEditText(QStringLiteral("Run1"));
    m_window->onClickLoadResultFromDatabase();
    EXPECT_EQ(f.m_pResultTableTitleLB->text(), QStringLiteral("Database : Run1"));
    ASSERT_EQ(f.m_pResultTW->rowCount(), 1);
    EXPECT_EQ(f.m_pResultTW->item(0, 1)->text().toFloat(), shown.toFloat());
    EXPECT_EQ(hxtest::readFile(archive), before);

    // A name with a path character is refused before any repack.
    f.m_pSavedDBResultsCB->setEditText(QStringLiteral("a/b"));
    m_window->onClickDeleteResultFromDatabase();
    EXPECT_EQ(hxtest::readFile(archive), before);

    f.m_pSavedDBResultsCB->setEditText(QStringLiteral("Run1"));
    m_window->onClickDeleteResultFromDatabase();
    EXPECT_EQ(changes, 2);
    ASSERT_TRUE(reader.openFile(archive));
    names.clear();
    reader.getFileNameList(names);
    reader.closeFile();
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(WellPlateWindowTest, ResultTable_ExportAndCopy_HeaderAndRows)
{
    BoxAnswer answer(QMessageBox::Yes);
    quantify({QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")});
    ASSERT_EQ(m_window->quantResults().size(), 1);
    QTableWidget* t = m_window->form().m_pResultTW;
    const QString flux = t->item(0, 1)->text();
    const QString emission = t->item(0, 0)->text();

    // CSV: each header with its line break made a blank, every value followed by a comma.
    QTemporaryDir out;
    const QString folder = out.filePath(QStringLiteral("Résultats 结果"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        QString typed;
        QString filter;
        QString written;
        QString sep;
    } cases[] = {
        {folder + "/plain", QStringLiteral("Csv(*.csv)"), folder + "/plain.csv", QStringLiteral(",")},
        {folder + "/upper.TXT", QStringLiteral("Csv(*.csv)"), folder + "/upper.TXT", QStringLiteral(" ")},
        {folder + "/other.dat", QStringLiteral("Csv(*.csv)"), QString(), QString()},
    };
    for (const Case& c : cases) {
        CHXSFileDialog::setSaveFileAnswer([&c](const QString&, const QString&, QString* selected) {
            if (selected)
                *selected = c.filter;
            return c.typed;
        });
        m_window->onMenuExportResultsClicked();
        CHXSFileDialog::setSaveFileAnswer(nullptr);
        if (c.written.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.typed)) << c.typed.toStdString();
            continue;
        }
        const QString expected = "Emission [nm]" + c.sep + "Total Flux/cell [p/s/cell]" + c.sep + "\n" + emission + c.sep
            + flux + c.sep + "\n\n";
        EXPECT_EQ(QString::fromUtf8(hxtest::readFile(c.written)), expected) << c.written.toStdString();
    }

    // Copy after Select All: the tab-separated block with one empty line after it.
    m_window->onMenuSelectAllClicked();
    m_window->onMenuCopyClicked();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "Emission [nm]\tTotal Flux/cell [p/s/cell]\t\n" + emission + "\t" + flux + "\t\n\n");

    // The plot's values to CSV: both lines with their points.
    const QString plotFile = folder + QStringLiteral("/plot.csv");
    CHXSFileDialog::setSaveFileAnswer([&plotFile](const QString&, const QString&, QString*) { return plotFile; });
    m_window->onClickExportData();
    CHXSFileDialog::setSaveFileAnswer(nullptr);
    const QString plot = QString::fromUtf8(hxtest::readFile(plotFile));
    EXPECT_TRUE(plot.contains(QStringLiteral("ROI vs well-plate population, \nX Values, Y Values, \n1000, "))) << plot.toStdString();
    EXPECT_TRUE(plot.contains(QStringLiteral("Linear Fit, "))) << plot.toStdString();
    EXPECT_TRUE(m_window->form().m_pExportQuantPlotsTB->isEnabled());
}

TEST_F(WellPlateWindowTest, Close_UnsavedResults_SavedOrDeclined)
{
    {
        BoxAnswer answer(QMessageBox::Yes);
        quantify({QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")});
    }
    ASSERT_TRUE(m_window->resultsTabControl()->getResultModifiedFlag());
    {
        // Yes saves under the automatic name.
        BoxAnswer answer(QMessageBox::Yes);
        m_window->close();
        EXPECT_EQ(answer.count(), 1);
    }
    EXPECT_FALSE(m_window->resultsTabControl()->getResultModifiedFlag());
    EXPECT_TRUE(hxtest::readFile(m_folder + QStringLiteral("/XML/WpQuant.txt")).contains("MenuName:\tWPQUANT_1"));

    // No leaves the unsaved state cleared without a file.
    m_window->show();
    {
        BoxAnswer answer(QMessageBox::Yes);
        quantify({QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")});
    }
    ASSERT_TRUE(m_window->resultsTabControl()->getResultModifiedFlag());
    {
        BoxAnswer answer(QMessageBox::No);
        m_window->close();
    }
    EXPECT_FALSE(m_window->resultsTabControl()->getResultModifiedFlag());
    EXPECT_FALSE(hxtest::readFile(m_folder + QStringLiteral("/XML/WpQuant.txt")).contains("WPQUANT_2"));
}

TEST_F(WellPlateWindowTest, Rename_ReturnAfterTyping_IndexOnly)
{
    BoxAnswer answer(QMessageBox::Yes);
    quantify({QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")});
    Ui_CHXSWellPlateQuantWnd& f = m_window->form();
    f.m_pSavedResultsCB->setEditText(QStringLiteral("First"));
    m_window->onClickSaveResultToSequence();
    const int index = f.m_pSavedResultsCB->findText(QStringLiteral("First"));
    ASSERT_GE(index, 0);
    f.m_pSavedResultsCB->setCurrentIndex(index);
    const QByteArray file = hxtest::readFile(firstFileOf(m_folder + QStringLiteral("/XML/WpQuantResults")));
    f.m_pSavedResultsCB->lineEdit()->selectAll();
    QTest::keyClicks(f.m_pSavedResultsCB->lineEdit(), QStringLiteral("Second"));
    QTest::keyClick(f.m_pSavedResultsCB->lineEdit(), Qt::Key_Return);
    const QByteArray index2 = hxtest::readFile(m_folder + QStringLiteral("/XML/WpQuant.txt"));
    EXPECT_TRUE(index2.contains("MenuName:\tSecond")) << index2.toStdString();
    EXPECT_FALSE(index2.contains("First"));
    // The result file keeps its name and its own result name.
    EXPECT_EQ(hxtest::readFile(firstFileOf(m_folder + QStringLiteral("/XML/WpQuantResults"))), file);
    EXPECT_TRUE(file.contains("Measurement.Name=\"First\""));
}

// A quantification and a save refill both Name boxes with the proposed or the saved names:
// Return in either with nothing typed renames nothing and brings up no box, while a typed name
// and Return rename the saved result.
TEST_F(WellPlateWindowTest, NameBoxesRefilled_ReturnRenamesNothingATypedNameRenames)
{
    BoxAnswer answer(QMessageBox::Yes);
    quantify({QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")});
    ASSERT_EQ(m_window->quantResults().size(), 1);
    Ui_CHXSWellPlateQuantWnd& f = m_window->form();
    const QString strIndex = m_folder + QStringLiteral("/XML/WpQuant.txt");
    const QString strArchive = getHXPath(HX_DATABASE_PATH, true) + QStringLiteral("WPQuant.hxz");
    const auto returnWithNothingTyped = [&](QComboBox* pNames) {
        SCOPED_TRACE(pNames->objectName().toStdString());
        const int nBefore = answer.texts().size();
        const QString strShown = pNames->currentText();
        ASSERT_FALSE(strShown.isEmpty());
        QTest::keyClick(pNames->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(answer.texts().mid(nBefore).isEmpty()) << answer.texts().mid(nBefore).join('|').toStdString();
        EXPECT_EQ(pNames->currentText(), strShown);
    };
    for (QComboBox* pNames : {f.m_pSavedResultsCB, f.m_pSavedDBResultsCB})
        returnWithNothingTyped(pNames);
    EXPECT_FALSE(QFileInfo::exists(strIndex));
    EXPECT_FALSE(QFileInfo::exists(strArchive));

    const QString strProposed = f.m_pSavedResultsCB->currentText();
    m_window->onClickSaveResultToSequence();
    const QByteArray baIndex = hxtest::readFile(strIndex);
    ASSERT_TRUE(baIndex.contains("MenuName:\t" + strProposed.toLatin1())) << baIndex.toStdString();
    for (QComboBox* pNames : {f.m_pSavedResultsCB, f.m_pSavedDBResultsCB})
        returnWithNothingTyped(pNames);
    EXPECT_EQ(hxtest::readFile(strIndex), baIndex);

    f.m_pSavedResultsCB->setCurrentIndex(f.m_pSavedResultsCB->findText(strProposed));
    f.m_pSavedResultsCB->lineEdit()->selectAll();
    QTest::keyClicks(f.m_pSavedResultsCB->lineEdit(), QStringLiteral("Standards"));
    QTest::keyClick(f.m_pSavedResultsCB->lineEdit(), Qt::Key_Return);
    const QByteArray baRenamed = hxtest::readFile(strIndex);
    EXPECT_TRUE(baRenamed.contains("MenuName:\tStandards")) << baRenamed.toStdString();
    EXPECT_FALSE(baRenamed.contains("MenuName:\t" + strProposed.toLatin1()));

    // A name typed over a saved one without Return, then something else before the Return:
    // another saved result chosen from the list (in either box), or a new quantification whose
    // refill proposes a new name. The typed name is no longer in the box: Return renames nothing
    // and shows no box.
    quantify({QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")});
    f.m_pSavedResultsCB->setEditText(QStringLiteral("Dilutions"));
    m_window->onClickSaveResultToSequence();
    for (const char* pszName : {"ArchiveA", "ArchiveB"}) {
        f.m_pSavedDBResultsCB->setEditText(QString::fromLatin1(pszName));
        m_window->onClickSaveResultToDatabase();
    }
    const QByteArray baTwo = hxtest::readFile(strIndex);
    ASSERT_TRUE(baTwo.contains("MenuName:\tDilutions")) << baTwo.toStdString();
    const QStringList lstArchived = m_window->dbResultsTabControl()->getSavedMenuNames();
    ASSERT_EQ(lstArchived, (QStringList{QStringLiteral("ArchiveA"), QStringLiteral("ArchiveB")}));
    const struct {
        const char* what;
        QComboBox* names;
        const char* typedOver;
        std::function<void()> between;
    } betweens[] = {
        {"another saved result chosen", f.m_pSavedResultsCB, "Standards",
         [&] { f.m_pSavedResultsCB->setCurrentIndex(f.m_pSavedResultsCB->findText(QStringLiteral("Dilutions"))); }},
        {"another archived result chosen", f.m_pSavedDBResultsCB, "ArchiveA",
         [&] { f.m_pSavedDBResultsCB->setCurrentIndex(f.m_pSavedDBResultsCB->findText(QStringLiteral("ArchiveB"))); }},
        {"a quantification", f.m_pSavedResultsCB, "Standards",
         [&] { quantify({QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")}); }},
    };
    for (const auto& b : betweens) {
        SCOPED_TRACE(b.what);
        b.names->setCurrentIndex(b.names->findText(QString::fromLatin1(b.typedOver)));
        b.names->lineEdit()->selectAll();
        QTest::keyClicks(b.names->lineEdit(), QStringLiteral("Typed1"));
        b.between();
        ASSERT_NE(b.names->currentText(), QStringLiteral("Typed1"));
        const int nBefore = answer.texts().size();
        QTest::keyClick(b.names->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(answer.texts().mid(nBefore).isEmpty()) << answer.texts().mid(nBefore).join('|').toStdString();
        EXPECT_EQ(hxtest::readFile(strIndex), baTwo);
        EXPECT_EQ(m_window->dbResultsTabControl()->getSavedMenuNames(), lstArchived);
    }
}

// A name the index would read back as another one is refused at saving and at renaming, with the
// character named; the index and the results folder stay as they were.
TEST_F(WellPlateWindowTest, RefusedNames_SaveAndRenameRefusedWithTheCharacterNamed)
{
    BoxAnswer answer(QMessageBox::Yes);
    quantify({QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")});
    Ui_CHXSWellPlateQuantWnd& f = m_window->form();
    f.m_pSavedResultsCB->setEditText(QStringLiteral("First"));
    m_window->onClickSaveResultToSequence();
    const QString strIndex = m_folder + QStringLiteral("/XML/WpQuant.txt");
    const QByteArray baIndex = hxtest::readFile(strIndex);
    ASSERT_TRUE(baIndex.contains("MenuName:\tFirst")) << baIndex.toStdString();
    for (const hxtest::RefusedMenuName& c : hxtest::refusedMenuNames()) {
        SCOPED_TRACE(c.what);
        const int nBefore = answer.texts().size();
        f.m_pSavedResultsCB->setEditText(c.name);
        m_window->onClickSaveResultToSequence();
        // The name pasted over the chosen one (a line break cannot be typed), then Return.
        f.m_pSavedResultsCB->setCurrentIndex(f.m_pSavedResultsCB->findText(QStringLiteral("First")));
        f.m_pSavedResultsCB->lineEdit()->selectAll();
        f.m_pSavedResultsCB->lineEdit()->insert(c.name);
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &ret);
        EXPECT_EQ(answer.texts().mid(nBefore), (QStringList{c.message, c.message}));
        EXPECT_EQ(hxtest::readFile(strIndex), baIndex);
        EXPECT_EQ(QDir(m_folder + QStringLiteral("/XML/WpQuantResults")).entryList(QDir::Files).size(), 1);
    }
}

TEST_F(WellPlateWindowTest, Archive_UnwritableArchive_LeftByteIdentical)
{
    BoxAnswer answer(QMessageBox::Yes);
    quantify({QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")});
    Ui_CHXSWellPlateQuantWnd& f = m_window->form();
    f.m_pSavedDBResultsCB->setEditText(QStringLiteral("Kept"));
    m_window->onClickSaveResultToDatabase();
    const QString folder = getHXPath(HX_DATABASE_PATH, true);
    const QString archive = folder + QStringLiteral("WPQuant.hxz");
    const QByteArray before = hxtest::readFile(archive);
    ASSERT_FALSE(before.isEmpty());
    // Files may not grow past the old archive's size: the entries unpack, the new archive does
    // not fit (this holds for every user, unlike folder permissions).
    int changes = 0;
    QObject::connect(m_window.get(), &CHXSWellPlateQuantWnd::databaseChanged, [&changes] { ++changes; });
    f.m_pSavedDBResultsCB->setEditText(QStringLiteral("Other"));
    {
        const FileSizeLimit limit(before.size());
        m_window->onClickSaveResultToDatabase();
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(hxtest::readFile(archive), before);
    ASSERT_FALSE(answer.texts().isEmpty());
    EXPECT_TRUE(answer.texts().last().contains(QStringLiteral("File open error"))) << answer.texts().last().toStdString();
    EXPECT_EQ(m_window->dbResultsTabControl()->getSavedMenuNames(), QStringList({QStringLiteral("Kept")}));
}

// A load that stops after the user declined to save the shown results leaves them marked
// unsaved: closing the window asks again, and Yes there saves them under the automatic name, which
// a fresh window loads back. Each row prepares what makes the load stop before the results are
// quantified, then loads a name and answers No to every question.
struct FailedLoadCase {
    const char* what;
    bool archive;            ///< the load from the archive, else from the data's XML folder
    const char* name;        ///< the name typed into the saved-results box
    const char* message;     ///< the last box shown by the load; empty when it stops silently
    std::function<void(const QString& strXml, const QString& strArchive)> prepare;
};

TEST_F(WellPlateWindowTest, FailedLoadAfterNo_ResultsStayUnsavedAndCloseOffersThem)
{
    const auto nothing = [](const QString&, const QString&) {};
    const QList<FailedLoadCase> cases{
        {"no XML folder", false, "Standards", "The XML folder does not exist", nothing},
        {"no index", false, "Standards", "The Result file \"WpQuant.txt\" does not exist",
         [](const QString& strXml, const QString&) { QDir().mkpath(strXml); }},
        {"name not listed", false, "Other", "Unable to load the Well Plate Quantification result for: Other",
         [](const QString& strXml, const QString&) {
             QDir().mkpath(strXml);
             hxtest::HostileResultEntries::write(strXml + QStringLiteral("/WpQuant.txt"),
                                                 hxtest::HostileResultEntries::indexText(
                                                     QStringLiteral("WPQUANT"), QStringLiteral("First"),
                                                     QStringLiteral("WpQuantResults/first.xml")));
         }},
        {"listed file missing", false, "First", "The XML Result file :WpQuantResults/gone.xml, is not valid",
         [](const QString& strXml, const QString&) {
             QDir().mkpath(strXml + QStringLiteral("/WpQuantResults"));
             hxtest::HostileResultEntries::write(strXml + QStringLiteral("/WpQuant.txt"),
                                                 hxtest::HostileResultEntries::indexText(
                                                     QStringLiteral("WPQUANT"), QStringLiteral("First"),
                                                     QStringLiteral("WpQuantResults/gone.xml")));
         }},
        {"no archive", true, "Standards", "", nothing},
        {"archive not readable", true, "Standards", "Archive file open error",
         [](const QString&, const QString& strArchive) {
             hxtest::HostileResultEntries::write(strArchive, QByteArray("not an archive"));
         }},
        {"name not in the archive", true, "Other", "Unable to load the Well plate Quantification result under /'Other/'",
         [](const QString&, const QString& strArchive) {
             QTemporaryDir entries;
             const QString strEntry = entries.filePath(QStringLiteral("BL-First.txt"));
             hxtest::HostileResultEntries::write(strEntry, QByteArray("@4.8.4\n#x\n$Cells\n600 5\n"));
             CHXSDatabaseFileWriter writer;
             writer.addFile(strEntry);
             EXPECT_TRUE(writer.openFile(strArchive));
             EXPECT_TRUE(writer.writeCompressedBuffers());
             EXPECT_TRUE(writer.closeFile());
         }},
    };
    const QString strXml = m_folder + QStringLiteral("/XML");
    const QString strArchive = getHXPath(HX_DATABASE_PATH, true) + QStringLiteral("WPQuant.hxz");
    const QString strAsked = QStringLiteral("There are unsaved Well Plate Quantification results available.");
    for (const FailedLoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(strXml).removeRecursively();
        QFile::remove(strArchive);
        // A window of its own for each row, bound to the same click.
        auto window = std::make_unique<CHXSWellPlateQuantWnd>(nullptr, "Well Plate Quantification Window", Qt::Window);
        ASSERT_TRUE(window->initWindow(kClick));
        window->show();
        WellPlateWindowAccess::setPlate(*window, QStringLiteral("ROI 1"), QStringLiteral("6 x 4 Grid"), 0, 4, 6);
        c.prepare(strXml, strArchive);
        {
            BoxAnswer answer(QMessageBox::Yes);
            quantify({QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")}, window.get());
        }
        ASSERT_EQ(window->quantResults().size(), 1);
        ASSERT_TRUE(window->resultsTabControl()->getResultModifiedFlag());
        Ui_CHXSWellPlateQuantWnd& f = window->form();
        QStringList texts;
        {
            BoxAnswer answer(QMessageBox::No);
            if (c.archive) {
                f.m_pSavedDBResultsCB->setEditText(QString::fromUtf8(c.name));
                window->onClickLoadResultFromDatabase();
            } else {
                f.m_pSavedResultsCB->setEditText(QString::fromUtf8(c.name));
                window->onClickLoadResultFromSequence();
            }
            texts = answer.texts();
        }
        // Both questions were put and declined; the load stopped at its own reason.
        ASSERT_GE(texts.size(), 1);
        EXPECT_TRUE(texts.filter(strAsked).size() == 1) << texts.join(QStringLiteral(" | ")).toStdString();
        if (*c.message) {
            EXPECT_EQ(texts.last(), QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(texts.last().startsWith(strAsked)) << texts.last().toStdString();
        }
        EXPECT_TRUE(window->resultsTabControl()->getResultModifiedFlag());
        if (c.archive) {
            EXPECT_TRUE(window->dbResultsTabControl()->getResultModifiedFlag());
        }
        EXPECT_EQ(f.m_pResultTableTitleLB->text(), QStringLiteral("Well Plate Quantification Results : (Unsaved)"));
        EXPECT_EQ(f.m_pResultTW->rowCount(), 1);

        // Closing asks again; Yes keeps the results under the automatic name.
        {
            BoxAnswer answer(QMessageBox::Yes);
            window->close();
            ASSERT_EQ(answer.count(), 1);
            EXPECT_TRUE(answer.texts().first().startsWith(strAsked)) << answer.texts().first().toStdString();
        }
        EXPECT_FALSE(window->resultsTabControl()->getResultModifiedFlag());
        const SQuantifyInfo shown = window->quantResults().first();
        window.reset();

        auto reloaded = std::make_unique<CHXSWellPlateQuantWnd>(nullptr, "reloaded", Qt::Window);
        ASSERT_TRUE(reloaded->initWindow(kClick));
        {
            BoxAnswer answer(QMessageBox::Yes);
            reloaded->form().m_pSavedResultsCB->setEditText(QStringLiteral("WPQUANT_1"));
            reloaded->onClickLoadResultFromSequence();
        }
        ASSERT_EQ(reloaded->quantResults().size(), 1);
        EXPECT_EQ(reloaded->quantResults().first().m_vecDilutionValues, shown.m_vecDilutionValues);
        ASSERT_EQ(reloaded->quantResults().first().m_vecROIValues.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(reloaded->quantResults().first().m_vecROIValues[i], shown.m_vecROIValues[i],
                        std::fabs(shown.m_vecROIValues[i]) * 1e-3 + 1e-6);
    }
}
