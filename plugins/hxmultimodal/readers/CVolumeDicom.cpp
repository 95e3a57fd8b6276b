#include "readers/CVolumeDicom.h"
#include "readers/VolumeAutoHist.h"

#include "readers/VolumeQuantize.h"

#include "hxdicom/image/CHXDcmImage.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QVector>

#include <algorithm>
#include <vector>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

void logError(const QString& text)
{
    postLogEntry(text, 3, LogFallback::MessageHandler);
}

void logWarning(const QString& text)
{
    postLogEntry(text, 2, LogFallback::MessageHandler);
}

/// The numbers of a multi-valued DICOM text ("a\b\c"); empty when any value is not a number.
QVector<double> numbers(const QString& text)
{
    QVector<double> values;
    if (text.trimmed().isEmpty())
        return values;
    for (const QString& part : text.split(QLatin1Char('\\'))) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        if (!ok)
            return QVector<double>();
        values.append(v);
    }
    return values;
}

bool isMonochrome(const QString& interpretation)
{
    const QString p = interpretation.trimmed().toUpper();
    return p == QLatin1String("MONOCHROME1") || p == QLatin1String("MONOCHROME2");
}

unsigned valueAt(const void* data, int bytes, size_t i)
{
    if (bytes == 1)
        return static_cast<const quint8*>(data)[i];
    if (bytes == 2)
        return static_cast<const quint16*>(data)[i];
    return static_cast<const quint32*>(data)[i];
}

/// Whether \a image shows its stored values the other way round: MONOCHROME1 (the lowest value
/// white) or a negative rescale slope, not both.
bool showsInverted(const CHXDcmImage& image)
{
    const bool bMonochrome1 = image.getPhotometricInterpretation().trimmed().toUpper() == QLatin1String("MONOCHROME1");
    const bool bNegativeSlope = numbers(image.getTagValue("0028", "1053")).value(0, 1.0) < 0;
    return bMonochrome1 != bNegativeSlope;
}

struct Slice {
    std::unique_ptr<CHXDcmImage> image;
    QString path;
    double position = 0;
    bool hasPosition = false;
};

} // namespace

CVolumeDicom::CVolumeDicom(QWidget* pParent) : m_pParentWidget(pParent) {}

CVolumeDicom::~CVolumeDicom()
{
    releaseBuffer();
}

void CVolumeDicom::releaseBuffer()
{
    delete[] m_pVolumeBuffer;
    m_pVolumeBuffer = nullptr;
}

bool CVolumeDicom::loadImages(const QStringList& files, int nFirst, int nLast, bool bFullBitRange)
{
    if (files.isEmpty())
        return false;
    m_mapDataInfo.clear();
    m_bFullBitRange = bFullBitRange;
    if (files.size() == 1) {
        CHXDcmImage probe;
        if (probe.LoadFromDICOMFile(files.first()) && probe.getFrameCount() >= 2)
            return loadMultiFrame(files.first(), nFirst, nLast);
    }
    return loadSeries(files);
}

