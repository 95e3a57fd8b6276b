// The unmixing console's spectrum rows: taking and appending lists, the plot, adding and removing
// rows, probes and wizard mode, the spectra handed to the engine, painting regions on the cube and
// the cursor spectrum.

#include "windows/SpumVyreConsoleWnd.h"

#include "engine/SpumVyreLog_p.h"
#include "numerics/PerPixelUnmixing.h"
#include "records/SpumVyreSpectrumCtrl.h"
#include "windows/SpUnmixSpectrumLibraryWnd.h"
#include "windows/SpumVyreCPSWnd.h"

#include "hxcore/views/HXSQImageView.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/plots/CHXSGLXYPlot1.h"
#include "hxtoolkit/plots/HXSPlotSettings.h"
#include "hxtoolkit/process/EventServing.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace {

// Plot lines are addressed by name, so adding and removing the cursor spectrum have to share this
// one.
const QString kCursorLine = QStringLiteral("Cursor");

// Scales a spectrum in place so that its highest value is 1: {2, 4, 1} becomes {0.5, 1, 0.25}. The
// search starts from the first value, not from 0, so a wholly negative spectrum has a negative
// peak and is left unscaled.
void normalizeByPeak(VTNT::Vector<double>& v)
{
    if (v.size() < 1)
        return;
    double dMax = v[0];
    for (int i = 1; i < v.size(); ++i)
        dMax = std::max(dMax, v[i]);
    // A spectrum without a positive peak is shown as it is.
    if (dMax > 0.0)
        for (int i = 0; i < v.size(); ++i)
            v[i] /= dMax;
}

std::vector<int> toPixels(const QList<int>& lstIndices)
{
    return std::vector<int>(lstIndices.begin(), lstIndices.end());
}

} // namespace

// Builds a row widget, connects it and appends it to the layout and to m_spectrumCtrlList. Rows
// and spectra are matched by position, so the caller has to append the spectrum that belongs to it
// to m_spectrumList.
SpumVyreSpectrumCtrl* SpumVyreConsoleWnd::createRow(bool bByState)
{
    auto* pRow = new SpumVyreSpectrumCtrl(this, m_eAxis != SD_AXIS_TIME, true);
    connect(pRow->m_pPenMenu, SIGNAL(triggered(QAction*)), this, SLOT(onDrawToolTriggered(QAction*)));
    connect(pRow->m_pDrawTool, SIGNAL(toggled(bool)), this, SLOT(onDrawToolToggled(bool)));
    connect(pRow->m_pColorBox, SIGNAL(currentIndexChanged(int)), this, SLOT(updateSpectrumPlot()));
    // The flag picks which signal of the select button is used; either way the bool version of
    // onSelectToggled does the work, and connecting both would run it twice for one click.
    if (bByState)
        connect(pRow->m_pSelectButton, SIGNAL(stateChanged(int)), this, SLOT(onSelectToggled(int)));
    else
        connect(pRow->m_pSelectButton, SIGNAL(toggled(bool)), this, SLOT(onSelectToggled(bool)));
    connect(pRow->m_pNameEdit, SIGNAL(editingFinished()), this, SLOT(updateSpectrumPlot()));
    connect(pRow->m_pNameEdit, SIGNAL(focusOut(QString)), this, SLOT(showWarningForEmptyUnmixname(QString)));
    m_spectrumCtrlList.append(pRow);
    m_ui.m_pHBoxSpectrumList->addLayout(pRow->m_pLayout);
    return pRow;
}

// Finds the row by comparing widget pointers, either with the draw tools or with the select
// buttons. A null or foreign sender gives -1, which callers have to check before indexing.
int SpumVyreConsoleWnd::rowOfSender(QObject* pSender, bool bDrawTool) const
{
    for (int i = 0; i < m_spectrumCtrlList.size(); ++i) {
        const SpumVyreSpectrumCtrl* pRow = m_spectrumCtrlList.at(i);
        if ((bDrawTool && pSender == pRow->m_pDrawTool) || (!bDrawTool && pSender == pRow->m_pSelectButton))
            return i;
    }
    return -1;
}

// ---- lists -------------------------------------------------------------------------------------

