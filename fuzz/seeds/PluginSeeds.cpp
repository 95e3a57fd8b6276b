// Seeds of the plug-in readers: unmixing documents and spectrum libraries, the well-plate results
// archive, key-frame files, volume scripts, raw voxel files and DICOM series.
#include "SeedFiles.h"

#include "common_input.h"

#include "rules/HXAnimationRules.h"
#include "HXCTSeriesGenerator.h"
#include "rules/HXWellPlateRules.h"
#include "files/SpumVyreDatabase.h"
#include "files/SpumVyreXmlReader.h"

#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcuid.h"

#include <QDomDocument>
#include <QFile>

#include <vector>

using seeds::target;

namespace {

// Builds two spectra of four points each. Every key pair starts with 640, and the second
// wavelength rises in steps of 20, giving 680, 700, 720 and 740.
QList<SpectrumPlotParams> spectra()
{
    QList<SpectrumPlotParams> list;
    const char* names[2] = {"Dye680", "Autofluorescence"};
    for (int s = 0; s < 2; ++s) {
        SpectrumPlotParams spectrum;
        spectrum.Ctrl.strName = QLatin1String(names[s]);
        spectrum.Ctrl.strColor = s == 0 ? QStringLiteral("Red") : QStringLiteral("Green");
        spectrum.Ctrl.nIndex = s;
        spectrum.Origin = QStringLiteral("Library");
        // The factor s + 1 keeps the two curves apart: the first climbs 0.1, 0.2, 0.3, 0.4 and the
        // second 0.2, 0.4, 0.6, 0.8 over the same keys.
        for (int m = 0; m < 4; ++m)
            spectrum.Points.append(
                qMakePair(SSD_KeyPair(QStringLiteral("640"), QString::number(680 + 20 * m)), 0.1 * (m + 1) * (s + 1)));
        list.append(spectrum);
    }
    return list;
}

void unmixingSeeds(const QString& scratch)
{
    // One list feeds both seeds, so the spectrum library and the result document describe the same
    // two dyes.
    const QList<SpectrumPlotParams> list = spectra();
    SpumVyreDatabase library;
    library.addDatabase(target("spectrumlibrary", "two-dyes.csv"), const_cast<QList<SpectrumPlotParams>&>(list),
                        QStringLiteral("seed library"));
    // A result document's frame: the spectra, a mask whose hexadecimal block goes in whole.
    QDomDocument document(QDomImplementation().createDocumentType(QStringLiteral("HXS.SpectralUnmixingResults.Data"),
                                                                  QString(), QString()));
    QDomElement root = document.createElement(QStringLiteral("SpectralUnmixingResults"));
    root.setAttribute(QStringLiteral("Version"), QStringLiteral("2"));
    document.appendChild(root);
    QDomElement list2 = document.createElement(QStringLiteral("SpectrumList"));
    for (const SpectrumPlotParams& s : list)
        list2.appendChild(s.toXML(document));
    root.appendChild(list2);
    QDomElement mask = document.createElement(QStringLiteral("DataMask"));
    // Pixels has to stay in step with the hexadecimal text passed to documentTextWithHexBlock: 16
    // digits are 8 bytes, which is four bytes for each of the 2 pixels.
    mask.setAttribute(QStringLiteral("Pixels"), 2);
    QDomElement index = document.createElement(QStringLiteral("Index"));
    // The attribute gets only a marker while the document is a DOM tree; the digits themselves are
    // handed over separately when the text is made.
    index.setAttribute(QStringLiteral("Text.Data"), hxunmix::hexBlockMarker());
    mask.appendChild(index);
    root.appendChild(mask);
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
                         + hxunmix::documentTextWithHexBlock(document, 1, QByteArrayLiteral("0100000002000000"));
    fuzzinput::writeFile(target("unmixxml", "result.xml"), text.toUtf8());
    Q_UNUSED(scratch)
}

// Writes each entry as a loose text file in the scratch folder, registers its path with the
// writer, and only then opens the archive and writes the collected entries into it.
void wellPlateSeed(const QString& scratch)
{
    const QString folder = scratch + QStringLiteral("/wpquant");
    QDir().mkpath(folder);
    CHXSDatabaseFileWriter writer;
    const struct {
        const char* file;
        bool fluorescent;
        // The column count follows the fluorescent flag: a row has two values when it is false and
        // four when it is true.
        QList<QStringList> rows;
    } entries[] = {
        {"BL-Run1.txt", false, {{QStringLiteral("560"), QStringLiteral("1.25e+06")}, {QStringLiteral("600"), QStringLiteral("8e+05")}}},
        {"FL-Dyes.txt", true, {{QStringLiteral("465"), QStringLiteral("520"), QStringLiteral("209400"), QStringLiteral("8e-14")}}},
    };
    for (const auto& entry : entries) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(entry.file);
        fuzzinput::writeFile(path, hxwellplate::archiveEntryText(QStringLiteral("4.8.4"), QStringLiteral("SEQ1"), entry.fluorescent,
                                                                 QStringLiteral("Cells"), entry.rows)
                                       .toLatin1());
        writer.addFile(path);
    }
    // If the archive can't be opened the seed is simply left out; the remaining seeds are still
    // made.
    if (writer.openFile(target("wellplate", "WPQuant.hxz"))) {
        writer.writeCompressedBuffers();
        writer.closeFile();
    }
}

