// Volumes loaded the way the user loads them: the plug-in module from the plug-in folder, its
// menu item's import dialog browsing a folder, a row chosen and Load clicked, the volume then in
// the GPU volume node of the active sequence window.

#include "VolumeFixtures.h"

#include "HXCTSeriesGenerator.h"

#include "readers/VolumeQuantize.h"

#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtest/PostedLogEntries.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPluginLoader>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace volumefixtures;

namespace {

// The loads ask whether to save the shown volume before another replaces it. On a busy machine
// the pre-rendering pass that follows a load can miss the quality mode's frame-time limit, and
// the rendering-mode question then comes too (answered Yes: the quality mode is kept, as a fast
// machine never asks); no other box may come up.
bool expectedQuestion(const QString& text)
{
    return text.startsWith(QLatin1String("Save 3D Multi-Modality result for sequence"))
        || text.startsWith(QLatin1String("Current rendering speed of the Graphics Processing Unit is too low"));
}

QString modulePath()
{
    return QDir(QStringLiteral(HX_PLUGIN_DIR)).filePath(QStringLiteral("libhxmultimodal.so"));
}

/// The row of \a list whose name column reads \a strName, or -1.
int rowNamed(QTreeView* list, const QString& strName)
{
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (list->model()->index(r, 0).data().toString() == strName)
            return r;
    return -1;
}

/// The plug-in module loaded from the plug-in folder with its palette made, as the program loads
/// it, and a sequence of its own as the active window; `open` shows the import dialog of the
/// plug-in's menu item on a folder, `loadRow` chooses a row and clicks Load.
class ImportDialogLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_loader.load()) << m_loader.errorString().toStdString();
        m_plugin = qobject_cast<CHXToolPalettePluginBase*>(m_loader.instance());
        ASSERT_NE(m_plugin, nullptr);
        ASSERT_NE(m_plugin->getPalette(), nullptr);
        m_sequence = std::make_unique<PaletteSequence>(QStringLiteral("CT20250303_SEQ"), m_folder.path() + QLatin1Char('/'));
        ASSERT_NE(m_sequence->window, nullptr);
        CHXSChildWindow::setActiveChildWnd(m_sequence->window);
    }
    void TearDown() override
    {
        CHXSChildWindow::setActiveChildWnd(nullptr);
        if (m_dialog)
            m_dialog->close();
        m_sequence.reset();
        // The plug-in goes before the application does, whatever the outcome.
        delete m_loader.instance();
    }
    /// Opens the import dialog on \a strFolder and waits until its scan listed \a nRows rows.
    void open(const QString& strFolder, int nRows)
    {
        CHXSFileDialog::setExistingDirectoryAnswer([&](const QString&) { return strFolder; });
        m_plugin->executePlugin();
        CHXSFileDialog::setExistingDirectoryAnswer(nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "Multi Modality Browser")
                m_dialog = w;
        ASSERT_NE(m_dialog, nullptr);
        m_list = m_dialog->findChild<QTreeView*>("m_pCompatibleDataList");
        m_load = m_dialog->findChild<QPushButton*>("m_LoadVolume");
        ASSERT_NE(m_list, nullptr);
        ASSERT_NE(m_load, nullptr);
        QElapsedTimer timer;
        timer.start();
        while ((!m_list->model() || m_list->model()->rowCount() < nRows) && timer.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(m_list->model()->rowCount(), nRows);
    }
    /// Chooses the row named \a strRow and clicks Load.
    void loadRow(const QString& strRow)
    {
        const int nRow = rowNamed(m_list, strRow);
        ASSERT_GE(nRow, 0);
        const QRect rect = m_list->visualRect(m_list->model()->index(nRow, 0));
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        ASSERT_TRUE(m_load->isEnabled());
        m_load->click();
    }
    /// The slice scale of the palette's Slices page: the two spin boxes and the two sliders (their
    /// bounds and values), and the Volume page's range texts.
    struct SliceScale {
        double lowest, highest, low, high; ///< the spin boxes' data range and values
        int sliderLowest, sliderHighest, sliderLow, sliderHigh;
        QString lowText, highText;
        bool operator==(const SliceScale& o) const
        {
            return lowest == o.lowest && highest == o.highest && low == o.low && high == o.high &&
                   sliderLowest == o.sliderLowest && sliderHighest == o.sliderHighest && sliderLow == o.sliderLow &&
                   sliderHigh == o.sliderHigh && lowText == o.lowText && highText == o.highText;
        }
        std::string describe() const
        {
            return QString("spin boxes %1 .. %2 at %3, %4; sliders %5 .. %6 at %7, %8; range texts %9 .. %10")
                .arg(lowest, 0, 'f', 0)
                .arg(highest, 0, 'f', 0)
                .arg(low, 0, 'f', 0)
                .arg(high, 0, 'f', 0)
                .arg(sliderLowest)
                .arg(sliderHighest)
                .arg(sliderLow)
                .arg(sliderHigh)
                .arg(lowText, highText)
                .toStdString();
        }
    };
    SliceScale sliceScale() const
    {
        QWidget* palette = m_plugin->getPalette();
        const auto spin = [&](const char* name) { return palette->findChild<QDoubleSpinBox*>(QLatin1String(name)); };
        const auto slider = [&](const char* name) { return palette->findChild<QSlider*>(QLatin1String(name)); };
        const auto label = [&](const char* name) { return palette->findChild<QLabel*>(QLatin1String(name)); };
        QDoubleSpinBox* const lowSpin = spin("m_pSliceMinIntensitySpinBox");
        QDoubleSpinBox* const highSpin = spin("m_pSliceMaxIntensitySpinBox");
        QSlider* const lowSlider = slider("m_pSliceMinIntensitySlider");
        QSlider* const highSlider = slider("m_pSliceMaxIntensitySlider");
        QLabel* const lowText = label("m_pMinIntensityLabel");
        QLabel* const highText = label("m_pMaxIntensityLabel");
        EXPECT_TRUE(lowSpin && highSpin && lowSlider && highSlider && lowText && highText);
        if (!(lowSpin && highSpin && lowSlider && highSlider && lowText && highText))
            return SliceScale{};
        return SliceScale{lowSpin->minimum(),   highSpin->maximum(),   lowSpin->value(),    highSpin->value(),
                          lowSlider->minimum(), highSlider->maximum(), lowSlider->value(), highSlider->value(),
                          lowText->text(),      highText->text()};
    }
    /// The slice scale the load left, checked: Auto Fit again gives the same, and it is a sane
    /// range (from 0 or above, not ending below its start, each value within it).
    SliceScale fittedSliceScale() const
    {
        const SliceScale s = sliceScale();
        auto* autoFit = m_plugin->getPalette()->findChild<QToolButton*>(QStringLiteral("m_pAutoFitToolButton"));
        EXPECT_NE(autoFit, nullptr);
        if (autoFit)
            autoFit->click();
        EXPECT_TRUE(sliceScale() == s) << sliceScale().describe() << "\nafter the load: " << s.describe();
        EXPECT_GE(s.lowest, 0.0) << s.describe();
        EXPECT_LE(s.lowest, s.highest) << s.describe();
        EXPECT_TRUE(s.lowest <= s.low && s.low <= s.high && s.high <= s.highest) << s.describe();
        EXPECT_EQ(double(s.sliderLowest), s.lowest) << s.describe();
        EXPECT_EQ(double(s.sliderHighest), s.highest) << s.describe();
        EXPECT_FALSE(s.lowText.startsWith('-') || s.highText.startsWith('-')) << s.describe();
        return s;
    }
    /// The sequence's volume node; null when none was loaded.
    C3DVolumeData* node() const
    {
        return qobject_cast<C3DVolumeData*>(m_sequence->get()->get3DSGManager()->getNode(QStringLiteral("GLVolume")));
    }

    QPluginLoader m_loader{modulePath()};
    CHXToolPalettePluginBase* m_plugin = nullptr;
    QTemporaryDir m_folder;
    std::unique_ptr<PaletteSequence> m_sequence;
    QWidget* m_dialog = nullptr;
    QTreeView* m_list = nullptr;
    QPushButton* m_load = nullptr;
};

} // namespace

