// The palette reached through the plug-in module as the program reaches it: a volume loaded from
// the import dialog over an unsaved result, a 3D-scene sequence saved with its result and opened
// again as the host restores it, and a system without the graphics the palette needs.

#include "VolumeFixtures.h"

#include "HXAcquisitionGenerator.h"
#include "HXCTSeriesGenerator.h"
#include "SequenceFixture.h"

#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtest/FolderDigests.h"
#include "hxtest/ModalBoxCloser.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMap>
#include <QMessageBox>
#include <QMimeData>
#include <QPluginLoader>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <memory>

using namespace volumefixtures;

namespace {

QString modulePath()
{
    return QDir(QStringLiteral(HX_PLUGIN_DIR)).filePath(QStringLiteral("libhxmultimodal.so"));
}

/// The plug-in module loaded from the plug-in folder, with its palette.
struct Module {
    QPluginLoader loader{modulePath()};
    CHXToolPalettePluginBase* plugin = nullptr;
    QWidget* palette = nullptr;
    Module()
    {
        if (loader.load())
            plugin = qobject_cast<CHXToolPalettePluginBase*>(loader.instance());
        if (plugin)
            palette = plugin->getPalette();
    }
    ~Module()
    {
        if (plugin)
            delete loader.instance();
    }
    template <typename T>
    T* child(const char* pszName) const
    {
        return palette ? palette->findChild<T*>(QLatin1String(pszName)) : nullptr;
    }
    bool load(const QStringList& files) const
    {
        bool bLoaded = false;
        QMetaObject::invokeMethod(palette, "onLoadVolumeData", Q_RETURN_ARG(bool, bLoaded), Q_ARG(QStringList, files),
                                  Q_ARG(int, -1), Q_ARG(int, -1));
        return bLoaded;
    }
    QString currentSequence() const
    {
        QString strID;
        QMetaObject::invokeMethod(palette, "getCurrentSeqID", Q_RETURN_ARG(QString, strID));
        return strID;
    }
    bool resultsModified() const
    {
        // The results tab offers Save only while the shown result is not saved.
        auto* pSave = child<QPushButton>("m_pSaveResultsBtn");
        return pSave && pSave->isEnabled();
    }
};

/// A sequence opened from its record as the program opens one, with its window.
struct OpenedSequence {
    std::unique_ptr<CHXSSequenceDataset> sequence = std::make_unique<CHXSSequenceDataset>();
    CHXSSequenceWindow* window = nullptr;
    explicit OpenedSequence(const QString& strFolder)
    {
        if (sequence->loadSequenceDataset(strFolder + QStringLiteral("/SequenceInfo.txt"), nullptr) != HXS_NO_PROBLEM)
            return;
        CHXSSequenceDataset::addDataset(sequence.get());
        window = new CHXSSequenceWindow(sequence.get(), nullptr, "sequence", Qt::WindowFlags());
        CHXSSequenceWindow::m_oSeqDatasetWindowMap.insert(sequence.get(), window);
    }
    ~OpenedSequence()
    {
        CHXSSequenceWindow::m_oSeqDatasetWindowMap.remove(sequence.get());
        delete window;
        CHXSSequenceDataset::removeDataset(sequence.get());
    }
};

/// Writes a ramp series of \a nSlices files into the new folder \a strFolder.
QStringList rampSeries(const QString& strFolder, int nSlices)
{
    QDir().mkpath(strFolder);
    return writeRampSeries(strFolder, nSlices);
}

using hxtest::changedFiles;
using hxtest::folderDigests;

/// Opens the sequence in \a strFolder (ending in "/") as File > Open does, for the plug-in too:
/// the record and the window, the sequence announced as added and current, then its CT data and
/// every result its record names for restoring handed to the plug-in. False when it did not open.
bool openAsTheProgramDoes(const Module& m, hxtest::OpenedSequence& opened, const QString& strFolder)
{
    if (opened.open(strFolder) != HXS_NO_PROBLEM)
        return false;
    QObject::connect(opened.pWindow, &CHXSSequenceWindow::signalSeqWndDatasetRemoved, m.plugin,
                     [&m](CHXSSequenceDataset* pSequence) { m.plugin->onSignalSequenceRemoved(pSequence); });
    m.plugin->onSignalSequenceAdded(opened.pSequence);
    m.plugin->onSignalSequenceChanged(opened.pSequence);
    CPLSequenceInfo* pRecord = opened.pSequence->getSequenceInfo();
    if (CPLSection* pCT = (*pRecord)[QStringLiteral("CT Acquisition Parameters")]) {
        QString strName;
        pCT->getSectionName(&strName, false);
        m.plugin->onLoadResultsSignal(QStringLiteral("MULTIMODALITY"), strFolder + QStringLiteral("CT Data/") + strName);
    }
    if (CPLSection* pRestore = (*pRecord)[QStringLiteral("Restore Results")]) {
        QStringList keys;
        pRestore->getKeyList(&keys);
        for (const QString& strKey : keys) {
            QString strValue;
            pRestore->getValue(strKey, &strValue);
            m.plugin->onLoadResultsSignal(strKey + QStringLiteral(".txt"), strValue);
        }
    }
    return true;
}

/// Closes a sequence window as Window > Close All and File > Exit close each one: the window
/// made current, marked as closing, then closed. True when it closed.
bool closeAsCloseAllDoes(const Module& m, hxtest::OpenedSequence& opened)
{
    m.plugin->onSignalSequenceChanged(opened.pSequence);
    opened.pWindow->setIsClosing(true);
    return opened.closeWindow();
}

} // namespace