void SpumVyreConsoleWnd::setSpectrumList(QList<SpectrumPlotParams>& lstSpectra)
{
    // Two cases share this loop. When the list is longer than the channel counter, the rows past
    // the counter are refilled; otherwise a new row is made for each spectrum. With a counter of 2
    // and four rows, the first two incoming spectra go to positions 2 and 3, and a third finds no
    // row left and is passed over.
    int nUpdate = m_nChannelCount;
    for (const SpectrumPlotParams& oIncoming : qAsConst(lstSpectra)) {
        if (m_nChannelCount < m_spectrumList.size()) {
            // Rows appended beyond the counter take the incoming spectra in list order.
            if (nUpdate < m_spectrumList.size()) {
                SpectrumPlotParams& oTarget = m_spectrumList[nUpdate++];
                oTarget.setSpectrumData(oIncoming.getSpectrumData(m_keyPairList));
                oTarget.updateCtrl(oIncoming.Ctrl);
            }
            continue;
        }
        ++m_nChannelCount;
        ++m_nRowNumber;
        SpumVyreSpectrumCtrl* pRow = createRow(false);
        SpectrumPlotParams oCopy = oIncoming;
        // The copy lets go of the row it came with before anything is changed, so its settings are
        // not tied to a foreign widget.
        oCopy.setCtrlRef(nullptr, false);
        oCopy.setSpectrumKeyPair(m_keyPairList);
        oCopy.setSpectrumData(oIncoming.getSpectrumData(m_keyPairList));
        // The counter was raised just before, so channels given here start at 1 when it started
        // from 0; the painting code treats channel 0 as no channel.
        oCopy.Ctrl.nChannel = m_nChannelCount;
        oCopy.Ctrl.nIndex = m_nRowNumber;
        // The widget is loaded from the spectrum before the two are tied together. The other way
        // round, reading the row back could replace the loaded name and colour with those of a
        // fresh row.
        pRow->updateControl(oCopy.Ctrl);
        oCopy.setCtrlRef(pRow, false);
        m_spectrumList.append(oCopy);
    }
    setModified(true);
    updateSpectrumPlot();
}

void SpumVyreConsoleWnd::appendSpectrumList(QList<SpectrumPlotParams>& lstSpectra)
{
    // Adds one row per spectrum without raising m_nChannelCount or m_nRowNumber; setSpectrumList
    // recognises appended rows by that difference.
    for (const SpectrumPlotParams& oIncoming : qAsConst(lstSpectra)) {
        SpumVyreSpectrumCtrl* pRow = createRow(false);
        SpectrumPlotParams oCopy = oIncoming;
        oCopy.setCtrlRef(nullptr, false);
        oCopy.setSpectrumKeyPair(m_keyPairList);
        oCopy.setSpectrumData(oIncoming.getSpectrumData(m_keyPairList));
        const int nPosition = m_spectrumList.size();
        oCopy.Ctrl.nIndex = nPosition;
        oCopy.Ctrl.nCreation = nPosition;
        oCopy.Ctrl.nChannel = nPosition;
        pRow->updateControl(oCopy.Ctrl);
        oCopy.setCtrlRef(pRow, false);
        m_spectrumList.append(oCopy);
    }
    setModified(true);
    updateSpectrumPlot();
}

bool SpumVyreConsoleWnd::isSameSpectrumListContent(QList<SpectrumPlotParams>& lstA, QList<SpectrumPlotParams>& lstB)
{
    if (lstA.size() != lstB.size())
        return false;
    // Spectra are compared pairwise, so the same spectra in another order count as different.
    // Copies are used because getCurCtrl brings in the current row settings, and the lists passed
    // in should not change through a comparison.
    for (int i = 0; i < lstA.size(); ++i) {
        SpectrumPlotParams oA = lstA.at(i);
        SpectrumPlotParams oB = lstB.at(i);
        oA.getCurCtrl();
        oB.getCurCtrl();
        if (oA != oB)
            return false;
    }
    return true;
}

QList<SpectrumPlotParams> SpumVyreConsoleWnd::getAllSpectra()
{
    QList<SpectrumPlotParams> lstOut;
    // The loop variable is a copy on purpose. Its settings are read from the row first and the row
    // is detached afterwards; once detached, there is no widget to read from. The result can
    // therefore outlive the rows.
    for (SpectrumPlotParams oSpectrum : qAsConst(m_spectrumList)) {
        oSpectrum.getCurCtrl();
        oSpectrum.setCtrlRef(nullptr, false);
        lstOut.append(oSpectrum);
    }
    return lstOut;
}

// ---- plot --------------------------------------------------------------------------------------

void SpumVyreConsoleWnd::addPlotLine(const QString& strName, const VTNT::Vector<double>& vX,
                                     const VTNT::Vector<double>& vY, const QString& strColor)
{
    // Axis and values may differ in length; the shorter one decides, and nothing is drawn when
    // either is empty.
    const int n = std::min(vX.size(), vY.size());
    if (n < 1)
        return;
    std::vector<double> x(static_cast<std::size_t>(n));
    std::vector<double> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        x[static_cast<std::size_t>(i)] = vX[i];
        y[static_cast<std::size_t>(i)] = vY[i];
    }
    m_pSpectrumPlot->addDataLine(strName, x.data(), y.data(), static_cast<quint64>(n));
    // The settings are looked up by line name, so they can be set only after the line was added.
    DISPLAY_SETTINGS sSettings;
    sSettings.m_oLineColor = QColor(strColor);
    m_pSpectrumPlot->setDisplaySettings(strName, sSettings);
}

