#pragma once
/// \brief Reads and writes Open Inventor 2.1 ASCII files for the 3D scene (`CPLIVParser`).
///
/// ivRead turns a file's text into a tree of scene nodes (C3DSceneNode.h): separators,
/// Coordinate3 vertices, IndexedFaceSet triangles, Material diffuse colours, MatrixTransform
/// matrices, ShapeHints and Info texts; some forty further Inventor keywords are stepped over.
/// It is a line-oriented word scanner, not a general Inventor parser: no instancing (DEF names
/// are ignored, USE adds nothing), ASCII only. Problems go to the activity log. Lines of any
/// length are read whole, and the nesting and node tables grow as needed, so every scene this
/// system writes reads back; only the point and face limits (800,000 each) bound a file, and
/// reaching one refuses the file. ivWrite writes a tree back. No state survives a call, so
/// one object may serve any thread.

#include "hxcore_export.h"

#include <QString>

#include <cstdio>

class C3DSceneNode;
class C3DSeparatorNode;

class HXCORE_EXPORT CPLIVParser {
public:
    CPLIVParser() = default;
    virtual ~CPLIVParser() = default;

    /// The root separator of the file held in \a strText, owned by the caller (deleteNodes(),
    /// then delete); null for a bad header, a file without a separator or one above the point
    /// or face limit. \a strFileName names the separators ("<file>:<base name>") and Info texts.
    /// \a pbOverLimit, when given, tells whether the file was refused for the point or face limit.
    C3DSeparatorNode* ivRead(const QString& strFileName, const QString& strText, bool* pbOverLimit = nullptr);
    /// Writes the children of \a pNode to \a pFile, with the file header and the outer separator
    /// when \a bTop. True when everything was written (the stream reports no error).
    bool ivWrite(FILE* pFile, C3DSceneNode* pNode, bool bTop);
    /// The item number of an upper-case keyword, -1 for any other word.
    static int getEnumIVItemFromString(const QString& strWord);
    /// Surrounds the character at *pPosition of the NUL-terminated text of length *pLength in
    /// a buffer of \a nSize bytes with one blank on each side; 0 when done, 1 (nothing changed)
    /// when there is no room or the position is outside the text.
    static int padCharacter(int* pPosition, int* pLength, char* pBuffer, int nSize);
};
