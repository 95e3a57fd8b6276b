// The browser window's plots, colour scale, export, clipboard, removal and events.

#include "window/CLongitudinalStudyBrowserView.h"
#include "window/CLongitudinalStudyBrowserWnd.h"

#include "hxcore/views/HXSImageExporter.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/camera/HXCameraChoices.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/dialogs/OverwriteQuestion.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>

#include <algorithm>
#include <cmath>

namespace {
// Tags of the two kinds. They head each text in the sequence list, as in "BTOM SEQ1", and tell
// updateSequenceNameList which kind to list, so a changed tag no longer matches the rows
// onSignalUpdateWavelengthCB looks for.
const QString kBTOM = QStringLiteral("BTOM");
const QString kQTOM = QStringLiteral("QTOM");
} // namespace

// ---- Plots -----------------------------------------------------------------------------------

void CLongitudinalStudyBrowserWnd::onActivatePlotSelectCB(int nChoice)
{
    // With no result at all the plot is left as it stands, so a caller that has just removed the
    // last result must clear the plot itself, as onClickRemoveAction does.
    const QList<sAnalysisBase>& lst = m_pView->getAnalysisParams();
    if (lst.isEmpty())
        return;
    m_pPlot->setXAxisLabel(QStringLiteral("Results"));
    // The kind plotted comes from the analysis box, not from m_iResultType, so the plot can show
    // one kind while the colour controls serve the other.
    const int nKind = m_oUi.m_pAnalysisSelectCB->currentIndex() != 0 ? 1 : 0;
    DISPLAY_SETTINGS oShown;
    // The curves are dropped and rebuilt below, so the display mode in use is saved first from
    // whichever curve is present. These names must stay equal to those given to addDataLine, or
    // the user's mode is lost on the next redraw.
    for (const char* pszName : {"Quantification Profile", "Reduced Chi-Squared profile", "Final Voxel Size", "Starting Voxel Size"})
        if (m_pPlot->getDisplaySettings(QLatin1String(pszName), oShown)) {
            m_sPlotDisplaySettings.m_nDisplayMode = m_pPlot->getCurrentDisplayMode();
            break;
        }
    m_pPlot->clear();
    QVector<int> vecX;
    QVector<double> vecY, vecY2;
    for (const sAnalysisBase& o : lst) {
        // Results of the other kind are skipped and x counts only the kept ones, so the axis has
        // no gaps: kinds 0, 1, 0 with nKind 0 give x = 0, 1.
        if (o.m_nResultType != nKind)
            continue;
        vecX << vecX.size();
        if (nChoice == 0) {
            vecY << HXLongStudy::quantificationOf(o, m_bSelectVoxelMode);
        } else if (nChoice == 1) {
            vecY << o.m_dReducedChiSquared;
        } else {
            // Reached by every choice other than 0 and 1, but the block below draws only for
            // choice 2. A box without a current entry (-1) thus leaves the plot empty.
            vecY << o.m_dFinalVoxelSize;
            vecY2 << o.m_dStartingVoxelSize;
        }
    }
    // With no result of the kind, no curve is added and the plot stays as cleared above.
    if (!vecX.isEmpty()) {
        if (nChoice == 0) {
            m_pPlot->addDataLine(QStringLiteral("Quantification Profile"), vecX.constData(), vecY.constData(), vecX.size());
            m_pPlot->setYAxisLabel(nKind == 0 ? QStringLiteral("Quantification photon/sec")
                                              : QString::fromUtf8("Quantification pmol M-\u00b9 cm-\u00b9"));
            m_pPlot->setDisplaySettings(QStringLiteral("Quantification Profile"), m_sPlotDisplaySettings);
        } else if (nChoice == 1) {
            m_pPlot->addDataLine(QStringLiteral("Reduced Chi-Squared profile"), vecX.constData(), vecY.constData(), vecX.size());
            m_pPlot->setYAxisLabel(QStringLiteral("Reduced Chi2"));
            m_pPlot->setDisplaySettings(QStringLiteral("Reduced Chi-Squared profile"), m_sPlotDisplaySettings);
        } else if (nChoice == 2) {
            m_pPlot->addDataLine(QStringLiteral("Final Voxel Size"), vecX.constData(), vecY.constData(), vecX.size());
            m_pPlot->addDataLine(QStringLiteral("Starting Voxel Size"), vecX.constData(), vecY2.constData(), vecX.size());
            m_pPlot->setYAxisLabel(QStringLiteral("VoxelSize mm"));
            m_pPlot->setDisplaySettings(QStringLiteral("Final Voxel Size"), m_sPlotDisplaySettings);
            // The starting sizes share the saved display mode but get their own line and point
            // colours, so that the two curves can be told apart.
            DISPLAY_SETTINGS oStart = m_sPlotDisplaySettings;
            oStart.m_oLineColor = QColor(Qt::green);
            oStart.m_sPointProperties.m_oPointColor = QColor(Qt::darkRed);
            m_pPlot->setDisplaySettings(QStringLiteral("Starting Voxel Size"), oStart);
        }
    }
    if (lst.size() <= 4)
        m_pPlot->setXAxisRangeStep(1.0);
    m_pPlot->update();
}

// Redraws the plot for the choice now in the plot box; the slots that change what is plotted come
// through here.
void CLongitudinalStudyBrowserWnd::onSignalUpdatePlotTab()
{
    onActivatePlotSelectCB(m_oUi.m_pPlotSelectCB->currentIndex());
}

// The index is not needed, because onActivatePlotSelectCB reads the analysis box itself.
void CLongitudinalStudyBrowserWnd::onActivateAnalysisSelectCB(int)
{
    onSignalUpdatePlotTab();
}

