// Thumbnail view: records, selection and keys, display settings, colour-bar texts, captures,
// coordinate conversions and text over the GL frame.

#include "hxcore/views/HXSMultiImageView.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/views/HXSPaletteRenderer.h"
#include "hxcore/views/HXSSimpleImageView.h"
#include "hxcore/views/HXSTextTag.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/gl/Singleton.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/widgets/CHXSProgressBar.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "GLText_p.h"

namespace {
// The settings are read afresh on each call and nothing is cached here, so a caller that needs a
// changed text size has to ask again.
S3DViewSettings preferences()
{
    S3DViewSettings settings;
    CHXPreference::get3DViewPreferences(settings);
    return settings;
}

QFont labelFont(int nPoints)
{
    QFont font = QApplication::font();
    // QFont accepts only point sizes above zero, so a preference of 0 or less becomes size 1.
    font.setPointSize(std::max(1, nPoints));
    return font;
}

bool sameColour(const IL_PALRGB& a, const IL_PALRGB& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

} // namespace

bool CHXSMultiImageView::palettesDrawAlike(const CILPalette& a, const CILPalette& b)
{
    // Every property compared here counts as a visible difference, and the comparison is exact,
    // with no tolerance. The below-minimum colour is compared only when both palettes use one, as
    // otherwise its value has no effect on the match. A new palette property that changes the
    // picture must be added here, or applyPalette() will skip the change.
    if (a.colorTableType() != b.colorTableType() || a.getColorTableLow() != b.getColorTableLow()
        || a.getColorTableHigh() != b.getColorTableHigh() || a.colorTableScale() != b.colorTableScale()
        || a.getDisplayMin() != b.getDisplayMin() || a.getDisplayMax() != b.getDisplayMax()
        || a.isMinExplicit() != b.isMinExplicit() || a.reversed() != b.reversed() || a.logScale() != b.logScale()
        || a.alphaMode() != b.alphaMode() || a.alpha() != b.alpha() || a.isCustomColorTable() != b.isCustomColorTable()
        || a.hasColorForBelowMin() != b.hasColorForBelowMin()
        || (a.hasColorForBelowMin() && !sameColour(a.colorForBelowMin(), b.colorForBelowMin()))
        || a.getColorCount() != b.getColorCount())
        return false;
    // This form of std::equal takes its length from the first range alone. The equal colour counts
    // checked above are what keep it from reading past the end of b's entries.
    return std::equal(a.getColorEntries(), a.getColorEntries() + a.getColorCount(), b.getColorEntries(), sameColour);
}

namespace {

// Gives the image the palette. An equal palette keeps the image's display buffer (and the
// overlays drawn from it) as it is, so settings applied again redraw nothing.
void applyPalette(CILImage* pTarget, const CILPalette& palette)
{
    // The comparison is made against the palette the image holds now. Callers therefore edit a
    // copy and pass it in; a palette edited in place would compare equal to itself and
    // setPalette() would never run.
    if (!CHXSMultiImageView::palettesDrawAlike(*pTarget->getPalette(), palette))
        pTarget->setPalette(palette);
}

// The sequence holds X-ray acquisitions and neither luminescent nor fluorescent ones.
bool xrayOnlySequence(CHXSDataset* pDataset)
{
    CHXSSequenceDataset* pSequence = pDataset ? pDataset->getSequenceDataset() : nullptr;
    // A data set without a sequence counts as X-ray only, so the callers apply their settings to
    // it without restriction.
    return !pSequence
           || (pSequence->isXraySequence() && !pSequence->isLuminescentSequence() && !pSequence->isFluorescentSequence());
}

QString exponentForm(double dValue)
{
    // Two decimals are kept, so 12345 becomes "1.23e+04" before the spin box helper adjusts the
    // exponent to the form used in its own fields.
    QString text = QString::asprintf("%.2e", dValue);
    return QDoubleSpinBoxEx::adjustExponentialValue(text);
}
} // namespace

// The flag is static and so shared by all views: imageByRender() raises it, and the first view
// that reaches servePendingCapture() answers and lowers it.
bool CHXSMultiImageView::m_bCaptureWidget = false;

// Members are initialised in the order the class declares them, so m_oFont has to stay declared
// ahead of m_oFontMetrics, which is built from it.
CHXSMultiImageView::CHXSMultiImageView(QWidget* pParent, const char*)
    : QOpenGLWidget(pParent)
    , m_pPaletteRenderer(new CHXSPaletteRenderer(nullptr))
    , m_oFont(labelFont(preferences().m_n2DTextSize + 1))
    , m_oFontMetrics(m_oFont)
{
    // Because the flag is shared, building another view also cancels a capture that is still
    // waiting for its paint.
    m_bCaptureWidget = false;
    setObjectName(QStringLiteral("CHXSMultiImageView"));
    // The scroll bar is a child widget, so Qt deletes it with the view, and servePendingCapture()
    // finds it among children() when it is visible.
    m_pScrollBar = new QScrollBar(Qt::Horizontal, this);
    m_pScrollBar->hide();
    connect(m_pScrollBar, SIGNAL(valueChanged(int)), this, SLOT(onSliderMove(int)));
    if (CHXPreferenceSignal* pSignal = CHXPreference::getSignalHandler())
        connect(pSignal, SIGNAL(updatePreferenceSetting()), this, SLOT(onSignalUpdatePreference()));
    calculateImageWidthAndHeight();
    calculateRowsAndCols();
    onLayoutChange();
}

CHXSMultiImageView::~CHXSMultiImageView()
{
    removeAllImages();
    // Qt does not make the context current for a destructor, so it is done by hand before GL
    // resources are released.
    makeCurrent();
    if (m_pQuadric)
        gluDeleteQuadric(m_pQuadric);
    m_pQuadric = nullptr;
    doneCurrent();
    delete m_pPaletteRenderer;
    // This empties the pixmap cache of the whole application, not only the capture picture stored
    // by this class.
    QPixmapCache::clear();
}

void CHXSMultiImageView::initializeGL()
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Qt runs initializeGL() again when the widget receives a new context, for instance after
    // moving to another top-level window. The test keeps a second quadric from being allocated
    // over the first.
    if (!m_pQuadric)
        m_pQuadric = gluNewQuadric();
    // Each row of uploaded pixels must start on a multiple of 4 bytes: a row of five 3-byte pixels
    // takes 15 bytes and is padded to 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void CHXSMultiImageView::resizeGL(int w, int h)
{
    // The coordinate conversions divide by these two sizes, so they must be stored before the
    // layout is worked out again.
    m_nWinWidth = w;
    m_nWinHeight = h;
    m_bResized = true;
    onLayoutChange();
    update();
}

void CHXSMultiImageView::mousePressEvent(QMouseEvent*)
{
    // Presses stop here and are not passed on; the sequence view adds its own mouse handling.
}

// ---- Records -----------------------------------------------------------------------------------------

void CHXSMultiImageView::freeRecord(tagSThumbnailImage* pRecord)
{
    if (!pRecord)
        return;
    // An image the record does not own is left alone and only the record goes. Passing ownership
    // of an overlay hands over its foreground and background as well, since all three are deleted
    // here.
    if (pRecord->bOwnsImage && pRecord->pImage) {
        if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage)) {
            // An owned overlay is a copy whose sources are copies too.
            CILImage* pFore = pOverlay->getForegroundImage();
            CILImage* pBack = pOverlay->getBackgroundImage();
            delete pOverlay;
            // One image may serve as both foreground and background; the test keeps it from being
            // deleted twice.
            if (pFore != pBack)
                delete pBack;
            delete pFore;
        } else {
            delete pRecord->pImage;
        }
    }
    delete pRecord;
}

