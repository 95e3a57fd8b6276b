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
    oPixmap.fill(Qt::transparent);
    QPainter p(&oPixmap);
    switch (eIcon) {
    case EPaletteIcon::Expanded:
    case EPaletteIcon::Collapsed: {
        // One triangle: pointing right is pointing down turned across the diagonal.
        const bool bDown = eIcon == EPaletteIcon::Expanded;
        const auto line = [&p, bDown](int x1, int y1, int x2, int y2) {
            if (bDown)
                p.drawLine(x1, y1, x2, y2);
            else
                p.drawLine(y1, x1, y2, x2);
        };
        p.setPen(kLit);
        line(1, 2, 9, 2);
        line(1, 2, 5, 8);
        p.setPen(kShade);
        line(9, 2, 5, 8);
        break;
    }
    case EPaletteIcon::ExpandAll:
    case EPaletteIcon::CollapseAll: {
        // An open box with a stem; the arrow head sits at the stem's foot (expand) or its top.
        p.setPen(kLit);
        p.drawLine(0, 6, 0, 10);
        p.drawLine(0, 10, 10, 10);
        p.drawLine(5, 0, 5, 7);
        p.setPen(kShade);
        p.drawLine(10, 6, 10, 10);
        const bool bDown = eIcon == EPaletteIcon::ExpandAll;
        const int nTip = bDown ? 7 : 0;
        const int nBarb = bDown ? 5 : 2;
        p.drawLine(3, nBarb, 5, nTip);
        p.drawLine(7, nBarb, 5, nTip);
        break;
    }
    }
    return oPixmap;
}

} // namespace hxpalette
