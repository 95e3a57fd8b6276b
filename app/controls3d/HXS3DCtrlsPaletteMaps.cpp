// Photon density maps on the subject surface, the volume measurement of the current source, the
// slice planes moved to its centre of mass and the export of the voxel measurement.

#include "controls3d/HXS3DControlsRules.h"
#include "controls3d/HXS3DCtrlsPalette.h"

#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtoolkit/camera/HXCameraChoices.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxspinbox/QSpanSlider.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QSignalBlocker>

// Shows the photon density map settings and the volume measurement that come with the window's
// record, and sends the user's changes back. Most map handlers meet in
// surfacePDColorspanSliderChanged, which redraws the colour bar, collects the palette from the
// widgets and passes it to the active window; the widgets must therefore hold their new values
// before it is called. The last measurement is copied into the palette, and the slice plane and
// export handlers work from that copy rather than asking the window again.
void CHXS3DCtrlsPalette::update3DPDMapStatus(S3DControls* pControls)
{
    if (pControls)
        update3DPDMapStatus(&pControls->m_sPDMapData);
}

void CHXS3DCtrlsPalette::update3DPDMapStatus(const S3DToolsPDMapData* D)
{
    if (!D)
        return;
    // Everything below is set by program, not by the user. Without the blockers each refill or new
    // value would be reported as a user change while the other controls still held old settings.
    // They last until the method returns, so code added at the end is covered too.
    const QSignalBlocker b1(m_pPhotonMapTypeCB), b2(m_pResultWavelengthsCB), b3(m_pPDMapMaxSlider),
        b4(m_pPDMapMaxSpinBox), b5(m_pSurfaceColorTableSlider), b6(m_pPDMapCTblCombo), b7(m_pPDMapCTblRevChkBox),
        b8(m_pPDMapCTblLogChkBox), b9(m_pPhDensityGroup);
    m_pPhotonMapTypeCB->clear();
    m_pPhotonMapTypeCB->addItems(D->m_oMapTypes);
    m_pPhotonMapTypeCB->setCurrentIndex(D->m_nMapType);
    m_pResultTxt->setText(D->m_strResultText);

    m_pResultWavelengthsCB->clear();
    m_pResultWavelengthsCB->addItems(D->m_oWavelengths);
    // A wavelength that is empty or not in the list is not selected, and the combo stays on the
    // entry it took when it was filled.
    if (!D->m_oWavelengths.isEmpty() && !D->m_strWavelength.isEmpty() && D->m_oWavelengths.contains(D->m_strWavelength))
        updateComboWidget(m_pResultWavelengthsCB, D->m_strWavelength);

    // The range goes first because a slider clamps its value to the range it has at that moment.
    m_pPDMapMaxSlider->setRange(D->m_nSliderMin, D->m_nSliderMax);
    m_pPDMapMaxSlider->setValue(D->m_nSliderValue);

    const double lo = D->m_fMin;
    const double hi = D->m_fMax;
    // A hundred steps cross the range: 0 to 50 gives a step of 0.5. When both ends are equal the
    // step would be 0 and the arrows would do nothing, so 1 is used instead.
    const double dStep = (hi - lo) / 100.0;
    m_pPDMapMaxSpinBox->setSingleStep(dStep == 0.0 ? 1.0 : dStep);
    // The notation and the number of decimals are chosen before the range and value are set, so
    // that these are not rounded to the precision of the previous map.
    if (controls3d::useScientificNotation(lo, hi)) {
        m_pPDMapMaxSpinBox->setScientificNotation(true);
        m_pPDMapMaxSpinBox->setDecimals(15);
    } else {
        m_pPDMapMaxSpinBox->setScientificNotation(false);
        m_pPDMapMaxSpinBox->setFloatDomain(true);
        m_pPDMapMaxSpinBox->setDecimals(4);
    }
    m_pPDMapMaxSpinBox->setRange(lo, hi);
    m_pPDMapMaxSpinBox->setValue(D->m_fValue);

    m_pSurfaceColorTableSlider->setSpan(D->m_nSpanLower, D->m_nSpanUpper);
    m_pPDMapCTblCombo->setEnabled(D->m_bColorTableEnabled);
    m_pPDMapCTblCombo->setCurrentIndex(D->m_nColorTable);
    m_pPDMapCTblRevChkBox->setEnabled(D->m_bReverseEnabled);
    m_pPDMapCTblRevChkBox->setChecked(D->m_bReversed);
    m_pPDMapCTblLogChkBox->setEnabled(D->m_bLogEnabled);
    m_pPDMapCTblLogChkBox->setChecked(D->m_bLogScale);
    // The combo's signal is blocked, so the bar is redrawn by hand. It reads the combo and the
    // reverse box and must come after both are set.
    updatePDColorMapLabel();

    m_pPhDensityGroup->setChecked(D->m_bShown);
    m_pPhDensityGroup->setTitle(controls3d::photonDensityGroupTitle(D->m_nUnitKind));
    m_pPhDensityGroup->setEnabled(D->m_bEnabled);
}

