// Single-image view: construction, context menu, coordinate spaces, layout, zoom and pan.

#include "hxcore/views/HXSSimpleImageView.h"

#include "hxcore/views/HXSImageScale.h"
#include "hxcore/views/HXSPaletteRenderer.h"
#include "hxcore/views/HXSTag.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/gl/GlProjection.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QAction>
#include <QApplication>
#include <QGLWidget>
#include <QMenu>

#include <GL/glu.h>

#include <cmath>

namespace {
// Pixels taken from the view's width and height while the scale is drawn.
constexpr float kScaleMargin = 25.0f;
constexpr float kColorBarPanelWidth = 90.0f;
// Distance in view pixels by which each edge of the visible rectangle moves in one zoom step, so
// width and height change by 8.
constexpr float kZoomStep = 4.0f;

QFont applicationFont(int nPointSize)
{
    QFont font = QApplication::font();
    // QFont accepts only point sizes above zero, so smaller values become 1.
    font.setPointSize(std::max(1, nPointSize));
    return font;
}

int legendPointSize()
{
    S3DViewSettings settings;
    CHXPreference::get3DViewPreferences(settings);
    // The legend is one point larger than the preferred 2D text; applicationFont raises a result
    // below 1.
    return settings.m_n2DTextSize + 1;
}

QImage seedButton(const char* pszName)
{
    const QImage image(QStringLiteral(":/hxcore/images/%1.xpm").arg(QLatin1String(pszName)));
    // The conversion yields the row order and byte layout that GL draws. A missing resource gives
    // a null image, which is returned without conversion.
    return image.isNull() ? QImage() : QGLWidget::convertToGLFormat(image);
}
} // namespace

CHXSSimpleImageView::CHXSSimpleImageView(QWidget* pParent, const char* /*pszName*/, CILImage* /*pImage*/)
    : QOpenGLWidget(pParent)
    , m_oMainFont(applicationFont(10))
    , m_oMainMetrics(m_oMainFont)
{
    m_oSeedButton[0] = seedButton("seed_button");
    m_oSeedButton[1] = seedButton("seed_button_create");
    m_oSeedButton[2] = seedButton("seed_button_done");
    m_fObjectExtent = hxviews::ObjectExtent;
    // CHXSPaletteRenderer::renderText2 picks its text renderer by this object name, so changing it
    // would stop the colour bar's labels from being drawn.
    setObjectName(QStringLiteral("CHXSSimpleImageView"));
    setMouseTracking(true);
    // Must run before the preference signal is connected, because that slot lays the view out and
    // reads the menu actions created here.
    InitInstance();
    if (CHXPreferenceSignal* pSignal = CHXPreference::getSignalHandler())
        connect(pSignal, &CHXPreferenceSignal::updatePreferenceSetting, this,
                &CHXSSimpleImageView::onSignalUpdatePreference);
    m_oTagFont = applicationFont(9);
    m_oLegendFont = applicationFont(legendPointSize());
    m_oTextColor = QColor(0, 0, 0, 0);
}

CHXSSimpleImageView::~CHXSSimpleImageView()
{
    // The context is made current first, so the helpers below are destroyed with it available.
    makeCurrent();
    delete m_pPaletteRenderer;
    m_pPaletteRenderer = nullptr;
    for (CHXSTag* pTag : qAsConst(m_lstTags))
        if (pTag != m_pMessageTag)
            delete pTag;
    m_lstTags.clear();
    delete m_pMessageTag;
    m_pMessageTag = nullptr;
    delete m_pProfileData;
    m_pProfileData = nullptr;
    // Sent after the pointer is cleared, so a listener cannot pick up deleted profile data.
    emit profileDataReset();
    delete m_pTopScale;
    delete m_pSideScale;
    m_pTopScale = m_pSideScale = nullptr;
    doneCurrent();
}

