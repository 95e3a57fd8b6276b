#pragma once
/// \brief The browser's multi-result view (`CLongitudinalStudyBrowserView`): every loaded result
/// in its own tile, at most four per row, its surface (optionally coloured by a photon density
/// map), its source voxels and its name; one colour bar per result kind at the right.
///
/// Hovering makes the result under the pointer the active one, a press selects it (a right press
/// opens its "Remove" menu). In voxel-selection mode a drag draws a rectangle whose voxels are
/// picked through the OpenGL selection buffer in the active result and, at the same place, in
/// every other result; a Control drag changes the active result alone. The corners of the active
/// rectangle are handles (301 upper left, 302 upper right, 303 lower right, 304 lower left) that
/// reshape it. GUI thread only; every GL call outside paintGL makes the context current first.

#include "rules/LongStudyRules.h"

#include "hxanalysis/pdmap/CDLView.h"
#include "hxcore/scene3d/3DMath.h"
#include "hximage/CILPalette.h"

#include <QList>
#include <QStringList>

class QMenu;

class CLongitudinalStudyBrowserView : public CDLView {
    Q_OBJECT

public:
    explicit CLongitudinalStudyBrowserView(QWidget* pParent = nullptr);
    ~CLongitudinalStudyBrowserView() override;

    /// Adds a copy of \a oResult: a BTOM result before the first QTOM one, a QTOM result at the end.
    void setAnalysisParms(sAnalysisBase& oResult);
    QList<sAnalysisBase>& getAnalysisParams() { return m_oAnalysisParams; }
    QStringList& getLoadedResult() { return m_oLoadedResults; }
    QStringList& getSelectedList() { return m_oSelectedList; }
    QString& getHighListedResult() { return m_strHighListedResult; }
    void clear3DView();
    bool containsBTOMResults() const { return m_bHasBTOMResults; }
    bool containsQTOMResults() const { return m_bHasQTOMResults; }
    CILPalette* getBTOMColorPalette() { return &m_oBTOMColorPalette; }
    CILPalette* getQTOMColorPalette() { return &m_oQTOMColorPalette; }
    void setBTOMUnit(const QString& strUnit) { m_strBTOMUnit = strUnit; }
    void setQTOMUnit(const QString& strUnit) { m_strQTOMUnit = strUnit; }
    QString btomUnit() const { return m_strBTOMUnit; }
    QString qtomUnit() const { return m_strQTOMUnit; }
    void setMeshOpacity(float fOpacity) { m_fMeshOpacity = fOpacity; }
    float meshOpacity() const { return m_fMeshOpacity; }
    void setColorPaletteModified(bool bModified) { m_bColorPaletteModified = bModified; }
    void getAggregateMinMax(float* pBMin, float* pBMax, float* pQMin, float* pQMax) const;
    void getMinMax(float* pBMin, float* pBMax, float* pQMin, float* pQMax) const;
    void setCurrentMinMax(float fBMin, float fBMax, float fQMin, float fQMax);
    void setCustomRange(float fBMin, float fBMax, float fQMin, float fQMax);
    void updateAggregateMinMax();
    /// When the results changed since the last paint: the current range becomes their aggregate.
    void syncChangedRange();
    /// Colours the surface of the result (sequence, name; case ignored) with its map \a strKey.
    void applyPhotonDensityMap(const QString& strSequenceID, const QString& strResult, const QString& strKey);
    void setupViewForResult(int nIndex);

    // Selection.
    void onSelectVoxelS(bool bOn);
    void setSelectVoxel(bool bOn) { m_bSelectVoxel = bOn; }
    bool isSelectVoxel() const { return m_bSelectVoxel; }
    void clearVoxelSelection(bool bActiveOnly);
    void updateVoxelSelections();
    bool doVoxelSelection(float x1, float y1, float x2, float y2, bool bActiveOnly);
    bool doVoxelSelection(float x1, float y1, float x2, float y2, int nResult);
    void processVoxelSelection(const QList<long>& lstNames, int nResult);
    void updateSelectToolPosition(float x1, float y1, float x2, float y2, bool bActiveOnly);
    int doSelection(QMouseEvent* pEvent);
    virtual void changeMouseCursor(long nHandle);

