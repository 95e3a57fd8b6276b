// A well-plate quantification chosen on the Properties tab after a fluorescence run: the source
// in the 3D view is shown in picomoles (dye molecules) or cells from the values the run
// reconstructed, with the unit in the scene and the 3D tools, and "None" gives the yield unit back.

#include "GeneratedFluoSequence.h"

#include "palette/CHXSQTOMPalette.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxformats/util/PLPaths.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtest/ModalBoxCloser.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cmath>

namespace {

/// The machine-wide quantification archive with the fluorescence entries \a entries (name, text).
bool writeQuantificationArchive(const QList<QPair<QString, QByteArray>>& entries)
{
    // Lives until the function returns, after the archive is closed, so the entry files exist for
    // as long as the writer could need them.
    QTemporaryDir oEntries;
    if (!oEntries.isValid())
        return false;
    CHXSDatabaseFileWriter oWriter;
    for (const auto& oEntry : entries) {
        // The entry "Dye A" becomes "FL-Dye A.txt"; the palette's list is later searched for the
        // bare name "Dye A".
        const QString strPath = oEntries.filePath(QStringLiteral("FL-") + oEntry.first + QStringLiteral(".txt"));
        QFile oFile(strPath);
        if (!oFile.open(QIODevice::WriteOnly) || oFile.write(oEntry.second) != oEntry.second.size())
            return false;
        // Closing flushes the buffered text, so the writer finds the whole file when it opens it
        // by path.
        oFile.close();
        oWriter.addFile(strPath);
    }
    // Both tests write this same archive, and do so before they build a palette, so the entries
    // are in place whenever the palette reads them.
    const QString strFolder = getHXPath(HX_DATABASE_PATH, true);
    QDir().mkpath(strFolder);
    return oWriter.openFile(strFolder + QStringLiteral("WPQuant.hxz")) && oWriter.writeCompressedBuffers() && oWriter.closeFile();
}

QString rowValue(QTreeWidget* pList, const QString& strName)
{
    // The name is matched against column 0 and the value comes from column 1. A missing row gives
    // an empty string, which then fails the comparison with the expected name.
    const QList<QTreeWidgetItem*> lst = pList->findItems(strName, Qt::MatchExactly, 0);
    return lst.isEmpty() ? QString() : lst.first()->text(1);
}

} // namespace

// Reconstructs once, then switches the quantification several times on the finished result. After
// each switch the shown volume is compared voxel by voxel with the reconstructed one, which serves
// as the fixed reference.
TEST(QTOMQuantifiedSource, QuantificationChosen_SourceInPicomolesOrCellsFromTheReconstructedValues)
{
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    hxtest::OpenedSequence oSequence;
    QString strFolder;
    fluotest::openGeneratedSequence(oDir.path(), QStringLiteral("QTOMQUANT"), hxacqgen::FluorescenceTomographySpec(), oSequence,
                                    strFolder);
    // A fatal assertion inside a helper ends only that helper, so the test has to ask for it and
    // stop here itself.
    ASSERT_FALSE(HasFatalFailure());
    // Two calibrations of the images' filter pair (745 nm excitation, 800 nm emission).
    ASSERT_TRUE(writeQuantificationArchive({{QStringLiteral("Dye A"), "@4.8.4\n#PLATE_SEQ\n$Dye molecules\n745 800 2.5 0.8\n"},
                                            {QStringLiteral("Cells B"), "@4.8.4\n#PLATE_SEQ\n$Cells\n745 800 3.0 2.0\n"}}));

    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->onSequenceAdded(oSequence.pSequence);
    pPalette->onSequenceChanged(oSequence.pSequence);
    QComboBox* pChoice = pPalette->m_pWPQuantResultCB;
    // The list does not keep the order of writing: "Cells B" comes before "Dye A", and index 0
    // belongs to another entry.
    ASSERT_EQ(pChoice->findText(QStringLiteral("Dye A")), 2);
    ASSERT_EQ(pChoice->findText(QStringLiteral("Cells B")), 1);
    pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();

    CHXSSequenceWindow* pWindow = oSequence.pWindow;
    // Both pointers are fetched once and used for all choices below, so the test relies on the
    // window changing its volumes in place rather than replacing them.
    const C3DVolume* pReconstructed = pWindow->getInterpolatedVoxels();
    C3DVolume* pShown = pWindow->get3DVolume();
    ASSERT_TRUE(pReconstructed && pShown);
    ASSERT_FALSE(pReconstructed->voxels().empty());
    ASSERT_EQ(pShown->voxels().size(), pReconstructed->voxels().size());

    struct Choice {
        const char* name;
        QString unit;         ///< of the scene
        QString toolUnit;     ///< of the 3D tools' source
        double denominator;   ///< reconstructed value per shown value
    };
    const QString strYieldUnit = QStringLiteral("pmol M-\u00B9 cm-\u00B9");
    // The last figure of a calibration line divides the reconstructed value. For dye, 6.022e11
    // molecules make a picomole, so 4.8176e11 shows as 1 pmol with the figure 0.8; for cells, 6
    // shows as 3 with the figure 2.0. "None" divides by 1e-7. "Dye A" comes again at the end to
    // show that values are worked out from the reconstruction and do not build up over earlier
    // choices.
    const Choice choices[] = {
        {"Dye A", QStringLiteral("pmol"), QStringLiteral("pmol"), 0.8 * 6.022e11},
        {"Cells B", QStringLiteral("cells"), QStringLiteral("cells"), 2.0},
        {"None", strYieldUnit, QLatin1Char(' ') + strYieldUnit, 1e-7},
        {"Dye A", QStringLiteral("pmol"), QStringLiteral("pmol"), 0.8 * 6.022e11},
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.name);
        // Has to exist before the index changes: a modal box opened by the change would otherwise
        // hold the test inside setCurrentIndex.
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok);
        // Setting the index that is already current emits no change signal, so neighbouring rows
        // of the table must name different choices.
        pChoice->setCurrentIndex(pChoice->findText(QLatin1String(c.name)));
        EXPECT_EQ(oSequence.pSequence->m_oWPQuantData.WellPlateName, QLatin1String(c.name));
        EXPECT_EQ(rowValue(pPalette->m_pQTOMResultsLV, QStringLiteral("Quantification Selection:")), QLatin1String(c.name));
        ASSERT_NE(pWindow->get3DScene(), nullptr);
        EXPECT_EQ(pWindow->get3DScene()->getDisplayPhotonUnit(), c.unit);
        EXPECT_EQ(pWindow->getToolInfo()->get3DControls()->get3DVolumeMeasurement()->strPowerUnit, c.toolUnit);
        ASSERT_EQ(pShown->voxels().size(), pReconstructed->voxels().size());
        for (size_t i = 0; i < pShown->voxels().size(); ++i) {
            const C3DVolume::Voxel& s = pShown->voxels()[i];
            const C3DVolume::Voxel& r = pReconstructed->voxels()[i];
            // Choosing a unit must not move voxels, so coordinates are compared exactly; only the
            // intensity, which is scaled, gets a tolerance.
            ASSERT_EQ(s.x, r.x);
            ASSERT_EQ(s.z, r.z);
            const double dWant = double(r.intensity) / c.denominator;
            // The tolerance is relative because the dye values are tiny after division by about
            // 4.8e11; a fixed one would accept almost anything. The added 1e-30 keeps it above
            // zero where the expected value is 0.
            ASSERT_NEAR(double(s.intensity), dWant, std::abs(dWant) * 1e-5 + 1e-30) << i;
        }
    }
}

