/*
 * Drives the browser window: it lists BTOM and QTOM sequences, shows the saved results of the
 * chosen one and loads the selected results into the 3D view. Choosing a sequence sets
 * m_strSequenceID and m_iResultType (0 for BTOM, 1 for QTOM), and the load path reads these
 * members rather than arguments, so they must not change while a load runs. loadSelectedResults
 * calls loadAnalysisResult once per name; that finds the file, readAndLoad reads it, loadRecord
 * adds the record to the view, and applyQuantification then rescales the copy the view holds. The
 * view keeps the loaded records, while the window keeps sequence lists, folders and result keys.
 * updateUIControls follows changes to either side and brings the buttons and combo boxes in step.
 */
#include "window/CLongitudinalStudyBrowserWnd.h"

#include "window/CLongitudinalStudyBrowserView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/views/HXSImageExporter.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxmeshvolume/mesh/mesh.h"
#include "hxmeshvolume/mesh/mesh_utils.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/camera/HXCameraChoices.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/results/CHXResultIndex.h"
#include "hxtoolkit/process/EventServing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The exact texts matter in several places: they head each sequence list as entry 0, prefix the
// rows of the sequence widget and name the kind to the result reader.
const QString kBTOM = QStringLiteral("BTOM");
const QString kQTOM = QStringLiteral("QTOM");

/// Restores the flag to false however the load ends.
struct SLoadingGuard {
    // The guard holds a reference, so the flag has to outlive it; here it is a member of the
    // window.
    explicit SLoadingGuard(bool& b) : m_b(b) { m_b = true; }
    ~SLoadingGuard() { m_b = false; }
    bool& m_b;
};

/// The wait cursor over one load; released once, at the latest when the load returns.
class CLoadCursor {
public:
    // Each set must be matched by one restore, which the flag m_bOn keeps count of.
    CLoadCursor() { CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor)); }
    ~CLoadCursor() { restore(); }
    // A copy would carry its own m_bOn and restore the cursor a second time.
    CLoadCursor(const CLoadCursor&) = delete;
    CLoadCursor& operator=(const CLoadCursor&) = delete;
    // Can be called repeatedly: the first call gives the cursor back and clears the flag, so the
    // destructor does nothing after a failure path has already restored it before its message box.
    void restore()
    {
        if (m_bOn)
            CHXUtilityFns::restoreCursor();
        m_bOn = false;
    }

private:
    bool m_bOn = true;
};

/// The progress thread of one read: started on request, always stopped before it is destroyed.
class CLoadProgress {
public:
    void start(const QString& strMessage)
    {
        // The thread object is made only here, so a load that fails before its read never has one.
        m_pThread.reset(new CAutoProgressUpdate(strMessage));
        m_pThread->start(QThread::InheritPriority);
    }
    void stop()
    {
        // Null until start() has run, which lets the failure path call this at any point of a
        // load. The object is kept after the stop and is deleted only with the holder.
        if (m_pThread)
            m_pThread->stop();
    }
    ~CLoadProgress() { stop(); }

private:
    // Members are destroyed after the destructor's body, so the stop() there comes before the
    // thread object is deleted.
    std::unique_ptr<CAutoProgressUpdate> m_pThread;
};

/// Progress step \a nStep of the 15 of a load.
void loadProgress(const QString& strMessage, int nStep)
{
    // The total of 15 is the same one loadAnalysisResult gives to startLongProcess; change both
    // together.
    CHXProcess::setProcessMessage(strMessage, nStep, 15, nullptr);
}

} // namespace

/// How a read of the window tells its steps: progress on the status line, entries in the activity
/// log, hints through the window, and the map names into the window's table of the result.
class CLongitudinalStudyBrowserWnd::CBrowserReadReport : public HXLongStudy::CResultReadReport {
public:
    // Without a key and kind the report still passes on progress, log entries and hints, but
    // mapNamesRead stores nothing. loadAnalysisResult uses that form for its index lookups,
    // readAndLoad the full one.
    explicit CBrowserReadReport(CLongitudinalStudyBrowserWnd& oWindow, QString strKey = QString(), int nKind = -1)
        : m_oWindow(oWindow), m_strKey(std::move(strKey)), m_nKind(nKind)
    {
    }
    void progress(const QString& strText, int nStep) override { loadProgress(strText, nStep); }
    void log(const QString& strText, long nLevel) override { postLogEntry(strText, nLevel); }
    void hint(const QString& strText) override { m_oWindow.setStatusHint(strText); }
    void mapNamesRead(const QStringList& lstNames) override
    {
        // The key is the sequence ID followed by the result name, the same form as the
        // loaded-result keys. The table is filled during the read, before loadAnalysisResult asks
        // for the wavelength combo to be updated.
        if (m_nKind == 0)
            m_oWindow.m_oBTOMWavelengths.insert(m_strKey, lstNames);
        else if (m_nKind == 1)
            m_oWindow.m_oQTOMImageSources.insert(m_strKey, lstNames);
    }
    QString analysisName() const override { return m_oWindow.m_strAnalysisType; }

private:
    // Not owned; each report is a local of one load call and ends before the window can.
    CLongitudinalStudyBrowserWnd& m_oWindow;
    QString m_strKey;
    int m_nKind;
};

CLongitudinalStudyBrowserWnd::CLongitudinalStudyBrowserWnd(QWidget* pParent)
    : CHXSBasePalette(pParent, "", false, Qt::WindowFlags())
{
    // Resources compiled into a library may not be registered by themselves, so this asks for it
    // before the form and the icons need them.
    Q_INIT_RESOURCE(hxlongstudy);
    // Creates the widgets that init() connects and fills, so it has to come first.
    m_oUi.setupUi(this);
    m_oUi.m_p3DBrowserTabWidget->tabBar()->setStyleSheet(HXSGlobalConstants::g_strTabStyleSheet);
    init();
}

CLongitudinalStudyBrowserWnd::~CLongitudinalStudyBrowserWnd()
{
    // View and plot are children of frames in the form, yet are deleted here ahead of them. Qt
    // takes a deleted child off its parent's list, so the frames do not delete them again.
    delete m_pView;
    m_pView = nullptr;
    delete m_pPlot;
    m_pPlot = nullptr;
}

