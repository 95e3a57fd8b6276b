// hxresources draws the program's embedded pictures: every icon, cursor image, the splash and
// About pictures and the application icon, under the names, formats and sizes the program loads
// them by (":/Resource/" + name). Each icon shows what its command does: a picture of the
// desktop's icon theme where one fits (scaled into the icon's size and format), else a pictogram
// drawn here (ROI shapes, grids, graphs, cursors, 3D display modes). The splash and About pictures
// show the product name and version; the application icon is a four-size Windows icon. It also
// writes the resource list "IconResource.qrc" that the build compiles into the program.
//
//   hxresources <output folder> [icon theme folder]
//
// writes <output folder>/Resource/<name> for every name and <output folder>/IconResource.qrc. The
// icon theme folder is a freedesktop icon theme such as /usr/share/icons/Adwaita; without one
// every icon is a pictogram.

#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

// Every picture of the collection, as the program names it (case matters).
const char* const kNames[] = {
    "3Dcamera_apply_to_all.xpm", "3dcamera_sync.xpm", "3ddisplay_cursors.xpm", "3ddraw_axis.xpm",
    "3ddraw_bbox.xpm", "3ddraw_grid.xpm", "3ddraw_planes.xpm", "3dmmsearch.xpm", "3DPlot.xpm",
    "3dreset_view.xpm", "3DROI.xpm", "3DROITransform.xpm", "3dsIconImgs.xpm", "3dtoggle_view.xpm",
    "3dview_pan.xpm", "3dview_rotate.xpm", "3dview_zoom.xpm", "about.png", "about.xpm",
    "aligncenter.xpm", "alignleft.xpm", "alignright.xpm", "alphabet_sort.xpm", "appicon16.xpm",
    "arrow.xpm", "arrow1.xpm", "Auto1Create_Done.xpm", "Auto1Create_Upr.xpm", "Auto1Done_Upr.xpm",
    "clickIcon.xpm", "clickIconSaturated.xpm", "ClrBar.xpm", "collapse_data.xpm", "collapseall.xpm",
    "ColorBarMinMaxIcon.xpm", "colorpickerempty16x16.xpm", "colorpickerfilled16x16.xpm",
    "copy_source_voxels.xpm", "CropDist.xpm", "CropEndPt.xpm", "CropStartPt.xpm", "CropTool.xpm",
    "DeselectAll.xpm", "dicomIcon.xpm", "dicomIconSaturated.xpm", "dicomStackIcon.xpm",
    "displayall.xpm", "doubleHeadArrow.xpm", "downarrow.xpm", "draw_solid.xpm",
    "draw_solid_wireframe.xpm", "draw_vertices.xpm", "draw_wireframe.xpm", "DrawScale.xpm",
    "editImage.xpm", "editseq.xpm", "ellipse.xpm", "enterArrow.xpm", "expand_data.xpm",
    "expandall.xpm", "export_data.xpm", "export_enabled.xpm", "export_graphics.xpm",
    "extendMonitor.png", "eyedropper16x16.xpm", "filebrowse_enabled.xpm", "filecopy_disabled.xpm",
    "filecopy_enabled.xpm", "filenew.xpm", "fileopen_enabled.xpm", "filepreview_enabled.xpm",
    "fileprint_disabled.xpm", "fileprint_enabled.xpm", "filesave_disabled.xpm",
    "filesave_enabled.xpm", "FistClosed.xpm", "FistOpen.xpm", "fluorescent_icon.xpm",
    "fontchange.xpm", "fontcolor.xpm", "grid_both.xpm", "grid_horiz.xpm", "grid_none.xpm",
    "grid_vert.xpm", "hideall_disabled.xpm", "hideall_enabled.xpm", "histogramimage.xpm",
    "HXSApp.ico", "hxsbold.xpm", "hxsitalics.xpm", "hxsunderline.xpm", "icon_error.xpm",
    "icon_info.xpm", "icon_warning.xpm", "ImageMinMaxIcon.xpm", "ImgArrow.xpm", "ImportID.xpm",
    "invertedArrow.xpm", "KaltraReagents.xpm", "KineticProfile.xpm", "kineticRoiPlot.xpm",
    "leftarrow.xpm", "line.xpm", "LineProfile.xpm", "locked.xpm", "logout.png",
    "luminescent_icon.xpm", "organfit.xpm", "organrigidfit.xpm", "Palette_Bkg.xpm", "PanTool.xpm",
    "particle.xpm", "paste.xpm", "PasteActiveDataset.xpm", "pencilmedium.xpm", "pencilthick.xpm",
    "pencilthin.xpm", "photograph_icon.xpm", "play_green.xpm", "Plugins.xpm", "record_red.xpm",
    "rectangle.xpm", "refresh.xpm", "reset1.xpm", "rgbMouse.xpm", "rightarrow.xpm", "roiMove.xpm",
    "roiMoveLocked.xpm", "roiResizeLeft.xpm", "roiResizeLeftLocked.xpm", "roiResizeRight.xpm",
    "roiResizeRightLocked.xpm", "roiRotate.xpm", "roiRotateLocked.xpm", "rotate_image.xpm",
    "scissors.xpm", "SelectAll.xpm", "seqIcon.xpm", "sequence.xpm", "shade_flat_lit.xpm",
    "shade_flat_unlit.xpm", "shade_smooth_lit.xpm", "shade_smooth_unlit.xpm", "singleHeadArrow.xpm",
    "sizegrip_mac.xpm", "sizegrip_win.xpm", "snapshot.xpm", "spectrum_add.xpm", "spinmovie.xpm",
    "splash.png", "stop_blue.xpm", "structure_icon.xpm", "SubjectROIs.xpm", "tbCircle.xpm",
    "tbContour.xpm", "tbGrid.xpm", "tbMeasRoi.xpm", "tbRectangle.xpm", "tbRoiDelete.xpm",
    "text.xpm", "thickDownAllArrow.xpm", "thickDownArrow.xpm", "thickUpAllArrow.xpm",
    "thickUpArrow.xpm", "tiffIcon.xpm", "tiffStackIcon.xpm", "transform.xpm",
    "transillum_overview.xpm", "undoArrow01.xpm", "unlocked.xpm", "uparrow.xpm",
    "update_keyframe.xpm", "userSettings.png", "VoxelMeasurement.xpm", "vyre_icon.xpm",
    "vyreIcon.xpm", "wavelength.xpm", "website.xpm", "ZoomIn.xpm", "ZoomOut.xpm", "ZoomRect.xpm",
    "pdf_icon.xpm",
};

// Derives a stable fill colour from the name: the same name gives the same colour on every run, so
// regenerated glyphs do not change. MD5 serves only to spread the names over the hues.
QColor colourOf(const QString& name)
{
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    // Maps the first hash byte, 0 to 255, onto a hue below 360: 128 gives 128 * 360 / 256 = 180,
    // and 255 gives 358. The cast to unsigned matters because a plain char may be negative, which
    // would give a negative hue.
    const int hue = (static_cast<unsigned char>(hash.at(0)) * 360) / 256;
    return QColor::fromHsv(hue, 150, 200);
}

