// The photon density map window: layout, loading per wavelength or image source, the choice of
// one map or all, the initial profile lines, the profiles through the turned mesh and the
// trans-illumination cross-hairs.

#include "CDLWindow.h"

#include "CDLView.h"

#include "hxcore/scene3d/C3DLineSet.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxreconmath/sort/Indexx.h"
#include "hxspinbox/QtThumbWheel.h"
#include "hxtoolkit/plots/CHXSGLXYPlot1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace {

// Smallest size of each profile plot. The constructor, a change of selection and each redrawn
// profile set it again.
const QSize kPlotMinimum(700, 285);

// Builds one flat button of the top row. The parent owns the button, and the object name must be
// Latin-1 because it is wrapped in QLatin1String.
QToolButton* makeToolButton(QWidget* pParent, const char* pName, const QString& strIcon, const QString& strTip,
                            const QString& strWhatsThis)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setObjectName(QLatin1String(pName));
    pButton->setAutoRaise(true);
    pButton->setIcon(QIcon(strIcon));
    pButton->setIconSize(QSize(20, 20));
    pButton->setToolTip(strTip);
    pButton->setWhatsThis(strWhatsThis);
    return pButton;
}

// Formats a line position for the labels, for example 12.34 as "12.3". QString::asprintf ignores
// the locale, so the decimal separator stays a point.
QString oneDecimal(double d)
{
    return QString::asprintf("%.1f", d);
}

} // namespace

