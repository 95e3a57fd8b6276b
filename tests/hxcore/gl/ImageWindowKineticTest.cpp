// The create-data menu of a kinetic acquisition's image window, end to end: the span extracted into
// a new kinetic file that loads back frame by frame, an extraction aborted or ended by a frame that
// cannot be read, a target folder that exists already left alone, and a single image extracted
// into the temporary folder that still saves whole after that folder is emptied.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxcore/windows/HXSWindowRules.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/util/PLPaths.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtest/AbortableProcess.h"
#include "hxtest/PostedLogEntries.h"
#include "hxtest/TestMain.h"

#include "../DatasetFixture.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <memory>
#include <vector>

using windowtest::loadKinetic;
using windowtest::ModalScript;
using windowtest::OpenWindow;

namespace {

// Program data of the test's own, so the temporary kinetic folder is not the account's.
class TemporarySupportRoot {
public:
    TemporarySupportRoot() { hxformats::setApplicationSupportRoot(m_dir.path()); }
    ~TemporarySupportRoot() { hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot()); }

private:
    QTemporaryDir m_dir;
};

// Long work reports through the application's status progress bar, which the program registers
// at start.
class StatusProgressBar {
public:
    StatusProgressBar() { CHXProcess::setProgressBar(new CHXSStatusProgressBar(&m_oHolder)); }
    ~StatusProgressBar() { CHXProcess::setProgressBar(nullptr); }

private:
    QWidget m_oHolder;
};

// The window computes the kinetic profile when it opens; the user's next step waits for it.
void waitForIdle()
{
    ASSERT_TRUE(windowtest::waitFor([]() { return !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY); }));
}

double pixel(CHXSDataset& dataset, int nFrame)
{
    CILImage frame;
    dataset.getKineticFrame(&frame, HXS_IMAGE_LUMINESCENT, nFrame, true);
    double v = -1.0;
    if (frame.hasData())
        frame.getValue(0, 0, v);
    return v;
}

// What the workspace does with the window's request to open a file: loads it as a dataset that
// the registry knows by its click number. The datasets stay owned by the receiver.
struct LoadRequests {
    explicit LoadRequests(CHXSImageWindow* pWindow)
    {
        QObject::connect(pWindow,
                         static_cast<void (CHXSChildWindow::*)(QString, bool, ESTATUS*, downloaded_save_data*)>(
                             &CHXSChildWindow::loadFile),
                         pWindow, [this](QString strPath, bool, ESTATUS* pStatus, downloaded_save_data*) {
                             lstPaths << strPath;
                             if (onRequest)
                                 onRequest();
                             if (!bLoad)
                                 return;
                             auto pDataset = std::make_unique<CHXSDataset>();
                             const ESTATUS eStatus = pDataset->loadDataset(strPath, nullptr, false, false);
                             if (pStatus)
                                 *pStatus = eStatus;
                             if (eStatus == HXS_NO_PROBLEM) {
                                 CHXSDataset::addDataset(pDataset.get());
                                 lstLoaded.push_back(std::move(pDataset));
                             }
                         });
    }
    ~LoadRequests()
    {
        for (auto& pDataset : lstLoaded)
            if (pDataset)
                CHXSDataset::removeDataset(pDataset.get());
    }
    /// Waits for the window's request to open the file: the result opens on a turn of the event
    /// loop of its own, once the menu's work is done. Whether it came.
    bool waitForRequest() { return windowtest::waitFor([this]() { return !lstPaths.isEmpty(); }); }
    /// Whether a request was made, once every request already posted has come.
    bool anyRequest()
    {
        QCoreApplication::sendPostedEvents();
        return !lstPaths.isEmpty();
    }
    bool bLoad = false;
    std::function<void()> onRequest; ///< runs first, while the request is being served
    QStringList lstPaths;
    std::vector<std::unique_ptr<CHXSDataset>> lstLoaded;
};

// What a kinetic-data extraction holds while it writes its file, as the user finds it: the status
// bar's progress with its Abort, the wait cursor, the source window's kinetic controls disabled and
// its close refused.
struct ReleasedHold {
    bool bSeen = false;
    bool bProcess = true;
    bool bBar = true;
    QString strStatus;
    bool bCursor = true;
    bool bCloseBlocked = true;
    bool bExtracting = true;
    bool bControls = false;
    bool bCloseAsked = false;

