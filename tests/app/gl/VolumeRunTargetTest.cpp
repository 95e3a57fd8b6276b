// The multimodality palette's volume steps in the program, each on the first of two CT sequences
// while the second one's window is made active as the window manager does when the user clicks
// its title bar: a Run of the Operations tab's script, a single operation, the Process tab's
// surface-generation run and its smoothing. Each step serves its events while it works, and the
// activation makes the second sequence the palette's current one; the step still shows its result
// on the sequence it started on, and the second one keeps its volume. The same step run then on
// the second sequence, without an activation, gives the same volume and leaves the same list. What
// the user does meanwhile reaches none of the palette's controls: a wheel over its tabs and boxes
// turns nothing, a volume dropped on it is not loaded; and a volume the palette loads into the
// step's node meanwhile (its own load, not the user's input) stays as it was loaded, the step
// showing nothing of its work.

#include "VolumeOperationsProgram.h"

#include "HXAcquisitionGenerator.h"
#include "hxmeshvolume/script/ScriptManagerKernel.h"
#include "hxtest/MessageCapture.h"
#include "hxtest/ShownBoxes.h"

#include <QCheckBox>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMetaObject>

#include <vector>

namespace {

class VolumeRunTarget : public apptest::VolumeOperationsProgram {
protected:
    /// Writes the subject script \a strName (lines without their line ends) into the program's
    /// script folder and lists it in the Process tab's script box, chosen.
    void chooseSubjectScript(const QString& strName, const QStringList& lstLines)
    {
        QDir().mkpath(ScriptManagerKernel::scriptFolder());
        QFile oFile(ScriptManagerKernel::scriptFolder() + QLatin1Char('/') + strName + QStringLiteral(".srt"));
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        oFile.write((lstLines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
        oFile.close();
        QMetaObject::invokeMethod(m_pProcess, "onRefreshVolumeProcessingScripts", Q_ARG(int, 0));
        auto* pScripts = processControl<QComboBox>("m_pVolumeProcessingScriptCMB");
        ASSERT_NE(pScripts, nullptr);
        pScripts->setCurrentText(strName);
        ASSERT_EQ(pScripts->currentText(), strName);
    }
    /// The Operations tab's smoothing controls, which the surface-generation run takes for its
    /// script's lines.
    void setSmoothingControls(const QString& strWindow, const QString& strKind)
    {
        QComboBox* pWindow = operationBox("smoothing", 1);
        QComboBox* pKind = operationBox("smoothing", 2);
        ASSERT_TRUE(pWindow && pKind);
        pWindow->setCurrentText(strWindow);
        pKind->setCurrentText(strKind);
        ASSERT_EQ(pWindow->currentText(), strWindow);
        ASSERT_EQ(pKind->currentText(), strKind);
    }
    /// The Process tab's method and window boxes as they read now.
    QString processSmoothing() const
    {
        return processControl<QComboBox>("m_pSmoothingMethodCBX")->currentText() + QLatin1Char(' ') +
               processControl<QComboBox>("m_pSmoothWinowCBX")->currentText();
    }
    static bool smoothingWorks()
    {
        const QCursor* pCursor = QApplication::overrideCursor();
        return pCursor && pCursor->shape() == Qt::WaitCursor && CHXProcess::getDisableUserInteraction();
    }
    enum class Road { Run, SingleOperation, SurfaceGeneration, Smoothing };
    /// Whether the step of \a eRoad works now, serving its events: the bar names its median
    /// smoothing, its single operation, or the wait cursor of the Process tab's smoothing is up.
    std::function<bool()> workingOf(Road eRoad) const
    {
        switch (eRoad) {
        case Road::Run:
        case Road::SurfaceGeneration:
            return [this] {
                return m_pBar->inProgress() && m_pBar->progressMessage() == QStringLiteral("Volume Operations: smoothing:W7,median");
            };
        case Road::SingleOperation:
            return [this] {
                return m_pBar->inProgress() && m_pBar->progressMessage() == QStringLiteral("Volume Operations: single script run...");
            };
        case Road::Smoothing:
            break;
        }
        return &VolumeRunTarget::smoothingWorks;
    }
    /// Starts the step of \a eRoad as the user does: Run, the dilate button, the Process tab's
    /// "run", or Median in its method box. It returns once the step has ended.
    void start(Road eRoad) const
    {
        switch (eRoad) {
        case Road::Run:
            tabButton("Run")->click();
            break;
        case Road::SingleOperation:
            operationButton("dilate")->click();
            break;
        case Road::SurfaceGeneration:
            processControl<QPushButton>("m_pVolumeProcessingScriptRunBtn")->click();
            break;
        case Road::Smoothing:
            processControl<QComboBox>("m_pSmoothingMethodCBX")->setCurrentText(QStringLiteral("Median"));
            break;
        }
    }
    /// The settings every road takes: the loaded script of Run, the subject script of the Process
    /// tab, the Operations tab's median and dilation at W7 and no down-sampling after the subject
    /// script, which has no down-sampling line of its own.
    void prepareRoads()
    {
        m_strScript = m_oDir.filePath(QStringLiteral("smooth.srt"));
        {
            QFile oFile(m_strScript);
            ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
            oFile.write((m_lstScript.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
        }
        const QString strScript = m_strScript;
        CHXSFileDialog::setFileNameInFolderAnswer([strScript](const QString&, bool) { return strScript; });
        chooseSubjectScript(QStringLiteral("SubjectMedian"), m_lstSubjectScript);
        setSmoothingControls(QStringLiteral("W7"), QStringLiteral("median"));
        QComboBox* pDilateSize = operationBox("dilate", 1);
        ASSERT_NE(pDilateSize, nullptr);
        pDilateSize->setCurrentText(QStringLiteral("W7"));
        processControl<QComboBox>("m_pSliceDownsampleCbx")->setCurrentText(QStringLiteral("1"));
    }
    /// The current sequence's state before a step of \a eRoad: the list and the script emptied
    /// (and the stored voxels shown) by Reset, the road's tab shown, Run's script loaded, the
    /// Process tab's window box at 7X7.
    void prepareStep(Road eRoad)
    {
        tabButton("Reset")->click();
        const bool bProcessTab = eRoad == Road::SurfaceGeneration || eRoad == Road::Smoothing;
        clickTab(bProcessTab ? QStringLiteral("Process") : QStringLiteral("Operations"));
        if (eRoad == Road::Run) {
            tabButton("Load")->click();
            ASSERT_EQ(listed(), m_lstScript);
        }
        if (eRoad == Road::Smoothing)
            processControl<QComboBox>("m_pSmoothWinowCBX")->setCurrentText(QStringLiteral("7X7"));
    }
    /// Opens two CT sequences, the second one inverted by the Operations tab, as after work of
    /// its own, and the first one the active one.
    void openPair(int nRow, CHXSSequenceDataset*& pFirst, CHXSSequenceDataset*& pSecond)
    {
        pSecond = openCT(QStringLiteral("CTSecond%1").arg(nRow), 100, 60);
        ASSERT_NE(pSecond, nullptr);
        clickTab(QStringLiteral("Operations"));
        operationButton("invert")->click();
        pFirst = openCT(QStringLiteral("CTFirst%1").arg(nRow), 100, 60);
        ASSERT_NE(pFirst, nullptr);
        ASSERT_NE(voxelsOf(pFirst), voxelsOf(pSecond));
    }

    /// The palette's Quality box ("Quality" of the rendering options).
    QCheckBox* qualityBox() const { return m_pPalette->findChild<QCheckBox*>(QStringLiteral("m_pBestRenderQualityCheckBox")); }
    /// Gives the current sequence's volume node a quality limit that no frame meets, through the
    /// render-effects dialog that the palette's Advanced opens (its slider's own handler, with a
    /// value past the slider's end: 0.2 ns), so that its quality test fails whatever the machine.
    void setUnreachableQualityLimit()
    {
        auto* pAdvanced = m_pPalette->findChild<QPushButton*>(QStringLiteral("m_pRenderEffectsDlgButton"));
        ASSERT_TRUE(pAdvanced && pAdvanced->isEnabled());
        pAdvanced->click();
        auto* pDialog = m_pPalette->findChild<QDialog*>(QStringLiteral("Render Effects"));
        ASSERT_NE(pDialog, nullptr);
        ASSERT_TRUE(QMetaObject::invokeMethod(pDialog, "onQualityRenderingThresholdSliderReleased", Q_ARG(int, 1000000000)));
        pDialog->hide();
    }

    QString m_strScript;
    const QStringList m_lstScript{"smoothing:W7,median", "smoothing:W7,median", "threshold:>,150"};
    const QStringList m_lstSubjectScript{"threshold:>,50", "smoothing:W7,median", "close hole:"};
};

} // namespace

TEST_F(VolumeRunTarget, AnotherSequenceMadeActiveDuringTheStep_ResultShownOnlyOnTheStepsOwnSequence)
{
    prepareRoads();
    const struct {
        const char* pszWhat;
        Road eRoad;
    } rows[] = {{"Run of the Operations tab", Road::Run},
                {"single dilation", Road::SingleOperation},
                {"surface generation of the Process tab", Road::SurfaceGeneration},
                {"Median 7X7 of the Process tab", Road::Smoothing}};
    int nRow = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        ++nRow;
        CHXSSequenceDataset* pFirst = nullptr;
        CHXSSequenceDataset* pSecond = nullptr;
        openPair(nRow, pFirst, pSecond);
        ASSERT_TRUE(pFirst && pSecond);
        CHXSSequenceWindow* pSecondWindow = CHXSSequenceWindow::getSequenceWindow(pSecond);
        const std::vector<unsigned char> secondBefore = voxelsOf(pSecond);
        prepareStep(row.eRoad);
        const std::vector<unsigned char> firstBefore = voxelsOf(pFirst);

        // Once the step works, the second window is made active.
        const std::function<bool()> working = workingOf(row.eRoad);
        const auto run = [this, &row] { start(row.eRoad); };
        hxtest::MessageCapture log;
        {
            apptest::WhileWorking oActivate(working, [this, pSecondWindow] { activate(pSecondWindow); },
                                            row.eRoad == Road::SingleOperation ? 2 : 1);
            run();
            ASSERT_TRUE(oActivate.done()) << "the step never worked while it served its events";
        }
        ASSERT_EQ(multimodalSequence(), pSecond->getSequenceID());
        EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
        EXPECT_EQ(voxelsOf(pSecond), secondBefore);
        const std::vector<unsigned char> firstAfter = voxelsOf(pFirst);
        EXPECT_NE(firstAfter, firstBefore);
        const QStringList lstAfter = listed();
        if (row.eRoad == Road::Smoothing) {
            // The log names the smoothing the step made, not the second one's boxes.
            QCoreApplication::sendPostedEvents();
            EXPECT_FALSE(log.startingWith(QStringLiteral("Volume smoothing [Median, 7X7] took ")).isNull()) << log.all().toStdString();
            EXPECT_TRUE(log.startingWith(QStringLiteral("Volume smoothing [None")).isNull()) << log.all().toStdString();
            // The second one's boxes and reset button are its own; the first one's show the
            // smoothing it got.
            EXPECT_EQ(processSmoothing(), QStringLiteral("None 3X3"));
            EXPECT_FALSE(processControl<QWidget>("m_pResetVolumeButton")->isEnabled());
            activate(CHXSSequenceWindow::getSequenceWindow(pFirst));
            EXPECT_EQ(processSmoothing(), QStringLiteral("Median 7X7"));
            EXPECT_TRUE(processControl<QWidget>("m_pResetVolumeButton")->isEnabled());
            activate(pSecondWindow);
            EXPECT_EQ(processSmoothing(), QStringLiteral("None 3X3"));
        }

        // The same step on the second sequence, which is the current one now, from its stored
        // voxels, which are those of the first: the same volume, the same list.
        if (row.eRoad == Road::SingleOperation) {
            // A single operation builds on what the node shows, and on the list.
            tabButton("Reset")->click();
            ASSERT_EQ(voxelsOf(pSecond), firstBefore);
        }
        if (row.eRoad == Road::Smoothing)
            processControl<QComboBox>("m_pSmoothWinowCBX")->setCurrentText(QStringLiteral("7X7"));
        run();
        EXPECT_EQ(voxelsOf(pSecond), firstAfter);
        EXPECT_EQ(listed(), lstAfter);
        apptest::closeAllDataWindows();
    }
}

// The window of a sequence whose Quality box is on, and whose quality test fails (a limit that no
// frame meets), made active at every turn of a Run on another sequence whose box is off, as the
// window manager does when the user clicks its title bar: the palette shows that sequence's
// record, Quality on, but neither draws the test frame nor asks which mode to render in while the
// run works, since the run did not ask. No box comes up during the run, the run gives the volume
// and the list it gives when it is left alone, and the other sequence keeps its volume. Once the
// run has ended the question comes once, for the sequence active then: asked when it is the one
// with Quality on, and not at all when the run's own sequence (Quality off) is active at the end.
// The question's default (No) gives that sequence the performance mode, which it keeps.
TEST_F(VolumeRunTarget, SceneWithQualityMadeActiveAtEveryTurnOfARun_NoBoxDuringTheRunTheQuestionOnceAfterIt)
{
    prepareRoads();
    const QString strQuestion = QStringLiteral(
        "Current rendering speed of the Graphics Processing Unit is too low for 3D rendering in Quality Mode.\n"
        "Choose Performance Mode to reduce load on the GPU (image quality will decrease).\n"
        "Select Yes to render in Quality Mode, select No to render in Performance Mode.\n");
    const struct {
        const char* pszWhat;
        bool bQualitySceneLast; // at each turn the run's sequence is made active, then the other, or the other way round
    } rows[] = {{"the sequence with Quality on active at the end", true},
                {"the run's own sequence, Quality off, active at the end", false}};
    int nRow = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        ++nRow;
        CHXSSequenceDataset* pFirst = nullptr;
        CHXSSequenceDataset* pSecond = nullptr;
        openPair(40 + nRow, pFirst, pSecond);
        ASSERT_TRUE(pFirst && pSecond);
        CHXSSequenceWindow* pFirstWindow = CHXSSequenceWindow::getSequenceWindow(pFirst);
        CHXSSequenceWindow* pSecondWindow = CHXSSequenceWindow::getSequenceWindow(pSecond);
        QCheckBox* pQuality = qualityBox();
        ASSERT_NE(pQuality, nullptr);
        // The second sequence renders in quality, and its test fails from now on; the run's own
        // sequence renders in performance.
        activate(pSecondWindow);
        ASSERT_TRUE(pQuality->isChecked());
        setUnreachableQualityLimit();
        activate(pFirstWindow);
        ASSERT_TRUE(pQuality->isChecked());
        pQuality->click();
        ASSERT_FALSE(pQuality->isChecked());
        const std::vector<unsigned char> secondBefore = voxelsOf(pSecond);

        // The run left alone.
        prepareStep(Road::Run);
        const std::vector<unsigned char> before = voxelsOf(pFirst);
        start(Road::Run);
        const std::vector<unsigned char> alone = voxelsOf(pFirst);
        const QStringList lstAlone = listed();
        ASSERT_NE(alone, before);

        // Again, the two windows made active at every turn of the run.
        prepareStep(Road::Run);
        ASSERT_EQ(voxelsOf(pFirst), before);
        const auto working = [this] { return m_pBar->inProgress() && CHXProcess::getDisableUserInteraction(); };
        const hxtest::ShownBoxes oShown(working);
        const std::vector<hxtest::ShownBoxes::Box>& lstShown = oShown.boxes();
        hxtest::MessageCapture log;
        int nTurns = 0;
        hxtoolkit::setEventTurnHook([&] {
            if (!working())
                return;
            ++nTurns;
            activate(row.bQualitySceneLast ? pFirstWindow : pSecondWindow);
            activate(row.bQualitySceneLast ? pSecondWindow : pFirstWindow);
        });
        start(Road::Run);
        hxtoolkit::setEventTurnHook({});
        ASSERT_GE(nTurns, 1) << "the run never worked while it served its events";
        for (const hxtest::ShownBoxes::Box& box : lstShown)
            EXPECT_FALSE(box.condition) << "a box came up during the run: " << box.text.toStdString();
        EXPECT_EQ(voxelsOf(pFirst), alone);
        EXPECT_EQ(listed(), lstAlone);
        EXPECT_EQ(voxelsOf(pSecond), secondBefore);
        ASSERT_EQ(multimodalSequence(), (row.bQualitySceneLast ? pSecond : pFirst)->getSequenceID());
        EXPECT_EQ(pQuality->isChecked(), row.bQualitySceneLast);

        // Once the run has ended: the question for the sequence active now, or nothing. It is
        // answered with its default (No, the performance mode), as Return gives it.
        m_oBoxes.answerWithDefault();
        if (row.bQualitySceneLast) {
            EXPECT_TRUE(apptest::waitFor([&lstShown] { return !lstShown.empty(); })) << "the question never came";
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(lstShown.size(), row.bQualitySceneLast ? 1u : 0u) << "the question came more than once, or when it should not";
        m_oBoxes.answerWith(QMessageBox::Yes);
        auto* pDenoise = m_pPalette->findChild<QCheckBox*>(QStringLiteral("m_pMedianFilterDenoiseCheckBox"));
        ASSERT_NE(pDenoise, nullptr);
        // No frame is timed in full after the question's default, and none without a question.
        EXPECT_TRUE(log.startingWith(QStringLiteral("GPU Rendering Profile (Frame Time): ")).isNull()) << log.all().toStdString();
        if (row.bQualitySceneLast) {
            EXPECT_EQ(lstShown.front().text, strQuestion);
            // The default renders in the performance mode: Quality and Denoise off, Denoise not
            // offered, kept for the sequence when it is made active again.
            EXPECT_FALSE(pQuality->isChecked()) << "the default keeps the quality mode";
            EXPECT_FALSE(pDenoise->isChecked());
            EXPECT_FALSE(pDenoise->isEnabled());
            activate(pFirstWindow);
            activate(pSecondWindow);
            EXPECT_FALSE(pQuality->isChecked()) << "the sequence's record kept the quality mode";
        }
        apptest::closeAllDataWindows();
    }
}

// The Process tab's surface-generation run reads its down-sampling factors, and the Operations
// tab's controls that its script's lines take, when it starts. A wheel notch over the "Slice" box
// while the run works, sent as the window system sends it, reaches nothing: the box keeps the
// factor, the run's mask and the reloaded volume keep one size, and the run ends with the masked
// volume, as the same run without the wheel does. The same notch once the run has ended turns the
// box.
TEST_F(VolumeRunTarget, WheelOverTheSliceBoxDuringTheSurfaceRun_HeldAndTheRunKeepsItsFactor)
{
    setSmoothingControls(QStringLiteral("W7"), QStringLiteral("median"));
    const struct {
        const char* pszWhat;
        QStringList lstScript;
        QString strFactor;
        QString strTurnedTo;
    } rows[] = {{"no down-sampling line, factor 1", {"threshold:>,50", "smoothing:W7,median", "close hole:"}, "1", "2"},
                {"a down-sampling line, factor 2",
                 {"threshold:>,50", "smoothing:W7,median", "downsample:X2,Y2,Z1", "close hole:"},
                 "2",
                 "4"}};
    int nRow = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        ++nRow;
        chooseSubjectScript(QStringLiteral("SubjectWheel%1").arg(nRow), row.lstScript);
        QComboBox* pSlice = processControl<QComboBox>("m_pSliceDownsampleCbx");
        CHXSSequenceDataset* pReference = openCT(QStringLiteral("CTReference%1").arg(nRow), 100, 60);
        CHXSSequenceDataset* pSequence = openCT(QStringLiteral("CTWheel%1").arg(nRow), 100, 60);
        ASSERT_TRUE(pSequence && pReference);
        const long nWidth = nodeOf(pSequence)->getWidth();
        clickTab(QStringLiteral("Process"));
        pSlice->setCurrentText(row.strFactor);
        QWidget* pTop = pSlice->window();
        ASSERT_EQ(pTop->childAt(pSlice->mapTo(pTop, pSlice->rect().center())), pSlice) << "the box is not in sight";
        {
            apptest::AtTurns oWheel(
                [this] {
                    return m_pBar->inProgress() && m_pBar->progressMessage() == QStringLiteral("Volume Operations: smoothing:W7,median");
                },
                {[pSlice] { wheelThroughWindow(pSlice); }});
            processControl<QPushButton>("m_pVolumeProcessingScriptRunBtn")->click();
            ASSERT_TRUE(oWheel.done()) << "the run never worked while it served its events";
        }
        EXPECT_EQ(pSlice->currentText(), row.strFactor);
        C3DVolumeData* pNode = nodeOf(pSequence);
        ASSERT_NE(pNode, nullptr);
        EXPECT_EQ(pNode->getWidth(), nWidth / row.strFactor.toInt());
        const std::vector<unsigned char> masked = voxelsOf(pNode);

        // The same run on the other sequence, with the same factor, without the wheel.
        activate(CHXSSequenceWindow::getSequenceWindow(pReference));
        pSlice->setCurrentText(row.strFactor);
        processControl<QPushButton>("m_pVolumeProcessingScriptRunBtn")->click();
        EXPECT_EQ(voxelsOf(pReference), masked);
        // Once no run works, the same notch turns the box.
        clickTab(QStringLiteral("Process"));
        ASSERT_EQ(pTop->childAt(pSlice->mapTo(pTop, pSlice->rect().center())), pSlice) << "the box is not in sight";
        wheelThroughWindow(pSlice);
        EXPECT_EQ(pSlice->currentText(), row.strTurnedTo);
        apptest::closeAllDataWindows();
    }
}

// The step's own window closed while the step works, as the window manager's close button asks:
// every volume step, a run of the Operations tab as the Process tab's steps, keeps the program from
// closing windows while it works (its sequence and node would be freed under it): the window stays
// and gets the step's result, and the other sequence keeps its volume.
TEST_F(VolumeRunTarget, StepsOwnWindowClosedDuringTheStep_WindowStaysWithTheResult)
{
    prepareRoads();
    const struct {
        const char* pszWhat;
        Road eRoad;
    } rows[] = {{"Run of the Operations tab", Road::Run},
                {"single dilation", Road::SingleOperation},
                {"surface generation of the Process tab", Road::SurfaceGeneration},
                {"Median 7X7 of the Process tab", Road::Smoothing}};
    int nRow = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        ++nRow;
        CHXSSequenceDataset* pFirst = nullptr;
        CHXSSequenceDataset* pSecond = nullptr;
        openPair(10 + nRow, pFirst, pSecond);
        ASSERT_TRUE(pFirst && pSecond);
        const std::vector<unsigned char> secondBefore = voxelsOf(pSecond);
        prepareStep(row.eRoad);
        const std::vector<unsigned char> firstBefore = voxelsOf(pFirst);
        QPointer<CHXSSequenceWindow> pFirstWindow = CHXSSequenceWindow::getSequenceWindow(pFirst);
        {
            apptest::WhileWorking oClose(workingOf(row.eRoad), [pFirstWindow] { pFirstWindow->close(); },
                                         row.eRoad == Road::SingleOperation ? 2 : 1);
            start(row.eRoad);
            ASSERT_TRUE(oClose.done()) << "the step never worked while it served its events";
        }
        EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
        EXPECT_FALSE(CHXProcess::isUserInputHeld());
        ASSERT_FALSE(pFirstWindow.isNull()) << "the window was closed under the step";
        EXPECT_TRUE(CHXSSequenceDataset::loadedSequences().contains(pFirst));
        EXPECT_NE(voxelsOf(pFirst), firstBefore) << "the step's result is not shown on its window";
        EXPECT_EQ(voxelsOf(pSecond), secondBefore);
        apptest::closeAllDataWindows();
    }
}

// Wheel notches while a step works, as a user turns the wheel over the palette then and the window
// system sends them: over the palette's tab bar (which would leave a Run's Operations tab for the
// Process tab), then over the Process tab's method or window box, and then the window of another
// sequence, with work of its own, made active. Nothing of it reaches the palette: the tab and the
// boxes stay as they were, no smoothing or restore is carried out during the step or after it,
// the other sequence keeps its work, and the step's own sequence holds the result that the same
// step gives when it is left alone.
TEST_F(VolumeRunTarget, WheelsOverTheTabsAndTheSmoothingBoxesWhileAStepWorks_HeldNothingSmoothedOrRestored)
{
    prepareRoads();
    const struct {
        const char* pszWhat;
        Road eRoad;
        const char* pszBox; // the Process tab's box turned
        bool bActivateOther;
    } rows[] = {{"Run, the tab bar and the method box, the other sequence made active", Road::Run, "m_pSmoothingMethodCBX", true},
                {"Run, the tab bar and the window box", Road::Run, "m_pSmoothWinowCBX", false},
                {"surface generation, the window box", Road::SurfaceGeneration, "m_pSmoothWinowCBX", false},
                {"surface generation, the method box, the other sequence made active", Road::SurfaceGeneration,
                 "m_pSmoothingMethodCBX", true}};
    int nRow = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        ++nRow;
        CHXSSequenceDataset* pFirst = nullptr;
        CHXSSequenceDataset* pSecond = nullptr;
        openPair(20 + nRow, pFirst, pSecond);
        ASSERT_TRUE(pFirst && pSecond);
        CHXSSequenceWindow* pSecondWindow = CHXSSequenceWindow::getSequenceWindow(pSecond);
        const std::vector<unsigned char> secondBefore = voxelsOf(pSecond);
        prepareStep(row.eRoad);
        ASSERT_EQ(processSmoothing(), QStringLiteral("None 3X3"));
        QWidget* const pTabBefore = m_pTabs->currentWidget();
        auto* pBox = processControl<QComboBox>(row.pszBox);
        ASSERT_NE(pBox, nullptr);
        // The notches over the tab bar that bring the Process tab from the tab shown.
        const int nNotches = m_pTabs->indexOf(m_pProcess) - m_pTabs->currentIndex();
        std::vector<std::function<void()>> lstActions;
        if (row.eRoad == Road::Run)
            lstActions.push_back([this, nNotches] { wheelThroughWindow(m_pTabs->tabBar(), nNotches); });
        // The tab after the notches, before another sequence made active sets the palette as that
        // one needs it.
        QWidget* pTabAfterTheWheels = nullptr;
        lstActions.push_back([this, pBox, &pTabAfterTheWheels] {
            wheelThroughWindow(pBox);
            pTabAfterTheWheels = m_pTabs->currentWidget();
        });
        if (row.bActivateOther)
            lstActions.push_back([pSecondWindow] { activate(pSecondWindow); });
        hxtest::MessageCapture log;
        {
            apptest::AtTurns oUser(workingOf(row.eRoad), lstActions);
            start(row.eRoad);
            ASSERT_TRUE(oUser.done()) << "the step never worked while it served its events";
        }
        // Whatever was asked for meanwhile would have been posted by now.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
        EXPECT_EQ(pTabAfterTheWheels, pTabBefore);
        EXPECT_EQ(processSmoothing(), QStringLiteral("None 3X3"));
        EXPECT_FALSE(processControl<QWidget>("m_pResetVolumeButton")->isEnabled());
        EXPECT_TRUE(log.startingWith(QStringLiteral("Volume smoothing [")).isNull()) << log.all().toStdString();
        EXPECT_FALSE(log.has(QStringLiteral("Volume data restored."))) << log.all().toStdString();
        EXPECT_EQ(voxelsOf(pSecond), secondBefore);
        const std::vector<unsigned char> firstAfter = voxelsOf(pFirst);

        // The same step on the first sequence again, left alone: the same volume.
        if (row.bActivateOther)
            activate(CHXSSequenceWindow::getSequenceWindow(pFirst));
        start(row.eRoad);
        EXPECT_EQ(voxelsOf(pFirst), firstAfter);
        apptest::closeAllDataWindows();
    }
}

