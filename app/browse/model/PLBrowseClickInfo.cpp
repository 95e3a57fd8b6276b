/*
 * Turns one record into a row of the browse list. loadBrowseClickInfo drives the work: readTexts
 * fetches the click record and an embedded analysed one, readValues searches the first for the
 * number, user and imaging columns, and loadLabelSection ties the entry to a label set. An
 * analysed record, embedded or lying in the same folder, then takes precedence for the user ID,
 * the labels and the saturation mark. getDisplayData lays out what loading left in the members.
 * Access to the manager's label sets here is made under its recursive mutex.
 */
#include "browse/model/PLBrowseClickInfo.h"

#include "browse/model/PLBrowseManager.h"
#include "browse/model/PLBrowseText.h"

#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLLabelDataSet.h"
#include "hxformats/util/PLUtility.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

using namespace browsetext;

namespace {

const QString kAcquisitionSeconds = QStringLiteral("Acquisition Seconds");

/// Reads one embedded record of a DICOM file into Latin-1 text, the size checked against the file.
bool readEmbedded(CDicomImporter& oImporter, int nSize, qint64 nFileSize, bool bAnalysed, QString* pstrText)
{
    // An embedded record is smaller than the file around it. The test also keeps a size taken from
    // the file from driving a huge or negative allocation.
    if (nSize <= 0 || nSize >= nFileSize)
        return false;
    QByteArray oBuffer(nSize + 1, '\0');
    const ESTATUS status = bAnalysed ? oImporter.getAnalyzeInfo(oBuffer.data()) : oImporter.getClickInfo(oBuffer.data());
    if (status != HXS_NO_PROBLEM)
        return false;
    // Set the terminator again after the importer has written to the buffer, because fromLatin1
    // reads up to the first zero byte.
    oBuffer[nSize] = '\0';
    *pstrText = QString::fromLatin1(oBuffer.constData());
    return true;
}

} // namespace

bool readBrowseRecordBytes(const QString& strPath, QByteArray* pBytes, qint64 nMaxBytes)
{
    QFile oFile(strPath);
    const QFileInfo oInfo(strPath);
    // The order matters: the kind of file and its size are tested before the open, so a pipe is
    // never opened here.
    if (!oInfo.isFile() || oInfo.size() > nMaxBytes || !oFile.open(QIODevice::ReadOnly))
        return false;
    // Read what the file holds (a record is a few kilobytes), never more than the limit allows.
    QByteArray oBytes = oFile.read(std::min(oInfo.size(), nMaxBytes) + 1);
    // The read asks for one byte more than the size taken before, which shows a file that has
    // grown past the limit since. With a limit of 10 and a file grown from 10 to 12 bytes, 11
    // arrive and the record is refused.
    if (oBytes.size() > nMaxBytes)
        return false;
    *pBytes = std::move(oBytes);
    return true;
}

bool readBrowseRecordText(const QString& strPath, QString* pstrText, qint64 nMaxBytes)
{
    QByteArray oBytes;
    if (!readBrowseRecordBytes(strPath, &oBytes, nMaxBytes))
        return false;
    *pstrText = QString::fromLatin1(oBytes);
    return true;
}

CPLBrowseClickInfo::CPLBrowseClickInfo(QString strPath, CPLBrowseManager* pManager)
    : CPLBrowseInfo(2), m_strDatasetPath(strPath), m_pManager(pManager)
{
}

CPLBrowseClickInfo::~CPLBrowseClickInfo() = default;

QString CPLBrowseClickInfo::getImageValue(int nColumn) const
{
    if (nColumn < 0 || nColumn >= kImageColumns)
        return QString();
    return m_strBrowseImageValues[nColumn];
}

