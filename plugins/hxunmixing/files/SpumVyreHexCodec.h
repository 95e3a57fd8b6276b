#pragma once
/// \brief The hexadecimal block codec of the unmixing result documents.
///
/// Numbers are written as their bytes in little-endian order, each byte as two upper-case
/// hexadecimal digits (high nibble first), without separators: 8 characters per 32-bit integer,
/// 16 per double. Readers accept both cases. Decoding never reads past the given text: a text
/// shorter than the count needs, or a pair that is not two hexadecimal digits, fails the block.

#include <QByteArray>
#include <QtEndian>

#include <cstring>
#include <type_traits>

namespace hxunmix {

/// Writes \a byte as two upper-case hexadecimal digits at \a pOut.
inline void ascii2hex(char* pOut, unsigned char byte)
{
    static const char kDigits[] = "0123456789ABCDEF";
    pOut[0] = kDigits[byte >> 4];
    pOut[1] = kDigits[byte & 0x0F];
}

/// The value of one hexadecimal digit, -1 for another character.
inline int hexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

/// Stores the byte of the two digits in \a pOut; false (nothing stored) when either is no digit.
inline bool hex2ascii(char* pOut, unsigned char high, unsigned char low)
{
    const int h = hexDigit(high);
    const int l = hexDigit(low);
    if (h < 0 || l < 0)
        return false;
    *pOut = static_cast<char>((h << 4) | l);
    return true;
}

/// The hexadecimal block of \a nCount values.
template <class T>
QByteArray valueBufToTextBuf(const T* pValues, long long nCount)
{
    static_assert(std::is_arithmetic<T>::value, "numbers only");
    QByteArray oText(static_cast<int>(nCount * static_cast<long long>(sizeof(T)) * 2), Qt::Uninitialized);
    char* pOut = oText.data();
    for (long long k = 0; k < nCount; ++k) {
        const T v = qToLittleEndian(pValues[k]);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (std::size_t b = 0; b < sizeof(T); ++b, pOut += 2)
            ascii2hex(pOut, bytes[b]);
    }
    return oText;
}

/// Decodes \a nCount values from \a nLength characters of \a pText; false when the text is
/// shorter than 2·sizeof(T)·nCount characters or holds a character that is no hexadecimal digit.
template <class T>
bool textBufToValueBuf(const char* pText, long long nLength, T* pOut, long long nCount)
{
    static_assert(std::is_arithmetic<T>::value, "numbers only");
    if (nCount < 0 || nLength < nCount * static_cast<long long>(sizeof(T)) * 2)
        return false;
    for (long long k = 0; k < nCount; ++k) {
        unsigned char bytes[sizeof(T)];
        const char* p = pText + k * static_cast<long long>(sizeof(T)) * 2;
        for (std::size_t b = 0; b < sizeof(T); ++b)
            if (!hex2ascii(reinterpret_cast<char*>(&bytes[b]), static_cast<unsigned char>(p[2 * b]),
                           static_cast<unsigned char>(p[2 * b + 1])))
                return false;
        T v;
        std::memcpy(&v, bytes, sizeof(T));
        pOut[k] = qFromLittleEndian(v);
    }
    return true;
}

} // namespace hxunmix
