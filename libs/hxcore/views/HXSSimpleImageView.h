#pragma once
/// \brief An OpenGL view of one image, fitted with its aspect kept, with zoom, pan, crop, line
/// profile, distance line, tags, rulers, grid and a colour-bar panel.
///
/// `CHXSSimpleImageView` shows a `CILImage` that it does not own. It is used directly where a
/// plain image display with a crop rectangle is needed and is the base of the dataset image view
/// and the trans-illumination overview. It owns its rulers, palette renderer, tags and context
/// menu.
///
/// Coordinate spaces (y up unless stated): window coordinates (widget pixels from the bottom-left
/// corner), view coordinates (the fitted image area, view width x view height, independent of
/// zoom), object coordinates (the view scaled to 362 x 362 units; ROI geometry lives here), image
/// coordinates (pixels, row from the top) and normalised coordinates (fractions of the image, y
/// from the top). The zoom rectangle is the visible part of the view in view coordinates.
///
/// The class is split by concern over several source files: layout and zoom, tools, tags,
/// drawing, and mouse with the context menu. Everything runs on the GUI thread; GL work happens
/// with the view's context current (paint, or after makeCurrent in the mouse handlers). Every
/// viewport and orthographic projection goes through createGlViewport and createGlOrtho, which
/// record them in the process-wide Singleton so that text drawn with a QPainter can restore them.

#include "hxcore_export.h"

#include "hxcore/views/HXSViewTypes.h"
#include "hxformats/common/HXSTypes.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QOpenGLWidget>

class CHXSImageScale;
class CHXSPaletteRenderer;
class CHXSTag;
class CILImage;
class CILLineProfile;
class QAction;
class QMenu;
class GLUquadric;

class HXCORE_EXPORT CHXSSimpleImageView : public QOpenGLWidget {
    Q_OBJECT

public:
    /// The name and image arguments are not used: the object name is always "CHXSSimpleImageView"
    /// and the view starts without an image.
    explicit CHXSSimpleImageView(QWidget* pParent = nullptr, const char* pszName = nullptr,
                                 CILImage* pImage = nullptr);
    ~CHXSSimpleImageView() override;

    /// Creates the palette renderer, the rulers and the context menu; run once by the constructor.
    void InitInstance();

    // ---- virtual operations added by the view, in their fixed order ---------------------------
    virtual void refresh();
    /// Stores the image (not owned); a new size lays the view out at the next paint.
    virtual void setImage(CILImage* pImage);
    virtual CILImage* getImage();
    /// Replaces \a image by the widget's current frame.
    virtual void getImage(QImage& image);
    virtual void refreshView();
    virtual void convertImageToObjectCoords(double dX, double dY, double& dOX, double& dOY);
    virtual void convertImageToObjectValues(double dX, double dY, double& dOX, double& dOY);
    virtual void convertObjectToImageCoords(double dOX, double dOY, double& dX, double& dY, bool bBinning);
    virtual void convertObjectToImageValues(double dOX, double dOY, double& dX, double& dY, bool bBinning);
    virtual void convertObjectToCmCoords(double dOX, double dOY, double& dCX, double& dCY);
    virtual void convertObjectToCmValues(double dOX, double dOY, double& dCX, double& dCY);
    virtual void convertCmToObjectCoords(double dCX, double dCY, double& dOX, double& dOY);
    virtual void convertCmToObjectValues(double dCX, double dCY, double& dOX, double& dOY);
    /// Draws a text at a point of the current projection; this base draws nothing.
    virtual void renderText(double x, double y, double z, const QString& str, const QFont& font = QFont(),
                            int listBase = 2000);
    virtual void onLayoutChange();
    virtual double getCmPerPixel();
    virtual void updateDistanceOrCropCoords();
    virtual void setupScaleInfo();
    virtual QImage getPrintImage(bool bCrop);
    virtual QImage getExpImage();
    virtual void paintBackground();
    virtual int calculateLineProfile(CILLineProfile* pProfile, bool& bChanged);
    virtual tag_hxspt getImageData(float x, float y);
    virtual void changeMouseCursor(long lName);

