#include "dcmtk/config/osconfig.h"

#include "readers/CVolumeDicom.h"
#include "readers/VolumeAutoHist.h"

#include "readers/VolumeQuantize.h"

#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxdicom/image/CHXDcmImage.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hximage/CILImage.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"

#include <QFile>
#include <QLocale>
#include <QVector>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

/// The 16-bit data level that the active sequence window's CT calibration gives 3001 Hounsfield
/// units; 0 when no sequence window is active or its record holds no scaling range.
int boneLevelOfActiveSequence()
{
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    if (!pWindow || !pWindow->getIsSequenceWindow())
        return 0;
    C3DScene* pScene = pWindow->get3DScene();
    if (!pScene)
        return 0;
    float fValue = 0.0f;
    int nLevel = 0, nByte = 0, nStatus = 0;
    pScene->CTHUValueReverseToVoxelsConverter(3001, &fValue, &nLevel, &nByte, &nStatus);
    return nStatus >= 2 ? nLevel : 0;
}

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
    double point[3] = {0, 0, 0}; ///< Image Position (Patient)
    double position = 0;         ///< along the slice direction
    bool hasPosition = false;
    int bytes = 0;               ///< of one sample as the image class gives it
    /// A slice deeper than 16 bits among narrower ones, written on their scale (see ontoScale).
    bool rescaled = false;
    /// Its values do not fit that scale: the slice is written as zeros.
    bool blank = false;
};

/// The offset the image class adds to the stored values of \a image: half the range of its bits
/// stored for signed data (the smallest value becomes 0), 0 for unsigned data.
qint64 offsetOf(const CHXDcmImage& image)
{
    return image.isSigned() ? qint64(1) << (qBound(1, image.getActualDepth(), 32) - 1) : 0;
}

/// The offset of the 16-bit scale that samples of the signedness of \a image have: 2^15 for
/// signed values (as the image class gives a signed 16-bit slice), 0 for unsigned ones. Deeper
/// samples whose stored values that scale holds are read on it, as the same file stored in 16
/// bits is read.
qint64 sixteenBitOffset(const CHXDcmImage& image)
{
    return image.isSigned() ? qint64(1) << 15 : 0;
}

/// The \a n 32-bit samples at \a in, given with the offset \a nFrom, as samples of type T with
/// the offset \a nTo into \a out: each stored value keeps its value, and so looks as the same
/// stored value of a slice of that type does. False when one of them falls outside the type.
template <typename T>
bool ontoScale(const quint32* in, size_t n, qint64 nFrom, qint64 nTo, std::vector<T>& out)
{
    const qint64 nTop = std::numeric_limits<T>::max();
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const qint64 v = qint64(in[i]) - nFrom + nTo;
        if (v < 0 || v > nTop)
            return false;
        out[i] = T(v);
    }
    return true;
}

/// What becomes of samples deeper than 16 bits whose values the narrower scale cannot hold.
enum class Misfit {
    Blank, ///< a slice among narrower slices: it stays blank in its place, with a warning that names the file
    Quiet, ///< a series of deeper slices only, or a multi-frame file: it is read at their own depth instead
};

/// The samples of frame \a nFrame (from 1) of \a image, the file \a strFile, deeper than 16 bits,
/// on the scale of \a nBytes bytes (1 or 2) whose offset is \a nOffset: in \a narrow8 or
/// \a narrow16 by \a nBytes. Null when the scale cannot hold them, with a warning that names the
/// file for Misfit::Blank; null without one when the frame cannot be read (*\a pUnreadable is then
/// set).
const void* onNarrowerScale(CHXDcmImage& image, unsigned nFrame, const QString& strFile, int nBytes, qint64 nOffset,
                            std::vector<quint8>& narrow8, std::vector<quint16>& narrow16, bool* pUnreadable,
                            Misfit eMisfit = Misfit::Blank)
{
    *pUnreadable = false;
    const auto* in = static_cast<const quint32*>(image.get_data(nFrame));
    if (!in) {
        *pUnreadable = true;
        return nullptr;
    }
    const size_t n = size_t(image.getWidth()) * size_t(image.getHeight());
    const qint64 nFrom = offsetOf(image);
    const bool bFits = nBytes == 1 ? ontoScale(in, n, nFrom, nOffset, narrow8) : ontoScale(in, n, nFrom, nOffset, narrow16);
    if (!bFits) {
        if (eMisfit == Misfit::Quiet)
            return nullptr;
        postLogEntry(QStringLiteral("DICOM volume: the values of %1 do not fit the scale of the series' %2-bit slices - "
                                    "its slice is left blank.")
                         .arg(strFile)
                         .arg(8 * nBytes),
                     2, LogFallback::MessageHandler);
        return nullptr;
    }
    return nBytes == 1 ? static_cast<const void*>(narrow8.data()) : static_cast<const void*>(narrow16.data());
}

