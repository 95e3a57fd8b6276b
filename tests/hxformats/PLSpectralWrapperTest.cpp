/*
 * These tests check CPLSpectralWrapper in both of its roles, writing spectral analyses as XML and
 * answering queries on a loaded file. Writing is a fixed sequence of open, value and close calls,
 * which writeAnalysis runs through once per analysis. The tests compare the resulting text
 * exactly, read it back through the queries, and feed in files that are inconsistent, broken or
 * missing. An output file takes its final place when the writer closes it or is destroyed, so the
 * tests give each writer its own scope.
 */
#include "hxformats/xml/PLSpectralWrapper.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

_tagsROIProperties roiProperties()
{
    _tagsROIProperties p;
    p.m_strLabel = "ROI 1";
    p.m_strShape = "Contour";
    p.m_dXc = 12.5;
    p.m_dYc = 20;
    p.m_dWidth = 3;
    p.m_dHeight = 4;
    p.m_dCmPerPixel = 0.0125;
    p.m_nPixels = 1234;
    p.m_dArea = 1234567;
    p.m_strPositionLocked = "false";
    p.m_strSizeLocked = "true";
    p.m_strType = "Measurement";
    p.m_strContourDirections = "1,2,3";
    p.m_dContourStartX = 1;
    p.m_dContourPeakY = 0.00001;
    p.m_nContourXDelta = -2;
    p.m_dFractionalPeak = 0.85;
    p.m_strBkgAssociation = "a&b";
    p.m_strBkgROI = "<none>";
    return p;
}

// One analysis of one click with one ROI entry, two plot values and one fit value.
void writeAnalysis(CPLSpectralWrapper& w, const QString& roi, bool contour)
{
    w.setSpectralAttributes("SEQ1", 1, "ABC1", "Muscle", "Point \"A\"", 1.4f);
    // Click data has to sit between this call and setCloseClickInfo, with the click itself opened
    // and closed inside. The results, plot and fit groups follow after that as siblings.
    w.setOpenClickInfo(1);
    w.setClickNumberInfo("ABC1", "560");
    w.setClickNumberFilterProperties(560, 20.5f, 0.85f);
    w.setClickNumberROIProperties(roi, roiProperties(), contour);
    w.setROIMeasurementsProperties("560nm", 1234567, 20);
    w.setCloseClickNumberInfo();
    w.setCloseClickInfo();
    w.setSpectralAnalysisResults(roi, 1234567, 0.5, "phot/s", 2.25, 0.1, "mm");
    // The count is written ahead of the values, so it must equal the number of value calls that
    // follow. The reader rejects a plot group whose count does not match.
    w.setOpenSpectralAnalysisPlotResults(roi, 2);
    w.setSpectralAnalysisPlotResults(10, 560);
    w.setSpectralAnalysisPlotResults(20, 580);
    w.setCloseSpectralAnalysisPlotResults();
    w.setOpenSpectralAnalysisFitResults(roi, 1);
    // The arguments are intensity, attenuation, fit value, horizontal error and vertical error.
    // The file lists them alphabetically, so 1 to 5 come out in the order 2, 3, 4, 1, 5.
    w.setSpectralAnalysisFitResults(1, 2, 3, 4, 5);
    w.setCloseSpectralAnalysisFitResults();
}

