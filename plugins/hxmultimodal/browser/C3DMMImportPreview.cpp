// The volume import dialog's preview side: whether the current entry can be loaded, its first
// frame, any frame of it in the preview view, the automatic preview, and the start and end frame
// kept consistent between the spin boxes, the span slider and the frame slider.

#include "browser/C3DMMImportDialog.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/views/HXSSimpleImageView.h"
#include "hxdicom/image/CHXDcmImage.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QFile>
#include <QFileInfo>
#include <QTimerEvent>

#include <cstring>
#include <vector>

namespace {

constexpr ESTATUS kNotCompatible = HXS_NOT_SUPPORTED;
constexpr ESTATUS kNotReadable = HXS_NO_READ_PERMISSION;

// Failures go to the log, not to a message box, since this side runs on each frame step and a
// missing file would otherwise interrupt a playing preview over and over.
void logError(const QString& strText)
{
    postLogEntry(strText, 3, LogFallback::MessageHandler);
}

bool isRawPath(const QString& strPath)
{
    return strPath.contains(QLatin1String(".raw"), Qt::CaseInsensitive) ||
           strPath.contains(QLatin1String(".vox"), Qt::CaseInsensitive);
}

} // namespace

// Holds for an empty file list too: `value(0)` then gives an empty name where an index would run
// out of bounds.
QString C3DMMImportDialog::firstFilePath() const
{
    return m_strFolderPathToData + QLatin1Char('/') + m_lstDataFiles.value(0);
}

// Picks one of three loaders and leaves behind the flags, frame count and image that
// `onFrameChanged` later works from. An unreadable first file ends it before any loader runs, so
// that case is told apart from an unsupported format.
ESTATUS C3DMMImportDialog::initData()
{
    // Both flags are cleared first because `onFrameChanged` picks its branch by them; one left
    // over from the previous entry would send frames to the wrong reader.
    m_bTIFFData = m_bRawData = false;
    const QString strPath = firstFilePath();
    if (!QFileInfo(strPath).isReadable())
        return kNotReadable;
    // The TIFF test takes precedence: the path is searched for a raw extension only when the image
    // class turns the file down. What neither test claims goes to the DICOM loader, which does its
    // own format check.
    if (CILImage::canInitFromFile(strPath))
        m_bTIFFData = true;
    else if (isRawPath(strPath))
        m_bRawData = true;
    if (m_bTIFFData)
        return initWithTIFF();
    if (m_bRawData)
        return initWithRAW();
    return initWithDICOM();
}

void C3DMMImportDialog::setFrameRange(int nFrames)
{
    m_pFrameSlider->setEnabled(nFrames >= 2);
    // Narrowing the range can move the slider's value, and that signal would draw a frame while
    // the entry is still being prepared.
    const QSignalBlocker block(m_pFrameSlider);
    m_pFrameSlider->setRange(1, std::max(1, nFrames));
}

