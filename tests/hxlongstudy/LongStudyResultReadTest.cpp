// The browser's reading of a result file step by step: the progress it reports, the gaps it goes
// on over with a log entry, the failures that end it (log entries for luminescence, hints for
// fluorescence), the unit check and the hexadecimal number text.

#include "analysis/LongStudyResults.h"
#include "rules/LongStudyRules.h"

#include "LongStudyFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>

#include <cstring>
#include <functional>

namespace {

/// Everything a read tells, in order.
class CRecordingReport : public HXLongStudy::CResultReadReport {
public:
    void progress(const QString& strText, int nStep) override { lstProgress << QString::number(nStep) + ' ' + strText; }
    void log(const QString& strText, long nLevel) override { lstLog << qMakePair(nLevel, strText); }
    void hint(const QString& strText) override { lstHints << strText; }
    // The flag tells a call with an empty list from no call at all, which matters where a read is
    // refused before it reaches the names.
    void mapNamesRead(const QStringList& lstNames) override { lstMapNames = lstNames, bNamesTold = true; }

    // Both level and text have to match exactly; an entry with the right text at another level
    // does not count.
    bool logged(const QString& strText, long nLevel = 1) const { return lstLog.contains(qMakePair(nLevel, strText)); }
    QStringList logTexts() const
    {
        QStringList lst;
        for (const auto& e : lstLog)
            lst << QString::number(e.first) + ' ' + e.second;
        return lst;
    }

    QStringList lstProgress;
    QList<QPair<long, QString>> lstLog;
    QStringList lstHints;
    QStringList lstMapNames;
    bool bNamesTold = false;
};

using Edit = std::function<void(QByteArray&)>;

// Each read goes through the whole chain: the writer saves a valid file, the edit changes its text
// on disk, and the reader gets the changed file. A row of a table below therefore differs from a
// good file only by its own edit.
struct ResultReadFixture : StudyFixture {
    /// Saves a result of \a pszKind (measure type \a strMeasureType), changes its text by \a edit
    /// and reads it with the selected unit \a pUnit.
    bool read(const char* pszKind, const Edit& edit, CRecordingReport& oReport, HXLongStudy::SLoadedResult& oResult,
              QString& strError, const QString* pUnit = nullptr, const QString& strMeasureType = QString())
    {
        // A new name for each save (R1, R2 and so on) gives each read its own index entry, so the
        // rows of a table can share one sequence folder.
        const QString strName = QStringLiteral("R%1").arg(++m_nSaved);
        // The checks in this function are EXPECT and not ASSERT because a fatal assertion returns
        // without a value, which does not compile in a function returning bool. The factor "2"
        // reaches the file only with a measure type, as the writer leaves the quantification block
        // out when that is empty.
        EXPECT_TRUE(oWriter.save(sequence("SEQ1"), pszKind, strName, CResultWriter::layer(2, 1.0f, 1.0f), 1.0f, "2.0",
                                 QByteArray(), strMeasureType, QStringLiteral("2")));
        const CHXResultIndex oIndex(sequence("SEQ1") + "/XML", CHXResultIndex::tomographyKind(pszKind));
        QString strIndexError;
        // The index decides the name of the file on disk, so the path is asked from it instead of
        // being built from the result name.
        const QString strPath = oIndex.resultPath(strName, strIndexError);
        QFile oFile(strPath);
        EXPECT_TRUE(oFile.open(QIODevice::ReadOnly));
        QByteArray baText = oFile.readAll();
        oFile.close();
        // An empty function, passed as {}, leaves the file as the writer made it.
        if (edit)
            edit(baText);
        // Truncating is needed because an edit may shorten the text, and the old end would
        // otherwise stay behind it.
        EXPECT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        oFile.write(baText);
        oFile.close();
        return HXLongStudy::readResultFile(strPath, pszKind, oResult, strError, &oReport, pUnit);
    }
    int m_nSaved = 0;
};

/// Replaces \a pszFrom (which must be there) by \a pszTo.
Edit replacing(const char* pszFrom, const char* pszTo)
{
    // Only the pointers are captured, and the edit runs after this function has returned, so the
    // arguments have to be string literals or outlive the edit. Every occurrence is replaced; a
    // text that occurs more than once needs enough context to hit the right place.
    return [pszFrom, pszTo](QByteArray& ba) {
        EXPECT_TRUE(ba.contains(pszFrom)) << pszFrom;
        ba.replace(pszFrom, pszTo);
    };
}

/// Puts \a pszBlock right after the opening of the kind's data element.
Edit inserting(const char* pszKind, const char* pszBlock)
{
    return [pszKind, pszBlock](QByteArray& ba) {
        // The closing bracket is part of the search text, so neither the end tag nor longer
        // element names such as the photon density data match.
        const QByteArray baOpen = "<HX3.0." + QByteArray(pszKind) + ".Data>";
        EXPECT_TRUE(ba.contains(baOpen));
        // KIND is replaced in the inserted block only, before it joins the file:
        // "<HX3.0.KIND.ClickNumber" becomes "<HX3.0.QTOM.ClickNumber" for QTOM. One block can so
        // serve both kinds.
        ba.replace(baOpen, baOpen + QByteArray(pszBlock).replace("KIND", pszKind));
    };
}

/// Removes the element that starts with \a pszOpen up to and with \a pszClose.
Edit removing(const char* pszOpen, const char* pszClose)
{
    return [pszOpen, pszClose](QByteArray& ba) {
        const int nFrom = ba.indexOf(pszOpen);
        // The search for the end starts at the opening, so the first end after it counts. With
        // "/>" as the end, a single element without content is removed.
        const int nTo = ba.indexOf(pszClose, nFrom);
        // A missing text gives -1, which must not reach remove(). ASSERT is possible here because
        // the lambda returns nothing; it leaves the lambda only, and the read then goes on with
        // the unchanged text.
        ASSERT_TRUE(nFrom >= 0 && nTo > nFrom) << pszOpen;
        ba.remove(nFrom, nTo + int(std::strlen(pszClose)) - nFrom);
    };
}

} // namespace

