// The image math window: the working folder of a result, the imaging-angle check and the two
// records ("ClickInfo.txt", "AnalyzedClickInfo.txt") of the result acquisition with its images.

#include "window/CHXSImageMathWnd.h"

#include "rules/HXImageMathRules.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hximage/CILPalette.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSaveFile>

#include <algorithm>
#include <memory>

namespace {

// Used both to look up a section in a loaded record and to pick the branch for a key while the
// records are built.
const QString kLuminSection = HXSGlobalConstants::g_strImageSections[HXS_IMAGE_LUMINESCENT];
const QString kPhotoSection = HXSGlobalConstants::g_strImageSections[HXS_IMAGE_PHOTOGRAPHIC];
// The value under this key is itself a note made of key and value pairs. createClickInfo therefore
// has to edit the pairs inside the note as well as the entries of the section, or the two would
// disagree.
const QString kNoteKey = QStringLiteral("Igor Wave Note");
const QString kDateKey = QStringLiteral("Acquisition Date");
const QString kBinningKey = QStringLiteral("Binning Factor");

// The unit serves as an array index, so it is clamped to 0 to 3 first: a unit value of 5 reads
// entry 3 and a negative one reads entry 0.
QString unitText(tag_edisplayunit eUnit)
{
    return PLConstants::strIntensityCalibrationValues[std::clamp(static_cast<int>(eUnit), 0, 3)];
}

// Keeps the trailing slash, so a file name can be appended directly: "data/x/ClickInfo.txt" gives
// "data/x/". A path without a slash gives an empty string, because lastIndexOf returns -1 and the
// length becomes 0.
QString folderOf(const QString& strPath)
{
    return strPath.left(strPath.lastIndexOf(QLatin1Char('/')) + 1);
}

/// The entries of a section with their plain values (a '#' comment cut off).
QList<QPair<QString, QString>> entriesOf(CPLSection* pSection)
{
    QList<QPair<QString, QString>> lstEntries;
    if (!pSection)
        return lstEntries;
    QStringList lstKeys, lstValues;
    pSection->getKeyList(&lstKeys);
    pSection->getValueList(&lstValues);
    // Keys and values are paired by position. value(i) yields an empty string when the value list
    // is shorter, where at(i) would run past its end.
    for (int i = 0; i < lstKeys.size(); ++i)
        lstEntries << qMakePair(lstKeys.at(i), lstValues.value(i));
    return lstEntries;
}

// A null section gives a null name, so callers need no check of their own.
QString sectionName(CPLSection* pSection)
{
    QString strName;
    if (pSection)
        pSection->getSectionName(&strName, false);
    return strName;
}

// Entries are added in list order. The target must not be null, while the list may be empty.
void copyEntries(CPLSection* pTarget, const QList<QPair<QString, QString>>& lstEntries)
{
    for (const auto& oEntry : lstEntries)
        pTarget->addKeyValue(oEntry.first, oEntry.second);
}

/// Copies a file whole; true when the target holds the source's bytes.
bool copyFile(const QString& strSource, const QString& strTarget)
{
    QFile oSource(strSource);
    if (!oSource.open(QIODevice::ReadOnly))
        return false;
    const QByteArray oBytes = oSource.readAll();
    // QSaveFile writes to a temporary file and replaces the target on commit. A short write
    // returns before the commit, so a file already under the target name keeps its old content.
    QSaveFile oTarget(strTarget);
    if (!oTarget.open(QIODevice::WriteOnly) || oTarget.write(oBytes) != oBytes.size())
        return false;
    return oTarget.commit();
}

/// Copies the fixed-name file \a strName of \a strSourceFolder into \a strTarget when it exists;
/// false only when an existing file could not be copied.
bool copyIfPresent(const QString& strSourceFolder, const QString& strName, const QString& strTarget)
{
    const QString strSource = hxformats::findFixedName(strSourceFolder, strName);
    // A missing source counts as success, which lets the caller treat false as a real copy error.
    if (strSource.isEmpty())
        return true;
    return copyFile(strSource, strTarget);
}

} // namespace

