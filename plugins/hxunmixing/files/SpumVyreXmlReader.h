#pragma once
/// \brief Reads a result document into a DOM tree with a streaming parser, and writes one whose
/// long hexadecimal block goes into the text directly.
///
/// Result documents carry their masks and matrices as long hexadecimal attribute values (8 MB of
/// text for a 10⁶-pixel mask). The DOM parser handles such values character by character; the
/// streaming reader hands them over whole, so building the tree this way costs little more than
/// copying the text. Elements, attributes, text and CDATA are kept; comments, processing
/// instructions and the document type are dropped (the readers never look at them).

#include <QDomDocument>
#include <QString>

namespace hxunmix {

/// Builds \a oDoc from \a strText. False (and \a oDoc empty) for text that is not well-formed XML
/// or holds no root element; \a pstrError then receives the parser's message.
bool readXmlDocument(const QString& strText, QDomDocument& oDoc, QString* pstrError = nullptr);

/// Stands for a long hexadecimal block in an attribute while a tree is written: the tree's own
/// writer escapes text character by character, and hexadecimal text needs no escaping.
QString hexBlockMarker();
/// \a strPrefix followed by the tree's text (indented by \a nIndent) with the first marker
/// replaced by \a oHex, put together in one text of its final size; a null text when that would
/// be longer than kMaxHexTextLength characters.
QString documentTextWithHexBlock(const QDomDocument& oDoc, int nIndent, const QByteArray& oHex,
                                 const QString& strPrefix = QString());

} // namespace hxunmix
