/*
 * Shows log entries as rows of a two-column table and free text in a second tab that is built when
 * the first text arrives. initInstance has to run first, since it creates the tab widget and the
 * table; until then addMessage and showOutputMessage return without effect. Both ask
 * userActivityChoice before they bring up a hidden window, but they treat an empty answer
 * differently. The Activity tab has index 0 and the Output tab index 1, and the code selects them
 * by these numbers.
 */
#include "activity/HXSActivityWindow.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Compares without regard to case; a level other than the two tested gets the information icon. An
// empty level would get it too, so addMessage skips the call for one.
QIcon iconForType(const QString& strType)
{
    if (strType.compare(QLatin1String("Warning"), Qt::CaseInsensitive) == 0)
        return QIcon(QStringLiteral(":/Resource/icon_warning.xpm"));
    if (strType.compare(QLatin1String("Error"), Qt::CaseInsensitive) == 0)
        return QIcon(QStringLiteral(":/Resource/icon_error.xpm"));
    return QIcon(QStringLiteral(":/Resource/icon_info.xpm"));
}

} // namespace

// The parent argument is dropped and the base class gets null, so no Qt parent deletes this
// window; the destructor of CHXSApplication does.
CHXSActivityWindow::CHXSActivityWindow(QWidget*, Qt::WindowFlags flags)
    : QMainWindow(nullptr, flags | Qt::Window)
{
    setObjectName(QStringLiteral("HXS Activity Log"));
    setWindowTitle(tr("HXS Activity Log"));
}

CHXSActivityWindow::~CHXSActivityWindow() = default;

ESTATUS CHXSActivityWindow::initInstance()
{
    const QRect oScreen = QGuiApplication::primaryScreen()->geometry();
    // The integer division comes first, so a screen width of 1366 gives 455 * 2 = 910. A screen
    // height of 1080 gives 108 + 3 = 111 on the next line.
    const int nWidth = oScreen.width() / 3 * 2;
    const int nHeight = oScreen.height() / 10 + 3;
    m_pTabWidget = new QTabWidget(this);
    m_pTabWidget->setObjectName(QStringLiteral("m_pTabWidget"));
    m_pTabWidget->setFocusPolicy(Qt::ClickFocus);
    m_pTabWidget->setMinimumSize(100, 100);
    m_pTabWidget->setGeometry(1, 0, nWidth, nHeight);
    m_pTabWidget->setContentsMargins(0, 0, 0, 0);
    m_pTabWidget->setTabPosition(QTabWidget::West);
    m_pTabWidget->setTabShape(QTabWidget::Rounded);
    m_pTabWidget->tabBar()->setStyleSheet(HXSGlobalConstants::g_strTabStyleSheet);

    auto* pContainer = new QWidget(m_pTabWidget);
    auto* pLayout = new QVBoxLayout(pContainer);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    m_pMessageTable = new CHXSSortingTable(pContainer);
    m_pMessageTable->setMinimumSize(100, 100);
    m_pMessageTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pMessageTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pMessageTable->setColumnCount(2);
    // Labels are set only for columns that exist, so the column count comes first. This call also
    // creates the header items that the loop below aligns; before it, horizontalHeaderItem would
    // return null.
    m_pMessageTable->setHorizontalHeaderLabels({tr("Type"), tr("Description")});
    for (int c = 0; c < 2; ++c)
        m_pMessageTable->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pMessageTable->setShowGrid(false);
    m_pMessageTable->verticalHeader()->hide();
    m_pMessageTable->horizontalHeader()->setHighlightSections(false);
    m_pMessageTable->horizontalHeader()->setStretchLastSection(true);
    m_pMessageTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pMessageTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pLayout->addWidget(m_pMessageTable);
    setFocusProxy(m_pMessageTable);

    m_pCopyAction = new QAction(tr("Copy"), m_pMessageTable);
    m_pSelectAllAction = new QAction(tr("Select All"), m_pMessageTable);
    connect(m_pCopyAction, &QAction::triggered, this, &CHXSActivityWindow::onMenuCopyClicked);
    connect(m_pSelectAllAction, &QAction::triggered, this, &CHXSActivityWindow::onMenuSelectAllClicked);
    // With ActionsContextMenu the menu is built from the widget's own action list, so an action
    // that is only created and connected would not appear in it.
    m_pMessageTable->addAction(m_pCopyAction);
    m_pMessageTable->addAction(m_pSelectAllAction);
    m_pMessageTable->setContextMenuPolicy(Qt::ActionsContextMenu);

    m_pTabWidget->addTab(pContainer, tr("Activity"));
    setCentralWidget(m_pTabWidget);
    // The version becomes the first row of the log. The table must exist by now, or addMessage
    // would drop the text.
    addText(CHXPreference::getVerString());
    resize(nWidth, nHeight);
    const QRect oArea = QGuiApplication::primaryScreen()->availableGeometry();
    // bottom() is the last pixel row inside the area: for an area from 0 to 1079 and a height of
    // 111 the top edge lands at 1079 - 111 - 20 = 948.
    move(oArea.left(), oArea.bottom() - nHeight - 20);
    return HXS_NO_PROBLEM;
}

