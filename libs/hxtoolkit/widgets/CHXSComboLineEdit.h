#pragma once
/// \brief A line edit for use inside a combo box: a click into the text opens the combo box's
/// list, and the next click closes it again.

#include "hxtoolkit_export.h"

#include <QLineEdit>

class HXTOOLKIT_EXPORT CHXSComboLineEdit : public QLineEdit {
public:
    /// \a name is not used; it stays for callers that pass one.
    explicit CHXSComboLineEdit(QWidget* parent = nullptr, const char* name = nullptr);
    ~CHXSComboLineEdit() override;

    bool isShowPopupNext() const { return m_bShowPopup; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_bShowPopup = true;
};