// The result row "Quantification Selection:" after a run names the sequence's calibration
// choice as the choice came out: a result whose calibration does not fit the images' filters or
// holds no usable figures shows the status word, not the result's name.
TEST(QTOMQuantifiedSource, RunWithAChoiceThatDoesNotApply_RowShowsTheStatusWord)
{
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    hxtest::OpenedSequence oSequence;
    QString strFolder;
    fluotest::openGeneratedSequence(oDir.path(), QStringLiteral("QTOMQUANTROW"), hxacqgen::FluorescenceTomographySpec(),
                                    oSequence, strFolder);
    ASSERT_FALSE(HasFatalFailure());
    // The first entry is for 605/700 nm, while the images use 745/800 nm. The second fits the
    // filters, but its last figure, the one that divides the values, is negative.
    ASSERT_TRUE(writeQuantificationArchive({{QStringLiteral("Other Filters"), "@4.8.4\n#PLATE_SEQ\n$Dye molecules\n605 700 2.5 0.8\n"},
                                            {QStringLiteral("Bad Figures"), "@4.8.4\n#PLATE_SEQ\n$Dye molecules\n745 800 2.5 -0.8\n"}}));
    const struct {
        const char* name;
        const char* row;
    } cases[] = {{"Other Filters", "No matching filter"}, {"Bad Figures", "Invalid"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new palette for each case, so that no choice or result row is carried over; the
        // sequence is shared by both.
        auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
        pPalette->onSequenceAdded(oSequence.pSequence);
        pPalette->onSequenceChanged(oSequence.pSequence);
        QComboBox* pChoice = pPalette->m_pWPQuantResultCB;
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok);
        ASSERT_NE(pChoice->findText(QLatin1String(c.name)), -1);
        // Chosen before the run here, unlike in the test above, so the row is checked as the run
        // itself fills it in.
        pChoice->setCurrentIndex(pChoice->findText(QLatin1String(c.name)));
        pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
        DataPreviewToReconParams oParams;
        ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
        EXPECT_EQ(oSequence.pSequence->m_oWPQuantData.WellPlateName, QLatin1String(c.row));
        EXPECT_EQ(rowValue(pPalette->m_pQTOMResultsLV, QStringLiteral("Quantification Selection:")), QLatin1String(c.row));
        ASSERT_TRUE(pPalette->m_pShownRecord);
        // Names and values are parallel lists, so the index of the name also finds its value. The
        // stored record is checked besides the list on screen.
        const int nRow = pPalette->m_pShownRecord->m_oResultNames.indexOf(QStringLiteral("Quantification Selection:"));
        ASSERT_GE(nRow, 0);
        EXPECT_EQ(pPalette->m_pShownRecord->m_oResultValues.value(nRow), QLatin1String(c.row));
        // Takes the shared sequence out of this palette before the palette is destroyed at the end
        // of the pass; the next case adds it to a new one.
        pPalette->onSequenceRemoved(oSequence.pSequence);
    }
}