TEST_F(ResultReadFixture, ReadResultFile_CompleteFile_EveryStepReportedInOrder)
{
    // Luminescence: the steps as log entries, the blocks the palettes leave out logged as gaps.
    {
        CRecordingReport oReport;
        HXLongStudy::SLoadedResult oResult;
        QString strError;
        ASSERT_TRUE(read("BTOM", {}, oReport, oResult, strError)) << strError.toStdString();
        // The list is in order of arrival, not of step number: for luminescence step 8 is reported
        // before step 7. The double spaces, where no kind is named, belong to the expected texts.
        EXPECT_EQ(oReport.lstProgress,
                  QStringList({"1 Loading BTOM Analysis: Reading XML file...",
                               "2 Loading BTOM Analysis: Loading well plate quantification parameters...",
                               "3 Loading BTOM analysis: Reading mesh surface...",
                               "4 Loading BTOM analysis: Reading photon density maps...",
                               "5 Loading  analysis: reading measured photon densities...",
                               "6 Loading BTOM analysis: Reading source volume...",
                               "8 Loading  analysis: Displaying read data...", "7 Loading  analysis: Reading results..."}))
            << oReport.lstProgress.join('|').toStdString();
        // The writer saves no click numbers, height map or registration matrices. Each gap leaves
        // an entry here, but the read still succeeds.
        EXPECT_EQ(oReport.logTexts(),
                  QStringList({"1 Reading mesh surface...", "1 Unable to read image number information",
                               "1 Reading height map image...", "1 Height map image is not present in the BTOM result XML file",
                               "1 Reading photon density maps...", "1 Reading source volume...",
                               "1 Registration matrices are not present in the  result XML file."}))
            << oReport.logTexts().join('|').toStdString();
        EXPECT_EQ(oReport.lstHints, QStringList({"Reading results output..."}));
        EXPECT_TRUE(oReport.bNamesTold);
        EXPECT_EQ(oReport.lstMapNames, QStringList({"620"}));
        // The total flux is not kept.
        EXPECT_EQ(oResult.lstResultNames, QStringList({"Final voxel size (mm)", "Starting vsize (best)", "Reduced Chi2"}));
        EXPECT_EQ(oResult.strSequenceID, QStringLiteral("SEQ1"));
        // Fatal, because the next line reads element 0. That map is the writer's rising one, 1 to
        // 4, so equality also shows that the hexadecimal text came back in the right order.
        ASSERT_EQ(oResult.vecMeasuredMaps.size(), 1u);
        EXPECT_EQ(oResult.vecMeasuredMaps[0], std::vector<float>({1.0f, 2.0f, 3.0f, 4.0f}));
    }
    // Fluorescence: the reading steps as hints, the gaps logged; the record ends with the version.
    {
        CRecordingReport oReport;
        HXLongStudy::SLoadedResult oResult;
        QString strError;
        ASSERT_TRUE(read("QTOM", {}, oReport, oResult, strError)) << strError.toStdString();
        EXPECT_EQ(oReport.lstProgress,
                  QStringList({"1 Loading QTOM Analysis: Reading XML file...",
                               "2 Loading QTOM Analysis: Loading well plate quantification parameters...",
                               "3 Loading QTOM Analysis: reading mesh surface...",
                               "4 Loading Analysis: Reading photon density maps...",
                               "5 Loading Analysis: Reading measured photon densities...",
                               "6 Loading QTOM Analysis: Reading source volume...", "7 Loading QTOM Analysis: Reading results..."}))
            << oReport.lstProgress.join('|').toStdString();
        EXPECT_EQ(oReport.lstHints, QStringList({"Reading mesh surface...", "Reading height map image...",
                                                 "Reading photon density maps...", "Reading source volume...",
                                                 "Reading results output..."}));
        EXPECT_EQ(oReport.logTexts(),
                  QStringList({"1 Unable to read image emission filter information.",
                               "1 Unable to read image excitation filter information.",
                               "1 Unable to read image number information", "1 Unable to read optical properties.",
                               "1 Height map image is not present in the Analysis result XML file"}))
            << oReport.logTexts().join('|').toStdString();
        // The version is added after the results read from the file, with "N/A" as its value when
        // the file gives none. It is there even when the file has no results block, as the gaps
        // test shows.
        EXPECT_EQ(oResult.lstResultNames.last(), QStringLiteral("Version"));
        EXPECT_EQ(oResult.lstResultValues.last(), QStringLiteral("N/A"));
    }
}

