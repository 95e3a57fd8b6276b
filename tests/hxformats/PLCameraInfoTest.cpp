/*
 * Runs CPLCameraInfo over real folders: a description is loaded, accepted extension files from
 * "config" are joined to its text, a filter-wheel file from "emfilters" adds its entries, and the
 * flags, settings and large-animal state are read back. Extensions are compared with the machine
 * type in the program-data description, not with the one in the description under test, so the
 * fixture writes both. Tests change files and settings between loads, and many expectations rest
 * on what an earlier step left behind.
 */
#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLCameraInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLPaths.h"
#include "hxtest/TestMain.h"

#include "hxtest/HxTest.h"
#include "hxtest/MessageCapture.h"
#include "hxtest/WriteOnlyFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>

#include <memory>

namespace {

// A support root with the program-data description of this machine, and an instrument folder
// holding the description under test with its "config" and "emfilters" folders.
class CameraFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root must be set first, because the machine description is written below it.
        hxformats::setApplicationSupportRoot(m_root.path());
        setMachineType("Kaltra Brio");
    }
    // The root setting outlives the fixture while its temporary folder does not, so the suite's
    // own root is put back before the folder goes.
    void TearDown() override { hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot()); }

    void setMachineType(const char* type)
    {
        hxtest::writeFile(getProgramDataPath() + "/CameraInfo.txt",
                          QByteArray("System Configuration:\t") + type + "\n");
    }
    // Each call replaces the description of the call before it. The path is returned so that the
    // write can stand inside the load call.
    QString instrument(const QByteArray& cameraInfo)
    {
        hxtest::writeFile(m_instrument.path() + "/CameraInfo.txt", cameraInfo);
        return m_instrument.path() + "/CameraInfo.txt";
    }
    // The "config" folder needs no preparation: writeFile is relied on to create it, also after a
    // test has removed it.
    void extension(const QString& name, const QByteArray& bytes)
    {
        hxtest::writeFile(m_instrument.path() + "/config/" + name, bytes);
    }
    // The keys come last in the text, so a caller can append a whole further section to them, as
    // the "Extra Section" test does.
    static QByteArray extensionText(const char* name, const char* type, const char* conflicts,
                                    const QByteArray& keys)
    {
        return QByteArray("*** Extension Info:\t\nExtension name:\t") + name + "\nSystem Configuration:\t" + type
               + "\nConflicts with extensions:\t" + conflicts + "\n\n*** Camera System Info:\t\n" + keys;
    }
    // The marker text keeps a record without a camera section apart from a key with an empty
    // value.
    QString value(CPLCameraInfo& camera, const char* key)
    {
        CPLSection* section = camera.getCameraInfoSection();
        return section ? (*section)[QString::fromLatin1(key)] : QStringLiteral("<no section>");
    }
    // Every call opens a new store in the same group. Used as a temporary, it is destroyed at the
    // end of the statement, and QSettings then writes out pending changes.
    std::unique_ptr<QSettings> settings()
    {
        auto s = hxformats::createSettingsStore();
        s->beginGroup("Current_Version");
        return s;
    }

    QTemporaryDir m_root;
    QTemporaryDir m_instrument;
};

} // namespace

TEST_F(CameraFiles, Load_KeyLinesFormOneCameraSection)
{
    CPLCameraInfo camera;
    // The lines stand under no "***" heading and are gathered in one camera section, hence the
    // file section count of 1.
    ASSERT_TRUE(camera.loadCameraInfo(instrument("System Configuration:\tKaltra Brio\nCamera CCD Type:\tEMCCD x\n")));
    EXPECT_EQ(camera.getFileSectionCount(), 1);
    EXPECT_EQ(camera.m_iSystemType, 0);
    EXPECT_TRUE(camera.m_bEMCCDCamera);
    EXPECT_EQ(value(camera, "camera ccd type"), "EMCCD x");
    // The text has neither a polarity nor a tray key: on this system type their absence gives -1
    // and true.
    EXPECT_EQ(camera.m_iLightsControlPolarity, -1);
    EXPECT_TRUE(camera.m_bOtherElectronicsTray);
}

