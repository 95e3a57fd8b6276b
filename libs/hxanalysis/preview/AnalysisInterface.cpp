/*
 * Runs the preview tab in which the images chosen for a reconstruction are calibrated, laid over
 * their photographs, filtered, masked and thresholded before the run starts. A rebuild takes the
 * image selection, calibrates each dataset, dresses a thumbnail with the result and keeps an
 * unmasked copy under the dataset's click number; ranges, colours and the median step follow.
 * Filter and mask steps start again from a fresh calibration or from that stored copy, so masks do
 * not pile up on the shown pixels. The thumbnail view and the adjustment dialog's view work on
 * shared tables through pointers into this object. The selection must be set before the rebuild
 * slot is called, and the kernel sizes and drawn mask gathered on the way leave with the start
 * signal.
 */
#include "AnalysisInterface.h"

#include "ui_AnalysisUserInterface.h"

#include "ActiveImageview.h"
#include "AnalysisSelection_p.h"
#include "AnalysisImageView.h"
#include "AnalysisInterfaceToolBox.h"
#include "DataAdjustment.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"

#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QGroupBox>
#include <QPushButton>

#include <cstring>

namespace {

// Tabs are found by their title, so this text has to equal the title the palette passes to
// addTabWidget; otherwise closeDataPreviewTab removes nothing.
const QString kDataPreviewTab = QStringLiteral("Data Preview");
const QString k3DViewTab = QStringLiteral("3D View");

CILImage* thumbnailImage(tagSThumbnailImage* pRecord)
{
    return AnalysisImageView::foregroundImage(pRecord);
}

bool usableMask(const CILImage* pMask)
{
    // The order matters: the null and data tests guard the call to Max. A mask whose pixels are
    // all zero counts as no mask, so it cannot blank an image.
    return pMask && pMask->hasData() && pMask->Max() > 0.0;
}

/// Replaces the pixels of \a pShown by \a oSource, keeping its palette.
void replaceKeepingPalette(CILImage* pShown, const CILImage& oSource)
{
    // The palette is copied by value before the assignment, because the assignment overwrites the
    // whole image object and a pointer to the old palette would then no longer give the old
    // colours.
    const CILPalette oPalette = *pShown->getPalette();
    *pShown = oSource;
    pShown->setPalette(oPalette);
}

} // namespace

CHXSAnalysisUserInterface::CHXSAnalysisUserInterface(CHXSSequenceWindow* pSeqWindow, QWidget* pParent,
                                                     const char* pszName, bool, Qt::WindowFlags oFlags)
    : QDialog(pParent, oFlags), m_pUi(std::make_unique<Ui::AnalysisUserInterface>()), m_pSeqWindow(pSeqWindow)
{
    // Registering the pointer types by name lets the string-based connections carry them as
    // arguments through queued connections too.
    qRegisterMetaType<CHXSSequenceWindow*>("CHXSSequenceWindow*");
    qRegisterMetaType<CHXSDataset*>("CHXSDataset*");
    m_pUi->setupUi(this);
    // These pointers are aliases of widgets that setupUi created as children of the dialog, so Qt
    // deletes them and this class must not. They have to be set before init, which reads the check
    // boxes and wires the buttons.
    m_imageAframe = m_pUi->m_imageAframe;
    m_pImageLabelchkbox = m_pUi->m_pImageLabelchkbox;
    m_pMedianFilterchkBox = m_pUi->m_pMedianFilterchkBox;
    m_pResetThresholdBtn = m_pUi->m_pResetThresholdBtn;
    m_pAdjustmentdBtn = m_pUi->m_pAdjustmentdBtn;
    m_pSelectAllchkBox = m_pUi->m_pSelectAllchkBox;
    m_CancelButton = m_pUi->m_CancelButton;
    m_RunButton = m_pUi->m_RunButton;
    init(pszName);
}

CHXSAnalysisUserInterface::~CHXSAnalysisUserInterface()
{
    CHXSAnalysisUserInterface::destroy();
}

