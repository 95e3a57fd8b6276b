/*
 * Passes the program's notifications on to one tomography palette, made on first request, and
 * reports back whether it is usable. A dataset or sequence change goes to the palette first, then
 * one of the `validAfter...` rules is evaluated and its answer leaves through
 * `onSignalUpdateValidity`. The shared state is `m_pPalette`, a guarded pointer that turns null
 * when the palette is deleted elsewhere. `paletteUsable` and the other palette hooks dereference
 * it unchecked, so their callers test it first.
 */
#include "CTomoPalettePluginBase.h"

#include "tomopalette/CTomoPaletteBase.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

CTomoPalettePluginBase::~CTomoPalettePluginBase()
{
    // When a parent widget has already deleted the palette, the guarded pointer holds null and
    // this delete does nothing.
    delete m_pPalette.data();
}

void CTomoPalettePluginBase::init()
{
    // With pointer and flag both reset, the next `getPalette` makes a palette even when
    // `m_bRecreateDeletedPalette` is false.
    m_pPalette.clear();
    m_bPaletteMade = false;
}

QWidget* CTomoPalettePluginBase::getPalette()
{
    if (m_pPalette)
        return m_pPalette.data();
    // A null pointer with the flag set means that a palette was made and has since been deleted.
    if (m_bPaletteMade && !m_bRecreateDeletedPalette)
        return nullptr;
    m_bPaletteMade = true;
    m_pPalette = createPalette();
    connect(m_pPalette.data(), &CHXSBasePalette::ask3DPletteLoadOrgan, this, &CTomoPalettePluginBase::onSignalSelectOrganDatabase);
    connect(m_pPalette.data(), &CHXSBasePalette::_Signal3DSceneChanged, this, &CTomoPalettePluginBase::signal3DSceneChanged);
    return m_pPalette.data();
}

CTomoPaletteBase* CTomoPalettePluginBase::tomoPalette() const
{
    // The member has the more general type; the cast relies on `createPalette` being what fills
    // it.
    return static_cast<CTomoPaletteBase*>(m_pPalette.data());
}

bool CTomoPalettePluginBase::paletteUsable() const
{
    return tomoPalette()->m_bValidData && !tomoPalette()->solverTable().isEmpty();
}

void CTomoPalettePluginBase::paletteDatabaseChanged()
{
    tomoPalette()->onDatabaseChanged();
}

void CTomoPalettePluginBase::paletteSceneReplaced()
{
    // The answer is ignored: with no Cancel offered, the buttons are disabled even after a failed
    // save. Asking comes first, while the result can still be saved.
    tomoPalette()->askToSaveExistingResults(false);
    tomoPalette()->disableResultsTab(true);
}

void CTomoPalettePluginBase::paletteCopyToClipboard(const QString& strTab)
{
    tomoPalette()->CopyToClipboard(strTab);
}

QPixmap CTomoPalettePluginBase::palettePrintPixmap()
{
    return tomoPalette()->getPrintPreviewPixmap();
}

void CTomoPalettePluginBase::onAdvancedOptionChanged(bool bAdvanced)
{
    if (m_pPalette)
        tomoPalette()->advanced_mode_options(bAdvanced);
}

bool CTomoPalettePluginBase::validAfterDatasetChange() const
{
    return m_pPalette && paletteUsable();
}

bool CTomoPalettePluginBase::validAfterSequenceChange(CHXSSequenceDataset* pSequence) const
{
    // Without a sequence there is no tab to judge, so the dataset rule alone decides.
    if (!validAfterDatasetChange() || !pSequence)
        return validAfterDatasetChange();
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    // The dataset rule already holds here, so a sequence without a window counts as valid.
    if (!pWindow)
        return true;
    return usableWithSequenceTab(pWindow->getCurrentTabName());
}

bool CTomoPalettePluginBase::validAfterTabChange(const QString& strTab) const
{
    // A matching tab is necessary but not sufficient: "data preview" passes in any case, yet the
    // palette must still be usable.
    for (const char* pszTab : {"Sequence View", "3D View", "Data Preview"})
        if (strTab.compare(QLatin1String(pszTab), Qt::CaseInsensitive) == 0)
            return validAfterDatasetChange();
    return false;
}

