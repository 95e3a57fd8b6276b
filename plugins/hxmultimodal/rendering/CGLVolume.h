#pragma once
/// \brief The GPU volume node "GLVolume": a voxel block of a sequence's 3D scene drawn by
/// texture-based direct volume rendering.
///
/// The box is cut by planes perpendicular to the viewing direction at the level of detail's
/// spacing; the polygons are drawn farthest first and blended, each fragment coloured through the
/// transfer function (the volume colour table), optionally lit by the local gradient. With maximum
/// intensity projection the polygons are blended with the maximum equation instead. The node needs
/// OpenGL 2.0 with GLSL and draws nothing without it; its setters work without a context. GL objects
/// are released in the destructor, which must run with a context of the drawing group current.

#include "rendering/VolumeGeometry.h"
#include "rendering/VolumeOccupancy.h"

#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/gl/HXSGLProgram.h"
#include "hximage/CILPalette.h"

#include <array>

class CGLVolume : public C3DVolumeData {
    Q_OBJECT

public:
    explicit CGLVolume(const QString& strName);
    ~CGLVolume() override;

    bool isValid() override;
    void render(GLenum mode) override;
    using C3DVolumeData::render;

    /// Binds the voxel texture on unit 0, uploading the voxels first when they changed. 0 when
    /// bound; GL_INVALID_OPERATION without voxels, GL_OUT_OF_MEMORY when the upload ran out.
    GLenum bindVolumeTexture();
    /// Builds the volume program (and the slice program once). Needs a current context.
    void initShaders();
    /// True while the shaders are not set up yet; afterwards true only when the volume program
    /// and then the slice program validate in the current GL state (their samplers on texture
    /// units that can serve them). Needs a current context once the shaders are set up.
    bool validateGLPrograms();
    void setLightsIntensity(float fAmbient, float fDiffuse, float fSpecular);
    /// Draws the twelve box edges as white smoothed lines of width 2, in the order of row \a nRow
    /// (0 to 7) of the edge list. Needs a current context.
    void drawBBox(int nRow);
    void setMIP(bool bOn);
    bool getMIP() const;
    /// True when a texture of that size (\a nTarget GL_TEXTURE_3D, 2D or 1D) can be created in the
    /// current context (any GL error, a side above the largest 3D texture or too little free
    /// memory answers false).
    static bool checkSystemResourceForData(int nWidth, int nHeight, int nDepth, unsigned int nTarget,
                                           float fBytesPerVoxel);
    /// The box corners with texture coordinates (after `recalculateGeometry`).
    const std::array<CVector, 8>& corners() const { return m_oCorners; }
    /// The quality (false) or performance (true) variant of the volume shader's source, with every
    /// option compiled in.
    static QByteArray volumeShaderSource(bool bPerformance);
    /// The variant with only the options that are on compiled in: lighting, the median of nine
    /// samples and the smoothed gradient.
    static QByteArray volumeShaderSource(bool bPerformance, bool bLighting, bool bMedian, bool bSmoothedGradient);
    /// The share of the voxel block's bricks the transfer function leaves empty, as the last frame
    /// that skipped them found it; -1 before such a frame.
    float emptyBrickShare() const { return m_fEmptyBrickShare; }
    /// True when the last volume frame left the empty space out (see m_bSkipEmptySpace).
    bool skippedEmptySpace() const { return m_bSkippedEmptySpace; }