ESTATUS CPLBrowseClickInfo::readTexts(QString* pstrText, QString* pstrAnalysed, bool* pbHasAnalysed)
{
    *pbHasAnalysed = false;
    // A record file is opened once: the DICOM test looks at the bytes read. Any other file (and a
    // record file too large to read) goes to the importer, whose own test tells DICOM from the
    // rest; neither opens what is not a regular file (a named pipe would wait for a writer).
    QByteArray oBytes;
    const bool bRead = m_strDatasetPath.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)
        && readBrowseRecordBytes(m_strDatasetPath, &oBytes, kMaxRecordBytes);
    // The content decides, not the name: a .txt file whose bytes start like DICOM still goes to
    // the importer.
    if (!bRead || CDicomImporter::isDicomStart(oBytes, oBytes.size())) {
        CDicomImporter oImporter;
        // The records are only known once the file's information is loaded: sizes before that
        // mean nothing.
        if (oImporter.initDicomImporter(m_strDatasetPath) != 0 || !oImporter.isDicom(true))
            return HXS_OPEN_FAILED;
        const qint64 nFileSize = oImporter.getFileSize();
        if (!readEmbedded(oImporter, oImporter.getClickInfoSize(), nFileSize, false, pstrText))
            return HXS_OPEN_FAILED;
        // The analysed record is optional. If it cannot be read the flag stays false, and the
        // caller looks for a file in the folder instead.
        if (oImporter.getAnalyzeInfoSize() > 0)
            *pbHasAnalysed = readEmbedded(oImporter, oImporter.getAnalyzeInfoSize(), nFileSize, true, pstrAnalysed);
        m_nDicomFile = 1;
        return HXS_NO_PROBLEM;
    }
    *pstrText = QString::fromLatin1(oBytes);
    m_nDicomFile = 0;
    return HXS_NO_PROBLEM;
}

void CPLBrowseClickInfo::readValues(const FoldedText& oText)
{
    const QString& strText = oText.text();
    m_strClickNumber = oText.valueOf(headerKey(PLConstants::CLICKNUMBER_KEY));
    m_strUserID = oText.valueOf(lineKey(PLConstants::USERID_KEY));

    // Date and time: the acquisition seconds of the luminescent image, else of the x-ray image,
    // else the first line that carries them.
    int nPos = -1;
    // In the section search the bare key is found, so its length plus the one character after it
    // is skipped: 19 + 1 = 20. The fallback below uses the length of its own key.
    int nKeyLength = kAcquisitionSeconds.size() + 1;
    for (const QString& strSection : {PLConstants::LUMINESCENT_IMAGE_SECTION, PLConstants::XRAY_IMAGE_SECTION}) {
        const int nSection = oText.indexOf(strSection);
        if (nSection >= 0) {
            nPos = oText.indexOf(kAcquisitionSeconds, nSection);
            // The first section present settles the choice. If no acquisition seconds follow a
            // luminescent section, the x-ray section is not tried by name; the fallback searches
            // the whole text.
            break;
        }
    }
    if (nPos < 0) {
        const QString strKey = lineKey(kAcquisitionSeconds);
        nPos = oText.indexOf(strKey);
        nKeyLength = strKey.size();
    }
    // A record without acquisition seconds shows no date (rather than one computed from 0).
    m_strBrowseImageValues[0] = nPos < 0 ? QString() : formatAcquisitionSeconds(valueAt(strText, nPos, nKeyLength));

    const QString strSection = oText.sectionOf(PLConstants::LUMINESCENT_IMAGE_SECTION);
    const FoldedText oSection(strSection);
    // Without a luminescent section just the date in column 0 has been set; the other columns keep
    // their null texts.
    if (strSection.isEmpty())
        return;
    for (int nColumn = 1; nColumn < kImageColumns; ++nColumn) {
        // The table holds two entries per column with the search key second, so column 3 uses
        // element 7.
        QString strKey = lineKey(PLConstants::strBrowseImage_NameKeyPairs[2 * nColumn + 1]);
        int nKeyPos = oSection.indexOf(strKey);
        // Column 7 has a second key, tried when the first does not occur in the section.
        if (nColumn == 7 && nKeyPos < 0) {
            strKey = lineKey(QStringLiteral("Emission filter"));
            nKeyPos = oSection.indexOf(strKey);
        }
        if (!hasValueAt(strSection, nKeyPos, strKey.size()))
            continue;
        // Column 10 does not show the value found. Its key must have one, but the text shown
        // depends on whether "FL x-spot" occurs anywhere in the section, in this letter case.
        if (nColumn == 10) {
            m_strBrowseImageValues[nColumn] = strSection.contains(QLatin1String("FL x-spot"))
                ? QStringLiteral("Transillumination") : QStringLiteral("Reflective");
        } else {
            m_strBrowseImageValues[nColumn] = valueAt(strSection, nKeyPos, strKey.size());
        }
    }
}

