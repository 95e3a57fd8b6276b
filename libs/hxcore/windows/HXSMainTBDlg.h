#pragma once
/// \brief The tool-bar holder of a data window (`CHXSMainTBDlg`): a frameless tool window whose
/// parent is the data window.
///
/// It draws nothing and ignores closing, showing and rejecting; the application keeps it in the
/// workspace's list of tool-bar holders. It is freed with its data window.

#include "hxcore_export.h"

#include <QMainWindow>

class HXCORE_EXPORT CHXSMainTBDlg : public QMainWindow {
public:
    CHXSMainTBDlg(QWidget* pParent, Qt::WindowFlags flags);
    ~CHXSMainTBDlg() override;

    void reject() {}

protected:
    void closeEvent(QCloseEvent*) override {}
    void showEvent(QShowEvent*) override {}
    void paintEvent(QPaintEvent*) override {}
};
