/*
 * Fills the dialog from the active sequence window's transformed 3D ROI and turns spin box edits
 * into calls on that window's transform tool. onUpdate3DROIPropertiesDlg() carries data from the
 * ROI to the widgets with their signals blocked; the value slots carry it back through
 * applyEdit(), which reads the ROI's corners afresh. Positions and lengths are typed as absolute
 * values and become offsets and factors against those corners, while angles go to the tool as
 * entered. Both directions rely on the same corner numbering. Colour bypasses the tool and goes
 * straight to the window's 3D manager.
 */
#include "controls3d/HXS3DROIPropertiesDlg.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "hxcore/scene3d/3DMath.h"
#include "hxcore/scene3d/C3DROI.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DTransformTool.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QDateTime>
#include <QSignalBlocker>

#include <functional>

namespace {

// Returns null when there is no application, no active child window, or the active one is not a
// sequence window, so callers need a single null test.
CHXSSequenceWindow* activeSequenceWindow()
{
    CHXSChildWindow* pWindow = getApp() ? getApp()->getActiveChildWindow() : nullptr;
    return pWindow && pWindow->getIsSequenceWindow() ? dynamic_cast<CHXSSequenceWindow*>(pWindow) : nullptr;
}

// Yields the scene's transform tool only while the current tool reports type 2. With another tool
// active the result is null, and callers then leave the ROI's geometry alone.
C3DTransformTool* currentTransformTool(C3DScene* pScene)
{
    if (!pScene || !pScene->getCurrentTool() || pScene->getCurrentTool()->getToolType() != 2)
        return nullptr;
    return pScene->getTransformTool();
}

// Sets a box without emitting valueChanged. Otherwise filling the dialog would run the value slots
// and feed the displayed, possibly rounded, numbers back into the ROI as edits.
void setValue(QDoubleSpinBox* pBox, double dValue)
{
    const QSignalBlocker oBlock(pBox);
    pBox->setValue(dValue);
}

void setSwatch(QLabel* pLabel, const QColor& oColor)
{
    QPalette oPalette;
    oPalette.setColor(pLabel->backgroundRole(), oColor);
    pLabel->setPalette(oPalette);
}

} // namespace

// setupUi() has to come before init(), which connects and labels the widgets that it creates.
CHXS3DROIPropertiesDlg::CHXS3DROIPropertiesDlg(QDialog* pParent, const char* pszName, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
    setupUi(this);
    setObjectName(pszName ? QString::fromLatin1(pszName) : QStringLiteral("CHXS3DROIPropertiesDlg"));
    init();
}

CHXS3DROIPropertiesDlg::~CHXS3DROIPropertiesDlg() = default;

void CHXS3DROIPropertiesDlg::init()
{
    setFont(getMACDefaultFont());
    connect(m_pXcSB, SIGNAL(valueChanged(double)), this, SLOT(onValueChangeXcSB(double)));
    connect(m_pYcSB, SIGNAL(valueChanged(double)), this, SLOT(onValueChangeYcSB(double)));
    connect(m_pZcSB, SIGNAL(valueChanged(double)), this, SLOT(onValueChangeZcSB(double)));
    connect(m_pWidthSB, SIGNAL(valueChanged(double)), this, SLOT(onValueChangeWidthSB(double)));
    connect(m_pHeightSB, SIGNAL(valueChanged(double)), this, SLOT(onValueChangeHeightSB(double)));
    connect(m_pDepthSB, SIGNAL(valueChanged(double)), this, SLOT(onValueChangeDepthSB(double)));
    connect(m_pXAxisRotationSB, SIGNAL(valueChanged(double)), this, SLOT(onValueChangeXRotation(double)));
    connect(m_pYAxisRotationSB, SIGNAL(valueChanged(double)), this, SLOT(onValueChangeYRotation(double)));
    connect(m_pZAxisRotationSB, SIGNAL(valueChanged(double)), this, SLOT(onValueChangeZRotation(double)));
    connect(m_pColorDialogTB, SIGNAL(clicked()), this, SLOT(onColorDialogTBClicked()));
    connect(m_pDonePB, SIGNAL(clicked()), this, SLOT(onDonePBClicked()));
    if (getApp())
        connect(getApp(), SIGNAL(sequenceRemoved(CHXSSequenceDataset*)), this, SLOT(onSequenceRemoved(CHXSSequenceDataset*)));
    // Label colours group the fields by axis: blue for x, green for y, red for z. Two widget names
    // do not match their role: angleTextLabel carries Zc and m_pLblHeight_3 carries Depth.
    m_pLblXc->setText(QStringLiteral("<font color='blue'>Xc</font>"));
    m_pLblYc->setText(QStringLiteral("<font color='green'>Yc</font>"));
    angleTextLabel->setText(QStringLiteral("<font color='red'>Zc</font>"));
    m_pLblWidth->setText(QStringLiteral("<font color='blue'>Width</font>"));
    m_pLblHeight->setText(QStringLiteral("<font color='green'>Height</font>"));
    m_pLblHeight_3->setText(QStringLiteral("<font color='red'>Depth</font>"));
    m_pLblXRot->setText(QStringLiteral("<font color='blue'>XRot</font>"));
    m_pLblYRot->setText(QStringLiteral("<font color='green'>YRot</font>"));
    m_pLblZRot->setText(QStringLiteral("<font color='red'>ZRot</font>"));
}

