/*
 * Relays the application's signals to a palette widget and brings volumes picked in an import
 * dialog into a sequence. Both widgets are built on first demand and held in guarded pointers, so
 * the slots test for the palette and do nothing while there is none. A load runs from the dialog
 * through onLoadButtonClicked, which finds or creates the target sequence, makes it the palette's
 * current one, and then emits the file list that loadSelectedFileList hands to the palette. The
 * slots that follow a change of dataset, sequence or tab let the palette update itself first and
 * then report its validity to the host, since the validity is read from the palette's new state.
 */
#include "plugin/CHXVolumeVizPlugin.h"

#include "browser/C3DMMImportDialog.h"
#include "palette/CHXVolumeVizPalette.h"
#include "readers/VolumeQuantize.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxdicom/image/CHXDcmImage.h"
#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/process/EventServing.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTabWidget>
#include <QThread>

#include <algorithm>

namespace {

// The volume file functions live in the plug-in's core library; naming them here links them into
// the module, which offers them to other programs by their C names.
using ExportedFunction = void (*)();
// Nothing reads this array. The used attribute keeps it in the object file all the same, and with
// it the references that make the linker take in the two functions.
[[maybe_unused]] __attribute__((used)) const ExportedFunction kExportedFunctions[] = {
    reinterpret_cast<ExportedFunction>(&readFileContents), reinterpret_cast<ExportedFunction>(&quantize)};

constexpr int kAcquisitionProcess = 0x1000;
constexpr int kTabWidthLimit = 270;

// The whole name must match, ignoring case: "3d view" passes, "3D View 2" does not.
bool isVolumeTab(const QString& strName)
{
    return strName.compare(QLatin1String("Sequence View"), Qt::CaseInsensitive) == 0 ||
           strName.compare(QLatin1String("3D View"), Qt::CaseInsensitive) == 0;
}

// Null gives false, so a window's sequence can be passed in unchecked.
bool qualifies(CHXSSequenceDataset* pSequence)
{
    return pSequence && (pSequence->isSLASequence() || pSequence->is3DSceneOnlySequence() || pSequence->isCTSequence(false));
}

} // namespace

CHXVolumeVizPlugin::CHXVolumeVizPlugin() = default;

// Both widgets are created without a parent, so they are deleted here. If a widget was already
// destroyed elsewhere, its guarded pointer is null and the delete does nothing.
CHXVolumeVizPlugin::~CHXVolumeVizPlugin()
{
    delete m_pImportDialog.data();
    delete m_pPalette.data();
}

// Null until executePlugin has built the dialog, and null again once the dialog is destroyed.
C3DMMImportDialog* CHXVolumeVizPlugin::importDialog() const
{
    return m_pImportDialog.data();
}

// Later calls return the same widget. If it has been destroyed in the meantime, the guarded
// pointer is null and the next call builds and connects a new one.
QWidget* CHXVolumeVizPlugin::getPalette()
{
    if (!m_pPalette) {
        m_pPalette = new CHXVolumeVizPalette(nullptr, nullptr, false, Qt::WindowFlags());
        // At most 270 pixels, but never narrower than its pages need: the transfer-function
        // editor has a fixed width and its right end must stay inside the tool palette's dock.
        QTabWidget* pTabs = m_pPalette->VolumeVizTabWidget;
        // Pages that need 310 pixels raise the limit to 310; pages that need 200 leave it at 270.
        pTabs->setMaximumWidth(std::max(kTabWidthLimit, pTabs->minimumSizeHint().width()));
        connect(m_pPalette, &CHXVolumeVizPalette::addToWorkspace, this, &CHXVolumeVizPlugin::onSignalAddWidgetToWorkspace);
        connect(m_pPalette, &CHXVolumeVizPalette::dicomLoadingFailed, this, &CHXVolumeVizPlugin::onSignaldicomLoadingFailed);
        // This connects the plug-in to itself, so it outlives the palette, unlike the two
        // connections above. Without the unique flag, building a second palette would connect it
        // again and each file list would be loaded twice.
        connect(this, &CHXVolumeVizPlugin::signaLoadSelectedFileList, this, &CHXVolumeVizPlugin::loadSelectedFileList,
                Qt::UniqueConnection);
        m_pImportDialog.clear();
    }
    return m_pPalette;
}