// Rebuilds the whole plot from the rows, which makes it the common last step after a change of
// spectra, names, colours or selection. It also brings the paint colours in the cube view up to
// date.
void SpumVyreConsoleWnd::updateSpectrumPlot()
{
    if (!m_pSpectrumPlot)
        return;
    m_pSpectrumPlot->clear();
    int nBackground = -1;
    VTNT::Vector<double> vBackground;
    // In wizard mode the first selected row with a valid spectrum is the background. Its index is
    // kept too, so that it is not subtracted from itself. Without such a row the spectra are drawn
    // as they are.
    if (m_bWizardMode)
        for (int i = 0; i < m_spectrumList.size(); ++i)
            if (m_spectrumList[i].isSelected() && m_spectrumList[i].hasValidSpectrum()) {
                nBackground = i;
                vBackground = m_spectrumList[i].getSpectrumData();
                break;
            }
    for (int i = 0; i < m_spectrumList.size(); ++i) {
        SpectrumPlotParams& oSpectrum = m_spectrumList[i];
        const SSD_SpectrumCtrl sCtrl = oSpectrum.getCurCtrl();
        // A channel already known to the view is recoloured, so painted regions follow a new
        // colour choice in the row. This comes before the skip below and so also reaches rows that
        // are not drawn.
        if (m_pImageCubeView->containsChannel(static_cast<unsigned char>(sCtrl.nChannel))) {
            QColor oColor(sCtrl.strColor);
            m_pImageCubeView->setUpChannelColor(static_cast<unsigned char>(sCtrl.nChannel), oColor, true);
        }
        // The check mark means "background" in wizard mode, so unselected rows are drawn there;
        // outside it, it decides whether the row is drawn.
        if (!oSpectrum.hasValidSpectrum() || (!m_bWizardMode && !sCtrl.bSelected))
            continue;
        const VTNT::Vector<double> vX = oSpectrum.getXAxis();
        VTNT::Vector<double> vY = oSpectrum.getSpectrumData();
        if (nBackground >= 0 && i != nBackground) {
            // removeBackground takes references and overwrites the spectrum, so it works on
            // copies. If it fails, vY still holds the measured values and these are plotted.
            VTNT::Vector<double> vBack = vBackground;
            VTNT::Vector<double> vResult = vY;
            if (removeBackground(vResult, vBack))
                vY = vResult;
            else
                hxunmix::logEntry(QStringLiteral("SpumVyre: unable to remove the background spectrum!"),
                                  hxunmix::LogWarning);
        }
        // Normalizing follows the subtraction, so the peak of what is actually drawn becomes 1.
        if (m_ui.m_pNormalizedCkb->isChecked())
            normalizeByPeak(vY);
        if (!oSpectrum.Points.isEmpty())
            addPlotLine(sCtrl.strName, vX, vY, sCtrl.strColor);
    }
    // The last row decides the axis title; without rows it is the excitation title.
    const int nAxis = m_spectrumList.isEmpty() ? SD_AXIS_EXCITATION : m_spectrumList.last().Axis;
    if (nAxis == SD_AXIS_EMISSION)
        m_pSpectrumPlot->setXAxisTitle(tr("Emission Wavelength [nm]"));
    else if (nAxis == SD_AXIS_EXCITATION)
        m_pSpectrumPlot->setXAxisTitle(tr("Excitation Wavelength [nm]"));
    else if (nAxis == SD_AXIS_TIME)
        m_pSpectrumPlot->setXAxisTitle(tr("Time Point [s]"));
    else
        m_pSpectrumPlot->setXAxisTitle(QString());
    m_pSpectrumPlot->setLegendHidden(!m_ui.m_pLegendCkb->isChecked());
    m_pSpectrumPlot->plotData();
    // The comparison with the saved list runs only while nothing is marked as modified. It can set
    // the mark but does not clear it, even if an edit is undone by hand.
    if (!m_bModified && !isSameSpectrumListContent(m_spectrumList, m_savedSpectrumList))
        setModified(true);
    updateButtonStates();
}

void SpumVyreConsoleWnd::updateRemoveButtonStatus()
{
    // Counts the same rows that onRemoveSpectrum would delete, those both enabled and selected, so
    // the button is off when there is nothing to remove.
    bool bAny = false;
    for (const SpumVyreSpectrumCtrl* pRow : qAsConst(m_spectrumCtrlList))
        bAny = bAny || (pRow->m_pSelectButton->isEnabled() && pRow->m_pSelectButton->isChecked());
    m_ui.m_pRemoveSpectrum->setEnabled(bAny);
}

void SpumVyreConsoleWnd::onSelectToggled(int nState)
{
    // The call happens inside the same slot, so sender() still names the button when the other
    // version looks it up.
    onSelectToggled(nState != 0);
}

void SpumVyreConsoleWnd::onSelectToggled(bool bValue)
{
    // In wizard mode there can be one background, so checking a row unchecks the others. Their
    // signals are blocked, or each would come back here and redraw the plot. Choosing a background
    // does not mark the list as modified.
    if (m_bWizardMode) {
        if (bValue) {
            const int nSender = rowOfSender(sender(), false);
            for (int i = 0; i < m_spectrumCtrlList.size(); ++i) {
                if (i == nSender)
                    continue;
                const QSignalBlocker oBlock(m_spectrumCtrlList.at(i)->m_pSelectButton);
                m_spectrumCtrlList.at(i)->m_pSelectButton->setChecked(false);
            }
        }
    } else {
        setModified(true);
    }
    updateSpectrumPlot();
    updateRemoveButtonStatus();
}

