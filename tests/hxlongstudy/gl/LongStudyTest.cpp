// The longitudinal study browser's window over tomography results written by the palettes' own
// writers: the window listing, loading side by side and drawing under the X server, and the real
// plug-in file as the program loads it.

#include "analysis/CBTOMAnalysis.h"
#include "window/CLongitudinalStudyBrowserView.h"
#include "analysis/CQTOMAnalysis.h"
#include "window/CLongitudinalStudyBrowserWnd.h"
#include "analysis/LongStudyResults.h"
#include "rules/LongStudyRules.h"

#include "hxtest/EnforcedFileModes.h"
#include "hxtest/ProgramData.h"
#include "hxtest/PostedLogEntries.h"
#include "hxtest/ActivityLogFile.h"
#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxanalysis/results/AnalysisResultXMLWrapper.h"
#include "hxanalysis/results/HexText.h"
#include "hxanalysis/results/SAnalysisBase.h"
#include "hxcore/plugin/CHXToolPluginBase.h"
#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/results/CHXResultIndex.h"

#include "hxtest/HostileResultEntries.h"

#ifdef HX_HAVE_ACQGEN
#include "HXAcquisitionGenerator.h"
#include "HXTomographyGenerator.h"
#endif

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonObject>
#include <QKeyEvent>
#include <QListWidget>
#include <QPluginLoader>
#include <QSet>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QMenu>
#include <QMetaMethod>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSlider>
#include <QComboBox>
#include <QTimer>
#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxspinbox/QSpanSlider.h"
#include "hxspinbox/QtThumbWheel.h"
#include <QMouseEvent>
#include <QTest>
#include <QTabWidget>
#include <QGroupBox>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>
#include "LongStudyFixture.h"

namespace {

/// Sends a mouse event to the view as the window system would.
void mouse(QWidget* pWidget, QEvent::Type eType, const QPoint& p, Qt::MouseButton eButton, Qt::MouseButtons eButtons,
           Qt::KeyboardModifiers eMods = Qt::NoModifier)
{
    QMouseEvent oEvent(eType, p, pWidget->mapToGlobal(p), eButton, eButtons, eMods);
    QApplication::sendEvent(pWidget, &oEvent);
}

/// A drag from \a a to \a b (widget pixels) with the left button.
void drag(CLongitudinalStudyBrowserView* pView, const QPoint& a, const QPoint& b, Qt::KeyboardModifiers eMods = Qt::NoModifier)
{
    mouse(pView, QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    mouse(pView, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, eMods);
    mouse(pView, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton, eMods);
    mouse(pView, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, eMods);
    mouse(pView, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, eMods);
}

/// The widget point of the GL point (x, y upwards).
QPoint widgetPoint(CLongitudinalStudyBrowserView* pView, int x, int y)
{
    return QPoint(x, pView->getGLHeight() - y);
}

/// The x positions of the selected voxels of \a o, sorted.
QList<float> selectedColumns(const sAnalysisBase& o)
{
    QList<float> lst;
    for (long long nId : o.m_oSourceVolume.getSelectedVoxelIDList())
        if (const C3DVolume::Voxel* p = o.m_oSourceVolume.getVoxel(nId))
            lst << p->x;
    std::sort(lst.begin(), lst.end());
    return lst;
}

/// The y values of the plot line \a strName, read back from the plot's own text export.
std::vector<double> lineValues(CHXSXYPlot* pPlot, const QString& strName, const QString& strFile)
{
    std::vector<double> vec;
    if (!pPlot->saveData(QFile::encodeName(strFile).constData()))
        return vec;
    QFile oFile(strFile);
    if (!oFile.open(QIODevice::ReadOnly))
        return vec;
    const QStringList lstLines = QString::fromUtf8(oFile.readAll()).split(QLatin1Char('\n'));
    bool bIn = false;
    for (int i = 0; i < lstLines.size(); ++i) {
        const QString& strLine = lstLines.at(i);
        if (!bIn) {
            bIn = strLine == strName + QStringLiteral(", ");
            ++i; // the column heads
            if (!bIn)
                --i;
            continue;
        }
        if (strLine.trimmed().isEmpty())
            break;
        vec.push_back(strLine.section(QLatin1Char(','), 1, 1).trimmed().toDouble());
    }
    return vec;
}

bool waitExposed(QWidget* pWidget)
{
    for (int i = 0; i < 100 && !pWidget->isVisible(); ++i)
        QTest::qWait(20);
    QTest::qWait(200);
    return pWidget->isVisible();
}

} // namespace

/// The loaded results' voxels drawn as cubes: the lit form of a fixed extent (1.1 voxel sizes)
/// that the pictures and the picking below measure; a new volume draws textured sprites, unlit
/// and half a voxel wider.
void drawVoxelsAsCubes(CLongitudinalStudyBrowserView* pView)
{
    for (sAnalysisBase& o : pView->getAnalysisParams())
        o.m_oSourceVolume.setVoxelStyle(0);
}

TEST_F(StudyFixture, Window_OpenSelectLoad_ListsSequencesAndShowsResultsSideBySide)
{
    // Day 1 is uniformly 10, day 2 uniformly 30 (in the first file layout); a third result of
    // another sequence 20.
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 1", CResultWriter::layer(4, 1.0f, 10.0f, 0.0f), 0.4f));
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 2", CResultWriter::layer(4, 1.0f, 30.0f, 0.0f), 0.4f, "1.0"));
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Broken", CResultWriter::layer(4, 1.0f, 1.0f), 0.4f, "2.0",
                             "<broken"));
    ASSERT_TRUE(oWriter.save(sequence("MOUSE2"), "QTOM", "Day 3", CResultWriter::layer(4, 1.0f, 20.0f, 0.0f), 0.4f));

    CLongitudinalStudyBrowserWnd oWindow;
    EXPECT_EQ(oWindow.objectName(), QStringLiteral("Longitudinal Study"));
    EXPECT_EQ(oWindow.windowTitle(), QStringLiteral("Longitudinal Study Window"));
    oWindow.resize(1011, 719);
    oWindow.show();
    ASSERT_TRUE(waitExposed(&oWindow));
    EXPECT_FALSE(oWindow.loadButton()->isEnabled());

    oWindow.openFolder(root());
    ASSERT_EQ(oWindow.sequenceList()->count(), 2);
    EXPECT_EQ(oWindow.sequenceList()->item(0)->text(), QStringLiteral("BTOM MOUSE1"));
    EXPECT_EQ(oWindow.sequenceList()->item(1)->text(), QStringLiteral("QTOM MOUSE2"));
    // Opening the same folder again lists nothing twice.
    oWindow.openFolder(root());
    EXPECT_EQ(oWindow.sequenceList()->count(), 2);

    oWindow.selectSequence(0);
    ASSERT_EQ(oWindow.resultList()->count(), 3);
    EXPECT_EQ(oWindow.resultList()->item(0)->text(), QStringLiteral("Day 1"));
    oWindow.resultList()->item(0)->setSelected(true);
    oWindow.resultList()->item(1)->setSelected(true);
    EXPECT_TRUE(oWindow.loadButton()->isEnabled());
    oWindow.loadButton()->click();
    oWindow.selectSequence(1);
    oWindow.resultList()->item(0)->setSelected(true);
    ASSERT_TRUE(oWindow.loadSelectedResults()) << oWindow.statusText().toStdString();

    CLongitudinalStudyBrowserView* pView = oWindow.view();
    QList<sAnalysisBase>& lst = pView->getAnalysisParams();
    ASSERT_EQ(lst.size(), 3);
    EXPECT_EQ(lst.at(0).m_strResultName, QStringLiteral("Day 1"));
    EXPECT_EQ(lst.at(1).m_strResultName, QStringLiteral("Day 2"));
    EXPECT_EQ(lst.at(2).m_strSequenceID, QStringLiteral("MOUSE2"));
    EXPECT_EQ(lst.at(2).m_nResultType, 1);
    // Refined for display below 0.5 mm: the 16 voxels stay 16, every one 0.4 mm.
    EXPECT_EQ(lst.at(0).m_oSourceVolume.voxels().size(), 16u);
    EXPECT_DOUBLE_EQ(lst.at(0).m_dReducedChiSquared, 1.5);
    EXPECT_NEAR(lst.at(0).m_dFinalVoxelSize, 0.4, 1e-6);
    EXPECT_NEAR(lst.at(0).m_dStartingVoxelSize, 0.8, 1e-6);
    EXPECT_TRUE(lst.at(0).m_oPhotonDensityMaps.contains(QStringLiteral("620")));
    // The QTOM result without measure type is shown per 1e-7.
    EXPECT_NEAR(lst.at(2).m_oSourceVolume.voxels().front().intensity, 20.0 / 1e-7, 1.0);
    EXPECT_EQ(pView->qtomUnit(), QString::fromUtf8("pmol M-\u00b9 cm-\u00b9"));
    EXPECT_EQ(pView->btomUnit(), QStringLiteral("photons/sec"));
    pView->repaint();
    QTest::qWait(50);
    float a, b, c, d;
    pView->getMinMax(&a, &b, &c, &d);
    EXPECT_FLOAT_EQ(a, 10.0f);
    EXPECT_FLOAT_EQ(b, 30.0f);
    EXPECT_TRUE(pView->containsBTOMResults());
    EXPECT_TRUE(pView->containsQTOMResults());

    // Each tile shows its result: the centre of each fitted viewport is not the background.
    const QImage oFrame = pView->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const QRgb oBackground = oFrame.pixel(2, oFrame.height() / 2);
    for (int i = 0; i < 3; ++i) {
        const QRect r = pView->fittedRectGL(i);
        const QPoint c = widgetPoint(pView, r.center().x(), r.center().y());
        EXPECT_NE(oFrame.pixel(c), oBackground) << i;
    }
    // Both colour bars stand in the right strip: QTOM below, BTOM above.
    const int xBar = pView->getGLWidth() - HXLongStudy::kColorBarStrip + 5 + 10;
    EXPECT_NE(oFrame.pixel(xBar, oFrame.height() / 4), oBackground);
    EXPECT_NE(oFrame.pixel(xBar, oFrame.height() * 3 / 4), oBackground);

    // A broken result is named, and what is shown stays.
    oWindow.selectSequence(0);
    oWindow.resultList()->item(2)->setSelected(true);
    EXPECT_FALSE(oWindow.loadSelectedResults());
    EXPECT_TRUE(oWindow.statusText().contains(QStringLiteral("Broken"))) << oWindow.statusText().toStdString();
    EXPECT_EQ(oBoxes.lstTexts, QStringList{QStringLiteral("Unable to load analysis data")});
    EXPECT_EQ(lst.size(), 3);

    // The same result again is refused: "  is already loaded".
    oWindow.resultList()->item(2)->setSelected(false);
    oWindow.resultList()->item(0)->setSelected(true);
    EXPECT_FALSE(oWindow.loadSelectedResults());
    EXPECT_TRUE(oWindow.statusText().contains(QStringLiteral("Day 1  is already loaded")));
    EXPECT_EQ(oBoxes.lstTexts.value(1), QStringLiteral("Day 1  is already loaded"));
    EXPECT_EQ(lst.size(), 3);

    // Copy puts the view's picture on the clipboard.
    QApplication::clipboard()->clear();
    oWindow.copyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->image().size(), pView->grabFramebuffer().size());

    // Remove > All Results empties the view; the unit groups are free again.
    QAction* pAll = oWindow.clearMenu()->actions().at(1);
    oWindow.onClickClearButton(pAll);
    EXPECT_TRUE(lst.isEmpty());
    EXPECT_FALSE(oWindow.clearButton()->isEnabled());
    EXPECT_TRUE(oWindow.form().m_pBTOMGB->isEnabled());
}

