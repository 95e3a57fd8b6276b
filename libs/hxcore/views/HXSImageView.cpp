// Dataset image view: construction, the dataset's display switches, layout, rulers and the paint.

#include "hxcore/views/HXSImageView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/views/HXSImageScale.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/views/HXSTag.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextEdit>

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "GLText_p.h"
#include "ViewDrawing_p.h"

using namespace hxviews;

namespace {
constexpr float kScaleMargin = 25.0f;
// Serves as a measuring sample: onLayoutChange takes its width in the legend font as the room for
// the unit text, and the text itself is not drawn there.
const char* const kRadianceSample = "(p/sec/cm2/sr  )";
// The colour bar's strip is this wide; the power of ten of its numbers stands right of them.
constexpr int kBarWidth = 30;

/// The width the colour-bar panel needs, from its left margin \a nMargin, for its widest texts in
/// \a metrics: the kind and unit names, the Min and Max values of its boxes in their exponent
/// form with the box outline, and the power of ten beside the bar's numbers. Panels narrower
/// than this cut the values and the exponent at the window's edge, where they read as other
/// numbers.
int colorBarPanelTextWidth(const QFontMetrics& metrics, int nMargin)
{
    int nNames = 0;
    for (const char* pszName : {"Radiant Efficiency", "Trans-fluorescence", "Epi-fluorescence"})
        nNames = std::max(nNames, metrics.horizontalAdvance(QLatin1String(pszName)));
    const int nBox = 3 + metrics.horizontalAdvance(QStringLiteral("Max = -8.88e-88")) + 7;
    // These parts stand side by side on one line, so their widths are added, whereas the names and
    // the value boxes stand on lines of their own and compete for the maximum.
    const int nPower = kBarWidth + metrics.horizontalAdvance(QStringLiteral("9999"))
                       + metrics.horizontalAdvance(QStringLiteral("x10")) + 1 + metrics.horizontalAdvance(QStringLiteral("-88"));
    // Two pixels of room at the right: the outline and the glyphs' own overhang.
    return nMargin + std::max({nNames, nBox, nPower}) + 2;
}

// The size is held at 1 or more because Qt rejects point sizes of 0 and below.
QFont sizedApplicationFont(int nPointSize)
{
    QFont font = QApplication::font();
    font.setPointSize(std::max(1, nPointSize));
    return font;
}
} // namespace

CHXSImageView::CHXSImageView(QWidget* pParent, CHXSDataset* pDataset, const char* pszName)
    : CHXSSimpleImageView(pParent, pszName, nullptr)
    , m_pDataset(pDataset)
    , m_pShaderProgram(new CGLProgram)
{
    m_bNewCrop = false;
    m_bCropShown = false;
    m_nHeldHandle = 0;
    m_nLastPick = 0;
    // A member of a sequence can bring a crop rectangle along. It is only tested here; the
    // conversion to view coordinates waits for renderCropRect, because the view has no final size
    // yet.
    if (m_pDataset && m_pDataset->isPartOfSequence()) {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        m_pDataset->getCropRect(x1, y1, x2, y2);
        // A rectangle without width or height counts as no crop. Otherwise the box shows at once
        // if the crop tool is on, and m_bNewCrop makes the first paint read the rectangle from the
        // dataset.
        if (x1 != x2 && y1 != y2) {
            m_bCropShown = m_bNewCrop = switchCropBox();
        } else {
            m_cropRect = tag_hxscord();
            m_cropWindowRect = tag_hxscord();
            m_bNewCrop = true;
        }
    }
    // Move events are needed without a pressed button too, since the cursor changes according to
    // what lies under it.
    setMouseTracking(true);
    m_oMainFont = sizedApplicationFont(10);
    m_oMainFont.setStretch(95);
    m_oMainMetrics = QFontMetrics(m_oMainFont);

    QString strKind, strText;
    if (m_pDataset) {
        // One message at most is shown, and the order of the tests is its priority: image math
        // first, then luminescent saturation, transmission saturation and last the accumulation
        // note.
        const QString strMath = m_pDataset->getImageMathOperation();
        if (!strMath.isEmpty()) {
            strKind = QStringLiteral("Image Math Tag");
            strText = strMath;
        } else if (m_pDataset->isLuminescentImageSaturated()) {
            strKind = QStringLiteral("Image Saturation Tag");
            strText = m_pDataset->isFluorescentDataset() ? QStringLiteral("  WARNING : Saturated Fluorescent Image")
                                                         : QStringLiteral("  WARNING : Saturated Luminescent Image");
        } else if (m_pDataset->isTransmissionImageSaturated()) {
            strKind = QStringLiteral("Image Saturation Tag");
            strText = QStringLiteral(" WARNING : Saturated Transmission Image");
        } else if (m_pDataset->isImageAccumulatedDataset()) {
            strKind = QStringLiteral("Image Accumulated Tag");
            CPLClickInfo* pInfo = m_pDataset->getClickInfo();
            QString k, e, n;
            pInfo->getValue(QStringLiteral("luminescent image"), QStringLiteral("Kinetic ClickNumber"), &k);
            pInfo->getValue(QStringLiteral("luminescent image"), QStringLiteral("Luminescent Exposure (Seconds)"), &e);
            pInfo->getValue(QStringLiteral("luminescent image"), QStringLiteral("Total Frames Accumulated"), &n);
            const float fFrames = n.toFloat();
            // No frame count gives 0 rather than a division by zero.
            const float fPerFrame = fFrames != 0.0f ? e.toFloat() / fFrames : 0.0f;
            // With click number 3, an exposure of 60 and 12 frames this reads "3 - Accumulated
            // data : 5s * 12 frames = 60s exposure". The arg calls bind before the +, so a percent
            // sign in k is not taken for a placeholder.
            strText = k + QStringLiteral(" - Accumulated data : %1s * %2 frames = %3s exposure").arg(fPerFrame).arg(n, e);
        }
    }
    setImageMessageDisplay(strKind, strText);

    const QPixmap eyedropper(QStringLiteral(":/hxcore/images/eyedropper16x16.xpm"));
    // The hot spot is the bottom left pixel, the tip of the dropper: (0, 15) for a picture 16
    // pixels high. The max keeps it at 0 if the picture did not load and its height is 0.
    m_oEyedropperCursor = QCursor(eyedropper, 0, std::max(0, eyedropper.height() - 1));
    InitInstance();
    setAutoFillBackground(false);
}

