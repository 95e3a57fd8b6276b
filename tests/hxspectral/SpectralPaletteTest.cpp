// The palette on a generated four-filter luminescent sequence, with the real optical data
// library, the real ROI measurement and real result files: the validity rule, the filter list,
// Analyze on an ROI (depth and flux with deviations, the user's ROIs kept), the plots, Save,
// Load, Delete and the table export, and the refusals that leave the folder as it was.

#include "palette/CHXSSPIPalette.h"
#include "plugin/CHXSSPIPalettePlugin.h"
#include "window/CHXSSpectralPlotsWindow.h"
#include "hxtest/EnforcedFileModes.h"
#include "hxtest/FileSizeLimit.h"
#include "hxtest/HostileResultEntries.h"
#include "hxtest/RefusedMenuNames.h"
#include "hxtest/HxTest.h"
#include "hxtest/PostedLogEntries.h"
#include "hxtest/TestMain.h"

#include "HXAcquisitionGenerator.h"
#include "HXSpectralGenerator.h"
#include "SequenceFixture.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/plots/CHXSGLXYPlot1.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "hxtest/MetaMethods.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QMetaMethod>
#include <QPluginLoader>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>

#include <sys/resource.h>

namespace {

constexpr long kMeasurementCircle = 0x10000001L;
constexpr long kBackgroundSquare = 0x00100002L;
// An ROI as the program keeps it with an acquisition: centre and size in pixels of the 64-pixel
// image, 12.5 cm wide.
const QByteArray kStoredROI = "*** ROIs:\t\nROI 1:\tROI Type=Measurement;Shape=Circle;Xc=32;Yc=32;Width=16;Height=16;"
                              "cm per pixel=0.1953125;Label=ROI 1;\n\n";

// Answers every message box that comes up with \a button while the guard lives.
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

using hxtest::FileSizeLimit;

// Every file below \a folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, hxtest::readFile(path));
    }
    return files;
}

class SpectralPaletteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid() && m_data.isValid());
        hxformats::setApplicationSupportRoot(m_root.path());
        installLibrary();
        CHXPreference::getSettings()->getCustomizeInfo()->m_bAdvancedOption = true;
        m_truth.strClickPrefix = QStringLiteral("SPI20250303140500");
        m_truth.nSize = 64;
        adjustTruth(m_truth);
        QVector<double> fluxes;
        ASSERT_TRUE(hxacqgen::planarSpectralFluxes(m_truth, fluxes));
        QList<hxacqgen::AcquisitionSpec> members;
        for (int i = 0; i < m_truth.lstFilters.size(); ++i) {
            hxacqgen::AcquisitionSpec spec;
            spec.strClickNumber = QStringLiteral("%1_%2").arg(m_truth.strClickPrefix).arg(i + 1);
            spec.nSize = m_truth.nSize;
            spec.strSpectralFilter = QString::number(m_truth.lstFilters.at(i));
            spec.vecLuminescentCounts = hxacqgen::planarSpotCounts(m_truth.nSize, fluxes.at(i));
            for (double& counts : spec.vecLuminescentCounts)
                counts += backgroundLight();
            members << spec;
        }
        m_folder = hxacqgen::writeSequence(m_data.filePath(QStringLiteral("Données 実験")), QStringLiteral("SPISEQ"), members);
        ASSERT_FALSE(m_folder.isEmpty());
        if (storedROI())
            hxtest::writeFile(m_folder + QLatin1Char('/') + members.first().strClickNumber + QStringLiteral("/AnalyzedClickInfo.txt"),
                              kStoredROI);

        ASSERT_EQ(m_opened.open(m_folder + QLatin1Char('/')), HXS_NO_PROBLEM);
        // Radiance, as the sequence window's unit list sets it: the working image calibrated.
        for (CHXSDataset* d : m_opened.pSequence->getDatasets()) {
            d->setUnit(HXS_UNIT_RADIANCE);
            d->updateCorrectionStatusForActiveImage();
            d->reCalibrateLuminImage(false);
        }
        for (CHXSDataset* d : m_opened.pSequence->getDatasets())
            d->roiManager()->setApplyToSequence(applyToSequence());
        m_palette = std::make_unique<CHXSSPIPalette>(nullptr, nullptr, false, Qt::WindowFlags());
        // The application's measurement of every loaded dataset, as the plug-in requests it.
        QObject::connect(m_palette.get(), &CHXSSPIPalette::updateROIMeasurements, [this](bool bAll, bool) {
            CRoiMeasurementManager::getRoiMeasurementManager()->startMeasurement();
            for (CHXSDataset* d : m_opened.pSequence->getDatasets())
                d->MeasureROIAndMakeMeasRecords(bAll);
        });
        m_palette->show();
        m_palette->onSequenceAdded(m_opened.pSequence);
        m_palette->onSequenceChanged(m_opened.pSequence);
    }
    virtual bool storedROI() const { return false; }
    /// The source of the sample (depth, flux, filters): the generator's defaults unless changed.
    virtual void adjustTruth(hxacqgen::PlanarSpectralSpec&) const {}
    /// Light (counts per pixel) over the whole of every filter image besides the source's.
    virtual double backgroundLight() const { return 0.0; }
    /// The ROI tools' "apply to the sequence": new ROIs are numbered on across the sequence.
    virtual bool applyToSequence() const { return false; }

    void TearDown() override
    {
        m_palette.reset();
        for (CHXSDataset* d : m_opened.pSequence ? m_opened.pSequence->getDatasets() : QList<CHXSDataset*>())
            CRoiMeasurementManager::getRoiMeasurementManager()->onDatasetClose(d->getClickNumber());
        m_opened.close();
        CHXSFileDialog::setFileNameInFolderAnswer({});
        CHXSFileDialog::setSaveFileAnswer({});
        CHXPreference::getSettings()->getCustomizeInfo()->m_bAdvancedOption = false;
        hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot());
    }

    // The shipped tissue and source tables of the library, packed as the program installs them.
    void installLibrary()
    {
        const QString source = QStringLiteral(HX_TEST_SOURCE_DIR "/../../data/opticaldata/Optical_Spectral/");
        CHXSDatabaseFileWriter writer;
        for (const char* name : {"OptProp-Muscle.txt", "OptProp-Liver.txt", "Spectrum-Firefly.txt"})
            ASSERT_TRUE(writer.addFile(source + QLatin1String(name))) << name;
        const QString library = hxformats::companyFolder() + QStringLiteral("/database/");
        ASSERT_TRUE(QDir().mkpath(library));
        ASSERT_TRUE(writer.openFile(library + QStringLiteral("Optical_Spectral.hxz")));
        ASSERT_TRUE(writer.writeCompressedBuffers());
        ASSERT_TRUE(writer.closeFile());
    }

    CHXSDataset* member(int i) { return m_opened.pSequence->getDataset(m_opened.pSequence->getClickNumbers().at(i)); }

    // An ROI over the generated spot of the first member, chosen for the run with all filters.
    void prepareRun() { prepareRunWithROIs(1); }
    void prepareRunWithROIs(int nROIs)
    {
        CROIManager* rois = member(0)->roiManager();
        rois->createFreeHandCircleRectROI(kMeasurementCircle, 131, 131, 231, 231);
        ASSERT_EQ(rois->roiCount(), nROIs);
        chooseROI1();
    }
    // ROI 1 of the first member chosen for the run with all filters.
    void chooseROI1()
    {
        m_palette->m_plblROI->setText(QStringLiteral("ROI 1"));
        m_palette->m_pImageLabel->setText(QStringLiteral("Imageset : ") + member(0)->getClickNumber());
        m_palette->m_pSeqWavelengthsLV->selectAll();
    }

    void analyse()
    {
        BoxAnswer answer(QMessageBox::No);
        m_palette->onClickAnalyseROI();
        m_boxTexts = answer.texts();
    }

    QString xml() const { return m_folder + QStringLiteral("/XML"); }

    /// The record of ROI 1 after a run.
    CSPIResultsManager::Record result()
    {
        return m_palette->getSpectralResultsManager()->getSpecInfoItem(m_opened.pSequence->getSequenceID(),
                                                                       QStringLiteral("ROI 1"), nullptr, false);
    }

    /// The generator's source found: its depth within the deviation the analysis reports and,
    /// since the sample follows the analysis's model without noise (only the 16-bit counts, the
    /// read bias left after its correction and the single-precision fit depart from it), within
    /// 0.02 mm; its total flux within 1 % (the ROI holds the whole spot).
    void expectTruth(const CSPIResultsManager::Record& record)
    {
        ASSERT_TRUE(record);
        EXPECT_NEAR(record->m_dAverageDepth, m_truth.dDepth, 0.02);
        EXPECT_GT(record->m_dDepthStdDev, 0.0);
        EXPECT_LT(std::fabs(record->m_dAverageDepth - m_truth.dDepth), record->m_dDepthStdDev);
        EXPECT_NEAR(record->m_dTotalFlux / m_truth.dFlux, 1.0, 0.01) << record->m_dTotalFlux;
        EXPECT_GT(record->m_dFluxStdDev, 0.0);
        EXPECT_EQ(record->m_nFitValues, m_truth.lstFilters.size());
    }

    QTemporaryDir m_root;
    QTemporaryDir m_data;
    hxacqgen::PlanarSpectralSpec m_truth;
    QString m_folder;
    hxtest::OpenedSequence m_opened;
    std::unique_ptr<CHXSSPIPalette> m_palette;
    QStringList m_boxTexts;
};

} // namespace