// The action is made once and is a child of the plug-in, which deletes it; callers get the same
// pointer on each call.
QAction* CHXVolumeVizPlugin::pluginAction()
{
    if (!m_pPluginAction) {
        m_pPluginAction = new QAction(QStringLiteral("Browse 3D Volumetric data..."), this);
        m_pPluginAction->setCheckable(false);
        m_pPluginAction->setEnabled(true);
        m_pPluginAction->setVisible(true);
        m_pPluginAction->setStatusTip(QStringLiteral("Browse 3D Volumetric data"));
        m_pPluginAction->setObjectName(QStringLiteral("Browse 3D Volumetric data..."));
        m_pPluginAction->setWhatsThis(
            QStringLiteral("<b>Browse 3D Volumetric data: </b><br>Browse for 3D Volumetric Data.</br>"));
    }
    return m_pPluginAction;
}

QIcon CHXVolumeVizPlugin::pluginIcon()
{
    const QPixmap pixmap(QStringLiteral(":/Resource/3dmmsearch.xpm"));
    // A resource that cannot be found gives a null pixmap, which is answered with an empty icon
    // instead of being scaled.
    if (pixmap.isNull())
        return QIcon();
    return QIcon(pixmap.scaled(20, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Opens the import dialog, or brings the existing one to the front, so one dialog serves repeated
// calls.
void CHXVolumeVizPlugin::executePlugin()
{
    // The system check needs the palette to ask; before a palette exists the dialog opens without
    // it.
    if (m_pPalette && !m_pPalette->is3DMMSupported()) {
        CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                                QStringLiteral("This system doesn't meet the minimum requirements for '%1")
                                        .arg(getPaletteName() + QStringLiteral("'.")) +
                                    QStringLiteral("\nPlease refer to the Helvix") +
                                    QStringLiteral(" User Guide for this tool's minimum system and graphic card (GPU) "
                                                   "requirements."),
                                QStringLiteral("&OK"), QString(), QString(), 0, -1);
        return;
    }
    if (!m_pImportDialog) {
        m_pImportDialog = new C3DMMImportDialog(nullptr, "Multi Modality Browser", false,
                                                Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                    Qt::WindowMinMaxButtonsHint);
        onSignalAddWidgetToWorkspace(m_pImportDialog);
        connect(m_pImportDialog->m_LoadVolume, &QPushButton::clicked, this, &CHXVolumeVizPlugin::onLoadButtonClicked);
        // The dialog's own load signal ends in the same slot as its button, so both ways of
        // loading pass the same checks.
        connect(m_pImportDialog, &C3DMMImportDialog::emitLoadDataSignal, this, &CHXVolumeVizPlugin::onLoadButtonClicked);
        m_pImportDialog->setAutoFillBackground(true);
        m_pImportDialog->setAutoFillBackground(false);
        m_pImportDialog->resize(m_pImportDialog->frameSize());
    }
    // A dialog that is already on screen is not displayed again, only activated and raised below.
    if (!m_pImportDialog->isVisible() || m_pImportDialog->isMinimized())
        m_pImportDialog->display();
    m_pImportDialog->activateWindow();
    m_pImportDialog->raise();
    m_pImportDialog->setFocus(Qt::OtherFocusReason);
}

// Tries the active window first and falls back to creating a sequence. An active sequence window
// whose sequence does not qualify goes straight to the fallback. May block for up to
// kNewSequenceWaitMs and may return null.
CHXSSequenceDataset* CHXVolumeVizPlugin::targetSequence()
{
    const bool bNewWindow = m_pImportDialog && m_pImportDialog->isLoadInNewWindow();
    CHXSSequenceDataset* pTarget = nullptr;
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (auto* pSeqWindow = qobject_cast<CHXSSequenceWindow*>(pActive)) {
        CHXSSequenceDataset* pSequence = pSeqWindow->getSequenceDataset();
        if (qualifies(pSequence)) {
            if (!bNewWindow && pSeqWindow->isMinimized()) {
                pSeqWindow->showNormal();
                pSeqWindow->move(0, 70);
            }
            pTarget = pSequence;
        }
    } else if (pActive) {
        CHXSDataset* pDataset = pActive->getDataset();
        CHXSSequenceDataset* pSequence = pDataset ? pDataset->getSequenceDataset() : nullptr;
        // Narrower than qualifies(): reached through a dataset's window, a sequence that is only a
        // 3D scene is not accepted.
        if (pSequence && (pSequence->isSLASequence() || pSequence->isCTSequence(false))) {
            if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence)) {
                pWindow->activateWindow();
                if (!bNewWindow && pWindow->isMinimized())
                    pWindow->showNormal();
                pWindow->move(0, 70);
            }
            pTarget = pSequence;
        }
    }
    // With the new-window option set, a fitting sequence is passed over and a new one is made.
    if (pTarget && !bNewWindow)
        return pTarget;

    // A new 3D-scene sequence named after the user and the time.
    const QDateTime now = QDateTime::currentDateTime();
    // For user "ann" at 14:07:09 the name starts with "ann" and ends in "140709_3DS". The same
    // string is the key for the lookups below, so it must reach the creator unchanged.
    const QString strName = CHXPreference::getActiveUserName() + now.toString(QStringLiteral("yyyyMMddHHmmss")) +
                            QStringLiteral("_3DS");
    emit signalCreate3DSceneSequence(strName);
    QElapsedTimer timer;
    timer.start();
    // Looked up once before waiting, so a sequence created during the emit costs no delay.
    CHXSSequenceDataset* pNew = CHXSSequenceDataset::getSequenceDataset(strName);
    while (!pNew && timer.elapsed() < kNewSequenceWaitMs) {
        // The creation may need the event loop, so events are served between lookups. User input
        // is left out, so that a second click on the load button cannot start another load inside
        // this one.
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput, 50);
        QThread::yieldCurrentThread();
        pNew = CHXSSequenceDataset::getSequenceDataset(strName);
    }
    if (!pNew)
        postLogEntry(QStringLiteral("Unable to load volumetric data - the new 3D scene sequence %1 did not appear.").arg(strName),
                     3, LogFallback::MessageHandler);
    return pNew;
}

