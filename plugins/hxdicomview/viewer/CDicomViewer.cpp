/*
 * Loads a stack of grey frames, shows one at a time and plays them with a timer. The first file in
 * name order picks the road: TIFF through CILImage, raw with nothing read, DICOM through either
 * m_oDicomReader or m_pDcmImage. The loaders set the road flags, the frame count and m_pImage;
 * onFrameChanged follows the same flags to fetch a frame into m_pImage, and showFrame draws it.
 * User steps and timer ticks both arrive through the intValueChanged signal of m_pSliderSpinCombo.
 */
#include "viewer/CDicomViewer.h"

#include "viewer/CDicomView.h"
#include "rules/HXDicomViewRules.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxcore/widgets/HXSSliderSpinCombo.h"
#include "hxdicom/image/CHXDcmImage.h"
#include "hximage/CILImage.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QTableWidgetItem>
#include <QTime>
#include <QTimerEvent>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// These values leave the class through initWithData, where the window treats anything but 0 as a
// failure. The window's file dialog uses the same 65 for an unreadable file, so the two must stay
// in step.
enum { kReady = 0, kUnsupported = 30, kUnreadable = 65 };

// The message is dropped when there is no log object.
void logError(const QString& strMessage)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strMessage, QString(), 0, QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), 3, false);
}

// Compares by character code, so "s10.dcm" comes before "s2.dcm". For a TIFF series, and for a
// series read through m_oDicomReader, this order is also the frame order.
QStringList sorted(QStringList files)
{
    std::sort(files.begin(), files.end());
    return files;
}

/// Closing the program waits while a volume loads.
class CloseGuard {
public:
    CloseGuard() { CHXUtilityFns::setCanClose(false); }
    // Closing is switched back on without counting guards: an inner guard would end the protection
    // of an outer one, and so would a destroyed copy, which is why copying is deleted.
    ~CloseGuard() { CHXUtilityFns::setCanClose(true); }
    CloseGuard(const CloseGuard&) = delete;
    CloseGuard& operator=(const CloseGuard&) = delete;
};

} // namespace

CDicomViewer::CDicomViewer(QWidget*) : QWidget(nullptr)
{
    // Must come first: groupBox, gridLayout2 and the other form widgets used below are created
    // here.
    setupUi(this);
    m_pFrameSpinBox = new QDoubleSpinBoxEx(groupBox);
    m_pFrameSpinBox->setObjectName(QStringLiteral("m_pFrameSpinBox"));
    m_pFrameSpinBox->setDecimals(0);
    gridLayout2->addWidget(m_pFrameSpinBox, 0, 1);

    auto* pFrameLayout = new QGridLayout(m_pImageViewerFrame);
    pFrameLayout->setContentsMargins(0, 0, 0, 0);
    m_pDicomImageView = new CDicomView(m_pImageViewerFrame);
    pFrameLayout->addWidget(m_pDicomImageView, 0, 0);
    // Zoom Area, Zoom In, Zoom Out, Reset Zoom, Pan View, Draw Scale and Draw Grid.
    m_pDicomImageView->showMenuItems(127);

    m_pViewerStackedWidget->setCurrentWidget(m_pDicomView);
    m_pInfoButton->setChecked(false);
    m_pFrameSlider->setSingleStep(1);
    m_pFrameSpinBox->setSingleStep(1.0);

    m_pSliderSpinCombo = new CHXSSliderSpinCombo(this);
    m_pSliderSpinCombo->setSliderControl(m_pFrameSlider, true);
    m_pSliderSpinCombo->setSpinBoxControl(m_pFrameSpinBox);
    m_pSliderSpinCombo->setUpdateView(true);
    m_pSliderSpinCombo->setIntValue(0);

    // Connected only after the combo has received its initial 0, so that value does not reach
    // onFrameChanged while no volume is loaded.
    connect(m_pSliderSpinCombo, SIGNAL(intValueChanged(int)), this, SLOT(onFrameChanged(int)));
    connect(m_pInfoButton, SIGNAL(clicked()), this, SLOT(onInfoClicked()));
    connect(m_pPreviewButton, SIGNAL(clicked()), this, SLOT(onPreviewClicked()));
}

