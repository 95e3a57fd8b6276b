#pragma once
/// \brief The pure rules of the trans-illumination overview: filter-pair keys, the modal field of
/// view of a group, overview click numbers, the target size and the overflow factor.

#include <QString>
#include <QStringList>

namespace hxtransillum {

/// "Ex " + excitation + "_" + "Em " + emission.
QString filterPairKey(const QString& strExcitation, const QString& strEmission);
/// The field-of-view text ('g', six significant digits).
QString fieldOfViewText(double dFieldOfView);
/// The most frequent text of \a lstTexts; a tie goes to the text that sorts last. Empty for none.
QString modalFieldOfView(const QStringList& lstTexts);
/// "Overview_" + the sequence identifier.
QString overviewName(const QString& strSequenceID);
/// The click number of group \a nGroup (0 the first): the overview name up to and including its
/// last "_", then the last three digits of nGroup + 1001.
QString overviewClickNumber(const QString& strOverviewName, int nGroup);
/// The target extent of an image of extent \a fExtent at binning \a fBinning for the smallest
/// binning \a fSmallest: trunc(extent x binning / smallest), in single precision.
int targetExtent(float fExtent, float fBinning, float fSmallest);
/// The spot text of a position at binning \a dBinning for the smallest binning \a dSmallest,
/// followed by ";".
QString spotText(double dPosition, double dBinning, double dSmallest);
/// The overflow factor: the largest value / 60000.
double overflowFactor(double dMax);

} // namespace hxtransillum