void CHXSSimpleImageView::InitInstance()
{
    // These three are deleted in the destructor. The scales must exist before setupScaleInfo,
    // which uses them unchecked once an image is set.
    m_pPaletteRenderer = new CHXSPaletteRenderer(this);
    m_pTopScale = new CHXSImageScale(this);
    m_pSideScale = new CHXSImageScale(this);

    m_pContextMenu = new QMenu(this);
    auto addCheckable = [this](const QString& strText, void (CHXSSimpleImageView::*slot)(bool)) {
        QAction* pAction = m_pContextMenu->addAction(strText);
        pAction->setCheckable(true);
        // toggled also fires when code changes the check state, so menu and view stay in step; the
        // commands below use triggered, which setChecked does not raise.
        connect(pAction, &QAction::toggled, this, slot);
        return pAction;
    };
    auto addCommand = [this](const QString& strText, void (CHXSSimpleImageView::*slot)(bool)) {
        QAction* pAction = m_pContextMenu->addAction(strText);
        connect(pAction, &QAction::triggered, this, slot);
        return pAction;
    };
    m_pZoomAreaAction = addCheckable(QStringLiteral("Zoom Area"), &CHXSSimpleImageView::DoAreaZoom);
    m_pZoomInAction = addCommand(QStringLiteral("Zoom In"), &CHXSSimpleImageView::DoZoomIn);
    m_pZoomOutAction = addCommand(QStringLiteral("Zoom Out"), &CHXSSimpleImageView::DoZoomOut);
    m_pResetZoomAction = addCommand(QStringLiteral("Reset Zoom"), &CHXSSimpleImageView::ResetZoom);
    m_pPanAction = addCheckable(QStringLiteral("Pan View"), &CHXSSimpleImageView::DoPan);
    m_pCropAction = addCheckable(QStringLiteral("Crop Area"), &CHXSSimpleImageView::DoCrop);
    m_pContextMenu->addSeparator();
    m_pDrawGridAction = addCheckable(QStringLiteral("Draw Grid"), &CHXSSimpleImageView::DrawGrid);
    m_pContextMenu->addSeparator();
    m_pDrawScaleAction = addCheckable(QStringLiteral("Draw Scale"), &CHXSSimpleImageView::DrawScale);
    m_pScaleUnitsAction = m_pContextMenu->addAction(QStringLiteral("Set scale units in cm"));
    // Stays hidden until DrawScale shows it.
    m_pScaleUnitsAction->setVisible(false);
    connect(m_pScaleUnitsAction, &QAction::triggered, this, &CHXSSimpleImageView::changeScaleUnits);
    m_pContextMenu->addSeparator();
    m_pInsertTagAction = addCommand(QStringLiteral("Insert Tag"), &CHXSSimpleImageView::InsertTag);
    m_pRemoveTagAction = addCommand(QStringLiteral("Remove Tag"), &CHXSSimpleImageView::RemoveTag);
    m_pRemoveTagAction->setEnabled(false);
    m_pRemoveAllTagsAction = addCommand(QStringLiteral("Remove All Tags"), &CHXSSimpleImageView::RemoveAllTag);
    m_pRemoveAllTagsAction->setEnabled(false);
    m_pContextMenu->addSeparator();
    m_pColorBarAction = addCheckable(QStringLiteral("Display Color Bar"), &CHXSSimpleImageView::DisplayColorBar);
    m_pColorMinMaxAction =
        addCheckable(QStringLiteral("Display Color Min/Max"), &CHXSSimpleImageView::DisplayColorMinMax);
    m_pImageMinMaxAction =
        addCheckable(QStringLiteral("Display Image Min/Max"), &CHXSSimpleImageView::DisplayImgMinMax);

    setPixelSpacingForImage(1.0f, 1.0f);
    // Needs the units action created above, since it also sets that action's text.
    setScaleUnits(HXS_SCALE_PIXELS);
    connect(m_pContextMenu, &QMenu::triggered, this, &CHXSSimpleImageView::onClickPopupMenu);
}

QList<QPair<QAction*, int>> CHXSSimpleImageView::maskedActions() const
{
    // Pairs the menu actions with their HXS_MENU_ values. The scale units action is not among
    // them; DrawScale shows and hides it.
    return {{m_pZoomAreaAction, HXS_MENU_ZOOM_AREA},       {m_pZoomInAction, HXS_MENU_ZOOM_IN},
            {m_pZoomOutAction, HXS_MENU_ZOOM_OUT},         {m_pResetZoomAction, HXS_MENU_RESET_ZOOM},
            {m_pPanAction, HXS_MENU_PAN},                  {m_pCropAction, HXS_MENU_CROP},
            {m_pDrawGridAction, HXS_MENU_DRAW_GRID},       {m_pDrawScaleAction, HXS_MENU_DRAW_SCALE},
            {m_pInsertTagAction, HXS_MENU_INSERT_TAG},     {m_pRemoveTagAction, HXS_MENU_REMOVE_TAG},
            {m_pRemoveAllTagsAction, HXS_MENU_REMOVE_ALL_TAGS}, {m_pColorBarAction, HXS_MENU_COLOR_BAR},
            {m_pColorMinMaxAction, HXS_MENU_COLOR_MINMAX}, {m_pImageMinMaxAction, HXS_MENU_IMAGE_MINMAX}};
}

