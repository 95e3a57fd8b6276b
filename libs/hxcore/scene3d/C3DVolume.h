#pragma once
/// \brief A reconstructed source volume (`C3DVolume`): voxels with a position, an id and an
/// intensity, their selection, and how they are shown (threshold, colour table and palette,
/// opacity ramp, voxel style, maximum-intensity projection).
///
/// The volume computes the flux, volume and centre of mass of its selected voxels, and reads and
/// writes the source-volume text file (C3DVolumeFiles.cpp); it draws its shown voxels as cubes,
/// spheres, points or sprites, optionally as a layered maximum-intensity projection, and their
/// sections in the slice views (C3DVolumeRender.cpp). The scene-graph manager owns the volumes.
///
/// Loads may run on a worker thread: they hold the volume's mutex while they replace the voxels,
/// and drawing only tries it, skipping a volume that is being replaced (it never waits).

#include "hxcore_export.h"
#include "hxcore/scene3d/C3DObject.h"

#include "hximage/CILPalette.h"

#include <QList>
#include <QMutex>

#include <vector>

class CPLResultXMLWrapper;
class QImage;
struct s3DROIMeasurements;

class HXCORE_EXPORT C3DVolume : public C3DObject {
    Q_OBJECT

public:
    /// One voxel: the centre, a 64-bit id and the intensity.
    struct Voxel {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        long long id = 0;
        float intensity = 0.0f;
    };

    /// An empty volume with the "Red" colour table over the whole table, sprites as its voxel form.
    explicit C3DVolume(const QString& strName);
    /// A deep copy of the voxels and their display; the copy has no selection.
    C3DVolume(const C3DVolume& other);
    C3DVolume& operator=(const C3DVolume& other);
    ~C3DVolume() override;

    /// The box around all voxel cubes: the centre extremes widened by half the voxel size.
    void getBBox(Coord3d& oMin, Coord3d& oMax) override;
    /// The same box: voxels are drawn at their scene coordinates.
    void getTransformedBBox(Coord3d& oMin, Coord3d& oMax) override;
    /// The volume holds voxels.
    bool isValid() override { return !m_vecVoxels.empty(); }
    C3DObject* clone() const override { return new C3DVolume(*this); }

    /// Replaces the voxels; the value range becomes the smallest and largest intensity.
    void setVoxels(const std::vector<Voxel>& vecVoxels, float fVoxelSize);
    /// Replaces the voxels by a copy of \a pVoxels (their ids kept) with the given intensity range;
    /// thresholding on at the smallest intensity. False for no voxels or a size not above 0.
    bool loadVoxelData(float fVoxelSize, unsigned long nCount, const Voxel* pVoxels, float fMin, float fMax);
    /// The box from the voxel centres, widened by half the voxel size.
    void computeBoundingBox();
    /// The factor the measured values are multiplied by: how much of the reconstructed total the
    /// kept voxels stand for (1 unless voxels outside the subject were dropped).
    float getMeasurementScaleFactor() const { return m_fMeasurementScaleFactor; }
    void setMeasurementScaleFactor(float fFactor) { m_fMeasurementScaleFactor = fFactor; }

    // ---- Drawing (GUI thread, the view's context current) ---------------------------------------
    using C3DObject::render;
    /// Draws the shown voxels unless a load holds the volume.
    void render(GLenum mode) override;
    /// Draws segment 0 by the voxel style: a depth pre-pass, then the blended (or MIP) pass.
    void render(bool bDirty, GLenum mode) override;
    /// The voxels the plane meets, as squares of a voxel's size (renderSliceAsCubes).
    void renderSlice(GLdouble* pPlane, GLuint nMode) override;
    /// The opacity ramp: 0 at the threshold (or the smallest intensity) rising to 1 at the given
    /// fraction of the range.
    float transferIntensityToOpacity(float fValue) const;
    /// The colour of selected voxels (cyan).
    static const float m_voxelSelColor[3];
    const std::vector<Voxel>& voxels() const { return m_vecVoxels; }
    /// The voxel array, null when the volume is empty.
    const Voxel* getVoxelData() const { return m_vecVoxels.empty() ? nullptr : m_vecVoxels.data(); }
    /// Frees every voxel and empties the selection.
    void clear();
    /// The voxel of an id, null for an id that is not the volume's.
    const Voxel* getVoxel(long long nId) const;

