#pragma once
/// \brief The alignment check of the tomography palettes: the surface mesh of a sequence's window
/// projected as the camera of the sequence's first acquisition sees it, and that mask laid
/// half-transparent over the first photograph in a modal window.

#include <QString>

#include <functional>

class CHXSSequenceDataset;
class CILImage;
class QWidget;

/// Turns \a pImage (a copy of the photograph) into the projection mask of the window's surface
/// for \a pSequence. \a strImageSection is the section of the palette's kind of image that the
/// first record must hold besides the photograph and camera sections. Without a sequence, a first
/// dataset or an image: false. When \a bValidData is false, the sequence has no window or the
/// record lacks a section: true, image unchanged. An invalid surface or a camera value that cannot
/// be read (logged): false, image unchanged.
bool tomoMeshProjectionMask(CHXSSequenceDataset* pSequence, bool bValidData, const QString& strImageSection,
                            CILImage* pImage);

/// Shows the photograph of \a pSequence's first dataset with the mask that \a fnMask makes of a
/// copy of it, blended half over it, in a modal window, child of \a pParent, until it is closed.
/// Nothing is shown without a photograph or when \a fnMask fails.
void showTomoAlignmentWindow(QWidget* pParent, CHXSSequenceDataset* pSequence,
                             const std::function<bool(CILImage*)>& fnMask);
