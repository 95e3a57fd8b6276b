// The well-plate tool in the real program on an X server of its own, reached as a user reaches
// it: log in, File > Open of a generated plate sequence, Tools > Well Plate Quantification, a
// plate type from the tool's menu, amounts typed into the plate, the samples set, Quantify, and
// the result saved with the sequence and in the machine-wide archive.

#include "EndToEndSteps.h"
#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "HXAcquisitionGenerator.h"

#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QVector>

using apptest::ProgramProcess;
using apptest::logIn;
using apptest::openFile;
using apptest::chooseToolsItem;
using apptest::waitUntilChangedAndSettled;
using apptest::waitUntilSettled;
using apptest::waitUntil;
using apptest::lastLines;
using apptest::firstFile;

namespace {

using apptest::kStartLimitMs;
using apptest::kStepLimitMs;
using apptest::kRetryLimitMs;

} // namespace

TEST(WellPlateEndToEndTest, WellPlate_QuantifyAndSave_ResultWithSequenceAndInArchive)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    hxacqgen::AcquisitionSpec plate;
    plate.strClickNumber = QStringLiteral("ABC20250606120000");
    plate.nSize = 96;
    plate.nPlateColumns = 6;
    const apptest::OpenedSequence run =
        apptest::startWithSequence(program, QStringLiteral("ABC20250606_SEQ"), {plate}, kStepLimitMs);
    ASSERT_FALSE(run.folder.isEmpty());
    ASSERT_NE(run.window, 0u);
    const QString& sequence = run.folder;
    QProcess* process = run.process;
    const qint64 pid = run.pid;
    const unsigned long main = run.main;
    const unsigned long window = run.window;
    // The menu answers once the sequence has loaded and drawn its thumbnails.
    waitUntilSettled(program, window);

    // Tools > Well Plate Quantification is the first item offered: bound after Image Overlay, it
    // stands before it (3D Animation, above it, is disabled).
    const unsigned long tool =
        chooseToolsItem(program, main, pid, 0, QStringLiteral("^Well Plate Quantification Window$"));
    ASSERT_NE(tool, 0u) << "Tools > Well Plate Quantification did not open the window";

    // The plate-type button has the keyboard: its menu's second entry, "6 x 4", puts a grid on
    // the image and a 4 x 6 plate into the window, whose first cell then has the keyboard.
    const QImage noPlate = program.grab(tool);
    ASSERT_TRUE(program.keys(tool, QStringLiteral("space")));
    QThread::msleep(500);
    program.rawKeys(QStringLiteral("Down"));
    program.rawKeys(QStringLiteral("Down"));
    program.rawKeys(QStringLiteral("Return"));
    EXPECT_TRUE(waitUntilChangedAndSettled(program, tool, noPlate)) << "the plate did not come into the window";

    // Amounts 1000, 2000 and 3000 cells into A1 to A3, over the first wells of the plate image.
    for (const char* amount : {"1000", "2000", "3000"}) {
        ASSERT_TRUE(program.type(tool, QLatin1String(amount)));
        ASSERT_TRUE(program.keys(tool, QStringLiteral("Return")));
        ASSERT_TRUE(program.keys(tool, QStringLiteral("Right")));
    }
    // A1 : A3 selected, then Set (after the plate in the tab order) and Quantify (after Set),
    // without background wells.
    for (const char* key : {"Left", "Left", "Left", "shift+Right", "shift+Right", "Tab", "space", "Tab", "space"})
        ASSERT_TRUE(program.keys(tool, QLatin1String(key)));
    const unsigned long question = program.waitForWindow(QStringLiteral("^Well Plate Quantification$"), kStepLimitMs, pid);
    ASSERT_NE(question, 0u) << "no question about background wells";
    ASSERT_TRUE(program.keys(question, QStringLiteral("Return")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("^Well Plate Quantification$"), kStepLimitMs, pid));

    // The results page comes forward and Save (after Quantify) takes the keyboard: the result is
    // saved with the sequence under the automatic name, then in the archive.
    QThread::msleep(500);
    ASSERT_TRUE(program.keys(tool, QStringLiteral("space")));
    const QString xml = sequence + QStringLiteral("/XML");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(xml + QStringLiteral("/WpQuant.txt")); }, kStepLimitMs))
        << program.visibleWindows(pid).join(QStringLiteral(" | ")).toStdString() << "\n"
        << lastLines(program.activityLog(), 12).toStdString();
    QFile index(xml + QStringLiteral("/WpQuant.txt"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QByteArray indexText = index.readAll();
    EXPECT_TRUE(indexText.contains("MenuName:\tWPQUANT_1")) << indexText.toStdString();
    const QString resultFile = firstFile(xml + QStringLiteral("/WpQuantResults"));
    ASSERT_FALSE(resultFile.isEmpty());
    QFile result(resultFile);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(&result));
    const QDomElement description = doc.documentElement().firstChildElement();
    EXPECT_EQ(description.attribute(QStringLiteral("Measurement.Position")), QStringLiteral("A1 : A3"));
    EXPECT_EQ(description.attribute(QStringLiteral("Measurement.Type")), QStringLiteral("Cells"));
    const QDomElement click = description.nextSiblingElement().firstChildElement();
    EXPECT_EQ(click.attribute(QStringLiteral("Click.Number")), plate.strClickNumber);
    const QDomElement roi = click.firstChildElement();
    EXPECT_EQ(roi.attribute(QStringLiteral("ROI.Shape")), QStringLiteral("6 x 4 Grid"));
    // The wells A1 to A3 under the grid's cells hold 1 : 2 : 3 of the light, as the amounts.
    const QDomElement fit = roi.nextSiblingElement();
    EXPECT_GT(fit.attribute(QStringLiteral("Slope")).toDouble(), 0.0);
    const QDomNodeList values = doc.elementsByTagName(QStringLiteral("HX4.0.WellPlateQuantification.ClickInfo.Click.Plot.Values"));
    ASSERT_EQ(values.size(), 3);
    QVector<double> light;
    for (int i = 0; i < values.size(); ++i)
        light << values.item(i).toElement().attribute(QStringLiteral("y.ROIValue")).toDouble();
    ASSERT_GT(light[0], 0.0);
    EXPECT_NEAR(light[1] / light[0], 2.0, 2e-3);
    EXPECT_NEAR(light[2] / light[0], 3.0, 3e-3);

    // Saving with the sequence hands the keyboard on to the archive's Save.
    QThread::msleep(500);
    ASSERT_TRUE(program.keys(tool, QStringLiteral("space")));
    const QString archive = program.dataHome() + QStringLiteral("/Morvane/database/WPQuant.hxz");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(archive); }, kStepLimitMs));
    QThread::msleep(500);
    CHXSDatabaseFileReader reader;
    ASSERT_TRUE(reader.openFile(archive));
    QStringList names;
    reader.getFileNameList(names);
    EXPECT_EQ(names, QStringList({QStringLiteral("BL-WPQUANT_1.txt")}));
    QString text;
    reader.readFileBuffer(QStringLiteral("BL-WPQUANT_1.txt"), text);
    reader.closeFile();
    EXPECT_TRUE(text.startsWith(QStringLiteral("@4.8.4\n#ABC20250606_SEQ\n$Cells\n"))) << text.toStdString();

    // File > Exit, declining to save the sequence (its image holds the plate's grid now), ends
    // the program with 0.
    EXPECT_EQ(apptest::exitAnsweringNo(program, main, pid, process), 0) << program.describeWindows(pid).toStdString();
}
