/*
 * Projects the surface mesh of a sequence into a mask and shows such a mask over the first
 * photograph. Both entry points start from the sequence's first dataset. The window function knows
 * nothing of meshes: it gives a copy of the photograph to the caller's callback and shows the
 * outcome only when the callback returns true. The projection function has the result type such a
 * callback needs, and its true also covers cases where the image was left as it came.
 */
#include "tomopalette/TomoAlignment.h"

#include "tomopalette/MeshProjectionMask.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/views/HXSSimpleImageView.h"
#include "hxformats/records/PLClickInfo.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"
#include "hxmeshvolume/mesh/mesh.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QDialog>
#include <QGroupBox>
#include <QVariant>
#include <QVBoxLayout>

#include <memory>

namespace {

// Gives null for a null sequence as well as for one without datasets, so the callers need a single
// check.
CHXSDataset* firstDataset(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return nullptr;
    const QList<CHXSDataset*> lstDatasets = pSequence->getDatasets();
    return lstDatasets.isEmpty() ? nullptr : lstDatasets.first();
}

} // namespace

bool tomoMeshProjectionMask(CHXSSequenceDataset* pSequence, bool bValidData, const QString& strImageSection,
                            CILImage* pImage)
{
    CHXSDataset* pFirst = firstDataset(pSequence);
    if (!pFirst || !pImage)
        return false;
    // From here on the result separates "nothing to project" (true) from "projection failed"
    // (false). A caller cannot tell from true alone whether the image is now a mask or still the
    // photograph.
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (!bValidData || !pWindow)
        return true;
    C3DMesh* pMesh = pWindow->get3DMesh();
    if (!pMesh || !pMesh->isValid())
        return false;
    IA3D::mesh oMesh;
    if (!VolumeSurfaceConversion::convert(*pMesh, oMesh))
        return false;
    // The surface is checked before the record, so an invalid surface gives false even when the
    // record lacks a section.
    CPLClickInfo* pRecord = pFirst->getClickInfo();
    if (!pRecord || !pRecord->isSectionPresent(QStringLiteral("photographic image"))
        || !pRecord->isSectionPresent(strImageSection)
        || !pRecord->isSectionPresent(QStringLiteral("Camera System Info")))
        return true;
    MeshProjectionGeometry oGeometry;
    QString strError;
    if (!readMeshProjectionGeometry(*pRecord, pFirst->isKaltraCTDataset(), pSequence->getSequenceInfoPath(), oGeometry,
                                    strError))
        return false;
    std::vector<IA3D::mesh_utils::viewinfo> lstViews = meshProjectionViews(oGeometry);
    return drawMeshProjectionMask(pImage, oMesh, lstViews);
}

void showTomoAlignmentWindow(QWidget* pParent, CHXSSequenceDataset* pSequence,
                             const std::function<bool(CILImage*)>& fnMask)
{
    CHXSDataset* pFirst = firstDataset(pSequence);
    CHXSImageDetails* pPhoto = pFirst ? pFirst->getImage(HXS_IMAGE_PHOTOGRAPHIC) : nullptr;
    if (!pPhoto || !pPhoto->getImage() || !fnMask)
        return;
    // Two copies are needed because background and mask get different contents, GL formats and
    // palette settings.
    auto pBackground = std::make_unique<CILImage>(*pPhoto->getImage());
    auto pMask = std::make_unique<CILImage>(*pPhoto->getImage());
    auto pOverlay = std::make_unique<CHXSOverlayImage>();
    if (!fnMask(pMask.get()))
        return;
    if (pBackground->getGLFormat() != HX_GL_RGB) {
        pBackground->setGLFormat(HX_GL_RGB);
        pBackground->getPalette()->setAlphaMode(0, 0.0);
    }
    pBackground->setGLBufferDirty();

    // Declared after the images and the overlay, so it is destroyed before them, together with its
    // child widgets.
    QDialog oWindow(pParent);
    oWindow.setModal(true);
    oWindow.resize(600, 500);
    auto* pLayout = new QVBoxLayout(&oWindow);
    auto* pFrame = new QGroupBox(&oWindow);
    pFrame->setFlat(true);
    pFrame->setMinimumHeight(150);
    pFrame->setAutoFillBackground(true);
    pFrame->setProperty("lineWidth", QVariant(1));
    pLayout->addWidget(pFrame);
    auto* pFrameLayout = new QVBoxLayout(pFrame);
    auto* pView = new CHXSSimpleImageView(pFrame, "SimpleImageView");
    pView->setObjectName(QStringLiteral("SimpleImageView"));
    pFrameLayout->addWidget(pView);

    pMask->setColorTable(HXS_CT_RAINBOW);
    pMask->setGLFormat(HX_GL_RGBA);
    pMask->setGLBufferDirty();
    pMask->getPalette()->setAlphaMode(1, 1.0);
    // The minimum lies just above 0, so that the mask's zero pixels fall below the displayed range
    // and the marked ones do not.
    pMask->getPalette()->SetImageMinMax(0.001, 1.0);
    pOverlay->setBackground(pBackground.get(), HXS_IMAGE_PHOTOGRAPHIC);
    pOverlay->setForeground(pMask.get(), HXS_IMAGE_LUMINESCENT);
    pOverlay->blend(0.5f, 1);
    pView->setImage(pOverlay.get());
    pView->update();
    // Blocks until the window is closed, which keeps the local images and the overlay alive while
    // the view paints them.
    oWindow.exec();
    // The view lets go of the overlay before the images go.
    pView->setImage(nullptr);
}