// Works on the dialog held by the application rather than on this object, so the slot can be
// called on whichever instance is at hand.
void CHXS3DROIPropertiesDlg::onShow3DROIPropertiesDlg()
{
    CHXS3DROIPropertiesDlg* pDialog = getApp() ? getApp()->get3DROIPropertiesDlg() : nullptr;
    if (!pDialog)
        return;
    pDialog->move(0, 70);
    // showNormal() also brings the dialog back when it was minimised; a plain show() would leave
    // it so.
    pDialog->showNormal();
    pDialog->activateWindow();
    getApp()->restoreActiveWindowIfMaximized();
}

void CHXS3DROIPropertiesDlg::onUpdate3DROIPropertiesDlg()
{
    // A hidden dialog skips the work. It may therefore hold old values until the next update that
    // arrives while it is shown or minimised.
    if (!isVisible() && !isMinimized())
        return;
    CHXSSequenceWindow* pWindow = activeSequenceWindow();
    if (!pWindow)
        return;
    C3DSGManager* pManager = pWindow->get3DSGManager();
    C3DROI* pRoi = pManager ? pManager->getTransformed3DROI() : nullptr;
    const QString strSequence = pWindow->getSequenceDataset() ? pWindow->getSequenceDataset()->getSequenceName() : QString();
    m_pSequenceNameLB->setText(strSequence);
    // Without a transformed ROI the fields are blanked and the whole dialog is disabled, so no
    // edit can start until a later update finds a ROI and enables it again.
    if (!pRoi) {
        m_pROINameLB->setText(QString());
        for (QDoubleSpinBox* pBox : {m_pXcSB, m_pYcSB, m_pZcSB, m_pWidthSB, m_pHeightSB, m_pDepthSB})
            setValue(pBox, 0.0);
        setSwatch(m_pColorLB, Qt::gray);
        setEnabled(false);
        return;
    }
    // The code below uses this corner numbering: P[1], P[3] and P[4] are the neighbours of P[0]
    // along width, height and depth, and P[6] is the corner diagonally opposite P[0].
    Vec3f P[8];
    pRoi->getTransformedBBoxCorners(P);
    double ax = 0.0, ay = 0.0, az = 0.0;
    pRoi->get3DROIRotationAngles(ax, ay, az);
    // The box counts as aligned when edge 0-1 keeps y and z and edge 0-3 keeps x and z. A tilted
    // box whose three stored angles are all zero has no usable angle information; that is logged
    // and the update goes on with zeros.
    const bool bAxisAligned = P[0].y == P[1].y && P[0].z == P[1].z && P[0].x == P[3].x && P[0].z == P[3].z;
    if (ax == 0.0 && ay == 0.0 && az == 0.0 && !bAxisAligned)
        if (CHXSLog* pLog = getLogObject())
            pLog->log(tr("Old dataset, Cannot retrieve angle information for the 3D ROI"), QString(), 0,
                      QDateTime::currentDateTime().toString(), 2, false);
    // Hands the ROI's stored angles to the tool, because applyRotation() later reads all three
    // angles back from the tool and stores them on the ROI.
    if (C3DTransformTool* pTool = currentTransformTool(pWindow->get3DScene()))
        pTool->setAngles(ax, ay, az);
    m_pROINameLB->setText(pRoi->getName());
    // The midpoint of a box diagonal is its centre at any rotation. With P[0].x = 10 and P[6].x =
    // 50 the box shows 30.
    setValue(m_pXcSB, (P[0].x + P[6].x) / 2.0);
    setValue(m_pYcSB, (P[0].y + P[6].y) / 2.0);
    setValue(m_pZcSB, (P[0].z + P[6].z) / 2.0);
    // Sizes are measured along the box's own edges, not as differences of coordinates, so turning
    // the ROI does not change the numbers shown.
    setValue(m_pWidthSB, lineDistance(P[0], P[1]));
    setValue(m_pHeightSB, lineDistance(P[0], P[3]));
    setValue(m_pDepthSB, lineDistance(P[0], P[4]));
    setValue(m_pXAxisRotationSB, ax);
    setValue(m_pYAxisRotationSB, ay);
    setValue(m_pZAxisRotationSB, az);
    setSwatch(m_pColorLB, pRoi->getColor());
    setEnabled(true);
}

