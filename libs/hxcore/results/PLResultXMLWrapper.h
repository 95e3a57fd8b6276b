#pragma once
/// \brief The analysis-result XML container (`CPLResultXMLWrapper`): writes and reads the XML
/// files in which the analysis palettes keep their results.
///
/// One container serves one file: created with `createXMLFile` and written, or loaded with
/// `loadXMLFile` and read. Every file has the same frame: the XML declaration, a DOCTYPE naming the
/// root ("HX3.0.Analysis.Data", or "HX.Analysis.Data" in the older form), and the root element
/// with "Date.Time" and "Version"; inside it each tag stands on a line of its own, indented by
/// four blanks per level, and all data lies in attribute values (ordered by name, numbers written
/// with six significant digits, the decimal point always "."). The element vocabulary inside the
/// root belongs to the callers.
///
/// Writing goes through a save file: the file on disk is replaced only when the caller has closed
/// the root element and every byte was written; otherwise the old file stays as it was and the
/// failure is logged. `close()` (or destruction) decides and reports that.
///
/// Reading keeps a cursor, the current element: path lookups search from the root and leave the
/// cursor on the element they read, walking lookups move from it. Element names compare without
/// regard to case, attribute names exactly. A lookup returns true when it found its element;
/// single outputs are written only then, lists are appended to.

#include "hxcore_export.h"
#include "hxformats/xml/PLXMLReader.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CPLXMLWriter;
class QSaveFile;

class HXCORE_EXPORT CPLResultXMLWrapper {
public:
    CPLResultXMLWrapper();
    virtual ~CPLResultXMLWrapper();

    CPLResultXMLWrapper(const CPLResultXMLWrapper&) = delete;
    CPLResultXMLWrapper& operator=(const CPLResultXMLWrapper&) = delete;

    // ---- Writing ---------------------------------------------------------------------------------
    /// Starts the file at \a strPath with the declaration, the DOCTYPE and the opening root tag
    /// (version \a strVersion; the older form with \a bOlderForm). False when the file cannot be
    /// opened for writing; later writes then reach no file.
    virtual bool createXMLFile(const QString& strPath, const QString& strVersion, bool bOlderForm = false);
    void writeOpenTag(const QString& strTag);
    void writeOpenTag(const QString& strTag, const QString& strName, const QString& strValue);
    void writeOpenTag(const QString& strTag, const QString& strName, int nValue);
    void writeOpenTag(const QString& strTag, const QString& strName, unsigned long nValue);
    void writeOpenTag(const QString& strTag, const QString& strName, float fValue);
    void writeOpenTag(const QString& strTag, const QString& strName, double dValue);
    /// One attribute per name with the value at the same position; a value list shorter than the
    /// names writes nothing (and is logged).
    void writeOpenTag(const QString& strTag, QStringList& lstNames, QStringList& lstValues);
    /// One attribute per name; nothing at all when the lengths differ.
    void writeOpenTag(const QString& strTag, QStringList& lstNames, std::vector<int>& vecValues);
    void writeOpenTag(const QString& strTag, QStringList& lstNames, std::vector<float>& vecValues);
    void writeOpenTag(const QString& strTag, QStringList& lstNames, std::vector<unsigned long>& vecValues);
    void closeOpenTag(const QString& strTag);
    void writeAtomTag(const QString& strTag, const QString& strName, const QString& strValue);
    void writeAtomTag(const QString& strTag, const QString& strName, int nValue);
    void writeAtomTag(const QString& strTag, const QString& strName, float fValue);
    void writeAtomTag(const QString& strTag, const QString& strName, double dValue);
    void writeAtomTag(const QString& strTag, QStringList& lstNames, QStringList& lstValues);
    /// An empty element whose single attribute \a strName holds the hexadecimal text of the
    /// \a nCount values (8 characters per value, each byte least significant first as two
    /// upper-case digits): the same bytes as writeAtomTag with that text, encoded straight into
    /// the file.
    void writeHexAtomTag(const QString& strTag, const QString& strName, const float* pValues, std::size_t nCount);
    void writeHexAtomTag(const QString& strTag, const QString& strName, const unsigned int* pValues, std::size_t nCount);
    /// Ends the written file: commits it when the root element was closed and nothing failed,
    /// otherwise keeps the old file and logs the path. True when the new file is on disk. Later
    /// calls return the first result.
    bool close();

    /// The text of a number as the files hold it: six significant digits, "." as decimal point.
    static QString numberText(double dValue);

    // ---- Reading ---------------------------------------------------------------------------------
    /// Reads and parses the file; false when it cannot be opened or is not well-formed XML.
    virtual bool loadXMLFile(const QString& strPath);
    /// The root's "Version"; "1.0" when absent or empty, or before a file was loaded.
    virtual QString getVersion();

    bool Read1stTagKeyValues(const QString& strTag, const QString& strName, QString& strValue);
    bool Read1stTagKeyValues(const QString& strTag, const QString& strName, int& nValue);
    bool Read1stTagKeyValues(const QString& strTag, const QString& strName, float& fValue);
    bool Read1stTagKeyValues(const QString& strTag, const QString& strName, double& dValue);
    bool Read1stTagKeyValues(const QString& strTag, QStringList& lstNames, QStringList& lstValues);
    /// The i-th value at position i; a vector shorter than the names fails and stays untouched.
    bool Read1stTagKeyValues(const QString& strTag, QStringList& lstNames, std::vector<int>& vecValues);
    bool Read1stTagKeyValues(const QString& strTag, QStringList& lstNames, std::vector<float>& vecValues);