TEST_F(StudyFixture, Window_PickVoxelsPlotAndExport_SelectionReachesPlotsAndTheFile)
{
    // Two days of one mouse: 4 x 4 voxels, intensity 1 + column on day 1, 2 + 2 column on day 2.
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 1", CResultWriter::layer(4, 1.0f, 1.0f, 1.0f), 0.4f, "2.0",
                             QByteArray(), QString(), QString(), 1.25));
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 2", CResultWriter::layer(4, 1.0f, 2.0f, 2.0f), 0.4f, "2.0",
                             QByteArray(), QString(), QString(), 2.5));
    CLongitudinalStudyBrowserWnd oWindow;
    oWindow.resize(1011, 719);
    oWindow.show();
    ASSERT_TRUE(waitExposed(&oWindow));
    oWindow.openFolder(root());
    oWindow.selectSequence(0);
    oWindow.resultList()->selectAll();
    ASSERT_TRUE(oWindow.loadSelectedResults()) << oWindow.statusText().toStdString();
    CLongitudinalStudyBrowserView* pView = oWindow.view();
    QList<sAnalysisBase>& lst = pView->getAnalysisParams();
    ASSERT_EQ(lst.size(), 2);
    drawVoxelsAsCubes(pView);
    pView->repaint();
    QTest::qWait(50);

    // "Measure Voxels" is enabled once results are loaded.
    QToolButton* pSelect = oWindow.form().m_pSelectVoxelButton;
    ASSERT_TRUE(pSelect->isEnabled());
    pSelect->click();
    ASSERT_TRUE(pView->isSelectVoxel());

    // A plain drag over the left half of tile 0 selects the same columns in both results.
    const QRect f0 = pView->fittedRectGL(0);
    const QPoint a = widgetPoint(pView, f0.x() + 2, f0.y() + f0.height() - 2);
    const QPoint b = widgetPoint(pView, f0.x() + f0.width() / 2 - 1, f0.y() + 2);
    drag(pView, a, b);
    const QList<float> lst0 = selectedColumns(lst.at(0)), lst1 = selectedColumns(lst.at(1));
    ASSERT_FALSE(lst0.isEmpty());
    EXPECT_LT(lst0.size(), 16);
    EXPECT_EQ(lst0, lst1);
    for (float x : lst0)
        EXPECT_LT(x, 1.6f) << "only the left columns";
    EXPECT_TRUE(lst.at(0).hasSelectionRect());

    // The plot compares the selected quantification of the two days.
    oWindow.form().m_p3DBrowserTabWidget->setCurrentIndex(1);
    const double q0 = HXLongStudy::quantificationOf(lst.at(0), true), q1 = HXLongStudy::quantificationOf(lst.at(1), true);
    EXPECT_GT(q1, q0);
    const QString strData = oDir.filePath(QStringLiteral("plot.csv"));
    std::vector<double> vecY = lineValues(oWindow.plot(), QStringLiteral("Quantification Profile"), strData);
    ASSERT_EQ(vecY.size(), 2u);
    EXPECT_NEAR(vecY[0], q0, 1e-4 * q0);
    EXPECT_NEAR(vecY[1], q1, 1e-4 * q1);
    oWindow.onActivatePlotSelectCB(1);
    EXPECT_EQ(lineValues(oWindow.plot(), QStringLiteral("Reduced Chi-Squared profile"), strData),
              (std::vector<double>{1.25, 2.5}));
    oWindow.onActivatePlotSelectCB(2);
    vecY = lineValues(oWindow.plot(), QStringLiteral("Starting Voxel Size"), strData);
    ASSERT_EQ(vecY.size(), 2u);
    EXPECT_NEAR(vecY[0], 0.8, 1e-6);
    oWindow.onActivatePlotSelectCB(0);

    // Export writes the active tab's picture; a name without extension takes the filter's.
    const QString strPlot = oDir.filePath(QStringLiteral("Étude 研究/plot"));
    const QString strWritten = oWindow.exportActiveView(strPlot, QStringLiteral("PNG Image (*.png)"));
    ASSERT_EQ(strWritten, strPlot + QStringLiteral(".png"));
    const QImage oPlotImage(strWritten);
    EXPECT_EQ(oPlotImage.size(), oWindow.plot()->size());

    // Back on the view, a Control drag over tile 1 changes only tile 1 (started away from the
    // corners of the rectangle it already has, which are handles).
    oWindow.form().m_p3DBrowserTabWidget->setCurrentIndex(0);
    pView->repaint();
    QTest::qWait(50);
    const QRect f1 = pView->fittedRectGL(1);
    drag(pView, widgetPoint(pView, f1.x() + f1.width() / 2 + 1, f1.y() + f1.height() - 30),
         widgetPoint(pView, f1.x() + f1.width() - 2, f1.y() + 2), Qt::ControlModifier);
    EXPECT_EQ(selectedColumns(lst.at(0)), lst0);
    const QList<float> lstRight = selectedColumns(lst.at(1));
    ASSERT_FALSE(lstRight.isEmpty());
    for (float x : lstRight)
        EXPECT_GT(x, 1.4f) << "only the right columns";

    // The selected voxels are drawn in the selection colour (cyan) in the view read back; the
    // surface is made transparent so that nothing lies over them.
    oWindow.form().m_pOpacitySlider->setValue(0);
    pView->repaint();
    QTest::qWait(50);
    const QImage oFrame = pView->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    int nCyan = 0;
    for (int y = 0; y < oFrame.height(); ++y)
        for (int x = 0; x < f0.x() + f0.width(); ++x) {
            const QRgb p = oFrame.pixel(x, y);
            if (qRed(p) < 60 && qGreen(p) > 150 && qBlue(p) > 150)
                ++nCyan;
        }
    EXPECT_GT(nCyan, 0);
    const QString strView = oDir.filePath(QStringLiteral("Étude 研究/view.txt"));
    const QString strViewFile = oWindow.exportActiveView(strView, QStringLiteral("JPEG Image (*.jpg)"));
    ASSERT_EQ(strViewFile, strView + QStringLiteral(".jpg"));
    EXPECT_EQ(QImage(strViewFile).size(), oFrame.size());

    // Switching the tool off clears every selection.
    pSelect->click();
    EXPECT_EQ(lst.at(0).m_oSourceVolume.getNumberOfSelectedVoxels(), 0);
    EXPECT_EQ(lst.at(1).m_oSourceVolume.getNumberOfSelectedVoxels(), 0);
}