// Makes the given result the current one in the wavelength box, the sequence list and the result
// list. The kind follows from the table that holds the key, BTOM being asked first; a key in
// neither table only disables the wavelength box.
void CLongitudinalStudyBrowserWnd::onSignalUpdateWavelengthCB(QString strSequenceID, QString strResult)
{
    Ui_LongitudinalStudyBrowserDlg& u = m_oUi;
    // The key is the sequence ID directly followed by the result name, with no separator. The
    // tables, the loaded keys and the view's lists use the same form, so it has to be built alike
    // everywhere.
    const QString strKey = strSequenceID + strResult;
    const bool bBTOM = m_oBTOMWavelengths.contains(strKey);
    if (!bBTOM && !m_oQTOMImageSources.contains(strKey)) {
        u.m_pWaveLengthCB->setEnabled(false);
        return;
    }
    updateColorPaletteForCurrentTab();
    u.m_pWaveLengthCB->setEnabled(true);
    {
        // Filling the box changes its current text. Signals are blocked because
        // onChangeWavelengthCB would then apply a map to the sequence and result still stored,
        // which are replaced only further down.
        const bool b = u.m_pWaveLengthCB->blockSignals(true);
        u.m_pWaveLengthCB->clear();
        u.m_pWaveLengthCB->addItems(bBTOM ? m_oBTOMWavelengths.value(strKey) : m_oQTOMImageSources.value(strKey));
        u.m_pWaveLengthCB->blockSignals(b);
    }
    const QString strItem = (bBTOM ? kBTOM : kQTOM) + QLatin1Char(' ') + strSequenceID;
    for (int i = 0; i < u.m_pSequenceNameLW->count(); ++i)
        if (u.m_pSequenceNameLW->item(i)->text().compare(strItem, Qt::CaseInsensitive) == 0) {
            u.m_pSequenceNameLW->setCurrentRow(i);
            // setCurrentRow does not emit itemClicked, so the click handler is called directly. It
            // has to run before the result rows are searched, since it lists that sequence's
            // results.
            onClickSequenceNameWidgetItem(u.m_pSequenceNameLW->item(i));
            break;
        }
    // Stored after the click handler, so that the names given here hold whatever the handler has
    // set.
    m_strSequenceID = strSequenceID;
    (bBTOM ? m_strBTOMResultName : m_strQTOMResultName) = strResult;
    for (int i = 0; i < u.m_pResultWidget->count(); ++i)
        if (u.m_pResultWidget->item(i)->text().compare(strResult, Qt::CaseInsensitive) == 0) {
            // NoUpdate moves the current row without touching the selection, which decides what
            // the load button reads.
            u.m_pResultWidget->setCurrentRow(i, QItemSelectionModel::NoUpdate);
            break;
        }
    u.label_3->setText(bBTOM ? QStringLiteral("Wavelength:") : QStringLiteral("Image:"));
}

// Makes the clicked result the current one of the current kind and offers its wavelengths or
// images. It relies on m_strSequenceID and m_iResultType already matching the list shown.
void CLongitudinalStudyBrowserWnd::onClickResultWidgetItem(QListWidgetItem* pItem)
{
    if (!pItem)
        return;
    Ui_LongitudinalStudyBrowserDlg& u = m_oUi;
    const bool bBTOM = m_iResultType == 0;
    (bBTOM ? m_strBTOMResultName : m_strQTOMResultName) = pItem->text();
    const QString strKey = m_strSequenceID + pItem->text();
    const QMap<QString, QStringList>& oTable = bBTOM ? m_oBTOMWavelengths : m_oQTOMImageSources;
    // The view's selection ends up holding this key or nothing. A result without a table entry
    // leaves it empty, and aboutToShowClearMenu then disables "Selected Result".
    m_pView->getSelectedList().clear();
    if (oTable.contains(strKey)) {
        u.m_pWaveLengthCB->setEnabled(true);
        const bool b = u.m_pWaveLengthCB->blockSignals(true);
        u.m_pWaveLengthCB->clear();
        u.m_pWaveLengthCB->addItems(oTable.value(strKey));
        u.m_pWaveLengthCB->blockSignals(b);
        m_pView->getSelectedList().append(strKey);
    } else {
        u.m_pWaveLengthCB->setEnabled(false);
    }
    // The list widget owns the item and deletes it when the list is cleared, so the pointer is
    // good only until the results are listed anew.
    m_pCurrentResultItem = pItem;
    m_pView->update();
    updateUIControls();
}

void CLongitudinalStudyBrowserWnd::onItemSelectionWidgetItem()
{
    updateUIControls();
}

// Brings the window in line after results have left the view. Two empty strings stand for all
// results: both tables are emptied and both kinds' group boxes enabled. Otherwise one result is
// taken out of the bookkeeping.
void CLongitudinalStudyBrowserWnd::onSignalUpdateAnlaysisParameters(QString strSequenceID, QString strResult)
{
    Ui_LongitudinalStudyBrowserDlg& u = m_oUi;
    if (strSequenceID.isEmpty() && strResult.isEmpty()) {
        m_oBTOMWavelengths.clear();
        m_oQTOMImageSources.clear();
        u.m_pBTOMGB->setEnabled(true);
        u.m_pQTOMGB->setEnabled(true);
        return;
    }
    const QString strKey = strSequenceID + strResult;
    // The kind is not passed in, so the key is removed from both tables; removing a key that is
    // absent does nothing.
    m_oBTOMWavelengths.remove(strKey);
    m_oQTOMImageSources.remove(strKey);
    m_oLoadedResultKeys.removeOne(strKey);
    // The key has just left both tables, so this call takes its early return and only disables the
    // wavelength box.
    onSignalUpdateWavelengthCB(strSequenceID, strResult);
    updateColorPaletteForCurrentTab();
    // A comparison needs two results. Below that the plot is cleared and its selector disabled;
    // from two on it goes back to the quantification curve.
    if (m_pView->getLoadedResult().size() < 2) {
        m_pPlot->clear();
        u.m_pPlotSelectCB->setEnabled(false);
        if (m_pView->getLoadedResult().isEmpty())
            updateUIControls();
    } else {
        u.m_pPlotSelectCB->setCurrentIndex(0);
        // Called directly because setCurrentIndex emits nothing when index 0 is already current,
        // and the removed result would then stay in the plot.
        onActivatePlotSelectCB(0);
    }
    // A kind's group box is enabled only while its table is empty, so its choices cannot change
    // under results that are already loaded.
    u.m_pBTOMGB->setEnabled(m_oBTOMWavelengths.isEmpty());
    u.m_pQTOMGB->setEnabled(m_oQTOMImageSources.isEmpty());
}

