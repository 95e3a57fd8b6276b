#pragma once
/// \brief The "Data Preview" tab of a sequence window (`CHXSAnalysisUserInterface`) and its
/// fluorescence (`CHXSAnalysisUserQTOMInterface`) and point-source (`CHXSAnalysisUserPTSInterface`)
/// forms.
///
/// Before a tomography reconstruction the palette shows in it the images it chose, calibrated
/// and laid out as thumbnails over their photographs; the user filters, thresholds and masks
/// them and presses "Reconstruct" or "Cancel ". How a palette uses it:
///
///     auto* p = new CHXSAnalysisUserInterface(pWindow, pWindow, nullptr, false, Qt::WindowFlags());
///     p->m_strSequenceId = strId;
///     p->m_eReconType = RECON_LUMINESCENCE;
///     connect(p, SIGNAL(_runReconstruction(DataPreviewToReconParams&)), this, SLOT(runReconstruction(DataPreviewToReconParams&)));
///     connect(p, SIGNAL(_enableReconButtonOnPalette(bool)), this, SLOT(enableReconstruction(bool)));
///     connect(p, SIGNAL(_destroyMe(QString&)), this, SLOT(deleteUniversalAnalysisInterface(QString&)));
///     connect(p, SIGNAL(_removeUniversalInterface(QString&)), this, SLOT(removeUniversalAnalysisInterface(QString&)));
///     connect(p, SIGNAL(_updatePaletteThreshod(QHash<QString,float>&)), this, SLOT(updatePaletteImageThreshold(QHash<QString,float>&)));
///     connect(this, SIGNAL(updateInterfaceImages(CHXSSequenceWindow*)), p, SLOT(onWavelgSelectionChanged(CHXSSequenceWindow*)));
///     pWindow->addTabWidget(p, p->m_pToolBox, nullptr, QIcon(), "Data Preview", -1, true);
///     p->setImageSelection(oImages, true);         // QMap<QString, ImageData> by filter name
///     emit updateInterfaceImages(pWindow);          // builds the thumbnails (two images at least)
///
/// "Reconstruct" emits `_runReconstruction` with the median-filter size of every image (by click
/// number) and the drawn mask under key 0; the palette then calls `closeDataPreviewTab()` and
/// runs. "Cancel " closes the tab and emits `_destroyMe` with a copy of the identifier, upon
/// which the palette deletes the interface (with `deleteLater`, as the signal comes from it).
/// Per-image tables are keyed by the dataset's click number. GUI thread only.

#include "hxanalysis_export.h"
#include "hxanalysis/preview/AnalysisData.h"

#include "hxrecon3d/preview/DataPreviewToReconParams.h"

#include "hxformats/common/HXSTypes.h"

#include <QDialog>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class AnalysisUserInterface;
}
class ActiveImageview;
class AnalysisImageView;
class AnalysisInterfaceToolBox;
class CHXSDataset;
class CHXSSequenceWindow;
class CILImage;
class DataAdjustment;
class QCheckBox;
class QFrame;
class QGridLayout;
class QPushButton;
struct tagSThumbnailImage;

class HXANALYSIS_EXPORT CHXSAnalysisUserInterface : public QDialog {
    Q_OBJECT

public:
    CHXSAnalysisUserInterface(CHXSSequenceWindow* pSeqWindow, QWidget* pParent = nullptr, const char* pszName = nullptr,
                              bool bModal = false, Qt::WindowFlags oFlags = Qt::WindowFlags());
    ~CHXSAnalysisUserInterface() override;

    void init(const char* pszName);

    virtual void setImageSelection(QMap<QString, ImageData>& oImages, bool bFlag);
    /// Images keyed by index: the fluorescence form's; nothing here.
    virtual void setImageSelection(QMap<int, ImageData>& oImages, bool bFlag);
    virtual bool generate_Data_masks();
    virtual void destroy();

    void setImageMeasurementType(tag_edisplayunit eUnit);
    void enableReconButtonOnPalette(bool bEnable);
    void clearHashedLumnImage();

    /// The adjustment dialog's view (null without the dialog).
    ActiveImageview* activeView() const;
    const QMap<QString, ImageData>& imageSelection() const { return m_oImageSelection; }
    const QHash<QString, CILImage*>& storedImages() const { return m_oLumnImages; }
    const QHash<QString, int>& medianFilterSizes() const { return m_oMedianFilterSizes; }
    const QHash<QString, float>& imageDynamicRanges() const { return m_oImageDynamicRanges; }
    const DataPreviewToReconParams& reconParams() const { return m_oReconParams; }
    bool selectionFlag() const { return m_bSelectionFlag; }

    /// The median kernel for an image of \a nWidth pixels: 120 → 3, 480 → 7, 960 → 9, else 5.
    static int medianKernelSize(long nWidth);
    /// Resamples \a oMask to (w, h) in either direction (bilinear); false when sizes still differ.
    static bool resampleMaskTo(CILImage& oMask, long nWidth, long nHeight);
    /// Multiplies \a oImage by a 0/1 copy of \a oMask brought to its size; false (logged, image
    /// unchanged) when the mask cannot be brought to that size.
    static bool applyMask(CILImage& oImage, const CILImage& oMask);
    /// applyMask's steps, with the mask made 0/1 before it is resampled when \a bUnitFirst (its
    /// edges then keep fractions) or after it.
    static bool applyMask(CILImage& oImage, const CILImage& oMask, bool bUnitFirst);

