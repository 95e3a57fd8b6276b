#pragma once
/// \brief The spectral unmixing engine of one sequence.
///
/// `CHXSSpumVyre` describes a sequence's images by excitation and emission wavelength pairs (or,
/// for a dynamic-contrast "Vyre" sequence, by time points), checks a selection, builds the image
/// cube from the selected images in one calibrated unit and at one binning, prepares one of four
/// methods ("Library", "Guided", "Automatic", "Manual") and, on its own thread, runs PCA, MCR or
/// direct unmixing. The results become component pictures in the console and the composite
/// window, datasets of their own, a result document and spectrum libraries.
///
/// The palette keeps one engine per sequence identifier, drives it on the GUI thread and starts
/// its thread; while the thread runs nothing else touches the engine. `requestStop()` sets the stop
/// flag, which the computations read between cube slices, solver iterations and blocks of pixels; `run()` then returns and the results are undefined until the
/// next `setMethod`. The engine owns its windows (through guarded pointers), its result images
/// and its records; the datasets, the photograph and the sequence belong to the sequence.

#include "engine/SpumVyreTypes.h"
#include "numerics/ImageCube.h"
#include "records/SpectrumRecords.h"

#include "hxformats/common/HXSTypes.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <atomic>
#include <memory>
#include <ostream>
#include <vector>

class CAutoProgressUpdate;
class CHXSDataset;
class CHXSSequenceDataset;
class CHXSSequenceWindow;
class CILImage;
class CPLClickInfo;
class SpUnmixCompositeWnd;
class SpUnmixSpectrumLibraryWnd;
class SpUnmixWizardWnd;
class SpumVyreConsoleWnd;
struct downloaded_save_data;

/// Numeric order of two time-point texts (integers; text that is not one counts as 0).
bool timepointlessthan(const QString& a, const QString& b);

class CHXSSpumVyre : public QThread
{
    Q_OBJECT
public:
    explicit CHXSSpumVyre(QString strSequenceID);
    ~CHXSSpumVyre() override;

    // ---- run and methods -----------------------------------------------------------------------
    /// Sets the stop flag; the running computation returns at its next safe point. The thread is
    /// never killed (a name of its own: QThread::terminate would kill it).
    void requestStop();
    /// True once requestStop() was called after the last run was asked for.
    bool isStopRequested() const { return m_bStop.load(); }
    void setMethod(ESD_METHOD eMethod, bool bUseGivenSpectra);
    QList<ESD_METHOD> getSupportedMethods() const;
    void setStatus(const QString& strText, LOGLEVEL eLevel);
    void generateResults(bool bNewRun);
    void cleanupImageList();
    void setIdle(bool) {}
    void onCloseSequence() {}
    void setList(QList<SpectrumPlotParams>) {}
    /// The stream that receives the MCR diagnostics (the standard output unless set).
    void setDiagnosticStream(std::ostream* pStream) { m_pDiagnostics = pStream; }

    // ---- dataset information and selection ------------------------------------------------------
    bool buildDatasetInfo();
    static bool toDigitalFilter(QString& strName);
    int validateSelection(QList<SSD_KeyPair>& lstKeys, ESD_AXIS& eAxis, bool bLog);
    bool setSelectedList(QList<SSD_KeyPair>& lstKeys);
    void updateAxisSeriesLabels();
    QList<QString>& getRowHeader() { return m_lstRowHeader; }
    QList<QString>& getColumnHeader() { return m_lstColumnHeader; }
    QList<SSD_KeyPair>& getKeyPairList() { return m_lstKeyPairs; }
    QList<SSD_KeyPair>& getSelectedList() { return m_lstSelected; }
    bool createImageList();
    bool setBinningAndSize(bool bRecompute);
    VTNT::Matrix<int> generateWavelengthMatrix();
    /// The probe-name rewriting of the "Probe" values (exposed for its table of cases).
    static QString rewriteProbeName(const QString& strPart);

    // ---- cube and colour --------------------------------------------------------------------------
    bool buildImageCube();
    void applyDecayCalibrationToCubeData(CImageCube oCube, double dHalfLife, QString strSequenceID,
                                         QVector<QString> vClickNumbers);
    bool getColorResponseMatrix(VTNT::Matrix<double>& oOut);
    bool createPseudoColorImage();

