#pragma once
/// \brief Colour-table identifiers stored with images and datasets.
///
/// A dataset and its image records remember their colour table by one of these identifiers; the
/// colour palettes of the image library speak colour-table type codes instead. Identifier k is
/// type k for k = 1 to 14, and identifier 15 is the "Jet" type (26); the shared utilities convert
/// between the two and give the names.

#include <QMetaType>

typedef enum tag_ecolortable {
    HXS_CLUT_NONE = -1,
    HXS_CLUT_GRAYS = 0,
    HXS_CLUT_RAINBOW = 1,
    HXS_CLUT_YELLOWHOT = 2,
    HXS_CLUT_BLUEHOT = 3,
    HXS_CLUT_BLUEREDGREEN = 4,
    HXS_CLUT_PLANETEARTH = 5,
    HXS_CLUT_TERRAIN = 6,
    HXS_CLUT_RAINBOW2 = 7,
    HXS_CLUT_RED = 8,
    HXS_CLUT_GREEN = 9,
    HXS_CLUT_BLUE = 10,
    HXS_CLUT_CYAN = 11,
    HXS_CLUT_YELLOW = 12,
    HXS_CLUT_MAGENTA = 13,
    HXS_CLUT_ORANGE = 14,
    HXS_CLUT_JET = 15
} ECOLORTABLE;

Q_DECLARE_METATYPE(ECOLORTABLE)
