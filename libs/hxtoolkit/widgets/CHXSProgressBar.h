#pragma once
/// \brief Application-modal progress dialog with an activity text and an optional Cancel button.
///
/// Callers create it (usually without parent), call initDialog, show it, update the text and the
/// value while they work, processing pending events in between, and delete it when done. With
/// cancelling allowed, Escape or the window's close button emit terminate() and close it; the
/// Cancel button only rejects. The generated form class stays inside this class.

#include "hxtoolkit_export.h"

#include <QDialog>

#include <memory>

namespace Ui {
class CHXSProgressBar;
}

class HXTOOLKIT_EXPORT CHXSProgressBar : public QDialog {
    Q_OBJECT
public:
    explicit CHXSProgressBar(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                             Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSProgressBar() override;

    void initDialog();
    void setCanCancel(bool canCancel);
    bool canCancel() const { return m_bCanCancel; }
    bool event(QEvent* event) override;

signals:
    void terminate();

public slots:
    void setProgress(int value);
    void setActivityText(const QString& text);
    void languageChange();

private:
    std::unique_ptr<Ui::CHXSProgressBar> m_pUi;
    bool m_bCanCancel = true;
};
