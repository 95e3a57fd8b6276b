#pragma once
/// \brief Generated DICOM fixtures for the DICOM layer's tests.
///
/// `FixtureExporter` lays out a dataset file through the writer's operations exactly as the dataset
/// exporter does (overlay groups, image description, padded frames, records element), reading and
/// setting the writer's protected state the way a derived exporter does. `RecordsView` finds the
/// records element through the reader's raw operations as the dataset importer does, and
/// `rewriteRecords` rewrites it in place with the importer's rule. `writeDcmtkImage` makes files of
/// other writers through DCMTK.

#include "hxdicom/reader/CDicomReader.h"
#include "hxdicom/writer/CDicomWriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace fixtures {

/// Section title of an image kind (0..12), as the overlay labels spell it.
QByteArray kindLabel(int kind);
/// Overlay group of an image kind: 0x6000 plus 2 x kind written in decimal, read as hexadecimal.
quint16 kindGroup(int kind);

struct Image {
    int kind = 0;
    int width = 0;
    int height = 0;
    std::vector<unsigned short> pixels; ///< width x height, row-major

    static Image make(int kind, int width, int height);
    unsigned short at(int row, int column) const { return pixels[size_t(row) * size_t(width) + size_t(column)]; }
};

class FixtureExporter : public CDicomWriter {
public:
    explicit FixtureExporter(const QString& file) : CDicomWriter(file, false, 0, 0) {}

    /// Writes a whole dataset file; the images are given in ascending kind. Labels can be written in
    /// capital letters. Returns the first failing status, 0 when all went well.
    int writeDataset(const QList<Image>& images, const QByteArray& clickInfo, const QByteArray& analyzed,
                     bool capitalLabels = false);

    unsigned short rows() const { return m_nRows; }
    unsigned short columns() const { return m_nColumns; }
};

/// Positions of the records element found through the reader, as the importer finds them.
struct RecordsView {
    qint64 element = 0;   ///< E
    qint64 delimiter = 0; ///< D
    qint64 fileSize = 0;  ///< S
    QByteArray clickInfo; ///< E + 12 .. D
    QByteArray analyzed;  ///< D + 4 .. S

    /// 0 when found; otherwise the reader's status, 29 (file shorter than its pixel data) or 71.
    int load(CDicomReader& reader);
};

/// Reads image \a kind from frame \a frame of an own dataset file through the reader's raw
/// operations; false when the kind's label is not found in its group.
bool readOwnImage(CDicomReader& reader, int kind, int frame, Image& out);

/// The importer's in-place rewrite of the records element (pixel description re-written, records
/// padded with blanks to at least the old size). Fails the running test when an element is not where
/// it is expected.
void rewriteRecords(const QString& file, CDicomReader& reader, const RecordsView& view, const QByteArray& clickInfo,
                    const QByteArray& analyzed);

enum class Encoding { ExplicitLittle, ImplicitLittle, ExplicitBig };

struct DcmtkImage {
    int rows = 4;
    int columns = 3;
    int frames = 1;          ///< NumberOfFrames is written only when above 1
    int bitsAllocated = 16;
    int bitsStored = 16;
    int pixelRepresentation = 0;
    QByteArray versionName;  ///< kept through the save when given
    bool rle = false;        ///< RLE-compressed pixel data
    bool sequence = false;   ///< a nested sequence of undefined length before the image description
    Encoding encoding = Encoding::ExplicitLittle;
    bool datasetOnly = false; ///< no preamble and no meta information
    std::vector<unsigned short> values; ///< rows x columns x frames stored values (low bits used)
};

/// Silences DCMTK's console logging: the own layout's tolerated quirks (tags out of order, odd
/// lengths) and the damaged fixtures would otherwise print a line per element.
void quietDcmtk();

/// Writes a DICOM file through DCMTK; fails the running test on error.
void writeDcmtkImage(const QString& path, const DcmtkImage& image);

} // namespace fixtures
