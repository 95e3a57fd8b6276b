#pragma once
/// \brief The spectrum library window: the user picks reference spectra out of the libraries.
///
/// The window lists the spectrum libraries (CSV files of the library folder), shows the spectra of
/// the library the user clicks (a row each and a curve for each ticked one), can hide the
/// libraries that do not fit the current data's keys ("show qualified only"), and hands back copies
/// of the spectra the user ticked (`getSpectrumList`). For batch unmixing it also reads the
/// library's excitation and emission filter columns. Apply accepts the window; Cancel, Escape and
/// the close box reject it and turn the batch-unmixing status off.

#include "records/SpectrumRecords.h"

#include "ui_SpUnmixSpectrumLibraryWnd.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class CHXSGLXYPlot1;
class SpumVyreSpectrumCtrl;

class SpUnmixSpectrumLibraryWnd : public QDialog, public Ui::SpUnmixSpectrumLibraryWnd
{
    Q_OBJECT
public:
    SpUnmixSpectrumLibraryWnd(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = true,
                              Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~SpUnmixSpectrumLibraryWnd() override;

    virtual void init();
    virtual void destroy();

    void refreshSpectrumLibraryList();
    void setWavelengths(const QList<SSD_KeyPair>& lstKeys, ESD_AXIS eAxis);
    QList<SSD_KeyPair> getWavelengths() const { return m_oKeyPairList; }
    ESD_AXIS getAxis() const { return m_eAxis; }
    void setMultiSelection(bool bMulti);
    void setAppendMode(bool bAppend);
    void setCurrentLibrary(bool bFlag, QString strName);
    void setSpectrumList(QList<SpectrumPlotParams>& lstSpectra);
    /// The ticked spectra that hold data, as the user left them, detached from their rows.
    QList<SpectrumPlotParams> getSpectrumList();
    /// Ticks exactly the shown spectra whose names are listed (a chooser for callers and tests).
    void setChosenSpectra(const QStringList& lstNames);
    void setFiltterListForSpumBatchProcessing(QString strName);
    CHXSGLXYPlot1* plot() const { return m_pSpectrumPlot; }
    QList<SpumVyreSpectrumCtrl*> rows() const { return m_oRowCtrlList; }

    QStringList m_oExcitationFilterList;
    QStringList m_oEmissionFilterList;

public slots:
    void updateSpectrumPlot();
    void onToggleShowLegendCheckBox();
    void onUpdateCurrentLibrary();
    void onCheckQualified(int state);
    void onClickNext();
    void onClickCancel();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    CHXSGLXYPlot1* m_pSpectrumPlot = nullptr;
    QList<SpumVyreSpectrumCtrl*> m_oRowCtrlList;
    QList<SpectrumPlotParams> m_oSpectrumList;
    QList<SSD_KeyPair> m_oKeyPairList;
    ESD_AXIS m_eAxis = SD_AXIS_EMISSION;
    bool m_bMultiSelection = true;
    bool m_bCurrentLibraryFlag = false;
    QString m_strCurrentLibrary;
    bool m_bClosing = false;
};