// A volume dragged from a file manager onto the palette while a step works on the volume the user
// loaded (a Run, a single operation, the Process tab's Median), sent as the window system sends a
// drag: the drop is not taken, no question comes up, nothing is loaded, and the step ends with
// the result it gives when it is left alone. The palette's Save afterwards stores the volume
// shown, not the dropped one. A drag that entered the palette before the step, which the palette
// took then, and is dropped while the step works is not taken either.
TEST_F(VolumeRunTarget, VolumeDroppedOnThePaletteWhileAStepWorks_NotLoadedAndTheSaveStoresWhatIsShown)
{
    prepareRoads();
    const QStringList lstShown = writeSeries(QStringLiteral("CTShown"), 96);
    const QStringList lstDropped = writeSeries(QStringLiteral("CT1"));
    ASSERT_EQ(lstShown.size(), 96);
    ASSERT_EQ(lstDropped.size(), 128);
    const QString strShownFolder = QFileInfo(lstShown.first()).absolutePath();
    const QString strDroppedFolder = QFileInfo(lstDropped.first()).absolutePath();
    const struct {
        const char* pszWhat;
        Road eRoad;
        bool bEnteredBefore;
    } rows[] = {{"Run of the Operations tab", Road::Run, false},
                {"single dilation", Road::SingleOperation, false},
                {"Median 7X7 of the Process tab", Road::Smoothing, false},
                {"Run of the Operations tab, the drag over the palette since before the Run", Road::Run, true}};
    int nRow = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        ++nRow;
        CHXSSequenceDataset* pSequence = openCT(QStringLiteral("CTDrop%1").arg(nRow), 100, 60);
        ASSERT_NE(pSequence, nullptr);
        ASSERT_TRUE(loadThroughThePalette(lstShown));
        const int nWidth = nodeOf(pSequence)->getWidth();
        ASSERT_NE(nWidth, 128); // the dropped volume is 128 voxels wide
        // The step left alone.
        prepareStep(row.eRoad);
        const std::vector<unsigned char> before = voxelsOf(pSequence);
        start(row.eRoad);
        const std::vector<unsigned char> alone = voxelsOf(pSequence);
        const QStringList lstAlone = listed();
        ASSERT_NE(alone, before);

        // Again, with the drop while it works.
        if (row.eRoad == Road::Smoothing)
            processControl<QComboBox>("m_pSmoothingMethodCBX")->setCurrentText(QStringLiteral("None"));
        prepareStep(row.eRoad);
        ASSERT_EQ(voxelsOf(pSequence), before);
        const QStringList lstLoadedBefore = pSequence->getLoadedVolumetricData();
        const int nBoxes = m_oBoxes.texts().size();
        bool bTaken = true;
        bool bEnterTaken = false;
        hxtest::MessageCapture log;
        // The drag held over the palette before the step starts, which takes it then.
        if (row.bEnteredBefore) {
            ASSERT_TRUE(dragFilesOverWindow(m_pPalette, lstDropped)) << "the palette did not take the drag before the step";
        }
        {
            const bool bEnteredBefore = row.bEnteredBefore;
            apptest::AtTurns oDrop(workingOf(row.eRoad),
                                   {[this, &lstDropped, &bTaken, &bEnterTaken, bEnteredBefore] {
                                       if (!bEnteredBefore)
                                           bEnterTaken = dragFilesOverWindow(m_pPalette, lstDropped);
                                       bTaken = dropDraggedFiles(m_pPalette, lstDropped);
                                   }},
                                   row.eRoad == Road::SingleOperation ? 2 : 1);
            start(row.eRoad);
            ASSERT_TRUE(oDrop.done()) << "the step never worked while it served its events";
        }
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(bTaken);
        // A drag that comes over the palette while the step works is not taken either: the file
        // manager shows it refused there.
        EXPECT_FALSE(bEnterTaken) << "the palette took the drag's entry while the step worked";
        EXPECT_EQ(m_oBoxes.texts().size(), nBoxes) << m_oBoxes.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.startingWith(QStringLiteral("Volume data loaded")).isNull()) << log.all().toStdString();
        C3DVolumeData* pNode = nodeOf(pSequence);
        ASSERT_NE(pNode, nullptr);
        EXPECT_EQ(pNode->getWidth(), nWidth);
        EXPECT_EQ(voxelsOf(pSequence), alone);
        EXPECT_EQ(listed(), lstAlone);
        EXPECT_EQ(pSequence->getLoadedVolumetricData(), lstLoadedBefore);

        // The palette's Save stores the volume shown: the files of its own series, none of the
        // dropped one.
        clickTab(QStringLiteral("Results"));
        auto* pSave = m_pPalette->findChild<QPushButton*>(QStringLiteral("m_pSaveResultsBtn"));
        ASSERT_NE(pSave, nullptr);
        ASSERT_TRUE(pSave->isEnabled());
        pSave->click();
        const QDir oResults(pSequence->getSequenceInfoPath() + QStringLiteral("XML/MultiModalityResults"));
        const QStringList lstSaved = oResults.entryList(QDir::Files);
        ASSERT_EQ(lstSaved.size(), 1) << oResults.path().toStdString();
        QFile oSaved(oResults.filePath(lstSaved.first()));
        ASSERT_TRUE(oSaved.open(QIODevice::ReadOnly));
        const QByteArray oXml = oSaved.readAll();
        EXPECT_TRUE(oXml.contains(strShownFolder.toUtf8())) << oXml.toStdString();
        EXPECT_FALSE(oXml.contains(strDroppedFolder.toUtf8())) << oXml.toStdString();
        apptest::closeAllDataWindows();
    }
}

