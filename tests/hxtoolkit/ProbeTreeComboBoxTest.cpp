// Probe tree combo box: the minimum probe count, menus built from the tree, display types,
// choosing probes and the recently used list written back to the file.

#include "hxtoolkit/widgets/CHXTreeMenuComboBox.h"

#include "hxformats/util/PLPaths.h"

#include "ToolkitTestSupport.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QStandardItemModel>

using hxtoolkittest::TemporaryRoot;

namespace {

// Tests a combo box whose probe menu is built from an XML file on disk. Each test makes its
// TemporaryRoot before it touches the file, and the file must be written before the box is
// constructed, as no test makes a later call to load it. menuTitles and subMenu walk the finished
// menu so that a test can compare its layout or pick a leaf to trigger. The save test goes full
// circle: one box writes its recent list and a second box reads the same file back.
QString probeFile()
{
    return getHXPath(HX_DATABASE_PATH, true, nullptr) + QStringLiteral("ProbesTree.xml");
}

/// A probe file with \a count distinct probes "Probe 0".."Probe n-1" spread over categories, a
/// single-probe category, a duplicate, a flattened "Fluorescent Probes" branch and a
/// "Recently Used" category.
void writeProbes(int count, const QStringList& recentlyUsed = QStringList())
{
    QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<ProbesTree>\n");
    xml += QStringLiteral("<Category Name=\"Recently Used\">\n");
    for (const QString& probe : recentlyUsed)
        xml += QStringLiteral("<PROBE Name=\"%1\"/>\n").arg(probe);
    xml += QStringLiteral("</Category>\n<Category Name=\"Fluorescent Probes\">\n<Category Name=\"Dyes\">\n");
    // One short of count, as "zeta probe" below is the last distinct name: with 98 the loop writes
    // "Probe 000" to "Probe 096", which is 97. The zero padding keeps text order and number order
    // the same.
    for (int i = 0; i < count - 1; ++i)
        xml += QStringLiteral("<PROBE Name=\"Probe %1\"/>\n").arg(i, 3, 10, QLatin1Char('0'));
    // "zeta probe" must sort last, the blank name must give no entry, and the second "Probe 000"
    // must get its own leaf without raising the number of distinct names.
    xml += QStringLiteral("</Category>\n</Category>\n<Category Name=\"Single\">\n<PROBE Name=\"zeta probe\"/>\n"
                          "<PROBE Name=\"  \"/>\n</Category>\n<Category Name=\"Again\">\n<PROBE Name=\"Probe 000\"/>\n"
                          "</Category>\n</ProbesTree>\n");
    hxtest::writeFile(probeFile(), xml.toUtf8());
}

// Submenus get the prefix "menu:", so one flat list checks the order, the captions and whether an
// entry is a leaf.
QStringList menuTitles(QMenu* menu)
{
    QStringList titles;
    for (QAction* action : menu->actions())
        titles.append(action->menu() ? QStringLiteral("menu:") + action->text() : action->text());
    return titles;
}

// Looks at this level only and passes over leaves with the same text; null when no submenu has the
// title.
QMenu* subMenu(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

} // namespace

TEST(ProbeTreeComboBoxTest, Construct_ProbeCounts_TreeOnlyFrom98)
{
    TemporaryRoot root;
    {
        CHXTreeMenuComboBox missing(PROBETREE_DISPLAY_ALPHABETICAL);
        EXPECT_EQ(missing.getTreeModel(), nullptr);
        EXPECT_EQ(missing.getMenu(), nullptr);
    }
    // The file now holds 98 non-blank entries (96 numbered, "zeta probe" and the repeated "Probe
    // 000") but 97 distinct names, so the repeat must not help to reach the minimum.
    writeProbes(97);
    {
        CHXTreeMenuComboBox tooFew(PROBETREE_DISPLAY_ALPHABETICAL);
        EXPECT_EQ(tooFew.getTreeModel(), nullptr);
    }
    writeProbes(98);
    CHXTreeMenuComboBox enough(PROBETREE_DISPLAY_ALPHABETICAL);
    ASSERT_NE(enough.getTreeModel(), nullptr);
    // Loading fills the menu, not the item list: items appear as probes are chosen.
    EXPECT_EQ(enough.count(), 0);
    EXPECT_EQ(enough.probeNames().size(), 98); // the duplicate counts once
}

TEST(ProbeTreeComboBoxTest, Menu_DisplayTypeFive_CategoriesFlattenedAndAlphabetical)
{
    TemporaryRoot root;
    writeProbes(98);
    CHXTreeMenuComboBox box(PROBETREE_DISPLAY_ALPHABETICAL);
    QMenu* menu = box.getMenu();
    ASSERT_NE(menu, nullptr);
    // The empty "Recently Used" category gets no submenu, and "Dyes" stands at the top level
    // because its parent category is dissolved.
    EXPECT_EQ(menuTitles(menu), (QStringList {QStringLiteral("menu:Dyes"), QStringLiteral("menu:Single"),
                                              QStringLiteral("menu:Again"), QStringLiteral("menu:Alphabetical")}));
    QMenu* single = subMenu(menu, QStringLiteral("Single"));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(menuTitles(single), QStringList {QStringLiteral("zeta probe")});
    QMenu* alphabetical = subMenu(menu, QStringLiteral("Alphabetical"));
    const QStringList sorted = menuTitles(alphabetical);
    ASSERT_EQ(sorted.size(), 98);
    EXPECT_EQ(sorted.first(), QStringLiteral("Probe 000"));
    EXPECT_EQ(sorted.last(), QStringLiteral("zeta probe"));
    // Leaves count per place, not per probe: Dyes 97, Single 1, Again 1 and Alphabetical 98 make
    // 197.
    EXPECT_EQ(box.leafActions().size(), 97 + 1 + 1 + 98);
}

TEST(ProbeTreeComboBoxTest, Menu_DisplayTypeThree_ExtraEntriesAndNames)
{
    TemporaryRoot root;
    writeProbes(98);
    CHXTreeMenuComboBox box(PROBETREE_DISPLAY_UNMIXING);
    const QStringList titles = menuTitles(box.getMenu());
    EXPECT_EQ(titles.mid(titles.size() - 3),
              (QStringList {QStringLiteral("Unknown"), QStringLiteral("ALFood"), QStringLiteral("ALFree")}));
    const QStringList alphabetical = menuTitles(subMenu(box.getMenu(), QStringLiteral("Alphabetical")));
    for (const char* extra : {"DHK-2", "Unknown", "ALFood", "ALFree"})
        EXPECT_TRUE(alphabetical.contains(QString::fromLatin1(extra))) << extra;
}

TEST(ProbeTreeComboBoxTest, ChooseProbe_TwiceAndNew_OneItemTopCheckedOnly)
{
    TemporaryRoot root;
    writeProbes(98);
    CHXTreeMenuComboBox box(PROBETREE_DISPLAY_ALPHABETICAL);
    QMenu* dyes = subMenu(box.getMenu(), QStringLiteral("Dyes"));
    ASSERT_NE(dyes, nullptr);
    QAction* first = dyes->actions().at(1);
    first->trigger();
    // Choosing the current probe again must neither add a second item nor clear the selection.
    first->trigger();
    EXPECT_EQ(box.count(), 1);
    EXPECT_EQ(box.currentText(), first->text());
    QAction* second = dyes->actions().at(2);
    second->trigger();
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), second->text());
    int checked = 0;
    for (QAction* leaf : box.leafActions()) {
        if (leaf->isChecked()) {
            ++checked;
            EXPECT_EQ(leaf->text(), second->text());
        }
    }
    // "Probe 002" also has a leaf under "Alphabetical", so the number of checked leaves is left
    // open; the loop only demands that each one carries this name.
    EXPECT_GE(checked, 1);
    EXPECT_TRUE(second->isChecked());
}

