// The image-label editor: table building and reading, the keyboard rules, Copy and Select All,
// and the write-back of edits into the records of a dataset and of every dataset of a sequence.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXImageInfoEdit.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextTable>

#include <memory>

namespace {

// A sequence window: the data window kind that shows a sequence.
class SequenceWindow : public CHXSChildWindow {
public:
    // Keeps the bare pointer without taking ownership, so the sequence has to outlive the window.
    // The tests ensure this by declaring the sequence first, since locals are destroyed in reverse
    // order.
    explicit SequenceWindow(CHXSSequenceDataset* pSequence)
        : CHXSChildWindow(nullptr, nullptr, Qt::WindowFlags())
        , m_pSequence(pSequence)
    {
    }
    bool getIsSequenceWindow() const override { return true; }
    CHXSSequenceDataset* getSequenceDataset() override { return m_pSequence; }

private:
    CHXSSequenceDataset* m_pSequence;
};

// A dataset whose acquisition record holds the two label sections.
std::unique_ptr<CHXSDataset> labelledDataset(const QString& strSubject)
{
    auto p = std::make_unique<CHXSDataset>();
    // The sections are created with new and handed to the record through addSection; nothing here
    // deletes them afterwards.
    auto* pLabels = new CPLSection(QStringLiteral("User Label Name Set"), QStringLiteral("Helvix"));
    pLabels->addKeyValue(QStringLiteral("Subject"), strSubject);
    // A record stores a line break inside a value as '+', so this is a two-line note. The editor
    // shows it with '\n', and an edit writes it back with '+'.
    pLabels->addKeyValue(QStringLiteral("Notes"), QStringLiteral("line one+line two"));
    p->getClickInfo()->addSection(pLabels);
    auto* pInput = new CPLSection(QStringLiteral("User Input"), QStringLiteral("Helvix"));
    pInput->addKeyValue(QStringLiteral("Displayed Key Choices"), QString());
    p->getClickInfo()->addSection(pInput);
    return p;
}

// Reads from the analysed record, not from the click info that labelledDataset fills, so it shows
// what the editor wrote back. A missing section gives a null QString, which compares equal to an
// empty value; a test that must tell the two apart has to look at the section pointer itself.
QString analysed(CHXSDataset* p, const char* pszSection, const char* pszKey)
{
    CPLSection* pSection = (*p->getAnalyzedClickInfo())[QString::fromLatin1(pszSection)];
    QString strValue;
    if (pSection)
        pSection->getRawValue(QString::fromLatin1(pszKey), &strValue);
    return strValue;
}

// Fills the editor as a window does when its panel opens.
void open(CHXImageInfoEdit& editor, const QStringList& lstDisplayed)
{
    // The order matters: the labels must be loaded before getLabelValues can return them, and the
    // table is built last from that map.
    editor.loadActiveClickInfo();
    editor.setImageEditLabels(lstDisplayed, false);
    QStringList names, values;
    const QMap<QString, QString> map = editor.getLabelValues();
    // QMap iterates in ascending key order, so "Notes" becomes row 0 and "Subject" row 1, whatever
    // order the record or lstDisplayed has. The row numbers passed to placeCaret after open()
    // depend on this.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        names << it.key();
        values << QString(it.value()).replace(QLatin1Char('+'), QLatin1Char('\n'));
    }
    editor.setKeyValuePairs(names, values);
}

// Needs an existing table, so setKeyValuePairs has to run first. Column 0 holds the name and
// column 1 the value; with bAtEnd a typed letter is appended to the cell's text. The new cursor
// also drops any earlier selection.
void placeCaret(CHXImageInfoEdit& editor, int nRow, int nColumn, bool bAtEnd)
{
    const QTextTableCell oCell = editor.table()->cellAt(nRow, nColumn);
    editor.setTextCursor(bAtEnd ? oCell.lastCursorPosition() : oCell.firstCursorPosition());
}

} // namespace

