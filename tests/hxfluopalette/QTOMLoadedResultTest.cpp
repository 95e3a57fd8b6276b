// A saved fluorescence result loaded into a palette that shows something else: the image list
// ticks the images the result was made of with their filters and thresholds, the tissue, source
// and quantification come back, and a multi-view sequence gets the result's view matrices; a
// tissue the library lacks is named, and a result of another sequence is not shown.

#include "GeneratedFluoSequence.h"

#include "palette/CHXSQTOMPalette.h"

#include "hxtest/ModalBoxCloser.h"
#include "hxtest/ShownBoxes.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hximage/CILPalette.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxtoolkit/results/CHXResultIndex.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QMetaObject>
#include <QTest>
#include <QToolButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstring>
#include <memory>
#include <ostream>

namespace {

QStringList checkedRows(QTreeWidget* pList)
{
    QStringList lst;
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
        if (pList->topLevelItem(i)->checkState(0) == Qt::Checked)
            lst << pList->topLevelItem(i)->text(0);
    return lst;
}

std::unique_ptr<CHXSQTOMPalette> openPalette(CHXSSequenceDataset* pSequence)
{
    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->onSequenceAdded(pSequence);
    pPalette->onSequenceChanged(pSequence);
    return pPalette;
}

/// Replaces \a from by \a to in the file \a strPath; false when it is not there.
bool edit(const QString& strPath, const QByteArray& from, const QByteArray& to)
{
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly))
        return false;
    QByteArray oBytes = oFile.readAll();
    oFile.close();
    if (!oBytes.contains(from))
        return false;
    oBytes.replace(from, to);
    return oFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && oFile.write(oBytes) == oBytes.size();
}

/// The surface's colours for fluorescence maps: yellow-hot, not reversed, the scale 1/128.
void expectFluorescenceColours(CHXSSequenceDataset* pSequence)
{
    ASSERT_NE(pSequence->get3DMesh(), nullptr);
    CILPalette* pPalette = pSequence->get3DMesh()->getColorPalette();
    ASSERT_NE(pPalette, nullptr);
    EXPECT_EQ(pPalette->colorTableType(), HXS_CT_YELLOWHOT);
    EXPECT_EQ(pPalette->reversed(), 0);
    EXPECT_FLOAT_EQ(pPalette->colorTableScale(), 1.0f / 128.0f);
}

struct Views {
    const char* name;
    bool bSideViews;
};

void PrintTo(const Views& oViews, std::ostream* pOut)
{
    *pOut << oViews.name;
}

class QTOMLoadedResult : public ::testing::TestWithParam<Views> {};

} // namespace

