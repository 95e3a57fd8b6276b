/*
 * Loads a raw voxel file into one block of 8-bit voxels, with its sizes and a few named entries
 * for the caller. The layout comes from the file's header, is put into the information dialog and
 * is read back from there, so header values and user input take the same path. The file is then
 * read twice, one image in memory at a time: the first pass finds the smallest and largest value
 * of the whole volume, the second resamples each image if asked and scales it to 0 to 255. Both
 * passes share the lambdas for reading and for progress, and the second needs the range, scale and
 * buffer that are set between them.
 */
#include "readers/CVolumeRaw.h"

#include "dialogs/CVolumeInfoDialog.h"
#include "readers/RawVolumeHeader.h"

#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/widgets/CHXSProgressBar.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

void logText(const QString& text, int nType)
{
    postLogEntry(text, nType, LogFallback::MessageHandler);
}

/// The progress dialog of the two passes, closed and freed on every way out.
struct ProgressDialog {
    std::unique_ptr<CHXSProgressBar> p = std::make_unique<CHXSProgressBar>(nullptr, nullptr, true, Qt::WindowFlags());
    ~ProgressDialog()
    {
        if (p)
            p->close();
    }
};

/// The normal cursor while the user is asked about the volume: the caller's wait cursor goes for
/// the volume information dialog and comes back once the questions are over, on every way out.
struct NormalCursorWhileAsking {
    // Without an override cursor there is nothing to put aside, and the flag then keeps `end()`
    // from setting a wait cursor the caller never had.
    NormalCursorWhileAsking() : bWaitTaken(QApplication::overrideCursor() != nullptr)
    {
        if (bWaitTaken)
            CHXUtilityFns::restoreCursor();
    }
    ~NormalCursorWhileAsking() { end(); }
    NormalCursorWhileAsking(const NormalCursorWhileAsking&) = delete;
    NormalCursorWhileAsking& operator=(const NormalCursorWhileAsking&) = delete;
    // Clearing the flag makes a second call do nothing, so the destructor can follow an explicit
    // `end()` without setting the wait cursor twice.
    void end()
    {
        if (bWaitTaken)
            CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
        bWaitTaken = false;
    }
    bool bWaitTaken;
};

} // namespace

CVolumeRaw::CVolumeRaw(QWidget* pParent) : m_pParentWidget(pParent) {}

CVolumeRaw::~CVolumeRaw()
{
    // The object owns the block that callers read through the public pointer, so that pointer is
    // valid no longer than the reader or its next load.
    delete[] m_pVolumeBuffer;
}

void CVolumeRaw::addGroupElementValue(const QString& strName, const QString& strValue)
{
    SGroupElemInfo info;
    info.strName = strName;
    info.strValue = strValue;
    m_mapDataInfo.insert(strName, info);
}

