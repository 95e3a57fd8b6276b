#pragma once
/// \brief The hexadecimal block codec of the unmixing result documents.
///
/// Numbers are written as their bytes in little-endian order, each byte as two upper-case
/// hexadecimal digits (high nibble first), without separators: 8 characters per 32-bit integer,
/// 16 per double. Readers accept both cases. Decoding never reads past the given text: a text
/// shorter than the count needs, or a pair that is not two hexadecimal digits, fails the block.

#include <QByteArray>
#include <QtEndian>

#include <array>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

namespace hxunmix {

/// Writes \a byte as two upper-case hexadecimal digits at \a pOut.
inline void ascii2hex(char* pOut, unsigned char byte)
{
    static const char kDigits[] = "0123456789ABCDEF";
    pOut[0] = kDigits[byte >> 4];
    pOut[1] = kDigits[byte & 0x0F];
}

/// The value of each character as a hexadecimal digit, -1 for a character that is none.
inline const std::array<signed char, 256>& hexDigitTable()
{
    static const std::array<signed char, 256> kTable = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        for (int c = 0; c < 10; ++c)
            t[static_cast<std::size_t>('0' + c)] = static_cast<signed char>(c);
        for (int c = 0; c < 6; ++c) {
            t[static_cast<std::size_t>('A' + c)] = static_cast<signed char>(10 + c);
            t[static_cast<std::size_t>('a' + c)] = static_cast<signed char>(10 + c);
        }
        return t;
    }();
    return kTable;
}

/// The value of one hexadecimal digit, -1 for another character.
inline int hexDigit(unsigned char c)
{
    return hexDigitTable()[c];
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

/// The longest hexadecimal block: what a QString document can take (QString's largest text is
/// about 2^30 characters).
constexpr long long kMaxHexTextLength = (static_cast<long long>(std::numeric_limits<int>::max()) - 64) / 2;

/// The hexadecimal block of \a nCount values; a null array when \a nCount is negative or the
/// block would be longer than kMaxHexTextLength.
template <class T>
QByteArray valueBufToTextBuf(const T* pValues, long long nCount)
{
    static_assert(std::is_arithmetic<T>::value, "numbers only");
    if (nCount < 0 || nCount > kMaxHexTextLength / static_cast<long long>(sizeof(T) * 2))
        return QByteArray();
    // The two digits of every byte value, looked up instead of computed.
    static const std::array<std::array<char, 2>, 256> kPairs = [] {
        std::array<std::array<char, 2>, 256> t{};
        for (int b = 0; b < 256; ++b)
            ascii2hex(t[static_cast<std::size_t>(b)].data(), static_cast<unsigned char>(b));
        return t;
    }();
    QByteArray oText(static_cast<int>(nCount * static_cast<long long>(sizeof(T)) * 2), Qt::Uninitialized);
    char* pOut = oText.data();
    for (long long k = 0; k < nCount; ++k) {
        const T v = qToLittleEndian(pValues[k]);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (std::size_t b = 0; b < sizeof(T); ++b, pOut += 2)
            std::memcpy(pOut, kPairs[bytes[b]].data(), 2);
    }
    return oText;
}

/// The value of the hexadecimal digit \a c (an 8-bit character, or a UTF-16 unit of a QString's
/// text) from \a pDigits (hexDigitTable), -1 for another character.
template <class Char>
int hexDigitOf(const signed char* pDigits, Char c)
{
    static_assert(std::is_integral<Char>::value && sizeof(Char) <= 2, "8- or 16-bit characters");
    const auto u = static_cast<std::make_unsigned_t<Char>>(c);
    if constexpr (sizeof(Char) == 1)
        return pDigits[u];
    else
        return u < 256 ? pDigits[u] : -1;
}

/// Decodes \a nCount values from \a nLength characters of \a pText (8-bit characters, or the
/// UTF-16 units of a QString, read in place); false when the text is shorter than
/// 2·sizeof(T)·nCount characters or holds a character that is no hexadecimal digit.
template <class T, class Char>
bool textBufToValueBuf(const Char* pText, long long nLength, T* pOut, long long nCount)
{
    static_assert(std::is_arithmetic<T>::value, "numbers only");
    if (nCount < 0 || nLength < nCount * static_cast<long long>(sizeof(T)) * 2)
        return false;
    const signed char* pDigits = hexDigitTable().data();
    for (long long k = 0; k < nCount; ++k) {
        unsigned char bytes[sizeof(T)];
        const Char* p = pText + k * static_cast<long long>(sizeof(T)) * 2;
        int nBad = 0;
        for (std::size_t b = 0; b < sizeof(T); ++b) {
            const int h = hexDigitOf(pDigits, p[2 * b]);
            const int l = hexDigitOf(pDigits, p[2 * b + 1]);
            nBad |= h | l;
            bytes[b] = static_cast<unsigned char>((static_cast<unsigned>(h) << 4) | (static_cast<unsigned>(l) & 0x0Fu));
        }
        if (nBad < 0)
            return false;
        T v;
        std::memcpy(&v, bytes, sizeof(T));
        pOut[k] = qFromLittleEndian(v);
    }
    return true;
}

} // namespace hxunmix
