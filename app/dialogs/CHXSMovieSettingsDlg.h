#pragma once
/// \brief The "Movie Settings" dialog (`CHXSMovieSettingsDlg`): the frame size of a sequence's
/// spin movie, "256 x 256", "512 x 512" or "Full Size".
///
/// The dialog answers through the sequence window that opened it (its parent): OK writes the
/// chosen size (0, 1 or 2) and sets the window's accepted flag; building the dialog clears that
/// flag, so Cancel, Escape and the close box leave it false. Every closing only hides the dialog,
/// which ends its modal run. Every opening starts at "512 x 512".

#include <QDialog>

#include <memory>

class CHXSChildWindow;
class QCloseEvent;
class QPushButton;
class QRadioButton;

namespace Ui {
class CHXSMovieSettingsDlg;
}

class CHXSMovieSettingsDlg : public QDialog {
    Q_OBJECT

public:
    CHXSMovieSettingsDlg(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                         Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSMovieSettingsDlg() override;

    QRadioButton* smallRadioButton() const;
    QRadioButton* mediumRadioButton() const;
    QRadioButton* fullRadioButton() const;
    QPushButton* okButton() const;
    QPushButton* cancelButton() const;

public slots:
    virtual void OnOKClicked();
    virtual void OnCancelClicked();
    virtual void languageChange();

protected:
    virtual void init();
    void closeEvent(QCloseEvent* pEvent) override;

private:
    std::unique_ptr<Ui::CHXSMovieSettingsDlg> m_pUi;
    /// The window that asked for the settings; not owned.
    CHXSChildWindow* m_pSequenceWindow = nullptr;
};
