#pragma once
/// \brief The parameter table of the fluorescence NNLS solver: name, value type, widget, default,
/// range or items, label and hidden flag of each of its 27 parameters, in key order.

#include <QString>

struct QTOMParameterRow {
    const char* name;
    const char* type;
    const char* widget;
    const char* value;
    const char* range;
    const char* label;
    const char* hidden;
};

extern const QTOMParameterRow kQTOMNNLSParameters[27];