bool CVolumeDicom::loadSeries(const QStringList& files)
{
    m_lstLoadedFiles.clear();
    std::vector<Slice> slices;
    int nRows = 0, nColumns = 0, nBits = 0;
    double row[3] = {1, 0, 0}, column[3] = {0, 1, 0};
    for (const QString& path : files) {
        auto image = std::make_unique<CHXDcmImage>();
        if (!image->LoadFromDICOMFile(path)) {
            logWarning(QStringLiteral("DICOM volume: %1 is not a readable DICOM image - skipped.").arg(path));
            continue;
        }
        if (!isMonochrome(image->getPhotometricInterpretation())) {
            logError(QStringLiteral("DICOM file not compatible. Application supports only Monochrome1 and Monochrome2 "
                                    "type DICOM photometric interpretation."));
            continue;
        }
        if (image->getBytesPerSample() > 2) {
            logWarning(QStringLiteral("DICOM volume: %1 has more than 16 bits per pixel - skipped.").arg(path));
            continue;
        }
        if (slices.empty()) {
            nRows = image->getHeight();
            nColumns = image->getWidth();
            nBits = image->getActualDepth();
            const QVector<double> orientation = numbers(image->getTagValue("0020", "0037"));
            if (orientation.size() == 6) {
                std::copy(orientation.begin(), orientation.begin() + 3, row);
                std::copy(orientation.begin() + 3, orientation.end(), column);
            }
            const QVector<double> spacing = numbers(image->getTagValue("0028", "0030"));
            if (spacing.size() >= 2 && spacing[0] > 0 && spacing[1] > 0) {
                m_fRowPixelSpacing = float(spacing[0]);
                m_fColumnPixelSpacing = float(spacing[1]);
            }
            m_strManufacturer = image->getTagValue("0008", "0070");
            m_strPatientPosition = image->getTagValue("0018", "5100");
            m_mapDataInfo = image->getGroupElementInfo();
            m_bInverted = showsInverted(*image);
        } else if (image->getHeight() != nRows || image->getWidth() != nColumns || image->getActualDepth() != nBits) {
            logWarning(QStringLiteral("DICOM volume: %1 differs in size or depth from the first image - skipped.").arg(path));
            continue;
        }
        Slice slice;
        const QVector<double> position = numbers(image->getTagValue("0020", "0032"));
        if (position.size() == 3) {
            const double n[3] = {row[1] * column[2] - row[2] * column[1], row[2] * column[0] - row[0] * column[2],
                                 row[0] * column[1] - row[1] * column[0]};
            slice.position = position[0] * n[0] + position[1] * n[1] + position[2] * n[2];
            slice.hasPosition = true;
            m_fSliceDirection[0] = float(n[0]);
            m_fSliceDirection[1] = float(n[1]);
            m_fSliceDirection[2] = float(n[2]);
        }
        slice.path = path;
        slice.image = std::move(image);
        slices.push_back(std::move(slice));
    }
    if (slices.empty()) {
        logError(QStringLiteral("Unable to load volume data - no readable DICOM image."));
        return false;
    }

    // The nominal spacing: between slices, else the thickness, else 1 mm.
    double nominal = numbers(slices.front().image->getTagValue("0018", "0088")).value(0, 0.0);
    if (!(nominal > 0))
        nominal = numbers(slices.front().image->getTagValue("0018", "0050")).value(0, 0.0);
    if (!(nominal > 0))
        nominal = 1.0;
    const bool allPositions = std::all_of(slices.begin(), slices.end(), [](const Slice& s) { return s.hasPosition; });
    bool distinct = allPositions;
    if (allPositions) {
        std::stable_sort(slices.begin(), slices.end(), [](const Slice& a, const Slice& b) { return a.position < b.position; });
        for (size_t i = 1; i < slices.size(); ++i) {
            if (slices[i].position == slices[i - 1].position) {
                distinct = false;
                logWarning(QStringLiteral("DICOM volume: %1 and %2 share a slice position.")
                               .arg(slices[i - 1].path, slices[i].path));
            }
        }
    }
    if (!distinct) {
        // Positions that cannot order the slices: the files' order, one nominal spacing apart.
        for (size_t i = 0; i < slices.size(); ++i)
            slices[i].position = double(i) * nominal;
    }
    // A gap of more than one and a half times the usual spacing is a slice that is not there: the
    // volume would be squeezed across it.
    if (distinct && slices.size() > 2) {
        std::vector<double> gaps;
        for (size_t i = 1; i < slices.size(); ++i)
            gaps.push_back(slices[i].position - slices[i - 1].position);
        std::vector<double> sorted = gaps;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        const double median = sorted[sorted.size() / 2];
        for (size_t i = 0; i < gaps.size(); ++i) {
            if (gaps[i] > 1.5 * median) {
                logError(QStringLiteral("Unable to load volume. The DICOM series misses a slice between %1 and %2.")
                             .arg(slices[i].path, slices[i + 1].path));
                return false;
            }
        }
    }
    double spacing = nominal;
    if (slices.size() > 1) {
        spacing = (slices.back().position - slices.front().position) / double(slices.size() - 1);
        for (size_t i = 1; i < slices.size(); ++i) {
            const double gap = slices[i].position - slices[i - 1].position;
            if (std::fabs(gap - spacing) > 0.01 * spacing)
                logWarning(QStringLiteral("DICOM volume: uneven slice spacing (%1 mm instead of %2 mm) before %3.")
                               .arg(gap)
                               .arg(spacing)
                               .arg(slices[i].path));
        }
    }
    if (!(spacing > 0))
        spacing = nominal;
    m_fSliceSpacing = float(spacing);

    const size_t nDepth = slices.size();
    const int nBytes = slices.front().image->getBytesPerSample();
    // One frame is held at a time: the previous file's buffers go back before the next is read,
    // so that a long series does not hold two copies of every slice.
    size_t nHeld = nDepth;
    auto frame = [&](size_t z) -> const void* {
        if (nHeld < nDepth && nHeld != z)
            slices[nHeld].image->releaseFrameBuffers();
        nHeld = z;
        const void* data = slices[z].image->get_data(1);
        if (!data)
            logError(QStringLiteral("Unable to load volume data - the pixels of %1 cannot be read.").arg(slices[z].path));
        return data;
    };
    if (!fillVolume(frame, quint64(nColumns), quint64(nRows), quint32(nDepth), nBytes, nBits))
        return false;
    for (const Slice& s : slices)
        m_lstLoadedFiles.append(s.path);
    return true;
}

