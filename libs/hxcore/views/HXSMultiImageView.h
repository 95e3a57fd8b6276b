#pragma once
/// \brief An OpenGL view that shows many images at once as thumbnails.
///
/// `CHXSMultiImageView` keeps an ordered list of thumbnail records (an image, optionally the
/// dataset it shows), lays them out in the default arrangement, a grid or a film strip, and holds
/// the view-wide state its owner drives: the selection, the current thumbnail, the sort order,
/// display settings of the images (range, brightness, gamma, colour table, overlay blending),
/// colour bars (`SColorbar`), text tags (`CHXSTextTag`) and information labels. It owns the
/// records and, where a record says so, their images; colour bars and text tags belong to the
/// owner. The layouts and drawing passes are in the layout source file, the texts drawn inside a
/// thumbnail in the annotations source file. GUI thread only.

#include "hxcore_export.h"

#include "hxformats/common/HXSTypes.h"
#include "hxcore/dataset/HXSToolInfo.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QOpenGLWidget>
#include <QSize>
#include <QStringList>

class CHXSDataset;
class CHXSPaletteRenderer;
class CHXSTextTag;
class CILImage;
class CILPalette;
class CPLSection;
class QScrollBar;
class GLUquadric;

/// One thumbnail: the picture drawn, whether the view deletes it, the dataset it shows.
typedef struct tagSThumbnailImage {
    CILImage* pImage = nullptr;       ///< for an overlay a CHXSOverlayImage
    bool bOwnsImage = false;          ///< the view deletes the image (for an overlay copy also its sources)
    CHXSDataset* pDataset = nullptr;  ///< not owned; null for plain images
    tag_eimagetype eImageType = HXS_IMAGE_BLEMISH; ///< 13 for an overlay; a neutral kind for plain images
    QString strLabel;
    int nTextColor = 0;               ///< non-zero: white texts without backdrop
    tag_hxscord roiSpace{0.0f, 362.0f, 362.0f, 0.0f};
    tag_hxscord roiViewport;          ///< window pixels (origin bottom-left) of the ROI drawing
} tagSThumbnailImage;

/// A colour bar drawn beside the thumbnails (made and owned by the owner).
typedef struct tagSColorbar {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f; ///< object units of the view
    CILPalette* pPalette = nullptr;
    bool bVisible = true;
} SColorbar;

class HXCORE_EXPORT CHXSMultiImageView : public QOpenGLWidget {
    Q_OBJECT

public:
    enum EIMAGELAYOUT { LAYOUT_DEFAULT = 0, LAYOUT_GRID = 1, LAYOUT_FILMSTRIP = 2, LAYOUT_ROW = 3, LAYOUT_COLUMN = 4 };

    explicit CHXSMultiImageView(QWidget* pParent = nullptr, const char* pszName = nullptr);
    ~CHXSMultiImageView() override;

    // ---- virtual operations added by the view, in their fixed order -----------------------------
    virtual void doOverlay(tagSThumbnailImage* pRecord, float fFraction);
    virtual void onLayoutChange();
    virtual void updateImageUnits(tag_edisplayunit eUnit);
    virtual void renderImageUnits();
    virtual void deselectThumbnails();
    virtual void renderText(double x, double y, double z, const QString& str, const QFont& font = QFont(),
                            int listBase = 2000);

    // ---- records ----------------------------------------------------------------------------------
    tagSThumbnailImage* addThumbnailImage(CHXSDataset* pDataset, tag_eimagetype eType);
    CILImage* getCopyOfOverlayThumbnailImge(CHXSDataset* pDataset, tag_eimagetype& eType);
    void addImage(CILImage* pImage, bool bOwnsImage, QString strLabel, int nTextColor);
    bool setImageAt(CILImage* pImage, bool bOwnsImage, int nIndex, QString strLabel, int nTextColor);
    bool setImageLabel(int nIndex, QString strLabel);
    bool setImageTextColor(int nIndex, int nColor);
    bool setImageDataset(int nIndex, CHXSDataset* pDataset);
    bool setImageType(int nIndex, tag_eimagetype eType);
    bool removeImage(CILImage* pImage);
    bool removeImage(int nIndex);
    bool removeThumbnailImage(CHXSDataset* pDataset);
    void removeAllImages();
    void swapThumbnails(int nFrom, int nTo);
    int getImageCount() const { return m_lstThumbnails.count(); }
    tagSThumbnailImage* getThumbnailImage(int nIndex) const;
    tagSThumbnailImage* getThumbnailImage(CHXSDataset* pDataset) const;
    bool isPhotographicImagePresent() const;

