// The saved-results combo box and its buttons, against a real result index file in the folder of a
// registered sequence.

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxformats/records/PLSettingsFileWrapper.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Each instance is one complete setup: a registered sequence "Seq 7" with its own temporary
// folder, a result index in that folder if wanted, and a control wired to real widgets. Member
// order matters on the way out. The control is declared last and so goes first, before the owner
// widget deletes its child widgets, and the folder goes last.
struct Palette {
    explicit Palette(const QStringList& lstSaved, bool bWriteIndex = true)
    {
        sequence.getSequenceInfo()->setSeqDatasetName(QStringLiteral("Seq 7"));
        sequence.getSequenceInfo()->setSequenceInfoPath(dir.path() + QLatin1Char('/'));
        // The dataset list takes the address of a member, so the destructor has to take it out
        // again before the sequence dies.
        CHXSSequenceDataset::addDataset(&sequence);
        if (bWriteIndex) {
            // A fresh temporary folder has no XML subfolder, so it is made before the index is
            // saved into it.
            QDir(dir.path()).mkpath(QStringLiteral("XML"));
            CPLSettingsFileWrapper index(QStringLiteral("SPIM"));
            int n = 0;
            for (const QString& name : lstSaved) {
                // Sections count from 1: {"SpIm_1", "SpIm_2"} becomes "SPIM 1" and "SPIM 2",
                // pointing to SpIm_1.xml and SpIm_2.xml. Those result files are not created; the
                // tests need just the index.
                auto* pSection = new CPLSection(QStringLiteral("SPIM %1").arg(++n), QString());
                pSection->addKeyValue(QStringLiteral("MenuName"), name);
                pSection->addKeyValue(QStringLiteral("FileName"), name + QStringLiteral(".xml"));
                index.addSection(pSection);
            }
            EXPECT_EQ(index.save(dir.filePath(QStringLiteral("XML/SpIm.txt"))), HXS_NO_PROBLEM);
        }
        combo = new QComboBox(&owner);
        combo->setEditable(true);
        load = new QPushButton(QStringLiteral("Load"), &owner);
        del = new QPushButton(QStringLiteral("Delete"), &owner);
        save = new QPushButton(QStringLiteral("Save"), &owner);
        control = std::make_unique<CHXSResultsTabControl>(&owner, combo, load, del, save);
        // The path is relative to the sequence folder and must match the one the index was saved
        // under.
        control->setSettingFileName(QStringLiteral("XML/SpIm.txt"));
        control->setTags(QStringLiteral("SpIm_"), QStringLiteral("SPIM"));
    }
    ~Palette() { CHXSSequenceDataset::removeDataset(&sequence); }
    QStringList items() const
    {
        QStringList lst;
        for (int i = 0; i < combo->count(); ++i)
            lst << combo->itemText(i);
        return lst;
    }
    QTemporaryDir dir;
    CHXSSequenceDataset sequence;
    QWidget owner;
    QComboBox* combo = nullptr;
    QPushButton* load = nullptr;
    QPushButton* del = nullptr;
    QPushButton* save = nullptr;
    std::unique_ptr<CHXSResultsTabControl> control;
};

} // namespace

TEST(ResultsTabControl, NoSavedResults_ProposesFirstName)
{
    // An index without sections and no index at all must lead to the same single proposal.
    for (bool bIndex : {true, false}) {
        Palette p({}, bIndex);
        // The ID is given in lower case while the dataset is named "Seq 7", so the lookup has to
        // ignore case.
        p.control->updateSavedResultsForSelSeqId(QStringLiteral("seq 7"));
        EXPECT_EQ(p.items(), QStringList({"SpIm_1(new)"}));
        EXPECT_EQ(p.combo->currentIndex(), 0);
        // Choosing the proposal puts its name into the edit field; nothing saved can be loaded.
        emit p.combo->textActivated(p.combo->itemText(0));
        // The "(new)" suffix belongs to the list item and is dropped from the edit field.
        EXPECT_EQ(p.combo->lineEdit()->text(), QStringLiteral("SpIm_1"));
        EXPECT_FALSE(p.load->isEnabled());
        EXPECT_FALSE(p.del->isEnabled());
        EXPECT_FALSE(p.save->isEnabled()); // nothing new to save
    }
}

