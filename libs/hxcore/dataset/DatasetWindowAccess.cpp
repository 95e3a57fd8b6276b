/*
 * Answers the dataset's questions about its windows by looking the window up afresh on each call,
 * so no window pointer is stored here. A dataset's image window is found through CHXSImageWindow,
 * the active window through CHXSChildWindow. Where a member of the window is needed the pointer is
 * tested first, so a missing window means false, null or no action. The three classes wrap
 * dialogs: the constructor builds and fills one, exec runs it, and the accessors read its result
 * while the wrapper lives.
 */
#include "hxcore/dataset/DatasetWindowAccess_p.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dialogs/HXSFluoNonUniformityDialogs.h"
#include "hxcore/dialogs/HXSPhotoMaskDialogs.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"

#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

namespace hxdataset {

QWidget* imageWindowOf(CHXSDataset* pDataset)
{
    return CHXSImageWindow::getImageWindow(pDataset);
}

void forgetImageWindowOf(CHXSDataset* pDataset)
{
    CHXSImageWindow::getDatasetWndMap()->remove(pDataset);
}

QWidget* activeWindow()
{
    return CHXSChildWindow::getActiveChildWnd();
}

bool isActiveWindowSequence()
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    return pActive && pActive->getIsSequenceWindow();
}

CHXSDataset* activeImageWindowDataset()
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    // A sequence window also counts as an active data window, so it is ruled out before the
    // dataset is asked for.
    return pActive && !pActive->getIsSequenceWindow() ? pActive->getDataset() : nullptr;
}

bool isActiveImageWindowOf(CHXSDataset* pDataset)
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    // Without the test of pActive, a dataset without an image window would compare null with null
    // and count as active whenever no data window is active.
    return pActive && pActive == CHXSImageWindow::getImageWindow(pDataset);
}

bool isPreviewButtonOn(CHXSDataset* pDataset, bool bCheckTimer)
{
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
    return pWindow && pWindow->isPreviewButtonOn(bCheckTimer);
}

void setPreviewButtonOn(CHXSDataset* pDataset, bool bOn)
{
    if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset))
        pWindow->setPreviewButtonOn(bOn, false);
}

void setKineticControlsEnabled(CHXSDataset* pDataset, bool bEnabled)
{
    // The window's setter takes the opposite sense: enabling passes false.
    if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset))
        pWindow->setDisableKineticControls(!bEnabled);
}

void stopKineticProfileCalculation(CHXSDataset* pDataset)
{
    if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset))
        pWindow->closeKineticProfileCalcThread(true);
}

void connectNonUniformityCheckBox(CHXSDataset* pDataset, FluoNonUniformityCorrectWnd* pSingle,
                                  FluoNonUniformityCorrectProbeSelectWnd* pSelect)
{
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
    if (!pWindow)
        return;
    // The window is the receiver, so Qt drops the connection when either the dialog or the window
    // is destroyed. Each call adds a connection; connecting the same dialog twice would run the
    // slot twice per signal.
    if (pSingle)
        QObject::connect(pSingle, &FluoNonUniformityCorrectWnd::updateFluoNonUniformityCheckBox, pWindow,
                         &CHXSImageWindow::updateFluoNonUniformityCheckBox);
    if (pSelect)
        QObject::connect(pSelect, &FluoNonUniformityCorrectProbeSelectWnd::updateFluoNonUniformityCheckBox,
                         pWindow, &CHXSImageWindow::updateFluoNonUniformityCheckBox);
}

void setNonUniformityCheckBox(CHXSDataset* pDataset, bool bChecked)
{
    if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset))
        pWindow->updateFluoNonUniformityCheckBox(bChecked);
}

MaskSetupDialog::MaskSetupDialog(QWidget* pParent, CILImage* pPhotograph)
    : m_pDialog(std::make_unique<CHXPhotoMaskSetup>(pParent))
{
    m_pDialog->setPhotograph(pPhotograph);
}

