// The measurement weights of a fluorescence reconstruction and the camera's saturation level:
// Reconstruct through the palette's data preview on a generated sequence whose records name a
// "CCD Saturation Level" below the peak of the brighter images. A saturated image loses the
// weights of its vertices above the level the sequence's first record names, not only of those
// above 85 % of its peak, and the weights of the images that are not saturated do not change. The
// first record's level is read as the saturation warning and the saturation map read it.

#include "GeneratedFluoSequence.h"

#include "palette/CHXSQTOMPalette.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTreeWidget>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

/// Adds "CCD Saturation Level" \a strLevel to the camera section of the record in \a strClickFolder.
bool nameSaturationLevel(const QString& strClickFolder, const QByteArray& strLevel)
{
    QFile oFile(strClickFolder + QStringLiteral("/ClickInfo.txt"));
    if (!oFile.open(QIODevice::ReadOnly))
        return false;
    QByteArray oText = oFile.readAll();
    oFile.close();
    const QByteArray oSection = "*** Camera System Info:\t\r\n";
    const int i = oText.indexOf(oSection);
    if (i < 0)
        return false;
    oText.insert(i + oSection.size(), "CCD Saturation Level:\t" + strLevel + "\r\n");
    return oFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && oFile.write(oText) == oText.size();
}

struct WeightRun {
    std::vector<bool> saturated;                 ///< per acquisition, in the sequence's order
    std::vector<std::vector<float>> weights;     ///< per acquisition, per surface vertex
    /// The camera's saturation level the solver weighed the images against.
    QVariant level;
};

