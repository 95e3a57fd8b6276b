// The toolkit services of the corrections, reached in one place.
//
// Local seam: the optical database facade (CHXDatabase) and the source-spectrum object
// (CSourceSpectrumPlots) are being written in the toolkit on another branch. Until they are merged
// these three functions answer as the services do when they find nothing; each body becomes a
// one-line call when they arrive.

#include "CorrectionSeams_p.h"

#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/ccd/HXCCDFunctions.h"

namespace hxcorr {
namespace seams {

int fixCCDDefects(CPLSection* pCameraSection, CILImage* pImage)
{
    return ::fixCCDDefects(pCameraSection, pImage);
}

int measureReadBias(CPLClickInfo& oRecord, CILImage* pImage, float* pfLevel)
{
    return ::measureReadBias(oRecord, pImage, pfLevel);
}

int getFlatFieldCoefficients(CPLClickInfo& oRecord, float* pfValues, int nCapacity, int& nCount, bool bMultiView,
                             tag_eimagetype eImageType)
{
    return ::getFlatFieldCoefficients(oRecord, pfValues, nCapacity, nCount, bMultiView, eImageType);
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
