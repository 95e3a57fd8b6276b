#pragma once
/// \brief The "Corrections" palette of the tool palette (`CHXSCorrectionPalette`): the image
/// corrections of the active data window switched on and off.
///
/// Shows the corrections record (`SCorrections`) that the active window sends, through
/// `setStatus`, with check states changed quietly; a user's click calls the matching operation
/// of the active data window, which re-runs its corrections and sends the record back.

#include "hxcore/dataset/HXSToolInfo.h"

#include <QDialog>

namespace Ui {
class CHXSCorrectionPalette;
}
class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;

class CHXSCorrectionPalette : public QDialog {
    Q_OBJECT

public:
    CHXSCorrectionPalette(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                          Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSCorrectionPalette() override;

    /// Shows a record (always true).
    virtual bool setStatus(SCorrections* pCorrections);
    virtual void init();
    QSize sizeHint() const override;

    /// The form's controls by object name ("m_pSubtractionCheckBox", ...).
    QCheckBox* checkBox(const char* pszName) const;
    QSlider* xrayResizingSlider() const;
    QLabel* xrayResizingLabel() const;
    QLineEdit* normalizationEdit() const;
    QLabel* normalizationLabel() const;

public slots:
    virtual void onReleaseBinningSpinBox(int nValue);
    virtual void onReleaseSmoothingSpinBox(int nValue);
    virtual void onCheckImgRotation();
    virtual void onNormalizationThresholdEditReturnPressed();
    virtual void onCheckLensDistortionCorrection(bool bChecked);
    virtual void onXrayResizingFactorValueChanged(int nValue);
    /// Sets the non-uniformity box quietly; the image window uses it to uncheck the box when the
    /// correction cannot be applied.
    virtual void checkFluoNonUniformityCheckBox(bool bChecked);

protected slots:
    virtual void languageChange();
    virtual void onCheckDarkCurrentSubstraction();
    virtual void onCheckFlatFieldCorrection();
    virtual void onCheckCosmicCorrection();
    virtual void onCheckAdaptiveFluorescentBackgroundSubtraction();
    virtual void onCheckFLBkgSub();
    virtual void onCheckXrayAbsorption();
    virtual void onCheckLensDistortionCorrection();
    virtual void onCheckFluoNonUniformity();
    virtual void onCheckBlemishCorrection();

protected:
    bool event(QEvent* pEvent) override;

private:
    Ui::CHXSCorrectionPalette* m_pUi;
};