void CPLBrowseClickInfo::readSaturation(const QString& strAnalysed)
{
    for (const QString& strName : {PLConstants::LUMINESCENT_IMAGE_SECTION, QStringLiteral("fluorescent reference image")}) {
        const QString strSection = sectionOf(strAnalysed, strName);
        const QString strValue = valueOf(strSection, QStringLiteral("Saturated:"), false);
        bool bOk = false;
        const int nValue = strValue.toInt(&bOk, 10);
        // A missing or non-decimal value leaves the mark as it was. The sections are read in
        // order, so the last one with a number decides.
        if (bOk)
            m_bSaturated = nValue != 0;
    }
}

ESTATUS CPLBrowseClickInfo::loadBrowseClickInfo(QString strSequenceID, unsigned* pnLabelSetIndex)
{
    m_strSequenceID = strSequenceID;
    QString strText;
    QString strAnalysed;
    bool bHasAnalysed = false;
    if (readTexts(&strText, &strAnalysed, &bHasAnalysed) != HXS_NO_PROBLEM) {
        // A failed read takes back the sequence ID set above.
        m_strSequenceID = QStringLiteral("");
        return HXS_OPEN_FAILED;
    }
    // The record is lowered and indexed once for both its values and its labels.
    const FoldedText oText(normalizeLineEnds(strText));
    readValues(oText);

    // An embedded analysed record wins; the folder is searched only without one. For
    // "/data/c1/ClickInfo.txt" the folder is "/data/c1/", with its slash kept so that a file name
    // can be appended.
    if (!bHasAnalysed) {
        const int nSlash = m_strDatasetPath.lastIndexOf(QLatin1Char('/'));
        const QString strFolder = nSlash < 0 ? QStringLiteral(".") : m_strDatasetPath.left(nSlash + 1);
        QString strFile;
        if (m_bFolderListed) {
            const QString strName = fixedNameIn(m_lstFolderFiles, PLConstants::ANALYZED_CLICKINFO_FILENAME);
            if (!strName.isEmpty())
                strFile = strFolder + strName;
        } else {
            strFile = hxformats::findFixedName(strFolder, PLConstants::ANALYZED_CLICKINFO_FILENAME);
        }
        bHasAnalysed = !strFile.isEmpty() && readBrowseRecordText(strFile, &strAnalysed, kMaxRecordBytes);
    }

    unsigned nIndex = 0;
    ESTATUS status = HXS_NO_PROBLEM;
    if (!bHasAnalysed) {
        // Without an analysed record the click record must have a label section, else its status
        // ends the load and the entry is not filed.
        status = loadLabelSection(oText, &nIndex);
    } else {
        strAnalysed = normalizeLineEnds(strAnalysed.trimmed());
        const QString strKey = lineKey(PLConstants::USERID_KEY);
        const int nUser = strAnalysed.indexOf(strKey, 0, Qt::CaseInsensitive);
        if (nUser >= 0)
            m_strUserID = valueAt(strAnalysed, nUser, strKey.size(), false);
        status = loadLabelSection(FoldedText(strAnalysed), &nIndex);
        // An analysed record without labels falls back to the click record's. If that has none
        // either, the load still succeeds with index 0. The first attempt returned before adding
        // any label value, so none is doubled.
        if (status == HXS_SECTION_NOT_FOUND) {
            loadLabelSection(oText, &nIndex);
            status = HXS_NO_PROBLEM;
        }
        readSaturation(strAnalysed);
    }
    if (status != HXS_NO_PROBLEM)
        return status;
    if (pnLabelSetIndex) {
        *pnLabelSetIndex = nIndex;
        return HXS_NO_PROBLEM;
    }
    if (!m_pManager)
        return HXS_INVALID_INPUT;
    return m_pManager->addBrowseDataSet(this, nIndex);
}

ESTATUS CPLBrowseClickInfo::loadLabelSection(QString* pstrText, unsigned* pnLabelSetIndex)
{
    if (pnLabelSetIndex)
        *pnLabelSetIndex = 0;
    if (!pstrText)
        return HXS_INVALID_POINTER;
    return loadLabelSection(FoldedText(*pstrText), pnLabelSetIndex);
}

