// The photon density map view: loading of the map sets, the grid layout and painting, the
// profile lines and their picking.

#include "CDLView.h"

#include "hxcore/views/HXSImageView.h"
#include "hxtoolkit/gl/Singleton.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/// Grey of the values below the display minimum on the measured and simulated maps.
constexpr IL_PALRGB kBelowMinGrey{153, 153, 153, 255};

} // namespace

// Members are built in the order the class declares them, so the font must be declared before its
// metrics and the metrics before the height taken from them.
CDLView::CDLView(QWidget* pParent)
    : RenderTextWidget(pParent, Qt::WindowFlags()),
      m_oFont(QApplication::font()),
      m_pFontMetrics(new QFontMetrics(m_oFont)),
      m_nFontHeight(m_pFontMetrics->height()),
      m_oMesh(QString())
{
    setObjectName(QString::fromLatin1(metaObject()->className()));
}

CDLView::~CDLView() = default;

// The result is null outside kinds 0 to 2. Callers here dereference it unchecked, because they
// pass a KIND_ constant or an index below m_nKinds, which is at most 3.
CILPalette* CDLView::kindPalette(int nKind)
{
    if (nKind < 0 || nKind > 2)
        return nullptr;
    return m_aPaletteImages[nKind].getPalette();
}

// The pointer leads to a member of the view, whose content the next setPhotonMaps() may replace,
// so a caller should not rely on old values after that call.
const VTNT::Matrix<float>* CDLView::kindValues(int nKind) const
{
    if (nKind < 0 || nKind > 2)
        return nullptr;
    return &m_aValues[nKind];
}