// ---- Colour scale ----------------------------------------------------------------------------

void CLongitudinalStudyBrowserWnd::onClickReverseCheckBox()
{
    Ui_LongitudinalStudyBrowserDlg& u = m_oUi;
    // Done before the early return, so that the colour bar sample follows the check box even when
    // no result is loaded. closeEvent relies on this after clearing the views.
    updateColorMapLabel(u.m_pColorTableCB->currentIndex());
    if (!m_pView || m_pView->getAnalysisParams().isEmpty())
        return;
    // The reversal goes to the results of both kinds, unlike the colour table and its span, which
    // are set for the current kind only.
    for (sAnalysisBase& o : m_pView->getAnalysisParams())
        o.m_oSourceVolume.getColorPalette()->setReversed(u.m_pReverseColorMapCheck->isChecked() ? 1 : 0);
    // The slider has not moved and sends no signal, so its slot is called with the present handles
    // to set the current kind's table again.
    sourceColorspanSliderChanged(u.m_pSourceColorTableSlider->lowerValue(), u.m_pSourceColorTableSlider->upperValue());
    m_pView->setColorPaletteModified(true);
    m_pView->update();
}

void CLongitudinalStudyBrowserWnd::onClickLogrithmicScaleCheckBox()
{
    if (!m_pView || m_pView->getAnalysisParams().isEmpty())
        return;
    // Like the reversal, the logarithmic scale is applied to both kinds.
    for (sAnalysisBase& o : m_pView->getAnalysisParams())
        o.m_oSourceVolume.getColorPalette()->setLogScale(m_oUi.m_pLogarithmicScaleCheck->isChecked() ? 1 : 0);
    m_pView->setColorPaletteModified(true);
    m_pView->update();
}

// Works in the opposite direction to the colour slots: shows the current kind's group box and
// copies the palette of its first result into the controls. Without a result of the kind the voxel
// group is disabled and the controls keep their values.
void CLongitudinalStudyBrowserWnd::updateColorPaletteForCurrentTab()
{
    Ui_LongitudinalStudyBrowserDlg& u = m_oUi;
    const bool bBTOM = m_iResultType == 0;
    u.m_pBTOMGB->setVisible(bBTOM);
    u.m_pQTOMGB->setVisible(!bBTOM);
    u.m_pDisplayVoxelsGB->setTitle(bBTOM ? QStringLiteral("Display Voxels [BTOM]") : QStringLiteral("Display Voxels [QTOM]"));
    bool bHas = false;
    for (const sAnalysisBase& o : m_pView->getAnalysisParams())
        bHas = bHas || o.m_nResultType == m_iResultType;
    if (!bHas) {
        u.m_pDisplayVoxelsGB->setEnabled(false);
        return;
    }
    // The first result of the kind carries the kind's colour settings.
    const CILPalette* pPalette = nullptr;
    // The check above has found a result of this kind, so the loop always finds one and the
    // palette pointer is not null below.
    for (sAnalysisBase& o : m_pView->getAnalysisParams())
        if (o.m_nResultType == m_iResultType) {
            pPalette = o.m_oSourceVolume.getColorPalette();
            break;
        }
    // While signals are on, setting a control would run its slot and write half-updated settings
    // back to the results. The former blocking states are kept and restored in the same order.
    QWidget* apBlocked[] = {u.m_pColorTableCB, u.m_pSourceColorTableSlider, u.m_pReverseColorMapCheck, u.m_pLogarithmicScaleCheck};
    bool abWas[4];
    for (int i = 0; i < 4; ++i)
        abWas[i] = apBlocked[i]->blockSignals(true);
    // A palette type without an entry in the box gives a negative index, and the box then keeps
    // its current entry.
    const int nIndex = HXLongStudy::colorTableIndexOfType(int(pPalette->colorTableType()));
    if (nIndex >= 0)
        u.m_pColorTableCB->setCurrentIndex(nIndex);
    // Turns the palette's fractions into slider units, the reverse of
    // sourceColorspanSliderChanged. On a slider from 0 to 100, fractions of 0.25 and 0.75 set the
    // handles to 25 and 75; the int conversion drops any remainder.
    const int r = u.m_pSourceColorTableSlider->maximum() - u.m_pSourceColorTableSlider->minimum();
    u.m_pSourceColorTableSlider->setSpan(int(pPalette->getColorTableLow() * r), int(pPalette->getColorTableHigh() * r));
    updateColorMapLabel(u.m_pColorTableCB->currentIndex());
    u.m_pReverseColorMapCheck->setChecked(pPalette->reversed() != 0);
    u.m_pLogarithmicScaleCheck->setChecked(pPalette->logScale() != 0);
    for (int i = 0; i < 4; ++i)
        apBlocked[i]->blockSignals(abWas[i]);
    u.m_pDisplayVoxelsGB->setEnabled(true);
}

