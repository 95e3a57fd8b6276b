// The sequence window answers the tool state and the 3D scene objects of its sequence.

#include "hxcore/sequence/HXSSequenceWindow.h"

#include "hxcore/sequence/HXSSequenceDataset.h"

CHXSToolInfo* CHXSSequenceWindow::getToolInfo()
{
    return m_pSequence ? m_pSequence->getToolInfo() : nullptr;
}

C3DSGManager* CHXSSequenceWindow::get3DSGManager()
{
    return m_pSequence ? m_pSequence->get3DSGManager() : nullptr;
}

C3DMesh* CHXSSequenceWindow::get3DMesh()
{
    return m_pSequence ? m_pSequence->get3DMesh() : nullptr;
}

C3DVolume* CHXSSequenceWindow::get3DVolume()
{
    return m_pSequence ? m_pSequence->get3DVolume() : nullptr;
}