// The letters drawn on a glyph: the first letter and the next capital or digit of the name.
QString initialsOf(const QString& name)
{
    // Everything from the first dot on is dropped, so the letters of the extension cannot become
    // initials.
    const QString base = name.section(QLatin1Char('.'), 0, 0);
    QString letters = base.left(1).toUpper();
    for (int i = 1; i < base.size() && letters.size() < 2; ++i) {
        // A digit counts only when the name does not itself start with one. "PanTool.xpm" gives
        // "PT" and "Auto1Done_Upr.xpm" gives "A1", while "3DPlot.xpm" gives "3D". With no capital
        // or fitting digit a single letter remains: "aligncenter.xpm" gives "A".
        if (base.at(i).isUpper() || (base.at(i).isDigit() && !base.at(0).isDigit()))
            letters += base.at(i);
    }
    return letters;
}

// Last resort of iconPicture(): a coloured square with the name's initials. It is reached, for
// example, by "aligncenter.xpm" when no theme folder is given, because that name has no entry in
// kPictograms. Unlike the pictograms it works directly in pixels, without a scaled painter.
QImage glyph(const QString& name, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Without antialiasing the one-pixel outline falls on whole pixels and stays sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor fill = colourOf(name);
    painter.setPen(fill.darker(160));
    painter.setBrush(fill);
    // Without antialiasing a one-pixel outline reaches one pixel further than the given width. At
    // size 16 the rectangle (1, 1, 13, 13) covers pixels 1 to 14, which leaves a transparent
    // border one pixel wide on all four sides.
    painter.drawRect(1, 1, size - 3, size - 3);
    QFont font;
    // The letter height follows the icon size: 9 pixels at size 16, and 11 at size 20. Two letters
    // therefore have about half the width each.
    font.setPixelSize(size / 2 + 1);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, initialsOf(name));
    painter.end();
    return image;
}

// ---- Pictures of the icon theme --------------------------------------------------------------------

/// The icon theme the pictures are taken from; empty for pictograms only.
QString& themeFolder()
{
    static QString folder;
    return folder;
}

/// The theme picture for each icon that a standard desktop icon says best: the theme's icon name
/// (without size, category or "-symbolic" ending).
const struct ThemeIcon {
    // Compared with the full file name, extension and case included, in iconPicture(). The first
    // matching row is used, so a second row for the same name would have no effect.
    const char* name;
    // The base name from which themePicture() builds its file names. Several icons may share one
    // picture; iconPicture() then adds marks to some of them, such as the red dot that tells
    // "clickIconSaturated.xpm" from "clickIcon.xpm".
    const char* themeName;
} kThemeIcons[] = {
    {"3Dcamera_apply_to_all.xpm", "camera-switch"},   {"3dcamera_sync.xpm", "emblem-synchronizing"},
    {"3ddraw_grid.xpm", "view-grid"},                 {"3dmmsearch.xpm", "edit-find"},
    {"3dreset_view.xpm", "view-restore"},             {"3DROITransform.xpm", "object-rotate-right"},
    {"3dtoggle_view.xpm", "view-dual"},               {"3dview_rotate.xpm", "object-rotate-left"},
    {"3dview_zoom.xpm", "zoom-in"},                   {"about.xpm", "help-about"},
    {"aligncenter.xpm", "format-justify-center"},     {"alignleft.xpm", "format-justify-left"},
    {"alignright.xpm", "format-justify-right"},       {"alphabet_sort.xpm", "view-sort-ascending"},
    {"arrow.xpm", "object-select"},                   {"arrow1.xpm", "object-select"},
    {"clickIcon.xpm", "image-x-generic"},             {"clickIconSaturated.xpm", "image-x-generic"},
    {"collapse_data.xpm", "go-up"},                   {"collapseall.xpm", "go-top"},
    {"colorpickerempty16x16.xpm", "color-select"},    {"colorpickerfilled16x16.xpm", "color-select"},
    {"copy_source_voxels.xpm", "edit-copy"},          {"DeselectAll.xpm", "edit-clear-all"},
    {"dicomIcon.xpm", "x-office-document"},           {"dicomIconSaturated.xpm", "x-office-document"},
    {"dicomStackIcon.xpm", "view-paged"},             {"displayall.xpm", "view-reveal"},
    {"downarrow.xpm", "go-down"},                     {"editImage.xpm", "document-edit"},
    {"editseq.xpm", "document-properties"},           {"enterArrow.xpm", "go-jump"},
    {"expand_data.xpm", "go-down"},                   {"expandall.xpm", "go-bottom"},
    {"export_data.xpm", "document-send"},             {"export_enabled.xpm", "document-send"},
    {"export_graphics.xpm", "insert-image"},          {"extendMonitor.png", "video-joined-displays"},
    {"eyedropper16x16.xpm", "color-select"},          {"filebrowse_enabled.xpm", "folder-saved-search"},
    {"filecopy_disabled.xpm", "edit-copy"},           {"filecopy_enabled.xpm", "edit-copy"},
    {"filenew.xpm", "document-new"},                  {"fileopen_enabled.xpm", "document-open"},
    {"filepreview_enabled.xpm", "document-print-preview"}, {"fileprint_disabled.xpm", "document-print"},
    {"fileprint_enabled.xpm", "document-print"},      {"filesave_disabled.xpm", "document-save"},
    {"filesave_enabled.xpm", "document-save"},        {"fontchange.xpm", "font-select"},
    {"fontcolor.xpm", "format-text-rich"},            {"hideall_disabled.xpm", "view-conceal"},
    {"hideall_enabled.xpm", "view-conceal"},          {"hxsbold.xpm", "format-text-bold"},
    {"hxsitalics.xpm", "format-text-italic"},         {"hxsunderline.xpm", "format-text-underline"},
    {"icon_error.xpm", "dialog-error"},               {"icon_info.xpm", "dialog-information"},
    {"icon_warning.xpm", "dialog-warning"},           {"ImgArrow.xpm", "go-next"},
    {"ImportID.xpm", "x-office-address-book"},        {"KaltraReagents.xpm", "emblem-documents"},
    {"leftarrow.xpm", "go-previous"},                 {"locked.xpm", "changes-prevent"},
    {"logout.png", "system-log-out"},                 {"paste.xpm", "edit-paste"},
    {"PasteActiveDataset.xpm", "edit-paste"},         {"photograph_icon.xpm", "camera-photo"},
    {"play_green.xpm", "media-playback-start"},       {"Plugins.xpm", "application-x-addon"},
    {"record_red.xpm", "media-record"},               {"refresh.xpm", "view-refresh"},
    {"reset1.xpm", "document-revert"},                {"rightarrow.xpm", "go-next"},
    {"rotate_image.xpm", "object-rotate-right"},      {"scissors.xpm", "edit-cut"},
    {"SelectAll.xpm", "edit-select-all"},             {"snapshot.xpm", "applets-screenshooter"},
    {"spectrum_add.xpm", "list-add"},                 {"spinmovie.xpm", "video-x-generic"},
    {"stop_blue.xpm", "media-playback-stop"},         {"tbMeasRoi.xpm", "accessories-calculator"},
    {"tbRoiDelete.xpm", "edit-delete"},               {"text.xpm", "insert-text"},
    {"thickDownAllArrow.xpm", "go-bottom"},           {"thickDownArrow.xpm", "go-down"},
    {"thickUpAllArrow.xpm", "go-top"},                {"thickUpArrow.xpm", "go-up"},
    {"tiffIcon.xpm", "image-x-generic"},              {"tiffStackIcon.xpm", "view-paged"},
    {"transform.xpm", "object-flip-horizontal"},      {"undoArrow01.xpm", "edit-undo"},
    {"unlocked.xpm", "changes-allow"},                {"uparrow.xpm", "go-up"},
    {"update_keyframe.xpm", "view-refresh"},          {"userSettings.png", "avatar-default"},
    {"website.xpm", "web-browser"},                   {"ZoomIn.xpm", "zoom-in"},
    {"ZoomOut.xpm", "zoom-out"},                      {"ZoomRect.xpm", "zoom-fit-best"},
    {"pdf_icon.xpm", "x-office-document"},            {"sequence.xpm", "view-continuous"},
    {"seqIcon.xpm", "view-continuous"},
};