    // ---- members the palettes reach -------------------------------------------------------------
    DataAdjustment* m_pDataAdjustment = nullptr;
    AnalysisImageView* m_pImageView = nullptr;
    AnalysisInterfaceToolBox* m_pToolBox = nullptr;
    QString m_strSequenceId;
    recontype m_eReconType = RECON_LUMINESCENCE;

    // ---- the form's widgets ---------------------------------------------------------------------
    QFrame* m_imageAframe = nullptr;
    QCheckBox* m_pImageLabelchkbox = nullptr;
    QCheckBox* m_pMedianFilterchkBox = nullptr;
    QPushButton* m_pResetThresholdBtn = nullptr;
    QPushButton* m_pAdjustmentdBtn = nullptr;
    QCheckBox* m_pSelectAllchkBox = nullptr;
    QPushButton* m_CancelButton = nullptr;
    QPushButton* m_RunButton = nullptr;

signals:
    void _runReconstruction(DataPreviewToReconParams& oParams);
    void _enableReconButtonOnPalette(bool bEnable);
    void _removeUniversalInterface(QString& strSequenceId);
    void _updatePaletteThreshod(QHash<QString, float>& oDynamicRanges);
    void _updateDefaultPenColor(int nColor);
    void _destroyMe(QString& strSequenceId);

public slots:
    void onClickStart();
    virtual void onWavelgSelectionChanged(CHXSSequenceWindow* pWindow);
    void onClickCancel();
    void closeDataPreviewTab();
    virtual void onClickAdjustment();
    void onCheckSelectAll(bool bChecked);
    virtual void updateSelectedImages(CILImage* pMask);
    virtual void updateAdjustedImages(CHXSDataset* pDataset);
    virtual void resetImageThreshold();
    virtual void setSelectAllChecked(bool bChecked);
    virtual void applyMedianFilter(CHXSDataset* pDataset, bool bOn);
    virtual void applyMedianFilter(bool bOn);
    void UpdateDataPreview(QString& strName, ImageData& oRecord);

protected:
    bool event(QEvent* pEvent) override;

    /// The calibrated image of a dataset in \a eUnit ("3D Analysis"); 0 on success.
    static int calibratedImage(CHXSDataset* pDataset, tag_edisplayunit eUnit, CILImage& oImage);
    /// Puts \a oImage into a thumbnail as its foreground over a copy of the dataset's photograph.
    void dressThumbnail(tagSThumbnailImage* pRecord, const CILImage& oImage);
    /// Reads the colour table and reversed flag from the sequence and applies them to the view.
    void applySequenceColors();
    /// The median step for one thumbnail, called by both filter runs for each thumbnail they
    /// reach: the image refiltered (or restored), its stored copy, the mask and the kernel size
    /// for the reconstruction. \a bOneImage is set when the run is for one dataset only. False
    /// when skipped. The derived forms that show other images give their own step here.
    virtual bool filterThumbnail(tagSThumbnailImage* pRecord, bool bOn, bool bOneImage);
    /// Multiplies a filtered thumbnail image by the adjustment's drawn mask, else by its photo
    /// mask, when one holds a marked pixel.
    void applyAdjustmentMask(CILImage& oShown);
    /// Walks the adjustment: the records of the selection in key order, by position.
    virtual void addAdjustmentRecords(CHXSDataset* pDataset);
    /// Widens (w, h) to the dataset's luminescent image.
    static void growToLuminescentImage(CHXSDataset* pDataset, long& nWidth, long& nHeight);
    /// The largest luminescent image size over the datasets of a selection (of any key).
    template <class Selection>
    static void largestLuminescentSize(const Selection& oSelection, long& nWidth, long& nHeight)
    {
        nWidth = 0;
        nHeight = 0;
        for (const ImageData& oRecord : oSelection)
            growToLuminescentImage(oRecord.m_pDataset, nWidth, nHeight);
    }
    /// The largest luminescent image size over the selection's datasets.
    virtual void largestImageSize(long& nWidth, long& nHeight);
    /// Dynamic range toggle, one-image range and deselection after one image changed.
    void finishOneImage(CHXSDataset* pDataset, const QString& strClick, float fDynamicRange);
    /// The colour table and reversed flag of the sequence's image-adjust settings.
    void readSequenceColors();
    /// A 0/1 float copy of the drawn mask, null when none is drawn.
    std::unique_ptr<CILImage> workingMask();
    /// The common end of a rebuild: ranges, the adjustment view's tables, colours, the median
    /// filter and the first thumbnail selected (with \a bSelectFirst false only when none is).
    void finishRebuild(QHash<QString, float>& oRun, bool bSelectFirst);
    /// Wires or unwires the connections of `init` (the median check box stays).
    void wire(bool bConnect);

