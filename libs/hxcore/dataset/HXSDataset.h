#pragma once
/// \brief One acquisition ("click") held in memory: records, images, display and corrections state.
///
/// A CHXSDataset holds the parsed acquisition record ("ClickInfo.txt") and analysed record
/// ("AnalyzedClickInfo.txt") of a click folder, or the copies of both stored inside a DICOM file,
/// the images of the acquisition (two image lists: the working images and the backup copies as
/// read), the display state of its window, the corrections state, the kinetic frame state of a
/// multi-frame acquisition, its tags and comments, and the ROI manager that owns its ROIs. Every
/// data window, palette, measurement and export works on one.
///
/// Ownership: the dataset owns its image lists, the photo masks, the adaptive background copy,
/// the accumulated image, the histogram, the download record and the ROI manager. It does not own
/// its sequence, its windows or anything in the class-wide registry of loaded datasets. A dataset
/// opened on its own belongs to its image window; a dataset of a sequence to the sequence.
///
/// Everything here runs on the GUI thread; the registry and the active-dataset pointer have no
/// lock. The operations are implemented in one source file per concern (loading, type, kinetic
/// frames, saving, units, corrections, geometry, queries).

#include "hxcore_export.h"
#include "hxcore/dataset/HXSDatasetRecords.h"
#include "hxcore/dataset/HXSDatasetRoi.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxformats/common/HXSTypes.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/utility/HXSColorTable.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class CDicomImporter;
class CHXSImageDetails;
class CHXSImageList;
class CHXSSequenceDataset;
class CILHistogram;
class CILImage;
class CROIManager;
class CRoiMeasurementInfo;
class CRoiMeasurementManager;

class HXCORE_EXPORT CHXSDataset : public QObject {
    Q_OBJECT

public:
    CHXSDataset();
    ~CHXSDataset() override;

    CHXSDataset(const CHXSDataset&) = delete;
    CHXSDataset& operator=(const CHXSDataset&) = delete;

    // ---- Click number -------------------------------------------------------------------------
    QString getClickNumber();
    QString getWindowCaption();
    ESTATUS setClickNumber(QString strClickNumber);
    /// Whether a loaded dataset's click number equals \a strClickNumber ignoring case or contains
    /// it (case-sensitive): while C1B is loaded, C1 counts as loaded.
    static bool isLoadedClickNo(const QString& strClickNumber);

    // ---- Registry of loaded stand-alone datasets (raw pointers, never owned) ------------------
    static bool addDataset(CHXSDataset* pDataset);
    static bool removeDataset(CHXSDataset* pDataset);
    static int getDatasetCount();
    static CHXSDataset* getDataset(unsigned int nIndex);
    static QList<CHXSDataset*> loadedDatasets();
    /// The stand-alone datasets, then the datasets of every loaded sequence.
    static void getAllLoadedDatasets(QList<CHXSDataset*>& lstDatasets);
    static QStringList loadedClickNosList();
    /// The loaded dataset of that click number (ignoring case): stand-alone first, then sequences.
    static CHXSDataset* getDataset(const QString& strClickNumber);
    /// Whether the acquisition stored at \a strPath (a click folder ending in "/" or a DICOM file)
    /// is loaded.
    static bool isLoadedClickInfo(const QString& strPath, bool& bPartOfSequence, QString* pstrClickNumber);
    static void setActiveDataset(CHXSDataset* pDataset) { m_pActiveDataset = pDataset; }
    static CHXSDataset* getActiveDataset() { return m_pActiveDataset; }

