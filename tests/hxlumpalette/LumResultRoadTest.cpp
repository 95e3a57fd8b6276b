// The luminescence palette's results on a generated tomography sequence: a refused save leaves
// the result named unsaved, a saved or loaded result renamed from the Name box is named by its
// new name, and the palette's own refills of the Name box rename nothing.

#if defined(HX_HAVE_TOMO_TABLE) && defined(HX_HAVE_TOMO_GENERATOR)

#include "LumRoadFixture.h"

#include "hxcore/widgets/HXSResultsTabControl.h"

#include "hxtest/ModalBoxCloser.h"

#include <functional>

#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

using namespace lumroad;

namespace {

/// Types \a strName over the selected saved result and presses Return, as the user renames it.
void renameInTheNameBox(CHXSSLABTOMPalette& palette, const QString& strName)
{
    QLineEdit* pEdit = palette.m_pSavedResultsCB->lineEdit();
    ASSERT_NE(pEdit, nullptr);
    pEdit->selectAll();
    QTest::keyClicks(pEdit, strName);
    QTest::keyClick(pEdit, Qt::Key_Return);
}

} // namespace

TEST_F(LumTomographyRoad, ResultLabel_RefusedSaveStaysUnsavedRenamedResultNamedAnew)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    palette.onClickRun();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(*m_pLog);
    const QString strUnsaved = QStringLiteral("BTOM Analysis Results: (Unsaved)");
    ASSERT_EQ(palette.m_pBTOMResultsLbl->text(), strUnsaved);

    // A name the index cannot hold is refused: the result is still unsaved and says so.
    palette.m_pSavedResultsCB->setEditText(QStringLiteral("Mouse#1"));
    palette.onClickResultsSave();
    EXPECT_TRUE(palette.m_pResultsTabControl->getResultModifiedFlag());
    EXPECT_EQ(palette.m_pBTOMResultsLbl->text(), strUnsaved);

    palette.m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    palette.onClickResultsSave();
    ASSERT_FALSE(palette.m_pResultsTabControl->getResultModifiedFlag());
    ASSERT_EQ(palette.m_pBTOMResultsLbl->text(), QStringLiteral("BTOM Results: BTOM_1"));

    // Renamed while shown, then loaded and renamed again: the label follows the name.
    const struct {
        const char* before;
        const char* after;
        const char* label;
        bool load;
    } steps[] = {
        {"BTOM_1", "Mouse A", "BTOM Results: Mouse A", false},
        {"Mouse A", "Mouse B", "BTOM Results: Mouse B (Loaded)", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.after);
        const int nEntry = palette.m_pSavedResultsCB->findText(QString::fromLatin1(step.before));
        ASSERT_GE(nEntry, 0);
        palette.m_pSavedResultsCB->setCurrentIndex(nEntry);
        if (step.load) {
            palette.onClickResultsLoad();
            ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM Analysis loaded successfully."));
        }
        ASSERT_NO_FATAL_FAILURE(renameInTheNameBox(palette, QString::fromLatin1(step.after)));
        EXPECT_EQ(palette.statusHint(), QStringLiteral("BTOM analysis results renamed..."));
        EXPECT_GE(palette.m_pSavedResultsCB->findText(QString::fromLatin1(step.after)), 0);
        EXPECT_EQ(palette.m_pBTOMResultsLbl->text(), QString::fromLatin1(step.label));
    }
}

// After a run and after a save the palette refills the Name box with the proposed or the saved
// name: Return with nothing typed renames nothing and reports no failed rename, while a typed
// name and Return rename the saved result.
TEST_F(LumTomographyRoad, NameBoxRefilled_ReturnRenamesNothingATypedNameRenames)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    palette.onClickRun();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(*m_pLog);
    ASSERT_EQ(palette.m_pSavedResultsCB->currentText(), QStringLiteral("BTOM_1"));
    const QString strFailed = QStringLiteral("Unable to rename BTOM analysis results");
    const QString strIndex = pSequence->getSequenceInfoPath() + QStringLiteral("XML/BTOM.txt");
    QLineEdit* pEdit = palette.m_pSavedResultsCB->lineEdit();
    ASSERT_NE(pEdit, nullptr);
    const auto returnWithNothingTyped = [&] {
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
        QTest::keyClick(pEdit, Qt::Key_Return);
        EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join('|').toStdString();
        EXPECT_NE(palette.statusHint(), strFailed);
        EXPECT_FALSE(m_pLog->contains(strFailed, 16));
    };
    // Nothing saved yet.
    returnWithNothingTyped();
    EXPECT_FALSE(QFileInfo::exists(strIndex));
    EXPECT_EQ(palette.m_pSavedResultsCB->currentText(), QStringLiteral("BTOM_1"));

    // Saved under the proposed name; the refill shows it.
    palette.m_pSaveResultsBtn->click();
    ASSERT_FALSE(palette.m_pResultsTabControl->getResultModifiedFlag());
    ASSERT_EQ(palette.m_pResultsTabControl->getMenuNames(), QStringList{QStringLiteral("BTOM_1")});
    returnWithNothingTyped();
    EXPECT_EQ(palette.m_pResultsTabControl->getMenuNames(), QStringList{QStringLiteral("BTOM_1")});

    // A typed name and Return rename it.
    palette.m_pSavedResultsCB->setCurrentIndex(palette.m_pSavedResultsCB->findText(QStringLiteral("BTOM_1")));
    ASSERT_NO_FATAL_FAILURE(renameInTheNameBox(palette, QStringLiteral("Kidneys")));
    EXPECT_EQ(palette.statusHint(), QStringLiteral("BTOM analysis results renamed..."));
    EXPECT_EQ(palette.m_pResultsTabControl->getMenuNames(), QStringList{QStringLiteral("Kidneys")});

    // A name typed over a saved one without Return, then something else before the Return:
    // another saved result chosen from the list, or a run whose refill proposes a new name. The
    // typed name is no longer in the box: Return renames nothing and shows no box.
    palette.onClickRun();
    palette.m_pSaveResultsBtn->click();
    const QStringList lstSaved = palette.m_pResultsTabControl->getMenuNames();
    ASSERT_EQ(lstSaved.size(), 2);
    const struct {
        const char* what;
        std::function<void()> between;
    } betweens[] = {
        {"another saved result chosen",
         [&] { palette.m_pSavedResultsCB->setCurrentIndex(palette.m_pSavedResultsCB->findText(lstSaved.at(1))); }},
        {"a run", [&] { palette.onClickRun(); }},
    };
    for (const auto& b : betweens) {
        SCOPED_TRACE(b.what);
        palette.m_pSavedResultsCB->setCurrentIndex(palette.m_pSavedResultsCB->findText(QStringLiteral("Kidneys")));
        pEdit->selectAll();
        QTest::keyClicks(pEdit, QStringLiteral("Typed1"));
        b.between();
        ASSERT_NE(palette.m_pSavedResultsCB->currentText(), QStringLiteral("Typed1"));
        returnWithNothingTyped();
        EXPECT_EQ(palette.m_pResultsTabControl->getMenuNames(), lstSaved);
    }
}

#endif