TEST_F(ImportDialogLoad, ThirtyTwoBitSeriesAndMultiFrameFile_LoadIntoTheActiveSequencesView)
{
    // A series of three files and a multi-frame file of 20 frames, both of 32-bit samples far
    // above the 16-bit range.
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath("series32"));
    ASSERT_TRUE(QDir(data.path()).mkpath("frames32"));
    ASSERT_EQ(writeDeepSeries(data.filePath("series32")).size(), 3);
    const CtSlice frames = tissueFrames(1000, 32);
    ASSERT_TRUE(writeCt(data.filePath("frames32/volume.dcm"), frames));
    BoxAnswerer answers;
    open(data.path(), 2);

    const struct {
        const char* row;
        int width, height, depth; ///< of the node
        double minimum;           ///< the data value of voxel 0
        double maximumFrom, maximumTo;
        double largest; ///< the largest sample
    } cases[] = {
        // Axial slices: columns, slices, rows; the range measured over every sample.
        {"series32", 40, 3, 20, 100000, 1100799, 1100799, 1100799},
        // The frames' upper limit from their histogram: above the tissue's 1,099,000.
        {"frames32", 20, 20, 20, 1000000, 1099000, 1400000, 1099000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        MessageCapture messages;
        loadRow(QLatin1String(c.row));
        C3DVolumeData* node = this->node();
        ASSERT_NE(node, nullptr) << messages.all().toStdString();
        EXPECT_EQ(node->getWidth(), c.width);
        EXPECT_EQ(node->getHeight(), c.height);
        EXPECT_EQ(node->getDepth(), c.depth);
        EXPECT_FLOAT_EQ(node->getValueMin(), float(c.minimum));
        EXPECT_GE(node->getValueMax(), float(c.maximumFrom));
        EXPECT_LE(node->getValueMax(), float(c.maximumTo));
        // The voxels span the range: the smallest sample is 0, the largest where the range puts it.
        const unsigned char* voxels = node->getVolumeData();
        ASSERT_NE(voxels, nullptr);
        const size_t n = size_t(c.width) * size_t(c.height) * size_t(c.depth);
        EXPECT_EQ(*std::min_element(voxels, voxels + n), 0);
        EXPECT_EQ(*std::max_element(voxels, voxels + n),
                  quantizeValue(c.largest, double(node->getValueMin()), double(node->getValueMax())));
    }
}