TEST(PluginRoads, ImportDialogLoad_OverAnUnsavedResult_AsksToSaveItFirst)
{
    Module m;
    ASSERT_NE(m.palette, nullptr) << m.loader.errorString().toStdString();
    QTemporaryDir dir;
    const QStringList first = rampSeries(dir.filePath("first"), 8);
    const QStringList second = rampSeries(dir.filePath("second"), 5);
    ASSERT_FALSE(first.isEmpty() || second.isEmpty());
    ASSERT_TRUE(QDir().mkpath(dir.filePath("IMPORT_SEQ")));
    PaletteSequence sequence(QStringLiteral("IMPORT_SEQ"), dir.filePath("IMPORT_SEQ") + QLatin1Char('/'));
    m.plugin->onSignalSequenceAdded(sequence.get());
    m.plugin->onSignalSequenceChanged(sequence.get());
    ASSERT_EQ(m.currentSequence(), "IMPORT_SEQ");
    ASSERT_TRUE(m.load(first));
    ASSERT_TRUE(m.resultsModified());

    // The CT sequence's window is the active one; the import dialog lists the second series.
    CHXSChildWindow::setActiveChildWnd(sequence.window);
    CHXSFileDialog::setExistingDirectoryAnswer([&](const QString&) { return dir.filePath("second"); });
    m.plugin->executePlugin();
    CHXSFileDialog::setExistingDirectoryAnswer(nullptr);
    QWidget* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "Multi Modality Browser")
            dialog = w;
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QTreeView*>("m_pCompatibleDataList");
    auto* load = dialog->findChild<QPushButton*>("m_LoadVolume");
    ASSERT_TRUE(list && load);
    QElapsedTimer timer;
    timer.start();
    while ((!list->model() || list->model()->rowCount() == 0 || !load->isEnabled()) && timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(load->isEnabled());

    // Load: the unsaved result is offered for saving first (No), then the second series shows.
    {
        BoxAnswerer no(false);
        load->click();
        EXPECT_EQ(no.texts.filter("Save 3D Multi-Modality result").value(0),
                  "Save 3D Multi-Modality result for sequence [IMPORT_SEQ]?")
            << no.texts.join('\n').toStdString();
    }
    auto* pNode = sequence.sequence->get3DSGManager()->getNode(QStringLiteral("GLVolume"));
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(sequence.sequence->getLoadedVolumetricData().size(), 5);
    dialog->close();
    CHXSChildWindow::setActiveChildWnd(nullptr);
}

// The palette's validity goes to the host as the validity rule gave it: a CT sequence that has
// been added, before it is the current one, makes the palette valid for its "3D View".
TEST(PluginRoads, SequenceAddedBeforeItIsCurrent_ThePaletteIsReportedValidForItsViews)
{
    Module m;
    ASSERT_NE(m.palette, nullptr) << m.loader.errorString().toStdString();
    QTemporaryDir dir;
    PaletteSequence sequence(QStringLiteral("ADDED_SEQ"), dir.path() + QLatin1Char('/'));
    QSignalSpy validity(m.plugin, SIGNAL(updatePluginValidity(QWidget*, bool)));
    m.plugin->onSignalSequenceAdded(sequence.get());
    ASSERT_TRUE(m.currentSequence().isEmpty());
    m.plugin->onSignalUpdatePluginPalette(QStringLiteral("3D View"));
    m.plugin->onSignalUpdatePluginPalette(QStringLiteral("Image View"));
    ASSERT_EQ(validity.count(), 2);
    EXPECT_EQ(validity.at(0).at(0).value<QWidget*>(), m.palette);
    EXPECT_TRUE(validity.at(0).at(1).toBool());
    EXPECT_FALSE(validity.at(1).at(1).toBool());
}