// Draws the sample of table nIndex over its full span from 0 to 1, whatever the span slider says;
// the direction is read from the reverse check box.
void CLongitudinalStudyBrowserWnd::updateColorMapLabel(int nIndex)
{
    if (!m_pPalettePixmapView)
        return;
    m_pPalettePixmapView->setPaletteCT(HXS_COLORTABLE_TYPES(HXLongStudy::colorTableType(nIndex)), 0.0f, 1.0f);
    m_pPalettePixmapView->setPaletteCTReverse(m_oUi.m_pReverseColorMapCheck->isChecked());
    m_pPalettePixmapView->update();
}

// Gives the chosen table to the results of the current kind; those of the other kind keep theirs.
// The sample is updated first, so it follows the box even without a view.
void CLongitudinalStudyBrowserWnd::onChangeColorTableCB(int nIndex)
{
    updateColorMapLabel(nIndex);
    if (!m_pView)
        return;
    bool bAny = false;
    for (sAnalysisBase& o : m_pView->getAnalysisParams())
        if (o.m_nResultType == m_iResultType) {
            o.m_oSourceVolume.setColorTable(nIndex, 0.0f, 1.0f);
            bAny = true;
        }
    if (bAny) {
        // The loop has set the full span from 0 to 1. This call puts the slider's span back,
        // taking the table from the combo box.
        sourceColorspanSliderChanged(m_oUi.m_pSourceColorTableSlider->lowerValue(), m_oUi.m_pSourceColorTableSlider->upperValue());
        m_pView->setColorPaletteModified(true);
    }
    m_pView->update();
}

void CLongitudinalStudyBrowserWnd::sourceColorspanSliderChanged(int nLower, int nUpper)
{
    if (!m_pView)
        return;
    QSpanSlider* pSlider = m_oUi.m_pSourceColorTableSlider;
    const bool b = pSlider->blockSignals(true);
    // Handle positions become fractions of the slider's range: 25 and 75 of 100 give 0.25 and
    // 0.75. The lower bound of 1 prevents a division by zero when the slider has no range.
    const float r = float(std::max(1, pSlider->maximum() - pSlider->minimum()));
    pSlider->blockSignals(b);
    bool bAny = false;
    for (sAnalysisBase& o : m_pView->getAnalysisParams())
        if (o.m_nResultType == m_iResultType) {
            o.m_oSourceVolume.setColorTable(m_oUi.m_pColorTableCB->currentIndex(), float(nLower) / r, float(nUpper) / r);
            bAny = true;
        }
    if (bAny)
        m_pView->setColorPaletteModified(true);
    m_pView->update();
}

// Switches the projection for the results of both kinds. A state of 2 is Qt::Checked, so a
// partially checked box counts as off.
void CLongitudinalStudyBrowserWnd::onCheckMIP(int nState)
{
    if (!m_pView || m_pView->getAnalysisParams().isEmpty())
        return;
    for (sAnalysisBase& o : m_pView->getAnalysisParams())
        o.m_oSourceVolume.setMIP(nState == 2);
    m_pView->update();
}

// The slider counts in percent: 50 gives an opacity of 0.5.
void CLongitudinalStudyBrowserWnd::onOpacitySliderChanged(int nValue)
{
    m_pView->setMeshOpacity(float(nValue) / 100.0f);
    m_pView->update();
}

// Turns the view by the wheel's value, passed as the second rotation component with the other two
// at zero, after dropping the highlighted results.
void CLongitudinalStudyBrowserWnd::onChangeThumbwheelValue(int nValue)
{
    m_pView->getHighListedResult().clear();
    m_pView->setRotation(0.0, double(nValue), 0.0);
}

// Only the text comes with the signal. The sequence and the result are the stored current ones, so
// both must be set before the box may emit.
void CLongitudinalStudyBrowserWnd::onChangeWavelengthCB(const QString& strText)
{
    m_pView->applyPhotonDensityMap(m_strSequenceID, m_iResultType == 0 ? m_strBTOMResultName : m_strQTOMResultName, strText);
}

// getMinMax fills four values in the order BTOM minimum, BTOM maximum, QTOM minimum, QTOM maximum;
// this picks the current kind's pair.
void CLongitudinalStudyBrowserWnd::currentRange(float& fMin, float& fMax) const
{
    float a, b, c, d;
    m_pView->getMinMax(&a, &b, &c, &d);
    fMin = m_iResultType == 0 ? a : c;
    fMax = m_iResultType == 0 ? b : d;
}

