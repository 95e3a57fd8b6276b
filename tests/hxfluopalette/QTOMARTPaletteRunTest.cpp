// The fluorescence tomography palette with the real ART solver plug-in: the method list offers it
// beside the default NNLS, its parameter page is shown when it is chosen, and a reconstruction of
// the generated slab sequence on the analysis thread puts the brightest voxel near the generated
// fluorophore, with the ART's own result rows.

#include "GeneratedFluoSequence.h"

#include "palette/CHXSQTOMPalette.h"

#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtest/ModalBoxCloser.h"
#include "hxtest/RefusedMenuNames.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QSignalSpy>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cmath>

namespace {

QStringList columnOf(QTreeWidget* pList, int nColumn)
{
    QStringList lst;
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
        lst << pList->topLevelItem(i)->text(nColumn);
    return lst;
}

class QTOMARTPaletteRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oDir.isValid());
        ASSERT_NO_FATAL_FAILURE(fluotest::openGeneratedSequence(m_oDir.path(), QStringLiteral("QTOMART"),
                                                                hxacqgen::FluorescenceTomographySpec(), m_oSequence,
                                                                m_strFolder));
    }

    QTemporaryDir m_oDir;
    QString m_strFolder;
    hxtest::OpenedSequence m_oSequence;
};

} // namespace

