#include "hxanalysis/results/HexText.h"

#include <cstdint>
#include <cstring>

namespace {

const char g_szDigits[] = "0123456789ABCDEF";

int digitValue(ushort c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The bits of each value are taken as an integer, so the byte order below is the value's own
// significance order whatever the machine stores.
QByteArray encodeWords(const uint32_t* pWords, std::size_t nCount)
{
    QByteArray oText(static_cast<int>(nCount * 8), Qt::Uninitialized);
    char* p = oText.data();
    for (std::size_t i = 0; i < nCount; ++i) {
        uint32_t w = pWords[i];
        for (int b = 0; b < 4; ++b) {
            const unsigned nByte = (w >> (8 * b)) & 0xFFu;
            *p++ = g_szDigits[nByte >> 4];
            *p++ = g_szDigits[nByte & 0xFu];
        }
    }
    return oText;
}

bool decodeWords(const QString& strText, std::size_t nCount, std::vector<uint32_t>& vecWords)
{
    if (static_cast<std::size_t>(strText.size()) != nCount * 8)
        return false;
    std::vector<uint32_t> vecOut(nCount);
    const QChar* p = strText.constData();
    for (std::size_t i = 0; i < nCount; ++i) {
        uint32_t w = 0;
        for (int b = 0; b < 4; ++b) {
            const int nHigh = digitValue(p->unicode());
            ++p;
            const int nLow = digitValue(p->unicode());
            ++p;
            if (nHigh < 0 || nLow < 0)
                return false;
            w |= static_cast<uint32_t>(nHigh * 16 + nLow) << (8 * b);
        }
        vecOut[i] = w;
    }
    vecWords.swap(vecOut);
    return true;
}

} // namespace

namespace HXHexText {

QByteArray encode(const float* pValues, std::size_t nCount)
{
    std::vector<uint32_t> vecWords(nCount);
    if (nCount)
        std::memcpy(vecWords.data(), pValues, nCount * sizeof(float));
    return encodeWords(vecWords.data(), nCount);
}

QByteArray encode(const unsigned int* pValues, std::size_t nCount)
{
    std::vector<uint32_t> vecWords(pValues, pValues + nCount);
    return encodeWords(vecWords.data(), nCount);
}

bool decode(const QString& strText, std::size_t nCount, std::vector<float>& vecValues)
{
    std::vector<uint32_t> vecWords;
    if (!decodeWords(strText, nCount, vecWords))
        return false;
    std::vector<float> vecOut(nCount);
    if (nCount)
        std::memcpy(vecOut.data(), vecWords.data(), nCount * sizeof(float));
    vecValues.swap(vecOut);
    return true;
}

bool decode(const QString& strText, std::size_t nCount, std::vector<unsigned int>& vecValues)
{
    std::vector<uint32_t> vecWords;
    if (!decodeWords(strText, nCount, vecWords))
        return false;
    vecValues.assign(vecWords.begin(), vecWords.end());
    return true;
}

} // namespace HXHexText
