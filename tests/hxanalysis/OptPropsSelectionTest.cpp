// The optical-property controls over a small optical data library written by the test: lists per
// reconstruction kind, tissue and source plots, index of refraction, defaults from the acquisition
// records and the deferred notifications.

#include "AnalysisTestSupport.h"

#include "hxanalysis/optprops/HXSOptPropsSelectionWrapper.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using analysistest::LogEntries;

namespace {

/// Gives the tests a fresh look at the library: the name lists are read again on the next request.
struct LibraryLists : CHXDatabase {
    // Deriving from the database class gives access to its shared source database without an
    // instance.
    static void reload() { m_oSourceDatabase.clearLists(); }
};

/// The library the tests read: two tissue tables in millimetre and one in centimetre units,
/// two source spectra (one flat at 5) and four library emission spectra.
class SmallLibrary {
public:
    // Builds the library in three stages: plain text tables in a temporary folder, one packed file
    // from them in the company folder, then a reset of the name lists. An instance must exist
    // before a Controls is built, because initInstance fills the combos from these lists.
    SmallLibrary()
    {
        const QMap<QString, QByteArray> mapTables{
            {QStringLiteral("OptProp-Muscle.txt"),
             "Index of refraction: 1.37\nWavelength(nm) mua(1/mm) sigmua(1/mm) mus'(1/mm) sigmus'(1/mm)\n"
             "600 0.2 0.02 1.0 0.1\n700 0.1 0.01 0.8 0.08\n"},
            {QStringLiteral("OptProp-DQW-2.txt"),
             "Index of refraction: 1.52\nWavelength(nm) mua(1/mm) sigmua(1/mm) mus'(1/mm) sigmus'(1/mm)\n"
             "600 0.01 0.001 1.0 0.1\n"},
            {QStringLiteral("OptProp-Bone.txt"),
             "Index of refraction: 1.55\nWavelength(nm) mua(1/cm) sigmua(1/cm) mus'(1/cm) sigmus'(1/cm)\n"
             "600 3.0 0.3 20.0 2.0\n"},
            {QStringLiteral("Spectrum-Firefly.txt"), "500 5\n600 5\n700 5\n"},
            {QStringLiteral("Spectrum-Glow.txt"), "500 1\n600 3\n700 2\n"},
            {QStringLiteral("Spectrum-AlexaFluor 750.txt"), "700 1\n750 2\n"},
            {QStringLiteral("LIB-Spectrum-Cy5Em.txt"), "650 2\n670 6\n690 4\n"},
            {QStringLiteral("LIB-Spectrum-EmeraldDye.txt"), "500 1\n510 2\n"},
            {QStringLiteral("LIB-Spectrum-UnknownEm.txt"), "400 0\n800 8\n"},
            {QStringLiteral("LIB-Spectrum-Cy5Ex.txt"), "600 1\n640 2\n"},
        };
        // The file object ends with each pass, which flushes and closes the table before the
        // writer is given its path.
        for (auto it = mapTables.cbegin(); it != mapTables.cend(); ++it) {
            QFile oFile(m_oSource.filePath(it.key()));
            oFile.open(QIODevice::WriteOnly);
            oFile.write(it.value());
        }
        const QString strFolder = hxformats::companyFolder() + QStringLiteral("/database/");
        QDir().mkpath(strFolder);
        CHXSDatabaseFileWriter oWriter;
        for (const QString& strName : mapTables.keys())
            oWriter.addFile(m_oSource.filePath(strName));
        // The buffers are written only if the file could be opened; a failure of either step stays
        // in m_bWritten for the tests to assert on.
        m_bWritten = oWriter.openFile(strFolder + QStringLiteral("Optical_Spectral.hxz"))
                     && oWriter.writeCompressedBuffers();
        // closeFile stands first so that it runs even after a failed step; with the operands
        // swapped, the short circuit would skip it.
        m_bWritten = oWriter.closeFile() && m_bWritten;
        // Must follow the close, so that the next request for names reads the finished file and
        // not lists kept from an earlier test.
        LibraryLists::reload();
    }
    ~SmallLibrary() { LibraryLists::reload(); }
    bool written() const { return m_bWritten; }

private:
    QTemporaryDir m_oSource;
    bool m_bWritten = false;
};

/// A wrapper with every widget attached, as the palettes set it up.
struct Controls {
    // The widgets are attached before initInstance, which fills the tissue and source combos and
    // selects their defaults. The plot combo gets its two entries here, and the first, the tissue
    // plot, is current from the start.
    explicit Controls(RECONTYPE eType)
    {
        plotChoice.addItems({QStringLiteral("Tissue Properties"), QStringLiteral("Source Spectrum")});
        wrapper.setTissuePropsCombo(&tissue);
        wrapper.setSourceSpectrumCombo(&source);
        wrapper.setPlotCombo(&plotChoice);
        wrapper.setIndexOfRefractionTextBox(&refraction);
        wrapper.setXYPlotWidget(&plot);
        wrapper.initInstance(eType);
    }
    void choose(QComboBox& combo, const QString& strText)
    {
        // Setting the index from code does not emit activated, so the signal has to be invoked
        // separately. A text that is not in the list gives index -1 and clears the selection.
        combo.setCurrentIndex(combo.findText(strText));
        // The text form of the signal a user's choice emits (the one the wrapper listens to).
        QMetaObject::invokeMethod(&combo, "activated", Q_ARG(QString, strText));
    }
    QStringList entries(const QComboBox& combo) const
    {
        QStringList lst;
        for (int i = 0; i < combo.count(); ++i)
            lst << combo.itemText(i);
        return lst;
    }
    QComboBox tissue;
    QComboBox source;
    QComboBox plotChoice;
    QLineEdit refraction;
    CHXSXYPlot plot;
    // Declared last and so destroyed first, while the widgets it holds pointers to still exist.
    CHXSOptPropsSelectionWrapper wrapper;
};

} // namespace