void CLongitudinalStudyBrowserWnd::init()
{
    // Builds what the form does not contain, connects the signals and sets the starting values.
    // The order matters: some controls are set after their slots are connected, so those slots
    // already run in here and need the view to exist.
    Ui_LongitudinalStudyBrowserDlg& u = m_oUi;
    m_pViewLayout = new QGridLayout(u.m_pResultViewFrame);
    m_pViewLayout->setContentsMargins(0, 0, 0, 0);
    m_pView = new CLongitudinalStudyBrowserView(u.m_pResultViewFrame);
    m_pView->setMinimumSize(200, 150);
    m_pViewLayout->addWidget(m_pView, 0, 0);

    m_pClearMenu = new QMenu(this);
    m_pClearMenu->addAction(QStringLiteral("Selected Result"));
    m_pClearMenu->addAction(QStringLiteral("All Results"));
    u.m_pClear3DViewButton->setMenu(m_pClearMenu);
    m_pContextMenu = new QMenu(this);
    m_pRemoveAction = m_pContextMenu->addAction(QStringLiteral("Remove"));
    u.m_pSequenceNameLW->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(u.m_pSequenceNameLW, SIGNAL(customContextMenuRequested(const QPoint&)), this, SLOT(onMouseClicked(QPoint const&)));
    connect(m_pRemoveAction, SIGNAL(triggered()), this, SLOT(onClickRemoveAction()));
    // These connects match by text at run time. The spelling of the signal must equal the view's
    // declaration letter for letter; a mismatch compiles and merely prints a warning.
    connect(m_pView, SIGNAL(upadteAnlysisParameters(QString, QString)), this,
            SLOT(onSignalUpdateAnlaysisParameters(QString, QString)));
    connect(m_pView, SIGNAL(updateWavelengthCombo(QString, QString)), this, SLOT(onSignalUpdateWavelengthCB(QString, QString)));
    connect(u.m_pDisplaySurfaceGB, SIGNAL(toggled(bool)), m_pView, SLOT(onStateChangeDisplaySurfaceCB(bool)));
    connect(u.m_pDisplayPhotonDensityMap, SIGNAL(stateChanged(int)), m_pView, SLOT(onStateChangePhotonDensityMapCB(int)));
    connect(u.m_pDisplayVoxelsGB, SIGNAL(toggled(bool)), m_pView, SLOT(onStateChangeDisplayVoxels(bool)));
    connect(m_pView, SIGNAL(updatePlotTab()), this, SLOT(onSignalUpdatePlotTab()));
    connect(u.m_pSequenceNameLW, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(onClickSequenceNameWidgetItem(QListWidgetItem*)));
    connect(u.m_pResultWidget, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(onClickResultWidgetItem(QListWidgetItem*)));
    connect(u.m_pResultWidget, SIGNAL(itemSelectionChanged()), this, SLOT(onItemSelectionWidgetItem()));
    connect(u.m_pLoadButton, SIGNAL(clicked()), this, SLOT(onClickLoadButton()));
    connect(m_pClearMenu, SIGNAL(triggered(QAction*)), this, SLOT(onClickClearButton(QAction*)));
    connect(m_pClearMenu, SIGNAL(aboutToShow()), this, SLOT(aboutToShowClearMenu()));
    connect(u.m_pSourceColorTableSlider, SIGNAL(spanChanged(int, int)), this, SLOT(sourceColorspanSliderChanged(int, int)));
    connect(u.m_pReverseColorMapCheck, SIGNAL(clicked()), this, SLOT(onClickReverseCheckBox()));
    connect(u.m_pLogarithmicScaleCheck, SIGNAL(clicked()), this, SLOT(onClickLogrithmicScaleCheckBox()));
    connect(u.m_pOpenButton, SIGNAL(clicked()), this, SLOT(onClickOpenButton()));
    connect(u.m_pMIPCheck, SIGNAL(stateChanged(int)), this, SLOT(onCheckMIP(int)));
    connect(u.m_pColorBarMinSpinbox, SIGNAL(valueChanged(double)), this, SLOT(onColorBarSpinBoxMinValueChanged(double)));
    connect(u.m_pColorBarMaxSpinbox, SIGNAL(valueChanged(double)), this, SLOT(onColorBarSpinBoxMaxValueChanged(double)));
    connect(u.m_pColorBarMinMaxSlider, SIGNAL(upperValueChanged(int)), this, SLOT(onColorBarSliderUpperValueChanged(int)));
    connect(u.m_pColorBarMinMaxSlider, SIGNAL(lowerValueChanged(int)), this, SLOT(onColorBarSliderLowerValueChanged(int)));
    connect(u.m_pResetColorBarMaxMinButton, SIGNAL(clicked()), this, SLOT(onClickResetColorBarMaxMinButton()));

    auto* pPaletteLayout = new QVBoxLayout(u.m_pGLPalettePixmapFrame);
    pPaletteLayout->setContentsMargins(0, 0, 0, 0);
    pPaletteLayout->setSpacing(0);
    m_pPalettePixmapView = new CHXSPalettePixmapView(u.m_pGLPalettePixmapFrame);
    pPaletteLayout->addWidget(m_pPalettePixmapView, 1);

    setObjectName(QStringLiteral("Longitudinal Study"));

    connect(u.m_pColorTableCB, SIGNAL(currentIndexChanged(int)), this, SLOT(onChangeColorTableCB(int)));
    // Adding items to an empty combo box selects the first one by itself. With signals blocked,
    // filling it does not reach onChangeColorTableCB.
    u.m_pColorTableCB->blockSignals(true);
    u.m_pColorTableCB->clear();
    u.m_pColorTableCB->addItems(HXLongStudy::volumeColorTableNames());
    // Back to no selection, so that the choice of index 9 below is a real change and calls the
    // slot once, with the list complete.
    u.m_pColorTableCB->setCurrentIndex(-1);
    u.m_pColorTableCB->blockSignals(false);
    u.m_pColorTableCB->setCurrentIndex(9);

    u.m_pThumWheel->setMinimumSize(200, 20);
    u.m_pThumWheel->setOrientation(Qt::Horizontal);
    u.m_pThumWheel->setRange(0, 360);
    u.m_pThumWheel->setValue(0);
    // Turning past 360 continues at 0, so the wheel has no end stop.
    u.m_pThumWheel->setWrapsAround(true);

    // Slider and spin box drive each other. Moving the slider to 70 calls the opacity slot and
    // sets the spin box, which calls the slot again and sets the slider to 70; that is no change,
    // so no further signal follows and the loop ends.
    connect(u.m_pOpacitySlider, SIGNAL(valueChanged(int)), this, SLOT(onOpacitySliderChanged(int)));
    connect(u.m_pOpacitySpinBox, SIGNAL(valueChanged(int)), this, SLOT(onOpacitySliderChanged(int)));
    connect(u.m_pOpacitySlider, SIGNAL(valueChanged(int)), u.m_pOpacitySpinBox, SLOT(setValue(int)));
    connect(u.m_pOpacitySpinBox, SIGNAL(valueChanged(int)), u.m_pOpacitySlider, SLOT(setValue(int)));
    connect(u.m_pExportButton, SIGNAL(clicked()), this, SLOT(onClickExportButton()));
    connect(u.m_pCopyToClipboardButton, SIGNAL(clicked()), this, SLOT(onClickCopyGraphics()));
    connect(u.m_pThumWheel, SIGNAL(valueChanged(int)), this, SLOT(onChangeThumbwheelValue(int)));
    connect(u.m_pSelectVoxelButton, SIGNAL(toggled(bool)), this, SLOT(onClickSelectVoxelBtn(bool)));
    u.m_pSelectVoxelButton->setCheckable(true);
    u.m_pSelectVoxelButton->setChecked(false);
    // The slot is already connected, so onCheckMIP runs here if the form left the box unchecked.
    u.m_pMIPCheck->setChecked(true);

    for (QAbstractSlider* p : {static_cast<QAbstractSlider*>(u.m_pOpacitySlider)}) {
        // Set silently: 50 percent equals the view's own starting opacity of 0.5, so there is
        // nothing to tell it.
        const bool b = p->blockSignals(true);
        p->setRange(0, 100);
        p->setValue(50);
        p->blockSignals(b);
    }
    {
        const bool b = u.m_pOpacitySpinBox->blockSignals(true);
        u.m_pOpacitySpinBox->setRange(0, 100);
        u.m_pOpacitySpinBox->setValue(50);
        u.m_pOpacitySpinBox->blockSignals(b);
    }
    connect(u.m_pWaveLengthCB, SIGNAL(currentIndexChanged(const QString&)), this, SLOT(onChangeWavelengthCB(QString const&)));
    u.m_pWaveLengthCB->setEnabled(false);

    m_pPlotLayout = new QGridLayout(u.m_pPlotViewFrame);
    m_pPlotLayout->setContentsMargins(0, 0, 0, 0);
    m_pPlot = new CHXSXYPlot(u.m_pPlotViewFrame);
    m_pPlotLayout->addWidget(m_pPlot, 0, 0);
    m_sPlotDisplaySettings.m_oLineColor = QColor(Qt::blue);
    m_sPlotDisplaySettings.m_nDisplayMode = 2;
    m_sPlotDisplaySettings.m_sPointProperties.m_oPointColor = QColor(Qt::red);
    m_sPlotDisplaySettings.m_sPointProperties.m_bUsePointColor = true;

    // Index 0 is the entry loadAnalysisResult switches to from the second loaded result on; keep
    // Quantification first or change the index there.
    u.m_pPlotSelectCB->addItems({QStringLiteral("Quantification"), QStringLiteral("Reduced Chi-Squared"),
                                 QStringLiteral("Voxel Size")});
    // The order follows the result types, 0 for BTOM and 1 for QTOM.
    u.m_pAnalysisSelectCB->addItems({kBTOM, kQTOM});
    // activated is sent for a choice by the user, not for setCurrentIndex. Code that changes the
    // entry has to call the slot itself, as loadAnalysisResult does.
    connect(u.m_pPlotSelectCB, SIGNAL(activated(int)), this, SLOT(onActivatePlotSelectCB(int)));
    connect(u.m_pAnalysisSelectCB, SIGNAL(activated(int)), this, SLOT(onActivateAnalysisSelectCB(int)));

    u.m_pSelectVoxelButton->setEnabled(false);
    const QFont oFont = getMACDefaultFont();
    u.m_pDisplayVoxelsGB->setFont(oFont);
    u.m_pDisplaySurfaceGB->setFont(oFont);
    setFont(oFont);
    setWindowFlags(Qt::WindowFlags());
    connect(u.m_p3DBrowserTabWidget, SIGNAL(currentChanged(int)), this, SLOT(onTabChanged(int)));

    // The status line names what could not be loaded.
    m_pStatusLabel = new QLabel(this);
    m_pStatusLabel->setObjectName(QStringLiteral("m_pStatusLabel"));
    u.gridLayout_7->addWidget(m_pStatusLabel, 4, 0, 1, 2);

    m_fColorBarBTOMMin = m_fColorBarBTOMMax = m_fColorBarQTOMMin = m_fColorBarQTOMMax = -1.0f;
    // Needs the view and the controls made above, since it reads the loaded results and the
    // selection.
    updateUIControls();
    m_pCurrentResultItem = nullptr;
    m_bSelectVoxelMode = false;
    connect(CHXPreference::getSignalHandler(), SIGNAL(updatePreferenceSetting()), this, SLOT(updateUserPreferences()));
    // Called once by hand, because the signal connected above comes only with a later change of
    // the preferences.
    updateUserPreferences();
    m_bLoading = false;
}

