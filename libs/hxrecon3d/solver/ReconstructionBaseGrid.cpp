#include "hxrecon3d/solver/ReconstructionBase.h"

bool ReconstructionBase::mapPhotonDensity()
{
    return false;
}

void ReconstructionBase::getSourceVolume(C3DVolume&)
{
}
