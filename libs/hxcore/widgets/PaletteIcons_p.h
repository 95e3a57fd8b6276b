#pragma once
/// \brief The small outline icons of the palette stack: 11 by 11 pixels in two greys (a lit and a
/// shaded edge) on a transparent ground.

#include <QPixmap>

namespace hxpalette {

enum class EPaletteIcon {
    Expanded,    ///< triangle pointing down
    Collapsed,   ///< triangle pointing right
    ExpandAll,   ///< open box with an arrow pointing down
    CollapseAll  ///< arrow pointing up over an open box
};

QPixmap paletteIcon(EPaletteIcon eIcon);

} // namespace hxpalette