// The result is empty without settings or an active user. That keeps addMessage quiet, since it
// looks for two fixed choices, but lets showOutputMessage bring the window up, since it rules out
// only "Never".
QString CHXSActivityWindow::userActivityChoice() const
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    return pSettings && CHXPreference::getActiveUser() ? pSettings->getCustomizeInfo()->m_strShowActivityBar : QString();
}

// Only the level and the message reach the table; the unnamed arguments are ignored. The row is
// added whatever the user's choice is, which decides only about the alert further down.
void CHXSActivityWindow::addMessage(QString, QString strLevel, QString, QString, QString, QString strMsg)
{
    if (!m_pMessageTable)
        return;
    const int nRow = m_pMessageTable->rowCount();
    m_pMessageTable->insertRow(nRow);
    auto* pType = new QTableWidgetItem(strLevel);
    // Table items are editable by default; without this a double click could change a log entry.
    pType->setFlags(pType->flags() & ~Qt::ItemIsEditable);
    if (!strLevel.isEmpty())
        pType->setIcon(iconForType(strLevel));
    auto* pMessage = new QTableWidgetItem(strMsg);
    pMessage->setFlags(pMessage->flags() & ~Qt::ItemIsEditable);
    // setItem passes ownership to the table, which deletes the items together with their row.
    m_pMessageTable->setItem(nRow, 0, pType);
    m_pMessageTable->setItem(nRow, 1, pMessage);
    m_pMessageTable->setRowHeight(nRow, 18);
    m_pMessageTable->scrollToBottom();

    const QString strChoice = userActivityChoice();
    const bool bWarningOrError = strLevel.compare(QLatin1String("Warning"), Qt::CaseInsensitive) == 0
                                 || strLevel.compare(QLatin1String("Error"), Qt::CaseInsensitive) == 0;
    const bool bError = strLevel.compare(QLatin1String("Error"), Qt::CaseInsensitive) == 0;
    // With "Errors only", a level "ERROR" alerts while "Warning" just adds its row. The level is
    // compared without regard to case, but the choice must match these texts exactly.
    if ((strChoice == QLatin1String("Warnings / Errors") && bWarningOrError)
        || (strChoice == QLatin1String("Errors only") && bError)) {
        QApplication::beep();
        if (isHidden() && CHXPreference::getActiveUser())
            show();
        m_pTabWidget->setCurrentIndex(0);
    }
}

// The level "Information" meets neither alert condition, so text added this way does not beep or
// bring the window up.
void CHXSActivityWindow::addText(QString strText)
{
    addMessage(QString(), QStringLiteral("Information"), QString(), QString(), QString(), strText);
}