    // ---- image and geometry -------------------------------------------------------------------
    int getImageWidth() const { return m_nImageWidth; }
    int getImageHeight() const { return m_nImageHeight; }
    int getWidth() const { return m_nWidth; }
    int getHeight() const { return m_nHeight; }
    float getViewWidth() const { return m_fViewWidth; }
    float getViewHeight() const { return m_fViewHeight; }
    /// View width and height divided by the object extent (362).
    void getViewRatio(double& dRX, double& dRY) const;
    void getToolZoomFactor(double& dZX, double& dZY) const;
    /// The zoom rectangle: left, top, right, bottom in view coordinates.
    tag_hxscord getZoomCoords() const { return m_zoomRect; }
    /// The image viewport: x, y, width, height in window pixels.
    tag_hxscord getImageRect() const { return m_imageViewport; }
    bool getIsZoomed() const { return m_bZoomed; }
    GLUquadric* getQuadricObject() const { return m_pQuadric; }
    float getObjectExtent() const { return m_fObjectExtent; }

    // ---- GL utilities --------------------------------------------------------------------------
    /// glViewport, recorded in the process-wide Singleton.
    void createGlViewport(int x, int y, int nWidth, int nHeight);
    /// Identity projection times glOrtho(left, right, bottom, top, -1, 1), recorded in the
    /// Singleton; then the model-view matrix is selected and reset.
    static void createGlOrtho(float fLeft, float fRight, float fBottom, float fTop);
    /// The window point (wx, wy, depth 0) unprojected with the current GL matrices and viewport.
    void transformPoints(float fWX, float fWY, double& dX, double& dY);
    /// The window point of (x, y, 0) under the current GL matrices and viewport.
    void transformObjectToWindowCoords(float fX, float fY, double& dWX, double& dWY);
    /// gluProject: false when the homogeneous w is 0.
    static bool project(double x, double y, double z, const double* pModel, const double* pProjection,
                        const int* pViewport, double* pWX, double* pWY, double* pWZ);
    /// out = matrix x in, column-major.
    static void transformPoint(double* pOut, const double* pMatrix, const double* pIn);
    /// Draws a text with a QPainter at a point of the current projection and puts the GL state
    /// back (viewport, projection, scissor, blending, active texture unit).
    void renderText2(double x, double y, double z, const QString& str, const QFont& font);
    /// The text colour; transparent black means the current GL colour is taken.
    void setTextColor(const QColor& color) { m_oTextColor = color; }
    QColor getTextColor() const { return m_oTextColor; }

    // ---- zoom and pan --------------------------------------------------------------------------
    bool onZoomIn();
    bool onZoomOut();
    void resetView();
    bool getZoomRectValues(float* pPanX, float* pPanY);

    // ---- layout, rulers, preferences ------------------------------------------------------------
    void initRects(float fXOffset, float fYOffset);
    /// Fits the image into the widget less its margins and a panel of \a dPanelWidth on the right:
    /// view size, resize ratio, image origin, tags, rectangles. False (nothing changed) when the
    /// widget is smaller than its margins.
    bool layoutImageArea(double dPanelWidth);
    void recalculateCoords();
    void setScaleUnits(tag_escaleunit eUnits);
    tag_escaleunit getScaleUnits() const { return m_eScaleUnits; }
    void setPixelSpacingForImage(float fX, float fY);
    void setFirstDraw(bool bFirst) { m_bFirstDraw = bFirst; }
    CHXSImageScale* getTopScale() const { return m_pTopScale; }
    CHXSImageScale* getSideScale() const { return m_pSideScale; }
    CHXSPaletteRenderer* getPaletteRenderer() const { return m_pPaletteRenderer; }

