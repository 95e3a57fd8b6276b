/*
 * Stores the probe chosen for a fluorescence correction in a dataset's two in-memory records and
 * writes each changed record to the dataset's folder. The windows hold only a click number and
 * look the dataset up when they save, so the click number has to be set first. Both save methods
 * change the luminescent section of a record and then pass that record to the shared saveRecords.
 * The probe selection window also needs its probe list set before saving, because the count it
 * writes comes from that list.
 */
#include "hxcore/plugin/HXSFluoNonUniformityDialogs.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxformats/common/PLPlatform.h"

using namespace hxdataset;

namespace {
const QString kLumin = PLConstants::LUMINESCENT_IMAGE_SECTION;
const QString kProbeCount = QString::fromLatin1(HXSGlobalConstants::g_strProbeCount_key);
const QString kProbe = QString::fromLatin1(HXSGlobalConstants::g_strProbe_key);
const QString kAOIProbe = QStringLiteral("AOI Probe");
} // namespace

CHXSFluoNonUniformityDialogBase::CHXSFluoNonUniformityDialogBase(QWidget* pParent)
    : QDialog(pParent)
{
}

CHXSFluoNonUniformityDialogBase::~CHXSFluoNonUniformityDialogBase() = default;

// Looks the dataset up afresh on each call, so no pointer is kept between calls; callers must test
// the result for null.
CHXSDataset* CHXSFluoNonUniformityDialogBase::dataset() const
{
    return CHXSDataset::getDataset(m_strClickNumber);
}

// The two flags are independent, so a caller writes just the record it has changed. A failed write
// is logged and not reported back, and the change stays in the in-memory record.
void CHXSFluoNonUniformityDialogBase::saveRecords(CHXSDataset* pDataset, bool bClickInfo, bool bAnalysed)
{
    const QString strFolder = pDataset->getFolderPath();
    if (bClickInfo) {
        // The record with the neutral correction keys: the images in the folder are the acquired ones.
        if (pDataset->saveClickInfoWithNeutralKeys(hxformats::fixedNamePath(strFolder, PLConstants::CLICKINFO_FILENAME))
            != HXS_NO_PROBLEM)
            postLogEntry(QStringLiteral("Unable to save ") + PLConstants::CLICKINFO_FILENAME, kLogError);
    }
    if (bAnalysed
        && pDataset->getAnalyzedClickInfo()->saveClickInfo(
               hxformats::fixedNamePath(strFolder, PLConstants::ANALYZED_CLICKINFO_FILENAME))
               != HXS_NO_PROBLEM)
        postLogEntry(QStringLiteral("Unable to save ") + PLConstants::ANALYZED_CLICKINFO_FILENAME, kLogError);
}

FluoNonUniformityCorrectWnd::FluoNonUniformityCorrectWnd(QWidget* pParent, const char*, bool, Qt::WindowFlags)
    : CHXSFluoNonUniformityDialogBase(pParent)
{
}

FluoNonUniformityCorrectWnd::~FluoNonUniformityCorrectWnd() = default;

void FluoNonUniformityCorrectWnd::saveProbeToDatabase(QString strProbe)
{
    CHXSDataset* pDataset = dataset();
    // The trimmed text serves only for this test; the probe is stored exactly as it was passed in.
    if (strProbe.trimmed().isEmpty() || !pDataset)
        return;
    if (CPLSection* pLumin = (*pDataset->getClickInfo())[kLumin]) {
        // The presence of the probe key alone decides how all three keys are written, so they are
        // treated as one group. A record without the luminescent section is neither changed nor
        // saved.
        if (pLumin->isKeyPresent(kProbe)) {
            pLumin->setValue(kProbeCount, QStringLiteral("1"));
            pLumin->setValue(kProbe, strProbe);
            pLumin->setValue(kAOIProbe, strProbe);
        } else {
            pLumin->addKeyValue(kProbeCount, QStringLiteral("1"));
            pLumin->addKeyValue(kProbe, strProbe);
            pLumin->addKeyValue(kAOIProbe, strProbe);
        }
        saveRecords(pDataset, true, false);
    }
    if (CPLSection* pLumin = (*pDataset->getAnalyzedClickInfo())[kLumin]) {
        if (pLumin->isKeyPresent(kProbe)) {
            pLumin->setValue(kProbeCount, QStringLiteral("1"));
            pLumin->addKeyValue(kProbe, strProbe);
            pLumin->setValue(kAOIProbe, strProbe);
        } else {
            pLumin->addKeyValue(kProbeCount, QStringLiteral("1"));
            pLumin->addKeyValue(kProbe, strProbe);
            pLumin->addKeyValue(kAOIProbe, strProbe);
        }
        saveRecords(pDataset, false, true);
    }
    postLogEntry(QStringLiteral("Saved Probe to %1.").arg(m_strClickNumber), kLogInfo);
}

FluoNonUniformityCorrectProbeSelectWnd::FluoNonUniformityCorrectProbeSelectWnd(QWidget* pParent, const char*, bool,
                                                                               Qt::WindowFlags)
    : CHXSFluoNonUniformityDialogBase(pParent)
{
}

FluoNonUniformityCorrectProbeSelectWnd::~FluoNonUniformityCorrectProbeSelectWnd() = default;

void FluoNonUniformityCorrectProbeSelectWnd::setProbesFromClickInfo(QStringList lstProbes)
{
    m_lstProbes = lstProbes;
    // Replacement is case-sensitive and ordered. "AF680" becomes "AlexaFluor 680", while an
    // existing "AlexaFluor 680" has a small a before the F and is left alone.
    for (QString& strProbe : m_lstProbes) {
        strProbe.replace(QStringLiteral("AF"), QStringLiteral("AlexaFluor "));
        // The long form is shortened first so that the next step can expand both spellings alike:
        // "QD800" and "QDot 800" both end as "QDot 800". Without this step the second would turn
        // into "QDot ot 800".
        strProbe.replace(QStringLiteral("QDot "), QStringLiteral("QD"));
        strProbe.replace(QStringLiteral("QD"), QStringLiteral("QDot "));
    }
}

void FluoNonUniformityCorrectProbeSelectWnd::saveAOIProbeToDatabase(QString strProbe)
{
    CHXSDataset* pDataset = dataset();
    if (strProbe.trimmed().isEmpty() || !pDataset)
        return;
    QString strProbeList;
    if (CPLSection* pLumin = (*pDataset->getClickInfo())[kLumin]) {
        // Read before the analysed record is handled, because that record receives this same text
        // as its probe list. The click record's own list and count stay as they are here.
        strProbeList = (*pLumin)[kProbe];
        pLumin->addKeyValue(kAOIProbe, strProbe);
        saveRecords(pDataset, true, false);
    }
    if (CPLSection* pLumin = (*pDataset->getAnalyzedClickInfo())[kLumin]) {
        // The count is that of the list given to setProbesFromClickInfo, while the text beside it
        // is the click record's original spelling, not the normalised names.
        pLumin->addKeyValue(kProbeCount, QString::number(m_lstProbes.size()));
        pLumin->addKeyValue(kProbe, strProbeList);
        pLumin->addKeyValue(kAOIProbe, strProbe);
        saveRecords(pDataset, false, true);
    }
    postLogEntry(QStringLiteral("Saved AOI Probe to %1.").arg(m_strClickNumber), kLogInfo);
}