// Empty text returns before the clearing step, so bClearText has no effect together with an empty
// text.
void CHXSActivityWindow::showOutputMessage(QString strText, bool bClearText, bool bHTMLMode)
{
    if (!m_pTabWidget || strText.isEmpty())
        return;
    if (isHidden() && userActivityChoice() != QLatin1String("Never"))
        show();
    // Built once and then reused. The Activity tab was added in initInstance, so this one gets
    // index 1, which the selection below relies on.
    if (!m_pOutputEdit) {
        auto* pContainer = new QWidget(m_pTabWidget);
        auto* pLayout = new QVBoxLayout(pContainer);
        pLayout->setContentsMargins(0, 0, 0, 0);
        m_pOutputEdit = new QTextEdit(pContainer);
        m_pOutputEdit->setReadOnly(true);
        m_pOutputEdit->setMinimumSize(100, 100);
        m_pOutputEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_pOutputEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_pOutputEdit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_pOutputEdit, &QWidget::customContextMenuRequested, this,
                &CHXSActivityWindow::onCustomContextMenuRequested);
        m_pOutputMenu = new QMenu(this);
        // These slots are named as text and looked up at run time. Renaming one without changing
        // the string still compiles, but the menu entry then does nothing.
        m_pOutputMenu->addAction(tr("Copy"), this, SLOT(onCopyOutputTriggered()), QKeySequence(tr("Ctrl+C")));
        m_pOutputMenu->addAction(tr("Select All"), this, SLOT(onSelectAllOutputTriggered()), QKeySequence(tr("Ctrl+A")));
        pLayout->addWidget(m_pOutputEdit);
        m_pTabWidget->addTab(pContainer, tr("Output"));
    }
    if (bClearText)
        m_pOutputEdit->clear();
    m_pTabWidget->setCurrentIndex(1);
    m_pOutputEdit->setFocus();
    // setHtml replaces the whole document, so earlier output goes even when bClearText is false;
    // append adds a paragraph after what is there.
    if (bHTMLMode)
        m_pOutputEdit->setHtml(strText);
    else
        m_pOutputEdit->append(strText);
    m_pOutputEdit->ensureCursorVisible();
}

void CHXSActivityWindow::onCustomContextMenuRequested(const QPoint& oPoint)
{
    if (m_pOutputMenu)
        m_pOutputMenu->popup(pos() + QPoint(45, 30) + oPoint);
}

void CHXSActivityWindow::onCopyOutputTriggered()
{
    if (!m_pOutputEdit)
        return;
    QString strText = m_pOutputEdit->textCursor().selectedText();
    // selectedText marks paragraph breaks with U+2029 instead of a newline, which other programs
    // may not show as a line break.
    strText.replace(QChar(0x2029), QLatin1Char('\n'));
    QGuiApplication::clipboard()->setText(strText);
}

void CHXSActivityWindow::onSelectAllOutputTriggered()
{
    if (m_pOutputEdit)
        m_pOutputEdit->selectAll();
}

void CHXSActivityWindow::onMenuSelectAllClicked()
{
    if (m_pMessageTable)
        m_pMessageTable->selectAll();
}

// Builds a header line, one line per selected row and a closing empty line, with tabs between
// cells. One selected error gives Type, tab, Description, tab, newline, then Error, tab, its
// message, newline, and a last newline.
QString CHXSActivityWindow::selectedRowsText() const
{
    if (!m_pMessageTable || m_pMessageTable->rowCount() == 0 || m_pMessageTable->columnCount() == 0)
        return QString();
    QString strText;
    QHeaderView* pHeader = m_pMessageTable->horizontalHeader();
    for (int nVisual = 0; nVisual < m_pMessageTable->columnCount(); ++nVisual) {
        const int nLogical = pHeader->logicalIndex(nVisual);
        QTableWidgetItem* pItem = m_pMessageTable->horizontalHeaderItem(nLogical);
        strText += (pItem ? pItem->text() : QString()) + QLatin1Char('\t');
    }
    strText += QLatin1Char('\n');
    const int nLast = m_pMessageTable->columnCount() - 1;
    for (int nRow = 0; nRow < m_pMessageTable->rowCount(); ++nRow) {
        for (int nColumn = 0; nColumn <= nLast; ++nColumn) {
            QTableWidgetItem* pItem = m_pMessageTable->item(nRow, nColumn);
            // The table selects whole rows, so the last cell is selected along with the first and
            // ends the line; cells that were never set are skipped.
            if (pItem && pItem->isSelected())
                strText += pItem->text() + (nColumn == nLast ? QLatin1Char('\n') : QLatin1Char('\t'));
        }
    }
    strText += QLatin1Char('\n');
    return strText;
}

void CHXSActivityWindow::onMenuCopyClicked()
{
    // The clipboard keeps its content when another window is active or when there is no text to
    // copy.
    if (!isActiveWindow())
        return;
    const QString strText = selectedRowsText();
    if (!strText.isEmpty())
        QGuiApplication::clipboard()->setText(strText);
}

void CHXSActivityWindow::closeEvent(QCloseEvent* pEvent)
{
    // closingDown is true only once the application object is being destroyed. Before that a close
    // just hides the window, so its rows and output are still there at the next show().
    if (QCoreApplication::closingDown()) {
        QMainWindow::closeEvent(pEvent);
        return;
    }
    hide();
    pEvent->ignore();
}