bool CHXSSimpleImageView::isMenuChecked(QAction* pAction) const
{
    return pAction && pAction->isChecked();
}

// ---- Image ---------------------------------------------------------------------------------------

void CHXSSimpleImageView::refresh()
{
    update();
}

void CHXSSimpleImageView::refreshView()
{
    update();
}

void CHXSSimpleImageView::setImage(CILImage* pImage)
{
    // The image is not owned: the destructor leaves it alone, so the caller must keep it alive
    // while it is set.
    m_pImage = pImage;
    if (!pImage) {
        m_nImageWidth = m_nImageHeight = 0;
    } else {
        const int w = int(pImage->getWidth());
        const int h = int(pImage->getHeight());
        // An image of the same size does not raise the first-draw flag.
        if (w != m_nImageWidth || h != m_nImageHeight)
            m_bFirstDraw = true;
        m_nImageWidth = w;
        m_nImageHeight = h;
    }
    // The scales take their length from the image, so they are set again for each one; with a null
    // image they keep their old values.
    setupScaleInfo();
}

CILImage* CHXSSimpleImageView::getImage()
{
    return m_pImage;
}

// ---- Geometry and conversions ------------------------------------------------------------------

void CHXSSimpleImageView::getViewRatio(double& dRX, double& dRY) const
{
    // View pixels per object unit on each axis; the object space is a square of m_fObjectExtent
    // whatever the image's shape.
    dRX = double(m_fViewWidth) / double(m_fObjectExtent);
    dRY = double(m_fViewHeight) / double(m_fObjectExtent);
}

void CHXSSimpleImageView::getToolZoomFactor(double& dZX, double& dZY) const
{
    dZX = m_fZoomFactorX;
    dZY = m_fZoomFactorY;
}

// Converts a position: image rows count downwards and object y upwards, so y is flipped. In a 200
// x 100 image, (50, 25) becomes a quarter of the extent in x and three quarters in y. Without a
// usable image the outputs are left as they were, so callers should initialise them.
void CHXSSimpleImageView::convertImageToObjectCoords(double dX, double dY, double& dOX, double& dOY)
{
    if (!m_pImage || m_pImage->getWidth() <= 0 || m_pImage->getHeight() <= 0)
        return;
    const double E = m_fObjectExtent;
    dOX = E * dX / double(m_pImage->getWidth());
    dOY = E - E * dY / double(m_pImage->getHeight());
}

// Converts a length, so y is scaled without the flip: 25 rows of 100 give a quarter of the extent.
// Using the position version for a height would give three quarters.
void CHXSSimpleImageView::convertImageToObjectValues(double dX, double dY, double& dOX, double& dOY)
{
    if (!m_pImage || m_pImage->getWidth() <= 0 || m_pImage->getHeight() <= 0)
        return;
    const double E = m_fObjectExtent;
    dOX = E * dX / double(m_pImage->getWidth());
    dOY = E * dY / double(m_pImage->getHeight());
}

// Reverses convertImageToObjectCoords. With bBinning the result is in unbinned pixels: a quarter
// of the extent in an image 200 wide is 50, or 100 at binning 2.
void CHXSSimpleImageView::convertObjectToImageCoords(double dOX, double dOY, double& dX, double& dY, bool bBinning)
{
    if (!m_pImage || m_fObjectExtent == 0.0f)
        return;
    const double f = bBinning ? double(m_pImage->binningFactor()) : 1.0;
    const double E = m_fObjectExtent;
    dX = dOX / E * double(m_pImage->getWidth()) * f;
    dY = (1.0 - dOY / E) * double(m_pImage->getHeight()) * f;
}

// The counterpart for lengths, again without the flip in y.
void CHXSSimpleImageView::convertObjectToImageValues(double dOX, double dOY, double& dX, double& dY, bool bBinning)
{
    if (!m_pImage || m_fObjectExtent == 0.0f)
        return;
    const double f = bBinning ? double(m_pImage->binningFactor()) : 1.0;
    const double E = m_fObjectExtent;
    dX = double(m_pImage->getWidth()) * f / E * dOX;
    dY = double(m_pImage->getHeight()) * f / E * dOY;
}

