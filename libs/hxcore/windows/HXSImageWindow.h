#pragma once
/// \brief The data window of one dataset (`CHXSImageWindow`).
///
/// The workspace creates one image window per loaded dataset and records the pair in the
/// class-wide map from dataset to window, which `getImageWindow` reads; the window removes its
/// pair when it is destroyed. The dataset is not freed here: the close handling of the window frees
/// a dataset that belongs to no sequence.

#include "hxcore_export.h"
#include "hxcore/windows/HXSChildWindow.h"

#include <QMap>

class HXCORE_EXPORT CHXSImageWindow : public CHXSChildWindow {
    Q_OBJECT

public:
    CHXSImageWindow(QWidget* pParent, const char* pszName, Qt::WindowFlags flags, CHXSDataset* pDataset);
    ~CHXSImageWindow() override;

    /// The window that shows the dataset, or null (also for a null dataset).
    static CHXSImageWindow* getImageWindow(CHXSDataset* pDataset);

    CHXSDataset* getDataset() override { return m_pDataset; }
    CHXSToolInfo* getToolInfo() override;

    /// False for a dataset that is not kinetic; otherwise whether the kinetic preview runs.
    bool isPreviewButtonOn(bool bCheckTriggerControlled = false);

    /// Class-wide map from dataset to the window that shows it; the workspace fills it.
    static QMap<CHXSDataset*, CHXSImageWindow*> m_oDatasetWindowMap;

    /// The ROI buttons follow the dataset's ROIs: the subject-dependent button is enabled when
    /// the dataset has subject ROIs, the automatic-subject-ROI button disabled while it has subject
    /// ROIs or no photograph (HXSImageWindowRoiButtons.cpp).
    void updateButtonStatus();
    void updateAutoSubjectROIButtonStatus();

signals:
    void signalCheckFluoNonUniformityCheckBox(bool bChecked);

public slots:
    /// Sets the window's angle-of-incidence correction check box (through the corrections palette).
    void updateFluoNonUniformityCheckBox(bool bChecked);

private:
    CHXSDataset* m_pDataset = nullptr;
};
