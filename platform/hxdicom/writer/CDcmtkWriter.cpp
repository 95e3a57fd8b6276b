/*
 * Collects 8-bit grayscale frames and descriptive values in memory and writes them as one
 * secondary capture DICOM file in explicit little-endian encoding. The setters only store values,
 * which are first read on saving, so they may be called in any order before that. Pixels do have
 * an order: generateDicomFile fixes the size and clears the buffer, addFrameToDICOM fills it from
 * front to back, and saveDicomFileAs refuses to run until the announced number of frames has
 * arrived. The finished file is written under a temporary name and then renamed to the target.
 */
#include "dcmtk/config/osconfig.h"

#include "writer/CDcmtkWriter.h"

#include "common/DcmtkSetup_p.h"
#include "common/DicomStatus.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "dcmtk/dcmdata/dcuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <cstdint>
#include <limits>
#include <vector>

struct CDcmtkWriter::Data {
    QString strVersion = QStringLiteral("1");
    double adPosition[3] = {0.0, 0.0, 0.0};
    // Row direction along x, then column direction along y: an unrotated axial slice.
    double adOrientation[6] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0};
    double adSpacing[2] = {1.0, 1.0};
    double dSliceSpacing = 1.0;
    float fLocation = 0.0f;
    QString strPatientName, strPatientID, strBirthDate, strSex;
    QString strStudyUID, strSeriesUID, strInstanceUID;
    QString strDate, strTime;
    // A negative number leaves the instance number out of the file.
    int nInstance = -1;
    // 0 means that no image has been started; adding and saving both test for it.
    int nFrames = 0;
    int nRows = 0;
    int nColumns = 0;
    // Frames copied so far, and so also the index of the next frame's place in the buffer.
    int nAdded = 0;
    // All frames back to back, one byte per pixel, rows x columns bytes each.
    std::vector<Uint8> vPixels;
};

namespace {

// The backslash is DICOM's separator between values, so spacings 0.5 and 0.25 become 0.5\0.25. The
// caller guarantees that n values can be read.
QString joined(const double* pValues, int n)
{
    QStringList lst;
    for (int i = 0; i < n; ++i)
        lst << CDcmtkWriter::decimalText(pValues[i]);
    return lst.join(QLatin1Char('\\'));
}

// The Latin-1 bytes are a temporary that lives until the end of the full expression, so the
// pointer stays valid for the whole call.
bool put(DcmItem* pItem, const DcmTagKey& oTag, const QString& strValue)
{
    return pItem->putAndInsertString(oTag, strValue.toLatin1().constData()).good();
}

} // namespace

CDcmtkWriter::CDcmtkWriter() : d(new Data) {}

CDcmtkWriter::~CDcmtkWriter() = default;

// Kind 0 gives a study identifier, 1 a series identifier and any other value an instance
// identifier. The buffer exceeds the 64 characters DICOM allows for an identifier.
QString CDcmtkWriter::generateUniqueIdentifier(int kind)
{
    char szUID[100] = {};
    const char* pszRoot = kind == 0 ? SITE_STUDY_UID_ROOT : kind == 1 ? SITE_SERIES_UID_ROOT : SITE_INSTANCE_UID_ROOT;
    dcmGenerateUniqueIdentifier(szUID, pszRoot);
    return QString::fromLatin1(szUID);
}

QString CDcmtkWriter::decimalText(double value)
{
    // Also catches negative zero, which would otherwise be written with a sign.
    if (value == 0.0)
        return QStringLiteral("0");
    // A decimal string holds at most 16 characters: the most digits that fit.
    for (int nDigits = 12; nDigits > 1; --nDigits) {
        // Sign, decimal point and exponent count towards the 16 characters, so the digits are
        // reduced until the text fits. For -1/30000, 12 digits give 18 characters and 11 give 17;
        // 10 digits give -3.333333333e-05, exactly 16.
        const QString strText = QString::number(value, 'g', nDigits);
        if (strText.size() <= 16)
            return strText;
    }
    return QString::number(value, 'g', 1);
}

