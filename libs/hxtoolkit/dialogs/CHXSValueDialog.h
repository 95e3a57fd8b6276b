#pragma once
/// \brief The "Add Value" dialog (`CHXSValueDialog`): one new value of a label-set field.
///
/// Field positions 3 and 4 (the comment fields of the default label set) take several lines in a
/// text editor; every other position one line of at most 100 characters. OK is enabled only while
/// there is text. Return or Enter that reaches the dialog presses OK when it is enabled and
/// cancels otherwise; the text editor keeps them for its line breaks.

#include "hxtoolkit_export.h"

#include <QDialog>

#include <memory>

namespace Ui {
class CHXSValueDialog;
}

class HXTOOLKIT_EXPORT CHXSValueDialog : public QDialog {
    Q_OBJECT

public:
    CHXSValueDialog(QWidget* pParent, bool bModal, Qt::WindowFlags flags, int nFieldPosition);
    ~CHXSValueDialog() override;

    QString getValue() const;
    Ui::CHXSValueDialog* form() const { return m_pUi.get(); }
    /// Whether the position takes several lines.
    static bool isMultiLinePosition(int nFieldPosition) { return nFieldPosition == 3 || nFieldPosition == 4; }

protected slots:
    virtual void languageChange();
    void onTextChange(QString strText);
    void onTextChange();
    virtual void onOK();

protected:
    bool event(QEvent* pEvent) override;

private:
    void init();

    std::unique_ptr<Ui::CHXSValueDialog> m_pUi;
    int m_nFieldPosition = 0;
};