CDicomViewer::~CDicomViewer()
{
    // No tick may ask for a frame while the images are being deleted.
    if (m_oPreviewTimer.isActive())
        m_oPreviewTimer.stop();
    // The view keeps a pointer to the image: it goes first.
    if (m_pDicomImageView)
        m_pDicomImageView->setImage(nullptr);
    delete m_pImage;
    delete m_pDcmImage;
}

// Judges the whole set by the first file in name order, and checks that it is readable before its
// type, so a missing file gives 65 and not 30. The TIFF test precedes the name test: a file that
// CILImage accepts is never taken for a raw volume, whatever its name.
int CDicomViewer::initWithData(QStringList files)
{
    m_bTIFF = false;
    m_bRAW = false;
    const QStringList ordered = sorted(files);
    if (ordered.isEmpty())
        return kUnsupported;
    const QString strFirst = ordered.first();
    if (!QFileInfo(strFirst).isReadable())
        return kUnreadable;
    if (CILImage::canInitFromFile(strFirst))
        m_bTIFF = true;
    else if (strFirst.contains(QLatin1String(".raw"), Qt::CaseInsensitive)
             || strFirst.contains(QLatin1String(".vox"), Qt::CaseInsensitive))
        m_bRAW = true;
    // Placed before the branches so that each way out of a loader, failures included, allows
    // closing again.
    CloseGuard oGuard;
    if (m_bTIFF)
        return initWithTIFF(files);
    // Raw volumes are recognised by name only: nothing is read for them and the tab stays empty.
    if (m_bRAW)
        return kReady;
    return initWithDICOM(files);
}

// Takes one file as a stack of its own images, or several files as one frame each. It sorts the
// list itself because it is public and can be called without initWithData.
int CDicomViewer::initWithTIFF(QStringList files)
{
    m_oFileList = sorted(files);
    // Decided before unsuitable files are dropped. When three files shrink to one, the flag stays
    // true, the count is 1 and frames are still looked up by file.
    m_bMultipleFiles = m_oFileList.size() >= 2;
    m_bDcmImage = false;
    if (!m_bMultipleFiles) {
        if (m_oFileList.isEmpty() || !CILImage::canInitFromFile(m_oFileList.first()))
            return kUnsupported;
        m_pImage = new CILImage;
        if (!m_pImage->LoadFromTIFFFile(m_oFileList.first(), 0) || m_pImage->isColorImage()) {
            // The colour test is repeated so that the log names colour as the cause, and stays
            // quiet when the file merely failed to load.
            if (m_pImage->isColorImage())
                logError(tr("TIFF file not compatible. Application supports only grayscale TIFF Images."));
            delete m_pImage;
            m_pImage = nullptr;
            return kUnsupported;
        }
        m_nFrameCount = m_pImage->getImageCount();
    } else {
        QStringList kept;
        for (const QString& strPath : qAsConst(m_oFileList))
            if (CILImage::canInitFromFile(strPath))
                kept << strPath;
        m_oFileList = sorted(kept);
        m_nFrameCount = m_oFileList.size();
        if (m_oFileList.isEmpty())
            return kUnsupported;
        m_pImage = new CILImage;
        if (!m_pImage->LoadFromTIFFFile(m_oFileList.first(), 0)) {
            delete m_pImage;
            m_pImage = nullptr;
            return kUnsupported;
        }
    }
    setFrameControls();
    m_pDicomImageView->setScaleUnits(HXS_SCALE_CM);
    // No spacing is read from a TIFF: each pixel counts as one unit of the centimetre scale set
    // above.
    m_pDicomImageView->setPixelSpacingForImage(1.0f, 1.0f);
    showFrame();
    return kReady;
}

