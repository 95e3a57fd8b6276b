// The surface palette's form, its initialisation and clean-up, the advanced option and subject
// preselection, its validity and the tracking of the datasets and sequences the user opens.

#include "palette/CHXSMeshTPalette.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/scene3d/C3DSGNode.h"
#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/widgets/HXSShowBeside.h"

#include <algorithm>

#include <QDir>
#include <QDockWidget>
#include <QLayout>
#include <QKeyEvent>

// The order matters: init() fills the subject box from this list and subjectTypeOf() returns the
// position in it, so Nude Mouse is 0, Fur Mouse 1 and Phantom 2. Inserting an entry in the middle
// renumbers those behind it.
const char* const Object_Type = "Nude Mouse,Fur Mouse,Phantom";
const char* const Orientation = "Dorsal,Ventral";

namespace {

QHash<QString, int>& volumeHoleProcessMethodMap()
{
    // One map serves all palettes of the process. init() fills it by key, so a second palette
    // writes the same entries again and adds no duplicates.
    static QHash<QString, int> oMap;
    return oMap;
}

} // namespace

/// The form's own icons (the threshold's reset arrow) come with the plug-in.
static void initSurfaceResources()
{
    // Q_INIT_RESOURCE declares a function and must therefore be expanded outside any namespace,
    // which is why this helper stands at global scope.
    Q_INIT_RESOURCE(hxsurfacerecon);
}

// The window flags reach the base class only as a yes or no, whether any were given; the flags
// handed on are always empty.
CHXSMeshTPalette::CHXSMeshTPalette(QWidget* pParent, const char* pszName, Qt::WindowFlags oFlags)
    : CHXSBasePalette(pParent, pszName, oFlags != Qt::WindowFlags(), Qt::WindowFlags())
{
    m_strAnalysisType = QStringLiteral("SLA");
    // The resources must be registered before setupUi() builds the widgets that show their icons,
    // and init() must come last because it works on those widgets.
    initSurfaceResources();
    setupUi(this);
    init();
}

CHXSMeshTPalette::~CHXSMeshTPalette()
{
    destory();
}

int CHXSMeshTPalette::subjectTypeOf(const QString& strText)
{
    const int n = QString::fromLatin1(Object_Type).split(QLatin1Char(',')).indexOf(strText);
    // An unknown text gets the same value as the first entry, so the caller cannot tell it from
    // Nude Mouse.
    return n < 0 ? 0 : n;
}

int CHXSMeshTPalette::pathAveragingSize(int nSpinValue)
{
    // 1 is the value that the unwrapping spin box displays as Auto, and it stands for a size of 9.
    // Other values pass through unchanged: 5 stays 5.
    return nSpinValue == 1 ? 9 : nSpinValue;
}

