// A 3D view's tool hosting (the transform and cropping tools made current, the transform tool kept
// up to date), the projection and unprojection the tools pick with, the camera resets and the
// slice-plane slots.

#include <GL/glew.h>
#include <GL/glu.h>

#include "hxcore/view3d/C3DView.h"

#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/view3d/C3DCroppingTool.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DTransformTool.h"
#include "hxcore/view3d/CTValueConversion.h"
#include "hxcore/view3d/View3DWindowAccess_p.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxtoolkit/gl/Singleton.h"

// Answers for both hosted tools, so a shown cropping tool counts as well. The null test comes
// first because a view that has neither a current tool nor a transform tool would otherwise
// compare null with null and report true.
bool C3DView::isTransformToolShown() const
{
    C3DToolBase* pTool = getCurrentTool();
    return pTool && (pTool == m_pTransformTool.data() || pTool == m_pCroppingTool.data());
}

// Hiding ignores strObject and gives the manager the name "None". Showing a view that has no
// transform tool still switches the camera tool off and leaves no tool current.
void C3DView::showTransformTool(bool bShow, const QString& strObject)
{
    // Done for both values of bShow: whichever tool was current, the cropping tool included, is
    // dropped before another is set.
    setCurrentTool(nullptr);
    if (bShow) {
        setCurrentCameraTool(NoCameraTool);
        if (m_pTransformTool) {
            setCurrentTool(m_pTransformTool);
            if (m_pManager)
                m_pManager->setTransformObjectName(strObject);
            // The tool starts from its reset state and mode each time it is shown; updateTool
            // comes last so that it works on the state after both resets.
            m_pTransformTool->reset();
            m_pTransformTool->resetMode();
            m_pTransformTool->updateTool();
        }
    } else if (m_pManager) {
        m_pManager->setTransformObjectName(QStringLiteral("None"));
    }
    update();
}

// Differs from showTransformTool in two ways: the tool is not reset when shown, and hiding leaves
// the manager's transform object name as it was.
void C3DView::showCroppingTool(bool bShow, const QString& strObject)
{
    setCurrentTool(nullptr);
    if (bShow) {
        setCurrentCameraTool(NoCameraTool);
        if (m_pCroppingTool) {
            setCurrentTool(m_pCroppingTool);
            if (m_pManager)
                m_pManager->setTransformObjectName(strObject);
            m_pCroppingTool->updateTool();
        }
    }
    update();
}

void C3DView::updateCroppingTool()
{
    if (m_pCroppingTool)
        m_pCroppingTool->updateTool();
}

void C3DView::setCroppingBoxOffset(Vec3f* pOffsets)
{
    if (m_pCroppingTool)
        m_pCroppingTool->setCroppingBoxOffset(pOffsets);
}

void C3DView::setCroppingBBox(Vec3f* pCorners)
{
    if (m_pCroppingTool)
        m_pCroppingTool->setCroppingBBox(pCorners);
}

// Without a cropping tool the caller gets a default-constructed offset, which by itself does not
// tell that the tool is absent.
SCroppingBoxOffset C3DView::getCroppingBoxOffset() const
{
    return m_pCroppingTool ? m_pCroppingTool->getCroppingBoxOffset() : SCroppingBoxOffset();
}

void C3DView::updateTransformTool()
{
    if (m_pTransformTool)
        m_pTransformTool->updateTool();
}

// The tool is reset even while another tool is current, so it does not come back with the old
// transformation; it is updated here only if it is the current one. No redraw is requested.
void C3DView::resetOrganTransformation()
{
    if (m_pManager)
        m_pManager->resetOrganTransformation();
    if (m_pTransformTool) {
        m_pTransformTool->reset();
        if (getCurrentTool() == m_pTransformTool.data())
            m_pTransformTool->updateTool();
    }
}

// ---- Picking ------------------------------------------------------------------------------------------

