/*
 * These tests check CPLSettingsFileWrapper, an index of sections that maps menu names to file
 * names. A test fills an index in memory, loads it from a text file or points it at a folder, then
 * looks entries up by menu name. The configuration calls come first, because the auto name tag,
 * the menu name tag, the section-name switch and the load mode decide how the later calls read the
 * sections. File names are checked when they are fetched, so an index can hold a name that it will
 * not return.
 */
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSettingsFileWrapper.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// An index whose sections carry the given menu names under "MenuName", keyed "BTOM 1", "BTOM 2"...
void fill(CPLSettingsFileWrapper& index, const QStringList& menuNames)
{
    int n = 0;
    for (const QString& name : menuNames) {
        auto* section = new CPLSection(QStringLiteral("BTOM %1").arg(++n), QString());
        section->addKeyValue("MenuName", name);
        section->addKeyValue("FileName", "BTOMResults/" + name + ".xml");
        // ASSERT_EQ returns from this helper alone, so after a failure the calling test goes on
        // with a partly filled index.
        ASSERT_EQ(index.addSection(section), HXS_NO_PROBLEM);
    }
}

} // namespace

TEST(SettingsFileWrapper, GetNextAutoMenuName_SmallestFreeNumber)
{
    // The lowest unused number wins: 1, 2 and 4 in use give 3, and repeats change nothing. The tag
    // also counts inside a longer name, so "Old BTOM_1" uses up 1. In "BTOM_1a" the text after the
    // tag is not a plain number, so 1 stays free.
    struct Case {
        QStringList names;
        const char* next;
    } cases[] = {{{"BTOM_1", "BTOM_2", "BTOM_4"}, "BTOM_3"},
                 {{}, "BTOM_1"},
                 {{"BTOM_2"}, "BTOM_1"},
                 {{"BTOM_1", "BTOM_1", "BTOM_2"}, "BTOM_3"},
                 {{"Old BTOM_1", "BTOM_2"}, "BTOM_3"},
                 {{"BTOM_1a", "BTOM_2"}, "BTOM_1"}};
    for (const Case& c : cases) {
        CPLSettingsFileWrapper index("BTOM");
        index.setAutoMenuNameTag("BTOM_");
        fill(index, c.names);
        EXPECT_EQ(index.getNextAutoMenuName(), QString::fromLatin1(c.next)) << c.names.join(',').toStdString();
    }
}

TEST(SettingsFileWrapper, GetNextAvailableSectionName_CountsKeysContainingTheBase)
{
    CPLSettingsFileWrapper index("BTOM");
    index.addSection(new CPLSection("BTOM 1", QString()));
    index.addSection(new CPLSection("BTOM 3", QString()));
    EXPECT_EQ(index.getNextAvailableSectionName(), "BTOM 2");
    // "xBTOM 2" contains "BTOM 2", so 1, 2 and 3 are now taken and the answer moves from 2 to 4.
    // With "xBTOM" as the base, that one key alone matches, which leaves 1 free.
    index.addSection(new CPLSection("xBTOM 2", QString()));
    EXPECT_EQ(index.getNextAvailableSectionName(), "BTOM 4");
    EXPECT_EQ(index.getNextAvailableSectionName("xBTOM"), "xBTOM 1");
}