// The Export button: a name in a folder the user cannot write, or an existing file he cannot
// write, is refused with the write-permission message and nothing is written; a name in a
// writable folder is written with the chosen filter's extension.
TEST_F(StudyFixture, Window_ExportButton_UnwritableFolderOrFileRefusedWritableFolderWritten)
{
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 1", CResultWriter::layer(4, 1.0f, 10.0f, 0.0f), 0.4f));
    CLongitudinalStudyBrowserWnd oWindow;
    oWindow.resize(1011, 719);
    oWindow.show();
    ASSERT_TRUE(waitExposed(&oWindow));
    oWindow.openFolder(root());
    oWindow.selectSequence(0);
    oWindow.resultList()->selectAll();
    ASSERT_TRUE(oWindow.loadSelectedResults()) << oWindow.statusText().toStdString();

    const QString strOpen = oDir.filePath(QStringLiteral("Écrit 書く"));
    const QString strLocked = oDir.filePath(QStringLiteral("Fermé 閉"));
    ASSERT_TRUE(QDir().mkpath(strOpen) && QDir().mkpath(strLocked));
    const QString strKept = strOpen + QStringLiteral("/kept.png");
    {
        QFile oFile(strKept);
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly) && oFile.write("old") == 3);
    }
    const QFileDevice::Permissions eReadOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions eFolder = QFile::permissions(strLocked);
    ASSERT_TRUE(QFile::setPermissions(strKept, eReadOnly));
    ASSERT_TRUE(QFile::setPermissions(strLocked, eReadOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    struct Restore {
        QString strFolder;
        QFileDevice::Permissions eFolder;
        ~Restore() { QFile::setPermissions(strFolder, eFolder); }
    } oRestore{strLocked, eFolder};
    hxtest::EnforcedFileModes oModes;
    ASSERT_FALSE(QFileInfo(strLocked).isWritable());
    ASSERT_FALSE(QFileInfo(strKept).isWritable());

    const QString strRefusal = QStringLiteral(" Write permissions not enabled for the specified Folder or File.");
    const struct {
        const char* pszWhat;
        QString strAnswer;
        QString strWritten;
    } cases[] = {
        {"folder not writable", strLocked + QStringLiteral("/view"), QString()},
        {"existing file not writable", strKept, QString()},
        {"writable folder", strOpen + QStringLiteral("/view"), strOpen + QStringLiteral("/view.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        oBoxes.lstTexts.clear();
        CHXSFileDialog::setSaveFileAnswer([&](const QString&, const QString&, QString* pSelected) {
            if (pSelected)
                *pSelected = QStringLiteral("PNG Image (*.png)");
            return c.strAnswer;
        });
        oWindow.form().m_pExportButton->click();
        CHXSFileDialog::setSaveFileAnswer({});
        if (c.strWritten.isEmpty()) {
            EXPECT_EQ(oBoxes.lstTexts, QStringList{strRefusal});
            EXPECT_TRUE(QDir(strLocked).entryList(QDir::Files).isEmpty());
            QFile oKept(strKept);
            ASSERT_TRUE(oKept.open(QIODevice::ReadOnly));
            EXPECT_EQ(oKept.readAll(), QByteArray("old"));
        } else {
            EXPECT_TRUE(oBoxes.lstTexts.isEmpty()) << oBoxes.lstTexts.join(QStringLiteral(" | ")).toStdString();
            EXPECT_FALSE(QImage(c.strWritten).isNull());
        }
    }
}

// A result whose file was removed after it was loaded is refused as already loaded; one whose
// file was removed before is read, and its reader says that it cannot read it.
TEST_F(StudyFixture, Window_LoadWithTheResultFileGone_AlreadyLoadedOrUnreadable)
{
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 1", CResultWriter::layer(4, 1.0f, 10.0f, 0.0f), 0.4f));
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 2", CResultWriter::layer(4, 1.0f, 30.0f, 0.0f), 0.4f));
    CLongitudinalStudyBrowserWnd oWindow;
    oWindow.resize(1011, 719);
    oWindow.show();
    ASSERT_TRUE(waitExposed(&oWindow));
    oWindow.openFolder(root());
    oWindow.selectSequence(0);
    ASSERT_EQ(oWindow.resultList()->count(), 2);
    oWindow.resultList()->item(0)->setSelected(true);
    ASSERT_TRUE(oWindow.loadSelectedResults()) << oWindow.statusText().toStdString();
    const QList<sAnalysisBase>& lst = oWindow.view()->getAnalysisParams();
    ASSERT_EQ(lst.size(), 1);
    const CHXResultIndex oIndex(sequence("MOUSE1") + QStringLiteral("/XML"), CHXResultIndex::tomographyKind(QStringLiteral("BTOM")));
    QString strError;
    for (const char* pszName : {"Day 1", "Day 2"})
        ASSERT_TRUE(QFile::remove(oIndex.resultPath(QString::fromLatin1(pszName), strError))) << pszName;

    hxtest::PostedLogEntries oLog;
    const struct {
        int nRow;
        QString strBox;
        long nLevel;
        QString strLogged;
    } cases[] = {
        {0, QStringLiteral("Day 1  is already loaded"), 2, QStringLiteral("Day 1  is already loaded")},
        {1, QStringLiteral("Unable to load analysis data"), 1, QStringLiteral("Unable to read analysis data.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nRow);
        oBoxes.lstTexts.clear();
        oLog.clear();
        oWindow.resultList()->clearSelection();
        oWindow.resultList()->item(c.nRow)->setSelected(true);
        EXPECT_FALSE(oWindow.loadSelectedResults());
        EXPECT_EQ(oBoxes.lstTexts, QStringList{c.strBox});
        EXPECT_EQ(oLog.count(c.strLogged, c.nLevel), 1);
        EXPECT_EQ(oLog.count(QStringLiteral("No result file exist for this result: Day %1").arg(c.nRow + 1), 3), 0);
        EXPECT_EQ(lst.size(), 1);
    }
}

TEST_F(StudyFixture, Window_KindListItemsAndSelectionChange_ListTheResultsAndEnableLoad)
{
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 1", CResultWriter::layer(4, 1.0f, 10.0f, 0.0f), 0.4f));
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 2", CResultWriter::layer(4, 1.0f, 30.0f, 0.0f), 0.4f));
    ASSERT_TRUE(oWriter.save(sequence("MOUSE2"), "QTOM", "Day 3", CResultWriter::layer(4, 1.0f, 20.0f, 0.0f), 0.4f));
    CLongitudinalStudyBrowserWnd oWindow;
    oWindow.openFolder(root());
    ASSERT_EQ(oWindow.sequenceList()->count(), 2);

    // An item of a kind's list names the sequence without the kind.
    struct Case {
        const char* pszSlot;
        const char* pszSequence;
        int nType;
        QStringList lstResults;
    };
    const Case cases[] = {{"onClickBTOMSeqListWidgetItem", "MOUSE1", 0, {"Day 1", "Day 2"}},
                          {"onClickQTOMSeqListWidgetItem", "MOUSE2", 1, {"Day 3"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszSlot);
        QListWidgetItem oItem(QString::fromUtf8(c.pszSequence));
        ASSERT_TRUE(QMetaObject::invokeMethod(&oWindow, c.pszSlot, Q_ARG(QListWidgetItem*, &oItem)));
        EXPECT_EQ(oWindow.currentSequenceID(), QString::fromUtf8(c.pszSequence));
        EXPECT_EQ(oWindow.resultType(), c.nType);
        QStringList lstShown;
        for (int i = 0; i < oWindow.resultList()->count(); ++i)
            lstShown << oWindow.resultList()->item(i)->text();
        EXPECT_EQ(lstShown, c.lstResults);
    }
    ASSERT_TRUE(QMetaObject::invokeMethod(&oWindow, "onClickBTOMSeqListWidgetItem", Q_ARG(QListWidgetItem*, nullptr)));
    EXPECT_EQ(oWindow.currentSequenceID(), QStringLiteral("MOUSE2")) << "no item changes nothing";

    oWindow.loadButton()->setEnabled(false);
    ASSERT_TRUE(QMetaObject::invokeMethod(&oWindow, "onSlectionChange"));
    EXPECT_TRUE(oWindow.loadButton()->isEnabled());
}

TEST_F(StudyFixture, Window_FolderWithoutResults_SaysSoAndListsNothing)
{
    ASSERT_TRUE(QDir().mkpath(sequence("EMPTY") + "/XML"));
    CLongitudinalStudyBrowserWnd oWindow;
    oWindow.openFolder(root());
    EXPECT_EQ(oWindow.sequenceList()->count(), 0);
    EXPECT_FALSE(oWindow.statusText().isEmpty());
    EXPECT_FALSE(oWindow.loadSelectedResults());
}

TEST(LongStudyPlugin, PluginFile_LoadedAsTheProgramDoes_OpensOneWindow)
{
    QPluginLoader oLoader(QStringLiteral(HX_PROGRAM_PLUGIN_DIR) + QStringLiteral("/libhxlongstudy.so"));
    const QJsonObject oMeta = oLoader.metaData();
    EXPECT_EQ(oMeta.value("IID").toString(), QStringLiteral("okx.helvix.hxlongitudinalstudybrowser"));
    EXPECT_EQ(oMeta.value("className").toString(), QStringLiteral("CHXLongitudinalStudyBrowserPlugin"));
    EXPECT_TRUE(oMeta.value("MetaData").toObject().isEmpty());
    QObject* pRoot = oLoader.instance();
    ASSERT_NE(pRoot, nullptr) << oLoader.errorString().toStdString();
    auto* pPlugin = qobject_cast<CHXToolPluginBase*>(pRoot);
    ASSERT_NE(pPlugin, nullptr);
    EXPECT_EQ(pPlugin->PluginMenuItem(), QStringLiteral("Longitudinal Study"));
    EXPECT_EQ(pPlugin->MenuItemBefore(), QStringLiteral("Image Overlay"));
    EXPECT_EQ(pPlugin->pluginAction()->text(), QStringLiteral("Longitudinal Study"));
    EXPECT_EQ(pPlugin->pluginAction(), pPlugin->pluginAction());
    EXPECT_TRUE(pPlugin->defaultVisibilityForPluggin());

    // The root object's own slots in their published order; the host reaches the workspace relay
    // by its name.
    {
        const QMetaObject* pMeta = pPlugin->metaObject();
        QStringList lstSlots;
        for (int i = pMeta->methodOffset(); i < pMeta->methodCount(); ++i)
            if (pMeta->method(i).methodType() == QMetaMethod::Slot)
                lstSlots << QString::fromLatin1(pMeta->method(i).methodSignature());
        EXPECT_EQ(lstSlots,
                  QStringList({"onSignalDatasetChanged(CHXSDataset*)", "onSignalSequenceChanged(CHXSSequenceDataset*)",
                               "onSignalDatasetRemoved(CHXSDataset*)", "onSignalSequenceAdded(CHXSSequenceDataset*)",
                               "onSignalSequenceRemoved(CHXSSequenceDataset*)", "onSignalROIModified(QString)",
                               "onSignalROIDeleted()", "onSignalupdateROIList()", "signalAddWidgetToWorkspace(QWidget*)",
                               "onSignalCopyToClipboard(QString)", "onSignalToolsMenuLongiStudyUpdate()"}));
        QList<QWidget*> lstRelayed;
        const QMetaObject::Connection oRelay = QObject::connect(
            pPlugin, &CHXToolPluginBase::addWidgetToWorkspace, [&](QWidget* p) { lstRelayed.append(p); });
        QWidget oHanded;
        EXPECT_TRUE(QMetaObject::invokeMethod(pPlugin, "signalAddWidgetToWorkspace", Q_ARG(QWidget*, &oHanded)));
        EXPECT_EQ(lstRelayed, QList<QWidget*>{&oHanded});
        QObject::disconnect(oRelay);
    }

    QList<QWidget*> lstAdded;
    QObject::connect(pPlugin, &CHXToolPluginBase::addWidgetToWorkspace, [&](QWidget* p) { lstAdded.append(p); });
    pPlugin->init();
    ASSERT_TRUE(pPlugin->createObject());
    ASSERT_EQ(lstAdded.size(), 1);
    EXPECT_EQ(lstAdded.first()->objectName(), QStringLiteral("Longitudinal Study"));
    // A second call shows the same window.
    ASSERT_TRUE(pPlugin->createObject());
    EXPECT_EQ(lstAdded.size(), 1);

    // The window's own slots in their published order, and its form part answers a cast.
    {
        QWidget* pShown = lstAdded.first();
        const QMetaObject* pMeta = pShown->metaObject();
        QStringList lstSlots;
        for (int i = pMeta->methodOffset(); i < pMeta->methodCount(); ++i)
            if (pMeta->method(i).methodType() == QMetaMethod::Slot)
                lstSlots << QString::fromLatin1(pMeta->method(i).methodSignature());
        const QStringList lstTabled = {
            "onClickRemoveAction()", "onDatasetChanged(CHXSDataset*)", "onSequenceChanged(CHXSSequenceDataset*)",
            "onDatasetRemoved(CHXSDataset*)", "onSequenceAdded(CHXSSequenceDataset*)",
            "onSequenceRemoved(CHXSSequenceDataset*)", "onClickBTOMSeqListWidgetItem(QListWidgetItem*)",
            "onClickQTOMSeqListWidgetItem(QListWidgetItem*)", "onClickLoadButton()", "onClickClearButton(QAction*)",
            "aboutToShowClearMenu()", "onOpacitySliderChanged(int)", "onChangeColorTableCB(int)",
            "onChangeWavelengthCB(QString)", "sourceColorspanSliderChanged(int,int)", "onClickReverseCheckBox()",
            "onClickLogrithmicScaleCheckBox()", "onClickExportButton()", "onClickCopyGraphics()",
            "onChangeThumbwheelValue(int)", "onSignalUpdateAnlaysisParameters(QString,QString)",
            "onSignalUpdateWavelengthCB(QString,QString)", "onActivatePlotSelectCB(int)",
            "onActivateAnalysisSelectCB(int)", "onTabChanged(int)", "onClickSelectVoxelBtn(bool)",
            "loadAnalysisResult()", "onSlectionChange()", "updateUserPreferences()", "onClickCopyToClipboard()",
            "onSignalUpdatePlotTab()", "onInitialUpdate()", "onClickOpenButton()", "updateColorPaletteForCurrentTab()",
            "onCheckMIP(int)", "onColorBarSpinBoxMinValueChanged(double)", "onColorBarSpinBoxMaxValueChanged(double)",
            "onColorBarSliderUpperValueChanged(int)", "onColorBarSliderLowerValueChanged(int)",
            "onClickSequenceNameWidgetItem(QListWidgetItem*)", "onClickResultWidgetItem(QListWidgetItem*)",
            "onItemSelectionWidgetItem()", "onMouseClicked(QPoint)", "onClickResetColorBarMaxMinButton()"};
        EXPECT_EQ(lstSlots, lstTabled);
        auto* pForm = static_cast<Ui_LongitudinalStudyBrowserDlg*>(pShown->qt_metacast("Ui::LongitudinalStudyBrowserDlg"));
        ASSERT_NE(pForm, nullptr);
        EXPECT_EQ(pForm->m_pLoadButton, pShown->findChild<QPushButton*>(QStringLiteral("m_pLoadButton")));
    }

    // The host's copy request reaches the shown window by its name in any letter case, nothing
    // else; a hidden window copies nothing.
    ASSERT_TRUE(lstAdded.first()->isVisible());
    QApplication::clipboard()->clear();
    QMetaObject::invokeMethod(pRoot, "onSignalCopyToClipboard", Q_ARG(QString, QStringLiteral("LONGITUDINAL STUDY")));
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    QApplication::clipboard()->clear();
    QMetaObject::invokeMethod(pRoot, "onSignalCopyToClipboard", Q_ARG(QString, QStringLiteral("Image Overlay")));
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());
    lstAdded.first()->hide();
    QMetaObject::invokeMethod(pRoot, "onSignalCopyToClipboard", Q_ARG(QString, QStringLiteral("Longitudinal Study")));
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());
    lstAdded.first()->show();
    // Unknown sequences are not collected.
    QMetaObject::invokeMethod(pRoot, "onSignalSequenceAdded", Q_ARG(CHXSSequenceDataset*, nullptr));
    QWidget* pWindow = lstAdded.first();
#ifdef HX_HAVE_ACQGEN
    {
        // A BTOM sequence the program opens while the window is open is listed; closed by the
        // program, it stays listed until the window closes and is gone when it is shown again.
        QTemporaryDir oDir;
        ASSERT_TRUE(hxtest::installProgramData());
        hxacqgen::TomographySpec oSpec;
        oSpec.nSize = 16;
        const QString strTomo = hxacqgen::writeTomographySequence(oDir.path(), QStringLiteral("MOUSE7_SEQ"), oSpec);
        ASSERT_FALSE(strTomo.isEmpty());
        // Opened as the program opens one: the record, then each acquisition as a member.
        std::vector<std::unique_ptr<CHXSDataset>> lstMembers;
        CHXSSequenceDataset oSequence;
        ASSERT_EQ(oSequence.loadSequenceDataset(strTomo + QStringLiteral("/SequenceInfo.txt"), nullptr), HXS_NO_PROBLEM);
        for (const QString& strClick : oSequence.getSeqClicksList()) {
            lstMembers.push_back(std::make_unique<CHXSDataset>());
            ASSERT_EQ(lstMembers.back()->loadDataset(strTomo + QLatin1Char('/') + strClick + QStringLiteral("/ClickInfo.txt"),
                                                     nullptr, true, false), HXS_NO_PROBLEM);
            ASSERT_TRUE(oSequence.addDataset(lstMembers.back().get()));
        }
        oSequence.updateSequenceType();
        ASSERT_TRUE(oSequence.isSLASequence());
        ASSERT_TRUE(oSequence.isLuminescentSequence());
        auto* pNames = pWindow->findChild<QListWidget*>(QStringLiteral("m_pSequenceNameLW"));
        ASSERT_NE(pNames, nullptr);
        const auto listed = [pNames] {
            for (int i = 0; i < pNames->count(); ++i)
                if (pNames->item(i)->text() == QStringLiteral("BTOM MOUSE7_SEQ"))
                    return true;
            return false;
        };
        ASSERT_TRUE(QMetaObject::invokeMethod(pRoot, "onSignalSequenceAdded", Q_ARG(CHXSSequenceDataset*, &oSequence)));
        ASSERT_TRUE(listed());
        ASSERT_TRUE(QMetaObject::invokeMethod(pRoot, "onSignalSequenceRemoved", Q_ARG(CHXSSequenceDataset*, &oSequence)));
        EXPECT_TRUE(listed());
        ASSERT_TRUE(pWindow->close());
        ASSERT_TRUE(pPlugin->createObject());
        EXPECT_TRUE(pWindow->isVisible());
        EXPECT_FALSE(listed());
        // Opened again, it is listed again.
        ASSERT_TRUE(QMetaObject::invokeMethod(pRoot, "onSignalSequenceAdded", Q_ARG(CHXSSequenceDataset*, &oSequence)));
        EXPECT_TRUE(listed());
    }
#endif
    // The menu update clears and hides the window and empties its lists.
    EXPECT_TRUE(pWindow->isVisible());
    EXPECT_TRUE(QMetaObject::invokeMethod(pRoot, "onSignalToolsMenuLongiStudyUpdate"));
    EXPECT_FALSE(pWindow->isVisible());
    auto* pList = pWindow->findChild<QListWidget*>(QStringLiteral("m_pSequenceNameLW"));
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->count(), 0);
    EXPECT_TRUE(oLoader.unload());
}

TEST_F(StudyFixture, Window_ColourRangeHandlesAndSequenceRemoval_FollowTheControls)
{
    // SEQ1 holds 10 and 110, SEQ10 holds 60: the BTOM range runs from 10 to 110.
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "Low", CResultWriter::layer(4, 1.0f, 10.0f, 0.0f), 0.4f));
    ASSERT_TRUE(oWriter.save(sequence("SEQ1"), "BTOM", "High", CResultWriter::layer(4, 1.0f, 110.0f, 0.0f), 0.4f));
    ASSERT_TRUE(oWriter.save(sequence("SEQ10"), "BTOM", "Mid", CResultWriter::layer(4, 1.0f, 60.0f, 0.0f), 0.4f));
    CLongitudinalStudyBrowserWnd oWindow;
    oWindow.resize(1011, 719);
    oWindow.show();
    ASSERT_TRUE(waitExposed(&oWindow));
    oWindow.openFolder(root());
    ASSERT_EQ(oWindow.sequenceList()->count(), 2);
    oWindow.selectSequence(1);
    oWindow.resultList()->selectAll();
    ASSERT_TRUE(oWindow.loadSelectedResults());
    oWindow.selectSequence(0);
    EXPECT_EQ(oWindow.currentSequenceID(), QStringLiteral("SEQ1"));
    oWindow.resultList()->selectAll();
    ASSERT_TRUE(oWindow.loadSelectedResults());
    CLongitudinalStudyBrowserView* pView = oWindow.view();
    ASSERT_EQ(pView->getAnalysisParams().size(), 3);
    pView->repaint();
    QTest::qWait(50);
    Ui_LongitudinalStudyBrowserDlg& u = oWindow.form();

    // The colour-bar slider at 50 of 10 .. 110 shows 60; its ends give 10 and 110.
    u.m_pColorBarMinMaxSlider->setLowerValue(50);
    EXPECT_NEAR(u.m_pColorBarMinSpinbox->value(), 60.0, 1e-3);
    u.m_pColorBarMinMaxSlider->setLowerValue(0);
    EXPECT_NEAR(u.m_pColorBarMinSpinbox->value(), 10.0, 1e-3);
    u.m_pColorBarMinMaxSlider->setUpperValue(100);
    EXPECT_NEAR(u.m_pColorBarMaxSpinbox->value(), 110.0, 1e-3);
    // A typed maximum above the range widens it and puts the upper handle at its end.
    u.m_pColorBarMaxSpinbox->setValue(220.0);
    float a, b, c, d;
    pView->getMinMax(&a, &b, &c, &d);
    EXPECT_FLOAT_EQ(b, 220.0f);
    EXPECT_EQ(u.m_pColorBarMinMaxSlider->upperValue(), 100);
    pView->repaint();
    QTest::qWait(50);
    EXPECT_DOUBLE_EQ(pView->getAnalysisParams()[0].m_oSourceVolume.getColorPalette()->GetImageMax(), 220.0);
    // Reset returns to the results' own range.
    u.m_pResetColorBarMaxMinButton->click();
    pView->getMinMax(&a, &b, &c, &d);
    EXPECT_FLOAT_EQ(a, 10.0f);
    EXPECT_FLOAT_EQ(b, 110.0f);

    // Rainbow is colour table 11 on every loaded result of the kind.
    u.m_pColorTableCB->setCurrentIndex(11);
    for (sAnalysisBase& o : pView->getAnalysisParams())
        EXPECT_EQ(o.m_oSourceVolume.getColorTable(), 11);
    // The angle wheel turns the view about its vertical axis.
    u.m_pThumWheel->setValue(90);
    double rx, ry, rz;
    pView->getRotation(rx, ry, rz);
    EXPECT_DOUBLE_EQ(ry, 90.0);
    u.m_pOpacitySpinBox->setValue(30);
    EXPECT_EQ(u.m_pOpacitySlider->value(), 30);
    EXPECT_FLOAT_EQ(pView->meshOpacity(), 0.3f);

    // A drag leaves a rectangle; grabbing its upper-left handle keeps the lower-right corner.
    u.m_pThumWheel->setValue(0);
    u.m_pSelectVoxelButton->click();
    pView->repaint();
    QTest::qWait(50);
    const QRect f = pView->fittedRectGL(0);
    drag(pView, widgetPoint(pView, f.x() + f.width() / 4, f.y() + 3 * f.height() / 4),
         widgetPoint(pView, f.x() + 3 * f.width() / 4, f.y() + f.height() / 4));
    const sAnalysisBase oBefore = pView->getAnalysisParams().at(0);
    ASSERT_TRUE(oBefore.hasSelectionRect());
    drag(pView, widgetPoint(pView, f.x() + f.width() / 4, f.y() + 3 * f.height() / 4),
         widgetPoint(pView, f.x() + f.width() / 8, f.y() + 7 * f.height() / 8));
    const sAnalysisBase& oAfter = pView->getAnalysisParams().at(0);
    EXPECT_NEAR(oAfter.m_fSelX2, oBefore.m_fSelX2, 0.05);
    EXPECT_NEAR(oAfter.m_fSelY2, oBefore.m_fSelY2, 0.05);
    EXPECT_LT(oAfter.m_fSelX1, oBefore.m_fSelX1);
    EXPECT_GT(oAfter.m_fSelY1, oBefore.m_fSelY1);
    // A click outside every tile clears every voxel selection.
    mouse(pView, QEvent::MouseMove, QPoint(pView->width() - 5, 5), Qt::NoButton, Qt::NoButton);
    mouse(pView, QEvent::MouseButtonPress, QPoint(pView->width() - 5, 5), Qt::LeftButton, Qt::LeftButton);
    mouse(pView, QEvent::MouseButtonRelease, QPoint(pView->width() - 5, 5), Qt::LeftButton, Qt::NoButton);
    for (const sAnalysisBase& o : pView->getAnalysisParams())
        EXPECT_EQ(o.m_oSourceVolume.getNumberOfSelectedVoxels(), 0);
    u.m_pSelectVoxelButton->click();

    // Removing the sequence SEQ1 (answered Yes) keeps the result of SEQ10.
    oWindow.selectSequence(0);
    oWindow.sequenceList()->setCurrentRow(0);
    QTimer::singleShot(0, [] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            pBox->button(QMessageBox::Yes)->click();
    });
    oWindow.onClickRemoveAction();
    ASSERT_EQ(pView->getAnalysisParams().size(), 1);
    EXPECT_EQ(pView->getAnalysisParams().first().m_strSequenceID, QStringLiteral("SEQ10"));
    EXPECT_EQ(oWindow.loadedResultKeys(), QStringList{QStringLiteral("SEQ10Mid")});
    ASSERT_EQ(oWindow.sequenceList()->count(), 1);
    EXPECT_EQ(oWindow.sequenceList()->item(0)->text(), QStringLiteral("BTOM SEQ10"));

    // The view's own "Remove" drops the result the menu was opened on.
    pView->repaint();
    QTest::qWait(50);
    const QRect g = pView->fittedRectGL(0);
    const QPoint p = widgetPoint(pView, g.center().x(), g.center().y());
    mouse(pView, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    QTimer::singleShot(0, [pView] {
        for (QMenu* pMenu : pView->findChildren<QMenu*>())
            if (pMenu->isVisible())
                pMenu->actions().first()->trigger();
    });
    mouse(pView, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    QTest::qWait(100);
    EXPECT_TRUE(pView->getAnalysisParams().isEmpty());
    EXPECT_TRUE(oWindow.loadedResultKeys().isEmpty());
}

#ifdef HX_HAVE_ACQGEN
TEST_F(StudyFixture, Window_OpenSequenceRecord_ListsTomographySequencesByTheirAcquisitions)
{
    hxacqgen::TomographySpec oSpec;
    oSpec.nSize = 16;
    const QString strTomo = hxacqgen::writeTomographySequence(root(), QStringLiteral("MOUSE9_SEQ"), oSpec);
    ASSERT_FALSE(strTomo.isEmpty());
    hxacqgen::AcquisitionSpec oClick;
    oClick.strClickNumber = QStringLiteral("ABC20250707120000");
    const QString strPlain = hxacqgen::writeSequence(root(), QStringLiteral("PLAIN_SEQ"), {oClick});
    ASSERT_FALSE(strPlain.isEmpty());
    EXPECT_EQ(HXLongStudy::sequenceKindOfRecord(strTomo + "/SequenceInfo.txt"), QStringLiteral("BTOM"));
    EXPECT_TRUE(HXLongStudy::sequenceKindOfRecord(strPlain + "/SequenceInfo.txt").isNull());
    EXPECT_TRUE(HXLongStudy::sequenceKindOfRecord(oDir.filePath("missing.txt")).isNull());

    CLongitudinalStudyBrowserWnd oWindow;
    oWindow.show();
    hxtest::PostedLogEntries oLog;
    // Chosen through the open button's file chooser.
    CHXSFileDialog::setOpenFileAnswer([&](const QString& strCaption, const QString& strFilter, QString*) {
        EXPECT_EQ(strCaption, QStringLiteral("Choose a file to open"));
        EXPECT_EQ(strFilter, QStringLiteral("Helvix Files(Sequence*.txt)"));
        return strTomo + QStringLiteral("/SequenceInfo.txt");
    });
    oWindow.openButton()->click();
    CHXSFileDialog::setOpenFileAnswer(nullptr);
    ASSERT_EQ(oWindow.sequenceList()->count(), 1);
    EXPECT_EQ(oWindow.sequenceList()->item(0)->text(), QStringLiteral("BTOM MOUSE9_SEQ"));
    EXPECT_EQ(oWindow.currentSequenceID(), QStringLiteral("MOUSE9_SEQ"));
    // Without an index the record's opening warns once; the sequence then simply lists nothing.
    EXPECT_EQ(oWindow.resultList()->count(), 0);
    EXPECT_EQ(oLog.count(QStringLiteral("The sequence does not contain any analysis results to load"), 2), 1);
    EXPECT_TRUE(oWindow.statusText().isEmpty()) << oWindow.statusText().toStdString();
    oWindow.selectSequence(0);
    EXPECT_EQ(oLog.count(QStringLiteral("The sequence does not contain any analysis results to load"), 2), 1);
    // A result saved afterwards is listed from the folder the record was opened from.
    ASSERT_TRUE(oWriter.save(strTomo, "BTOM", "Day 1", CResultWriter::layer(4, 1.0f, 5.0f, 0.0f), 0.4f));
    oWindow.selectSequence(0);
    ASSERT_EQ(oWindow.resultList()->count(), 1);
    // The same record again lists nothing twice.
    oWindow.openSequenceRecord(strTomo + QStringLiteral("/SequenceInfo.txt"));
    EXPECT_EQ(oWindow.sequenceList()->count(), 1);

    // A record of neither kind is refused with its message.
    QString strShown;
    QTimer::singleShot(0, [&strShown] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            strShown = pBox->text();
            pBox->accept();
        }
    });
    oWindow.openSequenceRecord(strPlain + QStringLiteral("/SequenceInfo.txt"));
    EXPECT_EQ(strShown, QStringLiteral("The Selected Sequence is not a BTOM/QTOM Sequence"));
    EXPECT_EQ(oWindow.sequenceList()->count(), 1);
}
#endif

