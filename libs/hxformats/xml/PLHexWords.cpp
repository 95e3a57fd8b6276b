#include "hxformats/xml/PLHexWords.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// The digits of 16 nibbles: '0' + n, 7 more from 10 on ('A' follows '9' after 7 characters).
inline __m128i digitsOf(__m128i n)
{
    const __m128i d = _mm_add_epi8(n, _mm_set1_epi8('0'));
    return _mm_add_epi8(d, _mm_and_si128(_mm_cmpgt_epi8(n, _mm_set1_epi8(9)), _mm_set1_epi8(7)));
}

// The 32 digits of 16 bytes, as encode writes them one byte at a time: on this machine the bytes
// of a word lie in memory least significant first, the order of the text.
inline void encodeSixteen(const unsigned char* p, char* pOut)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i mask = _mm_set1_epi8(0x0F);
    const __m128i hi = digitsOf(_mm_and_si128(_mm_srli_epi16(v, 4), mask));
    const __m128i lo = digitsOf(_mm_and_si128(v, mask));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut), _mm_unpacklo_epi8(hi, lo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 16), _mm_unpackhi_epi8(hi, lo));
}

// notHex and nibble of 16 characters at once: the flags in \a bad, the values returned.
inline __m128i nibblesOf(__m128i c, __m128i& bad)
{
    const __m128i x = _mm_sub_epi8(c, _mm_set1_epi8('0'));
    const __m128i bDigit = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(9)), x);
    const __m128i y = _mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i bLetter = _mm_cmpeq_epi8(_mm_min_epu8(y, _mm_set1_epi8(5)), y);
    bad = _mm_or_si128(bad, _mm_andnot_si128(_mm_or_si128(bDigit, bLetter), _mm_set1_epi8(-1)));
    // Bit 6 of every byte, taken through 16-bit lanes: the shift brings no other bit to it.
    const __m128i bit6 = _mm_and_si128(_mm_srli_epi16(c, 6), _mm_set1_epi8(1));
    const __m128i nine = _mm_and_si128(_mm_cmpeq_epi8(bit6, _mm_set1_epi8(1)), _mm_set1_epi8(9));
    return _mm_add_epi8(_mm_and_si128(c, _mm_set1_epi8(0x0F)), nine);
}

// The 16 bytes of 32 characters: each pair's first digit is the high nibble.
inline void decodeSixteen(const char* pText, unsigned char* pOut, __m128i& bad)
{
    const __m128i n0 = nibblesOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pText)), bad);
    const __m128i n1 = nibblesOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pText + 16)), bad);
    const __m128i low = _mm_set1_epi16(0x00FF);
    const __m128i b0 = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(n0, low), 4), _mm_srli_epi16(n0, 8));
    const __m128i b1 = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(n1, low), 4), _mm_srli_epi16(n1, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut), _mm_packus_epi16(b0, b1));
}
#endif

// The bits of each word are taken as an integer, so the byte order below is the word's own
// significance order whatever the machine stores.
template <typename Char>
void encode(const void* pWords, std::size_t nCount, Char* pOut)
{
    const auto& digits = byteDigits().digits;
    const unsigned char* p = static_cast<const unsigned char*>(pWords);
    std::size_t i = 0;
#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    if constexpr (std::is_same<Char, char>::value)
        for (; i + 4 <= nCount; i += 4, p += 16, pOut += 32)
            encodeSixteen(p, pOut);
#endif
    for (; i < nCount; ++i, p += 4, pOut += 8) {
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
// a block are looked at once at its end. Narrow text goes 16 bytes a step where the machine has
// the registers for it, with the same values and the same flags.
template <typename Char>
bool decode(const Char* pText, std::size_t nCount, void* pWords)
{
    auto* pOut = static_cast<unsigned char*>(pWords);
    const std::size_t nBytes = 4 * nCount;
    constexpr std::size_t kBlock = 1024;
    for (std::size_t i0 = 0; i0 < nBytes; i0 += kBlock) {
        const std::size_t nEnd = std::min(nBytes, i0 + kBlock);
        unsigned nBad = 0;
        std::size_t i = i0;
#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        if constexpr (std::is_same<Char, char>::value) {
            __m128i bad = _mm_setzero_si128();
            for (; i + 16 <= nEnd; i += 16)
                decodeSixteen(pText + 2 * i, pOut + i, bad);
            nBad = unsigned(_mm_movemask_epi8(bad));
        }
#endif
        for (; i < nEnd; ++i) {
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