TEST_P(QTOMLoadedResult, Load_RestoresImagesTissueSourceQuantificationAndViewMatrices)
{
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    // The program's version goes into the result file, as the program sets it at start.
    CHXPreference::setAppVersion(QStringLiteral("4.8.4.20250101.00000000"));
    const hxacqgen::FluorescenceTomographySpec oSpec =
        GetParam().bSideViews ? hxacqgen::withFluorescenceSideViews({}) : hxacqgen::FluorescenceTomographySpec();
    hxtest::OpenedSequence oSequence;
    QString strFolder;
    fluotest::openGeneratedSequence(oDir.path(), QStringLiteral("QTOMLOAD"), oSpec, oSequence, strFolder);
    ASSERT_FALSE(HasFatalFailure());
    CHXSSequenceDataset* pSequence = oSequence.pSequence;
    if (GetParam().bSideViews) {
        ASSERT_TRUE(pSequence->loadRegistrationMatrices(strFolder + QStringLiteral("/surface.xmh")));
        ASSERT_TRUE(pSequence->isMultiViewSequence());
    }

    // A run on the images 03 to 09 with a chosen quantification, saved.
    auto pPalette = openPalette(pSequence);
    QTreeWidget* pList = pPalette->m_pSeqWavelengthsLV;
    ASSERT_EQ(pList->topLevelItemCount(), 9);
    pList->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    pList->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    expectFluorescenceColours(pSequence);
    const QStringList lstUsed{"03", "04", "05", "06", "07", "08", "09"};
    ASSERT_EQ(pPalette->m_pShownRecord->m_oWaveFilterNames, lstUsed);
    QStringList lstThresholds;
    for (const QString& strRow : lstUsed)
        lstThresholds << pList->findItems(strRow, Qt::MatchExactly, 0).value(0)->text(4);
    CWPQuantData oQuant;
    oQuant.WellPlateName = QStringLiteral("Dye A");
    oQuant.SequenceName = QStringLiteral("PLATE_SEQ");
    oQuant.MeasureType = QStringLiteral("Dye molecules");
    oQuant.ExWavelength = QStringLiteral("745");
    oQuant.EmWavelength = QStringLiteral("800");
    oQuant.ExtinctionCoeff = QStringLiteral("2.5");
    oQuant.QuantificationFactor = QStringLiteral("0.8");
    // Chosen after the run, as on the Properties tab: the save takes the sequence's choice.
    pSequence->m_oWPQuantData = oQuant;
    const QMap<int, _SFMatrix> mapSaved = pPalette->m_pShownRecord->m_oRegMatrices;
    EXPECT_EQ(mapSaved.size(), GetParam().bSideViews ? 3 : 0);
    ASSERT_TRUE(pPalette->saveResultsAs(QStringLiteral("Kept"), false)) << pPalette->statusHint().toStdString();
    pPalette.reset();

    // The sequence moves on: other check marks, another tissue, no quantification, other views.
    pSequence->m_oWPQuantData = CWPQuantData();
    _SFMatrix oMoved;
    for (int k = 0; k < 16; ++k)
        oMoved.m[k] = float(k) + 0.5f;
    for (int nView : mapSaved.keys())
        pSequence->setRegistrationMatrix(nView, oMoved);
    auto pAgain = openPalette(pSequence);
    pList = pAgain->m_pSeqWavelengthsLV;
    // Radiance chosen: the result's NTF efficiency comes back with it.
    pAgain->m_pImageTypecbBox->setCurrentIndex(0);
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
        pList->topLevelItem(i)->setCheckState(0, i < 3 ? Qt::Checked : Qt::Unchecked);
    // A data preview left open ("Manual Recon"): the loaded result closes it, so that its Start
    // cannot run over the result.
    pAgain->onClickStartRecon(pAgain->m_pQTOMStartBtn->menu()->actions().at(1));
    pAgain->onClickRun();
    ASSERT_TRUE(oSequence.pWindow->isTabPresent(QStringLiteral("Data Preview")));
    ASSERT_EQ(pAgain->m_pTissuePropsCB->findText(QStringLiteral("DHK-2/DQW-2")), 1);
    pAgain->m_pTissuePropsCB->setCurrentIndex(1);
    // The quantification the result names is not in this machine's archive: the rows stay in its
    // units and the user is told.
    const QString strNotFound = QStringLiteral("Well Plate Quantification not found in database");
    {
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok);
        ASSERT_TRUE(pAgain->loadResultsNamed(QStringLiteral("Kept"))) << pAgain->statusHint().toStdString();
        EXPECT_EQ(oBoxes.texts(), QStringList{strNotFound}) << oBoxes.texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(pAgain->statusHint(), QStringLiteral("QTOM Analysis loaded successfully."));
    EXPECT_EQ(pAgain->m_pImageTypecbBox->currentIndex(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(oSequence.pWindow->isTabPresent(QStringLiteral("Data Preview")));
    QString strId = QStringLiteral("QTOMLOAD");
    EXPECT_EQ(pAgain->getUniversalAnalysisInterface(strId), nullptr);
    // The images of the result, ticked, with the result's thresholds (multi-view lists are left).
    if (!GetParam().bSideViews) {
        EXPECT_EQ(checkedRows(pList), lstUsed);
        for (int i = 0; i < lstUsed.size(); ++i) {
            QTreeWidgetItem* pRow = pList->findItems(lstUsed.at(i), Qt::MatchExactly, 0).value(0);
            ASSERT_NE(pRow, nullptr);
            EXPECT_EQ(pRow->text(1), QStringLiteral("745"));
            EXPECT_EQ(pRow->text(2), QStringLiteral("800"));
            EXPECT_EQ(pRow->text(4), lstThresholds.at(i)) << lstUsed.at(i).toStdString();
        }
    }
    // Tissue, source and quantification of the result.
    EXPECT_EQ(pAgain->m_pTissuePropsCB->currentText(), QStringLiteral("Mouse Tissue"));
    EXPECT_EQ(pAgain->m_plblTissueType->text(), QStringLiteral("Tissue: <i>Mouse Tissue</i>"));
    EXPECT_EQ(pAgain->m_pSourceModelCB->currentText(), QStringLiteral("Unknown"));
    EXPECT_EQ(pAgain->m_plblSourceType->text(), QStringLiteral("Source: <i>Unknown</i>"));
    EXPECT_EQ(pSequence->m_oWPQuantData.WellPlateName, oQuant.WellPlateName);
    EXPECT_EQ(pSequence->m_oWPQuantData.MeasureType, oQuant.MeasureType);
    EXPECT_EQ(pSequence->m_oWPQuantData.QuantificationFactor, oQuant.QuantificationFactor);
    // A multi-view sequence's views as they were for the result.
    const QMap<int, _SFMatrix> mapNow = pSequence->getRegistrationMatrices();
    for (auto it = mapSaved.cbegin(); it != mapSaved.cend(); ++it) {
        ASSERT_TRUE(mapNow.contains(it.key())) << it.key();
        EXPECT_EQ(std::memcmp(mapNow.value(it.key()).m, it.value().m, sizeof(it.value().m)), 0) << it.key();
    }
    EXPECT_TRUE(pAgain->m_pPhotonDensityMapsBtn->isEnabled());
    expectFluorescenceColours(pSequence);

    // A tissue this library does not have is named; a result of another sequence is not shown.
    QString strError;
    const QString strFile = CHXResultIndex(strFolder + QStringLiteral("/XML"), CHXResultIndex::tomographyKind(QStringLiteral("QTOM")))
                                .resultPath(QStringLiteral("Kept"), strError);
    ASSERT_TRUE(edit(strFile, "Tissue.Database=\"Mouse Tissue\"", "Tissue.Database=\"Pig\""));
    {
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok);
        ASSERT_TRUE(pAgain->loadResultsNamed(QStringLiteral("Kept")));
        EXPECT_EQ(oBoxes.texts(),
                  (QStringList{strNotFound, QStringLiteral(" The optical property type selected is not available in the current database.")}));
    }
    EXPECT_EQ(pAgain->m_plblTissueType->text(), QStringLiteral("Tissue: N/A"));
    EXPECT_EQ(pAgain->m_plblSourceType->text(), QStringLiteral("Source: <i>Unknown</i>"));
    ASSERT_TRUE(edit(strFile, "SequenceID=\"QTOMLOAD\"", "SequenceID=\"OTHERSEQ\""));
    pSequence->m_oWPQuantData = CWPQuantData();
    {
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok);
        EXPECT_FALSE(pAgain->loadResultsNamed(QStringLiteral("Kept")));
    }
    EXPECT_TRUE(pSequence->m_oWPQuantData.WellPlateName.isEmpty());
}

