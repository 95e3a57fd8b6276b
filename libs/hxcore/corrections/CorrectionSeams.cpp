// The toolkit services of the corrections, reached in one place.
//
// Local seam: the CCD functions (fixCCDDefects, measureReadBias, getFlatFieldCoefficients), the
// optical database facade (CHXDatabase) and the source-spectrum object (CSourceSpectrumPlots) are
// being written in the toolkit on other branches. Until they are merged these functions answer as
// the services do when they find nothing; each body becomes a one-line call when they arrive.

#include "CorrectionSeams_p.h"

#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"

namespace hxcorr {
namespace seams {

int fixCCDDefects(CPLSection* pCameraSection, CILImage* pImage)
{
    Q_UNUSED(pCameraSection);
    Q_UNUSED(pImage);
    return HXS_ID_NOT_FOUND;
}

int measureReadBias(CPLClickInfo& oRecord, CILImage* pImage, float* pfLevel)
{
    Q_UNUSED(oRecord);
    Q_UNUSED(pImage);
    if (pfLevel)
        *pfLevel = 0.0f;
    return HXS_UNKNOWN_ERROR;
}

int getFlatFieldCoefficients(CPLClickInfo& oRecord, float* pfValues, int nCapacity, int& nCount, bool bMultiView,
                             tag_eimagetype eImageType)
{
    Q_UNUSED(oRecord);
    Q_UNUSED(pfValues);
    Q_UNUSED(nCapacity);
    Q_UNUSED(bMultiView);
    Q_UNUSED(eImageType);
    nCount = 0;
    return HXS_UNKNOWN_ERROR;
}

bool readFilterSpectraFile(const QString& strName, QVector<HXFilterSpectraRow>& oRows)
{
    Q_UNUSED(strName);
    Q_UNUSED(oRows);
    return false;
}

bool readProbeData(const QString& strFile, sSourceSpecFileParameters* pRecord, QString& strName)
{
    Q_UNUSED(strFile);
    Q_UNUSED(pRecord);
    Q_UNUSED(strName);
    return false;
}

HXFilterSpectraRow sourceSpectrum(const QString& strName)
{
    Q_UNUSED(strName);
    return HXFilterSpectraRow();
}

} // namespace seams
} // namespace hxcorr