// Creates the tool box, the thumbnail view and the adjustment dialog, then wires them. A name
// containing "PSF" selects the point-source view; a null name or any other gives the ordinary one.
// Both objects must exist before wire runs, since it uses them as senders and receivers.
void CHXSAnalysisUserInterface::init(const char* pszName)
{
    m_bSelectionFlag = false;
    std::memcpy(FreeDraw_local_ColorTable, FreeDraw_ColorTable, sizeof(FreeDraw_local_ColorTable));
    m_pToolBox = new AnalysisInterfaceToolBox(this);
    const bool bPsf = pszName && QString::fromLatin1(pszName).contains(QStringLiteral("PSF"));
    m_pImageView = bPsf ? new AnalysisImageViewPSF(m_imageAframe, "SelectedImages")
                        : new AnalysisImageView(m_imageAframe, "SelectedImages");
    m_pImageView->setObjectName(QStringLiteral("SelectedImages"));
    m_pDataAdjustment =
        new DataAdjustment(this, m_pSeqWindow ? m_pSeqWindow->getSequenceDataset() : nullptr, pszName);
    m_pDataAdjustment->setImagetype(HXS_UNIT_RADIANCE);
    m_pImageView->m_pParentSeqWnd = m_pSeqWindow;
    // Called directly because the check box is not connected yet; the view would otherwise not
    // know the box's initial state.
    m_pImageView->displayImageLabels(m_pImageLabelchkbox->isChecked());
    m_pViewLayout = m_pUi->gridLayout1;
    m_pViewLayout->setSpacing(0);
    m_pViewLayout->setContentsMargins(0, 0, 0, 0);
    m_pViewLayout->addWidget(m_pImageView, 0, 0);
    // Checked before wire, so that the toggled signal does not start a filter run while the dialog
    // is still being set up. The first rebuild reads the state of the box instead.
    m_pMedianFilterchkBox->setChecked(true);
    wire(true);
    m_pImageView->setFocusPolicy(Qt::StrongFocus);
}

// One list serves both directions, so a connection added here is also undone by destroy. The text
// form of signals and slots is what allows the same four arguments to go to connect and to
// disconnect.
void CHXSAnalysisUserInterface::wire(bool bConnect)
{
    auto link = [bConnect](const QObject* s, const char* sig, const QObject* r, const char* slot) {
        if (bConnect)
            QObject::connect(s, sig, r, slot);
        else
            QObject::disconnect(s, sig, r, slot);
    };
    link(m_CancelButton, SIGNAL(clicked()), this, SLOT(onClickCancel()));
    link(m_RunButton, SIGNAL(clicked()), this, SLOT(onClickStart()));
    link(m_pAdjustmentdBtn, SIGNAL(pressed()), this, SLOT(onClickAdjustment()));
    link(m_pSelectAllchkBox, SIGNAL(toggled(bool)), this, SLOT(onCheckSelectAll(bool)));
    link(m_pResetThresholdBtn, SIGNAL(pressed()), this, SLOT(resetImageThreshold()));
    link(m_pImageLabelchkbox, SIGNAL(toggled(bool)), m_pImageView, SLOT(displayImageLabels(bool)));
    link(m_pDataAdjustment, SIGNAL(_SignalAcceptAdjustment(CILImage*)), this, SLOT(updateSelectedImages(CILImage*)));
    link(m_pImageView, SIGNAL(_SignalsetEnableAjustmentButton(bool)), m_pAdjustmentdBtn, SLOT(setEnabled(bool)));
    link(m_pImageView, SIGNAL(_SignalsetSelectAllChecked(bool)), this, SLOT(setSelectAllChecked(bool)));
    link(m_pImageView, SIGNAL(_SignalShowDataAdjustment()), this, SLOT(onClickAdjustment()));
    link(this, SIGNAL(_updateDefaultPenColor(int)), m_pDataAdjustment, SLOT(updateDefaultPenColor(int)));
    // The median check box is wired once and stays wired.
    if (bConnect)
        connect(m_pMedianFilterchkBox, SIGNAL(toggled(bool)), this, SLOT(applyMedianFilter(bool)), Qt::UniqueConnection);
}

// May run twice, once through an explicit call and again from the destructor; the flag makes the
// second call return at once, so the removal signal goes out a single time. Connections are cut
// first, so that the wired widgets no longer call into an object being taken down.
void CHXSAnalysisUserInterface::destroy()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    wire(false);
    clearHashedLumnImage();
    // A copy: the receiver may forget or delete this interface before the signal returns.
    QString strId = m_strSequenceId;
    emit _removeUniversalInterface(strId);
}

void CHXSAnalysisUserInterface::clearHashedLumnImage()
{
    // The map owns its images. The views hold a pointer to the map itself and not to its entries,
    // so after the clear they find an empty table instead of deleted images.
    qDeleteAll(m_oLumnImages);
    m_oLumnImages.clear();
}

ActiveImageview* CHXSAnalysisUserInterface::activeView() const
{
    return m_pDataAdjustment ? m_pDataAdjustment->getActiveView() : nullptr;
}

bool CHXSAnalysisUserInterface::event(QEvent* pEvent)
{
    // A QDialog closes itself on Escape, which would make the preview vanish from its tab without
    // the cancel steps. Returning true ends the handling here, and the ignored event can still
    // travel on to the parent widget.
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        pEvent->ignore();
        return true;
    }
    return QWidget::event(pEvent);
}