// ---- Small helpers ---------------------------------------------------------------------------

QString CLongitudinalStudyBrowserWnd::statusText() const
{
    return m_pStatusLabel->text();
}

void CLongitudinalStudyBrowserWnd::showStatus(const QString& strText)
{
    // An empty text clears the line and leaves no log entry; other texts are also logged.
    // loadSelectedResults sets the label directly where a second entry is not wanted.
    m_pStatusLabel->setText(strText);
    if (!strText.isEmpty())
        postLogEntry(strText, 2);
}

QString CLongitudinalStudyBrowserWnd::sequenceFolder(const QString& strSequenceID) const
{
    // An open sequence tells its own path, which takes precedence over the remembered one. The
    // result ends in a slash and is empty for an unknown sequence, so callers test for that.
    if (CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strSequenceID)) {
        QString strPath = pSequence->getSequenceInfoPath();
        const QFileInfo oInfo(strPath);
        // The path may name the record file itself: an existing /data/S1/SequenceInfo.txt becomes
        // /data/S1/.
        if (oInfo.isFile())
            strPath = oInfo.absolutePath();
        return strPath.endsWith(QLatin1Char('/')) ? strPath : strPath + QLatin1Char('/');
    }
    // Reached for sequences that are not open, such as those found by openFolder or closed since;
    // value() gives a null string if the ID was never remembered.
    return m_oSequencePaths.value(strSequenceID);
}

// ---- Controls --------------------------------------------------------------------------------

void CLongitudinalStudyBrowserWnd::updateUIControls()
{
    // Derives the enabled state of the controls from the sequence lists, the loaded results and
    // the selection, so it can be called after a change to any of them.
    Ui_LongitudinalStudyBrowserDlg& u = m_oUi;
    // Entry 0 of each list is its kind, not a sequence, so a size of 1 still means no sequence.
    // With none of either kind all of these controls go off and the rest is skipped.
    if (m_oBTOMSequenceList.size() <= 1 && m_oQTOMSequenceList.size() <= 1) {
        u.m_pLoadButton->setEnabled(false);
        u.m_pClear3DViewButton->setEnabled(false);
        u.m_pPlotSelectCB->setEnabled(false);
        // Unchecking sends toggled, which tells onClickSelectVoxelBtn that the mode ends.
        // Disabling alone would leave the button pressed with no way for the user to release it.
        u.m_pSelectVoxelButton->setChecked(false);
        u.m_pSelectVoxelButton->setEnabled(false);
        u.m_pWaveLengthCB->setEnabled(false);
        return;
    }
    if (!m_pView->getLoadedResult().isEmpty()) {
        u.m_pClear3DViewButton->setEnabled(true);
        u.m_pPlotSelectCB->setEnabled(true);
        u.m_pSelectVoxelButton->setEnabled(true);
    } else {
        u.m_pClear3DViewButton->setEnabled(false);
        u.m_pWaveLengthCB->setEnabled(false);
        u.m_pPlotSelectCB->setEnabled(false);
        u.m_pSelectVoxelButton->setChecked(false);
        u.m_pSelectVoxelButton->setEnabled(false);
    }
    u.m_pLoadButton->setEnabled(!u.m_pResultWidget->selectedItems().isEmpty());
    // Presetting the combo below is not a choice by the user, so its signals are held back and the
    // earlier blocking state is put back afterwards.
    const bool b = u.m_pAnalysisSelectCB->blockSignals(true);
    u.m_pAnalysisSelectCB->setEnabled(false);
    bool bHasB = false, bHasQ = false;
    // Looks at the records themselves rather than the loaded keys, because only the records carry
    // the result type.
    for (const sAnalysisBase& o : m_pView->getAnalysisParams()) {
        bHasB = bHasB || o.m_nResultType == 0;
        bHasQ = bHasQ || o.m_nResultType == 1;
    }
    // While the chosen kind has no record in the view, the colour controls return to that kind's
    // starting state: MIP off and table 1 for QTOM or 2 for BTOM. Signals are not blocked here, so
    // a real change also runs the connected slots.
    if (m_iResultType == 1 && !bHasQ) {
        u.m_pMIPCheck->setChecked(false);
        u.m_pColorTableCB->setCurrentIndex(1);
    } else if (m_iResultType == 0 && !bHasB) {
        u.m_pMIPCheck->setChecked(false);
        u.m_pColorTableCB->setCurrentIndex(2);
    }
    // The choice is open only when both kinds are loaded. With one kind the box is preset to it
    // and stays disabled; with none it stays disabled as it was.
    if (bHasB && bHasQ)
        u.m_pAnalysisSelectCB->setEnabled(true);
    else if (bHasB)
        updateComboWidget(u.m_pAnalysisSelectCB, kBTOM);
    else if (bHasQ)
        updateComboWidget(u.m_pAnalysisSelectCB, kQTOM);
    u.m_pAnalysisSelectCB->blockSignals(b);
    updateColorPaletteForCurrentTab();
    UpdateSlider(false);
}

void CLongitudinalStudyBrowserWnd::updateUserPreferences()
{
    onClickReverseCheckBox();
    m_pView->update();
}

// ---- Sequence lists --------------------------------------------------------------------------

