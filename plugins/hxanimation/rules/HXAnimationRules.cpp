/*
 * Computes the frames of a key-frame animation and reads and writes its XML file, without touching
 * any window. Key frames come from the dialog or from readKeyFrameFile(); generateFrames() turns
 * neighbouring pairs into the frames to be shown, and movieRepeat() spreads those over the frames
 * of a movie. Writing and reading of the current layout run over the same tables of attribute
 * names and member pointers, so the two cannot drift apart. Numbers from a file may hold anything,
 * so they are checked or limited before they reach a count or a conversion. No state is kept
 * between calls.
 */
#include "rules/HXAnimationRules.h"

#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QDomDocument>
#include <QDomElement>

#include <algorithm>
#include <cmath>
#include <limits>

namespace HXAnimationRules {

namespace {

constexpr double kDegToRad = 0.01745329251994;
constexpr double kRadToDeg = 57.29577951308;

// The document type tells the layouts apart. The writer uses only this first one, and the reader
// looks only for the second.
const QString kCurrentDocType = QStringLiteral("HX42.KeyFrameAnimation.Data");
const QString kEarlierDocType = QStringLiteral("HX3D.KeyFrameAnimation.Data");

/// \a d cut toward zero to an int, as a plain conversion does, for values computed from a file's
/// numbers: beyond the int range the nearest end, NaN 0 (where a plain conversion is undefined).
int truncatedInt(double d)
{
    if (std::isnan(d))
        return 0;
    // The limits are compared as doubles before the cast, and both ends of the int range are exact
    // in a double: 3e9 gives 2147483647, while -2.7 passes through and is cut to -2.
    if (d >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

/// \a d in single precision; a finite value beyond its range becomes the largest single-precision
/// value of its sign (where a plain conversion is undefined).
float singleNumber(double d)
{
    // Infinity and NaN are passed on as they are, since both exist in single precision; 1e39
    // becomes the largest float, about 3.4e38.
    constexpr double dMax = double(std::numeric_limits<float>::max());
    return float(std::isfinite(d) ? std::clamp(d, -dMax, dMax) : d);
}

/// (int)(100 * LERP(a / 100, b / 100, t)): percentages interpolated as single-precision fractions.
int lerpPercent(int a, int b, float t)
{
    // The result is cut, not rounded: from 0 to 50 at t = 0.25 the fraction is 0.125 and the
    // result 12.
    return truncatedInt(100.0 * static_cast<double>(LERP(float(a) / 100.0f, float(b) / 100.0f, t)));
}

// ---- The key-frame file's attribute tables ------------------------------------------------------

struct SFlagField {
    const char* pszName;
    bool S3DControls::*pField;
};
struct SIntField {
    const char* pszName;
    int S3DControls::*pField;
};
// Each row ties an attribute name to a member, and both writer and reader loop over the table, so
// a new flag needs one row. The names are part of the file format: with a changed name, the flag
// of a file already written would read as cleared.
const SFlagField kFrameFlags[] = {
    {"mesh_visibility", &S3DControls::m_bMeshVisible},
    {"organs_visibility", &S3DControls::m_bOrgansVisible},
    {"mesh_render_vertices", &S3DControls::m_bMeshDrawVertices},
    {"mesh_render_wireframe", &S3DControls::m_bMeshDrawWireFrame},
    {"mesh_render_solid", &S3DControls::m_bMeshDrawSolid},
    {"mesh_render_wiresolid", &S3DControls::m_bMeshDrawSolidWireFrame},
    {"mesh_shade_box", &S3DControls::m_bMeshShadeBox},
    {"mesh_shade_smoothsolid", &S3DControls::m_bMeshShadeSmoothSolid},
    {"mesh_shade_lit", &S3DControls::m_bMeshShadeLIT},
    {"mesh_shade_solidlit", &S3DControls::m_bMeshShadeSmoothLIT},
    {"organ_render_vertices", &S3DControls::m_bOrganDrawVertices},
    {"organ_render_wireframe", &S3DControls::m_bOrganDrawWireFrame},
    {"organ_render_solid", &S3DControls::m_bOrganDrawSolid},
    {"organ_render_wiresolid", &S3DControls::m_bOrganDrawSolidWireFrame},
    {"organ_shade_box", &S3DControls::m_bOrganShadeBox},
    {"organ_shade_smoothsolid", &S3DControls::m_bOrganShadeSmoothSolid},
    {"organ_shade_lit", &S3DControls::m_bOrganShadeLIT},
    {"organ_shade_solidlit", &S3DControls::m_bOrganShadeSmoothLIT},
};
const SIntField kFrameInts[] = {
    {"mesh_opacity", &S3DControls::m_nMeshOpacity},
    {"organ_opacity", &S3DControls::m_nOrganOpacity},
};

struct SMapFlag {
    const char* pszName;
    bool S3DToolsPDMapData::*pField;
};
struct SMapInt {
    const char* pszName;
    int S3DToolsPDMapData::*pField;
};
struct SMapFloat {
    const char* pszName;
    float S3DToolsPDMapData::*pField;
};
const SMapFlag kMapFlags[] = {
    {"pd_map_visibility", &S3DToolsPDMapData::m_bShown},
    {"pd_map_reverse_state", &S3DToolsPDMapData::m_bReversed},
    {"pd_map_log_state", &S3DToolsPDMapData::m_bLogScale},
};
// The names are matched letter for letter against existing files, so their spelling has to stay as
// it is.
const SMapInt kMapInts[] = {
    {"pd_map_clorbar_index", &S3DToolsPDMapData::m_nColorTable},
    {"pd_map_slidermin", &S3DToolsPDMapData::m_nSpanLower},
    {"pd_map_slidermax", &S3DToolsPDMapData::m_nSpanUpper},
};
// m_nSliderValue and m_bThresholdOn have no row in these tables: the first is worked out anew by
// generateFrames(), the second keeps the value of the start record.
const SMapFloat kMapFloats[] = {
    {"pd_map_spinbox", &S3DToolsPDMapData::m_fValue},
    {"pd_map_spinbox_min", &S3DToolsPDMapData::m_fMin},
    {"pd_map_spinbox_max", &S3DToolsPDMapData::m_fMax},
};

struct SSourceFlag {
    const char* pszName;
    bool tag_s3DSourceControls::*pField;
};
struct SSourceInt {
    const char* pszName;
    int tag_s3DSourceControls::*pField;
};
// The file holds the single draw and shade flags as well as the mode numbers of the next table.
// Applying a frame to the source surfaces uses the mode numbers.
const SSourceFlag kSourceFlags[] = {
    {"sourcesurf_vertices_state", &tag_s3DSourceControls::bDrawVertices},
    {"sourcesurf_wireframe_state", &tag_s3DSourceControls::bDrawWireFrame},
    {"sourcesurf_solid_state", &tag_s3DSourceControls::bDrawSolid},
    {"sourcesurf_wiresolid_state", &tag_s3DSourceControls::bDrawSolidWireFrame},
    {"sourcesurf_shadebox_state", &tag_s3DSourceControls::bShadeBox},
    {"sourcesurf_shadesmoothsolid_state", &tag_s3DSourceControls::bShadeSmoothSolid},
    {"sourcesurf_shadelit_state", &tag_s3DSourceControls::bShadeLIT},
    {"sourcesurf_solidlit_state", &tag_s3DSourceControls::bShadeSmoothLIT},
    {"sourcesurf_group_enable", &tag_s3DSourceControls::bSurfaceGroupEnabled},
    {"sourcesurf_group_state", &tag_s3DSourceControls::bSurfaceShown},
    {"volume_mip", &tag_s3DSourceControls::bMIP},
    {"volume_visibility", &tag_s3DSourceControls::bVolumeShown},
    {"volume_group", &tag_s3DSourceControls::bVolumeGroup},
    {"volume_threshold_state", &tag_s3DSourceControls::bThresholdTransfer},
    {"volume_log_state", &tag_s3DSourceControls::bLogScale},
    {"volume_reverse", &tag_s3DSourceControls::bReversed},
};
// dThreshold is stored as a separate attribute because it is a double. dValueMin, dValueMax,
// fColorLow and fColorHigh are not in the file, so after reading they are those of the start
// record for that source name, or the defaults.
const SSourceInt kSourceInts[] = {
    {"sourcesurf_opacity", &tag_s3DSourceControls::nSurfaceOpacity},
    {"sourcesurf_draw_mode", &tag_s3DSourceControls::nDrawMode},
    {"sourcesurf_shade_mode", &tag_s3DSourceControls::nShadeMode},
    {"volume_opacity", &tag_s3DSourceControls::nOpacityRamp},
    {"volume_intensity_slider", &tag_s3DSourceControls::nThresholdSlider},
    {"volume_voxel_type", &tag_s3DSourceControls::nVoxelStyle},
    {"volume_voxel_color", &tag_s3DSourceControls::nColorTable},
};

QString flagText(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}
// A missing attribute, a text such as "1.5" or a number beyond the int range makes toInt() fail
// and reads as 0.
int readInt(const QDomElement& e, const char* pszName)
{
    bool bOk = false;
    const int n = e.attribute(QLatin1String(pszName)).toInt(&bOk);
    return bOk ? n : 0;
}
// Any whole number other than 0 counts as set; a word such as "true" is no number and reads as
// cleared.
bool readFlag(const QDomElement& e, const char* pszName)
{
    return readInt(e, pszName) != 0;
}
double readNumber(const QDomElement& e, const char* pszName)
{
    bool bOk = false;
    const double d = e.attribute(QLatin1String(pszName)).toDouble(&bOk);
    return bOk && std::isfinite(d) ? d : 0.0;
}

/// A short number: a number kept in single precision. One that single precision cannot hold
/// reads as 0, as a number that is not finite does.
float readShortNumber(const QDomElement& e, const char* pszName)
{
    const double d = readNumber(e, pszName);
    return std::fabs(d) <= double(std::numeric_limits<float>::max()) ? float(d) : 0.0f;
}

/// The key frame's "time_stamp": a position on the time scale in percent, 0 to kTimeScaleMax. A
/// missing attribute or a text that is no number reads as 0, as for every number of the file; a
/// number that is not finite (also one too large for a double) or lies outside the scale is
/// refused, so that no frame count derived from the stamps can overflow or run into millions.
bool readTimeStamp(const QDomElement& e, double* pStamp, QString* pWhy)
{
    const QString strText = e.attribute(QStringLiteral("time_stamp"));
    bool bOk = false;
    const double d = strText.toDouble(&bOk);
    if (!bOk && !std::isinf(d)) {
        *pStamp = 0.0;
        return true;
    }
    if (!std::isfinite(d) || d < 0.0 || d > double(kTimeScaleMax)) {
        // Only the first 40 characters are quoted, so that an overlong attribute does not fill the
        // message.
        if (pWhy)
            *pWhy = QStringLiteral("time stamp %1 outside 0 to %2").arg(strText.left(40)).arg(kTimeScaleMax);
        return false;
    }
    *pStamp = d;
    return true;
}

void writeColour(QDomDocument& doc, QDomElement& parent, const char* pszName, const QColor& oColour, bool bMeshDefault)
{
    int r = oColour.red(), g = oColour.green(), b = oColour.blue();
    // An invalid QColor also reads as three zeros. For the mesh, black is therefore written as a
    // light grey, and a colour that was never set does not come back from the file as black.
    if (bMeshDefault && r == 0 && g == 0 && b == 0) {
        r = 160;
        g = 160;
        b = 164;
    }
    QDomElement e = doc.createElement(QLatin1String(pszName));
    e.setAttribute(QStringLiteral("red"), QString::number(r));
    e.setAttribute(QStringLiteral("green"), QString::number(g));
    e.setAttribute(QStringLiteral("blue"), QString::number(b));
    parent.appendChild(e);
}
/// Sets the three channels one by one; the alpha stays. A missing element gives black.
void readColour(const QDomElement& e, QColor* pColour)
{
    // QColor takes channels from 0 to 255 only, so a value of 300 is read as 255 and a negative
    // one as 0.
    const int r = std::clamp(readInt(e, "red"), 0, 255);
    const int g = std::clamp(readInt(e, "green"), 0, 255);
    const int b = std::clamp(readInt(e, "blue"), 0, 255);
    pColour->setRed(r);
    pColour->setGreen(g);
    pColour->setBlue(b);
}

/// The unit quaternion of angle 2 acos(w) about the normalised (x, y, z).
unitquaternion readRotation(const QDomElement& e)
{
    // acos() is defined from -1 to 1 only; a w of 1.0000001 would otherwise turn the whole
    // rotation into NaN.
    const double w = std::clamp(readNumber(e, "w"), -1.0, 1.0);
    Vec3f oAxis(readNumber(e, "x"), readNumber(e, "y"), readNumber(e, "z"));
    const double dLength = oAxis.length();
    // An axis without length cannot be normalised, as the division would give NaN, so it stays the
    // zero vector.
    oAxis = dLength < 1e-12 ? Vec3f() : oAxis / dLength;
    // A w of 0.5 gives a half angle of 60 degrees, thus a rotation by 120 degrees, with the axis
    // scaled by about 0.866. Only the direction of x, y and z counts; their length in the file has
    // no effect.
    const double dHalf = std::acos(w);
    return unitquaternion(oAxis * std::sin(dHalf), std::cos(dHalf));
}
Vec3f readTranslation(const QDomElement& e)
{
    return Vec3f(readNumber(e, "x"), readNumber(e, "y"), readNumber(e, "z"));
}
void readOrgans(const QDomNode& list, QMap<QString, bool>* pOrgans)
{
    // The record begins as a copy of the start state, so its organs are dropped first. If a name
    // occurs twice in the file, the later entry wins.
    pOrgans->clear();
    for (QDomNode n = list.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        if (!e.isNull())
            pOrgans->insert(e.attribute(QStringLiteral("name")), readFlag(e, "visibility"));
    }
}

// Fills a record that arrives as a copy of the start state. Attributes named in the tables are
// overwritten even if the file lacks them, then with 0 or cleared, while rotation, translation and
// organs keep the start state when their element is missing. A false return means that the time
// stamp or the source count was refused.
bool readCurrent(const QDomElement& e, SSpKeyFrameAttributes* pRecord, QString* pWhy)
{
    S3DControls& c = pRecord->m_s3DControls;
    if (!readTimeStamp(e, &pRecord->m_dTimeStamp, pWhy))
        return false;
    for (const SFlagField& f : kFrameFlags)
        c.*f.pField = readFlag(e, f.pszName);
    for (const SIntField& f : kFrameInts)
        c.*f.pField = readInt(e, f.pszName);
    for (const SMapFlag& f : kMapFlags)
        c.m_sPDMapData.*f.pField = readFlag(e, f.pszName);
    for (const SMapInt& f : kMapInts)
        c.m_sPDMapData.*f.pField = readInt(e, f.pszName);
    for (const SMapFloat& f : kMapFloats)
        c.m_sPDMapData.*f.pField = readShortNumber(e, f.pszName);
    pRecord->m_sAddnAttributes.m_bVolumeShown = readFlag(e, "mulitmodality_volume");

    readColour(e.firstChildElement(QStringLiteral("mesh_color")), &c.m_oMeshColor);
    const int nSources = readInt(e, "source_list_count");
    // The count comes from the file and drives the loop below. Holding it to the number of child
    // elements keeps a wrong number from creating entries without end.
    if (nSources < 0 || nSources > e.childNodes().count()) {
        if (pWhy)
            *pWhy = QStringLiteral("source count %1 beyond the key frame's children").arg(nSources);
        return false;
    }
    for (int i = 0; i < nSources; ++i) {
        const QDomElement s = e.firstChildElement(QStringLiteral("source_%1").arg(i));
        // The entry is created if the name is new; otherwise the one from the start state is
        // overwritten in place, and its members that are not in the file stay.
        tag_s3DSourceControls& S = c.m_oSourceControls[s.attribute(QStringLiteral("source_name"))];
        for (const SSourceFlag& f : kSourceFlags)
            S.*f.pField = readFlag(s, f.pszName);
        for (const SSourceInt& f : kSourceInts)
            S.*f.pField = readInt(s, f.pszName);
        S.dThreshold = readNumber(s, "volume_intensity_value");
        readColour(s.firstChildElement(QStringLiteral("sourcesurf_color")), &S.oColor);
    }
    const QDomElement rotation = e.firstChildElement(QStringLiteral("RotationQuaternion"));
    if (!rotation.isNull())
        pRecord->m_oRotation = readRotation(rotation);
    const QDomElement translation = e.firstChildElement(QStringLiteral("TranslationVector"));
    if (!translation.isNull())
        pRecord->m_oTranslation = readTranslation(translation);
    const QDomElement organs = e.firstChildElement(QStringLiteral("OrganList"));
    if (!organs.isNull())
        readOrgans(organs, &pRecord->m_oOrgansVisibility);
    return true;
}

// Reads the earlier layout, which knows a single source, stored here under "Original". The child
// elements have no names to go by: rotation, translation and organs are taken by position. A
// record that ends early is accepted and keeps the start state for the rest.
bool readEarlier(const QDomElement& e, SSpKeyFrameAttributes* pRecord, QString* pWhy)
{
    S3DControls& c = pRecord->m_s3DControls;
    if (!readTimeStamp(e, &pRecord->m_dTimeStamp, pWhy))
        return false;
    c.m_bMeshVisible = readFlag(e, "mesh_visibility");
    c.m_bOrgansVisible = readFlag(e, "organs_visibility");
    c.m_sPDMapData.m_bShown = readFlag(e, "pd_map_visibility");
    // Opacity is a fraction in this layout and a percentage in the record, so 0.5 becomes 50.
    // truncatedInt() keeps an absurd number from overflowing the int.
    c.m_nMeshOpacity = truncatedInt(readNumber(e, "mesh_opacity") * 100.0);
    c.m_nOrganOpacity = truncatedInt(readNumber(e, "organ_opacity") * 100.0);
    tag_s3DSourceControls& S = c.m_oSourceControls[QStringLiteral("Original")];
    S.bVolumeShown = readFlag(e, "volume_visibility");
    S.bSurfaceShown = readFlag(e, "sourcesurf_visibility");
    S.nSurfaceOpacity = truncatedInt(readNumber(e, "sourcesurf_opacity"));
    const QDomNode rotation = e.firstChild();
    if (rotation.isNull())
        return true;
    pRecord->m_oRotation = readRotation(rotation.toElement());
    const QDomNode translation = rotation.nextSibling();
    if (translation.isNull())
        return true;
    pRecord->m_oTranslation = readTranslation(translation.toElement());
    const QDomNode organs = translation.nextSibling();
    if (!organs.isNull())
        readOrgans(organs, &pRecord->m_oOrgansVisibility);
    return true;
}

} // namespace

QString keyFrameName(int nNumber)
{
    return QStringLiteral("Key Frame %1").arg(nNumber);
}

// Gives a number above the count of rows and above every number in use, so that a new name does
// not repeat one after rows were deleted. For "Key Frame 1" and "Key Frame 5" the candidates are
// 3, 2 and 6, and the result is 6.
int nextKeyFrameNumber(const QStringList& lstRows)
{
    int nNext = lstRows.size() + 1;
    for (const QString& strRow : lstRows) {
        bool bOk = false;
        // "Key Frame" has nine characters, so the rest is the number. This depends on the text
        // made by keyFrameName(); a row without a number there counts as 0.
        const int n = strRow.mid(9).trimmed().toInt(&bOk);
        nNext = std::max(nNext, (bOk ? n : 0) + 1);
    }
    return nNext;
}

// Spreads the rows evenly over the scale: five rows on a scale of 100 get 0, 25, 50, 75 and 100.
// No rows give an empty list.
QList<double> spreadTimeStamps(int nRows, int nMax)
{
    QList<double> lst;
    const double dStep = nRows > 1 ? double(nMax) / double(nRows - 1) : 0.0;
    for (int i = 0; i < nRows; ++i)
        lst << dStep * i;
    // Repeated steps may miss the end by a rounding error, so the last stamp is set to it exactly.
    // A single row therefore lands at nMax and not at 0.
    if (!lst.isEmpty() && lst.last() != nMax)
        lst.last() = nMax;
    return lst;
}

// Builds the poses of one full turn. A factor of 1 gives 5 poses 90 degrees apart, a factor of 2
// gives 9 poses 45 degrees apart. A text that is no spin, names no known axis or comes with a
// factor below 1 gives an empty list and adds nothing to pAngles.
QList<SPresetPose> spinPreset(const QString& strText, int nFactor, const unitquaternion& oCurrent, int nMax,
                              QList<double>* pAngles)
{
    QList<SPresetPose> lst;
    if (!strText.startsWith(QLatin1String("Spin")) || nFactor < 1)
        return lst;
    const int nKeys = 4 * nFactor + 1;
    double dStep = 360.0 / (4.0 * nFactor);
    // A clockwise spin steps backwards; any other text that begins with "Spin" steps forwards.
    if (strText.startsWith(QLatin1String("Spin CW")))
        dStep = -dStep;
    const double dTime = double(nMax) / (4.0 * nFactor);
    Vec3f oAxis;
    double dStart = 0.0;
    if (strText.contains(QLatin1String("X-Axis"))) {
        oAxis.set(1, 0, 0);
    } else if (strText.contains(QLatin1String("Y-Axis"))) {
        oAxis.set(0, 1, 0);
    } else if (strText.contains(QLatin1String("Z-Axis"))) {
        oAxis.set(0, 0, 1);
    } else if (strText.contains(QLatin1String("Current Axis"))) {
        // The view's own rotation: its angle is the start, its axis the spin axis; an axis with
        // a component that is not positive spins about X.
        dStart = 2.0 * std::acos(std::clamp(oCurrent.w(), -1.0, 1.0)) * kRadToDeg;
        oAxis.set(oCurrent.x(), oCurrent.y(), oCurrent.z());
        // A view that is not rotated has no axis, so X is set to keep the axis from being the zero
        // vector.
        if (oAxis.x == 0.0 && oAxis.y == 0.0 && oAxis.z == 0.0)
            oAxis.x = 1.0;
        if (oAxis.x < 1e-12 || oAxis.y < 1e-12 || oAxis.z < 1e-12)
            oAxis.set(1, 0, 0);
    } else {
        return lst;
    }
    for (int i = 0; i < nKeys; ++i) {
        // The angle is the distance from a full turn. With a start of 0 and steps of 90 it runs
        // 360, 270, 180, 90, 0; clockwise, with steps of -90, it runs 360, 450, 540, 630, 720.
        const double dAngle = std::fabs(dStart + i * dStep - 360.0);
        if (pAngles)
            pAngles->append(dAngle);
        SPresetPose pose;
        pose.oRotation = unitquaternion(dAngle * kDegToRad, oAxis);
        pose.dTimeStamp = std::min(i * dTime, double(nMax)) + dTime;
        lst << pose;
    }
    return lst;
}

// Turns a place name into an offset of half the view's size. For a view of 801 x 600 the halves
// are 400 and 300, as integer division drops the rest, and "Top-Left" gives -400 and 300. If no
// place is named, it returns false and leaves pX and pY alone.
bool zoomOffset(const QString& strText, int nWidth, int nHeight, double* pX, double* pY)
{
    const int w = nWidth / 2, h = nHeight / 2;
    static const struct {
        const char* pszWord;
        int nX, nY;
    } kPlaces[] = {{"Bot-Left", -1, -1},   {"Bot-Center", 0, -1},   {"Bot-Right", 1, -1},
                   {"Center-Left", -1, 0}, {"Center-Center", 0, 0}, {"Center-Right", 1, 0},
                   {"Top-Left", -1, 1},    {"Top-Center", 0, 1},    {"Top-Right", 1, 1}};
    // None of the names is contained in another, so the order of the table does not matter.
    for (const auto& place : kPlaces)
        if (strText.contains(QLatin1String(place.pszWord))) {
            *pX = double(place.nX * w);
            *pY = double(place.nY * h);
            return true;
        }
    return false;
}

bool fadePlan(const QString& strText, SFadePlan* pPlan)
{
    if (!strText.startsWith(QLatin1String("Fade")))
        return false;
    bool bMesh = false, bOrgans = false;
    // The three endings exclude each other: "- Mesh & Organs" does not end in "- Organs", because
    // its last word follows an ampersand.
    if (strText.endsWith(QLatin1String("- Mesh")))
        bMesh = true;
    else if (strText.endsWith(QLatin1String("- Organs")))
        bOrgans = true;
    else if (strText.endsWith(QLatin1String("- Mesh & Organs")))
        bMesh = bOrgans = true;
    // A starts transparent, B opaque; a fade in adds A first, a fade out B first.
    const bool bIn = strText.startsWith(QLatin1String("Fade In"));
    if (!bIn && !strText.startsWith(QLatin1String("Fade Out")))
        return false;
    // Worked on as a local plan, so that pPlan is written only on success. What is not faded keeps
    // the defaults of SFadePlan.
    SFadePlan plan;
    if (bMesh) {
        // A fade in of the mesh goes from 0 to 100 percent, a fade out from 100 to 0.
        plan.nMeshFirst = bIn ? 0 : 100;
        plan.nMeshSecond = bIn ? 100 : 0;
    }
    if (bOrgans) {
        plan.nOrganFirst = bIn ? 0 : 100;
        plan.nOrganSecond = bIn ? 100 : 0;
    }
    *pPlan = plan;
    return true;
}

// Interpolates between each pair of neighbouring key frames, which must be in order of time. Every
// pair gets the share of nTotal that its time stamps cover on the scale of nMax. The last frame of
// a pair stands for the key frame it shares with the next one. Fewer than two key frames give an
// empty list.
QList<SSpKeyFrameAttributes> generateFrames(const QList<SSpKeyFrameAttributes>& lstKeys, int nTotal, int nMax,
                                            double dPDMin, double dPDMax)
{
    QList<SSpKeyFrameAttributes> lstFrames;
    // The thresholds are placed as fractions of this span: with a range of 0 to 200 a value of 50
    // lies at 0.25.
    const double dSpan = dPDMax - dPDMin;
    for (int k = 0; k + 1 < lstKeys.size(); ++k) {
        const SSpKeyFrameAttributes& A = lstKeys.at(k);
        const SSpKeyFrameAttributes& B = lstKeys.at(k + 1);
        const S3DToolsPDMapData& mA = A.m_s3DControls.m_sPDMapData;
        const S3DToolsPDMapData& mB = B.m_s3DControls.m_sPDMapData;
        // A map image with equal minimum and maximum has no position to move along.
        const float nA = dSpan > 0.0 ? singleNumber((mA.m_fValue - dPDMin) / dSpan) : 0.0f;
        const float nB = dSpan > 0.0 ? singleNumber((mB.m_fValue - dPDMin) / dSpan) : 0.0f;
        // Stamps 25 apart on a scale of 100 take a quarter of the frames: 30 out of 120. The
        // result is cut to a whole number.
        const int n = static_cast<int>(double(nTotal) * (B.m_dTimeStamp - A.m_dTimeStamp) / double(nMax));
        // A pair in the wrong order is skipped, and so is one too close together for a single
        // frame. The first pair is let through with n = 0, as it supplies the opening frame.
        if (n < 0 || (n == 0 && k > 0))
            continue;
        // With n = 0 the step of 2 leads past 1 at once, so the loop adds just the frame at t = 0.
        const float fStep = n > 0 ? 1.0f / float(n) : 2.0f;
        // Later pairs start one step in, because their key frame was already added as the end of
        // the pair before. With stamps 0, 50 and 100 on a scale of 100 and a total of 8, each pair
        // has n = 4: the first adds 5 frames, the second 4.
        float t = k == 0 ? 0.0f : fStep;
        while (t <= 1.0f) {
            SSpKeyFrameAttributes F(A.m_oRotation.slerp(A.m_oRotation, B.m_oRotation, t, true),
                                    Vec3f::LERP(A.m_oTranslation, B.m_oTranslation, t),
                                    A.m_dTimeStamp + double(t) * (B.m_dTimeStamp - A.m_dTimeStamp), nullptr, nullptr);
            // Starting from A means that what is not interpolated below, such as visibility, modes
            // and colours, holds A's value throughout the pair and changes only when the next pair
            // begins.
            S3DControls c = A.m_s3DControls;
            const S3DControls& cB = B.m_s3DControls;
            c.m_nMeshOpacity = lerpPercent(A.m_s3DControls.m_nMeshOpacity, cB.m_nMeshOpacity, t);
            c.m_nOrganOpacity = lerpPercent(A.m_s3DControls.m_nOrganOpacity, cB.m_nOrganOpacity, t);
            c.m_sPDMapData.m_nSpanLower = truncatedInt(LERP(float(mA.m_nSpanLower), float(mB.m_nSpanLower), t));
            c.m_sPDMapData.m_nSpanUpper = truncatedInt(LERP(float(mA.m_nSpanUpper), float(mB.m_nSpanUpper), t));
            // A threshold far outside the image's range (a file may hold any) lies at a position
            // beyond every int: it stops at the nearest end.
            c.m_sPDMapData.m_nSliderValue = truncatedInt(100.0 * double(LERP(nA, nB, t)));
            // The threshold is derived from the whole-number position within A's own bounds:
            // position 40 between 0 and 80 gives 32.
            c.m_sPDMapData.m_fValue =
                singleNumber(mA.m_fMin + c.m_sPDMapData.m_nSliderValue * (mA.m_fMax - mA.m_fMin) / 100.0);
            // Rebuilt from the sources of A. One that only B has does not appear before the pair
            // that starts at B, and one that B lacks moves towards the default controls.
            c.m_oSourceControls.clear();
            for (auto it = A.m_s3DControls.m_oSourceControls.cbegin(); it != A.m_s3DControls.m_oSourceControls.cend();
                 ++it) {
                const tag_s3DSourceControls& sA = it.value();
                const tag_s3DSourceControls sB = cB.m_oSourceControls.value(it.key(), tag_s3DSourceControls());
                tag_s3DSourceControls s = sA;
                s.nSurfaceOpacity = lerpPercent(sA.nSurfaceOpacity, sB.nSurfaceOpacity, t);
                s.nOpacityRamp = lerpPercent(sA.nOpacityRamp, sB.nOpacityRamp, t);
                s.nThresholdSlider = lerpPercent(sA.nThresholdSlider, sB.nThresholdSlider, t);
                // Follows from the interpolated slider and not from the two stored thresholds: a
                // slider of 30 over values from 0 to 1000 gives 300.
                s.dThreshold = sA.dValueMin + s.nThresholdSlider * (sA.dValueMax - sA.dValueMin) / 100.0;
                s.fColorLow = LERP(sA.fColorLow, sB.fColorLow, t);
                s.fColorHigh = LERP(sA.fColorHigh, sB.fColorHigh, t);
                c.m_oSourceControls.insert(it.key(), s);
            }
            F.m_s3DControls = c;
            F.m_sAddnAttributes.m_bVolumeShown = A.m_sAddnAttributes.m_bVolumeShown;
            F.m_sAddnAttributes.m_bExtraFlag = A.m_sAddnAttributes.m_bExtraFlag;
            F.m_sAddnAttributes.m_iExtraValue = 0;
            // An exact comparison is enough here, since 0 is assigned and not computed; it holds
            // only for the opening frame of the first pair.
            if (t == 0.0f) {
                F.m_bKeyFrame = true;
                F.m_oOrgansVisibility = A.m_oOrgansVisibility;
            } else if (t + fStep > 1.0f) {
                // Reached when one more step would pass 1, which makes this the last frame of the
                // pair. The added steps need not hit 1 exactly, so a test for t equal to 1 could
                // miss it. Playing and recording count these marks to select the key-frame row.
                F.m_bKeyFrame = true;
                F.m_oOrgansVisibility = B.m_oOrgansVisibility;
            }
            lstFrames << F;
            t += fStep;
        }
    }
    return lstFrames;
}

// Frame i fills the movie from start(i) up to start(i + 1). Since each end is the next start, the
// counts add up to exactly nMovieFrames: 4 frames over 10 have the starts 0, 2, 5, 7 and 10 and
// are shown 2, 3, 2 and 3 times. With more frames than movie frames some get 0.
int movieRepeat(int i, int nFrames, int nMovieFrames)
{
    if (nFrames <= 0 || i < 0 || i >= nFrames)
        return 0;
    // The product is formed in long long, because frame number times movie length can exceed an
    // int.
    const auto start = [&](long long k) { return (k * nMovieFrames) / nFrames; };
    return static_cast<int>(start(i + 1) - start(i));
}

QString numberText(double dValue)
{
    // 0.1 is written as 0.1, where 17 digits would give 0.10000000000000001.
    return QString::asprintf("%.16g", dValue);
}

QString shortNumberText(double dValue)
{
    // Six digits suit values kept in single precision: the float 0.1 is written as 0.1 and not
    // with the digits that appear when it is widened to double.
    return QString::asprintf("%.6g", dValue);
}

// Writes the key frames in the current layout. The source list is a copy that is sorted here, so
// the order of the caller's list has no effect, and source_0, source_1 and so on name the same
// source in each key frame.
QByteArray writeKeyFrameFile(const QList<SSpKeyFrameAttributes>& lstKeys, QStringList lstSourceNames)
{
    std::sort(lstSourceNames.begin(), lstSourceNames.end());
    QDomImplementation oImpl;
    QDomDocument doc(oImpl.createDocumentType(kCurrentDocType, QString(), QString()));
    QDomElement root = doc.createElement(QStringLiteral("KeyFrameAnimation"));
    doc.appendChild(root);
    for (int i = 0; i < lstKeys.size(); ++i) {
        const SSpKeyFrameAttributes& R = lstKeys.at(i);
        const S3DControls& c = R.m_s3DControls;
        QDomElement e = doc.createElement(QStringLiteral("KeyFrame"));
        e.setAttribute(QStringLiteral("id"), QString::number(i + 1));
        e.setAttribute(QStringLiteral("time_stamp"), numberText(R.m_dTimeStamp));
        for (const SFlagField& f : kFrameFlags)
            e.setAttribute(QLatin1String(f.pszName), flagText(c.*f.pField));
        for (const SIntField& f : kFrameInts)
            e.setAttribute(QLatin1String(f.pszName), QString::number(c.*f.pField));
        for (const SMapFlag& f : kMapFlags)
            e.setAttribute(QLatin1String(f.pszName), flagText(c.m_sPDMapData.*f.pField));
        for (const SMapInt& f : kMapInts)
            e.setAttribute(QLatin1String(f.pszName), QString::number(c.m_sPDMapData.*f.pField));
        for (const SMapFloat& f : kMapFloats)
            e.setAttribute(QLatin1String(f.pszName), shortNumberText(double(c.m_sPDMapData.*f.pField)));
        e.setAttribute(QStringLiteral("mulitmodality_volume"), flagText(R.m_sAddnAttributes.m_bVolumeShown));
        // Has to equal the number of source elements written below, since readCurrent() fetches
        // source_0 up to this count.
        e.setAttribute(QStringLiteral("source_list_count"), QString::number(lstSourceNames.size()));

        writeColour(doc, e, "mesh_color", c.m_oMeshColor, true);
        for (int k = 0; k < lstSourceNames.size(); ++k) {
            const QString& strName = lstSourceNames.at(k);
            // A key frame that has no controls for a name is written with the defaults, so that
            // all key frames list the same sources.
            const tag_s3DSourceControls S = c.m_oSourceControls.value(strName, tag_s3DSourceControls());
            QDomElement s = doc.createElement(QStringLiteral("source_%1").arg(k));
            s.setAttribute(QStringLiteral("source_name"), strName);
            for (const SSourceFlag& f : kSourceFlags)
                s.setAttribute(QLatin1String(f.pszName), flagText(S.*f.pField));
            for (const SSourceInt& f : kSourceInts)
                s.setAttribute(QLatin1String(f.pszName), QString::number(S.*f.pField));
            s.setAttribute(QStringLiteral("volume_intensity_value"), numberText(S.dThreshold));
            writeColour(doc, s, "sourcesurf_color", S.oColor, false);
            e.appendChild(s);
        }
        QDomElement rotation = doc.createElement(QStringLiteral("RotationQuaternion"));
        double x = R.m_oRotation.x(), y = R.m_oRotation.y(), z = R.m_oRotation.z();
        // A rotation by nothing has no axis, so X is written. With a w of 1 the sine in
        // readRotation() is 0, and it still reads back as no rotation.
        if (x == 0.0 && y == 0.0 && z == 0.0)
            x = 1.0;
        rotation.setAttribute(QStringLiteral("x"), numberText(x));
        rotation.setAttribute(QStringLiteral("y"), numberText(y));
        rotation.setAttribute(QStringLiteral("z"), numberText(z));
        rotation.setAttribute(QStringLiteral("w"), numberText(R.m_oRotation.w()));
        e.appendChild(rotation);
        QDomElement translation = doc.createElement(QStringLiteral("TranslationVector"));
        translation.setAttribute(QStringLiteral("x"), numberText(R.m_oTranslation.x));
        translation.setAttribute(QStringLiteral("y"), numberText(R.m_oTranslation.y));
        translation.setAttribute(QStringLiteral("z"), numberText(R.m_oTranslation.z));
        e.appendChild(translation);
        QDomElement organs = doc.createElement(QStringLiteral("OrganList"));
        for (auto it = R.m_oOrgansVisibility.cbegin(); it != R.m_oOrgansVisibility.cend(); ++it) {
            QDomElement organ = doc.createElement(QStringLiteral("Organ"));
            organ.setAttribute(QStringLiteral("name"), it.key());
            organ.setAttribute(QStringLiteral("visibility"), flagText(it.value()));
            organs.appendChild(organ);
        }
        e.appendChild(organs);
        root.appendChild(e);
    }
    // The declaration is added by hand because none is put into the document; its encoding has to
    // agree with toUtf8() below.
    QByteArray text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    text += doc.toString(1).toUtf8();
    text += '\n';
    return text;
}

// Makes one record of each element below the root. The first one refused fails the whole file, and
// pKeys is written only at the very end, so a failed read leaves the caller's list as it was. pWhy
// may be null.
bool readKeyFrameFile(const QByteArray& text, const SSpKeyFrameAttributes& oStart,
                      QList<SSpKeyFrameAttributes>* pKeys, QString* pWhy)
{
    QDomDocument doc;
    QString strError;
    int nLine = 0;
    if (!doc.setContent(QString::fromUtf8(text), false, &strError, &nLine)) {
        if (pWhy)
            *pWhy = QStringLiteral("not XML (line %1: %2)").arg(nLine).arg(strError);
        return false;
    }
    // Only the earlier layout is told by its document type; any other type, or none, is read as
    // the current layout.
    const bool bEarlier = doc.doctype().name().toLower() == kEarlierDocType.toLower();
    QList<SSpKeyFrameAttributes> lstRead;
    const QDomElement root = doc.documentElement();
    // The element's name is not looked at, so every child element is taken as a key frame;
    // comments and text between them are skipped.
    for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        if (e.isNull())
            continue;
        // A fresh copy for each key frame, so that a value missing in one is taken from the start
        // state and not from the key frame before it.
        SSpKeyFrameAttributes R = oStart;
        if (!(bEarlier ? readEarlier(e, &R, pWhy) : readCurrent(e, &R, pWhy)))
            return false;
        R.m_bKeyFrame = true;
        lstRead << R;
    }
    // Well-formed XML without a single key frame is refused too, so success means that pKeys holds
    // at least one.
    if (lstRead.isEmpty()) {
        if (pWhy)
            *pWhy = QStringLiteral("no key frame");
        return false;
    }
    *pKeys = lstRead;
    return true;
}

} // namespace HXAnimationRules
