// The image table of the engine: key pairs of the sequence's images, the selection check, the
// image list of the cube slices, the analysis binning and the wavelength table of MCR.

#include "engine/CHXSSpumVyre.h"

#include "engine/SpumVyreLog_p.h"
#include "windows/SpumVyreConsoleWnd.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <map>

// Turns the datasets of a sequence into tables of key pairs and works out which images, at which
// size, the image cube is built from. buildDatasetInfo fills the tables, selects the pairs it
// found and lets validateSelection choose the axis; setSelectedList later replaces that selection
// under the same check. The axis and series labels derive from the selection and the axis, so both
// must be set before updateAxisSeriesLabels runs. For a build, createImageList maps the selected
// pairs to click numbers, and setBinningAndSize then reads those click numbers, so the two must
// run in that order. Nearly all results pass through shared members of the engine, not through
// return values.
bool timepointlessthan(const QString& a, const QString& b)
{
    return a.toInt(nullptr, 10) < b.toInt(nullptr, 10);
}

// Reduces a filter name to its first three digits and returns true, or leaves the name untouched
// and returns false when it has fewer than three. "560nm" becomes "560" and "575-650" becomes
// "575", while a name without digits stays as it is. Callers use the return value to tell a
// wavelength from a position that has none.
bool CHXSSpumVyre::toDigitalFilter(QString& strName)
{
    const QString strCopy = strName;
    QString strText = strName;
    strText.remove(QStringLiteral("nm"));
    if (strText.isEmpty()) {
        strName = strCopy;
        return false;
    }
    QString strDigits;
    for (const QChar c : qAsConst(strText))
        if (c.isDigit())
            strDigits.append(c);
    if (strDigits.size() < 3) {
        strName = strCopy;
        return false;
    }
    strName = strDigits.left(3);
    return true;
}

// Expands the short forms of a probe name and trims the result; at most one of the three branches
// applies to a name.
QString CHXSSpumVyre::rewriteProbeName(const QString& strPart)
{
    QString s = strPart;
    if (s.contains(QLatin1String("AF")) && !s.contains(QLatin1String("AlexaFluor"))) {
        // The replacement ends in a space, so "AF680" becomes "AlexaFluor 680".
        s.replace(QStringLiteral("AF"), QStringLiteral("AlexaFluor "));
    } else if (s.contains(QLatin1String("QD")) && !s.contains(QLatin1String("QDot"))) {
        // The short form is also the start of the long one. Without the second test above, "QDot
        // 800" would become "QDot ot 800".
        s.replace(QStringLiteral("QD"), QStringLiteral("QDot "));
    } else {
        s.replace(QStringLiteral("Quivellin 750"), QStringLiteral("Marvesta 750"));
        if (s.contains(QLatin1String("COX 2")) && !s.contains(QLatin1String("Orlastine Pentaquill COX - 2")))
            s.replace(QStringLiteral("COX 2"), QStringLiteral("Orlastine Pentaquill COX - 2"));
    }
    return s.trimmed();
}