TEST(ResultsTabControl, SavedResults_SelectionTypingAndModifiedFlag)
{
    Palette p({"SpIm_1", "SpIm_2"});
    p.control->updateSavedResultsForSelSeqId(QStringLiteral("Seq 7"));
    EXPECT_EQ(p.items(), QStringList({"SpIm_1", "SpIm_2", "SpIm_3(new)"}));
    // Index 1 is selected, not the proposal at index 2, because no unsaved result is flagged.
    EXPECT_EQ(p.combo->currentText(), QStringLiteral("SpIm_2")); // the last saved one
    EXPECT_TRUE(p.load->isEnabled() && p.del->isEnabled());
    EXPECT_EQ(p.save->text(), QStringLiteral("Overwrite"));
    // The title depends on the name alone, but the button also needs the modified flag, which is
    // not set yet.
    EXPECT_FALSE(p.save->isEnabled());

    // A saved name typed in another case is recognised.
    p.control->setResultModifiedFlag(true);
    p.combo->setEditText(QStringLiteral("spim_1"));
    EXPECT_TRUE(p.load->isEnabled());
    EXPECT_EQ(p.save->text(), QStringLiteral("Overwrite"));
    EXPECT_TRUE(p.save->isEnabled());

    // The proposal (the last item) never counts as saved, even typed in full.
    p.combo->setEditText(QStringLiteral("SpIm_3(new)"));
    // The typed text equals the last item exactly, yet the control treats it as a new name and
    // cuts it to "SpIm_3".
    EXPECT_FALSE(p.load->isEnabled());
    EXPECT_EQ(p.save->text(), QStringLiteral("Save"));
    EXPECT_EQ(p.combo->lineEdit()->text(), QStringLiteral("SpIm_3"));

    // A blank text disables all three.
    p.combo->setEditText(QStringLiteral("   "));
    EXPECT_FALSE(p.load->isEnabled() || p.del->isEnabled() || p.save->isEnabled());

    // With an unsaved result, a refresh selects the proposal; the remembered text wins otherwise.
    p.control->updateSavedResultsForSelSeqId(QStringLiteral("Seq 7"));
    // The modified flag is still set from above, so the refresh goes to the last item.
    EXPECT_EQ(p.combo->currentIndex(), p.combo->count() - 1);
    EXPECT_EQ(p.combo->currentText(), QStringLiteral("SpIm_3")); // the edit field shows the bare name
    EXPECT_TRUE(p.save->isEnabled());
    p.control->setResultModifiedFlag(false);
    // Item 0 differs from the default choice, "SpIm_2", so finding "SpIm_1" after the refresh
    // proves that the text was remembered.
    p.combo->setCurrentIndex(0);
    p.control->updateSavedResultsForSelSeqId(QStringLiteral("Seq 7"));
    EXPECT_EQ(p.combo->currentText(), QStringLiteral("SpIm_1"));

    // The text lock keeps the save button's title.
    p.control->blockButtonTextChange(true);
    p.save->setText(QStringLiteral("Export"));
    // "SpIm_2" is a saved name, so without the lock the title would turn back to "Overwrite".
    p.combo->setEditText(QStringLiteral("SpIm_2"));
    EXPECT_EQ(p.save->text(), QStringLiteral("Export"));
}

TEST(ResultsTabControl, UnknownIdOrDeletedWidgets_NothingChanges)
{
    Palette p({"SpIm_1"});
    p.control->updateSavedResultsForSelSeqId(QStringLiteral("Seq 7"));
    const QStringList before = p.items();
    // An unknown ID leaves the old list standing; it is not emptied.
    p.control->updateSavedResultsForSelSeqId(QStringLiteral("Nobody"));
    EXPECT_EQ(p.items(), before);
    // The combo box is deleted behind the control's back. The two calls after it have no
    // expectation: the test passes if they return without touching the dead widget.
    delete p.combo;
    p.control->updateSavedResultsForSelSeqId(QStringLiteral("Seq 7"));
    p.control->updateStatusOfButtons();
}
