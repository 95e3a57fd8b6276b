#pragma once
/// \brief The view of one dataset's image inside its image window.
///
/// `CHXSImageView` derives from the single-image view and shows the image record that the window
/// selects: a photograph, a luminescent or fluorescent image, an X-ray or an overlay of a
/// colour-mapped luminescent image on the photograph (drawn with a GLSL colour-map program when
/// the card can, else from the overlay's own pixels). It takes its display switches from the
/// dataset's tool state, draws the dataset's ROIs through the dataset's ROI manager, free-hand
/// drawing in progress, tags and comments, the colour-bar panel with its boxes and the
/// trans-illumination markers, and turns mouse input into ROIs, tags and comments.
///
/// The dataset and the image record are not owned. The view owns its comment editor, menus,
/// shader program and textures. It is split by concern over several source files: construction,
/// layout and drawing; the information overlay and colour bar; the colour-map shader; positions,
/// values and the line profile; mouse and keys; context menus; tags and comments; comment
/// resizing; and the calls into the ROI manager. GUI thread only.

#include "hxcore_export.h"

#include "hxcore/gl/HXSGLProgram.h"
#include "hxcore/views/HXSPaletteRenderer.h"
#include "hxcore/views/HXSSimpleImageView.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxtoolkit/utility/Coord2d.h"

#include <QByteArray>
#include <QCursor>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QPointF>
#include <QSize>
#include <QVector>

#include <vector>

class CHXSDataset;
class CROIBase;
class CHXSImageDetails;
class CILPalette;
class QMenu;
class QTextEdit;
class RenderTextWidget;

class HXCORE_EXPORT CHXSImageView : public CHXSSimpleImageView {
    Q_OBJECT

public:
    CHXSImageView(QWidget* pParent, CHXSDataset* pDataset, const char* pszName = nullptr);
    ~CHXSImageView() override;

    /// Creates the comment editor and the menus; run once by the constructor.
    void InitInstance();
    /// Clears the free-hand drawing state (rubber band, flags, ROI type).
    void initFreeDraw();
    /// Arms free-hand drawing of an ROI of \a nROIType (shape in bits 0 to 3: 1 ellipse,
    /// 2 rectangle, 15 contour); the image window calls it when an ROI tool is picked.
    void startFreeDraw(int nROIType);
    bool isFreeDrawArmed() const { return m_bFreeDraw; }

    // ---- image record ---------------------------------------------------------------------------
    /// Shows another image record (the same pointer does nothing).
    void setImageDetails(CHXSImageDetails* pDetails);
    CHXSImageDetails* getImageDetails() const { return m_pImageDetails; }
    CHXSDataset* getDataset() const { return m_pDataset; }
    double getFOV() const { return m_dFOV; }
    void calculateFOV();
    /// Runs the position read-out again at the last pointer position.
    void callToUpdateImageInfo();
    /// Image position of the seed cross-hair's centre; false while it is hidden.
    bool getAuto1XcYc(double& dX, double& dY);
    /// Rebuild the crop rectangle from the dataset's fractions at its next drawing.
    void updateApplyCropToAll(bool bOn);

    // ---- overrides of the single-image view ------------------------------------------------------
    void refresh() override;
    using CHXSSimpleImageView::getImage;
    void getImage(QImage& image) override;
    void convertImageToObjectCoords(double dX, double dY, double& dOX, double& dOY) override;
    void convertImageToObjectValues(double dX, double dY, double& dOX, double& dOY) override;
    void convertObjectToImageCoords(double dOX, double dOY, double& dX, double& dY, bool bScaled) override;
    void convertObjectToImageValues(double dOX, double dOY, double& dX, double& dY, bool bScaled) override;
    void convertObjectToCmCoords(double dOX, double dOY, double& dCX, double& dCY) override;
    void convertObjectToCmValues(double dOX, double dOY, double& dCX, double& dCY) override;
    void convertCmToObjectCoords(double dCX, double dCY, double& dOX, double& dOY) override;
    void convertCmToObjectValues(double dCX, double dCY, double& dOX, double& dOY) override;
    /// Draws text at a point of the current projection in the view's text colour (transparent
    /// black: the current GL colour) and puts the GL state back.
    void renderText(double x, double y, double z, const QString& str, const QFont& font = QFont(),
                    int listBase = 2000) override;
    void onLayoutChange() override;
    double getCmPerPixel() override;
    void updateDistanceOrCropCoords() override;
    void setupScaleInfo() override;
    int calculateLineProfile(CILLineProfile* pProfile, bool& bChanged) override;
    tag_hxspt getImageData(float x, float y) override;
    void changeMouseCursor(long lCode) override;
    /// Fills the current viewport with the preferred background colour.
    virtual void paintImageInfoBackground();

