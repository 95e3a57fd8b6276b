#pragma once
/// \brief The single page of the "Auto Unmix" wizard: complete while the data mask is valid and
/// the component count lies within the allowed range (the wizard sets the flag).

#include <QWizardPage>

class SpUnmixWizardPage : public QWizardPage
{
    Q_OBJECT
public:
    explicit SpUnmixWizardPage(QWidget* pParent = nullptr) : QWizardPage(pParent) {}

    void initializePage() override;
    bool isComplete() const override { return m_bComplete; }
    /// Stores the flag; no change is announced, so the wizard's Finish button keeps its state.
    void setComplete(bool bComplete) { m_bComplete = bComplete; }
    void setInitStatus(bool bStatus) { m_bInitStatus = bStatus; }

private:
    bool m_bComplete = false;
    bool m_bInitStatus = false;
};
