#pragma once
// What the dataset asks of the data windows: its own image window, the active window and what it
// shows, the kinetic preview button and the non-uniformity check box of the image window, and the
// photo-mask and non-uniformity dialogs it runs. Every such call of the dataset code goes through
// these functions and classes.

#include <QString>

#include <memory>

class BatchSpUnmixPhotoMaskWnd;
class CHXPhotoMaskSetup;
class CHXSDataset;
class CILImage;
class FluoNonUniformityCorrectProbeSelectWnd;
class FluoNonUniformityCorrectWnd;
class QWidget;
class SpUnmixPhotoMaskWnd;

namespace hxdataset {

/// The image window that shows the dataset, as a parent for its dialogs; null without one.
QWidget* imageWindowOf(CHXSDataset* pDataset);
/// Drops the dataset from the image windows' map (the dataset is going away).
void forgetImageWindowOf(CHXSDataset* pDataset);
/// The active data window, as a parent for dialogs; null without one.
QWidget* activeWindow();
/// Whether there is an active data window and it is a sequence window.
bool isActiveWindowSequence();
/// The dataset the active data window shows when it is an image window; null otherwise.
CHXSDataset* activeImageWindowDataset();
/// Whether the active data window is the dataset's image window.
bool isActiveImageWindowOf(CHXSDataset* pDataset);
/// Whether the preview button of the dataset's image window is on (with bCheckTimer, only while
/// its timer runs); false without a window.
bool isPreviewButtonOn(CHXSDataset* pDataset, bool bCheckTimer);
/// Switches the kinetic preview of the dataset's image window on or off (the button, its timer
/// and its icon); nothing without a window.
void setPreviewButtonOn(CHXSDataset* pDataset, bool bOn);
/// Enables or disables the kinetic controls of the dataset's image window; nothing without one.
void setKineticControlsEnabled(CHXSDataset* pDataset, bool bEnabled);
/// Stops the kinetic profile calculation of the dataset's image window and waits until its
/// thread has ended; nothing without a window.
void stopKineticProfileCalculation(CHXSDataset* pDataset);
/// Lets the dialog's answer tick the non-uniformity check box of the dataset's image window;
/// nothing without a window. Exactly one of the two dialogs is given.
void connectNonUniformityCheckBox(CHXSDataset* pDataset, FluoNonUniformityCorrectWnd* pSingle,
                                  FluoNonUniformityCorrectProbeSelectWnd* pSelect);
/// Ticks or clears the non-uniformity check box of the dataset's image window; nothing without one.
void setNonUniformityCheckBox(CHXSDataset* pDataset, bool bChecked);

/// The photo-mask set-up over a photograph (the mask of the mirror ROI).
class MaskSetupDialog {
public:
    MaskSetupDialog(QWidget* pParent, CILImage* pPhotograph);
    ~MaskSetupDialog();
    /// Runs the dialog modally; its QDialog result.
    int exec();
    /// The mask built; null without one.
    CILImage* mask() const;

private:
    std::unique_ptr<CHXPhotoMaskSetup> m_pDialog;
};

/// The photo-mask window of spectral unmixing, the batch one with \a bBatch, offering the one click.
class PhotoMaskDialog {
public:
    PhotoMaskDialog(QWidget* pParent, bool bBatch, const QString& strClickNumber);
    ~PhotoMaskDialog();
    /// Runs the dialog modally; its QDialog result.
    int exec();
    /// Builds the mask at the threshold \a nThreshold without showing the dialog: the slider and
    /// spin box take the value quietly, the dialog is disabled and its mask made.
    void applyThresholdUnshown(int nThreshold);
    /// The mask built; null without one.
    const CILImage* photoMaskImage() const;

private:
    std::unique_ptr<SpUnmixPhotoMaskWnd> m_pSingle;
    std::unique_ptr<BatchSpUnmixPhotoMaskWnd> m_pBatch;
};

/// The non-uniformity correction's probe window of the dataset: the single-probe window for a
/// dataset of fewer than two luminescent probes, else the probe selection over its probes; either
/// for its click and the emission filter \a strEmission.
class NonUniformityDialog {
public:
    NonUniformityDialog(QWidget* pParent, CHXSDataset* pDataset, const QString& strEmission);
    ~NonUniformityDialog();
    FluoNonUniformityCorrectWnd* single() const { return m_pSingle.get(); }
    FluoNonUniformityCorrectProbeSelectWnd* select() const { return m_pSelect.get(); }
    /// Runs the window modally; its QDialog result.
    int exec();
    /// Stores the probe used in the window's probe database.
    void saveProbe(const QString& strProbe);

private:
    std::unique_ptr<FluoNonUniformityCorrectWnd> m_pSingle;
    std::unique_ptr<FluoNonUniformityCorrectProbeSelectWnd> m_pSelect;
};

} // namespace hxdataset