TEST(OptPropsSelection, InitInstance_Table_ListsPerReconstructionKind)
{
    LogEntries oLog;
    SmallLibrary oLibrary;
    ASSERT_TRUE(oLibrary.written());
    // BTOM lists the "Spectrum-" tables. QTOM lists the "LIB-Spectrum-" tables with a trailing
    // "Em" removed, so "UnknownEm" becomes "Unknown" while "EmeraldDye" keeps its start, and adds
    // "Well Plate". Type 3 shows the library names in full. "Cy5Ex" appears in neither library
    // list. The BTOM default, "Firefly", is not the first entry, so the selection is made by name
    // and not by position.
    const struct {
        int type;
        QStringList sources;
        QString current;
    } aCases[] = {
        {BTOM, {QStringLiteral("AlexaFluor 750"), QStringLiteral("Firefly"), QStringLiteral("Glow")}, QStringLiteral("Firefly")},
        {QTOM, {QStringLiteral("Cy5"), QStringLiteral("EmeraldDye"), QStringLiteral("Unknown"), QStringLiteral("Well Plate")}, QStringLiteral("Cy5")},
        {3, {QStringLiteral("Cy5Em"), QStringLiteral("EmeraldDye"), QStringLiteral("UnknownEm")}, QStringLiteral("Cy5Em")},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.type);
        Controls oControls(static_cast<RECONTYPE>(c.type));
        EXPECT_EQ(oControls.wrapper.objectName(), QStringLiteral("CHXSOptPropsSelectionWrapper"));
        // The comparison covers order as well as content: the shown names are sorted, and "Muscle"
        // and "DQW-2" appear under their display names.
        EXPECT_EQ(oControls.entries(oControls.tissue),
                  QStringList({QStringLiteral("Bone"), QStringLiteral("DHK-2/DQW-2"), QStringLiteral("Mouse Tissue")}));
        EXPECT_EQ(oControls.tissue.currentText(), QStringLiteral("Mouse Tissue"));
        EXPECT_EQ(oControls.entries(oControls.source), c.sources);
        EXPECT_EQ(oControls.source.currentText(), c.current);
    }
}