// The checks run from cheapest to most costly: a running acquisition, a missing dialog or an empty
// selection ends the load before a window is touched or a sequence created.
void CHXVolumeVizPlugin::onLoadButtonClicked()
{
    if (CHXProcess::isProcessInProgress(kAcquisitionProcess)) {
        postLogEntry(QStringLiteral("Unable to load volumetric data - data acquisition/initialization in progress. Try "
                                    "again later."),
                     2, LogFallback::MessageHandler);
        return;
    }
    if (!m_pImportDialog)
        return;
    const QStringList files = m_pImportDialog->getUpdateFileDataSelection();
    if (files.isEmpty())
        return;
    if (m_pImportDialog->m_bCTDataSelected) {
        // The folder belongs to an acquired sequence: that sequence is opened instead.
        QDir up(QFileInfo(files.first()).absolutePath());
        // The record is looked for one level above the files: for a first file /data/scan/ct/a.dcm
        // the folder searched is /data/scan. Without a record there, nothing is loaded.
        if (up.cdUp()) {
            const QString strRecord = up.absoluteFilePath(PLConstants::SEQUENCEINFO_FILENAME);
            if (QFileInfo(strRecord).isFile()) {
                // The status lives on this stack frame, so a receiver must write it during the
                // emit; a queued connection would write to it after it is gone.
                ESTATUS eStatus = HXS_NO_PROBLEM;
                emit signalLoadFile(strRecord, true, &eStatus, nullptr);
            }
        }
        return;
    }
    CHXSSequenceDataset* pSequence = targetSequence();
    if (!pSequence)
        return;
    // Must come before the emit: the file list carries no sequence, so the palette has to be on
    // the target already.
    if (m_pPalette)
        m_pPalette->onSequenceChanged(pSequence);
    // One is taken off each bound: 1 and 200 in the boxes go out as 0 and 199.
    emit signaLoadSelectedFileList(files, m_pImportDialog->m_pLowerIndex->value() - 1,
                                   m_pImportDialog->m_pHighIndex->value() - 1);
}

