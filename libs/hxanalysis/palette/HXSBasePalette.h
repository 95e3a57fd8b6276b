#pragma once
/// \brief The common base of the analysis palettes (`CHXSBasePalette`).
///
/// Holds what every analysis palette shares: the sequence it works on, its analysis type word,
/// the status hint, the analysis lock, the per-sequence tables and the solver table. It declares
/// the operations and slots through which the application and the plug-in reach a palette (most
/// do nothing here and are filled in by the derived palettes) and writes and reads the result
/// blocks that several palettes share in the analysis-result files:
///
/// | block | elements | where |
/// |---|---|---|
/// | surface mesh | "HX3.0.SLA.Data" › "HX3.0.SLA.Mesh.Data" › ".Vertices", ".Triangles" | root |
/// | source volume | "HX3.0.<type>.Volume.Data" › "HX3.0.<type>.Volume" | "HX3.0.<type>.Data" |
/// | source meshes | "HX3.0.<type>.Source.Data" › ".Source.<i>" › ".Vertices", ".Triangles" | "HX3.0.<type>.Data" |
/// | mask | "HX3.0.Mask.Data" › "HX3.0.Mask.Recon" › "HX3.0.Mask.Recon.Data" | root |
/// | registered organs | "HX.3.0.Registered.Surfaces" › one element per organ | root |
/// | well-plate figures | "HX3.0.Analysis.WellPlateQuan" › 7 parameter elements | "HX3.0.<type>.Data" |
/// | version | "HX3.0.Analysis.Version" | root |
///
/// Numeric arrays are hexadecimal text (HXHexText). A reader refuses a block whose text does not
/// match its counts exactly or whose triangles index past the vertices: false, the block's
/// status hint, and the record keeps what it had.

#include "hxanalysis_export.h"
#include "hxanalysis/results/SAnalysisBase.h"
#include "hxcore/plugin/CHXToolPalettePluginBase.h"

#include "hximage/CILImage.h"

#include <QDialog>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QString>
#include <QStringList>

#include <functional>

class CHXSAnalysisUserInterface;
class CHXSDataset;
class CHXSResultsTabControl;
class CHXSSequenceDataset;
class CHXSSequenceWindow;
class CPLResultXMLWrapper;

/// Held by every palette before it loads an analysis (all five permits acquired and released in a
/// row wait until nobody holds one); one semaphore for the whole process.
HXANALYSIS_EXPORT extern QSemaphore g_askSaveResultsSem;

class HXANALYSIS_EXPORT CHXSBasePalette : public QDialog {
    Q_OBJECT

public:
    CHXSBasePalette(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags oFlags);
    ~CHXSBasePalette() override;

    virtual void loadOrganToScene(QString& strOrganSet);
    virtual void ReadRegisteredSurface(CPLResultXMLWrapper& oWrapper);
    virtual void saveRegisteredSurface(CPLResultXMLWrapper& oWrapper);
    virtual void update3DScene();
    virtual void saveVolumeData(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord, QString& strType);
    virtual bool readVolumeData(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord, QString& strType);
    virtual bool saveSourceMeshes(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord, QString& strType);
    virtual bool readSourceMeshes(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord, QString& strType);
    virtual bool saveMesh(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord);
    virtual bool readMesh(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord);
    virtual bool saveMask(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord);
    virtual bool readMask(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord);
    virtual bool saveWellPlateQuantification(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord);
    virtual bool readWellPlateQuantification(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord);
    virtual void cleanupStatusHint();
    virtual bool saveResultsForSequence(QString strSequenceId, QString strPath);
    virtual bool loadAnalysis(SGABTOMAnalysis* pRecord);
    virtual bool getAnalysis(SGABTOMAnalysis* pRecord);
    virtual QStringList notSuggestedImagesFromDatasets(QString& strSequenceId);
    virtual void updateWavelengths();
    virtual void updateImageSets();
    virtual void init();
    /// Deletes every data-preview interface and empties the table.
    virtual void destroy();

    // ---- Data-preview interfaces, one per sequence identifier ----------------------------------
    /// Creates the interface of \a pSeqWindow under \a strId (the window is its parent),
    /// replacing and deleting one kept under the same identifier; true. The caller connects its
    /// signals and adds it as a tab.
    virtual bool generateUniversalInterface(CHXSSequenceWindow* pSeqWindow, QString& strId);
    /// What `generateUniversalInterface` does with the interface it made: \a pInterface (of the
    /// palette's own kind, parented to the window) kept under \a strId in place of an older one.
    bool installUniversalInterface(CHXSSequenceWindow* pSeqWindow, QString& strId, CHXSAnalysisUserInterface* pInterface);
    /// The interface kept under \a strId; null when there is none.
    CHXSAnalysisUserInterface* getUniversalAnalysisInterface(QString& strId);
    /// Gives the adjustment view of the sequence's interface the sequence's photo mask, resized
    /// to its luminescent image; a sequence without an interface or photo mask only logs.
    void filterLuminentImageByPhotoMask(CHXSSequenceDataset* pSequence);

