#pragma once
/// \brief The tool-palette state of one dataset or sequence (`CHXSToolInfo`) and its records.
///
/// Every CHXSDataset and CHXSSequenceDataset owns one CHXSToolInfo, made in its constructor and
/// destroyed with it, and hands it out by pointer. The data windows change the records when the
/// user works in a window and pass one of them by pointer with an update signal; the tool palette
/// shows the record it is given and keeps no state of its own. The records are plain structures
/// with value semantics; their typedef names are the ones used in signal and slot signatures.

#include "hxcore_export.h"
#include "hxcore/roi/ROIAuto.h"
#include "hxcore/roi/ROIInfo.h"

#include <QColor>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

/// Corrections palette state: which corrections are offered and chosen.
typedef struct tag_scorrections {
    tag_scorrections();

    bool bBackground;          ///< background subtraction chosen
    bool bFlatField;           ///< flat-field correction chosen
    bool bCosmic;              ///< cosmic-ray correction chosen
    bool bAdaptiveFLBkg;       ///< adaptive fluorescent background subtraction chosen
    bool bBackgroundEnabled;   ///< background subtraction available (also the fluorescent one)
    bool bBackgroundShown;
    bool bFlatFieldEnabled;    ///< flat-field correction available
    bool bFlatFieldShown;
    bool bCosmicEnabled;       ///< cosmic-ray correction available
    bool bCosmicShown;
    bool bNormalization;       ///< normalisation by the fluorescent reference image applies
    bool bXRayAbsorptionEnabled; ///< X-ray conversion to absorption still available
    bool bXRayAbsorption;      ///< X-ray image converted to absorption
    bool bLensDistortion;      ///< lens-distortion correction chosen
    bool bLensDistortionEnabled;
    bool bLensDistortionShown;
    /// Fluorescent background word: bits 0-3 the selection (1: fluorescent background
    /// subtraction), bits 4-7 hold 1 when the control applies, bits 28-31 all set when the
    /// fluorescent background image is present.
    int nFLBkgState;
    int nBackgroundKind;       ///< best background: 1 dark charge, 0 read bias only, other: none
    int nNormThreshold;        ///< minimal counts for normalisation
    float fXRayScale;          ///< X-ray reference height
    bool bRotationShown;       ///< rotation by the imaging angle available
    bool bRotationEnabled;     ///< the imaging angle is above 0
    bool bRotation;            ///< rotation chosen
    bool bAdaptiveFLBkgAvailable; ///< the fluorescent controls are shown (fluorescent dataset)
    bool bAdaptiveFLBkgAllowed;
    bool bPaletteDisabled;
    bool bXRayAbsorptionShown; ///< the dataset holds a loaded X-ray image
    bool bFNUShown;
    bool bFNU;                 ///< angle-of-incidence (fluorescence non-uniformity) correction chosen
    bool bBlemish;             ///< blemish correction chosen
    /// Set while the kinetic preview plays or a kinetic ROI measurement runs; the corrections
    /// palette keeps its controls disabled meanwhile.
    bool bKineticBusy;
    bool bEmissionFilterFitted; ///< the acquisition used an emission filter
    bool bPhotographPresent;   ///< the dataset holds a photograph
    bool bFLBkgPairEnabled = false; ///< the fluorescent background pair control available
} SCorrections;

/// Image information palette state.
typedef struct tag_simageinfo {
    bool bKineticData = false;
    bool bHistogramEnabled = false;
    bool bKineticPlotShown = false;
    bool bDrawScale = false;
    bool bDrawScaleEnabled = false;
    bool bDrawGrid = false;
    bool bDrawGridEnabled = false;
    bool b3DPlotShown = false;    ///< the 3D plot of the image is shown
} SImageInfo;

/// Zoom and measuring tools of the image adjust palette.
typedef struct tag_slayoutcontrol {
    bool bImageMinMax = false;
    bool bScaleMinMax = false;
    bool bZoomRect = false;
    bool bImageMinMaxEnabled = false;
    bool bScaleMinMaxEnabled = false;
    bool bZoomRectEnabled = false;
    bool bZoomOutEnabled = false;
    bool bZoomInEnabled = false;
    bool bPanEnabled = true;
    bool bPan = false;
    bool bCropEnabled = false;
    bool bCrop = false;
    bool bLineProfileEnabled = false;
    bool bDistanceEnabled = false;
    bool bLineProfile = false;
    bool bDistance = false;
    bool bColorBar = false;         ///< colour bar shown beside the image
    bool bColorBarEnabled = false;  ///< its button enabled
} SLayoutControl;

