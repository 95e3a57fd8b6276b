#pragma once
/// \brief The automatic measurement-ROI settings of the ROI tools palette
/// (`MeasAutoROISettingsWidget`): the threshold in percent, the lower limit and the minimum size,
/// the "Preview", "Use Bkg Offset" and "Replace ROIs" boxes, the settings handed out and taken back
/// as a `tagAutoROIInfo` record, the request to make the automatic ROIs again after a change, and
/// the user's named parameter sets, kept as custom sections of the active user's preferences.
///
/// A recomputation request aborts a running automatic-ROI process and waits for any other long
/// process: one request stays pending and is retried every 100 ms, a newer one replacing it. A
/// saved set is written to the user's preference file at once.
///
/// GUI thread only.

#include "ui_MeasAutoRoiSettingsWidget.h"

#include "hxcore/roi/ROIAuto.h"

#include <QWidget>

class CHXSResultsTabControl;
class CHXSSliderSpinCombo;
class CPLPreferenceUser;
class CPLSection;
class CPLSettingsFileWrapper;
class QTimer;

class MeasAutoROISettingsWidget : public QWidget, public Ui::MeasAutoROISettingsWidget {
    Q_OBJECT

public:
    /// \a pszName is not used.
    explicit MeasAutoROISettingsWidget(QWidget* pParent = nullptr, const char* pszName = nullptr,
                                       Qt::WindowFlags flags = Qt::WindowFlags());
    ~MeasAutoROISettingsWidget() override;

    virtual void init();
    virtual void destroy();
    /// Writes the shown settings into the record (nothing for null).
    virtual void getMeasROISettings(tagAutoROIInfo* pInfo) const;
    /// Shows the record's settings, clamped to the controls' ranges, without asking for new ROIs
    /// (nothing for null).
    virtual void setMeasROISettings(tagAutoROIInfo* pInfo);
    virtual void initControls_n_Connections();
    QSize sizeHint() const override;

    /// Refreshes the list of saved sets; 0, or 16 when the active user's sets could not be read.
    int populateSavedAutoRoiSettings();
    /// A fresh view of the active user's saved sets (the caller deletes it), or null with the
    /// reason in \a pstrError.
    CPLSettingsFileWrapper* getSettingsFileLoaded(QString* pstrError, QString* pstrAutoNameTag = nullptr,
                                                  QString* pstrFileName = nullptr);
    /// The active user's preferences, or null with the reason in \a pstrError.
    CPLPreferenceUser* getActiveUser(QString* pstrError);

    /// The threshold coupling (percent).
    CHXSSliderSpinCombo* thresholdControl() const { return m_pROIEdgeCombo; }
    CHXSSliderSpinCombo* lowerLimitControl() const { return m_pLowerLimitCombo; }
    CHXSSliderSpinCombo* minSizeControl() const { return m_pMinRoiSizeCombo; }
    /// Everything below the threshold row; shown only with the "Advanced Option" setting.
    QFrame* advancedFrame() const { return m_pAdvFrame; }
    QCheckBox* previewCheckBox() const { return m_pAutoPreviewChkBox; }
    bool isParamsModified() const { return m_bParamsModified; }
    bool isSettingsFileLoaded() const { return m_bSettingsFileLoaded; }
    /// Whether a recomputation request waits for another long process to end.
    bool isRequestPending() const;

signals:
    void computeAutoROI();
    void sizeChanged();

public slots:
    virtual void onClickSaveLoad();
    virtual void onClickRestoreDefaults();
    void onActiveUserChange();
    void onClickDelete();
    void onClickLoad();
    void onClickSave();
    /// Asks for new automatic ROIs when the moment is right.
    void shootCreateAutoROI();

protected slots:
    virtual void languageChange();
    virtual void onAnyParamChange();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    /// False, after telling the user \a strMessage and returning the focus to the set chooser, for
    /// an empty set name.
    bool requireSetName(const QString& strName, const QString& strTitle, const QString& strMessage);
    /// The saved set named \a strName in \a pView; null, logged as the warning \a strMissingLog
    /// (with the name for %1) and told under \a strTitle, when there is none.
    CPLSection* findSavedSet(CPLSettingsFileWrapper* pView, const QString& strName, const QString& strTitle,
                             const QString& strMissingLog);

    CHXSSliderSpinCombo* m_pROIEdgeCombo = nullptr;
    CHXSSliderSpinCombo* m_pLowerLimitCombo = nullptr;
    CHXSSliderSpinCombo* m_pMinRoiSizeCombo = nullptr;
    CHXSResultsTabControl* m_pSavedSetsControl = nullptr;
    QTimer* m_pPendingRequest = nullptr;
    bool m_bSettingsFileLoaded = false;
    bool m_bParamsModified = false;
};