TEST_F(CameraFiles, Extensions_OnlyTheLastExaminedFileDecides)
{
    const QString info = instrument("Gain:\t1\n");
    // Files are taken in name order without regard to case, so a.cfg comes before B.cfg. B.cfg
    // names another system type, and its failure becomes the result for the whole folder although
    // a.cfg passed.
    extension("a.cfg", extensionText("A", "Kaltra Brio", "", "Gain:\t2\nExtra:\tyes\n"));
    extension("B.cfg", extensionText("B", "Kaltra Mirth", "", "Other:\t1\n"));
    CPLCameraInfo camera;
    QString text;
    EXPECT_EQ(camera.loadCameraInfoExtensions(m_instrument.path() + "/config", text), HXS_PROCESS_FAILED);
    // A failed extension pass does not fail the load; the description is simply used without any
    // extension keys, even those of a.cfg.
    ASSERT_EQ(camera.load(info), HXS_NO_PROBLEM);
    EXPECT_EQ((*camera["Camera System Info"])[QStringLiteral("Extra")], QString());
    EXPECT_EQ((*camera["Camera System Info"])[QStringLiteral("Gain")], "1");

    // With the names swapped the valid file comes last: its keys join, overriding earlier lines.
    QFile::rename(m_instrument.path() + "/config/a.cfg", m_instrument.path() + "/config/z.cfg");
    // Now B.cfg is refused first and z.cfg passes last, so the same two texts end in success.
    EXPECT_EQ(camera.loadCameraInfoExtensions(m_instrument.path() + "/config", text), HXS_NO_PROBLEM);
    CPLCameraInfo swapped;
    ASSERT_EQ(swapped.load(info), HXS_NO_PROBLEM);
    EXPECT_EQ((*swapped["Camera System Info"])[QStringLiteral("Extra")], "yes");
    EXPECT_EQ((*swapped["Camera System Info"])[QStringLiteral("Gain")], "2");
}

TEST_F(CameraFiles, Extensions_ConflictsAndOwnHeadLine)
{
    extension("a.cfg", extensionText("A", "Kaltra Brio", "", "KeyA:\t1\n\n*** Extra Section:\t\nK:\tv\n"));
    // The conflict list is split at commas and its blanks are kept: "X, A,A" yields "X", " A" and
    // "A", and only the last equals the name of the extension already loaded.
    extension("b.cfg", extensionText("B", "Kaltra Brio", "X, A,A", "KeyB:\t1\n"));
    CPLCameraInfo camera;
    QString text;
    EXPECT_EQ(camera.loadCameraInfoExtensions(m_instrument.path() + "/config", text), HXS_NOT_SUPPORTED);

    // A description with its own camera head line gets no extension keys, but later sections.
    extension("b.cfg", extensionText("B", "Kaltra Brio", "X, A", "KeyB:\t1\n"));
    // The list "X, A" holds " A" with its blank but no plain "A", so b.cfg is accepted beside
    // a.cfg this time.
    ASSERT_EQ(camera.load(instrument("*** Camera System Info:\t\nGain:\t1\n")), HXS_NO_PROBLEM);
    EXPECT_FALSE(camera["Camera System Info"]->isKeyPresent("KeyA"));
    EXPECT_TRUE(camera.isSectionPresent("Extra Section"));

    CPLCameraInfo plain;
    ASSERT_EQ(plain.load(instrument("Gain:\t1\n")), HXS_NO_PROBLEM);
    EXPECT_TRUE(plain["Camera System Info"]->isKeyPresent("KeyA"));
    // Extension text is joined as it stands: keys after another extension's extra section land in it.
    EXPECT_TRUE(plain["Extra Section"]->isKeyPresent("KeyB"));
}