// Three key frames in which every animated property differs from one frame to the next, so that
// neighbouring frames can't be mistaken for each other when read back.
void keyFrameSeed()
{
    QList<SSpKeyFrameAttributes> keys;
    for (int k = 0; k < 3; ++k) {
        SSpKeyFrameAttributes key;
        // For k = 0, 1, 2 the time stamps are 0, 50 and 100, and the mesh opacities below are 100,
        // 70 and 40.
        key.m_dTimeStamp = 50.0 * k;
        key.m_bKeyFrame = true;
        key.m_s3DControls.m_nMeshOpacity = 100 - 30 * k;
        key.m_oTranslation = Vec3f(float(k), 0.5f, -1.0f);
        // The organ is visible in the first and last frame and hidden in the middle one, so the
        // visibility changes in both directions.
        key.m_oOrgansVisibility.insert(QStringLiteral("mouse/liver"), k != 1);
        // The source name used as key here is the same one listed in the call to
        // writeKeyFrameFile; rename both together.
        key.m_s3DControls.m_oSourceControls[QStringLiteral("Original")].nSurfaceOpacity = 40 + k;
        keys.append(key);
    }
    fuzzinput::writeFile(target("keyframes", "three.xkf"), HXAnimationRules::writeKeyFrameFile(keys, {QStringLiteral("Original")}));
}

// Between them the two scripts cover operations with one, two and three comma-separated parameters
// after the colon, and operations such as "label" and "invert" that have none.
void volumeScriptSeeds()
{
    // The lines the script window saves: one operation and its parameter text each.
    fuzzinput::writeFile(target("volumescript", "surface.srt"),
                         "threshold:>,50\nerode:W3,disk\ndilate:W3,disk\nclose hole\nlabel\n");
    fuzzinput::writeFile(target("volumescript", "smooth.srt"),
                         "smoothing:W3,gaussian\ninvert\ndownsample:X2,Y2,Z2\nopen:W3,square\nclose:W5,diamond\n");
}

void rawVolumeSeeds()
{
    // Raw voxel files as other programs write them: a text header, its end marker, the voxels.
    for (int bits : {8, 16}) {
        // The sample width appears twice in the header, as the bit count and as the format letter,
        // and both must agree with the number of bytes appended below.
        QByteArray file = "VolumeSize 4 3 2\nVoxelSize " + QByteArray::number(bits) + "\nVolumeScale 0.1 0.1 0.2\n"
                          "Field 0 Format " + QByteArray(bits == 8 ? "u" : "s") + "\n##\f\n";
        // The byte count must match the header's 4 x 3 x 2 voxels: 24 bytes at 8 bits and 48 at
        // 16. Values step by 11 and are cut to one byte, so i = 23 gives 253 and i = 24 wraps from
        // 264 to 8.
        for (int i = 0; i < 4 * 3 * 2 * bits / 8; ++i)
            file += char(i * 11);
        fuzzinput::writeFile(target("rawvolume", bits == 8 ? "u8.raw" : "s16.raw"), file);
    }
}

