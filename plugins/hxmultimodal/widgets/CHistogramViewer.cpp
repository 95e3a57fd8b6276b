/*
 * Keeps one transfer function in the coordinates of a reference size and shows it in an editor
 * whose size may differ, scaling on the way in and back on the way out. Callers set the sizes
 * first, then push the curve and the histogram; user edits arrive through onPointsCommitted and
 * leave as a signal, already in reference coordinates. The stored reference copy is what a resize
 * rebuilds the curve from. The linear histogram values are held apart from the display, so the
 * logarithmic view can be switched off again.
 */
#include "widgets/CHistogramViewer.h"

#include "widgets/CTransferFunction1DWidget.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

CHistogramViewer::CHistogramViewer(QWidget* pParent, const char*, Qt::WindowFlags eFlags) : QDialog(pParent, eFlags)
{
    // setupUi has to run first: it creates the frame, buttons and boxes that the rest of the
    // constructor fills and connects.
    setupUi(this);
    m_pTransferFunctionWidget = new CTransferFunction1DWidget(CTransferFunction1DWidget::ColorOpacityShade, this);
    m_pColorTableWidget = new CColorTableWidget(this);
    m_pColorTableWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pColorTableWidget->setFixedHeight(20);
    m_pTransferFunctionWidget->setColorTableWidget(m_pColorTableWidget);
    auto* pLayout = new QVBoxLayout(m_pTFWFrame);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pTransferFunctionWidget);
    pLayout->addWidget(m_pColorTableWidget);
    m_pTransferFunctionWidget->setShowTickMarks(true);
    setModal(true);
    connect(m_pDonePB, &QPushButton::clicked, this, &CHistogramViewer::onClickDonePB);
    connect(m_pTransferFunctionWidget->hoverPoints(), &HoverPoints::pointsCommitted, this,
            &CHistogramViewer::onPointsCommitted);
    connect(m_pLogHistogramCB, &QCheckBox::toggled, this, &CHistogramViewer::onToggleLogHistogramCB);
    connect(m_pMinMaxUnitCB, &QComboBox::currentTextChanged, this, &CHistogramViewer::onMinMaxUnitCBIndexChanged);
    // The vertical scale goes straight to the editor; this class neither stores nor reports it.
    connect(m_pYAxisMaxDoubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), m_pTransferFunctionWidget,
            &CTransferFunction1DWidget::onYAxisMaxValueChanged);
}

CHistogramViewer::~CHistogramViewer() = default;

void CHistogramViewer::setTFWSize(int nWidth, int nHeight)
{
    m_pTransferFunctionWidget->setMinimumSize(nWidth, nHeight);
    int w = 0, h = 0;
    // The sizes start at 0, so if the preference call supplies no positive pair the dialog keeps
    // its present size.
    CHXPreference::getWindowsPreferredSize(w, h, false);
    if (w > 0 && h > 0)
        resize(w, h);
}

// A -1 takes the editor's minimum size, so setTFWSize has to come earlier for the fallback to see
// it. Points already shown are not rescaled here; the new reference counts from the next
// conversion.
void CHistogramViewer::setReferenceDimension(int nWidth, int nHeight)
{
    m_nRefWidth = nWidth == -1 ? m_pTransferFunctionWidget->minimumWidth() : nWidth;
    m_nRefHeight = nHeight == -1 ? m_pTransferFunctionWidget->minimumHeight() : nHeight;
}

void CHistogramViewer::setAlpha(float fAlpha)
{
    m_pTransferFunctionWidget->setAlpha(fAlpha);
}

// Scales each axis by editor size over reference size: with a 200 x 100 reference and a 600 x 300
// editor, (50, 25) becomes (150, 75). Until a positive reference is set, points pass through
// unchanged.
QPolygonF CHistogramViewer::toEditor(const QPolygonF& points) const
{
    if (points.isEmpty() || m_nRefWidth <= 0 || m_nRefHeight <= 0)
        return points;
    const double sx = double(m_pTransferFunctionWidget->width()) / m_nRefWidth;
    const double sy = double(m_pTransferFunctionWidget->height()) / m_nRefHeight;
    QPolygonF out;
    for (const QPointF& p : points)
        out << QPointF(p.x() * sx, p.y() * sy);
    return out;
}

// Inverse of toEditor: in the same example (150, 75) goes back to (50, 25). The guard on the
// editor's size prevents a division by zero.
QPolygonF CHistogramViewer::toReference(const QPolygonF& points) const
{
    const int W = m_pTransferFunctionWidget->width(), H = m_pTransferFunctionWidget->height();
    if (points.isEmpty() || W <= 0 || H <= 0)
        return points;
    const double sx = double(m_nRefWidth) / W, sy = double(m_nRefHeight) / H;
    QPolygonF out;
    for (const QPointF& p : points)
        out << QPointF(p.x() * sx, p.y() * sy);
    return out;
}

