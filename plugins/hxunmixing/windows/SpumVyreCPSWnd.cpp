// The pure-spectrum window: lists of the console's spectra, the save target and colour, the
// subtraction of the known spectra from the mixed one and its three plots.

#include "windows/SpumVyreCPSWnd.h"

#include "numerics/PerPixelUnmixing.h"

#include "hxtoolkit/plots/CHXSGLXYPlot1.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace hxunmix {

// Computes C as the mixed spectrum A minus the weighted known spectra, which are the rows of B
// with one column per point. The weights come from the simplex fit when bAutoScale is set and are
// 1 otherwise. The outputs are filled on failure too, so a caller can show them without looking at
// the return value.
bool pureSpectrum(const VTNT::Vector<double>& vA, const VTNT::Matrix<double>& B, bool bAutoScale, double dTolerance,
                  VTNT::Vector<double>& vCoefficients, VTNT::Vector<double>& vC)
{
    const VTNT::Subscript m = B.num_rows();
    vCoefficients = VTNT::Vector<double>(m);
    // A and the rows of B must have the same number of points; otherwise both the fit and the unit
    // weights are skipped and the fallback below applies.
    bool bOk = vA.dim() == B.num_cols();
    if (bOk && bAutoScale) {
        VTNT::Vector<double> vResidual;
        // The fit has to return 0 and deliver one coefficient per known spectrum. Its residual is
        // not used: both modes get C from SpectrumSubtraction.
        bOk = SimplexSpectrumMath(vA, B, vResidual, vCoefficients, dTolerance) == 0 && vCoefficients.dim() == m;
        if (!bOk)
            vCoefficients = VTNT::Vector<double>(m);
    } else if (bOk) {
        for (VTNT::Subscript i = 0; i < m; ++i)
            vCoefficients[i] = 1.0;
    }
    // The subtraction runs only if the steps before it succeeded. On any failure the coefficients
    // are replaced by a fresh vector and C becomes A with negative values raised to 0, so (0.5,
    // -0.1) gives (0.5, 0).
    if (!bOk || !SpectrumSubtraction(vA, B, vCoefficients, vC)) {
        vCoefficients = VTNT::Vector<double>(m);
        vC = vA.copy();
        for (VTNT::Subscript j = 0; j < vC.dim(); ++j)
            vC[j] = std::max(vC[j], 0.0);
        return false;
    }
    return true;
}

// Writes the subtraction as text with two significant digits per coefficient. One coefficient of
// 0.1234 gives "A-0.12*B"; the pair 0.5 and 1 gives "A-0.5*B1-1*B2", as the known spectra are
// numbered once there are several.
QString pureSpectrumEquation(const VTNT::Vector<double>& vCoefficients)
{
    QString strEquation = QStringLiteral("A");
    for (VTNT::Subscript i = 0; i < vCoefficients.dim(); ++i) {
        strEquation += QStringLiteral("-%1*B").arg(vCoefficients[i], 0, 'g', 2);
        if (vCoefficients.dim() > 1)
            strEquation += QString::number(i + 1);
    }
    return strEquation;
}

} // namespace hxunmix

namespace {

double largest(const VTNT::Vector<double>& v)
{
    if (v.dim() == 0)
        return 0.0;
    // Starts from the first value, not from 0, so a spectrum of negative values returns a negative
    // maximum. dividedBy and the Apply test rely on seeing that sign.
    double d = v[0];
    for (VTNT::Subscript i = 1; i < v.dim(); ++i)
        d = std::max(d, v[i]);
    return d;
}

// Builds a new vector, so the spectrum passed in keeps its values. A factor of 1 therefore serves
// as a plain copy in dividedBy.
VTNT::Vector<double> scaled(const VTNT::Vector<double>& v, double dFactor)
{
    VTNT::Vector<double> vOut(v.dim());
    for (VTNT::Subscript i = 0; i < vOut.dim(); ++i)
        vOut[i] = v[i] * dFactor;
    return vOut;
}

/// \a v divided by \a dBy; unchanged when \a dBy is not positive: a division by a negative
/// largest value would turn the spectrum upside down.
VTNT::Vector<double> dividedBy(const VTNT::Vector<double>& v, double dBy)
{
    return scaled(v, dBy > 0.0 ? 1.0 / dBy : 1.0);
}

QIcon swatch(const QString& strColor)
{
    QPixmap oPixmap(16, 16);
    oPixmap.fill(QColor(strColor));
    return QIcon(oPixmap);
}

// Maps the axis number stored with a spectrum to the title used on all three plots; an unlisted
// number gives an empty title.
QString axisTitle(int nAxis)
{
    switch (nAxis) {
    case 0: return QObject::tr("Emission Wavelength [nm]");
    case 2: return QObject::tr("Time Point [s]");
    case 1: return QObject::tr("Excitation Wavelength [nm]");
    default: return QString();
    }
}

} // namespace