/// One slice of a series as DCMTK writes it, at \a z along the normal of its orientation: 12 bits
/// stored in 16, or with \a nBits 32 the same values in 32-bit samples, each plus \a nAdd; with
/// \a bSigned signed samples, the values 2048 lower; with \a nFrames above 1 a multi-frame file of
/// that many frames.
QByteArray slice(const QString& scratch, int n, double z, int instance, int nBits = 16, quint32 nAdd = 0,
                 bool bSigned = false, int nFrames = 1)
{
    // The scratch folder must already exist, because the slice goes through a file there: DCMTK
    // saves it and the bytes are read back as the result.
    DcmFileFormat file;
    DcmDataset* ds = file.getDataset();
    char uid[100];
    ds->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    // Each call makes a new instance UID, so two slices never share one, and the seed bytes differ
    // from run to run even though the pixels don't.
    ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    ds->putAndInsertString(DCM_Modality, "CT");
    ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds->putAndInsertString(DCM_ImagePositionPatient, QByteArray("0\\0\\" + QByteArray::number(z)).constData());
    // Rows run along x and columns along y, so the normal is the z axis and the z of the position
    // is directly the distance along it. SliceLocation repeats the same number.
    ds->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    ds->putAndInsertString(DCM_SliceLocation, QByteArray::number(z).constData());
    ds->putAndInsertString(DCM_InstanceNumber, QByteArray::number(instance).constData());
    ds->putAndInsertString(DCM_PixelSpacing, "0.5\\0.5");
    ds->putAndInsertString(DCM_SliceThickness, "1");
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds->putAndInsertUint16(DCM_Rows, Uint16(n));
    ds->putAndInsertUint16(DCM_Columns, Uint16(n));
    ds->putAndInsertUint16(DCM_BitsAllocated, Uint16(nBits));
    ds->putAndInsertUint16(DCM_BitsStored, Uint16(nBits == 32 ? 32 : 12));
    ds->putAndInsertUint16(DCM_HighBit, Uint16(nBits == 32 ? 31 : 11));
    ds->putAndInsertUint16(DCM_PixelRepresentation, bSigned ? 1 : 0);
    // Single-frame slices carry no frame count at all; only multi-frame files have the element.
    if (nFrames > 1)
        ds->putAndInsertString(DCM_NumberOfFrames, QByteArray::number(nFrames).constData());
    // One buffer holds all frames back to back: n = 4 with 5 frames gives 80 samples. The pattern
    // runs on across frame borders, so frames differ from each other.
    std::vector<Uint32> values(size_t(n * n * nFrames));
    // The mask keeps the base value in 0 to 4095. Instance 1 starts at 101; signed, that becomes
    // 101 - 2048 = -1947, which the unsigned arithmetic stores as its two's complement pattern
    // 0xFFFFF865. With nAdd 100000 it becomes 98053, above the signed 16-bit limit of 32767.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = Uint32((i * 37 + size_t(instance) * 101) & 0xFFF) + nAdd - (bSigned ? 2048u : 0u);
    if (nBits == 32) {
        // The length here counts bytes, 64 for a 4 x 4 slice, while the 16-bit branch passes a
        // count of samples, 16 for the same slice.
        ds->putAndInsertUint8Array(DCM_PixelData, reinterpret_cast<const Uint8*>(values.data()),
                                   unsigned(values.size() * 4));
    } else {
        // Narrowing keeps the low 16 bits. The 16-bit calls below use no offset and unsigned
        // samples, so their values stay within 4095 and nothing is cut.
        std::vector<Uint16> pixels(values.begin(), values.end());
        ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), unsigned(pixels.size()));
    }
    // The file name depends on the instance number alone, so a later call with the same number
    // replaces the file. That is harmless because the bytes have been returned by then.
    const QString path = scratch + QStringLiteral("/slice%1.dcm").arg(instance);
    file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit);
    return seeds::readFile(path);
}