    // ---- positions, values, calibration ------------------------------------------------------------
    float calculatePixelValue(float x, float y);
    void updateScaleValues(tag_hxspt p);
    int calibrateValues(tag_hxscord line, tag_hxscord* pOut, QString* pUnit);
    /// The reference image of conversions: the shown image, or for overlay and saturation-map
    /// records the dataset's analysis image; null when there is none.
    CILImage* referenceImage();

    // ---- information overlay and colour bar -------------------------------------------------------
    void formatBinningDisplay(QString& strText);
    /// The texts of the colour-bar panel: image kind label, unit lines, image range box lines
    /// ("Image", minimum, maximum) and colour-scale box lines ("Color Scale", minimum, maximum).
    QString imageTypeText();
    QStringList imageUnitTexts();
    QStringList imageMinMaxTexts();
    QStringList colorMinMaxTexts();
    /// Ticks and labels of the colour bar that renderColorBar draws: labels in \a big (small-font
    /// labels marked), ticks as lines, in the bar's projection.
    static void layoutColorBar(CILPalette* pPalette, float x, float y, float fWidth, float fHeight, bool bOneDecimal,
                               const QFont& big, QVector<RenderTextData15>& labels, QVector<tag_hxscord>& ticks);
    /// The source spots of the trans-illumination markers, in luminescent-image pixels.
    QList<QPointF> transIlluminationSpots();
    static void renderColorBar(CILPalette* pPalette, RenderTextWidget* pWidget, float x, float y, float fWidth,
                               float fHeight, bool bOneDecimal);
    static void renderText2(RenderTextWidget* pWidget, double x, double y, double z, const QString& str,
                            const QFont& font, int nListBase);
    using CHXSSimpleImageView::renderText2;

    // ---- colour-map shader ------------------------------------------------------------------------
    bool initShaders();
    /// glewInit in the view's context (once per context).
    void initGlewForContext();
    unsigned int createTexture(CILImage* pImage, tag_eimagetype eKind, bool bFlag);
    /// Rebuilds the colour-table texture (the image window calls it when the colour table changes).
    void updateColorTable();
    void bindShaderParameters(bool bActivate);
    bool areShadersReady() const { return m_bShadersReady; }
    /// Texture names by image kind, and the colour-table texture (for inspection).
    QMap<tag_eimagetype, unsigned int> getTextures() const { return m_mapTextures; }
    unsigned int getColorTableTexture() const { return m_nColorTableTexture; }
    /// Whether the last paint drew the overlay with the colour-map program.
    bool lastPaintUsedShader() const { return m_bLastPaintShader; }

    // ---- seed cross-hair, contour -----------------------------------------------------------------
    void showHideAuto1CrossHair(bool bShow);
    bool isAuto1CrossHairShown() const { return m_bAuto1CrossHair; }
    bool processFreeHandContourROI(double x, double y);
    QList<Coord2d> getContourPoints() const { return m_lstContourPoints; }

    // ---- tags and comments ------------------------------------------------------------------------
    void updateTagValues();
    void getSavedTagInfo();
    void saveTagInfoToDataset();
    QTextEdit* getCommentEditor() const { return m_pCommentEditor; }

    // ---- menus ------------------------------------------------------------------------------------
    void updateROIMenuItems();
    void updateROIMenuItemsForRightClick();
    void updateBkgROIMenuItems();
    void updateSubROIMenuItems();
    QMenu* getViewMenu() const { return m_pViewMenu; }
    QMenu* getROIMenu() const { return m_pROIMenu; }

signals:
    void updateClickPoints(double dX, double dY, bool bMode);
    void updatePosition(SImageAdjust* pImageAdjust);
    void MeasurementAutoROI();
    void disableMeasAutoROI();
    void ClickZoomByRect(bool bOn);
    void distanceValue(HXSCORD* pValue, QString* pUnit);
    void kineticMeasurementAutoROI();
    void updateCropButtonState(bool bOn);

public slots:
    void onTagInsert(QAction* pAction);
    void onROIPopupMenu(QAction* pAction);
    void onBkgROISubMenu(QAction* pAction);
    void onSubROISubMenu(QAction* pAction);
    void onClickCreateAuto1ROI();
    void onEditTag();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void initializeGL() override;
    void paintGL() override;

    // ---- drawing pieces -----------------------------------------------------------------------------
    void renderGLContents();
    void renderDatasetRulers();
    void renderImage();
    void drawImageWithShader();
    void renderCropRect();
    void renderFreeDraw();
    void renderDistanceLine(unsigned int nMode);
    void drawDistancePoints(unsigned int nMode);
    void paintCommentBoxes();
    void renderColorBarPanel();
    void renderImageTypes(float x, float y);
    void renderImageUnits(float x, float y);
    void renderImageMinMax(float x, float y);
    void renderColorMinMax(float x, float y);
    void renderTransIlluminationSource();