TEST(ImageInfoEdit, SetKeyValuePairs_ShowsColonsAndReadsLinesBack)
{
    CHXImageInfoEdit editor;
    QStringList names = {"Subject", "Notes", "Time:Day"};
    QStringList values = {"Mouse 3", "line one\nline two", "1"};
    editor.setKeyValuePairs(names, values);
    EXPECT_EQ(editor.getRows(), 3);
    EXPECT_EQ(editor.getColumns(), 2);
    QStringList readNames, readValues;
    editor.getKeyValuePairs(readNames, readValues);
    // "Subject" and "Notes" gain a closing colon, while "Time:Day", which already contains one, is
    // left as it is. Reading back returns the names as shown, not as passed in.
    EXPECT_EQ(readNames, QStringList({"Subject:", "Notes:", "Time:Day"}));
    EXPECT_EQ(readValues, values);
    // Once the table is built, the map is keyed by the shown name, colon included.
    EXPECT_EQ(editor.getLabelValues().value("Notes:"), QStringLiteral("line one\nline two"));
    EXPECT_FALSE(editor.isModified()); // building the table is no edit
}

TEST(ImageInfoEdit, EditInImageWindow_WritesLabelsAndChoicesIntoAnalysedRecord)
{
    auto pDataset = labelledDataset(QStringLiteral("Mouse 3"));
    // The window works on the raw dataset pointer. Declaring dataset, window and editor in this
    // order means that the editor goes first at the end of the test and the dataset last.
    CHXSImageWindow window(pDataset.get(), nullptr, nullptr, Qt::WindowFlags());
    CHXImageInfoEdit editor;
    editor.setChildWnd(&window);
    open(editor, {"Subject", "Notes"});
    placeCaret(editor, 0, 1, true); // Notes is row 0 (the map orders the names)
    QTest::keyClick(&editor, Qt::Key_X);
    // One key press is enough to write back: "line one\nline two" plus "x" is stored with '+' for
    // the line break, and under "Notes" without the colon of the table.
    EXPECT_EQ(analysed(pDataset.get(), "User Label Name Set", "Notes"), QStringLiteral("line one+line twox"));
    EXPECT_EQ(analysed(pDataset.get(), "User Label Name Set", "Subject"), QStringLiteral("Mouse 3"));
    // The choices follow the list given to setImageEditLabels, not the row order, and a ';' closes
    // each name, the last one too.
    EXPECT_EQ(analysed(pDataset.get(), "User Input", "Displayed Key Choices"), QStringLiteral("Subject;Notes;"));
    EXPECT_TRUE(pDataset->isModified());
    // After the write-back the editor counts as unmodified again; the pending change is now
    // carried by the dataset's own flag.
    EXPECT_FALSE(editor.isModified());
}

TEST(ImageInfoEdit, NoDisplayedLabels_FirstEditWritesEmptyChoicesSecondWritesValues)
{
    auto pDataset = labelledDataset(QStringLiteral("Mouse 3"));
    CHXSImageWindow window(pDataset.get(), nullptr, nullptr, Qt::WindowFlags());
    CHXImageInfoEdit editor;
    editor.setChildWnd(&window);
    open(editor, {});
    placeCaret(editor, 1, 1, true);
    QTest::keyClick(&editor, Qt::Key_A);
    // With no displayed labels set, the first key writes only the empty choices. The typed "a" is
    // in the table but not yet in the record, and the label list is now filled from the table's
    // names in row order.
    EXPECT_EQ(analysed(pDataset.get(), "User Input", "Displayed Key Choices"), QString());
    EXPECT_EQ(analysed(pDataset.get(), "User Label Name Set", "Subject"), QStringLiteral("Mouse 3"));
    EXPECT_EQ(editor.getImageEditLabels(), QStringList({"Notes", "Subject"}));

    // The second key finds that list filled, so the choices and the values are both written. The
    // value carries both letters, "Mouse 3ab", because the whole cell is stored and not just the
    // latest key.
    QTest::keyClick(&editor, Qt::Key_B);
    EXPECT_EQ(analysed(pDataset.get(), "User Input", "Displayed Key Choices"), QStringLiteral("Notes;Subject;"));
    EXPECT_EQ(analysed(pDataset.get(), "User Label Name Set", "Subject"), QStringLiteral("Mouse 3ab"));
}

