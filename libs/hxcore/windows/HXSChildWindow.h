#pragma once
/// \brief Common base of the data windows (`CHXSChildWindow`): image windows and sequence windows.
///
/// A QMainWindow that fixes the interface through which the main menu, the workspace, the tool
/// palette and the plug-ins talk to the active data window without knowing its kind, and keeps
/// the class-wide pointer to the active data window, which the workspace sets on activation. The
/// base holds no dataset, sequence or tool state: its accessors answer null and the derived
/// windows answer from their dataset or sequence.

#include "hxcore_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QMainWindow>

class CHXSDataset;
class CILHistogram;
class CHXSSequenceDataset;
class CHXSToolInfo;

class HXCORE_EXPORT CHXSChildWindow : public QMainWindow {
    Q_OBJECT

public:
    CHXSChildWindow(QWidget* pParent, const char* pszName, Qt::WindowFlags flags);
    ~CHXSChildWindow() override;

    static CHXSChildWindow* getActiveChildWnd() { return m_pActiveChildWnd; }
    static void setActiveChildWnd(CHXSChildWindow* pWindow) { m_pActiveChildWnd = pWindow; }

    virtual bool getIsSequenceWindow() const { return false; }
    virtual CHXSDataset* getDataset() { return nullptr; }
    virtual CHXSSequenceDataset* getSequenceDataset() { return nullptr; }
    virtual CHXSToolInfo* getToolInfo() { return nullptr; }

    /// Computes and sends the histogram of the shown image (null: the dataset's histogram object;
    /// with \a bReset its range and description are set first). The base window shows no image:
    /// it does nothing and answers 0.
    virtual int displayHistogram(CILHistogram* pHistogram, bool bReset)
    {
        Q_UNUSED(pHistogram)
        Q_UNUSED(bReset)
        return 0;
    }
    /// Computes and sends the histogram over the shown image's whole value range; the base does
    /// nothing.
    virtual void setHistogramFullMode(CILHistogram* pHistogram) { Q_UNUSED(pHistogram) }

    virtual void setIsClosing(bool bClosing) { m_bClosing = bClosing; }
    virtual bool isClosing() { return m_bClosing; }

    // ---- Operations the palettes call on the active data window ----------------------------------
    // The base versions do nothing (or answer the neutral value); image and sequence windows
    // override what applies to them.
    // Image adjust.
    virtual void onValueChangeMinSpinBox(float) {}
    virtual void onValueChangeMaxSpinBox(float) {}
    virtual void onValueChangeBrightness(int) {}
    virtual void onValueChangeGamma(float) {}
    virtual void onValueChangeOpacity(int) {}
    virtual void onClickAutoOption(bool) {}
    virtual void onClickFullOption(bool) {}
    virtual void onClickManualOption(bool) {}
    virtual void onClickReverseCheckBox(bool) {}
    virtual void onClickLogCheckBox(bool) {}
    virtual void onSelChangeCLUTComboBox(int) {}
    virtual void onCheckColorMinMax(bool) {}
    virtual void onCheckColorBar(bool) {}
    virtual void onCheckImageMinMax(bool) {}
    virtual void onClickZoomOut() {}
    virtual void onClickZoomIn() {}
    virtual void onResetClick() {}
    virtual void onClickZoomByRect(bool) {}
    virtual void onClickPanButton(bool) {}
    virtual void onCropImageClick(bool) {}
    virtual void onBinningValueChanged(int) {}
    virtual void onSmoothingValueChanged(int) {}
    virtual void measureDistance(bool) {}
    // Corrections.
    virtual void onCheckDarkCurrentSubstraction(bool) {}
    virtual void onCheckFlatFieldCorrection(bool) {}
    virtual void onCheckCosmicCorrection(bool) {}
    virtual void onCheckLensDistortionCorrection(bool) {}
    virtual void onCheckAdaptiveFluorescentBackgroundSubtraction(bool) {}
    virtual void onCheckXrayAbsorption(bool) {}
    virtual void onCheckBlemishCorrection(bool) {}
    virtual void onCheckFluoNonUniformity(bool) {}
    virtual void onNormalizationThresholdChanged(int) {}
    virtual void onChangeXrayResizingFactor(float) {}
    // Image information.
    virtual void onCheckXYScale(bool) {}
    virtual void onCheckGrid(bool) {}
    /// The name of the image kind shown ("Photograph", "X-Ray", ...); empty in the base.
    virtual QString getImageType() { return QString(); }
    // Image windows only: the fluorescent background, the image rotation, the length unit and the
    // kinetic accumulation box.
    virtual void onCheckFLBkgSub(bool) {}
    virtual void onCheckImgRotation(bool) {}
    virtual void updateDisplayUnit(QString) {}
    virtual bool isAccumCheckBoxChecked() { return false; }
    // Sequence windows only: the display unit refresh after a change, the individual colour
    // scale and the current tab.
    virtual void updateSequenceUnit() {}
    virtual void onClickIndividualOption(bool) {}
    virtual QString getCurrentTabName() { return QString(); }
    // ROI tools: ROIs made, drawn and removed by the window for its dataset (or its sequence).
    virtual void startFreeDraw(long) {}
    virtual void createROIObjects(long, int) {}
    virtual void removeROIObjects(QString*, bool) {}
    virtual void removeAllROIObjects() {}
    virtual void removeAllSpecificROIs(long) {}
    virtual bool getROISelectionStatus() { return false; }
    virtual QString getSelectedROILabelText() { return QString(); }
    virtual void onMirrorROIPhotoMaskToggled(bool) {}
    virtual void refreshImageView() {}
    virtual ESTATUS loadRoisFromFile(const QString&) { return HXS_NO_PROBLEM; }
    virtual ESTATUS saveUserRoiToFile(const QString&) { return HXS_NO_PROBLEM; }
    // Image windows only: the seed cross-hair, the ROI buttons, the apply-to-sequence flag of the
    // ROI managers and the kinetic preview controls.
    virtual void onShowHideAuto1CrossHair(bool) {}
    virtual void updateButtonStatus() {}
    virtual void setApplyToSequence(bool) {}
    virtual bool isPreviewButtonOn(bool = false) { return false; }
    virtual void setPreviewButtonOn(bool = true, bool = false) {}
    virtual void setDisableKineticControls(bool, bool = false) {}
    virtual void updatePreviewButtonIcon() {}
    // Sequence windows only: the sequence view refresh, the ROI selection over the sequence, the
    // scanned-ID state and the common value range of the sequence's images.
    virtual void updateSequenceView() {}
    virtual bool getROISelStatusInSequence() { return false; }
    virtual void updateForScannedIDDataset() {}
    virtual bool getAggregateMinMax(double&, double&) { return false; }

private:
    static CHXSChildWindow* m_pActiveChildWnd;
    bool m_bClosing = false;
};