void CHXSSimpleImageView::convertObjectToCmCoords(double dOX, double dOY, double& dCX, double& dCY)
{
    if (m_fObjectExtent == 0.0f)
        return;
    // The outputs are fractions of the extent with y counted from the top: a quarter of the extent
    // on both axes gives 0.25 and 0.75.
    dCX = dOX / m_fObjectExtent;
    dCY = 1.0 - dOY / m_fObjectExtent;
}

void CHXSSimpleImageView::convertObjectToCmValues(double, double, double&, double&)
{
    // A simple view knows no field of view in centimetres: the outputs are left as they are.
}
void CHXSSimpleImageView::convertCmToObjectCoords(double, double, double&, double&)
{
    // A simple view knows no field of view in centimetres: the outputs are left as they are.
}
void CHXSSimpleImageView::convertCmToObjectValues(double, double, double&, double&)
{
    // A simple view knows no field of view in centimetres: the outputs are left as they are.
}

double CHXSSimpleImageView::getCmPerPixel()
{
    return m_pImage ? double(m_pImage->getWidth()) * double(m_pImage->binningFactor()) : 0.0;
}

tag_hxspt CHXSSimpleImageView::getImageData(float x, float y)
{
    tag_hxspt p;
    // Without an image or before the first layout a default point is returned, which also avoids
    // dividing by zero.
    if (!m_pImage || m_fViewWidth == 0.0f || m_fViewHeight == 0.0f)
        return p;
    // The input is in view pixels from the lower left, the output in image pixels from the top.
    // With a view of 400 x 200 and an image of 200 x 100, (100, 50) gives (50, 75). Positions
    // outside the view are not clamped.
    p.x = x / m_fViewWidth * float(m_pImage->getWidth());
    p.y = (1.0f - y / m_fViewHeight) * float(m_pImage->getHeight());
    return p;
}

void CHXSSimpleImageView::updateDistanceOrCropCoords()
{
    m_normalisedCrop = tag_hxscord();
}

// ---- GL utilities ------------------------------------------------------------------------------

void CHXSSimpleImageView::createGlViewport(int x, int y, int nWidth, int nHeight)
{
    hxgl::setRecordedViewport(x, y, nWidth, nHeight);
}

void CHXSSimpleImageView::createGlOrtho(float fLeft, float fRight, float fBottom, float fTop)
{
    hxgl::setRecordedOrtho(fLeft, fRight, fBottom, fTop);
}

// Turns a window position, y from the bottom, into the coordinates of the projection in force. The
// matrices and viewport are read from GL at the moment of the call, so the context must be current
// and set up as for the drawing in question. Both outputs are 0 if the matrices cannot be
// inverted.
void CHXSSimpleImageView::transformPoints(float fWX, float fWY, double& dX, double& dY)
{
    glGetDoublev(GL_MODELVIEW_MATRIX, m_dModelview);
    glGetDoublev(GL_PROJECTION_MATRIX, m_dProjection);
    glGetIntegerv(GL_VIEWPORT, m_nViewport);
    double dZ = 0.0;
    if (gluUnProject(fWX, fWY, 0.0, m_dModelview, m_dProjection, m_nViewport, &dX, &dY, &dZ) != GL_TRUE)
        dX = dY = 0.0;
}

// The opposite direction, under the same conditions; it overwrites the same stored matrices and
// viewport.
void CHXSSimpleImageView::transformObjectToWindowCoords(float fX, float fY, double& dWX, double& dWY)
{
    glGetDoublev(GL_MODELVIEW_MATRIX, m_dModelview);
    glGetDoublev(GL_PROJECTION_MATRIX, m_dProjection);
    glGetIntegerv(GL_VIEWPORT, m_nViewport);
    double dWZ = 0.0;
    if (gluProject(fX, fY, 0.0, m_dModelview, m_dProjection, m_nViewport, &dWX, &dWY, &dWZ) != GL_TRUE)
        dWX = dWY = 0.0;
}

void CHXSSimpleImageView::transformPoint(double* pOut, const double* m, const double* pIn)
{
    hxgl::transformPoint(pOut, m, pIn);
}

bool CHXSSimpleImageView::project(double x, double y, double z, const double* pModel, const double* pProjection,
                                  const int* pViewport, double* pWX, double* pWY, double* pWZ)
{
    return hxgl::project(x, y, z, pModel, pProjection, pViewport, pWX, pWY, pWZ);
}

