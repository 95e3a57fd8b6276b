#pragma once
/// \brief The spectrum library dialog as the engine sees it: the data's keys and the chosen spectra.
///
/// The dialog lists the spectrum libraries, marks the spectra that fit the current selection of
/// keys (`setWavelengths`) and, once accepted, hands over copies of the chosen spectra
/// (`getSpectrumList`). Here it keeps that state; its lists and buttons come with the palette's
/// work on the dialog.

#include "records/SpectrumRecords.h"

#include <QDialog>
#include <QList>

class SpUnmixSpectrumLibraryWnd : public QDialog
{
    Q_OBJECT
public:
    SpUnmixSpectrumLibraryWnd(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = true,
                              Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~SpUnmixSpectrumLibraryWnd() override;

    void setWavelengths(const QList<SSD_KeyPair>& lstKeys, ESD_AXIS eAxis);
    QList<SSD_KeyPair> getWavelengths() const { return m_lstKeys; }
    ESD_AXIS getAxis() const { return m_eAxis; }
    /// The chosen spectra that hold data, detached from any row widget.
    QList<SpectrumPlotParams> getSpectrumList() const;
    void setChosenSpectra(const QList<SpectrumPlotParams>& lstSpectra) { m_lstChosen = lstSpectra; }
    void setAppendMode(bool bAppend) { m_bAppendMode = bAppend; }
    void setMultiSelection(bool bMulti) { m_bMultiSelection = bMulti; }

private:
    QList<SSD_KeyPair> m_lstKeys;
    ESD_AXIS m_eAxis = SD_AXIS_EMISSION;
    QList<SpectrumPlotParams> m_lstChosen;
    bool m_bAppendMode = false;
    bool m_bMultiSelection = true;
};
