// The projected x-ray image: the placed volume rendered from above over each dataset's field of
// view into a 16-bit image, stored as the dataset's x-ray image ("x-ray.TIF" beside its record).

#include "palette/CHXVolumeVizPalette.h"

#include "rendering/CGLVolume.h"
#include "slices/C3DObjectFrameBufferExporter.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/dataset/HXSDatasetRecords.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLCCDUtility.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QDir>
#include <QMap>

namespace {

// These strings are the names under which the record stores its values, so changing one would stop
// the code from finding entries already written.
const QString kXraySection = QStringLiteral("x-ray image");
const QString kProjectedKey = QStringLiteral("2D XRay Projected Image");
const QString kReuseKey = QStringLiteral("Reuse Image from ClickNumber");

/// The field of view (cm) of the dataset's photograph, else of its luminescent image, else 15.
double datasetFOV(CPLClickInfo* pRecord)
{
    // The order sets the priority. A section that is missing, or whose value is not a number above
    // zero, passes the search on: a photograph with "0" and a luminescent image with "12.5" give
    // 12.5.
    for (const char* pszSection : {"photographic image", "luminescent image"}) {
        CPLSection* pSection = (*pRecord)[QLatin1String(pszSection)];
        if (!pSection)
            continue;
        bool bOk = false;
        const double d = (*pSection)[QStringLiteral("Field of View")].trimmed().toDouble(&bOk);
        if (bOk && d > 0)
            return d;
    }
    return 15.0;
}

/// The camera's pixels across, 1024 without camera information.
int ccdPixels(CPLClickInfo* pRecord)
{
    CPLSection* pCamera = (*pRecord)[QStringLiteral("Camera System Info")];
    if (!pCamera)
        return 1024;
    QString strType = (*pCamera)[QStringLiteral("Camera CCD Type")];
    // The count depends on the camera type and on two further entries of the same section. A
    // result of zero or less falls back to 1024, so callers can divide it without ending up with
    // an empty image.
    const int n = int(getCCDPixels(strType, (*pCamera)[QStringLiteral("System Configuration")],
                                   (*pCamera)[QStringLiteral("Camera System Info")]));
    return n > 0 ? n : 1024;
}

/// Sets \a strKey of the record's x-ray section, adding the entry when it is new.
void setXrayValue(CPLClickInfo* pRecord, const QString& strKey, const QString& strValue)
{
    // Without an x-ray section nothing is written and nothing is reported, so for a new image this
    // has to run after the image has been added to the record.
    CPLSection* pSection = (*pRecord)[kXraySection];
    if (!pSection)
        return;
    if (pSection->isKeyPresent(strKey))
        pSection->setValue(strKey, strValue);
    else
        pSection->addKeyValue(strKey, strValue);
}

/// The dataset's open image window and the sequence's thumbnails show its new x-ray image.
void refreshDatasetViews(CHXSDataset* pDataset, CHXSSequenceWindow* pWindow)
{
    if (CHXSImageWindow* pImageWindow = CHXSImageWindow::getImageWindow(pDataset)) {
        pImageWindow->refreshImageView();
        pImageWindow->refreshView();
    }
    if (pWindow)
        pWindow->updateSequenceView();
}

} // namespace

void CHXVolumeVizPalette::onSignalUpdate2DMIPProjectionImage()
{
    // Unforced: datasets whose record already has an x-ray section are left alone, and a missing
    // registration ends the run silently.
    update2DMIPProjectionImage(false);
}

void CHXVolumeVizPalette::on2DMIPProjectionImageButtonClicked()
{
    // Forced: existing x-ray images are rendered again, and the user hears about a missing
    // registration and about completion.
    update2DMIPProjectionImage(true);
}

