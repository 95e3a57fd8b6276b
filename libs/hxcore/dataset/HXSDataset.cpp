// Construction, click number, the registry of loaded datasets and the small accessors.
#include "hxcore/dataset/HXSDataset.h"

#include "hxcore/dataset/DatasetWindowAccess_p.h"
#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "corrections/CorrectionDataset_p.h"
#include "hxformats/common/PLPlatform.h"
#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"

#include <QFileInfo>

using namespace hxdataset;

// Holds stand-alone datasets only; those of a sequence are reached through CHXSSequenceDataset.
// The destructor takes a dataset out, so an entry does not outlive its object.
QList<CHXSDataset*> CHXSDataset::m_oDatasetsList;
CHXSDataset* CHXSDataset::m_pActiveDataset = nullptr;

SKineticDataInfo::~SKineticDataInfo() = default;

// Each instance fills its own map from the shared table. The keys are text, so a lookup must use
// the exact label: "500" gives 0.98479, and values between two labels are not interpolated here.
SMirrorInfo::SMirrorInfo()
{
    static const struct {
        const char* key;
        float value;
    } kTable[] = {
        {"Open", 0.9352f},  {"500", 0.98479f}, {"520", 0.98371f}, {"540", 0.9811f},  {"560", 0.97723f},
        {"580", 0.9725f},   {"600", 0.96734f}, {"620", 0.96207f}, {"640", 0.95676f}, {"660", 0.95124f},
        {"680", 0.94507f},  {"700", 0.93768f}, {"720", 0.92849f}, {"740", 0.91716f}, {"760", 0.90377f},
        {"780", 0.88904f},  {"800", 0.87437f}, {"820", 0.86181f}, {"840", 0.85367f}, {"GFP", 0.9782f},
        {"DsRed", 0.9627f}, {"Cy5.5", 0.9192f}, {"ICG", 0.8546f},
    };
    for (const auto& entry : kTable)
        mapReflectance.insert(QString::fromLatin1(entry.key), entry.value);
}

SMirrorInfo::~SMirrorInfo() = default;

CHXSDataset::CHXSDataset()
    : QObject(nullptr)
    , m_pImageList(std::make_unique<CHXSImageList>(this))
    , m_pOriginalImageList(std::make_unique<CHXSImageList>(this))
    , m_pDicomImporter(std::make_unique<CDicomImporter>())
{
    m_pROIManager = new CROIManager(this);
}

CHXSDataset::~CHXSDataset()
{
    // Nothing may find the dataset once it is gone: the registry, the window map and its sequence
    // let it go first (the sequence's folder map is keyed by the click number, read here).
    removeDataset(this);
    hxdataset::forgetImageWindowOf(this);
    if (m_pSequenceDataset)
        m_pSequenceDataset->removeDataset(this);
    hxcorr::forgetBlemishCorrectedPhotograph(this);
    delete m_pHistogram;
    delete m_pDownloadInfo;
    delete m_pROIManager;
    // Cleared because hasROIData and setUnit test this pointer, and the destructor still has work
    // to do after the manager is gone.
    m_pROIManager = nullptr;
    delete m_pSpUnmixPhotoMask;
    delete m_pAdaptiveFLBkgImage;
    // Drops only this dataset's hold; the mask lives on while another dataset of the sequence
    // shares it.
    m_pMirrorROIPhotoMask.reset();
    delete m_pAccumulatedImage;
    // The working images go before the backups they were made from.
    m_pImageList.reset();
    m_pOriginalImageList.reset();
    // Keeps getActiveDataset from returning a dangling pointer.
    if (m_pActiveDataset == this)
        m_pActiveDataset = nullptr;
}

void CHXSDataset::setBelongsToSequence(CHXSSequenceDataset* pSequence)
{
    // The link to the former sequence must go first. Otherwise its later destruction would clear
    // the pointer although the dataset already belongs to another sequence.
    QObject::disconnect(m_oSequenceGone);
    m_pSequenceDataset = pSequence;
    // Passing this as the context object makes Qt drop the connection when the dataset is
    // destroyed, so the lambda cannot run on a dead dataset.
    if (pSequence)
        m_oSequenceGone = connect(pSequence, &QObject::destroyed, this, [this]() { m_pSequenceDataset = nullptr; });
}

// ---- Click number ------------------------------------------------------------------------------

QString CHXSDataset::getClickNumber()
{
    QString strClickNumber;
    m_oClickInfo.getClickNumber(&strClickNumber);
    return strClickNumber;
}

QString CHXSDataset::getWindowCaption()
{
    return getClickNumber();
}

