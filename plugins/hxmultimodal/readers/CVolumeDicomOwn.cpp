// The DICOM volume reader's roads for files this system's own DICOM export wrote (their
// Implementation Version Name carries "HXS3D" or "Helvix"): read through the DICOM layer's own
// reader, the slices of a series stacked in the order of the list and placed as axial slices.

#include "readers/CVolumeDicom.h"

#include "hxdicom/reader/CDicomReader.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QPair>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

const char* const kScanAborted = "Loading of DICOM Datasets aborted.";
const char* const kLoadAborted = "Loading of DICOM frame data aborted.";

void logError(const QString& text)
{
    postLogEntry(text, 3, LogFallback::MessageHandler);
}

void logWarning(const QString& text)
{
    postLogEntry(text, 2, LogFallback::MessageHandler);
}

QString shortened(QString path)
{
    shortenFolderNameForDisplay(path);
    return path;
}

/// Opens \a path with \a reader and reads its whole header; false when either fails.
bool openOwn(CDicomReader& reader, const QString& path)
{
    return reader.initDicomImporter(path) == 0 && reader.loadEntireDicomInfo() == 0;
}

/// The bytes per sample of an image the own reader filled: 1 or 2.
int bytesOf(const CILImage& image)
{
    return image.getDataType() == HXS_DT_UINT8 ? 1 : 2;
}

} // namespace

bool CVolumeDicom::isOwnExport(const QString& strFile)
{
    CDicomReader reader;
    if (!openOwn(reader, strFile))
        return false;
    const QString strVersion = reader.getImplementationVersionName();
    return strVersion.contains(QLatin1String("HXS3D")) || strVersion.contains(QLatin1String("Helvix"));
}