/// The theme's picture \a themeName at \a size pixels square, scaled from the nearest size the
/// theme has (a larger one preferred); null when the theme has none.
QImage themePicture(const QString& themeName, int size)
{
    // Without this check an empty folder would turn the paths below into absolute ones such as
    // "/16x16/actions/...", outside any theme.
    if (themeFolder().isEmpty())
        return QImage();
    // The pixel sizes looked for, in ascending order. The two loops below rely on this order to
    // try the nearest size first in each direction.
    static const int sizes[] = {16, 22, 24, 32, 48, 64, 96, 256};
    // Sizes at or above the wanted one come first, rising, then the smaller ones, falling, because
    // shrinking a picture loses less than enlarging one. For 20 the order is 22, 24, 32, 48, 64,
    // 96, 256, 16; for 32 it is 32, 48, 64, 96, 256, 24, 22, 16.
    QList<int> order;
    for (int s : sizes)
        if (s >= size)
            order.append(s);
    // Runs backwards so that the largest of the smaller sizes is tried first.
    for (int i = int(sizeof(sizes) / sizeof(sizes[0])) - 1; i >= 0; --i)
        if (sizes[i] < size)
            order.append(sizes[i]);
    // Tried in this order within one size, so a picture in "actions" wins over one of the same
    // name in "legacy".
    static const char* const categories[] = {"actions", "places", "devices", "status", "mimetypes", "apps",
                                             "ui", "emblems", "categories", "legacy"};
    // Size is the outermost loop and decides first, then category, then the kind of file. A
    // symbolic picture at a nearer size is therefore taken before a full-colour one at a farther
    // size.
    for (int s : qAsConst(order)) {
        // The single value s fills both %2 places: 24 gives "24x24/".
        const QString folder = QStringLiteral("%1/%2x%2/").arg(themeFolder()).arg(s);
        for (const char* category : categories) {
            // The plain picture is preferred to the symbolic one, but only within the same size
            // and category.
            for (const QString& file : {themeName + QStringLiteral(".png"),
                                        themeName + QStringLiteral("-symbolic.symbolic.png")}) {
                // A missing or unreadable file gives a null image, which simply moves the search
                // on to the next candidate.
                QImage image(folder + QLatin1String(category) + QLatin1Char('/') + file);
                if (image.isNull())
                    continue;
                image = image.convertToFormat(QImage::Format_ARGB32);
                // Keeping the aspect ratio can leave one side shorter than size. A 32 x 16 picture
                // scaled for 16 becomes 16 x 8.
                if (image.width() != size || image.height() != size)
                    image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                // The result is exactly size x size whatever the shape of the source, as
                // iconPicture() places its marks by size. The scaled picture is centred: a 16 x 8
                // picture is drawn at (0, 4), with transparent rows above and below it.
                QImage out(size, size, QImage::Format_ARGB32);
                out.fill(Qt::transparent);
                QPainter painter(&out);
                painter.drawImage((size - image.width()) / 2, (size - image.height()) / 2, image);
                return out;
            }
        }
    }
    // A null image tells iconPicture() to go on to the pictograms.
    return QImage();
}

// ---- Pictograms ----------------------------------------------------------------------------------------

const QColor kInk(40, 50, 70);
// These colours are shared by the drawers and by the marks iconPicture() adds afterwards. A change
// to kBlue, for instance, alters the ROI shapes and the stripe of the filled colour picker alike.
const QColor kBlue(40, 110, 200);
const QColor kGreen(40, 160, 70);
// Also the colour of the lock badge and of the dot on the "Saturated" icons.
const QColor kRed(210, 50, 40);

/// A pictogram drawer: the painter works in a 16 x 16 square, scaled to the picture's size.
using Drawer = void (*)(QPainter&);

// Draws a filled triangle whose point lies at tip, in the colour of the current pen, so the caller
// sets the pen first. Angles follow the painter's downward y axis: 0 points right, 90 down, 180
// left and -90 up. The brush is left at NoBrush, so a caller that wants to fill something
// afterwards must set its brush again.
void arrowHead(QPainter& p, QPointF tip, double angleDegrees, double length = 4.0)
{
    const double a = angleDegrees * 3.14159265358979 / 180.0;
    // The vector from the tip to the middle of the base; side is perpendicular to it. With tip
    // (15, 8), angle 0 and length 4 the back vector is (-4, 0) and the side vector (0, 2.4),
    // giving the corners (15, 8), (11, 10.4) and (11, 5.6).
    const QPointF back(-std::cos(a) * length, -std::sin(a) * length);
    const QPointF side(-std::sin(a) * length * 0.6, std::cos(a) * length * 0.6);
    p.setBrush(p.pen().color());
    p.drawPolygon(QPolygonF({tip, tip + back + side, tip + back - side}));
    p.setBrush(Qt::NoBrush);
}

// The lines end at 2 and 14 while the tips lie at 1 and 15, so each head covers the blunt end of
// its line. The locked variant in kPictograms calls this first and then adds lockBadge() on top.
void fourArrows(QPainter& p)
{
    p.setPen(QPen(kInk, 1.3));
    p.drawLine(QPointF(8, 2), QPointF(8, 14));
    p.drawLine(QPointF(2, 8), QPointF(14, 8));
    arrowHead(p, QPointF(8, 1), -90);
    arrowHead(p, QPointF(8, 15), 90);
    arrowHead(p, QPointF(1, 8), 180);
    arrowHead(p, QPointF(15, 8), 0);
}

// With bLeft the line runs from top left to bottom right, otherwise from top right to bottom left.
// The angles of the heads must match the chosen diagonal: at (3, 3) the head points to -135, up
// and to the left, and at (13, 13) to 45, down and to the right.
void diagonalArrows(QPainter& p, bool bLeft)
{
    p.setPen(QPen(kInk, 1.3));
    const QPointF a = bLeft ? QPointF(3, 3) : QPointF(13, 3);
    const QPointF b = bLeft ? QPointF(13, 13) : QPointF(3, 13);
    p.drawLine(a, b);
    arrowHead(p, a, bLeft ? -135 : -45);
    arrowHead(p, b, bLeft ? 45 : 135);
}