    // ---- crop rectangle --------------------------------------------------------------------------
    void redrawCropRect(bool bOn);
    void enableCropMenu(bool bOn);
    void setCropShape(bool bEllipse);
    bool isCurrentMousePosiitionOnCropRect(double x, double y);
    tag_hxscord normaliseCropRect(tag_hxscord rect);
    void setNormalisedCropRect(tag_hxscord& rect);
    tag_hxscord getNormalisedCropRect() const { return m_normalisedCrop; }
    /// The crop rectangle's corners in view coordinates, in the order the user made them.
    tag_hxscord getCropRect() const { return m_cropRect; }
    bool isCropShown() const { return m_bCropShown; }
    static void swapCoordinates(tag_hxscord& rect);

    // ---- line profile and distance ---------------------------------------------------------------
    void setHorizontalProfileLineCoord(double y);
    void setVerticalProfileLineCoord(double x);
    void resetLineProfilePosition();
    int setProfileData(bool bFlag);
    int ImgWidthForProfile();
    int ImgHeightForProfile();
    void setProfileType(int nType) { m_nProfileType = nType; }
    int getProfileType() const { return m_nProfileType; }
    void setProfileLineWidth(int nWidth) { m_nProfileLineWidth = nWidth; }
    int getProfileLineWidth() const { return m_nProfileLineWidth; }
    void setProfileOrientation(bool bVertical) { m_bProfileVertical = bVertical; }

