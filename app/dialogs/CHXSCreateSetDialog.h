#pragma once
/// \brief The "Image Properties" dialog for a single image opened as a new set (`CHXSCreateSetDialog`).
///
/// The main menu asks here for what a plain image file does not carry: its image type, its binning
/// factor and the experimenter's initials, and whether it is to be added to the active image
/// instead of opening as a new dataset. The answers go into the dialog's new-image record, which
/// the caller reads after the dialog was accepted; the caller fills in the image path before.

#include "hxcore/dataset/HXSDatasetRecords.h"
#include "hxformats/common/HXSTypes.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace Ui {
class CHXSCreateSetDialog;
}

class CHXSCreateSetDialog : public QDialog {
    Q_OBJECT

public:
    CHXSCreateSetDialog(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = true,
                        Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSCreateSetDialog() override;

    /// The record the dialog fills (binning, type, user ID); the caller sets the file path.
    tag_snewimageinfo& getImageInfo() { return m_sImageInfo; }
    virtual void addImageType(tag_eimagetype eType);
    /// Selects the entry of \a eType when it is offered.
    void setSelectedImageType(tag_eimagetype eType);

    QCheckBox* addToActiveImageCheckBox() const;
    QComboBox* userIDComboBox() const;
    QComboBox* imageTypeComboBox() const;
    QSpinBox* binningSpinBox() const;
    QPushButton* continueButton() const;

public slots:
    void accept() override;
    virtual void onClickContinueButton();
    virtual void enableAddToCurrent(bool bEnable);
    virtual void languageChange();
    virtual void onChangeUserID(const QString& strText);
    virtual void onCancel();

protected:
    bool event(QEvent* pEvent) override;
    virtual void init();

private:
    std::unique_ptr<Ui::CHXSCreateSetDialog> m_pUi;
    tag_snewimageinfo m_sImageInfo;
};