void C3DView::setViewForPicking()
{
    // Both branches multiply onto the current matrix, so the caller has to select the projection
    // matrix and load its starting value first. The reset direction is seen in perspective; a view
    // of 800 by 600 gives the aspect 1.33, and a height of 0 is taken as 1 to keep the division
    // defined.
    if (m_nViewDirection == kResetDirection) {
        gluPerspective(45.0, double(m_iWidth) / double(std::max(m_iHeight, 1)), 0.5, 2000.0);
        return;
    }
    glOrtho(m_dOrthoBounds[0], m_dOrthoBounds[1], m_dOrthoBounds[2], m_dOrthoBounds[3], -1.0, 1000.0);
    // The Singleton is given the same six bounds because paintTextOverGL takes the projection it
    // restores from there. The perspective branch returns earlier and hands it nothing.
    Singleton::getInstance()->glOrtho(m_dOrthoBounds[0], m_dOrthoBounds[1], m_dOrthoBounds[2], m_dOrthoBounds[3], -1.0,
                                      1000.0);
}

// Reads the matrices and viewport that are current at the call, so the context must be current and
// the matrices those the picked object was drawn with. winY counts from the bottom edge and winZ
// is the depth, 0 at the near and 1 at the far plane. False also means that the matrices could not
// be inverted.
bool C3DView::transformWindowToObjectCoords(double winX, double winY, double winZ, double* pX, double* pY, double* pZ)
{
    if (!pX || !pY || !pZ)
        return false;
    GLdouble model[16], proj[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, viewport);
    return gluUnProject(winX, winY, winZ, model, proj, viewport, pX, pY, pZ) == GL_TRUE;
}

// ---- Camera resets ------------------------------------------------------------------------------------

void C3DView::onResetViewToDefault()
{
    // This direction also makes setViewForPicking choose the perspective projection from now on.
    m_nViewDirection = kResetDirection;
    resetView();
    emit update3DToolButtons();
}

void C3DView::resetToSameSynchronizedScale(double d)
{
    m_nViewDirection = kResetDirection;
    resetRotation();
    m_dRotationVelocity = 0.05;
    // The distance grows with the given scale: d = 100 puts the view at z = -300. Views given the
    // same d therefore end at the same translation.
    m_oTranslation = Vec3f(0.0, 0.0, -3.0 * d);
    emit update3DToolButtons();
}

// Advances the trackball by one step per call. The result tells the caller whether anything moved;
// no redraw is requested here.
bool C3DView::animateView()
{
    if (!isTrackballActive())
        return false;
    m_oTrackball.incrementMove();
    return true;
}

void C3DView::synchronizeAllDisplayed3DViews()
{
    const QList<CHXSSequenceWindow*> lstWindows = hxview3d::sequenceWindowsWithVisible3DView(false);
    if (lstWindows.isEmpty())
        return;
    // Only the first window's scene is asked, and a window without a scene ends the call with
    // nothing done.
    if (C3DScene* pScene = hxview3d::scene(lstWindows.first()))
        pScene->on3DViewSynchronize(false);
}

// Stores the values in single precision and requests no redraw.
void C3DView::setTranslation(double x, double y, double z)
{
    m_oTranslation = Vec3f(float(x), float(y), float(z));
}

void C3DView::onRightClickMenu(QAction*)
{
    // The plain view's menu holds no actions; the scene's override carries out its own.
}

// ---- Slice planes ---------------------------------------------------------------------------------------

void C3DView::updateAxialSlicePosition()
{
    // Emits the overload that takes a Coord3d, so this is not a recursion. The position is read
    // from m_fPlaneCurr, which has to be up to date before the call.
    emit updateAxialSlicePosition(Coord3d{m_fPlaneCurr[0], m_fPlaneCurr[1], m_fPlaneCurr[2]});
}

// curAxis is a bit mask, so one call can move several planes: X_AXIS_BIT and Z_AXIS_BIT together
// set planes 0 and 2 and leave plane 1. An empty mask or one above 7 is ignored without a signal.
void C3DView::updateAxialSliceView(axis curAxis, Coord3d position)
{
    const int nBits = static_cast<int>(curAxis);
    if (nBits <= 0 || nBits > 7)
        return;
    const double dValues[3] = {position.x, position.y, position.z};
    const axis eAxes[3] = {X_AXIS_BIT, Y_AXIS_BIT, Z_AXIS_BIT};
    for (int i = 0; i < 3; ++i) {
        if (!(nBits & eAxes[i]))
            continue;
        // Stored before the signal goes out, so a slot that reads the plane back finds the new
        // value. The signal carries the value as rounded to float.
        m_fPlaneCurr[i] = float(dValues[i]);
        emit planeDistanceChanged(eAxes[i], double(m_fPlaneCurr[i]));
    }
    // Sent once after the loop, when all the chosen planes have their new values.
    updateAxialSlicePosition();
    update();
}

