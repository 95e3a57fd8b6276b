/*
 * Lets the user pick a spectrum library, tick spectra in it and hand the ticked ones to the
 * caller. Choosing a library reads it from the database, builds one control row per spectrum and
 * redraws the plot; changes to a row's colour, tick or name come back to the same redraw, which
 * also decides whether the Next button is enabled. The axis and key pairs given to
 * `setWavelengths` feed both the library filter and that decision, and the axis is stamped on
 * spectra as they load, so set them before a library is chosen. The outcome is reported through
 * `finished`: 1 for accept, 0 for cancel.
 */
#include "windows/SpUnmixSpectrumLibraryWnd.h"

#include "engine/SpumVyreLog_p.h"
#include "files/SpumVyreDatabase.h"
#include "records/SpumVyreSpectrumCtrl.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/plots/CHXSGLXYPlot1.h"
#include "hxtoolkit/plots/HXSPlotSettings.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTextStream>

#include <vector>

SpUnmixSpectrumLibraryWnd::SpUnmixSpectrumLibraryWnd(QWidget* pParent, const char*, bool bModal, Qt::WindowFlags eFlags)
    : QDialog(pParent, eFlags)
{
    // Must come before `init`, which connects and fills the widgets created here.
    setupUi(this);
    setModal(bModal);
    m_bMultiSelection = true;
    init();
}

SpUnmixSpectrumLibraryWnd::~SpUnmixSpectrumLibraryWnd()
{
    destroy();
}

void SpUnmixSpectrumLibraryWnd::init()
{
    m_pSpectrumPlot = new CHXSGLXYPlot1(m_pGBSpectrumPlot, "Spectrum Plot");
    // Labels of one width, as the console's plot has them: the chart sizes its label column by
    // the scale's ends and would cut "0.2" to an ellipsis beside "0" and "1".
    m_pSpectrumPlot->setYLabelFormat(QStringLiteral("%.2f"));
    m_pSpectrumPlot->initInstance();
    m_pSpectrumPlot->setMinimumSize(300, 200);
    gridLayout3->addWidget(m_pSpectrumPlot, 0, 0);
    connect(m_pQualifiedCkb, SIGNAL(stateChanged(int)), this, SLOT(onCheckQualified(int)));
    connect(m_pSpumLibraryList, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(onUpdateCurrentLibrary()));
    connect(m_pNormalizedCkb, SIGNAL(stateChanged(int)), this, SLOT(updateSpectrumPlot()));
    connect(m_pLegendCkb, SIGNAL(stateChanged(int)), this, SLOT(onToggleShowLegendCheckBox()));
    connect(m_pNextBtn, SIGNAL(clicked()), this, SLOT(onClickNext()));
    connect(m_pCloseBtn, SIGNAL(clicked()), this, SLOT(onClickCancel()));
    // Stays disabled until `updateSpectrumPlot` finds an acceptable selection.
    m_pNextBtn->setEnabled(false);
    // Hidden explicitly, because `updateSpectrumPlot` tests `isHidden()` on this box to choose how
    // many spectra are required.
    m_pAppendChk->hide();
    refreshSpectrumLibraryList();
}

// Clearing the pointer and the list after deletion keeps a second call harmless.
void SpUnmixSpectrumLibraryWnd::destroy()
{
    delete m_pSpectrumPlot;
    m_pSpectrumPlot = nullptr;
    qDeleteAll(m_oRowCtrlList);
    m_oRowCtrlList.clear();
}

void SpUnmixSpectrumLibraryWnd::refreshSpectrumLibraryList()
{
    SpumVyreDatabase oDatabase;
    m_pSpumLibraryList->addItems(oDatabase.getDatabaseNames());
}

// Runs the filter again at once, since which libraries fit depends on the new key pairs. Spectra
// already loaded keep the axis they were given.
void SpUnmixSpectrumLibraryWnd::setWavelengths(const QList<SSD_KeyPair>& lstKeys, ESD_AXIS eAxis)
{
    m_oKeyPairList = lstKeys;
    m_eAxis = eAxis;
    onCheckQualified(m_pQualifiedCkb->checkState());
}

// Rows receive the mode when they are built, so call this before a library is loaded; existing
// rows are not rebuilt. Passing true leaves the button text and title as they are.
void SpUnmixSpectrumLibraryWnd::setMultiSelection(bool bMulti)
{
    m_bMultiSelection = bMulti;
    if (!bMulti) {
        m_pNextBtn->setText(tr("Import"));
        setWindowTitle(tr("Import Single Spectrum"));
    }
}