    static ReleasedHold seen(CHXSImageWindow* pWindow)
    {
        ReleasedHold hold;
        hold.bSeen = true;
        hold.bProcess = CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY);
        hold.bBar = CHXProcess::getStatusProgressBar()->inProgress();
        hold.strStatus = CHXProcess::getStatusProgressBar()->progressMessage();
        hold.bCursor = QApplication::overrideCursor() != nullptr;
        hold.bCloseBlocked = !CHXUtilityFns::canClose();
        hold.bExtracting = pWindow->isExtractingKineticData();
        hold.bControls = pWindow->getKineticControls() && pWindow->getKineticControls()->isEnabled();
        return hold;
    }
    void expectReleased() const
    {
        ASSERT_TRUE(bSeen);
        EXPECT_FALSE(bProcess);
        EXPECT_FALSE(bBar) << strStatus.toStdString();
        EXPECT_FALSE(bCursor);
        EXPECT_FALSE(bCloseBlocked);
        EXPECT_FALSE(bExtracting);
        EXPECT_TRUE(bControls);
    }
};

void choose(CHXSImageWindow* pWindow, const char* pAction)
{
    QAction action(QString::fromLatin1(pAction), nullptr);
    pWindow->onSelectCreateDataPopup(&action);
}

} // namespace

TEST(ImageWindowKinetic, ExtractKineticData_WritesTheSpanAsAKineticFileThatLoadsBack)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = loadKinetic(dir.path(), QStringLiteral("KX"), 6);
    ASSERT_NE(pDataset, nullptr);
    StatusProgressBar bar;
    OpenWindow window(pDataset);
    waitForIdle();
    // Frames 2 to 5 of the six: the file's frames 1 to 4.
    pDataset->setKineticDurationSpan(2, 5);
    ASSERT_EQ(pDataset->getTotalLuminKineticFrames(true), 4);
    LoadRequests requests(window.window());
    pDataset->setModified(true);
    ModalScript script;
    // A close while the frames are written, from the event processing between two frames.
    int bClosedDuringRun = -1;
    QString strStatusDuringRun;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&]() {
        if (bClosedDuringRun >= 0 || !window->isExtractingKineticData())
            return;
        strStatusDuringRun = CHXProcess::getStatusProgressBar()->progressMessage();
        bClosedDuringRun = window->close() ? 1 : 0;
    });
    closer.start();
    // What the user finds while the new file opens.
    ReleasedHold atLoad;
    requests.onRequest = [&]() {
        atLoad = ReleasedHold::seen(window.window());
        // The source window may be closed again: it asks about its modified dataset; Cancel keeps it.
        script.press(QMessageBox::Cancel);
        atLoad.bCloseAsked = !window->close() && script.messages().size() == 1;
    };
    const QString strOut = dir.path() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(strOut));
    script.choose(strOut);
    choose(window.window(), "Extract Kinetic Data");
    closer.stop();
    ASSERT_TRUE(requests.waitForRequest());
    EXPECT_EQ(script.unused(), 0);

    const QStringList lstMade = QDir(strOut).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(lstMade.size(), 1);
    const QString strFile = strOut + QLatin1Char('/') + lstMade.first() + QLatin1Char('/') + lstMade.first()
                            + QStringLiteral(".dcm");
    ASSERT_TRUE(QFile::exists(strFile));
    // The new file is opened, as the user sees it appear.
    ASSERT_EQ(requests.lstPaths, QStringList({strFile}));
    // While the extraction was still at work, a close was refused without a question.
    EXPECT_EQ(bClosedDuringRun, 0);
    EXPECT_TRUE(strStatusDuringRun.startsWith(QStringLiteral("Saving kinetic frame ["))) << strStatusDuringRun.toStdString();
    // By the time the new file loads, the extraction has let go of everything it held.
    atLoad.expectReleased();
    EXPECT_TRUE(atLoad.bCloseAsked);
    EXPECT_EQ(script.messages(), QStringList({QStringLiteral("Save Dataset KX ?")}));

    CHXSDataset extracted;
    ASSERT_EQ(extracted.loadDataset(strFile, nullptr, false, false), HXS_NO_PROBLEM);
    extracted.setDatasetType(HXS_DATASET_DICOM);
    EXPECT_TRUE(extracted.IsKineticData());
    // A click number has to begin with a letter: the record reads one that does not with an X before it.
    EXPECT_TRUE(extracted.getClickNumber().endsWith(lstMade.first())) << extracted.getClickNumber().toStdString();
    ASSERT_EQ(extracted.getTotalLuminKineticFrames(false), 4);
    for (int f = 0; f < 4; ++f)
        EXPECT_DOUBLE_EQ(pixel(extracted, f), 100.0 * (f + 2)) << "frame " << f;
    // The window is usable again: closing now asks about the modified source.
    script.press(QMessageBox::No);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(script.messages().size(), 2);
}