void SpumVyreConsoleWnd::onDrawToolTriggered(QAction* pAction)
{
    // The sender is the pen menu, and its parent is the row's tool button. That chain leads to the
    // row, so a menu with another parent is ignored.
    auto* pMenu = qobject_cast<QMenu*>(sender());
    if (!pMenu || !pAction)
        return;
    auto* pTool = qobject_cast<QToolButton*>(pMenu->parent());
    if (!pTool)
        return;
    // The button text is where the chosen tool is kept: onDrawToolToggled reads it to tell
    // importing from drawing. It has to be set before the button is toggled.
    pTool->setIcon(pAction->icon());
    pTool->setText(pAction->text());
    const int nRow = rowOfSender(pTool, true);
    if (nRow < 0)
        return;
    // Switching off and on again forces a toggled signal even if the tool was already active, so
    // the new choice takes effect at once.
    pTool->setChecked(false);
    pTool->setChecked(true);
    // For an import the toggle above has already run the library dialog, and no pen is needed.
    if (pAction->text().compare(QLatin1String("Import"), Qt::CaseInsensitive) == 0)
        return;
    QString strPen = pTool->text();
    m_pImageCubeView->setPenSize(static_cast<unsigned char>(m_spectrumList[nRow].getCurCtrl().nChannel), strPen);
    if (!pTool->isChecked())
        pTool->setChecked(true);
}

void SpumVyreConsoleWnd::onToggleShowLegendCheckBox()
{
    m_pSpectrumPlot->setLegendHidden(!m_ui.m_pLegendCkb->isChecked());
    m_pSpectrumPlot->plotData();
}

// ---- rows one by one ---------------------------------------------------------------------------

int SpumVyreConsoleWnd::getProbesCount()
{
    // Counts the names that do not start with "UMX", "TissueAF" included. It reads the stored
    // settings and not the widgets, so the caller has to refresh them first.
    int n = 0;
    for (const SpectrumPlotParams& oSpectrum : qAsConst(m_spectrumList))
        if (!oSpectrum.Ctrl.strName.startsWith(QLatin1String("UMX")))
            ++n;
    return n;
}

void SpumVyreConsoleWnd::onAddSpectrum(QString strName, QString strColor)
{
    // Names are read from the rows: a renamed row counts by its new name.
    for (SpectrumPlotParams& oSpectrum : m_spectrumList)
        oSpectrum.getCurCtrl();
    ++m_nChannelCount;
    ++m_nRowNumber;
    const int nProbes = getProbesCount();
    SpectrumPlotParams oSpectrum;
    // Rows removed earlier count too, so numbers and colours move on instead of repeating. After
    // TissueAF and UMX1 to UMX3, removing UMX2 leaves three rows: 3 + 1 gives creation number 4,
    // and with one probe the next default name is 4 - 1 + 1, "UMX4".
    oSpectrum.Ctrl.nCreation = m_spectrumList.size() + (m_nRemovedCount > 0 ? m_nRemovedCount : 0);
    // The palette starts over when the creation number passes its end. Defaults for colour and
    // name replace null strings only; an empty one is kept.
    oSpectrum.Ctrl.strColor = strColor.isNull() ? CSD_strColors.at(oSpectrum.Ctrl.nCreation % CSD_strColors.size()) : strColor;
    oSpectrum.Ctrl.strName = strName.isNull() ? QStringLiteral("UMX%1").arg(oSpectrum.Ctrl.nCreation - nProbes + 1) : strName;
    oSpectrum.Ctrl.nChannel = m_nChannelCount;
    oSpectrum.Ctrl.nIndex = m_nRowNumber;
    oSpectrum.setSpectrumKeyPair(m_keyPairList);
    oSpectrum.Axis = m_eAxis;
    // The wizard starts with the "TissueAF" row as background and the other new rows unselected.
    if (m_bWizardMode)
        oSpectrum.Ctrl.bSelected = oSpectrum.Ctrl.strName.compare(QLatin1String("TissueAF"), Qt::CaseInsensitive) == 0;
    SpumVyreSpectrumCtrl* pRow = createRow(true);
    oSpectrum.setCtrlRef(pRow, true);
    m_spectrumList.append(oSpectrum);
    updateButtonStates();
    // This has to follow the append: the toggled signal runs onDrawToolToggled, which reads the
    // spectrum at the row's position. It makes the new row the one that is drawn for.
    pRow->m_pDrawTool->setChecked(true);
    setModified(true);
}

void SpumVyreConsoleWnd::setProbeInfo(QStringList& lstProbes)
{
    // Replaces the rows with "TissueAF" first and then one row per probe. In wizard mode that
    // first row is also the background.
    cleanup();
    if (!m_bCherenkovData) {
        onAddSpectrum(QStringLiteral("TissueAF"));
        for (const QString& strProbe : qAsConst(lstProbes))
            onAddSpectrum(strProbe.trimmed());
        m_probeNames = lstProbes;
    } else {
        m_probeNames.clear();
        for (QString strProbe : qAsConst(lstProbes)) {
            // With Cherenkov data the marker is cut out of the names, "RAD-X" becoming "X", before
            // they are stored and shown. The loop variable is a copy, so the caller's list stays
            // as it was.
            if (strProbe.contains(QLatin1String("RAD-")))
                strProbe.remove(QStringLiteral("RAD-"));
            m_probeNames.append(strProbe);
        }
        onAddSpectrum(QStringLiteral("TissueAF"));
        for (const QString& strProbe : qAsConst(m_probeNames))
            onAddSpectrum(strProbe.trimmed());
    }
}