// Fits the spin boxes and the slider to three ranges. The aggregate range bounds the spin boxes,
// the current range is what the slider's 0 to 100 stands for, and the custom range gives the
// values and handles shown. bReset first sets the custom range to the current one; without it the
// user's choice is kept.
void CLongitudinalStudyBrowserWnd::UpdateSlider(bool bReset)
{
    Ui_LongitudinalStudyBrowserDlg& u = m_oUi;
    // Results added or removed since the last paint set the current range now, as that paint will.
    m_pView->syncChangedRange();
    float aB0, aB1, aQ0, aQ1;
    m_pView->getAggregateMinMax(&aB0, &aB1, &aQ0, &aQ1);
    float cB0, cB1, cQ0, cQ1;
    m_pView->getMinMax(&cB0, &cB1, &cQ0, &cQ1);
    u.m_pColorBarMinSpinbox->setScientificNotation(true);
    u.m_pColorBarMaxSpinbox->setScientificNotation(true);
    if (m_iResultType != 0 && m_iResultType != 1)
        return;
    const bool bBTOM = m_iResultType == 0;
    const float fAggMin = bBTOM ? aB0 : aQ0, fAggMax = bBTOM ? aB1 : aQ1;
    const float fCurMin = bBTOM ? cB0 : cQ0, fCurMax = bBTOM ? cB1 : cQ1;
    if (bReset) {
        customMin() = fCurMin;
        customMax() = fCurMax;
    }
    // One step is a thousandth of the current range for BTOM and a hundredth for QTOM: a BTOM
    // range from 0 to 5000 gives steps of 5.
    const double s = double(fCurMax - fCurMin) / (bBTOM ? 1000.0 : 100.0);
    {
        // A new range can force a spin box to another value. With signals on, its slot would store
        // that value as the custom range while the controls are only half set.
        const bool b1 = u.m_pColorBarMinSpinbox->blockSignals(true);
        const bool b2 = u.m_pColorBarMaxSpinbox->blockSignals(true);
        u.m_pColorBarMinSpinbox->setRange(0.0, double(fAggMax));
        u.m_pColorBarMinSpinbox->setDecimals(15);
        u.m_pColorBarMinSpinbox->setValue(double(customMin()));
        u.m_pColorBarMinSpinbox->setSingleStep(s);
        // The maximum may go up to a hundred times the aggregate maximum, so that the scale can be
        // stretched well beyond the data.
        u.m_pColorBarMaxSpinbox->setRange(double(fAggMin), 100.0 * double(fAggMax));
        u.m_pColorBarMaxSpinbox->setDecimals(15);
        u.m_pColorBarMaxSpinbox->setValue(double(customMax()));
        // The step grows with the current maximum's share of the aggregate one. When both are
        // 5000, a base step of 5 becomes 50; at a tenth of the aggregate or less the factor stays
        // 1. A zero aggregate maximum also gives 1 and avoids the division.
        u.m_pColorBarMaxSpinbox->setSingleStep(s * std::max(1.0, fAggMax != 0.0f ? 10.0 * fCurMax / fAggMax : 1.0));
        u.m_pColorBarMinSpinbox->blockSignals(b1);
        u.m_pColorBarMaxSpinbox->blockSignals(b2);
    }
    // Handles are percentages of the current range: with 0 to 200 current and 50 to 150 custom,
    // the upper one is 100 - 50 / 200 * 100 = 75 and the lower one 25.
    const double dSpan = double(fCurMax - fCurMin);
    const bool b = u.m_pColorBarMinMaxSlider->blockSignals(true);
    // A range without span puts the handles at the ends.
    const int nUpper = dSpan > 0.0 ? int(100.0 - (fCurMax - customMax()) / dSpan * 100.0) : 100;
    const int nLower = dSpan > 0.0 ? int((customMin() - fCurMin) / dSpan * 100.0) : 0;
    // A custom value may lie outside the current range, so both positions are held within 0 to
    // 100.
    u.m_pColorBarMinMaxSlider->setSpan(std::clamp(nLower, 0, 100), std::clamp(nUpper, 0, 100));
    u.m_pColorBarMinMaxSlider->blockSignals(b);
}

// Hands both kinds' custom pairs to the view at once, so the other kind's pair goes along
// unchanged. The custom members must be set before the call.
void CLongitudinalStudyBrowserWnd::pushCustomRange()
{
    m_pView->setCustomRange(m_fColorBarBTOMMin, m_fColorBarBTOMMax, m_fColorBarQTOMMin, m_fColorBarQTOMMax);
    m_pView->setColorPaletteModified(true);
    m_pView->update();
}

void CLongitudinalStudyBrowserWnd::onColorBarSpinBoxMinValueChanged(double dValue)
{
    float fMin, fMax;
    currentRange(fMin, fMax);
    // A value below the current range first widens the range, so that the slider's scale includes
    // it. Only this kind's lower end changes; the other three values are written back as read.
    // With 100 to 200 current, an entry of 50 makes the range 50 to 200 and puts the handle at 0.
    if (float(dValue) < fMin) {
        float a, b, c, d;
        m_pView->getMinMax(&a, &b, &c, &d);
        (m_iResultType == 0 ? a : c) = float(dValue);
        m_pView->setCurrentMinMax(a, b, c, d);
        fMin = float(dValue);
    }
    customMin() = float(dValue);
    const double dSpan = double(fMax - fMin);
    // With signals on, the moved handle would run onColorBarSliderLowerValueChanged, which would
    // replace the exact entry with one rounded to a whole percent.
    const bool b = m_oUi.m_pColorBarMinMaxSlider->blockSignals(true);
    m_oUi.m_pColorBarMinMaxSlider->setLowerValue(dSpan > 0.0 ? std::clamp(int((dValue - fMin) / dSpan * 100.0), 0, 100) : 0);
    m_oUi.m_pColorBarMinMaxSlider->blockSignals(b);
    pushCustomRange();
}

void CLongitudinalStudyBrowserWnd::onColorBarSpinBoxMaxValueChanged(double dValue)
{
    float fMin, fMax;
    currentRange(fMin, fMax);
    // The counterpart for the upper end: with 100 to 200 current, an entry of 300 raises the
    // maximum to 300 and the handle goes to 100, while 175 leaves the range alone and gives 75.
    if (float(dValue) > fMax) {
        float a, b, c, d;
        m_pView->getMinMax(&a, &b, &c, &d);
        (m_iResultType == 0 ? b : d) = float(dValue);
        m_pView->setCurrentMinMax(a, b, c, d);
        fMax = float(dValue);
    }
    customMax() = float(dValue);
    const double dSpan = double(fMax - fMin);
    const bool b = m_oUi.m_pColorBarMinMaxSlider->blockSignals(true);
    m_oUi.m_pColorBarMinMaxSlider->setUpperValue(
        dSpan > 0.0 ? std::clamp(int(100.0 - (fMax - dValue) / dSpan * 100.0), 0, 100) : 100);
    m_oUi.m_pColorBarMinMaxSlider->blockSignals(b);
    m_oUi.m_pColorBarMaxSpinbox->setSingleStep(std::max(1.0, dValue / 50.0));
    pushCustomRange();
}

