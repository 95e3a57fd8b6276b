#pragma once
/// \brief The histogram window: the intensity histogram of the active image, over the whole image,
/// one ROI or all ROIs, with bin limits, bin count, Full/Revert, export, copy and print.
///
/// The application owns one instance (getHistogramWnd). Image windows send their histogram with a
/// description record attached (SHistogramDataInfo) through connections the workspace makes; the
/// window limits it to the chosen region, shows it in its chart and keeps the limit boxes in step.
/// Changing a box asks the active data window, through the application, to compute the histogram
/// again with the window's settings. Full mode switches to the image's whole value range and
/// "Revert" restores the range shown before.

#include "graphs/HXSAnalyseView1.h"

#include <QMainWindow>

class CHXSDataset;
class CILHistogram;
class QComboBox;
class QDoubleSpinBoxEx;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace hxgraph {
/// The region step of the histogram window, without a window: when \a region names one ROI or
/// "All ROIs", recomputes \a histogram (range and bin count kept) over the dataset's shown image
/// counting only the pixels inside the region. False (histogram unchanged) for the whole image,
/// an empty region name, or no image ("The core image is not available" is logged then).
bool histogramWithinRegion(CHXSDataset* dataset, const QString& region, CILHistogram& histogram);
} // namespace hxgraph

class CHXSHistogramWindow : public QMainWindow {
    Q_OBJECT
public:
    CHXSHistogramWindow(QWidget* parent, const char* name, Qt::WindowFlags flags);
    ~CHXSHistogramWindow() override;

    int initInstance();
    int exitInstance();
    int createChildBar();
    void reparentWindow();
    void updateWindow();
    void updateROIListCB();
    QImage getPrintImage();
    bool writeMeasurementsToFileFunction(QString separator, QString fileName);
    CHXSAnalyseView1* histogramView() const { return m_pHistogramView; }
    QString regionName() const { return m_strROIName; }
    bool isFullMode() const { return m_bFullMode; }

signals:
    void preClose();
    void shootExportSignal();

public slots:
    void windowClose(bool bVisible);
    void onValueChangedMaxSpinBox(double dValue);
    void onValueChangedMinSpinBox(double dValue);
    void onValueChangedBinSpinBox(int nValue);
    void onFullMode(bool bState);
    void onChangeROIListCB(const QString& strROIName);
    void onROIMeasurementRefresh();
    void onROIModified(QString strROIName);
    void onClickExportBtn();
    void onClickCopyBtn();
    void onClickPrintHistogram();
    void refreshView();
    void isHistWndVisible(bool* bVisible);
    void setSignalHistgramData(CILHistogram* pHistogram);

protected:
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override { return nullptr; }

private:
    void setHistogramData(CILHistogram* pHistogram);
    void updateHistogramWithinROI(CILHistogram* pHistogram);
    void updateUIControls(CILHistogram* pHistogram);
    void updateHistogramData();
    void setSpinBoxLimitsAfterOwnUpdate(int unit);

    /// A range box was edited by hand: a checked Full button is released and the histogram is
    /// counted again over the boxes' range.
    void rangeBoxEdited();

    CHXSAnalyseView1* m_pHistogramView = nullptr;
    bool m_bSelfUpdate = false;
    QString m_strROIName;
    bool m_bFullMode = false;
    bool m_bRegionChanged = false;
    float m_fSavedMin = 0.0f;
    float m_fSavedMax = 0.0f;
    // The data name last seen by the region step, and the name and unit last seen by the control
    // update.
    QString m_strRegionStepName;
    bool m_bRegionStepNameSet = false;
    QString m_strControlName;
    bool m_bControlNameSet = false;
    int m_nControlUnit = 0;

public:
    QPushButton* m_pFullButton = nullptr;
    QLabel* m_pMinBinLabel = nullptr;
    QDoubleSpinBoxEx* m_pMinSpinBox = nullptr;
    QLabel* m_pMaxBinLabel = nullptr;
    QDoubleSpinBoxEx* m_pMaxSpinBox = nullptr;
    QLabel* m_pNumBinsLabel = nullptr;
    QSpinBox* m_pNumBinsSpinBox = nullptr;
    QLabel* m_pPlotLabel = nullptr;
    QComboBox* m_pROIListCB = nullptr;
    QFrame* m_pLine1 = nullptr;
    QToolButton* m_pExportButton = nullptr;
    QToolButton* m_pCopyButton = nullptr;
    QToolButton* m_pPrintButton = nullptr;
};
