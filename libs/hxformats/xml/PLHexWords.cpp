#include "hxformats/xml/PLHexWords.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

/// The two digits of every byte value, high nibble first, as one 16-bit unit of two characters
/// in memory order.
struct ByteDigits {
    std::array<std::array<char, 2>, 256> digits{};
    ByteDigits()
    {
        const char szDigits[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b)
            digits[std::size_t(b)] = {szDigits[b >> 4], szDigits[b & 0xF]};
    }
};

const ByteDigits& byteDigits()
{
    static const ByteDigits table;
    return table;
}

// The bits of each word are taken as an integer, so the byte order below is the word's own
// significance order whatever the machine stores.
template <typename Char>
void encode(const void* pWords, std::size_t nCount, Char* pOut)
{
    const auto& digits = byteDigits().digits;
    const unsigned char* p = static_cast<const unsigned char*>(pWords);
    for (std::size_t i = 0; i < nCount; ++i, p += 4, pOut += 8) {
        uint32_t w;
        std::memcpy(&w, p, sizeof w);
        for (int b = 0; b < 4; ++b) {
            const auto& d = digits[(w >> (8 * b)) & 0xFFu];
            pOut[2 * b] = static_cast<Char>(d[0]);
            pOut[2 * b + 1] = static_cast<Char>(d[1]);
        }
    }
}

// One flag per character that is no hexadecimal digit: neither '0'..'9' nor 'A'..'F' in either
// case (a code unit at or above 256 never is one).
inline unsigned notHex(unsigned c)
{
    return static_cast<unsigned>(c - '0' > 9u) & static_cast<unsigned>((c | 0x20u) - 'a' > 5u);
}

// The value of a digit: its low four bits, plus 9 for the letters (both cases have bit 6 set).
inline unsigned nibble(unsigned c)
{
    return (c & 0xFu) + 9u * ((c >> 6) & 1u);
}

// Without branches or tables, so that the compiler takes many characters per step; the flags of
// a block are looked at once at its end.
template <typename Char>
bool decode(const Char* pText, std::size_t nCount, void* pWords)
{
    auto* pOut = static_cast<unsigned char*>(pWords);
    const std::size_t nBytes = 4 * nCount;
    constexpr std::size_t kBlock = 1024;
    for (std::size_t i0 = 0; i0 < nBytes; i0 += kBlock) {
        const std::size_t nEnd = std::min(nBytes, i0 + kBlock);
        unsigned nBad = 0;
        for (std::size_t i = i0; i < nEnd; ++i) {
            const unsigned h = static_cast<unsigned>(pText[2 * i]);
            const unsigned l = static_cast<unsigned>(pText[2 * i + 1]);
            nBad |= notHex(h) | notHex(l);
            pOut[i] = static_cast<unsigned char>((nibble(h) << 4) | nibble(l));
        }
        if (nBad != 0)
            return false;
    }
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    // The bytes stand least significant first; a word of this machine holds them the other way.
    for (std::size_t k = 0; k < nCount; ++k)
        std::reverse(pOut + 4 * k, pOut + 4 * k + 4);
#endif
    return true;
}

} // namespace

namespace hxformats {

bool wordsOfHex(const char* pText, std::size_t nCount, void* pWords)
{
    return decode(pText, nCount, pWords);
}

bool wordsOfHex(const char16_t* pText, std::size_t nCount, void* pWords)
{
    return decode(pText, nCount, pWords);
}


void hexOfWords(const void* pWords, std::size_t nCount, char* pOut)
{
    encode(pWords, nCount, pOut);
}

void hexOfWords(const void* pWords, std::size_t nCount, char16_t* pOut)
{
    encode(pWords, nCount, pOut);
}

} // namespace hxformats