    // ---- tags, message, menu ----------------------------------------------------------------------
    void setImageMessageDisplay(QString strKind, QString strText);
    SImageMessageTag getImageMessage() const { return m_sImageMessage; }
    QList<CHXSTag*> getTagList() const { return m_lstTags; }
    int doTagSelection(QMouseEvent* pEvent);
    void calculateTagWidthAndHeight(int& nWidth, int& nHeight, QString& strText);
    void updateTagPoint();
    bool showMenuItems(int nMask);
    int getMenuListItems();
    QMenu* getContextMenu() const { return m_pContextMenu; }
    void setContextZoomRectState(bool bOn);
    bool isShiftKeyPressed() const { return m_bShift; }
    bool isControlKeyPressed() const { return m_bControl; }
    /// Pick name of a mouse event over the view's handles (the zoom projection), 0 for none.
    int doSelection(QMouseEvent* pEvent);
    void setViewCursor(const QCursor& cursor) { m_oViewCursor = cursor; }

signals:
    void profileDataChanged(CILLineProfile* pProfile, bool bFlag);
    void profileDataReset();
    void widgetStatusChanged(int nLineWidth, int nProfileLength, int nProfileType);
    void checkReload(sAdditionalProfileData* pAddlProfData, bool bUpdateLineProfile, bool* bReload);
    void cropModifiedSignal(int mode);

public slots:
    void onClickPopupMenu(QAction* pAction);
    void DoZoomIn(bool bOn);
    void DoZoomOut(bool bOn);
    void DoAreaZoom(bool bOn);
    void ResetZoom(bool bOn);
    void DoCrop(bool bOn);
    void DoPan(bool bOn);
    void InsertTag(bool bOn);
    void RemoveTag(bool bOn);
    void RemoveAllTag(bool bOn);
    void DrawScale(bool bOn);
    void changeScaleUnits();
    void DrawGrid(bool bOn);
    void DisplayColorBar(bool bOn);
    void DisplayColorMinMax(bool bOn);
    void DisplayImgMinMax(bool bOn);
    void onSignalUpdatePreference();

protected:
    // ---- widget handlers -------------------------------------------------------------------------
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    // Ends a zoom-area drag: the dragged rectangle becomes the zoom unless it is too small.
    bool applyDraggedZoomArea();
    // Drops the held pick and lets a dragged tag take its new values.
    void releaseHeldHandle();
    // Steps shared by both views' left-button releases: no button held, no zoom area drawn,
    // no crop box made or moved.
    void endLeftDrag();
    // A crop box is kept on release while one of its sides spans more than 5 pixels.
    bool cropBoxKept() const;
    // Crop handles 8..15 show a resize cursor; false for any other pick name.
    bool setCropHandleCursor(long lName);
    // Steps shared by both views' mouse presses. The press position in window and view
    // coordinates, with the projection of the last pick set; clears the held handle.
    void pressPosition(const QMouseEvent* pEvent, int& wx, int& wy, double& px, double& py);
    // A press in crop mode: a left press off the outline arms a new box and, inside the visible
    // area, starts it (true: the press ends there); a press of any button on the outline marks the
    // box as being moved until a left release (or a left press that starts a new box).
    bool pressCropBox(Qt::MouseButton eButton, double px, double py, int wx, int wy);
    // Starts a zoom-area drag at the pointer when it lies within the view.
    void startZoomAreaAt(int wx, int wy);
    // Steps shared by both views' mouse moves; px/py are view coordinates, wx/wy window ones.
    // Stretches the zoom-area rectangle to the pointer; leaves the whole-view projection set.
    void stretchZoomAreaTo(int wx, int wy);
    // Moves one end of the distance line when the point lies inside the visible image.
    bool moveDistanceEnd(bool bFirstEnd, double px, double py);
    // Moves the horizontal or vertical profile line while the point lies within the view.
    void dragProfileLine(bool bHorizontal, double px, double py);
    // A press on a handle both views treat alike: a distance end jumps to the point, a profile
    // line to its row or column, a seed disk shows the closed hand. False for any other pick;
    // bDistanceMoved tells whether a distance end moved.
    bool pressSharedHandle(int nPick, double px, double py, bool& bDistanceMoved);
    // The drag of a held handle both views treat alike: a distance end, a profile line, the zoom
    // area. False for any other handle; bDistanceMoved tells whether a distance end moved.
    bool dragSharedHandle(int nHandle, double px, double py, bool& bDistanceMoved);
    // Moves the picked tag by the pointer's offset; the moved tag, or null.
    CHXSTag* dragPickedTag(bool bInsideView, double px, double py);
    // The free corner of a crop box being drawn follows the pointer.
    void stretchNewCropTo(double px, double py, int wx, int wy);
    // Moves the crop box by the pointer's step on each axis where it stays in the visible image.
    void dragCropBy(float dx, float dy);
    // Moves the held crop corner or edge to the pointer, in view and in window coordinates.
    void dragHeldCropHandle(double px, double py, int wx, int wy);
    // Pans by the pointer's step with the move cursor while zoomed in; nothing at the whole view.
    void panWhileZoomed(float dx, float dy);
    // Escape during an area-zoom drag drops the rectangle without zooming.
    void cancelZoomAreaDrawing();
    // The ruler markers follow the pointer; fZoomX/fZoomY get its position in the visible image.
    void followPointerWithRulerMarkers(int wx, int wy, float& fZoomX, float& fZoomY);
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