TEST_F(ImportDialogLoad, CTSeriesWithOneThirtyTwoBitSlice_TheOtherSlicesKeepTheirGreysOnBothRoads)
{
    // The generated CT series, and the same with one file (CT0011.dcm, the slice at y = 10) of
    // 32-bit samples holding the same values, each as another maker's series and with every file
    // marked as this system's own export, browsed and loaded with the dialog. The volume of the
    // series with the deeper slice is the one without it on the first road; on the own export's
    // road, which reads no slice of more than 16 bits, that slice is blank, the others are as
    // without it, and the log names the file in a warning before it reports the load.
    // Then another maker's series with every file in 32-bit samples: holding the same values it
    // loads as the 16-bit series does (volume, range, and the slice scale that Auto Fit sets);
    // holding values the 16-bit scale cannot hold (the stored values × 100, all above 2^31 once
    // moved up by half the 32-bit range, and the Hounsfield values × 100, on both sides of it) it
    // loads at its own depth, and the palette's slice scale holds a range that starts at 0 or
    // above and does not end below its start.
    hxacqgen::CTSeriesSpec spec;
    spec.nSize = 40;
    spec.nSlices = 20;
    spec.dPixel = 1.0;
    spec.dSpacing = 1.0;
    enum class Rewritten { None, One, Every };
    const auto same = [](qint64 v) { return v; };
    const struct {
        const char* name;
        bool own; ///< every file marked as the own export
        Rewritten rewritten;
        std::function<qint64(qint64)> value; ///< the new 32-bit value of stored value v
    } folders[] = {
        {"CT1", false, Rewritten::None, same},
        {"CT1deep", false, Rewritten::One, same},
        {"OWN1", true, Rewritten::None, same},
        {"OWN1deep", true, Rewritten::One, same},
        {"CT1all32", false, Rewritten::Every, same},
        {"CT1beyond32", false, Rewritten::Every, [](qint64 v) { return v * 100; }},
        {"CT1across32", false, Rewritten::Every, [](qint64 v) { return (v - 1024) * 100; }},
    };
    QTemporaryDir data;
    for (const auto& folder : folders) {
        const QString dir = data.filePath(QLatin1String(folder.name));
        ASSERT_EQ(hxacqgen::writeCTSeries(dir, spec), hxacqgen::ctPictures(spec).nPictures);
        const QStringList names = QDir(dir).entryList(QDir::Files);
        for (const QString& name : names) {
            if (folder.rewritten == Rewritten::Every || (folder.rewritten == Rewritten::One && name == "CT0011.dcm")) {
                ASSERT_TRUE(rewriteSamples(dir + QLatin1Char('/') + name, 32, folder.value));
            }
            if (folder.own) {
                ASSERT_TRUE(markImplementation(dir + QLatin1Char('/') + name, "HXS3D_2.0"));
            }
        }
    }
    hxtest::PostedLogEntries log;
    BoxAnswerer answers;
    open(data.path(), int(std::size(folders)));

    std::map<QString, std::vector<unsigned char>> voxels;
    std::map<QString, std::pair<float, float>> ranges;
    std::map<QString, SliceScale> scales;
    for (const auto& folder : folders) {
        const QString name = QLatin1String(folder.name);
        SCOPED_TRACE(folder.name);
        log.clear();
        loadRow(name);
        C3DVolumeData* node = this->node();
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->getWidth(), 40);
        ASSERT_EQ(node->getHeight(), 40);
        ASSERT_EQ(node->getDepth(), 20);
        voxels[name].assign(node->getVolumeData(), node->getVolumeData() + 40 * 40 * 20);
        ranges[name] = {node->getValueMin(), node->getValueMax()};
        const QString odd = data.filePath(name) + QStringLiteral("/CT0011.dcm");
        QStringList texts;
        int nWarning = -1, nLoaded = -1;
        for (const auto& entry : log.entries()) {
            texts << entry.second;
            if (entry.first == 2 && entry.second.contains(odd) && nWarning < 0)
                nWarning = texts.size() - 1;
            if (entry.second.startsWith("Volume data loaded: 40 x 40 x 20 voxels from 40 file(s)."))
                nLoaded = texts.size() - 1;
        }
        EXPECT_GE(nLoaded, 0) << texts.join('\n').toStdString();
        if (name == QLatin1String("OWN1deep")) {
            EXPECT_GE(nWarning, 0) << texts.join('\n').toStdString();
            EXPECT_LT(nWarning, nLoaded) << texts.join('\n').toStdString();
        } else {
            EXPECT_LT(nWarning, 0) << texts.join('\n').toStdString();
        }
        scales[name] = fittedSliceScale();
    }
    // Axial slices stand along y: slice k is the plane y = k of the block.
    const auto differing = [&](const char* a, const char* b, bool bOddSlice) {
        int n = 0;
        for (int z = 0; z < 20; ++z)
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) {
                    const size_t i = size_t(x + 40 * y + 1600 * z);
                    if ((y == 10) == bOddSlice)
                        n += voxels[QLatin1String(a)][i] != voxels[QLatin1String(b)][i];
                }
        return n;
    };
    EXPECT_EQ(differing("CT1deep", "CT1", false), 0);
    EXPECT_EQ(differing("CT1deep", "CT1", true), 0);
    EXPECT_EQ(differing("OWN1deep", "OWN1", false), 0);
    const std::vector<unsigned char>& own = voxels[QStringLiteral("OWN1deep")];
    int nLit = 0;
    for (int z = 0; z < 20; ++z)
        for (int x = 0; x < 40; ++x)
            nLit += own[size_t(x + 40 * 10 + 1600 * z)] != 0;
    EXPECT_EQ(nLit, 0) << "voxels of the blank slice that are not 0";
    // The series' slices show the subject: bone white, air black.
    EXPECT_EQ(*std::max_element(voxels["CT1"].begin(), voxels["CT1"].end()), 255);
    EXPECT_EQ(*std::min_element(voxels["CT1"].begin(), voxels["CT1"].end()), 0);
    // Every slice in 32 bits with the same values: the 16-bit series' volume, range and scale.
    EXPECT_EQ(differing("CT1all32", "CT1", false) + differing("CT1all32", "CT1", true), 0);
    EXPECT_EQ(ranges["CT1all32"], ranges["CT1"]);
    EXPECT_TRUE(scales["CT1all32"] == scales["CT1"]) << scales["CT1all32"].describe() << "\nthe 16-bit series: "
                                                     << scales["CT1"].describe();
    // Beyond the 16-bit scale: at their own depth (the stored values moved up by 2^31), the
    // volume's air black and its bone white; the slice scale holds as much of the range as an
    // int can, from its start when that lies below 2^31.
    for (const char* name : {"CT1beyond32", "CT1across32"}) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char>& v = voxels[QLatin1String(name)];
        EXPECT_EQ(*std::max_element(v.begin(), v.end()), 255);
        EXPECT_EQ(*std::min_element(v.begin(), v.end()), 0);
        EXPECT_GT(ranges[QLatin1String(name)].first, 2147483648.0f - 110000.0f);
    }
    EXPECT_EQ(ranges["CT1beyond32"].first, float(2147483648.0 + 2400));
    EXPECT_EQ(scales["CT1beyond32"].lowest, 2147483647.0) << scales["CT1beyond32"].describe();
    EXPECT_EQ(ranges["CT1across32"].first, float(2147483648.0 - 100000));
    EXPECT_EQ(scales["CT1across32"].lowest, double(float(2147483648.0 - 100000))) << scales["CT1across32"].describe();
    EXPECT_EQ(scales["CT1across32"].highest, 2147483647.0) << scales["CT1across32"].describe();
    for (const QString& text : answers.texts)
        EXPECT_TRUE(expectedQuestion(text)) << text.toStdString();
}

