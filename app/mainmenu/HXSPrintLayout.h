#pragma once
/// \brief How a picture is laid out on the printed page, and the hook through which tests answer
/// the print dialog.
///
/// One page, the picture fitted inside half-inch margins with its aspect kept, at the top-left
/// corner of the printable area, framed by a rectangle two device pixels outside it.

#include <QRect>
#include <QSize>

#include <functional>

class QPrintDialog;

namespace hxapp {

struct SPrintLayout {
    bool bValid = false;  ///< false for an empty picture
    double dScale = 0.0;
    QRect oPicture;       ///< where the picture is drawn, in device pixels
    QRect oFrame;         ///< the frame drawn around it
};

/// The layout of a picture of \a oPicture pixels on a page of the given size (millimetres) and
/// logical resolution.
SPrintLayout printLayout(double dPageWidthMM, double dPageHeightMM, int nDpiX, int nDpiY, const QSize& oPicture);

/// Runs the print dialog and gives its result; empty: the dialog's own exec.
using PrintDialogRunner = std::function<int(QPrintDialog*)>;
void setPrintDialogRunner(PrintDialogRunner runner);

} // namespace hxapp
