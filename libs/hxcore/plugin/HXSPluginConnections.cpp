/*
 * Holds the signal and slot tables for tool and palette plug-ins and turns one row at a time into
 * a string-based Qt connection. Rows name their ends by role, not by object, so the same constant
 * tables serve any number of plug-ins; connectPluginRow swaps the roles for the objects passed to
 * it. The signatures are plain text that the compiler cannot check, so a misspelt one shows up
 * only at run time, as a failed or skipped row. No state is kept between calls.
 */
#include "hxcore/plugin/HXSPluginConnections.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>

namespace hxplugin {

namespace {
// One-letter aliases keep the table rows short: the first and third columns are the sending and
// receiving ends, the last says whether a missing slot is tolerated.
constexpr EPluginEndpoint P = EPluginEndpoint::Plugin;
constexpr EPluginEndpoint A = EPluginEndpoint::Application;
constexpr EPluginEndpoint M = EPluginEndpoint::MainMenu;
constexpr ESlotPresence R = ESlotPresence::Required;
constexpr ESlotPresence O = ESlotPresence::Optional;
} // namespace

// The texts are kept as the connections were written; Qt normalises the blanks.
const std::array<SPluginConnection, 19> kToolPluginConnections = {{
    {P, "updateToolPluginValidity(QAction*,bool ,bool)", M, "onSignalUpdateToolPluginValidity(QAction*,bool,bool)", R},
    {P, "signalLoadFile(QString,bool,ESTATUS *,downloaded_save_data *)", M,
     "onSignalLoadFile(QString , bool ,ESTATUS *, downloaded_save_data *)", R},
    {P, "addWidgetToWorkspace(QWidget*)", A, "onSignalAddWidgetToWorkspace(QWidget*)", R},
    {P, "printPixmap(QPixmap,bool)", M, "printResult(QPixmap,bool)", R},
    {P, "databaseChanged()", A, "signalDatabaseChanged()", R},
    {A, "datasetChanged(CHXSDataset*)", P, "onSignalDatasetChanged(CHXSDataset*)", R},
    {A, "sequenceChanged(CHXSSequenceDataset*)", P, "onSignalSequenceChanged(CHXSSequenceDataset*)", R},
    {A, "datasetRemoved(CHXSDataset*)", P, "onSignalDatasetRemoved(CHXSDataset*)", R},
    {A, "sequenceAdded(CHXSSequenceDataset*)", P, "onSignalSequenceAdded(CHXSSequenceDataset*)", R},
    {A, "sequenceRemoved(CHXSSequenceDataset*)", P, "onSignalSequenceRemoved(CHXSSequenceDataset*)", R},
    {A, "advancedOptionChanged(bool)", P, "onAdvancedOptionChanged(bool)", R},
    {A, "copyToClipboard(QString)", P, "onSignalCopyToClipboard(QString)", R},
    {A, "getPrintPixmap(bool)", P, "onSignalGetPrintPixmap(bool)", R},
    {P, "printPreview(QPixmap&, bool)", M, "onSignalPrintPreview(QPixmap&, bool)", R},
    {P, "shootCopyToClipBoard(QString)", A, "signalCopyToClipboard(QString)", R},
    {M, "saveToTessaly()", P, "onSignalSaveToTessaly()", R},
    {A, "shoot3DViewChanged(bool)", P, "onSignalPlugin3DViewChanged(bool)", R},
    {A, "updateVisiblePalette(QString)", P, "onSignalUpdatePluginMenu(QString)", R},
    {P, "makeMeasurement(bool,bool)", A, "makeMeasurements(bool,bool)", R},
}};

// The array size is written here and in the header, so adding or removing a row means changing
// both. Too many rows do not compile, but too few do: the remaining elements are zero-filled, with
// null signatures and both ends equal to Plugin. Row order matters where one signal has several
// slots, since Qt calls them in the order they were connected: roiChanged() reaches
// onSignalROIDeleted() before onSignalupdateROIList().
const std::array<SPluginConnection, 43> kPalettePluginConnections = {{
    {A, "datasetChanged(CHXSDataset*)", P, "onSignalDatasetChanged(CHXSDataset*)", R},
    {A, "sequenceChanged(CHXSSequenceDataset*)", P, "onSignalSequenceChanged(CHXSSequenceDataset*)", R},
    {A, "datasetRemoved(CHXSDataset*)", P, "onSignalDatasetRemoved(CHXSDataset*)", R},
    {A, "sequenceAdded(CHXSSequenceDataset*)", P, "onSignalSequenceAdded(CHXSSequenceDataset*)", R},
    {A, "sequenceRemoved(CHXSSequenceDataset*)", P, "onSignalSequenceRemoved(CHXSSequenceDataset*)", R},
    {A, "databaseChanged()", P, "onSignalDatabaseChanged()", R},
    {P, "updatePluginValidity(QWidget* ,bool)", A, "onSignalUpdateValidity(QWidget*,bool)", R},
    {A, "advancedOptionChanged(bool)", P, "onAdvancedOptionChanged(bool)", R},
    {A, "updateVisiblePalette(QString)", P, "onSignalUpdatePluginPalette(QString)", R},
    {A, "toolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER)", P,
     "onToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER)", R},
    {P, "signalToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER)", A,
     "onToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER)", R},
    {P, "ask3DPletteLoadOrgan(QString&, QMutex &)", A, "select3DOrganDatabase(QString&, QMutex &)", R},
    {P, "signalLoadFile(QString, bool,ESTATUS *,downloaded_save_data *)", M,
     "onSignalLoadFile(QString, bool, ESTATUS *, downloaded_save_data *)", R},
    {P, "changeSeqWndUnit(const QString&, EDISPLAYUNIT)", A, "changeSeqWindowUnit(const QString&, EDISPLAYUNIT)", R},
    {P, "createSequence(QStringList,bool)", M, "onSignalCreateSequence(QStringList,bool)", R},
    {P, "addWidgetToWorkspace(QWidget*)", A, "onSignalAddWidgetToWorkspace(QWidget*)", R},
    {P, "makeMeasurement(bool,bool)", A, "makeMeasurements(bool,bool)", R},
    {A, "binningChanged(bool)", P, "onSignalBinningChanged(bool)", R},
    {A, "roiResizedSignal(QString)", P, "onSignalROIModified(QString)", R},
    {A, "roiMovedSignal(QString)", P, "onSignalROIModified(QString)", R},
    {A, "roiChanged()", P, "onSignalROIDeleted()", R},
    {A, "roiChanged()", P, "onSignalupdateROIList()", R},
    {A, "updateSPUMTools(SSpecUnmixControls*)", P, "onSignalUpdateSPUMTools(SSpecUnmixControls*)", R},
    {A, "copyToClipboard(QString)", P, "onSignalCopyToClipboard(QString)", R},
    {A, "askToSaveExistingResults()", P, "onSignalAskToSaveResults()", R},
    {A, "shoot3DViewChanged(bool)", P, "onSignal3DViewChanged(bool)", R},
    {A, "shootApplyQuantificationResult(RECONTYPE)", P, "onSignalApplyQuantificationResult(RECONTYPE)", R},
    {P, "printPixmap(QPixmap,bool)", M, "printResult(QPixmap,bool)", R},
    {A, "getPrintPixmap(bool)", P, "onSignalGetPrintPixmap(bool)", R},
    {A, "hideGraphWindows()", P, "onHideAllGraphWindows()", R},
    {P, "printPreview(QPixmap&, bool)", M, "onSignalPrintPreview(QPixmap&, bool)", R},
    {P, "shoot3DSceneChanged(QString)", A, "signal3DSceneChanged(QString)", R},
    {A, "shoot3DSceneChanged(QString)", P, "onSignal3DSceneChanged(QString)", R},
    {A, "transformObjectChanged(QString)", P, "onSignalTransformObjectChanged(QString)", R},
    {M, "shootLoadResultsSignal(QString, QString)", P, "onLoadResultsSignal(QString, QString)", R},
    {M, "shootDatasetSaveSignal()", P, "onDatasetSavedSignal()", R},
    {P, "signalCreate3DSceneSequence(QString)", M, "create3DSceneSequence(QString)", R},
    {P, "loadingFailed()", A, "onSignalloadingFailed()", R},
    {P, "restoreWindowsToMain(bool)", A, "onSetEnabledWindows(bool)", R},
    {M, "signalLoadUnmix()", P, "onLoadUnmixDlg()", R},
    {M, "signalStartUnmixing()", P, "onStartUnmixing()", O},
    {M, "signalDisableSpumBatchProcessing()", P, "onSignalDisableSpumBatchProcessing()", O},
    {P, "signalLoadBrowseWindow(QList<QString>, QList<QString>)", M, "onLoadBrowseDlg(QList<QString>, QList<QString>)", R},
}};

// Chooses the objects, tests an optional slot, then connects. The connection is made without
// Qt::UniqueConnection, so running the same row twice for the same objects makes the slot run
// twice per signal. Qt drops the connection itself when either object is destroyed.
EConnectResult connectPluginRow(const SPluginConnection& oRow, QObject* pPlugin, QObject* pApplication,
                                QObject* pMainMenu)
{
    // Maps a role to one of the three arguments. An object the row does not use may be null: a
    // Plugin to MainMenu row works with a null pApplication.
    auto pick = [&](EPluginEndpoint e) -> QObject* {
        switch (e) {
        case EPluginEndpoint::Plugin:
            return pPlugin;
        case EPluginEndpoint::Application:
            return pApplication;
        case EPluginEndpoint::MainMenu:
            return pMainMenu;
        }
        // Reached only for a value outside the enumeration; the null then ends as Failed below.
        return nullptr;
    };
    QObject* pSender = pick(oRow.eSender);
    QObject* pReceiver = pick(oRow.eReceiver);
    // Must come before the slot lookup, which calls metaObject() on the receiver.
    if (!pSender || !pReceiver)
        return EConnectResult::Failed;
    // indexOfSlot compares exact text and returns -1 for no match, so the signature is normalised
    // first: f(QString , bool) becomes f(QString,bool). Inherited slots are found too. Required
    // rows bypass this test, so a missing slot reaches connect() and gives Failed. For an optional
    // row whose slot exists, a missing signal still fails.
    if (oRow.eSlotPresence == ESlotPresence::Optional
        && pReceiver->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(oRow.pszSlot).constData()) < 0)
        return EConnectResult::Skipped;
    // The textual form of SIGNAL() and SLOT(): a code digit before the signature.
    const QByteArray signal = QByteArray("2") + oRow.pszSignal;
    // For example, the row from databaseChanged() to signalDatabaseChanged() gives
    // "2databaseChanged()" and "1signalDatabaseChanged()". Code 1 makes Qt search the receiver's
    // slots, so the latter must be declared as a slot there, whatever its name suggests.
    const QByteArray slot = QByteArray("1") + oRow.pszSlot;
    // The returned connection handle tests false when a signal or slot is not found or their
    // arguments do not match. A slot may take fewer arguments than its signal, but not more.
    return QObject::connect(pSender, signal.constData(), pReceiver, slot.constData()) ? EConnectResult::Connected
                                                                                      : EConnectResult::Failed;
}

} // namespace hxplugin
