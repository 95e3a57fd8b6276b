// Mesh files: the surface mesh text, binary and ASCII STL, the DXF polyface mesh (read and
// written), VRML 2.0 (written) and the mesh elements of analysis-result XML files. Every reader reads and checks all of its data before it
// replaces the mesh, so a refused file leaves the former mesh in place; a file above a reader's
// size limit throws the int -1, which the load commands of the data windows catch.

#include "hxcore/scene3d/C3DMesh.h"

#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxcore/scene3d/WordReader_p.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QtEndian>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// The limits are tested before the mesh is touched. The text reader tests the vertex count as soon
// as it is read, ahead of any allocation; ASCII STL has no count, so its reader compares the
// number of facet lines once the whole text has been walked.
constexpr unsigned long kTextVertexLimit = 200000;
constexpr int kDxfVertexLimit = 200000;
constexpr quint32 kStlTriangleLimit = 500000;
constexpr int kAsciiStlLineLength = 1023;
constexpr int kStlHeaderSize = 80;
// Twelve 4-byte floats (normal and three corners) and a 2-byte attribute word: 48 + 2 = 50. With
// the 80 header bytes and the 4-byte count, a file of n facets takes 84 + 50 n bytes.
constexpr int kStlFacetSize = 50;
const char* const kDxfLayer = "MainObject";
// Shorter than the header field; export2STL fills the rest with zero bytes. A longer text would be
// cut at 80 bytes.
const char* const kStlHeader = "This file is a 3d mesh created by Helvix Application Header end end endend";
// The colour of loaded meshes, since the formats read here are not searched for one.
const DiffColor kGrey{0.6f, 0.6f, 0.6f};

// Clears the mesh's displayed flag for the life of the object and sets it back on every exit,
// the size-limit exception included.
class HiddenWhileLoading {
public:
    // The flag is read in the initialiser list, before show(false) changes it, so a mesh that was
    // already hidden stays hidden afterwards.
    explicit HiddenWhileLoading(C3DObject* pObject)
        : m_pObject(pObject)
        , m_bDisplayed(pObject->isDisplayed())
    {
        m_pObject->show(false);
    }
    ~HiddenWhileLoading() { m_pObject->show(m_bDisplayed); }
    // A copy would set the flag back a second time, possibly while the load is still running.
    HiddenWhileLoading(const HiddenWhileLoading&) = delete;
    HiddenWhileLoading& operator=(const HiddenWhileLoading&) = delete;

private:
    // Borrowed, not owned: the object must outlive this guard. The loaders pass the mesh itself.
    C3DObject* m_pObject;
    bool m_bDisplayed;
};

// A null path gives an empty name, so callers can build a QFile or a log text from it before they
// test the path.
QString fileNameOf(const char* pszPath)
{
    return pszPath ? QFile::decodeName(pszPath) : QString();
}

// False only when the path is null or the file does not open, and oData is then unchanged. An
// empty file answers true with no bytes, so callers that care about it test for that themselves.
bool readWholeFile(const char* pszPath, QByteArray& oData)
{
    QFile file(fileNameOf(pszPath));
    if (!pszPath || !file.open(QIODevice::ReadOnly))
        return false;
    oData = file.readAll();
    return true;
}