TEST_F(SpectralPaletteTest, SequenceChanged_FourFilters_ValidWithAdvancedOptionAndListed)
{
    EXPECT_TRUE(m_palette->getSequenceValidity());
    EXPECT_EQ(m_palette->m_pSeqWavelengthsLV->topLevelItemCount(), 4);
    EXPECT_EQ(m_palette->m_pSeqWavelengthsLV->topLevelItem(0)->text(0).trimmed(), QStringLiteral("600"));
    EXPECT_EQ(m_palette->m_strFilterClickNumbers, m_opened.pSequence->getClickNumbers());
    EXPECT_EQ(m_palette->m_pTissuePropsCB->currentText(), QStringLiteral("Mouse Tissue"));
    EXPECT_EQ(m_palette->m_pSourceModelCB->currentText(), QStringLiteral("Firefly"));

    CHXPreference::getSettings()->getCustomizeInfo()->m_bAdvancedOption = false;
    m_palette->showHideSPIPalette(m_opened.pSequence);
    EXPECT_FALSE(m_palette->getSequenceValidity());
}

TEST_F(SpectralPaletteTest, AnalyseROI_FourFilters_DepthAndFluxWithDeviationsAndUserROIKept)
{
    prepareRun();
    analyse();
    EXPECT_TRUE(m_boxTexts.isEmpty()) << m_boxTexts.join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(m_palette->m_pSpectralResultsLV->topLevelItemCount(), 1);
    QTreeWidgetItem* row = m_palette->m_pSpectralResultsLV->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("ROI 1"));
    EXPECT_TRUE(row->text(1).contains(QLatin1String(" +/- "))) << row->text(1).toStdString();
    EXPECT_EQ(row->text(11), QStringLiteral("Muscle"));
    EXPECT_EQ(row->text(12), QStringLiteral("Firefly"));
    EXPECT_EQ(m_palette->m_pSpectralResultsLbl->text(), QStringLiteral("Spectral Results: (Unsaved)"));

    const CSPIResultsManager::Record record = result();
    expectTruth(record);
    // The stored attenuations are per centimetre and in reverse order of the filters: the first
    // is the muscle table's effective attenuation at 660 nm, sqrt(3 mua (mua + mus')).
    ASSERT_EQ(record->m_vecAttenuations.size(), 4);
    EXPECT_NEAR(record->m_vecAttenuations.first(), std::sqrt(3.0 * 0.3398 * (0.3398 + 4.477)), 1e-3);
    EXPECT_NEAR(record->m_vecAttenuations.last(), std::sqrt(3.0 * 2.061 * (2.061 + 5.857)), 1e-3);
    // The user's ROI stays; the copies the run put into the other filter images are gone.
    EXPECT_EQ(member(0)->roiManager()->roiCount(), 1);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(member(i)->roiManager()->roiCount(), 0) << i;
}

TEST_F(SpectralPaletteTest, AnalyseROI_OtherImagesHoldAnROIOfThatNameElsewhere_MeasuredAtTheCopies)
{
    // The user has an ROI of the same name over an empty corner of the other images: each of
    // them is measured at the copy of the image set's ROI, and the user's ROIs stay where they
    // were.
    for (int i = 1; i < 4; ++i)
        member(i)->roiManager()->createFreeHandCircleRectROI(kMeasurementCircle, 10, 10, 60, 60);
    QVector<double> corners;
    for (int i = 1; i < 4; ++i) {
        double x = 0.0, y = 0.0;
        member(i)->roiManager()->getROIObjectList().first()->getCenterPos(x, y);
        corners << x << y;
    }
    prepareRun();
    analyse();
    EXPECT_TRUE(m_boxTexts.isEmpty()) << m_boxTexts.join(QStringLiteral(" | ")).toStdString();
    expectTruth(result());
    for (int i = 1; i < 4; ++i) {
        ASSERT_EQ(member(i)->roiManager()->roiCount(), 1) << i;
        CROIBase* roi = member(i)->roiManager()->getROIObjectList().first();
        EXPECT_EQ(roi->getROIName(), QStringLiteral("ROI 1"));
        double x = 0.0, y = 0.0;
        roi->getCenterPos(x, y);
        EXPECT_EQ(x, corners.at(2 * (i - 1)));
        EXPECT_EQ(y, corners.at(2 * (i - 1) + 1));
    }
}

TEST_F(SpectralPaletteTest, AnalyseRun_SecondRunOfTheSameROI_SameResult)
{
    prepareRun();
    analyse();
    const CSPIResultsManager::Record first = result();
    ASSERT_TRUE(first);
    const double depth = first->m_dAverageDepth, flux = first->m_dTotalFlux;
    // The copies of the first run are gone, so the second copies take the ROI's own name again.
    analyse();
    const CSPIResultsManager::Record second = result();
    ASSERT_TRUE(second);
    EXPECT_DOUBLE_EQ(second->m_dAverageDepth, depth);
    EXPECT_DOUBLE_EQ(second->m_dTotalFlux, flux);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(member(i)->roiManager()->roiCount(), 0) << i;
}

TEST_F(SpectralPaletteTest, AnalyseROI_MeasurementsWithoutPhotonConversion_ErrorLoggedAndRunGoesOn)
{
    // The measurement of a photograph shown in another unit than counts is made without the
    // photon conversion: the run says so in the activity log and still gives its result.
    hxtest::PostedLogEntries log;
    hxformats::setApplicationSupportRoot(m_root.path());
    QObject::connect(m_palette.get(), &CHXSSPIPalette::updateROIMeasurements, [] {
        for (CRoiMeasurementInfo* info : CRoiMeasurementManager::getRoiMeasurementManager()->getRoiMeasInfoList())
            if (info)
                info->m_sStats.bStatsFlag = 0;
    });
    prepareRun();
    analyse();
    EXPECT_EQ(log.count(QStringLiteral("One or more datasets are not in photons mode or cannot be converted to photons."), 3), 4);
    expectTruth(result());
}

// A deeper source of another flux through five filters: the analysis follows the sample.
class SpectralDeepSourceTest : public SpectralPaletteTest {
protected:
    void adjustTruth(hxacqgen::PlanarSpectralSpec& truth) const override
    {
        truth.dDepth = 3.5;
        truth.dFlux = 2.0e13;
        truth.lstFilters = {600, 620, 640, 660, 680};
    }
};

TEST_F(SpectralDeepSourceTest, AnalyseROI_FiveFilters_TheSourcesDepthAndFlux)
{
    prepareRun();
    analyse();
    EXPECT_TRUE(m_boxTexts.isEmpty()) << m_boxTexts.join(QStringLiteral(" | ")).toStdString();
    expectTruth(result());
}

// Light over the whole of every filter image: the user's ROI carries a background ROI in an
// empty corner of the image set, and each filter image subtracts its own light under a copy of
// that background ROI.
class SpectralBackgroundTest : public SpectralPaletteTest {
protected:
    double backgroundLight() const override { return 40.0; }
};