void CHXSMeshTPalette::init()
{
    setFont(getMACDefaultFont());
    for (QPushButton* p : {m_pMeshDecimateBtn, m_pMeshRefineBtn, m_pSaveResultsBtn, m_pMeshgenBtn})
        p->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    m_pAdvancedParamDock->setFixedHeight(275);
    groupBox_2->setFixedHeight(100);
    // Qt shows the special text at the minimum, so 1 reads as Auto, and steps of 2 from there lead
    // through the odd sizes 3, 5 and so on up to 25.
    m_pSLAUnwrapSpinBox->setRange(1, 25);
    m_pSLAUnwrapSpinBox->setSingleStep(2);
    m_pSLAUnwrapSpinBox->setSpecialValueText(QStringLiteral("Auto"));
    // Here the minimum is 0, so Auto is a value of its own and the binnings 1 to 8 all stay
    // selectable.
    m_pSLBinningSpinBox->setRange(0, 8);
    m_pSLBinningSpinBox->setSingleStep(1);
    m_pSLBinningSpinBox->setSpecialValueText(QStringLiteral("Auto"));
    m_pNumDecimateNodes->setRange(100, 20000);
    m_pNumDecimateNodes->setSingleStep(25);
    m_pNumDecimateNodes->setValue(2000);
    updateStartButtonStatus(true);
    // Both stacks are set by hand because the connection that makes the parameter pages follow the
    // system pages is only made further down.
    m_pSystemStackedWidget->setCurrentIndex(0);
    m_pSystemParamsStackedWidget->setCurrentIndex(0);
    m_pVolumeThresholdBar->setRange(0, 255);
    m_pVolumeThresholdSpinBox->setRange(0, 255);
    m_pSavedResultsCB->setEditText(QStringLiteral("<< No Data available >>"));

    connect(m_pMeshgenBtn, SIGNAL(clicked()), this, SLOT(onClickCreateMesh()));
    connect(p_VolumedataSurfaceGen, SIGNAL(pressed()), this, SLOT(onClickVolumeDataIsoMesh()));
    connect(m_pMeshDecimateBtn, SIGNAL(clicked()), this, SLOT(onClickMeshDecimate()));
    connect(m_pMeshRefineBtn, SIGNAL(clicked()), this, SLOT(onClickMeshRefine()));
    connect(m_pMeshResotreBtn, SIGNAL(clicked()), this, SLOT(onClickRestoreMesh()));
    connect(m_pVolumeThresholdBar, SIGNAL(valueChanged(int)), this, SLOT(onThresholdBarChanged(int)));
    connect(m_pVolumeThresholdSpinBox, SIGNAL(valueChanged(int)), this, SLOT(onThresholdSpinBoxChanged(int)));
    // From here on, changing the system page is enough: the parameter page with the same index
    // comes with it.
    connect(m_pSystemStackedWidget, SIGNAL(currentChanged(int)), m_pSystemParamsStackedWidget, SLOT(setCurrentIndex(int)));
    connect(m_pSciptNameCbx, SIGNAL(currentIndexChanged(int)), this, SLOT(onCTsurfaceObjectChanged(int)));
    connect(m_pMeshsmoothspinBox, SIGNAL(valueChanged(int)), this, SLOT(onClickMeshSmoothing(int)));
    connect(m_pVolumeThresholdBar, SIGNAL(sliderReleased()), this, SLOT(onThresholdSliderReleased()));
    connect(m_pVolumeThresholdBar, SIGNAL(sliderPressed()), this, SLOT(onThresholdSliderPressed()));
    // clicked() is emitted for the user's clicks only, not for setChecked(). Code that changes the
    // box has to call the slot itself, as leaveEvent() does.
    connect(m_pShowVolumeThresholdCheckbox, SIGNAL(clicked(bool)), this, SLOT(onShowVolumeThresholdCheckboxClicked(bool)));
    connect(m_pResetSurfaceThresholdButton, SIGNAL(clicked()), this, SLOT(onSurfaceThresholdReset()));
    // The spin box is hidden, yet it stays connected and keeps the same 0 to 255 range as the bar.
    m_pVolumeThresholdSpinBox->hide();

    // The control is handed the combo box and the three buttons of the saved results. It must
    // exist before the setResultModified() call below for the flag to reach it.
    m_pResultsTabControl = new CHXSResultsTabControl(this, m_pSavedResultsCB, m_pDeleteResultsBtn, m_pLoadResultsBtn,
                                                     m_pSaveResultsBtn);
    m_pResultsTabControl->setTags(QStringLiteral("SURFACE_"), QStringLiteral("SURFACE"));
    m_pResultsTabControl->setSettingFileName(QStringLiteral("XML") + QLatin1Char('/') + QStringLiteral("SURFACE.txt"));
    setResultModified(false);

    m_pMeshResotreBtn->setEnabled(false);
    m_pMeshsmoothspinBox->setEnabled(false);
    m_pMeshRefineBtn->setEnabled(false);
    m_strSmoothIterations = QStringLiteral("25");
    m_strSmoothFactor = QStringLiteral("0.05");
    textLabel4->hide();
    m_pSLAUnwrapSpinBox->hide();
    m_pSmoothingCB->addItems({QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")});
    m_pLossRecoverCB->addItems({QStringLiteral("None"), QStringLiteral("Height")});
    // The result name starts as neither automatic nor edited, and -1 matches no Qt key, so the
    // first key press cannot complete the Alt and Shift sequence in keyPressEvent().
    m_bAutoResultName = false;
    m_bResultNameEdited = false;
    m_iLastKey = -1;
    m_pObjTypeCombox->addItems(QString::fromLatin1(Object_Type).split(QLatin1Char(',')));
    m_pOrientCombox->addItems(QString::fromLatin1(Orientation).split(QLatin1Char(',')));
    m_pAdvancedParamDock->hide();
    // Lets eventFilter() see the keys pressed while the floating dock has the focus.
    m_pAdvancedParamDock->installEventFilter(this);
    m_pSurfaceTypeCB->setCurrentIndex(1);
    m_pSliceDownsampleCbx->setCurrentIndex(4);
    m_pHeightDownsampleCbx->setCurrentIndex(4);
    // The values are sums of one bit per axis: X is 1, Y is 2 and Z is 4. Along XZ is thus 1 + 4 =
    // 5 and Full 3D is 1 + 2 + 4 = 7. A new entry has to follow the same scheme.
    QHash<QString, int>& oMethods = volumeHoleProcessMethodMap();
    oMethods.insert(QStringLiteral("Along X"), 1);
    oMethods.insert(QStringLiteral("Along Y"), 2);
    oMethods.insert(QStringLiteral("Along Z"), 4);
    oMethods.insert(QStringLiteral("Along XY"), 3);
    oMethods.insert(QStringLiteral("Along YZ"), 6);
    oMethods.insert(QStringLiteral("Along XZ"), 5);
    oMethods.insert(QStringLiteral("Full 3D"), 7);
    fillCTSubjects();
    m_bThresholdSliderPressed = false;
    languageChange();
}

void CHXSMeshTPalette::setResultModified(bool bModified)
{
    m_bResultModified = bModified;
    // The flag is kept twice, here and in the results control. Setting it through this method
    // keeps both equal; the test covers the time after destory() has deleted the control.
    if (m_pResultsTabControl)
        m_pResultsTabControl->setResultModifiedFlag(bModified);
}

void CHXSMeshTPalette::fillCTSubjects()
{
    const QString strFolder = CHXPreference::getProgramDataPath() + QLatin1Char('/') + QStringLiteral("script")
                              + QDir::separator();
    const QStringList lstFiles =
        QDir(strFolder).entryList({QStringLiteral("*.srt")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // Clearing and filling the box changes its current index. Without the block
    // onCTsurfaceObjectChanged() would run in the middle of the refill, while m_lstCTScripts is
    // still shorter than the box.
    m_pSciptNameCbx->blockSignals(true);
    m_pSciptNameCbx->clear();
    m_lstCTScripts.clear();
    if (lstFiles.isEmpty()) {
        postLogEntry(QStringLiteral("Volume Process: Cannot find script files (*.sct) under /Script in application folder!"),
                     3);
    } else {
        for (const QString& strFile : lstFiles) {
            // The pattern lets any .srt file in, so the name is checked here, regardless of case.
            // Files for other purposes are passed over without a message.
            if (!strFile.toLower().contains(QStringLiteral("surfacegeneration_")))
                continue;
            QString strItem = strFile;
            // Only the distinguishing part is listed: SurfaceGeneration_Mouse.srt appears as
            // Mouse.
            strItem.remove(QStringLiteral(".srt"), Qt::CaseInsensitive);
            strItem.remove(QStringLiteral("SurfaceGeneration_"), Qt::CaseInsensitive);
            // Each item is added together with its path in m_lstCTScripts, so the box index is
            // also the index of the script. Sorting or filtering just one of the two would pair a
            // subject with the wrong file.
            m_pSciptNameCbx->addItem(strItem);
            // The file keeps its real name, so that the listed subject's script is found.
            m_lstCTScripts << strFolder + strFile;
        }
    }
    // Nothing is emitted for the selection that the refill left behind, so the slot first runs
    // when the index changes after this point.
    m_pSciptNameCbx->blockSignals(false);
}

void CHXSMeshTPalette::languageChange()
{
    // This method sets help texts and tool tips only. It can be called again at any time without
    // changing a value or a selection.
    m_pSLAUnwrapSpinBox->setWhatsThis(QStringLiteral("<b>Path Averaging Size : </b>This value is used while unwrapping "
                                                     "the phase map images, generated during surface topography analysis."));
    p_VolumedataSurfaceGen->setWhatsThis(
        QStringLiteral("<b>Generate Surface : </b>Click this button to invoke the surface mesh generation."));
    const QString strThreshold = QStringLiteral("<b>Threshold:</b>\n<br>Specify photographic image threshold value to mask "
                                                "the subject area as closely as possible for surface reconstruction.</br>");
    m_pVolumeThresholdBar->setWhatsThis(strThreshold);
    m_pVolumeThresholdSpinBox->setWhatsThis(strThreshold);
    m_pResetSurfaceThresholdButton->setToolTip(QStringLiteral("Reset threshold"));
    m_pResetSurfaceThresholdButton->setWhatsThis(
        QStringLiteral("<b>Reset:</b><br>Resets the threshold to the default value for surface reconstruction.</br>"));
    m_pShowVolumeThresholdCheckbox->setToolTip(QStringLiteral("Preview mask On/Off"));
    const QString strPad26(26, QLatin1Char(' ')), strPad24(24, QLatin1Char(' '));
    m_pShowVolumeThresholdCheckbox->setWhatsThis(
        QStringLiteral("\n") + strPad26 + QStringLiteral("<b>Show:</b>\n") + strPad26
        + QStringLiteral("<br>Display thresholded 3D preview mask for surface reconstruction.</br>\n") + strPad24);
    m_pOrientCombox->setWhatsThis(QStringLiteral("<b>Orientation:</b>\n<br>Specify an orientation for the mouse (dorsal or "
                                                 "ventral) to assist in surface reconstruction.</br>"));
    m_pObjTypeCombox->setWhatsThis(QStringLiteral("<b>Subject:</b>\n<br>Specify an appropriate subject type to assist in "
                                                  "surface reconstruction. (nude mouse, fur mouse, or phantom).</br>"));
    m_pMeshgenBtn->setWhatsThis(
        QStringLiteral("<b>Generate Surface</b>Click this button to invoke the surface mesh generation."));
    const QString strLevel = QStringLiteral("<b>Level:</b>\n<br>Specify Smoothing option to use on the generated surface.</br>");
    m_pSmoothingCB->setWhatsThis(strLevel);
    m_pMeshsmoothspinBox->setWhatsThis(strLevel);
    m_pMeshResotreBtn->setWhatsThis(QStringLiteral("<b>Restore:</b>\n<br>Restores the default Surface Smoothing setting.</br>"));
    m_pSavedResultsCB->setWhatsThis(QStringLiteral(
        "<b>Save Results : </b>Lists the saved surface reconstruction  results files. User can save surface "
        "reconstruction results into the XML file by default filename or can input the desired name."));
    m_pDeleteResultsBtn->setToolTip(QStringLiteral("Delete the selected File."));
    m_pDeleteResultsBtn->setWhatsThis(QStringLiteral("<b>Delete: </b> <br>Delete selected 3D Surface file.</br>"));
    m_pLoadResultsBtn->setToolTip(QStringLiteral("Load the selected File."));
    m_pLoadResultsBtn->setWhatsThis(QStringLiteral("<b>Load: </b><br>Load selected 3D Surface file.</br>"));
    m_pSaveResultsBtn->setToolTip(QStringLiteral("Saves the results into the selected File."));
    m_pSaveResultsBtn->setWhatsThis(QStringLiteral(
        "<b>Save/Overwrite: </b><br>Save the current 3D Surface from the active 3D view with the given name.</br>"));
}

void CHXSMeshTPalette::destory()
{
    disconnect(m_pMeshgenBtn, SIGNAL(clicked()), this, SLOT(onClickCreateMesh()));
    disconnect(m_pMeshResotreBtn, SIGNAL(clicked()), this, SLOT(onClickRestoreMesh()));
    // The pointer is cleared right after the deletion because setResultModified() tests it before
    // use.
    delete m_pResultsTabControl;
    m_pResultsTabControl = nullptr;
    for (auto it = m_oVolumeThresholdTables.begin(); it != m_oVolumeThresholdTables.end(); ++it) {
        // The tables own their thresholds through raw pointers. qDeleteAll() frees the objects but
        // leaves the pointers in the container, so clear() has to follow.
        qDeleteAll(it.value().oThresholds);
        it.value().oThresholds.clear();
    }
    // Both colour tables are arrays and need delete[]. Deleting null does nothing, so it does not
    // matter whether a table was ever saved, and the reset to null keeps a second call from
    // freeing it again.
    delete[] m_pSavedVolumeColorTable;
    m_pSavedVolumeColorTable = nullptr;
    delete[] m_pSavedSliceColorTable;
    m_pSavedSliceColorTable = nullptr;
}

void CHXSMeshTPalette::updateStartButtonStatus(bool bEnable)
{
    m_pMeshgenBtn->setEnabled(bEnable);
}

void CHXSMeshTPalette::onClicksurfaceChxbox()
{
    updateStartButtonStatus(true);
}

void CHXSMeshTPalette::showStructLightOpt(bool display)
{
    m_pSLAViewCB->setEnabled(display);
}

void CHXSMeshTPalette::advanced_mode_options(bool opt)
{
    // The label and its spin box are switched together. init() hides both, and
    // applyAdvancedOption() decides from the user's setting whether they show.
    textLabel4->setVisible(opt);
    m_pSLAUnwrapSpinBox->setVisible(opt);
}

void CHXSMeshTPalette::onAdvancdClicked()
{
    showAdvancedDock();
}

void CHXSMeshTPalette::showAdvancedDock()
{
    QDockWidget* pDock = m_pAdvancedParamDock;
    pDock->setFloating(true);
    // The form's 275 pixels, or more where the rows need it for their texts.
    pDock->setMinimumHeight(0);
    // An earlier call left the dock with a fixed height. That limit has to be lifted first, or the
    // layout would be computed within the old size.
    pDock->setMaximumHeight(QWIDGETSIZE_MAX);
    // The style must be applied and the layout activated before the size hint is read; otherwise
    // the hint could reflect other fonts or outdated rows.
    pDock->ensurePolished();
    if (QLayout* pLayout = pDock->layout())
        pLayout->activate();
    // A hint of 240 keeps the height at 275, a hint of 310 raises it to 310.
    pDock->setFixedHeight(std::max(275, pDock->minimumSizeHint().height()));
    // The width only grows: a dock that the user made wider than its hint keeps that width.
    pDock->resize(std::max(pDock->width(), pDock->minimumSizeHint().width()), pDock->height());
    showBeside(pDock, this);
}

void CHXSMeshTPalette::toggleAdvancedDock()
{
    if (m_pAdvancedParamDock->isVisible()) {
        m_pAdvancedParamDock->hide();
        // The dock is hidden before it is put back, so it does not appear docked for a moment.
        // showAdvancedDock() makes it float again.
        m_pAdvancedParamDock->setFloating(false);
    } else {
        showAdvancedDock();
    }
}

bool CHXSMeshTPalette::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The floating dock is a window of its own and takes the keys while it has the focus: Alt
    // there hides it as Alt on the palette does.
    if (pWatched == m_pAdvancedParamDock && pEvent->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Alt) {
        // Going through keyPressEvent() also records Alt as the last key, so the key sequence
        // continues as if it had been pressed on the palette. Returning true stops the dock from
        // handling the event as well.
        keyPressEvent(static_cast<QKeyEvent*>(pEvent));
        return true;
    }
    return CHXSBasePalette::eventFilter(pWatched, pEvent);
}

void CHXSMeshTPalette::setSequenceValidity(bool bValid)
{
    m_bSequenceValid = bValid;
}

void CHXSMeshTPalette::leaveEvent(QEvent* levent)
{
    // The mask preview ends when the mouse leaves the palette. The slot is called directly because
    // setChecked() emits no clicked() signal, so unticking the box alone would leave the preview
    // on.
    if (m_pShowVolumeThresholdCheckbox->isChecked()) {
        onShowVolumeThresholdCheckboxClicked(false);
        m_pShowVolumeThresholdCheckbox->setChecked(false);
    }
    QWidget::leaveEvent(levent);
}

void CHXSMeshTPalette::applyAdvancedOption()
{
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    // Without an active user the rows stay as they are; they are not switched off.
    if (!pUser)
        return;
    // Off is the default: a missing section, a missing entry or a text other than Yes, in any
    // case, hides the advanced rows. Both getters report success with 0.
    bool bOn = false;
    CPLSection* pSection = nullptr;
    if (pUser->getCustomSettingsSection(QStringLiteral("General User Setting"), &pSection) == 0 && pSection) {
        QString strValue;
        if (pSection->getValue(QStringLiteral("Advanced Option"), &strValue) == 0)
            bOn = strValue.compare(QStringLiteral("Yes"), Qt::CaseInsensitive) == 0;
    }
    advanced_mode_options(bOn);
}

void CHXSMeshTPalette::preselectSubject(CHXSDataset* pDataset)
{
    // The dataset is used without a test, so callers must pass one that exists, as
    // updateSurfacePalette() does.
    CPLSection* pSection = (*pDataset->getClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION];
    QString strValue;
    // A dataset that records no subject type selects the first entry, Nude Mouse.
    if (!pSection || pSection->getValue(QStringLiteral("Subject Type"), &strValue) != 0) {
        m_pObjTypeCombox->setCurrentIndex(0);
        return;
    }
    QString strSelect;
    // The recorded names differ from those in the box and are translated here: Mouse becomes Nude
    // Mouse, and the two phantom names share the one Phantom entry.
    if (strValue.compare(QStringLiteral("Mouse"), Qt::CaseInsensitive) == 0)
        strSelect = QStringLiteral("Nude Mouse");
    else if (strValue.compare(QStringLiteral("Phantom-DQW"), Qt::CaseInsensitive) == 0
             || strValue.compare(QStringLiteral("Phantom-DHK"), Qt::CaseInsensitive) == 0)
        strSelect = QStringLiteral("Phantom");
    // A recorded type that is not known here leaves the current choice alone, unlike a missing
    // one, which resets it.
    if (strSelect.isEmpty())
        return;
    for (int i = 0; i < m_pObjTypeCombox->count(); ++i)
        if (m_pObjTypeCombox->itemText(i).compare(strSelect, Qt::CaseInsensitive) == 0) {
            m_pObjTypeCombox->setCurrentIndex(i);
            return;
        }
}

void CHXSMeshTPalette::updatePaletteValidity()
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    // Without a sequence of that ID the last validity stays in force.
    if (!pSequence)
        return;
    setSequenceValidity(pSequence->isSLASequence() || pSequence->isCTSequence(true));
}

// ---- datasets and sequences -----------------------------------------------------------------------

void CHXSMeshTPalette::onDatasetChanged(CHXSDataset* pDataset)
{
    if (pDataset && pDataset->getSequenceDataset()) {
        // A dataset that belongs to a sequence is handled entirely as that sequence; the code
        // below is for a single dataset or for none.
        onSequenceChanged(pDataset->getSequenceDataset());
        return;
    }
    // Leaving the sequence asks whether to save the surface made: while a step works, once it has
    // ended.
    const QPointer<CHXSDataset> pLater(pDataset);
    // The guarded pointer turns null if the dataset is deleted during the wait, which looks the
    // same as a call made with null. bNone tells them apart: a call for no dataset is still
    // repeated, one for a deleted dataset is dropped.
    if (followsOnceTheStepsEnd(m_bResultModified, [this, pLater, bNone = !pDataset] {
            if (pLater || bNone)
                onDatasetChanged(pLater);
        }))
        return;
    if (pDataset) {
        if (pDataset->isSLADataset()) {
            // A single dataset leaves no view to choose, so its click number is the only item and
            // the box is disabled.
            m_pSLAViewCB->clear();
            m_pSLAViewCB->addItem(pDataset->getClickNumber());
            m_pSLAViewCB->setEnabled(false);
            m_pPhotoChkBox->hide();
        }
        setSequenceValidity(false);
    }
    updateStartButtonStatus(true);
    // The question has to come before the resets below: they drop the modified flag, the result
    // names and the sequence ID that the unsaved surface belongs to.
    askToSaveExistingResults(false);
    setResultModified(false);
    m_pSavedResultsCB->clear();
    m_pSavedResultsCB->setEditText(QStringLiteral("<< No Data available >>"));
    m_strSequenceID.clear();
    m_pMeshResotreBtn->setEnabled(false);
    m_pMeshsmoothspinBox->setEnabled(false);
    m_pMeshRefineBtn->setEnabled(false);
}

void CHXSMeshTPalette::onSequenceChanged(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    // updateSurfacePalette() stores the new ID further down, so the comparison must be made before
    // that call. It ignores case, as the other ID comparisons here do.
    const bool bOther = pSequence->getSequenceID().compare(m_strSequenceID, Qt::CaseInsensitive) != 0;
    // Following another sequence asks whether to save the surface made: while a step works, once
    // it has ended.
    const QPointer<CHXSSequenceDataset> pLater(pSequence);
    if (followsOnceTheStepsEnd(bOther && m_bResultModified, [this, pLater] {
            if (pLater)
                onSequenceChanged(pLater);
        }))
        return;
    if (bOther) {
        // The saved colour tables belong to the sequence being left. They are freed only after the
        // possible postponement above, so a postponed change still finds them in place.
        delete[] m_pSavedVolumeColorTable;
        m_pSavedVolumeColorTable = nullptr;
        delete[] m_pSavedSliceColorTable;
        m_pSavedSliceColorTable = nullptr;
        askToSaveExistingResults(false);
    }
    const bool bCT = pSequence->isCTSequence(false);
    if (pSequence->isSLASequence() || bCT) {
        setSequenceValidity(true);
        // Page 0 is for CT sequences, page 1 for structured light.
        m_pSystemStackedWidget->setCurrentIndex(bCT ? 0 : 1);
    } else {
        setSequenceValidity(false);
    }
    m_pSLAViewCB->clear();
    // For a CT sequence each dataset is listed as a view, otherwise only the structured-light
    // ones.
    for (CHXSDataset* pDataset : pSequence->getDatasets())
        if (pDataset && (bCT || pDataset->isSLADataset()))
            m_pSLAViewCB->addItem(pDataset->getClickNumber());
    // Adopts the sequence and its ID. It must run before the lines below, because it enables the
    // restore button and the smoothing box by the state of the mesh, and these lines then set them
    // by b3DModel.
    updateSurfacePalette(pSequence);
    const bool b3DModel = pSequence->isKaltra3DSequence();
    m_pPhotoChkBox->setVisible(b3DModel);
    m_pMeshResotreBtn->setEnabled(b3DModel);
    m_pMeshsmoothspinBox->setEnabled(b3DModel);
}

void CHXSMeshTPalette::onSequenceAdded(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    // The unique connection keeps the request from being answered twice if the same sequence is
    // added again.
    connect(pSequence, SIGNAL(need3DMeshForReconstruction()), this, SLOT(onNeed3DMeshForReconstruction()),
            Qt::UniqueConnection);
    connect(pSequence, SIGNAL(updateOnChangeSequence()), this, SLOT(updateSurfacePalette()));
    connect(pSequence, SIGNAL(saveExistingAnalysisResult()), this, SLOT(askToSaveExistingResults()));
    connect(pSequence, SIGNAL(removeInValid3DMesh(QString)), this, SLOT(onRemoveInValid3DMesh(QString)),
            Qt::UniqueConnection);
    m_pResultsTabControl->updateSavedResultsForSelSeqId(pSequence->getSequenceID());
}

void CHXSMeshTPalette::onSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    const QString strID = pSequence->getSequenceID();
    if (strID.compare(m_strSequenceID, Qt::CaseInsensitive) == 0) {
        // Only the sequence being followed can have an unsaved surface here. The question comes
        // first, while the modified flag is still set.
        askToSaveExistingResults(false);
        setResultModified(false);
        m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceID);
        m_pResultsTabControl->setStatusOfButtons(true, true, false);
    }
    cleanupStatusHint();
    if (m_oVolumeThresholdTables.contains(strID)) {
        // The thresholds are deleted before their table is removed, since removing the table would
        // lose the only pointers to them held here.
        qDeleteAll(m_oVolumeThresholdTables[strID].oThresholds);
        m_oVolumeThresholdTables.remove(strID);
    }
    m_oDataStatusOnTrack.remove(strID);
    disconnect(pSequence, SIGNAL(updateOnChangeSequence()), this, SLOT(updateSurfacePalette()));
    // Keeps the member from pointing to a sequence that is gone.
    if (m_pSequenceDataset == pSequence)
        m_pSequenceDataset = nullptr;
}