bool CVolumeDicom::dicomHXLoad(const QStringList& files, int nFirst, int nLast)
{
    m_lstLoadedFiles.clear();
    m_bFeetFirstFlipped = false;
    m_bInverted = false;
    m_fResolutionFactor = 1.0f;
    m_strManufacturer.clear();
    m_strSliceOrientation.clear();
    volumesteps::LoadProgress progress(QStringLiteral("Scanning through DICOM data..."));
    QStringList accepted;
    std::array<float, 3> first{0, 0, 0};
    quint64 nMin = std::numeric_limits<quint64>::max(), nMax = 0;
    bool bMeasured = false;
    int nBytes = 1;
    const int n = files.size();
    for (int i = 0; i < n; ++i) {
        const QString& path = files[i];
        if (!progress.step(i, n, shortened(path), QLatin1String(kScanAborted)))
            return false;
        if (!CDicomReader::isDicom(path))
            continue;
        CDicomReader reader;
        if (!openOwn(reader, path))
            continue;
        if (!accepted.isEmpty() && (quint64(reader.getColumns()) != m_nColumns || quint64(reader.getRows()) != m_nRows))
            continue;
        // A slice of more than 16 bits a sample is kept in its place, unread: it stays blank and
        // adds nothing to the value range.
        CILImage image;
        const bool bDeep = reader.getBitsPerPixel() > 16;
        if (!bDeep) {
            if (!reader.readPixelInfo(&image, 0))
                continue;
            image.RefreshImageStats();
            nMin = std::min(nMin, quint64(std::max(0.0, double(image.getMin()))));
            nMax = std::max(nMax, quint64(std::max(0.0, double(image.getMax()))));
            bMeasured = true;
            // 8-bit and 16-bit slices may share a series: the block is written from the wider.
            nBytes = std::max(nBytes, bytesOf(image));
        }
        if (accepted.isEmpty()) {
            const QPair<double, double> spacing = reader.getPixelSpacing();
            m_fRowPixelSpacing = float(spacing.first);
            m_fColumnPixelSpacing = float(spacing.second);
            first = reader.getSliceLocation();
            m_fSliceSpacing = reader.getSliceSpacing();
            m_strPatientPosition = reader.getPatientPosition();
            m_nColumns = m_nWidth = reader.getColumns();
            m_nRows = m_nHeight = reader.getRows();
            m_mapDataInfo = reader.getGroupElementInfo();
        } else if (accepted.size() == 1) {
            // The second slice sets the direction and the spacing: the distance between the two.
            const std::array<float, 3> second = reader.getSliceLocation();
            float d[3] = {second[0] - first[0], second[1] - first[1], second[2] - first[2]};
            const float fLength = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (fLength != 0.0f) {
                m_fSliceSpacing = fLength;
            } else {
                m_fSliceSpacing = m_fRowPixelSpacing;
                d[2] = m_fRowPixelSpacing - first[2];
            }
            const float fNorm = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (int k = 0; k < 3; ++k)
                m_fSliceDirection[k] = fNorm > 0 ? d[k] / fNorm : (k == 2 ? 1.0f : 0.0f);
            adjustVolumeDirectionBasedOnPatientPosition(2, m_strSliceOrientation, m_strPatientPosition);
            if (!showVolumeInfoDialog(path, n))
                return false;
        }
        accepted << path;
    }
    if (!progress.check(QLatin1String(kScanAborted)))
        return false;
    if (accepted.isEmpty()) {
        progress.close();
        logError(QStringLiteral("Unable to load volume. DICOM not compatible."));
        return false;
    }
    if (accepted.size() == 1) {
        // The one accepted file: its frames when it has several, else a volume of one slice,
        // mirrored when the subject lay feet first as every slice of a series is.
        CDicomReader reader;
        if (openOwn(reader, accepted.first()) && reader.getTotalFrames() >= 2) {
            progress.close();
            return multiframeDicomHXLoad(accepted.first(), nFirst, nLast);
        }
        m_fSliceDirection[0] = m_fSliceDirection[1] = 0.0f;
        m_fSliceDirection[2] = 1.0f;
        adjustVolumeDirectionBasedOnPatientPosition(2, m_strSliceOrientation, m_strPatientPosition);
    }
    const quint32 nDepth = quint32(accepted.size());
    if (!bMeasured)
        nMin = nMax = 0;
    setGeometry(nMin, nMax, nDepth, 2);
    progress.setTitle(QStringLiteral("Loading DICOM frame data..."));
    // The slices in the order of the list, each read when it is written: an 8-bit slice of a
    // 16-bit series is widened to 16 bits (the values stay, so it is quantised as it was
    // measured). A slice whose pixels cannot be read (more than 16 bits a sample, a file that
    // cannot be read any more, or one changed since the scan to another size or a wider sample)
    // is written from zeros and stays blank in its place, with a warning that names the file: the
    // load goes on, and the log does not report a whole volume where a file was not read.
    const size_t nPlane = size_t(m_nColumns) * size_t(m_nRows);
    CILImage image;
    std::vector<quint16> wide;
    std::vector<unsigned char> blank;
    auto frame = [&](size_t k) -> const void* {
        const QString& path = accepted[int(k)];
        CDicomReader reader;
        QString strWhy;
        if (!openOwn(reader, path)) {
            strWhy = QStringLiteral("%1 cannot be read");
        } else if (reader.getBitsPerPixel() > 16) {
            strWhy = QStringLiteral("%1 holds samples of more than 16 bits, which this reader does not read");
        } else if (!reader.readPixelInfo(&image, 0)) {
            strWhy = QStringLiteral("the pixels of %1 cannot be read");
        } else if (quint64(image.getWidth()) != m_nColumns || quint64(image.getHeight()) != m_nRows ||
                   bytesOf(image) > nBytes) {
            strWhy = QStringLiteral("%1 changed since it was scanned");
        } else if (bytesOf(image) == nBytes) {
            return image.get_data();
        } else {
            const auto* in = static_cast<const quint8*>(image.get_data());
            wide.assign(in, in + nPlane);
            return wide.data();
        }
        logWarning(QStringLiteral("DICOM volume: %1 - its slice is left blank.").arg(strWhy.arg(path)));
        blank.assign(nPlane * size_t(nBytes), 0);
        return blank.data();
    };
    const auto activity = [&](size_t k) { return shortened(accepted[int(k)]); };
    // The loading pass counts its share against the whole list, as the scan did.
    if (!writeVolume(frame, nDepth, nBytes, 2, progress, activity, QLatin1String(kLoadAborted), n))
        return false;
    m_lstLoadedFiles = accepted;
    return true;
}