// Probes the first file to choose between two readers for the whole series, counts the frames,
// sets the controls, then shows the first frame and fills the information page. An early return
// can leave m_pImage or m_pDcmImage allocated; the destructor frees them, so a viewer that failed
// to load should be deleted, as the window does.
int CDicomViewer::initWithDICOM(QStringList files)
{
    m_oFileList = sorted(files);
    m_bMultipleFiles = m_oFileList.size() >= 2;
    m_bDcmImage = false;
    if (m_oFileList.isEmpty())
        return kUnsupported;
    const QString strFirst = m_oFileList.first();

    // Stays false when the probe cannot open the file, which sends the series to CHXDcmImage. The
    // block ends the life of the probe objects before the chosen reader opens the same file.
    bool bOwnFile = false;
    {
        CDicomReader oProbe;
        if (oProbe.initDicomImporter(strFirst) == 0) {
            oProbe.loadEntireDicomInfo();
            bOwnFile = hxdicomview::isOwnVolumeVersion(oProbe.getImplementationVersionName());
            if (bOwnFile) {
                if (!oProbe.getPhotometricInterpretation().contains(QLatin1String("Monochrome"), Qt::CaseInsensitive)) {
                    logError(tr("DICOM file not compatible. Application supports only Monochrome1 and Monochrome2 type "
                                "DICOM photometric interpretation."));
                    return kUnsupported;
                }
                CDicomImporter oImporter;
                // The two isDicom answers pull in opposite directions: a yes from CDicomImporter
                // refuses the file here, while the single-file branch below needs a yes from
                // m_oDicomReader.
                if (oImporter.initDicomImporter(strFirst) == 0 && oImporter.isDicom(true)) {
                    logError(tr("DICOM file does not contain volume data."));
                    return kUnsupported;
                }
            }
        }
    }

    if (bOwnFile) {
        if (!m_bMultipleFiles) {
            m_oDicomReader.initDicomImporter(strFirst);
            m_oDicomReader.loadEntireDicomInfo();
            m_nFrameCount = m_oDicomReader.getTotalFrames();
            if (!m_oDicomReader.isDicom(true))
                return kUnsupported;
        } else {
            CDicomReader oSeries;
            oSeries.initDicomImporter(strFirst);
            oSeries.loadEntireDicomInfo();
            const quint16 nRows = oSeries.getRows();
            const quint16 nColumns = oSeries.getColumns();
            m_oFrameEndList.clear();
            // Running total of frames. Files with 10 and 15 frames give the list 10, 25, from
            // which locateFrame later finds the file of a frame.
            int nTotal = 0;
            // The loop walks a copy because skipped files are removed from m_oFileList on the way.
            // A skipped file adds no total either, so entry i of m_oFrameEndList keeps belonging
            // to entry i of m_oFileList.
            const QStringList copy = m_oFileList;
            for (const QString& strPath : copy) {
                oSeries.initDicomImporter(strPath);
                const bool bVolume = oSeries.isDicom(true);
                if (bVolume || oSeries.getRows() == nRows || oSeries.getColumns() == nColumns) {
                    nTotal += oSeries.getTotalFrames();
                    m_oFrameEndList << nTotal;
                } else {
                    m_oFileList.removeOne(strPath);
                }
            }
            m_nFrameCount = nTotal;
            if (m_nFrameCount == 0)
                return kUnsupported;
            // The reader opens the first file that was kept, which need not be strFirst.
            m_oDicomReader.initDicomImporter(m_oFileList.first());
            m_oDicomReader.loadEntireDicomInfo();
        }
    } else {
        if (!CHXDcmImage::isDICOM(strFirst))
            return kUnsupported;
        m_bDcmImage = true;
        m_pDcmImage = new CHXDcmImage;
        const bool bLoaded = m_bMultipleFiles ? m_pDcmImage->LoadFromDICOMFiles(m_oFileList)
                                              : m_pDcmImage->LoadFromDICOMFile(strFirst);
        // A failed load ends only the single-file case here. For a series the frame count below
        // decides, so it is refused when no frame came out of it.
        if (!bLoaded && !m_bMultipleFiles) {
            delete m_pDcmImage;
            m_pDcmImage = nullptr;
            return kUnsupported;
        }
        m_nFrameCount = m_pDcmImage->getFrameCount();
        if (m_bMultipleFiles) {
            // This road needs no totals: the image object finds the file of a frame itself.
            m_oFrameEndList.clear();
            // The series keeps the files the image object kept.
            m_oFileList = m_pDcmImage->getLoadedFiles();
        }
        if (m_nFrameCount == 0)
            return kUnsupported;
    }

    // Runs before m_pImage exists, which works because the controls' signals are blocked while
    // their ranges change.
    setFrameControls();
    if (m_bDcmImage) {
        if (!imageFromDcmImage(CHXDcmImage::kFirstFrame))
            return kUnsupported;
        // A header text of 0.7\0.6 gives 0.07 and 0.06 centimetres. With fewer than two numbers
        // the view keeps the spacing it had.
        double dRow = 0.0, dColumn = 0.0;
        if (hxdicomview::pixelSpacingInCm(m_pDcmImage->getTagValue(QStringLiteral("0028"), QStringLiteral("0030")), &dRow,
                                          &dColumn))
            m_pDicomImageView->setPixelSpacingForImage(float(dRow), float(dColumn));
    } else {
        m_pImage = new CILImage;
        if (!m_oDicomReader.readPixelInfo(m_pImage, 0)) {
            delete m_pImage;
            m_pImage = nullptr;
            return kUnsupported;
        }
        const QPair<double, double> spacing = m_oDicomReader.getPixelSpacing();
        // The same division by ten as in pixelSpacingInCm, so both DICOM roads give the view
        // centimetres.
        m_pDicomImageView->setPixelSpacingForImage(float(spacing.first / 10.0), float(spacing.second / 10.0));
    }
    m_pDicomImageView->setScaleUnits(HXS_SCALE_CM);
    showFrame();
    loadDICOMInfo();
    return kReady;
}

