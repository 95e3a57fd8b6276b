// File > Open of a sequence folder on generated sequences: the sequence and its window, the
// datasets it loads, a second opening of the same sequence, missing and empty members, the
// results the record asks to restore, the progress values of the loading dialog, and the colour,
// unit and tool states a loaded sequence takes from its members and the user's settings.

#include "mainmenu/HXSMainMenu.h"
#include "mainmenu/HXSSequenceRules.h"
#include "workspace/HXSWorkSpace.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "hxtest/FolderDigests.h"
#include "hxtest/HxTest.h"

#include "palettes/HXSAdjustPalette.h"
#include "roiproperties/HXSRoiPropertiesDlg.h"
#include "toolpalette/HXSToolPalette.h"
#include "SequenceProgramSupport.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/views/HXSTextTag.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dctk.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <algorithm>
#include <cmath>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

class SequenceLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
    }
    void TearDown() override { apptest::closeAllDataWindows(); }

    /// A sequence folder of \a nCount small acquisitions named <prefix>01, <prefix>02, ...
    QString sequence(const QString& strName, int nCount, bool bFluorescent = false, int nSize = 16)
    {
        QList<hxacqgen::AcquisitionSpec> specs;
        for (int i = 1; i <= nCount; ++i) {
            hxacqgen::AcquisitionSpec spec;
            spec.strClickNumber = strName + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            spec.nSize = nSize;
            spec.bFluorescent = bFluorescent;
            specs << spec;
        }
        return hxacqgen::writeSequence(m_oDir.path(), strName, specs);
    }

    static int open(const QString& strFolder)
    {
        return getApp()->getMainMenu()->loadFile(strFolder + QStringLiteral("/SequenceInfo.txt"), false, nullptr);
    }

    static QList<CHXSSequenceDataset*> sequences() { return CHXSSequenceDataset::loadedSequences(); }

    QTemporaryDir m_oDir;
};

/// Restores the user's default colour bar and its override on leaving.
class ColourDefaults {
public:
    ColourDefaults()
        : m_oBar(CHXPreference::getDefaultColorBar()), m_bOverride(CHXPreference::isOverrideLoadTimeColorSettings())
    {
    }
    ~ColourDefaults()
    {
        CHXPreference::setDefaultColorBar(m_oBar);
        CHXPreference::setOverrideLoadTimeColorSettings(m_bOverride);
    }

private:
    SDefaultColorbar m_oBar;
    bool m_bOverride;
};

void appendToRecord(const QString& strFolder, const QByteArray& oText)
{
    QFile record(strFolder + QStringLiteral("/SequenceInfo.txt"));
    ASSERT_TRUE(record.open(QIODevice::Append));
    record.write(oText);
}

} // namespace

TEST_F(SequenceLoad, ThreeAcquisitions_OneSequenceWindowWithItsDatasets_SecondOpenRefused)
{
    const QString folder = sequence(QStringLiteral("SEQLOADA"), 3);
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_EQ(open(folder), HXS_NO_PROBLEM);

    ASSERT_EQ(sequences().size(), 1);
    CHXSSequenceDataset* seq = sequences().first();
    EXPECT_EQ(seq->getSequenceID(), QStringLiteral("SEQLOADA"));
    ASSERT_EQ(seq->getDatasetCount(), 3);
    EXPECT_EQ(seq->getDataset(2)->getClickNumber(), QStringLiteral("SEQLOADA03"));
    for (CHXSDataset* dataset : seq->getDatasets())
        EXPECT_EQ(dataset->getSequenceDataset(), seq);
    CHXSSequenceWindow* window = CHXSSequenceWindow::getSequenceWindow(seq);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    ASSERT_NE(window->getSequenceView(), nullptr);
    EXPECT_EQ(window->getSequenceView()->getImageCount(), 3) << "the window shows every loaded dataset";
    EXPECT_EQ(getApp()->getWorkSpace()->getSequenceWindowCount(), 1);
    EXPECT_TRUE(seq->isSequenceInfoLoaded());

    // The same sequence again: a message names it and nothing more is loaded.
    QString text;
    apptest::answerNextMessageBox(QMessageBox::Ok, &text);
    EXPECT_EQ(open(folder), HXS_NO_PROBLEM);
    EXPECT_EQ(text, QStringLiteral("The sequence, SEQLOADA is already loaded."));
    EXPECT_EQ(sequences().size(), 1);
    EXPECT_EQ(getApp()->getWorkSpace()->getSequenceWindowCount(), 1);
}

