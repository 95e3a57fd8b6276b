#pragma once
/// \brief The "3D Optical Tools" palette (`CHXS3DCtrlsPalette`) as far as the tool palette and the
/// application use it today: the status entry points and the organ-database request. It draws
/// nothing yet; the 3D controls come with the 3D tools.

#include "hxcore/plugin/HXSToolInfo.h"

#include <QDialog>

class QMutex;

class CHXS3DCtrlsPalette : public QDialog {
    Q_OBJECT

public:
    CHXS3DCtrlsPalette(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                       Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXS3DCtrlsPalette() override;

    /// Selects and loads the organ database of that name when the mutex can be taken; the mutex
    /// is given back only when it was taken here.
    void onSelectOrganDatabase(QString& strName, QMutex& oMutex);
    /// The name of the organ database last selected (empty until one was).
    QString selectedOrganDatabase() const { return m_strOrganDatabase; }

public slots:
    virtual bool setStatus(S3DControls* pControls);
    virtual void update3DVolumeStatus(S3DControls* pControls);
    virtual void update3DMeshStatus(S3DControls* pControls);
    virtual void update3DVolumeThresholdGroupBox(S3DControls* pControls);
    virtual void update3DVolumeColorTableGroupBox(S3DControls* pControls);
    virtual void update3DToolButtonsStatus(S3DControls* pControls);
    virtual void update3DVolumeMeasurementStatus(S3DVolMeasurement* pMeasurement);
    virtual void update3DOrgansTabControls(S3DControls* pControls);
    void onTransformObjectChanged(QString strObject);

signals:
    void update3DTools(S3DControls* pControls);

protected:
    bool event(QEvent* pEvent) override;

private:
    QString m_strOrganDatabase;
};
