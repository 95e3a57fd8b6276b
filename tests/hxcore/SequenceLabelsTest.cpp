// The label strip of a sequence window on generated sequences: the user's labels of the first
// click and the sequence's details shown by "Info", the "Labels" menu that chooses them, the
// "Display" menu of imaging parameters, and the thumbnail order by time or by user.

#include "SequenceFixture.h"

#include "hxcore/windows/HXImageInfoEdit.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>

using namespace hxtest;

namespace {

// Takes the first action whose text matches exactly and gives null if there is none. Several
// callers use the result at once, so a renamed menu entry has to be renamed in the tests too.
QAction* actionNamed(QMenu* pMenu, const QString& strText)
{
    for (QAction* pAction : pMenu->actions())
        if (pAction->text() == strText)
            return pAction;
    return nullptr;
}

// Writes a separator as "|", so that one comparison covers the entries, their order and the place
// of the separator.
QStringList actionTexts(QMenu* pMenu)
{
    QStringList lst;
    for (QAction* pAction : pMenu->actions())
        lst << (pAction->isSeparator() ? QStringLiteral("|") : pAction->text());
    return lst;
}

// The order counts, since the "Labels" menu is expected to list the labels in this order. "A+B" is
// there for the line break that the strip makes of "+".
const KeyList kClickLabels = {{QStringLiteral("Strain"), QStringLiteral("nude")},
                               {QStringLiteral("Cage"), QStringLiteral("A+B")},
                               {QStringLiteral("Note"), QStringLiteral("fasted")},
                               {QStringLiteral("Extra"), QStringLiteral("none")}};

// Gives a generated click or sequence record the user's label choices and label values.
void addUserLabels(const QString& strPath, const QString& strChoices, const KeyList& lstLabels = kClickLabels)
{
    // Rewrites the record on disk, so it must run before the sequence is opened. The choices are
    // names separated by semicolons. A failed ASSERT here leaves only this helper; the calling
    // test goes on.
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    const KeyList user = {{QStringLiteral("User ID"), QStringLiteral("ABC")}};
    // Has to equal, byte for byte, the "User Input" section that the generator writes, because it
    // is searched for and replaced as a whole. If the generator adds a key there, the check below
    // fails rather than leaving the record without choices.
    const QByteArray plain = sectionText(QStringLiteral("User Input"), QString(), user);
    ASSERT_TRUE(text.contains(plain));
    text.replace(plain, sectionText(QStringLiteral("User Input"), QString(),
                                    user + KeyList{{QStringLiteral("Displayed Key Choices"), strChoices}}));
    text += sectionText(QStringLiteral("User Label Name Set"), QString(), lstLabels);
    // Opened again with Truncate to replace the old text. The QFile closes at the end of the
    // function, so the record is complete on disk when the caller opens the sequence.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A sequence whose clicks carry an acquisition date and a camera.
SequenceSpec labelledSequence(const QString& strID, const QStringList& lstClicks)
{
    SequenceSpec spec;
    spec.strID = strID;
    spec.lstSequenceKeys = {{QStringLiteral("Helvix Version"), QStringLiteral("3.2.1")}};
    for (const QString& strClick : lstClicks) {
        ClickSpec click = makeClick(DatasetKind::LuminescentWithPhoto, strClick);
        // Added to the keys that makeClick() gave the first image, whereas the camera keys below
        // replace the list. The details box shows them joined in pairs: "Tuesday, March 04, 2025,
        // 10:11:12" and "Bench 2, Cooled CCD".
        click.lstImages[0].lstKeys += {{QStringLiteral("Acquisition Date"), QStringLiteral("Tuesday, March 04, 2025")},
                                       {QStringLiteral("Acquisition Time"), QStringLiteral("10:11:12")}};
        click.lstCameraKeys = {{QStringLiteral("Camera System alias"), QStringLiteral("Bench 2")},
                               {QStringLiteral("Camera Type"), QStringLiteral("Cooled CCD")}};
        spec.lstClicks.append(click);
    }
    return spec;
}

class SequenceLabels : public ::testing::Test {
protected:
    // Writes the folder, adds the labels to each click record and only then opens it, so the
    // window already finds them. It returns a value and so can use only EXPECT; after a failed
    // open the test still runs on. A test that opens more than one sequence calls m_opened.close()
    // first.
    CHXSSequenceWindow* open(const SequenceSpec& spec, const QString& strChoices)
    {
        const QString strFolder = writeSequenceFolder(m_dir.path(), spec);
        for (const ClickSpec& click : spec.lstClicks)
            addUserLabels(strFolder + click.strClickNumber + QStringLiteral("/ClickInfo.txt"), strChoices);
        EXPECT_EQ(m_opened.open(strFolder), HXS_NO_PROBLEM);
        return m_opened.pWindow;
    }
    // Looked up by object name at each call and not kept, so it stays right when a test closes one
    // window and opens another.
    CHXImageInfoEdit* labelEdit() const { return m_opened.pWindow->findChild<CHXImageInfoEdit*>(QStringLiteral("m_pSeqLabelEdit")); }
    QTextBrowser* infoBox() const { return m_opened.pWindow->findChild<QTextBrowser*>(QStringLiteral("m_pSeqInfoBox")); }
    // The strip's names and values as two parallel lists. Colons are removed from the names, so
    // they can be compared with the names in the record.
    QPair<QStringList, QStringList> shownLabels() const
    {
        QStringList lstKeys, lstValues;
        labelEdit()->getKeyValuePairs(lstKeys, lstValues);
        for (QString& strKey : lstKeys)
            strKey.remove(QLatin1Char(':'));
        return {lstKeys, lstValues};
    }

    // Declared before m_opened and therefore destroyed after it: the sequence is closed before its
    // folder is deleted.
    QTemporaryDir m_dir;
    OpenedSequence m_opened;
};

} // namespace

TEST_F(SequenceLabels, Info_ShowsChosenLabelsAndDetails_MenuChangesTheChoice)
{
    CHXSSequenceWindow* pWindow =
        open(labelledSequence(QStringLiteral("LABELSEQ"), {QStringLiteral("LBL01"), QStringLiteral("LBL02")}),
             QStringLiteral("Strain;Cage;Note"));
    ASSERT_NE(labelEdit(), nullptr);
    ASSERT_NE(infoBox(), nullptr);
    auto* pInfo = pWindow->findChild<QPushButton*>(QStringLiteral("m_pInfoButton"));
    ASSERT_NE(pInfo, nullptr);
    ASSERT_TRUE(pInfo->isEnabled());
    // A child widget reports isVisible() only while its window is shown, so without this the
    // visibility checks below would fail.
    pWindow->show();

    // "Info" shows the strip: the chosen labels ("+" starts a new line) and the details.
    pInfo->setChecked(true);
    EXPECT_TRUE(labelEdit()->isVisible());
    EXPECT_TRUE(infoBox()->isVisible());
    EXPECT_EQ(shownLabels().first, (QStringList{"Strain", "Cage", "Note"}));
    EXPECT_EQ(shownLabels().second, (QStringList{"nude", "A\nB", "fasted"}));
    EXPECT_EQ(pWindow->getSelectedLabels(), (QStringList{"Strain", "Cage", "Note"}));
    EXPECT_EQ(infoBox()->toPlainText(), QStringLiteral("Sequence: LABELSEQ\nTuesday, March 04, 2025, 10:11:12\n"
                                                       "Helvix Version: 3.2.1\nCamera: Bench 2, Cooled CCD"));

    // The "Labels" menu lists every label of the record once, the chosen ones checked.
    QMenu* pLabels = pWindow->getLabelsMenu();
    // The signal brings the menu up to date without opening a popup. Sending it twice shows that a
    // second opening does not add the entries again.
    emit pLabels->aboutToShow();
    emit pLabels->aboutToShow();
    EXPECT_EQ(actionTexts(pLabels), (QStringList{"Strain", "Cage", "Note", "Extra", "|", "Select All"}));
    EXPECT_TRUE(actionNamed(pLabels, QStringLiteral("Cage"))->isChecked());
    EXPECT_FALSE(actionNamed(pLabels, QStringLiteral("Extra"))->isChecked());

    // Ticking "Extra" and unticking "Strain": the strip follows in menu order.
    actionNamed(pLabels, QStringLiteral("Extra"))->trigger();
    actionNamed(pLabels, QStringLiteral("Strain"))->trigger();
    // "Extra" was ticked last and "Strain" dropped, which leaves Cage, Note and Extra in the order
    // of the menu.
    EXPECT_EQ(pWindow->getSelectedLabels(), (QStringList{"Cage", "Note", "Extra"}));
    EXPECT_EQ(shownLabels().first, (QStringList{"Cage", "Note", "Extra"}));
    EXPECT_EQ(shownLabels().second, (QStringList{"A\nB", "fasted", "none"}));

    actionNamed(pLabels, QStringLiteral("Select All"))->trigger();
    // "Strain" is back in front, so the result follows the menu and not the order in which labels
    // were ticked.
    EXPECT_EQ(pWindow->getSelectedLabels(), (QStringList{"Strain", "Cage", "Note", "Extra"}));

    // A reset (the record's choices changed elsewhere) takes the choice from the record again, in
    // menu order.
    CHXSDataset* pFirst = m_opened.pSequence->getDataset(0);
    // Both records get the new choices, because the labels may come from the analysed record or,
    // if that has no choices, from the acquisition record. A record without the section is passed
    // over.
    for (CPLClickInfo* pRecord : {pFirst->getAnalyzedClickInfo(), pFirst->getClickInfo()})
        if (CPLSection* pInput = (*pRecord)[QStringLiteral("User Input")])
            pInput->setValue(QStringLiteral("Displayed Key Choices"), QStringLiteral("Note;Strain"));
    // With true, the four labels ticked in the menu are dropped and the record is read again.
    // "Note;Strain" then comes out as Strain, Note.
    pWindow->showImageLable(true);
    EXPECT_EQ(pWindow->getSelectedLabels(), (QStringList{"Strain", "Note"}));
    EXPECT_FALSE(actionNamed(pLabels, QStringLiteral("Cage"))->isChecked());
    EXPECT_TRUE(actionNamed(pLabels, QStringLiteral("Note"))->isChecked());
    EXPECT_EQ(shownLabels().first, (QStringList{"Strain", "Note"}));

    pWindow->clearLabelSelection();
    EXPECT_TRUE(pWindow->getSelectedLabels().isEmpty());
    EXPECT_TRUE(shownLabels().first.isEmpty());
    // Covers the separator and "Select All" as well, which must not be left checked either.
    for (QAction* pAction : pLabels->actions())
        EXPECT_FALSE(pAction->isChecked());

    // Hiding writes the edits back and hides the strip.
    pInfo->setChecked(false);
    EXPECT_FALSE(labelEdit()->isVisible());
    EXPECT_FALSE(infoBox()->isVisible());
    // The label changes may have marked the sequence as modified; the flag is cleared so that the
    // fixture closes an unmodified one.
    m_opened.pSequence->setModified(false);
}

TEST_F(SequenceLabels, Choices_Table_NamesAsSplit)
{
    // The stored text and the names it must split into. An empty name between two semicolons is
    // kept, so "Strain;;Cage;Note" gives four names, but the one after a final semicolon is
    // dropped, so "Strain;Cage;" gives two. "Other" is shown although the record has no such
    // label.
    struct Case {
        const char* choices;
        QStringList names;
    } cases[] = {
        {"Strain;Cage;Note;Extra;Other", {"Strain", "Cage", "Note", "Extra", "Other"}},
        {"Strain;;Cage;Note", {"Strain", "", "Cage", "Note"}},
        {"Strain;Cage;", {"Strain", "Cage"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choices);
        // The single m_opened is used again in each pass. In the first pass nothing is open yet,
        // so close() has to accept that.
        m_opened.close();
        CHXSSequenceWindow* pWindow = open(
            labelledSequence(QStringLiteral("CHOICES%1").arg(++n), {QStringLiteral("CHO%1").arg(n)}), QLatin1String(c.choices));
        // Fills the strip without a click on "Info". The window is not shown here, so the test
        // checks the contents and not the visibility.
        pWindow->showImageLable(false);
        EXPECT_EQ(shownLabels().first, c.names);
    }
}

TEST_F(SequenceLabels, LabelSources_AnalysedRecordWithoutChoicesFallsBack_SceneOnlyReadsTheSequence)
{
    struct Case {
        const char* name;
        bool bAnalysedWithoutChoices; ///< an analysed record with "User Input" but no choices
        bool bSceneOnly;              ///< a 3D-scene-only sequence with labels of its own
        QStringList keys;
        QStringList values;
    } cases[] = {
        {"acquisition record", false, false, {"Strain", "Cage"}, {"nude", "A\nB"}},
        {"analysed record without choices", true, false, {"Strain", "Cage"}, {"nude", "A\nB"}},
        {"3D scene only", false, true, {"Organ"}, {"liver"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_opened.close();
        ++n;
        const SequenceSpec spec = labelledSequence(QStringLiteral("SOURCE%1").arg(n), {QStringLiteral("SRC%1").arg(n)});
        const QString strFolder = writeSequenceFolder(m_dir.path(), spec);
        const QString strClick = strFolder + spec.lstClicks.first().strClickNumber + QLatin1Char('/');
        addUserLabels(strClick + QStringLiteral("ClickInfo.txt"), QStringLiteral("Strain;Cage"));
        // The analysed record gets an empty choice and its own value "analysed" for "Strain". The
        // row expects "nude", so names and values must both come from the acquisition record and
        // not be mixed.
        if (c.bAnalysedWithoutChoices)
            writeFile(strClick + QStringLiteral("AnalyzedClickInfo.txt"),
                      sectionText(QStringLiteral("User Input"), QString(),
                                  {{QStringLiteral("Displayed Key Choices"), QString()}})
                          + sectionText(QStringLiteral("User Label Name Set"), QString(),
                                        {{QStringLiteral("Strain"), QStringLiteral("analysed")}}));
        // Written for each row, so the first two rows also show that the sequence's own "Organ"
        // label is ignored while the sequence is not scene-only.
        addUserLabels(strFolder + QStringLiteral("SequenceInfo.txt"), QStringLiteral("Organ"),
                      {{QStringLiteral("Organ"), QStringLiteral("liver")}});
        ASSERT_EQ(m_opened.open(strFolder), HXS_NO_PROBLEM);
        // Makes sure that the analysed record was really read; otherwise the row would pass
        // without testing the fallback.
        if (c.bAnalysedWithoutChoices) {
            ASSERT_NE((*m_opened.pSequence->getDataset(0)->getAnalyzedClickInfo())[QStringLiteral("User Label Name Set")],
                      nullptr);
        }
        // Set after opening and before the strip is filled, because the fill is where the source
        // of the labels is chosen.
        m_opened.pSequence->set3DSceneOnlySequence(c.bSceneOnly);
        m_opened.pWindow->showImageLable(false);
        EXPECT_EQ(shownLabels().first, c.keys);
        EXPECT_EQ(shownLabels().second, c.values);
        // The details still come from the first click's records.
        EXPECT_TRUE(infoBox()->toPlainText().contains(QStringLiteral("Tuesday, March 04, 2025, 10:11:12")));
    }
}

TEST_F(SequenceLabels, DisplayMenu_SelectAllSkipsQrtAngle_EmGainOnlyWhenRecorded)
{
    SequenceSpec spec = labelledSequence(QStringLiteral("DISPSEQ"), {QStringLiteral("DSP01"), QStringLiteral("DSP02")});
    // The gain is put on the second image of the second click, so a search that stops at the first
    // click or the first image would miss it.
    spec.lstClicks[1].lstImages[1].lstKeys.append({QStringLiteral("EM Gain"), QStringLiteral("200")});
    CHXSSequenceWindow* pWindow = open(spec, QStringLiteral("Strain"));
    QMenu* pDisplay = pWindow->getDisplayMenu();
    ASSERT_NE(pDisplay, nullptr);

    QAction* pGain = actionNamed(pDisplay, QStringLiteral("EM Gain"));
    ASSERT_NE(pGain, nullptr);
    // Hidden by hand first, so that the entry can be visible below only if the aboutToShow handler
    // showed it.
    pGain->setVisible(false);
    emit pDisplay->aboutToShow();
    EXPECT_TRUE(pGain->isVisible()) << "the second click records a gain";

    actionNamed(pDisplay, QStringLiteral("Select All"))->trigger();
    for (QAction* pAction : pDisplay->actions()) {
        // An action that cannot be checked always reports unchecked and would fail the comparison
        // below, which expects a check on each entry but "QRT-2 Angle".
        if (!pAction->isCheckable())
            continue;
        EXPECT_EQ(pAction->isChecked(), pAction->text() != QLatin1String("QRT-2 Angle")) << pAction->text().toStdString();
    }
    actionNamed(pDisplay, QStringLiteral("Clear All"))->trigger();
    for (QAction* pAction : pDisplay->actions())
        EXPECT_FALSE(pAction->isChecked()) << pAction->text().toStdString();

    // Without a recorded gain the entry is hidden.
    m_opened.close();
    pWindow = open(labelledSequence(QStringLiteral("DISPSEQ2"), {QStringLiteral("DSQ01")}), QStringLiteral("Strain"));
    // The earlier menu belonged to the closed window, so the pointer has to be fetched again.
    pDisplay = pWindow->getDisplayMenu();
    emit pDisplay->aboutToShow();
    EXPECT_FALSE(actionNamed(pDisplay, QStringLiteral("EM Gain"))->isVisible());
}

TEST_F(SequenceLabels, SortBy_UserIdOrderAndNullChoice)
{
    // With two prefixes, ABC and XYZ, the numbers are sorted as text. With ABC alone the view
    // order stays, even though it is descending.
    struct Case {
        const char* name;
        QStringList clicks; ///< in view order
        QStringList sorted;
    } cases[] = {
        {"two users: string order", {"XYZ02", "ABC05", "ABC01"}, {"ABC01", "ABC05", "XYZ02"}},
        {"one user, descending: kept", {"ABC09", "ABC05", "ABC01"}, {"ABC09", "ABC05", "ABC01"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_opened.close();
        SequenceSpec spec;
        spec.strID = QStringLiteral("SORTSEQ%1").arg(++n);
        // The row number is appended to each click number, so "XYZ02" becomes "XYZ021" in the
        // first row. The suffix is the same for a whole row and does not change the order.
        for (const QString& strClick : c.clicks)
            spec.lstClicks.append(makeClick(DatasetKind::LuminescentWithPhoto, strClick + QString::number(n)));
        ASSERT_EQ(m_opened.open(writeSequenceFolder(m_dir.path(), spec)), HXS_NO_PROBLEM);
        CHXSSequenceWindow* pWindow = m_opened.pWindow;
        QStringList expected;
        for (const QString& strClick : c.sorted)
            expected << strClick + QString::number(n);
        // Checked before the menu is used: this call works out the order, and the sequence must
        // hold the same list once "User ID" is triggered.
        EXPECT_EQ(pWindow->createUserIdSortedClickNumbersList(), expected);
        actionNamed(pWindow->getSortMenu(), QStringLiteral("User ID"))->trigger();
        EXPECT_EQ(m_opened.pSequence->getSortedClickNumbersList(), expected);

        // No action: every check goes, the sort type stays, the view is told an empty text.
        ASSERT_TRUE(QMetaObject::invokeMethod(pWindow, "onSelChangeSortType", Qt::DirectConnection,
                                              Q_ARG(QAction*, nullptr)));
        for (QAction* pAction : pWindow->getSortMenu()->actions())
            EXPECT_FALSE(pAction->isChecked());
        // The window still holds the type from the trigger above while the view's text is empty,
        // so the two are separate states and need not agree after a null action.
        EXPECT_EQ(pWindow->getThumbnailSortType(), QStringLiteral("User ID"));
        EXPECT_TRUE(pWindow->getSequenceView()->getSortType().isEmpty());
    }
}
