// The palette's textual connections: the table of what its controls reach, made when the palette
// is built, and the one place that makes a connection by its signature and notes a refusal.

#include "palette/CHXVolumeVizPalette.h"

#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QVector>

// Wires the palette through Qt's text signatures: makeConnections walks the rows of a static
// table, connectionObject turns the names in each row into objects, and connectByName joins them
// or records the row as refused. The table holds names and not pointers, so one table serves every
// palette and each lookup runs against the palette at hand. Qt checks such signatures only at run
// time, so a renamed control, signal or slot still compiles and shows up as a refusal. The
// controls must therefore exist and carry their object names before makeConnections runs.
const QVector<CHXVolumeVizPalette::SConnection>& CHXVolumeVizPalette::connectionTable()
{
    // Slots of one signal run in the order they were connected, so the order of rows with the same
    // sender and signal counts. The opacity slider and spin box drive each other: a move to 40
    // first calls onSliceOpacitySliderChanged(40), then sets the spin box to 40, whose own signal
    // calls that slot again and hands 40 back to the slider. The slider already holds 40 and emits
    // nothing, which ends the circle. Signatures hold argument types without names, and the types
    // pick the overload, as with currentIndexChanged(int) and currentIndexChanged(QString).
    static const QVector<SConnection> table{
        {"m_pVolumeProcess", SIGNAL(volumeDataChanged()), nullptr, SLOT(onVolumeDataChanged())},
        {"m_pSliceOptionGroup", SIGNAL(buttonClicked(int)), nullptr, SLOT(onSliceColorTableOptionChanged(int))},
        {"m_pRenderEffectsDlgButton", SIGNAL(clicked()), nullptr, SLOT(onClickRenderEffectsDlgButton())},
        {"m_pMedianFilterDenoiseCheckBox", SIGNAL(toggled(bool)), nullptr, SLOT(onMedianFilterDenoiseToggled(bool))},
        {"m_pBestRenderQualityCheckBox", SIGNAL(toggled(bool)), nullptr, SLOT(onBestRenderQualityCheckBoxToggled(bool))},
        {"m_pSaveResultsBtn", SIGNAL(clicked()), nullptr, SLOT(onClickResultsSave())},
        {"m_pLoadResultsBtn", SIGNAL(clicked()), nullptr, SLOT(onClickResultsLoad())},
        {"m_pDeleteResultsBtn", SIGNAL(clicked()), nullptr, SLOT(onClickResultsDelete())},
        {"preferences", SIGNAL(activeUserChanged()), nullptr, SLOT(onActiveUserChange())},
        {"preferences", SIGNAL(updatePreferenceSetting()), nullptr, SLOT(updateUserPreferences())},
        {"m_pSliceColorTable", SIGNAL(currentIndexChanged(int)), nullptr, SLOT(onSelChangeSliceColorTableCombo(int))},
        {"m_pColorTableCombo", SIGNAL(currentIndexChanged(int)), nullptr, SLOT(onSelChangeVolumeColorTableCombo(int))},
        {"m_pSliceReverseColorMapCheck", SIGNAL(clicked()), nullptr, SLOT(onClickSliceColorTableReverseCheckBox())},
        {"m_pReverseColorMapCheck", SIGNAL(clicked()), nullptr, SLOT(onClickVolumeColorTableReverseCheckBox())},
        {"m_pSliceOpacitySlider", SIGNAL(valueChanged(int)), nullptr, SLOT(onSliceOpacitySliderChanged(int))},
        {"m_pSliceOpacitySpinBox", SIGNAL(valueChanged(int)), nullptr, SLOT(onSliceOpacitySliderChanged(int))},
        {"m_pSliceOpacitySlider", SIGNAL(valueChanged(int)), "m_pSliceOpacitySpinBox", SLOT(setValue(int))},
        {"m_pSliceOpacitySpinBox", SIGNAL(valueChanged(int)), "m_pSliceOpacitySlider", SLOT(setValue(int))},
        {"m_pExtract2DImageFromVolume", SIGNAL(clicked()), nullptr, SLOT(on2DMIPProjectionImageButtonClicked())},
        {"m_pSliceMinIntensitySlider", SIGNAL(valueChanged(int)), nullptr, SLOT(onChangeSliceMinIntensitySliderValue(int))},
        {"m_pSliceMinIntensitySpinBox", SIGNAL(valueChanged(double)), nullptr,
         SLOT(onChangeSliceMinIntensitySpinBoxValue(double))},
        {"m_pSliceMaxIntensitySlider", SIGNAL(valueChanged(int)), nullptr, SLOT(onChangeSliceMaxInstensitySliderValue(int))},
        {"m_pSliceMaxIntensitySpinBox", SIGNAL(valueChanged(double)), nullptr,
         SLOT(onChangeSliceMaxIntensitySpinBoxValue(double))},
        {"m_pLODSlider", SIGNAL(valueChanged(int)), nullptr, SLOT(onReleaseLevelOfDetailSlider(int))},
        {"m_pResetLODButton", SIGNAL(clicked()), nullptr, SLOT(onLevelOfDetailReset())},
        {"m_pVolumeButtonGroup", SIGNAL(toggled(bool)), nullptr, SLOT(onVolumeButtonGroupToggled(bool))},
        {"m_pTransferFunctionWidget", SIGNAL(colorsChanged()), nullptr, SLOT(onTransferFunctionChanged())},
        {"m_pMIPCheckBox", SIGNAL(toggled(bool)), nullptr, SLOT(onMIPToggled(bool))},
        {"m_pLightingCheckBox", SIGNAL(toggled(bool)), nullptr, SLOT(onLightingToggled(bool))},
        {"m_pTransformToolBtn", SIGNAL(toggled(bool)), nullptr, SLOT(onToggleTransformTool(bool))},
        {"m_pTransformResetBtn", SIGNAL(clicked()), nullptr, SLOT(onToggleTransformReset())},
        {"m_pLogarithmicHistogramCheckBox", SIGNAL(toggled(bool)), nullptr, SLOT(onLogarithmicHistogramCheckBox(bool))},
        {"m_pCroptoolButton", SIGNAL(toggled(bool)), nullptr, SLOT(onToggleCropTool(bool))},
        {"m_pVolumeInfoDialogButton", SIGNAL(clicked()), nullptr, SLOT(onShowVolumeInfoDialog())},
        {"m_pFiducialRegistrationButton", SIGNAL(clicked()), nullptr, SLOT(onToggleFiducialRegistration())},
        {"m_pCropResetBtn", SIGNAL(clicked()), nullptr, SLOT(onCropReset())},
        {"m_pSavedResultsCB", SIGNAL(editTextChanged(QString)), nullptr, SLOT(onChangeResultsName(QString))},
        {"m_pAutoFitToolButton", SIGNAL(clicked()), nullptr, SLOT(onClickAutoFitTB())},
        {"m_pClearToolButton", SIGNAL(clicked()), nullptr, SLOT(onClickClearTransferFunction())},
        {"m_pTransferPointOpenBtn", SIGNAL(clicked()), nullptr, SLOT(onClickTrnsPointsOpenBtn())},
        {"m_pTansferPointsSaveBtn", SIGNAL(clicked()), nullptr, SLOT(onClickTrnsPointsSaveBtn())},
        {"m_pHistogramWindowTB", SIGNAL(clicked()), nullptr, SLOT(onClickHistogramWindowTB())},
        {"m_pOpacitySlider", SIGNAL(sliderReleased()), nullptr, SLOT(onOpacitySliderReleased())},
        {"m_pMinMaxUnitCB", SIGNAL(currentIndexChanged(QString)), nullptr, SLOT(onMinMaxUnitCBIndexChanged(QString))},
        {"m_pSliceViewerSlider", SIGNAL(valueChanged(int)), nullptr, SLOT(onVolumeSliceViewerSliderChange(int))},
        {"m_pSliceOrientation", SIGNAL(currentIndexChanged(int)), nullptr, SLOT(onVolumeSliceOrientationChange(int))},
        {"m_pExpandSliceView", SIGNAL(clicked()), nullptr, SLOT(onClickSliceLayoutWindowTB())},
        {"m_pResultsCopyAction", SIGNAL(triggered()), nullptr, SLOT(onMenuActivated())},
        {"m_pResultsSelectAllAction", SIGNAL(triggered()), nullptr, SLOT(onMenuActivated())},
        {"m_pResultsExportAction", SIGNAL(triggered()), nullptr, SLOT(onMenuActivated())},
        {"m_pMultiModalityLV", SIGNAL(customContextMenuRequested(QPoint)), nullptr, SLOT(onMouseClicked(QPoint))},
        {"VolumeVizTabWidget", SIGNAL(currentChanged(int)), nullptr, SLOT(onVolumeVizTabChanged(int))},
    };
    // The vector is built on the first call and kept, so the reference stays valid after the
    // return.
    return table;
}