TEST_F(CameraFiles, Extensions_EachRefusedFileSaysWhy)
{
    // One file at a time: the status of its first failing check and the one line it reports.
    struct Case {
        // The checks stop at the first failure. The "no system" text also lacks the conflicts key
        // and the camera section, yet only the system key is reported. In the last case an empty
        // conflicts value counts as present, so the check for the camera section is reached.
        const char* what;
        QByteArray bytes;
        ESTATUS status;
        const char* message;
    } cases[] = {
        {"no extension section", "*** Camera System Info:\t\nK:\t1\n", HXS_SECTION_NOT_FOUND,
         "Loading cameraInfo extension 'x.cfg' failed: 'Extension Info' section not present"},
        {"no name", "*** Extension Info:\t\nSystem Configuration:\tKaltra Brio\n", HXS_ID_NOT_FOUND,
         "Loading cameraInfo extension 'x.cfg' failed: 'Extension name' key/value not present"},
        {"no system", "*** Extension Info:\t\nExtension name:\tX\n", HXS_PROCESS_FAILED,
         "Loading cameraInfo extension 'x.cfg' failed: 'System Configuration' key/value not present"},
        {"other type", extensionText("X", "Kaltra Mirth", "", "K:\t1\n"), HXS_PROCESS_FAILED,
         "Loading cameraInfo extension 'x.cfg' failed: 'Conflicts with extensions' key/value not present"},
        {"no camera section",
         "*** Extension Info:\t\nExtension name:\tX\nSystem Configuration:\tKaltra Brio\n"
         "Conflicts with extensions:\t\n",
         HXS_SECTION_NOT_FOUND, "Loading cameraInfo extension 'x.cfg' failed: 'Camera System Info' section not present"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last file examined decides the status, so the folder is emptied to leave each case
        // alone with its own file.
        QDir(m_instrument.path() + "/config").removeRecursively();
        extension("x.cfg", c.bytes);
        CPLCameraInfo camera;
        QString text;
        // The capture must exist before the call whose message it collects, and a new one per case
        // keeps earlier messages out.
        hxtest::MessageCapture capture;
        EXPECT_EQ(camera.loadCameraInfoExtensions(m_instrument.path() + "/config", text), c.status);
        EXPECT_TRUE(capture.has(QString::fromLatin1(c.message))) << capture.all().toStdString();
        // A refused file must leave nothing in the output text.
        EXPECT_TRUE(text.isEmpty());
    }

    // A conflict names the extension that was already added.
    QDir(m_instrument.path() + "/config").removeRecursively();
    extension("a.cfg", extensionText("A", "Kaltra Brio", "", "KeyA:\t1\n"));
    // The conflict entry "A" is compared with the "Extension name" value of the other file, not
    // with its file name a.cfg.
    extension("b.cfg", extensionText("B", "Kaltra Brio", "A", "KeyB:\t1\n"));
    CPLCameraInfo camera;
    QString text;
    hxtest::MessageCapture capture;
    EXPECT_EQ(camera.loadCameraInfoExtensions(m_instrument.path() + "/config", text), HXS_NOT_SUPPORTED);
    EXPECT_TRUE(capture.has("Loading cameraInfo extension 'b.cfg' failed: Conflicts with already loaded extensions."))
        << capture.all().toStdString();
}

TEST(CameraSystemType, SystemTypeOf_MatchesNamesAnywhere)
{
    // Names are found inside longer texts and in any letter case. 0 is both the type of Brio and
    // Tarn and the fallback for unknown or empty text. In the last row Brio wins although Mirth
    // stands first, so position in the text does not decide.
    struct Case {
        const char* text;
        int type;
    } cases[] = {{"Kaltra Brio", 0}, {"new KALTRA TARN x", 0}, {"a Kaltra Mirth b", 1}, {"multiview", 2},
                 {"", 0},            {"Other", 0},            {"Kaltra Mirth Kaltra Brio", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CPLCameraInfo::systemTypeOf(c.text), c.type) << c.text;
}

TEST_F(CameraFiles, FilterWheel_MissingFileEmptiesTheRecord)
{
    // The "yes" makes the wheel file a condition of loading: without emfilters/standard.xem the
    // load fails and the sections already read are dropped.
    const QString info = instrument("System Configuration:\tKaltra Brio\nRemovable Filter Wheel Capable:\tyes\n");
    CPLCameraInfo missing;
    EXPECT_FALSE(missing.loadCameraInfo(info));
    EXPECT_EQ(missing.getCameraInfoSection(), nullptr);
    // Starting at -1 shows that the 0 was really written by getSectionCount.
    int count = -1;
    missing.getSectionCount(&count);
    EXPECT_EQ(count, 0);

    // Runs of blanks shrink to one, so "500   nm # blue" becomes "500 nm # blue", and a # inside a
    // value stays in the raw text. A line that begins with # and a line without a colon add no
    // key. "Gain" replaces the description's value, so wheel entries win over it.
    hxtest::writeFile(m_instrument.path() + "/emfilters/standard.xem",
                      "EM Filter Position 1 label:\t500   nm # blue\n# Hidden:\tx\nno colon here\n"
                      "Gain:\tchanged\n");
    CPLCameraInfo present;
    ASSERT_TRUE(present.loadCameraInfo(instrument("System Configuration:\tKaltra Brio\n"
                                                  "Removable Filter Wheel Capable:\tyes\nGain:\t1\n")));
    CPLSection* camera = present.getCameraInfoSection();
    QString raw;
    camera->getRawValue("EM Filter Position 1 label", &raw);
    EXPECT_EQ(raw, "500 nm # blue");
    EXPECT_FALSE(camera->isKeyPresent("# Hidden"));
    EXPECT_EQ((*camera)[QStringLiteral("Gain")], "changed");
}

// A wheel file that is missing empties the record and says so; a folder standing in its place is
// there but cannot be added, so loading fails with the other text and the sections stay.
TEST_F(CameraFiles, FilterWheel_MissingOrUnreadable_TextAndRecordAsTheCaseGives)
{
    const QString info = instrument("System Configuration:\tKaltra Brio\nRemovable Filter Wheel Capable:\tyes\n");
    const QString wheel = m_instrument.path() + "/emfilters/standard.xem";
    {
        CPLCameraInfo missing;
        hxtest::MessageCapture capture;
        EXPECT_FALSE(missing.loadCameraInfo(info));
        EXPECT_TRUE(capture.has("The Emission Filter Wheel Information file " + wheel + " does not exist."))
            << capture.all().toStdString();
        EXPECT_EQ(missing.getCameraInfoSection(), nullptr);
    }
    // This must come after the missing case, which needs the path to be free. The folder passes
    // the test for existence, so loading gets as far as adding the file and fails there.
    ASSERT_TRUE(QDir().mkpath(wheel));
    CPLCameraInfo folder;
    hxtest::MessageCapture capture;
    EXPECT_FALSE(folder.loadCameraInfo(info));
    EXPECT_TRUE(capture.has("Loading Removable filter wheel information file failed.")) << capture.all().toStdString();
    EXPECT_FALSE(capture.all().contains("does not exist")) << capture.all().toStdString();
    int count = 0;
    folder.getSectionCount(&count);
    EXPECT_EQ(count, 1);
    // Stops the test before the next line would dereference a null section.
    ASSERT_NE(folder[QStringLiteral("Camera System Info")], nullptr);
    EXPECT_EQ((*folder[QStringLiteral("Camera System Info")])[QStringLiteral("System Configuration")], "Kaltra Brio");
}

// The description and its extension files come from the instrument's installation and are read
// in the machine's 8-bit encoding (UTF-8 on this system); a filter-wheel file's entries are UTF-8
// whatever that encoding is.
TEST_F(CameraFiles, Text_DescriptionAndExtensionsInTheMachinesEncoding)
{
    // The locale codec is global to the process, so the former one is kept for putting back.
    QTextCodec* const saved = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // The bytes C3 A9 are one letter in UTF-8; read as Latin-1 they would become two characters
    // and the comparison below would fail.
    extension("a.cfg", extensionText("A", "Kaltra Brio", "", "Lens Name:\tObjectif \xc3\xa9tendu\n"));
    // A hex escape takes in every hex digit that follows it. The letter after each escape here is
    // no hex digit; before a letter from a to f the literal would have to be split.
    hxtest::writeFile(m_instrument.path() + "/emfilters/standard.xem", "EM Filter Position 1 label:\tGr\xc3\xbcn\n");
    CPLCameraInfo camera;
    // The result is only stored here and asserted once the codec is restored, because a failing
    // ASSERT leaves the function at once and would carry the changed codec into later tests.
    const bool loaded = camera.loadCameraInfo(instrument("System Configuration:\tKaltra Brio\n"
                                                         "Removable Filter Wheel Capable:\tyes\n"
                                                         "Owner:\tLabo d\xc3\xa9mo\n"));
    QTextCodec::setCodecForLocale(saved);
    ASSERT_TRUE(loaded);
    // One entry for each source: the description, the extension and the wheel file.
    const struct {
        const char* key;
        QString value;
    } cases[] = {
        {"Owner", QStringLiteral("Labo d\u00e9mo")},
        {"Lens Name", QStringLiteral("Objectif \u00e9tendu")},
        {"EM Filter Position 1 label", QStringLiteral("Gr\u00fcn")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(camera, c.key), c.value) << c.key;
}

TEST_F(CameraFiles, FilterWheel_SettingMustBeOneFileName)
{
    hxtest::writeFile(m_instrument.path() + "/emfilters/standard.xem", "A:\t1\n");
    hxtest::writeFile(m_root.path() + "/secret.xem", "Stolen:\t1\n");
    // The setting is read during the load, so it has to be stored beforehand. As it holds folder
    // parts and not a bare file name, the load falls back to standard.xem.
    settings()->setValue("filterWheel", "../../secret.xem");
    CPLCameraInfo camera;
    ASSERT_TRUE(camera.loadCameraInfo(instrument("System Configuration:\tKaltra Brio\n"
                                                 "Removable Filter Wheel Capable:\tyes\n")));
    EXPECT_EQ(camera.m_strCurrentFilterWheelName, "standard.xem");
    EXPECT_FALSE(camera.getCameraInfoSection()->isKeyPresent("Stolen"));

    QString unsafe = "../x.xem";
    // A name with a folder part is ignored and the current one stays.
    camera.setCurrentFilterWheelName(unsafe);
    EXPECT_EQ(camera.m_strCurrentFilterWheelName, "standard.xem");
    QString other = "wide.xem";
    // A bare file name is taken over and stored at once, although no wide.xem exists in
    // "emfilters" here.
    camera.setCurrentFilterWheelName(other);
    EXPECT_EQ(settings()->value("filterWheel").toString(), "wide.xem");
}

TEST_F(CameraFiles, Settings_ReadAtLoadWrittenOnlyOnChange)
{
    settings()->setValue("WQV24", true);
    settings()->setValue("Zoom", true);
    CPLCameraInfo camera;
    // The flags join two sources: the description says what the instrument supports, the store
    // whether it is attached. "YES" counts as well as "yes".
    ASSERT_TRUE(camera.loadCameraInfo(instrument("System Configuration:\tKaltra Brio\nWQV-24:\tYES\n"
                                                 "Zoom Lens Support:\tyes\nShelf Position Z FOV:\t3\n")));
    EXPECT_TRUE(camera.m_bWQV24Attached);
    EXPECT_TRUE(camera.isWQV24Available());
    EXPECT_TRUE(camera.m_bZoomLensSupported);
    EXPECT_TRUE(camera.m_bZoomLensAttached);

    // The key is removed without the record knowing. Setting true again is no change for the
    // record, so nothing is written and the key stays absent; only the switch to false writes it.
    settings()->remove("WQV24");
    camera.setWQV24Attached(true);
    EXPECT_FALSE(settings()->contains("WQV24"));
    camera.setWQV24Attached(false);
    EXPECT_EQ(settings()->value("WQV24").toBool(), false);
    // A missing key also reads as false, so this check is what proves that false was stored.
    EXPECT_TRUE(settings()->contains("WQV24"));

    // By now the store holds false for WQV24, and the flag is false although the description says
    // yes.
    CPLCameraInfo mirth;
    ASSERT_TRUE(mirth.loadCameraInfo(instrument("System Configuration:\tKaltra Mirth\nWQV-24:\tyes\n")));
    EXPECT_FALSE(mirth.m_bWQV24Attached);
    EXPECT_EQ(mirth.m_iSystemType, 1);
}

TEST_F(CameraFiles, DerivedFlags_FollowTheirRules)
{
    // Mirth alone sets omega and clears otherTray. On Brio omega needs the USB board or a
    // controller output, and otherTray stays true until the board or a numeric part number is
    // given. "abc" is no number, so it leaves 0 and counts like a missing key. The controller line
    // sets omega without touching otherTray.
    struct Case {
        const char* text;
        bool omega;
        bool otherTray;
        int trayNumber;
    } cases[] = {
        {"System Configuration:\tKaltra Mirth\n", true, false, 0},
        {"System Configuration:\tKaltra Brio\n", false, true, 0},
        {"System Configuration:\tKaltra Brio\nUSB I/O BOARD:\tyes\n", true, false, 0},
        {"System Configuration:\tKaltra Brio\nElectronics Tray Part Number:\t30052\n", false, false, 30052},
        {"System Configuration:\tKaltra Brio\nElectronics Tray Part Number:\tabc\n", false, true, 0},
        {"System Configuration:\tKaltra Brio\nOmega controller installed:\tOutput 2\n", true, true, 0},
    };
    for (const Case& c : cases) {
        CPLCameraInfo camera;
        ASSERT_TRUE(camera.loadCameraInfo(instrument(c.text))) << c.text;
        EXPECT_EQ(camera.m_bOmegaController, c.omega) << c.text;
        EXPECT_EQ(camera.m_bOtherElectronicsTray, c.otherTray) << c.text;
        EXPECT_EQ(camera.m_iElectronicsTrayPartNumber, c.trayNumber) << c.text;
    }
    CPLCameraInfo mirth;
    // "Camera System Info" has no "***" in front here, so it is an ordinary key whose value marks
    // the Sophia camera. The motor driver number 0 still counts as a rotation stage: having the
    // key is enough.
    ASSERT_TRUE(mirth.loadCameraInfo(instrument("System Configuration:\tKaltra Mirth\n"
                                                "Camera System Info:\tSophia 2048B\n"
                                                "Side View Mirror Enabled:\tyes\nStage offset:\t1\n"
                                                "Mirror x-offset:\t2\nMirror angle:\t3\n"
                                                "Rotation Stage Motor Driver Number:\t0\n"
                                                "Fiducial Position Back:\t12\nLights Control Polarity:\t1\n")));
    EXPECT_TRUE(mirth.m_bSophiaCamera);
    EXPECT_TRUE(mirth.m_bSideViewMirror);
    EXPECT_TRUE(mirth.m_bRotationStage);
    EXPECT_TRUE(mirth.m_bFiducialPositions);
    EXPECT_TRUE(mirth.m_bFluorescenceKitMissing);
    EXPECT_EQ(mirth.m_iLightsControlPolarity, 1);
}

TEST_F(CameraFiles, LargeAnimalPosition_InUiStatusFile)
{
    const QString file = getHXPath(HX_DATABASE_PATH, true) + "UI_Status.txt";
    CPLCameraInfo camera;
    // The state is written straight to the file, with no description loaded. The new file holds
    // just this line, with no line break at its end.
    camera.setLargeAnimalState(true);
    EXPECT_EQ(hxtest::readFile(file), QByteArray("Large animal position:1"));
    EXPECT_TRUE(camera.isLargeAnimalSelected());

    // With state lines present, the value is changed in place: other lines and the final line
    // break stay, and nothing is appended.
    hxtest::writeFile(file, "Other:3\nLarge animal position:0\nLarge animal position:1\n");
    camera.setLargeAnimalState(false);
    EXPECT_EQ(hxtest::readFile(file), QByteArray("Other:3\nLarge animal position:0\nLarge animal position:0\n"));
    EXPECT_FALSE(camera.isLargeAnimalSelected());

    // The value must follow the colon directly; with a blank between them the state reads as not
    // selected.
    hxtest::writeFile(file, "Large animal position: 1\n");
    EXPECT_FALSE(camera.isLargeAnimalSelected());
    // The last line has no line break, so one is added first; otherwise the new text would run on
    // from "Other:1".
    hxtest::writeFile(file, "Other:1");
    camera.setLargeAnimalState(true);
    EXPECT_EQ(hxtest::readFile(file), QByteArray("Other:1\nLarge animal position:1"));

    // The selection comes from the status file, which still holds the 1 written above. It is
    // independent of the capable flag, which stays false for this description.
    CPLCameraInfo capable;
    ASSERT_TRUE(capable.loadCameraInfo(instrument("System Configuration:\tKaltra Brio\n"
                                                  "Motor Steps for x-ray2 stage position c:\t5\n")));
    EXPECT_TRUE(capable.m_bLargeAnimalSelected);
    EXPECT_FALSE(capable.m_bLargeAnimalCapable);
}

// A status file that cannot be read keeps its lines: the state line is added at its end.
TEST_F(CameraFiles, LargeAnimalPosition_UnreadableUiStatusFile_LineAppended)
{
    const QString file = getHXPath(HX_DATABASE_PATH, true) + "UI_Status.txt";
    hxtest::writeFile(file, "Other:3\nLarge animal position:0\n");
    CPLCameraInfo camera;
    {
        // The inner scope ends the read block before the file is compared below.
        hxtest::WriteOnlyFile unreadable(file);
        // If the file could still be read, the state would be replaced in place and the test would
        // check the wrong path, so it stops here.
        ASSERT_TRUE(unreadable.isEffective());
        camera.setLargeAnimalState(true);
    }
    // The old 0 line stays ahead of the new 1, and the state still reads as selected. The text
    // already ended in a line break, so no blank line appears between them.
    EXPECT_EQ(hxtest::readFile(file), QByteArray("Other:3\nLarge animal position:0\nLarge animal position:1"));
    EXPECT_TRUE(camera.isLargeAnimalSelected());
}

TEST_F(CameraFiles, KeyLists_SelectCameraKeys)
{
    CPLCameraInfo camera;
    ASSERT_TRUE(camera.loadCameraInfo(instrument("Shelf Position A FOV:\t10\nshelf position b fov:\t12.5\n"
                                                 "Shelf Position Load steps:\t12.5\nLens fstop 8 steps:\t1\n")));
    QStringList keys;
    // Both parts must occur in the key, in any letter case: "Shelf Position Load steps" lacks
    // "FOV" and is left out. Keys come back in their own spelling and in file order.
    camera.getKeylistFromKeyAndSubkey("Shelf Position", "FOV", &keys);
    EXPECT_EQ(keys, QStringList({"Shelf Position A FOV", "shelf position b fov"}));
    keys.clear();
    // An empty subkey selects nothing; it does not act as a wildcard.
    camera.getKeylistFromKeyAndSubkey("Shelf Position", "", &keys);
    EXPECT_TRUE(keys.isEmpty());
    camera.getLensFStopStepList("Lens fstop", &keys);
    EXPECT_EQ(keys, QStringList({"Lens fstop 8 steps"}));
    keys.clear();
    // "shelf" alone matches all three shelf keys, whatever their case, and leaves out the lens
    // key.
    camera.getKeyListWithSameKey("shelf", &keys);
    EXPECT_EQ(keys.size(), 3);
}

TEST_F(CameraFiles, Load_MissingFileLeavesTheRecord)
{
    CPLCameraInfo camera;
    ASSERT_TRUE(camera.loadCameraInfo(instrument("Gain:\t1\n")));
    // A description that cannot be opened leaves the sections of the earlier load in place, unlike
    // a missing wheel file, which empties the record.
    EXPECT_EQ(camera.load(m_instrument.path() + "/absent.txt"), HXS_OPEN_FAILED);
    EXPECT_TRUE(camera.isSectionPresent("Camera System Info"));
    CPLCameraInfo other;
    EXPECT_FALSE(other.loadCameraInfo(m_instrument.path() + "/absent.txt"));
    // After a failed first load, adding text reports the same open failure and not success.
    EXPECT_EQ(other.addTextBuffer("A:\t1"), HXS_OPEN_FAILED);
}