void CHXSMultiImageView::relayout()
{
    // The order matters to anyone overriding or extending these steps: thumbnail size first, then
    // rows and columns, then the layout change that builds on both.
    calculateImageWidthAndHeight();
    calculateRowsAndCols();
    onLayoutChange();
}

CILImage* CHXSMultiImageView::getCopyOfOverlayThumbnailImge(CHXSDataset* pDataset, tag_eimagetype& eType)
{
    if (!pDataset)
        return nullptr;
    // An overlay is preferred, but only when both of its sources exist. Otherwise the search goes
    // on with the single images below. eType is written only when a copy is returned, so on
    // failure the caller's value stands.
    if (CHXSImageDetails* pDetails = pDataset->getImage(HXS_IMAGE_OVERLAY)) {
        auto* pSource = dynamic_cast<CHXSOverlayImage*>(pDetails->getImage());
        if (pSource && pSource->getForegroundImage() && pSource->getBackgroundImage()) {
            // The sources are copied along with the overlay, so palette, gamma and blending
            // changes made to the thumbnail do not reach the data set's own images.
            auto* pFore = new CILImage(*pSource->getForegroundImage());
            auto* pBack = new CILImage(*pSource->getBackgroundImage());
            auto* pCopy = new CHXSOverlayImage;
            if (!pCopy->setForeground(pFore, pSource->getForegroundImageType())) {
                // The overlay is deleted apart from its two sources, as in freeRecord(), so each
                // of the three needs its own delete on this path.
                delete pCopy;
                delete pFore;
                delete pBack;
                return nullptr;
            }
            pFore->setGLBufferDirty();
            pBack->setGLBufferDirty();
            pCopy->setBackground(pBack, pSource->getBackgroundImageType());
            eType = HXS_IMAGE_OVERLAY;
            return pCopy;
        }
    }
    // The list is in order of preference. The first kind for which the data set has details
    // decides the result.
    for (tag_eimagetype eKind : {HXS_IMAGE_WORKING_LUMINESCENT, HXS_IMAGE_LUMINESCENT, HXS_IMAGE_PHOTOGRAPHIC,
                                 HXS_IMAGE_STRUCTURE, HXS_IMAGE_XRAY}) {
        CHXSImageDetails* pDetails = pDataset->getImage(eKind);
        if (!pDetails)
            continue;
        // Details without an image end the search with null; the later kinds are not tried.
        if (!pDetails->getImage())
            return nullptr;
        eType = eKind;
        return new CILImage(*pDetails->getImage());
    }
    return nullptr;
}

// The requested type is ignored: the kind is chosen by getCopyOfOverlayThumbnailImge() and stored
// in the record. The new record joins only m_lstThumbnails, so an order by time stamp or user ID
// shows it after the next setSortedDatasetList(). Null is returned when there is no data set or no
// image to copy.
tagSThumbnailImage* CHXSMultiImageView::addThumbnailImage(CHXSDataset* pDataset, tag_eimagetype)
{
    if (!pDataset)
        return nullptr;
    tag_eimagetype eType = HXS_IMAGE_PHOTOGRAPHIC;
    CILImage* pCopy = getCopyOfOverlayThumbnailImge(pDataset, eType);
    if (!pCopy)
        return nullptr;
    auto* pRecord = new tagSThumbnailImage;
    pRecord->pImage = pCopy;
    pRecord->bOwnsImage = true;
    pRecord->pDataset = pDataset;
    pRecord->eImageType = eType;
    QString strLabel = pDataset->getClickNumber();
    CHXSSequenceDataset* pSequence = pDataset->getSequenceDataset();
    // Within a sequence not loaded as a group, the label shrinks to the number after the last
    // underscore: "AB_007" gives "007", then "7". Without an underscore, lastIndexOf() returns -1
    // and the whole text is tried.
    if (pSequence && !pSequence->isLoadedAsAGroup()) {
        QString strTail = strLabel.mid(strLabel.lastIndexOf(QLatin1Char('_')) + 1);
        while (strTail.startsWith(QLatin1Char('0')))
            strTail.remove(0, 1);
        bool bNumber = false;
        const int nValue = strTail.toInt(&bNumber);
        // A tail that is not a number keeps the full click number. That includes a tail of zeros
        // only, as "000" has become empty by now and toInt() fails on it.
        if (bNumber)
            strLabel = QStringLiteral("%1").arg(nValue);
    }
    pRecord->strLabel = strLabel;
    // Luminescent images get text colour 0, while the other kinds, overlays included, get 1.
    pRecord->nTextColor = (eType == HXS_IMAGE_LUMINESCENT || eType == HXS_IMAGE_WORKING_LUMINESCENT) ? 0 : 1;
    m_lstThumbnails.append(pRecord);
    relayout();
    return pRecord;
}

