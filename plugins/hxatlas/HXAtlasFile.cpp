/*
 * Builds the XML text that describes a fitted skin, and settles where an atlas file may be placed
 * and which reader an organ file takes. The functions keep no state and touch no file contents:
 * the document is returned as bytes and a refused name as an empty string, so writing and
 * reporting are left to the caller. atlasPath relies on atlasFileName for the final name and then
 * checks it.
 */
#include "HXAtlasFile.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxformats/common/PLPlatform.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>

namespace hxatlas {

QByteArray implicitMeshDocument(const QString& strSkinPath, const std::vector<double>& vAdjust,
                                const std::vector<double>& vCoeffs, const C3DMesh& oMesh)
{
    QDomDocument oDoc(QStringLiteral("HX3D.Organ.Atlas.Data"));
    QDomElement oRoot = oDoc.createElement(QStringLiteral("organ_atlas_mesh"));
    // Coefficients keep 16 significant digits, while vertices are narrowed to float and 6 digits:
    // 12.3456789 is written as 12.3457.
    const auto number = [](double d) { return QString::number(d, 'g', 16); };
    const auto single = [](double d) { return QString::number(double(float(d)), 'g', 6); };

    QDomElement oSet = oDoc.createElement(QStringLiteral("organ_set"));
    oSet.setAttribute(QStringLiteral("name"), strSkinPath);
    oRoot.appendChild(oSet);

    QDomElement oAdjust = oDoc.createElement(QStringLiteral("adjustment_vector"));
    const char* const apszAxes[3] = {"x", "y", "z"};
    // Missing components are written as 0 and extra ones ignored: a vector holding only 1.5 gives
    // x=1.5, y=0, z=0.
    for (int i = 0; i < 3; ++i)
        oAdjust.setAttribute(QLatin1String(apszAxes[i]), number(size_t(i) < vAdjust.size() ? vAdjust[size_t(i)] : 0.0));
    oRoot.appendChild(oAdjust);

    QDomElement oCoeffs = oDoc.createElement(QStringLiteral("polynomial_coefficients"));
    for (size_t i = 0; i < vCoeffs.size(); ++i) {
        QDomElement e = oDoc.createElement(QStringLiteral("coefficient"));
        // Indices in the document count from 1, so 84 coefficients run from 1 to 84.
        e.setAttribute(QStringLiteral("index"), QString::number(i + 1));
        e.setAttribute(QStringLiteral("value"), number(vCoeffs[i]));
        oCoeffs.appendChild(e);
    }
    oRoot.appendChild(oCoeffs);

    QDomElement oVertices = oDoc.createElement(QStringLiteral("mesh_vertices"));
    for (unsigned long v = 0; v < oMesh.getNumOfVertices(); ++v) {
        double x = 0.0, y = 0.0, z = 0.0;
        oMesh.getVertex(v, x, y, z);
        QDomElement e = oDoc.createElement(QStringLiteral("vertices"));
        e.setAttribute(QStringLiteral("index"), QString::number(v + 1));
        e.setAttribute(QStringLiteral("x"), single(x));
        e.setAttribute(QStringLiteral("y"), single(y));
        e.setAttribute(QStringLiteral("z"), single(z));
        oVertices.appendChild(e);
    }
    oRoot.appendChild(oVertices);

    QDomElement oTriangles = oDoc.createElement(QStringLiteral("mesh_trangles"));
    for (unsigned long t = 0; t < oMesh.getNumOfTriangles(); ++t) {
        unsigned int a = 0, b = 0, c = 0;
        oMesh.getTriangle(t, a, b, c);
        QDomElement e = oDoc.createElement(QStringLiteral("trangles"));
        e.setAttribute(QStringLiteral("index"), QString::number(t + 1));
        // Corner numbers are written just as getTriangle returns them, without the + 1 applied to
        // the index attributes.
        e.setAttribute(QStringLiteral("tr.a"), QString::number(a));
        e.setAttribute(QStringLiteral("tr.b"), QString::number(b));
        e.setAttribute(QStringLiteral("tr.c"), QString::number(c));
        oTriangles.appendChild(e);
    }
    oRoot.appendChild(oTriangles);
    oDoc.appendChild(oRoot);
    // The declaration is put in front by hand because the DOM holds none; toUtf8 keeps the bytes
    // true to the encoding it names.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + oDoc.toString(1).toUtf8()
           + QByteArrayLiteral("\n");
}

QString atlasFileName(const QString& strTyped)
{
    // "  Mouse A " becomes "mouse a.atlas", so names differing only in case share one file.
    return strTyped.trimmed().toLower() + QStringLiteral(".atlas");
}

QString atlasPath(const QString& strOrgansFolder, const QString& strTyped)
{
    // Tested before the suffix is added, since a blank name would otherwise turn into the
    // non-empty ".atlas".
    if (strTyped.trimmed().isEmpty())
        return QString();
    const QString strName = atlasFileName(strTyped);
    if (!hxformats::isSafePathComponent(strName))
        return QString();
    const QString strPath = strOrgansFolder + QLatin1Char('/') + strName;
    // The joined path is checked as well as the bare name; failing either test gives the same
    // empty result.
    if (!hxformats::isPathInside(strPath, strOrgansFolder))
        return QString();
    return strPath;
}

int meshReaderOf(const QString& strPath)
{
    // Only the part after the last dot counts: "skin.v2.iv" gives 1, while "skin.IV" and a name
    // without a suffix give 0.
    const QString strSuffix = QFileInfo(strPath).suffix();
    if (strSuffix == QLatin1String("iv"))
        return 1;
    if (strSuffix == QLatin1String("dxf"))
        return 2;
    return 0;
}

} // namespace hxatlas
