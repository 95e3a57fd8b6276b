#pragma once
/// \brief The unmixing console: the spectra to unmix, the image cube they are painted on and the
/// unmixed component pictures.
///
/// On the left the console lists one row (`SpumVyreSpectrumCtrl`) per spectrum above a plot of the
/// selected spectra; on the right its "ImageCube" tab shows the cube, on which the user paints one
/// channel per row (the row's spectrum becomes the average over the painted pixels), and its
/// "Unmixed" tab the component pictures with a colour bar. Unmix emits `finished(1)`, Close
/// `finished(0)`; the engine reacts to both. The tool bar (object name "ConsoleToolbar", made
/// without a parent and placed by the engine in the sequence window's tool area) holds the label
/// and scale switches, the common-range controls and the Copy, Export Graphics and Print buttons.
/// In wizard mode the select column marks the background spectrum and the buttons read "Next" and
/// "Cancel". Radionuclide sequences get the isotope, half-life and decay-correction controls.
/// GUI thread only.

#include "ui_SpumVyreConsoleWnd.h"

#include "numerics/ImageCube.h"
#include "records/SpectrumRecords.h"

#include "hxformats/common/HXSTypes.h"
#include "hximage/ILTypes.h"

#include <QDialog>
#include <QFrame>
#include <QDomDocument>
#include <QDomElement>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class CHXSDataset;
class CHXSDistributionView;
class CHXSGLXYPlot1;
class CHXSPaintQImageView;
class SpumVyreCPSWnd;
class CHXSTextTag;
class CILImage;
class QAction;
class QCheckBox;
class QDoubleSpinBoxEx;
class QHBoxLayout;
class QLabel;
class QSpanSlider;
class QToolButton;
class SpumVyreSpectrumCtrl;
struct tagSColorbar;
struct tagSThumbnailImage;

class SpumVyreConsoleWnd : public QDialog
{
    Q_OBJECT
public:
    SpumVyreConsoleWnd(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags eFlags);
    ~SpumVyreConsoleWnd() override;

    /// The form's widgets (object names as in the form file).
    const Ui_SpumVyreConsoleWnd& form() const { return m_ui; }
    CHXSDistributionView* getMultiImageView() const { return m_pMultiImageView; }
    CHXSPaintQImageView* getImageCubeView() const { return m_pImageCubeView; }
    CHXSGLXYPlot1* getSpectrumPlot() const { return m_pSpectrumPlot; }
    CHXSTextTag* getUnitTag() const { return m_pUnitTag; }
    CHXSTextTag* getMinMaxTag() const { return m_pMinMaxTag; }
    tagSColorbar* getColorbar() const { return m_pColorbar; }
    QList<SpumVyreSpectrumCtrl*> getRows() const { return m_spectrumCtrlList; }

    // ---- sequence and cube --------------------------------------------------------------------
    /// Binds the console to a sequence; radionuclide data shows the isotope controls.
    void setSequenceID(const QString& strID);
    QString getSequenceID() const { return m_strSequenceID; }
    /// Shows a new cube and empties the rows; false, nothing changed, when the key count differs
    /// from the cube's slice count.
    bool setImageCube(QList<SSD_KeyPair>& lstKeys, ESD_AXIS eAxis, CImageCube* pCube);
    void setImageCubeImage(QImage* pImage);
    QImage getImageCubeImage() const { return m_imageCubeImage; }
    QList<SSD_KeyPair> getCubeKeys() const { return m_keyPairList; }
    ESD_AXIS getCubeAxis() const { return m_eAxis; }
    /// The click names of the cube's slices, in slice order (decay factors are taken per click).
    void setClickList(const QVector<QString>& vClicks) { m_clickNames = vClicks; }
    QVector<QString> getClickList() const { return m_clickNames; }

    // ---- unmixed pictures and colour scale ----------------------------------------------------
    void clearMultiImageView();
    void addImageToMultiImageView(CILImage* pImage, QString strName);
    QStringList getMultiImageNames() const { return m_lstImageNames; }
    void setColorPalette(tag_edisplayunit eUnit, bool bNTF, HXS_COLORTABLE_TYPES eTable, double dMin, double dMax,
                         bool bReverse, bool bLog);
    void setColorBarAndMinMaxTagPositons();
    /// Switches the pictures' labels on (with the "Show Labels" box), as a new result is shown.
    void showImageLabels();
    /// The common range as fractions of the data range (the spin boxes' values / 100).
    void getDataRange(double& dLow, double& dHigh) const;
    void focusImageCubeTab(bool bCube);
    int currentTab() const;
    void hideUnmixedTab(bool bHide);
    /// The picture the Print, Copy and Export Graphics buttons hand on: the current tab's.
    QImage getPrintImage();
    tagSThumbnailImage* addThumbnailImage(CHXSDataset* pDataset);