void CHXSMultiImageView::addImage(CILImage* pImage, bool bOwnsImage, QString strLabel, int nTextColor)
{
    auto* pRecord = new tagSThumbnailImage;
    pRecord->pImage = pImage;
    pRecord->bOwnsImage = bOwnsImage;
    pRecord->strLabel = strLabel;
    pRecord->nTextColor = nTextColor;
    // Only the overlay kind can be read from the image itself. For other images the record keeps
    // its default type until setImageType() is called.
    if (pImage && pImage->isOverlay())
        pRecord->eImageType = HXS_IMAGE_OVERLAY;
    m_lstThumbnails.append(pRecord);
    relayout();
}

// Replaces the picture inside an existing record. The record keeps its address, so entries in
// m_lstSortedThumbnails remain valid. Its image type is left as it was and its data set is
// cleared, so setImageType() and setImageDataset() come after this call, not before. Returns false
// for an index outside the list.
bool CHXSMultiImageView::setImageAt(CILImage* pImage, bool bOwnsImage, int nIndex, QString strLabel, int nTextColor)
{
    tagSThumbnailImage* pRecord = getThumbnailImage(nIndex);
    if (!pRecord)
        return false;
    // Passing the image already held must not free it, since the same pointer is stored again just
    // below.
    if (pRecord->pImage != pImage) {
        // Free what the record owned, keep the record.
        auto* pOld = new tagSThumbnailImage(*pRecord);
        // freeRecord() deletes the record it is given, so it gets a throwaway copy. The copy
        // carries the image pointer and the ownership flag, which is enough to free the old image
        // under the usual rules.
        freeRecord(pOld);
    }
    pRecord->pImage = pImage;
    pRecord->bOwnsImage = bOwnsImage;
    pRecord->strLabel = strLabel;
    pRecord->nTextColor = nTextColor;
    pRecord->pDataset = nullptr;
    calculateImageWidthAndHeight();
    return true;
}

// This setter and the three that follow only change the record and return false for a bad index.
// They request neither layout nor repaint, so a caller that wants the change on screen must call
// update().
bool CHXSMultiImageView::setImageLabel(int nIndex, QString strLabel)
{
    tagSThumbnailImage* p = getThumbnailImage(nIndex);
    if (p)
        p->strLabel = strLabel;
    return p != nullptr;
}

bool CHXSMultiImageView::setImageTextColor(int nIndex, int nColor)
{
    tagSThumbnailImage* p = getThumbnailImage(nIndex);
    if (p)
        p->nTextColor = nColor;
    return p != nullptr;
}

bool CHXSMultiImageView::setImageDataset(int nIndex, CHXSDataset* pDataset)
{
    tagSThumbnailImage* p = getThumbnailImage(nIndex);
    if (p)
        p->pDataset = pDataset;
    return p != nullptr;
}

bool CHXSMultiImageView::setImageType(int nIndex, tag_eimagetype eType)
{
    tagSThumbnailImage* p = getThumbnailImage(nIndex);
    if (p)
        p->eImageType = eType;
    return p != nullptr;
}

bool CHXSMultiImageView::removeImage(CILImage* pImage)
{
    tagSThumbnailImage* pFound = nullptr;
    // Records are matched by image pointer, and the first match is taken.
    for (tagSThumbnailImage* p : qAsConst(m_lstThumbnails))
        if (p && p->pImage == pImage) {
            pFound = p;
            break;
        }
    if (!pFound)
        return false;
    // Both lists hold the same raw pointers, so the record must leave both before it is freed; one
    // left in the sorted list would dangle.
    m_lstThumbnails.removeAll(pFound);
    m_lstSortedThumbnails.removeAll(pFound);
    freeRecord(pFound);
    relayout();
    return true;
}

bool CHXSMultiImageView::removeImage(int nIndex)
{
    tagSThumbnailImage* p = getThumbnailImage(nIndex);
    return p ? removeImage(p->pImage) : false;
}

bool CHXSMultiImageView::removeThumbnailImage(CHXSDataset* pDataset)
{
    tagSThumbnailImage* pRecord = getThumbnailImage(pDataset);
    if (!pRecord)
        return false;
    m_lstThumbnails.removeAll(pRecord);
    m_lstSortedThumbnails.removeAll(pRecord);
    freeRecord(pRecord);
    relayout();
    return true;
}

void CHXSMultiImageView::removeAllImages()
{
    while (!m_lstThumbnails.isEmpty()) {
        // Each record is taken off the lists before it is freed, so neither list holds a deleted
        // pointer at any point in the loop.
        tagSThumbnailImage* p = m_lstThumbnails.takeFirst();
        m_lstSortedThumbnails.removeAll(p);
        freeRecord(p);
    }
    m_lstSortedThumbnails.clear();
    relayout();
}

// Moves one record and shifts those in between, rather than exchanging two. With A, B, C, D,
// moving 0 to 2 gives B, C, A, D. An invalid nFrom does nothing, while nTo is clamped.
void CHXSMultiImageView::swapThumbnails(int nFrom, int nTo)
{
    if (nFrom < 0 || nFrom >= m_lstThumbnails.count())
        return;
    tagSThumbnailImage* p = m_lstThumbnails.takeAt(nFrom);
    // The count is read after takeAt(), so the largest allowed target is the end of the shortened
    // list: with four records, a target of 9 becomes 3.
    m_lstThumbnails.insert(std::max(0, std::min(nTo, int(m_lstThumbnails.count()))), p);
}

tagSThumbnailImage* CHXSMultiImageView::getThumbnailImage(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_lstThumbnails.count() ? m_lstThumbnails[nIndex] : nullptr;
}