    // ---- Flags and small accessors ------------------------------------------------------------
    void setDatasetAcquired(bool bAcquired) { m_bAcquired = bAcquired; }
    bool isDatasetAcquired() const { return m_bAcquired; }
    bool isModified() const { return m_bModified; }
    bool isTransmissionImageSaturated() const { return m_bTransmissionSaturated; }
    void setSequenceClosing(bool bClosing) { m_bSequenceClosing = bClosing; }
    bool isSequenceClosing() const { return m_bSequenceClosing; }
    void setImageMathToBeSaved(bool bSave) { m_bImageMathToBeSaved = bSave; }
    bool getImageMathToBeSaved() const { return m_bImageMathToBeSaved; }
    /// The acquisition record changed beyond its image sections' values: the next save rewrites
    /// "ClickInfo.txt" (with the neutral correction keys) and every image it names.
    void setCorrectedSectionAdded(bool bAdded) { m_bCorrectedSectionAdded = bAdded; }
    bool isCorrectedSectionAdded() const { return m_bCorrectedSectionAdded; }
    void setXrayConverted(bool bConverted) { m_bXrayConverted = bConverted; }
    bool isXrayConverted() const { return m_bXrayConverted; }
    void setDatasetType(edataset_type eType) { m_eDatasetType = eType; }
    edataset_type getDatasetType() const { return m_eDatasetType; }
    /// The sequence the dataset belongs to (null: none). The pointer goes null by itself when the
    /// sequence is destroyed first.
    void setBelongsToSequence(CHXSSequenceDataset* pSequence);
    CHXSSequenceDataset* getSequenceDataset() const { return m_pSequenceDataset; }
    bool isPartOfSequence() const { return m_pSequenceDataset != nullptr; }
    QString getFolderPath() const { return m_strFolderPath; }
    /// Replaces the folder path (an empty path: the dataset has no place of its own yet).
    void setFolderPath(const QString& strPath) { m_strFolderPath = strPath; }
    CPLClickInfo* getClickInfo() { return &m_oClickInfo; }
    CPLClickInfo* getAnalyzedClickInfo() { return &m_oAnalyzedClickInfo; }
    CHXSToolInfo* getToolInfo() { return &m_oToolInfo; }
    CHXSImageList* getImageList() { return m_pImageList.get(); }
    /// The backup list: copies of images as they were read.
    CHXSImageList* getOriginalImageList() { return m_pOriginalImageList.get(); }
    /// Reader of the dataset's DICOM file (unopened for a dataset of a click folder).
    CDicomImporter* getDicomImporter() { return m_pDicomImporter.get(); }
    tag_eimagetype getActiveImage() const { return m_eActiveImage; }
    void setActiveImage(tag_eimagetype eType) { m_eActiveImage = eType; }
    tag_edisplayunit getUnit() const { return m_eUnit; }
    /// Stores the unit, sets the image-adjust record's not-counts flag and has the ROI manager
    /// signal a modification so that measurements are redone.
    void setUnit(tag_edisplayunit eUnit);
    tag_ecolortable getColorTable() const { return m_eColorTable; }
    bool IsKineticData() const { return m_bKinetic; }
    CROIManager* roiManager() { return m_pROIManager; }
    bool hasROIData();
    bool isDownloaded() const;
    /// Emits restoreWindowsToMain with the same value.
    void resetWindows(bool bValue);
    bool isShowTransIllumSource() const { return m_bShowTransIllumSource; }
    void setShowTransIllumSource(bool bShow) { m_bShowTransIllumSource = bShow; }
    bool isKineticMeasurementInProcess() const { return m_bKineticMeasInProcess; }
    void setKineticMeasurementInProcess(bool bInProcess) { m_bKineticMeasInProcess = bInProcess; }
    QMap<QString, QString>* getTags() { return &m_oTags; }
    QMap<QString, QString>* getComments() { return &m_oComments; }
    bool isAOICorrected() const { return m_bAOICorrected; }
    void setAOICorrected(bool bCorrected) { m_bAOICorrected = bCorrected; }
    QString getAOIProbe() const { return m_strAOIProbe; }
    void setAOIProbe(const QString& strProbe) { m_strAOIProbe = strProbe; }
    int getNTFMedianFilterSize() const { return m_iNTFMedianFilterSize; }
    void setNTFMedianFilterSize(int nSize) { m_iNTFMedianFilterSize = nSize; }
    const SMirrorInfo& getMirrorInfo() const { return m_sMirrorInfo; }
    downloaded_save_data* getDownloadInfo() { return m_pDownloadInfo; }
    /// Keeps the dataset's own copy of a download record (Tessaly data server).
    void setTessalyDownloadInfo(downloaded_save_data* pInfo);
    float getImagingAngle() const { return m_fImagingAngle; }
    bool hasImagingAngle() const { return m_bHasImagingAngle; }