SpumVyreCPSWnd::SpumVyreCPSWnd(QWidget* pParent, const char*, bool bModal, Qt::WindowFlags eFlags)
    : QDialog(pParent, eFlags)
{
    setupUi(this);
    setModal(bModal);
    init();
}

SpumVyreCPSWnd::~SpumVyreCPSWnd()
{
    destroy();
}

void SpumVyreCPSWnd::init()
{
    // Pairs each plot member with its frame and names, so one loop can build all three. The member
    // is held by address because the loop stores the new plot in it.
    struct PlotPlace {
        CHXSGLXYPlot1** ppPlot;
        QFrame* pFrame;
        const char* pszName;
        const char* pszLayout;
    };
    for (const PlotPlace& o : {PlotPlace{&m_pPlotA, m_pGBSpectrumPlotA, "Spectrum Plot A", "gridLayoutA"},
                               PlotPlace{&m_pPlotB, m_pGBSpectrumPlotB, "Spectrum Plot B", "gridLayoutB"},
                               PlotPlace{&m_pPlotC, m_pGBSpectrumPlotC, "Spectrum Plot C", "gridLayoutC"}}) {
        auto* pPlot = new CHXSGLXYPlot1(o.pFrame, o.pszName);
        pPlot->setObjectName(QLatin1String(o.pszName));
        pPlot->setYLabelFormat(QStringLiteral("%.2f"));
        pPlot->initInstance();
        pPlot->setMinimumSize(300, 175);
        auto* pGrid = new QGridLayout(o.pFrame);
        pGrid->setObjectName(QLatin1String(o.pszLayout));
        pGrid->setSpacing(0);
        pGrid->setContentsMargins(0, 0, 0, 0);
        pGrid->addWidget(pPlot, 0, 0);
        *o.ppPlot = pPlot;
    }
    // The item text is the colour string itself, which getComputedSpectrum reads back. The items
    // follow the order of CSD_strColors, so an index into that list is also an index into this
    // box.
    for (const QString& strColor : CSD_strColors)
        m_pColorCB->addItem(swatch(strColor), strColor);

    connect(m_pListBoxA, SIGNAL(currentRowChanged(int)), this, SLOT(updateSpectrumPlot()));
    connect(m_pListBoxB, SIGNAL(itemSelectionChanged()), this, SLOT(updateSpectrumPlot()));
    // The options share one slot with the lists and the slider: any change recomputes the result
    // and redraws instead of adjusting a single plot.
    for (QCheckBox* pBox : {m_pNormalizedA, m_pNormalizedB, m_pNormalizedC, m_pAutoScale, m_pOffset})
        connect(pBox, SIGNAL(stateChanged(int)), this, SLOT(updateSpectrumPlot()));
    connect(m_pErrorSlider, SIGNAL(valueChanged(int)), this, SLOT(updateSpectrumPlot()));
    connect(m_pIndexCB, SIGNAL(currentIndexChanged(int)), this, SLOT(onSaveIndexChanged(int)));
    // This signal arrives for each button of the box; onClickApply picks out Apply itself.
    connect(m_pButtonBox, SIGNAL(clicked(QAbstractButton*)), this, SLOT(onClickApply(QAbstractButton*)));
}

void SpumVyreCPSWnd::destroy()
{
    delete m_pPlotA;
    m_pPlotA = nullptr;
    delete m_pPlotB;
    m_pPlotB = nullptr;
    delete m_pPlotC;
    m_pPlotC = nullptr;
}