void CHXSMeshTPalette::updateSurfacePalette(CHXSSequenceDataset* pSequence)
{
    // Stored before the null test, so a call with null also clears the member.
    m_pSequenceDataset = pSequence;
    applyAdvancedOption();
    if (!pSequence)
        return;
    const bool b3DModel = pSequence->isKaltra3DSequence();
    // This block runs only when the sequence changes; a refresh of the same one keeps the modified
    // flag and the chosen recovery method. The new ID is stored after the question about saving,
    // which therefore still sees the old one.
    if (pSequence->getSequenceID().compare(m_strSequenceID, Qt::CaseInsensitive) != 0) {
        askToSaveExistingResults(false);
        setResultModified(false);
        m_oSLModule.resetDataset(m_oSLModule.dataset());
        m_pLossRecoverCB->clear();
        m_strSequenceID = pSequence->getSequenceID();
        // The second entry depends on the kind of sequence, Volume for a 3D model and Height
        // otherwise, and index 1 then selects it.
        m_pLossRecoverCB->addItems({QStringLiteral("None"), b3DModel ? QStringLiteral("Volume") : QStringLiteral("Height")});
        m_pLossRecoverCB->setCurrentIndex(1);
    }
    const bool bSLA = pSequence->isSLASequence();
    const bool bCT = pSequence->isCTSequence(false);
    if (bSLA || bCT) {
        setSequenceValidity(true);
        m_pSystemStackedWidget->setCurrentIndex(bCT ? 0 : 1);
        C3DSGManager* pManager = pSequence->get3DSGManager();
        C3DSGNode* pVolumeNode = pManager ? pManager->getNode(QStringLiteral("GLVolume")) : nullptr;
        // A sequence without a volume node keeps the validity set above. With one, a CT sequence
        // must also pass the stricter test, or the palette becomes invalid again.
        if (pVolumeNode) {
            if (bSLA || pSequence->isCTSequence(true)) {
                for (QComboBox* p : {m_pSliceDownsampleCbx, m_pHeightDownsampleCbx}) {
                    // The boxes go back to their fifth entry without telling their listeners. The
                    // former blocking state is restored, not simply switched off, so a block set
                    // by a caller survives.
                    const bool bBlocked = p->blockSignals(true);
                    p->setCurrentIndex(4);
                    p->blockSignals(bBlocked);
                }
                m_pSliceResLabel->clear();
                m_pHeightResLabel->clear();
                // The cast gives null when the node is of another type, so restoreTrackedSubject()
                // has to accept a null volume.
                restoreTrackedSubject(pSequence, dynamic_cast<C3DVolumeData*>(pVolumeNode));
            } else {
                setSequenceValidity(false);
            }
        }
    } else {
        setSequenceValidity(false);
    }
    const QList<CHXSDataset*> lstDatasets = pSequence->getDatasets();
    // The view option, mesh controls, subject and saved results below are left untouched for a
    // sequence without datasets.
    if (lstDatasets.isEmpty())
        return;
    int nSLA = 0;
    for (CHXSDataset* pDataset : lstDatasets)
        if (pDataset && pDataset->isSLADataset())
            ++nSLA;
    // Views can be chosen only with two or more structured-light datasets and no 3D model: one
    // such dataset disables the box, three enable it.
    showStructLightOpt(nSLA >= 2 && !b3DModel);
    C3DMesh* pMesh = pSequence->get3DMesh();
    const bool bMesh = pMesh && pMesh->isValid();
    m_pMeshsmoothspinBox->setEnabled(bMesh);
    m_pMeshResotreBtn->setEnabled(bMesh);
    if (lstDatasets.first())
        preselectSubject(lstDatasets.first());
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceID);
}