bool CVolumeDicom::multiframeDicomHXLoad(const QString& file, int nFirst, int nLast)
{
    m_lstLoadedFiles.clear();
    m_bFeetFirstFlipped = false;
    m_bInverted = false;
    m_fResolutionFactor = 1.0f;
    if (file.isEmpty() || !CDicomReader::isDicom(file))
        return false;
    auto pReader = std::make_unique<CDicomReader>();
    CDicomReader& reader = *pReader;
    if (!openOwn(reader, file)) {
        logError(QStringLiteral("Unable to load volume. DICOM file not compatible."));
        return false;
    }
    const int nFrames = reader.getTotalFrames();
    if (nFrames <= 0) {
        logError(QStringLiteral("Unable to load volume. DICOM file not compatible."));
        return false;
    }
    const SGroupElemInfoMap info = reader.getGroupElementInfo();
    for (auto it = info.constBegin(); it != info.constEnd(); ++it)
        m_mapDataInfo.insert(it.key(), it.value());
    if (!volumesteps::resolveFrameRange(nFrames, nFirst, nLast))
        return false;
    const quint32 nDepth = quint32(nLast - nFirst + 1);

    // The axis the frames lie across: the component of the first frame's position that the
    // file's Slice Location equals (axial when none does).
    const std::array<float, 3> position = reader.getSliceLocation();
    m_fSliceLocation = reader.getSlicePosition();
    int nAxis = 2;
    if (m_fSliceLocation == position[0])
        nAxis = 0;
    else if (m_fSliceLocation == position[1])
        nAxis = 1;
    for (int k = 0; k < 3; ++k)
        m_fSliceDirection[k] = k == nAxis ? 1.0f : 0.0f;
    m_strPatientPosition = reader.getPatientPosition();
    adjustVolumeDirectionBasedOnPatientPosition(nAxis, m_strSliceOrientation, m_strPatientPosition);

    m_nColumns = m_nWidth = reader.getColumns();
    m_nRows = m_nHeight = reader.getRows();
    const QPair<double, double> spacing = reader.getPixelSpacing();
    m_fRowPixelSpacing = float(spacing.first);
    m_fColumnPixelSpacing = float(spacing.second);
    m_fSliceSpacing = reader.getSliceSpacing();
    if (reader.getBitsPerPixel() > 16) {
        logError(QStringLiteral("Unable to load volume. DICOM file not compatible."));
        return false;
    }
    // The memory check sizes the frames that are loaded, as for a multi-frame file of another maker.
    if (!showVolumeInfoDialog(file, int(nDepth)))
        return false;

    volumesteps::LoadProgress progress(QStringLiteral("Scanning through DICOM data..."));
    CILImage image;
    int nBytes = 0;
    // Feet first the frames are written from the last, as the other roads turn the subject.
    auto frame = [&](size_t k) -> const void* {
        const size_t z = m_bFeetFirstFlipped ? nDepth - 1 - k : k;
        if (!reader.readPixelInfo(&image, qint64(nFirst) + qint64(z)) || (nBytes != 0 && bytesOf(image) != nBytes)) {
            logError(QStringLiteral("Unable to load volume data - frame %1 cannot be read.").arg(nFirst + int(z) + 1));
            return nullptr;
        }
        nBytes = bytesOf(image);
        return image.get_data();
    };
    quint64 nMin = std::numeric_limits<quint64>::max(), nMax = 0;
    for (quint32 k = 0; k < nDepth; ++k) {
        if (!progress.step(int(k), int(nDepth), QStringLiteral("Validating Frame %1").arg(k + 1), QLatin1String(kScanAborted)))
            return false;
        if (!frame(k)) {
            progress.close();
            return false;
        }
        image.RefreshImageStats();
        nMin = std::min(nMin, quint64(std::max(0.0, double(image.getMin()))));
        nMax = std::max(nMax, quint64(std::max(0.0, double(image.getMax()))));
    }
    setGeometry(nMin, nMax, nDepth, nAxis);
    return writeFrames(frame, nDepth, nBytes, nAxis, progress, file);
}