// Defaulted here and not in the header, where the dialog class is only declared: unique_ptr needs
// the complete type to delete it. The other two wrappers do the same.
MaskSetupDialog::~MaskSetupDialog() = default;

int MaskSetupDialog::exec()
{
    return m_pDialog->exec();
}

CILImage* MaskSetupDialog::mask() const
{
    return m_pDialog->getMask();
}

PhotoMaskDialog::PhotoMaskDialog(QWidget* pParent, bool bBatch, const QString& strClickNumber)
{
    // Exactly one of the two pointers is set for the object's whole life; the other methods test
    // m_pSingle and otherwise use m_pBatch without a check.
    if (bBatch) {
        m_pBatch = std::make_unique<BatchSpUnmixPhotoMaskWnd>(pParent);
        m_pBatch->setClickNoListForPhotoCB(QStringList(strClickNumber));
    } else {
        m_pSingle = std::make_unique<SpUnmixPhotoMaskWnd>(pParent);
        m_pSingle->setClickNoListForPhotoCB(QStringList(strClickNumber));
    }
}

PhotoMaskDialog::~PhotoMaskDialog() = default;

int PhotoMaskDialog::exec()
{
    return m_pSingle ? m_pSingle->exec() : m_pBatch->exec();
}

void PhotoMaskDialog::applyThresholdUnshown(int nThreshold)
{
    // Both casts are needed because the two branches of the conditional must have one common type,
    // here the shared base class.
    CHXSPhotoMaskDialogBase* pMaskDialog = m_pSingle ? static_cast<CHXSPhotoMaskDialogBase*>(m_pSingle.get())
                                                     : static_cast<CHXSPhotoMaskDialogBase*>(m_pBatch.get());
    {
        // Both controls are silenced before either changes, so that setting one does not set off
        // handlers on a half-updated pair. The blockers end with this inner scope, before the mask
        // is made.
        const QSignalBlocker b1(pMaskDialog->thresholdSlider());
        const QSignalBlocker b2(pMaskDialog->thresholdSpinBox());
        pMaskDialog->thresholdSlider()->setValue(nThreshold);
        pMaskDialog->thresholdSpinBox()->setValue(nThreshold);
    }
    // Disabling a widget stops user input only; the direct calls below still run.
    pMaskDialog->setEnabled(false);
    pMaskDialog->onClickSetButton();
    pMaskDialog->updateMaskImage(HXS_THRESHOLD_MANUAL);
}

const CILImage* PhotoMaskDialog::photoMaskImage() const
{
    return m_pSingle ? m_pSingle->getPhotoMaskImage() : m_pBatch->getPhotoMaskImage();
}

NonUniformityDialog::NonUniformityDialog(QWidget* pParent, CHXSDataset* pDataset, const QString& strEmission)
{
    // A count of 0 takes the single-probe window as well. The dataset is used unchecked here, so
    // it must not be null.
    if (pDataset->getLuminProbeCount() < 2) {
        m_pSingle = std::make_unique<FluoNonUniformityCorrectWnd>(pParent);
        m_pSingle->setClickNumber(pDataset->getClickNumber());
        m_pSingle->setEMFilterSelected(strEmission);
    } else {
        m_pSelect = std::make_unique<FluoNonUniformityCorrectProbeSelectWnd>(pParent);
        m_pSelect->setProbesFromClickInfo(pDataset->getLuminProbes());
        m_pSelect->setClickNumber(pDataset->getClickNumber());
        m_pSelect->setEMFilterSelected(strEmission);
    }
}

NonUniformityDialog::~NonUniformityDialog() = default;

int NonUniformityDialog::exec()
{
    return m_pSingle ? m_pSingle->exec() : m_pSelect->exec();
}

void NonUniformityDialog::saveProbe(const QString& strProbe)
{
    if (m_pSingle)
        m_pSingle->saveProbeToDatabase(strProbe);
    else
        m_pSelect->saveAOIProbeToDatabase(strProbe);
}

} // namespace hxdataset