ESTATUS C3DMMImportDialog::initWithTIFF()
{
    m_bMultiFileData = m_lstDataFiles.size() > 1;
    m_bDcmImageData = false;
    const QString strPath = firstFilePath();
    // A single file has as many frames as it has pages. Several files count as one frame each, so
    // 120 files make 120 frames, whatever pages they hold.
    if (!m_bMultiFileData) {
        if (!CILImage::canInitFromFile(strPath))
            return kNotCompatible;
        m_pPreviewImage = std::make_unique<CILImage>();
        if (!m_pPreviewImage->LoadFromTIFFFile(strPath, 0))
            return kNotCompatible;
        m_nFrameCount = m_pPreviewImage->getImageCount();
    } else {
        m_nFrameCount = m_lstDataFiles.size();
        m_pPreviewImage = std::make_unique<CILImage>();
        m_pPreviewImage->LoadFromTIFFFile(strPath, 0);
    }
    setFrameRange(m_nFrameCount);
    if (!m_bMultiFileData) {
        // Blocked so that none of these steps sets off the start and end handling with half of the
        // values still from the previous entry.
        const QSignalBlocker b1(m_pLowerIndex), b2(m_pHighIndex), b3(m_pSpanSlider);
        m_pLowerIndex->setValue(1);
        m_pLowerIndex->setRange(1, std::max(1, m_nFrameCount - 1));
        // With 40 pages the start runs from 1 to 39 and the end from 2 to 40, so they can't meet.
        // With one page both are fixed at 1. The range is set before the value here, as an old,
        // smaller maximum would cut the new end short.
        m_pHighIndex->setRange(std::min(2, m_nFrameCount), std::max(1, m_nFrameCount));
        m_pHighIndex->setValue(m_nFrameCount);
        m_pSpanSlider->setRange(1, std::max(1, m_nFrameCount));
        m_pSpanSlider->setLowerValue(1);
        m_pSpanSlider->setUpperValue(m_nFrameCount);
    }
    m_pPreviewView->setScaleUnits(HXS_SCALE_CM);
    m_pPreviewView->setPixelSpacingForImage(1.0f, 1.0f);
    showPreviewImage();
    return HXS_NO_PROBLEM;
}

ESTATUS C3DMMImportDialog::initWithRAW()
{
    // A raw file is described when it loads; the preview has nothing to show of it.
    return HXS_NO_PROBLEM;
}

bool C3DMMImportDialog::previewFromPixels(const void* pData, int nWidth, int nHeight, int nBytes, int nBits)
{
    // Negative sizes count as zero, and the product is formed in `size_t` so that a large frame
    // can't overflow an int. A 512 x 512 frame of 2 bytes takes 524288 bytes.
    const size_t nSize = size_t(std::max(nWidth, 0)) * size_t(std::max(nHeight, 0)) * size_t(std::max(nBytes, 0));
    std::vector<unsigned char> buffer(nSize, 0);
    if (pData && nSize > 0)
        std::memcpy(buffer.data(), pData, nSize);
    auto pImage = std::make_unique<CILImage>();
    const bool bBuilt = pImage->InitFromDICOMFile(buffer.data(), nHeight, nWidth, nBits);
    // The old image is replaced even when building failed; the return value is what tells the
    // caller, and it is false for null pixel data as well.
    m_pPreviewImage = std::move(pImage);
    return bBuilt && pData;
}

