/*
 * Turns the choices in the export dialog into slice geometry and keeps the widgets in step with
 * it. A change of orientation or resolution runs initializeUIParams, which takes the slicing range
 * from the window's 3D controls, has calculateScalingFactor derive image size and spacings, and
 * then fits slice count and spacing to the range. The hidden position boxes and the slice count
 * label hold state that the export run reads back. While a run lasts, abort and close just set
 * flags that the run polls between slices.
 */
#include "dialog/CHX3DDicomExporterDialog.h"

#include "rules/HXDicomExportRules.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/camera/HXCameraChoices.h"

#include <QCloseEvent>
#include <QKeyEvent>

CHX3DDicomExporterDialog::CHX3DDicomExporterDialog(QWidget* pParent, const char*, Qt::WindowFlags eFlags)
    : QWidget(pParent, eFlags)
{
    // The widgets exist only after setupUi, so it precedes the connections. The combo boxes use
    // activated, which Qt emits for a user's choice and not for a change made by code.
    setupUi(this);
    connect(m_pResolutionComboBox, SIGNAL(activated(int)), this, SLOT(onSliceResolutionChanged(int)));
    connect(m_pSliceOrientaton, SIGNAL(activated(int)), this, SLOT(onSliceOrientationChanged(int)));
    connect(m_pMinSlicePosition, SIGNAL(valueChanged(double)), this, SLOT(onBoundingBoxValueChanged(double)));
    connect(m_pMaxSlicePosition, SIGNAL(valueChanged(double)), this, SLOT(onBoundingBoxValueChanged(double)));
    connect(m_pExportButton, SIGNAL(clicked()), this, SLOT(onExportButtonClicked()));
    connect(m_pAbort, SIGNAL(clicked()), this, SLOT(onAbortButtonClicked()));
    connect(m_pCloseButton, SIGNAL(clicked()), this, SLOT(onCloseButtonClicked()));
    m_pSpinNumberOfSlices->hide();
    connect(m_pVoxelsOnlyCheckBox, SIGNAL(toggled(bool)), this, SLOT(onVoxelsOnlyChecked(bool)));
    m_pAbort->hide();
    // The explicit hide keeps the bar from appearing with the dialog. isExporting reads this same
    // flag, so without it an idle dialog would count as exporting.
    m_pProgressBar->hide();
    updateComboWidget(m_pResolutionComboBox, QStringLiteral("Low"));
    setObjectName(QStringLiteral("3D Scence Exporter"));
}

CHX3DDicomExporterDialog::~CHX3DDicomExporterDialog() = default;

bool CHX3DDicomExporterDialog::isExporting() const
{
    // The bar is shown for the run; asked by its own flag, since closing hides the whole dialog.
    return !m_pProgressBar->isHidden();
}