    // ---- layout -------------------------------------------------------------------------------------
    void setLayout(EIMAGELAYOUT eLayout);
    EIMAGELAYOUT getLayout() const { return m_eLayout; }
    void setResizeFlag(bool bResized) { m_bResized = bResized; }
    void setHideColorBar(bool bHide);
    void calculateImageWidthAndHeight();
    void calculateRowsAndCols();
    void onLayoutChange_Default();
    int imageIndexAtPosition(int x, int y);
    int getRows() const { return m_nRows; }
    int getColumns() const { return m_nCols; }
    int getFirstVisible() const { return m_nFirstVisible; }
    int getVisibleCount() const { return m_nVisibleCount; }
    QScrollBar* getScrollBar() const { return m_pScrollBar; }
    bool isColorBarShown() const { return m_bColorBarShown; }
    tag_hxscord getColorBarArea() const { return m_colorBarArea; }
    /// x0, y0, width, height of the thumbnail grid in object units.
    tag_hxscord getGridArea() const { return m_gridArea; }
    /// left, top, width, height of the orthographic range in object units (y downwards).
    tag_hxscord getObjectExtent() const { return m_objectExtent; }
    int getWindowWidth() const { return m_nWinWidth; }
    int getWindowHeight() const { return m_nWinHeight; }

    // ---- selection and order ------------------------------------------------------------------------
    void selectThumbnail(QString strName, bool bAdd);
    bool isSelected(QString strName) const;
    void deselectThumbnail(QString strName);
    QStringList getSelectedThumbnail();
    void setCurrentName(const QString& strName) { m_strCurrentName = strName; }
    QString getCurrentName() const { return m_strCurrentName; }
    void setSortedDatasetList(QStringList lstNames);
    int getImageIndexFromSortedList(int nPosition) const;
    QString getSortType() const { return m_strSortType; }
    void updateHScrollBarSliderPosition(int nPosition, bool bForward);

    // ---- display settings ---------------------------------------------------------------------------
    void setMinMax(tagSThumbnailImage* pRecord, float fMin, float fMax);
    void applyMinMax(float fMin, float fMax);
    void setBrightness(tagSThumbnailImage* pRecord, int nPercent);
    void setBrightness(int nPercent);
    void setGamma(tagSThumbnailImage* pRecord, float fGamma);
    void setGamma(float fGamma);
    void setReversed(tagSThumbnailImage* pRecord, bool bReversed);
    void setReversed(bool bReversed);
    void setLogScale(tagSThumbnailImage* pRecord, bool bLog);
    void setLogScale(bool bLog);
    void setColorTable(tagSThumbnailImage* pRecord, int nTable);
    void setColorTable(int nTable);
    void doOverlayForAll(SImageAdjust* pAdjust, bool bProgress);
    static void findMinMax(float* pLows, float* pHighs, int nCount, float& fMin, float& fMax);
    /// Whether two palettes map every value to the same colour with the same settings (the view
    /// keeps an image's display buffer when a setting gives it an equal palette).
    static bool palettesDrawAlike(const CILPalette& a, const CILPalette& b);

    // ---- colour bars, units, texts -------------------------------------------------------------------
    void addColorbar(SColorbar* pBar) { m_lstColorbars.append(pBar); }
    bool removeColorbar(int nIndex);
    QList<SColorbar*> getColorbars() const { return m_lstColorbars; }
    void updateColorBar(float fMin, float fMax, tag_edisplayunit eUnit);
    QList<CHXSTextTag*>& textTags() { return m_lstTextTags; }
    void setImageInfoLabels(QStringList lstKeys) { m_lstInfoKeys = lstKeys; }
    void setDisplayImageInfoLabels(bool bShow) { m_bShowInfoLabels = bShow; }
    void updateFontSize();
    QFont getLabelFont() const { return m_oFont; }