// A member named by its folder alone, whose acquisition lies beside that folder as a DICOM file
// of the same name: the file is found and opened.
TEST_F(SequenceLoad, MemberNamedByItsFolder_DicomFileBesideTheFolderLoaded)
{
    const QString folder = sequence(QStringLiteral("SEQDCM"), 1);
    ASSERT_FALSE(folder.isEmpty());
    CHXSMainMenu* menu = getApp()->getMainMenu();
    const QString member = folder + QStringLiteral("/SEQDCM01");
    ASSERT_EQ(menu->loadFile(member + QStringLiteral("/ClickInfo.txt"), false, nullptr), HXS_NO_PROBLEM);
    CHXSDataset* dataset = CHXSDataset::getDataset(QStringLiteral("SEQDCM01"));
    ASSERT_NE(dataset, nullptr);
    ASSERT_EQ(dataset->exportDICOM(folder + QLatin1Char('/')), HXS_NO_PROBLEM);
    apptest::closeAllDataWindows();
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/SEQDCM01.dcm")));
    ASSERT_TRUE(QDir(member).removeRecursively());

    auto* seq = new CHXSSequenceDataset();
    ASSERT_EQ(menu->doSequenceLoading(0, QString(), seq, nullptr), HXS_NO_PROBLEM);
    ASSERT_EQ(menu->doSequenceLoading(1, member, seq, nullptr), HXS_NO_PROBLEM);
    ASSERT_EQ(seq->getDatasetCount(), 1);
    EXPECT_EQ(seq->getDataset(0)->getClickNumber(), QStringLiteral("SEQDCM01"));
    EXPECT_EQ(seq->getDataset(0)->getDatasetType(), HXS_DATASET_DICOM);
    // Without a record path the last phase closes the window again.
    EXPECT_EQ(menu->doSequenceLoading(2, QString(), seq, nullptr), HXS_NO_PROBLEM);
}

/// A DICOM file of another program, beside the member folder it stands for: DICOM, but without
/// this program's records.
static void writeForeignDicom(const QString& strPath)
{
    DcmFileFormat file;
    file.getDataset()->putAndInsertString(DCM_PatientName, "Other^Program");
    file.getDataset()->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    ASSERT_TRUE(file.saveFile(QFile::encodeName(strPath).constData(), EXS_LittleEndianExplicit).good());
}

// A member whose file is a DICOM file of another program is no member: it makes no window. A
// sequence of such files alone opens nothing: it asks for none of the results its record names
// and leaves its folder as it is; beside a real member it is left out, and the sequence counts as
// not completely loaded.
TEST_F(SequenceLoad, MemberIsAnotherProgramsDicomFile_LeftOutBeforeAnyWindowIsMade)
{
    const int nWindows = getApp()->getWorkSpace()->getSequenceWindowCount();
    const int nSequences = sequences().size();
    const QString foreign = sequence(QStringLiteral("SEQFOR"), 2);
    for (const char* pszClick : {"SEQFOR01", "SEQFOR02"}) {
        const QString strMember = foreign + QLatin1Char('/') + QLatin1String(pszClick);
        ASSERT_TRUE(QDir(strMember).removeRecursively());
        ASSERT_NO_FATAL_FAILURE(writeForeignDicom(strMember + QStringLiteral(".dcm")));
    }
    appendToRecord(foreign, "*** Restore Results:\t\r\nBTOM:\t" + QFile::encodeName(foreign) + "/BTOM\n\n");
    hxtest::writeFile(foreign + QStringLiteral("/SavedResults.txt"), "an earlier program's results");
    QSignalSpy requests(getApp()->getMainMenu(), SIGNAL(shootLoadResultsSignal(QString, QString)));
    EXPECT_EQ(open(foreign), HXS_NO_PROBLEM);
    EXPECT_FALSE(CHXPreference::isSequenceLoading(nullptr));
    EXPECT_EQ(getApp()->getWorkSpace()->getSequenceWindowCount(), nWindows) << "an empty sequence window opened";
    EXPECT_EQ(sequences().size(), nSequences);
    EXPECT_EQ(requests.count(), 0) << "results were asked for a sequence that did not open";
    EXPECT_TRUE(QFile::exists(foreign + QStringLiteral("/SavedResults.txt")))
        << "a sequence that did not open tidied its folder";

    const QString mixed = sequence(QStringLiteral("SEQMIX"), 2);
    const QString strSecond = mixed + QStringLiteral("/SEQMIX02");
    ASSERT_TRUE(QDir(strSecond).removeRecursively());
    ASSERT_NO_FATAL_FAILURE(writeForeignDicom(strSecond + QStringLiteral(".dcm")));
    EXPECT_EQ(open(mixed), HXS_NO_PROBLEM);
    ASSERT_EQ(sequences().size(), nSequences + 1);
    CHXSSequenceDataset* seq = sequences().last();
    ASSERT_EQ(seq->getDatasetCount(), 1);
    EXPECT_EQ(seq->getDataset(0)->getClickNumber(), QStringLiteral("SEQMIX01"));
    EXPECT_FALSE(seq->getSequenceLoadSuccess()) << "a member was left out";
    EXPECT_EQ(getApp()->getWorkSpace()->getSequenceWindowCount(), nWindows + 1);
}