/// For a file the DICOM image class refuses, the text that ends the load; empty when the file is
/// only skipped (not DICOM, or refused for another reason). A DICOM image without its Columns or
/// Rows ends the load when it would be the first slice (\a bFirst); one whose samples hold more
/// than 32 bits ends it wherever it stands, as no slice of it can be read.
QString refusalText(const QString& path, bool bFirst)
{
    // The header only, read with the DICOM layer's size checks: a deflated data set can declare
    // values far longer than the file, which a plain read would allocate.
    bool bColumns = false, bRows = false;
    int nBits = 0;
    if (!CHXDcmImage::readSizeTags(path, &bColumns, &bRows, &nBits))
        return QString();
    if (!bColumns || !bRows) {
        if (!bFirst)
            return QString();
        return !bColumns ? QStringLiteral("Loading aborted. Unable to find Column information.")
                         : QStringLiteral("Loading aborted. Unable to find Row information.");
    }
    if (nBits > 32)
        return QStringLiteral("Unable to load volume. DICOM file not compatible.");
    return QString();
}

const char* const kScanAborted = "Loading of DICOM Datasets aborted.";
const char* const kLoadAborted = "Loading of DICOM frame data aborted.";

QString shortened(QString path)
{
    shortenFolderNameForDisplay(path);
    return path;
}

/// The normal of the image plane (row direction × column direction) of Image Orientation
/// (Patient) \a o.
std::array<double, 3> planeNormal(const QVector<double>& o)
{
    return {o[1] * o[5] - o[2] * o[4], o[2] * o[3] - o[0] * o[5], o[0] * o[4] - o[1] * o[3]};
}

/// The axis a direction runs along most: 0 (x), 1 (y) or 2 (z), the one of the largest absolute
/// component (z before y before x on a tie). The slices of a series lie across the axis of their
/// normal: sagittal pictures across x, coronal across y, axial across z, also when their cosines
/// carry rounding noise or the series is slightly oblique.
int dominantAxis(const std::array<double, 3>& d)
{
    int nAxis = 2;
    if (std::fabs(d[1]) > std::fabs(d[nAxis]))
        nAxis = 1;
    if (std::fabs(d[0]) > std::fabs(d[nAxis]))
        nAxis = 0;
    return nAxis;
}

/// \a d of unit length, turned so that it points up the axis it runs along most (0 when it has
/// no length): slices are ordered by ascending position along x, y or z whatever the sign of
/// their normal and the order of the files.
std::array<double, 3> ascendingDirection(std::array<double, 3> d)
{
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > 0))
        return {0, 0, 0};
    const double sign = d[size_t(dominantAxis(d))] < 0 ? -1.0 : 1.0;
    for (double& v : d)
        v *= sign / length;
    return d;
}

/// The axis from the orientation word of Image Type: sagittal 0, coronal 1, else axial 2.
int axisFromWord(const QString& word)
{
    if (word.contains(QLatin1String("SAGITTAL")))
        return 0;
    if (word.contains(QLatin1String("CORONAL")))
        return 1;
    return 2;
}

/// The nominal spacing between slices: Spacing Between Slices, else Slice Thickness, else \a fRow.
float nominalSliceSpacing(const CHXDcmImage& image, float fRow)
{
    double d = numbers(image.getTagValue("0018", "0088")).value(0, 0.0);
    if (!(d > 0))
        d = numbers(image.getTagValue("0018", "0050")).value(0, 0.0);
    return d > 0 ? float(d) : fRow;
}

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
    // Files of this system's own DICOM export go through the DICOM layer's own reader.
    if (isOwnExport(files.first()))
        return dicomHXLoad(files, nFirst, nLast);
    return dicomDCMTKLoad(files, nFirst, nLast);
}


volumesteps::SliceGeometry CVolumeDicom::geometry() const
{
    volumesteps::SliceGeometry g;
    g.nColumns = m_nColumns;
    g.nRows = m_nRows;
    g.fRowSpacing = m_fRowPixelSpacing;
    g.fColumnSpacing = m_fColumnPixelSpacing;
    g.fSliceSpacing = m_fSliceSpacing;
    g.fFactor = m_fResolutionFactor;
    g.nWidth = m_nWidth;
    g.nHeight = m_nHeight;
    return g;
}

bool CVolumeDicom::showVolumeInfoDialog(const QString& strFile, int nImages)
{
    volumesteps::SliceGeometry g = geometry();
    // The dialog names the series by its folder.
    const int nSlash = strFile.lastIndexOf(QLatin1Char('/'));
    if (!volumesteps::runVolumeInfoStep(m_pParentWidget, nSlash >= 0 ? strFile.left(nSlash) : strFile, nImages, g))
        return false;
    m_fRowPixelSpacing = g.fRowSpacing;
    m_fColumnPixelSpacing = g.fColumnSpacing;
    m_fSliceSpacing = g.fSliceSpacing;
    m_fResolutionFactor = g.fFactor;
    m_nWidth = g.nWidth;
    m_nHeight = g.nHeight;
    return true;
}