TEST(OptPropsSelection, TissuePlot_Table_AliasUnitsAndIndexOfRefraction)
{
    LogEntries oLog;
    SmallLibrary oLibrary;
    ASSERT_TRUE(oLibrary.written());
    Controls oControls(BTOM);
    // Built from the code point, so the curve names do not depend on the encoding of this source
    // file.
    const QString strMicro(QChar(0x00B5));
    // Values per millimetre are multiplied by ten: Muscle has 0.2 and 1.0 per mm at 600 nm and is
    // expected as 2.0 and 10.0 per cm. Bone is stored per cm and keeps 3.0 and 20.0.
    const struct {
        const char* tissue;
        double mua600, musp600;
        const char* refraction;
    } aCases[] = {
        {"Mouse Tissue", 2.0, 10.0, "1.37"}, // the table "Muscle", per mm: shown per cm
        {"DHK-2/DQW-2", 0.1, 10.0, "1.52"},
        {"Bone", 3.0, 20.0, "1.55"}, // already per cm
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.tissue);
        oControls.choose(oControls.tissue, QLatin1String(c.tissue));
        // One Controls serves all the rows, so a count of three on the second and third pass shows
        // that a new tissue replaces the old curves instead of adding to them.
        ASSERT_EQ(oControls.plot.getNumberOfPlots(), 3);
        const CHXSXYPlot::DATALINE_INFO* pMua = oControls.plot.dataLine(strMicro + QStringLiteral("a"));
        const CHXSXYPlot::DATALINE_INFO* pMusp = oControls.plot.dataLine(strMicro + QStringLiteral("sp"));
        const CHXSXYPlot::DATALINE_INFO* pMueff = oControls.plot.dataLine(strMicro + QStringLiteral("eff"));
        // The pointers are dereferenced below, so a missing curve has to end the test here.
        ASSERT_TRUE(pMua && pMusp && pMueff);
        EXPECT_DOUBLE_EQ(pMua->m_pdPointXData.at(0), 600.0);
        EXPECT_NEAR(pMua->m_pdPointYData.at(0), c.mua600, 1e-5);
        EXPECT_NEAR(pMusp->m_pdPointYData.at(0), c.musp600, 1e-5);
        EXPECT_EQ(pMua->m_sDisplaySettings.m_oLineColor, QColor(Qt::red));
        EXPECT_EQ(pMusp->m_sDisplaySettings.m_oLineColor, QColor(Qt::green));
        EXPECT_EQ(pMueff->m_sDisplaySettings.m_oLineColor, QColor(Qt::blue));
        EXPECT_EQ(oControls.plot.xAxisLabel(), QStringLiteral("Wavelength [nm]"));
        EXPECT_TRUE(oControls.plot.isLegendShown());
        EXPECT_EQ(oControls.refraction.text(), QLatin1String(c.refraction));
    }
}

TEST(OptPropsSelection, SourcePlot_Table_NormalisedSpectrumAndEmNames)
{
    LogEntries oLog;
    SmallLibrary oLibrary;
    ASSERT_TRUE(oLibrary.written());
    // The expected values follow (v - min) / (max - min): Glow holds 1, 3, 2 and becomes 0, 1,
    // 0.5; Cy5Em holds 2, 6, 4 and gives the same. For Firefly the range is zero, so there is
    // nothing to divide by and the stored 5 is expected.
    const struct {
        int type;
        const char* entry;
        std::vector<double> values;
    } aCases[] = {
        {BTOM, "Firefly", {5.0, 5.0, 5.0}},    // flat: the maximum everywhere
        {BTOM, "Glow", {0.0, 1.0, 0.5}},
        {QTOM, "Cy5", {0.0, 1.0, 0.5}},        // reads "Cy5Em"
        {QTOM, "Well Plate", {0.0, 1.0}},      // reads "UnknownEm"
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.entry);
        Controls oControls(static_cast<RECONTYPE>(c.type));
        // Switched before the source is chosen, because the plot starts on the tissue curves and
        // the spectrum line is looked up below.
        oControls.choose(oControls.plotChoice, QStringLiteral("Source Spectrum"));
        QSignalSpy oDisplay(&oControls.wrapper, &CHXSOptPropsSelectionWrapper::optPropsDisplayChanged);
        oControls.choose(oControls.source, QLatin1String(c.entry));
        const CHXSXYPlot::DATALINE_INFO* pLine = oControls.plot.dataLine(QStringLiteral("Source Spectrum"));
        ASSERT_TRUE(pLine);
        // Guards the indexing in the loop: a shorter line would be read past its end.
        ASSERT_EQ(pLine->m_nDataSize, int(c.values.size()));
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_NEAR(pLine->m_pdPointYData.at(int(i)), c.values[i], 1e-9) << i;
        EXPECT_EQ(oControls.plot.yAxisLabel(), QStringLiteral(" Normalized Amplitude"));
        EXPECT_FALSE(oControls.plot.isLegendShown());
        // The wait counts only signals that arrive while it runs the event loop, so one emitted
        // directly inside choose would not satisfy it.
        EXPECT_TRUE(oDisplay.wait(1000));
    }
}