    // ---- spectra ------------------------------------------------------------------------------
    /// The spectra to unmix: selected ones with data, or in wizard mode every one with data with
    /// the background subtracted.
    QList<SpectrumPlotParams> getSpectrumList();
    /// The spectra as the rows hold them, selected or not.
    QList<SpectrumPlotParams> getAllSpectra();
    void setSpectrumList(QList<SpectrumPlotParams>& lstSpectra);
    void appendSpectrumList(QList<SpectrumPlotParams>& lstSpectra);
    static bool isSameSpectrumListContent(QList<SpectrumPlotParams>& lstA, QList<SpectrumPlotParams>& lstB);
    /// "TissueAF" and one row per probe name.
    void setProbeInfo(QStringList& lstProbes);
    QStringList getProbeInfo() const { return m_probeNames; }
    void setWizardMode(bool bWizard);
    bool isWizardMode() const { return m_bWizardMode; }
    /// \a vSpectrum minus its best non-negative multiple of \a vBackground; false (unchanged)
    /// when the fit fails.
    static bool removeBackground(VTNT::Vector<double>& vSpectrum, VTNT::Vector<double>& vBackground);

    /// false also takes the saved spectrum list (what a result save writes).
    void setModified(bool bModified);
    bool isModified() const { return m_bModified; }
    QList<SpectrumPlotParams> getSavedSpectrumList() const { return m_savedSpectrumList; }
    void updateButtonStates();
    void cleanup();

    QString getNote() const;
    void setNote(const QString& strNote);
    /// The saved spectra as one element (named \a strName, "SpectrumList" when null).
    QDomElement toXML(QDomDocument& oDoc, QString strName = QString()) const;
    /// Replaces the spectra by those of \a oElement's children; false, nothing changed, at the
    /// first child that does not read.
    bool fromXML(QDomElement& oElement);
    /// The proposed library file name at \a oWhen: "SpUxLib" + MMddyyhhmm + ".csv".
    static QString libraryFileName(const QDateTime& oWhen);

    // ---- radionuclide data ----------------------------------------------------------------------
    void setCherenkovCorrectionStatus(const QString& strIsotope, double dHalfLifeSeconds, bool bApplied);
    QString getUserSelectedIsotope() const { return m_strIsotope; }
    double getHalfLifeSeconds() const { return m_dHalfLife; }
    bool isDecayCorrectionApplied() const { return m_bDecayCorrectionApplied; }
    bool isCherenkovData() const { return m_bCherenkovData; }
    QVector<double> getDecayFactors() const { return m_decayFactors; }
    /// The cube-view legend of slice key \a oKey on \a eAxis.
    static QString sliceLegend(const SSD_KeyPair& oKey, ESD_AXIS eAxis);
    /// A half-life in minutes as the half-life box shows it (general format, 6 digits).
    static QString halfLifeText(double dMinutes);

