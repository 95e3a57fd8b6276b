#pragma once
/// \brief Drawing settings of one plot line, shared by every XY plot of the system.
///
/// The painted plot, the OpenGL plots and the chart plot, and every window that fills them, pass
/// these records by value. They are plain copyable values: copying one copies every field.

#include "hxtoolkit_export.h"

#include <QColor>

/// How the markers of a line are drawn. Only the OpenGL plots read the shape, size and marker
/// colour; the painted plot always draws 5-pixel crosses in the line colour.
typedef struct tagPOINT_PROPERTIES {
    /// 0 plus-shaped cross spanning the point size, 1 diagonal cross 8 pixels wide, 2 round dot of
    /// the point size, 3 square dot of the point size; other values draw no markers.
    int m_nPointShape = 0;
    int m_nPointSize = 7;                 ///< marker size in pixels
    QColor m_oPointColor = QColor(Qt::black); ///< marker colour when m_bUsePointColor is set
    bool m_bUsePointColor = false;        ///< markers in m_oPointColor instead of the line colour
} POINT_PROPERTIES;

/// How one line is drawn.
typedef struct tagDISPLAY_SETTINGS {
    QColor m_oLineColor = QColor(Qt::black); ///< line, marker and legend swatch colour
    /// 0 points only, 1 lines only, 2 points and lines; the OpenGL plots also draw 3 (staircase)
    /// and 4 (smooth curve); 5 is the dashed style of grid lines.
    int m_nDisplayMode = 1;
    POINT_PROPERTIES m_sPointProperties;
} DISPLAY_SETTINGS;

/// Guards a plot operation against arguments that break its contract (no values, a null array,
/// an empty plot): returns \a ok. A broken contract is a caller's mistake, so debug builds also
/// print \a text, the condition that failed, naming \a where; the operation then returns false
/// and changes nothing instead of stopping the program.
HXTOOLKIT_EXPORT bool hxPlotPrecondition(bool ok, const char* where, const char* text);