    // ---- display flags the owner sets --------------------------------------------------------------
    bool m_bStretchImages = true;
    bool m_bShowMinMax = false;
    bool m_bShowLabels = false;
    bool m_bDrawCrop = false;
    bool m_bIntegerRange = false;
    bool m_bExponentRange = true;
    bool m_bDrawTextTags = true;
    int m_nColorBarWidth = 120;

    // ---- captures ------------------------------------------------------------------------------------
    void getImage(QImage& image);
    void getImageByWindowId(QImage& image);
    void getImageByRender(QImage& image, QString strViewName);
    /// The picture a thumbnail view stores while \a pRepainted is repainted: the class-wide
    /// capture request is set, \a pRepainted is updated, pending events run and it is resized one
    /// pixel wider and taller and back; the next thumbnail view that paints stores its picture
    /// ("widget_image" in the pixmap cache). A grab of \a pRepainted when no view painted, or
    /// for the view name "Auto Unmix" (case ignored). \a pRepainted may be any widget that holds
    /// a thumbnail view, the view itself included.
    static QImage imageByRender(QWidget* pRepainted, const QString& strViewName);

    // ---- coordinates and GL state --------------------------------------------------------------------
    void convertWindowToObjectCoords(int x, int y, double& dOX, double& dOY) const;
    void convertObjectToWindowCoords(double dOX, double dOY, int& x, int& y) const;
    void convertWindowToObjectSize(int w, int h, double& dW, double& dH) const;
    void convertWindowToObjectWidth(int w, double& dW);
    void convertWindowToObjectHeight(int h, double& dH);
    void convertObjectToWindowSize(double dW, double dH, int& w, int& h) const;
    void convertObjectToWindowWidth(double dW, int& w);
    void convertObjectToWindowHeight(double dH, int& h);
    void createGlOrtho(float fLeft, float fRight, float fBottom, float fTop);
    void createGlViewport(int x, int y, int w, int h);
    bool project(double x, double y, double z, const double* pModel, const double* pProj, const int* pViewport,
                 double* pWX, double* pWY, double* pWZ);
    void transformPoint(double* pOut, const double* pMatrix, const double* pIn);
    GLUquadric* getQuadricObject() const { return m_pQuadric; }

    // ---- annotations ---------------------------------------------------------------------------------
    void formatDisplayLabel(CPLSection* pSection, QString& strKeyLine, tag_eimagetype eType);
    static void formatQRTAngleValue(QString& strValue);
    static QStringList wrapText(QFont font, QString strText, QSize size);
    void renderTransIlluminationSource(CHXSDataset* pDataset, float x, float y, int nUnused, int nSize);
    /// The label of a record's display range line ("Min= ..." or "Max= ...").
    QString rangeText(double dValue) const;

public slots:
    void onSliderMove(int nValue);
    void onSortTypeChanged(QString strType);
    void onSignalUpdatePreference();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;