    // ---- tool bar -----------------------------------------------------------------------------
    /// Made without a parent; the sequence window shows it and may destroy it first, so the
    /// console only watches it.
    QPointer<QFrame> m_pToolbar;
    QHBoxLayout* horizontalLayout_toolbar_1 = nullptr;
    QCheckBox* m_pShowImageLabelsCheckBox = nullptr;
    QCheckBox* m_pIndividualScaleCkB = nullptr;
    QHBoxLayout* horizontalLayout_toolbar_2 = nullptr;
    QLabel* m_pMinLabel = nullptr;
    QDoubleSpinBoxEx* m_pMinSpinBox = nullptr;
    QSpanSlider* m_pDataSpanSlider = nullptr;
    QLabel* m_pMaxLabel = nullptr;
    QDoubleSpinBoxEx* m_pMaxSpinBox = nullptr;
    QToolButton* m_pCopyToClipboardButton = nullptr;
    QToolButton* m_pExportGraphicsButton = nullptr;
    QToolButton* m_pPrintButton = nullptr;
    /// The form's Export As Sequence button (the engine connects it).
    QToolButton* m_pExportAsSequence = nullptr;
    /// A wizard run left results that are not saved yet: Close offers to save them first.
    bool m_bAskToSaveOnCancel = false;

public slots:
    virtual void onClickExportGraphics();
    virtual void languageChange();
    void onTabSelected(QString strTab);
    void onCurrentTabChanged(int nIndex);
    void onToggleShowImageLabelsCheckBox();
    void onToggleIndividualScaleCkB(bool bIndividual);
    void onChangeLowerSpan(int nValue);
    void onChangeUpperSpan(int nValue);
    void onMinSpinBoxChanged(double dValue);
    void onMaxSpinBoxChanged(double dValue);
    void updateSpectrumPlot();
    void updateRemoveButtonStatus();
    void onSelectToggled(bool bValue);
    void onSelectToggled(int nState);
    void onDrawToolTriggered(QAction* pAction);
    void onToggleShowLegendCheckBox();
    void onAddSpectrum(QString strName = QString(), QString strColor = QString());
    int getProbesCount();
    void onRemoveSpectrum();
    /// Opens the pure-spectrum window on the console's spectra (every one must have a name).
    void onComputePureSpectrum();
    /// Takes the pure-spectrum window's result: the mixed spectrum at \a nIndex is unticked and the
    /// result replaces the target spectrum or becomes a new row.
    void onUpdateSpectrum(int nIndex);
    void onClickUnmix();
    void onClickCancel();
    void showWarningForEmptyUnmixname(QString strName);
    void onDrawToolToggled(bool bOn);
    void onUpdatePlot(int nButton);
    void updateCursorSpectrum(int x, int y);
    void updateAllSpectrumDataAndView();
    void onToggleApplyCherenkovDecayCorrection(bool bApply);
    void onClickSaveSpectrumLibrary();
    void onClickLoadSpectrumLibrary();
    void onClickExportData();
    void onImageIndexSliderChanged(int nIndex);
    void onImageIndexSpinBoxChanged(int nIndex);
    void onClickCubeOverviewCheckBox(bool bOn);
    void onImageScaleSliderChanged(int nValue);
    void onIsotopeComboboxSelectionChanged(int nIndex);
    void onHalfLifeEditBoxChanged(QString strText);

signals:
    void individualScaleSignal(bool bIndividual);
    void askToSaveExistingResult();
    void updateColorBarSize();

protected:
    virtual void init();
    virtual void destroy();
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void initToolbar();
    /// Makes a row widget and connects it; a row added one by one reports its selection by state.
    SpumVyreSpectrumCtrl* createRow(bool bByState);
    int rowOfSender(QObject* pSender, bool bDrawTool) const;
    /// Shows slice \a nIndex (from 1) in the cube view; \a bLegend also sets its legend.
    void showSlice(int nIndex, bool bLegend);
    void setRangeControlsVisible(bool bVisible);
    /// Adds or replaces a plot line with the default settings in \a strColor.
    void addPlotLine(const QString& strName, const VTNT::Vector<double>& vX, const VTNT::Vector<double>& vY,
                     const QString& strColor);

    Ui_SpumVyreConsoleWnd m_ui;
    CHXSDistributionView* m_pMultiImageView = nullptr;
    CHXSPaintQImageView* m_pImageCubeView = nullptr;
    CHXSGLXYPlot1* m_pSpectrumPlot = nullptr;
    /// The pure-spectrum window, made with the console.
    SpumVyreCPSWnd* m_pCPSWnd = nullptr;
    CHXSTextTag* m_pUnitTag = nullptr;
    CHXSTextTag* m_pMinMaxTag = nullptr;
    tagSColorbar* m_pColorbar = nullptr;
    QList<SpectrumPlotParams> m_spectrumList;
    QList<SpectrumPlotParams> m_savedSpectrumList;
    QList<SpumVyreSpectrumCtrl*> m_spectrumCtrlList;
    QPointer<SpumVyreSpectrumCtrl> m_pDrawingCtrl;
    CImageCube* m_pImageCube = nullptr;
    int m_nCubeWidth = 0;
    int m_nCubeHeight = 0;
    QImage m_imageCubeImage;
    QList<SSD_KeyPair> m_keyPairList;
    ESD_AXIS m_eAxis = SD_AXIS_EMISSION;
    QMutex m_mutex;
    bool m_bWizardMode = false;
    QString m_strSequenceID;
    QList<CHXSDataset*> m_thumbnailDatasets;
    bool m_bModified = true;
    QStringList m_probeNames;
    QStringList m_isotopeList;
    QVector<double> m_decayFactors;
    QVector<QString> m_clickNames;
    bool m_bCubeUncorrected = true;
    bool m_bCherenkovData = false;
    bool m_bDecayCorrectionApplied = false;
    double m_dHalfLife = 0.0;
    QString m_strIsotope = QStringLiteral("Undefined");
    int m_nRemovedCount = 0;
    int m_nChannelCount = 0;
    int m_nRowNumber = 0;
    QStringList m_lstImageNames;
};