// Another long process runs when the extraction is chosen: the extraction aborts it and serves
// events while it lets go. The user closes the window there with its close button: the close is
// refused as during the rest of the extraction, and the span is written and opened from the
// dataset that is still there.
TEST(ImageWindowKinetic, ExtractKineticData_ClosedWhileTheWorkItAbortsLetsGo_RefusedAndTheSpanIsWritten)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = loadKinetic(dir.path(), QStringLiteral("KW"), 4);
    ASSERT_NE(pDataset, nullptr);
    hxtest::AbortableProcess process;
    ASSERT_TRUE(process.shown());
    OpenWindow window(pDataset);
    waitForIdle();
    LoadRequests requests(window.window());
    const QString strOut = dir.path() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(strOut));
    process.start();
    // The close as the window system hands the window manager's close to the window, at the
    // extraction's first turn.
    int nTurns = 0;
    bool bClosed = true;
    const auto oNoHook = qScopeGuard([] { hxtoolkit::setEventTurnHook({}); });
    hxtoolkit::setEventTurnHook([&]() {
        if (++nTurns != 1)
            return;
        QCloseEvent oClose;
        QCoreApplication::sendEvent(window->windowHandle(), &oClose);
        bClosed = oClose.isAccepted();
    });
    ModalScript script;
    script.choose(strOut);
    choose(window.window(), "Extract Kinetic Data");
    ASSERT_TRUE(requests.waitForRequest());
    EXPECT_EQ(script.unused(), 0);
    EXPECT_GT(nTurns, 1);
    EXPECT_FALSE(bClosed);
    EXPECT_FALSE(window.isGone());
    EXPECT_EQ(window->getDataset(), pDataset);
    EXPECT_TRUE(script.messages().isEmpty()) << script.messages().join(QLatin1Char('\n')).toStdString();
    CHXSDataset extracted;
    ASSERT_EQ(requests.lstPaths.size(), 1);
    ASSERT_EQ(extracted.loadDataset(requests.lstPaths.first(), nullptr, false, false), HXS_NO_PROBLEM);
    extracted.setDatasetType(HXS_DATASET_DICOM);
    ASSERT_EQ(extracted.getTotalLuminKineticFrames(false), 4);
    for (int f = 0; f < 4; ++f)
        EXPECT_DOUBLE_EQ(pixel(extracted, f), 100.0 * (f + 1)) << "frame " << f;
}

TEST(ImageWindowKinetic, ExtractKineticData_TargetFolderExists_WritesNothingAndLeavesItAlone)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = loadKinetic(dir.path(), QStringLiteral("KY"), 3);
    ASSERT_NE(pDataset, nullptr);
    StatusProgressBar bar;
    OpenWindow window(pDataset);
    waitForIdle();
    LoadRequests requests(window.window());
    const QString strOut = dir.path() + QStringLiteral("/out");
    // The new click is named after the user and the second it is made: every name of the next few
    // seconds is taken already, each holding a file of its own.
    const QDateTime oNow = QDateTime::currentDateTime();
    const QString strUser = CHXPreference::getActiveUserName();
    QStringList lstTaken;
    for (int s = 0; s < 6; ++s) {
        const QString strName = HXSWindowRules::newClickNumber(strUser, oNow.addSecs(s));
        ASSERT_TRUE(QDir().mkpath(strOut + QLatin1Char('/') + strName));
        hxtest::writeFile(strOut + QLatin1Char('/') + strName + QStringLiteral("/keep.txt"), "kept");
        lstTaken << strName;
    }
    ModalScript script;
    script.choose(strOut);
    choose(window.window(), "Extract Kinetic Data");
    EXPECT_EQ(script.unused(), 0);

    EXPECT_EQ(QDir(strOut).entryList(QDir::Dirs | QDir::NoDotAndDotDot), lstTaken);
    for (const QString& strName : lstTaken) {
        const QString strFolder = strOut + QLatin1Char('/') + strName;
        EXPECT_EQ(QDir(strFolder).entryList(QDir::Files), QStringList({QStringLiteral("keep.txt")})) << strName.toStdString();
        EXPECT_EQ(hxtest::readFile(strFolder + QStringLiteral("/keep.txt")), QByteArray("kept"));
    }
    EXPECT_FALSE(requests.anyRequest());
    // The extraction that ended there let go of everything it had taken.
    ReleasedHold::seen(window.window()).expectReleased();
}