// Depends on m_strResultClickNumber, which createClickInfo sets beforehand. m_strResultFolder
// changes on success alone, and createAnalyzedClickInfo later reads and writes in that folder.
ESTATUS CHXSImageMathWnd::createNewFolder()
{
    QString strFolder;
    const ESTATUS eStatus = hximagemath::prepareResultFolder(hxformats::companyFolder(), m_strResultClickNumber, &strFolder);
    if (eStatus == HXS_NO_PROBLEM)
        m_strResultFolder = strFolder;
    return eStatus;
}

// Compares the imaging angles stored in the luminescent sections of both records and lets the user
// decide when they differ. A record without that section aborts, whereas two records that both
// lack the angle pass without a question.
ESTATUS CHXSImageMathWnd::checkRotationAngles(QString strPathA, QString strPathB)
{
    CPLClickInfo oA, oB;
    // The load results are not tested here, since a record that gave no luminescent section is
    // caught by the null check below.
    oA.loadClickInfo(strPathA, false);
    oB.loadClickInfo(strPathB, false);
    CPLSection* pA = oA[kLuminSection];
    CPLSection* pB = oB[kLuminSection];
    if (!pA || !pB)
        return HXS_PROCESS_ABORTED;
    const QString strKey = PLConstants::strClickInfoKeys[12];
    QString strAngleA, strAngleB;
    // An angle counts as read when the call succeeds and the key is really present in the section.
    const bool bReadA = pA->getValue(strKey, &strAngleA) == HXS_NO_PROBLEM && pA->isKeyPresent(strKey);
    const bool bReadB = pB->getValue(strKey, &strAngleB) == HXS_NO_PROBLEM && pB->isKeyPresent(strKey);
    if (!bReadA && !bReadB)
        return HXS_NO_PROBLEM;
    // An angle that was not read is emptied, so whatever getValue may have left in the string
    // plays no part. An angle on one side alone then differs from the empty text and raises the
    // question.
    if (!bReadA)
        strAngleA.clear();
    if (!bReadB)
        strAngleB.clear();
    // The angles are compared as text and not as numbers: "45" and "45.0" count as different and
    // lead to the question.
    if (strAngleA.toLower() == strAngleB.toLower())
        return HXS_NO_PROBLEM;
    const int nAnswer = CHXSMessageBox::question(
        this, CHXUtilityFns::getAppName(), tr("The two datasets have different imaging angles. Do you want to continue?"),
        QMessageBox::Yes, QMessageBox::No);
    return nAnswer == QMessageBox::No ? HXS_PROCESS_ABORTED : HXS_NO_PROBLEM;
}

// The check box alone is not enough, as the choice of the photo source must be enabled too. Both
// records ask this method, so the state of the two controls should not change between writing the
// first and the second.
bool CHXSImageMathWnd::photographIncluded() const
{
    return m_pWithPhotoChkBox->isChecked() && m_pPhotoFromCB->isEnabled();
}

// __DATE__ is the day this source was compiled, so the text identifies a build and not the day the
// result was made.
QString CHXSImageMathWnd::versionText() const
{
    return CHXPreference::getAppVersion() + QStringLiteral("(") + QStringLiteral(__DATE__) + QStringLiteral(")");
}