tagSThumbnailImage* CHXSMultiImageView::getThumbnailImage(CHXSDataset* pDataset) const
{
    // Records from addImage() start without a data set assigned there, so a null argument must not
    // be allowed to match one of them.
    if (!pDataset)
        return nullptr;
    for (tagSThumbnailImage* p : m_lstThumbnails)
        if (p && p->pDataset == pDataset)
            return p;
    return nullptr;
}

bool CHXSMultiImageView::isPhotographicImagePresent() const
{
    // The test is wider than the name: reference, structure, X-ray and overlay records count too,
    // which leaves out purely luminescent thumbnails.
    for (tagSThumbnailImage* p : m_lstThumbnails)
        if (p && (p->eImageType == HXS_IMAGE_PHOTOGRAPHIC || p->eImageType == HXS_IMAGE_REFERENCE
                  || p->eImageType == HXS_IMAGE_STRUCTURE || p->eImageType == HXS_IMAGE_XRAY
                  || p->eImageType == HXS_IMAGE_OVERLAY))
            return true;
    return false;
}

// ---- Selection, order, keys ---------------------------------------------------------------------------

void CHXSMultiImageView::selectThumbnail(QString strName, bool bAdd)
{
    if (strName.isEmpty())
        return;
    // The filmstrip holds a single selection, so a request to add replaces the selected name
    // there. In the other layouts a name is added at most once.
    if (bAdd && m_eLayout != LAYOUT_FILMSTRIP) {
        if (!m_lstSelection.contains(strName))
            m_lstSelection.append(strName);
    } else {
        m_lstSelection = QStringList{strName};
    }
}

bool CHXSMultiImageView::isSelected(QString strName) const
{
    return m_lstSelection.contains(strName, Qt::CaseSensitive);
}

void CHXSMultiImageView::deselectThumbnails()
{
    // In the filmstrip, clearing does nothing, so a selected thumbnail stays selected until
    // another one is chosen. The same holds for deselectThumbnail().
    if (m_eLayout != LAYOUT_FILMSTRIP)
        m_lstSelection.clear();
}

void CHXSMultiImageView::deselectThumbnail(QString strName)
{
    if (m_eLayout != LAYOUT_FILMSTRIP)
        m_lstSelection.removeOne(strName);
}

QStringList CHXSMultiImageView::getSelectedThumbnail()
{
    // The stored list itself is sorted, so the order in which thumbnails were picked is lost after
    // this call.
    m_lstSelection.sort(Qt::CaseSensitive);
    return m_lstSelection;
}

void CHXSMultiImageView::onSortTypeChanged(QString strType)
{
    // Only the name of the order is stored. The sorted records come from setSortedDatasetList(),
    // which has to be called for the time stamp and user ID orders to show the right sequence.
    m_strSortType = strType;
    update();
}

void CHXSMultiImageView::setSortedDatasetList(QStringList lstNames)
{
    m_lstSortedNames.clear();
    m_lstSortedThumbnails.clear();
    m_lstSortedNames = lstNames;
    for (const QString& strName : qAsConst(lstNames)) {
        CHXSDataset* pDataset = CHXSDataset::getDataset(strName);
        // Names with no open data set or no thumbnail are skipped here but stay in
        // m_lstSortedNames, so positions in the two lists may differ.
        if (tagSThumbnailImage* p = getThumbnailImage(pDataset))
            m_lstSortedThumbnails.append(p);
    }
}

int CHXSMultiImageView::getImageIndexFromSortedList(int nPosition) const
{
    if (nPosition < 0 || nPosition >= m_lstSortedThumbnails.count())
        return -1;
    // Translates a position in the sorted list to an index in m_lstThumbnails, the index that
    // getThumbnailImage() and the setters expect.
    return m_lstThumbnails.indexOf(m_lstSortedThumbnails[nPosition]);
}

QList<tagSThumbnailImage*> CHXSMultiImageView::drawnOrder() const
{
    // The sort names are compared as exact text, so they must match what onSortTypeChanged()
    // receives. Anything else falls back to the order in which the records are stored.
    if (m_strSortType == QLatin1String("Time Stamp") || m_strSortType == QLatin1String("User ID"))
        return m_lstSortedThumbnails;
    return m_lstThumbnails;
}

void CHXSMultiImageView::keyPressEvent(QKeyEvent* pEvent)
{
    const bool bKnownSort = m_strSortType == QLatin1String("Default") || m_strSortType == QLatin1String("Time Stamp")
                            || m_strSortType == QLatin1String("User ID");
    // An arrow key needs one clear starting point, so with no selection, several selected
    // thumbnails or an unknown order the key is dropped.
    if (m_lstSelection.count() != 1 || !bKnownSort)
        return;
    // Neighbours are taken from the order on screen rather than from storage order, so the arrow
    // moves to the thumbnail the user sees next.
    const QList<tagSThumbnailImage*> order = drawnOrder();
    int nFound = -1;
    for (int i = 0; i < order.count(); ++i)
        if (order[i] && order[i]->pDataset && order[i]->pDataset->getClickNumber() == m_lstSelection.first()) {
            nFound = i;
            break;
        }
    if (nFound < 0)
        return;
    if (pEvent->key() == Qt::Key_Right && nFound + 1 < order.count() && order[nFound + 1]->pDataset) {
        m_lstSelection = QStringList{order[nFound + 1]->pDataset->getClickNumber()};
        // Scroll positions count from 1. The new selection has index nFound + 1, hence position
        // nFound + 2; going left, index nFound - 1 has position nFound.
        updateHScrollBarSliderPosition(nFound + 2, true);
    } else if (pEvent->key() == Qt::Key_Left && nFound > 0 && order[nFound - 1]->pDataset) {
        m_lstSelection = QStringList{order[nFound - 1]->pDataset->getClickNumber()};
        updateHScrollBarSliderPosition(nFound, false);
    }
}

void CHXSMultiImageView::keyReleaseEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Control)
        m_bControlHeld = false;
}