TEST(ProbeTreeComboBoxTest, SaveRecentUsedProbes_TwelveKnown_LastTenLastFirstAndReloadable)
{
    TemporaryRoot root;
    writeProbes(98, {QStringLiteral("Probe 050")});
    QStringList chosen;
    {
        CHXTreeMenuComboBox box(PROBETREE_DISPLAY_ALPHABETICAL);
        EXPECT_EQ(box.recentlyUsedProbes(), QStringList {QStringLiteral("Probe 050")});
        EXPECT_FALSE(box.saveRecentUsedProbes(QStringList()));
        for (int i = 0; i < 12; ++i)
            chosen.append(QStringLiteral("Probe %1").arg(i, 3, 10, QLatin1Char('0')));
        QStringList withUnknown = chosen;
        // The unknown name must be dropped before the list is cut to ten. If it took a place, the
        // last ten of 13 would end at "Probe 003" instead of "Probe 002".
        withUnknown.insert(3, QStringLiteral("Not a probe"));
        EXPECT_TRUE(box.saveRecentUsedProbes(withUnknown));
        const QStringList recent = box.recentlyUsedProbes();
        ASSERT_EQ(recent.size(), 10);
        EXPECT_EQ(recent.first(), QStringLiteral("Probe 011"));
        EXPECT_EQ(recent.last(), QStringLiteral("Probe 002"));
    }
    CHXTreeMenuComboBox reloaded(PROBETREE_DISPLAY_ALPHABETICAL);
    ASSERT_NE(reloaded.getTreeModel(), nullptr);
    // Writing the recent list must leave the rest of the tree in the file whole, or the count
    // would fall.
    EXPECT_EQ(reloaded.probeNames().size(), 98);
    EXPECT_EQ(reloaded.recentlyUsedProbes().first(), QStringLiteral("Probe 011"));
    EXPECT_TRUE(menuTitles(reloaded.getMenu()).contains(QStringLiteral("menu:Recently Used")));
    EXPECT_FALSE(QFileInfo(probeFile()).permissions() & QFileDevice::WriteOther);
}