// ---- shared rules ---------------------------------------------------------------------------------

int CHXSAnalysisUserInterface::medianKernelSize(long nWidth)
{
    switch (nWidth) {
    case 120:
        return 3;
    case 480:
        return 7;
    case 960:
        return 9;
    default:
        return 5;
    }
}

bool CHXSAnalysisUserInterface::resampleMaskTo(CILImage& oMask, long nWidth, long nHeight)
{
    // An empty mask or a target side of zero or less is refused before any resampling.
    if (!oMask.hasData() || nWidth <= 0 || nHeight <= 0)
        return false;
    if (oMask.getWidth() != nWidth || oMask.getHeight() != nHeight) {
        // Down-sampling needs both sides to be larger than the target; a mixed case takes the
        // other call. A 960 x 480 mask for a 480 x 480 image is wider but not higher, so it goes
        // through upSample.
        if (oMask.getWidth() > nWidth && oMask.getHeight() > nHeight)
            oMask.downSample(int(nWidth), int(nHeight), IL_RESAMPLE_BILINEAR);
        else
            oMask.upSample(int(nWidth), int(nHeight), IL_RESAMPLE_BILINEAR);
    }
    return oMask.getWidth() == nWidth && oMask.getHeight() == nHeight;
}

bool CHXSAnalysisUserInterface::applyMask(CILImage& oImage, const CILImage& oMask)
{
    return applyMask(oImage, oMask, false);
}

// Works on a float copy, so the caller's mask keeps its size and values. The point at which the
// copy is divided by itself decides the edges: halfway between pixels of 255 and 0, bilinear
// resampling gives 127.5, which becomes 1 when divided afterwards. With bUnitFirst the pixels are
// 1 and 0 before resampling, and the same place stays 0.5.
bool CHXSAnalysisUserInterface::applyMask(CILImage& oImage, const CILImage& oMask, bool bUnitFirst)
{
    CILImage oCopy(oMask);
    oCopy.ChangeType(HXS_DT_FLOAT);
    if (bUnitFirst)
        oCopy /= oCopy;
    // The size check comes before the multiplication, so a mask that does not fit leaves the image
    // untouched.
    if (!resampleMaskTo(oCopy, oImage.getWidth(), oImage.getHeight())) {
        postLogEntry(QStringLiteral("Data Preview: a mask of %1 x %2 cannot be applied to an image of %3 x %4.")
                         .arg(oMask.getWidth())
                         .arg(oMask.getHeight())
                         .arg(oImage.getWidth())
                         .arg(oImage.getHeight()),
                     2);
        return false;
    }
    if (!bUnitFirst)
        oCopy /= oCopy;
    oImage *= oCopy;
    return true;
}

int CHXSAnalysisUserInterface::calibratedImage(CHXSDataset* pDataset, tag_edisplayunit eUnit, CILImage& oImage)
{
    // A null dataset yields the nonzero status 34, so callers need a single comparison with 0 to
    // cover both a missing dataset and a failed calibration.
    return pDataset ? pDataset->getCalibratedLuminImage(eUnit, &oImage, QStringLiteral("3D Analysis")) : 34;
}

// Handles two kinds of record. A plain one gets its own copy of the image; an overlay gets a new
// foreground and a fresh copy of the photograph as background, or a null background when the
// dataset has no photograph. In both cases the caller keeps ownership of the image passed in.
void CHXSAnalysisUserInterface::dressThumbnail(tagSThumbnailImage* pRecord, const CILImage& oImage)
{
    if (!pRecord)
        return;
    auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage);
    if (!pOverlay) {
        // The previous image is deleted only when the record owns it, since it may belong to
        // someone else; the new copy is owned, so the flag is set with it.
        if (pRecord->bOwnsImage)
            delete pRecord->pImage;
        pRecord->pImage = new CILImage(oImage);
        pRecord->bOwnsImage = true;
        pRecord->eImageType = HXS_IMAGE_WORKING_LUMINESCENT;
        return;
    }
    // The old images are fetched before the setters run, because afterwards the overlay refers to
    // the new ones. They are deleted last, once the overlay has let go of them.
    CILImage* pOldFore = pOverlay->getForegroundImage();
    CILImage* pOldBack = pOverlay->getBackgroundImage();
    auto* pFore = new CILImage(oImage);
    pFore->setGLFormat(HX_GL_RGBA);
    pOverlay->setForeground(pFore, HXS_IMAGE_LUMINESCENT);
    CILImage* pPhoto = pRecord->pDataset ? pRecord->pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC) : nullptr;
    CILImage* pBack = nullptr;
    if (pPhoto) {
        pBack = new CILImage(*pPhoto);
        pBack->setGLFormat(HX_GL_RGB);
        pBack->setGLBufferDirty();
    }
    pOverlay->setBackground(pBack, HXS_IMAGE_PHOTOGRAPHIC);
    pFore->setGLBufferDirty();
    // Foreground and background may be the same object; the comparison keeps it from being deleted
    // twice. Deleting a null pointer is harmless, so an overlay without images needs no extra
    // test.
    if (pOldBack != pOldFore)
        delete pOldBack;
    delete pOldFore;
}

