#pragma once
/// \brief The thumbnail view of a data preview (`AnalysisImageView`) and its point-source form.
///
/// Shows every candidate image of a reconstruction blended over its photograph and keeps, per
/// click number, three display values: the threshold (the lower end of the shown range), the
/// automatic minimum and the maximum. The adjustment dialog's view edits the same tables through
/// pointers. Mouse: a click selects (Ctrl-click adds), a click on a selected thumbnail deselects
/// it, a double-click opens the adjustment. A resting pointer shows the acquisition's filters,
/// angle and spot positions as a tool tip. For efficiency images only the pixels whose radiance
/// reaches the threshold are shown. GUI thread only.

#include "hxanalysis_export.h"
#include "hxanalysis/preview/AnalysisData.h"

#include "hxcore/views/HXSMultiImageView.h"

#include <QHash>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QString>

class CHXSSequenceDataset;
class CHXSSequenceWindow;

class HXANALYSIS_EXPORT AnalysisImageView : public CHXSMultiImageView {
    Q_OBJECT

public:
    explicit AnalysisImageView(QWidget* pParent = nullptr, const char* pszName = nullptr);
    ~AnalysisImageView() override;

    /// The display range of every thumbnail. \a oWanted maps click numbers to the dynamic range
    /// the caller wants (missing entries get the one used); \a pUsed, when given, receives the
    /// dynamic range used for every image. 34 without a sequence, 49 when the camera values of a
    /// luminescence image are missing (that image is skipped), else the last automatic range's status.
    virtual int doAutoLuminescentMinMax(QHash<QString, float>& oWanted, recontype eType, QHash<QString, float>* pUsed);
    /// The display range of the thumbnails of one click number with its dynamic range.
    virtual int doAutoLuminescentMinMax(QPair<QString, float>& oImage, recontype eType);
    /// Selects every thumbnail.
    virtual void selectThumbnails();

    void deselectThumbnails() override;
    void doOverlay(tagSThumbnailImage* pRecord, float fFraction) override;

    /// Click rule: selects or deselects the thumbnail at \a nIndex (Ctrl adds).
    void onMouseClickImage(int nIndex);
    /// Drops the three values of every thumbnail now shown.
    void clearSaveMinMaxThreshold();
    /// Sets the threshold of one of the view's thumbnails (nothing repainted).
    void SetImageMin(tagSThumbnailImage* pRecord, float fValue);

    /// The image a thumbnail shows: its own for luminescent kinds, an overlay's foreground, else null.
    static CILImage* shownImage(tagSThumbnailImage* pRecord);
    /// An overlay's foreground, else the thumbnail's own image, whatever its kind.
    static CILImage* foregroundImage(tagSThumbnailImage* pRecord);
    /// The camera calibration, exposure and binning of a dataset's luminescent image (false when
    /// a section or value is missing).
    static bool cameraValues(CHXSDataset* pDataset, float& fCalibration, float& fExposure, float& fBinning);
    /// The text of the hover tool tip for a dataset (empty when none applies).
    QString toolTipTextFor(CHXSDataset* pDataset) const;
    /// The thumbnail records in list order.
    QList<tagSThumbnailImage*> thumbnails() const { return m_lstThumbnails; }
    CHXSSequenceDataset* sequenceDataset() const;

    /// The sequence window of the preview; guarded, since a preview that a window's tab let go of
    /// may outlive the window.
    QPointer<CHXSSequenceWindow> m_pParentSeqWnd;
    QHash<QString, float> m_oSaveThreshold;
    QHash<QString, float> m_oSaveMin;
    QHash<QString, float> m_oSaveMax;
    int m_iCurrentIndex = 0;
    bool m_bMedianFilter = false;
    QHash<QString, CILImage*>* m_pLumnImages = nullptr;
    QPoint m_oLastMousePos;
    tag_edisplayunit m_eDisplayUnit = HXS_UNIT_RADIANCE;
    QHash<QString, CILImage*>* m_pRadianceImages = nullptr;

signals:
    void _SignalsetEnableAjustmentButton(bool bEnable);
    void _SignalShowDataAdjustment();
    void _SignalsetSelectAllChecked(bool bChecked);

public slots:
    void displayImageLabels(bool bShow);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void paintGL() override;

    /// The image the automatic range of a click number is measured on: a fresh calibrated copy
    /// while the median filter is on (\a oFresh holds it), else the stored image; null when none.
    CILImage* rangeSource(CHXSDataset* pDataset, const QString& strClick, CILImage& oFresh) const;
    /// The automatic range of one image and the dynamic range it gives: -1 when there is nothing
    /// to measure, 49 when the camera values of a luminescence image are missing, else the
    /// range's status. \a bAllImages: without a fresh image for the peak the ratio is 1.
    int autoRange(CHXSDataset* pDataset, const QString& strClick, recontype eType, bool bAllImages, double& dAutoMin,
                  double& dAutoMax, float& fComputed);
    /// The luminescence peak from the camera values (false when they are missing).
    bool cameraPeak(CHXSDataset* pDataset, CILImage& oSource, float& fPeak, float& fDynamicRange) const;
    /// Fills the radiance slot of a click number in efficiency (false when there is none).
    bool fillRadianceImage(CHXSDataset* pDataset, const QString& strClick);
    /// Shows \a pImage over (fMin, fMax) with brightness 100 and gamma 1.5.
    void applyRange(tagSThumbnailImage* pRecord, CILImage* pImage, double dMin, double dMax);
    /// The efficiency display range: the positive range of the efficiency image.
    void efficiencyRange(CHXSDataset* pDataset, const QString& strClick, double& dMin, double& dMax) const;
    /// Keeps a fresh automatic range of a click number (its threshold at \a dAutoMax / \a fRange)
    /// and gives the range to show: threshold to maximum, or the efficiency range in efficiency.
    void keepAutoRange(CHXSDataset* pDataset, const QString& strClick, double dAutoMin, double dAutoMax,
                       float fRange, bool bEfficiency, double& dMin, double& dMax);
};

/// The thumbnail view of the point-source preview: transmission images, dynamic range 20 by default.
class HXANALYSIS_EXPORT AnalysisImageViewPSF : public AnalysisImageView {
    Q_OBJECT

public:
    explicit AnalysisImageViewPSF(QWidget* pParent = nullptr, const char* pszName = nullptr);

    int doAutoLuminescentMinMax(QHash<QString, float>& oWanted, recontype eType, QHash<QString, float>* pUsed) override;
    int doAutoLuminescentMinMax(QPair<QString, float>& oImage, recontype eType) override;

private:
    void psfRange(tagSThumbnailImage* pRecord, const QString& strClick, double& dMin, double& dMax) const;
};