namespace {

/// The colour at the top (\a bTop) or the bottom of the scale of colour-table position \a nIndex:
/// what the largest and the smallest value of any range take.
QRgb scaleEndColour(int nIndex, bool bTop)
{
    C3DVolume oVolume{QString()};
    oVolume.setColorTable(nIndex, 0.0f, 1.0f);
    CILPalette oPalette = *oVolume.getColorPalette();
    oPalette.SetImageMinMax(0.0, 1.0);
    const IL_PALRGB c = oPalette.colorForValue(bTop ? 1.0 : 0.0);
    return qRgb(c.red, c.green, c.blue);
}

/// Whether \a a and \a b differ by at most \a nTolerance in every channel.
bool near(QRgb a, QRgb b, int nTolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= nTolerance && std::abs(qGreen(a) - qGreen(b)) <= nTolerance
           && std::abs(qBlue(a) - qBlue(b)) <= nTolerance;
}

/// The colour a face shows under the view's light: \a dFactor times \a c, at most white. A voxel
/// cube's face turned to the viewer takes the light's ambient part and the scene's (0.5 + 0.2);
/// a surface face turned to the viewer also the full diffuse part (1.7 in all).
QRgb litColour(QRgb c, double dFactor)
{
    auto f = [dFactor](int v) { return std::min(255, int(std::lround(dFactor * v))); };
    return qRgb(f(qRed(c)), f(qGreen(c)), f(qBlue(c)));
}
constexpr double kVoxelLight = 0.7;
constexpr double kSurfaceLight = 1.7;

QString rgbText(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

/// The frame of the view, repainted.
QImage frameOf(CLongitudinalStudyBrowserView* pView)
{
    pView->repaint();
    QTest::qWait(30);
    return pView->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

/// The colour at the centre of the fitted viewport of result \a i.
QRgb tileCentre(CLongitudinalStudyBrowserView* pView, const QImage& oFrame, int i)
{
    const QRect r = pView->fittedRectGL(i);
    return oFrame.pixel(widgetPoint(pView, r.center().x(), r.center().y()));
}

/// Loads the results \a lstRows of sequence row \a nSequence.
bool loadRows(CLongitudinalStudyBrowserWnd& oWindow, int nSequence, const QList<int>& lstRows)
{
    oWindow.selectSequence(nSequence);
    oWindow.resultList()->clearSelection();
    for (int nRow : lstRows)
        if (QListWidgetItem* pItem = oWindow.resultList()->item(nRow))
            pItem->setSelected(true);
    return oWindow.loadSelectedResults();
}

/// Shows \a oWindow at the size the tests draw in, opens \a strFolder and loads the first
/// result of the first sequence.
bool showWithFirstResult(CLongitudinalStudyBrowserWnd& oWindow, const QString& strFolder)
{
    oWindow.resize(1011, 719);
    oWindow.show();
    if (!waitExposed(&oWindow))
        return false;
    oWindow.openFolder(strFolder);
    return loadRows(oWindow, 0, {0});
}

} // namespace

// The results load in the order the user selected them, and each one loaded is quantified by
// its own record, also when two names differ only in case.
TEST_F(StudyFixture, Window_LoadSelection_InSelectionOrderEachQuantifiedByItsOwnRecord)
{
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "QTOM", "Scan", CResultWriter::layer(4, 1.0f, 20.0f, 0.0f), 0.4f));
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "QTOM", "scan", CResultWriter::layer(4, 1.0f, 20.0f, 0.0f), 0.4f));
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "QTOM", "Late", CResultWriter::layer(4, 1.0f, 20.0f, 0.0f), 0.4f));
    CLongitudinalStudyBrowserWnd oWindow;
    oWindow.resize(1011, 719);
    oWindow.show();
    ASSERT_TRUE(waitExposed(&oWindow));
    oWindow.openFolder(root());
    ASSERT_EQ(oWindow.sequenceList()->count(), 1);
    oWindow.selectSequence(0);
    ASSERT_EQ(oWindow.resultList()->count(), 3);
    // "Late" first, then "scan", then "Scan".
    ASSERT_TRUE(loadRows(oWindow, 0, {2, 1, 0})) << oWindow.statusText().toStdString();
    const QList<sAnalysisBase>& lst = oWindow.view()->getAnalysisParams();
    ASSERT_EQ(lst.size(), 3);
    QStringList lstNames;
    for (const sAnalysisBase& o : lst) {
        lstNames << o.m_strResultName;
        // A QTOM result without measure type is shown per 1e-7, each exactly once.
        ASSERT_FALSE(o.m_oSourceVolume.voxels().empty()) << o.m_strResultName.toStdString();
        EXPECT_NEAR(o.m_oSourceVolume.voxels().front().intensity, 20.0 / 1e-7, 1.0) << o.m_strResultName.toStdString();
    }
    EXPECT_EQ(lstNames, (QStringList{QStringLiteral("Late"), QStringLiteral("scan"), QStringLiteral("Scan")}));
    EXPECT_EQ(oWindow.loadedResultKeys(),
              (QStringList{QStringLiteral("MOUSE1Late"), QStringLiteral("MOUSE1scan"), QStringLiteral("MOUSE1Scan")}));

    // Escape is left unaccepted and handled: the window stays.
    QKeyEvent oEscape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(QApplication::sendEvent(&oWindow, &oEscape));
    EXPECT_FALSE(oEscape.isAccepted());
    EXPECT_TRUE(oWindow.isVisible());

    // Removing the only sequence leaves no result: the window comes back normal at (0, 70).
    oWindow.move(300, 300);
    oWindow.showMinimized();
    oWindow.sequenceList()->setCurrentRow(0);
    QTimer::singleShot(0, [] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            pBox->button(QMessageBox::Yes)->click();
    });
    oWindow.onClickRemoveAction();
    EXPECT_EQ(oWindow.sequenceList()->count(), 0);
    EXPECT_TRUE(oWindow.loadedResultKeys().isEmpty());
    EXPECT_FALSE(oWindow.isMinimized());
    EXPECT_EQ(oWindow.pos(), QPoint(0, 70));
}

