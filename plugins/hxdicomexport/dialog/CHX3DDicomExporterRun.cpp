// The export run of the 3D scene DICOM exporter: a new time-stamped folder, the slices sampled
// one by one along the chosen axis and written as single-frame files or one multi-frame file,
// with progress, abort and the slice plane put back at the end.

#include "dialog/CHX3DDicomExporterDialog.h"

#include "rules/HXDicomExportRules.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxdicom/writer/CDcmtkWriter.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>

#include <cmath>
#include <memory>

namespace {

// The function-local static is constructed on first use and shared by all dialogs; returning a
// reference lets setClock replace it. While it is empty, now() reads the system clock.
std::function<QDateTime()>& exportClock()
{
    static std::function<QDateTime()> fn;
    return fn;
}

QDateTime now()
{
    return exportClock() ? exportClock()() : QDateTime::currentDateTime();
}

QString versionText()
{
    const QString strVersion = QCoreApplication::applicationVersion();
    return strVersion.isEmpty() ? QStringLiteral("1") : strVersion;
}

double component(const Coord3d& c, int n)
{
    return n == 0 ? c.x : n == 1 ? c.y : c.z;
}

} // namespace

void CHX3DDicomExporterDialog::setClock(std::function<QDateTime()> fnClock)
{
    exportClock() = std::move(fnClock);
}

void CHX3DDicomExporterDialog::removeRunFiles(const QString& strFolder)
{
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    for (const QString& strFile : m_lstWritten)
        QFile::remove(strFile);
    m_lstWritten.clear();
    // rmdir removes only an empty folder, so one that holds a foreign file stays and
    // m_strLastFolder keeps naming it.
    QDir().rmdir(strFolder);
    if (!QDir(strFolder).exists())
        m_strLastFolder.clear();
    CHXUtilityFns::restoreCursor();
}