void CHXSAnalysisUserInterface::applySequenceColors()
{
    readSequenceColors();
    m_pImageView->setColorTable(m_nColorTable);
    m_pImageView->setReversed(m_bReversed);
    m_pImageView->update();
}

// ---- called by the palette ------------------------------------------------------------------------

void CHXSAnalysisUserInterface::setImageSelection(QMap<QString, ImageData>& oImages, bool bFlag)
{
    // Replaces the selection without touching the thumbnails; the preview follows once
    // onWavelgSelectionChanged runs. The records are copied, but the datasets in them remain
    // pointers owned elsewhere.
    m_oImageSelection.clear();
    for (auto it = oImages.cbegin(); it != oImages.cend(); ++it)
        m_oImageSelection.insert(it.key(), it.value());
    m_bSelectionFlag = bFlag;
}

void CHXSAnalysisUserInterface::setImageSelection(QMap<int, ImageData>&, bool)
{
    // Images by index are the fluorescence form, which its interface overrides; this interface takes them by filter name.
}

void CHXSAnalysisUserInterface::setImageMeasurementType(tag_edisplayunit eUnit)
{
    // The unit is kept in the view, where filterThumbnail reads it to decide how to calibrate.
    // Setting it redraws nothing by itself.
    m_pImageView->m_eDisplayUnit = eUnit;
    if (m_pDataAdjustment)
        m_pDataAdjustment->setImagetype(eUnit);
}

void CHXSAnalysisUserInterface::enableReconButtonOnPalette(bool bEnable)
{
    emit _enableReconButtonOnPalette(bEnable);
}

void CHXSAnalysisUserInterface::closeDataPreviewTab()
{
    // The window pointer is guarded and turns null when the window is deleted, so the tab steps
    // are skipped then. The signal below is sent in either case, so that the palette gets its
    // button back.
    if (m_pSeqWindow) {
        m_pSeqWindow->removeTabWidget(kDataPreviewTab);
        if (m_pSeqWindow->isTabPresent(k3DViewTab))
            m_pSeqWindow->setActiveTab(k3DViewTab);
    }
    emit _enableReconButtonOnPalette(true);
}

void CHXSAnalysisUserInterface::onClickCancel()
{
    closeDataPreviewTab();
    // A copy, and nothing after the signal: the palette deletes this interface on it.
    QString strId = m_strSequenceId;
    emit _destroyMe(strId);
}

void CHXSAnalysisUserInterface::onClickStart()
{
    // The parameters go out by reference: the kernel sizes were filled in by the filter runs, and
    // the mask is put in by this call. A false result stops the start without any signal.
    if (generate_Data_masks())
        emit _runReconstruction(m_oReconParams);
}

void CHXSAnalysisUserInterface::setSelectAllChecked(bool bChecked)
{
    // Without the blocker, setChecked would emit toggled and onCheckSelectAll would select or
    // deselect every thumbnail in answer to a single click.
    const QSignalBlocker oBlock(m_pSelectAllchkBox);
    m_pSelectAllchkBox->setChecked(bChecked);
}

void CHXSAnalysisUserInterface::onCheckSelectAll(bool bChecked)
{
    if (bChecked)
        m_pImageView->selectThumbnails();
    else
        m_pImageView->deselectThumbnails();
    m_pImageView->update();
}

void CHXSAnalysisUserInterface::updateAdjustedImages(CHXSDataset*)
{
    // The preview shows the dataset's images as they are: an adjusted dataset needs nothing more.
}

// ---- building the preview -------------------------------------------------------------------------