// The element holds at most 16 characters and the prefix takes 6, so only the first 10 of the
// version survive: 12.34.56789 becomes HXS3D_12.34.5678.
QString CDcmtkWriter::implementationVersionName(const QString& version)
{
    return (QStringLiteral("HXS3D_") + version).left(16);
}

void CDcmtkWriter::setImplementationVersion(const QString& version)
{
    d->strVersion = version;
}

void CDcmtkWriter::setImagePosition(double x, double y, double z)
{
    d->adPosition[0] = x;
    d->adPosition[1] = y;
    d->adPosition[2] = z;
}

void CDcmtkWriter::setImageOrientation(double rowX, double rowY, double rowZ, double colX, double colY, double colZ)
{
    const double ad[6] = {rowX, rowY, rowZ, colX, colY, colZ};
    std::copy(ad, ad + 6, d->adOrientation);
}

void CDcmtkWriter::setPixelSpacing(double rowSpacing, double columnSpacing)
{
    d->adSpacing[0] = rowSpacing;
    d->adSpacing[1] = columnSpacing;
}

// This one value is written both as slice thickness and as spacing between slices.
void CDcmtkWriter::setSliceSpacing(double spacing)
{
    d->dSliceSpacing = spacing;
}

void CDcmtkWriter::setAxialLocation(float location)
{
    d->fLocation = location;
}

void CDcmtkWriter::setPatientDetails(const QString& name, const QString& id, const QString& birthDate,
                                     const QString& sex)
{
    d->strPatientName = name;
    d->strPatientID = id;
    d->strBirthDate = birthDate;
    d->strSex = sex;
}

// An identifier left empty is generated during saving and not stored here, so saving twice then
// yields different identifiers.
void CDcmtkWriter::setUniqueIdentifiers(const QString& study, const QString& series, const QString& instance)
{
    d->strStudyUID = study;
    d->strSeriesUID = series;
    d->strInstanceUID = instance;
}

void CDcmtkWriter::setDateTime(const QString& date, const QString& time)
{
    d->strDate = date;
    d->strTime = time;
}

void CDcmtkWriter::setInstanceNumber(int number)
{
    d->nInstance = number;
}

// Starts a new image and discards frames added before. Arguments are checked before anything is
// changed, so a refused size leaves an image already in progress usable. Rows and columns stop at
// 65535 because their elements are 16-bit.
int CDcmtkWriter::generateDicomFile(int frames, int rows, int columns, int samples)
{
    if (frames < 1 || rows < 1 || columns < 1 || samples != 1 || rows > 65535 || columns > 65535)
        return hxdicom::DicomInvalidArgument;
    // The factors stay below 2^31, 2^16 and 2^16, so the product stays below 2^63 and cannot wrap
    // in 64 bits.
    const std::uint64_t nBytes = std::uint64_t(frames) * std::uint64_t(rows) * std::uint64_t(columns);
    // The pixel data's 32-bit length must hold the bytes, padded to an even count.
    if (nBytes + 1 >= std::numeric_limits<Uint32>::max())
        return hxdicom::DicomInvalidArgument;
    try {
        d->vPixels.assign(static_cast<size_t>(nBytes), 0);
    } catch (const std::bad_alloc&) {
        return hxdicom::DicomInvalidArgument;
    }
    d->nFrames = frames;
    d->nRows = rows;
    d->nColumns = columns;
    d->nAdded = 0;
    return hxdicom::DicomOk;
}