    // Held images (owned by the dataset).
    CILImage* getAdaptiveFLBkgImage() { return m_pAdaptiveFLBkgImage; }
    CILImage* getSpUnmixPhotoMask() { return m_pSpUnmixPhotoMask; }
    /// Keeps a copy of \a pMask as the spectral-unmixing photo mask; null forgets the mask.
    void setSpUnmixPhotoMask(const CILImage* pMask);
    CILImage* getMirrorROIPhotoMask() { return m_pMirrorROIPhotoMask.get(); }
    /// The mirror ROI photo mask with shared ownership: the datasets of a sequence share one mask,
    /// freed by its last holder.
    std::shared_ptr<CILImage> getSharedMirrorROIPhotoMask() const { return m_pMirrorROIPhotoMask; }
    /// Holds \a pMask as the mirror ROI photo mask; null drops the dataset's hold on it.
    void setSharedMirrorROIPhotoMask(std::shared_ptr<CILImage> pMask) { m_pMirrorROIPhotoMask = std::move(pMask); }

    // Crop rectangle as fractions of the image width and height; all 0 means no crop.
    void setCropRect(float fX0, float fY0, float fX1, float fY1);
    void getCropRect(float& fX0, float& fY0, float& fX1, float& fY1) const
    {
        fX0 = m_fCropX0;
        fY0 = m_fCropY0;
        fX1 = m_fCropX1;
        fY1 = m_fCropY1;
    }

    // ---- Kind flags (decided by checkAndUpdateDatasetType) -----------------------------------
    bool isFluorescentDataset() const { return m_bFluorescent; }
    bool isLuminescentDataset() const { return m_bLuminescent; }
    bool isTransFluorescentDataset() const { return m_bTransFluorescent; }
    bool isImageMathResultDataset() const { return m_bImageMathResult; }
    bool isImageAccumulatedDataset() const { return m_bAccumulatedResult; }
    bool isSpecUnmixDataset() const { return m_bSpecUnmix; }
    bool isSpecUnmixResultDataset() const { return m_bSpecUnmixResult; }
    /// Whether the images are shown rotated by the imaging angle.
    bool isImagesRotated() const { return m_bImagesRotated; }
    bool isStructureOnlyDataset() const { return m_bStructureOnly; }
    bool isKaltraOrvexDataset() const { return m_bKaltraOrvex; }
    bool isMultiViewDataset() const { return m_bMultiView; }
    bool isXrayDataset() const { return m_bXray; }
    /// The record gives a trans-illumination source position (both spots above zero).
    bool hasTransIlluminationSource() const { return m_bTransIllumination; }

    // ---- Loading ------------------------------------------------------------------------------
    /// Loads the acquisition whose "ClickInfo.txt" or DICOM file is at \a strPath.
    ESTATUS loadDataset(QString strPath, downloaded_save_data* pDownloadInfo, bool bNewClickNumber,
                        bool bSkipFiles);
    /// Makes the dataset of one image file.
    ESTATUS loadDataset(tag_snewimageinfo& sImageInfo);
    ESTATUS addNewImage(tag_snewimageinfo* pImageInfo);
    ESTATUS createCombinedClickInfo();

    // ---- Type and initial display state --------------------------------------------------------
    int checkAndUpdateDatasetType();
    ESTATUS checkAndUpdateRotationAngle();
    tag_ecolortable getInitialColorTable();
    tag_eimagetype getInitialImage();
    ESTATUS addGraphControlSection(bool bToAnalysed, bool bAnalysedOnly);
    ESTATUS addOverlayKey(CPLSection* pGraphSection);
    int updateDatasetToolInfo();
    void setColorTable(tag_ecolortable eColorTable);
    void onChangeCTReverse(bool bReverse);
    CHXSImageDetails* getImage(tag_eimagetype eType);
    CHXSImageDetails* getActiveImageDetails();
    CILImage* getCoreImage(tag_eimagetype eType);
    void setCoreImage(tag_eimagetype eType, CILImage* pImage);
    bool allImagesPresent();
    bool getAbsentImage();
    bool isSLADataset();
    bool isPhotoOnlyDataset();