// Resolves one name of a table row, for the sender and the receiver alike. The result may be null,
// which connectByName turns into a refusal.
QObject* CHXVolumeVizPalette::connectionObject(const char* pszName)
{
    // A null name stands for the palette itself, which is how most rows name their receiver.
    if (!pszName)
        return this;
    const QString strName = QLatin1String(pszName);
    // This name is reserved: it is tested before the search, so a child control called
    // "preferences" would not be reached.
    if (strName == QLatin1String("preferences"))
        return CHXPreference::getSignalHandler();
    // The search goes through nested children too. It finds the menu actions, which belong to the
    // results menu and not directly to the palette.
    return findChild<QObject*>(strName);
}

// Both signature texts must be non-null and come from SIGNAL and SLOT, because the message skips
// their first character without a check. Either object may be null. The volume loading uses this
// method as well, for a signal of the sequence window.
bool CHXVolumeVizPalette::connectByName(QObject* pSender, const char* pszSignal, QObject* pReceiver, const char* pszSlot)
{
    // The texts carry Qt's code digit in front of the signature.
    const QString strWhat = QStringLiteral("%1 %2 -> %3")
                                .arg(pSender ? pSender->objectName() : QStringLiteral("(none)"),
                                     QLatin1String(pszSignal + 1), QLatin1String(pszSlot + 1));
    // A missing object is caught before Qt is asked; connect itself yields false for an unknown
    // signature or for arguments that do not fit.
    if (pSender && pReceiver && QObject::connect(pSender, pszSignal, pReceiver, pszSlot))
        return true;
    // A row whose sender is missing reads, for example, "(none) clicked() -> onCropReset()". The
    // receiver is not named, so a missing receiver shows only through the slot.
    m_lstRefusedConnections << strWhat;
    postLogEntry(QStringLiteral("3D Multi-Modality Tools: connection refused: %1").arg(strWhat), 3,
                 LogFallback::MessageHandler);
    return false;
}

// Call it once per palette, after initResultsMenu: a second call would connect each pair again and
// run its slot twice per signal.
void CHXVolumeVizPalette::makeConnections()
{
    // The result is ignored on purpose of the loop: a refused row is already noted, and the rows
    // after it are still connected.
    for (const SConnection& row : connectionTable())
        connectByName(connectionObject(row.pszSender), row.pszSignal, connectionObject(row.pszReceiver), row.pszSlot);
}