// Rebuilds the tables from the current sequence and selects every usable pair. It returns false
// when the sequence cannot be unmixed: a 3D scene only, no photograph, or fewer than two values
// along each possible axis.
bool CHXSSpumVyre::buildDatasetInfo()
{
    CHXSSequenceDataset* pSequence = sequence();
    if (!pSequence) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: Invalid sequence data in buildDatasetInfo()!"), hxunmix::LogError);
        return false;
    }
    const bool bFluorescent = pSequence->isFluorescentSequence();
    // 0 is not fluorescent, 1 is fluorescent and 2 is transmission fluorescent. A Vyre sequence
    // gets data kind 3 instead and keeps this value in m_eVyreDataKind.
    const int nKindOfLight = bFluorescent ? (pSequence->isTransFluorescentSequence() ? 2 : 1) : 0;
    if (pSequence->is3DSceneOnlySequence()) {
        m_eDataKind = 4;
    } else if (pSequence->isVyreSequence()) {
        m_eDataKind = 3;
        m_eVyreDataKind = nKindOfLight;
    } else {
        m_eDataKind = nKindOfLight;
    }
    // Only a starting value, 2 for radiance efficiency or 1 for radiance; buildImageCube sets the
    // unit again from the first slice's dataset.
    m_eUnit = bFluorescent ? 2 : 1;

    // Cleared before the data kind is tested, so a refused 3D scene leaves empty tables and not
    // those of the previous sequence.
    m_mapDataInfo.clear();
    m_lstRowHeader.clear();
    m_lstColumnHeader.clear();
    m_lstTransSpots.clear();
    m_lstKeyPairs.clear();
    if (m_eDataKind == 4)
        return false;

    const QString& strLumin = PLConstants::LUMINESCENT_IMAGE_SECTION;
    // Numbers the images that carry no time keys; it stays 0 as long as none has been met.
    int nCounter = 0;
    const QList<CHXSDataset*> lstDatasets = pSequence->getDatasets();
    for (CHXSDataset* pDataset : lstDatasets) {
        if (!pDataset)
            continue;
        CPLClickInfo* pRecord = pDataset->getClickInfo();
        if (nCounter == 0) {
            if (pRecord->isSectionPresent(strLumin)) {
                QString strProbe;
                QString strSubject;
                const bool bProbe = pRecord->getValue(strLumin, QStringLiteral("Probe"), &strProbe) == HXS_NO_PROBLEM;
                if (!bProbe)
                    hxunmix::logEntry(QStringLiteral("Could not find probe name in dataset."), hxunmix::LogInformation);
                const bool bSubject =
                    pRecord->getValue(strLumin, QStringLiteral("Subject Type"), &strSubject) == HXS_NO_PROBLEM;
                // Probes and subject type are replaced together or not at all.
                if (bProbe && bSubject) {
                    m_lstProbes.clear();
                    const QStringList lstParts = strProbe.split(QLatin1Char(','), Qt::SkipEmptyParts);
                    for (const QString& strPart : lstParts) {
                        const QString strName = rewriteProbeName(strPart);
                        // Duplicates are tested after the rewriting, so "AF680" and "AlexaFluor
                        // 680" in one list give a single probe.
                        if (!strName.isEmpty() && !m_lstProbes.contains(strName))
                            m_lstProbes.append(strName);
                    }
                    m_strSubjectType = strSubject;
                }
            }
            m_pPhotoImage = pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
            // A dataset without its own photograph borrows the equivalent one from the sequence.
            if (!m_pPhotoImage)
                m_pPhotoImage = pSequence->getEquivalentImageFromSequence(pDataset, HXS_IMAGE_PHOTOGRAPHIC);
            if (!m_pPhotoImage) {
                hxunmix::logEntry(QStringLiteral("SpumVyre: unable to find a valid photo and spumvyre disabled!"),
                                  hxunmix::LogWarning);
                return false;
            }
        }
        QString strExcitation = pDataset->getExcitationFilter();
        QString strEmission = pDataset->getEmissionFilter();
        const bool bEx = toDigitalFilter(strExcitation);
        const bool bEm = toDigitalFilter(strEmission);
        SSD_Datainfo sInfo;
        sInfo.strExcitation = strExcitation;
        sInfo.strEmission = strEmission;
        const QString strClick = pDataset->getClickNumber();
        // One readable wavelength is enough. An image with an emission filter but no excitation
        // wavelength is still a spectral image, and its excitation keeps the full filter name as
        // key.
        if (m_eDataKind != 3 && pDataset->isSpecUnmixDataset() && (bEx || bEm)) {
            if (!m_lstColumnHeader.contains(strExcitation))
                m_lstColumnHeader.append(strExcitation);
            if (!m_lstRowHeader.contains(strEmission))
                m_lstRowHeader.append(strEmission);
            if (m_eDataKind == 2) {
                sInfo.strSpot = QStringLiteral("%1,%2").arg(pDataset->getFLXspot(), pDataset->getFLYspot());
                if (!m_lstTransSpots.contains(sInfo.strSpot))
                    m_lstTransSpots.append(sInfo.strSpot);
            }
            const SSD_KeyPair oKey(strExcitation, strEmission);
            if (!m_lstKeyPairs.contains(oKey))
                m_lstKeyPairs.append(oKey);
            m_mapDataInfo.insert(strClick, sInfo);
        } else {
            CPLSection* pClick = (*pRecord)[PLConstants::CLICKNUMBER_KEY];
            QString strTime;
            QString strInterval;
            if (pClick && pClick->isKeyPresent(QStringLiteral("Vyre Time(s)"))
                && pClick->isKeyPresent(QStringLiteral("Vyre Interval"))) {
                pClick->getValue(QStringLiteral("Vyre Time(s)"), &strTime);
                pClick->getValue(QStringLiteral("Vyre Interval"), &strInterval);
                sInfo.strInterval = QStringLiteral("Int") + strInterval;
                // Fractions of a second are cut off: "12.7" gives time point "12".
                sInfo.strTimePoint = QString::number(static_cast<long long>(strTime.toFloat()));
            } else {
                sInfo.strInterval = QStringLiteral("Int1");
                sInfo.strTimePoint = QString::number(nCounter);
                ++nCounter;
            }
            // The first image of a time point wins. A later one with the same whole second is left
            // out of all tables, even if its interval differs.
            if (m_lstRowHeader.contains(sInfo.strTimePoint))
                continue;
            m_lstRowHeader.append(sInfo.strTimePoint);
            if (!m_lstColumnHeader.contains(sInfo.strInterval))
                m_lstColumnHeader.append(sInfo.strInterval);
            // The interval comes first and the time point second, so the second key is the axis
            // value for time just as it is for emission.
            const SSD_KeyPair oKey(sInfo.strInterval, sInfo.strTimePoint);
            if (!m_lstKeyPairs.contains(oKey))
                m_lstKeyPairs.append(oKey);
            m_mapDataInfo.insert(strClick, sInfo);
        }
    }

    m_lstSelected = m_lstKeyPairs;
    // The check works on a local copy, so m_eAxis keeps its value if the selection is refused.
    ESD_AXIS eAxis = m_eAxis;
    if (validateSelection(m_lstSelected, eAxis, false) == 0) {
        m_mapDataInfo.clear();
        return false;
    }
    m_eAxis = eAxis;
    // With several spots, each spot needs an image for each selected pair: 4 spots and 3 pairs
    // need exactly 12 images. createImageList looks up every one of these combinations.
    if (m_lstTransSpots.size() >= 2 && m_mapDataInfo.size() != m_lstTransSpots.size() * m_lstSelected.size()) {
        m_mapDataInfo.clear();
        return false;
    }
    // Time points vary in length and are compared as numbers, so "9" comes before "10". Wavelength
    // keys have three digits, for which text order is already numeric order.
    if (m_eDataKind == 3)
        std::stable_sort(m_lstRowHeader.begin(), m_lstRowHeader.end(), timepointlessthan);
    else
        std::sort(m_lstRowHeader.begin(), m_lstRowHeader.end());
    std::sort(m_lstColumnHeader.begin(), m_lstColumnHeader.end());
    updateAxisSeriesLabels();
    return true;
}