    // ---- Kinetic frames and accumulation -------------------------------------------------------
    bool isKineticOverlayDataset();
    int getTotalKineticFrames(bool bStoredCount);
    int getTotalLuminKineticFrames(bool bStoredCount);
    void getKineticFrame(CILImage* pImage, tag_eimagetype eType, int nFrame, bool bSkipDefectFix);
    void displayKineticFrame(int nFrame);
    SKineticDataInfo getKineticDataInfo() const { return m_sKineticInfo; }
    void setKineticDataInfo(SKineticDataInfo sInfo) { m_sKineticInfo = sInfo; }
    /// First and last frame, both 1-based and inclusive.
    void setKineticDurationSpan(int nFirst, int nLast);
    int currentKineticFrame() const { return m_sKineticInfo.iCurrentFrame; }
    int currentLuminKineticFrame() const { return m_sKineticInfo.iCurrentLuminFrame; }
    int getKineticFrequency();
    bool isEndOfKineticStream();
    bool isKineticPreviewInProgress(bool bCheckTimer);
    void setAccumulationMode(bool bMode) { m_bAccumulationMode = bMode; }
    bool isAccumulationMode() const { return m_bAccumulationMode; }
    void resetAccumulatedData();
    CILImage* getAccumulatedImage() { return m_pAccumulatedImage; }
    int totalFramesAccumulated() const { return static_cast<int>(m_nFramesAccumulated); }
    /// Sums the frames of the span into \a pSum and a background-subtracted copy into
    /// \a pCorrected; the number of frames summed, 0 when cancelled.
    int generateAccumulatedImage(CILImage* pSum, CILImage* pCorrected, bool bAllCorrections);
    void calculateAccumColorSettings();
    void updateAccumulatedImage(bool bAddFrame);

    // ---- Saving ---------------------------------------------------------------------------------
    ESTATUS saveDataset();
    ESTATUS saveDatasetAs(QString strFolder);
    /// Writes the dataset as folder + click number + ".dcm".
    ESTATUS exportDICOM(QString strFolder);
    /// Writes the acquisition record to \a strPath with the neutral correction keys in its
    /// luminescent section (the images beside it are the acquired ones); the record in memory
    /// keeps its own values.
    ESTATUS saveClickInfoWithNeutralKeys(const QString& strPath);
    void setModified(bool bModified);
    ESTATUS overwriteGraphSection();
    ESTATUS updateGraphControlSection();
    void saveTagAndCommentToAnalysedClickInfo();
    void updateLensCorrectionToSave();
    ESTATUS updateClickNumberSection();
    ESTATUS copyToAnalysedClickInfo(const QString& strSection, bool bOverwrite);
    bool isLuminFLBkgSubtracted();
    ESTATUS loadRoisFromFile(const QString& strPath);
    ESTATUS saveUserRoiToFile(const QString& strPath);

    // ---- Display units and image adjustment ----------------------------------------------------
    int doAutoLuminescentMinMax(bool bFull, bool bKeep);
    int doLuminMinMax();
    void updateImageUnits(QString strPreviousUnit);
    int doImageBrightness(tag_eimagetype eType);
    void onChangeImgBrightness(int nBrightness);
    void onGammaChange(float fGamma);
    void onChangeImgMinMax(double dMin, double dMax);
    int onChangeCTLog(bool bLog);
    int updateWithPrevSavedColors();
    /// The display binning saved with the graph controls ("Display Binning"); 0 when none was
    /// saved or the value cannot be a binning of the luminescent image.
    int getSavedDisplayBinning();
    /// Whether the graph controls saved a manual colour-scale range ("Color Range Mode" "manual")
    /// that applies now: saved colour settings are used at load and the saved unit is the
    /// dataset's unit. The range is stored in \a pdMin and \a pdMax.
    bool getSavedManualRange(double* pdMin, double* pdMax);
    QStringList getApplicableConvUnits();
    QString getUnitFromGraphCtrlSec(int* pnUnit);
    void scaleValues(float fX, float fY, float fValue, float fUnused);
    CILHistogram* getHistogramDataPtr();
    float getBlendFraction() const { return m_fBlendFraction; }
    void setBlendFraction(float fFraction) { m_fBlendFraction = fFraction; }
    QString getExcitationFilter();
    QString getEmissionFilter();
    double getBottomIlluminationPower();
    bool isFLRefImagePresent();
    /// The display record of a gray image kind (photograph, structure, reference, X-ray).
    const SGrayDisplay* getGrayDisplay(tag_eimagetype eType) const;

