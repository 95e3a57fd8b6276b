// Labelling subject ROIs with scanned chip identifiers, automatic subject ROIs from the tray's
// fiducial marks, and small operations other parts of the system call.

#include "hxcore/windows/HXSImageWindow.h"

#include "HXSImageWindowView_p.h"
#include "hxcore/corrections/CKestrune.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/windows/HXSScannedChipIDs.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QToolButton>

#include <list>
#include <string>

// Labels subject ROIs from scanned identifiers and starts the automatic creation of subject ROIs.
// The import changes the dataset directly through its ROI manager and then refreshes the view,
// while automatic creation only emits a signal and leaves the drawing to whoever is connected.
void CHXSImageWindow::onClickImportScannedChipIDButton()
{
    CROIManager* pManager = m_pDataset->roiManager();
    std::list<std::string> lstIDs =
        scannedChipIDsForSubjects(this, pManager ? pManager->getSubjectROICount() : 0);
    // Without a manager the count passed above is 0; an empty list leaves the dataset unmodified
    // and the button enabled.
    if (lstIDs.empty() || !pManager)
        return;
    pManager->labelSubjectROIsWithImportedScannedChipIDs(lstIDs);
    m_pDataset->setModified(true);
    if (m_pImportIDsButton)
        m_pImportIDsButton->setEnabled(false);
    ImageWindowView::refresh(m_pImageView);
}

void CHXSImageWindow::onClickAutoSubjectROIsButton()
{
    if (m_pDataset) {
        CKestrune oFinder(m_pDataset);
        oFinder.freeMemory();
        // The finder works on the photograph, so it must be set before findFiducials() is called.
        oFinder.setPhotograph(m_pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC));
        std::vector<Coord2d> vecCentres;
        if (oFinder.findFiducials(vecCentres) != HXS_NO_PROBLEM) {
            CHXSMessageBox::warning(this, CHXUtilityFns::getAppName(),
                                    QStringLiteral("The Kestrune fiducials could not be found in the photograph. Subject "
                                                   "ROIs will be created using the \"Auto All\" option."),
                                    QStringLiteral("OK"));
            // Fallback when no fiducials are found: this signal carries no centres, unlike the one
            // below.
            emit signalDrawAutoSubectROIs();
        } else {
            emit signalCreateSubjectROIsFromFiducials(vecCentres, m_pDataset);
        }
        updateButtonStatus();
    }
    updateAutoSubjectROIButtonStatus();
}

void CHXSImageWindow::onReceivedScannedChipID()
{
    updateButtonStatus();
}

void CHXSImageWindow::displayChildWindow()
{
    emit signalShowImgWindow(this, true);
}