// Copies the chosen maps into one matrix per kind (a row per map, a column per vertex), then gives
// each kind a palette range that holds for all its rows. A null mesh changes nothing, so the
// earlier maps stay on show. Any other early return leaves m_bReady false, and paintGL() then
// draws only the background. No repaint is requested here.
void CDLView::setPhotonMaps(C3DMesh* pMesh, std::vector<std::vector<float> >& measured,
                            std::vector<std::vector<float> >& simulated, QStringList* pNames, int nFirst, int nLast,
                            bool bCompare)
{
    if (!pMesh)
        return;
    // Cleared before any member changes, so that a return halfway cannot leave half-filled
    // matrices marked as ready to draw.
    m_bReady = false;
    m_bCompare = bCompare;
    m_oMesh = *pMesh;
    m_oMesh.showPhotonDensity(true);
    m_oMesh.setOpacity(1.0f);
    m_nKinds = 0;
    m_nFirstMap = nFirst;
    m_nLastMap = nLast;
    // Both ends count: maps 2 to 5 make 4 rows. A last index below the first gives zero or less,
    // which is why the matrix size is clamped while cells() and renderWaves() test m_nMaps for <=
    // 0.
    m_nMaps = nLast - nFirst + 1;
    const int nVertices = static_cast<int>(m_oMesh.getNumOfVertices());
    const int nRows = std::max(0, m_nMaps);

    // The sizes must agree because the copy below checks a map index against the measured set only
    // and then uses it on the simulated set too.
    if (!measured.empty() && measured.size() == simulated.size()) {
        m_nKinds = 2;
        m_aValues[KIND_MEASURED] = VTNT::Matrix<float>(nRows, nVertices, 0.0f);
        m_aValues[KIND_SIMULATED] = VTNT::Matrix<float>(nRows, nVertices, 0.0f);
        if (m_bCompare)
            m_aValues[KIND_ERROR] = VTNT::Matrix<float>(nRows, nVertices, 0.0f);
        if (pNames)
            m_lstMapNames = *pNames;
        Coord3d oMin;
        Coord3d oMax;
        m_oMesh.getBBox(oMin, oMax);
        setBBox(oMin, oMax);
        m_lstKindNames.clear();
    }
    if (m_nKinds == 0 || nRows == 0 || nVertices == 0)
        return;

    // A map index outside the sets or a map shorter than the mesh reads 0 for what is missing.
    const int nSets = static_cast<int>(measured.size());
    auto valueOf = [](const std::vector<float>& map, int k) {
        return k < static_cast<int>(map.size()) ? map[static_cast<size_t>(k)] : 0.0f;
    };
    if (m_bCompare) {
        for (int j = 0; j < nRows; ++j) {
            // Row j holds map nFirst + j: with nFirst 3, row 0 is map 3. A skipped row keeps the
            // zeros the matrix was created with.
            const int nSource = m_nFirstMap + j;
            if (nSource < 0 || nSource >= nSets)
                continue;
            const std::vector<float>& rMeasured = measured[static_cast<size_t>(nSource)];
            const std::vector<float>& rSimulated = simulated[static_cast<size_t>(nSource)];
            for (int k = 0; k < nVertices; ++k) {
                const float fMeasured = valueOf(rMeasured, k);
                const float fSimulated = valueOf(rSimulated, k);
                m_aValues[KIND_MEASURED][j][k] = fMeasured;
                m_aValues[KIND_SIMULATED][j][k] = fSimulated;
                // Relative to the measured value: measured 4 and simulated 5 give 25, simulated 3
                // gives -25. Where nothing was measured the error is 0, whatever was simulated,
                // which avoids a division by zero.
                m_aValues[KIND_ERROR][j][k] = fMeasured != 0.0f ? (fSimulated - fMeasured) / fMeasured * 100.0f : 0.0f;
            }
        }
        // The third kind is counted only now that its matrix is filled; the matrix itself was
        // sized above under the same m_bCompare flag.
        m_nKinds = 3;
        m_lstKindNames = QStringList{QStringLiteral("Measured"), QStringLiteral("Simulated"), QStringLiteral("% Error")};
    } else {
        m_lstKindNames = QStringList{QStringLiteral("Photon density mapping"),
                                     QStringLiteral("Photon density mapping (Uncertainty)")};
    }

    double adMin[3];
    double adMax[3];
    for (int i = 0; i < m_nKinds; ++i) {
        // The limits start reversed, so the first row's values replace both.
        adMin[i] = std::numeric_limits<double>::max();
        adMax[i] = -std::numeric_limits<double>::max();
        for (int j = 0; j < nRows; ++j) {
            CILImage& rHolder = m_aPaletteImages[i];
            // The holder takes one row at a time to find its extremes. After the loop it has seen
            // the last row most recently, so the range over all rows has to be set explicitly
            // further down.
            rHolder.initWithData(HXS_DT_FLOAT, nVertices, 1, m_aValues[i][j]);
            adMin[i] = std::min(adMin[i], rHolder.Min());
            adMax[i] = std::max(adMax[i], rHolder.Max());
        }
    }
    for (int i = 0; i < m_nKinds; ++i) {
        CILPalette* pPalette = m_aPaletteImages[i].getPalette();
        pPalette->setColorTableType(HXS_CT_RAINBOW, pPalette->getColorTableLow(), pPalette->getColorTableHigh());
        pPalette->setCLUTinfo();
        pPalette->setReversed(1);
        pPalette->setAlphaMode(1, 1.0);
        // The error palette is left out: its range below is symmetric about 0 and reaches the
        // largest error, so no error value lies under its minimum.
        if (i != KIND_ERROR)
            pPalette->setColorForBelowMin(kBelowMinGrey);
    }
    if (m_bCompare) {
        // Measured and simulated share one range, so that equal values get equal colours on both.
        // With minima 2 and 3 and maxima 40 and 50 the range is 1 to 50; halving keeps a positive
        // minimum above the low end of the scale.
        const double dLow = 0.5 * std::min(adMin[KIND_MEASURED], adMin[KIND_SIMULATED]);
        const double dHigh = std::max(adMax[KIND_MEASURED], adMax[KIND_SIMULATED]);
        kindPalette(KIND_MEASURED)->SetImageMinMax(dLow, dHigh);
        kindPalette(KIND_SIMULATED)->SetImageMinMax(dLow, dHigh);
        // Errors from -20 to 35 give the range -35 to 35, which puts an error of 0 in the middle
        // of the colour scale.
        const double dSpan = std::max(std::fabs(adMin[KIND_ERROR]), std::fabs(adMax[KIND_ERROR]));
        kindPalette(KIND_ERROR)->SetImageMinMax(-dSpan, dSpan);
    } else {
        for (int i = 0; i < m_nKinds; ++i)
            kindPalette(i)->SetImageMinMax(adMin[i], adMax[i]);
    }
    m_bReady = true;
}