    /// An empty text clears the hint; any other becomes the hint and a status entry of the log.
    void setStatusHint(const QString& strHint);
    QString statusHint() const { return m_strStatusHint; }
    /// Locks or unlocks the analysis: the application may not close and the wait cursor shows
    /// while it is locked. Calls are not counted here: two locks need two unlocks.
    void lockAnalysisData(bool bLock);
    bool isAnalysisLocked() const { return m_bAnalysisLocked; }
    /// \a strPrefix, "-", the local date as yyyyMMdd, "-", the local time as hhmmss.
    static QString getNewFileName(QString strPrefix);
    /// The same name for a given moment.
    static QString getNewFileName(const QString& strPrefix, const QDateTime& oMoment);

    /// Writes the version element; false (nothing written) when the version text is empty.
    bool saveVersionInformation(CPLResultXMLWrapper& oWrapper);
    /// The version text of the file; true when the element was found.
    bool readVersionInformation(CPLResultXMLWrapper& oWrapper, QString& strVersion);
    /// The factor by which the well-plate figures of a file written by \a strVersion are
    /// corrected: 1 from version 4.3.1 on (three parts: a major above 4, or 4 with a minor of 3 or
    /// more and a third part above 0; two parts: from 4.4 on), 4 otherwise (4.4.0 among them, and
    /// a text without a version number).
    static double wellPlateVersionFactor(const QString& strVersion);
    /// The value of a loaded result's "Version" row from the file's version text: "N/A" when the
    /// text is empty; a text that names a "version" (in any case) is cut to what follows its last
    /// ":" (the blank after it stays); any other text stands whole.
    static QString versionRowText(const QString& strVersion);

    /// Takes \a n permits; on the GUI thread only when they are free at once (false otherwise, and
    /// nothing is taken), elsewhere waiting for them. Release only what was taken.
    static bool lockAskSavingResults(int n);
    static void unlockAskSavingResults(int n);

    /// The value at \a strWavelength (a whole wavelength in decimal) of the source spectrum as
    /// measured through the tissue: the spectrum times e^(-0.5 x mueff); 0 when the source or the
    /// tissue cannot be read or the wavelength is not in the spectrum. Kinds 1 and 4 read library
    /// spectra. Results are cached per source and tissue.
    static float ReadPredictedMeasurement(QString strWavelength, QString strSource, QString strTissue,
                                          RECONTYPE eType);
    /// The value of the source spectrum itself, cached per source and \a strSecond.
    static float ReadNormalizedSpectrum(QString strWavelength, QString strSource, QString strSecond, RECONTYPE eType);

    static QHash<QString, QHash<QString, QHash<QString, float> > > Pridicted_Specturm_Table;
    static QHash<QString, QHash<QString, QHash<QString, float> > > Normalized_Spectrum_Table;

signals:
    void ask3DPletteLoadOrgan(QString& strOrgan, QMutex& oMutex);
    void updateInterfaceImages(CHXSSequenceWindow* pSeqWindow);
    void _SignalCancelDataViewtab();
    void _SignalInterfaceLoadedMask(CILImage& oMask);
    void _Signal3DSceneChanged(QString strPaletteName);
    void updateValidity(QWidget* pWidget, bool bValid);

public slots:
    virtual void onClickRun();
    virtual void onClickGetConfigTab();
    virtual void onDatasetChanged(CHXSDataset* pDataset);
    virtual void onSequenceChanged(CHXSSequenceDataset* pSequenceDataset);
    virtual void onDatasetRemoved(CHXSDataset* pDataset);
    virtual void onSequenceAdded(CHXSSequenceDataset* pSeqDataset);
    virtual void onSequenceRemoved(CHXSSequenceDataset* pSeqDataset);
    virtual void onClickResultsSave();
    virtual void onClickResultsLoad();
    virtual void onClickResultsDelete();
    /// Forgets the interface of \a strId and its loaded mask (the interface ends itself).
    virtual void removeUniversalAnalysisInterface(QString& strId);
    /// Deletes the interface of \a strId, later when it is the sender of the current signal.
    virtual void deleteUniversalAnalysisInterface(QString& strId);

protected:
    /// Every notification that makes another sequence (or a dataset opened on its own) the one the
    /// palette works on goes through here first. Following it asks whether to save the result the
    /// palette shows when \a bAsks; while a step works (a volume run, a load, another palette's
    /// analysis: hxtoolkit::stepWorks) that box would stop the step, which did not ask it. Then
    /// \a fFollow is kept until the step has ended and runs then, once, the latest notification
    /// replacing one kept before, and true is returned: the caller handles nothing now. Otherwise
    /// a notification kept before is dropped (this one is the latest) and false is returned.
    bool followsOnceTheStepsEnd(bool bAsks, std::function<void()> fFollow);

public:
    QString m_strSequenceId;
    QString m_strAnalysisType;
    CHXSSequenceDataset* m_pSequenceDataset = nullptr;
    QString m_strStatusHint;
    CHXSResultsTabControl* m_pResultsTabControl = nullptr;
    bool m_bAnalysisLocked = false;
    QHash<QString, QStringList> m_oImageNameLists;
    QHash<QString, bool> m_oAutoSelection;
    int m_nSelectionState = 0;
    QMutex m_oSelectionMutex;
    QHash<QString, bool> m_oSelectedWavelengths;
    QHash<QString, CHXSAnalysisUserInterface*> m_oUniversalInterfaces;
    QHash<QString, CILImage> m_oLoadedMasks;
    QHash<QString, bool> m_oPreviewShown;
};