// Chooses the axis and drops the pairs that have no place on it. Returns 0 when fewer than two
// distinct values exist, with eAxis unchanged, 1 when pairs were removed, and 2 when the list fits
// as it is.
int CHXSSpumVyre::validateSelection(QList<SSD_KeyPair>& lstKeys, ESD_AXIS& eAxis, bool bLog)
{
    bool bRemoved = false;
    if (m_eDataKind != 3) {
        QSet<QString> oEm;
        QSet<QString> oEx;
        // The loop takes references on purpose: the shortened names are written back into the
        // list, so "560nm" and "560" count as one wavelength and later match the keys of the image
        // table.
        for (SSD_KeyPair& oKey : lstKeys) {
            if (toDigitalFilter(oKey.second))
                oEm.insert(oKey.second);
            if (toDigitalFilter(oKey.first))
                oEx.insert(oKey.first);
        }
        if (oEm.size() <= 1 && oEx.size() <= 1) {
            if (bLog)
                hxunmix::logEntry(QStringLiteral("SpumVyre: need at least %1 wavelengths to unmix!").arg(2),
                                  hxunmix::LogWarning);
            return 0;
        }
        // The side with more distinct wavelengths becomes the axis, and a tie goes to emission: 2
        // emissions and 5 excitations give excitation, 3 and 3 give emission.
        eAxis = oEm.size() < oEx.size() ? SD_AXIS_EXCITATION : SD_AXIS_EMISSION;
        // Runs backwards so that a removal does not shift the pairs still to be checked.
        for (int i = lstKeys.size() - 1; i >= 0; --i) {
            QString strAxisKey = eAxis == SD_AXIS_EXCITATION ? lstKeys.at(i).first : lstKeys.at(i).second;
            if (!toDigitalFilter(strAxisKey)) {
                lstKeys.removeAt(i);
                bRemoved = true;
            }
        }
    } else {
        QSet<QString> oTimes;
        for (const SSD_KeyPair& oKey : lstKeys)
            oTimes.insert(oKey.second);
        if (oTimes.size() <= 1) {
            if (bLog)
                hxunmix::logEntry(QStringLiteral("SpumVyre: need at least %1 time points to unmix!").arg(2),
                                  hxunmix::LogWarning);
            return 0;
        }
        eAxis = SD_AXIS_TIME;
        // Compares neighbours and removes the earlier one, so the last pair of a run stays. The
        // index stands still after a removal because the next pair has moved into its place.
        for (int i = 0; i + 1 < lstKeys.size();) {
            if (lstKeys.at(i).second == lstKeys.at(i + 1).second) {
                lstKeys.removeAt(i);
                bRemoved = true;
            } else {
                ++i;
            }
        }
    }
    if (!bRemoved)
        return 2;
    if (bLog)
        hxunmix::logEntry(QStringLiteral("SpumVyre: removed invalid selections!"), hxunmix::LogWarning);
    return 1;
}