    void getActiveViewParams(int& x, int& y, int& w, int& h) const;
    int activeResult() const { return m_iActiveResult; }
    int getGLWidth() const { return m_nGLWidth; }
    int getGLHeight() const { return m_nGLHeight; }
    /// The tile layout of the current results and size; tile \a i in GL pixels (y upwards).
    HXLongStudy::STileLayout layout() const;
    QRect tileRectGL(int i) const;
    /// The fitted viewport of tile \a i in GL pixels.
    QRect fittedRectGL(int i) const;
    QImage getPrintImage();

public slots:
    void onClickRemoveAction();
    void onClickRemoveSelectedAction();
    void onStateChangeDisplaySurfaceCB(bool bOn);
    void onStateChangePhotonDensityMapCB(int nState);
    void onStateChangeDisplayVoxels(bool bOn);

signals:
    void upadteAnlysisParameters(QString strSequenceID, QString strResult);
    void updateWavelengthCombo(QString strSequenceID, QString strResult);
    void updatePlotTab();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void initializeGL() override;
    void resizeGL(int nWidth, int nHeight) override;
    void paintGL() override;

private:
    void setupTileView(const QRect& oTile);
    /// Applies a changed aggregate or custom range to the result palettes.
    void applyChangedRange();
    void renderResultNames();
    void renderAnalysisResult();
    void renderColorBar();
    void drawMeasurePoints(int nResult, unsigned int nMode);
    void meshBox(sAnalysisBase& oResult, Coord3d& oMin, Coord3d& oMax);
    void unionBox();
    void removeResultAt(int nIndex);
    /// The window point of the ortho point (x, y) in the current viewport and matrices.
    void project(double x, double y, double& wx, double& wy) const;
    void unproject(double wx, double wy, double& x, double& y) const;
    /// The picking projection over the box; its depth range is widened so that a flat surface
    /// (a box without depth) still gives a valid projection holding every voxel.
    void pickOrtho();

    QList<sAnalysisBase> m_oAnalysisParams;
    QStringList m_oLoadedResults;
    QStringList m_oSelectedList;
    QString m_strHighListedResult;
    QMenu* m_pRemoveMenu = nullptr;
    int m_iRemoveIndex = -1;
    float m_fMeshOpacity = 0.5f;
    bool m_bSelectVoxel = false;
    bool m_bDisplaySurface = true;
    bool m_bDisplayVoxels = true;
    bool m_bDisplayPhotonDensityMap = true;
    int m_iActiveResult = -1;
    int m_sActiveViewRect[4] = {0, 0, 0, 0};
    bool m_bDragging = false;
    bool m_bDragMoved = false;
    Coord3d m_oSelectStart{0.0, 0.0, 0.0};
    Coord3d m_oSelectEnd{0.0, 0.0, 0.0};
    bool m_bHasBTOMResults = false;
    bool m_bHasQTOMResults = false;
    float m_fBTOMMin = -1.0f, m_fBTOMMax = -1.0f, m_fQTOMMin = -1.0f, m_fQTOMMax = -1.0f;
    float m_fCustomBTOMMin = -1.0f, m_fCustomBTOMMax = -1.0f, m_fCustomQTOMMin = -1.0f, m_fCustomQTOMMax = -1.0f;
    bool m_bCustomRangeChanged = false;
    bool m_bResultsChanged = false;
    bool m_bColorPaletteModified = false;
    CILPalette m_oBTOMColorPalette;
    CILPalette m_oQTOMColorPalette;
    QString m_strBTOMUnit;
    QString m_strQTOMUnit;
};