void CHXSMeshTPalette::updateSurfacePalette()
{
    // This overload serves the signal that carries no sequence, so the one being followed is
    // looked up by its ID. If it is no longer found, nothing is changed.
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    if (!pSequence)
        return;
    m_pSLAViewCB->clear();
    if (pSequence->isKaltra3DSequence()) {
        m_pSLAViewCB->addItem(QStringLiteral("All Views"));
    } else {
        for (CHXSDataset* pDataset : pSequence->getDatasets())
            if (pDataset && pDataset->isSLADataset())
                m_pSLAViewCB->addItem(pDataset->getClickNumber());
    }
    m_pLossRecoverCB->setCurrentIndex(1);
    // The ID is the one already stored, so the other overload treats this as a refresh and does
    // not ask about saving again.
    updateSurfacePalette(pSequence);
}

void CHXSMeshTPalette::onNeed3DMeshForReconstruction()
{
    // The one-click mode serves this one request: a later Generate Surface goes through the
    // wizard again, whatever road this request takes.
    struct OneClickEnd {
        // A destructor does this because the method has several exits; each of them, the early
        // returns included, ends the mode.
        ~OneClickEnd() { CHXProcess::setOneclick3DSurfaceGeneration(false); }
    } oEnd;
    // An enabled Load button is taken to mean that a saved result can be used, and loading it
    // replaces making a new surface.
    if (m_pLoadResultsBtn->isEnabled()) {
        onClickResultsLoad();
        return;
    }
    // Without its sequence the palette cannot tell a CT sequence from a structured-light one:
    // nothing is made.
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    if (!pSequence)
        return;
    // Cleared before the run, so a value left from an earlier surface cannot cause a save at the
    // end.
    m_bSurfaceMade = false;
    if (pSequence->isCTSequence(false))
        onClickVolumeDataIsoMesh();
    else
        onClickCreateMesh();
    // Only a surface just made is saved: a failed or cancelled run leaves nothing to keep.
    if (m_bSurfaceMade)
        onClickResultsSave();
}