TEST_F(SequenceLoad, MissingMemberAndEmptySequence_Statuses)
{
    // The middle click's folder is gone: the load ends there with the status of a missing file
    // (the caller shows its message), the loading mark is cleared, and the click before it stays
    // in its window; the sequence is not completed, so the program hears nothing of it, and it is
    // marked as not completely loaded.
    const QString folder = sequence(QStringLiteral("SEQLOADB"), 3);
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/SEQLOADB02/ClickInfo.txt")));
    apptest::LogCapture log;
    QSignalSpy added(getApp(), SIGNAL(sequenceAdded(CHXSSequenceDataset*)));
    QSignalSpy changed(getApp(), SIGNAL(sequenceChanged(CHXSSequenceDataset*)));
    EXPECT_EQ(open(folder), HXS_FILE_NOT_FOUND);
    EXPECT_FALSE(CHXPreference::isSequenceLoading(nullptr));
    ASSERT_EQ(sequences().size(), 1);
    CHXSSequenceDataset* seq = sequences().first();
    ASSERT_EQ(seq->getDatasetCount(), 1);
    EXPECT_EQ(seq->getDataset(0)->getClickNumber(), QStringLiteral("SEQLOADB01"));
    EXPECT_FALSE(seq->getSequenceLoadSuccess()) << "a sequence without one of its clicks is not completely loaded";
    ASSERT_NE(CHXSSequenceWindow::getSequenceWindow(seq), nullptr);
    CHXSSequenceView* view = CHXSSequenceWindow::getSequenceWindow(seq)->getSequenceView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getImageCount(), 1) << "the click before the missing one has its thumbnail";
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(log.messages(QStringLiteral("Error")).filter(QStringLiteral("Dataset file doesn't exist, unable to load")).size() == 1)
        << log.messages().join('\n').toStdString();

    // The first click missing: the same status, and nothing opens.
    const QString gone = sequence(QStringLiteral("SEQLOADD"), 2);
    for (const char* click : {"/SEQLOADD01/ClickInfo.txt", "/SEQLOADD02/ClickInfo.txt"})
        ASSERT_TRUE(QFile::remove(gone + QLatin1String(click)));
    EXPECT_EQ(open(gone), HXS_FILE_NOT_FOUND);
    EXPECT_FALSE(CHXPreference::isSequenceLoading(nullptr));
    EXPECT_EQ(sequences().size(), 1);
    EXPECT_EQ(getApp()->getWorkSpace()->getSequenceWindowCount(), 1);

    // A record that lists no acquisition and holds no 3D scene: nothing to open.
    const QString empty = sequence(QStringLiteral("SEQLOADC"), 0);
    const int before = sequences().size();
    EXPECT_EQ(open(empty), HXS_EMPTY_FILE);
    EXPECT_EQ(sequences().size(), before);
}

// The entries that Qt keeps for debugging tools: the hooks called as each QObject is made and
// destroyed.
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace {

/// No application object for the life of the holder: a main menu then finds no workspace, so a
/// sequence window cannot be made.
class WithoutApplication {
public:
    WithoutApplication()
        : m_pApp(getApp())
    {
        setApp(nullptr);
    }
    ~WithoutApplication() { setApp(m_pApp); }
    WithoutApplication(const WithoutApplication&) = delete;
    WithoutApplication& operator=(const WithoutApplication&) = delete;

private:
    CHXSApplication* m_pApp;
};

/// The QObjects made while the watch lives that are not destroyed yet, followed through the hooks
/// Qt calls as each QObject is made and destroyed, so that a test finds a sequence or a dataset
/// that a load made, and left, without holding it.
class MadeObjects {
public:
    MadeObjects()
    {
        Watch& w = watch();
        QMutexLocker lock(&w.mutex);
        if (w.bOn || qtHookData[kVersion] < 1 || qtHookData[kSize] <= kRemove)
            return;
        w.bOn = m_bWatching = true;
        w.living.clear();
        w.nAdd = qtHookData[kAdd];
        w.nRemove = qtHookData[kRemove];
        qtHookData[kAdd] = reinterpret_cast<quintptr>(&added);
        qtHookData[kRemove] = reinterpret_cast<quintptr>(&removed);
    }
    ~MadeObjects()
    {
        if (!m_bWatching)
            return;
        Watch& w = watch();
        QMutexLocker lock(&w.mutex);
        qtHookData[kAdd] = w.nAdd;
        qtHookData[kRemove] = w.nRemove;
        w.living.clear();
        w.bOn = false;
    }
    MadeObjects(const MadeObjects&) = delete;
    MadeObjects& operator=(const MadeObjects&) = delete;

    bool watching() const { return m_bWatching; }
    /// How many of the objects made since the watch began are of kind T and still live.
    template <typename T>
    int living() const
    {
        Watch& w = watch();
        QMutexLocker lock(&w.mutex);
        return static_cast<int>(std::count_if(w.living.cbegin(), w.living.cend(),
                                              [](QObject* pObject) { return qobject_cast<T*>(pObject) != nullptr; }));
    }

private:
    enum : int { kVersion = 0, kSize = 1, kAdd = 3, kRemove = 4 };
    using Hook = void (*)(QObject*);
    struct Watch {
        QMutex mutex;
        bool bOn = false;
        QSet<QObject*> living;
        quintptr nAdd = 0;
        quintptr nRemove = 0;
    };
    static Watch& watch()
    {
        static Watch* pWatch = new Watch; // never destroyed: a hook may still run at exit
        return *pWatch;
    }
    static void added(QObject* pObject)
    {
        Watch& w = watch();
        quintptr nNext = 0;
        {
            QMutexLocker lock(&w.mutex);
            w.living.insert(pObject);
            nNext = w.nAdd;
        }
        if (nNext)
            reinterpret_cast<Hook>(nNext)(pObject);
    }
    static void removed(QObject* pObject)
    {
        Watch& w = watch();
        quintptr nNext = 0;
        {
            QMutexLocker lock(&w.mutex);
            w.living.remove(pObject);
            nNext = w.nRemove;
        }
        if (nNext)
            reinterpret_cast<Hook>(nNext)(pObject);
    }

    bool m_bWatching = false;
};

/// A system temporary folder in which nothing can be made, even by root, for the life of the
/// holder (a folder that does not exist would not do: the temporary folder then falls back to the
/// file system's root).
class UnwritableTemporaryFolder {
public:
    UnwritableTemporaryFolder()
        : m_bHad(qEnvironmentVariableIsSet("TMPDIR"))
        , m_oPrevious(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", "/proc");
    }
    ~UnwritableTemporaryFolder()
    {
        if (m_bHad)
            qputenv("TMPDIR", m_oPrevious);
        else
            qunsetenv("TMPDIR");
    }
    UnwritableTemporaryFolder(const UnwritableTemporaryFolder&) = delete;
    UnwritableTemporaryFolder& operator=(const UnwritableTemporaryFolder&) = delete;

    /// Nothing can indeed be made there.
    static bool holds() { return !QTemporaryDir().isValid(); }

private:
    bool m_bHad;
    QByteArray m_oPrevious;
};

} // namespace