TEST_F(SpectralBackgroundTest, AnalyseROI_ROIWithBackgroundROI_EveryImageSubtractsItsBackground)
{
    CROIManager* rois = member(0)->roiManager();
    rois->createFreeHandCircleRectROI(kBackgroundSquare, 10, 10, 70, 70);
    ASSERT_EQ(rois->roiCount(), 1);
    const QString background = rois->getROIObjectList().first()->getROIName();
    prepareRunWithROIs(2);
    CROIBase* roi = nullptr;
    rois->getROI(QStringLiteral("ROI 1"), roi);
    ASSERT_NE(roi, nullptr);
    roi->getBackgroundROI()->setROI(background);
    roi->getBackgroundROI()->setClickNumber(member(0)->getClickNumber());
    analyse();
    EXPECT_TRUE(m_boxTexts.isEmpty()) << m_boxTexts.join(QStringLiteral(" | ")).toStdString();
    expectTruth(result());
    // The copies of the ROI and of its background ROI leave the other images again; the user's
    // two ROIs stay in the image set.
    EXPECT_EQ(rois->roiCount(), 2);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(member(i)->roiManager()->roiCount(), 0) << i;

    // The saved result names the background ROI and the image it lies in: the properties are
    // those of the last filter image measured, whose background copy lay in that image.
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("With background"));
    ASSERT_EQ(m_palette->onClickSaveResults(), HXS_NO_PROBLEM);
    const QStringList files = QDir(xml() + QStringLiteral("/SpImResults")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString saved = QString::fromUtf8(hxtest::readFile(xml() + QStringLiteral("/SpImResults/") + files.first()));
    EXPECT_TRUE(saved.contains(QStringLiteral("Bkg.Association=\"%1\"").arg(m_palette->m_strSelectedClickNumbers.last()))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("Bkg.ROI=\"%1\"").arg(background))) << saved.toStdString();
}

TEST_F(SpectralPaletteTest, AnalyseROI_InvalidInput_BoxUnderTheArrowCursorAndNoResult)
{
    // An index of refraction that is no number makes the input invalid: the box comes while the
    // run shows the wait cursor, so it brings the arrow cursor back and keeps the program open.
    prepareRun();
    m_palette->m_pIndexOfRefTxt->setText(QStringLiteral("abc"));
    QStringList texts;
    QList<int> cursors;
    QList<bool> closable;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts << box->text();
        cursors << (QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1);
        closable << CHXUtilityFns::canClose();
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
    });
    timer.start();
    m_palette->onClickAnalyseROI();
    timer.stop();
    EXPECT_EQ(texts, QStringList({QStringLiteral("Spectral Analysis cannot be performed because input data is invalid")}));
    EXPECT_EQ(cursors, QList<int>({int(Qt::ArrowCursor)}));
    EXPECT_EQ(closable, QList<bool>({false}));
    EXPECT_FALSE(result());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace {

/// The program's status progress bar, through which a long process blocks the user's input,
/// and the program's rule that drops the user's mouse and key input meanwhile: a box the user
/// cannot reach stays open.
class ProgramInputBlock : public QObject {
public:
    ProgramInputBlock()
    {
        CHXProcess::setProgressBar(new CHXSStatusProgressBar(&m_holder));
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ProgramInputBlock() override { CHXProcess::setProgressBar(nullptr); }
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        switch (pEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return CHXProcess::getDisableUserInteraction();
        default:
            return false;
        }
    }

private:
    QWidget m_holder;
};

} // namespace

TEST_F(SpectralPaletteTest, AnalyseROI_LastImageNotMeasured_NoROIBoxAnsweredByTheUserAndRunGoesOn)
{
    // The last filter image has no measurement of the ROI: the run says so in a box, which the
    // user closes by a click on its button or by Return while the run's long process goes on.
    const struct {
        const char* how;
        bool bReturnKey;
    } cases[] = {{"click", false}, {"Return", true}};
    ProgramInputBlock block;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        m_palette->m_pSpectralResultsLV->clear();
        m_palette->getSpectralResultsManager()->removeSpecInfoItem(m_opened.pSequence->getSequenceID(), QStringLiteral("ROI 1"));
        if (member(0)->roiManager()->roiCount() == 0)
            prepareRun();
        else
            chooseROI1();
        QObject::disconnect(m_palette.get(), &CHXSSPIPalette::updateROIMeasurements, nullptr, nullptr);
        QObject::connect(m_palette.get(), &CHXSSPIPalette::updateROIMeasurements, [this](bool bAll, bool) {
            CRoiMeasurementManager::getRoiMeasurementManager()->startMeasurement();
            const QList<CHXSDataset*> datasets = m_opened.pSequence->getDatasets();
            for (int i = 0; i + 1 < datasets.size(); ++i)
                datasets.at(i)->MeasureROIAndMakeMeasRecords(bAll);
        });
        QStringList texts;
        QList<bool> blockedAtTheBox;
        int nUnanswered = 0;
        QTimer user;
        user.setInterval(0);
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            blockedAtTheBox << CHXProcess::getDisableUserInteraction();
            if (box->text() != QLatin1String("No ROI available")) {
                box->reject();
                return;
            }
            if (c.bReturnKey)
                QTest::keyClick(box, Qt::Key_Return);
            else if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                QTest::mouseClick(ok, Qt::LeftButton);
            // A box the user's input does not reach is closed here, so that the fault fails the
            // test instead of holding it.
            if (box->isVisible()) {
                ++nUnanswered;
                box->reject();
            }
        });
        user.start();
        m_palette->onClickAnalyseROI();
        user.stop();
        ASSERT_TRUE(texts.contains(QStringLiteral("No ROI available"))) << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(blockedAtTheBox.value(texts.indexOf(QStringLiteral("No ROI available")), true), false);
        EXPECT_EQ(nUnanswered, 0) << "the box did not take the user's answer";
        // The run went on with the three measured images and ended with the input free again.
        const CSPIResultsManager::Record record = result();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->m_nFitValues, 3);
        EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(SpectralPaletteTest, AnalyseROI_OneFilterChosen_RefusedWithTheMessage)
{
    prepareRun();
    m_palette->m_pSeqWavelengthsLV->clearSelection();
    m_palette->m_pSeqWavelengthsLV->topLevelItem(0)->setSelected(true);
    analyse();
    EXPECT_EQ(m_boxTexts, QStringList({QStringLiteral("Please select two or more wavelengths.")}));
    EXPECT_EQ(m_palette->m_pSpectralResultsLV->topLevelItemCount(), 0);
}

TEST_F(SpectralPaletteTest, SaveLoadDelete_Result_IndexAndFileRoundTrip)
{
    prepareRun();
    analyse();
    ASSERT_EQ(m_palette->m_pSpectralResultsLV->topLevelItemCount(), 1);
    const QString shownDepth = m_palette->m_pSpectralResultsLV->topLevelItem(0)->text(1);
    const QString shownFlux = m_palette->m_pSpectralResultsLV->topLevelItem(0)->text(2);

    // A first save refused for its name makes no "XML" folder.
    {
        const hxtest::RefusedMenuName refused = hxtest::refusedMenuNames().first();
        BoxAnswer answer(QMessageBox::Ok);
        m_palette->m_pSPIResultsCB->setEditText(refused.name);
        EXPECT_EQ(m_palette->onClickSaveResults(), HXS_INVALID_CHARACTERS);
        EXPECT_EQ(answer.texts(), QStringList{refused.message});
        EXPECT_FALSE(QFileInfo::exists(xml()));
    }

    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Tumour(new)"));
    EXPECT_EQ(m_palette->onClickSaveResults(), HXS_NO_PROBLEM);
    const QByteArray index = hxtest::readFile(xml() + QStringLiteral("/SpIm.txt"));
    EXPECT_TRUE(index.contains("MenuName:\tTumour\n")) << index.toStdString();
    const QStringList files = QDir(xml() + QStringLiteral("/SpImResults")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith(QLatin1String("SpIm--"))) << files.first().toStdString();
    EXPECT_TRUE(m_opened.pSequence->areSpectralResultFilesModified());

    // A second save within the same second under another name gets a file of its own.
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Second"));
    EXPECT_EQ(m_palette->onClickSaveResults(), HXS_NO_PROBLEM);
    EXPECT_EQ(QDir(xml() + QStringLiteral("/SpImResults")).entryList(QDir::Files).size(), 2);

    // A name the index would read back as another one is refused at saving and at renaming, with
    // the character named; a name with spaces around it is stored as the index reads it back.
    const QByteArray indexTwo = hxtest::readFile(xml() + QStringLiteral("/SpIm.txt"));
    for (const hxtest::RefusedMenuName& c : hxtest::refusedMenuNames()) {
        SCOPED_TRACE(c.what);
        BoxAnswer answer(QMessageBox::Ok);
        m_palette->m_pSPIResultsCB->setEditText(c.name);
        EXPECT_EQ(m_palette->onClickSaveResults(), HXS_INVALID_CHARACTERS);
        EXPECT_FALSE(m_palette->renameSelectedResult());
        EXPECT_EQ(answer.texts(), (QStringList{c.message, c.message}));
        EXPECT_EQ(hxtest::readFile(xml() + QStringLiteral("/SpIm.txt")), indexTwo);
        EXPECT_EQ(QDir(xml() + QStringLiteral("/SpImResults")).entryList(QDir::Files).size(), 2);
    }

    // Load shows the saved numbers again, marked as loaded.
    m_palette->m_pSpectralResultsLV->clear();
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("tumour"));
    {
        BoxAnswer answer(QMessageBox::No);
        EXPECT_EQ(m_palette->onClickLoadResults(), HXS_NO_PROBLEM);
    }
    ASSERT_EQ(m_palette->m_pSpectralResultsLV->topLevelItemCount(), 1);
    EXPECT_EQ(m_palette->m_pSpectralResultsLV->topLevelItem(0)->text(1), shownDepth);
    EXPECT_EQ(m_palette->m_pSpectralResultsLV->topLevelItem(0)->text(2), shownFlux);
    EXPECT_EQ(m_palette->m_pSpectralResultsLbl->text(), QStringLiteral("Spectral Results: tumour (Loaded)"));
    // A loaded result keeps no per-click filter data: saving it again is refused.
    {
        BoxAnswer answer(QMessageBox::Ok);
        m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Third"));
        EXPECT_EQ(static_cast<int>(m_palette->onClickSaveResults()), 16);
        EXPECT_EQ(answer.texts(), QStringList({QStringLiteral(" The results cannot be saved. ")}));
    }

    // Delete: the entry leaves the index, and its file goes.
    m_palette->updateSavedResultsForSelSeqId();
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Tumour"));
    {
        BoxAnswer answer(QMessageBox::Yes);
        EXPECT_EQ(m_palette->onClickDeleteSavedResults(), HXS_NO_PROBLEM);
    }
    EXPECT_FALSE(hxtest::readFile(xml() + QStringLiteral("/SpIm.txt")).contains("Tumour"));
    EXPECT_EQ(QDir(xml() + QStringLiteral("/SpImResults")).entryList(QDir::Files).size(), 1);
}