// The ROI is looked up again for each edit, and a missing one ends the call. When the transform
// tool is not current the edit is skipped, but the slice refresh and the change report still run.
void CHXS3DROIPropertiesDlg::applyEdit(const std::function<void(C3DTransformTool*, C3DROI*, const Vec3f*)>& edit)
{
    CHXSSequenceWindow* pWindow = activeSequenceWindow();
    C3DSGManager* pManager = pWindow ? pWindow->get3DSGManager() : nullptr;
    C3DROI* pRoi = pManager ? pManager->getTransformed3DROI() : nullptr;
    if (!pRoi)
        return;
    C3DScene* pScene = pWindow->get3DScene();
    if (C3DTransformTool* pTool = currentTransformTool(pScene)) {
        // Corners are taken from the ROI just before the edit, so offsets and factors are relative
        // to its present geometry and not to what the dialog last displayed.
        Vec3f P[8];
        pRoi->getTransformedBBoxCorners(P);
        edit(pTool, pRoi, P);
        // Has to follow the edit, since it passes on the transformation that the edit has just
        // produced.
        pTool->apply3DROITransferViewtoAll(false);
    }
    if (pScene) {
        pScene->createSliceDisplayLists();
        pScene->refreshSliceViews();
    }
    for (C3DObject* pObject : pManager->getTransformedObjects())
        if (pObject)
            pObject->setTransformationChanged(true, false);
}

namespace {

Vec3f centreOf(const Vec3f* P)
{
    return Vec3f((P[0].x + P[6].x) / 2.0, (P[0].y + P[6].y) / 2.0, (P[0].z + P[6].z) / 2.0);
}

} // namespace

// The tool takes an offset while the user enters a position, so the present centre is subtracted.
// With the centre at x = 40, entering 55 translates by 15; y and z work the same way.
void CHXS3DROIPropertiesDlg::onValueChangeXcSB(double v)
{
    applyEdit([v](C3DTransformTool* pTool, C3DROI*, const Vec3f* P) { pTool->applyTranslation(Vec3f(v - centreOf(P).x, 0, 0)); });
}

void CHXS3DROIPropertiesDlg::onValueChangeYcSB(double v)
{
    applyEdit([v](C3DTransformTool* pTool, C3DROI*, const Vec3f* P) { pTool->applyTranslation(Vec3f(0, v - centreOf(P).y, 0)); });
}

void CHXS3DROIPropertiesDlg::onValueChangeZcSB(double v)
{
    applyEdit([v](C3DTransformTool* pTool, C3DROI*, const Vec3f* P) { pTool->applyTranslation(Vec3f(0, 0, v - centreOf(P).z)); });
}