// Only the sections of the kind list results: a foreign section of the index and one without a
// menu name list nothing, and a foreign name is no result to load.
TEST_F(StudyFixture, Window_IndexWithForeignSections_ListsTheKindsResultsOnly)
{
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 1", CResultWriter::layer(4, 1.0f, 10.0f, 0.0f), 0.4f));
    // Both extra sections name the file of "Day 1".
    const QStringList lstFiles = QDir(sequence("MOUSE1") + QStringLiteral("/XML/BTOMResults")).entryList(QDir::Files);
    ASSERT_EQ(lstFiles.size(), 1);
    {
        QFile oIndex(sequence("MOUSE1") + QStringLiteral("/XML/BTOM.txt"));
        ASSERT_TRUE(oIndex.open(QIODevice::Append));
        const QByteArray strFile = lstFiles.first().toLatin1();
        oIndex.write("\n*** NOTES 1:\t\nMenuName:\tForeign\nFileName:\tBTOMResults/" + strFile + "\n\n"
                     "*** BTOM 7:\t\nFileName:\tBTOMResults/" + strFile + "\n\n");
    }
    CLongitudinalStudyBrowserWnd oWindow;
    oWindow.openFolder(root());
    ASSERT_EQ(oWindow.sequenceList()->count(), 1);
    oWindow.selectSequence(0);
    QStringList lstListed;
    for (int i = 0; i < oWindow.resultList()->count(); ++i)
        lstListed << oWindow.resultList()->item(i)->text();
    EXPECT_EQ(lstListed, QStringList{QStringLiteral("Day 1")});

    struct CLogged : HXLongStudy::CResultReadReport {
        QStringList lstTexts;
        void log(const QString& strText, long) override { lstTexts << strText; }
    } oReport;
    QString strError;
    EXPECT_TRUE(HXLongStudy::resultFilePath(sequence("MOUSE1"), QStringLiteral("BTOM"), QStringLiteral("Foreign"), strError,
                                            &oReport)
                    .isEmpty());
    EXPECT_EQ(oReport.lstTexts, QStringList{QStringLiteral("No results exist with this name.")});
    EXPECT_FALSE(HXLongStudy::resultFilePath(sequence("MOUSE1"), QStringLiteral("BTOM"), QStringLiteral("day 1"), strError,
                                             &oReport)
                     .isEmpty());
}