// Goes through the sequence's datasets one by one: render, fit to any existing image, convert to
// 16 bits, then either overwrite the loaded x-ray image or save and add a new one. A failure ends
// the whole run, but datasets handled before it keep their new images.
void CHXVolumeVizPalette::update2DMIPProjectionImage(bool bForce)
{
    CHXSSequenceDataset* pSequence = m_pSeqDataset.data();
    if (!pSequence || pSequence->is3DSceneOnlySequence() || !pSequence->isCTSequence(true))
        return;
    const QStringList clicks = pSequence->getClickNumbers();
    if (clicks.isEmpty())
        return;
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    C3DSGManager* pManager = pSequence->get3DSGManager();
    if (!pWindow || !pManager || !volumeNode(pSequence))
        return;
    // The exporter below is given a scene, so one is created when the window has none yet.
    C3DScene* pScene = pWindow->get3DScene() ? pWindow->get3DScene() : pWindow->create3DScene();
    const SVolVizControls* pControls = controls();
    QMap<QString, QString> fovClicks; // decimal FOV → the first click number taken at it
    for (const QString& strClick : clicks) {
        if (strClick.isEmpty())
            continue;
        CHXSDataset* pDataset = pSequence->getDataset(strClick);
        if (!pDataset)
            continue;
        CPLClickInfo* pRecord = pDataset->getClickInfo();
        const bool bHasXray = pRecord->isSectionPresent(kXraySection);
        if (bHasXray && !bForce)
            continue;
        // Tested after the skip above, so an unforced run over datasets that all have their x-ray
        // section never gets here. The projection is only made from a registered volume.
        if (!pControls || !pControls->m_sFiducialResults.m_bRegistered) {
            if (bForce)
                postLogEntry(tr("Unable to determine co-registration information. Failed to extract 2D projected image "
                                "from volume."),
                             3, LogFallback::MessageHandler);
            return;
        }
        postLogEntry(tr("Extracting 2D projected image from volume..."), 16, LogFallback::MessageHandler);
        // Field of view and pixel count are read per dataset, since clicks of one sequence may
        // differ in both.
        const double dFOV = datasetFOV(pRecord);
        const int nPixels = ccdPixels(pRecord);
        QImage oImage;
        {
            // Never shown: the hidden widget renders into its own frame buffer.
            C3DObjectFrameBufferExporter oExporter(nullptr, pManager, "FBO", pScene);
            // Renders at half the camera's pixels across, which is what the binning of 2 recorded
            // further down stands for: 1024 pixels give a 512 pixel image. A null image counts as
            // a failure even when the call reports success.
            if (!oExporter.getImage(oImage, axis(4), float(dFOV), nPixels / 2) || oImage.isNull()) {
                postLogEntry(tr("Failed to extract 2D projected image from volume."), 3, LogFallback::MessageHandler);
                return;
            }
        }
        // Stays null when the record has the section but no image can be had for it. The branch
        // below goes by this pointer and not by the section, so such a dataset gets a new file.
        CILImage* pXray = bHasXray ? pDataset->getCoreImage(HXS_IMAGE_XRAY) : nullptr;
        // A replacement keeps the size of the image it replaces, even if that distorts the
        // picture. Fast scaling repeats or drops pixels and blends none: going from 512 to 1024
        // turns each pixel into a 2 by 2 block. An existing image with a zero side is ignored, and
        // the rendered size stands.
        if (pXray && pXray->getWidth() > 0 && pXray->getHeight() > 0)
            oImage = oImage.scaled(int(pXray->getWidth()), int(pXray->getHeight()), Qt::IgnoreAspectRatio,
                                   Qt::FastTransformation);
        CILImage oConverted;
        if (HX_ConvertQImageToCILImage(oImage, oConverted, HXS_DT_UINT16) != HXS_NO_PROBLEM) {
            postLogEntry(tr("Failed to extract 2D projected image from volume."), 3, LogFallback::MessageHandler);
            return;
        }
        // The text is the map key. The default format keeps six significant digits, so 12.5 and
        // 12.5000001 both become "12.5" and count as the same field of view.
        const QString strFOV = QString::number(dFOV);
        // For clicks A, B and C at 12.5, 20 and 12.5, A and B are entered in the map and C's
        // record gets A as its reuse entry. C is still rendered on its own; the entry only notes
        // the match. Datasets skipped above never enter the map.
        auto noteFOV = [&] {
            if (!fovClicks.contains(strFOV))
                fovClicks.insert(strFOV, strClick);
            else
                setXrayValue(pRecord, kReuseKey, fovClicks.value(strFOV));
        };
        if (pXray) {
            // Filled in place, so the dataset goes on using the same image object with new pixels.
            pXray->initWithData(HXS_DT_UINT16, oConverted.getWidth(), oConverted.getHeight(), oConverted.get_data());
            // The backup copy takes the picture at its own size.
            if (CHXSImageList* pOriginals = pDataset->getOriginalImageList()) {
                CHXSImageDetails* pOriginal = pOriginals->getImage(HXS_IMAGE_XRAY);
                CILImage* pCopy = pOriginal ? pOriginal->getImage() : nullptr;
                // The original list may hand back the very image just written, which needs no
                // second pass. A copy without pixel data is left as it is.
                if (pCopy && pCopy != pXray && pCopy->get_data()) {
                    QImage oCopy = oImage;
                    if (pCopy->getWidth() != oConverted.getWidth() || pCopy->getHeight() != oConverted.getHeight())
                        oCopy = oImage.scaled(int(pCopy->getWidth()), int(pCopy->getHeight()), Qt::IgnoreAspectRatio,
                                              Qt::FastTransformation);
                    HX_ConvertQImageToCILImage(oCopy, *pCopy, HXS_DT_UINT16);
                }
            }
            noteFOV();
            // The record changed: the next save writes it and the image it names.
            pDataset->setCorrectedSectionAdded(true);
            pDataset->setModified(true);
            refreshDatasetViews(pDataset, pWindow);
        } else {
            // The image file must exist before the record names it.
            const QString strPath = QDir(pDataset->getFolderPath()).filePath(QStringLiteral("x-ray.TIF"));
            // On failure the run stops here, before the record has been touched.
            if (!oConverted.saveAsTIFF(strPath)) {
                postLogEntry(tr("Failed to save the 2D projected image %1.").arg(strPath), 3,
                             LogFallback::MessageHandler);
                return;
            }
            SNewImageInfo sInfo;
            // Matches the halved pixel count passed to the exporter; change the two together.
            sInfo.nBinning = 2;
            sInfo.eImageType = HXS_IMAGE_XRAY;
            sInfo.strFilePath = strPath;
            sInfo.strUserID = CHXPreference::getActiveUserName();
            if (pDataset->addNewImage(&sInfo) != HXS_NO_PROBLEM) {
                postLogEntry(tr("Failed to add the 2D projected image %1 to %2.").arg(strPath, strClick), 3,
                             LogFallback::MessageHandler);
                return;
            }
            pDataset->setCorrectedSectionAdded(true);
            // Comes after the image is added because the setter needs the x-ray section. Only
            // images created here get this mark; the overwrite branch leaves the entry as it finds
            // it.
            setXrayValue(pRecord, kProjectedKey, QStringLiteral("Yes"));
            noteFOV();
            refreshDatasetViews(pDataset, pWindow);
        }
        pDataset->setModified(true);
    }
    // Reached only when no dataset failed, as each failure returns from inside the loop. Unforced
    // runs end without a message.
    if (bForce)
        notice(tr("2D XRay Projected Image has been generated for %1 sequence").arg(pSequence->getSequenceID()));
}
