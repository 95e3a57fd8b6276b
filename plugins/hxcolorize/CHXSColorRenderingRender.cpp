// The colour rendering window's rendering: the sensor table and its colour bar, the filter
// wavelengths of the sequence, the calibrated images at one binning and size, and the composite.

#include "CHXSColorRenderingWindow.h"

#include "HXColorizeRules.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSQImageView.h"
#include "hximage/CILImage.h"
#include "hxspinbox/QSpanSlider.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"
#include "hxtoolkit/process/AfterSteps.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include <cmath>
#include <memory>

namespace {

CHXSSequenceDataset* sequenceOf(CHXSSequenceWindow* pWindow)
{
    return pWindow ? pWindow->getSequenceDataset() : nullptr;
}

} // namespace

bool CHXSColorRenderingWindow::readSensor(const QString& strName, bool bRefresh)
{
    sColorSensorRGBspecFileParameters oTable;
    if (CHXDatabase::readColorResponse(strName, &oTable) != HXS_NO_PROBLEM) {
        // Every failed choice is reported. A deferred refresh does not report again a table whose
        // failure is already shown: the box itself brings the mouse exit and entry that start the
        // next refresh, so the boxes would follow one another without end.
        // The failure counts as shown from the moment its box opens: a refresh that comes due
        // while the box waits for its answer finds it so.
        const bool bAlreadyShown = bRefresh && m_bSensorFailureShown && m_strSensor == strName;
        m_strSensor = strName;
        m_bSensorFailureShown = true;
        const auto tell = [this] {
            CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                        QStringLiteral("The color sensor property database is not available in the "
                                                       "application folder"),
                                        QString(), QString(), QString(), 0, -1);
        };
        // The deferred refresh comes from a timer, also while a step works (a resize or the
        // window shown in a turn it serves): its box waits until the step has ended. The user's
        // own choice of a sensor is told at once.
        if (!bAlreadyShown && bRefresh)
            hxtoolkit::runAfterSteps(this, QStringLiteral("colorize: sensor table"), tell);
        else if (!bAlreadyShown)
            tell();
        return false;
    }
    m_strSensor = strName;
    m_bSensorFailureShown = false;
    m_sColorSensor = oTable;
    return true;
}

void CHXSColorRenderingWindow::setColorSensorType(const QString& strName)
{
    if (!readSensor(strName, false))
        return;
    if (m_sColorSensor.m_nCount < 1)
        return;
    m_dMinWL = m_sColorSensor.m_pdWavelength[0];
    m_dMaxWL = m_sColorSensor.m_pdWavelength[m_sColorSensor.m_nCount - 1];
    {
        const QSignalBlocker oBlock(m_pColorRangeSlider);
        m_pColorRangeSlider->setMinimum(static_cast<int>(m_dMinWL));
        m_pColorRangeSlider->setMaximum(static_cast<int>(m_dMaxWL));
        m_pColorRangeSlider->setSpan(static_cast<int>(m_dMinWL), static_cast<int>(m_dMaxWL));
    }
    updateColorPalette(m_ucPalette, m_nPaletteCount);
    updateView(m_ucPalette, m_nPaletteCount, m_dMinWL, m_dMaxWL);
    createOverlayWithWL();
}

void CHXSColorRenderingWindow::getRGBresponse(double dWavelength, double& dRed, double& dGreen, double& dBlue)
{
    m_sColorSensor.getRGBresponse(dWavelength, dRed, dGreen, dBlue);
}

void CHXSColorRenderingWindow::updateColorPalette(unsigned char aPalette[256][3], int& nCount)
{
    nCount = hxcolorize::paletteBytes(m_sColorSensor, aPalette);
}

void CHXSColorRenderingWindow::updateView(unsigned char aPalette[256][3], int nCount, double dMin, double dMax)
{
    SColorTable oTable = {};
    oTable.nColors = std::max(1, std::min(nCount, 256));
    for (int i = 0; i < std::min(nCount, 256); ++i)
        for (int c = 0; c < 3; ++c)
            oTable.rgb[i][c] = aPalette[i][c];
    m_pPaletteView->setCustomPaletteCT(oTable, dMin, dMax);
    m_pPaletteView->setPaletteCTReverse(false);
    m_pPaletteView->update();
    displayColorPalette();
}

void CHXSColorRenderingWindow::getMinAndMaxWL(double& dMin, double& dMax)
{
    QStringList lstFilters;
    CHXSSequenceDataset* pSequence = sequenceOf(m_pSeqWnd);
    for (const QString& strClick : pSequence ? pSequence->getClickNumbers() : QStringList()) {
        CHXSDataset* pDataset = pSequence->getDataset(strClick);
        if (!pDataset)
            continue;
        const QString strFilter = pDataset->getEmissionFilter();
        if (strFilter != QLatin1String("Open") && !lstFilters.contains(strFilter))
            lstFilters << strFilter;
    }
    // Compared as numbers: text order would put 1000 before 520. An empty text counts as 0.
    hxcolorize::filterRange(lstFilters, &dMin, &dMax);
}