// Opening truncates, so the former contents are gone even if the write then fails.
bool writeWholeFile(const char* pszPath, const QByteArray& oData)
{
    QFile file(fileNameOf(pszPath));
    if (!pszPath || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // write may only buffer the bytes. The file is closed first and its error state asked
    // afterwards, because a full disk can show up as late as the flush that close performs.
    const bool bWritten = file.write(oData) == oData.size();
    file.close();
    return bWritten && file.error() == QFileDevice::NoError;
}

// Messages of the writers and readers that go to the standard output, not to the log.
void printLine(const QByteArray& oText)
{
    std::fputs(oText.constData(), stdout);
    std::fputc('\n', stdout);
    // Flushed at once so that the line appears in order even when the output goes to a pipe or a
    // file.
    std::fflush(stdout);
}

using hxscene::WordReader;

// A binary STL coordinate is 0 or a normal finite float.
bool isStlCoordinate(float fValue)
{
    // Subnormal, infinite and not-a-number values are refused: 1e-40 is below the smallest normal
    // float and fails, while 0 and -0 pass.
    const int nClass = std::fpclassify(fValue);
    return nClass == FP_ZERO || nClass == FP_NORMAL;
}

// The simplified DXF text read at fixed widths from a position.
class DxfCursor {
public:
    // Keeps a reference to the text, not a copy, so the text must outlive the cursor. It must also
    // be simplified (single spaces between words), because the fixed widths count on exactly one
    // separator.
    DxfCursor(const QByteArray& oText, int nPosition)
        : m_oText(oText)
        , m_nPosition(nPosition)
    {
    }
    // All or nothing: when fewer than nCount characters remain, neither the position nor oOut
    // changes.
    bool take(int nCount, QByteArray& oOut)
    {
        if (m_nPosition + nCount > m_oText.size())
            return false;
        oOut = m_oText.mid(m_nPosition, nCount);
        m_nPosition += nCount;
        return true;
    }
    bool skip() { return take(1, m_oSkipped); }
    // At least one character, then up to the next space.
    bool token(QByteArray& oOut)
    {
        if (m_nPosition >= m_oText.size())
            return false;
        // The search starts one character on, so a token that begins on a separator takes it along
        // instead of coming out empty. In "VERTEX 8 MainObject 10", after "VERTEX" and " 8" the
        // cursor stands on a space; the token is " MainObject" and the cursor stops on the space
        // before "10".
        int nEnd = m_oText.indexOf(' ', m_nPosition + 1);
        if (nEnd < 0)
            nEnd = m_oText.size();
        oOut = m_oText.mid(m_nPosition, nEnd - m_nPosition);
        m_nPosition = nEnd;
        return true;
    }
    // A separator, a two-character group code, a separator and a token.
    bool codeAndToken(int& nCode, QByteArray& oValue)
    {
        // In " 10 1.50 20" the first space is skipped, "10" is the code, the next space is skipped
        // and "1.50" is the value; the cursor is left on the space before "20", ready for the next
        // pair.
        QByteArray oCode;
        if (!skip() || !take(2, oCode) || !skip() || !token(oValue))
            return false;
        // A code that is no number reads as 0, which matches none of the codes the callers expect.
        nCode = oCode.trimmed().toInt();
        return true;
    }

private:
    // Refers to the caller's text.
    const QByteArray& m_oText;
    int m_nPosition;
    QByteArray m_oSkipped;
};

// The three vertices of one simplified "facet ... endfacet" block: after each "vertex" the three
// numbers that follow it (text that is no number reads as 0). False when a "vertex" is missing.
bool readAsciiStlFacet(const QByteArray& oBlock, float* pVertex)
{
    int nFrom = 6;
    for (int v = 0; v < 3; ++v) {
        const int nFound = oBlock.indexOf("vertex", nFrom);
        if (nFound < 0)
            return false;
        // The next search starts right after this word and not after its numbers. In "vertex 1 2
        // vertex 4 5 6" the missing third number reads the word "vertex" as 0, yet the second
        // vertex is still found.
        nFrom = nFound + 6;
        int nPosition = nFrom;
        for (int c = 0; c < 3; ++c) {
            while (nPosition < oBlock.size() && oBlock.at(nPosition) == ' ')
                ++nPosition;
            int nSpace = oBlock.indexOf(' ', nPosition);
            // The last number of the block has no space behind it and runs to the end. Past the
            // end the piece is empty and reads as 0.
            if (nSpace < 0)
                nSpace = oBlock.size();
            pVertex[3 * v + c] = oBlock.mid(nPosition, nSpace - nPosition).toFloat();
            nPosition = nSpace;
        }
    }
    return true;
}

// Text that is no number reads as 0 rather than refusing the file.
double dxfNumber(const QByteArray& oText)
{
    return oText.trimmed().toDouble();
}

} // namespace

// The last step of every reader: from here on the former mesh is gone, so all checks must be done
// before the call. The two vectors are swapped in without copying, and the caller must not use
// their contents afterwards.
void C3DMesh::installLoadedMesh(std::vector<float>& vecVertices, std::vector<triangle>& vecTriangles,
                                bool bRemoveZeroNormals)
{
    clearMeshData();
    m_vecVertices.swap(vecVertices);
    m_nVertexCount = static_cast<unsigned long>(m_vecVertices.size() / 3);
    S3DMeshFaceSet faceSet;
    faceSet.oColor = kGrey;
    faceSet.vecTriangles.swap(vecTriangles);
    // The face set must be in the list before the normals are computed, because a vertex normal is
    // the mean over the triangles that use the vertex.
    m_lstFaceSets.append(faceSet);
    computeNormals();
    // Dropping a vertex also drops the triangles that use it, which changes the normals of their
    // other corners and can turn one of those to zero. Hence the normals are computed again after
    // each removal until none is zero. A vertex that no triangle uses has a zero sum and goes too,
    // so vertex numbers may differ from those in the file.
    while (bRemoveZeroNormals && m_nZeroNormals != 0) {
        try {
            removeZeroNormals();
        } catch (const std::runtime_error&) {
            // When the counts disagree the removal is given up and the load goes on with the mesh
            // as it stands.
            break;
        }
        computeNormals();
    }
    // The primitives hold vertex indices, so they are built only after the removal has settled the
    // numbering; the box likewise covers just the vertices that remain.
    createMesh(m_lstFaceSets.first());
    computeBBox();
    m_bChanged = true;
}