    // ---- spectra, guesses and constraints ----------------------------------------------------------
    VTNT::Vector<double> getLIBSpectrum(QString strName, QStringList lstWavelengths);
    double getLIBSpectrumIntensityForWL(QString strName, QString strWavelength);
    VTNT::Vector<double> getTissueAbsorption(QString strTissue, QStringList lstWavelengths);
    VTNT::Vector<double> getInitialGuess(ESPECTRUMTYPE eType, QString strName);
    QList<SEditConstraintsParams> getSuggestedConstraints();
    void setSpectrumList(QList<SpectrumPlotParams> lstSpectra);
    void updateSolutionSpectrum();

    // ---- windows and results ---------------------------------------------------------------------
    QWidget* getUnmixWizardWnd();
    SpumVyreConsoleWnd* getConsoleWnd();
    SpUnmixCompositeWnd* getCompositeWnd();
    bool updateUIWithUnmixingResults(bool bMarkUnmodified);
    void updateUIWithUnmixingSpectra();
    bool generateSpumResultDataset(int nPicture, QString& strClickNumber, QString& strClickInfoPath);
    /// The folder below which result datasets are written (a per-run temporary folder).
    QString resultBaseFolder();

    // ---- records of unmixed images --------------------------------------------------------------
    bool createClickInfo(CPLClickInfo* pRecord, CHXSDataset* pSource, CILImage* pImage, int nComponent, int nSet,
                         QString& strClickNumber, bool bSequence);

    // ---- result file ------------------------------------------------------------------------------
    /// The result document's text; a null text when the mask is too large for one.
    QString getXMLForUnmixingResults();
    bool loadResults(QString strText);
    bool loadFromXML(QDomElement& oRoot);
    bool loadUnmixingResultsFromXML(QDomElement& oRoot);
    static QString getNewFileName();
    QList<QPair<QString, QString>>& getResultKeys() { return m_lstResultKeys; }