void rotateArrow(QPainter& p)
{
    p.setPen(QPen(kInk, 1.5));
    // drawArc() takes sixteenths of a degree and counts counter-clockwise from three o'clock, the
    // opposite direction to arrowHead(). The arc runs from 30 to 310 degrees and leaves a gap of
    // 80 degrees on the right.
    p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 280 * 16);
    // The head sits at the start of the arc: 30 degrees on a circle of radius 5 around (8, 8) is
    // about (12.3, 5.5), just below this tip.
    arrowHead(p, QPointF(12.5, 4.5), -60);
}

// Covers the lower right corner, so it has to be drawn after the picture it marks. It changes the
// pen and leaves the brush at NoBrush.
void lockBadge(QPainter& p)
{
    p.setPen(QPen(kRed, 1));
    p.setBrush(kRed);
    p.drawRect(QRectF(10, 11, 5, 4));
    p.setBrush(Qt::NoBrush);
    // The upper half of an ellipse whose centre is at y = 8.5 + 2.5 = 11, exactly the top edge of
    // the body, so the shackle meets the body without a gap.
    p.drawArc(QRectF(10.5, 8.5, 4, 5), 0, 180 * 16);
}

// Sets a pen but no brush. The caller must have NoBrush in place, or the frame would be filled and
// hide what lies under it; the "SubjectROIs.xpm" drawer resets its brush for this reason.
void roiFrame(QPainter& p)
{
    p.setPen(QPen(kBlue, 1, Qt::DashLine));
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
}

void colourBar(QPainter& p, bool bTicks)
{
    // The gradient runs upwards, from y = 14 to y = 2. Stop 0.0, the dark blue, is therefore at
    // the bottom and stop 1.0, the red, at the top.
    QLinearGradient g(0, 14, 0, 2);
    g.setColorAt(0.0, QColor(0, 0, 160));
    g.setColorAt(0.33, QColor(0, 200, 200));
    g.setColorAt(0.66, QColor(240, 230, 0));
    g.setColorAt(1.0, QColor(220, 0, 0));
    p.setPen(kInk);
    p.setBrush(g);
    p.drawRect(QRectF(5.5, 1.5, 5, 13));
    p.setBrush(Qt::NoBrush);
    // The ticks stand on both sides of the bar, level with the two ends of the gradient.
    if (bTicks) {
        p.drawLine(QPointF(11, 2), QPointF(14, 2));
        p.drawLine(QPointF(11, 14), QPointF(14, 14));
        p.drawLine(QPointF(2, 2), QPointF(5, 2));
        p.drawLine(QPointF(2, 14), QPointF(5, 14));
    }
}

// The outer frame is drawn whatever the flags say, so "grid_none.xpm" still shows an empty box.
// The flags add only the inner lines.
void grid(QPainter& p, bool bHorizontal, bool bVertical)
{
    p.setPen(QPen(kInk, 1));
    // With antialiasing on, a one-unit line centred on a half coordinate covers exactly one pixel
    // column at size 16: the line at 1.5 fills 1 to 2. Whole coordinates would smear it over two
    // pixels at half strength, hence the many .5 values in these drawers.
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(kBlue, 1));
    for (double v : {5.5, 10.5}) {
        if (bHorizontal)
            p.drawLine(QPointF(1.5, v), QPointF(14.5, v));
        if (bVertical)
            p.drawLine(QPointF(v, 1.5), QPointF(v, 14.5));
    }
}

// Draws two axes and a red curve that climbs to a peak at x = 9. With bRising the curve then falls
// only to y = 10; without it the curve returns to its starting height of y = 12. No brush is set,
// so a brush left on by the caller would fill the area under the path.
void curve(QPainter& p, bool bRising)
{
    p.setPen(QPen(kInk, 1));
    p.drawLine(QPointF(2, 1), QPointF(2, 14));
    p.drawLine(QPointF(2, 14), QPointF(15, 14));
    QPainterPath path(QPointF(3, 12));
    if (bRising) {
        path.cubicTo(QPointF(6, 12), QPointF(6, 3), QPointF(9, 3));
        path.cubicTo(QPointF(12, 3), QPointF(12, 10), QPointF(15, 10));
    } else {
        path.cubicTo(QPointF(6, 12), QPointF(7, 2), QPointF(9, 2));
        path.cubicTo(QPointF(11, 2), QPointF(12, 12), QPointF(15, 12));
    }
    p.setPen(QPen(kRed, 1.4));
    p.drawPath(path);
}

// The back of the cube is the front face moved by (4, -4): (2, 5) becomes (6, 1) and (11, 14)
// becomes (15, 10). The three polygons share these corners, so a point has to be moved in all the
// faces that use it. Hidden edges are not drawn, even when the cube is not filled.
void cube(QPainter& p, bool bFilled)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(bFilled ? QBrush(QColor(120, 170, 230)) : QBrush(Qt::NoBrush));
    p.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(11, 5), QPointF(11, 14), QPointF(2, 14)}));
    p.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(6, 1), QPointF(15, 1), QPointF(11, 5)}));
    p.drawPolygon(QPolygonF({QPointF(11, 5), QPointF(15, 1), QPointF(15, 10), QPointF(11, 14)}));
    p.setBrush(Qt::NoBrush);
}

// The three flags are independent. With fill and edges both off the polygon leaves no trace and
// only the corner dots appear, as in "draw_vertices.xpm".
void triangle(QPainter& p, bool bFill, bool bEdges, bool bPoints)
{
    const QPolygonF t({QPointF(8, 2), QPointF(14, 13), QPointF(2, 13)});
    p.setPen(bEdges ? QPen(kInk, 1) : QPen(Qt::NoPen));
    p.setBrush(bFill ? QBrush(QColor(120, 170, 230)) : QBrush(Qt::NoBrush));
    p.drawPolygon(t);
    p.setBrush(Qt::NoBrush);
    // The dots come last so that they lie on top of the fill and the edges. This branch leaves the
    // painter with NoPen, so a caller drawing lines afterwards must set a pen.
    if (bPoints) {
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        for (const QPointF& c : t)
            p.drawEllipse(c, 1.6, 1.6);
        p.setBrush(Qt::NoBrush);
    }
}

void sphere(QPainter& p, bool bSmooth, bool bLit)
{
    // The centre of the gradient is up and to the left of the circle's centre (8, 8), which puts
    // the highlight off centre and makes the disc look round.
    QRadialGradient g(QPointF(6, 6), 8);
    g.setColorAt(0.0, bLit ? QColor(230, 240, 255) : QColor(120, 150, 190));
    g.setColorAt(1.0, QColor(40, 80, 150));
    p.setPen(QPen(kInk, 1));
    // Smooth shading uses the gradient, flat shading a single colour. In both, bLit selects the
    // lighter tone; for the gradient it changes only the highlight and not the rim.
    p.setBrush(bSmooth ? QBrush(g) : QBrush(bLit ? QColor(110, 160, 220) : QColor(60, 90, 140)));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    // The cross lines divide the flat disc into four facets, so that it differs from the smooth
    // one by more than its colour.
    if (!bSmooth) {
        p.drawLine(QPointF(2, 8), QPointF(14, 8));
        p.drawLine(QPointF(8, 2), QPointF(8, 14));
    }
    p.setBrush(Qt::NoBrush);
}

