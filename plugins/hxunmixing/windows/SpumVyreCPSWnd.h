#pragma once
/// \brief "Compute Pure Spectrum": a mixed spectrum A minus known spectra B, each scaled by a
/// coefficient (all 1, or with auto scaling the largest non-negative combination that stays under
/// A within a tolerance), kept as the non-negative remainder C, which the console takes as a new
/// or replacing spectrum.

#include "numerics/VtntTypes.h"
#include "records/SpectrumRecords.h"

#include "ui_SpumVyreCPSWnd.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <vector>

class CHXSGLXYPlot1;
class QAbstractButton;

namespace hxunmix {
/// C = A − Σ cᵢ·Bᵢ with negatives set to 0, the rows of \a B being the known spectra. With
/// \a bAutoScale the coefficients are the largest non-negative ones whose combination stays under
/// max(A + tolerance × max(A), 0) at every point; otherwise each is 1. False (coefficients 0, C
/// the non-negative part of A) when the linear programme fails or the lengths differ.
bool pureSpectrum(const VTNT::Vector<double>& vA, const VTNT::Matrix<double>& B, bool bAutoScale, double dTolerance,
                  VTNT::Vector<double>& vCoefficients, VTNT::Vector<double>& vC);
/// "A" followed by "-<c>*B" per coefficient (two significant digits), numbered from 1 when there
/// is more than one: "A-1*B", "A-0.52*B1-0.31*B2".
QString pureSpectrumEquation(const VTNT::Vector<double>& vCoefficients);
} // namespace hxunmix

class SpumVyreCPSWnd : public QDialog, public Ui::SpumVyreCPSWnd
{
    Q_OBJECT
public:
    SpumVyreCPSWnd(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                   Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~SpumVyreCPSWnd() override;

    virtual void init();
    virtual void destroy();

    /// Takes a copy of the console's spectra and prepares the lists, the save target and the plots;
    /// false, changing nothing, for fewer than two spectra.
    bool setSpectrumList(QList<SpectrumPlotParams>& lstSpectra);
    /// The result with the save controls' index (from 1), name and colour.
    SpectrumPlotParams* getComputedSpectrum();
    void selectSaveToOptions(QList<SpectrumPlotParams>& lstSpectra, int nStart);
    bool searchExistingColor(QList<SpectrumPlotParams>& lstSpectra, QString strColor);
    void plotSpectrum(CHXSGLXYPlot1* pPlot, const QStringList& lstNames, const QStringList& lstColors,
                      const VTNT::Vector<double>& vX, const std::vector<VTNT::Vector<double>>& vCurves);
    CHXSGLXYPlot1* plotA() const { return m_pPlotA; }
    CHXSGLXYPlot1* plotB() const { return m_pPlotB; }
    CHXSGLXYPlot1* plotC() const { return m_pPlotC; }

signals:
    void updateSpectrum(int nIndex);

public slots:
    void updateSpectrumPlot();
    void onSaveIndexChanged(int nIndex);
    void onClickApply(QAbstractButton* pButton);

private:
    /// The spectrum an item names ("k:name", k from 1); null for k outside the list.
    SpectrumPlotParams* spectrumOfItem(const QString& strText);
    void enableApply(bool bEnable);

    CHXSGLXYPlot1* m_pPlotA = nullptr;
    CHXSGLXYPlot1* m_pPlotB = nullptr;
    CHXSGLXYPlot1* m_pPlotC = nullptr;
    QList<SpectrumPlotParams> m_oSpectrumList;
    SpectrumPlotParams m_oComputedSpectrum;
};