void CVolumeDicom::adjustVolumeDirectionBasedOnPatientPosition(int nAxis, const QString& strOrientation,
                                                               const QString& strPatientPosition)
{
    m_bFeetFirstFlipped = strPatientPosition.contains(QLatin1String("FF"));
    if (!m_bFeetFirstFlipped)
        return;
    // The whole direction turns round: negating only its component along the axis would, on an
    // oblique series, tilt it away from the slices' normal and shorten every gap between them.
    for (float& f : m_fSliceDirection)
        f = f == 0.0f ? 0.0f : -f;
    const auto number = [](float v) { return QString::number(double(v), 'g', QLocale::FloatingPointShortest); };
    postLogEntry(QStringLiteral("Original Position is Feet First (%1  %2  direction %3 %4 %5 alignmentAxis %6 ). "
                                "Helvix rotated and realigned view to Head First.")
                     .arg(strPatientPosition, strOrientation, number(m_fSliceDirection[0]), number(m_fSliceDirection[1]),
                          number(m_fSliceDirection[2]), QString::number(nAxis)),
                 1, LogFallback::MessageHandler);
}

void CVolumeDicom::measure(const void* data, quint64 nPlane, int nBytes, quint64& nMin, quint64& nMax,
                           std::vector<quint32>* pHistogram, int nShift) const
{
    const quint64 nTop = (quint64(1) << (8 * qBound(1, nBytes, 4))) - 1;
    const auto code = [&](quint64 v) { return m_bInverted ? nTop - v : v; };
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
        if (pHistogram)
            for (quint64 i = 0; i < nPlane; ++i)
                ++(*pHistogram)[size_t(code(in[i]))];
        return;
    }
    for (quint64 i = 0; i < nPlane; ++i) {
        const quint64 v = code(valueAt(data, nBytes, size_t(i)));
        nMin = std::min(nMin, v);
        nMax = std::max(nMax, v);
        if (pHistogram)
            ++(*pHistogram)[size_t(v >> nShift)];
    }
}

