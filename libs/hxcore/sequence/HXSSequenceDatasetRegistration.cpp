// Registration matrices of a sequence, appended to a text mesh file after the mesh and read back
// from it. The mesh part is verified before anything is changed; numbers use the C locale.

#include "hxcore/sequence/HXSSequenceDataset.h"

#include "hxtoolkit/log/CHXSLog.h"

#include <QByteArray>
#include <QFile>

#include <cstdlib>
#include <limits>

namespace {

/// Whitespace-separated numbers of a text mesh file, read in the C locale.
class TokenReader {
public:
    explicit TokenReader(const QByteArray& oText)
        : m_oText(oText)
    {
    }
    bool readInt(long long& nValue)
    {
        const QByteArray token = next();
        if (token.isEmpty())
            return false;
        bool bOk = false;
        nValue = token.toLongLong(&bOk);
        return bOk;
    }
    bool readReal(double& dValue)
    {
        const QByteArray token = next();
        if (token.isEmpty())
            return false;
        bool bOk = false;
        dValue = token.toDouble(&bOk); // QByteArray::toDouble is locale-independent
        return bOk;
    }

private:
    QByteArray next()
    {
        const int n = m_oText.size();
        while (m_nPos < n && isSpace(m_oText.at(m_nPos)))
            ++m_nPos;
        const int nStart = m_nPos;
        while (m_nPos < n && !isSpace(m_oText.at(m_nPos)))
            ++m_nPos;
        return m_oText.mid(nStart, m_nPos - nStart);
    }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

    const QByteArray& m_oText;
    int m_nPos = 0;
};

/// Reads past the mesh part (vertex count, vertices, triangle count, triangles). The counts are
/// only loop bounds: nothing is allocated from them, and a count larger than the file runs out of
/// numbers and fails.
bool skipMeshPart(TokenReader& reader, long long nFileSize)
{
    // Every number takes at least two bytes: a larger count cannot be in the file.
    long long nVertices = 0;
    if (!reader.readInt(nVertices) || nVertices < 1 || nVertices > nFileSize)
        return false;
    double dValue = 0.0;
    for (long long i = 0; i < nVertices * 3; ++i)
        if (!reader.readReal(dValue))
            return false;
    long long nTriangles = 0;
    if (!reader.readInt(nTriangles) || nTriangles < 1 || nTriangles > nFileSize)
        return false;
    long long nIndex = 0;
    for (long long i = 0; i < nTriangles * 3; ++i)
        if (!reader.readInt(nIndex))
            return false;
    return true;
}

void logMessage(const char* pszText)
{
    postLogEntry(QString::fromLatin1(pszText), 16);
}

} // namespace

bool CHXSSequenceDataset::loadRegistrationMatrices(const char* pszPath)
{
    return loadRegistrationMatrices(pszPath ? QFile::decodeName(pszPath) : QString());
}

bool CHXSSequenceDataset::saveRegistrationMatrices(const char* pszPath)
{
    return saveRegistrationMatrices(pszPath ? QFile::decodeName(pszPath) : QString());
}

bool CHXSSequenceDataset::loadRegistrationMatrices(const QString& strPath)
{
    QFile file(strPath);
    if (strPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        logMessage("Unable to open mesh file for reading registration matrices.");
        return false;
    }
    const QByteArray oText = file.readAll();
    file.close();
    TokenReader reader(oText);
    if (!skipMeshPart(reader, oText.size())) {
        logMessage("Invalid mesh file - unable to load registration matrices.");
        return false;
    }
    // The file's matrices replace the sequence's; a short line ends the reading and keeps the
    // matrices read before it.
    m_mapRegistration.clear();
    long long nCount = 0;
    if (!reader.readInt(nCount) || nCount <= 0)
        return true;
    for (long long i = 0; i < nCount; ++i) {
        long long nKey = 0;
        _SFMatrix oMatrix;
        bool bOk = reader.readInt(nKey) && nKey >= std::numeric_limits<int>::min()
                   && nKey <= std::numeric_limits<int>::max();
        for (int j = 0; bOk && j < 16; ++j) {
            double dValue = 0.0;
            bOk = reader.readReal(dValue);
            oMatrix.m[j] = static_cast<float>(dValue);
        }
        if (!bOk) {
            logMessage("There are not enough registration matrices in the mesh file, or it is corrupted.");
            return false;
        }
        m_mapRegistration.insert(static_cast<int>(nKey), oMatrix);
    }
    return true;
}

bool CHXSSequenceDataset::saveRegistrationMatrices(const QString& strPath)
{
    QFile file(strPath);
    if (strPath.isEmpty() || !file.open(QIODevice::ReadWrite)) {
        logMessage("Unable to open mesh file for saving registration matrices.");
        return false;
    }
    const QByteArray oText = file.readAll();
    TokenReader reader(oText);
    if (!skipMeshPart(reader, oText.size())) {
        logMessage("Invalid mesh file - unable to save registration matrices.");
        return false;
    }
    if (m_mapRegistration.isEmpty())
        return true;
    QByteArray oBlock = QString::asprintf("%d\n", m_mapRegistration.count()).toLatin1();
    for (auto it = m_mapRegistration.constBegin(); it != m_mapRegistration.constEnd(); ++it) {
        QString strLine = QString::asprintf("%d", it.key());
        for (float fValue : it.value().m)
            strLine += QString::asprintf(" %8.3f", double(fValue));
        oBlock += strLine.toLatin1() + '\n';
    }
    const qint64 nMeshLength = oText.size();
    if (!file.seek(nMeshLength) || file.write(oBlock) != oBlock.size() || !file.flush()) {
        // A partial block would make the file unreadable: cut it back to the mesh.
        file.resize(nMeshLength);
        logMessage("Invalid mesh file - unable to save registration matrices.");
        return false;
    }
    return true;
}