// Splits the box into its centre and a box of the same size around the origin: x from 10 to 30
// becomes centre 20 and -10 to 10. renderWaves() shifts the mesh by the same centre, so mesh,
// projection and profile lines agree.
void CDLView::setBBox(const Coord3d& oMin, const Coord3d& oMax)
{
    m_oBBoxCenter = Coord3d{(oMin.x + oMax.x) / 2.0, (oMin.y + oMax.y) / 2.0, (oMin.z + oMax.z) / 2.0};
    m_oBBoxMin = Coord3d{oMin.x - m_oBBoxCenter.x, oMin.y - m_oBBoxCenter.y, oMin.z - m_oBBoxCenter.z};
    m_oBBoxMax = Coord3d{oMax.x - m_oBBoxCenter.x, oMax.y - m_oBBoxCenter.y, oMax.z - m_oBBoxCenter.z};
    const double dHalfDiagonal =
        std::sqrt(m_oBBoxMax.x * m_oBBoxMax.x + m_oBBoxMax.y * m_oBBoxMax.y + m_oBBoxMax.z * m_oBBoxMax.z);
    // Half extents of 3, 4 and 12 give a half diagonal of 13 and a shift of -39. At scale 1 the
    // turned mesh then lies 2 to 4 half diagonals in front of the eye, so the far plane of 1000 in
    // setupView() holds half diagonals up to 250.
    m_fTransZ = static_cast<float>(-3.0 * dHalfDiagonal);
}

// These are the centred limits, not the mesh's own coordinates; m_oBBoxCenter must be added to get
// back to those.
void CDLView::getBBox(Coord3d& oMin, Coord3d& oMax) const
{
    oMin = m_oBBoxMin;
    oMax = m_oBBoxMax;
}

// The angles are in degrees, and fmod keeps the sign: 725 becomes 5 and -370 becomes -10.
void CDLView::setRotation(double x, double y, double z)
{
    m_fRotX = static_cast<float>(std::fmod(x, 360.0));
    m_fRotY = static_cast<float>(std::fmod(y, 360.0));
    m_fRotZ = static_cast<float>(std::fmod(z, 360.0));
    update();
}

void CDLView::getRotation(double& x, double& y, double& z) const
{
    x = m_fRotX;
    y = m_fRotY;
    z = m_fRotZ;
}

// Unlike setRotation(), this asks for no repaint, so the new scale shows with the next one.
void CDLView::setScale(double s)
{
    m_fScale = static_cast<float>(s);
}

// The z value replaces the depth shift that setBBox() worked out, so it must keep the mesh between
// the near and far planes of setupView().
void CDLView::setTranslation(double x, double y, double z)
{
    m_fTransX = static_cast<float>(x);
    m_fTransY = static_cast<float>(y);
    m_fTransZ = static_cast<float>(z);
}

// OpenGL applies the last call to the vertices first, so the mesh turns about z, then y, then x.
// Changing the order changes the picture for the same three angles.
void CDLView::rotate()
{
    glRotatef(m_fRotX, 1.0f, 0.0f, 0.0f);
    glRotatef(m_fRotY, 0.0f, 1.0f, 0.0f);
    glRotatef(m_fRotZ, 0.0f, 0.0f, 1.0f);
}

// The projection is orthographic, so this depth shift does not change the size of the mesh; it
// only places it within the clip range.
void CDLView::translate()
{
    glTranslatef(0.0f, 0.0f, m_fTransZ);
}

void CDLView::scale()
{
    glScalef(m_fScale, m_fScale, m_fScale);
}

// For a vertex the order runs backwards: rotated, scaled, then moved away. The shift is therefore
// neither turned nor scaled.
void CDLView::transform()
{
    translate();
    scale();
    rotate();
}

