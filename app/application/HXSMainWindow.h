#pragma once
/// \brief The program's main window: the menu bar, the application tool bars and the workspace.
///
/// One top-level window across the top of the primary screen. Its menu bar is the main menu
/// (`CHXSMainMenu`), its tool bars are "Main ToolBar", "Global Units" and "Log out" with the
/// status progress bar at the right end, and its central widget is the workspace, kept without
/// height: data windows are separate top-level windows. Closing it is a request to end the
/// program, which the application guards and hands to the main menu's close handling; a request
/// of the window system to close it again while that close runs is refused.

#include <QMainWindow>

class CHXSMainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit CHXSMainWindow(QWidget* pParent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSMainWindow() override;

    /// Spans the available width of the primary screen at its top, one menu row and one tool-bar
    /// row high.
    void placeAtTop();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
};