ESTATUS CPLBrowseClickInfo::loadLabelSection(const FoldedText& oText, unsigned* pnLabelSetIndex)
{
    unsigned nIndex = 0;
    if (pnLabelSetIndex)
        *pnLabelSetIndex = 0;
    const QString& strText = oText.text();
    const QString strHeader = headerKey(PLConstants::USERLABELSET_SECTION_KEY);
    const int nHeader = oText.indexOf(strHeader);
    if (nHeader < 0)
        return HXS_SECTION_NOT_FOUND;
    const QString strName = updateLabelSetName(valueAt(strText, nHeader, strHeader.size(), false));
    if (!strName.isEmpty())
        m_strLabelSetName = strName;
    // Without a manager there is no label set to say which labels to look for, so the name alone
    // is taken.
    if (!m_pManager)
        return HXS_NO_PROBLEM;

    // The lock spans the lookup, the adding and the index. Otherwise two threads could both miss a
    // name and add its set twice, or one could take the index of the other's set.
    std::lock_guard<std::recursive_mutex> oLock(m_pManager->mutex());
    if (!strName.isEmpty()) {
        if (m_pManager->isLabelDataSetPresent(strName)) {
            m_pManager->getLabelDataSetIndex(strName, &nIndex);
        } else {
            auto* pSet = new CPLLabelDataSet(strName);
            pSet->loadData(getSectionBuffer(strText.mid(nHeader)));
            m_pManager->addDataSet(pSet);
            // The new set's index is taken as the last one, which relies on addDataSet appending.
            // With an empty name the index stays 0 and the first set is used.
            nIndex = m_pManager->getDataSetCount() - 1;
        }
    }
    CPLLabelDataSet* pSet = m_pManager->getLabelDataSet(nIndex);
    QStringList lstLabels;
    if (pSet)
        pSet->getLabelData(&lstLabels);
    for (const QString& strLabel : lstLabels) {
        // The search starts at the section's header, so a line of the same name earlier in the
        // record is not taken.
        const QString strValue = oText.valueOf(strLabel + QLatin1Char(':'), false, nHeader);
        // A missing label still adds an empty text: one value per label keeps the columns in line.
        m_oLabelValues.append(strValue.isNull() ? QStringLiteral("") : strValue);
    }
    if (pnLabelSetIndex)
        *pnLabelSetIndex = nIndex;
    return HXS_NO_PROBLEM;
}

long CPLBrowseClickInfo::getDisplayData(QStringList* plstRow, bool bAllLabelSets)
{
    if (!plstRow)
        return HXS_INVALID_POINTER;
    plstRow->append(m_strClickNumber);
    plstRow->append(m_strUserID);
    if (m_pManager) {
        std::lock_guard<std::recursive_mutex> oLock(m_pManager->mutex());
        // Every set gets its block of cells, filled for the entry's own set and blank for the
        // rest. With sets of 3, 2 and 4 labels and the second one its own, the row gets 3 blanks,
        // 2 values and 4 blanks. With two cells before and thirteen after, it has 24.
        if (bAllLabelSets) {
            unsigned nOwn = 0;
            const bool bHasOwn = m_pManager->getLabelDataSetIndex(m_strLabelSetName, &nOwn) == HXS_NO_PROBLEM;
            const unsigned nCount = m_pManager->getDataSetCount();
            for (unsigned i = 0; i < nCount; ++i) {
                if (bHasOwn && i == nOwn && !m_oLabelValues.isEmpty()) {
                    plstRow->append(m_oLabelValues);
                } else {
                    for (int n = m_pManager->getLabelCount(i); n > 0; --n)
                        plstRow->append(QStringLiteral(""));
                }
            }
        } else if (!m_oLabelValues.isEmpty()) {
            // With one set shown, an entry without label values is padded to the width of the
            // active set, so that the sequence ID and imaging columns do not slide left.
            plstRow->append(m_oLabelValues);
        } else if (CPLLabelDataSet* pActive = m_pManager->getActiveLabelDataSet()) {
            for (int n = pActive->getCount(); n > 0; --n)
                plstRow->append(QStringLiteral(""));
        }
    } else {
        plstRow->append(m_oLabelValues);
    }
    plstRow->append(m_strSequenceID);
    for (const QString& strValue : m_strBrowseImageValues)
        plstRow->append(strValue);
    return HXS_NO_PROBLEM;
}