// Returns true only if the whole list was accepted. If pairs were dropped, the reduced list is
// selected and handed back with false; if the list is unusable, the caller's list is overwritten
// with the selection still in force.
bool CHXSSpumVyre::setSelectedList(QList<SSD_KeyPair>& lstKeys)
{
    const int r = validateSelection(lstKeys, m_eAxis, true);
    if (r == 2) {
        m_lstSelected = lstKeys;
        updateAxisSeriesLabels();
        return true;
    }
    if (r == 1) {
        m_lstSelected = lstKeys;
        return false;
    }
    lstKeys = m_lstSelected;
    return false;
}

// Collects the distinct axis and series values in order of first appearance in the selection.
// generateWavelengthMatrix uses their positions as column and row numbers.
void CHXSSpumVyre::updateAxisSeriesLabels()
{
    m_lstAxisLabels.clear();
    m_lstSeriesLabels.clear();
    for (const SSD_KeyPair& oKey : qAsConst(m_lstSelected)) {
        QString strAxis = m_eAxis == SD_AXIS_EXCITATION ? oKey.first : oKey.second;
        const QString strSeries = m_eAxis == SD_AXIS_EXCITATION ? oKey.second : oKey.first;
        // Time points must not be shortened: "1200" would become "120".
        if (m_eAxis != SD_AXIS_TIME)
            toDigitalFilter(strAxis);
        if (!m_lstAxisLabels.contains(strAxis))
            m_lstAxisLabels.append(strAxis);
        if (!m_lstSeriesLabels.contains(strSeries))
            m_lstSeriesLabels.append(strSeries);
    }
}

// Resolves the selection to click numbers, spot by spot and in selection order within a spot.
// buildImageCube depends on this order: with n selected pairs, entry i is slice i % n of layer i /
// n.
bool CHXSSpumVyre::createImageList()
{
    QMap<QString, QString> mapKeyToClick;
    for (auto it = m_mapDataInfo.constBegin(); it != m_mapDataInfo.constEnd(); ++it) {
        const SSD_Datainfo& s = it.value();
        QString strKey;
        // These keys must be put together exactly as in the lookup below. For transmission data
        // the spot leads, so spot "3,5" with the pair 640 and 700 gives "3,5,640,700".
        if (m_eDataKind == 2)
            strKey = s.strSpot + QLatin1Char(',') + s.strExcitation + QLatin1Char(',') + s.strEmission;
        else if (m_eDataKind == 3)
            strKey = s.strInterval + QLatin1Char(',') + s.strTimePoint;
        else
            strKey = s.strExcitation + QLatin1Char(',') + s.strEmission;
        // If two images share a key, the one met last replaces the other.
        mapKeyToClick.insert(strKey, it.key());
    }
    const int nSpots = m_lstTransSpots.size() >= 2 ? m_lstTransSpots.size() : 1;
    m_vClickList.resize(m_lstSelected.size() * nSpots);
    int nSlot = 0;
    for (int j = 0; j < nSpots; ++j) {
        for (const SSD_KeyPair& oKey : qAsConst(m_lstSelected)) {
            QString strKey = oKey.first + QLatin1Char(',') + oKey.second;
            if (m_eDataKind == 2 && m_lstTransSpots.size() >= 2)
                strKey = m_lstTransSpots.at(j) + QLatin1Char(',') + strKey;
            else if (m_eDataKind == 2)
                strKey = (m_lstTransSpots.isEmpty() ? QString() : m_lstTransSpots.at(0)) + QLatin1Char(',') + strKey;
            const auto it = mapKeyToClick.constFind(strKey);
            if (it == mapKeyToClick.constEnd()) {
                hxunmix::logEntry(QStringLiteral("SpumVyre: unable to find the matching image in createImageList()!"),
                                  hxunmix::LogWarning);
                return false;
            }
            m_vClickList[nSlot++] = it.value();
        }
    }
    if (m_bCherenkovData && m_pConsoleWnd)
        m_pConsoleWnd->setClickList(m_vClickList);
    return true;
}