// Builds a new CILImage from a copy of the frame's pixels and swaps it in only when that has
// succeeded. On failure m_pImage and the view stay as they were, which lets onFrameChanged stop
// playback with the old picture still shown.
bool CDicomViewer::imageFromDcmImage(unsigned int nFrame)
{
    const void* pData = m_pDcmImage->get_data(nFrame);
    if (!pData)
        return false;
    const int nBytes = m_pDcmImage->getBytesPerSample();
    // Widened to size_t before multiplying, so a large frame does not overflow int. A frame of 512
    // by 512 with 2 bytes per sample takes 524288 bytes and is passed on as 16 bits.
    const size_t nSize = size_t(m_pDcmImage->getWidth()) * size_t(m_pDcmImage->getHeight()) * size_t(nBytes);
    std::vector<unsigned char> buffer(nSize);
    std::memcpy(buffer.data(), pData, nSize);
    auto* pImage = new CILImage;
    if (!pImage->InitFromDICOMFile(buffer.data(), m_pDcmImage->getHeight(), m_pDcmImage->getWidth(), nBytes * 8)) {
        delete pImage;
        return false;
    }
    // The view gets the new image before the old one is deleted, so it never points at freed
    // memory.
    if (m_pDicomImageView)
        m_pDicomImageView->setImage(pImage);
    delete m_pImage;
    m_pImage = pImage;
    return true;
}

void CDicomViewer::loadDICOMInfo()
{
    const SGroupElemInfoMap entries =
        m_bDcmImage && m_pDcmImage ? m_pDcmImage->getGroupElementInfo() : m_oDicomReader.getGroupElementInfo();
    // Going through zero rows removes the old items first. The table owns the items set below and
    // deletes them itself.
    m_pInfoTableView->setRowCount(0);
    m_pInfoTableView->setRowCount(entries.size());
    int nRow = 0;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it, ++nRow) {
        const SGroupElemInfo& entry = it.value();
        m_pInfoTableView->setItem(nRow, 0, new QTableWidgetItem(it.key()));
        m_pInfoTableView->setItem(nRow, 1, new QTableWidgetItem(CHXDcmImage::getTagName(entry.strGroup, entry.strElement)));
        m_pInfoTableView->setItem(nRow, 2, new QTableWidgetItem(entry.strValue));
    }
}