/// Writes the generated sequence into \a strParent with the level 8000 in every record but the
/// first, which names \a pszFirst (none when null), opens it as the program does and reconstructs
/// in one click through the data preview in "NTF Efficiency".
void reconstruct(const QString& strParent, const char* pszFirst, WeightRun& oRun)
{
    const hxacqgen::FluorescenceTomographySpec oSpec;
    ASSERT_TRUE(hxtest::installProgramData());
    const QString strFolder = hxacqgen::writeFluorescenceTomography(strParent, QStringLiteral("QTOMSAT"), oSpec);
    ASSERT_FALSE(strFolder.isEmpty());
    const QStringList lstClicks = QDir(strFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_EQ(lstClicks.size(), 9);
    for (int i = 0; i < lstClicks.size(); ++i) {
        const char* pszLevel = i == 0 ? pszFirst : "8000";
        if (pszLevel) {
            ASSERT_TRUE(nameSaturationLevel(strFolder + QLatin1Char('/') + lstClicks.at(i), pszLevel));
        }
    }
    hxtest::OpenedSequence oSequence;
    ASSERT_EQ(oSequence.open(strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
    hxtest::serveMemberWindows(oSequence.pWindow);
    C3DMesh oSurface(QStringLiteral("3DMesh"));
    ASSERT_TRUE(oSurface.loadFromASCII(QFile::encodeName(strFolder + QStringLiteral("/surface.xmh")).constData()));
    oSequence.pSequence->update3DMesh(oSurface);
    for (CHXSDataset* pDataset : oSequence.pSequence->getDatasets())
        oRun.saturated.push_back(pDataset->isLuminescentImageSaturated());

    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->onSequenceAdded(oSequence.pSequence);
    pPalette->onSequenceChanged(oSequence.pSequence);
    ASSERT_NE(pPalette->currentSolver(), nullptr);
    pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
    // The saturated images are left unchecked; the user ticks every image but the first.
    QTreeWidget* pList = pPalette->m_pSeqWavelengthsLV;
    ASSERT_EQ(pList->topLevelItemCount(), 9);
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
        pList->topLevelItem(i)->setCheckState(0, i == 0 ? Qt::Unchecked : Qt::Checked);
    pPalette->onClickRun();
    ASSERT_EQ(pPalette->statusHint(), QStringLiteral("QTOM reconstruction successful."));
    // The weights of the eight images run, in the sequence's order.
    oRun.weights = pPalette->currentSolver()->m_vMeasurementWeight;
    oRun.level = pPalette->currentSolver()->property("qtomSaturationLevel");
    // The result is not to be saved when the sequence goes.
    pPalette->m_pResultsTabControl->setResultModifiedFlag(false);
    pPalette->onSequenceRemoved(oSequence.pSequence);
}

/// The vertices of \a w at its smallest weight: those the weights leave out.
long leftOut(const std::vector<float>& w)
{
    return w.empty() ? 0 : long(std::count(w.begin(), w.end(), *std::min_element(w.begin(), w.end())));
}

} // namespace

TEST(QTOMSaturationWeights, SaturatedImage_LosesItsVerticesAboveTheFirstRecordsSaturationLevel)
{
    QTemporaryDir oNamed, oUnnamed;
    ASSERT_TRUE(oNamed.isValid() && oUnnamed.isValid());
    // The first acquisition is not run; its record names the level 8000 as the others do, or
    // none (the camera's 65525).
    WeightRun oWithLevel, oWithout;
    ASSERT_NO_FATAL_FAILURE(reconstruct(oNamed.path(), "8000", oWithLevel));
    ASSERT_NO_FATAL_FAILURE(reconstruct(oUnnamed.path(), nullptr, oWithout));

    // The acquisitions lit from the middle spot and from the two beside it along y (up to some
    // 20000 and 12000 counts) are saturated at 8000, in both sequences alike.
    const std::vector<bool> expected{false, true, false, false, true, false, false, true, false};
    EXPECT_EQ(oWithLevel.saturated, expected);
    EXPECT_EQ(oWithout.saturated, expected);
    ASSERT_EQ(oWithLevel.weights.size(), 8u);
    ASSERT_EQ(oWithout.weights.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i + 1);
        if (!expected[i + 1]) {
            EXPECT_EQ(oWithLevel.weights[i], oWithout.weights[i]);
            continue;
        }
        // A saturated image is weighed up to the first record's level, not only up to 85 % of
        // its peak: the vertices between are left out (a few beside the dimmer two, many more
        // where the middle spot lights the slab).
        EXPECT_GT(leftOut(oWithLevel.weights[i]), leftOut(oWithout.weights[i]) + (i + 1 == 4 ? 20 : 0))
            << leftOut(oWithLevel.weights[i]) << " vertices left out against " << leftOut(oWithout.weights[i]);
    }
}

// The first record's "CCD Saturation Level" as the reconstruction takes it, read by the rule of the
// saturation warning and the saturation map: a number is the level; a missing key, a text that is
// no number and a number beyond a float's range give the camera's 65525, so that the weights are
// those of a record that names no level. A level of 0 would leave out every vertex of a saturated
// image.
TEST(QTOMSaturationWeights, FirstRecordsLevel_ReadAsTheSaturationWarningReadsIt_Table)
{
    const struct {
        const char* pszLevel; ///< null: no key
        float fLevel;
    } rows[] = {{"20000", 20000.0f}, {nullptr, 65525.0f}, {"n/a", 65525.0f}, {"1e39", 65525.0f}};
    std::vector<WeightRun> runs;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszLevel ? row.pszLevel : "no key");
        QTemporaryDir oParent;
        ASSERT_TRUE(oParent.isValid());
        runs.emplace_back();
        ASSERT_NO_FATAL_FAILURE(reconstruct(oParent.path(), row.pszLevel, runs.back()));
        bool bNumber = false;
        EXPECT_EQ(runs.back().level.toFloat(&bNumber), row.fLevel);
        EXPECT_TRUE(bNumber) << runs.back().level.toString().toStdString();
    }
    // Each sequence has the same three saturated images at 8000; the levels that are no number
    // weigh them as the record without a key does, and so does 20000, above 85 % of their peaks.
    const WeightRun& oNoKey = runs[1];
    ASSERT_EQ(oNoKey.weights.size(), 8u);
    for (size_t r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE(rows[r].pszLevel ? rows[r].pszLevel : "no key");
        EXPECT_EQ(runs[r].saturated, oNoKey.saturated);
        EXPECT_EQ(runs[r].weights, oNoKey.weights);
    }
    EXPECT_NE(std::count(oNoKey.saturated.begin(), oNoKey.saturated.end(), true), 0);
}
