/*
 * Turns the latent values of a PCA run into running percentages of their sum and shows them in a
 * dialog. The constructor builds the form and its table heads; setVariance then does the work,
 * replacing the caller's values through cumulativeVariance, asking suggestedComponentIndex for the
 * row to highlight in the labels, and filling one table row per component.
 */
#include "windows/SpumVyrePCAWnd.h"

#include <QHeaderView>

VTNT::Vector<double> cumulativeVariance(const VTNT::Vector<double>& vLatent)
{
    const int n = vLatent.size();
    if (n == 0)
        return vLatent;
    double dMax = vLatent[0];
    double dSum = 0.0;
    for (int i = 0; i < n; ++i) {
        dMax = std::max(dMax, vLatent[i]);
        dSum += vLatent[i];
    }
    // The negated comparisons also catch a sum that is not a number, and they keep the division
    // below from a zero divisor.
    if (!(dMax > 0.0) || !(dSum > 0.0))
        return vLatent;
    VTNT::Vector<double> vOut(n);
    double dRunning = 0.0;
    // Latent values 6, 3 and 1 have the sum 10 and give about 60, 90 and 100.
    for (int i = 0; i < n; ++i) {
        dRunning += vLatent[i] / dSum;
        vOut[i] = dRunning * 100.0;
    }
    return vOut;
}

int suggestedComponentIndex(const VTNT::Vector<double>& vPercent)
{
    for (int i = 0; i < vPercent.size(); ++i)
        if (vPercent[i] >= 99.0)
            return i;
    return -1;
}

SpumVyrePCAWnd::SpumVyrePCAWnd(QWidget* pParent, const char*, bool bModal, Qt::WindowFlags eFlags)
    : QDialog(pParent, eFlags)
{
    setupUi(this);
    setModal(bModal);
    init();
}

SpumVyrePCAWnd::~SpumVyrePCAWnd() = default;

void SpumVyrePCAWnd::init()
{
    const QStringList lstHeads = {tr("# of Components"), tr("Explained Variance(%)")};
    m_pDataTable->setColumnCount(2);
    m_pDataTable->setHorizontalHeaderLabels(lstHeads);
    // Seven pixels per character of the translated head: the 15 characters of "# of Components"
    // give 105.
    for (int c = 0; c < 2; ++c)
        m_pDataTable->setColumnWidth(c, 7 * lstHeads.at(c).size());
}

void SpumVyrePCAWnd::setVariance(VTNT::Vector<double>& vVariance)
{
    if (vVariance.size() == 0)
        return;
    double dMax = vVariance[0];
    for (int i = 1; i < vVariance.size(); ++i)
        dMax = std::max(dMax, vVariance[i]);
    if (!(dMax > 0.0))
        return;
    vVariance = cumulativeVariance(vVariance);
    const int k = suggestedComponentIndex(vVariance);
    // k counts from 0 and the label from 1, so position 2 is shown as 3 components.
    if (k >= 0) {
        m_pNCompLabel->setText(QString::number(k + 1));
        m_pVarianceLabel->setText(QString::number(vVariance[k], 'g', 6));
    }
    m_pDataTable->clearContents();
    m_pDataTable->setRowCount(vVariance.size());
    for (int r = 0; r < vVariance.size(); ++r) {
        auto* pCount = new QTableWidgetItem(QString::number(r + 1));
        auto* pValue = new QTableWidgetItem(QString::number(vVariance[r], 'g', 6));
        pCount->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        pValue->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        m_pDataTable->setItem(r, 0, pCount);
        m_pDataTable->setItem(r, 1, pValue);
    }
}