void CLongitudinalStudyBrowserWnd::updateSequenceNameList(QString)
{
    // Rebuilds the whole widget from both lists, BTOM rows first; the argument is not used. The
    // rebuild also chooses the first row, which changes the current sequence and result type.
    Ui_LongitudinalStudyBrowserDlg& u = m_oUi;
    u.m_pSequenceNameLW->clear();
    resize(width() + 1, height());
    resize(width() - 1, height());
    auto add = [&](const QStringList& lst, const QString& strIcon, const QString& strKind) {
        // Starts at 1 to pass over the kind at entry 0: the list BTOM, S1, S2 gives the rows "BTOM
        // S1" and "BTOM S2".
        for (int i = 1; i < lst.size(); ++i) {
            // onClickSequenceNameWidgetItem takes kind and ID back out of this text, so the prefix
            // and its blank must stay the same in both places.
            u.m_pSequenceNameLW->addItem(new QListWidgetItem(QIcon(strIcon), strKind + QLatin1Char(' ') + lst.at(i)));
            // True just once per rebuild, after the first row. With no BTOM sequence this is the
            // first QTOM row.
            if (u.m_pSequenceNameLW->count() == 1) {
                onClickSequenceNameWidgetItem(u.m_pSequenceNameLW->item(0));
                // The handler has just filled the result list; it is emptied again, so names
                // appear only after a sequence is clicked or selected. m_oSavedResultNames keeps
                // them.
                u.m_pResultWidget->clear();
            }
        }
    };
    add(m_oBTOMSequenceList, QStringLiteral(":/Resource/luminescent_icon.xpm"), kBTOM);
    add(m_oQTOMSequenceList, QStringLiteral(":/Resource/fluorescent_icon.xpm"), kQTOM);
    if (m_oBTOMSequenceList.size() > 1 || m_oQTOMSequenceList.size() > 1) {
        u.m_pDisplaySurfaceGB->setEnabled(true);
    } else {
        // Without sequences of either kind there is nothing to browse: the view and the plot are
        // emptied and the window hides itself.
        m_pView->clear3DView();
        m_pPlot->clear();
        u.m_pDisplayVoxelsGB->setEnabled(false);
        u.m_pDisplaySurfaceGB->setEnabled(false);
        u.m_pSelectVoxelButton->setChecked(false);
        u.m_pSelectVoxelButton->setEnabled(false);
        hide();
    }
}

void CLongitudinalStudyBrowserWnd::updateSequenceNameList(QList<QString>& lstSequences)
{
    if (lstSequences.isEmpty())
        return;
    // The first entry tells which kind the list is for. A list with another heading is ignored,
    // and the list of the other kind is left alone.
    if (lstSequences.first() == kBTOM) {
        m_oBTOMSequenceList = lstSequences;
        m_oBTOMRelistSequences = lstSequences;
    } else if (lstSequences.first() == kQTOM) {
        m_oQTOMSequenceList = lstSequences;
        m_oQTOMRelistSequences = lstSequences;
    } else {
        return;
    }
    updateSequenceNameList();
}

void CLongitudinalStudyBrowserWnd::listSequence(const QString& strID, const QString& strFolder, const QString& strKind)
{
    // Kinds other than exactly BTOM go to the QTOM list, so the caller has to pass a valid one.
    // The list must already hold its heading, or the ID would land at entry 0, which is never
    // shown.
    QStringList& lst = strKind == kBTOM ? m_oBTOMSequenceList : m_oQTOMSequenceList;
    QStringList& lstRelist = strKind == kBTOM ? m_oBTOMRelistSequences : m_oQTOMRelistSequences;
    // The first folder known for an ID is kept, and it is stored even if the sequence is already
    // listed. The closing slash gives it the form sequenceFolder returns.
    if (!strFolder.isEmpty() && !m_oSequencePaths.contains(strID))
        m_oSequencePaths.insert(strID, strFolder.endsWith(QLatin1Char('/')) ? strFolder : strFolder + QLatin1Char('/'));
    // A second listing adds no row and causes no rebuild, so the current choice survives it.
    if (lst.contains(strID))
        return;
    lst.append(strID);
    updateSequenceNameList();
    // Merges the whole list and not just the new ID, so that entries missing from the relist list
    // are caught up as well.
    for (const QString& s : lst)
        if (!lstRelist.contains(s))
            lstRelist.append(s);
}

bool CLongitudinalStudyBrowserWnd::addSequence(const QString& strID, const QString& strFolder, const QString& strKind)
{
    // The comparison is exact, so "btom" is refused. A sequence that is already listed still gives
    // true.
    if (strKind != kBTOM && strKind != kQTOM)
        return false;
    // A sequence that comes back no longer counts as closed; otherwise onSequenceRemoved would
    // ignore its next removal.
    m_oClosedSequences.removeAll(strID);
    listSequence(strID, strFolder, strKind);
    updateUIControls();
    return true;
}

void CLongitudinalStudyBrowserWnd::openFolder(const QString& strFolder)
{
    // The folder becomes the starting place of the file dialog as well.
    m_strStartFolder = strFolder;
    const QList<HXLongStudy::SSequenceEntry> lstFound = HXLongStudy::sequencesWithResults(strFolder);
    // A sequence with results of both kinds gets one row for each.
    for (const HXLongStudy::SSequenceEntry& oEntry : lstFound)
        for (const QString& strKind : oEntry.lstKinds)
            listSequence(oEntry.strSequenceID, oEntry.strPath, strKind);
    showStatus(lstFound.isEmpty() ? QStringLiteral("The folder holds no sequence with analysis results to load")
                                  : QString());
    updateUIControls();
}

void CLongitudinalStudyBrowserWnd::onSequenceAdded(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    const QString strID = pSequence->getSequenceID();
    m_oClosedSequences.removeAll(strID);
    // Only sequences from a 3D acquisition are listed. Luminescent ones go to BTOM; fluorescent
    // ones go to QTOM if they are trans-illuminated and not an overview result. The two tests are
    // separate, so one sequence can be listed under both kinds.
    const bool b3D = pSequence->isSLASequence() || pSequence->isCTSequence(false);
    const QString strFolder = sequenceFolder(strID);
    if (b3D && pSequence->isLuminescentSequence())
        listSequence(strID, strFolder, kBTOM);
    if (b3D && pSequence->isFluorescentSequence() && pSequence->isTransIlluminationSequence()
        && !pSequence->isTransIllumOverviewResultSequence())
        listSequence(strID, strFolder, kQTOM);
}

void CLongitudinalStudyBrowserWnd::onSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    const QString strID = pSequence->getSequenceID();
    // A repeated removal is ignored until onSequenceAdded or addSequence takes the ID off the
    // closed list.
    if (m_oClosedSequences.contains(strID))
        return;
    // The sequence keeps its row, because its results can still be read through the remembered
    // folder; it is only marked as closed and taken off the relist lists.
    if (m_oBTOMSequenceList.contains(strID))
        m_oClosedSequences.append(strID);
    m_oBTOMRelistSequences.removeAll(strID);
    // The second test keeps an ID that is in both lists from being entered twice.
    if (m_oQTOMSequenceList.contains(strID) && !m_oClosedSequences.contains(strID))
        m_oClosedSequences.append(strID);
    m_oQTOMRelistSequences.removeAll(strID);
}

void CLongitudinalStudyBrowserWnd::onDatasetChanged(CHXSDataset*)
{
    // The browser lists sequences with results; the active dataset does not concern it.
}

void CLongitudinalStudyBrowserWnd::onSequenceChanged(CHXSSequenceDataset*)
{
    // The plug-in keeps the sequence lists; the active sequence does not change the window.
}

