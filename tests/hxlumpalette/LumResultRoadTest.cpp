// The luminescence palette's results on a generated tomography sequence: a refused save leaves
// the result named unsaved, and a saved or loaded result renamed from the Name box is named by its
// new name.

#if defined(HX_HAVE_TOMO_TABLE) && defined(HX_HAVE_TOMO_GENERATOR)

#include "LumRoadFixture.h"

#include "hxcore/widgets/HXSResultsTabControl.h"

#include <QKeyEvent>

using namespace lumroad;

namespace {

/// Types \a strName over the selected saved result and presses Return, as the user renames it.
void renameInTheNameBox(CHXSSLABTOMPalette& palette, const QString& strName)
{
    palette.m_pSavedResultsCB->setEditText(strName);
    QKeyEvent oReturn(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&palette, &oReturn);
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
        renameInTheNameBox(palette, QString::fromLatin1(step.after));
        EXPECT_EQ(palette.statusHint(), QStringLiteral("BTOM analysis results renamed..."));
        EXPECT_GE(palette.m_pSavedResultsCB->findText(QString::fromLatin1(step.after)), 0);
        EXPECT_EQ(palette.m_pBTOMResultsLbl->text(), QString::fromLatin1(step.label));
    }
}

#endif
