#pragma once
/// \brief The view of the data adjustment dialog (`ActiveImageview`) and its point-source form.
///
/// Shows the images the user opened the adjustment for with their thresholds and moves the
/// threshold of every image as a fraction of its maximum (slider: thousandths, spin box:
/// percent), editing the thumbnail view's tables in place through pointers; the dialog keeps
/// `m_oThresholdBackup` to undo on Cancel. With exactly one image it draws it in a centred
/// square on which the user paints a mask:
///
/// - drawn mask (`m_pFreeDrawImage`): 8-bit, 0 unmarked, 1..7 the pen colour index; a left drag
///   paints a disc or square brush, a right click in draw mode fills the 4-connected region at
///   or above the threshold;
/// - photo mask (`m_pPhotoMask`): non-zero on the subject; limits what the brush marks and blanks
///   the image outside the subject on screen only.
///
/// A palette connects `_updateWaveLengthListView` to learn the new dynamic ranges on OK, and its
/// `_SignalInterfaceLoadedMask(CILImage&)` to `loadSaveMask` to restore a saved mask.

#include "hxanalysis_export.h"
#include "hxanalysis/preview/AnalysisData.h"

#include "hxcore/views/HXSMultiImageView.h"

#include "hximage/ILTypes.h"

#include <QHash>
#include <QPointer>
#include <QString>

class CHXSSequenceDataset;
class QCursor;

/// The seven pen colours (red, green, blue) of the mask, colour index i + 1 at row i.
HXANALYSIS_EXPORT extern const unsigned char FreeDraw_ColorTable[7][3];
HXANALYSIS_EXPORT extern const char* const FreeDraw_COLOR_NAME[7];
/// The copy of the pen colours the mask display reads (filled when a data preview is set up).
HXANALYSIS_EXPORT extern unsigned char FreeDraw_local_ColorTable[7][3];

class HXANALYSIS_EXPORT ActiveImageview : public CHXSMultiImageView {
    Q_OBJECT

public:
    enum DrawMode { DRAW = 0, ERASE = 1, NONE = 2 };

    explicit ActiveImageview(QWidget* pParent = nullptr, const char* pszName = nullptr);
    ~ActiveImageview() override;

    /// The smallest and largest thumbnail ranges: 40 for a thumbnail without image, 49 for
    /// missing camera values of a luminescence image.
    virtual int getAggregateMinMax(float* pfMin, float* pfMax, recontype eType);
    /// Shows every image from \a fThreshold (negative: its automatic minimum, which becomes its
    /// threshold) and tells the dialog's controls; 72 once the sequence is gone.
    virtual int doAutoLuminescentMinMax(float fThreshold, recontype eType);
    virtual void generateUserCursors();
    virtual void destoryUserCursors();

    void doOverlay(tagSThumbnailImage* pRecord, float fFraction) override;
    void onLayoutChange() override;

    /// Enters \a pRecord under \a nKey (emptying the set first with \a bClear).
    void addCurrentImageSet(ImageData* pRecord, int nKey, bool bClear);
    /// Writes maximum ÷ threshold into every record and emits `_updateWaveLengthListView`.
    void updateDynamicRangeOnPalette();
    /// The image pixel under a window point (y from the bottom); -1, -1 outside the image.
    void getImagePixel(int x, int y, int& nColumn, int& nRow);
    void transformPoints(float x, float y, double& dObjectX, double& dObjectY);
    void createGlOrtho(float fLeft, float fRight, float fBottom, float fTop);
    void createGlViewport(int x, int y, int nWidth, int nHeight);

    /// Makes the drawn mask when there is none (false when the first thumbnail record is null).
    bool generateFreeDrawImage();
    /// Deletes the drawn mask.
    void resetFreeDrawImage();
    /// Stores an 8-bit copy of \a pMask as the photo mask (null clears it).
    void setPhotoMask(CILImage* pMask);
    /// Paints one brush at image pixel (column, row) of the mask, as a stroke does.
    void paintBrushAt(int nColumn, int nRow);
    /// Fills the region at image pixel (column, row), as a right click in draw mode does.
    void fillRegionAt(int nColumn, int nRow);
    /// The blend fraction of the sequence's image-adjust settings.
    float blendFraction() const;
    QList<tagSThumbnailImage*> thumbnails() const { return m_lstThumbnails; }