void CHXS3DCtrlsPalette::updatePDColorMapLabel()
{
    // The combo index and the type the colour bar expects are different numberings, hence the
    // conversion.
    const int nType = getCTTypeForCLUT(static_cast<tag_ecolortable>(m_pPDMapCTblCombo->currentIndex()));
    setPaletteColorBar(m_pPDColorBarView, nType, m_pPDMapCTblRevChkBox->isChecked());
}

bool CHXS3DCtrlsPalette::getPDMapClrBarData(SPDMapPaletteData* pData)
{
    if (!pData)
        return false;
    // The palette runs from the lowest value the spin box allows up to its current value, not its
    // maximum: with a range of 0 to 200 and a value of 150, it covers 0 to 150.
    pData->fLower = static_cast<float>(m_pPDMapMaxSpinBox->minimum());
    pData->fUpper = static_cast<float>(m_pPDMapMaxSpinBox->value());
    // This is the plain combo index, not the converted type used for the colour bar.
    pData->nColorTable = m_pPDMapCTblCombo->currentIndex();
    pData->bReversed = m_pPDMapCTblRevChkBox->isChecked();
    pData->bLogScale = m_pPDMapCTblLogChkBox->isChecked();
    pData->nColorBarLower = m_pSurfaceColorTableSlider->lowerValue();
    pData->nColorBarUpper = m_pSurfaceColorTableSlider->upperValue();
    return true;
}

// The arguments are ignored and both handles are read from the slider itself, which is why other
// handlers can call this with zeros.
void CHXS3DCtrlsPalette::surfacePDColorspanSliderChanged(int, int)
{
    updatePDColorMapLabel();
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    SPDMapPaletteData oData;
    if (pWindow && getPDMapClrBarData(&oData))
        pWindow->onChange3DToolsPDMapPalette(&oData);
}

void CHXS3DCtrlsPalette::onChangePDMapMaxSlider(int nValue)
{
    {
        // The block keeps the spin box from reporting its new value, so one slider move sends one
        // palette. The spin box must be set before the call below, since the upper limit is read
        // from it.
        const QSignalBlocker oBlock(m_pPDMapMaxSpinBox);
        m_pPDMapMaxSpinBox->setValue(controls3d::sliderToSpin(nValue, m_pPDMapMaxSlider->minimum(),
                                                              m_pPDMapMaxSlider->maximum(),
                                                              m_pPDMapMaxSpinBox->minimum(),
                                                              m_pPDMapMaxSpinBox->maximum()));
    }
    surfacePDColorspanSliderChanged(0, 0);
}

void CHXS3DCtrlsPalette::onChangePDMapMaxSB(double dValue)
{
    {
        // The slider only follows here. The palette takes its limit from the spin box, so the
        // typed value is sent exactly even where the slider has no position for it.
        const QSignalBlocker oBlock(m_pPDMapMaxSlider);
        m_pPDMapMaxSlider->setValue(controls3d::spinToSlider(dValue, m_pPDMapMaxSlider->minimum(),
                                                             m_pPDMapMaxSlider->maximum(),
                                                             m_pPDMapMaxSpinBox->minimum(),
                                                             m_pPDMapMaxSpinBox->maximum()));
    }
    surfacePDColorspanSliderChanged(0, 0);
}

void CHXS3DCtrlsPalette::onChangePDMapClrBar(int)
{
    surfacePDColorspanSliderChanged(0, 0);
}

void CHXS3DCtrlsPalette::onClickPDMapClrBarReverse()
{
    surfacePDColorspanSliderChanged(0, 0);
}

