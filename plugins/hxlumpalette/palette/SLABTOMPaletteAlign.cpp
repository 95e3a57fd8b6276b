// The palette's alignment check: the subject's surface mesh projected as the camera of the first
// luminescent click sees it, laid half-transparent over its photograph in a window of its own.

#include "CHXSSLABTOMPalette.h"

#include "tomopalette/TomoAlignment.h"

#include "hxcore/sequence/HXSSequenceDataset.h"

bool CHXSSLABTOMPalette::getMeshProjectionMask(CILImage* pImage)
{
    return tomoMeshProjectionMask(CHXSSequenceDataset::getSequenceDataset(m_strSequenceId), m_bValidData,
                                  QStringLiteral("luminescent image"), pImage);
}

void CHXSSLABTOMPalette::onClickCheckAlignment()
{
    showTomoAlignmentWindow(this, CHXSSequenceDataset::getSequenceDataset(m_strSequenceId),
                            [this](CILImage* pMask) { return getMeshProjectionMask(pMask); });
}
