#pragma once
/// \brief The modal two-page wizard in which the user prepares the structured-light views of one
/// surface reconstruction (`CSLWizard`): page 0 crops the photograph of each view, page 1 sets
/// the threshold that turns the cropped photograph into the subject mask. It works on the
/// caller's list of view modules and owns none of them.

#include <QHash>
#include <QList>
#include <QWizard>

class CSLImageView;
class CSLModule;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

class CSLWizard : public QWizard {
    Q_OBJECT

public:
    CSLWizard(QList<CSLModule*>* pModules, bool bFlag, QWidget* pParent, const char* pszName);
    ~CSLWizard() override;

    void autoCropAndMask();
    int currentView() const { return m_nCurrentView; }
    bool cropValid() const { return m_bCropValid; }
    bool maskValid() const { return m_bMaskValid; }
    CSLImageView* view(const QString& strName) const { return m_hashViews.value(strName); }
    QLabel* cropStatusLabel() const { return m_pCropStatusLabel; }
    QLabel* maskStatusLabel() const { return m_pMaskStatusLabel; }
    QSlider* thresholdSlider() const { return m_pThresholdSlider; }
    /// The threshold value of a percentage: (max - min) x percent x s / 100 + min, s the scale
    /// when above 0, else 1.
    static float thresholdValue(float fMin, float fMax, float fPercent, float fScale);

public slots:
    void showPage(int pageIndex);

protected slots:
    void onThresholdSliderChanged(int value);
    void onReleaseThresholdSpinBox(int value);
    void onFilterCheckBox(bool state);
    void onCloseHolesCheckBox(bool state);
    void onDiscardCheckBox(bool state);
    void validateCrop(bool crop);
    virtual void back();
    void accept() override;
    void reject() override;
    void prevView();
    void nextView();

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void setupCropImagePage();
    void setupMaskImagePage();
    void updateViewButtons(unsigned int nPage);
    void updateFinishButton();
    void applyThreshold(int nValue);
    CSLModule* current() const;

    QList<CSLModule*>* m_pModules;
    int m_nCurrentView = 0;
    QLabel* m_pCropStatusLabel = nullptr;
    QLabel* m_pMaskStatusLabel = nullptr;
    QLabel* m_pCropInfoLabel = nullptr;
    QLabel* m_pMaskInfoLabel = nullptr;
    QCheckBox* m_pFilterCheckBox = nullptr;
    QCheckBox* m_pCloseHolesCheckBox = nullptr;
    QCheckBox* m_pDiscardCheckBox = nullptr;
    QSlider* m_pThresholdSlider = nullptr;
    QSpinBox* m_pThresholdSpinBox = nullptr;
    QPushButton* m_pCropPrevButton = nullptr;
    QPushButton* m_pMaskPrevButton = nullptr;
    QPushButton* m_pCropNextButton = nullptr;
    QPushButton* m_pMaskNextButton = nullptr;
    QHash<QString, CSLImageView*> m_hashViews;
    bool m_bCropValid = false;
    bool m_bMaskValid = false;
};