/// Image adjust palette state: colour scale, brightness, gamma, binning, smoothing and the
/// read-outs of the image information palette.
typedef struct tag_simageadjust {
    bool bReverseEnabled = false;
    bool bReverse = false;        ///< colour table reversed
    bool bLogScaleEnabled = false;
    bool bLogScale = false;       ///< logarithmic colour scale
    bool bFloatData = false;      ///< calibrated floating-point values: the unit is not counts
    bool bMinEnabled = false;
    bool bMaxEnabled = false;
    bool bMaxSliderEnabled = false;
    bool bMinSliderEnabled = false;
    bool bScaleModeEnabled = false;
    bool bAutoScale = true;       ///< automatic colour-scale limits
    bool bFullScale = false;      ///< full colour-scale limits
    bool bManualScale = false;
    bool bBrightnessEnabled = false;
    bool bContrastEnabled = false;
    bool bOpacityEnabled = false;
    bool bColorTableEnabled = false;
    double dDataMax = 2147483647.0;
    double dDataMin = -2147483647.0;
    int nBrightnessMin = 10;
    int nBrightnessMax = 500;
    int nBrightness = 100;
    int nOpacityMin = 0;
    int nOpacityMax = 100;
    int nOpacity = 100;           ///< alpha blend of the overlaid image, percent
    int nColorTable = 1;          ///< colour-table index (shared colour-table names)
    double dScaleMin = 0.0;       ///< colour-scale (display) minimum
    double dScaleMax = 0.0;       ///< colour-scale (display) maximum
    float fContrastMin = 0.0f;
    float fContrastMax = 5.0f;
    float fContrast = 1.5f;       ///< gamma of the gray images
    bool bSmoothingEnabled = true;
    bool bSmoothingShown = true;
    int nSmoothing = 0;           ///< smoothing size; 1 to 7 smooth the working image
    bool bBinningEnabled = true;
    bool bBinningShown = true;
    int nBinning = 1;             ///< binning applied for display
    bool bBinningListSet = false;
    int nAcqBinning = 0;          ///< binning of the image at load
    QString strBinningText;       ///< binning read-out of the image information palette
    float fDistance = 0.0f;
    float fPixelSize = 0.0f;      ///< position scale: centimetres per image pixel
    float fDistStartX = 0.0f;
    float fDistStartY = 0.0f;
    float fDistEndX = 0.0f;
    float fDistEndY = 0.0f;
    float fDistThirdX = 0.0f;
    float fDistThirdY = 0.0f;
    QString strPositionUnit;      ///< "Cm" or "Pixels"
    QString strDistanceUnit;
    QString strValue;             ///< image value under the cursor
    QString strPosition;          ///< cursor position
    QString strUnit;              ///< unit of the image values
    float fPixelOffset = 0.0f;    ///< position offset: half a pixel in centimetres
    float fImageWidth = 0.0f;
    float fImageHeight = 0.0f;
    bool bIndividualScale = false;
    bool bManualScaleEnabled = true;
    SLayoutControl layout;
    // Which saved colour settings were read back from a dataset's graph controls.
    bool bLogScaleRead = false;
    bool bMinRead = false;
    bool bMaxRead = false;
    bool bGammaRead = false;
    bool bColorTableRead = false;
} SImageAdjust;

/// Volume measurement values of one 3D source.
typedef struct tag_s3DVolMeasurement {
    bool bMeasured = false;       ///< the values below belong to a finished measurement
    float fQuantity = 0.0f;       ///< total flux or concentration of the selection
    QString strPowerUnit;
    float fVolume = 0.0f;         ///< selected volume
    QString strVolumeUnit;
    float fCenter[3] = {0.0f, 0.0f, 0.0f}; ///< centre of mass
    QString strSecondText;        ///< second measurement line (depth or organ)
    QString strKind;              ///< host organ of the selection
    int nFluorescence = 0;        ///< 1 when the source is fluorescent
    int nVoxels = 0;              ///< selected voxel count
    float fDepth = 0.0f;          ///< depth of the centre below the surface
} S3DVolMeasurement;

