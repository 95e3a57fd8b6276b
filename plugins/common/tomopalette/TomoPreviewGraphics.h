#pragma once
/// \brief The picture of a tomography palette's data preview: copied to the clipboard, handed to
/// printing, and exported as an image or DICOM file.

#include "hxanalysis/preview/AnalysisData.h"

#include <QImage>
#include <QPixmap>
#include <QString>

class CHXSAnalysisUserInterface;

/// The picture of the active sequence window's "Data Preview" tab when that tab is a preview of
/// kind \a eKind; a null image otherwise. With \a bShownOnly the tab must also be the window's
/// current one.
QImage tomoActivePreviewImage(recontype eKind, bool bShownOnly);

/// Puts that picture on the clipboard when \a strTab names "Data Preview" (any case) and the
/// picture is not null.
void copyTomoPreviewImage(recontype eKind, const QString& strTab);

/// The picture as a pixmap when the active window shows its "Data Preview" tab; a null pixmap
/// otherwise.
QPixmap tomoPrintPreviewPixmap(recontype eKind);

/// Asks for a file ("Export Graphics", the image and DICOM formats, the user's preferred one
/// first), keeps the chosen extension as the preferred format, and writes the picture of
/// \a pInterface there: DICOM for ".dcm", else the image format of the suffix. Nothing is written
/// without an interface; a failed write shows the exporter's status.
void exportTomoPreviewGraphics(CHXSAnalysisUserInterface* pInterface);
