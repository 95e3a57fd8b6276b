// Mask drawing of the adjustment view: the drawn mask, the photo mask, brush strokes, the region
// fill and the display of both masks over the image.

#include "ActiveImageview.h"

#include "AnalysisImageView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSOverlayImage.h"

#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <deque>
#include <vector>

namespace {

/// The image a mask is drawn for: the thumbnail's image, or an overlay's foreground.
CILImage* maskTarget(tagSThumbnailImage* pRecord)
{
    return AnalysisImageView::foregroundImage(pRecord);
}

// Draws both cursors on an 18 by 18 transparent canvas. Their hot spots are fixed numbers in
// generateUserCursors, so moving a shape here means moving its hot spot there as well.
QPixmap cursorPixmap(bool bPen)
{
    QPixmap oPixmap(18, 18);
    oPixmap.fill(Qt::transparent);
    QPainter p(&oPixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (bPen) {
        // A purple pencil whose tip is at the lower left.
        p.setPen(QPen(QColor(90, 40, 120), 1));
        p.setBrush(QColor(160, 90, 200));
        const QPointF aBody[4] = {QPointF(4, 11), QPointF(13, 2), QPointF(16, 5), QPointF(7, 14)};
        p.drawPolygon(aBody, 4);
        p.setBrush(QColor(220, 190, 235));
        // The last corner of the tip, (1, 16), is the point that generateUserCursors uses as the
        // pencil's hot spot.
        const QPointF aTip[3] = {QPointF(4, 11), QPointF(7, 14), QPointF(1, 16)};
        p.drawPolygon(aTip, 3);
    } else {
        // A brown and cream eraser block.
        p.setPen(QPen(QColor(90, 60, 30), 1));
        p.setBrush(QColor(150, 100, 50));
        p.drawRect(2, 5, 8, 8);
        p.setBrush(QColor(245, 235, 200));
        p.drawRect(10, 5, 6, 8);
    }
    return oPixmap;
}

} // namespace

// Frees the previous set first, so a repeated call doesn't leak cursors. The pencil acts at its
// tip (1, 16); the eraser acts at (9, 9), the middle of a block that spans 2 to 16 across and 5 to
// 13 down. NONE gets no entry, and the mouse code falls back to the arrow for it.
void ActiveImageview::generateUserCursors()
{
    destoryUserCursors();
    m_oUserCursors.insert(DRAW, new QCursor(cursorPixmap(true), 1, 16));
    m_oUserCursors.insert(ERASE, new QCursor(cursorPixmap(false), 9, 9));
}

void ActiveImageview::destoryUserCursors()
{
    qDeleteAll(m_oUserCursors);
    // The hash must not keep the deleted pointers, because later lookups in onSetCursorType and
    // mouseMoveEvent would dereference them.
    m_oUserCursors.clear();
}

// An existing mask is kept with its strokes, so calling this repeatedly does no harm. With no
// thumbnails the result is true but the mask is an empty image; the painting methods therefore
// test hasData() as well as the pointer.
bool ActiveImageview::generateFreeDrawImage()
{
    if (m_pFreeDrawImage)
        return true;
    m_pFreeDrawImage = new CILImage;
    if (getImageCount() == 0)
        return true;
    tagSThumbnailImage* pFirst = m_lstThumbnails.first();
    if (!pFirst)
        return false;
    if (CILImage* pShown = maskTarget(pFirst)) {
        const std::vector<unsigned char> vecZero(size_t(pShown->getWidth() * pShown->getHeight()), 0);
        m_pFreeDrawImage->initWithData(HXS_DT_UINT8, pShown->getWidth(), pShown->getHeight(), vecZero.data());
    }
    const long nLarger = std::max(m_pFreeDrawImage->getWidth(), m_pFreeDrawImage->getHeight());
    // The brush radius follows the larger side in whole steps of 240 pixels: a side of 1024 gives
    // 1024 / 240 = 4, times 5 = 20. Below 240 the radius is 0, which paints a single pixel.
    m_nPenSize = int(nLarger / 240) * 5;
    return true;
}

void ActiveImageview::resetFreeDrawImage()
{
    delete m_pFreeDrawImage;
    // The null pointer is what makes the next generateFreeDrawImage build a new mask.
    m_pFreeDrawImage = nullptr;
}

// Unlike resetFreeDrawImage, this blanks the pixels but keeps the mask object and its size, so the
// user can go on painting, and it redraws the picture at once.
void ActiveImageview::resetFreeDrawImge()
{
    if (!m_pFreeDrawImage)
        return;
    if (m_pFreeDrawImage->hasData())
        m_pFreeDrawImage->setConstData(0L);
    if (getImageCount() > 0)
        doOverlay(m_lstThumbnails.first(), 1.0f);
    update();
}

void ActiveImageview::loadSaveMask(CILImage& oMask)
{
    // generateFreeDrawImage guarantees an object to assign to. The saved mask may differ in size
    // from the shown image; prepareMaskForImage resamples it at the next mouse action.
    if (oMask.getHeight() != 0 && generateFreeDrawImage())
        *m_pFreeDrawImage = oMask;
}

void ActiveImageview::setPhotoMask(CILImage* pMask)
{
    delete m_pPhotoMask;
    m_pPhotoMask = nullptr;
    if (!pMask)
        return;
    // The view owns this copy, so converting it to 8 bits leaves the caller's image as it was.
    m_pPhotoMask = new CILImage(*pMask);
    m_pPhotoMask->ChangeType(HXS_DT_UINT8);
}

// Indices 0, 1 and 2 choose the factors 3, 5 and 7. With a drawn mask the factor is scaled by its
// larger side, so index 2 on 1024 pixels gives 4 * 7 = 28; without one there is no side to scale
// by and the bare factor is stored.
void ActiveImageview::onSetPenSize(int nIndex)
{
    const int nFactor = nIndex == 0 ? 3 : nIndex == 1 ? 5 : nIndex == 2 ? 7 : 0;
    m_nPenSize = nFactor;
    if (m_pFreeDrawImage) {
        const long nLarger = std::max(m_pFreeDrawImage->getWidth(), m_pFreeDrawImage->getHeight());
        m_nPenSize = int(nLarger / 240) * nFactor;
    }
}

void ActiveImageview::onSetPenColor(int nIndex)
{
    // Value 0 in the mask means unmarked, so the zero-based index is shifted to 1 and up.
    m_nPenColor = nIndex + 1;
}

void ActiveImageview::onSetDrawShape(int nShape)
{
    m_nDrawShape = nShape > 0 ? 1 : 0;
}

void ActiveImageview::onSetMaskOpacity(float fOpacity)
{
    // Written as a negated range test so that NaN is rejected too; the previous opacity then
    // stays.
    if (!(fOpacity >= 0.0f && fOpacity <= 1.0f))
        return;
    m_fMaskOpacity = fOpacity;
    if (getImageCount() > 0)
        doOverlay(m_lstThumbnails.first(), 1.0f);
}

// The mode changes even if the user cursors haven't been generated; only the pointer shape then
// stays as it was. An unlisted type shows the arrow and leaves the draw mode alone.
void ActiveImageview::onSetCursorType(int nType)
{
    switch (nType) {
    case 1:
        m_eDrawMode = DRAW;
        if (QCursor* p = m_oUserCursors.value(DRAW, nullptr))
            setCursor(*p);
        break;
    case 2:
        m_eDrawMode = ERASE;
        if (QCursor* p = m_oUserCursors.value(ERASE, nullptr))
            setCursor(*p);
        break;
    case 0:
        m_eDrawMode = NONE;
        setCursor(Qt::ArrowCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

// ---- sizes ----------------------------------------------------------------------------------------

void ActiveImageview::resampleLike(CILImage& oMask, long nWidth, long nHeight)
{
    // Brought to exactly the image's size in either direction, so that every later pixel index
    // of the mask is one of the image too.
    if (!oMask.hasData() || nWidth <= 0 || nHeight <= 0 || (oMask.getWidth() == nWidth && oMask.getHeight() == nHeight))
        return;
    if (oMask.getWidth() > nWidth && oMask.getHeight() > nHeight)
        oMask.downSample(int(nWidth), int(nHeight), IL_RESAMPLE_BILINEAR);
    else
        oMask.upSample(int(nWidth), int(nHeight), IL_RESAMPLE_BILINEAR);
}

// Runs before mouse painting because fillRegionAt refuses a mask whose size differs from the shown
// image. A mask that already matches is left untouched by resampleLike.
void ActiveImageview::prepareMaskForImage()
{
    CILImage* pShown = getImageCount() > 0 ? maskTarget(m_lstThumbnails.first()) : nullptr;
    if (pShown && m_pFreeDrawImage)
        resampleLike(*m_pFreeDrawImage, pShown->getWidth(), pShown->getHeight());
}

bool ActiveImageview::maskPixelAt(const QPoint& oPos, int& nColumn, int& nRow)
{
    // Qt counts y from the top of the widget while getImagePixel expects it from the bottom, hence
    // the flip.
    getImagePixel(oPos.x(), height() - oPos.y(), nColumn, nRow);
    if (nColumn < 0 || nRow < 0)
        return false;
    ImageData* pRecord = m_oCurrentImageSet.isEmpty() ? nullptr : m_oCurrentImageSet.begin().value();
    if (!pRecord || !pRecord->m_pDataset || !m_pFreeDrawImage || !m_pFreeDrawImage->hasData())
        return false;
    CILImage* pLumin = pRecord->m_pDataset->getCoreImage(HXS_IMAGE_LUMINESCENT);
    // The pixel found refers to the image, so it is rescaled when the mask has another height.
    // With a luminescent image 512 wide and a mask 1024 wide, column 100 becomes 100 * 1024 / 512
    // = 200.
    if (pLumin && pLumin->getHeight() != m_pFreeDrawImage->getHeight() && pLumin->getWidth() > 0 && pLumin->getHeight() > 0) {
        nColumn = int(long(nColumn) * m_pFreeDrawImage->getWidth() / pLumin->getWidth());
        nRow = int(long(nRow) * m_pFreeDrawImage->getHeight() / pLumin->getHeight());
    }
    return nColumn < m_pFreeDrawImage->getWidth() && nRow < m_pFreeDrawImage->getHeight();
}

// The returned bytes belong to oHolder, so the caller must keep it alive and unchanged while
// reading them. Null means there is no usable photo mask, and the callers then paint without a
// limit. The stored photo mask itself is never resampled.
const unsigned char* ActiveImageview::photoMaskBytes(long nWidth, long nHeight, CILImage& oHolder) const
{
    if (!m_pPhotoMask || !m_pPhotoMask->hasData())
        return nullptr;
    oHolder = *m_pPhotoMask;
    resampleLike(oHolder, nWidth, nHeight);
    oHolder.ChangeType(HXS_DT_UINT8);
    if (oHolder.getWidth() != nWidth || oHolder.getHeight() != nHeight)
        return nullptr;
    return static_cast<const unsigned char*>(oHolder.get_data());
}

// ---- painting -------------------------------------------------------------------------------------

void ActiveImageview::paintBrushAt(int nColumn, int nRow)
{
    if (!m_pFreeDrawImage || !m_pFreeDrawImage->hasData() || m_eDrawMode == NONE)
        return;
    const long nW = m_pFreeDrawImage->getWidth(), nH = m_pFreeDrawImage->getHeight();
    auto* pMask = static_cast<unsigned char*>(m_pFreeDrawImage->get_data());
    CILImage oPhoto;
    const unsigned char* pPhoto = photoMaskBytes(nW, nH, oPhoto);
    // The pen size is a radius, not a width: 5 covers a square of 11 by 11 pixels.
    const int r = m_nPenSize;
    for (int y = nRow - r; y <= nRow + r; ++y)
        for (int x = nColumn - r; x <= nColumn + r; ++x) {
            if (x <= 0 || x >= nW || y <= 0 || y >= nH)
                continue;
            // Shape 0 is the disc. With radius 5 the offset (3, 4) gives 25 and is painted, while
            // (4, 4) gives 32 and is skipped.
            if (m_nDrawShape == 0 && (x - nColumn) * (x - nColumn) + (y - nRow) * (y - nRow) > r * r)
                continue;
            const long i = long(y) * nW + x;
            // Erasing ignores the photo mask. Drawing multiplies by it, so where the photo mask is
            // 0 the brush writes 0 and also removes an earlier mark there.
            if (m_eDrawMode == ERASE)
                pMask[i] = 0;
            else
                pMask[i] = (unsigned char)(pPhoto ? std::min(255, int(pPhoto[i]) * m_nPenColor) : m_nPenColor);
        }
    // The bytes were changed directly through the pointer, so the statistics and the display
    // buffer have to be told before the overlay is drawn again.
    m_pFreeDrawImage->RefreshImageStats();
    m_pFreeDrawImage->setGLBufferDirty();
    if (getImageCount() > 0)
        doOverlay(m_lstThumbnails.first(), 1.0f);
}

// Breadth-first fill from the clicked pixel. Growth depends only on the image value against the
// threshold; the photo mask and the radiance gate affect just the value written, so the fill
// passes through pixels they zero. If the clicked pixel itself is below the threshold, nothing
// changes.
void ActiveImageview::fillRegionAt(int nColumn, int nRow)
{
    if (!m_pFreeDrawImage || !m_pFreeDrawImage->hasData() || getImageCount() == 0)
        return;
    tagSThumbnailImage* pFirst = m_lstThumbnails.first();
    CILImage* pShown = maskTarget(pFirst);
    const long nW = m_pFreeDrawImage->getWidth(), nH = m_pFreeDrawImage->getHeight();
    if (!pShown || pShown->getWidth() != nW || pShown->getHeight() != nH || nColumn < 0 || nRow < 0 || nColumn >= nW
        || nRow >= nH)
        return;
    const QString strClick = previewClickNumber(pFirst->pDataset);
    float t = 0.0f;
    CILImage oGate;
    const float* pGate = nullptr;
    // In efficiency units the cut comes from the radiance image: its thresholded copy becomes a
    // factor per pixel, and t stays 0 for the shown values. In other units the saved threshold of
    // this click number is compared directly, with 0 when none is saved.
    if (m_eDisplayUnit == HXS_UNIT_EFFICIENCY) {
        CILImage* pRadiance = m_pRadianceImages ? m_pRadianceImages->value(strClick, nullptr) : nullptr;
        if (pRadiance && pRadiance->hasData()) {
            oGate = *pRadiance;
            oGate.Threshold(m_pSaveThreshold ? m_pSaveThreshold->value(strClick, 0.0f) : 0.0f);
            oGate.ChangeType(HXS_DT_FLOAT);
            resampleLike(oGate, nW, nH);
            if (oGate.getWidth() == nW && oGate.getHeight() == nH)
                pGate = static_cast<const float*>(oGate.get_data());
        }
    } else {
        t = m_pSaveThreshold ? m_pSaveThreshold->value(strClick, 0.0f) : 0.0f;
    }
    CILImage oValues(*pShown);
    oValues.ChangeType(HXS_DT_FLOAT);
    const auto* pValues = static_cast<const float*>(oValues.get_data());
    CILImage oPhoto;
    const unsigned char* pPhoto = photoMaskBytes(nW, nH, oPhoto);
    auto* pMask = static_cast<unsigned char*>(m_pFreeDrawImage->get_data());
    std::vector<bool> vecSeen(size_t(nW * nH), false);
    std::deque<long> queue;
    const long nStart = long(nRow) * nW + nColumn;
    queue.push_back(nStart);
    // Pixels are marked when queued, not when visited, so a pixel reached from several neighbours
    // enters the queue once.
    vecSeen[size_t(nStart)] = true;
    while (!queue.empty()) {
        const long i = queue.front();
        queue.pop_front();
        // The negated comparison also stops the fill at NaN values.
        if (!(pValues[i] >= t))
            continue;
        const int nPhoto = pPhoto ? pPhoto[i] : 1;
        const int nGate = pGate ? int(pGate[i]) : 1;
        pMask[i] = (unsigned char)std::min(255, nPhoto * nGate * m_nPenColor);
        const long r = i / nW, c = i % nW;
        // The column tests keep the fill from wrapping between rows: at width 100, index 199 is
        // column 99, and its successor 200 would already be the start of the next row. A missing
        // neighbour is -1.
        const long aNext[4] = {r > 0 ? i - nW : -1, r + 1 < nH ? i + nW : -1, c > 0 ? i - 1 : -1, c + 1 < nW ? i + 1 : -1};
        for (long n : aNext)
            if (n >= 0 && !vecSeen[size_t(n)]) {
                vecSeen[size_t(n)] = true;
                queue.push_back(n);
            }
    }
    m_pFreeDrawImage->RefreshImageStats();
    m_pFreeDrawImage->setGLBufferDirty();
    doOverlay(pFirst, 1.0f);
}

// ---- mouse ----------------------------------------------------------------------------------------

void ActiveImageview::mousePressEvent(QMouseEvent* pEvent)
{
    if (!m_bSingleImage)
        return;
    // The flag has to be set before the handler runs, since the handler decides on painting from
    // it and not from the event's button.
    if (pEvent->button() == Qt::LeftButton)
        m_bLeftButtonDown = true;
    mouseHandleFunction(pEvent);
}

void ActiveImageview::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        m_bLeftButtonDown = false;
}

void ActiveImageview::mouseMoveEvent(QMouseEvent* pEvent)
{
    // Qt reports no button from button() in move events, so the flag carries the stroke along. For
    // the same reason dragging with the right button doesn't repeat the fill.
    if (m_bLeftButtonDown) {
        mouseHandleFunction(pEvent);
        return;
    }
    if (!m_bSingleImage) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    int nColumn = -1, nRow = -1;
    getImagePixel(pEvent->pos().x(), height() - pEvent->pos().y(), nColumn, nRow);
    QCursor* pCursor = nColumn >= 0 ? m_oUserCursors.value(m_eDrawMode, nullptr) : nullptr;
    if (pCursor)
        setCursor(*pCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void ActiveImageview::mouseHandleFunction(QMouseEvent* pEvent)
{
    if (getImageCount() == 0 || !maskTarget(m_lstThumbnails.first()))
        return;
    prepareMaskForImage();
    if (!m_bSingleImage)
        return;
    int nColumn = -1, nRow = -1;
    // A held left button takes precedence: a right click during a stroke paints and doesn't fill.
    if (m_bLeftButtonDown && m_eDrawMode != NONE) {
        makeCurrent();
        if (maskPixelAt(pEvent->pos(), nColumn, nRow))
            paintBrushAt(nColumn, nRow);
        doneCurrent();
    } else if (pEvent->button() == Qt::RightButton && m_eDrawMode == DRAW) {
        if (maskPixelAt(pEvent->pos(), nColumn, nRow))
            fillRegionAt(nColumn, nRow);
    }
}

// ---- display --------------------------------------------------------------------------------------

void ActiveImageview::doOverlay(tagSThumbnailImage* pRecord, float fFraction)
{
    if (!pRecord || pRecord->eImageType != HXS_IMAGE_OVERLAY)
        return;
    auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage);
    CILImage* pFore = pOverlay ? pOverlay->getForegroundImage() : nullptr;
    if (!pOverlay || !pFore)
        return;
    // The foreground is multiplied in place below, so this copy is needed to put the measured
    // pixels back after blending; the fill later reads them against the threshold.
    const CILImage oKept(*pFore);
    const bool bMasked = m_pPhotoMask && m_pPhotoMask->hasData();
    if (bMasked) {
        CILImage oPhoto(*m_pPhotoMask);
        oPhoto.ChangeType(HXS_DT_FLOAT);
        resampleLike(oPhoto, pFore->getWidth(), pFore->getHeight());
        if (oPhoto.getWidth() == pFore->getWidth() && oPhoto.getHeight() == pFore->getHeight())
            *pFore *= oPhoto;
    }
    CHXSMultiImageView::doOverlay(pRecord, fFraction);
    if (bMasked) {
        *pFore = oKept;
        // The restored pixels are drawn again now, so the picture blended above stays current.
        pFore->getPixelsForGL(1);
    }
    if (m_pFreeDrawImage && m_pFreeDrawImage->hasData()) {
        SColorTable oTable{};
        oTable.nColors = 7;
        for (int i = 0; i < 7; ++i)
            for (int k = 0; k < 3; ++k)
                oTable.rgb[i][k] = FreeDraw_local_ColorTable[i][k];
        m_pFreeDrawImage->setCustomColorTable(oTable);
        CILPalette oPalette = *m_pFreeDrawImage->getPalette();
        oPalette.setReversed(0);
        // The range 1 to 7 matches the pen indices, so index 1 falls on the first colour and 7 on
        // the last, whichever colours the mask currently contains.
        oPalette.SetImageMinMax(1.0, 7.0);
        oPalette.setAlphaMode(1, 1.0);
        m_pFreeDrawImage->setPalette(oPalette);
        m_pFreeDrawImage->setGLFormat(HX_GL_RGBA);
        m_pFreeDrawImage->setGLBufferDirty();
        m_pFreeDrawImage->RefreshImageStats();
        static_cast<CILImage*>(pOverlay)->blend(m_pFreeDrawImage, m_fMaskOpacity, 1);
    }
    update();
}
