// The samples hxacqgen writes for a newcomer: its command line (usage, refusals), and each mode's
// output opened in the program as File > Open does: no warning in the activity log, the
// calibrated units offered, the radiance the camera record's coefficient gives, the multi-view
// sequence with its angles and the kinetic acquisition with its frames.

#include "AppTestSupport.h"

#include "HXAcquisitionGenerator.h"
#include "HXTomographyGenerator.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hximage/CILImage.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

namespace {

// The path is fixed at build time through HX_ACQGEN_PATH. A build without that macro gets an empty
// string, so the tests that launch the program assert a non-empty path first and fail there with a
// clear cause.
QString generatorPath()
{
#ifdef HX_ACQGEN_PATH
    return QStringLiteral(HX_ACQGEN_PATH);
#else
    return QString();
#endif
}

// The outcome of one generator run. The exit code stays -1 unless the program ended normally,
// which keeps a run that hung or crashed apart from the codes the tests expect: 0 for success, 1
// for a missing library, 2 for a refused command line.
struct GeneratorRun {
    int exitCode = -1;
    QString out;
    QString err;
};

/// The home folder of the generator's runs: a new empty one, as on a machine where Helvix never ran.
QString generatorHome()
{
    // Static, so one folder serves all runs in the test process and goes when the process ends.
    // What one run writes here is still there for later runs.
    static QTemporaryDir oHome;
    return oHome.path();
}

/// Runs the generator (\a strProgram, else the build's) in \a strFolder with generatorHome() as
/// its home and data folders.
GeneratorRun runGenerator(const QStringList& lstArguments, const QString& strFolder, const QString& strProgram = QString())
{
    QProcess oProcess;
    // The tests pass relative folders such as "out", and these resolve against this folder. The
    // path the generator prints can be relative too, so callers join it to the same folder before
    // they open the file.
    oProcess.setWorkingDirectory(strFolder);
    const QString strHome = generatorHome();
    // Start from the inherited environment so the program still finds what it needs to run, then
    // replace the folders alone. The XDG variables are set as well as HOME because a value
    // inherited from the machine would take precedence over the default derived from HOME.
    QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
    oEnvironment.insert(QStringLiteral("HOME"), strHome);
    oEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), strHome + QStringLiteral("/.local/share"));
    oEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), strHome + QStringLiteral("/.config"));
    oProcess.setProcessEnvironment(oEnvironment);
    oProcess.start(strProgram.isEmpty() ? generatorPath() : strProgram, lstArguments);
    GeneratorRun oRun;
    // waitForFinished is also false when the program could not be started, so a bad path ends here
    // as well, with exit code -1 and both texts empty. The second wait lets the killed process end
    // before oProcess is destroyed.
    if (!oProcess.waitForFinished(60000)) {
        oProcess.kill();
        oProcess.waitForFinished(5000);
        return oRun;
    }
    // After a crash exitCode() has no meaning, so -1 stands for it and cannot be mistaken for a
    // code the program chose.
    oRun.exitCode = oProcess.exitStatus() == QProcess::NormalExit ? oProcess.exitCode() : -1;
    oRun.out = QString::fromLocal8Bit(oProcess.readAllStandardOutput());
    oRun.err = QString::fromLocal8Bit(oProcess.readAllStandardError());
    return oRun;
}

// Fixture for the tests that open samples in the program. Open datasets and sequences are looked
// up application-wide, so windows are closed both before and after each test; otherwise a sample
// left by an earlier test could answer a lookup or spoil a count of loaded sequences.
class SampleGenerator : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        // A fatal failure in SetUp keeps the test body from running, so no test writes to an
        // invalid temporary folder.
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { apptest::closeAllDataWindows(); }

    /// Opens \a strRecord through File > Open's dispatch (no window shown) and returns the
    /// warnings and errors the load logged.
    QStringList openAndComplaints(const QString& strRecord)
    {
        // The capture must exist before the load starts, and the events are processed before it is
        // read, so messages from work the load queued count too. A failed load is only recorded as
        // a test failure; the complaints are still returned.
        apptest::LogCapture oLog;
        EXPECT_EQ(getApp()->getMainMenu()->loadFile(strRecord, false, nullptr), HXS_NO_PROBLEM) << strRecord.toStdString();
        QCoreApplication::processEvents();
        return oLog.messages(QStringLiteral("Warning")) + oLog.messages(QStringLiteral("Error"));
    }

    /// Writes the generated 32 x 32 acquisition \a pszClick (a fluorescent one when
    /// \a bFluorescent) and opens it, expecting no complaint; its dataset, null when it did not load.
    CHXSDataset* openGeneratedClick(const char* pszClick, bool bFluorescent)
    {
        hxacqgen::AcquisitionSpec oSpec;
        oSpec.strClickNumber = QLatin1String(pszClick);
        oSpec.nSize = 32;
        oSpec.bFluorescent = bFluorescent;
        const QString strFolder = hxacqgen::writeAcquisition(m_dir.path(), oSpec);
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // pointer. Hence the expectation, followed by an explicit return of null that the callers
        // assert on.
        EXPECT_FALSE(strFolder.isEmpty());
        if (strFolder.isEmpty())
            return nullptr;
        EXPECT_EQ(openAndComplaints(strFolder + QStringLiteral("/ClickInfo.txt")), QStringList());
        // The dataset is looked up by the same click number that was written, so a sample opened
        // under another number gives null here even if its load reported success.
        return CHXSDataset::getDataset(oSpec.strClickNumber);
    }

    // GoogleTest builds a new fixture object for each test, so every test starts with an empty
    // folder and names such as "out" can recur. The folder is removed after TearDown has closed
    // the windows that show its files.
    QTemporaryDir m_dir;
};

} // namespace