// Receives the plug-in's own signal; getPalette makes that connection.
void CHXVolumeVizPlugin::loadSelectedFileList(QStringList strFileList, int nMin, int nMax)
{
    if (m_pPalette)
        m_pPalette->onLoadVolumeData(strFileList, nMin, nMax);
}

// Starts from the palette's own answer and can only narrow it. A null sequence, or one without a
// window, leaves that answer as it is; a window showing some other tab turns it to false.
bool CHXVolumeVizPlugin::sequenceValidity(CHXSSequenceDataset* pSequence) const
{
    bool bValid = m_pPalette && m_pPalette->getSequenceValidity();
    if (pSequence && bValid) {
        if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence))
            bValid = isVolumeTab(pWindow->getCurrentTabName());
    }
    return bValid;
}

void CHXVolumeVizPlugin::onSignalDatasetChanged(CHXSDataset* pDataset)
{
    if (!m_pPalette)
        return;
    m_pPalette->onDatasetChanged(pDataset);
    // Reports the palette's answer alone, without the tab test that sequenceValidity adds.
    emit updatePluginValidity(m_pPalette, m_pPalette->getSequenceValidity());
}

void CHXVolumeVizPlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    if (!m_pPalette)
        return;
    m_pPalette->onSequenceChanged(pSequence);
    emit updatePluginValidity(m_pPalette, sequenceValidity(pSequence));
}

void CHXVolumeVizPlugin::onSequencePropertyChanged(CHXSSequenceDataset* pSeqDataset)
{
    if (!m_pPalette)
        return;
    // The palette recomputes its validity first, because sequenceValidity only reads the stored
    // result.
    m_pPalette->updatePaletteValidity();
    emit updatePluginValidity(m_pPalette, sequenceValidity(pSeqDataset));
}

void CHXVolumeVizPlugin::onSignalDatasetRemoved(CHXSDataset*)
{
    // Datasets of a sequence leave with their sequence, which the palette follows.
}

void CHXVolumeVizPlugin::onSignalSequenceAdded(CHXSSequenceDataset* pSequence)
{
    // The connection is made even without a palette, so property changes of sequences added
    // earlier still arrive once one is built. The unique flag keeps a sequence announced twice
    // from being reported twice.
    if (pSequence)
        connect(pSequence, &CHXSSequenceDataset::sequencePropertyChanged, this,
                &CHXVolumeVizPlugin::onSequencePropertyChanged, Qt::UniqueConnection);
    if (m_pPalette)
        m_pPalette->onSequenceAdded(pSequence);
}

void CHXVolumeVizPlugin::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (m_pPalette)
        m_pPalette->onSequenceRemoved(pSequence);
}

// The argument is compared with the tab names, so the new tab is judged by the name passed in and
// not by asking a window.
void CHXVolumeVizPlugin::onSignalUpdatePluginPalette(QString strPaletteName)
{
    if (m_pPalette)
        emit updatePluginValidity(m_pPalette, isVolumeTab(strPaletteName) && m_pPalette->getSequenceValidity());
}

void CHXVolumeVizPlugin::onSignalUpdateValidity(QWidget* pWidget, bool bVisible)
{
    emit updatePluginValidity(pWidget, bVisible);
}