// An empty Name box names no result the index could list again. The Save button is not offered
// for it; a save that comes anyway (the Yes of the question a new run asks, the Yes of the close
// question) is refused with the reason in a box and in the log, nothing is written and
// the results stay marked unsaved; with a typed name they are saved and load back.
TEST_F(SpectralPaletteTest, Save_EmptyName_RefusedWithTheReasonAndResultsKeptUnsaved)
{
    prepareRun();
    analyse();
    ASSERT_EQ(m_palette->m_pSpectralResultsLV->topLevelItemCount(), 1);
    const QString shownDepth = m_palette->m_pSpectralResultsLV->topLevelItem(0)->text(1);
    const QString unsaved = QStringLiteral("Spectral Results: (Unsaved)");
    ASSERT_EQ(m_palette->m_pSpectralResultsLbl->text(), unsaved);
    const QString refusal = QStringLiteral("The results cannot be saved without a name. Please enter a name for the results.");
    const QString question = QStringLiteral("Save  Spectral results  for sequence [%1]?").arg(m_opened.pSequence->getSequenceID());
    const QString sequenceId = m_opened.pSequence->getSequenceID();
    hxtest::PostedLogEntries log;
    hxformats::setApplicationSupportRoot(m_root.path());
    const struct {
        const char* road;
        bool bCloseQuestion;
        QString name;
    } cases[] = {
        {"Yes to the question of a new run", false, QString()},
        {"Yes to the question of a new run, blanks only", false, QStringLiteral("   ")},
        {"Yes to the close question", true, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        log.clear();
        m_palette->m_pSPIResultsCB->setEditText(c.name);
        EXPECT_FALSE(m_palette->m_pSaveResultsBtn->isEnabled());
        if (c.bCloseQuestion) {
            // Yes to the question; the refusal box has no Yes and is closed.
            BoxAnswer answer(QMessageBox::Yes);
            m_opened.pSequence->signalSaveExistingAnalysisReult();
            EXPECT_EQ(answer.texts(), (QStringList{question, refusal}));
        } else {
            // The run asks first whether to save the unsaved results, then runs again.
            chooseROI1();
            BoxAnswer answer(QMessageBox::Yes);
            m_palette->onClickAnalyseROI();
            EXPECT_EQ(answer.texts(), (QStringList{QStringLiteral("Save spectral results for ROIs (ROI 1)?"), refusal}));
        }
        EXPECT_EQ(log.count(refusal, 3), 1);
        EXPECT_FALSE(QFileInfo::exists(xml()));
        EXPECT_EQ(m_palette->m_pSpectralResultsLbl->text(), unsaved);
        EXPECT_TRUE(m_palette->m_pResultsTabControl->getResultModifiedFlag());
        EXPECT_TRUE(m_palette->getSpectralResultsManager()->getModifiedStatus(sequenceId));
        EXPECT_FALSE(m_opened.pSequence->areSpectralResultFilesModified());
    }

    // The close question comes again for the results still unsaved; with a name its Yes saves.
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Named"));
    EXPECT_TRUE(m_palette->m_pSaveResultsBtn->isEnabled());
    {
        BoxAnswer answer(QMessageBox::Yes);
        m_opened.pSequence->signalSaveExistingAnalysisReult();
        EXPECT_EQ(answer.texts(), QStringList{question});
    }
    EXPECT_TRUE(hxtest::readFile(xml() + QStringLiteral("/SpIm.txt")).contains("MenuName:\tNamed\n"));
    EXPECT_EQ(m_palette->m_pSpectralResultsLbl->text(), QStringLiteral("Spectral Results: "));
    EXPECT_FALSE(m_palette->getSpectralResultsManager()->getModifiedStatus(sequenceId));
    EXPECT_TRUE(m_opened.pSequence->areSpectralResultFilesModified());
    m_palette->m_pSpectralResultsLV->clear();
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Named"));
    {
        BoxAnswer answer(QMessageBox::No);
        EXPECT_EQ(m_palette->onClickLoadResults(), HXS_NO_PROBLEM);
    }
    ASSERT_EQ(m_palette->m_pSpectralResultsLV->topLevelItemCount(), 1);
    EXPECT_EQ(m_palette->m_pSpectralResultsLV->topLevelItem(0)->text(1), shownDepth);
}

// A saved result whose file cannot be removed keeps its entry: the delete logs it, answers 37
// and leaves the index as it was.
TEST_F(SpectralPaletteTest, Delete_ResultFileCannotBeRemoved_EntryKept)
{
    prepareRun();
    analyse();
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Kept"));
    ASSERT_EQ(m_palette->onClickSaveResults(), HXS_NO_PROBLEM);
    const QString folder = xml() + QStringLiteral("/SpImResults");
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = folder + QLatin1Char('/') + files.first();
    // A folder without write permission holds its files, also when the test runs as root (the
    // modes hold for it meanwhile).
    const QFileDevice::Permissions permissions = QFile::permissions(folder);
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    struct Restore {
        QString folder;
        QFileDevice::Permissions permissions;
        ~Restore() { QFile::setPermissions(folder, permissions); }
    } restore{folder, permissions};
    hxtest::EnforcedFileModes modes;
    ASSERT_FALSE(QFileInfo(folder).isWritable());

    m_palette->updateSavedResultsForSelSeqId();
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Kept"));
    const QByteArray index = hxtest::readFile(xml() + QStringLiteral("/SpIm.txt"));
    hxtest::PostedLogEntries log;
    BoxAnswer answer(QMessageBox::Yes);
    EXPECT_EQ(static_cast<int>(m_palette->onClickDeleteSavedResults()), 37);
    EXPECT_EQ(log.count(QStringLiteral("File could not be removed."), 3), 1);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(hxtest::readFile(xml() + QStringLiteral("/SpIm.txt")), index);
}

// A delete whose index cannot be saved afterwards (a read-only "SpIm.txt") has removed the file:
// it says so in the log and answers 37, and the sequence's result files count as changed.
TEST_F(SpectralPaletteTest, Delete_IndexCannotBeSaved_FileGoneAndResultFilesMarkedChanged)
{
    prepareRun();
    analyse();
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Gone"));
    ASSERT_EQ(m_palette->onClickSaveResults(), HXS_NO_PROBLEM);
    const QString folder = xml() + QStringLiteral("/SpImResults");
    ASSERT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    const QString indexFile = xml() + QStringLiteral("/SpIm.txt");
    const QByteArray index = hxtest::readFile(indexFile);
    const QFileDevice::Permissions permissions = QFile::permissions(indexFile);
    ASSERT_TRUE(QFile::setPermissions(indexFile, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    struct Restore {
        QString file;
        QFileDevice::Permissions permissions;
        ~Restore() { QFile::setPermissions(file, permissions); }
    } restore{indexFile, permissions};
    hxtest::EnforcedFileModes modes;
    ASSERT_FALSE(QFileInfo(indexFile).isWritable());

    m_palette->updateSavedResultsForSelSeqId();
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Gone"));
    m_palette->m_pSpectralResultsLbl->setText(QStringLiteral("Spectral Results: (Unsaved)"));
    m_opened.pSequence->setSpectralResultFilesModified(false);
    hxtest::PostedLogEntries log;
    {
        BoxAnswer answer(QMessageBox::Yes);
        EXPECT_EQ(static_cast<int>(m_palette->onClickDeleteSavedResults()), 37);
        EXPECT_EQ(answer.texts(), QStringList{QStringLiteral("Are you sure you want to delete the results for Gone?")});
    }
    EXPECT_EQ(log.count(QStringLiteral("Unable to save SpIm.txt file"), 1), 1);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(hxtest::readFile(indexFile), index);
    EXPECT_TRUE(m_opened.pSequence->areSpectralResultFilesModified());
    EXPECT_EQ(m_palette->m_pSpectralResultsLbl->text(), QStringLiteral("Spectral Results: "));
}

// The palette's single-button boxes offer "&OK" (Alt+O), and a click on it closes them.
TEST_F(SpectralPaletteTest, SingleButtonBoxes_OfferOKWithItsMnemonic)
{
    QList<QStringList> buttons;
    QStringList texts;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts << box->text();
        QStringList shown;
        for (QAbstractButton* b : box->buttons())
            shown << b->text();
        buttons << shown;
        if (box->buttons().size() == 1)
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        if (box->isVisible())
            box->reject();
    });
    user.start();
    // Save with nothing in the table.
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Empty"));
    EXPECT_EQ(m_palette->onClickSaveResults(), HXS_NO_PROBLEM);
    // A plot with no row selected.
    user.stop();
    prepareRun();
    analyse();
    user.start();
    m_palette->m_pSpectralResultsLV->clearSelection();
    m_palette->onClickPlotLinearFit();
    // Save of a loaded result, which keeps no per-click filter data.
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("First"));
    ASSERT_EQ(m_palette->onClickSaveResults(), HXS_NO_PROBLEM);
    m_palette->m_pSpectralResultsLV->clear();
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("First"));
    ASSERT_EQ(m_palette->onClickLoadResults(), HXS_NO_PROBLEM);
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Second"));
    EXPECT_EQ(static_cast<int>(m_palette->onClickSaveResults()), 16);
    user.stop();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("No data is present in the table. \n"), QStringLiteral("Please select an ROI to continue."),
                                  QStringLiteral(" The results cannot be saved. ")}));
    EXPECT_EQ(buttons, (QList<QStringList>{{QStringLiteral("&OK")}, {QStringLiteral("&OK")}, {QStringLiteral("&OK")}}));
}