// nEdgeCorner is the neighbour of P[0] that ends the edge along strAxis. It must agree with the
// corners used to display the lengths: 1 for width, 3 for height, 4 for depth.
void CHXS3DROIPropertiesDlg::applyScale(const QString& strAxis, int nEdgeCorner, double v)
{
    applyEdit([&](C3DTransformTool* pTool, C3DROI*, const Vec3f* P) {
        const double dLength = lineDistance(P[0], P[nEdgeCorner]);
        // A collapsed edge cannot be scaled to a length: the edit is skipped.
        if (dLength <= 0.0)
            return;
        // The factor is wanted length over present length: an edge of 20 set to 30 is scaled by
        // 1.5. Passing the ROI's centre as reference point goes with the centre shown in the
        // position boxes.
        pTool->applyScaling(strAxis, v / dLength, centreOf(P));
    });
}

void CHXS3DROIPropertiesDlg::onValueChangeWidthSB(double v)
{
    applyScale(QStringLiteral("x"), 1, v);
}

void CHXS3DROIPropertiesDlg::onValueChangeHeightSB(double v)
{
    applyScale(QStringLiteral("y"), 3, v);
}

void CHXS3DROIPropertiesDlg::onValueChangeDepthSB(double v)
{
    applyScale(QStringLiteral("z"), 4, v);
}

// Unlike translation and scaling, the entered value is passed on unchanged, with no difference
// taken against the present angle.
void CHXS3DROIPropertiesDlg::applyRotation(const QString& strAxis, double v)
{
    applyEdit([&](C3DTransformTool* pTool, C3DROI* pRoi, const Vec3f*) {
        pTool->applyRotation(strAxis, v);
        // The tool's resulting angles are copied to the ROI, where the next dialog update reads
        // them. Without this step the boxes would fall back to the previous angles.
        const Vec3f oAngles = pTool->getAngles();
        pRoi->set3DROIRotationAngles(oAngles.x, oAngles.y, oAngles.z);
    });
}

void CHXS3DROIPropertiesDlg::onValueChangeXRotation(double v)
{
    applyRotation(QStringLiteral("x"), v);
}

void CHXS3DROIPropertiesDlg::onValueChangeYRotation(double v)
{
    applyRotation(QStringLiteral("y"), v);
}

void CHXS3DROIPropertiesDlg::onValueChangeZRotation(double v)
{
    applyRotation(QStringLiteral("z"), v);
}

void CHXS3DROIPropertiesDlg::onColorDialogTBClicked()
{
    const QColor oColor = QColorDialog::getColor(m_pColorLB->palette().color(QPalette::Base), this, QString());
    // A cancelled colour dialog returns an invalid colour; swatch and ROI then stay as they were.
    if (!oColor.isValid())
        return;
    setSwatch(m_pColorLB, oColor);
    CHXSSequenceWindow* pWindow = activeSequenceWindow();
    if (!pWindow)
        return;
    // With synchronisation on, the colour goes to the windows listed as having a visible 3D view,
    // otherwise to the active window alone. The transform tool need not be current for this.
    if (CHXProcess::is3DROITransformToolSynchronizedInAllDisplayed3DSequences()) {
        for (CHXSSequenceWindow* pOther : CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(true))
            if (pOther && pOther->get3DSGManager())
                pOther->get3DSGManager()->update3DROIColor(oColor);
    } else if (pWindow->get3DSGManager()) {
        pWindow->get3DSGManager()->update3DROIColor(oColor);
    }
}

void CHXS3DROIPropertiesDlg::onDonePBClicked()
{
    hide();
}

// Hides directly instead of calling the base handler. QDialog::closeEvent() closes by way of
// reject(), which does nothing here, so the title bar's close button would have no effect.
void CHXS3DROIPropertiesDlg::closeEvent(QCloseEvent* pEvent)
{
    hide();
    pEvent->accept();
}

void CHXS3DROIPropertiesDlg::reject()
{
    // Escape leaves the dialog open.
}

void CHXS3DROIPropertiesDlg::onSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (pSequence && pSequence->getSequenceID() == m_pSequenceNameLB->text())
        hide();
}
