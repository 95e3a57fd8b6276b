/*
 * Loads a sequence record with its member acquisitions as one browse entry, files it in the
 * manager's registry and builds its display row. loadBrowseData() does the main work: it reads the
 * record, settles the label set, creates a member for each click number and then calls
 * addBrowseDataSet(). In batch mode the filter pairs must be set beforehand, because members are
 * tested against them during loading. The sequence owns its members, so deleting it after a failed
 * load frees those already added.
 */
#include "browse/model/PLBrowseSequenceInfo.h"

#include "browse/model/PLBrowseClickInfo.h"
#include "browse/model/PLBrowseManager.h"

#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QFileInfo>

#include <algorithm>
#include <mutex>

// Filters are compared as pairs at the same position, ignoring case. With excitation {A, B} and
// emission {C, D}, A with C matches but A with D does not. An empty emission list means excitation
// alone decides; otherwise surplus items of the longer list are ignored. Two empty lists match
// nothing.
bool browseFiltersMatch(const QString& strExcitation, const QString& strEmission,
                        const QList<QString>& lstExcitation, const QList<QString>& lstEmission)
{
    const bool bExcitationOnly = lstEmission.isEmpty();
    const int nPairs = bExcitationOnly ? lstExcitation.size() : std::min(lstExcitation.size(), lstEmission.size());
    for (int j = 0; j < nPairs; ++j) {
        const bool bEx = strExcitation.compare(lstExcitation.at(j), Qt::CaseInsensitive) == 0;
        if (bExcitationOnly ? bEx : (bEx && strEmission.compare(lstEmission.at(j), Qt::CaseInsensitive) == 0))
            return true;
    }
    return false;
}

// The path argument is not kept; the record is read when loadBrowseData() is given its path.
CPLBrowseSequenceInfo::CPLBrowseSequenceInfo(QString /*strUnused*/, CPLBrowseManager* pManager)
    : CPLBrowseInfo(1), m_pManager(pManager)
{
}

CPLBrowseSequenceInfo::~CPLBrowseSequenceInfo()
{
    qDeleteAll(m_oClickList);
    m_oClickList.clear();
}

QString CPLBrowseSequenceInfo::getDatasetPath()
{
    // Nothing is put between the two parts, so getSequenceInfoPath() has to end with a separator.
    return getSequenceInfoPath() + PLConstants::SEQUENCEINFO_FILENAME;
}

QString CPLBrowseSequenceInfo::getDatasetName()
{
    return CPLSequenceInfo::getDatasetName();
}

CPLBrowseClickInfo* CPLBrowseSequenceInfo::operator[](int nIndex)
{
    if (nIndex < 0 || nIndex >= m_oClickList.size())
        return nullptr;
    return m_oClickList.at(nIndex);
}

CPLSection* CPLBrowseSequenceInfo::operator[](QString strSectionName)
{
    return CPLSequenceInfo::operator[](strSectionName);
}

void CPLBrowseSequenceInfo::setExcitationAndEmissionFilters(QList<QString> lstExcitation, QList<QString> lstEmission)
{
    m_oExcitationFilters = lstExcitation;
    m_oEmissionFilters = lstEmission;
}

// Reads the member's record separately from the browse entry made for it. A record that cannot be
// loaded or lacks the luminescent section fails the test. The match flag belongs to the sequence,
// so after one match later members pass as soon as their record and section are found.
bool CPLBrowseSequenceInfo::passesFilterTest(const QString& strMemberPath)
{
    CPLClickInfo oRecord;
    if (oRecord.loadClickInfo(strMemberPath, true) != HXS_NO_PROBLEM)
        return false;
    CPLSection* pSection = oRecord[PLConstants::LUMINESCENT_IMAGE_SECTION];
    if (!pSection)
        return false;
    QString strEmission;
    QString strExcitation;
    pSection->getValue(QStringLiteral("Emission filter"), &strEmission);
    pSection->getValue(QStringLiteral("Excitation filter"), &strExcitation);
    if (browseFiltersMatch(strExcitation, strEmission, m_oExcitationFilters, m_oEmissionFilters))
        m_bFilterMatched = true;
    return m_bFilterMatched;
}