// Showing the box lowers the required selection from two spectra to one in multi-selection mode,
// from the next `updateSpectrumPlot` on. The button text set here replaces the one from
// `setMultiSelection`, so the later call wins.
void SpUnmixSpectrumLibraryWnd::setAppendMode(bool bAppend)
{
    m_pAppendChk->setVisible(bAppend);
    m_pNextBtn->setText(tr("Load"));
}

void SpUnmixSpectrumLibraryWnd::setCurrentLibrary(bool bFlag, QString strName)
{
    m_bCurrentLibraryFlag = bFlag;
    m_strCurrentLibrary = strName;
    onUpdateCurrentLibrary();
}

// With the box unchecked (state 0) every library is listed. Otherwise each one is read from the
// database, and a single incompatible spectrum hides it; a readable library without spectra stays
// listed.
void SpUnmixSpectrumLibraryWnd::onCheckQualified(int state)
{
    SpumVyreDatabase oDatabase;
    for (int i = 0; i < m_pSpumLibraryList->count(); ++i) {
        QListWidgetItem* pItem = m_pSpumLibraryList->item(i);
        if (state == 0) {
            pItem->setHidden(false);
            continue;
        }
        QList<SpectrumPlotParams> lstSpectra;
        QString strNote;
        if (!oDatabase.getDatabase(pItem->text(), lstSpectra, strNote)) {
            pItem->setHidden(true);
            continue;
        }
        bool bFits = true;
        for (const SpectrumPlotParams& oSpectrum : qAsConst(lstSpectra))
            if (!oSpectrum.isCompatible(m_oKeyPairList)) {
                bFits = false;
                break;
            }
        pItem->setHidden(!bFits);
        m_pNotationLE->setText(strNote);
    }
}

void SpUnmixSpectrumLibraryWnd::onUpdateCurrentLibrary()
{
    QListWidgetItem* pItem = m_pSpumLibraryList->currentItem();
    if (!pItem)
        return;
    const QString strName = pItem->text();
    setFiltterListForSpumBatchProcessing(strName);
    SpumVyreDatabase oDatabase;
    QList<SpectrumPlotParams> lstSpectra;
    QString strNote;
    // Returning here leaves the rows and the plot of the previously loaded library in place.
    if (!oDatabase.getDatabase(strName, lstSpectra, strNote)) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: Unexpected format! Unable to load %1.csv.").arg(strName),
                          hxunmix::LogWarning);
        return;
    }
    // Done before `setSpectrumList` copies the spectra, because the plot takes its axis title from
    // them.
    for (SpectrumPlotParams& oSpectrum : lstSpectra)
        oSpectrum.Axis = m_eAxis;
    setSpectrumList(lstSpectra);
    m_pNotationLE->setText(strNote);
}

// Reads the first two columns of the library's CSV file into two lists of equal length, where the
// same index means the same row. Both are emptied first, so an empty name or an unopenable file
// leaves no entries from the previous library.
void SpUnmixSpectrumLibraryWnd::setFiltterListForSpumBatchProcessing(QString strName)
{
    m_oExcitationFilterList.clear();
    m_oEmissionFilterList.clear();
    if (strName.isEmpty())
        return;
    QFile oFile(SpumVyreDatabase::libraryFolder() + strName + QStringLiteral(".csv"));
    if (SpumVyreDatabase::libraryFolder().isEmpty() || !oFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: Unable to open the spectrum library file."), hxunmix::LogError);
        return;
    }
    QTextStream oStream(&oFile);
    int nSpectra = 0;
    bool bHeader = false;
    while (!oStream.atEnd()) {
        const QStringList lstParts = oStream.readLine().split(QLatin1Char(','));
        if (lstParts.size() < 3)
            continue;
        if (lstParts.at(0).compare(QLatin1String("$"), Qt::CaseInsensitive) == 0) {
            // The first non-zero count wins; later "NumSpec" lines are ignored.
            if (nSpectra == 0 && lstParts.at(1).compare(QLatin1String("NumSpec"), Qt::CaseInsensitive) == 0)
                nSpectra = lstParts.at(2).toInt();
            continue;
        }
        // A data row has two leading labels and one value per spectrum: after "$,NumSpec,3" only
        // rows of 5 fields pass. Before a count is known the required size is 2, which the check
        // for three fields has already ruled out, so such rows are skipped.
        if (lstParts.size() != nSpectra + 2)
            continue;
        // Rows count as data only after the "Excitation,Emission" heading, which is itself not
        // stored.
        if (!bHeader) {
            bHeader = lstParts.at(0).compare(QLatin1String("Excitation"), Qt::CaseInsensitive) == 0
                      && lstParts.at(1).compare(QLatin1String("Emission"), Qt::CaseInsensitive) == 0;
            continue;
        }
        m_oExcitationFilterList.append(lstParts.at(0));
        m_oEmissionFilterList.append(lstParts.at(1));
    }
}