TEST(ImageWindowKinetic, ExtractCurrentImage_TemporaryFolderEmptied_SaveAsStillWritesTheWholeDataset)
{
    TemporarySupportRoot root;
    QTemporaryDir dir;
    CHXSDataset* pDataset = loadKinetic(dir.path(), QStringLiteral("KZ"), 4);
    ASSERT_NE(pDataset, nullptr);
    StatusProgressBar bar;
    OpenWindow window(pDataset);
    waitForIdle();
    pDataset->displayKineticFrame(3);
    LoadRequests requests(window.window());
    requests.bLoad = true;
    choose(window.window(), "Extract Current Image");
    ASSERT_TRUE(requests.waitForRequest());
    ASSERT_EQ(requests.lstPaths.size(), 1);
    ASSERT_EQ(requests.lstLoaded.size(), 1u);
    CHXSDataset* pExtracted = requests.lstLoaded.front().get();
    const QString strTemporary = getHXPath(HX_W9TEMP_PATH, true);
    EXPECT_TRUE(requests.lstPaths.first().startsWith(strTemporary));
    // The extracted dataset has no folder of its own until it is saved.
    EXPECT_TRUE(pExtracted->getFolderPath().isEmpty());
    EXPECT_TRUE(pExtracted->isModified());

    // The next extraction empties the temporary folder; here it is emptied at once.
    ASSERT_TRUE(QDir(strTemporary).removeRecursively());
    OpenWindow extractedWindow(requests.lstLoaded.front().release());
    const QString strSaved = dir.path() + QStringLiteral("/saved");
    ASSERT_TRUE(QDir().mkpath(strSaved));
    ModalScript script;
    script.choose(strSaved);
    ASSERT_EQ(extractedWindow->saveDatasetAs(), HXS_NO_PROBLEM);
    EXPECT_EQ(script.unused(), 0);

    const QStringList lstMade = QDir(strSaved).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(lstMade.size(), 1);
    CHXSDataset reloaded;
    ASSERT_EQ(reloaded.loadDataset(strSaved + QLatin1Char('/') + lstMade.first() + QStringLiteral("/ClickInfo.txt"),
                                   nullptr, false, false),
              HXS_NO_PROBLEM);
    ASSERT_NE(reloaded.getImageList(), nullptr);
    ASSERT_TRUE(reloaded.getImageList()->isPresent(HXS_IMAGE_LUMINESCENT, false));
    CILImage* pLumin = reloaded.getCoreImage(HXS_IMAGE_LUMINESCENT);
    ASSERT_NE(pLumin, nullptr);
    ASSERT_TRUE(pLumin->hasData());
    EXPECT_EQ(pLumin->getWidth(), 24);
    EXPECT_EQ(pLumin->getHeight(), 18);
    // The frame on show was the third: 300 in its first pixel.
    double v = 0.0;
    pLumin->getValue(0, 0, v);
    EXPECT_DOUBLE_EQ(v, 300.0);
}

TEST(ImageWindowKinetic, Profile_OnOpenHoldsEachFramesMaximumAtItsTime_AndIsRecomputedAfterClearing)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = loadKinetic(dir.path(), QStringLiteral("KP"), 5);
    ASSERT_NE(pDataset, nullptr);
    StatusProgressBar bar;
    OpenWindow window(pDataset);
    waitForIdle();
    const int nPeriod = pDataset->getKineticFrequency();
    auto expectProfile = [&]() {
        QVector<float> vecMax, vecTime;
        ASSERT_TRUE(window->getKineticPlotData(&vecMax, &vecTime, true, false));
        waitForIdle();
        ASSERT_TRUE(window->getKineticPlotData(&vecMax, &vecTime, false, false));
        ASSERT_EQ(vecMax.size(), 5);
        ASSERT_EQ(vecTime.size(), 5);
        for (int f = 0; f < 5; ++f) {
            // Frame f holds 100 x (f + 1) + (i % 7): its maximum is 6 above the level.
            EXPECT_FLOAT_EQ(vecMax[f], 100.0f * (f + 1) + 6.0f) << "frame " << f;
            EXPECT_FLOAT_EQ(vecTime[f], HXSWindowRules::kineticFrameTime(f, 0, nPeriod)) << "frame " << f;
        }
    };
    expectProfile();
    window->clearKineticPlotData();
    EXPECT_EQ(window->kineticProfileSize(), 0);
    expectProfile();
    // The frame on show is back where it was, and nothing was changed.
    EXPECT_FALSE(pDataset->isModified());
}

