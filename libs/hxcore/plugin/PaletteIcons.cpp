/*
 * Paints four icons of 11 by 11 pixels with lines in two greys: triangles pointing down and right,
 * and arrows pointing down into and up out of a tray.
 */
#include "PaletteIcons_p.h"

#include <QColor>
#include <QPainter>

namespace hxpalette {

namespace {
const QColor kLit(0xaa, 0xaa, 0xaa);
const QColor kShade(0x44, 0x44, 0x44);
} // namespace

QPixmap paletteIcon(EPaletteIcon eIcon)
{
    QPixmap oPixmap(11, 11);
    // A new QPixmap has undefined content, so it is cleared first; a value without a case returns
    // this transparent picture.
    oPixmap.fill(Qt::transparent);
    QPainter p(&oPixmap);
    switch (eIcon) {
    case EPaletteIcon::Expanded:
        p.setPen(kLit);
        p.drawLine(1, 2, 9, 2);
        p.drawLine(1, 2, 5, 8);
        p.setPen(kShade);
        p.drawLine(9, 2, 5, 8);
        break;
    case EPaletteIcon::Collapsed:
        p.setPen(kLit);
        p.drawLine(2, 1, 2, 9);
        p.drawLine(2, 1, 8, 5);
        p.setPen(kShade);
        p.drawLine(2, 9, 8, 5);
        break;
    // Coordinates run from 0 to 10, so the tray's sides and bottom lie on the outermost pixels.
    case EPaletteIcon::ExpandAll:
        p.setPen(kLit);
        p.drawLine(0, 6, 0, 10);
        p.drawLine(0, 10, 10, 10);
        p.drawLine(5, 0, 5, 7);
        p.setPen(kShade);
        p.drawLine(10, 6, 10, 10);
        p.drawLine(3, 5, 5, 7);
        p.drawLine(7, 5, 5, 7);
        break;
    case EPaletteIcon::CollapseAll:
        p.setPen(kLit);
        p.drawLine(0, 6, 0, 10);
        p.drawLine(0, 10, 10, 10);
        p.drawLine(5, 0, 5, 7);
        p.setPen(kShade);
        p.drawLine(10, 6, 10, 10);
        p.drawLine(3, 2, 5, 0);
        p.drawLine(7, 2, 5, 0);
        break;
    }
    return oPixmap;
}

} // namespace hxpalette
