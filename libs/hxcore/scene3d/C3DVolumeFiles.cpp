// The source-volume text file: a first line with the voxel count and size, then one line per
// voxel with its centre and intensity, numbers in the C locale separated by white space.

#include "hxcore/scene3d/C3DVolume.h"

#include "hxcore/scene3d/C3DSGNode.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>

namespace {

// The words of a text, read one after the other as numbers.
class NumberReader {
public:
    explicit NumberReader(const QByteArray& oText)
        : m_lstWords(oText.simplified().split(' '))
    {
        if (m_lstWords.size() == 1 && m_lstWords.first().isEmpty())
            m_lstWords.clear();
    }
    bool atEnd() const { return m_nNext >= m_lstWords.size(); }
    bool readFloat(float& fValue)
    {
        if (atEnd())
            return false;
        bool bOk = false;
        fValue = m_lstWords.at(m_nNext++).toFloat(&bOk);
        return bOk;
    }
    bool readInt(long long& nValue)
    {
        if (atEnd())
            return false;
        bool bOk = false;
        nValue = m_lstWords.at(m_nNext++).toLongLong(&bOk);
        return bOk;
    }

private:
    QList<QByteArray> m_lstWords;
    int m_nNext = 0;
};

} // namespace

bool C3DVolume::saveData(const char* pszPath)
{
    if (m_vecVoxels.empty() || !pszPath)
        return false;
    QByteArray oText = QString::asprintf("%zu %f\n", m_vecVoxels.size(), double(m_fVoxelSize)).toLatin1();
    for (const Voxel& v : m_vecVoxels)
        oText += QString::asprintf("%f  %f  %f  %e\n", double(v.x), double(v.y), double(v.z), double(v.intensity))
                     .toLatin1();
    QFile file(QFile::decodeName(pszPath));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::printf("Could note open file\n File:%s\n for saving source volume.\n", pszPath);
        std::fflush(stdout);
        return false;
    }
    const bool bWritten = file.write(oText) == oText.size();
    file.close();
    return bWritten && file.error() == QFileDevice::NoError;
}

bool C3DVolume::loadData(const char* pszPath)
{
    if (!pszPath)
        return false;
    QFile file(QFile::decodeName(pszPath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    NumberReader reader(file.readAll());
    file.close();
    long long nCount = 0;
    float fSize = 0.0f;
    if (!reader.readInt(nCount) || !reader.readFloat(fSize) || nCount < 1 || !(fSize > 0.0f))
        return false;
    std::vector<Voxel> vecVoxels;
    for (long long i = 0; i < nCount; ++i) {
        Voxel voxel;
        voxel.id = C3DSGNode::getObjectCount();
        if (!reader.readFloat(voxel.x) || !reader.readFloat(voxel.y) || !reader.readFloat(voxel.z))
            return false;
        // The last voxel may end without its intensity, which then reads as 0.
        if (!reader.atEnd() && !reader.readFloat(voxel.intensity))
            return false;
        vecVoxels.push_back(voxel);
    }
    if (!reader.atEnd())
        return false;
    clear();
    setVoxels(vecVoxels, fSize);
    setAllDefaultThreshold();
    return true;
}