CHXSImageView::~CHXSImageView()
{
    // The quadric, the textures and the shader program belong to this widget's GL context, which
    // has to be current while they are released and is let go only at the end.
    makeCurrent();
    // The editor is a child of this widget. Deleting it here takes it off the child list, so Qt
    // does not delete it a second time.
    delete m_pCommentEditor;
    m_pCommentEditor = nullptr;
    if (m_pQuadric) {
        gluDeleteQuadric(m_pQuadric);
        m_pQuadric = nullptr;
    }
    // A view that was never painted owns no GL objects, and this test keeps it from making GL
    // calls for them.
    if (m_bShadersReady || !m_mapTextures.isEmpty() || m_nColorTableTexture != 0) {
        for (unsigned int nTexture : qAsConst(m_mapTextures))
            if (nTexture != 0)
                glDeleteTextures(1, &nTexture);
        m_mapTextures.clear();
        m_mapTextureSizes.clear();
        if (m_nColorTableTexture != 0)
            glDeleteTextures(1, &m_nColorTableTexture);
        m_nColorTableTexture = 0;
    }
    delete m_pShaderProgram;
    m_pShaderProgram = nullptr;
    doneCurrent();
}

void CHXSImageView::InitInstance()
{
    m_pCommentEditor = new QTextEdit(this);
    m_pCommentEditor->hide();
    m_pCommentEditor->setGeometry(0, 0, 150, 60);
    m_pCommentEditor->setMinimumSize(100, 30);
    m_pCommentEditor->setAutoFillBackground(true);
    QPalette palette = m_pCommentEditor->palette();
    // The same yellow as the boxes in paintCommentBoxes, so that a comment looks alike while it is
    // edited and afterwards.
    palette.setBrush(QPalette::Active, QPalette::Base, QBrush(QColor(230, 230, 128)));
    palette.setBrush(QPalette::Active, QPalette::Window, QBrush(QColor(230, 230, 128)));
    m_pCommentEditor->setPalette(palette);
    buildMenus();
}

void CHXSImageView::initFreeDraw()
{
    // The contour points are not touched here; startFreeDraw clears them. They therefore outlive a
    // plain reset of the drawing state.
    m_dFreeDrawX1 = m_dFreeDrawY1 = m_dFreeDrawX2 = m_dFreeDrawY2 = 0.0;
    m_bFreeDraw = false;
    m_bFreeDrawStarted = false;
    m_nFreeDrawROIType = 0;
}

void CHXSImageView::startFreeDraw(int nROIType)
{
    // The reset must come first, because it also clears the flag and the shape type that are set
    // below.
    initFreeDraw();
    m_lstContourPoints.clear();
    m_bFreeDraw = true;
    m_nFreeDrawROIType = nROIType;
}

void CHXSImageView::refresh()
{
    // Only schedules a paint; Qt merges several requests into one paint event.
    update();
}

// ---- The dataset's switches --------------------------------------------------------------------

bool CHXSImageView::switchScales() const { return m_pDataset && m_pDataset->getToolInfo()->m_sImageInfo.bDrawScale; }
// As with the other switches here, a view without a dataset answers false, so callers need not
// test for one.
bool CHXSImageView::switchGrid() const { return m_pDataset && m_pDataset->getToolInfo()->m_sImageInfo.bDrawGrid; }
bool CHXSImageView::switchColorBar() const { return m_pDataset && m_pDataset->getToolInfo()->getLayout()->bColorBar; }
bool CHXSImageView::switchImageMinMax() const
{
    return m_pDataset && m_pDataset->getToolInfo()->getLayout()->bImageMinMax;
}
bool CHXSImageView::switchColorMinMax() const
{
    return m_pDataset && m_pDataset->getToolInfo()->getLayout()->bScaleMinMax;
}
bool CHXSImageView::switchCropBox() const { return m_pDataset && m_pDataset->getToolInfo()->getLayout()->bCrop; }
bool CHXSImageView::switchLineProfile() const
{
    return m_pDataset && m_pDataset->getToolInfo()->getLayout()->bLineProfile;
}
bool CHXSImageView::switchDistance() const { return m_pDataset && m_pDataset->getToolInfo()->getLayout()->bDistance; }
bool CHXSImageView::switchTransIllumMarkers() const { return m_pDataset && m_pDataset->isShowTransIllumSource(); }
bool CHXSImageView::toolZoomByRect() const { return m_pDataset && m_pDataset->getToolInfo()->getLayout()->bZoomRect; }
bool CHXSImageView::toolPan() const { return m_pDataset && m_pDataset->getToolInfo()->getLayout()->bPan; }
bool CHXSImageView::toolPointClick() const
{
    return m_pDataset && m_pDataset->getToolInfo()->m_sSpecUnmixControls.bFlag;
}
void CHXSImageView::setAutoROIRequest(bool bOn)
{
    if (!m_pDataset)
        return;
    // The control record belongs to the dataset's tool information, so the request is visible to
    // whoever reads that record and not just to this view.
    SRoiToolsControl* pRoi = m_pDataset->getToolInfo()->getRoiToolsControl();
    pRoi->bFlag1 = bOn;
    pRoi->bFlag2 = bOn;
}
long long CHXSImageView::autoROIMode() const
{
    // -1 tells the caller that there is no dataset and hence no mode.
    return m_pDataset ? m_pDataset->getToolInfo()->getRoiToolsControl()->nAutoROIMode : -1;
}