// Runs the generator twice: once from its build folder, where it finds its library, and once as a
// lone copy, where it must fail and say what it looked for.
TEST_F(SampleGenerator, Tomography_WhereHelvixNeverRan_ReadsTheBuildsLibraryOrNamesWhatIsMissing)
{
    ASSERT_FALSE(generatorPath().isEmpty());
    // The README's road on a new machine: the build's data library serves, and the user's folders
    // stay as they were.
    const GeneratorRun oRun = runGenerator({QStringLiteral("out"), QStringLiteral("--tomography"), QStringLiteral("Mouse1_SEQ")},
                                           m_dir.path());
    ASSERT_EQ(oRun.exitCode, 0) << oRun.err.toStdString();
    // The generator prints the record's path with a line end, which trimmed() removes. filePath()
    // joins a relative path to the test folder and leaves an absolute one as it is.
    const QFileInfo oRecord(QDir(m_dir.path()).filePath(oRun.out.trimmed()));
    EXPECT_EQ(oRecord.fileName(), QStringLiteral("SequenceInfo.txt"));
    EXPECT_TRUE(QFileInfo::exists(oRecord.path() + QStringLiteral("/surface.xmh"))) << oRecord.filePath().toStdString();
    // QDir::Hidden matters here, since the folders a program would create, .local and .config,
    // start with a dot and would otherwise go unseen. The home is shared by all runs of the
    // process, so this check holds only while no earlier run has written there, as the --truth run
    // of the command line test does.
    EXPECT_EQ(QDir(generatorHome()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
        << "the generator wrote into the user's folders";

    // A generator without the build's content folder beside it names the library it looked for.
    const QString strAlone = m_dir.path() + QStringLiteral("/alone/bin/hxacqgen");
    // QFile::copy does not create folders, so the target folder comes first. Only the executable
    // is copied, which leaves it without the content that lies beside the build's program.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(strAlone).path()));
    ASSERT_TRUE(QFile::copy(generatorPath(), strAlone));
    const GeneratorRun oAlone = runGenerator({QStringLiteral("out2"), QStringLiteral("--tomography"), QStringLiteral("Mouse1_SEQ")},
                                             m_dir.path(), strAlone);
    // A missing library is a failure at run time and gives 1, while a command line the generator
    // refuses gives 2.
    EXPECT_EQ(oAlone.exitCode, 1);
    EXPECT_TRUE(oAlone.err.contains(QLatin1String("Optical_Spectral.hxz")) && oAlone.err.contains(QLatin1String("does not exist")))
        << oAlone.err.toStdString();
}

TEST_F(SampleGenerator, TomographySamples_EachSequenceItsOwnClickNumbers_BothOpenUnrenamed)
{
    ASSERT_FALSE(generatorPath().isEmpty());
    // Two samples of each tomography kind, opened side by side as the README's roads do.
    const struct {
        const char* mode;
        const char* first;
        const char* second;
    } kinds[] = {{"--tomography", "Mouse1_SEQ", "Mouse2_SEQ"}, {"--fluorescence-tomography", "Slab1_SEQ", "Slab2_SEQ"}};
    // For each kind, two samples are generated, their click numbers compared, and then both are
    // opened together. Numbers shared between the two would make one sample's members collide with
    // the other's in the program.
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.mode);
        QStringList lstClicks[2];
        QStringList lstRecords;
        int n = 0;
        for (const char* pszName : {k.first, k.second}) {
            const GeneratorRun oRun = runGenerator({QStringLiteral("out"), QLatin1String(k.mode), QLatin1String(pszName)}, m_dir.path());
            ASSERT_EQ(oRun.exitCode, 0) << oRun.err.toStdString();
            const QString strRecord = QDir(m_dir.path()).filePath(oRun.out.trimmed());
            lstRecords << strRecord;
            // The subfolders of the sequence folder are its clicks, each named by its click
            // number. The XML folder is no click and is taken out of both lists below.
            lstClicks[n++] = QFileInfo(strRecord).dir().entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        }
        lstClicks[0].removeAll(QStringLiteral("XML"));
        lstClicks[1].removeAll(QStringLiteral("XML"));
        // With an empty list the loop below would compare nothing and the test would pass without
        // having checked a single number.
        ASSERT_FALSE(lstClicks[0].isEmpty());
        for (const QString& strClick : lstClicks[0])
            EXPECT_FALSE(lstClicks[1].contains(strClick)) << strClick.toStdString();
        // Both open through File > Open, each member under its own click number.
        for (int i = 0; i < 2; ++i) {
            // The first sequence stays open while the second loads, because only then can a clash
            // of click numbers show.
            ASSERT_EQ(getApp()->getMainMenu()->loadFile(lstRecords[i], false, nullptr), HXS_NO_PROBLEM);
            QCoreApplication::processEvents();
        }
        for (int i = 0; i < 2; ++i)
            for (const QString& strClick : lstClicks[i])
                if (CHXSDataset* pDataset = CHXSDataset::getDataset(strClick)) {
                    // Finding a dataset under the number is not enough: it must belong to the
                    // sequence whose folder it came from. For example, a click of the first sample
                    // that reports the second sample's folder fails the comparison below.
                    ASSERT_NE(pDataset->getSequenceDataset(), nullptr) << strClick.toStdString();
                    // Canonical paths on both sides, since the temporary folder may be reached
                    // through a symbolic link and the same folder would then be spelled in two
                    // ways.
                    EXPECT_EQ(QDir(pDataset->getSequenceDataset()->getSequenceInfoPath()).canonicalPath(),
                              QFileInfo(lstRecords[i]).dir().canonicalPath())
                        << strClick.toStdString();
                } else {
                    ADD_FAILURE() << strClick.toStdString() << " is not open under its own click number";
                }
        // The next kind starts with nothing open, so its lookups cannot find members of this one.
        apptest::closeAllDataWindows();
    }
}