bool CVolumeDicom::dicomDCMTKLoad(const QStringList& files, int nFirst, int nLast)
{
    m_lstLoadedFiles.clear();
    m_bFeetFirstFlipped = false;
    m_fResolutionFactor = 1.0f;
    volumesteps::LoadProgress progress(QStringLiteral("Scanning through DICOM data..."));
    std::vector<Slice> slices;
    int nBits = 0, nBytes = 0, nAxis = 2;
    QVector<double> orientation;
    quint64 nMin = std::numeric_limits<quint64>::max(), nMax = 0;
    // Slices deeper than 16 bits are measured apart: they are put on a scale of at most 16 bits
    // once the scan is over (below); a series of them whose values that scale cannot hold makes
    // the volume at their own depth.
    int nDeepBits = 0;
    quint64 nDeepMin = std::numeric_limits<quint64>::max(), nDeepMax = 0;
    const int n = files.size();
    for (int i = 0; i < n; ++i) {
        const QString& path = files[i];
        if (!progress.step(i, n, shortened(path), QLatin1String(kScanAborted)))
            return false;
        const bool bFirst = slices.empty();
        auto image = std::make_unique<CHXDcmImage>();
        if (!image->LoadFromDICOMFile(path)) {
            const QString strRefusal = refusalText(path, bFirst);
            if (!strRefusal.isEmpty()) {
                progress.close();
                logError(strRefusal);
                return false;
            }
            logWarning(QStringLiteral("DICOM volume: %1 is not a readable DICOM image - skipped.").arg(path));
            continue;
        }
        if (!isMonochrome(image->getPhotometricInterpretation())) {
            if (bFirst) {
                progress.close();
                logError(QStringLiteral("DICOM file not compatible. Application supports only Monochrome1 and "
                                        "Monochrome2 type DICOM photometric interpretation."));
                return false;
            }
            logWarning(QStringLiteral("DICOM volume: %1 is not a grey-scale image - skipped.").arg(path));
            continue;
        }
        // Slices of one series may differ in their bits stored (12 and 16, say) and in the bytes
        // a sample takes: each is read at its own depth and the block is written from the widest
        // of up to 16 bits (deeper slices among them are put on its scale after the scan).
        if (!bFirst && (quint64(image->getHeight()) != m_nRows || quint64(image->getWidth()) != m_nColumns)) {
            logWarning(QStringLiteral("DICOM volume: %1 differs in size from the first image - skipped.").arg(path));
            continue;
        }
        // The range of the values as shown, unless the whole bit range is asked for; the file's
        // pixels go back at once so that a long series does not hold them all.
        const bool bDeep = image->getBytesPerSample() > 2;
        quint64 nSliceMin = bDeep ? nDeepMin : nMin, nSliceMax = bDeep ? nDeepMax : nMax;
        if (!m_bFullBitRange) {
            try {
                const void* data = image->get_data(1);
                if (!data) {
                    logWarning(QStringLiteral("DICOM volume: the pixels of %1 cannot be read - skipped.").arg(path));
                    continue;
                }
                if (bFirst)
                    m_bInverted = showsInverted(*image);
                measure(data, quint64(image->getWidth()) * quint64(image->getHeight()), image->getBytesPerSample(),
                        nSliceMin, nSliceMax, nullptr);
                image->releaseFrameBuffers();
            } catch (const std::exception&) {
                logError(QStringLiteral("Memory issue encountered -Unable to load DICOM data "));
                continue;
            }
        }
        if (bFirst) {
            m_nRows = quint64(image->getHeight());
            m_nColumns = quint64(image->getWidth());
            m_nWidth = m_nColumns;
            m_nHeight = m_nRows;
            m_strSliceOrientation = image->getTagValue("0008", "0008").split(QLatin1Char('\\')).value(2).trimmed();
            orientation = numbers(image->getTagValue("0020", "0037"));
            if (orientation.size() != 6)
                orientation.clear();
            nAxis = orientation.isEmpty() ? axisFromWord(m_strSliceOrientation) : dominantAxis(planeNormal(orientation));
            const QVector<double> spacing = numbers(image->getTagValue("0028", "0030"));
            m_fRowPixelSpacing = m_fColumnPixelSpacing = 0.1f;
            if (spacing.size() >= 2 && spacing[0] > 0 && spacing[1] > 0) {
                m_fRowPixelSpacing = float(spacing[0]);
                m_fColumnPixelSpacing = float(spacing[1]);
            }
            m_strManufacturer = image->getTagValue("0008", "0070");
            m_strPatientPosition = image->getTagValue("0018", "5100");
            m_mapDataInfo = image->getGroupElementInfo();
            if (m_bFullBitRange)
                m_bInverted = showsInverted(*image);
        }
        (bDeep ? nDeepMin : nMin) = nSliceMin;
        (bDeep ? nDeepMax : nMax) = nSliceMax;
        if (bDeep) {
            nDeepBits = std::max(nDeepBits, image->getActualDepth());
        } else {
            nBits = std::max(nBits, image->getActualDepth());
            nBytes = std::max(nBytes, image->getBytesPerSample());
        }
        Slice slice;
        slice.bytes = image->getBytesPerSample();
        const QVector<double> position = numbers(image->getTagValue("0020", "0032"));
        if (position.size() == 3) {
            std::copy(position.begin(), position.end(), slice.point);
            slice.hasPosition = true;
        }
        slice.path = path;
        slice.image = std::move(image);
        slices.push_back(std::move(slice));
    }
    // A Cancel while the last file was scanned ends the load as one before it does.
    if (!progress.check(QLatin1String(kScanAborted)))
        return false;
    if (slices.empty()) {
        progress.close();
        logError(QStringLiteral("Unable to load volume. DICOM not compatible."));
        return false;
    }
    // One accepted file of several frames is a volume of its own, whatever else the list held.
    if (slices.size() == 1 && slices.front().image->getFrameCount() >= 2) {
        const QString strFile = slices.front().path;
        slices.clear();
        progress.close();
        return multiframeDicomDCMTKLoad(strFile, nFirst, nLast);
    }
    // A slice deeper than 16 bits among narrower ones (a 32-bit slice in a 16-bit series, say)
    // is put on the scale of the widest of them: each stored value keeps its value and their
    // offset, so that it looks as the same value does in the other slices, and the range is
    // measured on it there. Measured at its own depth it would stretch the range over billions
    // and leave the rest of the series black. A slice that scale cannot hold stays blank in its
    // place.
    // A series of deeper slices only is put the same way on the 16-bit scale that a slice of its
    // signedness has (the offset 2^15 for signed values, 0 for unsigned ones), when every one of
    // its slices fits it: it is then read as the same series stored in 16 bits is, with its
    // volume, range and greys. At their own depth signed values come moved up by 2^31, a range
    // that the int controls of the palette cannot hold. When one slice does not fit, the series
    // is read at their depth.
    const bool bDeepOnly = nBytes == 0;
    qint64 nOffset = 0;
    if (bDeepOnly) {
        nBytes = 2;
        nBits = 16;
        nOffset = sixteenBitOffset(*slices.front().image);
    } else {
        const auto reference = std::find_if(slices.begin(), slices.end(), [&](const Slice& s) { return s.bytes == nBytes; });
        nOffset = reference != slices.end() ? offsetOf(*reference->image) : 0;
    }
    std::vector<quint8> narrow8;
    std::vector<quint16> narrow16;
    bool bOnScale = true;
    for (Slice& s : slices) {
        if (s.bytes <= 2)
            continue;
        bool bUnreadable = false;
        const void* data = onNarrowerScale(*s.image, 1, s.path, nBytes, nOffset, narrow8, narrow16, &bUnreadable,
                                           bDeepOnly ? Misfit::Quiet : Misfit::Blank);
        if (bUnreadable) {
            progress.close();
            logError(QStringLiteral("Unable to load volume data - the pixels of %1 cannot be read.").arg(s.path));
            return false;
        }
        s.image->releaseFrameBuffers();
        if (!data && bDeepOnly) {
            bOnScale = false;
            break;
        }
        s.rescaled = true;
        s.blank = !data;
        if (data && !m_bFullBitRange)
            measure(data, quint64(m_nColumns) * quint64(m_nRows), nBytes, nMin, nMax, nullptr);
    }
    if (!bOnScale) {
        // The volume is made at the depth of its slices, with the range measured there.
        for (Slice& s : slices)
            s.rescaled = false;
        nMin = nDeepMin;
        nMax = nDeepMax;
        nBits = nDeepBits;
        nBytes = 4;
    }

    // The slices are ordered by ascending position along the axis they lie across (the plane's
    // normal turned up that axis; without an orientation, the line through the first two
    // positions), so that the order does not depend on the listing. For a subject lying feet
    // first the direction is turned round (and every slice mirrored) so that the volume shows
    // it head first.
    std::array<double, 3> direction{0, 0, 0};
    if (!orientation.isEmpty()) {
        direction = ascendingDirection(planeNormal(orientation));
    } else {
        for (size_t i = 1; i < slices.size() && direction == std::array<double, 3>{0, 0, 0}; ++i)
            if (slices[0].hasPosition && slices[i].hasPosition)
                direction = ascendingDirection({slices[i].point[0] - slices[0].point[0],
                                                slices[i].point[1] - slices[0].point[1],
                                                slices[i].point[2] - slices[0].point[2]});
    }
    if (direction == std::array<double, 3>{0, 0, 0})
        direction[size_t(nAxis)] = 1;
    for (int k = 0; k < 3; ++k)
        m_fSliceDirection[k] = float(direction[size_t(k)]);
    adjustVolumeDirectionBasedOnPatientPosition(nAxis, m_strSliceOrientation, m_strPatientPosition);
    const double sign = m_bFeetFirstFlipped ? -1.0 : 1.0;
    for (Slice& s : slices)
        s.position = sign * (s.point[0] * direction[0] + s.point[1] * direction[1] + s.point[2] * direction[2]);

    const double nominal = double(nominalSliceSpacing(*slices.front().image, m_fRowPixelSpacing));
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
                progress.close();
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

    // The user confirms the spacings and, when the volume does not fit, lowers the resolution.
    const quint32 nDepth = quint32(slices.size());
    if (!showVolumeInfoDialog(slices.front().path, int(nDepth)))
        return false;

    if (m_bFullBitRange) {
        nMin = 0;
        nMax = (quint64(1) << qBound(1, nBits, 32)) - 1;
    }
    setGeometry(nMin, nMax, nDepth, nAxis);

    progress.setTitle(QStringLiteral("Loading DICOM frame data..."));
    // One frame is held at a time: the previous file's buffers go back before the next is read.
    // A slice of narrower samples than the block's is widened; shown inverted, it keeps the
    // values it shows at its own depth, which its range was measured on. A deeper slice among
    // narrower ones is put on their scale again; one that scale cannot hold is written as a
    // plane that shows 0.
    size_t nHeld = nDepth;
    std::vector<quint16> wide16;
    std::vector<quint32> wide32;
    const size_t nPlane = size_t(m_nColumns) * size_t(m_nRows);
    const quint64 nBlockTop = (quint64(1) << (8 * nBytes)) - 1;
    std::vector<quint8> blank8;
    std::vector<quint16> blank16;
    const auto blank = [&]() -> const void* {
        if (nBytes == 1) {
            blank8.assign(nPlane, m_bInverted ? quint8(nBlockTop) : 0);
            return blank8.data();
        }
        blank16.assign(nPlane, m_bInverted ? quint16(nBlockTop) : 0);
        return blank16.data();
    };
    auto frame = [&](size_t z) -> const void* {
        if (nHeld < nDepth && nHeld != z)
            slices[nHeld].image->releaseFrameBuffers();
        nHeld = z;
        Slice& slice = slices[z];
        if (slice.blank)
            return blank();
        bool bUnreadable = false;
        const void* data = slice.rescaled
                               ? onNarrowerScale(*slice.image, 1, slice.path, nBytes, nOffset, narrow8, narrow16, &bUnreadable)
                               : slice.image->get_data(1);
        if (slice.rescaled && !data && !bUnreadable)
            return blank();
        if (!data) {
            logError(QStringLiteral("Unable to load volume data - the pixels of %1 cannot be read.").arg(slice.path));
            return nullptr;
        }
        if (slice.rescaled)
            return data;
        const int nSliceBytes = slice.bytes;
        if (nSliceBytes >= nBytes)
            return data;
        const quint64 nShift = m_bInverted ? nBlockTop - ((quint64(1) << (8 * nSliceBytes)) - 1) : 0;
        if (nBytes == 2) {
            wide16.resize(nPlane);
            for (size_t i = 0; i < nPlane; ++i)
                wide16[i] = quint16(valueAt(data, nSliceBytes, i) + nShift);
            return wide16.data();
        }
        wide32.resize(nPlane);
        for (size_t i = 0; i < nPlane; ++i)
            wide32[i] = quint32(valueAt(data, nSliceBytes, i) + nShift);
        return wide32.data();
    };
    const auto activity = [&](size_t z) { return shortened(slices[z].path); };
    if (!writeVolume(frame, nDepth, nBytes, nAxis, progress, activity, QLatin1String(kLoadAborted)))
        return false;
    for (const Slice& s : slices)
        m_lstLoadedFiles.append(s.path);
    return true;
}

