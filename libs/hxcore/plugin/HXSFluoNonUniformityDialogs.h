#pragma once
/// \brief The angle-of-incidence (fluorescence non-uniformity) correction windows:
/// `FluoNonUniformityCorrectWnd` (one probe) and `FluoNonUniformityCorrectProbeSelectWnd` (the
/// user picks one of the dataset's probes).
///
/// The dataset creates one for a correction, runs it modally or not at all, and lets it record the
/// chosen probe in the dataset's record files. The probe library and spectrum chart of the
/// windows come with the correction palette; here the windows carry the dataset, the emission
/// filter and the probe list, and write the probe into the records.

#include "hxcore_export.h"

#include <QDialog>
#include <QStringList>

class CHXSDataset;

/// \brief Shared state of the two windows.
class HXCORE_EXPORT CHXSFluoNonUniformityDialogBase : public QDialog {
    Q_OBJECT

public:
    ~CHXSFluoNonUniformityDialogBase() override;

    void setClickNumber(QString strClickNumber) { m_strClickNumber = strClickNumber; }
    QString getClickNumber() const { return m_strClickNumber; }
    void setEMFilterSelected(QString strFilter) { m_strEMFilter = strFilter; }
    QString getEMFilterSelected() const { return m_strEMFilter; }

signals:
    void updateFluoNonUniformityCheckBox(bool bChecked);

protected:
    explicit CHXSFluoNonUniformityDialogBase(QWidget* pParent);
    /// The loaded dataset of the click number, or null.
    CHXSDataset* dataset() const;
    /// Writes the dataset's records into its folder: "ClickInfo.txt" (with the neutral correction
    /// keys that the acquired images on disk carry) and "AnalyzedClickInfo.txt".
    void saveRecords(CHXSDataset* pDataset, bool bClickInfo, bool bAnalysed);

    QString m_strClickNumber;
    QString m_strEMFilter;
};

class HXCORE_EXPORT FluoNonUniformityCorrectWnd : public CHXSFluoNonUniformityDialogBase {
    Q_OBJECT

public:
    explicit FluoNonUniformityCorrectWnd(QWidget* pParent, const char* pszName = nullptr, bool bModal = false,
                                         Qt::WindowFlags flags = Qt::WindowFlags());
    ~FluoNonUniformityCorrectWnd() override;

public slots:
    /// Records the probe ("Probe Count", "Probe", "AOI Probe") in both records of the dataset.
    void saveProbeToDatabase(QString strProbe);
};

class HXCORE_EXPORT FluoNonUniformityCorrectProbeSelectWnd : public CHXSFluoNonUniformityDialogBase {
    Q_OBJECT

public:
    explicit FluoNonUniformityCorrectProbeSelectWnd(QWidget* pParent, const char* pszName = nullptr,
                                                    bool bModal = false, Qt::WindowFlags flags = Qt::WindowFlags());
    ~FluoNonUniformityCorrectProbeSelectWnd() override;

    /// Keeps the dataset's probe list, with the probe names normalised.
    void setProbesFromClickInfo(QStringList lstProbes);
    QStringList getProbes() const { return m_lstProbes; }
    /// Records the chosen probe as "AOI Probe" (and the probe list in the analysed record).
    void saveAOIProbeToDatabase(QString strProbe);

private:
    QStringList m_lstProbes;
};
