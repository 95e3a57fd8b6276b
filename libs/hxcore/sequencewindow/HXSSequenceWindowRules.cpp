/*
 * Turns plain values into layouts, texts, sort orders and sizes for the sequence window, its
 * thumbnails, its movies and its DICOM export. The functions hold no state and keep nothing
 * between calls, so results depend only on the arguments and on constant tables. Extra results
 * leave through optional pointers, which may be null, or through references. Unknown or empty
 * input mostly ends in a fallback value instead of an error, so callers have no status to check.
 */
#include "hxcore/sequencewindow/HXSSequenceWindowRules.h"
#include "hxcore/sequence/HXSSequenceTextRules.h"

#include "hxformats/common/HXSTypes.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"

#include <QMultiMap>

#include <algorithm>
#include <cmath>

namespace hxsequence {

SColorBarPlacement colorBarPlacement(double dX0, double dY0, double dHeight, double dUnitsHeight, double dMinMaxHeight,
                                     bool bUnitsShown, bool bMinMaxShown, const QString& strUnitsLine)
{
    const double dU = bUnitsShown ? dUnitsHeight : 0.0;
    const double dM = bMinMaxShown ? dMinMaxHeight : 0.0;
    const double m = strUnitsLine.compare(QLatin1String("Radiant Efficiency"), Qt::CaseInsensitive) == 0 ? 3.0 : 2.0;
    // Half a units line is taken off the bar height even when the units tag is hidden, because the
    // bar's top edge is shifted down by the same amount.
    const double dHalfUnits = std::trunc(0.5 * dUnitsHeight);
    SColorBarPlacement place;
    place.fBarX = static_cast<float>(dX0 + 5.0);
    place.fBarY = static_cast<float>(dY0 + dHalfUnits);
    // With dY0 0, height 100, units height 11, min/max height 12 and both tags shown, m is 2: the
    // bar starts at 5 and is 100 - 22 - 12 - 3 - 5 = 58 high, the units tag sits at 63 and the
    // min/max tag at 5 + 58 + 2 + 22 - 5.5 = 81.5.
    place.fBarHeight = static_cast<float>(std::max(0.0, dHeight - m * dU - dM - 3.0 - dHalfUnits));
    place.fUnitsX = place.fBarX;
    place.fUnitsY = place.fBarY + place.fBarHeight;
    place.fMinMaxX = place.fBarX;
    place.fMinMaxY = bUnitsShown
                         ? static_cast<float>(place.fBarY + place.fBarHeight + 2.0 + m * dU - 0.5 * dUnitsHeight)
                         : static_cast<float>(dY0 + dHeight - dM - 10.0);
    return place;
}

bool isToolBarShownForSize(int nWidth, int nHeight)
{
    return nWidth > 250 && nHeight > 250;
}

QStringList displayAllOrder(QStringList lstClickNumbers)
{
    // The list came by value, so the caller's order stays. Digits compare as characters: "C10"
    // comes before "C2".
    std::sort(lstClickNumbers.begin(), lstClickNumbers.end());
    return lstClickNumbers;
}

QStringList splitLabelChoices(const QString& strChoices)
{
    QStringList lstNames = strChoices.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    // "A;;B;" splits into "A", "", "B", "" and loses only the last piece. An empty text splits
    // into one empty piece and so gives an empty list.
    if (!lstNames.isEmpty() && lstNames.last().isEmpty())
        lstNames.removeLast();
    return lstNames;
}

QString labelValueText(const QString& strRawValue)
{
    // replace() changes its string in place, hence the copy of the const argument.
    return QString(strRawValue).replace(QLatin1Char('+'), QLatin1Char('\n'));
}

QStringList timeSortedClicks(const QList<STimedClick>& lstClicks, bool* pbSortedAsLoaded)
{
    // Seconds from 1 January 1904 to 1 January 1970.
    const double kEpochShift = 2082844800.0;
    QMultiMap<qint64, QString> mapByTime;
    QList<qint64> lstTimes; // in view order, of the thumbnails that take part
    qint64 nPrevious = 0;
    QList<QPair<int, qint64>> lstTimed;
    // Walking backwards makes equal times come out in view order, since the multimap puts the
    // later insert first. For A at 10, B without time and C at 5, the walk gives C 5, B 5, A 10
    // and the result is B, C, A.
    for (int i = lstClicks.size() - 1; i >= 0; --i) {
        const STimedClick& click = lstClicks.at(i);
        if (!click.bHasSection)
            continue;
        qint64 nTime = nPrevious;
        if (!click.strSeconds.trimmed().isEmpty()) {
            // Text that is no number converts to 0, falls below zero after the shift and ends as
            // time 0.
            const double dSeconds = click.strSeconds.trimmed().toDouble() - kEpochShift;
            nTime = dSeconds > 0.0 ? static_cast<qint64>(std::trunc(dSeconds)) : 0;
        }
        nPrevious = nTime;
        mapByTime.insert(nTime, click.strClickNumber); // a later insert goes before equal keys
        // Prepending undoes the backward walk, so the check below compares neighbours in view
        // order.
        lstTimed.prepend(qMakePair(i, nTime));
    }
    if (pbSortedAsLoaded) {
        *pbSortedAsLoaded = true;
        // Equal neighbours count as ascending, and fewer than two entries leave the answer true.
        for (int k = 0; k + 1 < lstTimed.size(); ++k)
            if (lstTimed.at(k).second > lstTimed.at(k + 1).second)
                *pbSortedAsLoaded = false;
    }
    return mapByTime.values();
}

int timeSortImageType(int nImageType)
{
    switch (nImageType) {
    case HXS_IMAGE_SATURATION_MAP:
    case HXS_IMAGE_WORKING_LUMINESCENT:
        return HXS_IMAGE_LUMINESCENT;
    case HXS_IMAGE_HEIGHT_MAP:
    case HXS_IMAGE_PHOTO_MASK:
        return HXS_IMAGE_PHOTOGRAPHIC;
    default:
        return nImageType;
    }
}

QStringList userIdSortedClicks(const QStringList& lstClickNumbers, bool* pbSameUser)
{
    bool bSame = true;
    // An empty list counts as one user. "ABC2", "ABC1" stays as it is, while "ABC2", "AAA1" is
    // sorted.
    const QString strFirst = lstClickNumbers.isEmpty() ? QString() : lstClickNumbers.first().left(3);
    for (const QString& strClick : lstClickNumbers)
        if (strClick.left(3) != strFirst)
            bSame = false;
    if (pbSameUser)
        *pbSameUser = bSame;
    QStringList lstSorted = lstClickNumbers;
    if (!bSame)
        std::sort(lstSorted.begin(), lstSorted.end());
    return lstSorted;
}

QString unitLabelText(int nUnit, bool bTransFluorescent)
{
    switch (nUnit) {
    case 0:
        return QStringLiteral("Counts");
    case 1:
        return QStringLiteral("Radiance");
    case 2:
        return QStringLiteral("Radiant Efficiency");
    case 3:
        return bTransFluorescent ? QStringLiteral("NTF Efficiency") : QStringLiteral("Efficiency");
    default:
        return QStringLiteral("UnKnown");
    }
}

QString pasteROIMenuText(int nCopiedROIs, bool* pbEnabled)
{
    if (pbEnabled)
        *pbEnabled = nCopiedROIs > 0;
    return nCopiedROIs >= 2 ? QStringLiteral("Paste ROIs") : QStringLiteral("Paste ROI");
}

QString thumbnailToolTip(const QMap<QString, QString>& values, bool bMultiView)
{
    QString strTip;
    auto add = [&strTip](const QString& strPart) {
        if (!strTip.isEmpty())
            strTip += QLatin1Char('\n');
        strTip += strPart;
    };
    const QString strGain = values.value(QStringLiteral("EM Gain"));
    if (!strGain.isEmpty())
        add(QStringLiteral("Gain:%1").arg(strGain));
    const QString strExcitation = values.value(QStringLiteral("Excitation filter"));
    if (!strExcitation.isEmpty())
        add(QStringLiteral("EX:%1").arg(strExcitation));
    QString strEmission = values.value(QStringLiteral("Emission filter"));
    if (strEmission.isEmpty())
        strEmission = values.value(QStringLiteral("Filter"));
    if (!strEmission.isEmpty()) {
        // The excitation part, when present, is the last line so far, so appending here puts both
        // filters on one line, as in "EX:465, EM:620".
        if (strTip.contains(QLatin1String("EX:")))
            strTip += QStringLiteral(", EM:%1").arg(strEmission);
        else
            add(QStringLiteral("EM:%1").arg(strEmission));
    }
    const QString strAngle = values.value(QStringLiteral("Imaging Angle"));
    if (bMultiView && !strAngle.isEmpty())
        add(QStringLiteral("Angle:%1").arg(strAngle));
    const QString strX = values.value(QStringLiteral("FL x-spot"));
    const QString strY = values.value(QStringLiteral("FL y-spot"));
    if (!strX.isEmpty() && !strY.isEmpty()) {
        const QStringList lstX = strX.split(QLatin1Char(';'));
        const QStringList lstY = strY.split(QLatin1Char(';'));
        // The lists are paired by position: "1;2" and "3;4" give the lines "FL Pos: 1, 3" and "FL
        // Pos: 2, 4".
        if (lstX.count() == lstY.count()) {
            for (int i = 0; i < lstX.count(); ++i)
                add(QStringLiteral("FL Pos: %1, %2").arg(lstX[i].trimmed(), lstY[i].trimmed()));
        }
    }
    return strTip;
}

void shownRange(double dLuminMin, double dLuminMax, double dGrayMin, double dGrayMax, double& dMin, double& dMax)
{
    if (dLuminMin != 0.0 || dLuminMax != 0.0) {
        dMin = dLuminMin;
        dMax = dLuminMax;
    } else {
        dMin = dGrayMin;
        dMax = dGrayMax;
    }
}

double blendFraction(int nOpacity, int nMinimum, int nMaximum)
{
    // Keeps the division below from dividing by zero. The result is not clamped: an opacity
    // outside the range gives a fraction outside 0 to 1.
    if (nMaximum == nMinimum)
        return 1.0;
    return double(nOpacity - nMinimum) / double(nMaximum - nMinimum);
}

int dicomProgressStep(int nDatasets)
{
    // The first dataset is shown at 0, so n datasets need n - 1 steps: 5 give 25 and end at 100, 4
    // give 33 and end at 99. One dataset or none must not reach the division.
    return nDatasets <= 1 ? 100 : 100 / (nDatasets - 1);
}

QString unitItemName(int nUnit, bool bTransFluorescent)
{
    if (nUnit == 3 && bTransFluorescent)
        return QStringLiteral("NTF Efficiency");
    // Guards the table access below, which takes units 0 to 3. Unlike unitLabelText, an unknown
    // unit gives an empty text.
    if (nUnit < 0 || nUnit > 3)
        return QString();
    return PLConstants::strIntensityCalibrationValues[nUnit];
}

int savedColorTableIndex(const QString& strName)
{
    const int nIndex = colorTableIndex(strName);
    return nIndex < 0 ? 1 : nIndex;
}

QSize movieFrameSize(int nChoice)
{
    if (nChoice == 0)
        return QSize(256, 256);
    if (nChoice == 2)
        return QSize(1920, 1080);
    return QSize(512, 512);
}

QSize movieCaptureSize(int nChoice)
{
    return nChoice == 2 ? QSize(1920, 1080) : QSize(560, 500);
}

int movieFrameCount(int nImages)
{
    return nImages > 0 ? 6 * nImages : 0;
}

QRect subjectROIRect(double dLeftEdge, double dCenterY, double dWidth, double dHeight, int nImageWidth)
{
    const int W = nImageWidth;
    const int nLeft = int(dLeftEdge) * W / 360;
    // Object heights grow upwards and pixel rows downwards, hence 360 minus the centre.
    // Multiplying by the width before dividing keeps the integer division from losing the scale.
    const int nTop = int((360.0 - dCenterY) - int(dHeight / 2.0)) * W / 360;
    const int nRight = nLeft + int(W * dWidth / 360.0) - 6;
    const int nBottom = nTop + int(W * dHeight / 360.0) - 1;
    // For left 90, centre 270, size 72 x 36 and image width 720, nLeft is 180, nTop 144, nRight
    // 318 and nBottom 215, so the corners are (185, 149) and (318, 215).
    return QRect(QPoint(nLeft + 5, nTop + 5), QPoint(nRight, nBottom));
}

} // namespace hxsequence