// Takes a new set of spectra, offers a place to save the result and draws the first result. At
// least two spectra are needed, one mixed and one known; with fewer it returns false and leaves
// the window unchanged.
bool SpumVyreCPSWnd::setSpectrumList(QList<SpectrumPlotParams>& lstSpectra)
{
    const int n = lstSpectra.size();
    if (n < 2)
        return false;
    QStringList lstIndexes;
    for (int i = 1; i <= n; ++i)
        lstIndexes.append(QString::number(i));
    // Below nine spectra an extra entry offers a new place. Three spectra give 1, 2, 3 and New.
    if (n < 9)
        lstIndexes.append(QStringLiteral("New"));
    {
        const QSignalBlocker oBlock(m_pIndexCB);
        m_pIndexCB->clear();
        m_pIndexCB->addItems(lstIndexes);
    }
    // Emits the change on purpose, so that onSaveIndexChanged proposes a name and colour. The new
    // list is not stored yet, but the last entry takes the branch that does not read it. With
    // three spectra this proposes "UMX4".
    m_pIndexCB->setCurrentIndex(m_pIndexCB->count() - 1);
    m_pColorCB->setCurrentIndex(m_pIndexCB->count() - 1);
    {
        const QSignalBlocker oBlock(m_pErrorSlider);
        m_pErrorSlider->setValue(0);
    }
    m_oSpectrumList = lstSpectra;
    // The first spectrum serves as a template for the result: updateSpectrumPlot replaces its
    // data, and getComputedSpectrum replaces its index, name and colour.
    m_oComputedSpectrum = lstSpectra.first();
    {
        // Clearing and filling the lists would otherwise trigger a calculation at each step; the
        // single call at the end does it once.
        const QSignalBlocker oBlockA(m_pListBoxA);
        const QSignalBlocker oBlockB(m_pListBoxB);
        m_pListBoxA->clear();
        m_pListBoxB->clear();
        bool bEmptyFound = false;
        for (int j = 0; j < n; ++j) {
            SpectrumPlotParams& oSpectrum = m_oSpectrumList[j];
            const SSD_SpectrumCtrl& sCtrl = oSpectrum.getCurCtrl();
            if (oSpectrum.hasValidSpectrum()) {
                // The number in front of the colon is the one-based position in m_oSpectrumList.
                // It is needed because empty spectra get no row: if the second of three is empty,
                // the rows read "1:" and "3:", and row numbers no longer match positions.
                const QString strText = QStringLiteral("%1:%2").arg(j + 1).arg(sCtrl.strName);
                m_pListBoxA->addItem(new QListWidgetItem(swatch(sCtrl.strColor), strText));
                m_pListBoxB->addItem(new QListWidgetItem(swatch(sCtrl.strColor), strText));
            } else if (!bEmptyFound) {
                bEmptyFound = true;
                m_pIndexCB->setCurrentIndex(j);
                m_pColorCB->setCurrentIndex(j);
            }
        }
        // Starts with the first listed spectrum as the known one and the second as the mixed one.
        m_pListBoxB->setCurrentRow(0);
        m_pListBoxA->setCurrentRow(1);
    }
    selectSaveToOptions(m_oSpectrumList, m_pIndexCB->count() - 1);
    updateSpectrumPlot();
    return true;
}

// Fills in the save target from the widgets at the moment of the call and returns the window's own
// object, which the next recalculation changes. The index counts from 1, so with three spectra the
// New entry gives 4.
SpectrumPlotParams* SpumVyreCPSWnd::getComputedSpectrum()
{
    m_oComputedSpectrum.Ctrl.nIndex = m_pIndexCB->currentIndex() + 1;
    m_oComputedSpectrum.Ctrl.strName = m_pNameLE->text();
    m_oComputedSpectrum.Ctrl.strColor = m_pColorCB->currentText();
    return &m_oComputedSpectrum;
}

bool SpumVyreCPSWnd::searchExistingColor(QList<SpectrumPlotParams>& lstSpectra, QString strColor)
{
    for (const SpectrumPlotParams& oSpectrum : lstSpectra)
        if (oSpectrum.Ctrl.strColor == strColor)
            return true;
    return false;
}

// Walks up the colour list from nStart to the first colour that no spectrum uses and selects it.
// If none is free from there on, both boxes stay as they are.
void SpumVyreCPSWnd::selectSaveToOptions(QList<SpectrumPlotParams>& lstSpectra, int nStart)
{
    int a = nStart;
    if (a < 0 || a >= m_pColorCB->count())
        return;
    while (searchExistingColor(lstSpectra, m_pColorCB->itemText(a))) {
        if (++a >= m_pColorCB->count())
            return;
    }
    m_pColorCB->setCurrentIndex(a);
    // The save index follows the colour's position as long as such an entry exists. With four
    // entries and the first free colour at position 4, just the colour changes.
    if (a < m_pIndexCB->count())
        m_pIndexCB->setCurrentIndex(a);
}

