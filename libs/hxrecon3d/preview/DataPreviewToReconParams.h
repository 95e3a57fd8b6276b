#pragma once
/// \brief What a data-preview interface hands to the reconstruction it starts.
///
/// Integer parameters by name (for a luminescence run: each chosen image's median-filter size
/// under its click number) and prepared images by index (the user's mask under index 0). The
/// images are held by value: a copy made by assignment is independent of the original.

#include "hxrecon3d_export.h"

#include "hximage/CILImage.h"

#include <QHash>
#include <QString>

class HXRECON3D_EXPORT DataPreviewToReconParams {
public:
    DataPreviewToReconParams();
    DataPreviewToReconParams(const DataPreviewToReconParams& other);
    virtual ~DataPreviewToReconParams();

    /// Replaces the parameters and the images by copies of \a other's; nothing happens when
    /// \a other is this record.
    DataPreviewToReconParams& operator=(const DataPreviewToReconParams& other);

    QHash<QString, int32_t> m_hashParams;
    QHash<int32_t, CILImage> m_hashImages;
};