void CHXVolumeVizPlugin::onSignalLoadFile(QString strFilePath, bool bShow, ESTATUS* pStatus, downloaded_save_data*)
{
    // The application loads the file; this palette hands over no download record.
    emit signalLoadFile(strFilePath, bShow, pStatus);
}

void CHXVolumeVizPlugin::onSignalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

void CHXVolumeVizPlugin::onDatasetSavedSignal()
{
    if (m_pPalette)
        m_pPalette->onClickResultsSave();
}

void CHXVolumeVizPlugin::onSignal3DViewChanged(bool)
{
    if (m_pPalette)
        m_pPalette->update3DViewChange();
}

void CHXVolumeVizPlugin::onSignalTransformObjectChanged(QString strTransformObject)
{
    if (m_pPalette)
        m_pPalette->onTransformObjectChanged(strTransformObject);
}

void CHXVolumeVizPlugin::onLoadResultsSignal(QString strFirst, QString strSecond)
{
    if (!m_pPalette)
        return;
    // What the host asks for restores the sequence as it was saved: it is no edit of the user's,
    // so the results stay unmodified.
    m_pPalette->setLoadingResults(true);
    // The second string decides the case: if it names a DICOM file it is loaded as a volume, with
    // -1 for both bounds in place of a slice range; otherwise both strings go to the results
    // loader.
    if (CHXDcmImage::isDICOM(strSecond)) {
        // After a CT sequence loads, the host names its CT data: that file is the sequence's volume.
        m_pPalette->onLoadVolumeData(QStringList{strSecond}, -1, -1);
    } else {
        // A result the sequence record names for restoring ("MULTIMODALITY.txt" and its name).
        m_pPalette->loadResults(strFirst, strSecond);
    }
    // Tested again because the palette may have been destroyed during the load. The modified mark
    // is cleared before the loading flag is lowered; a return added above must lower that flag
    // too.
    if (m_pPalette) {
        m_pPalette->setResultsModifiedForSequence(false);
        m_pPalette->setLoadingResults(false);
    }
}

void CHXVolumeVizPlugin::onSignaldicomLoadingFailed()
{
    emit loadingFailed();
}

void CHXVolumeVizPlugin::onToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER eStatusModifier)
{
    if (!m_pPalette)
        return;
    switch (eStatusModifier) {
    case HXS_TPSTATUS_3DVIEW_CLICKED:
        m_pPalette->VolumeVizTabWidget->setCurrentIndex(0);
        break;
    case HXS_TPSTATUS_3DSLICE_X_CLICKED:
    case HXS_TPSTATUS_3DSLICE_Y_CLICKED:
    case HXS_TPSTATUS_3DSLICE_Z_CLICKED: {
        // The Slice tab, its orientation following the clicked slice view, and the preview moved
        // to that view's position.
        const int nPreview = int(eStatusModifier) - 1; // 0 sagittal, 1 transaxial, 2 coronal
        m_pPalette->VolumeVizTabWidget->setCurrentWidget(m_pPalette->m_pSliceTab);
        // The list runs opposite to the preview numbers: sagittal 0 selects entry 2, transaxial 1
        // selects entry 1 and coronal 2 selects entry 0. The preview number is the status value
        // less one, so the X, Y and Z statuses must keep the values 1, 2 and 3.
        m_pPalette->m_pSliceOrientation->setCurrentIndex(2 - nPreview);
        m_pPalette->updateSlicePositionInPreview(nPreview);
        break;
    }
    case HXS_TPSTATUS_CT_DOUBLE_CLICKED:
        m_pPalette->onClickSliceLayoutWindowTB();
        break;
    case HXS_TPSTATUS_3DSOURCES_ADDED:
        // Added sources change the display only while the volume group is checked. click() runs
        // the button's connected slots as a user's press would, and does nothing if the button is
        // disabled.
        if (m_pPalette->m_pVolumeButtonGroup->isChecked()) {
            m_pPalette->m_pMIPCheckBox->setChecked(true);
            m_pPalette->m_pClearToolButton->click();
        }
        break;
    default:
        break;
    }
}