namespace {

// The file offset at which frame \a nFrame of a file of writeKineticFile starts: its first
// values are 100 x (nFrame + 1) + 0, 1, 2, ... as little-endian 16-bit words.
qint64 frameOffset(const QByteArray& bytes, int nFrame)
{
    QByteArray pattern;
    for (int i = 0; i < 7; ++i) {
        const int v = 100 * (nFrame + 1) + i;
        pattern.append(char(v & 0xFF));
        pattern.append(char(v >> 8));
    }
    return bytes.indexOf(pattern);
}

// A kinetic file of \a nFrames luminescent frames followed by one read-bias frame, as an
// acquisition that measured its read bias writes it.
QString writeKineticFileWithReadBias(const QString& strPath, const QString& strClickNumber, int nFrames)
{
    const int nWidth = 24, nHeight = 18;
    CDicomExporter exporter;
    exporter.initDicomFile(strPath, true, nWidth, nHeight, 0, 2);
    std::vector<unsigned short> pixels(size_t(nWidth) * size_t(nHeight));
    for (int f = 0; f <= nFrames; ++f) {
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<unsigned short>(f < nFrames ? 100 * (f + 1) + i % 7 : 50);
        exporter.addFrameToDICOM(pixels.data(), nWidth, nHeight);
    }
    hxtest::ClickSpec spec;
    spec.strClickNumber = strClickNumber;
    spec.strClickInfoType = QStringLiteral("Kinetic");
    hxtest::ClickImage lumin = hxtest::luminescentImage(nWidth, {{QStringLiteral("Filter"), QStringLiteral("Open")}});
    lumin.nBinning = 1;
    hxtest::ClickImage bias = hxtest::simpleImage(HXS_IMAGE_READBIASONLY, QStringLiteral("readbiasonly.TIF"), nWidth, 50);
    bias.lstKeys = {{QStringLiteral("Read Bias Frame"), QString::number(nFrames)}};
    spec.lstImages = {lumin, bias};
    CPLClickInfo record;
    record.loadTextBuffer(QString::fromLatin1(hxtest::clickInfoText(spec)));
    record.setClickNumber(strClickNumber);
    exporter.SaveClickInfo(&record);
    return strPath;
}

} // namespace

// A file that can no longer be read to its end (cut short after it was opened): the frames that
// cannot be read add no point, the calculation goes on to the span's end, and neither the
// calculation nor a later Refresh reports a warning.
TEST(ImageWindowKinetic, Profile_UnreadableFramesAddNoPointAndRefreshGoesOnQuietly)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = loadKinetic(dir.path(), QStringLiteral("KU"), 6);
    ASSERT_NE(pDataset, nullptr);
    StatusProgressBar bar;
    OpenWindow window(pDataset);
    waitForIdle();
    window->getKineticPlotData(nullptr, nullptr, true, false);
    waitForIdle();
    ASSERT_EQ(window->kineticProfileSize(), 6);

    const QString strPath = dir.filePath(QStringLiteral("KU.dcm"));
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 nCut = frameOffset(file.readAll(), 4);
    ASSERT_GT(nCut, 0);
    // Frame 4 loses its second half and frame 5 is gone.
    ASSERT_TRUE(file.resize(nCut + 24 * 18));
    file.close();

    hxtest::PostedLogEntries log;
    window->clearKineticPlotData();
    const int nPeriod = pDataset->getKineticFrequency();
    for (int nRefresh = 0; nRefresh < 2; ++nRefresh) {
        SCOPED_TRACE(nRefresh == 0 ? "first calculation" : "Refresh");
        QVector<float> vecMax, vecTime;
        window->getKineticPlotData(&vecMax, &vecTime, true, false);
        waitForIdle();
        ASSERT_TRUE(window->getKineticPlotData(&vecMax, &vecTime, false, false));
        ASSERT_EQ(vecMax.size(), 4);
        for (int f = 0; f < 4; ++f) {
            EXPECT_FLOAT_EQ(vecMax[f], 100.0f * (f + 1) + 6.0f) << "frame " << f;
            EXPECT_FLOAT_EQ(vecTime[f], HXSWindowRules::kineticFrameTime(f, 0, nPeriod)) << "frame " << f;
        }
        for (const auto& entry : log.entries())
            EXPECT_NE(entry.first, 2) << entry.second.toStdString();
        log.clear();
    }
}

