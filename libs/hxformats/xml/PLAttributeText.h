#pragma once
/// \brief The text of one attribute value as the XML reader holds it (`CPLAttributeText`): a run
/// of the file's own bytes for a long hexadecimal value the reader kept in the file's text, the
/// document's string otherwise.
///
/// Result files keep their numeric arrays as hexadecimal texts of several megabytes. Taken as a
/// run of the file's bytes such a text is decoded without a copy into the document's UTF-16
/// strings. The object shares the file's bytes (or the string) with the reader, so it stays valid
/// after the reader is gone and may be decoded on another thread.

#include "hxformats_export.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

class HXFORMATS_EXPORT CPLAttributeText {
public:
    /// An empty text.
    CPLAttributeText() = default;
    /// The document's own string.
    explicit CPLAttributeText(const QString& strText);
    /// \a nLength bytes of \a oBytes from \a nStart (Latin-1, as the reader takes long
    /// hexadecimal values).
    CPLAttributeText(const QByteArray& oBytes, int nStart, int nLength);

    /// The number of characters.
    std::size_t size() const;
    bool isEmpty() const { return size() == 0; }
    /// The text as a string (a copy for a run of the file's bytes).
    QString toString() const;
    /// True when both hold the same characters.
    bool operator==(const CPLAttributeText& other) const;
    bool operator!=(const CPLAttributeText& other) const { return !(*this == other); }

    /// Decodes the text as exactly \a nCount 32-bit words of 8 hexadecimal digits each (see
    /// PLHexWords.h) into \a pWords. False, with the reason in \a pstrError when it is given, when
    /// the text holds another number of characters or a character that is no hexadecimal digit;
    /// \a pWords then holds nothing defined.
    bool decodeWords(std::size_t nCount, void* pWords, QString* pstrError = nullptr) const;

private:
    QByteArray m_oBytes;
    int m_nStart = 0;
    int m_nLength = 0;
    bool m_bBytes = false;
    QString m_strText;
};