ESTATUS CHXSDataset::setClickNumber(QString strClickNumber)
{
    // Changes the acquisition record alone, not the analysed one. The registry needs no update,
    // since its lookups read the number from each dataset when asked.
    return m_oClickInfo.setClickNumber(strClickNumber);
}

bool CHXSDataset::isLoadedClickNo(const QString& strClickNumber)
{
    QList<CHXSDataset*> lstDatasets;
    getAllLoadedDatasets(lstDatasets);
    for (CHXSDataset* pDataset : qAsConst(lstDatasets)) {
        if (!pDataset)
            continue;
        const QString strLoaded = pDataset->getClickNumber();
        if (strLoaded.compare(strClickNumber, Qt::CaseInsensitive) == 0 || strLoaded.contains(strClickNumber))
            return true;
    }
    return false;
}

namespace {
// Suffix of try i: "A" to "Z" for 1 to 26; from 27 on, i div 26 letters "A" then the letter at
// position i mod 26 ("Z" for 0).
QString clickNumberSuffix(int i)
{
    if (i <= 26)
        return QString(QChar('A' + i - 1));
    const int q = i / 26;
    const int r = i % 26;
    return QString(q, QLatin1Char('A')) + (r == 0 ? QStringLiteral("Z") : QString(QChar('A' + r - 1)));
}
} // namespace

// Tests the base first, then the base with growing suffixes. With C1 and C1A loaded and enough
// tries, i = 1 finds C1 taken and makes C1A, i = 2 finds that taken and makes C1B, and i = 3
// returns C1B. With bAlwaysSuffix the plain base is passed over even when free. Fewer than one try
// returns the base untested.
QString generateClickNumber(int nTries, QString strBase, bool bCheckSequences, bool bAlwaysSuffix)
{
    QString strCandidate = strBase;
    if (nTries < 1)
        return strBase;
    QList<CHXSDataset*> lstDatasets;
    // The list is fetched once, since nothing in the loop loads or closes a dataset.
    CHXSDataset::getAllLoadedDatasets(lstDatasets);
    for (int i = 1; i <= nTries; ++i) {
        // A candidate used by a loaded dataset is always taken; with the sequence flag so is the
        // identifier of a loaded sequence.
        bool bTaken = bCheckSequences && CHXSSequenceDataset::getSequenceDataset(strCandidate) != nullptr;
        if (!bTaken) {
            for (CHXSDataset* pDataset : qAsConst(lstDatasets)) {
                if (pDataset && pDataset->getClickNumber().compare(strCandidate, Qt::CaseInsensitive) == 0) {
                    bTaken = true;
                    break;
                }
            }
        }
        if (!bTaken && !(i == 1 && bAlwaysSuffix))
            return strCandidate;
        strCandidate = strBase + clickNumberSuffix(i);
        if (i == nTries)
            return strCandidate;
    }
    return strCandidate;
}

// ---- Registry ----------------------------------------------------------------------------------

bool CHXSDataset::addDataset(CHXSDataset* pDataset)
{
    if (!pDataset)
        return false;
    // Adding a dataset twice keeps one entry and still returns true; only null gives false.
    if (!m_oDatasetsList.contains(pDataset))
        m_oDatasetsList.append(pDataset);
    return true;
}

bool CHXSDataset::removeDataset(CHXSDataset* pDataset)
{
    if (!pDataset)
        return false;
    // False for a dataset that was not registered, which is harmless when the destructor calls
    // this for a dataset held only by a sequence.
    return m_oDatasetsList.removeAll(pDataset) > 0;
}

int CHXSDataset::getDatasetCount()
{
    return m_oDatasetsList.count();
}

CHXSDataset* CHXSDataset::getDataset(unsigned int nIndex)
{
    // The count is cast to unsigned, so a negative number passed as index becomes very large and
    // yields null. Positions shift when an earlier dataset is removed.
    return nIndex < static_cast<unsigned int>(m_oDatasetsList.count()) ? m_oDatasetsList.at(static_cast<int>(nIndex))
                                                                       : nullptr;
}

QList<CHXSDataset*> CHXSDataset::loadedDatasets()
{
    // Returned by value, so a caller may close datasets while walking through its copy.
    return m_oDatasetsList;
}

void CHXSDataset::getAllLoadedDatasets(QList<CHXSDataset*>& lstDatasets)
{
    // Appends without clearing: whatever the caller's list already holds stays in front.
    lstDatasets.append(m_oDatasetsList);
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
        if (pSequence)
            lstDatasets.append(pSequence->getDatasets());
}

QStringList CHXSDataset::loadedClickNosList()
{
    QStringList lst;
    for (CHXSDataset* pDataset : qAsConst(m_oDatasetsList))
        if (pDataset)
            lst.append(pDataset->getClickNumber());
    return lst;
}