// The sequence window cannot be made (a main menu without the program's workspace), or a 3D-scene
// sequence's placeholder dataset cannot be made (a temporary folder that its image cannot be
// written into): the load ends with the status, logs it, and the sequence, which belongs to the
// load until its window exists, goes once with its placeholder: no sequence or dataset that the
// load made still lives, and there is no window, no registered sequence, no load marked as
// running. A sequence of acquisitions fails at its first member; a 3D-scene sequence at its window
// or at its placeholder, with the status's message.
TEST_F(SequenceLoad, SequenceWindowCannotBeMade_LoadFailsAndTheSequenceGoesOnce)
{
    const struct {
        const char* name;
        QString strFolder;
        bool bUnwritableTemporaryFolder;
        ESTATUS eStatus;
        int nWindowFailed;
        int nLoadFailed;
        bool bMessage;
    } cases[] = {
        {"acquisitions", sequence(QStringLiteral("SEQNOWIN"), 2), false, HXS_OUT_OF_MEMORY, 1, 0, false},
        {"3D scene", hxacqgen::write3DSceneSequence(m_oDir.path(), QStringLiteral("SceneNoWin")), false,
         HXS_OUT_OF_MEMORY, 1, 0, true},
        {"3D scene whose placeholder cannot be made",
         hxacqgen::write3DSceneSequence(m_oDir.path(), QStringLiteral("SceneNoTmp")), true, HXS_WRONG_INFORMATION, 0,
         1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.strFolder.isEmpty());
        const int nWindows = CHXSSequenceWindow::getSequenceDatasetWndMap().size();
        const int nSequences = sequences().size();
        apptest::LogCapture log;
        QString strText;
        if (c.bMessage)
            apptest::answerNextMessageBox(QMessageBox::Ok, &strText);
        ESTATUS eStatus = HXS_NO_PROBLEM;
        MadeObjects made;
        ASSERT_TRUE(made.watching());
        {
            WithoutApplication noApplication;
            std::unique_ptr<UnwritableTemporaryFolder> pUnwritable;
            if (c.bUnwritableTemporaryFolder) {
                pUnwritable = std::make_unique<UnwritableTemporaryFolder>();
                ASSERT_TRUE(UnwritableTemporaryFolder::holds());
            }
            CHXSMainMenu menu;
            eStatus = menu.loadSequenceContinuosly(c.strFolder + QStringLiteral("/SequenceInfo.txt"), false, nullptr);
        }
        EXPECT_EQ(eStatus, c.eStatus);
        EXPECT_EQ(made.living<CHXSSequenceDataset>(), 0) << "the sequence was left behind";
        EXPECT_EQ(made.living<CHXSDataset>(), 0) << "a dataset of the sequence was left behind";
        EXPECT_FALSE(CHXPreference::isSequenceLoading(nullptr));
        EXPECT_EQ(sequences().size(), nSequences);
        EXPECT_EQ(CHXSSequenceWindow::getSequenceDatasetWndMap().size(), nWindows);
        EXPECT_EQ(log.messages().filter(QStringLiteral("Creating sequence window failed..!")).size(), c.nWindowFailed)
            << log.messages().join('\n').toStdString();
        EXPECT_EQ(log.messages().filter(QStringLiteral("Loading dataset failed..!")).size(), c.nLoadFailed)
            << log.messages().join('\n').toStdString();
        EXPECT_EQ(!strText.isEmpty(), c.bMessage) << strText.toStdString();
    }
}