// Resets range, spacing, count and sizes for the current sequence, orientation and resolution.
// Returns false with the widgets untouched when the sequence or its window is gone.
bool CHX3DDicomExporterDialog::initializeUIParams()
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    if (!pWindow)
        return false;
    // The window's record of the slice planes follows its 3D view.
    pWindow->set3DPlaneSlidersStates();
    CHXSToolInfo* pInfo = pWindow->getToolInfo();
    const hxdicomexport::Orientation eOrientation = hxdicomexport::orientationOf(m_pSliceOrientaton->currentText());

    // With signals on, setting one box would run onBoundingBoxValueChanged, which limits it by the
    // other box's old value and rescales the spacing halfway through. The range goes before the
    // value because a spin box clamps to its range.
    m_pMinSlicePosition->blockSignals(true);
    m_pMaxSlicePosition->blockSignals(true);
    double dLo = 0.0, dHi = 0.0;
    if (S3DControls* pControls = pInfo ? pInfo->get3DControls() : nullptr) {
        switch (eOrientation) {
        case hxdicomexport::Orientation::Transaxial:
            dLo = pControls->m_dYPlaneMin, dHi = pControls->m_dYPlaneMax;
            break;
        case hxdicomexport::Orientation::Coronal:
            dLo = pControls->m_dZPlaneMin, dHi = pControls->m_dZPlaneMax;
            break;
        case hxdicomexport::Orientation::Sagittal:
            dLo = pControls->m_dXPlaneMin, dHi = pControls->m_dXPlaneMax;
            break;
        case hxdicomexport::Orientation::Unknown:
            break;
        }
    }
    m_pMinSlicePosition->setRange(dLo, dHi);
    m_pMinSlicePosition->setValue(dLo);
    m_pMaxSlicePosition->setRange(dLo, dHi);
    m_pMaxSlicePosition->setValue(dHi);
    // The spacing starts out equal to the pixel spacing and is then adjusted so that whole slices
    // fill the range. If 333 slices are counted over 100 mm, it becomes 100 / 333 = 0.3003.
    calculateScalingFactor(true);
    onChangeSliceSpacing(m_dSliceSpacing);
    m_pMinSlicePosition->blockSignals(false);
    m_pMaxSlicePosition->blockSignals(false);
    updateFileSize();

    C3DVolume* pOriginal = pSequence->getOriginalVoxles();
    const bool bVoxels = pOriginal && pOriginal->isValid();
    m_pVoxelsOnlyCheckBox->setEnabled(bVoxels);
    // Clearing a checked box emits toggled, which enters this method again through
    // onVoxelsOnlyChecked. The nested call finds the box already clear and goes no deeper.
    if (!bVoxels)
        m_pVoxelsOnlyCheckBox->setChecked(false);
    m_pParamsGroupBox->setEnabled(!m_pVoxelsOnlyCheckBox->isChecked());

    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setMinimumWidth(380);
    setMinimumHeight(260);
    label_6->setFixedWidth(125);
    label_12->setFixedWidth(95);
    label_8->setFixedWidth(125);
    m_pSliceOrientaton->setFixedWidth(175);
    label->setFixedWidth(95);
    QFont oFont = font();
    // Taken from the dialog's own font, which is not changed, so repeated calls do not shrink the
    // text further. The floor of 1 also covers a font sized in pixels, for which pointSize returns
    // -1.
    oFont.setPointSize(std::max(1, oFont.pointSize() - 2));
    for (QWidget* pWidget : QList<QWidget*>{m_pSaveAsLabel, m_pDICOMType, m_pOrientationLabel, m_pSliceOrientaton, label,
                                            label_6, label_12, m_pFileSizeLabel, label_8, m_pMinSlicePosition,
                                            m_pMaxSlicePosition, m_pSolidMeshButton, m_pHollowMeshButton, m_pExportButton,
                                            m_pAbort, m_pCloseButton, m_pVoxelsOnlyCheckBox, m_pSliceResolutionLabel,
                                            m_pResolutionComboBox, m_pSpinNumberOfSlices, m_pNumberOfSlicesLabel,
                                            m_pPixelSpacingLabel, m_pSliceSpacingLabel})
        pWidget->setFont(oFont);
    for (QWidget* pWidget : QList<QWidget*>{m_pAxialRangeLabel, m_pAxialMinRangeLabel, m_pAxialMaxRangeLabel,
                                            m_pMinSlicePosition, m_pMaxSlicePosition})
        pWidget->hide();
    return true;
}

// Measures the plane from a bounding box, that of the original voxels in voxels-only mode and
// otherwise that of the mesh, rounded up to whole millimetres: 84.2 becomes 85. Without a valid
// mesh, needed in both modes, it returns 0.0 and leaves the fields alone. Pass false to keep a
// spacing already fitted to the slice count.
double CHX3DDicomExporterDialog::calculateScalingFactor(bool bUpdateSliceSpacing)
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    C3DMesh* pMesh = pWindow ? pWindow->get3DMesh() : nullptr;
    if (!pMesh || !pMesh->isValid())
        return 0.0;
    C3DObject* pSource = pMesh;
    if (m_pVoxelsOnlyCheckBox->isChecked() && pSequence->getOriginalVoxles())
        pSource = pSequence->getOriginalVoxles();
    Coord3d oMin, oMax;
    pSource->getBBox(oMin, oMax);
    // The two axes measured are the ones not sliced along, so these cases must match the axis
    // choice in initializeUIParams.
    switch (hxdicomexport::orientationOf(m_pSliceOrientaton->currentText())) {
    case hxdicomexport::Orientation::Transaxial:
        m_nPlaneWidthMM = int(std::ceil(oMax.x - oMin.x));
        m_nPlaneHeightMM = int(std::ceil(oMax.z - oMin.z));
        break;
    case hxdicomexport::Orientation::Coronal:
        m_nPlaneWidthMM = int(std::ceil(oMax.x - oMin.x));
        m_nPlaneHeightMM = int(std::ceil(oMax.y - oMin.y));
        break;
    case hxdicomexport::Orientation::Sagittal:
        m_nPlaneWidthMM = int(std::ceil(oMax.z - oMin.z));
        m_nPlaneHeightMM = int(std::ceil(oMax.y - oMin.y));
        break;
    case hxdicomexport::Orientation::Unknown:
        break;
    }
    m_dScalingFactor = 1.0;
    const hxdicomexport::PlaneGeometry g =
        hxdicomexport::planeGeometry(m_nPlaneWidthMM, m_nPlaneHeightMM, m_pResolutionComboBox->currentText());
    // A plane without extent gives no geometry: the sizes are 0 and Export is not offered.
    m_dScalingFactor = g.dScale;
    m_nImageWidth = g.nWidth;
    m_nImageHeight = g.nHeight;
    m_dPixelSpacing = g.dPixelSpacing;
    if (bUpdateSliceSpacing)
        m_dSliceSpacing = g.dPixelSpacing;
    m_pSliceSpacingLabel->setText(QStringLiteral("%1").arg(m_dSliceSpacing, 0, 'f', 4));
    m_pPixelSpacingLabel->setText(QStringLiteral("%1").arg(m_dPixelSpacing, 0, 'f', 4));
    updateExportEnabled();
    return g.dScale;
}