void CHXSMeshTPalette::onRemoveInValid3DMesh(QString)
{
    onClickResultsDelete(false);
}

// ---- keys -----------------------------------------------------------------------------------------

void CHXSMeshTPalette::keyPressEvent(QKeyEvent* event)
{
    const int nKey = event->key();
    // A name edit lives only while the box shows the text the user typed: a refill of the box (a
    // save, a load, a smoothing step) or a name chosen from the list ends it.
    if (m_bResultNameEdited && !(m_pResultsTabControl && m_pResultsTabControl->showsTypedName()))
        m_bResultNameEdited = false;
    // Escape goes back to the entry whose name was being edited; m_iEditedResultIndex remembers
    // it, since typing changes the text and not the entry.
    if (nKey == Qt::Key_Escape && m_bResultNameEdited) {
        m_pSavedResultsCB->setCurrentIndex(m_iEditedResultIndex);
        m_bResultNameEdited = false;
    } else if ((nKey == Qt::Key_Return || nKey == Qt::Key_Enter) && m_bResultNameEdited) {
        const QString strName = m_pSavedResultsCB->currentText().trimmed();
        // A name of blanks only is not accepted: the list is filled again for the sequence. This
        // path returns early and does not record the key below.
        if (strName.isEmpty()) {
            m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceID);
            m_bResultNameEdited = false;
            return;
        }
        m_pSavedResultsCB->setEditText(strName);
        // A name that differs only in case counts as unchanged, so no rename is tried: Scan1 typed
        // as SCAN1 is accepted as it is. The rename runs only when the comparison finds a real
        // difference, and its failure puts the old entry back.
        if (strName.compare(m_pSavedResultsCB->itemText(m_iEditedResultIndex), Qt::CaseInsensitive) != 0
            && !renameSelectedResult()) {
            setStatusHint(QStringLiteral("Unable to rename Surface Meshes results..."));
            m_pSavedResultsCB->setCurrentIndex(m_iEditedResultIndex);
        }
        m_bResultNameEdited = false;
    } else if (nKey == Qt::Key_Alt) {
        toggleAdvancedDock();
    } else if (nKey == Qt::Key_Shift && m_iLastKey == Qt::Key_Alt) {
        // Shift directly after Alt swaps the CT and structured-light pages, 0 to 1 and 1 to 0. It
        // needs a structured-light sequence whose volume node is valid; any link missing in the
        // chain gives null and the pages stay.
        CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
        CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
        C3DSGManager* pManager = pWindow ? pWindow->get3DSGManager() : nullptr;
        auto* pNode = pManager ? dynamic_cast<C3DObject*>(pManager->getNode(QStringLiteral("GLVolume"))) : nullptr;
        if (pSequence && pSequence->isSLASequence() && pNode && pNode->isValid())
            m_pSystemStackedWidget->setCurrentIndex((m_pSystemStackedWidget->currentIndex() + 1) % 2);
    }
    // Stored last, so that the branches above still see the key before this one. A key pressed
    // between Alt and Shift breaks the sequence.
    m_iLastKey = nKey;
}