void SpumVyreConsoleWnd::onRemoveSpectrum()
{
    bool bRemoved = false;
    // Going backwards keeps the positions still to be visited valid while entries are taken out.
    for (int i = m_spectrumList.size() - 1; i >= 0; --i) {
        const SSD_SpectrumCtrl sCtrl = m_spectrumList[i].getCurCtrl();
        if (!sCtrl.bEnabled || !sCtrl.bSelected)
            continue;
        QColor oColor(sCtrl.strColor);
        // Colour and mask belong to the channel, so both are cleared, or the painted region would
        // stay in the view without a row.
        m_pImageCubeView->removeChannelColor(static_cast<unsigned char>(sCtrl.nChannel), oColor);
        m_pImageCubeView->resetMask(static_cast<unsigned char>(sCtrl.nChannel));
        SpumVyreSpectrumCtrl* pRow = m_spectrumCtrlList.takeAt(i);
        // The drawing pointer must not outlive the row; onDrawToolToggled would otherwise use a
        // deleted widget.
        if (m_pDrawingCtrl == pRow)
            m_pDrawingCtrl = nullptr;
        delete pRow;
        // Widget and spectrum go from the same position in both lists, which keeps their pairing
        // intact.
        m_spectrumList.removeAt(i);
        ++m_nRemovedCount;
        --m_nRowNumber;
        bRemoved = true;
    }
    if (bRemoved) {
        setModified(true);
        // Once the list is empty the counting starts afresh, so the next default row is "UMX1" on
        // channel 1, and painting is switched off.
        if (m_spectrumList.isEmpty()) {
            m_nRemovedCount = 0;
            m_nChannelCount = 0;
            onDrawToolToggled(false);
        }
        // The remaining rows are numbered from 1 again, in the settings and on the label. Channels
        // stay as they are because painted regions are tied to them: after removing row 2 of 3,
        // the last row shows 2 but still paints its old channel.
        for (int i = 0; i < m_spectrumList.size(); ++i) {
            SSD_SpectrumCtrl sCtrl = m_spectrumList[i].getCurCtrl();
            sCtrl.nIndex = i + 1;
            m_spectrumList[i].Ctrl = sCtrl;
            m_spectrumCtrlList.at(i)->m_pIndexLabel->setText(QString::number(i + 1));
        }
    }
    updateSpectrumPlot();
    if (!m_spectrumCtrlList.isEmpty()) {
        // The first remaining row becomes selected and takes over drawing, so the view has a row
        // to paint for again.
        m_spectrumCtrlList.first()->m_pSelectButton->setChecked(true);
        m_spectrumCtrlList.first()->m_pDrawTool->setChecked(true);
    }
}

void SpumVyreConsoleWnd::setWizardMode(bool bWizard)
{
    // The rows are dropped with the change of mode, since their check mark means the background in
    // one and inclusion in the other.
    cleanup();
    m_bWizardMode = bWizard;
    m_ui.m_pImageTabWidget->setCurrentIndex(0);
    // The tab slot is called directly because setCurrentIndex sends no signal when tab 0 is
    // already current.
    onCurrentTabChanged(0);
    if (bWizard) {
        hideUnmixedTab(true);
        m_ui.m_pSelectLabel->setText(tr("Background"));
        m_ui.m_pExportAsSequence->hide();
        m_ui.m_pSaveDatabaseTB->hide();
        m_ui.m_pUnmixBtn->setText(tr("Next"));
        m_ui.m_pCloseBtn->setText(tr("Cancel"));
    } else {
        hideUnmixedTab(false);
        m_ui.m_pSelectLabel->setText(tr("Select"));
        m_ui.m_pExportAsSequence->show();
        m_ui.m_pSaveDatabaseTB->setVisible(m_eAxis != SD_AXIS_TIME);
        m_ui.m_pUnmixBtn->setText(tr("Unmix"));
        m_ui.m_pCloseBtn->setText(tr("Close"));
    }
}