// Ignores its argument and works from m_dSliceSpacing. The count goes into the label first,
// because onChangeNumberOfSlices reads it from there and then corrects the spacing.
void CHX3DDicomExporterDialog::onChangeSliceSpacing(double)
{
    const int nCount =
        hxdicomexport::sliceCountFor(m_pMinSlicePosition->value(), m_pMaxSlicePosition->value(), m_dSliceSpacing);
    m_pNumberOfSlicesLabel->setText(QString::number(nCount));
    onChangeNumberOfSlices(nCount);
    updateFileSize();
}

void CHX3DDicomExporterDialog::onChangeNumberOfSlices(int)
{
    const int nCount = m_pNumberOfSlicesLabel->text().toInt();
    // Without a slice the spacing stays as it was (no division by zero).
    if (nCount > 0)
        m_dSliceSpacing = (m_pMaxSlicePosition->value() - m_pMinSlicePosition->value()) / nCount;
    m_pSliceSpacingLabel->setText(QStringLiteral("%1").arg(m_dSliceSpacing, 0, 'f', 4));
    updateFileSize();
}

// Each box limits the other, so the minimum cannot pass the maximum. The 0 passed on is ignored:
// the slice count stays and the spacing follows, so 40 slices over 60 mm go from 1.5 to 1.25 when
// the range is cut to 50 mm.
void CHX3DDicomExporterDialog::onBoundingBoxValueChanged(double)
{
    m_pMinSlicePosition->setMaximum(m_pMaxSlicePosition->value());
    m_pMaxSlicePosition->setMinimum(m_pMinSlicePosition->value());
    onChangeNumberOfSlices(0);
}

void CHX3DDicomExporterDialog::updateFileSize()
{
    m_pFileSizeLabel->setText(
        hxdicomexport::sizeText(m_nImageWidth, m_nImageHeight, m_pNumberOfSlicesLabel->text().toInt()));
    updateExportEnabled();
}

void CHX3DDicomExporterDialog::updateExportEnabled()
{
    // The run itself calls calculateScalingFactor, which ends here; without this return it would
    // re-enable Export in the middle of a run.
    if (isExporting())
        return;
    const bool bGeometry = m_dScalingFactor > 0.0 && m_nImageWidth > 0 && m_nImageHeight > 0
                           && m_pNumberOfSlicesLabel->text().toInt() > 0;
    m_pExportButton->setEnabled(m_pVoxelsOnlyCheckBox->isChecked() || bGeometry);
}

bool CHX3DDicomExporterDialog::onSliceResolutionChanged(int)
{
    return initializeUIParams();
}

bool CHX3DDicomExporterDialog::onSliceOrientationChanged(int)
{
    return initializeUIParams();
}

void CHX3DDicomExporterDialog::onVoxelsOnlyChecked(bool)
{
    if (m_pVoxelsOnlyCheckBox->isChecked()) {
        m_pParamsGroupBox->setEnabled(false);
        updateExportEnabled();
        return;
    }
    m_pParamsGroupBox->setEnabled(true);
    // A voxels-only run overwrites range, image size and spacing with voxel values, so they are
    // derived anew for the scene.
    initializeUIParams();
    updateExportEnabled();
}

void CHX3DDicomExporterDialog::onAbortButtonClicked()
{
    m_bAbort = true;
}

void CHX3DDicomExporterDialog::onCloseButtonClicked()
{
    close();
}

void CHX3DDicomExporterDialog::closeEvent(QCloseEvent* pEvent)
{
    if (isExporting()) {
        // The run is still on the stack and uses this dialog, so closing hides the window and asks
        // the run to stop. m_bCloseRequested makes the run leave the dialog hidden even though it
        // was aborted.
        m_bAbort = true;
        m_bCloseRequested = true;
    }
    hide();
    pEvent->accept();
}

bool CHX3DDicomExporterDialog::event(QEvent* pEvent)
{
    // Escape closes an idle dialog; during a run it is consumed without closing or aborting.
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        if (!isExporting())
            close();
        pEvent->accept();
        return true;
    }
    return QWidget::event(pEvent);
}
