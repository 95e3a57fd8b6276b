// The fluorescence palette's tissue choice with the optical data library the program ships: the
// palette's default source "Unknown" has no emission spectrum there, so with the source spectrum
// plotted nothing can be drawn for it; the index of refraction still follows every tissue change,
// and the run takes the index of the tissue chosen.

#include "palette/CHXSQTOMPalette.h"

#include "hxanalysis/results/AnalysisResultXMLWrapper.h"
#include "hxtest/ProgramData.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <memory>

namespace {

/// What a user's choice in \a pCombo does: the entry becomes current and the box announces it.
void choose(QComboBox* pCombo, const QString& strText)
{
    const int nIndex = pCombo->findText(strText);
    ASSERT_GE(nIndex, 0) << strText.toStdString();
    pCombo->setCurrentIndex(nIndex);
    // The signals a user's choice emits; the optical-property controls listen to the text form.
    QMetaObject::invokeMethod(pCombo, "activated", Q_ARG(int, nIndex));
    QMetaObject::invokeMethod(pCombo, "activated", Q_ARG(QString, strText));
}

} // namespace

TEST(QTOMTissueRefraction, ShippedLibrary_UnknownSourcePlotted_TissueChangeShowsAndRunsWithItsIndex)
{
    ASSERT_TRUE(hxtest::installProgramData());
    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    ASSERT_EQ(pPalette->m_pSourceModelCB->currentText(), QStringLiteral("Unknown"));
    ASSERT_EQ(pPalette->m_pSourceModelCB->findText(QStringLiteral("UnknownEm")), -1);

    ASSERT_NO_FATAL_FAILURE(choose(pPalette->m_pPlotCB, QStringLiteral("Source Spectrum")));
    const struct {
        const char* tissue;
        const char* index; // of the tissue's table in the shipped library
    } cases[] = {{"DHK-2/DQW-2", "1.50"}, {"Mouse Tissue", "1.37"}, {"DHK-2/DQW-2", "1.50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tissue);
        ASSERT_NO_FATAL_FAILURE(choose(pPalette->m_pTissuePropsCB, QString::fromLatin1(c.tissue)));
        EXPECT_EQ(pPalette->m_pRefractiveIndexTxt->text(), QString::fromLatin1(c.index));
        ParamsTabData oParams;
        ASSERT_TRUE(pPalette->getQTOMParams(oParams));
        EXPECT_FLOAT_EQ(oParams.m_fIndexOfRefraction, QString::fromLatin1(c.index).toFloat());
    }
}