// A Refresh makes the profile again while it holds fewer points than the dataset's file has
// frames: a file that also holds its read-bias frame has one frame more than the profile has
// points, so the Refresh runs a pass, which finds every frame's time in the profile and changes
// no point. A file of luminescent frames only is complete, and the Refresh shows the profile as
// it is.
TEST(ImageWindowKinetic, Profile_RefreshRunsAPassWhileTheFileHasMoreFramesThanThePoints)
{
    const struct {
        const char* name;
        bool bReadBias;
        bool bPass;
    } cases[] = {{"luminescent frames only", false, false}, {"with the read-bias frame", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString strClick = c.bReadBias ? QStringLiteral("KB") : QStringLiteral("KL");
        CHXSDataset* pDataset = nullptr;
        if (c.bReadBias) {
            const QString strPath =
                writeKineticFileWithReadBias(dir.filePath(strClick + QStringLiteral(".dcm")), strClick, 5);
            pDataset = new CHXSDataset;
            ASSERT_EQ(pDataset->loadDataset(strPath, nullptr, false, false), HXS_NO_PROBLEM);
            pDataset->setDatasetType(HXS_DATASET_DICOM);
            CHXSDataset::addDataset(pDataset);
            CILImage* pBias = pDataset->getCoreImage(HXS_IMAGE_READBIASONLY);
            ASSERT_TRUE(pBias && pBias->hasData());
            ASSERT_EQ(pDataset->getDicomImporter()->getTotalFrames(), 6);
        } else {
            pDataset = loadKinetic(dir.path(), strClick, 5);
        }
        ASSERT_NE(pDataset, nullptr);
        ASSERT_EQ(pDataset->getTotalLuminKineticFrames(false), 5);
        StatusProgressBar bar;
        OpenWindow window(pDataset);
        waitForIdle();
        window->getKineticPlotData(nullptr, nullptr, true, false);
        waitForIdle();
        ASSERT_EQ(window->kineticProfileSize(), 5);

        QSignalSpy passes(window.window(), &CHXSImageWindow::signalRefreshKineticPlotData);
        QVector<float> vecMax, vecTime;
        window->getKineticPlotData(&vecMax, &vecTime, true, false);
        waitForIdle();
        EXPECT_EQ(!passes.isEmpty(), c.bPass);
        ASSERT_TRUE(window->getKineticPlotData(&vecMax, &vecTime, false, false));
        ASSERT_EQ(vecMax.size(), 5);
        for (int f = 0; f < 5; ++f)
            EXPECT_FLOAT_EQ(vecMax[f], 100.0f * (f + 1) + 6.0f) << "frame " << f;
    }
}

TEST(ImageWindowKinetic, Preview_PlaysTheFramesAndTheWindowRefusesToCloseUntilItStops)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = loadKinetic(dir.path(), QStringLiteral("KR"), 5);
    ASSERT_NE(pDataset, nullptr);
    pDataset->setModified(true);
    StatusProgressBar bar;
    OpenWindow window(pDataset);
    waitForIdle();
    QToolButton* pPlay = window->getPreviewButton();
    ASSERT_NE(pPlay, nullptr);
    const int nFirst = pDataset->currentLuminKineticFrame();
    pPlay->setChecked(true);
    EXPECT_TRUE(window->isPreviewButtonOn());
    // The frames move on while the preview plays.
    EXPECT_TRUE(windowtest::waitFor([&]() { return pDataset->currentLuminKineticFrame() != nFirst; }));
    // Closing now is refused without a question: the modified dataset is neither saved nor lost.
    ModalScript script;
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window.isGone());
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_TRUE(pDataset->isModified());
    pPlay->setChecked(false);
    EXPECT_FALSE(window->isPreviewButtonOn());
    const int nStopped = pDataset->currentLuminKineticFrame();
    QTest::qWait(3 * std::max(1, pDataset->getKineticFrequency()));
    EXPECT_EQ(pDataset->currentLuminKineticFrame(), nStopped);
    script.press(QMessageBox::No);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(window.isGone());
}