    // ---- drawing pieces --------------------------------------------------------------------------
    void renderCropRect();
    void drawCropRect();
    void drawCropEllipse();
    void drawCropPoints(unsigned int nMode);
    void drawLineProfile(unsigned int nMode);
    void renderLine(float x1, float y1, float x2, float y2);
    void renderHLine();
    void renderVLine();
    void renderDistanceLine(unsigned int nMode);
    // The distance line in the current colour with its ends labelled "A" and "B" in red.
    void drawDistanceSegmentWithLabels();
    void drawDistancePoints(unsigned int nMode);
    void drawFreeHandLineProfilePoints(unsigned int nMode);
    // The two ends of the drawn distance line as green 5-pixel points, picked by the two names.
    void drawLineEnds(unsigned int nMode, int nFirstName, int nSecondName);
    void drawDistanceLines(unsigned int nMode);
    void drawAuto1CrossHair();
    void drawAuto1CrossHairPickHandle(unsigned int nMode);
    int doSelectionForAuto1CrossHair(QMouseEvent* pEvent);
    void renderTag();
    // Removes the picked tag (the message tag is kept alive) and numbers the rest from 51; false,
    // changing nothing, unless the last pick was a tag.
    bool dropPickedTag();
    // Numbers the tags from 51 in list order and forgets the picked one.
    void renumberTags();
    void drawTagRect(tag_hxspt p, bool bModify);
    void drawMessageTagRect(tag_hxspt p);
    void drawImageMessageTag();
    void renderXDottedLine();
    void renderYDottedLine();
    void renderHorizontalGridLines(float fUnused);
    void renderVerticalGridLines(float fUnused);
    void renderImageMinMax(float x, float fHeight);
    void renderImageUnits(float x, float fHeight);
    void renderColorMinMax(float x, float fHeight);
    void renderContextZoomRect(unsigned int nMode);
    void renderRulers();
    /// Scissor box of the image viewport, switched on.
    void scissorToImage();
    /// Window position of a mouse event: x rounded, y flipped with the widget height.
    void eventWindowPos(const QMouseEvent* pEvent, int& x, int& y) const;
    bool isMenuChecked(QAction* pAction) const;
    /// A widget drawn without ever being shown (a grab of a hidden view) gets no resizeGL: the
    /// paint takes the widget's size itself and lays the view out when it changed.
    void syncWidgetSize();
    /// Pans by a window-pixel delta (only while a zoom factor is above 1).
    void panBy(float fDX, float fDY);

    // ---- image and layout --------------------------------------------------------------------------
    CILImage* m_pImage = nullptr;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    float m_fObjectExtent = 0.0f;
    float m_fMarginX = 2.0f;
    float m_fMarginY = 2.0f;
    float m_fScaleMargin = 0.0f;
    float m_fViewWidth = 0.0f;
    float m_fViewHeight = 0.0f;
    float m_fOriginX = 0.0f;
    float m_fOriginY = 0.0f;
    float m_fResizeRatioX = 1.0f;
    float m_fResizeRatioY = 1.0f;
    tag_hxscord m_imageViewport; ///< x, y, width, height
    tag_hxscord m_scaleStrip;    ///< x, y, width, height
    float m_fPixelZoomX = 1.0f;
    float m_fPixelZoomY = 1.0f;
    bool m_bFirstDraw = true;
    tag_hxscord m_zoomRect;     ///< left, top, right, bottom
    tag_hxscord m_lastZoomRect; ///< left, top, right, bottom
    float m_fZoomFactorX = 1.0f;
    float m_fZoomFactorY = 1.0f;
    float m_fPanX = 0.0f;
    float m_fPanY = 0.0f;
    bool m_bZoomed = false;
    bool m_bZoomChanged = false;
    bool m_bColorBarPanel = false;
    tag_hxscord m_colorBarViewport; ///< x, y, width, height
    CHXSPaletteRenderer* m_pPaletteRenderer = nullptr;
    CHXSImageScale* m_pTopScale = nullptr;
    CHXSImageScale* m_pSideScale = nullptr;
    tag_escaleunit m_eScaleUnits = HXS_SCALE_PIXELS;
    float m_fPixelSpacingX = 1.0f;
    float m_fPixelSpacingY = 1.0f;
    QFont m_oMainFont;
    QFontMetrics m_oMainMetrics;
    QFont m_oLegendFont;
    QFont m_oTagFont;
    QColor m_oTextColor = QColor(0, 0, 0, 0);
    SImageMessageTag m_sImageMessage;
    bool m_bMessageShown = false;
    CHXSTag* m_pMessageTag = nullptr;
    sAdditionalProfileData* m_pProfileData = nullptr;
    QCursor m_oViewCursor;
    GLUquadric* m_pQuadric = nullptr;
    double m_dModelview[16] = {0};
    double m_dProjection[16] = {0};
    int m_nViewport[4] = {0};
    double m_dDepth = 0.0;