    // Render settings, read and written by the palette and the dialogs.
    int m_nLevelOfDetail = 100;
    unsigned int m_nVolumeColorTableTexture = 0;
    double m_dCropPlaneEquations[6][4] = {};
    GLenum m_eBlendEquation;
    unsigned int m_nVolumeTexture = 0;
    unsigned int m_nVolumeDisplayList = 0;
    bool m_bGeometryChanged = true;
    double m_oLastModelView[16] = {}; ///< the model-view matrix of the last build of the volume polygons
    int m_nCurrentLevelOfDetail = 100;
    bool m_bShadersReady = false;
    bool m_bLighting = false;
    bool m_bVolumeTextureChanged = true;
    float m_fAmbientLight[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    float m_fDiffuseLight[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    float m_fSpecularLight[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    float m_fShininess = 6.0f;
    float m_fEmissionLightCompensation = 0.06f;
    float m_fGradientSmoothThreshold = 0.2f;
    bool m_bMedianFilterDenoise = false;
    bool m_bFilterDenoiseGradient = false;
    bool m_bRenderInBestPerformance = false;
    bool m_bEnableObjectCropping = true;
    float m_fSliceMinIntensity = 0.0f;
    float m_fSliceMaxIntensity = 100.0f;
    float m_fRenderTimeFactor = 3.0f;
    float m_fRenderTimeThreshold = 0.1f; ///< the longest frame time (s) that still allows the quality mode
    float m_fFrameTime = 1.0f / 30.0f;   ///< the share of the level of detail the GPU timing test renders
    bool m_bPreRendered = false;         ///< cleared before a timed full frame
    /// Slices are drawn only inside window rectangles around the bricks the transfer function
    /// leaves something to show, wherever the fragments left out (all of opacity 0) would change
    /// neither the frame nor the depth buffer: composited blending, a depth test that refuses the
    /// depth 1 such a fragment writes or writes it only over 1, no stencil test and no logic
    /// operation. Off draws every slice whole.
    bool m_bSkipEmptySpace = true;
    /// With lighting on, slices are drawn with the program built without it when no entry of the
    /// transfer function is opaque enough for the lighting's opacity threshold (in the fast mode
    /// 0.3): every fragment comes out the same, without the gradient fetches that a software
    /// renderer runs for every fragment whether the lighting is taken or not. Off keeps the lit
    /// program.
    bool m_bLeaveOutUntakenLighting = true;
    /// True when the last volume frame was drawn with the program without lighting (see
    /// m_bLeaveOutUntakenLighting).
    bool leftOutLighting() const { return m_bLeftOutLighting; }

    // ---- Slices, slabs and cropping (CGLVolumeSlices.cpp) ----
    using C3DVolumeData::setSliceColorTable;
    /// The slice palette's kind, reversal and log scale; the slice table is rebuilt at the next
    /// slice draw.
    void setSliceColorTable(HXS_COLORTABLE_TYPES eKind, bool bReversed, bool bLogScale);
    /// Fills the slice colour table from the slice palette (nothing for a table supplied from
    /// outside or a palette without entries).
    virtual void updateSliceColorTable();
    /// Binds the slice colour table on texture unit 2, uploading it (or the transfer function when
    /// slices use it) when it changed.
    void bindSliceColorTableTexture();
    void activateSliceColorTableVariables();
    /// Marks the slice table for upload at the next slice draw.
    void invalidateSliceColorTable();
    /// Six planes from the cropping tool's eight corner offsets (fractions of each corner's
    /// distance from the box centre).
    void generateCroppinPlaneEquations(Vec3f* pOffsets) override;
    /// Six planes of four values; null changes nothing. Turns cropping on.
    void setCropPlaneEquations(double (*pEquations)[4]);
    void setEnableObjectCropping(bool bEnable) override { m_bEnableObjectCropping = bEnable; }
    bool isCroppingEnabled() override { return m_bEnableObjectCropping; }
    void setCroppingChanged(bool bChanged) override { emit onSignalCroppinEquationsChanged(bChanged); }
    using C3DObject::setTransformationChanged;
    void setTransformationChanged(bool bChanged) { emit onSignalTransformationChanged(bChanged); }
    /// Quads compiled by the last thick-slab build.
    int thickSliceQuadCount() const { return m_nThickSliceQuads; }
    /// Builds of the thick-slab display list so far.
    int thickSliceBuildCount() const { return m_nThickSliceBuilds; }

    CILPalette m_oSlicePalette;
    unsigned int m_nSliceColorTableTexture = 0;
    bool m_bSliceUseTransferFunction = false;
    float m_fSliceOpacity = 1.0f;
    unsigned int m_nThickSliceDisplayList = 0;
    bool m_bThickSliceGeometryChanged = true;
    double m_oLastThickSliceModelView[16] = {};

signals:
    void onSignalCroppinEquationsChanged(bool bChanged);
    void onSignalTransformationChanged(bool bChanged);
    void onSignalVolumeCropParametersChanged();

public slots:
    void render(bool bDirty, GLenum mode) override;
    void recalculateGeometry();
    /// One slice through the plane a·x + b·y + c·z = d (\a pPlane); \a nMode −1 in the node's own
    /// coordinates, any other value after the node's transformation.
    void renderSlice(GLdouble* pPlane, GLuint nMode) override;
    /// The slab \a dPosition ± \a dThickness / 2 along axis \a eAxis (1 x, 2 y, 4 z), composited
    /// (GL_FUNC_ADD) or projected (GL_MAX, GL_MIN); \a bLighting lights it by the gradient.
    void renderThickSlice(axis eAxis, double dPosition, double dThickness, GLenum eBlendEquation, bool bLighting);

protected slots:
    void resetVolumeStates();

private:
    void renderVolume();
    /// Binds the transfer function on unit 1 for \a oProgram, the active program.
    void activateVolumeColorTableVariables(const CGLProgram& oProgram);
    void bindVolumeColorTableTexture();
    /// The columns of each window row that hold all each slice (plane values \a planes along \a t)
    /// can show, after rebuilding the occupancy for new voxels or a new table. False when the
    /// slices are to be drawn whole.
    bool emptySpaceRows(const CVector& t, const std::vector<double>& planes, volumeoccupancy::WindowRows& rows);

    /// The options the volume program was built with (see `shaderVariant`); -1 before the first.
    int shaderVariant() const;

    /// The volume program's variant without the lighting and the smoothed gradient, built for the
    /// current variant when it changed; null when it does not build.
    CGLProgram* unlitProgram();
    /// The volume program when it was built with the lighting, else its variant with the lighting
    /// compiled in (for slabs lit while the node's own lighting is off), built for the current
    /// variant when it changed; null when that does not build.
    CGLProgram* litProgram();
    /// Sets the sampling and shading uniforms a volume draw at level of detail \a nLevel gives
    /// \a oProgram (active).
    void setShadingUniforms(CGLProgram& oProgram, int nLevel);

    /// Builds the slice program when it has no shader yet.
    bool initSliceShader();
    void releaseSliceObjects();

    std::array<CVector, 8> m_oCorners;
    int m_nShaderVariant = -1;
    CGLProgram m_oSliceProgram;
    CGLProgram m_oUnlitProgram;
    int m_nUnlitVariant = -1;
    CGLProgram m_oLitProgram;
    int m_nLitVariant = -1;
    bool m_bLeftOutLighting = false;
    int m_nThickSliceQuads = 0;
    int m_nThickSliceBuilds = 0;
    bool m_bBrickRangesChanged = true;
    bool m_bOccupancyChanged = true;
    volumeoccupancy::BrickRanges m_oBrickRanges;
    std::vector<bool> m_oOccupancy;
    float m_fEmptyBrickShare = -1.0f;
    bool m_bSkippedEmptySpace = false;
};
