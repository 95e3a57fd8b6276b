#pragma once
/// \brief What the result-file tests compare a written file with: the hexadecimal text of an
/// array written one byte at a time, as the result files keep their numeric arrays, and the
/// bytes of a file without the second it was saved at.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace hxtest {

/// The text of 32-bit values: every value's four bytes least significant first, each as two
/// upper-case digits.
template <typename Value>
QString hexByteByByte(const std::vector<Value>& vecValues)
{
    static_assert(sizeof(Value) == sizeof(uint32_t), "32-bit values");
    std::string strText;
    strText.reserve(8 * vecValues.size());
    for (const Value& v : vecValues) {
        uint32_t w = 0;
        std::memcpy(&w, &v, sizeof w);
        for (int b = 0; b < 4; ++b) {
            char szByte[3];
            std::snprintf(szByte, sizeof szByte, "%02X", unsigned((w >> (8 * b)) & 0xFFu));
            strText += szByte;
        }
    }
    return QString::fromStdString(strText);
}

/// The bytes of the file at \a strPath (empty when it cannot be read).
inline QByteArray fileBytes(const QString& strPath)
{
    QFile oFile(strPath);
    return oFile.open(QIODevice::ReadOnly) ? oFile.readAll() : QByteArray();
}

/// The bytes of a result file with the value of its root's "Date.Time" left out: two savings of
/// one result differ only there.
inline QByteArray bytesBesideTheSaveTime(const QString& strPath)
{
    QByteArray oBytes = fileBytes(strPath);
    const QByteArray oKey("Date.Time=\"");
    const int nAt = oBytes.indexOf(oKey);
    const int nEnd = nAt < 0 ? -1 : oBytes.indexOf('"', nAt + oKey.size());
    if (nEnd > 0)
        oBytes.remove(nAt + oKey.size(), nEnd - nAt - oKey.size());
    return oBytes;
}

} // namespace hxtest