// A volume that the palette's own load puts into the step's node while the step works (a load
// that is not the user's input, which the held input would keep back): the step sees that the
// volume it started from is gone from the node, shows nothing of its work and lists nothing, and
// the newly loaded volume stays as it was loaded. The surface generation is tried also once its
// mask run has ended, while it down-samples the volume it reloaded: it applies no mask to the
// volume loaded meanwhile, and tells of no size mismatch between its mask and that volume.
TEST_F(VolumeRunTarget, VolumeLoadedIntoTheNodeWhileAStepWorks_TheStepShowsNothingAndTheNewVolumeStays)
{
    prepareRoads();
    const QStringList lstLoaded = writeSeries(QStringLiteral("CTLoaded"));
    ASSERT_EQ(lstLoaded.size(), 128);
    const struct {
        const char* pszWhat;
        Road eRoad;
        bool bAfterTheMask;
    } rows[] = {{"Run of the Operations tab", Road::Run, false},
                {"single dilation", Road::SingleOperation, false},
                {"surface generation of the Process tab", Road::SurfaceGeneration, false},
                {"surface generation of the Process tab, once its mask run has ended", Road::SurfaceGeneration, true},
                {"Median 7X7 of the Process tab", Road::Smoothing, false}};
    int nRow = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        ++nRow;
        // A larger volume for the down-sampling after the mask run, so that it works for a while,
        // and a subject script of a threshold and its down-sampling, which makes its mask at once.
        CHXSSequenceDataset* pSequence = row.bAfterTheMask ? openCT(QStringLiteral("CTLoad%1").arg(nRow), 448, 200)
                                                           : openCT(QStringLiteral("CTLoad%1").arg(nRow), 100, 60);
        ASSERT_NE(pSequence, nullptr);
        chooseSubjectScript(row.bAfterTheMask ? QStringLiteral("SubjectHalf") : QStringLiteral("SubjectMedian"),
                            row.bAfterTheMask ? QStringList{"threshold:>,50", "downsample:X2,Y2,Z1"} : m_lstSubjectScript);
        prepareStep(row.eRoad);
        // The down-sampling after the mask run, whose line the bar shows while it works.
        processControl<QComboBox>("m_pSliceDownsampleCbx")->setCurrentText(row.bAfterTheMask ? QStringLiteral("2")
                                                                                             : QStringLiteral("1"));
        const QStringList lstBefore = listed();
        std::vector<unsigned char> loaded;
        bool bLoaded = false;
        hxtest::MessageCapture log;
        // The script's own down-sampling makes the mask the size the reloaded volume gets from
        // the one after the mask run, which the bar shows with the list emptied for its run (the
        // mask run's list holds the script's lines).
        const std::function<bool()> afterTheMask = [this] {
            return m_pBar->inProgress() && m_pBar->progressMessage() == QStringLiteral("Volume Operations: downsample:X2,Y2,Z1")
                && listed().isEmpty();
        };
        {
            apptest::AtTurns oLoad(row.bAfterTheMask ? afterTheMask : workingOf(row.eRoad),
                                   {[this, pSequence, &lstLoaded, &loaded, &bLoaded] {
                                       bLoaded = loadThroughThePalette(lstLoaded);
                                       loaded = voxelsOf(pSequence);
                                   }},
                                   row.eRoad == Road::SingleOperation ? 2 : 1);
            start(row.eRoad);
            ASSERT_TRUE(oLoad.done()) << "the step never worked while it served its events";
        }
        ASSERT_TRUE(bLoaded);
        ASSERT_FALSE(loaded.empty());
        EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
        EXPECT_FALSE(CHXProcess::isUserInputHeld());
        C3DVolumeData* pNode = nodeOf(pSequence);
        ASSERT_NE(pNode, nullptr);
        EXPECT_EQ(pNode->getWidth(), 128);
        EXPECT_EQ(voxelsOf(pSequence), loaded);
        // The surface run's script, as the run loaded it; nothing of the runs' lines.
        if (!row.bAfterTheMask) {
            EXPECT_EQ(listed(), row.eRoad == Road::SurfaceGeneration ? m_lstSubjectScript : lstBefore);
        } else {
            EXPECT_TRUE(log.has(QStringLiteral("Volume Process: reload the volume data"))) << "the load came before the mask run had ended";
        }
        EXPECT_FALSE(log.has(QStringLiteral("Volume Process: surface generation process done!"))) << log.all().toStdString();
        // The step ends without a word: the volume loaded meanwhile is no mask's and no step's, and
        // no error is told about it (a mask whose size it does not have).
        EXPECT_FALSE(log.has(QStringLiteral("Volume Process: Size mismatch between mask and volume"))) << log.all().toStdString();
        EXPECT_TRUE(log.startingWith(QStringLiteral("Volume smoothing [")).isNull()) << log.all().toStdString();
        apptest::closeAllDataWindows();
    }
    processControl<QComboBox>("m_pSliceDownsampleCbx")->setCurrentText(QStringLiteral("1"));
    chooseSubjectScript(QStringLiteral("SubjectMedian"), m_lstSubjectScript);
}