class SpectralFiles : public ::testing::Test {
protected:
    QString path(const char* name) const { return m_dir.path() + "/" + name; }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SpectralFiles, Write_ProducesTheFileFormatLineByLine)
{
    {
        CPLSpectralWrapper writer;
        ASSERT_TRUE(writer.createSpectralXMLFile(path("spectral.xml")));
        writeAnalysis(writer, "ROI 1", false);
        EXPECT_TRUE(writer.setCloseSpectralAnalysis());
    }
    QString text = QString::fromUtf8(hxtest::readFile(path("spectral.xml")));
    // The time stamp differs from run to run, so it is replaced with a fixed letter before the
    // comparison.
    text.replace(QRegularExpression("Date.Time=\"[^\"]*\""), "Date.Time=\"T\"");
    // Attributes stand in alphabetical order and numbers keep six significant digits, so 1234567
    // becomes 1.23457e+06. The contour attributes are absent because this analysis was written
    // with contour off. Measurements get a second ROI element without attributes instead of
    // joining the first.
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE HX3.0.SpectralAnalysis><HX3.0.SpectralAnalysis>\n"
              "<HX3.0.SpectralAnalysis.Attributes Active.Image=\"ABC1\" Date.Time=\"T\" Index.of.Refraction=\"1.4\" "
              "No.Of.Clicks=\"1\" SequenceID=\"SEQ1\" Source.Model=\"Point &quot;A&quot;\" Tissue.Property=\"Muscle\"/>\n"
              "<HX3.0.SpectralAnalysis.ClickInfo Total.Clicks=\"1\">\n"
              "    <HX3.0.SpectralAnalysis.ClickInfo.Click Click.Number=\"ABC1\" Image.Wavelength=\"560nm\">\n"
              "        <HX3.0.SpectralAnalysis.Click.Filter.Properties Avg.Transmission=\"0.85\" Band.Width=\"20.5\" "
              "Central.Wavelength=\"560nm\"/>\n"
              "        <HX3.0.SpectralAnalysis.Click.ROI ROI=\"ROI 1\" ROI.Label=\"ROI 1\">\n"
              "            <HX3.0.SpectralAnalysis.Click.ROI.Properties Angle=\"0\" Area=\"1.23457e+06\" "
              "Bkg.Association=\"a&amp;b\" Bkg.ROI=\"&lt;none&gt;\" CmPerPixel=\"0.0125\" Fractional.Peak=\"0.85\" "
              "Height=\"4\" Lock.Position=\"false\" Lock.Size=\"true\" ROI.Pixels=\"1234\" ROI.Shape=\"Contour\" "
              "ROI.Type=\"Measurement\" Width=\"3\" Xc=\"12.5\" Yc=\"20\"/>\n"
              "        </HX3.0.SpectralAnalysis.Click.ROI>\n"
              "        <HX3.0.SpectralAnalysis.Click.ROI>\n"
              "            <HX3.0.SpectralAnalysis.Click.ROI.Measurements Average.Radiance=\"20\" "
              "Filter.Label=\"560nm\" Total.Flux=\"1.23457e+06\"/>\n"
              "        </HX3.0.SpectralAnalysis.Click.ROI>\n"
              "    </HX3.0.SpectralAnalysis.ClickInfo.Click>\n"
              "</HX3.0.SpectralAnalysis.ClickInfo>\n"
              "<HX3.0.SpectralAnalysis.Results ROI=\"ROI 1\">\n"
              "    <HX3.0.SpectralAnalysis.Results.Flux Flux.Std.Dev=\"0.5\" Flux.Units=\"phot/s\" "
              "Total.Flux=\"1.23457e+06\"/>\n"
              "    <HX3.0.SpectralAnalysis.Results.Depth Average.Depth=\"2.25\" Depth.Std.Dev=\"0.1\" "
              "Depth.Units=\"mm\"/>\n"
              "</HX3.0.SpectralAnalysis.Results>\n"
              "<HX3.0.SpectralAnalysis.Plot.Results ROI.Label=\"ROI 1\" Total.Plot.Values=\"2\">\n"
              "    <HX3.0.SpectralAnalysis.Plot.Values Intensity=\"10\" Wave.Length=\"560\"/>\n"
              "    <HX3.0.SpectralAnalysis.Plot.Values Intensity=\"20\" Wave.Length=\"580\"/>\n"
              "</HX3.0.SpectralAnalysis.Plot.Results>\n"
              "<HX3.0.SpectralAnalysis.Fit.Results ROI.Label=\"ROI 1\" Total.Fit.Values=\"1\">\n"
              "    <HX3.0.SpectralAnalysis.Fit.Values Attenuation=\"2\" Fit.Value=\"3\" Horizontal.Error=\"4\" "
              "Intensity=\"1\" Vertical.Error=\"5\"/>\n"
              "</HX3.0.SpectralAnalysis.Fit.Results>\n"
              "</HX3.0.SpectralAnalysis>\n");
}