/// Display controls of one 3D source.
typedef struct tag_s3DSourceControls {
    QColor oColor;                ///< colour of the source surface (invalid at start)
    // Surface drawing of the source: one of the four draw flags and one of the four shade flags.
    bool bDrawVertices = false;
    bool bDrawWireFrame = false;
    bool bDrawSolid = false;
    bool bDrawSolidWireFrame = false;
    bool bShadeBox = false;
    bool bShadeSmoothSolid = false;
    bool bShadeLIT = false;
    bool bShadeSmoothLIT = false;
    bool bVolumePresent = false;  ///< the window found a volume node for the source
    bool bVolumeValid = false;    ///< the volume node holds valid data
    int nOpacityRamp = 0;         ///< volume opacity in percent
    int nOpacityRampMin = 0;
    int nOpacityRampMax = 100;
    int nSurfaceOpacity = 0;      ///< source-surface opacity in percent
    int nSurfaceOpacityMin = 0;
    int nSurfaceOpacityMax = 100;
    bool bSurfaceGroupEnabled = false;
    bool bSurfaceShown = false;   ///< the source surface is shown (group checked)
    bool bMIP = false;            ///< maximum-intensity projection
    double dVoxelSize = 0.0;      ///< voxel size chosen for the display
    int nSmoothing = 0;           ///< 0 none, 1 3 x 3, 2 5 x 5, 3 7 x 7
    bool bVoxelSizeEnabled = false;  ///< only for the source "Original"
    bool bSmoothingEnabled = false;  ///< only for the source "Original"
    // Enabled states of the remaining source widgets; the last is the colour-table list.
    bool bThresholdSliderEnabled = false;
    bool bThresholdSpinEnabled = false;
    bool bVolumeEnabled1 = false;
    bool bVolumeEnabled2 = false;
    bool bVolumeValid2 = false;
    bool bColorTableListEnabled = false;
    bool bVolumeGroup = false;    ///< the source has volume data
    bool bThresholdTransfer = false; ///< threshold mode as the volume node reports it
    bool bLogScale = false;       ///< the colour scale is logarithmic
    bool bVolumeShown = false;    ///< the volume is shown and valid
    int nThresholdSlider = 0;     ///< (threshold - minimum) / step
    int nThresholdSliderMin = 0;
    int nThresholdSliderMax = 100;
    double dThreshold = 0.0;      ///< current threshold intensity
    double dValueMin = 0.0;       ///< smallest voxel intensity
    double dValueMax = 100.0;     ///< largest voxel intensity
    double dValueStep = 0.0;      ///< (maximum - minimum) / 100
    double dColorScaleFloor = 0.0;   ///< lowest intensity of the voxels drawn
    int nColorScaleFloorPercent = 0; ///< that floor / maximum x 100, truncated
    double dPaletteMin = 0.0;
    double dPaletteMax = 100.0;
    int nVoxelStyle = 0;          ///< how the voxels are drawn, as the volume node reports it
    bool bReverseEnabled = false;
    bool bReversed = false;
    bool bLogEnabled = false;
    int nColorTable = 0;
    float fColorLow = 0.0f;       ///< colour span, low end
    float fColorHigh = 100.0f;    ///< colour span, high end
    S3DVolMeasurement sVolMeasurement;
    int nDrawMode = 2;            ///< index of the set draw flag (solid)
    int nShadeMode = 3;           ///< index of the set shade flag (smooth lit)
} S3DSourceControls;

/// Colour-scale change of the photon-density map sent by the 3D palette.
typedef struct tag_sPDMapPaletteData {
    float fLower = 0.0f;          ///< lower threshold of the map
    float fUpper = 0.0f;          ///< upper threshold of the map
    int nColorTable = 0;
    bool bReversed = false;
    bool bLogScale = false;
    int nColorBarLower = 0;       ///< colour span of the map, percent of the colour table
    int nColorBarUpper = 100;
} SPDMapPaletteData;