bool CVolumeDicom::multiframeDicomDCMTKLoad(const QString& file, int nFirst, int nLast)
{
    m_lstLoadedFiles.clear();
    m_bFeetFirstFlipped = false;
    m_fResolutionFactor = 1.0f;
    if (file.isEmpty())
        return false;
    CHXDcmImage image;
    if (!image.LoadFromDICOMFile(file)) {
        const QString strRefusal = refusalText(file, true);
        logError(strRefusal.isEmpty() ? QStringLiteral("Unable to load volume. DICOM file not compatible.") : strRefusal);
        return false;
    }
    if (!isMonochrome(image.getPhotometricInterpretation())) {
        logError(QStringLiteral("DICOM file not compatible. Application supports only Monochrome1 and Monochrome2 type "
                                "DICOM photometric interpretation."));
        return false;
    }
    const int nFrames = image.getFrameCount();
    if (nFrames <= 0) {
        logError(QStringLiteral("Loading aborted. Unable to find number of frames."));
        return false;
    }
    if (!volumesteps::resolveFrameRange(nFrames, nFirst, nLast))
        return false;
    const quint32 nDepth = quint32(nLast - nFirst + 1);
    const QVector<double> spacing = numbers(image.getTagValue("0028", "0030"));
    m_fRowPixelSpacing = m_fColumnPixelSpacing = 0.1f;
    if (spacing.size() >= 2 && spacing[0] > 0 && spacing[1] > 0) {
        m_fRowPixelSpacing = float(spacing[0]);
        m_fColumnPixelSpacing = float(spacing[1]);
    }
    m_fSliceSpacing = nominalSliceSpacing(image, m_fRowPixelSpacing);
    m_strManufacturer = image.getTagValue("0008", "0070");
    m_strPatientPosition = image.getTagValue("0018", "5100");
    m_strSliceOrientation = image.getTagValue("0008", "0008").split(QLatin1Char('\\')).value(2).trimmed();
    m_mapDataInfo = image.getGroupElementInfo();
    m_bInverted = showsInverted(image);
    m_nColumns = quint64(image.getWidth());
    m_nRows = quint64(image.getHeight());
    m_nWidth = m_nColumns;
    m_nHeight = m_nRows;

    // The axis the frames lie across: from Image Orientation (Patient), else from the component of
    // the first position that Slice Location matches (axial when it matches none or is absent).
    int nAxis = 2;
    const QVector<double> orientation = numbers(image.getTagValue("0020", "0037"));
    const QVector<double> first = numbers(image.getTagValue("0020", "0032"));
    const QVector<double> location = numbers(image.getTagValue("0020", "1041"));
    m_fSliceLocation = float(location.value(0, 0.0));
    if (orientation.size() == 6) {
        nAxis = dominantAxis(planeNormal(orientation));
    } else if (location.size() == 1) {
        const double l = location[0];
        if (l == first.value(0, 0.0))
            nAxis = 0;
        else if (l == first.value(1, 0.0))
            nAxis = 1;
    }
    for (int k = 0; k < 3; ++k)
        m_fSliceDirection[k] = k == nAxis ? 1.0f : 0.0f;
    adjustVolumeDirectionBasedOnPatientPosition(nAxis, m_strSliceOrientation, m_strPatientPosition);

    if (!showVolumeInfoDialog(file, int(nDepth)))
        return false;

    volumesteps::LoadProgress progress(QStringLiteral("Scanning through DICOM data..."));
    // Samples deeper than 16 bits are taken on the 16-bit scale of their signedness (the offset
    // 2^15 for signed values, 0 for unsigned ones) when every stored value of the chosen frames
    // fits it, as a series of such slices is: the file is then read as the same file stored in
    // 16 bits, with its range, its histogram, its upper limit and its greys. At their own depth
    // signed values come moved up by 2^31, a range that the int controls of the palette cannot
    // hold. When a frame does not fit, the file is read at its own depth.
    bool bOnScale = image.getBytesPerSample() > 2;
    const qint64 nOffset = sixteenBitOffset(image);
    std::vector<quint8> narrow8;
    std::vector<quint16> narrow16;
    const auto bytes = [&] { return bOnScale ? 2 : image.getBytesPerSample(); };
    const auto depth = [&] { return bOnScale ? 16 : image.getActualDepth(); };
    // Feet first, the frames are written from the last, as a series' slices are taken along the
    // turned direction: with the mirrored frames the subject is turned round, not reflected.
    // While the frames are validated a frame off the 16-bit scale only sets bMisfit.
    bool bValidating = true, bMisfit = false;
    auto frame = [&](size_t k) -> const void* {
        const size_t z = m_bFeetFirstFlipped ? nDepth - 1 - k : k;
        const unsigned nFrame = unsigned(nFirst) + unsigned(z) + 1;
        bool bUnreadable = false;
        const void* data = bOnScale ? onNarrowerScale(image, nFrame, file, 2, nOffset, narrow8, narrow16, &bUnreadable,
                                                      Misfit::Quiet)
                                    : image.get_data(nFrame);
        bMisfit = bOnScale && !data && !bUnreadable;
        if (!data && !(bMisfit && bValidating))
            logError(QStringLiteral("Unable to load volume data - frame %1 cannot be read.").arg(nFrame));
        return data;
    };
    // The range over the chosen frames, and their histogram for the automatic upper limit: one
    // counter per 16-bit level; deeper samples are counted by their top 16 bits. Samples taken on
    // the 16-bit scale are validated with the whole bit range too, to know that they fit it; a
    // frame that does not starts the pass again at their own depth.
    quint64 nMin = std::numeric_limits<quint64>::max(), nMax = 0;
    std::vector<quint32> histogram(m_bFullBitRange ? 0 : size_t(1) << 16, 0u);
    enum class Pass { Done, OffScale, Failed };
    const auto validate = [&]() {
        nMin = std::numeric_limits<quint64>::max();
        nMax = 0;
        std::fill(histogram.begin(), histogram.end(), 0u);
        if (m_bFullBitRange && !bOnScale)
            return Pass::Done;
        for (quint32 k = 0; k < nDepth; ++k) {
            if (!progress.step(int(k), int(nDepth), QStringLiteral("Validating Frame %1").arg(k + 1),
                               QLatin1String(kScanAborted)))
                return Pass::Failed;
            const void* data = frame(k);
            if (!data)
                return bMisfit ? Pass::OffScale : Pass::Failed;
            if (!m_bFullBitRange)
                measure(data, m_nColumns * m_nRows, bytes(), nMin, nMax, &histogram, std::max(0, depth() - 16));
        }
        return Pass::Done;
    };
    Pass pass = validate();
    if (pass == Pass::OffScale) {
        bOnScale = false;
        pass = validate();
    }
    if (pass != Pass::Done)
        return false;
    bValidating = false;
    const int nShift = std::max(0, depth() - 16);
    if (m_bFullBitRange) {
        nMin = 0;
        nMax = (quint64(1) << qBound(1, depth(), 32)) - 1;
    } else {
        // The upper limit leaves out the brightest 0.15 % (metal, say) with a margin, unless the
        // active sequence's CT calibration puts 3001 HU (the densest bone) higher: then the range
        // reaches up to that level. A preferred "Metal" target keeps the measured range.
        S3DViewSettings settings;
        CHXPreference::get3DViewPreferences(settings);
        quint32* pCounts = histogram.data();
        int nLow = 0, nHigh = 0;
        if (settings.m_strCTTargetType != QLatin1String("Metal") &&
            AutoHist(65535, pCounts, 0.0f, 0.15f, 35.0f, nLow, nHigh) == 0) {
            // The last value of the upper bin.
            const quint64 nLimit = ((quint64(nHigh) + 1) << nShift) - 1;
            const int nBone = boneLevelOfActiveSequence();
            if (nBone > 0 && quint64(nBone) > nLimit) {
                if (quint64(nBone) < nMax)
                    nMax = quint64(nBone);
            } else {
                nMax = nLimit;
            }
        }
    }
    histogram = std::vector<quint32>();
    const int nBytes = bytes();
    setGeometry(nMin, nMax, nDepth, nAxis);
    return writeFrames(frame, nDepth, nBytes, nAxis, progress, file);
}

