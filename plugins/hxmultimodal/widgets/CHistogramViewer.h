#pragma once
/// \brief The "Histogram Viewer" window: a larger editor of the palette's transfer function over
/// the volume's histogram, with tick marks, a vertical scale, a logarithmic switch and the unit
/// of the range labels.
///
/// The window keeps the transfer function in the coordinates of the palette's smaller editor
/// (the reference size) and converts to its own editor's size and back; every committed edit,
/// the log switch and the unit go back through the three signals.

#include "ui_CHistogramViewer.h"

#include "widgets/HoverPoints.h"

#include <QDialog>
#include <QPolygonF>
#include <QRgb>
#include <QVector>

#include <array>

class CColorTableWidget;
class CTransferFunction1DWidget;

/// The transfer-function range in the three units.
struct STFMinMaxValues {
    float m_fCountsMin = 0, m_fCountsMax = 0;
    float m_fAbsorptionMin = 0, m_fAbsorptionMax = 0;
    float m_fHounsfieldMin = 0, m_fHounsfieldMax = 0;
};

class CHistogramViewer : public QDialog, public Ui::CHistogramViewer {
    Q_OBJECT

public:
    CHistogramViewer(QWidget* pParent, const char* pszName, Qt::WindowFlags eFlags);
    ~CHistogramViewer() override;

    void setTFWSize(int nWidth, int nHeight);
    /// The palette editor's size; -1 stands for this editor's minimum.
    void setReferenceDimension(int nWidth, int nHeight);
    void setAlpha(float fAlpha);
    void setTransferFunction(QPolygonF points, QVector<QRgb> colors, QVector<HoverPoints::LockType> locks);
    /// Histogram points in reference coordinates and up to 255 values.
    void setHistogram(QVector<QPointF> points, const double* pValues, int nCount);
    void setTFMinMaxValues(STFMinMaxValues values) { m_sTFMinMaxValues = values; }
    void setTFMinMaxUnit(QStringList units, QString strUnit);
    void setLogHistogramCB(Qt::CheckState eState) { m_pLogHistogramCB->setCheckState(eState); }
    void setIntensityLabels(QString strMin, QString strMax);
    CTransferFunction1DWidget* transferFunctionWidget() const { return m_pTransferFunctionWidget; }
    QPolygonF referencePoints() const { return m_oPoints; }

signals:
    void updateTransferFunction(QPolygonF points, QVector<QRgb> colors, QVector<HoverPoints::LockType> locks);
    void updateLogHistogramStatus(Qt::CheckState eState);
    void updateMinMaxUnitCB(QString strUnit);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private slots:
    void onClickDonePB() { accept(); }
    void onPointsCommitted();
    void onToggleLogHistogramCB(bool bOn);
    void onMinMaxUnitCBIndexChanged(const QString& strUnit);

private:
    QPolygonF toEditor(const QPolygonF& points) const;
    QPolygonF toReference(const QPolygonF& points) const;

    CTransferFunction1DWidget* m_pTransferFunctionWidget = nullptr;
    CColorTableWidget* m_pColorTableWidget = nullptr;
    std::array<double, 255> m_dHistogram{};
    QPolygonF m_oPoints;
    QVector<QRgb> m_oColors;
    QVector<HoverPoints::LockType> m_oLocks;
    STFMinMaxValues m_sTFMinMaxValues;
    int m_nRefWidth = 0;
    int m_nRefHeight = 0;
};