    // ---- tool state of the dataset ------------------------------------------------------------------
    bool switchScales() const;
    bool switchGrid() const;
    bool switchColorBar() const;
    bool switchImageMinMax() const;
    bool switchColorMinMax() const;
    bool switchCropBox() const;
    bool switchLineProfile() const;
    bool switchDistance() const;
    bool switchTransIllumMarkers() const;
    bool toolZoomByRect() const;
    bool toolPan() const;
    bool toolPointClick() const;
    void setAutoROIRequest(bool bOn);
    long long autoROIMode() const;
    /// The shown kind with overlay and saturation map turned into the analysis kind.
    tag_eimagetype shownKind() const;

    // ---- tags ---------------------------------------------------------------------------------------
    void setPlainTagTexts(CHXSTag* pTag);
    /// setPlainTagTexts, then the tag sized to its texts; \a tw and \a th get the text's size.
    void setPlainTagTextsAndSize(CHXSTag* pTag, int& tw, int& th);
    void insertTagAtRightClick();
    void insertCommentAtRightClick();
    void removePickedTag();
    void removeAllTagsOfKind(bool bComments);
    void openEditorOnPickedTag();
    void enableTagItems();

    // ---- comment resizing -------------------------------------------------------------------------
    void testTagBorder(int px, int py);
    void resizePickedTag(float dx, float dy);
    void testEditorBorder(int x, int y);
    void resizeEditor(int x, int y);

    // ---- menus --------------------------------------------------------------------------------------
    void buildMenus();
    void prepareViewMenu(QMouseEvent* pEvent, const tag_hxspt& pressView);
    void convertSelectedROIToCrop();
    void convertCropToSubjectROI();
    void storeCropInDataset();

    // ---- calls into the ROI manager (the manager's mouse, key and drawing operations) -------------
    /// What the menus need to know of the dataset's ROIs.
    struct RoiMenuState {
        int nCount = 0;
        bool bClipboard = false;
        int nCopied = 0;
        bool bRotation = false;
        bool bPositionLocked = false;
        bool bSizeLocked = false;
        bool bSelectedTagsVisible = true;
        bool bAllTagsVisible = true;
        bool bApplyToSequence = false;
        bool bSubjectSelected = false;
        bool bContourSelected = false;
        bool bMeasurementSelected = false;
        bool bMirrorSelected = false;
        bool bSorted = true;
        bool bSequenceSorted = true;
        QStringList lstBkgNames;
        QStringList lstSubjectNames;
        CROIBase* pSelected = nullptr;
    };
    /// The ROI commands of the menus.
    enum RoiCommand {
        RoiResize, RoiRotate, RoiCopy, RoiCopyAll, RoiCopyToSequence, RoiCopyAllToSequence, RoiPaste, RoiDuplicate,
        RoiSetBackground, RoiSetSubject, RoiToggleSelectedTags, RoiToggleAllTags, RoiDelete, RoiDeleteAll,
        RoiProperties, RoiLockPosition, RoiLockSize, RoiSort, RoiSortInSequence
    };
    RoiMenuState roiMenuState();
    void roiCommand(RoiCommand eCommand, const QString& strArgument = QString());
    void roiDraw(long nOption);
    bool roiLeftMouseDown(double x, double y, bool bShift);
    bool roiLeftMouseMove(double x, double y, int& nCursorSet);
    bool roiLeftMouseUp(double x, double y);
    bool roiLeftDoubleClick(double x, double y);
    bool roiRightMouseDown(double x, double y);
    bool roiKeyPress(const QString& strDirection);
    void roiRemoveSelected();
    void roiCreateCircleRect(int nType, double x1, double y1, double x2, double y2);
    void roiCreateContour(int nType, const QList<Coord2d>& points);
    void roiZoomFactorChanged();

    // ---- members -------------------------------------------------------------------------------------
    CHXSDataset* m_pDataset = nullptr;
    CHXSImageDetails* m_pImageDetails = nullptr;
    double m_dFOV = 0.0;
    QTextEdit* m_pCommentEditor = nullptr;
    QCursor m_oEyedropperCursor;
    int m_nUnitTextWidth = 0;

