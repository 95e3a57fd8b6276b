#pragma once
/// \brief The probe windows of the angle-of-incidence (fluorescence non-uniformity) correction:
/// `FluoNonUniformityCorrectWnd` (a library probe or a custom probe from a CSV file) and
/// `FluoNonUniformityCorrectProbeSelectWnd` (one of the acquisition's several probes).
///
/// The dataset creates one for a correction, runs it modally or not at all, and deletes it. On OK
/// the window runs the correction, records the probe in the dataset's records and, on failure,
/// emits `updateFluoNonUniformityCheckBox(false)` and closes rejected. Both show the chosen
/// probe's emission spectrum over coloured wavelength bands, the band of the dataset's emission
/// filter in red (the chart operations of the shared base).

#include "hxcore_export.h"
#include "hxtoolkit/plots/SourceSpectrumPlots.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

namespace QtCharts {
class QChart;
class QChartView;
} // namespace QtCharts
namespace Ui {
class FluoNonUniformityCorrectWnd;
class FluoNonUniformityCorrectProbeSelectWnd;
} // namespace Ui

class CHXSDataset;
class CHXTreeMenuComboBox;
class QAbstractButton;
class QComboBox;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

/// \brief Dataset, emission filter, records and the emission spectrum chart shared by the two
/// windows.
class HXCORE_EXPORT CHXSFluoNonUniformityDialogBase : public QDialog {
    Q_OBJECT

public:
    /// Asks the user for a file to open (parent, caption, start folder, filter); the tests put
    /// their own answer here. An empty result means nothing was chosen.
    using FileChooser = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;
    static void setFileChooser(FileChooser chooser);

    ~CHXSFluoNonUniformityDialogBase() override;

    void setClickNumber(QString strClickNumber) { m_strClickNumber = strClickNumber; }
    QString getClickNumber() const { return m_strClickNumber; }
    void setEMFilterSelected(QString strFilter) { m_strEMFilterSelected = strFilter; }
    QString getEMFilterSelected() const { return m_strEMFilterSelected; }
    /// The probe the correction will use.
    virtual QString getSelectedProbe() const = 0;

    /// The chart with the wavelength bands only.
    void showEmptyPlot();
    /// The chart with the spectrum over the bands; at least one value.
    void drawSpectrumPlot(QList<SXYValues>& lstValues);
    /// (largest, smallest) wavelength of the probe's library emission spectrum.
    QPair<double, double> calculateSpectrumRanges();
    /// Fetches the probe's library emission spectrum and draws it.
    void updateSpectrumPlots();
    /// Refreshes the instrument's emission filters from the dataset's camera section.
    bool loadEmissionFilters();
    QStringList getEmissionFilters() const { return m_oEMFilterList; }
    QList<SXYValues> getSpectrumValues() const { return m_oSpectrumValues; }
    QtCharts::QChart* getChart() const { return m_pChart; }
    QPushButton* okButton() const;

signals:
    void updateFluoNonUniformityCheckBox(bool bChecked);

public slots:
    /// Keeps the button box from accepting after a failed correction.
    void accept() override;

protected:
    explicit CHXSFluoNonUniformityDialogBase(QWidget* pParent, Qt::WindowFlags flags = Qt::WindowFlags());
    /// The loaded dataset of the click number, or null.
    CHXSDataset* dataset() const;
    /// Creates the chart and puts its view into the frame.
    void initChart(QFrame* pEmissionFrame);
    /// The probe whose library spectrum the chart shows.
    virtual QString chartProbe() const { return getSelectedProbe(); }
    /// Writes the dataset's records into its folder: "ClickInfo.txt" (with the neutral correction
    /// keys of the acquired images on disk) and "AnalyzedClickInfo.txt". A failed save is logged
    /// with the file name; false then.
    bool saveRecords(CHXSDataset* pDataset, bool bClickInfo, bool bAnalysed);
    /// Runs the correction; a failure emits false and closes the window rejected.
    int runCorrection(const QString& strProbe, const QString& strCustomFile);
    /// What a failed correction does: emits false and closes the window rejected.
    void closeAsFailed();
    /// The emission wavelength of the filter text; false when the text is not a number.
    bool emissionWavelength(double* pdWavelength) const;
    QString chooseFile(const QString& strCaption, const QString& strFolder, const QString& strFilter);