    std::unique_ptr<Ui::AnalysisUserInterface> m_pUi;
    bool m_bSelectionFlag = false;
    bool m_bDestroyed = false;
    QPointer<CHXSSequenceWindow> m_pSeqWindow;
    QHash<QString, CILImage*> m_oLumnImages;
    DataPreviewToReconParams m_oReconParams;
    QHash<QString, int> m_oMedianFilterSizes;
    QHash<QString, float> m_oImageDynamicRanges;
    int m_nColorTable = 1;
    bool m_bReversed = false;
    QGridLayout* m_pViewLayout = nullptr;
    QMap<QString, ImageData> m_oImageSelection;
};

/// The data preview of the fluorescence palette: images keyed by index, calibrated in the
/// palette's unit (radiance or efficiency), one image is enough, radiance slots for efficiency.
class HXANALYSIS_EXPORT CHXSAnalysisUserQTOMInterface : public CHXSAnalysisUserInterface {
    Q_OBJECT

public:
    CHXSAnalysisUserQTOMInterface(CHXSSequenceWindow* pSeqWindow, QWidget* pParent = nullptr,
                                  const char* pszName = nullptr, bool bModal = false,
                                  Qt::WindowFlags oFlags = Qt::WindowFlags());
    ~CHXSAnalysisUserQTOMInterface() override;

    using CHXSAnalysisUserInterface::setImageSelection;
    void setImageSelection(QMap<int, ImageData>& oImages, bool bFlag) override;
    bool generate_Data_masks() override;
    void destroy() override;

    const QMap<int, ImageData>& indexedSelection() const { return m_oIndexedSelection; }
    const QHash<QString, CILImage*>& radianceImages() const { return m_oRadianceImages; }

public slots:
    void onWavelgSelectionChanged(CHXSSequenceWindow* pWindow) override;
    void onClickAdjustment() override;
    void updateSelectedImages(CILImage* pMask) override;
    void UpdateDataPreview(int nIndex, ImageData& oRecord);

protected:
    void addAdjustmentRecords(CHXSDataset* pDataset) override;
    void largestImageSize(long& nWidth, long& nHeight) override;
    void clearRadianceImages();
    /// The common start of a rebuild after the wavelength selection changed: no radiance image,
    /// thumbnail, stored copy or median size is left, the sequence's colours are read again;
    /// returns the drawn mask as `workingMask` gives it.
    std::unique_ptr<CILImage> clearForRebuild();
    /// Takes one image out: its thumbnail, stored copy, radiance slot, record and median size.
    void removeIndexedImage(int nIndex, CHXSDataset* pDataset);
    /// Adds the image of \a oRecord at \a nIndex (through \a fnAdd, given the dataset and its click
    /// number) or takes it out when it is shown, then redraws the preview for it. With
    /// \a bShareRadiance the view is handed this preview's radiance slots, as the radiance preview
    /// does after every image; the transmission preview leaves the view's table as its last
    /// rebuild set it.
    void toggleIndexedImage(int nIndex, ImageData& oRecord,
                            const std::function<void(CHXSDataset*, const QString&)>& fnAdd,
                            bool bShareRadiance = true);

    QMap<int, ImageData> m_oIndexedSelection;
    QHash<QString, CILImage*> m_oRadianceImages;
};

/// The point-source data preview: transmission images (radiance ÷ efficiency).
class HXANALYSIS_EXPORT CHXSAnalysisUserPTSInterface : public CHXSAnalysisUserQTOMInterface {
    Q_OBJECT

public:
    CHXSAnalysisUserPTSInterface(CHXSSequenceWindow* pSeqWindow, QWidget* pParent = nullptr,
                                 const char* pszName = nullptr, bool bModal = false,
                                 Qt::WindowFlags oFlags = Qt::WindowFlags());
    ~CHXSAnalysisUserPTSInterface() override;

    /// Radiance ÷ efficiency of a dataset into \a pImage (radiance alone when the efficiency
    /// cannot be made); 40 without dataset or radiance.
    static ESTATUS getTransmissionImage(CHXSDataset* pDataset, CILImage* pImage);
    /// Multiplies \a oImage by a copy of \a oMask made 0/1 (in floating point) and then brought
    /// to the image's size, its edges fractional; false (logged, image unchanged) when the mask
    /// cannot be brought to that size.
    static bool applyUnitMask(CILImage& oImage, const CILImage& oMask);

public slots:
    void onWavelgSelectionChanged(CHXSSequenceWindow* pWindow) override;
    void UpdateDataPreview(int nIndex, ImageData& oRecord);
    /// The median filter of one dataset's thumbnail, or of all, on the transmission images.
    void applyMedianFilter(CHXSDataset* pDataset, bool bOn) override;
    void applyMedianFilter(bool bOn) override;

protected:
    /// The median step on the transmission image; the kernel follows the image height. A run
    /// for one dataset replaces only a stored copy that exists already.
    bool filterThumbnail(tagSThumbnailImage* pRecord, bool bOn, bool bOneImage) override;
};