void CDicomViewer::setFrameControls()
{
    // Changing a range can move the current value and emit a change, which would call
    // onFrameChanged in the middle of loading. The earlier blocking states are put back rather
    // than simply cleared.
    const bool bSlider = m_pFrameSlider->blockSignals(true);
    const bool bSpin = m_pFrameSpinBox->blockSignals(true);
    const bool bCombo = m_pSliderSpinCombo->blockSignals(true);
    m_pFrameSpinBox->setRange(1.0, double(m_nFrameCount));
    m_pSliderSpinCombo->setIntRangeWithUpdateStats(1, m_nFrameCount, true);
    m_pFrameSlider->blockSignals(bSlider);
    m_pFrameSpinBox->blockSignals(bSpin);
    m_pSliderSpinCombo->blockSignals(bCombo);
    // A single frame leaves nothing to step or play.
    const bool bFrames = m_nFrameCount >= 2;
    m_pFrameSlider->setEnabled(bFrames);
    m_pFrameSpinBox->setEnabled(bFrames);
    m_pPreviewButton->setEnabled(bFrames);
}

// Gives m_pImage a grey palette spanning its own minimum and maximum, then hands it to the view.
// It works on whatever m_pImage holds, so the pixels must be in place before the call.
void CDicomViewer::showFrame()
{
    if (!m_pImage)
        return;
    m_pImage->setColorTable(HXS_CT_GRAYS);
    double dMin = 0.0, dMax = 0.0, dFullMax = 0.0;
    if (HX_GrayMinMax(m_pImage, &dMin, &dMax, &dFullMax) == 0) {
        // Works on a copy of the palette, which setPalette then writes back with the new range.
        CILPalette oPalette = *m_pImage->getPalette();
        if (dMax == 0.0)
            dMax = m_pImage->getMax();
        oPalette.SetImageMinMax(dMin, dMax);
        m_pImage->setPalette(oPalette);
    }
    m_pDicomImageView->setImage(m_pImage);
    m_pDicomImageView->refreshView();
}

bool CDicomViewer::firstFileExists() const
{
    return !m_oFileList.isEmpty() && QFileInfo::exists(m_oFileList.first());
}

// The button is unchecked first because onPreviewClicked reads its state. The direct call is
// needed since setChecked does not emit clicked.
void CDicomViewer::stopPlayback()
{
    m_pPreviewButton->setChecked(false);
    onPreviewClicked();
}