    QPointer<CHXSSequenceDataset> m_pSeqDataset;
    QHash<int, ImageData*> m_oCurrentImageSet;
    bool m_bSingleImage = false;
    float m_fMarginX = 2.0f;
    float m_fMarginY = 2.0f;
    float m_oImageRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fImageSide = 0.0f;
    float m_fMaskOpacity = 0.5f;
    CILImage* m_pFreeDrawImage = nullptr;
    CILImage* m_pPhotoMask = nullptr;
    QHash<QString, CILImage*>* m_pRadianceImages = nullptr;
    QHash<QString, CILImage*>* m_pLumnImages = nullptr;
    bool m_bLeftButtonDown = false;
    int m_nPenSize = 5;
    int m_nPenColor = 1;
    int m_nDrawShape = 0;
    DrawMode m_eDrawMode = DRAW;
    QHash<int, QCursor*> m_oUserCursors;
    tag_edisplayunit m_eDisplayUnit = HXS_UNIT_RADIANCE;
    bool m_bMedianFilter = false;
    QHash<QString, float>* m_pSaveThreshold = nullptr;
    QHash<QString, float>* m_pSaveMin = nullptr;
    QHash<QString, float>* m_pSaveMax = nullptr;
    QHash<QString, float> m_oThresholdBackup;

signals:
    void _updateValueSlider(int nValue);
    void _updateValueSlider(double dValue);
    void _updateMinCounts(int nCounts);
    void _updateRadianceImageValueSlider(int nValue);
    void _updateRadianceImageValueSlider(double dValue);
    void _updateWaveLengthListView(QHash<int, ImageData*>& oRecords);
    void _SignalNeedChangeRadianceImgThreshold(bool bRadiance);

public slots:
    virtual void onValueChangeMinSpinBox(int nValue);
    virtual void onValueChangeMinSpinBox(double dValue);
    void onValueChangeRadianceMinSpinBox(int nValue);
    void onValueChangeRadianceMinSpinBox(double dValue);
    void onSetCursorType(int nType);
    void onSetPenSize(int nIndex);
    void onSetPenColor(int nIndex);
    void onSetDrawShape(int nShape);
    void onSetMaskOpacity(float fOpacity);
    void resetFreeDrawImge();
    void loadSaveMask(CILImage& oMask);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    virtual void mouseHandleFunction(QMouseEvent* pEvent);

    /// One threshold move: \a dFraction of each maximum; \a bRadiance for the radiance mask.
    void applyThresholdFraction(double dFraction, bool bRadiance, bool bWaitCursor);
    /// The maximum counts value of the single thumbnail's image (0 when none).
    double singleImageCounts();
    /// Resamples \a oMask to (w, h): down when smaller in both, up when larger in both.
    static void resampleLike(CILImage& oMask, long nWidth, long nHeight);
    /// Maps a mouse position to a mask pixel (false when none or no mask).
    bool maskPixelAt(const QPoint& oPos, int& nColumn, int& nRow);
    /// Brings the drawn mask to the shown image's size before painting.
    void prepareMaskForImage();

    float m_afOrtho[4] = {0.0f, 1.0f, 0.0f, 1.0f}; ///< left, right, bottom, top of the last projection
    int m_anViewport[4] = {0, 0, 1, 1};            ///< x, y, width, height of the last viewport
};

/// The adjustment view of the point-source preview (transmission images).
class HXANALYSIS_EXPORT ActiveImageviewPSF : public ActiveImageview {
    Q_OBJECT

public:
    explicit ActiveImageviewPSF(QWidget* pParent = nullptr, const char* pszName = nullptr);

    int getAggregateMinMax(float* pfMin, float* pfMax, recontype eType) override;
    int doAutoLuminescentMinMax(float fValue, recontype eType) override;

public slots:
    void onValueChangeMinSpinBox(int nValue) override;
    void onValueChangeMinSpinBox(double dValue) override;

private:
    void psfThreshold(double dFraction, bool bFromSlider, int nSlider);
};
