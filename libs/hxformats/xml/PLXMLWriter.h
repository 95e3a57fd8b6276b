#pragma once
/// \brief A streaming XML writer with escaping and an indentation of 4 blanks per open element.
///
/// The writer streams text onto an output device that its caller opened and keeps owning; the
/// device must outlive the writer. Tags stand one after another on a line unless autoNewLine is
/// set (setNewLineAfterTags()), in which case every tag ends its line and the next tag is indented
/// by the elements still open. Nothing is verified: the nesting of the file is the order of the
/// calls. Attributes are written in the ascending order of their names (an AttrMap is ordered).
///
/// Write errors are not reported by the tag operations; hasWriteError() tells afterwards whether
/// the stream failed, so that a caller writing through QSaveFile can refuse to commit.

#include "hxformats_export.h"

#include <QMap>
#include <QString>
#include <QTextStream>

#include <cstddef>
#include <vector>

class QIODevice;
class QTextCodec;

/// Attributes of one tag, from name to value, ordered by name.
class HXFORMATS_EXPORT AttrMap : public QMap<QString, QString> {
public:
    AttrMap() = default;
    AttrMap(QString const& strName, QString const& strValue) { insert(strName, strValue); }
};

class HXFORMATS_EXPORT CPLXMLWriter {
public:
    /// Binds the writer to \a pDevice. With a codec the declaration naming it is written at once;
    /// without one (null) the stream writes UTF-8 and nothing is written yet.
    CPLXMLWriter(QIODevice* pDevice, QTextCodec* pCodec = nullptr);
    virtual ~CPLXMLWriter();

    CPLXMLWriter(const CPLXMLWriter&) = delete;
    CPLXMLWriter& operator=(const CPLXMLWriter&) = delete;

    void setNewLineAfterTags(bool bOn);
    static QString protect(QString const& strText);
    static QString opening(QString const& strName, AttrMap const& attributes);

    void writePendingIndent();
    void newLine();
    void writeRaw(QString const& strText);
    void writeString(QString const& strText);
    void writeOpenTag(QString const& strName, AttrMap const& attributes = AttrMap());
    void writeCloseTag(QString const& strName);
    void writeAtomTag(QString const& strName, AttrMap const& attributes = AttrMap());
    void writeTaggedString(QString const& strName, QString const& strText, AttrMap const& attributes = AttrMap());
    /// The same as writeOpenTag (\a bOpen) or writeAtomTag with the attributes given as \a nCount
    /// names and values in any order: they are written ordered by name, and of two with the same
    /// name the later one counts, as an AttrMap built from them in order would hold them. Nothing
    /// is allocated for a handful of attributes.
    void writeTag(QString const& strName, const QString* const* ppNames, const QString* const* ppValues, int nCount,
                  bool bOpen);

    /// An empty tag with the single attribute \a strAttribute whose value is the hexadecimal text of
    /// the \a nCount 32-bit words at \a pWords (hxformats::hexOfWords): the bytes writeTag writes
    /// for that text, encoded straight into the output without the text being built first.
    void writeHexWordsTag(QString const& strName, QString const& strAttribute, const void* pWords, std::size_t nCount);

    /// True when the stream reported a failed write (checked after flushing what it holds).
    bool hasWriteError();

private:
    // Hidden from the library's interface, so that the compiler inlines them into the tag
    // operations.
    /// Text onto the output: UTF-8 bytes into the writer's own buffer, or through the stream of
    /// the codec given.
    Q_DECL_HIDDEN void put(QString const& strText);
    Q_DECL_HIDDEN void put(QChar c);
    /// Appends \a n characters as UTF-8 to the buffered bytes, XML-escaped with \a bEscape.
    Q_DECL_HIDDEN void appendUtf8(const QChar* p, int n, bool bEscape);
    /// Room for \a nBytes more bytes at the end of the buffered ones (handing what is buffered to
    /// the device first when it would not fit); commit what was written with m_nUsed.
    Q_DECL_HIDDEN char* room(std::size_t nBytes);
    Q_DECL_HIDDEN void appendBytes(const char* p, std::size_t n);
    /// writeTag for a tag whose texts are all ASCII (nearly every tag of a result file), the
    /// attributes in the order \a pOrder gives: the whole tag, its indent and its line end go
    /// into the buffer at once. False, with nothing written, when a text holds other characters.
    Q_DECL_HIDDEN bool writeAsciiTag(QString const& strName, const QString* const* ppNames,
                                     const QString* const* ppValues, const int* pOrder, int nCount, bool bOpen);
    /// Hands the buffered UTF-8 bytes to the device; false once a write failed.
    Q_DECL_HIDDEN bool flushBytes();

    QTextStream m_stream;
    QIODevice* m_pDevice;
    bool m_bUtf8;        ///< no codec: the writer encodes UTF-8 itself
    bool m_bFailed = false;
    std::vector<char> m_buffer; ///< UTF-8 bytes not yet handed to the device: the first m_nUsed
    std::size_t m_nUsed = 0;
    QString m_strTag; ///< the tag being put together by writeTag, kept to reuse its memory

public:
    QString indentText;
    unsigned int indentStep = 4;
    /// When set, every tag ends its line.
    bool autoNewLine = false;
    bool atLineStart = true;
};