TEST_F(ResultReadFixture, ReadResultFile_Gaps_ReadToTheEndWithTheirLogEntry)
{
    // A Count of 5 goes with three names here and is accepted; the same Count with two names ends
    // the read in the failures test. KIND is filled in by inserting().
    const char* const pszClicks =
        "<HX3.0.KIND.ClickNumber Count=\"5\"><HX3.0.KIND.ClickNumber.Name ClickNumber=\"A1\"/>"
        "<HX3.0.KIND.ClickNumber.Name ClickNumber=\"A2\"/><HX3.0.KIND.ClickNumber.Name ClickNumber=\"A3\"/></HX3.0.KIND.ClickNumber>";
    struct Row {
        const char* pszWhat;
        const char* pszKind;
        Edit edit;
        const char* pszLogged; ///< expected level-1 entry, or null
        // May be empty; the loop then checks only that the read succeeds and what was logged.
        std::function<void(const HXLongStudy::SLoadedResult&)> check;
    };
    // The rows hold edits that the reader must survive. The views row depends on the line break
    // and the twelve spaces that the writer puts between the two elements, so a change of its
    // indentation breaks the match. A height map of width 0 counts as absent, whereas one of 2 x 2
    // without data is a failure in the next test.
    const Row rows[] = {
        {"no sequence identifier", "BTOM",
         removing("<HX3.0.BTOM.SequenceID>", "</HX3.0.BTOM.SequenceID>"), "Unable to read sequence ID.",
         [](const HXLongStudy::SLoadedResult& r) { EXPECT_TRUE(r.strSequenceID.isEmpty()); }},
        // Five click numbers are saved as three.
        {"click numbers", "BTOM", inserting("BTOM", pszClicks), nullptr, {}},
        {"fluorescence click numbers", "QTOM", inserting("QTOM", pszClicks), nullptr, {}},
        // Views names more wavelengths than there are maps.
        {"views", "BTOM",
         replacing("<HX3.0.BTOM.Wavelengths Count=\"1\">\n            <HX3.0.BTOM.Wavelength.Name Wavelength=\"620\"/>",
                   "<HX3.0.BTOM.Wavelengths Count=\"1\" Views=\"2\"><HX3.0.BTOM.Wavelength.Name Wavelength=\"620\"/>"
                   "<HX3.0.BTOM.Wavelength.Name Wavelength=\"660\"/>"),
         nullptr, [](const HXLongStudy::SLoadedResult& r) { EXPECT_EQ(r.lstMapNames, QStringList({"620", "660"})); }},
        {"empty height map", "BTOM", inserting("BTOM", "<HX3.0.KIND.HeightMap.Data Width=\"0\" Height=\"4\"/>"), nullptr, {}},
        {"fluorescence results", "QTOM", removing("<HX3.0.QTOM.Results ", "</HX3.0.QTOM.Results>"),
         "Unable to read QTOM results output.",
         [](const HXLongStudy::SLoadedResult& r) { EXPECT_EQ(r.lstResultNames, QStringList({"Version"})); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszWhat);
        // Report and result are new for each row; an entry left from an earlier row could
        // otherwise satisfy a check.
        CRecordingReport oReport;
        HXLongStudy::SLoadedResult oResult;
        QString strError;
        EXPECT_TRUE(read(r.pszKind, r.edit, oReport, oResult, strError)) << strError.toStdString();
        if (r.pszLogged) {
            EXPECT_TRUE(oReport.logged(r.pszLogged)) << oReport.logTexts().join('|').toStdString();
        }
        // The click numbers, where saved, are read.
        if (std::string(r.pszWhat).find("click") != std::string::npos) {
            // Reached through the row's label: a row whose text contains "click" gets this check,
            // so the label is more than a description.
            EXPECT_FALSE(oReport.logged("Unable to read image number information"));
        }
        if (r.check)
            r.check(oResult);
    }
}

TEST_F(ResultReadFixture, ReadResultFile_Failures_EndTheReadWithTheirMessage)
{
    struct Row {
        const char* pszKind;
        Edit edit;
        const char* pszMessage; ///< a log entry for BTOM, a hint for QTOM
        // Kept apart from the kind because the two do not always go together: a BTOM file with too
        // few result entries reports its failure as a hint.
        bool bHint;
    };
    // Two names for a Count of 5 are one fewer than the three accepted in the gaps test.
    const char* const pszTwoOfFive =
        "<HX3.0.KIND.ClickNumber Count=\"5\"><HX3.0.KIND.ClickNumber.Name ClickNumber=\"A1\"/>"
        "<HX3.0.KIND.ClickNumber.Name ClickNumber=\"A2\"/></HX3.0.KIND.ClickNumber>";
    // The simulated and measured blocks open with the same attributes, so those edits include the
    // start of the following element to change only one of them. The texts follow the file and not
    // the writer's calls: Total.ImageSource stands before Total.Vertices, although the writer
    // passes them the other way round. Missing results end the read for BTOM, while for QTOM they
    // are only a gap.
    const Row rows[] = {
        {"BTOM", replacing("Version=\"2.0\"", "Version=\"3.0\""), "Unable to read analysis data.", false},
        {"QTOM", replacing("Version=\"2.0\"", "Version=\"3.0\""), "Unable to read analysis data.", true},
        {"BTOM", replacing("Count=\"1\"", "Count=\"2\""), "Unable to read wavelength information.", false},
        {"QTOM", replacing("<HX3.0.QTOM.Imagesource Count=\"1\"", "<HX3.0.QTOM.Imagesource Count=\"2\""),
         "Unable to read Image Source information.", true},
        {"QTOM",
         inserting("QTOM", "<HX3.0.KIND.EmmissionFilter Count=\"2\"><HX3.0.KIND.EmmissionFilter.Name EMFilter=\"620\"/>"
                           "</HX3.0.KIND.EmmissionFilter>"),
         "Unable to read image source information.", true},
        {"BTOM", inserting("BTOM", pszTwoOfFive), "Unable to get image number information.", false},
        {"QTOM", inserting("QTOM", pszTwoOfFive), "Unable to get image number information.", true},
        {"BTOM", inserting("BTOM", "<HX3.0.KIND.HeightMap.Data Width=\"2\" Height=\"2\"/>"), "Unable to read height map image.", false},
        {"BTOM", replacing("Total.Vertices=\"4\" Total.WaveLengths=\"1\">\n            <HX3.0.BTOM.Simulated",
                           "Total.Vertices=\"4\" Total.WaveLengths=\"2\">\n            <HX3.0.BTOM.Simulated"),
         "Data mismatch in # of wavelengths", false},
        {"QTOM", replacing("Total.ImageSource=\"1\" Total.Vertices=\"4\">\n            <HX3.0.QTOM.Simulated",
                           "Total.ImageSource=\"2\" Total.Vertices=\"4\">\n            <HX3.0.QTOM.Simulated"),
         "Data mismatch in no. of wavelengths", true},
        {"BTOM", replacing("Total.Vertices=\"4\" Total.WaveLengths=\"1\">\n            <HX3.0.BTOM.Measured",
                           "Total.Vertices=\"5\" Total.WaveLengths=\"1\">\n            <HX3.0.BTOM.Measured"),
         "Data mismatch in number of wave lengths or number of vertices.", false},
        // Maps far beyond the file's size are never made.
        {"BTOM", replacing("Total.Vertices=\"4\" Total.WaveLengths=\"1\">\n            <HX3.0.BTOM.Simulated",
                           "Total.Vertices=\"4000000000\" Total.WaveLengths=\"1\">\n            <HX3.0.BTOM.Simulated"),
         "Unable to allocate memory for simulated photon density maps.", false},
        {"BTOM", removing("<HX3.0.BTOM.Measured.Photon.Density.Values", "/>"),
         "Unable to read measured photon density information.", false},
        {"QTOM", removing("<HX3.0.QTOM.Simulated.Photon.Density.Values", "/>"),
         "Unable to read simulated photon density information.", true},
        {"BTOM", removing("<HX3.0.BTOM.Results ", "</HX3.0.BTOM.Results>"), "Unable to read results output.", false},
        {"BTOM", replacing("Results Count=\"4\"", "Results Count=\"5\""), "Unable to read analysis results output.", true},
        {"QTOM", replacing("Results Count=\"4\"", "Results Count=\"5\""), "Unable to read QTOM results output.", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.pszKind) + " " + r.pszMessage);
        CRecordingReport oReport;
        HXLongStudy::SLoadedResult oResult;
        // A value set beforehand shows whether a failed read touches the caller's result; the
        // check at the end of the loop expects it unchanged.
        oResult.strName = QStringLiteral("kept");
        QString strError;
        EXPECT_FALSE(read(r.pszKind, r.edit, oReport, oResult, strError));
        // The error text returned to the caller is the same as the one reported, so both have to
        // change together.
        EXPECT_EQ(strError, QString::fromLatin1(r.pszMessage));
        if (r.bHint)
            EXPECT_TRUE(oReport.lstHints.contains(r.pszMessage)) << oReport.lstHints.join('|').toStdString();
        else
            EXPECT_TRUE(oReport.logged(r.pszMessage)) << oReport.logTexts().join('|').toStdString();
        EXPECT_EQ(oResult.strName, QStringLiteral("kept"));
    }
}