TEST_F(SampleGenerator, SpectralSample_EveryClickCalibratesToRadiantEfficiencyWithoutAComplaint)
{
    ASSERT_FALSE(generatorPath().isEmpty());
    // The unmixing road's sample: the palette builds its cube in radiant efficiency, as it does
    // for real fluorescence data.
    const GeneratorRun oRun = runGenerator({QStringLiteral("out"), QStringLiteral("--spectral"), QStringLiteral("Spec3C"),
                                            QStringLiteral("--size"), QStringLiteral("16"), QStringLiteral("--channels"),
                                            QStringLiteral("4")},
                                           m_dir.path());
    ASSERT_EQ(oRun.exitCode, 0) << oRun.err.toStdString();
    const QString strRecord = QDir(m_dir.path()).filePath(oRun.out.trimmed());
    // Created before the load and read at the end of the test, so it also collects what the
    // calibrations in the loop log, not just what the load does.
    apptest::LogCapture oLog;
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(strRecord, false, nullptr), HXS_NO_PROBLEM) << strRecord.toStdString();
    QCoreApplication::processEvents();
    const QList<CHXSSequenceDataset*> lstSequences = CHXSSequenceDataset::loadedSequences();
    // Exactly one sequence can be expected because SetUp closed everything that was open. The 4
    // members checked next follow from --channels 4.
    ASSERT_EQ(lstSequences.size(), 1);
    ASSERT_EQ(lstSequences.first()->getDatasetCount(), 4);
    // Kept outside the loop over the clicks: the first lit pixel of the first click sets the
    // factor, and the pixels of all later clicks are measured against it. A factor that was even
    // within each click but differed between clicks would therefore fail.
    double dFirst = 0.0;
    for (CHXSDataset* pDataset : lstSequences.first()->getDatasets()) {
        ASSERT_NE(pDataset, nullptr);
        SCOPED_TRACE(pDataset->getClickNumber().toStdString());
        // The comparison is exact: the coefficient read back from the record must be the very
        // constant the generator uses, with nothing lost in writing it as text.
        EXPECT_EQ(HX_CanCalibrateIntensity(HXS_IMAGE_LUMINESCENT, pDataset), hxacqgen::kCalibrationCoefficient);
        CILImage oCounts, oEfficiency;
        ASSERT_EQ(pDataset->getCalibratedLuminImage(HXS_UNIT_COUNTS, &oCounts, QStringLiteral("test")), 0);
        ASSERT_EQ(pDataset->getCalibratedLuminImage(HXS_UNIT_RADIANT_EFFICIENCY, &oEfficiency, QStringLiteral("test")), 0);
        // The pixels are read below through float pointers, which is valid only once both images
        // hold floats.
        ASSERT_TRUE(oCounts.ChangeType(HXS_DT_FLOAT) && oEfficiency.ChangeType(HXS_DT_FLOAT));
        ASSERT_EQ(oCounts.getWidth(), oEfficiency.getWidth());
        // An even reference: every pixel's efficiency is its counts times one factor, the same
        // for every click.
        const auto* pC = static_cast<const float*>(oCounts.get_data());
        const auto* pE = static_cast<const float*>(oEfficiency.get_data());
        const size_t n = size_t(oCounts.getWidth()) * oCounts.getHeight();
        size_t nLit = 0;
        for (size_t i = 0; i < n; ++i) {
            // Dim pixels are left out: the factor divides by the counts, so zero would give no
            // usable number and small values an inexact one.
            if (pC[i] < 50.0f)
                continue;
            ++nLit;
            const double dFactor = double(pE[i]) / pC[i];
            if (dFirst == 0.0)
                dFirst = dFactor;
            // The tolerance is relative, one part in ten thousand. With a factor of 2000, for
            // example, a pixel may be off by 0.2.
            EXPECT_NEAR(dFactor, dFirst, 1e-4 * dFirst) << i;
        }
        // Without a lit pixel no factor was compared, so an all-dark image must not pass.
        EXPECT_GT(nLit, 0u);
    }
    EXPECT_GT(dFirst, 0.0);
    EXPECT_EQ(oLog.messages(QStringLiteral("Warning")) + oLog.messages(QStringLiteral("Error")), QStringList());
}

