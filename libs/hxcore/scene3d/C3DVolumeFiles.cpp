// The source-volume text file (a first line with the voxel count and size, then one line per
// voxel with its centre and intensity, numbers in the C locale separated by white space), the
// voxel elements of analysis-result XML files, and the voxels appended to an Open Inventor text
// file.

#include "hxcore/scene3d/C3DVolume.h"

#include <QMutexLocker>

#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxcore/scene3d/C3DSGNode.h"
#include "hxcore/scene3d/WordReader_p.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

using hxscene::WordReader;

// Writes the layout loadData reads back: count and voxel size, then one line per voxel. Ids are
// not stored, so a reload assigns new ones. Centres and size keep six decimals, so 0.1234567 comes
// back as 0.123457, while intensities use exponent form and keep seven significant digits at any
// magnitude.
bool C3DVolume::saveData(const char* pszPath)
{
    if (m_vecVoxels.empty() || !pszPath)
        return false;
    QByteArray oText = QString::asprintf("%zu %f\n", m_vecVoxels.size(), double(m_fVoxelSize)).toLatin1();
    for (const Voxel& v : m_vecVoxels)
        oText += QString::asprintf("%f  %f  %f  %e\n", double(v.x), double(v.y), double(v.z), double(v.intensity))
                     .toLatin1();
    // Written whole or not at all: a failed write leaves the former file as it was.
    QSaveFile file(QFile::decodeName(pszPath));
    if (!file.open(QIODevice::WriteOnly)) {
        std::printf("Could note open file\n File:%s\n for saving source volume.\n", pszPath);
        std::fflush(stdout);
        return false;
    }
    // write() returns the bytes accepted, or -1 on error, so one comparison catches both a failure
    // and a short write.
    if (file.write(oText) != oText.size()) {
        file.cancelWriting();
        return false;
    }
    // Only commit() puts the new text in place of the former file, so its result is the result of
    // the whole save.
    return file.commit();
}