// An outside caller runs the loading phases through the application's relay, which never hands
// back a phase's status. A sequence whose window cannot be made stays alive through the caller's
// phases; at the end phase it goes with its placeholder dataset, asks for none of the results its
// record names and leaves its folder as it is. A sequence that got its window loads as File > Open
// loads it, and stays.
TEST_F(SequenceLoad, PhasesRelayedForAnOutsideCaller_ASequenceWithoutItsWindowGoesAtTheEndPhase)
{
    const struct {
        const char* name;
        QString strFolder;
        bool b3DScene;
        bool bWindow;
        int nMembers; ///< after the caller's dataset phases
    } cases[] = {{"acquisitions, no window", sequence(QStringLiteral("SEQRELA"), 2), false, false, 0},
                 {"3D scene, no window", hxacqgen::write3DSceneSequence(m_oDir.path(), QStringLiteral("SceneRelay")),
                  true, false, 1},
                 {"acquisitions with their window", sequence(QStringLiteral("SEQRELB"), 2), false, true, 2}};
    CHXSApplication* pApp = getApp();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.strFolder.isEmpty());
        appendToRecord(c.strFolder, "*** Restore Results:\t\r\nBTOM:\t" + QFile::encodeName(c.strFolder) + "/BTOM\n\n");
        hxtest::writeFile(c.strFolder + QStringLiteral("/SavedResults.txt"), "an earlier program's results");
        const QMap<QString, QByteArray> before = hxtest::folderDigests(c.strFolder);
        const int nWindows = CHXSSequenceWindow::getSequenceDatasetWndMap().size();
        const int nSequences = sequences().size();
        const QString strRecord = c.strFolder + QStringLiteral("/SequenceInfo.txt");
        QSignalSpy requests(pApp->getMainMenu(), SIGNAL(shootLoadResultsSignal(QString, QString)));
        MadeObjects made;
        ASSERT_TRUE(made.watching());

        QPointer<CHXSSequenceDataset> pSequence = new CHXSSequenceDataset();
        auto relay = [&](int nPhase, const QString& strPath) {
            return QMetaObject::invokeMethod(pApp, "onSignalDoSequenceLoading", Qt::DirectConnection,
                                             Q_ARG(int, nPhase), Q_ARG(QString, strPath),
                                             Q_ARG(CHXSSequenceDataset*, pSequence.data()),
                                             Q_ARG(downloaded_save_data*, static_cast<downloaded_save_data*>(nullptr)));
        };
        ASSERT_TRUE(relay(0, strRecord));
        ASSERT_FALSE(pSequence.isNull());
        QStringList lstPaths;
        if (c.b3DScene)
            lstPaths << QString();
        for (int i = 0; i < pSequence->getNumOfDatasets(); ++i)
            lstPaths << pSequence->getDatasetPath(i);
        ASSERT_EQ(lstPaths.size(), c.b3DScene ? 1 : 2);
        {
            std::unique_ptr<WithoutApplication> pNoApplication;
            if (!c.bWindow)
                pNoApplication = std::make_unique<WithoutApplication>();
            for (const QString& strPath : lstPaths) {
                ASSERT_TRUE(relay(1, strPath));
                ASSERT_FALSE(pSequence.isNull()) << "the sequence went before the caller's end phase";
            }
        }
        EXPECT_EQ(CHXSSequenceWindow::getSequenceWindow(pSequence.data()) != nullptr, c.bWindow);
        QList<QPointer<CHXSDataset>> lstMembers;
        for (CHXSDataset* pMember : pSequence->getDatasets())
            lstMembers << pMember;
        EXPECT_EQ(lstMembers.size(), c.nMembers);
        ASSERT_TRUE(relay(2, strRecord));

        EXPECT_FALSE(CHXPreference::isSequenceLoading(nullptr));
        if (c.bWindow) {
            ASSERT_FALSE(pSequence.isNull());
            EXPECT_EQ(pSequence->getDatasetCount(), 2);
            EXPECT_NE(CHXSSequenceWindow::getSequenceWindow(pSequence.data()), nullptr);
            EXPECT_TRUE(sequences().contains(pSequence.data()));
            EXPECT_EQ(requests.count(), 1);
            continue;
        }
        EXPECT_TRUE(pSequence.isNull()) << "the sequence without its window was left behind";
        for (const QPointer<CHXSDataset>& pMember : lstMembers)
            EXPECT_TRUE(pMember.isNull()) << "its placeholder dataset was left behind";
        EXPECT_EQ(made.living<CHXSSequenceDataset>(), 0);
        EXPECT_EQ(made.living<CHXSDataset>(), 0);
        EXPECT_EQ(requests.count(), 0) << "results were asked for a sequence that did not open";
        const QMap<QString, QByteArray> after = hxtest::folderDigests(c.strFolder);
        EXPECT_TRUE(after == before) << "the folder changed:\n" << hxtest::changedFiles(before, after);
        EXPECT_EQ(sequences().size(), nSequences);
        EXPECT_EQ(CHXSSequenceWindow::getSequenceDatasetWndMap().size(), nWindows);
    }
}

TEST_F(SequenceLoad, RestoreResultsSection_OneLoadRequestPerKey)
{
    const QString folder = sequence(QStringLiteral("SEQLOADD"), 1);
    appendToRecord(folder, "*** Restore Results:\t\r\nBTOM:\t" + QFile::encodeName(folder) + "/BTOM\nSPUM:\t"
                               + QFile::encodeName(folder) + "/SPUM\n\n");
    QSignalSpy requests(getApp()->getMainMenu(), SIGNAL(shootLoadResultsSignal(QString, QString)));
    ASSERT_EQ(open(folder), HXS_NO_PROBLEM);
    ASSERT_EQ(requests.count(), 2);
    EXPECT_EQ(requests.at(0).at(0).toString(), QStringLiteral("BTOM.txt"));
    EXPECT_EQ(requests.at(0).at(1).toString(), folder + QStringLiteral("/BTOM"));
    EXPECT_EQ(requests.at(1).at(0).toString(), QStringLiteral("SPUM.txt"));
}