// ---- Surface mesh text -------------------------------------------------------------------------

bool C3DMesh::export2ASCII(const char* pszPath)
{
    QMutexLocker lock(&m_oMutex);
    QByteArray oText;
    // A mesh without vertices writes an empty file and still answers true; loadFromASCII refuses
    // such a file because it finds no vertex count.
    if (m_nVertexCount != 0) {
        oText += QByteArray::number(qulonglong(m_nVertexCount)) + '\n';
        for (unsigned long v = 0; v < m_nVertexCount; ++v)
            oText += QString::asprintf("%8.6f %8.6f %8.6f\n", double(m_vecVertices[3 * v]),
                                       double(m_vecVertices[3 * v + 1]), double(m_vecVertices[3 * v + 2]))
                         .toLatin1();
        // The triangles of all face sets go into one list under one total. The division into sets
        // and their colours is not written, so reading the file back gives a single grey set.
        size_t nTriangles = 0;
        for (const S3DMeshFaceSet& faceSet : qAsConst(m_lstFaceSets))
            nTriangles += faceSet.vecTriangles.size();
        oText += QByteArray::number(qulonglong(nTriangles)) + '\n';
        for (const S3DMeshFaceSet& faceSet : qAsConst(m_lstFaceSets))
            for (const triangle& t : faceSet.vecTriangles)
                oText += QByteArray::number(t.v0) + ' ' + QByteArray::number(t.v1) + ' ' + QByteArray::number(t.v2) + '\n';
    }
    if (!writeWholeFile(pszPath, oText)) {
        printLine(QByteArray("cannot open file for ASCII export, the file name is: ") + pszPath);
        return false;
    }
    return true;
}

bool C3DMesh::loadFromASCII(const char* pszPath)
{
    QMutexLocker lock(&m_oMutex);
    // Declared after the lock and therefore destroyed before it: the displayed flag is set back
    // while the mutex is still held, on a refusal and on the thrown -1 as well.
    HiddenWhileLoading hidden(this);
    QByteArray oData;
    if (!readWholeFile(pszPath, oData)) {
        postLogEntry(QStringLiteral("Unable to read the mesh file: ") + fileNameOf(pszPath), 3);
        return false;
    }
    // Anything after the last triangle (a sequence's registration matrices) is not read.
    WordReader reader(oData);
    long long nVertices = 0;
    if (!reader.readLong(nVertices) || nVertices <= 0)
        return false;
    // Tested before the reserve below, so a huge count in the file cannot ask for memory: at most
    // 600000 floats are reserved.
    if (static_cast<unsigned long long>(nVertices) > kTextVertexLimit)
        throw -1;
    std::vector<float> vecVertices;
    vecVertices.reserve(static_cast<size_t>(3 * nVertices));
    for (long long v = 0; v < nVertices; ++v) {
        double x = 0.0, y = 0.0, z = 0.0;
        if (!reader.readDouble(x) || !reader.readDouble(y) || !reader.readDouble(z)) {
            postLogEntry(QStringLiteral("There is not enough data in the mesh file to continue."), 3);
            return false;
        }
        vecVertices.insert(vecVertices.end(), {float(x), float(y), float(z)});
    }
    long long nTriangles = 0;
    if (!reader.readLong(nTriangles) || nTriangles <= 0)
        return false;
    std::vector<triangle> vecTriangles;
    // The triangle count has no limit of its own, so nothing is reserved for it; the list grows
    // with the triangles actually read, and a count that is too high ends in the refusal below.
    for (long long t = 0; t < nTriangles; ++t) {
        long long a = 0, b = 0, c = 0;
        if (!reader.readLong(a) || !reader.readLong(b) || !reader.readLong(c)) {
            printLine("not enough indices in the file");
            return false;
        }
        // Checked while the numbers are still signed and 64 bits wide: converted first, -1 would
        // become 4294967295. With 8 vertices the indices 0 to 7 pass.
        if (a < 0 || b < 0 || c < 0 || a >= nVertices || b >= nVertices || c >= nVertices) {
            postLogEntry(QStringLiteral("Unexpected Data in the file"), 3);
            return false;
        }
        vecTriangles.push_back(triangle{uint32_t(a), uint32_t(b), uint32_t(c)});
    }
    installLoadedMesh(vecVertices, vecTriangles);
    return true;
}

// ---- STL ---------------------------------------------------------------------------------------