// Loading a result whose tissue and source are in the databases selects them; a result naming
// ones the databases lack says so for each, keeps the current selection and shows "N/A" in the
// labels; a saved tissue name that only holds a listed one is offered under that name.
TEST_F(SpectralPaletteTest, Load_TissueAndSourceOfTheResult_SelectedOrReportedMissing)
{
    prepareRun();
    analyse();
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Stored"));
    ASSERT_EQ(m_palette->onClickSaveResults(), HXS_NO_PROBLEM);
    const QStringList files = QDir(xml() + QStringLiteral("/SpImResults")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = xml() + QStringLiteral("/SpImResults/") + files.first();
    const QString tissue = m_palette->m_pTissuePropsCB->currentText();
    const QString source = m_palette->m_pSourceModelCB->currentText();
    const QString tissueMissing = QStringLiteral("The saved tissue property selection is not present in the optical "
                                                 "property database or database not found.\n");
    const QString sourceMissing = QStringLiteral("The saved source spectrum selection is not present in the source "
                                                 "spectrum database or database not found.\n");
    const auto load = [&]() {
        m_palette->updateSavedResultsForSelSeqId();
        m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Stored"));
        BoxAnswer answer(QMessageBox::No);
        EXPECT_EQ(m_palette->onClickLoadResults(), HXS_NO_PROBLEM);
        QCoreApplication::processEvents();
        return answer.texts();
    };
    const auto saveTissueAndSource = [&](const QString& tissueText, const QString& sourceText) {
        QString content = QString::fromUtf8(hxtest::readFile(file));
        content.replace(QRegularExpression(QStringLiteral("Tissue\\.Property=\"[^\"]*\"")),
                        QStringLiteral("Tissue.Property=\"%1\"").arg(tissueText));
        content.replace(QRegularExpression(QStringLiteral("Source\\.Model=\"[^\"]*\"")),
                        QStringLiteral("Source.Model=\"%1\"").arg(sourceText));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content.toUtf8());
    };
    QStringList texts = load();
    EXPECT_FALSE(texts.contains(tissueMissing)) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains(sourceMissing)) << texts.join('|').toStdString();
    EXPECT_EQ(m_palette->m_pTissuePropsCB->currentText(), tissue);
    EXPECT_EQ(m_palette->m_pSourceModelCB->currentText(), source);
    EXPECT_EQ(m_palette->m_plblSourceType->text(), QStringLiteral("Source: <i>%1</i>").arg(source));

    EXPECT_EQ(m_palette->m_plblTissueType->text(), QStringLiteral("Tissue: <i>%1</i>").arg(tissue));

    saveTissueAndSource(QStringLiteral("Zzqx"), QStringLiteral("Spectrum-Zzqx"));
    texts = load();
    EXPECT_TRUE(texts.contains(tissueMissing)) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(sourceMissing)) << texts.join('|').toStdString();
    // The boxes keep the selection the analysis will use; the labels tell that the saved ones
    // are missing.
    EXPECT_EQ(m_palette->m_pTissuePropsCB->currentText(), tissue);
    EXPECT_EQ(m_palette->m_pSourceModelCB->currentText(), source);
    EXPECT_EQ(m_palette->m_plblTissueType->text(), QStringLiteral("Tissue: N/A"));
    EXPECT_EQ(m_palette->m_plblSourceType->text(), QStringLiteral("Source: N/A"));

    // "Liver (2019)" is no listed name, but holds one: the tissue list offers the aliases' names
    // and that tissue, chosen.
    saveTissueAndSource(QStringLiteral("Liver (2019)"), QStringLiteral("Firefly"));
    texts = load();
    EXPECT_FALSE(texts.contains(tissueMissing)) << texts.join('|').toStdString();
    QStringList offered;
    for (int i = 0; i < m_palette->m_pTissuePropsCB->count(); ++i)
        offered << m_palette->m_pTissuePropsCB->itemText(i);
    EXPECT_EQ(offered, QStringList({QStringLiteral("Mouse Tissue"), QStringLiteral("DHK-2/DQW-2"), QStringLiteral("Liver")}));
    EXPECT_EQ(m_palette->m_pTissuePropsCB->currentText(), QStringLiteral("Liver"));
    EXPECT_EQ(m_palette->m_plblTissueType->text(), QStringLiteral("Tissue: <i>Liver</i>"));
    EXPECT_EQ(m_palette->m_plblSourceType->text(), QStringLiteral("Source: <i>Firefly</i>"));
}