TEST_F(ImportDialogLoad, ThirtyTwoBitCTMultiFrameFile_OnTheSixteenBitScaleItShowsAsTheSixteenBitFile)
{
    // The generated CT subject as one multi-frame file of another maker (signed 16-bit samples),
    // and the same file with its samples rewritten in signed 32 bits. Holding the same values it
    // loads as the 16-bit file does: the volume, its range, the slice scale that the load and Auto
    // Fit set, and the three slice panes. Holding values the 16-bit scale cannot hold (the stored
    // values × 100, and the Hounsfield values × 100, on both sides of 0) it loads at its own depth,
    // its range moved up by half the 32-bit range, without a warning.
    hxacqgen::CTSeriesSpec spec;
    spec.nSize = 40;
    spec.nSlices = 20;
    spec.dPixel = 1.0;
    spec.dSpacing = 1.0;
    const struct {
        const char* name;
        std::function<qint64(qint64)> value; ///< the new 32-bit value of stored value v; null: 16 bits
    } folders[] = {
        {"MF1", nullptr},
        {"MF1all32", [](qint64 v) { return v; }},
        {"MF1beyond32", [](qint64 v) { return v * 100; }},
        {"MF1across32", [](qint64 v) { return (v - 1024) * 100; }},
    };
    QTemporaryDir data;
    for (const auto& folder : folders) {
        const QString file = data.filePath(QLatin1String(folder.name)) + QStringLiteral("/CT.dcm");
        ASSERT_TRUE(hxacqgen::writeCTMultiFrame(file, spec));
        if (folder.value) {
            ASSERT_TRUE(rewriteSamples(file, 32, folder.value));
        }
    }
    hxtest::PostedLogEntries log;
    BoxAnswerer answers;
    open(data.path(), int(std::size(folders)));
    // The sequence window shows its 3D view with the three slice panes.
    CHXSSequenceWindow* window = m_sequence->window;
    window->resize(900, 700);
    window->show();
    window->show3DView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
    CHXSChildWindow::setActiveChildWnd(window);
    const C3DScene::slice_view views[] = {C3DScene::CORONAL_VIEW, C3DScene::SAGITTAL_VIEW, C3DScene::TRANSAXIAL_VIEW};

    std::map<QString, std::vector<unsigned char>> voxels;
    std::map<QString, std::pair<float, float>> ranges;
    std::map<QString, SliceScale> scales;
    std::map<QString, std::vector<QImage>> panes;
    for (const auto& folder : folders) {
        const QString name = QLatin1String(folder.name);
        SCOPED_TRACE(folder.name);
        log.clear();
        loadRow(name);
        C3DVolumeData* node = this->node();
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->getWidth(), 40);
        ASSERT_EQ(node->getHeight(), 40);
        ASSERT_EQ(node->getDepth(), 20);
        voxels[name].assign(node->getVolumeData(), node->getVolumeData() + 40 * 40 * 20);
        ranges[name] = {node->getValueMin(), node->getValueMax()};
        // The reader's warnings and errors name the file or the DICOM load.
        const QString file = data.filePath(name) + QStringLiteral("/CT.dcm");
        QStringList texts, reported;
        for (const auto& entry : log.entries()) {
            texts << entry.second;
            if (entry.first >= 2 && (entry.second.contains(file) || entry.second.contains("DICOM")))
                reported << entry.second;
        }
        EXPECT_TRUE(texts.contains("Volume data loaded: 40 x 40 x 20 voxels from 1 file(s).")) << texts.join('\n').toStdString();
        EXPECT_TRUE(reported.isEmpty()) << reported.join('\n').toStdString();
        scales[name] = fittedSliceScale();
        QApplication::processEvents();
        for (const C3DScene::slice_view view : views) {
            C3DSlice* pSlice = window->get3DScene()->get3DSliceView(view);
            ASSERT_NE(pSlice, nullptr);
            panes[name].push_back(pSlice->getImage());
            ASSERT_FALSE(panes[name].back().isNull());
        }
    }
    // The 16-bit file's volume and panes show the subject: air black and bone bright in the
    // volume (the histogram's upper limit lies above the bone), and more than one grey in every
    // pane.
    EXPECT_GT(*std::max_element(voxels["MF1"].begin(), voxels["MF1"].end()), 128);
    EXPECT_EQ(*std::min_element(voxels["MF1"].begin(), voxels["MF1"].end()), 0);
    for (size_t k = 0; k < std::size(views); ++k) {
        const QImage& image = panes["MF1"][k];
        std::set<int> greys;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                greys.insert(qGray(image.pixel(x, y)));
        EXPECT_GT(greys.size(), 2u) << "pane " << int(views[k]);
    }
    // The same values in 32 bits: the 16-bit file's volume, range, scale and panes.
    EXPECT_TRUE(voxels["MF1all32"] == voxels["MF1"]);
    EXPECT_EQ(ranges["MF1all32"], ranges["MF1"]);
    EXPECT_TRUE(scales["MF1all32"] == scales["MF1"]) << scales["MF1all32"].describe() << "\nthe 16-bit file: "
                                                     << scales["MF1"].describe();
    const auto white = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) > 240;
        return QString::number(100.0 * n / std::max(1, image.width() * image.height()), 'f', 1).toStdString() + " % white";
    };
    for (size_t k = 0; k < std::size(views); ++k)
        EXPECT_TRUE(panes["MF1all32"][k] == panes["MF1"][k])
            << "pane " << int(views[k]) << " differs: " << white(panes["MF1all32"][k]) << ", the 16-bit file's "
            << white(panes["MF1"][k]);
    // Beyond the 16-bit scale: at their own depth, the lowest value (the air) moved up by 2^31 as
    // the start of the range, the air black and the subject above it.
    for (const char* name : {"MF1beyond32", "MF1across32"}) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char>& v = voxels[QLatin1String(name)];
        EXPECT_GT(*std::max_element(v.begin(), v.end()), 0);
        EXPECT_EQ(*std::min_element(v.begin(), v.end()), 0);
    }
    EXPECT_EQ(ranges["MF1beyond32"].first, float(2147483648.0 + 2400));
    EXPECT_EQ(ranges["MF1across32"].first, float(2147483648.0 - 100000));
    for (const QString& text : answers.texts)
        EXPECT_TRUE(expectedQuestion(text)) << text.toStdString();
}