void CLongitudinalStudyBrowserWnd::onDatasetRemoved(CHXSDataset*)
{
    // Loaded results are copies: a dataset going away leaves them in the view.
}

void CLongitudinalStudyBrowserWnd::onInitialUpdate()
{
    // Brings back entries that only the relist lists hold. They go to the end in their old order,
    // and existing entries are not doubled.
    for (const QString& s : m_oBTOMRelistSequences)
        if (!m_oBTOMSequenceList.contains(s))
            m_oBTOMSequenceList.append(s);
    for (const QString& s : m_oQTOMRelistSequences)
        if (!m_oQTOMSequenceList.contains(s))
            m_oQTOMSequenceList.append(s);
    updateSequenceNameList();
}

void CLongitudinalStudyBrowserWnd::onClickSequenceNameWidgetItem(QListWidgetItem* pItem)
{
    // Splits the row text into kind and ID: "BTOM S1" sets result type 0 and sequence S1. These
    // members then steer the result list and later loads.
    if (!pItem)
        return;
    QString strText = pItem->text();
    QString strKind;
    if (strText.contains(QStringLiteral("BTOM "))) {
        strKind = kBTOM;
        m_iResultType = 0;
        strText.remove(QStringLiteral("BTOM "));
        m_strSequenceID = strText.trimmed();
    }
    if (strText.contains(QStringLiteral("QTOM "))) {
        strKind = kQTOM;
        m_iResultType = 1;
        strText.remove(QStringLiteral("QTOM "));
        m_strSequenceID = strText.trimmed();
    }
    // A row without either prefix leaves the previous sequence in place but gives an empty kind,
    // for which updateSavedResult shows an empty list.
    if (!m_strSequenceID.isNull())
        updateSavedResult(m_strSequenceID, strKind);
    updateUIControls();
}

void CLongitudinalStudyBrowserWnd::selectKindSequence(QListWidgetItem* pItem, int nType)
{
    if (!pItem)
        return;
    m_iResultType = nType;
    // Unlike the rows of the combined list, the text here is taken as the bare ID, without a kind
    // in front.
    m_strSequenceID = pItem->text();
    updateSavedResult(m_strSequenceID, nType == 0 ? kBTOM : kQTOM);
    updateUIControls();
}

void CLongitudinalStudyBrowserWnd::onClickBTOMSeqListWidgetItem(QListWidgetItem* pItem)
{
    selectKindSequence(pItem, 0);
}

void CLongitudinalStudyBrowserWnd::onClickQTOMSeqListWidgetItem(QListWidgetItem* pItem)
{
    selectKindSequence(pItem, 1);
}

void CLongitudinalStudyBrowserWnd::onSlectionChange()
{
    if (!m_oUi.m_pLoadButton->isEnabled())
        m_oUi.m_pLoadButton->setEnabled(true);
}

void CLongitudinalStudyBrowserWnd::selectSequence(int nRow)
{
    QListWidget* pList = m_oUi.m_pSequenceNameLW;
    if (nRow < 0 || nRow >= pList->count())
        return;
    pList->setCurrentRow(nRow);
    // Setting the current row does not send itemClicked, so the handler is called directly.
    onClickSequenceNameWidgetItem(pList->item(nRow));
}

void CLongitudinalStudyBrowserWnd::onClickOpenButton()
{
    // The browse path from the settings is asked for only until a folder has been remembered, by
    // this window's dialog or by openFolder.
    if (m_strStartFolder.isNull())
        if (CHXSSettings* pSettings = CHXPreference::getSettings())
            m_strStartFolder = pSettings->getBrowsePath();
    const QString strFile = CHXSFileDialog::getOpenFileNameRaw(QApplication::activeWindow(), QStringLiteral("Choose a file to open"),
                                                            m_strStartFolder, QStringLiteral("Helvix Files(Sequence*.txt)"));
    if (strFile.isEmpty())
        return;
    openSequenceRecord(strFile);
}

void CLongitudinalStudyBrowserWnd::openSequenceRecord(const QString& strRecordPath)
{
    // Lists the sequence a record file belongs to. Its kind comes from the record or from the
    // index files in the XML folder beside it; a record without a sequence ID ends the call
    // without a message.
    const QFileInfo oInfo(strRecordPath);
    if (!oInfo.isFile() || !oInfo.isReadable()) {
        CHXSErrorHandler::errorMessage(this, tag_estatus(65), QString());
        return;
    }
    m_strStartFolder = oInfo.absolutePath();
    QString strID;
    {
        CPLClickInfo oRecord;
        // A result other than 0 means the key could not be read.
        if (oRecord.obtainValueFromClickInfoFile(strRecordPath, PLConstants::SEQUENCEINFO_KEY, &strID) != 0)
            return;
    }
    const QString strKind = HXLongStudy::sequenceKindOfRecord(strRecordPath);
    if (strID.isEmpty())
        return;
    const QString strXml = hxformats::fixedNamePath(m_strStartFolder, QStringLiteral("XML"));
    const bool bBTOMIndex = !hxformats::findFixedName(strXml, QStringLiteral("BTOM.txt")).isEmpty();
    const bool bQTOMIndex = !hxformats::findFixedName(strXml, QStringLiteral("QTOM.txt")).isEmpty();
    QString strListKind;
    // An index file is enough even if the record names no kind. BTOM is tested first, so a folder
    // with both index files is listed as BTOM.
    if (strKind.toLower() == QLatin1String("btom") || bBTOMIndex) {
        // A missing index is only logged: the sequence is still listed and simply shows no
        // results.
        if (!bBTOMIndex)
            postLogEntry(QStringLiteral("The sequence does not contain any analysis results to load"), 2);
        strListKind = kBTOM;
    } else if (strKind.toLower() == QLatin1String("qtom") || bQTOMIndex) {
        if (!bQTOMIndex)
            postLogEntry(QStringLiteral("The sequence does not contain any analysis results to load"), 2);
        strListKind = kQTOM;
    } else {
        CHXSMessageBox::information(this, QString(), QStringLiteral("The Selected Sequence is not a BTOM/QTOM Sequence"),
                                    QString(), QString(), QString(), 0, -1);
        return;
    }
    const QStringList& lst = strListKind == kBTOM ? m_oBTOMSequenceList : m_oQTOMSequenceList;
    // Has to be read before listSequence, which adds the ID. A sequence that was already listed
    // keeps the user's present choice.
    const bool bListed = lst.contains(strID);
    listSequence(strID, m_strStartFolder, strListKind);
    if (bListed)
        return;
    QListWidget* pList = m_oUi.m_pSequenceNameLW;
    pList->setCurrentRow(pList->count() - 1);
    onClickSequenceNameWidgetItem(pList->item(pList->count() - 1));
}

// ---- Saved results and loading ------------------------------------------------------------