/// Photon-density-map controls of the 3D controls palette.
struct S3DToolsPDMapData {
    QStringList m_oMapTypes;      ///< items of the photon-map type combo ("Simulated", "Measured")
    QStringList m_oWavelengths;   ///< items of the wavelength combo
    int m_nMapType = 0;           ///< current photon-map type index
    QString m_strWavelength;      ///< current wavelength
    QString m_strResultText;      ///< text of the result label
    int m_nUnitKind = 1;          ///< 1 photon density, 3 NTF efficiency
    bool m_bEnabled = false;      ///< the map group can be used
    bool m_bShown = false;        ///< the map is displayed on the surface
    bool m_bReverseEnabled = false;
    bool m_bReversed = false;
    bool m_bLogEnabled = false;
    bool m_bLogScale = false;
    bool m_bThresholdValid = false; ///< the map's palette maximum lies above its minimum
    bool m_bThresholdOn = true;   ///< thresholding of the map on
    bool m_bColorTableEnabled = false;
    int m_nColorTable = 0;
    int m_nSliderMin = 0;         ///< range and value of the maximum-threshold slider
    int m_nSliderMax = 100;
    int m_nSliderValue = 0;
    float m_fMax = 100.0f;        ///< upper end of the threshold spin box
    float m_fMin = 0.0f;          ///< lower end of the threshold spin box
    float m_fValue = 0.0f;        ///< threshold value
    int m_nSpanLower = 0;         ///< colour span of the map, percent of the colour table
    int m_nSpanUpper = 100;
};

/// The whole 3D tools state of one window: surface, view and tool flags, slice planes, organs,
/// the photon-density map and the display controls of each 3D source. A default-constructed
/// record has the surface visible and everything else zero, false or empty;
/// `CHXSToolInfo::init3DControls` gives it its initial values.
typedef struct tag_s3Dcontrols {
    bool m_bMeshValid = false;
    bool m_bMeshShown = false;
    bool m_bMeshGroupEnabled = false;
    bool m_bPlanesAvailable = false;
    bool m_bMeasureEnabled = false;
    QColor m_oMeshColor;
    bool m_bMeshDrawVertices = false;
    bool m_bMeshDrawWireFrame = false;
    bool m_bMeshDrawSolid = false;
    bool m_bMeshDrawSolidWireFrame = false;
    bool m_bOrganDrawVertices = false;
    bool m_bOrganDrawWireFrame = false;
    bool m_bOrganDrawSolid = false;
    bool m_bOrganDrawSolidWireFrame = false;
    bool m_bMeshShadeBox = false;
    bool m_bMeshShadeSmoothSolid = false;
    bool m_bMeshShadeLIT = false;
    bool m_bMeshShadeSmoothLIT = false;
    bool m_bOrganShadeBox = false;
    bool m_bOrganShadeSmoothSolid = false;
    bool m_bOrganShadeLIT = false;
    bool m_bOrganShadeSmoothLIT = false;
    bool m_bAxisShown = false;
    bool m_bPlanesShown = false;
    bool m_bCursorsShown = false;
    bool m_bBoundingBoxShown = false;
    bool m_bGridShown = false;
    bool m_bMeasureSourceOn = false;
    bool m_bTransformOrgansOn = false;
    int m_nCameraTool = 0;
    bool m_bMeshVisible = true;
    bool m_bPlanesEnabled = false;
    bool m_bCursorsEnabled = false;
    bool m_bBoundingBoxEnabled = false;
    bool m_bGridEnabled = false;
    bool m_bCopySourceEnabled = false;
    bool m_bSourceAvailable = false;
    bool m_bOrgansLoaded = false;
    bool m_bOrganFitEnabled = false;
    int m_nZPlanePos = 0;
    int m_nXPlanePos = 0;
    int m_nYPlanePos = 0;
    int m_nMeshOpacity = 0;
    int m_nMeshOpacityMin = 0;
    int m_nMeshOpacityMax = 0;
    double m_dZPlanePos = 0.0;
    double m_dXPlanePos = 0.0;
    double m_dYPlanePos = 0.0;
    double m_dZPlaneMin = 0.0;
    double m_dZPlaneMax = 0.0;
    double m_dXPlaneMin = 0.0;
    double m_dXPlaneMax = 0.0;
    double m_dYPlaneMin = 0.0;
    double m_dYPlaneMax = 0.0;
    double m_dCoronalDistance = 0.0;
    double m_dSagittalDistance = 0.0;
    double m_dTransaxialDistance = 0.0;
    QString m_strDistanceUnit;
    bool m_bOrganSurfaceValid = false;
    bool m_bOrgansTransformed = false;
    QString m_strOrganDBName;
    bool m_bOrgansAvailable = false;
    bool m_bOrgansVisible = false;
    int m_nOrganOpacity = 0;
    bool m_bOrganOpacityLabelEnabled = false;
    bool m_bOrganOpacitySliderEnabled = false;
    bool m_bOrganOpacitySpinEnabled = false;
    bool m_bOrgansReset = false;
    S3DToolsPDMapData m_sPDMapData;
    QString m_strCurrentSource;   ///< "Original" or the name of a pasted or imported source
    QMap<QString, tag_s3DSourceControls> m_oSourceControls; ///< display controls by source name

    /// The measurement record of the current source's entry; a missing entry is created first
    /// with default controls.
    tag_s3DVolMeasurement* get3DVolumeMeasurement()
    {
        return &m_oSourceControls[m_strCurrentSource].sVolMeasurement;
    }
} S3DControls;