// Replaces rows and spectra together, since each stored spectrum refers to its row. The caller's
// list is only read; the window works on copies.
void SpUnmixSpectrumLibraryWnd::setSpectrumList(QList<SpectrumPlotParams>& lstSpectra)
{
    qDeleteAll(m_oRowCtrlList);
    m_oRowCtrlList.clear();
    m_oSpectrumList.clear();
    for (int c = 0; c < lstSpectra.size(); ++c) {
        SpectrumPlotParams oCopy = lstSpectra.at(c);
        oCopy.Ctrl.nIndex = c + 1;
        auto* pRow = new SpumVyreSpectrumCtrl(this, m_eAxis != SD_AXIS_TIME, m_bMultiSelection);
        pRow->hideDrawingTools();
        connect(pRow->m_pColorBox, SIGNAL(currentIndexChanged(int)), this, SLOT(updateSpectrumPlot()));
        connect(pRow->m_pSelectButton, SIGNAL(toggled(bool)), this, SLOT(updateSpectrumPlot()));
        connect(pRow->m_pNameEdit, SIGNAL(editingFinished()), this, SLOT(updateSpectrumPlot()));
        m_oRowCtrlList.append(pRow);
        // Ties the copy to its row, so that `getCurCtrl` can deliver the row's present name,
        // colour and tick when the plot is redrawn.
        oCopy.setCtrlRef(pRow, false);
        m_oSpectrumList.append(oCopy);
    }
    for (SpumVyreSpectrumCtrl* pRow : qAsConst(m_oRowCtrlList))
        m_pHBoxSpectrumList->addLayout(pRow->m_pLayout);
    textEdit->clear();
    for (const SpectrumPlotParams& oSpectrum : qAsConst(m_oSpectrumList)) {
        for (const QString& strLine : oSpectrum.getSpecInfo())
            textEdit->append(strLine);
        textEdit->append(QStringLiteral(" "));
    }
    updateSpectrumPlot();
}

// Rebuilds the plot from the rows' current state and sets the Next button accordingly. An
// incompatible selected spectrum is still drawn, but it blocks the button.
void SpUnmixSpectrumLibraryWnd::updateSpectrumPlot()
{
    m_pSpectrumPlot->clear();
    m_pSpectrumPlot->setLegendHidden(true);
    int nSelected = 0;
    bool bAllCompatible = true;
    // Used for the axis title when there are no spectra; otherwise the last spectrum's axis
    // decides, selected or not.
    int nAxis = m_eAxis;
    for (SpectrumPlotParams& oSpectrum : m_oSpectrumList) {
        nAxis = oSpectrum.Axis;
        const SSD_SpectrumCtrl sCtrl = oSpectrum.getCurCtrl();
        if (!sCtrl.bSelected)
            continue;
        ++nSelected;
        bAllCompatible = bAllCompatible && oSpectrum.isCompatible(m_oKeyPairList);
        const VTNT::Vector<double> vX = oSpectrum.getXAxis();
        VTNT::Vector<double> vY = oSpectrum.getSpectrumData();
        // Scales a copy to a peak of 1, leaving the stored spectrum alone: 2, 8, 4 is drawn as
        // 0.25, 1, 0.5.
        if (m_pNormalizedCkb->isChecked() && vY.size() > 0) {
            double dMax = vY[0];
            for (int i = 1; i < vY.size(); ++i)
                dMax = std::max(dMax, vY[i]);
            // A spectrum without a positive peak is drawn as it is.
            if (dMax > 0.0)
                for (int i = 0; i < vY.size(); ++i)
                    vY[i] /= dMax;
        }
        // A selected spectrum without points draws nothing, yet has already been counted in
        // `nSelected`.
        if (oSpectrum.Points.isEmpty())
            continue;
        std::vector<double> x(static_cast<std::size_t>(vX.size()));
        std::vector<double> y(static_cast<std::size_t>(vY.size()));
        for (int i = 0; i < vX.size(); ++i)
            x[static_cast<std::size_t>(i)] = vX[i];
        for (int i = 0; i < vY.size(); ++i)
            y[static_cast<std::size_t>(i)] = vY[i];
        // The length passed is the number of points, so both arrays must hold at least that many
        // values.
        m_pSpectrumPlot->addDataLine(sCtrl.strName, x.data(), y.data(), static_cast<quint64>(oSpectrum.Points.size()));
        DISPLAY_SETTINGS sSettings;
        sSettings.m_oLineColor = QColor(sCtrl.strColor);
        m_pSpectrumPlot->setDisplaySettings(sCtrl.strName, sSettings);
    }
    bool bEnable = bAllCompatible;
    if (m_bMultiSelection)
        bEnable = bEnable && (m_pAppendChk->isHidden() ? nSelected >= 2 : nSelected >= 1);
    else
        bEnable = bEnable && nSelected == 1;
    m_pNextBtn->setEnabled(bEnable);
    if (nAxis == SD_AXIS_TIME)
        m_pSpectrumPlot->setXAxisTitle(tr("Time Point [s]"));
    else if (nAxis == SD_AXIS_EXCITATION)
        m_pSpectrumPlot->setXAxisTitle(tr("Excitation Wavelength [nm]"));
    else
        m_pSpectrumPlot->setXAxisTitle(tr("Emission Wavelength [nm]"));
    m_pSpectrumPlot->setLegendHidden(!m_pLegendCkb->isChecked());
    if (m_pSpectrumPlot->isVisible())
        m_pSpectrumPlot->plotData();
}