    // ---- Corrections state and calibrated image ------------------------------------------------
    int doCorrections(const SCorrections* pCorrections, bool bAutoRange, bool bFromRaw, bool bAskForMask);
    int doLuminImgCorrections(const SCorrections* pCorrections, bool bRecalibrate, bool bFromRaw,
                              bool bAskForMask);
    int doPhotographCorrections(const SCorrections* pCorrections);
    void doAOICorrection(bool bUnused);
    void doFlatFieldCorrection(bool bApply);
    void doCosmicCorrection(bool bApply);
    void updateActiveImage();
    int onBinningChange(int nUnused);
    int onSmoothingChange(int nUnused);
    bool isLuminBackgroundSubtracted();
    bool isLuminCosmicCorrected();
    bool isLuminFlatFieldCorrected();
    bool isLuminAdaptiveFLSubtracted();
    bool isFLBkgImagePresent();
    int getCalibratedLuminImage(tag_edisplayunit eUnit, CILImage* pImage, QString strCaller);
    int reCalibrateLuminImage(bool bForce);
    bool checkSpUnmixPhotoMask(bool bAsk);
    bool checkSpUnmixPhotoMaskForSpumBatch(bool bAsk);
    void setAdaptiveFLBkgImage(CILImage* pImage);

    // ---- Image geometry (type -1 means the active image) ---------------------------------------
    /// The image type an analysis of \a eType works on; -1 for an overlay without overlay image.
    int getImageTypeForAnalysis(tag_eimagetype eType, bool bBackground, bool bSaturationData);
    float getBinningForImage(tag_eimagetype eType);
    int getCropRectangle(tag_eimagetype eType, float* pfX0, float* pfY0, float* pfX1, float* pfY1);
    void convertImageToObjectCoords(double dX, double dY, double& dOX, double& dOY,
                                    int nType = -1);
    void convertImageToObjectValues(double dW, double dH, double& dOW, double& dOH,
                                    int nType = -1);
    void convertObjectToImageCoords(double dOX, double dOY, double& dX, double& dY, bool bUnbinned,
                                    int nType = -1);
    void convertObjectToImageValues(double dOW, double dOH, double& dW, double& dH, bool bUnbinned,
                                    int nType = -1);
    void calculateFOV();
    double getImageFOV() const { return m_dImageFOV; }
    void convertObjectToCmCoords(double dOX, double dOY, double& dCX, double& dCY);
    void convertObjectToCmValues(double dOW, double dOH, double& dCW, double& dCH);
    void convertCmToObjectCoords(double dCX, double dCY, double& dOX, double& dOY);
    void convertCmToObjectValues(double dCW, double dCH, double& dOW, double& dOH);
    double getCmPerPixel();

    // ---- Saturation checks and acquisition queries ---------------------------------------------
    bool checkLuminescentImageSaturation();
    bool isLuminescentImageSaturated() const { return m_bLuminSaturated; }
    bool checkTransmissionImageSaturation();
    int isImageSaturated(tag_eimagetype eType, bool* pbSaturated, bool bUnprocessed);
    QString getImageMathOperation();
    QString getFLXspot();
    QString getFLYspot();
    bool isTransIllumOverviewResultDataset();
    int addHeightMapImage(const CILImage* pHeightMap);
    bool isCarreloEnabled();
    bool isMouseTrayEnabled();
    bool isSideViewMirrorEnabled();
    bool isKaltraCTDataset();
    bool isNorvelHTData();
    bool isHX4_3ForwardData();
    int getLuminProbeCount();
    QStringList getLuminProbes();
    double getPowerThroughND2();
    ESTATUS convertXrayToAbsorption(bool bToAbsorption);
    void updateXrayResizingFactor(float fHeight);
    int restoreLensDistortionCorrection();
    CILImage* getPhotoMask();
    bool checkMirrorROIPhotoMask();

