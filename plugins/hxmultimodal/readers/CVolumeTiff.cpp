#include "readers/CVolumeTiff.h"

#include "readers/VolumeQuantize.h"
#include "readers/VolumeReaderSteps.h"

#include "hximage/CILImage.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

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

bool CVolumeTiff::showVolumeInfoDialog(const QString& strFile, int nImages)
{
    volumesteps::SliceGeometry g;
    g.nColumns = m_nColumns;
    g.nRows = m_nRows;
    g.fRowSpacing = m_fRowPixelSpacing;
    g.fColumnSpacing = m_fColumnPixelSpacing;
    g.fSliceSpacing = m_fSliceSpacing;
    if (!volumesteps::runVolumeInfoStep(m_pParentWidget, strFile, nImages, g))
        return false;
    m_fRowPixelSpacing = g.fRowSpacing;
    m_fColumnPixelSpacing = g.fColumnSpacing;
    m_fSliceSpacing = g.fSliceSpacing;
    m_fResolutionFactor = g.fFactor;
    m_nWidth = g.nWidth;
    m_nDepth = quint32(g.nHeight);
    return true;
}

bool CVolumeTiff::loadImages(const QStringList& files, int nFirst, int nLast)
{
    if (files.isEmpty())
        return false;
    m_lstLoadedFiles.clear();
    m_mapDataInfo.clear();
    m_fResolutionFactor = 1.0f;
    // Each slice as (file, page).
    std::vector<std::pair<QString, int>> slices;
    const bool bPages = files.size() == 1;
    if (bPages) {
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

    const QString strAborted = QStringLiteral("Loading of TIFF frame data aborted.");
    const QString strIncompatible = QStringLiteral("Unable to load volume. TIFF file not compatible.");
    volumesteps::LoadProgress progress(bPages ? QStringLiteral("Scanning through Tiff data...")
                                              : QStringLiteral("Scanning through TIFF data..."));
    const auto activity = [&](const std::pair<QString, int>& slice) {
        if (bPages)
            return QStringLiteral("Frame %1").arg(slice.second + 1);
        QString strShown = slice.first;
        shortenFolderNameForDisplay(strShown);
        return strShown;
    };
    // Scanning pass: the first readable image sets the size and the pixel size. Files of a list
    // that cannot be read or have another size are left out; such a page of a multi-page file
    // keeps its place in the range as a blank slice, so the volume keeps its depth. Pixels of
    // every slice as doubles would double the memory: the slices are read twice, once for the
    // range and once for the voxels.
    std::vector<std::pair<QString, int>> accepted;
    std::vector<bool> blank; ///< per accepted slice: a page kept in its place without its pixels
    bool bSized = false;
    double dMin = std::numeric_limits<double>::max(), dMax = std::numeric_limits<double>::lowest();
    for (size_t i = 0; i < slices.size(); ++i) {
        if (!progress.step(int(i), int(slices.size()), activity(slices[i]), strAborted))
            return false;
        CILImage image;
        if (!image.LoadFromTIFFFile(slices[i].first, slices[i].second)) {
            if (bPages) {
                accepted.push_back(slices[i]);
                blank.push_back(true);
            }
            continue;
        }
        if (image.isColorImage()) {
            progress.close();
            logError(strIncompatible);
            return false;
        }
        if (!bSized) {
            bSized = true;
            m_nColumns = quint64(image.getWidth());
            m_nRows = quint64(image.getHeight());
            // The pixel size from the first image's resolution tags, 0.1 mm without them.
            const float fX = image.getXPixelSizeMm(), fY = image.getYPixelSizeMm();
            m_fRowPixelSpacing = fX > 0 ? fX : 0.1f;
            m_fColumnPixelSpacing = fY > 0 ? fY : 0.1f;
            m_fSliceSpacing = m_fRowPixelSpacing;
        } else if (quint64(image.getWidth()) != m_nColumns || quint64(image.getHeight()) != m_nRows) {
            if (bPages) {
                accepted.push_back(slices[i]);
                blank.push_back(true);
            }
            continue;
        }
        image.RefreshImageStats();
        dMin = std::min(dMin, double(image.getMin()));
        dMax = std::max(dMax, double(image.getMax()));
        accepted.push_back(slices[i]);
        blank.push_back(false);
    }
    if (!bSized) {
        progress.close();
        logError(strIncompatible);
        return false;
    }
    const size_t nSlices = accepted.size();
    m_nWidth = m_nColumns;
    m_nDepth = quint32(m_nRows);
    // The entries hold the files' own spacings: a multi-page file's columns then rows and its
    // slice spacing, a list's rows then columns; a list's slice spacing is the one the
    // information step confirms.
    const QString strPixelSpacing =
        bPages ? QStringLiteral("%1, %2").arg(double(m_fColumnPixelSpacing)).arg(double(m_fRowPixelSpacing))
               : QStringLiteral("%1, %2").arg(double(m_fRowPixelSpacing)).arg(double(m_fColumnPixelSpacing));
    const float fFileSliceSpacing = m_fSliceSpacing;
    if (!showVolumeInfoDialog(accepted.front().first, int(nSlices)))
        return false;
    if (dMin < 0)
        dMin = 0;
    if (dMax <= dMin)
        dMax = dMin + 1;
    m_nMinValue = quint64(dMin);
    m_nMaxValue = quint64(dMax);
    m_fQuantizeScale = float(255.0 / (dMax - dMin));

    volumesteps::SliceGeometry g;
    g.nColumns = m_nColumns;
    g.nRows = m_nRows;
    g.fRowSpacing = m_fRowPixelSpacing;
    g.fColumnSpacing = m_fColumnPixelSpacing;
    g.fSliceSpacing = m_fSliceSpacing;
    g.fFactor = m_fResolutionFactor;
    g.nWidth = m_nWidth;
    g.nHeight = m_nDepth;
    // The images stand upright and are stacked along y: voxel (x, y, z) is column x of slice y at
    // height z counted from the image's bottom row.
    const size_t nColumns = size_t(g.nWidth), nRows = size_t(g.nHeight);
    delete[] m_pVolumeBuffer;
    m_pVolumeBuffer = new (std::nothrow) unsigned char[nColumns * nRows * nSlices]();
    if (!m_pVolumeBuffer) {
        progress.close();
        logError(QStringLiteral("Very low memory encountered - unable to load volume data."));
        return false;
    }
    const auto fail = [&](const QString& text) {
        progress.close();
        if (!text.isEmpty())
            logError(text);
        delete[] m_pVolumeBuffer;
        m_pVolumeBuffer = nullptr;
        return false;
    };
    progress.setTitle(bPages ? QStringLiteral("Loading Tiff frame data...") : QStringLiteral("Loading TIFF frame data..."));
    for (size_t y = 0; y < nSlices; ++y) {
        // A multi-page file's pages are named by their slice here.
        const QString strActivity = bPages ? QStringLiteral("Frame %1").arg(y + 1) : activity(accepted[y]);
        if (!progress.step(int(y), int(nSlices), strActivity, strAborted)) {
            delete[] m_pVolumeBuffer;
            m_pVolumeBuffer = nullptr;
            return false;
        }
        if (blank[y])
            continue;
        CILImage image;
        // A file that changed since the scan leaves its slice at zero; it still holds its place
        // in the stack and in the list of files.
        if (!image.LoadFromTIFFFile(accepted[y].first, accepted[y].second) ||
            quint64(image.getWidth()) != m_nColumns || quint64(image.getHeight()) != m_nRows) {
            postLogEntry(QStringLiteral("TIFF volume: %1 changed since it was scanned - its slice is left empty.")
                             .arg(accepted[y].first),
                         2, LogFallback::MessageHandler);
            continue;
        }
        // Grey pixels of 8 or 16 bits or whole numbers only.
        const HXSDataTypes eType = image.getDataType();
        if (image.isColorImage() || (eType != HXS_DT_UINT8 && eType != HXS_DT_UINT16 && eType != HXS_DT_INT64))
            return fail(strIncompatible);
        if (!volumesteps::prepareSlice(image, g, false, false))
            return fail(QStringLiteral("Very low memory encountered - unable to load volume data."));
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
                default: break;
                }
                out[c] = quantizeValue(v, dMin, dMax);
            }
        }
    }
    // The files in slice order: every accepted file of a stack, the one file of a multi-page load.
    for (const auto& slice : accepted)
        if (m_lstLoadedFiles.isEmpty() || m_lstLoadedFiles.last() != slice.first)
            m_lstLoadedFiles.append(slice.first);
    m_nWidth = quint64(nColumns);
    m_nHeight = quint64(nSlices);
    m_nDepth = quint32(nRows);
    // Sizes along the width, the depth (the image rows) and the height (the stack), the margin of
    // a reduced slice included. TIFF stacks carry no slice spacing: slices are as far apart as the rows.
    m_fVolumeSize[0] = g.physicalWidth();
    m_fVolumeSize[1] = g.physicalHeight();
    m_fVolumeSize[2] = float(nSlices) * m_fSliceSpacing;
    m_mapDataInfo.insert(QStringLiteral("PixelSpacing"), entry(QStringLiteral("PixelSpacing"), strPixelSpacing));
    m_mapDataInfo.insert(QStringLiteral("SpacingBetweenSlices"),
                         entry(QStringLiteral("SpacingBetweenSlices"),
                               QStringLiteral("%1").arg(double(bPages ? fFileSliceSpacing : m_fSliceSpacing))));
    m_mapDataInfo.insert(QStringLiteral("Rows"), entry(QStringLiteral("Rows"), QString::number(m_nRows)));
    m_mapDataInfo.insert(QStringLiteral("Columns"), entry(QStringLiteral("Columns"), QString::number(m_nColumns)));
    m_mapDataInfo.insert(QStringLiteral("NumberOfFrames"), entry(QStringLiteral("NumberOfFrames"), QString::number(nSlices)));
    return true;
}