    // ---- result services ---------------------------------------------------------------------------
    QString getErrorMsg() const;
    static QString errorText(int nCode);
    bool hasError() const { return m_nError != 0; }
    QString getUnmixingTypeStr() const;
    int getComponentCount() const { return m_sResults.oConcentrations.num_rows(); }
    /// True while the console shows the pictures of a result, a run's or a load's; false from the
    /// start of a new unmixing, or when the pictures could not be made.
    bool showsResult() const { return m_pShownPictures != nullptr; }
    void setPathForSpumSave(QString strPath, bool bFlag);
    void updateConsoleWndCherenkovUIStatus();
    void recordCherenkovSettingForSucessfulSpum();
    void setROIsFromClosedDataset(QString strComponent, QStringList lstKeys, QStringList lstValues);
    QString getSequenceID() const { return m_strSequenceID; }

signals:
    void readyToRun();
    void cancelRun();
    void pcaRun();
    void loadSpumResult(QString strPath, bool bShow, ESTATUS* pStatus, downloaded_save_data* pDownloadData = nullptr);
    void createSpumVyreSequence(QStringList lstFiles, bool bFlag);
    void printPixmap(QPixmap pixmap);

public slots:
    void onAutoScaleClicked(bool bIndividual);
    void onImageDoubleClicked(int nImgIndex);
    void onClickPrintButtons();
    void onClickCopyToClipboard();
    void onSignalUpdatePreference();

protected slots:
    void onClickUnmixWizardFinished(int nResult);
    void onClickDrawingFinished(int nResult);
    void onClickCompositeFinished(int nResult);
    void onUpdateImageCubeRGB();
    void onClickExportAsSequence();
    void onRunPCA();

protected:
    void run() override;
    void runPCA();
    void unmixingMCR();
    void unmixingDirect();

public:
    // ---- members, in the order of the engine's record --------------------------------------------
    QString m_strSequenceID;
    int m_eDataKind = 0;
    int m_eVyreDataKind = 0;
    ESD_AXIS m_eAxis = SD_AXIS_EMISSION;
    ESD_METHOD m_eMethod = SD_METHOD_MANUAL;
    QMap<QString, SSD_Datainfo> m_mapDataInfo;
    QVector<QString> m_vClickList;
    QList<QString> m_lstRowHeader;
    QList<QString> m_lstColumnHeader;
    QList<SSD_KeyPair> m_lstKeyPairs;
    QList<SSD_KeyPair> m_lstSelected;
    QList<QString> m_lstAxisLabels;
    QList<QString> m_lstSeriesLabels;
    QList<SpectrumPlotParams> m_lstGivenSpectra;
    bool m_bRecomputeBinning = true;
    int m_nBinning = 0;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    int m_eUnit = 1;
    CImageCube m_oImageCube;
    bool m_bCubeValid = false;
    CILImage* m_pPhotoImage = nullptr;
    int m_bUseMask = 0;
    std::vector<int> m_vMaskPixels;
    QList<QString> m_lstWizardProbes;
    QList<QString> m_lstSortedComponentNames;
    QString m_strSubjectType;
    QStringList m_lstProbes;
    SMCRParams m_sMCRParams;
    QPointer<SpUnmixWizardWnd> m_pWizardWnd;
    QPointer<SpumVyreConsoleWnd> m_pConsoleWnd;
    QPointer<SpUnmixCompositeWnd> m_pCompositeWnd;
    QPointer<SpUnmixSpectrumLibraryWnd> m_pLibraryWnd;
    QStringList m_lstTransSpots;
    CAutoProgressUpdate* m_pProgress = nullptr;
    int m_nError = 0;
    SSpectralUnmixingResults m_sResults;
    QList<SpectrumPlotParams> m_lstSpectra;
    QList<SImageMinMaxControl> m_lstImageControls;
    int m_nColorTable = 1;
    bool m_bReverse = true;
    bool m_bLogScale = false;
    int m_nOverlayLevel = 100;
    bool m_bIndividualScale = true;
    QList<SSpecResultROIData> m_lstROIData;
    QList<QPair<QString, QString>> m_lstResultKeys;
    bool m_bHasResults = false;
    QList<CILImage*> m_lstImages;
    bool m_bRunPCA = false;
    VTNT::Vector<double> m_vPCALatent;
    bool m_bCherenkovData = false;
    bool m_bDecayCorrectionApplied = false;
    double m_dHalfLife = 0.0;
    QString m_strIsotopeName;
    QString m_strRecordedIsotope;
    double m_dRecordedHalfLife = 0.0;
    bool m_bRecordedDecayApplied = false;
    bool m_bCherenkovRecorded = false;
    bool m_bBatchMode = false;
    QString m_strSpumSavePath;
    bool m_bSpumSaveFlag = false;

    // ---- copies taken on the GUI thread when a run is asked for (read by the thread) ----------------
    /// The wizard's mask at the time the run was asked for (null: none).
    std::unique_ptr<CILImage> m_pRunMask;
    bool m_bRunDecayCorrection = false;
    double m_dRunHalfLife = 0.0;
    bool m_bRunHasWizard = false;

private:
    CHXSSequenceDataset* sequence() const;
    CHXSSequenceWindow* sequenceWindow() const;
    /// Copies the wizard's mask and decay settings for the thread (GUI thread).
    void takeWizardState();
    /// Fills m_vMaskPixels from a mask image at the analysis binning; false when it cannot be used.
    bool takeMaskPixels(CILImage* pMask);
    void addTab(QWidget* pWidget, QWidget* pToolbar, const QString& strName);

    /// What the shown result pictures were made from, and the pictures as the console's view
    /// holds them (null once the pictures are gone).
    struct SShownPictures;
    /// True when the pictures in the console's view were made from the same result, photograph
    /// and display settings as \a oNow and still draw as they were made.
    bool showsSamePictures(const SShownPictures& oNow) const;
    std::unique_ptr<SShownPictures> m_pShownPictures;

    std::atomic<bool> m_bStop{false};
    std::ostream* m_pDiagnostics = nullptr;
    QString m_strResultBase;
    std::unique_ptr<class QTemporaryDir> m_pResultDir;
};
