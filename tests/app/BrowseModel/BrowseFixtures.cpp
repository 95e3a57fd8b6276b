/*
 * Builds the record texts and DICOM files that the browse tests read. The two text functions only
 * return Latin-1 bytes, which write() puts on disk. The DICOM writers create the folder themselves
 * and report through their result whether the file was saved. One text from clickInfoText() can
 * thus be tested both as a record file and embedded in a DICOM file.
 */
#include "BrowseFixtures.h"

#include "hxtest/HxTest.h"

#include "hxcore/dataset/HXSDicomExporter.h"
#include "hxformats/records/PLClickInfo.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace browsetest {

QByteArray clickInfoText(const ClickRecord& r)
{
    QString s;
    s += QStringLiteral("*** ClickNumber:\t%1\nHelvix Version:\t4.8\n\n").arg(r.clickNumber);
    s += QStringLiteral("*** User Input:\t\nUser ID:\t%1\n\n").arg(r.userID);
    if (r.withLabelSection) {
        s += QStringLiteral("*** User Label Name Set:\t%1\n").arg(r.labelSet);
        for (const QString& l : r.labels)
            s += l + QLatin1Char('\n');
        s += QLatin1Char('\n');
    }
    s += QStringLiteral("*** luminescent image:\t\n");
    // Tests for null, not for empty: an empty but non-null text still writes the key, with no
    // value after it.
    if (!r.acquisitionSeconds.isNull())
        s += QStringLiteral("Acquisition Seconds:\t%1\n").arg(r.acquisitionSeconds);
    for (const QString& l : r.luminescent)
        s += l + QLatin1Char('\n');
    // Written into every record, so a search for the acquisition seconds that runs past the
    // luminescent section meets a wrong value, 100.
    s += QStringLiteral("\n*** photograph:\t\nAcquisition Seconds:\t100\n\n");
    return s.toLatin1();
}

QByteArray sequenceInfoText(const QString& name, const QStringList& clickNumbers, const QString& labelSet)
{
    QString s = QStringLiteral("*** Sequence:\t%1\nHelvix Version:\t4.8\n\n*** ClickNumbers:\t\n").arg(name);
    // The keys count from 1 while the list counts from 0: the first member is "ClickNumber 1".
    for (int i = 0; i < clickNumbers.size(); ++i)
        s += QStringLiteral("ClickNumber %1:\t%2\n").arg(i + 1).arg(clickNumbers.at(i));
    s += QStringLiteral("\n*** User Input:\t\nUser ID:\tSQ\n\n");
    if (!labelSet.isEmpty())
        s += QStringLiteral("*** User Label Name Set:\t%1\nUser:\tseq-user\nGroup:\tseq-group\n\n").arg(labelSet);
    return s.toLatin1();
}

void write(const QString& path, const QByteArray& bytes)
{
    hxtest::writeFile(path, bytes);
}

bool writePlainDicom(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    DcmFileFormat file;
    DcmDataset* data = file.getDataset();
    data->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    data->putAndInsertString(DCM_SOPInstanceUID, "1.2.3.4.5");
    data->putAndInsertString(DCM_PatientName, "Plain^Series");
    data->putAndInsertUint16(DCM_Rows, 2);
    data->putAndInsertUint16(DCM_Columns, 2);
    data->putAndInsertUint16(DCM_BitsAllocated, 16);
    data->putAndInsertUint16(DCM_BitsStored, 16);
    // The highest bit counts from 0, so 16 stored bits give 15.
    data->putAndInsertUint16(DCM_HighBit, 15);
    data->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    const Uint16 pixels[4] = {1, 2, 3, 4};
    // The count is in 16-bit values: 2 rows of 2 columns with one sample each make 4.
    data->putAndInsertUint16Array(DCM_PixelData, pixels, 4);
    return file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good();
}

bool writeDicomAcquisition(const QString& path, const QByteArray& record)
{
    QDir().mkpath(QFileInfo(path).path());
    constexpr int kSize = 4;
    CDicomExporter exporter;
    exporter.initDicomFile(path, true, kSize, kSize, 0, 2);
    std::vector<unsigned short> pixels(size_t(kSize) * size_t(kSize), 100);
    exporter.addFrameToDICOM(pixels.data(), kSize, kSize);
    CPLClickInfo info;
    // Undoes the toLatin1() of clickInfoText() byte for byte, so accented letters reach the
    // exporter unchanged.
    info.loadTextBuffer(QString::fromLatin1(record));
    return exporter.SaveClickInfo(&info) == HXS_NO_PROBLEM;
}

} // namespace browsetest