// The round cap extends the stroke by half its width beyond each end. At the largest width in use,
// 4.0, that is 2 units past (3, 13) and (13, 3), which still fits the square.
void pencil(QPainter& p, double width)
{
    p.setPen(QPen(kInk, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 13), QPointF(13, 3));
}

void hand(QPainter& p, bool bClosed)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(245, 215, 180));
    p.drawRoundedRect(QRectF(3, 6, 10, 9), 3, 3);
    // The else below belongs to this if, because the loop between them contains no if of its own.
    // An unbraced if added inside that loop would capture the else, and the closed hand would lose
    // its finger lines.
    if (!bClosed)
        for (double x : {4.0, 6.5, 9.0, 11.5})
            p.drawRoundedRect(QRectF(x - 0.5, 1, 2, 6), 1, 1);
    else
        for (double x : {4.5, 7.0, 9.5})
            p.drawLine(QPointF(x + 1, 7), QPointF(x + 1, 10));
    p.setBrush(Qt::NoBrush);
}

// The gradient's radius of 7 equals the radius of the ellipse, so the colour has faded out
// completely at the rim and no edge shows. It is drawn with normal blending, so the order counts:
// the application icon draws its white strokes after it, while the "vyre" icons lay it over a
// cube.
void glow(QPainter& p, const QColor& colour)
{
    QRadialGradient g(QPointF(8, 8), 7);
    g.setColorAt(0.0, Qt::white);
    g.setColorAt(0.4, colour);
    g.setColorAt(1.0, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setBrush(Qt::NoBrush);
}

void ruler(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(250, 230, 150));
    p.drawRect(QRectF(1.5, 5.5, 13, 5));
    // Ticks stand at every second unit, and those with x % 4 == 1 are longer. The values 5, 9 and
    // 13 reach down to y = 9, while 3, 7 and 11 stop at 7.5.
    for (int x = 3; x <= 13; x += 2)
        p.drawLine(QPointF(x + 0.5, 5.5), QPointF(x + 0.5, x % 4 == 1 ? 9 : 7.5));
    p.setBrush(Qt::NoBrush);
}

// The circle is the same in both states. bDone selects green instead of red for the strokes at the
// upper right and adds two more strokes in that same pen.
void autoRoi(QPainter& p, bool bDone)
{
    p.setPen(QPen(kBlue, 1.4));
    p.drawEllipse(QRectF(2, 4, 9, 9));
    p.setPen(QPen(bDone ? kGreen : kRed, 1.4));
    p.drawLine(QPointF(10, 1), QPointF(14, 5));
    p.drawLine(QPointF(14, 1), QPointF(10, 5));
    if (bDone) {
        p.drawLine(QPointF(10, 3), QPointF(11.5, 5));
        p.drawLine(QPointF(11.5, 5), QPointF(15, 1));
    }
}