void CHXSAnalysisUserInterface::onWavelgSelectionChanged(CHXSSequenceWindow* pWindow)
{
    // The signal may name another window, so each preview reacts to its own alone. With fewer than
    // two images the method returns before clearing anything, and the former thumbnails stay.
    if (!m_pSeqWindow || pWindow != m_pSeqWindow || m_oImageSelection.size() < 2)
        return;
    m_pImageView->removeAllImages();
    clearHashedLumnImage();
    // Kernel sizes left from the former thumbnails would make filterThumbnail take the new ones
    // for filtered already and skip them.
    m_oMedianFilterSizes.clear();
    readSequenceColors();
    std::unique_ptr<CILImage> pMask = workingMask();
    QHash<QString, float> oRun;
    for (auto it = m_oImageSelection.begin(); it != m_oImageSelection.end(); ++it) {
        CHXSDataset* pDataset = it.value().m_pDataset;
        if (!pDataset)
            continue;
        CILImage oImage;
        if (calibratedImage(pDataset, HXS_UNIT_RADIANCE, oImage) != 0)
            continue;
        tagSThumbnailImage* pRecord = m_pImageView->addThumbnailImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
        oImage.RefreshImageStats();
        dressThumbnail(pRecord, oImage);
        const QString strClick = previewClickNumber(pDataset);
        // Taking a missing key gives null, so the delete is harmless on first use; if two records
        // share a click number, the earlier copy is freed before it is replaced.
        delete m_oLumnImages.take(strClick);
        m_oLumnImages.insert(strClick, new CILImage(oImage));
        // The mask goes onto the shown image after the stored copy was made, so the copy stays
        // unmasked and updateSelectedImages can later put a different mask on it.
        if (pMask)
            if (CILImage* pShown = thumbnailImage(pRecord))
                applyMask(*pShown, *pMask);
        oRun.insert(strClick, it.value().m_fDynamicRange);
    }
    finishRebuild(oRun, true);
}

void CHXSAnalysisUserInterface::readSequenceColors()
{
    CHXSSequenceDataset* pSequence = m_pSeqWindow ? m_pSeqWindow->getSequenceDataset() : nullptr;
    // Without a sequence or its settings the former values stay, which at the start are table 1
    // and not reversed.
    if (SImageAdjust* pAdjust = pSequence ? pSequence->getImageAdjust() : nullptr) {
        m_nColorTable = pAdjust->nColorTable;
        m_bReversed = pAdjust->bReverse;
    }
}

std::unique_ptr<CILImage> CHXSAnalysisUserInterface::workingMask()
{
    ActiveImageview* pActive = activeView();
    std::unique_ptr<CILImage> pMask;
    if (pActive && pActive->m_pFreeDrawImage && pActive->m_pFreeDrawImage->hasData()) {
        // A copy is divided by itself, so the user's drawing in the adjustment view keeps its own
        // values. Null is returned when there is no view or the drawing has no data.
        pMask = std::make_unique<CILImage>(*pActive->m_pFreeDrawImage);
        pMask->ChangeType(HXS_DT_FLOAT);
        *pMask /= *pMask;
    }
    return pMask;
}

void CHXSAnalysisUserInterface::finishRebuild(QHash<QString, float>& oRun, bool bSelectFirst)
{
    // The saved values belong to the former thumbnails, so they go before new ranges are computed.
    m_pImageView->clearSaveMinMaxThreshold();
    m_pImageView->m_pLumnImages = &m_oLumnImages;
    m_pImageView->doAutoLuminescentMinMax(oRun, m_eReconType, &m_oImageDynamicRanges);
    if (ActiveImageview* pActive = activeView()) {
        // The adjustment view receives pointers to the thumbnail view's tables, so a change made
        // in one is seen by the other. The backup is a copy by value and does not follow later
        // changes.
        pActive->m_pSaveThreshold = &m_pImageView->m_oSaveThreshold;
        pActive->m_pSaveMin = &m_pImageView->m_oSaveMin;
        pActive->m_pSaveMax = &m_pImageView->m_oSaveMax;
        pActive->m_oThresholdBackup = m_pImageView->m_oSaveThreshold;
    }
    m_pImageView->setColorTable(m_nColorTable);
    m_pImageView->setReversed(m_bReversed);
    m_pImageView->update();
    // The rebuilt thumbnails are unfiltered, so the state of the check box has to be applied to
    // them explicitly.
    applyMedianFilter(m_pMedianFilterchkBox->isChecked());
    if (bSelectFirst || m_pImageView->getSelectedThumbnail().isEmpty())
        m_pImageView->onMouseClickImage(0);
}

void CHXSAnalysisUserInterface::finishOneImage(CHXSDataset* pDataset, const QString& strClick, float fDynamicRange)
{
    applySequenceColors();
    // The entry is switched on and off in step with the image: the call that follows adding it
    // inserts the range, the one that follows removing it takes the entry out. Calling this twice
    // for one change would therefore reverse the entry.
    if (!m_oImageDynamicRanges.contains(strClick))
        m_oImageDynamicRanges.insert(strClick, fDynamicRange);
    else
        m_oImageDynamicRanges.remove(strClick);
    m_pImageView->m_pLumnImages = &m_oLumnImages;
    QPair<QString, float> oImage(strClick, fDynamicRange);
    m_pImageView->doAutoLuminescentMinMax(oImage, m_eReconType);
    applyMedianFilter(pDataset, m_pMedianFilterchkBox->isChecked());
    // A click on a selected thumbnail deselects it. Clearing the selection first makes sure that
    // the simulated click on index 0 selects.
    m_pImageView->deselectThumbnails();
    m_pImageView->update();
    m_pImageView->onMouseClickImage(0);
    const QSignalBlocker oBlock(m_pSelectAllchkBox);
    m_pSelectAllchkBox->setChecked(false);
}