TEST_F(SampleGenerator, CommandLine_UsageOnHelpRefusalsExitTwoAndWriteNothing)
{
    ASSERT_FALSE(generatorPath().isEmpty());
    for (const char* pszHelp : {"--help", "-h"}) {
        const GeneratorRun oRun = runGenerator({QLatin1String(pszHelp)}, m_dir.path());
        EXPECT_EQ(oRun.exitCode, 0) << pszHelp;
        EXPECT_TRUE(oRun.out.startsWith(QLatin1String("usage: hxacqgen"))) << oRun.out.toStdString();
        EXPECT_TRUE(oRun.out.contains(QLatin1String("--kinetic"))) << oRun.out.toStdString();
    }
    // Each message is a fragment looked for in the error output, so the rest of the wording may
    // change. Cases with the same fragment reach one refusal by different ways: --size with no
    // value, with 4, which is too small, and with "big", which is no number. Others sit just
    // outside a limit, such as 1 view where 2 to 36 are allowed, or 1000 where a filter may be at
    // most 999.
    const struct {
        QStringList arguments;
        const char* message;
    } refusals[] = {
        {{}, "no parent folder"},
        {{QStringLiteral("-x")}, "must come first"},
        {{QStringLiteral("--size"), QStringLiteral("64")}, "must come first"},
        {{QStringLiteral("out"), QStringLiteral("--bogus")}, "unknown option --bogus"},
        {{QStringLiteral("out"), QStringLiteral("--size")}, "--size needs"},
        {{QStringLiteral("out"), QStringLiteral("--size"), QStringLiteral("4")}, "--size needs"},
        {{QStringLiteral("out"), QStringLiteral("--size"), QStringLiteral("big")}, "--size needs"},
        {{QStringLiteral("out"), QStringLiteral("--sequence"), QStringLiteral("S")}, "--sequence needs"},
        {{QStringLiteral("out"), QStringLiteral("--sequence"), QStringLiteral("-S"), QStringLiteral("2")},
         "must not be empty"},
        {{QStringLiteral("out"), QStringLiteral("--multiview"), QStringLiteral("M"), QStringLiteral("1")}, "2 to 36"},
        {{QStringLiteral("out"), QStringLiteral("--kinetic"), QStringLiteral("0")}, "--kinetic needs"},
        {{QStringLiteral("out"), QStringLiteral("--scene3d")}, "--scene3d needs"},
        {{QStringLiteral("out"), QStringLiteral("--scene3d"), QStringLiteral("a/b")}, "must not be empty"},
        {{QStringLiteral("out"), QStringLiteral("--kinetic"), QStringLiteral("3"), QStringLiteral("--sequence"),
          QStringLiteral("S"), QStringLiteral("2")},
         "choose one of"},
        {{QStringLiteral("out"), QStringLiteral("A1"), QStringLiteral("B2")}, "unexpected argument B2"},
        {{QStringLiteral("out"), QStringLiteral("--plate"), QStringLiteral("5")}, "columns of a plate type"},
        {{QStringLiteral("out"), QStringLiteral("--filters")}, "--filters needs"},
        {{QStringLiteral("out"), QStringLiteral("--filters"), QStringLiteral("560,1000")}, "between 400 and 999"},
        {{QStringLiteral("out"), QStringLiteral("--filters"), QStringLiteral("560,580")}, "one acquisition per filter"},
        {{QStringLiteral("out"), QStringLiteral("--sequence"), QStringLiteral("S"), QStringLiteral("3"),
          QStringLiteral("--filters"), QStringLiteral("560,580")},
         "one acquisition per filter"},
        {{QStringLiteral("out"), QStringLiteral("--fluorescence-tomography"), QStringLiteral("F"), QStringLiteral("--views"),
          QStringLiteral("2")},
         "1 or 3"},
        {{QStringLiteral("out"), QStringLiteral("--rawvolume")}, "--rawvolume needs a name"},
        {{QStringLiteral("out"), QStringLiteral("--rawvolume"), QStringLiteral("a/b")}, "--rawvolume needs a name"},
    };
    // All refusals run in the same folder, and the check that it is empty comes after the loop.
    // Calls that do write must therefore stay below that check.
    for (const auto& oCase : refusals) {
        const GeneratorRun oRun = runGenerator(oCase.arguments, m_dir.path());
        const std::string strCase = oCase.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(oRun.exitCode, 2) << strCase;
        EXPECT_TRUE(oRun.err.contains(QLatin1String(oCase.message))) << strCase << ": " << oRun.err.toStdString();
        // The usage text goes to the error output with a refusal, but to the standard output when
        // help was asked for.
        EXPECT_TRUE(oRun.err.contains(QLatin1String("usage: hxacqgen"))) << strCase;
    }
    // Nothing was written for any refusal: no folder named after an option either.
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(QLatin1Char(' ')).toStdString();

    // A good call prints the record to open.
    const GeneratorRun oRun = runGenerator({QStringLiteral("out"), QStringLiteral("GEN01"), QStringLiteral("--size"),
                                   QStringLiteral("16")},
                                  m_dir.path());
    EXPECT_EQ(oRun.exitCode, 0) << oRun.err.toStdString();
    // The printed path starts with the parent folder as it was typed, so a relative argument gives
    // a relative path.
    EXPECT_EQ(oRun.out.trimmed(), QStringLiteral("out/GEN01/ClickInfo.txt"));
    EXPECT_TRUE(QFileInfo::exists(m_dir.path() + QStringLiteral("/out/GEN01/ClickInfo.txt")));

    // A raw volume: its header, then 16-bit voxels; a second call leaves the file as it was.
    const QStringList raw{QStringLiteral("out"), QStringLiteral("--rawvolume"), QStringLiteral("Raw1"),
                          QStringLiteral("--size"), QStringLiteral("16"), QStringLiteral("--slices"), QStringLiteral("4")};
    const GeneratorRun oRaw = runGenerator(raw, m_dir.path());
    EXPECT_EQ(oRaw.exitCode, 0) << oRaw.err.toStdString();
    EXPECT_TRUE(oRaw.out.trimmed().endsWith(QLatin1String("out/Raw1/Raw1.raw"))) << oRaw.out.toStdString();
    const QString rawPath = m_dir.path() + QStringLiteral("/out/Raw1/Raw1.raw");
    // The expected header for --size 16 and --slices 4, byte for byte, with the form feed and line
    // feed that end it. The voxels follow directly.
    const QByteArray header("VolumeSize 16 16 4\nVoxelSize 16\nVolumeScale 0.5 0.5 0.5\nField Value Format u\n##\f\n");
    QFile oRawFile(rawPath);
    ASSERT_TRUE(oRawFile.open(QIODevice::ReadOnly));
    const QByteArray rawBytes = oRawFile.readAll();
    // Closed so that the same QFile can be opened again after the second call; reopening reads
    // from the start of the file.
    oRawFile.close();
    EXPECT_TRUE(rawBytes.startsWith(header)) << rawBytes.left(80).toStdString();
    // 16 x 16 x 4 voxels of 2 bytes make 2048 bytes after the header. An exact size rules out both
    // a cut-off volume and trailing data.
    EXPECT_EQ(rawBytes.size(), header.size() + 16 * 16 * 4 * 2);
    const GeneratorRun oAgain = runGenerator(raw, m_dir.path());
    // An existing volume is refused with the same code as a bad command line. The bytes are then
    // compared with those read before, since the message alone would not prove that the file was
    // left as it was.
    EXPECT_EQ(oAgain.exitCode, 2);
    EXPECT_TRUE(oAgain.err.contains(QLatin1String("exists already"))) << oAgain.err.toStdString();
    ASSERT_TRUE(oRawFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(oRawFile.readAll(), rawBytes);

    // A sequence through two emission filters: each member's filter with its passband entry. The
    // generator reads the tissue and the spectrum from the data library (the build's, where the
    // user has none).
    const GeneratorRun oFilters = runGenerator({QStringLiteral("out"), QStringLiteral("SPI"), QStringLiteral("--size"),
                                                QStringLiteral("16"), QStringLiteral("--sequence"), QStringLiteral("F2"),
                                                QStringLiteral("2"), QStringLiteral("--filters"), QStringLiteral("560,620")},
                                               m_dir.path());
    EXPECT_EQ(oFilters.exitCode, 0) << oFilters.err.toStdString();
    // Members are numbered from 1 behind the given click number, and the filters go to them in the
    // order listed: 560 to SPI_1 and 620 to SPI_2. Reading the second one shows that the list
    // advances.
    QFile oSecond(m_dir.path() + QStringLiteral("/out/F2/SPI_2/ClickInfo.txt"));
    ASSERT_TRUE(oSecond.open(QIODevice::ReadOnly));
    const QByteArray record = oSecond.readAll();
    EXPECT_TRUE(record.contains("Filter:\t620nm")) << record.toStdString();
    EXPECT_TRUE(record.contains("Spectral Imaging Filter 620nm:\t620,20,0.8")) << record.toStdString();
    // A generator without any library has no source to draw: it names the library it looked
    // for, and writes no sequence.
    const QString strAlone = m_dir.path() + QStringLiteral("/alone/bin/hxacqgen");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(strAlone).path()));
    // This lone copy has no content beside it, and the home folder the run is given holds no
    // library either, so neither source can serve.
    ASSERT_TRUE(QFile::copy(generatorPath(), strAlone));
    const GeneratorRun oNoLibrary = runGenerator({QStringLiteral("out"), QStringLiteral("SPI"), QStringLiteral("--sequence"),
                                                  QStringLiteral("F3"), QStringLiteral("2"), QStringLiteral("--filters"),
                                                  QStringLiteral("560,620")},
                                                 m_dir.path(), strAlone);
    EXPECT_EQ(oNoLibrary.exitCode, 1);
    EXPECT_TRUE(oNoLibrary.err.contains(QLatin1String("Optical_Spectral.hxz")) && oNoLibrary.err.contains(QLatin1String("does not exist")))
        << oNoLibrary.err.toStdString();
    // The library must be found missing before the sequence folder is made, or a failed run would
    // leave a partial sequence behind.
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + QStringLiteral("/out/F3")));

    // The truth of a spectral sequence: its spectrum library also in the user's library folder
    // that the unmixing palette's library window lists, the same bytes.
    const GeneratorRun oTruth = runGenerator({QStringLiteral("out"), QStringLiteral("--spectral"), QStringLiteral("Spec2"),
                                              QStringLiteral("--size"), QStringLiteral("16"), QStringLiteral("--channels"),
                                              QStringLiteral("4"), QStringLiteral("--truth"), QStringLiteral("out/truth")},
                                             m_dir.path());
    EXPECT_EQ(oTruth.exitCode, 0) << oTruth.err.toStdString();
    QFile oTruthLibrary(m_dir.path() + QStringLiteral("/out/truth/Spec2-truth.csv"));
    // This lies below the XDG_DATA_HOME that runGenerator sets, so the real user's library is not
    // touched. After this run the shared home folder is no longer empty.
    QFile oListed(generatorHome() + QStringLiteral("/.local/share/Morvane/database/Spum/Spec2-truth.csv"));
    ASSERT_TRUE(oTruthLibrary.open(QIODevice::ReadOnly));
    ASSERT_TRUE(oListed.open(QIODevice::ReadOnly));
    EXPECT_EQ(oListed.readAll(), oTruthLibrary.readAll());

    // A fluorescence tomography sequence with the mirrors' side views: the mirror keys in the
    // records, the views' matrices in the surface.
    const GeneratorRun oViews = runGenerator({QStringLiteral("out"), QStringLiteral("--fluorescence-tomography"),
                                              QStringLiteral("FT_SEQ"), QStringLiteral("--views"), QStringLiteral("3")},
                                             m_dir.path());
    EXPECT_EQ(oViews.exitCode, 0) << oViews.err.toStdString();
    EXPECT_TRUE(oViews.out.trimmed().endsWith(QLatin1String("out/FT_SEQ/SequenceInfo.txt"))) << oViews.out.toStdString();
    // The click folder's name is the first 11 characters of the generator's own prefix for this
    // sequence, followed by 140500. Calling sequenceClickPrefix keeps the test in step with how
    // the prefix is derived from the sequence name.
    QFile oClick(m_dir.path() + QStringLiteral("/out/FT_SEQ/")
                 + hxacqgen::sequenceClickPrefix(QStringLiteral("QTM"), QStringLiteral("FT_SEQ")).left(11)
                 + QStringLiteral("140500/ClickInfo.txt"));
    ASSERT_TRUE(oClick.open(QIODevice::ReadOnly));
    const QByteArray click = oClick.readAll();
    EXPECT_TRUE(click.contains("Side View Mirror Enabled:\tyes")) << click.toStdString();
    EXPECT_TRUE(click.contains("Mirror angle:\t70")) << click.toStdString();
    // The surface file is read into a bare sequence object, so the matrices are checked without
    // opening the sequence in the program.
    CHXSSequenceDataset oMatrices;
    ASSERT_TRUE(oMatrices.loadRegistrationMatrices(m_dir.path() + QStringLiteral("/out/FT_SEQ/surface.xmh")));
    // Three views give one matrix each, keyed by angle: the direct view at 0 and the mirrors at 70
    // to either side, which agrees with the mirror angle in the click record.
    EXPECT_EQ(oMatrices.getRegistrationMatrices().keys(), (QList<int>{-70, 0, 70}));
}