// Files are read in one of two ways. Those whose implementation version name holds one of two
// known texts go through `m_oDicomReader`, the others through `m_pDcmImage`; `m_bDcmImageData`
// records the choice for `onFrameChanged`. A failure of the local reader is no error yet, it only
// leads to the second way.
ESTATUS C3DMMImportDialog::initWithDICOM()
{
    m_bMultiFileData = m_lstDataFiles.size() > 1;
    m_bDcmImageData = false;
    const QString strPath = firstFilePath();
    bool bOwnFile = false;
    CDicomReader reader;
    if (reader.initDicomImporter(strPath) == 0 && reader.loadEntireDicomInfo() == 0) {
        const QString strVersion = reader.getImplementationVersionName();
        if (strVersion.contains(QLatin1String("HXS3D")) || strVersion.contains(QLatin1String("Helvix"))) {
            if (!reader.getPhotometricInterpretation().contains(QLatin1String("Monochrome"), Qt::CaseInsensitive))
                return kNotCompatible;
            bOwnFile = true;
        }
    }
    if (!bOwnFile) {
        if (!CHXDcmImage::isDICOM(strPath))
            return kNotCompatible;
        m_bDcmImageData = true;
        m_pDcmImage = std::make_unique<CHXDcmImage>();
        const bool bLoaded = m_pDcmImage->LoadFromDICOMFile(strPath);
        if (m_bMultiFileData) {
            m_nFrameCount = m_lstDataFiles.size();
        } else if (!bLoaded) {
            // With `m_bDcmImageData` set and no image held, neither DICOM branch of
            // `onFrameChanged` reads anything, so a file that failed to load is never asked for
            // pixels.
            m_pDcmImage.reset();
            return kNotCompatible;
        } else {
            m_nFrameCount = m_pDcmImage->getFrameCount();
        }
    } else if (m_bMultiFileData) {
        m_nFrameCount = m_lstDataFiles.size();
        m_oDicomReader.initDicomImporter(strPath);
        m_oDicomReader.loadEntireDicomInfo();
    } else {
        m_oDicomReader.initDicomImporter(strPath);
        m_oDicomReader.loadEntireDicomInfo();
        m_nFrameCount = m_oDicomReader.getTotalFrames();
        if (!m_oDicomReader.isDicom(true))
            return kNotCompatible;
    }
    setFrameRange(m_nFrameCount);
    // `readPixelInfo` fills an image that already exists, so an empty one has to be there for the
    // reader's branch. The other branch replaces it in `previewFromPixels`.
    m_pPreviewImage = std::make_unique<CILImage>();
    if (m_bDcmImageData) {
        const void* pData = m_pDcmImage->get_data(CHXDcmImage::kFirstFrame);
        const int nBits = m_pDcmImage->getDepth();
        if (!previewFromPixels(pData, m_pDcmImage->getWidth(), m_pDcmImage->getHeight(),
                               m_pDcmImage->getBytesPerSample(), nBits))
            return kNotCompatible;
        // Pixel Spacing is one text with two values parted by a backslash: "0.5\0.5" gives 0.5 and
        // 0.5. Fewer than two values set no spacing.
        const QStringList spacing = m_pDcmImage->getTagValue(QStringLiteral("0028"), QStringLiteral("0030"))
                                        .split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        if (spacing.size() >= 2)
            m_pPreviewView->setPixelSpacingForImage(spacing[0].toFloat(), spacing[1].toFloat());
    } else {
        m_oDicomReader.readPixelInfo(m_pPreviewImage.get(), 0);
        const QPair<double, double> spacing = m_oDicomReader.getPixelSpacing();
        m_pPreviewView->setPixelSpacingForImage(float(spacing.first), float(spacing.second));
    }
    m_pPreviewView->setScaleUnits(HXS_SCALE_CM);
    showPreviewImage();
    return HXS_NO_PROBLEM;
}

void C3DMMImportDialog::showPreviewImage()
{
    // Without an image, or with one of no width, the view is not touched. The log entry is written
    // only if the first file is really gone from the disk.
    if (!m_pPreviewImage || m_pPreviewImage->getWidth() <= 0) {
        if (!QFileInfo::exists(firstFilePath()))
            logError(QStringLiteral("Unable to locate DICOM file on disk."));
        return;
    }
    m_pPreviewImage->setColorTable(HXS_COLORTABLE_TYPES(0));
    double dMin = 0, dMax = 0, dFullMax = 0;
    if (HX_GrayMinMax(m_pPreviewImage.get(), &dMin, &dMax, &dFullMax) == 0) {
        if (CILPalette* pPalette = m_pPreviewImage->getPalette()) {
            CILPalette oPalette = *pPalette;
            // An upper limit of 0 would leave no usable gray range, so the image's own maximum
            // stands in: limits 0 and 0 with a maximum of 4095 give 0 to 4095.
            oPalette.SetImageMinMax(dMin, dMax == 0 ? double(m_pPreviewImage->getMax()) : dMax);
            m_pPreviewImage->setPalette(oPalette);
        }
    }
    // The view gets a plain pointer and the dialog keeps ownership. DICOM frames may arrive in a
    // newly built image, which is why the pointer is handed over at each redraw.
    m_pPreviewView->setImage(m_pPreviewImage.get());
    m_pPreviewView->refreshView();
}