// Copies the frame, so the caller may reuse its memory afterwards. The pointer must give rows x
// columns readable bytes; the length cannot be checked here.
int CDcmtkWriter::addFrameToDICOM(const char* pFrame)
{
    if (d->nFrames == 0 || d->nAdded >= d->nFrames)
        return hxdicom::DicomInvalidState;
    if (!pFrame)
        return 16;
    const size_t nFrameBytes = size_t(d->nRows) * size_t(d->nColumns);
    // With 2 rows and 3 columns a frame has 6 bytes, so the third frame, with two already added,
    // starts at byte 12.
    std::copy(pFrame, pFrame + nFrameBytes, reinterpret_cast<char*>(d->vPixels.data()) + nFrameBytes * size_t(d->nAdded));
    ++d->nAdded;
    return hxdicom::DicomOk;
}

int CDcmtkWriter::framesAdded() const
{
    return d->nAdded;
}

// Leaves the collected data unchanged, so the same image can be saved again to another path.
int CDcmtkWriter::saveDicomFileAs(const QString& path)
{
    if (d->nFrames == 0 || d->nAdded != d->nFrames || path.isEmpty())
        return hxdicom::DicomInvalidState;
    hxdicom_p::ensureDcmtk();
    DcmFileFormat oFile;
    DcmDataset* pSet = oFile.getDataset();
    const bool bMulti = d->nFrames > 1;
    const char* pszClass = bMulti ? UID_MultiframeGrayscaleByteSecondaryCaptureImageStorage
                                  : UID_SecondaryCaptureImageStorage;
    const QString strInstance = d->strInstanceUID.isEmpty() ? generateUniqueIdentifier(2) : d->strInstanceUID;
    const QString strStudy = d->strStudyUID.isEmpty() ? generateUniqueIdentifier(0) : d->strStudyUID;
    const QString strSeries = d->strSeriesUID.isEmpty() ? generateUniqueIdentifier(1) : d->strSeriesUID;
    // The float is widened before it is formatted, so its rounding shows in the text: 0.1f is
    // written as 0.10000000149.
    const QString strLocation = decimalText(double(d->fLocation));
    // From here on the first failed insertion short-circuits all later ones. The single check
    // after the pixel data covers the whole chain, before anything reaches the disk.
    bool bOk = pSet->putAndInsertString(DCM_SOPClassUID, pszClass).good();
    bOk = bOk && put(pSet, DCM_SOPInstanceUID, strInstance);
    bOk = bOk && put(pSet, DCM_StudyInstanceUID, strStudy);
    bOk = bOk && put(pSet, DCM_SeriesInstanceUID, strSeries);
    bOk = bOk && put(pSet, DCM_StudyDate, d->strDate) && put(pSet, DCM_ContentDate, d->strDate);
    bOk = bOk && put(pSet, DCM_StudyTime, d->strTime) && put(pSet, DCM_ContentTime, d->strTime);
    bOk = bOk && put(pSet, DCM_Modality, QStringLiteral("OT")) && put(pSet, DCM_ConversionType, QStringLiteral("WSD"));
    bOk = bOk && put(pSet, DCM_PatientName, d->strPatientName) && put(pSet, DCM_PatientID, d->strPatientID);
    bOk = bOk && put(pSet, DCM_PatientBirthDate, d->strBirthDate) && put(pSet, DCM_PatientSex, d->strSex);
    if (d->nInstance >= 0)
        bOk = bOk && put(pSet, DCM_InstanceNumber, QString::number(d->nInstance));
    bOk = bOk && put(pSet, DCM_ImagePositionPatient, joined(d->adPosition, 3));
    bOk = bOk && put(pSet, DCM_ImageOrientationPatient, joined(d->adOrientation, 6));
    bOk = bOk && put(pSet, DCM_PixelSpacing, joined(d->adSpacing, 2));
    bOk = bOk && put(pSet, DCM_SliceThickness, decimalText(d->dSliceSpacing));
    bOk = bOk && put(pSet, DCM_SpacingBetweenSlices, decimalText(d->dSliceSpacing));
    bOk = bOk && put(pSet, DCM_SliceLocation, strLocation);
    bOk = bOk && pSet->putAndInsertUint16(DCM_SamplesPerPixel, 1).good();
    bOk = bOk && put(pSet, DCM_PhotometricInterpretation, QStringLiteral("MONOCHROME2"));
    // The frame count and the frame increment pointer go only into multi-frame files, matching the
    // storage class chosen above.
    if (bMulti) {
        bOk = bOk && put(pSet, DCM_NumberOfFrames, QString::number(d->nFrames));
        bOk = bOk && pSet->putAndInsertTagKey(DCM_FrameIncrementPointer, DCM_SliceLocationVector).good();
    }
    bOk = bOk && pSet->putAndInsertUint16(DCM_Rows, Uint16(d->nRows)).good();
    bOk = bOk && pSet->putAndInsertUint16(DCM_Columns, Uint16(d->nColumns)).good();
    bOk = bOk && pSet->putAndInsertUint16(DCM_BitsAllocated, 8).good();
    bOk = bOk && pSet->putAndInsertUint16(DCM_BitsStored, 8).good();
    // The high bit is counted from 0, so 8 stored bits end at bit 7. These values must agree with
    // the one-byte pixels of the buffer.
    bOk = bOk && pSet->putAndInsertUint16(DCM_HighBit, 7).good();
    bOk = bOk && pSet->putAndInsertUint16(DCM_PixelRepresentation, 0).good();
    bOk = bOk && pSet->putAndInsertUint8Array(DCM_PixelData, d->vPixels.data(), Uint32(d->vPixels.size())).good();
    if (!bOk)
        return hxdicom::DicomWriteFailed;

    // DCMTK fills the meta information and would put its own version name there on save: the
    // meta group is completed first, the name replaced, the group's length computed again, and
    // the save told to leave the group alone.
    const E_TransferSyntax eSyntax = EXS_LittleEndianExplicit;
    if (oFile.validateMetaInfo(eSyntax, EWM_updateMeta).bad())
        return hxdicom::DicomWriteFailed;
    DcmMetaInfo* pMeta = oFile.getMetaInfo();
    if (!pMeta || !put(pMeta, DCM_ImplementationVersionName, implementationVersionName(d->strVersion))
        || pMeta->computeGroupLengthAndPadding(EGL_recalcGL, EPD_noChange, eSyntax, EET_ExplicitLength).bad())
        return hxdicom::DicomWriteFailed;
    if (pSet->computeGroupLengthAndPadding(EGL_recalcGL, EPD_noChange, eSyntax, EET_ExplicitLength).bad())
        return hxdicom::DicomWriteFailed;

    const QFileInfo oTarget(path);
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system and the target name never shows a half-written file.
    QTemporaryFile oTemp(oTarget.absolutePath() + QStringLiteral("/.") + oTarget.fileName() + QStringLiteral(".XXXXXX"));
    // The object only reserves a unique name; DCMTK writes the file by that name, and the failure
    // branch below removes it explicitly.
    oTemp.setAutoRemove(false);
    if (!oTemp.open())
        return hxdicom::DicomWriteFailed;
    const QString strTemp = oTemp.fileName();
    oTemp.close();
    const OFCondition oSaved = oFile.saveFile(OFFilename(QFile::encodeName(strTemp).constData()), eSyntax,
                                              EET_ExplicitLength, EGL_recalcGL, EPD_noChange, 0, 0, EWM_dontUpdateMeta);
    // The temporary file is private to its owner; the exported file is readable by everyone, as
    // every other export.
    if (oSaved.bad() || QFileInfo(strTemp).size() == 0
        || !QFile::setPermissions(strTemp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                               | QFileDevice::ReadOther)
        || std::rename(QFile::encodeName(strTemp).constData(), QFile::encodeName(oTarget.absoluteFilePath()).constData())
               != 0) {
        // Reached when saving, the size test, the permissions or the rename fails. The rename is
        // tried last, so an earlier failure has not touched a file already at the target path.
        QFile::remove(strTemp);
        return hxdicom::DicomWriteFailed;
    }
    return hxdicom::DicomOk;
}