// Switches one image in or out, depending on whether its name is in the selection. Two keys are in
// play: the selection goes by filter name, while the stored copies, ranges and kernel sizes go by
// click number.
void CHXSAnalysisUserInterface::UpdateDataPreview(QString& strName, ImageData& oRecord)
{
    CHXSDataset* pDataset = oRecord.m_pDataset;
    if (!pDataset)
        return;
    const QString strClick = previewClickNumber(pDataset);
    float fDynamicRange = 0.0f;
    if (m_oImageSelection.contains(strName)) {
        m_pImageView->removeThumbnailImage(pDataset);
        delete m_oLumnImages.take(strClick);
        m_oImageSelection.remove(strName);
        // Must be dropped with the image: if it is added again later, a leftover size such as 7
        // would make filterThumbnail skip the new thumbnail.
        m_oMedianFilterSizes.remove(strClick);
    } else {
        CILImage oImage;
        if (calibratedImage(pDataset, HXS_UNIT_RADIANCE, oImage) == 0) {
            tagSThumbnailImage* pRecord = m_pImageView->addThumbnailImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
            if (pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC))
                dressThumbnail(pRecord, oImage);
            delete m_oLumnImages.take(strClick);
            m_oLumnImages.insert(strClick, new CILImage(oImage));
        }
        m_oImageSelection.insert(strName, oRecord);
        fDynamicRange = oRecord.m_fDynamicRange;
    }
    finishOneImage(pDataset, strClick, fDynamicRange);
}

// ---- median filter --------------------------------------------------------------------------------

bool CHXSAnalysisUserInterface::filterThumbnail(tagSThumbnailImage* pRecord, bool bOn, bool)
{
    CILImage* pShown = thumbnailImage(pRecord);
    CHXSDataset* pDataset = pRecord ? pRecord->pDataset : nullptr;
    if (!pShown || !pDataset)
        return false;
    const int nSize = bOn ? medianKernelSize(pShown->getWidth()) : 0;
    const QString strClick = previewClickNumber(pDataset);
    // Prevents filtering a filtered image again. For a width of 480 the first run with the filter
    // on records 7; a second one finds 7 and returns false. Switching off gives size 0, passes
    // this test, restores the image and records 0, so the next run with the filter on works again.
    if (m_oMedianFilterSizes.value(strClick, 0) != 0 && nSize != 0)
        return false;
    m_oMedianFilterSizes.insert(strClick, nSize);
    const tag_edisplayunit eUnit = m_pImageView ? m_pImageView->m_eDisplayUnit : HXS_UNIT_RADIANCE;
    CILImage oImage;
    if (eUnit == HXS_UNIT_EFFICIENCY) {
        // The dataset filters while it calibrates in efficiency.
        pDataset->setNTFMedianFilterSize(nSize);
        const int nStatus = calibratedImage(pDataset, HXS_UNIT_EFFICIENCY, oImage);
        // The size is a setting on the shared dataset, so it is put back to 0 whether or not the
        // calibration succeeded; later calibrations would otherwise be filtered unasked.
        pDataset->setNTFMedianFilterSize(0);
        if (nStatus == 0)
            replaceKeepingPalette(pShown, oImage);
    } else {
        // Starting from a new calibration removes both the former filter and any mask from the
        // shown pixels, which is how switching the filter off restores the image.
        if (calibratedImage(pDataset, eUnit, oImage) == 0)
            replaceKeepingPalette(pShown, oImage);
        if (nSize > 0)
            pShown->medianFilter(nSize);
    }
    // Stored after filtering but before masking, so that later mask changes start from filtered,
    // unmasked pixels.
    if (CILImage* pStored = m_oLumnImages.value(strClick, nullptr))
        *pStored = *pShown;
    applyAdjustmentMask(*pShown);
    m_oReconParams.m_hashParams.insert(strClick, nSize);
    m_pImageView->doOverlay(pRecord, 1.0f);
    return true;
}

void CHXSAnalysisUserInterface::applyAdjustmentMask(CILImage& oShown)
{
    // One mask at most is applied here: the drawn one goes first, and the photo mask counts only
    // when the drawing has no marked pixel.
    if (ActiveImageview* pActive = activeView()) {
        if (usableMask(pActive->m_pFreeDrawImage))
            applyMask(oShown, *pActive->m_pFreeDrawImage);
        else if (usableMask(pActive->m_pPhotoMask))
            applyMask(oShown, *pActive->m_pPhotoMask);
    }
}