TEST(SequenceRules, ProgressValues_BeforeEachDatasetThenTheLast)
{
    const struct {
        int datasets;
        QList<int> values;
    } cases[] = {
        {1, {0, 100}},
        {3, {0, 33, 67, 100}},
        {7, {0, 14, 29, 43, 57, 71, 86, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hxapp::sequenceProgressValues(c.datasets), c.values) << c.datasets << " datasets";
}

// Records that cannot be read: a sequence record that cannot be read logs "Loading dataset
// failed..!" beside the status the user is shown; a member whose record names no click is left
// out and the load counts as not successful.
TEST_F(SequenceLoad, UnreadableRecords_LoadingFailedLoggedAndMemberLeftOut)
{
    const QByteArray oGarbage("\x01\x02 not a record \xff\xfe\n*** \n:::\n", 28);
    // The sequence record itself.
    const QString folder = sequence(QStringLiteral("SEQBADA"), 2);
    const QString record = folder + QStringLiteral("/SequenceInfo.txt");
    {
        QFile file(record);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(oGarbage);
    }
    apptest::LogCapture log;
    const int before = sequences().size();
    EXPECT_NE(open(folder), HXS_NO_PROBLEM);
    EXPECT_EQ(sequences().size(), before);
    QStringList lines = log.messages();
    EXPECT_EQ(lines.filter(QStringLiteral("Loading dataset failed..!")), QStringList({QStringLiteral("Loading dataset failed..!")}))
        << lines.join('\n').toStdString();

    // The record of the second member: the first member opens, the second is left out.
    const QString members = sequence(QStringLiteral("SEQBADB"), 2);
    const QString member = members + QStringLiteral("/SEQBADB02/ClickInfo.txt");
    {
        QFile file(member);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(oGarbage);
    }
    EXPECT_EQ(open(members), HXS_NO_PROBLEM);
    ASSERT_EQ(sequences().size(), before + 1);
    EXPECT_EQ(sequences().last()->getDatasetCount(), 1);
    EXPECT_FALSE(sequences().last()->getSequenceLoadSuccess()) << "a member was left out";
}

// A member whose record names it but holds nothing else cannot be loaded: the log says that
// loading the dataset failed, in those words alone.
TEST_F(SequenceLoad, MemberRecordWithItsNameAlone_LoadingDatasetFailedLogged)
{
    const QString members = sequence(QStringLiteral("SEQBADC"), 2);
    {
        QFile file(members + QStringLiteral("/SEQBADC02/ClickInfo.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("*** ClickNumber:\tSEQBADC02\n");
    }
    apptest::LogCapture log;
    const int nStatus = open(members);
    const QStringList lines = log.messages();
    EXPECT_EQ(lines.filter(QStringLiteral("Loading dataset failed")), QStringList({QStringLiteral("Loading dataset failed..!")}))
        << nStatus << "\n" << lines.join('\n').toStdString();
    apptest::closeAllDataWindows();
}

TEST_F(SequenceLoad, OverrideOfLoadTimeColours_SequenceTakesTheDefaultColourBar)
{
    ColourDefaults restore;
    SDefaultColorbar bar;
    bar.m_nLuminTableType = 5;
    bar.m_bLuminTableReverse = false;
    bar.m_nFluorTableType = 6;
    bar.m_bFluorTableReverse = true;
    CHXPreference::setDefaultColorBar(bar);
    CHXPreference::setOverrideLoadTimeColorSettings(true);

    const struct {
        const char* name;
        bool fluorescent;
        int table;
        bool reversed;
    } cases[] = {{"SEQCOLL", false, 5, false}, {"SEQCOLF", true, 6, true}};
    for (const auto& c : cases) {
        const QString folder = sequence(QString::fromLatin1(c.name), 2, c.fluorescent);
        ASSERT_EQ(open(folder), HXS_NO_PROBLEM) << c.name;
        CHXSSequenceDataset* seq = CHXSSequenceDataset::getSequenceDataset(QString::fromLatin1(c.name));
        ASSERT_NE(seq, nullptr) << c.name;
        EXPECT_EQ(seq->isFluorescentSequence(), c.fluorescent) << c.name;
        EXPECT_EQ(seq->getImageAdjust()->nColorTable, c.table) << c.name;
        EXPECT_EQ(seq->getImageAdjust()->bReverse, c.reversed) << c.name;
        EXPECT_EQ(seq->getImageAdjust()->nBinning, 4) << c.name;
        apptest::closeAllDataWindows();
    }
}

TEST_F(SequenceLoad, FluorescentMembers_SequenceOpensInTheirEfficiencyUnit)
{
    const QString folder = sequence(QStringLiteral("SEQFLU"), 2, true);
    ASSERT_EQ(open(folder), HXS_NO_PROBLEM);
    CHXSSequenceDataset* seq = CHXSSequenceDataset::getSequenceDataset(QStringLiteral("SEQFLU"));
    ASSERT_NE(seq, nullptr);
    CHXSSequenceWindow* window = CHXSSequenceWindow::getSequenceWindow(seq);
    ASSERT_NE(window, nullptr);
    const QString expected = seq->isTransFluorescentSequence() && window->checkUnitsTypes(QStringLiteral("NTF Efficiency"))
                                 ? QStringLiteral("NTF Efficiency")
                                 : QStringLiteral("Radiant Efficiency");
    ASSERT_TRUE(window->checkUnitsTypes(expected)) << "the window offers the efficiency unit";
    EXPECT_EQ(window->getUnitsType(), expected);
}

TEST_F(SequenceLoad, MembersState_MirrorMaskFlagAndRoiPropertiesLists)
{
    CHXSROIPropertiesDlg* properties = getApp()->getRoiPropertiesWnd();
    ASSERT_NE(properties, nullptr);
    const struct {
        const char* name;
        int masks; // members whose folder holds the mirror photo mask
        bool flag;
    } cases[] = {{"SEQMSKA", 2, true}, {"SEQMSKB", 1, false}, {"SEQMSKC", 0, false}};
    for (const auto& c : cases) {
        const QString strName = QString::fromLatin1(c.name);
        const QString folder = sequence(strName, 2);
        for (int i = 1; i <= c.masks; ++i) {
            const QDir member(folder + QLatin1Char('/') + strName + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
            const QStringList tiffs = member.entryList({QStringLiteral("*.tif"), QStringLiteral("*.TIF")}, QDir::Files);
            ASSERT_FALSE(tiffs.isEmpty()) << member.path().toStdString();
            ASSERT_TRUE(QFile::copy(member.filePath(tiffs.first()), member.filePath(QStringLiteral("MirrorROIPhotoMask.TIF"))));
        }
        ASSERT_EQ(open(folder), HXS_NO_PROBLEM) << c.name;
        CHXSSequenceDataset* seq = CHXSSequenceDataset::getSequenceDataset(strName);
        ASSERT_NE(seq, nullptr) << c.name;
        EXPECT_EQ(seq->getToolInfo()->getRoiToolsControl()->bPhotoMask, c.flag) << c.name;
        // The ROI properties window lists the clicks of the sequence just opened.
        QStringList listed;
        for (int i = 0; i < properties->m_pSubROIClickNo->count(); ++i)
            listed << properties->m_pSubROIClickNo->itemText(i);
        EXPECT_TRUE(listed.contains(strName + QStringLiteral("02"))) << listed.join(',').toStdString();
        apptest::closeAllDataWindows();
    }
}

// Binning chosen in the sequence window: the thumbnails show the binned members, and the common
// automatic range spans their binned spots, whose pixels sum far beyond one camera pixel's full
// scale.
TEST_F(SequenceLoad, SequenceBinning_ThumbnailsAndCommonRangeFollowTheBinnedSpots)
{
    const QString folder = sequence(QStringLiteral("SEQBIN"), 2, false, 64);
    ASSERT_EQ(open(folder), HXS_NO_PROBLEM);
    CHXSSequenceDataset* seq = CHXSSequenceDataset::getSequenceDataset(QStringLiteral("SEQBIN"));
    ASSERT_NE(seq, nullptr);
    CHXSSequenceWindow* window = CHXSSequenceWindow::getSequenceWindow(seq);
    ASSERT_NE(window, nullptr);
    for (int nBinning : {4, 8}) {
        window->onBinningValueChanged(nBinning);
        double dBrightest = 0.0;
        for (CHXSDataset* member : seq->getDatasets())
            dBrightest = std::max(dBrightest, member->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT)->Max());
        ASSERT_GT(dBrightest, 65000.0) << nBinning;
        const SImageAdjust* adjust = seq->getImageAdjust();
        EXPECT_LT(adjust->dScaleMin, adjust->dScaleMax) << nBinning;
        EXPECT_GE(adjust->dScaleMax, 0.5 * dBrightest) << nBinning << ": the common range stops far below the spots";
        EXPECT_LE(adjust->dScaleMax, dBrightest * 1.0001) << nBinning;
    }
}

namespace {

/// What a sequence window shows of its colour scale: the unit, the limits of the adjust palette's
/// Color Scale boxes, the lines of the colour bar's scale text and each thumbnail's range.
struct ShownScale {
    QString strUnit;
    double dMin = 0.0;
    double dMax = 0.0;
    QStringList lstColourBar;
    QList<QPair<double, double>> lstThumbnails;
};

ShownScale shownScale(CHXSSequenceWindow* pWindow)
{
    ShownScale o;
    o.strUnit = pWindow->getUnitsType();
    CHXSAdjustPalette* pPalette = getApp()->getToolPalette()->getImageAdjustPalette();
    o.dMin = pPalette->minSpinBox()->value();
    o.dMax = pPalette->maxSpinBox()->value();
    CHXSSequenceView* pView = pWindow->getSequenceView();
    if (!pView->textTags().isEmpty() && pView->textTags().first())
        o.lstColourBar = pView->textTags().first()->m_lstLines;
    for (int i = 0; i < pView->getImageCount(); ++i) {
        tagSThumbnailImage* pRecord = pView->getThumbnailImage(i);
        CILImage* pImage = pRecord ? pRecord->pImage : nullptr;
        if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pImage))
            pImage = pOverlay->getForegroundImage();
        if (pImage && pImage->getPalette())
            o.lstThumbnails << qMakePair(pImage->getPalette()->GetImageMin(), pImage->getPalette()->GetImageMax());
    }
    return o;
}

void expectSameScale(const ShownScale& oReopened, const ShownScale& oFresh)
{
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-5 * std::max(std::abs(a), std::abs(b)); };
    EXPECT_EQ(oReopened.strUnit, oFresh.strUnit);
    EXPECT_TRUE(near(oReopened.dMin, oFresh.dMin) && near(oReopened.dMax, oFresh.dMax))
        << "Color Scale " << oReopened.dMin << " ... " << oReopened.dMax << ", a fresh switch gives " << oFresh.dMin
        << " ... " << oFresh.dMax;
    EXPECT_EQ(oReopened.lstColourBar, oFresh.lstColourBar) << oReopened.lstColourBar.join(" | ").toStdString();
    ASSERT_EQ(oReopened.lstThumbnails.size(), oFresh.lstThumbnails.size());
    for (int i = 0; i < oFresh.lstThumbnails.size(); ++i)
        EXPECT_TRUE(near(oReopened.lstThumbnails.at(i).first, oFresh.lstThumbnails.at(i).first)
                    && near(oReopened.lstThumbnails.at(i).second, oFresh.lstThumbnails.at(i).second))
            << "thumbnail " << i << ": " << oReopened.lstThumbnails.at(i).first << " ... "
            << oReopened.lstThumbnails.at(i).second << ", a fresh switch gives " << oFresh.lstThumbnails.at(i).first
            << " ... " << oFresh.lstThumbnails.at(i).second;
}

} // namespace

// A sequence saved in a unit (chosen in the window's Units box, then File > Save) and opened again
// shows the colour scale that a fresh switch to that unit gives: palette limits, colour bar and
// thumbnails in that unit.
TEST_F(SequenceLoad, SavedInAUnit_ReopensWithTheColourScaleOfThatUnit)
{
    const struct {
        const char* name;
        bool fluorescent;
        const char* unit;
    } cases[] = {{"SEQUNC", false, "Counts"},
                 {"SEQUNR", false, "Radiance (Photons)"},
                 {"SEQUNE", true, "Radiant Efficiency"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        const QString folder = sequence(QString::fromLatin1(c.name), 3, c.fluorescent, 64);
        const QString record = folder + QStringLiteral("/SequenceInfo.txt");
        CHXSSequenceWindow* pWindow = apptest::openSequenceWindow(record);
        ASSERT_NE(pWindow, nullptr);
        ASSERT_TRUE(apptest::chooseEntry(pWindow->getUnitsComboBox(), QString::fromLatin1(c.unit)));
        const ShownScale oFresh = shownScale(pWindow);
        ASSERT_EQ(oFresh.strUnit, QString::fromLatin1(c.unit));
        ASSERT_LT(oFresh.dMin, oFresh.dMax);
        ASSERT_EQ(oFresh.lstThumbnails.size(), 3);

        // Labels edited for the whole sequence (Edit > Image Labels, applied to the sequence, marks
        // the sequence and its members modified), saved with the members, and closed.
        pWindow->getSequenceDataset()->setModified(true);
        for (CHXSDataset* pMember : pWindow->getSequenceDataset()->getDatasets())
            pMember->setModified(true);
        ASSERT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), "save", Qt::DirectConnection));
        ASSERT_FALSE(pWindow->getSequenceDataset()->isModified());
        apptest::closeAllDataWindows();

        pWindow = apptest::openSequenceWindow(record);
        ASSERT_NE(pWindow, nullptr);
        expectSameScale(shownScale(pWindow), oFresh);
        apptest::closeAllDataWindows();
    }
}