// Gives detached copies for the unmixing. Outside wizard mode these are the selected valid rows;
// in wizard mode they are the valid rows, selected or not, with the background subtracted from the
// others.
QList<SpectrumPlotParams> SpumVyreConsoleWnd::getSpectrumList()
{
    QList<SpectrumPlotParams> lstOut;
    if (!m_bWizardMode) {
        for (SpectrumPlotParams& oSpectrum : m_spectrumList)
            if (oSpectrum.hasValidSpectrum() && oSpectrum.isSelected()) {
                SpectrumPlotParams oCopy = oSpectrum;
                oCopy.setCtrlRef(nullptr, false);
                lstOut.append(oCopy);
            }
        return lstOut;
    }
    int nBackground = -1;
    VTNT::Vector<double> vBackground;
    for (int i = 0; i < m_spectrumList.size(); ++i)
        if (m_spectrumList[i].isSelected() && m_spectrumList[i].hasValidSpectrum()) {
            nBackground = i;
            vBackground = m_spectrumList[i].getSpectrumData();
            break;
        }
    for (int i = 0; i < m_spectrumList.size(); ++i) {
        SpectrumPlotParams& oSpectrum = m_spectrumList[i];
        if (!oSpectrum.hasValidSpectrum())
            continue;
        // The row is read before the copy is made, so that a name or colour just edited is carried
        // along.
        oSpectrum.getCurCtrl();
        SpectrumPlotParams oCopy = oSpectrum;
        oCopy.setCtrlRef(nullptr, false);
        // The background itself goes out unchanged and stays part of the list. If a subtraction
        // fails, a warning is logged and the spectrum is still handed out.
        if (nBackground >= 0 && i != nBackground) {
            VTNT::Vector<double> vValues = oCopy.getSpectrumData();
            VTNT::Vector<double> vBack = vBackground;
            if (!removeBackground(vValues, vBack))
                hxunmix::logEntry(QStringLiteral("SpumVyre: unable to remove the background spectrum!"),
                                  hxunmix::LogWarning);
            oCopy.setSpectrumData(vValues);
        }
        // The output is numbered without gaps, index and creation from 1 and channel from 0. If
        // the second of three rows has no valid spectrum, the third goes out as index 2 on channel
        // 1. Each copy is marked selected, since the check mark here only named the background.
        const int k = lstOut.size();
        oCopy.Ctrl.bSelected = true;
        oCopy.Ctrl.nIndex = k + 1;
        oCopy.Ctrl.nCreation = k + 1;
        oCopy.Ctrl.nChannel = k;
        lstOut.append(oCopy);
    }
    return lstOut;
}

// Replaces the spectrum with what remains after the background is fitted out. The background
// becomes the single row of a 1 by n matrix, as the solver takes a set of known spectra, and the
// fitted coefficient is not kept.
bool SpumVyreConsoleWnd::removeBackground(VTNT::Vector<double>& vSpectrum, VTNT::Vector<double>& vBackground)
{
    const int n = vBackground.size();
    VTNT::Matrix<double> R(1, n);
    for (int j = 0; j < n; ++j)
        R[0][j] = vBackground[j];
    VTNT::Vector<double> vResidual;
    VTNT::Vector<double> vCoefficients;
    // Zero is the solver's success code. On any other result the method returns before the
    // residual is copied over.
    if (SimplexSpectrumMath(vSpectrum, R, vResidual, vCoefficients, 0.0) != 0)
        return false;
    vSpectrum = vResidual;
    return true;
}

void SpumVyreConsoleWnd::onClickUnmix()
{
    onDrawToolToggled(false);
    // The signal carries the user's choice: 1 to go on, labelled Unmix or Next, and 0 from
    // onClickCancel.
    emit finished(1);
}

void SpumVyreConsoleWnd::onClickCancel()
{
    // The question about saving is raised before finished is emitted, so a directly connected
    // receiver handles it first.
    if (m_bAskToSaveOnCancel)
        emit askToSaveExistingResult();
    onDrawToolToggled(false);
    emit finished(0);
}

void SpumVyreConsoleWnd::onComputePureSpectrum()
{
    // The names are read from the rows as they stand now, and one empty name keeps the window from
    // opening.
    for (SpectrumPlotParams& oSpectrum : m_spectrumList) {
        if (oSpectrum.getCurCtrl().strName.isEmpty()) {
            QMessageBox::warning(nullptr, CHXUtilityFns::getAppName(), tr("Please enter a name for each unmixing component"),
                                 QMessageBox::Ok);
            return;
        }
    }
    if (!m_pCPSWnd || !m_pCPSWnd->setSpectrumList(m_spectrumList))
        return;
    CHXUtilityFns::restoreCursor();
    // The program may not close while the window runs; the block is released on every way out.
    CHXUtilityFns::setCanClose(false);
    // The return value is not used: results arrive through onUpdateSpectrum, which can run several
    // times while the window is open.
    m_pCPSWnd->exec();
    hxtoolkit::processEvents();
    CHXUtilityFns::setCanClose(true);
}