TEST_F(StudyFixture, Window_LargeValues_ColourBarWithItsExponentInsideTheView)
{
    // Sources of 1e9 to 4e9 photons/sec: the bar's labels carry the exponent 9 beside them.
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 1", CResultWriter::layer(4, 0.4f, 1.0e9f, 1.0e9f), 0.4f));
    CLongitudinalStudyBrowserWnd oWindow;
    ASSERT_TRUE(showWithFirstResult(oWindow, root())) << oWindow.statusText().toStdString();
    CLongitudinalStudyBrowserView* pView = oWindow.view();
    const QImage oFrame = frameOf(pView);
    const QRgb oBackground = oFrame.pixel(2, oFrame.height() / 2);
    const int W = oFrame.width();
    // Nothing of the bar runs into the view's edge: the last two columns show the background.
    for (int y = 0; y < oFrame.height(); ++y)
        for (int x = W - 2; x < W; ++x)
            ASSERT_EQ(oFrame.pixel(x, y), oBackground) << x << ", " << y;
    // The exponent mark stands beside the bar's middle, right of the tick labels.
    int nText = 0;
    for (int y = oFrame.height() / 2 - 30; y < oFrame.height() / 2 + 30; ++y)
        for (int x = W - 50; x < W - 2; ++x)
            nText += oFrame.pixel(x, y) != oBackground ? 1 : 0;
    EXPECT_GT(nText, 20);
}

TEST_F(StudyFixture, Window_UniformResults_VoxelsTakeTheTopColourOfTheScale)
{
    // Contiguous 0.4 mm voxels, each result of one value: alone, two alike, and two of different
    // values (the scale then runs from one to the other).
    struct Case {
        const char* pszName;
        QList<float> lstValues;
        QList<bool> lstTop; ///< per result: the top of the scale, else its bottom
    };
    const Case aCases[] = {
        {"one uniform result", {10.0f}, {true}},
        {"two alike", {25.0f, 25.0f}, {true, true}},
        {"uniform zero", {0.0f}, {true}},
        {"two values", {10.0f, 30.0f}, {false, true}},
    };
    int nCase = 0;
    for (const Case& c : aCases) {
        const QString strSequence = QStringLiteral("MOUSE%1").arg(++nCase);
        for (int i = 0; i < c.lstValues.size(); ++i)
            ASSERT_TRUE(oWriter.save(sequence(strSequence), "BTOM", QStringLiteral("Day %1").arg(i + 1),
                                     CResultWriter::layer(4, 0.4f, c.lstValues.at(i), 0.0f), 0.4f));
        CLongitudinalStudyBrowserWnd oWindow;
        oWindow.resize(1011, 719);
        oWindow.show();
        ASSERT_TRUE(waitExposed(&oWindow));
        oWindow.openFolder(root());
        int nRow = -1;
        for (int r = 0; r < oWindow.sequenceList()->count(); ++r)
            if (oWindow.sequenceList()->item(r)->text() == QStringLiteral("BTOM ") + strSequence)
                nRow = r;
        ASSERT_GE(nRow, 0) << c.pszName;
        QList<int> lstRows;
        for (int i = 0; i < c.lstValues.size(); ++i)
            lstRows << i;
        ASSERT_TRUE(loadRows(oWindow, nRow, lstRows)) << c.pszName << ": " << oWindow.statusText().toStdString();
        CLongitudinalStudyBrowserView* pView = oWindow.view();
        // Only the voxels: what they show is their colour on the scale.
        drawVoxelsAsCubes(pView);
        pView->onStateChangeDisplaySurfaceCB(false);
        const int nTable = oWindow.form().m_pColorTableCB->currentIndex();
        // The first paint after the load, as the program shows it: no repaint before the grab.
        const QImage oFrame = pView->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        for (int i = 0; i < c.lstValues.size(); ++i) {
            const QRgb oWant = litColour(scaleEndColour(nTable, c.lstTop.at(i)), kVoxelLight);
            const QRgb oGot = tileCentre(pView, oFrame, i);
            EXPECT_TRUE(near(oGot, oWant, 12)) << c.pszName << ", result " << i << ": " << rgbText(oGot).toStdString()
                                                << " instead of " << rgbText(oWant).toStdString();
        }
        // The custom range closed to a point keeps the voxels on the top colour too.
        if (c.lstValues.size() == 1 && c.lstValues.first() != 0.0f) {
            const float v = pView->getAnalysisParams().first().m_oSourceVolume.getAttribMaxValue();
            pView->setCustomRange(v, v, -1.0f, -1.0f);
            const QRgb oGot = tileCentre(pView, pView->grabFramebuffer().convertToFormat(QImage::Format_RGB32), 0);
            EXPECT_TRUE(near(oGot, litColour(scaleEndColour(nTable, true), kVoxelLight), 12))
                << c.pszName << " closed custom range: "
                                                                       << rgbText(oGot).toStdString();
        }
    }
}

TEST_F(StudyFixture, Window_Lights_VoxelsAndSurfaceLitOverTheTile)
{
    // Values 1 to 4 by column: the voxels sit inside the scale.
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 1", CResultWriter::layer(4, 0.4f, 1.0f, 1.0f), 0.4f));
    CLongitudinalStudyBrowserWnd oWindow;
    ASSERT_TRUE(showWithFirstResult(oWindow, root())) << oWindow.statusText().toStdString();
    CLongitudinalStudyBrowserView* pView = oWindow.view();
    sAnalysisBase& o = pView->getAnalysisParams().first();

    // Each voxel, found by its place in the fitted viewport, shows its colour under the light.
    drawVoxelsAsCubes(pView);
    pView->onStateChangeDisplaySurfaceCB(false);
    QImage oFrame = frameOf(pView);
    const QRect r = pView->fittedRectGL(0);
    Coord3d a, b;
    o.m_oMesh.getBBox(a, b);
    auto pixelOf = [&](double x, double y) {
        const int gx = r.x() + int((x - a.x) / (b.x - a.x) * r.width());
        const int gy = r.y() + int((y - a.y) / (b.y - a.y) * r.height());
        return widgetPoint(pView, gx, gy);
    };
    QSet<QRgb> lstSeen;
    for (const C3DVolume::Voxel& v : o.m_oSourceVolume.voxels()) {
        float rgb[3];
        o.m_oSourceVolume.transferIntensityToColor(v.intensity, rgb);
        const QRgb oColour =
            qRgb(int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255)));
        const QRgb oGot = oFrame.pixel(pixelOf(v.x, v.y));
        lstSeen.insert(oGot);
        // Voxels on the opacity ramp are blended with what lies behind them.
        if (o.m_oSourceVolume.transferIntensityToOpacity(v.intensity) < 1.0f)
            continue;
        EXPECT_TRUE(near(oGot, litColour(oColour, kVoxelLight), 8))
            << "voxel of " << v.intensity << ": " << rgbText(oGot).toStdString() << " for the colour "
            << rgbText(oColour).toStdString();
    }
    // Four columns, four values, four colours.
    EXPECT_EQ(lstSeen.size(), 4);

    // The surface alone, opaque and in the surface colour: its faces turned to the viewer take
    // the full light, not only the ambient part.
    pView->onStateChangeDisplaySurfaceCB(true);
    pView->onStateChangeDisplayVoxels(false);
    pView->onStateChangePhotonDensityMapCB(0);
    pView->setMeshOpacity(1.0f);
    oFrame = frameOf(pView);
    S3DViewSettings oPrefs;
    CHXPreference::get3DViewPreferences(oPrefs);
    const QRgb oSurface = oPrefs.m_o3DSurfaceColor.rgb();
    const QRgb oGot = oFrame.pixel(pixelOf((a.x + b.x) / 2.0, (a.y + b.y) / 2.0));
    EXPECT_TRUE(near(oGot, litColour(oSurface, kSurfaceLight), 8))
        << rgbText(oGot).toStdString() << " for the surface colour " << rgbText(oSurface).toStdString();
}