bool CVolumeDicom::loadMultiFrame(const QString& file, int nFirst, int nLast)
{
    m_lstLoadedFiles.clear();
    CHXDcmImage image;
    if (!image.LoadFromDICOMFile(file) || !isMonochrome(image.getPhotometricInterpretation()) ||
        image.getBytesPerSample() > 2) {
        logError(QStringLiteral("DICOM file not compatible. Application supports only Monochrome1 and Monochrome2 type "
                                "DICOM photometric interpretation."));
        return false;
    }
    const int nFrames = image.getFrameCount();
    if (nFirst < 0 || nLast < 0) {
        nFirst = 0;
        nLast = nFrames - 1;
    }
    if (nFirst > nLast || nLast >= nFrames) {
        logError(QStringLiteral("Unable to load volume data - frames %1 to %2 are not in the file.").arg(nFirst + 1).arg(nLast + 1));
        return false;
    }
    const QVector<double> spacing = numbers(image.getTagValue("0028", "0030"));
    if (spacing.size() >= 2 && spacing[0] > 0 && spacing[1] > 0) {
        m_fRowPixelSpacing = float(spacing[0]);
        m_fColumnPixelSpacing = float(spacing[1]);
    }
    double slice = numbers(image.getTagValue("0018", "0088")).value(0, 0.0);
    if (!(slice > 0))
        slice = numbers(image.getTagValue("0018", "0050")).value(0, 0.0);
    m_fSliceSpacing = slice > 0 ? float(slice) : 1.0f;
    m_strManufacturer = image.getTagValue("0008", "0070");
    m_strPatientPosition = image.getTagValue("0018", "5100");
    m_mapDataInfo = image.getGroupElementInfo();
    m_bInverted = showsInverted(image);

    auto frame = [&](size_t z) -> const void* {
        const void* data = image.get_data(unsigned(nFirst) + unsigned(z) + 1);
        if (!data)
            logError(QStringLiteral("Unable to load volume data - frame %1 cannot be read.").arg(nFirst + int(z) + 1));
        return data;
    };
    if (!fillVolume(frame, quint64(image.getWidth()), quint64(image.getHeight()), quint32(nLast - nFirst + 1),
                    image.getBytesPerSample(), image.getActualDepth(), true))
        return false;
    m_lstLoadedFiles.append(file);
    return true;
}

