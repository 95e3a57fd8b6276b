// A fluorescence reconstruction through the palette on a sequence one of whose records names no
// camera calibration coefficient ("Coef C-ccd at FOV ..."), an acquisition the user leaves out of
// the run: the run asks only the acquisitions it uses for what it needs of their calibration, so
// it logs no warning that the left-out one lacks its coefficient.

#include "GeneratedFluoSequence.h"

#include "palette/CHXSQTOMPalette.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxtest/PostedLogEntries.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

/// Removes the camera's calibration coefficients from the record in \a strClickFolder; false
/// when the record cannot be rewritten or named none.
bool removeCalibrationCoefficients(const QString& strClickFolder)
{
    QFile oFile(strClickFolder + QStringLiteral("/ClickInfo.txt"));
    if (!oFile.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lstLines = oFile.readAll().split('\n');
    oFile.close();
    QByteArray oText;
    int nRemoved = 0;
    for (int i = 0; i < lstLines.size(); ++i) {
        if (lstLines.at(i).startsWith("Coef C-ccd")) {
            ++nRemoved;
            continue;
        }
        oText += lstLines.at(i);
        if (i + 1 < lstLines.size())
            oText += '\n';
    }
    return nRemoved > 0 && oFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && oFile.write(oText) == oText.size();
}

} // namespace

TEST(QTOMUncalibratedRecords, EfficiencyRun_AcquisitionLeftOutWithoutItsCoefficient_NoWarningOfIt)
{
    hxtest::PostedLogEntries oLog;
    ASSERT_TRUE(hxtest::installProgramData());
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    const QString strFolder =
        hxacqgen::writeFluorescenceTomography(oDir.path(), QStringLiteral("QTOMNOCAL"), hxacqgen::FluorescenceTomographySpec());
    ASSERT_FALSE(strFolder.isEmpty());
    const QStringList lstClicks = QDir(strFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_EQ(lstClicks.size(), 9);
    // The first acquisition's record lacks the coefficient; the user leaves it out below.
    ASSERT_TRUE(removeCalibrationCoefficients(strFolder + QLatin1Char('/') + lstClicks.first()));
    hxtest::OpenedSequence oSequence;
    ASSERT_EQ(oSequence.open(strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
    hxtest::serveMemberWindows(oSequence.pWindow);
    C3DMesh oSurface(QStringLiteral("3DMesh"));
    ASSERT_TRUE(oSurface.loadFromASCII(QFile::encodeName(strFolder + QStringLiteral("/surface.xmh")).constData()));
    oSequence.pSequence->update3DMesh(oSurface);

    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->onSequenceAdded(oSequence.pSequence);
    pPalette->onSequenceChanged(oSequence.pSequence);
    ASSERT_NE(pPalette->currentSolver(), nullptr);
    pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
    // The user ticks every acquisition but the first.
    QTreeWidget* pList = pPalette->m_pSeqWavelengthsLV;
    ASSERT_EQ(pList->topLevelItemCount(), 9);
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
        pList->topLevelItem(i)->setCheckState(0, i == 0 ? Qt::Unchecked : Qt::Checked);
    oLog.clear();
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    EXPECT_EQ(pPalette->statusHint(), QStringLiteral("QTOM reconstruction successful."));

    QStringList lstWarnings;
    for (const auto& oEntry : oLog.entries())
        if (oEntry.second.startsWith(QStringLiteral("Unable to find Coef C-ccd")))
            lstWarnings << oEntry.second;
    EXPECT_TRUE(lstWarnings.isEmpty()) << lstWarnings.join(QLatin1Char('\n')).toStdString();

    // The result is not to be saved when the sequence goes.
    pPalette->m_pResultsTabControl->setResultModifiedFlag(false);
    pPalette->onSequenceRemoved(oSequence.pSequence);
}