ESTATUS CPLBrowseSequenceInfo::loadBrowseData(QString strPath)
{
    ESTATUS status = loadFile(strPath);
    // An empty sequence is listed unless batch spectral unmixing is on (it needs members). The
    // browse thread asks its manager, which read the setting when the browse was set up.
    const bool bBatchRunning = m_pManager ? m_pManager->isSpumBatchRunning() : CHXUtilityFns::getSpumBatchStatus();
    if (status == HXS_NO_CLICK_NUMBERS && !bBatchRunning)
        status = HXS_NO_PROBLEM;
    if (status != HXS_NO_PROBLEM)
        return status;

    const QString strLabelKey = PLConstants::SEQUENCEINFO_USER_LABEL_NAME_SET_KEY;
    // A record without a label section gets an empty default one, so the lookups below and in
    // getDisplayData() find a section. If addSection() refuses it, it is still ours to delete.
    if (!isSectionPresent(strLabelKey)) {
        auto* pSection = new CPLSection(strLabelKey, PLConstants::USERLABELSET_DEFAULT_SECTIONNAME);
        if (addSection(pSection) != HXS_NO_PROBLEM)
            delete pSection;
    }
    if (CPLSection* pLabels = CPLSequenceInfo::operator[](strLabelKey))
        pLabels->getSectionName(&m_strLabelSetName, false);

    m_b3DSceneSequence = false;
    if (CPLSection* pGraph = CPLSequenceInfo::operator[](PLConstants::GRAPHCONTROLS_SECTION_KEY)) {
        if (pGraph->isKeyPresent(PLConstants::EMPTY_SEQUENCE_KEY)) {
            int nValue = 0;
            pGraph->getValue(PLConstants::EMPTY_SEQUENCE_KEY, &nValue);
            m_b3DSceneSequence = nValue != 0;
        }
    }
    // An empty sequence let through above goes on only if its record holds a nonzero value under
    // EMPTY_SEQUENCE_KEY; such a sequence is filed without reading members.
    if (!m_b3DSceneSequence && getNumDatasets() == 0)
        return HXS_EMPTY_FILE;

    // The sequence is filed under the label set of the last member that loaded. If the members
    // give 1, HXS_OPEN_FAILED and 2, it goes to index 2; with no loaded member it stays at 0, the
    // default set.
    unsigned nLastIndex = 0;
    if (!m_b3DSceneSequence) {
        const QString strFolder = getSequenceInfoPath();
        const QStringList lstClicks = getClickNumberList();
        for (int i = 0; i < lstClicks.size(); ++i) {
            // A click number that is not one path component names no member here.
            const QString& strClick = lstClicks.at(i);
            if (!hxformats::isSafePathComponent(strClick))
                return HXS_FILE_NOT_FOUND;
            // A member is either a folder with an acquisition record or a single DICOM file beside
            // it: click number "X7" means the folder X7 or else X7.dcm. If neither exists the
            // whole sequence is rejected.
            QString strMember = hxformats::findFixedName(strFolder + strClick, PLConstants::CLICKINFO_FILENAME);
            if (strMember.isEmpty()) {
                strMember = strFolder + strClick + QStringLiteral(".dcm");
                if (!QFileInfo(strMember).isFile() || !CDicomImporter::isDicom(strMember))
                    return HXS_FILE_NOT_FOUND;
            }
            auto* pMember = new CPLBrowseClickInfo(strMember, m_pManager);
            if (m_bSpumBatchStatus && !passesFilterTest(strMember)) {
                // Until it is appended to m_oClickList the member is not covered by the
                // destructor, so each early return has to delete it.
                delete pMember;
                return HXS_READ_FAILED;
            }
            unsigned nIndex = 0;
            status = pMember->loadBrowseClickInfo(getDatasetName(), &nIndex);
            // HXS_OPEN_FAILED is tolerated: the member stays in the list but has no say in the
            // label set. Other errors reject the sequence.
            if (status != HXS_NO_PROBLEM && status != HXS_OPEN_FAILED) {
                delete pMember;
                return status;
            }
            if (status == HXS_NO_PROBLEM)
                nLastIndex = nIndex;
            m_oClickList.append(pMember);
        }
    }
    if (!m_pManager)
        return HXS_INVALID_INPUT;
    // Filing comes last, so the registry does not receive a sequence whose members failed. A
    // refusal is returned, and the caller then deletes the entry.
    return m_pManager->addBrowseDataSet(this, nLastIndex);
}

ESTATUS CPLBrowseSequenceInfo::getDisplayData(QStringList* plstRow, int nNameColumn, bool bAllLabelSets)
{
    if (!plstRow)
        return HXS_INVALID_ARGUMENT;
    // The row is built aside and replaces the caller's list only at the end, so an error leaves
    // that list unchanged.
    QStringList lstRow;
    lstRow << getDatasetName() << getUserID();
    CPLSection* pLabels = CPLSequenceInfo::operator[](PLConstants::SEQUENCEINFO_USER_LABEL_NAME_SET_KEY);
    if (!pLabels)
        return HXS_SECTION_NOT_FOUND;
    QString strName;
    pLabels->getSectionName(&strName, false);
    QStringList lstValues;
    pLabels->getValueList(&lstValues);
    if (bAllLabelSets && m_pManager) {
        // Every other label set gets empty cells, as in an acquisition row, so the columns line
        // up with the header of all label sets.
        std::lock_guard<std::recursive_mutex> oLock(m_pManager->mutex());
        // The lock covers the lookup, the count and the loop, so the registry cannot be cleared
        // between them. With label counts 2, 3 and 4 and own index 1, the row gets two empty
        // cells, its own values, then four empty cells. If the set's name is not registered, all
        // label cells are empty.
        unsigned nOwn = 0;
        const bool bHasOwn = m_pManager->getLabelDataSetIndex(strName, &nOwn) == HXS_NO_PROBLEM;
        const unsigned nCount = m_pManager->getDataSetCount();
        for (unsigned i = 0; i < nCount; ++i) {
            if (bHasOwn && i == nOwn) {
                lstRow << lstValues;
            } else {
                for (int n = m_pManager->getLabelCount(i); n > 0; --n)
                    lstRow << QStringLiteral("");
            }
        }
    } else {
        lstRow << lstValues;
    }
    for (int i = 0; i < CPLBrowseClickInfo::kImageColumns; ++i)
        lstRow << QStringLiteral("");
    // The name cell drops everything from the first "_SEQ" on: "ABC_SEQ01" is found at 3 and
    // becomes "ABC", while a name without it is shown whole. A column outside the row, such as -1,
    // changes nothing.
    if (nNameColumn >= 0 && nNameColumn < lstRow.size()) {
        const QString strDataset = getDatasetName();
        const int nSeq = strDataset.indexOf(QLatin1String("_SEQ"));
        lstRow[nNameColumn] = nSeq < 0 ? strDataset : strDataset.left(nSeq);
    }
    *plstRow = lstRow;
    return HXS_NO_PROBLEM;
}