// Fits the x and y extent of the box into a cell without distortion, and resets the modelview
// matrix through createGlOrtho(). A box of 20 by 10 in a cell of 100 by 100 has aspect 2 against
// 1, so the view is 100 wide and 50 high, at x + 0 and y + 25.
void CDLView::setupView(int x, int y, int nWidth, int nHeight)
{
    const double dBoxHeight = m_oBBoxMax.y - m_oBBoxMin.y;
    const double dAspect = dBoxHeight != 0.0 ? std::fabs((m_oBBoxMax.x - m_oBBoxMin.x) / dBoxHeight) : 1.0;
    const double dCell = nHeight != 0 ? double(nWidth) / double(nHeight) : 1.0;
    double dViewWidth = 0.0;
    double dViewHeight = 0.0;
    if (dAspect > dCell) {
        dViewWidth = nWidth;
        dViewHeight = dAspect != 0.0 ? nWidth / dAspect : nHeight;
    } else {
        dViewWidth = dAspect * nHeight;
        dViewHeight = nHeight;
    }
    createGlViewport(x + int(((nWidth - 10) - dViewWidth) / 2.0) + 5, y + int(((nHeight - 10) - dViewHeight) / 2.0) + 5,
                     int(dViewWidth), int(dViewHeight));
    // The near value of -1 keeps the plane z = 0 visible, where the profile lines are drawn with
    // an identity modelview matrix.
    createGlOrtho(float(m_oBBoxMin.x), float(m_oBBoxMax.x), float(m_oBBoxMin.y), float(m_oBBoxMax.y), -1.0f, 1000.0f);
}

// The Singleton is told of each viewport set here, so callers go through this helper rather than
// calling glViewport alone.
void CDLView::createGlViewport(int x, int y, int nWidth, int nHeight)
{
    glViewport(x, y, nWidth, nHeight);
    Singleton::getInstance()->glViewport(x, y, nWidth, nHeight);
}