// Members are filled in as the steps go by, so a load that returns false can leave new sizes,
// entries or a partly written buffer behind. Only a return of true makes them a volume.
bool CVolumeRaw::loadImages(const char* pszPath)
{
    const QString strPath = QFile::decodeName(pszPath ? pszPath : "");
    NormalCursorWhileAsking oCursor;
    CVolumeInfoDialog dialog(m_pParentWidget, "Volume File Information", true, Qt::WindowFlags());

    // The header, read as bytes: its length is the bytes the file holds before the voxels.
    SRawVolumeHeader header;
    if (QFileInfo::exists(strPath)) {
        QFile oFile(strPath);
        if (!oFile.open(QIODevice::ReadOnly)) {
            logText(QStringLiteral("Unable to open the selected volume file."), 16);
            return false;
        }
        header = readRawVolumeHeader(oFile);
    }
    // Values beyond what the dialog can hold are refused, not cut to fit.
    if (header.bHasVolumeSize && !rawVolumeSizeInBounds(header)) {
        logText(QStringLiteral("Unable to load volume. The volume size %1 x %2 x %3 in the header is outside 1 to 1024.")
                    .arg(header.nWidth)
                    .arg(header.nHeight)
                    .arg(header.nImages),
                3);
        return false;
    }
    if (header.nOffset > kMaxRawHeader) {
        logText(QStringLiteral("Unable to load volume. The header is longer than %1 bytes.").arg(kMaxRawHeader), 3);
        return false;
    }

    // A header that gives the whole layout is held to the file's length before anything is asked,
    // read or allocated.
    if (header.bHasVolumeSize && header.bHasVoxelSize) {
        // The size and header limits above come first, because this sum is built from those
        // numbers.
        const qint64 nNeeded = header.nOffset + rawVolumeBytes(header);
        if (QFileInfo(strPath).size() < nNeeded) {
            logText(QStringLiteral("Unable to load volume. Insufficient volume data."), 3);
            return false;
        }
    }

    dialog.setFileName(strPath);
    dialog.setVolumeDataType(header.strVoxelSize);
    dialog.setVolumeWidth(header.nWidth);
    dialog.setVolumeHeight(header.nHeight);
    dialog.setNumberOfImages(header.nImages);
    dialog.setHeaderOffset(static_cast<unsigned long>(header.nOffset));
    dialog.setSignedStatus(header.bSigned ? Qt::Checked : Qt::Unchecked);
    dialog.setRowPixelSpacing(header.fRowSpacing);
    dialog.setColmPixelSpacing(header.fColumnSpacing);
    dialog.setSliceSpacing(header.fSliceSpacing);
    dialog.setSliceResolution(100);
    dialog.m_pSubjectOrientationGroup->setEnabled(false);
    // What the header states is locked, so the user can fill gaps but not contradict the file.
    // Size, voxel type, sign and offset are locked separately, since a header may give some and
    // not others.
    if (header.bHasVolumeSize) {
        dialog.m_pWidth->setEnabled(false);
        dialog.m_pHeight->setEnabled(false);
        dialog.m_pNumberOfImages->setEnabled(false);
    }
    dialog.m_pDataType->setEnabled(!header.bHasVoxelSize);
    dialog.m_pSigned->setEnabled(!header.bHasFormat);
    dialog.m_pHeaderOffset->setEnabled(header.nOffset == 0);

    const bool bFits = dialog.updateMemoryStatus();
    // The dialog is shown only if the header leaves something open or the memory check fails.
    // Otherwise it stays hidden, and the values set above are read back from it unchanged, with
    // the slice resolution at 100.
    if (!(header.bHasFormat && header.bHasVoxelSize && header.bHasVolumeSize && bFits)) {
        dialog.exec();
        if (dialog.result() != QDialog::Accepted) {
            logText(QStringLiteral("Open Volume action canceled by user."), 16);
            return false;
        }
        // Accepting the dialog is not enough: the values may have been changed in it, so the
        // memory status is asked again.
        if (!dialog.memoryStatus()) {
            logText(QStringLiteral("Volume loading aborted. Low memory encountered."), 3);
            return false;
        }
    }
    oCursor.end();

    const float fSliceSpacing = dialog.sliceSpacing(), fRowSpacing = dialog.rowPixelSpacing(),
                fColumnSpacing = dialog.colmPixelSpacing();
    m_nColumns = quint64(dialog.volumeWidth());
    m_nRows = quint64(dialog.volumeHeight());
    m_nDepth = quint32(dialog.numberOfImages());
    const qint64 nOffset = qint64(dialog.headerOffset());
    const bool b16 = dialog.volumeDataType() == 16;
    const bool bSigned = dialog.isSigned();
    m_fResolutionFactor = float(dialog.sliceResolution()) / 100.0f;

    addGroupElementValue(QStringLiteral("PixelSpacing"),
                         QStringLiteral("%1, %2").arg(double(fColumnSpacing)).arg(double(fRowSpacing)));
    addGroupElementValue(QStringLiteral("NumberOfFrames"), QString::number(m_nDepth));
    addGroupElementValue(QStringLiteral("Rows"), QString::number(m_nRows));
    addGroupElementValue(QStringLiteral("Columns"), QString::number(m_nColumns));
    addGroupElementValue(QStringLiteral("SpacingBetweenSlices"), QStringLiteral("%1").arg(double(fSliceSpacing)));

    // The output slice size and the resampled image size within it.
    int nW = int(m_nColumns), nH = int(m_nRows);
    // Neither side of the resampled image may fall below 64, so the factor is raised until the
    // shorter side is exactly 64. With 512 columns and 256 rows at 20 percent, the rows would come
    // to 51; the factor becomes 64 / 256 = 0.25 and the image 128 x 64.
    if (m_fResolutionFactor != 1.0f) {
        volumeinfo::reducedSize(int(m_nColumns), int(m_nRows), dialog.sliceResolution(), nW, nH);
        if (std::lround(double(m_fResolutionFactor) * double(m_nRows)) < 64 ||
            std::lround(double(m_fResolutionFactor) * double(m_nColumns)) < 64)
            m_fResolutionFactor = m_nRows < m_nColumns ? 64.0f / float(m_nRows) : 64.0f / float(m_nColumns);
    }
    m_nWidth = quint64(nW);
    m_nHeight = quint64(nH);
    const int nScaledW = int(std::lround(double(m_nColumns) * double(m_fResolutionFactor)));
    const int nScaledH = int(std::lround(double(m_nRows) * double(m_fResolutionFactor)));

    // A file shorter than the layout says cannot be the volume: nothing is read or allocated for it.
    const qint64 nVolumeBytes = qint64(m_nColumns * m_nRows) * qint64(m_nDepth) * (b16 ? 2 : 1);
    if (QFileInfo(strPath).size() < nOffset + nVolumeBytes) {
        logText(QStringLiteral("Unable to load volume. Insufficient volume data."), 3);
        return false;
    }

    ProgressDialog progress;
    progress.p->initDialog();
    progress.p->setWindowTitle(QStringLiteral("Scanning through Volume data..."));
    progress.p->setModal(true);
    progress.p->show();
    QFile oData(strPath);
    if (!oData.open(QIODevice::ReadOnly)) {
        logText(QStringLiteral("Unable to read the selected volume file."), 16);
        return false;
    }

    // Signed voxels move by one fixed offset for the whole file (half the range), so the
    // images keep their relation to each other.
    const quint64 nPixels = m_nColumns * m_nRows;
    const qint64 nImageBytes = qint64(nPixels) * (b16 ? 2 : 1);
    std::vector<char> raw(static_cast<size_t>(nImageBytes));
    CILImage image;
    // An image read whole, one the file ends inside, or one the image object cannot be set up for
    // (no memory left).
    enum class Read { Whole, Short, NoImage };
    const QString strLowMemory = QStringLiteral("Very low memory encountered - unable to load volume data.");
    const auto readImage = [&](bool bCheck) {
        const qint64 n = oData.read(raw.data(), nImageBytes);
        // The first pass fails on an incomplete image. The second fills the rest with zero bytes
        // instead, and since `read` returns -1 on an error, the count is raised to 0 before it is
        // used as a position.
        if (bCheck && n != nImageBytes)
            return Read::Short;
        if (n < nImageBytes)
            std::memset(raw.data() + std::max<qint64>(n, 0), 0, size_t(nImageBytes - std::max<qint64>(n, 0)));
        // Set up again for each image, because the second pass changes the size of the same object
        // when it resamples.
        if (!image.InitWithType(b16 ? HXS_DT_UINT16 : HXS_DT_UINT8, long(m_nColumns), long(m_nRows)))
            return Read::NoImage;
        if (b16) {
            auto* out = static_cast<quint16*>(image.get_data());
            for (quint64 i = 0; i < nPixels; ++i) {
                quint16 v;
                std::memcpy(&v, raw.data() + 2 * i, 2);
                // The shift keeps the order of signed values in an unsigned type: -32768 becomes
                // 0, 0 becomes 32768 and 32767 becomes 65535. The range found in the first pass is
                // therefore one of shifted values.
                out[i] = bSigned ? quint16(int(qint16(v)) + 32768) : v;
            }
        } else {
            auto* out = static_cast<quint8*>(image.get_data());
            for (quint64 i = 0; i < nPixels; ++i)
                out[i] = bSigned ? quint8(int(qint8(raw[i])) + 128) : quint8(raw[i]);
        }
        return Read::Whole;
    };
    const auto step = [&](quint32 n) {
        // Closing the dialog is how the user cancels. The close is handled in `processEvents`
        // below and noticed at the next call, so the image in between is still processed.
        if (!progress.p->isVisible()) {
            logText(QStringLiteral("Loading of volume data aborted."), 3);
            return false;
        }
        progress.p->setActivityText(QStringLiteral("Frame %1").arg(n + 1));
        progress.p->setProgress(int(float(n) * 100.0f / float(m_nDepth)));
        hxtoolkit::processEvents();
        return true;
    };

    oData.seek(nOffset);
    m_nMinValue = 64000;
    m_nMaxValue = 0;
    for (quint32 n = 0; n < m_nDepth; ++n) {
        if (!step(n))
            return false;
        const Read eRead = readImage(true);
        if (eRead != Read::Whole) {
            logText(eRead == Read::Short ? QStringLiteral("Unable to load volume. Insufficient volume data.") : strLowMemory, 3);
            return false;
        }
        // The statistics are refreshed before they are read, as the pixels were written straight
        // into the image's memory. One range for all images gives equal voxels the same grey in
        // every slice.
        image.RefreshImageStats();
        m_nMinValue = std::min<quint64>(m_nMinValue, quint64(image.getMin()));
        m_nMaxValue = std::max<quint64>(m_nMaxValue, quint64(image.getMax()));
    }

    delete[] m_pVolumeBuffer;
    const quint64 nSlice = m_nWidth * m_nHeight;
    // The old block is gone by now, and a failed allocation stores null here, so the destructor
    // never frees it twice.
    m_pVolumeBuffer = new (std::nothrow) unsigned char[size_t(nSlice * m_nDepth)];
    if (!m_pVolumeBuffer) {
        logText(strLowMemory, 3);
        return false;
    }
    std::memset(m_pVolumeBuffer, 0, size_t(nSlice * m_nDepth));
    // Keeps the division below from being by zero. If every voxel is 7, the range becomes 7 to 8
    // and all voxels end up as 0.
    if (m_nMaxValue <= m_nMinValue)
        m_nMaxValue = m_nMinValue + 1;
    m_fQuantizeScale = 255.0f / float(m_nMaxValue - m_nMinValue);

    // The order is width, stack, image rows: the slices lie along the second axis.
    m_fVolumeSize[0] = fColumnSpacing * float(m_nColumns);
    m_fVolumeSize[1] = fSliceSpacing * float(m_nDepth);
    m_fVolumeSize[2] = fRowSpacing * float(m_nRows);
    if (m_fResolutionFactor != 1.0f && nScaledW > 0 && nScaledH > 0) {
        // The output slice can differ in size from the resampled image, and the extent follows at
        // the same voxel spacing. An extent of 256 over 128 resampled columns is 2 per column, so
        // a slice 160 wide gets 256 + 32 x 2 = 320.
        m_fVolumeSize[0] += float(qint64(m_nWidth) - nScaledW) * m_fVolumeSize[0] / float(nScaledW);
        m_fVolumeSize[2] += float(qint64(m_nHeight) - nScaledH) * m_fVolumeSize[2] / float(nScaledH);
    }

    // The first pass left the file position behind the last image, so the second has to return to
    // the first voxel.
    oData.seek(nOffset);
    progress.p->setWindowTitle(QStringLiteral("Loading volume data..."));
    for (quint32 n = 0; n < m_nDepth; ++n) {
        if (!step(n))
            return false;
        if (readImage(false) != Read::Whole) {
            logText(strLowMemory, 3);
            return false;
        }
        if (m_fResolutionFactor != 1.0f) {
            image.downSample(nScaledW, nScaledH, IL_RESAMPLE_BILINEAR);
            if (quint64(nScaledW) != m_nWidth || quint64(nScaledH) != m_nHeight)
                image.resize(long(m_nWidth), long(m_nHeight), 0);
        }
        unsigned char* out = m_pVolumeBuffer + size_t(n) * nSlice;
        // The second limit keeps the read inside the image if it has fewer pixels than the slice;
        // the voxels left over stay 0 from the `memset`.
        for (quint64 i = 0; i < nSlice && i < quint64(image.getWidth()) * quint64(image.getHeight()); ++i) {
            const double s = b16 ? double(static_cast<const quint16*>(image.get_data())[i])
                                 : double(static_cast<const quint8*>(image.get_data())[i]);
            // Such values can appear if the file changed between the passes or its missing end was
            // filled with zeros. The difference would be negative, which does not convert reliably
            // to an unsigned byte, so the voxel stays 0.
            if (s < double(m_nMinValue))
                continue;
            // Adding 0.5 makes the cut to a whole number round to the nearest. With a range of 100
            // to 1120 the scale is 0.25: 700 gives 150.5 and is stored as 150, while 1120 gives
            // 255.5 and is held at 255.
            const float q = float(s - double(m_nMinValue)) * m_fQuantizeScale + 0.5f;
            out[i] = static_cast<unsigned char>(std::min(255.0f, q));
        }
    }
    return true;
}
