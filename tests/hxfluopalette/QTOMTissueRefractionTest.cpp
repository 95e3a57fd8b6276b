// The fluorescence palette's tissue choice with the optical data library the program ships: the
// palette's default source "Unknown" has no emission spectrum there, so with the source spectrum
// plotted nothing can be drawn for it; the index of refraction still follows every tissue change,
// and the run takes the index of the tissue chosen.

#include "palette/CHXSQTOMPalette.h"

#include "hxanalysis/results/AnalysisResultXMLWrapper.h"
#include "hxanalysis/optprops/HXSOptPropsSelectionWrapper.h"
#include "hxtest/PostedLogEntries.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtest/ProgramData.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QScopeGuard>
#include <QLabel>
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

/// The process-wide reader of the optical data library reads its name lists once; the lists are
/// read again, from the current program-data folder, on the next request.
struct LibraryLists : CHXDatabase {
    static void reload() { m_oSourceDatabase.clearLists(); }
};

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

// Without the optical data library (a program-data folder of its own that holds none) the
// source list shows "<< Database not found >>" and the source label says N/A; no source is made
// up. With the library the source "Unknown" is offered and shown.
TEST(QTOMTissueRefraction, WithoutTheLibrary_SourceListKeepsDatabaseNotFoundAndTheLabelSaysNA)
{
    {
        hxtest::PostedLogEntries oEmptyProgramData;
        LibraryLists::reload();
        const auto oAgain = qScopeGuard([] { LibraryLists::reload(); });
        auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
        QComboBox* pSource = pPalette->m_pSourceModelCB;
        QStringList lstItems;
        for (int i = 0; i < pSource->count(); ++i)
            lstItems << pSource->itemText(i);
        // The list holds "<< Database not found >>", first and current, and the well-plate entry
        // the selection object always offers; no "Unknown" source is made up.
        EXPECT_EQ(lstItems, (QStringList{QStringLiteral("<< Database not found >>"), QStringLiteral("Well Plate")}))
            << lstItems.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(pSource->currentText(), QStringLiteral("<< Database not found >>"));
        EXPECT_EQ(pPalette->m_plblSourceType->text(), QStringLiteral("Source: N/A"));
        // The advanced option's switch finds no "Unknown" to go to and changes nothing.
        pPalette->advanced_mode_options(false);
        EXPECT_EQ(pSource->currentText(), QStringLiteral("<< Database not found >>"));
        EXPECT_EQ(pPalette->m_plblSourceType->text(), QStringLiteral("Source: N/A"));
        pPalette->advanced_mode_options(true);
        EXPECT_EQ(pPalette->m_plblSourceType->text(), QStringLiteral("Source: N/A"));
        SOpticalPropsTabData oProps;
        ASSERT_TRUE(pPalette->getOpticalProps(&oProps));
        EXPECT_FALSE(oProps.m_strSourceName.startsWith(QStringLiteral("Unknown")));
        // The tissue list offers its two display names all the same, and the label names the
        // current one.
        EXPECT_EQ(pPalette->m_plblTissueType->text(), QStringLiteral("Tissue: <i>%1</i>").arg(pPalette->m_pTissuePropsCB->currentText()));
    }
    ASSERT_TRUE(hxtest::installProgramData());
    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    EXPECT_EQ(pPalette->m_pSourceModelCB->currentText(), QStringLiteral("Unknown"));
    EXPECT_EQ(pPalette->m_plblSourceType->text(), QStringLiteral("Source: <i>Unknown</i>"));
    EXPECT_EQ(pPalette->m_pSourceModelCB->findText(QStringLiteral("<< Database not found >>")), -1);
}