// Parses the whole file into a local vector and touches the volume only after the last check, so
// every failing return leaves the present voxels in place.
bool C3DVolume::loadData(const char* pszPath)
{
    if (!pszPath)
        return false;
    QFile file(QFile::decodeName(pszPath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    WordReader reader(file.readAll());
    file.close();
    long long nCount = 0;
    float fSize = 0.0f;
    // The size test is negated so that NaN is refused too: NaN > 0 is false, and so is -1 > 0. A
    // count of 0 is refused here, whereas loadFromXML takes it as an empty volume.
    if (!reader.readLong(nCount) || !reader.readFloat(fSize) || nCount < 1 || !(fSize > 0.0f))
        return false;
    std::vector<Voxel> vecVoxels;
    // The count is only a claim made by the file, so nothing is reserved from it and the vector
    // grows with the voxels really read.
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
    // Text left over means that count and data disagree: a header count of 2 followed by three
    // voxel lines is refused.
    if (!reader.atEnd())
        return false;
    installLoadedVoxels(vecVoxels, fSize);
    return true;
}

// Shared last step of both loaders. They parse before calling it, so m_oMutex is held only for the
// exchange, and render(), which merely tries that mutex, cannot draw a half-replaced set.
void C3DVolume::installLoadedVoxels(const std::vector<Voxel>& vecVoxels, float fVoxelSize)
{
    QMutexLocker lock(&m_oMutex);
    clear();
    setVoxelsUnlocked(vecVoxels, fVoxelSize);
    // From here on transferIntensityToOpacity starts its ramp at m_fThreshold instead of
    // m_fAttribMin.
    m_bThresholdTransfer = true;
    setAllDefaultThreshold(false);
}

// Takes count and size from the volume element and then reads that many voxel elements. As in
// loadData, the members change only once everything has been read.
bool C3DVolume::loadFromXML(CPLResultXMLWrapper* pWrapper, const QString& strAnalysis)
{
    if (!pWrapper)
        return false;
    const QString strData = QStringLiteral("HX3.0.") + strAnalysis + QStringLiteral(".Data");
    const QString strVolume = QStringLiteral("HX3.0.") + strAnalysis + QStringLiteral(".Volume.Data");
    const QString strVoxel = QStringLiteral("HX3.0.") + strAnalysis + QStringLiteral(".Volume.Voxel");
    QString strCount;
    QString strSize;
    // A missing attribute reads as 0; the second search leaves the volume element current.
    if (!pWrapper->Read2ndTagKeyValues(strData, strVolume, QStringLiteral("Total.Voxels"), strCount) ||
        !pWrapper->Read2ndTagKeyValues(strData, strVolume, QStringLiteral("Voxel.Size"), strSize))
        return false;
    // Empty or unreadable text converts to 0. For the count that means an empty volume, for the
    // size it fails the check below.
    const long long nCount = strCount.trimmed().toLongLong();
    const double dSize = strSize.trimmed().toDouble();
    if (nCount < 0 || !(dSize > 0.0))
        return false;
    std::vector<Voxel> vecVoxels;
    // The count comes from the file: memory grows with the elements actually read.
    vecVoxels.reserve(size_t(std::min<long long>(nCount, 1 << 16)));
    for (long long i = 0; i < nCount; ++i) {
        double x = 0.0, y = 0.0, z = 0.0, dIntensity = 0.0;
        // A failed read before nCount voxels are collected drops the whole load. The first voxel
        // is asked for with 0 as last argument, all later ones with 1.
        if (!pWrapper->getVolumeData(strVoxel, x, y, z, dIntensity, i == 0 ? 0 : 1))
            return false;
        Voxel voxel;
        voxel.id = C3DSGNode::getObjectCount();
        voxel.x = float(x);
        voxel.y = float(y);
        voxel.z = float(z);
        voxel.intensity = float(dIntensity);
        vecVoxels.push_back(voxel);
    }
    installLoadedVoxels(vecVoxels, float(dSize));
    return true;
}

bool C3DVolume::export2XML(CPLResultXMLWrapper*, const QString&)
{
    return false;
}

// Appends one Separator holding the voxels listed in m_vecSegmented, keeping whatever text the
// file already has. Style 0 gives cubes, 1 spheres and 2 a single point set.
bool C3DVolume::export2IV(const char* pszPath)
{
    if (m_vecSegmented.empty() || !pszPath)
        return false;
    QFile file(QFile::decodeName(pszPath));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The file is already open here, so another style returns true with no text added, though a
    // file that did not exist has been created.
    if (m_nVoxelStyle != 0 && m_nVoxelStyle != 1 && m_nVoxelStyle != 2)
        return true;
    QByteArray oText;
    auto add = [&oText](const QString& strText) { oText += strText.toLatin1(); };
    const double dSize = m_fVoxelSize;
    add(QStringLiteral("\nSeparator {"));
    if (m_nVoxelStyle == 2) {
        add(QStringLiteral("\n  DrawStyle {\n    pointSize 5\n  }\n  Coordinate3 {\n    point ["));
        for (int nIndex : m_vecSegmented) {
            const Voxel& v = m_vecVoxels[size_t(nIndex)];
            add(QString::asprintf("\n      %f %f %f", double(v.x), double(v.y), double(v.z)));
        }
        add(QStringLiteral("\n    ]\n  }\n  BaseColor {\n    rgb ["));
        // PER_VERTEX binding pairs colours with points by position in the list, so this loop must
        // walk m_vecSegmented in the same order as the one above.
        for (int nIndex : m_vecSegmented) {
            float rgb[3];
            transferIntensityToColor(m_vecVoxels[size_t(nIndex)].intensity, rgb);
            add(QString::asprintf("\n      %f %f %f", double(rgb[0]), double(rgb[1]), double(rgb[2])));
        }
        add(QStringLiteral("\n    ]\n  }\n  MaterialBinding {\n    value PER_VERTEX\n  }"));
        // A numPoints of -1 makes Open Inventor draw all coordinates from startIndex on.
        add(QString::asprintf("\n  PointSet {\n    startIndex %d\n    numPoints %d\n  }", 0, -1));
    } else {
        for (int nIndex : m_vecSegmented) {
            const Voxel& v = m_vecVoxels[size_t(nIndex)];
            float rgb[3];
            transferIntensityToColor(v.intensity, rgb);
            // Each voxel gets its own Separator because translations accumulate: without it,
            // voxels at x = 1 and x = 2 would appear at 1 and 3.
            add(QStringLiteral("\n  Separator {"));
            add(QString::asprintf("\n    Material {\n      diffuseColor %lf %lf %lf \n    }", double(rgb[0]),
                                  double(rgb[1]), double(rgb[2])));
            add(QString::asprintf("\n    Translation {\n      translation %lf %lf %lf \n    }", double(v.x),
                                  double(v.y), double(v.z)));
            // Both shapes span exactly one voxel, the cube by its edge and the sphere by its
            // diameter. The enlargement factors of renderVoxels are not applied.
            if (m_nVoxelStyle == 0)
                add(QString::asprintf("\n    Cube {\n      width %lf\n      height %lf\n      depth %lf\n    }", dSize,
                                      dSize, dSize));
            else
                add(QString::asprintf("\n    Sphere {\n      radius %lf\n    }", dSize / 2.0));
            add(QStringLiteral("\n  }"));
        }
    }
    add(QStringLiteral("\n}"));
    const bool bWritten = file.write(oText) == oText.size();
    // write() may only fill a buffer, so the flush done by close() can still fail. That is why
    // error() is asked afterwards.
    file.close();
    return bWritten && file.error() == QFileDevice::NoError;
}
