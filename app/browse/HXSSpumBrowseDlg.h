#pragma once
/// \brief The batch browser: picks the datasets and sequences of batch spectral unmixing and
/// starts it.

#include "browse/HXSBrowseDlgBase.h"

#include "ui_HXSSpumBrowseDlg.h"

class CHXSSpumBrowseDlg : public CHXSBrowseDlgBase {
    Q_OBJECT
public:
    explicit CHXSSpumBrowseDlg(QWidget* parent = nullptr, const char* pszName = nullptr, bool bModal = false,
                               Qt::WindowFlags fl = Qt::WindowFlags());
    ~CHXSSpumBrowseDlg() override;

    Ui::CHXSSpumBrowseDlg* form() { return &m_oForm; }

public slots:
    /// Loads the selection for batch unmixing and starts it.
    void onClickUnmixButton();

protected slots:
    void languageChange() override;

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    Ui::CHXSSpumBrowseDlg m_oForm;
};