void CHXS3DCtrlsPalette::onClickPDMapClrBarLogScale()
{
    // The colour bar depends only on the table and its direction, so it is not redrawn for a
    // change of scale; only the palette is sent.
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    SPDMapPaletteData oData;
    if (pWindow && getPDMapClrBarData(&oData))
        pWindow->onChange3DToolsPDMapPalette(&oData);
}

void CHXS3DCtrlsPalette::onClickPhotonDensityMap()
{
    // Nothing to do: the map is chosen through the type and wavelength combos.
}

void CHXS3DCtrlsPalette::onPhotonDensityMapSelectionChanged(int)
{
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    if (!pWindow)
        return;
    // The type is recognised by its text: only an entry reading exactly "Measured" gives true, and
    // every other one gives false.
    pWindow->onPhotonDensityMapChange(m_pPhotonMapTypeCB->currentText() == QLatin1String("Measured"),
                                      m_pResultWavelengthsCB->currentText());
    // The palette is sent after the map has been switched, so the new map gets the limits and
    // colours the controls show.
    surfacePDColorspanSliderChanged(m_pSurfaceColorTableSlider->lowerValue(), m_pSurfaceColorTableSlider->upperValue());
}

void CHXS3DCtrlsPalette::onPhDensityGroupToggled(bool bOn)
{
    // The current upper limit goes along with the switch, so the window need not read it from the
    // palette.
    if (CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd())
        pWindow->onToggle3DPDMappingDisplay(bOn, m_pPDMapMaxSpinBox->value());
}

void CHXS3DCtrlsPalette::onTogglePDMapsThreshold(bool bOn)
{
    if (CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd())
        pWindow->onToggle3DPDMapThresholding(bOn);
}

void CHXS3DCtrlsPalette::update3DVolumeMeasurementStatus(S3DVolMeasurement* M)
{
    if (!M)
        return;
    // Copied before the window is looked up, so the stored values and the table below are renewed
    // even when no window is active.
    m_sVolMeasurement = *M;
    if (CHXSChildWindow* A = CHXSChildWindow::getActiveChildWnd()) {
        // The cast gives null for another kind of window, so the stored pointer never refers to a
        // window that is not a sequence window.
        m_pSequenceWindow = dynamic_cast<CHXSSequenceWindow*>(A);
        C3DVolume* V = A->get3DVolume();
        // Both buttons start disabled, and the branches below enable only what the current source
        // supports. A source matching neither name leaves both off.
        m_pCenterOfMassButton->setEnabled(false);
        m_pVoxelExportBtn->setEnabled(false);
        C3DSGManager* pManager = A->get3DSGManager();
        CHXSToolInfo* pInfo = A->getToolInfo();
        auto setPhotonUnit = [&]() {
            if (!pInfo)
                return;
            S3DControls* R = pInfo->get3DControls();
            // The test comes before the lookup by key, which could otherwise add an empty entry
            // for an unknown source. The unit is the one recorded for that source, not the one in
            // the measurement passed in.
            if (!R->m_oSourceControls.contains(R->m_strCurrentSource))
                return;
            if (C3DScene* pScene = A->get3DScene())
                pScene->setDisplayPhotonUnit(R->m_oSourceControls[R->m_strCurrentSource].sVolMeasurement.strPowerUnit);
        };
        const QString strCurrent = m_pCurrentSource->currentText();
        if (strCurrent.compare(QLatin1String("Original"), Qt::CaseInsensitive) == 0) {
            // Selected voxels allow both moving the planes and exporting. Without them, one
            // selected source is enough for the centre of mass, but there are no voxels to export.
            if (V && !V->getSelectedVoxelIDList().isEmpty()) {
                m_pCenterOfMassButton->setEnabled(true);
                m_pVoxelExportBtn->setEnabled(true);
            } else if (pManager) {
                for (C3DObject* pSource : pManager->get3DSource())
                    if (pSource && pSource->isSelected()) {
                        m_pCenterOfMassButton->setEnabled(true);
                        break;
                    }
            }
            setPhotonUnit();
        } else if (strCurrent.contains(QLatin1String("SourceVoxels"))) {
            // Other voxel sets are scene nodes found by the name shown in the combo. A node that
            // is missing or not a volume becomes null and leaves the export off.
            auto* pNode = pManager ? dynamic_cast<C3DVolume*>(pManager->getNode(strCurrent)) : nullptr;
            if (pNode && !pNode->getSelectedVoxelIDList().isEmpty())
                m_pVoxelExportBtn->setEnabled(true);
            setPhotonUnit();
        }
    }

    m_pMeasuredSourcesTW->clear();
    auto addRow = [this](const QString& strKey, const QString& strValue) {
        // Each item is created with the tree as its parent, so the tree owns it and the next clear
        // deletes it.
        auto* pItem = new QTreeWidgetItem(m_pMeasuredSourcesTW);
        pItem->setText(0, strKey);
        pItem->setText(1, strValue);
    };
    addRow(QStringLiteral("Quantification "), doubleToString(M->fQuantity, 4, 2) + QLatin1Char(' ') + M->strPowerUnit);
    addRow(QStringLiteral("Volume "), doubleToString(M->fVolume, 2, 2) + QLatin1Char(' ') + M->strVolumeUnit);
    addRow(QStringLiteral("Depth "), doubleToString(M->fDepth, 2, 2) + QStringLiteral(" mm"));
    addRow(QStringLiteral("Center of Mass "), doubleToString(M->fCenter[0], 1, 2) + QStringLiteral(", ") +
                                                  doubleToString(M->fCenter[1], 1, 2) + QStringLiteral(", ") +
                                                  doubleToString(M->fCenter[2], 1, 2));
    if (!M->strKind.isEmpty())
        addRow(QStringLiteral("Host Organ "), M->strKind);
}