TEST_F(QTOMARTPaletteRun, ARTChosenAndRun_BrightestVoxelNearTheFluorophoreWithTheARTRows)
{
    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->onSequenceAdded(m_oSequence.pSequence);
    pPalette->onSequenceChanged(m_oSequence.pSequence);

    // Both solvers are listed; NNLS is the default, ART is chosen by the user.
    QComboBox* pMethods = pPalette->m_QTOMmethod;
    ASSERT_NE(pMethods->findText(QStringLiteral("ART")), -1);
    ASSERT_NE(pMethods->findText(QStringLiteral("NNLS")), -1);
    EXPECT_EQ(pMethods->currentText(), QStringLiteral("NNLS"));
    pMethods->setCurrentIndex(pMethods->findText(QStringLiteral("ART")));
    ReconstructionBase* pSolver = pPalette->currentSolver();
    ASSERT_NE(pSolver, nullptr);
    EXPECT_EQ(pSolver->m_strMethodName, QStringLiteral("ART"));
    EXPECT_EQ(pPalette->m_algorithmStackedWidget->currentWidget(), pSolver);

    pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    EXPECT_EQ(pPalette->statusHint(), QStringLiteral("QTOM reconstruction successful."));
    EXPECT_FALSE(pPalette->isAnalysisLocked());

    const QStringList lstNames = columnOf(pPalette->m_pQTOMResultsLV, 0);
    const QStringList lstValues = columnOf(pPalette->m_pQTOMResultsLV, 1);
    ASSERT_TRUE(lstNames.contains(QStringLiteral("Final voxel size (mm)")));
    EXPECT_EQ(lstValues.at(lstNames.indexOf(QStringLiteral("Final voxel size (mm)"))), QStringLiteral("1.00"));
    EXPECT_TRUE(lstNames.contains(QStringLiteral("RART iterations:")));
    EXPECT_FALSE(lstNames.contains(QStringLiteral("Reduced Chi2")));
    EXPECT_EQ(lstValues.at(lstNames.indexOf(QStringLiteral("TransmissionNormalized"))), QStringLiteral("TRUE"));

    // The fluorophore of the generated sequence sits at (0, 0, 10) mm.
    C3DVolume* pVolume = m_oSequence.pSequence->get3DVolume();
    ASSERT_NE(pVolume, nullptr);
    ASSERT_FALSE(pVolume->voxels().empty());
    const C3DVolume::Voxel* pBest = &pVolume->voxels().front();
    for (const C3DVolume::Voxel& v : pVolume->voxels())
        if (v.intensity > pBest->intensity)
            pBest = &v;
    const double d = std::sqrt(double(pBest->x) * pBest->x + double(pBest->y) * pBest->y
                               + (double(pBest->z) - 10.0) * (double(pBest->z) - 10.0));
    std::cout << "ART on the generated sequence: brightest voxel (" << pBest->x << ", " << pBest->y << ", " << pBest->z
              << "), " << pVolume->voxels().size() << " voxels\n";
    EXPECT_LT(d, 2.5);

    // Saved, the result names the ART solver with its rows; loaded into a fresh palette it
    // chooses ART again and shows the same rows, the writer's version last.
    ASSERT_TRUE(pPalette->saveResultsAs(pPalette->m_pSavedResultsCB->currentText(), false)) << pPalette->statusHint().toStdString();
    QFile oIndex(m_strFolder + QStringLiteral("/XML/QTOM.txt"));
    ASSERT_TRUE(oIndex.open(QIODevice::ReadOnly));
    const QString strIndex = QString::fromLatin1(oIndex.readAll());
    const QString strFile = strIndex.section(QStringLiteral("QTOMResults/"), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
    QFile oResult(m_strFolder + QStringLiteral("/XML/QTOMResults/") + strFile);
    ASSERT_TRUE(oResult.open(QIODevice::ReadOnly)) << strIndex.toStdString();
    const QByteArray oSaved = oResult.readAll();
    EXPECT_TRUE(oSaved.contains("PluginName=\"ART\""));
    EXPECT_TRUE(oSaved.contains("Key=\"RART iterations:\""));
    pPalette.reset();
    auto pAgain = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    pAgain->onSequenceAdded(m_oSequence.pSequence);
    pAgain->onSequenceChanged(m_oSequence.pSequence);
    EXPECT_EQ(pAgain->m_QTOMmethod->currentText(), QStringLiteral("NNLS"));
    ASSERT_TRUE(pAgain->loadResultsNamed(QStringLiteral("QTOM_1"))) << pAgain->statusHint().toStdString();
    EXPECT_EQ(pAgain->m_QTOMmethod->currentText(), QStringLiteral("ART"));
    EXPECT_EQ(columnOf(pAgain->m_pQTOMResultsLV, 0), lstNames + QStringList{QStringLiteral("Version")});
    EXPECT_EQ(columnOf(pAgain->m_pQTOMResultsLV, 1).mid(0, lstValues.size()), lstValues);
}

// A save refused for its name says why in a box, as a refused rename does, and the first one
// leaves the sequence without an "XML" folder.
TEST_F(QTOMARTPaletteRun, RefusedResultName_FirstSave_ToldInABoxNoXmlFolderMade)
{
    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->onSequenceAdded(m_oSequence.pSequence);
    pPalette->onSequenceChanged(m_oSequence.pSequence);
    pPalette->m_pShownRecord = std::make_unique<QTOMResultRecord>();
    const QString strXml = m_strFolder + QStringLiteral("/XML");
    ASSERT_FALSE(QFileInfo::exists(strXml));
    for (const hxtest::RefusedMenuName& c : hxtest::refusedMenuNames()) {
        SCOPED_TRACE(c.what);
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
        EXPECT_FALSE(pPalette->saveResultsAs(c.name, false));
        EXPECT_EQ(oBoxes.texts(), QStringList{c.message});
        EXPECT_FALSE(QFileInfo::exists(strXml));
    }
    pPalette->onSequenceRemoved(m_oSequence.pSequence);
}

// A sequence that was never saved is saved first, where the user chooses, and its results go
// into that folder; when the user gives no folder nothing is saved, and nothing lands in the
// program's working folder either way.
TEST_F(QTOMARTPaletteRun, SequenceNeverSaved_SavedFirstWhereChosen_ResultsBesideIt)
{
    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->onSequenceAdded(m_oSequence.pSequence);
    pPalette->onSequenceChanged(m_oSequence.pSequence);
    QTemporaryDir oWorking;
    ASSERT_TRUE(oWorking.isValid());
    const QString strFormer = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(oWorking.path()));
    QTemporaryDir oTarget;
    ASSERT_TRUE(oTarget.isValid());
    const QString strName = m_oSequence.pSequence->getSequenceName();
    struct Case {
        const char* what;
        QString folder;
        bool saved;
    } cases[] = {{"no folder given", QString(), false}, {"a folder given", oTarget.path(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_oSequence.pSequence->setSequenceInfoPath(QString());
        QStringList lstCaptions;
        CHXSFileDialog::setExistingDirectoryAnswer([&](const QString& strCaption) {
            lstCaptions << strCaption;
            return c.folder;
        });
        // A result of a run to store (only a run's result is stored).
        pPalette->m_pShownRecord = std::make_unique<QTOMResultRecord>();
        pPalette->m_oQTOMAnalysis.m_bResultsComputed = true;
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
        EXPECT_EQ(pPalette->saveResultsAs(QStringLiteral("QTOM_1"), false), c.saved) << pPalette->statusHint().toStdString();
        CHXSFileDialog::setExistingDirectoryAnswer(nullptr);
        EXPECT_EQ(lstCaptions, QStringList{QStringLiteral("Save ") + strName + QStringLiteral(" where ?")});
        EXPECT_FALSE(QFileInfo::exists(oWorking.filePath(QStringLiteral("XML"))));
        const QString strIndex = oTarget.path() + QLatin1Char('/') + strName + QStringLiteral("/XML/QTOM.txt");
        EXPECT_EQ(QFileInfo::exists(strIndex), c.saved);
        if (c.saved) {
            EXPECT_TRUE(QFileInfo::exists(oTarget.path() + QLatin1Char('/') + strName + QStringLiteral("/SequenceInfo.txt")));
            QFile oIndex(strIndex);
            ASSERT_TRUE(oIndex.open(QIODevice::ReadOnly));
            const QString strFile =
                QString::fromLatin1(oIndex.readAll()).section(QStringLiteral("QTOMResults/"), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
            EXPECT_TRUE(QFileInfo::exists(oTarget.path() + QLatin1Char('/') + strName + QStringLiteral("/XML/QTOMResults/") + strFile))
                << strFile.toStdString();
        }
    }
    QDir::setCurrent(strFormer);
    pPalette->onSequenceRemoved(m_oSequence.pSequence);
}

// A run gives the window's 3D scene the map unit of its images: photon density maps (1) for the
// first image type, NTF efficiency maps (3) for the second, whatever unit the scene held.
TEST_F(QTOMARTPaletteRun, Run_SceneTakesTheMapUnitOfTheImageType)
{
    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->onSequenceAdded(m_oSequence.pSequence);
    pPalette->onSequenceChanged(m_oSequence.pSequence);
    const struct {
        int nImageType;
        int nBefore;
        int nAfter;
    } cases[] = {{1, 1, 3}, {0, 3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nImageType);
        C3DScene* pScene = m_oSequence.pWindow->get3DScene();
        if (!pScene)
            pScene = m_oSequence.pWindow->create3DScene();
        ASSERT_NE(pScene, nullptr);
        pScene->setPhotonDensityUnit(c.nBefore);
        pPalette->m_pImageTypecbBox->setCurrentIndex(c.nImageType);
        hxtest::ModalBoxCloser oBoxes(QMessageBox::No, true);
        DataPreviewToReconParams oParams;
        ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
        ASSERT_NE(m_oSequence.pWindow->get3DScene(), nullptr);
        EXPECT_EQ(m_oSequence.pWindow->get3DScene()->getPhotonDensityUnit(), c.nAfter);
    }
    hxtest::ModalBoxCloser oBoxes(QMessageBox::No, true);
    pPalette->onSequenceRemoved(m_oSequence.pSequence);
}

// A surface that cannot be used ends the run with the error box, and the windows the run would
// have put aside are put back.
TEST_F(QTOMARTPaletteRun, InvalidSurface_RunRefused_WindowsPutBack)
{
    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->onSequenceAdded(m_oSequence.pSequence);
    pPalette->onSequenceChanged(m_oSequence.pSequence);
    C3DMesh oEmpty(QStringLiteral("3DMesh"));
    m_oSequence.pSequence->update3DMesh(oEmpty);
    ASSERT_NE(m_oSequence.pSequence->get3DMesh(), nullptr);
    ASSERT_FALSE(m_oSequence.pSequence->get3DMesh()->isValid());
    QSignalSpy oRestored(pPalette.get(), &CHXSQTOMPalette::restoreWindows);
    hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
    DataPreviewToReconParams oParams;
    EXPECT_FALSE(pPalette->runReconstructionNow(oParams));
    EXPECT_EQ(pPalette->statusHint(), QStringLiteral("QTOM reconstruction failed."));
    EXPECT_TRUE(oBoxes.texts().contains(QStringLiteral("Unable to automatically generate a valid surface. Please generate a "
                                                       "surface manually, then try the reconstruction again.")))
        << oBoxes.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(oRestored.isEmpty());
    EXPECT_EQ(oRestored.last().at(0).toBool(), true);
    pPalette->onSequenceRemoved(m_oSequence.pSequence);
}

// After a run the surface's vertices carry the maps in the fluorescence colours the surface's
// palette holds: recoloured through that palette they come out the same.
TEST_F(QTOMARTPaletteRun, Run_SurfaceMapsColouredThroughTheFluorescencePalette)
{
    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->onSequenceAdded(m_oSequence.pSequence);
    pPalette->onSequenceChanged(m_oSequence.pSequence);
    pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    C3DMesh* pMesh = m_oSequence.pSequence->get3DMesh();
    ASSERT_NE(pMesh, nullptr);
    ASSERT_TRUE(pMesh->isPhotonDensityMappingValid());
    ASSERT_NE(pMesh->getColorPalette(), nullptr);
    EXPECT_EQ(pMesh->getColorPalette()->reversed(), 0);
    C3DMesh oRecoloured(*pMesh);
    oRecoloured.updateColorData(pMesh->getColorPalette());
    ASSERT_FALSE(pMesh->vertexColors().empty());
    EXPECT_TRUE(oRecoloured.vertexColors() == pMesh->vertexColors());
    hxtest::ModalBoxCloser oBoxes(QMessageBox::No, true);
    pPalette->onSequenceRemoved(m_oSequence.pSequence);
}
