#pragma once
/// \brief The automatic measurement-ROI settings of the ROI tools palette
/// (`MeasAutoROISettingsWidget`), as far as the palette uses them today: the threshold in percent,
/// the lower limit and the minimum size, the "Preview", "Use Bkg Offset" and "Replace ROIs" boxes,
/// the advanced frame below the threshold row, the settings handed out and taken back as a
/// `tagAutoROIInfo` record, and the request to make the automatic ROIs again after a change.
/// The saved parameter sets of the users come with the measurement configuration.

#include "hxcore/roi/ROIAuto.h"

#include <QWidget>

class CHXSSliderSpinCombo;
class QCheckBox;
class QDoubleSpinBoxEx;
class QFrame;
class QSlider;

class MeasAutoROISettingsWidget : public QWidget {
    Q_OBJECT

public:
    /// \a pszName is not used.
    explicit MeasAutoROISettingsWidget(QWidget* pParent = nullptr, const char* pszName = nullptr,
                                       Qt::WindowFlags flags = Qt::WindowFlags());
    ~MeasAutoROISettingsWidget() override;

    /// Writes the shown settings into the record (nothing for null).
    void getMeasROISettings(tagAutoROIInfo* pInfo) const;
    /// Shows the record's settings, clamped to the controls' ranges, without asking for new ROIs
    /// (nothing for null).
    void setMeasROISettings(tagAutoROIInfo* pInfo);
    QSize sizeHint() const override;

    /// The threshold coupling (percent).
    CHXSSliderSpinCombo* thresholdControl() const { return m_pThreshold; }
    /// Everything below the threshold row; shown only with the "Advanced Option" setting.
    QFrame* advancedFrame() const { return m_pAdvFrame; }
    QCheckBox* previewCheckBox() const { return m_pPreview; }
    bool isParamsModified() const { return m_bParamsModified; }

signals:
    void computeAutoROI();
    void sizeChanged();

public slots:
    /// Asks for new automatic ROIs when "Preview" is checked.
    void shootCreateAutoROI();

protected slots:
    void onAnyParamChange();

private:
    CHXSSliderSpinCombo* m_pThreshold = nullptr;
    QSlider* m_pThresholdSlider = nullptr;
    QDoubleSpinBoxEx* m_pThresholdSpin = nullptr;
    QFrame* m_pAdvFrame = nullptr;
    QDoubleSpinBoxEx* m_pLowerLimit = nullptr;
    QDoubleSpinBoxEx* m_pMinSize = nullptr;
    QCheckBox* m_pPreview = nullptr;
    QCheckBox* m_pUseBkgOffset = nullptr;
    QCheckBox* m_pReplaceROIs = nullptr;
    bool m_bParamsModified = false;
};
