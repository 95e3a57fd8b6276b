#pragma once
/// \brief Steps the DICOM and TIFF volume readers share around their file reading: the modal
/// progress dialog the user can cancel, the volume information step (memory check, slice
/// resolution, spacing confirmation) and the turn of one slice image into the reduced, padded
/// slice that is quantised into the voxel block.
///
/// The dialogs need a widget application; where there is none (tools and benchmarks that read
/// volumes under a core application) the progress is not shown and the volume is read at full
/// resolution with the spacings the files give.

#include <QString>

#include <memory>

class CHXSProgressBar;
class CILImage;
class QWidget;

namespace volumesteps {

/// Whether dialogs can be shown (a widget application runs).
bool canShowDialogs();

/// The modal progress dialog of one load: shown at construction, closed and freed when it goes.
class LoadProgress {
public:
    explicit LoadProgress(const QString& strTitle);
    ~LoadProgress();
    LoadProgress(const LoadProgress&) = delete;
    LoadProgress& operator=(const LoadProgress&) = delete;

    void setTitle(const QString& strTitle);
    /// Before item \a i of \a n: false, after logging \a strAbort as an error, when the user has
    /// cancelled (the dialog is no longer visible); otherwise shows \a strActivity and the share
    /// done, processes pending events and returns true.
    bool step(int i, int n, const QString& strActivity, const QString& strAbort);
    /// False, after logging \a strAbort as an error and closing the dialog, when the user has
    /// cancelled since the last step; true otherwise.
    bool check(const QString& strAbort);
    /// Closes the dialog at once (before a message of its own).
    void close();

private:
    std::unique_ptr<CHXSProgressBar> m_pDialog;
};

/// The frames \a nFirst to \a nLast (from 0, both included; −1 in either for all) of a file of
/// \a nFrames frames, resolved in place; false, with the error logged, when they are not all in
/// the file.
bool resolveFrameRange(int nFrames, int& nFirst, int& nLast);

/// What the volume information step reads and changes: the image size as read, the spacings, the
/// slice resolution factor and the output slice size it gives.
struct SliceGeometry {
    quint64 nColumns = 0;
    quint64 nRows = 0;
    float fRowSpacing = 0.1f;    ///< mm between rows
    float fColumnSpacing = 0.1f; ///< mm between columns
    float fSliceSpacing = 0.1f;  ///< mm between slices
    float fFactor = 1.0f;        ///< slice resolution factor, 1 for full resolution
    quint64 nWidth = 0;          ///< output slice width (columns, reduced and padded)
    quint64 nHeight = 0;         ///< output slice height (rows, reduced and padded)

    /// The image size the slices are resampled to before the margin is added.
    long scaledWidth() const;
    long scaledHeight() const;
    /// Physical width and height of the output slice in mm: the image's, widened by the margin
    /// at the reduced pixel size.
    float physicalWidth() const;
    float physicalHeight() const;
};

/// The volume information step for \a nImages slices of \a g's size, the dialog labelled with
/// \a strShownPath. The dialog is shown only when the volume does not fit in graphics memory at
/// full resolution; the user may then lower the resolution and correct the spacings. False (and
/// logged) when the user cancels or accepts a size that still does not fit; otherwise \a g holds
/// the spacings, the factor and the output slice size.
bool runVolumeInfoStep(QWidget* pParent, const QString& strShownPath, int nImages, SliceGeometry& g);

/// Turns \a image into an output slice of \a g: mirrored (columns reversed) with \a bMirror,
/// resampled to the reduced size and padded with zeros to the output size when the factor is not
/// 1, then flipped (rows reversed) with \a bFlip. False when the image library fails.
bool prepareSlice(CILImage& image, const SliceGeometry& g, bool bMirror, bool bFlip);

} // namespace volumesteps