/// The automatic-ROI settings a fresh ROI tools record starts with: threshold 50 %, lower limit
/// 1, minimum size 20 pixels, colour minimum 0, every flag off.
inline tagAutoROIInfo initialAutoRoiInfo()
{
    tagAutoROIInfo oInfo;
    oInfo.dThresholdPercent = 50.0;
    oInfo.dLowerLimitMultiple = 1.0;
    oInfo.dMinSize = 20.0;
    oInfo.dColorScaleMin = 0.0;
    return oInfo;
}

/// ROI tools palette state.
typedef struct tag_sRoiToolsControl {
    bool bFlag1 = false;
    bool bFlag2 = false;
    bool bMeasSettingsEnabled = false;
    bool bApplyToSequence = false;
    bool bSaveEnabled = false;
    bool bPhotoMask = false;       ///< apply the mirror-ROI photo mask
    long long nAutoROIMode = -1;   ///< last automatic-creation mode (0 all, 1 one, 2 kinetic), -1 none
    long long nAutoROIState = -1;  ///< shape of that choice (1 circle, 2 square, 15 contour), -1 none
    tagAutoROIInfo autoRoiInfo = initialAutoRoiInfo(); ///< automatic-ROI settings last shown
} SRoiToolsControl;

/// 3D ROI tools page state.
typedef struct S3DROIToolsControl {
    bool bFlag1 = false;
    bool bFlag2 = false;
} S3DROIToolsControl;

/// Spectral unmixing tools state.
typedef struct tag_sspecunmix {
    bool bFlag = false;
    double dValue1 = 0.0;
    double dValue2 = 0.0;
} SSpecUnmixControls;

/// \brief State of every tool palette for one dataset or sequence.
///
/// Owned by value by its dataset or sequence dataset. Accessors return pointers into the records,
/// through which callers change them.
class HXCORE_EXPORT CHXSToolInfo {
public:
    CHXSToolInfo();
    virtual ~CHXSToolInfo();

    void initAllToolValues();
    void initLayout();
    void initCorrection();
    void initImageInfo();
    void initImageAdjust();
    void initSlaControls();
    void init3DControls();
    void initROIInfo();
    void initROIControls();
    void initSpecUnmixPalette();

    /// Sets the eleven enable flags of the image adjust record at once.
    void enableAdjustControls(bool enable);

    SCorrections* getCorrection() { return &m_sCorrections; }
    SImageAdjust* getImageAdjust() { return &m_sImageAdjust; }
    SLayoutControl* getLayout() { return &m_sImageAdjust.layout; }
    S3DControls* get3DControls() { return &m_s3DControls; }
    SRoiToolsControl* getRoiToolsControl() { return &m_sRoiToolsControl; }
    S3DROIToolsControl* get3DROIToolsControl() { return &m_s3DROIToolsControl; }

    SCorrections m_sCorrections;
    SImageInfo m_sImageInfo;
    SImageAdjust m_sImageAdjust;
    bool m_bSlaControls = true;
    S3DControls m_s3DControls;
    tagROIInfo m_sROIInfo;
    SRoiToolsControl m_sRoiToolsControl;
    S3DROIToolsControl m_s3DROIToolsControl;
    SSpecUnmixControls m_sSpecUnmixControls;
};

// The record pointers travel in textual connections under these names; they are registered with
// the meta-type system when hxcore loads.
Q_DECLARE_METATYPE(SCorrections*)
Q_DECLARE_METATYPE(SImageInfo*)
Q_DECLARE_METATYPE(SImageAdjust*)
Q_DECLARE_METATYPE(SLayoutControl*)
Q_DECLARE_METATYPE(S3DControls*)
Q_DECLARE_METATYPE(S3DVolMeasurement*)
Q_DECLARE_METATYPE(SRoiToolsControl*)
Q_DECLARE_METATYPE(S3DROIToolsControl*)
Q_DECLARE_METATYPE(SSpecUnmixControls*)
