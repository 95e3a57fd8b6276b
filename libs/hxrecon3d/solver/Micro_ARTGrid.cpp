#include "hxrecon3d/solver/Micro_ART.h"

// Grid ownership of the core. The voxel grid type comes with the volume library's grids.
Micro_ART::~Micro_ART()
{
    Micro_ART::cleanup();
}

void Micro_ART::createGrid()
{
    m_pVolumeGrid = nullptr;
}

void Micro_ART::cleanup()
{
    m_pVolumeGrid = nullptr;
}
