// The luminescence tomography palette on a generated tomography sequence opened as the program
// opens one:
// the filter list, Reconstruct with each solver method, the source voxels near the generated
// point source, the result rows, Save into the sequence's "XML" folder, Load after the result was
// cleared, and a damaged result file refused with the shown result unchanged.

#if defined(HX_HAVE_TOMO_TABLE) && defined(HX_HAVE_TOMO_GENERATOR)

#include "AnalysisTestSupport.h"
#include "SequenceFixture.h"

#include "HXTomographyGenerator.h"

#include "palette/CHXSSLABTOMPalette.h"

#include "hxanalysis/pdmap/CDLWindow.h"
#include "hxanalysis/preview/ActiveImageview.h"
#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxanalysis/preview/DataAdjustment.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/plugin/HXSResultsTabControl.h"
#include "hxrecon3d/model/SelectedSeqInfo.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hximage/CILImage.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/view3d/C3DSGManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

struct Centre {
    double sum = 0.0, x = 0.0, y = 0.0, z = 0.0;
    size_t voxels = 0;
};

Centre centreOf(const C3DVolume* pVolume)
{
    Centre c;
    if (!pVolume)
        return c;
    for (const C3DVolume::Voxel& v : pVolume->voxels()) {
        c.sum += v.intensity;
        c.x += v.intensity * v.x;
        c.y += v.intensity * v.y;
        c.z += v.intensity * v.z;
    }
    c.voxels = pVolume->voxels().size();
    if (c.sum > 0.0) {
        c.x /= c.sum;
        c.y /= c.sum;
        c.z /= c.sum;
    }
    return c;
}

QStringList column(const QTreeWidget* pTree, int nColumn)
{
    QStringList lst;
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        lst << pTree->topLevelItem(i)->text(nColumn);
    return lst;
}

/// The warnings and errors of the log, one per line.
std::string problems(analysistest::LogEntries& oLog)
{
    std::string s;
    for (const auto& e : oLog.entries())
        if (e.first == 2 || e.first == 3)
            s += e.second.toStdString() + "\n";
    return s;
}

/// What the solver was given: clicks, views, images and the surface.
std::string solverInput(CHXSSLABTOMPalette& palette)
{
    std::string s;
    ReconstructionBase* p = palette.getBTOMModule()->m_p3DRecon;
    if (!p)
        return "no solver";
    const SelectedSeqInfo& seq = p->m_oSelectedSeqInfo;
    s += "views " + std::to_string(seq.m_mapViews.size()) + " points " + std::to_string(p->m_pReconInfo->m_oMesh.points.size())
         + " fov " + std::to_string(seq.m_fFieldOfView) + " wavelengths " + std::to_string(p->m_pReconInfo->m_mapWavelengths.size()) + "\n";
    for (auto it = seq.m_mapClicks.cbegin(); it != seq.m_mapClicks.cend(); ++it) {
        const DataClickInfo* c = it.value();
        s += it.key().toStdString() + " " + c->m_strEmissionFilter.toStdString();
        if (c->m_pImage)
            s += " " + std::to_string(c->m_pImage->getWidth()) + "x" + std::to_string(c->m_pImage->getHeight()) + " type "
                 + std::to_string(int(c->m_pImage->getDataType())) + " max " + std::to_string(c->m_pImage->Max());
        s += "\n";
    }
    for (const BTOMImageEntry& e : palette.getBTOMModule()->m_mapImages)
        s += e.filter.toStdString() + " peak " + std::to_string(e.peakRadiance) + " range " + std::to_string(e.dynamicRange) + "\n";
    return s;
}

QString fileText(const QString& strPath)
{
    QFile oFile(strPath);
    return oFile.open(QIODevice::ReadOnly) ? QString::fromLatin1(oFile.readAll()) : QString();
}

} // namespace