// Takes a computed spectrum into the rows. nIndex is the position of the mixed spectrum, counted
// from 0, whereas the target in the computed settings counts from 1: with three rows, targets 1 to
// 3 overwrite a row and 4 adds one.
void SpumVyreConsoleWnd::onUpdateSpectrum(int nIndex)
{
    if (!m_pCPSWnd)
        return;
    const int n = m_spectrumList.size();
    SpectrumPlotParams* pComputed = m_pCPSWnd->getComputedSpectrum();
    const int t = pComputed->Ctrl.nIndex;
    // The target counts from 1; one past the list makes a new row, anything else is not a target.
    if (t < 1 || t > n + 1)
        return;
    if (nIndex >= 0 && nIndex < n) {
        // The mixed spectrum is deselected once a component was computed from it. An index outside
        // the list skips just this step.
        SSD_SpectrumCtrl sMixed = m_spectrumList[nIndex].getCurCtrl();
        sMixed.bSelected = false;
        m_spectrumList[nIndex].updateCtrl(sMixed);
    }
    if (t == n + 1) {
        if (m_bWizardMode)
            pComputed->Ctrl.bSelected = false;
        onAddSpectrum(pComputed->Ctrl.strName, pComputed->Ctrl.strColor);
    }
    // The reference is taken after a possible onAddSpectrum, because appending can move the list's
    // elements. At this point t - 1 is a valid position in both cases.
    SpectrumPlotParams& oTarget = m_spectrumList[t - 1];
    // In wizard mode the selection marks the background, so the target keeps its own mark and a
    // computed spectrum cannot change which row that is.
    if (m_bWizardMode)
        pComputed->Ctrl.bSelected = oTarget.getCurCtrl().bSelected;
    if (t <= n) {
        // The target takes the computed control settings (name, colour, selection) but keeps its
        // own position, paint channel and creation number, which the computed spectrum copied
        // from the first one: two rows would otherwise paint, and clear, one channel.
        SSD_SpectrumCtrl sTarget = oTarget.getCurCtrl();
        sTarget.strName = pComputed->Ctrl.strName;
        sTarget.strColor = pComputed->Ctrl.strColor;
        sTarget.bSelected = pComputed->Ctrl.bSelected;
        oTarget.updateCtrl(sTarget);
    }
    oTarget.setSpectrumData(pComputed->getSpectrumData());
    hxunmix::logEntry(QStringLiteral("SpumVyre: Compute Pure Spectrum done!"), hxunmix::LogInformation);
    setModified(true);
    updateSpectrumPlot();
    // The window gets the changed list back, so a further computation starts from the new rows.
    m_pCPSWnd->setSpectrumList(m_spectrumList);
}

void SpumVyreConsoleWnd::showWarningForEmptyUnmixname(QString strName)
{
    // This only logs. The name is enforced in onComputePureSpectrum, which refuses to start while
    // one is empty.
    if (strName.isEmpty())
        hxunmix::logEntry(tr("Please enter a name for each unmixing component"), hxunmix::LogWarning);
}

// ---- painting ----------------------------------------------------------------------------------

void SpumVyreConsoleWnd::onDrawToolToggled(bool bOn)
{
    if (!bOn) {
        // A tool switched off by the user or by the console ends drawing for its row.
        auto* pTool = qobject_cast<QToolButton*>(sender());
        if (pTool && m_pDrawingCtrl && pTool != m_pDrawingCtrl->m_pDrawTool)
            return;
        m_pImageCubeView->m_bPaintEnabled = false;
        if (m_pDrawingCtrl) {
            // Signals are blocked while the row gives up its tools, so that a button switched off
            // there does not lead back into this slot.
            const QSignalBlocker oBlock(m_pDrawingCtrl->m_pDrawTool);
            m_pDrawingCtrl->releaseDrawingTools();
        }
        m_pDrawingCtrl = nullptr;
        return;
    }
    auto* pTool = qobject_cast<QToolButton*>(sender());
    const int nRow = rowOfSender(pTool, true);
    // The other rows' tools go off through their own off steps: the row that was drawing stops
    // painting, also when this tool imports instead of drawing.
    for (int i = 0; i < m_spectrumCtrlList.size(); ++i)
        if (i != nRow && m_spectrumCtrlList.at(i)->m_pDrawTool->isChecked())
            m_spectrumCtrlList.at(i)->m_pDrawTool->setChecked(false);
    if (!pTool || nRow < 0)
        return;
    if (pTool->text().compare(QLatin1String("Import"), Qt::CaseInsensitive) == 0) {
        SpUnmixSpectrumLibraryWnd oLibrary(nullptr);
        oLibrary.setModal(true);
        oLibrary.setMultiSelection(false);
        oLibrary.setWavelengths(m_keyPairList, m_eAxis);
        if (oLibrary.exec() != QDialog::Accepted)
            return;
        {
            // Importing is a single action, so the tool goes off again, silently, because no
            // drawing was started that would have to be ended.
            const QSignalBlocker oBlock(pTool);
            pTool->setChecked(false);
        }
        const QList<SpectrumPlotParams> lstChosen = oLibrary.getSpectrumList();
        // The import needs exactly one valid spectrum, and its values are asked for at the
        // console's own key pairs. If the row does not accept them, neither the modified mark nor
        // the plot changes.
        if (lstChosen.size() == 1 && lstChosen.first().hasValidSpectrum()) {
            SpectrumPlotParams& oTarget = m_spectrumList[nRow];
            if (oTarget.setSpectrumData(lstChosen.first().getSpectrumData(m_keyPairList))) {
                setModified(true);
                updateSpectrumPlot();
            }
        }
        return;
    }
    // A row still registered as drawing is switched off silently here; its off step would disable
    // the painting that is about to be enabled.
    if (m_pDrawingCtrl && m_pDrawingCtrl != m_spectrumCtrlList.at(nRow)) {
        const QSignalBlocker oBlock(m_pDrawingCtrl->m_pDrawTool);
        m_pDrawingCtrl->m_pDrawTool->setChecked(false);
    }
    m_pDrawingCtrl = m_spectrumCtrlList.at(nRow);
    m_pImageCubeView->m_bPaintEnabled = true;
    const SSD_SpectrumCtrl sCtrl = m_spectrumList[nRow].getCurCtrl();
    const auto nChannel = static_cast<unsigned char>(sCtrl.nChannel);
    QString strPen = pTool->text();
    m_pImageCubeView->setPenSize(nChannel, strPen);
    QColor oColor(sCtrl.strColor);
    m_pImageCubeView->setUpChannelColor(nChannel, oColor, m_nRemovedCount == 0);
    // Pen and colour were set up for this channel above; making it current directs the painting to
    // the row's region.
    m_pImageCubeView->m_nCurrentChannel = nChannel;
    m_pSpectrumPlot->removeDataLine(kCursorLine);
}

