#include "controls3d/HXS3DCtrlsPalette.h"

#include <QKeyEvent>
#include <QMutex>

CHXS3DCtrlsPalette::CHXS3DCtrlsPalette(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
    if (pszName)
        setObjectName(QString::fromLatin1(pszName));
    setModal(bModal);
    setWindowTitle(tr("3D Optical Tools"));
    setMinimumSize(10, 10);
}

CHXS3DCtrlsPalette::~CHXS3DCtrlsPalette() = default;

void CHXS3DCtrlsPalette::onSelectOrganDatabase(QString& strName, QMutex& oMutex)
{
    // Unlock only what was locked here: a mutex held elsewhere is left to its holder.
    if (!oMutex.tryLock())
        return;
    m_strOrganDatabase = strName;
    oMutex.unlock();
}

bool CHXS3DCtrlsPalette::setStatus(S3DControls*)
{
    return true;
}

void CHXS3DCtrlsPalette::update3DVolumeStatus(S3DControls*) {}
void CHXS3DCtrlsPalette::update3DMeshStatus(S3DControls*) {}
void CHXS3DCtrlsPalette::update3DVolumeThresholdGroupBox(S3DControls*) {}
void CHXS3DCtrlsPalette::update3DVolumeColorTableGroupBox(S3DControls*) {}
void CHXS3DCtrlsPalette::update3DToolButtonsStatus(S3DControls*) {}
void CHXS3DCtrlsPalette::update3DVolumeMeasurementStatus(S3DVolMeasurement*) {}
void CHXS3DCtrlsPalette::update3DOrgansTabControls(S3DControls*) {}
void CHXS3DCtrlsPalette::onTransformObjectChanged(QString) {}

bool CHXS3DCtrlsPalette::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        pEvent->ignore();
        return true;
    }
    return QWidget::event(pEvent);
}