// Builds the result's record from A's record section by section, then creates the folder, saves
// the record and adds the images. It sets m_strResultClickNumber and m_strResultFolder, which
// createAnalyzedClickInfo relies on, so it has to run first. Everything up to createNewFolder
// works in memory, so an early return leaves no result folder behind.
ESTATUS CHXSImageMathWnd::createClickInfo(QString strPathA, QString strPathB)
{
    ESTATUS eStatus = checkRotationAngles(strPathA, strPathB);
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    CPLClickInfo oA;
    eStatus = oA.loadClickInfo(strPathA, false);
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    QString strClickA;
    oA.getClickNumber(&strClickA);
    // The list text stands in when A's record holds no click number. The result's number is then
    // derived from whichever of the two was found.
    if (strClickA.isEmpty() && m_pListBoxA->currentItem())
        strClickA = m_pListBoxA->currentItem()->text();
    m_strResultClickNumber = generateUniqueClickNumber(strClickA);
    if (m_strResultClickNumber.isEmpty())
        return HXS_UNKNOWN_ERROR;

    const bool bPhoto = photographIncluded();
    // Can be true only when a photograph is included at all, so later code may test it alone.
    const bool bPhotoFromB = bPhoto && m_pPhotoFromCB->currentText() == QLatin1String("B");
    const QString strClickNumberA = m_pListBoxA->currentItem() ? m_pListBoxA->currentItem()->text() : QString();
    const QString strClickNumberB = m_pListBoxB->currentItem() ? m_pListBoxB->currentItem()->text() : QString();
    // The binning comes from the computed image and replaces the value copied from A, both in the
    // section and in its note.
    const QString strBinning = QString::asprintf("%d", static_cast<int>(m_oResultImage.binningFactor()));
    const auto yesNo = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    // The correction flags describe the state of dataset A in memory, which may differ from what
    // A's record on disk says. Without a dataset A they are written as "0".
    const bool bBackground = m_pDatasetA && m_pDatasetA->isLuminBackgroundSubtracted();
    const bool bFlatField = m_pDatasetA && m_pDatasetA->isLuminFlatFieldCorrected();
    const bool bFLBackground = m_pDatasetA && m_pDatasetA->isLuminFLBkgSubtracted();

    // The record is owned here, so each early return below frees it.
    auto oRecord = std::make_unique<CPLClickInfo>();
    // The list fixes the order in which sections are added to the record. The loop also picks
    // branches by position, with at(0) for the click section and at(7) for the display settings,
    // so inserting a key means adjusting those indexes.
    const QStringList lstOrder = {HXSGlobalConstants::g_strClickInfoSections[0], HXSGlobalConstants::g_strClickInfoSections[1],
                                  HXSGlobalConstants::g_strClickInfoSections[2], kLuminSection,
                                  HXSGlobalConstants::g_strClickInfoSections[3], kPhotoSection,
                                  HXSGlobalConstants::g_strClickInfoSections[4], HXSGlobalConstants::g_strClickInfoSections[5]};
    for (const QString& strKey : lstOrder) {
        if (strKey == kPhotoSection && !bPhoto)
            continue;
        auto* pSection = new CPLSection();
        pSection->setSectionKey(strKey);
        // May be null when A lacks the section. The section is still created, and entriesOf then
        // supplies no entries.
        CPLSection* pSource = oA[strKey];
        // The first section is named after the new acquisition, while the others start with the
        // name they have in A.
        if (strKey == lstOrder.at(0))
            pSection->setSectionName(m_strResultClickNumber);
        else if (pSource)
            pSection->setSectionName(sectionName(pSource));

        if (strKey == lstOrder.at(0)) {
            for (const auto& oEntry : entriesOf(pSource)) {
                // These two entries would carry A's values over into the result, so they are left
                // out here and also removed from the notes further down.
                if (oEntry.first.compare(QLatin1String("Sequence ID"), Qt::CaseInsensitive) == 0
                    || oEntry.first.compare(QLatin1String("ClickNumber Index"), Qt::CaseInsensitive) == 0)
                    continue;
                pSection->addKeyValue(oEntry.first, oEntry.second);
            }
            pSection->addKeyValue(QStringLiteral("Helvix Version"), versionText());
            pSection->addKeyValue(QStringLiteral("Folder On Disk"), QString());
        } else if (strKey == kLuminSection) {
            QString strDate;
            // The lambda captures by reference, so it writes the date that the loop has met by the
            // time it is called. It runs just ahead of the note entry, or after the loop when the
            // section has no note, so the keys are written in either case.
            const auto addMathKeys = [&]() {
                pSection->addKeyValue(kDateKey, strDate);
                pSection->addKeyValue(QStringLiteral("Saturated"), QStringLiteral("0"));
                pSection->addKeyValue(QStringLiteral("CCD Corrected"), QStringLiteral("1"));
                pSection->addKeyValue(QStringLiteral("Background Corrected"), yesNo(bBackground));
                pSection->addKeyValue(QStringLiteral("Flat Field Corrected"), yesNo(bFlatField));
                pSection->addKeyValue(QLatin1String(HXSGlobalConstants::g_strFLBkCorrected_key), yesNo(bFLBackground));
                pSection->addKeyValue(QStringLiteral("Image Math Operation"), m_pOperationCB->currentText());
                pSection->addKeyValue(QStringLiteral("Image Math k"), m_pKLineEdit->text());
                pSection->addKeyValue(QStringLiteral("Image Math A ClickNumber"), strClickNumberA);
                pSection->addKeyValue(QStringLiteral("Image Math B ClickNumber"), strClickNumberB);
                if (bPhoto)
                    pSection->addKeyValue(QStringLiteral("Image Math Photo ClickNumber"),
                                          bPhotoFromB ? strClickNumberB : strClickNumberA);
            };
            bool bNoteMet = false;
            for (const auto& oEntry : entriesOf(pSource)) {
                // The date is remembered for addMathKeys, and the entry itself still falls through
                // to the plain copy at the end of the loop.
                if (oEntry.first.compare(kDateKey, Qt::CaseInsensitive) == 0)
                    strDate = oEntry.second;
                if (oEntry.first.compare(kNoteKey, Qt::CaseInsensitive) == 0) {
                    bNoteMet = true;
                    addMathKeys();
                    // The note is edited in a copy of the value. It repeats the math keys inside
                    // the note, so a reader of the note finds the same operation, k and click
                    // numbers as a reader of the section.
                    QString strNote = oEntry.second;
                    removeKeyValPairFrmIWN(&strNote, QStringLiteral("Sequence ID"));
                    removeKeyValPairFrmIWN(&strNote, QStringLiteral("ClickNumber Index"));
                    addKeyValPairToIWN(&strNote, QStringLiteral("Folder On Disk"), QString());
                    addKeyValPairToIWN(&strNote, QStringLiteral("Saturated"), QStringLiteral("0"));
                    addKeyValPairToIWN(&strNote, QStringLiteral("CCD Corrected"), QStringLiteral("1"));
                    addKeyValPairToIWN(&strNote, QStringLiteral("Background Corrected"), yesNo(bBackground));
                    addKeyValPairToIWN(&strNote, QStringLiteral("Flat Field Corrected"), yesNo(bFlatField));
                    addKeyValPairToIWN(&strNote, QStringLiteral("Image Math Operation"), m_pOperationCB->currentText());
                    addKeyValPairToIWN(&strNote, QStringLiteral("Image Math k"), m_pKLineEdit->text());
                    addKeyValPairToIWN(&strNote, QStringLiteral("Image Math A ClickNumber"), strClickNumberA);
                    addKeyValPairToIWN(&strNote, QStringLiteral("Image Math B ClickNumber"), strClickNumberB);
                    replaceKeyValInIWN(&strNote, kBinningKey, strBinning);
                    if (bPhoto)
                        addKeyValPairToIWN(&strNote, QStringLiteral("Image Math Photo ClickNumber"),
                                           bPhotoFromB ? strClickNumberB : strClickNumberA);
                    pSection->addKeyValue(oEntry.first, strNote);
                    // The edited note has been added already, and going on would add the unedited
                    // one as well.
                    continue;
                }
                pSection->addKeyValue(oEntry.first, oEntry.second);
            }
            if (!bNoteMet)
                addMathKeys();
            // Set after the loop, once A's own binning entry has been copied, so the result's
            // value is the one that stands.
            pSection->setValue(kBinningKey, strBinning);
        } else if (strKey == kPhotoSection) {
            // Declared at the level of the branch because pPhotoSource may point into it until the
            // entries have been copied. Moving it into the condition below would leave that
            // pointer dangling.
            CPLClickInfo oB;
            CPLSection* pPhotoSource = oA[kPhotoSection];
            if (bPhotoFromB && oB.loadClickInfo(strPathB, false) == HXS_NO_PROBLEM) {
                pPhotoSource = oB[kPhotoSection];
                QString strRawName;
                // Tests for null and not for empty, so a name that is present but blank is still
                // taken over from B.
                if (pPhotoSource && pPhotoSource->getSectionName(&strRawName, false) == HXS_NO_PROBLEM && !strRawName.isNull())
                    pSection->setSectionName(strRawName);
            } else if (pPhotoSource) {
                pSection->setSectionName(sectionName(pPhotoSource));
            }
            QString strDate;
            // The extra keys are written just ahead of the note, in the section and then inside
            // the note. A photograph section without a note is copied entry by entry with nothing
            // added.
            for (const auto& oEntry : entriesOf(pPhotoSource)) {
                if (oEntry.first.compare(kDateKey, Qt::CaseInsensitive) == 0)
                    strDate = oEntry.second;
                if (oEntry.first.compare(kNoteKey, Qt::CaseInsensitive) == 0) {
                    pSection->addKeyValue(kDateKey, strDate);
                    pSection->addKeyValue(QStringLiteral("CCD Corrected"), QStringLiteral("1"));
                    pSection->addKeyValue(QStringLiteral("isRotated"), QStringLiteral("0"));
                    QString strNote = oEntry.second;
                    removeKeyValPairFrmIWN(&strNote, QStringLiteral("Sequence ID"));
                    removeKeyValPairFrmIWN(&strNote, QStringLiteral("ClickNumber Index"));
                    addKeyValPairToIWN(&strNote, QStringLiteral("Folder On Disk"), QString());
                    addKeyValPairToIWN(&strNote, QStringLiteral("CCD Corrected"), QStringLiteral("1"));
                    addKeyValPairToIWN(&strNote, QStringLiteral("isRotated"), QStringLiteral("0"));
                    pSection->addKeyValue(oEntry.first, strNote);
                    continue;
                }
                pSection->addKeyValue(oEntry.first, oEntry.second);
            }
        } else if (strKey == lstOrder.at(7)) {
            copyEntries(pSection, entriesOf(pSource));
            // The unit and the color table follow the sequence shown in the window. Without a
            // sequence, counts and table 1 are used.
            const tag_edisplayunit eUnit = m_pSequence ? m_pSequence->getActiveUnit() : HXS_UNIT_COUNTS;
            // The clamp keeps the index within entries 0 to 10 of the table names: a stored value
            // of 14 would select entry 10.
            const int nTable = m_pSequence ? std::clamp(m_pSequence->getImageAdjust()->nColorTable, 0, 10) : 1;
            const QString strTable = HXSGlobalConstants::g_strColorTable[nTable];
            pSection->addKeyValue(QStringLiteral("Intensity Calibration"), unitText(eUnit));
            if (m_pDatasetA) {
                SImageAdjust* pAdjust = m_pDatasetA->getToolInfo()->getImageAdjust();
                pSection->addKeyValue(QStringLiteral("Reversed"), yesNo(pAdjust->bReverse));
                pSection->addKeyValue(QStringLiteral("Color Table"), strTable);
                pSection->addKeyValue(QStringLiteral("ColorTableIsLog"), yesNo(pAdjust->bLogScale));
            }
            // The palette may be missing, in which case both limits are written as 0. The raw
            // limits below are taken from the image itself and do not depend on the palette.
            CILPalette* pPalette = m_oResultImage.getPalette();
            pSection->addKeyValue(QStringLiteral("Color Table Min"),
                                  QString::asprintf("%lf", pPalette ? pPalette->GetImageMin() : 0.0));
            pSection->addKeyValue(QStringLiteral("Color Table Max"),
                                  QString::asprintf("%lf", pPalette ? pPalette->GetImageMax() : 0.0));
            pSection->addKeyValue(QStringLiteral("Raw Color Table Min"),
                                  QString::asprintf("%f", static_cast<double>(m_oResultImage.getMin())));
            pSection->addKeyValue(QStringLiteral("Raw Color Table Max"),
                                  QString::asprintf("%f", static_cast<double>(m_oResultImage.getMax())));
            // Brightness and gamma belong to the photograph, so they are taken from the dataset
            // that supplies it and not always from A.
            CHXSDataset* pPhotoDataset = bPhotoFromB ? m_pDatasetB : m_pDatasetA;
            if (bPhoto && pPhotoDataset) {
                SImageAdjust* pAdjust = pPhotoDataset->getToolInfo()->getImageAdjust();
                pSection->addKeyValue(QStringLiteral("Brightness"), QString::asprintf("%d", pAdjust->nBrightness));
                pSection->addKeyValue(QStringLiteral("Gamma"), QString::asprintf("%f", static_cast<double>(pAdjust->fContrast)));
            }
            pSection->addKeyValue(QStringLiteral("Color Table"), strTable);
        } else {
            copyEntries(pSection, entriesOf(pSource));
        }
        // On success the record keeps the section pointer. On failure nobody else holds it, so it
        // is deleted here and the record goes on without that section.
        if (oRecord->addSection(pSection) != HXS_NO_PROBLEM)
            delete pSection;
    }

    // The folder is created once the record is complete in memory, and its path is needed from
    // here on for the record and the images.
    if (createNewFolder() != HXS_NO_PROBLEM)
        return HXS_UNKNOWN_ERROR;
    const QString strSaved = m_strResultFolder + QStringLiteral("ClickInfo.txt");
    eStatus = oRecord->saveClickInfo(strSaved);
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    const QString strFolder = folderOf(strSaved);
    // A missing source is skipped; a source that exists and cannot be copied, or a result that
    // cannot be written, fails the result.
    bool bWritten = true;
    // The operand images get the suffixes A and B, because the result's own luminescent.tif goes
    // into the same folder. Each copy stands left of "&& bWritten", so it is tried even after an
    // earlier one failed, and the failure is still remembered.
    if (!strPathA.isEmpty())
        bWritten = copyIfPresent(folderOf(strPathA), QStringLiteral("luminescent.tif"), strFolder + QStringLiteral("luminescentA.TIF")) && bWritten;
    if (!strPathB.isEmpty())
        bWritten = copyIfPresent(folderOf(strPathB), QStringLiteral("luminescent.tif"), strFolder + QStringLiteral("luminescentB.TIF")) && bWritten;
    // Writes the computed image under the name that the operands' images have in their own
    // folders.
    bWritten = m_oResultImage.saveAsTIFF(strFolder + QStringLiteral("luminescent.tif")) && bWritten;
    if (bPhoto) {
        // Taken from the same operand whose dataset supplied the brightness and gamma above.
        const QString& strSourcePath = bPhotoFromB ? strPathB : strPathA;
        if (!strSourcePath.isEmpty())
            bWritten = copyIfPresent(folderOf(strSourcePath), QStringLiteral("photograph.tif"),
                                     strFolder + QStringLiteral("photograph.tif"))
                && bWritten;
    }
    // A failed image does not undo the rest: the record and the images written so far stay in the
    // folder when HXS_WRITE_FAILED is returned.
    return bWritten ? HXS_NO_PROBLEM : HXS_WRITE_FAILED;
}

