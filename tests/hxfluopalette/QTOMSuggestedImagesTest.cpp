// Which images of a generated sequence the fluorescence palette checks by default: an image whose
// calibrated counts stay below 500 is never suggested, and in "NTF Efficiency" an image whose
// fluorescent reference reaches at most 499 (its maximum cut to an integer) is not suggested
// either, also when its counts are bright. The images are written as the generator writes them,
// with the reference or the fluorescence of a few acquisitions replaced before the sequence opens.

#include "GeneratedFluoSequence.h"

#include "palette/CHXSQTOMPalette.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

/// Rewrites the image \a strPath (64 x 64) as 32-bit floats: the generator's picture scaled so that
/// its maximum is exactly \a fMax.
bool rescaleImage(const QString& strPath, float fMax)
{
    CILImage oImage;
    if (!oImage.LoadFromTIFFFile(strPath))
        return false;
    oImage.ChangeType(HXS_DT_FLOAT);
    auto* p = static_cast<float*>(oImage.get_data());
    const long n = oImage.getWidth() * oImage.getHeight();
    float fOld = 0.0f;
    for (long i = 0; i < n; ++i)
        fOld = std::max(fOld, p[i]);
    if (!(fOld > 0.0f))
        return false;
    for (long i = 0; i < n; ++i)
        p[i] = p[i] == fOld ? fMax : p[i] * (fMax / fOld);
    oImage.RefreshImageStats();
    return QFile::remove(strPath) && oImage.saveAsTIFF(strPath);
}

struct Acquisition {
    const char* pszImage;  ///< the image rewritten, none when null
    float fMax;            ///< its new maximum
    bool bRadiance;        ///< suggested in "Radiance"
    bool bNTF;             ///< suggested in "NTF Efficiency"
    const char* pszWhy;
};

} // namespace

TEST(QTOMSuggestedImages, DimCountsOrInNTFADimReference_AreNotChecked)
{
    // Per acquisition in the sequence's order; the last three keep the generator's pictures.
    const Acquisition aCases[] = {
        {"flreference.tif", 499.9f, true, false, "reference 499.9 cuts to 499"},
        {"flreference.tif", 500.0f, true, true, "reference 500.0 is suggested"},
        {"flreference.tif", 499.0f, true, false, "reference 499"},
        {"flreference.tif", 12000.0f, true, true, "bright reference"},
        {"luminescent.tif", 300.0f, false, false, "counts below 500"},
        {"luminescent.tif", 500.0f, true, true, "counts of exactly 500"},
        {nullptr, 0.0f, true, true, "as generated"},
        {nullptr, 0.0f, true, true, "as generated"},
        {nullptr, 0.0f, true, true, "as generated"},
    };
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    ASSERT_TRUE(hxtest::installProgramData());
    const hxacqgen::FluorescenceTomographySpec oSpec;
    const QString strFolder = hxacqgen::writeFluorescenceTomography(oDir.path(), QStringLiteral("QTOMSUG"), oSpec);
    ASSERT_FALSE(strFolder.isEmpty());
    const QStringList lstClicks = QDir(strFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_EQ(lstClicks.size(), 9);
    QMap<QString, int> oCaseOfClick;
    for (int i = 0; i < lstClicks.size(); ++i) {
        oCaseOfClick.insert(lstClicks.at(i), i);
        if (aCases[i].pszImage) {
            ASSERT_TRUE(rescaleImage(strFolder + QLatin1Char('/') + lstClicks.at(i) + QLatin1Char('/')
                                         + QLatin1String(aCases[i].pszImage),
                                     aCases[i].fMax));
        }
    }
    hxtest::OpenedSequence oSequence;
    ASSERT_EQ(oSequence.open(strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
    hxtest::serveMemberWindows(oSequence.pWindow);

    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->onSequenceAdded(oSequence.pSequence);
    pPalette->onSequenceChanged(oSequence.pSequence);
    QTreeWidget* pList = pPalette->m_pSeqWavelengthsLV;
    ASSERT_EQ(pList->topLevelItemCount(), 9);

    // Each row's case, found by the folder of the row's dataset; the images read back as written.
    QMap<QTreeWidgetItem*, int> oCaseOfRow;
    for (int r = 0; r < pList->topLevelItemCount(); ++r) {
        QTreeWidgetItem* pRow = pList->topLevelItem(r);
        CHXSDataset* pDataset = pPalette->m_oQTOMAnalysis.m_imageDataMap.value(pRow->text(0).toInt()).m_pDataset;
        ASSERT_NE(pDataset, nullptr) << pRow->text(0).toStdString();
        const QString strClick = QDir(pDataset->getFolderPath()).dirName();
        ASSERT_TRUE(oCaseOfClick.contains(strClick)) << strClick.toStdString();
        const int i = oCaseOfClick.value(strClick);
        oCaseOfRow.insert(pRow, i);
        CILImage oCounts;
        ASSERT_EQ(pDataset->getCalibratedLuminImage(static_cast<tag_edisplayunit>(0), &oCounts, QStringLiteral("QTOM")), 0);
        CILImage* pReference = pDataset->getCoreImage(static_cast<tag_eimagetype>(9));
        ASSERT_NE(pReference, nullptr);
        if (aCases[i].pszImage && QLatin1String(aCases[i].pszImage) == QLatin1String("flreference.tif")) {
            EXPECT_FLOAT_EQ(float(pReference->Max()), aCases[i].fMax) << aCases[i].pszWhy;
            // The dim references come with bright counts: only the reference rule leaves them out.
            EXPECT_GE(oCounts.getMax(), 500.0f) << aCases[i].pszWhy;
        } else {
            EXPECT_GE(pReference->Max(), 500.0) << aCases[i].pszWhy;
            if (aCases[i].pszImage) {
                EXPECT_FLOAT_EQ(oCounts.getMax(), aCases[i].fMax) << aCases[i].pszWhy;
            }
        }
    }

    const auto expectChecks = [&](bool bNTF) {
        for (auto it = oCaseOfRow.cbegin(); it != oCaseOfRow.cend(); ++it) {
            const Acquisition& c = aCases[it.value()];
            const bool bWant = bNTF ? c.bNTF : c.bRadiance;
            EXPECT_EQ(it.key()->checkState(0), bWant ? Qt::Checked : Qt::Unchecked)
                << (bNTF ? "NTF Efficiency, " : "Radiance, ") << c.pszWhy << " (row " << it.key()->text(0).toStdString() << ")";
            EXPECT_EQ(it.key()->isSelected(), bWant) << c.pszWhy;
        }
    };
    // A sequence opens in "NTF Efficiency"; the user then picks "Radiance" and "NTF Efficiency" again.
    ASSERT_EQ(pPalette->m_pImageTypecbBox->currentText(), QStringLiteral("NTF Efficiency"));
    expectChecks(true);
    pPalette->m_pImageTypecbBox->setCurrentIndex(pPalette->m_pImageTypecbBox->findText(QStringLiteral("Radiance")));
    expectChecks(false);
    pPalette->m_pImageTypecbBox->setCurrentIndex(pPalette->m_pImageTypecbBox->findText(QStringLiteral("NTF Efficiency")));
    expectChecks(true);

    pPalette->m_pResultsTabControl->setResultModifiedFlag(false);
    pPalette->onSequenceRemoved(oSequence.pSequence);
}