void SpUnmixSpectrumLibraryWnd::onToggleShowLegendCheckBox()
{
    m_pSpectrumPlot->setLegendHidden(!m_pLegendCkb->isChecked());
    m_pSpectrumPlot->plotData();
}

// Returns copies of the ticked spectra that hold valid data, in row order.
QList<SpectrumPlotParams> SpUnmixSpectrumLibraryWnd::getSpectrumList()
{
    QList<SpectrumPlotParams> lstOut;
    for (const SpectrumPlotParams& oShown : qAsConst(m_oSpectrumList)) {
        SpectrumPlotParams oCopy = oShown;
        // Called for its effect on `Ctrl`, which is read in the next statement; the return value
        // is not needed.
        oCopy.getCurCtrl();
        if (!oCopy.Ctrl.bSelected || !oCopy.hasValidSpectrum())
            continue;
        // Detaches the copy from its row, which is deleted when another library loads or the
        // window goes away.
        oCopy.setCtrlRef(nullptr, false);
        lstOut.append(oCopy);
    }
    return lstOut;
}

// Ticks exactly the rows whose current name is in the list and unticks the rest. Blocking the
// buttons' signals gives one redraw at the end instead of one per changed row.
void SpUnmixSpectrumLibraryWnd::setChosenSpectra(const QStringList& lstNames)
{
    for (SpumVyreSpectrumCtrl* pRow : qAsConst(m_oRowCtrlList)) {
        const QSignalBlocker oBlock(pRow->m_pSelectButton);
        pRow->m_pSelectButton->setChecked(lstNames.contains(pRow->getCurCtrl().strName));
    }
    updateSpectrumPlot();
}

void SpUnmixSpectrumLibraryWnd::onClickNext()
{
    // A modal window ends with the result (done() emits finished(1) once); one that is not
    // modal only reports it.
    if (isModal())
        done(1);
    else
        emit finished(1);
}

void SpUnmixSpectrumLibraryWnd::onClickCancel()
{
    // Reset first, so whoever handles `finished(0)` already finds the batch status off.
    CHXUtilityFns::setSpumBatchStatus(false);
    if (!isModal()) {
        emit finished(0);
        return;
    }
    // Keeps a close event that arrives during `done` from cancelling a second time.
    m_bClosing = true;
    done(0);
    m_bClosing = false;
}

// Escape takes the same path as the Close button, so the batch status is reset here too.
void SpUnmixSpectrumLibraryWnd::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Escape)
        onClickCancel();
}

// Closing by the window frame counts as cancelling, unless a cancel is already under way.
void SpUnmixSpectrumLibraryWnd::closeEvent(QCloseEvent* pEvent)
{
    if (!m_bClosing)
        onClickCancel();
    pEvent->accept();
}
