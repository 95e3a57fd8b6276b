#pragma once
/// \brief Small records shared by the OpenGL image views and their users.
///
/// The image message box of a single-image view, the description that a line profile carries to
/// the profile window, the visibility bits of the single-image view's context menu and the pick
/// names that the views load while drawing in selection mode. Signal and slot signatures use the
/// typedef names (`SImageMessageTag`, `sAdditionalProfileData`), so connections made by text match.

#include "hxcore_export.h"

#include <QMetaType>
#include <QString>

/// The image message shown in a box at the top of the image (a warning or a short note).
typedef struct tag_SImageMessageTag {
    int nBoxWidth = 0;  ///< box width in pixels
    int nBoxHeight = 0; ///< box height in pixels
    int nMargin = 0;    ///< inner margin in pixels
    QString strText;    ///< the message; empty: no message
    QString strKind;    ///< e.g. "Image Saturation Tag" (drawn in red)
} SImageMessageTag;

/// Description of a line profile: axis units, sampling step, scale and title. The unit texts are
/// fixed 20-byte Latin-1 fields; write them with setProfileUnitText, which never overruns them.
typedef struct tag_sAdditionalProfileData {
    char szXAxisUnit[20] = {0};
    char szYAxisUnit[20] = {0};
    double dXStep = 1.0;
    double dYScale = 1.0;
    bool bCalibrated = false;
    int nDisplayUnit = 0;
    QString strTitle;
} sAdditionalProfileData;

/// Copies \a text into a 20-byte unit field, cut to 19 bytes and always terminated.
HXCORE_EXPORT void setProfileUnitText(char (&field)[20], const char* text);

/// Visibility bits of the single-image view's context menu (`showMenuItems`).
typedef enum tag_Right_epopupMenu {
    HXS_MENU_NONE = 0,
    HXS_MENU_ZOOM_AREA = 1,
    HXS_MENU_ZOOM_IN = 2,
    HXS_MENU_ZOOM_OUT = 4,
    HXS_MENU_RESET_ZOOM = 8,
    HXS_MENU_PAN = 16,
    HXS_MENU_DRAW_SCALE = 32,
    HXS_MENU_DRAW_GRID = 64,
    HXS_MENU_INSERT_TAG = 512,
    HXS_MENU_REMOVE_TAG = 1024,
    HXS_MENU_REMOVE_ALL_TAGS = 2048,
    HXS_MENU_COLOR_BAR = 4096,
    HXS_MENU_COLOR_MINMAX = 8192,
    HXS_MENU_IMAGE_MINMAX = 16384,
    HXS_MENU_CROP = 32768,
    HXS_MENU_ALL = -1
} Right_epopupMenu;

/// GL selection names of the single-image view's handles.
namespace hxviews {
enum PickName {
    PickNone = 0,
    PickDistanceA = 1,
    PickDistanceB = 2,
    PickDistanceLine = 3,
    PickHorizontalProfile = 4,
    PickVerticalProfile = 5,
    PickFreeProfileA = 6,
    PickFreeProfileB = 7,
    PickCropFirst = 8, ///< crop handles 8 to 15
    PickCropLast = 15,
    PickZoomArea = 16,
    PickSeedDisk = 26,
    PickSeedCreate = 27,
    PickSeedDone = 28,
    PickFirstTag = 51,
    PickTag = 99
};
/// GL render modes as the drawing operations take them.
constexpr unsigned int RenderMode = 0x1C00; // GL_RENDER
constexpr unsigned int SelectMode = 0x1C02; // GL_SELECT
/// The square object space of ROI geometry: 362 units on both axes.
constexpr float ObjectExtent = 362.0f;
} // namespace hxviews

Q_DECLARE_METATYPE(sAdditionalProfileData*)