tag_eimagetype CHXSImageView::shownKind() const
{
    return m_pDataset ? m_pDataset->getActiveImage() : HXS_IMAGE_PHOTOGRAPHIC;
}

// ---- Image record, field of view, layout --------------------------------------------------------

void CHXSImageView::setImageDetails(CHXSImageDetails* pDetails)
{
    // Setting the same record again does nothing, so the textures are not marked stale by this
    // call. An image exchanged inside the record is picked up by renderGLContents, which fetches
    // it at each paint.
    if (pDetails == m_pImageDetails)
        return;
    m_pImageDetails = pDetails;
    CHXSSimpleImageView::setImage(pDetails ? pDetails->getImage() : nullptr);
    m_bTexturesStale = true;
    // calculateFOV leaves the value alone when it finds no section, so without this reset the
    // field of view of the previous record would carry over.
    m_dFOV = 0.0;
    calculateFOV();
    updateTagValues();
    onLayoutChange();
    // Must follow calculateFOV, because the rulers take their length from m_dFOV when the dataset
    // is calibrated.
    setupScaleInfo();
}

void CHXSImageView::calculateFOV()
{
    if (!m_pImageDetails || !m_pDataset)
        return;
    // The value is looked up in the section of the image that the shown one derives from: maps and
    // corrected forms of the luminescent image use the luminescent section, height map and photo
    // mask the photographic one.
    int k = m_pDataset->getActiveImage();
    if (k == HXS_IMAGE_DARKCHARGE || k == HXS_IMAGE_READBIASONLY || k == HXS_IMAGE_SATURATION_MAP
        || k == HXS_IMAGE_WORKING_LUMINESCENT)
        k = HXS_IMAGE_LUMINESCENT;
    if (k == HXS_IMAGE_HEIGHT_MAP || k == HXS_IMAGE_PHOTO_MASK)
        k = HXS_IMAGE_PHOTOGRAPHIC;
    tag_eimagetype eSection = tag_eimagetype(k);
    // An overlay consists of two images, and the foreground one decides. If the record holds no
    // overlay object after all, the field of view stays as it is.
    if (k == HXS_IMAGE_OVERLAY) {
        auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(m_pImageDetails->getImage());
        if (!pOverlay)
            return;
        eSection = pOverlay->getForegroundImageType();
        if (eSection == HXS_IMAGE_WORKING_LUMINESCENT)
            eSection = HXS_IMAGE_LUMINESCENT;
    }
    const QString strKey = QStringLiteral("Field of View");
    // A missing or unreadable entry converts to 0, which the rest of the function treats as
    // unknown.
    if (CPLSection* pSection = m_pImageDetails->getImageInfoForType(eSection))
        m_dFOV = (*pSection)[strKey].toFloat();
    // An X-ray image without a field of view of its own borrows one, first from the photographic
    // section and then from the luminescent one. The loop stops at the first value other than 0.
    if (k == HXS_IMAGE_XRAY) {
        for (tag_eimagetype eOther : {HXS_IMAGE_PHOTOGRAPHIC, HXS_IMAGE_LUMINESCENT}) {
            if (m_dFOV != 0.0)
                break;
            if (CPLSection* pOther = m_pImageDetails->getImageInfoForType(eOther)) {
                const QString strValue = (*pOther)[strKey];
                if (!strValue.isEmpty())
                    m_dFOV = strValue.toFloat();
            }
        }
    }
}