// One row per drawn icon, searched from the top by iconPicture(), which stops at the first match.
// A row is used only when the theme gave no picture. Each drawer receives a fresh painter with
// antialiasing on and no brush, already scaled, and must keep to coordinates from 0 to 16.
const struct Pictogram {
    // The full file name, matched with case.
    const char* name;
    // A plain function pointer. Functions such as fourArrows fit directly, and a lambda converts
    // to it only as long as it captures nothing.
    Drawer draw;
} kPictograms[] = {
    {"3ddisplay_cursors.xpm", [](QPainter& p) { p.setPen(QPen(kRed, 1.3)); p.drawLine(QPointF(8, 1), QPointF(8, 15)); p.drawLine(QPointF(1, 8), QPointF(15, 8)); p.drawEllipse(QRectF(5, 5, 6, 6)); }},
    {"3ddraw_axis.xpm", [](QPainter& p) {
         // The pen is set anew for each axis, and arrowHead() takes its fill from the pen, so head
         // and line share a colour. The third axis runs to the lower left and has no head.
         p.setPen(QPen(kRed, 1.3)); p.drawLine(QPointF(4, 12), QPointF(15, 12)); arrowHead(p, QPointF(15, 12), 0, 3);
         p.setPen(QPen(kGreen, 1.3)); p.drawLine(QPointF(4, 12), QPointF(4, 1)); arrowHead(p, QPointF(4, 1), -90, 3);
         p.setPen(QPen(kBlue, 1.3)); p.drawLine(QPointF(4, 12), QPointF(0.5, 15.5)); }},
    {"3ddraw_bbox.xpm", [](QPainter& p) { cube(p, false); }},
    {"3ddraw_planes.xpm", [](QPainter& p) {
         // The alpha of 160 lets the first plane show through the second where they cross.
         p.setPen(QPen(kInk, 1)); p.setBrush(QColor(120, 170, 230, 160));
         p.drawPolygon(QPolygonF({QPointF(1, 11), QPointF(10, 11), QPointF(15, 6), QPointF(6, 6)}));
         p.setBrush(QColor(230, 140, 120, 160));
         p.drawPolygon(QPolygonF({QPointF(6, 1), QPointF(10, 1), QPointF(10, 15), QPointF(6, 15)})); }},
    {"3DPlot.xpm", [](QPainter& p) {
         // The path is left open. Filling treats it as closed by a straight line, while the pen
         // does not draw that line; the base line below is therefore a stroke of its own.
         QPainterPath path(QPointF(1, 13)); path.cubicTo(QPointF(5, 13), QPointF(6, 2), QPointF(8, 2)); path.cubicTo(QPointF(10, 2), QPointF(11, 13), QPointF(15, 13));
         p.setPen(QPen(kInk, 1)); p.setBrush(QColor(240, 120, 60)); p.drawPath(path); p.setBrush(Qt::NoBrush);
         p.drawLine(QPointF(1, 14.5), QPointF(15, 14.5)); }},
    {"3DROI.xpm", [](QPainter& p) { cube(p, true); }},
    {"3dsIconImgs.xpm", [](QPainter& p) { cube(p, true); }},
    {"3dview_pan.xpm", fourArrows},
    {"appicon16.xpm", [](QPainter& p) { glow(p, kBlue); p.setPen(QPen(Qt::white, 1.6)); p.drawLine(QPointF(5, 4), QPointF(5, 12)); p.drawLine(QPointF(11, 4), QPointF(11, 12)); p.drawLine(QPointF(5, 8), QPointF(11, 8)); }},
    {"HXSApp.ico", [](QPainter& p) { glow(p, kBlue); p.setPen(QPen(Qt::white, 1.6)); p.drawLine(QPointF(5, 4), QPointF(5, 12)); p.drawLine(QPointF(11, 4), QPointF(11, 12)); p.drawLine(QPointF(5, 8), QPointF(11, 8)); }},
    {"Auto1Create_Done.xpm", [](QPainter& p) { autoRoi(p, true); }},
    {"Auto1Create_Upr.xpm", [](QPainter& p) { autoRoi(p, false); }},
    {"Auto1Done_Upr.xpm", [](QPainter& p) { autoRoi(p, true); }},
    {"ClrBar.xpm", [](QPainter& p) { colourBar(p, false); }},
    {"ColorBarMinMaxIcon.xpm", [](QPainter& p) { colourBar(p, true); }},
    {"CropDist.xpm", ruler},
    {"DrawScale.xpm", ruler},
    {"CropEndPt.xpm", [](QPainter& p) { p.setPen(QPen(kInk, 1)); p.drawLine(QPointF(2, 8), QPointF(12, 8)); p.setBrush(kRed); p.drawEllipse(QPointF(12, 8), 2.5, 2.5); }},
    {"CropStartPt.xpm", [](QPainter& p) { p.setPen(QPen(kInk, 1)); p.drawLine(QPointF(4, 8), QPointF(14, 8)); p.setBrush(kGreen); p.drawEllipse(QPointF(4, 8), 2.5, 2.5); }},
    {"CropTool.xpm", [](QPainter& p) { p.setPen(QPen(kInk, 1.6)); p.drawPolyline(QPolygonF({QPointF(4, 1), QPointF(4, 12), QPointF(15, 12)})); p.drawPolyline(QPolygonF({QPointF(1, 4), QPointF(12, 4), QPointF(12, 15)})); }},
    {"doubleHeadArrow.xpm", [](QPainter& p) { p.setPen(QPen(kInk, 1.3)); p.drawLine(QPointF(2, 8), QPointF(14, 8)); arrowHead(p, QPointF(1, 8), 180); arrowHead(p, QPointF(15, 8), 0); }},
    {"singleHeadArrow.xpm", [](QPainter& p) { p.setPen(QPen(kInk, 1.3)); p.drawLine(QPointF(2, 8), QPointF(14, 8)); arrowHead(p, QPointF(15, 8), 0); }},
    {"invertedArrow.xpm", [](QPainter& p) { p.setPen(QPen(kInk, 1)); p.setBrush(Qt::white); p.drawPolygon(QPolygonF({QPointF(13, 1), QPointF(13, 13), QPointF(10, 10), QPointF(7, 15), QPointF(5, 14), QPointF(8, 9), QPointF(3, 9)})); }},
    {"draw_solid.xpm", [](QPainter& p) { triangle(p, true, false, false); }},
    {"draw_solid_wireframe.xpm", [](QPainter& p) { triangle(p, true, true, false); }},
    {"draw_vertices.xpm", [](QPainter& p) { triangle(p, false, false, true); }},
    {"draw_wireframe.xpm", [](QPainter& p) { triangle(p, false, true, false); }},
    {"ellipse.xpm", [](QPainter& p) { p.setPen(QPen(kBlue, 1.5)); p.drawEllipse(QRectF(1.5, 3.5, 13, 9)); }},
    {"tbCircle.xpm", [](QPainter& p) { p.setPen(QPen(kBlue, 1.5)); p.drawEllipse(QRectF(2, 2, 12, 12)); }},
    {"rectangle.xpm", [](QPainter& p) { p.setPen(QPen(kBlue, 1.5)); p.drawRect(QRectF(2, 3.5, 12, 9)); }},
    {"tbRectangle.xpm", [](QPainter& p) { p.setPen(QPen(kBlue, 1.5)); p.drawRect(QRectF(2.5, 2.5, 11, 11)); }},
    {"tbContour.xpm", [](QPainter& p) { p.setPen(QPen(kBlue, 1.5)); p.drawPolygon(QPolygonF({QPointF(3, 3), QPointF(10, 2), QPointF(14, 7), QPointF(11, 14), QPointF(5, 12), QPointF(2, 8)})); }},
    {"tbGrid.xpm", [](QPainter& p) { grid(p, true, true); }},
    {"line.xpm", [](QPainter& p) { p.setPen(QPen(kBlue, 1.6)); p.drawLine(QPointF(2, 14), QPointF(14, 2)); }},
    {"LineProfile.xpm", [](QPainter& p) { curve(p, false); }},
    {"KineticProfile.xpm", [](QPainter& p) { curve(p, true); }},
    {"kineticRoiPlot.xpm", [](QPainter& p) { curve(p, true); roiFrame(p); }},
    {"histogramimage.xpm", [](QPainter& p) {
         p.setPen(QPen(kInk, 1)); p.setBrush(kBlue);
         const double heights[] = {4, 9, 13, 10, 6, 3};
         // All bars stand on y = 14.5 and grow upwards by their height. Bar 2, of height 13,
         // starts at x = 5.9 and y = 1.5; bar 5 ends at x = 14.5. A greater height than 13 would
         // come close to the top edge, and more bars would leave the square on the right.
         for (int i = 0; i < 6; ++i) p.drawRect(QRectF(1.5 + i * 2.2, 14.5 - heights[i], 2, heights[i])); }},
    {"grid_both.xpm", [](QPainter& p) { grid(p, true, true); }},
    {"grid_horiz.xpm", [](QPainter& p) { grid(p, true, false); }},
    {"grid_none.xpm", [](QPainter& p) { grid(p, false, false); }},
    {"grid_vert.xpm", [](QPainter& p) { grid(p, false, true); }},
    {"ImageMinMaxIcon.xpm", [](QPainter& p) {
         // A grey ramp from black to white; the two upright lines mark the ends of the bar and
         // reach beyond it above and below.
         QLinearGradient g(0, 0, 16, 0); g.setColorAt(0, Qt::black); g.setColorAt(1, Qt::white);
         p.setPen(kInk); p.setBrush(g); p.drawRect(QRectF(1.5, 4.5, 13, 7)); p.setBrush(Qt::NoBrush);
         p.drawLine(QPointF(1.5, 2), QPointF(1.5, 14)); p.drawLine(QPointF(14.5, 2), QPointF(14.5, 14)); }},
    {"FistClosed.xpm", [](QPainter& p) { hand(p, true); }},
    {"FistOpen.xpm", [](QPainter& p) { hand(p, false); }},
    {"PanTool.xpm", [](QPainter& p) { hand(p, false); }},
    {"fluorescent_icon.xpm", [](QPainter& p) { glow(p, kGreen); }},
    {"luminescent_icon.xpm", [](QPainter& p) { glow(p, kBlue); }},
    {"structure_icon.xpm", [](QPainter& p) { p.setPen(QPen(kInk, 1)); p.setBrush(QColor(200, 200, 200)); p.drawEllipse(QRectF(2, 4, 12, 8)); p.drawEllipse(QRectF(6, 6, 4, 4)); }},
    {"transillum_overview.xpm", [](QPainter& p) { p.setPen(QPen(QColor(230, 170, 0), 1.4)); for (double x : {4.0, 8.0, 12.0}) { p.drawLine(QPointF(x, 15), QPointF(x, 6)); arrowHead(p, QPointF(x, 4), -90, 3); } p.setPen(QPen(kInk, 1)); p.drawLine(QPointF(1, 2), QPointF(15, 2)); }},
    {"organfit.xpm", [](QPainter& p) { p.setPen(QPen(kRed, 1.4)); p.setBrush(QColor(240, 160, 160)); p.drawEllipse(QRectF(3, 3, 10, 10)); p.setPen(QPen(kBlue, 1, Qt::DashLine)); p.setBrush(Qt::NoBrush); p.drawEllipse(QRectF(1.5, 1.5, 13, 13)); }},
    {"organrigidfit.xpm", [](QPainter& p) { p.setPen(QPen(kRed, 1.4)); p.setBrush(QColor(240, 160, 160)); p.drawEllipse(QRectF(3, 3, 10, 10)); p.setPen(QPen(kBlue, 1, Qt::DashLine)); p.setBrush(Qt::NoBrush); p.drawRect(QRectF(1.5, 1.5, 13, 13)); }},
    {"Palette_Bkg.xpm", [](QPainter& p) { p.fillRect(QRectF(0, 0, 16, 16), QColor(225, 228, 235)); }},
    {"particle.xpm", [](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(kBlue); for (const QPointF& c : {QPointF(4, 4), QPointF(11, 3), QPointF(7, 8), QPointF(3, 12), QPointF(12, 12)}) p.drawEllipse(c, 1.8, 1.8); }},
    {"pencilmedium.xpm", [](QPainter& p) { pencil(p, 2.5); }},
    {"pencilthick.xpm", [](QPainter& p) { pencil(p, 4.0); }},
    {"pencilthin.xpm", [](QPainter& p) { pencil(p, 1.2); }},
    {"rgbMouse.xpm", [](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(QColor(230, 40, 40, 200)); p.drawEllipse(QRectF(1, 1, 9, 9)); p.setBrush(QColor(40, 200, 40, 200)); p.drawEllipse(QRectF(6, 1, 9, 9)); p.setBrush(QColor(40, 80, 230, 200)); p.drawEllipse(QRectF(3.5, 6, 9, 9)); }},
    {"roiMove.xpm", fourArrows},
    {"roiMoveLocked.xpm", [](QPainter& p) { fourArrows(p); lockBadge(p); }},
    {"roiResizeLeft.xpm", [](QPainter& p) { diagonalArrows(p, true); }},
    {"roiResizeLeftLocked.xpm", [](QPainter& p) { diagonalArrows(p, true); lockBadge(p); }},
    {"roiResizeRight.xpm", [](QPainter& p) { diagonalArrows(p, false); }},
    {"roiResizeRightLocked.xpm", [](QPainter& p) { diagonalArrows(p, false); lockBadge(p); }},
    {"roiRotate.xpm", rotateArrow},
    {"roiRotateLocked.xpm", [](QPainter& p) { rotateArrow(p); lockBadge(p); }},
    {"shade_flat_lit.xpm", [](QPainter& p) { sphere(p, false, true); }},
    {"shade_flat_unlit.xpm", [](QPainter& p) { sphere(p, false, false); }},
    {"shade_smooth_lit.xpm", [](QPainter& p) { sphere(p, true, true); }},
    {"shade_smooth_unlit.xpm", [](QPainter& p) { sphere(p, true, false); }},
    {"sizegrip_mac.xpm", [](QPainter& p) { p.setPen(QPen(kInk, 1)); for (double d : {5.0, 9.0, 13.0}) p.drawLine(QPointF(15, 15 - d), QPointF(15 - d, 15)); }},
    {"sizegrip_win.xpm", [](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(kInk); for (const QPointF& c : {QPointF(13, 13), QPointF(9, 13), QPointF(13, 9), QPointF(5, 13), QPointF(9, 9), QPointF(13, 5)}) p.drawRect(QRectF(c, QSizeF(2, 2))); }},
    {"SubjectROIs.xpm", [](QPainter& p) { p.setPen(QPen(kInk, 1)); p.setBrush(QColor(200, 200, 200)); p.drawEllipse(QRectF(3, 5, 10, 7)); p.setBrush(Qt::NoBrush); roiFrame(p); }},
    {"VoxelMeasurement.xpm", [](QPainter& p) { cube(p, true); p.setPen(QPen(kRed, 1.2)); p.drawLine(QPointF(2, 15.5), QPointF(11, 15.5)); }},
    {"vyre_icon.xpm", [](QPainter& p) { cube(p, true); glow(p, QColor(240, 120, 60, 180)); }},
    {"vyreIcon.xpm", [](QPainter& p) { cube(p, true); glow(p, QColor(240, 120, 60, 180)); }},
    {"wavelength.xpm", [](QPainter& p) {
         QPainterPath path(QPointF(1, 8));
         // Each pass adds one full wave 7 units wide, a crest followed by a trough. The first runs
         // from x = 1 to 8 and the second from 8 to 15, and each starts where the one before
         // ended, so the path has no break.
         for (int i = 0; i < 2; ++i) {
             const double x = 1 + i * 7;
             path.cubicTo(QPointF(x + 1, 2), QPointF(x + 2.5, 2), QPointF(x + 3.5, 8));
             path.cubicTo(QPointF(x + 4.5, 14), QPointF(x + 6, 14), QPointF(x + 7, 8));
         }
         p.setPen(QPen(kRed, 1.3)); p.drawPath(path); }},
};