void CTomoPalettePluginBase::onSignalDatasetChanged(CHXSDataset* pDataset)
{
    if (!m_pPalette)
        return;
    // The palette handles the change before the validity is computed, because the handling may
    // alter `m_bValidData`, which the rule reads.
    m_pPalette->onDatasetChanged(pDataset);
    onSignalUpdateValidity(m_pPalette.data(), validAfterDatasetChange());
}

void CTomoPalettePluginBase::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    if (!m_pPalette)
        return;
    m_pPalette->onSequenceChanged(pSequence);
    onSignalUpdateValidity(m_pPalette.data(), validAfterSequenceChange(pSequence));
}

void CTomoPalettePluginBase::onSignalDatasetRemoved(CHXSDataset* pDataset)
{
    if (m_pPalette)
        m_pPalette->onDatasetRemoved(pDataset);
}

void CTomoPalettePluginBase::onSignalSequenceAdded(CHXSSequenceDataset* pSequence)
{
    // Connected even while no palette exists, so that a palette made later still gets its validity
    // updated when this sequence's properties change.
    if (pSequence)
        connect(pSequence, &CHXSSequenceDataset::sequencePropertyChanged, this, &CTomoPalettePluginBase::onSequencePropertyChanged);
    if (m_pPalette)
        m_pPalette->onSequenceAdded(pSequence);
}

void CTomoPalettePluginBase::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (m_pPalette)
        m_pPalette->onSequenceRemoved(pSequence);
}

void CTomoPalettePluginBase::onSequencePropertyChanged(CHXSSequenceDataset* pSequence)
{
    if (m_pPalette)
        onSignalUpdateValidity(m_pPalette.data(), validAfterSequenceChange(pSequence));
}

void CTomoPalettePluginBase::onSignalUpdatePluginPalette(QString strTab)
{
    const bool bValid = validAfterTabChange(strTab);
    if (!m_pPalette && bValid)
        return;
    onSignalUpdateValidity(m_pPalette.data(), bValid);
}

void CTomoPalettePluginBase::onSignalUpdateValidity(QWidget* pWidget, bool bValid)
{
    emit updatePluginValidity(pWidget, bValid);
}

void CTomoPalettePluginBase::onSignalSelectOrganDatabase(QString& strOrgan, QMutex& oMutex)
{
    // The name travels by reference, so what a directly connected receiver writes into it is
    // visible to the caller.
    emit ask3DPletteLoadOrgan(strOrgan, oMutex);
}

void CTomoPalettePluginBase::onSignalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

void CTomoPalettePluginBase::onSignalDatabaseChanged()
{
    if (m_pPalette && paletteUsable())
        paletteDatabaseChanged();
}

void CTomoPalettePluginBase::onSignal3DSceneChanged(QString strPaletteName)
{
    // A palette's own report comes back here too; "qtom" matches the kind "QTOM", and its results
    // stay untouched.
    if (!m_pPalette || strPaletteName.compare(paletteKind(), Qt::CaseInsensitive) == 0)
        return;
    paletteSceneReplaced();
}

void CTomoPalettePluginBase::onRestoreWindows(bool bValue)
{
    emit restoreWindowsToMain(bValue);
}

void CTomoPalettePluginBase::onSignalCopyToClipboard(QString strTab)
{
    if (m_pPalette)
        paletteCopyToClipboard(strTab);
}

void CTomoPalettePluginBase::onSignalGetPrintPixmap(bool bPrintPreview)
{
    if (!m_pPalette)
        return;
    QPixmap oPixmap = palettePrintPixmap();
    if (oPixmap.isNull())
        return;
    if (bPrintPreview)
        emit printPreview(oPixmap, true);
    else
        emit printPixmap(oPixmap, true);
}

void CTomoPalettePluginBase::signal3DSceneChanged(QString strPaletteName)
{
    // Other palettes hear of the scene change first, then the program is told that the plug-in's
    // status changed.
    emit shoot3DSceneChanged(strPaletteName);
    emit signalToolPalettePluginStatusModified(HXS_TPSTATUS_3DSOURCES_ADDED);
}