void CDLView::createGlOrtho(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(fLeft, fRight, fBottom, fTop, fNear, fFar);
    Singleton::getInstance()->glOrtho(fLeft, fRight, fBottom, fTop, fNear, fFar);
    // Callers rely on ending in modelview mode with an identity matrix: the light position and the
    // profile lines are given in that state.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void CDLView::initializeGL()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

// Picking multiplies mouse positions by the device pixel ratio and subtracts them from this
// height, so the size has to be in device pixels.
void CDLView::resizeGL(int nWidth, int nHeight)
{
    m_nGLWidth = nWidth;
    m_nGLHeight = nHeight;
    update();
}

void CDLView::paintGL()
{
    if (isHidden())
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Goes first because it covers the whole widget, and it also sets the point size of m_oFont
    // for the text drawn later in the frame.
    paintBackground();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
    if (m_bReady)
        renderWaves();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glPopAttrib();
    glFlush();
}

void CDLView::paintBackground()
{
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    // A QFont point size must be above zero, so a preference of 0 or less becomes 1.
    m_oFont.setPointSize(std::max(1, prefs.m_n3DTextSize));
    const QColor oTop = prefs.m_bBkgColorType ? prefs.m_oBkgSolidColor : prefs.m_oBkgGradientTopColor;
    const QColor oBottom = prefs.m_bBkgColorType ? prefs.m_oBkgSolidColor : prefs.m_oBkgGradientBottomColor;
    createGlViewport(0, 0, m_nGLWidth, m_nGLHeight);
    createGlOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUADS);
    glColor4f(oBottom.red() / 255.0f, oBottom.green() / 255.0f, oBottom.blue() / 255.0f, 1.0f);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glColor4f(oTop.red() / 255.0f, oTop.green() / 255.0f, oTop.blue() / 255.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glPopAttrib();
}

void CDLView::setupLights(bool bOn)
{
    if (!bOn) {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        return;
    }
    // A fourth component of 0 makes the light directional. The position is transformed by the
    // modelview matrix current at this call, so renderWaves() sets it before transform(); the
    // light then stays fixed while the mesh turns.
    const GLfloat afPosition[4] = {0.0f, 0.0f, m_fTransZ, 0.0f};
    const GLfloat afAmbient[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    const GLfloat afDiffuse[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    const GLfloat afSpecular[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    glLightfv(GL_LIGHT0, GL_POSITION, afPosition);
    glLightfv(GL_LIGHT0, GL_AMBIENT, afAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, afDiffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, afSpecular);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

// Gives the lower left corner of each cell with its kind and map. renderWaves() computes the cell
// width and height with the same formulas, so a change to the layout has to be made in both
// places.
QList<CDLView::SCell> CDLView::cells() const
{
    QList<SCell> lstCells;
    if (m_nKinds <= 0 || m_nMaps <= 0)
        return lstCells;
    const int W = m_nGLWidth;
    const int H = m_nGLHeight;
    const int F = m_nFontHeight;
    if (m_bSideBySide) {
        const int nCellWidth = (W - kColorBarWidth * m_nKinds) / m_nKinds;
        const int nCellHeight = (H - F) / m_nMaps;
        for (int j = 0; j < m_nMaps; ++j)
            for (int i = 0; i < m_nKinds; ++i)
                lstCells.append(SCell{kColorBarWidth + i * (kColorBarWidth + nCellWidth), H - F - nCellHeight, i, j});
    } else {
        // One column per map and one row per kind, counted from the top while OpenGL counts from
        // the bottom. With H 620, F 20 and two kinds the cells are 300 high, at y 300 for kind 0
        // and y 0 for kind 1.
        const int nCellWidth = (W - kColorBarWidth) / m_nMaps;
        const int nCellHeight = (H - F) / m_nKinds;
        for (int j = 0; j < m_nMaps; ++j)
            for (int i = 0; i < m_nKinds; ++i)
                lstCells.append(SCell{kColorBarWidth + j * nCellWidth, H - F - (i + 1) * nCellHeight, i, j});
    }
    return lstCells;
}

// Besides drawing, this stores the cell size that pickCells() and dragging use, so a paint has to
// come before the first pick.
void CDLView::renderWaves()
{
    if (m_nKinds <= 0 || m_nMaps <= 0)
        return;
    const int W = m_nGLWidth;
    const int H = m_nGLHeight;
    const int F = m_nFontHeight;
    if (m_bSideBySide) {
        m_nCellWidth = (W - kColorBarWidth * m_nKinds) / m_nKinds;
        m_nCellHeight = (H - F) / m_nMaps;
    } else {
        m_nCellWidth = (W - kColorBarWidth) / m_nMaps;
        m_nCellHeight = (H - F) / m_nKinds;
    }
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    const QColor oText = prefs.m_o3DViewTextColor;

    // Colour bars with the unit and, in rows, the kind name.
    for (int i = 0; i < m_nKinds; ++i) {
        const int nBarX = m_bSideBySide ? i * (kColorBarWidth + m_nCellWidth) : 0;
        const int nBarY = m_bSideBySide ? H - F - m_nCellHeight : H - F - (i + 1) * m_nCellHeight;
        createGlViewport(nBarX, nBarY, kColorBarWidth, m_nCellHeight);
        createGlOrtho(0.0f, float(kColorBarWidth), 0.0f, float(m_nCellHeight), -1.0f, 1.0f);
        CHXSImageView::renderColorBar(kindPalette(i), this, 5.0f, float(2 * F + 2), 30.0f,
                                      float(m_nCellHeight - 3 * F - 2), true);
        glColor4f(oText.red() / 255.0f, oText.green() / 255.0f, oText.blue() / 255.0f, 1.0f);
        // The error map gets no unit, being a percentage. For a display unit other than these two
        // the text stays empty and nothing is drawn.
        if (i == KIND_MEASURED || i == KIND_SIMULATED) {
            QString strUnit;
            if (m_eDisplayUnit == HXS_UNIT_RADIANCE)
                strUnit = QString::fromUtf8("photons/mm\u00b3");
            else if (m_eDisplayUnit == HXS_UNIT_EFFICIENCY)
                strUnit = QStringLiteral("NTF Efficiency");
            if (!strUnit.isEmpty())
                renderText(5.0, double(F + 2), 0.0, strUnit, m_oFont, 2000);
        }
        if (!m_bSideBySide && i < m_lstKindNames.size())
            renderText(5.0, 2.0, 0.0, m_lstKindNames.at(i), m_oFont, 2000);
    }

    // Header band: map names over the columns, or kind names over the cells.
    glColor3f(1.0f, 0.0f, 0.0f);
    const QStringList& lstHeaders = m_bSideBySide ? m_lstKindNames : m_lstMapNames;
    const int nHeaders = m_bSideBySide ? std::min(int(lstHeaders.size()), m_nKinds) : int(lstHeaders.size());
    for (int n = 0; n < nHeaders; ++n) {
        const int nCellX = m_bSideBySide ? kColorBarWidth + n * (kColorBarWidth + m_nCellWidth)
                                         : kColorBarWidth + n * m_nCellWidth;
        createGlViewport(nCellX, H - F, m_nCellWidth, F);
        createGlOrtho(0.0f, float(m_nCellWidth), 0.0f, float(F), -1.0f, 1.0f);
        const QString& strHeader = lstHeaders.at(n);
        // Centres the name: a cell 200 wide and a text of 80 start at 60. A text wider than the
        // cell gives a negative start.
        const int nTextX = (m_nCellWidth - m_pFontMetrics->horizontalAdvance(strHeader)) / 2;
        glColor3f(1.0f, 0.0f, 0.0f);
        renderText(double(nTextX), 0.0, 0.0, strHeader, m_oFont, 2000);
    }

    // The maps.
    for (const SCell& oCell : cells()) {
        setupView(oCell.x, oCell.y, m_nCellWidth, m_nCellHeight);
        setupLights(true);
        glPushMatrix();
        transform();
        // Issued last, so it acts on the vertices first: the mesh centre moves to the origin, and
        // the rotation turns the mesh about its own centre.
        glTranslated(-m_oBBoxCenter.x, -m_oBBoxCenter.y, -m_oBBoxCenter.z);
        // All cells share one mesh object, so its colours have to be set anew before each render
        // call.
        applyPhotonDensityMapping(oCell.nKind, oCell.nMap);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        m_oMesh.render(true, GL_RENDER);
        drawTransIlluminationCrossHair(0);
        glDisable(GL_COLOR_MATERIAL);
        glPopMatrix();
        // The matrix is restored and the light is off before the profile lines, so they stay flat,
        // unrotated and in their plain red. Without the depth test the mesh cannot cover them.
        setupLights(false);
        if (m_bLineProfileOn) {
            glDisable(GL_DEPTH_TEST);
            drawLineProfile(GL_RENDER);
            glEnable(GL_DEPTH_TEST);
        }
    }
}

void CDLView::applyPhotonDensityMapping(int nKind, int nMap)
{
    if (nKind < 0 || nKind >= m_nKinds || !m_bReady)
        return;
    const VTNT::Matrix<float>& rValues = m_aValues[nKind];
    if (nMap < 0 || nMap >= rValues.num_rows())
        return;
    m_oMesh.setPhotonDensityMapping(rValues[nMap], kindPalette(nKind));
}

void CDLView::drawTransIlluminationCrossHair(unsigned int)
{
    // Points are pairs of x and y; surplus entries in the longer list are ignored.
    const int nPoints = std::min(m_lstCrossHairX.size(), m_lstCrossHairY.size());
    if (nPoints == 0)
        return;
    const float h = float(0.05 * (m_oBBoxMax.x - m_oBBoxMin.x));
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_LOGIC_OP);
    // XOR mixes the marks with the pixels already there, so drawing the same mark twice cancels
    // it, as two identical points would.
    glLogicOp(GL_XOR);
    glLineWidth(3.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    for (int k = 0; k < nPoints; ++k) {
        const float x = m_lstCrossHairX.at(k);
        const float y = m_lstCrossHairY.at(k);
        glVertex3f(x - h, y, 0.0f);
        glVertex3f(x + h, y, 0.0f);
        glVertex3f(x, y - h, 0.0f);
        glVertex3f(x, y + h, 0.0f);
    }
    glEnd();
    glLineWidth(1.0f);
    glDisable(GL_COLOR_LOGIC_OP);
    glEnable(GL_DEPTH_TEST);
}

// Used both for painting and for picking. The line positions are fractions of the box: 0.25 in a
// box from -10 to 10 lies at -5. The names 1 (horizontal) and 2 (vertical) are what doSelection()
// returns; outside select mode OpenGL ignores name calls.
void CDLView::drawLineProfile(unsigned int nRenderMode)
{
    glInitNames();
    glPushName(0);
    glLineWidth(float(m_nLineWidth));
    glColor3f(1.0f, 0.0f, 0.0f);
    const float fMinX = float(m_oBBoxMin.x);
    const float fMaxX = float(m_oBBoxMax.x);
    const float fMinY = float(m_oBBoxMin.y);
    const float fMaxY = float(m_oBBoxMax.y);
    const float fY = fMinY + m_fHorzLinePos * (fMaxY - fMinY);
    const float fX = fMinX + m_fVertLinePos * (fMaxX - fMinX);
    const bool bSelect = nRenderMode == GL_SELECT;
    // glLoadName is not allowed between glBegin and glEnd, so each line needs a block of its own.
    if (bSelect)
        glLoadName(1);
    glBegin(GL_LINES);
    glVertex2f(fMinX, fY);
    glVertex2f(fMaxX, fY);
    glEnd();
    if (bSelect)
        glLoadName(2);
    glBegin(GL_LINES);
    glVertex2f(fX, fMinY);
    glVertex2f(fX, fMaxY);
    glEnd();
    glLineWidth(1.0f);
}

// Draws the profile lines in select mode, clipped to 10 by 10 pixels around the mouse, and returns
// the name of the line hit or 0. It needs a current context and the cell's viewport, which
// setupView() sets. Each record takes 4 entries here, so two lines fit into the buffer of 10.
int CDLView::doSelection(QMouseEvent* pEvent)
{
    GLuint auBuffer[10] = {};
    glSelectBuffer(10, auBuffer);
    glGetIntegerv(GL_VIEWPORT, m_anPickViewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glRenderMode(GL_SELECT);
    glLoadIdentity();
    const double dX = std::round(pEvent->localPos().x() * devicePixelRatioF());
    const double dY = std::round(pEvent->localPos().y() * devicePixelRatioF());
    // The pick matrix has to precede glOrtho, since it narrows the finished projection. Mouse y
    // counts from the top and OpenGL from the bottom, hence the subtraction.
    gluPickMatrix(dX, double(m_nGLHeight) - dY, 10.0, 10.0, m_anPickViewport);
    glOrtho(m_oBBoxMin.x, m_oBBoxMax.x, m_oBBoxMin.y, m_oBBoxMax.y, -1.0, 1000.0);
    Singleton::getInstance()->glOrtho(m_oBBoxMin.x, m_oBBoxMax.x, m_oBBoxMin.y, m_oBBoxMax.y, -1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (m_bLineProfileOn)
        drawLineProfile(GL_SELECT);
    const GLint nHits = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A hit record: name count, depth minimum, depth maximum, names. The first record wins, so
    // at the crossing the horizontal line (drawn first) is the one picked.
    if (nHits <= 0 || auBuffer[0] == 0)
        return 0;
    return int(auBuffer[3]);
}

void CDLView::renderText(double x, double y, double, const QString& text, const QFont& font, int)
{
    RenderTextWidget::renderText(x, y, 0.0, text, font, 2000);
}

// The error map stays linear: it can hold negative values, which have no logarithm.
void CDLView::onLogScale(bool on)
{
    kindPalette(KIND_MEASURED)->setLogScale(on ? 1 : 0);
    kindPalette(KIND_SIMULATED)->setLogScale(on ? 1 : 0);
    update();
}

// Turns the mouse position into box coordinates with the matrices current at the call, so
// setupView() of the right cell must come just before. The projection is orthographic, so x and y
// do not depend on the window depth of 0 used here.
void CDLView::unprojectPick(QMouseEvent* pEvent, double& dWorldX, double& dWorldY)
{
    glGetDoublev(GL_MODELVIEW_MATRIX, m_adPickModelview);
    glGetDoublev(GL_PROJECTION_MATRIX, m_adPickProjection);
    glGetIntegerv(GL_VIEWPORT, m_anPickViewport);
    const double dX = pEvent->localPos().x() * devicePixelRatioF();
    const double dY = double(m_nGLHeight) - pEvent->localPos().y() * devicePixelRatioF();
    double dWorldZ = 0.0;
    gluUnProject(dX, dY, 0.0, m_adPickModelview, m_adPickProjection, m_anPickViewport, &dWorldX, &dWorldY, &dWorldZ);
}

// Tries the cells in turn and stops at the first with a line under the mouse, remembering its
// corner for the drag. Without a hit the world coordinates and the remembered cell stay as they
// were.
int CDLView::pickCells(QMouseEvent* pEvent, double& dWorldX, double& dWorldY)
{
    for (const SCell& oCell : cells()) {
        setupView(oCell.x, oCell.y, m_nCellWidth, m_nCellHeight);
        const int nHit = doSelection(pEvent);
        if (nHit == 1 || nHit == 2) {
            m_anPickedCell[0] = oCell.x;
            m_anPickedCell[1] = oCell.y;
            setupView(oCell.x, oCell.y, m_nCellWidth, m_nCellHeight);
            unprojectPick(pEvent, dWorldX, dWorldY);
            return nHit;
        }
    }
    return 0;
}

// The inverse of the positions in drawLineProfile(): y -5 in a box from -10 to 10 gives 5 / 20 =
// 0.25. The strict comparisons refuse the border and also rule out a box of zero width or height
// before the divisions. Both lines move, whichever was picked.
bool CDLView::moveLinesTo(double dWorldX, double dWorldY)
{
    if (!(m_oBBoxMin.x < dWorldX && dWorldX < m_oBBoxMax.x && m_oBBoxMin.y < dWorldY && dWorldY < m_oBBoxMax.y))
        return false;
    m_fHorzLinePos = float(std::fabs((m_oBBoxMin.y - dWorldY) / (m_oBBoxMax.y - m_oBBoxMin.y)));
    m_fVertLinePos = float(std::fabs((m_oBBoxMin.x - dWorldX) / (m_oBBoxMax.x - m_oBBoxMin.x)));
    return true;
}

void CDLView::followMouse(double dWorldX, double dWorldY)
{
    // Outside the box the lines keep their last place, but m_nSelectedLine is untouched, so a drag
    // goes on when the mouse returns.
    if (!moveLinesTo(dWorldX, dWorldY)) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    setCursor(Qt::PointingHandCursor);
    update();
    emit updateProfileData(true);
    emit updateProfileData(false);
}

void CDLView::mousePressEvent(QMouseEvent* pEvent)
{
    if (m_bLineProfileOn && pEvent->button() == Qt::LeftButton) {
        // Mouse events arrive outside paintGL(), so the context must be made current before
        // picking issues OpenGL calls.
        makeCurrent();
        double dWorldX = 0.0;
        double dWorldY = 0.0;
        m_nSelectedLine = pickCells(pEvent, dWorldX, dWorldY);
        doneCurrent();
        if (m_nSelectedLine != 0)
            followMouse(dWorldX, dWorldY);
    }
    RenderTextWidget::mousePressEvent(pEvent);
}

void CDLView::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_bLineProfileOn) {
        makeCurrent();
        if (m_nSelectedLine != 0) {
            double dWorldX = 0.0;
            double dWorldY = 0.0;
            // A drag stays with the cell it began in. Over a neighbouring cell the position falls
            // outside this box, and moveLinesTo() refuses it.
            setupView(m_anPickedCell[0], m_anPickedCell[1], m_nCellWidth, m_nCellHeight);
            unprojectPick(pEvent, dWorldX, dWorldY);
            doneCurrent();
            followMouse(dWorldX, dWorldY);
        } else {
            double dWorldX = 0.0;
            double dWorldY = 0.0;
            // pickCells() overwrites the remembered cell on a hit, so it is saved here and put
            // back afterwards.
            int anCell[2] = {m_anPickedCell[0], m_anPickedCell[1]};
            const int nHit = pickCells(pEvent, dWorldX, dWorldY);
            // Hovering does not change the cell a drag started in.
            m_anPickedCell[0] = anCell[0];
            m_anPickedCell[1] = anCell[1];
            doneCurrent();
            setCursor(nHit != 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
    }
    RenderTextWidget::mouseMoveEvent(pEvent);
}

void CDLView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // The release of any button ends the drag.
    m_nSelectedLine = 0;
    setCursor(Qt::ArrowCursor);
    RenderTextWidget::mouseReleaseEvent(pEvent);
}
