#pragma once
/// \brief Reaches the well-plate window's plate state as the plate-type menu leaves it, without an
/// image window.

#include "window/CHXSWellPlateQuantWnd.h"

#include <QString>

class WellPlateWindowAccess {
public:
    static void setPlate(CHXSWellPlateQuantWnd& w, const QString& label, const QString& type, int orientation, int rows,
                         int columns)
    {
        w.m_strGridROILabel = label;
        w.m_strGridType = type;
        w.m_iPlateOrientation = orientation;
        w.setupWellPlateTable(rows, columns);
    }
};