TEST_F(ResultReadFixture, ReadResultFile_MeasureTypeAndSelectedUnit_OnlyTheResultsUnitPasses)
{
    struct Row {
        const char* pszKind;
        // Empty means that the file has no quantification block at all, since the writer then
        // leaves it out.
        const char* pszMeasureType;
        const char* pszSelected;
        // Also the unit that the refusal names. It may be an empty string, as for BTOM with "Dye
        // molecules", which is different from null: the read is refused and the message shows ''.
        const char* pszResultUnit; ///< null when the read passes
    };
    // The unit follows from kind and measure type together. Without a measure type BTOM is in
    // photons/sec and QTOM in pmol M-¹ cm-¹; "Cells" gives cells for both, and "Dye molecules"
    // gives pmol for QTOM but no unit for BTOM.
    const Row rows[] = {
        {"BTOM", "", "photons/sec", nullptr},
        {"BTOM", "Cells", "cells", nullptr},
        {"BTOM", "Cells", "photons/sec", "cells"},
        {"BTOM", "", "cells", "photons/sec"},
        {"BTOM", "Dye molecules", "photons/sec", ""},
        {"QTOM", "Dye molecules", "pmol", nullptr},
        {"QTOM", "", "pmol M-\u00b9 cm-\u00b9", nullptr},
        {"QTOM", "Cells", "pmol", "cells"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.pszKind) + " " + r.pszMeasureType + " " + r.pszSelected);
        CRecordingReport oReport;
        HXLongStudy::SLoadedResult oResult;
        QString strError;
        // Decoded as UTF-8 because one of the units contains a superscript one, which is more than
        // one byte in the literal.
        const QString strSelected = QString::fromUtf8(r.pszSelected);
        const bool bRead = read(r.pszKind, {}, oReport, oResult, strError, &strSelected, r.pszMeasureType);
        EXPECT_EQ(bRead, r.pszResultUnit == nullptr) << strError.toStdString();
        if (r.pszResultUnit) {
            const QString strMessage = QStringLiteral("The %1 result Measurement Type '%2' is not compatible with the Selected Unit '%3'.")
                                           .arg(r.pszKind, QString::fromUtf8(r.pszResultUnit), strSelected);
            // A refused unit is logged at level 2, unlike the level 1 of the read failures. For
            // BTOM with "Cells" and "photons/sec" selected the message names 'cells' as the type
            // and 'photons/sec' as the selected unit.
            EXPECT_TRUE(oReport.logged(strMessage, 2)) << oReport.logTexts().join('|').toStdString();
            // Refused before the map names were read.
            EXPECT_FALSE(oReport.bNamesTold);
        }
    }
}