// Writes the second record next to the first. It reads back the "ClickInfo.txt" that
// createClickInfo saved and uses the click number and folder set there, so it must run after that
// method has succeeded.
ESTATUS CHXSImageMathWnd::createAnalyzedClickInfo(QString strPathA, QString strPathB)
{
    CPLClickInfo oA;
    // The result is not tested: sections that cannot be found come back null and end up without
    // entries from A.
    oA.loadClickInfo(strPathA, false);
    const bool bPhoto = photographIncluded();
    const QString strResultRecord = m_strResultFolder + QStringLiteral("ClickInfo.txt");
    const tag_edisplayunit eUnitB = m_pDatasetB ? m_pDatasetB->getUnit() : HXS_UNIT_COUNTS;
    // The order differs from the one in createClickInfo. The display settings stand at index 8
    // here and at 7 there, and the operands and the ROI section are added, so positions cannot be
    // carried from one method to the other.
    const QStringList lstOrder = {HXSGlobalConstants::g_strClickInfoSections[0],
                                  HXSGlobalConstants::g_strClickInfoSections[1],
                                  HXSGlobalConstants::g_strClickInfoSections[2],
                                  kPhotoSection,
                                  HXSGlobalConstants::g_strClickInfoSections[3],
                                  kLuminSection,
                                  PLConstants::LUMINESCENT_A_SECTION_KEY,
                                  PLConstants::LUMINESCENT_B_SECTION_KEY,
                                  HXSGlobalConstants::g_strClickInfoSections[5],
                                  PLConstants::ROI_SECTION_KEY};
    auto oRecord = std::make_unique<CPLClickInfo>();
    for (const QString& strKey : lstOrder) {
        if (strKey == kPhotoSection && !bPhoto)
            continue;
        auto* pSection = new CPLSection();
        pSection->setSectionKey(strKey);
        CPLSection* pSource = oA[strKey];
        if (strKey == lstOrder.at(0))
            pSection->setSectionName(m_strResultClickNumber);
        else if (pSource)
            pSection->setSectionName(sectionName(pSource));
        // Starts with A's entries for this key. The branches below either use them or replace them
        // with entries from a better matching record.
        QList<QPair<QString, QString>> lstEntries = entriesOf(pSource);
        if (strKey == lstOrder.at(0)) {
            copyEntries(pSection, lstEntries);
            pSection->addKeyValue(QStringLiteral("Helvix Version"), versionText());
            pSection->addKeyValue(QStringLiteral("Folder On Disk"), QString());
        } else if (strKey == kPhotoSection || strKey == kLuminSection || strKey == lstOrder.at(8)) {
            // These sections describe the result and not A, so they are taken from the record just
            // saved, which already has the math keys and the new display limits. If it cannot be
            // loaded or lacks the section, A's entries remain as the fallback.
            CPLClickInfo oResult;
            if (oResult.loadClickInfo(strResultRecord, false) == HXS_NO_PROBLEM && oResult[strKey]) {
                lstEntries = entriesOf(oResult[strKey]);
                QString strRawName;
                // The photograph and luminescent sections also take their name from the saved
                // record, which matters when the photograph comes from B. The display settings
                // keep the name from A's record.
                if (strKey != lstOrder.at(8) && oResult[strKey]->getSectionName(&strRawName, false) == HXS_NO_PROBLEM
                    && !strRawName.isNull())
                    pSection->setSectionName(strRawName);
            }
            copyEntries(pSection, lstEntries);
        } else if (strKey == PLConstants::LUMINESCENT_A_SECTION_KEY || strKey == PLConstants::LUMINESCENT_B_SECTION_KEY) {
            const bool bA = strKey == PLConstants::LUMINESCENT_A_SECTION_KEY;
            // The names match the files that createClickInfo copied into the result folder, and
            // must change together with them.
            pSection->setSectionName(bA ? QStringLiteral("luminescentA.TIF") : QStringLiteral("luminescentB.TIF"));
            CPLClickInfo oOperand;
            const QString& strPath = bA ? strPathA : strPathB;
            // Each operand's luminescent entries come from the "ClickInfo.txt" in its own folder,
            // whatever file name the path ends with.
            if (oOperand.loadClickInfo(folderOf(strPath) + QStringLiteral("ClickInfo.txt"), false) == HXS_NO_PROBLEM
                && oOperand[kLuminSection])
                lstEntries = entriesOf(oOperand[kLuminSection]);
            copyEntries(pSection, lstEntries);
            pSection->addKeyValue(QStringLiteral("Intensity Calibration"), unitText(eUnitB));
        } else if (strKey != PLConstants::ROI_SECTION_KEY) {
            // Copies the remaining sections from A as they are. The ROI section is kept out of
            // this branch, so it is added without entries and A's ROIs do not pass over to the
            // result.
            copyEntries(pSection, lstEntries);
        }
        // Same ownership rule as in createClickInfo: a section the record refused has to be
        // deleted here.
        if (oRecord->addSection(pSection) != HXS_NO_PROBLEM)
            delete pSection;
    }
    // The status of this save is the method's result. The first record and the images are already
    // on disk and stay there if it fails.
    return oRecord->saveClickInfo(m_strResultFolder + QStringLiteral("AnalyzedClickInfo.txt"));
}