    // ---- Selection and measurements -----------------------------------------------------------
    void clearAllVoxelSelection() { m_lstSelected.clear(); }
    void selectVoxel(long long nId) { m_lstSelected.append(nId); }
    /// Selects the voxel unless it is selected already.
    void addToVoxelSelection(long long nId)
    {
        if (!m_lstSelected.contains(nId))
            m_lstSelected.append(nId);
    }
    void removeFromVoxelSelection(long long nId) { m_lstSelected.removeAll(nId); }
    /// Voxel \a n of the array, null outside it.
    const Voxel* getVoxelByNum(int n) const
    {
        return n < 0 || size_t(n) >= m_vecVoxels.size() ? nullptr : &m_vecVoxels[size_t(n)];
    }
    QList<long long> getSelectedVoxelIDList() const { return m_lstSelected; }
    int getNumberOfSelectedVoxels() const { return m_lstSelected.count(); }
    /// Sum of the selected voxels' intensities, or of the positive intensities of all voxels.
    float getTotalFluxForSelectedVoxels(bool bSelectedOnly) const;
    /// Voxel size cubed times the positive intensities summed over the largest intensity.
    float getVolumeForSelectedVoxels(bool bSelectedOnly) const;
    /// Intensity-weighted centre of the selected voxels; (0, 0, 0) without a selection.
    void getCenterOfMassForSelectedVoxels(float* pCenter) const;
    void getCenterOfMassForVoxels(float* pCenter) const;
    /// Statistics of the voxels whose centres lie inside the box of the eight \a pCorners (in the
    /// order of C3DROI::getTransformedBBoxCorners): intensity sum, mean, variance, extremes,
    /// count, centre of mass and intensity-weighted volume. \a oMatrix is not used; the depth is
    /// left to the caller.
    s3DROIMeasurements getVoxelMeasurements(Vec3f* pCorners, matrix oMatrix) const;
    /// Rebuilds segment 0: the voxels at or above the threshold (no voxel whose intensity is no
    /// number), in ascending intensity order.
    void segmentByThreshold(double dThreshold);
    int getSegmentedVoxelCount() const { return static_cast<int>(m_vecSegmented.size()); }