namespace {

/// The status progress bar of the program, keeping every step the long-process bracket shows on
/// it and the cursor at that moment.
class CRecordingProgressBar : public CHXSStatusProgressBar {
public:
    using CHXSStatusProgressBar::CHXSStatusProgressBar;
    using CHXSStatusProgressBar::setProgress;
    void setProgress(const QString& strMessage, int nStep, int nTotal) override
    {
        lstSteps << QStringLiteral("%1 %2/%3").arg(strMessage).arg(nStep).arg(nTotal);
        const QCursor* pCursor = QApplication::overrideCursor();
        lstWaitCursor << (pCursor && pCursor->shape() == Qt::WaitCursor);
        lstInputRefused << CHXProcess::getDisableUserInteraction();
        CHXSStatusProgressBar::setProgress(strMessage, nStep, nTotal);
    }
    QStringList lstSteps;
    QList<bool> lstWaitCursor;
    QList<bool> lstInputRefused;
};

} // namespace

TEST_F(StudyFixture, Window_LoadBatch_ProgressBusyCursorAndABoxForEachFailure)
{
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 1", CResultWriter::layer(4, 0.4f, 1.0f, 1.0f), 0.4f));
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Broken", CResultWriter::layer(4, 0.4f, 1.0f), 0.4f, "2.0",
                             "<broken"));
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 2", CResultWriter::layer(4, 0.4f, 5.0f, 1.0f), 0.4f));
    QWidget oStatus;
    CRecordingProgressBar* pBar = new CRecordingProgressBar(&oStatus);
    CHXProcess::setProgressBar(pBar);
    struct SUnset {
        ~SUnset() { CHXProcess::setProgressBar(nullptr); }
    } oUnset;

    CLongitudinalStudyBrowserWnd oWindow;
    oWindow.resize(1011, 719);
    oWindow.show();
    ASSERT_TRUE(waitExposed(&oWindow));
    oWindow.openFolder(root());
    oWindow.selectSequence(0);
    ASSERT_EQ(oWindow.resultList()->count(), 3);

    // While an acquisition runs nothing is loaded, and no box is shown.
    ASSERT_TRUE(CHXProcess::startLongProcess(1, HXS_LONGPROCESS_BATCH, false, QString()));
    EXPECT_FALSE(loadRows(oWindow, 0, {0}));
    CHXProcess::endLongProcess(HXS_LONGPROCESS_BATCH);
    EXPECT_TRUE(oWindow.view()->getAnalysisParams().isEmpty());
    EXPECT_TRUE(oBoxes.lstTexts.isEmpty());
    EXPECT_TRUE(oWindow.statusText().contains(QStringLiteral("acquisition in progress"))) << oWindow.statusText().toStdString();
    pBar->lstSteps.clear();

    // A batch of three, the middle one broken: the other two load, the broken one is told in a
    // box shown with user input allowed, and the batch goes on.
    EXPECT_FALSE(loadRows(oWindow, 0, {0, 1, 2})) << oWindow.statusText().toStdString();
    EXPECT_EQ(oWindow.view()->getAnalysisParams().size(), 2);
    EXPECT_EQ(oBoxes.lstTexts, QStringList{QStringLiteral("Unable to load analysis data")});
    EXPECT_EQ(oBoxes.lstInputAllowed, QList<bool>{true});
    // Each good load reports its steps of 15 on the status progress, the reading of the file
    // and the display of what was read, under the wait cursor and with user input refused; the
    // broken file ends at its first step.
    const QStringList lstRead{QStringLiteral("Loading BTOM Analysis: Reading XML file... 1/15")};
    const QStringList lstOneLoad =
        lstRead
        + QStringList{QStringLiteral("Loading BTOM Analysis: Loading well plate quantification parameters... 2/15"),
                      QStringLiteral("Loading BTOM analysis: Reading mesh surface... 3/15"),
                      QStringLiteral("Loading BTOM analysis: Reading photon density maps... 4/15"),
                      QStringLiteral("Loading  analysis: reading measured photon densities... 5/15"),
                      QStringLiteral("Loading BTOM analysis: Reading source volume... 6/15"),
                      QStringLiteral("Loading  analysis: Displaying read data... 8/15"),
                      QStringLiteral("Loading  analysis: Reading results... 7/15"),
                      QStringLiteral("Loading  Analysis: Updating surface... 8/15"),
                      QStringLiteral("Loading  Analysis: Updating source volume... 9/15"),
                      QStringLiteral("Loading  analysis: Updating results view... 13/15")};
    EXPECT_EQ(pBar->lstSteps, lstOneLoad + lstRead + lstOneLoad) << pBar->lstSteps.join('|').toStdString();
    EXPECT_FALSE(pBar->lstWaitCursor.contains(false));
    EXPECT_FALSE(pBar->lstInputRefused.contains(false));
    // Afterwards everything is released: no long process, input allowed, no cursor left over.
    EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY));
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Loading one again: the box names it, and everything is released again.
    EXPECT_FALSE(loadRows(oWindow, 0, {2}));
    EXPECT_EQ(oBoxes.lstTexts.value(1), QStringLiteral("Day 2  is already loaded"));
    EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY));
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace {

/// Replaces every \a from in the file \a strPath by \a to; how many it replaced.
int replaceInFile(const QString& strPath, const QByteArray& from, const QByteArray& to)
{
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly))
        return 0;
    QByteArray text = oFile.readAll();
    oFile.close();
    const int n = text.count(from);
    text.replace(from, to);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || oFile.write(text) != text.size())
        return 0;
    return n;
}

} // namespace

// Each failure of a Load batch is told as its own step gives it, in the activity log as the user
// reads it: one entry of the step's level and text where the step logs, none where it gives none,
// and the box the step shows. The batch itself adds no entry, so "already loaded" is not logged
// twice and a result of another sequence leaves no entry. One sequence per row, listed and then
// changed as the row says before Load.
TEST_F(StudyFixture, Window_LoadBatchFailures_EachLoggedOnceAsItsStepGives)
{
    const QString strNoData = QStringLiteral("Unable to load analysis data");
    using Edit = std::function<bool(const QString& strSequence, const CHXResultIndex& oIndex)>;
    const struct Row {
        const char* pszSituation;
        const char* pszResult;
        Edit before;
        QStringList lstWarningsAndErrors;
        QString strInformation;
        QStringList lstBoxes;
    } rows[] = {
        {"an acquisition is running", "Day 1", nullptr,
         {QStringLiteral("Warning > Unable to proceed with loading Analysis results - acquisition in progress. Try again later.")},
         QString(),
         {}},
        {"the index file is gone", "Day 1",
         [](const QString&, const CHXResultIndex& oIndex) { return QFile::remove(oIndex.indexPath()); },
         {},
         QStringLiteral("Unable to load %1file"),
         {strNoData}},
        {"no saved result of that name", "Day 1",
         [](const QString&, const CHXResultIndex& oIndex) {
             return replaceInFile(oIndex.indexPath(), "MenuName:\tDay 1", "MenuName:\tDay 9") == 1;
         },
         {QStringLiteral("Error > No results exist with this name.")},
         QString(),
         {strNoData}},
        {"the result is already loaded", "Day 2", nullptr,
         {QStringLiteral("Warning > Day 2  is already loaded")},
         QString(),
         {QStringLiteral("Day 2  is already loaded")}},
        {"the index gives no file name", "Day 1",
         [](const QString&, const CHXResultIndex& oIndex) {
             const QByteArray stored = oIndex.storedFileName(QStringLiteral("Day 1")).toUtf8();
             return !stored.isEmpty() && replaceInFile(oIndex.indexPath(), "FileName:\t" + stored, "FileName:\t") == 1;
         },
         {QStringLiteral("Error > No result file exist for this result: Day 1")},
         QString(),
         {strNoData}},
        {"the result file cannot be read", "Broken", nullptr, {}, QStringLiteral("Unable to read analysis data."), {strNoData}},
        {"the result's unit differs from the selected one", "Cells", nullptr,
         {QStringLiteral(
             "Warning > The BTOM result Measurement Type 'cells' is not compatible with the Selected Unit 'photons/sec'.")},
         QString(),
         {strNoData}},
        {"the result belongs to another sequence", "Stranger",
         [](const QString&, const CHXResultIndex& oIndex) {
             QString strError;
             return replaceInFile(oIndex.resultPath(QStringLiteral("Stranger"), strError), "SequenceID=\"MOUSE1\"",
                                  "SequenceID=\"MOUSE7\"")
                    == 1;
         },
         {},
         QString(),
         {strNoData}},
        {"the photon density maps do not match the surface", "Uneven",
         [](const QString&, const CHXResultIndex& oIndex) {
             QString strError;
             return replaceInFile(oIndex.resultPath(QStringLiteral("Uneven"), strError),
                                  "Photon.Density.Data Total.Vertices=\"4\"", "Photon.Density.Data Total.Vertices=\"3\"")
                    == 2;
         },
         {},
         QString(),
         {strNoData}},
    };
    // The program's status progress bar, which the long processes of loading and acquiring use.
    QWidget oStatus;
    CHXProcess::setProgressBar(new CHXSStatusProgressBar(&oStatus));
    struct SUnset {
        ~SUnset() { CHXProcess::setProgressBar(nullptr); }
    } oUnset;
    int nRow = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszSituation);
        const QString strRoot = root() + QStringLiteral("/Row %1").arg(++nRow);
        const QString strSequence = strRoot + QStringLiteral("/MOUSE1");
        const auto layer = CResultWriter::layer(4, 1.0f, 10.0f, 0.0f);
        for (const char* pszName : {"Day 1", "Day 2", "Stranger", "Uneven"})
            ASSERT_TRUE(oWriter.save(strSequence, "BTOM", QString::fromLatin1(pszName), layer, 0.4f));
        ASSERT_TRUE(oWriter.save(strSequence, "BTOM", QStringLiteral("Broken"), layer, 0.4f, "2.0", "<broken"));
        ASSERT_TRUE(oWriter.save(strSequence, "BTOM", QStringLiteral("Cells"), layer, 0.4f, "2.0", QByteArray(),
                                 QStringLiteral("Cells"), QStringLiteral("2")));
        const CHXResultIndex oIndex(strSequence + QStringLiteral("/XML"), CHXResultIndex::tomographyKind(QStringLiteral("BTOM")));

        hxtest::ActivityLogFile oLog;
        CLongitudinalStudyBrowserWnd oWindow;
        oWindow.resize(1011, 719);
        oWindow.show();
        ASSERT_TRUE(waitExposed(&oWindow));
        oWindow.openFolder(strRoot);
        ASSERT_EQ(oWindow.sequenceList()->count(), 1);
        oWindow.selectSequence(0);
        QListWidget* pList = oWindow.resultList();
        const auto select = [pList](const QString& strName) {
            pList->clearSelection();
            const QList<QListWidgetItem*> lst = pList->findItems(strName, Qt::MatchExactly);
            for (QListWidgetItem* pItem : lst)
                pItem->setSelected(true);
            return lst.size() == 1;
        };
        // A result shown already, loaded as the user loads one.
        ASSERT_TRUE(select(QStringLiteral("Day 2")));
        oWindow.loadButton()->click();
        ASSERT_EQ(oWindow.view()->getAnalysisParams().size(), 1) << oWindow.statusText().toStdString();
        if (row.before) {
            ASSERT_TRUE(row.before(strSequence, oIndex));
        }
        const bool bAcquisition = row.lstBoxes.isEmpty();
        if (bAcquisition) {
            ASSERT_TRUE(CHXProcess::startLongProcess(1, HXS_LONGPROCESS_BATCH, false, QString()));
        }
        ASSERT_TRUE(select(QString::fromLatin1(row.pszResult)));
        oLog.clear();
        oBoxes.lstTexts.clear();
        oWindow.loadButton()->click();
        if (bAcquisition)
            CHXProcess::endLongProcess(HXS_LONGPROCESS_BATCH);

        EXPECT_EQ(oLog.warningsAndErrors().join(QLatin1Char('|')).toStdString(),
                  row.lstWarningsAndErrors.join(QLatin1Char('|')).toStdString());
        if (!row.strInformation.isEmpty()) {
            const QString strText = row.strInformation.contains(QLatin1String("%1")) ? row.strInformation.arg(oIndex.indexPath())
                                                                                      : row.strInformation;
            EXPECT_EQ(oLog.count(strText, QStringLiteral("Information")), 1)
                << strText.toStdString() << " in " << oLog.messages(QStringLiteral("Information")).join('|').toStdString();
        }
        EXPECT_EQ(oBoxes.lstTexts.join(QLatin1Char('|')).toStdString(), row.lstBoxes.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(oWindow.view()->getAnalysisParams().size(), 1) << "nothing is added to the view";
        // The status line still names the failed result.
        EXPECT_TRUE(oWindow.statusText().startsWith(QString::fromLatin1(row.pszResult) + QStringLiteral(": ")))
            << oWindow.statusText().toStdString();
    }
}