    // ---- ROI measurements (HXSDatasetRoiMeasure.cpp, HXSDatasetRoiKinetic.cpp) ------------------
    /// Measures the dirty ROIs (with \a bAll every one, else the selected ones) into the
    /// measurement manager's records; in a kinetic dataset the grids only. 0, or the first failing
    /// status; 40 without an analysis image; 34 without memory.
    int MeasureROIAndMakeMeasRecords(bool bAll);
    /// The same for every ROI, also filing the records into \a pPlotMap under the plot's x value
    /// (\a nXAxis 79 multi-view angle, 59 minutes after \a strRefTime, 0 position in the sequence).
    int MeasureROIAndMakeAllMeasROIRecords(bool bAll, int nXAxis,
                                           QMap<QString, QMap<double, CRoiMeasurementInfo*>>* pPlotMap,
                                           QString strRefTime);
    /// Measures the named ROIs of a kinetic dataset on the frame shown or on every frame.
    int MeasureKineticROIAndMakeMeasRecords(QStringList lstNames, eMeasureKineticFrame eFrames, QString strUnit,
                                            QMap<QString, QMap<double, CRoiMeasurementInfo*>>* pResults,
                                            eUpdateClickCondition eCondition);
    /// Asks a running kinetic measurement of all frames to stop.
    void abortKineticROIMeasurementProcess();
    /// Gets or makes the measurement manager's acquisition record of this click and fills it.
    int makeClickinfoRecordForMeasurement(int* pnIndex);
    /// The value an ROI shows as its measurement, chosen by the record's unit and the user's choice.
    static double defaultROIMeasTag(CRoiMeasurementInfo* pRecord);
    /// The field of view in centimetres of the image of \a eType.
    double getFOVForImage(tag_eimagetype eType);
    /// Date (column 59) or multi-view angle (column 79) of a click record for the plots.
    QString getROIMeasData(QString strClickNumber, int nColumn);

    // ---- Correction availability for the active image ------------------------------------------
    int updateCorrectionStatusForActiveImage();
    bool isBackgroundImagePresent(int* pnKind);
    bool isFFCoeffsPresent();

signals:
    void updateImgAdjustTools(SImageAdjust* pImgAdjust);
    void updateImgInfoPalettePosition(SImageAdjust* pStruct);
    void updateCorrectionTools(SCorrections* pStruct);
    void updateROITools(SRoiToolsControl* pRoiToolsControl);
    void signalSetRoiMeasurementManager(CRoiMeasurementManager* pManager);
    void restoreWindowsToMain(bool bValue);

public slots:
    void onRefreshCurrentFrameMeasurements();

private:
    // Helpers shared by the source files of the class.
    CPLSection* luminSection();
    bool isActiveWindowOfThisDataset();
    void applyPaletteRange(CILImage* pImage, double dMin, double dMax);
    SGrayDisplay* grayDisplayFor(tag_eimagetype eType, tag_eimagetype* peSource);
    void applyGrayRange(CILImage* pImage, SGrayDisplay* pDisplay, double dBrightness);
    CILImage* imageForConversion(int nType, bool bObjectToImage);
    /// The image of a type given as a number; null for -1 and other numbers outside the types.
    CILImage* imageOfType(int nType);
    void loadRoiRecords(CPLSection* pROIs);
    ESTATUS writeAdaptiveBackground(const QString& strFolder, bool bDeleteWhenNone);
    bool saturationByMask(CILImage* pSource, float fLevel, bool& bSaturated);
    int measureROIRecords(bool bAll, bool bAllRecords, int nXAxis,
                          QMap<QString, QMap<double, CRoiMeasurementInfo*>>* pPlotMap, const QString& strRefTime);
    bool runPhotoMaskDialog(bool bAsk, bool bBatch);

