/*
 * Fills the stored state of the tool palettes with defaults and switches the image-adjust controls
 * on or off as a group. Construction runs the full reset, and initAllToolValues() can repeat it
 * later, record by record. The resets differ in depth: some replace a whole record with a fresh
 * one, corrections, 3D sources and ROI info write only named fields, and image adjust carries some
 * values over.
 */
#include "hxcore/plugin/HXSToolInfo.h"

// Covers more fields than initCorrection() does. Shown and enabled are independent: background
// starts shown but disabled, lens distortion enabled but hidden.
tag_scorrections::tag_scorrections()
    : bBackground(false)
    , bFlatField(false)
    , bCosmic(false)
    , bAdaptiveFLBkg(false)
    , bBackgroundEnabled(false)
    , bBackgroundShown(true)
    , bFlatFieldEnabled(false)
    , bFlatFieldShown(true)
    , bCosmicEnabled(false)
    , bCosmicShown(true)
    , bNormalization(false)
    , bXRayAbsorptionEnabled(false)
    , bXRayAbsorption(false)
    , bLensDistortion(false)
    , bLensDistortionEnabled(true)
    , bLensDistortionShown(false)
    , nFLBkgState(0)
    , nBackgroundKind(0)
    , nNormThreshold(100)
    , fXRayScale(1.0f)
    , bRotationShown(false)
    , bRotationEnabled(false)
    , bRotation(false)
    , bAdaptiveFLBkgAvailable(false)
    , bAdaptiveFLBkgAllowed(false)
    , bPaletteDisabled(false)
    , bXRayAbsorptionShown(false)
    , bFNUShown(false)
    , bFNU(false)
    , bBlemish(true)
    , bKineticBusy(false)
{
}

CHXSToolInfo::CHXSToolInfo()
{
    initAllToolValues();
}

CHXSToolInfo::~CHXSToolInfo() = default;

void CHXSToolInfo::initAllToolValues()
{
    initLayout();
    initCorrection();
    initImageInfo();
    initImageAdjust();
    initSlaControls();
    init3DControls();
    initROIInfo();
    initROIControls();
    initSpecUnmixPalette();
}

// The only reset of the layout, since initImageAdjust() puts back the layout it finds.
void CHXSToolInfo::initLayout()
{
    m_sImageAdjust.layout = SLayoutControl();
}

// Resets only part of the record. The shown flags, lens distortion, rotation, blemish and
// nBackgroundKind, among others, keep their current values: a bBlemish set to false is still false
// after a full reset.
void CHXSToolInfo::initCorrection()
{
    SCorrections& c = m_sCorrections;
    c.bBackground = false;
    c.bFlatField = false;
    c.bCosmic = false;
    c.bAdaptiveFLBkg = false;
    c.bBackgroundEnabled = false;
    c.bFlatFieldEnabled = false;
    c.bCosmicEnabled = false;
    c.bNormalization = false;
    c.bXRayAbsorptionEnabled = false;
    c.bXRayAbsorption = false;
    c.nFLBkgState = 0;
    c.nNormThreshold = 100;
    c.fXRayScale = 1.0f;
}

void CHXSToolInfo::initImageInfo()
{
    m_sImageInfo = SImageInfo();
}

void CHXSToolInfo::initImageAdjust()
{
    // The position and distance units are the user's choice and survive a reset; the layout
    // record has its own reset.
    const QString strPositionUnit = m_sImageAdjust.strPositionUnit;
    const QString strDistanceUnit = m_sImageAdjust.strDistanceUnit;
    const SLayoutControl layout = m_sImageAdjust.layout;
    // This assignment overwrites the units and the layout too, so the copies must be taken before
    // it and put back after it.
    m_sImageAdjust = SImageAdjust();
    m_sImageAdjust.strPositionUnit = strPositionUnit;
    m_sImageAdjust.strDistanceUnit = strDistanceUnit;
    m_sImageAdjust.layout = layout;
}

void CHXSToolInfo::initSlaControls()
{
    m_bSlaControls = true;
}

void CHXSToolInfo::init3DControls()
{
    S3DSourceControls original;
    original.oColor = QColor(139, 69, 19, 255);
    original.sVolMeasurement.strPowerUnit = QStringLiteral("photons/sec");
    original.sVolMeasurement.strVolumeUnit = QStringLiteral("mm^3");
    original.sVolMeasurement.strKind = QStringLiteral("Unknown");
    // Only this entry is written; sources stored under other keys stay in the map.
    m_s3DControls.mapSourceControls.insert(QStringLiteral("Original"), original);
}

void CHXSToolInfo::initROIInfo()
{
    // The ROI manager's defaults, with a red line, 0.01 cm per pixel and an empty chip id.
    tagROIInfo& r = m_sROIInfo;
    r.strName = QStringLiteral("ROI 1");
    r.strLabel = QStringLiteral("ROI 1");
    r.dXc = 100.0;
    r.dYc = 100.0;
    r.dWidth = 80.0;
    r.dHeight = 80.0;
    r.dAngle = 0.0;
    r.dLineSize = 2.0;
    r.oColor = QColor(255, 0, 0, 255);
    r.bPositionLocked = false;
    r.bSizeLocked = false;
    r.dZColorIndex = 1.0;
    r.lROIType = 0x10000002;
    r.strROIType = QStringLiteral("Measurement");
    r.strShape = QStringLiteral("Rectangle");
    r.strColorTable = QStringLiteral("BlueRedGreen");
    r.dCmPerPixel = 0.01;
    r.dFracPeak = 0.0;
    r.dX0 = 0.0;
    r.dY0 = 0.0;
    r.nXDelta = 8;
    r.nYDelta = 8;
    r.strDirections.clear();
    r.strClickNumber.clear();
    // The subject and background links hold the text _none_ rather than an empty string, so a
    // check for "no link" must compare with that text. The subject's id and label are emptied
    // instead.
    r.strSubjectClick = QStringLiteral("_none_");
    r.strSubjectROI = QStringLiteral("_none_");
    r.strSubjectID.clear();
    r.strSubjectLabel.clear();
    r.strBkgClick = QStringLiteral("_none_");
    r.strBkgROI = QStringLiteral("_none_");
    r.bMasterBkg = false;
    r.bMasterBkgThisClick = true;
    r.eMasterBkgType = 0;
    r.strScannedChipID.clear();
}

void CHXSToolInfo::initROIControls()
{
    m_sRoiToolsControl = SRoiToolsControl();
}

void CHXSToolInfo::initSpecUnmixPalette()
{
    m_sSpecUnmixControls = SSpecUnmixControls();
}

// Changes only the enabled flags, not the values the controls hold. initImageAdjust() replaces the
// record these flags live in, so call this after a reset if the setting is to last.
void CHXSToolInfo::enableAdjustControls(bool enable)
{
    SImageAdjust& a = m_sImageAdjust;
    a.bReverseEnabled = enable;
    a.bLogScaleEnabled = enable;
    a.bMinEnabled = enable;
    a.bMaxEnabled = enable;
    a.bMaxSliderEnabled = enable;
    a.bMinSliderEnabled = enable;
    a.bScaleModeEnabled = enable;
    a.bBrightnessEnabled = enable;
    a.bContrastEnabled = enable;
    a.bOpacityEnabled = enable;
    a.bColorTableEnabled = enable;
}