TEST_F(SpectralFiles, WriteThenRead_GivesTheAnalysesBack)
{
    {
        CPLSpectralWrapper writer;
        ASSERT_TRUE(writer.createSpectralXMLFile(path("two.xml")));
        // The two labels differ in case alone and only the first analysis has contour data, so the
        // checks below can tell which one a query used.
        writeAnalysis(writer, "Left", true);
        writeAnalysis(writer, "left", false);
        writer.setLinearFitResults(1.5, -2);
        EXPECT_TRUE(writer.setCloseSpectralAnalysis());
    }
    CPLSpectralWrapper reader;
    ASSERT_TRUE(reader.loadXMLFile(path("two.xml")));
    int clicks = -1;
    EXPECT_TRUE(reader.getNumberOfClicksForROIIndex(&clicks));
    EXPECT_EQ(clicks, 1);
    // Repeating the call finds nothing and leaves the argument at -1. After getSpectralAttributes
    // further down it succeeds again, so the reader keeps state between queries and their order
    // matters.
    clicks = -1;
    EXPECT_FALSE(reader.getNumberOfClicksForROIIndex(&clicks));
    EXPECT_EQ(clicks, -1);

    const QList<_tagSROISpectralResults> results = reader.getROISpectralResults();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].m_strROI, "Left");
    EXPECT_TRUE(results[0].m_strSequenceID.isEmpty());
    // The file holds 1.23457e+06, so the value comes back rounded to 1234570 and not as the
    // 1234567 that was written.
    EXPECT_DOUBLE_EQ(results[0].m_dTotalFlux, 1234570);
    EXPECT_DOUBLE_EQ(results[1].m_dAverageDepth, 2.25);

    QString sequence, active, tissue, source, ior;
    int n = 0;
    // The analysis index counts from 0: with two analyses, 1 is the last valid index and 2 is
    // refused.
    EXPECT_TRUE(reader.getSpectralAttributes(&sequence, &n, &active, &tissue, &source, 1, &ior));
    EXPECT_EQ(sequence, "SEQ1");
    EXPECT_EQ(source, "Point \"A\"");
    EXPECT_EQ(ior, "1.4");
    EXPECT_TRUE(reader.getNumberOfClicksForROIIndex(&clicks));
    EXPECT_FALSE(reader.getSpectralAttributes(&sequence, &n, &active, &tissue, &source, 2, &ior));
    EXPECT_FALSE(reader.getSpectralAnalysisAttributes(&sequence, &n, &n, &tissue, &source));

    _tagSClickROIInformation info;
    // This value can't come from the file, so finding 1 later proves that the contour attribute
    // was read.
    info.m_dContourStartX = -7;
    EXPECT_FALSE(reader.getClickAndROIInformationForIndex(&info, 2, 0));
    // One call gathers the click, its filter, the ROI properties and the measurements, which stand
    // in separate elements. A field that was not set on writing, such as the sub association,
    // comes back empty.
    ASSERT_TRUE(reader.getClickAndROIInformationForIndex(&info, 0, 0));
    EXPECT_EQ(info.m_strClickNumber, "ABC1");
    EXPECT_EQ(info.m_strImageWavelength, "560nm");
    EXPECT_EQ(info.m_strCentralWavelength, "560nm");
    EXPECT_EQ(info.m_strROI, "Left");
    EXPECT_EQ(info.m_nPixels, 1234);
    EXPECT_DOUBLE_EQ(info.m_dContourStartX, 1);
    EXPECT_EQ(info.m_nContourXDelta, -2);
    EXPECT_EQ(info.m_strBkgAssociation, "a&b");
    EXPECT_EQ(info.m_strFilterLabel, "560nm");
    EXPECT_DOUBLE_EQ(info.m_dAverageRadiance, 20);
    EXPECT_TRUE(info.m_strSubAssociation.isEmpty());

    // Labels match without regard to case: both analyses contribute, the first one first.
    const QList<SPlotResults> plot = reader.getROIPlotResultsForROI("LEFT");
    // Two analyses with two values each make four, and index 1 is the second value of the first
    // analysis.
    ASSERT_EQ(plot.size(), 4);
    EXPECT_DOUBLE_EQ(plot[1].m_dWavelength, 580);
    EXPECT_EQ(reader.getROIFitResultsForROI("left").size(), 2);
    double a = 0, b = 0;
    EXPECT_TRUE(reader.getLinearFitResults(&a, &b));
    EXPECT_DOUBLE_EQ(a, 1.5);
    EXPECT_DOUBLE_EQ(b, -2);
}