// Case handling depends on the call. With names stored under an entry, isUnique and
// getFileNameForMenuName ignore case while getSectionByMenuName compares exactly. Once section
// names serve as menu names, getSectionByMenuName ignores case too.
TEST(SettingsFileWrapper, MenuNameLookups_CaseRules)
{
    CPLSettingsFileWrapper byKey("BTOM");
    // The name made of blanks is left out of getMenuNames, while " Spaced " is returned with its
    // blanks untrimmed.
    fill(byKey, {"BTOM_1", "  ", " Spaced "});
    EXPECT_FALSE(byKey.isUnique("btom_1"));
    EXPECT_TRUE(byKey.isUnique("btom_9"));
    EXPECT_EQ(byKey.getSectionByMenuName("btom_1"), nullptr);
    EXPECT_NE(byKey.getSectionByMenuName("BTOM_1"), nullptr);
    EXPECT_EQ(byKey.getMenuNames(), QStringList({"BTOM_1", " Spaced "}));
    EXPECT_EQ(byKey.getFileNameForMenuName("btom_1", QString()), "BTOMResults/BTOM_1.xml");
    EXPECT_EQ(byKey.getFileNameForMenuName("absent", QString()), "");

    CPLSettingsFileWrapper byName("LABELS");
    byName.setUseSectionNameForMenuName(true);
    byName.addSection(new CPLSection("LABELS 1", "BTOM_1"));
    EXPECT_NE(byName.getSectionByMenuName("btom_1"), nullptr);
    EXPECT_EQ(byName.getMenuNames(), QStringList({"BTOM_1"}));
}

// An index without sections gives HXS_INVALID_STATE, while a filled one without a match gives
// HXS_ID_NOT_FOUND. "SAME" matches both "Same" and "same", and both receive the new file name.
TEST(SettingsFileWrapper, SetFileNameForMenuName_StoresInEveryMatch)
{
    CPLSettingsFileWrapper empty("BTOM");
    EXPECT_EQ(empty.setFileNameForMenuName("a", "b"), HXS_INVALID_STATE);
    CPLSettingsFileWrapper index("BTOM");
    fill(index, {"Same", "same", "Other"});
    EXPECT_EQ(index.setFileNameForMenuName("SAME", "BTOMResults/new.xml"), HXS_NO_PROBLEM);
    for (int i = 1; i <= 2; ++i)
        EXPECT_EQ((*index[QStringLiteral("BTOM %1").arg(i)])[QStringLiteral("FileName")], "BTOMResults/new.xml");
    EXPECT_EQ(index.setFileNameForMenuName("None", "x"), HXS_ID_NOT_FOUND);
}

TEST(SettingsFileWrapper, GetFileNameForMenuName_RefusesPathsLeavingTheFolder)
{
    CPLSettingsFileWrapper index("BTOM");
    // The list covers climbing at the start, an absolute path, climbing after a harmless first
    // component, and backslashes as separators. No settings file is involved, so the text of the
    // name is enough for the refusal.
    const char* bad[] = {"../../etc/passwd", "/etc/passwd", "a/../../b", "a\\..\\b"};
    int n = 0;
    for (const char* file : bad) {
        auto* section = new CPLSection(QStringLiteral("BTOM %1").arg(++n), QString());
        section->addKeyValue("MenuName", QStringLiteral("m%1").arg(n));
        section->addKeyValue("FileName", file);
        index.addSection(section);
    }
    for (int i = 1; i <= n; ++i)
        EXPECT_EQ(index.getFileNameForMenuName(QStringLiteral("m%1").arg(i), QString()), "") << bad[i - 1];
}

