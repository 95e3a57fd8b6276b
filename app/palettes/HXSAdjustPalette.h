#pragma once
/// \brief The "Image Adjust" palette of the tool palette (`CHXSAdjustPalette`): colour-scale
/// limits, colour table, photograph brightness, contrast and opacity, smoothing and binning,
/// zoom, pan and crop tools, read-outs of the cursor position and value, distance and line
/// profile.
///
/// Keeps no image state of its own: the active data window sends its image-adjust and layout
/// records (through the tool palette) and the palette shows them with the signals of the controls
/// it sets blocked; every user action goes to the active data window, which changes its record,
/// redraws and sends the record back. The form's widgets are reached through accessors.

#include "hxcore/dataset/HXSToolInfo.h"

#include <QDialog>
#include <QStringList>

#include <functional>

namespace Ui {
class CHXSAdjustPalette;
}
class CHXSChildWindow;
class CHXSColorBarSlider;
class CHXSColorBarSliderSpin;
class CHXSDataset;
class CHXSPalettePixmapView;
class CHXSSequenceDataset;
class CHXSSliderSpinCombo;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDoubleSpinBoxEx;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;
class QToolButton;

class CHXSAdjustPalette : public QDialog {
    Q_OBJECT

public:
    CHXSAdjustPalette(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                      Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSAdjustPalette() override;

    /// The smoothing choices; the index is the smoothing value sent to the window.
    static const QStringList strSmoothingCBValues;

    /// Shows a record; \a bTakeRange lets the colour-scale combos take new ranges. Always true.
    virtual bool setStatus(SImageAdjust* pAdjust, bool bTakeRange);
    virtual void onMinOrMaxValueChange();
    virtual void updateDistance(SImageAdjust* pAdjust);
    virtual void updateImageInfoText(SImageAdjust* pAdjust);
    virtual void setApplicableBinningValues(const QStringList& lstValues);
    virtual void setApplicableBinningValuesToCB(int nBinning);
    /// The binning choices for an acquired binning b: powers of two up to b / 2, then b (marked
    /// " (*)"), 2b, 4b, ... up to 10 b. Empty for b below 1.
    virtual QStringList getApplicableBinningValues(int nBinning);
    /// Index of the entry for a binning value (selected when asked); -1 when none.
    int mapBinningValueToCBIndex(int nValue, bool bSelect);
    CHXSColorBarSliderSpin* getMinSSCombo() const { return m_pMinSSCombo; }
    CHXSColorBarSliderSpin* getMaxSSCombo() const { return m_pMaxSSCombo; }
    void setKineticPlotBtn2State(bool bChecked);

    // Widgets by the form's names.
    QCheckBox* individualCheckBox() const;
    QDoubleSpinBoxEx* minSpinBox() const;
    QDoubleSpinBoxEx* maxSpinBox() const;
    CHXSColorBarSlider* minColorSlider() const { return m_pMinColorSlider; }
    CHXSColorBarSlider* maxColorSlider() const { return m_pMaxColorSlider; }
    CHXSSliderSpinCombo* brightnessCombo() const { return m_pBrightnessSSCombo; }
    CHXSSliderSpinCombo* opacityCombo() const { return m_pOpacitySSCombo; }
    CHXSSliderSpinCombo* gammaCombo() const { return m_pGammaSSCombo; }
    QComboBox* binningComboBox() const;
    QComboBox* smoothingComboBox() const;
    QComboBox* colorTableComboBox() const;
    QComboBox* unitsComboBox() const;
    QRadioButton* autoRadioButton() const;
    QRadioButton* fullRadioButton() const;
    QRadioButton* manualRadioButton() const;
    QGroupBox* colorScaleGroup() const;
    QLabel* label(const char* pszName) const;
    QToolButton* toolButton(const char* pszName) const;

public slots:
    virtual void onSelChangeCLUTComboBox(int nIndex);
    virtual void onChangeValueMinSlider(int nValue);
    virtual void onChangeValueMaxSlider(int nValue);
    virtual void onChangeValueMinSpinBox(int nValue);
    virtual void onChangeValueMaxSpinBox(int nValue);
    virtual void onReturnPressMaxSpinBox();
    virtual void onReleaseMaxSpinBox(int nValue);
    virtual void onGammaChanged(float fValue);
    virtual void onReleaseMaxSpinBox(float fValue);
    virtual void onClickManualButton();
    virtual void onIndividualCheckBoxStateChanged(int nState);
    virtual void onDatasetChanged(CHXSDataset* pDataset);
    virtual void onSequenceChanged(CHXSSequenceDataset* pSequence);
    void onCheckGrid();
    void onCheckColorMinMax();
    void onCheckImageMinMax();
    void onClickZoomOut();
    virtual void onClickZoomIn();
    void onClickZoomByRect();
    virtual void onChangeFloatValueMinSlider(float fValue);
    virtual void onChangeFloatValueMaxSlider(float fValue);
    virtual void onChangeFloatValueMinSpinBox(float fValue);
    virtual void onChangeFloatValueMaxSpinBox(float fValue);
    virtual void onPanButtonClicked();
    void updateColorScaleOption(CHXSSequenceDataset* pSequence);
    virtual void updateLayoutTools(SLayoutControl* pLayout);
    virtual void onSelChngSmoothingCB(const QString& strText);
    virtual void onSelChngSmoothingCB(int nIndex);
    virtual void onClickUndoSmoothing();
    virtual void onUnitChange(int nIndex);
    virtual void onSelChngBinningCB(const QString& strText);
    virtual void onSelChngBinningCB(int nIndex);
    virtual void onClickUndoBinning();

protected slots:
    virtual void languageChange();
    virtual void onClickFullButton();
    virtual void onClickReverseCheckBox();
    virtual void onClickAutoButton();
    virtual void onClickLogCheckBox();
    void updateCLUTPixmap();
    virtual void onBrightnessChanged(int nValue);
    virtual void onOpacityChanged(int nValue);
    void onClickResetZoom();
    virtual void onClickCropToolBtn();
    virtual void onClickProfileToolBtn();
    virtual void onClickDistToolBtn();
    virtual void onClickKineticToolBtn2();

protected:
    bool event(QEvent* pEvent) override;

private:
    void init();
    void setMaximumStatus(const SImageAdjust& r, bool bTakeRange, int nDecimals);
    void setMinimumStatus(const SImageAdjust& r, bool bTakeRange, int nDecimals);
    void setBinningByWindowKind(SImageAdjust* pAdjust);
    /// 15 decimals for display unit 3 of the active window, 4 for another unit, -1 without one.
    int displayDecimals() const;
    /// Calls \a call on the active data window and refreshes a sequence window's unit after it.
    void toWindow(const std::function<void(CHXSChildWindow*)>& call);
    /// Moves the minimum box (signals blocked) onto the maximum when \a dValue (or, in the float
    /// domain, the box itself) reaches it.
    void keepMinimumBelowMaximum(double dValue);
    /// Keeps the minimum below the maximum, makes the scale manual and sends the box's minimum.
    void sendMinimumFromBox(double dValue);
    /// Sends both limits to the active window, the maximum first.
    void sendLimits(float fMax, float fMin);
    void setSlidersEnabled(bool bEnabled);
    void applySmoothing(int nIndex);
    void applyBinningText(QString strText);

    Ui::CHXSAdjustPalette* m_pUi;
    CHXSColorBarSlider* m_pMaxColorSlider = nullptr;
    CHXSColorBarSlider* m_pMinColorSlider = nullptr;
    CHXSSliderSpinCombo* m_pBrightnessSSCombo = nullptr;
    CHXSSliderSpinCombo* m_pOpacitySSCombo = nullptr;
    CHXSSliderSpinCombo* m_pGammaSSCombo = nullptr;
    CHXSColorBarSliderSpin* m_pMinSSCombo = nullptr;
    CHXSColorBarSliderSpin* m_pMaxSSCombo = nullptr;
    CHXSPalettePixmapView* m_pPalettePixmapView = nullptr;
};