void CHXSMultiImageView::updateHScrollBarSliderPosition(int nPosition, bool bForward)
{
    if (bForward) {
        // With the first visible at 1 and four visible, position 4 is still in view and nothing
        // scrolls, while position 5 moves the bar to 2. The bar moves one step per call, which
        // suits a selection that moves by one.
        if (nPosition < m_nFirstVisible + m_nVisibleCount)
            return;
        // setValue() clamps to the bar's range and emits valueChanged() only on a real change.
        // onSliderMove() then updates m_nFirstVisible, so it is not set here.
        m_pScrollBar->setValue(m_nFirstVisible + 1);
    } else {
        if (nPosition >= m_nFirstVisible)
            return;
        m_pScrollBar->setValue(m_nFirstVisible - 1);
    }
}

void CHXSMultiImageView::onSliderMove(int nValue)
{
    m_nFirstVisible = nValue;
    update();
}

void CHXSMultiImageView::onSignalUpdatePreference()
{
    update();
}

// ---- Display settings -----------------------------------------------------------------------------------

void CHXSMultiImageView::setMinMax(tagSThumbnailImage* pRecord, float fMin, float fMax)
{
    if (!pRecord || !pRecord->pImage)
        return;
    CILImage* pTarget = nullptr;
    int eEffective = pRecord->eImageType;
    if (eEffective == HXS_IMAGE_LUMINESCENT || eEffective == HXS_IMAGE_XRAY || eEffective == HXS_IMAGE_WORKING_LUMINESCENT) {
        pTarget = pRecord->pImage;
    } else if (eEffective == HXS_IMAGE_OVERLAY) {
        // For an overlay the range belongs to the foreground, and the foreground's own type
        // replaces the record's type in the X-ray check below.
        auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage);
        pTarget = pOverlay ? pOverlay->getForegroundImage() : nullptr;
        eEffective = pOverlay ? pOverlay->getForegroundImageType() : -1;
    }
    if (!pTarget)
        return;
    // An X-ray image in a sequence that also holds optical acquisitions, or none of X-ray kind,
    // keeps its range, so a scale meant for the other images does not change it.
    if (eEffective == HXS_IMAGE_XRAY && pRecord->pDataset && pRecord->pDataset->isPartOfSequence()
        && !xrayOnlySequence(pRecord->pDataset))
        return;
    CILPalette palette = *pTarget->getPalette();
    palette.SetImageMinMax(fMin, fMax);
    applyPalette(pTarget, palette);
}

void CHXSMultiImageView::applyMinMax(float fMin, float fMax)
{
    // A reversed range is ignored for all thumbnails; equal limits are let through.
    if (fMin > fMax)
        return;
    for (tagSThumbnailImage* p : qAsConst(m_lstThumbnails))
        setMinMax(p, fMin, fMax);
}

void CHXSMultiImageView::setBrightness(tagSThumbnailImage* pRecord, int nPercent)
{
    if (!pRecord || nPercent <= 0) // a brightness of 0 % has no range
        return;
    CILImage* pTarget = nullptr;
    const int t = pRecord->eImageType;
    if (t == HXS_IMAGE_PHOTOGRAPHIC || t == HXS_IMAGE_REFERENCE || t == HXS_IMAGE_STRUCTURE || t == HXS_IMAGE_XRAY)
        pTarget = pRecord->pImage;
    else if (t == HXS_IMAGE_OVERLAY)
        if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage))
            pTarget = pOverlay->getBackgroundImage();
    if (!pTarget)
        return;
    double dMin = 0.0, dMax = 0.0;
    // A valid stored grey range takes precedence. It is looked up under the photographic type
    // whatever the record's kind; without one, the range is measured from the image.
    const SGrayDisplay* pGray = pRecord->pDataset ? pRecord->pDataset->getGrayDisplay(HXS_IMAGE_PHOTOGRAPHIC) : nullptr;
    if (pGray && pGray->bValid) {
        dMin = pGray->dMin;
        dMax = pGray->dMax;
    } else {
        double dFull = 0.0;
        HX_GrayMinMax(pTarget, &dMin, &dMax, &dFull);
    }
    CILPalette palette = *pTarget->getPalette();
    // The low end stays fixed and the span is divided by the brightness. For a range of 100 to
    // 1100, 50 % gives 100 to 2100, which draws darker, and 200 % gives 100 to 600, which draws
    // brighter.
    palette.SetImageMinMax(dMin, dMin + (dMax - dMin) / (nPercent / 100.0));
    applyPalette(pTarget, palette);
}

void CHXSMultiImageView::setBrightness(int nPercent)
{
    for (tagSThumbnailImage* p : qAsConst(m_lstThumbnails))
        setBrightness(p, nPercent);
}

void CHXSMultiImageView::setGamma(tagSThumbnailImage* pRecord, float fGamma)
{
    if (!pRecord)
        return;
    CILImage* pTarget = nullptr;
    const int t = pRecord->eImageType;
    if (t == HXS_IMAGE_PHOTOGRAPHIC || t == HXS_IMAGE_REFERENCE || t == HXS_IMAGE_STRUCTURE || t == HXS_IMAGE_XRAY)
        pTarget = pRecord->pImage;
    else if (t == HXS_IMAGE_OVERLAY)
        if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage))
            pTarget = pOverlay->getBackgroundImage();
    // An unchanged gamma returns early, so the display buffer is not marked for rebuilding when
    // the same settings are applied again.
    if (!pTarget || pTarget->getGamma() == fGamma)
        return;
    pTarget->setGamma(fGamma);
    pTarget->setGLBufferDirty();
}

void CHXSMultiImageView::setGamma(float fGamma)
{
    for (tagSThumbnailImage* p : qAsConst(m_lstThumbnails))
        setGamma(p, fGamma);
}

namespace {
// Picks the image that carries the colour scale: the record's own image for luminescent and X-ray
// kinds, the foreground for an overlay. Null for the other kinds makes the setters below pass over
// them.
CILImage* foregroundTarget(tagSThumbnailImage* pRecord)
{
    if (!pRecord)
        return nullptr;
    const int t = pRecord->eImageType;
    if (t == HXS_IMAGE_LUMINESCENT || t == HXS_IMAGE_XRAY || t == HXS_IMAGE_WORKING_LUMINESCENT)
        return pRecord->pImage;
    if (t == HXS_IMAGE_OVERLAY)
        if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage))
            return pOverlay->getForegroundImage();
    return nullptr;
}
} // namespace

