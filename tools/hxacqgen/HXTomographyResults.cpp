/*
 * Turns a list of source voxels into a small saved result whose contents can be worked out by
 * hand. One function builds a flat, even layer of voxels; the other derives a square surface from
 * the voxels' extent, streams the mesh, photon densities, voxels and key figures through one XML
 * writer, and then registers the file in the index of its kind. The order matters: the index is
 * touched only after the result file has closed without error, so a failed result leaves no new
 * entry pointing at it.
 */
#include "HXTomographyResults.h"

#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxformats/records/PLSettingsFileWrapper.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace hxacqgen {

std::vector<SavedResultVoxel> uniformLayer(int nSide, float fStep, float fValue)
{
    // x runs fastest, so voxel (x, y) lies at index y * nSide + x: with nSide 3 and fStep 2, index
    // 5 is the point (4, 2, 0). A side of 0 or less gives an empty vector, which the writer below
    // refuses.
    std::vector<SavedResultVoxel> vec;
    for (int y = 0; y < nSide; ++y)
        for (int x = 0; x < nSide; ++x)
            vec.push_back(SavedResultVoxel{float(x) * fStep, float(y) * fStep, 0.0f, fValue});
    return vec;
}

bool writeSavedTomographyResult(const QString& strSequenceFolder, const QString& strSequenceID,
                                const SavedTomographyResult& o)
{
    // The bounds below start from front(), so an empty list has to stop here. The kind becomes
    // part of folder, tag and index names, hence only these two spellings pass, case included.
    if (o.vecVoxels.empty() || (o.strKind != QLatin1String("BTOM") && o.strKind != QLatin1String("QTOM")))
        return false;
    const QString strXml = strSequenceFolder + QStringLiteral("/XML");
    const QString strResults = o.strKind + QStringLiteral("Results");
    if (!QDir().mkpath(strXml + QLatin1Char('/') + strResults))
        return false;
    const bool bBTOM = o.strKind == QLatin1String("BTOM");
    const QString p = QStringLiteral("HX3.0.") + o.strKind;

    // The surface: a square around the voxels.
    float x0 = o.vecVoxels.front().x, x1 = x0, y0 = o.vecVoxels.front().y, y1 = y0;
    for (const SavedResultVoxel& v : o.vecVoxels) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    const float h = o.fVoxelSize / 2.0f;
    // Half a voxel is added on every side so that the surface covers the outer voxels whole:
    // centres from 0 to 4 with a voxel size of 2 give corners at -1 and 5. The surface stays at z
    // = 0 whatever z the voxels have.
    const float afVertices[12] = {x0 - h, y0 - h, 0, x1 + h, y0 - h, 0, x1 + h, y1 + h, 0, x0 - h, y1 + h, 0};
    // Both triangles share the diagonal 0-2 and run counter-clockwise seen from +z.
    const unsigned int anTriangles[6] = {0, 1, 2, 0, 2, 3};
    C3DMesh oMesh{QString()};
    if (!oMesh.loadData(afVertices, 4, anTriangles, 2, DiffColor{0.6f, 0.6f, 0.6f}))
        return false;

    CPLResultXMLWrapper oWriter;
    const QString strPath = strXml + QLatin1Char('/') + strResults + QLatin1Char('/') + o.strFile;
    if (!oWriter.createXMLFile(strPath, QStringLiteral("1.0")))
        return false;
    oWriter.writeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
    oMesh.export2XML(&oWriter);
    oWriter.closeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
    oWriter.writeOpenTag(p + QStringLiteral(".Data"));
    oWriter.writeOpenTag(p + QStringLiteral(".SequenceID"));
    oWriter.writeAtomTag(p + QStringLiteral(".SequenceID.Name"), QStringLiteral("SequenceID"), strSequenceID);
    oWriter.closeOpenTag(p + QStringLiteral(".SequenceID"));
    // A BTOM file lists wavelengths here, a QTOM file image sources. The count of 1 has to agree
    // with the single "620" entry and with the total in each density block.
    const QString strNames = bBTOM ? QStringLiteral(".Wavelengths") : QStringLiteral(".Imagesource");
    oWriter.writeOpenTag(p + strNames, QStringLiteral("Count"), 1);
    oWriter.writeAtomTag(p + (bBTOM ? QStringLiteral(".Wavelength.Name") : QStringLiteral(".Imagesource.Name")),
                         bBTOM ? QStringLiteral("Wavelength") : QStringLiteral("ImgSources"), QStringLiteral("620"));
    oWriter.closeOpenTag(p + strNames);
    const QString strCount = bBTOM ? QStringLiteral("Total.WaveLengths") : QStringLiteral("Total.ImageSource");
    // Both maps get the values 1 to 4, one per vertex, so simulated and measured densities agree
    // exactly. The "4" in lstValues, the end of the loop and the vertex count given to loadData
    // must change together.
    for (const char* pszSet : {".Simulated.Photon.Density", ".Measured.Photon.Density"}) {
        QStringList lstNames{QStringLiteral("Total.Vertices"), strCount};
        QStringList lstValues{QStringLiteral("4"), QStringLiteral("1")};
        oWriter.writeOpenTag(p + QLatin1String(pszSet) + QStringLiteral(".Data"), lstNames, lstValues);
        for (int i = 1; i <= 4; ++i)
            oWriter.writeAtomTag(p + QLatin1String(pszSet) + QStringLiteral(".Value"), QStringLiteral("Photon.Density"),
                                 QString::number(i));
        oWriter.closeOpenTag(p + QLatin1String(pszSet) + QStringLiteral(".Data"));
    }
    {
        QStringList lstNames{QStringLiteral("Total.Voxels"), QStringLiteral("Voxel.Size")};
        // QString::number writes a period in any locale and six significant digits by default, so
        // 0.1f widened to double still appears as 0.1.
        QStringList lstValues{QString::number(o.vecVoxels.size()), QString::number(double(o.fVoxelSize))};
        oWriter.writeOpenTag(p + QStringLiteral(".Volume.Data"), lstNames, lstValues);
        for (const SavedResultVoxel& v : o.vecVoxels) {
            QStringList lstN{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("Intensity")};
            QStringList lstV{QString::number(double(v.x)), QString::number(double(v.y)), QString::number(double(v.z)),
                             QString::number(double(v.intensity))};
            oWriter.writeAtomTag(p + QStringLiteral(".Volume.Voxel"), lstN, lstV);
        }
        oWriter.closeOpenTag(p + QStringLiteral(".Volume.Data"));
    }
    const QStringList lstKeys{QStringLiteral("Final voxel size (mm)"),
                              bBTOM ? QStringLiteral("Starting vsize (best)") : QStringLiteral("Starting vsize"),
                              QStringLiteral("Reduced Chi2")};
    // Values pair with lstKeys by position, so both lists must keep the same length and order. The
    // starting size is twice the final one: 2 for a final size of 1.
    const QStringList lstValues{QString::number(double(o.fVoxelSize)), QString::number(double(o.fVoxelSize) * 2.0),
                                QString::number(o.dReducedChi2)};
    oWriter.writeOpenTag(p + QStringLiteral(".Results"), QStringLiteral("Count"), int(lstKeys.size()));
    for (int i = 0; i < lstKeys.size(); ++i) {
        QStringList lstN{QStringLiteral("Key"), QStringLiteral("Value")};
        QStringList lstV{lstKeys[i], lstValues[i]};
        oWriter.writeAtomTag(QStringLiteral("HX.3.0.") + o.strKind + QStringLiteral(".Results"), lstN, lstV);
    }
    oWriter.closeOpenTag(p + QStringLiteral(".Results"));
    oWriter.closeOpenTag(p + QStringLiteral(".Data"));
    oWriter.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
    if (!oWriter.close())
        return false;

    CPLSettingsFileWrapper oIndex;
    oIndex.setSectionNameTag(o.strKind);
    oIndex.setAutoMenuNameTag(o.strKind + QLatin1Char('_'));
    oIndex.setMenuNameTag(QStringLiteral("MenuName"));
    oIndex.setFileNameTag(QStringLiteral("FileName"));
    const QString strIndex = strXml + QLatin1Char('/') + o.strKind + QStringLiteral(".txt");
    oIndex.setSettingsFileName(strIndex);
    // An existing index is loaded before the section is added, so that its earlier entries are
    // held when it is saved. If loading fails the call stops and the file is not saved over.
    if (QFileInfo::exists(strIndex) && oIndex.load() != 0)
        return false;
    // The entry holds the path relative to the "XML" folder, for instance "BTOMResults/a.xml".
    if (oIndex.addSection(o.strKind, o.strName, strResults + QLatin1Char('/') + o.strFile) != 0)
        return false;
    return oIndex.save() == 0;
}

} // namespace hxacqgen
