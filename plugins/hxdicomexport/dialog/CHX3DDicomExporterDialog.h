#pragma once
/// \brief The 3D scene DICOM exporter's window: the export parameters, the slice geometry derived
/// from a sequence window's 3D scene, the two slice samplers and the export run.
///
/// One dialog per plug-in, a top-level dialog without parent shown application-modal. It looks
/// the sequence, its window and its 3D objects up by the sequence identifier at every use and owns
/// nothing but its widgets. The run (`onExportButtonClicked`) writes into a folder it creates,
/// "dcm-<stamp>" (or "-2", "-3" ... when that exists), single-frame files or one multi-frame
/// file, and removes only the files it wrote when it is aborted or fails. GUI thread only.

#include "ui_CHX3DDicomExporterDialog.h"

#include "hxcore/scene3d/C3DVolume.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <functional>

class CILImage;

class CHX3DDicomExporterDialog : public QWidget, public Ui::CHX3DDicomExporterDialog {
    Q_OBJECT

public:
    CHX3DDicomExporterDialog(QWidget* pParent = nullptr, const char* pszName = nullptr,
                             Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CHX3DDicomExporterDialog() override;

    void setSequenceID(QString strID) { m_strSequenceID = strID; }
    QString getSequenceID() const { return m_strSequenceID; }

    bool initializeUIParams();
    double calculateScalingFactor(bool bUpdateSliceSpacing);
    void updateFileSize();

    /// Scene sampler: the live 3D scene cut at \a dPosition along the slicing axis.
    void get3DSliceAt(double dPosition, int nWidth, int nHeight, CILImage& oImage);
    /// Voxel sampler: one pixel per voxel of \a lstVoxels (the position is not used).
    void get3DSliceAt(double dPosition, QList<C3DVolume::Voxel> lstVoxels, int nWidth, int nHeight, CILImage& oImage);

    /// The clock that stamps the export folder (tests set a fixed one; null restores the real one).
    static void setClock(std::function<QDateTime()> fnClock);
    /// The files the last run wrote (and kept), in the order written.
    QStringList lastWrittenFiles() const { return m_lstWritten; }
    /// The export folder of the last run, empty when none was created or it was removed.
    QString lastExportFolder() const { return m_strLastFolder; }

    // Fields read and written by the samplers and the run; public for the tests.
    double m_dScalingFactor = 0.0;
    QString m_strSequenceID;
    double m_dPlaneOriginU = 0.0;
    double m_dPlaneOriginV = 0.0;
    bool m_bAbort = false;
    bool m_bCloseRequested = false;
    int m_nPlaneWidthMM = 0;
    int m_nPlaneHeightMM = 0;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    double m_dSliceSpacing = 0.0;
    double m_dPixelSpacing = 0.0;

public slots:
    bool onSliceResolutionChanged(int nIndex);
    bool onSliceOrientationChanged(int nIndex);
    void onBoundingBoxValueChanged(double dValue);
    void onChangeSliceSpacing(double dValue);
    void onChangeNumberOfSlices(int dValue);
    void onExportButtonClicked();
    void onAbortButtonClicked();
    void onVoxelsOnlyChecked(bool);
    void onCloseButtonClicked();

protected:
    bool event(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    bool isExporting() const;
    /// Export is offered while the geometry has an extent and a slice, or the voxels are exported.
    void updateExportEnabled();
    /// Removes the files this run wrote, then the export folder when it is empty.
    void removeRunFiles(const QString& strFolder);

    QStringList m_lstWritten;
    QString m_strLastFolder;
};