// ---- Layout ------------------------------------------------------------------------------------

void CHXSSimpleImageView::onLayoutChange()
{
    // Nothing is laid out without an image, so the earlier geometry stays. Otherwise the margin
    // and panel are settled first, because layoutImageArea and initRects build on them, and the
    // zoom and pan follow from its results.
    if (!m_pImage || m_pImage->getWidth() <= 0 || m_pImage->getHeight() <= 0)
        return;
    const double W = double(m_pImage->getWidth());
    const double H = double(m_pImage->getHeight());
    m_bCropMode = isMenuChecked(m_pCropAction);
    if (!m_bCropMode)
        m_bCropShown = false;
    // Must be set before layoutImageArea, whose call to initRects subtracts it from the image
    // viewport.
    m_fScaleMargin = m_bDrawScale ? kScaleMargin : 0.0f;
    const bool bAnyPanel =
        isMenuChecked(m_pColorBarAction) || isMenuChecked(m_pImageMinMaxAction) || isMenuChecked(m_pColorMinMaxAction);
    // The panel needs a widget of at least 200 x 200 and one of its three menu items checked; in a
    // smaller widget the image gets the full width.
    m_bColorBarPanel = m_nWidth >= 200 && m_nHeight >= 200 && bAnyPanel;
    const double c = m_bColorBarPanel ? kColorBarPanelWidth : 0.0;
    if (!layoutImageArea(c))
        return;
    const double vw = m_fViewWidth, vh = m_fViewHeight;
    // Screen pixels per image pixel after the scale's strip is taken off: a view 425 wide with a
    // margin of 25 shows an image of 200 columns at 2.0.
    m_fPixelZoomX = float((vw - m_fScaleMargin) / W);
    m_fPixelZoomY = float((vh - m_fScaleMargin) / H);
    // The pan is in view pixels and grows with the view. A second layout at the same size has a
    // ratio of 1 and leaves it unchanged.
    m_fPanX *= m_fResizeRatioX;
    m_fPanY *= m_fResizeRatioY;
    if (m_bColorBarPanel)
        m_colorBarViewport = tag_hxscord{float(m_nWidth - c), 0.0f, float(c), float(m_nHeight)};
}

// Fits the image's aspect into the space left by margins and panel, then brings the stored
// rectangles to the new view size. Returns false, with the old geometry kept, when no space is
// left.
bool CHXSSimpleImageView::layoutImageArea(double dPanelWidth)
{
    const double W = double(m_pImage->getWidth());
    const double H = double(m_pImage->getHeight());
    const double aw = double(m_nWidth) - 2.0 * m_fMarginX - dPanelWidth;
    const double ah = double(m_nHeight) - 2.0 * m_fMarginY;
    if (aw <= 0.0 || ah <= 0.0)
        return false; // a widget smaller than its margins has no image area
    const double a = W / H;
    double vw = aw, vh = ah, xo = 0.0, yo = 0.0;
    // A space wider than the image is filled in height and centred across: 800 x 400 with a square
    // image gives a view of 400 x 400 and an offset of 200. A narrower one is filled in width, and
    // equal aspects need no offset.
    if (aw / ah > a) {
        vh = ah;
        vw = a * ah;
        xo = (aw - a * ah) / 2.0;
    } else if (aw / ah < a) {
        vw = aw;
        vh = aw / a;
        yo = (ah - aw / a) / 2.0;
    }
    // The ratio needs the previous size, so it is taken before the new one is stored; going from
    // 400 to 600 gives 1.5. On the first layout there is no previous size and the ratio is left
    // alone.
    if (m_fViewWidth != 0.0f)
        m_fResizeRatioX = float(vw) / m_fViewWidth;
    if (m_fViewHeight != 0.0f)
        m_fResizeRatioY = float(vh) / m_fViewHeight;
    m_fViewWidth = float(vw);
    m_fViewHeight = float(vh);
    m_fOriginX = m_fMarginX + float(xo);
    m_fOriginY = m_fMarginY + float(yo);
    updateTagPoint();
    // initRects and recalculateCoords both use the ratios and view size stored just above, so they
    // come last.
    initRects(float(xo), float(yo));
    recalculateCoords();
    return true;
}

