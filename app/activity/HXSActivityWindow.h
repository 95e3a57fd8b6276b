#pragma once
/// \brief The activity window (`CHXSActivityWindow`): the on-screen face of the activity log.
///
/// A top-level window with a tab "Activity" that lists the log entries, one row each with an icon
/// by type, and a tab "Output", made on first use, for free text that the log sends (plain or
/// HTML). Rows and output text can be copied. For warnings or errors it brings itself up according
/// to the user's activity-window setting. Closing it only hides it. The application creates it
/// once and connects the log's signals to it.

#include "hxformats/common/HXSTypes.h"

#include <QMainWindow>

class CHXSSortingTable;
class QAction;
class QMenu;
class QTabWidget;
class QTextEdit;

class CHXSActivityWindow : public QMainWindow {
    Q_OBJECT

public:
    CHXSActivityWindow(QWidget* pParent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSActivityWindow() override;

    ESTATUS initInstance();

    CHXSSortingTable* messageTable() const { return m_pMessageTable; }
    QTabWidget* tabWidget() const { return m_pTabWidget; }
    QTextEdit* outputEdit() const { return m_pOutputEdit; }
    /// The text that Copy puts on the clipboard for the current selection.
    QString selectedRowsText() const;

public slots:
    void addMessage(QString strEntry, QString strLevel, QString strTime, QString strFileName, QString strLineNo,
                    QString strMsg);
    void showOutputMessage(QString strText, bool bClearText, bool bHTMLMode);
    void addText(QString strText);
    void onCopyOutputTriggered();
    void onSelectAllOutputTriggered();
    void onCustomContextMenuRequested(const QPoint& oPoint);
    void onMenuCopyClicked();
    void onMenuSelectAllClicked();

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    QString userActivityChoice() const;

    QAction* m_pCopyAction = nullptr;
    QAction* m_pSelectAllAction = nullptr;
    CHXSSortingTable* m_pMessageTable = nullptr;
    QTabWidget* m_pTabWidget = nullptr;
    QTextEdit* m_pOutputEdit = nullptr;
    QMenu* m_pOutputMenu = nullptr;
};