// Builds the rows from top to bottom and connects them last, so setting the initial values of the
// controls calls no slot. Widgets are children of the dialog and are deleted with it. The unnamed
// second parameter is not used.
CDLWindow::CDLWindow(QWidget* pParent, const char*, Qt::WindowFlags flags) : QDialog(pParent, flags)
{
    // The mesh of the map slots, so that they can also be reached through queued connections.
    qRegisterMetaType<C3DMesh*>("C3DMesh*");
    QFont oFont = font();
    // Two points smaller than the inherited font, but at least 1, because setPointSize needs a
    // value above zero.
    oFont.setPointSize(std::max(1, oFont.pointSize() - 2));
    setFont(oFont);
    setMinimumSize(900, 700);
    setWindowTitle(QStringLiteral("Photon Density Maps"));

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(3, 3, 3, 3);

    // Row 1: selector, angle of view, log scale and the tool buttons.
    auto* pTopRow = new QHBoxLayout();
    m_pSelectorCaption = new QLabel(QStringLiteral("Wavelength:"), this);
    m_pSelectorCaption->setObjectName(QStringLiteral("m_pSelectorCaption"));
    m_pSelectorCaption->setWhatsThis(QStringLiteral(
        "<b>Wavelength:</b><br>Sets the wavelength for which the photon density map is applied to the 3D surface.</br>"));
    m_pSelector = new QComboBox(this);
    m_pSelector->setObjectName(QStringLiteral("m_pSelector"));
    auto* pAngleCaption = new QLabel(QStringLiteral("Angle of View:"), this);
    m_pThumbWheel = new QtThumbWheel(this);
    m_pThumbWheel->setObjectName(QStringLiteral("m_pThumbWheel"));
    m_pThumbWheel->setMaximumSize(200, 18);
    m_pThumbWheel->setMinimumSize(150, 20);
    m_pThumbWheel->setOrientation(Qt::Horizontal);
    m_pThumbWheel->setRange(0, 360);
    m_pThumbWheel->setValue(0);
    m_pThumbWheel->setWhatsThis(QStringLiteral("<b>Thumb Wheel</b> - Controls the Angle of view."));
    m_pLogScale = new QCheckBox(QStringLiteral("Log Scale"), this);
    m_pLogScale->setObjectName(QStringLiteral("m_pLogScale"));
    m_pLogScale->setChecked(false);
    m_pLogScale->setWhatsThis(
        QStringLiteral("<b>Log Scale:</b><br>Applylogarithmic scale to the photon density map display.</br>"));
    m_pSeparator = new QFrame(this);
    m_pSeparator->setFrameShape(QFrame::VLine);
    m_pSeparator->setFrameShadow(QFrame::Sunken);
    m_pExportGraphics = makeToolButton(this, "m_pExportGraphics", QStringLiteral(":/hxcore/images/export_graphics.xpm"),
                                       QStringLiteral("Export active view as an image"),
                                       QStringLiteral("<b>Export Graphics</b> - Export active view as an image."));
    m_pExportGraphics->setShortcut(QKeySequence(tr("Ctrl+E")));
    m_pCopy = makeToolButton(this, "m_pCopy", QStringLiteral(":/Resource/filecopy_enabled.xpm"),
                             QStringLiteral("Copy active view on to the clipboard"),
                             QStringLiteral("<b>Copy Graphics</b> - Copy active view on to the clipboard."));
    m_pCopy->setShortcut(QKeySequence(tr("Ctrl+C")));
    m_pPrint = makeToolButton(this, "m_pPrint", QStringLiteral(":/Resource/fileprint_enabled.xpm"),
                              QStringLiteral("Print active view"), QStringLiteral("<b>Print</b> - Print Active View."));
    m_pPrint->setShortcut(QKeySequence(tr("Ctrl+P")));
    for (QToolButton* pButton : {m_pExportGraphics, m_pCopy, m_pPrint})
        pButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pExportData = makeToolButton(
        this, "m_pExportData", QStringLiteral(":/Resource/export_enabled.xpm"),
        QStringLiteral("<b>Export Data: </b> Exports the Photon Density Line Profile Data."),
        QStringLiteral("<b>Export Data: </b> - Exports the Photon Density Line Profile Data."));
    pTopRow->addWidget(m_pSelectorCaption);
    pTopRow->addWidget(m_pSelector);
    pTopRow->addWidget(pAngleCaption);
    pTopRow->addWidget(m_pThumbWheel);
    pTopRow->addWidget(m_pLogScale);
    pTopRow->addWidget(m_pSeparator);
    pTopRow->addWidget(m_pExportGraphics);
    pTopRow->addWidget(m_pCopy);
    pTopRow->addWidget(m_pPrint);
    pTopRow->addWidget(m_pExportData);
    pTopRow->addStretch(1);
    pLayout->addLayout(pTopRow);

    // Row 2: the view.
    m_pView = new CDLView(this);
    QSizePolicy oPolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    // A new QSizePolicy starts without height-for-width, so the view's own setting is carried over
    // before its policy is replaced.
    oPolicy.setHeightForWidth(m_pView->sizePolicy().hasHeightForWidth());
    m_pView->setSizePolicy(oPolicy);
    m_pView->setMinimumSize(200, 200);
    std::vector<std::vector<float> > vecNone;
    m_pView->setPhotonMaps(nullptr, vecNone, vecNone, nullptr, 0, 0, true);
    // With stretch 1, the view takes the spare height when the dialog grows, while the rows around
    // it have stretch 0.
    pLayout->addWidget(m_pView, 1);

    // Row 3: the profile plots.
    auto* pPlotRow = new QHBoxLayout();
    m_pHorzPlot = new CHXSGLXYPlot1(this, "m_pHorzPlot");
    m_pHorzPlot->setObjectName(QStringLiteral("m_pHorzPlot"));
    m_pVertPlot = new CHXSGLXYPlot1(this, "m_pVertPlot");
    m_pVertPlot->setObjectName(QStringLiteral("m_pVertPlot"));
    m_pHorzPlot->setMinimumSize(kPlotMinimum);
    m_pVertPlot->setMinimumSize(kPlotMinimum);
    m_pHorzPlot->setTitle(QStringLiteral("Horizontal Profile"));
    m_pVertPlot->setTitle(QStringLiteral("Vertical Profile"));
    m_pHorzPlot->initInstance();
    m_pVertPlot->initInstance();
    pPlotRow->addWidget(m_pHorzPlot);
    pPlotRow->addWidget(m_pVertPlot);
    pLayout->addLayout(pPlotRow);

    // Row 4: the line positions.
    auto* pPositionRow = new QHBoxLayout();
    m_pHorzCaption = new QLabel(QStringLiteral("Position:"), this);
    m_pHorzValue = new QLabel(QStringLiteral("0"), this);
    m_pVertCaption = new QLabel(QStringLiteral("Position:"), this);
    m_pVertValue = new QLabel(QStringLiteral("0"), this);
    m_pHorzValue->setObjectName(QStringLiteral("m_pHorzValue"));
    m_pVertValue->setObjectName(QStringLiteral("m_pVertValue"));
    pPositionRow->addItem(new QSpacerItem(100, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
    pPositionRow->addWidget(m_pHorzCaption);
    pPositionRow->addWidget(m_pHorzValue);
    pPositionRow->addItem(new QSpacerItem(100, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
    pPositionRow->addWidget(m_pVertCaption);
    pPositionRow->addWidget(m_pVertValue);
    pPositionRow->addStretch(1);
    pLayout->addLayout(pPositionRow);

    // Rows 5 and 6: a line and the close button.
    auto* pLine = new QFrame(this);
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Sunken);
    pLayout->addWidget(pLine);
    auto* pButtonRow = new QHBoxLayout();
    pButtonRow->addStretch(1);
    auto* pClose = new QPushButton(QStringLiteral("Close"), this);
    pClose->setObjectName(QStringLiteral("m_pCloseButton"));
    pButtonRow->addWidget(pClose);
    pLayout->addLayout(pButtonRow);

    // The string-based connections are checked at run time: renaming a slot or changing its
    // signature still compiles, and the control then does nothing except log a warning.
    connect(m_pExportGraphics, SIGNAL(clicked()), this, SLOT(onExportGraphics()));
    connect(m_pCopy, SIGNAL(clicked()), this, SLOT(onClickCopyGraphics()));
    connect(m_pPrint, SIGNAL(clicked()), this, SLOT(onClickPrintGraphics()));
    // activated fires on a choice by the user, not on setCurrentIndex. loadCommon can therefore
    // fill the selector without starting a selection change, and has to set the view up itself.
    connect(m_pSelector, SIGNAL(activated(int)), this, SLOT(onSelChangeWavelengthCombo(int)));
    // The view emits this twice after a profile line has moved, with true and then false, so both
    // plots are rebuilt.
    connect(m_pView, SIGNAL(updateProfileData(bool)), this, SLOT(updateProfileData(bool)));
    connect(pClose, SIGNAL(clicked()), this, SLOT(accept()));
    connect(m_pExportData, SIGNAL(clicked()), this, SLOT(onProfileExportButtonClicked()));
    connect(m_pThumbWheel, SIGNAL(valueChanged(int)), this, SLOT(onRotateY(int)));
    // Goes straight to the view. The window keeps no log state of its own beyond the check box.
    connect(m_pLogScale, SIGNAL(toggled(bool)), m_pView, SLOT(onLogScale(bool)));
    // toggled is emitted on a change, so the unchecked start state is passed to the view by hand.
    m_pView->onLogScale(false);
}

// The two profile buffers are filled by getPlotData in updateProfileData. They are released with
// std::free, like the position arrays from the same call, so they must come from malloc and not
// from new[].
CDLWindow::~CDLWindow()
{
    std::free(m_pdMeasuredProfile);
    std::free(m_pdSimulatedProfile);
}

// The key is the text shown in the selector for a map. The points are looked up when a map is
// chosen, so a new hash shows at the next selection.
void CDLWindow::setTransIllumXPts(const QHash<QString, QList<float> >& xPts)
{
    m_hashTransIllumX = xPts;
}

void CDLWindow::setTransIllumYPts(const QHash<QString, QList<float> >& yPts)
{
    m_hashTransIllumY = yPts;
}

// Shows or hides everything that has a meaning for a single map: both plots, their position
// captions and values, and the export button.
void CDLWindow::showProfileWidgets(bool bShow)
{
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pHorzPlot, m_pVertPlot, m_pHorzCaption, m_pVertCaption,
                                                            m_pHorzValue, m_pVertValue, m_pExportData})
        pWidget->setVisible(bShow);
}

// Shared end of both load methods. It relies on the mesh, the two map sets and the map count being
// set already, refills the selector and starts with all maps in the grid. lstNames must hold one
// name per map: the all entry then lands at index mapCount(), which is how
// onSelChangeWavelengthCombo recognises it. With three maps, indices 0 to 2 are maps and 3 is the
// all entry.
void CDLWindow::loadCommon(const QStringList& lstNames, const QString& strAllEntry)
{
    const int nMaps = mapCount();
    m_pSelector->clear();
    m_lstMapNames.clear();
    QStringList* pNames = nullptr;
    // The names are handed over only when the selector is filled with them.
    if (!lstNames.isEmpty() && nMaps > 0) {
        m_lstMapNames = lstNames;
        m_pSelector->addItems(m_lstMapNames);
        m_pSelector->addItem(strAllEntry);
        // Selects the all entry just added, to match the full range of maps given to the view
        // below.
        m_pSelector->setCurrentIndex(m_pSelector->count() - 1);
        pNames = &m_lstMapNames;
    }
    m_pView->m_bSideBySide = false;
    // The grid of all maps has no profile lines to drag, so the view does not need move events
    // while no button is pressed.
    m_pView->m_bLineProfileOn = false;
    m_pView->setMouseTracking(false);
    // The last index is inclusive. Without maps the range becomes 0 to -1, and the empty sets
    // leave the view not ready.
    m_pView->setPhotonMaps(m_pMesh, *m_pMeasured, *m_pSimulated, pNames, 0, nMaps - 1, true);
    m_pView->update();
    showProfileWidgets(false);
    if (m_pMesh) {
        Coord3d oMin;
        Coord3d oMax;
        m_pMesh->getBBox(oMin, oMax);
        // Line positions are stored as fractions of the box and shown in mesh coordinates: 0.5 in
        // a box from -10 to 30 gives 10.0. The horizontal line has a y position, the vertical one
        // an x position.
        m_pHorzValue->setText(oneDecimal(m_pView->m_fHorzLinePos * (oMax.y - oMin.y) + oMin.y));
        m_pVertValue->setText(oneDecimal(m_pView->m_fVertLinePos * (oMax.x - oMin.x) + oMin.x));
    }
}

void CDLWindow::loadSources(C3DMesh* p3DMesh, std::vector<std::vector<float> >* pMeasuredPhotonMaps,
                            std::vector<std::vector<float> >* pSimulatedPhotonMaps, QStringList* pSrcNames,
                            EDISPLAYUNIT eDisplayUnit)
{
    // A null name list becomes an empty one, which leaves the selector empty but still loads the
    // maps.
    loadSources(p3DMesh, pMeasuredPhotonMaps, pSimulatedPhotonMaps, pSrcNames ? *pSrcNames : QStringList(), eDisplayUnit);
}

void CDLWindow::loadWavelengths(C3DMesh* p3DMesh, std::vector<std::vector<float> >* pMeasuredPhotonMaps,
                                std::vector<std::vector<float> >* pSimulatedPhotonMaps, QStringList* pWaveNames)
{
    loadWavelengths(p3DMesh, pMeasuredPhotonMaps, pSimulatedPhotonMaps, pWaveNames ? *pWaveNames : QStringList());
}

// Keeps the pointers to the mesh and both sets, not copies. They are read again at each selection
// and for each profile, so the caller must keep them alive and unchanged in size while the window
// uses them. Missing or unequal sets return before the view is touched.
void CDLWindow::loadSources(C3DMesh* p3DMesh, std::vector<std::vector<float> >* pMeasuredPhotonMaps,
                            std::vector<std::vector<float> >* pSimulatedPhotonMaps, QStringList srcName,
                            EDISPLAYUNIT eDisplayUnit)
{
    m_pMesh = p3DMesh;
    m_pMeasured = pMeasuredPhotonMaps;
    m_pSimulated = pSimulatedPhotonMaps;
    m_nSources = m_pSimulated ? static_cast<int>(m_pSimulated->size()) : 0;
    if (!m_pMeasured || !m_pSimulated || m_pMeasured->size() != m_pSimulated->size())
        return;
    // After a load that gets this far, at most one of the two counts is above zero: sources here,
    // wavelengths in loadWavelengths.
    m_nWavelengths = 0;
    m_pSelectorCaption->setText(QStringLiteral("Image sources:"));
    m_pSelectorCaption->setWhatsThis(QStringLiteral("<b>Image sources:</b><br>Sets the Image sources for which the NTF "
                                                    "efficiency map is applied to the 3D surface.</br>"));
    // Has to precede a profile update, which picks the title of the y axis from this unit.
    m_pView->m_eDisplayUnit = eDisplayUnit;
    loadCommon(srcName, QStringLiteral("All Images"));
}

// Counterpart of loadSources for one map per wavelength, with the same rule that the caller keeps
// the mesh and both sets alive.
void CDLWindow::loadWavelengths(C3DMesh* p3DMesh, std::vector<std::vector<float> >* pMeasuredPhotonMaps,
                                std::vector<std::vector<float> >* pSimulatedPhotonMaps, QStringList waveNames)
{
    m_pMesh = p3DMesh;
    m_pMeasured = pMeasuredPhotonMaps;
    m_pSimulated = pSimulatedPhotonMaps;
    m_nWavelengths = m_pMeasured ? static_cast<int>(m_pMeasured->size()) : 0;
    if (!m_pMeasured || !m_pSimulated || m_pMeasured->size() != m_pSimulated->size())
        return;
    m_nSources = 0;
    loadCommon(waveNames, QStringLiteral("All Waves"));
}

void CDLWindow::onRotateY(int deg)
{
    // The turn is about the y axis alone. updateProfileData depends on this, as it rebuilds the
    // rotation from the y angle and ignores the other two.
    m_pView->setRotation(0.0, double(deg), 0.0);
    const int nIndex = m_pSelector->currentIndex();
    // The profiles depend on the angle, since turning brings other triangles to the front. With
    // the all entry chosen the index equals mapCount(), and there is no profile to refresh.
    if (nIndex >= 0 && nIndex < mapCount()) {
        updateProfileData(true);
        updateProfileData(false);
    }
}

// Switches between one map side by side with its profiles and the grid of all maps. An index below
// the map count is a map, an index equal to it is the all entry, and any other index just
// repaints.
void CDLWindow::onSelChangeWavelengthCombo(int nIndex)
{
    m_pHorzPlot->setMinimumSize(kPlotMinimum);
    m_pVertPlot->setMinimumSize(kPlotMinimum);
    const int nMaps = mapCount();
    if (m_pMeasured && m_pSimulated && nIndex >= 0 && nIndex < nMaps) {
        // The plots are made visible first because updateProfileData draws a plot only if it is
        // visible.
        showProfileWidgets(true);
        m_pView->m_bSideBySide = true;
        m_pView->setPhotonMaps(m_pMesh, *m_pMeasured, *m_pSimulated, &m_lstMapNames, nIndex, nIndex, true);
        m_pView->m_bLineProfileOn = true;
        // With tracking on, the view also gets mouse moves while no button is pressed.
        m_pView->setMouseTracking(true);
        // Must come before the two profile updates, which cut the mesh at the positions set here.
        // It moves the lines to the maximum of the chosen map, so positions dragged earlier are
        // lost on a new choice.
        updateProfileLocations(m_pMesh, *m_pMeasured, nIndex);
        updateProfileData(true);
        updateProfileData(false);
        updateTranIllumCrossHairPos(m_pMesh, nIndex);
    } else if (m_pMeasured && m_pSimulated && nIndex == nMaps) {
        m_pView->m_bSideBySide = false;
        m_pView->setPhotonMaps(m_pMesh, *m_pMeasured, *m_pSimulated, &m_lstMapNames, 0, nMaps - 1, true);
        m_pView->m_bLineProfileOn = false;
        m_pView->setMouseTracking(false);
        showProfileWidgets(false);
        // Empties the plots and draws them once more, so that no old curves appear when they are
        // shown again.
        m_pHorzPlot->clear();
        m_pVertPlot->clear();
        m_pHorzPlot->plotData();
        m_pVertPlot->plotData();
    }
    m_pView->update();
}

// Puts both profile lines through the vertex with the highest value of the given map. If no such
// vertex can be found, the lines stay where they were.
void CDLWindow::updateProfileLocations(C3DMesh* p3DMesh, std::vector<std::vector<float> >& pPhotonMap, int nIndex)
{
    if (!p3DMesh || pPhotonMap.empty() || nIndex < 0 || nIndex >= static_cast<int>(pPhotonMap.size()))
        return;
    const std::vector<float>& rMap = pPhotonMap[static_cast<size_t>(nIndex)];
    const long nVertices = static_cast<long>(rMap.size());
    if (nVertices == 0)
        return;
    CILImage oImage;
    // The values are treated as an image one row high and one column per vertex, so that the image
    // statistics can find the maximum and its place.
    if (!oImage.initWithData(HXS_DT_FLOAT, nVertices, 1, rMap.data()))
        return;
    oImage.RefreshImageStats();
    tagImageStatsInfo oStats{};
    oStats.bStatsFlag = 1;
    if (oImage.imageStats(&oStats, true, nullptr, 0, 0) != 0)
        return;
    // Row times width plus column turns the pixel back into a vertex number. In row 0 this is
    // simply the column.
    const unsigned long nVertex = static_cast<unsigned long>(nVertices * long(oStats.dMaxRow) + long(oStats.dMaxCol));
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    if (!p3DMesh->getVertex(nVertex, x, y, z))
        return;
    Coord3d oMin;
    Coord3d oMax;
    p3DMesh->getBBox(oMin, oMax);
    // The position is the vertex's distance from the lower edge as a fraction of the box: y = 20
    // in a box from -10 to 30 gives 30 / 40 = 0.75. A box without extent in this direction keeps
    // the old position, which avoids a division by zero.
    if (oMax.y != oMin.y)
        m_pView->m_fHorzLinePos = float(std::fabs((oMin.y - y) / (oMax.y - oMin.y)));
    if (oMax.x != oMin.x)
        m_pView->m_fVertLinePos = float(std::fabs((oMin.x - x) / (oMax.x - oMin.x)));
    m_pView->update();
}

// Builds one profile by turning the mesh as in the view, cutting its front triangles with a plane
// at the line position, and sorting the cut points along the line. Measured and simulated values
// go through the same cuts and end up in one plot. Without a single chosen map or a valid mesh it
// returns and leaves the plot as it is.
void CDLWindow::updateProfileData(bool bHorizontal)
{
    const int nIndex = m_pSelector->currentIndex();
    if (!m_pMesh || !m_pMesh->isPhotonDensityMappingValid() || !m_pMeasured || !m_pSimulated || nIndex < 0
        || nIndex >= mapCount())
        return;
    const std::vector<float>& rMeasured = (*m_pMeasured)[static_cast<size_t>(nIndex)];
    const std::vector<float>& rSimulated = (*m_pSimulated)[static_cast<size_t>(nIndex)];
    const unsigned long nVertices = m_pMesh->getNumOfVertices();
    // Triangle corners index both value vectors below, so each needs at least one value per
    // vertex.
    if (nVertices == 0 || rMeasured.size() < nVertices || rSimulated.size() < nVertices)
        return;

    C3DLineSet oMeasuredSet;
    C3DLineSet oSimulatedSet;
    oMeasuredSet.reset();
    oSimulatedSet.reset();
    Coord3d oMin;
    Coord3d oMax;
    m_pMesh->getBBox(oMin, oMax);
    const Vec3f oCentre((oMin.x + oMax.x) / 2.0, (oMin.y + oMax.y) / 2.0, (oMin.z + oMax.z) / 2.0);

    double dRotX = 0.0;
    double dRotY = 0.0;
    double dRotZ = 0.0;
    m_pView->getRotation(dRotX, dRotY, dRotZ);
    // Stays as constructed when the angle is 0, so the code relies on a default matrix being the
    // identity. The two translation matrices below set just their elements 12 to 14 and need the
    // same.
    matrix oTurn;
    if (dRotY != 0.0) {
        // A quaternion takes half the angle, in radians and here with the sign reversed: 90
        // degrees gives about -0.785.
        const double dHalf = -dRotY * 0.01745329251994 / 2.0;
        const Vec3f oAxis = Vec3f(0.0, 1.0, 0.0).normalized();
        const unitquaternion oQuat(oAxis * std::sin(dHalf), std::cos(dHalf));
        matrix oToCentre;
        oToCentre.m[12] = oCentre.x;
        oToCentre.m[13] = oCentre.y;
        oToCentre.m[14] = oCentre.z;
        matrix oFromCentre;
        oFromCentre.m[12] = -oCentre.x;
        oFromCentre.m[13] = -oCentre.y;
        oFromCentre.m[14] = -oCentre.z;
        // Applied to a point from right to left: move the box centre to the origin, turn, move
        // back. Without the two shifts the mesh would swing around the origin instead of its own
        // centre.
        oTurn = oToCentre * oQuat.getRotMatrix() * oFromCentre;
    }

    // The first three elements are the plane normal and the fourth is its position along that
    // normal, so a horizontal profile cuts at y = dCut and a vertical one at x = dCut.
    double adPlane[4] = {0.0, 0.0, 0.0, 0.0};
    double dCut = 0.0;
    if (bHorizontal) {
        // The position refers to the box of the unturned mesh. The plane therefore stays in place
        // while the mesh turns through it. Example: 0.25 in a box from -10 to 30 cuts at 0.
        dCut = oMin.y + m_pView->m_fHorzLinePos * (oMax.y - oMin.y);
        adPlane[1] = 1.0;
    } else {
        dCut = oMin.x + m_pView->m_fVertLinePos * (oMax.x - oMin.x);
        adPlane[0] = 1.0;
    }
    adPlane[3] = dCut;

    const Vec3f oZAxis(0.0, 0.0, 1.0);
    const unsigned long nTriangles = m_pMesh->getNumOfTriangles();
    for (unsigned long t = 0; t < nTriangles; ++t) {
        unsigned int a = 0;
        unsigned int b = 0;
        unsigned int c = 0;
        // A triangle that cannot be read or that names a vertex outside the mesh is left out,
        // because its corners index the value vectors.
        if (!m_pMesh->getTriangle(t, a, b, c) || a >= nVertices || b >= nVertices || c >= nVertices)
            continue;
        Vec3f aP[3];
        const unsigned int anIndex[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            double x = 0.0;
            double y = 0.0;
            double z = 0.0;
            m_pMesh->getVertex(anIndex[k], x, y, z);
            aP[k] = oTurn * Vec3f(x, y, z);
        }
        // Cross product of two edges. It points towards +z when the corners run counter-clockwise
        // as seen from +z.
        const Vec3f n = (aP[0] - aP[1]) ^ (aP[1] - aP[2]);
        // Keeps triangles facing +z after the turn, so the back of the surface adds no second
        // curve. Triangles without area have a zero normal and drop out at the first test, before
        // an angle is computed.
        if (!(n.z > 0.0 && n.angle(oZAxis) < 90.0))
            continue;
        // Each corner carries its map value as a fourth component beside its position. Both sets
        // are clipped with the same plane and corners, so their cut points lie at the same
        // positions.
        oMeasuredSet.clipTriangle(adPlane, _UVec3f(aP[0], rMeasured[a]), _UVec3f(aP[1], rMeasured[b]),
                                  _UVec3f(aP[2], rMeasured[c]));
        oSimulatedSet.clipTriangle(adPlane, _UVec3f(aP[0], rSimulated[a]), _UVec3f(aP[1], rSimulated[b]),
                                   _UVec3f(aP[2], rSimulated[c]));
    }

    double* pMeasuredX = nullptr;
    double* pMeasuredY = nullptr;
    double* pSimulatedX = nullptr;
    double* pSimulatedY = nullptr;
    unsigned long nMeasured = 0;
    unsigned long nSimulated = 0;
    // The position arrays belong to this call and are freed at its end. The value arrays go into
    // members, which hold the profile of the latest call, horizontal or vertical.
    oMeasuredSet.getPlotData(&pMeasuredX, &pMeasuredY, &m_pdMeasuredProfile, nMeasured);
    oSimulatedSet.getPlotData(&pSimulatedX, &pSimulatedY, &m_pdSimulatedProfile, nSimulated);
    // A horizontal cut runs along x and a vertical one along y. The measured positions serve both
    // curves.
    double* pPositions = bHorizontal ? pMeasuredX : pMeasuredY;
    CHXSGLXYPlot1* pPlot = bHorizontal ? m_pHorzPlot : m_pVertPlot;
    const unsigned long nCount = std::min(nMeasured, nSimulated);
    if (pPositions && m_pdMeasuredProfile && m_pdSimulatedProfile && nCount > 0 && pPlot) {
        m_nProfileCount = nCount;
        NRVec<float> vecPositions(static_cast<int>(nCount));
        for (unsigned long k = 0; k < nCount; ++k)
            vecPositions[static_cast<int>(k)] = static_cast<float>(pPositions[k]);
        NRVec<int> vecOrder(static_cast<int>(nCount));
        // The cut points arrive in triangle order, not along the line. indexx leaves the positions
        // alone and returns the order: 3, 1, 2 gives the indices 1, 2, 0.
        indexx(vecPositions, vecOrder);
        std::vector<double> vecSortedPos(nCount);
        std::vector<double> vecSortedMeasured(nCount);
        std::vector<double> vecSortedSimulated(nCount);
        for (unsigned long k = 0; k < nCount; ++k) {
            const int nFrom = vecOrder[static_cast<int>(k)];
            vecSortedPos[k] = vecPositions[nFrom];
            vecSortedMeasured[k] = m_pdMeasuredProfile[nFrom];
            vecSortedSimulated[k] = m_pdSimulatedProfile[nFrom];
        }
        // The sorted values go back into the member arrays, so these match the sorted positions in
        // the plot and the count stored in m_nProfileCount.
        std::copy(vecSortedMeasured.begin(), vecSortedMeasured.end(), m_pdMeasuredProfile);
        std::copy(vecSortedSimulated.begin(), vecSortedSimulated.end(), m_pdSimulatedProfile);

        pPlot->clear();
        pPlot->setXAxisTitle(QStringLiteral("Position (mm)"));
        if (m_pView->m_eDisplayUnit == HXS_UNIT_EFFICIENCY)
            pPlot->setYAxisTitle(QStringLiteral("NTF Efficiency"));
        else if (m_pView->m_eDisplayUnit == HXS_UNIT_RADIANCE)
            pPlot->setYAxisTitle(tr("Photon density (photons/mm\u00b3)"));
        pPlot->addDataLine(QStringLiteral("Measured"), vecSortedPos.data(), m_pdMeasuredProfile, nCount);
        pPlot->addDataLine(QStringLiteral("Simulated"), vecSortedPos.data(), m_pdSimulatedProfile, nCount);
        DISPLAY_SETTINGS oMeasuredLook;
        oMeasuredLook.m_oLineColor = QColor(Qt::blue);
        DISPLAY_SETTINGS oSimulatedLook;
        oSimulatedLook.m_oLineColor = QColor(Qt::red);
        pPlot->setDisplaySettings(QStringLiteral("Measured"), oMeasuredLook);
        pPlot->setDisplaySettings(QStringLiteral("Simulated"), oSimulatedLook);
        pPlot->setMinimumSize(kPlotMinimum);
        // A hidden plot still gets its lines and titles, but is not drawn.
        if (pPlot->isVisible())
            pPlot->plotData();
    }
    std::free(pMeasuredX);
    std::free(pMeasuredY);
    std::free(pSimulatedX);
    std::free(pSimulatedY);

    (bHorizontal ? m_pHorzValue : m_pVertValue)->setText(oneDecimal(dCut));
    m_pView->update();
}

// Hands the view the source positions of one map, looked up by its name in the selector. Both
// lists are emptied first, so a map without stored points shows no cross-hairs left from the map
// before it.
void CDLWindow::updateTranIllumCrossHairPos(C3DMesh* pMesh, int nIndex)
{
    if (!pMesh || !m_pView)
        return;
    m_pView->m_lstCrossHairX.clear();
    m_pView->m_lstCrossHairY.clear();
    const QString strName = m_pSelector->itemText(nIndex);
    if (!m_hashTransIllumX.contains(strName) || !m_hashTransIllumY.contains(strName))
        return;
    const QList<float> lstX = m_hashTransIllumX.value(strName);
    const QList<float> lstY = m_hashTransIllumY.value(strName);
    Coord3d oMin;
    Coord3d oMax;
    pMesh->getBBox(oMin, oMax);
    // Points are pairs, so a surplus in the longer list is ignored.
    const int nPoints = std::min(lstX.size(), lstY.size());
    for (int k = 0; k < nPoints; ++k) {
        // The stored values are scaled by the box size, and y changes its sign. In a box 40 wide
        // and 20 high, the pair 0.25, 0.25 becomes 10, -5. The lower corner of the box is not
        // added here.
        m_pView->m_lstCrossHairX.append(float(lstX.at(k) * std::fabs(oMax.x - oMin.x)));
        m_pView->m_lstCrossHairY.append(float(-(lstY.at(k) * std::fabs(oMax.y - oMin.y))));
    }
}
