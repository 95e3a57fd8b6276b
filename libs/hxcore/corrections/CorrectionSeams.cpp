// The toolkit services of the corrections, reached in one place.

#include "CorrectionSeams_p.h"

#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/ccd/HXCCDFunctions.h"
#include "hxtoolkit/plots/SourceSpectrumPlots.h"

namespace hxcorr {
namespace seams {

// Passes the corrections' requests on to the toolkit's camera functions and optical library. Most
// wrappers hand over their arguments and return the result untouched, so statuses and output
// parameters are the toolkit's own. sourceSpectrum is the exception: it converts the plotted
// points into the pair form that the filter tables use.
int fixCCDDefects(CPLSection* pCameraSection, CILImage* pImage)
{
    // The leading :: picks the toolkit function; a plain call would also find this wrapper, which
    // has the same name and parameters.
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
    return CHXDatabase::readFilterSpectraFile(strName, oRows);
}

bool readProbeData(const QString& strFile, sSourceSpecFileParameters* pRecord, QString& strName)
{
    return CHXDatabase::readProbeData(strFile, pRecord, strName);
}

HXFilterSpectraRow sourceSpectrum(const QString& strName)
{
    // One spectrum object per lookup, as the library is read for it.
    const CSourceSpectrumPlots plots;
    HXFilterSpectraRow spectrum;
    // Points keep the order in which the library gives them; no points make an empty spectrum.
    for (const SXYValues& point : plots.getXYPlotValues(strName))
        spectrum.append(qMakePair(point.x, point.y));
    return spectrum;
}

} // namespace seams
} // namespace hxcorr