// A loaded result whose quantification this machine's archive does not hold, shown again when its
// sequence is made current while a step works (in a turn that the step serves, the step holding
// closing as a volume run does): the result is shown, and the box that tells that the
// quantification is missing does not come up over the step, which did not ask it, but once the
// step has ended.
TEST(QTOMLoadedResultFollowed, QuantificationMissingWhileAStepWorks_ToldOnceTheStepHasEnded)
{
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    hxtest::OpenedSequence oSequence;
    QString strFolder;
    fluotest::openGeneratedSequence(oDir.path(), QStringLiteral("QTOMFOLLOW"), hxacqgen::FluorescenceTomographySpec(),
                                    oSequence, strFolder);
    ASSERT_FALSE(HasFatalFailure());
    CHXSSequenceDataset* pSequence = oSequence.pSequence;
    // A run with a chosen quantification, saved, then loaded where the archive lacks it.
    auto pPalette = openPalette(pSequence);
    pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    CWPQuantData oQuant;
    oQuant.WellPlateName = QStringLiteral("Dye A");
    oQuant.SequenceName = QStringLiteral("PLATE_SEQ");
    oQuant.MeasureType = QStringLiteral("Dye molecules");
    oQuant.ExWavelength = QStringLiteral("745");
    oQuant.EmWavelength = QStringLiteral("800");
    oQuant.ExtinctionCoeff = QStringLiteral("2.5");
    oQuant.QuantificationFactor = QStringLiteral("0.8");
    pSequence->m_oWPQuantData = oQuant;
    ASSERT_TRUE(pPalette->saveResultsAs(QStringLiteral("Kept"), false)) << pPalette->statusHint().toStdString();
    pPalette.reset();
    pSequence->m_oWPQuantData = CWPQuantData();
    auto pAgain = openPalette(pSequence);
    const QString strNotFound = QStringLiteral("Well Plate Quantification not found in database");
    {
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok);
        ASSERT_TRUE(pAgain->loadResultsNamed(QStringLiteral("Kept"))) << pAgain->statusHint().toStdString();
        ASSERT_EQ(oBoxes.texts(), QStringList{strNotFound}) << oBoxes.texts().join(QLatin1Char('|')).toStdString();
    }
    // Another sequence made current, then this one again while a step works.
    hxtest::OpenedSequence oOther;
    QString strOtherFolder;
    fluotest::openGeneratedSequence(oDir.path(), QStringLiteral("QTOMOTHER"), hxacqgen::FluorescenceTomographySpec(), oOther,
                                    strOtherFolder);
    ASSERT_FALSE(HasFatalFailure());
    pAgain->onSequenceAdded(oOther.pSequence);
    {
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok);
        pAgain->onSequenceChanged(oOther.pSequence);
        ASSERT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join(QLatin1Char('|')).toStdString();
    }
    ASSERT_EQ(pAgain->m_strSequenceId, QStringLiteral("QTOMOTHER"));
    bool bStepWorks = false;
    const hxtest::ShownBoxes oShown([&bStepWorks] { return bStepWorks; });
    hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok);
    {
        const hxtoolkit::CloseBlock oStep;
        bStepWorks = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&pAgain, pSequence] { pAgain->onSequenceChanged(pSequence); }, Qt::QueuedConnection);
        hxtoolkit::processEvents();
        EXPECT_EQ(pAgain->m_strSequenceId, QStringLiteral("QTOMFOLLOW"));
        EXPECT_GT(pAgain->m_pQTOMResultsLV->topLevelItemCount(), 0) << "the result is not shown again";
        bStepWorks = false;
    }
    EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&oBoxes] { return !oBoxes.texts().isEmpty(); }, 10000)) << "the missing quantification was never told";
    QCoreApplication::processEvents();
    EXPECT_EQ(oBoxes.texts(), QStringList{strNotFound});
    for (const hxtest::ShownBoxes::Box& box : oShown.boxes())
        EXPECT_FALSE(box.condition) << "a box came up while the step worked: " << box.text.toStdString();
    pAgain->onSequenceRemoved(oOther.pSequence);
}

INSTANTIATE_TEST_SUITE_P(OneAndThreeViews, QTOMLoadedResult,
                         ::testing::Values(Views{"one view", false}, Views{"three views", true}),
                         [](const ::testing::TestParamInfo<Views>& info) { return info.param.bSideViews ? "ThreeViews" : "OneView"; });