void CHXSMultiImageView::setReversed(tagSThumbnailImage* pRecord, bool bReversed)
{
    if (CILImage* pTarget = foregroundTarget(pRecord)) {
        CILPalette palette = *pTarget->getPalette();
        palette.setReversed(bReversed ? 1 : 0);
        applyPalette(pTarget, palette);
    }
}

void CHXSMultiImageView::setReversed(bool bReversed)
{
    for (tagSThumbnailImage* p : qAsConst(m_lstThumbnails))
        setReversed(p, bReversed);
}

void CHXSMultiImageView::setLogScale(tagSThumbnailImage* pRecord, bool bLog)
{
    if (CILImage* pTarget = foregroundTarget(pRecord)) {
        CILPalette palette = *pTarget->getPalette();
        palette.setLogScale(bLog ? 1 : 0);
        applyPalette(pTarget, palette);
    }
}

void CHXSMultiImageView::setLogScale(bool bLog)
{
    for (tagSThumbnailImage* p : qAsConst(m_lstThumbnails))
        setLogScale(p, bLog);
}

void CHXSMultiImageView::setColorTable(tagSThumbnailImage* pRecord, int nTable)
{
    if (!pRecord || !pRecord->pImage)
        return;
    CILImage* pTarget = nullptr;
    // eEffective starts as the record's type and becomes the foreground's type for an overlay, so
    // an X-ray foreground meets the same sequence rule as a plain X-ray image.
    int eEffective = pRecord->eImageType;
    switch (eEffective) {
    case HXS_IMAGE_PHOTOGRAPHIC:
    case HXS_IMAGE_LUMINESCENT:
    case HXS_IMAGE_REFERENCE:
    case HXS_IMAGE_STRUCTURE:
    case HXS_IMAGE_XRAY:
    case HXS_IMAGE_WORKING_LUMINESCENT:
        pTarget = pRecord->pImage;
        break;
    case HXS_IMAGE_OVERLAY:
        if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage)) {
            pTarget = pOverlay->getForegroundImage();
            eEffective = pOverlay->getForegroundImageType();
        }
        break;
    default:
        break;
    }
    if (!pTarget)
        return;
    int nUsed = nTable;
    if (eEffective == HXS_IMAGE_XRAY && pRecord->pDataset && pRecord->pDataset->isPartOfSequence()
        && !xrayOnlySequence(pRecord->pDataset))
        nUsed = 0;
    // Photographic, reference and structure records stay on table 0 whatever table was asked for.
    // The record's own type is tested, so an overlay's foreground is not affected by this rule.
    const int t = pRecord->eImageType;
    if (t == HXS_IMAGE_PHOTOGRAPHIC || t == HXS_IMAGE_REFERENCE || t == HXS_IMAGE_STRUCTURE)
        nUsed = 0;
    CILPalette palette = *pTarget->getPalette();
    palette.setColorTableType(HXS_COLORTABLE_TYPES(getCTTypeForCLUT(tag_ecolortable(nUsed))),
                              palette.getColorTableLow(), palette.getColorTableHigh());
    palette.setColorTableScale(1.0f / 128.0f);
    palette.setCLUTinfo();
    applyPalette(pTarget, palette);
    // This runs only after a target image was found, so with no matching thumbnail the first
    // colour bar keeps its table.
    if (!m_lstColorbars.isEmpty() && m_lstColorbars.first() && m_lstColorbars.first()->pPalette) {
        CILPalette* pBar = m_lstColorbars.first()->pPalette;
        pBar->setColorTableType(HXS_COLORTABLE_TYPES(nTable), pBar->getColorTableLow(), pBar->getColorTableHigh());
        pBar->setColorTableScale(1.0f / 128.0f);
        pBar->setCLUTinfo();
    }
}

void CHXSMultiImageView::setColorTable(int nTable)
{
    for (tagSThumbnailImage* p : qAsConst(m_lstThumbnails))
        setColorTable(p, nTable);
}

void CHXSMultiImageView::doOverlay(tagSThumbnailImage* pRecord, float fFraction)
{
    if (pRecord && pRecord->eImageType == HXS_IMAGE_OVERLAY)
        if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage))
            pOverlay->blend(fFraction, 1);
}

void CHXSMultiImageView::doOverlayForAll(SImageAdjust* pAdjust, bool bProgress)
{
    if (!pAdjust || m_lstThumbnails.isEmpty())
        return;
    const int nRange = pAdjust->nOpacityMax - pAdjust->nOpacityMin;
    // An empty opacity range shows the images fully.
    const float fFraction = nRange != 0 ? float(pAdjust->nOpacity - pAdjust->nOpacityMin) / float(nRange) : 1.0f;
    CHXSProgressBar* pBar = nullptr;
    // The division relies on the empty-list return above. It is a whole-number step, so three
    // thumbnails advance 33, 66, 99, and with more than 100 the step is 0 and the bar stands
    // still.
    const int nStep = 100 / m_lstThumbnails.count();
    if (bProgress) {
        pBar = new CHXSProgressBar(nullptr, nullptr, true);
        pBar->setWindowTitle(QStringLiteral("Updating Thumbnail Images..."));
        pBar->setCanCancel(false);
        pBar->move(100, 100);
        pBar->show();
    }
    int nValue = 0;
    for (tagSThumbnailImage* p : qAsConst(m_lstThumbnails)) {
        // Events are served before each blend so the progress bar can repaint during the loop.
        // User input is held back, as handling it could change the thumbnail list being walked.
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
        if (pBar) {
            nValue += nStep;
            pBar->setProgress(nValue);
        }
        doOverlay(p, fFraction);
    }
    if (pBar) {
        pBar->close();
        delete pBar;
    }
}