TEST(OptPropsSelection, Notifications_DeferredOncePerChangeAndNoneWhileBlocked)
{
    LogEntries oLog;
    SmallLibrary oLibrary;
    ASSERT_TRUE(oLibrary.written());
    Controls oControls(BTOM);
    // Delivers whatever the construction has queued, so that the spy counts only the two choices
    // made below.
    QApplication::processEvents();
    QSignalSpy oSpy(&oControls.wrapper, &CHXSOptPropsSelectionWrapper::optPropsSelectionChanged);
    oControls.choose(oControls.tissue, QStringLiteral("Bone"));
    oControls.choose(oControls.source, QStringLiteral("Glow"));
    EXPECT_EQ(oSpy.count(), 0); // not before the current event is handled
    QApplication::processEvents();
    // Two choices give two notifications; they are not merged into one although both were pending
    // together.
    EXPECT_EQ(oSpy.count(), 2);

    oSpy.clear();
    oControls.wrapper.blockSignals(true);
    oControls.choose(oControls.tissue, QStringLiteral("Mouse Tissue"));
    // The events are processed while the block is still on, so the deferred notification comes due
    // and is suppressed. The second pass, after unblocking, shows that nothing was kept back for
    // later.
    QApplication::processEvents();
    oControls.wrapper.blockSignals(false);
    QApplication::processEvents();
    EXPECT_EQ(oSpy.count(), 0);
}

TEST(OptPropsSelection, IndexOfRefraction_Table_TextRoundTrip)
{
    Controls oControls(BTOM);
    // The text has to be the short "1.33", not the longer decimal expansion of the nearest float.
    EXPECT_TRUE(oControls.wrapper.setIndexOfRefraction(1.33f));
    EXPECT_EQ(oControls.refraction.text(), QStringLiteral("1.33"));
    // Spaces around the number are accepted. For text that is no number, and for empty text, the
    // call returns false and leaves the output as it was, which the preset -7 makes visible.
    const struct {
        const char* text;
        bool ok;
        float value;
    } aCases[] = {{"1.4", true, 1.4f}, {" 1.5 ", true, 1.5f}, {"abc", false, -7.f}, {"", false, -7.f}};
    for (const auto& c : aCases) {
        oControls.refraction.setText(QLatin1String(c.text));
        float fValue = -7.f;
        EXPECT_EQ(oControls.wrapper.getIndexOfRefraction(&fValue), c.ok) << c.text;
        EXPECT_FLOAT_EQ(fValue, c.value) << c.text;
    }
    // Without any widget attached, the setter and the getters report failure instead of reaching
    // for a missing widget.
    CHXSOptPropsSelectionWrapper oBare;
    float fValue = 0.f;
    EXPECT_FALSE(oBare.setIndexOfRefraction(1.f));
    EXPECT_FALSE(oBare.getIndexOfRefraction(&fValue));
    SOpticalPropsTabData oData;
    // A preset name shows that the failed call does not touch the caller's structure.
    oData.m_strTissueName = QStringLiteral("kept");
    EXPECT_FALSE(oBare.getSelectedOptProps(&oData));
    EXPECT_EQ(oData.m_strTissueName, QStringLiteral("kept"));
}

