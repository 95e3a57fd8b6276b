#pragma once
/// \brief Small records that travel with a dataset: its origin, kinetic frame state, a new image
/// to add, the display state of a gray image, the side-view mirror data and a download record.
///
/// These are plain value records. The dataset (CHXSDataset) holds one of each by value (the
/// download record by pointer, owned) and hands copies or pointers to the windows, palettes and
/// measurements that read them.

#include "hxcore_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QMap>
#include <QPair>
#include <QString>

/// Where a dataset was loaded from; set by whoever loaded it (CHXSDataset::setDatasetType).
typedef enum tag_edataset_type {
    HXS_DATASET_CLICKINFO = 0, ///< a click folder holding "ClickInfo.txt"
    HXS_DATASET_DICOM = 2      ///< a DICOM file written by the dataset exporter
} edataset_type;

/// Kinetic frame state of a multi-frame dataset. A window that edits it reads a copy
/// (CHXSDataset::getKineticDataInfo), changes it and writes it back whole.
struct HXCORE_EXPORT SKineticDataInfo {
    virtual ~SKineticDataInfo();

    int iSpanFirst = 0;          ///< first frame of the accumulation span, 0-based
    int iSpanLast = 0;           ///< last frame of the span, 0-based
    int nFrames = -1;            ///< frames in the span (the stored frame count)
    int iCurrentLuminFrame = -1; ///< luminescent frame shown, among the luminescent frames only
    int iFrequency = -1;         ///< milliseconds per frame; -1 until first asked
    int iCurrentFrame = -1;      ///< frame shown, as an index into the frames of the DICOM file
    bool bAccumColorsStale = true; ///< the colour range of the accumulated image must be recomputed
    double dAccumTotal = 0.0;    ///< running sum of per-frame minima while accumulating
    /// Display range of the accumulated image, each pair held as (display maximum, per-frame
    /// minimum): [0] for the sum without background subtraction, [1] with it.
    QPair<double, double> sAccumRange[2] = {{0.0, 0.0}, {0.0, 0.0}};
};

/// One image to add to a dataset, or to make a dataset from.
typedef struct tag_snewimageinfo {
    int nBinning = 1;
    tag_eimagetype eImageType = HXS_IMAGE_PHOTOGRAPHIC;
    QString strUserID;   ///< written into "User Input"; prefix of a new click number
    QString strFilePath; ///< the image file
} SNewImageInfo;

/// Display state of one gray image (photograph, structure, reference or X-ray).
typedef struct tag_sgraydisplay {
    int bValid = 0;           ///< computed by CHXSDataset::doImageBrightness
    double dMin = 0.0;        ///< masked minimum of the image
    double dMax = 0.0;        ///< masked maximum of the image
    double dLevel = 0.0;      ///< 99.5 % histogram level; top of the range at brightness 100
    double dBrightness = 100.0; ///< brightness percentage last applied
    double dGamma = 0.0;      ///< gamma last applied; 0 so that the first gamma change reaches the image
} SGrayDisplay;

/// Record of a dataset fetched from the data-management server, kept so that the dataset can be
/// saved back there. No operation of the system interprets the fields.
struct HXCORE_EXPORT downloaded_save_data {
    QString strField1;
    QString strField2;
    QString strField3;
    QString strField4;
    QString strField5;
    QString strField6;
    unsigned int nValue = 0;
};

/// Built-in reflectance of the side-view mirror per emission filter and dye, and the default
/// solid-angle factor; read by the mirror-ROI measurement when the camera record gives none.
struct HXCORE_EXPORT SMirrorInfo {
    SMirrorInfo();
    virtual ~SMirrorInfo();

    QMap<QString, float> mapReflectance; ///< emission filter ("560", "GFP", "Open", ...) to reflectance
    float fSolidAngleFactor = 0.9f;      ///< default solid-angle factor
};