void CHXSMultiImageView::findMinMax(float* pLows, float* pHighs, int nCount, float& fMin, float& fMax)
{
    // On an empty or null input both results are left untouched, so the caller should set them
    // beforehand.
    if (nCount < 1 || !pLows || !pHighs)
        return;
    fMin = pLows[0];
    fMax = pHighs[0];
    for (int i = 1; i < nCount; ++i) {
        fMin = std::min(fMin, pLows[i]);
        fMax = std::max(fMax, pHighs[i]);
    }
}

// ---- Colour bars, units, text --------------------------------------------------------------------------

bool CHXSMultiImageView::removeColorbar(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_lstColorbars.count())
        return false;
    m_lstColorbars.removeOne(m_lstColorbars[nIndex]);
    return true;
}

void CHXSMultiImageView::updateColorBar(float fMin, float fMax, tag_edisplayunit eUnit)
{
    // Without a first colour bar the whole update is skipped, the scale text and the units
    // included.
    if (m_lstColorbars.isEmpty() || !m_lstColorbars.first())
        return;
    if (CILPalette* pPalette = m_lstColorbars.first()->pPalette)
        pPalette->SetImageMinMax(fMin, fMax);
    auto line = [eUnit](const char* pszPrefix, float v) {
        if (eUnit != HXS_UNIT_COUNTS) {
            // Outside counts, two decimals serve from 0.01 to 9 in size: 2.5 gives "2.50". Larger
            // or smaller values use the exponent form, and so does 0, which is below 0.01.
            if (std::fabs(v) > 9.0f || std::fabs(v) < 0.01f)
                return QLatin1String(pszPrefix) + exponentForm(v);
            return QString::asprintf("%s%.2f", pszPrefix, double(v));
        }
        // Counts are shown as whole numbers up to and including 100000 either way, with halves
        // rounded away from zero, so 2.5 becomes 3.
        if (v < -100000.0f || v > 100000.0f)
            return QLatin1String(pszPrefix) + exponentForm(v);
        return QString::asprintf("%s%d", pszPrefix, int(std::lround(v)));
    };
    // The tags are known by position: the first holds the scale text and the second the units.
    // calculateSize() follows each change of lines because the box depends on the text.
    if (!m_lstTextTags.isEmpty() && m_lstTextTags.first()) {
        m_lstTextTags.first()->m_lstLines = QStringList{QStringLiteral("Color Scale"), line("Min = ", fMin),
                                                        line("Max = ", fMax)};
        m_lstTextTags.first()->calculateSize();
    }
    updateImageUnits(eUnit);
}

void CHXSMultiImageView::updateImageUnits(tag_edisplayunit eUnit)
{
    if (m_lstTextTags.count() < 2 || !m_lstTextTags[1])
        return;
    // The radiance text is the default, so every unit other than efficiency and counts is shown
    // with it.
    QString strUnit = QStringLiteral("p/sec/cm²/sr");
    if (eUnit == HXS_UNIT_EFFICIENCY)
        strUnit = QStringLiteral("Efficiency");
    else if (eUnit == HXS_UNIT_COUNTS)
        strUnit = QStringLiteral("Counts");
    m_lstTextTags[1]->m_lstLines = QStringList{strUnit};
    m_lstTextTags[1]->calculateSize();
}

void CHXSMultiImageView::renderImageUnits()
{
    // The thumbnails carry no units text; the sequence view draws its own.
}

void CHXSMultiImageView::updateFontSize()
{
    m_oFont.setPointSize(std::max(1, preferences().m_n2DTextSize));
    // QFontMetrics describes the font as it was when the metrics were made, so it must be rebuilt
    // after the size changes.
    m_oFontMetrics = QFontMetrics(m_oFont);
}

void CHXSMultiImageView::renderText(double x, double y, double z, const QString& str, const QFont& font, int)
{
    // The colour passed on is taken from the GL state, so this widget's context must be current
    // before it is asked for.
    makeCurrent();
    hxviews::paintTextOverGL(this, x, y, z, str, font, hxviews::currentGLColour());
}

// ---- Captures ---------------------------------------------------------------------------------------------

void CHXSMultiImageView::getImage(QImage& image)
{
    update();
    // grabFramebuffer() renders the widget itself, so the picture does not depend on the update()
    // above having been served.
    image = grabFramebuffer();
}

void CHXSMultiImageView::getImageByWindowId(QImage& image)
{
    activateWindow();
    update();
    // A widget window has no window handle until its native window exists; the primary screen is
    // used then. Without any screen the caller's image is left unchanged.
    QScreen* pScreen = window()->windowHandle() ? window()->windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (pScreen)
        image = pScreen->grabWindow(winId()).toImage();
    // The size goes up by one pixel and back, for example 800 to 801 to 800. The final size is the
    // same, but the widget passes through real size changes.
    resize(width() + 1, height() + 1);
    resize(width() - 1, height() - 1);
}

void CHXSMultiImageView::getImageByRender(QImage& image, QString strViewName)
{
    image = imageByRender(this, strViewName);
    resize(width() + 1, height() + 1);
    resize(width() - 1, height() - 1);
}

QImage CHXSMultiImageView::imageByRender(QWidget* pRepainted, const QString& strViewName)
{
    static const QString s_strKey = QStringLiteral("widget_image");
    if (!pRepainted)
        return QImage();
    // A picture left in the cache by an earlier capture is not this one.
    QPixmapCache::remove(s_strKey);
    // The flag must be up before events are served: the paint they trigger sees it in
    // servePendingCapture() and leaves the picture in the cache under the shared key.
    m_bCaptureWidget = true;
    pRepainted->update();
    // The paint that serves the capture comes now; the user's input (a close of the window, Close
    // All) is not taken under the caller, which goes on with the window once it has its picture.
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    pRepainted->resize(pRepainted->width() + 1, pRepainted->height() + 1);
    pRepainted->resize(pRepainted->width() - 1, pRepainted->height() - 1);
    QPixmap oPixmap;
    // The cached picture is used when the paint left one. If none was stored, or for the view
    // named "Auto Unmix" in any letter case, the widget is grabbed directly.
    if (QPixmapCache::find(s_strKey, &oPixmap)
        && QString::compare(strViewName, QLatin1String("Auto Unmix"), Qt::CaseInsensitive) != 0)
        return oPixmap.toImage();
    return pRepainted->grab().toImage();
}