void SpumVyreCPSWnd::onSaveIndexChanged(int nIndex)
{
    // An emptied combo box reports -1, for which there is nothing to propose.
    if (nIndex < 0)
        return;
    // An existing place offers the name and colour of the spectrum stored there, since saving is
    // aimed at that one. The last entry gets a generated name instead: index 3 gives "UMX4" and
    // the colour at position 3.
    if (nIndex < m_pIndexCB->count() - 1 && nIndex < m_oSpectrumList.size()) {
        const SpectrumPlotParams& oSpectrum = m_oSpectrumList.at(nIndex);
        m_pNameLE->setText(oSpectrum.Ctrl.strName);
        // A colour that is not in the list would give -1 and leave the box empty, so the first
        // colour is used in its place.
        m_pColorCB->setCurrentIndex(std::max(0, CSD_strColors.indexOf(oSpectrum.Ctrl.strColor)));
    } else {
        m_pNameLE->setText(QStringLiteral("UMX%1").arg(nIndex + 1));
        m_pColorCB->setCurrentIndex(nIndex);
    }
}

void SpumVyreCPSWnd::plotSpectrum(CHXSGLXYPlot1* pPlot, const QStringList& lstNames, const QStringList& lstColors,
                                  const VTNT::Vector<double>& vX, const std::vector<VTNT::Vector<double>>& vCurves)
{
    const int nPoints = vX.dim();
    // Names, colours and curves belong together by position; the loop ends with the shortest of
    // the three.
    for (int i = 0; i < lstNames.size() && i < static_cast<int>(vCurves.size()) && i < lstColors.size(); ++i) {
        const VTNT::Vector<double>& vY = vCurves[static_cast<std::size_t>(i)];
        // addDataLine gets raw pointers and a point count, so a curve shorter than the X axis
        // would be read past its end, and an empty axis has no first element to point to. Such
        // curves are left out.
        if (vY.dim() < nPoints || nPoints == 0)
            continue;
        pPlot->addDataLine(lstNames.at(i), &vX[0], &vY[0], static_cast<quint64>(nPoints));
        DISPLAY_SETTINGS sSettings;
        sSettings.m_oLineColor = QColor(lstColors.at(i));
        pPlot->setDisplaySettings(lstNames.at(i), sSettings);
    }
}

// Turns a list row back into its spectrum: "3:name" gives element 2. Only the part before the
// first colon is read, so names may contain colons themselves. The pointer leads into
// m_oSpectrumList and must not be kept once that list is replaced.
SpectrumPlotParams* SpumVyreCPSWnd::spectrumOfItem(const QString& strText)
{
    bool bOk = false;
    const int k = strText.split(QLatin1Char(':')).first().toInt(&bOk, 10);
    if (!bOk || k < 1 || k > m_oSpectrumList.size())
        return nullptr;
    return &m_oSpectrumList[k - 1];
}

void SpumVyreCPSWnd::enableApply(bool bEnable)
{
    if (QPushButton* pApply = m_pButtonBox->button(QDialogButtonBox::Apply))
        pApply->setEnabled(bEnable);
}