bool CVolumeDicom::fillVolume(const std::function<const void*(size_t)>& frame, quint64 nWidth, quint64 nHeight,
                              quint32 nDepth, int nBytes, int nBits, bool bAutoLimit)
{
    // The histogram of the stored values for the automatic upper limit (one counter per value).
    std::vector<quint32> histogram;
    if (bAutoLimit && !m_bFullBitRange && nBytes <= 2)
        histogram.assign(size_t(1) << 16, 0u);
    const quint64 nPlane = nWidth * nHeight;
    // A sample as the image shows it: itself, or its complement within the sample's bytes.
    const quint64 nTop = (quint64(1) << (8 * qBound(1, nBytes, 4))) - 1;
    const auto code = [&](quint64 v) { return m_bInverted ? nTop - v : v; };
    // The range of the stored values over every slice, unless the whole bit range is asked for.
    quint64 nMin = std::numeric_limits<quint64>::max(), nMax = 0;
    if (m_bFullBitRange) {
        nMin = 0;
        nMax = (quint64(1) << qBound(1, nBits, 32)) - 1;
    } else {
        for (size_t z = 0; z < nDepth; ++z) {
            const void* data = frame(z);
            if (!data)
                return false;
            if (nBytes == 2) {
                // A plain loop over the samples, which the compiler turns into vector instructions.
                const quint16* in = static_cast<const quint16*>(data);
                quint16 lo = 0xFFFF, hi = 0;
                for (quint64 i = 0; i < nPlane; ++i) {
                    lo = in[i] < lo ? in[i] : lo;
                    hi = in[i] > hi ? in[i] : hi;
                }
                nMin = std::min<quint64>(nMin, m_bInverted ? nTop - hi : lo);
                nMax = std::max<quint64>(nMax, m_bInverted ? nTop - lo : hi);
                if (!histogram.empty())
                    for (quint64 i = 0; i < nPlane; ++i)
                        ++histogram[size_t(code(in[i]))];
                continue;
            }
            for (quint64 i = 0; i < nPlane; ++i) {
                const quint64 v = code(valueAt(data, nBytes, size_t(i)));
                nMin = std::min(nMin, v);
                nMax = std::max(nMax, v);
                if (!histogram.empty())
                    ++histogram[size_t(v)];
            }
        }
    }
    if (!histogram.empty()) {
        // The upper limit leaves out the brightest 0.15 % (metal, say) with a margin; an empty
        // histogram, or a preferred "Metal" target, keeps the measured range.
        S3DViewSettings settings;
        CHXPreference::get3DViewPreferences(settings);
        quint32* pCounts = histogram.data();
        int nLow = 0, nHigh = 0;
        const bool bCounted = std::any_of(histogram.begin(), histogram.end(), [](quint32 c) { return c != 0; });
        if (bCounted && settings.m_strCTTargetType != QLatin1String("Metal") &&
            AutoHist(65535, pCounts, 0.0f, 0.15f, 35.0f, nLow, nHigh) == 0)
            nMax = quint64(nHigh);
    }
    if (nMax <= nMin)
        nMax = nMin + 1;
    releaseBuffer();
    // Every byte is written below, or the buffer is released.
    m_pVolumeBuffer = new (std::nothrow) unsigned char[size_t(nPlane * nDepth)];
    if (!m_pVolumeBuffer) {
        logError(QStringLiteral("Very low memory encountered - unable to load volume data."));
        return false;
    }
    // Samples of one or two bytes are quantised through a table of every value they can hold.
    std::vector<unsigned char> table;
    if (nBytes <= 2) {
        table.resize(size_t(1) << (8 * nBytes));
        for (size_t v = 0; v < table.size(); ++v)
            table[v] = quantizeValue(double(code(v)), double(nMin), double(nMax));
    }
    for (size_t z = 0; z < nDepth; ++z) {
        const void* data = frame(z);
        if (!data) {
            releaseBuffer();
            return false;
        }
        unsigned char* out = m_pVolumeBuffer + z * nPlane;
        if (nBytes == 1) {
            const quint8* in = static_cast<const quint8*>(data);
            for (quint64 i = 0; i < nPlane; ++i)
                out[i] = table[in[i]];
        } else if (nBytes == 2) {
            const quint16* in = static_cast<const quint16*>(data);
            const unsigned char* t = table.data();
            quint64 i = 0;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            // Eight samples are gathered into one word and stored at once.
            for (; i + 8 <= nPlane; i += 8) {
                quint64 word = 0;
                for (int k = 7; k >= 0; --k)
                    word = (word << 8) | t[in[i + quint64(k)]];
                std::memcpy(out + i, &word, 8);
            }
#endif
            for (; i < nPlane; ++i)
                out[i] = t[in[i]];
        } else {
            for (quint64 i = 0; i < nPlane; ++i)
                out[i] = quantizeValue(double(code(valueAt(data, nBytes, size_t(i)))), double(nMin), double(nMax));
        }
    }
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nDepth = nDepth;
    m_nMinValue = nMin;
    m_nMaxValue = nMax;
    m_fQuantizeScale = float(255.0 / double(nMax - nMin));
    m_fVolumeSize[0] = float(nWidth) * m_fColumnPixelSpacing;
    m_fVolumeSize[1] = float(nDepth) * m_fSliceSpacing;
    m_fVolumeSize[2] = float(nHeight) * m_fRowPixelSpacing;
    SGroupElemInfo& frames = m_mapDataInfo[QStringLiteral("0028, 0008")];
    frames.strGroup = QStringLiteral("0028");
    frames.strElement = QStringLiteral("0008");
    frames.strName = QStringLiteral("NumberOfFrames");
    frames.strValue = QString::number(nDepth);
    return true;
}