TEST_F(SampleGenerator, Acquisitions_OpenWithoutWarningsAndOfferTheCalibratedUnits)
{
    const QString& strCounts = PLConstants::strIntensityCalibrationValues[HXS_UNIT_COUNTS];
    const QString& strRadiance = PLConstants::strIntensityCalibrationValues[HXS_UNIT_RADIANCE];
    const struct {
        const char* click;
        bool fluorescent;
        // The fluorescent sample must offer the two efficiency units on top of those both kinds
        // have. The lists are compared as a whole, so a missing unit, an extra one or another
        // order fails.
        QStringList units;
    } cases[] = {
        {"SMPL20250101100000", false, {QStringLiteral("Counts"), QStringLiteral("Radiance (Photons)")}},
        {"SMPF20250101100000", true,
         {QStringLiteral("Counts"), QStringLiteral("Radiance (Photons)"), QStringLiteral("Radiant Efficiency"),
          QStringLiteral("Efficiency")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click);
        CHXSDataset* pDataset = openGeneratedClick(c.click, c.fluorescent);
        ASSERT_NE(pDataset, nullptr);
        QStringList lstUnits = pDataset->getApplicableConvUnits();
        // Blanks around a unit's name do not matter here, only the name itself.
        for (QString& strUnit : lstUnits)
            strUnit = strUnit.trimmed();
        EXPECT_EQ(lstUnits, c.units);
        // One count is the coefficient in radiance: exposure 1 s, binning 1.
        EXPECT_DOUBLE_EQ(HX_getIntensityCalibrationRatio(HXS_IMAGE_LUMINESCENT, pDataset, strCounts, strRadiance),
                         hxacqgen::kCalibrationCoefficient);
    }
}

TEST_F(SampleGenerator, MultiViewAndKinetic_OpenWithTheirViewsAndFrames)
{
    // One spec serves both halves of the test: only the click number is changed for the kinetic
    // acquisition, which keeps the size of 16.
    hxacqgen::AcquisitionSpec oSpec;
    oSpec.strClickNumber = QStringLiteral("SMPMV");
    oSpec.nSize = 16;
    const QString strSequence = hxacqgen::writeMultiViewSequence(m_dir.path(), QStringLiteral("Turn"), oSpec, 4);
    ASSERT_FALSE(strSequence.isEmpty());
    // A single view is refused with an empty path, the same lower limit of 2 that the command line
    // has.
    EXPECT_TRUE(hxacqgen::writeMultiViewSequence(m_dir.path(), QStringLiteral("One"), oSpec, 1).isEmpty());
    EXPECT_EQ(openAndComplaints(strSequence + QStringLiteral("/SequenceInfo.txt")), QStringList());
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(QStringLiteral("Turn"));
    ASSERT_NE(pSequence, nullptr);
    EXPECT_EQ(pSequence->getDatasets().size(), 4);
    EXPECT_TRUE(pSequence->isMultiViewSequence());
    QStringList lstAngles;
    for (CHXSDataset* pView : pSequence->getDatasets()) {
        CPLSection* pLumin = (*pView->getClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION];
        ASSERT_NE(pLumin, nullptr);
        // The angle is read from each click's own record, so the check covers what was written and
        // does not depend on how the program arranges the views.
        lstAngles << (*pLumin)[QStringLiteral("Imaging Angle")];
    }
    // Four views over a full turn lie 360 / 4 = 90 degrees apart. The angles are sorted as text,
    // not as numbers, which is why 90 comes last in the expected list: "9" sorts after "2".
    lstAngles.sort();
    EXPECT_EQ(lstAngles, (QStringList{QStringLiteral("0"), QStringLiteral("180"), QStringLiteral("270"), QStringLiteral("90")}));

    oSpec.strClickNumber = QStringLiteral("SMPKIN");
    const QString strKinetic = hxacqgen::writeKineticAcquisition(m_dir.path(), oSpec, 5);
    // A kinetic acquisition is a single DICOM file named after the click and placed directly in
    // the parent folder, not a click folder with a ClickInfo.txt.
    ASSERT_EQ(strKinetic, m_dir.path() + QStringLiteral("/SMPKIN.dcm"));
    EXPECT_EQ(openAndComplaints(strKinetic), QStringList());
    CHXSDataset* pKinetic = CHXSDataset::getDataset(QStringLiteral("SMPKIN"));
    ASSERT_NE(pKinetic, nullptr);
    EXPECT_TRUE(pKinetic->IsKineticData());
    EXPECT_EQ(pKinetic->getTotalLuminKineticFrames(true), 5);
}

// A scene record holds no clicks, so the checks go through the sequence and its window and not
// through a dataset.
TEST_F(SampleGenerator, Scene3D_TheRecordOpensAsAnEmpty3DSceneSequence)
{
    ASSERT_FALSE(generatorPath().isEmpty());
    const GeneratorRun oRun = runGenerator({QStringLiteral("out"), QStringLiteral("--scene3d"), QStringLiteral("SMP3D")},
                                           m_dir.path());
    EXPECT_EQ(oRun.exitCode, 0) << oRun.err.toStdString();
    ASSERT_EQ(oRun.out.trimmed(), QStringLiteral("out/SMP3D/SequenceInfo.txt"));
    EXPECT_EQ(openAndComplaints(m_dir.path() + QStringLiteral("/out/SMP3D/SequenceInfo.txt")), QStringList());
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(QStringLiteral("SMP3D"));
    ASSERT_NE(pSequence, nullptr);
    EXPECT_TRUE(pSequence->is3DSceneOnlySequence());
    // The window must exist although the record was opened without showing one.
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    ASSERT_NE(pWindow, nullptr);
    EXPECT_TRUE(pWindow->is3DSceneOnlySequence());
    EXPECT_NE(pWindow->get3DMesh(), nullptr) << "a surface can be imported into it";
}

// Reads the written records directly with CPLClickInfo and opens nothing in the program, so it
// needs no fixture and no program windows. The first half sets each key, the second shows what the
// defaults write.
TEST(SampleGeneratorKeys, ImageToolKeys_BinningFieldExposureLevelReferenceAndUnit_ReadBackFromTheRecords)
{
    QTemporaryDir dir;
    hxacqgen::AcquisitionSpec spec;
    spec.bFluorescent = true;
    spec.nBinning = 2;
    spec.strFieldOfView = QStringLiteral("6.5");
    spec.dExposure = 2.5;
    spec.strFluorescenceLevel = QStringLiteral("High");
    spec.bFluorescentReference = false;
    hxacqgen::SequenceSpec sequence;
    sequence.strGraphUnit = QStringLiteral("Radiance (Photons)");
    // The spec keeps its default click number, and the click folder is named by it, so the paths
    // below are built from spec.strClickNumber.
    const QString folder = hxacqgen::writeSequence(dir.path(), QStringLiteral("ABC_SEQ"), {spec}, sequence);
    ASSERT_FALSE(folder.isEmpty());

    CPLClickInfo record;
    ASSERT_EQ(record.loadClickInfo(folder + QLatin1Char('/') + spec.strClickNumber + QStringLiteral("/ClickInfo.txt"), false),
              HXS_NO_PROBLEM);
    // Reads one key of the click record as text. The result of getValue is not looked at; the
    // comparison with the expected text does the checking, which works because no expected value
    // is empty.
    const auto value = [&record](const char* section, const char* key) {
        QString text;
        record.getValue(QLatin1String(section), QLatin1String(key), &text);
        return text;
    };
    EXPECT_EQ(value("luminescent image", "Binning Factor"), QStringLiteral("2"));
    // Binning applies to the luminescent image alone: with 2 asked for, the photograph stays at 1.
    // The field of view checked next is common to both images.
    EXPECT_EQ(value("photographic image", "Binning Factor"), QStringLiteral("1"));
    EXPECT_EQ(value("luminescent image", "Field of View"), QStringLiteral("6.5"));
    EXPECT_EQ(value("photographic image", "Field of View"), QStringLiteral("6.5"));
    EXPECT_EQ(value("luminescent image", "Luminescent Exposure (Seconds)"), QStringLiteral("2.5"));
    EXPECT_EQ(value("luminescent image", "Fluorescence level string"), QStringLiteral("High"));
    EXPECT_FALSE(record.isSectionPresent(QStringLiteral("fluorescent reference image")));
    // Switching the reference off must drop both the section and its image file, so that the
    // record and the folder agree.
    EXPECT_FALSE(QFile::exists(folder + QLatin1Char('/') + spec.strClickNumber + QStringLiteral("/flreference.tif")));

    CPLClickInfo sequenceRecord;
    ASSERT_EQ(sequenceRecord.loadClickInfo(folder + QStringLiteral("/SequenceInfo.txt"), false), HXS_NO_PROBLEM);
    QString unit;
    // The unit's key is taken by its position in the program's own table of graph keys, so
    // reordering that table would make this read another key.
    sequenceRecord.getValue(PLConstants::GRAPHCONTROLS_SECTION_KEY, PLConstants::strSeqGraphSectionKeys[8], &unit);
    EXPECT_EQ(unit, QStringLiteral("Radiance (Photons)"));

    // The defaults leave the sequence without a unit and a fluorescent click with its reference.
    hxacqgen::AcquisitionSpec plain;
    plain.bFluorescent = true;
    // No sequence spec is passed, so its defaults apply; a second sequence name keeps this output
    // apart from the first.
    const QString second = hxacqgen::writeSequence(dir.path(), QStringLiteral("DEF_SEQ"), {plain});
    CPLClickInfo plainRecord;
    ASSERT_EQ(plainRecord.loadClickInfo(second + QLatin1Char('/') + plain.strClickNumber + QStringLiteral("/ClickInfo.txt"), false),
              HXS_NO_PROBLEM);
    EXPECT_TRUE(plainRecord.isSectionPresent(QStringLiteral("fluorescent reference image")));
    CPLClickInfo plainSequence;
    ASSERT_EQ(plainSequence.loadClickInfo(second + QStringLiteral("/SequenceInfo.txt"), false), HXS_NO_PROBLEM);
    // Without a unit the whole section is left out, not written with an empty value.
    EXPECT_FALSE(plainSequence.isSectionPresent(PLConstants::GRAPHCONTROLS_SECTION_KEY));
}

// A sample calibrates as real data does: the read-bias-only image makes background subtraction
// and then the flat field available in counts, the calibrated units run both, and the light sits
// on a dark background, so that the automatic range starts above the background and the overlay
// shows the photograph around the spot.
TEST_F(SampleGenerator, Acquisitions_CalibratedUnitsSubtractTheReadBias)
{
    // Each kind is checked in its own calibrated unit, radiance for the luminescent click and
    // radiant efficiency for the fluorescent one.
    const struct {
        const char* click;
        bool fluorescent;
        tag_edisplayunit unit;
    } cases[] = {{"SMBL20250101100000", false, HXS_UNIT_RADIANCE}, {"SMBF20250101100000", true, HXS_UNIT_RADIANT_EFFICIENCY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click);
        CHXSDataset* pDataset = openGeneratedClick(c.click, c.fluorescent);
        ASSERT_NE(pDataset, nullptr);
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
        ASSERT_NE(pWindow, nullptr);
        // Starts at a value that is not expected, so the 0 checked below can only come from the
        // call.
        int nKind = -1;
        EXPECT_TRUE(pDataset->isBackgroundImagePresent(&nKind));
        EXPECT_EQ(nKind, 0) << "the read-bias-only image is the background";

        // Counts come first because this step is about the subtraction being on offer, before a
        // calibrated unit applies it. The status is refreshed explicitly after the unit change has
        // been processed, and the flag is read after that.
        pWindow->changeImageWindowUnit(HXS_UNIT_COUNTS);
        QCoreApplication::processEvents();
        pDataset->updateCorrectionStatusForActiveImage();
        EXPECT_TRUE(pDataset->getToolInfo()->getCorrection()->bBackgroundEnabled);

        pWindow->changeImageWindowUnit(c.unit);
        QCoreApplication::processEvents();
        // Fatal, because the correction and pixel checks below mean nothing if the window stayed
        // in counts.
        ASSERT_EQ(pDataset->getUnit(), c.unit);
        EXPECT_TRUE(pDataset->isLuminBackgroundSubtracted());
        EXPECT_TRUE(pDataset->isLuminFlatFieldCorrected());
        CILImage* pWorking = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        ASSERT_NE(pWorking, nullptr);
        // Work on a copy: converting the working image itself would change the image whose palette
        // is read further down.
        CILImage oPixels(*pWorking);
        ASSERT_TRUE(oPixels.ChangeType(HXS_DT_FLOAT));
        const auto* p = static_cast<const float*>(oPixels.get_data());
        const float fCorner = p[0];
        // The sample is 32 pixels wide, so row 16, column 16 is index 16 * 32 + 16 = 528, the
        // middle where the light is. Index 0 is the corner, which shows background only. Another
        // size in openGeneratedClick needs another index here.
        const float fCentre = p[16 * 32 + 16];
        ASSERT_GT(fCentre, 0.0f);
        // The corner must lie within a thousandth of the centre: with 5000 at the centre it has to
        // stay below 5. The absolute value is taken because subtraction can leave the corner
        // slightly negative.
        EXPECT_LT(std::abs(fCorner), 1e-3f * fCentre) << "the read bias stayed in the background";
        // The display range must start above the corner's value. Background pixels then fall below
        // the range, which lets the photograph show through there.
        EXPECT_GT(pWorking->getPalette()->GetImageMin(), fCorner) << "the overlay covers the whole photograph";
        // Closed after each case so the second sample is opened and measured with no window of the
        // first left; the pointers taken above are not used past this point.
        apptest::closeAllDataWindows();
    }
}