TEST(ImageInfoEdit, Keyboard_NamesCannotBeTypedOverOrDeleted)
{
    CHXImageInfoEdit editor;
    QStringList names = {"Subject", "Notes"};
    QStringList values = {"Mouse 3", "n"};
    editor.setKeyValuePairs(names, values);
    // Taken before any key is sent. It stays valid for the later checks because the dropped
    // letters leave the text length unchanged.
    const int nTableEnd = editor.table()->lastCursorPosition().position();

    // A letter inside a name is dropped and the caret leaves the name.
    const int nInside = editor.table()->cellAt(0, 0).firstCursorPosition().position() + 2;
    QTextCursor c = editor.textCursor();
    c.setPosition(nInside);
    editor.setTextCursor(c);
    QTest::keyClick(&editor, Qt::Key_Q);
    QStringList readNames, readValues;
    editor.getKeyValuePairs(readNames, readValues);
    EXPECT_EQ(readNames, QStringList({"Subject:", "Notes:"}));
    EXPECT_EQ(editor.textCursor().position(), nTableEnd);

    // At the very end of a name the caret steps one further from the end of the table.
    placeCaret(editor, 1, 0, true);
    QTest::keyClick(&editor, Qt::Key_Q);
    EXPECT_EQ(editor.textCursor().position(), nTableEnd + 1);
    editor.getKeyValuePairs(readNames, readValues);
    EXPECT_EQ(readValues, values);

    // At the end of a name, Backspace would otherwise take the colon, and Delete stands at the
    // border to the value. The caret is placed anew for each key, since a refused key may move it.
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        placeCaret(editor, 1, 0, true);
        QTest::keyClick(&editor, key);
        editor.getKeyValuePairs(readNames, readValues);
        EXPECT_EQ(readNames, QStringList({"Subject:", "Notes:"}));
        EXPECT_EQ(readValues, values);
    }

    // Inside a value, editing is normal.
    placeCaret(editor, 0, 1, true);
    QTest::keyClick(&editor, Qt::Key_Backspace);
    editor.getKeyValuePairs(readNames, readValues);
    // Only the "3" goes; the trailing space survives, so values are read back untrimmed.
    EXPECT_EQ(readValues.at(0), QStringLiteral("Mouse "));
}

TEST(ImageInfoEdit, KeysBeforeAnyTable_BehaveAsPlainText)
{
    CHXImageInfoEdit editor;
    QTest::keyClicks(&editor, "abc");
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("abc"));

    // A table flag without rows ignores every key.
    QStringList none;
    // Building from empty lists also clears the "abc" typed before, which is why the text is empty
    // at the end.
    editor.setKeyValuePairs(none, none);
    QTest::keyClicks(&editor, "xyz");
    EXPECT_TRUE(editor.toPlainText().isEmpty());
}

