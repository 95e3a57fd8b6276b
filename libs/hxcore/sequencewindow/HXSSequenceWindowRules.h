#pragma once
/// \brief Pure rules of the sequence window and its thumbnail view: colour-bar and tag placement,
/// tool-bar visibility, the order of "Display All", image-label texts, thumbnail sort lists,
/// unit and paste-menu texts, the overlay blend fraction and the DICOM progress step.
///
/// Free functions without state, so that the window and the view share them and the tests check
/// them from tables.

#include "hxcore_export.h"

#include <QList>
#include <QMap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace hxsequence {

/// Where the colour bar and its two tags go, in the thumbnail view's object units.
struct SColorBarPlacement {
    float fBarX = 0.0f;
    float fBarY = 0.0f;
    float fBarHeight = 0.0f;
    float fUnitsX = 0.0f;
    float fUnitsY = 0.0f;
    float fMinMaxX = 0.0f;
    float fMinMaxY = 0.0f;
};

/// Places the colour bar in the strip at (\a dX0, \a dY0) of height \a dHeight, leaving room for
/// the units tag (height \a dUnitsHeight, its first line \a strUnitsLine; radiant efficiency
/// needs one more line) and the min/max tag (height \a dMinMaxHeight). A negative bar height
/// becomes 0.
HXCORE_EXPORT SColorBarPlacement colorBarPlacement(double dX0, double dY0, double dHeight, double dUnitsHeight,
                                                   double dMinMaxHeight, bool bUnitsShown, bool bMinMaxShown,
                                                   const QString& strUnitsLine);

/// The window's tool bar shows while both sides exceed 250 pixels.
HXCORE_EXPORT bool isToolBarShownForSize(int nWidth, int nHeight);

/// The order in which "Display All" opens the member windows: plain string order.
HXCORE_EXPORT QStringList displayAllOrder(QStringList lstClickNumbers);

/// The label names of a "Displayed Key Choices" text: the pieces between ";" (empty ones kept),
/// a final ";" adding none.
HXCORE_EXPORT QStringList splitLabelChoices(const QString& strChoices);

/// A label value as shown: every "+" starts a new line.
HXCORE_EXPORT QString labelValueText(const QString& strRawValue);

/// One thumbnail's entry for the time sort, in view order.
struct STimedClick {
    QString strClickNumber;
    bool bHasSection = false;   ///< its image has an information section
    QString strSeconds;         ///< "Acquisition Seconds" (seconds since 1904)
};

/// The click numbers in ascending acquisition time (seconds since 1970, at least 0); equal times
/// keep view order; thumbnails without section are left out. An empty time takes the time of the
/// thumbnail handled just before (the walk runs from the last thumbnail; 0 for the first).
/// \a pbSortedAsLoaded tells whether the view order already ascends.
HXCORE_EXPORT QStringList timeSortedClicks(const QList<STimedClick>& lstClicks, bool* pbSortedAsLoaded);

/// The image kind whose record gives a thumbnail's acquisition time: the saturation map and the
/// working luminescent image count as luminescent, the height map and photo mask as the
/// photograph; other kinds (also a negative "none") stay.
HXCORE_EXPORT int timeSortImageType(int nImageType);

/// The click numbers sorted by string when they come from more than one user (first three
/// characters differ), else in view order; \a pbSameUser receives which.
HXCORE_EXPORT QStringList userIdSortedClicks(const QStringList& lstClickNumbers, bool* pbSameUser);

/// The units tag's text of a display unit.
HXCORE_EXPORT QString unitLabelText(int nUnit, bool bTransFluorescent);

/// The text of the paste entry of the ROI menus and whether it is enabled.
HXCORE_EXPORT QString pasteROIMenuText(int nCopiedROIs, bool* pbEnabled);

/// The tooltip of a thumbnail from the acquisition values of its active image ("EM Gain",
/// "Excitation filter", "Emission filter", "Filter", "Imaging Angle", "FL x-spot", "FL y-spot");
/// the angle only for a multi-view system, spot positions only for lists of equal length.
HXCORE_EXPORT QString thumbnailToolTip(const QMap<QString, QString>& values, bool bMultiView);

/// The range shown for an aggregate: the luminescent pair unless both are 0, else the gray pair
/// (0 and 0 when both pairs are).
HXCORE_EXPORT void shownRange(double dLuminMin, double dLuminMax, double dGrayMin, double dGrayMax, double& dMin,
                              double& dMax);

/// The overlay opacity as a blend fraction; 1 when the range is empty.
HXCORE_EXPORT double blendFraction(int nOpacity, int nMinimum, int nMaximum);

/// The progress added per dataset of a DICOM export of \a nDatasets (whole number).
HXCORE_EXPORT int dicomProgressStep(int nDatasets);

/// The unit box's item name of a display unit: the calibration text, "NTF Efficiency" for the
/// efficiency of a trans-fluorescent sequence (items are compared ignoring case).
HXCORE_EXPORT QString unitItemName(int nUnit, bool bTransFluorescent);

/// The index of a colour-table name among the eleven colour tables (ignoring case); 1 ("Rainbow")
/// for any other name.
HXCORE_EXPORT int savedColorTableIndex(const QString& strName);

/// Movie frame size of a movie size choice: 0 256 x 256, 2 1920 x 1080, any other 512 x 512.
HXCORE_EXPORT QSize movieFrameSize(int nChoice);

/// Size at which each member's image is drawn for a movie: 1920 x 1080 for choice 2, else
/// 560 x 500.
HXCORE_EXPORT QSize movieCaptureSize(int nChoice);

/// Frames a movie of \a nImages images holds: each image is shown six times.
HXCORE_EXPORT int movieFrameCount(int nImages);

/// The part of a view's image (width \a nImageWidth, the view spanning 360 object units) that
/// shows a subject ROI with left edge \a dLeftEdge, centre height \a dCenterY and size \a dWidth
/// x \a dHeight, a few pixels inside its outline; corners inclusive.
HXCORE_EXPORT QRect subjectROIRect(double dLeftEdge, double dCenterY, double dWidth, double dHeight, int nImageWidth);

} // namespace hxsequence