void CHXSColorRenderingWindow::updateQuickRenderSettings()
{
    m_bRecalculate = true;
    double dMin = 0.0;
    double dMax = 0.0;
    getMinAndMaxWL(dMin, dMax);
    m_pLowerLimitLabel->setText(QString::number(dMin, 'g', 6));
    m_pUpperLimitLabel->setText(QString::number(dMax, 'g', 6));
    const QSignalBlocker oBlock(m_pFilterRangeSlider);
    m_pFilterRangeSlider->setMinimum(static_cast<int>(dMin));
    m_pFilterRangeSlider->setMaximum(static_cast<int>(dMax));
    m_pFilterRangeSlider->setSingleStep(20);
    m_pFilterRangeSlider->setPageStep(20);
    m_pFilterRangeSlider->setSpan(static_cast<int>(dMin), static_cast<int>(dMax));
}

void CHXSColorRenderingWindow::getScaledLuminImage()
{
    releaseImages();
    CHXSSequenceDataset* pSequence = sequenceOf(m_pSeqWnd);
    if (!pSequence)
        return;
    // Clicks without a dataset take no part; the others keep their own wavelength.
    QList<CHXSDataset*> lstDatasets;
    QList<float> lstBinnings;
    for (const QString& strClick : pSequence->getClickNumbers()) {
        CHXSDataset* pDataset = pSequence->getDataset(strClick);
        if (!pDataset)
            continue;
        lstDatasets << pDataset;
        lstBinnings << pDataset->getBinningForImage(HXS_IMAGE_WORKING_LUMINESCENT);
    }
    if (lstDatasets.isEmpty())
        return;
    const float fReference = hxcolorize::referenceBinning(lstBinnings);
    const int nReference = std::max(1, static_cast<int>(fReference));
    long nWidth = 0;
    long nHeight = 0;
    for (int i = 0; i < lstDatasets.size(); ++i) {
        if (lstBinnings.at(i) != fReference)
            continue;
        if (CILImage* pWorking = lstDatasets.at(i)->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT)) {
            nWidth = pWorking->getWidth();
            nHeight = pWorking->getHeight();
        }
        break;
    }
    for (int i = 0; i < lstDatasets.size(); ++i) {
        auto pImage = std::make_unique<CILImage>();
        if (lstDatasets.at(i)->getCalibratedLuminImage(HXS_UNIT_RADIANCE, pImage.get(), QStringLiteral("Color Rendering")) != 0)
            continue;
        if (lstBinnings.at(i) != fReference) {
            // Radiance does not depend on the binning: blocks are averaged, not summed.
            auto pBinned = std::make_unique<CILImage>();
            if (pImage->changeBinningAvg(nReference, *pBinned) != 0)
                continue;
            pImage = std::move(pBinned);
        }
        // Every image takes the reference size, so the sums never run past one of them.
        if (nWidth > 0 && nHeight > 0 && (pImage->getWidth() != nWidth || pImage->getHeight() != nHeight)
            && !pImage->resize(nWidth, nHeight, 0.0))
            continue;
        pImage->RefreshImageStats();
        m_lstWavelengths << hxcolorize::filterWavelength(lstDatasets.at(i)->getEmissionFilter());
        m_lstScaledImages << pImage.release();
    }
}

void CHXSColorRenderingWindow::createOverlayWithWL()
{
    const QSignalBlocker oBlock(this);
    if (m_bRecalculate) {
        getScaledLuminImage();
        m_bRecalculate = false;
    }
    hxcolorize::RenderSettings oSettings;
    oSettings.nColorLow = m_pColorRangeSlider->lowerValue();
    oSettings.nColorHigh = m_pColorRangeSlider->upperValue();
    oSettings.nFilterLow = m_pFilterRangeSlider->lowerValue();
    oSettings.nFilterHigh = m_pFilterRangeSlider->upperValue();
    oSettings.bRealColor = m_pRealColorCheck->isChecked();
    oSettings.bLogScale = m_pLogScaleCheck->isChecked();
    QList<hxcolorize::WavelengthImage> lstImages;
    for (int i = 0; i < m_lstScaledImages.size(); ++i)
        lstImages << hxcolorize::WavelengthImage{m_lstScaledImages.at(i), m_lstWavelengths.at(i)};
    const int nWidth = m_lstScaledImages.isEmpty() ? 0 : static_cast<int>(m_lstScaledImages.first()->getWidth());
    const int nHeight = m_lstScaledImages.isEmpty() ? 0 : static_cast<int>(m_lstScaledImages.first()->getHeight());
    delete m_pImage;
    m_pImage = nullptr;
    // Without any image there is nothing to render: the view stays black.
    if (nWidth > 0 && nHeight > 0)
        m_pImage = new QImage(hxcolorize::renderComposite(lstImages, nWidth, nHeight, m_sColorSensor, oSettings));
    QImage oShown = m_pImage ? *m_pImage : QImage(1, 1, QImage::Format_RGB32);
    if (!m_pImage)
        oShown.fill(Qt::black);
    m_pView->setImage(oShown);
    m_pView->refreshView();
}