TEST(SettingsFileWrapper, AddSectionLoadAndSave_RoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/BTOM.txt";
    {
        CPLSettingsFileWrapper index("BTOM");
        index.setAutoMenuNameTag("BTOM_");
        ASSERT_EQ(index.addSection("BTOM", index.getNextAutoMenuName(), "BTOMResults/one.xml"), HXS_NO_PROBLEM);
        // The second name is asked for after the first section is in. That order turns the answers
        // into BTOM_1 and then BTOM_2.
        ASSERT_EQ(index.addSection("BTOM", index.getNextAutoMenuName(), "BTOMResults/two.xml"), HXS_NO_PROBLEM);
        // Saving without an argument needs a settings file name, and none has been set on this
        // index.
        EXPECT_EQ(index.save(), HXS_INVALID_ARGUMENT);
        ASSERT_EQ(index.save(path), HXS_NO_PROBLEM);
    }
    // Each header ends in CRLF and each value in LF. A blank line closes each section and two more
    // newlines close the file.
    EXPECT_EQ(hxtest::readFile(path), QByteArray("*** BTOM 1:\t\r\nMenuName:\tBTOM_1\nFileName:\tBTOMResults/one.xml\n\n"
                                                 "*** BTOM 2:\t\r\nMenuName:\tBTOM_2\nFileName:\tBTOMResults/two.xml\n\n"
                                                 "\n\n"));
    CPLSettingsFileWrapper index("BTOM");
    // The stored name is what load() without an argument reads.
    index.setSettingsFileName(path);
    ASSERT_EQ(index.load(), HXS_NO_PROBLEM);
    EXPECT_EQ(index.getMenuNames(), QStringList({"BTOM_1", "BTOM_2"}));
    EXPECT_EQ(index.getFileNameForMenuName("btom_2", "BTOM_"), "BTOMResults/two.xml");
    EXPECT_EQ(index.deleteSection("BTOM 1"), HXS_UNKNOWN_ERROR);
    EXPECT_TRUE(index.isSectionPresent("BTOM 1"));

    // A failed load from another path must not replace the stored name. Passing an empty path is
    // an error even though a name is stored; it does not fall back to that name as the call
    // without an argument does.
    CPLSettingsFileWrapper failing("BTOM");
    failing.setSettingsFileName(path);
    EXPECT_EQ(failing.load(dir.path() + "/absent.txt"), HXS_OPEN_FAILED);
    EXPECT_EQ(failing.getSettingsFileName(), path);
    EXPECT_EQ(failing.load(QString()), HXS_INVALID_ARGUMENT);
}

TEST(SettingsFileWrapper, AddSection_WithSectionNamesAsMenuNames)
{
    CPLSettingsFileWrapper presets("LABELS");
    presets.setUseSectionNameForMenuName(true);
    ASSERT_EQ(presets.addSection("LABELS", "Mouse study"), HXS_NO_PROBLEM);
    // The menu name becomes the section's own name, under the numbered key "LABELS 1". It is not
    // stored as an entry too, hence the count of 0.
    CPLSection* section = presets["LABELS 1"];
    ASSERT_NE(section, nullptr);
    QString name;
    section->getSectionName(&name, true);
    EXPECT_EQ(name, "Mouse study");
    EXPECT_EQ(section->count(), 0);
}

TEST(SettingsFileWrapper, InitFromSections_CopiesAndStopsOnFailure)
{
    // The sources are locals on the stack, so the index has to copy them and may not take them
    // over.
    CPLSection roi1("ROI File 1", "a");
    roi1.addKeyValue("Menu Name", "Left");
    CPLSection other("3D ROI 1", "b");
    CPLSection roi2("roi file 2", "c");
    CPLSection duplicate("ROI FILE 1", "d");
    QList<CPLSection*> sections = {&roi1, &other, &roi2, &duplicate};
    CPLSettingsFileWrapper rois("ROI File");
    rois.setMenuNameTag("Menu Name");
    EXPECT_EQ(rois.initFromROISections(sections), HXS_NO_PROBLEM);
    int count = 0;
    rois.getSectionCount(&count);
    // Two of the four sections count: "3D ROI 1" lacks the base name, and "ROI FILE 1" repeats
    // "ROI File 1" in another case. The "roi file 2" section has no "Menu Name" entry, so it adds
    // nothing to the menu names.
    EXPECT_EQ(count, 2);
    EXPECT_NE(rois["ROI File 1"], &roi1);
    EXPECT_EQ(rois.getMenuNames(), QStringList({"Left"}));
    // Changing the source afterwards must not show in the index, which proves that the entries
    // were copied as well.
    roi1.setValue("Menu Name", QString("Changed"));
    EXPECT_EQ(rois.getMenuNames(), QStringList({"Left"}));

    CPLSection noKey;
    // The section without a key ends the run. The one copied before it stays, the one after it is
    // not reached, and the count is therefore 1.
    QList<CPLSection*> failing = {&other, &noKey, &roi2};
    CPLSettingsFileWrapper all;
    EXPECT_EQ(all.initFromSections(failing), HXS_INVALID_STATE);
    all.getSectionCount(&count);
    EXPECT_EQ(count, 1);
}