// Measuring kinetic ROIs stops a playing preview and holds the window's kinetic controls until
// the measurement ends, so that no frame changes under it; after a measurement of the frame shown
// the preview plays on, after one of all frames it stays stopped.
TEST(ImageWindowKinetic, RoiMeasurement_HoldsThePreviewAndTheControlsWhileItMeasures)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = loadKinetic(dir.path(), QStringLiteral("KM"), 40);
    ASSERT_NE(pDataset, nullptr);
    StatusProgressBar bar;
    OpenWindow window(pDataset);
    waitForIdle();
    CROIManager* pManager = pDataset->roiManager();
    pManager->createFreeHandCircleRectROI(0x10000002L, 120, 120, 240, 240);
    ASSERT_EQ(pManager->roiCount(), 1);
    CROIBase* pROI = pManager->getROIObjectList().first();
    QToolButton* pPlay = window->getPreviewButton();
    QGroupBox* pControls = window->getKineticControls();
    ASSERT_TRUE(pPlay && pControls);
    const struct Case {
        eMeasureKineticFrame eFrames;
        bool bPlaysOn;
    } cases[] = {{HXS_MEASURE_CURRENT_FRAME, true}, {HXS_MEASURE_ALL_FRAMES, false}};
    for (const Case& c : cases) {
        window->onChangeKineticFrameNumber(1);
        pPlay->setChecked(true);
        ASSERT_TRUE(window->isPreviewButtonOn(true));
        ASSERT_TRUE(pControls->isEnabled());
        // What the window shows at the measurement's first pass through the event loop.
        bool bSeen = false, bPlaying = true, bControls = true;
        int nFrameSeen = -1;
        QTimer::singleShot(0, [&]() {
            bSeen = true;
            bPlaying = window->isPreviewButtonOn(false);
            bControls = pControls->isEnabled();
            nFrameSeen = pDataset->currentKineticFrame();
        });
        pROI->setROIDirty(true);
        const int nStatus = pDataset->MeasureKineticROIAndMakeMeasRecords({pROI->getROIName()}, c.eFrames, QString(),
                                                                          nullptr, HXS_UPDATE_CLICK_ALWAYS);
        EXPECT_EQ(nStatus, HXS_NO_PROBLEM) << c.eFrames;
        ASSERT_TRUE(bSeen) << c.eFrames;
        EXPECT_FALSE(bPlaying) << c.eFrames;
        EXPECT_FALSE(bControls) << c.eFrames;
        EXPECT_TRUE(pControls->isEnabled()) << c.eFrames;
        EXPECT_FALSE(pDataset->isKineticMeasurementInProcess());
        EXPECT_EQ(window->isPreviewButtonOn(true), c.bPlaysOn) << c.eFrames;
        if (!c.bPlaysOn) {
            // Stopped: the frame shown stays where the measurement found it.
            const int nStopped = pDataset->currentKineticFrame();
            QTest::qWait(3 * std::max(1, pDataset->getKineticFrequency()));
            EXPECT_EQ(pDataset->currentKineticFrame(), nStopped);
            EXPECT_EQ(nStopped, nFrameSeen);
        }
        pPlay->setChecked(false);
    }
}

// The frame box keeps two decimals, so a frame number committed in it reads "151.00": it is still
// that frame, not the slider's nearest position (the slider has 100 steps over 200 frames).
TEST(ImageWindowKinetic, FrameNumberCommittedInTheFrameBox_ShowsThatFrame)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = loadKinetic(dir.path(), QStringLiteral("KF"), 200);
    ASSERT_NE(pDataset, nullptr);
    StatusProgressBar bar;
    OpenWindow window(pDataset);
    waitForIdle();
    QDoubleSpinBoxEx* pFrameBox = window->findChild<QDoubleSpinBoxEx*>(QStringLiteral("m_pFrameSpinBox"));
    ASSERT_NE(pFrameBox, nullptr);
    ASSERT_GT(pFrameBox->decimals(), 0);
    for (const int nFrame : {151, 3, 200}) {
        SCOPED_TRACE(nFrame);
        pFrameBox->selectAll();
        QTest::keyClicks(pFrameBox, QString::number(nFrame));
        QTest::keyClick(pFrameBox, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(pDataset->currentKineticFrame(), nFrame - 1);
        EXPECT_EQ(window->getCurrentFrameSpinBox()->value(), nFrame);
    }
}

TEST(ImageWindowKinetic, SpanSpinBoxes_ChooseTheFramesTheExtractedFileHolds)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = loadKinetic(dir.path(), QStringLiteral("KS"), 6);
    ASSERT_NE(pDataset, nullptr);
    StatusProgressBar bar;
    OpenWindow window(pDataset);
    waitForIdle();
    ASSERT_NE(window->getStartSpinBox(), nullptr);
    ASSERT_NE(window->getEndSpinBox(), nullptr);
    window->getEndSpinBox()->setValue(4);
    window->getStartSpinBox()->setValue(2);
    // Frames 2 to 4 of six: three time points, the frame numbers shown run from 2 to 4.
    EXPECT_EQ(pDataset->getTotalLuminKineticFrames(true), 3);
    EXPECT_EQ(pDataset->getKineticDataInfo().iSpanFirst, 1);
    ASSERT_NE(window->getCurrentFrameSpinBox(), nullptr);
    EXPECT_EQ(window->getCurrentFrameSpinBox()->minimum(), 2);
    EXPECT_EQ(window->getCurrentFrameSpinBox()->maximum(), 4);

    LoadRequests requests(window.window());
    const QString strOut = dir.path() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(strOut));
    ModalScript script;
    script.choose(strOut);
    choose(window.window(), "Extract Kinetic Data");
    ASSERT_TRUE(requests.waitForRequest());
    ASSERT_EQ(requests.lstPaths.size(), 1);
    CHXSDataset extracted;
    ASSERT_EQ(extracted.loadDataset(requests.lstPaths.first(), nullptr, false, false), HXS_NO_PROBLEM);
    extracted.setDatasetType(HXS_DATASET_DICOM);
    ASSERT_EQ(extracted.getTotalLuminKineticFrames(false), 3);
    for (int f = 0; f < 3; ++f)
        EXPECT_DOUBLE_EQ(pixel(extracted, f), 100.0 * (f + 2)) << "frame " << f;
}