// Turns the handle's percentage into a value of the current range: position 25 of a range from 0
// to 200 gives 50. The range itself is never changed from the slider, only from the spin boxes.
void CLongitudinalStudyBrowserWnd::onColorBarSliderLowerValueChanged(int nValue)
{
    float fMin, fMax;
    currentRange(fMin, fMax);
    const double v = double(fMin) + double(fMax - fMin) * nValue / 100.0;
    // Blocked so that the spin box does not answer with its own slot, which would move the slider
    // again.
    const bool b = m_oUi.m_pColorBarMinSpinbox->blockSignals(true);
    m_oUi.m_pColorBarMinSpinbox->setValue(v);
    m_oUi.m_pColorBarMinSpinbox->blockSignals(b);
    // The maximum keeps float rounding from putting the custom value just below the range.
    customMin() = std::max(float(v), fMin);
    pushCustomRange();
}

// Same conversion for the upper handle: position 75 of a range from 0 to 200 gives 150.
void CLongitudinalStudyBrowserWnd::onColorBarSliderUpperValueChanged(int nValue)
{
    float fMin, fMax;
    currentRange(fMin, fMax);
    const double v = double(fMin) + double(fMax - fMin) * nValue / 100.0;
    const bool b = m_oUi.m_pColorBarMaxSpinbox->blockSignals(true);
    m_oUi.m_pColorBarMaxSpinbox->setValue(v);
    m_oUi.m_pColorBarMaxSpinbox->blockSignals(b);
    customMax() = std::max(float(v), fMin);
    pushCustomRange();
}

// Takes the current range of both kinds back to the aggregate one, undoing any widening done
// through the spin boxes, and shows the current kind's ends.
void CLongitudinalStudyBrowserWnd::onClickResetColorBarMaxMinButton()
{
    float a, b, c, d;
    m_pView->getAggregateMinMax(&a, &b, &c, &d);
    m_pView->setCurrentMinMax(a, b, c, d);
    const bool bBTOM = m_iResultType == 0, bQTOM = m_iResultType == 1;
    // Signals stay on here, unlike in UpdateSlider, so the slots connected to the spin boxes carry
    // the values on to the custom range. The current range has to be reset first, because those
    // slots measure against it.
    m_oUi.m_pColorBarMaxSpinbox->setValue(bBTOM ? double(b) : (bQTOM ? double(d) : 0.0));
    m_oUi.m_pColorBarMinSpinbox->setValue(bBTOM ? double(a) : (bQTOM ? double(c) : 0.0));
    m_pView->setColorPaletteModified(true);
    m_pView->update();
}

// ---- Selection, tabs -------------------------------------------------------------------------

void CLongitudinalStudyBrowserWnd::onClickSelectVoxelBtn(bool bOn)
{
    // The stored flag is what the quantification curve is computed with. Nothing is redrawn here;
    // the plot takes the mode up on its next redraw.
    m_pView->onSelectVoxelS(bOn);
    m_bSelectVoxelMode = bOn;
}

// The wheel turns the 3D view and is enabled on that tab only. The plot is rebuilt at each change
// of tab, so it shows the results and voxel mode as they are by then.
void CLongitudinalStudyBrowserWnd::onTabChanged(int nIndex)
{
    m_oUi.m_pThumWheel->setEnabled(nIndex == 0);
    onSignalUpdatePlotTab();
}

// ---- Export and clipboard --------------------------------------------------------------------

QImage CLongitudinalStudyBrowserWnd::getPrintImage()
{
    // The active tab decides the picture. Any other index gives a null image, which
    // exportActiveView treats as a failure.
    const int nTab = m_oUi.m_p3DBrowserTabWidget->currentIndex();
    if (nTab == 0)
        return m_pView->getPrintImage();
    if (nTab == 1)
        return m_pPlot->getPrintImage();
    return QImage();
}

void CLongitudinalStudyBrowserWnd::onClickCopyGraphics()
{
    QApplication::clipboard()->setImage(getPrintImage());
}

// A hidden window leaves the clipboard alone; copyToClipboard makes no such check.
void CLongitudinalStudyBrowserWnd::onClickCopyToClipboard()
{
    if (isVisible())
        onClickCopyGraphics();
}

QString CLongitudinalStudyBrowserWnd::exportActiveView(const QString& strPath, const QString& strFilter)
{
    // onClickExportButton passes a path that has already been through exportPath. A finished path
    // must therefore come back unchanged, or the file written is not the one its checks and
    // overwrite question were about.
    QString strFile = HXLongStudy::exportPath(strPath, strFilter);
    QImage oImage = getPrintImage();
    CHXSImageExporter oExporter;
    // The order matters: a null picture never reaches the exporter, and a reported success still
    // counts only if the file is there.
    if (oImage.isNull() || oExporter.saveImage(oImage, strFile) != 0 || !QFileInfo(strFile).isFile()) {
        // The exporter writes the whole file or nothing; a failure is said, not passed over.
        showStatus(QStringLiteral("Unable to export the view to ") + strFile);
        return QString();
    }
    return strFile;
}

