#pragma once
/// \brief The controller behind an analysis palette's optical-property controls: the tissue and
/// source-spectrum lists, the plot choice, the index-of-refraction field and the XY plot.
///
/// The luminescence, fluorescence and planar spectral palettes create one with the palette as
/// parent, attach their widgets (which stay theirs), connect optPropsSelectionChanged() to the
/// slot that reads the selection, and call initInstance. The wrapper fills the lists from the
/// optical data library for the kind of reconstruction, picks defaults from the user's
/// preferences and the sequence's acquisition records, draws the chosen tissue's attenuation
/// curves or the chosen source's normalised spectrum, and tells the palette about changes after
/// the current event (deferred, one notification per change). GUI thread only.

#include "hxanalysis_export.h"

#include "hxcore/plugin/CHXToolPalettePluginBase.h"

#include <QHash>
#include <QObject>
#include <QString>

class CHXSSequenceDataset;
class CHXSXYPlot;
class QComboBox;
class QLineEdit;
class QRadioButton;

/// A selection of the optical-property controls, saved with an analysis and restored from it.
struct HXANALYSIS_EXPORT SOpticalPropsTabData {
    SOpticalPropsTabData() = default;
    virtual ~SOpticalPropsTabData();
    SOpticalPropsTabData(const SOpticalPropsTabData&) = default;
    SOpticalPropsTabData& operator=(const SOpticalPropsTabData&) = default;

    QString m_strTissueName;
    QString m_strSourceName;
    int m_nTissueIndex = 0;
    int m_nSourceIndex = 0;
    QString m_strPlotName;
    int m_nPlotIndex = 0;
};

class HXANALYSIS_EXPORT CHXSOptPropsSelectionWrapper : public QObject {
    Q_OBJECT
public:
    /// Reconstruction kind whose source list lists the library's emission spectra unchanged.
    static constexpr int kLibraryEmissionType = 3;

    /// A given \a pName is not used; the object is always named after its class.
    explicit CHXSOptPropsSelectionWrapper(QObject* pParent = nullptr, const char* pName = nullptr);
    ~CHXSOptPropsSelectionWrapper() override;

    void setTissuePropsCombo(QComboBox* pCombo);
    void setSourceSpectrumCombo(QComboBox* pCombo);
    void setPlotCombo(QComboBox* pCombo);
    void setTissuePropsRadioBtn(QRadioButton* pButton);
    void setSourceSpectrumRadioBtn(QRadioButton* pButton);
    void setIndexOfRefractionTextBox(QLineEdit* pEdit);
    void setXYPlotWidget(CHXSXYPlot* pPlot);

    /// Fills the lists for \a eType and selects "Mouse Tissue" and "Firefly" when listed; true.
    bool initInstance(RECONTYPE eType);
    /// The current text and index of the three lists; false (\a pData untouched) when a list is
    /// missing.
    bool getSelectedOptProps(SOpticalPropsTabData* pData);
    /// Selects the tissue and source named in \a pData (not the plot choice).
    void setOptPropsData(const SOpticalPropsTabData* pData);
    /// The selection from the user's preferences, then from the acquisition records.
    void updateWithDefaultValues(CHXSSequenceDataset* pSequence);
    /// The probe and the subject type of the sequence's first dataset select source and tissue.
    void updateWithClickInfoValues(CHXSSequenceDataset* pSequence);
    bool setIndexOfRefraction(float fValue);
    bool getIndexOfRefraction(float* pValue);
    /// Redraws the plot from the plot choice: tissue curves or the source's normalised spectrum.
    virtual void updateOptPropsDisplay();

    /// The library name of a tissue entry (its alias resolved).
    QString libraryTissueName(const QString& strDisplayName) const;
    /// The probe name of an acquisition record as the source list names it.
    static QString sourceNameOfProbe(QString strProbe);
    RECONTYPE reconType() const { return m_eOptReconType; }

signals:
    void optPropsSelectionChanged();
    void optPropsDisplayChanged();

public slots:
    void selChngTissuePropsCB(const QString& selectedStr);
    void selChngSourceModelCB(const QString& selectedStr);
    void selChngPlotCB(const QString& selectedStr);
    void onClickTissuePropsRB();
    void onClickSrcModelRB();
    void shootOptPropsSelChangeEvent();
    void shootOptPropsDisplayChangeEvent();

private:
    void notifySelection();
    void notifyDisplay();
    void showIndexOfRefractionOf(const QString& strTissueEntry);
    void drawTissueCurves();
    void drawSourceCurve();

    QComboBox* m_pTissuePropsCB = nullptr;
    QComboBox* m_pSourceModelCB = nullptr;
    QComboBox* m_pPlotCB = nullptr;
    QRadioButton* m_pTissuePropsRB = nullptr;
    QRadioButton* m_pSourceModelRB = nullptr;
    QLineEdit* m_pIndexOfRefractionLE = nullptr;
    CHXSXYPlot* m_pXYPlot = nullptr;
    bool m_bTissueRadioMode = false;
    bool m_bTissueChanged = false;
    bool m_bSourceShown = true;
    RECONTYPE m_eOptReconType = BTOM;
    QHash<QString, QString> m_oTissueAliases;
};