// The status bar's Abort clicked while the frames are written, and a frame that cannot be read (the
// source file cut short while the frames are written): the extraction ends there, deletes the
// folder it made with what it had written, logs that it was aborted and opens nothing. The long
// process, the extracting flag, the wait cursor, the source window's kinetic controls and its
// close are all released: the window then closes as any other.
TEST(ImageWindowKinetic, ExtractKineticData_AbortedOrAFrameUnreadable_DeletesItsFolderAndReleasesTheHold)
{
    const struct {
        const char* name;
        bool bAbort;
    } cases[] = {{"Abort clicked at the second frame", true}, {"the fifth frame cannot be read", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        CHXSDataset* pDataset = loadKinetic(dir.path(), QStringLiteral("KA"), 6);
        ASSERT_NE(pDataset, nullptr);
        hxtest::AbortableProcess process;
        ASSERT_TRUE(process.shown());
        OpenWindow window(pDataset);
        waitForIdle();
        const QString strSource = dir.filePath(QStringLiteral("KA.dcm"));
        const qint64 nCut = frameOffset(hxtest::readFile(strSource), 4);
        ASSERT_GT(nCut, 0);
        ASSERT_EQ(QApplication::overrideCursor(), nullptr);
        ASSERT_TRUE(window->getKineticControls() && window->getKineticControls()->isEnabled());
        LoadRequests requests(window.window());
        hxtest::PostedLogEntries log;
        const QString strOut = dir.path() + QStringLiteral("/out");
        ASSERT_TRUE(QDir().mkpath(strOut));

        // What the extraction holds while it writes, and the folder it has made by then, seen from
        // the event processing between two frames. At the first, the source file may be cut short:
        // frame 4 loses its second half and frame 5 is gone.
        ReleasedHold during;
        QStringList lstMadeDuring;
        bool bCut = false;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&]() {
            if (!window->isExtractingKineticData())
                return;
            if (!c.bAbort && !bCut)
                bCut = QFile::resize(strSource, nCut + 24 * 18);
            during = ReleasedHold::seen(window.window());
            lstMadeDuring = QDir(strOut).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        });
        watch.start();
        std::unique_ptr<hxtest::AbortOnMessage> abort;
        if (c.bAbort)
            abort = std::make_unique<hxtest::AbortOnMessage>(process, QStringLiteral("Saving kinetic frame [2 of 6]."),
                                                             1, 0);
        ModalScript script;
        script.choose(strOut);
        choose(window.window(), "Extract Kinetic Data");
        watch.stop();
        EXPECT_EQ(script.unused(), 0);
        if (abort)
            abort->expectClicked(QStringLiteral("Aborting Save As DICOM..."));

        ASSERT_TRUE(during.bSeen) << "the extraction never served its events";
        EXPECT_EQ(bCut, !c.bAbort);
        EXPECT_TRUE(during.bProcess && during.bBar && during.bCursor && during.bCloseBlocked && during.bExtracting);
        EXPECT_FALSE(during.bControls);
        EXPECT_EQ(lstMadeDuring.size(), 1) << "the extraction made no folder of its own";
        // Nothing of the extraction is left, and nothing opens.
        EXPECT_EQ(QDir(strOut).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList());
        EXPECT_FALSE(requests.anyRequest());
        EXPECT_EQ(log.count(QStringLiteral("Extracting kinetic sequence - process aborted."), 1), 1);
        ReleasedHold::seen(window.window()).expectReleased();
        EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_MOVIE_RECORDING));
        EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
        // The source dataset is as it was: the window closes without a question.
        EXPECT_FALSE(pDataset->isModified());
        EXPECT_TRUE(window->close());
        EXPECT_TRUE(window.isGone());
        EXPECT_TRUE(script.messages().isEmpty()) << script.messages().join(QLatin1Char('\n')).toStdString();
    }
}
