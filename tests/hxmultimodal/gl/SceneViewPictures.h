#pragma once
/// \brief The sample CT series written for a test, and the pictures of a sequence window's 3D
/// view and slice views read back, each drawn anew, with the count of pixels in which two sets of
/// pictures differ.

#include "HXCTSeriesGenerator.h"

#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace volumefixtures {

/// Writes the sample CT series (the phantom, water with a bone core, on its carrier: 128 × 128 ×
/// 60 voxels of 0.5 mm) into the new folder \a folder. Its files in name order; empty on failure.
inline QStringList writeSampleCTSeries(const QString& folder)
{
    if (hxacqgen::writeCTSeries(folder, hxacqgen::CTSeriesSpec()) <= 0)
        return {};
    QStringList files;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.dcm")}, QDir::Files, QDir::Name))
        files << folder + QLatin1Char('/') + name;
    return files;
}

/// The picture of \a pWindow's 3D view, drawn now; null without a 3D view.
inline QImage scenePicture(CHXSSequenceWindow* pWindow)
{
    C3DScene* scene = pWindow ? pWindow->get3DScene() : nullptr;
    if (!scene)
        return QImage();
    scene->update();
    QApplication::processEvents();
    return scene->getImage();
}

/// The pictures of \a pWindow's coronal, sagittal and transaxial slice views, each slice of
/// \a pNode drawn anew from the node as it is now (as a move of the slice planes draws it), not
/// the one an earlier drawing left.
inline std::vector<QImage> slicePictures(CHXSSequenceWindow* pWindow, C3DObject* pNode)
{
    std::vector<QImage> panes;
    C3DScene* scene = pWindow ? pWindow->get3DScene() : nullptr;
    if (!scene)
        return panes;
    scene->setSliceDirty(pNode, C3DScene::ALL_SLICE_VIEWS, true);
    QApplication::processEvents();
    for (C3DScene::slice_view view : {C3DScene::CORONAL_VIEW, C3DScene::SAGITTAL_VIEW, C3DScene::TRANSAXIAL_VIEW}) {
        C3DSlice* slice = scene->get3DSliceView(view);
        panes.push_back(slice ? slice->getImage() : QImage());
    }
    return panes;
}

/// How many pixels of \a a and \a b differ, picture by picture; every pixel of a picture that is
/// missing or of another size counts.
inline int differingPixels(const std::vector<QImage>& a, const std::vector<QImage>& b)
{
    int n = 0;
    for (size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
        const QImage p = k < a.size() ? a[k] : QImage(), q = k < b.size() ? b[k] : QImage();
        if (p.isNull() || p.size() != q.size()) {
            n += std::max(p.width() * p.height(), q.width() * q.height()) + 1;
            continue;
        }
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                n += p.pixel(x, y) != q.pixel(x, y) ? 1 : 0;
    }
    return n;
}

} // namespace volumefixtures