TEST_F(SpectralPaletteTest, LoadAndDelete_BadIndexEntries_RefusedAndNothingChanged)
{
    prepareRun();
    analyse();
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Good"));
    ASSERT_EQ(m_palette->onClickSaveResults(), HXS_NO_PROBLEM);
    // An index entry that points outside the folder, one whose file is missing, and a file that
    // is no spectral result.
    QFile index(xml() + QStringLiteral("/SpIm.txt"));
    ASSERT_TRUE(index.open(QIODevice::Append));
    index.write("\r\n*** SPIM 9:\t\r\nMenuName:\tEscape\nFileName:\t../../outside.xml\n"
                "\r\n*** SPIM 10:\t\r\nMenuName:\tMissing\nFileName:\tSpImResults/none.xml\n");
    index.close();
    QFile outside(m_folder + QStringLiteral("/../outside.xml"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("<x/>");
    outside.close();
    m_palette->updateSavedResultsForSelSeqId();
    const QString shown = m_palette->m_pSpectralResultsLV->topLevelItem(0)->text(2);
    const QMap<QString, QByteArray> before = snapshot(m_data.path());
    const QPair<const char*, int> cases[] = {{"Escape", 2}, {"Missing", 11}};
    for (const auto& [name, status] : cases) {
        m_palette->m_pSPIResultsCB->setEditText(QString::fromLatin1(name));
        BoxAnswer answer(QMessageBox::Ok);
        EXPECT_EQ(static_cast<int>(m_palette->onClickLoadResults()), status) << name;
        EXPECT_TRUE(answer.texts().contains(QStringLiteral("Error. Couldn't load file."))) << name;
        // What was shown stays.
        ASSERT_EQ(m_palette->m_pSpectralResultsLV->topLevelItemCount(), 1);
        EXPECT_EQ(m_palette->m_pSpectralResultsLV->topLevelItem(0)->text(2), shown);
    }
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Escape"));
    {
        BoxAnswer answer(QMessageBox::Yes);
        EXPECT_EQ(static_cast<int>(m_palette->onClickDeleteSavedResults()), 2);
    }
    EXPECT_TRUE(snapshot(m_data.path()) == before);
}

TEST_F(SpectralPaletteTest, HostileIndexEntries_LoadAndDeleteTouchNothingOutsideAndKeepTheIndex)
{
    const hxtest::HostileResultEntries oTargets(xml(), QStringLiteral("SpImResults"));
    const QString strIndex = xml() + QStringLiteral("/SpIm.txt");
    for (const hxtest::HostileResultEntries::Entry& e : oTargets.table()) {
        SCOPED_TRACE(e.what);
        const QByteArray baIndex =
            hxtest::HostileResultEntries::indexText(QStringLiteral("SPIM"), QStringLiteral("Hostile"), e.stored);
        hxtest::HostileResultEntries::write(strIndex, baIndex);
        m_palette->updateSavedResultsForSelSeqId();
        m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Hostile"));
        {
            BoxAnswer answer(QMessageBox::Ok);
            EXPECT_NE(m_palette->onClickLoadResults(), HXS_NO_PROBLEM);
            EXPECT_TRUE(answer.texts().contains(QStringLiteral("Error. Couldn't load file.")));
        }
        EXPECT_EQ(m_palette->m_pSpectralResultsLV->topLevelItemCount(), 0);
        EXPECT_EQ(hxtest::HostileResultEntries::read(strIndex), baIndex);
        m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Hostile"));
        {
            BoxAnswer answer(QMessageBox::Yes);
            m_palette->onClickDeleteSavedResults();
        }
        EXPECT_TRUE(oTargets.targetsIntact());
        if (!e.missingFile) {
            EXPECT_EQ(hxtest::HostileResultEntries::read(strIndex), baIndex);
        }
    }
}

TEST_F(SpectralPaletteTest, Save_UnwritableResultsFolder_IndexAndFilesByteIdentical)
{
    prepareRun();
    analyse();
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("First"));
    ASSERT_EQ(m_palette->onClickSaveResults(), HXS_NO_PROBLEM);
    const QMap<QString, QByteArray> before = snapshot(xml());
    {
        // The new result file cannot be written whole.
        FileSizeLimit limit(512);
        m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Second"));
        EXPECT_NE(m_palette->onClickSaveResults(), HXS_NO_PROBLEM);
    }
    EXPECT_TRUE(snapshot(xml()) == before) << snapshot(xml()).keys().join(QLatin1Char(' ')).toStdString();
}

TEST_F(SpectralPaletteTest, PlotsAndExport_AnalysedROI_WindowsAndFiles)
{
    prepareRun();
    analyse();
    m_palette->m_pSpectralResultsLV->topLevelItem(0)->setSelected(true);
    m_palette->onClickPlotLinearFit();
    CHXSSpectralPlotsWindow* fit = m_palette->linearFitPlotWindow();
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->windowTitle(), QStringLiteral("Plot of Linear Fit Results"));
    EXPECT_EQ(fit->plotView()->getNamesOfPlots().size(), 2);
    m_palette->onClickPlotIntensity();
    CHXSSpectralPlotsWindow* intensity = m_palette->intensityPlotWindow();
    ASSERT_NE(intensity, nullptr);
    EXPECT_EQ(intensity->plotView()->getNamesOfPlots(), QStringList({QStringLiteral("Source Spectrum")}));

    // The plotted data as comma-separated text, the name completed with ".csv".
    QTemporaryDir out;
    const QString plotFile = out.filePath(QStringLiteral("fit"));
    CHXSFileDialog::setFileNameInFolderAnswer([&](const QString&, bool) { return plotFile; });
    intensity->onClickExportBtn();
    const QByteArray plot = hxtest::readFile(plotFile + QStringLiteral(".csv"));
    EXPECT_TRUE(plot.startsWith("Intensity vs Lambda Plot for ROI 1: Source Spectrum\nX Values,Y Values\n")) << plot.toStdString();
    EXPECT_TRUE(plot.contains("\n600,")) << plot.toStdString();

    // The window's own export request starts the same export; its button shows the export icon.
    const QString requested = out.filePath(QStringLiteral("requested"));
    CHXSFileDialog::setFileNameInFolderAnswer([&](const QString&, bool) { return requested; });
    emit intensity->shootExportSignal();
    EXPECT_EQ(hxtest::readFile(requested + QStringLiteral(".csv")), plot);
    ASSERT_FALSE(intensity->findChildren<QToolButton*>().isEmpty());
    EXPECT_FALSE(intensity->findChildren<QToolButton*>().first()->icon().isNull());
    CHXSFileDialog::setFileNameInFolderAnswer([&](const QString&, bool) { return plotFile; });

    // Exporting onto that file again: the question names the file, not its folder; Cancel keeps
    // the file, No asks for another name, Yes replaces the file.
    const QString existing = plotFile + QStringLiteral(".csv");
    const QByteArray kept("kept\n");
    const auto overwriteWith = [&](const QByteArray& content) {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    };
    const QString question = QStringLiteral("File: fit.csv exists in the specified path.\nOverwrite existing file?");
    overwriteWith(kept);
    {
        BoxAnswer answer(QMessageBox::Cancel);
        intensity->onClickExportBtn();
        EXPECT_EQ(answer.texts(), QStringList({question}));
    }
    EXPECT_EQ(hxtest::readFile(existing), kept);
    const QList<QToolButton*> buttons = intensity->findChildren<QToolButton*>();
    EXPECT_TRUE(std::all_of(buttons.begin(), buttons.end(), [](QToolButton* b) { return b->isEnabled(); }))
        << "Cancel gives the export button back";
    {
        int asked = 0;
        const QString other = out.filePath(QStringLiteral("other.csv"));
        CHXSFileDialog::setFileNameInFolderAnswer([&](const QString&, bool) { return ++asked == 1 ? existing : other; });
        BoxAnswer answer(QMessageBox::No);
        intensity->onClickExportBtn();
        EXPECT_EQ(asked, 2) << "No asks for another name";
        EXPECT_EQ(hxtest::readFile(existing), kept);
        EXPECT_TRUE(hxtest::readFile(other).startsWith("Intensity vs Lambda Plot")) << hxtest::readFile(other).toStdString();
    }
    {
        CHXSFileDialog::setFileNameInFolderAnswer([&](const QString&, bool) { return existing; });
        BoxAnswer answer(QMessageBox::Yes);
        intensity->onClickExportBtn();
        EXPECT_EQ(answer.texts(), QStringList({question}));
        EXPECT_EQ(hxtest::readFile(existing), plot);
    }
    {
        // Through the save dialog itself: the user picks the existing file and is asked once,
        // by the window, not first by the dialog.
        CHXSFileDialog::setFileNameInFolderAnswer(nullptr);
        overwriteWith(kept);
        QStringList asked;
        QPointer<QFileDialog> answered;
        QTimer user;
        user.setInterval(0);
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                // Accepted once, after this tick: a question the dialog asks comes up outside it.
                if (dialog->windowTitle() == QStringLiteral("Save Plot Data") && answered != dialog) {
                    answered = dialog;
                    dialog->selectFile(existing);
                    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                asked << box->text();
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->reject();
            }
        });
        user.start();
        intensity->onClickExportBtn();
        user.stop();
        EXPECT_EQ(asked, QStringList({question})) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(hxtest::readFile(existing), plot);
        CHXSFileDialog::setFileNameInFolderAnswer([&](const QString&, bool) { return plotFile; });
    }

    // The table: a name without suffix takes the extension of the filter chosen in the dialog,
    // and the extension gives the separator; quoted headers, the flux cell as shown.
    const struct {
        const char* name;
        const char* filter;
        const char* written;
        const char* header;
        const char* firstCell;
    } tableCases[] = {
        {"table.csv", "Spectral Results File (*.txt)", "table.csv", "\"ROI\",\"Depth(mm)\",\"Total Flux ( phot/s)\",", "ROI 1,"},
        {"sheet", "CSv(*.csv)", "sheet.csv", "\"ROI\",\"Depth(mm)\",\"Total Flux ( phot/s)\",", "ROI 1,"},
        {"plain", "Spectral Results File (*.txt)", "plain.txt", "\"ROI\" \"Depth(mm)\" \"Total Flux ( phot/s)\" ", "ROI 1 "},
        {"notes.dat", "CSv(*.csv)", "notes.dat.csv", "\"ROI\",\"Depth(mm)\",", "ROI 1,"},
    };
    for (const auto& c : tableCases) {
        SCOPED_TRACE(c.name);
        CHXSFileDialog::setSaveFileAnswer([&](const QString& caption, const QString& filters, QString* chosen) {
            EXPECT_EQ(caption, QStringLiteral("Save Spectral Results"));
            EXPECT_EQ(filters, QStringLiteral("Spectral Results File (*.txt);;CSv(*.csv)"));
            if (chosen)
                *chosen = QString::fromLatin1(c.filter);
            return out.filePath(QString::fromLatin1(c.name));
        });
        m_palette->exportSpectralResults();
        CHXSFileDialog::setSaveFileAnswer({});
        const QString tableFile = out.filePath(QString::fromLatin1(c.written));
        ASSERT_TRUE(QFileInfo::exists(tableFile));
        const QList<QByteArray> lines = hxtest::readFile(tableFile).split('\n');
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines.at(0).startsWith(c.header)) << lines.at(0).toStdString();
        EXPECT_TRUE(lines.at(1).startsWith(c.firstCell)) << lines.at(1).toStdString();
        EXPECT_TRUE(lines.at(1).contains(m_palette->m_pSpectralResultsLV->topLevelItem(0)->text(2).toLatin1()));
    }

    // Hiding after the Advanced Option went off, through the plug-in's validity announcement.
    CHXPreference::getSettings()->getCustomizeInfo()->m_bAdvancedOption = false;
    m_palette->hidePlotWindows();
    QApplication::processEvents();
    EXPECT_FALSE(fit->isVisible());
    EXPECT_FALSE(intensity->isVisible());
}

