// The core's voxel grid: its life, its conversions and showing it in the window's scene.

#include "hxrecon3d/solver/Micro_ART.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/thread/ThreadOrder.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <memory>

Micro_ART::~Micro_ART()
{
    // Virtual dispatch no longer reaches a derived class at this point, so a core that overrides
    // the release step must run its own part in its own destructor.
    Micro_ART::cleanup();
}

void Micro_ART::createGrid()
{
    m_pVolumeGrid = new fVolumeGrid();
}

void Micro_ART::cleanup()
{
    delete m_pVolumeGrid;
    // The other methods test this pointer, and a second call then deletes null, which does
    // nothing.
    m_pVolumeGrid = nullptr;
}

namespace {

// Gives the window's scene the source grid: the subject surface turns translucent and the
// scene's volume shows the grid's voxels in the default volume colour table.
void applyToScene(CHXSSequenceWindow* window, fVolumeGrid& grid)
{
    if (C3DMesh* surface = window->get3DMesh())
        surface->setOpacity(0.2f);
    C3DSGManager* manager = window->get3DSGManager();
    C3DVolume* volume = manager ? manager->get3DVolume() : nullptr;
    if (!volume)
        return;
    volume->setColorTable(CHXPreference::getDefaultColorBar().m_nVolumeTableType, 0.0f, 1.0f);
    VolumeSurfaceConversion::convert(grid, *volume, false);
}

} // namespace

void Micro_ART::update3Dview(CHXSSequenceWindow* window, const VTNT::Vector<float>& x)
{
    if (m_pVolumeGrid) {
        QList<VoxelIndex>* active = m_pVolumeGrid->getActiveVoxelList();
        // Entry n of x belongs to the n-th active voxel, so x must follow the order of that list.
        // With 5 active voxels and 3 entries, the first three voxels are written and the last two
        // keep their values.
        const long count = std::min<long>(active->size(), x.dim());
        for (long n = 0; n < count; ++n) {
            const VoxelIndex& v = (*active)[static_cast<int>(n)];
            m_pVolumeGrid->values[v.i][v.j][v.k] = x[static_cast<int>(n)];
        }
    }
    if (window && m_pVolumeGrid) {
        // The posted call may run while the solver is already writing its next pass into the grid,
        // so it gets a snapshot; the shared pointer keeps that alive until the call is done.
        auto copy = std::make_shared<fVolumeGrid>(*m_pVolumeGrid);
        if (QThread::currentThread() == window->thread()) {
            applyToScene(window, *copy);
        } else {
            // The window may be destroyed before the posted call runs; the guarded pointer is null
            // by then and the call does nothing.
            QPointer<CHXSSequenceWindow> target(window);
            hxtoolkit::postToThreadOf(*window, [target, copy] {
                if (target)
                    applyToScene(target.data(), *copy);
            });
        }
    }
    // Emitted even without a window or grid, and from a worker thread possibly before the posted
    // scene change has been applied.
    emit _update3Dview();
}

void Micro_ART::getSourceVolume(fVolumeGrid& out)
{
    if (!m_pVolumeGrid)
        return;
    out = *m_pVolumeGrid;
    out.update(0.0);
    out.shrinkSize(0.01f);
}

bool Micro_ART::convertFromVTNT(VTNT::Volume<float>& volume, fVolumeGrid& out)
{
    if (!m_pVolumeGrid)
        return false;
    // The copy supplies everything but the values. It comes before the size checks, so a false
    // result from here on still leaves the caller's grid overwritten.
    out = *m_pVolumeGrid;
    out.update(0.0);
    const uint64_t slices = static_cast<uint64_t>(volume.dim3());
    const uint64_t rows = slices > 0 ? static_cast<uint64_t>(volume[0].num_rows()) : 0;
    const uint64_t cols = slices > 0 ? static_cast<uint64_t>(volume[0].num_cols()) : 0;
    if (out.getXsize() != rows || out.getYsize() != cols || out.getZsize() != slices)
        return false;
    // The loop below writes straight into the value array, so the array's own extents must match
    // as well as the grid's sizes.
    if (out.valuesX() != rows || out.valuesY() != cols || out.valuesZ() != slices)
        return false;
    for (uint64_t k = 0; k < slices; ++k) {
        const VTNT::Matrix<float>& slice = volume[static_cast<int>(k)];
        // The row and column counts came from slice 0 alone, so each slice is checked before it is
        // read. On a mismatch, the slices before it have already been written.
        if (static_cast<uint64_t>(slice.num_rows()) != rows || static_cast<uint64_t>(slice.num_cols()) != cols)
            return false;
        for (uint64_t i = 0; i < rows; ++i)
            for (uint64_t j = 0; j < cols; ++j)
                out.values[i][j][k] = slice[static_cast<int>(i)][static_cast<int>(j)];
    }
    out.update(0.0);
    return true;
}

void Micro_ART::convertToVTNT(fVolumeGrid& grid, VTNT::Volume<float>& volume)
{
    const int nx = static_cast<int>(grid.getXsize());
    const int ny = static_cast<int>(grid.getYsize());
    const int nz = static_cast<int>(grid.getZsize());
    volume = VTNT::Volume<float>(nx, ny, nz);
    if (volume.dim3() != nz)
        return;
    for (const VoxelIndex& v : *grid.getActiveVoxelList()) {
        // The slice index comes first in the volume: voxel (2, 5, 7) goes to slice 7, row 2,
        // column 5. Voxels outside the value array are passed over.
        if (v.i < grid.valuesX() && v.j < grid.valuesY() && v.k < grid.valuesZ())
            volume[static_cast<int>(v.k)][static_cast<int>(v.i)][static_cast<int>(v.j)] =
                static_cast<float>(grid.values[v.i][v.j][v.k]);
    }
}