bool C3DMesh::export2STL(const char* pszPath)
{
    QMutexLocker lock(&m_oMutex);
    QByteArray oData;
    QDataStream out(&oData, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Without this QDataStream writes a float as 8 bytes, and the facets would no longer be 50
    // bytes long. The byte order above is needed as well, since the stream defaults to big-endian.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    QByteArray oHeader(kStlHeader);
    oHeader.resize(kStlHeaderSize);
    // resize leaves the added bytes undefined, so they are set to zero here.
    for (int i = int(qstrlen(kStlHeader)); i < kStlHeaderSize; ++i)
        oHeader[i] = '\0';
    // Written raw: streaming the byte array with the operator would put a length in front of it.
    out.writeRawData(oHeader.constData(), kStlHeaderSize);
    quint32 nCount = 0;
    for (const S3DMeshFaceSet& faceSet : qAsConst(m_lstFaceSets))
        nCount += quint32(faceSet.vecTriangles.size());
    out << nCount;
    for (const S3DMeshFaceSet& faceSet : qAsConst(m_lstFaceSets)) {
        for (const triangle& t : faceSet.vecTriangles) {
            // The facet normal is written as zero; loadFromSTL passes over it and has the normals
            // computed from the corners.
            out << 0.0f << 0.0f << 0.0f;
            // Corners are written out by value, so a vertex shared by several triangles is
            // repeated for each. A cube of 8 vertices and 12 triangles comes back from the file
            // with 36 vertices.
            for (uint32_t v : {t.v0, t.v1, t.v2})
                out << m_vecVertices[3 * v] << m_vecVertices[3 * v + 1] << m_vecVertices[3 * v + 2];
            out << quint16(0);
        }
    }
    if (!writeWholeFile(pszPath, oData)) {
        printLine(QByteArray("cannot open file for STL export, the file name is: ") + pszPath);
        return false;
    }
    return true;
}

bool C3DMesh::loadFromSTL(const char* pszPath)
{
    QByteArray oData;
    if (!readWholeFile(pszPath, oData)) {
        postLogEntry(QStringLiteral("Unable to read the mesh file: ") + fileNameOf(pszPath), 3);
        return false;
    }
    if (oData.isEmpty()) {
        postLogEntry(QStringLiteral("There is no contents in the mesh file ") + fileNameOf(pszPath), 3);
        return false;
    }
    // The lock is not taken here, because the overload takes the same mutex and a QMutex is not
    // recursive by default.
    return loadFromSTL(oData, false);
}

bool C3DMesh::loadFromSTL(const QByteArray& oData, bool bIsFromDbFileReader)
{
    Q_UNUSED(bIsFromDbFileReader)
    QMutexLocker lock(&m_oMutex);
    HiddenWhileLoading hidden(this);
    // Binary when whole facets follow the header (the length is 84 plus a multiple of 50); the
    // counted facets are read, and facets after them are not. Anything else is read as text.
    // A cut-off binary file (fewer facets than counted) is refused and the mesh kept, unless it
    // is a text file whose length happens to look binary.
    const bool bBinary = oData.size() >= 84 && (oData.size() - 84) % kStlFacetSize == 0;
    if (!bBinary)
        return readAsciiStl(oData);
    const auto* p = reinterpret_cast<const unsigned char*>(oData.constData() + kStlHeaderSize);
    // Put together byte by byte, so neither the alignment nor the byte order of the machine
    // matters: the bytes 2, 1, 0, 0 give 2 + 256 = 258.
    const quint32 nCount = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    // Computed in 64 bits, since a count of 100000000 already needs 5000000084 bytes. A file of
    // 184 bytes passes with a count of 2 (84 + 100) and is too short for a count of 3 (234).
    if (84 + qint64(kStlFacetSize) * qint64(nCount) > qint64(oData.size())) {
        if (oData.contains("facet"))
            return readAsciiStl(oData);
        if (nCount > kStlTriangleLimit)
            throw -1;
        postLogEntry(QStringLiteral("The STL file is shorter than its %1 facets.").arg(nCount), 3);
        return false;
    }
    if (nCount > kStlTriangleLimit)
        throw -1;
    // Facets are read straight from the bytes: twelve little-endian floats and an attribute word.
    const char* pFacet = oData.constData() + kStlHeaderSize + 4;
    std::vector<float> vecVertices;
    std::vector<triangle> vecTriangles;
    vecVertices.reserve(size_t(9) * nCount);
    vecTriangles.reserve(nCount);
    for (quint32 k = 0; k < nCount; ++k, pFacet += kStlFacetSize) {
        float aValues[12];
        // The facets start at 84, 134, 184 and so on, which are not all multiples of 4.
        // qFromLittleEndian reads from an unaligned address; a cast to a float pointer would not
        // be allowed to.
        for (int i = 0; i < 12; ++i)
            aValues[i] = qFromLittleEndian<float>(pFacet + 4 * i);
        // Values 0 to 2 are the stored normal, which is neither checked nor used.
        for (int i = 3; i < 12; ++i) {
            if (!isStlCoordinate(aValues[i])) {
                postLogEntry(QStringLiteral("Unexpected Data in the file"), 3);
                return false;
            }
        }
        vecVertices.insert(vecVertices.end(), aValues + 3, aValues + 12);
        // Equal corners are not merged: facet 2 always owns the vertices 6, 7 and 8. At the limit
        // of 500000 facets the largest index is 1499999.
        vecTriangles.push_back(triangle{3 * k, 3 * k + 1, 3 * k + 2});
    }
    installLoadedMesh(vecVertices, vecTriangles);
    return true;
}

bool C3DMesh::loadFromASCIISTL(const char* pszPath)
{
    QFile file(fileNameOf(pszPath));
    // Text mode turns a carriage return and line feed into a single line feed. Failing to open is
    // answered with false and no log entry.
    if (!pszPath || !file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Read before the mutex is taken, so drawing is not shut out while the disk is busy.
    const QByteArray oData = file.readAll();
    QMutexLocker lock(&m_oMutex);
    HiddenWhileLoading hidden(this);
    return readAsciiStl(oData);
}

bool C3DMesh::loadFromASCIISTL(const QByteArray& oData)
{
    QMutexLocker lock(&m_oMutex);
    HiddenWhileLoading hidden(this);
    return readAsciiStl(oData);
}

// The caller holds the mutex and hides the mesh. Lines are gathered until one holds "endfacet", so
// it does not matter how a facet is spread over lines.
bool C3DMesh::readAsciiStl(const QByteArray& oData)
{
    // Only "facet normal", "vertex" and "endfacet" are looked for; a facet counts once its
    // "endfacet" block gave three vertices, so the triangles and vertices stay in step.
    std::vector<float> vecVertices;
    std::vector<triangle> vecTriangles;
    unsigned long nFacetLines = 0;
    QByteArray oPending;
    for (const QByteArray& oWholeLine : oData.split('\n')) {
        // A line is read in pieces of at most 1023 characters.
        for (int nPiece = 0; nPiece == 0 || nPiece < oWholeLine.size(); nPiece += kAsciiStlLineLength) {
            const QByteArray oLine = oWholeLine.mid(nPiece, kAsciiStlLineLength);
            // The added space keeps the last number of one line apart from the first word of the
            // next; without it "0 0 1" and "vertex" would join into "1vertex". It is also put
            // between two pieces of one overlong line.
            oPending += oLine + ' ';
            if (oLine.contains("facet normal"))
                ++nFacetLines;
            if (!oLine.contains("endfacet"))
                continue;
            // Turns tabs, carriage returns and runs of blanks into single spaces;
            // readAsciiStlFacet looks for nothing but the space character.
            const QByteArray oBlock = oPending.simplified();
            // Cleared before the block is judged, so the text of a facet that is dropped cannot
            // run into the next one.
            oPending.clear();
            float aVertex[9] = {};
            if (!readAsciiStlFacet(oBlock, aVertex))
                continue;
            // Every number is kept as read, a subnormal one included; an infinite one (or a
            // written "inf" or "nan") would leave the mesh without a box or normals.
            for (float f : aVertex)
                if (!std::isfinite(f)) {
                    postLogEntry(QStringLiteral("Unexpected Data in the file"), 3);
                    return false;
                }
            // Numbered from the vertices kept so far and not from the facets met, so a dropped
            // facet leaves no gap: after two kept facets 18 floats are stored and the next facet
            // gets 6, 7 and 8.
            const uint32_t nFirst = uint32_t(vecVertices.size() / 3);
            vecVertices.insert(vecVertices.end(), aVertex, aVertex + 9);
            vecTriangles.push_back(triangle{nFirst, nFirst + 1, nFirst + 2});
        }
    }
    if (nFacetLines > kStlTriangleLimit)
        throw -1;
    if (vecTriangles.empty()) {
        postLogEntry(QStringLiteral("The STL file holds no complete facet."), 3);
        return false;
    }
    installLoadedMesh(vecVertices, vecTriangles);
    return true;
}

// ---- DXF polyface mesh ---------------------------------------------------------------------------

bool C3DMesh::export2DXF(const char* pszPath)
{
    QMutexLocker lock(&m_oMutex);
    QByteArray oText("0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n");
    // The pair 70 and 64 after POLYLINE is what loadFromDXF demands before it reads a file.
    oText += QByteArray("0\nPOLYLINE\n8\n") + kDxfLayer + "\n66\n1\n70\n64\n";
    if (m_nVertexCount == 0)
        printLine("no data in the mesh, num of pts: 0");
    for (unsigned long v = 0; v < m_nVertexCount; ++v) {
        oText += QByteArray("0\nVERTEX\n8\n") + kDxfLayer + '\n';
        // Two decimals are kept, so 1.236 is written as 1.24. The padding to seven characters is
        // harmless to the reader, which simplifies the text first.
        oText += QString::asprintf("10\n%-7.2f\n20\n%-7.2f\n30\n%-7.2f\n", double(m_vecVertices[3 * v]),
                                   double(m_vecVertices[3 * v + 1]), double(m_vecVertices[3 * v + 2]))
                     .toLatin1();
        // The reader tells the records apart by this value: 192 is a vertex, 128 a face.
        oText += "70\n192\n";
    }
    for (const S3DMeshFaceSet& faceSet : qAsConst(m_lstFaceSets)) {
        for (const triangle& t : faceSet.vecTriangles) {
            // A face record carries zero coordinates because the reader expects the codes 10, 20
            // and 30 in every record, whatever its kind.
            oText += QByteArray("0\nVERTEX\n8\n") + kDxfLayer + "\n10\n0\n20\n0\n30\n0\n70\n128\n";
            // DXF numbers the vertices from 1, so the triangle 0, 1, 2 is written as 1, 2, 3.
            oText += QString::asprintf("71\n%d\n72\n%d\n73\n%d\n", int(t.v0 + 1), int(t.v1 + 1), int(t.v2 + 1)).toLatin1();
        }
    }
    // The 0 before SEQEND also closes the last face record: the reader wants a 0 after each
    // record.
    oText += QByteArray("0\nSEQEND\n8\n") + kDxfLayer + "\n0\nENDSEC\n0\nEOF\n";
    if (!writeWholeFile(pszPath, oText)) {
        printLine(QByteArray("cannot open file for DXF export, the file name is: ") + pszPath);
        return false;
    }
    return true;
}

bool C3DMesh::loadFromDXF(const char* pszPath)
{
    QByteArray oData;
    if (!readWholeFile(pszPath, oData)) {
        postLogEntry(QStringLiteral("Unable to read the mesh file: ") + fileNameOf(pszPath), 3);
        return false;
    }
    if (oData.isEmpty())
        return false;
    return loadFromDXF(oData);
}

bool C3DMesh::loadFromDXF(const QByteArray& oData)
{
    QMutexLocker lock(&m_oMutex);
    HiddenWhileLoading hidden(this);
    // The whole text becomes one line of words with single spaces, the form that DxfCursor and the
    // offsets below depend on.
    const QByteArray oText = oData.simplified();
    const int nPolyline = oText.indexOf("POLYLINE");
    if (nPolyline < 0) {
        postLogEntry(QStringLiteral("This file does not contains a polyline object."), 3);
        return false;
    }
    const int nFirstVertex = oText.indexOf("VERTEX", nPolyline);
    // Only the part between POLYLINE and the first VERTEX is searched for the flag, so the 70 of a
    // vertex record is not taken for it. Without a VERTEX the length -1 takes the rest of the
    // text.
    const QByteArray oHead = oText.mid(nPolyline, nFirstVertex < 0 ? -1 : nFirstVertex - nPolyline).simplified();
    const int nFlag = oHead.indexOf("70");
    // Three characters on from "70" skips the code and its space: "70 64" gives "64".
    if (nFlag < 0 || oHead.mid(nFlag + 3, 2) != "64") {
        postLogEntry(QStringLiteral("This file does not contains a polyfacemesh object."), 3);
        return false;
    }
    // Vertex and face records are both named VERTEX, so this count, and the limit with it, covers
    // the two together.
    const int nRecords = oText.count("VERTEX");
    if (nRecords > kDxfVertexLimit)
        throw -1;
    const int nStart = oText.indexOf("VERTEX");
    if (nRecords == 0 || nStart < 0) {
        postLogEntry(QStringLiteral("File Open Error."), 3);
        return false;
    }
    auto unexpected = []() {
        postLogEntry(QStringLiteral("Unexpected Data in the file"), 3);
        return false;
    };
    DxfCursor cursor(oText, nStart);
    std::vector<float> vecVertices;
    // Kept wide and signed, and compared with the vertex count only after the last record, so a
    // face may name a vertex that comes later in the file.
    std::vector<long long> vecIndices;
    for (int r = 0; r < nRecords; ++r) {
        QByteArray oWord, oValue, oLayer;
        if (!cursor.take(6, oWord) || !oWord.contains("VERTEX") || !cursor.take(2, oValue)
            || oValue.trimmed().toInt() != 8 || !cursor.token(oLayer))
            return unexpected();
        double aXyz[3] = {};
        const int aCodes[3] = {10, 20, 30};
        for (int c = 0; c < 3; ++c) {
            int nCode = 0;
            if (!cursor.codeAndToken(nCode, oValue) || nCode != aCodes[c])
                return unexpected();
            aXyz[c] = dxfNumber(oValue);
        }
        QByteArray oCode, oFlag;
        // The flag is taken as exactly three characters, which fits the two accepted values 192
        // and 128.
        if (!cursor.skip() || !cursor.take(2, oCode) || !cursor.skip() || !cursor.take(3, oFlag)
            || oCode.trimmed().toInt() != 70)
            return unexpected();
        const int nRecordFlag = oFlag.trimmed().toInt();
        if (nRecordFlag == 192) {
            vecVertices.insert(vecVertices.end(), {float(aXyz[0]), float(aXyz[1]), float(aXyz[2])});
        } else if (nRecordFlag == 128) {
            const int aFaceCodes[3] = {71, 72, 73};
            for (int c = 0; c < 3; ++c) {
                int nCode = 0;
                if (!cursor.codeAndToken(nCode, oValue) || nCode != aFaceCodes[c]) {
                    postLogEntry(QStringLiteral("No sufficient data in the fileto continue"), 3);
                    return false;
                }
                // From 1-based to 0-based. Text that is no number reads as 0 and becomes -1, which
                // the range check after the loop refuses, as it does for any number below 1.
                vecIndices.push_back(oValue.trimmed().toLongLong() - 1);
            }
        } else {
            return unexpected();
        }
        // Takes "0 " with its trailing space, which leaves the cursor on the V of the next VERTEX.
        // A face with a fourth corner has the code 74 here and refuses the file.
        if (!cursor.skip() || !cursor.take(2, oValue) || oValue.trimmed().toInt() != 0)
            return unexpected();
    }
    // Face records name their vertices from 1; an index outside the vertex records is refused.
    std::vector<triangle> vecTriangles;
    const long long nVertices = static_cast<long long>(vecVertices.size() / 3);
    for (size_t i = 0; i + 2 < vecIndices.size(); i += 3) {
        for (size_t k = i; k < i + 3; ++k)
            if (vecIndices[k] < 0 || vecIndices[k] >= nVertices)
                return unexpected();
        vecTriangles.push_back(triangle{uint32_t(vecIndices[i]), uint32_t(vecIndices[i + 1]), uint32_t(vecIndices[i + 2])});
    }
    installLoadedMesh(vecVertices, vecTriangles);
    return true;
}

// ---- VRML 2.0 ------------------------------------------------------------------------------------

bool C3DMesh::export2VRML(const char* pszPath)
{
    QMutexLocker lock(&m_oMutex);
    QByteArray oText("#VRML V2.0 utf8\n\n");
    oText += "DEF Mesh1-ROOT Transform {\n  translation 0 0 0\n  children [\n    Shape {\n"
             "      appearance Appearance {\n        material Material { \n";
    // A fixed grey material: the colours of the face sets and the opacity of the mesh are not
    // written.
    oText += QString::asprintf("%s %f %f %f\n", "          diffuseColor ", 0.75, 0.75, 0.75).toLatin1();
    oText += QString::asprintf("%s %f %f %f\n", "          specularColor ", 0.25, 0.25, 0.25).toLatin1();
    oText += "          shininess 0.0\n          transparency 0.0\n          }\n        } \n";
    oText += "      geometry DEF Mesh1-FACES IndexedFaceSet {\n        ccw TRUE\n        solid FALSE\n";
    oText += "coord DEF Mesh1-COORD Coordinate { point [\n";
    if (m_nVertexCount == 0)
        printLine("no data in the mesh, num of pts: 0");
    for (unsigned long v = 0; v < m_nVertexCount; ++v)
        oText += QString::asprintf(v + 1 < m_nVertexCount ? "\t%6.3f %6.3f %6.3f,\n" : "\t%6.3f %6.3f %6.3f\n",
                                   double(m_vecVertices[3 * v]), double(m_vecVertices[3 * v + 1]),
                                   double(m_vecVertices[3 * v + 2]))
                     .toLatin1();
    oText += "]      }\n";
    // Without a face set the index list is left out and only the points are written.
    if (!m_lstFaceSets.isEmpty()) {
        oText += "        coordIndex [\n";
        // All face sets share the one point list, so their indices are written unchanged from 0;
        // the -1 ends each face.
        for (const S3DMeshFaceSet& faceSet : qAsConst(m_lstFaceSets))
            for (const triangle& t : faceSet.vecTriangles)
                oText += QString::asprintf("%d, %d, %d, -1,\n", int(t.v0), int(t.v1), int(t.v2)).toLatin1();
        oText += "]\n";
    }
    oText += "      }\n    }\n  ]\n}\n";
    oText += "\t  DEF LIGHT0 PointLight {\n\t\tlocation 1000 1000 1000\n\t\tintensity 0.3\n"
             "\t\tcolor 1.0 1.0 1.0\n\t\ton TRUE\n\t\t}\n";
    if (!writeWholeFile(pszPath, oText)) {
        printLine(QByteArray("cannot open file for VMRL export, the file name is: ") + pszPath);
        return false;
    }
    return true;
}

// ---- Analysis-result XML -----------------------------------------------------------------------

bool C3DMesh::export2XML(CPLResultXMLWrapper* pWrapper)
{
    if (!pWrapper)
        return false;
    QMutexLocker lock(&m_oMutex);
    // Counted in advance, because the total is an attribute of the opening tag that precedes the
    // triangles.
    unsigned long nTriangles = 0;
    for (const S3DMeshFaceSet& faceSet : qAsConst(m_lstFaceSets))
        nTriangles += static_cast<unsigned long>(faceSet.vecTriangles.size());
    pWrapper->writeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Data"));
    const QString strVertexData = QStringLiteral("HX3.0.SLA.Mesh.Vertex.Data");
    pWrapper->writeOpenTag(strVertexData, QStringLiteral("No.of.Vertices"), m_nVertexCount);
    QStringList lstNames = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    for (unsigned long v = 0; v < m_nVertexCount; ++v) {
        QStringList lstValues;
        for (unsigned long k = 0; k < 3; ++k)
            lstValues << CPLResultXMLWrapper::numberText(double(m_vecVertices[3 * v + k]));
        pWrapper->writeAtomTag(QStringLiteral("HX3.0.SLA.Mesh.Vertex"), lstNames, lstValues);
    }
    pWrapper->closeOpenTag(strVertexData);
    const QString strTriangleData = QStringLiteral("HX3.0.SLA.Triangle.Data");
    pWrapper->writeOpenTag(strTriangleData, QStringLiteral("No.of.Triangles"), nTriangles);
    lstNames = QStringList{QStringLiteral("Vertex1"), QStringLiteral("Vertex2"), QStringLiteral("Vertex3")};
    for (const S3DMeshFaceSet& faceSet : qAsConst(m_lstFaceSets)) {
        for (const triangle& t : faceSet.vecTriangles) {
            QStringList lstValues = {QString::number(t.v0), QString::number(t.v1), QString::number(t.v2)};
            pWrapper->writeAtomTag(QStringLiteral("HX3.0.SLA.Triangle.Data.Triangle"), lstNames, lstValues);
        }
    }
    pWrapper->closeOpenTag(strTriangleData);
    // Tags are closed in the reverse order of opening; the element the caller opened stays open
    // for it to close.
    pWrapper->closeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Data"));
    return false;
}

bool C3DMesh::loadFromXML(CPLResultXMLWrapper* pWrapper)
{
    if (!pWrapper)
        return false;
    QMutexLocker lock(&m_oMutex);
    HiddenWhileLoading hidden(this);
    unsigned int nVertices = 0;
    // A file without the vertex or triangle element is refused like a short one; a count of 0
    // reads no element, so a mesh saved empty loads empty.
    if (!pWrapper->getVertexCount(&nVertices)) {
        printLine("not enough data in the file");
        return false;
    }
    std::vector<float> vecVertices;
    // The count comes from the file: memory grows with the elements actually read.
    vecVertices.reserve(3 * size_t(std::min(nVertices, 1u << 16)));
    for (unsigned int v = 0; v < nVertices; ++v) {
        double x = 0.0, y = 0.0, z = 0.0;
        if (!pWrapper->getvertexValues(&x, &y, &z, v == 0 ? 0 : 1)) {
            printLine("not enough data in the file");
            return false;
        }
        // The number in the message counts from 0. Infinite coordinates are kept too, but without
        // an entry.
        if (std::isnan(x) || std::isnan(y) || std::isnan(z))
            postLogEntry(QStringLiteral("C3DMesh: %1th vertex coordinates are invalid.").arg(v), 2);
        vecVertices.insert(vecVertices.end(), {float(x), float(y), float(z)});
    }
    unsigned int nTriangles = 0;
    if (!pWrapper->getTriangleCount(&nTriangles)) {
        printLine("not enough indices in the file");
        return false;
    }
    std::vector<triangle> vecTriangles;
    // The reservation is capped at 65536 triangles, so a wrong count in the file costs little;
    // longer lists grow as they are read.
    vecTriangles.reserve(std::min(nTriangles, 1u << 16));
    for (unsigned int t = 0; t < nTriangles; ++t) {
        int a = 0, b = 0, c = 0;
        if (!pWrapper->getTriangleVertices(&a, &b, &c, t == 0 ? 0 : 1)) {
            printLine("not enough indices in the file");
            return false;
        }
        // The signed 64-bit copy keeps the comparisons below signed: against the unsigned count an
        // int would be converted first, and a large count would not fit into an int.
        const long long n = nVertices;
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            postLogEntry(QStringLiteral("Unexpected Data in the file"), 3);
            return false;
        }
        vecTriangles.push_back(triangle{uint32_t(a), uint32_t(b), uint32_t(c)});
    }
    // Zero normals stay, so the vertices keep the count and numbering they have in the file; the
    // other readers here let them be removed.
    installLoadedMesh(vecVertices, vecTriangles, false);
    return true;
}