TEST(PluginRoads, ThreeDSceneSequenceReopened_ItsSavedResultIsRestored)
{
    Module m;
    ASSERT_NE(m.palette, nullptr) << m.loader.errorString().toStdString();
    QTemporaryDir dir;
    const QStringList files = rampSeries(dir.filePath("ct"), 6);
    ASSERT_FALSE(files.isEmpty());
    const QString folder = hxacqgen::write3DSceneSequence(dir.path(), QStringLiteral("Scene1"));
    ASSERT_FALSE(folder.isEmpty());
    auto* pMIP = m.child<QCheckBox>("m_pMIPCheckBox");
    auto* pSave = m.child<QPushButton>("m_pSaveResultsBtn");
    ASSERT_TRUE(pMIP && pSave);
    {
        OpenedSequence scene(folder);
        ASSERT_NE(scene.window, nullptr);
        ASSERT_TRUE(scene.sequence->is3DSceneOnlySequence());
        m.plugin->onSignalSequenceAdded(scene.sequence.get());
        m.plugin->onSignalSequenceChanged(scene.sequence.get());
        ASSERT_EQ(m.currentSequence(), "Scene1");
        ASSERT_TRUE(m.load(files));
        pMIP->setChecked(true);
        pSave->click();
        EXPECT_FALSE(m.resultsModified());
        m.plugin->onSignalSequenceRemoved(scene.sequence.get());
    }

    // Opened again: the host restores what the record names, as it does after every sequence load.
    OpenedSequence scene(folder);
    ASSERT_NE(scene.window, nullptr);
    m.plugin->onSignalSequenceAdded(scene.sequence.get());
    m.plugin->onSignalSequenceChanged(scene.sequence.get());
    EXPECT_FALSE(pMIP->isChecked());
    CPLSection* pRestore = (*scene.sequence->getSequenceInfo())[QStringLiteral("Restore Results")];
    ASSERT_NE(pRestore, nullptr);
    QStringList keys;
    pRestore->getKeyList(&keys);
    ASSERT_EQ(keys, QStringList{"MULTIMODALITY"});
    for (const QString& key : keys) {
        QString value;
        pRestore->getValue(key, &value);
        m.plugin->onLoadResultsSignal(key + QStringLiteral(".txt"), value);
    }
    EXPECT_EQ(scene.sequence->getLoadedVolumetricData(), files);
    EXPECT_NE(scene.sequence->get3DSGManager()->getNode(QStringLiteral("GLVolume")), nullptr);
    EXPECT_TRUE(pMIP->isChecked());
    EXPECT_FALSE(m.resultsModified());
    m.plugin->onSignalSequenceRemoved(scene.sequence.get());
}