// Settles the analysis binning and the pixel size of the cube's slices from the images in
// m_vClickList. An existing binning is kept unless bRecompute is set or it is below 1.
bool CHXSSpumVyre::setBinningAndSize(bool bRecompute)
{
    CHXSSequenceDataset* pSequence = sequence();
    if (!pSequence)
        return false;
    if (bRecompute || m_nBinning < 1) {
        // Counts the images per binning to find the most frequent one: binnings 4, 8 and 8 give 8.
        std::map<int, int> mapCounts;
        for (const QString& strClick : qAsConst(m_vClickList)) {
            CHXSDataset* pDataset = pSequence->getDataset(strClick);
            if (!pDataset)
                return false;
            ++mapCounts[static_cast<int>(pDataset->getBinningForImage(HXS_IMAGE_WORKING_LUMINESCENT))];
        }
        int nBest = 0;
        int nBestCount = 0;
        for (const auto& oCount : mapCounts) {
            // Ascending binnings: on equal counts the later, larger one wins.
            if (oCount.second >= nBestCount) {
                nBest = oCount.first;
                nBestCount = oCount.second;
            }
        }
        if (nBestCount > 0)
            m_nBinning = nBest;
    }
    // Without images the size stays as it was and this still counts as success; buildImageCube
    // itself refuses an empty selection.
    if (m_vClickList.isEmpty())
        return true;
    CHXSDataset* pFirst = pSequence->getDataset(m_vClickList.at(0));
    if (!pFirst || m_nBinning < 1)
        return false;
    const int b0 = static_cast<int>(pFirst->getBinningForImage(HXS_IMAGE_WORKING_LUMINESCENT));
    CILImage* pImage = pFirst->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    if (!pImage)
        pImage = pFirst->getCoreImage(HXS_IMAGE_LUMINESCENT);
    if (!pImage)
        return false;
    // Scales the first image to the analysis binning: 480 pixels at binning 4 become 480 * 4 / 8 =
    // 240 at binning 8. The check above has already ruled out a divisor of zero.
    m_nImageWidth = static_cast<int>(pImage->getWidth() * b0 / m_nBinning);
    m_nImageHeight = static_cast<int>(pImage->getHeight() * b0 / m_nBinning);
    return true;
}

// Describes which axis values each series covers, with one row per series and one column per axis
// label.
VTNT::Matrix<int> CHXSSpumVyre::generateWavelengthMatrix()
{
    // Equal sizes mean that no two pairs share an axis value, and a single row is enough. Five
    // pairs over 3 emissions and 2 excitations take this branch instead and give a table of 2 rows
    // and 3 columns.
    if (m_lstSelected.size() != m_lstAxisLabels.size()) {
        VTNT::Matrix<int> oTable(m_lstSeriesLabels.size(), m_lstAxisLabels.size());
        for (const SSD_KeyPair& oKey : qAsConst(m_lstSelected)) {
            QString strAxis = m_eAxis == SD_AXIS_EXCITATION ? oKey.first : oKey.second;
            const QString strSeries = m_eAxis == SD_AXIS_EXCITATION ? oKey.second : oKey.first;
            toDigitalFilter(strAxis);
            const int a = m_lstAxisLabels.indexOf(strAxis);
            const int s = m_lstSeriesLabels.indexOf(strSeries);
            // indexOf gives -1 for an unknown label, which would address an element outside the
            // table, so the pair is reported and skipped.
            if (a < 0 || s < 0) {
                setStatus(QStringLiteral("error in set up wavelength topology"), hxunmix::LogStatus);
                continue;
            }
            oTable[s][a] = 1;
        }
        return oTable;
    }
    return VTNT::Matrix<int>(1, m_lstSelected.size(), 1);
}