// Button 1 renews the spectrum of the row whose channel is current, from its painted pixels.
// Button 2 renews the rows one after another, passing an empty pixel list for each.
void SpumVyreConsoleWnd::onUpdatePlot(int nButton)
{
    if (!m_pImageCube || m_keyPairList.isEmpty())
        return;
    QList<int> lstPixels;
    const unsigned char nChannel = m_pImageCubeView->getCurrentChannel(lstPixels);
    std::vector<int> vPixels = toPixels(lstPixels);
    // The pixel list is copied for each call because getAverageSpectrum takes a reference it could
    // modify, and button 2 calls this repeatedly. The origin is recorded only when the row
    // accepted the new values.
    auto takeAverage = [&](SpectrumPlotParams& oSpectrum) {
        VTNT::Vector<double> vAverage;
        std::vector<int> vCopy = vPixels;
        if (m_pImageCube->getAverageSpectrum(vCopy, vAverage) && oSpectrum.setSpectrumData(vAverage)) {
            oSpectrum.Origin = m_strSequenceID;
            return true;
        }
        return false;
    };
    bool bChanged = false;
    if (nButton == 1 && nChannel != 0) {
        for (SpectrumPlotParams& oSpectrum : m_spectrumList)
            if (oSpectrum.getCurCtrl().nChannel == nChannel) {
                bChanged = takeAverage(oSpectrum);
                break;
            }
    } else if (nButton == 2) {
        vPixels.clear();
        // takeAverage stands to the left of the "or" so that it runs for each row; in the other
        // order, the first success would skip the rest.
        for (SpectrumPlotParams& oSpectrum : m_spectrumList)
            bChanged = takeAverage(oSpectrum) || bChanged;
    }
    if (bChanged) {
        setModified(true);
        updateSpectrumPlot();
    }
}

void SpumVyreConsoleWnd::updateCursorSpectrum(int x, int y)
{
    // Negative coordinates mean that there is no pixel under the cursor, and the line is taken
    // away.
    if (x < 0 || y < 0) {
        m_pSpectrumPlot->removeDataLine(kCursorLine);
    } else if (m_pImageCube && !m_keyPairList.isEmpty() && x < m_nCubeWidth && y < m_nCubeHeight) {
        // The scratch spectrum serves only to turn the key pairs into x values for the current
        // axis.
        SpectrumPlotParams oScratch;
        oScratch.setSpectrumKeyPair(m_keyPairList);
        oScratch.Axis = m_eAxis;
        const VTNT::Vector<double> vX = oScratch.getXAxis();
        // Pixels are numbered row by row: x = 3, y = 2 in a cube 100 wide is pixel 203.
        std::vector<int> vPixel{x + y * m_nCubeWidth};
        VTNT::Vector<double> vValues;
        if (m_pImageCube->getAverageSpectrum(vPixel, vValues)) {
            if (m_ui.m_pNormalizedCkb->isChecked())
                normalizeByPeak(vValues);
            // The cursor spectrum exists only in the plot. It does not enter the list, so moving
            // the cursor does not mark anything as modified.
            addPlotLine(kCursorLine, vX, vValues, QStringLiteral("gray"));
        }
    }
    m_pSpectrumPlot->setLegendHidden(!m_ui.m_pLegendCkb->isChecked());
    if (m_pSpectrumPlot->isVisible())
        m_pSpectrumPlot->plotData();
}

// Averages the painted regions again after the cube values changed, as with the decay correction,
// and redraws once at the end.
void SpumVyreConsoleWnd::updateAllSpectrumDataAndView()
{
    if (!m_pImageCube || m_keyPairList.isEmpty())
        return;
    for (int r = 0; r < m_spectrumCtrlList.size(); ++r) {
        const int nChannel = m_spectrumCtrlList.at(r)->getCurCtrl().nChannel;
        if (nChannel == 0)
            continue;
        QList<int> lstPixels;
        m_pImageCubeView->getPaintPixelIndex(static_cast<unsigned char>(nChannel), lstPixels);
        // Spectra are found by their channel and not by row position, since the channel is what
        // the painted pixels belong to. A row whose average fails keeps its old values.
        for (SpectrumPlotParams& oSpectrum : m_spectrumList) {
            if (oSpectrum.getCurCtrl().nChannel != nChannel)
                continue;
            std::vector<int> vPixels = toPixels(lstPixels);
            VTNT::Vector<double> vAverage;
            if (m_pImageCube->getAverageSpectrum(vPixels, vAverage) && oSpectrum.setSpectrumData(vAverage)) {
                oSpectrum.Origin = m_strSequenceID;
                setModified(true);
            }
        }
    }
    updateSpectrumPlot();
}
