#pragma once
/// \brief The organ atlas file's rules: the implicit mesh document of the skin and the name and
/// place of the ".atlas" file in a sequence's "organs" folder.

#include <QByteArray>
#include <QString>

#include <vector>

class C3DMesh;

namespace hxatlas {

/// The entry and file name of the implicit mesh document.
inline const char* implicitMeshName()
{
    return "implicit_mesh.xml";
}

/// The "implicit_mesh.xml" document: the skin's path, the adjustment vector, the coefficients and
/// the tiled zero set (vertex and triangle lists), UTF-8 with its declaration line.
QByteArray implicitMeshDocument(const QString& strSkinPath, const std::vector<double>& vAdjust,
                                const std::vector<double>& vCoeffs, const C3DMesh& oMesh);

/// The atlas file's name for a typed name: trimmed, lower case, ".atlas" appended.
QString atlasFileName(const QString& strTyped);

/// The atlas file's path in \a strOrgansFolder for a typed name; empty when the name is empty or
/// would leave the folder (a path separator, "." or "..").
QString atlasPath(const QString& strOrgansFolder, const QString& strTyped);

/// The organ-file reader a path takes by its suffix (case-sensitive): 1 Open Inventor ("iv"),
/// 2 DXF ("dxf"), 0 STL (anything else).
int meshReaderOf(const QString& strPath);

} // namespace hxatlas
