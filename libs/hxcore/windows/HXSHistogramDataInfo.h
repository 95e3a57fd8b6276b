#pragma once
/// \brief The description an image window attaches to the histogram it sends
/// (`SHistogramDataInfo`), read by the histogram window through the histogram's related-data
/// pointer.
///
/// One record per image window, owned by the window; the histogram only points at it.

#include <QString>

typedef struct tagSHistogramDataInfo {
    int nFullRange = 0;   ///< 1 after a full-range computation; the histogram window sets 0 before its own
    QString strDataName;  ///< click number, " : " and the name of the shown image type
    int eDisplayUnit = 0; ///< tag_edisplayunit: 0 counts, 1 radiance, 2 radiant efficiency, 3 efficiency
} SHistogramDataInfo;