// File > Exit (and Window > Close All) over a CT sequence of the generator, into which the user
// loaded a CT series and ticked MIP: once No to All has been answered, at the question of a window
// closed before or at this sequence's own question (the sequence's, or the palette's once the
// record names a result to restore), no file of the sequence folder changes, and the next open
// shows the sequence's own volume again. Where nothing was asked and No to All was not answered,
// the sequence keeps its shown state without a question, and the next open shows the series.
TEST(PluginRoads, CloseAllAfterNoToAll_NoFileOfTheCTSequenceChangesAndItOpensWithItsOwnVolume)
{
    Module m;
    ASSERT_NE(m.palette, nullptr) << m.loader.errorString().toStdString();
    auto* pMIP = m.child<QCheckBox>("m_pMIPCheckBox");
    auto* pSave = m.child<QPushButton>("m_pSaveResultsBtn");
    ASSERT_TRUE(pMIP && pSave);
    QTemporaryDir seriesDir;
    const QStringList series = rampSeries(seriesDir.filePath("CT1"), 6);
    ASSERT_FALSE(series.isEmpty());
    const QString otherFolder = [&] {
        hxtest::SequenceSpec spec;
        spec.strID = QStringLiteral("OTHER_SEQ");
        spec.lstClicks = {hxtest::makeClick(hxtest::DatasetKind::PhotoOnly, QStringLiteral("OT01"))};
        return hxtest::writeSequenceFolder(seriesDir.path(), spec);
    }();

    enum class NoToAll { AtAnEarlierQuestion, AtItsOwnQuestion, NotAnswered };
    const struct {
        const char* pszName;
        bool bRestoreEntry;
        NoToAll eNoToAll;
        QStringList lstQuestions;
        bool bKept;
    } cases[] = {
        {"no result to restore, No to All before", false, NoToAll::AtAnEarlierQuestion,
         {"Save sequence dataset \"OTHER_SEQ\" ?"}, false},
        {"no result to restore, No to All to the sequence's question", false, NoToAll::AtItsOwnQuestion,
         {"Save sequence dataset \"CTPhantom\" ?"}, false},
        {"a result to restore, No to All before", true, NoToAll::AtAnEarlierQuestion,
         {"Save sequence dataset \"OTHER_SEQ\" ?"}, false},
        {"a result to restore, No to All to the palette's question", true, NoToAll::AtItsOwnQuestion,
         {"Save 3D Multi-Modality result for sequence [CTPhantom]?"}, false},
        {"no result to restore, nothing asked", false, NoToAll::NotAnswered, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        QTemporaryDir dir;
        hxacqgen::CTSeriesSpec spec;
        spec.nSize = 16;
        spec.nSlices = 8;
        const QString folder = hxacqgen::writeCTSequence(dir.path(), QStringLiteral("CTPhantom"), spec) + QLatin1Char('/');
        ASSERT_NE(folder, QStringLiteral("/"));
        const QStringList ownVolume{folder + QStringLiteral("CT Data/CT.dcm")};
        if (c.bRestoreEntry) {
            // Opened, its volume shown with MIP and saved: the record names the result to restore.
            hxtest::OpenedSequence opened;
            ASSERT_TRUE(openAsTheProgramDoes(m, opened, folder));
            pMIP->setChecked(true);
            pSave->click();
            ASSERT_FALSE(m.resultsModified());
            ASSERT_NE((*opened.pSequence->getSequenceInfo())[QStringLiteral("Restore Results")], nullptr);
            ASSERT_TRUE(opened.closeWindow());
        }
        const QMap<QString, QByteArray> before = folderDigests(folder);
        ASSERT_TRUE(before.contains(QStringLiteral("SequenceInfo.txt")));

        QStringList lstAsked;
        {
            hxtest::OpenedSequence opened;
            ASSERT_TRUE(openAsTheProgramDoes(m, opened, folder));
            ASSERT_EQ(opened.pSequence->getLoadedVolumetricData(), ownVolume);
            ASSERT_FALSE(m.resultsModified());
            // The user loads a CT series into the sequence and ticks MIP.
            ASSERT_TRUE(m.load(series));
            pMIP->setChecked(!pMIP->isChecked());
            ASSERT_TRUE(m.resultsModified());
            ASSERT_EQ(opened.pSequence->getLoadedVolumetricData(), series);
            hxtest::OpenedSequence other;
            ASSERT_EQ(other.open(otherFolder), HXS_NO_PROBLEM);
            if (c.eNoToAll == NoToAll::AtAnEarlierQuestion)
                other.pSequence->setModified(true);
            if (c.eNoToAll == NoToAll::AtItsOwnQuestion && !c.bRestoreEntry)
                opened.pSequence->setModified(true);

            // Every question is answered No to All.
            BoxAnswerer standAside;
            standAside.timer.stop();
            hxtest::ModalBoxCloser answer(QMessageBox::NoToAll);
            CHXUtilityFns::setCloseAllClicked(true);
            const bool bOtherClosed = closeAsCloseAllDoes(m, other);
            const bool bClosed = closeAsCloseAllDoes(m, opened);
            CHXUtilityFns::setCloseAllClicked(false);
            lstAsked = answer.texts();
            EXPECT_TRUE(bOtherClosed);
            EXPECT_TRUE(bClosed);
        }
        CHXUtilityFns::setNoToAllClicked(false);
        EXPECT_EQ(lstAsked.join(QLatin1Char('|')).toStdString(), c.lstQuestions.join(QLatin1Char('|')).toStdString());
        const QMap<QString, QByteArray> after = folderDigests(folder);
        if (c.bKept)
            EXPECT_TRUE(after.contains(QStringLiteral("XML/MULTIMODALITY.txt"))) << changedFiles(before, after);
        else
            EXPECT_TRUE(after == before) << changedFiles(before, after);

        // Opened again, as the program opens it.
        hxtest::OpenedSequence again;
        ASSERT_TRUE(openAsTheProgramDoes(m, again, folder));
        EXPECT_EQ(again.pSequence->getLoadedVolumetricData().join(QLatin1Char('\n')).toStdString(),
                  (c.bKept ? series : ownVolume).join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(pMIP->isChecked(), c.bRestoreEntry || c.bKept);
        EXPECT_FALSE(m.resultsModified());
        ASSERT_TRUE(again.closeWindow());
    }
}

// The Results tab shows the current sequence's result only. When another CT sequence (a 3D scene)
// goes, the host's removal notice neither saves the current sequence's unsaved state (into its
// folder, or by a Save As of a sequence without one) nor takes it off the tab; the current
// sequence's own close still keeps it in its own folder.
TEST(PluginRoads, AnotherThreeDSceneRemoved_TheCurrentSequencesUnsavedStateStaysForItsOwnClose)
{
    Module m;
    ASSERT_NE(m.palette, nullptr) << m.loader.errorString().toStdString();
    auto* pMIP = m.child<QCheckBox>("m_pMIPCheckBox");
    ASSERT_NE(pMIP, nullptr);
    QTemporaryDir seriesDir;
    const QStringList series = rampSeries(seriesDir.filePath("CT1"), 6);
    ASSERT_FALSE(series.isEmpty());
    QTemporaryDir dir;
    hxacqgen::CTSeriesSpec spec;
    spec.nSize = 16;
    spec.nSlices = 8;
    const QString currentFolder = hxacqgen::writeCTSequence(dir.path(), QStringLiteral("CTCurrent"), spec) + '/';
    const QString otherFolder = hxacqgen::writeCTSequence(dir.path(), QStringLiteral("CTOther"), spec) + '/';
    ASSERT_NE(currentFolder, QStringLiteral("/"));
    ASSERT_NE(otherFolder, QStringLiteral("/"));

    hxtest::OpenedSequence other;
    hxtest::OpenedSequence current;
    ASSERT_TRUE(openAsTheProgramDoes(m, other, otherFolder));
    ASSERT_TRUE(openAsTheProgramDoes(m, current, currentFolder));
    ASSERT_EQ(m.currentSequence(), "CTCurrent");
    ASSERT_TRUE(current.pSequence->is3DSceneOnlySequence());
    ASSERT_TRUE(other.pSequence->is3DSceneOnlySequence());
    ASSERT_TRUE(m.load(series));
    pMIP->setChecked(!pMIP->isChecked());
    ASSERT_TRUE(m.resultsModified());
    const QMap<QString, QByteArray> currentBefore = folderDigests(currentFolder);
    const QMap<QString, QByteArray> otherBefore = folderDigests(otherFolder);

    {
        hxtest::ModalBoxCloser boxes;
        m.plugin->onSignalSequenceRemoved(other.pSequence);
        EXPECT_EQ(boxes.texts().join('|').toStdString(), "");
    }
    EXPECT_EQ(m.currentSequence(), "CTCurrent");
    EXPECT_TRUE(folderDigests(currentFolder) == currentBefore)
        << changedFiles(currentBefore, folderDigests(currentFolder));
    EXPECT_TRUE(folderDigests(otherFolder) == otherBefore) << changedFiles(otherBefore, folderDigests(otherFolder));
    EXPECT_TRUE(m.resultsModified());

    // The current sequence closes: its shown state is kept in its own folder, none in the other's.
    {
        hxtest::ModalBoxCloser boxes;
        ASSERT_TRUE(current.closeWindow());
        EXPECT_EQ(boxes.texts().join('|').toStdString(), "");
    }
    EXPECT_TRUE(folderDigests(currentFolder).contains(QStringLiteral("XML/MULTIMODALITY.txt")))
        << changedFiles(currentBefore, folderDigests(currentFolder));
    EXPECT_TRUE(folderDigests(otherFolder) == otherBefore) << changedFiles(otherBefore, folderDigests(otherFolder));
    hxtest::OpenedSequence again;
    ASSERT_TRUE(openAsTheProgramDoes(m, again, currentFolder));
    EXPECT_EQ(again.pSequence->getLoadedVolumetricData().join('\n').toStdString(), series.join('\n').toStdString());
    ASSERT_TRUE(again.closeWindow());
    ASSERT_TRUE(other.closeWindow());
}

// A data window made active while the save question of the palette's current CT sequence is open
// (the user's click, served by the question): the host enables the palette by the validity of what
// is in front, and the question's sequence stays current until it is answered, so that Yes saves
// its result into its own folder. Once the question has gone, the same notice leaves no sequence
// current: a member of a plain optical sequence, an acquisition opened on its own, or no window.
TEST(PluginRoads, DataWindowMadeActive_ValidityReportedAndTheSaveQuestionsSequenceKeptUntilAnswered)
{
    Module m;
    ASSERT_NE(m.palette, nullptr) << m.loader.errorString().toStdString();
    QTemporaryDir dir;
    const QStringList series = rampSeries(dir.filePath("CT1"), 6);
    ASSERT_FALSE(series.isEmpty());
    ASSERT_TRUE(QDir().mkpath(dir.filePath("MAIN_SEQ")));
    const QString mainFolder = dir.filePath("MAIN_SEQ") + QLatin1Char('/');
    PaletteSequence main(QStringLiteral("MAIN_SEQ"), mainFolder);
    hxtest::SequenceSpec spec;
    spec.strID = QStringLiteral("PLAIN_SEQ");
    spec.lstClicks = {hxtest::makeClick(hxtest::DatasetKind::PhotoOnly, QStringLiteral("PL01"))};
    hxtest::OpenedSequence plain;
    ASSERT_EQ(plain.open(hxtest::writeSequenceFolder(dir.path(), spec)), HXS_NO_PROBLEM);
    ASSERT_EQ(plain.pSequence->getDatasetCount(), 1);
    CHXSDataset* pMember = plain.pSequence->getDataset(0);
    ASSERT_EQ(pMember->getSequenceDataset(), plain.pSequence);
    CHXSDataset single;
    // The plain sequence is added first: the palette's validity is the CT sequence's.
    m.plugin->onSignalSequenceAdded(plain.pSequence);
    m.plugin->onSignalSequenceAdded(main.get());
    QSignalSpy validity(m.plugin, SIGNAL(updatePluginValidity(QWidget*, bool)));
    const auto lastReported = [&] { return validity.isEmpty() ? -1 : int(validity.last().at(1).toBool()); };

    const struct {
        const char* pszName;
        CHXSDataset* pDataset;
        int nReported; ///< the validity the host gets: a null dataset leaves it as it was
    } cases[] = {
        {"member of a plain optical sequence", pMember, 0},
        {"acquisition opened on its own", &single, 0},
        {"no window", nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        m.plugin->onSignalSequenceChanged(main.get());
        ASSERT_EQ(m.currentSequence(), "MAIN_SEQ");
        ASSERT_EQ(lastReported(), 1);
        // The load asks nothing: the result before was saved.
        ASSERT_TRUE(m.load(series));
        ASSERT_TRUE(m.resultsModified());
        const QByteArray indexBefore = folderDigests(mainFolder).value(QStringLiteral("XML/MULTIMODALITY.txt"));

        // The host asks to save the open result, as Edit Sequence does; the user answers Yes.
        QStringList lstAsked;
        int nDuring = -1;
        QString strDuring;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (!pModal)
                return;
            auto* pBox = qobject_cast<QMessageBox*>(pModal);
            lstAsked << (pBox ? pBox->text() : pModal->windowTitle());
            if (lstAsked.size() > 1 || !pBox || !pBox->button(QMessageBox::Yes)) {
                pModal->close();
                return;
            }
            m.plugin->onSignalDatasetChanged(c.pDataset);
            nDuring = lastReported();
            strDuring = m.currentSequence();
            pBox->button(QMessageBox::Yes)->click();
        });
        BoxAnswerer standAside;
        standAside.timer.stop();
        answer.start(0);
        main.get()->signalSaveExistingAnalysisReult();
        answer.stop();
        EXPECT_EQ(lstAsked.join(QLatin1Char('|')).toStdString(), "Save 3D Multi-Modality result for sequence [MAIN_SEQ]?");
        EXPECT_EQ(nDuring, c.nReported);
        EXPECT_EQ(strDuring, "MAIN_SEQ");
        EXPECT_EQ(m.currentSequence(), "MAIN_SEQ");
        const QByteArray indexAfter = folderDigests(mainFolder).value(QStringLiteral("XML/MULTIMODALITY.txt"));
        EXPECT_FALSE(indexAfter.isEmpty());
        EXPECT_NE(indexAfter, indexBefore);
        EXPECT_FALSE(m.resultsModified());

        // With no question open, nothing is current after the same notice.
        m.plugin->onSignalDatasetChanged(c.pDataset);
        EXPECT_EQ(lastReported(), c.nReported);
        EXPECT_TRUE(m.currentSequence().isEmpty());
    }
    // The CT sequence's own window makes it current and valid again.
    m.plugin->onSignalSequenceChanged(main.get());
    EXPECT_EQ(lastReported(), 1);
    EXPECT_EQ(m.currentSequence(), "MAIN_SEQ");
    m.plugin->onSignalSequenceRemoved(plain.pSequence);
    m.plugin->onSignalSequenceRemoved(main.get());
    ASSERT_TRUE(plain.closeWindow());
}

// Run in a process of its own on a platform without OpenGL: the palette shows only why it cannot
// work, takes no drops and follows no sequence, and the menu item says so instead of browsing.
TEST(PluginRoads, SystemWithoutTheGraphics_WarningTabOnlyAndNothingLoads)
{
    if (qEnvironmentVariableIsEmpty("HX_MULTIMODAL_NO_GL_CHILD")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HX_MULTIMODAL_NO_GL_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=PluginRoads.SystemWithoutTheGraphics_WarningTabOnlyAndNothingLoads")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.constData();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
        return;
    }
    Module m;
    ASSERT_NE(m.palette, nullptr) << m.loader.errorString().toStdString();
    auto* tabs = m.child<QTabWidget>("VolumeVizTabWidget");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "Warning");
    auto* text = qobject_cast<QTextEdit*>(tabs->widget(0));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    const QString plain = text->toPlainText();
    EXPECT_TRUE(plain.contains("This system doesn't meet the minimum requirements for 3D Multi-Modality Tools, due to "
                               "the following reason(s).")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("Requires OpenGL 2.0 with GPU shader support."));
    EXPECT_TRUE(plain.contains("Requires GL_EXT_texture3D extension."));
    EXPECT_TRUE(plain.contains(QString::fromUtf8("Please refer to the Helvix® User Guide")));

    // Dragged volume files are refused.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/ct0.dcm"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m.palette, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(m.palette->acceptDrops());

    // A sequence notification changes nothing.
    QTemporaryDir dir;
    hxtest::SequenceSpec spec;
    spec.strID = QStringLiteral("NOGL_PLAIN_SEQ");
    spec.lstClicks = {hxtest::makeClick(hxtest::DatasetKind::PhotoOnly, QStringLiteral("NP01"))};
    hxtest::OpenedSequence optical;
    ASSERT_EQ(optical.open(hxtest::writeSequenceFolder(dir.path(), spec)), HXS_NO_PROBLEM);
    ASSERT_EQ(optical.pSequence->getDatasetCount(), 1);
    m.plugin->onSignalSequenceAdded(optical.pSequence);
    PaletteSequence sequence(QStringLiteral("NOGL_SEQ"));
    m.plugin->onSignalSequenceAdded(sequence.get());
    m.plugin->onSignalSequenceChanged(sequence.get());
    EXPECT_TRUE(m.currentSequence().isEmpty());
    // The host still enables the palette, showing its warning page, by the validity of the
    // sequence in front: a member of a sequence the palette cannot work on makes it invalid.
    QSignalSpy validity(m.plugin, SIGNAL(updatePluginValidity(QWidget*, bool)));
    m.plugin->onSignalDatasetChanged(optical.pSequence->getDataset(0));
    ASSERT_EQ(validity.count(), 1);
    EXPECT_FALSE(validity.last().at(1).toBool());
    m.plugin->onSignalSequenceRemoved(optical.pSequence);
    EXPECT_TRUE(optical.closeWindow());

    // The menu item explains instead of opening the browser.
    {
        BoxAnswerer ok;
        m.plugin->executePlugin();
        ASSERT_EQ(ok.texts.size(), 1);
        EXPECT_TRUE(ok.texts[0].startsWith("This system doesn't meet the minimum requirements for '3D Multi-Modality "
                                           "Tools'."))
            << ok.texts[0].toStdString();
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), "Multi Modality Browser");
}