void CHistogramViewer::setTransferFunction(QPolygonF points, QVector<QRgb> colors, QVector<HoverPoints::LockType> locks)
{
    // The unscaled curve is stored before it is shown, because resizeEvent calls this method again
    // with the stored members.
    m_oPoints = points;
    m_oColors = colors;
    m_oLocks = locks;
    HoverPoints* pPoints = m_pTransferFunctionWidget->hoverPoints();
    QVector<unsigned int> rgb(colors.begin(), colors.end());
    pPoints->setPoints(toEditor(points), rgb);
    pPoints->setLocks(locks);
    pPoints->setSortMode(HoverPoints::XSort);
    m_pTransferFunctionWidget->pointsUpdated();
}

void CHistogramViewer::setHistogram(QVector<QPointF> points, const double* pValues, int nCount)
{
    QPolygonF shown = toEditor(QPolygonF(points));
    m_pTransferFunctionWidget->setHistogram(QVector<QPointF>(shown.begin(), shown.end()));
    m_pTransferFunctionWidget->update();
    // Clearing first leaves zeros in the bins that a short array does not reach. The count is
    // clamped to 0..255, so 300 copies 255 values, and -1 or a null pointer copies none.
    m_dHistogram.fill(0.0);
    if (pValues)
        std::copy(pValues, pValues + std::clamp(nCount, 0, int(m_dHistogram.size())), m_dHistogram.begin());
}

void CHistogramViewer::resizeEvent(QResizeEvent* pEvent)
{
    QDialog::resizeEvent(pEvent);
    // Rescales from the stored reference points, not from the positions on screen, so repeated
    // resizing adds up no rounding error.
    setTransferFunction(m_oPoints, m_oColors, m_oLocks);
    pEvent->accept();
}

void CHistogramViewer::onPointsCommitted()
{
    HoverPoints* pPoints = m_pTransferFunctionWidget->hoverPoints();
    m_oPoints = toReference(pPoints->points());
    m_oColors = QVector<QRgb>(pPoints->colors().begin(), pPoints->colors().end());
    m_oLocks = pPoints->locks();
    emit updateTransferFunction(m_oPoints, m_oColors, m_oLocks);
}

void CHistogramViewer::onToggleLogHistogramCB(bool bOn)
{
    m_pLogHistogramCB->setFocus();
    // Works on a copy, so switching off shows the linear values again. Zero and negative bins
    // become 0 because they have no logarithm; 1000 becomes 3.
    std::array<double, 255> values = m_dHistogram;
    if (bOn)
        for (double& v : values)
            v = v > 0 ? std::log10(v) : 0.0;
    m_pTransferFunctionWidget->setHistogram(values.data(), int(values.size()));
    emit updateLogHistogramStatus(m_pLogHistogramCB->checkState());
}

void CHistogramViewer::onMinMaxUnitCBIndexChanged(const QString& strUnit)
{
    // These defaults remain when the unit is none of the three below, including an empty text.
    QString strMin = QStringLiteral("0.00"), strMax = QStringLiteral("0.00");
    const auto text = [](float f) { return QStringLiteral("%1").arg(double(f), 0, 'e', 2); };
    if (strUnit == QLatin1String("Counts")) {
        strMin = text(m_sTFMinMaxValues.m_fCountsMin);
        strMax = text(m_sTFMinMaxValues.m_fCountsMax);
    } else if (strUnit == QLatin1String("Absorption")) {
        strMin = text(m_sTFMinMaxValues.m_fAbsorptionMin);
        strMax = text(m_sTFMinMaxValues.m_fAbsorptionMax);
    } else if (strUnit == QLatin1String("Hounsfield")) {
        strMin = text(m_sTFMinMaxValues.m_fHounsfieldMin);
        strMax = text(m_sTFMinMaxValues.m_fHounsfieldMax);
    }
    // The ticks are parsed from the rounded text so that they agree with the labels: 1234.5 is
    // written 1.23e+03 and gives a tick limit of 1230. This happens before adjustExpValue receives
    // the strings.
    m_pTransferFunctionWidget->setTickRange(strMin.toFloat(), strMax.toFloat());
    m_pTransferFunctionWidget->update();
    adjustExpValue(strMin);
    adjustExpValue(strMax);
    setIntensityLabels(strMin, strMax);
    emit updateMinMaxUnitCB(strUnit);
}

void CHistogramViewer::setIntensityLabels(QString strMin, QString strMax)
{
    m_pMinIntensityLabel->setText(strMin);
    m_pMaxIntensityLabel->setText(strMax);
}

void CHistogramViewer::setTFMinMaxUnit(QStringList units, QString strUnit)
{
    {
        // Refilling the list would otherwise emit a text change for its first entry before the
        // wanted unit is chosen.
        const QSignalBlocker block(m_pMinMaxUnitCB);
        m_pMinMaxUnitCB->clear();
        m_pMinMaxUnitCB->addItems(units);
    }
    // Filling an empty box selects its first entry. If that is the wanted unit, setCurrentIndex
    // would emit nothing, so the handler is called directly; otherwise the index change runs it. A
    // unit missing from a filled list gives -1, which clears the selection and shows 0.00. The
    // handler reads the stored limits, so setTFMinMaxValues belongs before this call.
    if (m_pMinMaxUnitCB->currentText() == strUnit) {
        onMinMaxUnitCBIndexChanged(strUnit);
        return;
    }
    const int nIndex = m_pMinMaxUnitCB->findText(strUnit, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_pMinMaxUnitCB->setCurrentIndex(nIndex);
}