// Asks for a path, checks it and hands it to exportActiveView. It calls itself to ask again when
// the name is too long or the user wants to keep an existing file, and returns right after, so
// that the rejected path is not written.
void CLongitudinalStudyBrowserWnd::onClickExportButton()
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    const QString strStart = pSettings ? pSettings->getRecentFilePath() : QString();
    QString strFilter = HXLongStudy::exportFilters().join(QStringLiteral(";;"));
    CHXPreference::modifySaveFilterByPreference(strFilter);
    QString strSelected;
    // The dialog's own overwrite question is turned off, because the final path is known only
    // after exportPath has applied the chosen file type; the question is asked below for that
    // path.
    const QString strAnswer = CHXSFileDialog::getSaveFileNameRaw(this, QStringLiteral("Export Active View As"), strStart,
                                                                 strFilter, &strSelected, QFileDialog::DontConfirmOverwrite);
    if (strAnswer.isEmpty())
        return;
    // Keeps the folder of the answer for the next dialog: "/data/out/plot.png" gives "/data/out".
    if (pSettings)
        pSettings->setRecentFilePath(strAnswer.left(strAnswer.lastIndexOf(QLatin1Char('/'))));
    CHXPreference::setUsersPreferredFormat(QFileInfo(strAnswer).suffix());
    const QString strPath = HXLongStudy::exportPath(strAnswer, strSelected);
    const QString strName = QFileInfo(strPath).fileName();
    // The limit applies to the file name without its folder. The message breaks the name in two
    // halves so that the box does not grow too wide: 200 characters become two lines of 100.
    if (strName.size() > 185) {
        const int n = strName.size() / 2;
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                    QStringLiteral("The path you entered, \n'") + strName.left(n) + QStringLiteral("\n")
                                        + strName.mid(n) + QStringLiteral("',\nis too long. Enter a shorter path"),
                                    QStringLiteral("OK"));
        onClickExportButton();
        return;
    }
    const QFileInfo oInfo(strPath);
    // A folder the user cannot write is refused as a read-only file is, before anything is
    // written.
    if (!QFileInfo(oInfo.absolutePath()).isWritable()) {
        CHXSErrorHandler::errorMessage(this, tag_estatus(64), QString());
        return;
    }
    if (oInfo.exists()) {
        if (!oInfo.isWritable()) {
            CHXSErrorHandler::errorMessage(this, tag_estatus(64), QString());
            return;
        }
        const hxdialogs::EOverwriteAnswer eAnswer = hxdialogs::askOverwrite(this, strName);
        // Keep leads back to the file dialog for another name; any other answer except Overwrite
        // ends the export.
        if (eAnswer == hxdialogs::EOverwriteAnswer::Keep) {
            onClickExportButton();
            return;
        }
        if (eAnswer != hxdialogs::EOverwriteAnswer::Overwrite)
            return;
    }
    exportActiveView(strPath, strSelected);
}

// ---- Clear menu and sequence removal ---------------------------------------------------------

void CLongitudinalStudyBrowserWnd::aboutToShowClearMenu()
{
    // Actions are recognised by their text, here and in onClickClearButton, so renaming one means
    // changing both places. "All Results" needs a list longer than one entry, because the first
    // entry of each list is its kind tag.
    for (QAction* pAction : m_pClearMenu->actions()) {
        if (pAction->text().compare(QLatin1String("Selected Result"), Qt::CaseInsensitive) == 0)
            pAction->setEnabled(!m_pView->getSelectedList().isEmpty());
        else if (pAction->text().compare(QLatin1String("All Results"), Qt::CaseInsensitive) == 0)
            pAction->setEnabled(m_oBTOMSequenceList.size() > 1 || m_oQTOMSequenceList.size() > 1);
    }
}

void CLongitudinalStudyBrowserWnd::onClickClearButton(QAction* pAction)
{
    if (!pAction)
        return;
    if (pAction->text().compare(QLatin1String("All Results"), Qt::CaseInsensitive) == 0) {
        m_pView->clear3DView();
        m_oLoadedResultKeys.clear();
        m_pPlot->clear();
        updateUIControls();
        onClickReverseCheckBox();
    } else if (pAction->text().compare(QLatin1String("Selected Result"), Qt::CaseInsensitive) == 0) {
        m_pView->onClickRemoveSelectedAction();
    }
    // Either removal can change the range of what is left, so the custom range is set back to the
    // current one.
    UpdateSlider(true);
}

// The click position is not used; the menu opens at the cursor. An item can stay current after it
// has been deselected, so both are checked before removal is offered.
void CLongitudinalStudyBrowserWnd::onMouseClicked(const QPoint&)
{
    QListWidgetItem* pItem = m_oUi.m_pSequenceNameLW->currentItem();
    if (pItem && pItem->isSelected())
        m_pContextMenu->popup(QCursor::pos());
}

