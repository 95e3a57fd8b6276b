#pragma once
// Rules shared by the 3D tool operations of the data windows.

#include <QString>

namespace Window3D {

/// Sets flag m of the four and clears the others; a mode outside 0 to 3 leaves them.
void setModeFlags(bool* pFlags[4], int nMode);
/// "Original" in any case: the sequence's own volume and reconstructed sources.
bool isOriginal(const QString& strName);
/// A name that is not "Original" and holds "SourceVoxels": a volume node of that name.
bool isVoxelsName(const QString& strName);
/// A name that is not "Original" and holds "SourceSurface": a node of source-surface meshes.
bool isSurfaceName(const QString& strName);

} // namespace Window3D
