#pragma once
/// \brief The optical-property selection behind an analysis palette's tissue and source combo
/// boxes (`CHXSOptPropsSelectionWrapper`), and the selection record it hands out
/// (`SOpticalPropsTabData`).
///
/// The wrapper fills the tissue-property list and the source-spectrum list from the optical data
/// library, selects "Mouse Tissue" and "Firefly" when the library has them, reports the current
/// selection and selects a saved one again. It tells the palette through
/// `optPropsSelectionChanged()` when the user picks another entry. The widgets belong to the
/// palette's form; the wrapper holds them by guarded pointers.

#include "hxanalysis_export.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class CHXSSequenceDataset;
class CHXSXYPlot;
class QComboBox;
class QLineEdit;

/// A selection of tissue property, source spectrum and plot choice.
struct HXANALYSIS_EXPORT SOpticalPropsTabData {
    virtual ~SOpticalPropsTabData();
    QString m_strTissueName;
    QString m_strSourceName;
    int m_iTissueIndex = 0;
    int m_iSourceIndex = 0;
    QString m_strPlotName;
    int m_iPlotIndex = 0;
};

class HXANALYSIS_EXPORT CHXSOptPropsSelectionWrapper : public QObject {
    Q_OBJECT

public:
    CHXSOptPropsSelectionWrapper(QObject* pParent, const char* pszName);
    ~CHXSOptPropsSelectionWrapper() override;

    void setSourceSpectrumCombo(QComboBox* pCombo);
    void setTissuePropsCombo(QComboBox* pCombo);
    void setIndexOfRefractionTextBox(QLineEdit* pEdit);
    void setXYPlotWidget(CHXSXYPlot* pPlot);
    void setPlotCombo(QComboBox* pCombo);

    /// Fills both lists for reconstruction type \a nReconType (0: luminescence) from the optical
    /// data library; each list keeps "<< Database not found >>" alone when the library lists
    /// nothing. Selects "Mouse Tissue" and "Firefly" (any case) when present.
    void initInstance(int nReconType);
    /// The current texts and indexes; false when a combo box is not attached.
    bool getSelectedOptProps(SOpticalPropsTabData* pData) const;
    /// Selects the entries named in \a pData (compared lower-cased).
    void setOptPropsData(const SOpticalPropsTabData* pData);
    /// Keeps the present selection: the library has no per-user or per-acquisition defaults here.
    void updateWithDefaultValues(CHXSSequenceDataset* pSequence);
    /// From the display name of a tissue property to the name of its table.
    const QHash<QString, QString>& tissueNameTable() const { return m_oTissueNames; }

signals:
    void optPropsSelectionChanged();

private slots:
    void onTissueActivated(int nIndex);
    void onSourceActivated(int nIndex);

private:
    void showIndexOfRefraction();

    QPointer<QComboBox> m_pTissuePropsCB;
    QPointer<QComboBox> m_pSourceSpectrumCB;
    QPointer<QComboBox> m_pPlotCB;
    QPointer<QLineEdit> m_pIndexOfRefractionTxt;
    QPointer<CHXSXYPlot> m_pPlot;
    QHash<QString, QString> m_oTissueNames;
};