    bool Read2ndTagKeyValues(const QString& strTag1, const QString& strTag2, const QString& strName, QString& strValue);
    bool Read2ndTagKeyValues(const QString& strTag1, const QString& strTag2, const QString& strName, int& nValue);
    bool Read2ndTagKeyValues(const QString& strTag1, const QString& strTag2, const QString& strName, float& fValue);
    bool Read2ndTagKeyValues(const QString& strTag1, const QString& strTag2, const QString& strName, double& dValue);
    bool Read2ndTagKeyValues(const QString& strTag1, const QString& strTag2, QStringList& lstNames,
                             QStringList& lstValues);
    bool Read2ndTagKeyValues(const QString& strTag1, const QString& strTag2, QStringList& lstNames,
                             std::vector<int>& vecValues);
    bool Read2ndTagKeyValues(const QString& strTag1, const QString& strTag2, QStringList& lstNames,
                             std::vector<float>& vecValues);

    /// The \a nIndex-th child (from 0) of the first tag-2 child of the first tag-1 root child,
    /// when it is named tag 3.
    bool Read3rdTagKeyValues(const QString& strTag1, const QString& strTag2, const QString& strTag3,
                             const QString& strName, QString& strValue, int nIndex);
    bool Read3rdTagKeyValues(const QString& strTag1, const QString& strTag2, const QString& strTag3,
                             const QString& strName, float& fValue, int nIndex);
    bool Read3rdTagKeyValues(const QString& strTag1, const QString& strTag2, const QString& strTag3,
                             QStringList& lstNames, QStringList& lstValues, int nIndex);

    bool ReadNextKeyValues(const QString& strCurrentTag, const QString& strNextTag, const QString& strName,
                           QString& strValue);
    bool ReadCurrentKeyValues(const QString& strCurrentTag, const QString& strChildTag, const QString& strName,
                              QString& strValue);
    bool ReadCurrentKeyValues(const QString& strChildTag, const QString& strName, QString& strValue);
    /// \a nStep 0 enters the current element's first child, a positive step moves to its next
    /// sibling (one sibling whatever the value), a negative step fails without moving.
    bool ReadCurrentKeyValues(int nStep, const QString& strTag, const QString& strName, QString& strValue);
    bool ReadCurrentKeyValues(int nStep, const QString& strTag, const QString& strName, float& fValue);
    /// The same step, the value as the reader holds it: a long hexadecimal value the reader kept
    /// in the file's text (CPLXMLReader::setLongHexValues) is not copied.
    bool ReadCurrentKeyText(int nStep, const QString& strTag, const QString& strName, CPLAttributeText& oText);
    bool ReadCurrentKeyValues(int nStep, const QString& strTag, QStringList& lstNames, QStringList& lstValues);
    bool ReadCurrentKeyValues(int nStep, const QString& strTag, QStringList& lstNames, std::vector<int>& vecValues);
    bool ReadCurrentName_Properity(int nStep, QString& strName, QString& strAttribute, int& nValue);
    bool ReadCurrentName_Properity(int nStep, QString& strName, QString& strAttribute, QString& strValue);
    bool ReadCurrentName_Properity(int nStep, QString& strName, QStringList& lstNames, QStringList& lstValues);

    bool getVertexCount(unsigned int* pnCount);
    bool getTriangleCount(unsigned int* pnCount);
    bool getvertexValues(double* pdX, double* pdY, double* pdZ, int nStep);
    bool getTriangleVertices(int* pnFirst, int* pnSecond, int* pnThird, int nStep);
    /// \a nStep 0 enters the first child; every other value moves to the next sibling.
    bool getVolumeData(QString strVoxelTag, double& dX, double& dY, double& dZ, double& dIntensity, int nStep);

    /// The parsed document and its cursor; solvers read their own parameter elements through it.
    CPLXMLReader m_oReader;
    /// The writer, null until `createXMLFile`; solvers write their own parameter elements with it.
    CPLXMLWriter* m_pWriter = nullptr;

private:
    class BufferedDevice;

    bool writeTag(const QString& strTag, const QList<QPair<QString, QString>>& lstAttributes, bool bOpen);
    bool writeTag(const QString& strTag, const QString* const* ppNames, const QString* const* ppValues, int nCount,
                  bool bOpen);
    bool canWrite();
    void writeHexWords(const QString& strTag, const QString& strName, const void* pWords, std::size_t nCount);
    QDomElement step(int nStep);
    bool findRootChild(const QString& strTag, QDomElement& oFound);
    bool findChild(QDomElement oParent, const QString& strTag, QDomElement& oFound);
    /// The mesh element under the loaded file's first root child; false when there is none.
    bool findMeshData(QDomElement& oMesh);
    bool findSecond(const QString& strTag1, const QString& strTag2, QDomElement& oFound);
    bool findThird(const QString& strTag1, const QString& strTag2, const QString& strTag3, int nIndex,
                   QDomElement& oFound);
    QString attribute(const QDomElement& oElement, const QString& strName);
    /// The count in the attribute \a strName of \a oElement into \a pnCount; false, the count
    /// untouched, when the attribute is missing or holds no number.
    bool countOf(const QDomElement& oElement, const QString& strName, unsigned int* pnCount);
    void appendValues(const QDomElement& oElement, const QStringList& lstNames, QStringList& lstValues);

    std::unique_ptr<QSaveFile> m_pFile;
    std::unique_ptr<BufferedDevice> m_pDevice;
    QString m_strPath;
    QString m_strRootTag;
    QStringList m_lstOpenTags;
    bool m_bFileOpened = false;
    bool m_bRootClosed = false;
    bool m_bWriteFailed = false;
    bool m_bClosed = false;
    bool m_bCommitted = false;
    bool m_bLoaded = false;
};