TEST(LumTomographyGenerator, GeneratedClick_CalibratedRadianceIsTheIntendedOne)
{
    QTemporaryDir oDir;
    hxacqgen::TomographySpec oSpec;
    oSpec.lstFilters = {620};
    const QString strFolder = hxacqgen::writeTomographySequence(oDir.path(), QStringLiteral("Gen_SEQ"), oSpec);
    ASSERT_FALSE(strFolder.isEmpty());
    CHXSDataset oDataset;
    ASSERT_EQ(oDataset.loadDataset(strFolder + QLatin1Char('/') + oSpec.strClickPrefix + QStringLiteral("01/ClickInfo.txt"),
                                   nullptr, true, false), HXS_NO_PROBLEM);
    EXPECT_EQ(oDataset.getEmissionFilter(), QStringLiteral("620"));
    CILImage oImage;
    ASSERT_EQ(oDataset.getCalibratedLuminImage(HXS_UNIT_RADIANCE, &oImage, QStringLiteral("BTOM")), 0);
    const double dPixel = oSpec.dFovCm * 10.0 / oSpec.nSize;
    double dPeakOfPicture = 0.0;
    ASSERT_TRUE(hxacqgen::tomographyRadiance(oSpec, 0, 0.0, 0.0, dPeakOfPicture));
    double dWorst = 0.0, dPeak = 0.0;
    long nWorstRow = -1, nWorstColumn = -1;
    int nCompared = 0;
    // Every second pixel of the spot, its brightest pixel (row 59, column 60) among them.
    for (long r = 47; r <= 71; r += 2)
        for (long c = 48; c <= 72; c += 2) {
            double dIntended = 0.0;
            ASSERT_TRUE(hxacqgen::tomographyRadiance(oSpec, 0, c * dPixel - oSpec.dFovCm * 5.0,
                                                     (oSpec.nSize - 1 - r) * dPixel - oSpec.dFovCm * 5.0, dIntended));
            float fValue = 0.0f;
            oImage.getValue<float>(r, c, fValue);
            dPeak = std::max(dPeak, dIntended);
            // The spot down to a twentieth of its peak, the peak included; below that lies the
            // read bias's floor, which the picture keeps.
            if (dIntended < 0.05 * dPeakOfPicture)
                continue;
            ++nCompared;
            if (std::fabs(double(fValue) - dIntended) > dWorst + 1e-3 * dIntended) {
                dWorst = std::fabs(double(fValue) - dIntended) - 1e-3 * dIntended;
                nWorstRow = r;
                nWorstColumn = c;
            }
        }
    ASSERT_DOUBLE_EQ(dPeak, dPeakOfPicture);
    EXPECT_GT(nCompared, 20);
    // Within a thousandth and half a count of the brightest pixel's 20000: counts are whole
    // numbers.
    EXPECT_LT(dWorst, 0.5 * dPeakOfPicture / 20000.0) << nWorstRow << " " << nWorstColumn;
}

/// A generated tomography sequence opened as the program opens one, with its surface, and the
/// palette following it with both solver plug-ins loaded.
class LumTomographyRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log collects into a program-data folder of its own, which gets the data library.
        const QString strLibrary = hxformats::companyFolder() + QStringLiteral("/database/Optical_Spectral.hxz");
        ASSERT_TRUE(QFile::exists(strLibrary)) << strLibrary.toStdString();
        m_pLog.reset(new analysistest::LogEntries);
        ASSERT_TRUE(QDir().mkpath(hxformats::companyFolder() + QStringLiteral("/database")));
        ASSERT_TRUE(QFile::copy(strLibrary, hxformats::companyFolder() + QStringLiteral("/database/Optical_Spectral.hxz")));
        strFolder = hxacqgen::writeTomographySequence(oDir.path(), QStringLiteral("Mouse1_SEQ"), oSpec);
        ASSERT_FALSE(strFolder.isEmpty());
        ASSERT_EQ(oOpened.open(strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
        pSequence = oOpened.pSequence;
        pWindow = oOpened.pWindow;
        ASSERT_EQ(pSequence->getDatasetCount(), 5);
        CHXSChildWindow::setActiveChildWnd(pWindow);
        ASSERT_TRUE(pSequence->get3DMesh()->loadFromASCII(QFile::encodeName(strFolder + QStringLiteral("/surface.xmh")).constData()));

        m_pPalette.reset(new CHXSSLABTOMPalette(nullptr, "", false, Qt::WindowFlags()));
        CHXSSLABTOMPalette& palette = *m_pPalette;
        palette.loadPluginsFrom(QStringLiteral(HX_LUM_SOLVER_DIR));
        palette.m_eTestSaveAnswer = QMessageBox::No;
        palette.m_pSourceModelCB->setCurrentText(oSpec.strSpectrum);
        ASSERT_EQ(palette.m_pSourceModelCB->currentText(), oSpec.strSpectrum);
        palette.onSequenceAdded(pSequence);
        palette.onSequenceChanged(pSequence);
        ASSERT_EQ(column(palette.m_pSeqWavelengthsLV, 0),
                  (QStringList{QStringLiteral("600"), QStringLiteral("620"), QStringLiteral("640"), QStringLiteral("660")}));
    }
    void TearDown() override
    {
        if (m_pPalette && pSequence)
            m_pPalette->onSequenceRemoved(pSequence);
        m_pPalette.reset();
    }

    std::unique_ptr<analysistest::LogEntries> m_pLog;
    QTemporaryDir oDir;
    hxacqgen::TomographySpec oSpec;
    QString strFolder;
    hxtest::OpenedSequence oOpened;
    CHXSSequenceDataset* pSequence = nullptr;
    CHXSSequenceWindow* pWindow = nullptr;
    std::unique_ptr<CHXSSLABTOMPalette> m_pPalette;
};

