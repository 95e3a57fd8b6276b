#include "controls3d/HXS3DROITools.h"

#include <QCheckBox>
#include <QVBoxLayout>

CHXS3DROITools::CHXS3DROITools(QWidget* pParent)
    : QWidget(pParent)
{
    auto* pLayout = new QVBoxLayout(this);
    m_pCheckBox = new QCheckBox(tr("Sync 3D ROIs"), this);
    pLayout->addWidget(m_pCheckBox);
}

CHXS3DROITools::~CHXS3DROITools() = default;

void CHXS3DROITools::setStatus(S3DROIToolsControl* pControl)
{
    if (pControl)
        m_pCheckBox->setChecked(pControl->bFlag1);
}

void CHXS3DROITools::onTransformationChanged(bool) {}

void CHXS3DROITools::onTransformObjectChanged(QString) {}