// Removes the current sequence and its loaded results after a question that defaults to No. The
// question names the list's current item, while the removal works on m_strSequenceID and
// m_iResultType, so these must belong to the same sequence.
void CLongitudinalStudyBrowserWnd::onClickRemoveAction()
{
    QListWidgetItem* pItem = m_oUi.m_pSequenceNameLW->currentItem();
    if (!pItem)
        return;
    const int nAnswer = QMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                                             QStringLiteral("Are you sure you want to remove the sequence ") + pItem->text()
                                                 + QStringLiteral(" from the list?"),
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (nAnswer != QMessageBox::Yes)
        return;
    const bool bBTOM = m_iResultType == 0;
    QStringList& lst = bBTOM ? m_oBTOMSequenceList : m_oQTOMSequenceList;
    QMap<QString, QStringList>& oTable = bBTOM ? m_oBTOMWavelengths : m_oQTOMImageSources;
    if (lst.contains(m_strSequenceID)) {
        lst.removeAll(m_strSequenceID);
        QList<sAnalysisBase>& lstParams = m_pView->getAnalysisParams();
        if (!lstParams.isEmpty()) {
            // The saved result names are those listed for the current sequence; joined to its ID
            // they give the keys under which its results are known.
            for (const QString& strName : m_oSavedResultNames) {
                const QString strKey = m_strSequenceID + strName;
                if (m_pView->getLoadedResult().contains(strKey)) {
                    m_oLoadedResultKeys.removeAll(strKey);
                    m_pView->getLoadedResult().removeAll(strKey);
                }
                oTable.remove(strKey);
            }
            // Only this sequence's results: "SEQ1" spares "SEQ10".
            for (int i = lstParams.size() - 1; i >= 0; --i)
                if (HXLongStudy::belongsToSequence(lstParams.at(i), m_strSequenceID)) {
                    // The key is read from the entry, so it leaves the selection before the entry
                    // is removed. Running backwards keeps the indices still to be visited valid
                    // after each removal.
                    m_pView->getSelectedList().removeAll(lstParams.at(i).key());
                    lstParams.removeAt(i);
                }
            m_pView->getHighListedResult().clear();
            // The colour range is that of the results left.
            float a, b, c, d;
            m_pView->getAggregateMinMax(&a, &b, &c, &d);
            m_pView->setCurrentMinMax(a, b, c, d);
            m_pView->updateAggregateMinMax();
            m_pView->setColorPaletteModified(true);
        }
        updateSequenceNameList(bBTOM ? kBTOM : kQTOM);
        m_oUi.m_pResultWidget->clear();
        // With the last result of the kind gone, its group box may be changed again, as in
        // onSignalUpdateAnlaysisParameters.
        if (oTable.isEmpty())
            (bBTOM ? m_oUi.m_pBTOMGB : m_oUi.m_pQTOMGB)->setEnabled(true);
    }
    // Nothing is loaded any more, in either kind, so the controls that need a result are switched
    // off. The plot is cleared here because onActivatePlotSelectCB returns early without results.
    if (m_oLoadedResultKeys.isEmpty()) {
        m_oUi.m_pDisplayVoxelsGB->setEnabled(false);
        m_pView->setSelectVoxel(false);
        m_oUi.m_pWaveLengthCB->setEnabled(false);
        m_oUi.m_pClear3DViewButton->setEnabled(false);
        m_oUi.m_pPlotSelectCB->setEnabled(false);
        m_pPlot->clear();
        // A maximised or full-screen window is brought back to normal first, so that the move
        // applies to its normal geometry.
        showNormal();
        move(0, 70);
    }
    // One pixel wider and back leaves the size as it was, but makes the window and its layout go
    // through a resize.
    resize(width() + 1, height());
    resize(width() - 1, height());
    onSignalUpdatePlotTab();
    UpdateSlider(true);
    m_pView->update();
}

// ---- Events ----------------------------------------------------------------------------------

bool CLongitudinalStudyBrowserWnd::event(QEvent* pEvent)
{
    // Escape stops here and never reaches a key handler of this window, so it cannot close it. The
    // event is marked as ignored, so Qt may still offer it to a parent.
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        pEvent->ignore();
        return true;
    }
    return QWidget::event(pEvent);
}

void CLongitudinalStudyBrowserWnd::resizeEvent(QResizeEvent* pEvent)
{
    // An open popup is a window of its own and would stay where it was while its box moves. The
    // menus are tested because a resize can arrive before they are created.
    for (QComboBox* p : {m_oUi.m_pWaveLengthCB, m_oUi.m_pColorTableCB, m_oUi.m_pPlotSelectCB, m_oUi.m_pAnalysisSelectCB})
        p->hidePopup();
    if (m_pClearMenu)
        m_pClearMenu->hide();
    if (m_pContextMenu)
        m_pContextMenu->hide();
    CHXSBasePalette::resizeEvent(pEvent);
}

void CLongitudinalStudyBrowserWnd::closeEvent(QCloseEvent* pEvent)
{
    // The window stays open while a load is running, since closing empties the very lists and
    // views the load is filling.
    if (m_bLoading) {
        pEvent->ignore();
        return;
    }
    Ui_LongitudinalStudyBrowserDlg& u = m_oUi;
    // From here on the window is set back to its defaults, so that results and display choices do
    // not carry over to the next opening.
    u.m_pResultWidget->clear();
    m_oSavedResultNames.clear();
    m_oLoadedResultKeys.clear();
    clearViews();
    u.m_pPlotSelectCB->setEnabled(false);
    const SDefaultColorbar oDefault = CHXPreference::getDefaultColorBar();
    u.m_pReverseColorMapCheck->setChecked(oDefault.m_bVolumeTableReverse);
    // setChecked does not emit clicked, so the slot is called directly. The views are already
    // empty, so in effect only the colour bar sample changes.
    onClickReverseCheckBox();
    const int nIndex = HXLongStudy::colorTableIndexOfType(oDefault.m_nVolumeTableType);
    if (nIndex >= 0)
        u.m_pColorTableCB->setCurrentIndex(nIndex);
    {
        const bool b = u.m_pSourceColorTableSlider->blockSignals(true);
        u.m_pSourceColorTableSlider->setSpan(0, 100);
        u.m_pSourceColorTableSlider->blockSignals(b);
    }
    u.m_pOpacitySlider->setValue(50);
    u.m_pLogarithmicScaleCheck->setChecked(false);
    u.m_pDisplayVoxelsGB->setChecked(true);
    u.m_pDisplaySurfaceGB->setChecked(true);
    u.m_pDisplayPhotonDensityMap->setChecked(true);
    u.m_pSelectVoxelButton->setChecked(false);
    u.m_pSelectVoxelButton->setEnabled(false);
    u.m_pMIPCheck->setChecked(true);
    // Sequences noted as closed leave the lists only now, so they stay listed for as long as the
    // window is open.
    for (const QString& s : m_oClosedSequences) {
        m_oBTOMSequenceList.removeAll(s);
        m_oQTOMSequenceList.removeAll(s);
    }
    m_oClosedSequences.clear();
    pEvent->accept();
}
