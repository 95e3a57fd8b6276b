// The well-plate window on a generated fluorescent acquisition: its controls, and stored results
// of the current and of an earlier version shown with the version factor.

#include "results/CHXSWPQuantResultWrapper.h"
#include "window/CHXSWellPlateQuantWnd.h"
#include "hxtest/TestMain.h"

#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxformats/common/PLPlatform.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace {

// Writes a complete result file with one click and one plot point. ASSERT_TRUE needs a void
// function, and a failure in here returns only from this helper, not from the test that called it.
void writeResult(const QString& path, const QString& version, float slope, float brightness)
{
    CHXSWPQuantResultWrapper writer;
    ASSERT_TRUE(writer.createXMLFile(path));
    writer.openWellPlateQuantification();
    // Only the version changes the way this file is read back in the test below; the description
    // is otherwise the same for each case.
    writer.setWPQuantDescription(QStringLiteral("r"), false, false, QStringLiteral("A1 : A3"), QString(),
                                 QStringLiteral("FLU20250303140509"), 1, QString(), QStringLiteral("Dye molecules"), version);
    writer.openWPQuantClickInfo(1);
    writer.openWPQuantClickInfoClick(QStringLiteral("FLU20250303140509"));
    writer.setWPQuantClickInfoClickROI(QStringLiteral("ROI 1"), QStringLiteral("6 x 4 Grid"));
    // This helper takes slope and then brightness, but the writer wants brightness first, so the
    // two are passed in swapped order.
    writer.setWPQuantClickInfoClickResult(QStringLiteral("465"), QStringLiteral("520"), brightness, slope);
    writer.openWPQuantClickInfoClickPlot(1);
    // One point draws no line.
    writer.setWPQuantClickInfoClickPlotValue(1.0f, 2.0f, 2.0f);
    writer.closeWPQuantClickInfoClickPlot();
    writer.closeWPQuantClickInfoClick();
    writer.closeWPQuantClickInfo();
    writer.closeWellPlateQuantification();
    ASSERT_TRUE(writer.finish());
}

} // namespace

TEST(WellPlateFluorescent, StoredResults_VersionFactorAndControls)
{
    QTemporaryDir root, data;
    // The support root is a process-wide setting. It points to a temporary folder during the test
    // and is set back to the suite's root in the last line.
    hxformats::setApplicationSupportRoot(root.path());
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("FLU20250303140509");
    spec.bFluorescent = true;
    const QString folder = hxacqgen::writeAcquisition(data.path(), spec);
    ASSERT_FALSE(folder.isEmpty());
    CHXSDataset dataset;
    ASSERT_EQ(dataset.loadDataset(folder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
    ASSERT_TRUE(dataset.isFluorescentDataset());
    // The dataset is a local object registered by its address, so it has to be removed again
    // before it goes out of scope.
    CHXSDataset::addDataset(&dataset);
    {
        // The window lives in an inner block so that it is destroyed before its dataset is removed
        // from the list.
        CHXSWellPlateQuantWnd window(nullptr, "w", Qt::Window);
        ASSERT_TRUE(window.initWindow(spec.strClickNumber));
        window.show();
        Ui_CHXSWellPlateQuantWnd& f = window.form();
        EXPECT_EQ(window.quantMode(), 1);
        EXPECT_TRUE(f.m_pFluorophoreTypeGB->isVisible());
        EXPECT_TRUE(f.m_pDyeMoleculesRB->isChecked());
        // A fluorescent result has four columns. The checks below read excitation from column 0,
        // brightness from column 2 and the slope value from column 3.
        EXPECT_EQ(f.m_pResultTW->columnCount(), 4);
        EXPECT_EQ(f.m_pResultTW->horizontalHeaderItem(2)->text(),
                  QStringLiteral("Extinction Coeff.\nQ \u03B5 [M-\u00B9cm-\u00B9] / 1000"));
        f.m_pCellsRB->click();
        // The well volume enters the amount for dye molecules only, so choosing cells hides its
        // field. The mode and the four columns depend on the image and stay as they are.
        EXPECT_FALSE(f.m_pWellVolumeTE->isVisible());
        EXPECT_EQ(f.m_pWPTabLabel->text(), QStringLiteral("Set position and enter dilution values in <b>cells</b>"));
        EXPECT_EQ(window.quantMode(), 1);
        EXPECT_EQ(f.m_pResultTW->columnCount(), 4);

        // The stored slope is shown times 100, so 8e-16 reads 8.000e-14 for version 4.8.4. Version
        // 4.2 has the factor 4 on both values: 2.094e5 becomes 8.376e+05 and 8e-14 becomes
        // 3.200e-13.
        struct Case {
            const char* version;
            const char* brightness;
            const char* cross;
        } cases[] = {{"4.8.4", "2.094e+05", "8.000e-14"}, {"4.2", "8.376e+05", "3.200e-13"}};
        for (const Case& c : cases) {
            // Both cases reuse one path and one window. A row count of 1 in the second pass
            // therefore also shows that a load replaces the earlier result and does not add to it.
            const QString path = data.filePath(QStringLiteral("r.xml"));
            writeResult(path, QLatin1String(c.version), 8e-16f, 2.094e5f);
            window.loadWPQuantResultDataFromXML(path);
            ASSERT_EQ(f.m_pResultTW->rowCount(), 1) << c.version;
            EXPECT_EQ(f.m_pResultTW->item(0, 0)->text(), QStringLiteral("465"));
            EXPECT_EQ(f.m_pResultTW->item(0, 2)->text(), QLatin1String(c.brightness)) << c.version;
            EXPECT_EQ(f.m_pResultTW->item(0, 3)->text(), QLatin1String(c.cross)) << c.version;
            EXPECT_EQ(f.m_pQuantPlotClickCB->count(), 1);
            // Passes when the window has a plot object, even though the single stored point gives
            // no line to draw.
            EXPECT_EQ(window.quantPlot() ? 0 : 1, 0);
        }
        // A foreign or broken file changes nothing.
        const QString broken = data.filePath(QStringLiteral("broken.xml"));
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The root element has the right name but the text is not well-formed, so the load has to
        // fail while parsing and not at the name.
        file.write("<HX4.0.WellPlateQuantification><unclosed>");
        file.close();
        window.loadWPQuantResultDataFromXML(broken);
        EXPECT_EQ(window.quantResults().size(), 1);
        // 4.2 is the version of the last case in the loop, so finding it here proves that the
        // earlier result survived the failed load.
        EXPECT_EQ(window.quantResults().first().m_strVersion, QStringLiteral("4.2"));
    }
    CHXSDataset::removeDataset(&dataset);
    hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot());
}