    // ---- Display state -------------------------------------------------------------------------
    bool getMIP() const { return m_bMIP; }
    void setMIP(bool bMIP) { m_bMIP = bMIP; }
    float getVoxelSize() const { return m_fVoxelSize; }
    float getAttribMinValue() const { return m_fAttribMin; }
    float getAttribMaxValue() const { return m_fAttribMax; }
    float getThreshold() const { return m_fThreshold; }
    /// The threshold; the selection is emptied and segment 0 rebuilt from it.
    void setThreshold(float fThreshold);
    /// The threshold of a default display: the minimum plus the colour-scale floor's fraction of
    /// the intensity range.
    float getDefaultThreshold() const
    {
        return m_fAttribMin + m_fColorScaleMinPercentage * (m_fAttribMax - m_fAttribMin);
    }
    /// Share of segment 0 that a 3D draw sends while the reduced drawing is on (0 to 1).
    float getSegmentFraction() const { return m_fSegmentFraction; }
    void setSegmentFraction(float fFraction) { m_fSegmentFraction = fFraction; }
    /// While on, each 3D draw sends only the segment fraction of segment 0, spread evenly over its
    /// intensities and at least one voxel: a volume rendering of the same scene times the
    /// graphics processor with its own share of detail. Slice views always draw the whole segment.
    bool isSegmentFractionRendering() const { return m_bSegmentFractionRendering; }
    void setSegmentFractionRendering(bool bOn) { m_bSegmentFractionRendering = bOn; }
    /// The voxels of segment 0 the last pass of the last 3D draw sent.
    int getDrawnVoxelCount() const { return m_nDrawnVoxels; }
    /// The source voxels are drawn depth-tested against a CT volume node of the same scene (the
    /// user's choice in the rendering effects).
    bool isDepthRender() const { return m_bDepthRender; }
    void setDepthRender(bool bDepthRender) { m_bDepthRender = bDepthRender; }
    /// The depth-render pass of this frame: the 3D view of the active window sets it before each
    /// frame from the choice above while the window's scene holds a CT volume ("GLVolume"), and
    /// clears it otherwise.
    bool isDepthRenderPass() const { return m_bDepthRenderPass; }
    void setDepthRenderPass(bool bPass) { m_bDepthRenderPass = bPass; }
    bool isThresholdTransfer() const { return m_bThresholdTransfer; }
    /// Whether the threshold applies; the selection is emptied and segment 0 rebuilt from the
    /// threshold, or from the smallest intensity (every voxel) when it does not.
    void setThresholdTransfer(bool bTransfer);
    int getVoxelStyle() const { return m_nVoxelStyle; }
    void setVoxelStyle(int nStyle) { m_nVoxelStyle = nStyle; }
    float getOpacityRamp() const { return m_fOpacityRamp; }
    void setOpacityRamp(float fRamp) { m_fOpacityRamp = fRamp; }
    float getColorScaleFloor() const { return m_fColorScaleFloor; }
    void setColorScaleFloor(float fFloor) { m_fColorScaleFloor = fFloor; }
    /// The colour-scale floor as a fraction of the largest intensity.
    float getColorScaleMinPercentage() const { return m_fColorScaleMinPercentage; }
    int getColorTable() const { return m_nColorTable; }
    /// Colour table 0 to 12 of the volume list and its range as fractions; rebuilds the palette.
    /// An index outside the list takes the "Red" table and is kept as given.
    void setColorTable(int nColorTable, float fLow, float fHigh);
    /// The colour state of a new volume: table 1 ("Red") over 0 to 1, neither logarithmic nor
    /// reversed; the selection emptied.
    void initialize();
    float getColorScaleLow() const { return m_fColorLow; }
    float getColorScaleHigh() const { return m_fColorHigh; }
    CILPalette* getColorPalette() { return &m_oPalette; }
    /// The default display: the threshold 0 (with \a bZeroThresholdForMeasurement) or the
    /// smallest intensity, the palette's minimum at the colour-scale floor's fraction of the
    /// largest intensity (marked as set explicitly), segment 0 rebuilt; the selection stays.
    void setAllDefaultThreshold(bool bZeroThresholdForMeasurement);
    int getAnalysisType() const { return m_nAnalysisType; }
    void setAnalysisType(int nType) { m_nAnalysisType = nType; }
    /// Marks the volume as holding a loaded analysis result; loading a mesh from a file clears it.
    bool getResultLoadedStatus() const { return m_bResultLoaded; }
    void setResultLoadedStatus(bool bLoaded) { m_bResultLoaded = bLoaded; }

    // ---- Source-volume text file ----------------------------------------------------------------
    /// Reads a source-volume file: the voxel count and size, then x, y, z and the intensity of
    /// each voxel. The voxels get fresh consecutive ids. False (volume unchanged) when the file
    /// cannot be read, the count is below 1, the size not above 0, a voxel is missing or anything
    /// but white space follows the last voxel.
    bool loadData(const char* pszPath);
    /// Writes the source-volume file; false without voxels (nothing written) or when it cannot be
    /// written.
    bool saveData(const char* pszPath);

    // ---- Analysis-result XML and Open Inventor -------------------------------------------------
    /// Reads the voxels of analysis \a strAnalysis ("BTOM", ...) from a loaded result file: the
    /// volume element "HX3.0.<analysis>.Volume.Data" inside "HX3.0.<analysis>.Data" with its
    /// "Total.Voxels" and "Voxel.Size", then that many voxel elements. False (volume unchanged)
    /// without those elements, with a negative count, a size not above 0 or a missing or foreign
    /// voxel element; a count of 0 gives an empty volume and true.
    bool loadFromXML(CPLResultXMLWrapper* pWrapper, const QString& strAnalysis);
    /// The result writers write the volume elements themselves: writes nothing, answers false.
    bool export2XML(CPLResultXMLWrapper* pWrapper, const QString& strAnalysis);
    /// Appends the voxels of segment 0 to the Open Inventor text file at \a pszPath, after the
    /// scene its caller wrote there: cubes, spheres or a point set by the voxel style, coloured
    /// through the palette; sprites (style 3) write nothing. False with an empty segment or a file
    /// that cannot be opened.
    bool export2IV(const char* pszPath);
    /// The palette colour of an intensity, each channel 0 to 1.
    void transferIntensityToColor(float fValue, float* pColor) const;

