#pragma once
/// \brief One header entry of a DICOM file as the DICOM layer reports it.
///
/// A plain record of five texts, in this order: the group and the element as four hexadecimal
/// digits each, a third text that this layer fills with the entry's value representation (empty in
/// entries that other code makes itself), the tag's name and the value as text. Readers hand the
/// entries over in a map keyed by group, ", " and element, e.g. "0028, 0008".

#include <QMap>
#include <QString>

struct SGroupElemInfo {
    QString strGroup;   ///< group, four hexadecimal digits, e.g. "0028"
    QString strElement; ///< element, four hexadecimal digits, e.g. "0008"
    QString strInfo;    ///< value representation, e.g. "IS"; empty in entries made elsewhere
    QString strName;    ///< tag name, e.g. "NumberOfFrames"
    QString strValue;   ///< value as text, several values joined by '\'
};

/// Header entries keyed by "gggg, eeee".
typedef QMap<QString, SGroupElemInfo> SGroupElemInfoMap;
