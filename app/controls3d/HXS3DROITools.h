#pragma once
/// \brief The 3D ROI tools page of the ROI tools palette (`CHXS3DROITools`) as far as the ROI
/// tools palette uses it today: its check box follows the 3D ROI tools record. The 3D ROI tools
/// themselves come with the 3D tools.

#include "hxcore/plugin/HXSToolInfo.h"

#include <QWidget>

class QCheckBox;

class CHXS3DROITools : public QWidget {
    Q_OBJECT

public:
    explicit CHXS3DROITools(QWidget* pParent = nullptr);
    ~CHXS3DROITools() override;

    void setStatus(S3DROIToolsControl* pControl);
    QCheckBox* checkBox() const { return m_pCheckBox; }

public slots:
    void onTransformationChanged(bool bChanged);
    void onTransformObjectChanged(QString strObject);

private:
    QCheckBox* m_pCheckBox = nullptr;
};