    // ---- Sections --------------------------------------------------------------------------------
    /// Resizes (realloc) each given array to the voxel count and fills x, y, z and the intensity
    /// of the voxels whose centre lies within half a voxel of the plane; \a nCount their number.
    void getSliceVoxelData(double* pPlane, double** ppX, double** ppY, double** ppZ, double** ppValue,
                           unsigned long& nCount, float fThreshold);

    // The voxels of segment 0 that a slice plane (a, b, c, d: a x + b y + c z = d, the normal one
    // of the three axes) meets, that is whose centre lies within half a voxel of it, drawn in one
    // form in the plane, coloured as in the 3D forms (selected voxels cyan):
    /// squares of a voxel's size;
    void renderSliceAsCubes(const double* pPlane);
    /// the sprite squares cut to the section (a voxel of half-size h at distance e gives a square
    /// of half-size sqrt(h^2 - e^2)), fading with the distance;
    void renderSliceAsTexture(const double* pPlane);
    /// points of size 2 at the centres;
    void renderSliceAsPoints(const double* pPlane);
    /// the discs a sphere of half a voxel leaves in the plane (nothing without a quadric).
    void renderSliceAsSpheres(const double* pPlane);
    /// A grey image as a white one whose alpha is the grey level (the red channel of each source
    /// pixel, 8-bit sources through their colour table); the target takes the source's size and
    /// ARGB32. False for a null source or target, or a source that is neither 8 nor 32 bits deep.
    static bool convertGrayScaleImageToRGBA(const QImage* pSource, QImage* pTarget);

private:
    enum VoxelForm { CUBES = 0, SPHERES = 1, POINTS = 2, SPRITES = 3 };
    void renderVoxels(VoxelForm eForm, GLenum mode);
    /// Calls \a draw for every voxel of segment 0 the plane meets, with its centre, its distance
    /// from the plane, its colour and alpha, and the plane's two in-plane axes.
    template <class Draw>
    void forEachCutVoxel(const double* pPlane, Draw draw) const;
    void createVoxelTexture();
    /// Whether the voxel is drawn in the current pass, and its colour and alpha.
    bool voxelColour(const Voxel& v, bool bSelected, float* pRGBA) const;
    void setVoxelsUnlocked(const std::vector<Voxel>& vecVoxels, float fVoxelSize);
    void copyState(const C3DVolume& other);
    /// Takes over read voxels: value range and palette range from them, thresholding on at the
    /// smallest intensity, segment 0 of every voxel.
    void installLoadedVoxels(const std::vector<Voxel>& vecVoxels, float fVoxelSize);
    int indexOfId(long long nId) const;

    std::vector<Voxel> m_vecVoxels;
    std::vector<int> m_vecSegmented;
    /// Every voxel whose intensity is a number, by intensity then index; empty until the first
    /// segmentation of the present voxels.
    std::vector<int> m_vecIntensityOrder;
    QList<long long> m_lstSelected;
    float m_fVoxelSize = 0.0f;
    float m_fMeasurementScaleFactor = 1.0f;
    float m_fAttribMin = 0.0f;
    float m_fAttribMax = 0.0f;
    float m_fThreshold = 0.0f;
    bool m_bThresholdTransfer = true;
    bool m_bDepthRender = true;
    bool m_bDepthRenderPass = false; // set per frame by the view (not copied)
    bool m_bMIP = false;
    int m_nVoxelStyle = SPRITES;
    float m_fOpacityRamp = 0.5f;
    float m_fColorScaleFloor = 0.0f;
    float m_fColorScaleMinPercentage = 0.05f;
    int m_nColorTable = 1;
    float m_fColorLow = 0.0f;
    float m_fColorHigh = 1.0f;
    CILPalette m_oPalette;
    int m_nAnalysisType = 0;
    bool m_bResultLoaded = false;
    Coord3d m_oBBoxMin;
    Coord3d m_oBBoxMax;
    QMutex m_oMutex;
    bool m_bDataLoaded = false;
    bool m_bTextureBuilt = false;
    unsigned int m_nTexture = 0;
    // Pass state of a draw.
    bool m_bPrePass = false;
    bool m_bMIPActive = false;
    int m_nMIPPass = 0;
    bool m_bMIPSupported = false;
    float m_fMIPLow = 0.0f;
    float m_fMIPHigh = 0.0f;
    // Reduced drawing (not copied: a copy draws whole).
    float m_fSegmentFraction = 1.0f;
    bool m_bSegmentFractionRendering = false;
    int m_nDrawnVoxels = 0;
};