void CHXSSimpleImageView::initRects(float fXOffset, float fYOffset)
{
    // A zoomed view keeps the same part of the image in sight, so its rectangles are scaled.
    // Otherwise the rectangle is reset to the whole view, with y1 as the top edge and y2 as the
    // bottom.
    if (m_bZoomed) {
        for (tag_hxscord* r : {&m_zoomRect, &m_lastZoomRect}) {
            r->x1 *= m_fResizeRatioX;
            r->x2 *= m_fResizeRatioX;
            r->y1 *= m_fResizeRatioY;
            r->y2 *= m_fResizeRatioY;
        }
    } else {
        m_zoomRect = tag_hxscord{0.0f, m_fViewHeight, m_fViewWidth, 0.0f};
        m_lastZoomRect = m_zoomRect;
    }
    const float s = m_fScaleMargin;
    // Both hold x, y, width and height. The image moves right by the margin and gives up the same
    // amount at the top, so a view of 425 x 425 with a margin of 25 leaves 400 x 400; the strip
    // takes the 25 pixels to its left.
    m_imageViewport = tag_hxscord{m_fMarginX + fXOffset + s, m_fMarginY + fYOffset, m_fViewWidth - s, m_fViewHeight - s};
    m_scaleStrip = tag_hxscord{m_fMarginX + fXOffset, m_fMarginY + fYOffset, s, m_fViewHeight - s};
}

void CHXSSimpleImageView::recalculateCoords()
{
    // These shapes are stored in view pixels, so without the scaling they would slide off their
    // place in the image when the widget is resized.
    for (tag_hxscord* r : {&m_profileLine, &m_distanceLine, &m_cropRect, &m_zoomAreaRect}) {
        r->x1 *= m_fResizeRatioX;
        r->x2 *= m_fResizeRatioX;
        r->y1 *= m_fResizeRatioY;
        r->y2 *= m_fResizeRatioY;
    }
}

void CHXSSimpleImageView::setupScaleInfo()
{
    // Passes the stored spacing and units on to both scales. The two setters below only store
    // their values, so this has to run after them for a change to reach the scales.
    if (!m_pImage)
        return;
    const float W = float(m_pImage->getWidth());
    const float H = float(m_pImage->getHeight());
    m_pTopScale->setScaleLength(W);
    m_pTopScale->setScaleCalulationMode(HXS_SCALE_FROM_EDGE);
    m_pSideScale->setScaleLength(H);
    m_pSideScale->setScaleCalulationMode(HXS_SCALE_FROM_EDGE);
    m_pTopScale->setFullScaleImageSize(W, H);
    m_pTopScale->setPixelSpacing(m_fPixelSpacingX);
    m_pSideScale->setPixelSpacing(m_fPixelSpacingY);
    m_pTopScale->setUnits(m_eScaleUnits);
    m_pSideScale->setUnits(m_eScaleUnits);
    m_pTopScale->setScaleType(HXS_SCALE_HORIZONTAL);
    m_pSideScale->setFullScaleImageSize(W, H);
    m_pSideScale->setScaleType(HXS_SCALE_VERTICAL);
}

void CHXSSimpleImageView::setScaleUnits(tag_escaleunit eUnits)
{
    m_eScaleUnits = eUnits;
    if (m_pScaleUnitsAction)
        m_pScaleUnitsAction->setText(eUnits == HXS_SCALE_CM ? QStringLiteral("Set scale units in pixels")
                                                            : QStringLiteral("Set scale units in cm"));
}

void CHXSSimpleImageView::setPixelSpacingForImage(float fX, float fY)
{
    // Stored for the next setupScaleInfo; the scales are not told here.
    m_fPixelSpacingX = fX;
    m_fPixelSpacingY = fY;
}

// ---- Zoom and pan --------------------------------------------------------------------------------

