// The luminescence tomography palette on a generated tomography sequence opened in the program:
// the filter list, Reconstruct with each solver method, the source voxels near the generated
// point source, the result rows, Save into the sequence's "XML" folder, Load after the result was
// cleared, and a damaged result file refused with the shown result unchanged.

#if defined(HX_HAVE_LUM_PALETTE)

#include "mainmenu/HXSMainMenu.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"
#include "HXTomographyGenerator.h"

#include "palette/CHXSSLABTOMPalette.h"

#include "hxcore/plugin/HXSResultsTabControl.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Intensity total and intensity-weighted mean position of a volume. The voxel count is kept apart
// from the sum, so that a volume with no voxels can be told from one whose intensities add up to
// zero.
struct Centre {
    double sum = 0.0, x = 0.0, y = 0.0, z = 0.0;
    size_t voxels = 0;
};

// Sums intensity times coordinate, then divides by the total intensity: voxels of intensity 1 at x
// = 0 and 3 at x = 4 give 12 / 4 = 3. A null volume gives all zeros.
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
    // Guards the division; a volume without intensity keeps its plain sums instead of turning into
    // NaN.
    if (c.sum > 0.0) {
        c.x /= c.sum;
        c.y /= c.sum;
        c.z /= c.sum;
    }
    return c;
}

// Reads top-level rows only, in display order. Two columns of one tree therefore share their
// indexes, which the key and value lookups below rely on.
QStringList column(const QTreeWidget* pTree, int nColumn)
{
    QStringList lst;
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        lst << pTree->topLevelItem(i)->text(nColumn);
    return lst;
}

// A file that can't be opened reads as empty text, so the caller's check of the content fails
// instead.
QString fileText(const QString& strPath)
{
    QFile oFile(strPath);
    return oFile.open(QIODevice::ReadOnly) ? QString::fromLatin1(oFile.readAll()) : QString();
}

} // namespace