void CHXSImageView::onLayoutChange()
{
    if (!m_pImageDetails)
        return;
    m_pImage = m_pImageDetails->getImage();
    // Without an image (or with an empty one) there is nothing to lay out; the comment editor
    // still closes and the view is drawn again, as after any layout.
    if (!m_pImage || m_pImage->getWidth() <= 0 || m_pImage->getHeight() <= 0) {
        if (m_pCommentEditor)
            m_pCommentEditor->hide();
        update();
        return;
    }
    const S3DViewSettings prefs = viewPreferences();
    QFont legend;
    legend.setPointSize(std::max(1, prefs.m_n2DTextSize + 1));
    const QFontMetrics metrics(legend);
    QString strSample = QString::fromLatin1(kRadianceSample);
    if (m_pDataset && m_pDataset->isFluorescentDataset())
        strSample = m_pDataset->isTransFluorescentDataset() ? QStringLiteral("Trans-fluorescence ")
                                                             : QStringLiteral("Epi-fluorescence   ");
    // The sample depends on the kind of dataset: fluorescent ones show the name of the
    // illumination where others show the radiance unit.
    m_nUnitTextWidth = metrics.horizontalAdvance(strSample);
    m_bCropMode = switchCropBox();
    // Switching the crop tool off hides the box, but switching it on does not show it by itself.
    if (!m_bCropMode)
        m_bCropShown = false;
    m_bDrawScale = switchScales();
    m_fScaleMargin = m_bDrawScale ? kScaleMargin : 0.0f;
    // The panel needs a window of at least 200 by 200 pixels and at least one of its three parts
    // switched on. In a smaller window the image gets the whole width.
    m_bColorBarPanel =
        m_nWidth >= 200 && m_nHeight >= 200 && (switchColorBar() || switchImageMinMax() || switchColorMinMax());
    // The width kept free for the panel, never below 95 pixels and 0 without a panel. The margin
    // is rounded up so that the texts cannot lose a fraction of a pixel.
    const double c =
        m_bColorBarPanel ? std::max({95, m_nUnitTextWidth, colorBarPanelTextWidth(metrics, int(std::ceil(m_fMarginX)))}) : 0;
    if (layoutImageArea(c)) {
        // Screen pixels per image pixel at zoom 1, with the ruler margin taken off first: a view
        // 537 wide with a margin of 25 shows 1024 columns at (537 - 25) / 1024 = 0.5.
        m_fPixelZoomX = (m_fViewWidth - m_fScaleMargin) / float(m_pImage->getWidth());
        m_fPixelZoomY = (m_fViewHeight - m_fScaleMargin) / float(m_pImage->getHeight());
        // Pan and seed position are kept in view units, so they are scaled along with the view to
        // stay on the same image spot. A pan of 40 at a ratio of 1.5 becomes 60.
        m_fPanX *= m_fResizeRatioX;
        m_fPanY *= m_fResizeRatioY;
        if (m_bColorBarPanel) {
            // In a viewport rectangle x2 and y2 are width and height, not a corner. If fewer than
            // 20 pixels remain beside the image, the bar is made 8 shorter: in a window 600 high,
            // an image area of 590 gives a bar of 582.
            const float fHeight = m_nHeight - m_imageViewport.y2 < 20 ? m_imageViewport.y2 - 8 : m_imageViewport.y2;
            m_colorBarViewport = tag_hxscord{float(m_nWidth - c), m_imageViewport.y1, float(c), fHeight};
        }
        if (m_bAuto1CrossHair) {
            m_fSeedX *= m_fResizeRatioX;
            m_fSeedY *= m_fResizeRatioY;
        }
    }
    if (m_pCommentEditor)
        m_pCommentEditor->hide();
    update();
}

CILImage* CHXSImageView::referenceImage()
{
    if (!m_pImageDetails)
        return nullptr;
    const tag_eimagetype eKind = m_pImageDetails->getImageType();
    // Overlays and saturation maps have no measured pixels of their own, so sizes and conversions
    // refer to the image that the analysis uses.
    if ((eKind == HXS_IMAGE_OVERLAY || eKind == HXS_IMAGE_SATURATION_MAP) && m_pDataset) {
        const int nAnalysis = m_pDataset->getImageTypeForAnalysis(eKind, false, false);
        // The view is only given such records when the analysis image exists; without it the
        // conversions fall back to the shown image instead of stopping.
        CILImage* pImage = nAnalysis >= 0 ? m_pDataset->getCoreImage(tag_eimagetype(nAnalysis)) : nullptr;
        if (pImage)
            return pImage;
        qWarning("The analysis image of an overlay or saturation map is missing.");
    }
    return m_pImageDetails->getImage();
}

void CHXSImageView::setupScaleInfo()
{
    if (!m_pImageDetails)
        return;
    CILImage* pReference = referenceImage();
    if (!pReference)
        return;
    const float W = float(pReference->getWidth());
    const float H = float(pReference->getHeight());
    // Calibrated units spread the field of view over the image, with 0 belonging to a pixel's
    // centre. Counts use the image size itself, so an image 1024 wide reads from 0 to 1024,
    // measured from the pixel edges.
    if (m_pDataset && m_pDataset->getUnit() != HXS_UNIT_COUNTS) {
        m_pTopScale->setScaleLength(float(m_dFOV));
        m_pSideScale->setScaleLength(float(m_dFOV));
        m_pTopScale->setScaleCalulationMode(HXS_SCALE_FROM_CENTRE);
        m_pSideScale->setScaleCalulationMode(HXS_SCALE_FROM_CENTRE);
    } else {
        m_pTopScale->setScaleLength(W);
        m_pSideScale->setScaleLength(H);
        m_pTopScale->setScaleCalulationMode(HXS_SCALE_FROM_EDGE);
        m_pSideScale->setScaleCalulationMode(HXS_SCALE_FROM_EDGE);
    }
    // Both rulers receive width and height; each picks the one for its orientation, which is set
    // just below.
    m_pTopScale->setFullScaleImageSize(W, H);
    m_pSideScale->setFullScaleImageSize(W, H);
    m_pTopScale->setScaleType(HXS_SCALE_HORIZONTAL);
    m_pSideScale->setScaleType(HXS_SCALE_VERTICAL);
}

void CHXSImageView::updateApplyCropToAll(bool bOn)
{
    // With the flag set, the next renderCropRect replaces the box by the dataset's crop rectangle;
    // clearing it keeps the box as it is in the view.
    m_bNewCrop = bOn;
}

// ---- GL set-up and paint -------------------------------------------------------------------------

void CHXSImageView::initializeGL()
{
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    // Pixel rows handed to GL are taken to be padded to multiples of four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Qt can call initializeGL again when the widget gets a new context; the test avoids creating
    // a second quadric and losing the first.
    if (!m_pQuadric)
        m_pQuadric = gluNewQuadric();
    m_fObjectExtent = ObjectExtent;
    initGlewForContext();
}