// The result files and folders that earlier versions kept in a sequence folder are removed when
// the sequence opens, each with its log entry. A link among them is removed as a link: what it
// leads to, outside the sequence folder, stays. A folder that still holds a sub-folder loses its
// files and stays, and the log says it could not be removed.
TEST_F(SequenceLoad, ObsoleteResults_RemovedWithTheirEntries_LinksRemovedNotFollowed)
{
    QTemporaryDir outside;
    const QString strOutsideFile = outside.path() + QStringLiteral("/results.txt");
    const QString strOutsideFolder = outside.path() + QStringLiteral("/Results");
    hxtest::writeFile(strOutsideFile, "the user's own file");
    hxtest::writeFile(strOutsideFolder + QStringLiteral("/a.xml"), "the user's own result");
    const QString folder = sequence(QStringLiteral("SEQOBS"), 1);
    hxtest::writeFile(folder + QStringLiteral("/SavedResults.txt"), "earlier results");
    ASSERT_TRUE(QFile::link(strOutsideFile, folder + QStringLiteral("/SavedBTOMResults.txt")));
    ASSERT_TRUE(QFile::link(strOutsideFolder, folder + QStringLiteral("/SpImResults")));
    hxtest::writeFile(folder + QStringLiteral("/BTOMResults/old.xml"), "earlier result");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/BTOMResults/Sub")));

    apptest::LogCapture log;
    ASSERT_EQ(open(folder), HXS_NO_PROBLEM);
    for (const char* pszGone : {"/SavedResults.txt", "/SavedBTOMResults.txt", "/SpImResults", "/BTOMResults/old.xml"}) {
        const QFileInfo oInfo(folder + QLatin1String(pszGone));
        EXPECT_FALSE(oInfo.exists() || oInfo.isSymLink()) << pszGone;
    }
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/BTOMResults/Sub")).isDir());
    EXPECT_EQ(hxtest::readFile(strOutsideFile), QByteArray("the user's own file"));
    EXPECT_EQ(hxtest::readFile(strOutsideFolder + QStringLiteral("/a.xml")), QByteArray("the user's own result"));
    const QStringList lstInformation = log.messages(QStringLiteral("Information"));
    for (const char* pszEntry :
         {"Obsolete SpIm results file \"SavedResults.txt\", removed successfully from sequence folder.",
          "Obsolete BTOM results file \"SavedBTOMResults.txt\", removed successfully from sequence folder.",
          "Obsolete SpIm results folder \"SpImResults\", removed successfully from sequence folder."})
        EXPECT_TRUE(lstInformation.contains(QString::fromLatin1(pszEntry))) << pszEntry << "\n"
                                                                             << log.messages().join('\n').toStdString();
    EXPECT_TRUE(log.messages(QStringLiteral("Error"))
                    .contains(QStringLiteral(
                        "Obsolete BTOM results folder \"BTOMResults\", could not be removed from sequence folder.")))
        << log.messages().join('\n').toStdString();
}