TEST(LongStudyHexText, TextBufToValueBuf_PairsBytesAndGaps)
{
    // Filled with 9 so that a value the conversion skips would show up.
    float af[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    // 1.0, 0.5 with its lower-case pair "3f", a pair "G0" giving a zero byte, then the text ends.
    HXLongStudy::textBufToValueBuf(QStringLiteral("0000803F0000003f0000G03F000080"), af, 4);
    // Two digits make a byte, and the bytes come lowest first: 00 00 80 3F is 0x3F800000, which is
    // 1.0.
    EXPECT_EQ(af[0], 1.0f);
    EXPECT_EQ(af[1], 0.5f);
    float fExpected = 0.0f;
    // The pair "G0" becomes 00 and the pairs after it keep their places, so the bytes are 00 00 00
    // 3F, which is 0.5 again.
    const unsigned char abThird[4] = {0x00, 0x00, 0x00, 0x3F};
    std::memcpy(&fExpected, abThird, 4);
    EXPECT_EQ(af[2], fExpected);
    // Only three pairs are left for the last value. The missing fourth byte counts as zero, and
    // the value is still written.
    const unsigned char abFourth[4] = {0x00, 0x00, 0x80, 0x00};
    std::memcpy(&fExpected, abFourth, 4);
    EXPECT_EQ(af[3], fExpected);
}

TEST_F(ResultReadFixture, ResultFilePath_IndexNameAndFile_EachFailureLogged)
{
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "Day 1", CResultWriter::layer(2, 1.0f, 1.0f), 1.0f));
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "Gone", CResultWriter::layer(2, 1.0f, 1.0f), 1.0f));
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "Unnamed", CResultWriter::layer(2, 1.0f, 1.0f), 1.0f));
    const CHXResultIndex oIndex(sequence("SEQ1") + "/XML", CHXResultIndex::tomographyKind("BTOM"));
    QString strError;
    const QString strGone = oIndex.resultPath("Gone", strError);
    // Only the file goes; the index still lists "Gone". The end of the test relies on this, and on
    // the path having been fetched before.
    ASSERT_TRUE(QFile::remove(strGone));
    // The entry "Unnamed" keeps its menu name but names no file.
    {
        const QString strStored = oIndex.storedFileName("Unnamed");
        ASSERT_FALSE(strStored.isEmpty());
        QFile oFile(oIndex.indexPath());
        ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
        QByteArray oBytes = oFile.readAll();
        oFile.close();
        // The index keeps one tab-separated entry per line. Emptying the value but keeping the key
        // leaves the rest of the record as it was.
        const QByteArray oLine = "FileName:\t" + strStored.toLatin1() + "\n";
        ASSERT_TRUE(oBytes.contains(oLine)) << oBytes.toStdString();
        oBytes.replace(oLine, "FileName:\t\n");
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(oFile.write(oBytes), oBytes.size());
    }
    // A sequence folder without an XML folder, so there is no index to open.
    ASSERT_TRUE(QDir().mkpath(sequence("SEQ2")));
    struct Row {
        QString strFolder;
        const char* pszName;
        long nLevel; ///< 0: found
        QString strLogged;
    };
    // "day 1" finds the result saved as "Day 1", so names are compared without regard to case.
    // With an empty folder the logged path starts at "XML" and has no leading slash. A missing
    // index is logged at level 1, a missing name or file name at level 3.
    const Row rows[] = {
        {sequence("SEQ1"), "day 1", 0, QString()},
        {sequence("SEQ2"), "Day 1", 1, "Unable to load " + sequence("SEQ2") + "/XML/BTOM.txtfile"},
        {QString(), "Day 1", 1, QStringLiteral("Unable to load XML/BTOM.txtfile")},
        {sequence("SEQ1"), "Day 2", 3, QStringLiteral("No results exist with this name.")},
        {sequence("SEQ1"), "Unnamed", 3, QStringLiteral("No result file exist for this result: Unnamed")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszName);
        CRecordingReport oReport;
        const QString strPath = HXLongStudy::resultFilePath(r.strFolder, "BTOM", r.pszName, strError, &oReport);
        // Being saved means having an entry in the index. "Unnamed" therefore counts as saved
        // although no path can be given for it, while an unknown name or a missing index does not.
        EXPECT_EQ(HXLongStudy::isSavedResult(r.strFolder, "BTOM", r.pszName), r.nLevel == 0 || r.strLogged.startsWith("No result file"));
        if (r.nLevel == 0) {
            EXPECT_TRUE(QFileInfo(strPath).isFile()) << strPath.toStdString();
            EXPECT_TRUE(oReport.lstLog.isEmpty());
            continue;
        }
        EXPECT_TRUE(strPath.isEmpty());
        // The caller gets the same general text for each failure; only the log entry tells the
        // reasons apart.
        EXPECT_EQ(strError, QStringLiteral("Unable to load analysis data"));
        EXPECT_EQ(oReport.logTexts(), QStringList({QString::number(r.nLevel) + ' ' + r.strLogged}))
            << oReport.logTexts().join('|').toStdString();
    }

    // A result whose file is gone is named by the index: its reader says it cannot read it.
    CRecordingReport oReport;
    // The path comes from the index alone, without a look at the disk, so a deleted file causes
    // neither an empty path nor a log entry at this point.
    EXPECT_EQ(HXLongStudy::resultFilePath(sequence("SEQ1"), "BTOM", "gone", strError, &oReport), strGone);
    EXPECT_TRUE(oReport.lstLog.isEmpty()) << oReport.logTexts().join('|').toStdString();
    HXLongStudy::SLoadedResult oResult;
    EXPECT_FALSE(HXLongStudy::loadResult(sequence("SEQ1"), "BTOM", "Gone", oResult, strError, &oReport));
    // The same report was still empty after the lookup, so this single entry comes from the load,
    // which fails when it tries to read the file.
    EXPECT_EQ(oReport.logTexts(), QStringList{QStringLiteral("1 Unable to read analysis data.")});
}