void CLongitudinalStudyBrowserWnd::updateSavedResult(QString strSequenceID, QString strKind)
{
    // Reads the saved names of one sequence and kind into the result list, then takes records out
    // of the view if their sequence is this one and their name is no longer among them.
    const QString strFolder = sequenceFolder(strSequenceID);
    // Remembers the folder while the sequence is open, so that its results can still be found once
    // it has been closed.
    if (CHXSSequenceDataset::getSequenceDataset(strSequenceID) && !m_oSequencePaths.contains(strSequenceID))
        m_oSequencePaths.insert(strSequenceID, strFolder);
    const QString strLower = strKind.toLower();
    const QString strType = strLower == QLatin1String("btom") ? kBTOM : (strLower == QLatin1String("qtom") ? kQTOM : QString());
    // Stays empty if the kind is neither of the two or the folder is unknown.
    m_oSavedResultNames.clear();
    if (!strType.isEmpty() && !strFolder.isEmpty()) {
        const QString strXml = hxformats::fixedNamePath(QDir(strFolder).absolutePath(), QStringLiteral("XML"));
        m_oSavedResultNames = HXLongStudy::savedResultNames(strXml, strType);
    }
    m_oUi.m_pResultWidget->clear();
    m_oUi.m_pResultWidget->addItems(m_oSavedResultNames);
    // clear() above deleted the items, so a kept pointer would dangle.
    m_pCurrentResultItem = nullptr;
    // Results whose index entry has gone leave the view.
    QStringList lstSaved;
    // Name first and ID second, the reverse of the loaded-result keys. The strings are compared
    // only with ones joined the same way below, so do not mix the two forms.
    for (const QString& s : m_oSavedResultNames)
        lstSaved << s + strSequenceID;
    QList<sAnalysisBase>& lstParams = m_pView->getAnalysisParams();
    const bool bHadAny = !lstParams.isEmpty();
    // The index moves on only when nothing is removed, since a removal shifts the next record into
    // the same place.
    for (int i = 0; i < lstParams.size();) {
        const sAnalysisBase& o = lstParams.at(i);
        // The sequence is compared too, so records of other sequences stay although their names
        // are not in this list.
        if (!lstSaved.contains(o.m_strResultName + o.m_strSequenceID) && o.m_strSequenceID == strSequenceID) {
            // The key is taken before removeAt, because o refers to the element that goes away.
            m_pView->getLoadedResult().removeOne(o.key());
            lstParams.removeAt(i);
        } else {
            ++i;
        }
    }
    if (bHadAny)
        m_pView->update();
    // A sequence without saved results simply lists none.
    showStatus(QString());
}

void CLongitudinalStudyBrowserWnd::onClickLoadButton()
{
    loadSelectedResults();
}

bool CLongitudinalStudyBrowserWnd::loadSelectedResults()
{
    // Loads the selected names one after another and goes on after a failure. It returns true only
    // if at least one name was selected and none failed.
    Ui_LongitudinalStudyBrowserDlg& u = m_oUi;
    if (m_pView->getAnalysisParams().isEmpty())
        u.m_pThumWheel->setValue(0);
    QStringList lstFailed;
    bool bAny = false;
    {
        // The flag is true just within this block; the control updates after it already run with
        // loading over.
        SLoadingGuard oGuard(m_bLoading);
        CHXProcess::disableUserInteraction(true);
        // In the order the user selected them.
        QStringList lstNames;
        // Texts are collected instead of items, because a load handles pending events and
        // refilling the list would delete the items.
        for (QListWidgetItem* pItem : u.m_pResultWidget->selectedItems())
            lstNames << pItem->text();
        for (const QString& strName : lstNames) {
            bAny = true;
            (m_iResultType == 0 ? m_strBTOMResultName : m_strQTOMResultName) = strName;
            // Cleared for each name, so that a reason from the previous result is not shown for
            // this one.
            m_strLastError.clear();
            if (!loadAnalysisResult())
                lstFailed << strName + QStringLiteral(": ") + m_strLastError;
        }
        if (m_iResultType == 0 && !m_oBTOMWavelengths.isEmpty())
            u.m_pBTOMGB->setEnabled(false);
        if (m_iResultType == 1 && !m_oQTOMImageSources.isEmpty())
            u.m_pQTOMGB->setEnabled(false);
        updateColorPaletteForCurrentTab();
        // The loads that succeeded left their long process open for the whole batch; one that
        // another operation runs is not this batch's to end.
        if (m_bLoadProcessOpen)
            CHXProcess::endLongProcess(HXS_LONGPROCESS_GENERAL);
        // Reset in either case, so the next batch starts without a process of its own.
        m_bLoadProcessOpen = false;
        // Matches the disabling before the loop. The failure path of a load switches input on for
        // its box and off again, so input is still off here.
        CHXProcess::disableUserInteraction(false);
    }
    u.m_p3DBrowserTabWidget->setCurrentIndex(0);
    UpdateSlider(true);
    if (!m_pView->getAnalysisParams().isEmpty()) {
        // Only records of the kind just loaded are reset; those of the other kind keep their
        // thresholds.
        for (sAnalysisBase& o : m_pView->getAnalysisParams())
            if (o.m_nResultType == m_iResultType)
                o.m_oSourceVolume.setAllDefaultThreshold(true);
        // Runs the slider's slot with its present span, so the new records follow the slider
        // without it being moved.
        sourceColorspanSliderChanged(u.m_pSourceColorTableSlider->lowerValue(), u.m_pSourceColorTableSlider->upperValue());
        m_pView->setColorPaletteModified(true);
    }
    m_pView->update();
    // Each failed load has told its reason as its own step gives it (a log entry, a box or both);
    // the status line only names them, without a second log entry.
    m_pStatusLabel->setText(lstFailed.join(QStringLiteral("; ")));
    updateUIControls();
    // An empty selection also gives false, although nothing failed.
    return bAny && lstFailed.isEmpty();
}

bool CLongitudinalStudyBrowserWnd::loadAnalysisResult()
{
    // Loads the one result named by the current sequence, result type and name. It returns false
    // with the reason in m_strLastError; on success the long process stays open for
    // loadSelectedResults to end.
    const QString strKind = m_iResultType == 0 ? kBTOM : (m_iResultType == 1 ? kQTOM : QString());
    const QString strName = m_iResultType == 0 ? m_strBTOMResultName : m_strQTOMResultName;
    const QString strFailure = QStringLiteral("Unable to load analysis data");
    // Tested before cursor, progress or process are touched, so this refusal needs no cleaning up
    // and gives a log entry rather than a box.
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH)) {
        m_strLastError = QStringLiteral(
            "Unable to proceed with loading Analysis results - acquisition in progress. Try again later.");
        postLogEntry(m_strLastError, 2);
        return false;
    }
    CLoadCursor oCursor;
    CLoadProgress oProgress;
    bool bLongProcess = false;
    // Every failure is told in a box, shown with user input allowed and the arrow cursor.
    auto fail = [&](const QString& strBox) {
        // The order matters: the progress thread stops and the cursor returns before input is
        // allowed and the box opens. Afterwards input goes off again for the rest of the batch.
        oProgress.stop();
        oCursor.restore();
        CHXProcess::disableUserInteraction(false);
        CHXSMessageBox::information(this, QString(), strBox, QString());
        CHXProcess::disableUserInteraction(true);
        // Captured by reference, so this sees whether the process was started by the time of the
        // failure. One that this load did not start is left running.
        if (bLongProcess)
            CHXProcess::endLongProcess(HXS_LONGPROCESS_GENERAL);
        return false;
    };
    const QString strFolder = sequenceFolder(m_strSequenceID);
    CBrowserReadReport oReport(*this);
    // A result the index lists and the view shows is not read again, whatever became of its file.
    const QString strKey = m_strSequenceID + strName;
    // For sequence S1 and result R1 the key is "S1R1". The index is asked first: if it no longer
    // lists the name, the general failure is given instead of the notice that it is already
    // loaded.
    if (m_pView->getLoadedResult().contains(strKey)) {
        if (!HXLongStudy::isSavedResult(strFolder, strKind, strName, &oReport)) {
            m_strLastError = strFailure;
            return fail(strFailure);
        }
        m_strLastError = strName + QStringLiteral("  is already loaded");
        postLogEntry(m_strLastError, 2);
        return fail(m_strLastError);
    }
    QString strError;
    const QString strPath = HXLongStudy::resultFilePath(strFolder, strKind, strName, strError, &oReport);
    if (strPath.isEmpty()) {
        m_strLastError = strFailure;
        return fail(strFailure);
    }
    // The read and the display work run as a long process with the status progress moving.
    bLongProcess = CHXProcess::startLongProcess(15, HXS_LONGPROCESS_GENERAL, false, QStringLiteral("Aborting..."));
    // Lets waiting events, such as repaints, run before the read occupies the GUI thread.
    hxtoolkit::processEvents();
    oProgress.start(QStringLiteral("Performing BTOM reconstruction..."));
    const bool bRead = m_iResultType == 0 ? loadBTOMAnalysisDataFromXML(strPath) : loadQTOMAnalysisDataFromXML(strPath);
    if (!bRead) {
        // The reader's own reason is kept for the status line, while the box shows the general
        // text.
        if (m_strLastError.isEmpty())
            m_strLastError = strFailure;
        return fail(strFailure);
    }
    oProgress.stop();
    // Hands the process over to the batch. The flag stays true once any load has opened one, so a
    // later load that opened none does not lose it.
    m_bLoadProcessOpen = m_bLoadProcessOpen || bLongProcess;
    QStringList& lstSelected = m_pView->getSelectedList();
    // The result loaded last becomes the only selected one.
    lstSelected.clear();
    m_oLoadedResultKeys.append(strKey);
    // Must come before updateUIControls, which enables clearing, plotting and voxel selection by
    // this list. The test for an already loaded result relies on it as well.
    m_pView->getLoadedResult().append(strKey);
    lstSelected.append(strKey);
    onSignalUpdateWavelengthCB(m_strSequenceID, strName);
    updateUIControls();
    // A plot over results needs at least two. The slot is called directly because setCurrentIndex
    // does not send activated.
    if (m_oLoadedResultKeys.size() > 1) {
        m_oUi.m_pPlotSelectCB->setCurrentIndex(0);
        onActivatePlotSelectCB(0);
    }
    onClickReverseCheckBox();
    onClickLogrithmicScaleCheckBox();
    m_pView->update();
    return true;
}