// The table's context menu, while the palette is the active window: "Copy" puts a plain
// tab-separated header line and the selected rows (a cell with a comma quoted, every line ended)
// on the clipboard, the header alone with nothing selected; "Select All" selects every row in
// extended selection; "Export Results" on an empty table asks for no file. In another window's
// turn the menu does nothing.
TEST_F(SpectralPaletteTest, ResultsMenu_CopySelectAllExport_ActiveWindowOnly)
{
    prepareRun();
    analyse();
    QTreeWidget* table = m_palette->m_pSpectralResultsLV;
    ASSERT_EQ(table->topLevelItemCount(), 1);
    const auto trigger = [&](const QString& text) {
        const QList<QAction*> actions = m_palette->m_pResultsContextMenu->actions();
        const auto it = std::find_if(actions.begin(), actions.end(), [&](QAction* a) { return a->text() == text; });
        ASSERT_NE(it, actions.end()) << text.toStdString();
        (*it)->trigger();
    };
    const QString header = QStringLiteral("ROI\tDepth(mm)\tTotal Flux ( phot/s)\tROI pixels\tArea (cm2)\tXc (cm)\tYc (cm)\t"
                                          "Width (cm)\tHeight (cm)\tAngle\tROI Shape\tTissue Property\tSource Spectrum\t"
                                          "Refractive Index\n");
    QTreeWidgetItem* row = table->topLevelItem(0);
    row->setText(0, QStringLiteral("ROI 1, left"));
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c)
        cells << (c == 0 ? QStringLiteral("\"ROI 1, left\"") : row->text(c));

    // Another window active: nothing happens.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(m_palette->isActiveWindow());
    QApplication::clipboard()->setText(QStringLiteral("before"));
    row->setSelected(true);
    trigger(QStringLiteral("Copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));

    QApplication::setActiveWindow(m_palette.get());
    ASSERT_TRUE(m_palette->isActiveWindow());
    trigger(QStringLiteral("Copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), header + cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));

    table->clearSelection();
    trigger(QStringLiteral("Copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), header);

    table->setSelectionMode(QAbstractItemView::SingleSelection);
    trigger(QStringLiteral("Select All"));
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(row->isSelected());

    int asked = 0;
    CHXSFileDialog::setSaveFileAnswer([&](const QString&, const QString&, QString*) {
        ++asked;
        return QString();
    });
    trigger(QStringLiteral("Export Results"));
    EXPECT_EQ(asked, 1);
    table->clear();
    trigger(QStringLiteral("Export Results"));
    EXPECT_EQ(asked, 1) << "an empty table exports nothing";
    CHXSFileDialog::setSaveFileAnswer({});
}

// Renaming a saved result from the keyboard: the keypad's Enter commits nothing, the main Return
// key does; Return on a blank name brings the saved list back instead of leaving the blank.
TEST_F(SpectralPaletteTest, RenameKeys_KeypadEnterIgnoredReturnRenamesBlankRefreshes)
{
    prepareRun();
    analyse();
    QComboBox* names = m_palette->m_pSPIResultsCB;
    names->setEditText(QStringLiteral("Tumour"));
    ASSERT_EQ(m_palette->onClickSaveResults(), HXS_NO_PROBLEM);
    m_palette->updateSavedResultsForSelSeqId();
    ASSERT_EQ(names->currentText(), QStringLiteral("Tumour"));
    const QString index = xml() + QStringLiteral("/SpIm.txt");

    // The names are typed into the box, as the user edits them.
    QLineEdit* edit = names->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Lesion"));
    ASSERT_TRUE(m_palette->m_bRenamePending);
    QTest::keyClick(m_palette.get(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(m_palette->m_bRenamePending);
    EXPECT_FALSE(hxtest::readFile(index).contains("Lesion"));
    QTest::keyClick(m_palette.get(), Qt::Key_Return);
    EXPECT_FALSE(m_palette->m_bRenamePending);
    EXPECT_TRUE(hxtest::readFile(index).contains("MenuName:\tLesion\n")) << hxtest::readFile(index).toStdString();

    m_palette->updateSavedResultsForSelSeqId();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("   "));
    ASSERT_TRUE(m_palette->m_bRenamePending);
    QTest::keyClick(m_palette.get(), Qt::Key_Return);
    EXPECT_FALSE(m_palette->m_bRenamePending);
    EXPECT_FALSE(names->currentText().trimmed().isEmpty());
    EXPECT_GE(names->findText(QStringLiteral("Lesion")), 0);
    EXPECT_TRUE(hxtest::readFile(index).contains("MenuName:\tLesion\n"));
}

// An analysis and a save refill the Name box with the proposed or the saved name: Return there
// with nothing typed renames nothing and reports no failed rename; a typed name and Return
// rename the saved result.
TEST_F(SpectralPaletteTest, NameBoxRefilled_ReturnRenamesNothingATypedNameRenames)
{
    prepareRun();
    analyse();
    ASSERT_EQ(m_palette->m_pSpectralResultsLV->topLevelItemCount(), 1);
    QComboBox* names = m_palette->m_pSPIResultsCB;
    QLineEdit* edit = names->lineEdit();
    ASSERT_NE(edit, nullptr);
    const QString index = xml() + QStringLiteral("/SpIm.txt");
    const QString failed = QStringLiteral("Unable to rename Spectral imaging results...");
    const auto returnWithNothingTyped = [&] {
        BoxAnswer answer(QMessageBox::Ok);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(answer.texts().isEmpty()) << answer.texts().join('|').toStdString();
        EXPECT_FALSE(m_palette->m_bRenamePending);
        EXPECT_NE(m_palette->statusHint().toStdString(), failed.toStdString());
    };
    const QString proposed = names->currentText();
    ASSERT_FALSE(proposed.isEmpty());
    returnWithNothingTyped();
    EXPECT_FALSE(QFileInfo::exists(index));
    EXPECT_EQ(names->currentText(), proposed);

    ASSERT_TRUE(m_palette->m_pSaveResultsBtn->isEnabled());
    m_palette->m_pSaveResultsBtn->click();
    ASSERT_TRUE(hxtest::readFile(index).contains("MenuName:\t" + proposed.toLatin1() + "\n")) << hxtest::readFile(index).toStdString();
    returnWithNothingTyped();
    EXPECT_TRUE(hxtest::readFile(index).contains("MenuName:\t" + proposed.toLatin1() + "\n"));

    names->setCurrentIndex(names->findText(proposed));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Tumour"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(m_palette->statusHint(), QStringLiteral("Spectral imaging results renamed..."));
    EXPECT_TRUE(hxtest::readFile(index).contains("MenuName:\tTumour\n")) << hxtest::readFile(index).toStdString();
    EXPECT_FALSE(hxtest::readFile(index).contains("MenuName:\t" + proposed.toLatin1() + "\n"));

    // A name typed over a saved one without Return, then something else before the Return:
    // another saved result chosen from the list, or an analysis whose refill proposes a new name.
    // The typed name is no longer in the box: Return renames nothing and shows no box.
    analyse();
    names->setEditText(QStringLiteral("Second"));
    ASSERT_EQ(m_palette->onClickSaveResults(), HXS_NO_PROBLEM);
    m_palette->updateSavedResultsForSelSeqId();
    const QByteArray baTwo = hxtest::readFile(index);
    ASSERT_TRUE(baTwo.contains("MenuName:\tSecond\n")) << baTwo.toStdString();
    const struct {
        const char* what;
        std::function<void()> between;
    } betweens[] = {
        {"another saved result chosen", [&] { names->setCurrentIndex(names->findText(QStringLiteral("Second"))); }},
        {"an analysis", [&] { analyse(); }},
    };
    for (const auto& b : betweens) {
        SCOPED_TRACE(b.what);
        names->setCurrentIndex(names->findText(QStringLiteral("Tumour")));
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Typed1"));
        b.between();
        ASSERT_NE(names->currentText(), QStringLiteral("Typed1"));
        returnWithNothingTyped();
        EXPECT_EQ(hxtest::readFile(index), baTwo);
    }
}

// The ROI tools numbering ROIs on across the sequence, as the program's sequence windows do: the
// copies in the other filter images take the next numbers, and the result stays the user ROI's.
class SpectralApplyToSequenceTest : public SpectralPaletteTest {
protected:
    bool applyToSequence() const override { return true; }
};

TEST_F(SpectralApplyToSequenceTest, AnalyseAndSave_CopiesNumberedOn_ResultSavedUnderTheUsersROI)
{
    member(0)->roiManager()->createFreeHandCircleRectROI(kMeasurementCircle, 131, 131, 231, 231);
    chooseROI1();
    analyse();
    EXPECT_TRUE(m_boxTexts.isEmpty()) << m_boxTexts.join(QStringLiteral(" | ")).toStdString();
    const CSPIResultsManager::Record record = result();
    expectTruth(record);
    EXPECT_EQ(record->m_sROIProperties.m_strLabel, QStringLiteral("ROI 1"));
    // Save keeps the result of the ROI the user chose.
    m_palette->m_pSPIResultsCB->setEditText(QStringLiteral("Run"));
    ASSERT_EQ(m_palette->onClickSaveResults(), HXS_NO_PROBLEM);
    const QStringList files = QDir(xml() + QStringLiteral("/SpImResults")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QDomDocument document;
    ASSERT_TRUE(document.setContent(hxtest::readFile(xml() + QStringLiteral("/SpImResults/") + files.first())));
    const QDomElement depth =
        document.elementsByTagName(QStringLiteral("HX3.0.SpectralAnalysis.Results.Depth")).item(0).toElement();
    EXPECT_NEAR(depth.attribute(QStringLiteral("Average.Depth")).toDouble(), m_truth.dDepth, 0.02);
    EXPECT_TRUE(hxtest::readFile(xml() + QStringLiteral("/SpImResults/") + files.first()).contains("ROI 1"));
}

class SpectralStoredROITest : public SpectralPaletteTest {
protected:
    bool storedROI() const override { return true; }
};

TEST_F(SpectralStoredROITest, AnalyseROI_ROIStoredWithTheAcquisition_MeasuredInEveryFilterImage)
{
    ASSERT_EQ(member(0)->roiManager()->roiCount(), 1);
    chooseROI1();
    analyse();
    EXPECT_TRUE(m_boxTexts.isEmpty()) << m_boxTexts.join(QStringLiteral(" | ")).toStdString();
    const CSPIResultsManager::Record record = result();
    ASSERT_TRUE(record);
    EXPECT_GT(record->m_nROIPixels, 100);
    expectTruth(record);
    EXPECT_EQ(member(0)->roiManager()->roiCount(), 1);
    EXPECT_EQ(member(3)->roiManager()->roiCount(), 0);
}

TEST(SpectralPlugin, Module_MetaDataInterfaceAndPalette)
{
    QPluginLoader loader(QStringLiteral(HX_PROGRAM_PLUGIN_DIR "/libhxspectral.so"));
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    const QJsonObject meta = loader.metaData();
    EXPECT_EQ(meta.value(QStringLiteral("IID")).toString(), QStringLiteral("okx.helvix.hxspi"));
    EXPECT_EQ(meta.value(QStringLiteral("className")).toString(), QStringLiteral("CHXSSPIPalettePlugin"));
    EXPECT_TRUE(meta.value(QStringLiteral("MetaData")).toObject().isEmpty());
    auto* plugin = qobject_cast<CHXToolPalettePluginBase*>(loader.instance());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getPaletteName(), QStringLiteral("Planar Spectral Imaging"));
    EXPECT_EQ(plugin->getPaletteLocation(), 5);
    // Every textual connection, the palette's to the plug-in included, is accepted.
    plugin->init();
    QWidget* palette = plugin->getPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(plugin->getPalette(), palette);
    EXPECT_EQ(palette->sizeHint().width(), 305);

    // The slots the host connects by text, in the class's order, and the palette's connections.
    EXPECT_EQ(hxtest::ownSlots(loader.instance()->metaObject()),
              QStringList({"onSignalDatasetChanged(CHXSDataset*)", "onSignalSequenceChanged(CHXSSequenceDataset*)",
                           "onSignalDatasetRemoved(CHXSDataset*)", "onSignalSequenceAdded(CHXSSequenceDataset*)",
                           "onSignalSequenceRemoved(CHXSSequenceDataset*)", "onSignalROIModified(QString)",
                           "onSignalROIDeleted()", "onSignalupdateROIList()", "onSignalUpdatePluginPalette(QString)",
                           "onSignalUpdateValidity(QWidget*,bool)", "onSignalAskToSaveResults()",
                           "onSignalLoadFile(QString,bool,ESTATUS*,downloaded_save_data*)",
                           "onSignalLoadFile(QString,bool,ESTATUS*)", "signalChangeSeqWndUnit(QString,EDISPLAYUNIT)",
                           "signalCreateSequence(QStringList,bool)", "onSignalBinningChanged(bool)",
                           "onSignalUpdateSPUMTools(SSpecUnmixControls*)", "onSignalAddWidgetToWorkspace(QWidget*)",
                           "onSignalMakeMeasurement(bool,bool)", "onSignalCopyToClipboard(QString)",
                           "onHideAllGraphWindows()", "onAdvancedOptionChanged(bool)"}));
    QObject* root = loader.instance();
    QSignalSpy workspace(root, SIGNAL(addWidgetToWorkspace(QWidget*)));
    QSignalSpy measure(root, SIGNAL(makeMeasurement(bool,bool)));
    // The module carries its own copy of the palette class: its signals are reached by name.
    EXPECT_TRUE(QMetaObject::invokeMethod(palette, "addToWorkspace", Q_ARG(QWidget*, palette)));
    EXPECT_TRUE(QMetaObject::invokeMethod(palette, "updateROIMeasurements", Q_ARG(bool, true), Q_ARG(bool, false)));
    EXPECT_EQ(workspace.size(), 1);
    ASSERT_EQ(measure.size(), 1);
    EXPECT_TRUE(measure.at(0).at(0).toBool());
    EXPECT_TRUE(QObject::connect(root, SIGNAL(updatePluginValidity(QWidget*,bool)), root,
                                 SLOT(onSignalUpdateValidity(QWidget*,bool))));
    QObject::disconnect(root, SIGNAL(updatePluginValidity(QWidget*,bool)), root, SLOT(onSignalUpdateValidity(QWidget*,bool)));
    // The view-name rule of the announcements.
    QSignalSpy validity(plugin, SIGNAL(updatePluginValidity(QWidget*,bool)));
    plugin->onSignalUpdatePluginPalette(QStringLiteral("3d view"));
    plugin->onSignalUpdatePluginPalette(QStringLiteral("Image View"));
    ASSERT_EQ(validity.size(), 2);
    EXPECT_FALSE(validity.at(1).at(1).toBool());
    // The palette goes with the plug-in, before the application does.
    EXPECT_TRUE(loader.unload());
}
