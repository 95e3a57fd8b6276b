#pragma once
/// \brief The dialog that holds the tool palette (`CHXSTPDialog`).
///
/// Closing it only hides it and records that the tool palette is not visible; it is never
/// destroyed by closing. The application creates it ("ToolPalette Container Dialog", title "Tool
/// Palette") and keeps it in the workspace's list of tool-palette holders.

#include "hxcore_export.h"

#include <QDialog>

class HXCORE_EXPORT CHXSTPDialog : public QDialog {
public:
    CHXSTPDialog(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags flags);
    ~CHXSTPDialog() override;

protected:
    void showEvent(QShowEvent*) override {}
    void moveEvent(QMoveEvent*) override {}
    void closeEvent(QCloseEvent* pEvent) override;
};