/// The picture of icon \a name at \a size pixels square: the theme's picture, else a pictogram,
/// else a glyph of its initials. Disabled variants are drawn faded; the variants of a saturated
/// image carry a red mark.
QImage iconPicture(const QString& name, int size)
{
    QImage image;
    for (const ThemeIcon& icon : kThemeIcons) {
        if (name == QLatin1String(icon.name)) {
            // The search stops at the name even when the theme lacks the picture. The image then
            // stays null and the next source gets its turn.
            image = themePicture(QString::fromLatin1(icon.themeName), size);
            break;
        }
    }
    if (image.isNull()) {
        for (const Pictogram& pictogram : kPictograms) {
            if (name != QLatin1String(pictogram.name))
                continue;
            image = QImage(size, size, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            // This painter lives only until the break, so it is finished before the second painter
            // below opens on the same image. An image can have just one active painter.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            // Maps the 16-unit square onto the picture, line widths included: the factor is 1 at
            // size 16, 1.25 at 20 and 16 at 256.
            painter.scale(size / 16.0, size / 16.0);
            pictogram.draw(painter);
            break;
        }
    }
    if (image.isNull())
        image = glyph(name, size);
    // This painter is not scaled, so the marks below are given as fractions of size.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Tells the saturated variant from its plain twin, which uses the same theme picture. At size
    // 16 the dot covers about 9.6 to 15.7 in both directions, the lower right corner.
    if (name.contains(QLatin1String("Saturated"))) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kRed);
        painter.drawEllipse(QRectF(size * 0.6, size * 0.6, size * 0.38, size * 0.38));
    }
    if (name.contains(QLatin1String("_disabled"))) {
        // DestinationIn keeps the colours already present and multiplies their alpha by that of
        // the fill, here 90 / 255 or about 0.35; the black of the fill does not appear. An opaque
        // pixel ends with alpha 90 and a transparent one stays transparent. The mode remains set
        // on the painter, so normal marks must be drawn before it.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(image.rect(), QColor(0, 0, 0, 90));
    }
    // The empty and filled pickers share one theme picture, so this stripe tells them apart. It
    // fills the bottom quarter: rows 12 to 15 at size 16.
    if (name == QLatin1String("colorpickerfilled16x16.xpm")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBlue);
        painter.drawRect(QRectF(0, size * 0.75, size, size * 0.25));
    }
    return image;
}