void CHXSImageView::paintGL()
{
    makeCurrent();
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    // Without a record there is nothing to lay out, and the drawing code below reads the record
    // without testing it. The window is just cleared to white.
    if (!isVisible() || !m_pImageDetails) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    // The layout follows the widget's size from here, before drawing, so viewports and margins fit
    // the current window in this same paint.
    if (m_nWidth != width() || m_nHeight != height()) {
        m_nWidth = width();
        m_nHeight = height();
        onLayoutChange();
    }
    renderGLContents();
    // The boxes are drawn with QPainter and have to come last, or the GL frame would cover them.
    paintCommentBoxes();
}

void CHXSImageView::renderGLContents()
{
    // Both flags describe the current frame only and are set again below when the tool in question
    // is drawn.
    m_bLineProfile = false;
    m_bDistance = false;
    const S3DViewSettings prefs = viewPreferences();
    m_oLegendFont.setPointSize(std::max(1, prefs.m_n2DTextSize + 1));
    m_pImage = m_pImageDetails->getImage();
    if (!m_pImage || m_pImage->getWidth() <= 0 || m_pImage->getHeight() <= 0) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    // The record may have been given an image of another size since the last paint; the base view
    // then has to take over the new dimensions before anything is converted with them.
    if (m_nImageWidth != m_pImage->getWidth() || m_nImageHeight != m_pImage->getHeight())
        CHXSSimpleImageView::setImage(m_pImage);
    // Saved tags are read only after the first layout, when the view has its size.
    if (m_bFirstDraw) {
        onLayoutChange();
        m_bFirstDraw = false;
        getSavedTagInfo();
    }
    m_bCropMode = switchCropBox();
    if (!m_bCropMode)
        m_bCropShown = false;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Saves the GL state that the drawing below changes, such as the scissor test, colours, line
    // widths and pixel zoom. Every return after this point would need the matching glPopAttrib at
    // the end.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    paintBackground();
    if (m_bDrawScale)
        renderDatasetRulers();

    const float vw = m_fViewWidth, vh = m_fViewHeight;
    const int vpx = int(m_imageViewport.x1), vpy = int(m_imageViewport.y1), vpw = int(m_imageViewport.x2),
              vph = int(m_imageViewport.y2);
    createGlViewport(vpx, vpy, vpw, vph);
    createGlOrtho(0.0f, vw, 0.0f, vh);
    setGLColor(prefs.m_o2DViewBkgColor);
    glRectf(0.0f, 0.0f, vw, vh);
    glRasterPos2f(0.0f, 0.0f);
    // A bitmap without pixels only moves the raster position. Unlike glRasterPos, this may place
    // it outside the viewport without making it invalid, so a panned image is still drawn. The pan
    // is converted to window pixels: 50 in a view 500 wide with a viewport of 480 gives 48.
    if (vw > 0.0f && vh > 0.0f)
        glBitmap(0, 0, 0.0f, 0.0f, m_fPanX * m_imageViewport.x2 / vw, m_fPanY * m_imageViewport.y2 / vh, nullptr);
    // The raster position set above is kept in window coordinates, so this change of projection
    // does not move it. The zoom rectangle's y2 is its lower edge, as y grows upward here.
    createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
    glPixelZoom(m_fPixelZoomX * m_fZoomFactorX, m_fPixelZoomY * m_fZoomFactorY);
    scissorToImage();
    renderImage();
    // Back to 1, or later pixel drawing in this frame would be enlarged as well.
    glPixelZoom(1.0f, 1.0f);
    createGlOrtho(0.0f, vw, 0.0f, vh);
    createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);

    const bool bPreview = m_pDataset && m_pDataset->IsKineticData() && m_pDataset->isKineticPreviewInProgress(true);
    roiDraw(bPreview ? 0 : 0x11000000);

    // A contour (shape 15) is drawn from its collected points even before a drag has started; the
    // other shapes need both corners and wait for the start.
    if (m_bFreeDraw && (m_bFreeDrawStarted || (m_nFreeDrawROIType & 0xF) == 15)) {
        createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
        renderFreeDraw();
    }
    if (m_bAuto1CrossHair)
        drawAuto1CrossHair();
    // The message is left out when its box is as wide as the view or wider.
    if ((vw - m_sImageMessage.nBoxWidth) / 2.0f > 0.0f && !m_sImageMessage.strText.isEmpty())
        drawImageMessageTag();
    renderTag();
    // From here on drawing may reach past the image area, which lets the handles on the crop box's
    // border show whole.
    glDisable(GL_SCISSOR_TEST);
    if (m_bCropShown) {
        createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
        renderCropRect();
    }
    // Sets viewport and projection afresh for each of the overlays below, so none of them depends
    // on what the one before it left behind.
    auto imageProjection = [&]() {
        createGlViewport(vpx, vpy, vpw, vph);
        createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
    };
    if (switchGrid()) {
        imageProjection();
        renderHorizontalGridLines(vw);
        renderVerticalGridLines(vh);
    }
    // The line profile takes precedence: with both switches on, the distance line is not drawn.
    if (switchLineProfile()) {
        m_bLineProfile = true;
        imageProjection();
        if (m_nProfileType == 2)
            drawLineProfile(RenderMode);
        else if (m_nProfileType == 1)
            renderVLine();
        else
            renderHLine();
    } else if (switchDistance()) {
        m_bDistance = true;
        imageProjection();
        renderDistanceLine(RenderMode);
    }
    if (switchTransIllumMarkers()) {
        imageProjection();
        renderTransIlluminationSource();
    }
    // The rectangle is held in view coordinates, so it is drawn in the unzoomed projection and not
    // in that of the zoom rectangle.
    if (m_bZoomAreaShown) {
        createGlOrtho(0.0f, vw, 0.0f, vh);
        renderContextZoomRect(RenderMode);
    }
    if (m_bColorBarPanel)
        renderColorBarPanel();
    glPopAttrib();
    glFlush();
}