// A frame whose file has gone logs that and stops playback with the frame shown kept. A frame
// that cannot be read while its file is still there (damaged, or replaced by another file) stops
// playback as well and keeps the picture shown: drawing on would show the previous frame's picture
// under the new frame's number, and a played volume would repeat frames without a word.
void CDicomViewer::onFrameChanged(int nFrame)
{
    // Frames count from 1 in the controls, and a smaller number would give a negative index below.
    if (m_bRAW || m_nFrameCount <= 0 || nFrame < 1)
        return;
    if (m_bTIFF) {
        if (m_bMultipleFiles) {
            const QString strPath = m_oFileList.value(nFrame - 1);
            if (strPath.isEmpty() || !QFileInfo::exists(strPath)) {
                logError(tr("Unable to locate TIFF file on disk."));
                stopPlayback();
                return;
            }
            // A file that no longer loads leaves the image as it was.
            if (!m_pImage->LoadFromTIFFFile(strPath, 0)) {
                stopPlayback();
                return;
            }
        } else {
            if (!firstFileExists()) {
                logError(tr("Unable to locate TIFF file on disk."));
                stopPlayback();
                return;
            }
            // CILImage counts the frames of a file from 0, so frame 1 of the controls is 0 here.
            if (!m_pImage->getFrameData(nFrame - 1)) {
                stopPlayback();
                return;
            }
        }
        // The pixels changed inside the same image object, so its statistics are renewed before
        // showFrame takes the grey range.
        m_pImage->RefreshImageStats();
        showFrame();
        return;
    }
    if (m_bDcmImage) {
        if (!imageFromDcmImage(unsigned(nFrame))) {
            // A series reads each later file when one of its frames is asked for: the file of
            // this frame is the one that may have gone.
            const QString strFile = m_pDcmImage->getFileOfFrame(unsigned(nFrame));
            if (!firstFileExists() || (!strFile.isEmpty() && !QFileInfo::exists(strFile)))
                logError(tr("Unable to locate DICOM file on disk."));
            stopPlayback();
            return;
        }
    } else if (m_bMultipleFiles) {
        // With totals 10 and 25, frame 12 lies in file 1 as frame 1, both counted from 0.
        const hxdicomview::FramePlace place = hxdicomview::locateFrame(m_oFrameEndList, nFrame);
        if (place.nFile >= 0) {
            const QString strPath = m_oFileList.value(place.nFile);
            if (!QFileInfo::exists(strPath)) {
                logError(tr("Unable to locate DICOM file on disk."));
                stopPlayback();
                return;
            }
            m_oDicomReader.initDicomImporter(strPath);
        }
        if (!m_pImage || !m_oDicomReader.readPixelInfo(m_pImage, place.nFrame)) {
            if (!QFileInfo::exists(m_oDicomReader.getFileName()))
                logError(tr("Unable to locate DICOM file on disk."));
            stopPlayback();
            return;
        }
    } else {
        if (!m_pImage || !m_oDicomReader.readPixelInfo(m_pImage, nFrame - 1)) {
            if (!firstFileExists())
                logError(tr("Unable to locate DICOM file on disk."));
            stopPlayback();
            return;
        }
    }
    if (!m_pImage) {
        if (!firstFileExists())
            logError(tr("Unable to locate DICOM file on disk."));
        stopPlayback();
        return;
    }
    showFrame();
}

void CDicomViewer::onInfoClicked()
{
    m_pViewerStackedWidget->setCurrentWidget(m_pInfoButton->isChecked() ? m_pInfoView : m_pDicomView);
}

// Serves both the user's click and stopPlayback, with the button's checked state telling which way
// to go. At 30 frames a second the timer interval is 1000 / 30, which is 33 milliseconds in
// integer division.
void CDicomViewer::onPreviewClicked()
{
    if (m_pPreviewButton->isChecked()) {
        m_pPreviewButton->setIcon(QIcon(QStringLiteral(":/Resource/stop_blue.xpm")));
        m_oPreviewTimer.start(1000 / m_nFramesPerSecond, this);
        // Play pressed on the last frame starts over from the first; otherwise the first tick
        // would stop at once.
        if (m_pFrameSpinBox->value() >= double(m_nFrameCount))
            m_pFrameSpinBox->setValue(1.0);
    } else {
        m_pPreviewButton->setIcon(QIcon(QStringLiteral(":/Resource/play_green.xpm")));
        m_oPreviewTimer.stop();
    }
}

void CDicomViewer::timerEvent(QTimerEvent* pEvent)
{
    // Timers other than the preview timer belong to the base class.
    if (pEvent && pEvent->timerId() != m_oPreviewTimer.timerId()) {
        QWidget::timerEvent(pEvent);
        return;
    }
    if (!m_pPreviewButton->isChecked())
        return;
    // The position is read from the spin box on each tick, so a step made by the user during
    // playback is carried on from. At frame 10 of 10 the next would be 11, and playback stops
    // without wrapping round.
    const int nNext = int(m_pFrameSpinBox->value()) + 1;
    if (m_nFrameCount >= nNext)
        m_pSliderSpinCombo->setIntValue(nNext);
    else
        stopPlayback();
}

void CDicomViewer::currentDicomViewerChanged(int)
{
    stopPlayback();
}