TEST_F(SpectralFiles, Queries_RefuseInconsistentGroups)
{
    // Each group is odd in one way: the results carry an extra attribute, the plot announces 3
    // values but holds 2, and the fit spells an attribute in capitals. The root and the plot group
    // are in capitals as well, and the root must still be accepted.
    hxtest::writeFile(path("odd.xml"),
                      "<HX3.0.SPECTRALANALYSIS>"
                      "<HX3.0.SpectralAnalysis.Results ROI=\"A\" Extra=\"1\">"
                      "<HX3.0.SpectralAnalysis.Results.Flux Flux.Std.Dev=\"1\" Flux.Units=\"u\" Total.Flux=\"5\"/>"
                      "</HX3.0.SpectralAnalysis.Results>"
                      "<HX3.0.SPECTRALANALYSIS.PLOT.RESULTS ROI.Label=\"A\" Total.Plot.Values=\"3\">"
                      "<HX3.0.SpectralAnalysis.Plot.Values Intensity=\"1\" Wave.Length=\"2\"/>"
                      "<HX3.0.SpectralAnalysis.Plot.Values Intensity=\"1\" Wave.Length=\"2\"/>"
                      "</HX3.0.SPECTRALANALYSIS.PLOT.RESULTS>"
                      "<HX3.0.SpectralAnalysis.Fit.Results ROI.Label=\"A\" Total.Fit.Values=\"1\">"
                      "<HX3.0.SpectralAnalysis.Fit.Values INTENSITY=\"9\"/>"
                      "</HX3.0.SpectralAnalysis.Fit.Results>"
                      "</HX3.0.SPECTRALANALYSIS>");
    CPLSpectralWrapper reader;
    ASSERT_TRUE(reader.loadXMLFile(path("odd.xml")));
    const QList<_tagSROISpectralResults> results = reader.getROISpectralResults();
    ASSERT_EQ(results.size(), 1);
    // The extra attribute costs the group its ROI label, but the flux in the child element is
    // still read.
    EXPECT_TRUE(results[0].m_strROI.isEmpty());
    EXPECT_DOUBLE_EQ(results[0].m_dTotalFlux, 5);
    // The announced 3 against 2 actual values voids the whole group; no partial list is returned.
    EXPECT_TRUE(reader.getROIPlotResultsForROI("a").isEmpty());
    const QList<SFitResults> fit = reader.getROIFitResultsForROI("a");
    ASSERT_EQ(fit.size(), 1);
    // The fit value is counted, but "INTENSITY" is not taken for "Intensity", so the field stays
    // at 0. Attribute names are matched with case.
    EXPECT_DOUBLE_EQ(fit[0].m_dIntensity, 0);
    // A failed query must leave the caller's variable alone, so it starts at a value that can be
    // recognised.
    double a = 7;
    EXPECT_FALSE(reader.getLinearFitResults(&a, &a));
    EXPECT_DOUBLE_EQ(a, 7);
}

TEST_F(SpectralFiles, LoadAndCreate_Failures)
{
    CPLSpectralWrapper wrapper;
    EXPECT_FALSE(wrapper.createSpectralXMLFile(path("absent/spectral.xml")));
    EXPECT_FALSE(QFileInfo::exists(path("absent")));
    // After a failed create, the write calls can still be made without harm, and the failure shows
    // again in the result of the close.
    wrapper.setOpenClickInfo(1);
    EXPECT_FALSE(wrapper.setCloseSpectralAnalysis());
    EXPECT_FALSE(wrapper.loadXMLFile(path("missing.xml")));
    EXPECT_TRUE(wrapper.getROISpectralResults().isEmpty());
    // Well-formed XML with a foreign root is refused, and so is the right root when it is never
    // closed.
    hxtest::writeFile(path("other.xml"), "<Other/>");
    EXPECT_FALSE(wrapper.loadXMLFile(path("other.xml")));
    hxtest::writeFile(path("broken.xml"), "<HX3.0.SpectralAnalysis>");
    EXPECT_FALSE(wrapper.loadXMLFile(path("broken.xml")));

    // An existing file stays as it was until the new one is complete.
    hxtest::writeFile(path("kept.xml"), "old");
    {
        CPLSpectralWrapper writer;
        ASSERT_TRUE(writer.createSpectralXMLFile(path("kept.xml")));
        // No closing call follows. The old content stays visible while the writer lives, and the
        // end of its scope puts the new file in place with what was written so far.
        writer.setOpenClickInfo(0);
        EXPECT_EQ(hxtest::readFile(path("kept.xml")), "old");
    }
    EXPECT_TRUE(hxtest::readFile(path("kept.xml")).contains("Total.Clicks=\"0\""));
}