void CHXSMultiImageView::servePendingCapture()
{
    if (!m_bCaptureWidget)
        return;
    // Inside paintGL the widget's picture is the frame buffer just drawn, text painted over the
    // thumbnails included, which the GL widget hands over as it is, without drawing again. A
    // render of the widget itself would paint it inside its own paint (Qt warns of a recursive
    // repaint, and takes the same frame buffer): it is taken directly, its child widgets drawn
    // over it as a render draws them.
    QPixmap oPixmap(size());
    {
        QPainter oPainter(&oPixmap);
        // The frame buffer is in device pixels and the pixmap has the widget's logical size.
        // Drawing into rect() scales it: at a ratio of 2, an 800 by 600 buffer fits a 400 by 300
        // widget.
        oPainter.drawImage(rect(), grabFramebuffer());
        for (QObject* pObject : children()) {
            auto* pChild = qobject_cast<QWidget*>(pObject);
            // Child windows such as dialogs and hidden children are left out; each remaining child
            // is drawn at its own position in the view.
            if (pChild && !pChild->isWindow() && pChild->isVisible())
                pChild->render(&oPainter, pChild->pos(), QRegion(),
                               QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
    }
    // The painter has ended with the block above, so the pixmap is complete when shared with the
    // cache. The cache can refuse a pixmap over its size limit, in which case imageByRender()
    // finds nothing and grabs the widget.
    QPixmapCache::insert(QStringLiteral("widget_image"), oPixmap);
    m_bCaptureWidget = false;
}

// ---- Coordinates and GL state ---------------------------------------------------------------------------

void CHXSMultiImageView::convertWindowToObjectCoords(int x, int y, double& dOX, double& dOY) const
{
    // Before the first resize there is no window size to divide by. The outputs are then left as
    // they were, so callers should initialise them.
    if (m_nWinWidth == 0 || m_nWinHeight == 0)
        return;
    // x1 and y1 are the origin of the extent, while x2 and y2 act as its width and height, not its
    // far corner. With x1 = 10, x2 = 200 and a window 400 wide, x = 100 gives 60.
    dOX = double(x) * m_objectExtent.x2 / m_nWinWidth + m_objectExtent.x1;
    dOY = double(y) * m_objectExtent.y2 / m_nWinHeight + m_objectExtent.y1;
}

void CHXSMultiImageView::convertObjectToWindowCoords(double dOX, double dOY, int& x, int& y) const
{
    if (m_objectExtent.x2 == 0.0f || m_objectExtent.y2 == 0.0f)
        return;
    // The reverse of the conversion above: 60 with the same extent gives 100. Adding 0.5 before
    // the cut rounds non-negative results to the nearest pixel.
    x = int((dOX - m_objectExtent.x1) * m_nWinWidth / m_objectExtent.x2 + 0.5);
    y = int((dOY - m_objectExtent.y1) * m_nWinHeight / m_objectExtent.y2 + 0.5);
}

void CHXSMultiImageView::convertWindowToObjectSize(int w, int h, double& dW, double& dH) const
{
    if (m_nWinWidth == 0 || m_nWinHeight == 0)
        return;
    // Sizes leave out the origin, and the result passes through float, so it carries only float
    // precision although the output is double.
    dW = float(w * m_objectExtent.x2 / m_nWinWidth);
    dH = float(h * m_objectExtent.y2 / m_nWinHeight);
}

void CHXSMultiImageView::convertWindowToObjectWidth(int w, double& dW)
{
    double h = 0.0;
    // Only one dimension is wanted, so the other goes in as 0 and its result is dropped.
    convertWindowToObjectSize(w, 0, dW, h);
}

void CHXSMultiImageView::convertWindowToObjectHeight(int h, double& dH)
{
    double w = 0.0;
    convertWindowToObjectSize(0, h, w, dH);
}

void CHXSMultiImageView::convertObjectToWindowSize(double dW, double dH, int& w, int& h) const
{
    if (m_objectExtent.x2 == 0.0f || m_objectExtent.y2 == 0.0f)
        return;
    // Rounds to the nearest pixel, so 10.7 becomes 11. The width-only and height-only versions
    // below cut the fraction off and give 10, so the two can differ by one pixel.
    w = int(std::floor(dW * m_nWinWidth / m_objectExtent.x2 + 0.5));
    h = int(std::floor(dH * m_nWinHeight / m_objectExtent.y2 + 0.5));
}

void CHXSMultiImageView::convertObjectToWindowWidth(double dW, int& w)
{
    // A zero extent leaves w unchanged instead of dividing by zero.
    if (m_objectExtent.x2 != 0.0f)
        w = int(dW * m_nWinWidth / m_objectExtent.x2);
}

void CHXSMultiImageView::convertObjectToWindowHeight(double dH, int& h)
{
    if (m_objectExtent.y2 != 0.0f)
        h = int(dH * m_nWinHeight / m_objectExtent.y2);
}

void CHXSMultiImageView::createGlOrtho(float fLeft, float fRight, float fBottom, float fTop)
{
    CHXSSimpleImageView::createGlOrtho(fLeft, fRight, fBottom, fTop);
}

void CHXSMultiImageView::createGlViewport(int x, int y, int w, int h)
{
    glViewport(x, y, w, h);
    // The same rectangle goes to GL and to the shared singleton. Setting a viewport through this
    // method keeps the two in step; a direct glViewport() call would change only GL.
    Singleton::getInstance()->glViewport(x, y, w, h);
}

bool CHXSMultiImageView::project(double x, double y, double z, const double* pModel, const double* pProj,
                                 const int* pViewport, double* pWX, double* pWY, double* pWZ)
{
    return CHXSSimpleImageView::project(x, y, z, pModel, pProj, pViewport, pWX, pWY, pWZ);
}

void CHXSMultiImageView::transformPoint(double* pOut, const double* pMatrix, const double* pIn)
{
    CHXSSimpleImageView::transformPoint(pOut, pMatrix, pIn);
}