QString CLongitudinalStudyBrowserWnd::selectedUnit(int nKind) const
{
    // Gives the unit of the checked radio button, or a null string if none of that kind is
    // checked.
    const Ui_LongitudinalStudyBrowserDlg& u = m_oUi;
    if (nKind == 0)
        return u.m_pPhotonsPerSecRB->isChecked() ? QStringLiteral("photons/sec")
                                                  : (u.m_pBTOMCellsRB->isChecked() ? QStringLiteral("cells") : QString());
    if (u.m_pPmolMcmRB->isChecked())
        return QString::fromUtf8("pmol M-\u00b9 cm-\u00b9");
    // The escapes are the superscript one. fromUtf8 reads them correctly only if the compiler
    // stores narrow literals as UTF-8.
    if (u.m_pPmolRB->isChecked())
        return QStringLiteral("pmol");
    return u.m_pQTOMCellsRB->isChecked() ? QStringLiteral("cells") : QString();
}

bool CLongitudinalStudyBrowserWnd::loadBTOMAnalysisDataFromXML(QString strPath)
{
    return readAndLoad(strPath, 0);
}

bool CLongitudinalStudyBrowserWnd::loadQTOMAnalysisDataFromXML(QString strPath)
{
    return readAndLoad(strPath, 1);
}

bool CLongitudinalStudyBrowserWnd::readAndLoad(const QString& strPath, int nKind)
{
    const QString strName = nKind == 0 ? m_strBTOMResultName : m_strQTOMResultName;
    // Key and kind make the report store the map names under this result; the key has to be built
    // as in loadAnalysisResult.
    CBrowserReadReport oReport(*this, m_strSequenceID + strName, nKind);
    // Passed to the reader by address, so it has to live until the call returns.
    const QString strUnit = selectedUnit(nKind);
    HXLongStudy::SLoadedResult oRead;
    QString strError;
    if (!HXLongStudy::readResultFile(strPath, nKind == 0 ? kBTOM : kQTOM, oRead, strError, &oReport, &strUnit)) {
        m_strLastError = strError;
        return false;
    }
    // The record carries the name chosen in the list, whatever the file says.
    oRead.strName = strName;
    return loadRecord(oRead, strName);
}

bool CLongitudinalStudyBrowserWnd::loadRecord(HXLongStudy::SLoadedResult& oRead, const QString& strResultName)
{
    // Checks the read result against the current sequence, refines its source volume, builds the
    // view's record and adds it. The mesh and volume in oRead are copied into the record, so
    // changes meant for the record must be made before that.
    const bool bBTOM = m_iResultType == 0;
    // Letter case is ignored, so "s1" in the file fits the sequence S1.
    if (oRead.strSequenceID.compare(m_strSequenceID, Qt::CaseInsensitive) != 0) {
        m_strLastError = QStringLiteral("The result belongs to another sequence");
        return false;
    }
    // A density map holds one value per vertex; with differing counts the colours would fall on
    // the wrong vertices, so the result is refused.
    if (oRead.nMapVertices != int(oRead.oMesh.getNumOfVertices())) {
        m_strLastError = QStringLiteral("The photon density maps do not match the surface");
        return false;
    }
    // The analysis name is never set in the browser: the texts keep its empty place.
    const QString strAnalysis = m_strAnalysisType;
    loadProgress(QStringLiteral("Loading ") + strAnalysis + QStringLiteral(" Analysis: Updating surface..."), 8);
    setStatusHint(QStringLiteral("Updating surface mesh..."));
    loadProgress(QStringLiteral("Loading ") + strAnalysis + QStringLiteral(" Analysis: Updating source volume..."), 9);
    setStatusHint(QStringLiteral("Updating source volume..."));
    if (oRead.lstMapNames.isEmpty())
        return true;
    const QString strView = QStringLiteral("Loading ") + strAnalysis + QStringLiteral(" analysis: Updating results view...");
    loadProgress(strView, 13);
    setStatusHint(QStringLiteral("Updating results view..."));
    if (!bBTOM) {
        loadProgress(strView, 14);
        setStatusHint(QStringLiteral("Updating results view..."));
    }
    // The converted surface serves only the interpolation below; the record keeps the mesh as it
    // was read.
    IA3D::mesh oSurface;
    VolumeSurfaceConversion::convert(oRead.oMesh, oSurface);
    IA3D::mesh_utils::viewinfo oView;
    oView.orthographic = true;
    oView.angle = 0.0;
    // Used if the sequence is not open or has no datasets. Otherwise the first dataset replaces it
    // with ten times its own value, so 13.6 would give 136.
    oView.field_of_view = 136.0;
    oView.resolution = 960;
    if (CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID))
        if (!pSequence->getDatasets().isEmpty()) {
            CHXSDataset* pFirst = pSequence->getDatasets().first();
            // Has to run before getImageFOV, which reads the value it works out.
            pFirst->calculateFOV();
            oView.field_of_view = double(pFirst->getImageFOV()) * 10.0;
        }
    const int nFactor = HXLongStudy::refinementFactor(oRead.oVolume.getVoxelSize());
    // A factor of 4 interpolates with 0.25. At 0 or below the volume stays as read, which also
    // rules out a division by zero.
    if (nFactor > 0)
        m_oBTOMAnalysis.interpolateSourceVoxels(&oRead.oVolume, oSurface, oView, 1.0f / float(nFactor));
    // Done after the refinement and before the copies below, so both volumes of the record carry
    // the chosen table.
    oRead.oVolume.setColorTable(m_oUi.m_pColorTableCB->currentIndex(), 0.0f, 1.0f);
    m_pView->setColorPaletteModified(true);

    sAnalysisBase oRecord;
    oRecord.m_strSequenceID = oRead.strSequenceID;
    oRecord.m_strResultName = strResultName;
    oRecord.m_nResultType = m_iResultType;
    oRecord.m_oMesh = oRead.oMesh;
    oRecord.m_oSourceVolume = oRead.oVolume;
    // Set on the source volume alone; the unprocessed copy taken later comes from oRead and is
    // without it.
    oRecord.m_oSourceVolume.setMIP(m_oUi.m_pMIPCheck->isChecked());
    const size_t nVertices = size_t(oRead.oMesh.getNumOfVertices());
    // Stops at the shorter of the two lists, so a map without a name or a name without a map is
    // passed over.
    for (size_t i = 0; i < oRead.vecMeasuredMaps.size() && int(i) < oRead.lstMapNames.size(); ++i) {
        const std::vector<float>& vecMap = oRead.vecMeasuredMaps[i];
        // Starts as zeros with one value per vertex: a map of 3 values on 5 vertices ends in two
        // zeros, and surplus values are cut off.
        QVector<float> vec(int(nVertices), 0.0f);
        std::copy(vecMap.begin(), vecMap.begin() + std::min(vecMap.size(), nVertices), vec.begin());
        // Stored under the trimmed name; the call that applies the first map trims in the same
        // way, or it would not find it.
        oRecord.m_oPhotonDensityMaps.insert(oRead.lstMapNames.at(int(i)).trimmed(), vec);
    }
    oRecord.m_dFinalVoxelSize = HXLongStudy::resultValue(oRead, QStringLiteral("Final voxel size (mm)"));
    const QString strStart = bBTOM ? QStringLiteral("Starting vsize (best)") : QStringLiteral("Starting vsize");
    // The entry's name depends on the kind. If it is absent, the value comes from "Starting voxel
    // size:" instead.
    oRecord.m_dStartingVoxelSize = oRead.lstResultNames.contains(strStart)
                                       ? HXLongStudy::resultValue(oRead, strStart)
                                       : HXLongStudy::resultValue(oRead, QStringLiteral("Starting voxel size:"));
    oRecord.m_dReducedChiSquared = HXLongStudy::resultValue(oRead, QStringLiteral("Reduced Chi2"));
    // Keeps the intensities as they are before the quantification, which divides these and not
    // already divided ones, so a repeat does not compound the divisor. The refinement is already
    // included.
    oRecord.m_oUnprocessedVolume = oRead.oVolume;
    // The view stores a copy, so from here on changes to oRecord have no effect and the two calls
    // below look the record up by sequence and name.
    m_pView->setAnalysisParms(oRecord);
    applyQuantification(m_strSequenceID, strResultName, oRead);
    m_pView->applyPhotonDensityMap(m_strSequenceID, strResultName, oRead.lstMapNames.first().trimmed());
    m_pView->update();
    return true;
}

