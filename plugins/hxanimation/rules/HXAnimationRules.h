#pragma once
/// \brief The pure rules of the key-frame animation: key-frame names, the even spread of time
/// stamps, the preset spins, zooms and fades, the frames generated between key frames, the
/// repetition of generated frames in a movie, and the key-frame file (".xkf") written and read.
///
/// Field names. The records keep their owners' names; the animation's own words map onto them
/// as in this table (the key-frame file's attribute tables below use the same map):
///
/// | animation's word                 | record field                                         |
/// |----------------------------------|------------------------------------------------------|
/// | mesh render vertices/wireframe/solid/wiresolid | `m_bMeshDrawVertices`, `m_bMeshDrawWireFrame`, `m_bMeshDrawSolid`, `m_bMeshDrawSolidWireFrame` |
/// | mesh shade box/smooth solid/lit/lit solid      | `m_bMeshShadeBox`, `m_bMeshShadeSmoothSolid`, `m_bMeshShadeLIT`, `m_bMeshShadeSmoothLIT` |
/// | organ render and shade flags     | the same names with `Organ` in place of `Mesh`       |
/// | mesh opacity, organ opacity      | `m_nMeshOpacity`, `m_nOrganOpacity` (percent)        |
/// | organ visibility (per organ)     | `SSpKeyFrameAttributes::m_oOrgansVisibility`         |
/// | "GLVolume" shown                 | `SAddnFrameAttributes::m_bVolumeShown`               |
/// | map visible/reversed/log         | `S3DToolsPDMapData::m_bShown`, `m_bReversed`, `m_bLogScale` |
/// | map thresholding, position       | `m_bThresholdOn`, `m_nSliderValue` (percent)         |
/// | map colour table, span           | `m_nColorTable`, `m_nSpanLower`, `m_nSpanUpper`      |
/// | map threshold, range             | `m_fValue`, `m_fMin`, `m_fMax`                       |
/// | source colour, surface shown     | `tag_s3DSourceControls::oColor`, `bSurfaceShown`     |
/// | source surface opacity, modes    | `nSurfaceOpacity`, `nDrawMode`, `nShadeMode`         |
/// | source surface group flag        | `bSurfaceGroupEnabled`                               |
/// | volume shown, opacity, MIP       | `bVolumeShown`, `nOpacityRamp`, `bMIP`               |
/// | volume group, thresholding       | `bVolumeGroup`, `bThresholdTransfer`                 |
/// | intensity slider, value, range   | `nThresholdSlider`, `dThreshold`, `dValueMin`, `dValueMax` |
/// | voxel type, log, reversed        | `nVoxelStyle`, `bLogScale`, `bReversed`              |
/// | volume colour table and range    | `nColorTable`, `fColorLow`, `fColorHigh`             |

#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace HXAnimationRules {

/// Largest time-scale position (percent of the animation).
constexpr int kTimeScaleMax = 100;
/// Most key frames one list takes.
constexpr int kMaxKeyFrames = 51;
/// Frames per second at which movies are written.
constexpr int kMovieFrameRate = 25;

/// "Key Frame %1".
QString keyFrameName(int nNumber);
/// The number of the next key frame: the largest of (rows + 1) and every row's number + 1, a
/// row's number being its text without the first 9 characters, trimmed (0 when not an integer).
int nextKeyFrameNumber(const QStringList& lstRows);
/// Even time stamps of \a nRows key frames over 0 .. \a nMax; a single key frame stands at the end.
QList<double> spreadTimeStamps(int nRows, int nMax);

/// One key frame of a preset: its rotation and its time stamp.
struct SPresetPose {
    unitquaternion oRotation;
    double dTimeStamp = 0.0;
};
/// The key frames of a spin preset \a strText ("Spin CW on X-Axis" ...) with frame factor
/// \a nFactor from the view's current rotation \a oCurrent; empty for a text that is no spin.
/// Angles in degrees (for tests) go to \a pAngles when given.
QList<SPresetPose> spinPreset(const QString& strText, int nFactor, const unitquaternion& oCurrent, int nMax,
                              QList<double>* pAngles = nullptr);
/// The offset of the first key frame of a zoom preset for a scene of \a nWidth x \a nHeight
/// pixels; false for a text without a known position.
bool zoomOffset(const QString& strText, int nWidth, int nHeight, double* pX, double* pY);
/// The mesh and organ opacities of the two key frames of a fade preset, in the order they are
/// added; false for a text that is no fade. -1 leaves an opacity as captured.
struct SFadePlan {
    int nMeshFirst = -1, nOrganFirst = -1, nMeshSecond = -1, nOrganSecond = -1;
};
bool fadePlan(const QString& strText, SFadePlan* pPlan);

/// The frames between the ordered key frames \a lstKeys for \a nTotal frames over the whole time
/// scale (duration x frames per second) and a scale of \a nMax, with the photon-density image's
/// range \a dPDMin .. \a dPDMax (0 .. 100 without one).
QList<SSpKeyFrameAttributes> generateFrames(const QList<SSpKeyFrameAttributes>& lstKeys, int nTotal, int nMax,
                                            double dPDMin, double dPDMax);

/// How many movie frames generated frame \a i of \a nFrames becomes so that the movie holds
/// \a nMovieFrames frames in all: frame i covers movie frames floor(i m / n) .. floor((i + 1) m / n) - 1.
int movieRepeat(int i, int nFrames, int nMovieFrames);

/// The key-frame file of \a lstKeys in list order, with one source element per name of
/// \a lstSourceNames (ascending), as written to disk (UTF-8, declaration first).
QByteArray writeKeyFrameFile(const QList<SSpKeyFrameAttributes>& lstKeys, QStringList lstSourceNames);
/// Reads a key-frame file. Each key frame starts from \a oStart. False, with \a pKeys untouched,
/// for text that is not XML, no key frame, a time stamp that is not finite or lies outside 0 to
/// kTimeScaleMax, or a source count beyond the key frame's children; the reason in \a pWhy.
bool readKeyFrameFile(const QByteArray& text, const SSpKeyFrameAttributes& oStart,
                      QList<SSpKeyFrameAttributes>* pKeys, QString* pWhy = nullptr);

/// The general notation of the key-frame file: 16 or 6 significant digits.
QString numberText(double dValue);
QString shortNumberText(double dValue);

} // namespace HXAnimationRules