    /// Draws the thumbnails in the current layout (the body of paintGL, without serving a capture).
    void paintThumbnails();
    /// Serves a pending capture request with the picture just drawn: the widget rendered into the
    /// process-wide pixmap cache as "widget_image".
    void servePendingCapture();
    void defaultPaintGL();
    void paintBackground();
    void drawCropRect();
    void drawCropPoints(unsigned int nMode);
    /// The records in the drawn order (sorted by time stamp or user, else insertion order).
    QList<tagSThumbnailImage*> drawnOrder() const;
    /// Frees a record and exactly what it owns.
    void freeRecord(tagSThumbnailImage* pRecord);
    /// Draws the ROIs and crop rectangle of a dataset's thumbnail in its viewport (window pixels).
    void drawThumbnailROIs(tagSThumbnailImage* pRecord, const tag_hxscord& viewport, bool bCrop);
    /// The texts inside a thumbnail (labels, warning, information lines, range).
    void drawCellAnnotations(tagSThumbnailImage* pRecord, float x, float y, int pw, int ph);
    void drawStripAnnotations(tagSThumbnailImage* pRecord, float x, float ys, float tw, float th);
    /// The "Min= " and "Max= " lines of a strip thumbnail or of the large picture (box of width
    /// \a tw from (x, ys)), right-aligned above its bottom edge.
    void drawStripRange(tagSThumbnailImage* pRecord, float x, float ys, float tw);
    void drawLargeAnnotations(tagSThumbnailImage* pRecord, float bx, float by, float S);
    QStringList infoLines(tagSThumbnailImage* pRecord);
    QString saturationWarning(tagSThumbnailImage* pRecord) const;
    void relayout();

    friend class CHXSGridLayout;
    friend class CHXSFilmStripLayout;

    /// A capture of the widget is wanted by the next paint of any thumbnail view.
    static bool m_bCaptureWidget;

    QList<tagSThumbnailImage*> m_lstThumbnails;
    QList<tagSThumbnailImage*> m_lstSortedThumbnails;
    QList<SColorbar*> m_lstColorbars;
    CHXSPaletteRenderer* m_pPaletteRenderer = nullptr;
    QList<CHXSTextTag*> m_lstTextTags;
    QStringList m_lstSelection;
    QString m_strCurrentName;
    QString m_strSortType = QStringLiteral("Default");
    QStringList m_lstSortedNames;
    EIMAGELAYOUT m_eLayout = LAYOUT_DEFAULT;
    tag_hxscord m_colorBarArea;
    tag_hxscord m_gridArea;
    tag_hxscord m_objectExtent;
    GLUquadric* m_pQuadric = nullptr;
    int m_nWinWidth = 300;
    int m_nWinHeight = 300;
    int m_nRows = 1;
    int m_nCols = 1;
    int m_nMargin = 1;
    int m_nCellWidth = 102;
    int m_nCellHeight = 102;
    int m_nMaxImageHeight = 1;
    int m_nMaxImageWidth = 1;
    float m_fBoxWidth = 100.0f;
    float m_fBoxHeight = 100.0f;
    bool m_bShowInfoLabels = false;
    QStringList m_lstInfoKeys;
    bool m_bColorBarShown = true;
    QFont m_oFont;
    QFontMetrics m_oFontMetrics;
    tag_hxscord m_cropRect;
    bool m_bHideColorBar = true;
    bool m_bControlHeld = false;
    bool m_bResized = false;
    bool m_bLayoutDirty = false;
    bool m_bDefaultPass = false; ///< the grid pass draws for the default arrangement
    QScrollBar* m_pScrollBar = nullptr;
    int m_nFirstVisible = 1;
    int m_nVisibleCount = 1;
};

/// The grid arrangement: the default table fitted into the window, which adds columns or rows
/// when the window grows.
class HXCORE_EXPORT CHXSGridLayout {
public:
    void onLayoutChange(CHXSMultiImageView* pView);
    void paintGL(CHXSMultiImageView* pView);
    void createGlOrtho(float fLeft, float fRight, float fBottom, float fTop);
    void createGlViewport(int x, int y, int w, int h);
};

/// The film strip: a scrollable row of small thumbnails along the bottom and one large image above.
class HXCORE_EXPORT CHXSFilmStripLayout {
public:
    void onLayoutChange(CHXSMultiImageView* pView);
    void paintGL(CHXSMultiImageView* pView);
    void createGlOrtho(float fLeft, float fRight, float fBottom, float fTop);
    void createGlViewport(int x, int y, int w, int h);

private:
    float m_fLargeX = 0.0f, m_fLargeY = 0.0f, m_fLargeW = 0.0f, m_fLargeH = 0.0f;
    double m_dThumbWidth = 100.0, m_dThumbHeight = 100.0;
    int m_nUnused = 1;
    bool m_bColorBar = true;
};