TEST(OptPropsSelection, SourceNameOfProbe_Table)
{
    // The short prefixes are expanded and the number is kept: "AF750" gives "AlexaFluor 750" and
    // "QD800" gives "QDot 800". Two probes map to wholly different names. Other names pass through
    // unchanged, and the match is case sensitive, as "af750" shows.
    const struct {
        const char* probe;
        const char* source;
    } aCases[] = {{"AF750", "AlexaFluor 750"},
                  {"QD800", "QDot 800"},
                  {"AlexaFluor 680", "AlexaFluor 680"},
                  {"Quivellin 750", "Marvesta 750"},
                  {"COX 2", "Orlastine Pentaquill COX - 2"},
                  {"af750", "af750"}};
    for (const auto& c : aCases)
        EXPECT_EQ(CHXSOptPropsSelectionWrapper::sourceNameOfProbe(QLatin1String(c.probe)), QLatin1String(c.source))
            << c.probe;
}

TEST(OptPropsSelection, UpdateWithDefaultValues_Table_AcquisitionRecordChoosesSourceAndTissue)
{
    LogEntries oLog;
    SmallLibrary oLibrary;
    ASSERT_TRUE(oLibrary.written());
    // The probe picks the source and the subject type picks the tissue: "phantom-dqw" selects
    // "DHK-2/DQW-2" and with it the index 1.52. If either key is missing, the source stays at the
    // initial "Firefly" and the tissue becomes "Mouse Tissue".
    const struct {
        const char* probe;      // null: no probe key
        const char* subject;    // null: no subject type
        const char* source;
        const char* tissue;
        const char* refraction;
    } aCases[] = {
        {"AF750", "Mouse", "AlexaFluor 750", "Mouse Tissue", "1.37"},
        {"Glow", "phantom-dqw", "Glow", "DHK-2/DQW-2", "1.52"},
        {"Glow", nullptr, "Firefly", "Mouse Tissue", "1.37"}, // no subject type: probe not used
        {nullptr, "Mouse", "Firefly", "Mouse Tissue", "1.37"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.probe ? c.probe : "no probe");
        // The log is shared by all rows, so it is emptied to keep the message count below to the
        // current one.
        oLog.clear();
        Controls oControls(BTOM);
        // Moves the tissue away from its initial "Mouse Tissue", so the rows that expect that
        // entry pass only if the update really sets it. The index of refraction must follow, from
        // 1.55 to 1.37.
        oControls.choose(oControls.tissue, QStringLiteral("Bone"));
        auto pDataset = std::make_unique<CHXSDataset>();
        if (c.probe)
            pDataset->getClickInfo()->setValue(QStringLiteral("luminescent image"), QStringLiteral("Probe"),
                                               QLatin1String(c.probe));
        // A null leaves the key out altogether, which is a different case from a key with an empty
        // value.
        if (c.subject)
            pDataset->getClickInfo()->setValue(QStringLiteral("luminescent image"), QStringLiteral("Subject Type"),
                                               QLatin1String(c.subject));
        CHXSSequenceDataset oSequence;
        // The sequence receives a plain pointer while the unique_ptr keeps ownership. The sequence
        // is declared later and so is destroyed before the dataset it refers to.
        oSequence.addDataset(pDataset.get());
        oControls.wrapper.updateWithDefaultValues(&oSequence);
        EXPECT_EQ(oControls.source.currentText(), QLatin1String(c.source));
        EXPECT_EQ(oControls.tissue.currentText(), QLatin1String(c.tissue));
        EXPECT_EQ(oControls.refraction.text(), QLatin1String(c.refraction));
        // The message depends on the probe key alone: the row with a probe but no subject type
        // logs nothing, although its probe is not used.
        EXPECT_EQ(oLog.count(QStringLiteral("Could not find probe name in dataset."), 1), c.probe ? 0 : 1);
    }
}