TEST_F(StudyFixture, Window_SeveralMaps_EachShownOnTheSurfaceByTheWavelengthChoice)
{
    // Two wavelengths of opposite maps over the four vertices, and one image source of a
    // fluorescence result.
    oWriter.lstMapNames = QStringList{QStringLiteral("620"), QStringLiteral("660")};
    ASSERT_TRUE(oWriter.save(sequence("MOUSE1"), "BTOM", "Day 1", CResultWriter::layer(4, 0.4f, 1.0f, 1.0f), 0.4f));
    CLongitudinalStudyBrowserWnd oWindow;
    ASSERT_TRUE(showWithFirstResult(oWindow, root())) << oWindow.statusText().toStdString();
    CLongitudinalStudyBrowserView* pView = oWindow.view();
    const sAnalysisBase& o = pView->getAnalysisParams().first();
    EXPECT_EQ(o.m_oPhotonDensityMaps.keys(), (QList<QString>{QStringLiteral("620"), QStringLiteral("660")}));
    EXPECT_EQ(o.m_oPhotonDensityMaps.value(QStringLiteral("660")), (QVector<float>{4.0f, 3.0f, 2.0f, 1.0f}));
    QComboBox* pCombo = oWindow.form().m_pWaveLengthCB;
    ASSERT_TRUE(pCombo->isEnabled());
    ASSERT_EQ(pCombo->count(), 2);
    EXPECT_EQ(pCombo->itemText(1), QStringLiteral("660"));
    EXPECT_EQ(oWindow.form().label_3->text(), QStringLiteral("Wavelength:"));

    // The surface alone, opaque: its corners at vertex 0 (lower left) and vertex 3 (upper left)
    // show the map's ends.
    pView->onStateChangeDisplayVoxels(false);
    pView->setMeshOpacity(1.0f);
    const QRect r = pView->fittedRectGL(0); // GL pixels, y upwards: top() is the lowest row
    const QPoint p0 = widgetPoint(pView, r.left() + 2, r.top() + 2);
    const QPoint p3 = widgetPoint(pView, r.left() + 2, r.bottom() - 2);
    auto corners = [&] {
        const QImage oFrame = frameOf(pView);
        return qMakePair(oFrame.pixel(p0), oFrame.pixel(p3));
    };
    const auto first = corners();
    EXPECT_NE(first.first, first.second);
    // The second wavelength turns the map round: the corners swap their colours.
    pCombo->setCurrentIndex(1);
    const auto second = corners();
    EXPECT_TRUE(near(second.first, first.second, 10)) << rgbText(second.first).toStdString();
    EXPECT_TRUE(near(second.second, first.first, 10)) << rgbText(second.second).toStdString();
    // Back to the first.
    pCombo->setCurrentIndex(0);
    const auto again = corners();
    EXPECT_TRUE(near(again.first, first.first, 4));

    // A fluorescence result lists its image sources under "Image:".
    oWriter.lstMapNames = QStringList{QStringLiteral("Source A"), QStringLiteral("Source B")};
    ASSERT_TRUE(oWriter.save(sequence("MOUSE2"), "QTOM", "Day 2", CResultWriter::layer(4, 0.4f, 1.0f, 1.0f), 0.4f));
    oWindow.openFolder(root());
    ASSERT_TRUE(loadRows(oWindow, 1, {0})) << oWindow.statusText().toStdString();
    EXPECT_EQ(oWindow.form().label_3->text(), QStringLiteral("Image:"));
    ASSERT_EQ(pCombo->count(), 2);
    EXPECT_EQ(pCombo->itemText(1), QStringLiteral("Source B"));
}

TEST(LongStudyAnalysis, BrowserAnalyses_ChangeNothingAndTheirThreadsEnd)
{
    // The browser shows saved results only: its two analysis objects leave what they are given
    // as it was, and a started thread ends by itself.
    CBTOMAnalysis oBTOM;
    CQTOMAnalysis oQTOM;
    for (CAnalysis3DBase* p : {static_cast<CAnalysis3DBase*>(&oBTOM), static_cast<CAnalysis3DBase*>(&oQTOM)}) {
        QStringList lstNames{QStringLiteral("kept")}, lstValues{QStringLiteral("1")};
        p->getResultsOutput(lstNames, lstValues);
        EXPECT_EQ(lstNames, QStringList{QStringLiteral("kept")});
        EXPECT_FALSE(p->loadSequence(nullptr));
        EXPECT_FALSE(p->loadPhotonDensityMapDataToSequence(nullptr, true, 0));
        p->start();
        EXPECT_TRUE(p->wait(5000));
    }
    EXPECT_FALSE(oQTOM.applyAnalysisResults(nullptr, nullptr, true, 0));
    SQTOMAnalysis oRecord;
    oRecord.m_oMesh = CResultWriter::surface(CResultWriter::layer(2, 1.0f, 1.0f), 1.0f);
    C3DMesh oMesh = CResultWriter::surface(CResultWriter::layer(3, 1.0f, 1.0f), 1.0f);
    Coord3d a, b;
    oMesh.getBBox(a, b);
    oQTOM.loadAnalysisResults(&oRecord, &oMesh);
    Coord3d c, d;
    oMesh.getBBox(c, d);
    EXPECT_EQ(oMesh.getNumOfVertices(), 4u);
    EXPECT_DOUBLE_EQ(d.x, b.x);
}

namespace {

/// Translates only the texts that carry one disambiguation.
class DisambiguatingTranslator : public QTranslator {
public:
    explicit DisambiguatingTranslator(QString strDisambiguation)
        : m_strDisambiguation(std::move(strDisambiguation))
    {
    }
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* pszSource, const char* pszDisambiguation, int) const override
    {
        if (!pszDisambiguation || QString::fromUtf8(pszDisambiguation) != m_strDisambiguation)
            return QString();
        return QStringLiteral("[T] ") + QString::fromUtf8(pszSource);
    }

private:
    QString m_strDisambiguation;
};

} // namespace

// The browser's form as it is built: both span sliders start spanning 0 to 100, and the two
// colour-bar help texts are translated under their own disambiguation.
TEST(LongStudyForm, Built_SpanSlidersFullAndColourBarHelpDisambiguated)
{
    QWidget oHost;
    Ui_LongitudinalStudyBrowserDlg u;
    u.setupUi(&oHost);
    for (QSpanSlider* pSlider : {u.m_pColorBarMinMaxSlider, u.m_pSourceColorTableSlider}) {
        SCOPED_TRACE(pSlider->objectName().toStdString());
        EXPECT_EQ(pSlider->maximum(), 100);
        EXPECT_EQ(pSlider->lowerValue(), 0);
        EXPECT_EQ(pSlider->upperValue(), 100);
    }

    DisambiguatingTranslator oTranslator(
        QStringLiteral("User can adjust the threshold here to filter the voxels to be displayed in the 3D view"));
    QCoreApplication::installTranslator(&oTranslator);
    u.retranslateUi(&oHost);
    QCoreApplication::removeTranslator(&oTranslator);
    EXPECT_TRUE(u.m_pColorBarMinSpinbox->whatsThis().startsWith(QStringLiteral("[T] <b>Min Color Scale :</b>")))
        << u.m_pColorBarMinSpinbox->whatsThis().toStdString();
    EXPECT_TRUE(u.m_pColorBarMaxSpinbox->whatsThis().startsWith(QStringLiteral("[T] <b>Max Color Scale :</b>")))
        << u.m_pColorBarMaxSpinbox->whatsThis().toStdString();
    EXPECT_FALSE(u.m_pSourceColorTableSlider->whatsThis().startsWith(QStringLiteral("[T]")));
}