void CHXS3DCtrlsPalette::onClickSyncSlicePlanesToCOMButton()
{
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    if (!pWindow)
        return;
    m_pSequenceWindow = dynamic_cast<CHXSSequenceWindow*>(pWindow);
    if (!pWindow->get3DVolume())
        return;
    // Stays disabled until the next measurement update decides again whether the source has a
    // centre to go to.
    m_pCenterOfMassButton->setEnabled(false);
    const float* c = m_sVolMeasurement.fCenter;
    pWindow->updateAxialSliceView(static_cast<axis>(7), Coord3d{c[0], c[1], c[2]});
    // The distance line is updated after the slice views have been given the new position.
    onCenterOfMassChanged();
}

void CHXS3DCtrlsPalette::onCenterOfMassChanged()
{
    if (CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd())
        pWindow->setDistanceLineOnCOMChanged();
}

void CHXS3DCtrlsPalette::onClickExportMeasuredVoxels()
{
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    if (!pWindow)
        return;
    m_pSequenceWindow = dynamic_cast<CHXSSequenceWindow*>(pWindow);
    if (!pWindow->get3DVolume())
        return;
    const QString strTitle = tr("Export Measured Voxels ");
    CHXSSettings* pSettings = CHXPreference::getSettings();
    // Without settings the dialog is given an empty start folder.
    const QString strFolder =
        CHXSFileDialog::getExistingDirectory(nullptr, strTitle, pSettings ? pSettings->getRecentFilePath() : QString());
    if (strFolder.isEmpty())
        return;
    const QFileInfo oFolder(strFolder);
    // Checked before anything is written, so an unsuitable folder is explained in a message box;
    // later failures go to the activity log only.
    if (!oFolder.isDir() || !oFolder.isWritable()) {
        controls3d::logActivity(tr("Access denied. Unable to export Voxel Measurements."), 3);
        QMessageBox::information(nullptr, strTitle,
                                 tr("Unable to export Voxel Measurements. Please check the permissions for the "
                                    "folder you selected."));
        return;
    }
    // Written whole or not at all; a failed write is reported like a file that does not open.
    QSaveFile oFile(strFolder + QStringLiteral("/Volume-Measurement.csv"));
    // The steps run in order and stop at the first failure: write gives a negative count on error,
    // and commit puts the finished file in place. If commit is not reached, the temporary data is
    // dropped and an earlier export stays intact. The name is fixed, so a successful export
    // replaces the previous one in that folder.
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        oFile.write(controls3d::volumeMeasurementCsv(m_sVolMeasurement)) < 0 || !oFile.commit()) {
        controls3d::logActivity(tr("Unable to open a file for saving voxel measurements."), 3);
        return;
    }
}
