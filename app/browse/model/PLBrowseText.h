#pragma once
/// \brief Text searches with which the browser reads the few values it shows from a raw record.
///
/// The browser does not parse an acquisition record into sections: it searches the record's text
/// for a key and takes the first occurrence. A "line key" K is a line feed, K and a colon; a
/// "header key" K is "*** ", K and a colon. Keys are found without regard to case. These functions
/// are the whole rule set, so every caller finds the same value for the same record.

#include <QString>
#include <QStringView>
#include <QStringList>

#include <vector>

namespace browsetext {

/// The name among \a lstNames that stands for the fixed name \a strName: the exact name, else the
/// first in name order that equals it without regard to case; empty when none does.
QString fixedNameIn(const QStringList& lstNames, const QString& strName);

/// A record text with its lower-case copy, searched without regard to case. The record texts are
/// Latin-1, where lowering keeps every position and finds what a case-insensitive search finds;
/// lowering once makes each later search a plain one.
class FoldedText {
public:
    explicit FoldedText(const QString& strText);
    const QString& text() const { return m_strText; }
    /// The first position of \a strNeedle from \a nFrom, found without regard to case; -1 when none.
    /// A needle that ends in a colon (line keys, header keys, labels) is only compared where the
    /// text has a colon.
    int indexOf(const QString& strNeedle, int nFrom = 0) const;
    /// The value of the first occurrence of \a strNeedle from \a nFrom (see valueOf).
    QString valueOf(const QString& strNeedle, bool bCutComment = true, int nFrom = 0) const;
    /// The section that starts at the header key of \a strKey (see sectionOf).
    QString sectionOf(const QString& strKey) const;

private:
    int indexOfColonKey(const QString& strLower, int nFrom) const;

    QString m_strText;
    QString m_strLower;
    /// The positions of the colons in the text, ascending, made on the first colon-ended search.
    mutable std::vector<int> m_oColons;
    mutable bool m_bColonsIndexed = false;
};

/// "\n" + key + ":".
QString lineKey(const QString& strKey);
/// "*** " + key + ":".
QString headerKey(const QString& strKey);

/// Line feeds only: CR LF pairs, then lone CRs, become LF.
QString normalizeLineEnds(const QString& strText);

/// The value of a key found at \a nKeyPos with \a nKeyLength characters (colon included): from
/// after the key to the line end, cut at a '#' comment, trimmed. With \a bCutComment false the '#'
/// stays part of the value. Empty when the value start is not before the line end.
QString valueAt(const QString& strText, int nKeyPos, int nKeyLength, bool bCutComment = true);
/// Whether the value of a key at \a nKeyPos starts before its line end (the key carries a value).
bool hasValueAt(const QString& strText, int nKeyPos, int nKeyLength);

/// The value of the first occurrence of \a strNeedle (searched without regard to case) from
/// \a nFrom; a null text when the needle is absent.
QString valueOf(const QString& strText, const QString& strNeedle, bool bCutComment = true, int nFrom = 0);

/// The section that starts at the header key of \a strKey: up to the next "***" after the header,
/// or to the end. Empty when the header is absent.
QString sectionOf(const QString& strText, const QString& strKey);

/// The record's acquisition time ("Acquisition Seconds": seconds since 1904-01-01) shown in local
/// time as "MM/dd/yyyy hh:mm:ss". Text that is not a number counts as 0. The local zone is the one
/// the C library last loaded: a scan loads it once (tzset) when it is set up, before its thread starts.
QString formatAcquisitionSeconds(const QString& strSeconds);

} // namespace browsetext