bool CVolumeDicom::writeFrames(const std::function<const void*(size_t)>& frame, quint32 nDepth, int nBytes, int nAxis,
                               volumesteps::LoadProgress& progress, const QString& file)
{
    const auto activity = [](size_t z) { return QStringLiteral("Loading Frame %1").arg(z + 1); };
    if (!writeVolume(frame, nDepth, nBytes, nAxis, progress, activity, QLatin1String(kScanAborted)))
        return false;
    m_lstLoadedFiles.append(file);
    return true;
}

void CVolumeDicom::setGeometry(quint64 nMin, quint64 nMax, quint32 nDepth, int nAxis)
{
    m_nMinValue = nMin;
    m_nMaxValue = nMax > nMin ? nMax : nMin + 1;
    m_fQuantizeScale = float(255.0 / double(m_nMaxValue - m_nMinValue));
    const volumesteps::SliceGeometry g = geometry();
    const float C = g.physicalWidth(), R = g.physicalHeight(), S = float(nDepth) * m_fSliceSpacing;
    // Element 0 goes with the width, element 1 with the depth and element 2 with the height of
    // the block as the placement leaves it.
    const float axial[3] = {C, R, S}, coronal[3] = {C, S, R}, sagittal[3] = {S, C, R};
    const float* size = nAxis == 0 ? sagittal : nAxis == 1 ? coronal : axial;
    std::copy(size, size + 3, m_fVolumeSize);
    SGroupElemInfo& frames = m_mapDataInfo[QStringLiteral("0028, 0008")];
    frames.strGroup = QStringLiteral("0028");
    frames.strElement = QStringLiteral("0008");
    frames.strName = QStringLiteral("NumberOfFrames");
    frames.strValue = QString::number(nDepth);
}