CHXSDataset* CHXSDataset::getDataset(const QString& strClickNumber)
{
    for (CHXSDataset* pDataset : qAsConst(m_oDatasetsList))
        if (pDataset && pDataset->getClickNumber().compare(strClickNumber, Qt::CaseInsensitive) == 0)
            return pDataset;
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
        if (pSequence)
            if (CHXSDataset* pDataset = pSequence->getDataset(strClickNumber))
                return pDataset;
    return nullptr;
}

// Reads the click number from the file, then looks for a loaded dataset that has it. The outputs
// can be set although the result is false: the number as soon as it is read, the sequence flag
// once a dataset is found.
bool CHXSDataset::isLoadedClickInfo(const QString& strPath, bool& bPartOfSequence, QString* pstrClickNumber)
{
    bPartOfSequence = false;
    QString strClickNumber;
    if (CDicomImporter::isDicom(strPath)) {
        CDicomImporter oImporter(strPath);
        strClickNumber = oImporter.getClickNumber();
    } else {
        CPLClickInfo oReader;
        const QString strRecord = hxformats::findFixedName(strPath, PLConstants::CLICKINFO_FILENAME);
        if (strRecord.isEmpty()
            || oReader.obtainValueFromClickInfoFile(strRecord, PLConstants::CLICKNUMBER_KEY, &strClickNumber) != 0)
            return false;
    }
    // An empty number must stop here, because QString::contains finds an empty string in any text
    // and isLoadedClickNo would report a match.
    if (strClickNumber.isEmpty())
        return false;
    if (pstrClickNumber)
        *pstrClickNumber = strClickNumber;
    if (!isLoadedClickNo(strClickNumber))
        return false;
    // This lookup is stricter than the test before it. With only C1B loaded, C1 passes
    // isLoadedClickNo, but no dataset has exactly that number, so the result is false.
    CHXSDataset* pDataset = getDataset(strClickNumber);
    if (!pDataset)
        return false;
    bPartOfSequence = pDataset->isPartOfSequence();
    // The same click may exist as a folder and as a DICOM file. A path that names the other form
    // than the loaded one does not count as loaded.
    if (pDataset->m_eDatasetType == HXS_DATASET_DICOM && strPath.endsWith(QLatin1String("ClickInfo.txt")))
        return false;
    if (pDataset->m_eDatasetType == HXS_DATASET_CLICKINFO && strPath.endsWith(QLatin1String(".dcm")))
        return false;
    return true;
}

// ---- Small accessors ---------------------------------------------------------------------------

void CHXSDataset::setUnit(tag_edisplayunit eUnit)
{
    // Stored before the ROI manager signals, so that whoever reacts to the signal already reads
    // the new unit.
    m_eUnit = eUnit;
    m_oToolInfo.getImageAdjust()->bFloatData = eUnit != HXS_UNIT_COUNTS;
    if (m_pROIManager)
        m_pROIManager->signalROIModifiedEvent(true, false);
}

bool CHXSDataset::hasROIData()
{
    return m_pROIManager && m_pROIManager->roiCount() > 0;
}

bool CHXSDataset::isDownloaded() const
{
    // A dataset without a download record of its own still counts as downloaded when its sequence
    // was.
    return m_pDownloadInfo != nullptr || (m_pSequenceDataset && m_pSequenceDataset->isDownloaded());
}

void CHXSDataset::resetWindows(bool bValue)
{
    emit restoreWindowsToMain(bValue);
}

void CHXSDataset::setTessalyDownloadInfo(downloaded_save_data* pInfo)
{
    // Null leaves an earlier record as it is. A later record overwrites the existing object, so
    // pointers from getDownloadInfo stay valid.
    if (!pInfo)
        return;
    if (!m_pDownloadInfo)
        m_pDownloadInfo = new downloaded_save_data;
    *m_pDownloadInfo = *pInfo;
}

void CHXSDataset::setSpUnmixPhotoMask(const CILImage* pMask)
{
    // The old mask goes before the copy is made, so pMask must not be the mask already held.
    // Pointers obtained earlier from getSpUnmixPhotoMask become invalid.
    delete m_pSpUnmixPhotoMask;
    m_pSpUnmixPhotoMask = pMask ? new CILImage(*pMask) : nullptr;
}

void CHXSDataset::setCropRect(float fX0, float fY0, float fX1, float fY1)
{
    // Stored as given, with no clamping to 0..1 and no sorting of the corners; that is up to the
    // caller.
    m_fCropX0 = fX0;
    m_fCropY0 = fY0;
    m_fCropX1 = fX1;
    m_fCropY1 = fY1;
}
