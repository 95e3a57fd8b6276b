// hxresources draws the program's embedded pictures: every icon, cursor image, the splash and
// About pictures and the application icon, under the names, formats and sizes the program loads
// them by (":/Resource/" + name). The pictures are placeholders drawn at build time: a small
// coloured glyph with the name's initials for each X PixMap, the product name and version on the
// splash and About pictures, and a four-size Windows icon. It also writes the resource list
// "IconResource.qrc" that the build compiles into the program.
//
//   hxresources <output folder>
//
// writes <output folder>/Resource/<name> for every name and <output folder>/IconResource.qrc.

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
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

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

QColor colourOf(const QString& name)
{
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    const int hue = (static_cast<unsigned char>(hash.at(0)) * 360) / 256;
    return QColor::fromHsv(hue, 150, 200);
}

// The letters drawn on a glyph: the first letter and the next capital or digit of the name.
QString initialsOf(const QString& name)
{
    const QString base = name.section(QLatin1Char('.'), 0, 0);
    QString letters = base.left(1).toUpper();
    for (int i = 1; i < base.size() && letters.size() < 2; ++i) {
        if (base.at(i).isUpper() || (base.at(i).isDigit() && !base.at(0).isDigit()))
            letters += base.at(i);
    }
    return letters;
}

QImage glyph(const QString& name, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor fill = colourOf(name);
    painter.setPen(fill.darker(160));
    painter.setBrush(fill);
    painter.drawRect(1, 1, size - 3, size - 3);
    QFont font;
    font.setPixelSize(size / 2 + 1);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, initialsOf(name));
    painter.end();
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
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    QList<QByteArray> bodies;
    for (const QImage& source : images) {
        const QImage image = source.convertToFormat(QImage::Format_ARGB32);
        const int w = image.width();
        const int h = image.height();
        QByteArray body;
        QDataStream b(&body, QIODevice::WriteOnly);
        b.setByteOrder(QDataStream::LittleEndian);
        b << quint32(40) << qint32(w) << qint32(2 * h) << quint16(1) << quint16(32) << quint32(0)
          << quint32(0) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
        for (int y = h - 1; y >= 0; --y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x)
                b << quint8(qBlue(line[x])) << quint8(qGreen(line[x])) << quint8(qRed(line[x]))
                  << quint8(qAlpha(line[x]));
        }
        const int maskStride = ((w + 31) / 32) * 4;
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < maskStride; ++i)
                b << quint8(0);
        bodies.append(body);
    }
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const int w = images.at(i).width();
        const int h = images.at(i).height();
        out << quint8(w >= 256 ? 0 : w) << quint8(h >= 256 ? 0 : h) << quint8(0) << quint8(0) << quint16(1)
            << quint16(32) << quint32(bodies.at(i).size()) << offset;
        offset += quint32(bodies.at(i).size());
    }
    for (const QByteArray& body : qAsConst(bodies))
        data.append(body);
    return data;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool writePicture(const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name;
    if (name == QLatin1String("splash.png"))
        return titlePicture(QStringLiteral("Starting...")).save(path, "PNG");
    if (name == QLatin1String("about.png"))
        return titlePicture(QStringLiteral("Preclinical optical imaging")).save(path, "PNG");
    if (name.endsWith(QLatin1String(".ico"))) {
        QList<QImage> sizes;
        for (int size : {16, 32, 48, 256})
            sizes.append(glyph(name, size));
        return writeBytes(path, icoFile(sizes));
    }
    if (name.endsWith(QLatin1String(".png")))
        return glyph(name, 20).save(path, "PNG");
    return glyph(name, 16).save(path, "XPM");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: hxresources <output folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString folder = root + QStringLiteral("/Resource");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "hxresources: cannot make %s\n", qPrintable(folder));
        return 1;
    }
    QString qrc;
    QTextStream list(&qrc);
    list << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const char* name : kNames) {
        const QString fileName = QString::fromLatin1(name);
        if (!writePicture(folder, fileName)) {
            std::fprintf(stderr, "hxresources: cannot write %s\n", name);
            return 1;
        }
        list << "  <file>Resource/" << fileName << "</file>\n";
    }
    list << "</qresource>\n</RCC>\n";
    list.flush();
    if (!writeBytes(root + QStringLiteral("/IconResource.qrc"), qrc.toUtf8())) {
        std::fprintf(stderr, "hxresources: cannot write the resource list\n");
        return 1;
    }
    return 0;
}