TEST(SettingsFileWrapper, FolderMode_TextFilesStandForSections)
{
    QTemporaryDir dir;
    // The files hold just "x", so in this mode it is their names that supply the menu. The suffix
    // matches in either case, the .tif file is left out, and a tag such as "ROI-" both selects the
    // names and is cut off them.
    const QString folder = dir.path() + "/ROIs for Ann";
    for (const char* name : {"ROI-Left.TXT", "ROI-Right.txt", "Other.txt", "ROI-Image.tif"})
        hxtest::writeFile(folder + "/" + name, "x");
    CPLSettingsFileWrapper index;
    index.setLoadMode(CPLSettingsFileWrapper::FOLDER_MODE);
    // No folder has been set yet, which is a different error from a folder that does not exist.
    EXPECT_EQ(index.load(QString()), HXS_INVALID_ARGUMENT);
    index.setFolderPath(dir.path() + "/absent");
    EXPECT_EQ(index.load(QString()), HXS_BAD_PATH);
    index.setFolderPath(folder);
    EXPECT_EQ(index.load(QString()), HXS_NO_PROBLEM);
    EXPECT_EQ(index.getMenuNames("ROI-"), QStringList({"Left", "Right"}));
    // The result starts with the folder's own name and keeps the spelling on disk, although the
    // lookup ignores case.
    EXPECT_EQ(index.getFileNameForMenuName("left", "ROI-"), "ROIs for Ann/ROI-Left.TXT");
    EXPECT_EQ(index.getFileNameForMenuName("other", ""), "ROIs for Ann/Other.txt");
}

// File names of an index loaded from a file: each component is one plain name (no ':', '\\', "."
// or ".."), and the name, links followed, stays in the index's folder.
TEST(SettingsFileWrapper, GetFileNameForMenuName_Table_ComponentsAndLinksChecked)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    QDir(dir.path()).mkpath("BTOMResults");
    // The name "linked" looks like a plain component, so the two cases that use it can be refused
    // by resolving the link and not by their text.
    ASSERT_TRUE(QFile::link(outside.path(), dir.path() + "/linked"));
    // The returned names point to files that are not created here, so existence is no condition.
    // "BTOMResults//one.xml" and "BTOMResults/" fail because they contain an empty component.
    const struct {
        const char* fileName;
        bool returned;
    } cases[] = {
        {"BTOMResults/one.xml", true}, {"one.xml", true},         {"C:one.xml", false},
        {"BTOMResults/c:x", false},    {"./one.xml", false},      {"BTOMResults//one.xml", false},
        {"BTOMResults/", false},       {"linked/one.xml", false}, {"linked", false},
    };
    const QString path = dir.path() + "/BTOM.txt";
    {
        CPLSettingsFileWrapper index("BTOM");
        int n = 0;
        // Adding and saving accept the names that will later be refused, so this test can put them
        // into the file by the normal route.
        for (const auto& c : cases)
            ASSERT_EQ(index.addSection("BTOM", QStringLiteral("m%1").arg(++n), c.fileName), HXS_NO_PROBLEM);
        ASSERT_EQ(index.save(path), HXS_NO_PROBLEM);
    }
    CPLSettingsFileWrapper index("BTOM");
    index.setSettingsFileName(path);
    ASSERT_EQ(index.load(), HXS_NO_PROBLEM);
    // Restarting the count pairs m1 with the first case again, in the order used for writing.
    int n = 0;
    for (const auto& c : cases)
        EXPECT_EQ(index.getFileNameForMenuName(QStringLiteral("m%1").arg(++n), QString()),
                  c.returned ? QString::fromLatin1(c.fileName) : QString())
            << c.fileName;
}
