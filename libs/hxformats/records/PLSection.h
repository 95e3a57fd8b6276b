#pragma once
/// \brief One section of a sectioned text record: a key, a name and ordered entries.
///
/// Every plain-text record of the system (acquisition and sequence records, camera description,
/// background summaries, preference files, index files) is a series of sections. A section is a
/// head line "*** <key>:\t<name>" followed by entry lines that are either key/value pairs or
/// comment lines. CPLSection holds one section in memory: keys are looked up without regard to
/// letter case but keep the case and place they had when first given; a stored value may carry a
/// '#' comment, which belongs to the value and is written with it.
///
/// A section is owned by the record that holds it, or by the caller that created it until it hands
/// it to a record. Sections keep no shared state; distinct sections may be used on different
/// threads at once.

#include "hxformats_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QMap>
#include <QString>
#include <QStringList>

class HXFORMATS_EXPORT CPLSection {
public:
    CPLSection();
    CPLSection(QString strKey, QString strName);
    CPLSection(const CPLSection& other);
    CPLSection& operator=(const CPLSection& other);
    virtual ~CPLSection();

    /// Reads a section body (the text after the head line) into entries.
    void loadSectionData(QString strBody);
    /// Replaces \a strOut with the section as written: head line, entry lines, empty line.
    void saveSectionData(QString& strOut);

    ESTATUS getSectionKey(QString* pstrKey);
    ESTATUS setSectionKey(QString strKey);
    /// With \a bRaw the name as stored; otherwise the part before a '#', trimmed.
    ESTATUS getSectionName(QString* pstrName, bool bRaw);
    ESTATUS setSectionName(QString strName);

    ESTATUS addKeyValue(QString strKey, QString strValue);
    /// The comment-free value: the stored value cut before its first '#' and trimmed.
    ESTATUS getValue(QString strKey, QString* pstrValue);
    ESTATUS getRawValue(QString strKey, QString* pstrValue);
    /// Changes a value that is present; a new value without '#' keeps the old value's comment.
    ESTATUS setValue(QString strKey, QString strValue);
    ESTATUS setRawValue(QString strKey, QString strValue);

    ESTATUS getValue(QString strKey, int* pValue);
    ESTATUS getValue(QString strKey, long* pValue);
    ESTATUS getValue(QString strKey, short* pValue);
    ESTATUS getValue(QString strKey, float* pValue);
    ESTATUS getValue(QString strKey, double* pValue);
    ESTATUS setValue(QString strKey, int value);
    ESTATUS setValue(QString strKey, long value);
    ESTATUS setValue(QString strKey, short value);
    ESTATUS setValue(QString strKey, float value);
    ESTATUS setValue(QString strKey, double value);

    /// The comment-free value of the key, or a null text.
    QString operator[](QString strKey);
    bool isKeyPresent(QString strKey);
    /// The multi-view rotation angle ("QRT-2 Angle", else the older "Vexa Angle").
    ESTATUS getQRTAngle(double* pdAngle);

    /// Key/value pairs by position; comment entries are not counted.
    int count();
    ESTATUS getKeyValuePairCount(int* pnCount);
    ESTATUS getKey(int nIndex, QString* pstrKey);
    QString operator[](int nIndex);
    ESTATUS getKeyList(QStringList* plstKeys);
    ESTATUS getValueList(QStringList* plstValues);
    ESTATUS getRawValueList(QStringList* plstValues);
    /// Appends the pair keys that begin with \a strKey and, unless \a strSubKey is null, contain
    /// the non-empty \a strSubKey (both without regard to case).
    ESTATUS getKeylistFromKeyAndSubkey(QString strKey, QString strSubKey, QStringList* plstKeys);
    void clearKeyValuePairs();

private:
    QString pairValue(int nIndex) const;
    void appendEntry(const QString& strKey, const QString& strValue, bool bPair);

    QString m_strSectionKey;
    QString m_strSectionName;
    int m_nEntryCount = 0;
    QStringList m_lstKeyOrder;
    QMap<QString, QString> m_mapValues;
    int m_nLineCount = 0;
    QMap<int, int> m_mapPairIndex;
};

/// The next line of a NUL-terminated buffer from \a pPosition on (the line end stays in the copy),
/// as a buffer the caller frees with free(); null at the end. The position moves past the line.
HXFORMATS_EXPORT char* readLine(const char* pBuffer, long* pPosition);

/// The next section (from a head line whose first word begins with "***" up to the next such
/// line) of a NUL-terminated buffer, as a buffer the caller frees with free(); null when no head
/// line follows. The position is left at the next head line.
HXFORMATS_EXPORT char* getNextSection(const char* pBuffer, long* pPosition);