// Recomputes everything from the current selections and options: the mixed spectrum, the known
// ones, then the subtraction and its plot. Without a mixed or a usable known spectrum it disables
// Apply and stops there.
void SpumVyreCPSWnd::updateSpectrumPlot()
{
    m_pPlotA->clear();
    m_pPlotA->setLegendHidden(true);
    QListWidgetItem* pItemA = m_pListBoxA->count() > 0 ? m_pListBoxA->currentItem() : nullptr;
    SpectrumPlotParams* pA = pItemA ? spectrumOfItem(pItemA->text()) : nullptr;
    if (!pA) {
        enableApply(false);
        return;
    }
    const int nAxis = pA->Axis;
    const VTNT::Vector<double> vX = pA->getXAxis();
    const VTNT::Vector<double> vA = pA->getSpectrumData();
    // Normalizing affects the drawn curve alone; the calculation below works with the unscaled vA.
    plotSpectrum(m_pPlotA, {pA->Ctrl.strName}, {pA->Ctrl.strColor}, vX,
                 {m_pNormalizedA->isChecked() ? dividedBy(vA, largest(vA)) : vA.copy()});

    m_pPlotB->clear();
    m_pPlotB->setLegendHidden(true);
    // Known spectra in the order the list reports its selection; only those that share the mixed
    // spectrum's points can be subtracted from it.
    QList<SpectrumPlotParams*> lstKnown;
    for (QListWidgetItem* pItem : m_pListBoxB->selectedItems())
        if (SpectrumPlotParams* pB = spectrumOfItem(pItem->text()))
            if (pB->getSpectrumData().dim() == vA.dim())
                lstKnown.append(pB);
    if (lstKnown.isEmpty()) {
        enableApply(false);
        return;
    }
    QStringList lstNames, lstColors;
    std::vector<VTNT::Vector<double>> vShownB;
    // One row per known spectrum, one column per point. The filter above makes sure that each row
    // is filled completely and fits A.
    VTNT::Matrix<double> B(lstKnown.size(), vA.dim());
    for (int i = 0; i < lstKnown.size(); ++i) {
        const VTNT::Vector<double> vB = lstKnown.at(i)->getSpectrumData();
        for (VTNT::Subscript j = 0; j < vB.dim(); ++j)
            B[i][j] = vB[j];
        lstNames.append(lstKnown.at(i)->Ctrl.strName);
        lstColors.append(lstKnown.at(i)->Ctrl.strColor);
        vShownB.push_back(m_pNormalizedB->isChecked() ? dividedBy(vB, largest(vB)) : vB.copy());
    }
    plotSpectrum(m_pPlotB, lstNames, lstColors, vX, vShownB);

    m_pPlotC->clear();
    m_pPlotC->setLegendHidden(true);
    // Maps the slider to a tolerance from 0 to 0.1: halfway gives 0.05. It matters for the
    // automatic scaling only.
    const double dTolerance = m_pErrorSlider->value() * 0.1 / m_pErrorSlider->maximum();
    VTNT::Vector<double> vCoefficients, vC;
    // The return value is not needed, because the function fills both outputs on failure as well,
    // and those are what the window shows.
    hxunmix::pureSpectrum(vA, B, m_pAutoScale->isChecked(), dTolerance, vCoefficients, vC);
    m_pResultEqLE->setText(hxunmix::pureSpectrumEquation(vCoefficients));
    // A result without a single positive value cannot be applied.
    enableApply(largest(vC) > 0.0);
    // Stored before the offset and the normalization, which change just the curves in the third
    // plot and not the spectrum that is handed out.
    m_oComputedSpectrum.setSpectrumData(vC);

    // The names, the colours and the curves pushed below must keep the same order: mixed, known
    // ones, computed.
    QStringList lstNamesC = QStringList{pA->Ctrl.strName} + lstNames + QStringList{QStringLiteral("Computed")};
    QStringList lstColorsC = QStringList{pA->Ctrl.strColor} + lstColors + QStringList{QStringLiteral("black")};
    std::vector<VTNT::Vector<double>> vCurvesC;
    vCurvesC.push_back(vA.copy());
    // Each known spectrum is drawn with its coefficient, so the plot shows the amount that was
    // taken off the mixed one.
    for (int i = 0; i < lstKnown.size(); ++i)
        vCurvesC.push_back(scaled(lstKnown.at(i)->getSpectrumData(), vCoefficients[i]));
    VTNT::Vector<double> vShownC = vC.copy();
    // Moves the drawn result so that its lowest point lies at 0: (0.2, 0.5) becomes (0, 0.3). An
    // empty vector is skipped because it has no minimum to read.
    if (m_pOffset->isChecked() && vShownC.dim() > 0) {
        const double dMin = *std::min_element(&vShownC[0], &vShownC[0] + vShownC.dim());
        for (VTNT::Subscript j = 0; j < vShownC.dim(); ++j)
            vShownC[j] -= dMin;
    }
    vCurvesC.push_back(vShownC);
    // "Normalized" shows every curve of the result plot on the scale of the largest known value.
    if (m_pNormalizedC->isChecked()) {
        // Taken from the known spectra before their coefficients are applied. If it is not
        // positive, dividedBy leaves the curves as they are.
        const double dMax = largest(B.Max(1));
        for (VTNT::Vector<double>& v : vCurvesC)
            v = dividedBy(v, dMax);
    }
    plotSpectrum(m_pPlotC, lstNamesC, lstColorsC, vX, vCurvesC);

    for (CHXSGLXYPlot1* pPlot : {m_pPlotA, m_pPlotB, m_pPlotC}) {
        pPlot->setXAxisTitle(axisTitle(nAxis));
        if (pPlot->isVisible())
            pPlot->plotData();
    }
}

void SpumVyreCPSWnd::onClickApply(QAbstractButton* pButton)
{
    // The test looks for the word inside the text, so a label with a shortcut mark such as
    // "&Apply" matches as well; other buttons are ignored.
    if (!pButton || !pButton->text().contains(QLatin1String("Apply")))
        return;
    QListWidgetItem* pItem = m_pListBoxA->currentItem();
    if (!pItem)
        return;
    // Sends the zero-based position of the mixed spectrum: "2:name" emits 1. A text without a
    // leading number converts to 0 and emits nothing. The chosen save place is not part of the
    // signal; getComputedSpectrum supplies it.
    const int k = pItem->text().split(QLatin1Char(':')).first().toInt(nullptr, 10);
    if (k > 0)
        emit updateSpectrum(k - 1);
}
