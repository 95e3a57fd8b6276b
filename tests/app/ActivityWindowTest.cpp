// The activity window: the version row, the rows of log entries, bringing itself up for warnings
// and errors by the user's setting, the output tab, the copied text and closing that only hides.

#include "activity/HXSActivityWindow.h"

#include "AppTestSupport.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <QTextEdit>

namespace {

/// A logged-in user whose activity-window setting is \a strSetting, for the life of the object;
/// an empty setting means nobody is logged in.
class ActivitySetting {
public:
    explicit ActivitySetting(const QString& strSetting)
    {
        CHXPreference::loadPreferences();
        if (strSetting.isEmpty())
            return;
        CPLPreferenceManager* users = CHXPreference::getPreferenceManager();
        users->addUser(QStringLiteral("ACT"), QString());
        users->setActiveUser(static_cast<unsigned int>(users->getUserIndex(QStringLiteral("ACT"))));
        CHXPreference::getSettings()->getCustomizeInfo()->m_strShowActivityBar = strSetting;
    }
    ~ActivitySetting() { CHXPreference::getPreferenceManager()->setActiveUserToNone(); }
};

void add(CHXSActivityWindow& window, const char* level, const char* message)
{
    window.addMessage(QStringLiteral("1"), QString::fromLatin1(level), QStringLiteral("12:00"),
                      QStringLiteral("file.cpp"), QStringLiteral("7"), QString::fromLatin1(message));
}

QString cell(CHXSActivityWindow& window, int row, int column)
{
    QTableWidgetItem* item = window.messageTable()->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

} // namespace

TEST(ActivityWindow, InitInstance_FirstRowIsTheVersion_RowsNotEditable)
{
    CHXSActivityWindow window;
    ASSERT_EQ(window.initInstance(), HXS_NO_PROBLEM);
    EXPECT_TRUE(window.isWindow());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("HXS Activity Log"));
    ASSERT_EQ(window.messageTable()->rowCount(), 1);
    EXPECT_EQ(cell(window, 0, 0), QStringLiteral("Information"));
    EXPECT_EQ(cell(window, 0, 1), CHXPreference::getVerString());

    add(window, "Warning", "disk nearly full");
    add(window, "", "no type");
    ASSERT_EQ(window.messageTable()->rowCount(), 3);
    EXPECT_EQ(cell(window, 1, 1), QStringLiteral("disk nearly full"));
    EXPECT_FALSE(window.messageTable()->item(1, 0)->icon().isNull());
    EXPECT_TRUE(window.messageTable()->item(2, 0)->icon().isNull()) << "an empty type gets no icon";
    EXPECT_FALSE(window.messageTable()->item(1, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(window.messageTable()->rowHeight(1), 18);
}

TEST(ActivityWindow, AddMessage_UserSetting_ShowsItselfOnlyWhenTheSettingAsks)
{
    const struct {
        const char* setting;
        const char* level;
        bool shown;
    } cases[] = {
        {"Errors only", "Warning", false},    {"Errors only", "Error", true},
        {"Errors only", "error", true},       {"Warnings / Errors", "Warning", true},
        {"Warnings / Errors", "Information", false},
        {"Never", "Error", false},            {"Startup", "Error", false},
        {"", "Error", false}, // nobody logged in
    };
    for (const auto& c : cases) {
        ActivitySetting setting(QString::fromLatin1(c.setting));
        CHXSActivityWindow window;
        ASSERT_EQ(window.initInstance(), HXS_NO_PROBLEM);
        window.showOutputMessage(QStringLiteral("text"), false, false);
        window.hide();
        window.tabWidget()->setCurrentIndex(1);
        add(window, c.level, "entry");
        EXPECT_EQ(window.isVisible(), c.shown) << c.setting << " / " << c.level;
        if (c.shown) {
            EXPECT_EQ(window.tabWidget()->currentIndex(), 0) << "the Activity tab comes to the front";
        }
        EXPECT_EQ(cell(window, window.messageTable()->rowCount() - 1, 1), QStringLiteral("entry"))
            << "the row is added whatever the setting";
    }
}

TEST(ActivityWindow, ShowOutputMessage_TabMadeOnFirstUse_PlainAppendsHtmlReplaces)
{
    {
        ActivitySetting setting(QStringLiteral("Never"));
        CHXSActivityWindow window;
        ASSERT_EQ(window.initInstance(), HXS_NO_PROBLEM);
        EXPECT_EQ(window.outputEdit(), nullptr);
        window.showOutputMessage(QStringLiteral("quiet"), false, false);
        EXPECT_FALSE(window.isVisible()) << "\"Never\" keeps the window hidden";
        ASSERT_NE(window.outputEdit(), nullptr);
    }
    ActivitySetting setting(QStringLiteral("Startup"));
    CHXSActivityWindow window;
    ASSERT_EQ(window.initInstance(), HXS_NO_PROBLEM);
    window.showOutputMessage(QString(), false, false);
    EXPECT_EQ(window.outputEdit(), nullptr) << "an empty text does nothing";
    window.showOutputMessage(QStringLiteral("first"), false, false);
    window.showOutputMessage(QStringLiteral("second"), false, false);
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(window.tabWidget()->count(), 2);
    EXPECT_EQ(window.tabWidget()->tabText(1), QStringLiteral("Output"));
    EXPECT_EQ(window.tabWidget()->currentIndex(), 1);
    EXPECT_EQ(window.outputEdit()->toPlainText(), QStringLiteral("first\nsecond"));
    window.showOutputMessage(QStringLiteral("<b>bold</b>"), false, true);
    EXPECT_EQ(window.outputEdit()->toPlainText(), QStringLiteral("bold"));
    window.showOutputMessage(QStringLiteral("fresh"), true, false);
    EXPECT_EQ(window.outputEdit()->toPlainText(), QStringLiteral("fresh"));
    EXPECT_EQ(window.tabWidget()->count(), 2) << "one output tab";
}

TEST(ActivityWindow, SelectedRowsText_TwoRows_HeaderRowsAndFinalNewline)
{
    CHXSActivityWindow window;
    ASSERT_EQ(window.initInstance(), HXS_NO_PROBLEM);
    add(window, "Warning", "second row");
    add(window, "Error", "third row");
    window.messageTable()->clearSelection();
    window.messageTable()->selectRow(1);
    window.messageTable()->setSelectionMode(QAbstractItemView::MultiSelection);
    window.messageTable()->selectRow(2);
    EXPECT_EQ(window.selectedRowsText(),
              QStringLiteral("Type\tDescription\t\nWarning\tsecond row\nError\tthird row\n\n"));
    window.messageTable()->clearSelection();
    EXPECT_EQ(window.selectedRowsText(), QStringLiteral("Type\tDescription\t\n\n"));
}

TEST(ActivityWindow, Close_HidesAndKeepsTheRows)
{
    CHXSActivityWindow window;
    ASSERT_EQ(window.initInstance(), HXS_NO_PROBLEM);
    add(window, "Information", "kept");
    window.show();
    ASSERT_TRUE(apptest::waitFor([&] { return window.isVisible(); }, 2000));
    EXPECT_FALSE(window.close()) << "the close is refused";
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_EQ(window.messageTable()->rowCount(), 2);
    EXPECT_EQ(cell(window, 1, 1), QStringLiteral("kept"));
}
