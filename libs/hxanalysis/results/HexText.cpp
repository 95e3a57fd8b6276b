#include "hxanalysis/results/HexText.h"

#include "hxformats/xml/PLHexWords.h"

#include <cstdint>
#include <cstring>

namespace {

template <typename Value>
QByteArray encodeWords(const Value* pValues, std::size_t nCount)
{
    static_assert(sizeof(Value) == sizeof(uint32_t), "32-bit values");
    QByteArray oText(static_cast<int>(nCount * 8), Qt::Uninitialized);
    hxformats::hexOfWords(pValues, nCount, oText.data());
    return oText;
}

template <typename Value>
QString encodeWordsText(const Value* pValues, std::size_t nCount)
{
    static_assert(sizeof(Value) == sizeof(uint32_t), "32-bit values");
    QString strText(static_cast<int>(nCount * 8), Qt::Uninitialized);
    hxformats::hexOfWords(pValues, nCount, reinterpret_cast<char16_t*>(strText.data()));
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
    if (!hxformats::wordsOfHex(reinterpret_cast<const char16_t*>(strText.utf16()), nCount, vecOut.data()))
        return false;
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
