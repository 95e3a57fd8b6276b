#pragma once
/// \brief Shows the standard sentence of a status code to the user.
///
/// Both operations are static: the status text is followed directly by the caller's extra text
/// (callers put any separator at its start), the box is titled with the application title and
/// closing is blocked while it is up.

#include "hxtoolkit_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QString>

class QWidget;

class HXTOOLKIT_EXPORT CHXSErrorHandler {
public:
    CHXSErrorHandler() = default;
    virtual ~CHXSErrorHandler();

    /// Information box with the single button OK and no default button.
    static void errorMessage(QWidget* parent, tag_estatus status, const QString& extraText);

    /// Warning box with Yes (default), No and Cancel (escape); the button pressed, as Qt's
    /// standard-button value.
    static int question(QWidget* parent, tag_estatus status, const QString& extraText);
};