void CLongitudinalStudyBrowserWnd::applyQuantification(const QString& strSequenceID, const QString& strResult,
                                                       const HXLongStudy::SLoadedResult& oRead)
{
    // The view holds one unit per kind, not per record, so the result loaded last decides the unit
    // for all results of its kind.
    const HXLongStudy::SQuantUnit oUnit =
        HXLongStudy::quantificationUnit(m_iResultType, oRead.oQuant.MeasureType, oRead.oQuant.QuantificationFactor);
    if (m_iResultType == 0)
        m_pView->setBTOMUnit(oUnit.strUnit);
    else
        m_pView->setQTOMUnit(oUnit.strUnit);
    QList<sAnalysisBase>& lst = m_pView->getAnalysisParams();
    if (lst.isEmpty())
        return;
    // The first record stands in if no record matches exactly.
    sAnalysisBase* pRecord = &lst.first();
    // The record just added, by its exact sequence and name.
    for (sAnalysisBase& o : lst)
        if (o.m_strSequenceID == strSequenceID && o.m_strResultName == strResult) {
            // Points into the view's list, so the list must not grow or shrink before the last use
            // below.
            pRecord = &o;
            break;
        }
    const std::vector<C3DVolume::Voxel>& vecSource = pRecord->m_oSourceVolume.voxels();
    const std::vector<C3DVolume::Voxel>& vecRaw = pRecord->m_oUnprocessedVolume.voxels();
    // Source and unprocessed voxels are paired by index; the smaller count keeps both reads in
    // range.
    const size_t n = std::min(vecSource.size(), vecRaw.size());
    // Written as a negated test so that a NaN divisor is turned away together with zero and
    // negative ones. The volume then keeps its intensities.
    if (n < 1 || !(oUnit.dDivisor > 0.0))
        return;
    // Built apart from the volume, because vecSource refers to the voxels that loadVoxelData is
    // about to replace.
    std::vector<C3DVolume::Voxel> vecNew(n);
    float fMin = 0.0f, fMax = 0.0f;
    for (size_t j = 0; j < n; ++j) {
        C3DVolume::Voxel& v = vecNew[j];
        v.id = C3DSGNode::getObjectCount();
        v.x = vecSource[j].x;
        v.y = vecSource[j].y;
        v.z = vecSource[j].z;
        // Position comes from the source voxel, intensity from the unprocessed one: 500 with a
        // divisor of 250 gives 2. The division is done in double and narrowed afterwards.
        v.intensity = float(double(vecRaw[j].intensity) / oUnit.dDivisor);
        // The range starts at the first voxel, not at 0: intensities 2 and 5 give 2 to 5 instead
        // of 0 to 5.
        if (j == 0)
            fMin = fMax = v.intensity;
        fMin = std::min(fMin, v.intensity);
        fMax = std::max(fMax, v.intensity);
    }
    // Voxel size stays the same, while the range is passed along because the division has moved
    // it.
    pRecord->m_oSourceVolume.loadVoxelData(pRecord->m_oSourceVolume.getVoxelSize(), n, vecNew.data(), fMin, fMax);
}

void CLongitudinalStudyBrowserWnd::clearViews()
{
    m_pView->clear3DView();
    m_pPlot->clear();
}

void CLongitudinalStudyBrowserWnd::clearSequenceLists()
{
    // Back to the headings alone, which listSequence and updateUIControls expect at entry 0. The
    // remembered folders are kept, as are the records in the view; clearViews empties that.
    m_oBTOMSequenceList = QStringList{kBTOM};
    m_oQTOMSequenceList = QStringList{kQTOM};
    m_oBTOMRelistSequences = QStringList{kBTOM};
    m_oQTOMRelistSequences = QStringList{kQTOM};
    m_oUi.m_pSequenceNameLW->clear();
    m_oUi.m_pResultWidget->clear();
    m_oSavedResultNames.clear();
    m_oLoadedResultKeys.clear();
    // Both lists now have size 1, so this takes the early way out that switches the load and
    // result controls off.
    updateUIControls();
}

void CLongitudinalStudyBrowserWnd::getCurrentDataMaxMin(float& fMin, float& fMax)
{
    // With no record loaded both arguments stay untouched, so the caller has to give them starting
    // values.
    QList<sAnalysisBase>& lst = m_pView->getAnalysisParams();
    if (lst.isEmpty())
        return;
    // Used if no record belongs to the current sequence and names.
    const sAnalysisBase* p = &lst.first();
    // Either current name counts, whatever the result type, and the first match wins. The view
    // keeps BTOM records before QTOM ones, so the BTOM record is taken if both kinds match.
    for (const sAnalysisBase& o : lst)
        if (o.m_strSequenceID == m_strSequenceID
            && (o.m_strResultName == m_strQTOMResultName || o.m_strResultName == m_strBTOMResultName)) {
            p = &o;
            break;
        }
    fMax = p->m_oSourceVolume.getAttribMaxValue();
    fMin = p->m_oSourceVolume.getAttribMinValue();
}