void dicomSeriesSeeds(const QString& scratch)
{
    QDir().mkpath(scratch);
    // Out of order on purpose: the reader sorts them.
    seeds::writeJoined("dicomseries", "three-slices", {slice(scratch, 4, 2.0, 3), slice(scratch, 4, 0.0, 1), slice(scratch, 4, 1.0, 2)});
    // A slice of 32-bit samples among 16-bit ones: on their scale, and beyond it.
    seeds::writeJoined("dicomseries", "deeper-slice", {slice(scratch, 4, 0.0, 1), slice(scratch, 4, 1.0, 2, 32), slice(scratch, 4, 2.0, 3)});
    // The middle slice holds values from 100000 to 104095, which no 16-bit sample can represent,
    // between neighbours that end at 4095.
    seeds::writeJoined("dicomseries", "deeper-slice-beyond",
                       {slice(scratch, 4, 0.0, 1), slice(scratch, 4, 1.0, 2, 32, 100000), slice(scratch, 4, 2.0, 3)});
    // Every slice of signed 32-bit samples: values a 16-bit scale holds, and values beyond it.
    seeds::writeJoined("dicomseries", "deep-signed-series",
                       {slice(scratch, 4, 0.0, 1, 32, 0, true), slice(scratch, 4, 1.0, 2, 32, 0, true),
                        slice(scratch, 4, 2.0, 3, 32, 0, true)});
    // Offset and sign shift together give values from 97952 to 102047 in every slice.
    seeds::writeJoined("dicomseries", "deep-signed-series-beyond",
                       {slice(scratch, 4, 0.0, 1, 32, 100000, true), slice(scratch, 4, 1.0, 2, 32, 100000, true),
                        slice(scratch, 4, 2.0, 3, 32, 100000, true)});
    // A multi-frame file of signed 32-bit samples alone: values a 16-bit scale holds, and values
    // beyond it; also for the single-file DICOM target.
    for (const quint32 nAdd : {0u, 100000u}) {
        // Instance 4 at a single position, with five frames of 4 x 4 samples in one file.
        const QByteArray frames = slice(scratch, 4, 0.0, 4, 32, nAdd, true, 5);
        const char* name = nAdd == 0 ? "deep-signed-frames" : "deep-signed-frames-beyond";
        seeds::writeJoined("dicomseries", name, {frames});
        fuzzinput::writeFile(target("dicom", (QByteArray(name) + ".dcm").constData()), frames);
    }
    // The generator's CT series, a small one.
    hxacqgen::CTSeriesSpec spec;
    spec.nSize = 6;
    spec.nSlices = 3;
    const QString ct = scratch + QStringLiteral("/ct");
    // The series is joined only if the generator reports a positive result. Listing by name fixes
    // the order in which the files are joined.
    if (hxacqgen::writeCTSeries(ct, spec) > 0) {
        QList<QByteArray> files;
        for (const QString& name : QDir(ct).entryList({QStringLiteral("*.dcm")}, QDir::Files, QDir::Name))
            files << seeds::readFile(ct + QLatin1Char('/') + name);
        seeds::writeJoined("dicomseries", "generated-ct", files);
    }
}

} // namespace

namespace seeds {

// Creates the scratch folder first, since the steps below put their working files under it; the
// DICOM slices get a subfolder of their own.
void pluginSeeds(const QString& scratch)
{
    QDir().mkpath(scratch);
    unmixingSeeds(scratch);
    wellPlateSeed(scratch);
    keyFrameSeed();
    volumeScriptSeeds();
    rawVolumeSeeds();
    dicomSeriesSeeds(scratch + QStringLiteral("/dicom"));
}

} // namespace seeds
