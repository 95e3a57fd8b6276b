// The well-plate result file: the bytes the writer makes, and the archive list's order and
// automatic names.

#include "results/CHXSWPQuantResultWrapper.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// An unreadable or missing file gives an empty array instead of stopping the test, so the failure
// shows up in the comparison with the expected text.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(WellPlateResultFile, Writer_OneRecord_GoldenBytes)
{
    // The accented and Chinese letters in the name below make this a test of non-ASCII paths too.
    // The folder and its contents go when dir leaves scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Données 实验.xml"));
    {
        // The inner block ends the writer's life before the file is read back.
        CHXSWPQuantResultWrapper writer;
        ASSERT_TRUE(writer.createXMLFile(path));
        writer.openWellPlateQuantification();
        // The name holds the five characters that XML escapes, and the expected text has an entity
        // for each of them. The two flags are the background correction and then the sequence
        // flag, so true, false must come out as Bkg.Correction="true" and
        // Apply.To.Sequence="false".
        writer.setWPQuantDescription(QStringLiteral("A&B<\"x'>"), true, false, QStringLiteral("A1 : A3"),
                                     QStringLiteral("B1 : B3"), QStringLiteral("SEQ1"), 1, QStringLiteral("C1"),
                                     QStringLiteral("Cells"), QStringLiteral("4.8.4"));
        // Clicks.Count repeats this argument and is not counted from the elements: 1 is passed,
        // two clicks follow, and the expected text still says 1.
        writer.openWPQuantClickInfo(1);
        writer.openWPQuantClickInfoClick(QStringLiteral("C1"));
        writer.setWPQuantClickInfoClickROI(QStringLiteral("ROI 1"), QStringLiteral("6 x 4 Grid"));
        // Brightness comes before slope in this call. 12345.678 is written as 1.235e+04 and 2.0 as
        // 2.000e+00, so swapped arguments would show up in the golden text.
        writer.setWPQuantClickInfoClickResult(QStringLiteral("N.A"), QStringLiteral("520"), 12345.678f, 2.0f);
        writer.openWPQuantClickInfoClickPlot(1);
        // The order is dilution value, measured value, fitted value: 21.0 becomes y.ROIValue and
        // 21.5 becomes y.FitROIValue.
        writer.setWPQuantClickInfoClickPlotValue(10.0f, 21.0f, 21.5f);
        writer.closeWPQuantClickInfoClickPlot();
        writer.closeWPQuantClickInfoClick();
        writer.openWPQuantClickInfoClick(QStringLiteral("C2"));
        // An empty plot still gets separate opening and closing tags, and a click may go without
        // its ROI and Result elements.
        writer.openWPQuantClickInfoClickPlot(0);
        writer.closeWPQuantClickInfoClickPlot();
        writer.closeWPQuantClickInfoClick();
        writer.closeWPQuantClickInfo();
        writer.closeWellPlateQuantification();
        ASSERT_TRUE(writer.finish());
    }
    QString text = QString::fromUtf8(readAll(path));
    // The time stamp differs from run to run, so it is replaced by a fixed T before the
    // comparison.
    text.replace(QRegularExpression(QStringLiteral("Date.Time=\"[^\"]*\"")), QStringLiteral("Date.Time=\"T\""));
    // The attributes are expected in alphabetical order, not in the order of the setter's
    // arguments, and each nesting level is indented by four spaces.
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE HX4.0.WellPlateQuantification.data>\n"
        "<HX4.0.WellPlateQuantification Date.Time=\"T\">\n"
        "    <HX4.0.WellPlateQuantification.Description Active.Click=\"C1\" Apply.To.Sequence=\"false\" "
        "Bkg.Correction=\"true\" Bkg.Correction.Position=\"B1 : B3\" HX.Version=\"4.8.4\" "
        "Measurement.Name=\"A&amp;B&lt;&quot;x&apos;&gt;\" Measurement.Position=\"A1 : A3\" Measurement.Type=\"Cells\" "
        "No.Of.Clicks=\"1\" TitleID=\"SEQ1\"/>\n"
        "    <HX4.0.WellPlateQuantification.ClickInfo Clicks.Count=\"1\">\n"
        "        <HX4.0.WellPlateQuantification.ClickInfo.Click Click.Number=\"C1\">\n"
        "            <HX4.0.WellPlateQuantification.ClickInfo.Click.ROI ROI.ID=\"ROI 1\" ROI.Shape=\"6 x 4 Grid\"/>\n"
        "            <HX4.0.WellPlateQuantification.ClickInfo.Click.Result Brightness=\"1.235e+04\" "
        "Click.Emission=\"520\" Click.Excitation=\"N.A\" Slope=\"2.000e+00\"/>\n"
        "            <HX4.0.WellPlateQuantification.ClickInfo.Click.Plot Values.Count=\"1\">\n"
        "                <HX4.0.WellPlateQuantification.ClickInfo.Click.Plot.Values x.DilutionValue=\"1.000e+01\" "
        "y.FitROIValue=\"2.150e+01\" y.ROIValue=\"2.100e+01\"/>\n"
        "            </HX4.0.WellPlateQuantification.ClickInfo.Click.Plot>\n"
        "        </HX4.0.WellPlateQuantification.ClickInfo.Click>\n"
        "        <HX4.0.WellPlateQuantification.ClickInfo.Click Click.Number=\"C2\">\n"
        "            <HX4.0.WellPlateQuantification.ClickInfo.Click.Plot Values.Count=\"0\">\n"
        "            </HX4.0.WellPlateQuantification.ClickInfo.Click.Plot>\n"
        "        </HX4.0.WellPlateQuantification.ClickInfo.Click>\n"
        "    </HX4.0.WellPlateQuantification.ClickInfo>\n"
        "</HX4.0.WellPlateQuantification>\n");
    EXPECT_EQ(text.toStdString(), expected.toStdString());
}

TEST(WellPlateResultFile, Writer_UnwritableTarget_NothingReplaced)
{
    QTemporaryDir dir;
    CHXSWPQuantResultWrapper writer;
    EXPECT_FALSE(writer.createXMLFile(dir.filePath(QStringLiteral("missing/folder/x.xml"))));
    // After a failed create, finish must report failure as well, so a caller that looks only at
    // the last call still learns that no file was made.
    EXPECT_FALSE(writer.finish());
}
