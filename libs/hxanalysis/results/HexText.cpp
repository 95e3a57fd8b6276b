#include "hxanalysis/results/HexText.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

const char g_szDigits[] = "0123456789ABCDEF";

/// The two digits of every byte value, high nibble first.
const std::array<std::array<char, 2>, 256>& byteDigits()
{
    static const auto table = [] {
        std::array<std::array<char, 2>, 256> a{};
        for (int b = 0; b < 256; ++b)
            a[size_t(b)] = {g_szDigits[b >> 4], g_szDigits[b & 0xF]};
        return a;
    }();
    return table;
}

/// The value of every character code below 256 as a digit, -1 for the others.
const std::array<signed char, 256>& digitValues()
{
    static const auto table = [] {
        std::array<signed char, 256> a;
        a.fill(-1);
        for (int c = '0'; c <= '9'; ++c)
            a[size_t(c)] = static_cast<signed char>(c - '0');
        for (int c = 'A'; c <= 'F'; ++c)
            a[size_t(c)] = a[size_t(c - 'A' + 'a')] = static_cast<signed char>(c - 'A' + 10);
        return a;
    }();
    return table;
}

// The bits of each value are taken as an integer, so the byte order below is the value's own
// significance order whatever the machine stores.
template <typename Char, typename Value>
void encodeWordsTo(Char* p, const Value* pValues, std::size_t nCount)
{
    static_assert(sizeof(Value) == sizeof(uint32_t), "32-bit values");
    const auto& digits = byteDigits();
    for (std::size_t i = 0; i < nCount; ++i) {
        uint32_t w;
        std::memcpy(&w, pValues + i, sizeof w);
        for (int b = 0; b < 4; ++b) {
            const auto& d = digits[(w >> (8 * b)) & 0xFFu];
            *p++ = static_cast<Char>(d[0]);
            *p++ = static_cast<Char>(d[1]);
        }
    }
}

template <typename Value>
QByteArray encodeWords(const Value* pValues, std::size_t nCount)
{
    QByteArray oText(static_cast<int>(nCount * 8), Qt::Uninitialized);
    encodeWordsTo(oText.data(), pValues, nCount);
    return oText;
}

template <typename Value>
QString encodeWordsText(const Value* pValues, std::size_t nCount)
{
    QString strText(static_cast<int>(nCount * 8), Qt::Uninitialized);
    encodeWordsTo(reinterpret_cast<ushort*>(strText.data()), pValues, nCount);
    return strText;
}

// Each word's bits go straight into a value of the output's own type.
template <typename Value>
bool decodeWords(const QString& strText, std::size_t nCount, std::vector<Value>& vecWords)
{
    static_assert(sizeof(Value) == sizeof(uint32_t), "32-bit values");
    // The count is checked before it is multiplied: a damaged count must not wrap around.
    const std::size_t nLength = static_cast<std::size_t>(strText.size());
    if (nCount > nLength / 8 || nLength != nCount * 8)
        return false;
    std::vector<Value> vecOut(nCount);
    const ushort* p = strText.utf16();
    const auto& values = digitValues();
    for (std::size_t i = 0; i < nCount; ++i, p += 8) {
        // Characters at or above 256 are no digits; the sum of the flags then fails below.
        int nBad = 0;
        uint32_t w = 0;
        for (int b = 0; b < 4; ++b) {
            const ushort cHigh = p[2 * b], cLow = p[2 * b + 1];
            const int nHigh = cHigh < 256 ? values[cHigh] : -1;
            const int nLow = cLow < 256 ? values[cLow] : -1;
            nBad |= nHigh | nLow;
            w |= static_cast<uint32_t>(((nHigh & 0xF) << 4) | (nLow & 0xF)) << (8 * b);
        }
        if (nBad < 0)
            return false;
        std::memcpy(&vecOut[i], &w, sizeof w);
    }
    vecWords.swap(vecOut);
    return true;
}

} // namespace

namespace HXHexText {

QByteArray encode(const float* pValues, std::size_t nCount)
{
    return encodeWords(pValues, nCount);
}

QByteArray encode(const unsigned int* pValues, std::size_t nCount)
{
    return encodeWords(pValues, nCount);
}

QString encodeText(const float* pValues, std::size_t nCount)
{
    return encodeWordsText(pValues, nCount);
}

QString encodeText(const unsigned int* pValues, std::size_t nCount)
{
    return encodeWordsText(pValues, nCount);
}

bool decode(const QString& strText, std::size_t nCount, std::vector<float>& vecValues)
{
    return decodeWords(strText, nCount, vecValues);
}

bool decode(const QString& strText, std::size_t nCount, std::vector<unsigned int>& vecValues)
{
    return decodeWords(strText, nCount, vecValues);
}

} // namespace HXHexText