    // colour-map shader
    CGLProgram* m_pShaderProgram = nullptr;
    bool m_bShadersReady = false;
    bool m_bShaderFailed = false;     ///< the program cannot be built: stop trying
    bool m_bTexturesStale = true;     ///< rebuild the image textures at the next paint
    bool m_bLastPaintShader = false;
    bool m_bGlewReady = false;
    QMap<tag_eimagetype, unsigned int> m_mapTextures;
    QMap<tag_eimagetype, QSize> m_mapTextureSizes; ///< pixels of each image texture
    std::vector<unsigned char> m_vecUploadBuffer;  ///< encoded pixels of the last upload
    unsigned int m_nColorTableTexture = 0;
    const CILImage* m_pTexturedForeground = nullptr;
    const CILImage* m_pTexturedBackground = nullptr;
    QSize m_oTexturedForegroundSize;
    QSize m_oTexturedBackgroundSize;
    QByteArray m_oUploadedTable;      ///< the colour entries in the table texture (RGB)
    double m_dEncodedMin = 0.0;       ///< the foreground range that the texture encodes
    double m_dEncodedMax = 0.0;

    // free drawing and interaction
    bool m_bFreeDraw = false;
    bool m_bFreeDrawStarted = false;
    int m_nFreeDrawROIType = 0;
    double m_dFreeDrawX1 = 0.0, m_dFreeDrawY1 = 0.0, m_dFreeDrawX2 = 0.0, m_dFreeDrawY2 = 0.0;
    QList<Coord2d> m_lstContourPoints;
    bool m_bAuto1CrossHair = false;
    bool m_bAuto1CreatePressed = false;
    bool m_bAuto1DonePressed = false;
    bool m_bPointClickMode = false;
    bool m_bTagPressed = false;
    int m_nPressedTag = 0;
    float m_fDistanceAnchorX = 0.0f, m_fDistanceAnchorY = 0.0f;
    tag_hxspt m_lastReadoutPos;
    bool m_bCommentInsert = false;
    int m_nEditedTag = 0;             ///< the tag the open editor commits to (0: the picked tag)

    // comment resizing
    bool m_bOverTagBorder = false, m_bTagResizing = false;
    bool m_bTagEdgeWidth = false, m_bTagEdgeHeight = false, m_bTagEdgeMoveX = false, m_bTagEdgeMoveY = false;
    bool m_bOverEditorBorder = false, m_bEditorResizing = false;
    bool m_bEditorEdgeWidth = false, m_bEditorEdgeHeight = false, m_bEditorEdgeMoveX = false,
         m_bEditorEdgeMoveY = false;
    int m_nEditorLastX = 0, m_nEditorLastY = 0;

    // menus
    QMenu* m_pViewMenu = nullptr;
    QMenu* m_pROIMenu = nullptr;
    QMenu* m_pBkgSubMenu = nullptr;
    QMenu* m_pSubSubMenu = nullptr;
    QAction* m_pInsertTagItem = nullptr;
    QAction* m_pInsertCommentItem = nullptr;
    QAction* m_pRemoveTagItem = nullptr;
    QAction* m_pRemoveCommentItem = nullptr;
    QAction* m_pRemoveAllTagsItem = nullptr;
    QAction* m_pRemoveAllCommentsItem = nullptr;
    QAction* m_pCopyAllROIsItem = nullptr;
    QAction* m_pCopyAllROIsToSeqItem = nullptr;
    QAction* m_pPasteROIItem = nullptr;
    QAction* m_pHideROITagsItem = nullptr;
    QAction* m_pDeleteAllROIsItem = nullptr;
    QAction* m_pSortROIsItem = nullptr;
    QAction* m_pSortROIsInSeqItem = nullptr;
    QAction* m_pZoomAreaItem = nullptr;
    QAction* m_pZoomInItem = nullptr;
    QAction* m_pZoomOutItem = nullptr;
    QAction* m_pResetZoomItem = nullptr;
    QAction* m_pApplyCropItem = nullptr;
    QAction* m_pClearCropItem = nullptr;
    QAction* m_pConvertCropItem = nullptr;
    QAction* m_pMessageItem = nullptr;
    QAction* m_pResizeItem = nullptr;
    QAction* m_pRotateItem = nullptr;
    QAction* m_pCopyROIItem = nullptr;
    QAction* m_pCopyROIToSeqItem = nullptr;
    QAction* m_pROIPasteItem = nullptr;
    QAction* m_pDuplicateROIItem = nullptr;
    QAction* m_pConvertToCropItem = nullptr;
    QAction* m_pBkgNoneItem = nullptr;
    QAction* m_pBkgSubMenuItem = nullptr;
    QAction* m_pBkgSeparator = nullptr;
    QAction* m_pSubNoneItem = nullptr;
    QAction* m_pSubSubMenuItem = nullptr;
    QAction* m_pSubSeparator = nullptr;
    QAction* m_pHideROITagItem = nullptr;
    QAction* m_pDeleteROIItem = nullptr;
    QAction* m_pPropertiesItem = nullptr;
    QAction* m_pLockPositionItem = nullptr;
    QAction* m_pLockSizeItem = nullptr;
    QList<QAction*> m_lstBkgItems;
    QList<QAction*> m_lstSubItems;
};