// Not the base view's renderRulers: this view's side strip is s + 3 higher, its image rectangle
// comes from the view ratio and its top ruler starts at the image viewport, not at the strip.
void CHXSImageView::renderDatasetRulers()
{
    const S3DViewSettings prefs = viewPreferences();
    setGLColor(prefs.m_o2DViewTextColor);
    const float s = m_fScaleMargin;
    const float vw = m_fViewWidth, vh = m_fViewHeight;
    const tag_hxscord& vp = m_imageViewport;
    double rx = 1, ry = 1;
    // The zoom rectangle is divided by the view ratio before the conversion to image columns and
    // rows, so that the rulers show the part of the image that is visible.
    getViewRatio(rx, ry);
    double c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    convertObjectToImageCoords(m_zoomRect.x1 / rx, m_zoomRect.y1 / ry, c1, r1, false);
    convertObjectToImageCoords(m_zoomRect.x2 / rx, m_zoomRect.y2 / ry, c2, r2, false);
    // The rows are swapped on purpose: the lower edge goes first. This gives the vertical ruler
    // its larger value in the left end, which renderScale expects.
    const tag_hxscord imageRect{float(c1), float(r2), float(c2), float(r1)};
    createGlViewport(int(m_scaleStrip.x1), int(m_scaleStrip.y1), int(m_scaleStrip.x2),
                     int(m_scaleStrip.y2 + s + 3));
    // The projection is 3 units higher than the view, which leaves room for a tick at the very end
    // of the strip.
    createGlOrtho(0.0f, s, 0.0f, vh + 3);
    m_pSideScale->setImageRect(imageRect);
    m_pSideScale->setScreenRect(tag_hxscord{m_scaleStrip.x1, vp.y1, m_scaleStrip.x2, vp.y1 + vp.y2});
    m_pSideScale->renderScale();
    renderXDottedLine();
    createGlViewport(int(vp.x1 + s), int(vp.y1 + vh - s), int(vw - s + 3), int(s));
    createGlOrtho(0.0f, vw + 3, 0.0f, s);
    m_pTopScale->setImageRect(imageRect);
    m_pTopScale->setScreenRect(tag_hxscord{vp.x1 + s, vp.y1 + vh - s, vp.x1 + s + vw, vp.y1 + vh});
    m_pTopScale->renderScale();
    // The dotted line uses the strip without the 3 extra units, hence a projection of its own
    // after the ruler is drawn.
    createGlOrtho(0.0f, vw - s, 0.0f, s);
    renderYDottedLine();
}

void CHXSImageView::paintImageInfoBackground()
{
    const S3DViewSettings prefs = viewPreferences();
    // The unit projection makes the rectangle below fill the current viewport, whatever its size.
    // Only the enable flags are restored at the end, not the matrices, so the caller has to set
    // its own projection before drawing on.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    setGLColor(prefs.m_o2DViewBkgColor);
    glRectf(0.0f, 0.0f, 1.0f, 1.0f);
    glPopAttrib();
}

// ---- Text ----------------------------------------------------------------------------------------

void CHXSImageView::renderText(double x, double y, double z, const QString& str, const QFont& font, int)
{
    makeCurrent();
    // Fully transparent black stands for no colour chosen. The GL colour current at that moment is
    // then taken and kept, so later texts use it too until another one is set.
    if (m_oTextColor == QColor(0, 0, 0, 0))
        m_oTextColor = currentGLColour();
    paintTextOverGL(this, x, y, z, str, font, m_oTextColor);
}

// ---- Crop, free drawing, distance ---------------------------------------------------------------

void CHXSImageView::renderCropRect()
{
    if (m_bNewCrop && m_pDataset) {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        m_pDataset->getCropRect(x1, y1, x2, y2);
        // The dataset holds the crop as fractions of the view with y downward, while the view's y
        // grows upward. In a view 400 high, y1 = 0.25 becomes 300.
        m_cropRect = tag_hxscord{x1 * m_fViewWidth, (1.0f - y1) * m_fViewHeight, x2 * m_fViewWidth,
                                 (1.0f - y2) * m_fViewHeight};
        // The dataset is read once per request; otherwise each paint would overwrite a box that
        // the user is dragging.
        m_bNewCrop = false;
    }
    drawCropRect();
    drawCropPoints(RenderMode);
}