TEST_F(LumTomographyRoad, GeneratedSequence_ReconstructSaveAndLoad_SourceNearTheGeneratedOne)
{
    analysistest::LogEntries& oLog = *m_pLog;
    CHXSSLABTOMPalette& palette = *m_pPalette;
    EXPECT_TRUE(palette.m_bValidData);
    EXPECT_TRUE(palette.m_pSLABTOMStartBtn->isEnabled());

    // The optical-property selection filled the tissue list with the names users know, the
    // library's own names kept aside, and shows the choice.
    ASSERT_NE(palette.getOptHandler(), nullptr);
    QStringList lstTissues;
    for (int i = 0; i < palette.m_pTissuePropsCB->count(); ++i)
        lstTissues << palette.m_pTissuePropsCB->itemText(i);
    EXPECT_EQ(lstTissues, (QStringList{QStringLiteral("Mouse Tissue"), QStringLiteral("DHK-2/DQW-2")}));
    EXPECT_TRUE(palette.m_lstTissueNames.contains(QStringLiteral("Liver"))) << palette.m_lstTissueNames.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(palette.m_plblTissueType->text(), QStringLiteral("Tissue: <i>Mouse Tissue</i>"));

    struct Run {
        const char* method;
        double lateral, depth; ///< allowed errors (mm)
    };
    for (const Run& r : {Run{"NNLS", 2.5, 2.5}, Run{"ART", 3.0, 3.0}}) {
        SCOPED_TRACE(r.method);
        palette.UpdateReconMethod(QString::fromLatin1(r.method));
        palette.onClickRun();
        ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(oLog) << solverInput(palette);
        EXPECT_FALSE(palette.isAnalysisLocked());
        // The run came through the data preview, which handed over one entry per image and closed.
        EXPECT_EQ(palette.getBTOMModule()->m_oDataPreviewParams.m_hashParams.size(), 4);
        EXPECT_FALSE(pWindow->isTabPresent(QStringLiteral("Data Preview")));
        const QStringList lstKeys = column(palette.m_pBTOMResultsLV, 0);
        const QStringList lstValues = column(palette.m_pBTOMResultsLV, 1);
        ASSERT_GE(lstKeys.size(), 4);
        EXPECT_EQ(lstKeys.mid(lstKeys.size() - 2), (QStringList{QStringLiteral("Quantification Selection:"), QStringLiteral("Sequence name:")}));
        EXPECT_TRUE(lstKeys.contains(QStringLiteral("Image Threshold (600)")));
        EXPECT_EQ(lstValues.value(lstKeys.indexOf(QStringLiteral("Tissue Properties"))), QStringLiteral("Mouse Tissue"));
        if (QString::fromLatin1(r.method) == QLatin1String("NNLS")) {
            EXPECT_EQ(lstValues.value(lstKeys.indexOf(QStringLiteral("Final voxel size (mm)"))).toDouble(), 1.25);
        }
        EXPECT_EQ(palette.m_pBTOMResultsLbl->text(), QStringLiteral("BTOM Analysis Results: (Unsaved)"));
        EXPECT_EQ(palette.SLABTOMTabWidget->currentIndex(), 2);
        const Centre c = centreOf(pSequence->getOriginalVoxels());
        ASSERT_GT(c.voxels, 0u);
        EXPECT_LE(std::hypot(c.x - oSpec.adSource[0], c.y - oSpec.adSource[1]), r.lateral) << c.x << " " << c.y;
        EXPECT_LE(std::fabs(c.z - oSpec.adSource[2]), r.depth) << c.z;
        // The total strength: the maps built from the pictures agree with the exact surface
        // density to a few per cent, so the total is held to what the solvers reach on exact maps,
        // 30 % (their kernel differs from the exact boundary solution by up to 5 %, and the
        // refined grid spreads the source over voxels partly cut by the threshold).
        EXPECT_NEAR(c.sum, oSpec.dStrength, 0.3 * oSpec.dStrength);
        // The window holds both map sets under the filters' names.
        EXPECT_TRUE(pWindow->get3DSGManager()->photonDensityMapNames(true).contains(QStringLiteral("600")));

        // The preview's adjustment view got the subject's photo mask.
        CHXSAnalysisUserInterface* pPreview = palette.getUniversalAnalysisInterface(palette.m_strSequenceId);
        ASSERT_NE(pPreview, nullptr);
        ASSERT_TRUE(pPreview->m_pDataAdjustment && pPreview->m_pDataAdjustment->getActiveView());
        EXPECT_NE(pPreview->m_pDataAdjustment->getActiveView()->m_pPhotoMask, nullptr);

        // "Photon Density Maps" opens the modal map window over the run's maps, one entry per
        // filter; the application may not close while it is open.
        ASSERT_TRUE(palette.m_pPhotonDensityMapsBtn->isEnabled());
        QStringList lstShown;
        bool bCanClose = true;
        QTimer oClose;
        oClose.setInterval(20);
        QObject::connect(&oClose, &QTimer::timeout, [&]() {
            auto* pMaps = qobject_cast<CDLWindow*>(QApplication::activeModalWidget());
            if (!pMaps)
                return;
            oClose.stop();
            for (int i = 0; i < pMaps->selector()->count(); ++i)
                lstShown << pMaps->selector()->itemText(i);
            lstShown << pMaps->objectName();
            bCanClose = CHXUtilityFns::canClose();
            pMaps->reject();
        });
        oClose.start();
        palette.m_pPhotonDensityMapsBtn->click();
        oClose.stop();
        EXPECT_TRUE(lstShown.contains(QStringLiteral("Photon Maps"))) << lstShown.join(QLatin1Char(',')).toStdString();
        for (const char* f : {"600", "620", "640", "660"})
            EXPECT_TRUE(lstShown.contains(QString::fromLatin1(f))) << f << " " << lstShown.join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(bCanClose);
        EXPECT_TRUE(CHXUtilityFns::canClose());
    }

    // Save: the index names "BTOM_1", its file lies in "XML/BTOMResults".
    palette.m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    palette.onClickResultsSave();
    const QString strIndex = fileText(strFolder + QStringLiteral("/XML/BTOM.txt"));
    ASSERT_TRUE(strIndex.contains(QStringLiteral("BTOM_1"))) << strIndex.toStdString();
    const QString strFile = strIndex.section(QStringLiteral("BTOMResults/"), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
    const QString strResult = strFolder + QStringLiteral("/XML/BTOMResults/") + strFile;
    ASSERT_TRUE(QFile::exists(strResult)) << strResult.toStdString();
    EXPECT_FALSE(palette.m_pResultsTabControl->getResultModifiedFlag());
    const QStringList lstSavedKeys = column(palette.m_pBTOMResultsLV, 0);
    const QStringList lstSavedValues = column(palette.m_pBTOMResultsLV, 1);
    const Centre oSaved = centreOf(pSequence->getOriginalVoxels());

    // Cleared and loaded back: the same rows (with the version), voxels and maps.
    palette.clear_BTOM_AnalysisResults();
    pSequence->get3DVolume()->clear();
    palette.m_pSavedResultsCB->setCurrentIndex(palette.m_pSavedResultsCB->findText(QStringLiteral("BTOM_1")));
    palette.onClickResultsLoad();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM analysis results loaded...")) << palette.statusHint().toStdString();
    QStringList lstKeys = column(palette.m_pBTOMResultsLV, 0);
    QStringList lstValues = column(palette.m_pBTOMResultsLV, 1);
    ASSERT_EQ(lstKeys.value(lstKeys.size() - 1), QStringLiteral("Version"));
    EXPECT_EQ(lstKeys.mid(0, lstKeys.size() - 1), lstSavedKeys);
    EXPECT_EQ(lstValues.mid(0, lstValues.size() - 1), lstSavedValues);
    const Centre oLoaded = centreOf(pSequence->getOriginalVoxels());
    EXPECT_EQ(oLoaded.voxels, oSaved.voxels);
    EXPECT_NEAR(oLoaded.sum, oSaved.sum, 1e-3 * oSaved.sum);
    EXPECT_TRUE(palette.getBTOMModule()->m_bResultsLoaded);
    EXPECT_TRUE(pWindow->get3DSGManager()->photonDensityMapNames(false).contains(QStringLiteral("640")));

    // A truncated copy of the file under the same entry is refused; the shown rows stay.
    const QByteArray oBytes = [&] {
        QFile f(strResult);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        QFile f(strResult);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(oBytes.left(oBytes.size() / 2));
    }
    palette.cleanupStatusHint();
    palette.onClickResultsLoad();
    EXPECT_EQ(palette.statusHint(), QStringLiteral("Unable to read analysis data."));
    EXPECT_EQ(column(palette.m_pBTOMResultsLV, 0), lstKeys);
}


TEST_F(LumTomographyRoad, CancelDuringTheRun_StopsNothingSavedPaletteUsableAgain)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    QWidget oBarParent;
    auto* pBar = new CHXSStatusProgressBar(&oBarParent);
    CHXProcess::setProgressBar(pBar);
    CHXProcess::setLongProcessIds(0);
    const auto unsetBar = qScopeGuard([] {
        CHXProcess::setLongProcessIds(0);
        CHXProcess::setDisableUserInteraction(false);
        CHXProcess::setProgressBar(nullptr);
    });
    // The status bar's Cancel, pressed once the analysis thread runs.
    bool bPressed = false;
    QTimer oCancel;
    oCancel.setInterval(10);
    QObject::connect(&oCancel, &QTimer::timeout, [&]() {
        if (!palette.getBTOMModule()->isRunning())
            return;
        if (auto* pButton = pBar->findChild<QPushButton*>(QStringLiteral("m_pCancel")))
            pButton->click();
        CHXProcess::abortProcess();
        bPressed = true;
        oCancel.stop();
    });
    oCancel.start();
    palette.UpdateReconMethod(QStringLiteral("NNLS"));
    palette.onClickRun();
    oCancel.stop();
    ASSERT_TRUE(bPressed);
    EXPECT_FALSE(palette.getBTOMModule()->isRunning());
    EXPECT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction canceled."));
    EXPECT_EQ(palette.m_pBTOMResultsLV->topLevelItemCount(), 0);
    EXPECT_FALSE(palette.getBTOMModule()->m_bResultsComputed);
    EXPECT_FALSE(palette.m_pPhotonDensityMapsBtn->isEnabled());
    EXPECT_FALSE(palette.isAnalysisLocked());
    EXPECT_TRUE(CHXUtilityFns::canClose());
    ASSERT_NE(pSequence->get3DVolume(), nullptr);
    EXPECT_TRUE(pSequence->get3DVolume()->voxels().empty());
    // Nothing was saved, and the result cannot be saved: there is none.
    EXPECT_FALSE(QFile::exists(strFolder + QStringLiteral("/XML/BTOM.txt")));
    palette.m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    palette.onClickResultsSave();
    EXPECT_FALSE(QFile::exists(strFolder + QStringLiteral("/XML/BTOM.txt")));
    EXPECT_TRUE(QDir(strFolder + QStringLiteral("/XML/BTOMResults")).entryList(QDir::Files).isEmpty());

    // The palette is usable again: the next run goes through.
    CHXProcess::setLongProcessIds(0);
    palette.cleanupStatusHint();
    palette.onClickRun();
    EXPECT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(*m_pLog);
    EXPECT_GT(palette.m_pBTOMResultsLV->topLevelItemCount(), 0);
    EXPECT_FALSE(pSequence->getOriginalVoxels() == nullptr || pSequence->getOriginalVoxels()->voxels().empty());
}

#endif
