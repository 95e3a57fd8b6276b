/*
 * Manages what the surface plot shows and how its colour scale is worded; paintGL draws the frame
 * itself. Objects enter through addToScene, are held by guarded pointers and reach the view
 * through updateScene, which refits the box and asks for a repaint. A background picture is copied
 * at once but waits as pending until there is a context to upload it. The text methods work only
 * from the image kinds, unit and flags set beforehand.
 */
#include "hxcore/view3d/C3DPlot.h"

#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <limits>

C3DPlot::C3DPlot(QWidget* pParent, C3DSGManager* pManager, bool bSlicePlanes, const char*, QOpenGLWidget*)
    : C3DView(pParent, pManager, bSlicePlanes)
{
    setObjectName(QStringLiteral("C3DPlot"));
    setDrawAxis(true);
    setGridShown(false);
    setSlicePlanesShown(false);
    setBoundingBoxShown(false);
    emit update3DToolButtons();
}


void C3DPlot::addToScene(C3DObject* pObject, bool bResetView)
{
    if (!pObject)
        return;
    // A second add of the same object skips the list and the connection, so one renderScene signal
    // cannot run its render slot twice; the scene is still refitted.
    if (!sceneObjects().contains(pObject)) {
        m_lstObjects.append(pObject);
        // Objects that draw themselves on request follow the plot's repaints.
        if (pObject->metaObject()->indexOfSlot(QMetaObject::normalizedSignature("render(const bool)").constData()) >= 0)
            connect(this, SIGNAL(renderScene(const bool)), pObject, SLOT(render(const bool)));
    }
    updateScene(bResetView);
}

QList<C3DObject*> C3DPlot::sceneObjects() const
{
    QList<C3DObject*> objects;
    // An object deleted elsewhere leaves a null entry, which is skipped here and stays in the
    // list.
    for (const QPointer<C3DObject>& pObject : m_lstObjects) {
        if (pObject)
            objects.append(pObject.data());
    }
    return objects;
}

void C3DPlot::updateScene(bool bResetView)
{
    updateBBox(bResetView);
    if (bResetView)
        ++m_nCameraResets;
    update();
}

void C3DPlot::refresh()
{
    update();
}

void C3DPlot::addBackgroundTexture(unsigned char* pData, int nWidth, int nHeight)
{
    if (!pData || nWidth <= 0 || nHeight <= 0)
        return;
    const qsizetype nBytes = qsizetype(nWidth) * qsizetype(nHeight) * 3;
    m_vecBackground = QVector<unsigned char>(int(nBytes));
    std::copy(pData, pData + nBytes, m_vecBackground.begin());
    m_oBackgroundSize = QSize(nWidth, nHeight);
    m_bBackgroundPending = true;
    // Without a context the pending flag stays set and initializeGL does the upload.
    if (context()) {
        makeCurrent();
        uploadBackground();
    }
}

QString C3DPlot::unitText() const
{
    switch (m_nDisplayUnit) {
    case HXS_UNIT_COUNTS: {
        const int eShown = m_eImageType == HXS_IMAGE_OVERLAY ? m_eForegroundType : m_eImageType;
        return m_bXRayConverted && eShown == HXS_IMAGE_XRAY ? QStringLiteral("Absorption") : QStringLiteral("Counts");
    }
    case HXS_UNIT_RADIANCE:
        return QStringLiteral("Radiance");
    case HXS_UNIT_RADIANT_EFFICIENCY:
        return QStringLiteral("Radiant Efficiency");
    case HXS_UNIT_EFFICIENCY:
        return m_bTransFluorescent ? QStringLiteral("NTF Efficiency") : QStringLiteral("Efficiency");
    }
    return QStringLiteral("UnKnown");
}

QString C3DPlot::scaleText(const char* pszLabel, double dValue) const
{
    const QString strFormat = QString::fromLatin1(pszLabel) + QStringLiteral(" = %1");
    const double dWhole = std::trunc(dValue);
    // X-ray and photographic values lose their fraction in any unit, other kinds only as counts
    // within 100000 of zero. In counts, 1234.7 reads "Max = 1234", while 250000 takes the exponent
    // form below.
    const bool bInteger = m_eImageType == HXS_IMAGE_XRAY || m_eImageType == HXS_IMAGE_PHOTOGRAPHIC
                          || (m_nDisplayUnit == HXS_UNIT_COUNTS && dWhole >= -100000.0 && dWhole <= 100000.0);
    // The bound keeps the cast inside the range of qlonglong; NaN and infinity fall through to the
    // exponent form.
    if (bInteger && std::isfinite(dWhole) && std::fabs(dWhole) < 9.0e18)
        return strFormat.arg(static_cast<qlonglong>(dWhole));
    QString strValue = QString::number(dValue, 'e', 2);
    QDoubleSpinBoxEx::adjustExponentialValue(strValue);
    return strFormat.arg(strValue);
}