// Serves for stopping as well: called with the button unchecked, it stops the timer and puts the
// play icon back.
void C3DMMImportDialog::onAutoPreviewClicked()
{
    if (m_pAutoPreview->isChecked() && !m_strFolderPathToData.isEmpty() && QFileInfo(m_strFolderPathToData).isDir()) {
        m_pAutoPreview->setIcon(QIcon(QStringLiteral(":/Resource/stop_blue.xpm")));
        // 33 ms per step is about 30 frames a second at best; slow frames lower the rate.
        m_oPreviewTimer.start(33, this);
        // Started on the last frame, the preview begins again at the first frame of the chosen
        // range.
        if (m_pFrameSlider->value() >= m_pFrameSlider->maximum())
            m_pFrameSlider->setValue(m_pFrameSlider->minimum());
    } else {
        m_pAutoPreview->setIcon(QIcon(QStringLiteral(":/Resource/play_green.xpm")));
        m_oPreviewTimer.stop();
    }
}

void C3DMMImportDialog::timerEvent(QTimerEvent* pEvent)
{
    if (!pEvent || pEvent->timerId() != m_oPreviewTimer.timerId()) {
        QDialog::timerEvent(pEvent);
        return;
    }
    // While the entry is changing, the file list and the images may belong to different entries,
    // so playing ends instead of drawing from them.
    if (m_bEntryChanging)
        m_oPreviewTimer.stop();
    if (!m_oPreviewTimer.isActive())
        return;
    if (!m_pAutoPreview->isChecked()) {
        m_oPreviewTimer.stop();
        return;
    }
    // Runs in a loop over the slider's range, which is the chosen start to end: for 5 to 8 it
    // shows 5, 6, 7, 8, 5.
    if (m_pFrameSlider->value() < m_pFrameSlider->maximum())
        m_pFrameSlider->setValue(m_pFrameSlider->value() + 1);
    else
        m_pFrameSlider->setValue(m_pFrameSlider->minimum());
}

void C3DMMImportDialog::onChangeCurrentFileSelection(int nRow)
{
    // Rows count from 0 and frames from 1, so row 4 is frame 5. The slider holds the value within
    // its range, so a row outside the start and end shows the nearest frame inside.
    m_pFrameSlider->setValue(nRow + 1);
}