    bool m_bAcquired = false;
    bool m_bModified = false;
    bool m_bLuminSaturated = false;
    bool m_bTransmissionSaturated = false;
    bool m_bShowTransIllumSource = false;
    bool m_bPhotoMaskDialogOpen = false;
    CILImage* m_pSpUnmixPhotoMask = nullptr;
    CILImage* m_pAdaptiveFLBkgImage = nullptr;
    std::shared_ptr<CILImage> m_pMirrorROIPhotoMask;
    std::unique_ptr<CHXSImageList> m_pImageList;
    std::unique_ptr<CHXSImageList> m_pOriginalImageList;
    CPLClickInfo m_oClickInfo;
    CPLClickInfo m_oAnalyzedClickInfo;
    CHXSToolInfo m_oToolInfo;
    tag_ecolortable m_eColorTable = HXS_CLUT_RAINBOW;
    tag_edisplayunit m_eUnit = HXS_UNIT_COUNTS;
    tag_eimagetype m_eActiveImage = HXS_IMAGE_LUMINESCENT;
    edataset_type m_eDatasetType = HXS_DATASET_CLICKINFO;
    CROIManager* m_pROIManager = nullptr;
    QString m_strFolderPath;
    float m_fBlendFraction = 1.0f;
    SGrayDisplay m_sPhotoDisplay;
    SGrayDisplay m_sStructureDisplay;
    SGrayDisplay m_sReferenceDisplay;
    SGrayDisplay m_sXrayDisplay;
    float m_fCropX0 = 0.0f;
    float m_fCropY0 = 0.0f;
    float m_fCropX1 = 0.0f;
    float m_fCropY1 = 0.0f;
    CILHistogram* m_pHistogram = nullptr;
    int m_iFlatFieldState = -1;
    CHXSSequenceDataset* m_pSequenceDataset = nullptr;
    QMetaObject::Connection m_oSequenceGone; ///< clears m_pSequenceDataset when the sequence is destroyed
    bool m_bFluorescent = false;
    bool m_bXray = false;
    bool m_bLuminescent = false;
    bool m_bAccumulatedResult = false;
    bool m_bImageMathResult = false;
    bool m_bMultiView = false;
    bool m_bKaltraOrvex = false;
    bool m_bSequenceClosing = false;
    bool m_bImageMathToBeSaved = false;
    bool m_bHasImagingAngle = false;
    bool m_bImagesRotated = false;
    bool m_bXrayConverted = false;
    bool m_bCorrectedSectionAdded = false;
    double m_dImageFOV = 0.0;
    float m_fImagingAngle = 0.0f;
    downloaded_save_data* m_pDownloadInfo = nullptr;
    bool m_bSpecUnmix = false;
    bool m_bSpecUnmixResult = false;
    bool m_bTransIllumination = false;
    bool m_bTransFluorescent = false;
    bool m_bTransIllumOverview = false;
    bool m_bStructureOnly = false;
    bool m_bKinetic = false;
    SKineticDataInfo m_sKineticInfo;
    SMirrorInfo m_sMirrorInfo;
    bool m_bKineticMeasInProcess = false;
    CILImage* m_pAccumulatedImage = nullptr;
    unsigned int m_nFramesAccumulated = 0;
    bool m_bAccumulationMode = false;
    std::unique_ptr<CDicomImporter> m_pDicomImporter;
    int m_iNTFMedianFilterSize = 0;
    QMap<QString, QString> m_oTags;
    QMap<QString, QString> m_oComments;
    bool m_bAOICorrected = false;
    QString m_strAOIProbe;

    static QList<CHXSDataset*> m_oDatasetsList;
    static CHXSDataset* m_pActiveDataset;
};

/// A click number derived from \a strBase that no loaded dataset (and, with \a bCheckSequences, no
/// loaded sequence) uses; suffixes "A" to "Z", then "AA" and on.
HXCORE_EXPORT QString generateClickNumber(int nTries, QString strBase, bool bCheckSequences, bool bAlwaysSuffix);