TEST(LumTomographyRoad, GeneratedSequence_ReconstructSaveAndLoad_SourceNearTheGeneratedOne)
{
    apptest::ensureProgramWindows();
    // A failed ASSERT leaves a test at once and skips its closing step, so windows are closed here
    // too; the count of exactly one loaded sequence depends on it.
    apptest::closeAllDataWindows();
    QTemporaryDir oDir;
    hxacqgen::TomographySpec oSpec;
    const QString strFolder = hxacqgen::writeTomographySequence(oDir.path(), QStringLiteral("Mouse1_SEQ"), oSpec);
    ASSERT_FALSE(strFolder.isEmpty());
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(strFolder + QStringLiteral("/SequenceInfo.txt"), false, nullptr),
              HXS_NO_PROBLEM);
    const QList<CHXSSequenceDataset*> lstSequences = CHXSSequenceDataset::loadedSequences();
    ASSERT_EQ(lstSequences.size(), 1);
    CHXSSequenceDataset* pSequence = lstSequences.first();
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    ASSERT_NE(pWindow, nullptr);
    CHXSChildWindow::setActiveChildWnd(pWindow);
    ASSERT_TRUE(pSequence->get3DMesh()->loadFromASCII(QFile::encodeName(strFolder + QStringLiteral("/surface.xmh")).constData()));

    CHXSSLABTOMPalette palette(nullptr, "", false, Qt::WindowFlags());
    palette.loadPluginsFrom(QStringLiteral(HX_PROGRAM_PLUGIN_DIR) + QStringLiteral("/Analysismethods"));
    // Set before the runs, because the second one starts while the first one's result is still
    // unsaved.
    palette.m_eTestSaveAnswer = QMessageBox::No;
    palette.onSequenceAdded(pSequence);
    palette.onSequenceChanged(pSequence);
    ASSERT_EQ(column(palette.m_pSeqWavelengthsLV, 0),
              (QStringList{QStringLiteral("580"), QStringLiteral("600"), QStringLiteral("620"), QStringLiteral("640")}));
    EXPECT_TRUE(palette.m_bValidData);
    EXPECT_TRUE(palette.m_pSLABTOMStartBtn->isEnabled());

    struct Run {
        const char* method;
        double lateral, depth, flux; ///< allowed errors (mm, mm, fraction)
    };
    // A negative flux switches the intensity check off, so ART is judged by position only. ART
    // runs last, so its result is the one saved and loaded back below.
    for (const Run& r : {Run{"NNLS", 2.5, 2.5, 0.3}, Run{"ART", 3.0, 3.0, -1.0}}) {
        SCOPED_TRACE(r.method);
        palette.UpdateReconMethod(QString::fromLatin1(r.method));
        palette.onClickRun();
        ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful."));
        EXPECT_FALSE(palette.isAnalysisLocked());
        const QStringList lstKeys = column(palette.m_pBTOMResultsLV, 0);
        const QStringList lstValues = column(palette.m_pBTOMResultsLV, 1);
        // Also keeps the start position of the last-two-rows slice from going negative.
        ASSERT_GE(lstKeys.size(), 4);
        EXPECT_EQ(lstKeys.mid(lstKeys.size() - 2), (QStringList{QStringLiteral("Quantification Selection:"), QStringLiteral("Sequence name:")}));
        EXPECT_TRUE(lstKeys.contains(QStringLiteral("Image Threshold (580)")));
        // If the key is missing, indexOf gives -1 and value(-1) an empty string: the check fails
        // without reading out of range.
        EXPECT_EQ(lstValues.value(lstKeys.indexOf(QStringLiteral("Tissue Properties"))), QStringLiteral("Mouse Tissue"));
        if (QString::fromLatin1(r.method) == QLatin1String("NNLS"))
            EXPECT_EQ(lstValues.value(lstKeys.indexOf(QStringLiteral("Final voxel size (mm)"))).toDouble(), 1.25);
        EXPECT_EQ(palette.m_pBTOMResultsLbl->text(), QStringLiteral("BTOM Analysis Results: (Unsaved)"));
        EXPECT_EQ(palette.SLABTOMTabWidget->currentIndex(), 2);
        const Centre c = centreOf(pSequence->getOriginalVoxels());
        // Must come before the distance checks: an empty volume has its centre at 0, 0, 0, which
        // could pass for a position near the source.
        ASSERT_GT(c.voxels, 0u);
        // Distance within the x-y plane; for NNLS, errors of 1.5 and 2.0 mm combine to 2.5 and
        // just pass.
        EXPECT_LE(std::hypot(c.x - oSpec.adSource[0], c.y - oSpec.adSource[1]), r.lateral) << c.x << " " << c.y;
        EXPECT_LE(std::fabs(c.z - oSpec.adSource[2]), r.depth) << c.z;
        if (r.flux > 0.0)
            EXPECT_NEAR(c.sum, oSpec.dStrength, r.flux * oSpec.dStrength);
        // The window holds both map sets under the filters' names.
        EXPECT_TRUE(pWindow->get3DSGManager()->photonDensityMapNames(true).contains(QStringLiteral("600")));
    }

    // Save: the index names "BTOM_1", its file lies in "XML/BTOMResults".
    palette.m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    palette.onClickResultsSave();
    const QString strIndex = fileText(strFolder + QStringLiteral("/XML/BTOM.txt"));
    ASSERT_TRUE(strIndex.contains(QStringLiteral("BTOM_1"))) << strIndex.toStdString();
    // Takes what follows the first "BTOMResults/" up to the line's end, so an index line ending in
    // "BTOMResults/a.xml" gives "a.xml".
    const QString strFile = strIndex.section(QStringLiteral("BTOMResults/"), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
    const QString strResult = strFolder + QStringLiteral("/XML/BTOMResults/") + strFile;
    ASSERT_TRUE(QFile::exists(strResult)) << strResult.toStdString();
    EXPECT_FALSE(palette.m_pResultsTabControl->getResultModifiedFlag());
    // Rows and centre are kept before clearing, as the reference for the loaded result.
    const QStringList lstSavedKeys = column(palette.m_pBTOMResultsLV, 0);
    const QStringList lstSavedValues = column(palette.m_pBTOMResultsLV, 1);
    const Centre oSaved = centreOf(pSequence->getOriginalVoxels());

    // Cleared and loaded back: the same rows (with the version), voxels and maps.
    palette.clear_BTOM_AnalysisResults();
    pSequence->get3DVolume()->clear();
    // findText gives -1 for a name not in the list, which would leave nothing selected, so this
    // also needs the save to have listed the entry.
    palette.m_pSavedResultsCB->setCurrentIndex(palette.m_pSavedResultsCB->findText(QStringLiteral("BTOM_1")));
    palette.onClickResultsLoad();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM analysis results loaded...")) << palette.statusHint().toStdString();
    QStringList lstKeys = column(palette.m_pBTOMResultsLV, 0);
    QStringList lstValues = column(palette.m_pBTOMResultsLV, 1);
    // Loading appends this one row, so the comparisons with the saved rows leave out the last.
    ASSERT_EQ(lstKeys.value(lstKeys.size() - 1), QStringLiteral("Version"));
    EXPECT_EQ(lstKeys.mid(0, lstKeys.size() - 1), lstSavedKeys);
    EXPECT_EQ(lstValues.mid(0, lstValues.size() - 1), lstSavedValues);
    const Centre oLoaded = centreOf(pSequence->getOriginalVoxels());
    EXPECT_EQ(oLoaded.voxels, oSaved.voxels);
    // The voxel count must match exactly, but the sum may differ by a thousandth: 1 in 1000.
    EXPECT_NEAR(oLoaded.sum, oSaved.sum, 1e-3 * oSaved.sum);
    EXPECT_TRUE(palette.getBTOMModule()->m_bResultsLoaded);
    EXPECT_TRUE(pWindow->get3DSGManager()->photonDensityMapNames(false).contains(QStringLiteral("640")));

    // A truncated copy of the file under the same entry is refused; the shown rows stay.
    const QByteArray oBytes = [&] {
        // The local file object closes on return, before the same path is opened again for
        // writing.
        QFile f(strResult);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        // The block's end closes the file and flushes the shortened content; without it the load
        // could meet a file not yet written.
        QFile f(strResult);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(oBytes.left(oBytes.size() / 2));
    }
    // Empties the hint, so the text checked next comes from this load.
    palette.cleanupStatusHint();
    palette.onClickResultsLoad();
    EXPECT_EQ(palette.statusHint(), QStringLiteral("Unable to read analysis data."));
    EXPECT_EQ(column(palette.m_pBTOMResultsLV, 0), lstKeys);
    apptest::closeAllDataWindows();
}

#endif