void CHXSAnalysisUserInterface::applyMedianFilter(bool bOn)
{
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    m_oReconParams.m_hashParams.clear();
    for (tagSThumbnailImage* pRecord : m_pImageView->thumbnails())
        if (pRecord && pRecord->pDataset)
            filterThumbnail(pRecord, bOn, false);
    // Both views carry the flag, because the automatic range is measured on a fresh calibrated
    // copy while the filter is on.
    m_pImageView->m_bMedianFilter = bOn;
    if (ActiveImageview* pActive = activeView())
        pActive->m_bMedianFilter = bOn;
    m_pImageView->update();
    CHXUtilityFns::restoreCursor();
}

// Filters the first thumbnail of this dataset and stops. Unlike the run over all thumbnails it
// leaves the views' filter flags and the other images' kernel sizes as they are.
void CHXSAnalysisUserInterface::applyMedianFilter(CHXSDataset* pDataset, bool bOn)
{
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    for (tagSThumbnailImage* pRecord : m_pImageView->thumbnails())
        if (pRecord && pDataset && pRecord->pDataset == pDataset) {
            filterThumbnail(pRecord, bOn, true);
            break;
        }
    m_pImageView->update();
    CHXUtilityFns::restoreCursor();
}

// ---- adjustment, masks, thresholds ----------------------------------------------------------------

void CHXSAnalysisUserInterface::updateSelectedImages(CILImage* pMask)
{
    ActiveImageview* pActive = activeView();
    CILImage* pPhoto = pActive ? pActive->m_pPhotoMask : nullptr;
    std::unique_ptr<CILImage> pCombined;
    // With two usable masks the product keeps just the pixels marked in both: 1 times 0 gives 0.
    // The drawn mask is brought to the photo mask's size first, as the multiplication needs equal
    // sizes; if that fails, the drawn mask is used alone.
    if (usableMask(pMask) && usableMask(pPhoto)) {
        pCombined = std::make_unique<CILImage>(*pMask);
        pCombined->ChangeType(HXS_DT_FLOAT);
        CILImage oPhoto(*pPhoto);
        oPhoto.ChangeType(HXS_DT_FLOAT);
        if (resampleMaskTo(*pCombined, oPhoto.getWidth(), oPhoto.getHeight()))
            *pCombined *= oPhoto;
    } else if (usableMask(pPhoto)) {
        pCombined = std::make_unique<CILImage>(*pPhoto);
    } else if (usableMask(pMask)) {
        pCombined = std::make_unique<CILImage>(*pMask);
    }
    if (pCombined) {
        pCombined->ChangeType(HXS_DT_FLOAT);
        *pCombined /= *pCombined;
    }
    for (tagSThumbnailImage* pRecord : m_pImageView->thumbnails()) {
        CILImage* pShown = thumbnailImage(pRecord);
        if (!pShown || !pRecord->pDataset)
            continue;
        // The unmasked copy is put back first, so the new mask replaces the former one instead of
        // being multiplied onto it. With no usable mask this alone clears the masking.
        if (CILImage* pStored = m_oLumnImages.value(previewClickNumber(pRecord->pDataset), nullptr))
            replaceKeepingPalette(pShown, *pStored);
        if (usableMask(pCombined.get()))
            applyMask(*pShown, *pCombined);
        m_pImageView->doOverlay(pRecord, 1.0f);
    }
    m_pImageView->update();
}

void CHXSAnalysisUserInterface::growToLuminescentImage(CHXSDataset* pDataset, long& nWidth, long& nHeight)
{
    if (CILImage* pLumin = pDataset ? pDataset->getCoreImage(HXS_IMAGE_LUMINESCENT) : nullptr) {
        // Width and height grow independently, so the result need not be the size of any one
        // image: 480 x 960 and 960 x 480 together give 960 x 960.
        nWidth = std::max(nWidth, pLumin->getWidth());
        nHeight = std::max(nHeight, pLumin->getHeight());
    }
}

void CHXSAnalysisUserInterface::largestImageSize(long& nWidth, long& nHeight)
{
    // Kept virtual so that a form with another selection, such as the one keyed by index, can
    // measure its own datasets while generate_Data_masks stays the same.
    largestLuminescentSize(m_oImageSelection, nWidth, nHeight);
}

