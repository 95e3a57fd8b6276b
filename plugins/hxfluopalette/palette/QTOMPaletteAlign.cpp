// The palette's alignment check: the subject's surface mesh projected as the camera of the first
// image sees it, laid half-transparent over that image's photograph in a window of its own.

#include "CHXSQTOMPalette.h"

#include "tomopalette/TomoAlignment.h"

#include "hxcore/sequence/HXSSequenceDataset.h"

bool CHXSQTOMPalette::getMeshProjectionMask(CILImage* pImage)
{
    return tomoMeshProjectionMask(CHXSSequenceDataset::getSequenceDataset(m_strSequenceId), m_bValidData,
                                  QStringLiteral("User Input"), pImage);
}

void CHXSQTOMPalette::onClickCheckAlignment()
{
    showTomoAlignmentWindow(this, CHXSSequenceDataset::getSequenceDataset(m_strSequenceId),
                            [this](CILImage* pMask) { return getMeshProjectionMask(pMask); });
}