void CHXSImageView::renderFreeDraw()
{
    QColor colour;
    CHXPreference::getPreferredROILineColor(m_pDataset && m_pDataset->isFluorescentDataset(), colour);
    setGLColor(colour);
    glLineWidth(2.0f);
    // The low four bits hold the shape: 15 is a contour of points, 2 a rectangle and 1 an ellipse.
    // Other values draw nothing.
    const int nShape = m_nFreeDrawROIType & 0xF;
    if (nShape == 15) {
        CILImage* pImage = nullptr;
        if (m_pDataset) {
            int nKind = m_pDataset->getActiveImage();
            // An overlay is not a pixel image by itself, so the points are scaled by the size of
            // its analysis image. A negative answer means there is none, and nothing is drawn.
            if (nKind == HXS_IMAGE_OVERLAY)
                nKind = m_pDataset->getImageTypeForAnalysis(HXS_IMAGE_OVERLAY, false, false);
            pImage = nKind >= 0 ? m_pDataset->getCoreImage(tag_eimagetype(nKind)) : nullptr;
        }
        if (pImage && pImage->getWidth() > 0 && pImage->getHeight() > 0) {
            // Contour points are stored in image pixels. With a viewport 512 wide and an image of
            // 1024 columns the factor is 0.5, and column 100 is drawn at 50.
            const double sx = m_imageViewport.x2 / double(pImage->getWidth());
            const double sy = m_imageViewport.y2 / double(pImage->getHeight());
            glPointSize(5.0f);
            glBegin(GL_POINTS);
            for (const Coord2d& p : qAsConst(m_lstContourPoints))
                glVertex2d(sx * p.x, sy * p.y);
            glEnd();
            glPointSize(1.0f);
            // A single point has no line to draw and shows as a dot only.
            if (m_lstContourPoints.count() >= 2) {
                glBegin(GL_LINE_STRIP);
                for (const Coord2d& p : qAsConst(m_lstContourPoints))
                    glVertex2d(sx * p.x, sy * p.y);
                glEnd();
            }
        }
    } else if (nShape == 2) {
        glBegin(GL_LINE_LOOP);
        glVertex2d(m_dFreeDrawX1, m_dFreeDrawY1);
        glVertex2d(m_dFreeDrawX2, m_dFreeDrawY1);
        glVertex2d(m_dFreeDrawX2, m_dFreeDrawY2);
        glVertex2d(m_dFreeDrawX1, m_dFreeDrawY2);
        glEnd();
    } else if (nShape == 1 && m_pQuadric) {
        const double dx = m_dFreeDrawX2 - m_dFreeDrawX1;
        const double dy = m_dFreeDrawY2 - m_dFreeDrawY1;
        // A drag without width or height has no ellipse, and the ratios below would divide by
        // zero.
        if (dx != 0.0 && dy != 0.0) {
            glPushMatrix();
            glTranslated(m_dFreeDrawX1 + dx / 2, m_dFreeDrawY1 + dy / 2, 0.0);
            double dRadius = 0.0;
            // The ellipse is a circle over the shorter side, stretched along the longer one. A
            // drag of 200 by 100 gives a radius of 50 and a stretch of 2 in x.
            if (std::fabs(dx) > std::fabs(dy)) {
                dRadius = std::fabs(dy) / 2;
                glScaled(std::fabs(dx / dy), 1.0, 1.0);
            } else {
                dRadius = std::fabs(dx) / 2;
                glScaled(1.0, std::fabs(dy / dx), 1.0);
            }
            // Inner and outer radius are equal, so only the outline appears. The quadric is shared
            // by the whole view, which is why its style is set back to filled afterwards.
            gluQuadricDrawStyle(m_pQuadric, GLU_SILHOUETTE);
            gluDisk(m_pQuadric, dRadius, dRadius, 50, 1);
            gluQuadricDrawStyle(m_pQuadric, GLU_FILL);
            glPopMatrix();
        }
    }
    glLineWidth(1.0f);
}

void CHXSImageView::drawDistancePoints(unsigned int)
{
    glColor3f(0.0f, 1.0f, 0.0f);
    glPointSize(5.0f);
    glBegin(GL_POINTS);
    // Reads the copy that renderDistanceLine makes, so that function has to fill it before these
    // points are drawn.
    glVertex2f(m_drawnDistanceLine.x1, m_drawnDistanceLine.y1);
    glVertex2f(m_drawnDistanceLine.x2, m_drawnDistanceLine.y2);
    glEnd();
    glPointSize(1.0f);
}

void CHXSImageView::renderDistanceLine(unsigned int)
{
    // A coordinate of 0 counts as not placed yet. An untouched line thus starts at half height
    // from one quarter to three quarters of the width: from 100 to 300 in a view 400 wide.
    if (m_distanceLine.y1 == 0.0f)
        m_distanceLine.y1 = m_fViewHeight / 2;
    if (m_distanceLine.x1 == 0.0f)
        m_distanceLine.x1 = m_fViewWidth / 4;
    if (m_distanceLine.y2 == 0.0f)
        m_distanceLine.y2 = m_fViewHeight / 2;
    if (m_distanceLine.x2 == 0.0f)
        m_distanceLine.x2 = 3 * m_fViewWidth / 4;
    m_drawnDistanceLine = m_distanceLine;
    drawDistancePoints(RenderMode);
    glColor3f(0.0f, 1.0f, 0.0f);
    glLineWidth(1.0f);
    drawDistanceSegmentWithLabels();
}

void CHXSImageView::updateDistanceOrCropCoords()
{
    if (!m_pDataset)
        return;
    tag_hxscord line;
    // The crop box goes before the distance line when both tools are on.
    if (switchCropBox()) {
        line = m_cropRect;
    } else {
        // Leaving the crop tool also removes the crop from the dataset, even if there is no
        // distance to report.
        m_pDataset->setCropRect(0, 0, 0, 0);
        if (!switchDistance())
            return;
        line = m_distanceLine;
    }
    QString strUnit = m_pDataset->getUnit() == HXS_UNIT_COUNTS ? QStringLiteral(" pixels") : QStringLiteral(" cm");
    tag_hxscord out;
    // If the calibration refuses the line, its view coordinates are passed on unconverted.
    if (calibrateValues(line, &out, &strUnit) == HXS_INVALID_INPUT)
        out = line;
    // Both arguments point to local variables that end with this function. Receivers have to be
    // connected directly and copy what they want to keep.
    emit distanceValue(&out, &strUnit);
}