void C3DMMImportDialog::onFrameChanged(int nFrame)
{
    if (m_strFolderPathToData.isEmpty())
        return;
    if (!QFileInfo(m_strFolderPathToData).isDir()) {
        m_LoadVolume->setEnabled(false);
        m_pDisplayStack->setCurrentWidget(m_pUnabletoLocateFilePage);
        m_pAutoPreview->setChecked(false);
        // `setChecked` emits no clicked signal, so the slot is called directly to stop the timer
        // and change the icon.
        onAutoPreviewClicked();
        return;
    }
    {
        // Otherwise the new row would come back through `onChangeCurrentFileSelection` and set the
        // slider again.
        const QSignalBlocker block(m_pFileListView);
        m_pFileListView->setCurrentRow(nFrame - 1);
    }
    // Paints at once, before the frame is read, so the slider keeps up even when loading takes
    // long.
    m_pFrameSlider->repaint();
    m_pFrameNumber->setText(QString::number(nFrame));
    if (m_bTIFFData) {
        if (m_bMultiFileData) {
            const QString strFile = m_strFolderPathToData + QLatin1Char('/') + m_lstDataFiles.value(nFrame - 1);
            if (!QFileInfo::exists(strFile)) {
                logError(QStringLiteral("Unable to locate TIFF file on disk."));
                return;
            }
            if (!m_pPreviewImage)
                m_pPreviewImage = std::make_unique<CILImage>();
            m_pPreviewImage->LoadFromTIFFFile(strFile, 0);
        } else {
            if (!QFileInfo::exists(firstFilePath())) {
                logError(QStringLiteral("Unable to locate TIFF file on disk."));
                return;
            }
            if (m_pPreviewImage)
                m_pPreviewImage->getFrameData(nFrame - 1);
        }
        // The pixels have changed inside the same image object, so this comes before
        // `showPreviewImage` works out the gray range.
        if (m_pPreviewImage)
            m_pPreviewImage->RefreshImageStats();
    } else if (m_bRawData) {
        // Nothing is read of a raw file.
    } else if (m_bDcmImageData && m_pDcmImage) {
        unsigned int nRead = unsigned(nFrame);
        if (m_bMultiFileData) {
            const QString strFile = m_strFolderPathToData + QLatin1Char('/') + m_lstDataFiles.value(nFrame - 1);
            if (CHXDcmImage::isDICOM(strFile)) {
                // Loaded aside and taken over only on success; a file that fails leaves the
                // previous image and frame in place.
                auto pImage = std::make_unique<CHXDcmImage>();
                if (!pImage->LoadFromDICOMFile(strFile))
                    return;
                m_pDcmImage = std::move(pImage);
                // Each file holds its own frame, so the number within the file is 1, whatever the
                // position in the list.
                nRead = 1;
            }
        }
        if (const void* pData = m_pDcmImage->get_data(nRead))
            previewFromPixels(pData, m_pDcmImage->getWidth(), m_pDcmImage->getHeight(), m_pDcmImage->getBytesPerSample(),
                              m_pDcmImage->getDepth());
        else if (!QFileInfo::exists(firstFilePath()))
            logError(QStringLiteral("Unable to locate DICOM file on disk."));
    } else if (!m_bDcmImageData && m_pPreviewImage) {
        m_oDicomReader.readPixelInfo(m_pPreviewImage.get(), nFrame - 1);
    }
    showPreviewImage();
}

void C3DMMImportDialog::onRangeChanged(int)
{
    const int nStart = m_pLowerIndex->value(), nEnd = m_pHighIndex->value();
    {
        const QSignalBlocker b1(m_pLowerIndex), b2(m_pHighIndex);
        m_pLowerIndex->setRange(1, std::max(1, nEnd - 1));
        m_pHighIndex->setRange(nStart + 1, std::max(nStart + 1, m_pHighIndex->maximum()));
    }
    {
        const QSignalBlocker b3(m_pSpanSlider);
        // Read from the boxes again rather than from `nStart` and `nEnd`, since the new ranges may
        // have moved the values.
        m_pSpanSlider->setLowerValue(m_pLowerIndex->value());
        m_pSpanSlider->setUpperValue(m_pHighIndex->value());
    }
    // Left unblocked on purpose of the preview: if the current frame falls outside, say frame 2
    // with a new start of 5, the slider moves to 5 and its signal draws that frame.
    m_pFrameSlider->setRange(m_pLowerIndex->value(), m_pHighIndex->value());
}

void C3DMMImportDialog::onSpanSliderValueChanged(int nLower, int nUpper)
{
    // The end first when the span moved past it, so that the start's range lets it in.
    if (nLower >= m_pHighIndex->value()) {
        m_pHighIndex->setValue(nUpper);
        m_pLowerIndex->setValue(nLower);
    } else {
        m_pLowerIndex->setValue(nLower);
        m_pHighIndex->setValue(nUpper);
    }
    m_pFrameSlider->setRange(m_pLowerIndex->value(), m_pHighIndex->value());
}

void C3DMMImportDialog::onStartFrameButtonClicked()
{
    m_pLowerIndex->setValue(m_pFrameSlider->value());
    // Called directly because a spin box emits nothing when its value stays the same. On the end
    // frame the start is held one frame before it.
    onRangeChanged(m_pLowerIndex->value());
}

void C3DMMImportDialog::onEndFrameButtonClicked()
{
    m_pHighIndex->setValue(m_pFrameSlider->value());
    onRangeChanged(m_pHighIndex->value());
}