    QDialogButtonBox* m_pButtonBox = nullptr;
    QString m_strClickNumber;
    QString m_strEMFilterSelected;
    CSourceSpectrumPlots m_oSpectrumPlots;
    QStringList m_oEMFilterList;
    QList<SXYValues> m_oSpectrumValues;
    QtCharts::QChart* m_pChart = nullptr;
    QtCharts::QChartView* m_pChartView = nullptr;
    bool m_bCorrectionFailed = false;

private:
    void clearChart();
    void addBands(double dStart, double dEnd, double dTop, bool bMarkFilter, double dFilter);

    static FileChooser s_oFileChooser;
};

class HXCORE_EXPORT FluoNonUniformityCorrectWnd : public CHXSFluoNonUniformityDialogBase {
    Q_OBJECT

public:
    /// \a pszName and \a bModal are not used.
    explicit FluoNonUniformityCorrectWnd(QWidget* pParent, const char* pszName = nullptr, bool bModal = false,
                                         Qt::WindowFlags flags = Qt::WindowFlags());
    ~FluoNonUniformityCorrectWnd() override;

    /// "CustomProbe" with the custom choice, else the library combo's current text.
    QString getSelectedProbe() const override;
    /// Preselects a single recorded probe (and then confirms itself after 100 ms), then runs the
    /// modal loop.
    int exec() override;
    /// Copies the last imported custom file as "CustomProbe.csv" into the dataset's folder,
    /// replacing an older one atomically. False when there is no file or the copy failed.
    bool copyImportedCSVtoClickFolder();
    CHXTreeMenuComboBox* probeLibraryCombo() const { return m_pProbeLibraryCombo; }
    QRadioButton* libraryRadioButton() const;
    QRadioButton* customRadioButton() const;
    QLabel* noProbeSelectedLabel() const;
    QString getCustomProbeFile() const { return m_strCustomProbeFile; }
    bool isCustomProbeValid() const { return m_bCustomProbeValid; }

public slots:
    void onSelectProbeFromLibraryRadioButtonClicked();
    void onSelectCustomProbeRadioButtonClicked();
    void onImportEmissionSpectrumButtonClicked();
    void onSelectProbeFromLibraryComboIndexChanged(int nIndex);
    /// Records the probe ("Probe Count", "Probe", "AOI Probe") in both records of the dataset and,
    /// for a custom probe, copies its file into the folder.
    void saveProbeToDatabase(QString strProbe);
    void onDialogSubmit(QAbstractButton* pButton);

protected:
    virtual void init();
    virtual void destroy() {}

private:
    void updateControlsStatus();
    void drawSpectrumPlotFromCustomProbeFile(QString strFile);

    Ui::FluoNonUniformityCorrectWnd* m_pUi;
    CHXTreeMenuComboBox* m_pProbeLibraryCombo = nullptr;
    QString m_strCustomProbeFile;
    bool m_bCustomProbeValid = false;
    bool m_bImportedHere = false;
};

class HXCORE_EXPORT FluoNonUniformityCorrectProbeSelectWnd : public CHXSFluoNonUniformityDialogBase {
    Q_OBJECT

public:
    /// \a pszName and \a bModal are not used.
    explicit FluoNonUniformityCorrectProbeSelectWnd(QWidget* pParent, const char* pszName = nullptr,
                                                    bool bModal = false, Qt::WindowFlags flags = Qt::WindowFlags());
    ~FluoNonUniformityCorrectProbeSelectWnd() override;

    /// Keeps the acquisition's probe list, with the probe names normalised.
    void setProbesFromClickInfo(QStringList lstProbes);
    QStringList getProbes() const { return m_oClickInfoProbes; }
    /// The probe combo box's current text.
    QString getSelectedProbe() const override;
    /// Fills the probes (confirming a probe chosen before after 100 ms), then runs the modal loop.
    int exec() override;
    void initControls();
    /// Records the chosen probe as "AOI Probe" (and the probe list in the analysed record).
    void saveAOIProbeToDatabase(QString strProbe);
    QComboBox* probeCombo() const;

public slots:
    void onSelectProbeComboIndexChanged(int nIndex);
    void onDialogSubmit(QAbstractButton* pButton);

protected:
    virtual void init();
    virtual void destroy() {}

private:
    Ui::FluoNonUniformityCorrectProbeSelectWnd* m_pUi;
    QStringList m_oClickInfoProbes;
};

/// The probe names as the windows show them: "AF" becomes "AlexaFluor ", then "QDot " becomes
/// "QD", then "QD" becomes "QDot " (case-sensitive, in this order).
HXCORE_EXPORT QString normalizeProbeName(QString strProbe);