// The splash and About pictures: 620 x 300 with the product name and version.
QImage titlePicture(const QString& subtitle)
{
    QImage image(620, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, 300);
    gradient.setColorAt(0.0, QColor(20, 40, 90));
    gradient.setColorAt(1.0, QColor(70, 120, 190));
    // A new QImage holds undefined pixels, so the gradient has to cover the whole picture before
    // any text is drawn.
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    QFont title;
    title.setPixelSize(72);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 40, 620, 120), Qt::AlignCenter, QStringLiteral("Helvix"));
    QFont text;
    text.setPixelSize(20);
    painter.setFont(text);
    // This line and the subtitle share the smaller font set just above. Each is centred in a box
    // across the full width, so a longer text stays centred but is limited by the 620 pixels.
    painter.drawText(QRect(0, 170, 620, 40), Qt::AlignCenter, CHXUtilityFns::getAppName());
    painter.drawText(QRect(0, 220, 620, 40), Qt::AlignCenter, subtitle);
    painter.end();
    return image;
}

// A Windows icon file with one 32-bit image per size (bitmap entries with their AND mask).
QByteArray icoFile(const QList<QImage>& images)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, while the icon format is little-endian. The stream
    // for each body needs the same setting.
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    QList<QByteArray> bodies;
    for (const QImage& source : images) {
        // Ensures 32-bit pixels with alpha not multiplied into the colours, which the QRgb access
        // below depends on.
        const QImage image = source.convertToFormat(QImage::Format_ARGB32);
        const int w = image.width();
        const int h = image.height();
        QByteArray body;
        QDataStream b(&body, QIODevice::WriteOnly);
        b.setByteOrder(QDataStream::LittleEndian);
        // The 40-byte bitmap header. The height is given as 2 * h because the colour rows and the
        // mask rows count together: a 16 x 16 image states 32.
        b << quint32(40) << qint32(w) << qint32(2 * h) << quint16(1) << quint16(32) << quint32(0)
          << quint32(0) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
        // Rows are stored from the bottom up, and each pixel as blue, green, red, alpha.
        for (int y = h - 1; y >= 0; --y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x)
                b << quint8(qBlue(line[x])) << quint8(qGreen(line[x])) << quint8(qRed(line[x]))
                  << quint8(qAlpha(line[x]));
        }
        // The mask has one bit per pixel, with rows padded to whole groups of 32 bits: a width of
        // 16 needs 4 bytes, 48 needs 8 and 256 needs 32.
        const int maskStride = ((w + 31) / 32) * 4;
        // A zero bit means "draw this pixel", so the mask hides nothing and transparency comes
        // from the alpha channel alone.
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < maskStride; ++i)
                b << quint8(0);
        bodies.append(body);
    }
    // The first body follows the 6-byte header and the 16-byte entries: with four images that is 6
    // + 64 = 70. A 16 x 16 body takes 40 + 1024 + 64 = 1128 bytes, so the second starts at 1198.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const int w = images.at(i).width();
        const int h = images.at(i).height();
        // A byte cannot hold 256, so the format writes that size as 0.
        out << quint8(w >= 256 ? 0 : w) << quint8(h >= 256 ? 0 : h) << quint8(0) << quint8(0) << quint16(1)
            << quint16(32) << quint32(bodies.at(i).size()) << offset;
        offset += quint32(bodies.at(i).size());
    }
    // The bodies must be appended in the order of the directory loop, as the offsets were added up
    // in that order.
    for (const QByteArray& body : qAsConst(bodies))
        data.append(body);
    return data;
}

// QSaveFile writes to a temporary file and replaces path only on commit(). After a failed open or
// a short write the function returns without committing, so an earlier file at path is kept.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

// Chooses size and format from the name. The folder must already exist; main() creates it before
// the first call.
bool writePicture(const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name;
    // The two title pictures are matched by full name before the general ".png" rule below, which
    // would otherwise turn them into 20-pixel icons. "about.xpm" is not one of them and goes
    // through iconPicture().
    if (name == QLatin1String("splash.png"))
        return titlePicture(QStringLiteral("Starting...")).save(path, "PNG");
    if (name == QLatin1String("about.png"))
        return titlePicture(QStringLiteral("Preclinical optical imaging")).save(path, "PNG");
    if (name.endsWith(QLatin1String(".ico"))) {
        QList<QImage> sizes;
        // Each size is drawn afresh, so the 256-pixel image is a pictogram painted at that scale
        // and not an enlarged small one.
        for (int size : {16, 32, 48, 256})
            sizes.append(iconPicture(name, size));
        return writeBytes(path, icoFile(sizes));
    }
    if (name.endsWith(QLatin1String(".png")))
        return iconPicture(name, 20).save(path, "PNG");
    // Every name not caught above is written as a 16-pixel XPM, whatever its extension.
    return iconPicture(name, 16).save(path, "XPM");
}

} // namespace

// Draws the pictures first and writes the resource list last, so a run that fails on a picture
// leaves any earlier list unchanged. Wrong arguments give 2 and failed work gives 1.
int main(int argc, char** argv)
{
    // The application object is needed before fonts and text can be used. It also removes options
    // meant for Qt, such as -platform, from argc and argv, so the count below sees only this
    // program's own arguments.
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: hxresources <output folder> [icon theme folder]\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    // Must come before the first writePicture() call; without it the folder stays empty and
    // themePicture() returns null each time.
    if (argc == 3)
        themeFolder() = QString::fromLocal8Bit(argv[2]);
    const QString folder = root + QStringLiteral("/Resource");
    // mkpath() creates missing parent folders and also succeeds when the folder is already there,
    // so the program can run again over its own output.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "hxresources: cannot make %s\n", qPrintable(folder));
        return 1;
    }
    QString qrc;
    QTextStream list(&qrc);
    // With the prefix "/" an entry "Resource/arrow.xpm" is reached in the program as
    // ":/Resource/arrow.xpm".
    list << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const char* name : kNames) {
        const QString fileName = QString::fromLatin1(name);
        // The first failure ends the run. Pictures written until then stay in the folder, and a
        // name enters the list only after its file was written.
        if (!writePicture(folder, fileName)) {
            std::fprintf(stderr, "hxresources: cannot write %s\n", name);
            return 1;
        }
        list << "  <file>Resource/" << fileName << "</file>\n";
    }
    list << "</qresource>\n</RCC>\n";
    // Flushed before qrc is read below, so that the text is complete.
    list.flush();
    if (!writeBytes(root + QStringLiteral("/IconResource.qrc"), qrc.toUtf8())) {
        std::fprintf(stderr, "hxresources: cannot write the resource list\n");
        return 1;
    }
    return 0;
}