// A single operation of the Operations tab, which takes the tab away for its run, during which
// the window of an empty 3D-scene sequence is made active: the palette then works on that
// sequence, which has no volume, and sets the tab off. The operation shows its result on its own
// sequence and leaves the tab off, as the palette set it for the sequence current now; back on the
// first sequence it works again.
TEST_F(VolumeRunTarget, SequenceWithoutAVolumeMadeActiveDuringAnOperation_TheTabStaysAsThatSequenceNeedsIt)
{
    prepareRoads();
    CHXSSequenceDataset* pEmpty = openRecord(hxacqgen::write3DSceneSequence(m_oDir.path(), QStringLiteral("EmptyScene")));
    ASSERT_NE(pEmpty, nullptr);
    CHXSSequenceWindow* pEmptyWindow = CHXSSequenceWindow::getSequenceWindow(pEmpty);
    ASSERT_NE(pEmptyWindow, nullptr);
    activate(pEmptyWindow);
    ASSERT_EQ(multimodalSequence(), pEmpty->getSequenceID());
    ASSERT_FALSE(m_pOperations->isEnabled());
    CHXSSequenceDataset* pFirst = openCT(QStringLiteral("CTWithEmpty"), 100, 60);
    ASSERT_NE(pFirst, nullptr);
    prepareStep(Road::SingleOperation);
    ASSERT_TRUE(m_pOperations->isEnabled());
    const std::vector<unsigned char> before = voxelsOf(pFirst);
    {
        apptest::WhileWorking oActivate(workingOf(Road::SingleOperation), [this, pEmptyWindow] { activate(pEmptyWindow); }, 2);
        start(Road::SingleOperation);
        ASSERT_TRUE(oActivate.done()) << "the operation never worked while it served its events";
    }
    ASSERT_EQ(multimodalSequence(), pEmpty->getSequenceID());
    EXPECT_NE(voxelsOf(pFirst), before);
    EXPECT_EQ(nodeOf(pEmpty), nullptr);
    EXPECT_FALSE(m_pOperations->isEnabled());
    activate(CHXSSequenceWindow::getSequenceWindow(pFirst));
    EXPECT_TRUE(m_pOperations->isEnabled());
}