bool CHXSSimpleImageView::onZoomIn()
{
    // The steps below assume x1 left of x2 and y1 above y2; an empty or reversed rectangle is
    // refused.
    if (!(m_zoomRect.x1 < m_zoomRect.x2 && m_zoomRect.y1 > m_zoomRect.y2))
        return false;
    // Kept so that a step too large for the rectangle can be undone completely.
    const tag_hxscord previous = m_zoomRect;
    const bool bWasZoomed = m_bZoomed;
    m_bZoomed = true;
    // Each edge moves inwards: a rectangle 400 wide becomes 392, which in a view of 400 gives a
    // factor of about 1.02.
    m_zoomRect.x1 += kZoomStep;
    m_zoomRect.y1 -= kZoomStep;
    m_zoomRect.x2 -= kZoomStep;
    m_zoomRect.y2 += kZoomStep;
    // The edges have crossed, as when a width of 6 loses 8, so the state before the step comes
    // back. A width of exactly 8 ends at 0 and passes here; getZoomRectValues then restores the
    // last good rectangle.
    if (m_zoomRect.x1 > m_zoomRect.x2 || m_zoomRect.y1 < m_zoomRect.y2) {
        m_zoomRect = previous;
        m_bZoomed = bWasZoomed;
        return false;
    }
    m_bZoomChanged = true;
    getZoomRectValues(&m_fPanX, &m_fPanY);
    if (m_bCropShown) {
        // The crop area is held inside what is still visible. This follows getZoomRectValues,
        // which may have widened the rectangle. The limits for y are swapped because y2 is the
        // lower edge.
        auto clamp = [](float v, float lo, float hi) { return std::min(hi, std::max(lo, v)); };
        m_cropRect.x1 = clamp(m_cropRect.x1, m_zoomRect.x1, m_zoomRect.x2);
        m_cropRect.x2 = clamp(m_cropRect.x2, m_zoomRect.x1, m_zoomRect.x2);
        m_cropRect.y1 = clamp(m_cropRect.y1, m_zoomRect.y2, m_zoomRect.y1);
        m_cropRect.y2 = clamp(m_cropRect.y2, m_zoomRect.y2, m_zoomRect.y1);
    }
    update();
    return true;
}

bool CHXSSimpleImageView::onZoomOut()
{
    // Stops zooming out once both factors are below 0.4; in a view 400 wide that is when the
    // visible rectangle has become wider than 1000.
    if (m_fZoomFactorX < 0.4f && m_fZoomFactorY < 0.4f)
        return false;
    m_bZoomed = true;
    m_zoomRect.x1 -= kZoomStep;
    m_zoomRect.y1 += kZoomStep;
    m_zoomRect.x2 += kZoomStep;
    m_zoomRect.y2 -= kZoomStep;
    m_bZoomChanged = true;
    getZoomRectValues(&m_fPanX, &m_fPanY);
    update();
    return true;
}

// Derives the zoom factor and pan from m_zoomRect, after widening the rectangle to the view's
// aspect. Callers change the rectangle first and then call this, or the factor and the rectangle
// would disagree. Either pointer may be null.
bool CHXSSimpleImageView::getZoomRectValues(float* pPanX, float* pPanY)
{
    const float dw = std::fabs(m_zoomRect.x2 - m_zoomRect.x1);
    const float dh = std::fabs(m_zoomRect.y2 - m_zoomRect.y1);
    // Too thin to divide by: the last good rectangle returns, and the factor and pan keep the
    // values that belong to it.
    if (dw <= 0.1f || dh <= 0.1f) {
        m_zoomRect = m_lastZoomRect;
        return true;
    }
    // The visible rectangle takes the view's aspect, so that the image (drawn with one zoom
    // factor on both axes) and everything drawn in the zoom projection stay in register. For a
    // square view this makes the rectangle square.
    const float fViewAspect = m_fViewHeight > 0.0f ? m_fViewWidth / m_fViewHeight : 1.0f;
    float fFactor = 1.0f;
    // Too wide for the view, so the width sets the factor and the height grows on both sides. In a
    // view of 400 x 200, a rectangle of 200 x 50 gives factor 2 and gains 25 above and below,
    // ending at 200 x 100.
    if (dw / dh > fViewAspect) {
        fFactor = m_fViewWidth / dw;
        const float fGrow = (dw / fViewAspect - dh) / 2.0f;
        m_zoomRect.y2 -= fGrow;
        m_zoomRect.y1 += fGrow;
    } else {
        // Here the height sets the factor: in the same view, 100 x 100 gives factor 2 and gains 50
        // on each side, ending at 200 x 100.
        fFactor = m_fViewHeight / dh;
        const float fGrow = (dh * fViewAspect - dw) / 2.0f;
        m_zoomRect.x1 -= fGrow;
        m_zoomRect.x2 += fGrow;
    }
    m_fZoomFactorX = m_fZoomFactorY = fFactor;
    if (pPanX)
        *pPanX = -m_zoomRect.x1 * fFactor;
    if (pPanY)
        *pPanY = -m_zoomRect.y2 * fFactor;
    // Remembered as the rectangle to fall back on when a later one is too thin.
    m_lastZoomRect = m_zoomRect;
    return true;
}