// ---- CT values ----------------------------------------------------------------------------------------

namespace {

// Collects what the volume node and the sequence record offer. Each part has its own flag, so a
// missing one limits how far the conversions get instead of failing them.
CTConversion::SCalibration ctCalibration(CHXSSequenceDataset* pSequence)
{
    CTConversion::SCalibration c;
    if (!pSequence)
        return c;
    if (C3DSGManager* pManager = pSequence->get3DSGManager())
        if (auto* pVolume = qobject_cast<C3DVolumeData*>(pManager->getNode(QStringLiteral("GLVolume")))) {
            c.bVolume = true;
            c.nLow = C3DVolumeData::wholeCounts(pVolume->getValueMin());
            c.nHigh = C3DVolumeData::wholeCounts(pVolume->getValueMax());
        }
    CPLSequenceInfo* pRecord = pSequence->getSequenceInfo();
    const QString strSection = QStringLiteral("CT Acquisition Parameters");
    CPLSection* pSection = pRecord && pRecord->isSectionPresent(strSection) ? (*pRecord)[strSection] : nullptr;
    if (!pSection)
        return c;
    c.bSection = true;
    // The maximum is read only if the minimum was found; bRange needs both.
    c.bRange = pSection->getValue(QStringLiteral("Reconstructed Volume Min"), &c.fMin) == HXS_NO_PROBLEM &&
               pSection->getValue(QStringLiteral("Reconstructed Volume Max"), &c.fMax) == HXS_NO_PROBLEM;
    const bool bAir = pSection->getValue(QStringLiteral("Hounsfield Calibration Air"), &c.fAir) == HXS_NO_PROBLEM;
    const bool bWater = pSection->getValue(QStringLiteral("Hounsfield Calibration Water"), &c.fWater) == HXS_NO_PROBLEM;
    // Equal air and water values would make the Hounsfield division in toLevelValueAndHU a
    // division by zero, so they count as no calibration.
    c.bCalibration = c.bRange && bAir && bWater && c.fWater != c.fAir;
    return c;
}

} // namespace

// A null window leaves all outputs untouched, the status included. A window without a sequence or
// scene graph gives status 0 and the text "N/A", and the number outputs keep their old contents.
void C3DView::CTVoxelByteValueConverter(QMainWindow* pWindow, unsigned char byteValue, unsigned short* pLevel,
                                        float* pValue, int* pHU, int* pStatus, QString* pText)
{
    CHXSChildWindow* pChild = hxview3d::childWindowOf(pWindow);
    if (!pWindow)
        return;
    CHXSSequenceDataset* pSequence = pChild ? hxview3d::sequenceOf(pChild) : nullptr;
    if (!pSequence || !pSequence->get3DSGManager()) {
        if (pStatus)
            *pStatus = 0;
        if (pText)
            *pText = QStringLiteral("N/A");
        return;
    }
    const int nStatus = CTConversion::toLevelValueAndHU(ctCalibration(pSequence), byteValue, pLevel, pValue, pHU, pText);
    if (pStatus)
        *pStatus = nStatus;
}

// Works on the active window. If that is none or no sequence window, nothing is written, so the
// caller should set the status beforehand. pValue and pLevel may also be read, as fromHU falls
// back on them.
void C3DView::CTHUValueReverseToVoxelsConverter(int nHU, float* pValue, int* pLevel, int* pByteValue, int* pStatus)
{
    CHXSChildWindow* pWindow = hxview3d::activeWindow();
    if (!pWindow || !hxview3d::isSequenceWindow(pWindow))
        return;
    if (pStatus)
        *pStatus = 0;
    CHXSSequenceDataset* pSequence = hxview3d::sequenceOf(pWindow);
    if (!pSequence)
        return;
    const int nStatus = CTConversion::fromHU(ctCalibration(pSequence), nHU, pValue, pLevel, pByteValue);
    if (pStatus)
        *pStatus = nStatus;
}