// The checks come first, so that a cancelled or refused export leaves no folder. Then the controls
// are locked, the geometry is fixed, the slices are sampled and written, and the slice plane and
// widgets are put back. Events are served inside the slice loop, so other methods of this dialog
// can run between two slices and change its flags.
void CHX3DDicomExporterDialog::onExportButtonClicked()
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    if (!pSequence)
        return;
    CHXSSettings* pSettings = CHXPreference::getSettings();
    // True only when settings exist, which also guards the later uses of pSettings.
    const bool bSavePaths = pSettings && pSettings->getCustomizeInfo()->m_bSaveDiskPaths;
    const QString strStart = bSavePaths ? pSettings->getExportPath() : QString();
    const QString strChosen = CHXSFileDialog::getExistingDirectory(nullptr, tr("Export DICOM where ?"), strStart);
    if (strChosen.isEmpty())
        return;
    if (bSavePaths)
        pSettings->setExportPath(strChosen);

    // The window and its surface come first: without them nothing is created.
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    C3DMesh* pMesh = pWindow ? pWindow->get3DMesh() : nullptr;
    if (!pMesh || !pMesh->isValid())
        return;
    const bool bVoxelsOnly = m_pVoxelsOnlyCheckBox->isChecked();
    C3DVolume* pOriginal = pSequence->getOriginalVoxles();
    const float fVoxelSize = pOriginal ? pOriginal->getVoxelSize() : 0.0f;
    const hxdicomexport::OrientationRow oRow =
        hxdicomexport::orientationRow(hxdicomexport::orientationOf(m_pSliceOrientaton->currentText()));
    hxdicomexport::SliceTable oTable;
    // The slice table is built before the folder, so voxels that cannot be sliced leave nothing on
    // disk.
    if (bVoxelsOnly) {
        if (pOriginal && pOriginal->isValid() && oRow.nAxis != 0)
            oTable = hxdicomexport::buildSliceTable(pOriginal->voxels(), oRow.nSlicing, fVoxelSize);
        if (!oTable.bValid) {
            CHXSMessageBox::error(this, CHXUtilityFns::getAppName(),
                                  tr("The source voxels cannot be sliced at their original resolution - process aborted!"),
                                  QMessageBox::Ok);
            return;
        }
    }
    if (oRow.nAxis == 0)
        return;

    // A folder of this run's own: an existing one (an export of the same second) is never reused.
    const QDateTime oNow = now();
    const QString strDate = oNow.toString(QStringLiteral("yyyyMMdd"));
    const QString strTime = oNow.toString(QStringLiteral("HHmmss"));
    // The name returned also goes into the file names, so files and folder match even when a
    // suffix was needed.
    const QString strName = hxdicomexport::createUniqueFolder(strChosen, hxdicomexport::exportFolderName(oNow));
    if (strName.isEmpty()) {
        CHXSMessageBox::error(this, CHXUtilityFns::getAppName(),
                              tr("Unable to create a temporary folder for new DICOM - process aborted!"), QMessageBox::Ok);
        return;
    }
    const QString strFolder = strChosen + QLatin1Char('/') + strName + QLatin1Char('/');
    m_strLastFolder = strFolder;
    m_lstWritten.clear();
    const bool bMulti = m_pDICOMType->currentText().compare(QLatin1String("Multi-Frame DICOM"), Qt::CaseInsensitive) == 0;

    // The run's bracket. The sequence window stays open until the run has ended: the dialog holds
    // every other window back only while it is shown, and its close hides it in the middle of the
    // run, which goes on sampling the window's scene with the events served between the slices.
    const hxtoolkit::CloseBlock oCloseBlock;
    // Both flags are cleared here. The end of a run does not reset m_bCloseRequested, so a stale
    // one would hide the dialog after this run.
    m_bAbort = false;
    m_bCloseRequested = false;
    m_pAbort->show();
    // From here isExporting is true, so calculateScalingFactor below cannot re-enable Export.
    m_pProgressBar->show();
    // The samplers read the orientation box again for every slice, and a second click on Export
    // would start a nested run, so neither may be usable while events are served.
    for (QWidget* pWidget : QList<QWidget*>{m_pParamsGroupBox, m_pSliceOrientaton, m_pDICOMType, m_pOrientationLabel,
                                            m_pSaveAsLabel, m_pExportButton})
        pWidget->setEnabled(false);
    // Remembered because the box is also disabled when the sequence has no valid original voxels;
    // in that case it must not come back enabled.
    const bool bCheckWasDisabled = !m_pVoxelsOnlyCheckBox->isEnabled();
    m_pVoxelsOnlyCheckBox->setEnabled(false);
    // A range of 0 to 0 would turn the bar into a busy indicator.
    m_pProgressBar->setRange(0, std::max(1, m_pNumberOfSlicesLabel->text().toInt()));
    m_pProgressBar->setValue(0);

    CHXSToolInfo* pInfo = pWindow->getToolInfo();
    S3DControls* pControls = pInfo ? pInfo->get3DControls() : nullptr;
    Coord3d oMin, oMax;
    if (bVoxelsOnly)
        pOriginal->getBBox(oMin, oMax);
    else
        pMesh->getBBox(oMin, oMax);
    // The voxel origin is the centre of the first voxel, the scene origin the edge of the bounding
    // box. With a minimum of 10 and a voxel size of 0.5 they are 10.25 and 10.
    const double dHalf = bVoxelsOnly ? double(fVoxelSize) / 2.0 : 0.0;
    m_dPlaneOriginU = component(oMin, oRow.nU) + dHalf;
    m_dPlaneOriginV = component(oMin, oRow.nV) + dHalf;
    if (bVoxelsOnly) {
        // The range runs from the first to the last voxel centre. Signals are off so that half-set
        // boxes do not rescale the spacing; min and max keep the range ordered when the box is
        // thinner than one voxel.
        m_pMinSlicePosition->blockSignals(true);
        m_pMaxSlicePosition->blockSignals(true);
        const double dLo = component(oMin, oRow.nSlicing) + dHalf, dHi = component(oMax, oRow.nSlicing) - dHalf;
        m_pMinSlicePosition->setRange(std::min(dLo, dHi), std::max(dLo, dHi));
        m_pMaxSlicePosition->setRange(std::min(dLo, dHi), std::max(dLo, dHi));
        m_pMinSlicePosition->setValue(dLo);
        m_pMaxSlicePosition->setValue(dHi);
        m_pMinSlicePosition->blockSignals(false);
        m_pMaxSlicePosition->blockSignals(false);
    }
    double adPlanePos[3] = {};
    if (pControls) {
        adPlanePos[0] = pControls->m_dXPlanePos;
        adPlanePos[1] = pControls->m_dYPlanePos;
        adPlanePos[2] = pControls->m_dZPlanePos;
    }
    // The scene sampler moves the plane along this axis, so its position is kept for the end of
    // the run.
    const double dKeptPlane = adPlanePos[oRow.nSlicing];

    int nSlices = bVoxelsOnly ? oTable.count() : m_pNumberOfSlicesLabel->text().toInt();
    // Refreshes the in-plane size; false keeps the spacing that matches the slice count.
    calculateScalingFactor(false);
    if (bVoxelsOnly) {
        // One pixel per voxel: the plane sizes turn from millimetres into voxel counts, cut to
        // whole numbers. 85 mm at a voxel size of 0.4 gives 212 pixels.
        m_dScalingFactor = 1.0;
        m_nPlaneWidthMM = int(float(m_nPlaneWidthMM) / fVoxelSize);
        m_nPlaneHeightMM = int(float(m_nPlaneHeightMM) / fVoxelSize);
        m_nImageWidth = m_nPlaneWidthMM;
        m_nImageHeight = m_nPlaneHeightMM;
        m_dSliceSpacing = m_dPixelSpacing = double(fVoxelSize);
        m_pProgressBar->setRange(0, std::max(1, nSlices));
    }

    CILImage oSlice;
    const bool bImage = m_nImageWidth > 0 && m_nImageHeight > 0 && oSlice.InitWithType(HXS_DT_UINT8, m_nImageWidth, m_nImageHeight);
    // Without an image buffer there are no slices: the loops are skipped and the folder is removed
    // further down.
    if (!bImage)
        nSlices = 0;
    const QString strStudy = CDcmtkWriter::generateUniqueIdentifier(0);
    const QString strSeries = CDcmtkWriter::generateUniqueIdentifier(1);
    // Study and series are shared by the files of the run. The instance is replaced for each
    // single-frame file; a multi-frame file keeps this one.
    QString strInstance = CDcmtkWriter::generateUniqueIdentifier(2);
    // Slices are placed in a square frame. The offsets also enter the first pixel position, which
    // has to describe the padded frame and not the bare slice. The half pixel applies to the
    // scene, whose origin is an edge; the voxel origin is already a centre.
    const int nSize = hxdicomexport::frameSize(m_nImageWidth, m_nImageHeight, bVoxelsOnly);
    const int nOffsetU = hxdicomexport::frameOffset(nSize, m_nImageWidth);
    const int nOffsetV = hxdicomexport::frameOffset(nSize, m_nImageHeight);
    double dFirstU = 0.0, dFirstV = 0.0;
    hxdicomexport::firstPixelPosition(m_dPlaneOriginU, m_dPlaneOriginV, m_dPixelSpacing, bVoxelsOnly ? 0.0 : 0.5,
                                      nOffsetU, nOffsetV, m_nImageHeight, dFirstU, dFirstV);
    CILImage oFrame;
    if (nSlices > 0 && !oFrame.InitWithType(HXS_DT_UINT8, nSize, nSize))
        nSlices = 0;

    // Captures by reference, so strInstance has to be renewed before the call. The orientation row
    // decides which position component takes each in-plane coordinate and which one the slice
    // position.
    const auto describe = [&](CDcmtkWriter& w, float fPosition) {
        w.setImplementationVersion(versionText());
        double adPosition[3] = {};
        adPosition[oRow.nUSlot] = dFirstU;
        adPosition[oRow.nVSlot] = dFirstV;
        adPosition[oRow.nPositionSlot] = double(fPosition);
        w.setAxialLocation(fPosition);
        w.setImagePosition(adPosition[0], adPosition[1], adPosition[2]);
        w.setImageOrientation(oRow.adRow[0], oRow.adRow[1], oRow.adRow[2], oRow.adColumn[0], oRow.adColumn[1],
                              oRow.adColumn[2]);
        w.setSliceSpacing(m_dSliceSpacing);
        w.setPixelSpacing(m_dPixelSpacing, m_dPixelSpacing);
        w.setUniqueIdentifiers(strStudy, strSeries, strInstance);
        w.setDateTime(strDate, strTime);
        w.setPatientDetails(m_strSequenceID, strDate + strTime, strDate, QStringLiteral("O"));
    };
    const double dStart = oRow.bDescending ? m_pMaxSlicePosition->value() : m_pMinSlicePosition->value();
    const double dStep = oRow.bDescending ? -m_dSliceSpacing : m_dSliceSpacing;
    // makeFrame advances this after each scene slice, so it must run once per slice and in order
    // to agree with positionOf. From 10 with a step of 0.5, slice 3 is cut at 11.5 and labelled
    // 11.5.
    double p = dStart;
    // Descending orientations read the table from its end: of 5 slices, slice 0 takes slot 4.
    const auto slotOf = [&](int i) { return oRow.bDescending ? nSlices - 1 - i : i; };
    // One slice into the frame: sampled, flipped and centred.
    const auto makeFrame = [&](int i) {
        if (bVoxelsOnly) {
            get3DSliceAt(double(oTable.positionOf(slotOf(i))), oTable.vecSlots[size_t(slotOf(i))], m_nImageWidth,
                         m_nImageHeight, oSlice);
        } else {
            get3DSliceAt(p, m_nImageWidth, m_nImageHeight, oSlice);
            p += dStep;
        }
        oSlice.Flip();
        // The frame buffer is reused, so it is zeroed before the next slice is embedded; otherwise
        // the border could keep old pixels.
        oFrame.setConstData(0L);
        oFrame.embed(oSlice, nOffsetU, nOffsetV, 1);
        m_pProgressBar->setValue(i);
    };
    const auto positionOf = [&](int i) {
        return bVoxelsOnly ? oTable.positionOf(slotOf(i)) : float(dStart + dStep * i);
    };

    QString strFailed;
    bool bAborted = false;
    if (!bMulti) {
        for (int i = 0; i < nSlices; ++i) {
            // Tested before the events are served, so a click that arrives during slice 5 lets
            // slice 5 finish and stops the loop at slice 6. The files listed by then are complete
            // and can be kept.
            if (m_bAbort) {
                bAborted = true;
                const int nAnswer = CHXSMessageBox::question(
                    this, CHXUtilityFns::getAppName(),
                    tr("Process Aborted! \n Do you want to save the DICOM files generated so far?"), QMessageBox::Yes,
                    QMessageBox::No | QMessageBox::Default);
                if (nAnswer != QMessageBox::Yes)
                    removeRunFiles(strFolder);
                break;
            }
            hxtoolkit::processEvents();
            const QString strPath = strFolder + hxdicomexport::singleFrameFileName(strName, i);
            CDcmtkWriter oWriter;
            strInstance = CDcmtkWriter::generateUniqueIdentifier(2);
            describe(oWriter, positionOf(i));
            oWriter.setInstanceNumber(i);
            if (oWriter.generateDicomFile(1, nSize, nSize, 1) != 0) {
                strFailed = strPath;
                break;
            }
            makeFrame(i);
            oWriter.addFrameToDICOM(static_cast<const char*>(oFrame.get_data()));
            if (oWriter.saveDicomFileAs(strPath) != 0) {
                strFailed = strPath;
                break;
            }
            // Listed only once saved, because removeRunFiles deletes what this list names.
            m_lstWritten << strPath;
        }
    } else if (nSlices > 0) {
        const QString strPath = strFolder + strName + QStringLiteral(".dcm");
        CDcmtkWriter oWriter;
        // One description covers the whole file: it carries the position of the first slice, and
        // the slice spacing leads to the others.
        describe(oWriter, positionOf(0));
        if (oWriter.generateDicomFile(nSlices, nSize, nSize, 1) != 0) {
            strFailed = strPath;
        } else {
            for (int i = 0; i < nSlices; ++i) {
                if (m_bAbort) {
                    bAborted = true;
                    break;
                }
                hxtoolkit::processEvents();
                makeFrame(i);
                oWriter.addFrameToDICOM(static_cast<const char*>(oFrame.get_data()));
            }
            // An aborted multi-frame file is not saved; its folder goes with it.
            if (bAborted)
                removeRunFiles(strFolder);
            else if (oWriter.saveDicomFileAs(strPath) != 0)
                strFailed = strPath;
            else
                m_lstWritten << strPath;
        }
    }
    if (!strFailed.isEmpty()) {
        removeRunFiles(strFolder);
        CHXSMessageBox::error(this, CHXUtilityFns::getAppName(),
                              tr("Unable to write the DICOM file %1 - process aborted!").arg(QDir::toNativeSeparators(strFailed)),
                              QMessageBox::Ok);
    } else if (nSlices == 0) {
        removeRunFiles(strFolder);
    }

    // The 3D view's slice plane goes back where it was.
    if (pControls) {
        // The other two planes take their current positions, which served events may have changed
        // during the run; only the sliced axis returns to the kept value.
        adPlanePos[0] = pControls->m_dXPlanePos;
        adPlanePos[1] = pControls->m_dYPlanePos;
        adPlanePos[2] = pControls->m_dZPlanePos;
    }
    adPlanePos[oRow.nSlicing] = dKeptPlane;
    pWindow->updateAxialSliceView(axis(oRow.nAxis), Coord3d{adPlanePos[0], adPlanePos[1], adPlanePos[2]});

    for (QWidget* pWidget : QList<QWidget*>{m_pParamsGroupBox, m_pSliceOrientaton, m_pDICOMType, m_pOrientationLabel,
                                            m_pSaveAsLabel, m_pExportButton})
        pWidget->setEnabled(true);
    if (!bCheckWasDisabled)
        m_pVoxelsOnlyCheckBox->setEnabled(true);
    if (bVoxelsOnly)
        m_pParamsGroupBox->setEnabled(false);
    // After an abort or a failure the dialog stays open unless the user closed it. This test has
    // to come before m_bAbort is cleared.
    if ((!m_bAbort && !bAborted && strFailed.isEmpty()) || m_bCloseRequested)
        hide();
    m_bAbort = false;
    // Hiding the bar ends isExporting and must precede onChangeSliceSpacing: its
    // updateExportEnabled returns early during a run, which would leave Export enabled without a
    // check of the geometry.
    m_pProgressBar->hide();
    m_pAbort->hide();
    onChangeSliceSpacing(m_dSliceSpacing);
}
