#pragma once
/// \brief One entry of a solver's parameter table: its widget, type, range and value text.
///
/// The solver widgets keep a `QMap<QString, ReconGUIParameter>` keyed by parameter key. The value
/// text is refreshed from the widget by `validate`, on the GUI thread; the reconstruction, which
/// runs on the palette's analysis thread, reads only that text, never the widget.

#include "hxrecon3d_export.h"

#include <QString>

class QWidget;

class HXRECON3D_EXPORT ReconGUIParameter {
public:
    enum ValueType { IntegerValue = 0, RealValue = 1, TextValue = 2 };
    enum WidgetKind { LineEdit = 0, CheckBox = 1, ComboBox = 2 };

    /// Reads the widget into the value text and checks a line edit's number against the range
    /// "[min, max]". An out-of-range or non-numeric entry paints the field light red and gives
    /// false; a valid one clears the mark. Must run on the GUI thread.
    bool validate();

    int32_t m_nValueType = IntegerValue;
    int32_t m_nWidgetKind = LineEdit;
    QString m_strValue;
    QString m_strRange;
    QWidget* m_pWidget = nullptr; ///< not owned
    QString m_strLabel;
    bool m_bFlag = false;
};
