#include "readers/CVolumeTiff.h"

#include "readers/VolumeQuantize.h"

#include "hximage/CILImage.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

namespace {

void logError(const QString& text)
{
    postLogEntry(text, 3, LogFallback::MessageHandler);
}

SGroupElemInfo entry(const QString& name, const QString& value)
{
    SGroupElemInfo info;
    info.strName = name;
    info.strValue = value;
    return info;
}

} // namespace

CVolumeTiff::CVolumeTiff(QWidget* pParent) : m_pParentWidget(pParent) {}

CVolumeTiff::~CVolumeTiff()
{
    delete[] m_pVolumeBuffer;
}

bool CVolumeTiff::loadImages(const QStringList& files, int nFirst, int nLast)
{
    if (files.isEmpty())
        return false;
    m_lstLoadedFiles.clear();
    m_mapDataInfo.clear();
    // Each slice as (file, page).
    std::vector<std::pair<QString, int>> slices;
    if (files.size() == 1) {
        CILImage probe;
        if (!probe.LoadFromTIFFFile(files.first(), 0)) {
            logError(QStringLiteral("Unable to load volume data - %1 is not a readable TIFF image.").arg(files.first()));
            return false;
        }
        for (int p = 0; p < probe.getImageCount(); ++p)
            slices.emplace_back(files.first(), p);
    } else {
        // A stack arrives with its range already applied to the file list.
        for (const QString& file : files)
            slices.emplace_back(file, 0);
        nFirst = nLast = -1;
    }
    const int nCount = int(slices.size());
    if (nFirst < 0 || nLast < 0) {
        nFirst = 0;
        nLast = nCount - 1;
    }
    nLast = std::min(nLast, nCount - 1);
    if (nFirst > nLast) {
        logError(QStringLiteral("Unable to load volume data - the selected images are not in the data."));
        return false;
    }
    slices = std::vector<std::pair<QString, int>>(slices.begin() + nFirst, slices.begin() + nLast + 1);

    // Pixels of every slice as doubles would double the memory: the slices are read twice, once for
    // the range and once for the voxels.
    long nWidth = 0, nHeight = 0;
    double dMin = std::numeric_limits<double>::max(), dMax = std::numeric_limits<double>::lowest();
    auto load = [&](const std::pair<QString, int>& slice, CILImage& image) {
        if (!image.LoadFromTIFFFile(slice.first, slice.second) || image.isColorImage()) {
            logError(QStringLiteral("TIFF file not compatible. Application supports only grayscale TIFF Images."));
            return false;
        }
        if (nWidth == 0) {
            nWidth = image.getWidth();
            nHeight = image.getHeight();
            // The pixel size from the first image's resolution tags, 0.1 mm without them.
            const float fX = image.getXPixelSizeMm(), fY = image.getYPixelSizeMm();
            m_fRowPixelSpacing = fX > 0 ? fX : 0.1f;
            m_fColumnPixelSpacing = fY > 0 ? fY : 0.1f;
            m_fSliceSpacing = m_fRowPixelSpacing;
        } else if (image.getWidth() != nWidth || image.getHeight() != nHeight) {
            logError(QStringLiteral("Unable to load volume data - %1 differs in size from the first image.").arg(slice.first));
            return false;
        }
        return true;
    };
    for (const auto& slice : slices) {
        CILImage image;
        if (!load(slice, image))
            return false;
        image.RefreshImageStats();
        dMin = std::min(dMin, double(image.getMin()));
        dMax = std::max(dMax, double(image.getMax()));
    }
    if (dMin < 0)
        dMin = 0;
    if (dMax <= dMin)
        dMax = dMin + 1;
    // The images stand upright and are stacked along y: voxel (x, y, z) is column x of slice y at
    // height z counted from the image's bottom row.
    const size_t nColumns = size_t(nWidth), nRows = size_t(nHeight), nSlices = slices.size();
    delete[] m_pVolumeBuffer;
    m_pVolumeBuffer = new (std::nothrow) unsigned char[nColumns * nRows * nSlices]();
    if (!m_pVolumeBuffer) {
        logError(QStringLiteral("Very low memory encountered - unable to load volume data."));
        return false;
    }
    for (size_t y = 0; y < nSlices; ++y) {
        CILImage image;
        if (!load(slices[y], image)) {
            delete[] m_pVolumeBuffer;
            m_pVolumeBuffer = nullptr;
            return false;
        }
        const void* data = image.get_data();
        for (size_t r = 0; r < nRows; ++r) {
            unsigned char* out = m_pVolumeBuffer + y * nColumns + (nRows - 1 - r) * nSlices * nColumns;
            for (size_t c = 0; c < nColumns; ++c) {
                const size_t i = r * nColumns + c;
                double v = 0;
                switch (image.getDataType()) {
                case HXS_DT_UINT8: v = static_cast<const quint8*>(data)[i]; break;
                case HXS_DT_UINT16: v = static_cast<const quint16*>(data)[i]; break;
                case HXS_DT_INT64: v = double(static_cast<const qint64*>(data)[i]); break;
                case HXS_DT_FLOAT: v = static_cast<const float*>(data)[i]; break;
                case HXS_DT_DOUBLE: v = static_cast<const double*>(data)[i]; break;
                default: break;
                }
                out[c] = quantizeValue(v, dMin, dMax);
            }
        }
        if (m_lstLoadedFiles.isEmpty() || m_lstLoadedFiles.last() != slices[y].first)
            m_lstLoadedFiles.append(slices[y].first);
    }
    m_nWidth = quint64(nColumns);
    m_nHeight = quint64(nSlices);
    m_nDepth = quint32(nRows);
    m_nMinValue = quint64(dMin);
    m_nMaxValue = quint64(dMax);
    // Sizes along the width, the depth (the image rows) and the height (the stack). TIFF stacks
    // carry no slice spacing: slices are as far apart as the rows.
    m_fVolumeSize[0] = float(nColumns) * m_fColumnPixelSpacing;
    m_fVolumeSize[1] = float(nRows) * m_fRowPixelSpacing;
    m_fVolumeSize[2] = float(nSlices) * m_fSliceSpacing;
    m_mapDataInfo.insert(QStringLiteral("PixelSpacing"),
                         entry(QStringLiteral("PixelSpacing"),
                               QStringLiteral("%1, %2").arg(double(m_fColumnPixelSpacing)).arg(double(m_fRowPixelSpacing))));
    m_mapDataInfo.insert(QStringLiteral("SpacingBetweenSlices"),
                         entry(QStringLiteral("SpacingBetweenSlices"), QString::number(double(m_fSliceSpacing))));
    m_mapDataInfo.insert(QStringLiteral("Rows"), entry(QStringLiteral("Rows"), QString::number(nHeight)));
    m_mapDataInfo.insert(QStringLiteral("Columns"), entry(QStringLiteral("Columns"), QString::number(nWidth)));
    m_mapDataInfo.insert(QStringLiteral("NumberOfFrames"), entry(QStringLiteral("NumberOfFrames"), QString::number(nSlices)));
    return true;
}
