// The graphics export options: the format list follows the user's preferred format.

#include "hxcore/dialogs/HXSExportOptionDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

QStringList items(QComboBox* pCombo)
{
    QStringList lst;
    for (int i = 0; i < pCombo->count(); ++i)
        lst << pCombo->itemText(i);
    return lst;
}

// Sets the preferred export format for the life of the object.
struct PreferredFormat {
    // The old value is saved in the initialiser list, before the body overwrites the shared
    // setting. The destructor puts it back, also when a failed ASSERT leaves the test early.
    explicit PreferredFormat(const QString& strFormat)
        : strSaved(CHXPreference::getSettings()->getCustomizeInfo()->m_strImageExportFormat)
    {
        CHXPreference::getSettings()->getCustomizeInfo()->m_strImageExportFormat = strFormat;
    }
    ~PreferredFormat() { CHXPreference::getSettings()->getCustomizeInfo()->m_strImageExportFormat = strSaved; }
    QString strSaved;
};

} // namespace

TEST(ExportOptionDialog, FormatList_PreferredFormatFirstAndCurrent)
{
    const QStringList fixed = CHXSExportOptionDialog::formatList();
    ASSERT_EQ(fixed.size(), 7);
    // The number is the index in formatList() of the entry expected in front. An empty preference,
    // gif and bmp all lead to entry 0, so the list then keeps its fixed order.
    const struct {
        const char* preferred;
        int first;
    } kCases[] = {{"", 0}, {"gif", 0}, {"bmp", 0}, {"png", 2}, {"tif", 6}};
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.preferred);
        // Set before the dialog is constructed, as nothing tells the dialog of a later change. The
        // dialog is also destroyed first, while the preference is still in place.
        PreferredFormat preferred(QString::fromLatin1(k.preferred));
        CHXSExportOptionDialog dialog;
        QStringList expected = fixed;
        // The other entries keep their order: for png, 0 1 2 3 4 5 6 becomes 2 0 1 3 4 5 6.
        expected.move(k.first, 0);
        EXPECT_EQ(items(dialog.formatComboBox()), expected);
        EXPECT_EQ(dialog.selectedFormat(), fixed.at(k.first));
        EXPECT_TRUE(dialog.isEntireSequence());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Graphics Options"));
    }
}

TEST(ExportOptionDialog, OkAcceptsCancelAndEscapeReject)
{
    PreferredFormat preferred(QStringLiteral("jpg"));
    {
        CHXSExportOptionDialog dialog;
        dialog.oneFilePerImageButton()->setChecked(true);
        // exec() blocks, so the click is queued beforehand and runs once the dialog's own event
        // loop has started.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>("m_pCloseButton")->click(); });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isEntireSequence());
        EXPECT_EQ(dialog.selectedFormat(), QStringLiteral("JPEG Image (*.jpg)"));
    }
    for (bool bEscape : {false, true}) {
        CHXSExportOptionDialog dialog;
        QTimer::singleShot(0, &dialog, [&dialog, bEscape] {
            if (bEscape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.findChild<QPushButton*>("m_pCancelButton")->click();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    }
    EXPECT_EQ(CHXPreference::getSettings()->getCustomizeInfo()->m_strImageExportFormat, QStringLiteral("jpg"));
}