bool CVolumeDicom::writeVolume(const std::function<const void*(size_t)>& frame, quint32 nDepth, int nBytes, int nAxis,
                               volumesteps::LoadProgress& progress, const std::function<QString(size_t)>& activity,
                               const QString& strAbort, int nProgressOf)
{
    const volumesteps::SliceGeometry g = geometry();
    const quint64 W = g.nWidth, H = g.nHeight, D = nDepth;
    releaseBuffer();
    m_pVolumeBuffer = new (std::nothrow) unsigned char[size_t(W * H * D)]();
    if (!m_pVolumeBuffer) {
        progress.close();
        logError(QStringLiteral("Very low memory encountered - unable to load volume data."));
        return false;
    }
    // Every value an 8- or 16-bit sample can show, quantised once; deeper samples are quantised
    // one by one. The zeros of a reduced slice's margin lie below the range and give 0.
    std::vector<unsigned char> table(nBytes <= 2 ? size_t(1) << (8 * nBytes) : 0);
    for (size_t v = 0; v < table.size(); ++v)
        table[v] = quantizeValue(double(v), double(m_nMinValue), double(m_nMaxValue));
    const double dMin = double(m_nMinValue), dMax = double(m_nMaxValue);
    const auto quantized = [&](quint64 v) {
        return nBytes <= 2 ? table[size_t(v)] : quantizeValue(double(v), dMin, dMax);
    };
    const quint64 nTop = (quint64(1) << (8 * nBytes)) - 1;
    const quint64 nPlane = m_nColumns * m_nRows;
    const auto fail = [this](const QString& text) {
        if (!text.isEmpty())
            logError(text);
        releaseBuffer();
        return false;
    };
    for (quint64 k = 0; k < D; ++k) {
        if (!progress.step(int(k), nProgressOf > 0 ? nProgressOf : int(D), activity(size_t(k)), strAbort))
            return fail(QString());
        const void* data = frame(size_t(k));
        if (!data) {
            progress.close();
            return fail(QString());
        }
        // The slice as shown (complemented when inverted), then mirrored, reduced and flipped;
        // a slice that needs none of these is quantised straight from the file's pixels.
        const bool bTransform = m_bFeetFirstFlipped || g.fFactor != 1.0f || nAxis != 2;
        CILImage image;
        if (bTransform) {
            // Samples deeper than 16 bits go into an image of 64-bit integers.
            const HXSDataTypes type = nBytes == 1 ? HXS_DT_UINT8 : nBytes == 2 ? HXS_DT_UINT16 : HXS_DT_INT64;
            if (!image.InitWithType(type, long(m_nColumns), long(m_nRows))) {
                progress.close();
                return fail(QStringLiteral("Unable to allocate memory for the contents of the volume file."));
            }
            for (quint64 i = 0; i < nPlane; ++i) {
                const quint64 v = valueAt(data, nBytes, size_t(i));
                const quint64 shown = m_bInverted ? nTop - v : v;
                if (nBytes == 1)
                    static_cast<quint8*>(image.get_data())[i] = quint8(shown);
                else if (nBytes == 2)
                    static_cast<quint16*>(image.get_data())[i] = quint16(shown);
                else
                    static_cast<qint64*>(image.get_data())[i] = qint64(shown);
            }
            if (!volumesteps::prepareSlice(image, g, m_bFeetFirstFlipped, nAxis != 2)) {
                progress.close();
                return fail(QStringLiteral("Unable to allocate memory for the contents of the volume file."));
            }
        }
        const void* pixels = bTransform ? image.get_data() : data;
        const bool bComplement = !bTransform && m_bInverted;
        const auto place = [&](const auto* in) {
            for (quint64 r = 0; r < H; ++r, in += W) {
                // Axial and coronal rows are contiguous in the block; sagittal rows run along z.
                if (nAxis == 0) {
                    unsigned char* out = m_pVolumeBuffer + k + r * D;
                    for (quint64 c = 0; c < W; ++c)
                        out[c * H * D] = quantized(bComplement ? nTop - quint64(in[c]) : quint64(in[c]));
                    continue;
                }
                unsigned char* out = nAxis == 1 ? m_pVolumeBuffer + (D - 1 - k) * W * H + r * W
                                                : m_pVolumeBuffer + k * W + (H - 1 - r) * W * D;
                for (quint64 c = 0; c < W; ++c)
                    out[c] = quantized(bComplement ? nTop - quint64(in[c]) : quint64(in[c]));
            }
        };
        if (nBytes == 1)
            place(static_cast<const quint8*>(pixels));
        else if (nBytes == 2)
            place(static_cast<const quint16*>(pixels));
        else if (bTransform)
            place(static_cast<const qint64*>(pixels));
        else
            place(static_cast<const quint32*>(pixels));
    }
    // The block's dimensions as the placement leaves them.
    m_nWidth = nAxis == 0 ? D : W;
    m_nHeight = nAxis == 2 ? D : H;
    m_nDepth = quint32(nAxis == 0 ? W : nAxis == 2 ? H : D);
    return true;
}
