#pragma once
/// \brief The dialog in which the user confirms or supplies what a volume file does not say:
/// pixel and slice spacing, slice resolution, axis inversion and, for raw data, the layout of
/// the file. It checks that the chosen size fits in graphics memory and, for raw data, that the
/// file holds the layout entered.

#include "ui_CVolumeInfoDialog.h"

#include <QDialog>

namespace volumeinfo {
/// The slice size a volume of \a nWidth × \a nHeight is loaded at for a slice resolution of
/// \a nPercent: scaled, at least 64 on the smaller side, each side then raised to a multiple of
/// 64 or the next multiple of 20.
void reducedSize(int nWidth, int nHeight, int nPercent, int& nReducedWidth, int& nReducedHeight);
/// Full resolution is 99 % for a side that is neither a multiple of 64 nor of 20.
bool needsReducedFull(int nWidth, int nHeight);
} // namespace volumeinfo

class CVolumeInfoDialog : public QDialog, public Ui::CVolumeInfoDialog {
    Q_OBJECT

public:
    CVolumeInfoDialog(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags eFlags);
    ~CVolumeInfoDialog() override;

    void setFileName(const QString& strPath);
    void setVolumeDataType(const QString& strBits);
    int volumeDataType() const;
    void setSignedStatus(Qt::CheckState eState) { m_pSigned->setCheckState(eState); }
    bool isSigned() const { return m_pSigned->isChecked(); }
    void setVolumeWidth(int n) { m_pWidth->setValue(n); }
    int volumeWidth() const { return m_pWidth->value(); }
    void setVolumeHeight(int n) { m_pHeight->setValue(n); }
    int volumeHeight() const { return m_pHeight->value(); }
    void setNumberOfImages(int n) { m_pNumberOfImages->setValue(n); }
    int numberOfImages() const { return m_pNumberOfImages->value(); }
    void setHeaderOffset(unsigned long n) { m_pHeaderOffset->setValue(int(std::min<unsigned long>(n, 65535ul))); }
    unsigned long headerOffset() const { return static_cast<unsigned long>(m_pHeaderOffset->value()); }
    void setRowPixelSpacing(float f) { m_pRowPixelSpacing->setValue(double(f)); }
    float rowPixelSpacing() const { return float(m_pRowPixelSpacing->value()); }
    void setColmPixelSpacing(float f) { m_pColmPixelSpacing->setValue(double(f)); }
    float colmPixelSpacing() const { return float(m_pColmPixelSpacing->value()); }
    void setSliceSpacing(float f) { m_pSliceSpacing->setValue(double(f)); }
    float sliceSpacing() const { return float(m_pSliceSpacing->value()); }
    void setSliceResolution(int n) { m_pSliceResolutionSlider->setValue(n); }
    int sliceResolution() const { return m_pSliceResolutionSlider->value(); }
    bool memoryStatus() const { return m_bMemoryStatus; }
    QString statusText() const { return m_pStatusText->text(); }

    /// OK checks the raw file's size against the layout entered.
    bool m_bValidateRawInput = true;

public slots:
    /// Whether the reduced volume fits in graphics memory; shows the answer and enables OK by it.
    bool updateMemoryStatus();
    bool sliceResolutionSliderChanged(int nValue);
    void sliceResolutionSliderReleased();
    void sliceResolutionSliderPressed() { m_bSliderPressed = true; }

protected slots:
    virtual bool validateInput();
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void init();
    void setStatusColour(const QColor& colour);

    QString m_strFileName;
    bool m_bMemoryStatus = true;
    bool m_bSliderPressed = false;
};