    // ---- tools ---------------------------------------------------------------------------------------
    bool m_bLineProfile = false;
    bool m_bDistance = false;
    bool m_bProfileVertical = false;
    bool m_bProfileReset = false;
    int m_nProfileType = 0;
    int m_nProfileLineWidth = 1;
    int m_nProfileLength = 1;
    tag_hxscord m_profileLine;
    tag_hxscord m_distanceLine;
    tag_hxscord m_drawnDistanceLine;
    bool m_bDrawScale = false;
    bool m_bCropMode = false;
    bool m_bCropEllipse = false;
    bool m_bCropShown = false;
    bool m_bCropCreating = false;
    bool m_bCropMoving = false;
    bool m_bNewCrop = true;
    tag_hxscord m_cropRect;
    tag_hxscord m_cropWindowRect;
    tag_hxscord m_normalisedCrop;
    bool m_bAreaZoom = false;
    bool m_bZoomAreaDrawing = false;
    bool m_bZoomAreaShown = false;
    tag_hxscord m_zoomAreaRect;
    bool m_bZoomAreaCancelled = false;
    bool m_bPanMode = false;
    bool m_bLeftButton = false;
    bool m_bShift = false;
    bool m_bControl = false;
    int m_nHeldHandle = 0;
    int m_nLastPick = 0;
    int m_nLastWindowX = 0;
    int m_nLastWindowY = 0;
    float m_fPressX = 0.0f;
    float m_fPressY = 0.0f;
    double m_dPointerX = 0.0;
    double m_dPointerY = 0.0;
    float m_fRulerMarkerX = 0.0f;
    float m_fRulerMarkerY = 0.0f;
    float m_fPointerZoomX = 0.0f;
    float m_fPointerZoomY = 0.0f;
    float m_fRightClickX = 0.0f;
    float m_fRightClickY = 0.0f;
    float m_fRightClickViewX = 0.0f;
    float m_fRightClickViewY = 0.0f;
    float m_fSeedX = -1.0f;
    float m_fSeedY = -1.0f;
    bool m_bSeedHoverCreate = false;
    bool m_bSeedHoverDone = false;
    QImage m_oSeedButton[3];
    QMenu* m_pContextMenu = nullptr;
    bool m_bContextMenu = true;
    QAction* m_pZoomAreaAction = nullptr;
    QAction* m_pZoomInAction = nullptr;
    QAction* m_pZoomOutAction = nullptr;
    QAction* m_pResetZoomAction = nullptr;
    QAction* m_pPanAction = nullptr;
    QAction* m_pCropAction = nullptr;
    QAction* m_pDrawGridAction = nullptr;
    QAction* m_pDrawScaleAction = nullptr;
    QAction* m_pScaleUnitsAction = nullptr;
    QAction* m_pInsertTagAction = nullptr;
    QAction* m_pRemoveTagAction = nullptr;
    QAction* m_pRemoveAllTagsAction = nullptr;
    QAction* m_pColorBarAction = nullptr;
    QAction* m_pColorMinMaxAction = nullptr;
    QAction* m_pImageMinMaxAction = nullptr;

    // ---- tags ----------------------------------------------------------------------------------------
    QList<CHXSTag*> m_lstTags;
    int m_nTagCounter = 50;
    int m_nPickedTag = 0;
    bool m_bTagDrag = false;
    float m_fTagDragX = 0.0f;
    float m_fTagDragY = 0.0f;
    bool m_bOverTag = false;
    int m_nTagBoxWidth = 0;
    int m_nTagBoxHeight = 0;

private:
    /// The menu actions with their visibility bits, in menu order.
    QList<QPair<QAction*, int>> maskedActions() const;
};