TEST(ImageInfoEdit, CopyAndSelectAll)
{
    CHXImageInfoEdit editor;
    QStringList names = {"Subject", "Notes"};
    QStringList values = {"Mouse 3", "line one\nline two"};
    editor.setKeyValuePairs(names, values);

    // The selection runs from the start of the name to the end of the value, so it covers both
    // cells of row 0.
    QTextCursor c = editor.table()->cellAt(0, 0).firstCursorPosition();
    c.setPosition(editor.table()->cellAt(0, 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    editor.setTextCursor(c);
    editor.onCopyOutputTriggered();
    // The cells of a row are joined without a separator and each row ends with '\n'. A line break
    // inside a value is copied as '\n' too, so the copied text does not distinguish it from a row
    // end.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Subject:Mouse 3\n"));

    editor.onSelectAllOutputTriggered();
    editor.onCopyOutputTriggered();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Subject:Mouse 3\nNotes:line one\nline two\n"));

    // A caret alone copies nothing.
    placeCaret(editor, 0, 1, true);
    editor.onCopyOutputTriggered();
    // The clipboard still held the two rows from the previous copy, so this shows that copying
    // without a selection empties it instead of leaving the old text.
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST(ImageInfoEdit, EditOfSequenceMember_ReachesEveryDatasetOfTheSequence)
{
    CHXSSequenceDataset sequence;
    std::vector<std::unique_ptr<CHXSDataset>> datasets;
    for (const char* subject : {"A", "B", "C"}) {
        datasets.push_back(labelledDataset(QString::fromLatin1(subject)));
        // Membership is set from both sides: the dataset learns its sequence and the sequence
        // lists the dataset. The vector keeps ownership and the sequence receives raw pointers.
        datasets.back()->setBelongsToSequence(&sequence);
        sequence.addDataset(datasets.back().get());
    }
    CHXSImageWindow window(datasets[1].get(), nullptr, nullptr, Qt::WindowFlags());
    CHXImageInfoEdit editor;
    editor.setChildWnd(&window);
    open(editor, {"Subject"});
    placeCaret(editor, 1, 1, true);
    QTest::keyClick(&editor, Qt::Key_2);
    for (const auto& p : datasets) {
        // The window shows the second dataset, so the table holds "B". Its edited value replaces
        // "A" and "C" as well; the key is not appended to each dataset's own subject.
        EXPECT_EQ(analysed(p.get(), "User Label Name Set", "Subject"), QStringLiteral("B2"));
        EXPECT_EQ(analysed(p.get(), "User Input", "Displayed Key Choices"), QStringLiteral("Subject;"));
        EXPECT_TRUE(p->isModified());
    }
}

TEST(ImageInfoEdit, EditInSequenceWindow_WritesShownNamesAndSkipsDatasetsWithoutSections)
{
    CHXSSequenceDataset sequence;
    sequence.set3DSceneOnlySequence(true);
    auto pWith = labelledDataset(QStringLiteral("A"));
    CHXSDataset without; // neither record holds the label sections
    for (CHXSDataset* pMember : {pWith.get(), &without}) {
        pMember->setBelongsToSequence(&sequence);
        sequence.addDataset(pMember);
    }
    SequenceWindow window(&sequence);
    CHXImageInfoEdit editor;
    editor.setChildWnd(&window);
    open(editor, {});
    placeCaret(editor, 1, 1, true);
    QTest::keyClick(&editor, Qt::Key_Z);
    EXPECT_TRUE(sequence.isModified());
    // In a sequence window one key press stores both the shown names and the values, although no
    // displayed labels were set. In an image window the same start needs a second key.
    EXPECT_EQ(analysed(pWith.get(), "User Input", "Displayed Key Choices"), QStringLiteral("Notes;Subject;"));
    EXPECT_EQ(analysed(pWith.get(), "User Label Name Set", "Subject"), QStringLiteral("Az"));
    // The write-back fills existing sections only, so this dataset does not gain one. The pointer
    // is compared because analysed() would return an empty string either way.
    EXPECT_EQ((*without.getAnalyzedClickInfo())[QStringLiteral("User Input")], nullptr);
    // The sequence's own record receives the labels too, in addition to those of its datasets.
    CPLSection* pSequenceLabels = (*sequence.getSequenceInfo())[QStringLiteral("User Label Name Set")];
    ASSERT_NE(pSequenceLabels, nullptr);
    EXPECT_EQ((*pSequenceLabels)[QStringLiteral("Subject")], QStringLiteral("Az"));
}

TEST(ImageInfoEdit, NoWindowOrEmptySequence_NothingHappens)
{
    CHXImageInfoEdit editor;
    editor.loadActiveClickInfo();
    EXPECT_TRUE(editor.getLabelValues().isEmpty());
    CHXSSequenceDataset sequence;
    SequenceWindow window(&sequence);
    editor.setChildWnd(&window);
    editor.loadActiveClickInfo();
    EXPECT_TRUE(editor.getLabelValues().isEmpty());
    QStringList names = {"Subject"}, values = {"x"};
    // Nothing could be loaded, so the table is filled by hand to have a cell to type in.
    editor.setKeyValuePairs(names, values);
    placeCaret(editor, 0, 1, true);
    QTest::keyClick(&editor, Qt::Key_Y);
    // The edit marks the sequence as modified even though it has no dataset to write to.
    EXPECT_TRUE(sequence.isModified());
}