bool CHXSAnalysisUserInterface::generate_Data_masks()
{
    ActiveImageview* pActive = activeView();
    if (!m_pDataAdjustment || !pActive)
        return false;
    if (!usableMask(pActive->m_pFreeDrawImage)) {
        // No mask now: an earlier start's mask must not reach this run.
        m_oReconParams.m_hashImages.remove(0);
        return true;
    }
    CILImage oMask(*pActive->m_pFreeDrawImage);
    long nWidth = 0, nHeight = 0;
    largestImageSize(nWidth, nHeight);
    // A size of 0 means that no dataset has a luminescent image; the mask then goes out at its
    // drawn size. Resampling is done in float and the result is turned back into 8-bit pixels.
    if (nWidth > 0 && nHeight > 0 && (oMask.getWidth() != nWidth || oMask.getHeight() != nHeight)) {
        oMask.ChangeType(HXS_DT_FLOAT);
        resampleMaskTo(oMask, nWidth, nHeight);
        oMask.ChangeType(HXS_DT_UINT8);
    }
    m_oReconParams.m_hashImages.insert(0, oMask);
    return true;
}

void CHXSAnalysisUserInterface::resetImageThreshold()
{
    m_pImageView->clearSaveMinMaxThreshold();
    // An empty table asks for no particular dynamic range, so each image gets the one the view
    // chooses. The null argument leaves m_oImageDynamicRanges unchanged.
    QHash<QString, float> oNone;
    m_pImageView->doAutoLuminescentMinMax(oNone, m_eReconType, nullptr);
    // The backup is a separate copy and would keep the thresholds from before the reset if it were
    // not refreshed here.
    if (ActiveImageview* pActive = activeView())
        if (pActive->m_pSaveThreshold)
            pActive->m_oThresholdBackup = *pActive->m_pSaveThreshold;
    m_pImageView->update();
    emit _updatePaletteThreshod(m_oImageDynamicRanges);
}

void CHXSAnalysisUserInterface::addAdjustmentRecords(CHXSDataset* pDataset)
{
    hxpreview::addAdjustmentRecords(activeView(), m_oImageSelection, pDataset);
}

// Loads the selected thumbnails into the adjustment dialog and runs it. The names the view returns
// are click numbers, which serve as keys for the sequence's datasets, the stored copies and the
// thresholds alike. Drawing and the minimum label are offered for a single image only, and with
// nothing selected the dialog does not open.
void CHXSAnalysisUserInterface::onClickAdjustment()
{
    ActiveImageview* pActive = activeView();
    if (!m_pDataAdjustment || !pActive)
        return;
    m_pDataAdjustment->removeAllImages();
    const QStringList lstSelected = m_pImageView->getSelectedThumbnail();
    const int n = lstSelected.size();
    m_pDataAdjustment->m_pDrawToolBox->setVisible(n < 2);
    CHXSSequenceDataset* pSequence = m_pSeqWindow ? m_pSeqWindow->getSequenceDataset() : nullptr;
    // A value of -1 stands for "no threshold saved". The loop overwrites it for each image, which
    // does no harm because it is read only when exactly one is selected.
    float fThreshold = -1.0f;
    for (const QString& strName : lstSelected) {
        CHXSDataset* pDataset = pSequence ? pSequence->getDataset(strName) : nullptr;
        CILImage* pStored = m_oLumnImages.value(strName, nullptr);
        if (!pDataset || !pStored)
            continue;
        tagSThumbnailImage* pRecord = pActive->addThumbnailImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
        // The dialog's thumbnail gets a copy of the stored, unmasked image, so nothing done to its
        // pixels there reaches the preview directly.
        dressThumbnail(pRecord, *pStored);
        addAdjustmentRecords(pDataset);
        fThreshold = m_pImageView->m_oSaveThreshold.value(strName, -1.0f);
    }
    pActive->setColorTable(m_nColorTable);
    pActive->setReversed(m_bReversed);
    // Handed over again at each opening, so edits in the dialog go straight into the preview's
    // tables, while the backup keeps the thresholds as they were on opening.
    pActive->m_pSaveThreshold = &m_pImageView->m_oSaveThreshold;
    pActive->m_pSaveMin = &m_pImageView->m_oSaveMin;
    pActive->m_pSaveMax = &m_pImageView->m_oSaveMax;
    pActive->m_oThresholdBackup = m_pImageView->m_oSaveThreshold;
    if (n == 1 && fThreshold >= 0.0f) {
        pActive->generateFreeDrawImage();
        pActive->doAutoLuminescentMinMax(fThreshold, m_eReconType);
    } else if (n >= 2) {
        pActive->doAutoLuminescentMinMax(-1.0f, m_eReconType);
    }
    if (n >= 1) {
        pActive->m_pLumnImages = &m_oLumnImages;
        m_pDataAdjustment->m_labelMinCounts->setVisible(n < 2);
        // Blocks until the dialog is closed, so the tables and images it points to must be in
        // place before this call.
        m_pDataAdjustment->exec();
    }
}
