// Editing an acquisition's labels in its image window, as the user does: keys typed into the
// label editor change the label, File > Save writes it, and the acquisition opens again with it.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "ProgramWindowsTest.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXImageInfoEdit.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextTable>

namespace {

class ImageLabelEditing : public apptest::ProgramWindowsTest {
protected:
    /// A generated acquisition whose record names the labels Subject and Notes, Subject shown.
    QString writeLabelledAcquisition(const QString& strClick)
    {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = strClick;
        spec.nSize = 32;
        // The label set is the test's own.
        spec.bLabelSet = false;
        const QString folder = hxacqgen::writeAcquisition(m_oDir.path(), spec);
        QFile record(folder + QStringLiteral("/ClickInfo.txt"));
        if (folder.isEmpty() || !record.open(QIODevice::ReadOnly))
            return QString();
        QByteArray text = record.readAll();
        record.close();
        const QByteArray user = "User ID:\tABC\r\n";
        const int at = text.indexOf(user);
        if (at < 0)
            return QString();
        text.insert(at + user.size(), "Displayed Key Choices:\tSubject;\r\n");
        text += "*** User Label Name Set:\tHelvix\r\nSubject:\tMouse 3\r\nNotes:\tday one\r\n\r\n";
        if (!record.open(QIODevice::WriteOnly | QIODevice::Truncate) || record.write(text) != text.size())
            return QString();
        return folder;
    }

    CHXSImageWindow* open(const QString& strFolder, const QString& strClick)
    {
        if (getApp()->getMainMenu()->loadFile(strFolder + QStringLiteral("/ClickInfo.txt"), true, nullptr) !=
            HXS_NO_PROBLEM)
            return nullptr;
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
        if (pWindow)
            getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        QCoreApplication::processEvents();
        return pWindow;
    }

    /// The value of a label in a record section, as stored ("+" for a line break).
    static QString stored(CPLClickInfo* pRecord, const char* pszSection, const char* pszKey)
    {
        CPLSection* pSection = pRecord ? (*pRecord)[QString::fromLatin1(pszSection)] : nullptr;
        QString strValue;
        if (pSection)
            pSection->getRawValue(QString::fromLatin1(pszKey), &strValue);
        return strValue;
    }
};

} // namespace

// One keystroke is an edit like any other: it reaches the record at once. (The window did not
// tell its editor which labels it shows, so the first keystroke was not stored, and a one-key
// edit followed by Save was lost.)
TEST_F(ImageLabelEditing, TypedIntoTheWindowsEditor_SavedAndOpenedAgain)
{
    const QString click = QStringLiteral("LABEL0000000000001");
    const QString folder = writeLabelledAcquisition(click);
    ASSERT_FALSE(folder.isEmpty());
    CHXSImageWindow* pWindow = open(folder, click);
    ASSERT_NE(pWindow, nullptr);
    CHXImageInfoEdit* pEditor = pWindow->getImageInfoEdit();
    ASSERT_NE(pEditor, nullptr);
    QStringList names, values;
    pEditor->getKeyValuePairs(names, values);
    ASSERT_EQ(names, QStringList{QStringLiteral("Subject:")});
    ASSERT_EQ(values, QStringList{QStringLiteral("Mouse 3")});

    // The caret at the end of the value; Backspace in the name deletes nothing.
    pEditor->setFocus();
    pEditor->setTextCursor(pEditor->table()->cellAt(0, 1).lastCursorPosition());
    QTest::keyClicks(pEditor, QStringLiteral("B"));
    pEditor->setTextCursor(pEditor->table()->cellAt(0, 0).lastCursorPosition());
    QTest::keyClick(pEditor, Qt::Key_Backspace);

    pEditor->getKeyValuePairs(names, values);
    EXPECT_EQ(names, QStringList{QStringLiteral("Subject:")});
    EXPECT_EQ(values, QStringList{QStringLiteral("Mouse 3B")});
    CHXSDataset* pDataset = pWindow->getDataset();
    EXPECT_EQ(stored(pDataset->getAnalyzedClickInfo(), "User Label Name Set", "Subject"), QStringLiteral("Mouse 3B"));
    EXPECT_EQ(stored(pDataset->getAnalyzedClickInfo(), "User Label Name Set", "Notes"), QStringLiteral("day one"));
    EXPECT_EQ(stored(pDataset->getAnalyzedClickInfo(), "User Input", "Displayed Key Choices"), QStringLiteral("Subject;"))
        << "the shown labels stay shown";
    EXPECT_TRUE(pDataset->isModified());

    ASSERT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), "save", Qt::DirectConnection));
    EXPECT_FALSE(pDataset->isModified());
    apptest::closeAllDataWindows();

    pWindow = open(folder, click);
    ASSERT_NE(pWindow, nullptr);
    pWindow->getImageInfoEdit()->getKeyValuePairs(names, values);
    EXPECT_EQ(values, QStringList{QStringLiteral("Mouse 3B")}) << "the edited label opens again";
    EXPECT_EQ(stored(pWindow->getDataset()->getAnalyzedClickInfo(), "User Label Name Set", "Notes"),
              QStringLiteral("day one"));
}
