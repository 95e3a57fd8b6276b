#pragma once
/// \brief The "Optical Properties" page of the Preferences dialog
/// (`CHXSUserPrefsTissuePropsWidget`): the active user's default tissue optical-property table,
/// bioluminescent and fluorescent source spectra and plot type, with a preview plot.
///
/// The page stores its choices in the active user's section "Optical Properties" when the
/// preference signal object announces Apply, and shows them again when it announces loading; it
/// never writes a file itself.

#include <QHash>
#include <QVector>
#include <QWidget>

#include <memory>

class CHXSXYPlot;
class QComboBox;
struct tagSTissuePropFileParameters;

namespace Ui {
class CHXSUserPrefsTissuePropsWidget;
}

namespace hxapp {

/// Multiplies the first \a nRows rows of the six coefficient arrays of \a table by 10 unless the
/// table is given per centimetre.
void scaleTissueTableToCm(tagSTissuePropFileParameters& table);

/// The spectrum normalised to 0 ... 1 by its minimum and maximum; a constant spectrum keeps its
/// amplitude at every point.
QVector<double> normaliseSpectrum(const double* pdAmplitude, int nCount);

/// A library emission spectrum's name as listed: without a final "Em".
QString listedEmissionName(const QString& strLibraryName);

} // namespace hxapp

class CHXSUserPrefsTissuePropsWidget : public QWidget {
    Q_OBJECT

public:
    CHXSUserPrefsTissuePropsWidget(QWidget* pParent = nullptr, const char* pszName = nullptr,
                                   Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSUserPrefsTissuePropsWidget() override;

    /// Writes the four choices into the active user's section; false without an active user or
    /// user ID.
    bool savePreferences();
    Ui::CHXSUserPrefsTissuePropsWidget* form() const { return m_pUi.get(); }
    CHXSXYPlot* plot() const { return m_pPlot; }
    /// The fluorescent combo box in use (the probe tree's when it could be built).
    QComboBox* fluorescentCombo() const { return m_pFluorescentCB; }

public slots:
    virtual void init();
    virtual void onClickOK();
    virtual void loadPreferences();
    virtual void languageChange();
    void onPlotTypeChanged(int nIndex);
    void updateOptPropsDisplay();
    void restoreDefaults();

private:
    std::unique_ptr<Ui::CHXSUserPrefsTissuePropsWidget> m_pUi;
    CHXSXYPlot* m_pPlot = nullptr;
    QComboBox* m_pFluorescentCB = nullptr;
    QHash<QString, QString> m_oTissueAliases;
};