void CHXSSimpleImageView::resetView()
{
    m_fZoomFactorX = m_fZoomFactorY = 1.0f;
    // With the flag off, the next layout resets the rectangle to the whole view and does not scale
    // it.
    m_bZoomed = false;
    m_zoomRect = tag_hxscord{0.0f, m_fViewHeight, m_fViewWidth, 0.0f};
    m_lastZoomRect = m_zoomRect;
    m_fPanX = m_fPanY = 0.0f;
    m_zoomAreaRect = tag_hxscord();
    update();
}

void CHXSSimpleImageView::panBy(float fDX, float fDY)
{
    // At factor 1 or below the pan is refused.
    if (!(m_fZoomFactorX > 1.0f || m_fZoomFactorY > 1.0f))
        return;
    m_fPanX += fDX;
    m_fPanY += fDY;
    // The rectangle moves against the drag, by the distance divided by the factor. At factor 2 a
    // drag of 10 moves x1 from 50 to 45 and the pan from -100 to -90, which keeps the pan equal to
    // -x1 times the factor. No repaint is requested here.
    m_zoomRect.x1 -= fDX / m_fZoomFactorX;
    m_zoomRect.x2 -= fDX / m_fZoomFactorX;
    m_zoomRect.y1 -= fDY / m_fZoomFactorY;
    m_zoomRect.y2 -= fDY / m_fZoomFactorY;
}

// ---- Slots of the menu and the preferences -----------------------------------------------------

void CHXSSimpleImageView::DoZoomIn(bool)
{
    onZoomIn();
}

void CHXSSimpleImageView::DoZoomOut(bool)
{
    onZoomOut();
}

void CHXSSimpleImageView::ResetZoom(bool)
{
    resetView();
}

void CHXSSimpleImageView::DrawScale(bool bOn)
{
    // The flag comes first because onLayoutChange reads it to reserve or release the scale's
    // margin.
    m_bDrawScale = bOn;
    onLayoutChange();
    m_pScaleUnitsAction->setVisible(bOn);
    update();
}

void CHXSSimpleImageView::changeScaleUnits()
{
    setScaleUnits(m_eScaleUnits == HXS_SCALE_PIXELS ? HXS_SCALE_CM : HXS_SCALE_PIXELS);
    // setScaleUnits changes the stored unit and the menu text; this call hands the unit to the
    // scales.
    setupScaleInfo();
    update();
}

void CHXSSimpleImageView::DrawGrid(bool)
{
    // The grid takes no room from the image, so a repaint is enough and no layout is needed.
    update();
}

void CHXSSimpleImageView::DisplayColorBar(bool)
{
    // The panel narrows the image area, so the layout runs before the repaint. It reads the check
    // state from the action itself, which is already updated when toggled arrives.
    onLayoutChange();
    update();
}

void CHXSSimpleImageView::DisplayColorMinMax(bool)
{
    // Shares the panel with the colour bar and the image min/max: the image area changes when the
    // first of the three is switched on or the last one off.
    onLayoutChange();
    update();
}

void CHXSSimpleImageView::DisplayImgMinMax(bool)
{
    onLayoutChange();
    update();
}

void CHXSSimpleImageView::onSignalUpdatePreference()
{
    onLayoutChange();
    update();
}

// ---- Widget handlers of the GL set-up ----------------------------------------------------------

void CHXSSimpleImageView::initializeGL()
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Object coordinates span this extent on both axes, and the conversions above divide by it.
    m_fObjectExtent = hxviews::ObjectExtent;
}

void CHXSSimpleImageView::resizeGL(int w, int h)
{
    // The size is stored first, since the layout works from these two values and not from width()
    // and height().
    m_nWidth = w;
    m_nHeight = h;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    onLayoutChange();
    update();
}

void CHXSSimpleImageView::syncWidgetSize()
{
    // Brings the layout up to date when the widget's size differs from the one last laid out. An
    // unchanged size returns at once, so frequent calls cost little; unlike resizeGL it does not
    // reset the projection matrix itself.
    if (m_nWidth == width() && m_nHeight == height())
        return;
    m_nWidth = width();
    m_nHeight = height();
    onLayoutChange();
}

void CHXSSimpleImageView::mouseDoubleClickEvent(QMouseEvent*)
{
    // A simple view has no tags or ROIs to open on a double click.
}