// ---- Tag and comment boxes painted over the GL frame ------------------------------------------------

void CHXSImageView::paintCommentBoxes()
{
    QPainter painter(this);
    const float s = m_fScaleMargin;
    // Tags are placed in view units, while the image area is narrower by the ruler margin. A view
    // 500 wide with a margin of 25 gives 0.95; without rulers the ratio is 1.
    const float rx = m_fViewWidth > 0 ? (m_fViewWidth - s) / m_fViewWidth : 1.0f;
    const float ry = m_fViewHeight > 0 ? (m_fViewHeight - s) / m_fViewHeight : 1.0f;
    const tag_hxscord& vp = m_imageViewport;
    bool bFirst = true;
    for (int i = 0; i < m_lstTags.count(); ++i) {
        CHXSTag* pTag = m_lstTags[i];
        // The image message has its own drawing in the GL frame, and tags whose modify flag is off
        // get no box.
        if (!pTag || pTag == m_pMessageTag || !pTag->getModifyFlag())
            continue;
        const tag_hxspt p = pTag->getCoordinates();
        // Widget pixels with y downward (the image area is centred vertically).
        const QPointF anchor(vp.x1 + p.x * rx, vp.y1 + vp.y2 + s - p.y * ry);
        const QSize size(int(pTag->getWidth() * rx), int(pTag->getHeight() * ry));
        // The anchor is the box's lower left corner, so the box extends upward from it, that is,
        // toward smaller widget y.
        const QRect box(int(anchor.x() + 1), int(anchor.y() - size.height()), size.width(), size.height());
        QPainterPath path;
        path.addRoundedRect(box, 6, 6, Qt::AbsoluteSize);
        painter.fillPath(path, QColor(230, 230, 128));
        painter.drawRoundedRect(box, 6, 6, Qt::AbsoluteSize);
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, pTag->getPixel());
        if (bFirst) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            bFirst = false;
        }
        // Pick codes of tags start at PickFirstTag, so subtracting it gives the index in the list.
        // Only the pressed tag shows its handles.
        if (m_bTagPressed && i == m_nPressedTag - PickFirstTag) {
            const int L = int(anchor.x() + 3), R = int(anchor.x() + size.width() - 1);
            const int T = int(anchor.y() - size.height() + 2), B = int(anchor.y() - 2);
            const int mx = (L + R) / 2, my = (T + B) / 2;
            // The four corners come first and then the middles of the four sides, which sit
            // slightly outward to lie on the outline.
            const QPoint handles[8] = {{L, T}, {R, T}, {R, B}, {L, B}, {mx, T - 3}, {R + 1, my}, {mx, B + 1}, {L - 2, my}};
            for (const QPoint& h : handles) {
                QPainterPath circle;
                circle.addEllipse(QRectF(h.x() - 3, h.y() - 3, 6, 6));
                painter.fillPath(circle, Qt::white);
                painter.drawEllipse(QRect(QPoint(h.x() - 3, h.y() - 3), QPoint(h.x() + 2, h.y() + 2)));
            }
        }
    }
}

// ---- Captures and cursors ---------------------------------------------------------------------------

void CHXSImageView::getImage(QImage& image)
{
    // Lets pending paints and other events finish so the grab shows the current state. User input
    // stays queued, so no click can change the view halfway.
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    makeCurrent();
    const bool bShown = m_bCropShown;
    // The crop box is a tool and does not belong in the picture. The grab paints the view anew, so
    // the flag has to be off before it and is restored right after.
    m_bCropShown = false;
    // The 32-bit RGB form drops the alpha channel, which the white clear colour leaves at 0 and
    // which would otherwise make the background transparent.
    image = grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    m_bCropShown = bShown;
    // The grab left a frame without the crop box, so the window is painted again.
    update();
}

void CHXSImageView::changeMouseCursor(long lCode)
{
    switch (lCode) {
    case 0:
        // Code 0 keeps the current cursor, unlike an unknown code, which ends with the arrow.
        return;
    case 1:
    case 2:
    case 6:
    case 7:
        setCursor(Qt::CrossCursor);
        return;
    case 3:
        setCursor(Qt::SizeAllCursor);
        return;
    case 4:
        setCursor(Qt::SplitVCursor);
        return;
    case 5:
        setCursor(Qt::SplitHCursor);
        return;
    case PickSeedDisk:
        setCursor(CHXUtilityFns::getHXSCursor(HXS_CURSOR_FIST_OPEN));
        return;
    case PickSeedCreate:
    case PickSeedDone:
        setCursor(Qt::PointingHandCursor);
        return;
    case PickTag:
        // Over a tag's border or during resizing the cursor already set stays, so the open hand
        // does not replace it.
        if (!m_bOverTagBorder && !m_bTagResizing)
            setCursor(CHXUtilityFns::getHXSCursor(HXS_CURSOR_FIST_OPEN));
        return;
    default:
        // The remaining codes may belong to crop handles, which set a cursor of their own; the
        // arrow is for codes that are not handled there either.
        if (!setCropHandleCursor(lCode))
            setCursor(Qt::ArrowCursor);
        return;
    }
}
