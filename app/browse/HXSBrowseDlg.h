#pragma once
/// \brief The dataset browser: finds acquisitions and sequences in a folder tree, lists them and
/// loads the chosen ones.

#include "browse/HXSBrowseDlgBase.h"

#include "ui_HXSBrowseDlg.h"

class CHXSBrowseDlg : public CHXSBrowseDlgBase {
    Q_OBJECT
public:
    explicit CHXSBrowseDlg(QWidget* parent = nullptr, const char* pszName = nullptr, bool bModal = false,
                           Qt::WindowFlags fl = Qt::WindowFlags());
    ~CHXSBrowseDlg() override;

    Ui::CHXSBrowseDlg* form() { return &m_oForm; }

protected slots:
    void languageChange() override;

private:
    Ui::CHXSBrowseDlg m_oForm;
};
